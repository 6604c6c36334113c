-- The cities and customers a sales line is limited to (a line with none holds
-- for all), and the customer columns the line's list shows.
ALTER TABLE korva_fin.cliente
  ADD COLUMN IF NOT EXISTS comporta_venda  integer,
  ADD COLUMN IF NOT EXISTS venda_bloqueada integer;

CREATE SEQUENCE korva_ven.sq_linha_cidade;
CREATE TABLE korva_ven.linha_cidade (
  id_linha_cidade  bigint PRIMARY KEY,
  sequencial_linha bigint NOT NULL REFERENCES korva_ven.linha,
  id_cidade        bigint NOT NULL REFERENCES korva_fin.cidade
);
CREATE INDEX linha_cidade_linha ON korva_ven.linha_cidade (sequencial_linha);

CREATE SEQUENCE korva_ven.sq_linha_cliente;
CREATE TABLE korva_ven.linha_cliente (
  id_linha_cliente bigint PRIMARY KEY,
  sequencial_linha bigint NOT NULL REFERENCES korva_ven.linha,
  codigo_cliente   bigint NOT NULL REFERENCES korva_fin.cliente
);
CREATE INDEX linha_cliente_linha ON korva_ven.linha_cliente (sequencial_linha);
