-- A cooperative member paid by bank deposit; a supervisor with two sellers
-- in his team, lines, regions of two sectors, customers (one blocked, one
-- excluded, one not updated) and commission payment criteria at 100%.

-- The buyer also registers cooperative members and agents and maintains agents.
INSERT INTO korva_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade, permissao_cadastro, permissao_full, altera_cpf_cnpj)
SELECT s.id_setup_entidade, t.id_tipo_entidade, 1, 0, 0
  FROM korva_ven.setup_entidade s, korva_ven.tipo_entidade t
 WHERE s.username = 'COMPRADOR' AND t.codigo_tipo_entidade IN (2, 9)
ON CONFLICT DO NOTHING;
UPDATE korva_rh.funcionario SET permite_incluir_agente = 1, visualiza_perc_limite_pedido = 1 WHERE username = 'comprador';

INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, rg_inscricao, cep, endereco, numero,
                                bairro, cidade, uf, fone, aprovacao, data_cadastro, usuario, id_pais, ativa)
SELECT nextval('korva_ven.sq_entidade'), v.codigo, v.nome, v.tipo, v.documento, v.ie, '78005-000', 'AVENIDA GETÚLIO VARGAS',
       v.numero, 'CENTRO', 'CUIABÁ', 'MT', v.fone, 'S', date '2026-03-01', 'comprador', 1, 1
  FROM (VALUES (985, 'ANTÔNIO CARLOS RIBEIRO', 'F', '529.982.247-25', 'ISENTO', '120', '6533221100'),
               (986, 'MARCOS VINÍCIUS SOUZA', 'F', '111.444.777-35', 'ISENTO', '45', '6599887766'),
               (987, 'PAULA REGINA ALVES', 'F', '123.456.789-09', 'ISENTO', '77', '6598765432'),
               (988, 'JULIANO MENDES COSTA', 'F', '987.654.321-00', 'ISENTO', '12', '6591234567')) v (codigo, nome, tipo, documento,
                                                                                                         ie, numero, fone);

-- Cooperative member 985, paid by bank deposit.
INSERT INTO korva_coop.cooperado (id_cooperado, codigo_cooperado, id_entidade, data_admissao, tipo_carreto,
                                  fornecedor_nao_cooperado, forma_pagamento, codigo_banco, agencia, codigo_agencia, conta_corrente,
                                  favorecido, numero_matricula, numero_livro, numero_folha, valor_cota_capital_social, tipo_pessoa)
SELECT nextval('korva_coop.sq_cooperado'), e.codigo_entidade, e.id_entidade, date '2024-05-02', 'C', '0', 'B', '756', '3021',
       '5', '88412-3', e.nome, '1532', '4', '87', 25000, 'F'
  FROM korva_ven.entidade e WHERE e.codigo_entidade = 985;

-- Supervisor 986 and sellers 987, 988.
INSERT INTO korva_fin.tipo_comissao (descricao, composicao, comissao_fixa, comissao_variavel, faturamento, liquidacao) VALUES
  ('COMISSÃO PADRÃO', 'S', 3, 0, 50, 50), ('SOBRE PREÇO DE TABELA', 'O', 0, 2, 100, 0);
INSERT INTO korva_fin.tipo_fechamento_comissao (descricao) VALUES ('MENSAL'), ('QUINZENAL');
INSERT INTO korva_fin.representante (codigo_representante, id_entidade, razao_social, nome_fantasia, tipo_pessoa, cgc_cpf,
                                     inscricao_estadual_rg, endereco, numero, bairro, cidade, cep, uf, fone, tipo_agente,
                                     id_tipo_comissao, id_tipo_comissao_equipe, recebe_comissao_equipe, codigo_gerente,
                                     venda_visita, venda_padrao)
SELECT e.codigo_entidade, e.id_entidade, e.nome, split_part(e.nome, ' ', 1), 'F', e.cpf_cnpj, e.rg_inscricao, e.endereco,
       e.numero, e.bairro, e.cidade, e.cep, e.uf, e.fone, v.tipo,
       (SELECT min(id_tipo_comissao) FROM korva_fin.tipo_comissao),
       CASE WHEN v.tipo = 'S' THEN (SELECT min(id_tipo_comissao) FROM korva_fin.tipo_comissao) END,
       CASE WHEN v.tipo = 'S' THEN 1 ELSE 0 END, v.gerente, 1, 'VI'
  FROM (VALUES (986, 'S', null::bigint), (987, 'V', 986), (988, 'V', 986)) v (codigo, tipo, gerente)
  JOIN korva_ven.entidade e ON e.codigo_entidade = v.codigo;
