-- Price surveys.

-- A value rounded to cents, halves to the even cent (as the survey item
-- dialog rounds).
CREATE OR REPLACE FUNCTION korva_mat.arredonda_centavos(p_valor numeric)
RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN abs(p_valor * 100 - trunc(p_valor * 100)) = 0.5
              THEN round((trunc(p_valor * 100) + CASE WHEN mod(trunc(p_valor * 100), 2) = 0 THEN 0 ELSE sign(p_valor) END) / 100, 2)
              ELSE round(p_valor, 2) END;
$$;

-- Net price of a survey item: each discount on what the previous one left,
-- then IPI, every step rounded to cents, so that the list and the item dialog
-- agree. ICMS does not enter.
CREATE OR REPLACE FUNCTION korva_mat.calcula_preco_liquido(p_preco numeric, p_desconto numeric, p_desconto_promocional numeric,
                                                           p_desconto_outros numeric, p_ipi numeric)
RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v numeric := coalesce(p_preco, 0);
BEGIN
  v := korva_mat.arredonda_centavos(v - v * coalesce(p_desconto, 0) / 100);
  v := korva_mat.arredonda_centavos(v - v * coalesce(p_desconto_promocional, 0) / 100);
  v := korva_mat.arredonda_centavos(v - v * coalesce(p_desconto_outros, 0) / 100);
  RETURN korva_mat.arredonda_centavos(v + v * coalesce(p_ipi, 0) / 100);
END;
$$;
