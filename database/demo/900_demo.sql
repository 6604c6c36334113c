-- A small company to try the module on.

-- The demo buyer logs in through the private cluster's socket; the application
-- role is enabled by the host after login.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'comprador') THEN
    CREATE ROLE comprador LOGIN NOINHERIT;
  END IF;
END
$$;
GRANT korva_user TO comprador;

INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, ramo_atividade) VALUES
  (1, 'Frigorífico Vale do Korva Ltda', 'Vale do Korva', '12.345.678/0001-95', 'FRIG');

INSERT INTO korva.config_korva (sugestao_compra, fornecedor_grupo_usuario, sequencial_tab_preco_default, compra_grade,
                                plano_contas_unificado, utiliza_empresa_compra_direta, utiliza_aprovacao_ordem_compra)
VALUES ('METODO_A', 0, 1, 0, 0, 1, 0);

INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES
  (nextval('korva_ven.sq_entidade'), 101, 'Embalagens Serra Azul Ltda', 1),
  (nextval('korva_ven.sq_entidade'), 102, 'Distribuidora de Sal Mineral Pantanal', 1),
  (nextval('korva_ven.sq_entidade'), 103, 'Química Industrial Paranaíba S/A', 1),
  (nextval('korva_ven.sq_entidade'), 104, 'Ferragens e EPI Triângulo', 1),
  (nextval('korva_ven.sq_entidade'), 105, 'Transportes Cerrado Ltda', 0);

INSERT INTO korva_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa) VALUES
  (1, 'Venda mercado interno', 1),
  (2, 'Exportação', 1),
  (3, 'Bonificação (encerrada)', 0);

INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES
  (1, 'Layout padrão', 1);
