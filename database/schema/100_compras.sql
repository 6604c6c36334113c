-- Purchasing: the material master as purchasing reads it, suppliers, stock and
-- its movements, purchase orders, price surveys and the small registers the
-- order header points to. Tables that later areas own (materials, products,
-- carriers, commitments) start here in the form purchasing needs; those areas
-- add their columns in files of their own.

CREATE SCHEMA IF NOT EXISTS pkg_pedido;
CREATE SCHEMA IF NOT EXISTS pkg_ordem_compra;
GRANT USAGE ON SCHEMA pkg_pedido, pkg_ordem_compra TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_pedido GRANT EXECUTE ON FUNCTIONS TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_ordem_compra GRANT EXECUTE ON FUNCTIONS TO korva_user;

-- Company data the order header and the printed order read.
ALTER TABLE korva_fis.empresa
  ADD COLUMN IF NOT EXISTS endereco           varchar(100),
  ADD COLUMN IF NOT EXISTS numero             varchar(10),
  ADD COLUMN IF NOT EXISTS bairro             varchar(60),
  ADD COLUMN IF NOT EXISTS cidade             varchar(60),
  ADD COLUMN IF NOT EXISTS cep                varchar(10),
  ADD COLUMN IF NOT EXISTS fone               varchar(20),
  ADD COLUMN IF NOT EXISTS fax                varchar(20),
  ADD COLUMN IF NOT EXISTS inscricao_estadual varchar(20),
  ADD COLUMN IF NOT EXISTS cgc                varchar(20);

-- Partner data the supplier and carrier registers show.
ALTER TABLE korva_ven.entidade
  ADD COLUMN IF NOT EXISTS cgc      varchar(20),
  ADD COLUMN IF NOT EXISTS cidade   varchar(60),
  ADD COLUMN IF NOT EXISTS uf       varchar(2);

CREATE VIEW korva_ven.v_entidade AS
  SELECT id_entidade, codigo_entidade, nome, ativa, cgc, cidade, uf
    FROM korva_ven.entidade;

-- Currency indexes (the order's payment currency).
CREATE TABLE korva_fin.indice (
  codigo_indice bigint       PRIMARY KEY,
  descricao     varchar(60)  NOT NULL,
  sigla         varchar(10)
);
ALTER TABLE korva_fis.empresa
  ADD COLUMN IF NOT EXISTS codigo_indice bigint REFERENCES korva_fin.indice;

-- Companies a company reports for (branches).
CREATE TABLE korva_fis.filial (
  codigo_empresa        bigint NOT NULL REFERENCES korva_fis.empresa,
  codigo_empresa_filial bigint NOT NULL REFERENCES korva_fis.empresa,
  PRIMARY KEY (codigo_empresa, codigo_empresa_filial)
);

-- Companies each database user may work for.
CREATE TABLE korva.usuario_empresa (
  usuario        varchar(128) NOT NULL,
  codigo_empresa bigint       NOT NULL REFERENCES korva_fis.empresa,
  PRIMARY KEY (usuario, codigo_empresa)
);

------------------------------------------------------------------------------
-- Material registers
------------------------------------------------------------------------------
CREATE TABLE korva_mat.unidade_medida (
  codigo_unidade_medida varchar(6)  PRIMARY KEY,
  descricao             varchar(60) NOT NULL
);

CREATE TABLE korva_mat.marca (
  codigo_marca bigint      PRIMARY KEY,
  descricao    varchar(60) NOT NULL
);

-- Identification of a material; only materials whose identification allows
-- purchasing are offered to the buyer.
CREATE TABLE korva_mat.identificacao (
  codigo_identificacao bigint      PRIMARY KEY,
  descricao            varchar(60) NOT NULL,
  compra               integer     NOT NULL DEFAULT 1
);

CREATE TABLE korva_mat.familia (
  codigo_familia       bigint      PRIMARY KEY,
  nome                 varchar(60) NOT NULL,
  lote_validade_compra integer     NOT NULL DEFAULT 0,
  ativo                integer     NOT NULL DEFAULT 1
);

CREATE TABLE korva_mat.grupo (
  codigo_familia      bigint      NOT NULL REFERENCES korva_mat.familia,
  codigo_grupo        bigint      NOT NULL,
  nome                varchar(60) NOT NULL,
  ativo               integer     NOT NULL DEFAULT 1,
  exportar_modulo_pdv integer     NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_familia, codigo_grupo)
);

