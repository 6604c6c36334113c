-- Material registers of the demo: CT-e ties of the units, identifications'
-- purchasing flags, packagings, conservation types, blocking reasons of both
-- actions, ICMS groups, sales lines with their agents, and the families'
-- defaults.

UPDATE korva_mat.unidade_medida SET fator = 'I' WHERE codigo_unidade_medida IN ('UN', 'CX', 'RL', 'PR', 'SC');
UPDATE korva_mat.unidade_medida SET unidade_medida_cte = '01' WHERE codigo_unidade_medida = 'KG';
UPDATE korva_mat.unidade_medida SET unidade_medida_cte = '03' WHERE codigo_unidade_medida = 'UN';
UPDATE korva_mat.unidade_medida SET unidade_medida_cte = '04' WHERE codigo_unidade_medida = 'L';

UPDATE korva_mat.identificacao SET confirma = 1 WHERE codigo_identificacao = 1;

INSERT INTO korva_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica, tipo) VALUES
  (nextval('korva_ven.sq_embalagem'), 'CAIXA PAPELAO 18 KG', 0.650, 1, 0.040, 'GRANDE'),
  (nextval('korva_ven.sq_embalagem'), 'BANDEJA ISOPOR 1 KG', 0.015, 1, 0.005, 'PEQUENO'),
  (nextval('korva_ven.sq_embalagem'), 'SACO VACUO MEDIO', 0.010, 0, 0, 'MEDIO');

INSERT INTO korva_ven.tipo_conservacao (id_tipo_conservacao, descricao) VALUES
  (nextval('korva_ven.sq_id_tipo_conservacao'), 'RESFRIADO'),
  (nextval('korva_ven.sq_id_tipo_conservacao'), 'CONGELADO'),
  (nextval('korva_ven.sq_id_tipo_conservacao'), 'TEMPERATURA AMBIENTE');

INSERT INTO korva_mat.motivo_bloqueio_material (id_motivo_bloqueio_material, descricao, ativo, tipo) VALUES
  (nextval('korva_mat.sq_motivo_bloqueio_material'), 'Fornecedor sem laudo de qualidade', 1, 'B'),
  (nextval('korva_mat.sq_motivo_bloqueio_material'), 'Material fora de linha', 1, 'B'),
  (nextval('korva_mat.sq_motivo_bloqueio_material'), 'Substituído por outro código (antigo)', 0, 'B'),
  (nextval('korva_mat.sq_motivo_bloqueio_material'), 'Laudo de qualidade entregue', 1, 'D'),
  (nextval('korva_mat.sq_motivo_bloqueio_material'), 'Retorno ao catálogo', 1, 'D');

INSERT INTO korva_ven.grupo_icms (sequencial_grupo_icms, codigo_grupo_icms, descricao) VALUES
  (1, 10, 'Carnes e miúdos'), (2, 20, 'Insumos de produção'), (3, 30, 'Uso e consumo');

INSERT INTO korva_fin.representante (codigo_representante, razao_social, tipo_agente) VALUES
  (501, 'Cerrado Representações Ltda', 'R'), (502, 'Marta Vendas', 'V'), (503, 'Supervisão Centro-Oeste', 'S')
  ON CONFLICT DO NOTHING;
INSERT INTO korva_fin.hist_bloqueio_representante (codigo_representante, tipo, data) VALUES
  (501, 'D', localtimestamp(0) - interval '90 days'),
  (502, 'D', localtimestamp(0) - interval '60 days'), (502, 'B', localtimestamp(0) - interval '5 days'),
  (503, 'B', localtimestamp(0) - interval '40 days'), (503, 'D', localtimestamp(0) - interval '10 days');

INSERT INTO korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, ordem_expedicao, origem, forma_apuracao_cota,
                             codigo_unidade_peso, habilita_peps, dias_alerta_peps, dias_bloqueio_peps) VALUES
  (nextval('korva_ven.sq_linha'), '10', 'BOV', 'Bovinos - desossa', '10', 'P', 'P', 'KG', 2, 5, 2),
  (nextval('korva_ven.sq_linha'), '20', 'MIU', 'Miúdos', '20', 'M', 'Q', NULL, 0, NULL, NULL);
UPDATE korva_ven.linha SET codigo_unidade_quantidade = 'CX' WHERE codigo_linha = '20';
INSERT INTO korva_ven.linha_representante (sequencial_linha_representante, codigo_representante, sequencial_linha, desconto,
                                           acrescimo, principal)
SELECT nextval('korva_ven.sq_linha_representante'), 501, sequencial_linha, 2, 0, 1 FROM korva_ven.linha WHERE codigo_linha = '10';
INSERT INTO korva_ven.linha_cidade (id_linha_cidade, sequencial_linha, id_cidade)
SELECT nextval('korva_ven.sq_linha_cidade'), l.sequencial_linha, c.id_cidade
  FROM korva_ven.linha l, korva_fin.cidade c
 WHERE l.codigo_linha = '20' AND c.descricao = 'Rondonópolis';

UPDATE korva_mat.familia f
   SET codigo_identificacao = 1, codigo_almoxarifado = 1, codigo_unidade_medida = 'UN', codigo_marca = 1,
       id_tipo_item_efd = (SELECT id_tipo_item_efd FROM korva_fis.tipo_item_efd WHERE codigo_tipo_efd = '02'),
       sequencial_grupo_icms = 2, especie_volume = 'CAIXA', lead_time = 7, forma_compra = 'DI'
 WHERE f.codigo_familia = 1;
UPDATE korva_mat.familia f
   SET codigo_identificacao = 1, codigo_almoxarifado = 1, codigo_unidade_medida = 'L',
       id_tipo_item_efd = (SELECT id_tipo_item_efd FROM korva_fis.tipo_item_efd WHERE codigo_tipo_efd = '07'),
       forma_compra = 'A', classificacao_xyz = 'Y'
 WHERE f.codigo_familia = 2;
UPDATE korva_mat.familia f
   SET codigo_unidade_medida = 'KG', codigo_marca = 2,
       sequencial_linha = (SELECT sequencial_linha FROM korva_ven.linha WHERE codigo_linha = '10'), sequencial_grupo_icms = 1
 WHERE f.codigo_familia = 4;
