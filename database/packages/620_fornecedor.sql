-- Routines of the supplier role. None commits: where the screen's block
-- commits, the module commits after the call.

-- Grants a supplier the active groups it lacks: one group, every group of a
-- family (group 0) or every group (family 0).
CREATE OR REPLACE FUNCTION pkg_grupo_fornecedor.incluir(p_codigo_familia numeric, p_codigo_fornecedor numeric,
                                                        p_codigo_grupo numeric)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
  n integer;
BEGIN
  INSERT INTO korva_mat.grupo_fornecedor (codigo_familia, codigo_grupo, codigo_fornecedor)
  SELECT g.codigo_familia, g.codigo_grupo, p_codigo_fornecedor::bigint
    FROM korva_mat.grupo g
   WHERE g.ativo = 1
     AND (coalesce(p_codigo_familia, 0) = 0 OR g.codigo_familia = p_codigo_familia::bigint)
     AND (coalesce(p_codigo_grupo, 0) = 0 OR g.codigo_grupo = p_codigo_grupo::bigint)
  ON CONFLICT ON CONSTRAINT mat0148_0005 DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  RETURN n;
END;
$$;

-- The accounting company set of a company: its head companies, and itself when it is a head.
CREATE OR REPLACE FUNCTION pkg_parametro_fornecedor.conjunto_empresas(p_codigo_empresa numeric)
RETURNS SETOF bigint LANGUAGE sql STABLE AS $$
  SELECT DISTINCT f.codigo_empresa FROM korva_fis.filial f
   WHERE f.codigo_empresa_filial = p_codigo_empresa::bigint OR f.codigo_empresa = p_codigo_empresa::bigint;
$$;

-- 'S' when the supplier's row holds an account of the company's set.
CREATE OR REPLACE FUNCTION pkg_parametro_fornecedor.existe_conta_contabil_fornec(p_codigo_empresa numeric,
                                                                                 p_codigo_fornecedor numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1 FROM korva_fis.parametro_fornecedor p
            WHERE p.codigo_fornecedor = p_codigo_fornecedor::bigint
              AND p.codigo_empresa = p_codigo_empresa::bigint
              AND p.codigo_conta_contabil IS NOT NULL) THEN 'S' ELSE 'N' END;
$$;

-- 'S' when the supplier row itself is linked to an account.
CREATE OR REPLACE FUNCTION pkg_parametro_fornecedor.existe_conta_vinculada(p_codigo_empresa numeric,
                                                                           p_codigo_fornecedor numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1 FROM korva_mat.fornecedor f
            WHERE f.codigo_fornecedor = p_codigo_fornecedor::bigint
              AND f.codigo_conta_contabil IS NOT NULL) THEN 'S' ELSE 'N' END;
$$;

-- A new analytic account for the supplier under the synthetic one, usable for
-- suppliers, linked in the company's parameters and in the supplier row.
CREATE OR REPLACE FUNCTION pkg_parametro_fornecedor.insere_conta_analitica_fornec(codigo_empresa numeric,
    codigo_fornecedor numeric, codigo_conta_sintetica numeric)
RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE
  pai   korva_fis.conta_contabil%ROWTYPE;
  forn  korva_mat.fornecedor%ROWTYPE;
  novo  bigint;
  numero bigint;
BEGIN
  SELECT c.* INTO pai FROM korva_fis.conta_contabil c
   WHERE c.conta = codigo_conta_sintetica::bigint
     AND c.codigo_empresa IN (SELECT pkg_parametro_fornecedor.conjunto_empresas(codigo_empresa))
   ORDER BY c.codigo_conta_contabil LIMIT 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Conta sintética % não cadastrada.', codigo_conta_sintetica USING ERRCODE = 'P0001';
  END IF;
  SELECT f.* INTO forn FROM korva_mat.fornecedor f WHERE f.codigo_fornecedor = insere_conta_analitica_fornec.codigo_fornecedor::bigint;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Fornecedor % não cadastrado.', codigo_fornecedor USING ERRCODE = 'P0001';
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
   WHERE p.codigo_fornecedor = forn.codigo_fornecedor AND p.codigo_empresa = insere_conta_analitica_fornec.codigo_empresa::bigint;
  IF NOT FOUND THEN
    INSERT INTO korva_fis.parametro_fornecedor (id_parametro_fornecedor, codigo_fornecedor, codigo_empresa, codigo_conta_contabil)
    VALUES (nextval('korva_fis.sq_parametro_fornecedor'), forn.codigo_fornecedor, codigo_empresa::bigint, novo);
  END IF;
  UPDATE korva_mat.fornecedor f SET codigo_conta_contabil = novo WHERE f.codigo_fornecedor = forn.codigo_fornecedor;
  RETURN novo;
END;
$$;
