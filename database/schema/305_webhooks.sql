-- The sales product's warehouse, family and group, which its webhook document
-- carries (appended and nullable: existing rows and inserts by position stay).
ALTER TABLE korva_ven.produto
  ADD COLUMN IF NOT EXISTS codigo_almoxarifado bigint,
  ADD COLUMN IF NOT EXISTS codigo_familia      bigint,
  ADD COLUMN IF NOT EXISTS codigo_grupo        bigint;
