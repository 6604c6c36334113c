-- Staff: the buyer's user record complete, and an employee of the
-- slaughterhouse with dependants, a second company, a subordinate and a past
-- employment, with the payroll look-ups the payroll tab offers.

-- The buyer gives rights to the staff.
GRANT korva_admin TO comprador;

INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, ramo_atividade)
VALUES (2, 'Frigorífico Vale do Korva Ltda - Filial Cáceres', 'Korva Cáceres', '12.345.678/0002-76', 'FRIG')
ON CONFLICT DO NOTHING;

UPDATE korva.config_korva SET codigo_re_funcionario = 'R', utiliza_folha_pagamento = 1, codigo_funcao_motorista = 9;

INSERT INTO korva_rh.funcao VALUES (1, 'COMPRADOR'), (2, 'AUXILIAR DE ABATE'), (3, 'SUPERVISOR DE PRODUÇÃO'), (9, 'MOTORISTA');
INSERT INTO korva_rh.nacionalidade VALUES (1, 10, 'BRASILEIRA'), (2, 20, 'PARAGUAIA');
INSERT INTO korva_rh.cor_raca VALUES (1, 2, 'BRANCA'), (2, 4, 'PARDA');
INSERT INTO korva_rh.estado_civil VALUES (1, 1, 'SOLTEIRO(A)'), (2, 2, 'CASADO(A)');
INSERT INTO korva_rh.tipo_folha VALUES (1, 'MENSALISTA'), (2, 'HORISTA');
INSERT INTO korva_rh.sindicato VALUES (1, 'SINDICATO DOS TRABALHADORES NAS INDÚSTRIAS DA ALIMENTAÇÃO DE CUIABÁ');
INSERT INTO korva_rh.tipo_funcionario VALUES (1, 'EMPREGADO'), (2, 'APRENDIZ');
INSERT INTO korva_rh.cargo VALUES (1, 'COMPRADOR', '3542-05'), (2, 'MAGAREFE', '8485-05'), (3, 'SUPERVISOR', '8401-10');
INSERT INTO korva_rh.horario_trabalho VALUES (1, '07:00 ÀS 16:48'), (2, '16:48 ÀS 02:00');
INSERT INTO korva_rh.grau_instrucao VALUES (1, 7, 'ENSINO MÉDIO COMPLETO'), (2, 9, 'SUPERIOR COMPLETO');
INSERT INTO korva_rh.tipo_pagamento VALUES (1, 'CRÉDITO EM CONTA'), (2, 'CHEQUE');
INSERT INTO korva_rh.vinculo_empregaticio VALUES (1, 10, 'CLT - PRAZO INDETERMINADO');
INSERT INTO korva_rh.jornada_trabalho VALUES (1, '44 HORAS SEMANAIS');
INSERT INTO korva_rh.fpas VALUES (1, '507', 'INDÚSTRIA', 20), (2, '515', 'COMÉRCIO', 20);
INSERT INTO korva_rh.plano_saude VALUES (1, 'UNIMED CUIABÁ');
INSERT INTO korva_rh.ocorrencia_sefip VALUES (1, '01', 'NÃO EXPOSTO A AGENTE NOCIVO'), (2, '04', 'EXPOSIÇÃO - APOSENTADORIA 25 ANOS');
INSERT INTO korva_rh.categoria_trabalhador VALUES (1, '101', 'EMPREGADO - GERAL');
INSERT INTO korva_rh.caged VALUES (1, '10', 'PRIMEIRO EMPREGO'), (2, '20', 'REEMPREGO'), (3, '31', 'DISPENSA SEM JUSTA CAUSA');
INSERT INTO korva_rh.causa_demissao VALUES (1, '11', 'RESCISÃO SEM JUSTA CAUSA'), (2, '21', 'PEDIDO DE DEMISSÃO');
INSERT INTO korva_rh.tipo_aviso VALUES (1, 'TRABALHADO'), (2, 'INDENIZADO');
INSERT INTO korva_fis.seguradora VALUES (1, 'PORTO SEGURO CIA DE SEGUROS GERAIS');
INSERT INTO korva_rh.parametro_folha VALUES (1, 0, 1), (2, 1, 1);
INSERT INTO korva_ven.parametros (codigo_empresa, obrigatorio_motorista_cte, layout_exportacao_dados) VALUES (1, 0, 1)
ON CONFLICT (codigo_empresa) DO UPDATE SET layout_exportacao_dados = 1;
UPDATE korva_ger.objeto_custo SET classificacao = lpad(codigo_objeto_custo::text, 3, '0');

