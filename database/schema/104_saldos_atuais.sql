-- Today's figures of each material, which the purchasing list reads for every
-- material of a supplier: the latest balance of each material in each company,
-- the latest running consumption of each material, and the consumption of
-- each calendar month. A few thousand rows that stay in the cache, where a read
-- of the daily tables lands on a page of its own for every material. Derived
-- data like the daily balance, kept by the movement triggers
-- (packages/200_compras.sql), so without foreign keys of their own.
CREATE TABLE korva_mat.saldo_atual (
  codigo_material  bigint        NOT NULL,
  codigo_empresa   bigint        NOT NULL,
  data_saldo       timestamp(0)  NOT NULL,
  quantidade_atual numeric(16,3) NOT NULL,
  PRIMARY KEY (codigo_material, codigo_empresa)
);

CREATE TABLE korva_mat.consumo_atual (
  codigo_material      bigint        PRIMARY KEY,
  data_saldo           timestamp(0)  NOT NULL,
  quantidade_acumulada numeric(18,3) NOT NULL
);

-- MES is the month's first day.
CREATE TABLE korva_mat.consumo_mensal (
  codigo_material bigint        NOT NULL,
  mes             timestamp(0)  NOT NULL,
  quantidade      numeric(18,3) NOT NULL,
  PRIMARY KEY (codigo_material, mes) INCLUDE (quantidade)
);

-- Movements recorded before these tables existed.
INSERT INTO korva_mat.saldo_atual (codigo_material, codigo_empresa, data_saldo, quantidade_atual)
SELECT DISTINCT ON (codigo_material, codigo_empresa) codigo_material, codigo_empresa, data_saldo, quantidade_atual
  FROM korva_mat.saldo_diario
 ORDER BY codigo_material, codigo_empresa, data_saldo DESC;

INSERT INTO korva_mat.consumo_atual (codigo_material, data_saldo, quantidade_acumulada)
SELECT DISTINCT ON (codigo_material) codigo_material, data_saldo, quantidade_acumulada
  FROM korva_mat.consumo_acumulado
 ORDER BY codigo_material, data_saldo DESC;

INSERT INTO korva_mat.consumo_mensal (codigo_material, mes, quantidade)
SELECT codigo_material, date_trunc('month', data_saldo), sum(quantidade)
  FROM korva_mat.consumo_acumulado
 GROUP BY 1, 2;
