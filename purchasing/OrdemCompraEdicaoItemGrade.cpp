/*
 * Edits one order item whose quantity is entered per size, keeping the item's quantity, unit price
 * and total in step with its size rows. The item, the size rows and the stock figures are datasets
 * of the order form, reached through ordem_, so changes here act directly on them. FormShow opens
 * the item's rows and loads quantidade_total; a different material lays the columns out again.
 * GravaItemNovo stores a new item before its sizes row is made. Both saving buttons first settle
 * the row being typed, then ask temQuantidade, and only then hand over to the base dialog.
 */
#include "purchasing/OrdemCompraEdicaoItemGrade.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "framework/PesquisaGlobal.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"
#include "purchasing/DetalhesItem.h"
#include "purchasing/GradeTamanhos.h"
#include "purchasing/OrdemCompraEdicao.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>

namespace korva::purchasing {

using framework::RetornaCampo;
using platform::db::DataSetState;

// Set by the constructor and cleared by the destructor, so it is null while no such dialog exists.
TF_Compra_Direta_Altera_Item_Grade* F_Compra_Direta_Altera_Item_Grade = nullptr;

// Binds the controls straight to the order form's data sources and keeps a reference to it, so
// ordem has to outlive the dialog.
TF_Compra_Direta_Altera_Item_Grade::TF_Compra_Direta_Altera_Item_Grade(TF_Compra_Direta_Altera& ordem)
    : TF_DetailGrid2(&ordem), ordem_(ordem)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Altera_Item_Grade"));
    SetCaption(QStringLiteral("Detalhes Item Compra"));
    F_Compra_Direta_Altera_Item_Grade = this;
    QWidget* c = Client();
    auto* ds = &ordem.DS_Item_Compra;
    auto edit = [&](QWidget* p, const char* field, const char* name) {
        auto* e = new ui::DBEdit(p);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDataSource(ds);
        e->SetDataField(QString::fromLatin1(field));
        e->setFixedWidth(90);
        e->setAlignment(Qt::AlignRight);
        // Each price field built here recalculates the item total when it is left, so a typed
        // discount shows in VALOR_TOTAL without saving.
        e->OnExit = [this](QObject*) { Calcula_Valor_Total(); };
        return e;
    };
    auto texto = [&](QWidget* p, const char* field, const char* name) {
        auto* t = new ui::DBText(p);
        t->setObjectName(QString::fromLatin1(name));
        t->SetDataSource(ds);
        t->SetDataField(QString::fromLatin1(field));
        t->setMinimumWidth(90);
        return t;
    };
    // This call supplies both DBEditMaterial and b_material, so their handlers can be attached
    // only after it.
    MontaCampoMaterial(c, ds, DBEditMaterial, b_material);
    DBEditMaterial->OnExit = [this](QObject* s) { MaterialExit(s); };
    b_material->OnClick = [this](QObject* s) { b_materialClick(s); };
    DBTextNome = texto(c, "NOME_MATERIAL", "DBTextNome");
    DBTextNome->setMinimumWidth(300);
    auto* mh = new QHBoxLayout;
    mh->addWidget(new ui::Label(QStringLiteral("Material"), c));
    mh->addWidget(DBEditMaterial);
    mh->addWidget(b_material);
    mh->addWidget(DBTextNome, 1);
    ClientLayout()->addLayout(mh);

