-- A CNPJ without its punctuation (".", "-", "/", blanks), letters in capitals:
-- CNPJs are compared so, letters and all (since July 2026 a CNPJ may hold
-- letters in its first twelve places).
CREATE OR REPLACE FUNCTION korva.cnpj_sem_pontuacao(p_cnpj text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT nullif(upper(translate(p_cnpj, './- ', '')), '');
$$;

-- 'S' when the text holds a CNPJ whose two check digits are right, 'N'
-- otherwise: punctuation ignored, twelve characters of 0-9 or A-Z (a small
-- letter counts as its capital) each weighing its code less 48, two numeric
-- check digits; any other character, or one character throughout, is no CNPJ.
CREATE OR REPLACE FUNCTION korva_mat.cnpj(p_cnpj text) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  d text := coalesce(korva.cnpj_sem_pontuacao(p_cnpj), '');
  pesos int[] := ARRAY[6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2];
  soma int;
  dv int;
  n int;
BEGIN
  IF d !~ '^[0-9A-Z]{12}[0-9]{2}$' OR d ~ '^(.)\1*$' THEN
    RETURN 'N';
  END IF;
  FOR n IN 12..13 LOOP
    soma := 0;
    FOR i IN 1..n LOOP
      soma := soma + (ascii(substr(d, i, 1)) - 48) * pesos[i + 13 - n];
    END LOOP;
    dv := CASE WHEN soma % 11 < 2 THEN 0 ELSE 11 - soma % 11 END;
    IF dv <> substr(d, n + 1, 1)::int THEN
      RETURN 'N';
    END IF;
  END LOOP;
  RETURN 'S';
END
$$;

-- A CPF written with its punctuation, stored punctuated or bare; any other
-- text as it is (a letter is not dropped to make one). korva.formata_cnpj is
-- the group register's, in packages/500; the C++ FormataCpf is the same rule.
CREATE OR REPLACE FUNCTION korva.formata_cpf(p_cpf text) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d ~ '^[0-9]{11}$'
              THEN substr(d, 1, 3) || '.' || substr(d, 4, 3) || '.' || substr(d, 7, 3) || '-' || substr(d, 10, 2)
              ELSE p_cpf END
    FROM (SELECT translate(coalesce(p_cpf, ''), './- ', '') d) x;
$$;

-- Turns a pending customer pre-registration into a partner with its customer
-- row and customer link; the pre-registration keeps the partner's id and
-- leaves the pending state. Never commits: the caller does.
CREATE OR REPLACE FUNCTION pkg_entidade.efetivar_pre_cadastro_cliente(p_id_entidade_pre_cadastro bigint) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  p korva_ven.entidade_pre_cadastro%ROWTYPE;
  v_id bigint;
BEGIN
  SELECT * INTO p FROM korva_ven.entidade_pre_cadastro
   WHERE id_entidade_pre_cadastro = p_id_entidade_pre_cadastro FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Pré Cadastro % não encontrado.', p_id_entidade_pre_cadastro;
  END IF;
  IF p.situacao <> 'P' THEN
    RAISE EXCEPTION 'Pré Cadastro % não está pendente.', p_id_entidade_pre_cadastro;
  END IF;
  v_id := nextval('korva_ven.sq_entidade');
  INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, endereco, numero, complemento_endereco,
                                  bairro, cidade, cep, uf, id_pais, e_mail, caixa_postal, fone, fax, celular, contato,
                                  tipo_entidade, cpf_cnpj, rg_inscricao, inscricao_municipal, data_nascimento, observacao,
                                  aprovacao, data_cadastro, usuario, ativa)
  VALUES (v_id, v_id, upper(p.razao_social), upper(p.fantasia), p.endereco, p.endereco_numero, p.endereco_complemento,
          p.endereco_bairro, p.cidade, p.cep, p.uf, p.id_pais, lower(p.e_mail), p.caixa_postal, p.fone, p.fax, p.celular,
          p.contato, coalesce(p.tipo_entidade, 'J'), p.cpf_cnpj, coalesce(p.rg_inscricao, 'ISENTO'),
          p.inscricao_municipal, p.data_nascimento, p.observacao, 'S', trunc(CAST(statement_timestamp() AS timestamp(0))), session_user, 1);
  INSERT INTO korva_fin.cliente (codigo_cliente, id_entidade, tipo_pessoa, razao_social, nome_fantazia, cgc,
                                 inscricao_estadual, cep, endereco, numero, bairro, cidade, uf, caixa_postal, e_mail,
                                 fone, fax, limite_credito, tipo_troca, origem)
  VALUES (v_id, v_id, coalesce(p.tipo_entidade, 'J'), upper(p.razao_social), upper(p.fantasia), p.cpf_cnpj,
          coalesce(p.rg_inscricao, 'ISENTO'), p.cep, p.endereco, p.endereco_numero, p.endereco_bairro, p.cidade, p.uf,
          p.caixa_postal, lower(p.e_mail), p.fone, p.fax, p.sugestao_limite_credito, 'ND', 'C');
  INSERT INTO korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
  SELECT nextval('korva_ven.sq_relacionamento_entidade'), v_id, id_tipo_entidade
    FROM korva_ven.tipo_entidade WHERE codigo_tipo_entidade = 1;
  UPDATE korva_ven.entidade_pre_cadastro
     SET id_entidade = v_id, situacao = 'E', data_efetivacao = CAST(statement_timestamp() AS timestamp(0)), usuario_criacao_efetiva = session_user
   WHERE id_entidade_pre_cadastro = p_id_entidade_pre_cadastro;
END
$$;
