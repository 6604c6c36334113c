-- An agribusiness company of the group, a branch of the first: opened with
-- KORVA_COMPANY=3 the supplier form shows its "Armazém" tab, and, the head's
-- parameters being its own, the automatic analytic account.
INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, ramo_atividade) VALUES
  (3, 'Korva Agro Armazéns Ltda', 'Korva Agro', '12.345.678/0003-57', 'AGRI')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_fis.filial (codigo_empresa, codigo_empresa_filial, coligada) VALUES (1, 3, 0) ON CONFLICT DO NOTHING;
INSERT INTO korva.usuario_empresa (usuario, codigo_empresa)
SELECT 'comprador', 3 WHERE NOT EXISTS (SELECT 1 FROM korva.usuario_empresa WHERE usuario = 'comprador' AND codigo_empresa = 3);

