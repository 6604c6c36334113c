-- The material list's rows ("Suprimentos", materials/Material.cpp) kept one
-- per material and sales product, so that opening the list reads them
-- instead of joining some twenty relations for every material: the joined
-- statement took about four times a plain read of its result on 49 000
-- materials, its planning alone 50-100 ms (bench/materials).
--
-- V_LISTA_MATERIAL is the one definition of a row: the list's columns, in
-- its order, from the material view and its sales products and registers.
-- LISTA_MATERIAL_GUARDADA holds exactly its rows. The list joins the user's
-- maintained family/group pairs when it reads them (they are the user's, not
-- the row's).
--
-- Kept current in the writing transaction, by statement triggers on every
-- relation a row is made of: a write finds the materials whose rows it may
-- change and makes those rows again from the view. Unlike the purchasing
-- list's figures nothing here depends on the day, so an opening has nothing
-- to bring up to date and asks nothing. The triggers fire
-- also with session_replication_role = replica (a bulk load, a fix made past
-- the audit trigger): derived rows that missed a write would show it wrong
-- until the next write of that material.

-- The list's statement ran on the module's path (orafce first): the view is
-- made on it too, so that its columns take the same types.
SET LOCAL search_path = oracle, pg_catalog, public;

CREATE VIEW korva_mat.v_lista_material WITH (security_invoker = true) AS
SELECT M.*,
       P.DATA_CRIACAO AS DATA_CRIACAO_PRODUTO, P.USUARIO_CRIACAO AS USUARIO_CRIACAO_PRODUTO,
       P.DATA_ALTERACAO AS DATA_ALTERACAO_PRODUTO, P.USUARIO_ALTERACAO AS USUARIO_ALTERACAO_PRODUTO,
       P.CODIGO_PRODUTO,
       CAST(NULLIF(regexp_replace(P.CODIGO_PRODUTO, '[^0-9]', '', 'g'), '') AS numeric) AS CODIGO_PRODUTO_NUMERO,
       P.CODIGO_BARRA AS CODIGO_BARRA_PRODUTO, P.DESCRICAO AS DESCRICAO_PRODUTO, P.CODIGO_MATERIAL AS PRODUTO_MATERIAL,
       L.DESCRICAO AS DESCRICAO_LAYOUT_EXP, C.CODIGO_CLASSIFICACAO AS CLASSIFICACAO_FISCAL_PRODUTO, M.SITUACAO AS TIPO,
       T.CODIGO_TIPO_DEVOLUCAO, T.DESCRICAO AS DESCRICAO_TIPO_DEVOLUCAO, G.CODIGO_GRUPO_ICMS, G.DESCRICAO,
       TI.CODIGO_TIPO_EFD, TI.DESCRICAO AS DESC_TIPO_EFD, GI.CODIGO AS CODIGO_GENERO,
       SUBSTR(GI.DESCRICAO, 1, 150) AS DESC_GENERO, CI.CODIGO AS CODIGO_CLASSIFICACAO,
       SUBSTR(CI.DESCRICAO, 1, 150) AS DESC_CLASSIFICACAO, P.DESCRICAO AS NOME_PRODUTO,
       GP.DESCRICAO AS DESCRICAO_GRUPO_PICKING
  FROM KORVA_MAT.V_MATERIAL M
  LEFT JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL
  LEFT JOIN KORVA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP
  LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL
  LEFT JOIN KORVA_MAT.TIPO_DEVOLUCAO T ON T.ID_TIPO_DEVOLUCAO = M.TIPO_DEVOLUCAO_DEFAULT
  LEFT JOIN KORVA_VEN.GRUPO_ICMS G ON G.SEQUENCIAL_GRUPO_ICMS = M.SEQUENCIAL_GRUPO_ICMS
  LEFT JOIN KORVA_FIS.TIPO_ITEM_EFD TI ON TI.ID_TIPO_ITEM_EFD = M.ID_TIPO_ITEM_EFD
  LEFT JOIN KORVA_FIS.GENERO_ITEM GI ON GI.ID_GENERO_ITEM = M.ID_GENERO_ITEM
  LEFT JOIN KORVA_FIS.CLASSIFICACAO_ITEM_NFE CI ON CI.ID_CLASSIFICACAO_ITEM_NFE = M.ID_CLASSIFICACAO_ITEM_NFE
  LEFT JOIN KORVA_VEN.GRUPO_PICKING GP ON GP.ID_GRUPO_PICKING = M.ID_GRUPO_PICKING;

-- Derived rows, without keys of their own. The list reads one kind and
-- situation in the order of this index (material, then product).
CREATE TABLE korva_mat.lista_material_guardada AS SELECT * FROM korva_mat.v_lista_material WITH NO DATA;
CREATE INDEX lista_material_guardada_ordem ON korva_mat.lista_material_guardada
  (tipo_material, situacao, codigo_material, codigo_produto);
CREATE INDEX lista_material_guardada_material ON korva_mat.lista_material_guardada (codigo_material);

-- Makes the rows of the given materials again (null: of every material).
-- Concurrent writers of one material's rows go one after the other, on the
-- material's row (NO KEY: a foreign key's check on it does not wait): the
-- later one's statements then see the earlier one's rows, and replace them.
-- A few materials are made by the kept plan, through the indexes; many (a
-- bulk write) by a plan for their number, which joins the registers whole.
-- The few by the indexes whatever the statistics say: the kept plan, made
-- while the rows were analysed empty (after a load), read all of them for
-- each material (12 against 1 ms a write on 50 000). The joins are planned in the order written (material first): planning all
-- their orders took about a third of a second, paid by every session's first write.
CREATE FUNCTION korva_mat.guarda_lista_material(p_materiais bigint[]) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET plan_cache_mode = force_generic_plan
SET join_collapse_limit = 1
SET from_collapse_limit = 1
SET enable_seqscan = off
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF p_materiais IS NULL THEN
    PERFORM set_config('enable_seqscan', 'on', true);
    LOCK TABLE korva_mat.lista_material_guardada IN EXCLUSIVE MODE;
    DELETE FROM korva_mat.lista_material_guardada;
    INSERT INTO korva_mat.lista_material_guardada
    SELECT * FROM korva_mat.v_lista_material V ORDER BY V.codigo_material, V.codigo_produto;
    RETURN;
  END IF;
  PERFORM 1 FROM korva_mat.material M WHERE M.codigo_material = ANY (p_materiais)
    ORDER BY M.codigo_material FOR NO KEY UPDATE;
  DELETE FROM korva_mat.lista_material_guardada G WHERE G.codigo_material = ANY (p_materiais);
  IF cardinality(p_materiais) <= 500 THEN
    INSERT INTO korva_mat.lista_material_guardada
    SELECT * FROM korva_mat.v_lista_material V WHERE V.codigo_material = ANY (p_materiais);
  ELSE
    -- Joined whole, in any order: a bulk load's rows have no statistics
    -- yet, and the planner, taking the tables for empty, joined 50 000
    -- materials by loops (minutes).
    PERFORM set_config('join_collapse_limit', '8', true), set_config('from_collapse_limit', '8', true),
            set_config('enable_nestloop', 'off', true), set_config('enable_seqscan', 'on', true);
    EXECUTE 'INSERT INTO korva_mat.lista_material_guardada
             SELECT * FROM korva_mat.v_lista_material V WHERE V.codigo_material IN (SELECT unnest($1))
              ORDER BY V.codigo_material, V.codigo_produto'
      USING p_materiais;
  END IF;
