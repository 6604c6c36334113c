-- Purchasing demo: suppliers with their materials, stock and minimums, four
-- months of consumption up to today, open orders and price surveys, so that
-- both suggestion methods have something to say. Dates are relative to the
-- day the demo is loaded.

UPDATE korva_fis.empresa
   SET endereco = 'Rodovia BR-364, km 12', numero = 's/n', bairro = 'Distrito Industrial', cidade = 'Rondonópolis',
       cep = '78740-000', fone = '(66) 3421-0000', inscricao_estadual = '13.123.456-7'
 WHERE codigo_empresa = 1;

INSERT INTO korva_fin.indice (codigo_indice, descricao, sigla) VALUES (1, 'Real', 'R$'), (2, 'Dólar comercial', 'US$');
UPDATE korva_fis.empresa SET codigo_indice = 1 WHERE codigo_empresa = 1;
INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES ('comprador', 1);

INSERT INTO korva_mat.unidade_medida VALUES
  ('UN', 'Unidade'), ('KG', 'Quilograma'), ('CX', 'Caixa'), ('L', 'Litro'), ('RL', 'Rolo'), ('PR', 'Par'), ('SC', 'Saco 25 kg');
INSERT INTO korva_mat.marca VALUES (1, 'Serra Azul'), (2, 'Pantanal'), (3, 'Paranaíba'), (4, 'Protege'), (5, 'Genérica');
INSERT INTO korva_mat.identificacao VALUES (1, 'Material de consumo', 1), (2, 'Produto acabado', 0);
INSERT INTO korva_mat.familia (codigo_familia, nome, lote_validade_compra) VALUES
  (1, 'Embalagens', 0), (2, 'Produtos químicos', 1), (3, 'EPI e uniformes', 0), (4, 'Sal e condimentos', 0);
INSERT INTO korva_mat.grupo (codigo_familia, codigo_grupo, nome) VALUES
  (1, 1, 'Caixas de papelão'), (1, 2, 'Filmes e sacos'), (1, 3, 'Etiquetas e fitas'),
  (2, 1, 'Detergentes'), (2, 2, 'Sanitizantes'),
  (3, 1, 'Luvas e aventais'), (3, 2, 'Calçados'),
  (4, 1, 'Sal'), (4, 2, 'Condimentos');
INSERT INTO korva_mat.almoxarifado VALUES (1, 'Almoxarifado central', 1, 1), (2, 'Expedição', 1, 1);
INSERT INTO korva_mat.tipo_movimentacao VALUES
  (1, 'Entrada por compra', 'E', 'E'), (2, 'Venda', 'V', 'S'), (3, 'Requisição para consumo', 'B', 'S'),
  (4, 'Transferência entre almoxarifados', 'T', 'S'), (5, 'Ajuste de inventário', 'A', 'E');

-- Suppliers: partners 101 to 104 of the base demo; 5 is a branch of 1 (same
-- head office, for "Matriz"); 6 is blocked.
INSERT INTO korva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social, nome_fantasia, cgc, cgc_matriz, nome_vendedor, cidade, uf, fone) VALUES
  (1, (SELECT id_entidade FROM korva_ven.entidade WHERE codigo_entidade = 101), 'Embalagens Serra Azul Ltda', 'Serra Azul',
      '04.111.222/0001-10', '04.111.222/0001-10', 'Marcos', 'Cuiabá', 'MT', '(65) 3322-1100'),
  (2, (SELECT id_entidade FROM korva_ven.entidade WHERE codigo_entidade = 102), 'Distribuidora de Sal Mineral Pantanal', 'Sal Pantanal',
      '05.333.444/0001-20', '05.333.444/0001-20', 'Rita', 'Campo Grande', 'MS', '(67) 3384-2200'),
  (3, (SELECT id_entidade FROM korva_ven.entidade WHERE codigo_entidade = 103), 'Química Industrial Paranaíba S/A', 'Paranaíba Química',
      '06.555.666/0001-30', '06.555.666/0001-30', 'Jorge', 'Uberlândia', 'MG', '(34) 3212-3300'),
  (4, (SELECT id_entidade FROM korva_ven.entidade WHERE codigo_entidade = 104), 'Ferragens e EPI Triângulo', 'Triângulo EPI',
      '07.777.888/0001-40', '07.777.888/0001-40', 'Ana', 'Uberaba', 'MG', '(34) 3331-4400'),
  (5, (SELECT id_entidade FROM korva_ven.entidade WHERE codigo_entidade = 101), 'Embalagens Serra Azul Ltda - Filial Rondonópolis', 'Serra Azul Filial',
      '04.111.222/0002-00', '04.111.222/0001-10', 'Paulo', 'Rondonópolis', 'MT', '(66) 3423-5500'),
  (6, NULL, 'Plásticos Vale Verde Ltda', 'Vale Verde', '08.999.000/0001-50', '08.999.000/0001-50', NULL, 'Goiânia', 'GO', '(62) 3241-6600');
