/*
 * Runs the screen that buys directly from one supplier: the supplier is chosen, its materials are
 * listed and filtered, and the order's items are held beside them. Edit1Exit checks the supplier
 * and starts a new list. The filter handlers each prepare options and parameters and pass them to
 * abreListaMateriais, which remembers both for later reloads. MontaSQLItemCompra comes after it,
 * because the item dataset copies the list's columns. A filter code of 0 means no filter.
 * OrdemCompraDireta opens the screen and keeps it to one at a time.
 */
#include "purchasing/CompraDireta.h"

#include "framework/Bases.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"
#include "purchasing/CompraDiretaAdicionar.h"
#include "purchasing/CompraDiretaDetalhes.h"
#include "purchasing/CompraDiretaMaterialFornecedor.h"
#include "purchasing/CompraDiretaOrdemDialogo.h"
#include "purchasing/CompraDiretaPagamento.h"
#include "purchasing/CompraDiretaParametros.h"
#include "purchasing/OcorrenciaMensagem.h"
#include "purchasing/SelecionaPesquisaPreco.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <cmath>

namespace korva::purchasing {

using framework::RetornaCampo;
using platform::Abort;
using platform::Error;

// Null while no screen exists. OrdemCompraDireta sets it and relies on it to find the open screen;
// the destructor and FormDestroy clear it.
TF_Compra_Direta* F_Compra_Direta = nullptr;

// These hooks must be set before the form is constructed: criaControles looks at them once to
// decide whether their buttons are visible.
std::function<void(TF_Compra_Direta&)> TF_Compra_Direta::AbreCadastroEntidade;
std::function<void(TF_Compra_Direta&)> TF_Compra_Direta::AbreCadastroMaterial;

namespace {

// The supplier set of the filters and occurrences: the supplier, or with
// :matriz = 1 every supplier of its CGC and of its CGC_MATRIZ.
const char* const kConjuntoFornecedores =
    "SELECT FS.CODIGO_FORNECEDOR\n"
    "  FROM KORVA_MAT.FORNECEDOR FS, KORVA_MAT.FORNECEDOR FA\n"
    " WHERE FA.CODIGO_FORNECEDOR = CAST(CAST(:codigo_fornecedor AS numeric) AS bigint)\n"
    "   AND (FS.CODIGO_FORNECEDOR = FA.CODIGO_FORNECEDOR\n"
    "        OR (CAST(:matriz AS integer) = 1\n"
    "            AND (FS.CGC = FA.CGC OR FS.CGC_MATRIZ = FA.CGC_MATRIZ)))";

// The text goes inside an IN (...) of the occurrence, brand, family and group queries. Whoever
// opens one of them must therefore set both :codigo_fornecedor and :matriz.
QString conjunto() { return QString::fromUtf8(kConjuntoFornecedores); }

// The groups the connected user may buy directly.
const char* const kGruposPermitidos =
    "SELECT GU.CODIGO_FAMILIA, GU.CODIGO_GRUPO\n"
    "  FROM KORVA_MAT.GRUPO_USUARIO GU\n"
    " WHERE GU.USUARIO = TRIM(SESSION_USER)\n"
    "   AND GU.PERMITE_COMPRA_DIRETA = 1";

void setSql(db::Query& q, const QString& sql) { q.SQL().SetText(sql); }

// Reads a whole number from a setting written with a decimal comma or point and throws when there
// is none. "12,5" becomes "12.5" and gives 12, the decimals being cut and not rounded. A null, a
// blank or a text such as "1.234,5", which turns into "1.234.5", raises the error that names the
// key.
int numeroConfiguracao(const QString& chave, const QVariant& valor)
{
    bool ok = false;
    const double d = valor.isNull() ? 0 : valor.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (valor.isNull() || !ok)
        throw Error(QStringLiteral("A configuração \"%1\" não tem um número (valor atual: \"%2\"). "
                                   "A tela Compras de Reposição não pode ser aberta.")
                        .arg(chave, valor.isNull() ? QStringLiteral("vazio") : valor.toString()));
    return int(d);
}

// The first call is there for its check alone; the text is then converted again to keep the
// decimals, so "12,5" gives 12.5 here.
double numeroConfiguracaoReal(const QString& chave, const QVariant& valor)
{
    (void)numeroConfiguracao(chave, valor);
    return valor.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The glyph decides the layout: with one the caption stands beside the icon, without one the
// button shows text only. Callers that want the icon alone change the style and the minimum width
// afterwards.
ui::SpeedButton* botao(QWidget* parent, const QString& name, const QString& caption, const QString& hint,
                       const QString& glyph = {})
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    if (!hint.isEmpty()) b->SetHint(hint);
    if (!glyph.isEmpty()) b->SetGlyph(glyph);
    b->setToolButtonStyle(glyph.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    b->setMinimumWidth(96);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction: datasets and controls
// ---------------------------------------------------------------------------

TF_Compra_Direta::TF_Compra_Direta(QWidget* owner) : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_Compra_Direta"));
    SetCaption(QStringLiteral("Compras de Reposição"));
    KeyPreview = true;
    // The order matters: criaControles binds its grids to the data sources prepared here, and
    // ligaEventos uses the controls that criaControles creates.
    criaDatasets();
    preparaGrade();
    criaControles();
    ligaEventos();
    resize(1180, 692);
}

// The test keeps the destruction of one instance from clearing a pointer that belongs to another.
TF_Compra_Direta::~TF_Compra_Direta()
{
    if (F_Compra_Direta == this) F_Compra_Direta = nullptr;
}

// Prepares each dataset with its SQL and its data source, and the editable ones with cached
// updates and an update object as well. Queries ending in WHERE 1 = 0 open without rows and serve
// to give the dataset its columns. Updates and deletes find their row by the :OLD_ parameters, the
// key as it was before editing, so a changed key still reaches the right row.
void TF_Compra_Direta::criaDatasets()
{
    Q_Material.SetCachedUpdates(true);
    Q_Material.SetUpdateObject(&upd_Material); // rows leave and come back in memory only
    DS_Material.SetDataSet(&Q_Material);

    // The constant columns after IT.* have no place in the table: they give the dataset fields for
    // the name, stock, weights and amounts shown with an item, and neither the insert nor the
    // update writes them. MontaSQLItemCompra later replaces this text with one that has more such
    // columns.
    setSql(Q_Item_Compra, QStringLiteral(
        "SELECT /*PRG #1503*/ IT.*, ' ' TIPO_MATERIAL, CAST(0 AS numeric) SUGESTAO_COMPRA, RPAD(' ', 47) NOME,\n"
        "       CAST(0 AS numeric) ESTOQUE_ATUAL, CAST(0 AS numeric) MEDIA_CONSUMO, CAST(0 AS numeric) PESO_BRUTO,\n"
        "       CAST(0 AS numeric) PESO_LIQUIDO, CAST(0 AS numeric) DESCONTO_VALOR, CAST(0 AS numeric) ACRESCIMO_VALOR\n"
        "  FROM KORVA_MAT.ITEM_COMPRA IT  WHERE 1 = 0 "));
    Q_Item_Compra.SetCachedUpdates(true);
    // USUARIO is taken from the database session, not from a field, on insert and on update alike.
    Upd_Item_Compra.InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1503*/ INTO KORVA_MAT.ITEM_COMPRA\n"
        "  (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA,\n"
        "   QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, DESCONTO_PERCENTUAL, DESCONTO_PROMOCIONAL, DESCONTO_OUTROS,\n"
        "   ACRESCIMO_PERCENTUAL, PERCENTUAL_IPI, APROVADO, USUARIO, TIPO_APLICACAO)\n"
        "VALUES (:ID_ITEM_COMPRA, :ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA, :CODIGO_MATERIAL, :CODIGO_UNIDADE_MEDIDA,\n"
        "   :QUANTIDADE, :VALOR_UNITARIO, :VALOR_TOTAL, :DESCONTO_PERCENTUAL, :DESCONTO_PROMOCIONAL, :DESCONTO_OUTROS,\n"
        "   :ACRESCIMO_PERCENTUAL, :PERCENTUAL_IPI, :APROVADO, SESSION_USER, :TIPO_APLICACAO)"));
    Upd_Item_Compra.ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1503*/ KORVA_MAT.ITEM_COMPRA\n"
        "   SET ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA,\n"
        "       CODIGO_MATERIAL = :CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA,\n"
        "       QUANTIDADE = :QUANTIDADE, VALOR_UNITARIO = :VALOR_UNITARIO, VALOR_TOTAL = :VALOR_TOTAL,\n"
        "       DESCONTO_PERCENTUAL = :DESCONTO_PERCENTUAL, DESCONTO_PROMOCIONAL = :DESCONTO_PROMOCIONAL,\n"
        "       DESCONTO_OUTROS = :DESCONTO_OUTROS, ACRESCIMO_PERCENTUAL = :ACRESCIMO_PERCENTUAL,\n"
        "       PERCENTUAL_IPI = :PERCENTUAL_IPI, APROVADO = :APROVADO, USUARIO = SESSION_USER,\n"
        "       TIPO_APLICACAO = :TIPO_APLICACAO\n"
        " WHERE ID_ITEM_COMPRA = :OLD_ID_ITEM_COMPRA"));
    Upd_Item_Compra.DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #1503*/ FROM KORVA_MAT.ITEM_COMPRA WHERE ID_ITEM_COMPRA = :OLD_ID_ITEM_COMPRA"));
    Q_Item_Compra.SetUpdateObject(&Upd_Item_Compra);
    DS_Item_Compra.SetDataSet(&Q_Item_Compra);

    setSql(Q_Ordem_Compra, QStringLiteral("SELECT /*PRG #1503*/ OC.* FROM KORVA_MAT.ORDEM_COMPRA OC WHERE 1 = 0"));
    Q_Ordem_Compra.SetCachedUpdates(true);
    // Empty discounts, IPI, freight and total are stored as 0, ENVIADA as 0 and DIRETA as 1. The
    // carrier goes the other way: a 0 is stored as null.
    Upd_Ordem_Compra.InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1503*/ INTO KORVA_MAT.ORDEM_COMPRA\n"
        "  (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, PREVISAO_ENTREGA, DATA_EMISSAO, DATA_FATURAMENTO,\n"
        "   VENCIMENTO_CUSTO, CODIGO_FORNECEDOR, CODIGO_EMPRESA, CODIGO_EMPENHO, CODIGO_INDICE, DESCONTO, DESCONTO2,\n"
        "   DESCONTO3, DESCONTO4, DESCONTO5, DESCONTO6, IPI, FRETE, TIPO_FRETE, LIMITE_FRETE_CIF,\n"
        "   SEQUENCIAL_TRANSPORTADORA, SEQUENCIAL_LOCAL_ENTREGA, OBSERVACAO, OBSERVACAO_SIGILOSA, VALOR_TOTAL,\n"
        "   ENVIADA, DIRETA, APROVADO)\n"
        "VALUES (:ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA, :NUMERO_ORDEM, :PREVISAO_ENTREGA, :DATA_EMISSAO,\n"
        "   :DATA_FATURAMENTO, :VENCIMENTO_CUSTO, :CODIGO_FORNECEDOR, :CODIGO_EMPRESA, :CODIGO_EMPENHO, :CODIGO_INDICE,\n"
        "   NVL(CAST(:DESCONTO AS numeric), 0), NVL(CAST(:DESCONTO2 AS numeric), 0),\n"
        "   NVL(CAST(:DESCONTO3 AS numeric), 0), NVL(CAST(:DESCONTO4 AS numeric), 0),\n"
        "   NVL(CAST(:DESCONTO5 AS numeric), 0), NVL(CAST(:DESCONTO6 AS numeric), 0),\n"
        "   NVL(CAST(:IPI AS numeric), 0), NVL(CAST(:FRETE AS numeric), 0), :TIPO_FRETE, :LIMITE_FRETE_CIF,\n"
        "   NULLIF(CAST(:SEQUENCIAL_TRANSPORTADORA AS bigint), 0), :SEQUENCIAL_LOCAL_ENTREGA,\n"
        "   :OBSERVACAO, :OBSERVACAO_SIGILOSA, NVL(CAST(:VALOR_TOTAL AS numeric), 0),\n"
        "   NVL(CAST(:ENVIADA AS integer), 0), NVL(CAST(:DIRETA AS integer), 1), :APROVADO)"));
    // Differs from the insert in two columns: VALOR_TOTAL is not touched, and WORKFLOW is written,
    // null as 0. The year and number of the order are matched but not changed.
    Upd_Ordem_Compra.ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1503*/ KORVA_MAT.ORDEM_COMPRA\n"
        "   SET NUMERO_ORDEM = :NUMERO_ORDEM, PREVISAO_ENTREGA = :PREVISAO_ENTREGA, DATA_EMISSAO = :DATA_EMISSAO,\n"
        "       DATA_FATURAMENTO = :DATA_FATURAMENTO, VENCIMENTO_CUSTO = :VENCIMENTO_CUSTO,\n"
        "       CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR, CODIGO_EMPRESA = :CODIGO_EMPRESA,\n"
        "       CODIGO_EMPENHO = :CODIGO_EMPENHO, CODIGO_INDICE = :CODIGO_INDICE,\n"
        "       DESCONTO = NVL(CAST(:DESCONTO AS numeric), 0), DESCONTO2 = NVL(CAST(:DESCONTO2 AS numeric), 0),\n"
        "       DESCONTO3 = NVL(CAST(:DESCONTO3 AS numeric), 0), DESCONTO4 = NVL(CAST(:DESCONTO4 AS numeric), 0),\n"
        "       DESCONTO5 = NVL(CAST(:DESCONTO5 AS numeric), 0), DESCONTO6 = NVL(CAST(:DESCONTO6 AS numeric), 0),\n"
        "       IPI = NVL(CAST(:IPI AS numeric), 0), FRETE = NVL(CAST(:FRETE AS numeric), 0), TIPO_FRETE = :TIPO_FRETE,\n"
        "       LIMITE_FRETE_CIF = :LIMITE_FRETE_CIF,\n"
        "       SEQUENCIAL_TRANSPORTADORA = NULLIF(CAST(:SEQUENCIAL_TRANSPORTADORA AS bigint), 0),\n"
        "       SEQUENCIAL_LOCAL_ENTREGA = :SEQUENCIAL_LOCAL_ENTREGA, OBSERVACAO = :OBSERVACAO,\n"
        "       OBSERVACAO_SIGILOSA = :OBSERVACAO_SIGILOSA, ENVIADA = NVL(CAST(:ENVIADA AS integer), 0),\n"
        "       DIRETA = NVL(CAST(:DIRETA AS integer), 1),\n"
        "       APROVADO = :APROVADO, WORKFLOW = NVL(CAST(:WORKFLOW AS integer), 0)\n"
        " WHERE ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA\n"
        "   AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA"));
    Q_Ordem_Compra.SetUpdateObject(&Upd_Ordem_Compra);
    DS_Ordem_Compra.SetDataSet(&Q_Ordem_Compra);

    setSql(Q_Pagamento_Ordem, QStringLiteral(
        "SELECT /*PRG #1503*/ PO.*, RPAD(' ', 58) DESCRICAO_FORMA FROM KORVA_MAT.PAGAMENTO_ORDEM PO WHERE 1 = 0"));
    Q_Pagamento_Ordem.SetCachedUpdates(true);
    // A payment row is its order, method and date (null dates compare equal).
    const QString chavePagamento = QStringLiteral(
        " WHERE ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA\n"
        "   AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA\n"
        "   AND CODIGO_FORMA_PAGAMENTO = :OLD_CODIGO_FORMA_PAGAMENTO\n"
        "   AND DATA IS NOT DISTINCT FROM CAST(:OLD_DATA AS timestamp(0))");
    Upd_Pagamento_Ordem.InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1503*/ INTO KORVA_MAT.PAGAMENTO_ORDEM\n"
        "  (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL_PAGAMENTO)\n"
        "VALUES (:ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA, :CODIGO_FORMA_PAGAMENTO, :DATA, :PERCENTUAL_PAGAMENTO)"));
    Upd_Pagamento_Ordem.ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1503*/ KORVA_MAT.PAGAMENTO_ORDEM\n"
        "   SET CODIGO_FORMA_PAGAMENTO = :CODIGO_FORMA_PAGAMENTO, DATA = :DATA,\n"
        "       PERCENTUAL_PAGAMENTO = :PERCENTUAL_PAGAMENTO\n") + chavePagamento);
    Upd_Pagamento_Ordem.DeleteSQL().SetText(QStringLiteral("DELETE /*PRG #1503*/ FROM KORVA_MAT.PAGAMENTO_ORDEM\n")
                                            + chavePagamento);
    Q_Pagamento_Ordem.SetUpdateObject(&Upd_Pagamento_Ordem);
    DS_Pagamento_Ordem.SetDataSet(&Q_Pagamento_Ordem);

    // DESTINO, COMPLEMENTO, the two quantities and CODIGO_MATERIAL are constants here, giving
    // fields of the right type and width without reading a table.
    setSql(Q_Item_Compra_Grade, QStringLiteral(
        "SELECT /*PRG #1503*/ G.ID_ITEM_COMPRA_GRADE, G.ID_ITEM_COMPRA, G.T1, G.T2, G.T3, G.T4, G.T5, G.T6, G.T7,\n"
        "       G.T8, G.T9, G.T10, G.T11, G.T12, G.T13, G.T14, G.T15, RPAD(' ', 30) DESTINO, G.TIPO,\n"
        "       RPAD(' ', 40) COMPLEMENTO, G.VALOR_UNITARIO, CAST(0 AS numeric) QUANTIDADE,\n"
        "       CAST(0 AS numeric) QUANTIDADE_TOTAL, CAST(0 AS numeric) CODIGO_MATERIAL\n"
        "  FROM KORVA_MAT.ITEM_COMPRA_GRADE G WHERE 1 = 0"));
    Q_Item_Compra_Grade.SetCachedUpdates(true);
    Q_Item_Compra_Grade.SetUpdateObject(&Upd_Item_Compra_Grade); // written by explicit statements
    DS_Item_Compra_Grade.SetDataSet(&Q_Item_Compra_Grade);

    // The product's code, description and unit come from the join for display; the statements
    // below write LOTE_VALIDADE alone. Ordering by the key keeps the lots in a steady order
    // between openings.
    setSql(Q_LoteValidade, QStringLiteral(
        "SELECT /*PRG #1503*/ L.ID_LOTE_VALIDADE, L.SEQUENCIAL_PRODUTO, L.QUANTIDADE, L.DOCUMENTO, L.REFERENCIA,\n"
        "       L.ID_ITEM_COMPRA, P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO, P.CODIGO_UNIDADE_MEDIDA\n"
        "  FROM KORVA_MAT.LOTE_VALIDADE L, KORVA_VEN.PRODUTO P\n"
        " WHERE P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
        "   AND L.ID_ITEM_COMPRA = CAST(:ID_ITEM_COMPRA AS bigint)\n"
        " ORDER BY L.ID_LOTE_VALIDADE"));
    Q_LoteValidade.SetCachedUpdates(true);
    Upd_LoteValidade.InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1503*/ INTO KORVA_MAT.LOTE_VALIDADE\n"
        "  (ID_LOTE_VALIDADE, SEQUENCIAL_PRODUTO, QUANTIDADE, DOCUMENTO, REFERENCIA, ID_ITEM_COMPRA)\n"
        "VALUES (:ID_LOTE_VALIDADE, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :DOCUMENTO, :REFERENCIA, :ID_ITEM_COMPRA)"));
    Upd_LoteValidade.ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1503*/ KORVA_MAT.LOTE_VALIDADE\n"
        "   SET SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE, DOCUMENTO = :DOCUMENTO,\n"
        "       REFERENCIA = :REFERENCIA\n"
        " WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"));
    Upd_LoteValidade.DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #1503*/ FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"));
    Q_LoteValidade.SetUpdateObject(&Upd_LoteValidade);
    DS_LoteValidade.SetDataSet(&Q_LoteValidade);

    // A missing start or end of the consumption period reads as the current date and time. The
    // statements below cut the time off, so what is stored is whole days.
    setSql(Q_Parametro_Materiais, QStringLiteral(
        "SELECT /*PRG #1503*/ P.ID_PARAMETRO_MATERIAIS, P.CODIGO_EMPRESA,\n"
        "       NVL(P.PERIODO_CONSUMO_INICIAL, CAST(SYSDATE() AS timestamp(0))) PERIODO_CONSUMO_INICIAL,\n"
        "       NVL(P.PERIODO_CONSUMO_FINAL, CAST(SYSDATE() AS timestamp(0))) PERIODO_CONSUMO_FINAL,\n"
        "       P.COMPRA_ATUALIZA_TABELA_PRECO, P.PERMITE_OBJ_CUSTO_BEM_BAIXADO\n"
        "  FROM KORVA_MAT.PARAMETRO_MATERIAIS P\n"
        " WHERE P.CODIGO_EMPRESA = CAST(:empresa AS bigint)"));
    Q_Parametro_Materiais.SetCachedUpdates(true);
    // The last two columns of the query, COMPRA_ATUALIZA_TABELA_PRECO and
    // PERMITE_OBJ_CUSTO_BEM_BAIXADO, are read here but written by neither statement.
    Upd_Parametros_Materiais.InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1503*/ INTO KORVA_MAT.PARAMETRO_MATERIAIS\n"
        "  (ID_PARAMETRO_MATERIAIS, CODIGO_EMPRESA, PERIODO_CONSUMO_INICIAL, PERIODO_CONSUMO_FINAL)\n"
        "VALUES (:ID_PARAMETRO_MATERIAIS, :CODIGO_EMPRESA, TRUNC(CAST(:PERIODO_CONSUMO_INICIAL AS timestamp(0))),\n"
        "        TRUNC(CAST(:PERIODO_CONSUMO_FINAL AS timestamp(0))))"));
    Upd_Parametros_Materiais.ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1503*/ KORVA_MAT.PARAMETRO_MATERIAIS\n"
        "   SET PERIODO_CONSUMO_INICIAL = TRUNC(CAST(:PERIODO_CONSUMO_INICIAL AS timestamp(0))),\n"
        "       PERIODO_CONSUMO_FINAL = TRUNC(CAST(:PERIODO_CONSUMO_FINAL AS timestamp(0)))\n"
        " WHERE ID_PARAMETRO_MATERIAIS = :OLD_ID_PARAMETRO_MATERIAIS"));
    Q_Parametro_Materiais.SetUpdateObject(&Upd_Parametros_Materiais);
    DS_Parametro_Materiais.SetDataSet(&Q_Parametro_Materiais);

    // Takes only occurrences nobody has read yet. The update below fills in the reader and the
    // date, so a row marked that way no longer appears the next time this is opened.
    setSql(Q_Ocorrencia, QStringLiteral(
        "SELECT /*PRG #1503*/ F.CGC, F.RAZAO_SOCIAL, O.HISTORICO, O.USUARIO, O.DATA_CRIACAO, O.USUARIO_LEITURA,\n"
        "       O.DATA_LEITURA, O.ID_OCORRENCIA_FORNECEDOR\n"
        "  FROM KORVA_MAT.OCORRENCIA_FORNECEDOR O, KORVA_MAT.FORNECEDOR F\n"
        " WHERE F.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR\n"
        "   AND O.USUARIO_LEITURA IS NULL\n"
        "   AND O.CODIGO_FORNECEDOR IN (") + conjunto() + QStringLiteral(")\n"
        " ORDER BY O.DATA_CRIACAO, O.ID_OCORRENCIA_FORNECEDOR"));
    Q_Ocorrencia.SetCachedUpdates(true);
    Up_Ocorrencia.ModifySQL().SetText(QStringLiteral(
        "update /*PRG #1503*/ korva_mat.ocorrencia_fornecedor\n"
        "   set usuario_leitura = :usuario_leitura,\n"
        "       data_leitura      = :data_leitura\n"
        " where id_ocorrencia_fornecedor = :old_id_ocorrencia_fornecedor"));
    Q_Ocorrencia.SetUpdateObject(&Up_Ocorrencia);
    DSOcorrencia.SetDataSet(&Q_Ocorrencia);
    DSOcorrencia.AutoEdit = false;

    setSql(TB_Unidade_Medida, QStringLiteral(
        "SELECT * FROM KORVA_MAT.UNIDADE_MEDIDA ORDER BY CODIGO_UNIDADE_MEDIDA"));
    DS_Unidade_Medida.SetDataSet(&TB_Unidade_Medida);
    DS_Estoque_Produto.SetDataSet(&Q_Estoque_Produto);

    // Shared end of the three filter queries: a brand, family or group is offered only if the
    // supplier set has a material in it. The join gives one row per material and supplier, hence
    // the DISTINCT in each query.
    const QString materiaisDoConjunto = QStringLiteral(
        "   AND MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "   AND M.CODIGO_MATERIAL > 0\n"
        "   AND MF.CODIGO_FORNECEDOR IN (") + conjunto() + QStringLiteral(")\n");
    setSql(Q_Marca, QStringLiteral(
        "SELECT /*PRG #1503*/ DISTINCT A.CODIGO_MARCA, A.DESCRICAO\n"
        "  FROM KORVA_MAT.MARCA A, KORVA_MAT.MATERIAL M, KORVA_MAT.MATERIAL_FORNECEDOR MF\n"
        " WHERE A.CODIGO_MARCA = M.CODIGO_MARCA\n") + materiaisDoConjunto + QStringLiteral(" ORDER BY A.DESCRICAO"));
    DS_Marca.SetDataSet(&Q_Marca);
    setSql(Q_Familia, QStringLiteral(
        "SELECT /*PRG #1503*/ DISTINCT F.CODIGO_FAMILIA, F.NOME\n"
        "  FROM KORVA_MAT.FAMILIA F, KORVA_MAT.MATERIAL M, KORVA_MAT.MATERIAL_FORNECEDOR MF\n"
        " WHERE F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n") + materiaisDoConjunto + QStringLiteral(" ORDER BY F.NOME"));
    DS_Familia.SetDataSet(&Q_Familia);
    // Needs one parameter more than the other two, the family, because the groups offered are
    // those of a single family.
    setSql(Q_Grupo, QStringLiteral(
        "SELECT /*PRG #1503*/ DISTINCT G.CODIGO_GRUPO, G.NOME\n"
        "  FROM KORVA_MAT.GRUPO G, KORVA_MAT.MATERIAL M, KORVA_MAT.MATERIAL_FORNECEDOR MF\n"
        " WHERE G.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
        "   AND G.CODIGO_FAMILIA = CAST(:codigo_familia AS bigint)\n") + materiaisDoConjunto
           + QStringLiteral(" ORDER BY G.NOME"));
    DS_Grupo.SetDataSet(&Q_Grupo);

    // The row with the highest sequence number is the supplier's present state. Edit1Exit takes
    // TIPO "B" as blocked; a supplier without history gives no row and is not blocked.
    setSql(Q_Verifica, QStringLiteral(
        "SELECT /*PRG #1503*/ TIPO FROM KORVA_MAT.HISTORICO_BLOQUEIO_FORNECEDOR\n"
        " WHERE SEQUENCIAL_HISTORICO_BLOQUEIO =\n"
        "       (SELECT MAX(H.SEQUENCIAL_HISTORICO_BLOQUEIO) FROM KORVA_MAT.HISTORICO_BLOQUEIO_FORNECEDOR H\n"
        "         WHERE H.CODIGO_FORNECEDOR = CAST(CAST(:codigo_fornecedor AS numeric) AS bigint))"));
}

