-- The carriers of the demo: the legal-person carrier 105 (Transportes
-- Cerrado, key 1 kept) with its freight and document settings, and a
-- natural-person driver-owner; the freight-payment-card service's API row
-- (no address: the service's host and namespace are installation settings).

UPDATE korva_ven.entidade
   SET tipo_entidade = COALESCE(tipo_entidade, 'J'), cpf_cnpj = COALESCE(cpf_cnpj, '12.345.678/0001-95'),
       endereco = COALESCE(endereco, 'RODOVIA BR-163'), numero = COALESCE(numero, '4500'), bairro = COALESCE(bairro, 'DISTRITO INDUSTRIAL'),
       cidade = COALESCE(cidade, 'CUIABÁ'), uf = COALESCE(uf, 'MT'), cep = COALESCE(cep, '78098-000'),
       fone = COALESCE(fone, '(65)3321-4000'), id_pais = COALESCE(id_pais, 1)
 WHERE codigo_entidade = 105;

INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, rg_inscricao, numero_rg, cep, endereco,
                                numero, complemento_endereco, bairro, cidade, uf, fone, celular, data_nascimento, aprovacao,
                                data_cadastro, usuario, id_pais, ativa)
SELECT id, id, 'ANTÔNIO CARLOS RIBEIRO', 'F', '714.602.380-01', 'ISENTO', '1234567', '78005-000', 'AVENIDA GETÚLIO VARGAS', '820',
       'SALA 2', 'CENTRO', 'CUIABÁ', 'MT', '(65)3322-1100', '(65)99876-5432', date '1979-03-21', 'S', date '2026-03-02',
       'comprador', 1, 1
  FROM (SELECT nextval('korva_ven.sq_entidade') id) s;

-- Registers: a purchase-freight method on a debit commission species that
-- generates titles, a sales method, a notification text, order categories
-- that issue MDF-e, output PIS/COFINS situations.
INSERT INTO korva_fin.especie_comissao (sequencial_especie_comissao, descricao, operacao, gerar_titulo) VALUES
  (1, 'FRETE A PAGAR', 'D', 1), (2, 'FRETE A RECEBER', 'C', 0)
  ON CONFLICT (sequencial_especie_comissao) DO UPDATE SET operacao = EXCLUDED.operacao, gerar_titulo = EXCLUDED.gerar_titulo;
INSERT INTO korva_ven.calculo_frete (id_calculo_frete, descricao, sequencial_especie_comissao) VALUES
  (1, 'POR PESO - COMPRA', 1), (2, 'POR VALOR DA NOTA - VENDA', 2)
  ON CONFLICT (id_calculo_frete) DO NOTHING;
INSERT INTO korva.auto_texto (id_auto_texto, nome, assunto, id_processo_notificacao) VALUES
  (1, 'AVISO DE CARREGAMENTO', 'Carregamento liberado', 3)
  ON CONFLICT (id_auto_texto) DO NOTHING;
UPDATE korva_ven.categoria_pedido SET manifesto_eletronico = 1
 WHERE sequencial_categoria_pedido = (SELECT min(sequencial_categoria_pedido) FROM korva_ven.categoria_pedido);
INSERT INTO korva_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao) VALUES
  ('01', 'OPERAÇÃO TRIBUTÁVEL COM ALÍQUOTA BÁSICA', 'S'), ('50', 'OPERAÇÃO COM DIREITO A CRÉDITO', 'E')
  ON CONFLICT (codigo_situacao_pis_cofins) DO NOTHING;

