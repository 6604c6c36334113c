-- The customer role of the demo: registers, a head office with two branches,
-- an inactive partner's customer, a partner not yet a customer, a city whose
-- code differs from its id, a credit request and the credit documents.

INSERT INTO korva_fin.situacao_cliente VALUES (2, 2, 'BLOQUEADO'), (3, 3, 'EM ANÁLISE') ON CONFLICT DO NOTHING;
INSERT INTO korva_fin.regiao_venda VALUES (801, 'CENTRO-OESTE'), (802, 'SUDESTE') ON CONFLICT DO NOTHING;
INSERT INTO korva_ven.setor_entrega VALUES (801, 10, 'ROTA CUIABÁ'), (802, 20, 'ROTA SÃO PAULO');
INSERT INTO korva_fin.tipo_cliente VALUES (801, 1, 'SUPERMERCADO'), (802, 2, 'AÇOUGUE');
-- "REDE" demands an owner and a sales agent before the form closes.
INSERT INTO korva_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao, proprietario, agente_venda) VALUES
  (801, 1, 'VAREJO', 0, 0), (802, 2, 'REDE', 1, 1);
INSERT INTO korva_fin.tipo_cadastro_usuario (id_tipo_cadastro, usuario)
SELECT t.id_tipo_cadastro, u.usuario
  FROM korva_fin.tipo_cadastro t,
       (SELECT DISTINCT lower(username) usuario FROM korva_rh.funcionario WHERE username IS NOT NULL) u;
INSERT INTO korva_fin.tipo_cadastro_documento VALUES
  (801, 801, 'CONTRATO SOCIAL', 30), (802, 801, 'BALANÇO PATRIMONIAL', 60), (803, 802, 'FICHA CADASTRAL DA REDE', 15);
INSERT INTO korva_fin.tipo_analise_credito VALUES (1, 'ANÁLISE INTERNA'), (2, 'BIRÔ DE CRÉDITO');
INSERT INTO korva_fin.parametros (codigo_empresa, percentual_mora_diaria) VALUES (1, 0.33) ON CONFLICT DO NOTHING;

-- A city whose code is not its id, and its postal code.
INSERT INTO korva_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)
VALUES (nextval('korva_fin.sq_cidade'), 5108402, 'Várzea Grande', 'MT', 5108402);
INSERT INTO korva_fin.cep (cep, logradouro, codigo_cidade, bairro)
SELECT '78110-000', 'AVENIDA DA FEB', id_cidade, 'CENTRO' FROM korva_fin.cidade WHERE descricao = 'Várzea Grande';

-- The existing customers get a situation, a region and their collection address.
UPDATE korva_fin.cliente c
   SET sequencial_situacao_cliente = 1, sequencial_regiao_venda = 801, id_tipo_cadastro = 801, origem = 'C',
       cep = COALESCE(c.cep, x.cep), endereco = COALESCE(c.endereco, x.logradouro), cep_cobranca = x.cep,
       endereco_cobranca = x.logradouro, cidade_cobranca = upper(x.cidade), uf_cobranca = x.uf, codigo_cidade = x.id_cidade,
       codigo_cidade_cobranca = x.id_cidade
  FROM (SELECT cep.cep, cep.logradouro, ci.descricao cidade, ci.uf, ci.id_cidade
          FROM korva_fin.cep cep JOIN korva_fin.cidade ci ON ci.id_cidade = cep.codigo_cidade) x
 WHERE x.cep = CASE c.uf WHEN 'SP' THEN '01310-100' WHEN 'MT' THEN '78005-000' ELSE '79002-000' END;

-- "Bom Preço" is a head office with two branches.
UPDATE korva_fin.cliente SET cgc_matriz = cgc WHERE cgc = '11.222.333/0001-81';
INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj, rg_inscricao, cep, endereco,
                                numero, bairro, cidade, uf, aprovacao, data_cadastro, usuario, id_pais, ativa)
SELECT nextval('korva_ven.sq_entidade'), 590 + n, 'SUPERMERCADOS BOM PREÇO LTDA - LOJA ' || n, 'BOM PREÇO ' || n, 'J',
       '11.222.333/000' || (n + 1) || '-' || d, '11004249011' || n, '01001-000', 'PRAÇA DA SÉ', (100 * n)::text, 'SÉ',
       'SÃO PAULO', 'SP', 'S', date '2026-03-01', 'comprador', 1, 1
  FROM (VALUES (1, '62'), (2, '43')) v (n, d);
INSERT INTO korva_fin.cliente (codigo_cliente, id_entidade, tipo_pessoa, razao_social, nome_fantazia, cgc, inscricao_estadual,
                               cep, endereco, numero, bairro, cidade, uf, cgc_matriz, sequencial_situacao_cliente,
                               sequencial_regiao_venda, id_tipo_cadastro, cep_cobranca, endereco_cobranca, cidade_cobranca,
                               uf_cobranca)
