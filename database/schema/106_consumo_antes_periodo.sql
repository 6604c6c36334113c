-- The running consumption of every material just before each date on which
-- a company's consumption period starts (PERIODO_CONSUMO_INICIAL of the
-- purchasing parameters): method B's list then joins it instead of reading
-- the running consumption of every material at that date. A row for every
-- material with consumption, null when it had none before the date. Derived
-- data, kept by the triggers of packages/202_consumo_antes_periodo.sql.
CREATE TABLE korva_mat.consumo_antes_periodo (
  data_limite          timestamp(0)  NOT NULL,
  codigo_material      bigint        NOT NULL,
  quantidade_acumulada numeric(18,3),
  PRIMARY KEY (data_limite, codigo_material) INCLUDE (quantidade_acumulada)
);
