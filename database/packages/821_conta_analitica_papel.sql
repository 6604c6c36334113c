-- The ledger-account routines of the customer and the supplier roles, once:
-- each role's package keeps its routines' names and parameters and hands the
-- work to the routine of the role ('C' customer, 'F' supplier). None commits.

-- The accounting company set of a company: its head companies, and itself when it is a head.
CREATE OR REPLACE FUNCTION pkg_conta_contabil.conjunto_empresas(p_codigo_empresa numeric)
RETURNS SETOF bigint LANGUAGE sql STABLE AS $$
  SELECT DISTINCT f.codigo_empresa FROM korva_fis.filial f
   WHERE f.codigo_empresa_filial = p_codigo_empresa::bigint OR f.codigo_empresa = p_codigo_empresa::bigint;
$$;

CREATE OR REPLACE FUNCTION pkg_conta_contabil.valida_papel(p_papel varchar)
RETURNS void LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p_papel IS NULL OR p_papel NOT IN ('C', 'F') THEN
    RAISE EXCEPTION 'Papel % sem conta contábil.', coalesce(p_papel, '(nulo)') USING ERRCODE = 'P0001';
  END IF;
END;
$$;

-- 'S' when the role's per-company row of the company holds an account.
CREATE OR REPLACE FUNCTION pkg_conta_contabil.existe_conta_empresa(p_papel varchar, p_codigo_empresa numeric, p_codigo numeric)
RETURNS varchar LANGUAGE plpgsql STABLE AS $$
BEGIN
  PERFORM pkg_conta_contabil.valida_papel(p_papel);
  IF p_papel = 'C' THEN
    PERFORM 1 FROM korva_fis.parametro_cliente p
     WHERE p.codigo_cliente = p_codigo::bigint AND p.codigo_empresa = p_codigo_empresa::bigint
       AND p.codigo_conta_contabil IS NOT NULL;
  ELSE
    PERFORM 1 FROM korva_fis.parametro_fornecedor p
     WHERE p.codigo_fornecedor = p_codigo::bigint AND p.codigo_empresa = p_codigo_empresa::bigint
       AND p.codigo_conta_contabil IS NOT NULL;
  END IF;
  RETURN CASE WHEN FOUND THEN 'S' ELSE 'N' END;
END;
$$;

-- 'S' when the role's own row is linked to an account.
CREATE OR REPLACE FUNCTION pkg_conta_contabil.existe_conta_vinculada(p_papel varchar, p_codigo numeric)
RETURNS varchar LANGUAGE plpgsql STABLE AS $$
BEGIN
  PERFORM pkg_conta_contabil.valida_papel(p_papel);
  IF p_papel = 'C' THEN
    PERFORM 1 FROM korva_fin.cliente c WHERE c.codigo_cliente = p_codigo::bigint AND c.codigo_conta_contabil IS NOT NULL;
  ELSE
    PERFORM 1 FROM korva_mat.fornecedor f WHERE f.codigo_fornecedor = p_codigo::bigint AND f.codigo_conta_contabil IS NOT NULL;
  END IF;
  RETURN CASE WHEN FOUND THEN 'S' ELSE 'N' END;
END;
$$;

