-- The material record form's rows on the demo: a service and a product beside
-- the materials, group suppliers, conversions, equivalent units, stock in two
-- warehouses with addresses, observations, change history, components and
-- price tables.

INSERT INTO korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_marca, codigo_identificacao, codigo_almoxarifado, forma_compra, peso_bruto, peso_liquido, lead_time) VALUES
  (5101, 'MANUTENCAO PREVENTIVA CAMARA FRIA', 'S', 'UN', 3, 1, NULL, 1, 1, 'PC', 0, 0, 15),
  (5102, 'LINGUICA TOSCANA 5 KG', 'P', 'KG', 4, 2, 2, 1, 1, 'DI', 5.100, 5.000, 2)
  ON CONFLICT DO NOTHING;

-- Suppliers of the groups: a new material of these groups gets them at its first save.
INSERT INTO korva_mat.grupo_fornecedor (codigo_familia, codigo_grupo, codigo_fornecedor) VALUES
  (4, 1, 1), (4, 1, 2), (4, 1, 3), (4, 2, 2), (3, 1, 4)
  ON CONFLICT DO NOTHING;

INSERT INTO korva_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default) VALUES
  (5102, 'KG', 1, 1), (5101, 'UN', 1, 1)
  ON CONFLICT DO NOTHING;

INSERT INTO korva_mat.unidade_equivalente (id_unidade_equivalente, codigo_material, codigo_unidade_medida, fator_conversao,
                                           metodo_conversao_unidade)
SELECT nextval('korva_mat.sq_unidade_equivalente'), m, u, f, t
  FROM (VALUES (2001, 'KG', 25, 'E'), (2003, 'UN', 5, 'A')) v(m, u, f, t)
 WHERE EXISTS (SELECT 1 FROM korva_mat.unidade_medida WHERE codigo_unidade_medida = v.u);

INSERT INTO korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, ativo)
SELECT nextval('korva_mat.sq_endereco_almoxarifado'), a, b, d, t
  FROM (VALUES (1, 101, 'RUA 01 - PRATELEIRA A', 1), (1, 102, 'RUA 01 - PRATELEIRA B', 1), (1, 109, 'RUA 09 - INTERDITADA', 0),
               (2, 401, 'DOCA 4 - PALETE 1', 1)) v(a, b, d, t);
UPDATE korva_mat.estoque e
   SET id_endereco_almoxarifado = (SELECT id_endereco_almoxarifado FROM korva_mat.endereco_almoxarifado
                                    WHERE descricao = 'RUA 01 - PRATELEIRA A'),
       codigo_unidade_medida = m.codigo_unidade_medida, codigo_identificacao = m.codigo_identificacao, xyz = 'X'
  FROM korva_mat.material m
 WHERE m.codigo_material = e.codigo_material AND e.codigo_material IN (2001, 2002);
INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, estoque_minimo, estoque_maximo, codigo_unidade_medida,
                               codigo_identificacao, xyz)
SELECT 2001, 2, 4, 40, 'SC', 1, 'X' WHERE NOT EXISTS (SELECT 1 FROM korva_mat.estoque WHERE codigo_material = 2001 AND codigo_almoxarifado = 2);
INSERT INTO korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, codigo_tipo_movimentacao,
                                              data_saldo, quantidade, valor, documento) VALUES
  (1, 2, 2001, 1, localtimestamp(0) - interval '12 days', 20, 1100, 'NF 88120');

INSERT INTO korva_mat.observacao_material (id_observacao_material, codigo_material, observacao, data, usuario) VALUES
  (nextval('korva_mat.sq_observacao_material'), 2001, 'Conferir umidade na entrega: sacos molhados voltam.', localtimestamp(0) - interval '40 days', 'compras'),
  (nextval('korva_mat.sq_observacao_material'), 2001, 'Fornecedor 2 entrega só às terças.', localtimestamp(0) - interval '3 days', 'compras');

-- Changes of the last weeks: the audit trigger writes the history.
UPDATE korva_mat.material SET lead_time = 5, peso_bruto = 25.200 WHERE codigo_material = 2001;
UPDATE korva_mat.material SET lead_time = 4 WHERE codigo_material = 2001;
UPDATE "velmorra$aud".log_auditoria SET data = localtimestamp(0) - interval '6 days'
 WHERE chave = '2001' AND valores1 LIKE '%25.2000%';
INSERT INTO korva.parametro_log (nome_tabela, chave_tabela, nome_campo, valor_anterior, valor_atual, data_alteracao, usuario) VALUES
  ('KORVA_MAT.MATERIAL', '2001', 'XYZ', 'Y', 'X', localtimestamp(0) - interval '10 days', 'compras');

INSERT INTO korva_mat.composicao (codigo_material, codigo_material_filho, codigo_almoxarifado, quantidade, baixa_estoque) VALUES
  (5102, 2003, 1, 0.2, 1), (5102, 2002, 1, 0.05, 1);

INSERT INTO korva_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa)
SELECT nextval('korva_ven.sq_tabela_preco'), n, d, 1
  FROM (VALUES ('90', 'Varejo Regional'), ('91', 'Atacado Regional')) v(n, d);
