/*
 * Edits an existing purchase order: header, items, size rows and payments, each in its own cached
 * dataset set up by criaDatasets. Header controls write straight to Q_Ordem_Compra, while items
 * and payments are changed in separate dialogs that work on this form's datasets. The handlers
 * before a post compute totals and refuse bad rows. The order total is taken from the stored
 * items, so it is recalculated after an item dialog closes and again before the header is posted.
 * FormShow expects the header to be open, since items and payments are loaded by its key.
 */
#include "purchasing/OrdemCompraEdicao.h"
#include "purchasing/CompraDireta.h"
#include "purchasing/Dinheiro.h"

#include "framework/Globais.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/OrdemCompraEdicaoItem.h"
#include "purchasing/OrdemCompraEdicaoItemGrade.h"
#include "purchasing/OrdemCompraEdicaoPagamento.h"
#include "framework/Tela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <cmath>

namespace korva::purchasing {

using framework::EntidadeAtiva;
using framework::ParametroSistema;
using framework::RetornaCampo;
using platform::Abort;
using platform::db::DataSet;
using platform::db::DataSetState;

// Set by the constructor and cleared by the destructor, so it names the form built last, or is
// null when that form is gone.
TF_Compra_Direta_Altera* F_Compra_Direta_Altera = nullptr;

double ValorTotalItem(double quantidade, double unitario, double desconto, double promocional, double outros,
                      double ipi, double acrescimo)
{
    return dinheiro::ValorItem(quantidade, unitario, desconto, promocional, outros, ipi, acrescimo);
}

// The size-grid variant has no surcharge parameter and passes 0 for it. Item posts choose between
// this and ValorTotalItem through ItemGrade.
double ValorTotalItemGrade(double quantidade, double unitario, double desconto, double promocional, double outros,
                           double ipi)
{
    return dinheiro::ValorItem(quantidade, unitario, desconto, promocional, outros, ipi, 0);
}

// The discounts are taken as a reference to an array of exactly six, so a shorter or longer array
// does not compile.
double ValorTotalOrdem(double somaItens, const double (&descontos)[6], double frete)
{
    return dinheiro::ValorOrdem(somaItens, descontos, frete);
}

namespace {

// An SQL comment inserted through %1 into most statements here; it changes nothing in what they
// do.
const QString kPrg = QStringLiteral("/*PRG #1506*/");

// A short-lived query on the main database for look-ups and direct statements. The constructor
// only sets the text: the caller fills the parameters and then calls Open or ExecSQL.
struct Consulta : db::Query {
    explicit Consulta(const QString& sql) : db::Query(QStringLiteral("Data_Base")) { SQL().SetText(sql); }
};

// Reads a system parameter as a whole number, with null counting as 0, so an option that was never
// set behaves as switched off.
int configuracao(const char* coluna)
{
    const QVariant v = ParametroSistema(QString::fromLatin1(coluna));
    return v.isNull() ? 0 : v.toInt();
}

// A button without a caption is a search button: it shows only its glyph and gets the F3 hint,
// which matches the key handling in FormKeyPress. One with a caption gets a minimum width instead.
ui::SpeedButton* botao(QWidget* parent, const QString& name, const QString& caption, const QString& glyph)
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->SetGlyph(glyph);
    b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    if (caption.isEmpty()) b->SetHint(QStringLiteral("F3 Pesquisa"));
    else b->setMinimumWidth(96);
    return b;
}

void mensagemTransportadora()
{
    ui::Dialogs::MessageDlg(QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. "
                                           "Verificar o Cadastro de Entidades! "),
                            ui::MsgDlgType::Error, ui::mbOK);
}

} // namespace

TF_Compra_Direta_Altera::TF_Compra_Direta_Altera(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Altera"));
    SetCaption(QStringLiteral("Detalhes Ordem Compra"));
    F_Compra_Direta_Altera = this;
    criaDatasets();
    criaControles();
    resize(1000, 692);
}

// The pointer is cleared only if it still names this instance; otherwise closing an older form
// would wipe the pointer to a newer one.
TF_Compra_Direta_Altera::~TF_Compra_Direta_Altera()
{
    if (F_Compra_Direta_Altera == this) F_Compra_Direta_Altera = nullptr;
}

