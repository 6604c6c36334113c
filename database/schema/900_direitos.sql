-- The application role's rights as an allow-list. korva_user reads every
-- table of the module's schemas, draws their sequences and runs their
-- routines; it writes only the tables (or columns) below, which are the ones
-- the module's statements write (tests/security/DireitosTest.cpp holds this
-- list against the code). Everything else is read-only for it: a new table is
-- born read-only, and a screen that writes one adds it here (or, in a file of
-- its own, grants it beside the table's definition).

-- Schemas of the module: the host's schemas and one per package.
CREATE OR REPLACE FUNCTION korva.esquemas_modulo() RETURNS SETOF name
LANGUAGE sql STABLE AS $$
  SELECT n.nspname FROM pg_catalog.pg_namespace n
   WHERE n.nspname IN ('korva', 'korva_mat', 'korva_ven', 'korva_fin', 'korva_fis', 'korva_rh', 'korva_pec',
                       'korva_agr', 'korva_ger', 'korva_pcp', 'korva_pdv', 'korva_nfe', 'korva_coop', 'korva_fro',
                       'velmorra$aud')
      OR n.nspname LIKE 'pkg\_%';
$$;

-- Nothing written by default: tables and views created from here on are
-- read by the application role only; no one else gets anything.
DO $$
DECLARE
  s name;
  r record;
BEGIN
  FOR s IN SELECT korva.esquemas_modulo() LOOP
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I REVOKE INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER'
                   ' ON TABLES FROM korva_user', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT ON TABLES TO korva_user', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I REVOKE UPDATE ON SEQUENCES FROM korva_user', s);
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER ON ALL TABLES IN SCHEMA %I'
                   ' FROM korva_user, PUBLIC', s);
  END LOOP;
  -- Column rights outlive a table-wide REVOKE.
  FOR r IN SELECT c.oid::regclass AS tabela, a.attname
             FROM pg_catalog.pg_attribute a
             JOIN pg_catalog.pg_class c ON c.oid = a.attrelid
             JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname IN (SELECT korva.esquemas_modulo())
              AND a.attnum > 0 AND a.attacl IS NOT NULL
  LOOP
    EXECUTE format('REVOKE INSERT (%1$I), UPDATE (%1$I), REFERENCES (%1$I) ON %2$s FROM korva_user, PUBLIC',
                   r.attname, r.tabela);
  END LOOP;
END
$$;