    GroupCompra = new ui::GroupBox(QStringLiteral("Co&mpra"), c);
    auto* gv = new QVBoxLayout(GroupCompra);
    DBGridGrade = new ui::DBGrid(GroupCompra);
    DBGridGrade->setObjectName(QStringLiteral("DBGridGrade"));
    DBGridGrade->SetDataSource(&ordem.DS_Item_Compra_Grade);
    // FormKeyPress leaves Enter alone while this grid has the focus, so that the key is handled
    // here.
    DBGridGrade->OnKeyDown = [this](ui::DBGrid&, int& key) { EnterNaGradeDeTamanhos(*DBGridGrade, key); };
    // B_NovoClick and B_GravaClick depend on this: they move the focus out of the grid to get its
    // current row posted.
    DBGridGrade->SetPostOnExit(true);
    b_excluiGrade = new ui::SpeedButton(GroupCompra);
    b_excluiGrade->setObjectName(QStringLiteral("b_excluiGrade"));
    b_excluiGrade->SetCaption(QStringLiteral("&Exclui"));
    b_excluiGrade->SetGlyph(QStringLiteral("exclui"));
    b_excluiGrade->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b_excluiGrade->OnClick = [this](QObject* s) { b_excluiGradeClick(s); };
    auto* bh = new QHBoxLayout;
    bh->addWidget(b_excluiGrade);
    bh->addStretch(1);
    gv->addLayout(bh);
    gv->addWidget(DBGridGrade, 1);
    auto* preco = new QGridLayout;
    // Shown as text, not as an edit: the quantity comes from the size rows through
    // quantidade_total and is not typed.
    DBTextQuantidade = texto(GroupCompra, "QUANTIDADE", "DBTextQuantidade");
    DBEditUnitario = edit(GroupCompra, "VALOR_UNITARIO", "DBEditUnitario");
    DBEditDesconto = edit(GroupCompra, "DESCONTO_PERCENTUAL", "DBEditDesconto");
    DBEditPromocional = edit(GroupCompra, "DESCONTO_PROMOCIONAL", "DBEditPromocional");
    DBEditOutros = edit(GroupCompra, "DESCONTO_OUTROS", "DBEditOutros");
    DBEditIPI = edit(GroupCompra, "PERCENTUAL_IPI", "DBEditIPI");
    DBTextTotal = texto(GroupCompra, "VALOR_TOTAL", "DBTextTotal");
    const QList<QPair<QString, QWidget*>> campos{
        {QStringLiteral("Quantidade"), DBTextQuantidade}, {QStringLiteral("&Valor Unitário"), DBEditUnitario},
        {QStringLiteral("&Desconto"), DBEditDesconto},    {QStringLiteral("De&sc. Promocional"), DBEditPromocional},
        {QStringLiteral("O&utros Descontos"), DBEditOutros}, {QStringLiteral("&IPI"), DBEditIPI},
        {QStringLiteral("Valor Total"), DBTextTotal}};
    for (int i = 0; i < campos.size(); ++i) {
        auto* l = new ui::Label(campos[i].first, GroupCompra);
        l->setBuddy(campos[i].second);
        preco->addWidget(l, 0, i);
        preco->addWidget(campos[i].second, 1, i);
    }
    gv->addLayout(preco);
    ClientLayout()->addWidget(GroupCompra, 2);
    // The rows' price is proposed when the focus comes into the price panel
    // from elsewhere, not at each of its edits: a price typed there stays.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        // The dialog is the context object of this connection, so Qt drops it when the dialog is
        // destroyed, although qApp lives on.
        const auto noPainel = [this](QWidget* w) {
            return w && (w == DBEditUnitario || w == DBEditDesconto || w == DBEditPromocional || w == DBEditOutros
                         || w == DBEditIPI);
        };
        // Going from the grid to DBEditUnitario runs the proposal; going on from there to
        // DBEditDesconto does not, as both are in the panel.
        if (noPainel(agora) && !noPainel(antes)) ui::guarded([this] { PrecoDasLinhas(); });
    });

    GroupEstoque = new ui::GroupBox(QStringLiteral("Es&toque"), c);
    auto* ev = new QVBoxLayout(GroupEstoque);
    auto* eh = new QHBoxLayout;
    DateInicial = new ui::DateEdit(GroupEstoque);
    DateFinal = new ui::DateEdit(GroupEstoque);
    for (auto* d : {DateInicial, DateFinal}) d->setFixedWidth(100);
    b_estoque = new ui::SpeedButton(GroupEstoque);
    b_estoque->setObjectName(QStringLiteral("b_estoque"));
    b_estoque->SetGlyph(QStringLiteral("localiza"));
    b_estoque->SetHint(QStringLiteral("F9 Executa Pesquisa"));
    b_estoque->OnClick = [this](QObject* s) { b_estoqueClick(s); };
    eh->addWidget(new ui::Label(QStringLiteral("Período"), GroupEstoque));
    eh->addWidget(DateInicial);
    eh->addWidget(new ui::Label(QStringLiteral("a"), GroupEstoque));
    eh->addWidget(DateFinal);
    eh->addWidget(b_estoque);
    eh->addStretch(1);
    ev->addLayout(eh);
    DBGridEstoque = new ui::DBGrid(GroupEstoque);
    DBGridEstoque->setObjectName(QStringLiteral("DBGridEstoque"));
    DBGridEstoque->SetDataSource(&ordem.DS_Estoque_Produto);
    DBGridEstoque->SetReadOnly(true);
    ev->addWidget(DBGridEstoque, 1);
    ClientLayout()->addWidget(GroupEstoque, 1);
    // Comes after both grids and both date fields are created, because it fills all four.
    AplicaColunas();
    resize(980, 640);
}

