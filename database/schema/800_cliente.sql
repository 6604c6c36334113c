-- The customer role form: every column its statements write, the view it
-- reads, delivery places, credit requests and documents, and the registers
-- its codes are looked up in. Columns another area may add too come with
-- ADD COLUMN IF NOT EXISTS and the same types.

------------------------------------------------------------------------------
-- Registers the customer row points to
------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS korva_fin.situacao_cliente (
  sequencial_situacao_cliente bigint       PRIMARY KEY,
  codigo_situacao             bigint       NOT NULL UNIQUE,
  descricao                   varchar(100) NOT NULL
);
-- Rows written elsewhere without a situation take the usual one.
INSERT INTO korva_fin.situacao_cliente VALUES (1, 1, 'ATIVO') ON CONFLICT DO NOTHING;

CREATE TABLE IF NOT EXISTS korva_fin.tipo_cliente (
  sequencial_tipo_cliente bigint       PRIMARY KEY,
  codigo_tipo_cliente     bigint       NOT NULL UNIQUE,
  descricao               varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_ven.setor_entrega (
  id_setor_entrega     bigint       PRIMARY KEY,
  codigo_setor_entrega bigint       NOT NULL UNIQUE,
  descricao            varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_fin.tipo_cadastro (
  id_tipo_cadastro bigint       PRIMARY KEY,
  codigo           bigint       NOT NULL UNIQUE,
  descricao        varchar(100) NOT NULL,
  -- the registration type demands an owner / a sales agent
  proprietario     integer      NOT NULL DEFAULT 0,
  agente_venda     integer      NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS korva_fin.tipo_cadastro_usuario (
  id_tipo_cadastro bigint       NOT NULL REFERENCES korva_fin.tipo_cadastro,
  usuario          varchar(128) NOT NULL
);
CREATE INDEX IF NOT EXISTS tipo_cadastro_usuario_usuario ON korva_fin.tipo_cadastro_usuario (usuario);
CREATE TABLE IF NOT EXISTS korva_fin.tipo_cadastro_documento (
  id_tipo_cadastro_documento bigint       PRIMARY KEY,
  id_tipo_cadastro           bigint       NOT NULL REFERENCES korva_fin.tipo_cadastro,
  descricao                  varchar(100) NOT NULL,
  prazo_entrega              integer
);
CREATE TABLE IF NOT EXISTS korva_fin.tipo_analise_credito (
  id_tipo_analise_credito bigint       PRIMARY KEY,
  descricao               varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_ven.tipo_faturamento (
  id_tipo_faturamento bigint       PRIMARY KEY,
  descricao           varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_ven.arquivo_faturamento (
  id_arquivo_faturamento bigint       PRIMARY KEY,
  descricao              varchar(100) NOT NULL
);

------------------------------------------------------------------------------
-- The customer row
------------------------------------------------------------------------------
ALTER TABLE korva_fin.cliente
  ADD COLUMN IF NOT EXISTS sequencial_modelo_rotulo       bigint,
  ADD COLUMN IF NOT EXISTS sequencial_regiao_venda        bigint,
  ADD COLUMN IF NOT EXISTS sequencial_situacao_cliente    bigint DEFAULT 1,
  ADD COLUMN IF NOT EXISTS codigo_conta_contabil          bigint,
  ADD COLUMN IF NOT EXISTS cep_cobranca                   varchar(10),
  ADD COLUMN IF NOT EXISTS endereco_cobranca              varchar(150),
  ADD COLUMN IF NOT EXISTS numero_cobranca                varchar(20),
  ADD COLUMN IF NOT EXISTS bairro_cobranca                varchar(100),
  ADD COLUMN IF NOT EXISTS cidade_cobranca                varchar(60),
  ADD COLUMN IF NOT EXISTS uf_cobranca                    varchar(2),
  ADD COLUMN IF NOT EXISTS caixa_postal_cobranca          varchar(20),
  ADD COLUMN IF NOT EXISTS fone_cobranca                  varchar(20),
  ADD COLUMN IF NOT EXISTS fax_cobranca                   varchar(20),
  ADD COLUMN IF NOT EXISTS e_mail_cobranca                varchar(200),
  ADD COLUMN IF NOT EXISTS cnpj_cobranca                  varchar(20),
  ADD COLUMN IF NOT EXISTS ponto_referencia_cobranca      varchar(200),
  ADD COLUMN IF NOT EXISTS codigo_cidade_cobranca         bigint,
  ADD COLUMN IF NOT EXISTS latitude                       varchar(20),
  ADD COLUMN IF NOT EXISTS longitude                      varchar(20),
  ADD COLUMN IF NOT EXISTS latitude_cobranca              varchar(20),
  ADD COLUMN IF NOT EXISTS longitude_cobranca             varchar(20),
  ADD COLUMN IF NOT EXISTS ponto_referencia               varchar(200),
  ADD COLUMN IF NOT EXISTS horario_entrega                varchar(200),
  ADD COLUMN IF NOT EXISTS suframa                        varchar(20),
  ADD COLUMN IF NOT EXISTS data_validade_suframa          timestamp(0),
  ADD COLUMN IF NOT EXISTS cgc_matriz                     varchar(20),
  ADD COLUMN IF NOT EXISTS sequencial_tipo_cliente        bigint,
  ADD COLUMN IF NOT EXISTS contato                        varchar(60),
  ADD COLUMN IF NOT EXISTS cargo_contato                  varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_ean                     varchar(20),
  ADD COLUMN IF NOT EXISTS inscricao_municipal            varchar(20),
  ADD COLUMN IF NOT EXISTS sequencia_entrega              varchar(20),
  ADD COLUMN IF NOT EXISTS orgao_publico                  integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_setor_entrega               bigint,
  ADD COLUMN IF NOT EXISTS id_tipo_cadastro               bigint,
  ADD COLUMN IF NOT EXISTS especie_pagamento              varchar(2) DEFAULT 'CO',
  ADD COLUMN IF NOT EXISTS sequencial_tabela_preco        bigint,
  ADD COLUMN IF NOT EXISTS observacao                     varchar(4000),
  ADD COLUMN IF NOT EXISTS quebra_nota_itens              integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS quebra_nota_linha              integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS total_itens_quebra             integer,
  ADD COLUMN IF NOT EXISTS quantidade_dias_bloqueio       integer,
  ADD COLUMN IF NOT EXISTS limite_data_producao           integer,
  ADD COLUMN IF NOT EXISTS bloqueio_automatico            integer DEFAULT 1,
  ADD COLUMN IF NOT EXISTS incluir_taxa_adicional         integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS percentual_mora_diaria         numeric(10,4),
  ADD COLUMN IF NOT EXISTS id_tipo_tabela                 bigint,
  ADD COLUMN IF NOT EXISTS id_tipo_faturamento            bigint,
  ADD COLUMN IF NOT EXISTS id_arquivo_faturamento         bigint,
  ADD COLUMN IF NOT EXISTS permitir_desconto_especial     integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS regime_ricms_decreto_49113     integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS incluir_telemarketing          integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS beneficio_pis_cofins           integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS obs_pis_cofins_beneficio       integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS aliquota_pis                   numeric(10,4),
  ADD COLUMN IF NOT EXISTS aliquota_cofins                numeric(10,4),
  ADD COLUMN IF NOT EXISTS utiliza_parametro_exportacao   integer DEFAULT 1,
  ADD COLUMN IF NOT EXISTS isenta_peps                    integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS consumidor_final               integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS isento_substituicao_tributaria integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto_venda_ecf             numeric(10,2),
  ADD COLUMN IF NOT EXISTS exportar_modulo_pdv            integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_cidade_regiao               bigint,
  ADD COLUMN IF NOT EXISTS id_cliente_tamanho             bigint,
  ADD COLUMN IF NOT EXISTS id_tipo_atendimento            bigint,
  ADD COLUMN IF NOT EXISTS id_cliente_metragem            bigint,
  ADD COLUMN IF NOT EXISTS id_cliente_funcionarios        bigint,
  ADD COLUMN IF NOT EXISTS id_publico_vendas              bigint,
  ADD COLUMN IF NOT EXISTS id_canal_vendas                bigint,
  ADD COLUMN IF NOT EXISTS id_cliente_niveis              bigint,
  ADD COLUMN IF NOT EXISTS bandejado                      integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS exige_inf_pedido_compra_xml    integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS permite_expedir_prod_vencido   integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS cobrar_frete_venda             integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS codigo_modalidade_frete        integer,
  -- purchase hours per weekday: the time of day on the zero date
  ADD COLUMN IF NOT EXISTS compra_seg_horario             timestamp(0),
  ADD COLUMN IF NOT EXISTS compra_ter_horario             timestamp(0),
  ADD COLUMN IF NOT EXISTS compra_qua_horario             timestamp(0),
  ADD COLUMN IF NOT EXISTS compra_qui_horario             timestamp(0),
  ADD COLUMN IF NOT EXISTS compra_sex_horario             timestamp(0),
  ADD COLUMN IF NOT EXISTS compra_sab_horario             timestamp(0),
  ADD COLUMN IF NOT EXISTS limite_credito_solicitado      numeric(16,2),
  ADD COLUMN IF NOT EXISTS id_limite_solicitacao          bigint,
  ADD COLUMN IF NOT EXISTS layout_etq_cliente_expedicao   bigint,
  ADD COLUMN IF NOT EXISTS id_layout_arquivo_exp_rec      bigint,
  ADD COLUMN IF NOT EXISTS status_compra                  integer DEFAULT 1,
  ADD COLUMN IF NOT EXISTS horario_recebimento            varchar(20),
  ADD COLUMN IF NOT EXISTS calcula_icmsst_antecipado      integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS motivo_icmsst_antecipado       integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS liminar_excluir_icms_base_pis  integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS enviar_arquivo_expedicao_email integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS dias_vencimento_permitidos     varchar(100),
  ADD COLUMN IF NOT EXISTS utiliza_dias_fixos_vencimento  integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_dias_permitidos           varchar(1),
  ADD COLUMN IF NOT EXISTS dias_semana_permitidos         varchar(20),
  ADD COLUMN IF NOT EXISTS imprimir_peso_padrao_danfe     integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS forma_analise_credito          bigint DEFAULT 1;
ALTER TABLE korva_fin.cliente ALTER COLUMN tipo_troca SET DEFAULT 'CH';
UPDATE korva_fin.cliente SET tipo_troca = 'CH' WHERE tipo_troca IS NULL;

-- The database's own refusals, by the names the screen tells apart.
ALTER TABLE korva_fin.cliente
  ADD CONSTRAINT fin0010_0051 CHECK (sequencial_situacao_cliente IS NOT NULL),
  ADD CONSTRAINT fin0010_0060 CHECK (tipo_troca IS NOT NULL),
  ADD CONSTRAINT fin0010_0057 CHECK (especie_pagamento IS NOT NULL);

CREATE INDEX IF NOT EXISTS cliente_cgc_matriz ON korva_fin.cliente (cgc_matriz);
CREATE INDEX IF NOT EXISTS cliente_horario_recebimento ON korva_fin.cliente (horario_recebimento);

-- The view adds the codes and names the form shows beside the keys.
CREATE OR REPLACE VIEW korva_fin.v_cliente AS
  SELECT c.*,
         s.codigo_situacao, s.descricao descricao_situacao,
         r.nome descricao_regiao,
         se.codigo_setor_entrega, se.descricao descricao_setor_entrega,
         tc.codigo_tipo_cliente
    FROM korva_fin.cliente c
    LEFT JOIN korva_fin.situacao_cliente s ON s.sequencial_situacao_cliente = c.sequencial_situacao_cliente
    LEFT JOIN korva_fin.regiao_venda r ON r.sequencial_regiao_venda = c.sequencial_regiao_venda
    LEFT JOIN korva_ven.setor_entrega se ON se.id_setor_entrega = c.id_setor_entrega
    LEFT JOIN korva_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente;

------------------------------------------------------------------------------
-- Delivery places, credit requests, documents, owners and agents
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_local_entrega;
CREATE TABLE IF NOT EXISTS korva_fin.local_entrega (
  sequencial_local_entrega bigint       PRIMARY KEY DEFAULT nextval('korva_fin.sq_local_entrega'),
  codigo_cliente           bigint       NOT NULL REFERENCES korva_fin.cliente,
  codigo_local             bigint,
  codigo_cidade            bigint,
  cep                      varchar(10),
  endereco                 varchar(150),
  numero                   varchar(20),
  bairro                   varchar(100),
  cidade                   varchar(60),
  uf                       varchar(2),
  telefone                 varchar(20),
  cnpj_cobranca            varchar(20),
  inscricao_estadual       varchar(20),
  numero_matricula         varchar(30),
  itinerario               varchar(4000),
  razao_social             varchar(150),
  latitude                 varchar(20),
  longitude                varchar(20),
  ponto_referencia         varchar(200)
);
CREATE INDEX IF NOT EXISTS local_entrega_cliente ON korva_fin.local_entrega (codigo_cliente);

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_limite_solicitacao;
CREATE TABLE IF NOT EXISTS korva_fin.limite_solicitacao (
  id_limite_solicitacao       bigint        PRIMARY KEY,
  codigo_cliente              bigint        NOT NULL REFERENCES korva_fin.cliente,
  data                        timestamp(0),
  usuario                     varchar(128),
  valor_solicitado            numeric(16,2),
  valor_aprovado              numeric(16,2),
  situacao                    varchar(1)    NOT NULL DEFAULT 'P' CHECK (situacao IN ('P', 'E', 'A', 'C')),
  data_situacao               timestamp(0),
  valor_anterior              numeric(16,2),
  motivo                      varchar(200),
  observacao                  varchar(4000),
  sequencial_situacao_cliente bigint,
  -- where the request was made: 'EN' the customer's first save, 'ES' its button
  origem                      varchar(2)
);
CREATE INDEX IF NOT EXISTS limite_solicitacao_cliente ON korva_fin.limite_solicitacao (codigo_cliente, id_limite_solicitacao);

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_cliente_documentos;
CREATE TABLE IF NOT EXISTS korva_fin.cliente_documentos (
  id_cliente_documento       bigint       PRIMARY KEY,
  codigo_cliente             bigint       NOT NULL REFERENCES korva_fin.cliente,
  id_tipo_cadastro_documento bigint       NOT NULL REFERENCES korva_fin.tipo_cadastro_documento,
  data_vencimento            timestamp(0),
  data_entrega               timestamp(0),
  usuario                    varchar(128)
);
CREATE INDEX IF NOT EXISTS cliente_documentos_cliente ON korva_fin.cliente_documentos (codigo_cliente);

CREATE TABLE IF NOT EXISTS korva_fin.cliente_proprietario (
  id_cliente_proprietario bigint PRIMARY KEY,
  codigo_cliente          bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS cliente_proprietario_cliente ON korva_fin.cliente_proprietario (codigo_cliente);
CREATE TABLE IF NOT EXISTS korva_fin.cliente_representante (
  id_cliente_representante bigint PRIMARY KEY,
  codigo_cliente           bigint NOT NULL,
  codigo_representante     bigint
);
CREATE INDEX IF NOT EXISTS cliente_representante_cliente ON korva_fin.cliente_representante (codigo_cliente);

------------------------------------------------------------------------------
-- Parameters, rights and configuration the form reads
------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS korva_fin.parametros (
  codigo_empresa bigint PRIMARY KEY REFERENCES korva_fis.empresa
);
ALTER TABLE korva_fin.parametros
  ADD COLUMN IF NOT EXISTS percentual_mora_diaria numeric(10,4);

ALTER TABLE korva_ven.parametros
  ADD COLUMN IF NOT EXISTS ativar_controle_anali_credito  integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS obrig_inf_adic_pre_cadastro    integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS obriga_inf_horario_recebimento integer NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS korva_ven.permissao_analise_credito (
  codigo_empresa    bigint       NOT NULL REFERENCES korva_fis.empresa,
  usuario           varchar(128) NOT NULL,
  solicitar_credito integer      NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_empresa, usuario)
);

ALTER TABLE korva_ven.item_setup_entidade
  ADD COLUMN IF NOT EXISTS altera_cnpj_matriz integer NOT NULL DEFAULT 0;

ALTER TABLE korva_fis.parametros
  ADD COLUMN IF NOT EXISTS criar_conta_analit_cliente integer NOT NULL DEFAULT 0;

ALTER TABLE korva.config_korva
  ADD COLUMN IF NOT EXISTS calculo_faturamento       varchar(20),
  ADD COLUMN IF NOT EXISTS total_itens_nota          integer,
  ADD COLUMN IF NOT EXISTS controla_dependente       varchar(1) DEFAULT '0',
  ADD COLUMN IF NOT EXISTS cliente_fornecedor        varchar(1) DEFAULT '0',
  ADD COLUMN IF NOT EXISTS atualiza_consumidor_final integer    DEFAULT 0;

-- Rights, parameters and registers are the administrator's; the screens
-- read them. Customer rows and what hangs on them are the screens'.
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['korva_ven.permissao_analise_credito', 'korva_fin.tipo_cadastro_usuario', 'korva_fin.parametros']
  LOOP
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %s FROM korva_user, PUBLIC', t);
    EXECUTE format('GRANT SELECT ON %s TO korva_user', t);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO korva_admin', t);
  END LOOP;
END $$;

-- The class combinations a service type admits (commercial information).
CREATE TABLE IF NOT EXISTS korva_ven.tipo_atendimento_item (
  id_tipo_atendimento     bigint  NOT NULL,
  id_cliente_metragem     bigint,
  id_cliente_funcionarios bigint,
  id_cliente_niveis       bigint,
  bandejado               integer NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tipo_atendimento_item_tipo ON korva_ven.tipo_atendimento_item (id_tipo_atendimento);
