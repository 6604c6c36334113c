------------------------------------------------------------------------------
-- Sales products of a material: the columns the product form writes, the
-- view it reads, GTIN codes, EAN contracts, sales quotas, the family's sizes
-- and units, technical sheets and the other registers the form looks up.
------------------------------------------------------------------------------

-- The switches and choices of the product that were still missing.
ALTER TABLE korva_ven.produto
  ADD COLUMN IF NOT EXISTS padrao_codigo_barra              varchar(2),
  ADD COLUMN IF NOT EXISTS pertence_varias_familias         numeric,
  ADD COLUMN IF NOT EXISTS exige_expedir_todas_etiquetas    numeric,
  ADD COLUMN IF NOT EXISTS multiplas_etq_expedicao          numeric,
  ADD COLUMN IF NOT EXISTS imprimir_etiqueta_producao       numeric,
  ADD COLUMN IF NOT EXISTS epdv_quantidade_secundaria       numeric,
  ADD COLUMN IF NOT EXISTS id_layout_etq_interna            bigint REFERENCES korva_ven.layout_exp,
  ADD COLUMN IF NOT EXISTS forma_movimentacao               varchar(1),
  ADD COLUMN IF NOT EXISTS tipo_peca                        numeric,
  ADD COLUMN IF NOT EXISTS inf_peso_bruto_fecha_romaneio    numeric,
  ADD COLUMN IF NOT EXISTS tara_vara                        numeric,
  ADD COLUMN IF NOT EXISTS validar_limite_peso              numeric,
  ADD COLUMN IF NOT EXISTS tipo_limite_peso                 varchar(1),
  ADD COLUMN IF NOT EXISTS peso_exped_minimo                numeric,
  ADD COLUMN IF NOT EXISTS peso_exped_maximo                numeric,
  ADD COLUMN IF NOT EXISTS utiliza_recipiente_industrial    numeric,
  ADD COLUMN IF NOT EXISTS tipo_linha                       numeric,
  ADD COLUMN IF NOT EXISTS id_categoria_sif                 bigint,
  ADD COLUMN IF NOT EXISTS utiliza_etq_peso_prefixo2        numeric;

-- Letters and texts that had been given number columns, and packaging tares
-- that had been given text ones.
ALTER TABLE korva_ven.produto
  ALTER COLUMN converte_caixa           TYPE varchar(1),
  ALTER COLUMN movimentacao_producao    TYPE varchar(1),
  ALTER COLUMN metodo_conversao_unidade TYPE varchar(1),
  ALTER COLUMN embalagem                TYPE varchar(100),
  ALTER COLUMN embalagem_individual     TYPE numeric USING nullif(trim(embalagem_individual), '')::numeric,
  ALTER COLUMN embalagem_coletiva       TYPE numeric USING nullif(trim(embalagem_coletiva), '')::numeric,
  ALTER COLUMN aliquota_ipi             SET DEFAULT 0,
  ALTER COLUMN tributa_ipi              SET DEFAULT 0;
UPDATE korva_ven.produto SET aliquota_ipi = 0 WHERE aliquota_ipi IS NULL;
UPDATE korva_ven.produto SET tributa_ipi = 0 WHERE tributa_ipi IS NULL;

-- A size's own code (the family's generation writes it into the product).
ALTER TABLE korva_ven.tamanho ADD COLUMN IF NOT EXISTS codigo_tamanho bigint UNIQUE;

