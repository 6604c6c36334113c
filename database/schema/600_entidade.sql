-- The business-partner registry: the partner row with all its columns, the
-- role types and links, the role rows as far as the partner form reads,
-- deletes and copies into them, the per-user role rights, phones, e-mails,
-- pre-registrations, countries and the change log.

------------------------------------------------------------------------------
-- Partner row
------------------------------------------------------------------------------
ALTER TABLE korva_ven.entidade RENAME COLUMN cgc TO cpf_cnpj;
ALTER TABLE korva_ven.entidade
  ADD COLUMN IF NOT EXISTS id_setup_tipo_cadastro   bigint,
  ADD COLUMN IF NOT EXISTS fantasia                 varchar(100),
  ADD COLUMN IF NOT EXISTS endereco                 varchar(150),
  ADD COLUMN IF NOT EXISTS numero                   varchar(20),
  ADD COLUMN IF NOT EXISTS bairro                   varchar(100),
  ADD COLUMN IF NOT EXISTS cep                      varchar(10),
  ADD COLUMN IF NOT EXISTS e_mail                   varchar(200),
  ADD COLUMN IF NOT EXISTS caixa_postal             varchar(20),
  ADD COLUMN IF NOT EXISTS fone                     varchar(20),
  ADD COLUMN IF NOT EXISTS fax                      varchar(20),
  ADD COLUMN IF NOT EXISTS tipo_entidade            varchar(1) CHECK (tipo_entidade IN ('J', 'F', 'E')),
  ADD COLUMN IF NOT EXISTS rg_inscricao             varchar(20),
  ADD COLUMN IF NOT EXISTS inscricao_municipal      varchar(20),
  ADD COLUMN IF NOT EXISTS aprovacao                varchar(1),
  ADD COLUMN IF NOT EXISTS data_validade            timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_antigo            varchar(30),
  ADD COLUMN IF NOT EXISTS ierg                     varchar(20),
  ADD COLUMN IF NOT EXISTS comissao                 numeric(9,4),
  ADD COLUMN IF NOT EXISTS observacao               varchar(2000),
  ADD COLUMN IF NOT EXISTS celular                  varchar(20),
  ADD COLUMN IF NOT EXISTS contato                  varchar(150),
  ADD COLUMN IF NOT EXISTS data_nascimento          timestamp(0),
  ADD COLUMN IF NOT EXISTS data_cadastro            timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario                  varchar(128),
  ADD COLUMN IF NOT EXISTS regime_especial          integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS complemento_endereco     varchar(100),
  ADD COLUMN IF NOT EXISTS documento_temporario     integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_pais                  bigint,
  ADD COLUMN IF NOT EXISTS simples_nacional         integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS numero_rg                varchar(20),
  ADD COLUMN IF NOT EXISTS senha_email_remetente    varchar(200),
  ADD COLUMN IF NOT EXISTS codigo_cnae              varchar(20),
  ADD COLUMN IF NOT EXISTS nao_contribuinte_icms    integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS parte_relacionada        integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS data_bloqueio_desbloqueio timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_bloqueio_desbloqueio varchar(128);
-- The partner form always writes a legal form; rows of registers that predate
-- the legal form carry none and are not asked for a document.
ALTER TABLE korva_ven.entidade
  ADD CONSTRAINT ven0580_0009 CHECK (tipo_entidade IS NULL OR cpf_cnpj IS NOT NULL);
CREATE INDEX entidade_cpf_cnpj ON korva_ven.entidade (cpf_cnpj);
CREATE INDEX entidade_nome ON korva_ven.entidade (ativa, nome);
-- "Contendo" searches of the list (LIKE '%...%') by an index of trigrams when the
-- extension is there; a plain scan otherwise.
DO $$
BEGIN
  CREATE EXTENSION IF NOT EXISTS pg_trgm;
  CREATE INDEX entidade_nome_trgm ON korva_ven.entidade USING gin (nome gin_trgm_ops);
EXCEPTION WHEN OTHERS THEN
  NULL;
END
$$;

-- The view keeps the columns its readers know.
CREATE OR REPLACE VIEW korva_ven.v_entidade AS
  SELECT id_entidade, codigo_entidade, nome, ativa, cpf_cnpj AS cgc, cidade, uf
    FROM korva_ven.entidade;

