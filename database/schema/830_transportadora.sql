-- The carrier role: the carrier row with its freight, transport-document,
-- subcontracting and card settings, its five detail lists, and the
-- registers and configuration it reads. Tables other areas own are
-- extended, never re-created.

------------------------------------------------------------------------------
-- Registers the carrier form looks up
------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS korva_fin.especie_comissao (
  sequencial_especie_comissao bigint       PRIMARY KEY,
  descricao                   varchar(100) NOT NULL
);
ALTER TABLE korva_fin.especie_comissao
  ADD COLUMN IF NOT EXISTS operacao     varchar(1),
  ADD COLUMN IF NOT EXISTS gerar_titulo integer DEFAULT 0;

CREATE TABLE IF NOT EXISTS korva_ven.calculo_frete (
  id_calculo_frete bigint       PRIMARY KEY,
  descricao        varchar(100) NOT NULL
);
ALTER TABLE korva_ven.calculo_frete
  ADD COLUMN IF NOT EXISTS sequencial_especie_comissao bigint REFERENCES korva_fin.especie_comissao;

CREATE TABLE IF NOT EXISTS korva.auto_texto (
  id_auto_texto bigint       PRIMARY KEY,
  nome          varchar(100) NOT NULL
);
ALTER TABLE korva.auto_texto
  ADD COLUMN IF NOT EXISTS assunto                  varchar(200),
  ADD COLUMN IF NOT EXISTS id_processo_notificacao integer;

ALTER TABLE korva_ven.categoria_pedido
  ADD COLUMN IF NOT EXISTS manifesto_eletronico integer DEFAULT 0;

