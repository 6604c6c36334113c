-- Material groups: a second company with its chart of accounts, histories,
-- entry categories, a second employee who signs in, an inactive supplier and
-- an inactive carrier.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'almoxarife') THEN
    CREATE ROLE almoxarife LOGIN NOINHERIT;
  END IF;
END
$$;
GRANT korva_user TO almoxarife;

INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, ramo_atividade) VALUES
  (2, 'Korva Alimentos Coligada Ltda', 'Korva Coligada', '12.345.678/0002-76', 'FRIG');
INSERT INTO korva_fis.filial (codigo_empresa, codigo_empresa_filial, coligada) VALUES (1, 2, 1);
INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES ('comprador', 2), ('almoxarife', 1);

-- Stock, sales, cost and expense accounts of both companies under a parent each.
INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai, classificacao,
                                      tipo_classificacao) VALUES
  (101, 11000000, 'Estoques', 1, NULL, '1.1', 'A'),
  (102, 11010001, 'Estoque de embalagens', 1, 101, '1.1.01', 'A'),
  (103, 11010002, 'Estoque de materiais de limpeza', 1, 101, '1.1.02', 'A'),
  (104, 31100001, 'Receita de vendas', 1, NULL, '3.1.01', 'R'),
  (105, 41100001, 'Custo das mercadorias vendidas', 1, NULL, '4.1.01', 'D'),
  (106, 42100001, 'Fretes sobre compras', 1, NULL, '4.2.01', 'D'),
  (201, 11000000, 'Estoques', 2, NULL, '1.1', 'A'),
  (202, 11010001, 'Estoque de embalagens (coligada)', 2, 201, '1.1.01', 'A'),
  (203, 31100001, 'Receita de vendas (coligada)', 2, NULL, '3.1.01', 'R');
UPDATE korva_fis.conta_contabil SET classificacao = '3.1.01.' || conta, tipo_classificacao = 'D'
 WHERE codigo_conta_contabil BETWEEN 1 AND 5;

INSERT INTO korva_fis.historico (id_historico, codigo_historico, descricao, tipo) VALUES
  (1, 100, 'Entrada de material em estoque', 'E'), (2, 200, 'Saída de material do estoque', 'S'),
  (3, 300, 'Transferência entre empresas', 'T'), (4, 400, 'Venda de mercadoria', 'V');
SELECT setval('korva_fis.sq_historico', 10);

INSERT INTO korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES
  (1, 'Compra para estoque'), (2, 'Compra para consumo'), (3, 'Bonificação');
INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa) VALUES
  (90, 'Transferência entre filiais', 1), (91, 'Transferência desativada', 0)
  ON CONFLICT DO NOTHING;

-- The second employee.
INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES
  (nextval('korva_ven.sq_entidade'), 202, 'Luana Ferreira Costa', 1);
INSERT INTO korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username)
SELECT 2, id_entidade, 1, 'PR', nome, 'almoxarife' FROM korva_ven.entidade WHERE codigo_entidade = 202;

-- A supplier and a carrier whose partners are no longer active.
INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES
  (nextval('korva_ven.sq_entidade'), 203, 'Papelaria Antiga Ltda', 0),
  (nextval('korva_ven.sq_entidade'), 204, 'Transportes Encerrados Ltda', 0);
INSERT INTO korva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social, nome_fantasia, cgc, cidade, uf)
SELECT 9, id_entidade, nome, 'Papelaria Antiga', '08.999.000/0001-50', 'Cuiabá', 'MT' FROM korva_ven.entidade WHERE codigo_entidade = 203;
INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade)
SELECT 9, nome, id_entidade FROM korva_ven.entidade WHERE codigo_entidade = 204;

-- One group already keeps its accounts per company and a transfer parameter.
INSERT INTO korva_mat.grupo_conta_contabil (id_grupo_conta_contabil, codigo_familia, codigo_grupo, codigo_empresa, conta_estoque,
                                            id_historico_estoque, conta_venda, id_historico_venda)
VALUES (nextval('korva_mat.sq_grupo_conta_contabil'), 1, 1, 1, 102, 1, 104, 4);
INSERT INTO korva_mat.grupo_parametro_transferencia (id_grupo_parametro_tran, codigo_familia, codigo_grupo, codigo_empresa,
                                                     categoria_saida, sequencial_transportadora)
VALUES (nextval('korva_mat.sq_grupo_parametro_trans'), 1, 1, 2, 90, 1);
UPDATE korva.config_korva SET utiliza_grupo_contas = 1;
