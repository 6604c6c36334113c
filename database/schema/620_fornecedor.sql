-- The supplier role: every column of the supplier row, its look-up registers,
-- the supplier's ledger accounts, warehouses and the partner's bank accounts.

------------------------------------------------------------------------------
-- Look-up registers of the supplier row
------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS korva_fin.banco (
  codigo_banco varchar(3)   PRIMARY KEY,
  nome         varchar(100) NOT NULL
);

CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_layout_ordem_compra;
CREATE TABLE IF NOT EXISTS korva_mat.layout_ordem_compra (
  id_layout_ordem_compra bigint       PRIMARY KEY DEFAULT nextval('korva_mat.sq_layout_ordem_compra'),
  descricao              varchar(100) NOT NULL
);

CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_tipo_fornecedor;
CREATE TABLE IF NOT EXISTS korva_mat.tipo_fornecedor (
  id_tipo_fornecedor     bigint       PRIMARY KEY DEFAULT nextval('korva_mat.sq_tipo_fornecedor'),
  codigo_tipo_fornecedor varchar(10)  NOT NULL UNIQUE,
  descricao              varchar(100) NOT NULL
);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_layout_arquivo_exp_rec;
CREATE TABLE IF NOT EXISTS korva_ven.layout_arquivo_exp_rec (
  id_layout_arquivo_exp_rec bigint       PRIMARY KEY DEFAULT nextval('korva_ven.sq_layout_arquivo_exp_rec'),
  descricao                 varchar(100) NOT NULL,
  recepcao                  integer      NOT NULL DEFAULT 1,
  ativo                     integer      NOT NULL DEFAULT 1
);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_layout_etiqueta_terceiros;
CREATE TABLE IF NOT EXISTS korva_ven.layout_etiqueta_terceiros (
  id_layout_etiqueta_terceiros bigint       PRIMARY KEY DEFAULT nextval('korva_ven.sq_layout_etiqueta_terceiros'),
  descricao                    varchar(100) NOT NULL,
  leituras                     integer      NOT NULL DEFAULT 1,
  ativo                        integer      NOT NULL DEFAULT 1
);

-- Sanitary inspection bodies.
CREATE TABLE IF NOT EXISTS korva_mat.orgao_sanitario (
  codigo    varchar(10)  PRIMARY KEY,
  descricao varchar(100) NOT NULL
);
INSERT INTO korva_mat.orgao_sanitario VALUES
  ('SIF', 'Serviço de Inspeção Federal'), ('SIE', 'Serviço de Inspeção Estadual'),
  ('SIM', 'Serviço de Inspeção Municipal'), ('SISBI', 'Sistema Brasileiro de Inspeção')
  ON CONFLICT DO NOTHING;
CREATE OR REPLACE VIEW korva_mat.v_orgao_sanitario AS
  SELECT codigo, descricao FROM korva_mat.orgao_sanitario;

ALTER TABLE korva.config_korva
  ADD COLUMN IF NOT EXISTS conta_contabil_default_fornec bigint;

