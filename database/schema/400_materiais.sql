-- The small material registers: units of measure with their CT-e tie, unit
-- conversions, brands, identifications, packagings, conservation types,
-- blocking reasons, sales lines and product families. Tables of other areas
-- that these registers read start here with the columns read (IF NOT EXISTS).

------------------------------------------------------------------------------
-- Units of measure and the CT-e units they may be tied to
------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS korva_fis.cte_unidade_medida (
  codigo    varchar(2)  PRIMARY KEY,
  descricao varchar(60) NOT NULL
);
INSERT INTO korva_fis.cte_unidade_medida (codigo, descricao) VALUES
  ('00', 'M3'), ('01', 'KG'), ('02', 'TON'), ('03', 'UNIDADE'), ('04', 'LITROS'), ('05', 'MMBTU')
  ON CONFLICT (codigo) DO NOTHING;
CREATE OR REPLACE VIEW korva_fis.v_cte_unidade_medida AS
  SELECT codigo, descricao FROM korva_fis.cte_unidade_medida;

-- FATOR: quantities in whole numbers ('I') or decimals ('D'). One unit per
-- CT-e unit: the screen warns first, the constraint holds against a race.
ALTER TABLE korva_mat.unidade_medida
  ADD COLUMN fator              varchar(1) NOT NULL DEFAULT 'D' CONSTRAINT unidade_medida_fator CHECK (fator IN ('I', 'D')),
  ADD COLUMN unidade_medida_cte varchar(2) REFERENCES korva_fis.cte_unidade_medida,
  ADD CONSTRAINT unidade_medida_cte_unica UNIQUE (unidade_medida_cte);

------------------------------------------------------------------------------
-- Conversions of a material: one default per material
------------------------------------------------------------------------------
CREATE UNIQUE INDEX conversao_unidade_um_default ON korva_mat.conversao_unidade (codigo_material) WHERE unidade_default = 1;
CREATE OR REPLACE VIEW korva_mat.v_conversao_unidade AS
  SELECT c.codigo_material, c.unidade_medida_conversao, c.fator_conversao, c.unidade_default,
         u.descricao AS unidade_medida
    FROM korva_mat.conversao_unidade c
    JOIN korva_mat.unidade_medida u ON u.codigo_unidade_medida = c.unidade_medida_conversao;

------------------------------------------------------------------------------
-- Brands and identifications
------------------------------------------------------------------------------
CREATE OR REPLACE VIEW korva_mat.v_marca AS
  SELECT codigo_marca, descricao FROM korva_mat.marca;

ALTER TABLE korva_mat.identificacao
  ADD COLUMN confirma                    integer NOT NULL DEFAULT 0,
  ADD COLUMN gera_solicitacao_automatica integer NOT NULL DEFAULT 0;

------------------------------------------------------------------------------
-- Packagings, conservation types, blocking reasons
------------------------------------------------------------------------------
CREATE SEQUENCE korva_ven.sq_embalagem;
CREATE TABLE korva_ven.embalagem (
  id_embalagem               bigint        PRIMARY KEY,
  descricao                  varchar(60)   NOT NULL,
  peso                       numeric(14,3) NOT NULL DEFAULT 0,
  utiliza_embalagem_plastica integer       NOT NULL DEFAULT 0,
  peso_embalagem_plastica    numeric(14,3) NOT NULL DEFAULT 0,
  tipo                       varchar(20)
);

CREATE SEQUENCE korva_ven.sq_id_tipo_conservacao;
CREATE TABLE korva_ven.tipo_conservacao (
  id_tipo_conservacao bigint      PRIMARY KEY,
  descricao           varchar(25) NOT NULL
);

CREATE SEQUENCE korva_mat.sq_motivo_bloqueio_material;
CREATE TABLE korva_mat.motivo_bloqueio_material (
  id_motivo_bloqueio_material bigint       PRIMARY KEY,
  descricao                   varchar(100) NOT NULL,
  ativo                       integer      NOT NULL DEFAULT 1,
  tipo                        varchar(1)   NOT NULL CHECK (tipo IN ('B', 'D'))
);

