-- The purchasing material list's figures, one routine per suggestion method,
-- which the list's templates read whole (purchasing/SugestaoCompra.cpp). The
-- figures come from the per-material sets of 201_figuras_lista_compra.sql, the
-- same the one-material routines read.
--
-- The group of a material is not joined: its foreign key to the groups, on
-- columns that are never empty, already makes it exist.
--
-- Why routines: the list's statement joins a dozen relations, and planning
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

-- The materials linked to the suppliers whose links count: the supplier
-- itself, or with p_matriz = 1 every supplier of the same CGC together with
-- those of the same CGC_MATRIZ.
CREATE OR REPLACE FUNCTION korva_mat.materiais_fornecedores(p_fornecedor bigint, p_matriz integer)
RETURNS TABLE (codigo_material bigint) LANGUAGE sql STABLE AS $$
  SELECT MF.CODIGO_MATERIAL
    FROM KORVA_MAT.MATERIAL_FORNECEDOR MF
   WHERE MF.CODIGO_FORNECEDOR IN (SELECT FS.CODIGO_FORNECEDOR
                                    FROM KORVA_MAT.FORNECEDOR FS, KORVA_MAT.FORNECEDOR FA
                                   WHERE FA.CODIGO_FORNECEDOR = p_fornecedor
                                     AND (FS.CODIGO_FORNECEDOR = FA.CODIGO_FORNECEDOR
                                          OR (p_matriz = 1 AND (FS.CGC = FA.CGC OR FS.CGC_MATRIZ = FA.CGC_MATRIZ))));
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
-- the list when no brand is chosen.
CREATE OR REPLACE FUNCTION korva_mat.filtro_lista_compra(p_marca bigint, p_familia bigint, p_grupo bigint,
                                                          p_marca_escolhida bigint, p_familia_escolhida bigint,
                                                          p_grupo_escolhido bigint)
RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(p_marca, 0) = CASE p_marca_escolhida WHEN 0 THEN coalesce(p_marca, 0) ELSE p_marca_escolhida END
     AND p_familia = CASE p_familia_escolhida WHEN 0 THEN p_familia ELSE p_familia_escolhida END
     AND p_grupo = CASE p_grupo_escolhido WHEN 0 THEN p_grupo ELSE p_grupo_escolhido END;
$$;

CREATE OR REPLACE FUNCTION korva_mat.lista_compra_a(p_fornecedor bigint, p_matriz integer, p_marca bigint,
                                                     p_familia bigint, p_grupo bigint, p_empresa integer,
                                                     p_primeira_data timestamp, p_segunda_data timestamp,
                                                     p_terceira_data timestamp)
RETURNS SETOF korva_mat.linha_lista_compra_a LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan
SET search_path = oracle, pg_catalog, public AS $$
DECLARE
  -- The last day as a value of its own: the consumption's whole-month test
  -- over it is then inlined, not run as a routine call on every opening.
  v_ultimo_dia timestamp := LAST_DAY(p_terceira_data);
BEGIN
  RETURN QUERY
  SELECT L.CODIGO_MATERIAL, L.NOME, L.TIPO_MATERIAL, L.CODIGO_UNIDADE_MEDIDA, L.PESO_BRUTO, L.PESO_LIQUIDO,
         L.PRECO_PRAZO, L.SITUACAO, L.ESTOQUE_ATUAL, L.ESTOQUE_MINIMO, L.MEDIA_CONSUMO, L.LOTE_VALIDADE_COMPRA,
         L.COMPRAS_PENDENTES, p_empresa, p_primeira_data::timestamp(0), p_segunda_data::timestamp(0),
         p_terceira_data::timestamp(0)
    FROM (SELECT M.CODIGO_MATERIAL, M.NOME, M.TIPO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA,
                 M.PESO_BRUTO, M.PESO_LIQUIDO, M.PRECO_PRAZO, M.SITUACAO,
                 M.CODIGO_MARCA, M.CODIGO_FAMILIA, M.CODIGO_GRUPO,
                 NVL(EA.QUANTIDADE, 0) ESTOQUE_ATUAL,
                 E.ESTOQUE_MINIMO,
                 NVL(CM.MEDIA, 0) MEDIA_CONSUMO,
                 F.LOTE_VALIDADE_COMPRA,
                 NVL(PC.COMPRAS_PENDENTES, 0) COMPRAS_PENDENTES
            FROM KORVA_MAT.MATERIAL M
            JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO
            JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
            LEFT JOIN korva_mat.compras_pendentes(p_empresa) PC ON PC.CODIGO_MATERIAL = M.CODIGO_MATERIAL
            LEFT JOIN KORVA_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                                         AND E.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO
            LEFT JOIN KORVA_MAT.ESTOQUES_EM(TRUNC(SYSDATE()), p_empresa) EA ON EA.CODIGO_MATERIAL = M.CODIGO_MATERIAL
            LEFT JOIN KORVA_MAT.CONSUMOS_MEDIOS_PERIODO_MES(p_primeira_data, v_ultimo_dia, 3) CM
                   ON CM.CODIGO_MATERIAL = M.CODIGO_MATERIAL
           WHERE I.COMPRA = 1
             AND M.FORMA_COMPRA = 'DI'
             AND M.CODIGO_MATERIAL IN (SELECT MF.CODIGO_MATERIAL FROM korva_mat.materiais_fornecedores(p_fornecedor, p_matriz) MF)
          OFFSET 0) L
   WHERE korva_mat.filtro_lista_compra(L.CODIGO_MARCA, L.CODIGO_FAMILIA, L.CODIGO_GRUPO, p_marca, p_familia, p_grupo);
