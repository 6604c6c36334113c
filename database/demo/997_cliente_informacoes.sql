-- What suppliers keep about "Açougue Central" (582), on the tab "Informações":
-- a credit rating restricted to its list of values and a free remark, from two
-- suppliers.
UPDATE korva.config_korva SET cliente_fornecedor = '1';

INSERT INTO korva_fin.tipo_informacao (id_tipo_informacao, descricao, restricao_valor) VALUES
  (1, 'CONCEITO DE CRÉDITO', 1),
  (2, 'PRAZO MÉDIO DE PAGAMENTO', 0),
  (3, 'OBSERVAÇÃO', 0);
SELECT setval('korva_fin.sq_tipo_informacao', 10);
INSERT INTO korva_fin.tipo_informacao_valor (id_tipo_informacao, valor, descricao) VALUES
  (1, 'A', 'Ótimo pagador'),
  (1, 'B', 'Bom pagador'),
  (1, 'C', 'Paga com atraso'),
  (1, 'D', 'Inadimplente');

INSERT INTO korva_fin.cliente_fornecedor (id_cliente_fornecedor, codigo_cliente, codigo_fornecedor, id_tipo_informacao, valor) VALUES
  (nextval('korva_fin.sq_cliente_fornecedor'), 582, 1, 1, 'A'),
  (nextval('korva_fin.sq_cliente_fornecedor'), 582, 1, 2, '28 dias'),
  (nextval('korva_fin.sq_cliente_fornecedor'), 582, 2, 1, 'B'),
  (nextval('korva_fin.sq_cliente_fornecedor'), 582, 2, 3, 'Compra toda segunda-feira');
