-- What the database holds whatever the client, beyond the allow-list of
-- schema/900_direitos.sql: the rows of one session, the credit rules, the
-- approval taken back, the logs, the people columns and the columns only the
-- administrative role sets. Through the application role a rule holds; the
-- administrative role, the owner and the loader are not held.

-- True for the administrative role, the owner and the owner's routines, and
-- for a login granted the administrative role (it may enable it at any time;
-- the screens offer it what they reserve to the administrator).
CREATE OR REPLACE FUNCTION korva.e_administrador() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT korva.rotina_do_banco() OR pg_catalog.pg_has_role(current_user, 'korva_admin', 'USAGE')
      OR pg_catalog.pg_has_role(session_user, 'korva_admin', 'MEMBER');
$$;

------------------------------------------------------------------------------
-- Credit: limits and their approval are not the module's to write
------------------------------------------------------------------------------
-- The customer's limit, requested limit and current request keep their values.
CREATE OR REPLACE FUNCTION korva_fin.cliente_guarda_limite() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF korva.e_administrador() THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    NEW.limite_credito := NULL;
    NEW.limite_credito_solicitado := NULL;
    NEW.id_limite_solicitacao := NULL;
  ELSE
    NEW.limite_credito := OLD.limite_credito;
    NEW.limite_credito_solicitado := OLD.limite_credito_solicitado;
    NEW.id_limite_solicitacao := OLD.id_limite_solicitacao;
  END IF;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER cliente_guarda_limite BEFORE INSERT OR UPDATE ON korva_fin.cliente
  FOR EACH ROW EXECUTE FUNCTION korva_fin.cliente_guarda_limite();

-- A request is filed pending, by the login, with the request right where the
-- company controls credit; while pending only its value, reason and
-- observation change; it is withdrawn only while pending. Approving or
-- refusing it is done outside this module.
CREATE OR REPLACE FUNCTION korva_fin.limite_solicitacao_guarda() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  empresa numeric := pkg_korva.get_empresa();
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
    -- Without a company in the session, the right in some company that controls credit.
    IF EXISTS (SELECT 1 FROM korva_ven.parametros p
                WHERE (p.codigo_empresa = empresa OR empresa = 0) AND p.ativar_controle_anali_credito <> 0)
       AND NOT EXISTS (SELECT 1 FROM korva_ven.parametros p
                         JOIN korva_ven.permissao_analise_credito a ON a.codigo_empresa = p.codigo_empresa
                        WHERE (p.codigo_empresa = empresa OR empresa = 0) AND p.ativar_controle_anali_credito <> 0
                          AND a.usuario = session_user AND a.solicitar_credito <> 0) THEN
      RAISE EXCEPTION 'O usuário % não possui permissão para solicitar crédito na empresa %.', session_user, empresa
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    NEW.situacao := 'P';
    NEW.usuario := session_user;
    NEW.data := coalesce(NEW.data, CAST(statement_timestamp() AS timestamp(0)));
    NEW.valor_aprovado := NULL;
    NEW.situacao_aprovada := NULL;
    NEW.data_aprovacao := NULL;
    NEW.usuario_aprovacao := NULL;
    NEW.data_situacao := NULL;
    RETURN NEW;
  END IF;
  IF OLD.situacao <> 'P' THEN
    RAISE EXCEPTION 'A solicitação de limite de crédito % já foi analisada e não pode ser alterada.', OLD.id_limite_solicitacao
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  NEW := jsonb_populate_record(NEW, to_jsonb(OLD) - 'valor_solicitado' - 'motivo' - 'observacao');
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER limite_solicitacao_guarda BEFORE INSERT OR UPDATE OR DELETE ON korva_fin.limite_solicitacao
  FOR EACH ROW EXECUTE FUNCTION korva_fin.limite_solicitacao_guarda();

