-- Warehouses of the demo with their storage addresses: the cold store's
-- chambers, the slaughter destinations, block and unblock reasons, and one
-- address blocked (its history row; the trigger keeps its situation).

UPDATE korva_mat.almoxarifado SET local = 'PRÉDIO ADMINISTRATIVO', central = 1, valoriza_estoque = 1
 WHERE codigo_almoxarifado = 1;
UPDATE korva_mat.almoxarifado SET local = 'DOCA 2' WHERE codigo_almoxarifado = 2;
INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, nome, local, codigo_empresa, ativo, utiliza_pallet) VALUES
  (4, 'CÂMARAS FRIAS', 'BLOCO INDUSTRIAL', 1, 1, 1),
  (5, 'DEPÓSITO ANTIGO', 'GALPÃO 3', 1, 0, 0);
SELECT setval('korva_mat.sq_almoxarifado', greatest((SELECT max(codigo_almoxarifado) FROM korva_mat.almoxarifado), 1));

INSERT INTO korva_mat.camara (id_camara, codigo_camara, descricao, numero_camara, ativo) VALUES
  (nextval('korva_mat.sq_camara'), 1, 'CÂMARA DE RESFRIAMENTO 1', '01', 1),
  (nextval('korva_mat.sq_camara'), 2, 'CÂMARA DE CONGELADOS', '02', 1),
  (nextval('korva_mat.sq_camara'), 3, 'TÚNEL DE CONGELAMENTO (DESATIVADO)', '03', 0);

INSERT INTO korva_pec.destino_abate (id_destino_abate, descricao, tipo_destino, ativo) VALUES
  (1, 'MERCADO INTERNO', 'D', 1),
  (2, 'EXPORTAÇÃO - UNIÃO EUROPEIA', 'D', 1),
  (3, 'GRAXARIA', 'G', 1),
  (4, 'EXPORTAÇÃO - CHINA (SUSPENSA)', 'D', 0);

INSERT INTO korva_mat.motivo_bloqueio_endereco (descricao, acao, ativo) VALUES
  ('Manutenção da câmara', 'B', 1),
  ('Temperatura fora da faixa', 'B', 1),
  ('Inventário em andamento', 'B', 1),
  ('Manutenção concluída', 'D', 1),
  ('Temperatura normalizada', 'D', 1);

INSERT INTO korva_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, busca, id_camara,
                                             id_destino_abate, tipo_endereco, numero_posicoes, ativo, modo_armazenagem,
                                             permite_misturar_produtos)
SELECT nextval('korva_mat.sq_endereco_almoxarifado'), e.descricao, 4, e.busca, c.id_camara, e.destino, e.tipo, e.posicoes,
       e.ativo, e.modo, e.mistura
  FROM (VALUES (1, 'RUA A - RESFRIADOS', 1, 1, 'C', 40, 1, 'P', 0),
               (2, 'RUA B - RESFRIADOS', 1, 1, 'C', 40, 1, 'P', 0),
               (3, 'RUA C - CONGELADOS EXPORTAÇÃO', 2, 2, 'C', 60, 1, 'P', 0),
               (4, 'ANTESSALA', 2, NULL, 'L', 0, 1, 'C', 1),
               (5, 'PALETE DE AMOSTRAS', 1, 1, 'U', 1, 1, 'C', 1),
               (3, 'RUA C ANTIGA', 2, NULL, 'L', 0, 0, 'C', 1))
       AS e(busca, descricao, camara, destino, tipo, posicoes, ativo, modo, mistura)
  JOIN korva_mat.camara c ON c.codigo_camara = e.camara;

-- RUA B is blocked for maintenance.
INSERT INTO korva_mat.historico_bloqueio_endereco (id_endereco_almoxarifado, id_motivo_bloqueio_endereco, tipo, usuario, data,
                                                   observacao)
SELECT e.id_endereco_almoxarifado, m.id_motivo_bloqueio_endereco, 'B', 'comprador', localtimestamp(0) - interval '2 days',
       'Evaporador em conserto'
  FROM korva_mat.endereco_almoxarifado e, korva_mat.motivo_bloqueio_endereco m
 WHERE e.codigo_almoxarifado = 4 AND e.busca = 2 AND m.descricao = 'Manutenção da câmara';
