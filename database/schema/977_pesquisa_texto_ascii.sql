-- The searches' folding of a text: one of ASCII characters only (most texts)
-- is lower-cased alone; translate() reads every character of the others
-- against the accented letters, and made a "Contendo" over the material list
-- twenty times slower than a plain LIKE. Not strict, so that the planner
-- writes it into the statement; the result is the same for every text.
CREATE OR REPLACE FUNCTION korva.texto_pesquisa(texto text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN pg_catalog.octet_length(texto) = pg_catalog.char_length(texto) THEN pg_catalog.lower(texto)
                    ELSE pg_catalog.lower(pg_catalog.translate(texto,
                      'ÁÀÂÃÄÅáàâãäåÉÈÊËéèêëÍÌÎÏíìîïÓÒÔÕÖóòôõöÚÙÛÜúùûüÇçÑñÝýÿ',
                      'AAAAAAaaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCcNnYyy')) END $$;

-- The partner list's and the material list's "Contendo" by name compare the
-- folded name: trigrams of it, where the extension is there (the partner
-- name's own trigrams served the case-sensitive LIKE it had before).
DO $$
BEGIN
  CREATE INDEX entidade_nome_pesquisa_trgm ON korva_ven.entidade USING gin (korva.texto_pesquisa(nome) gin_trgm_ops);
  CREATE INDEX lista_material_guardada_nome_pesquisa_trgm ON korva_mat.lista_material_guardada
    USING gin (korva.texto_pesquisa(nome) gin_trgm_ops);
EXCEPTION WHEN undefined_object THEN
  NULL;
END
$$;
