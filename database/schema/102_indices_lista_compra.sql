-- Indexes the purchasing material list reads once per material.

-- The stock of a day is the latest balance row on or before it: with the
-- quantity in the key's index the read never visits the table, which keeps a
-- supplier's whole list within the cache.
ALTER TABLE korva_mat.saldo_diario
  DROP CONSTRAINT saldo_diario_pkey,
  ADD PRIMARY KEY (codigo_material, codigo_empresa, data_saldo) INCLUDE (quantidade_atual);

-- The blocking state is the material's latest entry by date, then by number:
-- both in the index, so the latest is its last entry, without a sort.
DROP INDEX korva_mat.historico_bloqueio_material_mat;
CREATE INDEX historico_bloqueio_material_mat ON korva_mat.historico_bloqueio_material
  (codigo_material, data, sequencial_historico_bloqueio) INCLUDE (tipo);
