-- Running consumption of each material: at every moment a sale or write-off
-- (movement types of CLASSIFICACAO 'V' or 'B') was recorded, the total of
-- those movements up to and including it, over every company. The consumption
-- of any period is then the difference of two rows, read from the index,
-- instead of a sum over the period's movements. Kept by the movement triggers
-- (packages/200_compras.sql); like the daily balance it is derived data, so it
-- carries no foreign keys of its own.
CREATE TABLE korva_mat.consumo_acumulado (
  codigo_material      bigint        NOT NULL,
  data_saldo           timestamp(0)  NOT NULL,
  quantidade           numeric(16,3) NOT NULL,
  quantidade_acumulada numeric(18,3) NOT NULL,
  PRIMARY KEY (codigo_material, data_saldo) INCLUDE (quantidade_acumulada)
);

-- Movements recorded before this table existed.
INSERT INTO korva_mat.consumo_acumulado (codigo_material, data_saldo, quantidade, quantidade_acumulada)
SELECT d.codigo_material, d.data_saldo, d.quantidade,
       sum(d.quantidade) OVER (PARTITION BY d.codigo_material ORDER BY d.data_saldo)
  FROM (SELECT c.codigo_material, c.data_saldo, sum(c.quantidade) AS quantidade
          FROM korva_mat.conta_corrente_estoque c
          JOIN korva_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = c.codigo_tipo_movimentacao
         WHERE t.classificacao IN ('V', 'B')
         GROUP BY 1, 2) d;
