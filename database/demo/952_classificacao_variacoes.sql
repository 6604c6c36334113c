-- The classifications' child lists filled on the demo, and more divergent CESTs:
-- an IPI exception on the caixas; company and consumer PIS/COFINS exceptions
-- and a suspended client on the bombas; a client variation and two more FCP
-- states on the carnes. Embutidos' CEST has one allowed replacement, frango's
-- two (no suggestion: the buyer picks one).
INSERT INTO korva_fis.cest_ncm_permitido (id_cest, codigo_ncm, ncm_iniciado_por) VALUES (2, '0207', 1), (3, '0207', 1);

INSERT INTO korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, descricao, codigo_ncm, codigo_cest,
       codigo_tipo_tributacao, aliquota_ipi, codigo_situacao_ipi, codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins,
       codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica, inicio_vigencia, fim_vigencia) VALUES
  (6, 6, 'Enchidos e produtos semelhantes, de carne', '1601.00.00', '17.099.00', 2, 0, '52', '01', 1.65, 7.6, '01', 1.65, 7.6,
   '2022-04-01', NULL),
  (7, 7, 'Pedaços e miudezas de galos e galinhas, congelados', '0207.14.00', '28.038.00', 2, 0, '52', '06', 0, 0, '06', 0, 0,
   '2022-04-01', NULL);

INSERT INTO korva_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, codigo_natureza_operacao,
       tipo_tributacao_ipi, aliquota_ipi, codigo_situacao_ipi, observacao)
  VALUES (nextval('korva_fis.sq_classificacao_fiscal_cfop'), 4, 5101, 1, 5, '50', 'Alíquota reduzida na venda da produção'),
         (nextval('korva_fis.sq_classificacao_fiscal_cfop'), 2, 5102, 3, 0, '53', NULL);

INSERT INTO korva_fis.classificacao_fiscal_pc (id_classificacao_pc, id_classificacao_fiscal, codigo_natureza_operacao,
       codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins, id_natureza_receita_pis_cofins, id_observacao_pis_cofins)
  VALUES (nextval('korva_fis.sq_classificacao_fiscal_pc'), 2, 6101, '07', 0, 0, 2, 2),
         (nextval('korva_fis.sq_classificacao_fiscal_pc'), 2, 1101, '50', 1.65, 7.6, NULL, NULL);
INSERT INTO korva_fis.classificacao_fiscal_pc_fisica (id_classificacao_pc_fisica, id_classificacao_fiscal, codigo_natureza_operacao,
       codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins, id_natureza_receita_pis_cofins, id_observacao_pis_cofins)
  VALUES (nextval('korva_fis.sq_classificacao_fiscal_pc_fis'), 2, 5102, '06', 0, 0, 1, 1);
INSERT INTO korva_fis.classificacao_fis_sem_ipi (id_classificacao_fis_sem_ipi, codigo_cliente, id_classificacao_fiscal)
  VALUES (nextval('korva_fis.sq_classificacao_fis_sem_ipi'), 581, 2);

INSERT INTO korva_fis.classificacao_fiscal_cliente (id_cf_cliente, id_classificacao_fiscal, codigo_cliente,
       codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins, id_natureza_receita_pis_cofins, id_observacao_pis_cofins)
  VALUES (nextval('korva_fis.sq_cf_cliente'), 1, 582, '06', 0, 0, 1, 1),
         (nextval('korva_fis.sq_cf_cliente'), 1, 583, '01', 1.65, 7.6, NULL, NULL);
INSERT INTO korva_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp, aliquota_icms)
  VALUES (1, 'GO', 2, 17), (1, 'MS', 2, 17), (3, 'RJ', 2, 20);
