-- The purchasing material list's figures, one routine per suggestion method,
-- which the list's templates read whole (purchasing/SugestaoCompra.cpp). The
-- figures come from the per-material sets of 201_figuras_lista_compra.sql, the
-- same the one-material routines read.
--
-- The group of a material is not joined: its foreign key to the groups, on
-- columns that are never empty, already makes it exist.
--
-- The lists themselves (korva_mat.lista_compra_a and _b, at the end) read
-- the rows kept by packages/204 and are written into the template's
-- statement; computing the figures is left to PL/pgSQL routines, for the
-- kept rows and for the lists that cannot be kept.
--
-- Why routines for the figures: their statement joins a dozen relations, and planning
-- it took 3-9 ms per opening, more than running it on a supplier of 500
-- materials; the screen opens it again on every filter click. A PL/pgSQL
-- routine plans its query once per session and keeps the plan: the
-- "0 means any" brand, family and group filters are applied above the joins
-- (after OFFSET 0), so that the one kept plan, made without their values,
-- still joins the whole sets by hash as the planner would for "any" (with
-- the filters among the joins it guessed one row and joined by loops, minutes
-- on a large supplier). The filters then cost a read of the supplier's other
-- materials' figures, no more than an unfiltered list.
-- Measured on bench/purchasing (loaded machine): planning 3.8-9.0 ms per
-- opening of the whole statement, 0.1-0.3 ms for the statement over the
-- routine; the deep shape's method B list from 4.6 to 2.5 times its plain read.

-- The suppliers whose links count: the supplier itself, or with p_matriz = 1
-- every supplier of the same CGC together with those of the same CGC_MATRIZ.
CREATE OR REPLACE FUNCTION korva_mat.fornecedores_conjunto(p_fornecedor bigint, p_matriz integer)
RETURNS TABLE (codigo_fornecedor bigint) LANGUAGE sql STABLE AS $$
  SELECT FS.CODIGO_FORNECEDOR
    FROM KORVA_MAT.FORNECEDOR FS, KORVA_MAT.FORNECEDOR FA
   WHERE FA.CODIGO_FORNECEDOR = p_fornecedor
     AND (FS.CODIGO_FORNECEDOR = FA.CODIGO_FORNECEDOR
          OR (p_matriz = 1 AND (FS.CGC = FA.CGC OR FS.CGC_MATRIZ = FA.CGC_MATRIZ)));
$$;

-- The materials linked to the suppliers of that set.
CREATE OR REPLACE FUNCTION korva_mat.materiais_fornecedores(p_fornecedor bigint, p_matriz integer)
RETURNS TABLE (codigo_material bigint) LANGUAGE sql STABLE AS $$
  SELECT MF.CODIGO_MATERIAL
    FROM KORVA_MAT.MATERIAL_FORNECEDOR MF
   WHERE MF.CODIGO_FORNECEDOR IN (SELECT FS.CODIGO_FORNECEDOR FROM korva_mat.fornecedores_conjunto(p_fornecedor, p_matriz) FS);
$$;

-- The supplier each computed row is kept under (schema/110): with a supplier
-- set, that supplier for each of the set's materials (the rows are listed
-- at once, not kept); without one, every link of every material, or of the
-- given materials (p_materiais, which then is the only filter).
CREATE OR REPLACE FUNCTION korva_mat.ligacoes_lista_compra(p_fornecedor bigint, p_matriz integer, p_materiais bigint[])
RETURNS TABLE (codigo_fornecedor bigint, codigo_material bigint) LANGUAGE sql STABLE AS $$
  SELECT DISTINCT MF.CODIGO_FORNECEDOR, MF.CODIGO_MATERIAL
    FROM KORVA_MAT.MATERIAL_FORNECEDOR MF
   WHERE p_fornecedor IS NULL AND p_materiais IS NULL
  UNION ALL
  SELECT DISTINCT MF.CODIGO_FORNECEDOR, MF.CODIGO_MATERIAL
    FROM KORVA_MAT.MATERIAL_FORNECEDOR MF
   WHERE p_materiais IS NOT NULL AND MF.CODIGO_MATERIAL = ANY (p_materiais)
  UNION ALL
  SELECT DISTINCT p_fornecedor, S.CODIGO_MATERIAL
    FROM korva_mat.materiais_fornecedores(p_fornecedor, p_matriz) S
   WHERE p_fornecedor IS NOT NULL AND p_materiais IS NULL;
$$;