-- What each database user may do in a material group: buy directly, confirm purchases.
CREATE TABLE korva_mat.grupo_usuario (
  usuario               varchar(128) NOT NULL,
  codigo_familia        bigint       NOT NULL,
  codigo_grupo          bigint       NOT NULL,
  permite_compra_direta integer      NOT NULL DEFAULT 0,
  confirma_compra       integer      NOT NULL DEFAULT 0,
  PRIMARY KEY (usuario, codigo_familia, codigo_grupo),
  FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES korva_mat.grupo
);

CREATE TABLE korva_mat.almoxarifado (
  codigo_almoxarifado bigint       PRIMARY KEY,
  descricao           varchar(60)  NOT NULL,
  codigo_empresa      bigint       NOT NULL REFERENCES korva_fis.empresa,
  ativo               integer      NOT NULL DEFAULT 1
);
CREATE INDEX almoxarifado_empresa ON korva_mat.almoxarifado (codigo_empresa);

CREATE VIEW korva_mat.v_almoxarifado AS
  SELECT codigo_almoxarifado, descricao, codigo_empresa, ativo
    FROM korva_mat.almoxarifado;

CREATE SEQUENCE korva_mat.sq_material;
CREATE TABLE korva_mat.material (
  codigo_material       bigint        PRIMARY KEY,
  nome                  varchar(250)  NOT NULL,
  tipo_material         varchar(1)    NOT NULL DEFAULT 'M',
  codigo_unidade_medida varchar(6)    NOT NULL REFERENCES korva_mat.unidade_medida,
  codigo_familia        bigint        NOT NULL,
  codigo_grupo          bigint        NOT NULL,
  codigo_marca          bigint        REFERENCES korva_mat.marca,
  codigo_identificacao  bigint        NOT NULL REFERENCES korva_mat.identificacao,
  codigo_almoxarifado   bigint        REFERENCES korva_mat.almoxarifado,
  forma_compra          varchar(2)    NOT NULL DEFAULT 'DI',
  aplicacao_direta      integer       NOT NULL DEFAULT 0,
  peso_bruto            numeric(14,4) NOT NULL DEFAULT 0,
  peso_liquido          numeric(14,4) NOT NULL DEFAULT 0,
  preco_prazo           numeric(16,6),
  lead_time             integer,
  situacao              varchar(1)    NOT NULL DEFAULT 'A',
  FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES korva_mat.grupo
);
CREATE INDEX material_grupo ON korva_mat.material (codigo_familia, codigo_grupo);
CREATE INDEX material_marca ON korva_mat.material (codigo_marca);

-- Default unit conversions of a material (purchase unit to stock unit).
CREATE TABLE korva_mat.conversao_unidade (
  codigo_material          bigint        NOT NULL REFERENCES korva_mat.material,
  unidade_medida_conversao varchar(6)    NOT NULL REFERENCES korva_mat.unidade_medida,
  fator_conversao          numeric(16,6) NOT NULL DEFAULT 1,
  unidade_default          integer       NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_material, unidade_medida_conversao)
);

CREATE SEQUENCE korva_mat.sq_historico_bloqueio_material;
CREATE TABLE korva_mat.historico_bloqueio_material (
  sequencial_historico_bloqueio bigint       PRIMARY KEY DEFAULT nextval('korva_mat.sq_historico_bloqueio_material'),
  codigo_material               bigint       NOT NULL REFERENCES korva_mat.material,
  tipo                          varchar(1)   NOT NULL CHECK (tipo IN ('B', 'D')),
  data                          timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  motivo                        varchar(200),
  usuario                       varchar(128) DEFAULT session_user
);
CREATE INDEX historico_bloqueio_material_mat ON korva_mat.historico_bloqueio_material (codigo_material, data);

-- Minimum stock per material and warehouse.
CREATE TABLE korva_mat.estoque (
  codigo_material     bigint        NOT NULL REFERENCES korva_mat.material,
  codigo_almoxarifado bigint        NOT NULL REFERENCES korva_mat.almoxarifado,
  estoque_minimo      numeric(14,3),
  estoque_maximo      numeric(14,3),
  PRIMARY KEY (codigo_material, codigo_almoxarifado)
);

------------------------------------------------------------------------------
-- Stock movements. CLASSIFICACAO of a movement type: 'E' purchase entry,
-- 'V' sale, 'B' write-off/consumption, 'T' transfer, 'A' adjustment.
-- Sales and write-offs are what the consumption averages count.
------------------------------------------------------------------------------
CREATE TABLE korva_mat.tipo_movimentacao (
  codigo_tipo_movimentacao bigint      PRIMARY KEY,
  descricao                varchar(60) NOT NULL,
  classificacao            varchar(1)  NOT NULL CHECK (classificacao IN ('E', 'V', 'B', 'T', 'A')),
  entrada_saida            varchar(1)  NOT NULL CHECK (entrada_saida IN ('E', 'S'))
);