-- Card look-up lists (read only registers).
CREATE TABLE IF NOT EXISTS korva_fis.tipo_cartao (
  codigo    integer      PRIMARY KEY,
  descricao varchar(60)  NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_ven.operadora_celular (
  id        integer      PRIMARY KEY,
  descricao varchar(60)  NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_fis.tipo_propriedade (
  id        integer      PRIMARY KEY,
  descricao varchar(60)  NOT NULL
);
INSERT INTO korva_fis.tipo_cartao (codigo, descricao) VALUES (1, 'Cartão Frete'), (2, 'Cartão Pedágio')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_ven.operadora_celular (id, descricao) VALUES (1, 'Vivo'), (2, 'Claro'), (3, 'TIM'), (4, 'Oi')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_fis.tipo_propriedade (id, descricao) VALUES (1, 'Própria'), (2, 'Alugada'), (3, 'Outros')
  ON CONFLICT DO NOTHING;
CREATE OR REPLACE VIEW korva_fis.v_tipo_cartao AS
  SELECT codigo AS "Código", descricao AS "Descrição" FROM korva_fis.tipo_cartao;
CREATE OR REPLACE VIEW korva_ven.v_operadora_celular AS
  SELECT id AS "ID", descricao AS "Descrição" FROM korva_ven.operadora_celular;
CREATE OR REPLACE VIEW korva_fis.v_tipo_propriedade AS
  SELECT id AS "ID", descricao AS "Descrição" FROM korva_fis.tipo_propriedade;

-- Subcontracting defaults of the installation.
ALTER TABLE korva.config_korva
  ADD COLUMN IF NOT EXISTS cte_valida_cad_subcontratado integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS cte_codigo_empenho_cf        bigint,
  ADD COLUMN IF NOT EXISTS cte_codigo_empenho_ciot      bigint,
  ADD COLUMN IF NOT EXISTS cte_empresa_titulo_cf        bigint,
  ADD COLUMN IF NOT EXISTS cte_empresa_titulo_ciot      bigint,
  ADD COLUMN IF NOT EXISTS cte_especie_titulo_cf        bigint,
  ADD COLUMN IF NOT EXISTS cte_especie_titulo_ciot      bigint;

------------------------------------------------------------------------------
-- The carrier row
------------------------------------------------------------------------------
ALTER TABLE korva_ven.transportadora
  ADD COLUMN IF NOT EXISTS endereco                       varchar(150),
  ADD COLUMN IF NOT EXISTS numero                         varchar(10),
  ADD COLUMN IF NOT EXISTS bairro                         varchar(100),
  ADD COLUMN IF NOT EXISTS cidade                         varchar(100),
  ADD COLUMN IF NOT EXISTS cep                            varchar(10),
  ADD COLUMN IF NOT EXISTS uf                             varchar(2),
  ADD COLUMN IF NOT EXISTS inscricao_estadual             varchar(20),
  ADD COLUMN IF NOT EXISTS telefone                       varchar(20),
  ADD COLUMN IF NOT EXISTS fax                            varchar(20),
  ADD COLUMN IF NOT EXISTS placa_veiculo                  varchar(8),
  ADD COLUMN IF NOT EXISTS uf_placa                       varchar(2),
  ADD COLUMN IF NOT EXISTS capacidade_carga               numeric(15,3),
  ADD COLUMN IF NOT EXISTS capacidade_m3                  numeric(15,3),
  ADD COLUMN IF NOT EXISTS id_entidade_gerente            bigint REFERENCES korva_ven.entidade,
  ADD COLUMN IF NOT EXISTS codigo_conta_contabil          bigint REFERENCES korva_fis.conta_contabil,
  ADD COLUMN IF NOT EXISTS id_calculo_frete               bigint REFERENCES korva_ven.calculo_frete,
  ADD COLUMN IF NOT EXISTS id_calculo_frete_compra        bigint REFERENCES korva_ven.calculo_frete,
  ADD COLUMN IF NOT EXISTS gera_ctrc                      integer,
  ADD COLUMN IF NOT EXISTS especie                        varchar(5),
  ADD COLUMN IF NOT EXISTS serie                          varchar(5),
  ADD COLUMN IF NOT EXISTS sequencial_categoria_entrada   bigint REFERENCES korva_mat.categoria_nota_entrada,
  ADD COLUMN IF NOT EXISTS natureza_operacao_de           numeric(6,2) REFERENCES korva_mat.natureza_operacao,
  ADD COLUMN IF NOT EXISTS natureza_operacao_fe           numeric(6,2) REFERENCES korva_mat.natureza_operacao,
  ADD COLUMN IF NOT EXISTS aceita_obs_subcontrato         integer,
  ADD COLUMN IF NOT EXISTS descontar_taxa_monitoramento   integer,
  ADD COLUMN IF NOT EXISTS taxa_monitoramento             numeric(15,2),
  ADD COLUMN IF NOT EXISTS forma_desconto                 varchar(1) CHECK (forma_desconto IN ('R', 'P')),
  ADD COLUMN IF NOT EXISTS tipo_comestivel                integer,
  ADD COLUMN IF NOT EXISTS tipo_nao_comestivel            integer,
  ADD COLUMN IF NOT EXISTS enviar_email_transportadora    integer,
  ADD COLUMN IF NOT EXISTS id_auto_texto                  bigint REFERENCES korva.auto_texto,
  ADD COLUMN IF NOT EXISTS subcontratado                  integer,
  ADD COLUMN IF NOT EXISTS tipo_subcontratacao            varchar(2) CHECK (tipo_subcontratacao IN ('CC', 'CF', 'CI', 'CA')),
  ADD COLUMN IF NOT EXISTS empresa_local_pagar            bigint REFERENCES korva_fis.empresa,
  ADD COLUMN IF NOT EXISTS especie_titulo_pagar           bigint REFERENCES korva_fin.especie_titulo,
  ADD COLUMN IF NOT EXISTS codigo_empenho_pagar           bigint REFERENCES korva_ger.empenho,
  ADD COLUMN IF NOT EXISTS gerar_conhecimento_transporte  integer,
  ADD COLUMN IF NOT EXISTS serie_transporte               varchar(3),
  ADD COLUMN IF NOT EXISTS utiliza_serie_tran_fora_estado integer,
  ADD COLUMN IF NOT EXISTS serie_transporte_fora_estado   varchar(3),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_pis_cofins varchar(3) REFERENCES korva_fis.situacao_tributaria_pis_cofins,
  ADD COLUMN IF NOT EXISTS aliquota_pis                   numeric(7,2),
  ADD COLUMN IF NOT EXISTS aliquota_cofins                numeric(7,2),
  ADD COLUMN IF NOT EXISTS rntrc                          varchar(8),
  ADD COLUMN IF NOT EXISTS rntrc_data_validade            timestamp(0),
  ADD COLUMN IF NOT EXISTS rntrc_situacao                 varchar(60),
  ADD COLUMN IF NOT EXISTS mdfe_gerar                     integer,
  ADD COLUMN IF NOT EXISTS mdfe_serie                     varchar(3),
  ADD COLUMN IF NOT EXISTS tipo_emitente                  integer CHECK (tipo_emitente IN (1, 2)),
  ADD COLUMN IF NOT EXISTS sequencial_categoria_pedido    bigint REFERENCES korva_ven.categoria_pedido,
  ADD COLUMN IF NOT EXISTS gera_mdfe_automatico           integer,
  ADD COLUMN IF NOT EXISTS tipo_transportador             varchar(3) CHECK (tipo_transportador IN ('NS', 'ETC', 'TAC', 'CTC')),
  ADD COLUMN IF NOT EXISTS utiliza_sistema_monitoramento  integer,
  ADD COLUMN IF NOT EXISTS codigo_banco                   varchar(3) REFERENCES korva_fin.banco,
  ADD COLUMN IF NOT EXISTS numero_cartao                  varchar(30),
  ADD COLUMN IF NOT EXISTS tipo_cartao                    integer,
  ADD COLUMN IF NOT EXISTS numero_controle                varchar(30),
  ADD COLUMN IF NOT EXISTS portador_nome                  varchar(150),
  ADD COLUMN IF NOT EXISTS operadora_celular              integer,
  ADD COLUMN IF NOT EXISTS tipo_propriedade               integer,
  ADD COLUMN IF NOT EXISTS reside_desde                   timestamp(0),
  ADD COLUMN IF NOT EXISTS portador_cpf                   varchar(14),
  ADD COLUMN IF NOT EXISTS portador_rg                    varchar(20),
  ADD COLUMN IF NOT EXISTS portador_data_nascimento       timestamp(0),
  ADD COLUMN IF NOT EXISTS status                         varchar(250);
CREATE UNIQUE INDEX IF NOT EXISTS transportadora_entidade ON korva_ven.transportadora (id_entidade);

------------------------------------------------------------------------------
-- The carrier's detail lists
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_rateio_valor_frete_compra;
CREATE TABLE IF NOT EXISTS korva_ven.rateio_valor_frete_compra (
  id_rateio_valor_frete_compra bigint        PRIMARY KEY,
  sequencial_transportadora    bigint        NOT NULL REFERENCES korva_ven.transportadora ON DELETE CASCADE,
  codigo_empresa               bigint        NOT NULL REFERENCES korva_fis.empresa,
  percentual1                  numeric(7,3),
  especie1                     bigint        REFERENCES korva_fin.especie_titulo,
  percentual2                  numeric(7,3),
  especie2                     bigint        REFERENCES korva_fin.especie_titulo,
  CHECK (coalesce(percentual1, 0) + coalesce(percentual2, 0) <= 100)
);
CREATE INDEX IF NOT EXISTS rateio_frete_compra_transp ON korva_ven.rateio_valor_frete_compra (sequencial_transportadora);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_transportadora_frete_venda;
CREATE TABLE IF NOT EXISTS korva_ven.transportadora_frete_venda (
  id_transportadora_frete_venda bigint PRIMARY KEY,
  sequencial_transportadora     bigint NOT NULL REFERENCES korva_ven.transportadora ON DELETE CASCADE,
  codigo_empresa                bigint NOT NULL REFERENCES korva_fis.empresa,
  id_calculo_frete              bigint NOT NULL REFERENCES korva_ven.calculo_frete,
  id_calculo_transbordo         bigint REFERENCES korva_ven.calculo_frete
);
CREATE INDEX IF NOT EXISTS transp_frete_venda_transp ON korva_ven.transportadora_frete_venda (sequencial_transportadora);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_transportadora_cte;
CREATE TABLE IF NOT EXISTS korva_ven.transportadora_cte (
  sequencial_transportadora_cte bigint     PRIMARY KEY,
  sequencial_transportadora     bigint     NOT NULL REFERENCES korva_ven.transportadora ON DELETE CASCADE,
  codigo_empresa                bigint     NOT NULL REFERENCES korva_fis.empresa,
  serie_transporte              varchar(3),
  serie_transporte_fora_estado  varchar(3),
  serie_mdfe                    varchar(3),
  UNIQUE (sequencial_transportadora, codigo_empresa)
);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_transportadora_seguro;
CREATE TABLE IF NOT EXISTS korva_ven.transportadora_seguro (
  id_transportadora_seguro  bigint        PRIMARY KEY,
  sequencial_transportadora bigint        NOT NULL REFERENCES korva_ven.transportadora ON DELETE CASCADE,
  id_seguradora             bigint        NOT NULL REFERENCES korva_fis.seguradora,
  nome_seguradora           varchar(150),
  numero_apolice            varchar(40)   NOT NULL,
  data_contrato             timestamp(0)  NOT NULL,
  data_validade             timestamp(0)  NOT NULL,
  valor_limite_apolice      numeric(15,2),
  valor_limite_fracionado   numeric(15,2),
  usuario_criacao           varchar(60),
  data_criacao              timestamp(0),
  CHECK (data_validade >= data_contrato)
);
CREATE INDEX IF NOT EXISTS transp_seguro_transp ON korva_ven.transportadora_seguro (sequencial_transportadora, id_seguradora);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_transportadora_cnd;
CREATE TABLE IF NOT EXISTS korva_ven.transportadora_cnd (
  id_transportadora_cnd     bigint        PRIMARY KEY,
  sequencial_transportadora bigint        NOT NULL REFERENCES korva_ven.transportadora ON DELETE CASCADE,
  numero                    varchar(40)   NOT NULL,
  protocolo                 varchar(40)   NOT NULL,
  data_validade             timestamp(0)  NOT NULL
);
CREATE INDEX IF NOT EXISTS transp_cnd_transp ON korva_ven.transportadora_cnd (sequencial_transportadora);

------------------------------------------------------------------------------
-- Rights: registers and configuration are the administrator's
------------------------------------------------------------------------------
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['korva_fin.especie_comissao', 'korva_ven.calculo_frete', 'korva.auto_texto',
                           'korva_fis.tipo_cartao', 'korva_ven.operadora_celular', 'korva_fis.tipo_propriedade']
  LOOP
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %s FROM korva_user, PUBLIC', t);
    EXECUTE format('GRANT SELECT ON %s TO korva_user', t);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO korva_admin', t);
  END LOOP;
  FOREACH t IN ARRAY ARRAY['korva_fis.v_tipo_cartao', 'korva_ven.v_operadora_celular', 'korva_fis.v_tipo_propriedade']
  LOOP
    EXECUTE format('GRANT SELECT ON %s TO korva_user', t);
  END LOOP;
END
$$;
