-- Routines of the material record form.

------------------------------------------------------------------------------
-- Audit log of materials and products: one row per inserted, changed or
-- deleted record; a change's entries "FIELD:old»new" joined by "#", a
-- deletion's the old values ("FIELD:old»"), an insertion's none. A product's row is keyed by its
-- material, so the material's history finds it. The row is written with the
-- owner's rights, the login from session_user and the server's time; the
-- application role cannot run the function (nor attach it to a table).
------------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION "velmorra$aud".registra_alteracao() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  antes  jsonb := CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) ELSE '{}' END;
  -- a new record's row names no field: its values are the record itself
  depois jsonb := CASE WHEN TG_OP = 'UPDATE' THEN to_jsonb(NEW) ELSE '{}' END;
  chave  text := CASE WHEN TG_OP = 'DELETE' THEN to_jsonb(OLD) ELSE to_jsonb(NEW) END ->> 'codigo_material';
  campo  text;
  texto  text := '';
BEGIN
  FOR campo IN SELECT k FROM jsonb_object_keys(antes || depois) k ORDER BY k LOOP
    IF antes -> campo IS DISTINCT FROM depois -> campo
       AND coalesce(antes -> campo, 'null') IS DISTINCT FROM coalesce(depois -> campo, 'null') THEN
      -- The separators cannot occur inside a value, or the entry could not be read back.
      texto := texto || CASE WHEN texto = '' THEN '' ELSE '#' END || upper(campo) || ':'
               || coalesce(translate(antes ->> campo, '#»', '  '), '') || '»'
               || coalesce(translate(depois ->> campo, '#»', '  '), '');
    END IF;
  END LOOP;
  IF texto <> '' OR TG_OP <> 'UPDATE' THEN
    INSERT INTO "velmorra$aud".log_auditoria (dono, tabela, chave, operacao, data, usuario, valores1)
    VALUES (upper(TG_TABLE_SCHEMA), upper(TG_TABLE_NAME), coalesce(chave, ''),
            left(TG_OP, 1), CAST(statement_timestamp() AS timestamp(0)), session_user, texto);
  END IF;
  RETURN NULL;
END;
$$;
REVOKE ALL ON FUNCTION "velmorra$aud".registra_alteracao() FROM PUBLIC, korva_user;
-- Triggers of their own names: material_auditoria and produto_auditoria keep
-- the record's creation and change columns (schema/420_material.sql).
DROP TRIGGER IF EXISTS material_registra_alteracao ON korva_mat.material;
CREATE TRIGGER material_registra_alteracao AFTER INSERT OR UPDATE OR DELETE ON korva_mat.material
  FOR EACH ROW EXECUTE FUNCTION "velmorra$aud".registra_alteracao();
DROP TRIGGER IF EXISTS produto_registra_alteracao ON korva_ven.produto;
CREATE TRIGGER produto_registra_alteracao AFTER INSERT OR UPDATE OR DELETE ON korva_ven.produto
  FOR EACH ROW EXECUTE FUNCTION "velmorra$aud".registra_alteracao();

------------------------------------------------------------------------------
-- The material's history finds its PARAMETRO_LOG rows by key and table; the
-- log's table comes with the partner registry's schema, which runs after
-- this area's schema files, so its index is made here.
------------------------------------------------------------------------------
CREATE INDEX IF NOT EXISTS parametro_log_chave ON korva.parametro_log (chave_tabela, nome_tabela, data_alteracao);

------------------------------------------------------------------------------
-- Stock figures of a material, from its movements
------------------------------------------------------------------------------
-- Average cost in a company up to a day: value over quantity of the entries.
CREATE OR REPLACE FUNCTION korva_mat.custo_medio(p_material numeric, p_data timestamp, p_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(round(sum(c.valor) / nullif(sum(c.quantidade), 0), 6), 0)
    FROM korva_mat.conta_corrente_estoque c
    JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
   WHERE c.codigo_material = p_material::bigint
     AND c.codigo_empresa = p_empresa::bigint
     AND c.data_saldo < date_trunc('day', p_data) + interval '1 day'
     AND t.entrada_saida = 'E';
$$;

-- Balance of a material in one warehouse at the end of a day.
CREATE OR REPLACE FUNCTION korva_mat.estoque_atual_almoxarifado(p_material numeric, p_almoxarifado numeric, p_data timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(CASE t.entrada_saida WHEN 'E' THEN c.quantidade ELSE -c.quantidade END), 0)
    FROM korva_mat.conta_corrente_estoque c
    JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
   WHERE c.codigo_material = p_material::bigint
     AND c.codigo_almoxarifado = p_almoxarifado::bigint
     AND c.data_saldo < date_trunc('day', p_data) + interval '1 day';
$$;

-- Day of the material's latest exit (null when none).
CREATE OR REPLACE FUNCTION korva_mat.data_ultima_saida(p_material numeric)
RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT max(c.data_saldo)::timestamp
    FROM korva_mat.conta_corrente_estoque c
    JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
   WHERE c.codigo_material = p_material::bigint
     AND t.entrada_saida = 'S';
$$;

------------------------------------------------------------------------------
-- A sales product into price tables: every table it may still go into
-- (p_escolha_user 1) or the one given (2). Tables of the company of the
-- default warehouse of the product's material, not cancelled, without the
-- product yet.
------------------------------------------------------------------------------
CREATE SCHEMA IF NOT EXISTS pkg_item_preco;
GRANT USAGE ON SCHEMA pkg_item_preco TO korva_user;
CREATE OR REPLACE FUNCTION pkg_item_preco.inclui_produto_item_preco(
  p_preco numeric, p_sequencial_produto numeric, p_sequencial_tabela_preco numeric, p_escolha_user numeric,
  p_permite_desconto numeric, p_venda_liberada numeric, p_permite_alterar_preco numeric, p_sob_consulta numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_escolha_user NOT IN (1, 2) OR (p_escolha_user = 2 AND p_sequencial_tabela_preco IS NULL) THEN
    RAISE EXCEPTION 'Escolha de tabela de preço inválida.';
  END IF;
  INSERT INTO korva_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco, permite_desconto,
                                    venda_liberada, permite_alterar_preco, sob_consulta)
  SELECT t.sequencial_tabela_preco, p.sequencial_produto, coalesce(p_preco, 0), coalesce(p_permite_desconto, 0),
         coalesce(p_venda_liberada, 1), coalesce(p_permite_alterar_preco, 0), coalesce(p_sob_consulta, 0)
    FROM korva_ven.produto p
    JOIN korva_mat.material m ON m.codigo_material = p.codigo_material
    JOIN korva_mat.almoxarifado a ON a.codigo_almoxarifado = m.codigo_almoxarifado
    JOIN korva_ven.tabela_preco t ON t.codigo_empresa = a.codigo_empresa AND coalesce(t.cancelado, 0) <> 1
   WHERE p.sequencial_produto = p_sequencial_produto::bigint
     AND (p_escolha_user = 1 OR t.sequencial_tabela_preco = p_sequencial_tabela_preco::bigint)
     AND NOT EXISTS (SELECT 1 FROM korva_ven.item_preco i
                      WHERE i.sequencial_tabela_preco = t.sequencial_tabela_preco
                        AND i.sequencial_produto = p.sequencial_produto);
END;
$$;