CREATE TABLE korva_fis.pais (
  id_pais     bigint       PRIMARY KEY,
  codigo_pais bigint       NOT NULL UNIQUE,
  descricao   varchar(100) NOT NULL
);
ALTER TABLE korva_ven.entidade ADD FOREIGN KEY (id_pais) REFERENCES korva_fis.pais;

------------------------------------------------------------------------------
-- Role types, links and per-user rights
------------------------------------------------------------------------------
CREATE TABLE korva_ven.tipo_entidade (
  id_tipo_entidade     bigint       PRIMARY KEY,
  codigo_tipo_entidade bigint       NOT NULL UNIQUE,
  descricao            varchar(60)  NOT NULL,
  ativado              integer      NOT NULL DEFAULT 1
);
-- The ids differ from the codes on purpose: the module finds them by code.
INSERT INTO korva_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, descricao, ativado) VALUES
  (11, 1, 'Cliente', 1), (12, 2, 'Agente', 1), (13, 3, 'Fornecedor', 1), (14, 4, 'Transportadora', 1),
  (15, 5, 'Pecuarista', 1), (16, 6, 'Assessor Pecuário', 1), (17, 7, 'Funcionário', 1), (19, 9, 'Cooperado', 1),
  (20, 10, 'Terceiro', 1);

CREATE SEQUENCE korva_ven.sq_relacionamento_entidade;
CREATE TABLE korva_ven.relacionamento_entidade (
  id_relacionamento_entidade bigint PRIMARY KEY,
  id_entidade                bigint NOT NULL REFERENCES korva_ven.entidade,
  id_tipo_entidade           bigint NOT NULL REFERENCES korva_ven.tipo_entidade,
  UNIQUE (id_entidade, id_tipo_entidade)
);
CREATE INDEX relacionamento_entidade_tipo ON korva_ven.relacionamento_entidade (id_tipo_entidade, id_entidade);

CREATE SEQUENCE korva_ven.sq_setup_entidade;
CREATE TABLE korva_ven.setup_entidade (
  id_setup_entidade bigint       PRIMARY KEY,
  username          varchar(128) NOT NULL
);
CREATE TABLE korva_ven.item_setup_entidade (
  id_setup_entidade   bigint  NOT NULL REFERENCES korva_ven.setup_entidade,
  id_tipo_entidade    bigint  NOT NULL REFERENCES korva_ven.tipo_entidade,
  permissao_cadastro  integer NOT NULL DEFAULT 0,
  permissao_aprovacao integer NOT NULL DEFAULT 0,
  permissao_full      integer NOT NULL DEFAULT 0,
  altera_cpf_cnpj     integer NOT NULL DEFAULT 0,
  PRIMARY KEY (id_setup_entidade, id_tipo_entidade)
);

------------------------------------------------------------------------------
-- Role rows: the columns the partner form reads, deletes and copies into
------------------------------------------------------------------------------
ALTER TABLE korva_fin.cliente
  ADD COLUMN IF NOT EXISTS cep          varchar(10),
  ADD COLUMN IF NOT EXISTS endereco     varchar(150),
  ADD COLUMN IF NOT EXISTS numero       varchar(20),
  ADD COLUMN IF NOT EXISTS bairro       varchar(100),
  ADD COLUMN IF NOT EXISTS cidade       varchar(60),
  ADD COLUMN IF NOT EXISTS uf           varchar(2),
  ADD COLUMN IF NOT EXISTS caixa_postal varchar(20),
  ADD COLUMN IF NOT EXISTS e_mail       varchar(200),
  ADD COLUMN IF NOT EXISTS fone         varchar(20),
  ADD COLUMN IF NOT EXISTS fax          varchar(20),
  ADD COLUMN IF NOT EXISTS codigo_cidade bigint,
  ADD COLUMN IF NOT EXISTS limite_credito numeric(16,2),
  ADD COLUMN IF NOT EXISTS tipo_troca   varchar(2),
  ADD COLUMN IF NOT EXISTS origem       varchar(1) DEFAULT 'C',
  ADD COLUMN IF NOT EXISTS data_cadastro timestamp(0) DEFAULT localtimestamp(0);
