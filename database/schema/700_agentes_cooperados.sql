-- Cooperative members and sales agents: the member row, the agent row with
-- its commission and closing types, grouping, order-number block and block
-- history, the agent's assignment lists, its customers and its commission
-- payment criteria.

------------------------------------------------------------------------------
-- Cooperative members
------------------------------------------------------------------------------
ALTER TABLE korva_coop.cooperado
  ADD COLUMN IF NOT EXISTS codigo_cooperado          bigint,
  ADD COLUMN IF NOT EXISTS data_admissao             timestamp(0),
  ADD COLUMN IF NOT EXISTS data_desligamento         timestamp(0),
  ADD COLUMN IF NOT EXISTS sequencial_transportadora bigint,
  ADD COLUMN IF NOT EXISTS tipo_carreto              varchar(1),
  ADD COLUMN IF NOT EXISTS codigo_antigo             varchar(20),
  ADD COLUMN IF NOT EXISTS fornecedor_nao_cooperado  varchar(1),
  ADD COLUMN IF NOT EXISTS forma_pagamento           varchar(1) CHECK (forma_pagamento IN ('B', 'C', 'D', 'N')),
  ADD COLUMN IF NOT EXISTS codigo_banco              varchar(3),
  ADD COLUMN IF NOT EXISTS agencia                   varchar(10),
  ADD COLUMN IF NOT EXISTS conta_corrente            varchar(20),
  ADD COLUMN IF NOT EXISTS codigo_conta_contabil     bigint REFERENCES korva_fis.conta_contabil,
  ADD COLUMN IF NOT EXISTS favorecido                varchar(100),
  ADD COLUMN IF NOT EXISTS numero_matricula          varchar(20),
  ADD COLUMN IF NOT EXISTS numero_livro              varchar(20),
  ADD COLUMN IF NOT EXISTS numero_folha              varchar(20),
  ADD COLUMN IF NOT EXISTS valor_cota_capital_social numeric(16,2),
  ADD COLUMN IF NOT EXISTS observacao                varchar(2000),
  ADD COLUMN IF NOT EXISTS codigo_agencia            varchar(10),
  ADD COLUMN IF NOT EXISTS tipo_pessoa               varchar(1) CHECK (tipo_pessoa IN ('A', 'C', 'F', 'J'));

------------------------------------------------------------------------------
-- Commission and closing types
------------------------------------------------------------------------------
CREATE SEQUENCE korva_fin.sq_tipo_comissao;
CREATE TABLE korva_fin.tipo_comissao (
  id_tipo_comissao  bigint       PRIMARY KEY DEFAULT nextval('korva_fin.sq_tipo_comissao'),
  descricao         varchar(100) NOT NULL,
  composicao        varchar(1),
  comissao_fixa     numeric(7,2) NOT NULL DEFAULT 0,
  comissao_variavel numeric(7,2) NOT NULL DEFAULT 0,
  faturamento       numeric(7,2) NOT NULL DEFAULT 0,
  liquidacao        numeric(7,2) NOT NULL DEFAULT 0
);
CREATE SEQUENCE korva_fin.sq_tipo_comissao_variavel;
CREATE TABLE korva_fin.tipo_comissao_variavel (
  id_tipo_comissao_variavel bigint       PRIMARY KEY DEFAULT nextval('korva_fin.sq_tipo_comissao_variavel'),
  id_tipo_comissao          bigint       NOT NULL REFERENCES korva_fin.tipo_comissao,
  tipo                      varchar(20),
  descricao                 varchar(100),
  faixa_inicial             numeric(7,2),
  faixa_final               numeric(7,2),
  premio                    numeric(7,2)
);
CREATE INDEX tipo_comissao_variavel_tipo ON korva_fin.tipo_comissao_variavel (id_tipo_comissao);
CREATE SEQUENCE korva_fin.sq_tipo_fechamento_comissao;
CREATE TABLE korva_fin.tipo_fechamento_comissao (
  id_tipo_fechamento_comissao bigint       PRIMARY KEY DEFAULT nextval('korva_fin.sq_tipo_fechamento_comissao'),
  descricao                   varchar(100) NOT NULL
);