------------------------------------------------------------------------------
-- The supplier row
------------------------------------------------------------------------------
ALTER TABLE korva_mat.fornecedor
  ADD COLUMN IF NOT EXISTS codigo_banco                  varchar(3),
  ADD COLUMN IF NOT EXISTS codigo_agencia                varchar(10),
  ADD COLUMN IF NOT EXISTS digito_agencia                varchar(10),
  ADD COLUMN IF NOT EXISTS conta_corrente_fornecedor     varchar(20),
  ADD COLUMN IF NOT EXISTS digito_conta_corrente         varchar(10),
  ADD COLUMN IF NOT EXISTS tipo_conta                    integer      DEFAULT 1,
  ADD COLUMN IF NOT EXISTS forma_lancamento              varchar(1)   DEFAULT 'B',
  ADD COLUMN IF NOT EXISTS tipo_chave                    varchar(2),
  ADD COLUMN IF NOT EXISTS chave_pix                     varchar(100),
  ADD COLUMN IF NOT EXISTS forma_envio_cotacao           varchar(1)   DEFAULT 'W',
  ADD COLUMN IF NOT EXISTS id_layout_ordem_compra        bigint       REFERENCES korva_mat.layout_ordem_compra,
  ADD COLUMN IF NOT EXISTS id_tipo_fornecedor            bigint       REFERENCES korva_mat.tipo_fornecedor,
  ADD COLUMN IF NOT EXISTS tipo_fornecedor               varchar(1)   DEFAULT 'M',
  ADD COLUMN IF NOT EXISTS orgao_emissor_rg              varchar(20),
  ADD COLUMN IF NOT EXISTS numero_inscricao_inss         varchar(20),
  ADD COLUMN IF NOT EXISTS cbo                           varchar(10),
  ADD COLUMN IF NOT EXISTS sujeito_prazo_fixo_vecto      integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS orgao_sanitario               varchar(10),
  ADD COLUMN IF NOT EXISTS sif                           varchar(6),
  ADD COLUMN IF NOT EXISTS forma_recepcao_prod_mat       varchar(1),
  ADD COLUMN IF NOT EXISTS id_layout_arquivo_exp_rec     bigint       REFERENCES korva_ven.layout_arquivo_exp_rec,
  ADD COLUMN IF NOT EXISTS id_layout_etiqueta_terceiros  bigint       REFERENCES korva_ven.layout_etiqueta_terceiros,
  ADD COLUMN IF NOT EXISTS forma_calculo_difal           varchar(1)   DEFAULT 'U',
  ADD COLUMN IF NOT EXISTS sujeito_retencao_iva          integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS liminar_excluir_icms_base_pis integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS previdencia_sobre_receita_bru integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS natureza_estabelecimento      integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS preco_justo                   numeric(8,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS qualidade                     numeric(8,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS pontualidade                  numeric(8,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS atendimento                   numeric(8,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS indice_desempenho             numeric(8,2),
  ADD COLUMN IF NOT EXISTS cheque_devolvido              integer,
  ADD COLUMN IF NOT EXISTS cheque_roubado                integer,
  ADD COLUMN IF NOT EXISTS protesto                      integer,
  ADD COLUMN IF NOT EXISTS acao_judicial                 integer,
  ADD COLUMN IF NOT EXISTS pontualidade_pagtos           integer,
  ADD COLUMN IF NOT EXISTS balanco_atual                 varchar(1)   DEFAULT 'B',
  ADD COLUMN IF NOT EXISTS balanco_ultimo                varchar(1)   DEFAULT 'B',
  ADD COLUMN IF NOT EXISTS balanco_penultimo             varchar(1)   DEFAULT 'B',
  ADD COLUMN IF NOT EXISTS codigo_conta_contabil         bigint       REFERENCES korva_fis.conta_contabil,
  ADD COLUMN IF NOT EXISTS id_historico                  bigint       REFERENCES korva_fis.historico;

-- The refusals the screens name.
ALTER TABLE korva_mat.grupo_fornecedor RENAME CONSTRAINT grupo_fornecedor_pkey TO mat0148_0005;

-- The supplier's materials with the material's own family and group.
CREATE OR REPLACE VIEW korva_mat.v_material_fornecedor AS
  SELECT mf.sequencial_material_fornecedor, mf.codigo_fornecedor, mf.codigo_material, mf.descricao,
         mf.codigo_unidade_medida, mf.codigo_material_fornecedor, mf.categoria, mf.subcategoria,
         mf.grupo, mf.subgrupo, m.nome AS nome_material, f.razao_social AS razao_social_fornecedor,
         m.codigo_familia AS codigo_familia_material, m.codigo_grupo AS codigo_grupo_material
    FROM korva_mat.material_fornecedor mf
    JOIN korva_mat.material m ON m.codigo_material = mf.codigo_material
    LEFT JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = mf.codigo_fornecedor;

------------------------------------------------------------------------------
-- Ledger accounts of suppliers
------------------------------------------------------------------------------
-- Accounts usable for suppliers.
CREATE TABLE IF NOT EXISTS korva_fis.conta_contabil_fornecedor (
  codigo_conta_contabil bigint PRIMARY KEY REFERENCES korva_fis.conta_contabil
);

-- Accounting parameters per company.
CREATE TABLE IF NOT EXISTS korva_fis.parametros (
  codigo_empresa                bigint     PRIMARY KEY REFERENCES korva_fis.empresa,
  utiliza_contas_analiticas     integer    NOT NULL DEFAULT 0,
  criar_conta_analit_fornecedor integer    NOT NULL DEFAULT 0,
  tipo_classificacao_fornec     varchar(1)
);

CREATE SEQUENCE IF NOT EXISTS korva_fis.sq_parametro_fornecedor;
CREATE TABLE IF NOT EXISTS korva_fis.parametro_fornecedor (
  id_parametro_fornecedor bigint PRIMARY KEY,
  codigo_fornecedor       bigint NOT NULL REFERENCES korva_mat.fornecedor,
  codigo_empresa          bigint NOT NULL REFERENCES korva_fis.empresa,
  codigo_conta_contabil   bigint REFERENCES korva_fis.conta_contabil
);
CREATE INDEX IF NOT EXISTS parametro_fornecedor_forn ON korva_fis.parametro_fornecedor (codigo_fornecedor, codigo_empresa);

CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_conta_categoria;
CREATE TABLE IF NOT EXISTS korva_mat.conta_categoria (
  sequencial_conta_categoria   bigint PRIMARY KEY,
  sequencial_categoria_entrada bigint NOT NULL REFERENCES korva_mat.categoria_nota_entrada,
  codigo_fornecedor            bigint NOT NULL REFERENCES korva_mat.fornecedor,
  codigo_conta_contabil        bigint REFERENCES korva_fis.conta_contabil,
  id_historico                 bigint REFERENCES korva_fis.historico,
  codigo_empresa               bigint REFERENCES korva_fis.empresa,
  CONSTRAINT mat0135_0001 UNIQUE (sequencial_categoria_entrada, codigo_fornecedor, codigo_empresa)
);

------------------------------------------------------------------------------
-- Warehouses of a supplier and bank accounts of a partner
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_id_armazem;
CREATE TABLE IF NOT EXISTS korva_mat.armazem (
  id_armazem               bigint        PRIMARY KEY,
  codigo_fornecedor        bigint        NOT NULL REFERENCES korva_mat.fornecedor,
  nome                     varchar(100),
  endereco                 varchar(150),
  bairro                   varchar(100),
  cep                      varchar(10),
  cidade                   varchar(60),
  estado                   varchar(2),
  fone                     varchar(20),
  observacao               varchar(1000),
  capacidade_armazenamento numeric(16,3),
  unidade_medida           varchar(6)    REFERENCES korva_mat.unidade_medida
);
CREATE INDEX IF NOT EXISTS armazem_fornecedor ON korva_mat.armazem (codigo_fornecedor);

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_conta_corrente_entidade;
CREATE TABLE IF NOT EXISTS korva_fin.conta_corrente_entidade (
  id_conta_corrente_entidade bigint       PRIMARY KEY,
  id_entidade                bigint       NOT NULL REFERENCES korva_ven.entidade,
  codigo_banco               varchar(3),
  agencia                    varchar(10),
  digito_agencia             varchar(10),
  conta                      varchar(20),
  digito_conta               varchar(10),
  tipo_conta                 integer      NOT NULL DEFAULT 1,
  ativa                      integer      NOT NULL DEFAULT 1,
  nome                       varchar(150),
  beneficiario_terceiro      integer      NOT NULL DEFAULT 0,
  id_entidade_favorecido     bigint       REFERENCES korva_ven.entidade,
  cnpj_cpf_favorecido        varchar(20),
  tipo_pessoa_favorecido     varchar(1)
);
CREATE INDEX IF NOT EXISTS conta_corrente_entidade_ent ON korva_fin.conta_corrente_entidade (id_entidade);

CREATE SCHEMA IF NOT EXISTS pkg_grupo_fornecedor;
CREATE SCHEMA IF NOT EXISTS pkg_parametro_fornecedor;
GRANT USAGE ON SCHEMA pkg_grupo_fornecedor, pkg_parametro_fornecedor TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_grupo_fornecedor GRANT EXECUTE ON FUNCTIONS TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_parametro_fornecedor GRANT EXECUTE ON FUNCTIONS TO korva_user;
