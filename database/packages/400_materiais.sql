-- Routines of the material registers.

-- The code of a new identification: the highest plus one.
CREATE OR REPLACE FUNCTION korva_mat.ultima_identificacao()
RETURNS bigint LANGUAGE sql STABLE AS $$
  SELECT coalesce(max(codigo_identificacao), 0) + 1 FROM korva_mat.identificacao;
$$;

-- 1 when the ledger account has child accounts, else 0.
CREATE OR REPLACE FUNCTION pkg_conta_contabil.possui_filhos(p_codigo_conta_contabil numeric)
RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM korva_fis.conta_contabil f
                            WHERE f.codigo_conta_pai = p_codigo_conta_contabil::bigint) THEN 1 ELSE 0 END;
$$;

-- The warehouse's name column is NOME now; the stock per warehouse reads it
-- (the result keeps its column name).
CREATE OR REPLACE FUNCTION korva_mat.estoque_almoxarifado(p_material numeric, p_data timestamp, p_empresa numeric)
RETURNS TABLE (codigo_almoxarifado bigint, descricao varchar, estoque numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN QUERY
  SELECT a.codigo_almoxarifado, a.nome,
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