// Sets up the datasets before criaControles binds controls to them. Statement texts, display
// formats and row rules are all fixed here, while the parameters are filled later by the methods
// that open each query.
void TF_Compra_Direta_Altera::criaDatasets()
{
    Q_Ordem_Compra.Name = QStringLiteral("Q_Ordem_Compra");
    // Supplier, company and index are inner joins, so an order lacking one of them is not found at
    // all. Commitment, carrier and delivery place are optional and use left joins. The joined
    // descriptions are for display; the exit handlers refresh them when a code changes.
    Q_Ordem_Compra.SQL().SetText(QStringLiteral(
        "SELECT %1 OC.*, F.CGC CGC_FORNECEDOR, F.RAZAO_SOCIAL, E.DESCRICAO DESCRICAO_EMPENHO,\n"
        "       T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA, L.DESCRICAO_LOCAL, EM.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
        "       I.DESCRICAO DESCRICAO_INDICE\n"
        "  FROM KORVA_MAT.ORDEM_COMPRA OC\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
        "  JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
        "  JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = OC.CODIGO_INDICE\n"
        "  LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = OC.CODIGO_EMPENHO\n"
        "  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = OC.SEQUENCIAL_TRANSPORTADORA\n"
        "  LEFT JOIN KORVA_MAT.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = OC.SEQUENCIAL_LOCAL_ENTREGA\n"
        " WHERE OC.ANO_ORDEM_COMPRA = CAST(:ano_ordem AS integer)\n"
        "   AND OC.NUMERO_ORDEM_COMPRA = CAST(:numero_ordem AS bigint)").arg(kPrg));
    Q_Ordem_Compra.SetCachedUpdates(true);
    // Amounts left empty are stored as 0, and a carrier of 0 is stored as null, which agrees with
    // verificaTransportadora treating 0 as no carrier. The order is found by its OLD_ key. Fields
    // not listed here, such as VENCIMENTO_CUSTO, are shown but not saved. There is no insert
    // statement for the header.
    Upd_Ordem_Compra.ModifySQL().SetText(QStringLiteral(
        "UPDATE %1 KORVA_MAT.ORDEM_COMPRA\n"
        "   SET DATA_EMISSAO = :DATA_EMISSAO, PREVISAO_ENTREGA = :PREVISAO_ENTREGA, DATA_FATURAMENTO = :DATA_FATURAMENTO,\n"
        "       VALOR_TOTAL = NVL(CAST(:VALOR_TOTAL AS numeric), 0), FRETE = NVL(CAST(:FRETE AS numeric), 0), IPI = NVL(CAST(:IPI AS numeric), 0),\n"
        "       DESCONTO = NVL(CAST(:DESCONTO AS numeric), 0), DESCONTO2 = NVL(CAST(:DESCONTO2 AS numeric), 0), DESCONTO3 = NVL(CAST(:DESCONTO3 AS numeric), 0),\n"
        "       DESCONTO4 = NVL(CAST(:DESCONTO4 AS numeric), 0), DESCONTO5 = NVL(CAST(:DESCONTO5 AS numeric), 0), DESCONTO6 = NVL(CAST(:DESCONTO6 AS numeric), 0),\n"
        "       TIPO_FRETE = :TIPO_FRETE,\n"
        "       SEQUENCIAL_TRANSPORTADORA = NULLIF(CAST(:SEQUENCIAL_TRANSPORTADORA AS bigint), 0),\n"
        "       SEQUENCIAL_LOCAL_ENTREGA = :SEQUENCIAL_LOCAL_ENTREGA, LIMITE_FRETE_CIF = :LIMITE_FRETE_CIF,\n"
        "       OBSERVACAO = :OBSERVACAO, OBSERVACAO_SIGILOSA = :OBSERVACAO_SIGILOSA, CODIGO_EMPRESA = :CODIGO_EMPRESA,\n"
        "       CODIGO_INDICE = :CODIGO_INDICE, CODIGO_EMPENHO = :CODIGO_EMPENHO\n"
        " WHERE ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA").arg(kPrg));
    Upd_Ordem_Compra.DeleteSQL().SetText(QStringLiteral(
        "DELETE %1 FROM KORVA_MAT.ORDEM_COMPRA\n"
        " WHERE ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA").arg(kPrg));
    Q_Ordem_Compra.SetUpdateObject(&Upd_Ordem_Compra);
    DS_Ordem_Compra.SetDataSet(&Q_Ordem_Compra);
    Q_Ordem_Compra.AfterOpen = [](DataSet& q) {
        for (const char* f : {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6"})
            q.FieldByName(QString::fromLatin1(f)).DisplayFormat = QStringLiteral(",0.00");
        for (const char* f : {"IPI", "FRETE", "VALOR_TOTAL"})
            q.FieldByName(QString::fromLatin1(f)).DisplayFormat = QStringLiteral("###,###,##0.00");
    };
    // Runs on each header post, so the saved total reflects the items stored at that moment. A
    // missing or inactive carrier aborts the post, which keeps the header in edit.
    Q_Ordem_Compra.BeforePost = [this](DataSet&) {
        Calcula_Valor_Total();
        verificaTransportadora();
    };

    Q_Item_Compra.Name = QStringLiteral("Q_Item_Compra");
    // APLICACAO_DIRETA is a constant 0 rather than a stored column, so it exists in the dataset
    // for the forms to use but appears in neither the insert nor the update.
    Q_Item_Compra.SQL().SetText(QStringLiteral(
        "SELECT %1 V.*, FA.LOTE_VALIDADE_COMPRA, CAST(0 AS integer) APLICACAO_DIRETA\n"
        "  FROM KORVA_MAT.V_ITEM_COMPRA V\n"
        "  JOIN KORVA_MAT.FAMILIA FA ON FA.CODIGO_FAMILIA = V.CODIGO_FAMILIA\n"
        " WHERE V.ANO_ORDEM_COMPRA = CAST(:ANO_ORDEM AS integer)\n"
        "   AND V.NUMERO_ORDEM_COMPRA = CAST(:NUMERO_ORDEM AS bigint)\n"
        " ORDER BY V.CODIGO_MATERIAL, V.ID_ITEM_COMPRA").arg(kPrg));
    Q_Item_Compra.SetCachedUpdates(true);
    // The received quantity belongs to the goods receipt: a new item starts
    // with nothing received and a change never touches it.
    Upd_Item_Compra.InsertSQL().SetText(QStringLiteral(
        "INSERT %1 INTO KORVA_MAT.ITEM_COMPRA\n"
        "  (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, QUANTIDADE,\n"
        "   QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, DESCONTO_PERCENTUAL, DESCONTO_PROMOCIONAL, DESCONTO_OUTROS,\n"
        "   ACRESCIMO_PERCENTUAL, PERCENTUAL_IPI, APROVADO, USUARIO, TIPO_APLICACAO)\n"
        "VALUES (:ID_ITEM_COMPRA, :ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA, :CODIGO_MATERIAL, :CODIGO_UNIDADE_MEDIDA,\n"
        "   NVL(CAST(:QUANTIDADE AS numeric), 0), 0, NVL(CAST(:VALOR_UNITARIO AS numeric), 0), NVL(CAST(:VALOR_TOTAL AS numeric), 0), :DESCONTO_PERCENTUAL,\n"
        "   :DESCONTO_PROMOCIONAL, :DESCONTO_OUTROS, :ACRESCIMO_PERCENTUAL, :PERCENTUAL_IPI, :APROVADO, :USUARIO,\n"
        "   :TIPO_APLICACAO)").arg(kPrg));
    // QUANTIDADE_RECEBIDA is left out on purpose of the SET list. The row is found by the old item
    // id, and the order key is not changed either, so an item cannot move to another order.
    Upd_Item_Compra.ModifySQL().SetText(QStringLiteral(
        "UPDATE %1 KORVA_MAT.ITEM_COMPRA\n"
        "   SET CODIGO_MATERIAL = :CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA,\n"
        "       QUANTIDADE = NVL(CAST(:QUANTIDADE AS numeric), 0), VALOR_UNITARIO = NVL(CAST(:VALOR_UNITARIO AS numeric), 0), VALOR_TOTAL = NVL(CAST(:VALOR_TOTAL AS numeric), 0),\n"
        "       DESCONTO_PERCENTUAL = :DESCONTO_PERCENTUAL, DESCONTO_PROMOCIONAL = :DESCONTO_PROMOCIONAL,\n"
        "       DESCONTO_OUTROS = :DESCONTO_OUTROS, ACRESCIMO_PERCENTUAL = :ACRESCIMO_PERCENTUAL,\n"
        "       PERCENTUAL_IPI = :PERCENTUAL_IPI, APROVADO = :APROVADO, USUARIO = :USUARIO, TIPO_APLICACAO = :TIPO_APLICACAO\n"
        " WHERE ID_ITEM_COMPRA = :OLD_ID_ITEM_COMPRA").arg(kPrg));
    // An item goes with its batches and size rows.
    Upd_Item_Compra.DeleteSQL().SetText(QStringLiteral(
        "WITH L AS (DELETE FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_ITEM_COMPRA = CAST(:OLD_ID_ITEM_COMPRA AS bigint)),\n"
        "     G AS (DELETE FROM KORVA_MAT.ITEM_COMPRA_GRADE WHERE ID_ITEM_COMPRA = CAST(:OLD_ID_ITEM_COMPRA AS bigint))\n"
        "DELETE %1 FROM KORVA_MAT.ITEM_COMPRA WHERE ID_ITEM_COMPRA = CAST(:OLD_ID_ITEM_COMPRA AS bigint)").arg(kPrg));
    Q_Item_Compra.SetUpdateObject(&Upd_Item_Compra);
    DS_Item_Compra.SetDataSet(&Q_Item_Compra);
    Q_Item_Compra.AfterOpen = [](DataSet& q) {
        for (const char* f : {"QUANTIDADE", "VALOR_TOTAL"})
            q.FieldByName(QString::fromLatin1(f)).DisplayFormat = QStringLiteral("###,###,##0.00");
        q.FieldByName(QStringLiteral("VALOR_UNITARIO")).DisplayFormat = QStringLiteral("###,###,##0.000000");
        for (const char* f : {"DESCONTO_PERCENTUAL", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "ACRESCIMO_PERCENTUAL"})
            q.FieldByName(QString::fromLatin1(f)).DisplayFormat = QStringLiteral("###,##0.0000");
        q.FieldByName(QStringLiteral("PERCENTUAL_IPI")).DisplayFormat = QStringLiteral("###,##0.00");
    };
    // The id is drawn from the sequence when the row is created, not when it is stored, so size
    // rows can already refer to an item that is still being inserted. A cancelled item therefore
    // leaves a gap in the numbers.
    Q_Item_Compra.OnNewRecord = [this](DataSet& q) {
        q.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).SetAsFloat(framework::ProximoSequencial(QStringLiteral("korva_mat.sq_item_compra")));
        q.FieldByName(QStringLiteral("APLICACAO_DIRETA")).SetAsInteger(0);
        q.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("ANO_ORDEM_COMPRA")));
        q.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("NUMERO_ORDEM_COMPRA")));
        for (const char* f : {"DESCONTO_PERCENTUAL", "PERCENTUAL_IPI", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS",
                              "ACRESCIMO_PERCENTUAL", "VALOR_UNITARIO"})
            q.FieldByName(QString::fromLatin1(f)).SetAsFloat(0);
        // "E" is the stock application, the starting value for a new item.
        q.FieldByName(QStringLiteral("TIPO_APLICACAO")).SetAsString(QStringLiteral("E"));
        // Where orders need approval the item starts undecided, with null; otherwise it is born
        // approved, with 1.
        if (configuracao("utiliza_aprovacao_ordem_compra") != 0) q.FieldByName(QStringLiteral("APROVADO")).SetValue(QVariant());
        else q.FieldByName(QStringLiteral("APROVADO")).SetAsInteger(1);
        // The stock panel still holds the sizes of the item shown before, so it is closed until a
        // material is chosen.
        Q_Estoque_Produto.Close();
        // The dialog may not exist yet, hence the test. A failure while it refreshes its
        // distribution total is swallowed, because it must not stop the new row from being
        // created.
        if (F_Compra_Direta_Altera_Item) {
            try {
                F_Compra_Direta_Altera_Item->ReabreTotalDistrib();
            } catch (...) {
            }
        }
    };
    // Computes the total, stamps the user and checks the material, in that order. The checks come
    // last, so a refused post leaves the computed total in the row, which stays in edit and is
    // computed again at the next attempt.
    Q_Item_Compra.BeforePost = [this](DataSet& q) {
        auto n = [&q](const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsFloat(); };
        // A size-grid item is totalled without ACRESCIMO_PERCENTUAL, and other items with it. Both
        // formulas end in dinheiro::ValorItem, so a change to the rounding or the order of
        // discounts belongs there.
        if (ItemGrade())
            q.FieldByName(QStringLiteral("VALOR_TOTAL"))
                .SetAsFloat(ValorTotalItemGrade(n("QUANTIDADE"), n("VALOR_UNITARIO"), n("DESCONTO_PERCENTUAL"),
                                                n("DESCONTO_PROMOCIONAL"), n("DESCONTO_OUTROS"), n("PERCENTUAL_IPI")));
        else
            q.FieldByName(QStringLiteral("VALOR_TOTAL"))
                .SetAsFloat(ValorTotalItem(n("QUANTIDADE"), n("VALOR_UNITARIO"), n("DESCONTO_PERCENTUAL"),
                                           n("DESCONTO_PROMOCIONAL"), n("DESCONTO_OUTROS"), n("PERCENTUAL_IPI"),
                                           n("ACRESCIMO_PERCENTUAL")));
        // The stamp is the database session's user, read on every post, so an item carries the
        // name of whoever changed it last.
        Consulta u(QStringLiteral("SELECT trim(session_user) CODIGO FROM DUAL"));
        u.Open();
        q.FieldByName(QStringLiteral("USUARIO")).SetAsString(u.FieldByName(QStringLiteral("CODIGO")).AsString());
        // Only a material whose FORMA_COMPRA is 'DI' may be on such an order. An unknown code and
        // a material bought another way both return no row and get the same message.
        Consulta m(QStringLiteral(
            "SELECT %1 M.CODIGO_MATERIAL FROM KORVA_MAT.MATERIAL M\n"
            "  JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
            " WHERE M.CODIGO_MATERIAL = CAST(:codigo_material AS bigint) AND M.FORMA_COMPRA = 'DI'").arg(kPrg));
        m.ParamByName(QStringLiteral("codigo_material")).SetValue(q.FieldValue(QStringLiteral("CODIGO_MATERIAL")));
        m.Open();
        if (m.IsEmpty()) {
            ui::Dialogs::MessageDlg(QStringLiteral("Material inválido ou não cadastrado.Verifique se sua forma compra é direta !"),
                                    ui::MsgDlgType::Error, ui::mbOK);
            // Abort ends the post after the user has already been told why, so callers should not
            // report it a second time.
            throw Abort();
        }
    };

    Q_Pagamento_Ordem.Name = QStringLiteral("Q_Pagamento_Ordem");
    Q_Pagamento_Ordem.SQL().SetText(QStringLiteral(
        "SELECT %1 V.*, V.DESCRICAO_FORMA DESCRICAO_FORMA_PAGAMENTO FROM KORVA_MAT.V_PAGAMENTO_ORDEM V\n"
        " WHERE V.NUMERO_ORDEM_COMPRA = CAST(:NUMERO_ORDEM AS bigint) AND V.ANO_ORDEM_COMPRA = CAST(:ANO_ORDEM AS integer)\n"
        " ORDER BY V.CODIGO_FORMA_PAGAMENTO, V.DATA").arg(kPrg));
    Q_Pagamento_Ordem.SetCachedUpdates(true);
    // A payment row is its order, method and due date (an empty date matches an empty date).
    const QString chave = QStringLiteral(
        " WHERE ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA\n"
        "   AND CODIGO_FORMA_PAGAMENTO = :OLD_CODIGO_FORMA_PAGAMENTO\n"
        "   AND DATA IS NOT DISTINCT FROM CAST(:OLD_DATA AS timestamp(0))");
    // The payment's method description comes from the view and is not written; only the five
    // columns of the table are.
    Upd_Pagamento_Ordem.InsertSQL().SetText(QStringLiteral(
        "INSERT %1 INTO KORVA_MAT.PAGAMENTO_ORDEM\n"
        "  (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL_PAGAMENTO)\n"
        "VALUES (:ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA, :CODIGO_FORMA_PAGAMENTO, :DATA, NVL(CAST(:PERCENTUAL_PAGAMENTO AS numeric), 0))").arg(kPrg));
    // Method and due date are both editable and part of the key. The SET list takes the new values
    // while the condition uses the OLD_ ones, so moving a payment from 10 May to 10 June updates
    // the row stored under 10 May.
    Upd_Pagamento_Ordem.ModifySQL().SetText(QStringLiteral(
        "UPDATE %1 KORVA_MAT.PAGAMENTO_ORDEM\n"
        "   SET ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA,\n"
        "       CODIGO_FORMA_PAGAMENTO = :CODIGO_FORMA_PAGAMENTO, PERCENTUAL_PAGAMENTO = NVL(CAST(:PERCENTUAL_PAGAMENTO AS numeric), 0),\n"
        "       DATA = :DATA\n").arg(kPrg) + chave);
    Upd_Pagamento_Ordem.DeleteSQL().SetText(QStringLiteral("DELETE %1 FROM KORVA_MAT.PAGAMENTO_ORDEM\n").arg(kPrg) + chave);
    Q_Pagamento_Ordem.SetUpdateObject(&Upd_Pagamento_Ordem);
    DS_Pagamento_Ordem.SetDataSet(&Q_Pagamento_Ordem);
    Q_Pagamento_Ordem.AfterOpen = [](DataSet& q) {
        q.FieldByName(QStringLiteral("PERCENTUAL_PAGAMENTO")).DisplayFormat = QStringLiteral("##0.00 %");
    };
    // Proposes the share still missing from the order. With stored payments of 30 and 20 the new
    // row starts at 50; once they reach 100 or more it starts at 0, never negative. The sum is
    // read from the table, so a row not yet applied does not count.
    Q_Pagamento_Ordem.OnNewRecord = [this](DataSet& q) {
        q.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("ANO_ORDEM_COMPRA")));
        q.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("NUMERO_ORDEM_COMPRA")));
        Consulta s(QStringLiteral(
            "SELECT %1 NVL(SUM(NVL(PERCENTUAL_PAGAMENTO, 0)), 0) S FROM KORVA_MAT.PAGAMENTO_ORDEM\n"
            " WHERE ANO_ORDEM_COMPRA = CAST(:ano AS integer) AND NUMERO_ORDEM_COMPRA = CAST(:numero AS bigint)").arg(kPrg));
        s.ParamByName(QStringLiteral("ano")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("ANO_ORDEM_COMPRA")));
        s.ParamByName(QStringLiteral("numero")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("NUMERO_ORDEM_COMPRA")));
        s.Open();
        const double soma = s.FieldByName(QStringLiteral("S")).AsFloat();
        q.FieldByName(QStringLiteral("PERCENTUAL_PAGAMENTO")).SetAsFloat(soma < 100 ? 100 - soma : 0);
    };
    // The due date is checked only while the payment dialog exists and has its date control
    // enabled; methods for which the control is disabled may go without a date.
    Q_Pagamento_Ordem.BeforePost = [this](DataSet& q) {
        auto* dlg = F_Compra_Direta_Altera_Pagamento;
        if (!dlg || !dlg->DBDateData->isEnabled()) return;
        const QDateTime emissao = Q_Ordem_Compra.FieldByName(QStringLiteral("DATA_EMISSAO")).AsDateTime();
        const platform::db::Field& data = q.FieldByName(QStringLiteral("DATA"));
        // Only the dates are compared, not the times, so a payment due on the day of issue passes.
        // An empty date is refused with the same message as one that is too early.
        if (data.IsNull() || emissao.date() > data.AsDateTime().date()) {
            ui::Dialogs::MessageDlg(QStringLiteral("Data de Vencimento menor que a data de emissão da Ordem de Compra!"),
                                    ui::MsgDlgType::Error, ui::mbOK);
            dlg->DBDateData->setFocus();
            throw Abort();
        }
    };

    // Size rows of a grid item; each posted or deleted row is stored at once.
    QString quantidade;
    // Builds the sum of the fifteen size columns, "NVL(G.T1, 0) + NVL(G.T2, 0) + ...". The NVL is
    // needed because one null column would make the whole sum null.
    for (int i = 1; i <= 15; ++i) quantidade += QStringLiteral("%1NVL(G.T%2, 0)").arg(i > 1 ? QStringLiteral(" + ") : QString()).arg(i);
    Q_Item_Compra_Grade.Name = QStringLiteral("Q_Item_Compra_Grade");
    // TIPO 2 rows hold quantities; the TIPO 1 row holds the product code of each column and must
    // stay out, or those codes would be added as quantities. SUM with an empty OVER repeats the
    // total of the item's rows on each of them, so a footer can read it from the current row.
    Q_Item_Compra_Grade.SQL().SetText(QStringLiteral(
        "SELECT %1 G.*, (%2) QUANTIDADE, (%2) * KORVA.CONTA_CARACTER(G.DESTINO, ',') QUANTIDADE_TOTAL,\n"
        "       SUM((%2) * KORVA.CONTA_CARACTER(G.DESTINO, ',')) OVER () QUANTIDADE_TOTAL_GERAL\n"
        "  FROM KORVA_MAT.ITEM_COMPRA_GRADE G\n"
        " WHERE G.ID_ITEM_COMPRA = CAST(:ID_ITEM_COMPRA AS bigint) AND G.TIPO = 2\n"
        " ORDER BY G.ID_ITEM_COMPRA_GRADE").arg(kPrg, quantidade));
    Q_Item_Compra_Grade.SetCachedUpdates(true);
    QString colunasT, valoresT, setT;
    // Generates the column lists for T1 to T15 once for both statements. Each fragment ends with a
    // comma, so the templates below must put another column right after the placeholder, as they
    // do with DESTINO.
    for (int i = 1; i <= 15; ++i) {
        colunasT += QStringLiteral("T%1, ").arg(i);
        valoresT += QStringLiteral(":T%1, ").arg(i);
        setT += QStringLiteral("T%1 = :T%1, ").arg(i);
    }
    // QUANTIDADE and its two totals are computed by the select, so they are not written; the T
    // columns carry the quantities.
    Upd_Item_Compra_Grade.ModifySQL().SetText(QStringLiteral(
        "UPDATE %1 KORVA_MAT.ITEM_COMPRA_GRADE\n"
        "   SET %2DESTINO = :DESTINO, TIPO = :TIPO, COMPLEMENTO = :COMPLEMENTO, VALOR_UNITARIO = NVL(CAST(:VALOR_UNITARIO AS numeric), 0)\n"
        " WHERE ID_ITEM_COMPRA_GRADE = :OLD_ID_ITEM_COMPRA_GRADE").arg(kPrg, setT));
    Upd_Item_Compra_Grade.InsertSQL().SetText(QStringLiteral(
        "INSERT %1 INTO KORVA_MAT.ITEM_COMPRA_GRADE\n"
        "  (ID_ITEM_COMPRA_GRADE, ID_ITEM_COMPRA, %2DESTINO, TIPO, COMPLEMENTO, VALOR_UNITARIO)\n"
        "VALUES (:ID_ITEM_COMPRA_GRADE, :ID_ITEM_COMPRA, %3:DESTINO, :TIPO, :COMPLEMENTO, NVL(CAST(:VALOR_UNITARIO AS numeric), 0))")
                                                  .arg(kPrg, colunasT, valoresT));
    Upd_Item_Compra_Grade.DeleteSQL().SetText(QStringLiteral(
        "DELETE %1 FROM KORVA_MAT.ITEM_COMPRA_GRADE WHERE ID_ITEM_COMPRA_GRADE = :OLD_ID_ITEM_COMPRA_GRADE").arg(kPrg));
    Q_Item_Compra_Grade.SetUpdateObject(&Upd_Item_Compra_Grade);
    DS_Item_Compra_Grade.SetDataSet(&Q_Item_Compra_Grade);
    Q_Item_Compra_Grade.AfterOpen = [](DataSet& q) {
        q.FieldByName(QStringLiteral("QUANTIDADE_TOTAL_GERAL")).DisplayFormat = QStringLiteral(",0.00");
        q.FieldByName(QStringLiteral("VALOR_UNITARIO")).DisplayFormat = QStringLiteral(",0.00");
    };
    // Requires the item to be current, as the row takes its id from it. The fifteen sizes and the
    // totals start at 0 instead of null, so the sums in BeforePost work from the first key typed.
    Q_Item_Compra_Grade.OnNewRecord = [this](DataSet& q) {
        q.FieldByName(QStringLiteral("ID_ITEM_COMPRA_GRADE"))
            .SetAsFloat(framework::ProximoSequencial(QStringLiteral("korva_mat.sq_item_compra_grade")));
        q.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).SetValue(Q_Item_Compra.FieldValue(QStringLiteral("ID_ITEM_COMPRA")));
        for (int i = 1; i <= 15; ++i) q.FieldByName(QStringLiteral("T%1").arg(i)).SetAsFloat(0);
        for (const char* f : {"QUANTIDADE", "QUANTIDADE_TOTAL", "QUANTIDADE_TOTAL_GERAL", "VALOR_UNITARIO"})
            q.FieldByName(QString::fromLatin1(f)).SetAsFloat(0);
        q.FieldByName(QStringLiteral("TIPO")).SetAsInteger(2);
    };
    // Validates the destinations, then works out the row's quantities and carries the difference
    // into the item. The row is refused by showing a message, returning the focus to the grid and
    // aborting.
    Q_Item_Compra_Grade.BeforePost = [this](DataSet& q) {
        auto* dlg = F_Compra_Direta_Altera_Item_Grade;
        auto recusa = [dlg](const QString& texto, ui::MsgDlgType tipo) {
            ui::Dialogs::MessageDlg(texto, tipo, ui::mbOK);
            if (dlg) dlg->DBGridGrade->setFocus();
            throw Abort();
        };
        platform::db::Field& unitario = q.FieldByName(QStringLiteral("VALOR_UNITARIO"));
        if (unitario.IsNull()) unitario.SetAsFloat(0);
        // Spaces around the text are ignored in the checks, but the field keeps the text as typed.
        const QString destino = q.FieldByName(QStringLiteral("DESTINO")).AsString().trimmed();
        if (destino.isEmpty()) recusa(QStringLiteral("Informe um destino válido !"), ui::MsgDlgType::Error);
        if (destino.startsWith(QLatin1Char(',')))
            recusa(QStringLiteral("O campo destino não poderá inicializar-se com o caracter \",\" !"), ui::MsgDlgType::Error);
        if (destino.endsWith(QLatin1Char(',')))
            recusa(QStringLiteral("O campo destino não poderá finalizar-se com o caracter \",\" !"), ui::MsgDlgType::Error);
        // Each code between commas must be a whole number and an existing warehouse. Spaces around
        // a code are allowed, as in "1, 3", while "1,,3" is refused because its middle part is
        // empty. The query runs once per code, and the first bad one ends the check.
        for (const QString& parte : destino.split(QLatin1Char(','))) {
            const QString codigo = parte.trimmed();
            bool ok = false;
            const qlonglong n = codigo.toLongLong(&ok);
            bool existe = false;
            if (ok) {
                // Closed before the parameter changes, so that Open runs the query for this code
                // and not for the previous one.
                Q_Almoxarifado.Close();
                Q_Almoxarifado.ParamByName(QStringLiteral("almoxarifado")).SetAsInteger(n);
                Q_Almoxarifado.Open();
                existe = !Q_Almoxarifado.IsEmpty();
            }
            if (!existe) recusa(QStringLiteral("Destino ") + codigo + QStringLiteral(" não é válido."), ui::MsgDlgType::Information);
        }
        // One more than the commas: "1,3" means two destinations, and each of them receives the
        // full set of sizes. With 5 in T1 and 3 in T2 the row's quantity is 8 and its total 16.
        const int d = int(destino.count(QLatin1Char(','))) + 1;
        double soma = 0;
        for (int i = 1; i <= 15; ++i) soma += q.FieldByName(QStringLiteral("T%1").arg(i)).AsFloat();
        q.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(soma);
        platform::db::Field& total = q.FieldByName(QStringLiteral("QUANTIDADE_TOTAL"));
        // The former total is kept before it is overwritten, because the item's quantity is
        // adjusted by the difference and not summed again from all rows.
        const double antes = total.AsFloat();
        // A TIPO 1 row carries product codes, so it counts for nothing.
        total.SetAsFloat(q.FieldByName(QStringLiteral("TIPO")).AsInteger() == 1 ? 0 : soma * d);
        if (dlg) {
            // Takes the old share of this row out and puts the new one in: with 20 in all and a
            // row going from 10 to 16, the item becomes 26.
            const double novaQuantidade = dlg->quantidade_total - antes + total.AsFloat();
            // A new item is written with its first row that has a quantity, never
            // empty (a stray key in the empty grid stores nothing).
            if (Q_Item_Compra.State() == DataSetState::Insert && novaQuantidade <= 0) {
                // The old total is put back before the refusal. Otherwise the next attempt would
                // take the rejected figure as the former total and the difference would come out
                // wrong.
                total.SetAsFloat(antes);
                recusa(QStringLiteral("Quantidade inválida !"), ui::MsgDlgType::Error);
            }
            // The running total changes only once nothing can refuse the row any more. The item's
            // quantity field follows it if the item is open for editing.
            dlg->quantidade_total = novaQuantidade;
            if (framework::Editando(Q_Item_Compra)) Q_Item_Compra.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(dlg->quantidade_total);
        }
    };
    // Shared by the post and the delete of a size row, so the grid needs no save of its own. The
    // handlers run after the dataset has accepted the change, and this step sends it to the
    // database.
    auto grava = [this](DataSet& q) {
        // The new item first, with the quantity its first row gave it: the row
        // hangs on it.
        if (F_Compra_Direta_Altera_Item_Grade && Q_Item_Compra.State() == DataSetState::Insert) {
            // If the item cannot be written, the cached size row is dropped too, since it would
            // refer to an item that does not exist. The error goes on to the caller.
            try {
                F_Compra_Direta_Altera_Item_Grade->GravaItemNovo();
            } catch (...) {
                q.CancelUpdates();
                throw;
            }
        }
        // The cached change is cleared only after the transaction succeeded; when ApplyUpdates
        // fails, the exception skips CommitUpdates.
        framework::ExecutaEmTransacao(Q_Item_Compra_Grade.database(), [&q] { q.ApplyUpdates(); });
        q.CommitUpdates();
    };
    Q_Item_Compra_Grade.AfterPost = grava;
    Q_Item_Compra_Grade.AfterDelete = grava;

    // Existence check for one destination code, used by the size rows' BeforePost.
    Q_Almoxarifado.SQL().SetText(QStringLiteral(
        "SELECT %1 codigo_almoxarifado FROM korva_mat.v_almoxarifado WHERE codigo_almoxarifado = CAST(:almoxarifado AS bigint)").arg(kPrg));

    // Stock and sales per size, as the purchasing screen shows them.
    Q_Estoque_Produto.SQL().SetText(SqlEstoqueProduto());
    // Formats by name prefix, so the quantity columns of the shared query need not be listed here.
    Q_Estoque_Produto.AfterOpen = [](DataSet& q) {
        for (int i = 0; i < q.FieldCount(); ++i)
            if (q.Fields(i).FieldName().startsWith(QLatin1String("QUANTIDADE"), Qt::CaseInsensitive))
                q.Fields(i).DisplayFormat = QStringLiteral("#,###,##0");
    };
    DS_Estoque_Produto.SetDataSet(&Q_Estoque_Produto);

    // Parameters of the order's company, read by FormShow: where the commitment is entered, and
    // whether the cost due date is shown.
    Q_Parametro_Materiais.SQL().SetText(QStringLiteral(
        "SELECT %1 COMPRA_ATUALIZA_TABELA_PRECO, EMPENHO_OBJETO_COMPRA_DIRETA FROM KORVA_MAT.PARAMETRO_MATERIAIS\n"
        " WHERE CODIGO_EMPRESA = CAST(:empresa AS bigint)").arg(kPrg));
}