-- Registers the product points to.
CREATE TABLE IF NOT EXISTS korva_pec.inspecao_federal (
  id_inspecao_federal bigint       PRIMARY KEY,
  codigo_inspecao     bigint       NOT NULL UNIQUE,
  descricao           varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_ven.categoria_sif (
  id_categoria_sif bigint       PRIMARY KEY,
  descricao        varchar(100) NOT NULL,
  ativo            integer      NOT NULL DEFAULT 1
);
CREATE OR REPLACE VIEW korva_ven.v_categoria_sif AS
  SELECT id_categoria_sif, descricao FROM korva_ven.categoria_sif WHERE ativo = 1;

CREATE SEQUENCE IF NOT EXISTS korva_pcp.sq_ficha_tecnica;
CREATE TABLE IF NOT EXISTS korva_pcp.ficha_tecnica (
  id_ficha_tecnica     bigint        PRIMARY KEY,
  codigo_ficha_tecnica varchar(20)   NOT NULL UNIQUE,
  descricao            varchar(100)  NOT NULL,
  tipo                 varchar(1)    NOT NULL,
  caminho_documento    varchar(1000)
);
CREATE SEQUENCE IF NOT EXISTS korva_pcp.sq_grupo;
CREATE TABLE IF NOT EXISTS korva_pcp.grupo (
  id_grupo     bigint       PRIMARY KEY,
  codigo_grupo varchar(20)  NOT NULL UNIQUE,
  descricao    varchar(100) NOT NULL,
  ativo        integer      NOT NULL DEFAULT 1
);
-- Products that take part in a compound yield.
CREATE SEQUENCE IF NOT EXISTS korva_pcp.sq_familia_composicao_produto;
CREATE TABLE IF NOT EXISTS korva_pcp.familia_composicao_produto (
  id_familia_composicao_produto bigint PRIMARY KEY,
  sequencial_produto            bigint NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS korva_mat.tipo_embalagem (
  codigo_tipo_embalagem bigint       PRIMARY KEY,
  descricao             varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS korva_mat.embalagem (
  codigo_embalagem varchar(20)  PRIMARY KEY,
  descricao        varchar(100) NOT NULL
);

-- GTIN codes of a product per company.
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_produto_ean;
CREATE TABLE IF NOT EXISTS korva_ven.produto_ean (
  id_produto_ean     bigint       PRIMARY KEY,
  sequencial_produto bigint       NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  codigo_empresa     bigint       REFERENCES korva_fis.empresa,
  empresa            varchar(100),
  codigo_ean         varchar(30),
  padrao             varchar(2)
);
CREATE INDEX IF NOT EXISTS produto_ean_produto ON korva_ven.produto_ean (sequencial_produto);
CREATE INDEX IF NOT EXISTS produto_ean_codigo ON korva_ven.produto_ean (codigo_ean, codigo_empresa);

-- The company's EAN contracts: the product codes each covers and the leading
-- digits it grants.
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_ean_homologado;
CREATE TABLE IF NOT EXISTS korva_mat.ean_homologado (
  id_ean_homologado     bigint      PRIMARY KEY,
  contrato              varchar(12) NOT NULL,
  faixa_produto_inicial numeric     NOT NULL,
  faixa_produto_final   numeric     NOT NULL,
  CHECK (faixa_produto_inicial <= faixa_produto_final)
);
ALTER TABLE korva.config_korva ADD COLUMN IF NOT EXISTS validar_ean_produto integer NOT NULL DEFAULT 0;

-- Sales quotas of a line.
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_cota_venda;
CREATE TABLE IF NOT EXISTS korva_ven.cota_venda (
  id_cota_venda    bigint       PRIMARY KEY,
  codigo_cota      bigint       NOT NULL UNIQUE,
  descricao        varchar(100) NOT NULL,
  sequencial_linha bigint       REFERENCES korva_ven.linha
);
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'cota_venda_produto_cota') THEN
    ALTER TABLE korva_ven.cota_venda_produto
      ADD CONSTRAINT cota_venda_produto_cota FOREIGN KEY (id_cota_venda) REFERENCES korva_ven.cota_venda;
  END IF;
END
$$;
CREATE UNIQUE INDEX IF NOT EXISTS cota_venda_produto_unica ON korva_ven.cota_venda_produto (sequencial_produto, id_cota_venda);

-- The sizes and units a family's products are generated from.
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_familia_tamanho;
CREATE TABLE IF NOT EXISTS korva_mat.familia_tamanho (
  id_familia_tamanho bigint      PRIMARY KEY,
  codigo_familia     bigint      NOT NULL REFERENCES korva_mat.familia ON DELETE CASCADE,
  id_tamanho         bigint      NOT NULL REFERENCES korva_ven.tamanho,
  prefixo            varchar(10),
  sufixo             varchar(10)
);
CREATE SEQUENCE IF NOT EXISTS korva_mat.sq_familia_unidade_medida;
CREATE TABLE IF NOT EXISTS korva_mat.familia_unidade_medida (
  id_familia_unidade_medida bigint      PRIMARY KEY,
  codigo_familia            bigint      NOT NULL REFERENCES korva_mat.familia ON DELETE CASCADE,
  codigo_unidade_medida     varchar(6)  NOT NULL REFERENCES korva_mat.unidade_medida,
  prefixo                   varchar(10),
  sufixo                    varchar(10)
);

-- Labels in stock, as far as the product form asks whether a product still
-- has active ones.
CREATE SEQUENCE IF NOT EXISTS korva.sq_etiqueta;
CREATE TABLE IF NOT EXISTS korva.etiqueta (
  id_etiqueta         bigint     PRIMARY KEY,
  sequencial_produto  bigint     NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  codigo_almoxarifado bigint     NOT NULL,
  tipo                varchar(1) NOT NULL,
  cancelado           integer    NOT NULL DEFAULT 0,
  expedido            integer    NOT NULL DEFAULT 0,
  liberado_entrada    integer    NOT NULL DEFAULT 0,
  liberado_saida      integer    NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS etiqueta_produto ON korva.etiqueta (sequencial_produto);
CREATE OR REPLACE VIEW korva.v_posicao_etiqueta AS
  SELECT id_etiqueta, sequencial_produto, codigo_almoxarifado, tipo, cancelado, expedido, liberado_entrada, liberado_saida
    FROM korva.etiqueta;

-- Child lists of the product form kept by other areas.
CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_receituario;
CREATE TABLE IF NOT EXISTS korva_agr.receituario (
  id_receituario bigint       PRIMARY KEY,
  id_produto     bigint       NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  descricao      varchar(250)
);
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_produto_template_exportacao;
CREATE TABLE IF NOT EXISTS korva_ven.produto_template_exportacao (
  id_produto_template_exportacao bigint       PRIMARY KEY,
  sequencial_produto             bigint       NOT NULL REFERENCES korva_ven.produto ON DELETE CASCADE,
  descricao                      varchar(250)
);

-- The product with the names of what it points to.
CREATE OR REPLACE VIEW korva_ven.v_produto AS
  SELECT p.*,
         p.descricao              AS descricao_produto,
         l.descricao              AS descricao_linha,
         l.codigo_linha,
         cf.codigo_classificacao  AS codigo_classificacao_fiscal,
         upper(substr(cf.descricao, 1, 255)) AS descricao_classificacao,
         cf.codigo_ncm,
         gi.codigo_grupo_icms,
         gi.descricao             AS descricao_grupo_icms,
         to_char(e.peso, 'FM9990.000') || ' (' || e.descricao || ')' AS descricao_peso_embalagem,
         ft.codigo_ficha_tecnica,
         ft.descricao             AS descricao_ficha_tecnica,
         ft.caminho_documento,
         gr.codigo_grupo          AS codigo_grupo_rendimento,
         gr.descricao             AS descricao_grupo_rendimento,
         te.descricao             AS descricao_tipo_embalagem,
         me.descricao             AS descricao_indea,
         t.codigo_tamanho,
         t.sigla                  AS sigla_tamanho
    FROM korva_ven.produto p
    LEFT JOIN korva_ven.linha l ON l.sequencial_linha = p.sequencial_linha
    LEFT JOIN korva_fis.classificacao_fiscal cf ON cf.id_classificacao_fiscal = p.id_classificacao_fiscal
    LEFT JOIN korva_ven.grupo_icms gi ON gi.sequencial_grupo_icms = p.sequencial_grupo_icms
    LEFT JOIN korva_ven.embalagem e ON e.id_embalagem = p.id_embalagem
    LEFT JOIN korva_pcp.ficha_tecnica ft ON ft.id_ficha_tecnica = p.id_ficha_tecnica
    LEFT JOIN korva_pcp.grupo gr ON gr.id_grupo = p.id_grupo
    LEFT JOIN korva_mat.tipo_embalagem te ON te.codigo_tipo_embalagem = p.codigo_tipo_embalagem
    LEFT JOIN korva_mat.embalagem me ON me.codigo_embalagem = p.codigo_embalagem_indea
    LEFT JOIN korva_ven.tamanho t ON t.id_tamanho = p.id_tamanho;

-- The product initialisation package of the sales area.
CREATE SCHEMA IF NOT EXISTS pkg_produto;
GRANT USAGE ON SCHEMA pkg_produto TO korva_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_produto GRANT EXECUTE ON FUNCTIONS TO korva_user;
