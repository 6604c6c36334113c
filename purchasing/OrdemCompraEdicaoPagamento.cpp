/*
 * Edits one payment row of an order: payment form, date and percentage. The row lives in the order
 * form's Q_Pagamento_Ordem, to which the controls are bound. Whether the date applies depends on a
 * flag of the payment form, read by FormaComData. FormaExit is the centre: it fills in the
 * description and opens or clears the date, both when the code is typed and when it is picked in
 * the search.
 */
#include "purchasing/OrdemCompraEdicaoPagamento.h"

#include "framework/Globais.h"
#include "purchasing/FormaPagamento.h"
#include "purchasing/OrdemCompraEdicao.h"
#include "framework/Tela.h"

#include <QFormLayout>
#include <QHBoxLayout>

namespace korva::purchasing {

using framework::RetornaCampo;

// Points to the open dialog; set in the constructor and cleared in the destructor.
TF_Compra_Direta_Altera_Pagamento* F_Compra_Direta_Altera_Pagamento = nullptr;

// The controls use the order form's data source and ordem_ is a reference, so the order form has
// to outlive this dialog.
TF_Compra_Direta_Altera_Pagamento::TF_Compra_Direta_Altera_Pagamento(TF_Compra_Direta_Altera& ordem)
    : TF_DetailGrid2(&ordem), ordem_(ordem)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Altera_Pagamento"));
    SetCaption(QStringLiteral("Detalhes Pagamento Ordem"));
    F_Compra_Direta_Altera_Pagamento = this;
    auto* ds = &ordem.DS_Pagamento_Ordem;
    DBEditForma = new ui::DBEdit(Client());
    DBEditForma->setObjectName(QStringLiteral("DBEditForma"));
    DBEditForma->SetDataSource(ds);
    DBEditForma->SetDataField(QStringLiteral("CODIGO_FORMA_PAGAMENTO"));
    DBEditForma->setFixedWidth(80);
    b_forma = new ui::SpeedButton(Client());
    b_forma->setObjectName(QStringLiteral("b_forma"));
    b_forma->SetGlyph(QStringLiteral("localiza"));
    b_forma->SetHint(QStringLiteral("F3 Pesquisa"));
    b_cadastro = new ui::SpeedButton(Client());
    b_cadastro->setObjectName(QStringLiteral("b_cadastro"));
    b_cadastro->SetGlyph(QStringLiteral("cadastro"));
    b_cadastro->SetHint(QStringLiteral("Cadastro de Formas de Pagamento"));
    DBTextForma = new ui::DBText(Client());
    DBTextForma->setObjectName(QStringLiteral("DBTextForma"));
    DBTextForma->SetDataSource(ds);
    DBTextForma->SetDataField(QStringLiteral("DESCRICAO_FORMA_PAGAMENTO"));
    DBTextForma->setMinimumWidth(220);
    DBDateData = new ui::DBDateEdit(Client());
    DBDateData->setObjectName(QStringLiteral("DBDateData"));
    DBDateData->SetDataSource(ds);
    DBDateData->SetDataField(QStringLiteral("DATA"));
    DBDateData->setFixedWidth(100);
    DBEditPercentual = new ui::DBEdit(Client());
    DBEditPercentual->setObjectName(QStringLiteral("DBEditPercentual"));
    DBEditPercentual->SetDataSource(ds);
    DBEditPercentual->SetDataField(QStringLiteral("PERCENTUAL_PAGAMENTO"));
    DBEditPercentual->setFixedWidth(80);
    DBEditPercentual->setAlignment(Qt::AlignRight);

    auto* forma = new QHBoxLayout;
    forma->addWidget(DBEditForma);
    forma->addWidget(b_forma);
    forma->addWidget(b_cadastro);
    forma->addWidget(DBTextForma, 1);
    auto* f = new QFormLayout;
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->addRow(QStringLiteral("Forma Pagamento"), forma);
    f->addRow(QStringLiteral("Data"), DBDateData);
    f->addRow(QStringLiteral("Percentual"), DBEditPercentual);
    ClientLayout()->addLayout(f);
    ClientLayout()->addStretch(1);
    FirstTabField = DBEditForma;