// Creates the controls, wires their events and places them. The helper lambdas capture locals by
// reference and serve only during this call; the handlers stored in controls capture just the
// form.
void TF_Compra_Direta_Altera::criaControles()
{
    // The inherited "new" button and menu item serve here to delete the whole order; their work is
    // in B_NovoClick.
    B_Novo->SetCaption(QStringLiteral("&Exclui"));
    B_Novo->SetHint(QStringLiteral("Exclui a ordem de compra"));
    B_Novo->SetGlyph(QStringLiteral("exclui"));
    Novo1->SetCaption(QStringLiteral("&Exclui"));
    Novo1->SetShortCut(QStringLiteral("Ctrl+Del"));

    QWidget* client = Client();
    auto* ds = &DS_Ordem_Compra;
    auto edit = [&](const char* field, const char* name, int width) {
        auto* e = new ui::DBEdit(client);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDataSource(ds);
        e->SetDataField(QString::fromLatin1(field));
        if (width) e->setFixedWidth(width);
        return e;
    };
    auto texto = [&](const char* field, const char* name) {
        auto* t = new ui::DBText(client);
        t->setObjectName(QString::fromLatin1(name));
        t->SetDataSource(ds);
        t->SetDataField(QString::fromLatin1(field));
        t->setMinimumWidth(160);
        return t;
    };
    auto data = [&](const char* field, const char* name) {
        auto* d = new ui::DBDateEdit(client);
        d->setObjectName(QString::fromLatin1(name));
        d->SetDataSource(ds);
        d->SetDataField(QString::fromLatin1(field));
        d->setFixedWidth(100);
        return d;
    };
    // Makes a control for display only: it cannot be typed in, has the grey background and is
    // skipped by Tab.
    auto somenteLeitura = [](ui::DBEdit* e) {
        e->SetReadOnly(true);
        ui::SetColor(e, ui::clMenu());
        ui::SetTabStop(e, false);
    };

    DBEditAno = edit("ANO_ORDEM_COMPRA", "DBEditAno", 60);
    DBEditNumero = edit("NUMERO_ORDEM_COMPRA", "DBEditNumero", 80);
    DBEditCGC = edit("CGC_FORNECEDOR", "DBEditCGC", 140);
    DBTextFornecedor = texto("RAZAO_SOCIAL", "DBTextFornecedor");
    DBEditNumeroOrdem = edit("NUMERO_ORDEM", "DBEditNumeroOrdem", 140);
    // The order's key, its document number and the supplier identify the order, so they cannot be
    // changed here.
    for (ui::DBEdit* e : {DBEditAno, DBEditNumero, DBEditCGC, DBEditNumeroOrdem}) somenteLeitura(e);
    DBEditEmpresa = edit("CODIGO_EMPRESA", "DBEditEmpresa", 60);
    b_empresa = botao(client, QStringLiteral("b_empresa"), QString(), QStringLiteral("localiza"));
    DBTextEmpresa = texto("RAZAO_SOCIAL_EMPRESA", "DBTextEmpresa");
    DBEditIndice = edit("CODIGO_INDICE", "DBEditIndice", 60);
    b_indice = botao(client, QStringLiteral("b_indice"), QString(), QStringLiteral("localiza"));
    DBTextIndice = texto("DESCRICAO_INDICE", "DBTextIndice");
    for (ui::DBEdit* e : {DBEditEmpresa, DBEditIndice}) somenteLeitura(e);
    // Company and index are fixed for an existing order, so their search buttons are disabled
    // along with the fields.
    b_empresa->setEnabled(false);
    b_indice->setEnabled(false);
    LabelEmpenho = new ui::Label(QStringLiteral("&Empenho"), client);
    DBEditEmpenho = edit("CODIGO_EMPENHO", "DBEditEmpenho", 80);
    LabelEmpenho->setBuddy(DBEditEmpenho);
    b_empenho = botao(client, QStringLiteral("b_empenho"), QString(), QStringLiteral("localiza"));
    DBTextEmpenho = texto("DESCRICAO_EMPENHO", "DBTextEmpenho");
    DBDateEmissao = data("DATA_EMISSAO", "DBDateEmissao");
    DBDateEntrega = data("PREVISAO_ENTREGA", "DBDateEntrega");
    DBDateFaturamento = data("DATA_FATURAMENTO", "DBDateFaturamento");
    DBDateVencimentoCusto = data("VENCIMENTO_CUSTO", "DBDateVencimentoCusto");
    // For display only; FormShow decides whether it is visible, and the header's update does not
    // write the field.
    DBDateVencimentoCusto->setEnabled(false);
    LabelVencimentoCusto = new ui::Label(QStringLiteral("Vencimento Custo"), client);
    // The first discount has no number in its column name, so the names are listed instead of
    // built from the index.
    static const char* const descontos[] = {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6"};
    for (int i = 0; i < 6; ++i) {
        // The temporary byte array behind the name lives until the end of this statement, which is
        // long enough because edit copies it into a QString.
        DBEditDesconto[i] = edit(descontos[i], QStringLiteral("DBEditDesconto%1").arg(i + 1).toLatin1().constData(), 70);
        DBEditDesconto[i]->setAlignment(Qt::AlignRight);
        // The total follows as soon as the user leaves a discount, without waiting for the save.
        DBEditDesconto[i]->OnExit = [this](QObject*) { Calcula_Valor_Total(); };
    }
    DBRadioGroupFrete = new ui::DBRadioGroup(QStringLiteral("Frete"), client);
    DBRadioGroupFrete->setObjectName(QStringLiteral("DBRadioGroupFrete"));
    DBRadioGroupFrete->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB"), QStringLiteral("A Retirar"), QStringLiteral("CIF/FOB")});
    // Values pairs with the items by position: CIF is C, FOB is F, A Retirar is A and CIF/FOB is
    // I. RegraFrete tests these same letters.
    DBRadioGroupFrete->Values = {QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("I")};
    DBRadioGroupFrete->SetColumns(4);
    DBRadioGroupFrete->SetDataSource(ds);
    DBRadioGroupFrete->SetDataField(QStringLiteral("TIPO_FRETE"));
    // Changing the freight type locks or unlocks the freight and carrier fields at once.
    DBRadioGroupFrete->OnClick = [this](QObject*) { RegraFrete(); };
    DBEditFrete = edit("FRETE", "DBEditFrete", 100);
    DBEditFrete->setAlignment(Qt::AlignRight);
    DBEditFrete->OnExit = [this](QObject*) { Calcula_Valor_Total(); };
    DBEditTransportadora = edit("SEQUENCIAL_TRANSPORTADORA", "DBEditTransportadora", 80);
    b_transportadora = botao(client, QStringLiteral("b_transportadora"), QString(), QStringLiteral("localiza"));
    DBTextTransportadora = texto("RAZAO_SOCIAL_TRANSPORTADORA", "DBTextTransportadora");
    LabelCIF = new ui::Label(QStringLiteral("CIF Até"), client);
    DBEditLimiteCIF = edit("LIMITE_FRETE_CIF", "DBEditLimiteCIF", 120);
    DBEditLimiteCIF->setMaxLength(20);
    DBEditLocal = edit("SEQUENCIAL_LOCAL_ENTREGA", "DBEditLocal", 80);
    b_local = botao(client, QStringLiteral("b_local"), QString(), QStringLiteral("localiza"));
    DBTextLocal = texto("DESCRICAO_LOCAL", "DBTextLocal");
    DBMemoObservacao = new ui::DBMemo(client);
    DBMemoObservacao->setObjectName(QStringLiteral("DBMemoObservacao"));
    DBMemoObservacao->SetDataSource(ds);
    DBMemoObservacao->SetDataField(QStringLiteral("OBSERVACAO"));
    DBMemoObservacao->setToolTip(QStringLiteral("Observação Pública"));
    // The confidential note. FormShow hides it from users who are not entitled to see it.
    DBMemoSigilosa = new ui::DBMemo(client);
    DBMemoSigilosa->setObjectName(QStringLiteral("DBMemoSigilosa"));
    DBMemoSigilosa->SetDataSource(ds);
    DBMemoSigilosa->SetDataField(QStringLiteral("OBSERVACAO_SIGILOSA"));
    DBMemoSigilosa->setToolTip(QStringLiteral("Observação Sigilosa"));
    for (auto* m : {DBMemoObservacao, DBMemoSigilosa}) m->setFixedHeight(48);
    DBTextValorTotal = texto("VALOR_TOTAL", "DBTextValorTotal");
    DBTextValorTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBTextValorTotal->setFrameShape(QFrame::StyledPanel);
    QFont negrito = DBTextValorTotal->font();
    negrito.setBold(true);
    DBTextValorTotal->setFont(negrito);
    // Not bound to a dataset, because the name is a column of the supplier and not of the order.
    // preencheVendedor loads it, and the OnCommit handler stores it.
    EditVendedor = new ui::Edit(client);
    EditVendedor->setObjectName(QStringLiteral("EditVendedor"));
    EditVendedor->setMaxLength(30);
    EditVendedor->setFixedWidth(200);

    DBEditCGC->OnExit = [this](QObject*) { preencheVendedor(); };
    DBEditEmpenho->OnExit = [this](QObject* s) { EmpenhoExit(s); };
    DBEditTransportadora->OnExit = [this](QObject* s) { TransportadoraExit(s); };
    DBEditLocal->OnExit = [this](QObject* s) { LocalExit(s); };
    // Refreshes the name beside the code, and only while the header is being edited, so merely
    // passing through the field changes nothing.
    DBEditEmpresa->OnExit = [this](QObject*) {
        if (framework::Editando(Q_Ordem_Compra))
            muda("RAZAO_SOCIAL_EMPRESA", RetornaCampo(QStringLiteral("KORVA_FIS.Empresa"), QStringLiteral("RAZAO_SOCIAL"),
                                       QStringLiteral("CODIGO_EMPRESA"), QString(), Q_Ordem_Compra.FieldValue(QStringLiteral("CODIGO_EMPRESA"))));
    };
    DBEditIndice->OnExit = [this](QObject*) {
        if (framework::Editando(Q_Ordem_Compra))
            muda("DESCRICAO_INDICE", RetornaCampo(QStringLiteral("KORVA_FIN.Indice"), QStringLiteral("DESCRICAO"),
                                       QStringLiteral("CODIGO_INDICE"), QString(), Q_Ordem_Compra.FieldValue(QStringLiteral("CODIGO_INDICE"))));
    };
    b_empenho->OnClick = [this](QObject* s) { b_empenhoClick(s); };
    b_transportadora->OnClick = [this](QObject* s) { b_transportadoraClick(s); };
    b_local->OnClick = [this](QObject* s) { b_localClick(s); };

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);
    auto rotulo = [&](const QString& t, QWidget* buddy) {
        auto* l = new ui::Label(t, client);
        if (buddy) l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // Packs several widgets into one grid cell, left-aligned by the stretch at the end. The
    // optional span makes the row of six discounts cover three columns.
    auto linha = [&](int row, int col, QList<QWidget*> ws, int span = 1) {
        auto* h = new QHBoxLayout;
        h->setSpacing(4);
        for (QWidget* w : ws) h->addWidget(w);
        h->addStretch(1);
        g->addLayout(h, row, col, 1, span);
    };
    g->addWidget(rotulo(QStringLiteral("Ordem"), DBEditAno), 0, 0);
    linha(0, 1, {DBEditAno, DBEditNumero, rotulo(QStringLiteral("Documento"), DBEditNumeroOrdem), DBEditNumeroOrdem});
    g->addWidget(rotulo(QStringLiteral("Fornecedor"), DBEditCGC), 0, 2);
    linha(0, 3, {DBEditCGC, DBTextFornecedor});
    g->addWidget(rotulo(QStringLiteral("Empresa"), DBEditEmpresa), 1, 0);
    linha(1, 1, {DBEditEmpresa, b_empresa, DBTextEmpresa});
    g->addWidget(rotulo(QStringLiteral("Índice"), DBEditIndice), 1, 2);
    linha(1, 3, {DBEditIndice, b_indice, DBTextIndice});
    LabelEmpenho->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(LabelEmpenho, 2, 0);
    linha(2, 1, {DBEditEmpenho, b_empenho, DBTextEmpenho});
    g->addWidget(rotulo(QStringLiteral("Vendedor"), EditVendedor), 2, 2);
    linha(2, 3, {EditVendedor});
    g->addWidget(rotulo(QStringLiteral("Emissão"), DBDateEmissao), 3, 0);
    linha(3, 1, {DBDateEmissao, rotulo(QStringLiteral("Previsão Entrega"), DBDateEntrega), DBDateEntrega});
    g->addWidget(rotulo(QStringLiteral("Faturamento"), DBDateFaturamento), 3, 2);
    linha(3, 3, {DBDateFaturamento, LabelVencimentoCusto, DBDateVencimentoCusto});
    g->addWidget(rotulo(QStringLiteral("Descontos %"), DBEditDesconto[0]), 4, 0);
    linha(4, 1, {DBEditDesconto[0], DBEditDesconto[1], DBEditDesconto[2], DBEditDesconto[3], DBEditDesconto[4],
                 DBEditDesconto[5]}, 3);
    g->addWidget(DBRadioGroupFrete, 5, 1, 1, 2);
    g->addWidget(rotulo(QStringLiteral("Valor Frete"), DBEditFrete), 5, 2);
    linha(5, 3, {DBEditFrete, LabelCIF, DBEditLimiteCIF});
    g->addWidget(rotulo(QStringLiteral("Transportadora"), DBEditTransportadora), 6, 0);
    linha(6, 1, {DBEditTransportadora, b_transportadora, DBTextTransportadora});
    g->addWidget(rotulo(QStringLiteral("Local Entrega"), DBEditLocal), 6, 2);
    linha(6, 3, {DBEditLocal, b_local, DBTextLocal});
    g->addWidget(rotulo(QStringLiteral("Observação"), DBMemoObservacao), 7, 0);
    g->addWidget(DBMemoObservacao, 7, 1);
    g->addWidget(DBMemoSigilosa, 7, 3);
    g->addWidget(rotulo(QStringLiteral("Valor Total"), DBTextValorTotal), 8, 2);
    linha(8, 3, {DBTextValorTotal});
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    ClientLayout()->addLayout(g);
    // the freight group sits under its own label column
    g->removeWidget(DBRadioGroupFrete);
    g->addWidget(DBRadioGroupFrete, 5, 0, 1, 2);

    PageControl1 = new ui::PageControl(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabItens = new ui::TabSheet(PageControl1);
    TabPagamentos = new ui::TabSheet(PageControl1);
    PageControl1->addTab(TabItens, QStringLiteral("Itens"));
    PageControl1->addTab(TabPagamentos, QStringLiteral("Pagamentos"));
    // Lays out a tab: the buttons in a row on top and the grid taking the remaining space.
    auto aba = [](ui::TabSheet* t, ui::DBGrid* grid, QList<ui::SpeedButton*> bs) {
        auto* v = new QVBoxLayout(t);
        auto* h = new QHBoxLayout;
        for (auto* b : bs) h->addWidget(b);
        h->addStretch(1);
        v->addLayout(h);
        v->addWidget(grid, 1);
    };
    DBGridItens = new ui::DBGrid(TabItens);
    DBGridItens->setObjectName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSource(&DS_Item_Compra);
    // Both grids are read-only, so a change goes through the dialogs and the checks on posting.
    DBGridItens->SetReadOnly(true);
    b_adiciona = botao(TabItens, QStringLiteral("b_adiciona"), QStringLiteral("&Adiciona"), QStringLiteral("novo"));
    b_modifica = botao(TabItens, QStringLiteral("b_modifica"), QStringLiteral("&Modifica"), QStringLiteral("altera"));
    b_exclui = botao(TabItens, QStringLiteral("b_exclui"), QStringLiteral("E&xclui"), QStringLiteral("exclui"));
    aba(TabItens, DBGridItens, {b_adiciona, b_modifica, b_exclui});
    DBGridPagamentos = new ui::DBGrid(TabPagamentos);
    DBGridPagamentos->setObjectName(QStringLiteral("DBGridPagamentos"));
    DBGridPagamentos->SetDataSource(&DS_Pagamento_Ordem);
    DBGridPagamentos->SetReadOnly(true);
    // These columns can be set now, whereas the item columns are set in FormShow.
    DBGridPagamentos->SetColumns({{QStringLiteral("CODIGO_FORMA_PAGAMENTO"), QStringLiteral("Código"), 70},
                                  {QStringLiteral("DESCRICAO_FORMA_PAGAMENTO"), QStringLiteral("Forma Pagamento"), 300},
                                  {QStringLiteral("DATA"), QStringLiteral("Data"), 100},
                                  {QStringLiteral("PERCENTUAL_PAGAMENTO"), QStringLiteral("Percentual"), 90}});
    b_adiciona2 = botao(TabPagamentos, QStringLiteral("b_adiciona2"), QStringLiteral("A&diciona"), QStringLiteral("novo"));
    b_modifica2 = botao(TabPagamentos, QStringLiteral("b_modifica2"), QStringLiteral("M&odifica"), QStringLiteral("altera"));
    b_exclui2 = botao(TabPagamentos, QStringLiteral("b_exclui2"), QStringLiteral("Excl&ui"), QStringLiteral("exclui"));
    aba(TabPagamentos, DBGridPagamentos, {b_adiciona2, b_modifica2, b_exclui2});
    ClientLayout()->addWidget(PageControl1, 1);

    // The items grid's menu takes Ins, Alt+Enter and Ctrl+Del; the payments grid has its own.
    Adiciona1->OnClick = [this](QObject*) { if (b_adiciona->isEnabled()) b_adiciona->Click(); };
    // The menu goes through the button, so disabling the button also disables its menu item and
    // shortcut.
    Modifica1->OnClick = [this](QObject*) { if (b_modifica->isEnabled()) b_modifica->Click(); };
    Exclui1->OnClick = [this](QObject*) { if (b_exclui->isEnabled()) b_exclui->Click(); };
    Exclui1->SetCaption(QStringLiteral("E&xclui"));
    DBGridItens->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridItens, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(DBGridItens->viewport()->mapToGlobal(p)); });
    // Attaches the menu's actions to the grid itself, so their shortcuts work without opening the
    // menu first.
    DBGridItens->addActions(PopupMenu2->actions());
    PopupMenuPagamento = new ui::PopupMenu(this);
    PopupMenuPagamento->setObjectName(QStringLiteral("PopupMenuPagamento"));
    Adiciona2 = PopupMenuPagamento->AddItem(QStringLiteral("Adiciona2"), QStringLiteral("A&diciona"), QStringLiteral("Insert"), nullptr);
    Exclui2 = PopupMenuPagamento->AddItem(QStringLiteral("Exclui2"), QStringLiteral("Excl&ui"), QStringLiteral("Ctrl+Del"), nullptr);
    Adiciona2->OnClick = [this](QObject*) { if (b_adiciona2->isEnabled()) b_adiciona2->Click(); };
    Exclui2->OnClick = [this](QObject*) { if (b_exclui2->isEnabled()) b_exclui2->Click(); };
    DBGridPagamentos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridPagamentos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenuPagamento->popup(DBGridPagamentos->viewport()->mapToGlobal(p)); });

    b_adiciona->OnClick = [this](QObject* s) { b_adicionaClick(s); };
    b_modifica->OnClick = [this](QObject* s) { b_modificaClick(s); };
    b_exclui->OnClick = [this](QObject* s) { b_excluiClick(s); };
    // A double click is the same as pressing the button and respects its disabled state.
    DBGridItens->OnDblClick = [this](QObject*) { if (b_modifica->isEnabled()) b_modifica->Click(); };
    // The payment dialog is created in FormCreate, after this handler is stored; the pointer is
    // read at the click, by which time it is set.
    b_adiciona2->OnClick = [this](QObject*) { F_Compra_Direta_Altera_Pagamento->NovoRegistro(Q_Pagamento_Ordem); };
    // Changing or deleting needs a current row, so an empty list makes both buttons do nothing.
    b_modifica2->OnClick = [this](QObject*) {
        if (!Q_Pagamento_Ordem.IsEmpty()) F_Compra_Direta_Altera_Pagamento->AlteraRegistro(Q_Pagamento_Ordem);
    };
    b_exclui2->OnClick = [this](QObject*) {
        if (!Q_Pagamento_Ordem.IsEmpty()) F_Compra_Direta_Altera_Pagamento->ExcluiRegistro(Q_Pagamento_Ordem);
    };
    DBGridPagamentos->OnDblClick = [this](QObject*) { if (b_modifica2->isEnabled()) b_modifica2->Click(); };
    FirstTabField = DBDateEmissao;
}

