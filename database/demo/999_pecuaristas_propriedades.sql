-- Cattle ranchers (a natural person, a firm and a Paraguayan estancia with
-- its RUC) with signature cards, documents and tax-suspension processes; and
-- a rural property of the agribusiness customer with its crops, plots,
-- partners, lease and land registration.

-- The buyer also registers advisers and ranchers.
INSERT INTO korva_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade, permissao_cadastro, permissao_full, altera_cpf_cnpj)
SELECT s.id_setup_entidade, t.id_tipo_entidade, 1, 0, 0
  FROM korva_ven.setup_entidade s, korva_ven.tipo_entidade t
 WHERE s.username = 'COMPRADOR' AND t.codigo_tipo_entidade IN (5, 6)
ON CONFLICT DO NOTHING;

INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj, rg_inscricao, numero_rg, cep,
                                endereco, numero, bairro, cidade, uf, aprovacao, data_cadastro, usuario, id_pais, ativa)
SELECT nextval('korva_ven.sq_entidade'), v.codigo, v.nome, v.fantasia, v.tipo, v.documento, v.ie, v.rg, '78005-000',
       'AVENIDA GETÚLIO VARGAS', v.numero, 'CENTRO', 'CUIABÁ', 'MT', 'S', date '2026-06-01', 'comprador', v.pais, 1
  FROM (VALUES (641, 'JOSÉ APARECIDO PECUARISTA', 'ZÉ DO GADO', 'F', '371.845.920-50', 'ISENTO', '1234567', '410', 1),
               (642, 'AGROPECUÁRIA RIO VERDE LTDA', 'RIO VERDE', 'J', '27.451.963/0001-68', '13.456.789-0', NULL, '1550', 1),
               (643, 'ESTANCIA SAN PEDRO SA', 'SAN PEDRO', 'E', '80000519-8', 'ISENTO', NULL, '77', 2)) v
         (codigo, nome, fantasia, tipo, documento, ie, rg, numero, pais)
 WHERE NOT EXISTS (SELECT 1 FROM korva_ven.entidade e WHERE e.codigo_entidade = v.codigo);

INSERT INTO korva_pec.pecuarista (id_pecuarista, id_entidade, cpf_cnpj, cnpj, possui_cnpj, utiliza_cnpj_sefaz, tipo_pessoa,
                                  previdencia_contribuicao, destaca_funrural, incidencia_funrural, aliquota_funrural,
                                  nr_lote_inicial, nr_lote_final)
SELECT nextval('korva_pec.sq_pecuarista'), e.id_entidade, e.cpf_cnpj, v.cnpj, v.possui, v.possui, v.tipo, v.prev, v.destaca, v.inc,
       v.aliquota, v.lote1, v.lote2
  FROM korva_ven.entidade e
  JOIN (VALUES (641, NULL, 0, 'F', '1', 1, 'R', 0.00, 100, 149),
               (642, '27.451.963/0001-68', 1, 'J', '3', 1, 'F', 1.50, 150, 199),
               (643, NULL, 0, 'J', '5', 0, 'R', 0.00, 200, 249)) v
         (codigo, cnpj, possui, tipo, prev, destaca, inc, aliquota, lote1, lote2) ON v.codigo = e.codigo_entidade
 WHERE NOT EXISTS (SELECT 1 FROM korva_pec.pecuarista p WHERE p.id_entidade = e.id_entidade);
INSERT INTO korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
SELECT nextval('korva_ven.sq_relacionamento_entidade'), e.id_entidade, t.id_tipo_entidade
  FROM korva_ven.entidade e, korva_ven.tipo_entidade t
 WHERE e.codigo_entidade IN (641, 642, 643) AND t.codigo_tipo_entidade = 5
   AND NOT EXISTS (SELECT 1 FROM korva_ven.relacionamento_entidade r
                    WHERE r.id_entidade = e.id_entidade AND r.id_tipo_entidade = t.id_tipo_entidade);

