-- Suppliers as the supplier role form shows them: payment by slip, deposit
-- and PIX, a raw-material supplier with its inspection number, accounts per
-- company and per entry category, a synthetic account for automatic
-- analytic accounts, a warehouse and the partners' bank accounts.

INSERT INTO korva_fin.banco (codigo_banco, nome) VALUES
  ('001', 'BANCO DO BRASIL S.A.'), ('104', 'CAIXA ECONÔMICA FEDERAL'), ('237', 'BANCO BRADESCO S.A.'),
  ('341', 'ITAÚ UNIBANCO S.A.'), ('756', 'BANCO COOPERATIVO SICOOB')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_mat.tipo_fornecedor (codigo_tipo_fornecedor, descricao) VALUES
  ('IND', 'INDÚSTRIA'), ('DIS', 'DISTRIBUIDOR'), ('PRO', 'PRODUTOR RURAL');
INSERT INTO korva_mat.layout_ordem_compra (descricao) VALUES ('PADRÃO'), ('RESUMIDO');
INSERT INTO korva_ven.layout_arquivo_exp_rec (descricao, recepcao, ativo) VALUES
  ('EDI RECEPÇÃO PADRÃO', 1, 1), ('EXPEDIÇÃO ANTIGA', 0, 1);
INSERT INTO korva_ven.layout_etiqueta_terceiros (descricao, leituras, ativo) VALUES
  ('GS1-128 CAIXA', 2, 1), ('ETIQUETA DESATIVADA', 1, 0);

-- The e-mail the first demo kept in its own column.
UPDATE korva_mat.fornecedor SET e_mail = coalesce(e_mail, email) WHERE email IS NOT NULL;

-- Serra Azul pays by slip (the default); Sal Pantanal by deposit, and is a
-- raw-material supplier under federal inspection; Paranaíba by PIX.
UPDATE korva_mat.fornecedor SET forma_lancamento = 'B', id_tipo_fornecedor =
       (SELECT id_tipo_fornecedor FROM korva_mat.tipo_fornecedor WHERE codigo_tipo_fornecedor = 'IND'),
       id_layout_ordem_compra = (SELECT min(id_layout_ordem_compra) FROM korva_mat.layout_ordem_compra)
 WHERE codigo_fornecedor = 1;
UPDATE korva_mat.fornecedor SET forma_lancamento = 'D', codigo_banco = '001', codigo_agencia = '3320', digito_agencia = '5',
       conta_corrente_fornecedor = '41250', digito_conta_corrente = '7', tipo_conta = 1,
       tipo_fornecedor = 'P', sif = '4321', orgao_sanitario = 'SIF', forma_recepcao_prod_mat = '0',
       id_layout_arquivo_exp_rec = (SELECT min(id_layout_arquivo_exp_rec) FROM korva_ven.layout_arquivo_exp_rec WHERE recepcao = 1),
       id_tipo_fornecedor = (SELECT id_tipo_fornecedor FROM korva_mat.tipo_fornecedor WHERE codigo_tipo_fornecedor = 'DIS')
 WHERE codigo_fornecedor = 2;
UPDATE korva_mat.fornecedor SET forma_lancamento = 'P', tipo_chave = '02', chave_pix = 'financeiro@paranaibaquimica.com.br',
       preco_justo = 8, qualidade = 9, pontualidade = 7, atendimento = 8, indice_desempenho = 8
 WHERE codigo_fornecedor = 3;

-- Accounts usable for suppliers: a synthetic "Fornecedores" of each company with an analytic child.
INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai, classificacao,
                                      tipo_classificacao, ativa) VALUES
  (301, 21100000, 'Fornecedores', 1, NULL, '2.1.01', 'P', 1),
  (302, 21100001, 'Fornecedores de embalagens', 1, 301, '2.1.01.001', 'P', 1),
  (303, 21100002, 'Fornecedores diversos', 1, 301, '2.1.01.002', 'P', 1),
  (311, 21100000, 'Fornecedores (coligada)', 2, NULL, '2.1.01', 'P', 1),
  (312, 21100001, 'Fornecedores de embalagens (coligada)', 2, 311, '2.1.01.001', 'P', 1);
INSERT INTO korva_fis.conta_contabil_fornecedor (codigo_conta_contabil) VALUES (302), (303), (312);
UPDATE korva.config_korva SET conta_contabil_default_fornec = 303;
-- Company 1 creates analytic supplier accounts under a liability account.
INSERT INTO korva_fis.parametros (codigo_empresa, utiliza_contas_analiticas, criar_conta_analit_fornecedor, tipo_classificacao_fornec)
VALUES (1, 1, 1, 'P'), (2, 0, 0, NULL);

UPDATE korva_mat.fornecedor SET codigo_conta_contabil = 302, id_historico = 1 WHERE codigo_fornecedor = 1;
INSERT INTO korva_fis.parametro_fornecedor (id_parametro_fornecedor, codigo_fornecedor, codigo_empresa, codigo_conta_contabil) VALUES
  (nextval('korva_fis.sq_parametro_fornecedor'), 3, 1, 303),
  (nextval('korva_fis.sq_parametro_fornecedor'), 3, 2, 312);
INSERT INTO korva_mat.conta_categoria (sequencial_conta_categoria, sequencial_categoria_entrada, codigo_fornecedor,
                                       codigo_conta_contabil, id_historico, codigo_empresa) VALUES
  (nextval('korva_mat.sq_conta_categoria'), 1, 1, 302, 1, 1),
  (nextval('korva_mat.sq_conta_categoria'), 3, 1, 303, NULL, 1);

-- A warehouse of the salt supplier.
INSERT INTO korva_mat.armazem (id_armazem, codigo_fornecedor, nome, endereco, bairro, cep, cidade, estado, fone, observacao,
                               capacidade_armazenamento, unidade_medida)
SELECT nextval('korva_mat.sq_id_armazem'), 2, 'ARMAZÉM CAMPO GRANDE', 'AVENIDA DUQUE DE CAXIAS, 2200', 'VILA ALBA', '79100-000',
       'CAMPO GRANDE', 'MS', '6733842200', 'Sal mineral ensacado em paletes', 1200.5, u.codigo_unidade_medida
  FROM korva_mat.unidade_medida u WHERE u.codigo_unidade_medida = 'KG';

-- Bank accounts of Serra Azul's partner: its own, an old one closed, and one to Sal Pantanal as beneficiary.
INSERT INTO korva_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, codigo_banco, agencia, digito_agencia, conta,
                                               digito_conta, tipo_conta, ativa, nome, beneficiario_terceiro, id_entidade_favorecido,
                                               cnpj_cpf_favorecido, tipo_pessoa_favorecido)
SELECT nextval('korva_fin.sq_conta_corrente_entidade'), f.id_entidade, v.banco, v.agencia, v.dv_agencia, v.conta, v.dv_conta, v.tipo,
       v.ativa, coalesce(b.razao_social, f.razao_social), v.terceiro, b.id_entidade, coalesce(b.cgc, f.cgc), 'J'
  FROM korva_mat.fornecedor f
  CROSS JOIN (VALUES ('237', '1450', '2', '88120', '4', 1, 1, 0, NULL::bigint),
                     ('104', '0210', '0', '300122', '1', 2, 0, 0, NULL),
                     ('001', '3320', '5', '41250', '7', 1, 1, 1, 2)) v(banco, agencia, dv_agencia, conta, dv_conta, tipo, ativa, terceiro, favorecido)
  LEFT JOIN korva_mat.fornecedor b ON b.codigo_fornecedor = v.favorecido
 WHERE f.codigo_fornecedor = 1;