INSERT INTO korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
SELECT nextval('korva_ven.sq_relacionamento_entidade'), e.id_entidade, t.id_tipo_entidade
  FROM korva_ven.entidade e
  JOIN korva_ven.tipo_entidade t ON t.codigo_tipo_entidade = CASE WHEN e.codigo_entidade = 985 THEN 9 ELSE 2 END
 WHERE e.codigo_entidade BETWEEN 985 AND 988;
INSERT INTO korva_ven.agrupamento_agente (id_agrupamento_agente, codigo_representante, tipo_agrupamento)
SELECT nextval('korva_ven.sq_agrupamento_agente'), c, 0 FROM generate_series(986, 988) c;
INSERT INTO korva_fin.agente_vendedor (id_agente_vendedor, codigo_representante, codigo_vendedor)
SELECT nextval('korva_fin.sq_agente_vendedor'), 986, c FROM generate_series(987, 988) c;

-- Lines of the supervisor and the sellers.
INSERT INTO korva_ven.linha_representante (sequencial_linha_representante, codigo_representante, sequencial_linha, desconto,
                                           acrescimo, principal)
SELECT nextval('korva_ven.sq_linha_representante'), r.c, l.sequencial_linha, 2, 0, CASE WHEN r.c = 986 THEN 1 END
  FROM generate_series(986, 988) r (c)
  CROSS JOIN (SELECT sequencial_linha FROM korva_ven.linha ORDER BY sequencial_linha LIMIT 2) l;

-- Two sectors, three regions; the customers of the demo placed in them.
INSERT INTO korva_fin.setor_venda (sequencial_setor_venda, nome) VALUES (1, 'BAIXADA CUIABANA'), (2, 'PANTANAL SUL');
INSERT INTO korva_fin.regiao_venda (sequencial_regiao_venda, nome, sequencial_setor_venda) VALUES
  (1, 'CUIABÁ CENTRO', 1), (2, 'VÁRZEA GRANDE', 1), (3, 'CAMPO GRANDE', 2)
  ON CONFLICT (sequencial_regiao_venda) DO UPDATE SET sequencial_setor_venda = EXCLUDED.sequencial_setor_venda;
INSERT INTO korva_fin.regiao_representante (sequencial_regiao_representant, sequencial_regiao_venda, codigo_representante)
SELECT nextval('korva_fin.sq_regiao_representante'), v.regiao, v.agente
  FROM (VALUES (1, 986), (2, 986), (3, 986), (1, 987), (3, 988)) v (regiao, agente);
UPDATE korva_fin.cliente SET sequencial_regiao_venda = CASE codigo_cliente WHEN 581 THEN 1 WHEN 582 THEN 2 ELSE 3 END
 WHERE codigo_cliente IN (581, 582, 583);
-- Casa de Carnes Pantanal is blocked.
INSERT INTO korva_fin.historico_bloqueio_cliente (id_historico_bloqueio, data, motivo, tipo, codigo_cliente, usuario)
VALUES (nextval('korva_fin.sq_historico_bloqueio_cliente'), date '2026-04-10', 'TÍTULOS EM ATRASO', 'B', 583, 'comprador');
-- The supervisor's customers: one not updated, one excluded.
INSERT INTO korva_fin.cliente_representante (id_cliente_representante, codigo_cliente, codigo_representante, data_exclusao,
                                             usuario_exclusao, atualizado)
VALUES (nextval('korva_fin.sq_cliente_representante'), 581, 986, null, null, '1'),
       (nextval('korva_fin.sq_cliente_representante'), 582, 986, timestamp '2026-05-02 10:00:00', 'comprador', null),
       (nextval('korva_fin.sq_cliente_representante'), 581, 987, null, null, null);

-- The supervisor's commission is paid 60% as a bill and 40% as a note to a supplier partner.
INSERT INTO korva_fin.especie_titulo (codigo_especie, descricao) VALUES ('DM', 'DUPLICATA MERCANTIL'), ('NP', 'NOTA PROMISSÓRIA')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_fin.criterio_pagamento_comissao (id_criterio_pagamento_comissao, codigo_representante, sequencial_especie_titulo,
                                                   percentual_pagamento, id_entidade, codigo_empresa)
SELECT nextval('korva_fin.sq_criterio_pagamento_comissao'), 986, t.sequencial_especie_titulo, v.percentual,
       (SELECT min(id_entidade) FROM korva_mat.fornecedor WHERE id_entidade IS NOT NULL), 1
  FROM (VALUES ('DM', 60), ('NP', 40)) v (especie, percentual)
  JOIN korva_fin.especie_titulo t ON t.codigo_especie = v.especie;
