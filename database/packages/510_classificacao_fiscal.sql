-- Fiscal classifications: the CEST divergence list, the NCM inclusion and
-- update called by the NCM correction, and the replication switch.

-- The allowed-CEST look-ups compare NCMs by their digits (korva.so_numero is a package routine).
CREATE INDEX IF NOT EXISTS cest_ncm_permitido_ncm ON korva_fis.cest_ncm_permitido (korva.so_numero(codigo_ncm));

-- Replication mode: a setting of the session (the connection), until switched off.
CREATE OR REPLACE FUNCTION pkg_rpl.enable_replication_mode() RETURNS void
LANGUAGE sql AS $$ SELECT set_config('korva.replication_mode', '1', false); $$;
CREATE OR REPLACE FUNCTION pkg_rpl.disable_replication_mode() RETURNS void
LANGUAGE sql AS $$ SELECT set_config('korva.replication_mode', '0', false); $$;
CREATE OR REPLACE FUNCTION pkg_rpl.replication_mode() RETURNS integer
LANGUAGE sql STABLE AS $$ SELECT coalesce(nullif(current_setting('korva.replication_mode', true), ''), '0')::integer; $$;

-- The CEST codes allowed for an NCM: exact rules by equal digits, prefix rules by leading digits.
CREATE OR REPLACE FUNCTION pkg_cest_ncm_permitido.cest_permitidos(p_codigo_ncm text)
RETURNS TABLE (codigo_cest varchar)
LANGUAGE sql STABLE AS $$
  SELECT DISTINCT c.codigo_cest
    FROM korva_fis.cest c
    JOIN korva_fis.cest_ncm_permitido p ON p.id_cest = c.id_cest
   WHERE (coalesce(p.ncm_iniciado_por, 0) = 0 AND korva.so_numero(p.codigo_ncm) = korva.so_numero(p_codigo_ncm))
      OR (p.ncm_iniciado_por = 1 AND korva.so_numero(p_codigo_ncm) LIKE korva.so_numero(p.codigo_ncm) || '%');
$$;

-- Classifications whose CEST is not one their NCM allows; the suggestion is
-- the single allowed CEST, else empty. p_codigo_ncm "0" lists every NCM, another
-- value only that NCM (by digits); p_listar_todos 1 lists the consistent ones too.
CREATE OR REPLACE FUNCTION pkg_cest_ncm_permitido.ppl_cest_divergente(p_codigo_ncm text, p_listar_todos numeric)
RETURNS TABLE (id_classificacao_fiscal bigint, codigo_classificacao bigint, codigo_ncm varchar, descricao varchar,
               codigo_cest_atual varchar, codigo_cest_sugerido varchar, atualiza integer)
LANGUAGE sql STABLE AS $$
  SELECT cf.id_classificacao_fiscal, cf.codigo_classificacao, cf.codigo_ncm, cf.descricao::varchar,
         cf.codigo_cest, CASE WHEN a.quantos = 1 THEN a.unico END, 0
    FROM korva_fis.classificacao_fiscal cf
    LEFT JOIN LATERAL (
           SELECT count(*) quantos, min(x.codigo_cest) unico,
                  bool_or(korva.so_numero(x.codigo_cest) = korva.so_numero(cf.codigo_cest)) permitido
             FROM pkg_cest_ncm_permitido.cest_permitidos(cf.codigo_ncm) x) a ON true
   WHERE korva.so_numero(cf.codigo_cest) IS NOT NULL
     AND (coalesce(p_codigo_ncm, '0') = '0' OR korva.so_numero(cf.codigo_ncm) = korva.so_numero(p_codigo_ncm))
     AND (p_listar_todos = 1 OR NOT coalesce(a.permitido, false))
   ORDER BY cf.codigo_ncm, cf.codigo_classificacao;
$$;