------------------------------------------------------------------------------
-- The agent row
------------------------------------------------------------------------------
ALTER TABLE korva_fin.representante
  ADD COLUMN IF NOT EXISTS comissao                     numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS comissao_avista              numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS comissao_outros              numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS percentual_faturamento       numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS percentual_recebimento       numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS codigo_funcionario           bigint,
  ADD COLUMN IF NOT EXISTS desconto_especial            numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto_concedido           numeric(7,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_tipo_comissao             bigint REFERENCES korva_fin.tipo_comissao,
  ADD COLUMN IF NOT EXISTS id_tipo_comissao_equipe      bigint REFERENCES korva_fin.tipo_comissao,
  ADD COLUMN IF NOT EXISTS recebe_comissao_equipe       integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS base_comissao_supervisor     varchar(1) DEFAULT 'C',
  ADD COLUMN IF NOT EXISTS id_tipo_fechamento_comissao  bigint REFERENCES korva_fin.tipo_fechamento_comissao,
  ADD COLUMN IF NOT EXISTS data_alteracao_tipo_comissao timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_altera_tipo_comissao varchar(128),
  ADD COLUMN IF NOT EXISTS venda_balcao                 integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS venda_telefone               integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS venda_visita                 integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS venda_padrao                 varchar(2) DEFAULT 'BA',
  ADD COLUMN IF NOT EXISTS desconto_promocional         integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS bloqueio_automatico          integer DEFAULT 1,
  ADD COLUMN IF NOT EXISTS verifica_limite_credito      integer DEFAULT 1,
  ADD COLUMN IF NOT EXISTS percentual_limite_pedido     numeric(7,2) DEFAULT 20,
  ADD COLUMN IF NOT EXISTS codigo_conta_contabil        bigint REFERENCES korva_fis.conta_contabil,
  ADD COLUMN IF NOT EXISTS codigo_objeto_custo          bigint REFERENCES korva_ger.objeto_custo,
  ADD COLUMN IF NOT EXISTS senha_pocket                 varchar(30),
  ADD COLUMN IF NOT EXISTS abatimento_automatico_tit    integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS acessar_cobranca             integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS participa_campanha_venda     integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS codigo_gerente               bigint;
CREATE INDEX IF NOT EXISTS representante_tipo_agente ON korva_fin.representante (tipo_agente);

ALTER TABLE korva_fin.hist_bloqueio_representante
  ADD COLUMN IF NOT EXISTS motivo  varchar(200),
  ADD COLUMN IF NOT EXISTS usuario varchar(128);

-- Wholesale (0) or retail (1): one row per agent.
CREATE SEQUENCE korva_ven.sq_agrupamento_agente;
CREATE TABLE korva_ven.agrupamento_agente (
  id_agrupamento_agente bigint  PRIMARY KEY,
  codigo_representante  bigint  NOT NULL CONSTRAINT agrupamento_agente_unico UNIQUE REFERENCES korva_fin.representante,
  tipo_agrupamento      integer NOT NULL CHECK (tipo_agrupamento IN (0, 1))
);

CREATE SEQUENCE korva_ven.sq_pedido_controle_numero;
CREATE TABLE korva_ven.pedido_controle_numero (
  id_pedido_controle_numero bigint        PRIMARY KEY,
  codigo_representante      bigint        NOT NULL REFERENCES korva_fin.representante,
  sequencial_grupo          bigint,
  valor_limite              numeric(16,2),
  ultimo_pedido             bigint
);
CREATE INDEX pedido_controle_numero_rep ON korva_ven.pedido_controle_numero (codigo_representante);

-- Who may see the order increase limit; the agent parameters per company.
ALTER TABLE korva_ven.parametros
  ADD COLUMN IF NOT EXISTS regiao_venda_agente integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS agrupamento_agente  integer NOT NULL DEFAULT 0;
ALTER TABLE korva.config_korva ADD COLUMN IF NOT EXISTS utiliza_comissao_variavel integer NOT NULL DEFAULT 0;

------------------------------------------------------------------------------
-- Assignment lists
------------------------------------------------------------------------------
CREATE SEQUENCE korva_ven.sq_categoria_pedido_represent;
CREATE TABLE korva_ven.categoria_pedido_representante (
  id_categoria_pedido_represent bigint  PRIMARY KEY,
  codigo_representante          bigint  NOT NULL REFERENCES korva_fin.representante,
  sequencial_categoria_pedido   bigint  NOT NULL REFERENCES korva_ven.categoria_pedido,
  "default"                     integer
);
CREATE INDEX categoria_pedido_rep ON korva_ven.categoria_pedido_representante (codigo_representante);

CREATE SEQUENCE korva_ven.sq_verba_linha;
CREATE TABLE korva_ven.verba_linha (
  id_verba_linha       bigint        PRIMARY KEY DEFAULT nextval('korva_ven.sq_verba_linha'),
  codigo_representante bigint        NOT NULL REFERENCES korva_fin.representante,
  sequencial_linha     bigint        NOT NULL REFERENCES korva_ven.linha,
  valor                numeric(16,2) NOT NULL DEFAULT 0
);
CREATE INDEX verba_linha_rep ON korva_ven.verba_linha (codigo_representante, sequencial_linha);
CREATE INDEX IF NOT EXISTS linha_representante_rep ON korva_ven.linha_representante (codigo_representante);

ALTER TABLE korva_ven.tabela_preco ADD COLUMN IF NOT EXISTS tipo_preco varchar(20);
CREATE SEQUENCE korva_ven.sq_tabela_preco_representante;
CREATE TABLE korva_ven.tabela_preco_representante (
  id_tabela_preco_representante bigint PRIMARY KEY,
  codigo_representante          bigint NOT NULL REFERENCES korva_fin.representante,
  sequencial_tabela_preco       bigint NOT NULL REFERENCES korva_ven.tabela_preco
);
CREATE INDEX tabela_preco_rep ON korva_ven.tabela_preco_representante (codigo_representante);

CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_condicao_pagamento;
CREATE TABLE IF NOT EXISTS korva_ven.condicao_pagamento (
  sequencial_condicao_pagamento bigint       PRIMARY KEY DEFAULT nextval('korva_ven.sq_condicao_pagamento'),
  codigo_condicao_pagamento     varchar(10)  NOT NULL UNIQUE,
  descricao                     varchar(100) NOT NULL
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_parcela_condicao;
CREATE TABLE IF NOT EXISTS korva_ven.parcela_condicao (
  sequencial_parcela_condicao   bigint  PRIMARY KEY DEFAULT nextval('korva_ven.sq_parcela_condicao'),
  sequencial_condicao_pagamento bigint  NOT NULL REFERENCES korva_ven.condicao_pagamento,
  dias                          integer NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS parcela_condicao_condicao ON korva_ven.parcela_condicao (sequencial_condicao_pagamento);
CREATE SEQUENCE korva_ven.sq_condicao_pagamento_repres;
CREATE TABLE korva_ven.condicao_pagamento_repres (
  id_condicao_pagamento_repres  bigint PRIMARY KEY,
  sequencial_condicao_pagamento bigint NOT NULL REFERENCES korva_ven.condicao_pagamento,
  codigo_representante          bigint NOT NULL REFERENCES korva_fin.representante
);
CREATE INDEX condicao_pagamento_rep ON korva_ven.condicao_pagamento_repres (codigo_representante);

-- Sales sectors and their regions.
CREATE TABLE IF NOT EXISTS korva_fin.setor_venda (
  sequencial_setor_venda bigint       PRIMARY KEY,
  nome                   varchar(100) NOT NULL
);
ALTER TABLE korva_fin.regiao_venda
  ADD COLUMN IF NOT EXISTS sequencial_setor_venda bigint REFERENCES korva_fin.setor_venda;
CREATE INDEX IF NOT EXISTS regiao_venda_setor ON korva_fin.regiao_venda (sequencial_setor_venda);

CREATE SEQUENCE korva_fin.sq_regiao_representante;
CREATE TABLE korva_fin.regiao_representante (
  sequencial_regiao_representant bigint PRIMARY KEY,
  sequencial_regiao_venda        bigint NOT NULL REFERENCES korva_fin.regiao_venda,
  codigo_representante           bigint NOT NULL REFERENCES korva_fin.representante
);
CREATE INDEX regiao_representante_rep ON korva_fin.regiao_representante (codigo_representante, sequencial_regiao_venda);
CREATE INDEX regiao_representante_regiao ON korva_fin.regiao_representante (sequencial_regiao_venda);

-- The agent's regions with their sector, read and written as one row.
CREATE VIEW korva_ven.v_regiao_representante AS
  SELECT RR.sequencial_regiao_representant, RR.sequencial_regiao_venda, RR.codigo_representante,
         RV.nome nome_regiao, RV.sequencial_setor_venda, SV.nome nome_setor
    FROM korva_fin.regiao_representante RR
    JOIN korva_fin.regiao_venda RV ON RV.sequencial_regiao_venda = RR.sequencial_regiao_venda
    LEFT JOIN korva_fin.setor_venda SV ON SV.sequencial_setor_venda = RV.sequencial_setor_venda;

CREATE FUNCTION korva_ven.v_regiao_representante_grava() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog, korva_ven AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO korva_fin.regiao_representante (sequencial_regiao_representant, sequencial_regiao_venda, codigo_representante)
    VALUES (COALESCE(NEW.sequencial_regiao_representant, nextval('korva_fin.sq_regiao_representante')),
            NEW.sequencial_regiao_venda, NEW.codigo_representante);
    RETURN NEW;
  ELSIF TG_OP = 'UPDATE' THEN
    UPDATE korva_fin.regiao_representante
       SET sequencial_regiao_venda = NEW.sequencial_regiao_venda, codigo_representante = NEW.codigo_representante
     WHERE sequencial_regiao_representant = OLD.sequencial_regiao_representant;
    RETURN NEW;
  END IF;
  DELETE FROM korva_fin.regiao_representante WHERE sequencial_regiao_representant = OLD.sequencial_regiao_representant;
  RETURN OLD;
END $$;
CREATE TRIGGER v_regiao_representante_grava INSTEAD OF INSERT OR UPDATE OR DELETE ON korva_ven.v_regiao_representante
  FOR EACH ROW EXECUTE FUNCTION korva_ven.v_regiao_representante_grava();

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_especie_cobranca;
CREATE TABLE IF NOT EXISTS korva_fin.especie_cobranca (
  id_especie_cobranca bigint       PRIMARY KEY DEFAULT nextval('korva_fin.sq_especie_cobranca'),
  descricao           varchar(100) NOT NULL,
  tipo                varchar(2)
);
CREATE SEQUENCE korva_fin.sq_especie_cobranca_repres;
CREATE TABLE korva_fin.especie_cobranca_repres (
  id_especie_cobranca_repres bigint        PRIMARY KEY,
  codigo_representante       bigint        NOT NULL REFERENCES korva_fin.representante,
  id_especie_cobranca        bigint        NOT NULL REFERENCES korva_fin.especie_cobranca,
  pedido_minimo              numeric(16,2)
);
CREATE INDEX especie_cobranca_rep ON korva_fin.especie_cobranca_repres (codigo_representante);

ALTER TABLE korva_ven.cota_venda
  ADD COLUMN IF NOT EXISTS especie      varchar(2),
  ADD COLUMN IF NOT EXISTS volume_geral integer DEFAULT 0;
CREATE SEQUENCE korva_ven.sq_cota_venda_representante;
CREATE TABLE korva_ven.cota_venda_representante (
  id_cota_venda_representante bigint PRIMARY KEY,
  codigo_representante        bigint NOT NULL REFERENCES korva_fin.representante,
  id_cota_venda               bigint NOT NULL REFERENCES korva_ven.cota_venda
);
CREATE INDEX cota_venda_rep ON korva_ven.cota_venda_representante (codigo_representante);

CREATE SEQUENCE korva_fin.sq_agente_vendedor;
CREATE TABLE korva_fin.agente_vendedor (
  id_agente_vendedor   bigint PRIMARY KEY,
  codigo_representante bigint NOT NULL REFERENCES korva_fin.representante,
  codigo_vendedor      bigint NOT NULL REFERENCES korva_fin.representante
);
CREATE INDEX agente_vendedor_rep ON korva_fin.agente_vendedor (codigo_representante);

CREATE SEQUENCE korva_fin.sq_suplente;
CREATE TABLE korva_fin.suplente (
  id_suplente          bigint       PRIMARY KEY,
  codigo_representante bigint       NOT NULL REFERENCES korva_fin.representante,
  codigo_suplente      bigint       NOT NULL REFERENCES korva_fin.representante,
  data_inicial         timestamp(0),
  data_final           timestamp(0)
);
CREATE INDEX suplente_rep ON korva_fin.suplente (codigo_representante);

------------------------------------------------------------------------------
-- The agent's customers
------------------------------------------------------------------------------
ALTER TABLE korva_fin.cliente
  ADD COLUMN IF NOT EXISTS sequencial_regiao_venda bigint;
CREATE INDEX IF NOT EXISTS cliente_regiao_venda ON korva_fin.cliente (sequencial_regiao_venda);
CREATE INDEX IF NOT EXISTS historico_bloqueio_cliente_cliente
  ON korva_fin.historico_bloqueio_cliente (codigo_cliente, id_historico_bloqueio);

CREATE SEQUENCE IF NOT EXISTS korva_fin.sq_cliente_representante;
CREATE TABLE IF NOT EXISTS korva_fin.cliente_representante (
  id_cliente_representante bigint       PRIMARY KEY,
  codigo_cliente           bigint       NOT NULL REFERENCES korva_fin.cliente,
  codigo_representante     bigint       NOT NULL REFERENCES korva_fin.representante
);
ALTER TABLE korva_fin.cliente_representante
  ADD COLUMN IF NOT EXISTS data_exclusao    timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_exclusao varchar(128),
  ADD COLUMN IF NOT EXISTS atualizado       varchar(1);
CREATE INDEX IF NOT EXISTS cliente_representante_rep ON korva_fin.cliente_representante (codigo_representante, codigo_cliente);
CREATE INDEX IF NOT EXISTS cliente_representante_cliente ON korva_fin.cliente_representante (codigo_cliente);

------------------------------------------------------------------------------
-- Commission payment criteria
------------------------------------------------------------------------------
CREATE SEQUENCE korva_fin.sq_criterio_pagamento_comissao;
CREATE TABLE korva_fin.criterio_pagamento_comissao (
  id_criterio_pagamento_comissao bigint       PRIMARY KEY,
  codigo_representante           bigint       NOT NULL REFERENCES korva_fin.representante,
  sequencial_especie_titulo      bigint       NOT NULL REFERENCES korva_fin.especie_titulo,
  percentual_pagamento           numeric(7,2) NOT NULL,
  id_entidade                    bigint       NOT NULL REFERENCES korva_ven.entidade,
  codigo_empresa                 bigint       NOT NULL REFERENCES korva_fis.empresa
);
CREATE INDEX criterio_pagamento_comissao_rep ON korva_fin.criterio_pagamento_comissao (codigo_representante);
