-- Sales-product movements: the stock and sales per size that the size-grid
-- purchase shows. A movement's direction and classification are those of its
-- movement type (korva_mat.tipo_movimentacao).
CREATE SEQUENCE korva_ven.sq_conta_corrente_produto;
CREATE TABLE korva_ven.conta_corrente_produto (
  id_conta_corrente_produto bigint        PRIMARY KEY DEFAULT nextval('korva_ven.sq_conta_corrente_produto'),
  codigo_empresa            bigint        NOT NULL REFERENCES korva_fis.empresa,
  codigo_almoxarifado       bigint        NOT NULL REFERENCES korva_mat.almoxarifado,
  sequencial_produto        bigint        NOT NULL REFERENCES korva_ven.produto,
  codigo_material           bigint        NOT NULL REFERENCES korva_mat.material,
  codigo_tipo_movimentacao  bigint        NOT NULL REFERENCES korva_mat.tipo_movimentacao,
  data                      timestamp(0)  NOT NULL,
  quantidade                numeric(14,3) NOT NULL CHECK (quantidade >= 0)
);
CREATE INDEX conta_corrente_produto_produto ON korva_ven.conta_corrente_produto
  (sequencial_produto, codigo_almoxarifado, data) INCLUDE (codigo_tipo_movimentacao, quantidade);
