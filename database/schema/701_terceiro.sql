-- Third parties: the personal and commercial references of a staff row, the
-- transport-blocking history a partner carries and the staff row's current
-- blocking state.

-- The table takes the name the numeric-reference index had.
ALTER INDEX IF EXISTS korva_rh.funcionario_referencia RENAME TO funcionario_referencia_numerica;
CREATE SEQUENCE IF NOT EXISTS korva_rh.sq_funcionario_referencia;
CREATE TABLE korva_rh.funcionario_referencia (
  id_funcionario_referencia bigint        PRIMARY KEY,
  codigo_funcionario        bigint        NOT NULL REFERENCES korva_rh.funcionario ON DELETE CASCADE,
  referencia                varchar(1)    NOT NULL DEFAULT 'P' CHECK (referencia IN ('P', 'C')),
  nome                      varchar(100),
  fone1                     varchar(20),
  fone2                     varchar(20),
  observacao                varchar(2000)
);
CREATE INDEX funcionario_referencia_funcionario ON korva_rh.funcionario_referencia (codigo_funcionario);

-- Written by the transport module; read here.
CREATE SEQUENCE IF NOT EXISTS korva_fis.sq_historico_bloqueio_transp;
CREATE TABLE korva_fis.historico_bloqueio_transporte (
  id_historico_bloqueio_transp bigint       PRIMARY KEY,
  id_entidade                  bigint       NOT NULL,
  data_historico_bloqueio      timestamp(0),
  data_criacao                 timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  usuario_criacao              varchar(128),
  situacao                     varchar(1)   NOT NULL CHECK (situacao IN ('B', 'D')),
  motivo                       varchar(500)
);
CREATE INDEX historico_bloqueio_transporte_entidade ON korva_fis.historico_bloqueio_transporte (id_entidade);

ALTER TABLE korva_rh.funcionario
  ADD COLUMN IF NOT EXISTS situacao_bloqueio varchar(1) NOT NULL DEFAULT 'D' CHECK (situacao_bloqueio IN ('B', 'D'));
