-- Stock, consumption and purchasing routines of the host database, computed
-- from the movement tables. None of them commits. Codes arrive as numeric (the
-- callers' NUMBER) and are compared as bigint, so that the keys' indexes serve.

-- One writer of a material's kept series at a time, until the commit: a second
-- session waits here and then reads the first's rows (each later statement
-- sees what was committed before it). One lock a material (its consumption
-- counts every company, so a company's lock would not do), taken in one order
-- so that two writers cannot wait on each other.
CREATE OR REPLACE FUNCTION korva_mat.trava_saldos(p_materiais bigint[]) RETURNS void
LANGUAGE sql AS $$
  SELECT pg_advisory_xact_lock(hashtext('korva_mat.saldos'), t.chave)
    FROM (SELECT DISTINCT hashint8(m) AS chave FROM unnest(p_materiais) m) t
   ORDER BY t.chave;
$$;

-- Daily balances and running consumption rebuilt from the movements of the
-- materials and companies in the temporary table saldo_diario_tocados: for
-- repair and for bulk loads (set-based, one pass). A posting brings the
-- series up to date instead (korva_mat.aplica_movimentos).
CREATE OR REPLACE FUNCTION korva_mat.reconstroi_saldos() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM korva_mat.trava_saldos(ARRAY(SELECT DISTINCT codigo_material FROM saldo_diario_tocados));

  DELETE FROM korva_mat.saldo_diario s
   USING (SELECT DISTINCT codigo_material, codigo_empresa FROM saldo_diario_tocados) t
   WHERE s.codigo_material = t.codigo_material AND s.codigo_empresa = t.codigo_empresa;

  INSERT INTO korva_mat.saldo_diario (codigo_material, codigo_empresa, data_saldo, quantidade_atual)
  SELECT d.codigo_material, d.codigo_empresa, d.dia,
         sum(d.movimento) OVER (PARTITION BY d.codigo_material, d.codigo_empresa ORDER BY d.dia)
    FROM (SELECT c.codigo_material, c.codigo_empresa, date_trunc('day', c.data_saldo)::timestamp(0) AS dia,
                 sum(CASE t.entrada_saida WHEN 'E' THEN c.quantidade ELSE -c.quantidade END) AS movimento
            FROM korva_mat.conta_corrente_estoque c
            JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
           WHERE (c.codigo_material, c.codigo_empresa) IN (SELECT codigo_material, codigo_empresa FROM saldo_diario_tocados)
           GROUP BY 1, 2, 3) d;

  -- Consumption counts every company: the whole material is rebuilt.
  DELETE FROM korva_mat.consumo_acumulado a
   WHERE a.codigo_material IN (SELECT codigo_material FROM saldo_diario_tocados);

  INSERT INTO korva_mat.consumo_acumulado (codigo_material, data_saldo, quantidade, quantidade_acumulada)
  SELECT d.codigo_material, d.data_saldo, d.quantidade,
         sum(d.quantidade) OVER (PARTITION BY d.codigo_material ORDER BY d.data_saldo)
    FROM (SELECT c.codigo_material, c.data_saldo, sum(c.quantidade) AS quantidade
            FROM korva_mat.conta_corrente_estoque c
            JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
           WHERE c.codigo_material IN (SELECT codigo_material FROM saldo_diario_tocados)
             AND t.classificacao IN ('V', 'B')
           GROUP BY 1, 2) d;

  -- Today's figures (schema/104_saldos_atuais.sql) from the rebuilt rows.
  DELETE FROM korva_mat.saldo_atual s
   USING (SELECT DISTINCT codigo_material, codigo_empresa FROM saldo_diario_tocados) t
   WHERE s.codigo_material = t.codigo_material AND s.codigo_empresa = t.codigo_empresa;
  INSERT INTO korva_mat.saldo_atual (codigo_material, codigo_empresa, data_saldo, quantidade_atual)
  SELECT DISTINCT ON (s.codigo_material, s.codigo_empresa) s.codigo_material, s.codigo_empresa, s.data_saldo, s.quantidade_atual
    FROM korva_mat.saldo_diario s
   WHERE (s.codigo_material, s.codigo_empresa) IN (SELECT codigo_material, codigo_empresa FROM saldo_diario_tocados)
   ORDER BY s.codigo_material, s.codigo_empresa, s.data_saldo DESC;

  DELETE FROM korva_mat.consumo_atual a
   WHERE a.codigo_material IN (SELECT codigo_material FROM saldo_diario_tocados);
  INSERT INTO korva_mat.consumo_atual (codigo_material, data_saldo, quantidade_acumulada)
  SELECT DISTINCT ON (a.codigo_material) a.codigo_material, a.data_saldo, a.quantidade_acumulada
    FROM korva_mat.consumo_acumulado a
   WHERE a.codigo_material IN (SELECT codigo_material FROM saldo_diario_tocados)
   ORDER BY a.codigo_material, a.data_saldo DESC;

  DELETE FROM korva_mat.consumo_mensal m
   WHERE m.codigo_material IN (SELECT codigo_material FROM saldo_diario_tocados);
  INSERT INTO korva_mat.consumo_mensal (codigo_material, mes, quantidade)
  SELECT a.codigo_material, date_trunc('month', a.data_saldo), sum(a.quantidade)
    FROM korva_mat.consumo_acumulado a
   WHERE a.codigo_material IN (SELECT codigo_material FROM saldo_diario_tocados)
   GROUP BY 1, 2;

  -- The purchasing list's kept rows of these materials, in every company
  -- (consumption counts every company), are to be recomputed (packages/204).
  INSERT INTO korva_mat.lista_compra_marca (codigo_empresa, codigo_material)
  SELECT DISTINCT NULL::bigint, codigo_material FROM saldo_diario_tocados;
END;
$$;

-- A posting brings the kept series up to date from its day on. The movements
-- come as parallel arrays, one element a row: its quantity with the sign it
-- has on the balance, its consumption and whether it is a sale or write-off;
-- a removed row comes with its quantities' signs turned. A movement dated
-- today touches today's rows only; a back-dated one adds its quantity to the
-- rows from its day on. Day by day in date order, each statement on one key:
-- a day that gets movements and had no row starts from the balance before it
-- (which holds every earlier day's change), and a day left without movements
-- loses its row once every change is in.
CREATE OR REPLACE FUNCTION korva_mat.aplica_movimentos(p_material bigint[], p_empresa bigint[], p_data timestamp[],
                                                       p_saldo numeric[], p_consumo numeric[], p_e_consumo boolean[])
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  r record;
BEGIN
  PERFORM korva_mat.trava_saldos(p_material);

  -- Balances, by material, company and day.
  FOR r IN SELECT m, e, date_trunc('day', d)::timestamp(0) AS dia, sum(q) AS q
             FROM unnest(p_material, p_empresa, p_data, p_saldo) u(m, e, d, q)
            GROUP BY 1, 2, 3 ORDER BY 1, 2, 3 LOOP
    INSERT INTO korva_mat.saldo_diario (codigo_material, codigo_empresa, data_saldo, quantidade_atual)
    SELECT r.m, r.e, r.dia,
           coalesce((SELECT s.quantidade_atual FROM korva_mat.saldo_diario s
                      WHERE s.codigo_material = r.m AND s.codigo_empresa = r.e AND s.data_saldo < r.dia
                      ORDER BY s.data_saldo DESC LIMIT 1), 0)
     WHERE EXISTS (SELECT 1 FROM korva_mat.conta_corrente_estoque c
                    WHERE c.codigo_material = r.m AND c.codigo_empresa = r.e
                      AND c.data_saldo >= r.dia AND c.data_saldo < r.dia + interval '1 day')
    ON CONFLICT DO NOTHING;
    IF r.q <> 0 THEN
      UPDATE korva_mat.saldo_diario s SET quantidade_atual = s.quantidade_atual + r.q
       WHERE s.codigo_material = r.m AND s.codigo_empresa = r.e AND s.data_saldo >= r.dia;
    END IF;
  END LOOP;
  FOR r IN SELECT DISTINCT m, e, date_trunc('day', d)::timestamp(0) AS dia
             FROM unnest(p_material, p_empresa, p_data) u(m, e, d) LOOP
    DELETE FROM korva_mat.saldo_diario s
     WHERE s.codigo_material = r.m AND s.codigo_empresa = r.e AND s.data_saldo = r.dia
       AND NOT EXISTS (SELECT 1 FROM korva_mat.conta_corrente_estoque c
                        WHERE c.codigo_material = r.m AND c.codigo_empresa = r.e
                          AND c.data_saldo >= r.dia AND c.data_saldo < r.dia + interval '1 day');
  END LOOP;

  -- Running consumption, by material and moment of a sale or write-off.
  FOR r IN SELECT m, d, sum(q) AS q
             FROM unnest(p_material, p_data, p_consumo, p_e_consumo) u(m, d, q, c)
            WHERE c GROUP BY 1, 2 ORDER BY 1, 2 LOOP
    INSERT INTO korva_mat.consumo_acumulado (codigo_material, data_saldo, quantidade, quantidade_acumulada)
    SELECT r.m, r.d, 0,
           coalesce((SELECT a.quantidade_acumulada FROM korva_mat.consumo_acumulado a
                      WHERE a.codigo_material = r.m AND a.data_saldo < r.d
                      ORDER BY a.data_saldo DESC LIMIT 1), 0)
     WHERE EXISTS (SELECT 1 FROM korva_mat.conta_corrente_estoque c
                     JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
                    WHERE c.codigo_material = r.m AND c.data_saldo = r.d AND t.classificacao IN ('V', 'B'))
    ON CONFLICT DO NOTHING;
    IF r.q <> 0 THEN
      UPDATE korva_mat.consumo_acumulado a
         SET quantidade = a.quantidade + CASE WHEN a.data_saldo = r.d THEN r.q ELSE 0 END,
             quantidade_acumulada = a.quantidade_acumulada + r.q
       WHERE a.codigo_material = r.m AND a.data_saldo >= r.d;
      INSERT INTO korva_mat.consumo_mensal (codigo_material, mes, quantidade)
      VALUES (r.m, date_trunc('month', r.d), r.q)
      ON CONFLICT (codigo_material, mes) DO UPDATE SET quantidade = korva_mat.consumo_mensal.quantidade + r.q;
    END IF;
  END LOOP;
  FOR r IN SELECT DISTINCT m, d FROM unnest(p_material, p_data, p_e_consumo) u(m, d, c) WHERE c LOOP
    DELETE FROM korva_mat.consumo_acumulado a
     WHERE a.codigo_material = r.m AND a.data_saldo = r.d
       AND NOT EXISTS (SELECT 1 FROM korva_mat.conta_corrente_estoque c
                         JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
                        WHERE c.codigo_material = r.m AND c.data_saldo = r.d AND t.classificacao IN ('V', 'B'));
    IF FOUND THEN
      -- A month left without sales or write-offs has no row.
      DELETE FROM korva_mat.consumo_mensal m
       WHERE m.codigo_material = r.m AND m.mes = date_trunc('month', r.d)
         AND NOT EXISTS (SELECT 1 FROM korva_mat.consumo_acumulado a
                          WHERE a.codigo_material = r.m AND a.data_saldo >= date_trunc('month', r.d)
                            AND a.data_saldo < date_trunc('month', r.d) + interval '1 month');
    END IF;
  END LOOP;

  -- Today's figures from the series' latest rows: the balance of each touched
  -- material and company, and the running consumption of each touched
  -- material, changed in place where it has a row (so that the kept totals
  -- before each period, packages/202, follow).
  FOR r IN SELECT DISTINCT m, e FROM unnest(p_material, p_empresa) u(m, e) LOOP
    DELETE FROM korva_mat.saldo_atual s WHERE s.codigo_material = r.m AND s.codigo_empresa = r.e;
    INSERT INTO korva_mat.saldo_atual (codigo_material, codigo_empresa, data_saldo, quantidade_atual)
    SELECT s.codigo_material, s.codigo_empresa, s.data_saldo, s.quantidade_atual
      FROM korva_mat.saldo_diario s
     WHERE s.codigo_material = r.m AND s.codigo_empresa = r.e
     ORDER BY s.data_saldo DESC LIMIT 1;
  END LOOP;
  FOR r IN SELECT DISTINCT m FROM unnest(p_material, p_e_consumo) u(m, c) WHERE c LOOP
    UPDATE korva_mat.consumo_atual c
       SET data_saldo = u.data_saldo, quantidade_acumulada = u.quantidade_acumulada
      FROM (SELECT a.data_saldo, a.quantidade_acumulada FROM korva_mat.consumo_acumulado a
             WHERE a.codigo_material = r.m ORDER BY a.data_saldo DESC LIMIT 1) u
     WHERE c.codigo_material = r.m;
    IF NOT FOUND THEN
      INSERT INTO korva_mat.consumo_atual (codigo_material, data_saldo, quantidade_acumulada)
      SELECT a.codigo_material, a.data_saldo, a.quantidade_acumulada FROM korva_mat.consumo_acumulado a
       WHERE a.codigo_material = r.m ORDER BY a.data_saldo DESC LIMIT 1;
      IF NOT FOUND THEN
        DELETE FROM korva_mat.consumo_atual c WHERE c.codigo_material = r.m;
      END IF;
    END IF;
  END LOOP;

  -- The purchasing list's kept rows of these materials, in every company
  -- (consumption counts every company), are to be recomputed (packages/204).
  INSERT INTO korva_mat.lista_compra_marca (codigo_empresa, codigo_material)
  SELECT DISTINCT NULL::bigint, m FROM unnest(p_material) m;
END;
$$;

-- The movements of a statement: a few are brought in (above); a bulk
-- statement rebuilds its materials' series in one pass.
CREATE OR REPLACE FUNCTION korva_mat.recalcula_saldo_diario() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_material bigint[];
  v_empresa bigint[];
  v_data timestamp[];
  v_saldo numeric[];
  v_consumo numeric[];
  v_e_consumo boolean[];
BEGIN
  IF TG_OP = 'INSERT' THEN
    SELECT array_agg(n.codigo_material), array_agg(n.codigo_empresa), array_agg(n.data_saldo),
           array_agg(CASE t.entrada_saida WHEN 'E' THEN n.quantidade ELSE -n.quantidade END),
           array_agg(n.quantidade), array_agg(t.classificacao IN ('V', 'B'))
      INTO v_material, v_empresa, v_data, v_saldo, v_consumo, v_e_consumo
      FROM novos n JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = n.codigo_tipo_movimentacao;
  ELSIF TG_OP = 'DELETE' THEN
    SELECT array_agg(o.codigo_material), array_agg(o.codigo_empresa), array_agg(o.data_saldo),
           array_agg(CASE t.entrada_saida WHEN 'E' THEN -o.quantidade ELSE o.quantidade END),
           array_agg(-o.quantidade), array_agg(t.classificacao IN ('V', 'B'))
      INTO v_material, v_empresa, v_data, v_saldo, v_consumo, v_e_consumo
      FROM antigos o JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = o.codigo_tipo_movimentacao;
  ELSE
    -- An update is its rows' reverse plus their new values.
    SELECT array_agg(x.codigo_material), array_agg(x.codigo_empresa), array_agg(x.data_saldo),
           array_agg(x.sinal * CASE t.entrada_saida WHEN 'E' THEN x.quantidade ELSE -x.quantidade END),
           array_agg(x.sinal * x.quantidade), array_agg(t.classificacao IN ('V', 'B'))
      INTO v_material, v_empresa, v_data, v_saldo, v_consumo, v_e_consumo
      FROM (SELECT n.codigo_material, n.codigo_empresa, n.data_saldo, n.quantidade, n.codigo_tipo_movimentacao, 1 AS sinal FROM novos n
            UNION ALL
            SELECT o.codigo_material, o.codigo_empresa, o.data_saldo, o.quantidade, o.codigo_tipo_movimentacao, -1 FROM antigos o) x
      JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = x.codigo_tipo_movimentacao;
  END IF;
  IF v_material IS NULL THEN
    RETURN NULL;
  END IF;
  IF cardinality(v_material) <= 100 THEN
    PERFORM korva_mat.aplica_movimentos(v_material, v_empresa, v_data, v_saldo, v_consumo, v_e_consumo);
  ELSE
    CREATE TEMP TABLE IF NOT EXISTS saldo_diario_tocados (codigo_material bigint, codigo_empresa bigint) ON COMMIT DROP;
    TRUNCATE saldo_diario_tocados;
    INSERT INTO saldo_diario_tocados SELECT DISTINCT m, e FROM unnest(v_material, v_empresa) u(m, e);
    ANALYZE saldo_diario_tocados;
    PERFORM korva_mat.reconstroi_saldos();
  END IF;
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS conta_corrente_estoque_saldo_ins ON korva_mat.conta_corrente_estoque;
DROP TRIGGER IF EXISTS conta_corrente_estoque_saldo_upd ON korva_mat.conta_corrente_estoque;
DROP TRIGGER IF EXISTS conta_corrente_estoque_saldo_del ON korva_mat.conta_corrente_estoque;
CREATE TRIGGER conta_corrente_estoque_saldo_ins AFTER INSERT ON korva_mat.conta_corrente_estoque
  REFERENCING NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.recalcula_saldo_diario();
CREATE TRIGGER conta_corrente_estoque_saldo_upd AFTER UPDATE ON korva_mat.conta_corrente_estoque
  REFERENCING OLD TABLE AS antigos NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.recalcula_saldo_diario();
CREATE TRIGGER conta_corrente_estoque_saldo_del AFTER DELETE ON korva_mat.conta_corrente_estoque
  REFERENCING OLD TABLE AS antigos FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.recalcula_saldo_diario();

-- A movement type that changes its direction or classification changes the
-- balances and the consumption of every material moved with it.
CREATE OR REPLACE FUNCTION korva_mat.recalcula_saldo_tipo() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  CREATE TEMP TABLE IF NOT EXISTS saldo_diario_tocados (codigo_material bigint, codigo_empresa bigint) ON COMMIT DROP;
  TRUNCATE saldo_diario_tocados;
  INSERT INTO saldo_diario_tocados
  SELECT DISTINCT c.codigo_material, c.codigo_empresa
    FROM korva_mat.conta_corrente_estoque c
    JOIN novos n ON n.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
    JOIN antigos o ON o.codigo_tipo_movimentacao = n.codigo_tipo_movimentacao
   WHERE n.classificacao IS DISTINCT FROM o.classificacao OR n.entrada_saida IS DISTINCT FROM o.entrada_saida;
  ANALYZE saldo_diario_tocados;
  PERFORM korva_mat.reconstroi_saldos();
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS tipo_movimentacao_saldo_upd ON korva_mat.tipo_movimentacao;
CREATE TRIGGER tipo_movimentacao_saldo_upd AFTER UPDATE ON korva_mat.tipo_movimentacao
  REFERENCING OLD TABLE AS antigos NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.recalcula_saldo_tipo();

-- Stock of a material in a company at a date: the balance of its latest day
-- with movements on or before that date; 0 without movements. A date on or
-- after the latest day (today, as the purchasing list asks) reads the
-- company's current balance; an earlier one the daily balances. Each read is
-- a function of its own, so that a call prepares only the read it makes.
CREATE OR REPLACE FUNCTION korva_mat.saldo_diario_em(p_material numeric, p_data timestamp, p_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT s.quantidade_atual
    FROM korva_mat.saldo_diario s
   WHERE s.codigo_material = p_material::bigint
     AND s.codigo_empresa = p_empresa::bigint
     AND s.data_saldo <= p_data
   ORDER BY s.data_saldo DESC
   LIMIT 1;
$$;

CREATE OR REPLACE FUNCTION korva_mat.estoque_atual(p_material numeric, p_data timestamp, p_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT CASE WHEN a.data_saldo <= p_data THEN a.quantidade_atual
                               ELSE korva_mat.saldo_diario_em(p_material, p_data, p_empresa) END
                     FROM korva_mat.saldo_atual a
                    WHERE a.codigo_material = p_material::bigint
                      AND a.codigo_empresa = p_empresa::bigint), 0);
$$;

-- Running consumption of a material before a moment (null when it had none).
CREATE OR REPLACE FUNCTION korva_mat.consumo_antes_de(p_material numeric, p_limite timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT a.quantidade_acumulada
    FROM korva_mat.consumo_acumulado a
   WHERE a.codigo_material = p_material::bigint
     AND a.data_saldo < p_limite
   ORDER BY a.data_saldo DESC
   LIMIT 1;
$$;

-- Sales and write-offs of a material between two dates (inclusive, whole
-- days), over every company: the running consumption before the day after the
-- last date less the one before the first date; 0 for a reversed period.
CREATE OR REPLACE FUNCTION korva_mat.consumo_periodo(p_material numeric, p_inicio timestamp, p_fim timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN date_trunc('day', p_fim) >= date_trunc('day', p_inicio) THEN
           coalesce(korva_mat.consumo_antes_de(p_material, date_trunc('day', p_fim) + interval '1 day')
                    - coalesce(korva_mat.consumo_antes_de(p_material, date_trunc('day', p_inicio)), 0), 0)
         ELSE 0 END;
$$;

-- True when a period runs from a month's first day to a month's last day.
CREATE OR REPLACE FUNCTION korva_mat.meses_inteiros(p_inicio timestamp, p_fim timestamp)
RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT p_fim >= p_inicio
     AND date_trunc('day', p_inicio) = date_trunc('month', p_inicio)
     AND date_trunc('day', p_fim) + interval '1 day' = date_trunc('month', p_fim) + interval '1 month';
$$;

-- Monthly consumption average: the period's consumption divided by the number
-- of months; 0 for no months. A period of whole calendar months (the
-- purchasing list's three months) adds up their monthly totals in one read.
CREATE OR REPLACE FUNCTION korva_mat.consumo_medio_periodo_mes(p_material numeric, p_inicio timestamp,
                                                                p_fim timestamp, p_meses numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN coalesce(p_meses, 0) = 0 THEN 0
              WHEN korva_mat.meses_inteiros(p_inicio, p_fim) THEN coalesce(sum(m.quantidade), 0) / p_meses
              ELSE korva_mat.consumo_periodo(p_material, p_inicio, p_fim) / p_meses END
    FROM korva_mat.consumo_mensal m
   WHERE m.codigo_material = p_material::bigint
     AND m.mes >= date_trunc('month', p_inicio)
     AND m.mes <= date_trunc('month', p_fim)
     AND korva_mat.meses_inteiros(p_inicio, p_fim);
$$;

-- Entries and exits of a material in a company between two dates (inclusive).
CREATE OR REPLACE FUNCTION korva_mat.entradas(p_material numeric, p_inicio timestamp, p_fim timestamp, p_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(c.quantidade), 0)
    FROM korva_mat.conta_corrente_estoque c
    JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
   WHERE c.codigo_material = p_material::bigint AND c.codigo_empresa = p_empresa::bigint
     AND c.data_saldo >= date_trunc('day', p_inicio)
     AND c.data_saldo < date_trunc('day', p_fim) + interval '1 day'
     AND t.entrada_saida = 'E';
$$;

CREATE OR REPLACE FUNCTION korva_mat.saidas(p_material numeric, p_inicio timestamp, p_fim timestamp, p_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(c.quantidade), 0)
    FROM korva_mat.conta_corrente_estoque c
    JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
   WHERE c.codigo_material = p_material::bigint AND c.codigo_empresa = p_empresa::bigint
     AND c.data_saldo >= date_trunc('day', p_inicio)
     AND c.data_saldo < date_trunc('day', p_fim) + interval '1 day'
     AND t.entrada_saida = 'S';
$$;

-- Date of the material's latest purchase entry on or before a date (null when none).
CREATE OR REPLACE FUNCTION korva_mat.data_ultima_entrada(p_material numeric, p_data timestamp)
RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT max(c.data_saldo)::timestamp
    FROM korva_mat.conta_corrente_estoque c
    JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
   WHERE c.codigo_material = p_material::bigint
     AND c.data_saldo < date_trunc('day', p_data) + interval '1 day'
     AND t.classificacao = 'E';
$$;

-- Unit cost at a date: value over quantity of the purchase entries up to it.
CREATE OR REPLACE FUNCTION korva_mat.f_valor_real(p_data timestamp, p_material numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(round(sum(c.valor) / nullif(sum(c.quantidade), 0), 6), 0)
    FROM korva_mat.conta_corrente_estoque c
    JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
   WHERE c.codigo_material = p_material::bigint
     AND c.data_saldo < date_trunc('day', p_data) + interval '1 day'
     AND t.classificacao = 'E';
$$;

-- Stock already sold: what the company's open sales orders still have to
-- deliver of the material's products, in the material's unit.
CREATE OR REPLACE FUNCTION pkg_pedido.estoque_vendido(p_material numeric, p_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum((i.quantidade - i.quantidade_faturada) * p.quantidade_caixa), 0)
    FROM korva_ven.produto p
    JOIN korva_ven.item_pedido i ON i.sequencial_produto = p.sequencial_produto
    JOIN korva_ven.pedido pe ON pe.sequencial_pedido = i.sequencial_pedido
   WHERE p.codigo_material = p_material::bigint
     AND pe.codigo_empresa = p_empresa::bigint
     AND pe.situacao = 'A'
     AND i.quantidade > i.quantidade_faturada;
$$;

-- Blocking state: 'B' when the latest blocking entry of the material ('M') or
-- supplier ('F') blocks it, otherwise 'D'.
CREATE OR REPLACE FUNCTION korva.verifica_bloqueio(p_codigo numeric, p_tipo varchar)
RETURNS varchar LANGUAGE plpgsql STABLE AS $$
DECLARE
  v varchar;
BEGIN
  IF p_tipo = 'M' THEN
    SELECT h.tipo INTO v FROM korva_mat.historico_bloqueio_material h
     WHERE h.codigo_material = p_codigo::bigint
     ORDER BY h.data DESC, h.id_historico_bloqueio_material DESC LIMIT 1;
  ELSIF p_tipo = 'F' THEN
    SELECT h.tipo INTO v FROM korva_mat.historico_bloqueio_fornecedor h
     WHERE h.codigo_fornecedor = p_codigo::bigint
     ORDER BY h.sequencial_historico_bloqueio DESC LIMIT 1;
  END IF;
  RETURN CASE WHEN v = 'B' THEN 'B' ELSE 'D' END;
END;
$$;

-- 1 when the connected user may work for the company.
CREATE OR REPLACE FUNCTION korva.permissao_empresa(p_empresa numeric)
RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM korva.usuario_empresa u
                            WHERE u.usuario = session_user AND u.codigo_empresa = p_empresa::bigint)
              THEN 1 ELSE 0 END;
$$;

-- The material's name as the supplier knows it, else its own name.
CREATE OR REPLACE FUNCTION korva_mat.nome_material(p_material numeric, p_fornecedor numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT mf.descricao FROM korva_mat.material_fornecedor mf
                    WHERE mf.codigo_material = p_material::bigint AND mf.codigo_fornecedor = p_fornecedor::bigint
                      AND mf.descricao IS NOT NULL
                    ORDER BY mf.sequencial_material_fornecedor LIMIT 1),
                  (SELECT m.nome FROM korva_mat.material m WHERE m.codigo_material = p_material::bigint));
$$;

-- Purchase unit of the material: its default conversion's unit, else its own.
CREATE OR REPLACE FUNCTION korva_mat.f_unidade_conversao_compra(p_material numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT c.unidade_medida_conversao FROM korva_mat.conversao_unidade c
                    WHERE c.codigo_material = p_material::bigint AND c.unidade_default = 1 LIMIT 1),
                  (SELECT m.codigo_unidade_medida FROM korva_mat.material m WHERE m.codigo_material = p_material::bigint));
$$;

-- Days between the supplier's two latest orders before a date (null with fewer than two).
CREATE OR REPLACE FUNCTION korva_mat.prazo_ultima_compra(p_fornecedor numeric, p_data timestamp)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT (max(o.data_emissao)::date - min(o.data_emissao)::date)::varchar
    FROM (SELECT data_emissao FROM korva_mat.ordem_compra
           WHERE codigo_fornecedor = p_fornecedor::bigint AND data_emissao <= p_data
           ORDER BY data_emissao DESC LIMIT 2) o
  HAVING count(*) = 2;
$$;
