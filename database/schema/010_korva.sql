-- Rows of one database session only: a session sees and deletes its own rows,
-- so two buyers (or two hosts) never read each other's values.

-- Connection parameters the host leaves for the module ("*BDE*" + name).
CREATE TABLE korva.korva_session_dados (
  sessao  integer       NOT NULL DEFAULT pg_backend_pid(),
  name    varchar(100)  NOT NULL,
  c_value varchar(4000),
  n_value numeric
);
CREATE INDEX korva_session_dados_sessao ON korva.korva_session_dados (sessao, name);
REVOKE ALL ON korva.korva_session_dados FROM korva_user;

CREATE VIEW korva.korva_session WITH (security_barrier) AS
  SELECT name, c_value, n_value
    FROM korva.korva_session_dados
   WHERE sessao = pg_backend_pid();

-- The IN-list for "NOT IN" sub-queries, filled and cleared by key.
CREATE TABLE korva.clausula_in_dados (
  sessao   integer   NOT NULL DEFAULT pg_backend_pid(),
  chave    integer   NOT NULL,
  numero   numeric,
  data     timestamp(0),
  caracter varchar(4000)
);
CREATE INDEX clausula_in_dados_chave ON korva.clausula_in_dados (sessao, chave);
REVOKE ALL ON korva.clausula_in_dados FROM korva_user;

CREATE VIEW korva.clausula_in WITH (security_barrier) AS
  SELECT chave, numero, data, caracter
    FROM korva.clausula_in_dados
   WHERE sessao = pg_backend_pid();

-- The one-row configuration table: one column per setting.
CREATE TABLE korva.config_korva (
  sugestao_compra                varchar(20)  NOT NULL DEFAULT 'METODO_A',
  fornecedor_grupo_usuario       integer      NOT NULL DEFAULT 0,
  sequencial_tab_preco_default   numeric      NOT NULL DEFAULT 0,
  compra_grade                   integer      NOT NULL DEFAULT 0,
  plano_contas_unificado         integer      NOT NULL DEFAULT 0,
  utiliza_empresa_compra_direta  integer      NOT NULL DEFAULT 0,
  utiliza_aprovacao_ordem_compra integer      NOT NULL DEFAULT 0,
  responsavel_autoriza_compra    varchar(100),
  calculo_faturamento            integer      NOT NULL DEFAULT 0,
  ativa_cad_produto_suprimento   integer      NOT NULL DEFAULT 0
);

-- Screen preferences per database user and form.
CREATE SEQUENCE korva.sq_preferencia_usuario;
CREATE TABLE korva.preferencia_usuario (
  id_preferencia_usuario bigint        PRIMARY KEY,
  username               varchar(128)  NOT NULL,
  form                   varchar(200)  NOT NULL,
  preferencia            bytea,
  UNIQUE (username, form)
);
