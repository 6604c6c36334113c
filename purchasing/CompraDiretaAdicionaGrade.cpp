/*
 * Runs the dialog in which one purchase item is entered by size: a grid of rows over the purchase
 * screen's Q_Item_Compra_Grade, a price panel, and a read-only view of stock and sales. The
 * constructor builds the controls and joins them to the screen's datasets through tela_, so that
 * screen must outlive the form. codigo_material has to be set before showing, since FormShow and
 * B_CancelaClick use it. Moving into the price panel posts the open row and proposes a price,
 * leaving an edit recomputes valor_total, and OK or Cancel ends the dialog through the modal
 * result.
 */
#include "purchasing/CompraDiretaAdicionaGrade.h"

#include "framework/Globais.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"
#include "purchasing/CompraDireta.h"
#include "purchasing/GradeTamanhos.h"
#include "purchasing/OrdemCompraEdicao.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>

namespace korva::purchasing {

namespace {

// Builds one edit of the price panel. It starts at 0, so Calcula_Valor_Total gets a number even
// from an edit nobody has touched. nome is read with fromLatin1 and must hold no other encoding.
ui::NumericEdit* numero(QWidget* parent, const char* nome, int casas)
{
    auto* e = new ui::NumericEdit(parent, casas);
    e->setObjectName(QString::fromLatin1(nome));
    e->setFixedWidth(100);
    e->setAlignment(Qt::AlignRight);
    e->SetValue(0);
    return e;
}

} // namespace

// tela is dereferenced here and kept in tela_, so it can't be null. The grids take the addresses
// of its data sources: rows typed in DBGrid1 go straight into the screen's dataset, with no copy
// held by this form, which is why B_CancelaClick has to remove them again.
TF_Compra_Direta_Adiciona_Grade::TF_Compra_Direta_Adiciona_Grade(TF_Compra_Direta* tela) : TFilter(tela), tela_(tela)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Adiciona_Grade"));
    SetCaption(QStringLiteral("Detalhes Item Compra"));
    KeyPreview = true;
    QVBoxLayout* lay = ClientLayout();
    lay->setContentsMargins(10, 8, 10, 10);
    lay->setSpacing(6);

    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(new ui::Label(QStringLiteral("Material"), Client()));
    lbMaterial = new ui::Label(QString(), Client());
    lbMaterial->setObjectName(QStringLiteral("lbMaterial"));
    QFont negrito = lbMaterial->font();
    negrito.setBold(true);
    lbMaterial->setFont(negrito);
    cabecalho->addWidget(lbMaterial, 1);
    lay->addLayout(cabecalho);

