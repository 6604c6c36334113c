-- Purchase orders of the purchasing screen: who wrote an item, who approved an
-- order, the rules of commitments per material group and per user, rate tables.

-- The item records the database user's name, not a number.
DROP VIEW IF EXISTS korva_mat.v_item_compra;
ALTER TABLE korva_mat.item_compra ALTER COLUMN usuario TYPE varchar(128) USING usuario::varchar;
CREATE VIEW korva_mat.v_item_compra AS
  SELECT ic.*, m.nome AS nome_material, ma.descricao AS marca, m.tipo_material, m.codigo_familia,
         m.codigo_grupo, m.peso_bruto, m.peso_liquido
    FROM korva_mat.item_compra ic
    JOIN korva_mat.material m ON m.codigo_material = ic.codigo_material
    LEFT JOIN korva_mat.marca ma ON ma.codigo_marca = m.codigo_marca;

-- Approval by the approval procedure.
ALTER TABLE korva_mat.ordem_compra
  ADD COLUMN IF NOT EXISTS usuario_aprovacao varchar(128),
  ADD COLUMN IF NOT EXISTS data_aprovacao    timestamp(0);

-- Commitments a material group may charge.
ALTER TABLE korva_mat.grupo
  ADD COLUMN IF NOT EXISTS codigo_empenho               bigint REFERENCES korva_ger.empenho,
  ADD COLUMN IF NOT EXISTS permite_todas_contas_consumo integer NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS korva_mat.grupo_objeto_empenho (
  codigo_familia bigint NOT NULL,
  codigo_grupo   bigint NOT NULL,
  codigo_empenho bigint NOT NULL REFERENCES korva_ger.empenho,
  PRIMARY KEY (codigo_familia, codigo_grupo, codigo_empenho),
  FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES korva_mat.grupo
);

-- Cost objects of an employee, and the commitments a cost object may charge per company.
CREATE TABLE IF NOT EXISTS korva_ger.objeto_custo_funcionario (
  codigo_objeto_custo bigint NOT NULL REFERENCES korva_ger.objeto_custo,
  codigo_funcionario  bigint NOT NULL REFERENCES korva_rh.funcionario,
  PRIMARY KEY (codigo_objeto_custo, codigo_funcionario)
);

CREATE TABLE IF NOT EXISTS korva_ger.empenho_conta (
  codigo_empenho      bigint NOT NULL REFERENCES korva_ger.empenho,
  codigo_objeto_custo bigint NOT NULL REFERENCES korva_ger.objeto_custo,
  codigo_empresa      bigint NOT NULL REFERENCES korva_fis.empresa,
  PRIMARY KEY (codigo_empenho, codigo_objeto_custo, codigo_empresa)
);

-- The shares of a rate table, in percent of the value distributed.
CREATE TABLE IF NOT EXISTS korva_ger.tabela_rateio_item (
  id_tabela_rateio    bigint       NOT NULL REFERENCES korva_ger.tabela_rateio,
  sequencia           integer      NOT NULL,
  codigo_empenho      bigint       NOT NULL REFERENCES korva_ger.empenho,
  codigo_objeto_custo bigint       REFERENCES korva_ger.objeto_custo,
  percentual          numeric(7,4) NOT NULL CHECK (percentual > 0),
  PRIMARY KEY (id_tabela_rateio, sequencia)
);

CREATE SCHEMA IF NOT EXISTS pkg_conta_contabil;
CREATE SCHEMA IF NOT EXISTS pkg_tabela_rateio_item;
CREATE SCHEMA IF NOT EXISTS pkg_conta_corrente_produto;
