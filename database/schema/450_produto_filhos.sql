-- The child lists of a sales product: compositions and traceability, similar
-- and pallet-similar products, descriptions per language, certificate
-- composition and nutrition table, export templates with their label images,
-- and the agronomic recipes with the registers they point to.

------------------------------------------------------------------------------
-- Languages of the production register. Texts of a language marked UNICODE
-- are stored as hexadecimal text of their UTF-16 code units.
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_pcp.sq_idioma;
CREATE TABLE IF NOT EXISTS korva_pcp.idioma (
  id_idioma bigint       PRIMARY KEY,
  descricao varchar(100) NOT NULL,
  unicode   numeric      NOT NULL DEFAULT 0
);
-- The module's own language, which rows written before this table point to.
INSERT INTO korva_pcp.idioma (id_idioma, descricao, unicode) VALUES (1, 'PORTUGUÊS', 0) ON CONFLICT DO NOTHING;
INSERT INTO korva_pcp.idioma (id_idioma, descricao, unicode)
SELECT DISTINCT id_idioma, 'IDIOMA ' || id_idioma, 0 FROM korva_ven.produto_pcp WHERE id_idioma IS NOT NULL
ON CONFLICT DO NOTHING;

-- Both texts hold 4000 characters (a quarter of that for a Unicode language).
ALTER TABLE korva_ven.produto_pcp
  ALTER COLUMN descricao TYPE varchar(4000),
  ALTER COLUMN descricao_ministerio TYPE varchar(4000),
  ADD CONSTRAINT produto_pcp_idioma_fk FOREIGN KEY (id_idioma) REFERENCES korva_pcp.idioma;
CREATE UNIQUE INDEX IF NOT EXISTS produto_pcp_produto_idioma ON korva_ven.produto_pcp (sequencial_produto, id_idioma);

------------------------------------------------------------------------------
-- Compositions and traceability
------------------------------------------------------------------------------
ALTER TABLE korva_ven.composicao
  ADD CONSTRAINT composicao_filho_fk FOREIGN KEY (sequencial_produto_filho) REFERENCES korva_ven.produto,
  ADD CONSTRAINT composicao_almoxarifado_fk FOREIGN KEY (codigo_almoxarifado) REFERENCES korva_mat.almoxarifado;
CREATE INDEX IF NOT EXISTS composicao_produto ON korva_ven.composicao (sequencial_produto, codigo_almoxarifado);
CREATE INDEX IF NOT EXISTS composicao_filho ON korva_ven.composicao (sequencial_produto_filho);

ALTER TABLE korva_ven.composicao_rastreabilidade
  ADD CONSTRAINT composicao_rastreabilidade_filho_fk FOREIGN KEY (sequencial_produto_filho) REFERENCES korva_ven.produto;
CREATE INDEX IF NOT EXISTS composicao_rastreabilidade_produto ON korva_ven.composicao_rastreabilidade (sequencial_produto);

-- Orders whose items left the plant.
ALTER TABLE korva_ven.item_pedido ADD COLUMN IF NOT EXISTS expedido numeric NOT NULL DEFAULT 0;

------------------------------------------------------------------------------
-- Similar and pallet-similar products: each other product once per product.
------------------------------------------------------------------------------
ALTER TABLE korva_ven.grupo_produto
  ADD CONSTRAINT grupo_produto_substituido_fk FOREIGN KEY (produto_substituido) REFERENCES korva_ven.produto ON DELETE CASCADE;
CREATE UNIQUE INDEX IF NOT EXISTS grupo_produto_unico ON korva_ven.grupo_produto (sequencial_produto, produto_substituido);

ALTER TABLE korva_ven.produto_similar_pallet
  ADD CONSTRAINT produto_similar_pallet_filho_fk FOREIGN KEY (sequencial_produto_filho) REFERENCES korva_ven.produto ON DELETE CASCADE;
CREATE UNIQUE INDEX IF NOT EXISTS produto_similar_pallet_unico ON korva_ven.produto_similar_pallet (sequencial_produto, sequencial_produto_filho);

------------------------------------------------------------------------------
-- Certificate composition and nutrition table
------------------------------------------------------------------------------
CREATE INDEX IF NOT EXISTS composicao_certificado_produto ON korva_ven.composicao_certificado (sequencial_produto);
-- Line numbers may repeat (a copied table keeps its numbers).
CREATE INDEX IF NOT EXISTS tabela_nutricional_produto ON korva_ven.tabela_nutricional (sequencial_produto, codigo);

------------------------------------------------------------------------------
-- Export templates and label images
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_ven.sq_imagem_etiqueta;
CREATE TABLE IF NOT EXISTS korva_ven.imagem_etiqueta (
  id_imagem_etiqueta           bigint       PRIMARY KEY,
  descricao                    varchar(100) NOT NULL,
  tipo                         varchar(2)   NOT NULL DEFAULT 'PR',
  arquivo_imagem_jpg           bytea,
  descricao_arquivo_imagem_jpg varchar(255)
);