// The item and payment dialogs live as long as this form and are reused at each opening. The
// size-grid dialog is instead created for each use.
void TF_Compra_Direta_Altera::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    F_Compra_Direta_Altera_Item = ui::Form::Create<TF_Compra_Direta_Altera_Item>(*this);
    F_Compra_Direta_Altera_Pagamento = ui::Form::Create<TF_Compra_Direta_Altera_Pagamento>(*this);
    // The seller's name goes with the header, inside its save.
    OnCommit = [this](bool exclusao) {
        const QString vendedor = EditVendedor->Text().trimmed();
        // Nothing is written when the order is being deleted, and an empty name leaves the
        // supplier's stored one as it was, so a name cannot be erased from here.
        if (exclusao || vendedor.isEmpty()) return;
        // The name belongs to the supplier, so the change shows in that supplier's other orders
        // too.
        Consulta u(QStringLiteral(
            "UPDATE %1 KORVA_MAT.FORNECEDOR SET NOME_VENDEDOR = :vendedor\n"
            " WHERE CODIGO_FORNECEDOR = CAST(:fornecedor AS bigint)").arg(kPrg));
        u.ParamByName(QStringLiteral("vendedor")).SetAsString(vendedor);
        u.ParamByName(QStringLiteral("fornecedor")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("CODIGO_FORNECEDOR")));
        u.ExecSQL();
    };
}

