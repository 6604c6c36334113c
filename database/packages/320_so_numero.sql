-- The digits of a text, in order; NULL when it has none (as Oracle's empty text).
CREATE OR REPLACE FUNCTION korva.so_numero(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '');
$$;