void TF_Compra_Direta::criaControles()
{
    b_grava = AddButton(QStringLiteral("b_grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar"),
                        QStringLiteral("grava"));
    b_cancela = AddButton(QStringLiteral("b_cancela"), QStringLiteral("Ca&ncela"), QStringLiteral("Cancela"),
                          QStringLiteral("cancela"));

    QWidget* client = Client();
    QVBoxLayout* lay = ClientLayout();
    lay->setContentsMargins(8, 6, 8, 8);
    lay->setSpacing(6);

    // Supplier panel.
    auto* fornecedor = new ui::Panel(client);
    fornecedor->setObjectName(QStringLiteral("PanelFornecedor"));
    auto* fl = new QHBoxLayout(fornecedor);
    fl->setContentsMargins(6, 4, 6, 4);
    Edit1 = new ui::NumericEdit(fornecedor, 0);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(90);
    Edit1->SetValue(0);
    B_Fornecedor = botao(fornecedor, QStringLiteral("B_Fornecedor"), QString(), QStringLiteral("Pesquisa Fornecedor"),
                         QStringLiteral("localiza"));
    B_Fornecedor->setMinimumWidth(0);
    B_Fornecedor->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_cad_fornecedor = botao(fornecedor, QStringLiteral("b_cad_fornecedor"), QString(),
                             QStringLiteral("Cadastro de Entidades"), QStringLiteral("cadastro"));
    b_cad_fornecedor->setMinimumWidth(0);
    b_cad_fornecedor->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Label4 = new ui::Label(QString(), fornecedor);
    Label4->setObjectName(QStringLiteral("Label4"));
    QFont negrito = Label4->font();
    negrito.setBold(true);
    Label4->setFont(negrito);
    Label4->setMinimumWidth(260);
    Edit2 = new ui::Edit(fornecedor);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(30);
    Edit2->setFixedWidth(220);
    fl->addWidget(framework::Rotulo(fornecedor, QStringLiteral("F&ornecedor"), Edit1));
    fl->addWidget(Edit1);
    fl->addWidget(B_Fornecedor);
    fl->addWidget(b_cad_fornecedor);
    fl->addSpacing(8);
    fl->addWidget(Label4, 1);
    fl->addWidget(framework::Rotulo(fornecedor, QStringLiteral("V&endedor"), Edit2));
    fl->addWidget(Edit2);
    lay->addWidget(fornecedor);

    // Filters on the left, the material list on the right.
    auto* meio = new QHBoxLayout;
    meio->setSpacing(8);
    auto* filtros = new ui::GroupBox(QStringLiteral("Filtros"), client);
    filtros->setObjectName(QStringLiteral("GroupBoxFiltros"));
    filtros->setFixedWidth(250);
    auto* fv = new QVBoxLayout(filtros);
    fv->setSpacing(3);
    CheckBox1 = new ui::CheckBox(QStringLiteral("&Todos"), filtros);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new ui::CheckBox(QStringLiteral("&Marca"), filtros);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new ui::CheckBox(QStringLiteral("&Família"), filtros);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox4 = new ui::CheckBox(QStringLiteral("Gr&upo"), filtros);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox5 = new ui::CheckBox(QString(), filtros);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox6 = new ui::CheckBox(QStringLiteral("Matri&z"), filtros);
    CheckBox6->setObjectName(QStringLiteral("CheckBox6"));
    // The brand, family and group lists differ in name, source and field only. They are read-only
    // because they serve to pick the current row, whose code codigoAtual later reads.
    auto grade = [&](const char* name, db::DataSource* ds, const char* campo) {
        auto* g = new ui::DBGrid(filtros);
        g->setObjectName(QString::fromLatin1(name));
        g->SetDataSource(ds);
        g->SetColumns({ui::GridColumn(QString::fromLatin1(campo), QStringLiteral("Descrição"), 200)});
        g->SetReadOnly(true);
        g->horizontalHeader()->setStretchLastSection(true);
        g->setMinimumHeight(52);
        return g;
    };
    DBGrid1 = grade("DBGrid1", &DS_Marca, "DESCRICAO");
    DBGrid2 = grade("DBGrid2", &DS_Familia, "NOME");
    DBGrid3 = grade("DBGrid3", &DS_Grupo, "NOME");
    fv->addWidget(CheckBox1);
    fv->addWidget(CheckBox2);
    fv->addWidget(DBGrid1, 1);
    fv->addWidget(CheckBox3);
    fv->addWidget(DBGrid2, 1);
    fv->addWidget(CheckBox4);
    fv->addWidget(DBGrid3, 1);
    fv->addWidget(CheckBox5);
    fv->addWidget(CheckBox6);
    // Three of these boxes wait for aceitaFornecedor to accept a supplier. CheckBox4 waits for
    // CheckBox3, since the groups belong to a family.
    CheckBox1->setEnabled(false);
    CheckBox5->setEnabled(false);
    CheckBox6->setEnabled(false);
    CheckBox4->setEnabled(false);
    meio->addWidget(filtros);

    GroupBoxMateriais = new ui::GroupBox(QStringLiteral("Materiais"), client);
    GroupBoxMateriais->setObjectName(QStringLiteral("GroupBoxMateriais"));
    auto* mv = new QVBoxLayout(GroupBoxMateriais);
    GrdMateriais = new ui::DBGrid(GroupBoxMateriais);
    GrdMateriais->setObjectName(QStringLiteral("GrdMateriais"));
    GrdMateriais->SetDataSource(&DS_Material);
    GrdMateriais->SetReadOnly(true);
    ui::GridColumn nomeMaterial(QStringLiteral("NOME"), QStringLiteral("Nome"), 245);
    nomeMaterial.Stretch = true;
    GrdMateriais->SetColumns({
        ui::GridColumn(QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Material"), 62),
        nomeMaterial,
        ui::GridColumn(QStringLiteral("ESTOQUE_ATUAL"), QStringLiteral("Estoque"), 82),
        ui::GridColumn(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Und."), 40),
        ui::GridColumn(QStringLiteral("ESTOQUE_MINIMO"), QStringLiteral("Mínimo"), 108),
        ui::GridColumn(QStringLiteral("COMPRAS_PENDENTES"), QStringLiteral("Saldo Compras"), 100),
        ui::GridColumn(QStringLiteral("SUGESTAO_COMPRA"), QStringLiteral("Sugestão Compra"), 118),
        ui::GridColumn(QStringLiteral("MEDIA_CONSUMO"), QStringLiteral("Média Consumo"), 104),
    });
    mv->addWidget(GrdMateriais, 1);
    auto* mb = new QHBoxLayout;
    b_add_material = botao(GroupBoxMateriais, QStringLiteral("b_add_material"), QStringLiteral("A&diciona"),
                           QStringLiteral("Cadastro de materiais"), QStringLiteral("novo"));
    b_fornecimento = botao(GroupBoxMateriais, QStringLiteral("b_fornecimento"), QStringLiteral("Fornec&imento"),
                           QStringLiteral("Materiais do fornecedor"), QStringLiteral("altera"));
    b_detalhes = botao(GroupBoxMateriais, QStringLiteral("b_detalhes"), QStringLiteral("Detal&hes"),
                       QStringLiteral("Detalhes do material"), QStringLiteral("detalhes"));
    b_parametros = botao(GroupBoxMateriais, QStringLiteral("b_parametros"), QStringLiteral("&Parâmetros"),
                         QStringLiteral("Período de consumo"), QStringLiteral("filtro"));
    mb->addWidget(b_add_material);
    mb->addWidget(b_fornecimento);
    mb->addWidget(b_detalhes);
    mb->addWidget(b_parametros);
    mb->addStretch(1);
    mv->addLayout(mb);
    meio->addWidget(GroupBoxMateriais, 1);
    lay->addLayout(meio, 5);

    // Moving materials into the order and back.
    auto* entre = new QHBoxLayout;
    b_adiciona = botao(client, QStringLiteral("b_adiciona"), QStringLiteral("&Adiciona"),
                       QStringLiteral("Adiciona o material à ordem de compra"), QStringLiteral("adiciona"));
    b_remove = botao(client, QStringLiteral("b_remove"), QStringLiteral("Remo&ve"),
                     QStringLiteral("Remove o item da ordem de compra"), QStringLiteral("remove"));
    entre->addStretch(1);
    entre->addWidget(b_adiciona);
    entre->addWidget(b_remove);
    entre->addStretch(1);
    lay->addLayout(entre);

    GroupBoxOrdem = new ui::GroupBox(QStringLiteral("Ordem de Compra"), client);
    GroupBoxOrdem->setObjectName(QStringLiteral("GroupBoxOrdem"));
    auto* ov = new QVBoxLayout(GroupBoxOrdem);
    DBGrid5 = new ui::DBGrid(GroupBoxOrdem);
    DBGrid5->setObjectName(QStringLiteral("DBGrid5"));
    DBGrid5->SetDataSource(&DS_Item_Compra);
    DBGrid5->SetReadOnly(true);
    // The name takes what the figures leave: the total stays in view.
    ui::GridColumn nomeItem(QStringLiteral("NOME"), QStringLiteral("Nome"), 200);
    nomeItem.Stretch = true;
    DBGrid5->SetColumns({
        ui::GridColumn(QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Material"), 62),
        nomeItem,
        ui::GridColumn(QStringLiteral("ESTOQUE_ATUAL"), QStringLiteral("Estoque"), 80),
        ui::GridColumn(QStringLiteral("MEDIA_CONSUMO"), QStringLiteral("Média Consumo"), 106),
        ui::GridColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 85),
        ui::GridColumn(QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Unitário"), 96),
        ui::GridColumn(QStringLiteral("DESCONTO_PERCENTUAL"), QStringLiteral("Desconto"), 75),
        ui::GridColumn(QStringLiteral("DESCONTO_PROMOCIONAL"), QStringLiteral("Desc. Prom."), 80),
        ui::GridColumn(QStringLiteral("DESCONTO_OUTROS"), QStringLiteral("Outros Desc."), 85),
        ui::GridColumn(QStringLiteral("ACRESCIMO_PERCENTUAL"), QStringLiteral("Acréscimos"), 80),
        ui::GridColumn(QStringLiteral("PERCENTUAL_IPI"), QStringLiteral("IPI"), 60),
        ui::GridColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Total"), 100),
    });
    PopupMenu1 = new ui::PopupMenu(DBGrid5);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Remove1 = PopupMenu1->AddItem(QStringLiteral("Remove1"), QStringLiteral("&Remove"), QStringLiteral("Ctrl+Del"), DBGrid5);
    // Qt emits customContextMenuRequested under this policy only. For a scrolling view the point
    // it carries is relative to the viewport, so the viewport does the mapping to the screen.
    DBGrid5->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid5, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid5->viewport()->mapToGlobal(p)); });
    ov->addWidget(DBGrid5, 1);
    auto* ob = new QHBoxLayout;
    b_modifica = botao(GroupBoxOrdem, QStringLiteral("b_modifica"), QStringLiteral("Modifi&ca"),
                       QStringLiteral("Modifica o item"), QStringLiteral("altera"));
    b_pedido = botao(GroupBoxOrdem, QStringLiteral("b_pedido"), QStringLiteral("Corpo &Pedido"),
                     QStringLiteral("Dados da ordem de compra"), QStringLiteral("detalhes"));
    b_imprime = botao(GroupBoxOrdem, QStringLiteral("b_imprime"), QStringLiteral("O&rdens Compra"),
                      QStringLiteral("Reimpressão de ordens de compra"), QStringLiteral("imprime"));
    ob->addWidget(b_modifica);
    ob->addWidget(b_pedido);
    ob->addWidget(b_imprime);
    ob->addStretch(1);
    auto total = [&](const char* name, const QString& caption, const QString& inicial) {
        auto* valor = new ui::Label(QString(), GroupBoxOrdem);
        valor->setObjectName(QString::fromLatin1(name));
        valor->SetCaption(inicial);
        valor->setFont(negrito);
        valor->setMinimumWidth(90);
        valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ob->addWidget(framework::Rotulo(GroupBoxOrdem, caption));
        ob->addWidget(valor);
        ob->addSpacing(10);
        return valor;
    };
    Label2 = total("Label2", QStringLiteral("Total:"), QString());
    Label9 = total("Label9", QStringLiteral("P. Bruto:"), QString());
    Label10 = total("Label10", QStringLiteral("P. Líquido:"), QString());
    Label11 = total("Label11", QStringLiteral("Volume:"), QString());
    // Can run only now that the four labels exist; it fills them with zeros in the same formats as
    // the later totals.
    mostraTotais(0, 0, 0, 0);
    ov->addLayout(ob);
    lay->addWidget(GroupBoxOrdem, 4);

    Timer1 = new ui::Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One shot is enough: FormActivate starts the timer to close the screen once.
    Timer1->setSingleShot(true);

    // The partner list and the material master belong to other areas; their
    // buttons wait for them.
    b_cad_fornecedor->setVisible(bool(AbreCadastroEntidade));
    b_add_material->setVisible(bool(AbreCadastroMaterial));
}

