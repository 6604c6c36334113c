-- The material list's "Contendo" by name compares the folded name: kept
-- folded beside it, so that a search reads a stored text as the
-- case-sensitive LIKE did, instead of folding 49 000 names at each search.
ALTER TABLE korva_mat.lista_material_guardada
  ADD COLUMN IF NOT EXISTS nome_pesquisa text GENERATED ALWAYS AS (korva.texto_pesquisa(nome)) STORED;

-- Its trigrams take the place of those of the expression.
DROP INDEX IF EXISTS korva_mat.lista_material_guardada_nome_pesquisa_trgm;
DO $$
BEGIN
  CREATE INDEX lista_material_guardada_nome_pesquisa ON korva_mat.lista_material_guardada
    USING gin (nome_pesquisa gin_trgm_ops);
EXCEPTION WHEN undefined_object THEN
  NULL;
END
$$;
