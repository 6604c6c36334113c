-- The demo's business partners as the partner registry shows them: legal
-- form, valid documents, known postal codes, phones, e-mails and role links;
-- the buyer's rights on the roles, a pending pre-registration and a few
-- change-log rows.

INSERT INTO korva_fis.pais (id_pais, codigo_pais, descricao) VALUES (1, 55, 'BRASIL'), (2, 5860, 'PARAGUAI')
  ON CONFLICT DO NOTHING;

-- The suppliers, the carrier and the customers get their partner data.
UPDATE korva_ven.entidade e
   SET tipo_entidade = 'J', cpf_cnpj = v.doc, rg_inscricao = v.ie, nome = upper(e.nome), fantasia = v.fantasia,
       cep = v.cep, endereco = c.logradouro, numero = v.numero, bairro = coalesce(c.bairro, 'CENTRO'),
       cidade = upper(ci.descricao), uf = ci.uf, e_mail = v.email, fone = v.fone, aprovacao = 'S',
       data_cadastro = date '2026-01-05', usuario = 'comprador', id_pais = 1
  FROM (VALUES (101, '04.512.345/0001-85', '131234567', 'SERRA AZUL', '78740-000', '1500', 'vendas@serraazul.com.br', '6634231000'),
               (102, '07.833.210/0001-00', '132345678', 'SAL PANTANAL', '78005-000', '220', 'contato@salpantanal.com.br', '6536241100'),
               (103, '11.223.344/0001-86', '133456789', 'PARANAIBA QUIMICA', '79002-000', '90', 'comercial@paranaiba.com.br', '6733842200'),
               (104, '22.334.455/0001-86', '134567890', 'TRIANGULO EPI', '01310-100', '2000', 'epi@triangulo.com.br', '1132853300'),
               (105, '33.445.566/0001-86', '135678901', 'CERRADO', '78005-000', '15', 'frota@cerrado.com.br', '6536254400'),
               (106, '55.667.788/0001-86', '136789012', 'RODOVIARIO MT', '78740-000', '300', 'cargas@rodoviariomt.com.br', '6634265500'),
               (581, '11.222.333/0001-81', '110042490114', 'BOM PRECO', '01310-100', '1000', 'compras@bompreco.com.br', '1132876600'),
               (582, '22.333.444/0001-81', '133456781', 'ACOUGUE CENTRAL', '78005-000', '45', 'acougue@central.com.br', '6536287700'),
               (583, '33.444.555/0001-81', '283456781', 'CARNES PANTANAL', '79002-000', '77', 'carnes@pantanal.com.br', '6733898800'))
       v (codigo, doc, ie, fantasia, cep, numero, email, fone)
  JOIN korva_fin.cep c ON c.cep = v.cep
  JOIN korva_fin.cidade ci ON ci.id_cidade = c.codigo_cidade
 WHERE e.codigo_entidade = v.codigo;
UPDATE korva_fin.cliente c SET cgc = e.cpf_cnpj, cep = e.cep, endereco = e.endereco, numero = e.numero, bairro = e.bairro,
       cidade = e.cidade, uf = e.uf, e_mail = e.e_mail, fone = e.fone, origem = 'C'
  FROM korva_ven.entidade e WHERE e.id_entidade = c.id_entidade;

-- The buyer (a natural person).
UPDATE korva_ven.entidade
   SET tipo_entidade = 'F', cpf_cnpj = '123.456.789-09', rg_inscricao = 'ISENTO', numero_rg = '1234567', nome = 'RAFAEL TEIXEIRA LIMA',
       cep = '78005-000', endereco = 'AVENIDA GETÚLIO VARGAS', numero = '800', bairro = 'CENTRO NORTE', cidade = 'CUIABÁ', uf = 'MT',
       e_mail = 'rafael.lima@valedokorva.com.br', fone = '6536200000', aprovacao = 'S', data_cadastro = date '2025-03-10',
       usuario = 'comprador', id_pais = 1, data_nascimento = date '1985-06-14'
 WHERE codigo_entidade = 201;

-- The branch supplier is a partner of its own.
INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj, rg_inscricao, cep, endereco,
                                numero, bairro, cidade, uf, e_mail, fone, aprovacao, data_cadastro, usuario, id_pais, ativa)
SELECT id, id, 'EMBALAGENS SERRA AZUL LTDA - FILIAL RONDONÓPOLIS', 'SERRA AZUL FILIAL', 'J', '04.512.345/0002-66', '131234568',
       '78740-000', 'RODOVIA BR-364', '1800', 'DISTRITO INDUSTRIAL', 'RONDONÓPOLIS', 'MT', 'filial@serraazul.com.br', '6634239000',
       'S', date '2026-01-05', 'comprador', 1, 1
  FROM (SELECT nextval('korva_ven.sq_entidade') id) s;
UPDATE korva_mat.fornecedor
   SET id_entidade = (SELECT id_entidade FROM korva_ven.entidade WHERE cpf_cnpj = '04.512.345/0002-66')
 WHERE codigo_fornecedor = 5;