void TF_Compra_Direta::ligaEventos()
{
    B_Fornecedor->OnClick = [this](QObject* s) { B_FornecedorClick(s); };
    b_cad_fornecedor->OnClick = [this](QObject* s) { b_cad_fornecedorClick(s); };
    Edit1->OnEnter = [this](QObject* s) { Edit1Enter(s); };
    Edit1->OnExit = [this](QObject* s) { Edit1Exit(s); };
    Edit1->OnKeyDown = [this](QObject*, int& key) {
        // F3 in the supplier code does the same as the search button.
        if (key == Qt::Key_F3) {
            key = 0;
            B_Fornecedor->Click();
        }
    };
    CheckBox1->OnClick = [this](QObject* s) { CheckBox1Click(s); };
    CheckBox2->OnClick = [this](QObject* s) { CheckBox2Click(s); };
    CheckBox3->OnClick = [this](QObject* s) { CheckBox3Click(s); };
    CheckBox4->OnClick = [this](QObject* s) { CheckBox4Click(s); };
    CheckBox5->OnClick = [this](QObject* s) { CheckBox5Click(s); };
    CheckBox6->OnClick = [this](QObject* s) { CheckBox6Click(s); };
    DBGrid1->OnCellClick = [this](QObject* s) { DBGrid1CellClick(s); };
    // Brand and group share a handler, as choosing either simply reloads the materials. The family
    // has its own, because the group list depends on it.
    DBGrid3->OnCellClick = [this](QObject* s) { DBGrid1CellClick(s); };
    DBGrid2->OnCellClick = [this](QObject* s) { DBGrid2CellClick(s); };
    b_add_material->OnClick = [this](QObject* s) { b_add_materialClick(s); };
    b_fornecimento->OnClick = [this](QObject* s) { b_fornecimentoClick(s); };
    b_detalhes->OnClick = [this](QObject* s) { b_detalhesClick(s); };
    b_parametros->OnClick = [this](QObject* s) { b_parametrosClick(s); };
    b_adiciona->OnClick = [this](QObject* s) { b_adicionaClick(s); };
    b_remove->OnClick = [this](QObject* s) { b_removeClick(s); };
    b_modifica->OnClick = [this](QObject* s) { b_modificaClick(s); };
    b_pedido->OnClick = [this](QObject* s) { b_pedidoClick(s); };
    b_grava->OnClick = [this](QObject* s) { b_gravaClick(s); };
    b_cancela->OnClick = [this](QObject* s) { b_cancelaClick(s); };
    b_imprime->OnClick = [this](QObject* s) { b_imprimeClick(s); };
    // Goes through the button, so the menu and the button share one path.
    Remove1->OnClick = [this](QObject*) { b_remove->Click(); };
    // The double click looks at the button first, so it cannot open what the button currently
    // refuses.
    GrdMateriais->OnDblClick = [this](QObject*) {
        if (b_detalhes->isEnabled()) b_detalhes->Click();
    };
    DBGrid5->OnDblClick = [this](QObject*) {
        if (b_modifica->isEnabled()) b_modifica->Click();
    };
    // The guarded pointer turns null if the form is destroyed before the timeout is handled.
    QPointer<TF_Compra_Direta> self(this);
    connect(Timer1, &QTimer::timeout, this, [self] {
        if (self) self->Close();
    });
}

