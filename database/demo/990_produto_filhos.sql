-- The sausage's child lists on the demo: the box of six is composed of the
-- kilo product in two warehouses and has an expedited order; the kilo
-- product has a similar and a pallet-similar product, a Spanish and a
-- Russian description, certificate and nutrition rows, an export template
-- with a label image, and (for the "AGRI" company) two recipes.

INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado)
SELECT 5102, 2 WHERE NOT EXISTS (SELECT 1 FROM korva_mat.estoque WHERE codigo_material = 5102 AND codigo_almoxarifado = 2);

INSERT INTO korva_ven.composicao (sequencial_composicao, sequencial_produto, sequencial_produto_filho, codigo_almoxarifado, quantidade,
       baixa_estoque, bonificado, percentual_financeiro, percentual_peso)
SELECT nextval('korva_ven.sq_composicao'), cx.sequencial_produto, kg.sequencial_produto, v.a, v.q, 1, 0, v.f, v.p
  FROM korva_ven.produto cx, korva_ven.produto kg, (VALUES (1, 4, 60, 60), (2, 2, 40, 100)) v(a, q, f, p)
 WHERE cx.codigo_produto = '5103' AND kg.codigo_produto = '5102'
   AND NOT EXISTS (SELECT 1 FROM korva_ven.composicao c WHERE c.sequencial_produto = cx.sequencial_produto);
INSERT INTO korva_ven.composicao_rastreabilidade (id_composicao_rastreabilidade, sequencial_produto, sequencial_produto_filho)
SELECT nextval('korva_ven.sq_composicao_rastreabilidade'), cx.sequencial_produto, kg.sequencial_produto
  FROM korva_ven.produto cx, korva_ven.produto kg
 WHERE cx.codigo_produto = '5103' AND kg.codigo_produto = '5102'
   AND NOT EXISTS (SELECT 1 FROM korva_ven.composicao_rastreabilidade c WHERE c.sequencial_produto = cx.sequencial_produto);

-- An order of the box already expedited: its compositions stay.
INSERT INTO korva_ven.pedido (sequencial_pedido, codigo_empresa, data_pedido, situacao)
SELECT 99001, 1, localtimestamp(0) - interval '3 days', 'F' WHERE NOT EXISTS (SELECT 1 FROM korva_ven.pedido WHERE sequencial_pedido = 99001);
INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, quantidade_faturada, expedido)
SELECT 99001, 99001, p.sequencial_produto, 10, 10, 1 FROM korva_ven.produto p
 WHERE p.codigo_produto = '5103' AND NOT EXISTS (SELECT 1 FROM korva_ven.item_pedido WHERE sequencial_item_pedido = 99001);

-- A third product of the sausage to be similar to the kilo one.
INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida, quantidade_caixa)
SELECT nextval('korva_ven.sq_produto'), '5104', 'LINGUICA TOSCANA 1 KG', 5102, 'KG', 1
 WHERE NOT EXISTS (SELECT 1 FROM korva_ven.produto WHERE codigo_produto = '5104');
INSERT INTO korva_ven.grupo_produto (id_grupo_produto, sequencial_produto, produto_substituido)
SELECT nextval('korva_ven.sq_grupo_produto'), kg.sequencial_produto, um.sequencial_produto
  FROM korva_ven.produto kg, korva_ven.produto um
 WHERE kg.codigo_produto = '5102' AND um.codigo_produto = '5104'
   AND NOT EXISTS (SELECT 1 FROM korva_ven.grupo_produto g WHERE g.sequencial_produto = kg.sequencial_produto);
INSERT INTO korva_ven.produto_similar_pallet (id_produto_similar_pallet, sequencial_produto, sequencial_produto_filho)
SELECT nextval('korva_ven.sq_produto_similar_pallet'), kg.sequencial_produto, cx.sequencial_produto
  FROM korva_ven.produto kg, korva_ven.produto cx
 WHERE kg.codigo_produto = '5102' AND cx.codigo_produto = '5103'
   AND NOT EXISTS (SELECT 1 FROM korva_ven.produto_similar_pallet s WHERE s.sequencial_produto = kg.sequencial_produto);

-- A plain and a Unicode language; the Russian texts as hexadecimal UTF-16.
INSERT INTO korva_pcp.idioma (id_idioma, descricao, unicode) VALUES (2, 'ESPAÑOL', 0), (3, 'РУССКИЙ', 1) ON CONFLICT DO NOTHING;
INSERT INTO korva_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao, descricao_ministerio)
SELECT nextval('korva_ven.sq_produto_pcp'), p.sequencial_produto, v.i, v.d, v.m
  FROM korva_ven.produto p,
       (VALUES (2, 'EMBUTIDO TOSCANO 5 KG', 'EMBUTIDO CÁRNICO COCIDO'),
               -- "Колбаса 5 кг" and "Мясной продукт"
               (3, '1A043E043B0431043004410430042000350020003A043304', '1C044F0441043D043E04390420003F0440043E04340443043A044204')) v(i, d, m)
 WHERE p.codigo_produto = '5102'
   AND NOT EXISTS (SELECT 1 FROM korva_ven.produto_pcp x WHERE x.sequencial_produto = p.sequencial_produto AND x.id_idioma = v.i);