-- What the module's statements write: INSERT, UPDATE and DELETE for the
-- application role (the rules of a table, where it has any, are triggers).
CREATE TABLE IF NOT EXISTS korva.tabela_gravada (
  tabela     varchar(130) PRIMARY KEY,
  -- granted column by column below, not as a whole
  so_colunas boolean      NOT NULL DEFAULT false
);
COMMENT ON TABLE korva.tabela_gravada IS 'Relations the application role writes (the allow-list).';
INSERT INTO korva.tabela_gravada (tabela) VALUES
  -- session rows, preferences and the taxpayer-registry cache
  ('korva.clausula_in'), ('korva.clausula_in_dados'), ('korva.korva_session'), ('korva.preferencia_usuario'),
  ('korva.cache_cadastro'),
  -- purchasing
  ('korva_mat.ordem_compra'), ('korva_mat.item_compra'), ('korva_mat.item_compra_grade'), ('korva_mat.item_compra_custo'),
  ('korva_mat.pagamento_ordem'), ('korva_mat.lote_validade'), ('korva_mat.parametro_materiais'),
  ('korva_mat.pesquisa_preco_fornecedor'), ('korva_mat.item_pesquisa_preco_fornecedor'),
  ('korva_mat.pagamento_pes_preco_fornecedor'), ('korva_mat.forma_pagamento'), ('korva_mat.ocorrencia_fornecedor'),
  ('korva_mat.lista_compra_estado'), ('korva_mat.lista_compra_guardada_a'), ('korva_mat.lista_compra_guardada_b'),
  ('korva_mat.lista_compra_marca'), ('korva_mat.lista_compra_pendente'), ('korva_mat.consumo_acumulado'),
  ('korva_mat.consumo_antes_periodo'), ('korva_mat.consumo_atual'), ('korva_mat.consumo_mensal'),
  ('korva_mat.saldo_atual'), ('korva_mat.saldo_diario'),
  ('korva_mat.integracao_log'),
  -- materials and products
  ('korva_mat.material'), ('korva_mat.material_fornecedor'), ('korva_mat.observacao_material'),
  ('korva_mat.historico_bloqueio_material'), ('korva_mat.unidade_equivalente'), ('korva_mat.unidade_medida'),
  ('korva_mat.conversao_unidade'), ('korva_mat.estoque'), ('korva_mat.composicao'), ('korva_mat.familia'),
  ('korva_mat.grupo'), ('korva_mat.identificacao'), ('korva_mat.marca'), ('korva_mat.conta_categoria'),
  ('korva_mat.grupo_conta_contabil'), ('korva_mat.grupo_conta_venda_categoria'), ('korva_mat.grupo_objeto_empenho'), ('korva_mat.grupo_parametro_transferencia'),
  ('korva_mat.almoxarifado'), ('korva_mat.endereco_almoxarifado'), ('korva_mat.historico_bloqueio_endereco'),
  ('korva_mat.armazem'),
  ('korva_ven.produto'), ('korva_ven.produto_ean'), ('korva_ven.produto_pcp'), ('korva_ven.produto_similar_pallet'),
  ('korva_ven.produto_template_exportacao'), ('korva_ven.composicao'), ('korva_ven.composicao_certificado'),
  ('korva_ven.composicao_rastreabilidade'), ('korva_ven.grupo_produto'), ('korva_ven.tabela_nutricional'),
  ('korva_ven.cota_venda_produto'), ('korva_ven.embalagem'), ('korva_ven.tipo_conservacao'), ('korva_ven.item_preco'),
  ('korva_ven.linha'), ('korva_ven.linha_cidade'), ('korva_ven.conta_categoria'), ('korva_pcp.ficha_tecnica'),
  ('korva_agr.receituario'),
  -- fiscal
  ('korva_fis.classificacao_fiscal'), ('korva_fis.classificacao_fiscal_cfop'), ('korva_fis.classificacao_fiscal_cliente'),
  ('korva_fis.classificacao_fiscal_fcp'), ('korva_fis.classificacao_fis_sem_ipi'), ('korva_fis.classificacao_fiscal_pc'),
  ('korva_fis.classificacao_fiscal_pc_fisica'), ('korva_fis.ncm_ws'), ('korva_fis.conta_contabil'),
  ('korva_fis.conta_contabil_cliente'), ('korva_fis.conta_contabil_fornecedor'), ('korva_fis.parametro_cliente'),
  ('korva_fis.parametro_fornecedor'), ('korva_fis.inconsistencia_contabilizacao'), ('korva_fis.inconsistencia_pendente'),
  ('korva_ven.grupo_icms'), ('korva_ven.item_grupo_icms'), ('korva_ven.item_grupo_icms_imposto'),
  ('korva_ven.item_grupo_icms_produto_pauta'), ('korva_ven.grupo_icms_beneficio_fiscal'),
  -- partners
  ('korva_ven.entidade'), ('korva_ven.entidade_email'), ('korva_ven.telefone_entidade'), ('korva_ven.relacionamento_entidade'),
  ('korva_ven.entidade_pre_cadastro'), ('korva_fin.conta_corrente_entidade'), ('korva_fin.cep'), ('korva_fin.cidade'),
  ('korva_mat.fornecedor'), ('korva_mat.grupo_fornecedor'), ('korva_mat.historico_bloqueio_fornecedor'),
  ('korva_fin.cliente'), ('korva_fin.cliente_cnd'), ('korva_fin.cliente_contato'), ('korva_fin.cliente_fornecedor'),
  ('korva_fin.cliente_proprietario'), ('korva_fin.cliente_representante'), ('korva_fin.cliente_documentos'),
  ('korva_fin.cliente_etiqueta'), ('korva_fin.cliente_tabela_preco'), ('korva_fin.especie_cobranca_cliente'),
  ('korva_fin.instrucao_cliente'), ('korva_fin.anexo_cliente'), ('korva_fin.ocorrencia_cliente'),
  ('korva_fin.historico_bloqueio_cliente'), ('korva_fin.limite_solicitacao'), ('korva_fin.local_entrega'),
  ('korva_fin.dependentes'), ('korva_ven.categoria_pedido_cliente'), ('korva_ven.restricao_sif_cliente'),
  ('korva_ven.secao_comercial_cliente'), ('korva_ven.linha_cliente'), ('korva_ven.cnae_cliente'),
  ('korva_ven.pedido_controle_numero'), ('korva_ven.tipo_tabela'), ('korva_pdv.tabela_exportar_ponto_venda'),
  ('korva_fin.representante'), ('korva_fin.criterio_pagamento_comissao'), ('korva_fin.regiao_representante'),
  ('korva_ven.v_regiao_representante'), ('korva_fin.agente_vendedor'), ('korva_fin.suplente'),
  ('korva_fin.especie_cobranca_repres'), ('korva_ven.categoria_pedido_representante'),
  ('korva_ven.condicao_pagamento_repres'), ('korva_ven.cota_venda_representante'), ('korva_ven.linha_representante'),
  ('korva_ven.tabela_preco_representante'), ('korva_ven.agrupamento_agente'),
  ('korva_ven.transportadora'), ('korva_ven.transportadora_cte'), ('korva_ven.transportadora_frete_venda'),
  ('korva_ven.transportadora_seguro'), ('korva_ven.transportadora_cnd'), ('korva_ven.rateio_valor_frete_compra'),
  ('korva_pec.pecuarista'), ('korva_pec.pecuarista_assinatura'), ('korva_pec.pecuarista_documentos'),
  ('korva_pec.pecuarista_processo_judicial'), ('korva_pec.assessor_pecuario'), ('korva_coop.cooperado'),
  ('korva_agr.propriedade_rural'), ('korva_agr.propriedade_rural_cultura'), ('korva_agr.propriedade_rural_arrendat'),
  ('korva_agr.propriedade_rural_matricula'), ('korva_agr.talhao'), ('korva_agr.socio'),
  -- staff (the row's insert-only columns and rights are held below and by its guard)
  ('korva_rh.funcionario'), ('korva_rh.dependente'), ('korva_rh.funcionario_arquivo'), ('korva_rh.funcionario_empresa'),
  ('korva_rh.funcionario_referencia'), ('korva_rh.funcionario_subordinado'), ('korva_ger.objeto_custo_funcionario')
ON CONFLICT DO NOTHING;
INSERT INTO korva.tabela_gravada (tabela, so_colunas) VALUES ('korva_mat.integracao_recurso', true) ON CONFLICT DO NOTHING;

DO $$
DECLARE
  t text;
BEGIN
  FOR t IN SELECT tabela FROM korva.tabela_gravada WHERE NOT so_colunas LOOP
    IF to_regclass(t) IS NULL THEN
      RAISE NOTICE 'allow-list: % does not exist', t;
      CONTINUE;
    END IF;
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO korva_user', t);
  END LOOP;
END
$$;

-- Narrower than the table: the integration's resource rows move only their
-- pointer and last message; its log is never deleted.
GRANT UPDATE (ponteiro_integracao, ultima_mensagem) ON korva_mat.integracao_recurso TO korva_user;
REVOKE DELETE ON korva_mat.integracao_log FROM korva_user;

-- The staff row's insert-only columns (the employee form's modify statement
-- leaves them out): changed afterwards only by the administrative role. A
-- column added to the table later needs its own UPDATE grant here.
DO $$
DECLARE
  cols text;