// ---------------------------------------------------------------------------
// Steps
// ---------------------------------------------------------------------------

void TF_Compra_Direta::FormCreate()
{
    TF_Single_Form::FormCreate();
    // A configuration the screen cannot work with refuses the screen before
    // anything is created for it.
    config_korva_Sugestao_Compra = framework::ParametroSistema(QStringLiteral("Sugestao_Compra")).toString();
    // An unknown text gives an empty result, which the next test turns into an error.
    const auto escolhido = MetodoSugestao(config_korva_Sugestao_Compra);
    if (!escolhido)
        throw Error(QStringLiteral("A configuração \"Sugestao_Compra\" deve ser \"METODO_A\" ou \"METODO_B\" "
                                   "(valor atual: \"%1\"). A tela Compras de Reposição não pode ser aberta.")
                        .arg(config_korva_Sugestao_Compra));
    // This choice runs through the whole screen: the SQL of the list, the caption of the minimum
    // column, the display formats, the details window and whether b_parametros is visible.
    metodo = *escolhido;
    // With 0 the supplier must belong to groups the user may buy, both in the search and in
    // Edit1Exit; another value skips that check.
    fornecedor_grupo_usuario = numeroConfiguracao(
        QStringLiteral("fornecedor_grupo_usuario"), framework::ParametroSistema(QStringLiteral("fornecedor_grupo_usuario")));
    sequencial_tab_preco_default = numeroConfiguracaoReal(
        QStringLiteral("sequencial_tab_preco_default"),
        framework::ParametroSistema(QStringLiteral("sequencial_tab_preco_default")));
    compra_grade = numeroConfiguracao(QStringLiteral("compra_grade"),
                                      framework::ParametroSistema(QStringLiteral("compra_grade")));

    // The screen owns these five windows and FormDestroy frees them. They come after the settings,
    // so a refused configuration leaves none of them behind.
    F_Compra_Direta_Adicionar = CriaCompraDiretaAdicionar(*this);
    F_Compra_Direta_Ordem = ui::Form::Create<TF_Compra_Direta_Ordem>(this);
    F_Compra_Direta_Ordem_Pagamento = ui::Form::Create<TF_Compra_Direta_Ordem_Pagamento>(this);
    F_Seleciona_Pesquisa_Preco = ui::Form::Create<TF_Seleciona_Pesquisa_Preco>(this);
    F_Compra_Direta_Parametros = ui::Form::Create<TF_Compra_Direta_Parametros>(this);

    sql_material = SqlMaterial(metodo);
    filtroGrade = false;
}