ALTER TABLE korva_ven.produto_template_exportacao
  DROP COLUMN IF EXISTS descricao,
  ADD COLUMN IF NOT EXISTS descricao_produto        varchar(250),
  ADD COLUMN IF NOT EXISTS embalagem_primaria       varchar(250),
  ADD COLUMN IF NOT EXISTS embalagem_secundaria     varchar(250),
  ADD COLUMN IF NOT EXISTS etiqueta_interna         varchar(250),
  ADD COLUMN IF NOT EXISTS etiqueta_externa         varchar(250),
  ADD COLUMN IF NOT EXISTS testeira                 varchar(250),
  ADD COLUMN IF NOT EXISTS sif_dipoa                varchar(100),
  ADD COLUMN IF NOT EXISTS quantidade_pecas         numeric,
  ADD COLUMN IF NOT EXISTS tara                     numeric,
  ADD COLUMN IF NOT EXISTS validade                 numeric,
  ADD COLUMN IF NOT EXISTS padrao_limpeza           varchar(250),
  ADD COLUMN IF NOT EXISTS previsao_inicio_producao date,
  ADD COLUMN IF NOT EXISTS id_ficha_tecnica         bigint REFERENCES korva_pcp.ficha_tecnica,
  ADD COLUMN IF NOT EXISTS layout_testeira          bigint REFERENCES korva_ven.layout_exp,
  ADD COLUMN IF NOT EXISTS layout_interna           bigint REFERENCES korva_ven.layout_exp,
  ADD COLUMN IF NOT EXISTS peso_padrao              numeric,
  ADD COLUMN IF NOT EXISTS previsao_embarque        date,
  ADD COLUMN IF NOT EXISTS id_imagem_etiqueta       bigint REFERENCES korva_ven.imagem_etiqueta,
  ADD COLUMN IF NOT EXISTS nome_arquivo_etiqueta    varchar(255),
  ADD COLUMN IF NOT EXISTS arquivo_etiqueta         bytea;
CREATE INDEX IF NOT EXISTS produto_template_exportacao_produto ON korva_ven.produto_template_exportacao (sequencial_produto);

------------------------------------------------------------------------------
-- Agronomic recipes and their registers
------------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_cultura;
CREATE TABLE IF NOT EXISTS korva_agr.cultura (
  id_cultura     bigint       PRIMARY KEY,
  codigo_cultura varchar(20)  NOT NULL UNIQUE,
  descricao      varchar(100) NOT NULL
);
CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_praga;
CREATE TABLE IF NOT EXISTS korva_agr.praga (
  id_praga          bigint       PRIMARY KEY,
  codigo_praga      varchar(20)  NOT NULL UNIQUE,
  nome_vulgar       varchar(100) NOT NULL,
  nome_cientifico   varchar(150)
);
CREATE SEQUENCE IF NOT EXISTS korva_agr.sq_forma_aplicacao;
CREATE TABLE IF NOT EXISTS korva_agr.forma_aplicacao (
  id_forma_aplicacao     bigint       PRIMARY KEY,
  codigo_forma_aplicacao varchar(20)  NOT NULL UNIQUE,
  descricao              varchar(100) NOT NULL
);

ALTER TABLE korva_agr.receituario RENAME COLUMN id_produto TO sequencial_produto;
ALTER TABLE korva_agr.receituario
  DROP COLUMN IF EXISTS descricao,
  ADD COLUMN IF NOT EXISTS id_cultura            bigint NOT NULL REFERENCES korva_agr.cultura,
  ADD COLUMN IF NOT EXISTS id_praga              bigint NOT NULL REFERENCES korva_agr.praga,
  ADD COLUMN IF NOT EXISTS id_forma_aplicacao    bigint NOT NULL REFERENCES korva_agr.forma_aplicacao,
  ADD COLUMN IF NOT EXISTS dose                  numeric,
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida varchar(6) NOT NULL REFERENCES korva_mat.unidade_medida,
  ADD COLUMN IF NOT EXISTS unidade_medida_area   varchar(6) NOT NULL REFERENCES korva_mat.unidade_medida,
  ADD COLUMN IF NOT EXISTS area                  numeric NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS dosagem_aplicacao     varchar(100),
  ADD COLUMN IF NOT EXISTS diagnostico           varchar(250),
  ADD COLUMN IF NOT EXISTS formulacao            varchar(100),
  ADD COLUMN IF NOT EXISTS concentracao          varchar(100),
  ADD COLUMN IF NOT EXISTS modalidade_aplicacao  varchar(100),
  ADD COLUMN IF NOT EXISTS intervalo_seguranca   varchar(100),
  ADD COLUMN IF NOT EXISTS manejo                varchar(4000),
  ADD COLUMN IF NOT EXISTS recomendacao          varchar(4000),
  ADD COLUMN IF NOT EXISTS epoca_aplicacao       varchar(100),
  ADD COLUMN IF NOT EXISTS numero_aplicacao      numeric;
CREATE INDEX IF NOT EXISTS receituario_produto ON korva_agr.receituario (sequencial_produto);