-- Two signature cards of the firm: the first replaced by the second.
INSERT INTO korva_pec.pecuarista_assinatura (id_pecuarista_assinatura, id_pecuarista, usuario, data_inclusao, data_vigencia,
                                             cartao_assinatura_nome, cartao_assinatura_arquivo)
SELECT nextval('korva_pec.sq_pecuarista_assinatura'), p.id_pecuarista, 'comprador', v.inclusao, v.vigencia, v.nome,
       convert_to('Cartão de assinatura - ' || v.nome || E'\n', 'UTF8')
  FROM korva_pec.pecuarista p JOIN korva_ven.entidade e USING (id_entidade)
  JOIN (VALUES (timestamp '2025-03-10 09:30', timestamp '2026-06-15 14:00', 'cartao_assinatura_2025.txt'),
               (timestamp '2026-06-15 14:00', NULL::timestamp, 'cartao_assinatura_2026.txt')) v (inclusao, vigencia, nome) ON true
 WHERE e.codigo_entidade = 642
   AND NOT EXISTS (SELECT 1 FROM korva_pec.pecuarista_assinatura a WHERE a.id_pecuarista = p.id_pecuarista);

-- Documents: a certificate already exchanged with NicePlanet (its result file) and a rural environmental registry.
INSERT INTO korva_pec.pecuarista_documentos (id_pecuarista_documentos, id_pecuarista, descricao, tipo, data_validade, resultado,
                                             data_emissao_certidao, url_retorno_niceplanet, id_integracao, excluido, nome_arquivo)
SELECT nextval('korva_pec.sq_pecuarista_documentos'), p.id_pecuarista, v.descricao, v.tipo, v.validade, v.resultado, v.emissao,
       v.url, v.integracao, 0, v.arquivo
  FROM korva_pec.pecuarista p JOIN korva_ven.entidade e USING (id_entidade)
  JOIN (VALUES ('CERTIDÃO SOCIOAMBIENTAL 2026', 1, NULL::timestamp, 1, timestamp '2026-11-20',
                'https://retorno.niceplanet.com.br/certidao/48213.pdf', 48213, 'certidao_48213.pdf'),
               ('CAR MT-5103403', 2, timestamp '2028-12-31', NULL, NULL, NULL, 0, NULL)) v
         (descricao, tipo, validade, resultado, emissao, url, integracao, arquivo) ON true
 WHERE e.codigo_entidade = 642
   AND NOT EXISTS (SELECT 1 FROM korva_pec.pecuarista_documentos d WHERE d.id_pecuarista = p.id_pecuarista);

-- Tax-suspension processes: two linked to the firm, one free to add.
INSERT INTO korva_fis.reinf_processo (numero_processo, codigo_tipo_processo, inicio_validade, fim_validade, codigo_empresa)
SELECT v.n, v.t, v.i, v.f, 1
  FROM (VALUES ('1004589-21.2019.4.01.3600', 2, timestamp '2019-05-01', NULL::timestamp),
               ('10183.720455/2021-11', 1, timestamp '2021-01-01', timestamp '2023-12-31'),
               ('1012877-40.2024.4.01.3600', 2, timestamp '2024-03-01', NULL)) v (n, t, i, f)
 WHERE NOT EXISTS (SELECT 1 FROM korva_fis.reinf_processo r WHERE r.numero_processo = v.n);
INSERT INTO korva_pec.pecuarista_processo_judicial (id_pecuarista_proc_judicial, id_pecuarista, id_reinf_processo)
SELECT nextval('korva_pec.sq_pecuarista_proc_judicial'), p.id_pecuarista, r.id_reinf_processo
  FROM korva_pec.pecuarista p JOIN korva_ven.entidade e USING (id_entidade), korva_fis.reinf_processo r
 WHERE e.codigo_entidade = 642 AND r.numero_processo IN ('1004589-21.2019.4.01.3600', '10183.720455/2021-11')
   AND NOT EXISTS (SELECT 1 FROM korva_pec.pecuarista_processo_judicial l WHERE l.id_pecuarista = p.id_pecuarista);