INSERT INTO korva_mat.historico_bloqueio_fornecedor (codigo_fornecedor, tipo, data, motivo) VALUES
  (6, 'B', localtimestamp(0) - interval '20 days', 'Entregas fora do prazo');

-- Materials bought directly (FORMA_COMPRA 'DI'), minimum in the central store.
INSERT INTO korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_marca, codigo_identificacao, codigo_almoxarifado, forma_compra, peso_bruto, peso_liquido, lead_time) VALUES
  (1001, 'CAIXA PAPELAO ONDULADO 60X40X20 CORTES BOVINOS', 'M', 'UN', 1, 1, 1, 1, 1, 'DI', 0.650, 0.600, 7),
  (1002, 'CAIXA PAPELAO MASTER 18 KG MIUDOS',               'M', 'UN', 1, 1, 1, 1, 1, 'DI', 0.800, 0.750, 7),
  (1003, 'FILME STRETCH 500MM X 25 MICRAS',                  'M', 'RL', 1, 2, 1, 1, 1, 'DI', 4.200, 4.000, 5),
  (1004, 'SACO VACUO TERMOENCOLHIVEL 30X50',                 'M', 'UN', 1, 2, 5, 1, 1, 'DI', 0.010, 0.010, 10),
  (1005, 'ETIQUETA TERMICA 100X150 SIF',                     'M', 'RL', 1, 3, 5, 1, 1, 'DI', 0.900, 0.850, 5),
  (1006, 'FITA ADESIVA TRANSPARENTE 48MM X 100M',            'M', 'RL', 1, 3, 1, 1, 1, 'DI', 0.300, 0.280, 3),
  (2001, 'SAL GROSSO PARA CHARQUE',                          'M', 'SC', 4, 1, 2, 1, 1, 'DI', 25.100, 25.000, 4),
  (2002, 'SAL REFINADO IODADO',                              'M', 'SC', 4, 1, 2, 1, 1, 'DI', 25.100, 25.000, 4),
  (2003, 'CONDIMENTO PARA LINGUICA TOSCANA',                 'M', 'KG', 4, 2, 2, 1, 1, 'DI', 1.050, 1.000, 6),
  (3001, 'DETERGENTE ALCALINO CLORADO',                      'M', 'L',  2, 1, 3, 1, 1, 'DI', 1.200, 1.000, 5),
  (3002, 'SANITIZANTE ACIDO PERACETICO 15%',                 'M', 'L',  2, 2, 3, 1, 1, 'DI', 1.150, 1.000, 5),
  (3003, 'DESENGORDURANTE NEUTRO',                           'M', 'L',  2, 1, 3, 1, 1, 'DI', 1.100, 1.000, 5),
  (4001, 'LUVA NITRILICA AZUL TAM G',                        'M', 'PR', 3, 1, 4, 1, 1, 'DI', 0.050, 0.045, 8),
  (4002, 'AVENTAL PVC BRANCO DESOSSA',                       'M', 'UN', 3, 1, 4, 1, 1, 'DI', 0.400, 0.380, 8),
  (4003, 'BOTA PVC BRANCA CANO LONGO N 42',                  'M', 'PR', 3, 2, 4, 1, 1, 'DI', 1.300, 1.200, 12),
  (9001, 'CORTE BOVINO CONTRA FILE (PRODUTO ACABADO)',       'M', 'KG', 4, 2, 5, 2, 1, 'DI', 1.000, 1.000, NULL);
-- Minimum: about four weeks of use.
INSERT INTO korva_mat.estoque (codigo_material, codigo_almoxarifado, estoque_minimo)
SELECT codigo_material, 1, round(diario * 20)
  FROM (VALUES (1001, 100), (1002, 30), (1003, 2), (1004, 300), (1005, 3), (1006, 2), (2001, 8), (2002, 1.5),
               (2003, 6), (3001, 20), (3002, 8), (4001, 25), (4002, 3), (4003, 1)) v(codigo_material, diario);
-- 3003 has no stock row: no minimum.
INSERT INTO korva_mat.historico_bloqueio_material (codigo_material, tipo, data, motivo) VALUES
  (1006, 'B', localtimestamp(0) - interval '5 days', 'Troca de especificação');

