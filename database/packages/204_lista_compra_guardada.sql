-- Keeps the purchasing material list's rows per company, method and
-- supplier link (schema/109_lista_compra_guardada.sql and
-- 110_lista_compra_fornecedor.sql), which the lists read (packages/203).
-- Opening the list read 2.0-2.5 times as long as a plain read of its
-- result, nearly all of it building the per-material sets of every material
-- of the company (bench/purchasing, loaded machine).
--
-- Every write that changes a figure marks its materials (or every material,
-- or every company) in LISTA_COMPRA_MARCA, by the triggers below and by the
-- rebuild of the movements' totals (packages/200). An opening, one at a time:
--   1. takes the marks (deleting them) and turns them into each kept
--      company's and method's pending materials, or a broad mark into a
--      company whose rows are all to be recomputed;
--   2. in later statements, which see every write whose marks step 1 took
--      (a write and its marks commit together), recomputes its company's
--      pending materials, or all of them when the kept rows were made for
--      another day or other dates; a mark committed after step 1 stays for
--      the next opening.
-- Writes made with the triggers off (session_replication_role = replica, a
-- bulk load) are not marked: a load that way must empty the kept rows.

-- Marks the materials of the written rows, in every company.
CREATE OR REPLACE FUNCTION korva_mat.marca_lista_compra_material() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    INSERT INTO korva_mat.lista_compra_marca VALUES (NULL, NEW.codigo_material);
  END IF;
  IF TG_OP = 'DELETE' OR (TG_OP = 'UPDATE' AND OLD.codigo_material IS DISTINCT FROM NEW.codigo_material) THEN
    INSERT INTO korva_mat.lista_compra_marca VALUES (NULL, OLD.codigo_material);
  END IF;
  RETURN NULL;
END;
$$;

-- Marks every material of every company.
CREATE OR REPLACE FUNCTION korva_mat.marca_lista_compra_tudo() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO korva_mat.lista_compra_marca VALUES (NULL, NULL);
  RETURN NULL;
END;
$$;

-- A purchase order's state and company count for its items' materials.
CREATE OR REPLACE FUNCTION korva_mat.marca_lista_compra_ordem() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO korva_mat.lista_compra_marca
  SELECT DISTINCT NULL::bigint, ic.codigo_material
    FROM korva_mat.item_compra ic
   WHERE (TG_OP <> 'DELETE' AND ic.ano_ordem_compra = NEW.ano_ordem_compra AND ic.numero_ordem_compra = NEW.numero_ordem_compra)
      OR (TG_OP <> 'INSERT' AND ic.ano_ordem_compra = OLD.ano_ordem_compra AND ic.numero_ordem_compra = OLD.numero_ordem_compra);
  RETURN NULL;
END;
$$;

-- A sales order item counts for its product's material.
CREATE OR REPLACE FUNCTION korva_mat.marca_lista_compra_item_pedido() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO korva_mat.lista_compra_marca
  SELECT DISTINCT NULL::bigint, p.codigo_material
    FROM korva_ven.produto p
   WHERE (TG_OP <> 'DELETE' AND p.sequencial_produto = NEW.sequencial_produto)
      OR (TG_OP <> 'INSERT' AND p.sequencial_produto = OLD.sequencial_produto);
  RETURN NULL;
END;
$$;

-- A sales order's state and company count for its items' materials.
CREATE OR REPLACE FUNCTION korva_mat.marca_lista_compra_pedido() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO korva_mat.lista_compra_marca
  SELECT DISTINCT NULL::bigint, p.codigo_material
    FROM korva_ven.item_pedido i
    JOIN korva_ven.produto p ON p.sequencial_produto = i.sequencial_produto
   WHERE (TG_OP <> 'DELETE' AND i.sequencial_pedido = NEW.sequencial_pedido)
      OR (TG_OP <> 'INSERT' AND i.sequencial_pedido = OLD.sequencial_pedido);
  RETURN NULL;
END;
$$;