CREATE VIEW korva_fin.v_cliente AS
  SELECT * FROM korva_fin.cliente;

ALTER TABLE korva_mat.fornecedor
  ADD COLUMN IF NOT EXISTS tipo_pessoa        varchar(1),
  ADD COLUMN IF NOT EXISTS inscricao_estadual varchar(20),
  ADD COLUMN IF NOT EXISTS numero             varchar(20),
  ADD COLUMN IF NOT EXISTS bairro             varchar(100),
  ADD COLUMN IF NOT EXISTS caixa_postal       varchar(20),
  ADD COLUMN IF NOT EXISTS e_mail             varchar(200);
ALTER TABLE korva_mat.fornecedor ALTER COLUMN endereco TYPE varchar(150), ALTER COLUMN numero TYPE varchar(20);

ALTER TABLE korva_ven.transportadora
  ADD COLUMN IF NOT EXISTS endereco           varchar(150),
  ADD COLUMN IF NOT EXISTS numero             varchar(20),
  ADD COLUMN IF NOT EXISTS bairro             varchar(100),
  ADD COLUMN IF NOT EXISTS cidade             varchar(60),
  ADD COLUMN IF NOT EXISTS cep                varchar(10),
  ADD COLUMN IF NOT EXISTS uf                 varchar(2),
  ADD COLUMN IF NOT EXISTS inscricao_estadual varchar(20),
  ADD COLUMN IF NOT EXISTS telefone           varchar(20),
  ADD COLUMN IF NOT EXISTS fax                varchar(20);

ALTER TABLE korva_fin.representante
  ADD COLUMN IF NOT EXISTS id_entidade           bigint UNIQUE REFERENCES korva_ven.entidade,
  ADD COLUMN IF NOT EXISTS tipo_pessoa           varchar(1),
  ADD COLUMN IF NOT EXISTS cgc_cpf               varchar(20),
  ADD COLUMN IF NOT EXISTS inscricao_estadual_rg varchar(20),
  ADD COLUMN IF NOT EXISTS nome_fantasia         varchar(100),
  ADD COLUMN IF NOT EXISTS cep                   varchar(10),
  ADD COLUMN IF NOT EXISTS endereco              varchar(150),
  ADD COLUMN IF NOT EXISTS numero                varchar(20),
  ADD COLUMN IF NOT EXISTS bairro                varchar(100),
  ADD COLUMN IF NOT EXISTS cidade                varchar(60),
  ADD COLUMN IF NOT EXISTS uf                    varchar(2),
  ADD COLUMN IF NOT EXISTS caixa_postal          varchar(20),
  ADD COLUMN IF NOT EXISTS e_mail                varchar(200),
  ADD COLUMN IF NOT EXISTS fone                  varchar(20),
  ADD COLUMN IF NOT EXISTS fax                   varchar(20),
  ADD COLUMN IF NOT EXISTS fone_celular          varchar(20);

CREATE SEQUENCE korva_pec.sq_assessor_pecuario;
CREATE TABLE korva_pec.assessor_pecuario (
  id_assessor_pecuario bigint PRIMARY KEY,
  id_entidade          bigint NOT NULL REFERENCES korva_ven.entidade,
  id_tipo_comissao     bigint NOT NULL DEFAULT 0
);
CREATE INDEX assessor_pecuario_entidade ON korva_pec.assessor_pecuario (id_entidade);

CREATE SEQUENCE korva_pec.sq_pecuarista;
CREATE TABLE korva_pec.pecuarista (
  id_pecuarista bigint      PRIMARY KEY,
  id_entidade   bigint      NOT NULL UNIQUE REFERENCES korva_ven.entidade,
  cpf_cnpj      varchar(20)
);

CREATE SEQUENCE korva_coop.sq_cooperado;
CREATE TABLE korva_coop.cooperado (
  id_cooperado bigint PRIMARY KEY,
  id_entidade  bigint NOT NULL REFERENCES korva_ven.entidade
);
CREATE INDEX cooperado_entidade ON korva_coop.cooperado (id_entidade);

