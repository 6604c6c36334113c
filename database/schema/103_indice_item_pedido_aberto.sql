-- Stock already sold reads, for each product of a material, only the sales
-- order items still to be delivered: a product's invoiced history, which only
-- grows, stays out of the read.
CREATE INDEX item_pedido_produto_aberto ON korva_ven.item_pedido (sequencial_produto)
  INCLUDE (sequencial_pedido, quantidade, quantidade_faturada)
  WHERE quantidade > quantidade_faturada;