CREATE SEQUENCE korva_mat.sq_conta_corrente_estoque;
CREATE TABLE korva_mat.conta_corrente_estoque (
  id_conta_corrente_estoque bigint        PRIMARY KEY DEFAULT nextval('korva_mat.sq_conta_corrente_estoque'),
  codigo_empresa            bigint        NOT NULL REFERENCES korva_fis.empresa,
  codigo_almoxarifado       bigint        NOT NULL REFERENCES korva_mat.almoxarifado,
  codigo_material           bigint        NOT NULL REFERENCES korva_mat.material,
  codigo_tipo_movimentacao  bigint        NOT NULL REFERENCES korva_mat.tipo_movimentacao,
  data_saldo                timestamp(0)  NOT NULL,
  quantidade                numeric(14,3) NOT NULL CHECK (quantidade >= 0),
  valor                     numeric(16,2) NOT NULL DEFAULT 0,
  documento                 varchar(30)
);
-- The consumption sums read a material's movements of a date range.
CREATE INDEX conta_corrente_estoque_mat_data ON korva_mat.conta_corrente_estoque
  (codigo_material, data_saldo) INCLUDE (codigo_tipo_movimentacao, quantidade, codigo_empresa);

-- Balance of a material in a company at the end of each day that had movements;
-- kept by the movement triggers (packages/200_compras.sql).
CREATE TABLE korva_mat.saldo_diario (
  codigo_material  bigint        NOT NULL REFERENCES korva_mat.material,
  codigo_empresa   bigint        NOT NULL REFERENCES korva_fis.empresa,
  data_saldo       timestamp(0)  NOT NULL,
  quantidade_atual numeric(16,3) NOT NULL,
  PRIMARY KEY (codigo_material, codigo_empresa, data_saldo)
);

------------------------------------------------------------------------------
-- Suppliers
------------------------------------------------------------------------------
CREATE SEQUENCE korva_mat.sq_fornecedor;
CREATE TABLE korva_mat.fornecedor (
  codigo_fornecedor bigint       PRIMARY KEY,
  id_entidade       bigint       REFERENCES korva_ven.entidade,
  razao_social      varchar(150) NOT NULL,
  nome_fantasia     varchar(100),
  cgc               varchar(20),
  cgc_matriz        varchar(20),
  situacao          varchar(1)   NOT NULL DEFAULT 'A' CHECK (situacao IN ('A', 'I')),
  nome_vendedor     varchar(30),
  endereco          varchar(100),
  cidade            varchar(60),
  uf                varchar(2),
  cep               varchar(10),
  fone              varchar(20),
  fax               varchar(20),
  email             varchar(100)
);
CREATE INDEX fornecedor_cgc ON korva_mat.fornecedor (cgc);
CREATE INDEX fornecedor_cgc_matriz ON korva_mat.fornecedor (cgc_matriz);
CREATE INDEX fornecedor_entidade ON korva_mat.fornecedor (id_entidade);

CREATE SEQUENCE korva_mat.sq_historico_bloqueio_fornecedor;
CREATE TABLE korva_mat.historico_bloqueio_fornecedor (
  sequencial_historico_bloqueio bigint       PRIMARY KEY DEFAULT nextval('korva_mat.sq_historico_bloqueio_fornecedor'),
  codigo_fornecedor             bigint       NOT NULL REFERENCES korva_mat.fornecedor,
  tipo                          varchar(1)   NOT NULL CHECK (tipo IN ('B', 'D')),
  data                          timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  motivo                        varchar(200),
  usuario                       varchar(128) DEFAULT session_user
);
CREATE INDEX historico_bloqueio_fornecedor_forn ON korva_mat.historico_bloqueio_fornecedor (codigo_fornecedor, sequencial_historico_bloqueio);

-- Materials a supplier supplies, with the supplier's own description and unit.
CREATE SEQUENCE korva_mat.sq_material_fornecedor;
CREATE TABLE korva_mat.material_fornecedor (
  sequencial_material_fornecedor bigint       PRIMARY KEY,
  codigo_fornecedor              bigint       NOT NULL REFERENCES korva_mat.fornecedor,
  codigo_material                bigint       NOT NULL REFERENCES korva_mat.material,
  descricao                      varchar(250),
  codigo_unidade_medida          varchar(6)   REFERENCES korva_mat.unidade_medida,
  codigo_material_fornecedor     varchar(60),
  categoria                      varchar(60),
  subcategoria                   varchar(60),
  grupo                          varchar(60),
  subgrupo                       varchar(60)
);
CREATE INDEX material_fornecedor_forn ON korva_mat.material_fornecedor (codigo_fornecedor, codigo_material);
CREATE INDEX material_fornecedor_mat ON korva_mat.material_fornecedor (codigo_material);

