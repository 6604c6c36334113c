-- The sales products on the demo: the "P" sausage's products (its main unit
-- and a box of six) with their languages and GTIN codes, the registers the
-- product form looks up, an EAN contract, technical sheets, chambers with
-- addresses, an "AGRI" company and a company of another line of business,
-- and the demo buyer allowed to change tares.

INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, ramo_atividade) VALUES
  (3, 'Korva Agro Insumos Ltda', 'Korva Agro', '12.345.678/0003-57', 'AGRI'),
  (4, 'Korva Comércio de Alimentos Ltda', 'Korva Comércio', '12.345.678/0004-38', 'COME')
  ON CONFLICT DO NOTHING;
INSERT INTO korva.usuario_empresa (usuario, codigo_empresa)
SELECT 'comprador', e FROM (VALUES (3), (4)) v(e)
 WHERE NOT EXISTS (SELECT 1 FROM korva.usuario_empresa WHERE usuario = 'comprador' AND codigo_empresa = v.e);

UPDATE korva_rh.funcionario SET permite_alterar_tara_produto = 1 WHERE username = 'comprador';

INSERT INTO korva_pec.inspecao_federal (id_inspecao_federal, codigo_inspecao, descricao) VALUES
  (1, 1234, 'SIF 1234 - Vale do Korva'), (2, 4321, 'SIF 4321 - Coligada') ON CONFLICT DO NOTHING;
INSERT INTO korva_ven.categoria_sif (id_categoria_sif, descricao) VALUES
  (1, 'Embutidos frescais'), (2, 'Cortes resfriados') ON CONFLICT DO NOTHING;
INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao) VALUES
  (901, 'Etiqueta interna 100x50'), (902, 'Etiqueta interna 100x100') ON CONFLICT DO NOTHING;
INSERT INTO korva_pcp.grupo (id_grupo, codigo_grupo, descricao, ativo) VALUES
  (1, 'EMB', 'Embutidos', 1), (2, 'DES', 'Desossa', 1), (3, 'ANT', 'Família antiga', 0) ON CONFLICT DO NOTHING;
INSERT INTO korva_pcp.ficha_tecnica (id_ficha_tecnica, codigo_ficha_tecnica, descricao, tipo, caminho_documento) VALUES
  (1, 'FT-001', 'Linguiça toscana', 'P', NULL), (2, 'FT-002', 'Tempero para linguiça', 'M', NULL) ON CONFLICT DO NOTHING;
INSERT INTO korva_mat.tipo_embalagem (codigo_tipo_embalagem, descricao) VALUES
  (1, 'Caixa de papelão'), (2, 'Saco plástico') ON CONFLICT DO NOTHING;
INSERT INTO korva_mat.embalagem (codigo_embalagem, descricao) VALUES
  ('SC25', 'Saco 25 kg'), ('CX20', 'Caixa 20 kg') ON CONFLICT DO NOTHING;
INSERT INTO korva_ven.embalagem (id_embalagem, descricao, peso) VALUES
  (901, 'Caixa papelão 30 kg', 0.850), (902, 'Bandeja 1 kg', 0.020) ON CONFLICT DO NOTHING;
INSERT INTO korva_mat.ean_homologado (id_ean_homologado, contrato, faixa_produto_inicial, faixa_produto_final) VALUES
  (1, '789012345', 1, 9999) ON CONFLICT DO NOTHING;

-- Chambers with addresses in the sausage's warehouse.
INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao) VALUES
  (1, 1, 'Câmara 1 - Resfriados'), (2, 2, 'Câmara 2 - Congelados') ON CONFLICT DO NOTHING;
INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado)
SELECT 5102, 1 WHERE NOT EXISTS (SELECT 1 FROM korva_mat.estoque WHERE codigo_material = 5102 AND codigo_almoxarifado = 1);
INSERT INTO korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara, ativo)
SELECT nextval('korva_mat.sq_endereco_almoxarifado'), 1, b, d, c, 1
  FROM (VALUES (501, 'CÂMARA 1 - RUA A', 1), (502, 'CÂMARA 1 - RUA B', 1), (601, 'CÂMARA 2 - RUA A', 2)) v(b, d, c)
 WHERE NOT EXISTS (SELECT 1 FROM korva_mat.endereco_almoxarifado e WHERE e.codigo_almoxarifado = 1 AND e.busca = v.b AND e.ativo = 1);

-- The sausage's products: the main one in kilos and a box of six. The
-- fiscal classifications load later: the form's save asks for one.
INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,
       codigo_unidade_peso, quantidade_caixa, sequencial_linha, sequencial_grupo_icms, id_classificacao_fiscal, classificacao_fiscal,
       especie_volume, peso_bruto, peso_liquido, volume, codigo_barra, id_tipo_conservacao, dias_validade, movimentacao_producao,
       forma_movimentacao, tipo_classificacao, tipo_frete, natureza, converte_caixa, metodo_conversao_unidade, permite_pedido_sem_leitor,
       forma_expedicao_padrao, tipo_unidade_expedicao, quantidade_minima_pecas, quantidade_maxima_pecas, sexo, principal,
       imprimir_etiqueta_producao, epdv_quantidade_secundaria, tipo_linha, tipo_limite_peso, tipo_peso_padrao, calcula_validade_sobre,
       id_ficha_tecnica, id_inspecao_federal, id_categoria_sif, id_grupo, descricao_faturamento, embalagem_individual,
       embalagem_coletiva, situacao, usuario_aprovacao)
SELECT s, c, d, 5102, u, u, q, (SELECT sequencial_linha FROM korva_ven.linha WHERE codigo_linha = '10' LIMIT 1), 1, NULL,
       NULL, 'CX', pb, pl, vol, cb, (SELECT min(id_tipo_conservacao) FROM korva_ven.tipo_conservacao), 20, 'A', 'C', 'CSO',
       'C', 'P', 'A', 'E', 1, 'L', 'U', 1, 99, 'S', 1, 1, 1, 1, 'L', 'A', 'E', 1, 1, 1, 1, d, 0.020, 0.850, '0', '0'
  FROM (VALUES (nextval('korva_ven.sq_produto'), '5102', 'LINGUICA TOSCANA 5 KG', 'KG', 1, 5.100, 5.000, 0.006, '7890123451021'),
               (nextval('korva_ven.sq_produto'), '5103', 'LINGUICA TOSCANA 5 KG - CX 6', 'CX', 6, 31.450, 30.000, 0.040, '7890123451038'))
       v(s, c, d, u, q, pb, pl, vol, cb)
 WHERE NOT EXISTS (SELECT 1 FROM korva_ven.produto WHERE codigo_produto IN ('5102', '5103'))
   AND EXISTS (SELECT 1 FROM korva_mat.unidade_medida WHERE codigo_unidade_medida = 'CX');

INSERT INTO korva_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)
SELECT nextval('korva_ven.sq_produto_pcp'), p.sequencial_produto, 1, p.descricao
  FROM korva_ven.produto p
 WHERE p.codigo_material = 5102 AND NOT EXISTS (SELECT 1 FROM korva_ven.produto_pcp x WHERE x.sequencial_produto = p.sequencial_produto);
INSERT INTO korva_ven.produto_ean (id_produto_ean, sequencial_produto, codigo_empresa, empresa, codigo_ean, padrao)
SELECT nextval('korva_ven.sq_produto_ean'), p.sequencial_produto, 1, 'Vale do Korva', p.codigo_barra, '13'
  FROM korva_ven.produto p
 WHERE p.codigo_material = 5102 AND NOT EXISTS (SELECT 1 FROM korva_ven.produto_ean x WHERE x.sequencial_produto = p.sequencial_produto);
