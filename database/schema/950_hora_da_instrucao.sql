-- A row stamped "now" takes the time of the statement that writes it, as Oracle's
-- SYSDATE does, not the start of its transaction: the partner form keeps one
-- transaction open while the buyer works, so a purchase block or a credit request
-- written an hour after the form was opened was dated when it was opened.
--
-- Every column default and every routine of the module's schemas defined so far
-- that reads the transaction's time is rewritten to the statement's; routines of
-- database/packages carry the statement's time in their own files.
DO $$
DECLARE
  r record;
  agora constant text := 'CAST(statement_timestamp() AS timestamp(0))';
  transacao constant text := '(localtimestamp|current_timestamp|transaction_timestamp\(\)|now\(\))(\s*\(\s*\d\s*\))?';
BEGIN
  FOR r IN
    SELECT n.nspname, c.relname, a.attname, pg_get_expr(d.adbin, d.adrelid) AS expressao
      FROM pg_attrdef d
      JOIN pg_class c ON c.oid = d.adrelid
      JOIN pg_namespace n ON n.oid = c.relnamespace
      JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum
     WHERE (n.nspname LIKE 'korva%' OR n.nspname = 'velmorra$aud' OR n.nspname LIKE 'pkg\_%')
       AND NOT (n.nspname = 'korva' AND c.relname = 'versao_schema')
       AND pg_get_expr(d.adbin, d.adrelid) ~* transacao
  LOOP
    EXECUTE format('ALTER TABLE %I.%I ALTER COLUMN %I SET DEFAULT %s', r.nspname, r.relname, r.attname,
                   regexp_replace(r.expressao, transacao, agora, 'gi'));
  END LOOP;

  FOR r IN
    SELECT p.oid
      FROM pg_proc p
      JOIN pg_namespace n ON n.oid = p.pronamespace
     WHERE (n.nspname LIKE 'korva%' OR n.nspname = 'velmorra$aud' OR n.nspname LIKE 'pkg\_%')
       AND p.prokind IN ('f', 'p')
       AND p.prosrc ~* transacao
  LOOP
    EXECUTE regexp_replace(pg_get_functiondef(r.oid), transacao, agora, 'gi');
  END LOOP;
END
$$;