INSERT INTO korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material, descricao, codigo_unidade_medida)
SELECT nextval('korva_mat.sq_material_fornecedor'), f, m, NULL, NULL
  FROM (VALUES (1, 1001), (1, 1002), (1, 1003), (1, 1004), (1, 1005), (1, 1006),
               (5, 1001), (5, 1003), (5, 1004),
               (2, 2001), (2, 2002), (2, 2003),
               (3, 3001), (3, 3002), (3, 3003),
               (4, 4001), (4, 4002), (4, 4003),
               (6, 1003), (6, 1004)) v(f, m);
INSERT INTO korva_mat.grupo_fornecedor (codigo_familia, codigo_grupo, codigo_fornecedor) VALUES
  (1, 1, 1), (1, 2, 1), (1, 3, 1), (1, 2, 5), (4, 1, 2), (4, 2, 2), (2, 1, 3), (2, 2, 3), (3, 1, 4), (3, 2, 4), (1, 2, 6);

-- The demo buyer buys packaging, chemicals and salt directly; EPI is bought
-- by the safety department.
INSERT INTO korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, permite_compra_direta, confirma_compra)
SELECT 'comprador', codigo_familia, codigo_grupo, 1, 1 FROM korva_mat.grupo WHERE codigo_familia <> 3;

-- Stock history: an opening balance four months ago, a purchase at the start
-- of each month (more or less than the month's use, so that some materials
-- fall below their minimum), and every working day's sales or requisitions
-- around each material's daily rate.
CREATE TEMP TABLE demo_consumo (codigo bigint, tipo bigint, diario numeric, compra numeric, custo numeric) ON COMMIT DROP;
INSERT INTO demo_consumo VALUES
  (1001, 2, 100, 0.85, 2.35), (1002, 2, 30, 1.10, 3.10), (1003, 3, 2, 0.90, 89.00), (1004, 3, 300, 1.05, 0.42),
  (1005, 3, 3, 0.80, 38.50), (1006, 3, 2, 1.00, 6.20), (2001, 3, 8, 0.88, 42.00), (2002, 3, 1.5, 1.15, 48.00),
  (2003, 3, 6, 0.95, 19.90), (3001, 3, 20, 0.86, 7.80), (3002, 3, 8, 1.12, 22.40), (3003, 3, 2, 0.90, 11.30),
  (4001, 3, 25, 0.92, 4.10), (4002, 3, 3, 1.20, 27.00), (4003, 3, 1, 0.85, 64.00);

INSERT INTO korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, codigo_tipo_movimentacao, data_saldo, quantidade, valor, documento)
SELECT 1, 1, codigo, 5, date_trunc('month', current_date) - interval '4 months', round(diario * 30), round(diario * 30) * custo, 'INVENTARIO'
  FROM demo_consumo;

INSERT INTO korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, codigo_tipo_movimentacao, data_saldo, quantidade, valor, documento)
SELECT 1, 1, codigo, 1, mes, round(diario * 21.5 * compra), round(diario * 21.5 * compra) * custo, 'NF ' || to_char(mes, 'MMYY') || codigo
  FROM demo_consumo,
       generate_series(date_trunc('month', current_date) - interval '3 months', date_trunc('month', current_date), interval '1 month') mes;

INSERT INTO korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, codigo_tipo_movimentacao, data_saldo, quantidade, documento)
SELECT 1, 1, codigo, tipo, dia, round(diario * (0.7 + 0.6 * ((extract(day FROM dia)::int * 7 + codigo) % 10) / 9.0)), 'REQ ' || to_char(dia, 'DDMM')
  FROM demo_consumo,
       generate_series(date_trunc('month', current_date) - interval '4 months' + interval '1 day',
                       current_date - interval '1 day', interval '1 day') dia
 WHERE extract(isodow FROM dia) < 6;

-- Purchasing parameters: method B's consumption period is the last 90 days.
INSERT INTO korva_mat.parametro_materiais (codigo_empresa, periodo_consumo_inicial, periodo_consumo_final, empenho_objeto_compra_direta)
VALUES (1, current_date - 90, current_date, 'U');

INSERT INTO korva_mat.forma_pagamento (codigo_forma_pagamento, descricao, data, dias, tipo) VALUES
  (1, 'A VISTA', 0, 0, 'VI'), (2, '28 DIAS', 0, 28, 'PR'), (3, '30/60/90 DIAS', 0, 30, 'PR'), (4, 'DATA COMBINADA', 1, NULL, 'PR');