-- The buyer's row: his flags as they were, the rest of the record filled.
UPDATE korva_rh.funcionario
   SET codigo_re = 1, referencia_numerica = 1, codigo_funcao = 1, sexo = 'M', tipo_conta = 'S', dias_primeiro_periodo = 30,
       periodicidade_exame = 6, id_cargo = 1, id_tipo_folha = 1, id_fpas = 1, data_admissao = date '2019-03-04',
       data_ultimo_exame = date '2026-03-02', numero_pis = '12056324760', id_nacionalidade = 1, id_estado_civil = 2,
       contribui_confederativa = 1, contribui_sindical = 1, recebe_adiantamento_salarial = 1, recebe_hora_extra = 1
 WHERE username = 'comprador';

-- An employee of the slaughterhouse.
INSERT INTO korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, rg_inscricao, numero_rg, cep, endereco,
                                numero, bairro, cidade, uf, e_mail, fone, aprovacao, data_cadastro, usuario, id_pais, ativa,
                                data_nascimento)
SELECT id, id, 'MARIA APARECIDA DOS SANTOS', 'F', '529.982.247-25', '1234567', '1234567', '78005-000', 'AVENIDA GETÚLIO VARGAS',
       '455', 'CENTRO', 'CUIABÁ', 'MT', 'maria.santos@valedokorva.com.br', '65999871234', 'S', date '2018-05-02', 'comprador', 1, 1,
       date '1988-09-21'
  FROM (SELECT nextval('korva_ven.sq_entidade') id) s;

-- Her first employment, ended; then the current one, and a row in the branch.
INSERT INTO korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, codigo_re, nome, situacao, sexo,
                                  codigo_funcao, id_cargo, data_admissao, data_demissao, id_causa_demissao, data_aviso_previo,
                                  id_tipo_aviso, id_caged_demissao, motivo_demissao, tipo_conta, dias_primeiro_periodo,
                                  periodicidade_exame)
SELECT e.id_entidade, e.id_entidade, 1, 'PR', 2, e.nome, 'D', 'F', 2, 2, date '2018-05-02', date '2021-08-31', 2,
       date '2021-08-01', 1, 3, 'MUDANÇA DE CIDADE', 'S', 45, 6
  FROM korva_ven.entidade e WHERE e.nome = 'MARIA APARECIDA DOS SANTOS';
INSERT INTO korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, codigo_re, nome, situacao, sexo,
                                  codigo_funcao, id_cargo, id_tipo_folha, id_sindicato, id_tipo_funcionario, id_horario_trabalho,
                                  id_grau_instrucao, id_tipo_pagamento, codigo_banco, codigo_agencia, conta_bancaria, tipo_conta,
                                  id_vinculo_empregaticio, id_jornada_trabalho, id_fpas, id_plano_saude, id_ocorrencia_sefip,
                                  id_categoria_trabalhador, salario, salario_contratual, data_admissao, id_caged_admissao,
                                  data_inicio_experiencia, data_final_experiencia, dias_primeiro_periodo, dias_prorrogacao,
                                  data_inicio_prorrogacao, data_final_prorrogacao, periodicidade_exame, data_ultimo_exame,
                                  possui_adicional_insalubridade, percentual_insalubridade, contribui_confederativa,
                                  contribui_sindical, recebe_adiantamento_salarial, recebe_hora_extra, utiliza_vale_transporte,
                                  numero_pis, cnh, referencia_numerica, id_nacionalidade, id_estado_civil, id_cor_raca,
                                  permite_reabrir_pedido, modo_alteracao_comissao, custo_hora_normal, custo_hora_extra)
