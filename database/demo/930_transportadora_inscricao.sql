-- What a newcomer met walking the demo: the state registration of the
-- company did not pass Mato Grosso's check, and the only carrier with a
-- partner was inactive, so an FOB order could name none.

UPDATE korva_fis.empresa SET inscricao_estadual = '13.123.456-0' WHERE codigo_empresa = 1;

INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES
  (nextval('korva_ven.sq_entidade'), 106, 'Rodoviário Mato Grosso Ltda', 1);
UPDATE korva_ven.transportadora
   SET id_entidade = (SELECT id_entidade FROM korva_ven.entidade WHERE codigo_entidade = 106)
 WHERE sequencial_transportadora = 2;

-- Chemicals are bought by batch, and a batch names the material's product:
-- without one no chemical order could be saved.
INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida, quantidade_caixa) VALUES
  (nextval('korva_ven.sq_produto'), '3001-L', 'DETERGENTE ALCALINO CLORADO LITRO', 3001, 'L', 1),
  (nextval('korva_ven.sq_produto'), '3002-L', 'SANITIZANTE ACIDO PERACETICO 15% LITRO', 3002, 'L', 1),
  (nextval('korva_ven.sq_produto'), '3003-L', 'DESENGORDURANTE NEUTRO LITRO', 3003, 'L', 1);