-- What the company's sent, open orders still have to receive of each material.
CREATE OR REPLACE FUNCTION korva_mat.compras_pendentes(p_empresa integer)
RETURNS TABLE (codigo_material bigint, compras_pendentes numeric) LANGUAGE sql STABLE AS $$
  SELECT IC.CODIGO_MATERIAL, SUM(IC.QUANTIDADE - IC.QUANTIDADE_RECEBIDA)
    FROM KORVA_MAT.ITEM_COMPRA IC
    JOIN KORVA_MAT.ORDEM_COMPRA OC ON OC.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA
                                  AND OC.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA
   WHERE IC.QUANTIDADE_RECEBIDA < IC.QUANTIDADE
     AND OC.DATA_BAIXA IS NULL
     AND OC.ENVIADA = 1
     AND OC.CODIGO_EMPRESA = p_empresa
   GROUP BY IC.CODIGO_MATERIAL;
$$;

-- Brand, family and group, 0 meaning any. A material without a brand stays in
-- the list when no brand is chosen. Each a choice between the two tests, not
-- a comparison with a column or the value: planned without the values (the
-- lists keep one plan), the planner takes such a comparison for one row in
-- two hundred, and the three for one row of the whole list, which it then
-- read by the wrong index and sorted (0.3 ms for 500 rows).
CREATE OR REPLACE FUNCTION korva_mat.filtro_lista_compra(p_marca bigint, p_familia bigint, p_grupo bigint,
                                                          p_marca_escolhida bigint, p_familia_escolhida bigint,
                                                          p_grupo_escolhido bigint)
RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_marca_escolhida WHEN 0 THEN true ELSE coalesce(p_marca, 0) = p_marca_escolhida END
     AND CASE p_familia_escolhida WHEN 0 THEN p_familia IS NOT NULL ELSE p_familia = p_familia_escolhida END
     AND CASE p_grupo_escolhido WHEN 0 THEN p_grupo IS NOT NULL ELSE p_grupo = p_grupo_escolhido END;
$$;

-- What the company's sent, open orders still have to receive of one material.
CREATE OR REPLACE FUNCTION korva_mat.compras_pendentes_material(p_material bigint, p_empresa integer)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(IC.QUANTIDADE - IC.QUANTIDADE_RECEBIDA), 0)
    FROM KORVA_MAT.ITEM_COMPRA IC
    JOIN KORVA_MAT.ORDEM_COMPRA OC ON OC.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA
                                  AND OC.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA
   WHERE IC.CODIGO_MATERIAL = p_material
     AND IC.QUANTIDADE_RECEBIDA < IC.QUANTIDADE
     AND OC.DATA_BAIXA IS NULL
     AND OC.ENVIADA = 1
     AND OC.CODIGO_EMPRESA = p_empresa;
$$;

-- Each method's rows of the company's materials, in the columns of the kept
-- rows (schema/109, once per supplier link as schema/110 keeps them): the
-- figures and what the template showed computed from
-- them (purchasing/SugestaoCompra.cpp). By one of two roads: with p_materiais
-- null, joining the per-material sets whole, for every material or those of
-- a supplier set (p_fornecedor null: every material); otherwise, for those few materials
-- (changed since their rows were kept), by the one-material routines, which
-- read each figure from the index instead of building the whole sets. The
-- planner drops the road not taken (a constant null) or skips it when run.
-- Both give the same figures (tests/purchasing/FigurasListaTest.cpp).
-- p_dia: today, which the kept rows are stamped with.
CREATE OR REPLACE FUNCTION korva_mat.calcula_lista_compra_a(p_empresa integer, p_fornecedor bigint, p_matriz integer,
                                                             p_materiais bigint[], p_dia timestamp,
                                                             p_primeira_data timestamp, p_ultimo_dia timestamp)
