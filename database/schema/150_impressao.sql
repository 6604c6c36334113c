-- The printed purchase order: the print style and the report's columns.

-- The print style is a method name ("METODO_A" prints fixed-pitch text,
-- "METODO_I" leaves the authorizer's label out of the report); unset prints the
-- report.
ALTER TABLE korva.config_korva
  ALTER COLUMN calculo_faturamento DROP DEFAULT,
  ALTER COLUMN calculo_faturamento DROP NOT NULL,
  ALTER COLUMN calculo_faturamento TYPE varchar(20)
    USING CASE WHEN calculo_faturamento = 0 THEN NULL ELSE calculo_faturamento::varchar END;

-- "M": the report names the material by its own name; otherwise by the name the
-- supplier knows it by.
ALTER TABLE korva.config_korva
  ADD COLUMN IF NOT EXISTS descricao_material_compra varchar(1);

ALTER TABLE korva_fis.empresa
  ADD COLUMN IF NOT EXISTS uf varchar(2);

ALTER TABLE korva_mat.fornecedor
  ADD COLUMN IF NOT EXISTS numero varchar(10);

-- Special approval levels per material family and group: whether orders of
-- the group print the general purchase conditions.
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_alcada_especial;
CREATE TABLE IF NOT EXISTS korva_mat.alcada_especial (
  sequencial_alcada_especial bigint  PRIMARY KEY DEFAULT nextval('korva_mat.sq_alcada_especial'),
  codigo_empresa             bigint  NOT NULL REFERENCES korva_fis.empresa,
  codigo_familia             bigint  NOT NULL,
  codigo_grupo               bigint  NOT NULL,
  valor_limite               numeric(16,2) NOT NULL DEFAULT 0,
  imprime_condicoes          integer NOT NULL DEFAULT 0,
  FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES korva_mat.grupo
);
CREATE INDEX IF NOT EXISTS alcada_especial_grupo ON korva_mat.alcada_especial (codigo_empresa, codigo_familia, codigo_grupo);

-- Sale prices: korva_ven.tabela_preco / item_preco (140_detalhes_material.sql).
