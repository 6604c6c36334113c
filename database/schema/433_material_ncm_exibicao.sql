-- The NCM the material record form shows beside the fiscal classification is
-- the classification's own; the material's stored text stands in only while
-- it has no classification.
DROP VIEW korva_mat.v_material;
CREATE VIEW korva_mat.v_material AS
  SELECT m.*,
         i.descricao  AS descricao_identificacao,
         f.nome       AS familia,
         g.nome       AS grupo,
         CAST(coalesce(cf.codigo_ncm, m.ncm) AS varchar(100)) AS codigo_ncm,
         a.nome       AS nome_almoxarifado,
         ma.descricao AS descricao_marca,
         u.descricao  AS unidade_medida,
         cf.codigo_classificacao AS codigo_classificacao_fiscal,
         CAST(substr(cf.descricao, 1, 255) AS varchar(255)) AS descricao_classificacao_fiscal,
         ca.codigo_atividade,
         ca.descricao AS descricao_atividade,
         CAST(CASE m.tipo_servico WHEN 'M' THEN 'Mensalidade' WHEN 'V' THEN 'Valor Total' WHEN 'H' THEN 'Horas'
                                  WHEN 'K' THEN 'Km' END AS varchar(20)) AS descricao_tipo_servico,
         CAST(CASE m.quantidade_servico WHEN 'U' THEN 'Usuarios' WHEN 'D' THEN 'Sob demanda' WHEN 'H' THEN 'Horas'
                                        END AS varchar(20)) AS descricao_quantidade_servico
    FROM korva_mat.material m
    JOIN korva_mat.familia f ON f.codigo_familia = m.codigo_familia
    JOIN korva_mat.grupo g ON g.codigo_familia = m.codigo_familia AND g.codigo_grupo = m.codigo_grupo
    LEFT JOIN korva_mat.identificacao i ON i.codigo_identificacao = m.codigo_identificacao
    LEFT JOIN korva_mat.almoxarifado a ON a.codigo_almoxarifado = m.codigo_almoxarifado
    LEFT JOIN korva_mat.marca ma ON ma.codigo_marca = m.codigo_marca
    LEFT JOIN korva_mat.unidade_medida u ON u.codigo_unidade_medida = m.codigo_unidade_medida
    LEFT JOIN korva_fis.classificacao_fiscal cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal
    LEFT JOIN korva_mat.codigo_atividade ca ON ca.id_codigo_atividade = m.id_codigo_atividade;