void TF_Compra_Direta::FormShow()
{
    TF_Single_Form::FormShow();
    // The default is set before the query because two cases leave it standing: no row for the
    // company, or an error from the database. A row with a null column gives "U" as well, through
    // nvl.
    TipoAplicacao = QStringLiteral("U");
    try {
        db::Query q;
        q.SQL().SetText(QStringLiteral(
            "SELECT /*PRG #1503*/ nvl(P.EMPENHO_OBJETO_COMPRA_DIRETA,'U')EMPENHO_OBJETO_COMPRA_DIRETA\n"
            "FROM KORVA_MAT.PARAMETRO_MATERIAIS P\n"
            "WHERE P.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS bigint)"));
        q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(framework::EmpresaAtual());
        q.Open();
        if (!q.IsEmpty()) TipoAplicacao = q.FieldByName(QStringLiteral("EMPENHO_OBJETO_COMPRA_DIRETA")).AsString();
    } catch (const platform::Error&) {
        // the commitment mode stays "U"
    }

    // Closed first so that showing the screen again reads the units afresh.
    TB_Unidade_Medida.Close();
    TB_Unidade_Medida.Open();
    b_modifica->setEnabled(false);
    // Has to come before the next line, which must judge the order as it is after the reset.
    Limpa_Dados(nullptr);
    b_cancela->setEnabled(OrdemComItens());
    // With 0 here, the first supplier chosen counts as a fresh start and asks no question about an
    // order.
    fornec_anterior = 0;
    Edit2->clear();

    b_parametros->setVisible(metodo == Metodo::B);
    CheckBox5->setText(CaptionMinimo(metodo));
    // The minimum column is titled to suit the method, as CheckBox5 is. The list of columns is
    // taken out, changed and given back to the grid whole.
    QList<ui::GridColumn> colunas = GrdMateriais->Columns();
    for (auto& c : colunas)
        if (c.FieldName == QLatin1String("ESTOQUE_MINIMO")) c.Title = CaptionMinimo(metodo);
    GrdMateriais->SetColumns(colunas);

    empresa_conectada = int(framework::EmpresaAtual().toDouble());
    // The company may have no row yet; b_parametrosClick then opens a new record instead of an
    // edit.
    Q_Parametro_Materiais.Close();
    Q_Parametro_Materiais.ParamByName(QStringLiteral("empresa")).SetAsInteger(empresa_conectada);
    Q_Parametro_Materiais.Open();
}

void TF_Compra_Direta::FormActivate()
{
    TF_Single_Form::FormActivate();
    if (framework::EmpresaAtual().toDouble() == 0) {
        ui::Dialogs::MessageDlg(
            QStringLiteral("ATENÇÃO: A empresa conectada é ZERO, mude a conexão para acessar os dados !"),
            ui::MsgDlgType::Error, ui::mbOK);
        // Closing waits a millisecond for the timer, so that this activation handler has returned
        // before the form goes away.
        Timer1->SetInterval(1);
        Timer1->SetEnabled(true);
    } else if (!filtroGrade) {
        // Until a supplier is accepted these stay off. Edit1Exit, the opening of the list and the
        // item functions enable them again, each for its own part.
        for (QWidget* w : std::initializer_list<QWidget*>{CheckBox4, b_fornecimento, b_pedido, b_grava, b_detalhes,
                                                          b_adiciona, b_remove, b_modifica})
            w->setEnabled(false);
        framework::FormularioAtual = objectName();
    }
    filtroGrade = false;
}

void TF_Compra_Direta::FormClose(ui::CloseAction& action)
{
    TF_Single_Form::FormClose(action);
    // Only a modeless screen frees itself. A modal one is freed by ExibeCompraDireta when
    // ShowModal returns, and doing it here too would free it twice.
    if (LiberaAoFechar && !Modal()) action = ui::CloseAction::Free;
}

// Spares the next activation: FormActivate sees the flag, leaves the buttons as they are and
// clears it, so the effect lasts for one activation.
void TF_Compra_Direta::GrdMateriaisFiltroExecutado() { filtroGrade = true; }

// Frees the windows made in FormCreate and sets each pointer to null, so a second pass would find
// nothing to free. The last two have types of their own and cannot join the loop, which works on
// pointers to ui::Form.
void TF_Compra_Direta::FormDestroy()
{
    TF_Single_Form::FormDestroy();
    for (ui::Form** d : {&F_Compra_Direta_Adicionar, &F_Compra_Direta_Ordem, &F_Compra_Direta_Ordem_Pagamento}) {
        if (*d) (*d)->Free();
        *d = nullptr;
    }
    if (F_Seleciona_Pesquisa_Preco) F_Seleciona_Pesquisa_Preco->Free();
    F_Seleciona_Pesquisa_Preco = nullptr;
    if (F_Compra_Direta_Parametros) F_Compra_Direta_Parametros->Free();
    F_Compra_Direta_Parametros = nullptr;
    if (F_Compra_Direta == this) F_Compra_Direta = nullptr;
}

void TF_Compra_Direta::FormKeyPress(int& key)
{
    // Enter moves to the next control, except in the material list.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Returning before the base handler keeps the focus in the list.
        if (GrdMateriais->hasFocus()) return;
    }
    TF_Single_Form::FormKeyPress(key);
}

// ---------------------------------------------------------------------------
// Supplier choice
// ---------------------------------------------------------------------------

void TF_Compra_Direta::B_FornecedorClick(QObject*)
{
    SetActiveControl(Edit1);
    // Called directly so that fornec_anterior surely holds the code from before the search;
    // Edit1Exit compares the new code with it.
    Edit1Enter(Edit1);
    // Offers active suppliers with an entity in V_ENTIDADE. DISTINCT keeps a supplier to one line
    // should the join repeat it.
    QString sql = QStringLiteral(
        "SELECT DISTINCT F.RAZAO_SOCIAL \"Razão Social\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CGC\",\n"
        "       F.NOME_FANTASIA \"Fantasia\"\n"
        "  FROM KORVA_MAT.FORNECEDOR F, KORVA_VEN.V_ENTIDADE V\n"
        " WHERE V.ID_ENTIDADE = F.ID_ENTIDADE\n"
        "   AND F.SITUACAO = 'A'");
    if (fornecedor_grupo_usuario == 0) {
        // Only suppliers of the groups the user may buy, by either road.
        sql += QStringLiteral(
            "\n   AND (EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO_FORNECEDOR GF, (") + QString::fromUtf8(kGruposPermitidos)
               + QStringLiteral(") GU\n"
                                "                 WHERE GF.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR\n"
                                "                   AND GF.CODIGO_FAMILIA = GU.CODIGO_FAMILIA\n"
                                "                   AND GF.CODIGO_GRUPO = GU.CODIGO_GRUPO)\n"
                                "        OR EXISTS (SELECT 1 FROM KORVA_MAT.MATERIAL_FORNECEDOR MF, KORVA_MAT.MATERIAL M, (")
               + QString::fromUtf8(kGruposPermitidos)
               + QStringLiteral(") GU\n"
                                "                 WHERE MF.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR\n"
                                "                   AND M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL\n"
                                "                   AND M.CODIGO_FAMILIA = GU.CODIGO_FAMILIA\n"
                                "                   AND M.CODIGO_GRUPO = GU.CODIGO_GRUPO))");
    }
    // An invalid or null result, as when nothing was chosen, leaves the field alone. A code found
    // goes through Edit1Exit, so it meets the same checks as one typed by hand.
    const QVariant r = framework::PesquisaCodigo2(sql, 2, 1, framework::Operador::Contendo);
    if (r.isValid() && !r.isNull()) {
        Edit1->SetValue(r.toDouble());
        Edit1Exit(Edit1);
        Edit1->exitDone();
    }
}

void TF_Compra_Direta::b_cad_fornecedorClick(QObject*)
{
    if (AbreCadastroEntidade) AbreCadastroEntidade(*this);
}

