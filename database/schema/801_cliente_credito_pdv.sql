-- The customer form's owners list and the point-of-sale export control its
-- save consults when the export flag is switched off.

ALTER TABLE korva_fin.cliente_proprietario
  ADD COLUMN IF NOT EXISTS nome         varchar(100),
  ADD COLUMN IF NOT EXISTS cpf          varchar(14),
  ADD COLUMN IF NOT EXISTS percentual   numeric(5,2),
  ADD COLUMN IF NOT EXISTS data_entrada date;
CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_cliente_proprietario;

-- Exported tables, the rows sent to the points of sale and their integration there.
CREATE SEQUENCE IF NOT EXISTS korva_pdv.sq_tabela_base;
CREATE TABLE IF NOT EXISTS korva_pdv.tabela_base (
  id_tabela_base       bigint      PRIMARY KEY DEFAULT nextval('korva_pdv.sq_tabela_base'),
  table_owner_velmorra varchar(30) NOT NULL,
  table_name_velmorra  varchar(30) NOT NULL,
  UNIQUE (table_owner_velmorra, table_name_velmorra)
);
INSERT INTO korva_pdv.tabela_base (table_owner_velmorra, table_name_velmorra) VALUES ('KORVA_FIN', 'CLIENTE')
  ON CONFLICT DO NOTHING;

CREATE SEQUENCE IF NOT EXISTS korva_pdv.sq_tabela_exportar;
CREATE TABLE IF NOT EXISTS korva_pdv.tabela_exportar (
  id_tabela_exportar bigint       PRIMARY KEY DEFAULT nextval('korva_pdv.sq_tabela_exportar'),
  id_tabela_base     bigint       NOT NULL REFERENCES korva_pdv.tabela_base,
  chave              varchar(100) NOT NULL
);
CREATE INDEX IF NOT EXISTS tabela_exportar_chave ON korva_pdv.tabela_exportar (id_tabela_base, chave);

CREATE TABLE IF NOT EXISTS korva_pdv.tabela_exportar_ponto_venda (
  id_tabela_exportar   bigint       NOT NULL REFERENCES korva_pdv.tabela_exportar,
  codigo_ponto_venda   bigint,
  -- 'I' integrated at the point of sale
  situacao_integracao  varchar(1),
  data_cancelamento    timestamp(0),
  usuario_cancelamento varchar(128)
);
CREATE INDEX IF NOT EXISTS tabela_exportar_ponto_venda_exportar ON korva_pdv.tabela_exportar_ponto_venda (id_tabela_exportar);
