-- ICMS groups and their rules: one rule per group, order category and
-- destination, with its aggregated taxes, the sales products the official
-- price list does not apply to, and its tax benefits. The fiscal tables the
-- rule form reads (regions, CST kinds, tax types, DIEF operations, ICMS
-- histories, document kinds) as far as the rules need them.

-- Configuration the rule form and its checks read.
ALTER TABLE korva.config_korva
  ADD COLUMN IF NOT EXISTS utiliza_credito_presumido  integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_icms_st_antecipado integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_fundersul          integer NOT NULL DEFAULT 0;

-- The company's country (korva_fis.pais) and its PIS/COFINS base deductions.
ALTER TABLE korva_fis.empresa
  ADD COLUMN IF NOT EXISTS uf                     varchar(2),
  ADD COLUMN IF NOT EXISTS id_pais                bigint,
  ADD COLUMN IF NOT EXISTS deduz_icms_pis         integer,
  ADD COLUMN IF NOT EXISTS deduz_fecp_base_pis    integer,
  ADD COLUMN IF NOT EXISTS deduz_icms_cofins      integer,
  ADD COLUMN IF NOT EXISTS deduz_fecp_base_cofins integer;

-- What the rule's CST drives: tax type (2 zeroes the rate), reduction type
-- (0 forbids a reduction; 2 and 3 allow the exempt-ICMS discount) and tax substitution.
ALTER TABLE korva_fis.situacao_tributaria
  ADD COLUMN IF NOT EXISTS codigo_tipo_tributacao  integer,
  ADD COLUMN IF NOT EXISTS codigo_tipo_reducao     integer,
  ADD COLUMN IF NOT EXISTS substituicao_tributaria integer NOT NULL DEFAULT 0;

-- A CFOP of kind 'DE' (outgoing) carries the DIEF codes.
ALTER TABLE korva_mat.natureza_operacao ADD COLUMN IF NOT EXISTS tipo_natureza varchar(2);

-- A ledger account visible to the finance module.
ALTER TABLE korva_fis.conta_contabil ADD COLUMN IF NOT EXISTS visivel_financeiro integer NOT NULL DEFAULT 1;

CREATE TABLE IF NOT EXISTS korva_fis.regiao_uf (
  codigo_regiao_uf varchar(3)   PRIMARY KEY,
  descricao        varchar(100) NOT NULL
);

