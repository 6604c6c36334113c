-- Livestock advisers and cattle ranchers (their rows, signature cards,
-- documents and tax-suspension processes), rural properties with their
-- crops, plots, partners, leases and land registrations, the crops' yield,
-- conversion and prices, and what the credit-limit requests read beside the
-- request row. Columns another area may add too come with ADD COLUMN IF NOT
-- EXISTS and the same types.

------------------------------------------------------------------------------
-- Livestock adviser
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_pec.sq_tipo_comissao;
CREATE TABLE IF NOT EXISTS korva_pec.tipo_comissao (
  id_tipo_comissao bigint       PRIMARY KEY DEFAULT nextval('korva_pec.sq_tipo_comissao'),
  descricao        varchar(100) NOT NULL
);
-- A row without a commission type is kept and shown.
ALTER TABLE korva_pec.assessor_pecuario ALTER COLUMN id_tipo_comissao DROP NOT NULL;
ALTER TABLE korva_pec.assessor_pecuario ALTER COLUMN id_tipo_comissao DROP DEFAULT;
ALTER TABLE korva_pec.assessor_pecuario
  ADD COLUMN IF NOT EXISTS id_tipo_fechamento_comissao bigint REFERENCES korva_fin.tipo_fechamento_comissao;

------------------------------------------------------------------------------
-- Cattle rancher
------------------------------------------------------------------------------
ALTER TABLE korva_pec.pecuarista
  ADD COLUMN IF NOT EXISTS cnpj                     varchar(20),
  ADD COLUMN IF NOT EXISTS possui_cnpj              integer      NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_cnpj_sefaz       integer      NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_pessoa              varchar(1)   CHECK (tipo_pessoa IN ('A', 'C', 'F', 'J')),
  ADD COLUMN IF NOT EXISTS previdencia_contribuicao varchar(2)   NOT NULL DEFAULT '1',
  ADD COLUMN IF NOT EXISTS destaca_funrural         integer      NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS incidencia_funrural      varchar(1)   DEFAULT 'R' CHECK (incidencia_funrural IN ('R', 'F')),
  ADD COLUMN IF NOT EXISTS aliquota_funrural        numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS nr_lote_inicial          bigint       DEFAULT 0,
  ADD COLUMN IF NOT EXISTS nr_lote_final            bigint       DEFAULT 0;

-- The social-security indicators of a livestock purchase.
CREATE OR REPLACE VIEW korva_pec.v_indicador_aquisicao_pec AS
  SELECT * FROM (VALUES ('1'::varchar(2), 'Aquisição de produção de produtor rural pessoa física ou segurado especial em geral'::varchar(200)),
                        ('2', 'Aquisição de produção de produtor rural pessoa física ou segurado especial por entidade do PAA'),
                        ('3', 'Aquisição de produção de produtor rural pessoa jurídica por entidade do PAA'),
                        ('4', 'Aquisição de produção de produtor rural pessoa física ou segurado especial - sem contribuição'),
                        ('5', 'Aquisição de produção de produtor rural pessoa jurídica - sem contribuição')) v (codigo, descricao);

CREATE SEQUENCE IF NOT EXISTS korva_pec.sq_pecuarista_assinatura;
CREATE TABLE IF NOT EXISTS korva_pec.pecuarista_assinatura (
  id_pecuarista_assinatura  bigint       PRIMARY KEY,
  id_pecuarista             bigint       NOT NULL REFERENCES korva_pec.pecuarista,
  usuario                   varchar(128),
  data_inclusao             timestamp(0),
  data_vigencia             timestamp(0),
  cartao_assinatura_nome    varchar(255),
  cartao_assinatura_arquivo bytea
);
CREATE INDEX IF NOT EXISTS pecuarista_assinatura_pecuarista ON korva_pec.pecuarista_assinatura (id_pecuarista);

-- Document types and results of the socio-environmental check.
CREATE OR REPLACE VIEW korva_pec.v_tipo_doc_pecuarista_smgeo AS
  SELECT * FROM (VALUES (1::integer, 'Certidão Socioambiental'::varchar(100)), (2, 'CAR - Cadastro Ambiental Rural'),
                        (3, 'Declaração do Pecuarista'), (4, 'Licença Ambiental')) v (codigo, descricao);
