-- Database rights. Buyers can reach the database with any SQL client, not
-- only through the screens: what must not be bypassed is held here.

-- The administrative role: rights, approval levels, configuration and
-- companies are written through it (the staff screens use it). It can do
-- whatever the application role can.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korva_admin') THEN
    CREATE ROLE korva_admin NOLOGIN;
  END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
  NULL; -- another database of the cluster made it at the same moment
END
$$;
DO $$
BEGIN
  IF NOT pg_has_role('korva_admin', 'korva_user', 'MEMBER') THEN
    GRANT korva_user TO korva_admin;
  END IF;
EXCEPTION WHEN unique_violation OR internal_error THEN
  NULL;
END
$$;

-- The Oracle-compatibility extension brings schemas the module does not use,
-- some with SECURITY DEFINER functions that anyone could run: only "oracle"
-- (DUAL, NVL, DECODE, TRUNC, ADD_MONTHS, TO_DATE...) stays open.
DO $$
DECLARE
  s text;
BEGIN
  FOR s IN SELECT n.nspname
             FROM pg_namespace n
             JOIN pg_depend d ON d.classid = 'pg_namespace'::regclass AND d.objid = n.oid AND d.deptype = 'e'
             JOIN pg_extension e ON e.oid = d.refobjid
            WHERE e.extname = 'orafce' AND n.nspname <> 'oracle'
  LOOP
    EXECUTE format('REVOKE ALL ON SCHEMA %I FROM PUBLIC', s);
    EXECUTE format('REVOKE ALL ON ALL ROUTINES IN SCHEMA %I FROM PUBLIC', s);
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC', s);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM PUBLIC', s);
  END LOOP;
END
$$;

-- Sequences are drawn, never set: setval (the UPDATE right) would let a
-- buyer move a number back so that new orders collide.
DO $$
DECLARE
  s text;
BEGIN
  FOREACH s IN ARRAY ARRAY['korva','korva_mat','korva_ven','korva_fin','korva_fis','korva_rh','korva_pec',
                           'korva_agr','korva_ger','korva_pcp','korva_pdv','korva_nfe','korva_coop','korva_fro',
                           'velmorra$aud','pkg_korva']
  LOOP
    EXECUTE format('REVOKE UPDATE ON ALL SEQUENCES IN SCHEMA %I FROM korva_user', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I REVOKE UPDATE ON SEQUENCES FROM korva_user', s);
  END LOOP;
END
$$;

-- Rights, approval levels and their users, configuration and companies: the
-- application role reads them, only the administrative role writes them.
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['korva.config_korva', 'korva_fis.empresa', 'korva_fis.filial', 'korva.usuario_empresa',
                           'korva_rh.funcionario', 'korva_mat.alcada', 'korva_mat.usuario_alcada',
                           'korva_mat.alcada_especial', 'korva_mat.grupo_usuario', 'korva_mat.integracao_api']
  LOOP
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %s FROM korva_user, PUBLIC', t);
    EXECUTE format('GRANT SELECT ON %s TO korva_user', t);
    EXECUTE format('GRANT INSERT, UPDATE, DELETE ON %s TO korva_admin', t);
  END LOOP;
END
$$;

-- Screen preferences: each user reads and writes his own rows only.
ALTER TABLE korva.preferencia_usuario ENABLE ROW LEVEL SECURITY;
CREATE POLICY preferencia_do_usuario ON korva.preferencia_usuario
  USING (username = session_user)
  WITH CHECK (username = session_user);

-- The session hand-over rows held a password in a table, where it outlived
-- the session and a later session of the same process id could read it. The
-- hand-over now lives in the session itself (packages/300_seguranca.sql).
DROP VIEW IF EXISTS korva.korva_session;
DROP TABLE IF EXISTS korva.korva_session_dados;

-- Accounting inconsistencies recorded by a session: its error form lists and
-- clears only its own.
ALTER TABLE korva_fis.inconsistencia_contabilizacao ADD COLUMN IF NOT EXISTS sessao varchar(60);
CREATE INDEX IF NOT EXISTS inconsistencia_contabilizacao_sessao ON korva_fis.inconsistencia_contabilizacao (sessao);
