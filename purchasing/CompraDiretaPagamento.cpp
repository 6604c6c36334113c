/*
 * Puts payment rows and a cost due date into the purchasing screen's datasets, through two
 * dialogs. The payment dialog works on plain edits: FormShow clears them or fills them from the
 * current row, depending on novo, which has to be set before the dialog is shown. Both save
 * buttons go through gravaLinha, which copies the edits into Q_Pagamento_Ordem and sends the row
 * on. The cost dialog's control is bound to the order itself: FormShow puts Q_Ordem_Compra in edit
 * state, and FormCloseQuery treats the close as a cancel unless B_OKClick has raised a flag.
 */
#include "purchasing/CompraDiretaPagamento.h"

#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/CompraDireta.h"
#include "purchasing/FormaPagamento.h"
#include "framework/Tela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <cmath>

namespace korva::purchasing {

using framework::RetornaCampo;
using platform::Abort;

namespace {

const QString kFormaPagamento = QStringLiteral("KORVA_MAT.Forma_Pagamento");
const QString kChaveForma = QStringLiteral("Codigo_Forma_Pagamento");

} // namespace

// A closed dataset, or one without the column, sums to 0. Rows are read by index rather than by
// moving the cursor, because the dialog edits the current row of this same dataset.
qint64 SomaPercentuaisCentavos(const platform::db::DataSet& pagamentos)
{
    if (!pagamentos.Active()) return 0;
    const platform::db::Field* f = pagamentos.FindField(QStringLiteral("PERCENTUAL_PAGAMENTO"));
    if (!f) return 0;
    // The column keeps four decimals: added up exactly in ten-thousandths.
    qint64 decimos = 0;
    // Rounding each value before adding removes the binary error: 33.33 * 10000 may come out just
    // under 333300, and a plain cast would lose one unit.
    for (int r = 0; r < pagamentos.RecordCount(); ++r)
        decimos += std::llround(pagamentos.valueAt(r, f->Index()).toDouble() * 10000.0);
    // The half is added away from zero because integer division truncates towards zero. Three rows
    // of 33.3333 give 999999; plus 50 and divided by 100 that is 10000, exactly 100 %.
    return (decimos >= 0 ? decimos + 50 : decimos - 50) / 100;
}

// ---------------------------------------------------------------------------
// "Detalhes Pagamento Ordem"
// ---------------------------------------------------------------------------

TF_Compra_Direta_Ordem_Pagamento::TF_Compra_Direta_Ordem_Pagamento(TF_Compra_Direta* tela)
    : TFilter(tela), tela_(tela)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Ordem_Pagamento"));
    SetCaption(QStringLiteral("Detalhes Pagamento Ordem"));
    B_OK->setVisible(false);
    B_Cancela->setVisible(false);
    B_Novo = AddButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Grava e insere um novo registro"),
                       QStringLiteral("novo"));
    B_Grava = AddButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Grava e fecha a tela"),
                        QStringLiteral("grava"));
    B_Sair = AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar esta tela"),
                       QStringLiteral("sair"));

    QWidget* c = Client();
    Edit1 = new ui::NumericEdit(c, 0);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(80);
    B_Forma = framework::BotaoPesquisa(c, QStringLiteral("B_Forma"), QStringLiteral("Pesquisa Forma de Pagamento"),
                            QStringLiteral("localiza"));
    b_cad_forma = framework::BotaoPesquisa(c, QStringLiteral("b_cad_forma"), QStringLiteral("Cadastro de Formas de Pagamento"),
                                QStringLiteral("cadastro"));
    Label1 = new ui::Label(QStringLiteral("-"), c);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(240);
    QFont negrito = Label1->font();
    negrito.setBold(true);
    Label1->setFont(negrito);
    DateEdit1 = new ui::DateEdit(c);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setFixedWidth(120);
    Edit2 = new ui::NumericEdit(c, 2);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setFixedWidth(100);

    auto* g = new QGridLayout;
    g->setContentsMargins(10, 10, 10, 6);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    g->addWidget(framework::Rotulo(c, QStringLiteral("&Forma"), Edit1), 0, 0, Qt::AlignRight);
    auto* linha = new QHBoxLayout;
    linha->setSpacing(4);
    linha->addWidget(Edit1);
    linha->addWidget(B_Forma);
    linha->addWidget(b_cad_forma);
    linha->addSpacing(6);
    linha->addWidget(Label1, 1);
    g->addLayout(linha, 0, 1);
    g->addWidget(framework::Rotulo(c, QStringLiteral("&Data"), DateEdit1), 1, 0, Qt::AlignRight);
    g->addWidget(DateEdit1, 1, 1, Qt::AlignLeft);
    g->addWidget(framework::Rotulo(c, QStringLiteral("&Percentual"), Edit2), 2, 0, Qt::AlignRight);
    auto* percentual = new QHBoxLayout;
    percentual->addWidget(Edit2);
    percentual->addWidget(new ui::Label(QStringLiteral("%"), c));
    percentual->addStretch(1);
    g->addLayout(percentual, 2, 1);
    g->setColumnStretch(1, 1);
    ClientLayout()->addLayout(g);
    ClientLayout()->addStretch(1);
    setTabOrder(Edit1, DateEdit1);
    setTabOrder(DateEdit1, Edit2);

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->AddItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("Ins"), this);
    Grava1 = PopupMenu1->AddItem(QStringLiteral("Grava1"), QStringLiteral("&Grava"), QStringLiteral("Ctrl+S"), this);
    Sair1 = PopupMenu1->AddItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QStringLiteral("Esc"), this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    // The menu items click the buttons instead of calling the handlers, so both ways run the same
    // code.
    Novo1->OnClick = [this](QObject*) { B_Novo->Click(); };
    Grava1->OnClick = [this](QObject*) { B_Grava->Click(); };
    Sair1->OnClick = [this](QObject*) { B_Sair->Click(); };
    B_Forma->OnClick = [this](QObject* s) { B_FormaClick(s); };
    b_cad_forma->OnClick = [this](QObject* s) { b_cad_formaClick(s); };
    Edit1->OnExit = [this](QObject* s) { Edit1Exit(s); };
    // A changed code makes the last answer about the date stale, so the date is opened here
    // without a lookup; Edit1Exit and DateEdit1Enter then ask metodoComData.
    Edit1->OnChange = [this](QObject*) { DateEdit1->setEnabled(true); };
    DateEdit1->OnEnter = [this](QObject* s) { DateEdit1Enter(s); };
    resize(500, 190);
}

