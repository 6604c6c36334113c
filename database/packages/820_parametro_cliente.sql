-- The customer's ledger-account routines. None commits: where the screen's
-- block commits, the module commits after the call.

-- The company group of a company: the companies the branch rows name for it.
CREATE OR REPLACE FUNCTION pkg_parametro_cliente.conjunto_empresas(p_codigo_empresa numeric)
RETURNS SETOF bigint LANGUAGE sql STABLE AS $$
  SELECT DISTINCT f.codigo_empresa FROM korva_fis.filial f
   WHERE f.codigo_empresa_filial = p_codigo_empresa::bigint OR f.codigo_empresa = p_codigo_empresa::bigint;
$$;

-- 'S' when the customer already has an account of its own in the company.
CREATE OR REPLACE FUNCTION pkg_parametro_cliente.existe_conta_contabil_cliente(p_codigo_empresa numeric,
                                                                               p_codigo_cliente numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1 FROM korva_fis.parametro_cliente p
            WHERE p.codigo_cliente = p_codigo_cliente::bigint
              AND p.codigo_empresa = p_codigo_empresa::bigint
              AND p.codigo_conta_contabil IS NOT NULL) THEN 'S' ELSE 'N' END;
$$;

-- 'S' when the customer row is linked to an account.
CREATE OR REPLACE FUNCTION pkg_parametro_cliente.existe_conta_vinculada(p_codigo_empresa numeric, p_codigo_cliente numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1 FROM korva_fin.cliente c
            WHERE c.codigo_cliente = p_codigo_cliente::bigint
              AND c.codigo_conta_contabil IS NOT NULL) THEN 'S' ELSE 'N' END;
$$;

-- A new analytic account for the customer under the synthetic one (named by
-- its number, in the company's group), usable for customers, linked in the
-- company's per-company row and in the customer row. The parameters share
-- their names with columns, so every use names which one it means.
CREATE OR REPLACE FUNCTION pkg_parametro_cliente.insere_conta_analitica_cliente(codigo_empresa numeric,
    codigo_cliente numeric, codigo_conta_sintetica numeric)
RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE
  p_empresa   bigint := insere_conta_analitica_cliente.codigo_empresa::bigint;
  p_cliente   bigint := insere_conta_analitica_cliente.codigo_cliente::bigint;
  p_sintetica bigint := insere_conta_analitica_cliente.codigo_conta_sintetica::bigint;
  pai    korva_fis.conta_contabil%ROWTYPE;
  cli    korva_fin.cliente%ROWTYPE;
  novo   bigint;
  numero bigint;
BEGIN
  SELECT c.* INTO pai FROM korva_fis.conta_contabil c
   WHERE c.conta = p_sintetica
     AND c.codigo_empresa IN (SELECT pkg_parametro_cliente.conjunto_empresas(p_empresa))
   ORDER BY c.codigo_conta_contabil LIMIT 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Conta sintética % não cadastrada para a empresa %.', p_sintetica, p_empresa USING ERRCODE = 'P0001';
  END IF;
  SELECT c.* INTO cli FROM korva_fin.cliente c WHERE c.codigo_cliente = p_cliente;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Cliente % não cadastrado.', p_cliente USING ERRCODE = 'P0001';
  END IF;
  -- Serialises two sessions creating accounts under one parent.
  PERFORM 1 FROM korva_fis.conta_contabil c WHERE c.codigo_conta_contabil = pai.codigo_conta_contabil FOR UPDATE;
  SELECT coalesce(max(c.codigo_conta_contabil), 0) + 1 INTO novo FROM korva_fis.conta_contabil c;
  SELECT coalesce(max(c.conta), pai.conta * 1000) + 1 INTO numero FROM korva_fis.conta_contabil c
   WHERE c.codigo_conta_pai = pai.codigo_conta_contabil;
  INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai,
                                        ativa, classificacao, tipo_classificacao)
  VALUES (novo, numero, left(cli.razao_social, 100), pai.codigo_empresa, pai.codigo_conta_contabil, 1,
          coalesce(pai.classificacao, '') || '.' || numero::text, pai.tipo_classificacao);
  INSERT INTO korva_fis.conta_contabil_cliente (codigo_conta_contabil) VALUES (novo);
  UPDATE korva_fis.parametro_cliente p SET codigo_conta_contabil = novo
   WHERE p.codigo_cliente = p_cliente AND p.codigo_empresa = p_empresa;
  IF NOT FOUND THEN
    INSERT INTO korva_fis.parametro_cliente (id_parametro_cliente, codigo_cliente, codigo_empresa, codigo_conta_contabil)
    VALUES (nextval('korva_fis.sq_parametro_cliente'), p_cliente, p_empresa, novo);
  END IF;
  UPDATE korva_fin.cliente c SET codigo_conta_contabil = novo WHERE c.codigo_cliente = p_cliente;
  RETURN novo;
END;
$$;