-- Staff rows: the state, dates and the partner-registry rights the hub and
-- the list read.
ALTER TABLE korva_rh.funcionario
  ADD COLUMN IF NOT EXISTS situacao                       varchar(1),
  ADD COLUMN IF NOT EXISTS data_demissao                  timestamp(0),
  ADD COLUMN IF NOT EXISTS data_nascimento                timestamp(0),
  ADD COLUMN IF NOT EXISTS permite_incluir_agente         integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS permite_bloquear_entidade      integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS permite_desbloquear_entidade   integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS permite_efetivar_pre_cad_entid integer NOT NULL DEFAULT 0;
CREATE INDEX funcionario_entidade_demissao ON korva_rh.funcionario (id_entidade) WHERE data_demissao IS NULL;

-- Fleet owners (the driver's birth-date check reads their documents).
CREATE TABLE korva_fro.proprietario (
  id_proprietario bigint      PRIMARY KEY,
  cnpj_cpf        varchar(20) NOT NULL
);
CREATE INDEX proprietario_documento ON korva_fro.proprietario (cnpj_cpf);

------------------------------------------------------------------------------
-- Phones and e-mails
------------------------------------------------------------------------------
CREATE SEQUENCE korva_ven.sq_telefone_entidade;
CREATE TABLE korva_ven.telefone_entidade (
  id_telefone_entidade bigint     PRIMARY KEY,
  id_entidade          bigint     NOT NULL REFERENCES korva_ven.entidade,
  tipo_telefone        varchar(2) NOT NULL CHECK (tipo_telefone IN ('PR', 'CO', 'RS', 'CE', 'OU', 'RC', 'FX')),
  ddi                  bigint,
  ddd                  bigint,
  numero_telefone      bigint
);
CREATE INDEX telefone_entidade_entidade ON korva_ven.telefone_entidade (id_entidade);

CREATE TABLE korva_ven.tipo_email (
  codigo    varchar(2)  PRIMARY KEY,
  descricao varchar(60) NOT NULL
);
INSERT INTO korva_ven.tipo_email VALUES ('FA', 'Faturamento'), ('CO', 'Comercial'), ('FI', 'Financeiro'), ('NF', 'Nota Fiscal');
CREATE VIEW korva_ven.v_tipo_email AS SELECT codigo, descricao FROM korva_ven.tipo_email;

CREATE SEQUENCE korva_ven.sq_entidade_email;
CREATE TABLE korva_ven.entidade_email (
  id_entidade_email bigint       PRIMARY KEY,
  id_entidade       bigint       NOT NULL REFERENCES korva_ven.entidade,
  tipo_mail         varchar(2)   NOT NULL REFERENCES korva_ven.tipo_email,
  email             varchar(200) NOT NULL
);
CREATE INDEX entidade_email_entidade ON korva_ven.entidade_email (id_entidade, tipo_mail);

------------------------------------------------------------------------------
-- Customer look-up records and blocks
------------------------------------------------------------------------------
CREATE SEQUENCE korva_fin.sq_ocorrencia_cliente;
CREATE TABLE korva_fin.ocorrencia_cliente (
  sequencial_ocorrencia_cliente bigint       PRIMARY KEY,
  codigo_cliente                bigint       NOT NULL,
  data                          timestamp(0),
  data_criacao                  timestamp(0),
  tipo_consulta                 varchar(1),
  tipo_ocorrencia               integer,
  historico                     varchar(4000),
  usuario                       varchar(128),
  nome_arquivo                  varchar(200),
  arquivo                       text
);
CREATE SEQUENCE korva_fin.sq_historico_bloqueio_cliente;
CREATE TABLE korva_fin.historico_bloqueio_cliente (
  id_historico_bloqueio bigint       PRIMARY KEY,
  data                  timestamp(0),
  motivo                varchar(200),
  tipo                  varchar(1),
  codigo_cliente        bigint       NOT NULL,
  usuario               varchar(128),
  tipo_motivo           integer
);

------------------------------------------------------------------------------
-- Pre-registrations and the change log
------------------------------------------------------------------------------
CREATE TABLE korva_fin.regiao_venda (
  sequencial_regiao_venda bigint       PRIMARY KEY,
  nome                    varchar(100) NOT NULL
);

CREATE SEQUENCE korva_ven.sq_entidade_pre_cadastro;
CREATE TABLE korva_ven.entidade_pre_cadastro (
  id_entidade_pre_cadastro bigint       PRIMARY KEY,
  id_entidade              bigint       REFERENCES korva_ven.entidade,
  razao_social             varchar(150),
  fantasia                 varchar(100),
  endereco                 varchar(150),
  endereco_numero          varchar(20),
  endereco_complemento     varchar(100),
  endereco_bairro          varchar(100),
  cidade                   varchar(60),
  cep                      varchar(10),
  uf                       varchar(2),
  id_pais                  bigint,
  e_mail                   varchar(200),
  caixa_postal             varchar(20),
  fone                     varchar(20),
  fax                      varchar(20),
  celular                  varchar(20),
  contato                  varchar(150),
  tipo_entidade            varchar(1),
  cpf_cnpj                 varchar(20),
  rg_inscricao             varchar(20),
  inscricao_municipal      varchar(20),
  data_efetivacao          timestamp(0),
  data_cadastro            timestamp(0) DEFAULT localtimestamp(0),
  data_nascimento          timestamp(0),
  data_cancelamento        timestamp(0),
  situacao                 varchar(1)   NOT NULL DEFAULT 'P' CHECK (situacao IN ('P', 'C', 'E')),
  motivo_cancelamento      varchar(2000),
  sugestao_limite_credito  numeric(16,2),
  sequencial_regiao_venda  bigint,
  sequencial_tabela_preco  bigint,
  usuario_criacao          varchar(128),
  observacao               varchar(2000),
  codigo_representante     bigint,
  usuario_criacao_efetiva  varchar(128)
);
CREATE INDEX entidade_pre_cadastro_situacao ON korva_ven.entidade_pre_cadastro (situacao, usuario_criacao);

CREATE SEQUENCE korva.sq_parametro_log;
CREATE TABLE korva.parametro_log (
  id_parametro_log bigint        PRIMARY KEY DEFAULT nextval('korva.sq_parametro_log'),
  data_alteracao   timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
  usuario          varchar(128),
  nome_tabela      varchar(100)  NOT NULL,
  chave_tabela     varchar(100),
  nome_campo       varchar(100),
  valor_anterior   varchar(4000),
  valor_atual      varchar(4000)
);
CREATE INDEX parametro_log_data ON korva.parametro_log (data_alteracao);

------------------------------------------------------------------------------
-- Configuration of the registry
------------------------------------------------------------------------------
ALTER TABLE korva.config_korva
  ADD COLUMN IF NOT EXISTS codigo_pais_empresa            bigint       DEFAULT 55,
  ADD COLUMN IF NOT EXISTS nomenclatura_registro_exterior varchar(30),
  ADD COLUMN IF NOT EXISTS exterior_nomenclatura_fisica   varchar(30),
  ADD COLUMN IF NOT EXISTS exterior_mascara_pessoa_jurid  varchar(60),
  ADD COLUMN IF NOT EXISTS exterior_mascara_pessoa_fisica varchar(60),
  ADD COLUMN IF NOT EXISTS mascara_cnpj                   varchar(60)  DEFAULT '00\.000\.000\/0000\-00;1;_',
  ADD COLUMN IF NOT EXISTS mascara_cpf                    varchar(60)  DEFAULT '000\.000\.000\-00;1;_',
  ADD COLUMN IF NOT EXISTS utiliza_webservice_cep         integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_telemarketing          integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS obrigatoriedade_telefone       integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS entidade_inicio_valida_email   timestamp(0),
  ADD COLUMN IF NOT EXISTS validar_endereco_cliente       integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_folha_pagamento        integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_controle_cnpj_temp     integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS validar_cnpj_cpf               integer      DEFAULT 1,
  ADD COLUMN IF NOT EXISTS validar_inscricao_estadual     integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS aprovacao_limite_credito       integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valida_ruc_registro_exterior   integer      DEFAULT 0,
  ADD COLUMN IF NOT EXISTS analise_credito_terceiros      integer      DEFAULT 0;

CREATE SCHEMA IF NOT EXISTS pkg_entidade;
GRANT USAGE ON SCHEMA pkg_entidade TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_entidade GRANT EXECUTE ON FUNCTIONS TO korva_user;