    // Purchase rows.
    GroupBoxCompra = new ui::GroupBox(QStringLiteral("Co&mpra"), Client());
    auto* cv = new QVBoxLayout(GroupBoxCompra);
    DBGrid1 = new ui::DBGrid(GroupBoxCompra);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(&tela->DS_Item_Compra_Grade);
    QList<ui::GridColumn> colunas;
    // Fifteen size columns bound to T1 to T15, titled with their own field names. DBGrid2 lays its
    // sizes out in the same order, so T3 here and QUANTIDADE3 there share a title and a position.
    for (int i = 1; i <= 15; ++i) colunas << ui::GridColumn(QStringLiteral("T%1").arg(i), QStringLiteral("T%1").arg(i), 48);
    ui::GridColumn total(QStringLiteral("QUANTIDADE"), QStringLiteral("Total"), 70);
    total.ReadOnly = true;
    colunas << total << ui::GridColumn(QStringLiteral("DESTINO"), QStringLiteral("Destino"), 90)
            << ui::GridColumn(QStringLiteral("COMPLEMENTO"), QStringLiteral("Complemento"), 140)
            << ui::GridColumn(QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Vr. Unitário"), 90);
    DBGrid1->SetColumns(colunas);
    DBGrid1->setMinimumHeight(150);
    cv->addWidget(DBGrid1, 1);
    auto* linhaExclui = new QHBoxLayout;
    b_exclui = new ui::SpeedButton(GroupBoxCompra);
    b_exclui->setObjectName(QStringLiteral("b_exclui"));
    b_exclui->SetCaption(QStringLiteral("&Exclui"));
    b_exclui->SetGlyph(QStringLiteral("exclui"));
    b_exclui->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    linhaExclui->addWidget(b_exclui);
    linhaExclui->addStretch(1);
    cv->addLayout(linhaExclui);

    Panel2 = new QWidget(GroupBoxCompra);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* pg = new QGridLayout(Panel2);
    pg->setContentsMargins(0, 4, 0, 0);
    pg->setHorizontalSpacing(6);
    Lb_Quantidade = new ui::Label(platform::FormatFloat(QStringLiteral(",0.00"), 0), Panel2);
    Lb_Quantidade->setObjectName(QStringLiteral("Lb_Quantidade"));
    Lb_Quantidade->setFont(negrito);
    Edit2 = numero(Panel2, "Edit2", 3);
    Edit3 = numero(Panel2, "Edit3", 4);
    Edit4 = numero(Panel2, "Edit4", 4);
    Edit5 = numero(Panel2, "Edit5", 4);
    Edit6 = numero(Panel2, "Edit6", 3);
    Lb_ValorTotal = new ui::Label(platform::FormatFloat(QStringLiteral(",0.00"), 0), Panel2);
    Lb_ValorTotal->setObjectName(QStringLiteral("Lb_ValorTotal"));
    Lb_ValorTotal->setFont(negrito);
    // Places a caption, its control and an optional suffix. One logical column takes three grid
    // columns, so coluna 2 puts the caption in 6, the control in 7 and the suffix in 8; column 9
    // then takes the spare width. The buddy link lets the & letter of a caption move the focus to
    // its control.
    auto campo = [&](int linha, int coluna, const QString& caption, QWidget* w, const QString& sufixo = {}) {
        auto* l = new ui::Label(caption, Panel2);
        l->setBuddy(w);
        pg->addWidget(l, linha, coluna * 3);
        pg->addWidget(w, linha, coluna * 3 + 1);
        if (!sufixo.isEmpty()) pg->addWidget(new ui::Label(sufixo, Panel2), linha, coluna * 3 + 2);
    };
    campo(0, 0, QStringLiteral("Quantidade"), Lb_Quantidade);
    campo(1, 0, QStringLiteral("&Valor Unitário"), Edit2);
    campo(2, 0, QStringLiteral("Valor Total"), Lb_ValorTotal);
    campo(0, 1, QStringLiteral("&Desconto"), Edit3, QStringLiteral("% "));
    campo(1, 1, QStringLiteral("De&sc. Promocional"), Edit4, QStringLiteral("% "));
    campo(2, 1, QStringLiteral("O&utros Descontos"), Edit5, QStringLiteral("% "));
    campo(0, 2, QStringLiteral("&IPI"), Edit6, QStringLiteral("% "));
    pg->setColumnStretch(9, 1);
    cv->addWidget(Panel2);
    lay->addWidget(GroupBoxCompra, 3);

    // Stock and sales per size.
    GroupBoxEstoque = new ui::GroupBox(QStringLiteral("Es&toque"), Client());
    auto* ev = new QVBoxLayout(GroupBoxEstoque);
    auto* periodo = new QHBoxLayout;
    AdrockDateTimeEdit1 = new ui::DateEdit(GroupBoxEstoque);
    AdrockDateTimeEdit1->setObjectName(QStringLiteral("AdrockDateTimeEdit1"));
    AdrockDateTimeEdit2 = new ui::DateEdit(GroupBoxEstoque);
    AdrockDateTimeEdit2->setObjectName(QStringLiteral("AdrockDateTimeEdit2"));
    for (auto* d : {AdrockDateTimeEdit1, AdrockDateTimeEdit2}) d->setFixedWidth(120);
    b_executa_produto = new ui::SpeedButton(GroupBoxEstoque);
    b_executa_produto->setObjectName(QStringLiteral("b_executa_produto"));
    b_executa_produto->SetHint(QStringLiteral("F9 Executa Pesquisa"));
    b_executa_produto->SetGlyph(QStringLiteral("localiza"));
    periodo->addWidget(new ui::Label(QStringLiteral("Período"), GroupBoxEstoque));
    periodo->addWidget(AdrockDateTimeEdit1);
    periodo->addWidget(new ui::Label(QStringLiteral("a"), GroupBoxEstoque));
    periodo->addWidget(AdrockDateTimeEdit2);
    periodo->addWidget(b_executa_produto);
    periodo->addSpacing(20);
    // Prices of the list's current row.
    auto preco = [&](const QString& caption, const QString& campoLista, const QString& sufixo = {}) {
        periodo->addWidget(new ui::Label(caption, GroupBoxEstoque));
        auto* t = new ui::DBText(GroupBoxEstoque);
        t->setObjectName(QStringLiteral("DBText_") + campoLista);
        // The field is looked for first: when Q_Material lacks it, the text stays unbound instead
        // of naming a field that doesn't exist. The test is made once, while the form is built.
        if (tela->Q_Material.FindField(campoLista)) {
            t->SetDataSource(&tela->DS_Material);
            t->SetDataField(campoLista);
        }
        t->setMinimumWidth(70);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setFont(negrito);
        periodo->addWidget(t);
        if (!sufixo.isEmpty()) periodo->addWidget(new ui::Label(sufixo, GroupBoxEstoque));
        periodo->addSpacing(8);
    };
    preco(QStringLiteral("Custo Mercado"), QStringLiteral("PRECO_CUSTO"));
    preco(QStringLiteral("Preço a Vista"), QStringLiteral("PRECO_VENDA"));
    preco(QStringLiteral("Preço a Prazo"), QStringLiteral("PRECO_PRAZO"));
    preco(QStringLiteral("Margem"), QStringLiteral("MARGEM_LUCRO"), QStringLiteral("%"));
    periodo->addStretch(1);
    ev->addLayout(periodo);
    DBGrid2 = new ui::DBGrid(GroupBoxEstoque);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(&tela->DS_Estoque_Produto);
    DBGrid2->SetReadOnly(true);
    QList<ui::GridColumn> estoque = {ui::GridColumn(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 60),
                                     ui::GridColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Tipo"), 70)};
    for (int i = 1; i <= 15; ++i)
        estoque << ui::GridColumn(QStringLiteral("QUANTIDADE%1").arg(i), QStringLiteral("T%1").arg(i), 52);
    estoque << ui::GridColumn(QStringLiteral("QUANTIDADE_TOTAL"), QStringLiteral("Total"), 70);
    DBGrid2->SetColumns(estoque);
    DBGrid2->setMinimumHeight(110);
    ev->addWidget(DBGrid2, 1);
    lay->addWidget(GroupBoxEstoque, 2);

    PopupMenu1 = new ui::PopupMenu(this);
    ui::MenuItem* ok = PopupMenu1->AddItem(QStringLiteral("OK1"), QStringLiteral("&OK"), QStringLiteral("Insert"), this);
    ui::MenuItem* cancela =
        PopupMenu1->AddItem(QStringLiteral("Cancela1"), QStringLiteral("&Cancela"), QStringLiteral("Esc"), this);
    // The menu entries click the real buttons, so shortcut, menu and mouse share one path through
    // the click handlers.
    ok->OnClick = [this](QObject*) { B_OK->Click(); };
    cancela->OnClick = [this](QObject*) { B_Cancela->Click(); };
    ui::MenuItem* exclui =
        PopupMenu1->AddItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QStringLiteral("Ctrl+Del"), this);
    exclui->OnClick = [this](QObject*) { b_exclui->Click(); };

    b_exclui->OnClick = [this](QObject* s) { b_excluiClick(s); };
    b_executa_produto->OnClick = [this](QObject* s) { b_executa_produtoClick(s); };
    // Each figure shown in its edit's format once left, as it was when shown.
    for (ui::NumericEdit* e : {Edit2, Edit3, Edit4, Edit5, Edit6})
        e->OnExit = [this, e](QObject*) {
            e->SetValue(e->Value());
            Calcula_Valor_Total();
        };
    // Coming into the price panel from elsewhere posts the grid row (the
    // screen's row rule checks it) and proposes the rows' average price.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        if (agora && Panel2->isAncestorOf(agora) && !(antes && Panel2->isAncestorOf(antes)))
            ui::guarded([this] { Panel2Enter(); });
    });
    DBGrid1->OnKeyDown = [this](ui::DBGrid&, int& key) { gradeKeyDown(key); };
    resize(1080, 620);
}

