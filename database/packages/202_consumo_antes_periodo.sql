-- Keeps korva_mat.consumo_antes_periodo (schema/106_consumo_antes_periodo.sql),
-- which korva_mat.consumos_entre (packages/201) reads.

-- The running consumption before each kept date of the given materials (all
-- materials when null), from the running consumption itself. The given
-- materials are read and written by the key, a pair for each kept date.
CREATE OR REPLACE FUNCTION korva_mat.guarda_consumo_antes_periodo(p_materiais bigint[]) RETURNS void
LANGUAGE sql AS $$
  DELETE FROM korva_mat.consumo_antes_periodo k
   WHERE p_materiais IS NULL;
  DELETE FROM korva_mat.consumo_antes_periodo k
   USING (SELECT DISTINCT p.periodo_consumo_inicial AS data_limite FROM korva_mat.parametro_materiais p
           WHERE p.periodo_consumo_inicial IS NOT NULL) l
   WHERE k.data_limite = l.data_limite AND k.codigo_material = ANY (p_materiais);
  INSERT INTO korva_mat.consumo_antes_periodo (data_limite, codigo_material, quantidade_acumulada)
  SELECT l.data_limite, c.codigo_material,
         (SELECT a.quantidade_acumulada
            FROM korva_mat.consumo_acumulado a
           WHERE a.codigo_material = c.codigo_material
             AND a.data_saldo < l.data_limite
           ORDER BY a.data_saldo DESC
           LIMIT 1)
    FROM (SELECT DISTINCT p.periodo_consumo_inicial AS data_limite FROM korva_mat.parametro_materiais p
           WHERE p.periodo_consumo_inicial IS NOT NULL) l
   CROSS JOIN korva_mat.consumo_atual c
   WHERE c.codigo_material = ANY (coalesce(p_materiais, ARRAY(SELECT codigo_material FROM korva_mat.consumo_atual)))
     AND NOT EXISTS (SELECT 1 FROM korva_mat.consumo_antes_periodo k
                      WHERE k.data_limite = l.data_limite AND k.codigo_material = c.codigo_material);
$$;

-- A period that starts on another date: the kept dates follow.
CREATE OR REPLACE FUNCTION korva_mat.consumo_antes_periodo_parametros() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM korva_mat.guarda_consumo_antes_periodo(NULL);
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS parametro_materiais_consumo_antes ON korva_mat.parametro_materiais;
CREATE TRIGGER parametro_materiais_consumo_antes
  AFTER INSERT OR DELETE OR UPDATE OF periodo_consumo_inicial ON korva_mat.parametro_materiais
  FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.consumo_antes_periodo_parametros();

-- The current running total is rebuilt after the running consumption of the
-- touched materials (korva_mat.reconstroi_saldos): so are their kept rows.
CREATE OR REPLACE FUNCTION korva_mat.consumo_antes_periodo_materiais() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM korva_mat.guarda_consumo_antes_periodo(ARRAY(SELECT DISTINCT codigo_material FROM novos));
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM korva_mat.guarda_consumo_antes_periodo(ARRAY(SELECT DISTINCT codigo_material FROM antigos));
  ELSE
    PERFORM korva_mat.guarda_consumo_antes_periodo(ARRAY(SELECT codigo_material FROM novos
                                                         UNION SELECT codigo_material FROM antigos));
  END IF;
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS consumo_atual_antes_periodo_ins ON korva_mat.consumo_atual;
DROP TRIGGER IF EXISTS consumo_atual_antes_periodo_upd ON korva_mat.consumo_atual;
DROP TRIGGER IF EXISTS consumo_atual_antes_periodo_del ON korva_mat.consumo_atual;
CREATE TRIGGER consumo_atual_antes_periodo_ins AFTER INSERT ON korva_mat.consumo_atual
  REFERENCING NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.consumo_antes_periodo_materiais();
CREATE TRIGGER consumo_atual_antes_periodo_upd AFTER UPDATE ON korva_mat.consumo_atual
  REFERENCING OLD TABLE AS antigos NEW TABLE AS novos FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.consumo_antes_periodo_materiais();
CREATE TRIGGER consumo_atual_antes_periodo_del AFTER DELETE ON korva_mat.consumo_atual
  REFERENCING OLD TABLE AS antigos FOR EACH STATEMENT EXECUTE FUNCTION korva_mat.consumo_antes_periodo_materiais();

-- Rows of the kept dates that exist before this file.
SELECT korva_mat.guarda_consumo_antes_periodo(NULL);