-- The purchasing parameters: the period of method B, every material of the company.
CREATE OR REPLACE FUNCTION korva_mat.marca_lista_compra_parametros() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP <> 'DELETE' THEN
    INSERT INTO korva_mat.lista_compra_marca VALUES (NEW.codigo_empresa, NULL);
  END IF;
  IF TG_OP <> 'INSERT' THEN
    INSERT INTO korva_mat.lista_compra_marca VALUES (OLD.codigo_empresa, NULL);
  END IF;
  RETURN NULL;
END;
$$;

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES
             ('korva_mat.material', 'marca_lista_compra_material', 'AFTER INSERT OR UPDATE OR DELETE', 'ROW'),
             ('korva_mat.estoque', 'marca_lista_compra_material', 'AFTER INSERT OR UPDATE OR DELETE', 'ROW'),
             ('korva_mat.historico_bloqueio_material', 'marca_lista_compra_material', 'AFTER INSERT OR UPDATE OR DELETE', 'ROW'),
             ('korva_mat.item_compra', 'marca_lista_compra_material', 'AFTER INSERT OR UPDATE OR DELETE', 'ROW'),
             -- The rows are kept once per supplier link.
             ('korva_mat.material_fornecedor', 'marca_lista_compra_material', 'AFTER INSERT OR UPDATE OR DELETE', 'ROW'),
             ('korva_ven.produto', 'marca_lista_compra_material', 'AFTER INSERT OR UPDATE OR DELETE', 'ROW'),
             ('korva_mat.ordem_compra', 'marca_lista_compra_ordem', 'AFTER INSERT OR UPDATE OR DELETE', 'ROW'),
             ('korva_ven.item_pedido', 'marca_lista_compra_item_pedido', 'AFTER INSERT OR UPDATE OR DELETE', 'ROW'),
             ('korva_ven.pedido', 'marca_lista_compra_pedido', 'AFTER INSERT OR UPDATE OR DELETE', 'ROW'),
             ('korva_mat.parametro_materiais', 'marca_lista_compra_parametros', 'AFTER INSERT OR UPDATE OR DELETE', 'ROW'),
             -- Registers that every material reads; changed seldom.
             ('korva_mat.familia', 'marca_lista_compra_tudo', 'AFTER UPDATE OR DELETE OR TRUNCATE', 'STATEMENT'),
             ('korva_mat.identificacao', 'marca_lista_compra_tudo', 'AFTER UPDATE OR DELETE OR TRUNCATE', 'STATEMENT')
           ) v(tabela, funcao, eventos, nivel)
  LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS lista_compra_marca ON %s', t.tabela);
    EXECUTE format('CREATE TRIGGER lista_compra_marca %s ON %s FOR EACH %s EXECUTE FUNCTION korva_mat.%I()',
                   t.eventos, t.tabela, t.nivel, t.funcao);
  END LOOP;
  -- Emptying a table the figures come from marks everything.
  FOR t IN SELECT * FROM (VALUES ('korva_mat.material'), ('korva_mat.estoque'), ('korva_mat.historico_bloqueio_material'),
                                 ('korva_mat.item_compra'), ('korva_mat.material_fornecedor'), ('korva_ven.produto'), ('korva_mat.ordem_compra'),
                                 ('korva_ven.item_pedido'), ('korva_ven.pedido'), ('korva_mat.parametro_materiais'),
                                 ('korva_mat.conta_corrente_estoque'), ('korva_mat.saldo_diario'), ('korva_mat.saldo_atual'),
                                 ('korva_mat.consumo_acumulado'), ('korva_mat.consumo_atual'), ('korva_mat.consumo_mensal'),
                                 ('korva_mat.consumo_antes_periodo')) v(tabela)
  LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS lista_compra_marca_esvazia ON %s', t.tabela);
    EXECUTE format('CREATE TRIGGER lista_compra_marca_esvazia AFTER TRUNCATE ON %s FOR EACH STATEMENT'
                   ' EXECUTE FUNCTION korva_mat.marca_lista_compra_tudo()', t.tabela);
  END LOOP;
