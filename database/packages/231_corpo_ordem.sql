-- The confidential observation of a purchase order belongs to the users with
-- the right (KORVA_RH.FUNCIONARIO.OBSERVACAO_SIGILOSA = 1 for their login).
-- The header dialog neither shows nor writes it for anyone else; here the
-- database makes sure that an update by such a user leaves the stored text
-- as it was, whatever the program sends.

-- 1 when the connected login may read and write confidential observations.
CREATE OR REPLACE FUNCTION korva_mat.permite_observacao_sigilosa() RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM korva_rh.funcionario f
                            WHERE f.username = session_user AND f.observacao_sigilosa = 1)
              THEN 1 ELSE 0 END;
$$;

CREATE OR REPLACE FUNCTION korva_mat.ordem_compra_guarda_sigilosa() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.observacao_sigilosa IS DISTINCT FROM OLD.observacao_sigilosa
     AND korva_mat.permite_observacao_sigilosa() = 0 THEN
    NEW.observacao_sigilosa := OLD.observacao_sigilosa;
  END IF;
  RETURN NEW;
END;
$$;

CREATE OR REPLACE TRIGGER ordem_compra_observacao_sigilosa
  BEFORE UPDATE OF observacao_sigilosa ON korva_mat.ordem_compra
  FOR EACH ROW EXECUTE FUNCTION korva_mat.ordem_compra_guarda_sigilosa();