-- Varieties and a collection point.
INSERT INTO korva_agr.variedade (codigo_variedade, descricao, id_cultura)
SELECT v.c, v.d, (SELECT id_cultura FROM korva_agr.cultura WHERE codigo_cultura = v.cultura)
  FROM (VALUES ('M8372', 'SOJA M 8372 IPRO', '1'), ('TMG7063', 'SOJA TMG 7063 IPRO', '1'), ('AG8088', 'MILHO AG 8088 PRO2', '2')) v
         (c, d, cultura)
 WHERE NOT EXISTS (SELECT 1 FROM korva_agr.variedade x WHERE x.codigo_variedade = v.c);
INSERT INTO korva_agr.posto_coleta (codigo_posto_coleta, nome_posto)
SELECT 'SRS', 'POSTO SORRISO - BR 163' WHERE NOT EXISTS (SELECT 1 FROM korva_agr.posto_coleta WHERE codigo_posto_coleta = 'SRS');

-- The property of the customer of the credit requests.
INSERT INTO korva_agr.propriedade_rural (id_propriedade_rural, id_entidade, codigo_propriedade_rural, nome, cep, endereco, complemento,
                                         cidade, uf, fone, celular, inscricao_estadual, tipo_posse, id_posto_coleta, cartorio,
                                         cidade_cartorio, uf_cartorio, fone_cartorio, area_total, unidade_area, area_propria,
                                         area_arrendada, coordenada_geo_referenciada, produtividade, unidade_produtividade,
                                         nivel_tecnologico, plantio_direto, possui_agricultura_precisao, agricultura_precisao,
                                         produtos_usados, agronomo, fone_agronomo, celular_agronomo, contato_agronomo,
                                         responsavel_tecnico, fone_responsavel_tecnico, administrador, fone_administrador,
                                         comprador, fone_comprador, nome_grupo)
SELECT s.id, c.id_entidade, s.id, 'FAZENDA SANTA RITA', '78005-000', 'AVENIDA GETÚLIO VARGAS', 'KM 12', 'CUIABÁ', 'MT',
       '(65) 3624-1100', '(65) 99981-2200', '13.345.678-9', 'A', (SELECT id_posto_coleta FROM korva_agr.posto_coleta
                                                                 WHERE codigo_posto_coleta = 'SRS'),
       '1º OFÍCIO DE REGISTRO DE IMÓVEIS', 'CUIABÁ', 'MT', '(65) 3622-0101', 1250.5, 'HA', 950.5, 300, '-15.601, -56.097', 62.5,
       'SC', 'ALTO', 1, 1, 'AGROSAT PRECISÃO', 'GLIFOSATO, FUNGICIDA TRIAZOL', 'PAULO HENRIQUE AGRÔNOMO', '(65) 3624-2000',
       '(65) 99970-1000', 'PAULO', 'CARLA MENDES', '(65) 3624-3000', 'ROBERTO ALVES', '(65) 3624-4000', 'LUCIANA COMPRAS',
       '(65) 3624-5000', 'GRUPO SANTA RITA'
  FROM (SELECT min(id_entidade) id_entidade FROM korva_fin.cliente WHERE cgc = '11.222.333/0001-81') c,
       (SELECT nextval('korva_agr.sq_propriedade_rural') id) s
 WHERE c.id_entidade IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM korva_agr.propriedade_rural p WHERE p.nome = 'FAZENDA SANTA RITA');

INSERT INTO korva_agr.propriedade_rural_cultura (id_propriedade_rural_cultura, id_propriedade_rural, id_cultura, id_variedade,
                                                 safra_safrinha, area_plantio, unidade_plantio, produtividade_estimada,
                                                 unidade_produtividade)