INSERT INTO korva_ven.composicao_certificado (id_composicao_certificado, sequencial_produto, descricao, quantidade, percentual)
SELECT nextval('korva_ven.sq_composicao_certificado'), p.sequencial_produto, v.d, v.q, v.p
  FROM korva_ven.produto p, (VALUES ('CARNE SUÍNA', 4.25, 85), ('TOUCINHO', 0.5, 10), ('CONDIMENTOS', 0.25, 5)) v(d, q, p)
 WHERE p.codigo_produto = '5102'
   AND NOT EXISTS (SELECT 1 FROM korva_ven.composicao_certificado c WHERE c.sequencial_produto = p.sequencial_produto);
INSERT INTO korva_ven.tabela_nutricional (id_tabela_nutricional, sequencial_produto, codigo, descricao, quantidade, percentual_diario)
SELECT nextval('korva_ven.sq_tabela_nutricional'), p.sequencial_produto, v.c, v.d, v.q, v.vd
  FROM korva_ven.produto p,
       (VALUES (1, 'Valor energético', '250 kcal', '13'), (2, 'Proteínas', '16 g', '21'), (3, 'Gorduras totais', '20 g', '36'),
               (4, 'Sódio', '900 mg', '38')) v(c, d, q, vd)
 WHERE p.codigo_produto = '5102'
   AND NOT EXISTS (SELECT 1 FROM korva_ven.tabela_nutricional t WHERE t.sequencial_produto = p.sequencial_produto);
UPDATE korva_ven.produto SET ingredientes = 'Carne suína, toucinho, sal, alho, pimenta e condimentos naturais.'
 WHERE codigo_produto = '5102' AND ingredientes IS NULL;

-- A product label image (a 2x2 bitmap) and a template without a label file yet.
INSERT INTO korva_ven.imagem_etiqueta (id_imagem_etiqueta, descricao, tipo, arquivo_imagem_jpg, descricao_arquivo_imagem_jpg) VALUES
  (1, 'Logotipo Vale do Korva', 'PR',
   decode('424d460000000000000036000000280000000200000002000000010018000000000010000000130b0000130b000000000000000000000000ff0000ff0000ff0000ff00000000', 'hex'),
   'logotipo.bmp'),
  (2, 'Selo de embarque', 'EM', NULL, NULL)
  ON CONFLICT DO NOTHING;
INSERT INTO korva_ven.produto_template_exportacao (id_produto_template_exportacao, sequencial_produto, descricao_produto,
       embalagem_primaria, embalagem_secundaria, sif_dipoa, quantidade_pecas, tara, validade, peso_padrao, id_imagem_etiqueta)
SELECT nextval('korva_ven.sq_produto_template_exportacao'), p.sequencial_produto, 'TUSCAN SAUSAGE 5 KG', 'VACUUM BAG', 'CARTON BOX',
       'SIF 1234', 10, 0.85, 120, 5, 1
  FROM korva_ven.produto p
 WHERE p.codigo_produto = '5102'
   AND NOT EXISTS (SELECT 1 FROM korva_ven.produto_template_exportacao t WHERE t.sequencial_produto = p.sequencial_produto);

-- Recipes, shown to the "AGRI" company.
INSERT INTO korva_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('L', 'Litro'), ('HA', 'Hectare')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_agr.cultura (id_cultura, codigo_cultura, descricao) VALUES (1, 'SOJA', 'Soja'), (2, 'MILHO', 'Milho')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_agr.praga (id_praga, codigo_praga, nome_vulgar, nome_cientifico) VALUES
  (1, 'FERR', 'Ferrugem asiática', 'Phakopsora pachyrhizi'), (2, 'LAG', 'Lagarta-do-cartucho', 'Spodoptera frugiperda')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_agr.forma_aplicacao (id_forma_aplicacao, codigo_forma_aplicacao, descricao) VALUES
  (1, 'TER', 'Terrestre'), (2, 'AER', 'Aérea') ON CONFLICT DO NOTHING;
INSERT INTO korva_agr.receituario (id_receituario, sequencial_produto, id_cultura, id_praga, id_forma_aplicacao, dose,
       codigo_unidade_medida, unidade_medida_area, area, dosagem_aplicacao, formulacao, concentracao, numero_aplicacao,
       intervalo_seguranca, epoca_aplicacao)
SELECT nextval('korva_agr.sq_receituario'), p.sequencial_produto, v.c, v.pr, v.f, v.d, 'L', 'HA', 1,
       to_char(v.d, '99990D000') || ' ' || 'L' || '/' || 'HA', 'Suspensão concentrada', '200 g/L', 2, '30 dias', 'Início da infestação'
  FROM korva_ven.produto p, (VALUES (1, 1, 1, 1.5), (2, 2, 2, 0.75)) v(c, pr, f, d)
 WHERE p.codigo_produto = '5102'
   AND NOT EXISTS (SELECT 1 FROM korva_agr.receituario r WHERE r.sequencial_produto = p.sequencial_produto);
