-- Return types are kept per company: the material record form searches, looks
-- up and resolves a return type with the connected company. The table's first
-- definition had no company column; rows made before have none and are found
-- by no company.
ALTER TABLE korva_mat.tipo_devolucao
  ADD COLUMN IF NOT EXISTS codigo_empresa bigint REFERENCES korva_fis.empresa;
CREATE UNIQUE INDEX IF NOT EXISTS tipo_devolucao_empresa_codigo
  ON korva_mat.tipo_devolucao (codigo_empresa, codigo_tipo_devolucao);
