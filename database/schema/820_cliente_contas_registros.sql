-- The customer's ledger accounts (single, per company, per order category,
-- the automatic analytic account), occurrences, dependants, owners and the
-- suppliers' information about it, attachments, contacts and commercial
-- sections. Columns other changes may add too come with ADD COLUMN IF NOT
-- EXISTS and the same types.

------------------------------------------------------------------------------
-- Ledger accounts
------------------------------------------------------------------------------
-- Accounts usable for customers.
CREATE TABLE IF NOT EXISTS korva_fis.conta_contabil_cliente (
  codigo_conta_contabil bigint PRIMARY KEY REFERENCES korva_fis.conta_contabil
);

ALTER TABLE korva_fis.parametros
  ADD COLUMN IF NOT EXISTS utiliza_contas_analiticas  integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS criar_conta_analit_cliente integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_classificacao_cliente varchar(1);

ALTER TABLE korva_fis.conta_contabil
  ADD COLUMN IF NOT EXISTS ativa              integer     NOT NULL DEFAULT 1,
  ADD COLUMN IF NOT EXISTS classificacao      varchar(30),
  ADD COLUMN IF NOT EXISTS tipo_classificacao varchar(1);

-- One account per company of the group.
CREATE SEQUENCE IF NOT EXISTS korva_fis.sq_parametro_cliente;
CREATE TABLE IF NOT EXISTS korva_fis.parametro_cliente (
  id_parametro_cliente  bigint PRIMARY KEY,
  codigo_cliente        bigint NOT NULL REFERENCES korva_fin.cliente,
  codigo_empresa        bigint NOT NULL REFERENCES korva_fis.empresa,
  codigo_conta_contabil bigint REFERENCES korva_fis.conta_contabil
);
CREATE INDEX IF NOT EXISTS parametro_cliente_cliente ON korva_fis.parametro_cliente (codigo_cliente, codigo_empresa);

-- The account per order category (and optionally per company); one row per
-- customer, category and company, an empty company counting as one value.
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_conta_categoria;
CREATE TABLE IF NOT EXISTS korva_ven.conta_categoria (
  sequencial_conta_categoria  bigint PRIMARY KEY,
  sequencial_categoria_pedido bigint NOT NULL REFERENCES korva_ven.categoria_pedido,
  codigo_cliente              bigint NOT NULL REFERENCES korva_fin.cliente,
  codigo_conta_contabil       bigint REFERENCES korva_fis.conta_contabil,
  id_historico                bigint REFERENCES korva_fis.historico,
  codigo_empresa              bigint REFERENCES korva_fis.empresa,
  CONSTRAINT ven1755_0007 UNIQUE NULLS NOT DISTINCT (codigo_cliente, sequencial_categoria_pedido, codigo_empresa)
);

CREATE SCHEMA IF NOT EXISTS pkg_parametro_cliente;
GRANT USAGE ON SCHEMA pkg_parametro_cliente TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_parametro_cliente GRANT EXECUTE ON FUNCTIONS TO korva_user;

------------------------------------------------------------------------------
-- Occurrences and dependants
------------------------------------------------------------------------------
ALTER TABLE korva_fin.ocorrencia_cliente
  ADD COLUMN IF NOT EXISTS data_agenda        timestamp(0),
  ADD COLUMN IF NOT EXISTS arquivo_ocorrencia bytea;
-- The database records who wrote a row and when.
ALTER TABLE korva_fin.ocorrencia_cliente
  ALTER COLUMN usuario SET DEFAULT current_user,
  ALTER COLUMN data_criacao SET DEFAULT localtimestamp(0);
CREATE INDEX IF NOT EXISTS ocorrencia_cliente_cliente ON korva_fin.ocorrencia_cliente (codigo_cliente, data);