SELECT e.codigo_entidade, e.id_entidade, 'J', e.nome, e.fantasia, e.cpf_cnpj, e.rg_inscricao, e.cep, e.endereco, e.numero,
       e.bairro, e.cidade, e.uf, '11.222.333/0001-81', 1, 802, 801, e.cep, e.endereco, e.cidade, e.uf
  FROM korva_ven.entidade e WHERE e.codigo_entidade IN (591, 592);

-- The inactive partner was a customer.
INSERT INTO korva_fin.cliente (codigo_cliente, id_entidade, tipo_pessoa, razao_social, cgc, inscricao_estadual, cep, endereco,
                               numero, bairro, cidade, uf, sequencial_situacao_cliente, cep_cobranca, endereco_cobranca,
                               cidade_cobranca, uf_cobranca)
SELECT e.codigo_entidade, e.id_entidade, 'J', e.nome, e.cpf_cnpj, e.rg_inscricao, e.cep, e.endereco, e.numero, e.bairro,
       e.cidade, e.uf, 2, e.cep, e.endereco, e.cidade, e.uf
  FROM korva_ven.entidade e WHERE e.cpf_cnpj = '66.778.899/0001-86';

-- A legal entity in Várzea Grande that is not a customer yet.
INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj, rg_inscricao, cep, endereco,
                                numero, bairro, cidade, uf, e_mail, fone, aprovacao, data_cadastro, usuario, id_pais, ativa)
VALUES (nextval('korva_ven.sq_entidade'), 595, 'MERCADO VÁRZEA GRANDE LTDA', 'MERCADO VG', 'J', '45.997.418/0001-53', '133667788',
        '78110-000', 'AVENIDA DA FEB', '2500', 'CENTRO', 'VÁRZEA GRANDE', 'MT', 'compras@mercadovg.com.br', '6536851000', 'S',
        date '2026-04-01', 'comprador', 1, 1);

INSERT INTO korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
SELECT nextval('korva_ven.sq_relacionamento_entidade'), c.id_entidade, t.id_tipo_entidade
  FROM korva_fin.cliente c, korva_ven.tipo_entidade t
 WHERE t.codigo_tipo_entidade = 1
   AND NOT EXISTS (SELECT 1 FROM korva_ven.relacionamento_entidade r
                    WHERE r.id_entidade = c.id_entidade AND r.id_tipo_entidade = t.id_tipo_entidade);

-- A pending credit request of "Açougue Central", a delivery place and a block.
INSERT INTO korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, data, usuario, valor_solicitado, situacao, motivo,
                                          origem)
VALUES (nextval('korva_fin.sq_limite_solicitacao'), 582, timestamp '2026-11-20 10:00:00', 'comprador', 25000, 'P',
        'LIMITE DE CRÉDITO INICIAL', 'EN');
UPDATE korva_fin.cliente SET id_limite_solicitacao = currval('korva_fin.sq_limite_solicitacao') WHERE codigo_cliente = 582;
INSERT INTO korva_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, cep, endereco, numero, bairro, cidade,
                                     uf, telefone)
SELECT n, 582, n, '78005-000', 'AVENIDA GETÚLIO VARGAS', '1500', 'CENTRO NORTE', 'CUIABÁ', 'MT', '6536241234'
  FROM (SELECT nextval('korva_fin.sq_local_entrega') n) s;
INSERT INTO korva_fin.historico_bloqueio_cliente (id_historico_bloqueio, data, motivo, tipo, codigo_cliente, usuario, tipo_motivo)
VALUES (nextval('korva_fin.sq_historico_bloqueio_cliente'), date '2026-10-02', 'ATRASO DE PAGAMENTO', 'B', 583, 'comprador', 1);

-- The buyer may change head-office CNPJs and sees the credit panel.
UPDATE korva_ven.item_setup_entidade i SET altera_cnpj_matriz = 1
  FROM korva_ven.tipo_entidade t, korva_ven.setup_entidade s
 WHERE t.id_tipo_entidade = i.id_tipo_entidade AND t.codigo_tipo_entidade = 1
   AND s.id_setup_entidade = i.id_setup_entidade AND s.username = 'COMPRADOR';
INSERT INTO korva_ven.parametros (codigo_empresa, ativar_controle_anali_credito) VALUES (1, 1)
  ON CONFLICT (codigo_empresa) DO UPDATE SET ativar_controle_anali_credito = 1;
INSERT INTO korva_ven.permissao_analise_credito (codigo_empresa, usuario, solicitar_credito) VALUES (1, 'comprador', 1);
