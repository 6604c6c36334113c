-- The customer form's tabs: sales-agent links with their visit schedule,
-- collection species and instructions, product-line preferences with their
-- SIF black lists, order categories, the commercial classification registers,
-- clearance certificates, price tables and their types, label models,
-- economic activities, and the billing / expedition registers.

------------------------------------------------------------------------------
-- Sales agents of a customer
------------------------------------------------------------------------------
ALTER TABLE korva_fin.cliente_representante
  ADD COLUMN IF NOT EXISTS periodicidade_visita varchar(1),
  ADD COLUMN IF NOT EXISTS rota_visita          varchar(20),
  ADD COLUMN IF NOT EXISTS sequencia_visita     integer,
  ADD COLUMN IF NOT EXISTS media_compra         numeric(16,2),
  ADD COLUMN IF NOT EXISTS limite_pedido        numeric(16,2),
  ADD COLUMN IF NOT EXISTS dia_visita           integer CHECK (dia_visita BETWEEN 1 AND 7),
  ADD COLUMN IF NOT EXISTS dia_visita2          integer CHECK (dia_visita2 BETWEEN 1 AND 7),
  ADD COLUMN IF NOT EXISTS dia_mes_visita       integer CHECK (dia_mes_visita BETWEEN 1 AND 31),
  ADD COLUMN IF NOT EXISTS data_exclusao        timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_exclusao     varchar(128);

