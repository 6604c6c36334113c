-- Staff rows complete: every column the employee and third party forms read
-- and write, the tables that hang on a staff row, the payroll look-ups and
-- parameters, and the guard that keeps rights in the administrators' hands.

-- Look-ups of the personal and payroll data: id, code where the payroll
-- keys them by one, description.
CREATE TABLE korva_rh.funcao (codigo_funcao bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.nacionalidade (id_nacionalidade bigint PRIMARY KEY, codigo_nacionalidade bigint NOT NULL UNIQUE,
                                     descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.cor_raca (id_cor_raca bigint PRIMARY KEY, codigo_cor_raca bigint NOT NULL UNIQUE, descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.estado_civil (id_estado_civil bigint PRIMARY KEY, codigo_estado_civil bigint NOT NULL UNIQUE,
                                    descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.tipo_folha (id_tipo_folha bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.sindicato (id_sindicato bigint PRIMARY KEY, nome varchar(150) NOT NULL);
CREATE TABLE korva_rh.tipo_funcionario (id_tipo_funcionario bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.cargo (id_cargo bigint PRIMARY KEY, descricao varchar(100) NOT NULL, numero_cbo varchar(10));
CREATE TABLE korva_rh.horario_trabalho (id_horario_trabalho bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.grau_instrucao (id_grau_instrucao bigint PRIMARY KEY, codigo_grau_instrucao bigint NOT NULL UNIQUE,
                                      descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.tipo_pagamento (id_tipo_pagamento bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.vinculo_empregaticio (id_vinculo_empregaticio bigint PRIMARY KEY,
                                            codigo_vinculo_empregaticio bigint NOT NULL UNIQUE, descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.jornada_trabalho (id_jornada_trabalho bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.fpas (id_fpas bigint PRIMARY KEY, codigo_fpas varchar(10) NOT NULL UNIQUE, descricao varchar(100) NOT NULL,
                            percentual numeric(7,2));
CREATE TABLE korva_rh.plano_saude (id_plano_saude bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.ocorrencia_sefip (id_ocorrencia_sefip bigint PRIMARY KEY, codigo_ocorrencia_sefip varchar(10) NOT NULL UNIQUE,
                                        descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.categoria_trabalhador (id_categoria_trabalhador bigint PRIMARY KEY,
                                             codigo_categoria_trabalhador varchar(10) NOT NULL, descricao varchar(150) NOT NULL);
CREATE TABLE korva_rh.caged (id_caged bigint PRIMARY KEY, codigo_caged varchar(10) NOT NULL UNIQUE, descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.causa_demissao (id_causa_demissao bigint PRIMARY KEY, codigo_causa_demissao varchar(10) NOT NULL,
                                      descricao varchar(100) NOT NULL);
CREATE TABLE korva_rh.tipo_aviso (id_tipo_aviso bigint PRIMARY KEY, descricao varchar(100) NOT NULL);
CREATE TABLE korva_fis.seguradora (id_seguradora bigint PRIMARY KEY, nome varchar(150) NOT NULL);

-- Payroll parameters per company.
CREATE TABLE korva_rh.parametro_folha (
  codigo_empresa            bigint  PRIMARY KEY REFERENCES korva_fis.empresa,
  permite_personalizar_fpas integer NOT NULL DEFAULT 0,
  id_fpas                   bigint  REFERENCES korva_rh.fpas
);
-- Sales parameters per company, as far as staff rows go.
CREATE TABLE IF NOT EXISTS korva_ven.parametros (codigo_empresa bigint PRIMARY KEY REFERENCES korva_fis.empresa);
ALTER TABLE korva_ven.parametros
  ADD COLUMN IF NOT EXISTS obrigatorio_motorista_cte integer NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS layout_exportacao_dados   integer;

ALTER TABLE korva.config_korva
  ADD COLUMN IF NOT EXISTS codigo_re_funcionario   varchar(1),
  ADD COLUMN IF NOT EXISTS codigo_funcao_motorista bigint;

ALTER TABLE korva_fis.conta_contabil ADD COLUMN IF NOT EXISTS ativa integer NOT NULL DEFAULT 1;
ALTER TABLE korva_ger.objeto_custo ADD COLUMN IF NOT EXISTS classificacao varchar(40);
CREATE INDEX IF NOT EXISTS objeto_custo_classificacao ON korva_ger.objeto_custo (classificacao) WHERE ativo = 1;

CREATE SEQUENCE korva_rh.sq_codigo_re;
CREATE SEQUENCE korva_rh.sq_funcionario_empresa;
CREATE SEQUENCE korva_rh.sq_subordinado;
CREATE SEQUENCE korva_rh.sq_dependente;
CREATE SEQUENCE korva_rh.sq_funcionario_arquivo;
CREATE SEQUENCE korva_ger.sq_objeto_funcionario;

-- The staff row. Flags are 0/1 (or their listed values), never empty: a flag
-- a statement leaves out is no right.
ALTER TABLE korva_rh.funcionario
  ADD COLUMN IF NOT EXISTS codigo_re                      bigint,
  ADD COLUMN IF NOT EXISTS referencia_numerica            bigint CHECK (referencia_numerica BETWEEN 0 AND 999999),
  ADD COLUMN IF NOT EXISTS codigo_funcao                  bigint REFERENCES korva_rh.funcao,
  ADD COLUMN IF NOT EXISTS codigo_objeto_custo            bigint REFERENCES korva_ger.objeto_custo,
  ADD COLUMN IF NOT EXISTS conta_contabil                 bigint REFERENCES korva_fis.conta_contabil,
  ADD COLUMN IF NOT EXISTS orgao_emissor_rg               varchar(20),
  ADD COLUMN IF NOT EXISTS data_emissao_rg                timestamp(0),
  ADD COLUMN IF NOT EXISTS uf_emissao_rg                  varchar(2),
  ADD COLUMN IF NOT EXISTS cnh                            varchar(20),
  ADD COLUMN IF NOT EXISTS data_validade_cnh              timestamp(0),
  ADD COLUMN IF NOT EXISTS numero_pis                     varchar(20),
  ADD COLUMN IF NOT EXISTS id_seguradora                  bigint,
  ADD COLUMN IF NOT EXISTS codigo_seguro                  varchar(30),
  ADD COLUMN IF NOT EXISTS data_vigencia_seguro           timestamp(0),
  ADD COLUMN IF NOT EXISTS foto                           bytea,
  ADD COLUMN IF NOT EXISTS nome_arquivo_foto              varchar(30),
  ADD COLUMN IF NOT EXISTS assinatura                     bytea,
  ADD COLUMN IF NOT EXISTS numero_carteira_trabalho       varchar(20),
  ADD COLUMN IF NOT EXISTS serie_carteira_trabalho        varchar(10),
  ADD COLUMN IF NOT EXISTS data_emissao_carteira          timestamp(0),
  ADD COLUMN IF NOT EXISTS uf_emissao_carteira            varchar(2),
  ADD COLUMN IF NOT EXISTS nome_pai                       varchar(150),
  ADD COLUMN IF NOT EXISTS nome_mae                       varchar(150),
  ADD COLUMN IF NOT EXISTS local_nascimento               varchar(100),
  ADD COLUMN IF NOT EXISTS uf_nascimento                  varchar(2),
  ADD COLUMN IF NOT EXISTS numero_carteira_reservista     varchar(20),
  ADD COLUMN IF NOT EXISTS categoria_reservista           varchar(10),
  ADD COLUMN IF NOT EXISTS titulo_eleitor                 varchar(20),
  ADD COLUMN IF NOT EXISTS zona_titulo_eleitor            varchar(10),
  ADD COLUMN IF NOT EXISTS secao_titulo_eleitor           varchar(10),
  ADD COLUMN IF NOT EXISTS data_chegada                   timestamp(0),
  ADD COLUMN IF NOT EXISTS casado_brasileiro              integer NOT NULL DEFAULT 0 CHECK (casado_brasileiro IN (0, 1)),
  ADD COLUMN IF NOT EXISTS naturalizado                   integer NOT NULL DEFAULT 0 CHECK (naturalizado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS nome_conjuge                   varchar(150),
  ADD COLUMN IF NOT EXISTS sexo                           varchar(1) CHECK (sexo IN ('F', 'M')),
  ADD COLUMN IF NOT EXISTS grupo_sanguineo                varchar(5),
  ADD COLUMN IF NOT EXISTS deficiente_fisico              integer NOT NULL DEFAULT 0 CHECK (deficiente_fisico IN (0, 1)),
  ADD COLUMN IF NOT EXISTS tipo_deficiencia               integer CHECK (tipo_deficiencia BETWEEN 1 AND 6),
  ADD COLUMN IF NOT EXISTS id_nacionalidade               bigint REFERENCES korva_rh.nacionalidade,
  ADD COLUMN IF NOT EXISTS id_nacionalidade_pai           bigint REFERENCES korva_rh.nacionalidade,
  ADD COLUMN IF NOT EXISTS id_nacionalidade_mae           bigint REFERENCES korva_rh.nacionalidade,
  ADD COLUMN IF NOT EXISTS id_cor_raca                    bigint REFERENCES korva_rh.cor_raca,
  ADD COLUMN IF NOT EXISTS id_estado_civil                bigint REFERENCES korva_rh.estado_civil,
  ADD COLUMN IF NOT EXISTS numero_registro                varchar(20),
  ADD COLUMN IF NOT EXISTS numero_chapeira                varchar(20),
  ADD COLUMN IF NOT EXISTS numero_cartao                  varchar(20),
  ADD COLUMN IF NOT EXISTS numero_folha                   varchar(20),
  ADD COLUMN IF NOT EXISTS conta_fgts                     varchar(20),
  ADD COLUMN IF NOT EXISTS codigo_banco_fgts              varchar(3),
  ADD COLUMN IF NOT EXISTS codigo_agencia_fgts            varchar(10),
  ADD COLUMN IF NOT EXISTS digito_agencia_fgts            varchar(2),
  ADD COLUMN IF NOT EXISTS digito_conta_fgts              varchar(2),
  ADD COLUMN IF NOT EXISTS id_tipo_folha                  bigint REFERENCES korva_rh.tipo_folha,
  ADD COLUMN IF NOT EXISTS id_sindicato                   bigint REFERENCES korva_rh.sindicato,
  ADD COLUMN IF NOT EXISTS id_tipo_funcionario            bigint REFERENCES korva_rh.tipo_funcionario,
  ADD COLUMN IF NOT EXISTS id_cargo                       bigint REFERENCES korva_rh.cargo,
  ADD COLUMN IF NOT EXISTS id_horario_trabalho            bigint REFERENCES korva_rh.horario_trabalho,
  ADD COLUMN IF NOT EXISTS id_grau_instrucao              bigint REFERENCES korva_rh.grau_instrucao,
  ADD COLUMN IF NOT EXISTS id_tipo_pagamento              bigint REFERENCES korva_rh.tipo_pagamento,
  ADD COLUMN IF NOT EXISTS codigo_banco                   varchar(3),
  ADD COLUMN IF NOT EXISTS codigo_agencia                 varchar(10),
  ADD COLUMN IF NOT EXISTS digito_agencia                 varchar(2),
  ADD COLUMN IF NOT EXISTS conta_bancaria                 varchar(20),
  ADD COLUMN IF NOT EXISTS digito_conta_bancaria          varchar(2),
  ADD COLUMN IF NOT EXISTS tipo_conta                     varchar(1) CHECK (tipo_conta IN ('C', 'P', 'S')),
  ADD COLUMN IF NOT EXISTS id_vinculo_empregaticio        bigint REFERENCES korva_rh.vinculo_empregaticio,
  ADD COLUMN IF NOT EXISTS id_jornada_trabalho            bigint REFERENCES korva_rh.jornada_trabalho,
  ADD COLUMN IF NOT EXISTS id_fpas                        bigint REFERENCES korva_rh.fpas,
  ADD COLUMN IF NOT EXISTS id_plano_saude                 bigint REFERENCES korva_rh.plano_saude,
  ADD COLUMN IF NOT EXISTS id_ocorrencia_sefip            bigint REFERENCES korva_rh.ocorrencia_sefip,
  ADD COLUMN IF NOT EXISTS id_categoria_trabalhador       bigint REFERENCES korva_rh.categoria_trabalhador,
  ADD COLUMN IF NOT EXISTS estagiario                     integer NOT NULL DEFAULT 0 CHECK (estagiario IN (0, 1)),
  ADD COLUMN IF NOT EXISTS salario                        numeric(15,2),
  ADD COLUMN IF NOT EXISTS data_admissao                  timestamp(0),
  ADD COLUMN IF NOT EXISTS id_caged_admissao              bigint REFERENCES korva_rh.caged,
  ADD COLUMN IF NOT EXISTS data_inicio_experiencia        timestamp(0),
  ADD COLUMN IF NOT EXISTS data_final_experiencia         timestamp(0),
  ADD COLUMN IF NOT EXISTS dias_primeiro_periodo          integer,
  ADD COLUMN IF NOT EXISTS dias_prorrogacao               integer,
  ADD COLUMN IF NOT EXISTS data_inicio_prorrogacao        timestamp(0),
  ADD COLUMN IF NOT EXISTS data_final_prorrogacao         timestamp(0),
  ADD COLUMN IF NOT EXISTS salario_contratual             numeric(15,2),
  ADD COLUMN IF NOT EXISTS aprendiz                       integer NOT NULL DEFAULT 0 CHECK (aprendiz IN (0, 1)),
  ADD COLUMN IF NOT EXISTS contribuicao_sindical_admissao integer NOT NULL DEFAULT 0 CHECK (contribuicao_sindical_admissao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS periodicidade_exame            integer CHECK (periodicidade_exame IN (6, 12)),
  ADD COLUMN IF NOT EXISTS data_ultimo_exame              timestamp(0),
  ADD COLUMN IF NOT EXISTS possui_adicional_periculosidad integer NOT NULL DEFAULT 0 CHECK (possui_adicional_periculosidad IN (0, 1)),
  ADD COLUMN IF NOT EXISTS possui_adicional_insalubridade integer NOT NULL DEFAULT 0 CHECK (possui_adicional_insalubridade IN (0, 1)),
  ADD COLUMN IF NOT EXISTS percentual_insalubridade       numeric(7,2),
  ADD COLUMN IF NOT EXISTS contribui_previdencia          integer NOT NULL DEFAULT 0 CHECK (contribui_previdencia IN (0, 1)),
  ADD COLUMN IF NOT EXISTS contribui_mensalidade          integer NOT NULL DEFAULT 0 CHECK (contribui_mensalidade IN (0, 1)),
  ADD COLUMN IF NOT EXISTS contribui_confederativa        integer NOT NULL DEFAULT 0 CHECK (contribui_confederativa IN (0, 1)),
  ADD COLUMN IF NOT EXISTS contribui_sindical             integer NOT NULL DEFAULT 0 CHECK (contribui_sindical IN (0, 1)),
  ADD COLUMN IF NOT EXISTS utiliza_vale_transporte        integer NOT NULL DEFAULT 0 CHECK (utiliza_vale_transporte IN (0, 1)),
  ADD COLUMN IF NOT EXISTS utiliza_vale_refeicao          integer NOT NULL DEFAULT 0 CHECK (utiliza_vale_refeicao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS recebe_cesta_basica            integer NOT NULL DEFAULT 0 CHECK (recebe_cesta_basica IN (0, 1)),
  ADD COLUMN IF NOT EXISTS recebe_adiantamento_salarial   integer NOT NULL DEFAULT 0 CHECK (recebe_adiantamento_salarial IN (0, 1)),
  ADD COLUMN IF NOT EXISTS recebe_hora_extra              integer NOT NULL DEFAULT 0 CHECK (recebe_hora_extra IN (0, 1)),
  ADD COLUMN IF NOT EXISTS recebe_gratificacao_funcao     integer NOT NULL DEFAULT 0 CHECK (recebe_gratificacao_funcao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS cartao_ponto_automatico        integer NOT NULL DEFAULT 0 CHECK (cartao_ponto_automatico IN (0, 1)),
  ADD COLUMN IF NOT EXISTS id_causa_demissao              bigint REFERENCES korva_rh.causa_demissao,
  ADD COLUMN IF NOT EXISTS data_aviso_previo              timestamp(0),
  ADD COLUMN IF NOT EXISTS id_tipo_aviso                  bigint REFERENCES korva_rh.tipo_aviso,
  ADD COLUMN IF NOT EXISTS id_caged_demissao              bigint REFERENCES korva_rh.caged,
  ADD COLUMN IF NOT EXISTS motivo_demissao                varchar(500),
  ADD COLUMN IF NOT EXISTS custo_hora_normal              numeric(15,2),
  ADD COLUMN IF NOT EXISTS custo_hora_extra               numeric(15,2),
  ADD COLUMN IF NOT EXISTS custo_hora_terceiro            numeric(15,2),
  ADD COLUMN IF NOT EXISTS tipo_funcionario               varchar(2),
  ADD COLUMN IF NOT EXISTS codigo_estabelecimento         bigint,
  ADD COLUMN IF NOT EXISTS codigo_secao                   bigint,
  ADD COLUMN IF NOT EXISTS gerente_vendas                 integer NOT NULL DEFAULT 0 CHECK (gerente_vendas IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_financeiro_matricula   integer NOT NULL DEFAULT 0 CHECK (alterar_financeiro_matricula IN (0, 1)),
  ADD COLUMN IF NOT EXISTS apontamento_bis                integer NOT NULL DEFAULT 0 CHECK (apontamento_bis IN (0, 1));
ALTER TABLE korva_rh.funcionario ALTER COLUMN situacao SET DEFAULT 'A';
CREATE INDEX funcionario_empresa_re ON korva_rh.funcionario (codigo_empresa, codigo_re);
CREATE INDEX funcionario_referencia ON korva_rh.funcionario (referencia_numerica) WHERE referencia_numerica IS NOT NULL;

-- Permission flags.
ALTER TABLE korva_rh.funcionario
  ADD COLUMN IF NOT EXISTS modo_alteracao_comissao        integer NOT NULL DEFAULT 0 CHECK (modo_alteracao_comissao IN (0, 1, 2)),
  ADD COLUMN IF NOT EXISTS visualizar_regioes             integer NOT NULL DEFAULT 0 CHECK (visualizar_regioes IN (0, 1)),
  ADD COLUMN IF NOT EXISTS liberar_venda                  integer NOT NULL DEFAULT 0 CHECK (liberar_venda IN (0, 1)),
  ADD COLUMN IF NOT EXISTS liberar_desconto               integer NOT NULL DEFAULT 0 CHECK (liberar_desconto IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualizar_pedidos             integer NOT NULL DEFAULT 0 CHECK (visualizar_pedidos IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_pedidos                integer NOT NULL DEFAULT 0 CHECK (alterar_pedidos IN (0, 1)),
  ADD COLUMN IF NOT EXISTS desbloqueio_tabela_preco       integer NOT NULL DEFAULT 0 CHECK (desbloqueio_tabela_preco IN (0, 1)),
  ADD COLUMN IF NOT EXISTS cancelar_pedido                integer NOT NULL DEFAULT 0 CHECK (cancelar_pedido IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_regiao_venda           integer NOT NULL DEFAULT 0 CHECK (alterar_regiao_venda IN (0, 1)),
  ADD COLUMN IF NOT EXISTS observacao_sigilosa            integer NOT NULL DEFAULT 0 CHECK (observacao_sigilosa IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_visualizar_comissao    integer NOT NULL DEFAULT 0 CHECK (permite_visualizar_comissao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualiza_frete_pedido         integer NOT NULL DEFAULT 0 CHECK (visualiza_frete_pedido IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualiza_perc_limite_pedido   integer NOT NULL DEFAULT 0 CHECK (visualiza_perc_limite_pedido IN (0, 1)),
  ADD COLUMN IF NOT EXISTS aprovacao_pedido               integer NOT NULL DEFAULT 0 CHECK (aprovacao_pedido IN (0, 1, 2, 3)),
  ADD COLUMN IF NOT EXISTS altera_pedido_aprovado         integer NOT NULL DEFAULT 0 CHECK (altera_pedido_aprovado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_desativar_validacao    integer NOT NULL DEFAULT 0 CHECK (permite_desativar_validacao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualiza_pedidos_usuario      integer NOT NULL DEFAULT 0 CHECK (visualiza_pedidos_usuario IN (0, 1)),
  ADD COLUMN IF NOT EXISTS libera_pedido_sem_sintegra     integer NOT NULL DEFAULT 0 CHECK (libera_pedido_sem_sintegra IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_incluir_agente         integer NOT NULL DEFAULT 0 CHECK (permite_incluir_agente IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_cliente_dev_romaneio   integer NOT NULL DEFAULT 0 CHECK (permite_cliente_dev_romaneio IN (0, 1)),
  ADD COLUMN IF NOT EXISTS libera_carregamento_divergente integer NOT NULL DEFAULT 0 CHECK (libera_carregamento_divergente IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_liberar_carga_exp      integer NOT NULL DEFAULT 0 CHECK (permite_liberar_carga_exp IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_prec_fora_fx_liberacao integer NOT NULL DEFAULT 0 CHECK (permite_prec_fora_fx_liberacao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_liberar_preco_venda    integer NOT NULL DEFAULT 0 CHECK (permite_liberar_preco_venda IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_reabrir_pedido         integer NOT NULL DEFAULT 0 CHECK (permite_reabrir_pedido IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_gerar_rom_tela_pedido  integer NOT NULL DEFAULT 0 CHECK (permite_gerar_rom_tela_pedido IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_desativar_cota         integer NOT NULL DEFAULT 0 CHECK (permite_desativar_cota IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualizar_titulo_pagar        integer NOT NULL DEFAULT 0 CHECK (visualizar_titulo_pagar IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualizar_titulo_receber      integer NOT NULL DEFAULT 0 CHECK (visualizar_titulo_receber IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_titulo                 integer NOT NULL DEFAULT 0 CHECK (alterar_titulo IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_parametro_financeiro   integer NOT NULL DEFAULT 0 CHECK (alterar_parametro_financeiro IN (0, 1)),
  ADD COLUMN IF NOT EXISTS aprovacao_pagamento            integer NOT NULL DEFAULT 0 CHECK (aprovacao_pagamento IN (0, 1)),
  ADD COLUMN IF NOT EXISTS aprovacao_modo                 varchar(1) NOT NULL DEFAULT 'N' CHECK (aprovacao_modo IN ('V', 'A', 'N')),
  ADD COLUMN IF NOT EXISTS libera_titulo_aprovacao        integer NOT NULL DEFAULT 0 CHECK (libera_titulo_aprovacao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS liberar_bloqueios              integer NOT NULL DEFAULT 0 CHECK (liberar_bloqueios IN (0, 1)),
  ADD COLUMN IF NOT EXISTS liberacao_modo                 varchar(1) NOT NULL DEFAULT 'N' CHECK (liberacao_modo IN ('C', 'E', 'F', 'I', 'N')),
  ADD COLUMN IF NOT EXISTS alterar_movimento_bancario     integer NOT NULL DEFAULT 0 CHECK (alterar_movimento_bancario IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_data_base_liquidacao   integer NOT NULL DEFAULT 0 CHECK (alterar_data_base_liquidacao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_distribuicao           integer NOT NULL DEFAULT 0 CHECK (alterar_distribuicao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_desfazer_remessa_banc  integer NOT NULL DEFAULT 0 CHECK (permite_desfazer_remessa_banc IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_excluir_instrucoes     integer NOT NULL DEFAULT 0 CHECK (permite_excluir_instrucoes IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_excluir_ocorrencia     integer NOT NULL DEFAULT 0 CHECK (permite_excluir_ocorrencia IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_excluir_distrib_fin    integer NOT NULL DEFAULT 0 CHECK (permite_excluir_distrib_fin IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_conta_bancario integer NOT NULL DEFAULT 0 CHECK (permite_alterar_conta_bancario IN (0, 1)),
  ADD COLUMN IF NOT EXISTS cancelar_liquidacao            integer NOT NULL DEFAULT 0 CHECK (cancelar_liquidacao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS ajustar_limite_cliente         integer NOT NULL DEFAULT 0 CHECK (ajustar_limite_cliente IN (0, 1)),
  ADD COLUMN IF NOT EXISTS perm_ajustar_limite_congelado  integer NOT NULL DEFAULT 0 CHECK (perm_ajustar_limite_congelado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_bloq_manual_cliente    integer NOT NULL DEFAULT 0 CHECK (permite_bloq_manual_cliente IN (0, 1)),
  ADD COLUMN IF NOT EXISTS liberar_expedicao              integer NOT NULL DEFAULT 0 CHECK (liberar_expedicao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS excluir_requisicao             integer NOT NULL DEFAULT 0 CHECK (excluir_requisicao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_expedicao_manual       integer NOT NULL DEFAULT 0 CHECK (permite_expedicao_manual IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualiza_peso_conta_corrente  integer NOT NULL DEFAULT 0 CHECK (visualiza_peso_conta_corrente IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_conta_corrente integer NOT NULL DEFAULT 0 CHECK (permite_alterar_conta_corrente IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualiza_criterio_expedicao   integer NOT NULL DEFAULT 0 CHECK (visualiza_criterio_expedicao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_empenho_solicit_compra integer NOT NULL DEFAULT 0 CHECK (alterar_empenho_solicit_compra IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_prorrogar_entr_venc    integer NOT NULL DEFAULT 0 CHECK (permite_prorrogar_entr_venc IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_requisicao     integer NOT NULL DEFAULT 0 CHECK (permite_alterar_requisicao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS req_todos_prod_almoxarifado    integer NOT NULL DEFAULT 0 CHECK (req_todos_prod_almoxarifado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_estorno_expedicao      integer NOT NULL DEFAULT 0 CHECK (permite_estorno_expedicao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_reabrir_req_produto    integer NOT NULL DEFAULT 0 CHECK (permite_reabrir_req_produto IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_estorno_fech_expedicao integer NOT NULL DEFAULT 0 CHECK (permite_estorno_fech_expedicao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS codbar_manual_expedicao        integer NOT NULL DEFAULT 0 CHECK (codbar_manual_expedicao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS codbar_manual_dev_fisica       integer CHECK (codbar_manual_dev_fisica IN (0, 1)),
  ADD COLUMN IF NOT EXISTS imprimir_etiqueta_desossa      integer NOT NULL DEFAULT 0 CHECK (imprimir_etiqueta_desossa IN (0, 1)),
  ADD COLUMN IF NOT EXISTS imprimir_etiqueta_miudos       integer NOT NULL DEFAULT 0 CHECK (imprimir_etiqueta_miudos IN (0, 1)),
  ADD COLUMN IF NOT EXISTS imprimir_etiqueta_tendal       integer NOT NULL DEFAULT 0 CHECK (imprimir_etiqueta_tendal IN (0, 1)),
  ADD COLUMN IF NOT EXISTS utiliza_peso_padrao            integer NOT NULL DEFAULT 0 CHECK (utiliza_peso_padrao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS encerrar_ordem_producao        integer NOT NULL DEFAULT 0 CHECK (encerrar_ordem_producao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_tara_produto   integer NOT NULL DEFAULT 0 CHECK (permite_alterar_tara_produto IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_pesagem_desossa_manual integer NOT NULL DEFAULT 0 CHECK (permite_pesagem_desossa_manual IN (0, 1)),
  ADD COLUMN IF NOT EXISTS pesagem_desossa_leitor         integer NOT NULL DEFAULT 0 CHECK (pesagem_desossa_leitor IN (0, 1)),
  ADD COLUMN IF NOT EXISTS pesagem_desossa_manual         integer NOT NULL DEFAULT 0 CHECK (pesagem_desossa_manual IN (0, 1)),
  ADD COLUMN IF NOT EXISTS imprimir_etiqueta_embutidos    integer NOT NULL DEFAULT 0 CHECK (imprimir_etiqueta_embutidos IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_pesagem_quarteio_man   integer NOT NULL DEFAULT 0 CHECK (permite_pesagem_quarteio_man IN (0, 1)),
  ADD COLUMN IF NOT EXISTS imprimir_etiq_industrializado  integer NOT NULL DEFAULT 0 CHECK (imprimir_etiq_industrializado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permitir_pesagem_desossa_aut   integer NOT NULL DEFAULT 0 CHECK (permitir_pesagem_desossa_aut IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_reimpressao_etiquetas  integer NOT NULL DEFAULT 0 CHECK (permite_reimpressao_etiquetas IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_imp_etq_man_brinco     integer NOT NULL DEFAULT 0 CHECK (permite_imp_etq_man_brinco IN (0, 1)),
  ADD COLUMN IF NOT EXISTS pesagem_produto_manual         integer NOT NULL DEFAULT 0 CHECK (pesagem_produto_manual IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_data_impressa  integer NOT NULL DEFAULT 0 CHECK (permite_alterar_data_impressa IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_lote_imp_eqta  integer NOT NULL DEFAULT 0 CHECK (permite_alterar_lote_imp_eqta IN (0, 1)),
  ADD COLUMN IF NOT EXISTS solicita_senha_altera_lote     integer NOT NULL DEFAULT 0 CHECK (solicita_senha_altera_lote IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_impressao_2_via        integer NOT NULL DEFAULT 0 CHECK (permite_impressao_2_via IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_montar_pallet_misto    integer NOT NULL DEFAULT 0 CHECK (permite_montar_pallet_misto IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_digit_manual_cracha    integer NOT NULL DEFAULT 0 CHECK (permite_digit_manual_cracha IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_enderecamento_manual   integer NOT NULL DEFAULT 0 CHECK (permite_enderecamento_manual IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_reorganizar_seq_abate  integer NOT NULL DEFAULT 0 CHECK (permite_reorganizar_seq_abate IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualiza_bens_patrimoniais    integer NOT NULL DEFAULT 0 CHECK (visualiza_bens_patrimoniais IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualiza_bens_equipamentos    integer NOT NULL DEFAULT 0 CHECK (visualiza_bens_equipamentos IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualiza_bens_veiculos        integer NOT NULL DEFAULT 0 CHECK (visualiza_bens_veiculos IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_cancelar_calculo_rh    integer NOT NULL DEFAULT 0 CHECK (permite_cancelar_calculo_rh IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_parametros_nfe integer NOT NULL DEFAULT 0 CHECK (permite_alterar_parametros_nfe IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_operacao_emissor_nfe   integer NOT NULL DEFAULT 0 CHECK (permite_operacao_emissor_nfe IN (0, 1)),
  ADD COLUMN IF NOT EXISTS modo_emissao_documento_edoc    varchar(1) NOT NULL DEFAULT 'I' CHECK (modo_emissao_documento_edoc IN ('V', 'I')),
  ADD COLUMN IF NOT EXISTS alterar_nota_saida             integer NOT NULL DEFAULT 0 CHECK (alterar_nota_saida IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_valor_nota             integer NOT NULL DEFAULT 0 CHECK (alterar_valor_nota IN (0, 1)),
  ADD COLUMN IF NOT EXISTS cte_permitir_faturar           integer NOT NULL DEFAULT 0 CHECK (cte_permitir_faturar IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permissao_ordem_compra_gado    integer NOT NULL DEFAULT 0 CHECK (permissao_ordem_compra_gado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS liberar_acerto                 integer NOT NULL DEFAULT 0 CHECK (liberar_acerto IN (0, 1)),
  ADD COLUMN IF NOT EXISTS imprimir_pesagem_carcaca       integer NOT NULL DEFAULT 0 CHECK (imprimir_pesagem_carcaca IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_liberar_pes_carcaca    integer NOT NULL DEFAULT 0 CHECK (permite_liberar_pes_carcaca IN (0, 1)),
  ADD COLUMN IF NOT EXISTS visualiza_rastreabilidade      integer NOT NULL DEFAULT 0 CHECK (visualiza_rastreabilidade IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_precos_lote    integer NOT NULL DEFAULT 0 CHECK (permite_alterar_precos_lote IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_acompanhar_peso_abate  integer NOT NULL DEFAULT 0 CHECK (permite_acompanhar_peso_abate IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_bloquear_propriedade   integer NOT NULL DEFAULT 0 CHECK (permite_bloquear_propriedade IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_programa_bonus         integer NOT NULL DEFAULT 0 CHECK (alterar_programa_bonus IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_pesomanual_recebimento integer NOT NULL DEFAULT 0 CHECK (permite_pesomanual_recebimento IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_recepcionar_especie    integer NOT NULL DEFAULT 0 CHECK (permite_recepcionar_especie IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_valor_negociado        integer NOT NULL DEFAULT 0 CHECK (alterar_valor_negociado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS cancelar_ordem_compra_gado     integer NOT NULL DEFAULT 0 CHECK (cancelar_ordem_compra_gado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS altera_tab_desconto_gado       integer NOT NULL DEFAULT 0 CHECK (altera_tab_desconto_gado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_baixa_carcaca_manual   integer NOT NULL DEFAULT 0 CHECK (permite_baixa_carcaca_manual IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_desfazer_frete_gado    integer NOT NULL DEFAULT 0 CHECK (permite_desfazer_frete_gado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_km_negociado   integer NOT NULL DEFAULT 0 CHECK (permite_alterar_km_negociado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_desativar_pistola_aut  integer NOT NULL DEFAULT 0 CHECK (permite_desativar_pistola_aut IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_encer_lote_acomp_abate integer NOT NULL DEFAULT 0 CHECK (permite_encer_lote_acomp_abate IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_pesagem_feto_manual    integer NOT NULL DEFAULT 0 CHECK (permite_pesagem_feto_manual IN (0, 1)),
  ADD COLUMN IF NOT EXISTS aprovacao_orcamento            varchar(1) NOT NULL DEFAULT 'N' CHECK (aprovacao_orcamento IN ('V', 'A', 'N')),
  ADD COLUMN IF NOT EXISTS peso_manual                    integer NOT NULL DEFAULT 0 CHECK (peso_manual IN (0, 1)),
  ADD COLUMN IF NOT EXISTS obriga_numero_caixa_recepcao   integer NOT NULL DEFAULT 0 CHECK (obriga_numero_caixa_recepcao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_lancamento_contabil    integer NOT NULL DEFAULT 0 CHECK (alterar_lancamento_contabil IN (0, 1)),
  ADD COLUMN IF NOT EXISTS imprime_recepcao_produto       integer NOT NULL DEFAULT 0 CHECK (imprime_recepcao_produto IN (0, 1)),
  ADD COLUMN IF NOT EXISTS liberar_requisicao_epi         integer NOT NULL DEFAULT 0 CHECK (liberar_requisicao_epi IN (0, 1)),
  ADD COLUMN IF NOT EXISTS encerrar_item_expedicao        integer NOT NULL DEFAULT 0 CHECK (encerrar_item_expedicao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permitir_pesagem_recepcao_aut  integer NOT NULL DEFAULT 0 CHECK (permitir_pesagem_recepcao_aut IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_estornar_recepcao      integer NOT NULL DEFAULT 0 CHECK (permite_estornar_recepcao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_efetivar_pre_cad_entid integer NOT NULL DEFAULT 0 CHECK (permite_efetivar_pre_cad_entid IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_ajuste_tolerancia      integer NOT NULL DEFAULT 0 CHECK (permite_ajuste_tolerancia IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_encerrar_romaneio_exp  integer NOT NULL DEFAULT 0 CHECK (permite_encerrar_romaneio_exp IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_inf_qtde_ganchos_roman integer NOT NULL DEFAULT 0 CHECK (permite_inf_qtde_ganchos_roman IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_inf_qtde_pallet_roman  integer NOT NULL DEFAULT 0 CHECK (permite_inf_qtde_pallet_roman IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_bloquear_entidade      integer NOT NULL DEFAULT 0 CHECK (permite_bloquear_entidade IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_desbloquear_entidade   integer NOT NULL DEFAULT 0 CHECK (permite_desbloquear_entidade IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_desfazer_dev_pedido    integer NOT NULL DEFAULT 0 CHECK (permite_desfazer_dev_pedido IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_fechamento_frete_venda integer NOT NULL DEFAULT 0 CHECK (permite_fechamento_frete_venda IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_tabela_pauta   integer NOT NULL DEFAULT 0 CHECK (permite_alterar_tabela_pauta IN (0, 1)),
  ADD COLUMN IF NOT EXISTS alterar_valor_dev_nf_saida     integer NOT NULL DEFAULT 0 CHECK (alterar_valor_dev_nf_saida IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_rom_integrado  integer NOT NULL DEFAULT 0 CHECK (permite_alterar_rom_integrado IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_alterar_dados_seguro   integer NOT NULL DEFAULT 0 CHECK (permite_alterar_dados_seguro IN (0, 1)),
  ADD COLUMN IF NOT EXISTS altera_balancao                integer NOT NULL DEFAULT 0 CHECK (altera_balancao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS verifica_estoque               integer NOT NULL DEFAULT 0 CHECK (verifica_estoque IN (0, 1)),
  ADD COLUMN IF NOT EXISTS permite_estornar_producao      integer NOT NULL DEFAULT 0 CHECK (permite_estornar_producao IN (0, 1)),
  ADD COLUMN IF NOT EXISTS estornar_producao_leitor       integer NOT NULL DEFAULT 0 CHECK (estornar_producao_leitor IN (0, 1)),
  ADD COLUMN IF NOT EXISTS estornar_producao_manual       integer NOT NULL DEFAULT 0 CHECK (estornar_producao_manual IN (0, 1)),
  ADD COLUMN IF NOT EXISTS cte_permitir_lancar_desconto   integer NOT NULL DEFAULT 0 CHECK (cte_permitir_lancar_desconto IN (0, 1));

-- The staff row's company index had the name of the further-companies table.
ALTER INDEX korva_rh.funcionario_empresa RENAME TO funcionario_codigo_empresa;

-- Further companies, subordinates, cost objects, dependants and attached
-- files of a staff row.
CREATE TABLE korva_rh.funcionario_empresa (
  sequencial_funcionario_empresa bigint PRIMARY KEY,
  codigo_funcionario             bigint NOT NULL REFERENCES korva_rh.funcionario ON DELETE CASCADE,
  codigo_empresa                 bigint NOT NULL REFERENCES korva_fis.empresa,
  CONSTRAINT rh0586_0008 UNIQUE (codigo_funcionario, codigo_empresa)
);
CREATE TABLE korva_rh.funcionario_subordinado (
  sequencial_subordinado bigint  PRIMARY KEY,
  codigo_funcionario     bigint  NOT NULL REFERENCES korva_rh.funcionario ON DELETE CASCADE,
  codigo_subordinado     bigint  NOT NULL,
  aprovacao_titulo       integer NOT NULL DEFAULT 0 CHECK (aprovacao_titulo IN (0, 1)),
  CONSTRAINT rh0487_0001 UNIQUE (codigo_funcionario, codigo_subordinado)
);
ALTER TABLE korva_ger.objeto_custo_funcionario
  ADD COLUMN IF NOT EXISTS sequencial_objeto_funcionario bigint NOT NULL DEFAULT nextval('korva_ger.sq_objeto_funcionario');
CREATE INDEX IF NOT EXISTS objeto_custo_funcionario_func ON korva_ger.objeto_custo_funcionario (codigo_funcionario);
CREATE TABLE korva_rh.dependente (
  id_dependente           bigint       PRIMARY KEY,
  codigo_funcionario      bigint       NOT NULL REFERENCES korva_rh.funcionario ON DELETE CASCADE,
  id_nacionalidade        bigint       REFERENCES korva_rh.nacionalidade,
  id_estado_civil         bigint       REFERENCES korva_rh.estado_civil,
  nome                    varchar(150) NOT NULL,
  cpf                     varchar(14),
  data_nascimento         timestamp(0),
  local_nascimento        varchar(100),
  data_entrega_certidao   timestamp(0),
  grau_parentesco         varchar(1)   CHECK (grau_parentesco BETWEEN '1' AND '9'),
  depende_salario_familia integer      NOT NULL DEFAULT 0 CHECK (depende_salario_familia IN (0, 1)),
  depende_imposto_renda   integer      NOT NULL DEFAULT 0 CHECK (depende_imposto_renda IN (0, 1)),
  depende_plano_saude     integer      NOT NULL DEFAULT 0 CHECK (depende_plano_saude IN (0, 1)),
  cartorio                varchar(100),
  numero_registro         varchar(20),
  numero_livro            varchar(20),
  numero_folha            varchar(20),
  sexo                    varchar(1)   CHECK (sexo IN ('F', 'M')),
  uf                      varchar(2),
  data_frequencia_escolar timestamp(0),
  data_ultima_vacinacao   timestamp(0)
);
CREATE INDEX dependente_funcionario ON korva_rh.dependente (codigo_funcionario);
-- ID_FUNCIONARIO holds the partner's code: every staff row of a partner shares the list.
CREATE TABLE korva_rh.funcionario_arquivo (
  id_funcionario_arquivo bigint       PRIMARY KEY,
  id_funcionario         bigint       NOT NULL,
  descricao              varchar(255) NOT NULL,
  arquivo                bytea,
  data_criacao           timestamp(0)
);
CREATE INDEX funcionario_arquivo_funcionario ON korva_rh.funcionario_arquivo (id_funcionario);

-- The permission flags and what a new row of each kind receives.
CREATE TABLE korva_rh.permissao_funcionario (
  coluna    varchar(30) PRIMARY KEY,
  padrao_pr varchar(1),
  padrao_tr varchar(1)
);
INSERT INTO korva_rh.permissao_funcionario (coluna, padrao_pr, padrao_tr) VALUES
  ('modo_alteracao_comissao', '2', '2'),
  ('visualizar_regioes', '0', '0'),
  ('liberar_venda', '0', '0'),
  ('liberar_desconto', '0', '0'),
  ('visualizar_pedidos', '0', '0'),
  ('alterar_pedidos', '0', '0'),
  ('desbloqueio_tabela_preco', '0', '0'),
  ('cancelar_pedido', '0', '0'),
  ('alterar_regiao_venda', '0', '0'),
  ('observacao_sigilosa', '0', '0'),
  ('permite_visualizar_comissao', '0', '0'),
  ('visualiza_frete_pedido', '0', '0'),
  ('visualiza_perc_limite_pedido', '0', '0'),
  ('aprovacao_pedido', '0', '0'),
  ('altera_pedido_aprovado', '0', '0'),
  ('permite_desativar_validacao', '0', '0'),
  ('visualiza_pedidos_usuario', '1', '0'),
  ('libera_pedido_sem_sintegra', '0', '0'),
  ('permite_incluir_agente', '1', '0'),
  ('permite_cliente_dev_romaneio', '0', '0'),
  ('libera_carregamento_divergente', '0', '0'),
  ('permite_liberar_carga_exp', '0', '0'),
  ('permite_prec_fora_fx_liberacao', '0', '0'),
  ('permite_liberar_preco_venda', '0', '0'),
  ('permite_reabrir_pedido', '1', '0'),
  ('permite_gerar_rom_tela_pedido', '1', '0'),
  ('permite_desativar_cota', '0', '0'),
  ('visualizar_titulo_pagar', '0', '0'),
  ('visualizar_titulo_receber', '0', '0'),
  ('alterar_titulo', '0', '0'),
  ('alterar_parametro_financeiro', '0', '0'),
  ('aprovacao_pagamento', '0', '0'),
  ('aprovacao_modo', 'N', 'N'),
  ('libera_titulo_aprovacao', '0', '0'),
  ('liberar_bloqueios', '0', '0'),
  ('liberacao_modo', 'N', 'N'),
  ('alterar_movimento_bancario', '0', '0'),
  ('alterar_data_base_liquidacao', '0', '0'),
  ('alterar_distribuicao', '0', '0'),
  ('permite_desfazer_remessa_banc', '0', '0'),
  ('permite_excluir_instrucoes', '0', '0'),
  ('permite_excluir_ocorrencia', '0', '0'),
  ('permite_excluir_distrib_fin', '0', '0'),
  ('permite_alterar_conta_bancario', '0', '0'),
  ('cancelar_liquidacao', '0', '0'),
  ('ajustar_limite_cliente', '0', '0'),
  ('perm_ajustar_limite_congelado', '0', '0'),
  ('permite_bloq_manual_cliente', '0', '0'),
  ('liberar_expedicao', '0', '0'),
  ('excluir_requisicao', '0', '0'),
  ('permite_expedicao_manual', '0', '0'),
  ('visualiza_peso_conta_corrente', '0', '0'),
  ('permite_alterar_conta_corrente', '0', '0'),
  ('visualiza_criterio_expedicao', '0', '0'),
  ('alterar_empenho_solicit_compra', '0', '0'),
  ('permite_prorrogar_entr_venc', '0', '0'),
  ('permite_alterar_requisicao', '0', '0'),
  ('req_todos_prod_almoxarifado', '0', '0'),
  ('permite_estorno_expedicao', '0', '0'),
  ('permite_reabrir_req_produto', '1', '1'),
  ('permite_estorno_fech_expedicao', '0', '0'),
  ('codbar_manual_expedicao', '0', '0'),
  ('codbar_manual_dev_fisica', NULL, NULL),
  ('imprimir_etiqueta_desossa', '0', '0'),
  ('imprimir_etiqueta_miudos', '0', '0'),
  ('imprimir_etiqueta_tendal', '0', '0'),
  ('utiliza_peso_padrao', '0', '0'),
  ('encerrar_ordem_producao', '0', '0'),
  ('permite_alterar_tara_produto', '0', '0'),
  ('permite_pesagem_desossa_manual', '0', '0'),
  ('pesagem_desossa_leitor', '0', '0'),
  ('pesagem_desossa_manual', '0', '0'),
  ('imprimir_etiqueta_embutidos', '0', '0'),
  ('permite_pesagem_quarteio_man', '0', '0'),
  ('imprimir_etiq_industrializado', '0', '0'),
  ('permitir_pesagem_desossa_aut', '0', '0'),
  ('permite_reimpressao_etiquetas', '0', '0'),
  ('permite_imp_etq_man_brinco', '0', '0'),
  ('pesagem_produto_manual', '0', '0'),
  ('permite_alterar_data_impressa', '1', '0'),
  ('permite_alterar_lote_imp_eqta', '0', '0'),
  ('solicita_senha_altera_lote', '0', '0'),
  ('permite_impressao_2_via', '0', '0'),
  ('permite_montar_pallet_misto', '0', '0'),
  ('permite_digit_manual_cracha', '0', '0'),
  ('permite_enderecamento_manual', '0', '0'),
  ('permite_reorganizar_seq_abate', '0', '0'),
  ('visualiza_bens_patrimoniais', '0', '0'),
  ('visualiza_bens_equipamentos', '0', '0'),
  ('visualiza_bens_veiculos', '0', '0'),
  ('permite_cancelar_calculo_rh', '0', '0'),
  ('permite_alterar_parametros_nfe', '0', '0'),
  ('permite_operacao_emissor_nfe', '0', '0'),
  ('modo_emissao_documento_edoc', 'I', 'I'),
  ('alterar_nota_saida', '0', '0'),
  ('alterar_valor_nota', '0', '0'),
  ('cte_permitir_faturar', '1', '0'),
  ('permissao_ordem_compra_gado', '0', '0'),
  ('liberar_acerto', '0', '0'),
  ('imprimir_pesagem_carcaca', '0', '0'),
  ('permite_liberar_pes_carcaca', '0', '0'),
  ('visualiza_rastreabilidade', '0', '0'),
  ('permite_alterar_precos_lote', '0', '0'),
  ('permite_acompanhar_peso_abate', '0', '0'),
  ('permite_bloquear_propriedade', '0', '0'),
  ('alterar_programa_bonus', '0', '0'),
  ('permite_pesomanual_recebimento', '0', '0'),
  ('permite_recepcionar_especie', '0', '0'),
  ('alterar_valor_negociado', '0', '0'),
  ('cancelar_ordem_compra_gado', '1', '0'),
  ('altera_tab_desconto_gado', '0', '0'),
  ('permite_baixa_carcaca_manual', '0', '0'),
  ('permite_desfazer_frete_gado', '0', '0'),
  ('permite_alterar_km_negociado', '1', '0'),
  ('permite_desativar_pistola_aut', '0', '0'),
  ('permite_encer_lote_acomp_abate', '0', '0'),
  ('permite_pesagem_feto_manual', '0', '0'),
  ('aprovacao_orcamento', 'N', 'N'),
  ('peso_manual', '0', '0'),
  ('obriga_numero_caixa_recepcao', '0', '0'),
  ('alterar_lancamento_contabil', '0', '0'),
  ('imprime_recepcao_produto', '0', '0'),
  ('liberar_requisicao_epi', '0', '0'),
  ('encerrar_item_expedicao', '0', '0'),
  ('permitir_pesagem_recepcao_aut', '0', '0'),
  ('permite_estornar_recepcao', '0', '0'),
  ('permite_efetivar_pre_cad_entid', '0', '0'),
  ('permite_ajuste_tolerancia', '0', '0'),
  ('permite_encerrar_romaneio_exp', '0', '0'),
  ('permite_inf_qtde_ganchos_roman', '1', '1'),
  ('permite_inf_qtde_pallet_roman', '1', '1'),
  ('permite_bloquear_entidade', '0', '0'),
  ('permite_desbloquear_entidade', '0', '0'),
  ('permite_desfazer_dev_pedido', '0', '0'),
  ('permite_fechamento_frete_venda', '0', '0'),
  ('permite_alterar_tabela_pauta', '0', '0'),
  ('alterar_valor_dev_nf_saida', '0', '0'),
  ('permite_alterar_rom_integrado', '0', '0'),
  ('permite_alterar_dados_seguro', '0', '0'),
  ('altera_balancao', '0', '0'),
  ('verifica_estoque', '0', '0'),
  ('permite_estornar_producao', '0', '0'),
  ('estornar_producao_leitor', '0', '0'),
  ('estornar_producao_manual', '0', '0'),
  ('cte_permitir_lancar_desconto', '0', '0');

-- Rights are given by administrators only. Through the application role a
-- change keeps the flags and the login name as stored (clearing the name of
-- a dismissed row passes), and a new row gets its kind's defaults and no
-- login name. Administrators, the owner and the loader are not held.
CREATE FUNCTION korva_rh.guarda_permissoes_funcionario()
RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  fixos jsonb;
BEGIN
  IF pg_has_role(current_user, 'korva_admin', 'USAGE')
     OR pg_has_role(current_user, (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = TG_RELID), 'USAGE') THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    SELECT coalesce(jsonb_object_agg(p.coluna, o.value), '{}') INTO fixos
      FROM korva_rh.permissao_funcionario p
      JOIN jsonb_each(to_jsonb(OLD)) o ON o.key = p.coluna;
    IF NOT (NEW.username IS NULL AND NEW.situacao = 'D') THEN
      fixos := fixos || jsonb_build_object('username', OLD.username);
    END IF;
  ELSE
    SELECT coalesce(jsonb_object_agg(p.coluna, CASE WHEN NEW.tipo = 'TR' THEN p.padrao_tr ELSE p.padrao_pr END), '{}')
      INTO fixos
      FROM korva_rh.permissao_funcionario p;
    fixos := fixos || jsonb_build_object('username', NULL);
  END IF;
  NEW := jsonb_populate_record(NEW, fixos);
  RETURN NEW;
END
$$;
CREATE TRIGGER funcionario_permissoes BEFORE INSERT OR UPDATE ON korva_rh.funcionario
  FOR EACH ROW EXECUTE FUNCTION korva_rh.guarda_permissoes_funcionario();

-- The application role keeps staff rows (the guard above holds the rights);
-- the flag catalogue is read, never written, by it.
GRANT INSERT, UPDATE, DELETE ON korva_rh.funcionario TO korva_user;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON korva_rh.permissao_funcionario FROM korva_user, PUBLIC;
GRANT SELECT ON korva_rh.permissao_funcionario TO korva_user;

-- 1 when the PIS/PASEP number's check digit is right, else 0.
CREATE FUNCTION korva.valida_pis(p_pis text)
RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  d    text := regexp_replace(coalesce(p_pis, ''), '[^0-9]', '', 'g');
  peso int[] := ARRAY[3, 2, 9, 8, 7, 6, 5, 4, 3, 2];
  soma int := 0;
  dv   int;
BEGIN
  IF length(d) <> 11 OR d = repeat(substr(d, 1, 1), 11) THEN
    RETURN 0;
  END IF;
  FOR i IN 1..10 LOOP
    soma := soma + substr(d, i, 1)::int * peso[i];
  END LOOP;
  dv := 11 - soma % 11;
  IF dv >= 10 THEN dv := 0; END IF;
  RETURN CASE WHEN dv = substr(d, 11, 1)::int THEN 1 ELSE 0 END;
END
$$;

-- The depth of a cost object in its classification ("1.02.003" is 2).
CREATE SCHEMA IF NOT EXISTS pkg_objeto_custo_funcionario;
CREATE FUNCTION pkg_objeto_custo_funcionario.nivel(p_classificacao text)
RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(length(p_classificacao) - length(replace(p_classificacao, '.', '')), 0);
$$;

-- Copies one staff row's payroll data onto another; the caller commits.
CREATE SCHEMA IF NOT EXISTS pkg_funcionario;
CREATE FUNCTION pkg_funcionario.copiar_dados_funcionario(p_funcionario_origem numeric, p_funcionario_destino numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  UPDATE korva_rh.funcionario d
     SET (id_tipo_folha, id_sindicato, id_tipo_funcionario, id_cargo, id_horario_trabalho, id_grau_instrucao,
          id_tipo_pagamento, codigo_banco, codigo_agencia, digito_agencia, conta_bancaria, digito_conta_bancaria,
          tipo_conta, id_vinculo_empregaticio, id_jornada_trabalho, id_fpas, id_plano_saude, id_ocorrencia_sefip,
          id_categoria_trabalhador, estagiario, salario, periodicidade_exame, possui_adicional_periculosidad,
          possui_adicional_insalubridade, percentual_insalubridade, contribui_previdencia, contribui_mensalidade,
          contribui_confederativa, contribui_sindical, utiliza_vale_transporte, utiliza_vale_refeicao,
          recebe_cesta_basica, recebe_adiantamento_salarial, recebe_hora_extra, recebe_gratificacao_funcao,
          cartao_ponto_automatico)
       = (SELECT id_tipo_folha, id_sindicato, id_tipo_funcionario, id_cargo, id_horario_trabalho, id_grau_instrucao,
                 id_tipo_pagamento, codigo_banco, codigo_agencia, digito_agencia, conta_bancaria, digito_conta_bancaria,
                 tipo_conta, id_vinculo_empregaticio, id_jornada_trabalho, id_fpas, id_plano_saude, id_ocorrencia_sefip,
                 id_categoria_trabalhador, estagiario, salario, periodicidade_exame, possui_adicional_periculosidad,
                 possui_adicional_insalubridade, percentual_insalubridade, contribui_previdencia, contribui_mensalidade,
                 contribui_confederativa, contribui_sindical, utiliza_vale_transporte, utiliza_vale_refeicao,
                 recebe_cesta_basica, recebe_adiantamento_salarial, recebe_hora_extra, recebe_gratificacao_funcao,
                 cartao_ponto_automatico
            FROM korva_rh.funcionario o WHERE o.codigo_funcionario = p_funcionario_origem::bigint)
   WHERE d.codigo_funcionario = p_funcionario_destino::bigint
     AND EXISTS (SELECT 1 FROM korva_rh.funcionario o WHERE o.codigo_funcionario = p_funcionario_origem::bigint);
END
$$;
DO $$
DECLARE
  s text;
BEGIN
  FOREACH s IN ARRAY ARRAY['pkg_objeto_custo_funcionario', 'pkg_funcionario']
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO korva_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO korva_user', s);
  END LOOP;
END
$$;