-- A date the module sends for "no date" (30/12/1899) is no date.
CREATE OR REPLACE FUNCTION pkg_classificacao_fiscal.data(p timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN p IS NULL OR p <= timestamp '1899-12-30 23:59:59' THEN NULL ELSE p END; $$;

-- Includes an NCM of the official table as a classification. Two sessions
-- including the same NCM: the second waits for the first and then refuses.
-- No commit inside: the caller commits.
CREATE OR REPLACE FUNCTION pkg_classificacao_fiscal.incluir_ncm(
  p_desc_ncm text, p_igual_codigo numeric, p_codigo_classificacao numeric, p_ncm text, p_ncm_formatado text,
  p_formatar numeric, p_inicio_vigencia timestamp, p_fim_vigencia timestamp, p_cst_pis text,
  p_aliquota_pis numeric, p_aliquota_cofins numeric) RETURNS bigint
LANGUAGE plpgsql AS $$
DECLARE
  v_id bigint;
BEGIN
  PERFORM pg_advisory_xact_lock(hashtext('korva_fis.incluir_ncm:' || coalesce(korva.so_numero(p_ncm), '')));
  IF EXISTS (SELECT 1 FROM korva_fis.classificacao_fiscal
              WHERE codigo_ncm IN (p_ncm, p_ncm_formatado)) THEN
    RAISE EXCEPTION 'O NCM % já está cadastrado na Classificação Fiscal.', coalesce(p_ncm_formatado, p_ncm)
      USING ERRCODE = 'unique_violation';
  END IF;
  IF p_igual_codigo = 1 THEN
    v_id := p_codigo_classificacao;
  ELSE
    v_id := nextval('korva_fis.sq_classificacao_fiscal');
  END IF;
  INSERT INTO korva_fis.classificacao_fiscal
         (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, inicio_vigencia, fim_vigencia,
          codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica)
  VALUES (v_id, p_desc_ncm, p_codigo_classificacao,
          CASE WHEN p_formatar = 1 THEN coalesce(p_ncm_formatado, p_ncm) ELSE p_ncm END,
          pkg_classificacao_fiscal.data(p_inicio_vigencia), pkg_classificacao_fiscal.data(p_fim_vigencia),
          (SELECT s.codigo_situacao_pis_cofins FROM korva_fis.situacao_tributaria_pis_cofins s
            WHERE s.codigo_situacao_pis_cofins = p_cst_pis),
          p_aliquota_pis, p_aliquota_cofins);
  RETURN v_id;
END
$$;

-- Takes the validity of the official table into a classification.
CREATE OR REPLACE FUNCTION pkg_classificacao_fiscal.atualiza_ncm(
  p_id_classificacao_fiscal numeric, p_inicio_vigencia timestamp, p_fim_vigencia timestamp) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE korva_fis.classificacao_fiscal
     SET inicio_vigencia = pkg_classificacao_fiscal.data(p_inicio_vigencia),
         fim_vigencia = pkg_classificacao_fiscal.data(p_fim_vigencia)
   WHERE id_classificacao_fiscal = p_id_classificacao_fiscal;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Classificação Fiscal % não encontrada.', p_id_classificacao_fiscal USING ERRCODE = 'no_data_found';
  END IF;
END
$$;

-- Stores one records array of the fiscal web service as batched upserts:
-- a new NCM takes every column, a known one keeps its formatted code and
-- description. p_registros is a JSON array of objects with the columns' names.
CREATE OR REPLACE FUNCTION pkg_classificacao_fiscal.grava_ncm_ws(p_registros jsonb) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  v_quantos integer;
BEGIN
  INSERT INTO korva_fis.ncm_ws AS n
         (ncm, ncm_formatado, descricao, inicio_vigencia, fim_vigencia, codigo_situacao_pc_fisica,
          aliquota_pis_fisica, aliquota_cofins_fisica, data_ultima_atualizacao)
  SELECT DISTINCT ON (e.r->>'ncm')
         e.r->>'ncm', e.r->>'ncm_formatado', e.r->>'descricao', (e.r->>'inicio_vigencia')::timestamp,
         (e.r->>'fim_vigencia')::timestamp, e.r->>'codigo_situacao_pc_fisica', (e.r->>'aliquota_pis_fisica')::numeric,
         (e.r->>'aliquota_cofins_fisica')::numeric, (e.r->>'data_ultima_atualizacao')::timestamp
    FROM jsonb_array_elements(p_registros) WITH ORDINALITY AS e(r, ordem)
   ORDER BY e.r->>'ncm', e.ordem DESC -- an NCM twice in one array: the last one holds
  ON CONFLICT (ncm) DO UPDATE
     SET inicio_vigencia = EXCLUDED.inicio_vigencia,
         fim_vigencia = EXCLUDED.fim_vigencia,
         codigo_situacao_pc_fisica = EXCLUDED.codigo_situacao_pc_fisica,
         aliquota_pis_fisica = EXCLUDED.aliquota_pis_fisica,
         aliquota_cofins_fisica = EXCLUDED.aliquota_cofins_fisica,
         data_ultima_atualizacao = EXCLUDED.data_ultima_atualizacao;
  GET DIAGNOSTICS v_quantos = ROW_COUNT;
  RETURN v_quantos;
END
$$;