END;
$$;

-- Every row of a company and method, computed anew. Without its parameters'
-- values the kept plan of method B took the period's consumption by two
-- index reads per material: joined whole by hash instead, it went from 73
-- to 58 ms for 5 000 materials (bench/purchasing, loaded machine).
-- Written in the order the lists read them (schema/110), so that a
-- supplier's rows lie together in the table as in the index.
-- The rows analysed at once: a session keeps the plan of its first reading
-- of them, which, made while the table had no statistics yet, joined the
-- supplier's materials by loops (4 against 1 ms for 500 materials). As the
-- tables' owner, who alone may analyse them; its values are only bound.
CREATE OR REPLACE FUNCTION korva_mat.guarda_lista_compra_toda(p_metodo varchar, p_empresa integer, p_dia timestamp,
                                                               p_data1 timestamp, p_data2 timestamp) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET plan_cache_mode = force_generic_plan
SET enable_nestloop = off
SET search_path = oracle, pg_catalog, public AS $$
BEGIN
  IF p_metodo = 'A' THEN
    DELETE FROM korva_mat.lista_compra_guardada_a G WHERE G.codigo_empresa = p_empresa;
    INSERT INTO korva_mat.lista_compra_guardada_a
    SELECT * FROM korva_mat.calcula_lista_compra_a(p_empresa, NULL, NULL, NULL, p_dia, p_data1, p_data2) C
     ORDER BY C.codigo_fornecedor, C.codigo_material;
    ANALYZE korva_mat.lista_compra_guardada_a;
  ELSE
    DELETE FROM korva_mat.lista_compra_guardada_b G WHERE G.codigo_empresa = p_empresa;
    INSERT INTO korva_mat.lista_compra_guardada_b
    SELECT * FROM korva_mat.calcula_lista_compra_b(p_empresa, NULL, NULL, NULL, p_dia, p_data1, p_data2) C
     ORDER BY C.codigo_fornecedor, C.codigo_familia, C.codigo_grupo, C.codigo_material;
    ANALYZE korva_mat.lista_compra_guardada_b;
  END IF;
END;
$$;

-- Brings the company's kept rows of a method up to date for today and the
-- dates (method A: the first day of the three months and the last; method B:
-- the period). False when they are not up to date and cannot be brought up
-- to date: another session is doing so (it holds the lock until its
-- transaction ends: the caller then computes its list without them rather
-- than wait), or the transaction sees one snapshot throughout or writes
-- nothing.
CREATE OR REPLACE FUNCTION korva_mat.guarda_lista_compra(p_metodo varchar, p_empresa integer, p_dia timestamp,
                                                          p_data1 timestamp, p_data2 timestamp) RETURNS boolean
LANGUAGE plpgsql VOLATILE
SET plan_cache_mode = force_generic_plan
SET enable_nestloop = on
SET search_path = oracle, pg_catalog, public AS $$
DECLARE
  v_estado korva_mat.lista_compra_estado%ROWTYPE;
  v_materiais bigint[];