------------------------------------------------------------------------------
-- Warehouses: the name column is NOME; the view lists the active ones
------------------------------------------------------------------------------
ALTER TABLE korva_mat.almoxarifado RENAME COLUMN descricao TO nome;
DROP VIEW korva_mat.v_almoxarifado;
CREATE VIEW korva_mat.v_almoxarifado AS
  SELECT codigo_almoxarifado, nome, codigo_empresa, ativo
    FROM korva_mat.almoxarifado
   WHERE ativo = 1;

------------------------------------------------------------------------------
-- Read here, owned by the fiscal and partner areas
------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS korva_fis.tipo_item_efd (
  id_tipo_item_efd bigint       PRIMARY KEY,
  codigo_tipo_efd  varchar(2)   NOT NULL UNIQUE,
  descricao        varchar(100) NOT NULL
);
INSERT INTO korva_fis.tipo_item_efd (id_tipo_item_efd, codigo_tipo_efd, descricao) VALUES
  (1, '00', 'Mercadoria para Revenda'), (2, '01', 'Matéria-Prima'), (3, '02', 'Embalagem'),
  (4, '03', 'Produto em Processo'), (5, '04', 'Produto Acabado'), (6, '05', 'Subproduto'),
  (7, '06', 'Produto Intermediário'), (8, '07', 'Material de Uso e Consumo'), (9, '08', 'Ativo Imobilizado'),
  (10, '09', 'Serviços'), (11, '10', 'Outros insumos'), (12, '99', 'Outras')
  ON CONFLICT DO NOTHING;

CREATE TABLE IF NOT EXISTS korva_ven.grupo_icms (
  sequencial_grupo_icms bigint       PRIMARY KEY,
  codigo_grupo_icms     bigint       NOT NULL UNIQUE,
  descricao             varchar(100) NOT NULL
);

