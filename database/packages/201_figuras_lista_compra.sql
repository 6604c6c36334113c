-- The figures of the purchasing material list, each defined once as a set of
-- rows per material (a SQL function the planner inlines) with two readers: the
-- routine of one material, which reads the set for that material (the
-- planner pushes the material's key down to the index), and the list's
-- templates, which join the whole set once by hash instead of calling the
-- routine for every row. A material without a row in a set has 0 (its stock,
-- consumption or stock sold) or is not blocked.
-- Replaces routines of 200_compras.sql with the same names, arguments and results.

-- Stock of every material of a company at a date: the balance of its latest
-- day with movements on or before the date, read from the current balance
-- when that day is not after the date (today always is), otherwise from the
-- daily balances; null when the material had no balance by then.
CREATE OR REPLACE FUNCTION korva_mat.estoques_em(p_data timestamp, p_empresa numeric)
RETURNS TABLE (codigo_material bigint, quantidade numeric) LANGUAGE sql STABLE AS $$
  SELECT a.codigo_material,
         CASE WHEN a.data_saldo <= p_data THEN a.quantidade_atual
              ELSE (SELECT s.quantidade_atual
                      FROM korva_mat.saldo_diario s
                     WHERE s.codigo_material = a.codigo_material
                       AND s.codigo_empresa = a.codigo_empresa
                       AND s.data_saldo <= p_data
                     ORDER BY s.data_saldo DESC
                     LIMIT 1) END
    FROM korva_mat.saldo_atual a
   WHERE a.codigo_empresa = p_empresa::bigint;
$$;

CREATE OR REPLACE FUNCTION korva_mat.estoque_atual(p_material numeric, p_data timestamp, p_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT e.quantidade FROM korva_mat.estoques_em(p_data, p_empresa) e
                    WHERE e.codigo_material = p_material::bigint), 0);
$$;
-- Sales and write-offs of every material from a moment (included) to a moment
-- (excluded), over every company: the running consumption before the end
-- less the one before the start. The first is read from the current running
-- total when that is before the end, the second from the kept rows when the
-- start is a kept date. Null for a material that had no consumption before
-- the end; no rows for an empty or reversed period.
CREATE OR REPLACE FUNCTION korva_mat.consumos_entre(p_desde timestamp, p_ate timestamp)
RETURNS TABLE (codigo_material bigint, quantidade numeric) LANGUAGE sql STABLE AS $$
  SELECT c.codigo_material,
         CASE WHEN c.data_saldo < p_ate THEN c.quantidade_acumulada
              ELSE (SELECT a.quantidade_acumulada
                      FROM korva_mat.consumo_acumulado a
                     WHERE a.codigo_material = c.codigo_material
                       AND a.data_saldo < p_ate
                     ORDER BY a.data_saldo DESC
                     LIMIT 1) END
         - coalesce(CASE WHEN k.codigo_material IS NOT NULL THEN k.quantidade_acumulada
                         ELSE (SELECT a.quantidade_acumulada
                                 FROM korva_mat.consumo_acumulado a
                                WHERE a.codigo_material = c.codigo_material
                                  AND a.data_saldo < p_desde
                                ORDER BY a.data_saldo DESC
                                LIMIT 1) END, 0)
    FROM korva_mat.consumo_atual c
    LEFT JOIN korva_mat.consumo_antes_periodo k ON k.data_limite = p_desde AND k.codigo_material = c.codigo_material
   WHERE p_desde < p_ate;
$$;

-- Running consumption of a material before a moment (null when it had none).
CREATE OR REPLACE FUNCTION korva_mat.consumo_antes_de(p_material numeric, p_limite timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT c.quantidade
    FROM korva_mat.consumos_entre('-infinity'::timestamp, p_limite) c
   WHERE c.codigo_material = p_material::bigint;
$$;

-- Sales and write-offs of a material between two moments, both included (to
-- the second: movements are recorded in whole seconds), over every company;
-- 0 for a reversed period. Method B's consumption of the company's period.
CREATE OR REPLACE FUNCTION korva_mat.consumos_no_periodo(p_inicio timestamp, p_fim timestamp)
RETURNS TABLE (codigo_material bigint, quantidade numeric) LANGUAGE sql STABLE AS $$
  SELECT c.codigo_material, c.quantidade
    FROM korva_mat.consumos_entre(p_inicio, date_trunc('second', p_fim) + interval '1 second') c;
$$;

CREATE OR REPLACE FUNCTION korva_mat.consumo_no_periodo(p_material numeric, p_inicio timestamp, p_fim timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT c.quantidade FROM korva_mat.consumos_no_periodo(p_inicio, p_fim) c
                    WHERE c.codigo_material = p_material::bigint), 0);
$$;