// Looks the method up by the code now in the edit, not by the stored row, and asks again on each
// call. A result other than "1" means the method takes no date.
bool TF_Compra_Direta_Ordem_Pagamento::metodoComData() const
{
    return RetornaCampo(kFormaPagamento, QStringLiteral("DATA"), kChaveForma, QString(), Edit1->Text().trimmed())
               .toString()
           == QLatin1String("1");
}

// Counts the rows already in the dataset, so after a save it has to run again. Rows of 33.33 and
// 33.33 sum to 6666, leaving 3334, shown as 33.34; a sum of 100 % or more proposes 0, not a
// negative share.
void TF_Compra_Direta_Ordem_Pagamento::Atribui_Percentual()
{
    const qint64 resto = 10000 - SomaPercentuaisCentavos(tela_->Q_Pagamento_Ordem);
    Edit2->SetValue(resto > 0 ? double(resto) / 100.0 : 0.0);
}

// Empties the percentage too, so callers run Atribui_Percentual afterwards.
void TF_Compra_Direta_Ordem_Pagamento::limpa()
{
    Edit1->clear();
    Edit2->clear();
    DateEdit1->SetDate(QDate());
    Label1->SetCaption(QStringLiteral("-"));
    Edit1->SetReadOnly(false);
    B_Forma->setEnabled(true);
}