RETURNS SETOF korva_mat.lista_compra_guardada_a LANGUAGE sql STABLE AS $$
  SELECT A.*,
         CASE WHEN SIGN((A.MEDIA_CONSUMO * 2) - A.ESTOQUE_ATUAL) = -1 THEN 0
              ELSE (A.MEDIA_CONSUMO * 2) - A.ESTOQUE_ATUAL END,
         A.MEDIA_CONSUMO * 2,
         LG.CODIGO_FORNECEDOR
    FROM (SELECT p_empresa::bigint CODIGO_EMPRESA, M.CODIGO_MATERIAL, M.CODIGO_MARCA, M.CODIGO_FAMILIA, M.CODIGO_GRUPO,
                   M.NOME, M.TIPO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA, M.PESO_BRUTO, M.PESO_LIQUIDO, M.PRECO_PRAZO, M.SITUACAO,
                   coalesce(EA.QUANTIDADE, 0) ESTOQUE_ATUAL, E.ESTOQUE_MINIMO, coalesce(CM.MEDIA, 0) MEDIA_CONSUMO,
                   F.LOTE_VALIDADE_COMPRA, coalesce(PC.COMPRAS_PENDENTES, 0) COMPRAS_PENDENTES
              FROM KORVA_MAT.MATERIAL M
              JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO
              JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
              LEFT JOIN korva_mat.compras_pendentes(p_empresa) PC ON PC.CODIGO_MATERIAL = M.CODIGO_MATERIAL
              LEFT JOIN KORVA_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                                           AND E.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO
              LEFT JOIN KORVA_MAT.ESTOQUES_EM(p_dia, p_empresa) EA ON EA.CODIGO_MATERIAL = M.CODIGO_MATERIAL
              LEFT JOIN KORVA_MAT.CONSUMOS_MEDIOS_PERIODO_MES(p_primeira_data, p_ultimo_dia, 3) CM
                     ON CM.CODIGO_MATERIAL = M.CODIGO_MATERIAL
             WHERE p_materiais IS NULL
               AND I.COMPRA = 1
               AND M.FORMA_COMPRA = 'DI'
               AND (p_fornecedor IS NULL
                    OR M.CODIGO_MATERIAL IN (SELECT MF.CODIGO_MATERIAL FROM korva_mat.materiais_fornecedores(p_fornecedor, p_matriz) MF))
            UNION ALL
            SELECT p_empresa::bigint, M.CODIGO_MATERIAL, M.CODIGO_MARCA, M.CODIGO_FAMILIA, M.CODIGO_GRUPO,
                   M.NOME, M.TIPO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA, M.PESO_BRUTO, M.PESO_LIQUIDO, M.PRECO_PRAZO, M.SITUACAO,
                   korva_mat.estoque_atual(M.CODIGO_MATERIAL, p_dia, p_empresa), E.ESTOQUE_MINIMO,
                   korva_mat.consumo_medio_periodo_mes(M.CODIGO_MATERIAL, p_primeira_data, p_ultimo_dia, 3), F.LOTE_VALIDADE_COMPRA,
                   korva_mat.compras_pendentes_material(M.CODIGO_MATERIAL, p_empresa)
              FROM KORVA_MAT.MATERIAL M
              JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO
              JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
              LEFT JOIN KORVA_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                                           AND E.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO
             WHERE M.CODIGO_MATERIAL = ANY (p_materiais)
               AND I.COMPRA = 1
               AND M.FORMA_COMPRA = 'DI') A
    JOIN korva_mat.ligacoes_lista_compra(p_fornecedor, p_matriz, p_materiais) LG ON LG.CODIGO_MATERIAL = A.CODIGO_MATERIAL;
$$;

-- Method B, over the company's period (p_inicio to p_fim): the figures, then
-- from them the template's coverage, suggestion and weekly projections
-- (purchasing/SugestaoCompra.cpp shows them as they come). Blocked materials
-- are left out.
CREATE OR REPLACE FUNCTION korva_mat.calcula_lista_compra_b(p_empresa integer, p_fornecedor bigint, p_matriz integer,
                                                             p_materiais bigint[], p_dia timestamp,
                                                             p_inicio timestamp, p_fim timestamp)