void TF_Compra_Direta::Edit1Enter(QObject*)
{
    // Remembers the code on entry; on exit the difference between the two decides whether the list
    // starts again.
    fornec_anterior = Edit1->Value();
    // The code typed replaces the one there.
    QPointer<ui::NumericEdit> edit(Edit1);
    // A mouse click that gives the focus also places the caret, which would undo a selection made
    // now. The zero timer selects after that event, provided the edit still exists and still has
    // the focus.
    QTimer::singleShot(0, Edit1, [edit] {
        if (edit && edit->hasFocus()) edit->selectAll();
    });
}

// True when the user may buy at least one group tied to the supplier. The first half of the union
// looks at the groups registered for the supplier, the second at the groups of the materials it
// supplies; a row from either is enough.
bool TF_Compra_Direta::fornecedorComPermissao(double codigo)
{
    db::Query q;
    q.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ gf.codigo_fornecedor\n"
        "  FROM korva_mat.grupo_fornecedor gf, korva_mat.grupo_usuario gu\n"
        " WHERE gf.codigo_familia        = gu.codigo_familia\n"
        "   AND gf.codigo_grupo          = gu.codigo_grupo\n"
        "   AND gu.usuario               = trim(session_user)\n"
        "   AND gu.permite_compra_direta = 1\n"
        "   AND gf.codigo_fornecedor     = CAST(CAST(:codigo_fornecedor AS numeric) AS bigint)\n"
        "UNION\n"
        "SELECT mf.codigo_fornecedor\n"
        "  FROM korva_mat.material_fornecedor mf, korva_mat.material m, korva_mat.grupo_usuario gu\n"
        " WHERE m.codigo_material        = mf.codigo_material\n"
        "   AND m.codigo_familia         = gu.codigo_familia\n"
        "   AND m.codigo_grupo           = gu.codigo_grupo\n"
        "   AND gu.usuario               = trim(session_user)\n"
        "   AND gu.permite_compra_direta = 1\n"
        "   AND mf.codigo_fornecedor     = CAST(CAST(:codigo_fornecedor AS numeric) AS bigint)"));
    q.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(codigo);
    q.Open();
    return !q.IsEmpty();
}

// Switches what depends on the supplier alone. b_adiciona and b_detalhes are left out because they
// follow the rows of the list in formatosLista, and b_remove and b_modifica because they follow
// the order's items.
void TF_Compra_Direta::aceitaFornecedor(bool aceito)
{
    for (QWidget* w : std::initializer_list<QWidget*>{b_fornecimento, b_pedido, b_grava, CheckBox1, CheckBox5, CheckBox6})
        w->setEnabled(aceito);
}

// Checks the supplier code and brings the screen in line with it: permission, block, active
// entity, name, then the material list, price survey and unread occurrences. It runs on leaving
// the field and after a search. Two refusals, an inactive entity and a supplier not found, end in
// Abort; the others show a message and go on with the supplier treated as 0 for the list.
void TF_Compra_Direta::Edit1Exit(QObject*)
{
    // The message boxes and setFocus calls below move the focus and can trigger another exit,
    // which must not start the checks again.
    if (verificando_) return;
    // An object clears the flag because the method can also leave by throwing Abort; a flag left
    // set would silence all later checks.
    struct Guarda {
        bool& b;
        explicit Guarda(bool& v) : b(v) { b = true; }
        ~Guarda() { b = false; }
    } guarda(verificando_);

    fornec_atual = Edit1->Value();

    if (fornec_atual != 0 && fornecedor_grupo_usuario == 0 && !fornecedorComPermissao(fornec_atual)) {
        ui::Dialogs::MessageDlg(
            QStringLiteral("Atenção! O usuário não possui permissão de compra para os grupos de materiais cadastrados "
                           "para este fornecedor. Verifique as permissões deste usuário no cadastro de Grupo de "
                           "Material!"),
            ui::MsgDlgType::Error, ui::mbOK);
        // A refused code becomes 0 in the field and in fornec_atual, so the steps below run on an
        // empty choice.
        Edit1->SetValue(0);
        Edit2->clear();
        Edit1->setFocus();
        fornec_atual = 0;
    }
    // Read again from the field, as the refusal above may have set it to 0.
    const double codigo = Edit1->Value();

    Q_Verifica.Close();
    Q_Verifica.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(codigo);
    Q_Verifica.Open();
    const bool bloqueado = !Q_Verifica.IsEmpty() && Q_Verifica.FieldByName(QStringLiteral("TIPO")).AsString() == QLatin1String("B");

    if (codigo > 0) {
        const QVariant entidade = RetornaCampo(QStringLiteral("KORVA_MAT.FORNECEDOR"), QStringLiteral("ID_ENTIDADE"),
                                               QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigo);
        if (entidade.isValid() && !entidade.isNull() && framework::EntidadeAtiva(entidade.toDouble()) == 0) {
            ui::Dialogs::MessageDlg(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. "
                                                   "Verificar o Cadastro de Entidades! "),
                                    ui::MsgDlgType::Error, ui::mbOK);
            // Thrown before the name, the buttons and the list are touched, so these still show
            // the former supplier.
            throw Abort();
        }
    }

    bool existe = false;
    {
        db::Query q;
        q.SQL().SetText(QStringLiteral(
            "SELECT /*PRG #1503*/ codigo_fornecedor, razao_social, nome_vendedor from korva_mat.fornecedor \n"
            " where codigo_fornecedor = CAST(CAST(:codigo_fornecedor AS numeric) AS bigint) \n"
            " and situacao =  'A'  "));
        q.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(codigo);
        q.Open();
        existe = !q.IsEmpty();
        // The caption doubles as a sign for the last test of this method: it stays empty when no
        // active supplier has the code.
        Label4->SetCaption(existe ? q.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString() : QString());
        Edit2->SetText(existe ? q.FieldByName(QStringLiteral("NOME_VENDEDOR")).AsString() : QString());
    }

    if (existe && !bloqueado) {
        aceitaFornecedor(true);
        // The list uses this value and not the field. A blocked or unknown supplier puts 0 here,
        // so the list is opened for supplier 0 although the field still shows the typed code.
        fornecedorLista_ = codigo;
        GrdMateriais->setFocus();
    } else {
        aceitaFornecedor(false);
        fornecedorLista_ = 0;
        if (bloqueado) ui::Dialogs::MessageDlg(QStringLiteral("Fornecedor bloqueado!"), ui::MsgDlgType::Error, ui::mbOK);
    }

    // Three outcomes. From 0 to 120, or from 120 to 350 with no order begun, the list starts
    // afresh. From 120 to 350 with an order begun the user is asked: Yes cancels the operation, No
    // puts 120 and its name back.
    if (fornec_anterior != fornec_atual) {
        const bool comOrdem = OrdemComItens() || (Q_Ordem_Compra.Active() && !Q_Ordem_Compra.IsEmpty());
        if (fornec_anterior == 0 || !comOrdem) {
            // Comes before ParametrosAtuais, which copies the months calculated here into the
            // parameters.
            calculaMeses();
            ParametrosLista p = ParametrosAtuais();
            p.codigoFornecedor = fornecedorLista_;
            p.codigoMarca = p.codigoFamilia = p.codigoGrupo = 0;
            OpcoesLista o;
            o.abaixoMinimo = CheckBox5->Checked();
            o.ordena = true;
            // The list opens first, because MontaSQLItemCompra builds the item columns from its
            // fields.
            abreListaMateriais(o, p);
            MontaSQLItemCompra();
        } else if (ui::Dialogs::MessageDlg(QStringLiteral("O fornecedor foi alterado, deseja cancelar a operação ?"),
                                           ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo)
                   == ui::mrYes) {
            b_cancelaClick(nullptr);
        } else {
            Edit1->SetValue(fornec_anterior);
            Label4->SetCaption(RetornaCampo(QStringLiteral("KORVA_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"),
                                            QStringLiteral("CODIGO_FORNECEDOR"), QString(), fornec_anterior)
                                   .toString());
        }
    }

    // Looks for a price survey when the supplier changed, or when there is a supplier and no
    // survey is chosen yet.
    if ((Edit1->Value() != 0 && id_pesquisa_preco == 0) || fornec_anterior != fornec_atual) Verifica_Pesquisa_Preco();

    mostraOcorrencias();

    if (Label4->Caption().isEmpty()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Fornecedor inexistente ou inativo!"), ui::MsgDlgType::Error, ui::mbOK);
        throw Abort();
    }
}

// Shows the supplier's unread occurrences, and with CheckBox6 ticked those of its whole group of
// suppliers too. The window exists before the query opens and is freed on leaving, even when there
// was nothing to show.
void TF_Compra_Direta::mostraOcorrencias()
{
    auto* janela = ui::Form::Create<TF_Ocorrencia_Mensagem>(this);
    ui::FreeAtExit libera(janela);
    Q_Ocorrencia.Close();
    Q_Ocorrencia.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(Edit1->Value());
    Q_Ocorrencia.ParamByName(QStringLiteral("matriz")).SetAsInteger(CheckBox6->Checked() ? 1 : 0);
    Q_Ocorrencia.Open();
    if (!Q_Ocorrencia.IsEmpty()) janela->ShowModal();
}

// Uses the server's date, so the months do not depend on the clock of the workstation.
void TF_Compra_Direta::calculaMeses()
{
    const MesesConsumo m = CalculaMesesConsumo(framework::DataHoraServidor().date());
    mes1 = m.mes1;
    ano1 = m.ano1;
    mes2 = m.mes2;
    ano2 = m.ano2;
    mes3 = m.mes3;
    ano3 = m.ano3;
}

// Starts from the parameters of the last list and renews the company, the head-office flag and the
// months. The supplier and filter codes are still the old ones, so each caller sets those itself.
ParametrosLista TF_Compra_Direta::ParametrosAtuais() const
{
    ParametrosLista p = parametrosLista_;
    p.empresa = empresa_conectada;
    p.matriz = CheckBox6->Checked();
    p.meses.mes1 = mes1;
    p.meses.ano1 = ano1;
    p.meses.mes2 = mes2;
    p.meses.ano2 = ano2;
    p.meses.mes3 = mes3;
    p.meses.ano3 = ano3;
    return p;
}

// ---------------------------------------------------------------------------
// Material list
// ---------------------------------------------------------------------------

void TF_Compra_Direta::abreListaMateriais(const OpcoesLista& opcoes, const ParametrosLista& parametros)
{
    ui::HourGlass espera;
    // Works on a copy, because whether items are excluded is decided again at each reload,
    // whatever the caller passed.
    OpcoesLista o = opcoes;
    // The open order's materials stay out of every reload; their codes
    // travel as this connection's IN-list rows, never as SQL text.
    const QList<double> codigos = materiaisDaOrdem();
    o.excluiItensOrdem = !codigos.isEmpty();
    // The codes must be in place before the query opens. Under method B this runs with an empty
    // list too.
    if (o.excluiItensOrdem || metodo == Metodo::B) GravaMateriaisDaOrdem(codigos);
    Q_Material.Close();
    Q_Material.SQL().SetText(MontaSqlMaterial(metodo, o));
    // Remembered so that ReabreListaMateriais can repeat this very list and the filter handlers
    // can build on it.
    opcoesLista_ = o;
    parametrosLista_ = parametros;
    // The parameters belong to the SQL text set above, so they are filled in after it and before
    // opening.
    AplicaParametros(Q_Material, metodo, parametros);
    Q_Material.Open();
    // Comes last, as it works on the fields and rows of the opened query.
    formatosLista();
}

