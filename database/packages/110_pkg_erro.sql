-- KORVA.PKG_ERRO: the text a user reads for a failure's raw message. Known
-- database failures get a plain sentence; anything else is shown as it came.
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  m text := coalesce(p_mensagem, '');
  campo text;
BEGIN
  IF m ~* 'duplicate key value violates unique constraint' THEN
    RETURN 'Registro já cadastrado: já existe um registro com esta chave.';
  ELSIF m ~* 'violates foreign key constraint' AND m ~* 'update or delete' THEN
    RETURN 'Este registro não pode ser excluído: há outros registros que dependem dele.';
  ELSIF m ~* 'violates foreign key constraint' THEN
    RETURN 'Registro relacionado não encontrado: verifique os códigos informados.';
  ELSIF m ~* 'null value in column' THEN
    campo := substring(m from 'column "([^"]+)"');
    RETURN 'Campo obrigatório não informado: ' || upper(coalesce(campo, '?')) || '.';
  ELSIF m ~* 'value too long for type' THEN
    RETURN 'Um dos textos informados é maior do que o campo permite.';
  ELSIF m ~* 'could not obtain lock|lock timeout|statement timeout' THEN
    RETURN 'O registro está sendo alterado por outro usuário. Tente novamente em instantes.';
  ELSIF m ~* 'permission denied' THEN
    RETURN 'Você não tem permissão para esta operação.';
  END IF;
  RETURN m;
END;
$$;
