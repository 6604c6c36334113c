-- The check digit of a GS1 code (EAN-13, GTIN-8/12/14): the digits weighed
-- 3, 1, 3, ... from the right, the digit that brings the sum to a multiple of
-- ten. p_tipo names the code's full length with its digit; the digit does not
-- depend on it. A code with anything but digits has no digit.
CREATE OR REPLACE FUNCTION korva.gera_digito_barcode(p_tipo integer, p_barcode text)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  soma integer := 0;
  i integer;
  n integer := length(p_barcode);
BEGIN
  IF p_barcode IS NULL OR p_barcode = '' OR p_barcode !~ '^[0-9]+$' THEN
    RAISE EXCEPTION 'Código de barras "%" deve ter somente números', coalesce(p_barcode, '') USING ERRCODE = '22023';
  END IF;
  FOR i IN 1 .. n LOOP
    soma := soma + substr(p_barcode, n - i + 1, 1)::integer * CASE WHEN i % 2 = 1 THEN 3 ELSE 1 END;
  END LOOP;
  RETURN ((10 - soma % 10) % 10)::text;
END;
$$;

-- The sales area's initialisation of a new or changed product; this module's
-- database has nothing to set up.
CREATE OR REPLACE FUNCTION pkg_produto.setar_parametros_inciais(p_codigo_material text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  NULL;
END;
$$;