CREATE TABLE IF NOT EXISTS korva_fis.tipo_imposto (
  codigo_tipo_imposto bigint       PRIMARY KEY,
  descricao           varchar(100) NOT NULL,
  saida               integer      NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS korva_fis.pais_tipo_imposto (
  id_pais             bigint NOT NULL, -- korva_fis.pais, made later
  codigo_tipo_imposto bigint NOT NULL REFERENCES korva_fis.tipo_imposto,
  PRIMARY KEY (id_pais, codigo_tipo_imposto)
);

-- DIEF operations of outgoing ICMS ST (annex II): code 1 with the ST shown on
-- the invoice, 2 to 4 without.
CREATE TABLE IF NOT EXISTS korva_fis.op_st_dief (
  codigo     integer      NOT NULL,
  operacao   varchar(10)  PRIMARY KEY,
  descricao  varchar(200) NOT NULL
);
CREATE OR REPLACE VIEW korva_fis.v_op_st_dief_saida AS
  SELECT codigo, operacao, descricao FROM korva_fis.op_st_dief;

CREATE SEQUENCE IF NOT EXISTS korva_fis.sq_historico_icms;
CREATE TABLE IF NOT EXISTS korva_fis.historico_icms (
  id_historico_icms   bigint       PRIMARY KEY DEFAULT nextval('korva_fis.sq_historico_icms'),
  codigo_historico    varchar(20)  NOT NULL,
  descricao           varchar(200) NOT NULL,
  tipo                varchar(1),
  estorno             integer      NOT NULL DEFAULT 0,
  codigo_subitem      varchar(20),
  fundamentacao_legal varchar(500)
);

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_especie_titulo;
CREATE TABLE IF NOT EXISTS korva_fin.especie_titulo (
  sequencial_especie_titulo bigint       PRIMARY KEY DEFAULT nextval('korva_fin.sq_especie_titulo'),
  codigo_especie            varchar(10)  NOT NULL UNIQUE,
  descricao                 varchar(100) NOT NULL
);

------------------------------------------------------------------------------
-- Groups
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_grupo_icms;
SELECT setval('korva_ven.sq_grupo_icms', greatest(coalesce(max(sequencial_grupo_icms), 0), 1),
              coalesce(max(sequencial_grupo_icms), 0) > 0)
  FROM korva_ven.grupo_icms;
ALTER TABLE korva_ven.grupo_icms ALTER COLUMN sequencial_grupo_icms SET DEFAULT nextval('korva_ven.sq_grupo_icms');

CREATE OR REPLACE VIEW korva_ven.v_grupo_icms AS
  SELECT sequencial_grupo_icms, codigo_grupo_icms, descricao FROM korva_ven.grupo_icms;

------------------------------------------------------------------------------
-- Rules. The defaults are a new rule's values: a copy names only the columns
-- it copies and relies on them for the rest.
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_item_grupo_icms;
CREATE TABLE IF NOT EXISTS korva_ven.item_grupo_icms (
  sequencial_item_grupo_icms     bigint        PRIMARY KEY,
  sequencial_grupo_icms          bigint        NOT NULL REFERENCES korva_ven.grupo_icms ON DELETE CASCADE,
  destino                        varchar(3)    NOT NULL,
  sequencial_categoria_pedido    bigint        NOT NULL REFERENCES korva_ven.categoria_pedido,
  codigo_natureza_operacao       numeric(6,2)  REFERENCES korva_mat.natureza_operacao,
  codigo_situacao_tributaria     varchar(3)    REFERENCES korva_fis.situacao_tributaria,
  aliquota                       numeric(15,6),
  reducao                        numeric(15,6) DEFAULT 0,
  observacao                     varchar(4000),
  gera_comissao                  integer       DEFAULT 0,
  gera_contas_receber            integer       DEFAULT 0,
  gera_saida_estoque             integer       DEFAULT 0,
  regime_ricms_decreto_49113     integer       DEFAULT 0,
  desconto_suframa               numeric(15,4) DEFAULT 0,
  iva_inciso                     varchar(100),
  desconta_icms_isento           integer       DEFAULT 0,
  aliquota_desconto_icms_isento  numeric(15,4) DEFAULT 0,
  agregar_ipi_icms               integer       DEFAULT 0,
  icms_diferido                  numeric(15,4) DEFAULT 0,
  calcula_icmsst_retido_ant      integer       DEFAULT 0,
  aliquota_fundeinfra            numeric(15,4) DEFAULT 0,
  possui_excecao_base_pis_cofins integer       DEFAULT 0,
  deduz_icms_base_pis            integer       DEFAULT 0,
  deduz_icms_base_cofins         integer       DEFAULT 0,
  deduz_fecp_base_pis            integer       DEFAULT 0,
  deduz_fecp_base_cofins         integer       DEFAULT 0,
  margem_lucro                   numeric(15,4) DEFAULT 0,
  reducao_substituicao           numeric(15,4) DEFAULT 0,
  anulacao_proporcional          numeric(15,4) DEFAULT 0,
  icms_interno                   numeric(15,4) DEFAULT 0,
  margem_lucro_ssn               numeric(15,4) DEFAULT 0,
  reducao_substituicao_ssn       numeric(15,4) DEFAULT 0,
  anulacao_proporcional_ssn      numeric(15,4) DEFAULT 0,
  icms_interno_ssn               numeric(15,4) DEFAULT 0,
  calcula_icmsst_retido_ssn      integer       DEFAULT 0,
  margem_lucro_ssc               numeric(15,4) DEFAULT 0,
  reducao_substituicao_ssc       numeric(15,4) DEFAULT 0,
  anulacao_proporcional_ssc      numeric(15,4) DEFAULT 0,
  icms_interno_ssc               numeric(15,4) DEFAULT 0,
  calcula_icmsst_retido_ssc      integer       DEFAULT 0,
  possui_excec_simples_nacional  integer       DEFAULT 0,
  cst_simples_nacional           varchar(3),
  aliquota_simples_nacional      numeric(15,4),
  reducao_simples_nacional       numeric(15,4),
  observacao_simples_nacional    varchar(350),
  retencao_simples_nacional      numeric(15,4) DEFAULT 0,
  presumido_simples_nacional     numeric(15,4) DEFAULT 0,
  icms_diferido_simples_nacional numeric(15,4) DEFAULT 0,
  cst_consumidor_final           varchar(3),
  aliquota_consumidor_final      numeric(15,4),
  reducao_consumidor_final       numeric(15,4),
  observacao_consumidor_final    varchar(350),
  icms_diferido_consumidor_final numeric(15,4) DEFAULT 0,
  iva                            numeric(15,4) DEFAULT 0,
  icms_interno_destino           numeric(15,4) DEFAULT 0,
  icms_operacao                  numeric(15,4) DEFAULT 0,
  reducao_st_antecipado          numeric(15,4) DEFAULT 0,
  gerar_titulo_pagar_icmsst_ant  integer       DEFAULT 0,
  tipo_documento_icmsst_antec    varchar(1)    DEFAULT 'G',
  codigo_dae                     varchar(20),
  aliquota_interna_dest_difal    numeric(15,4) DEFAULT 0,
  aliq_int_reducao_dest_difal    numeric(15,4) DEFAULT 0,
  tipo_fundo_pobreza_difal       varchar(1)    DEFAULT 'G',
  aliquota_fundo_pobreza_difal   numeric(15,4) DEFAULT 0,
  forma_difal_consumidor_final   varchar(1)    DEFAULT 'N',
  forma_difal_nao_contribuinte   varchar(1)    DEFAULT 'U',
  gerar_titulo_pagar_retencao    integer       DEFAULT 0,
  aliquota_retencao              numeric(15,4) DEFAULT 0,
  empresa_local_retencao         bigint,
  especie_retencao               bigint,
  fornecedor_retencao            bigint,
  conta_contabil_retencao        bigint,
  objeto_custo_retencao          bigint,
  aliquota_credito_presumido     numeric(15,4),
  aliquota_credito_presumido_mt  numeric(15,4) DEFAULT 0,
  aliquota_desoneracao_beneficio numeric(15,4) DEFAULT 0,
  aliquota_fundersul             numeric(15,4) DEFAULT 0,
  gerar_titulo_pagar_fundersul   integer       DEFAULT 0,
  empresa_local_fundersul        bigint,
  especie_fundersul              bigint,
  fornecedor_fundersul           bigint,
  conta_contabil_fundersul       bigint,
  objeto_custo_fundersul         bigint,
  operacao_st_dief               varchar(10),
  operacao_st_dief_sem           varchar(10)
);
-- One rule per group, order category and destination.
CREATE UNIQUE INDEX IF NOT EXISTS item_grupo_icms_unico
  ON korva_ven.item_grupo_icms (sequencial_grupo_icms, sequencial_categoria_pedido, destino);

CREATE OR REPLACE VIEW korva_ven.v_item_grupo_icms AS
  SELECT i.*,
         n.nome, r.descricao AS descricao_destino, c.descricao AS descricao_categoria,
         s.descricao AS descricao_situacao_tributaria, s.codigo_tipo_tributacao,
         sn.descricao AS descricao_cst_simples_nacional, cf.descricao AS descricao_cst_consumidor_final,
         e.razao_social AS nome_empresa, et.codigo_especie, et.descricao AS nome_especie,
         f.razao_social AS nome_fornecedor, cc.conta, cc.descricao AS nome_conta_contabil,
         oc.descricao AS nome_obj_custo
    FROM korva_ven.item_grupo_icms i
    LEFT JOIN korva_mat.natureza_operacao n ON n.codigo_natureza_operacao = i.codigo_natureza_operacao
    LEFT JOIN korva_fis.regiao_uf r ON r.codigo_regiao_uf = i.destino
    LEFT JOIN korva_ven.categoria_pedido c ON c.sequencial_categoria_pedido = i.sequencial_categoria_pedido
    LEFT JOIN korva_fis.situacao_tributaria s ON s.codigo_situacao_tributaria = i.codigo_situacao_tributaria
    LEFT JOIN korva_fis.situacao_tributaria sn ON sn.codigo_situacao_tributaria = i.cst_simples_nacional
    LEFT JOIN korva_fis.situacao_tributaria cf ON cf.codigo_situacao_tributaria = i.cst_consumidor_final
    LEFT JOIN korva_fis.empresa e ON e.codigo_empresa = i.empresa_local_retencao
    LEFT JOIN korva_fin.especie_titulo et ON et.sequencial_especie_titulo = i.especie_retencao
    LEFT JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = i.fornecedor_retencao
    LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = i.conta_contabil_retencao
    LEFT JOIN korva_ger.objeto_custo oc ON oc.codigo_objeto_custo = i.objeto_custo_retencao;

-- Aggregated taxes, price-list exclusions and benefits go with their rule.
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_item_grupo_icms_imposto;
CREATE TABLE IF NOT EXISTS korva_ven.item_grupo_icms_imposto (
  id_item_grupo_icms_imposto bigint        PRIMARY KEY,
  sequencial_item_grupo_icms bigint        NOT NULL REFERENCES korva_ven.item_grupo_icms ON DELETE CASCADE,
  codigo_tipo_imposto        bigint        NOT NULL REFERENCES korva_fis.tipo_imposto,
  aliquota                   numeric(15,4) DEFAULT 0,
  ordem                      integer,
  formula                    varchar(4000),
  formula_devolucao          varchar(4000)
);
CREATE INDEX IF NOT EXISTS item_grupo_icms_imposto_regra ON korva_ven.item_grupo_icms_imposto (sequencial_item_grupo_icms);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_item_grupo_icms_prod_pauta;
CREATE TABLE IF NOT EXISTS korva_ven.item_grupo_icms_produto_pauta (
  id_item_grupo_icms_prod_pauta bigint PRIMARY KEY,
  sequencial_item_grupo_icms    bigint NOT NULL REFERENCES korva_ven.item_grupo_icms ON DELETE CASCADE,
  sequencial_produto            bigint NOT NULL REFERENCES korva_ven.produto
);
CREATE INDEX IF NOT EXISTS item_grupo_icms_produto_pauta_regra
  ON korva_ven.item_grupo_icms_produto_pauta (sequencial_item_grupo_icms);

-- Benefit kinds and their formulas per state.
CREATE TABLE IF NOT EXISTS korva_ven.beneficio_fiscal (
  codigo_beneficio_fiscal    varchar(5)   PRIMARY KEY,
  descricao_beneficio_fiscal varchar(100) NOT NULL
);
CREATE OR REPLACE VIEW korva_ven.v_beneficio_fiscal AS
  SELECT codigo_beneficio_fiscal, descricao_beneficio_fiscal FROM korva_ven.beneficio_fiscal;
CREATE TABLE IF NOT EXISTS korva_ven.formula_beneficio_fiscal (
  beneficio_fiscal varchar(5)    NOT NULL REFERENCES korva_ven.beneficio_fiscal,
  uf               varchar(2)    NOT NULL,
  formula          varchar(4000) NOT NULL,
  PRIMARY KEY (beneficio_fiscal, uf)
);
CREATE TABLE IF NOT EXISTS korva_ven.variavel_dados_inf_efd (
  beneficio_fiscal varchar(5)   NOT NULL REFERENCES korva_ven.beneficio_fiscal,
  campo            varchar(60)  NOT NULL,
  significado      varchar(200) NOT NULL,
  PRIMARY KEY (beneficio_fiscal, campo)
);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_grupo_icms_beneficio_fiscal;
CREATE TABLE IF NOT EXISTS korva_ven.grupo_icms_beneficio_fiscal (
  id_grupo_icms_beneficio_fiscal bigint        PRIMARY KEY,
  sequencial_item_grupo_icms     bigint        NOT NULL REFERENCES korva_ven.item_grupo_icms ON DELETE CASCADE,
  beneficio_fiscal               varchar(5)    NOT NULL REFERENCES korva_ven.beneficio_fiscal,
  codigo_empresa                 bigint        REFERENCES korva_fis.empresa,
  uf                             varchar(2),
  aliquota_credito_presumido     numeric(15,4) DEFAULT 0,
  aliquota_retencao              numeric(15,4) DEFAULT 0,
  aliquota_custo_icms            numeric(15,4) DEFAULT 0,
  decreto                        varchar(200),
  codigo_ajuste                  varchar(20),
  codigo_ajuste_apuracao         varchar(20),
  id_historico_icms              bigint        REFERENCES korva_fis.historico_icms,
  observacao                     varchar(4000),
  gerar_titulo_pagar_retencao    integer       DEFAULT 0,
  empresa_local_retencao         bigint,
  especie_retencao               bigint,
  fornecedor_retencao            bigint,
  conta_contabil_retencao        bigint,
  objeto_custo_retencao          bigint,
  aliquota_beneficio_fiscal      numeric(15,4),
  reducao_beneficio_fiscal       numeric(15,4),
  possui_resolucao_sefaz_33      integer       DEFAULT 0
);
-- A kind once per rule, except "CP": once per company and state.
CREATE UNIQUE INDEX IF NOT EXISTS grupo_icms_beneficio_fiscal_tipo
  ON korva_ven.grupo_icms_beneficio_fiscal (sequencial_item_grupo_icms, beneficio_fiscal)
  WHERE beneficio_fiscal <> 'CP';
CREATE UNIQUE INDEX IF NOT EXISTS grupo_icms_beneficio_fiscal_cp
  ON korva_ven.grupo_icms_beneficio_fiscal (sequencial_item_grupo_icms, codigo_empresa, uf)
  WHERE beneficio_fiscal = 'CP';

CREATE SCHEMA IF NOT EXISTS pkg_grupo_icms_beneficiofiscal;
GRANT USAGE ON SCHEMA pkg_grupo_icms_beneficiofiscal TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_grupo_icms_beneficiofiscal GRANT EXECUTE ON FUNCTIONS TO korva_user;
CREATE SCHEMA IF NOT EXISTS pkg_grupo_icms;
GRANT USAGE ON SCHEMA pkg_grupo_icms TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_grupo_icms GRANT EXECUTE ON FUNCTIONS TO korva_user;
