-- The shared package KORVA.PKG_KORVA. Its state (the current company, the
-- rights of the screen in use) lives in the session's settings.

-- The connected company is one of the login's permitted companies (a
-- superuser's session, the database's owner, is not held; a company that does
-- not exist opens nothing). Checked where it is read too: the setting itself
-- can be set by any client.
CREATE OR REPLACE FUNCTION pkg_korva.empresa_permitida(p_empresa numeric) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce(p_empresa, 0) = 0
      OR coalesce((SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = session_user), false)
      OR NOT EXISTS (SELECT 1 FROM korva_fis.empresa e WHERE e.codigo_empresa = p_empresa)
      OR EXISTS (SELECT 1 FROM korva.usuario_empresa u
                  WHERE u.usuario = session_user AND u.codigo_empresa = p_empresa);
$$;

CREATE OR REPLACE FUNCTION pkg_korva.set_empresa(p_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT pkg_korva.empresa_permitida(p_empresa) THEN
    RAISE EXCEPTION 'A empresa % não está entre as empresas permitidas ao usuário %.', p_empresa, session_user
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  PERFORM set_config('korva.empresa', coalesce(p_empresa, 0)::text, false);
END
$$;

CREATE OR REPLACE FUNCTION pkg_korva.get_empresa() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v numeric := coalesce(nullif(current_setting('korva.empresa', true), ''), '0')::numeric;
BEGIN
  IF NOT pkg_korva.empresa_permitida(v) THEN
    RAISE EXCEPTION 'A empresa % não está entre as empresas permitidas ao usuário %.', v, session_user
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN v;
END
$$;

-- Rights of the user on the screen in use: 1 denies. The host sets them when it
-- opens a screen; without a setting nothing is denied.
CREATE OR REPLACE FUNCTION pkg_korva.set_direitos(p_no_insert integer, p_no_update integer, p_no_delete integer)
RETURNS void LANGUAGE sql AS $$
  SELECT set_config('korva.no_insert', coalesce(p_no_insert, 0)::text, false),
         set_config('korva.no_update', coalesce(p_no_update, 0)::text, false),
         set_config('korva.no_delete', coalesce(p_no_delete, 0)::text, false);
$$;

CREATE OR REPLACE FUNCTION pkg_korva.get_no_insert() RETURNS integer
LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('korva.no_insert', true), '')::integer;
$$;

CREATE OR REPLACE FUNCTION pkg_korva.get_no_update() RETURNS integer
LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('korva.no_update', true), '')::integer;
$$;

CREATE OR REPLACE FUNCTION pkg_korva.get_no_delete() RETURNS integer
LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('korva.no_delete', true), '')::integer;
$$;

-- The national-language settings the module's statements expect: day first in
-- dates typed as text.
CREATE OR REPLACE FUNCTION korva.set_nls_parameters() RETURNS void
LANGUAGE sql AS $$
  SELECT set_config('datestyle', 'ISO, DMY', false);
$$;

