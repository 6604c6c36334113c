-- The material master as the material list, the record form and the copy
-- read and write it: every column of the material and its sales products,
-- audit columns kept by triggers, the situation kept from the block history,
-- the material's own sub-rows, and the look-up tables the list joins.
-- Tables of other areas start here with the columns read (IF NOT EXISTS).

------------------------------------------------------------------------------
-- Material and sales-product columns
------------------------------------------------------------------------------
ALTER TABLE korva_mat.material
  ADD COLUMN IF NOT EXISTS abc                              varchar(100),
  ADD COLUMN IF NOT EXISTS xyz                              varchar(100),
  ADD COLUMN IF NOT EXISTS enderecamento                    varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_barra                     varchar(100),
  ADD COLUMN IF NOT EXISTS padrao_codigo_barra              varchar(100),
  ADD COLUMN IF NOT EXISTS estoque_minimo                   numeric,
  ADD COLUMN IF NOT EXISTS estoque_maximo                   numeric,
  ADD COLUMN IF NOT EXISTS periodo_utilizacao               varchar(100),
  ADD COLUMN IF NOT EXISTS agendamento_compra               varchar(100),
  ADD COLUMN IF NOT EXISTS consumo_abc                      varchar(100),
  ADD COLUMN IF NOT EXISTS valor_relativo                   numeric,
  ADD COLUMN IF NOT EXISTS valor_acumulado                  numeric,
  ADD COLUMN IF NOT EXISTS quantidade_acumulada             numeric,
  ADD COLUMN IF NOT EXISTS perc_ind_quantidade              numeric,
  ADD COLUMN IF NOT EXISTS perc_ind_valor                   numeric,
  ADD COLUMN IF NOT EXISTS per_acu_quantidade               numeric,
  ADD COLUMN IF NOT EXISTS per_acu_valor                    numeric,
  ADD COLUMN IF NOT EXISTS ultima_conferencia               timestamp(0),
  ADD COLUMN IF NOT EXISTS preco_revenda                    numeric,
  ADD COLUMN IF NOT EXISTS tipo_produto                     varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_antigo                    varchar(100),
  ADD COLUMN IF NOT EXISTS reducao_icms                     numeric,
  ADD COLUMN IF NOT EXISTS classificacao_fiscal             varchar(100),
  ADD COLUMN IF NOT EXISTS sequencial_parametros            bigint,
  ADD COLUMN IF NOT EXISTS permitir_alteracao_compra        varchar(100),
  ADD COLUMN IF NOT EXISTS minimo_participante              numeric,
  ADD COLUMN IF NOT EXISTS observacao                       varchar(4000),
  ADD COLUMN IF NOT EXISTS preco_vista                      numeric,
  ADD COLUMN IF NOT EXISTS preco_atacado                    numeric,
  ADD COLUMN IF NOT EXISTS id_layout_exp                    bigint,
  ADD COLUMN IF NOT EXISTS custo_mercado                    numeric,
  ADD COLUMN IF NOT EXISTS composicao1                      varchar(100),
  ADD COLUMN IF NOT EXISTS composicao2                      varchar(100),
  ADD COLUMN IF NOT EXISTS composicao3                      varchar(100),
  ADD COLUMN IF NOT EXISTS razao_social_fabricante          varchar(100),
  ADD COLUMN IF NOT EXISTS cgc_fabricante                   varchar(100),
  ADD COLUMN IF NOT EXISTS pais_origem                      varchar(100),
  ADD COLUMN IF NOT EXISTS arquivo1                         varchar(100),
  ADD COLUMN IF NOT EXISTS arquivo2                         varchar(100),
  ADD COLUMN IF NOT EXISTS arquivo3                         varchar(100),
  ADD COLUMN IF NOT EXISTS arquivo4                         varchar(100),
  ADD COLUMN IF NOT EXISTS arquivo5                         varchar(100),
  ADD COLUMN IF NOT EXISTS largura                          numeric,
  ADD COLUMN IF NOT EXISTS utiliza_lote_validade            varchar(1),
  ADD COLUMN IF NOT EXISTS id_classif_pis_cofins            bigint,
  ADD COLUMN IF NOT EXISTS id_classificacao_cofins          bigint,
  ADD COLUMN IF NOT EXISTS tipo_devolucao_default           bigint,
  ADD COLUMN IF NOT EXISTS durabilidade_epi                 numeric,
  ADD COLUMN IF NOT EXISTS tipo_validacao_durabilidade      varchar(100),
  ADD COLUMN IF NOT EXISTS id_classificacao_fiscal          bigint,
  ADD COLUMN IF NOT EXISTS sequencial_grupo_icms            bigint,
  ADD COLUMN IF NOT EXISTS habilita_faturamento             numeric,
  ADD COLUMN IF NOT EXISTS id_tipo_item_efd                 bigint,
  ADD COLUMN IF NOT EXISTS id_genero_item                   bigint,
  ADD COLUMN IF NOT EXISTS codigo_ex_ipi                    varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_lst                       varchar(100),
  ADD COLUMN IF NOT EXISTS aliquota_icms_interno            numeric,
  ADD COLUMN IF NOT EXISTS id_classificacao_item_nfe        bigint,
  ADD COLUMN IF NOT EXISTS destaca_ipi_base_calculo_icms    numeric,
  ADD COLUMN IF NOT EXISTS codigo_produto_anp               varchar(100),
  ADD COLUMN IF NOT EXISTS anp_percentual_mixgn             numeric,
  ADD COLUMN IF NOT EXISTS papel_imune                      numeric,
  ADD COLUMN IF NOT EXISTS numero_recopi                    varchar(100),
  ADD COLUMN IF NOT EXISTS descricao_produto_anp            varchar(250),
  ADD COLUMN IF NOT EXISTS quantidade_servico               numeric,
  ADD COLUMN IF NOT EXISTS tipo_servico                     varchar(100),
  ADD COLUMN IF NOT EXISTS id_codigo_atividade              bigint,
  ADD COLUMN IF NOT EXISTS id_grupo_picking                 bigint,
  ADD COLUMN IF NOT EXISTS lote_economico                   numeric,
  ADD COLUMN IF NOT EXISTS codigo_situacao_tributaria       varchar(100),
  ADD COLUMN IF NOT EXISTS usuario_visto                    varchar(100),
  ADD COLUMN IF NOT EXISTS tempo_requisicao_material        numeric,
  ADD COLUMN IF NOT EXISTS antigo_preco_vista               numeric,
  ADD COLUMN IF NOT EXISTS antigo_preco_prazo               numeric,
  ADD COLUMN IF NOT EXISTS antigo_preco_atacado             numeric,
  ADD COLUMN IF NOT EXISTS antigo_custo_mercado             numeric,
  ADD COLUMN IF NOT EXISTS ncm                              varchar(100),
  ADD COLUMN IF NOT EXISTS controla_cota_consumo            numeric,
  ADD COLUMN IF NOT EXISTS data_criacao                     timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_criacao                  varchar(128),
  ADD COLUMN IF NOT EXISTS data_alteracao                   timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_alteracao                varchar(128);