// The pointers are cleared after the dialogs are freed, because dataset handlers such as
// OnNewRecord test them before using a dialog.
void TF_Compra_Direta_Altera::FormDestroy()
{
    TF_DetailGrid2::FormDestroy();
    if (F_Compra_Direta_Altera_Item) F_Compra_Direta_Altera_Item->Free();
    if (F_Compra_Direta_Altera_Pagamento) F_Compra_Direta_Altera_Pagamento->Free();
    F_Compra_Direta_Altera_Item = nullptr;
    F_Compra_Direta_Altera_Pagamento = nullptr;
}

// Prepares the form for the order now current in the header. The company's parameters come first,
// as they decide which controls are visible; then items and payments are loaded and the user's
// rights applied. The freight rule runs here too, so the locks match the stored type before any
// click.
void TF_Compra_Direta_Altera::FormShow()
{
    FirstTabField = DBEditAno;
    TF_DetailGrid2::FormShow();
    const QVariant empresa = Q_Ordem_Compra.FieldValue(QStringLiteral("CODIGO_EMPRESA"));
    int atualizaTabela = 0;
    try {
        Q_Parametro_Materiais.Close();
        Q_Parametro_Materiais.ParamByName(QStringLiteral("empresa")).SetValue(empresa);
        Q_Parametro_Materiais.Open();
        const QVariant modo = Q_Parametro_Materiais.IsEmpty()
                                  ? QVariant()
                                  : Q_Parametro_Materiais.FieldValue(QStringLiteral("EMPENHO_OBJETO_COMPRA_DIRETA"));
        // "U" means the commitment is given once for the whole order. It is also the fallback when
        // the company has no parameter row, when the value is null and when the query fails.
        TipoAplicacao = modo.isNull() ? QStringLiteral("U") : modo.toString();
        if (!Q_Parametro_Materiais.IsEmpty())
            atualizaTabela = Q_Parametro_Materiais.FieldByName(QStringLiteral("COMPRA_ATUALIZA_TABELA_PRECO")).AsInteger();
    } catch (...) {
        TipoAplicacao = QStringLiteral("U");
    }
    const bool porOrdem = TipoAplicacao == QLatin1String("U");
    // With any other mode the order-level commitment is hidden together with its label, search and
    // description.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelEmpenho, DBEditEmpenho, b_empenho, DBTextEmpenho}) w->setVisible(porOrdem);
    PageControl1->setCurrentWidget(TabItens);
    ReabreItens();
    ReabrePagamentos();
    // Deleting needs both the form's own switch and the user's permission. The menu item copies
    // the result, so the two agree.
    B_Novo->setEnabled(!NO_Delete && framework::PermissaoAcao(QStringLiteral("delete"), framework::FormularioAtual));
    Novo1->setEnabled(B_Novo->isEnabled());
    // The confidential note is visible only if the user has an employee record flagged for it;
    // without a record it stays hidden.
    Consulta s(QStringLiteral(
        "SELECT %1 1 FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = :usuario AND OBSERVACAO_SIGILOSA = 1").arg(kPrg));
    s.ParamByName(QStringLiteral("usuario")).SetAsString(framework::UsuarioBanco());
    s.Open();
    DBMemoSigilosa->setVisible(!s.IsEmpty());
    preencheVendedor();
    RegraFrete();
    LabelVencimentoCusto->setVisible(atualizaTabela == 1);
    DBDateVencimentoCusto->setVisible(atualizaTabela == 1);
    // Under the unified chart of accounts the same field is called an accounting account; only the
    // label changes, not the column.
    LabelEmpenho->SetCaption(configuracao("plano_contas_unificado") != 0 ? QStringLiteral("&Conta Contábil")
                                                                        : QStringLiteral("&Empenho"));
    QList<ui::GridColumn> colunas{{QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Material"), 70},
                                  {QStringLiteral("NOME_MATERIAL"), QStringLiteral("Nome"), 320},
                                  {QStringLiteral("MARCA"), QStringLiteral("Marca"), 120},
                                  {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 90},
                                  {QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Valor Unitário"), 110},
                                  {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"), 100}};
    // Quantity, unit value and total are the fourth to sixth columns, aligned right. Inserting a
    // column before them means changing these indexes.
    for (int i : {3, 4, 5}) colunas[i].Alignment = Qt::AlignRight | Qt::AlignVCenter;
    DBGridItens->SetColumns(colunas);
}

// Loads the items of the order in the header. The query is closed first so that the new key takes
// effect, and rows cached but not applied are not kept.
void TF_Compra_Direta_Altera::ReabreItens()
{
    Q_Item_Compra.Close();
    Q_Item_Compra.ParamByName(QStringLiteral("ANO_ORDEM")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("ANO_ORDEM_COMPRA")));
    Q_Item_Compra.ParamByName(QStringLiteral("NUMERO_ORDEM")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("NUMERO_ORDEM_COMPRA")));
    Q_Item_Compra.Open();
}

// As ReabreItens, for the payments. The header must be open, since both parts of the key come from
// it.
void TF_Compra_Direta_Altera::ReabrePagamentos()
{
    Q_Pagamento_Ordem.Close();
    Q_Pagamento_Ordem.ParamByName(QStringLiteral("ANO_ORDEM")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("ANO_ORDEM_COMPRA")));
    Q_Pagamento_Ordem.ParamByName(QStringLiteral("NUMERO_ORDEM")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("NUMERO_ORDEM_COMPRA")));
    Q_Pagamento_Ordem.Open();
}