CREATE OR REPLACE VIEW korva_fin.v_ocorrencia_cliente AS
  SELECT o.sequencial_ocorrencia_cliente, o.codigo_cliente, o.data, o.historico, o.data_agenda, o.tipo_ocorrencia,
         o.tipo_consulta, o.nome_arquivo, o.usuario, o.data_criacao
    FROM korva_fin.ocorrencia_cliente o;

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_dependentes;
CREATE TABLE IF NOT EXISTS korva_fin.dependentes (
  sequencial_dependentes bigint       PRIMARY KEY,
  codigo_cliente         bigint       NOT NULL REFERENCES korva_fin.cliente,
  nome                   varchar(100),
  data_nascimento        timestamp(0),
  sexo                   varchar(1)   CHECK (sexo IN ('M', 'F')),
  grau_parentesco        integer,
  rg                     varchar(20),
  cpf                    varchar(14),
  inativo                integer      NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS dependentes_cliente ON korva_fin.dependentes (codigo_cliente);

------------------------------------------------------------------------------
-- Owners and the suppliers' information about the customer
------------------------------------------------------------------------------
ALTER TABLE korva_fin.cliente_proprietario
  ADD COLUMN IF NOT EXISTS nome         varchar(100),
  ADD COLUMN IF NOT EXISTS cpf          varchar(14),
  ADD COLUMN IF NOT EXISTS percentual   numeric(5,2),
  ADD COLUMN IF NOT EXISTS data_entrada date;
CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_cliente_proprietario;
CREATE INDEX IF NOT EXISTS cliente_proprietario_cpf ON korva_fin.cliente_proprietario (cpf);

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_tipo_informacao;
CREATE TABLE IF NOT EXISTS korva_fin.tipo_informacao (
  id_tipo_informacao bigint       PRIMARY KEY DEFAULT nextval('korva_fin.sq_tipo_informacao'),
  descricao          varchar(100) NOT NULL,
  -- 1: the value must be one of the type's values
  restricao_valor    integer      NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS korva_fin.tipo_informacao_valor (
  id_tipo_informacao bigint       NOT NULL REFERENCES korva_fin.tipo_informacao,
  valor              varchar(100) NOT NULL,
  descricao          varchar(100),
  PRIMARY KEY (id_tipo_informacao, valor)
);

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_cliente_fornecedor;
CREATE TABLE IF NOT EXISTS korva_fin.cliente_fornecedor (
  id_cliente_fornecedor bigint       PRIMARY KEY,
  codigo_cliente        bigint       NOT NULL REFERENCES korva_fin.cliente,
  codigo_fornecedor     bigint       NOT NULL REFERENCES korva_mat.fornecedor,
  id_tipo_informacao    bigint       NOT NULL REFERENCES korva_fin.tipo_informacao,
  valor                 varchar(100)
);
CREATE INDEX IF NOT EXISTS cliente_fornecedor_cliente ON korva_fin.cliente_fornecedor (codigo_cliente, codigo_fornecedor);

------------------------------------------------------------------------------
-- Attachments, contacts and commercial sections
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_anexo_cliente;
CREATE TABLE IF NOT EXISTS korva_fin.anexo_cliente (
  id_anexo       bigint       PRIMARY KEY,
  codigo_cliente bigint       NOT NULL REFERENCES korva_fin.cliente,
  observacao     varchar(80),
  nome_anexo     varchar(200),
  anexo          bytea,
  data           timestamp(0) DEFAULT localtimestamp(0),
  usuario        varchar(128) DEFAULT current_user
);
CREATE INDEX IF NOT EXISTS anexo_cliente_cliente ON korva_fin.anexo_cliente (codigo_cliente);

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_cliente_contato;
CREATE TABLE IF NOT EXISTS korva_fin.cliente_contato (
  id_cliente_contato bigint       PRIMARY KEY,
  codigo_cliente     bigint       NOT NULL REFERENCES korva_fin.cliente,
  nome               varchar(100) NOT NULL,
  telefone           varchar(20)  NOT NULL,
  e_mail             varchar(200),
  data_aniversario   timestamp(0) NOT NULL
);
CREATE INDEX IF NOT EXISTS cliente_contato_cliente ON korva_fin.cliente_contato (codigo_cliente);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_secao_comercial;
CREATE TABLE IF NOT EXISTS korva_ven.secao_comercial (
  id_secao_comercial bigint       PRIMARY KEY DEFAULT nextval('korva_ven.sq_secao_comercial'),
  descricao          varchar(100) NOT NULL
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_secao_comercial_cliente;
CREATE TABLE IF NOT EXISTS korva_ven.secao_comercial_cliente (
  id_secao_comercial_cliente bigint PRIMARY KEY,
  id_secao_comercial         bigint NOT NULL REFERENCES korva_ven.secao_comercial,
  codigo_cliente             bigint NOT NULL REFERENCES korva_fin.cliente,
  sequencial_tabela_preco    bigint REFERENCES korva_ven.tabela_preco
);
CREATE INDEX IF NOT EXISTS secao_comercial_cliente_cliente ON korva_ven.secao_comercial_cliente (codigo_cliente);

-- Registers are the administrator's; the screens read them.
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['korva_fin.tipo_informacao', 'korva_fin.tipo_informacao_valor',
                           'korva_ven.secao_comercial']
  LOOP
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %s FROM korva_user, PUBLIC', t);
    EXECUTE format('GRANT SELECT ON %s TO korva_user', t);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO korva_admin', t);
  END LOOP;
END $$;
