/*
 * Keeps the catalogue of staff permissions as plain data: every entry ties a column name to its
 * place and caption on screen, the values it may take and its default. One table is the source for
 * the rest, since the lookup by column, the default for third parties and the list of column names
 * all walk or receive its entries. The sub-tab names and the approval captions are separate lists
 * that nothing here derives from the table, so they have to be kept in step by hand. Table and
 * lists are built on first use and constant afterwards, so the functions can be called in any
 * order.
 */
#include "partners/staff/Permissoes.h"

using namespace Qt::StringLiterals;

namespace korva::partners::staff {

// Hands out the single shared table by reference. The local static is built on the first call, and
// the language guarantees that this happens once even if several threads arrive together. Because
// the vector is const it never grows or reallocates, so the entries keep their addresses, which is
// what lets PermissaoPorColuna return a pointer into it. Callers do not own the entries and must
// not delete them. They also must not use them from code that runs after static objects have been
// destroyed at program exit.
const std::vector<Permissao>& Permissoes()
{
    // Each row fills the members by position, so their order must not change. In Opcoes rows the
    // captions and the values are parallel lists: in APROVACAO_PEDIDO the third caption,
    // "Comercial", stands beside the third value, "2", and in LIBERACAO_MODO the fourth, "Fiscal",
    // stands beside "I". Adding or moving a caption therefore means doing the same to its value.
    // Marca rows have no captions and carry exactly two values, "1" and "0", except
    // MODO_EMISSAO_DOCUMENTO_EDOC, which has "V" and "I" and so cannot be handled as a number.
    static const std::vector<Permissao> p = {
        {u"MODO_ALTERACAO_COMISSAO"_s, u"Vendas"_s, u""_s, u"Alterar Comissão"_s, TipoPermissao::Opcoes, {u"Para Cima"_s, u"Para Baixo"_s, u"Ambos"_s}, {u"0"_s, u"1"_s, u"2"_s}, QVariant(2)},
        {u"VISUALIZAR_REGIOES"_s, u"Vendas"_s, u""_s, u"Visualizar todas as Regiões de venda"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"LIBERAR_VENDA"_s, u"Vendas"_s, u""_s, u"Permite Liberar Venda"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"LIBERAR_DESCONTO"_s, u"Vendas"_s, u""_s, u"Permite Liberar Desconto"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZAR_PEDIDOS"_s, u"Vendas"_s, u""_s, u"Permite Visualizar Pedidos de todas Regiões de Venda"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_PEDIDOS"_s, u"Vendas"_s, u""_s, u"Permite Alterar os Pedidos enviados para a Expedição"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"DESBLOQUEIO_TABELA_PRECO"_s, u"Vendas"_s, u""_s, u"Permite Desbloquear Tabela Preço"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"CANCELAR_PEDIDO"_s, u"Vendas"_s, u""_s, u"Permite Cancelar Pedidos/Notas"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_REGIAO_VENDA"_s, u"Vendas"_s, u""_s, u"Permite Alterar Região de Venda"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"OBSERVACAO_SIGILOSA"_s, u"Vendas"_s, u""_s, u"Permite ver Observação de Sigilo no Pedido"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_VISUALIZAR_COMISSAO"_s, u"Vendas"_s, u""_s, u"Permite Visualizar Comissão"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZA_FRETE_PEDIDO"_s, u"Vendas"_s, u""_s, u"Permite Visualizar Tipo Frete Pedido"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZA_PERC_LIMITE_PEDIDO"_s, u"Vendas"_s, u""_s, u"Permite Visualizar Percentual do Limite do Pedido"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"APROVACAO_PEDIDO"_s, u"Vendas"_s, u""_s, u"Permitir Aprovar Pedidos"_s, TipoPermissao::Opcoes, {u"Não"_s, u"Financeiro"_s, u"Comercial"_s, u"Ambas"_s}, {u"0"_s, u"1"_s, u"2"_s, u"3"_s}, QVariant(0)},
        {u"ALTERA_PEDIDO_APROVADO"_s, u"Vendas"_s, u""_s, u"Permite Alterar Pedido Aprovado"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_DESATIVAR_VALIDACAO"_s, u"Vendas"_s, u""_s, u"Permitir Desativar Validação da Ordem Venda"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZA_PEDIDOS_USUARIO"_s, u"Vendas"_s, u""_s, u"Visualizar Pedidos somente do Usuário"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"LIBERA_PEDIDO_SEM_SINTEGRA"_s, u"Vendas"_s, u""_s, u"Permitir Liberar Pedidos Sem Consulta de Sintegra"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_INCLUIR_AGENTE"_s, u"Vendas"_s, u""_s, u"Permite Alterar / Incluir Agentes de Vendas nos Clientes"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"PERMITE_CLIENTE_DEV_ROMANEIO"_s, u"Vendas"_s, u""_s, u"Permite incluir Cliente Inadimplente na montagem de Romaneio"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"LIBERA_CARREGAMENTO_DIVERGENTE"_s, u"Vendas"_s, u""_s, u"Permite Liberar Carregamento com Peso Divergente"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_LIBERAR_CARGA_EXP"_s, u"Vendas"_s, u""_s, u"Permite Liberar Carregamento com Carga Superior a Capacidade do Veículo"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_PREC_FORA_FX_LIBERACAO"_s, u"Vendas"_s, u""_s, u"Permite Liberar Preços Fora da Faixa de Liberação (Sujeito a Aprovação do Pedido)"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_LIBERAR_PRECO_VENDA"_s, u"Vendas"_s, u""_s, u"Permite Liberar Preço de Venda"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_REABRIR_PEDIDO"_s, u"Vendas"_s, u""_s, u"Permite Reabrir Pedido"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"PERMITE_GERAR_ROM_TELA_PEDIDO"_s, u"Vendas"_s, u""_s, u"Permite gerar Romaneio através das telas de Digitação de Pedido"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"PERMITE_DESATIVAR_COTA"_s, u"Vendas"_s, u""_s, u"Permite Desativar Cota de Faturamento"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZAR_TITULO_PAGAR"_s, u"Financeiro"_s, u""_s, u"Visualizar Todos Títulos a Pagar"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZAR_TITULO_RECEBER"_s, u"Financeiro"_s, u""_s, u"Visualizar Todos Títulos a Receber"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_TITULO"_s, u"Financeiro"_s, u""_s, u"Alterar Títulos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_PARAMETRO_FINANCEIRO"_s, u"Financeiro"_s, u""_s, u"Alterar Parâmetros Financeiros"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"APROVACAO_PAGAMENTO"_s, u"Financeiro"_s, u""_s, u"Permite aprovar Títulos a Pagar"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"APROVACAO_MODO"_s, u"Financeiro"_s, u""_s, u"Modo"_s, TipoPermissao::Opcoes, {u"Visto"_s, u"Aprovação"_s}, {u"V"_s, u"A"_s}, QVariant(u"N"_s)},
        {u"LIBERA_TITULO_APROVACAO"_s, u"Financeiro"_s, u""_s, u"Cancelar Visto e Aprovação de Títulos a Pagar, Instruções e Movimentos Bancários"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"LIBERAR_BLOQUEIOS"_s, u"Financeiro"_s, u""_s, u"Permite Liberar Bloqueios"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"LIBERACAO_MODO"_s, u"Financeiro"_s, u""_s, u"Modo"_s, TipoPermissao::Opcoes, {u"Contábil"_s, u"Estoque"_s, u"Financeiro"_s, u"Fiscal"_s}, {u"C"_s, u"E"_s, u"F"_s, u"I"_s}, QVariant(u"N"_s)},
        {u"ALTERAR_MOVIMENTO_BANCARIO"_s, u"Financeiro"_s, u""_s, u"Permite Alterar Vencimento de Movimentação Bancária de Pagamentos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_DATA_BASE_LIQUIDACAO"_s, u"Financeiro"_s, u""_s, u"Permite Alterar Data Base na Liquidação de Títulos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_DISTRIBUICAO"_s, u"Financeiro"_s, u""_s, u"Permite Alterar Distribuição em Títulos Vistados e Aprovados"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_DESFAZER_REMESSA_BANC"_s, u"Financeiro"_s, u""_s, u"Permite Desfazer Remessa Bancária"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_EXCLUIR_INSTRUCOES"_s, u"Financeiro"_s, u""_s, u"Permite Excluir Instruções de Títulos a Receber"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_EXCLUIR_OCORRENCIA"_s, u"Financeiro"_s, u""_s, u"Permite Excluir Ocorrências de Títulos a Pagar"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_EXCLUIR_DISTRIB_FIN"_s, u"Financeiro"_s, u""_s, u"Permite Alterar / Excluir Distribuição Financeira de Títulos a Pagar"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_CONTA_BANCARIO"_s, u"Financeiro"_s, u""_s, u"Permite Alterar Conta Contábil/Objeto Custo de Movimentação Bancária"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"CANCELAR_LIQUIDACAO"_s, u"Financeiro"_s, u""_s, u"Permite Cancelar Liquidação/Devolução Títulos e Cheques"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"AJUSTAR_LIMITE_CLIENTE"_s, u"Financeiro"_s, u"Perfil Cliente"_s, u"Permite Alterar Parâmetros Crédito/Bloqueio"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERM_AJUSTAR_LIMITE_CONGELADO"_s, u"Financeiro"_s, u"Perfil Cliente"_s, u"Permite Ajustar Limite de Crédito Congelado"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_BLOQ_MANUAL_CLIENTE"_s, u"Financeiro"_s, u"Perfil Cliente"_s, u"Permite Bloquear/Desbloquear Clientes Manualmente"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"LIBERAR_EXPEDICAO"_s, u"Estoque"_s, u""_s, u"Liberar Expedição"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"EXCLUIR_REQUISICAO"_s, u"Estoque"_s, u""_s, u"Excluir Requisições Atendidas"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_EXPEDICAO_MANUAL"_s, u"Estoque"_s, u""_s, u"Permite Expedição Manual"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZA_PESO_CONTA_CORRENTE"_s, u"Estoque"_s, u""_s, u"Permite Visualizar o Peso do Conta Corrente Produto"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_CONTA_CORRENTE"_s, u"Estoque"_s, u""_s, u"Permite Alteração no Conta Corrente Produto"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZA_CRITERIO_EXPEDICAO"_s, u"Estoque"_s, u""_s, u"Visualiza Critério Expedição"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_EMPENHO_SOLICIT_COMPRA"_s, u"Estoque"_s, u""_s, u"Permite Alterar Empenho na Solicitação Compra"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_PRORROGAR_ENTR_VENC"_s, u"Estoque"_s, u""_s, u"Permite Prorrogar Entrega / Vencimento de Ordens de Compra já Aprovadas"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_REQUISICAO"_s, u"Estoque"_s, u""_s, u"Permite Alterar Conta Contábil/Objeto Custo de Requisições Atendidas"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"REQ_TODOS_PROD_ALMOXARIFADO"_s, u"Estoque"_s, u""_s, u"Permite Requisitar Todos  os  Produtos de um Almoxarifado numa Única Operação"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ESTORNO_EXPEDICAO"_s, u"Estoque"_s, u""_s, u"Permite Efetuar Estorno na Expedição"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_REABRIR_REQ_PRODUTO"_s, u"Estoque"_s, u""_s, u"Permite Reabrir Requisição de Produtos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"PERMITE_ESTORNO_FECH_EXPEDICAO"_s, u"Estoque"_s, u""_s, u"Permitir Estornar Fechamento da Expedição"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"CODBAR_MANUAL_EXPEDICAO"_s, u"Estoque"_s, u""_s, u"Permite Código Barras Manual - Expedição"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"CODBAR_MANUAL_DEV_FISICA"_s, u"Estoque"_s, u""_s, u"Permite Código Barras Manual - Recepção Física de Devolução"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant()},
        {u"IMPRIMIR_ETIQUETA_DESOSSA"_s, u"Produção"_s, u""_s, u"Imprimir Etiqueta Desossa"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"IMPRIMIR_ETIQUETA_MIUDOS"_s, u"Produção"_s, u""_s, u"Imprimir Etiqueta Miúdos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"IMPRIMIR_ETIQUETA_TENDAL"_s, u"Produção"_s, u""_s, u"Imprimir Etiqueta Tendal"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"UTILIZA_PESO_PADRAO"_s, u"Produção"_s, u""_s, u"Utiliza Peso Padrão"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ENCERRAR_ORDEM_PRODUCAO"_s, u"Produção"_s, u""_s, u"Permite Encerrrar Ordem Produção"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_TARA_PRODUTO"_s, u"Produção"_s, u""_s, u"Permite Alterar Taras dos Produtos no Cadastro"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_PESAGEM_DESOSSA_MANUAL"_s, u"Produção"_s, u""_s, u"Permite Pesagem Desossa Manual"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PESAGEM_DESOSSA_LEITOR"_s, u"Produção"_s, u"Forma de Entrada"_s, u"Leitor/Balança"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PESAGEM_DESOSSA_MANUAL"_s, u"Produção"_s, u"Forma de Entrada"_s, u"Manual"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"IMPRIMIR_ETIQUETA_EMBUTIDOS"_s, u"Produção"_s, u""_s, u"Imprimir Etiqueta Embutidos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_PESAGEM_QUARTEIO_MAN"_s, u"Produção"_s, u""_s, u"Permite Pesagem Quarteio Manual"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"IMPRIMIR_ETIQ_INDUSTRIALIZADO"_s, u"Produção"_s, u""_s, u"Imprimir Etiqueta Industrializados"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITIR_PESAGEM_DESOSSA_AUT"_s, u"Produção"_s, u""_s, u"Permitir Pesagem Desossa Automática"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_REIMPRESSAO_ETIQUETAS"_s, u"Produção"_s, u""_s, u"Permite Reimpressão de Etiquetas"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_IMP_ETQ_MAN_BRINCO"_s, u"Produção"_s, u""_s, u"Permite Imprimir Etiquetas no Consulta Rastreabilidade"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PESAGEM_PRODUTO_MANUAL"_s, u"Produção"_s, u""_s, u"Permite Pesagem Produto Manual"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_DATA_IMPRESSA"_s, u"Produção"_s, u""_s, u"Permite Alterar Data Impressão Etiqueta"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"PERMITE_ALTERAR_LOTE_IMP_EQTA"_s, u"Produção"_s, u""_s, u"Permite Alterar Lote Impressão Etiqueta"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"SOLICITA_SENHA_ALTERA_LOTE"_s, u"Produção"_s, u""_s, u"Solicita Senha na Alteração do Lote Impressão Etiqueta"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_IMPRESSAO_2_VIA"_s, u"Produção"_s, u""_s, u"Permite Impressão 2a via Etiquetas"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_MONTAR_PALLET_MISTO"_s, u"Produção"_s, u""_s, u"Permite Montar Pallet Misto"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_DIGIT_MANUAL_CRACHA"_s, u"Produção"_s, u""_s, u"Permite digitação manual de Crachá na Classificação Final Abate"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ENDERECAMENTO_MANUAL"_s, u"Produção"_s, u""_s, u"Permite digitação manual da caixa na Tela de Endereçamento de Caixa"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_REORGANIZAR_SEQ_ABATE"_s, u"Produção"_s, u""_s, u"Permite Reorganizar / Desfazer Sequência de Abate na Consulta de Rastreabilidade"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZA_BENS_PATRIMONIAIS"_s, u"Patrimônio"_s, u""_s, u"Visualiza Bens"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZA_BENS_EQUIPAMENTOS"_s, u"Patrimônio"_s, u""_s, u"Visualiza Equipamentos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZA_BENS_VEICULOS"_s, u"Patrimônio"_s, u""_s, u"Visualiza Veículos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_CANCELAR_CALCULO_RH"_s, u"Folha Pagamento"_s, u""_s, u"Permite Cancelar Cálculos Folha Pagamento"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_PARAMETROS_NFE"_s, u"NFe"_s, u""_s, u"Permite Alterar Parâmetros NFe"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_OPERACAO_EMISSOR_NFE"_s, u"NFe"_s, u""_s, u"Permite Operacões Emissor Nfe"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"MODO_EMISSAO_DOCUMENTO_EDOC"_s, u"NFe"_s, u""_s, u"Visualizar Documentos Antes de Imprimir"_s, TipoPermissao::Marca, {}, {u"V"_s, u"I"_s}, QVariant(u"I"_s)},
        {u"ALTERAR_NOTA_SAIDA"_s, u"NFe"_s, u""_s, u"Alterar Notas Saída"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_VALOR_NOTA"_s, u"NFe"_s, u""_s, u"Alterar Valores de Notas"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"CTE_PERMITIR_FATURAR"_s, u"CTe"_s, u""_s, u"Permite Faturar CTe"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"PERMISSAO_ORDEM_COMPRA_GADO"_s, u"Matéria-Prima"_s, u""_s, u"Permite Visualizar Lote Abate na Ordem de Compra"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"LIBERAR_ACERTO"_s, u"Matéria-Prima"_s, u""_s, u"Liberar Acerto"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"IMPRIMIR_PESAGEM_CARCACA"_s, u"Matéria-Prima"_s, u""_s, u"Imprimir Pesagem de Carcaça"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_LIBERAR_PES_CARCACA"_s, u"Matéria-Prima"_s, u""_s, u"Permite Liberar Pesagem Carcaça"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VISUALIZA_RASTREABILIDADE"_s, u"Matéria-Prima"_s, u""_s, u"Permite Consultar Dados da Rastreabilidade"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_PRECOS_LOTE"_s, u"Matéria-Prima"_s, u""_s, u"Permite alterar Preços do Lote"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ACOMPANHAR_PESO_ABATE"_s, u"Matéria-Prima"_s, u""_s, u"Permite Acompanhar peso Abate"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_BLOQUEAR_PROPRIEDADE"_s, u"Matéria-Prima"_s, u""_s, u"Permite Bloquear / Desbloquear Propriedade Rural"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_PROGRAMA_BONUS"_s, u"Matéria-Prima"_s, u""_s, u"Permite Alterar Bônus Fidelidade/Qualidade"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_PESOMANUAL_RECEBIMENTO"_s, u"Matéria-Prima"_s, u""_s, u"Permite Pesagem Manual no Recebimento de Animais"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_RECEPCIONAR_ESPECIE"_s, u"Matéria-Prima"_s, u""_s, u"Permite Recepcionar Espécie não Negociada na Ordem de Compra"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_VALOR_NEGOCIADO"_s, u"Matéria-Prima"_s, u""_s, u"Permite Alterar Preço e Prazo Negociado na Ordem de Compra de Animais"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"CANCELAR_ORDEM_COMPRA_GADO"_s, u"Matéria-Prima"_s, u""_s, u"Permite Cancelar Ordem Compra de Animais"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"ALTERA_TAB_DESCONTO_GADO"_s, u"Matéria-Prima"_s, u""_s, u"Permite alterar Tabela de Desconto Negociada na Compra de Animais"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_BAIXA_CARCACA_MANUAL"_s, u"Matéria-Prima"_s, u""_s, u"Permite dar Baixa Manualmente nas Carcaças que não Foram Pesadas no Quarteio"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_DESFAZER_FRETE_GADO"_s, u"Matéria-Prima"_s, u""_s, u"Permite Desfazer Fechamento de Frete de Compra de Matéria-Prima"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_KM_NEGOCIADO"_s, u"Matéria-Prima"_s, u""_s, u"Permite Alterar KM Negociado no Fechamento de Frete"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"PERMITE_DESATIVAR_PISTOLA_AUT"_s, u"Matéria-Prima"_s, u""_s, u"Permite Desativar Pistola Serial para Tipificação de Carcaças"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ENCER_LOTE_ACOMP_ABATE"_s, u"Matéria-Prima"_s, u""_s, u"Permite Encerrar Lote no acompanhamento da Pesagem Abate"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_PESAGEM_FETO_MANUAL"_s, u"Matéria-Prima"_s, u""_s, u"Permite Registrar ou Excluir Pesagem de Feto Manualmente"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"APROVACAO_ORCAMENTO"_s, u"Outros"_s, u""_s, u"Modo"_s, TipoPermissao::Opcoes, {u"Visto"_s, u"Aprovação"_s}, {u"V"_s, u"A"_s}, QVariant(u"N"_s)},
        {u"PESO_MANUAL"_s, u"Outros"_s, u""_s, u"Permite pesagem manual na Recepção de Produtos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"OBRIGA_NUMERO_CAIXA_RECEPCAO"_s, u"Outros"_s, u""_s, u"Obrigatório digitação do número da caixa"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_LANCAMENTO_CONTABIL"_s, u"Outros"_s, u""_s, u"Alterar Lançamentos Contábeis"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"IMPRIME_RECEPCAO_PRODUTO"_s, u"Outros"_s, u""_s, u"Imprime Recepção de Produtos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"LIBERAR_REQUISICAO_EPI"_s, u"Outros"_s, u""_s, u"Requisitar Materiais que não atingiram a Durabilidade"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ENCERRAR_ITEM_EXPEDICAO"_s, u"Outros"_s, u""_s, u"Permite Encerrar Item na Expedição Produtos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITIR_PESAGEM_RECEPCAO_AUT"_s, u"Outros"_s, u""_s, u"Permitir Pesagem Automática na Recepção de Produtos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ESTORNAR_RECEPCAO"_s, u"Outros"_s, u""_s, u"Permite Estornar Pesagem/Leitura na Recepção de Produtos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_EFETIVAR_PRE_CAD_ENTID"_s, u"Outros"_s, u""_s, u"Permite Efetivar Pré Cadastro de Entidade"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_AJUSTE_TOLERANCIA"_s, u"Outros"_s, u""_s, u"Permite efetuar ajustes no Fechamento da Recepção de Devolução para valores acima da tolerância"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ENCERRAR_ROMANEIO_EXP"_s, u"Outros"_s, u""_s, u"Permite Encerrar Romaneio na Expedição Produtos"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_INF_QTDE_GANCHOS_ROMAN"_s, u"Outros"_s, u""_s, u"Permite Informar Quantidade de Ganchos no Romaneio"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"PERMITE_INF_QTDE_PALLET_ROMAN"_s, u"Outros"_s, u""_s, u"Permite Informar Quantidade de Pallet no Romaneio"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(1)},
        {u"PERMITE_BLOQUEAR_ENTIDADE"_s, u"Outros"_s, u""_s, u"Permite Inativar Entidade"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_DESBLOQUEAR_ENTIDADE"_s, u"Outros"_s, u""_s, u"Permite Ativar Entidade"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_DESFAZER_DEV_PEDIDO"_s, u"Outros"_s, u""_s, u"Permite Desfazer Devolução"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_FECHAMENTO_FRETE_VENDA"_s, u"Outros"_s, u""_s, u"Permite Fechamento Frete Vendas"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_TABELA_PAUTA"_s, u"Outros"_s, u""_s, u"Permite Alterar Tabela de Pauta"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERAR_VALOR_DEV_NF_SAIDA"_s, u"Outros"_s, u""_s, u"Permitir Alterar Valores Devolução Notas Saída"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_ROM_INTEGRADO"_s, u"Outros"_s, u""_s, u"Permite alterar Romaneio já Integrado"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ALTERAR_DADOS_SEGURO"_s, u"Outros"_s, u""_s, u"Permite Editar Dados do Seguro no Cadastro de Transportadora"_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ALTERA_BALANCAO"_s, u""_s, u""_s, u""_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"VERIFICA_ESTOQUE"_s, u""_s, u""_s, u""_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"PERMITE_ESTORNAR_PRODUCAO"_s, u""_s, u""_s, u""_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ESTORNAR_PRODUCAO_LEITOR"_s, u""_s, u""_s, u""_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"ESTORNAR_PRODUCAO_MANUAL"_s, u""_s, u""_s, u""_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
        {u"CTE_PERMITIR_LANCAR_DESCONTO"_s, u""_s, u""_s, u""_s, TipoPermissao::Marca, {}, {u"1"_s, u"0"_s}, QVariant(0)},
    };
    // The type of a row's default matters as much as its value. Numeric defaults are held as int
    // although the value lists hold text, so comparing the two needs a conversion. The
    // letter-coded rows hold a QString, which PadraoTerceiro tests for. APROVACAO_MODO,
    // LIBERACAO_MODO and APROVACAO_ORCAMENTO default to "N", which is not among their values, so
    // looking that default up in the value list finds no option. CODBAR_MANUAL_DEV_FISICA has a
    // null QVariant, meaning no default at all, which is different from 0.
    return p;
}

// Gives the sub-tab names in the same order in which their groups first appear in the table. The
// link between the two is the text alone: a row belongs to a sub-tab when its second member equals
// one of these names, accents and hyphen included, as in "Matéria-Prima". Renaming a sub-tab
// therefore means changing it here and in each of its rows, and a new one needs an entry here as
// well as rows that use it. A row whose text differs in a single letter matches none of them.
const QStringList& SubAbasPermissoes()
{
    // Positions count from 0, so "Vendas" is 0, "Estoque" is 2 and "Outros" is 9. Inserting a name
    // in the middle shifts the ones after it, which matters to code that remembers a position
    // instead of a name. "Perfil Cliente" and "Forma de Entrada" do not belong in this list: they
    // are the third member of some rows under "Financeiro" and "Produção", a level below the
    // sub-tab.
    static const QStringList s = {u"Vendas"_s, u"Financeiro"_s, u"Estoque"_s, u"Produção"_s, u"Patrimônio"_s,
                                  u"Folha Pagamento"_s, u"NFe"_s, u"CTe"_s, u"Matéria-Prima"_s, u"Outros"_s};
    return s;
}

// Finds the entry for a column name, ignoring case, so "liberar_venda" and "LIBERAR_VENDA" give
// the same row. The name must otherwise match in full: surrounding spaces are not trimmed and a
// prefix such as "LIBERAR" finds nothing. Columns are the key because captions are not unique;
// "Modo", for example, is the caption of three different rows. The pointer returned refers to the
// shared table, so it stays usable between calls and the caller must not free it.
const Permissao* PermissaoPorColuna(const QString& coluna)
{
    // The loop variable has to remain a reference. With a copy, the address returned would be that
    // of a local object that is gone as soon as the function ends. The search is linear and stops
    // at the first match, so if a column were entered twice the later row would never be found
    // here, although ColunasPermissoes would still list both. Going through the whole table costs
    // little for one lookup, but a caller that handles every permission does better to walk
    // Permissoes directly.
    for (const Permissao& p : Permissoes())
        if (p.coluna.compare(coluna, Qt::CaseInsensitive) == 0) return &p;
    // An unknown column is reported as a null pointer and not as an exception, so the caller has
    // to test the result before reading a member or passing the entry to PadraoTerceiro, which
    // takes a reference.
    return nullptr;
}

// Works out the starting value of a permission for a third party from the employee default in the
// entry. LIBERAR_VENDA goes from 0 to 0, PERMITE_INCLUIR_AGENTE from 1 to 0,
// PERMITE_REABRIR_REQ_PRODUTO stays at 1 and APROVACAO_MODO stays at "N". The result is returned
// by value, so changing it leaves the shared table untouched. It depends only on the entry passed
// in, and a new row needs no change here as long as one of the existing cases suits it.
QVariant PadraoTerceiro(const Permissao& p)
{
    // A third party gets no right; the modes keep their "none" value and the
    // three quantity and reopening flags their employee default.
    static const QStringList iguais = {u"PERMITE_INF_QTDE_GANCHOS_ROMAN"_s, u"PERMITE_INF_QTDE_PALLET_ROMAN"_s,
                                       u"PERMITE_REABRIR_REQ_PRODUTO"_s, u"MODO_ALTERACAO_COMISSAO"_s};
    // Three kinds of entry keep their own default. A null one stays null; without that test it
    // would fall through and become 0, turning "no default" into a real value. A text default
    // stays because 0 is not a valid code for a column that holds letters, such as
    // MODO_EMISSAO_DOCUMENTO_EDOC with "I". The named columns are the numeric exceptions, and
    // MODO_ALTERACAO_COMISSAO must be named because its default, 2, is an int and the type test
    // does not catch it. This name check is case-sensitive, so a column renamed in the table must
    // be renamed in the list too.
    if (p.padrao.isNull() || p.padrao.typeId() == QMetaType::QString || iguais.contains(p.coluna)) return p.padrao;
    // Everything else ends as an int 0, whatever the employee default was. For most rows that
    // changes nothing, but those that start at 1 for an employee and are not named above drop to
    // 0. PERMITE_REABRIR_PEDIDO is one of them, despite its likeness to
    // PERMITE_REABRIR_REQ_PRODUTO, which is named and keeps its 1. A new numeric row that should
    // keep a default other than 0 has to be added to the list of names.
    return 0;
}

// Lists the column names in table order, one for each row, so position i here is the row at
// position i in Permissoes: 0 is MODO_ALTERACAO_COMISSAO, 1 is VISUALIZAR_REGIOES and 2 is
// LIBERAR_VENDA. That lets a caller keep values in a parallel list. Nothing is filtered or sorted,
// and the names keep the upper-case spelling of the table. Adding, removing or moving a row
// changes this list too, so fixed positions should not be stored outside the program.
QStringList ColunasPermissoes()
{
    // Unlike the table, this list is built anew on each call and belongs to the caller, who may
    // change it freely. A caller that needs it repeatedly should keep the result instead of
    // calling again inside a loop.
    QStringList c;
    for (const Permissao& p : Permissoes()) c << p.coluna;
    return c;
}

// Gives the captions for approval steps by position: 0 is "Não", 1 the first approval, 2 the
// second and 3 the third. APROVACAO_PEDIDO in the table also has four options, but its captions
// are "Não", "Financeiro", "Comercial" and "Ambas", so the same position reads differently in the
// two lists. For example, 3 is "Ambas" there and "3º Aprovação" here. A change to one does not
// reach the other.
const QStringList& ItensAprovacaoPedidoAgri()
{
    // Only the captions are kept, with no list of values beside them as in the table's rows, so
    // the position is all that tells one from another. New captions should go at the end to leave
    // the existing positions as they are.
    static const QStringList s = {u"Não"_s, u"1º Aprovação"_s, u"2º Aprovação"_s, u"3º Aprovação"_s};
    return s;
}

} // namespace korva::partners::staff