-- Carrier 1 (Transportes Cerrado): CT-e with series per company, a policy.
UPDATE korva_ven.transportadora t
   SET endereco = e.endereco, numero = e.numero, bairro = e.bairro, cidade = e.cidade, cep = e.cep, uf = e.uf, cgc = e.cpf_cnpj,
       telefone = e.fone, placa_veiculo = 'QBX 4E21', uf_placa = 'MT', capacidade_carga = 27000, capacidade_m3 = 90,
       id_calculo_frete_compra = 1, gera_ctrc = 0, aceita_obs_subcontrato = 1, descontar_taxa_monitoramento = 0,
       forma_desconto = 'R', tipo_comestivel = 0, tipo_nao_comestivel = 0, enviar_email_transportadora = 0, subcontratado = 0,
       gerar_conhecimento_transporte = 1, serie_transporte = '1', utiliza_serie_tran_fora_estado = 0,
       situacao_tributaria_pis_cofins = '01', aliquota_pis = 1.65, aliquota_cofins = 7.6, rntrc = '1234567', mdfe_gerar = 0,
       gera_mdfe_automatico = 0, tipo_transportador = 'ETC', utiliza_sistema_monitoramento = 0
  FROM korva_ven.entidade e
 WHERE e.id_entidade = t.id_entidade AND t.sequencial_transportadora = 1;
INSERT INTO korva_ven.transportadora_cte (sequencial_transportadora_cte, sequencial_transportadora, codigo_empresa, serie_transporte,
                                          serie_mdfe)
SELECT nextval('korva_ven.sq_transportadora_cte'), 1, codigo_empresa, '1', '1' FROM korva_fis.empresa ORDER BY codigo_empresa;
INSERT INTO korva_ven.transportadora_seguro (id_transportadora_seguro, sequencial_transportadora, id_seguradora, nome_seguradora,
                                             numero_apolice, data_contrato, data_validade, valor_limite_apolice,
                                             valor_limite_fracionado, usuario_criacao, data_criacao)
SELECT nextval('korva_ven.sq_transportadora_seguro'), 1, id_seguradora, nome, '0551.2026.0001', date '2026-01-01',
       date '2026-12-31', 1500000, 300000, 'COMPRADOR', timestamp '2026-01-02 09:00:00'
  FROM korva_fis.seguradora ORDER BY id_seguradora LIMIT 1;

-- The natural-person carrier: subcontracted on a manual CIOT with its card.
INSERT INTO korva_ven.transportadora (sequencial_transportadora, id_entidade, razao_social, endereco, numero, bairro, cidade, cep, uf,
                                      cgc, inscricao_estadual, telefone, placa_veiculo, uf_placa, capacidade_carga, capacidade_m3,
                                      gera_ctrc, aceita_obs_subcontrato, descontar_taxa_monitoramento, forma_desconto,
                                      tipo_comestivel, tipo_nao_comestivel, enviar_email_transportadora, subcontratado,
                                      tipo_subcontratacao, gerar_conhecimento_transporte, utiliza_serie_tran_fora_estado,
                                      rntrc, mdfe_gerar, gera_mdfe_automatico, tipo_transportador,
                                      utiliza_sistema_monitoramento, numero_cartao, tipo_cartao, operadora_celular,
                                      tipo_propriedade, reside_desde)
SELECT codigo_entidade, id_entidade, nome, endereco, numero, bairro, cidade, cep, uf, cpf_cnpj, rg_inscricao, fone, 'RTA 1B23', 'MT',
       14000, 45, 0, 1, 0, 'R', 0, 0, 0, 1, 'CC', 0, 0, '7654321', 0, 0, 'TAC', 0, '4000 1234 5678 9010', 1, 1, 1,
       date '2015-08-01'
  FROM korva_ven.entidade WHERE cpf_cnpj = '714.602.380-01';
INSERT INTO korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
SELECT nextval('korva_ven.sq_relacionamento_entidade'), e.id_entidade, t.id_tipo_entidade
  FROM korva_ven.entidade e, korva_ven.tipo_entidade t
 WHERE e.cpf_cnpj = '714.602.380-01' AND t.codigo_tipo_entidade = 4;

-- The card service: its API and look-up resource (the address is not used;
-- the client's endpoint comes from the installation's [pamcard] settings).
INSERT INTO korva_mat.integracao_api (id_integracao_api, nome, url) VALUES
  (nextval('korva_mat.sq_integracao_api'), 'PamCard', NULL);
INSERT INTO korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso)
VALUES (nextval('korva_mat.sq_integracao_recurso'), currval('korva_mat.sq_integracao_api'), 'FindCard');