BEGIN
  SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO cols
    FROM pg_catalog.pg_attribute a
   WHERE a.attrelid = 'korva_rh.funcionario'::regclass AND a.attnum > 0 AND NOT a.attisdropped
     AND a.attname NOT IN ('tipo_funcionario', 'codigo_estabelecimento', 'codigo_secao', 'gerente_vendas',
                           'alterar_financeiro_matricula', 'apontamento_bis', 'motivo_demissao', 'salario');
  REVOKE UPDATE ON korva_rh.funcionario FROM korva_user;
  EXECUTE format('GRANT UPDATE (%s) ON korva_rh.funcionario TO korva_user', cols);
  GRANT UPDATE ON korva_rh.funcionario TO korva_admin;
END
$$;

-- Administrative tables: rights (approval levels, rights per partner role,
-- credit and register rights), configuration, companies and their parameter
-- tables, formulas and registers no screen of the module writes. The
-- application role reads them; the administrative role writes them.
CREATE TABLE IF NOT EXISTS korva.tabela_administrativa (
  tabela varchar(130) PRIMARY KEY
);
COMMENT ON TABLE korva.tabela_administrativa IS 'Relations only the administrative role writes.';
INSERT INTO korva.tabela_administrativa (tabela) VALUES
  ('korva.config_korva'), ('korva.usuario_empresa'), ('korva.auto_texto'),
  ('korva_fis.empresa'), ('korva_fis.filial'), ('korva_fis.parametros'), ('korva_fis.tipo_cartao'),
  ('korva_fis.tipo_propriedade'),
  ('korva_mat.alcada'), ('korva_mat.usuario_alcada'), ('korva_mat.alcada_especial'), ('korva_mat.grupo_usuario'),
  ('korva_mat.integracao_api'), ('korva_mat.integracao_recurso'),
  ('korva_nfe.parametros'),
  ('korva_ven.parametros'), ('korva_ven.setup_entidade'), ('korva_ven.item_setup_entidade'),
  ('korva_ven.permissao_analise_credito'), ('korva_ven.formula_beneficio_fiscal'), ('korva_ven.calculo_frete'),
  ('korva_ven.operadora_celular'), ('korva_ven.secao_comercial'),
  ('korva_fin.parametros'), ('korva_fin.tipo_cadastro_usuario'), ('korva_fin.tipo_informacao'),
  ('korva_fin.tipo_informacao_valor'), ('korva_fin.especie_comissao'),
  ('korva_rh.parametro_folha')