BEGIN
  -- Nothing written since the rows were kept for these dates (in one
  -- snapshot: a session bringing rows up to date has not committed the
  -- marks it took): they are read as they are, without the lock.
  IF NOT EXISTS (SELECT 1 FROM korva_mat.lista_compra_marca)
     AND NOT EXISTS (SELECT 1 FROM korva_mat.lista_compra_pendente p
                      WHERE p.codigo_empresa = p_empresa AND p.metodo = p_metodo)
     AND EXISTS (SELECT 1 FROM korva_mat.lista_compra_estado e
                  WHERE e.codigo_empresa = p_empresa AND e.metodo = p_metodo AND e.completa
                    AND e.dia = p_dia AND e.data1 = p_data1 AND e.data2 = p_data2) THEN
    RETURN true;
  END IF;
  IF current_setting('transaction_isolation') <> 'read committed' OR current_setting('transaction_read_only') = 'on' THEN
    RETURN false;
  END IF;
  -- One session at a time for every company: a company whose rows are
  -- kept for the first time is then seen by every later turn of the marks.
  IF NOT pg_try_advisory_xact_lock(hashtext('korva_mat.lista_compra_guardada')) THEN
    RETURN false;
  END IF;

  WITH marcas AS (DELETE FROM korva_mat.lista_compra_marca RETURNING codigo_empresa, codigo_material),
       todas AS (UPDATE korva_mat.lista_compra_estado e SET completa = false
                  WHERE EXISTS (SELECT 1 FROM marcas m
                                 WHERE m.codigo_material IS NULL
                                   AND (m.codigo_empresa IS NULL OR m.codigo_empresa = e.codigo_empresa)))
  INSERT INTO korva_mat.lista_compra_pendente (codigo_empresa, metodo, codigo_material)
  SELECT DISTINCT e.codigo_empresa, e.metodo, m.codigo_material
    FROM (SELECT DISTINCT codigo_empresa, codigo_material FROM marcas WHERE codigo_material IS NOT NULL) m
    JOIN korva_mat.lista_compra_estado e ON m.codigo_empresa IS NULL OR e.codigo_empresa = m.codigo_empresa
  ON CONFLICT DO NOTHING;

  SELECT * INTO v_estado FROM korva_mat.lista_compra_estado e WHERE e.codigo_empresa = p_empresa AND e.metodo = p_metodo;
  IF FOUND AND v_estado.completa AND v_estado.dia = p_dia AND v_estado.data1 = p_data1 AND v_estado.data2 = p_data2 THEN
    WITH feitas AS (DELETE FROM korva_mat.lista_compra_pendente p
                     WHERE p.codigo_empresa = p_empresa AND p.metodo = p_metodo
                    RETURNING p.codigo_material)
    SELECT array_agg(codigo_material) INTO v_materiais FROM feitas;
    IF v_materiais IS NULL THEN
      RETURN true;
    END IF;
    -- One material's figures by index reads cost about what the whole sets
    -- cost for a few hundred materials.
    IF cardinality(v_materiais) <= 200 THEN
      IF p_metodo = 'A' THEN
        DELETE FROM korva_mat.lista_compra_guardada_a G
         WHERE G.codigo_empresa = p_empresa AND G.codigo_material = ANY (v_materiais);
        INSERT INTO korva_mat.lista_compra_guardada_a
        SELECT * FROM korva_mat.calcula_lista_compra_a(p_empresa, NULL, NULL, v_materiais, p_dia, p_data1, p_data2);
      ELSE
        DELETE FROM korva_mat.lista_compra_guardada_b G
         WHERE G.codigo_empresa = p_empresa AND G.codigo_material = ANY (v_materiais);
        INSERT INTO korva_mat.lista_compra_guardada_b
        SELECT * FROM korva_mat.calcula_lista_compra_b(p_empresa, NULL, NULL, v_materiais, p_dia, p_data1, p_data2);
      END IF;
      RETURN true;
    END IF;
  ELSE
    DELETE FROM korva_mat.lista_compra_pendente p WHERE p.codigo_empresa = p_empresa AND p.metodo = p_metodo;
  END IF;

  PERFORM korva_mat.guarda_lista_compra_toda(p_metodo, p_empresa, p_dia, p_data1, p_data2);
  INSERT INTO korva_mat.lista_compra_estado (codigo_empresa, metodo, dia, data1, data2, completa)
  VALUES (p_empresa, p_metodo, p_dia, p_data1, p_data2, true)
  ON CONFLICT (codigo_empresa, metodo) DO UPDATE
     SET dia = EXCLUDED.dia, data1 = EXCLUDED.data1, data2 = EXCLUDED.data2, completa = true;
  RETURN true;
END;
$$;

-- Rows kept by the routines before this file may differ from its own.
TRUNCATE korva_mat.lista_compra_estado, korva_mat.lista_compra_pendente,
         korva_mat.lista_compra_guardada_a, korva_mat.lista_compra_guardada_b;
