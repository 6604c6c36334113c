-- What the database holds whatever the client: the session hand-over kept in
-- the session, and approvals made only by the approval routine.

-- The host's connection parameters for the module ("*BDE*" + name), held in
-- the session's own settings: they end with the session, no other session
-- (nor a later one with the same process id) sees them, and nothing is
-- written to a table. The host never hands over the password.
CREATE OR REPLACE FUNCTION korva.korva_session_linhas()
RETURNS TABLE (name varchar, c_value varchar, n_value numeric)
LANGUAGE sql STABLE AS $$
  SELECT (e ->> 0)::varchar, (e ->> 1)::varchar, (e ->> 2)::numeric
    FROM jsonb_array_elements(coalesce(nullif(current_setting('korva.bde', true), ''), '[]')::jsonb)
         WITH ORDINALITY AS t(e, i)
   ORDER BY i;
$$;

CREATE OR REPLACE VIEW korva.korva_session AS
  SELECT name::varchar(100) AS name, c_value::varchar(4000) AS c_value, n_value
    FROM korva.korva_session_linhas();
GRANT SELECT, INSERT, UPDATE, DELETE ON korva.korva_session TO korva_user;

CREATE OR REPLACE FUNCTION korva.korva_session_grava() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  linhas jsonb := coalesce(nullif(current_setting('korva.bde', true), ''), '[]')::jsonb;
BEGIN
  IF TG_OP IN ('DELETE', 'UPDATE') THEN
    FOR i IN 0 .. jsonb_array_length(linhas) - 1 LOOP
      IF linhas -> i = jsonb_build_array(OLD.name, OLD.c_value, OLD.n_value) THEN
        linhas := linhas - i;
        EXIT;
      END IF;
    END LOOP;
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    linhas := linhas || jsonb_build_array(jsonb_build_array(NEW.name, NEW.c_value, NEW.n_value));
  END IF;
  PERFORM set_config('korva.bde', linhas::text, false);
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  RETURN NEW;
END;
$$;

CREATE OR REPLACE TRIGGER korva_session_grava
  INSTEAD OF INSERT OR UPDATE OR DELETE ON korva.korva_session
  FOR EACH ROW EXECUTE FUNCTION korva.korva_session_grava();

-- True when the statement runs with more than the application's rights: as
-- the database's owner, or inside one of its SECURITY DEFINER routines.
CREATE OR REPLACE FUNCTION korva.rotina_do_banco() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = current_user), false)
      OR NOT pg_catalog.pg_has_role(current_user, 'korva_user', 'MEMBER');
$$;

CREATE OR REPLACE FUNCTION korva.utiliza_aprovacao() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT c.utiliza_aprovacao_ordem_compra FROM korva.config_korva c LIMIT 1), 0) <> 0;
$$;

-- An order is approved, and who approved it recorded, only by the approval
-- routine. Where approval is not in use the screens create orders approved;
-- taking an approval back (the order edited again) stays open to them.
CREATE OR REPLACE FUNCTION korva_mat.ordem_compra_guarda_aprovacao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF korva.rotina_do_banco() THEN
    RETURN NEW;
  END IF;
  IF (NEW.usuario_aprovacao IS NOT NULL
        AND (TG_OP = 'INSERT' OR NEW.usuario_aprovacao IS DISTINCT FROM OLD.usuario_aprovacao))
     OR (NEW.data_aprovacao IS NOT NULL
        AND (TG_OP = 'INSERT' OR NEW.data_aprovacao IS DISTINCT FROM OLD.data_aprovacao))
     OR (NEW.aprovado = 'S' AND (TG_OP = 'INSERT' OR OLD.aprovado IS DISTINCT FROM 'S') AND korva.utiliza_aprovacao()) THEN
    RAISE EXCEPTION 'A ordem de compra %/% só é aprovada pela rotina de aprovação.',
      NEW.ano_ordem_compra, NEW.numero_ordem_compra
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN NEW;
END;
$$;

CREATE OR REPLACE TRIGGER ordem_compra_guarda_aprovacao
  BEFORE INSERT OR UPDATE OF aprovado, usuario_aprovacao, data_aprovacao ON korva_mat.ordem_compra
  FOR EACH ROW EXECUTE FUNCTION korva_mat.ordem_compra_guarda_aprovacao();

-- An item is approved with its order: where approval is in use, only once
-- the order is.
CREATE OR REPLACE FUNCTION korva_mat.item_compra_guarda_aprovacao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF korva.rotina_do_banco() THEN
    RETURN NEW;
  END IF;
  IF NEW.aprovado = 1 AND (TG_OP = 'INSERT' OR OLD.aprovado IS DISTINCT FROM 1) AND korva.utiliza_aprovacao()
     AND NOT EXISTS (SELECT 1 FROM korva_mat.ordem_compra o
                      WHERE o.ano_ordem_compra = NEW.ano_ordem_compra
                        AND o.numero_ordem_compra = NEW.numero_ordem_compra
                        AND o.aprovado = 'S') THEN
    RAISE EXCEPTION 'O item da ordem de compra %/% só é aprovado com a ordem, pela rotina de aprovação.',
      NEW.ano_ordem_compra, NEW.numero_ordem_compra
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN NEW;
END;
$$;

CREATE OR REPLACE TRIGGER item_compra_guarda_aprovacao
  BEFORE INSERT OR UPDATE OF aprovado ON korva_mat.item_compra
  FOR EACH ROW EXECUTE FUNCTION korva_mat.item_compra_guarda_aprovacao();

-- Routines that run with the owner's rights: only the application role may
-- call them.
REVOKE ALL ON FUNCTION korva_mat.aprova_ordem_compra(numeric, numeric, varchar, numeric, numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION korva_mat.aprova_ordem_compra(numeric, numeric, varchar, numeric, numeric) TO korva_user;
REVOKE ALL ON FUNCTION korva_mat.permite_observacao_sigilosa() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION korva_mat.permite_observacao_sigilosa() TO korva_user;