CREATE VIEW korva_mat.v_material_fornecedor AS
  SELECT mf.sequencial_material_fornecedor, mf.codigo_fornecedor, mf.codigo_material, mf.descricao,
         mf.codigo_unidade_medida, mf.codigo_material_fornecedor, mf.categoria, mf.subcategoria,
         mf.grupo, mf.subgrupo, m.nome AS nome_material
    FROM korva_mat.material_fornecedor mf
    JOIN korva_mat.material m ON m.codigo_material = mf.codigo_material;

-- Suppliers of a family and group.
CREATE TABLE korva_mat.grupo_fornecedor (
  codigo_familia    bigint NOT NULL,
  codigo_grupo      bigint NOT NULL,
  codigo_fornecedor bigint NOT NULL REFERENCES korva_mat.fornecedor,
  PRIMARY KEY (codigo_familia, codigo_grupo, codigo_fornecedor),
  FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES korva_mat.grupo
);
CREATE INDEX grupo_fornecedor_forn ON korva_mat.grupo_fornecedor (codigo_fornecedor);

CREATE SEQUENCE korva_mat.sq_ocorrencia_fornecedor;
CREATE TABLE korva_mat.ocorrencia_fornecedor (
  id_ocorrencia_fornecedor bigint        PRIMARY KEY DEFAULT nextval('korva_mat.sq_ocorrencia_fornecedor'),
  codigo_fornecedor        bigint        NOT NULL REFERENCES korva_mat.fornecedor,
  historico                varchar(4000) NOT NULL,
  usuario                  varchar(128)  NOT NULL DEFAULT session_user,
  data_criacao             timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
  usuario_leitura          varchar(128),
  data_leitura             timestamp(0)
);
CREATE INDEX ocorrencia_fornecedor_nao_lida ON korva_mat.ocorrencia_fornecedor (codigo_fornecedor)
  WHERE usuario_leitura IS NULL;

------------------------------------------------------------------------------
-- Sales products of a material (sizes and boxes) and open sales orders
------------------------------------------------------------------------------
CREATE TABLE korva_ven.tamanho (
  id_tamanho bigint      PRIMARY KEY,
  sigla      varchar(10) NOT NULL,
  descricao  varchar(60)
);

CREATE SEQUENCE korva_ven.sq_produto;
CREATE TABLE korva_ven.produto (
  sequencial_produto    bigint        PRIMARY KEY,
  codigo_produto        varchar(30)   NOT NULL UNIQUE,
  descricao             varchar(250)  NOT NULL,
  codigo_material       bigint        NOT NULL REFERENCES korva_mat.material,
  codigo_unidade_medida varchar(6)    NOT NULL REFERENCES korva_mat.unidade_medida,
  quantidade_caixa      numeric(14,4) NOT NULL DEFAULT 1,
  id_tamanho            bigint        REFERENCES korva_ven.tamanho
);
CREATE INDEX produto_material ON korva_ven.produto (codigo_material);

-- Sales orders, as far as stock already sold needs them: what an open order
-- still has to deliver is stock that is no longer free.
CREATE SEQUENCE korva_ven.sq_pedido;
CREATE TABLE korva_ven.pedido (
  sequencial_pedido bigint       PRIMARY KEY,
  codigo_empresa    bigint       NOT NULL REFERENCES korva_fis.empresa,
  data_pedido       timestamp(0) NOT NULL,
  situacao          varchar(1)   NOT NULL DEFAULT 'A' CHECK (situacao IN ('A', 'F', 'C'))
);

CREATE SEQUENCE korva_ven.sq_item_pedido;
CREATE TABLE korva_ven.item_pedido (
  sequencial_item_pedido bigint        PRIMARY KEY,
  sequencial_pedido      bigint        NOT NULL REFERENCES korva_ven.pedido,
  sequencial_produto     bigint        NOT NULL REFERENCES korva_ven.produto,
  quantidade             numeric(14,3) NOT NULL,
  quantidade_faturada    numeric(14,3) NOT NULL DEFAULT 0
);
CREATE INDEX item_pedido_produto ON korva_ven.item_pedido (sequencial_produto);
CREATE INDEX item_pedido_pedido ON korva_ven.item_pedido (sequencial_pedido);

