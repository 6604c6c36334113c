-- Material groups: purchasing parameters, users and their purchase
-- permissions, ledger accounts per company, consumption commitments or
-- accounts, suppliers and transfer parameters.

-- Accounting histories.
CREATE SEQUENCE IF NOT EXISTS korva_fis.sq_historico;
CREATE TABLE IF NOT EXISTS korva_fis.historico (
  id_historico     bigint       PRIMARY KEY DEFAULT nextval('korva_fis.sq_historico'),
  codigo_historico bigint       NOT NULL UNIQUE,
  descricao        varchar(100) NOT NULL,
  tipo             varchar(1)
);

-- What the account searches and checks read of a ledger account.
ALTER TABLE korva_fis.conta_contabil
  ADD COLUMN IF NOT EXISTS ativa              integer     NOT NULL DEFAULT 1,
  ADD COLUMN IF NOT EXISTS classificacao      varchar(30),
  ADD COLUMN IF NOT EXISTS tipo_classificacao varchar(1);

-- A branch that is an affiliated company keeps its own chart of accounts.
ALTER TABLE korva_fis.filial ADD COLUMN IF NOT EXISTS coligada integer NOT NULL DEFAULT 0;

-- The companies the connected user may work for.
CREATE OR REPLACE VIEW korva.empresas_permitidas WITH (security_barrier) AS
  SELECT codigo_empresa
    FROM korva.usuario_empresa
   WHERE usuario = session_user;

-- The database's login roles, as the dictionary's user list: the name as
-- session_user spells it.
CREATE OR REPLACE VIEW public.all_users AS
  SELECT r.oid::bigint AS user_id, r.rolname::varchar(128) AS username
    FROM pg_roles r
   WHERE r.rolcanlogin;
GRANT SELECT ON public.all_users TO korva_user;

-- Categories of purchase-note entries.
CREATE TABLE IF NOT EXISTS korva_mat.categoria_nota_entrada (
  sequencial_categoria_entrada bigint       PRIMARY KEY,
  descricao                    varchar(100) NOT NULL,
  ativa                        integer      NOT NULL DEFAULT 1
);

-- Point-of-sale parameters per company (their presence shows the profit margin).
CREATE TABLE IF NOT EXISTS korva_pdv.parametro_empresa (
  codigo_empresa bigint PRIMARY KEY REFERENCES korva_fis.empresa
);

-- The materials as the registers read them.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_views WHERE schemaname = 'korva_mat' AND viewname = 'v_material') THEN
    CREATE VIEW korva_mat.v_material AS
      SELECT codigo_material, nome, tipo_material, codigo_familia, codigo_grupo, situacao
        FROM korva_mat.material;
  END IF;
END
$$;

ALTER TABLE korva.config_korva ADD COLUMN IF NOT EXISTS utiliza_grupo_contas integer NOT NULL DEFAULT 0;

------------------------------------------------------------------------------
-- The group row
------------------------------------------------------------------------------
ALTER TABLE korva_mat.grupo
  ADD COLUMN IF NOT EXISTS semana_compra               varchar(10),
  ADD COLUMN IF NOT EXISTS conta_contabil              bigint REFERENCES korva_fis.conta_contabil,
  ADD COLUMN IF NOT EXISTS id_historico                bigint REFERENCES korva_fis.historico,
  ADD COLUMN IF NOT EXISTS indice_tolerancia           numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS indice_tolerancia_valor     numeric(7,2),
  ADD COLUMN IF NOT EXISTS margem                      numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS margem_lucro                numeric(7,2),
  ADD COLUMN IF NOT EXISTS gera_solicitacao_automatica integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_custo_venda_produto integer DEFAULT 0;
ALTER TABLE korva_mat.grupo ALTER COLUMN ativo DROP NOT NULL;

-- Users of a group: the purchase permissions beside the two the purchasing
-- screen reads. Key and earlier columns stay as they were.
ALTER TABLE korva_mat.grupo_usuario
  ADD COLUMN IF NOT EXISTS autoriza_requisicao integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS requisitar          integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS manutencao          integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS solicita_compra     integer NOT NULL DEFAULT 0;

-- Consumption rows of a group: a cost object (or none) with a commitment, or
-- with the unified chart an account, at most one of them the default. Rows are
-- known by their id; the four codes are unique, an empty cost object included.
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_grupo_objeto_empenho;
ALTER TABLE korva_mat.grupo_objeto_empenho
  ADD COLUMN IF NOT EXISTS id_grupo_objeto_empenho bigint NOT NULL DEFAULT nextval('korva_mat.sq_grupo_objeto_empenho'),
  ADD COLUMN IF NOT EXISTS codigo_objeto_custo     bigint REFERENCES korva_ger.objeto_custo,
  ADD COLUMN IF NOT EXISTS padrao                  integer NOT NULL DEFAULT 0;
ALTER TABLE korva_mat.grupo_objeto_empenho DROP CONSTRAINT IF EXISTS grupo_objeto_empenho_pkey;
ALTER TABLE korva_mat.grupo_objeto_empenho ADD PRIMARY KEY (id_grupo_objeto_empenho);
CREATE UNIQUE INDEX IF NOT EXISTS grupo_objeto_empenho_codigos
  ON korva_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, coalesce(codigo_objeto_custo, -1), codigo_empenho);
CREATE UNIQUE INDEX IF NOT EXISTS grupo_objeto_empenho_padrao
  ON korva_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo) WHERE padrao = 1;