------------------------------------------------------------------------------
-- Approval taken back: an approved order whose items, quantities, prices or
-- value change outside the approval routine is no longer approved (where
-- approval is in use; elsewhere the screens mark every order approved).
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION korva_mat.ordem_compra_retira_aprovacao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF korva.rotina_do_banco() OR NOT korva.utiliza_aprovacao() OR OLD.aprovado IS DISTINCT FROM 'S' THEN
    RETURN NEW;
  END IF;
  IF (NEW.valor_total, NEW.frete, NEW.desconto, NEW.desconto2, NEW.desconto3, NEW.desconto4, NEW.desconto5, NEW.desconto6)
     IS DISTINCT FROM
     (OLD.valor_total, OLD.frete, OLD.desconto, OLD.desconto2, OLD.desconto3, OLD.desconto4, OLD.desconto5, OLD.desconto6) THEN
    NEW.aprovado := NULL;
    NEW.usuario_aprovacao := NULL;
    NEW.data_aprovacao := NULL;
  END IF;
  RETURN NEW;
END
$$;
-- After the guard (triggers fire by name), so that its clearing is allowed.
CREATE OR REPLACE TRIGGER ordem_compra_retira_aprovacao BEFORE UPDATE ON korva_mat.ordem_compra
  FOR EACH ROW EXECUTE FUNCTION korva_mat.ordem_compra_retira_aprovacao();

CREATE OR REPLACE FUNCTION korva_mat.item_compra_retira_aprovacao() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  ano    integer;
  numero bigint;
BEGIN
  IF korva.rotina_do_banco() OR NOT korva.utiliza_aprovacao() THEN
    RETURN NULL;
  END IF;
  IF TG_OP = 'UPDATE'
     AND (NEW.ano_ordem_compra, NEW.numero_ordem_compra, NEW.codigo_material, NEW.codigo_unidade_medida, NEW.quantidade,
          NEW.valor_unitario, NEW.valor_total, NEW.desconto_percentual, NEW.desconto_promocional, NEW.desconto_outros,
          NEW.acrescimo_percentual, NEW.percentual_ipi)
         IS NOT DISTINCT FROM
         (OLD.ano_ordem_compra, OLD.numero_ordem_compra, OLD.codigo_material, OLD.codigo_unidade_medida, OLD.quantidade,
          OLD.valor_unitario, OLD.valor_total, OLD.desconto_percentual, OLD.desconto_promocional, OLD.desconto_outros,
          OLD.acrescimo_percentual, OLD.percentual_ipi) THEN
    RETURN NULL;
  END IF;
  FOR ano, numero IN
    SELECT x.ano_ordem_compra, x.numero_ordem_compra
      FROM (SELECT OLD.ano_ordem_compra, OLD.numero_ordem_compra WHERE TG_OP <> 'INSERT'
            UNION
            SELECT NEW.ano_ordem_compra, NEW.numero_ordem_compra WHERE TG_OP <> 'DELETE') x
  LOOP
    UPDATE korva_mat.ordem_compra
       SET aprovado = NULL, usuario_aprovacao = NULL, data_aprovacao = NULL
     WHERE ano_ordem_compra = ano AND numero_ordem_compra = numero AND aprovado = 'S';
  END LOOP;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER item_compra_retira_aprovacao AFTER INSERT OR UPDATE OR DELETE ON korva_mat.item_compra
  FOR EACH ROW EXECUTE FUNCTION korva_mat.item_compra_retira_aprovacao();

------------------------------------------------------------------------------
-- Logs: written by the owner's triggers, with the login and the server's time
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION korva.parametro_log_carimbo() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT korva.rotina_do_banco() THEN
    NEW.usuario := session_user;
    NEW.data_alteracao := CAST(statement_timestamp() AS timestamp(0));
  END IF;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER parametro_log_carimbo BEFORE INSERT OR UPDATE ON korva.parametro_log
  FOR EACH ROW EXECUTE FUNCTION korva.parametro_log_carimbo();

------------------------------------------------------------------------------
-- The people columns: the login, whatever the statement wrote
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION korva.carimba_usuario() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT korva.rotina_do_banco() THEN
    NEW.usuario := session_user;
  END IF;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER ocorrencia_cliente_usuario BEFORE INSERT ON korva_fin.ocorrencia_cliente
  FOR EACH ROW EXECUTE FUNCTION korva.carimba_usuario();
CREATE OR REPLACE TRIGGER anexo_cliente_usuario BEFORE INSERT ON korva_fin.anexo_cliente
  FOR EACH ROW EXECUTE FUNCTION korva.carimba_usuario();

