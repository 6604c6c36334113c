-- The monthly consumption also in thousandths, a whole number: method A's
-- list adds up three months for every material at once, and adding numerics
-- was most of that read's time (30 against 17 ms for the three months of
-- 5 000 materials, loaded machine). The thousandths are exact for
-- numeric(18,3) and their sum, turned back, equals the sum of the quantities.
ALTER TABLE korva_mat.consumo_mensal
  ADD COLUMN quantidade_milesimos bigint GENERATED ALWAYS AS ((quantidade * 1000)::bigint) STORED;

DROP INDEX korva_mat.consumo_mensal_mes;
CREATE INDEX consumo_mensal_mes ON korva_mat.consumo_mensal (mes) INCLUDE (codigo_material, quantidade_milesimos);
