-- The purchasing list of method A reads the totals of three months for every
-- material at once: by month first, so that the read covers those months'
-- entries and not every month of every material.
CREATE INDEX consumo_mensal_mes ON korva_mat.consumo_mensal (mes) INCLUDE (codigo_material, quantidade);