TF_Compra_Direta_Altera_Item_Grade::~TF_Compra_Direta_Altera_Item_Grade()
{
    // The test keeps a newer dialog's pointer intact if an older one is destroyed after it.
    if (F_Compra_Direta_Altera_Item_Grade == this) F_Compra_Direta_Altera_Item_Grade = nullptr;
}

// Builds both column sets from ordem_.SiglasGrade, so that list must be filled before the call.
// With three sizes the size grid gets T1 to T3 plus total, destination, complement and price,
// seven columns; the stock grid gets company, type, QUANTIDADE1 to QUANTIDADE3 and total, six.
// Each call also sets the stock period back to the last 30 days.
void TF_Compra_Direta_Altera_Item_Grade::AplicaColunas()
{
    const int n = int(ordem_.SiglasGrade.size());
    QList<ui::GridColumn> grade, estoque{{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 60},
                                         {QStringLiteral("DESCRICAO"), QStringLiteral("Tipo"), 70}};
    for (int i = 1; i <= n; ++i) {
        // Field names count from 1 and the list from 0: T1 takes its title from SiglasGrade[0].
        ui::GridColumn t(QStringLiteral("T%1").arg(i), ordem_.SiglasGrade[i - 1], 48);
        t.Alignment = Qt::AlignCenter;
        grade << t;
        ui::GridColumn e(QStringLiteral("QUANTIDADE%1").arg(i), ordem_.SiglasGrade[i - 1], 60);
        e.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        estoque << e;
    }
    ui::GridColumn total(QStringLiteral("QUANTIDADE"), QStringLiteral("Total"), 60);
    total.ReadOnly = true;
    grade << total << ui::GridColumn(QStringLiteral("DESTINO"), QStringLiteral("Destino"), 90)
          << ui::GridColumn(QStringLiteral("COMPLEMENTO"), QStringLiteral("Complemento"), 150)
          << ui::GridColumn(QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Vr. Unitário"), 90);
    estoque << ui::GridColumn(QStringLiteral("QUANTIDADE_TOTAL"), QStringLiteral("Total"), 70);
    DBGridGrade->SetColumns(grade);
    DBGridEstoque->SetColumns(estoque);
    DateInicial->SetDate(QDate::currentDate().addDays(-30));
    DateFinal->SetDate(QDate::currentDate());
}

// Recomputes VALOR_TOTAL from the fields as they stand, so callers set QUANTIDADE or
// VALOR_UNITARIO first. Outside editing it does nothing, which lets the exit handlers call it at
// any time.
void TF_Compra_Direta_Altera_Item_Grade::Calcula_Valor_Total()
{
    db::Query& q = ordem_.Q_Item_Compra;
    if (!framework::Editando(q)) return;
    auto n = [&q](const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsFloat(); };
    q.FieldByName(QStringLiteral("VALOR_TOTAL"))
        .SetAsFloat(ValorTotalItemGrade(n("QUANTIDADE"), n("VALOR_UNITARIO"), n("DESCONTO_PERCENTUAL"), n("DESCONTO_PROMOCIONAL"),
                                        n("DESCONTO_OUTROS"), n("PERCENTUAL_IPI")));
}

void TF_Compra_Direta_Altera_Item_Grade::Reconstitui_Grid()
{
    // Remembered so that MaterialExit can tell a new material from the one already laid out.
    materialDaGrade_ = ordem_.Q_Item_Compra.FieldValue(QStringLiteral("CODIGO_MATERIAL"));
    // Must precede AplicaColunas, which reads the size names from the order form.
    ordem_.Nomear_Nome_Coluna_Grid();
    AplicaColunas();
}

// Prepares the dialog for a new or an existing item. An existing item keeps the columns built by
// the constructor; they are rebuilt here only when a new item arrives with its material already
// chosen.
void TF_Compra_Direta_Altera_Item_Grade::FormShow()
{
    db::Query& q = ordem_.Q_Item_Compra;
    OnCommit = [this](bool) { ordem_.Calcula_IPI(); };
    const bool novo = q.State() == DataSetState::Insert;
    if (novo && ordem_.MaterialParaGrade.isValid() && !ordem_.MaterialParaGrade.isNull()) {
        // the material the plain dialog took
        q.FieldByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(ordem_.MaterialParaGrade);
        q.FieldByName(QStringLiteral("TIPO_MATERIAL")).SetAsString(QStringLiteral("P"));
        // Called by hand, since setting the field in code is no exit from the control; it fills in
        // name and unit and lays out the grid.
        MaterialExit(DBEditMaterial);
    }
    if (novo) {
        LiberaMaterial(DBEditMaterial, b_material, true);
        FirstTabField = DBEditMaterial;
    } else {
        FirstTabField = DBGridGrade;
    }
    TF_DetailGrid2::FormShow();
    db::Query& g = ordem_.Q_Item_Compra_Grade;
    // The rows are closed and reopened with this item's key, so none of the item shown before
    // remain.
    g.Close();
    g.ParamByName(QStringLiteral("ID_ITEM_COMPRA")).SetValue(q.FieldValue(QStringLiteral("ID_ITEM_COMPRA")));
    g.Open();
    // The grand total is read from the row the query stands on after opening, with no summing
    // here; an item without rows starts at 0.
    quantidade_total = g.IsEmpty() ? 0 : g.FieldByName(QStringLiteral("QUANTIDADE_TOTAL_GERAL")).AsFloat();
    // The quantity goes in before the total is calculated, as the total depends on it.
    if (framework::Editando(q)) q.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(quantidade_total);
    Calcula_Valor_Total();
}

// Refreshes name and unit from the material code, then rebuilds the grid if the material changed.
// FormShow and b_materialClick call it too, after setting the code themselves.
void TF_Compra_Direta_Altera_Item_Grade::MaterialExit(QObject*)
{
    db::Query& q = ordem_.Q_Item_Compra;
    if (!framework::Editando(q)) return;
    const QVariant material = q.FieldValue(QStringLiteral("CODIGO_MATERIAL"));
    q.FieldByName(QStringLiteral("NOME_MATERIAL"))
        .SetValue(RetornaCampo(QStringLiteral("Korva_Mat.Material"), QStringLiteral("Nome"), QStringLiteral("codigo_material"),
                               QString(), material));
    q.FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))
        .SetValue(RetornaCampo(QStringLiteral("Korva_Mat.Material"), QStringLiteral("codigo_unidade_medida"),
                               QStringLiteral("codigo_material"), QString(), material));
    // The grid is laid out again for another material only: leaving the field
    // as the item is saved keeps the rows typed for it.
    if (material == materialDaGrade_) return;
    // For example, changing from material 120 to 135 gets here; leaving the field again with 135
    // returns above. The remembered value starts empty, so the first code entered also gets here.
    Reconstitui_Grid();
}

