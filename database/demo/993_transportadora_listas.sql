-- The demo carrier's lists: the buyer may edit insurance data; carrier 1
-- splits its purchase freight per company, has a sales-freight method and a
-- tax clearance certificate.
UPDATE korva_rh.funcionario SET permite_alterar_dados_seguro = 1 WHERE username = 'comprador';

INSERT INTO korva_ven.rateio_valor_frete_compra (id_rateio_valor_frete_compra, sequencial_transportadora, codigo_empresa,
                                                 percentual1, especie1, percentual2, especie2)
SELECT nextval('korva_ven.sq_rateio_valor_frete_compra'), 1, e.codigo_empresa, 70,
       (SELECT min(sequencial_especie_titulo) FROM korva_fin.especie_titulo), 30, NULL
  FROM korva_fis.empresa e
 WHERE EXISTS (SELECT 1 FROM korva_ven.transportadora WHERE sequencial_transportadora = 1)
 ORDER BY e.codigo_empresa LIMIT 1;

INSERT INTO korva_ven.transportadora_frete_venda (id_transportadora_frete_venda, sequencial_transportadora, codigo_empresa,
                                                  id_calculo_frete, id_calculo_transbordo)
SELECT nextval('korva_ven.sq_transportadora_frete_venda'), 1, e.codigo_empresa, 2, 1
  FROM korva_fis.empresa e
 WHERE EXISTS (SELECT 1 FROM korva_ven.transportadora WHERE sequencial_transportadora = 1)
 ORDER BY e.codigo_empresa LIMIT 1;

INSERT INTO korva_ven.transportadora_cnd (id_transportadora_cnd, sequencial_transportadora, numero, protocolo, data_validade)
SELECT nextval('korva_ven.sq_transportadora_cnd'), 1, '0012.3456.7890', 'PRT-2026-118', date '2027-03-31'
 WHERE EXISTS (SELECT 1 FROM korva_ven.transportadora WHERE sequencial_transportadora = 1);
