-- The shared package KORVA.PKG_KORVA. Its state (the current company, the
-- rights of the screen in use) lives in the session's settings.

CREATE OR REPLACE FUNCTION pkg_korva.set_empresa(p_empresa numeric) RETURNS void
LANGUAGE sql AS $$
  SELECT set_config('korva.empresa', coalesce(p_empresa, 0)::text, false);
$$;

CREATE OR REPLACE FUNCTION pkg_korva.get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('korva.empresa', true), ''), '0')::numeric;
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

-- One database session, as no other session before or after it: a process id
-- is reused by later sessions, this key is not. Kept in the session's settings.
CREATE OR REPLACE FUNCTION korva.sessao_atual() RETURNS varchar
LANGUAGE sql VOLATILE AS $$
  SELECT coalesce(nullif(current_setting('korva.sessao', true), ''),
                  set_config('korva.sessao', pg_backend_pid()::text || '-' || md5(random()::text || clock_timestamp()::text),
                             false));
$$;