RETURNS SETOF korva_mat.lista_compra_guardada_b LANGUAGE sql STABLE AS $$
  SELECT p_empresa::bigint, X.CODIGO_MATERIAL, X.CODIGO_MARCA, X.CODIGO_GRUPO, X.CODIGO_FAMILIA, X.NOME, X.TIPO_MATERIAL,
         X.LEAD_TIME, X.PESO_BRUTO, X.PESO_LIQUIDO, X.CODIGO_UNIDADE_MEDIDA, X.ESTOQUE_MINIMO,
         date_trunc('day', p_inicio), date_trunc('day', p_fim),
         X.ESTOQUE_ATUAL, X.MEDIA_CONSUMO, X.SALDO_ESTOQUE, X.COMPRAS_PENDENTES, X.LOTE_VALIDADE_COMPRA,
         X.SALDO_ESTOQUE / CASE WHEN X.MEDIA_CONSUMO = 0 THEN 1 ELSE X.MEDIA_CONSUMO END,
         CASE WHEN coalesce(round(X.ESTOQUE_ATUAL - X.ESTOQUE_MINIMO + X.COMPRAS_PENDENTES, 0), 0) >= 0 THEN 0
              WHEN round(X.ESTOQUE_ATUAL - X.ESTOQUE_MINIMO + X.COMPRAS_PENDENTES, -1) = 0
                   THEN abs(round(X.ESTOQUE_ATUAL - X.ESTOQUE_MINIMO + X.COMPRAS_PENDENTES, 0))
              ELSE abs(round(X.ESTOQUE_ATUAL - X.ESTOQUE_MINIMO + X.COMPRAS_PENDENTES, -1)) END,
         X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 7, X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 14,
         X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 21, X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 28,
         X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 35, X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 42,
         X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 49, X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 56,
         LG.CODIGO_FORNECEDOR
    FROM (SELECT V.CODIGO_MATERIAL, V.CODIGO_MARCA, V.CODIGO_GRUPO, V.CODIGO_FAMILIA, V.NOME, V.TIPO_MATERIAL,
                 V.LEAD_TIME, V.PESO_BRUTO, V.PESO_LIQUIDO, V.CODIGO_UNIDADE_MEDIDA, V.ESTOQUE_MINIMO,
                 V.ESTOQUE_DIA - V.ESTOQUE_VENDIDO ESTOQUE_ATUAL,
                 coalesce(CASE WHEN V.DIAS_PERIODO > 0 THEN V.CONSUMO_PERIODO / V.DIAS_PERIODO END, 0) MEDIA_CONSUMO,
                 V.ESTOQUE_PERIODO_CONSUMO - V.ESTOQUE_VENDIDO SALDO_ESTOQUE,
                 V.COMPRAS_PENDENTES, V.LOTE_VALIDADE_COMPRA
            FROM (SELECT M.CODIGO_MATERIAL, M.CODIGO_MARCA, M.CODIGO_GRUPO, M.CODIGO_FAMILIA, M.NOME, M.TIPO_MATERIAL,
                         M.LEAD_TIME, M.PESO_BRUTO, M.PESO_LIQUIDO, M.CODIGO_UNIDADE_MEDIDA, E.ESTOQUE_MINIMO,
                         coalesce(EH.QUANTIDADE, 0) ESTOQUE_DIA,
                         coalesce(EP.QUANTIDADE, 0) ESTOQUE_PERIODO_CONSUMO,
                         coalesce(EV.QUANTIDADE, 0) ESTOQUE_VENDIDO,
                         CP.QUANTIDADE CONSUMO_PERIODO,
                         extract(epoch FROM (p_fim - p_inicio)) / 86400 DIAS_PERIODO,
                         coalesce(PC.COMPRAS_PENDENTES, 0) COMPRAS_PENDENTES,
                         F.LOTE_VALIDADE_COMPRA
                    FROM KORVA_MAT.MATERIAL M
                    JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO
                    JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
                    LEFT JOIN korva_mat.compras_pendentes(p_empresa) PC ON PC.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                    LEFT JOIN KORVA_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                                                 AND E.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO
                    LEFT JOIN KORVA_MAT.ESTOQUES_EM(p_dia, p_empresa) EH ON EH.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                    LEFT JOIN KORVA_MAT.ESTOQUES_EM(p_fim, p_empresa) EP ON EP.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                    LEFT JOIN PKG_PEDIDO.ESTOQUES_VENDIDOS(p_empresa) EV ON EV.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                    LEFT JOIN KORVA_MAT.CONSUMOS_NO_PERIODO(p_inicio, p_fim) CP ON CP.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                   WHERE p_materiais IS NULL
                     AND I.COMPRA = 1
                     AND M.FORMA_COMPRA = 'DI'
                     AND (p_fornecedor IS NULL
                          OR M.CODIGO_MATERIAL IN (SELECT MF.CODIGO_MATERIAL
                                                     FROM korva_mat.materiais_fornecedores(p_fornecedor, p_matriz) MF))
                     AND NOT EXISTS (SELECT 1 FROM KORVA.SITUACOES_BLOQUEIO_MATERIAL() B
                                      WHERE B.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND B.TIPO = 'B')
                  UNION ALL
                  SELECT M.CODIGO_MATERIAL, M.CODIGO_MARCA, M.CODIGO_GRUPO, M.CODIGO_FAMILIA, M.NOME, M.TIPO_MATERIAL,
                         M.LEAD_TIME, M.PESO_BRUTO, M.PESO_LIQUIDO, M.CODIGO_UNIDADE_MEDIDA, E.ESTOQUE_MINIMO,
                         korva_mat.estoque_atual(M.CODIGO_MATERIAL, p_dia, p_empresa),
                         korva_mat.estoque_atual(M.CODIGO_MATERIAL, p_fim, p_empresa),
                         pkg_pedido.estoque_vendido(M.CODIGO_MATERIAL, p_empresa),
                         korva_mat.consumo_no_periodo(M.CODIGO_MATERIAL, p_inicio, p_fim),
                         extract(epoch FROM (p_fim - p_inicio)) / 86400,
                         korva_mat.compras_pendentes_material(M.CODIGO_MATERIAL, p_empresa),
                         F.LOTE_VALIDADE_COMPRA
                    FROM KORVA_MAT.MATERIAL M
                    JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO
                    JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
                    LEFT JOIN KORVA_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                                                 AND E.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO
                   WHERE M.CODIGO_MATERIAL = ANY (p_materiais)
                     AND I.COMPRA = 1
                     AND M.FORMA_COMPRA = 'DI'
                     AND korva.verifica_bloqueio(M.CODIGO_MATERIAL, 'M') = 'D') V) X
    JOIN korva_mat.ligacoes_lista_compra(p_fornecedor, p_matriz, p_materiais) LG ON LG.CODIGO_MATERIAL = X.CODIGO_MATERIAL;
