-- The analytic supplier account: the routine's parameters share their names
-- with columns, so every use names which one it means.
CREATE OR REPLACE FUNCTION pkg_parametro_fornecedor.insere_conta_analitica_fornec(codigo_empresa numeric,
    codigo_fornecedor numeric, codigo_conta_sintetica numeric)
RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE
  p_empresa    bigint := insere_conta_analitica_fornec.codigo_empresa::bigint;
  p_fornecedor bigint := insere_conta_analitica_fornec.codigo_fornecedor::bigint;
  p_sintetica  bigint := insere_conta_analitica_fornec.codigo_conta_sintetica::bigint;
  pai    korva_fis.conta_contabil%ROWTYPE;
  forn   korva_mat.fornecedor%ROWTYPE;
  novo   bigint;
  numero bigint;
BEGIN
  SELECT c.* INTO pai FROM korva_fis.conta_contabil c
   WHERE c.conta = p_sintetica
     AND c.codigo_empresa IN (SELECT pkg_parametro_fornecedor.conjunto_empresas(p_empresa))
   ORDER BY c.codigo_conta_contabil LIMIT 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Conta sintética % não cadastrada para a empresa %.', p_sintetica, p_empresa USING ERRCODE = 'P0001';
  END IF;
  SELECT f.* INTO forn FROM korva_mat.fornecedor f WHERE f.codigo_fornecedor = p_fornecedor;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Fornecedor % não cadastrado.', p_fornecedor USING ERRCODE = 'P0001';
  END IF;
  -- Serialises two sessions creating accounts under one parent.
  PERFORM 1 FROM korva_fis.conta_contabil c WHERE c.codigo_conta_contabil = pai.codigo_conta_contabil FOR UPDATE;
  SELECT coalesce(max(c.codigo_conta_contabil), 0) + 1 INTO novo FROM korva_fis.conta_contabil c;
  SELECT coalesce(max(c.conta), pai.conta * 1000) + 1 INTO numero FROM korva_fis.conta_contabil c
   WHERE c.codigo_conta_pai = pai.codigo_conta_contabil;
  INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai,
                                        ativa, classificacao, tipo_classificacao)
  VALUES (novo, numero, left(forn.razao_social, 100), pai.codigo_empresa, pai.codigo_conta_contabil, 1,
          coalesce(pai.classificacao, '') || '.' || numero::text, pai.tipo_classificacao);
  INSERT INTO korva_fis.conta_contabil_fornecedor (codigo_conta_contabil) VALUES (novo);
  UPDATE korva_fis.parametro_fornecedor p SET codigo_conta_contabil = novo
   WHERE p.codigo_fornecedor = forn.codigo_fornecedor AND p.codigo_empresa = p_empresa;
  IF NOT FOUND THEN
    INSERT INTO korva_fis.parametro_fornecedor (id_parametro_fornecedor, codigo_fornecedor, codigo_empresa, codigo_conta_contabil)
    VALUES (nextval('korva_fis.sq_parametro_fornecedor'), forn.codigo_fornecedor, p_empresa, novo);
  END IF;
  UPDATE korva_mat.fornecedor f SET codigo_conta_contabil = novo WHERE f.codigo_fornecedor = forn.codigo_fornecedor;
  RETURN novo;
END;
$$;