ON CONFLICT DO NOTHING;

DO $$
DECLARE
  t text;
BEGIN
  FOR t IN SELECT tabela FROM korva.tabela_administrativa LOOP
    IF to_regclass(t) IS NULL THEN
      RAISE NOTICE 'administrative tables: % does not exist', t;
      CONTINUE;
    END IF;
    EXECUTE format('GRANT SELECT ON %s TO korva_user', t);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO korva_admin', t);
  END LOOP;
END
$$;

-- One database session, as no other session before or after it: the process
-- id with the moment the server started it (a process id is reused by later
-- sessions; a value kept in a setting could be set to another session's).
-- As the owner: the application role does not see its own login's start.
CREATE OR REPLACE FUNCTION korva.sessao_atual() RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT pg_backend_pid()::text || '-'
         || to_char(extract(epoch FROM a.backend_start) * 1000000, 'FM99999999999999999999')
    FROM pg_catalog.pg_stat_get_activity(pg_backend_pid()) a;
$$;
REVOKE ALL ON FUNCTION korva.sessao_atual() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION korva.sessao_atual() TO korva_user;

-- The IN-list rows: one session's own, written through the view.
DROP VIEW IF EXISTS korva.clausula_in;
ALTER TABLE korva.clausula_in_dados ALTER COLUMN sessao DROP DEFAULT;
ALTER TABLE korva.clausula_in_dados ALTER COLUMN sessao TYPE varchar(60) USING sessao::varchar;
ALTER TABLE korva.clausula_in_dados ALTER COLUMN sessao SET DEFAULT korva.sessao_atual();
ALTER TABLE korva.clausula_in_dados ENABLE ROW LEVEL SECURITY;
CREATE POLICY da_sessao ON korva.clausula_in_dados
  USING (sessao = korva.sessao_atual()) WITH CHECK (sessao = korva.sessao_atual());
CREATE VIEW korva.clausula_in WITH (security_barrier = true, security_invoker = true) AS
  SELECT chave, numero, data, caracter
    FROM korva.clausula_in_dados
   WHERE sessao = korva.sessao_atual();
GRANT SELECT, INSERT, UPDATE, DELETE ON korva.clausula_in, korva.clausula_in_dados TO korva_user;

-- Accounting inconsistencies, pending and recorded: each session its own.
ALTER TABLE korva_fis.inconsistencia_pendente ALTER COLUMN sessao DROP DEFAULT;
ALTER TABLE korva_fis.inconsistencia_pendente ALTER COLUMN sessao TYPE varchar(60) USING sessao::varchar;
ALTER TABLE korva_fis.inconsistencia_pendente ALTER COLUMN sessao SET DEFAULT korva.sessao_atual();
ALTER TABLE korva_fis.inconsistencia_contabilizacao ALTER COLUMN sessao SET DEFAULT korva.sessao_atual();
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['korva_fis.inconsistencia_pendente', 'korva_fis.inconsistencia_contabilizacao'] LOOP
    EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('CREATE POLICY da_sessao ON %s USING (sessao = korva.sessao_atual())'
                   ' WITH CHECK (sessao = korva.sessao_atual())', t);
  END LOOP;
END
$$;

-- A peer's password that no screen of the module reads (the e-mail sender's,
-- used by another program of the ERP) is not readable by the application
-- role. A column added to the table later needs its own SELECT grant here.
DO $$
DECLARE
  cols text;
BEGIN
  SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO cols
    FROM pg_catalog.pg_attribute a
   WHERE a.attrelid = 'korva_ven.entidade'::regclass AND a.attnum > 0 AND NOT a.attisdropped
     AND a.attname <> 'senha_email_remetente';
  REVOKE SELECT ON korva_ven.entidade FROM korva_user;
  EXECUTE format('GRANT SELECT (%s) ON korva_ven.entidade TO korva_user', cols);
END
$$;

-- The people columns name the login, not the application role.
ALTER TABLE korva_fin.ocorrencia_cliente ALTER COLUMN usuario SET DEFAULT session_user;
ALTER TABLE korva_fin.anexo_cliente ALTER COLUMN usuario SET DEFAULT session_user;
ALTER TABLE korva.parametro_log ALTER COLUMN usuario SET DEFAULT session_user;
