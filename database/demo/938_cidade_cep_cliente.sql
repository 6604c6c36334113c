-- Cities, postal codes and customers of the demo, and the company's
-- electronic-invoice parameters (a manager that does not run here).

INSERT INTO korva_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) VALUES
  (nextval('korva_fin.sq_cidade'), currval('korva_fin.sq_cidade'), 'São Paulo', 'SP', 3550308),
  (nextval('korva_fin.sq_cidade'), currval('korva_fin.sq_cidade'), 'Rondonópolis', 'MT', 5107602),
  (nextval('korva_fin.sq_cidade'), currval('korva_fin.sq_cidade'), 'Cuiabá', 'MT', 5103403),
  (nextval('korva_fin.sq_cidade'), currval('korva_fin.sq_cidade'), 'Campo Grande', 'MS', 5002704),
  (nextval('korva_fin.sq_cidade'), currval('korva_fin.sq_cidade'), 'Goiânia', 'GO', 5208707);

INSERT INTO korva_fin.cep (cep, logradouro, codigo_cidade, bairro)
SELECT v.cep, v.logradouro, c.id_cidade, v.bairro
  FROM (VALUES ('01310-100', 'AVENIDA PAULISTA', 'São Paulo', 'SP', 'BELA VISTA'),
               ('01001-000', 'PRAÇA DA SÉ', 'São Paulo', 'SP', 'SÉ'),
               ('78740-000', 'RODOVIA BR-364', 'Rondonópolis', 'MT', 'DISTRITO INDUSTRIAL'),
               ('78005-000', 'AVENIDA GETÚLIO VARGAS', 'Cuiabá', 'MT', 'CENTRO NORTE'),
               ('79002-000', 'RUA 14 DE JULHO', 'Campo Grande', 'MS', 'CENTRO')) v (cep, logradouro, cidade, uf, bairro)
  JOIN korva_fin.cidade c ON c.descricao = v.cidade AND c.uf = v.uf;

INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa, cpf_cnpj, cidade, uf) VALUES
  (nextval('korva_ven.sq_entidade'), 581, 'Supermercados Bom Preço Ltda', 1, '11.222.333/0001-81', 'São Paulo', 'SP'),
  (nextval('korva_ven.sq_entidade'), 582, 'Açougue Central de Cuiabá', 1, '22.333.444/0001-05', 'Cuiabá', 'MT'),
  (nextval('korva_ven.sq_entidade'), 583, 'Casa de Carnes Pantanal ME', 1, '33.444.555/0001-30', 'Campo Grande', 'MS');

INSERT INTO korva_fin.cliente (codigo_cliente, id_entidade, tipo_pessoa, razao_social, nome_fantazia, cgc, inscricao_estadual)
SELECT e.codigo_entidade, e.id_entidade, 'J', e.nome, v.fantasia, e.cpf_cnpj, v.ie
  FROM (VALUES (581, 'Bom Preço', '110.042.490.114'), (582, 'Açougue Central', '13.345.678-9'),
               (583, 'Carnes Pantanal', '28.345.678-1')) v (codigo, fantasia, ie)
  JOIN korva_ven.entidade e ON e.codigo_entidade = v.codigo;

INSERT INTO korva_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha) VALUES
  (1, 'edoc.valedokorva.local', 8080, 'MATRIZ', 'korva', 'troque-esta-senha');
