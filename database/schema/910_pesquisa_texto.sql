-- The search dialogs compare text regardless of case and accents: both sides
-- are folded the same way, so "para", "PARA" and "parana" all find
-- "Paranaíba", whatever case the screens stored. `texto OPERATOR(korva.~~~)
-- padrao` is LIKE on the folded texts (backslash escapes, as LIKE's).
CREATE OR REPLACE FUNCTION korva.texto_pesquisa(texto text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT pg_catalog.lower(pg_catalog.translate(texto,
    'ÁÀÂÃÄÅáàâãäåÉÈÊËéèêëÍÌÎÏíìîïÓÒÔÕÖóòôõöÚÙÛÜúùûüÇçÑñÝýÿ',
    'AAAAAAaaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCcNnYyy')) $$;

CREATE OR REPLACE FUNCTION korva.texto_parecido(texto text, padrao text) RETURNS boolean
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT korva.texto_pesquisa(texto) OPERATOR(pg_catalog.~~) korva.texto_pesquisa(padrao) $$;

DROP OPERATOR IF EXISTS korva.~~~ (text, text);
CREATE OPERATOR korva.~~~ (LEFTARG = text, RIGHTARG = text, FUNCTION = korva.texto_parecido);

GRANT EXECUTE ON FUNCTION korva.texto_pesquisa(text), korva.texto_parecido(text, text) TO korva_user;
