-- Editing saved purchase orders. The order value and the item totals are kept
-- as computed, not rounded to the cent; the order's IPI is an amount (the sum
-- over its items), and an item records the name of the database user who
-- wrote it last. The view over the items is rebuilt around the change with
-- whatever definition it has at this point.
CREATE SCHEMA IF NOT EXISTS pkg_conta_corrente_produto;
GRANT USAGE ON SCHEMA pkg_conta_corrente_produto TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_conta_corrente_produto GRANT EXECUTE ON FUNCTIONS TO korva_user;

DO $$
DECLARE
  definicao text := pg_get_viewdef('korva_mat.v_item_compra'::regclass);
BEGIN
  DROP VIEW korva_mat.v_item_compra;
  ALTER TABLE korva_mat.item_compra ALTER COLUMN valor_total TYPE numeric;
  IF (SELECT data_type FROM information_schema.columns
       WHERE table_schema = 'korva_mat' AND table_name = 'item_compra' AND column_name = 'usuario') <> 'character varying' THEN
    ALTER TABLE korva_mat.item_compra ALTER COLUMN usuario TYPE varchar(128) USING usuario::text;
  END IF;
  ALTER TABLE korva_mat.ordem_compra ALTER COLUMN valor_total TYPE numeric;
  ALTER TABLE korva_mat.ordem_compra ALTER COLUMN ipi TYPE numeric;
  EXECUTE 'CREATE VIEW korva_mat.v_item_compra AS ' || definicao;
  GRANT SELECT ON korva_mat.v_item_compra TO korva_user;
END $$;
