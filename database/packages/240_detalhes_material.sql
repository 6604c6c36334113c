-- What the material details of the purchasing screen read besides the stock
-- and movement routines: the selling price in a price table and the stock of
-- each warehouse. Codes arrive as numeric (the callers' NUMBER).

-- Selling price of one unit of a material in a price table: the price of its
-- unit product (box quantity 1), or else of its first product divided by that
-- product's box quantity; 0 when the table has no price for the material.
CREATE OR REPLACE FUNCTION pkg_ordem_compra.preco_venda(p_material numeric, p_tabela_preco numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_preco numeric;
BEGIN
  SELECT round(i.preco / p.quantidade_caixa, 6)
    INTO v_preco
    FROM korva_ven.produto p
    JOIN korva_ven.item_preco i ON i.sequencial_produto = p.sequencial_produto
   WHERE p.codigo_material = p_material::bigint
     AND i.sequencial_tabela_preco = p_tabela_preco::bigint
     AND p.quantidade_caixa > 0
   ORDER BY (p.quantidade_caixa = 1) DESC, p.sequencial_produto
   LIMIT 1;
  RETURN coalesce(v_preco, 0);
END;
$$;

-- Stock of a material in each warehouse of a company at a date: entries less
-- exits up to the end of that day. Lists the warehouses that hold a stock row
-- for the material or have moved it; the sum over them is Estoque_Atual.
CREATE OR REPLACE FUNCTION korva_mat.estoque_almoxarifado(p_material numeric, p_data timestamp, p_empresa numeric)
RETURNS TABLE (codigo_almoxarifado bigint, descricao varchar, estoque numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
  SELECT a.codigo_almoxarifado, a.descricao,
         coalesce((SELECT sum(CASE t.entrada_saida WHEN 'E' THEN c.quantidade ELSE -c.quantidade END)
                     FROM korva_mat.conta_corrente_estoque c
                     JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
                    WHERE c.codigo_material = p_material::bigint
                      AND c.codigo_empresa = p_empresa::bigint
                      AND c.codigo_almoxarifado = a.codigo_almoxarifado
                      AND c.data_saldo < date_trunc('day', p_data) + interval '1 day'), 0)::numeric
    FROM korva_mat.almoxarifado a
   WHERE a.codigo_empresa = p_empresa::bigint
     AND (EXISTS (SELECT 1 FROM korva_mat.estoque e
                   WHERE e.codigo_material = p_material::bigint AND e.codigo_almoxarifado = a.codigo_almoxarifado)
          OR EXISTS (SELECT 1 FROM korva_mat.conta_corrente_estoque c
                      WHERE c.codigo_material = p_material::bigint
                        AND c.codigo_empresa = p_empresa::bigint
                        AND c.codigo_almoxarifado = a.codigo_almoxarifado
                        AND c.data_saldo < date_trunc('day', p_data) + interval '1 day'))
   ORDER BY a.codigo_almoxarifado;
END;
$$;
