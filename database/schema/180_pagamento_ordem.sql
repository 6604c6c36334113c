-- An order may pay with one method on several due dates (a survey with two
-- instalments of the same method): a payment row is its order, method and due
-- date, a missing date counting as one date of its own. The foreign keys stay.
ALTER TABLE korva_mat.pagamento_ordem DROP CONSTRAINT IF EXISTS pagamento_ordem_pkey;
CREATE UNIQUE INDEX IF NOT EXISTS pagamento_ordem_forma_data ON korva_mat.pagamento_ordem
  (ano_ordem_compra, numero_ordem_compra, codigo_forma_pagamento, coalesce(data, '-infinity'::timestamp));