void TF_Compra_Direta_Altera_Item_Grade::b_materialClick(QObject*)
{
    // Offers only materials that have a sales product and are linked to the order's supplier.
    // DISTINCT removes the repeats that several products of one material would give, and the left
    // join keeps materials without a brand.
    const QString sql = QStringLiteral(
        "SELECT /*PRG #1506*/ DISTINCT SUBSTR(M.NOME, 1, 40) \"Nome\", M.CODIGO_MATERIAL \"Código\", MA.DESCRICAO \"Marca\",\n"
        "       F.NOME \"Família\", G.NOME \"Grupo\"\n"
        "  FROM KORVA_MAT.MATERIAL M\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "  JOIN KORVA_MAT.MATERIAL_FORNECEDOR MF ON MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "  JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
        "  JOIN KORVA_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
        "  LEFT JOIN KORVA_MAT.MARCA MA ON MA.CODIGO_MARCA = M.CODIGO_MARCA\n"
        " WHERE MF.CODIGO_FORNECEDOR = %1\n").arg(ordem_.Q_Ordem_Compra.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsInteger());
    const QVariant r = framework::PesquisaCodigo2(sql, 2, 1, framework::Operador::Contendo);
    // A search closed without a choice leaves the item as it was.
    if (!r.isValid() || r.isNull()) return;
    ordem_.Q_Item_Compra.FieldByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(r);
    MaterialExit(DBEditMaterial);
}