// Feeds quantidade_total and the five edits to the shared formula. valor_total keeps the result as
// it comes; the two decimals belong to the caption alone.
void TF_Compra_Direta_Adiciona_Grade::Calcula_Valor_Total()
{
    valor_total =
        ValorTotalItemGrade(quantidade_total, Edit2->Value(), Edit3->Value(), Edit4->Value(), Edit5->Value(), Edit6->Value());
    Lb_ValorTotal->SetCaption(platform::FormatFloat(QStringLiteral(",0.00"), valor_total));
}

void TF_Compra_Direta_Adiciona_Grade::MostraQuantidade()
{
    Lb_Quantidade->SetCaption(platform::FormatFloat(QStringLiteral(",0.00"), quantidade_total));
}

void TF_Compra_Direta_Adiciona_Grade::FormShow()
{
    TFilter::FormShow();
    DBGrid1->setFocus();
    // The code is a double, and the cast to qint64 prints it as a whole number. QString::number on
    // the double itself would show 1234567 as 1.23457e+06.
    lbMaterial->SetCaption(QString::number(qint64(codigo_material)) + QStringLiteral(" - ")
                           + framework::RetornaCampo(QStringLiteral("korva_mat.material"), QStringLiteral("NOME"),
                                                     QStringLiteral("CODIGO_MATERIAL"), QString(), codigo_material)
                                 .toString());
}