// A supplier without a stored name gives an empty text, which the OnCommit handler then leaves
// unsaved.
void TF_Compra_Direta_Altera::preencheVendedor()
{
    EditVendedor->SetText(RetornaCampo(QStringLiteral("KORVA_MAT.FORNECEDOR"), QStringLiteral("NOME_VENDEDOR"),
                                       QStringLiteral("CODIGO_FORNECEDOR"), QString(),
                                       Q_Ordem_Compra.FieldValue(QStringLiteral("CODIGO_FORNECEDOR")))
                              .toString());
}

// Adds up the items as stored in the table, not as shown in the dataset, so an item change must be
// applied before it counts. The six discounts and the freight come from the header as currently
// edited. An order without items sums to 0.
void TF_Compra_Direta_Altera::Calcula_Valor_Total()
{
    Consulta s(QStringLiteral(
        "SELECT %1 NVL(SUM(VALOR_TOTAL), 0) T FROM KORVA_MAT.Item_Compra\n"
        " WHERE ANO_ORDEM_COMPRA = CAST(:ano AS integer) AND NUMERO_ORDEM_COMPRA = CAST(:numero AS bigint)").arg(kPrg));
    s.ParamByName(QStringLiteral("ano")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("ANO_ORDEM_COMPRA")));
    s.ParamByName(QStringLiteral("numero")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("NUMERO_ORDEM_COMPRA")));
    s.Open();
    static const char* const nomes[] = {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6"};
    double d[6];
    for (int i = 0; i < 6; ++i) d[i] = Q_Ordem_Compra.FieldByName(QString::fromLatin1(nomes[i])).AsFloat();
    const double valor = ValorTotalOrdem(s.FieldByName(QStringLiteral("T")).AsFloat(), d,
                                         Q_Ordem_Compra.FieldByName(QStringLiteral("FRETE")).AsFloat());
    // Goes through muda, so opening and closing an item dialog without changes does not put the
    // header into edit when the total is the same.
    muda("VALOR_TOTAL", valor);
}

// The tax is computed in the database by the order package from the stored rows; muda then writes
// the result to the header if it differs.
void TF_Compra_Direta_Altera::Calcula_IPI()
{
    Consulta s(QStringLiteral(
        "SELECT %1 PKG_ORDEM_COMPRA.VALOR_IPI_ORDEM(CAST(:ano AS numeric), CAST(:numero AS numeric)) IPI").arg(kPrg));
    s.ParamByName(QStringLiteral("ano")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("ANO_ORDEM_COMPRA")));
    s.ParamByName(QStringLiteral("numero")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("NUMERO_ORDEM_COMPRA")));
    s.Open();
    muda("IPI", s.FieldByName(QStringLiteral("IPI")).AsFloat());
}

// A rule writes a header field only when its value changes: writing the value
// it already holds would mark the order changed, and closing it would ask to
// save what nobody touched.
void TF_Compra_Direta_Altera::muda(const char* campo, const QVariant& valor)
{
    platform::db::Field& f = Q_Ordem_Compra.FieldByName(QString::fromLatin1(campo));
    // Null equals only null, so clearing an empty field is no change, but writing 0 into an empty
    // one is. Numbers are compared as doubles, since the field and the computed value may hold
    // different types: a stored 150 and a computed 150.0 count as equal.
    const bool igual = f.IsNull() ? valor.isNull()
                                  : !valor.isNull() && (platform::VarIsNumeric(valor) ? f.AsFloat() == valor.toDouble()
                                                                                      : f.Value() == valor);
    if (igual) return;
    // The dataset must be in edit before a field is set. This happens after the comparison, so an
    // unchanged value never opens the edit.
    if (!framework::Editando(Q_Ordem_Compra)) Q_Ordem_Compra.Edit();
    f.SetValue(valor);
}

void TF_Compra_Direta_Altera::RegraFrete()
{
    const QString tipo = Q_Ordem_Compra.FieldByName(QStringLiteral("TIPO_FRETE")).AsString();
    // A blank or unknown type leaves the controls and values as they are.
    if (tipo != QLatin1String("C") && tipo != QLatin1String("F") && tipo != QLatin1String("A") && tipo != QLatin1String("I"))
        return;
    const bool semFrete = tipo == QLatin1String("C") || tipo == QLatin1String("A");
    const bool cif = tipo == QLatin1String("I");
    LabelCIF->setVisible(cif);
    DBEditLimiteCIF->setVisible(cif);
    if (!cif) muda("LIMITE_FRETE_CIF", QVariant());
    DBEditFrete->setEnabled(!semFrete);
    ui::SetColor(DBEditFrete, semFrete ? ui::clMenu() : ui::clWindow());
    DBEditTransportadora->setEnabled(!semFrete);
    b_transportadora->setEnabled(!semFrete);
    ui::SetColor(DBEditTransportadora, semFrete ? ui::clMenu() : ui::clWindow());
    // The fields are cleared as well as locked, or a hidden amount would stay in the total. A
    // freight of 80 under FOB becomes 0 on changing to CIF, and the total is recalculated without
    // it.
    if (semFrete) {
        muda("FRETE", 0.0);
        muda("SEQUENCIAL_TRANSPORTADORA", QVariant());
        muda("RAZAO_SOCIAL_TRANSPORTADORA", QVariant());
        Calcula_Valor_Total();
    }
}

// Tells whether the current item is entered by size: the system must use size grids and the
// material must be of type P. A closed or empty list gives false. This choice selects both the
// dialog and the total formula.
bool TF_Compra_Direta_Altera::ItemGrade() const
{
    if (configuracao("compra_grade") != 1) return false;
    if (!Q_Item_Compra.Active() || Q_Item_Compra.IsEmpty()) return false;
    return Q_Item_Compra.FieldByName(QStringLiteral("TIPO_MATERIAL")).AsString() == QLatin1String("P");
}

