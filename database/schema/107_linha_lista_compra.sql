-- The rows of the purchasing material list's figures as the database's list
-- routines (packages/203_lista_compra.sql) return them: the material's own
-- columns with their types and lengths as in KORVA_MAT.MATERIAL, so the list
-- shows the same fields as when it read the table itself (a routine whose
-- query drifts from these types fails instead of returning other fields).
CREATE TYPE korva_mat.linha_lista_compra_a AS (
  codigo_material       bigint,
  nome                  varchar(250),
  tipo_material         varchar(1),
  codigo_unidade_medida varchar(6),
  peso_bruto            numeric(14,4),
  peso_liquido          numeric(14,4),
  preco_prazo           numeric(16,6),
  situacao              varchar(1),
  estoque_atual         numeric,
  estoque_minimo        numeric(14,3),
  media_consumo         numeric,
  lote_validade_compra  integer,
  compras_pendentes     numeric,
  empresa               integer,
  primeira_data         timestamp(0),
  segunda_data          timestamp(0),
  terceira_data         timestamp(0)
);

CREATE TYPE korva_mat.linha_lista_compra_b AS (
  codigo_material         bigint,
  codigo_grupo            bigint,
  codigo_familia          bigint,
  nome                    varchar(250),
  tipo_material           varchar(1),
  lead_time               integer,
  peso_bruto              numeric(14,4),
  peso_liquido            numeric(14,4),
  codigo_unidade_medida   varchar(6),
  estoque_minimo          numeric(14,3),
  periodo_consumo_inicial timestamp,
  periodo_consumo_final   timestamp,
  estoque_atual           numeric,
  media_consumo           numeric,
  saldo_estoque           numeric,
  compras_pendentes       numeric,
  lote_validade_compra    integer
);