-- A natural person who supplies cattle salt (no role yet) and an inactive partner.
INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, rg_inscricao, numero_rg, cep, endereco,
                                numero, bairro, cidade, uf, aprovacao, data_cadastro, usuario, id_pais, ativa)
SELECT id, id, 'JOÃO PEREIRA DA SILVA', 'F', '987.654.321-00', 'ISENTO', '7654321', '79002-000', 'RUA 14 DE JULHO', '310', 'CENTRO',
       'CAMPO GRANDE', 'MS', 'S', date '2026-02-01', 'comprador', 1, 1
  FROM (SELECT nextval('korva_ven.sq_entidade') id) s;
INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, rg_inscricao, cep, endereco,
                                numero, bairro, cidade, uf, aprovacao, data_cadastro, usuario, id_pais, ativa)
SELECT id, id, 'DISTRIBUIDORA ANTIGA LTDA', 'J', '66.778.899/0001-86', 'ISENTO', '01001-000', 'PRAÇA DA SÉ', '1', 'SÉ',
       'SÃO PAULO', 'SP', 'S', date '2020-01-01', 'comprador', 1, 0
  FROM (SELECT nextval('korva_ven.sq_entidade') id) s;

-- Role links.
INSERT INTO korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
SELECT nextval('korva_ven.sq_relacionamento_entidade'), x.id_entidade, t.id_tipo_entidade
  FROM (SELECT DISTINCT id_entidade, 3 codigo FROM korva_mat.fornecedor WHERE id_entidade IS NOT NULL
        UNION SELECT id_entidade, 4 FROM korva_ven.transportadora WHERE id_entidade IS NOT NULL
        UNION SELECT id_entidade, 1 FROM korva_fin.cliente
        UNION SELECT id_entidade, 7 FROM korva_rh.funcionario WHERE tipo = 'PR') x
  JOIN korva_ven.tipo_entidade t ON t.codigo_tipo_entidade = x.codigo
ON CONFLICT DO NOTHING;

-- Phones and e-mails.
INSERT INTO korva_ven.telefone_entidade (id_telefone_entidade, id_entidade, tipo_telefone, ddi, ddd, numero_telefone)
SELECT nextval('korva_ven.sq_telefone_entidade'), id_entidade, 'PR', 55, substr(fone, 1, 2)::bigint, substr(fone, 3)::bigint
  FROM korva_ven.entidade WHERE fone IS NOT NULL;
INSERT INTO korva_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email)
SELECT nextval('korva_ven.sq_entidade_email'), id_entidade, 'FA', e_mail
  FROM korva_ven.entidade WHERE e_mail IS NOT NULL;

-- The buyer registers suppliers and carriers, may change their documents,
-- block and unblock partners and effect pre-registrations.
INSERT INTO korva_ven.setup_entidade (id_setup_entidade, username) VALUES (nextval('korva_ven.sq_setup_entidade'), 'COMPRADOR');
INSERT INTO korva_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade, permissao_cadastro, permissao_full, altera_cpf_cnpj)
SELECT currval('korva_ven.sq_setup_entidade'), id_tipo_entidade, 1, 0, 1
  FROM korva_ven.tipo_entidade WHERE codigo_tipo_entidade IN (1, 3, 4);
UPDATE korva_rh.funcionario
   SET permite_bloquear_entidade = 1, permite_desbloquear_entidade = 1, permite_efetivar_pre_cad_entid = 1,
       data_nascimento = date '1985-06-14', situacao = 'A'
 WHERE username = 'comprador';

INSERT INTO korva_ven.entidade_pre_cadastro (id_entidade_pre_cadastro, razao_social, fantasia, endereco, endereco_numero,
                                             endereco_bairro, cidade, cep, uf, id_pais, e_mail, fone, tipo_entidade, cpf_cnpj,
                                             rg_inscricao, situacao, usuario_criacao, sugestao_limite_credito)
VALUES (nextval('korva_ven.sq_entidade_pre_cadastro'), 'Mercado Boa Vista Ltda', 'Boa Vista', 'AVENIDA GETÚLIO VARGAS', '510',
        'CENTRO NORTE', 'CUIABÁ', '78005-000', 'MT', 1, 'compras@boavista.com.br', '6536301234', 'J', '07.833.210/0002-90',
        '133456782', 'P', 'comprador', 15000);

INSERT INTO korva.parametro_log (data_alteracao, usuario, nome_tabela, chave_tabela, nome_campo, valor_anterior, valor_atual)
SELECT timestamp '2026-12-01 09:15:00' + (n || ' hours')::interval, 'COMPRADOR', t.tabela, c.codigo_cliente::text, t.campo, t.antes, t.depois
  FROM korva_fin.cliente c,
       (VALUES (0, 'KORVA_FIN.CLIENTE', 'LIMITE_CREDITO', '10000', '15000'),
               (2, 'KORVA_VEN.ENTIDADE', 'FONE', '6536280000', '6536287700'),
               (5, 'KORVA_FIN.CLIENTE', 'E_MAIL', 'compras@antigo.com.br', 'compras@bompreco.com.br')) t (n, tabela, campo, antes, depois)
 WHERE c.codigo_cliente = 581;
