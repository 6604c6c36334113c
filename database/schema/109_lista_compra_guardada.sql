-- The purchasing material list's rows kept per company and material, so that
-- opening the list reads them instead of computing every material's figures
-- (packages/204_lista_compra_guardada.sql keeps them, packages/203 reads them).
--
-- Writes that change a figure only mark what they touched in
-- LISTA_COMPRA_MARCA (an insert: no lock between writers); an opening of the
-- list turns the marks into each kept company's and method's pending
-- materials and recomputes those before reading. Derived data, without
-- foreign keys of its own.

-- A write's mark: null company is every company, null material every material.
CREATE TABLE korva_mat.lista_compra_marca (
  codigo_empresa  bigint,
  codigo_material bigint
);

-- What each company's kept rows were computed for: today and the dates the
-- figures depend on (method A: the three months' first and last day; method
-- B: the consumption period). COMPLETA false: a broad change, all of them
-- are recomputed.
CREATE TABLE korva_mat.lista_compra_estado (
  codigo_empresa bigint       NOT NULL,
  metodo         varchar(1)   NOT NULL CHECK (metodo IN ('A', 'B')),
  dia            timestamp(0) NOT NULL,
  data1          timestamp(0) NOT NULL,
  data2          timestamp(0) NOT NULL,
  completa       boolean      NOT NULL,
  PRIMARY KEY (codigo_empresa, metodo)
);

CREATE TABLE korva_mat.lista_compra_pendente (
  codigo_empresa  bigint     NOT NULL,
  metodo          varchar(1) NOT NULL,
  codigo_material bigint     NOT NULL,
  PRIMARY KEY (codigo_empresa, metodo, codigo_material)
);

-- The rows of the materials either method may list (bought directly, of a
-- purchasing identification; method B: not blocked), with what the list
-- filters on; the columns as the routines return them (schema/107).
CREATE TABLE korva_mat.lista_compra_guardada_a (
  codigo_empresa        bigint        NOT NULL,
  codigo_material       bigint        NOT NULL,
  codigo_marca          bigint,
  codigo_familia        bigint        NOT NULL,
  codigo_grupo          bigint        NOT NULL,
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
  sugestao_compra       numeric,
  giro                  numeric,
  PRIMARY KEY (codigo_empresa, codigo_material)
);

CREATE TABLE korva_mat.lista_compra_guardada_b (
  codigo_empresa          bigint        NOT NULL,
  codigo_material         bigint        NOT NULL,
  codigo_marca            bigint,
  codigo_grupo            bigint        NOT NULL,
  codigo_familia          bigint        NOT NULL,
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
  lote_validade_compra    integer,
  cobertura               numeric,
  sugestao_compra         numeric,
  semana1                 numeric,
  semana2                 numeric,
  semana3                 numeric,
  semana4                 numeric,
  semana5                 numeric,
  semana6                 numeric,
  semana7                 numeric,
  semana8                 numeric,
  PRIMARY KEY (codigo_empresa, codigo_material)
);

-- The rows carry what the templates showed computed from them (method A:
-- suggestion and turnover; method B: coverage, suggestion and weekly
-- projections), computed once when a row is kept instead of on every opening.
ALTER TYPE korva_mat.linha_lista_compra_a
  ADD ATTRIBUTE sugestao_compra numeric,
  ADD ATTRIBUTE giro numeric;

ALTER TYPE korva_mat.linha_lista_compra_b
  ADD ATTRIBUTE cobertura numeric,
  ADD ATTRIBUTE sugestao_compra numeric,
  ADD ATTRIBUTE semana1 numeric,
  ADD ATTRIBUTE semana2 numeric,
  ADD ATTRIBUTE semana3 numeric,
  ADD ATTRIBUTE semana4 numeric,
  ADD ATTRIBUTE semana5 numeric,
  ADD ATTRIBUTE semana6 numeric,
  ADD ATTRIBUTE semana7 numeric,
  ADD ATTRIBUTE semana8 numeric;
