-- The customer form's commercial tabs on the demo: two agents of the
-- Centro-Oeste region (one blocked), collection species and instructions,
-- the commercial classification registers, price tables of two companies,
-- activities, layouts and the point-of-sale exports of two customers.

INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj, rg_inscricao, cep, endereco,
                                numero, bairro, cidade, uf, aprovacao, data_cadastro, usuario, id_pais, ativa)
SELECT nextval('korva_ven.sq_entidade'), v.codigo, v.nome, v.fantasia, 'J', v.documento, 'ISENTO', '78005-000',
       'AVENIDA GETÚLIO VARGAS', '981', 'CENTRO', 'CUIABÁ', 'MT', 'S', date '2026-03-01', 'comprador', 1, 1
  FROM (VALUES (9811, 'REPRESENTAÇÕES CERRADO LTDA', 'CERRADO REPRESENTAÇÕES', '45.723.174/0001-10'),
               (9812, 'VENDAS PANTANAL LTDA', 'PANTANAL VENDAS', '11.444.777/0001-61')) v (codigo, nome, fantasia, documento);
INSERT INTO korva_fin.representante (codigo_representante, id_entidade, razao_social, nome_fantasia, tipo_pessoa, cgc_cpf, tipo_agente)
SELECT e.codigo_entidade, e.id_entidade, e.nome, e.fantasia, 'J', e.cpf_cnpj, 'R'
  FROM korva_ven.entidade e WHERE e.codigo_entidade IN (9811, 9812);
INSERT INTO korva_fin.regiao_representante (sequencial_regiao_representant, sequencial_regiao_venda, codigo_representante)
SELECT nextval('korva_fin.sq_regiao_representante'), 801, r FROM (VALUES (9811), (9812)) v (r);
-- "Pantanal Vendas" is blocked now.
INSERT INTO korva_fin.hist_bloqueio_representante (codigo_representante, tipo) VALUES (9812, 'D'), (9812, 'B');

-- Collection.
INSERT INTO korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, permite_padrao) VALUES
  (9811, 'BOLETO BANCÁRIO', 'CO', 1), (9812, 'CARTEIRA', 'CA', 1), (9813, 'CHEQUE PRÉ-DATADO', 'CH', 1),
  (9814, 'DINHEIRO', 'DI', 0)
  ON CONFLICT DO NOTHING;
INSERT INTO korva_fin.instrucao_cobranca VALUES
  (1, 'PROTESTAR APÓS 5 DIAS DO VENCIMENTO', null), (2, 'NÃO RECEBER APÓS O VENCIMENTO', 'V'), (3, 'COBRAR JUROS DE MORA', null);
INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa) VALUES
  (981, 'Venda balcão', 1), (982, 'Troca (desativada)', 0)
  ON CONFLICT DO NOTHING;
INSERT INTO korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem)
SELECT 981, '981', 'MIUD', 'MIÚDOS BOVINOS', 'P' WHERE NOT EXISTS (SELECT 1 FROM korva_ven.linha WHERE codigo_linha = '981');

-- Commercial classification.
INSERT INTO korva_ven.canal_vendas VALUES (1, 'VAREJO TRADICIONAL'), (2, 'AUTOSSERVIÇO'), (3, 'FOOD SERVICE');
UPDATE korva_fin.tipo_cliente SET id_canal_vendas = 2, detalhes = 'Lojas com caixa de saída' WHERE sequencial_tipo_cliente = 801;
INSERT INTO korva_ven.tipo_atendimento VALUES (1, 'PRONTA ENTREGA'), (2, 'PEDIDO PROGRAMADO'), (3, 'SEM ITENS');
INSERT INTO korva_fin.tipo_cliente_canal VALUES (801, 2, 1);
INSERT INTO korva_fin.cliente_tamanho VALUES (1, 'PEQUENO'), (2, 'MÉDIO'), (3, 'GRANDE');
INSERT INTO korva_fin.cliente_metragem VALUES (1, 'ATÉ 100 M²'), (2, 'DE 100 A 500 M²');
INSERT INTO korva_fin.cliente_funcionarios VALUES (1, 'ATÉ 10'), (2, 'DE 11 A 50');
INSERT INTO korva_fin.cliente_niveis VALUES (1, 'BRONZE'), (2, 'PRATA'), (3, 'OURO');
INSERT INTO korva_ven.publico_vendas VALUES (1, 'CLASSE A/B'), (2, 'CLASSE C');
INSERT INTO korva_ven.tipo_atendimento_item (id_tipo_atendimento, id_cliente_metragem, id_cliente_funcionarios, id_cliente_niveis, bandejado)
VALUES (1, 1, 1, 1, 0), (1, 2, 2, 2, 1), (2, 2, 2, 3, 1);
INSERT INTO korva_fin.cidade_regiao (id_cidade_regiao, id_cidade, km_rota)
SELECT 980 + row_number() OVER (ORDER BY id_cidade), id_cidade, 10 * row_number() OVER (ORDER BY id_cidade)
  FROM korva_fin.cidade WHERE uf = 'MT';