// Reads the rows by index and not by moving through the dataset, so the current item and the grid
// bound to it stay where they are. A closed or empty dataset gives an empty list.
QList<double> TF_Compra_Direta::materiaisDaOrdem()
{
    QList<double> codigos;
    if (!Q_Item_Compra.Active() || Q_Item_Compra.IsEmpty()) return codigos;
    for (int r = 0; r < Q_Item_Compra.RecordCount(); ++r)
        codigos << Q_Item_Compra.valueAt(r, Q_Item_Compra.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Index()).toDouble();
    return codigos;
}

// Repeats the last list unchanged, for use after a window that may have altered the materials. The
// order's items are looked up again, so those added since are left out.
void TF_Compra_Direta::ReabreListaMateriais()
{
    abreListaMateriais(opcoesLista_, parametrosLista_);
}

void TF_Compra_Direta::formatosLista()
{
    const QString quantidade = QStringLiteral("###,##0.00");
    QStringList campos = {QStringLiteral("ESTOQUE_ATUAL"), QStringLiteral("ESTOQUE_MINIMO"),
                          QStringLiteral("MEDIA_CONSUMO"), QStringLiteral("SUGESTAO_COMPRA"),
                          QStringLiteral("COMPRAS_PENDENTES")};
    // Each method brings its own columns: SEMANA1 to SEMANA8 and COBERTURA for B, GIRO otherwise.
    // FindField allows for a column that is absent, which is then skipped.
    if (metodo == Metodo::B) {
        for (int k = 1; k <= 8; ++k) campos << QStringLiteral("SEMANA%1").arg(k);
        if (db::Field* f = Q_Material.FindField(QStringLiteral("COBERTURA"))) f->DisplayFormat = QStringLiteral("0.00");
    } else {
        campos << QStringLiteral("GIRO");
    }
    for (const QString& c : campos)
        if (db::Field* f = Q_Material.FindField(c)) f->DisplayFormat = quantidade;
    const bool temLinhas = Q_Material.Active() && !Q_Material.IsEmpty();
    b_detalhes->setEnabled(temLinhas);
    b_adiciona->setEnabled(temLinhas);
    GrdMateriais->viewport()->update();
}

// Gives the item dataset one extra TMP_ column for each column of the material list, so that an
// item has room for the values of its list row. The constants match the type: a text column NOME
// adds 250 blanks as TMP_NOME, a numeric ESTOQUE_ATUAL adds a 0 as TMP_ESTOQUE_ATUAL, and a date
// adds a null timestamp.
void TF_Compra_Direta::MontaSQLItemCompra()
{
    QStringList linhas;
    linhas << QStringLiteral("SELECT /*PRG #1503*/ IT.*,")
           << QStringLiteral(" ' ' TIPO_MATERIAL, CAST(0 AS numeric) Sugestao_Compra, RPAD(' ', 47) NOME,")
           << QStringLiteral(" CAST(0 AS numeric) Estoque_Atual, CAST(0 AS numeric) Media_Consumo,")
           << QStringLiteral(" CAST(0 AS numeric) Peso_Bruto, CAST(0 AS numeric) Peso_Liquido,")
           << QStringLiteral(" CAST(0 AS numeric) DESCONTO_VALOR, CAST(0 AS numeric) ACRESCIMO_VALOR");
    if (Q_Material.Active()) {
        for (int i = 0; i < Q_Material.FieldCount(); ++i) {
            const db::Field& f = Q_Material.Fields(i);
            // Each extra column brings its comma in front, so the text is complete with or without
            // an open list.
            linhas << QStringLiteral(",");
            switch (f.DataType()) {
            case db::FieldType::String:
            case db::FieldType::Memo:
                linhas << QStringLiteral(" LPAD(' ', 250, ' ') TMP_") + f.FieldName();
                break;
            case db::FieldType::Date:
            case db::FieldType::Time:
            case db::FieldType::DateTime:
                linhas << QStringLiteral(" CAST(NULL AS timestamp(0)) TMP_") + f.FieldName();
                break;
            // All remaining types, whole numbers included, become numeric.
            default:
                linhas << QStringLiteral(" CAST(0 AS numeric) TMP_") + f.FieldName();
                break;
            }
        }
    }
    linhas << QStringLiteral("  FROM KORVA_MAT.ITEM_COMPRA IT  WHERE 1 = 0 ");
    const QString sql = linhas.join(QLatin1Char('\n'));
    // The list's columns do not change with a reload: an open order keeps
    // its items (they are already in the database).
    if (OrdemComItens() && sql == Q_Item_Compra.SQL().Text()) {
        AtualizaBotoesItens(false);
        return;
    }
    // Reached with no items, or with columns that changed. The query selects no rows, so reopening
    // it leaves the dataset empty; that is why items held under the same text return earlier.
    Q_Item_Compra.Close();
    Q_Item_Compra.SQL().SetText(sql);
    Q_Item_Compra.Open();
    AtualizaBotoesItens(false);
}

// Reloads with the supplier, filters and months of the last list, taking from the screen just the
// company, CheckBox6 and CheckBox5. Other options return to their defaults, with sorting on.
void TF_Compra_Direta::Monta_QMaterial(QObject*)
{
    ParametrosLista p = parametrosLista_;
    p.empresa = empresa_conectada;
    p.matriz = CheckBox6->Checked();
    OpcoesLista o;
    o.abaixoMinimo = CheckBox5->Checked();
    o.ordena = true;
    abreListaMateriais(o, p);
}

// Returns the code of the filter's current row, or 0 for no filter when its box is off or its list
// is closed or empty. A null box leaves the list alone to decide.
double TF_Compra_Direta::codigoAtual(db::Query& query, const char* campo, ui::CheckBox* caixa) const
{
    if (caixa && !caixa->Checked()) return 0;
    if (!query.Active() || query.IsEmpty()) return 0;
    return query.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

// Ticks CheckBox1 once none of the three filters is on. While it is disabled, before a supplier is
// accepted, it is set to unticked instead.
void TF_Compra_Direta::regraTodos()
{
    if (!CheckBox2->Checked() && !CheckBox3->Checked() && !CheckBox4->Checked())
        CheckBox1->SetChecked(CheckBox1->isEnabled());
}

// The brand, family and group lists are the supplier set's (:matriz).
void TF_Compra_Direta::reabreFiltro(db::Query& filtro)
{
    filtro.Close();
    filtro.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(Edit1->Value());
    filtro.ParamByName(QStringLiteral("matriz")).SetAsInteger(CheckBox6->Checked() ? 1 : 0);
    // The groups hang on the family that is current now, so Q_Familia must be reopened before
    // Q_Grupo; with no family open the code is 0.
    if (&filtro == &Q_Grupo)
        filtro.ParamByName(QStringLiteral("codigo_familia")).SetAsFloat(codigoAtual(Q_Familia, "CODIGO_FAMILIA", nullptr));
    filtro.Open();
}

void TF_Compra_Direta::reabreMarca() { reabreFiltro(Q_Marca); }
void TF_Compra_Direta::reabreFamilia() { reabreFiltro(Q_Familia); }
void TF_Compra_Direta::reabreGrupo() { reabreFiltro(Q_Grupo); }

// A filter reload keeps the method's lines of the current list and the
// order's exclusion when items are open.
void TF_Compra_Direta::DBGrid1CellClick(QObject*)
{
    ParametrosLista p = ParametrosAtuais();
    p.codigoFornecedor = Edit1->Value();
    p.codigoMarca = codigoAtual(Q_Marca, "CODIGO_MARCA", CheckBox2);
    p.codigoFamilia = codigoAtual(Q_Familia, "CODIGO_FAMILIA", CheckBox3);
    p.codigoGrupo = codigoAtual(Q_Grupo, "CODIGO_GRUPO", CheckBox4);
    abreListaMateriais(opcoesLista_, p);
    MontaSQLItemCompra();
}

// The groups of the newly chosen family are loaded first, because the reload that follows reads
// the current group from them.
void TF_Compra_Direta::DBGrid2CellClick(QObject* sender)
{
    if (CheckBox3->Checked() && CheckBox4->Checked() && Q_Familia.Active() && !Q_Familia.IsEmpty()) reabreGrupo();
    DBGrid1CellClick(sender);
}

void TF_Compra_Direta::CheckBox1Click(QObject*)
{
    // Being unticked needs no work here: the filter box that caused it reloads the list itself.
    if (!CheckBox1->Checked()) return;
    ParametrosLista p = ParametrosAtuais();
    p.codigoFornecedor = Edit1->Value();
    p.codigoMarca = p.codigoFamilia = p.codigoGrupo = 0;
    OpcoesLista o;
    o.abaixoMinimo = CheckBox5->Checked();
    // The options are built anew here, so the list is asked for without sorting, unlike the one
    // Edit1Exit opens.
    o.ordena = false;
    abreListaMateriais(o, p);
    limpaFiltrosMarcaFamiliaGrupo();
    MontaSQLItemCompra();
}

// Leaves the filters as they are before any is chosen: boxes off, lists closed, and the group box
// disabled until a family is chosen again.
void TF_Compra_Direta::limpaFiltrosMarcaFamiliaGrupo()
{
    CheckBox2->SetChecked(false);
    CheckBox3->SetChecked(false);
    CheckBox4->SetChecked(false);
    CheckBox4->setEnabled(false);
    Q_Marca.Close();
    Q_Familia.Close();
    Q_Grupo.Close();
}

// Turns the brand filter on or off and then reloads by one of two roads. If Marca was the last
// filter on, unticking it makes regraTodos tick CheckBox1, and CheckBox1Click reloads without
// filters. If a family is still chosen, CheckBox1 stays off and DBGrid1CellClick reloads with that
// family.
void TF_Compra_Direta::CheckBox2Click(QObject* sender)
{
    if (CheckBox2->Checked()) {
        reabreMarca();
        CheckBox1->SetChecked(false);
    } else {
        Q_Marca.Close();
        regraTodos();
    }
    if (CheckBox1->Checked()) CheckBox1Click(sender);
    else DBGrid1CellClick(sender);
}

// Works as the brand box does, but also governs the group. Turning the family off unticks,
// disables and closes the group as well, before regraTodos looks at the boxes, so a group cannot
// remain as a filter without its family.
void TF_Compra_Direta::CheckBox3Click(QObject* sender)
{
    if (CheckBox3->Checked()) {
        reabreFamilia();
        CheckBox4->setEnabled(true);
        CheckBox1->SetChecked(false);
    } else {
        CheckBox4->SetChecked(false);
        CheckBox4->setEnabled(false);
        Q_Grupo.Close();
        Q_Familia.Close();
        regraTodos();
    }
    if (CheckBox1->Checked()) CheckBox1Click(sender);
    else DBGrid1CellClick(sender);
}

// Ticking loads the groups of the current family. CheckBox3Click enables this box, so a family
// list has been opened by then.
void TF_Compra_Direta::CheckBox4Click(QObject* sender)
{
    if (CheckBox4->Checked()) {
        reabreGrupo();
        CheckBox1->SetChecked(false);
    } else {
        Q_Grupo.Close();
        regraTodos();
    }
    if (CheckBox1->Checked()) CheckBox1Click(sender);
    else DBGrid1CellClick(sender);
}

// Reloads with the filters in force and the box for the minimum as it now stands. The codes are
// read without asking the boxes, which gives the same result, because turning a filter off closes
// its list and a closed list yields 0.
void TF_Compra_Direta::CheckBox5Click(QObject*)
{
    ParametrosLista p = ParametrosAtuais();
    p.codigoFornecedor = Edit1->Value();
    p.codigoMarca = codigoAtual(Q_Marca, "CODIGO_MARCA", nullptr);
    p.codigoFamilia = codigoAtual(Q_Familia, "CODIGO_FAMILIA", nullptr);
    p.codigoGrupo = codigoAtual(Q_Grupo, "CODIGO_GRUPO", nullptr);
    OpcoesLista o;
    o.abaixoMinimo = CheckBox5->Checked();
    o.ordena = false;
    abreListaMateriais(o, p);
    MontaSQLItemCompra();
}

void TF_Compra_Direta::CheckBox6Click(QObject* sender)
{
    // The brand, family and group lists follow the supplier set.
    if (CheckBox2->Checked()) reabreMarca();
    // The family comes before the group, whose query takes its code. All lists are reopened before
    // the last call, which reads their current rows.
    if (CheckBox3->Checked()) reabreFamilia();
    if (CheckBox4->Checked()) reabreGrupo();
    CheckBox5Click(sender);
}

void TF_Compra_Direta::b_add_materialClick(QObject*)
{
    if (!AbreCadastroMaterial) return;
    AbreCadastroMaterial(*this);
    // The list is read again, as the window may have changed the materials.
    ReabreListaMateriais();
}

void TF_Compra_Direta::b_fornecimentoClick(QObject*)
{
    // Makes sure that the code in the field exists, whatever the supplier's situation, since it
    // may have been retyped after the last check.
    db::Query q;
    q.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ codigo_fornecedor from korva_mat.fornecedor \n"
        " where codigo_fornecedor = CAST(CAST(:codigo_fornecedor AS numeric) AS bigint) "));
    q.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(Edit1->Value());
    q.Open();
    if (q.IsEmpty()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Fornecedor inexistente !"), ui::MsgDlgType::Error, ui::mbOK);
        Edit1->setFocus();
        throw Abort();
    }
    {
        // The inner block frees the window before the list is read again.
        auto* f = ui::Form::Create<TF_Compra_Direta_Material_Fornecedor>(this);
        ui::FreeAtExit libera(f);
        f->ShowModal();
    }
    ReabreListaMateriais();
}