CREATE SEQUENCE korva_ven.sq_transportadora;
CREATE TABLE korva_ven.transportadora (
  sequencial_transportadora bigint       PRIMARY KEY,
  razao_social              varchar(150) NOT NULL,
  id_entidade               bigint       REFERENCES korva_ven.entidade,
  cgc                       varchar(20)
);
CREATE VIEW korva_ven.v_transportadora AS
  SELECT sequencial_transportadora, razao_social, id_entidade, cgc
    FROM korva_ven.transportadora;

------------------------------------------------------------------------------
-- Commitments, ledger accounts and cost objects
------------------------------------------------------------------------------
CREATE TABLE korva_ger.grupo_empenho (
  codigo_grupo_empenho bigint      PRIMARY KEY,
  descricao            varchar(60) NOT NULL,
  tipo                 varchar(1)  NOT NULL
);

CREATE TABLE korva_ger.empenho (
  codigo_empenho           bigint      PRIMARY KEY,
  descricao                varchar(100) NOT NULL,
  codigo_grupo_empenho     bigint      NOT NULL REFERENCES korva_ger.grupo_empenho,
  ativo                    integer     NOT NULL DEFAULT 1,
  tipo_empenho_financeiro  integer     NOT NULL DEFAULT 1
);

CREATE TABLE korva_ger.objeto_custo (
  codigo_objeto_custo bigint       PRIMARY KEY,
  descricao           varchar(100) NOT NULL,
  ativo               integer      NOT NULL DEFAULT 1
);

CREATE TABLE korva_ger.tabela_rateio (
  id_tabela_rateio bigint       PRIMARY KEY,
  descricao        varchar(100) NOT NULL
);

CREATE TABLE korva_fis.conta_contabil (
  codigo_conta_contabil bigint       PRIMARY KEY,
  conta                 bigint       NOT NULL,
  descricao             varchar(100) NOT NULL,
  codigo_empresa        bigint       NOT NULL REFERENCES korva_fis.empresa,
  codigo_grupo_empenho  bigint       REFERENCES korva_ger.grupo_empenho,
  codigo_conta_pai      bigint       REFERENCES korva_fis.conta_contabil,
  possui_objeto_custo   integer      NOT NULL DEFAULT 0,
  possui_centro_custo   integer      NOT NULL DEFAULT 0
);
CREATE INDEX conta_contabil_conta ON korva_fis.conta_contabil (conta);
CREATE INDEX conta_contabil_pai ON korva_fis.conta_contabil (codigo_conta_pai);

CREATE TABLE korva_fis.conta_contabil_objeto_custo (
  codigo_conta_contabil bigint NOT NULL REFERENCES korva_fis.conta_contabil,
  codigo_objeto_custo   bigint NOT NULL REFERENCES korva_ger.objeto_custo,
  PRIMARY KEY (codigo_conta_contabil, codigo_objeto_custo)
);

-- Fixed assets, as far as a cost object tied to a written-off asset matters.
CREATE TABLE korva_fis.bem (
  id_bem              bigint      PRIMARY KEY,
  codigo_bem          varchar(30) NOT NULL,
  codigo_objeto_custo bigint      REFERENCES korva_ger.objeto_custo,
  data_baixa          timestamp(0)
);
CREATE INDEX bem_objeto_custo ON korva_fis.bem (codigo_objeto_custo);

------------------------------------------------------------------------------
-- Purchasing parameters, payment methods, delivery places
------------------------------------------------------------------------------
CREATE SEQUENCE korva_mat.sq_parametro_materiais;
CREATE TABLE korva_mat.parametro_materiais (
  id_parametro_materiais        bigint       PRIMARY KEY DEFAULT nextval('korva_mat.sq_parametro_materiais'),
  codigo_empresa                bigint       NOT NULL UNIQUE REFERENCES korva_fis.empresa,
  periodo_consumo_inicial       timestamp(0),
  periodo_consumo_final         timestamp(0),
  compra_atualiza_tabela_preco  integer      NOT NULL DEFAULT 0,
  permite_obj_custo_bem_baixado integer      NOT NULL DEFAULT 1,
  empenho_objeto_compra_direta  varchar(1),
  -- the daily consumption average divides by the period's length
  CONSTRAINT parametro_materiais_periodo CHECK (periodo_consumo_final > periodo_consumo_inicial)
);