-- The taxpayer-registry cache is dated by the server: no answer from the
-- future that every workstation would trust for ever.
CREATE OR REPLACE FUNCTION korva.cache_cadastro_data() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT korva.rotina_do_banco() THEN
    NEW.data := CAST(statement_timestamp() AS timestamp(0));
  END IF;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER cache_cadastro_data BEFORE INSERT OR UPDATE ON korva.cache_cadastro
  FOR EACH ROW EXECUTE FUNCTION korva.cache_cadastro_data();

------------------------------------------------------------------------------
-- Columns only the administrative role sets
------------------------------------------------------------------------------
-- The tax formulas of an ICMS rule's aggregated taxes.
CREATE OR REPLACE FUNCTION korva_ven.item_grupo_icms_imposto_formulas() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF korva.e_administrador() THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    NEW.formula := NULL;
    NEW.formula_devolucao := NULL;
  ELSE
    NEW.formula := OLD.formula;
    NEW.formula_devolucao := OLD.formula_devolucao;
  END IF;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER item_grupo_icms_imposto_formulas BEFORE INSERT OR UPDATE ON korva_ven.item_grupo_icms_imposto
  FOR EACH ROW EXECUTE FUNCTION korva_ven.item_grupo_icms_imposto_formulas();

-- A sales product is approved outside the module (the screens write
-- situation 0 and approver 0); an existing product's default dispatch form is the
-- administrator's.
CREATE OR REPLACE FUNCTION korva_ven.produto_guarda_aprovacao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF korva.e_administrador() THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    IF NEW.situacao IS NOT NULL THEN
      NEW.situacao := '0';
    END IF;
    -- '0' is no approver: every save of the product screens writes it.
    IF NEW.usuario_aprovacao IS DISTINCT FROM '0' THEN
      NEW.usuario_aprovacao := NULL;
    END IF;
  ELSE
    IF NEW.situacao IS DISTINCT FROM OLD.situacao AND NEW.situacao IS DISTINCT FROM '0' THEN
      NEW.situacao := OLD.situacao;
    END IF;
    IF NEW.usuario_aprovacao IS NOT NULL AND NEW.usuario_aprovacao <> '0' THEN
      NEW.usuario_aprovacao := OLD.usuario_aprovacao;
    END IF;
    NEW.forma_expedicao_padrao := OLD.forma_expedicao_padrao;
  END IF;
  RETURN NEW;
END
$$;
CREATE OR REPLACE TRIGGER produto_guarda_aprovacao BEFORE INSERT OR UPDATE ON korva_ven.produto
  FOR EACH ROW EXECUTE FUNCTION korva_ven.produto_guarda_aprovacao();

-- Staff rows: rights and the login name are given by administrators only
-- (a dismissal through the application role keeps the login name; clearing
-- it is the administrator's). A new row gets its kind's defaults and no login.
CREATE OR REPLACE FUNCTION korva_rh.guarda_permissoes_funcionario()
RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  fixos jsonb;
BEGIN
  IF korva.e_administrador()
     OR pg_has_role(current_user, (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = TG_RELID), 'USAGE') THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    SELECT coalesce(jsonb_object_agg(p.coluna, o.value), '{}') INTO fixos
      FROM korva_rh.permissao_funcionario p
      JOIN jsonb_each(to_jsonb(OLD)) o ON o.key = p.coluna;
    fixos := fixos || jsonb_build_object('username', OLD.username);
  ELSE
    SELECT coalesce(jsonb_object_agg(p.coluna, CASE WHEN NEW.tipo = 'TR' THEN p.padrao_tr ELSE p.padrao_pr END), '{}')
      INTO fixos
      FROM korva_rh.permissao_funcionario p;
    fixos := fixos || jsonb_build_object('username', NULL);
  END IF;
  NEW := jsonb_populate_record(NEW, fixos);
  RETURN NEW;
END
$$;

-- Copying one employee's payroll data to another (salary included, which the
-- application role does not update itself) runs with the owner's rights: it
-- copies what is stored, never a value the caller chooses.
ALTER FUNCTION pkg_funcionario.copiar_dados_funcionario(numeric, numeric)
  SECURITY DEFINER SET search_path = oracle, pg_catalog, public, pg_temp;
REVOKE ALL ON FUNCTION pkg_funcionario.copiar_dados_funcionario(numeric, numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION pkg_funcionario.copiar_dados_funcionario(numeric, numeric) TO korva_user;
