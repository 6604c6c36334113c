-- Cities, postal codes, customers, the electronic-invoice parameters of a
-- company and the taxpayer-registry answers kept for a day. Later areas
-- (customers, partner registers) add their columns in files of their own.

CREATE SEQUENCE korva_fin.sq_cidade;
CREATE TABLE korva_fin.cidade (
  id_cidade             bigint        PRIMARY KEY,
  codigo                bigint        NOT NULL,
  descricao             varchar(100)  NOT NULL,
  uf                    varchar(2)    NOT NULL,
  codigo_municipio_ibge bigint
);
-- A city is found by its state and exact name: two look-ups of one new
-- postal code at once make one city, the second waits for the first.
CREATE UNIQUE INDEX cidade_uf_descricao ON korva_fin.cidade (uf, descricao);
CREATE INDEX cidade_ibge ON korva_fin.cidade (codigo_municipio_ibge, uf);
CREATE INDEX cidade_codigo ON korva_fin.cidade (codigo);

-- Postal codes as NNNNN-NNN.
CREATE TABLE korva_fin.cep (
  cep           varchar(10)   PRIMARY KEY,
  logradouro    varchar(150),
  codigo_cidade bigint        REFERENCES korva_fin.cidade,
  bairro        varchar(100)
);
CREATE INDEX cep_cidade ON korva_fin.cep (codigo_cidade);

-- The customer role of a business partner.
CREATE TABLE korva_fin.cliente (
  codigo_cliente     bigint        PRIMARY KEY,
  id_entidade        bigint        NOT NULL UNIQUE REFERENCES korva_ven.entidade,
  tipo_pessoa        varchar(1),
  razao_social       varchar(150)  NOT NULL,
  nome_fantazia      varchar(100),
  cgc                varchar(20),
  inscricao_estadual varchar(20)
);
CREATE INDEX cliente_razao_social ON korva_fin.cliente (razao_social);

-- Electronic-invoice parameters of a company: where its fiscal-document
-- manager answers and how the module authenticates there.
CREATE TABLE korva_nfe.parametros (
  codigo_empresa bigint        PRIMARY KEY REFERENCES korva_fis.empresa,
  edoc_host      varchar(200),
  edoc_porta     integer,
  edoc_grupo     varchar(60),
  edoc_usuario   varchar(60),
  edoc_senha     varchar(100)
);

-- Registry answers by document and state; the document is kept as passed.
CREATE TABLE korva.cache_cadastro (
  cnpj varchar      NOT NULL,
  uf   varchar(2)   NOT NULL,
  xml  text,
  data timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX cache_cadastro_chave ON korva.cache_cadastro (cnpj, uf, data);
CREATE INDEX cache_cadastro_data ON korva.cache_cadastro (data);

-- Company configuration: the application role reads the electronic-invoice
-- parameters, only the administrative role writes them. Cities, postal codes,
-- customers and the registry cache are written by the screens.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON korva_nfe.parametros FROM korva_user, PUBLIC;
GRANT SELECT ON korva_nfe.parametros TO korva_user;
GRANT INSERT, UPDATE, DELETE ON korva_nfe.parametros TO korva_admin;