CREATE TABLE korva_mat.forma_pagamento (
  codigo_forma_pagamento bigint      PRIMARY KEY,
  descricao              varchar(58) NOT NULL,
  data                   integer     NOT NULL DEFAULT 0,
  dias                   integer,
  tipo                   varchar(2)  NOT NULL DEFAULT 'PR' CHECK (tipo IN ('VI', 'PR'))
);

CREATE SEQUENCE korva_mat.sq_local_entrega;
CREATE TABLE korva_mat.local_entrega (
  sequencial_local_entrega bigint       PRIMARY KEY,
  descricao_local          varchar(100) NOT NULL,
  endereco                 varchar(150),
  local_default            integer      NOT NULL DEFAULT 0
);

CREATE TABLE korva_mat.condicoes_compra (
  codigo_empresa         bigint        NOT NULL REFERENCES korva_fis.empresa,
  codigo_condicao_compra bigint        NOT NULL,
  descricao              varchar(1000) NOT NULL,
  PRIMARY KEY (codigo_empresa, codigo_condicao_compra)
);

-- Approval levels.
CREATE TABLE korva_mat.alcada (
  sequencial_alcada             bigint        PRIMARY KEY,
  codigo_empresa                bigint        NOT NULL REFERENCES korva_fis.empresa,
  numero_assinatura_eletronica  integer       NOT NULL DEFAULT 1,
  valor_limite                  numeric(16,2) NOT NULL DEFAULT 0,
  imprime                       integer       NOT NULL DEFAULT 0
);
CREATE TABLE korva_mat.usuario_alcada (
  sequencial_alcada bigint       NOT NULL REFERENCES korva_mat.alcada,
  codigo_usuario    varchar(128) NOT NULL,
  prioridade        integer      NOT NULL DEFAULT 1,
  PRIMARY KEY (sequencial_alcada, codigo_usuario)
);

------------------------------------------------------------------------------
-- Purchase orders
------------------------------------------------------------------------------
CREATE SEQUENCE korva_mat.sq_numero_ordem_compra;
CREATE TABLE korva_mat.ordem_compra (
  ano_ordem_compra          integer       NOT NULL,
  numero_ordem_compra       bigint        NOT NULL,
  numero_ordem              varchar(22),
  previsao_entrega          timestamp(0),
  data_emissao              timestamp(0)  NOT NULL,
  data_faturamento          timestamp(0),
  vencimento_custo          timestamp(0),
  codigo_fornecedor         bigint        NOT NULL REFERENCES korva_mat.fornecedor,
  codigo_empresa            bigint        NOT NULL REFERENCES korva_fis.empresa,
  codigo_empenho            bigint        REFERENCES korva_ger.empenho,
  codigo_indice             bigint        REFERENCES korva_fin.indice,
  desconto                  numeric(9,4)  NOT NULL DEFAULT 0,
  desconto2                 numeric(9,4)  NOT NULL DEFAULT 0,
  desconto3                 numeric(9,4)  NOT NULL DEFAULT 0,
  desconto4                 numeric(9,4)  NOT NULL DEFAULT 0,
  desconto5                 numeric(9,4)  NOT NULL DEFAULT 0,
  desconto6                 numeric(9,4)  NOT NULL DEFAULT 0,
  ipi                       numeric(9,4)  NOT NULL DEFAULT 0,
  frete                     numeric(16,2) NOT NULL DEFAULT 0,
  tipo_frete                varchar(1)    CHECK (tipo_frete IN ('C', 'F', 'A', 'I')),
  limite_frete_cif          varchar(20),
  sequencial_transportadora bigint        REFERENCES korva_ven.transportadora,
  sequencial_local_entrega  bigint        REFERENCES korva_mat.local_entrega,
  observacao                varchar(236),
  observacao_sigilosa       varchar(236),
  valor_total               numeric(16,2) NOT NULL DEFAULT 0,
  enviada                   integer       NOT NULL DEFAULT 0,
  direta                    integer       NOT NULL DEFAULT 1,
  aprovado                  varchar(1),
  workflow                  integer       NOT NULL DEFAULT 0,
  data_baixa                timestamp(0),
  PRIMARY KEY (ano_ordem_compra, numero_ordem_compra)
);
CREATE INDEX ordem_compra_fornecedor ON korva_mat.ordem_compra (codigo_fornecedor);
-- open orders, which the pending-purchase sums read
CREATE INDEX ordem_compra_aberta ON korva_mat.ordem_compra (codigo_empresa) WHERE data_baixa IS NULL;