$$;

-- Whether the company's kept rows of a method are up to date for today and
-- the dates (method A: the first day of the three months and the last;
-- method B: the company's period, kept only with both ends: an open end is
-- now, to the second), as the calling statement sees the database: nothing
-- written since (no marks, nothing pending) and stamped for them. It writes
-- nothing: bringing the rows up to date is korva_mat.guarda_lista_compra's
-- (packages/204), in statements of their own. Method B takes no dates.
-- One row, in plain SQL, which the server writes into the list's statement:
-- as a PL/pgSQL routine each call cost about 0.1 ms, as much as reading a
-- hundred kept rows. Its names are qualified, as the statement's session
-- may look for them elsewhere. The last day of the third month is LAST_DAY's
-- own text (the one lista_compra_a_atualizada stamps the rows with): called,
-- its SQL body was planned again at every opening of a kept plan (0.2 ms).
DROP FUNCTION IF EXISTS korva_mat.lista_compra_em_dia(varchar, integer, timestamp, timestamp);
CREATE OR REPLACE FUNCTION korva_mat.lista_compra_em_dia(p_metodo varchar, p_empresa integer,
                                                          p_primeira_data timestamp, p_terceira_data timestamp)
RETURNS TABLE (em_dia boolean) LANGUAGE sql STABLE AS $$
  SELECT NOT EXISTS (SELECT 1 FROM korva_mat.lista_compra_marca)
     AND NOT EXISTS (SELECT 1 FROM korva_mat.lista_compra_pendente p
                      WHERE p.codigo_empresa = p_empresa AND p.metodo = p_metodo)
     AND EXISTS (SELECT 1 FROM korva_mat.lista_compra_estado e
                  WHERE e.codigo_empresa = p_empresa AND e.metodo = p_metodo AND e.completa
                    AND e.dia = oracle.trunc(oracle.sysdate())
                    AND CASE WHEN p_metodo = 'A'
                             THEN e.data1 = p_primeira_data
                                  AND e.data2 = (date_trunc('MONTH', p_terceira_data::timestamptz) + INTERVAL '1 MONTH - 1 day'
                                                 + p_terceira_data::timestamptz::time)::oracle.date
                             ELSE EXISTS (SELECT 1 FROM korva_mat.parametro_materiais pm
                                           WHERE pm.codigo_empresa = p_empresa
                                             AND pm.periodo_consumo_inicial = e.data1
                                             AND pm.periodo_consumo_final = e.data2) END);
$$;

-- The lists when their kept rows are not up to date, or with the suppliers
-- of the same CGC: brought up to date (korva_mat.guarda_lista_compra,
-- packages/204) and read, or, where they cannot be kept (another session is
-- bringing them up to date, a read-only or repeatable-read transaction, a
-- screen without a company or the three months, an open-ended period),
-- computed for the supplier set alone. With the suppliers of the same CGC
-- each material once, under the first supplier of the set linked to it.
CREATE OR REPLACE FUNCTION korva_mat.lista_compra_a_atualizada(p_fornecedor bigint, p_matriz integer, p_marca bigint,
                                                                p_familia bigint, p_grupo bigint, p_empresa integer,
                                                                p_primeira_data timestamp, p_segunda_data timestamp,
                                                                p_terceira_data timestamp)
RETURNS SETOF korva_mat.linha_lista_compra_a LANGUAGE plpgsql VOLATILE ROWS 100
SET plan_cache_mode = force_generic_plan
SET search_path = oracle, pg_catalog, public AS $$
DECLARE
  v_dia timestamp := TRUNC(SYSDATE());
  -- The last day as a value of its own: the consumption's whole-month test
  -- over it is then inlined, not run as a routine call on every opening.
  v_ultimo_dia timestamp := LAST_DAY(p_terceira_data);