CREATE OR REPLACE VIEW korva_pec.v_result_doc_pecuarista_smgeo AS
  SELECT * FROM (VALUES (1::integer, 'Liberado'::varchar(100)), (2, 'Bloqueado'), (3, 'Em Análise')) v (codigo, descricao);

CREATE SEQUENCE IF NOT EXISTS korva_pec.sq_pecuarista_documentos;
CREATE TABLE IF NOT EXISTS korva_pec.pecuarista_documentos (
  id_pecuarista_documentos bigint       PRIMARY KEY,
  id_pecuarista            bigint       NOT NULL REFERENCES korva_pec.pecuarista,
  descricao                varchar(200),
  tipo                     integer,
  data_validade            timestamp(0),
  resultado                integer,
  data_emissao_certidao    timestamp(0),
  url_retorno_niceplanet   varchar(1000),
  id_integracao            bigint       DEFAULT 0,
  excluido                 integer      NOT NULL DEFAULT 0,
  arquivo                  bytea,
  nome_arquivo             varchar(255)
);
CREATE INDEX IF NOT EXISTS pecuarista_documentos_pecuarista ON korva_pec.pecuarista_documentos (id_pecuarista);

-- Tax-suspension processes reported under EFD-Reinf.
CREATE OR REPLACE VIEW korva_fis.v_reinf_tipo_processo AS
  SELECT * FROM (VALUES (1::integer, 'Administrativo'::varchar(60)), (2, 'Judicial')) v (codigo, descricao);
CREATE SEQUENCE IF NOT EXISTS korva_fis.sq_reinf_processo;
CREATE TABLE IF NOT EXISTS korva_fis.reinf_processo (
  id_reinf_processo    bigint       PRIMARY KEY DEFAULT nextval('korva_fis.sq_reinf_processo'),
  numero_processo      varchar(30)  NOT NULL,
  codigo_tipo_processo integer      NOT NULL,
  inicio_validade      timestamp(0),
  fim_validade         timestamp(0),
  codigo_empresa       bigint
);

CREATE SEQUENCE IF NOT EXISTS korva_pec.sq_pecuarista_proc_judicial;
CREATE TABLE IF NOT EXISTS korva_pec.pecuarista_processo_judicial (
  id_pecuarista_proc_judicial bigint PRIMARY KEY,
  id_pecuarista               bigint NOT NULL REFERENCES korva_pec.pecuarista,
  id_reinf_processo           bigint NOT NULL REFERENCES korva_fis.reinf_processo
);
CREATE INDEX IF NOT EXISTS pecuarista_processo_pecuarista ON korva_pec.pecuarista_processo_judicial (id_pecuarista);

ALTER TABLE korva.config_korva
  ADD COLUMN IF NOT EXISTS lotes_abate_manual_reservados integer DEFAULT 0;

------------------------------------------------------------------------------
-- Crops, varieties, collection points and rural properties
------------------------------------------------------------------------------
ALTER TABLE korva_agr.cultura
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida  varchar(6)    REFERENCES korva_mat.unidade_medida,
  ADD COLUMN IF NOT EXISTS media_produtividade_ha numeric(15,4),
  ADD COLUMN IF NOT EXISTS fator_conversao_kg     numeric(15,4);

-- The price of a unit of the crop from a date on (stand-in for the CPR price table).
CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_cultura_preco;
CREATE TABLE IF NOT EXISTS korva_agr.cultura_preco (
  id_cultura_preco bigint        PRIMARY KEY DEFAULT nextval('korva_agr.sq_cultura_preco'),
  id_cultura       bigint        NOT NULL REFERENCES korva_agr.cultura,
  data_inicio      timestamp(0)  NOT NULL,
  preco            numeric(15,4) NOT NULL CHECK (preco > 0),
  UNIQUE (id_cultura, data_inicio)
);

CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_variedade;
CREATE TABLE IF NOT EXISTS korva_agr.variedade (
  id_variedade     bigint       PRIMARY KEY DEFAULT nextval('korva_agr.sq_variedade'),
  codigo_variedade varchar(20)  NOT NULL UNIQUE,
  descricao        varchar(100) NOT NULL,
  id_cultura       bigint       REFERENCES korva_agr.cultura
);

CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_posto_coleta;
CREATE TABLE IF NOT EXISTS korva_agr.posto_coleta (
  id_posto_coleta     bigint       PRIMARY KEY DEFAULT nextval('korva_agr.sq_posto_coleta'),
  codigo_posto_coleta varchar(20)  NOT NULL UNIQUE,
  nome_posto          varchar(100) NOT NULL
);

CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_propriedade_rural;
CREATE TABLE IF NOT EXISTS korva_agr.propriedade_rural (
  id_propriedade_rural          bigint        PRIMARY KEY,
  id_entidade                   bigint        NOT NULL REFERENCES korva_ven.entidade,
  codigo_propriedade_rural      bigint,
  nome                          varchar(100),
  cep                           varchar(10),
  endereco                      varchar(150),
  complemento                   varchar(100),
  cidade                        varchar(60),
  uf                            varchar(2),
  fone                          varchar(20),
  celular                       varchar(20),
  inscricao_estadual            varchar(20),
  tipo_posse                    varchar(1)    DEFAULT 'P' CHECK (tipo_posse IN ('P', 'A')),
  id_posto_coleta               bigint        REFERENCES korva_agr.posto_coleta,
  cartorio                      varchar(100),
  cidade_cartorio               varchar(60),
  uf_cartorio                   varchar(2),
  fone_cartorio                 varchar(20),
  area_total                    numeric(15,4),
  unidade_area                  varchar(6),
  area_propria                  numeric(15,4),
  area_arrendada                numeric(15,4) DEFAULT 0,
  coordenada_geo_referenciada   varchar(100),
  produtividade                 numeric(15,4),
  unidade_produtividade         varchar(6),
  nivel_tecnologico             varchar(60),
  plantio_direto                integer       DEFAULT 0,
  possui_agricultura_precisao   integer       DEFAULT 0,
  agricultura_precisao          varchar(100),
  produtos_usados               varchar(2000),
  agronomo                      varchar(100),
  fone_agronomo                 varchar(20),
  celular_agronomo              varchar(20),
  contato_agronomo              varchar(100),
  responsavel_tecnico           varchar(100),
  fone_responsavel_tecnico      varchar(20),
  administrador                 varchar(100),
  fone_administrador            varchar(20),
  comprador                     varchar(100),
  fone_comprador                varchar(20),
  nome_grupo                    varchar(100)
);
CREATE INDEX IF NOT EXISTS propriedade_rural_entidade ON korva_agr.propriedade_rural (id_entidade);

CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_propriedade_rural_cultura;
CREATE TABLE IF NOT EXISTS korva_agr.propriedade_rural_cultura (
  id_propriedade_rural_cultura bigint        PRIMARY KEY,
  id_propriedade_rural         bigint        NOT NULL REFERENCES korva_agr.propriedade_rural ON DELETE CASCADE,
  id_cultura                   bigint        REFERENCES korva_agr.cultura,
  id_variedade                 bigint        REFERENCES korva_agr.variedade,
  safra_safrinha               integer       DEFAULT 1,
  area_plantio                 numeric(15,4),
  unidade_plantio              varchar(6),
  produtividade_estimada       numeric(15,4),
  unidade_produtividade        varchar(6)
);
CREATE INDEX IF NOT EXISTS propriedade_rural_cultura_propriedade ON korva_agr.propriedade_rural_cultura (id_propriedade_rural);

CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_talhao;
CREATE TABLE IF NOT EXISTS korva_agr.talhao (
  id_talhao                   bigint        PRIMARY KEY,
  nome                        varchar(100),
  id_propriedade_rural        bigint        NOT NULL REFERENCES korva_agr.propriedade_rural ON DELETE CASCADE,
  area                        numeric(15,4),
  unidade_area                varchar(6),
  id_cultura_anterior         bigint        REFERENCES korva_agr.cultura,
  id_variedade_anterior       bigint        REFERENCES korva_agr.variedade,
  id_cultura_atual            bigint        REFERENCES korva_agr.cultura,
  id_variedade_atual          bigint        REFERENCES korva_agr.variedade,
  coordenada_geo_referenciada varchar(100)
);
CREATE INDEX IF NOT EXISTS talhao_propriedade ON korva_agr.talhao (id_propriedade_rural);

CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_socio;
CREATE TABLE IF NOT EXISTS korva_agr.socio (
  id_socio             bigint        PRIMARY KEY,
  id_propriedade_rural bigint        NOT NULL REFERENCES korva_agr.propriedade_rural ON DELETE CASCADE,
  nome                 varchar(100),
  documento            varchar(20),
  percentual_capital   numeric(9,2)
);
CREATE INDEX IF NOT EXISTS socio_propriedade ON korva_agr.socio (id_propriedade_rural);

CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_propriedade_rural_arrendat;
CREATE TABLE IF NOT EXISTS korva_agr.propriedade_rural_arrendat (
  id_propriedade_rural_arrendat  bigint        PRIMARY KEY,
  id_propriedade_rural           bigint        NOT NULL REFERENCES korva_agr.propriedade_rural ON DELETE CASCADE,
  validade_contrato              integer,
  data_vencimento                timestamp(0),
  numero_registro                varchar(30),
  nome_proprietario_arrendatario varchar(100),
  valor_custo_contrato           numeric(16,2) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS propriedade_rural_arrendat_propriedade ON korva_agr.propriedade_rural_arrendat (id_propriedade_rural);

CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_propriedade_rural_matricula;
CREATE TABLE IF NOT EXISTS korva_agr.propriedade_rural_matricula (
  id_propriedade_rural_matricula bigint        PRIMARY KEY,
  id_propriedade_rural           bigint        NOT NULL REFERENCES korva_agr.propriedade_rural ON DELETE CASCADE,
  numero_matricula               varchar(30),
  area_plantada                  numeric(15,4),
  area_total                     numeric(15,4)
);
CREATE INDEX IF NOT EXISTS propriedade_rural_matricula_propriedade ON korva_agr.propriedade_rural_matricula (id_propriedade_rural);

------------------------------------------------------------------------------
-- Credit-limit requests and the customer's credit situation
------------------------------------------------------------------------------
ALTER TABLE korva_fin.limite_solicitacao
  ADD COLUMN IF NOT EXISTS valor_recomendado  numeric(16,2),
  ADD COLUMN IF NOT EXISTS situacao_aprovada  bigint,
  ADD COLUMN IF NOT EXISTS data_aprovacao     timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_aprovacao  varchar(128);
CREATE INDEX IF NOT EXISTS limite_solicitacao_data ON korva_fin.limite_solicitacao (data);

ALTER TABLE korva_fin.cliente
  ADD COLUMN IF NOT EXISTS limite_pedido numeric(16,2);
ALTER TABLE korva_ven.categoria_pedido
  ADD COLUMN IF NOT EXISTS tolerancia numeric(7,2);

-- Stand-ins for what the host's credit package sums: open receivables and
-- orders not yet invoiced, per customer.
CREATE TABLE IF NOT EXISTS korva_fin.debito_cliente (
  codigo_cliente bigint        NOT NULL REFERENCES korva_fin.cliente,
  valor          numeric(16,2) NOT NULL
);
CREATE INDEX IF NOT EXISTS debito_cliente_cliente ON korva_fin.debito_cliente (codigo_cliente);
CREATE TABLE IF NOT EXISTS korva_ven.pedido_pendente_cliente (
  codigo_cliente bigint        NOT NULL REFERENCES korva_fin.cliente,
  valor          numeric(16,2) NOT NULL
);
CREATE INDEX IF NOT EXISTS pedido_pendente_cliente_cliente ON korva_ven.pedido_pendente_cliente (codigo_cliente);

CREATE SCHEMA IF NOT EXISTS pkg_cliente;
GRANT USAGE ON SCHEMA pkg_cliente TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_cliente GRANT EXECUTE ON FUNCTIONS TO korva_user;
CREATE SCHEMA IF NOT EXISTS pkg_cpr;
GRANT USAGE ON SCHEMA pkg_cpr TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_cpr GRANT EXECUTE ON FUNCTIONS TO korva_user;