END;
$$;
REVOKE ALL ON FUNCTION korva_mat.guarda_lista_material(bigint[]) FROM PUBLIC;

-- One trigger function per relation, by statement, over its written rows
-- ("novas", "velhas"): a query over "linhas" (rows of the relation) gives
-- the materials whose rows they make; for an update, the rows are those whose
-- shown columns (with the keys the query joins on) changed, when the
-- relation gives them, so that an update of nothing shown makes nothing
-- again. Static statements, whose plans the session keeps: built as text
-- each time they cost the write about a millisecond more. As the tables'
-- owner, who alone writes the kept rows.
DO $$
DECLARE
  t record;
  nome text;
  alteradas text;
  -- A register's rows give the materials that point at them.
  registro constant text := 'SELECT M.codigo_material FROM korva_mat.material M JOIN linhas L ON %s';
  corpo constant text := $corpo$
CREATE FUNCTION korva_mat.%1$I() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
  v_materiais bigint[];
BEGIN
  IF TG_OP = 'TRUNCATE' THEN
    PERFORM korva_mat.guarda_lista_material(NULL);
    RETURN NULL;
  ELSIF TG_OP = 'INSERT' THEN
    WITH linhas AS (SELECT * FROM novas)
    SELECT array_agg(DISTINCT c ORDER BY c) INTO v_materiais FROM (%2$s) s(c) WHERE c IS NOT NULL;
  ELSIF TG_OP = 'DELETE' THEN
    WITH linhas AS (SELECT * FROM velhas)
    SELECT array_agg(DISTINCT c ORDER BY c) INTO v_materiais FROM (%2$s) s(c) WHERE c IS NOT NULL;
  ELSE
    WITH linhas AS (%3$s)
    SELECT array_agg(DISTINCT c ORDER BY c) INTO v_materiais FROM (%2$s) s(c) WHERE c IS NOT NULL;
  END IF;
  IF v_materiais IS NOT NULL THEN
    PERFORM korva_mat.guarda_lista_material(v_materiais);
  END IF;
  RETURN NULL;
