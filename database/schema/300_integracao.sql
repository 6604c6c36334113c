-- Integration endpoints and their log. The API and resource rows are kept
-- outside the module (the administrative role writes them); the module reads
-- them and, through the log, moves a resource's pointer and last message.

-- Appended and nullable: rows written before them stay valid.
ALTER TABLE korva_mat.integracao_api
  ADD COLUMN usuario varchar(100),
  ADD COLUMN senha   varchar(200);

ALTER TABLE korva_mat.integracao_recurso
  ADD COLUMN stored_procedure    varchar(1000),
  ADD COLUMN frequencia          numeric,
  ADD COLUMN id_job              bigint,
  ADD COLUMN ponteiro_integracao timestamp(0),
  ADD COLUMN ultima_mensagem     varchar(4000),
  ADD COLUMN resolve_automatico  integer;

CREATE SEQUENCE korva_mat.sq_integracao_log;
CREATE TABLE korva_mat.integracao_log (
  id_integracao_log     bigint        PRIMARY KEY,
  id_integracao_recurso bigint        NOT NULL REFERENCES korva_mat.integracao_recurso,
  timestamp_log         timestamp(0)  NOT NULL,
  identificador         varchar(100)  NOT NULL,
  chave                 varchar(100),
  situacao              varchar(100)  NOT NULL,
  json_envio            text,
  json_retorno          text,
  mensagem_retorno      text,
  resolve_integracao    integer       NOT NULL CHECK (resolve_integracao IN (0, 1)),
  -- A resolved row points at the newer attempt that resolved it.
  id_resolve_integracao bigint        REFERENCES korva_mat.integracao_log,
  CHECK (id_resolve_integracao IS NULL OR id_resolve_integracao > id_integracao_log)
);
-- The earlier pending attempts of a resource, operation and key, read at every write.
CREATE INDEX integracao_log_pendente ON korva_mat.integracao_log (id_integracao_recurso, chave, identificador)
  WHERE resolve_integracao = 1;
CREATE INDEX integracao_log_resolve ON korva_mat.integracao_log (id_resolve_integracao)
  WHERE id_resolve_integracao IS NOT NULL;

-- The application role reads the resources and writes only what the log
-- moves; it adds and resolves log rows but never deletes them.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON korva_mat.integracao_recurso FROM korva_user, PUBLIC;
GRANT SELECT ON korva_mat.integracao_recurso TO korva_user;
GRANT UPDATE (ponteiro_integracao, ultima_mensagem) ON korva_mat.integracao_recurso TO korva_user;
GRANT INSERT, UPDATE, DELETE ON korva_mat.integracao_recurso TO korva_admin;
REVOKE DELETE, TRUNCATE ON korva_mat.integracao_log FROM korva_user, PUBLIC;
GRANT SELECT, INSERT, UPDATE ON korva_mat.integracao_log TO korva_user;
GRANT USAGE, SELECT ON korva_mat.sq_integracao_log TO korva_user;
