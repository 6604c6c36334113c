-- Tax situations: whether a situation allows ICMS deferral.
CREATE TABLE korva_fis.situacao_tributaria (
  codigo_situacao_tributaria varchar(3)   PRIMARY KEY,
  descricao                  varchar(100) NOT NULL,
  diferimento                integer      NOT NULL DEFAULT 0
);