// Opens the size dialog for a new item. The global pointer is set for the duration, because the
// size rows' handlers find the dialog through it.
void TF_Compra_Direta_Altera::adicionaGrade(const QVariant& material)
{
    F_Compra_Direta_Altera_Item_Grade = ui::Form::Create<TF_Compra_Direta_Altera_Item_Grade>(*this);
    // Releases the dialog at the end of the scope and takes the pointer's address, so it also
    // covers an exception thrown by the dialog.
    ui::FreeAtExit libera(&F_Compra_Direta_Altera_Item_Grade);
    // Hands the chosen material to the form's state for the time of the dialog, and is cleared
    // afterwards so that the next new item does not start with it.
    MaterialParaGrade = material;
    F_Compra_Direta_Altera_Item_Grade->NovoRegistro(Q_Item_Compra);
    MaterialParaGrade = QVariant();
}

// A new item always starts in the plain dialog. If a material meant for the size grid is chosen
// there, the dialog leaves it in MaterialParaGrade and the item is started again in the grid
// dialog.
void TF_Compra_Direta_Altera::b_adicionaClick(QObject*)
{
    // Cleared first, so that a value found after the dialog was set during this call.
    MaterialParaGrade = QVariant();
    F_Compra_Direta_Altera_Item->NovoRegistro(Q_Item_Compra);
    // The material chosen in the plain dialog asked for the size grid.
    const QVariant material = MaterialParaGrade;
    // Copied before the second dialog, as adicionaGrade overwrites and then clears the member.
    if (material.isValid() && !material.isNull()) adicionaGrade(material);
    // Runs even if the dialog was cancelled; with the items unchanged the sum is the same and muda
    // writes nothing.
    Calcula_Valor_Total();
}

void TF_Compra_Direta_Altera::b_modificaClick(QObject*)
{
    if (Q_Item_Compra.IsEmpty()) return;
    if (ItemGrade()) {
        F_Compra_Direta_Altera_Item_Grade = ui::Form::Create<TF_Compra_Direta_Altera_Item_Grade>(*this);
        ui::FreeAtExit libera(&F_Compra_Direta_Altera_Item_Grade);
        auto* g = F_Compra_Direta_Altera_Item_Grade;
        // The material of a size-grid item cannot change, because the stored column map belongs to
        // that material's products.
        g->DBEditMaterial->setEnabled(false);
        ui::SetColor(g->DBEditMaterial, ui::clMenu());
        g->b_material->setEnabled(false);
        // The order matters: the column map and sizes must be loaded before AplicaColunas can use
        // them, and both before the dialog starts the edit.
        Nomear_Nome_Coluna_Grid();
        g->AplicaColunas();
        g->AlteraRegistro(Q_Item_Compra);
    } else {
        F_Compra_Direta_Altera_Item->AlteraRegistro(Q_Item_Compra);
    }
    Calcula_Valor_Total();
}

void TF_Compra_Direta_Altera::b_excluiClick(QObject*)
{
    if (Q_Item_Compra.IsEmpty()) return;
    if (ItemGrade()) {
        F_Compra_Direta_Altera_Item_Grade = ui::Form::Create<TF_Compra_Direta_Altera_Item_Grade>(*this);
        ui::FreeAtExit libera(&F_Compra_Direta_Altera_Item_Grade);
        F_Compra_Direta_Altera_Item_Grade->ExcluiRegistro(Q_Item_Compra);
    } else {
        // An item with cost distribution rows is refused here, with the user told to remove those
        // first. The look-up passes COUNT(*) as the field to read, and a null result counts as 0.
        const QVariant custo = RetornaCampo(QStringLiteral("KORVA_MAT.ITEM_COMPRA_CUSTO"), QStringLiteral("COUNT(*)"),
                                            QStringLiteral("ID_ITEM_COMPRA"), QString(),
                                            Q_Item_Compra.FieldValue(QStringLiteral("ID_ITEM_COMPRA")));
        if (custo.toInt() > 0) {
            ui::Dialogs::MessageBox(QStringLiteral("Existe Distribuição de Custo para este Item.\r\n"
                                                   "Exclua essa Distribuição antes de excluir o registro."),
                                    QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONWARNING);
            return;
        }
        F_Compra_Direta_Altera_Item->ExcluiRegistro(Q_Item_Compra);
    }
    Calcula_Valor_Total();
}