CREATE SEQUENCE korva_mat.sq_item_compra;
CREATE TABLE korva_mat.item_compra (
  id_item_compra        bigint        PRIMARY KEY,
  ano_ordem_compra      integer       NOT NULL,
  numero_ordem_compra   bigint        NOT NULL,
  codigo_material       bigint        NOT NULL REFERENCES korva_mat.material,
  codigo_unidade_medida varchar(6)    REFERENCES korva_mat.unidade_medida,
  quantidade            numeric(14,3) NOT NULL DEFAULT 0,
  -- received by the goods-receipt area; nothing received yet is 0, so that a
  -- new item counts as pending
  quantidade_recebida   numeric(14,3) NOT NULL DEFAULT 0,
  valor_unitario        numeric(18,6) NOT NULL DEFAULT 0,
  valor_total           numeric(16,2) NOT NULL DEFAULT 0,
  desconto_percentual   numeric(9,4),
  desconto_promocional  numeric(9,4),
  desconto_outros       numeric(9,4),
  acrescimo_percentual  numeric(9,4),
  percentual_ipi        numeric(9,4),
  aprovado              integer,
  usuario               bigint,
  tipo_aplicacao        varchar(1)    CHECK (tipo_aplicacao IN ('E', 'A')),
  FOREIGN KEY (ano_ordem_compra, numero_ordem_compra) REFERENCES korva_mat.ordem_compra
);
CREATE INDEX item_compra_ordem ON korva_mat.item_compra (ano_ordem_compra, numero_ordem_compra);
CREATE INDEX item_compra_material ON korva_mat.item_compra (codigo_material);

CREATE SEQUENCE korva_mat.sq_item_compra_grade;
CREATE TABLE korva_mat.item_compra_grade (
  id_item_compra_grade bigint        PRIMARY KEY,
  id_item_compra       bigint        NOT NULL REFERENCES korva_mat.item_compra,
  t1  numeric(14,3), t2  numeric(14,3), t3  numeric(14,3), t4  numeric(14,3), t5  numeric(14,3),
  t6  numeric(14,3), t7  numeric(14,3), t8  numeric(14,3), t9  numeric(14,3), t10 numeric(14,3),
  t11 numeric(14,3), t12 numeric(14,3), t13 numeric(14,3), t14 numeric(14,3), t15 numeric(14,3),
  destino              varchar(30),
  tipo                 integer       NOT NULL CHECK (tipo IN (1, 2)),
  complemento          varchar(40),
  valor_unitario       numeric(18,6)
);
CREATE INDEX item_compra_grade_item ON korva_mat.item_compra_grade (id_item_compra);

CREATE SEQUENCE korva_mat.sq_item_compra_custo;
CREATE TABLE korva_mat.item_compra_custo (
  id_item_compra_custo bigint        PRIMARY KEY,
  id_item_compra       bigint        NOT NULL REFERENCES korva_mat.item_compra,
  codigo_objeto_custo  bigint        REFERENCES korva_ger.objeto_custo,
  codigo_empenho       bigint        NOT NULL,
  valor                numeric(16,2) NOT NULL CHECK (valor > 0)
);
CREATE INDEX item_compra_custo_item ON korva_mat.item_compra_custo (id_item_compra);

CREATE SEQUENCE korva_mat.sq_lote_validade;
CREATE TABLE korva_mat.lote_validade (
  id_lote_validade   bigint        PRIMARY KEY,
  sequencial_produto bigint        NOT NULL REFERENCES korva_ven.produto,
  quantidade         numeric(14,3) NOT NULL,
  documento          varchar(60),
  referencia         varchar(60),
  id_item_compra     bigint        NOT NULL REFERENCES korva_mat.item_compra
);
CREATE INDEX lote_validade_item ON korva_mat.lote_validade (id_item_compra);

