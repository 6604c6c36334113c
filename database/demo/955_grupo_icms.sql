-- ICMS groups for the demo: CSTs of each kind (060 among them), regions,
-- tax types, DIEF operations, benefit kinds "CP" and "ID" with a formula,
-- histories and document kinds; rules of group 10 to a state and to "DE",
-- one with an aggregated tax; a product of each group.
INSERT INTO korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, diferimento, codigo_tipo_tributacao,
                                           codigo_tipo_reducao, substituicao_tributaria) VALUES
  ('000', 'Tributada integralmente', 0, 1, 1, 0),
  ('010', 'Tributada com cobrança de ICMS por ST', 0, 1, 1, 1),
  ('020', 'Com redução de base de cálculo', 0, 1, 2, 0),
  ('040', 'Isenta', 0, 2, 0, 0),
  ('041', 'Não tributada', 0, 2, 3, 0),
  ('051', 'Diferimento', 1, 1, 1, 0),
  ('060', 'ICMS cobrado anteriormente por ST', 0, 3, 0, 0),
  ('090', 'Outras', 0, 1, 1, 0)
  ON CONFLICT (codigo_situacao_tributaria) DO UPDATE
     SET codigo_tipo_tributacao = excluded.codigo_tipo_tributacao, codigo_tipo_reducao = excluded.codigo_tipo_reducao,
         substituicao_tributaria = excluded.substituicao_tributaria;

INSERT INTO korva_fis.regiao_uf (codigo_regiao_uf, descricao) VALUES
  ('MT', 'Mato Grosso (interna)'), ('SP', 'São Paulo'), ('MS', 'Mato Grosso do Sul'), ('GO', 'Goiás'),
  ('RJ', 'Rio de Janeiro'), ('DE', 'Dentro do estado'), ('EX', 'Exterior')
  ON CONFLICT DO NOTHING;

INSERT INTO korva_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao, tipo_natureza) VALUES
  (5405, 'Venda de mercadoria com ST retida anteriormente', 'S', 'DE')
  ON CONFLICT DO NOTHING;

UPDATE korva_fis.empresa SET id_pais = 1, uf = coalesce(uf, 'MT') WHERE id_pais IS NULL;
UPDATE korva_fis.empresa SET uf = 'MS' WHERE codigo_empresa = 2;

INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, saida) VALUES
  (1, 'FETHAB', 1), (2, 'FACS', 1), (3, 'IAGRO', 1), (4, 'Imposto de entrada', 0)
  ON CONFLICT DO NOTHING;
INSERT INTO korva_fis.pais_tipo_imposto (id_pais, codigo_tipo_imposto) VALUES (1, 1), (1, 2), (1, 3), (1, 4)
  ON CONFLICT DO NOTHING;

INSERT INTO korva_fis.op_st_dief (codigo, operacao, descricao) VALUES
  (1, '1.01', 'Saída com ICMS ST destacado'), (2, '2.01', 'Saída sem destaque: substituído'),
  (3, '3.01', 'Saída sem destaque: isenta'), (4, '4.01', 'Saída sem destaque: outras')
  ON CONFLICT DO NOTHING;

INSERT INTO korva_fis.historico_icms (codigo_historico, descricao, tipo, estorno, codigo_subitem, fundamentacao_legal) VALUES
  ('MT020001', 'Crédito presumido de carnes', 'C', 0, '002', 'Decreto 2.212/2014'),
  ('MT040001', 'Dedução de benefício', 'E', 0, '004', 'RICMS-MT art. 52');

INSERT INTO korva_fin.especie_titulo (codigo_especie, descricao) VALUES
  ('DP', 'Duplicata'), ('BL', 'Boleto'), ('GR', 'Guia de recolhimento')
  ON CONFLICT DO NOTHING;

INSERT INTO korva_ven.beneficio_fiscal (codigo_beneficio_fiscal, descricao_beneficio_fiscal) VALUES
  ('CP', 'Crédito Presumido'), ('ID', 'ICMS Desonerado')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_ven.formula_beneficio_fiscal (beneficio_fiscal, uf, formula) VALUES
  ('CP', 'MT', 'BASE_ICMS * ALIQUOTA_CREDITO_PRESUMIDO / 100')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_ven.variavel_dados_inf_efd (beneficio_fiscal, campo, significado) VALUES
  ('CP', '#VALOR_CREDITO#', 'Valor do crédito presumido'), ('CP', '#DECRETO#', 'Decreto do benefício'),
  ('ID', '#VALOR_DESONERADO#', 'Valor do ICMS desonerado')
  ON CONFLICT DO NOTHING;

SELECT setval('korva_ven.sq_grupo_icms', greatest((SELECT max(sequencial_grupo_icms) FROM korva_ven.grupo_icms), 1));

INSERT INTO korva_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, destino, sequencial_categoria_pedido,
                                       codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, reducao, observacao,
                                       gera_comissao, gera_contas_receber, gera_saida_estoque)
VALUES (nextval('korva_ven.sq_item_grupo_icms'), 1, 'SP', 1, 6101, '000', 12, 0, 'Venda interestadual de carnes', 1, 1, 1),
       (nextval('korva_ven.sq_item_grupo_icms'), 1, 'DE', 1, 5101, '020', 17, 41.18, 'Redução de base - RICMS', 1, 1, 1),
       (nextval('korva_ven.sq_item_grupo_icms'), 1, 'GO', 1, 5405, '060', 0, 0, NULL, 0, 1, 1);
INSERT INTO korva_ven.item_grupo_icms_imposto (id_item_grupo_icms_imposto, sequencial_item_grupo_icms, codigo_tipo_imposto,
                                               aliquota, ordem, formula)
SELECT nextval('korva_ven.sq_item_grupo_icms_imposto'), sequencial_item_grupo_icms, 1, 1.5, 1, 'VALOR_PRODUTO * 0.015'
  FROM korva_ven.item_grupo_icms WHERE sequencial_grupo_icms = 1 AND destino = 'DE';

UPDATE korva_ven.produto SET sequencial_grupo_icms = 1 WHERE sequencial_grupo_icms IS NULL
   AND sequencial_produto IN (SELECT sequencial_produto FROM korva_ven.produto ORDER BY sequencial_produto LIMIT 2);
UPDATE korva_ven.produto SET sequencial_grupo_icms = 2 WHERE sequencial_grupo_icms IS NULL
   AND sequencial_produto IN (SELECT sequencial_produto FROM korva_ven.produto ORDER BY sequencial_produto LIMIT 1);