-- Sales and write-offs of a material between two dates (inclusive, whole
-- days), over every company; 0 for a reversed period.
CREATE OR REPLACE FUNCTION korva_mat.consumo_periodo(p_material numeric, p_inicio timestamp, p_fim timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT c.quantidade
                     FROM korva_mat.consumos_entre(date_trunc('day', p_inicio), date_trunc('day', p_fim) + interval '1 day') c
                    WHERE c.codigo_material = p_material::bigint), 0);
$$;

-- Monthly consumption average of every material: the period's consumption
-- (whole days) divided by the number of months; no rows for no months. A
-- period of whole calendar months (method A's three months) adds up the
-- monthly totals, in thousandths (schema/108): the sum at scale 3, as the
-- quantities', so the division gives the one-material routine's digits.
CREATE OR REPLACE FUNCTION korva_mat.consumos_medios_periodo_mes(p_inicio timestamp, p_fim timestamp, p_meses numeric)
RETURNS TABLE (codigo_material bigint, media numeric) LANGUAGE sql STABLE AS $$
  SELECT m.codigo_material, round(sum(m.quantidade_milesimos) / 1000, 3) / p_meses
    FROM korva_mat.consumo_mensal m
   WHERE coalesce(p_meses, 0) <> 0
     AND korva_mat.meses_inteiros(p_inicio, p_fim)
     AND m.mes >= date_trunc('month', p_inicio)
     AND m.mes <= date_trunc('month', p_fim)
   GROUP BY m.codigo_material
  UNION ALL
  SELECT c.codigo_material, c.quantidade / p_meses
    FROM korva_mat.consumos_entre(date_trunc('day', p_inicio), date_trunc('day', p_fim) + interval '1 day') c
   WHERE coalesce(p_meses, 0) <> 0
     AND NOT korva_mat.meses_inteiros(p_inicio, p_fim);
$$;

CREATE OR REPLACE FUNCTION korva_mat.consumo_medio_periodo_mes(p_material numeric, p_inicio timestamp,
                                                                p_fim timestamp, p_meses numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT c.media FROM korva_mat.consumos_medios_periodo_mes(p_inicio, p_fim, p_meses) c
                    WHERE c.codigo_material = p_material::bigint), 0);
$$;

-- Stock already sold of every material: what the company's open sales orders
-- still have to deliver of its products, in the material's unit.
CREATE OR REPLACE FUNCTION pkg_pedido.estoques_vendidos(p_empresa numeric)
RETURNS TABLE (codigo_material bigint, quantidade numeric) LANGUAGE sql STABLE AS $$
  SELECT p.codigo_material, sum((i.quantidade - i.quantidade_faturada) * p.quantidade_caixa)
    FROM korva_ven.produto p
    JOIN korva_ven.item_pedido i ON i.sequencial_produto = p.sequencial_produto
    JOIN korva_ven.pedido pe ON pe.sequencial_pedido = i.sequencial_pedido
   WHERE pe.codigo_empresa = p_empresa::bigint
     AND pe.situacao = 'A'
     AND i.quantidade > i.quantidade_faturada
   GROUP BY p.codigo_material;
$$;

CREATE OR REPLACE FUNCTION pkg_pedido.estoque_vendido(p_material numeric, p_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT v.quantidade FROM pkg_pedido.estoques_vendidos(p_empresa) v
                    WHERE v.codigo_material = p_material::bigint), 0);
$$;

-- The latest blocking entry of every material that has one, by date, then
-- by number.
CREATE OR REPLACE FUNCTION korva.situacoes_bloqueio_material()
RETURNS TABLE (codigo_material bigint, tipo varchar) LANGUAGE sql STABLE AS $$
  SELECT DISTINCT ON (h.codigo_material) h.codigo_material, h.tipo
    FROM korva_mat.historico_bloqueio_material h
   ORDER BY h.codigo_material, h.data DESC, h.id_historico_bloqueio_material DESC;
$$;

-- Blocking state: 'B' when the latest blocking entry of the material ('M') or
-- supplier ('F') blocks it, otherwise 'D'.
CREATE OR REPLACE FUNCTION korva.verifica_bloqueio(p_codigo numeric, p_tipo varchar)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_tipo = 'M' AND (SELECT s.tipo FROM korva.situacoes_bloqueio_material() s
                                      WHERE s.codigo_material = p_codigo::bigint) = 'B' THEN 'B'
              WHEN p_tipo = 'F' AND (SELECT h.tipo FROM korva_mat.historico_bloqueio_fornecedor h
                                      WHERE h.codigo_fornecedor = p_codigo::bigint
                                      ORDER BY h.sequencial_historico_bloqueio DESC LIMIT 1) = 'B' THEN 'B'
              ELSE 'D' END;
$$;
