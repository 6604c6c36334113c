CREATE TABLE korva_fis.empresa (
  codigo_empresa  bigint        PRIMARY KEY,
  razao_social    varchar(150)  NOT NULL,
  nome_fantasia   varchar(100),
  cnpj            varchar(20),
  logotipo        bytea,
  ramo_atividade  varchar(10)
);

CREATE TABLE korva_ven.categoria_pedido (
  sequencial_categoria_pedido bigint       PRIMARY KEY,
  descricao                   varchar(100) NOT NULL,
  ativa                       integer      NOT NULL DEFAULT 1
);

CREATE TABLE korva_ven.layout_exp (
  id_layout_exp bigint       PRIMARY KEY,
  descricao     varchar(100) NOT NULL,
  ativo         numeric      NOT NULL DEFAULT 1
);

-- Business partners; later changes add the rest of the partner's columns.
CREATE SEQUENCE korva_ven.sq_entidade;
CREATE TABLE korva_ven.entidade (
  id_entidade     bigint        PRIMARY KEY,
  codigo_entidade bigint        NOT NULL UNIQUE,
  nome            varchar(150)  NOT NULL,
  ativa           integer       DEFAULT 1
);

CREATE SEQUENCE korva_mat.sq_integracao_api;
CREATE TABLE korva_mat.integracao_api (
  id_integracao_api bigint        PRIMARY KEY,
  nome              varchar(100)  NOT NULL,
  url               varchar(1000)
);

CREATE SEQUENCE korva_mat.sq_integracao_recurso;
CREATE TABLE korva_mat.integracao_recurso (
  id_integracao_recurso bigint        PRIMARY KEY,
  id_integracao_api     bigint        NOT NULL REFERENCES korva_mat.integracao_api,
  nome_recurso          varchar(100)  NOT NULL
);
CREATE INDEX integracao_recurso_api ON korva_mat.integracao_recurso (id_integracao_api);