BEGIN
  IF p_empresa IS NOT NULL AND p_primeira_data IS NOT NULL AND v_ultimo_dia IS NOT NULL
     AND korva_mat.guarda_lista_compra('A', p_empresa, v_dia, p_primeira_data, v_ultimo_dia) THEN
    IF p_matriz = 1 THEN
      RETURN QUERY
      SELECT L.CODIGO_MATERIAL, L.NOME, L.TIPO_MATERIAL, L.CODIGO_UNIDADE_MEDIDA, L.PESO_BRUTO, L.PESO_LIQUIDO,
         L.PRECO_PRAZO, L.SITUACAO, L.ESTOQUE_ATUAL, L.ESTOQUE_MINIMO, L.MEDIA_CONSUMO, L.LOTE_VALIDADE_COMPRA,
         L.COMPRAS_PENDENTES, p_empresa, p_primeira_data::timestamp(0), p_segunda_data::timestamp(0),
         p_terceira_data::timestamp(0), L.SUGESTAO_COMPRA, L.GIRO
    FROM KORVA_MAT.LISTA_COMPRA_GUARDADA_A L
   WHERE L.CODIGO_EMPRESA = p_empresa
     AND L.CODIGO_FORNECEDOR IN (SELECT S.CODIGO_FORNECEDOR FROM korva_mat.fornecedores_conjunto(p_fornecedor, p_matriz) S)
     AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.LISTA_COMPRA_GUARDADA_A O
                      WHERE O.CODIGO_EMPRESA = L.CODIGO_EMPRESA AND O.CODIGO_MATERIAL = L.CODIGO_MATERIAL
                        AND O.CODIGO_FORNECEDOR < L.CODIGO_FORNECEDOR
                        AND O.CODIGO_FORNECEDOR IN (SELECT S.CODIGO_FORNECEDOR
                                                      FROM korva_mat.fornecedores_conjunto(p_fornecedor, p_matriz) S))
     AND korva_mat.filtro_lista_compra(L.CODIGO_MARCA, L.CODIGO_FAMILIA, L.CODIGO_GRUPO, p_marca, p_familia, p_grupo);
    ELSE
      RETURN QUERY
      SELECT * FROM korva_mat.lista_compra_a(p_fornecedor, p_matriz, p_marca, p_familia, p_grupo, p_empresa,
                                             p_primeira_data, p_segunda_data, p_terceira_data, true);
    END IF;
    RETURN;
  END IF;
  RETURN QUERY
  SELECT L.CODIGO_MATERIAL, L.NOME, L.TIPO_MATERIAL, L.CODIGO_UNIDADE_MEDIDA, L.PESO_BRUTO, L.PESO_LIQUIDO,
         L.PRECO_PRAZO, L.SITUACAO, L.ESTOQUE_ATUAL, L.ESTOQUE_MINIMO, L.MEDIA_CONSUMO, L.LOTE_VALIDADE_COMPRA,
         L.COMPRAS_PENDENTES, p_empresa, p_primeira_data::timestamp(0), p_segunda_data::timestamp(0),
         p_terceira_data::timestamp(0), L.SUGESTAO_COMPRA, L.GIRO
    FROM (SELECT C.* FROM korva_mat.calcula_lista_compra_a(p_empresa, p_fornecedor, p_matriz, NULL, v_dia,
                                                           p_primeira_data, v_ultimo_dia) C
          OFFSET 0) L
   WHERE korva_mat.filtro_lista_compra(L.CODIGO_MARCA, L.CODIGO_FAMILIA, L.CODIGO_GRUPO, p_marca, p_familia, p_grupo);
END;
$$;

-- Method B: nothing for a company without purchasing parameters; the period's
-- ends, empty ones being now, read once.
CREATE OR REPLACE FUNCTION korva_mat.lista_compra_b_atualizada(p_fornecedor bigint, p_matriz integer, p_marca bigint,
                                                                p_familia bigint, p_grupo bigint, p_empresa integer)
RETURNS SETOF korva_mat.linha_lista_compra_b LANGUAGE plpgsql VOLATILE ROWS 100
SET plan_cache_mode = force_generic_plan
SET enable_nestloop = off
SET search_path = oracle, pg_catalog, public AS $$
DECLARE
  v_dia timestamp := TRUNC(SYSDATE());
  v_inicio timestamp;
  v_fim timestamp;
  v_aberto boolean;
