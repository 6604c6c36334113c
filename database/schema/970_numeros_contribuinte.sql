-- A PIS/PASEP number is eleven digits: punctuation (".", "-", "/", blanks) is
-- ignored, any other character refuses the number, as for CPF and CNPJ.
CREATE OR REPLACE FUNCTION korva.valida_pis(p_pis text)
RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  d    text := translate(coalesce(p_pis, ''), './- ', '');
  peso int[] := ARRAY[3, 2, 9, 8, 7, 6, 5, 4, 3, 2];
  soma int := 0;
  dv   int;
BEGIN
  IF d !~ '^[0-9]{11}$' OR d = repeat(substr(d, 1, 1), 11) THEN
    RETURN 0;
  END IF;
  FOR i IN 1..10 LOOP
    soma := soma + substr(d, i, 1)::int * peso[i];
  END LOOP;
  dv := 11 - soma % 11;
  IF dv >= 10 THEN dv := 0; END IF;
  RETURN CASE WHEN dv = substr(d, 11, 1)::int THEN 1 ELSE 0 END;
END
$$;

-- The CNPJ mask's default takes the alphanumeric CNPJ (letters in capitals);
-- an installation still on the former default follows it.
ALTER TABLE korva.config_korva ALTER COLUMN mascara_cnpj SET DEFAULT '>AA\.AAA\.AAA\/AAAA\-00;1;_';
UPDATE korva.config_korva SET mascara_cnpj = '>AA\.AAA\.AAA\/AAAA\-00;1;_' WHERE mascara_cnpj = '00\.000\.000\/0000\-00;1;_';