-- Price tables: company 1's, a cancelled one and another company's.
INSERT INTO korva_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa, cancelado)
SELECT v.s, v.n, v.d, v.e, v.c FROM (VALUES (9811, '981', 'VAREJO MT', 1, 0), (9812, '982', 'ATACADO MT', 1, 0),
                                           (9813, '983', 'ANTIGA 2025', 1, 1), (9814, '984', 'FILIAL MS', 2, 0)) v (s, n, d, e, c)
 WHERE EXISTS (SELECT 1 FROM korva_fis.empresa WHERE codigo_empresa = v.e);
INSERT INTO korva_ven.tipo_tabela (id_tipo_tabela, descricao) VALUES (nextval('korva_ven.sq_tipo_tabela'), 'TABELA DE VENDA PADRÃO');

-- Activities, layouts.
INSERT INTO korva_ven.cnae VALUES (1, '4711-3/02', 'Comércio varejista de mercadorias em geral (supermercados)', 1),
  (2, '4722-9/01', 'Comércio varejista de carnes - açougues', 1), (3, '5611-2/01', 'Restaurantes e similares', 0),
  (4, '1011-2/01', 'Frigorífico - abate de bovinos', 0);
UPDATE korva_ven.layout_exp SET destino = 'ET' WHERE destino IS NULL;
INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, ativo, destino) VALUES
  (981, 'Etiqueta caixa 100x50', 1, 'ET'), (982, 'Etiqueta antiga (inativa)', 0, 'ET'), (983, 'Arquivo EDI', 1, 'AR');
INSERT INTO korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, recepcao, ativo, expedicao) VALUES
  (981, 'Expedição EDI padrão', 0, 1, 1), (982, 'Expedição inativa', 0, 0, 1), (983, 'Recepção de pedidos', 1, 1, 0);

-- Point of sale: the first customer integrated there, the second with an export still pending.
INSERT INTO korva_pdv.parametro_empresa (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING;
UPDATE korva_fin.cliente SET exportar_modulo_pdv = 1
 WHERE codigo_cliente IN (SELECT codigo_cliente FROM korva_fin.cliente WHERE sequencial_regiao_venda = 801 ORDER BY codigo_cliente LIMIT 2);
INSERT INTO korva_pdv.tabela_exportar (id_tabela_exportar, id_tabela_base, chave)
SELECT nextval('korva_pdv.sq_tabela_exportar'), b.id_tabela_base, c.codigo_cliente::text
  FROM korva_pdv.tabela_base b, korva_fin.cliente c
 WHERE b.table_owner_velmorra = 'KORVA_FIN' AND b.table_name_velmorra = 'CLIENTE' AND c.exportar_modulo_pdv = 1;
INSERT INTO korva_pdv.tabela_exportar_ponto_venda (id_tabela_exportar, codigo_ponto_venda, situacao_integracao)
SELECT e.id_tabela_exportar, 1, CASE WHEN row_number() OVER (ORDER BY e.chave::bigint) = 1 THEN 'I' ELSE 'P' END
  FROM korva_pdv.tabela_exportar e;
