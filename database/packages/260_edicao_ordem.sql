-- Routines of the host database that the reprint list and the order edit
-- form call. None of them commits.

-- How many destinations a comma-separated list names: its commas plus one,
-- none for an empty list.
CREATE OR REPLACE FUNCTION korva.conta_caracter(p_texto varchar, p_caracter varchar) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN NULLIF(trim(p_texto), '') IS NULL THEN 0
              ELSE length(p_texto) - length(replace(p_texto, p_caracter, '')) + 1 END
$$;

-- The latest due date of an order's payment rows.
CREATE OR REPLACE FUNCTION pkg_ordem_compra.maior_data_pagamento(p_numero numeric, p_ano numeric) RETURNS timestamp(0)
LANGUAGE sql STABLE AS $$
  SELECT max(p.data) FROM korva_mat.pagamento_ordem p
   WHERE p.numero_ordem_compra = p_numero::bigint AND p.ano_ordem_compra = p_ano::int
$$;

-- The factor of a currency index at a future date against the issue date; the
-- stand-in database keeps no index quotations, so every index stands still.
CREATE OR REPLACE FUNCTION korva_fin.valor_indice_futuro(p_indice numeric, p_data timestamp, p_emissao timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_indice IS NULL THEN NULL ELSE 1::numeric END
$$;

-- pkg_conta_corrente_produto.quantidade_convertida is in 230_ordem_compra.sql.


-- korva_ven.estoque_atual (stock of a sales product) is in 270_grade.sql,
-- computed from the product movements.
