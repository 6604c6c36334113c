-- The rows of the material record form: equivalent units, observations,
-- components, the supplier rows' uniqueness, the change logs the history
-- reads and the stock balances per warehouse. Tables the material list may
-- have started are completed here (IF NOT EXISTS), never redefined.

------------------------------------------------------------------------------
-- Equivalent units of a material
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_unidade_equivalente;
CREATE TABLE IF NOT EXISTS korva_mat.unidade_equivalente (
  id_unidade_equivalente bigint PRIMARY KEY,
  codigo_material        bigint NOT NULL REFERENCES korva_mat.material ON DELETE CASCADE
);
ALTER TABLE korva_mat.unidade_equivalente
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida    varchar(6)    REFERENCES korva_mat.unidade_medida,
  ADD COLUMN IF NOT EXISTS fator_conversao          numeric(18,6) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS metodo_conversao_unidade varchar(1)    NOT NULL DEFAULT 'E';
CREATE INDEX IF NOT EXISTS unidade_equivalente_material ON korva_mat.unidade_equivalente (codigo_material);

------------------------------------------------------------------------------
-- Observations: the database dates and signs each one
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_observacao_material;
CREATE TABLE IF NOT EXISTS korva_mat.observacao_material (
  id_observacao_material bigint PRIMARY KEY,
  codigo_material        bigint NOT NULL REFERENCES korva_mat.material ON DELETE CASCADE
);
ALTER TABLE korva_mat.observacao_material
  ADD COLUMN IF NOT EXISTS data       timestamp(0) DEFAULT localtimestamp(0),
  ADD COLUMN IF NOT EXISTS usuario    varchar(128) DEFAULT session_user,
  ADD COLUMN IF NOT EXISTS observacao varchar(200);
ALTER TABLE korva_mat.observacao_material
  ALTER COLUMN data SET DEFAULT localtimestamp(0),
  ALTER COLUMN usuario SET DEFAULT session_user;
CREATE INDEX IF NOT EXISTS observacao_material_material ON korva_mat.observacao_material (codigo_material, data);

------------------------------------------------------------------------------
-- Components of a material
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_composicao;
CREATE TABLE IF NOT EXISTS korva_mat.composicao (
  id_composicao         bigint        PRIMARY KEY DEFAULT nextval('korva_mat.sq_composicao'),
  codigo_material       bigint        NOT NULL REFERENCES korva_mat.material ON DELETE CASCADE,
  codigo_material_filho bigint        NOT NULL REFERENCES korva_mat.material,
  codigo_almoxarifado   bigint        REFERENCES korva_mat.almoxarifado,
  quantidade            numeric(14,4) NOT NULL DEFAULT 0,
  baixa_estoque         integer       NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS composicao_material ON korva_mat.composicao (codigo_material);

------------------------------------------------------------------------------
-- Supplier rows: one per material, supplier and supplier's code (the screen
-- warns first; the index holds against two sessions; rows without a code,
-- which the screen never writes, are left as they are). A family and group
-- list each supplier once (its primary key).
------------------------------------------------------------------------------
CREATE UNIQUE INDEX IF NOT EXISTS material_fornecedor_unico
  ON korva_mat.material_fornecedor (codigo_material, codigo_fornecedor, codigo_material_fornecedor);

------------------------------------------------------------------------------
-- The audit log the material's history reads, written by the triggers of
-- the routines file, never by a user. The other log it reads, PARAMETRO_LOG,
-- belongs to the partner registry's schema; its index by key is made with
-- the routines, which run after every schema file.
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS "velmorra$aud".sq_log_auditoria;
CREATE TABLE IF NOT EXISTS "velmorra$aud".log_auditoria (
  id_log_auditoria bigint       PRIMARY KEY DEFAULT nextval('"velmorra$aud".sq_log_auditoria'),
  dono             varchar(30)  NOT NULL,
  tabela           varchar(30)  NOT NULL,
  chave            varchar(100) NOT NULL,
  operacao         varchar(1)   NOT NULL,
  data             timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  usuario          varchar(128) NOT NULL DEFAULT session_user,
  valores1         text
);
CREATE INDEX IF NOT EXISTS log_auditoria_chave ON "velmorra$aud".log_auditoria (chave, tabela, dono, data);
REVOKE INSERT, UPDATE, DELETE ON "velmorra$aud".log_auditoria FROM korva_user;
REVOKE ALL ON SEQUENCE "velmorra$aud".sq_log_auditoria FROM korva_user;