SELECT nextval('korva_agr.sq_propriedade_rural_cultura'), p.id_propriedade_rural, c.id_cultura, v.id_variedade, x.safra, x.area, 'HA',
       x.prod, 'SC'
  FROM korva_agr.propriedade_rural p
  JOIN (VALUES ('1', 'M8372', 1, 800.0, 62.5), ('2', 'AG8088', 0, 450.0, 110.0)) x (cultura, variedade, safra, area, prod) ON true
  JOIN korva_agr.cultura c ON c.codigo_cultura = x.cultura
  JOIN korva_agr.variedade v ON v.codigo_variedade = x.variedade
 WHERE p.nome = 'FAZENDA SANTA RITA'
   AND NOT EXISTS (SELECT 1 FROM korva_agr.propriedade_rural_cultura k WHERE k.id_propriedade_rural = p.id_propriedade_rural);

INSERT INTO korva_agr.talhao (id_talhao, nome, id_propriedade_rural, area, unidade_area, id_cultura_anterior, id_cultura_atual,
                              id_variedade_atual, coordenada_geo_referenciada)
SELECT nextval('korva_agr.sq_talhao'), x.nome, p.id_propriedade_rural, x.area, 'HA',
       (SELECT id_cultura FROM korva_agr.cultura WHERE codigo_cultura = '2'),
       (SELECT id_cultura FROM korva_agr.cultura WHERE codigo_cultura = '1'),
       (SELECT id_variedade FROM korva_agr.variedade WHERE codigo_variedade = 'M8372'), x.coord
  FROM korva_agr.propriedade_rural p
  JOIN (VALUES ('TALHÃO 01 - SEDE', 420.0, '-15.600, -56.095'), ('TALHÃO 02 - CÓRREGO', 380.0, '-15.604, -56.101')) x (nome, area, coord)
    ON true
 WHERE p.nome = 'FAZENDA SANTA RITA'
   AND NOT EXISTS (SELECT 1 FROM korva_agr.talhao t WHERE t.id_propriedade_rural = p.id_propriedade_rural);

INSERT INTO korva_agr.socio (id_socio, id_propriedade_rural, nome, documento, percentual_capital)
SELECT nextval('korva_agr.sq_socio'), p.id_propriedade_rural, x.nome, x.doc, x.perc
  FROM korva_agr.propriedade_rural p
  JOIN (VALUES ('RITA DE CÁSSIA MORAES', '371.845.920-50', 60.00), ('JOÃO MORAES NETO', '529.982.247-25', 40.00)) x (nome, doc, perc)
    ON true
 WHERE p.nome = 'FAZENDA SANTA RITA'
   AND NOT EXISTS (SELECT 1 FROM korva_agr.socio s WHERE s.id_propriedade_rural = p.id_propriedade_rural);

INSERT INTO korva_agr.propriedade_rural_arrendat (id_propriedade_rural_arrendat, id_propriedade_rural, validade_contrato,
                                                  data_vencimento, numero_registro, nome_proprietario_arrendatario,
                                                  valor_custo_contrato)
SELECT nextval('korva_agr.sq_propriedade_rural_arrendat'), p.id_propriedade_rural, 36, timestamp '2028-08-31', 'R-2025/0451',
       'ESPÓLIO DE ANTÔNIO FERREIRA', 540000.00
  FROM korva_agr.propriedade_rural p
 WHERE p.nome = 'FAZENDA SANTA RITA'
   AND NOT EXISTS (SELECT 1 FROM korva_agr.propriedade_rural_arrendat a WHERE a.id_propriedade_rural = p.id_propriedade_rural);

INSERT INTO korva_agr.propriedade_rural_matricula (id_propriedade_rural_matricula, id_propriedade_rural, numero_matricula,
                                                   area_plantada, area_total)
SELECT nextval('korva_agr.sq_propriedade_rural_matricula'), p.id_propriedade_rural, x.n, x.plantada, x.total
  FROM korva_agr.propriedade_rural p
  JOIN (VALUES ('MAT 18.442', 700.0, 950.5), ('MAT 21.907', 250.0, 300.0)) x (n, plantada, total) ON true
 WHERE p.nome = 'FAZENDA SANTA RITA'
   AND NOT EXISTS (SELECT 1 FROM korva_agr.propriedade_rural_matricula m WHERE m.id_propriedade_rural = p.id_propriedade_rural);