BEGIN
  SELECT NVL(P.PERIODO_CONSUMO_INICIAL, SYSDATE()::timestamp(0)), NVL(P.PERIODO_CONSUMO_FINAL, SYSDATE()::timestamp(0)),
         P.PERIODO_CONSUMO_INICIAL IS NULL OR P.PERIODO_CONSUMO_FINAL IS NULL
    INTO v_inicio, v_fim, v_aberto
    FROM KORVA_MAT.PARAMETRO_MATERIAIS P
   WHERE P.CODIGO_EMPRESA = p_empresa;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF NOT v_aberto AND korva_mat.guarda_lista_compra('B', p_empresa, v_dia, v_inicio, v_fim) THEN
    IF p_matriz = 1 THEN
      RETURN QUERY
      SELECT V.CODIGO_MATERIAL, V.CODIGO_GRUPO, V.CODIGO_FAMILIA, V.NOME, V.TIPO_MATERIAL,
         V.LEAD_TIME, V.PESO_BRUTO, V.PESO_LIQUIDO, V.CODIGO_UNIDADE_MEDIDA, V.ESTOQUE_MINIMO,
         V.PERIODO_CONSUMO_INICIAL, V.PERIODO_CONSUMO_FINAL, V.ESTOQUE_ATUAL, V.MEDIA_CONSUMO, V.SALDO_ESTOQUE,
         V.COMPRAS_PENDENTES, V.LOTE_VALIDADE_COMPRA, V.COBERTURA, V.SUGESTAO_COMPRA,
         V.SEMANA1, V.SEMANA2, V.SEMANA3, V.SEMANA4, V.SEMANA5, V.SEMANA6, V.SEMANA7, V.SEMANA8
    FROM KORVA_MAT.LISTA_COMPRA_GUARDADA_B V
   WHERE V.CODIGO_EMPRESA = p_empresa
     AND V.CODIGO_FORNECEDOR IN (SELECT S.CODIGO_FORNECEDOR FROM korva_mat.fornecedores_conjunto(p_fornecedor, p_matriz) S)
     AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.LISTA_COMPRA_GUARDADA_B O
                      WHERE O.CODIGO_EMPRESA = V.CODIGO_EMPRESA AND O.CODIGO_MATERIAL = V.CODIGO_MATERIAL
                        AND O.CODIGO_FORNECEDOR < V.CODIGO_FORNECEDOR
                        AND O.CODIGO_FORNECEDOR IN (SELECT S.CODIGO_FORNECEDOR
                                                      FROM korva_mat.fornecedores_conjunto(p_fornecedor, p_matriz) S))
     AND korva_mat.filtro_lista_compra(V.CODIGO_MARCA, V.CODIGO_FAMILIA, V.CODIGO_GRUPO, p_marca, p_familia, p_grupo);
    ELSE
      RETURN QUERY
      SELECT * FROM korva_mat.lista_compra_b(p_fornecedor, p_matriz, p_marca, p_familia, p_grupo, p_empresa, true);
    END IF;
    RETURN;
  END IF;
  RETURN QUERY
  SELECT V.CODIGO_MATERIAL, V.CODIGO_GRUPO, V.CODIGO_FAMILIA, V.NOME, V.TIPO_MATERIAL,
         V.LEAD_TIME, V.PESO_BRUTO, V.PESO_LIQUIDO, V.CODIGO_UNIDADE_MEDIDA, V.ESTOQUE_MINIMO,
         V.PERIODO_CONSUMO_INICIAL, V.PERIODO_CONSUMO_FINAL, V.ESTOQUE_ATUAL, V.MEDIA_CONSUMO, V.SALDO_ESTOQUE,
         V.COMPRAS_PENDENTES, V.LOTE_VALIDADE_COMPRA, V.COBERTURA, V.SUGESTAO_COMPRA,
         V.SEMANA1, V.SEMANA2, V.SEMANA3, V.SEMANA4, V.SEMANA5, V.SEMANA6, V.SEMANA7, V.SEMANA8
    FROM (SELECT C.* FROM korva_mat.calcula_lista_compra_b(p_empresa, p_fornecedor, p_matriz, NULL, v_dia, v_inicio, v_fim) C
          OFFSET 0) V
   WHERE korva_mat.filtro_lista_compra(V.CODIGO_MARCA, V.CODIGO_FAMILIA, V.CODIGO_GRUPO, p_marca, p_familia, p_grupo);
END;
$$;

-- The lists the templates read (purchasing/SugestaoCompra.cpp): the
-- supplier's kept rows when they are up to date (p_atualizadas: the caller
-- has just brought them up to date), otherwise what the routines above
-- return. Plain SQL, which the server writes into the template's statement:
-- reading up-to-date rows is then a range of the kept rows' index in the
-- list's order (method A by material, B by family, group and material, with
-- or without the template's ordering line), with nothing joined, sorted or
-- copied on the way; a routine's rows were copied into a result of its own
-- and sorted again (bench/purchasing: the lists of 5 000 materials went from
-- 1.4 to 1.15 times a plain read of their result). Whether the rows are up
-- to date is asked in the statement's own snapshot, the one that reads them,
-- once for both branches (D); the routines bring them up to date in
-- statements of their own, which see what they wrote.
DROP FUNCTION IF EXISTS korva_mat.lista_compra_a(bigint, integer, bigint, bigint, bigint, integer, timestamp, timestamp, timestamp);
CREATE OR REPLACE FUNCTION korva_mat.lista_compra_a(p_fornecedor bigint, p_matriz integer, p_marca bigint,
                                                     p_familia bigint, p_grupo bigint, p_empresa integer,
                                                     p_primeira_data timestamp, p_segunda_data timestamp,
                                                     p_terceira_data timestamp, p_atualizadas boolean DEFAULT false)
