-- Accounting inconsistencies recorded by the on-line accounting of the fiscal area.
CREATE TABLE korva_fis.inconsistencia_contabilizacao (
  codigo_empresa bigint,
  data           timestamp(0),
  chave          varchar(100),
  especie        varchar(30),
  documento      varchar(60),
  descricao_erro varchar(4000)
);

-- What the accounting found in this session, before it is recorded.
CREATE TABLE korva_fis.inconsistencia_pendente (
  sessao         integer       NOT NULL DEFAULT pg_backend_pid(),
  codigo_empresa bigint,
  data           timestamp(0),
  chave          varchar(100),
  especie        varchar(30),
  documento      varchar(60),
  descricao_erro varchar(4000)
);
CREATE INDEX inconsistencia_pendente_sessao ON korva_fis.inconsistencia_pendente (sessao);

CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;
GRANT USAGE ON SCHEMA pkg_erro, pkg_inconsistencia_contabil TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_erro GRANT EXECUTE ON FUNCTIONS TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_inconsistencia_contabil GRANT EXECUTE ON FUNCTIONS TO korva_user;