SELECT nextval('korva_ven.sq_entidade'), e.id_entidade, 1, 'PR', 3, e.nome, 'A', 'F', 3, 3, 1, 1, 1, 1, 1, 1, '001', '2145',
       '0045871', 'C', 1, 1, 1, 1, 2, 1, 4200, 3800, date '2023-02-06', 2, date '2023-02-06', date '2023-03-22', 45, 45,
       date '2023-03-23', date '2023-05-06', 12, date '2026-02-02', 1, 20, 1, 1, 1, 1, 1, '12056324760', '04512378901', 27,
       1, 2, 2, 1, 2, 38.50, 57.75
  FROM korva_ven.entidade e WHERE e.nome = 'MARIA APARECIDA DOS SANTOS';
INSERT INTO korva_rh.funcionario_empresa (sequencial_funcionario_empresa, codigo_funcionario, codigo_empresa)
SELECT nextval('korva_rh.sq_funcionario_empresa'), f.codigo_funcionario, 2
  FROM korva_rh.funcionario f WHERE f.nome = 'MARIA APARECIDA DOS SANTOS' AND f.situacao = 'A';
INSERT INTO korva_rh.funcionario_subordinado (sequencial_subordinado, codigo_funcionario, codigo_subordinado, aprovacao_titulo)
SELECT nextval('korva_rh.sq_subordinado'), f.codigo_funcionario, b.codigo_funcionario, 0
  FROM korva_rh.funcionario f, korva_rh.funcionario b
 WHERE f.nome = 'MARIA APARECIDA DOS SANTOS' AND f.situacao = 'A' AND b.username = 'comprador';
INSERT INTO korva_rh.dependente (id_dependente, codigo_funcionario, id_nacionalidade, id_estado_civil, nome, cpf, data_nascimento,
                                 local_nascimento, grau_parentesco, depende_salario_familia, depende_imposto_renda,
                                 depende_plano_saude, sexo, uf, data_frequencia_escolar)
SELECT nextval('korva_rh.sq_dependente'), f.codigo_funcionario, 1, 1, d.nome, d.cpf, d.nascimento, 'CUIABÁ', d.grau, d.sf, 1, 1,
       d.sexo, 'MT', d.escola
  FROM korva_rh.funcionario f,
       (VALUES ('PEDRO HENRIQUE DOS SANTOS', '111.444.777-35', date '2014-04-11', '1', 1, 'M', date '2026-02-10'),
               ('JOANA DOS SANTOS', '390.533.447-05', date '2017-10-30', '1', 1, 'F', date '2026-02-10'),
               ('ANTÔNIO CARLOS DOS SANTOS', '153.509.460-56', date '1958-01-15', '2', 0, 'M', NULL))
         AS d (nome, cpf, nascimento, grau, sf, sexo, escola)
 WHERE f.nome = 'MARIA APARECIDA DOS SANTOS' AND f.situacao = 'A';
INSERT INTO korva_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario)
SELECT o.codigo_objeto_custo, f.codigo_funcionario
  FROM korva_ger.objeto_custo o, korva_rh.funcionario f
 WHERE f.nome = 'MARIA APARECIDA DOS SANTOS' AND f.situacao = 'A' AND o.ativo = 1
 ORDER BY o.codigo_objeto_custo LIMIT 2;

-- Her employee role link.
INSERT INTO korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
SELECT nextval('korva_ven.sq_relacionamento_entidade'), e.id_entidade, t.id_tipo_entidade
  FROM korva_ven.entidade e, korva_ven.tipo_entidade t
 WHERE e.nome = 'MARIA APARECIDA DOS SANTOS' AND t.codigo_tipo_entidade = 7;

-- The buyer keeps the employee role of the partners.
INSERT INTO korva_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade, permissao_cadastro, permissao_full, altera_cpf_cnpj)
SELECT s.id_setup_entidade, t.id_tipo_entidade, 1, 0, 0
  FROM korva_ven.setup_entidade s, korva_ven.tipo_entidade t
 WHERE s.username = 'COMPRADOR' AND t.codigo_tipo_entidade = 7;
