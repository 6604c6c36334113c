-- The kept rows of the purchasing material list once per supplier link
-- (company, supplier, material), so that a supplier's list is one range of an
-- index in the order the list shows it, with nothing joined or sorted on
-- opening: the join with the supplier's links and the sort were most of what
-- an opening cost beyond a plain read of its result (bench/purchasing).
-- Derived rows: emptied, and made again by the next opening.
TRUNCATE korva_mat.lista_compra_estado, korva_mat.lista_compra_pendente,
         korva_mat.lista_compra_guardada_a, korva_mat.lista_compra_guardada_b;

ALTER TABLE korva_mat.lista_compra_guardada_a
  ADD COLUMN codigo_fornecedor bigint NOT NULL,
  DROP CONSTRAINT lista_compra_guardada_a_pkey,
  ADD PRIMARY KEY (codigo_empresa, codigo_fornecedor, codigo_material);

-- Method B lists by family, group and material.
ALTER TABLE korva_mat.lista_compra_guardada_b
  ADD COLUMN codigo_fornecedor bigint NOT NULL,
  DROP CONSTRAINT lista_compra_guardada_b_pkey,
  ADD PRIMARY KEY (codigo_empresa, codigo_fornecedor, codigo_material);
CREATE INDEX lista_compra_guardada_b_ordem ON korva_mat.lista_compra_guardada_b
  (codigo_empresa, codigo_fornecedor, codigo_familia, codigo_grupo, codigo_material);