-- A new analytic account for the customer or supplier under the synthetic one
-- (named by its number, in the company's set), usable for that role, linked in
-- the company's per-company row and in the role's row; named after the
-- customer's or supplier's name.
CREATE OR REPLACE FUNCTION pkg_conta_contabil.insere_conta_analitica(p_papel varchar, p_codigo_empresa numeric,
    p_codigo numeric, p_codigo_conta_sintetica numeric)
RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE
  p_empresa   bigint := p_codigo_empresa::bigint;
  p_id        bigint := p_codigo::bigint;
  p_sintetica bigint := p_codigo_conta_sintetica::bigint;
  pai    korva_fis.conta_contabil%ROWTYPE;
  nome   varchar;
  novo   bigint;
  numero bigint;
BEGIN
  PERFORM pkg_conta_contabil.valida_papel(p_papel);
  SELECT c.* INTO pai FROM korva_fis.conta_contabil c
   WHERE c.conta = p_sintetica
     AND c.codigo_empresa IN (SELECT pkg_conta_contabil.conjunto_empresas(p_empresa))
   ORDER BY c.codigo_conta_contabil LIMIT 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Conta sintética % não cadastrada para a empresa %.', p_sintetica, p_empresa USING ERRCODE = 'P0001';
  END IF;
  IF p_papel = 'C' THEN
    SELECT c.razao_social INTO nome FROM korva_fin.cliente c WHERE c.codigo_cliente = p_id;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Cliente % não cadastrado.', p_id USING ERRCODE = 'P0001';
    END IF;
  ELSE
    SELECT f.razao_social INTO nome FROM korva_mat.fornecedor f WHERE f.codigo_fornecedor = p_id;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Fornecedor % não cadastrado.', p_id USING ERRCODE = 'P0001';
    END IF;
  END IF;
  -- Serialises two sessions creating accounts under one parent.
  PERFORM 1 FROM korva_fis.conta_contabil c WHERE c.codigo_conta_contabil = pai.codigo_conta_contabil FOR UPDATE;
  SELECT coalesce(max(c.codigo_conta_contabil), 0) + 1 INTO novo FROM korva_fis.conta_contabil c;
  SELECT coalesce(max(c.conta), pai.conta * 1000) + 1 INTO numero FROM korva_fis.conta_contabil c
   WHERE c.codigo_conta_pai = pai.codigo_conta_contabil;
  INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai,
                                        ativa, classificacao, tipo_classificacao)
  VALUES (novo, numero, left(nome, 100), pai.codigo_empresa, pai.codigo_conta_contabil, 1,
          coalesce(pai.classificacao, '') || '.' || numero::text, pai.tipo_classificacao);
  IF p_papel = 'C' THEN
    INSERT INTO korva_fis.conta_contabil_cliente (codigo_conta_contabil) VALUES (novo);
    UPDATE korva_fis.parametro_cliente p SET codigo_conta_contabil = novo
     WHERE p.codigo_cliente = p_id AND p.codigo_empresa = p_empresa;
    IF NOT FOUND THEN
      INSERT INTO korva_fis.parametro_cliente (id_parametro_cliente, codigo_cliente, codigo_empresa, codigo_conta_contabil)
      VALUES (nextval('korva_fis.sq_parametro_cliente'), p_id, p_empresa, novo);
    END IF;
    UPDATE korva_fin.cliente c SET codigo_conta_contabil = novo WHERE c.codigo_cliente = p_id;
  ELSE
    INSERT INTO korva_fis.conta_contabil_fornecedor (codigo_conta_contabil) VALUES (novo);
    UPDATE korva_fis.parametro_fornecedor p SET codigo_conta_contabil = novo
     WHERE p.codigo_fornecedor = p_id AND p.codigo_empresa = p_empresa;
    IF NOT FOUND THEN
      INSERT INTO korva_fis.parametro_fornecedor (id_parametro_fornecedor, codigo_fornecedor, codigo_empresa, codigo_conta_contabil)
      VALUES (nextval('korva_fis.sq_parametro_fornecedor'), p_id, p_empresa, novo);
    END IF;
    UPDATE korva_mat.fornecedor f SET codigo_conta_contabil = novo WHERE f.codigo_fornecedor = p_id;
  END IF;
  RETURN novo;
END;
$$;

-- The roles' own names, now handing over to the routines above.
CREATE OR REPLACE FUNCTION pkg_parametro_cliente.conjunto_empresas(p_codigo_empresa numeric)
RETURNS SETOF bigint LANGUAGE sql STABLE AS $$ SELECT pkg_conta_contabil.conjunto_empresas(p_codigo_empresa) $$;
CREATE OR REPLACE FUNCTION pkg_parametro_fornecedor.conjunto_empresas(p_codigo_empresa numeric)
RETURNS SETOF bigint LANGUAGE sql STABLE AS $$ SELECT pkg_conta_contabil.conjunto_empresas(p_codigo_empresa) $$;

CREATE OR REPLACE FUNCTION pkg_parametro_cliente.existe_conta_contabil_cliente(p_codigo_empresa numeric,
                                                                               p_codigo_cliente numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$ SELECT pkg_conta_contabil.existe_conta_empresa('C', p_codigo_empresa, p_codigo_cliente) $$;
CREATE OR REPLACE FUNCTION pkg_parametro_fornecedor.existe_conta_contabil_fornec(p_codigo_empresa numeric,
                                                                                 p_codigo_fornecedor numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$ SELECT pkg_conta_contabil.existe_conta_empresa('F', p_codigo_empresa, p_codigo_fornecedor) $$;

CREATE OR REPLACE FUNCTION pkg_parametro_cliente.existe_conta_vinculada(p_codigo_empresa numeric, p_codigo_cliente numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$ SELECT pkg_conta_contabil.existe_conta_vinculada('C', p_codigo_cliente) $$;
CREATE OR REPLACE FUNCTION pkg_parametro_fornecedor.existe_conta_vinculada(p_codigo_empresa numeric,
                                                                           p_codigo_fornecedor numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$ SELECT pkg_conta_contabil.existe_conta_vinculada('F', p_codigo_fornecedor) $$;

CREATE OR REPLACE FUNCTION pkg_parametro_cliente.insere_conta_analitica_cliente(codigo_empresa numeric,
    codigo_cliente numeric, codigo_conta_sintetica numeric)
RETURNS bigint LANGUAGE sql AS $$
  SELECT pkg_conta_contabil.insere_conta_analitica('C', $1, $2, $3)
$$;
CREATE OR REPLACE FUNCTION pkg_parametro_fornecedor.insere_conta_analitica_fornec(codigo_empresa numeric,
    codigo_fornecedor numeric, codigo_conta_sintetica numeric)
RETURNS bigint LANGUAGE sql AS $$
  SELECT pkg_conta_contabil.insere_conta_analitica('F', $1, $2, $3)
$$;
