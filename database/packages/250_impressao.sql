-- Routines the printed purchase order reads.

-- pkg_ordem_compra.preco_venda is in 240_detalhes_material.sql.

-- Unit value of an order item after its three discounts, each on the value
-- the one before left.
CREATE OR REPLACE FUNCTION pkg_ordem_compra.valor_unitario_desconto_item(p_id_item_compra numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT i.valor_unitario
         * (1 - coalesce(i.desconto_percentual, 0) / 100)
         * (1 - coalesce(i.desconto_promocional, 0) / 100)
         * (1 - coalesce(i.desconto_outros, 0) / 100)
    FROM korva_mat.item_compra i
   WHERE i.id_item_compra = p_id_item_compra::bigint;
$$;

-- The purchase unit as the report asks for it (supplier and conversion
-- arguments do not change the material's default purchase unit).
CREATE OR REPLACE FUNCTION korva_mat.f_unidade_conversao_compra(p_material numeric, p_fornecedor numeric,
                                                               p_unidade varchar, p_fator numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT korva_mat.f_unidade_conversao_compra(p_material);
$$;
