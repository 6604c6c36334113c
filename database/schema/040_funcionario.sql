-- Staff rows: one per staff role of a partner in a company ("PR" employee,
-- "TR" third party). The row is also the ERP user record: USERNAME names the
-- login role as the server keeps it (lower case, what session_user returns),
-- and the permission flags (1 allows) are read by user name. Later changes add
-- the rest of the staff columns.
CREATE TABLE korva_rh.funcionario (
  codigo_funcionario           bigint        PRIMARY KEY,
  id_entidade                  bigint        NOT NULL REFERENCES korva_ven.entidade,
  codigo_empresa               bigint        NOT NULL REFERENCES korva_fis.empresa,
  tipo                         varchar(2)    NOT NULL CHECK (tipo IN ('PR', 'TR')),
  nome                         varchar(150)  NOT NULL,
  username                     varchar(128),
  -- may read an order's confidential observation
  observacao_sigilosa          integer       NOT NULL DEFAULT 0 CHECK (observacao_sigilosa IN (0, 1)),
  -- may put a customer in default on a load list
  permite_cliente_dev_romaneio integer       NOT NULL DEFAULT 0 CHECK (permite_cliente_dev_romaneio IN (0, 1)),
  -- may change the tares of the products
  permite_alterar_tara_produto integer       NOT NULL DEFAULT 0 CHECK (permite_alterar_tara_produto IN (0, 1))
);
CREATE INDEX funcionario_username ON korva_rh.funcionario (username);
CREATE INDEX funcionario_entidade ON korva_rh.funcionario (id_entidade);
CREATE INDEX funcionario_empresa ON korva_rh.funcionario (codigo_empresa);