void TF_Compra_Direta::b_detalhesClick(QObject*)
{
    if (!Q_Material.Active() || Q_Material.IsEmpty()) return;
    // The two windows are of different classes; the cast gives both branches the common type
    // ui::Form.
    ui::Form* f = metodo == Metodo::B ? static_cast<ui::Form*>(ui::Form::Create<TF_Compra_Direta_Detalhe_Projecao>(this))
                                      : ui::Form::Create<TF_Compra_Direta_Detalhes>(this);
    ui::FreeAtExit libera(f);
    f->ShowModal();
}

void TF_Compra_Direta::b_parametrosClick(QObject*)
{
    if (!F_Compra_Direta_Parametros) return;
    // The company's row is edited if FormShow found one; otherwise a new one is started in the
    // same dataset.
    if (Q_Parametro_Materiais.Active() && !Q_Parametro_Materiais.IsEmpty())
        F_Compra_Direta_Parametros->AlteraRegistro(Q_Parametro_Materiais);
    else
        F_Compra_Direta_Parametros->NovoRegistro(Q_Parametro_Materiais);
}

// Chooses the supplier's price survey and leaves 0 when there is none. Surveys valid today or
// later are counted: up to one, the first row of the selection window's list is taken without
// asking; from two on the user chooses, and closing the window without OK keeps 0.
void TF_Compra_Direta::Verifica_Pesquisa_Preco()
{
    id_pesquisa_preco = 0;
    db::Query q;
    q.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ COUNT(1) total_pesquisa FROM KORVA_MAT.Pesquisa_Preco_Fornecedor \n"
        " WHERE codigo_fornecedor = CAST(CAST(:codigo_fornecedor AS numeric) AS bigint) \n"
        "   AND data_validade >= trunc(sysdate()) "));
    q.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(Edit1->Value());
    q.Open();
    const int total = q.FieldByName(QStringLiteral("total_pesquisa")).AsInteger();
    if (!F_Seleciona_Pesquisa_Preco) return;
    db::Query& lista = F_Seleciona_Pesquisa_Preco->Q_Pesquisa_Preco;
    lista.Close();
    lista.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(Edit1->Value());
    lista.Open();
    if (total <= 1) {
        if (!lista.IsEmpty())
            id_pesquisa_preco = lista.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).AsFloat();
    } else if (F_Seleciona_Pesquisa_Preco->ShowModal() == ui::mrOk && !lista.IsEmpty()) {
        id_pesquisa_preco = lista.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).AsFloat();
    }
}

// ---------------------------------------------------------------------------
// Order items: totals and buttons
// ---------------------------------------------------------------------------

void TF_Compra_Direta::Total_Compra()
{
    // Weights are per unit and are multiplied by the quantity, while the value of each item is
    // already a total. Items of 10 units at 1.5 and 4 units at 2 give a weight of 23 and a volume
    // of 14, the volume being the sum of the quantities.
    double valor = 0, bruto = 0, liquido = 0, volume = 0;
    if (Q_Item_Compra.Active()) {
        // The loop moves the current record, so the position is kept and the bound controls are
        // switched off; otherwise the grid would follow each step and end on the last item.
        const auto marca = Q_Item_Compra.GetBookmark();
        Q_Item_Compra.DisableControls();
        Q_Item_Compra.First();
        while (!Q_Item_Compra.Eof()) {
            const double q = Q_Item_Compra.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat();
            valor += Q_Item_Compra.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat();
            bruto += q * Q_Item_Compra.FieldByName(QStringLiteral("PESO_BRUTO")).AsFloat();
            liquido += q * Q_Item_Compra.FieldByName(QStringLiteral("PESO_LIQUIDO")).AsFloat();
            volume += q;
            Q_Item_Compra.Next();
        }
        // The position may no longer be valid, as in an empty dataset.
        if (Q_Item_Compra.BookmarkValid(marca)) Q_Item_Compra.GotoBookmark(marca);
        Q_Item_Compra.EnableControls();
    }
    mostraTotais(valor, bruto, liquido, volume);
}

void TF_Compra_Direta::mostraTotais(double valor, double bruto, double liquido, double volume)
{
    // Weights and volume read with thousands separators too ("1.015,000").
    Label2->SetCaption(platform::FormatFloat(QStringLiteral("###,###,##0.00"), valor));
    Label9->SetCaption(platform::FormatFloat(QStringLiteral("#,##0.000"), bruto));
    Label10->SetCaption(platform::FormatFloat(QStringLiteral("#,##0.000"), liquido));
    Label11->SetCaption(platform::FormatFloat(QStringLiteral("#,##0"), volume));
}

// Empties the order by reopening its four queries, which as written in criaDatasets and
// MontaSQLItemCompra select no rows. The totals return to zero with them.
void TF_Compra_Direta::Limpa_Dados(QObject*)
{
    for (db::Query* q : {&Q_Ordem_Compra, &Q_Item_Compra, &Q_Item_Compra_Grade, &Q_Pagamento_Ordem}) {
        q->Close();
        q->Open();
    }
    mostraTotais(0, 0, 0, 0);
}

// Lets Remove and Modify follow the presence of items. Cancel is only switched on here, after a
// change, and not off: an order may need cancelling even when its last item is gone.
void TF_Compra_Direta::AtualizaBotoesItens(bool aposAlteracao)
{
    const bool tem = OrdemComItens();
    b_remove->setEnabled(tem);
    b_modifica->setEnabled(tem);
    if (aposAlteracao) b_cancela->setEnabled(true);
}

// ---------------------------------------------------------------------------
// Showing the screen
// ---------------------------------------------------------------------------

bool RelogioAceito(const QDateTime& servidor, const QDateTime& local)
{
    // 0.125 day: three hours either way, the limit itself accepted.
    const qint64 diferenca = std::llabs(servidor.msecsTo(local));
    // Three hours are 10,800,000 milliseconds. A server at 09:00 accepts a local clock from 06:00
    // to 12:00, and one millisecond beyond that is refused.
    return diferenca <= qint64(3) * 3600 * 1000;
}

void ExibeCompraDireta(TF_Compra_Direta* Form, bool Modal)
{
    const QDateTime servidor = framework::DataHoraServidor();
    const QDateTime local = QDateTime::currentDateTime();
    if (Modal) {
        // Frees the form on leaving this block, both after it was shown and when the clocks were
        // too far apart to show it.
        ui::FreeAtExit libera(Form);
        if (!RelogioAceito(servidor, local))
            ui::Dialogs::MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                                    ui::MsgDlgType::Warning, ui::mbOK);
        else
            Form->ShowModal();
        return;
    }
    // Modeless: the host's loop serves the screen; closing it frees it.
    Form->LiberaAoFechar = true;
    // Show returns at once, so the form must outlive this call; FormClose frees it through the
    // flag set above.
    Form->Show();
}

// Opens the screen, or brings forward the one already open. The global pointer is assigned only if
// Create returns, so a refused configuration leaves it null and the next call can try again. An
// Abort ends quietly, while an Error shows its message.
void OrdemCompraDireta(bool Modal)
{
    if (F_Compra_Direta && !F_Compra_Direta->Modal() && F_Compra_Direta->isVisible()) {
        // One screen at a time: the open one comes to the front.
        F_Compra_Direta->raise();
        F_Compra_Direta->activateWindow();
        return;
    }
    if (F_Compra_Direta) return; // a modal screen is running
    try {
        F_Compra_Direta = ui::Form::Create<TF_Compra_Direta>(nullptr);
    } catch (const Abort&) {
        return;
    } catch (const Error& e) {
        // A configuration the screen cannot use: the buyer is told which key.
        ui::Dialogs::MessageDlg(e.message(), ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    ExibeCompraDireta(F_Compra_Direta, Modal);
}

} // namespace korva::purchasing
