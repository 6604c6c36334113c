-- A livestock adviser, crops with their yield, conversion and prices for the
-- credit simulator, and credit-limit requests in every situation.

INSERT INTO korva_pec.tipo_comissao (id_tipo_comissao, descricao) VALUES (1, 'POR CABEÇA'), (2, 'POR ARROBA')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_fin.tipo_fechamento_comissao (id_tipo_fechamento_comissao, descricao)
SELECT 901, 'MENSAL' WHERE NOT EXISTS (SELECT 1 FROM korva_fin.tipo_fechamento_comissao WHERE descricao = 'MENSAL');

-- The adviser: a natural person with the adviser role.
INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, rg_inscricao, cep, endereco, numero,
                                bairro, cidade, uf, aprovacao, data_cadastro, usuario, id_pais, ativa)
SELECT id, 640, 'ANTÔNIO CARLOS ASSESSORIA PECUÁRIA', 'F', '529.982.247-25', 'ISENTO', '78005-000', 'AVENIDA GETÚLIO VARGAS', '900',
       'CENTRO', 'CUIABÁ', 'MT', 'S', date '2026-05-04', 'comprador', 1, 1
  FROM (SELECT nextval('korva_ven.sq_entidade') id) s;
INSERT INTO korva_pec.assessor_pecuario (id_assessor_pecuario, id_entidade, id_tipo_comissao, id_tipo_fechamento_comissao)
SELECT nextval('korva_pec.sq_assessor_pecuario'), e.id_entidade, 1,
       (SELECT min(id_tipo_fechamento_comissao) FROM korva_fin.tipo_fechamento_comissao WHERE descricao = 'MENSAL')
  FROM korva_ven.entidade e WHERE e.codigo_entidade = 640;
INSERT INTO korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
SELECT nextval('korva_ven.sq_relacionamento_entidade'), e.id_entidade, t.id_tipo_entidade
  FROM korva_ven.entidade e, korva_ven.tipo_entidade t
 WHERE e.codigo_entidade = 640 AND t.codigo_tipo_entidade = 6;

-- Crops: sacks of 60 kg, 50 sacks a hectare; soy's price rose on 01/07/2026.
INSERT INTO korva_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('SC', 'SACA 60 KG'), ('HA', 'HECTARE')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_agr.cultura (id_cultura, codigo_cultura, descricao)
SELECT i, c, d
  FROM (VALUES (981, '1', 'SOJA'), (982, '2', 'MILHO'), (983, '3', 'SORGO')) v (i, c, d)
 WHERE NOT EXISTS (SELECT 1 FROM korva_agr.cultura WHERE codigo_cultura = v.c OR id_cultura = v.i);
UPDATE korva_agr.cultura SET codigo_unidade_medida = 'SC', media_produtividade_ha = v.m, fator_conversao_kg = 60
  FROM (VALUES ('1', 50), ('2', 120), ('3', 0)) v (c, m)
 WHERE codigo_cultura = v.c;
INSERT INTO korva_agr.cultura_preco (id_cultura, data_inicio, preco)
SELECT c.id_cultura, v.d, v.p
  FROM korva_agr.cultura c
  JOIN (VALUES ('1', date '2026-01-01', 115.00), ('1', date '2026-07-01', 128.50), ('2', date '2026-01-01', 52.00),
               ('3', date '2026-01-01', 40.00)) v (c, d, p) ON v.c = c.codigo_cultura;

-- Requests in every situation, with the approval's data where there is one.
INSERT INTO korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, data, usuario, valor_solicitado, situacao, motivo,
                                          origem, data_situacao, valor_aprovado, data_aprovacao, usuario_aprovacao)
SELECT nextval('korva_fin.sq_limite_solicitacao'), c.codigo_cliente, localtimestamp(0) - v.dias * interval '1 day', 'comprador',
       v.valor, v.s, v.motivo, v.origem, localtimestamp(0) - v.dias * interval '1 day', v.aprovado,
       CASE WHEN v.aprovado IS NOT NULL THEN localtimestamp(0) - (v.dias - 1) * interval '1 day' END,
       CASE WHEN v.s IN ('A', 'C') THEN 'analista' END
  FROM (SELECT min(codigo_cliente) codigo_cliente FROM korva_fin.cliente WHERE cgc = '11.222.333/0001-81') c,
       (VALUES (0, 40000.00, 'P', 'AMPLIAÇÃO DAS LOJAS', 'MA', NULL::numeric), (1, 35000.00, 'E', 'NOVA CATEGORIA', 'TE', NULL),
               (3, 30000.00, 'A', 'SAFRA 2026', 'ES', 28000.00), (5, 60000.00, 'C', 'PEDIDO ESPECIAL', 'PW', NULL)) v
         (dias, valor, s, motivo, origem, aprovado)
 WHERE c.codigo_cliente IS NOT NULL;

-- The buyer may request credit in the agribusiness company too, where the simulator shows.
INSERT INTO korva_ven.parametros (codigo_empresa, ativar_controle_anali_credito)
SELECT 3, 1 WHERE EXISTS (SELECT 1 FROM korva_fis.empresa WHERE codigo_empresa = 3)
  ON CONFLICT (codigo_empresa) DO UPDATE SET ativar_controle_anali_credito = 1;
INSERT INTO korva_ven.permissao_analise_credito (codigo_empresa, usuario, solicitar_credito)
SELECT 3, 'comprador', 1 WHERE EXISTS (SELECT 1 FROM korva_fis.empresa WHERE codigo_empresa = 3)
  ON CONFLICT DO NOTHING;
