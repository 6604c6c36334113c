-- Stock of a sales product in a warehouse at the end of a day: its entries
-- less its outputs up to that day. Product 0 (a column without a size) is 0.
CREATE OR REPLACE FUNCTION korva_ven.estoque_atual(p_produto numeric, p_almoxarifado numeric, p_data timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN COALESCE(p_produto, 0) = 0 THEN 0 ELSE
         COALESCE((SELECT SUM(CASE t.entrada_saida WHEN 'E' THEN c.quantidade ELSE -c.quantidade END)
                FROM korva_ven.conta_corrente_produto c
                JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
               WHERE c.sequencial_produto = p_produto::bigint
                 AND c.codigo_almoxarifado = p_almoxarifado::bigint
                 AND c.data < date_trunc('day', p_data) + interval '1 day'), 0) END;
$$;