INSERT INTO korva_mat.local_entrega (sequencial_local_entrega, descricao_local, endereco, local_default) VALUES
  (1, 'Almoxarifado central - Portaria 2', 'Rodovia BR-364, km 12', 1), (2, 'Expedição - Doca 4', 'Rodovia BR-364, km 12', 0);

INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade) VALUES
  (1, 'Transportes Cerrado Ltda', (SELECT id_entidade FROM korva_ven.entidade WHERE codigo_entidade = 105)),
  (2, 'Rodoviário Mato Grosso Ltda', NULL);

-- Commitments and the ledger accounts behind them.
INSERT INTO korva_ger.grupo_empenho VALUES (1, 'Despesas operacionais', 'D'), (2, 'Investimentos', 'I');
INSERT INTO korva_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) VALUES
  (31010001, 'Material de embalagem', 1), (31010002, 'Material de limpeza e higienização', 1),
  (31010003, 'Insumos de produção', 1), (31010004, 'Equipamentos de proteção', 1);
INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_grupo_empenho, possui_centro_custo) VALUES
  (1, 31010001, 'Material de embalagem', 1, 1, 1), (2, 31010002, 'Material de limpeza e higienização', 1, 1, 1),
  (3, 31010003, 'Insumos de produção', 1, 1, 1), (4, 31010004, 'Equipamentos de proteção', 1, 1, 1);
INSERT INTO korva_ger.objeto_custo (codigo_objeto_custo, descricao) VALUES
  (101, 'Abate'), (102, 'Desossa'), (103, 'Expedição'), (104, 'Manutenção');

-- Open orders: sent and partly received; one closed and one not yet sent.
INSERT INTO korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, data_emissao, previsao_entrega,
                                    codigo_fornecedor, codigo_empresa, codigo_indice, tipo_frete, sequencial_local_entrega,
                                    enviada, aprovado, workflow, data_baixa) VALUES
  (extract(year FROM current_date)::int, nextval('korva_mat.sq_numero_ordem_compra'), NULL, current_date - 10, current_date + 5, 1, 1, 1, 'C', 1, 1, 'S', 1, NULL),
  (extract(year FROM current_date)::int, nextval('korva_mat.sq_numero_ordem_compra'), NULL, current_date - 6, current_date + 2, 2, 1, 1, 'F', 1, 1, 'S', 1, NULL),
  (extract(year FROM current_date)::int, nextval('korva_mat.sq_numero_ordem_compra'), NULL, current_date - 40, current_date - 30, 1, 1, 1, 'C', 1, 1, 'S', 1, current_date - 25),
  (extract(year FROM current_date)::int, nextval('korva_mat.sq_numero_ordem_compra'), NULL, current_date - 1, current_date + 10, 3, 1, 1, 'C', 1, 0, NULL, 0, NULL);
UPDATE korva_mat.ordem_compra SET numero_ordem = ano_ordem_compra || '/' || numero_ordem_compra;

INSERT INTO korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, codigo_unidade_medida,
                                   quantidade, quantidade_recebida, valor_unitario, valor_total, aprovado, tipo_aplicacao)
SELECT nextval('korva_mat.sq_item_compra'), o.ano_ordem_compra, o.numero_ordem_compra, i.material, m.codigo_unidade_medida,
       i.quantidade, i.recebida, i.preco, round(i.quantidade * i.preco, 2), 1, 'E'
  FROM (VALUES (1, 1001, 1500, 500, 2.30), (1, 1004, 4000, 0, 0.41), (2, 2001, 100, 0, 41.50), (2, 2003, 50, 50, 19.50),
               (3, 1002, 600, 600, 3.05), (4, 3001, 300, 0, 7.70)) i(ordem, material, quantidade, recebida, preco)
  JOIN korva_mat.ordem_compra o ON o.numero_ordem_compra = (SELECT min(numero_ordem_compra) FROM korva_mat.ordem_compra) + i.ordem - 1
  JOIN korva_mat.material m ON m.codigo_material = i.material;

-- Sales products of the salt and seasoning, and an open sales order: stock
-- already sold that method B does not count as free.
INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida, quantidade_caixa) VALUES
  (nextval('korva_ven.sq_produto'), '2001-SC', 'SAL GROSSO SACO 25 KG', 2001, 'SC', 1),
  (nextval('korva_ven.sq_produto'), '2003-CX', 'CONDIMENTO TOSCANA CAIXA 10 KG', 2003, 'CX', 10);
INSERT INTO korva_ven.pedido (sequencial_pedido, codigo_empresa, data_pedido, situacao) VALUES
  (nextval('korva_ven.sq_pedido'), 1, current_date - 2, 'A');
INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, quantidade_faturada)
SELECT nextval('korva_ven.sq_item_pedido'), (SELECT max(sequencial_pedido) FROM korva_ven.pedido), p.sequencial_produto, v.q, 0
  FROM korva_ven.produto p JOIN (VALUES ('2001-SC', 20), ('2003-CX', 4)) v(codigo, q) ON v.codigo = p.codigo_produto;

-- Price surveys: two valid ones for Serra Azul (the buyer chooses), one for
-- the chemicals, and an expired one.
INSERT INTO korva_mat.pesquisa_preco_fornecedor (id_pesquisa_preco_fornecedor, data, codigo_fornecedor, data_validade, tipo_pesquisa_preco, vendedor, tipo_frete, observacao) VALUES
  (nextval('korva_mat.sq_pesquisa_preco_fornecedor'), current_date - 15, 1, current_date + 15, 'T', 'Marcos', 'C', 'Tabela do trimestre'),
  (nextval('korva_mat.sq_pesquisa_preco_fornecedor'), current_date - 3, 1, current_date + 7, 'P', 'Marcos', 'C', 'Promoção de caixas master'),
  (nextval('korva_mat.sq_pesquisa_preco_fornecedor'), current_date - 5, 3, current_date + 25, 'C', 'Jorge', 'F', NULL),
  (nextval('korva_mat.sq_pesquisa_preco_fornecedor'), current_date - 60, 2, current_date - 30, 'C', 'Rita', 'C', 'Vencida');
INSERT INTO korva_mat.item_pesquisa_preco_fornecedor (id_item_pesq_preco_fornecedor, id_pesquisa_preco_fornecedor, codigo_material,
                                                      preco, desconto, icms, ipi, unidade_medida, fator_conversao, desconto_promocional, desconto_outros)
SELECT nextval('korva_mat.sq_item_pesq_preco_fornecedor'), p.id_pesquisa_preco_fornecedor, i.material, i.preco, i.desconto, 12, i.ipi,
       m.codigo_unidade_medida, 1, i.promocional, 0
  FROM (VALUES ('Tabela do trimestre', 1001, 2.32, 3, 5, 0), ('Tabela do trimestre', 1002, 3.08, 3, 5, 0),
               ('Tabela do trimestre', 1003, 87.50, 0, 10, 0), ('Tabela do trimestre', 1005, 37.90, 2, 0, 0),
               ('Promoção de caixas master', 1002, 3.08, 3, 5, 8)) i(obs, material, preco, desconto, ipi, promocional)
  JOIN korva_mat.pesquisa_preco_fornecedor p ON p.observacao = i.obs
  JOIN korva_mat.material m ON m.codigo_material = i.material;
INSERT INTO korva_mat.item_pesquisa_preco_fornecedor (id_item_pesq_preco_fornecedor, id_pesquisa_preco_fornecedor, codigo_material,
                                                      preco, desconto, icms, ipi, unidade_medida, fator_conversao)
SELECT nextval('korva_mat.sq_item_pesq_preco_fornecedor'), p.id_pesquisa_preco_fornecedor, v.material, v.preco, 0, 18, 0, 'L', 1
  FROM korva_mat.pesquisa_preco_fornecedor p, (VALUES (3001, 7.65), (3002, 22.10)) v(material, preco)
 WHERE p.codigo_fornecedor = 3;
INSERT INTO korva_mat.pagamento_pes_preco_fornecedor (id_pag_pes_preco_fornecedor, id_pesquisa_preco_fornecedor, codigo_forma_pagamento, percentual)
SELECT nextval('korva_mat.sq_pag_pes_preco_fornecedor'), p.id_pesquisa_preco_fornecedor, v.forma, v.percentual
  FROM korva_mat.pesquisa_preco_fornecedor p
  JOIN (VALUES (1, 3, 100.0), (3, 2, 50.0), (3, 3, 50.0)) v(fornecedor, forma, percentual) ON v.fornecedor = p.codigo_fornecedor
 WHERE p.data_validade >= current_date;

-- An unread occurrence for the salt supplier, and one already read.
INSERT INTO korva_mat.ocorrencia_fornecedor (codigo_fornecedor, historico, usuario, data_criacao, usuario_leitura, data_leitura) VALUES
  (2, 'Última entrega de sal grosso chegou com 12 sacos rasgados; o fornecedor repôs sem custo. Conferir a carga no recebimento.',
      'qualidade', localtimestamp(0) - interval '3 days', NULL, NULL),
  (1, 'Tabela de preços reajustada em 4% a partir deste mês.', 'comprador', localtimestamp(0) - interval '40 days', 'comprador', localtimestamp(0) - interval '39 days');