void TF_Compra_Direta_Ordem_Pagamento::FormShow()
{
    TFilter::FormShow();
    SetActiveControl(Edit1);
    if (novo) {
        limpa();
        Atribui_Percentual();
        return;
    }
    Edit1->SetReadOnly(false);
    B_Forma->setEnabled(true);
    platform::db::Query& q = tela_->Q_Pagamento_Ordem;
    Edit1->SetText(q.FieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO")).AsString());
    Label1->SetCaption(q.FieldByName(QStringLiteral("DESCRICAO_FORMA")).AsString().trimmed());
    const platform::db::Field& data = q.FieldByName(QStringLiteral("DATA"));
    DateEdit1->SetDate(data.IsNull() ? QDate() : data.AsDateTime().date());
    Edit2->SetValue(q.FieldByName(QStringLiteral("PERCENTUAL_PAGAMENTO")).AsFloat());
    // Comes last: it needs the code loaded above, and it overrules what Edit1's OnChange may have
    // done to the date.
    DateEdit1->setEnabled(metodoComData());
}

void TF_Compra_Direta_Ordem_Pagamento::FormKeyPress(int& key)
{
    // F3 in the code edit acts as the search button. Zeroing the key marks it as used; elsewhere,
    // or with the button disabled, the key goes to the base.
    if (key == Qt::Key_F3 && ActiveControl() == Edit1 && B_Forma->isEnabled()) {
        key = 0;
        B_Forma->Click();
        return;
    }
    TFilter::FormKeyPress(key);
}

void TF_Compra_Direta_Ordem_Pagamento::B_FormaClick(QObject*)
{
    // The focus goes to the code first, so that leaving it afterwards runs Edit1Exit, which
    // settles the date for the chosen method.
    SetActiveControl(Edit1);
    const QVariant v = framework::PesquisaCodigo(QStringLiteral(
        "select /*PRG #1503*/ descricao \"Descrição\", Codigo_Forma_Pagamento \"Código\" from KORVA_MAT.Forma_Pagamento\n"
        " order by descricao"), false);
    if (!v.isValid() || v.isNull()) return;
    Edit1->SetText(v.toString());
    Label1->SetCaption(RetornaCampo(kFormaPagamento, QStringLiteral("DESCRICAO"), kChaveForma, QString(), v).toString());
}

void TF_Compra_Direta_Ordem_Pagamento::b_cad_formaClick(QObject*)
{
    // The form is created without an owner, so it is freed here on both paths, normal close and
    // exception.
    auto* f = ui::Form::Create<TF_Forma_Pagamento>(nullptr);
    try {
        f->ShowModal();
    } catch (...) {
        f->Free();
        throw;
    }
    f->Free();
}

// Refreshes the description and steers the focus: with no date to give, the next stop in the tab
// order would be a disabled edit, so the percentage is focused instead.
void TF_Compra_Direta_Ordem_Pagamento::Edit1Exit(QObject*)
{
    const QString codigo = Edit1->Text().trimmed();
    Label1->SetCaption(RetornaCampo(kFormaPagamento, QStringLiteral("DESCRICAO"), kChaveForma, QString(), codigo).toString());
    if (!metodoComData()) {
        DateEdit1->setEnabled(false);
        Edit2->setFocus(Qt::OtherFocusReason);
    } else {
        DateEdit1->setEnabled(true);
        DateEdit1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_Compra_Direta_Ordem_Pagamento::DateEdit1Enter(QObject*)
{
    DateEdit1->setEnabled(metodoComData());
}

// Takes in pending input, checks the method, fills and posts the row, then sends it. An unknown
// method or a failed post leaves by exception, so the callers' next steps, clearing or closing,
// don't run.
void TF_Compra_Direta_Ordem_Pagamento::gravaLinha()
{
    SetActiveControl(nullptr); // what is typed counts, the code's exit included
    // A date left from another method must not be stored with one that takes none.
    if (!metodoComData()) DateEdit1->SetDate(QDate());

    // The check comes before Append or Edit, so a refusal leaves no row half open.
    platform::db::Query existe;
    existe.SQL().SetText(QStringLiteral("SELECT /*PRG #1503*/ codigo_forma_pagamento from korva_mat.forma_pagamento \n"
                                        " where codigo_forma_pagamento = CAST(CAST(:codigo AS numeric) AS bigint) "));
    bool ok = false;
    const double codigo = Edit1->Text().trimmed().toDouble(&ok);
    // Text that is not a number is passed as null; a comparison with null matches no row, so an
    // empty code gets the same message as an unknown one.
    existe.ParamByName(QStringLiteral("codigo")).SetValue(ok ? QVariant(codigo) : QVariant());
    existe.Open();
    if (existe.IsEmpty()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Forma Pagamento inexistente !"), ui::MsgDlgType::Error, ui::mbOK);
        SetActiveControl(Edit1);
        throw Abort();
    }

    platform::db::Query& q = tela_->Q_Pagamento_Ordem;
    const platform::db::Query& ordem = tela_->Q_Ordem_Compra;
    if (novo) {
        q.Append();
        q.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).SetValue(ordem.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Value());
        q.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).SetValue(ordem.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value());
    } else {
        q.Edit();
    }
    // A failure while filling or posting cancels the row, so the dataset is not left in edit state
    // when the error goes on.
    try {
        q.FieldByName(QStringLiteral("PERCENTUAL_PAGAMENTO")).SetAsFloat(Edit2->Value());
        q.FieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO")).SetAsFloat(codigo);
        q.FieldByName(QStringLiteral("DESCRICAO_FORMA"))
            .SetValue(RetornaCampo(kFormaPagamento, QStringLiteral("DESCRICAO"), kChaveForma, QString(), codigo));
        const QDate data = DateEdit1->Date();
        // Stored as midnight of that day, or as null when there is no date; FormShow turns null
        // back into an empty edit.
        q.FieldByName(QStringLiteral("DATA")).SetValue(data.isValid() ? QVariant(QDateTime(data, QTime(0, 0))) : QVariant());
        q.Post();
    } catch (...) {
        q.Cancel();
        throw;
    }
    // A row the database refused (a method already in the order) must not be
    // sent again with the next row.
    framework::AplicaPendentes(q);
}

// The order of steps matters: the saved row has to count in the new proposal, and limpa would wipe
// a percentage proposed earlier. In an order that had no rows, saving 40 brings up 60.00 for the
// next one.
void TF_Compra_Direta_Ordem_Pagamento::B_NovoClick(QObject*)
{
    gravaLinha();
    limpa();
    DateEdit1->setEnabled(true);
    SetActiveControl(Edit1);
    Atribui_Percentual();
    // After an edited row was saved, the next save must append rather than change that row again.
    novo = true;
}

void TF_Compra_Direta_Ordem_Pagamento::B_GravaClick(QObject*)
{
    gravaLinha();
    SetModalResult(ui::mrOk);
    if (!Modal()) Close();
}

// What was typed sits in the edits, so leaving needs no undo. Rows already stored through "&Novo"
// stay.
void TF_Compra_Direta_Ordem_Pagamento::B_SairClick(QObject*)
{
    SetModalResult(ui::mrCancel);
    if (!Modal()) Close();
}

// ---------------------------------------------------------------------------
// "Compra Direta - Custo"
// ---------------------------------------------------------------------------

TF_Compra_Direta_Custo::TF_Compra_Direta_Custo(TF_Compra_Direta* tela) : TFilter(nullptr), tela_(tela)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Custo"));
    SetCaption(QStringLiteral("Compra Direta - Custo"));
    QWidget* c = Client();
    AdrockDBDateTimeEdit1 = new ui::DBDateEdit(c);
    AdrockDBDateTimeEdit1->setObjectName(QStringLiteral("AdrockDBDateTimeEdit1"));
    AdrockDBDateTimeEdit1->SetDataSource(&tela->DS_Ordem_Compra);
    AdrockDBDateTimeEdit1->SetDataField(QStringLiteral("VENCIMENTO_CUSTO"));
    AdrockDBDateTimeEdit1->setFixedWidth(130);
    Label1 = framework::Rotulo(c, QStringLiteral("Informe o &Vencimento do Custo"), AdrockDBDateTimeEdit1);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* l = new QHBoxLayout;
    l->setContentsMargins(12, 12, 12, 8);
    l->setSpacing(10);
    l->addWidget(Label1);
    l->addWidget(AdrockDBDateTimeEdit1);
    l->addStretch(1);
    ClientLayout()->addLayout(l);
    ClientLayout()->addStretch(1);

    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    OK1 = PopupMenu1->AddItem(QStringLiteral("OK1"), QStringLiteral("&OK"), QString(), this);
    Cancela1 = PopupMenu1->AddItem(QStringLiteral("Cancela1"), QStringLiteral("&Cancela"), QStringLiteral("Esc"), this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    OK1->OnClick = [this](QObject*) { B_OK->Click(); };
    Cancela1->OnClick = [this](QObject*) { B_Cancela->Click(); };
    AdrockDBDateTimeEdit1->OnExit = [this](QObject* s) { AdrockDBDateTimeEdit1Exit(s); };
    resize(400, 130);
}

// Both flags are reset on each show, as an old confirmation would otherwise hide a later cancel.
// The order is put in edit state so that the bound date can be changed.
void TF_Compra_Direta_Custo::FormShow()
{
    TFilter::FormShow();
    cancela = false;
    confirmado_ = false;
    tela_->Q_Ordem_Compra.Edit();
    SetActiveControl(AdrockDBDateTimeEdit1);
}

// Leaving the date posts the order. The state is checked first because Post belongs to a dataset
// being edited or inserted.
void TF_Compra_Direta_Custo::AdrockDBDateTimeEdit1Exit(QObject*)
{
    platform::db::Query& q = tela_->Q_Ordem_Compra;
    if (q.State() == platform::db::DataSetState::Edit || q.State() == platform::db::DataSetState::Insert) q.Post();
}

void TF_Compra_Direta_Custo::B_OKClick(QObject*)
{
    // Taking the focus away makes the date's exit run, so a date still being typed counts before
    // it is checked.
    SetActiveControl(nullptr);
    if (!AdrockDBDateTimeEdit1->Date().isValid()) {
        const int r = ui::Dialogs::MessageDlg(
            QStringLiteral("Se não informar um Vencimento, a Tabela de Preço não será atualizada. Deseja Continuar?"),
            ui::MsgDlgType::Warning, ui::mbYesNo);
        if (r != ui::mrYes) {
            SetActiveControl(AdrockDBDateTimeEdit1);
            return;
        }
    }
    // Has to be set before the close, because FormCloseQuery reads it.
    confirmado_ = true;
    SetModalResult(ui::mrOk);
    if (!Modal()) Close();
}

void TF_Compra_Direta_Custo::cancelaEdicao()
{
    tela_->Q_Ordem_Compra.Cancel();
    cancela = true;
}

// Leaves the cancelling to FormCloseQuery, so that this button and the window's close box end the
// same way.
void TF_Compra_Direta_Custo::B_CancelaClick(QObject*)
{
    SetModalResult(ui::mrCancel);
    if (!Modal()) Close();
}

// The base is asked first: if it refuses the close, the dialog stays open and the edit must not be
// cancelled.
void TF_Compra_Direta_Custo::FormCloseQuery(bool& canClose)
{
    TFilter::FormCloseQuery(canClose);
    // Any close but "&OK" (the button, the menu, the window's close box) is a cancel.
    if (canClose && !confirmado_) cancelaEdicao();
}

} // namespace korva::purchasing