// Works only while the item is being inserted; for one already stored it returns at once, so
// repeated calls do no harm to it.
void TF_Compra_Direta_Altera_Item_Grade::GravaItemNovo()
{
    db::Query& q = ordem_.Q_Item_Compra;
    if (q.State() != DataSetState::Insert) return;
    // A price still at zero is stored as 0.01; PrecoDasLinhas can replace it later with the price
    // of the rows.
    if (q.FieldByName(QStringLiteral("VALOR_UNITARIO")).AsFloat() == 0) q.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(0.01);
    q.FieldByName(QStringLiteral("TIPO_MATERIAL")).SetAsString(QStringLiteral("P"));
    // size-grid items carry no application type
    q.FieldByName(QStringLiteral("TIPO_APLICACAO")).SetValue(QVariant());
    // Altera follows Grava so that the item is in editing again and later changes of quantity and
    // total still pass their Editando tests.
    Grava();
    Altera();
    // Stored now, the item takes its sizes row.
    ordem_.GravaCabecalhoGrade();
    // From here on the sizes row belongs to this material, so the material can no longer be
    // changed.
    LiberaMaterial(DBEditMaterial, b_material, false);
}

void TF_Compra_Direta_Altera_Item_Grade::b_excluiGradeClick(QObject*)
{
    db::Query& g = ordem_.Q_Item_Compra_Grade;
    if (!g.Active() || g.IsEmpty()) return;
    // Read before the delete, while the cursor is still on the row. With a total of 30 and a row
    // of 12, the item's quantity becomes 18.
    quantidade_total -= g.FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).AsFloat();
    if (framework::Editando(ordem_.Q_Item_Compra)) ordem_.Q_Item_Compra.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(quantidade_total);
    g.Delete();
    Calcula_Valor_Total();
}

// Averages the rows' prices, each weighted by its pieces times the conta_caracter result for its
// destinations. A row at 10 with 5 pieces and a count of 2, and one at 16 with 10 pieces and a
// count of 1, give (100 + 160) / (10 + 10) = 13.
void TF_Compra_Direta_Altera_Item_Grade::PrecoDasLinhas()
{
    db::Query& g = ordem_.Q_Item_Compra_Grade;
    db::Query& q = ordem_.Q_Item_Compra;
    if (!g.Active() || g.IsEmpty() || !framework::Editando(q)) return;
    QString soma;
    // Produces NVL(T1, 0) + NVL(T2, 0) and so on up to T15, whatever number of sizes the grid
    // shows. Without NVL one empty size would make the whole sum null.
    for (int i = 1; i <= 15; ++i) soma += QStringLiteral("%1NVL(T%2, 0)").arg(i > 1 ? QStringLiteral(" + ") : QString()).arg(i);
    db::Query p(QStringLiteral("Data_Base"));
    // When all the weights are zero, NULLIF and NVL turn the divisor into 1, so the result is 0
    // instead of a division error.
    p.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1506*/ SUM(NVL(VALOR_UNITARIO, 0) * korva.conta_caracter(destino, ',') * (%1))\n"
        "       / NVL(NULLIF(SUM((%1) * korva.conta_caracter(destino, ',')), 0), 1) PRECO\n"
        "  FROM KORVA_MAT.ITEM_COMPRA_GRADE WHERE ID_ITEM_COMPRA = CAST(:item AS bigint) AND TIPO = 2").arg(soma));
    p.ParamByName(QStringLiteral("item")).SetValue(q.FieldValue(QStringLiteral("ID_ITEM_COMPRA")));
    p.Open();
    const double preco = p.FieldByName(QStringLiteral("PRECO")).AsFloat();
    // A result of zero means the rows give no price, and the item keeps the one it has.
    if (preco > 0) q.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(preco);
    Calcula_Valor_Total();
}