END;
$f$;
REVOKE ALL ON FUNCTION korva_mat.%1$I() FROM PUBLIC;
$corpo$;
BEGIN
  FOR t IN SELECT * FROM (VALUES
      ('korva_mat.material', 'SELECT codigo_material FROM linhas', NULL),
      ('korva_ven.produto', 'SELECT codigo_material FROM linhas',
       'sequencial_produto, codigo_material, codigo_produto, codigo_barra, descricao, id_classificacao_fiscal,'
       ' data_criacao, usuario_criacao, data_alteracao, usuario_alteracao'),
      ('korva_mat.familia', format(registro, 'L.codigo_familia = M.codigo_familia'), 'codigo_familia, nome'),
      ('korva_mat.grupo', format(registro, 'L.codigo_familia = M.codigo_familia AND L.codigo_grupo = M.codigo_grupo'),
       'codigo_familia, codigo_grupo, nome'),
      ('korva_mat.identificacao', format(registro, 'L.codigo_identificacao = M.codigo_identificacao'),
       'codigo_identificacao, descricao'),
      ('korva_mat.almoxarifado', format(registro, 'L.codigo_almoxarifado = M.codigo_almoxarifado'),
       'codigo_almoxarifado, nome'),
      ('korva_mat.marca', format(registro, 'L.codigo_marca = M.codigo_marca'), 'codigo_marca, descricao'),
      ('korva_mat.unidade_medida', format(registro, 'L.codigo_unidade_medida = M.codigo_unidade_medida'),
       'codigo_unidade_medida, descricao'),
      -- The material's own classification and its products'.
      ('korva_fis.classificacao_fiscal',
       format(registro, 'L.id_classificacao_fiscal = M.id_classificacao_fiscal') ||
       ' UNION ALL SELECT P.codigo_material FROM korva_ven.produto P JOIN linhas L ON L.id_classificacao_fiscal = P.id_classificacao_fiscal',
       'id_classificacao_fiscal, codigo_ncm, codigo_classificacao, descricao'),
      ('korva_mat.codigo_atividade', format(registro, 'L.id_codigo_atividade = M.id_codigo_atividade'),
       'id_codigo_atividade, codigo_atividade, descricao'),
      ('korva_ven.layout_exp', format(registro, 'L.id_layout_exp = M.id_layout_exp'), 'id_layout_exp, descricao'),
      ('korva_mat.tipo_devolucao', format(registro, 'L.id_tipo_devolucao = M.tipo_devolucao_default'),
       'id_tipo_devolucao, codigo_tipo_devolucao, descricao'),
      ('korva_ven.grupo_icms', format(registro, 'L.sequencial_grupo_icms = M.sequencial_grupo_icms'),
       'sequencial_grupo_icms, codigo_grupo_icms, descricao'),
      ('korva_fis.tipo_item_efd', format(registro, 'L.id_tipo_item_efd = M.id_tipo_item_efd'),
       'id_tipo_item_efd, codigo_tipo_efd, descricao'),
      ('korva_fis.genero_item', format(registro, 'L.id_genero_item = M.id_genero_item'), 'id_genero_item, codigo, descricao'),
      ('korva_fis.classificacao_item_nfe', format(registro, 'L.id_classificacao_item_nfe = M.id_classificacao_item_nfe'),
       'id_classificacao_item_nfe, codigo, descricao'),
      ('korva_ven.grupo_picking', format(registro, 'L.id_grupo_picking = M.id_grupo_picking'), 'id_grupo_picking, descricao')
    ) v(tabela, materiais, colunas)
  LOOP
    nome := 'segue_lista_material_' || split_part(t.tabela, '.', 2);
    alteradas := CASE WHEN t.colunas IS NULL THEN 'SELECT * FROM novas UNION ALL SELECT * FROM velhas'
                      ELSE format('(SELECT %1$s FROM novas EXCEPT SELECT %1$s FROM velhas)'
                                  ' UNION ALL (SELECT %1$s FROM velhas EXCEPT SELECT %1$s FROM novas)', t.colunas) END;
    EXECUTE format(corpo, nome, t.materiais, alteradas);
    EXECUTE format('CREATE TRIGGER lista_material_insere AFTER INSERT ON %s REFERENCING NEW TABLE AS novas'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.%I()', t.tabela, nome);
    EXECUTE format('CREATE TRIGGER lista_material_altera AFTER UPDATE ON %s REFERENCING OLD TABLE AS velhas NEW TABLE AS novas'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.%I()', t.tabela, nome);
    EXECUTE format('CREATE TRIGGER lista_material_exclui AFTER DELETE ON %s REFERENCING OLD TABLE AS velhas'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.%I()', t.tabela, nome);
    EXECUTE format('CREATE TRIGGER lista_material_esvazia AFTER TRUNCATE ON %s'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.%I()', t.tabela, nome);
    EXECUTE format('ALTER TABLE %1$s ENABLE ALWAYS TRIGGER lista_material_insere, ENABLE ALWAYS TRIGGER lista_material_altera,'
                   ' ENABLE ALWAYS TRIGGER lista_material_exclui, ENABLE ALWAYS TRIGGER lista_material_esvazia', t.tabela);
  END LOOP;
END;
$$;

SELECT korva_mat.guarda_lista_material(NULL);
ANALYZE korva_mat.lista_material_guardada;
