-- Oracle functions the module's statements use (NVL, DECODE, TRUNC, ADD_MONTHS, DUAL...).
CREATE EXTENSION IF NOT EXISTS orafce;

-- The application role: the module's users reach the data only through it.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korva_user') THEN
    CREATE ROLE korva_user NOLOGIN;
  END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS korva;
CREATE SCHEMA IF NOT EXISTS korva_mat;
CREATE SCHEMA IF NOT EXISTS korva_ven;
CREATE SCHEMA IF NOT EXISTS korva_fin;
CREATE SCHEMA IF NOT EXISTS korva_fis;
CREATE SCHEMA IF NOT EXISTS korva_rh;
CREATE SCHEMA IF NOT EXISTS korva_pec;
CREATE SCHEMA IF NOT EXISTS korva_agr;
CREATE SCHEMA IF NOT EXISTS korva_ger;
CREATE SCHEMA IF NOT EXISTS korva_pcp;
CREATE SCHEMA IF NOT EXISTS korva_pdv;
CREATE SCHEMA IF NOT EXISTS korva_nfe;
CREATE SCHEMA IF NOT EXISTS korva_coop;
CREATE SCHEMA IF NOT EXISTS korva_fro;
CREATE SCHEMA IF NOT EXISTS "velmorra$aud";
-- Packages of the host database: one schema per package.
CREATE SCHEMA IF NOT EXISTS pkg_korva;

-- Everything created from here on is usable by the application role.
DO $$
DECLARE
  s text;
BEGIN
  FOREACH s IN ARRAY ARRAY['korva','korva_mat','korva_ven','korva_fin','korva_fis','korva_rh','korva_pec',
                           'korva_agr','korva_ger','korva_pcp','korva_pdv','korva_nfe','korva_coop','korva_fro',
                           'velmorra$aud','pkg_korva']
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO korva_user', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO korva_user', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO korva_user', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT EXECUTE ON FUNCTIONS TO korva_user', s);
  END LOOP;
END
$$;
GRANT USAGE ON SCHEMA oracle TO korva_user;