void TF_Compra_Direta_Adiciona_Grade::FormKeyPress(int& key)
{
    // F9 repeats the stock search while the focus is in the period edits or the stock grid;
    // elsewhere it goes on to TFilter. Setting key to 0 marks it as used.
    if (key == Qt::Key_F9 && (AdrockDateTimeEdit1->hasFocus() || AdrockDateTimeEdit2->hasFocus() || DBGrid2->hasFocus())) {
        key = 0;
        b_executa_produto->Click();
        return;
    }
    // Enter in the purchase grid is the grid's own (next column or row).
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && DBGrid1->hasFocus()) return;
    TFilter::FormKeyPress(key);
}

void TF_Compra_Direta_Adiciona_Grade::gradeKeyDown(int& key) { EnterNaGradeDeTamanhos(*DBGrid1, key); }

// Posts a row still being typed, so that its figures count, then weighs each unit value by its
// quantity. Rows of 10 at 2.00 and 30 at 4.00 give 140 / 40 = 3.50, where a plain mean would give
// 3.00. The result replaces what Edit2 held; a closed or empty dataset leaves Edit2 alone.
void TF_Compra_Direta_Adiciona_Grade::Panel2Enter()
{
    db::DataSet& d = tela_->Q_Item_Compra_Grade;
    if (!d.Active() || d.IsEmpty()) return;
    if (d.State() == db::DataSetState::Edit || d.State() == db::DataSetState::Insert) d.Post();
    double quantidades = 0, valores = 0;
    // The field positions are looked up once, and valueAt then reads by row number, so the loop
    // needs no cursor movement.
    const int qt = d.FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).Index();
    const int vu = d.FieldByName(QStringLiteral("VALOR_UNITARIO")).Index();
    for (int r = 0; r < d.RecordCount(); ++r) {
        quantidades += d.valueAt(r, qt).toDouble();
        valores += d.valueAt(r, qt).toDouble() * d.valueAt(r, vu).toDouble();
    }
    // Without any quantity the price becomes 0, which avoids a division by zero and is a value
    // B_OKClick refuses.
    Edit2->SetValue(quantidades > 0 ? valores / quantidades : 0);
    d.First();
}