RETURNS SETOF korva_mat.linha_lista_compra_a LANGUAGE sql STABLE AS $$
  WITH D AS MATERIALIZED (SELECT p_atualizadas OR E.EM_DIA EM_DIA
                            FROM korva_mat.lista_compra_em_dia('A', p_empresa, p_primeira_data, p_terceira_data) E)
  (SELECT L.CODIGO_MATERIAL, L.NOME, L.TIPO_MATERIAL, L.CODIGO_UNIDADE_MEDIDA, L.PESO_BRUTO, L.PESO_LIQUIDO,
         L.PRECO_PRAZO, L.SITUACAO, L.ESTOQUE_ATUAL, L.ESTOQUE_MINIMO, L.MEDIA_CONSUMO, L.LOTE_VALIDADE_COMPRA,
         L.COMPRAS_PENDENTES, p_empresa, p_primeira_data::timestamp(0), p_segunda_data::timestamp(0),
         p_terceira_data::timestamp(0), L.SUGESTAO_COMPRA, L.GIRO
     FROM KORVA_MAT.LISTA_COMPRA_GUARDADA_A L
    WHERE L.CODIGO_EMPRESA = p_empresa
      AND L.CODIGO_FORNECEDOR = p_fornecedor
      AND korva_mat.filtro_lista_compra(L.CODIGO_MARCA, L.CODIGO_FAMILIA, L.CODIGO_GRUPO, p_marca, p_familia, p_grupo)
      AND p_matriz IS DISTINCT FROM 1
      AND (SELECT D.EM_DIA FROM D)
    ORDER BY L.CODIGO_MATERIAL)
  UNION ALL
  (SELECT C.* FROM korva_mat.lista_compra_a_atualizada(p_fornecedor, p_matriz, p_marca, p_familia, p_grupo, p_empresa,
                                                      p_primeira_data, p_segunda_data, p_terceira_data) C
    WHERE NOT p_atualizadas
      AND (p_matriz = 1 OR NOT (SELECT D.EM_DIA FROM D))
    ORDER BY C.CODIGO_MATERIAL)
  ORDER BY 1;
$$;

DROP FUNCTION IF EXISTS korva_mat.lista_compra_b(bigint, integer, bigint, bigint, bigint, integer);
CREATE OR REPLACE FUNCTION korva_mat.lista_compra_b(p_fornecedor bigint, p_matriz integer, p_marca bigint,
                                                     p_familia bigint, p_grupo bigint, p_empresa integer,
                                                     p_atualizadas boolean DEFAULT false)
RETURNS SETOF korva_mat.linha_lista_compra_b LANGUAGE sql STABLE AS $$
  WITH D AS MATERIALIZED (SELECT p_atualizadas OR E.EM_DIA EM_DIA FROM korva_mat.lista_compra_em_dia('B', p_empresa, NULL, NULL) E)
  (SELECT V.CODIGO_MATERIAL, V.CODIGO_GRUPO, V.CODIGO_FAMILIA, V.NOME, V.TIPO_MATERIAL,
         V.LEAD_TIME, V.PESO_BRUTO, V.PESO_LIQUIDO, V.CODIGO_UNIDADE_MEDIDA, V.ESTOQUE_MINIMO,
         V.PERIODO_CONSUMO_INICIAL, V.PERIODO_CONSUMO_FINAL, V.ESTOQUE_ATUAL, V.MEDIA_CONSUMO, V.SALDO_ESTOQUE,
         V.COMPRAS_PENDENTES, V.LOTE_VALIDADE_COMPRA, V.COBERTURA, V.SUGESTAO_COMPRA,
         V.SEMANA1, V.SEMANA2, V.SEMANA3, V.SEMANA4, V.SEMANA5, V.SEMANA6, V.SEMANA7, V.SEMANA8
     FROM KORVA_MAT.LISTA_COMPRA_GUARDADA_B V
    WHERE V.CODIGO_EMPRESA = p_empresa
      AND V.CODIGO_FORNECEDOR = p_fornecedor
      AND korva_mat.filtro_lista_compra(V.CODIGO_MARCA, V.CODIGO_FAMILIA, V.CODIGO_GRUPO, p_marca, p_familia, p_grupo)
      AND p_matriz IS DISTINCT FROM 1
      AND (SELECT D.EM_DIA FROM D)
    ORDER BY V.CODIGO_FAMILIA, V.CODIGO_GRUPO, V.CODIGO_MATERIAL)
  UNION ALL
  (SELECT C.* FROM korva_mat.lista_compra_b_atualizada(p_fornecedor, p_matriz, p_marca, p_familia, p_grupo, p_empresa) C
    WHERE NOT p_atualizadas
      AND (p_matriz = 1 OR NOT (SELECT D.EM_DIA FROM D))
    ORDER BY C.CODIGO_FAMILIA, C.CODIGO_GRUPO, C.CODIGO_MATERIAL)
  ORDER BY 3, 2, 1;
$$;