ALTER TABLE korva_ven.produto
  ADD COLUMN IF NOT EXISTS sequencial_linha                 bigint,
  ADD COLUMN IF NOT EXISTS classificacao_fiscal             varchar(100),
  ADD COLUMN IF NOT EXISTS aliquota_icms                    numeric,
  ADD COLUMN IF NOT EXISTS aliquota_ipi                     numeric,
  ADD COLUMN IF NOT EXISTS peso_bruto                       numeric,
  ADD COLUMN IF NOT EXISTS peso_liquido                     numeric,
  ADD COLUMN IF NOT EXISTS especie_volume                   varchar(100),
  ADD COLUMN IF NOT EXISTS marca                            varchar(100),
  ADD COLUMN IF NOT EXISTS sequencial_grupo_icms            bigint,
  ADD COLUMN IF NOT EXISTS tributa_ipi                      numeric,
  ADD COLUMN IF NOT EXISTS descricao_faturamento            varchar(250),
  ADD COLUMN IF NOT EXISTS codigo_situacao_tributaria       varchar(100),
  ADD COLUMN IF NOT EXISTS tipo                             varchar(100),
  ADD COLUMN IF NOT EXISTS descricao_exportacao             varchar(250),
  ADD COLUMN IF NOT EXISTS sif                              varchar(100),
  ADD COLUMN IF NOT EXISTS situacao                         varchar(1),
  ADD COLUMN IF NOT EXISTS usuario_aprovacao                varchar(100),
  ADD COLUMN IF NOT EXISTS dias_validade                    numeric,
  ADD COLUMN IF NOT EXISTS dias_incubacao                   numeric,
  ADD COLUMN IF NOT EXISTS preco_venda                      numeric,
  ADD COLUMN IF NOT EXISTS alterado                         numeric,
  ADD COLUMN IF NOT EXISTS codigo_unidade_peso              varchar(6),
  ADD COLUMN IF NOT EXISTS forma_expedicao                  varchar(100),
  ADD COLUMN IF NOT EXISTS custo_preco_venda                numeric,
  ADD COLUMN IF NOT EXISTS embalagem                        numeric,
  ADD COLUMN IF NOT EXISTS volume                           numeric,
  ADD COLUMN IF NOT EXISTS romaneio_composicao              numeric,
  ADD COLUMN IF NOT EXISTS substituicao_pis_cofins          numeric,
  ADD COLUMN IF NOT EXISTS metodo_conversao_unidade         numeric,
  ADD COLUMN IF NOT EXISTS id_embalagem                     bigint,
  ADD COLUMN IF NOT EXISTS id_classificacao_fiscal          bigint,
  ADD COLUMN IF NOT EXISTS substituicao_retencao            numeric,
  ADD COLUMN IF NOT EXISTS valor_unitario_retencao          numeric,
  ADD COLUMN IF NOT EXISTS aliquota_retencao                numeric,
  ADD COLUMN IF NOT EXISTS desconta_diferenca_icms          numeric,
  ADD COLUMN IF NOT EXISTS embalagem_individual             varchar(100),
  ADD COLUMN IF NOT EXISTS embalagem_coletiva               varchar(100),
  ADD COLUMN IF NOT EXISTS registro_rotulo                  varchar(100),
  ADD COLUMN IF NOT EXISTS descricao_ministerio             varchar(250),
  ADD COLUMN IF NOT EXISTS alterado2                        numeric,
  ADD COLUMN IF NOT EXISTS quantidade_embalagem             numeric,
  ADD COLUMN IF NOT EXISTS converte_caixa                   numeric,
  ADD COLUMN IF NOT EXISTS descricao_certificado            varchar(250),
  ADD COLUMN IF NOT EXISTS nbm                              varchar(100),
  ADD COLUMN IF NOT EXISTS tipo_frete                       varchar(100),
  ADD COLUMN IF NOT EXISTS credito_presumido                numeric,
  ADD COLUMN IF NOT EXISTS comestivel                       numeric,
  ADD COLUMN IF NOT EXISTS observacao                       varchar(4000),
  ADD COLUMN IF NOT EXISTS tipo_classificacao               varchar(100),
  ADD COLUMN IF NOT EXISTS quantidade_caixa_pallet          numeric,
  ADD COLUMN IF NOT EXISTS descricao_etiqueta               varchar(250),
  ADD COLUMN IF NOT EXISTS sexo                             varchar(100),
  ADD COLUMN IF NOT EXISTS utiliza_pagamento_icms           numeric,
  ADD COLUMN IF NOT EXISTS id_tipo_conservacao              bigint,
  ADD COLUMN IF NOT EXISTS permite_carregar_producao_dia    numeric,
  ADD COLUMN IF NOT EXISTS registro_ministerio              varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_tipo_embalagem            bigint,
  ADD COLUMN IF NOT EXISTS rendimento_padrao                numeric,
  ADD COLUMN IF NOT EXISTS id_grupo                         bigint,
  ADD COLUMN IF NOT EXISTS tara_producao                    numeric,
  ADD COLUMN IF NOT EXISTS principal                        numeric,
  ADD COLUMN IF NOT EXISTS quantidade_minima_pecas          numeric,
  ADD COLUMN IF NOT EXISTS quantidade_maxima_pecas          numeric,
  ADD COLUMN IF NOT EXISTS natureza                         varchar(100),
  ADD COLUMN IF NOT EXISTS destaca_ipi_base_calculo_icms    numeric,
  ADD COLUMN IF NOT EXISTS codigo_inac                      varchar(100),
  ADD COLUMN IF NOT EXISTS tempo_incubacao                  numeric,
  ADD COLUMN IF NOT EXISTS permite_peso_padrao              numeric,
  ADD COLUMN IF NOT EXISTS ham                              varchar(100),
  ADD COLUMN IF NOT EXISTS emitir_etiqueta                  numeric,
  ADD COLUMN IF NOT EXISTS unidade_medida_indea             varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_embalagem_indea           varchar(100),
  ADD COLUMN IF NOT EXISTS id_ficha_tecnica                 bigint,
  ADD COLUMN IF NOT EXISTS id_inspecao_federal              bigint,
  ADD COLUMN IF NOT EXISTS permite_pedido_sem_leitor        numeric,
  ADD COLUMN IF NOT EXISTS movimentacao_producao            numeric,
  ADD COLUMN IF NOT EXISTS tipo_unidade_expedicao           varchar(100),
  ADD COLUMN IF NOT EXISTS permite_quarteio                 numeric,
  ADD COLUMN IF NOT EXISTS permite_corte_menor              numeric,
  ADD COLUMN IF NOT EXISTS permite_tendal                   numeric,
  ADD COLUMN IF NOT EXISTS tara_carretilha                  numeric,
  ADD COLUMN IF NOT EXISTS tara_gancheira                   numeric,
  ADD COLUMN IF NOT EXISTS apuracao_quantidade_expedida     numeric,
  ADD COLUMN IF NOT EXISTS rendimento_composto              numeric,
  ADD COLUMN IF NOT EXISTS fator_rastreabilidade_desossa    numeric,
  ADD COLUMN IF NOT EXISTS utiliza_gancheira                numeric,
  ADD COLUMN IF NOT EXISTS valida_producao_peso_padrao      numeric,
  ADD COLUMN IF NOT EXISTS variacao_peso_padrao_minimo      numeric,
  ADD COLUMN IF NOT EXISTS variacao_peso_padrao_maximo      numeric,
  ADD COLUMN IF NOT EXISTS percentual_limite_peso           numeric,
  ADD COLUMN IF NOT EXISTS tipo_peso_padrao                 varchar(100),
  ADD COLUMN IF NOT EXISTS cpe                              varchar(100),
  ADD COLUMN IF NOT EXISTS quarto_traseiro                  numeric,
  ADD COLUMN IF NOT EXISTS limite_peso_minimo               numeric,
  ADD COLUMN IF NOT EXISTS limite_peso_maximo               numeric,
  ADD COLUMN IF NOT EXISTS forma_expedicao_padrao           varchar(100),
  ADD COLUMN IF NOT EXISTS enderecar_automaticamente        numeric,
  ADD COLUMN IF NOT EXISTS id_camara                        bigint,
  ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado         bigint,
  ADD COLUMN IF NOT EXISTS ingredientes                     varchar(4000),
  ADD COLUMN IF NOT EXISTS exige_etiqueta_interna           numeric,
  ADD COLUMN IF NOT EXISTS codigo_identificacao             numeric,
  ADD COLUMN IF NOT EXISTS codigo_marca                     numeric,
  ADD COLUMN IF NOT EXISTS id_tipo_item_efd                 bigint,
  ADD COLUMN IF NOT EXISTS utiliza_atualizacao_etq_recp     numeric,
  ADD COLUMN IF NOT EXISTS tara_balancim                    numeric,
  ADD COLUMN IF NOT EXISTS utiliza_pre_pesagem              numeric,
  ADD COLUMN IF NOT EXISTS calcula_validade_sobre           varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_barra                     varchar(100),
  ADD COLUMN IF NOT EXISTS data_criacao                     timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_criacao                  varchar(128),
  ADD COLUMN IF NOT EXISTS data_alteracao                   timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_alteracao                varchar(128);