------------------------------------------------------------------------------
-- Stock balance per material, warehouse, company and day, from the movements
------------------------------------------------------------------------------
CREATE OR REPLACE VIEW korva_mat.saldo_estoque AS
  SELECT c.codigo_material, c.codigo_almoxarifado, c.codigo_empresa,
         date_trunc('day', c.data_saldo)::timestamp(0) AS data_saldo,
         sum(CASE t.entrada_saida WHEN 'E' THEN c.quantidade ELSE -c.quantidade END) AS quantidade,
         sum(CASE t.entrada_saida WHEN 'E' THEN c.valor ELSE -c.valor END) AS valor
    FROM korva_mat.conta_corrente_estoque c
    JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
   GROUP BY c.codigo_material, c.codigo_almoxarifado, c.codigo_empresa, date_trunc('day', c.data_saldo);
CREATE INDEX IF NOT EXISTS conta_corrente_estoque_mat_almox ON korva_mat.conta_corrente_estoque
  (codigo_material, codigo_almoxarifado, data_saldo);

------------------------------------------------------------------------------
-- What the record form's look-ups and save rules read; owned by the fiscal,
-- sales and stock areas, started here with the columns read.
------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS korva_fis.classificacao_fiscal (
  id_classificacao_fiscal bigint       PRIMARY KEY,
  codigo_classificacao    bigint       NOT NULL UNIQUE,
  codigo_ncm              varchar(10),
  descricao               varchar(4000),
  codigo_tipo_tributacao  integer,
  inicio_vigencia         timestamp(0),
  fim_vigencia            timestamp(0)
);
CREATE TABLE IF NOT EXISTS korva_fis.genero_item (
  id_genero_item bigint       PRIMARY KEY,
  codigo         varchar(2)   NOT NULL UNIQUE,
  descricao      varchar(500) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_fis.classificacao_item_nfe (
  id_classificacao_item_nfe bigint       PRIMARY KEY,
  codigo                    varchar(10)  NOT NULL UNIQUE,
  descricao                 varchar(500) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_fis.classificacao_pis_cofins (
  id_classificacao_pis_cofins bigint      PRIMARY KEY,
  codigo_pis_cofins           varchar(10) NOT NULL UNIQUE,
  descricao                   varchar(200)
);
CREATE TABLE IF NOT EXISTS korva_fis.classificacao_cofins (
  id_classificacao_cofins bigint      PRIMARY KEY,
  codigo                  varchar(10) NOT NULL UNIQUE,
  descricao               varchar(200)
);
CREATE TABLE IF NOT EXISTS korva_mat.tipo_devolucao (
  id_tipo_devolucao     bigint      PRIMARY KEY,
  codigo_tipo_devolucao bigint      NOT NULL,
  descricao             varchar(60) NOT NULL,
  codigo_empresa        bigint      NOT NULL REFERENCES korva_fis.empresa,
  UNIQUE (codigo_empresa, codigo_tipo_devolucao)
);
CREATE TABLE IF NOT EXISTS korva_ven.grupo_picking (
  id_grupo_picking bigint      PRIMARY KEY,
  descricao        varchar(60) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_mat.codigo_atividade (
  id_codigo_atividade bigint       PRIMARY KEY,
  codigo_atividade    varchar(20)  NOT NULL UNIQUE,
  descricao           varchar(200) NOT NULL
);
ALTER TABLE korva_mat.familia ADD COLUMN IF NOT EXISTS permite_estoque_negativo integer NOT NULL DEFAULT 0;
ALTER TABLE korva.config_korva
  ADD COLUMN IF NOT EXISTS obrigatorio_ncm             varchar(1),
  ADD COLUMN IF NOT EXISTS produto_principal_tab_preco integer NOT NULL DEFAULT 0;

-- The stock rows per warehouse as the record form edits them (the addresses
-- are the material list's).
ALTER TABLE korva_mat.estoque
  ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado bigint     REFERENCES korva_mat.endereco_almoxarifado,
  ADD COLUMN IF NOT EXISTS ativo                    integer    NOT NULL DEFAULT 1,
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida    varchar(6) REFERENCES korva_mat.unidade_medida,
  ADD COLUMN IF NOT EXISTS codigo_identificacao     bigint     REFERENCES korva_mat.identificacao,
  ADD COLUMN IF NOT EXISTS xyz                      varchar(1);

-- The supplier rows with the supplier's name.
CREATE OR REPLACE VIEW korva_mat.v_material_fornecedor AS
  SELECT mf.sequencial_material_fornecedor, mf.codigo_fornecedor, mf.codigo_material, mf.descricao,
         mf.codigo_unidade_medida, mf.codigo_material_fornecedor, mf.categoria, mf.subcategoria,
         mf.grupo, mf.subgrupo, m.nome AS nome_material, f.razao_social AS razao_social_fornecedor
    FROM korva_mat.material_fornecedor mf
    JOIN korva_mat.material m ON m.codigo_material = mf.codigo_material
    LEFT JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = mf.codigo_fornecedor;