void TF_Compra_Direta_Adiciona_Grade::b_excluiClick(QObject*)
{
    db::DataSet& d = tela_->Q_Item_Compra_Grade;
    if (!d.Active()) return;
    // A row still being inserted is dropped by Cancel, and quantidade_total is left as it is.
    if (d.State() == db::DataSetState::Insert) {
        d.Cancel();
        return;
    }
    if (d.IsEmpty()) return;
    // The quantity is read before Delete, because afterwards the row is gone. Deleting a row of 10
    // from a total of 40 leaves 30.
    quantidade_total -= d.FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).AsFloat();
    MostraQuantidade();
    d.Delete();
}

// Closing and reopening makes the query run again with the new period. Both parameters carry the
// start of the chosen day, data_final too.
void TF_Compra_Direta_Adiciona_Grade::b_executa_produtoClick(QObject*)
{
    db::Query& q = tela_->Q_Estoque_Produto;
    q.Close();
    q.ParamByName(QStringLiteral("data_inicial")).SetAsDateTime(AdrockDateTimeEdit1->Date().startOfDay());
    q.ParamByName(QStringLiteral("data_final")).SetAsDateTime(AdrockDateTimeEdit2->Date().startOfDay());
    q.Open();
}

// Accepts the item when the quantity and the unit value are both above zero. A refusal shows its
// message and throws Abort, so SetModalResult isn't reached and the dialog stays open.
void TF_Compra_Direta_Adiciona_Grade::B_OKClick(QObject*)
{
    db::DataSet& d = tela_->Q_Item_Compra_Grade;
    // The pending row is posted before quantidade_total is tested, so the checks below don't run
    // with a row still open.
    if (d.State() == db::DataSetState::Edit || d.State() == db::DataSetState::Insert) d.Post();
    SetActiveControl(nullptr); // the edit being left writes its value
    if (quantidade_total <= 0) {
        ui::Dialogs::MessageDlg(QStringLiteral("Quantidade inválida !"), ui::MsgDlgType::Error, ui::mbOK);
        throw platform::Abort();
    }
    if (Edit2->Value() <= 0) {
        ui::Dialogs::MessageDlg(QStringLiteral("Valor unitário inválido !"), ui::MsgDlgType::Error, ui::mbOK);
        SetActiveControl(Edit2);
        throw platform::Abort();
    }
    SetModalResult(ui::mrOk);
}

void TF_Compra_Direta_Adiciona_Grade::B_CancelaClick(QObject*)
{
    db::DataSet& d = tela_->Q_Item_Compra_Grade;
    if (d.Active()) {
        // A row still in edit or insert is cancelled first, so the filter and the deletes below
        // start from a dataset at rest.
        if (d.State() == db::DataSetState::Edit || d.State() == db::DataSetState::Insert) d.Cancel();
        // Every row of the material, the sizes row too, leaves the scratch list.
        d.SetFilter(db::DataSet::Equals({{QStringLiteral("CODIGO_MATERIAL"), codigo_material}}));
        while (!d.IsEmpty()) d.Delete();
    }
    SetModalResult(ui::mrCancel);
}

} // namespace korva::purchasing