-- Who made and who last changed a row, and when; a change of the situation
-- alone (kept from the block history) is no change of the record.
CREATE OR REPLACE FUNCTION korva_mat.mantem_auditoria() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.data_criacao := localtimestamp(0);
    NEW.usuario_criacao := trim(session_user);
    NEW.data_alteracao := NULL;
    NEW.usuario_alteracao := NULL;
  ELSE
    NEW.data_criacao := OLD.data_criacao;
    NEW.usuario_criacao := OLD.usuario_criacao;
    IF (to_jsonb(NEW) - 'situacao' - 'data_alteracao' - 'usuario_alteracao')
       IS DISTINCT FROM (to_jsonb(OLD) - 'situacao' - 'data_alteracao' - 'usuario_alteracao') THEN
      NEW.data_alteracao := localtimestamp(0);
      NEW.usuario_alteracao := trim(session_user);
    ELSE
      NEW.data_alteracao := OLD.data_alteracao;
      NEW.usuario_alteracao := OLD.usuario_alteracao;
    END IF;
  END IF;
  RETURN NEW;
END;
$$;
CREATE TRIGGER material_auditoria BEFORE INSERT OR UPDATE ON korva_mat.material
  FOR EACH ROW EXECUTE FUNCTION korva_mat.mantem_auditoria();