------------------------------------------------------------------------------
-- Collection species and instructions
------------------------------------------------------------------------------
ALTER TABLE korva_fin.especie_cobranca
  ADD COLUMN IF NOT EXISTS permite_padrao integer NOT NULL DEFAULT 1;

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_especie_cobranca_cliente;
CREATE TABLE IF NOT EXISTS korva_fin.especie_cobranca_cliente (
  id_especie_cobranca_cliente bigint  PRIMARY KEY,
  codigo_cliente              bigint  REFERENCES korva_fin.cliente,
  id_especie_cobranca         bigint  REFERENCES korva_fin.especie_cobranca,
  padrao                      integer NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS especie_cobranca_cliente_cliente ON korva_fin.especie_cobranca_cliente (codigo_cliente);

CREATE TABLE IF NOT EXISTS korva_fin.instrucao_cobranca (
  codigo_instrucao_cobranca bigint       PRIMARY KEY,
  descricao                 varchar(100) NOT NULL,
  -- 'V': the instruction takes no typed complement
  tipo_complemento          varchar(1)
);
CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_instrucao_cliente;
CREATE TABLE IF NOT EXISTS korva_fin.instrucao_cliente (
  id_instrucao_cliente      bigint       PRIMARY KEY,
  codigo_cliente            bigint       REFERENCES korva_fin.cliente,
  -- no check: a code the register does not hold may be stored
  codigo_instrucao_cobranca bigint,
  complemento               varchar(200)
);
CREATE INDEX IF NOT EXISTS instrucao_cliente_cliente ON korva_fin.instrucao_cliente (codigo_cliente);

------------------------------------------------------------------------------
-- Product-line preferences, SIF black lists, order categories
------------------------------------------------------------------------------
ALTER TABLE korva_ven.linha_cliente
  ADD COLUMN IF NOT EXISTS limite_data_producao integer;
CREATE INDEX IF NOT EXISTS linha_cliente_cliente ON korva_ven.linha_cliente (codigo_cliente, sequencial_linha);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_restricao_sif_cliente;
CREATE TABLE IF NOT EXISTS korva_ven.restricao_sif_cliente (
  id_restricao_sif_cliente bigint PRIMARY KEY,
  codigo_cliente           bigint REFERENCES korva_fin.cliente,
  codigo_sif               bigint NOT NULL,
  -- the line's black list goes with the line
  id_linha_cliente         bigint NOT NULL REFERENCES korva_ven.linha_cliente ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS restricao_sif_cliente_linha ON korva_ven.restricao_sif_cliente (id_linha_cliente);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_categoria_pedido_cliente;
CREATE TABLE IF NOT EXISTS korva_ven.categoria_pedido_cliente (
  id_categoria_pedido_cliente bigint  PRIMARY KEY,
  codigo_cliente              bigint  REFERENCES korva_fin.cliente,
  sequencial_categoria_pedido bigint  REFERENCES korva_ven.categoria_pedido,
  "default"                   integer NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS categoria_pedido_cliente_cliente ON korva_ven.categoria_pedido_cliente (codigo_cliente);

------------------------------------------------------------------------------
-- Commercial classification
------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS korva_ven.canal_vendas (
  id_canal_vendas bigint       PRIMARY KEY,
  descricao       varchar(100) NOT NULL
);
ALTER TABLE korva_fin.tipo_cliente
  ADD COLUMN IF NOT EXISTS detalhes        varchar(200),
  ADD COLUMN IF NOT EXISTS id_canal_vendas bigint REFERENCES korva_ven.canal_vendas;
CREATE TABLE IF NOT EXISTS korva_ven.tipo_atendimento (
  id_tipo_atendimento bigint       PRIMARY KEY,
  descricao           varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_fin.tipo_cliente_canal (
  sequencial_tipo_cliente bigint NOT NULL REFERENCES korva_fin.tipo_cliente,
  id_tipo_atendimento     bigint NOT NULL REFERENCES korva_ven.tipo_atendimento,
  id_canal_vendas         bigint REFERENCES korva_ven.canal_vendas
);
CREATE INDEX IF NOT EXISTS tipo_cliente_canal_tipo ON korva_fin.tipo_cliente_canal (sequencial_tipo_cliente, id_tipo_atendimento);
CREATE TABLE IF NOT EXISTS korva_fin.cliente_tamanho      (id_cliente_tamanho bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE IF NOT EXISTS korva_fin.cliente_metragem     (id_cliente_metragem bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE IF NOT EXISTS korva_fin.cliente_funcionarios (id_cliente_funcionarios bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE IF NOT EXISTS korva_fin.cliente_niveis       (id_cliente_niveis bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE IF NOT EXISTS korva_ven.publico_vendas       (id_publico_vendas bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
-- A key of its own, so "the first item" of a service type is always the same one.
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_tipo_atendimento_item;
ALTER TABLE korva_ven.tipo_atendimento_item
  ADD COLUMN IF NOT EXISTS id_tipo_atendimento_item bigint NOT NULL DEFAULT nextval('korva_ven.sq_tipo_atendimento_item');
CREATE UNIQUE INDEX IF NOT EXISTS tipo_atendimento_item_chave ON korva_ven.tipo_atendimento_item (id_tipo_atendimento, id_tipo_atendimento_item);

CREATE TABLE IF NOT EXISTS korva_fin.cidade_regiao (
  id_cidade_regiao bigint  PRIMARY KEY,
  id_cidade        bigint  NOT NULL REFERENCES korva_fin.cidade,
  km_rota          integer
);

------------------------------------------------------------------------------
-- Clearance certificates
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_cliente_cnd;
CREATE TABLE IF NOT EXISTS korva_fin.cliente_cnd (
  id_cliente_cnd bigint       PRIMARY KEY,
  codigo_cliente bigint       NOT NULL REFERENCES korva_fin.cliente,
  numero         varchar(50)  NOT NULL,
  protocolo      varchar(50)  NOT NULL,
  data_validade  timestamp(0) NOT NULL
);
CREATE INDEX IF NOT EXISTS cliente_cnd_cliente ON korva_fin.cliente_cnd (codigo_cliente, data_validade);

------------------------------------------------------------------------------
-- Price tables of a customer and price-table types
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_cliente_tabela_preco;
CREATE TABLE IF NOT EXISTS korva_fin.cliente_tabela_preco (
  id_cliente_tabela_preco bigint  PRIMARY KEY,
  codigo_cliente          bigint  REFERENCES korva_fin.cliente,
  sequencial_tabela_preco bigint  REFERENCES korva_ven.tabela_preco,
  padrao                  integer NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS cliente_tabela_preco_cliente ON korva_fin.cliente_tabela_preco (codigo_cliente);
ALTER TABLE korva_ven.parametros
  ADD COLUMN IF NOT EXISTS tabela_preco_descentralizada integer NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS korva_ger.tipo_alcada (
  id_tipo_alcada bigint       PRIMARY KEY,
  descricao      varchar(100) NOT NULL
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_tipo_tabela;
CREATE TABLE IF NOT EXISTS korva_ven.tipo_tabela (
  id_tipo_tabela         bigint       PRIMARY KEY,
  descricao              varchar(100),
  necessita_aprovacao    integer      NOT NULL DEFAULT 0,
  necessita_permissao    integer      NOT NULL DEFAULT 0,
  id_tipo_alcada         bigint       REFERENCES korva_ger.tipo_alcada,
  permitir_alterar_preco integer      NOT NULL DEFAULT 1,
  tabela_custo           integer      NOT NULL DEFAULT 0,
  tabela_venda           integer      NOT NULL DEFAULT 1,
  campanha_venda         integer      NOT NULL DEFAULT 0
);

------------------------------------------------------------------------------
-- Label models and economic activities
------------------------------------------------------------------------------
ALTER TABLE korva_ven.layout_exp
  ADD COLUMN IF NOT EXISTS destino varchar(2);
CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_cliente_etiqueta;
CREATE TABLE IF NOT EXISTS korva_fin.cliente_etiqueta (
  id_cliente_etiqueta bigint PRIMARY KEY,
  codigo_cliente      bigint REFERENCES korva_fin.cliente,
  id_layout_exp       bigint REFERENCES korva_ven.layout_exp
);
CREATE INDEX IF NOT EXISTS cliente_etiqueta_cliente ON korva_fin.cliente_etiqueta (codigo_cliente);

CREATE TABLE IF NOT EXISTS korva_ven.cnae (
  id_cnae     bigint        PRIMARY KEY,
  codigo_cnae varchar(20)   NOT NULL UNIQUE,
  descricao   varchar(400)  NOT NULL,
  revenda     integer       NOT NULL DEFAULT 0
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_cnae_cliente;
CREATE TABLE IF NOT EXISTS korva_ven.cnae_cliente (
  id_cnae_cliente bigint PRIMARY KEY,
  codigo_cliente  bigint REFERENCES korva_fin.cliente,
  id_cnae         bigint NOT NULL REFERENCES korva_ven.cnae
);
CREATE INDEX IF NOT EXISTS cnae_cliente_cliente ON korva_ven.cnae_cliente (codigo_cliente);

------------------------------------------------------------------------------
-- Billing and expedition registers
------------------------------------------------------------------------------
ALTER TABLE korva_ven.layout_arquivo_exp_rec
  ADD COLUMN IF NOT EXISTS expedicao integer NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS korva_fis.modalidade_frete_nfe (
  codigo_modalidade_frete integer      PRIMARY KEY,
  descricao               varchar(100) NOT NULL,
  tipo_transporte         varchar(1)
);
INSERT INTO korva_fis.modalidade_frete_nfe VALUES
  (0, 'Contratação do Frete por conta do Remetente (CIF)', 'P'),
  (1, 'Contratação do Frete por conta do Destinatário (FOB)', 'T'),
  (2, 'Contratação do Frete por conta de Terceiros', 'T'),
  (3, 'Transporte Próprio por conta do Remetente', 'P'),
  (4, 'Transporte Próprio por conta do Destinatário', 'P'),
  (9, 'Sem Ocorrência de Transporte', 'X')
  ON CONFLICT DO NOTHING;

ALTER TABLE korva_fin.cliente
  ADD COLUMN IF NOT EXISTS dias_semana_permitidos varchar(20);
