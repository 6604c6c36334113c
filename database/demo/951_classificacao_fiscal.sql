-- Fiscal classifications for the demo: situations of each kind, natures,
-- CEST rules, CFOPs in and out, states; two classifications whose CEST
-- diverges; and a local NCM table that offers inclusions, an update and,
-- after it, an expired material and product. The fiscal web service has no
-- address: "NCM" warns and works on this stored copy.
INSERT INTO korva_mat.estado VALUES ('SP', 'São Paulo'), ('MT', 'Mato Grosso'), ('MS', 'Mato Grosso do Sul'),
  ('GO', 'Goiás'), ('RJ', 'Rio de Janeiro') ON CONFLICT DO NOTHING;
INSERT INTO korva_mat.natureza_operacao VALUES (5101, 'Venda de produção do estabelecimento', 'S'),
  (5102, 'Venda de mercadoria adquirida', 'S'), (6101, 'Venda de produção para outro estado', 'S'),
  (1101, 'Compra para industrialização', 'E'), (1556, 'Compra de material para uso ou consumo', 'E') ON CONFLICT DO NOTHING;

INSERT INTO korva_fis.situacao_tributaria_ipi VALUES ('50', 'Saída Tributada', 1, 0), ('51', 'Saída Tributável com Alíquota Zero', 1, 1),
  ('52', 'Saída Isenta', 2, 0), ('53', 'Saída Não-Tributada', 3, 0), ('99', 'Outras Saídas', NULL, 0);
INSERT INTO korva_fis.situacao_tributaria_pis_cofins VALUES
  ('01', 'Operação Tributável com Alíquota Básica', 1, 0, 'S'), ('06', 'Operação Tributável a Alíquota Zero', 1, 1, 'S'),
  ('07', 'Operação Isenta da Contribuição', 2, 0, 'S'), ('49', 'Outras Operações de Saída', 3, 0, 'S'),
  ('50', 'Operação com Direito a Crédito', 1, 0, 'E'), ('70', 'Operação de Aquisição sem Direito a Crédito', 2, 0, 'E');
INSERT INTO korva_fis.natureza_receita_pis_cofins VALUES
  (1, '06', '101', 'Carnes bovinas, suínas e de aves', 'Art. 1º, XIX da Lei 10.925/2004'),
  (2, '07', '201', 'Exportação de mercadorias', 'Art. 5º da Lei 10.637/2002');
INSERT INTO korva_fis.observacao_pis_cofins VALUES (1, 'Alíquota zero conforme Lei 10.925/2004'), (2, 'Isenção na exportação');
INSERT INTO korva_fis.cest VALUES (1, '2803800', 'Bombas para líquidos e suas partes'), (2, '1709900', 'Carnes temperadas e preparadas'),
  (3, '1709800', 'Embutidos de carne');
INSERT INTO korva_fis.cest_ncm_permitido (id_cest, codigo_ncm, ncm_iniciado_por) VALUES (1, '8413.91.90', 0), (2, '0210', 1),
  (3, '1601.00.00', 0);

SELECT setval('korva_fis.sq_classificacao_fiscal', 100);
INSERT INTO korva_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, descricao, codigo_ncm, codigo_cest,
       codigo_tipo_tributacao, aliquota_ipi, codigo_situacao_ipi, codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins,
       codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica, id_natureza_receita_pis_cofins, inicio_vigencia,
       fim_vigencia) VALUES
  (1, 1, 'Carnes de bovino desossadas, frescas ou refrigeradas', '0201.30.00', NULL, 2, 0, '52', '06', 0, 0, '06', 0, 0, 1,
   '2022-04-01', NULL),
  (2, 2, 'Partes de bombas centrífugas', '8413.91.90', '17.099.00', 1, 5, '50', '01', 1.65, 7.6, '01', 1.65, 7.6, NULL,
   '2022-04-01', NULL),
  (3, 3, 'Carnes salgadas ou temperadas', '0210.11.00', '28.038.00', 2, 0, '52', '01', 1.65, 7.6, '01', 1.65, 7.6, NULL,
   '2022-04-01', NULL),
  (4, 4, 'Caixas de papelão ondulado', '4819.10.00', NULL, 1, 10, '50', '01', 1.65, 7.6, '01', 1.65, 7.6, NULL,
   '2017-01-01', NULL),
  (5, 5, 'Sal grosso para uso industrial', '2501.00.19', NULL, 1, 0, '51', '01', 1.65, 7.6, '01', 1.65, 7.6, NULL,
   '2017-01-01', NULL);
INSERT INTO korva_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, codigo_natureza_operacao,
       tipo_tributacao_ipi, aliquota_ipi, codigo_situacao_ipi, observacao)
  VALUES (nextval('korva_fis.sq_classificacao_fiscal_cfop'), 2, 6101, 2, 0, '52', 'Isenção para outro estado');
INSERT INTO korva_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp, aliquota_icms) VALUES (1, 'RJ', 2, NULL);

-- The local NCM table: 0202.30.00 and 0206.10.00 are new; the caixas' NCM ended (update, then its
-- material and product are listed as expired).
INSERT INTO korva_fis.ncm_ws VALUES
  ('02013000', '0201.30.00', 'Desossadas', '2022-04-01', NULL, '06', 0, 0, '2024-07-01 08:00:00'),
  ('02023000', '0202.30.00', 'Carnes de bovino desossadas, congeladas', '2022-04-01', NULL, '06', 0, 0, '2024-07-01 08:00:00'),
  ('02061000', '0206.10.00', 'Miudezas comestíveis de bovino, frescas ou refrigeradas', '2022-04-01', NULL, '06', 0, 0,
   '2024-07-01 08:00:00'),
  ('48191000', '4819.10.00', 'Caixas de papel ou cartão ondulados', '2017-01-01', '2024-06-30', '01', 1.65, 7.6,
   '2024-07-01 08:00:00'),
  ('48191001', '4819.10.01', 'Caixas de papelão ondulado (nova subdivisão)', '2024-07-01', NULL, '01', 1.65, 7.6,
   '2024-07-01 08:00:00');

UPDATE korva_mat.material SET id_classificacao_fiscal = 4 WHERE codigo_material IN (1001, 1002);
UPDATE korva_mat.material SET id_classificacao_fiscal = 5 WHERE codigo_material = 2001;
UPDATE korva_ven.produto SET id_classificacao_fiscal = 5, principal = 1 WHERE codigo_produto = '2001-SC';