CREATE TRIGGER produto_auditoria BEFORE INSERT OR UPDATE ON korva_ven.produto
  FOR EACH ROW EXECUTE FUNCTION korva_mat.mantem_auditoria();

-- A foreign key to the material (or product) again, deleting with its parent.
CREATE OR REPLACE FUNCTION pg_temp.refaz_fk(p_tabela regclass, p_coluna text, p_pai regclass, p_regra text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  c record;
BEGIN
  FOR c IN SELECT conname FROM pg_constraint
            WHERE conrelid = p_tabela AND contype = 'f' AND confrelid = p_pai
              AND conkey = ARRAY[(SELECT attnum FROM pg_attribute WHERE attrelid = p_tabela AND attname = p_coluna)]
  LOOP
    EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', p_tabela, c.conname);
  END LOOP;
  EXECUTE format('ALTER TABLE %s ADD FOREIGN KEY (%I) REFERENCES %s %s', p_tabela, p_coluna, p_pai, p_regra);
END;
$$;

------------------------------------------------------------------------------
-- Situation: 'D' active, 'B' blocked, from the latest block-history entry
------------------------------------------------------------------------------
ALTER TABLE korva_mat.historico_bloqueio_material RENAME COLUMN sequencial_historico_bloqueio TO id_historico_bloqueio_material;
ALTER TABLE korva_mat.historico_bloqueio_material
  ADD COLUMN id_motivo_bloqueio_material bigint REFERENCES korva_mat.motivo_bloqueio_material;
SELECT pg_temp.refaz_fk('korva_mat.historico_bloqueio_material', 'codigo_material', 'korva_mat.material', 'ON DELETE CASCADE');

ALTER TABLE korva_mat.material ALTER COLUMN situacao SET DEFAULT 'D';
UPDATE korva_mat.material m
   SET situacao = coalesce((SELECT h.tipo FROM korva_mat.historico_bloqueio_material h
                             WHERE h.codigo_material = m.codigo_material
                             ORDER BY h.data DESC, h.id_historico_bloqueio_material DESC LIMIT 1), 'D');
ALTER TABLE korva_mat.material ADD CONSTRAINT material_situacao CHECK (situacao IN ('D', 'B'));
CREATE INDEX material_tipo_situacao ON korva_mat.material (tipo_material, situacao);

-- A new material has no block history yet: it starts active.
CREATE OR REPLACE FUNCTION korva_mat.situacao_material_nova() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.situacao := 'D';
  RETURN NEW;
END;
$$;
CREATE TRIGGER material_situacao_nova BEFORE INSERT ON korva_mat.material
  FOR EACH ROW EXECUTE FUNCTION korva_mat.situacao_material_nova();

-- The material row is locked first, so two blocks of one material one after
-- the other leave the later entry's situation.
CREATE OR REPLACE FUNCTION korva_mat.mantem_situacao_material() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  v_material bigint := CASE WHEN TG_OP = 'DELETE' THEN OLD.codigo_material ELSE NEW.codigo_material END;
  v_tipo     varchar;
BEGIN
  PERFORM 1 FROM korva_mat.material WHERE codigo_material = v_material FOR UPDATE;
  SELECT h.tipo INTO v_tipo FROM korva_mat.historico_bloqueio_material h
   WHERE h.codigo_material = v_material
   ORDER BY h.data DESC, h.id_historico_bloqueio_material DESC LIMIT 1;
  UPDATE korva_mat.material SET situacao = coalesce(v_tipo, 'D')
   WHERE codigo_material = v_material AND situacao IS DISTINCT FROM coalesce(v_tipo, 'D');
  RETURN NULL;
END;
$$;
CREATE TRIGGER historico_bloqueio_material_situacao AFTER INSERT OR UPDATE OR DELETE ON korva_mat.historico_bloqueio_material
  FOR EACH ROW EXECUTE FUNCTION korva_mat.mantem_situacao_material();

------------------------------------------------------------------------------
-- Codes: past the highest code in use
------------------------------------------------------------------------------
CREATE SEQUENCE korva_mat.sq_codigo_material;
SELECT setval('korva_mat.sq_codigo_material', greatest((SELECT max(codigo_material) FROM korva_mat.material), 1));

------------------------------------------------------------------------------
-- The material's own rows go with it; stock movements, orders and surveys keep it
------------------------------------------------------------------------------
SELECT pg_temp.refaz_fk('korva_mat.conversao_unidade', 'codigo_material', 'korva_mat.material', 'ON DELETE CASCADE');
SELECT pg_temp.refaz_fk('korva_mat.material_fornecedor', 'codigo_material', 'korva_mat.material', 'ON DELETE CASCADE');

CREATE SEQUENCE korva_mat.sq_unidade_equivalente;
CREATE TABLE korva_mat.unidade_equivalente (
  id_unidade_equivalente   bigint        PRIMARY KEY,
  codigo_material          bigint        NOT NULL REFERENCES korva_mat.material ON DELETE CASCADE,
  codigo_unidade_medida    varchar(6)    NOT NULL REFERENCES korva_mat.unidade_medida,
  fator_conversao          numeric(16,6) NOT NULL DEFAULT 1,
  metodo_conversao_unidade varchar(1)
);
CREATE INDEX unidade_equivalente_material ON korva_mat.unidade_equivalente (codigo_material);

CREATE SEQUENCE korva_mat.sq_observacao_material;
CREATE TABLE korva_mat.observacao_material (
  id_observacao_material bigint        PRIMARY KEY,
  codigo_material        bigint        NOT NULL REFERENCES korva_mat.material ON DELETE CASCADE,
  data                   timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
  usuario                varchar(128),
  observacao             varchar(4000)
);
CREATE INDEX observacao_material_material ON korva_mat.observacao_material (codigo_material);

-- Stock rows of a material per warehouse and address.
ALTER TABLE korva_mat.estoque
  ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado bigint,
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida    varchar(6) REFERENCES korva_mat.unidade_medida,
  ADD COLUMN IF NOT EXISTS ativo                    integer    DEFAULT 1,
  ADD COLUMN IF NOT EXISTS codigo_identificacao     bigint     REFERENCES korva_mat.identificacao,
  ADD COLUMN IF NOT EXISTS xyz                      varchar(1);
CREATE INDEX IF NOT EXISTS estoque_material ON korva_mat.estoque (codigo_material);

-- The sales product's own rows go with it.
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_composicao;
CREATE TABLE IF NOT EXISTS korva_ven.composicao (
  sequencial_composicao   bigint  PRIMARY KEY,
  sequencial_produto      bigint  NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  codigo_almoxarifado     bigint,
  sequencial_produto_filho bigint,
  quantidade              numeric,
  baixa_estoque           numeric,
  bonificado              numeric,
  percentual_financeiro   numeric,
  percentual_peso         numeric
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_composicao_rastreabilidade;
CREATE TABLE IF NOT EXISTS korva_ven.composicao_rastreabilidade (
  id_composicao_rastreabilidade bigint PRIMARY KEY,
  sequencial_produto            bigint NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  sequencial_produto_filho      bigint
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_grupo_produto;
CREATE TABLE IF NOT EXISTS korva_ven.grupo_produto (
  id_grupo_produto     bigint PRIMARY KEY,
  sequencial_produto   bigint NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  produto_substituido  bigint
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_produto_pcp;
CREATE TABLE IF NOT EXISTS korva_ven.produto_pcp (
  id_produto_pcp       bigint PRIMARY KEY,
  sequencial_produto   bigint NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  id_idioma            bigint,
  descricao            varchar(250),
  descricao_ministerio varchar(250)
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_composicao_certificado;
CREATE TABLE IF NOT EXISTS korva_ven.composicao_certificado (
  id_composicao_certificado bigint PRIMARY KEY,
  sequencial_produto        bigint NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  descricao                 varchar(250),
  quantidade                numeric,
  percentual                numeric
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_tabela_nutricional;
CREATE TABLE IF NOT EXISTS korva_ven.tabela_nutricional (
  id_tabela_nutricional bigint PRIMARY KEY,
  sequencial_produto    bigint NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  descricao             varchar(250),
  quantidade            varchar(60),
  percentual_diario     varchar(60),
  codigo                bigint
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_produto_similar_pallet;
CREATE TABLE IF NOT EXISTS korva_ven.produto_similar_pallet (
  id_produto_similar_pallet bigint PRIMARY KEY,
  sequencial_produto        bigint NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  sequencial_produto_filho  bigint
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_cota_venda_produto;
CREATE TABLE IF NOT EXISTS korva_ven.cota_venda_produto (
  id_cota_venda_produto bigint PRIMARY KEY,
  sequencial_produto    bigint NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  id_cota_venda         bigint
);

------------------------------------------------------------------------------
-- Look-up tables the material list joins
------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS korva_fis.classificacao_fiscal (
  id_classificacao_fiscal bigint       PRIMARY KEY,
  codigo_classificacao    varchar(20)  NOT NULL,
  descricao               varchar(250)
);
CREATE TABLE IF NOT EXISTS korva_mat.tipo_devolucao (
  id_tipo_devolucao     bigint       PRIMARY KEY,
  codigo_tipo_devolucao varchar(10)  NOT NULL,
  descricao             varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_fis.genero_item (
  id_genero_item bigint        PRIMARY KEY,
  codigo         varchar(10)   NOT NULL,
  descricao      varchar(1000)
);
CREATE TABLE IF NOT EXISTS korva_fis.classificacao_item_nfe (
  id_classificacao_item_nfe bigint        PRIMARY KEY,
  codigo                    varchar(10)   NOT NULL,
  descricao                 varchar(1000)
);
CREATE TABLE IF NOT EXISTS korva_ven.grupo_picking (
  id_grupo_picking bigint       PRIMARY KEY,
  descricao        varchar(100) NOT NULL
);
-- Whether unblocking a product goes through the approval workflow.
ALTER TABLE korva_mat.parametro_materiais ADD COLUMN IF NOT EXISTS utiliza_workflow_produtos integer;

-- The maintenance right: a user sees in the material list only the
-- materials of the family/group pairs he maintains.
ALTER TABLE korva_mat.grupo_usuario ADD COLUMN manutencao integer NOT NULL DEFAULT 0;

-- The material with the names of what it points to.
CREATE VIEW korva_mat.v_material AS
  SELECT m.*,
         i.descricao  AS descricao_identificacao,
         f.nome       AS familia,
         g.nome       AS grupo,
         m.ncm        AS codigo_ncm,
         a.nome       AS nome_almoxarifado,
         ma.descricao AS descricao_marca,
         u.descricao  AS unidade_medida,
         cf.codigo_classificacao AS codigo_classificacao_fiscal
    FROM korva_mat.material m
    JOIN korva_mat.familia f ON f.codigo_familia = m.codigo_familia
    JOIN korva_mat.grupo g ON g.codigo_familia = m.codigo_familia AND g.codigo_grupo = m.codigo_grupo
    LEFT JOIN korva_mat.identificacao i ON i.codigo_identificacao = m.codigo_identificacao
    LEFT JOIN korva_mat.almoxarifado a ON a.codigo_almoxarifado = m.codigo_almoxarifado
    LEFT JOIN korva_mat.marca ma ON ma.codigo_marca = m.codigo_marca
    LEFT JOIN korva_mat.unidade_medida u ON u.codigo_unidade_medida = m.codigo_unidade_medida
    LEFT JOIN korva_fis.classificacao_fiscal cf ON cf.id_classificacao_fiscal = m.id_classificacao_fiscal;

------------------------------------------------------------------------------
-- Warehouses and their storage addresses
------------------------------------------------------------------------------
ALTER TABLE korva_mat.almoxarifado
  ADD COLUMN IF NOT EXISTS local                          varchar(60),
  ADD COLUMN IF NOT EXISTS central                        integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valoriza_estoque               integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS codigo_conta_contabil          bigint  REFERENCES korva_fis.conta_contabil,
  ADD COLUMN IF NOT EXISTS utiliza_pallet                 integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS codigo_objeto_custo            bigint  REFERENCES korva_ger.objeto_custo,
  ADD COLUMN IF NOT EXISTS permite_alterar_conta_corrente integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS terceiros                      integer DEFAULT 0 CHECK (terceiros IN (0, 1, 2)),
  ADD COLUMN IF NOT EXISTS id_entidade_relacionada        bigint  REFERENCES korva_ven.entidade,
  ADD COLUMN IF NOT EXISTS devolucao                      integer DEFAULT 0;
-- One warehouse per related partner.
CREATE UNIQUE INDEX almoxarifado_entidade_unica ON korva_mat.almoxarifado (id_entidade_relacionada)
  WHERE id_entidade_relacionada IS NOT NULL AND id_entidade_relacionada <> 0;
CREATE SEQUENCE korva_mat.sq_almoxarifado;
SELECT setval('korva_mat.sq_almoxarifado', greatest((SELECT max(codigo_almoxarifado) FROM korva_mat.almoxarifado), 1));

CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_camara;
CREATE TABLE IF NOT EXISTS korva_mat.camara (
  id_camara     bigint       PRIMARY KEY,
  codigo_camara bigint       NOT NULL UNIQUE,
  descricao     varchar(100) NOT NULL,
  numero_camara varchar(20),
  ativo         integer      NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS korva_pec.destino_abate (
  id_destino_abate bigint       PRIMARY KEY,
  descricao        varchar(100) NOT NULL,
  tipo_destino     varchar(1)   NOT NULL,
  ativo            integer
);

CREATE SEQUENCE korva_mat.sq_endereco_almoxarifado;
CREATE TABLE korva_mat.endereco_almoxarifado (
  id_endereco_almoxarifado  bigint       PRIMARY KEY,
  descricao                 varchar(100),
  codigo_almoxarifado       bigint       NOT NULL REFERENCES korva_mat.almoxarifado,
  busca                     bigint       NOT NULL,
  id_camara                 bigint       REFERENCES korva_mat.camara,
  unico                     integer      NOT NULL DEFAULT 0,
  id_destino_abate          bigint       REFERENCES korva_pec.destino_abate,
  tipo_endereco             varchar(1)   NOT NULL DEFAULT 'L' CHECK (tipo_endereco IN ('U', 'C', 'L')),
  numero_posicoes           numeric      NOT NULL DEFAULT 0,
  ativo                     integer      NOT NULL DEFAULT 1,
  modo_armazenagem          varchar(1)   DEFAULT 'C' CHECK (modo_armazenagem IN ('C', 'P')),
  permite_misturar_produtos integer      NOT NULL DEFAULT 1,
  situacao                  varchar(1)   NOT NULL DEFAULT 'D' CHECK (situacao IN ('D', 'B'))
);
CREATE INDEX endereco_almoxarifado_almox ON korva_mat.endereco_almoxarifado (codigo_almoxarifado, busca);
-- One active address per number within a warehouse.
CREATE UNIQUE INDEX endereco_almoxarifado_busca_ativa ON korva_mat.endereco_almoxarifado (codigo_almoxarifado, busca)
  WHERE ativo = 1;
ALTER TABLE korva_mat.estoque
  ADD FOREIGN KEY (id_endereco_almoxarifado) REFERENCES korva_mat.endereco_almoxarifado;

CREATE SEQUENCE korva_mat.sq_motivo_bloqueio_endereco;
CREATE TABLE korva_mat.motivo_bloqueio_endereco (
  id_motivo_bloqueio_endereco bigint       PRIMARY KEY DEFAULT nextval('korva_mat.sq_motivo_bloqueio_endereco'),
  descricao                   varchar(100) NOT NULL,
  acao                        varchar(1)   NOT NULL CHECK (acao IN ('B', 'D')),
  ativo                       integer      NOT NULL DEFAULT 1
);

CREATE SEQUENCE korva_mat.sq_historico_bloqueio_endereco;
CREATE TABLE korva_mat.historico_bloqueio_endereco (
  id_historico_bloqueio_endereco bigint       PRIMARY KEY DEFAULT nextval('korva_mat.sq_historico_bloqueio_endereco'),
  id_endereco_almoxarifado       bigint       NOT NULL REFERENCES korva_mat.endereco_almoxarifado ON DELETE CASCADE,
  id_motivo_bloqueio_endereco    bigint       NOT NULL REFERENCES korva_mat.motivo_bloqueio_endereco,
  tipo                           varchar(1)   NOT NULL CHECK (tipo IN ('B', 'D')),
  usuario                        varchar(128) NOT NULL,
  data                           timestamp(0) NOT NULL,
  observacao                     varchar(100) NOT NULL
);
CREATE INDEX historico_bloqueio_endereco_end ON korva_mat.historico_bloqueio_endereco
  (id_endereco_almoxarifado, data, id_historico_bloqueio_endereco);

CREATE OR REPLACE FUNCTION korva_mat.mantem_situacao_endereco() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  v_endereco bigint := CASE WHEN TG_OP = 'DELETE' THEN OLD.id_endereco_almoxarifado ELSE NEW.id_endereco_almoxarifado END;
  v_tipo     varchar;
BEGIN
  PERFORM 1 FROM korva_mat.endereco_almoxarifado WHERE id_endereco_almoxarifado = v_endereco FOR UPDATE;
  SELECT h.tipo INTO v_tipo FROM korva_mat.historico_bloqueio_endereco h
   WHERE h.id_endereco_almoxarifado = v_endereco
   ORDER BY h.data DESC, h.id_historico_bloqueio_endereco DESC LIMIT 1;
  UPDATE korva_mat.endereco_almoxarifado SET situacao = coalesce(v_tipo, 'D')
   WHERE id_endereco_almoxarifado = v_endereco AND situacao IS DISTINCT FROM coalesce(v_tipo, 'D');
  RETURN NULL;
END;
$$;
CREATE TRIGGER historico_bloqueio_endereco_situacao AFTER INSERT OR UPDATE OR DELETE ON korva_mat.historico_bloqueio_endereco
  FOR EACH ROW EXECUTE FUNCTION korva_mat.mantem_situacao_endereco();