void TF_Compra_Direta_Altera_Item_Grade::b_estoqueClick(QObject*)
{
    db::Query& e = ordem_.Q_Estoque_Produto;
    e.Close();
    // An empty time makes Qt use midnight, so both limits are sent as the start of their day.
    e.ParamByName(QStringLiteral("data_inicial")).SetValue(QDateTime(DateInicial->Date(), {}));
    e.ParamByName(QStringLiteral("data_final")).SetValue(QDateTime(DateFinal->Date(), {}));
    e.Open();
}

void TF_Compra_Direta_Altera_Item_Grade::B_NovoClick(QObject* sender)
{
    // Must be read before the focus moves on the next line. The second test covers a cell editor
    // inside the grid, which holds the focus in place of the grid itself.
    const bool naGrade = DBGridGrade->hasFocus() || DBGridGrade->isAncestorOf(QApplication::focusWidget());
    SetActiveControl(DateInicial);
    db::Query& g = ordem_.Q_Item_Compra_Grade;
    // leaving the grid has posted its row; one still edited was refused
    if (framework::Editando(g)) {
        // The row was refused when the grid was left, so the dialog stays on this item and the
        // user can correct it.
        if (naGrade) return;
        // The focus was elsewhere, so no exit from the grid has posted this row; it is posted
        // here.
        g.Post();
    }
    if (!temQuantidade()) return;
    TF_DetailGrid2::B_NovoClick(sender);
}

void TF_Compra_Direta_Altera_Item_Grade::B_GravaClick(QObject* sender)
{
    // Same order as in B_NovoClick: note the focus, leave the grid, settle the row, check the
    // quantity, and only then save.
    const bool naGrade = DBGridGrade->hasFocus() || DBGridGrade->isAncestorOf(QApplication::focusWidget());
    SetActiveControl(DateInicial);
    db::Query& g = ordem_.Q_Item_Compra_Grade;
    // leaving the grid has posted its row; one still edited was refused
    if (framework::Editando(g)) {
        if (naGrade) return;
        g.Post();
    }
    if (!temQuantidade()) return;
    TF_DetailGrid2::B_GravaClick(sender);
}

// A new item is saved only with a quantity: its rows give it one.
bool TF_Compra_Direta_Altera_Item_Grade::temQuantidade()
{
    // Only an item still being inserted can fail: with quantidade_total at 0 the message appears
    // and the focus returns to the grid. An item already stored passes whatever its total.
    if (ordem_.Q_Item_Compra.State() != DataSetState::Insert || quantidade_total > 0) return true;
    ui::Dialogs::MessageDlg(QStringLiteral("Quantidade inválida !"), ui::MsgDlgType::Error, ui::mbOK);
    DBGridGrade->setFocus();
    return false;
}

void TF_Compra_Direta_Altera_Item_Grade::B_SairClick(QObject* sender)
{
    TF_DetailGrid2::B_SairClick(sender);
    db::Query& g = ordem_.Q_Item_Compra_Grade;
    // Asked after the base exit has run; a size row still in editing is posted only on Yes.
    if (framework::Editando(g)
        && ui::Dialogs::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::MsgDlgType::Information,
                                   ui::mbYesNo)
               == ui::mrYes)
        g.Post();
}

void TF_Compra_Direta_Altera_Item_Grade::FormKeyPress(int& key)
{
    // The enabled test keeps F3 from changing the material once it is locked. Setting key to 0
    // marks the key as used.
    if (key == Qt::Key_F3 && ActiveControl() == DBEditMaterial && b_material->isEnabled()) {
        key = 0;
        b_material->Click();
        return;
    }
    if (key == Qt::Key_F9 && (ActiveControl() == DateInicial || ActiveControl() == DateFinal || ActiveControl() == DBGridEstoque)) {
        key = 0;
        b_estoque->Click();
        return;
    }
    // Enter in the size grid is the grid's own (next column or row).
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && DBGridGrade->hasFocus()) return;
    TF_DetailGrid2::FormKeyPress(key);
}

} // namespace korva::purchasing