END;
$$;

-- Method B: nothing for a company without purchasing parameters; the period's
-- ends, empty ones being now, read once, so the figures of those dates are
-- joined whole. Blocked materials are left out.
-- Without its parameters' values the kept plan took the period's consumption
-- by two index reads per material: joined whole by hash instead, the routine
-- went from 73 to 58 ms for 5 000 materials (bench/purchasing, loaded
-- machine); every other join of it is by hash already.
CREATE OR REPLACE FUNCTION korva_mat.lista_compra_b(p_fornecedor bigint, p_matriz integer, p_marca bigint,
                                                     p_familia bigint, p_grupo bigint, p_empresa integer)
RETURNS SETOF korva_mat.linha_lista_compra_b LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan
SET enable_nestloop = off
SET search_path = oracle, pg_catalog, public AS $$
DECLARE
  v_inicio timestamp;
  v_fim timestamp;
BEGIN
  SELECT NVL(P.PERIODO_CONSUMO_INICIAL, SYSDATE()::timestamp(0)), NVL(P.PERIODO_CONSUMO_FINAL, SYSDATE()::timestamp(0))
    INTO v_inicio, v_fim
    FROM KORVA_MAT.PARAMETRO_MATERIAIS P
   WHERE P.CODIGO_EMPRESA = p_empresa;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT V.CODIGO_MATERIAL, V.CODIGO_GRUPO, V.CODIGO_FAMILIA, V.NOME, V.TIPO_MATERIAL,
         V.LEAD_TIME, V.PESO_BRUTO, V.PESO_LIQUIDO, V.CODIGO_UNIDADE_MEDIDA, V.ESTOQUE_MINIMO,
         TRUNC(v_inicio), TRUNC(v_fim),
         V.ESTOQUE_DIA - V.ESTOQUE_VENDIDO,
         NVL(CASE WHEN V.DIAS_PERIODO > 0 THEN V.CONSUMO_PERIODO / V.DIAS_PERIODO END, 0),
         V.ESTOQUE_PERIODO_CONSUMO - V.ESTOQUE_VENDIDO,
         V.COMPRAS_PENDENTES, V.LOTE_VALIDADE_COMPRA
    FROM (SELECT M.CODIGO_MATERIAL, M.CODIGO_GRUPO, M.CODIGO_FAMILIA, M.CODIGO_MARCA, M.NOME, M.TIPO_MATERIAL,
                 M.LEAD_TIME, M.PESO_BRUTO, M.PESO_LIQUIDO, M.CODIGO_UNIDADE_MEDIDA,
                 E.ESTOQUE_MINIMO,
                 NVL(EH.QUANTIDADE, 0) ESTOQUE_DIA,
                 NVL(EP.QUANTIDADE, 0) ESTOQUE_PERIODO_CONSUMO,
                 NVL(EV.QUANTIDADE, 0) ESTOQUE_VENDIDO,
                 CP.QUANTIDADE CONSUMO_PERIODO,
                 EXTRACT(EPOCH FROM (v_fim - v_inicio)) / 86400 DIAS_PERIODO,
                 NVL(PC.COMPRAS_PENDENTES, 0) COMPRAS_PENDENTES,
                 F.LOTE_VALIDADE_COMPRA
            FROM KORVA_MAT.MATERIAL M
            JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO
            JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
            LEFT JOIN korva_mat.compras_pendentes(p_empresa) PC ON PC.CODIGO_MATERIAL = M.CODIGO_MATERIAL
            LEFT JOIN KORVA_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                                         AND E.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO
            LEFT JOIN KORVA_MAT.ESTOQUES_EM(TRUNC(SYSDATE()), p_empresa) EH ON EH.CODIGO_MATERIAL = M.CODIGO_MATERIAL
            LEFT JOIN KORVA_MAT.ESTOQUES_EM(v_fim, p_empresa) EP ON EP.CODIGO_MATERIAL = M.CODIGO_MATERIAL
            LEFT JOIN PKG_PEDIDO.ESTOQUES_VENDIDOS(p_empresa) EV ON EV.CODIGO_MATERIAL = M.CODIGO_MATERIAL
            LEFT JOIN KORVA_MAT.CONSUMOS_NO_PERIODO(v_inicio, v_fim) CP ON CP.CODIGO_MATERIAL = M.CODIGO_MATERIAL
           WHERE I.COMPRA = 1
             AND M.FORMA_COMPRA = 'DI'
             AND M.CODIGO_MATERIAL IN (SELECT MF.CODIGO_MATERIAL FROM korva_mat.materiais_fornecedores(p_fornecedor, p_matriz) MF)
             AND NOT EXISTS (SELECT 1 FROM KORVA.SITUACOES_BLOQUEIO_MATERIAL() B
                              WHERE B.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND B.TIPO = 'B')
          OFFSET 0) V
   WHERE korva_mat.filtro_lista_compra(V.CODIGO_MARCA, V.CODIGO_FAMILIA, V.CODIGO_GRUPO, p_marca, p_familia, p_grupo);
END;
$$;
