-- Sales price tables, as far as the purchasing screen reads them: the selling
-- price of a material in the configured table (sequencial_tab_preco_default)
-- is the price of the material's sales product in that table. The sales area
-- owns these tables and adds its columns in files of its own.

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_tabela_preco;
CREATE TABLE IF NOT EXISTS korva_ven.tabela_preco (
  sequencial_tabela_preco bigint      PRIMARY KEY,
  numero_tabela           varchar(10) NOT NULL,
  descricao               varchar(30) NOT NULL,
  codigo_empresa          bigint      NOT NULL REFERENCES korva_fis.empresa,
  cancelado               integer     NOT NULL DEFAULT 0
);

-- One price per product and table.
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_item_preco;
CREATE TABLE IF NOT EXISTS korva_ven.item_preco (
  sequencial_item_preco   bigint        PRIMARY KEY DEFAULT nextval('korva_ven.sq_item_preco'),
  sequencial_tabela_preco bigint        NOT NULL REFERENCES korva_ven.tabela_preco,
  sequencial_produto      bigint        NOT NULL REFERENCES korva_ven.produto,
  preco                   numeric(16,6) NOT NULL DEFAULT 0,
  permite_desconto        integer       NOT NULL DEFAULT 0,
  venda_liberada          integer       NOT NULL DEFAULT 1,
  permite_alterar_preco   integer       NOT NULL DEFAULT 0,
  sob_consulta            integer       NOT NULL DEFAULT 0,
  UNIQUE (sequencial_tabela_preco, sequencial_produto)
);
CREATE INDEX IF NOT EXISTS item_preco_produto ON korva_ven.item_preco (sequencial_produto);