CREATE TABLE IF NOT EXISTS korva_fin.representante (
  codigo_representante bigint       PRIMARY KEY,
  razao_social         varchar(150) NOT NULL,
  tipo_agente          varchar(1)
);
CREATE TABLE IF NOT EXISTS korva_fin.hist_bloqueio_representante (
  id_hist_bloqueio_representante bigint       GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  codigo_representante           bigint       NOT NULL REFERENCES korva_fin.representante,
  tipo                           varchar(1)   NOT NULL CHECK (tipo IN ('B', 'D')),
  data                           timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX IF NOT EXISTS hist_bloqueio_representante_rep ON korva_fin.hist_bloqueio_representante (codigo_representante, data);

-- Whether a ledger account has child accounts (1) or not (0).
CREATE SCHEMA IF NOT EXISTS pkg_conta_contabil;
GRANT USAGE ON SCHEMA pkg_conta_contabil TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_conta_contabil GRANT EXECUTE ON FUNCTIONS TO korva_user;

------------------------------------------------------------------------------
-- Sales lines
------------------------------------------------------------------------------
CREATE SEQUENCE korva_ven.sq_linha;
CREATE TABLE korva_ven.linha (
  sequencial_linha              bigint       PRIMARY KEY,
  codigo_linha                  varchar(10)  NOT NULL CONSTRAINT linha_codigo_unico UNIQUE,
  sigla                         varchar(10)  NOT NULL,
  descricao                     varchar(60)  NOT NULL,
  ordem_expedicao               varchar(10),
  permite_desconto              integer      NOT NULL DEFAULT 0,
  desconto_troca                numeric(5,2) NOT NULL DEFAULT 0,
  produto_terceiro              integer      NOT NULL DEFAULT 0,
  produto_exportacao            integer      NOT NULL DEFAULT 0,
  origem                        varchar(1)   NOT NULL CHECK (origem IN ('P', 'M', 'T', 'E', 'I')),
  forma_apuracao_cota           varchar(1)   NOT NULL DEFAULT 'Q' CHECK (forma_apuracao_cota IN ('Q', 'P', 'F')),
  codigo_unidade_quantidade     varchar(6)   REFERENCES korva_mat.unidade_medida,
  codigo_unidade_peso           varchar(6)   REFERENCES korva_mat.unidade_medida,
  codigo_moeda_financeiro       bigint       REFERENCES korva_fin.indice,
  codigo_objeto_custo           bigint       REFERENCES korva_ger.objeto_custo,
  codigo_empenho                bigint,
  codigo_empenho_vista          bigint,
  codigo_empenho_prazo          bigint,
  valida_producao_expedicao     integer      NOT NULL DEFAULT 0,
  valida_palletizacao_expedicao integer      NOT NULL DEFAULT 0,
  habilita_peps                 integer      NOT NULL DEFAULT 0 CHECK (habilita_peps IN (0, 1, 2)),
  dias_alerta_peps              integer,
  dias_bloqueio_peps            integer,
  local_embarque                varchar(1)   DEFAULT '1'
);
CREATE VIEW korva_ven.v_linha AS SELECT * FROM korva_ven.linha;

CREATE SEQUENCE korva_ven.sq_linha_representante;
CREATE TABLE korva_ven.linha_representante (
  sequencial_linha_representante bigint       PRIMARY KEY,
  codigo_representante           bigint       NOT NULL REFERENCES korva_fin.representante,
  sequencial_linha               bigint       NOT NULL REFERENCES korva_ven.linha,
  desconto                       numeric(5,2) NOT NULL DEFAULT 0,
  acrescimo                      numeric(5,2) NOT NULL DEFAULT 0,
  principal                      integer,
  alterado                       integer
);
CREATE INDEX linha_representante_linha ON korva_ven.linha_representante (sequencial_linha);

------------------------------------------------------------------------------
-- Product families: the defaults a new material of the family starts from
------------------------------------------------------------------------------
-- Past the codes families were given before the sequence.
CREATE SEQUENCE korva_mat.sq_familia START WITH 100;
ALTER TABLE korva_mat.familia
  ADD COLUMN codigo_identificacao     bigint        REFERENCES korva_mat.identificacao,
  ADD COLUMN codigo_almoxarifado      bigint        REFERENCES korva_mat.almoxarifado,
  ADD COLUMN codigo_unidade_medida    varchar(6)    REFERENCES korva_mat.unidade_medida,
  ADD COLUMN codigo_marca             bigint        REFERENCES korva_mat.marca,
  ADD COLUMN id_tipo_item_efd         bigint        REFERENCES korva_fis.tipo_item_efd,
  ADD COLUMN sequencial_linha         bigint        REFERENCES korva_ven.linha,
  ADD COLUMN sequencial_grupo_icms    bigint        REFERENCES korva_ven.grupo_icms,
  ADD COLUMN especie_volume           varchar(30),
  ADD COLUMN lead_time                integer       DEFAULT 0,
  ADD COLUMN forma_compra             varchar(2)    NOT NULL DEFAULT 'PC' CHECK (forma_compra IN ('PC', 'DI', 'A')),
  ADD COLUMN classificacao_xyz        varchar(1)    NOT NULL DEFAULT 'X' CHECK (classificacao_xyz IN ('X', 'Y', 'Z')),
  ADD COLUMN aplicacao_direta         integer       NOT NULL DEFAULT 0,
  ADD COLUMN imprime_inventario       integer       NOT NULL DEFAULT 1,
  ADD COLUMN metodo_conversao_unidade varchar(1)    NOT NULL DEFAULT 'E',
  ADD COLUMN utiliza_produto          integer       NOT NULL DEFAULT 0,
  ADD COLUMN obrigatorio_controle_cota integer      NOT NULL DEFAULT 0,
  ADD COLUMN tipo_produto             varchar(10),
  ADD COLUMN margem_venda             numeric(7,2);