// Deletes the whole order with everything attached to it, in one transaction, after asking. The
// right is checked again here and not only in FormShow, so a call that does not come from an
// enabled button is refused too.
void TF_Compra_Direta_Altera::B_NovoClick(QObject*)
{
    if (NO_Delete || !framework::PermissaoAcao(QStringLiteral("delete"), framework::FormularioAtual)) {
        ui::Dialogs::MessageDlg(QStringLiteral("Usuário sem direito para esta operação !"), ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    if (ui::Dialogs::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::MsgDlgType::Confirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    db::Database& base = Q_Ordem_Compra.database();
    // A transaction already open is joined rather than started again; in either case the commit or
    // rollback below ends it.
    if (!base.InTransaction()) base.StartTransaction();
    try {
        // Everything the order's items carry, then the items, the payments and the order.
        static const char* const passos[] = {
            "DELETE {prg} FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA IN ({itens})",
            "DELETE {prg} FROM KORVA_MAT.ITEM_COMPRA_GRADE WHERE ID_ITEM_COMPRA IN ({itens})",
            "DELETE {prg} FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_ITEM_COMPRA IN ({itens})",
            "DELETE {prg} FROM KORVA_MAT.ITEM_COMPRA WHERE {ordem}",
            "DELETE {prg} FROM KORVA_MAT.PAGAMENTO_ORDEM WHERE {ordem}",
        };
        // The order's condition serves two purposes: it selects payments and items directly, and
        // inside the subquery it selects the rows that hang on those items. That subquery reads
        // ITEM_COMPRA, so the items may only be deleted after their costs, sizes and batches.
        const QString daOrdem = QStringLiteral("ANO_ORDEM_COMPRA = CAST(:ano AS integer) AND NUMERO_ORDEM_COMPRA = CAST(:numero AS bigint)");
        const QString itens = QStringLiteral("SELECT ID_ITEM_COMPRA FROM KORVA_MAT.ITEM_COMPRA WHERE ") + daOrdem;
        // Each statement contains the order condition, directly or through the subquery, so both
        // parameters exist in all of them.
        for (const char* passo : passos) {
            Consulta q(QString::fromLatin1(passo)
                           .replace(QStringLiteral("{prg}"), kPrg)
                           .replace(QStringLiteral("{itens}"), itens)
                           .replace(QStringLiteral("{ordem}"), daOrdem));
            q.ParamByName(QStringLiteral("ano")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("ANO_ORDEM_COMPRA")));
            q.ParamByName(QStringLiteral("numero")).SetValue(Q_Ordem_Compra.FieldValue(QStringLiteral("NUMERO_ORDEM_COMPRA")));
            q.ExecSQL();
        }
        // Pending header edits are thrown away first; they would be pointless on a row about to
        // go.
        if (framework::Editando(Q_Ordem_Compra)) Q_Ordem_Compra.Cancel();
        // The header goes last, once nothing refers to it, and through the dataset, so the form
        // and the table agree.
        Q_Ordem_Compra.Delete();
        Q_Ordem_Compra.ApplyUpdates();
        base.Commit();
    } catch (...) {
        // Puts back both sides: the database by the rollback and the dataset by dropping the
        // cached delete. The header then returns to edit so the user can go on; a failure of that
        // last step is ignored in favour of the original error.
        if (base.InTransaction()) base.Rollback();
        Q_Ordem_Compra.CancelUpdates();
        try {
            Q_Ordem_Compra.Edit();
        } catch (...) {
        }
        throw;
    }
    Q_Ordem_Compra.CommitUpdates();
    // With the payments closed, FormClose returns early and does not warn about percentages of an
    // order that is gone.
    Q_Item_Compra.Close();
    Q_Pagamento_Ordem.Close();
    Close();
}

// Saves the header through the inherited save. The edit is opened even if no field changed,
// because the seller's name is outside the dataset and typing it alone would not mark the order as
// changed.
void TF_Compra_Direta_Altera::B_GravaClick(QObject* sender)
{
    if (!framework::Editando(Q_Ordem_Compra)) Q_Ordem_Compra.Edit();
    // Moving the focus makes the control in use finish its entry, so its value is in the field
    // before the total is calculated.
    SetActiveControl(DBDateEmissao);
    Calcula_Valor_Total();
    TF_DetailGrid2::B_GravaClick(sender);
}

// Warns, without preventing the close, when the stored payment percentages do not add up to 100.
// An order with no payments gets no warning.
void TF_Compra_Direta_Altera::FormClose(ui::CloseAction& action)
{
    TF_DetailGrid2::FormClose(action);
    // The inherited close may have been refused, for example by the user; then the form stays open
    // and the check waits for the real close.
    if (action == ui::CloseAction::None) return;
    if (!Q_Pagamento_Ordem.Active() || Q_Pagamento_Ordem.IsEmpty()) return;
    Consulta s(QStringLiteral(
        "SELECT %1 ROUND(NVL(SUM(PERCENTUAL_PAGAMENTO), 0), 2) S FROM korva_mat.v_pagamento_ordem\n"
        " WHERE ANO_ORDEM_COMPRA = CAST(:ano AS integer) AND NUMERO_ORDEM_COMPRA = CAST(:numero AS bigint)").arg(kPrg));
    s.ParamByName(QStringLiteral("ano")).SetValue(Q_Pagamento_Ordem.FieldValue(QStringLiteral("ANO_ORDEM_COMPRA")));
    s.ParamByName(QStringLiteral("numero")).SetValue(Q_Pagamento_Ordem.FieldValue(QStringLiteral("NUMERO_ORDEM_COMPRA")));
    s.Open();
    // compared in cents: 33,33 + 33,33 + 33,34 is a whole
    if (std::llround(s.FieldByName(QStringLiteral("S")).AsFloat() * 100) != 10000)
        ui::Dialogs::MessageDlg(QStringLiteral("ATENÇÃO: A soma dos percentuais de pagamento é diferente de 100% !"),
                                ui::MsgDlgType::Information, ui::mbOK);
}

// F3 presses the search button that belongs to the focused field. The key is set to 0 so that
// nothing else handles it; in other fields, or with the button disabled, it goes to the inherited
// handler.
void TF_Compra_Direta_Altera::FormKeyPress(int& key)
{
    if (key == Qt::Key_F3) {
        QWidget* w = ActiveControl();
        ui::SpeedButton* b = w == DBEditEmpenho ? b_empenho : w == DBEditTransportadora ? b_transportadora
                                                          : w == DBEditLocal           ? b_local
                                                                                       : nullptr;
        if (b && b->isEnabled()) {
            key = 0;
            b->Click();
            return;
        }
    }
    TF_DetailGrid2::FormKeyPress(key);
}

// Searches by description and writes the chosen code. The field's exit handler is called directly,
// because a value set by code does not trigger it and the description would stay that of the
// former commitment.
void TF_Compra_Direta_Altera::b_empenhoClick(QObject*)
{
    DBEditEmpenho->setFocus();
    const QVariant r = framework::PesquisaCodigo(QStringLiteral(
        "SELECT %1 Descricao \"Descrição\", Codigo_Empenho \"Código\" FROM KORVA_GER.Empenho\n"
        " WHERE Descricao like :wordsearch ORDER BY Codigo_Empenho").arg(kPrg));
    // A cancelled search returns no value and leaves the order untouched, not even in edit.
    if (!r.isValid() || r.isNull()) return;
    if (!framework::Editando(Q_Ordem_Compra)) Q_Ordem_Compra.Edit();
    Q_Ordem_Compra.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(r);
    EmpenhoExit(DBEditEmpenho);
}

// Looks up the description for the code now in the header. An unknown or empty code gives null,
// which clears the old text.
void TF_Compra_Direta_Altera::EmpenhoExit(QObject*)
{
    if (!framework::Editando(Q_Ordem_Compra)) return;
    muda("DESCRICAO_EMPENHO", RetornaCampo(QStringLiteral("KORVA_GER.Empenho"), QStringLiteral("Descricao"),
                                           QStringLiteral("Codigo_Empenho"), QString(),
                                           Q_Ordem_Compra.FieldValue(QStringLiteral("CODIGO_EMPENHO"))));
}

// The join with v_entidade leaves out carriers without an entity, since the active check in
// TransportadoraExit needs one.
void TF_Compra_Direta_Altera::b_transportadoraClick(QObject*)
{
    DBEditTransportadora->setFocus();
    const QVariant r = framework::PesquisaCodigo(QStringLiteral(
        "SELECT %1 T.razao_social \"Razão Social\", T.sequencial_transportadora \"Código\"\n"
        "  FROM KORVA_VEN.Transportadora T, korva_ven.v_entidade E\n"
        " WHERE T.id_entidade = E.id_entidade AND T.razao_social like :wordsearch ORDER BY T.razao_social").arg(kPrg));
    if (!r.isValid() || r.isNull()) return;
    if (!framework::Editando(Q_Ordem_Compra)) Q_Ordem_Compra.Edit();
    Q_Ordem_Compra.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).SetValue(r);
    // The exit check follows at once, so choosing an inactive carrier is reported here and not
    // only on saving.
    TransportadoraExit(DBEditTransportadora);
}

// Shows the carrier's name and refuses an inactive one. An unknown code just clears the name at
// this point; it is verificaTransportadora, run when the header is posted, that rejects it.
void TF_Compra_Direta_Altera::TransportadoraExit(QObject*)
{
    if (!framework::Editando(Q_Ordem_Compra)) return;
    const QVariant codigo = Q_Ordem_Compra.FieldValue(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    const QVariant nome = RetornaCampo(QStringLiteral("korva_ven.transportadora"), QStringLiteral("Razao_Social"),
                                       QStringLiteral("sequencial_transportadora"), QString(), codigo);
    // Written before the active check, so the message appears with the name of the carrier it is
    // about.
    muda("RAZAO_SOCIAL_TRANSPORTADORA", nome);
    if (nome.isNull()) return;
    const QVariant entidade = RetornaCampo(QStringLiteral("korva_ven.transportadora"), QStringLiteral("id_entidade"),
                                           QStringLiteral("sequencial_transportadora"), QString(), codigo);
    if (EntidadeAtiva(entidade.toDouble()) == 0) {
        mensagemTransportadora();
        throw Abort();
    }
}

// The final check of the carrier when the header is posted, needed because a code can reach the
// field without passing the exit handler, and a stored carrier may have been made inactive since.
// No carrier, or 0, passes.
void TF_Compra_Direta_Altera::verificaTransportadora()
{
    const platform::db::Field& f = Q_Ordem_Compra.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    if (f.IsNull() || f.AsFloat() == 0) return;
    const QVariant entidade = RetornaCampo(QStringLiteral("korva_ven.transportadora"), QStringLiteral("id_entidade"),
                                           QStringLiteral("sequencial_transportadora"), QString(), f.Value());
    // A null entity has two causes: no such carrier, or a carrier without an entity. The second
    // look-up asks for the code itself, so the "not registered" message appears only in the first
    // case; the other goes on to the active check with entity 0.
    if (entidade.isNull() && RetornaCampo(QStringLiteral("korva_ven.transportadora"), QStringLiteral("sequencial_transportadora"),
                                          QStringLiteral("sequencial_transportadora"), QString(), f.Value())
                                 .isNull()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Transportadora %1 não cadastrada.").arg(f.AsString()), ui::MsgDlgType::Error,
                                ui::mbOK);
        throw Abort();
    }
    if (EntidadeAtiva(entidade.toDouble()) == 0) {
        mensagemTransportadora();
        throw Abort();
    }
}

// Same pattern as the other searches: nothing chosen changes nothing, otherwise the code is
// written and the exit handler fills in the description.
void TF_Compra_Direta_Altera::b_localClick(QObject*)
{
    DBEditLocal->setFocus();
    const QVariant r = framework::PesquisaCodigo(QStringLiteral(
        "SELECT %1 Descricao_Local \"Local\", sequencial_local_entrega \"Código\" FROM KORVA_MAT.Local_Entrega\n"
        " WHERE Descricao_Local like :wordsearch ORDER BY Descricao_Local").arg(kPrg));
    if (!r.isValid() || r.isNull()) return;
    if (!framework::Editando(Q_Ordem_Compra)) Q_Ordem_Compra.Edit();
    Q_Ordem_Compra.FieldByName(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA")).SetValue(r);
    LocalExit(DBEditLocal);
}

// Keeps the delivery place's description in step with its code; outside an edit there is nothing
// to refresh.
void TF_Compra_Direta_Altera::LocalExit(QObject*)
{
    if (!framework::Editando(Q_Ordem_Compra)) return;
    muda("DESCRICAO_LOCAL", RetornaCampo(QStringLiteral("korva_mat.local_entrega"), QStringLiteral("Descricao_Local"),
                                         QStringLiteral("sequencial_local_entrega"), QString(),
                                         Q_Ordem_Compra.FieldValue(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"))));
}

// Stores the item's column map as a TIPO 1 row, where T1 holds the product code of the first size
// column, T2 that of the second, and so on. Later openings read it back, so each quantity stays
// under the size it was typed for.
void TF_Compra_Direta_Altera::GravaCabecalhoGrade()
{
    const QVariant item = Q_Item_Compra.FieldValue(QStringLiteral("ID_ITEM_COMPRA"));
    // An item not saved yet has no row to hang the sizes on.
    if (ProdutosGrade.isEmpty() || item.isNull() || Q_Item_Compra.State() == DataSetState::Insert) return;
    // The map is written once per item; a second row would leave two answers to which product a
    // column stands for.
    if (RetornaCampo(QStringLiteral("KORVA_MAT.ITEM_COMPRA_GRADE"), QStringLiteral("COUNT(*)"), QStringLiteral("ID_ITEM_COMPRA"),
                     QStringLiteral("TIPO = 1"), item)
            .toInt()
        > 0)
        return;
    QString colunas, valores;
    // Only the columns in use are named. Three sizes give ", T1, T2, T3" with parameters p1 to p3,
    // and the remaining columns stay out of the insert. The leading comma continues the fixed
    // column list.
    for (int i = 1; i <= ProdutosGrade.size(); ++i) {
        colunas += QStringLiteral(", T%1").arg(i);
        valores += QStringLiteral(", CAST(:p%1 AS numeric)").arg(i);
    }
    Consulta ins(QStringLiteral(
        "INSERT %1 INTO KORVA_MAT.ITEM_COMPRA_GRADE (ID_ITEM_COMPRA_GRADE, ID_ITEM_COMPRA, TIPO, DESTINO%2)\n"
        "VALUES (nextval('korva_mat.sq_item_compra_grade'), CAST(:item AS bigint), 1, '1'%3)").arg(kPrg, colunas, valores));
    ins.ParamByName(QStringLiteral("item")).SetValue(item);
    // Parameters count from 1 like the T columns, while the list counts from 0, hence the minus
    // one.
    for (int i = 1; i <= ProdutosGrade.size(); ++i) ins.ParamByName(QStringLiteral("p%1").arg(i)).SetValue(ProdutosGrade[i - 1]);
    framework::ExecutaEmTransacao(Q_Item_Compra.database(), [&ins] { ins.ExecSQL(); });
}

// Loads the size rows, the column map and the stock figures of the current item. ProdutosGrade and
// SiglasGrade are filled in step, so the same index gives a column's product and its size label.
// They must be ready before the dialog lays out its columns.
void TF_Compra_Direta_Altera::Nomear_Nome_Coluna_Grid()
{
    const QVariant item = Q_Item_Compra.FieldValue(QStringLiteral("ID_ITEM_COMPRA"));
    const QVariant material = Q_Item_Compra.FieldValue(QStringLiteral("CODIGO_MATERIAL"));
    Q_Item_Compra_Grade.Close();
    Q_Item_Compra_Grade.ParamByName(QStringLiteral("ID_ITEM_COMPRA")).SetValue(item);
    Q_Item_Compra_Grade.Open();
    ProdutosGrade.clear();
    SiglasGrade.clear();
    // An item keeps the column map it was entered with (its TIPO 1 row).
    Consulta cab(QStringLiteral(
        "SELECT %1 * FROM KORVA_MAT.ITEM_COMPRA_GRADE WHERE ID_ITEM_COMPRA = CAST(:item AS bigint) AND TIPO = 1\n"
        " ORDER BY ID_ITEM_COMPRA_GRADE").arg(kPrg));
    cab.ParamByName(QStringLiteral("item")).SetValue(item);
    cab.Open();
    if (!cab.IsEmpty()) {
        for (int i = 1; i <= 15; ++i) {
            const QVariant p = cab.FieldValue(QStringLiteral("T%1").arg(i));
            // The map has no holes, so the first empty or zero column ends it: codes in T1 to T4
            // and null in T5 give four columns.
            if (p.isNull() || p.toDouble() == 0) break;
            ProdutosGrade << p;
            // The label is looked up by product each time, so a renamed size shows its new label
            // while the column order stays the same.
            SiglasGrade << RetornaCampo(QStringLiteral("korva_ven.produto pr JOIN korva_ven.tamanho t ON t.id_tamanho = pr.id_tamanho"),
                                        QStringLiteral("t.sigla"), QStringLiteral("pr.sequencial_produto"), QString(), p)
                               .toString();
        }
    } else {
        // the first 15 sizes in product-code order
        Consulta tam(QStringLiteral(
            "SELECT %1 pr.sequencial_produto, pr.codigo_produto, t.sigla FROM korva_ven.produto pr, korva_ven.tamanho t\n"
            " WHERE t.id_tamanho = pr.id_tamanho\n"
            "   AND pr.codigo_material = CAST(:codigo_material AS bigint)\n"
            " ORDER BY pr.codigo_produto LIMIT 15").arg(kPrg));
        tam.ParamByName(QStringLiteral("codigo_material")).SetValue(material);
        tam.Open();
        for (tam.First(); !tam.Eof(); tam.Next()) {
            ProdutosGrade << tam.FieldValue(QStringLiteral("SEQUENCIAL_PRODUTO"));
            SiglasGrade << tam.FieldByName(QStringLiteral("SIGLA")).AsString();
        }
        // Stores the map just built, so products added to the material later cannot shift the
        // columns. For an item still being inserted the call writes nothing.
        GravaCabecalhoGrade();
    }
    Q_Estoque_Produto.Close();
    Q_Estoque_Produto.ParamByName(QStringLiteral("codigo_material")).SetValue(material);
    // The query has fifteen product parameters, all of which need a value. Columns beyond the
    // sizes in use receive 0.
    for (int i = 1; i <= 15; ++i)
        Q_Estoque_Produto.ParamByName(QStringLiteral("P%1").arg(i)).SetValue(i <= ProdutosGrade.size() ? ProdutosGrade[i - 1] : QVariant(0));
    // The sales period is the last 30 days by the workstation's clock: opened on 31 March, it runs
    // from 1 March. The empty time stands for midnight at both ends.
    const QDate hoje = QDate::currentDate();
    Q_Estoque_Produto.ParamByName(QStringLiteral("data_inicial")).SetValue(QDateTime(hoje.addDays(-30), {}));
    Q_Estoque_Produto.ParamByName(QStringLiteral("data_final")).SetValue(QDateTime(hoje, {}));
    Q_Estoque_Produto.Open();
}

} // namespace korva::purchasing