    // While the code is changing its flag is not yet known, and a disabled field cannot take the
    // focus. The date is therefore opened here, and FormaExit or OnEnter decides later.
    DBEditForma->OnChange = [this](QObject*) { DBDateData->setEnabled(true); };
    DBEditForma->OnExit = [this](QObject* s) { FormaExit(s); };
    // Checks again on entry, so that a date reached before FormaExit has settled it is closed if
    // the form takes none.
    DBDateData->OnEnter = [this](QObject*) { DBDateData->setEnabled(FormaComData()); };
    b_forma->OnClick = [this](QObject* s) { b_formaClick(s); };
    b_cadastro->OnClick = [this](QObject* s) { b_cadastroClick(s); };
    resize(520, 200);
}

TF_Compra_Direta_Altera_Pagamento::~TF_Compra_Direta_Altera_Pagamento()
{
    // Clears the pointer only if it still refers to this dialog, not to a newer one.
    if (F_Compra_Direta_Altera_Pagamento == this) F_Compra_Direta_Altera_Pagamento = nullptr;
}

// Looks the flag up in the database at each call, using the code in the current row. The value is
// trimmed before comparing: "1 " gives true, while "0" or null gives false.
bool TF_Compra_Direta_Altera_Pagamento::FormaComData() const
{
    const QVariant data = RetornaCampo(QStringLiteral("KORVA_MAT.Forma_Pagamento"), QStringLiteral("data"),
                                       QStringLiteral("Codigo_Forma_Pagamento"), QString(),
                                       ordem_.Q_Pagamento_Ordem.FieldValue(QStringLiteral("CODIGO_FORMA_PAGAMENTO")));
    return !data.isNull() && data.toString().trimmed() == QLatin1String("1");
}

// Does nothing unless the row is being edited or inserted, as it writes to its fields. It also
// moves the focus: to the date when the form takes one, otherwise straight to the percentage.
void TF_Compra_Direta_Altera_Pagamento::FormaExit(QObject*)
{
    db::Query& q = ordem_.Q_Pagamento_Ordem;
    if (q.State() != platform::db::DataSetState::Edit && q.State() != platform::db::DataSetState::Insert) return;
    q.FieldByName(QStringLiteral("DESCRICAO_FORMA_PAGAMENTO"))
        .SetValue(RetornaCampo(QStringLiteral("KORVA_MAT.Forma_Pagamento"), QStringLiteral("Descricao"),
                               QStringLiteral("Codigo_Forma_Pagamento"), QString(), q.FieldValue(QStringLiteral("CODIGO_FORMA_PAGAMENTO"))));
    if (FormaComData()) {
        DBDateData->setEnabled(true);
        DBDateData->setFocus();
    } else {
        // Removes a date left from a form chosen earlier, before the field is disabled and the
        // user can no longer clear it. A date already null is not written again.
        if (!q.FieldByName(QStringLiteral("DATA")).IsNull()) q.FieldByName(QStringLiteral("DATA")).SetValue(QVariant());
        DBDateData->setEnabled(false);
        DBEditPercentual->setFocus();
    }
}

void TF_Compra_Direta_Altera_Pagamento::b_formaClick(QObject*)
{
    const QVariant r = framework::PesquisaCodigo(QStringLiteral(
        "SELECT /*PRG #1506*/ descricao \"Descrição\", Codigo_Forma_Pagamento \"Código\" FROM KORVA_MAT.Forma_Pagamento\n"
        " ORDER BY descricao"), false);
    // A cancelled search keeps the present form.
    if (!r.isValid() || r.isNull()) return;
    db::Query& q = ordem_.Q_Pagamento_Ordem;
    q.FieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO")).SetValue(r);
    // Setting the field in code is no exit from the control, so the description and date are
    // brought up to date by this call.
    FormaExit(DBEditForma);
}

void TF_Compra_Direta_Altera_Pagamento::b_cadastroClick(QObject*)
{
    auto* f = ui::Form::Create<TF_Forma_Pagamento>(this);
    // Frees the registration form when this method ends, which is after ShowModal has returned.
    ui::FreeAtExit libera(f);
    f->ShowModal();
}

void TF_Compra_Direta_Altera_Pagamento::FormShow()
{
    // Sets the date for the row as loaded, since no exit from the code field has happened yet.
    DBDateData->setEnabled(FormaComData());
    TF_DetailGrid2::FormShow();
}

void TF_Compra_Direta_Altera_Pagamento::FormKeyPress(int& key)
{
    // F3 searches only from the code field; key is set to 0 because it has been used here, and
    // other keys go to the base dialog.
    if (key == Qt::Key_F3 && ActiveControl() == DBEditForma) {
        key = 0;
        b_forma->Click();
        return;
    }
    TF_DetailGrid2::FormKeyPress(key);
}

} // namespace korva::purchasing
