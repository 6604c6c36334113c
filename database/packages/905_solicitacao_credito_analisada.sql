-- The credit-request rule of 900_direitos.sql, extended to what the screens
-- give the requester once a request has been analysed: an approved request
-- takes a new observation; a request under evaluation or refused takes a new
-- value, reason and observation and stays in its situation until it is
-- analysed again outside the module. The situation, the analysis and the
-- approval columns stay the administrator's, as before.

-- Whether the login may file a request in the session's company: where the
-- company controls credit, only with the request right. The screens ask it
-- before they offer a request.
CREATE OR REPLACE FUNCTION korva_fin.pode_solicitar_credito() RETURNS boolean
LANGUAGE sql STABLE AS $$
  -- Without a company in the session, the right in some company that controls credit.
  SELECT korva.e_administrador()
      OR NOT EXISTS (SELECT 1 FROM korva_ven.parametros p
                      WHERE (p.codigo_empresa = pkg_korva.get_empresa() OR pkg_korva.get_empresa() = 0)
                        AND p.ativar_controle_anali_credito <> 0)
      OR EXISTS (SELECT 1 FROM korva_ven.parametros p
                   JOIN korva_ven.permissao_analise_credito a ON a.codigo_empresa = p.codigo_empresa
                  WHERE (p.codigo_empresa = pkg_korva.get_empresa() OR pkg_korva.get_empresa() = 0)
                    AND p.ativar_controle_anali_credito <> 0
                    AND a.usuario = session_user AND a.solicitar_credito <> 0);
$$;

CREATE OR REPLACE FUNCTION korva_fin.limite_solicitacao_guarda() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  mantidas jsonb;
BEGIN
  IF korva.e_administrador() THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP = 'DELETE' THEN
    IF OLD.situacao <> 'P' THEN
      RAISE EXCEPTION 'A solicitação de limite de crédito % já foi analisada e não pode ser excluída.', OLD.id_limite_solicitacao
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN OLD;
  END IF;
  IF TG_OP = 'INSERT' THEN
    IF NOT korva_fin.pode_solicitar_credito() THEN
      RAISE EXCEPTION 'O usuário % não possui permissão para solicitar crédito na empresa %.', session_user, pkg_korva.get_empresa()
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    NEW.situacao := 'P';
    NEW.usuario := session_user;
    NEW.data := coalesce(NEW.data, CAST(statement_timestamp() AS timestamp(0)));
    NEW.valor_aprovado := NULL;
    NEW.situacao_aprovada := NULL;
    NEW.data_aprovacao := NULL;
    NEW.usuario_aprovacao := NULL;
    NEW.data_situacao := NEW.data; -- the situation "P" dates from the filing
    RETURN NEW;
  END IF;
  -- Every other column keeps what it had, whatever the statement sets.
  IF OLD.situacao = 'A' THEN
    IF (NEW.valor_solicitado, NEW.motivo) IS DISTINCT FROM (OLD.valor_solicitado, OLD.motivo) THEN
      RAISE EXCEPTION 'A solicitação de limite de crédito % já foi aprovada: só a observação pode ser alterada.', OLD.id_limite_solicitacao
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    mantidas := to_jsonb(OLD) - 'observacao';
  ELSE
    mantidas := to_jsonb(OLD) - 'valor_solicitado' - 'motivo' - 'observacao';
  END IF;
  NEW := jsonb_populate_record(NEW, mantidas);
  RETURN NEW;
END
$$;