-- Ledger accounts of a group per company: twelve accounts with their
-- histories and the cost object of the reception adjustment.
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_grupo_conta_contabil;
CREATE TABLE IF NOT EXISTS korva_mat.grupo_conta_contabil (
  id_grupo_conta_contabil        bigint PRIMARY KEY,
  codigo_familia                 bigint NOT NULL,
  codigo_grupo                   bigint NOT NULL,
  codigo_empresa                 bigint NOT NULL REFERENCES korva_fis.empresa,
  conta_estoque                  bigint REFERENCES korva_fis.conta_contabil,
  id_historico_estoque           bigint REFERENCES korva_fis.historico,
  conta_despesa_estoque          bigint REFERENCES korva_fis.conta_contabil,
  id_historico_despesa_estoque   bigint REFERENCES korva_fis.historico,
  conta_transferencia_expedida   bigint REFERENCES korva_fis.conta_contabil,
  id_historico_transf_expedida   bigint REFERENCES korva_fis.historico,
  conta_transferencia_recebida   bigint REFERENCES korva_fis.conta_contabil,
  id_historico_transf_recebida   bigint REFERENCES korva_fis.historico,
  conta_devolucao_compra         bigint REFERENCES korva_fis.conta_contabil,
  id_historico_devolucao_compra  bigint REFERENCES korva_fis.historico,
  conta_devolucao_venda          bigint REFERENCES korva_fis.conta_contabil,
  id_historico_devolucao_venda   bigint REFERENCES korva_fis.historico,
  conta_venda                    bigint REFERENCES korva_fis.conta_contabil,
  id_historico_venda             bigint REFERENCES korva_fis.historico,
  conta_custo                    bigint REFERENCES korva_fis.conta_contabil,
  id_historico_custo             bigint REFERENCES korva_fis.historico,
  conta_acerto_estoque_entrada   bigint REFERENCES korva_fis.conta_contabil,
  id_hist_acerto_estoque_entrada bigint REFERENCES korva_fis.historico,
  conta_acerto_estoque_saida     bigint REFERENCES korva_fis.conta_contabil,
  id_hist_acerto_estoque_saida   bigint REFERENCES korva_fis.historico,
  conta_ordem_producao           bigint REFERENCES korva_fis.conta_contabil,
  id_historico_ordem_producao    bigint REFERENCES korva_fis.historico,
  conta_ajuste_saida             bigint REFERENCES korva_fis.conta_contabil,
  id_historico_ajuste_saida      bigint REFERENCES korva_fis.historico,
  codigo_obj_custo_ajuste_saida  bigint REFERENCES korva_ger.objeto_custo,
  FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES korva_mat.grupo
);
CREATE INDEX IF NOT EXISTS grupo_conta_contabil_grupo ON korva_mat.grupo_conta_contabil (codigo_familia, codigo_grupo);

-- Sales accounts per order category and stock accounts per entry category of
-- one company row (they go with it). Order categories are checked by the
-- screens (active ones only), not by a key: the category register is another's.
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_grupo_conta_venda_categoria;
CREATE TABLE IF NOT EXISTS korva_mat.grupo_conta_venda_categoria (
  id_grupo_conta_venda_categoria bigint PRIMARY KEY,
  id_grupo_conta_contabil        bigint NOT NULL REFERENCES korva_mat.grupo_conta_contabil ON DELETE CASCADE,
  sequencial_categoria_pedido    bigint NOT NULL,
  codigo_conta_contabil          bigint NOT NULL REFERENCES korva_fis.conta_contabil
);
CREATE INDEX IF NOT EXISTS grupo_conta_venda_categoria_conta ON korva_mat.grupo_conta_venda_categoria (id_grupo_conta_contabil);

CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_grupo_conta_est_categoria;
CREATE TABLE IF NOT EXISTS korva_mat.grupo_conta_estoque_categoria (
  id_grupo_conta_est_categoria bigint PRIMARY KEY,
  id_grupo_conta_contabil      bigint NOT NULL REFERENCES korva_mat.grupo_conta_contabil ON DELETE CASCADE,
  sequencial_categoria_entrada bigint NOT NULL REFERENCES korva_mat.categoria_nota_entrada,
  codigo_conta_contabil        bigint NOT NULL REFERENCES korva_fis.conta_contabil,
  UNIQUE (id_grupo_conta_contabil, sequencial_categoria_entrada)
);

-- Transfer parameters of a group per company.
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_grupo_parametro_trans;
CREATE TABLE IF NOT EXISTS korva_mat.grupo_parametro_transferencia (
  id_grupo_parametro_tran   bigint PRIMARY KEY,
  codigo_familia            bigint NOT NULL,
  codigo_grupo              bigint NOT NULL,
  codigo_empresa            bigint NOT NULL REFERENCES korva_fis.empresa,
  categoria_saida           bigint,
  sequencial_transportadora bigint REFERENCES korva_ven.transportadora,
  FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES korva_mat.grupo
);
CREATE INDEX IF NOT EXISTS grupo_parametro_transferencia_grupo
  ON korva_mat.grupo_parametro_transferencia (codigo_familia, codigo_grupo);

-- The packages of this area.
CREATE SCHEMA IF NOT EXISTS pkg_grupo_usuario;
CREATE SCHEMA IF NOT EXISTS pkg_grupo;
GRANT USAGE ON SCHEMA pkg_grupo_usuario, pkg_grupo TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_grupo_usuario GRANT EXECUTE ON FUNCTIONS TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_grupo GRANT EXECUTE ON FUNCTIONS TO korva_user;