CREATE TABLE korva_mat.pagamento_ordem (
  ano_ordem_compra       integer      NOT NULL,
  numero_ordem_compra    bigint       NOT NULL,
  codigo_forma_pagamento bigint       NOT NULL REFERENCES korva_mat.forma_pagamento,
  data                   timestamp(0),
  percentual_pagamento   numeric(7,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (ano_ordem_compra, numero_ordem_compra, codigo_forma_pagamento),
  FOREIGN KEY (ano_ordem_compra, numero_ordem_compra) REFERENCES korva_mat.ordem_compra
);

CREATE VIEW korva_mat.v_pagamento_ordem AS
  SELECT p.ano_ordem_compra, p.numero_ordem_compra, p.codigo_forma_pagamento, p.data,
         p.percentual_pagamento, f.descricao AS descricao_forma
    FROM korva_mat.pagamento_ordem p
    JOIN korva_mat.forma_pagamento f ON f.codigo_forma_pagamento = p.codigo_forma_pagamento;

CREATE VIEW korva_mat.v_item_compra AS
  SELECT ic.*, m.nome AS nome_material, ma.descricao AS marca, m.tipo_material, m.codigo_familia,
         m.codigo_grupo, m.peso_bruto, m.peso_liquido
    FROM korva_mat.item_compra ic
    JOIN korva_mat.material m ON m.codigo_material = ic.codigo_material
    LEFT JOIN korva_mat.marca ma ON ma.codigo_marca = m.codigo_marca;

------------------------------------------------------------------------------
-- Supplier price surveys
------------------------------------------------------------------------------
CREATE SEQUENCE korva_mat.sq_pesquisa_preco_fornecedor;
CREATE TABLE korva_mat.pesquisa_preco_fornecedor (
  id_pesquisa_preco_fornecedor bigint        PRIMARY KEY,
  data                         timestamp(0)  NOT NULL,
  codigo_fornecedor            bigint        NOT NULL REFERENCES korva_mat.fornecedor,
  data_validade                timestamp(0)  NOT NULL,
  valor_frete                  numeric(16,2) NOT NULL DEFAULT 0,
  tipo_pesquisa_preco          varchar(1)    NOT NULL DEFAULT 'C' CHECK (tipo_pesquisa_preco IN ('C', 'T', 'P')),
  vendedor                     varchar(60),
  tipo_frete                   varchar(1)    NOT NULL DEFAULT 'C' CHECK (tipo_frete IN ('C', 'F', 'A')),
  observacao                   varchar(2000),
  sequencial_transportadora    bigint        REFERENCES korva_ven.transportadora
);
CREATE INDEX pesquisa_preco_fornecedor_forn ON korva_mat.pesquisa_preco_fornecedor (codigo_fornecedor, data_validade);

CREATE SEQUENCE korva_mat.sq_item_pesq_preco_fornecedor;
CREATE TABLE korva_mat.item_pesquisa_preco_fornecedor (
  id_item_pesq_preco_fornecedor bigint        PRIMARY KEY,
  id_pesquisa_preco_fornecedor  bigint        NOT NULL REFERENCES korva_mat.pesquisa_preco_fornecedor,
  codigo_material               bigint        NOT NULL REFERENCES korva_mat.material,
  preco                         numeric(18,6) NOT NULL DEFAULT 0,
  desconto                      numeric(9,4)  NOT NULL DEFAULT 0,
  icms                          numeric(9,4)  NOT NULL DEFAULT 0,
  ipi                           numeric(9,4)  NOT NULL DEFAULT 0,
  unidade_medida                varchar(6)    REFERENCES korva_mat.unidade_medida,
  fator_conversao               numeric(16,6) NOT NULL DEFAULT 0,
  compra_minima                 numeric(14,3) NOT NULL DEFAULT 0,
  disponibilidade               numeric(14,3) NOT NULL DEFAULT 0,
  quantidade_embalagem          numeric(14,3) NOT NULL DEFAULT 0,
  desconto_promocional          numeric(9,4),
  desconto_outros               numeric(9,4),
  UNIQUE (id_pesquisa_preco_fornecedor, codigo_material)
);

CREATE SEQUENCE korva_mat.sq_pag_pes_preco_fornecedor;
CREATE TABLE korva_mat.pagamento_pes_preco_fornecedor (
  id_pag_pes_preco_fornecedor  bigint       PRIMARY KEY,
  id_pesquisa_preco_fornecedor bigint       NOT NULL REFERENCES korva_mat.pesquisa_preco_fornecedor,
  codigo_forma_pagamento       bigint       NOT NULL REFERENCES korva_mat.forma_pagamento,
  data                         timestamp(0),
  percentual                   numeric(7,4) NOT NULL DEFAULT 0
);
CREATE INDEX pagamento_pes_preco_pesquisa ON korva_mat.pagamento_pes_preco_fornecedor (id_pesquisa_preco_fornecedor);

------------------------------------------------------------------------------
-- Employees: the confidential-observation permission of the order header.
-- The table itself comes from the employee file; its columns are added here
-- only when it already exists.
------------------------------------------------------------------------------
DO $$
BEGIN
  IF to_regclass('korva_rh.funcionario') IS NOT NULL THEN
    ALTER TABLE korva_rh.funcionario
      ADD COLUMN IF NOT EXISTS username            varchar(128),
      ADD COLUMN IF NOT EXISTS observacao_sigilosa integer DEFAULT 0;
  END IF;
END
$$;
