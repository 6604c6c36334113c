-- Applied after every other routine file (and again whenever one of them
-- changes), so that what they create or replace is held too.

-- Views are checked as the caller: a read or a write through a view needs the
-- caller's own rights on the tables under it, never the view owner's. (A view
-- replaced without the option loses it; this file puts it back.)
DO $$
DECLARE
  v record;
BEGIN
  FOR v IN SELECT c.oid::regclass AS nome
             FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
            WHERE c.relkind = 'v' AND n.nspname IN (SELECT korva.esquemas_modulo())
              AND NOT coalesce(c.reloptions @> ARRAY['security_invoker=true'], false)
  LOOP
    EXECUTE format('ALTER VIEW %s SET (security_invoker = true)', v.nome);
  END LOOP;
END
$$;

-- A routine that runs with its owner's rights finds nothing of the caller's
-- first: its search path is pinned with pg_temp last, and no one but the
-- application role (and the administrative role, through it) may call it.
DO $$
DECLARE
  f record;
  caminho text;
  chama boolean;
BEGIN
  FOR f IN SELECT p.oid::regprocedure AS rotina,
                  (SELECT substr(c, length('search_path=') + 1) FROM unnest(p.proconfig) c
                    WHERE c LIKE 'search\_path=%') AS atual
             FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
            WHERE p.prosecdef AND n.nspname IN (SELECT korva.esquemas_modulo())
  LOOP
    IF f.atual IS NULL OR f.atual !~ '(^|,\s*)pg_temp\s*$' THEN
      SELECT string_agg(s, ', ') INTO caminho
        FROM (SELECT trim(x) AS s FROM unnest(string_to_array(coalesce(f.atual, 'oracle, pg_catalog, public'), ',')) x) y
       WHERE s NOT IN ('pg_temp', '"pg_temp"', '');
      EXECUTE format('ALTER FUNCTION %s SET search_path = %s, pg_temp', f.rotina, caminho);
    END IF;
    chama := has_function_privilege('korva_user', f.rotina, 'EXECUTE');
    EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', f.rotina);
    IF chama THEN
      EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO korva_user', f.rotina);
    END IF;
  END LOOP;
END
$$;
-- The audit trigger's function is the triggers' only.
REVOKE ALL ON FUNCTION "velmorra$aud".registra_alteracao() FROM PUBLIC, korva_user;
