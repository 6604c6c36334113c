-- The order packages' schemas, like the others, are usable by the application
-- role: without it a buyer's search of commitments (which calls the chart of
-- accounts package) and the rate-table routines failed with "permission denied".
DO $$
DECLARE
  s text;
BEGIN
  FOREACH s IN ARRAY ARRAY['pkg_conta_contabil', 'pkg_tabela_rateio_item']
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO korva_user', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT EXECUTE ON FUNCTIONS TO korva_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO korva_user', s);
  END LOOP;
END
$$;
