-- One exchange with an integration endpoint written to its log, in one short
-- transaction (the call's own): the resource row is locked first, so two
-- publications of one key write one after the other; the id is drawn after
-- the lock, so a later attempt always has the higher id; each statement
-- below sees what the other publication committed while this one waited.
-- The new row, the earlier pending rows it resolves and the resource's
-- pointer (moved only when nothing was resolved) go together or not at all.
-- Null when no resource matches: nothing is logged.
CREATE OR REPLACE FUNCTION korva_mat.grava_log_integracao(
  p_nome_recurso varchar, p_servico varchar, p_identificador varchar, p_chave varchar, p_situacao varchar,
  p_json_envio text, p_json_retorno text, p_mensagem text, p_pendente integer, p_ultima_mensagem varchar,
  p_agora timestamp(0))
RETURNS bigint
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog
AS $$
DECLARE
  v_recurso bigint;
  v_id      bigint;
  v_resolvidos integer;
BEGIN
  SELECT id_integracao_recurso INTO v_recurso
    FROM korva_mat.integracao_recurso
   WHERE upper(nome_recurso) = upper(p_nome_recurso)
     AND strpos(upper(stored_procedure), upper(p_servico)) > 0
   ORDER BY id_integracao_recurso
   LIMIT 1
     FOR UPDATE;
  IF v_recurso IS NULL THEN
    RETURN NULL;
  END IF;

  v_id := nextval('korva_mat.sq_integracao_log');
  INSERT INTO korva_mat.integracao_log
    (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,
     json_envio, json_retorno, mensagem_retorno, resolve_integracao)
  VALUES (v_id, v_recurso, p_agora, p_identificador, p_chave, p_situacao,
          p_json_envio, p_json_retorno, p_mensagem, p_pendente);

  UPDATE korva_mat.integracao_log
     SET id_resolve_integracao = v_id, resolve_integracao = 0
   WHERE id_integracao_recurso = v_recurso
     AND id_integracao_log < v_id
     AND identificador = p_identificador
     AND resolve_integracao = 1
     AND chave = p_chave;
  GET DIAGNOSTICS v_resolvidos = ROW_COUNT;

  IF v_resolvidos = 0 THEN
    UPDATE korva_mat.integracao_recurso
       SET ponteiro_integracao = p_agora, ultima_mensagem = p_ultima_mensagem
     WHERE id_integracao_recurso = v_recurso;
  END IF;
  RETURN v_id;
END
$$;
REVOKE ALL ON FUNCTION korva_mat.grava_log_integracao(varchar, varchar, varchar, varchar, varchar, text, text, text, integer,
                                                      varchar, timestamp) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION korva_mat.grava_log_integracao(varchar, varchar, varchar, varchar, varchar, text, text, text, integer,
                                                         varchar, timestamp) TO korva_user;
