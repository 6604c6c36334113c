-- The customer form's record tabs on the demo: customer accounts in the group
-- of companies 1 and 2 with the automatic analytic account configured (for
-- "Açougue Central", 582, to walk), accounts per company and per order
-- category for 583, and for 582 occurrences with a text file, a PDF and the
-- registry look-up's row, dependants (one inactive), an owner at 60 %,
-- sections, a contact and an attachment.

-- Customer receivables: a synthetic account of company 1 with three analytic
-- ones, and company 2's own.
INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai, classificacao,
                                      tipo_classificacao, ativa) VALUES
  (8201, 11200000, 'Clientes', 1, NULL, '1.1.2', 'A', 1),
  (8202, 11200001, 'Clientes atacado', 1, 8201, '1.1.2.001', 'A', 1),
  (8203, 11200002, 'Clientes varejo', 1, 8201, '1.1.2.002', 'A', 1),
  (8204, 11200003, 'Clientes antigos', 1, 8201, '1.1.2.003', 'A', 0),
  (8211, 11200000, 'Clientes (coligada)', 2, NULL, '1.1.2', 'A', 1),
  (8212, 11200001, 'Clientes atacado (coligada)', 2, 8211, '1.1.2.001', 'A', 1);
INSERT INTO korva_fis.conta_contabil_cliente (codigo_conta_contabil) VALUES (8202), (8203), (8204), (8212);
-- Company 1 creates analytic customer accounts under an asset account.
UPDATE korva_fis.parametros SET utiliza_contas_analiticas = 1, criar_conta_analit_cliente = 1, tipo_classificacao_cliente = 'A'
 WHERE codigo_empresa = 1;

INSERT INTO korva_fis.parametro_cliente (id_parametro_cliente, codigo_cliente, codigo_empresa, codigo_conta_contabil) VALUES
  (nextval('korva_fis.sq_parametro_cliente'), 583, 1, 8202),
  (nextval('korva_fis.sq_parametro_cliente'), 583, 2, 8212);
INSERT INTO korva_ven.conta_categoria (sequencial_conta_categoria, sequencial_categoria_pedido, codigo_cliente, codigo_conta_contabil,
                                       id_historico, codigo_empresa) VALUES
  (nextval('korva_ven.sq_conta_categoria'), 1, 583, 8203, 4, 1),
  (nextval('korva_ven.sq_conta_categoria'), 2, 583, 8202, NULL, NULL);

-- Occurrences of 582: a consultation with its text, a contract as PDF, and the registry look-up's row.
INSERT INTO korva_fin.ocorrencia_cliente (sequencial_ocorrencia_cliente, codigo_cliente, data, historico, tipo_ocorrencia,
                                          tipo_consulta, nome_arquivo, arquivo, arquivo_ocorrencia, usuario) VALUES
  (nextval('korva_fin.sq_ocorrencia_cliente'), 582, timestamp '2026-11-03 09:15:00', 'Consulta ao Serasa sem restrições', 0, 'E',
   'serasa-novembro.txt', E'Consulta Serasa 03/11/2026\nSituação: regular\nSem restrições.\n',
   convert_to(E'Consulta Serasa 03/11/2026\nSituação: regular\nSem restrições.\n', 'UTF8'), 'comprador'),
  (nextval('korva_fin.sq_ocorrencia_cliente'), 582, timestamp '2026-11-10 14:30:00', 'Contrato de fornecimento assinado', 0, 'O',
   'contrato.pdf', NULL,
   decode('255044462d312e340a312030206f626a3c3c2f547970652f436174616c6f672f50616765732032203020523e3e656e646f626a0a'
          '322030206f626a3c3c2f547970652f50616765732f4b6964735b33203020525d2f436f756e7420313e3e656e646f626a0a'
          '332030206f626a3c3c2f547970652f506167652f506172656e742032203020522f4d65646961426f785b30203020363132203739325d3e3e'
          '656e646f626a0a747261696c65723c3c2f526f6f742031203020523e3e0a2525454f460a', 'hex'), 'comprador'),
  (nextval('korva_fin.sq_ocorrencia_cliente'), 582, timestamp '2026-11-01 08:00:00', 'Consulta Automática Sefaz', 0, 'Z',
   NULL, NULL, NULL, 'comprador');

-- Dependants, shown when the installation controls them.
UPDATE korva.config_korva SET controla_dependente = '1';
INSERT INTO korva_fin.dependentes (sequencial_dependentes, codigo_cliente, nome, data_nascimento, sexo, grau_parentesco, rg, cpf,
                                   inativo) VALUES
  (nextval('korva_fin.sq_dependentes'), 582, 'LUCAS PEREIRA', date '2012-04-18', 'M', 1, '2345678', '52998224725', 0),
  (nextval('korva_fin.sq_dependentes'), 582, 'ROSA PEREIRA', date '1950-09-02', 'F', 2, '1234567', NULL, 1);

-- An owner at 60 %: a second one of 40 % closes the participation.
INSERT INTO korva_fin.cliente_proprietario (id_cliente_proprietario, codigo_cliente, nome, cpf, percentual, data_entrada) VALUES
  (nextval('korva_fin.sq_cliente_proprietario'), 582, 'JOSÉ PEREIRA', '11144477735', 60, date '2015-06-01');

-- Commercial sections with the price table of company 1.
INSERT INTO korva_ven.secao_comercial (id_secao_comercial, descricao) VALUES (1, 'AÇOUGUE'), (2, 'FRIOS'), (3, 'CONGELADOS');
SELECT setval('korva_ven.sq_secao_comercial', 10);
INSERT INTO korva_ven.secao_comercial_cliente (id_secao_comercial_cliente, id_secao_comercial, codigo_cliente, sequencial_tabela_preco)
SELECT nextval('korva_ven.sq_secao_comercial_cliente'), 1, 582, sequencial_tab_preco_default FROM korva.config_korva;

INSERT INTO korva_fin.cliente_contato (id_cliente_contato, codigo_cliente, nome, telefone, e_mail, data_aniversario) VALUES
  (nextval('korva_fin.sq_cliente_contato'), 582, 'MARIA PEREIRA', '65 3624-1234', 'maria@acouguecentral.com.br', date '1978-03-12');

INSERT INTO korva_fin.anexo_cliente (id_anexo, codigo_cliente, observacao, nome_anexo, anexo, data, usuario) VALUES
  (nextval('korva_fin.sq_anexo_cliente'), 582, 'Alvará de funcionamento', 'alvara.txt',
   convert_to(E'Alvará de funcionamento nº 1234/2026\nVálido até 31/12/2027\n', 'UTF8'), timestamp '2026-11-05 11:00:00', 'comprador');
