/*
 * Drives the dialog that edits one item of a purchase order, together with its financial
 * distribution among cost objects and, for materials that require it, its lots. The item itself is
 * the current record of the order form's dataset; distribution rows and lots have their own
 * queries here, keyed by that record's ID_ITEM_COMPRA. The totals of both lists are summed by the
 * database from stored rows, so the item is saved before child rows are added and each total is
 * reopened after a change. Checks on saving, leaving, starting another item and closing then
 * compare these totals with the item's value and quantity. FormShow has to run before the
 * distribution buttons are used, because it creates the distribution form they call.
 */
#include "purchasing/OrdemCompraEdicaoItem.h"

#include <QHeaderView>

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "framework/PesquisaGlobal.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/DetalhesItem.h"
#include "purchasing/DistribuicaoUtilizacao.h"
#include "purchasing/OrdemCompraEdicao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <cmath>

namespace korva::purchasing {

using framework::ParametroSistema;
using platform::Abort;
using platform::db::DataSet;
using platform::db::DataSetState;

// Set by the constructor to the newest dialog and cleared by the destructor of that same dialog.
TF_Compra_Direta_Altera_Item* F_Compra_Direta_Altera_Item = nullptr;

namespace {

// One-off query on the "Data_Base" connection with its SQL already in place; the caller binds the
// parameters and then opens or executes it.
struct Consulta : db::Query {
    explicit Consulta(const QString& sql) : db::Query(QStringLiteral("Data_Base")) { SQL().SetText(sql); }
};

// Half away from zero, as the database rounds.
double arredonda(double v, int casas)
{
    // Scales, rounds and scales back: 12.346 with 2 places becomes 1234.6, then 1235, then 12.35;
    // -12.346 gives -12.35.
    const double f = std::pow(10.0, casas);
    return std::round(v * f) / f;
}

// Formats for messages with Brazilian separators whatever the machine's locale: 1234.5 with 2
// places gives "1.234,50".
QString numero(double v, int casas)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', casas);
}

} // namespace

// Sets up the SQL, the dataset events and the controls but opens no query: the parameters depend
// on the order's current item, so the opening is left to FormShow and the Reabre methods.
TF_Compra_Direta_Altera_Item::TF_Compra_Direta_Altera_Item(TF_Compra_Direta_Altera& ordem)
    : TF_DetailGrid2(&ordem), ordem_(ordem)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Altera_Item"));
    SetCaption(QStringLiteral("Detalhes Item"));
    F_Compra_Direta_Altera_Item = this;

    // The two description columns come from LEFT JOINs, so a row whose cost object or commitment
    // is not found is still listed, with an empty description.
    Q_Distrib.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1506*/ C.*, O.DESCRICAO DESCRICAO_OBJ, E.DESCRICAO DESCRICAO_EMPENHO\n"
        "  FROM KORVA_MAT.ITEM_COMPRA_CUSTO C\n"
        "  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
        "  LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"
        " WHERE C.ID_ITEM_COMPRA = CAST(:ID_ITEM_COMPRA AS bigint)\n"
        " ORDER BY C.ID_ITEM_COMPRA_CUSTO"));
    Q_Distrib.SetCachedUpdates(true);
    // The joined SELECT has columns of three tables, so these statements name the
    // ITEM_COMPRA_CUSTO columns to write and leave the descriptions out.
    UpdtDistrib.InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1506*/ INTO KORVA_MAT.ITEM_COMPRA_CUSTO\n"
        "  (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)\n"
        "VALUES (:ID_ITEM_COMPRA_CUSTO, :ID_ITEM_COMPRA, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, :VALOR)"));
    UpdtDistrib.ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1506*/ KORVA_MAT.ITEM_COMPRA_CUSTO\n"
        "   SET ID_ITEM_COMPRA = :ID_ITEM_COMPRA, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,\n"
        "       CODIGO_EMPENHO = :CODIGO_EMPENHO, VALOR = :VALOR\n"
        " WHERE ID_ITEM_COMPRA_CUSTO = :OLD_ID_ITEM_COMPRA_CUSTO"));
    UpdtDistrib.DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #1506*/ FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA_CUSTO = :OLD_ID_ITEM_COMPRA_CUSTO"));
    Q_Distrib.SetUpdateObject(&UpdtDistrib);
    DS_Distrib.SetDataSet(&Q_Distrib);
    Q_Distrib.AfterOpen = [](DataSet& q) { q.FieldByName(QStringLiteral("VALOR")).DisplayFormat = QStringLiteral("###,###,##0.00"); };
    // A new row gets its key and its item's id at once, so the rest of the row can be filled in
    // and posted without further lookups. The old value is reset to 0 because it may still hold
    // that of a row edited before.
    Q_Distrib.OnNewRecord = [this](DataSet& q) {
        q.FieldByName(QStringLiteral("ID_ITEM_COMPRA_CUSTO"))
            .SetAsFloat(framework::ProximoSequencial(QStringLiteral("KORVA_MAT.SQ_ITEM_COMPRA_CUSTO")));
        q.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).SetValue(item().FieldValue(QStringLiteral("ID_ITEM_COMPRA")));
        q.FieldByName(QStringLiteral("VALOR")).SetAsFloat(0);
        Valor_Antigo_Distrib = 0;
    };
    // Keeps the stored value of the row being edited, since the amount left to distribute already
    // has it subtracted. With an item of 100 and stored rows of 60 and 30, editing the 30 row
    // hands ConsisteLinha 10 left and 30 old.
    Q_Distrib.BeforeEdit = [this](DataSet& q) { Valor_Antigo_Distrib = q.FieldByName(QStringLiteral("VALOR")).AsFloat(); };
    // The row's rules, with what was left to distribute when it was opened.
    Q_Distrib.BeforePost = [this](DataSet& q) {
        // The total may not have been opened yet, and its field can be read only from an open
        // query.
        if (!Q_TotalDistrib.Active()) ReabreTotalDistrib();
        // The distribution form exists from FormShow until FormDestroy; a post outside that span
        // ends in this error instead of a null pointer call.
        if (!F_DistribuicaoUtilizacao) throw platform::Error(QStringLiteral("Distribuição financeira não preparada."));
        F_DistribuicaoUtilizacao->ConsisteLinha(q, Q_TotalDistrib.FieldByName(QStringLiteral("VALOR_A_DISTRIBUIR")).AsFloat(),
                                                Valor_Antigo_Distrib);
    };

    // The one-row subselect K makes the query return a row even if the item is not stored or has
    // no distribution, with NVL turning the gaps into 0. An item of 100 with rows of 30 and 20
    // gives 50 distributed and 50 left; an item not yet stored gives 0 and 0. The item's value is
    // the stored one, not the one being typed.
    Q_TotalDistrib.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1506*/ NVL(D.VALOR_DISTRIBUIDO, 0) VALOR_DISTRIBUIDO,\n"
        "       NVL(I.VALOR_TOTAL, 0) - NVL(D.VALOR_DISTRIBUIDO, 0) VALOR_A_DISTRIBUIR\n"
        "  FROM (SELECT CAST(:ID_ITEM_COMPRA AS bigint) ID_ITEM_COMPRA) K\n"
        "  LEFT JOIN KORVA_MAT.ITEM_COMPRA I ON I.ID_ITEM_COMPRA = K.ID_ITEM_COMPRA\n"
        "  LEFT JOIN (SELECT ID_ITEM_COMPRA, SUM(VALOR) VALOR_DISTRIBUIDO FROM KORVA_MAT.ITEM_COMPRA_CUSTO\n"
        "              GROUP BY ID_ITEM_COMPRA) D ON D.ID_ITEM_COMPRA = K.ID_ITEM_COMPRA"));
    Q_TotalDistrib.AfterOpen = [](DataSet& q) {
        for (const char* f : {"VALOR_DISTRIBUIDO", "VALOR_A_DISTRIBUIR"})
            q.FieldByName(QString::fromLatin1(f)).DisplayFormat = QStringLiteral("###,###,##0.00");
    };
    DS_TotalDistrib.SetDataSet(&Q_TotalDistrib);

    Q_LoteValidade.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1507*/ L.ID_LOTE_VALIDADE, L.ID_ITEM_COMPRA, L.SEQUENCIAL_PRODUTO, L.QUANTIDADE, L.DOCUMENTO,\n"
        "       L.REFERENCIA, P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO, P.CODIGO_UNIDADE_MEDIDA\n"
        "  FROM KORVA_MAT.LOTE_VALIDADE L JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
        " WHERE L.ID_ITEM_COMPRA = CAST(:id_item_compra AS bigint)\n"
        " ORDER BY L.ID_LOTE_VALIDADE"));
    Q_LoteValidade.SetCachedUpdates(true);
    Upd_LoteValidade.ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1507*/ KORVA_MAT.LOTE_VALIDADE\n"
        "   SET SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE, DOCUMENTO = :DOCUMENTO,\n"
        "       REFERENCIA = :REFERENCIA\n"
        " WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"));
    Upd_LoteValidade.InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1507*/ INTO KORVA_MAT.LOTE_VALIDADE\n"
        "  (ID_LOTE_VALIDADE, SEQUENCIAL_PRODUTO, QUANTIDADE, DOCUMENTO, REFERENCIA, ID_ITEM_COMPRA)\n"
        "VALUES (:ID_LOTE_VALIDADE, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :DOCUMENTO, :REFERENCIA, :ID_ITEM_COMPRA)"));
    Upd_LoteValidade.DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #1507*/ FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"));
    Q_LoteValidade.SetUpdateObject(&Upd_LoteValidade);
    DS_LoteValidade.SetDataSet(&Q_LoteValidade);
    Q_LoteValidade.AfterOpen = [](DataSet& q) {
        q.FieldByName(QStringLiteral("QUANTIDADE")).DisplayFormat = QStringLiteral("###,###,##0.000");
    };
    // The product code can be typed in the grid, while the table stores SEQUENCIAL_PRODUTO, so
    // each post looks the key up again from the code. This also overwrites a key set beforehand,
    // which keeps code and key in step.
    Q_LoteValidade.BeforePost = [](DataSet& q) {
        const QVariant seq = framework::RetornaCampo(QStringLiteral("korva_ven.produto"), QStringLiteral("sequencial_produto"),
                                                     QStringLiteral("codigo_produto"), QString(),
                                                     q.FieldValue(QStringLiteral("CODIGO_PRODUTO")));
        if (seq.isNull()) {
            // a row without a product is dropped instead of stored
            q.Cancel();
            // The row has just been cancelled, so the post that called this handler must not go
            // on.
            throw Abort();
        }
        q.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).SetValue(seq);
    };
    // Shared by post and delete: sends the cached change to the database straight away and then
    // reopens the total. The order matters, because the total is summed from the table and would
    // otherwise miss the change. It reuses the item id that ReabreLotes bound.
    auto grava = [this](DataSet& q) {
        Q_LoteValidade.database().ApplyUpdates({&q});
        Q_TotalLote.Close();
        Q_TotalLote.Open();
    };
    Q_LoteValidade.AfterPost = grava;
    Q_LoteValidade.AfterDelete = grava;
    // Passes every quantity through the package function with its product before summing, so the
    // total can differ from the plain sum of the grid's column. With no lots, NVL makes it 0.
    Q_TotalLote.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1507*/ NVL(SUM(PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(SEQUENCIAL_PRODUTO, QUANTIDADE)), 0)\n"
        "       QUANTIDADE\n"
        "  FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_ITEM_COMPRA = CAST(:id_item_compra AS bigint)"));
    Q_TotalLote.AfterOpen = [](DataSet& q) { q.FieldByName(QStringLiteral("QUANTIDADE")).DisplayFormat = QStringLiteral("###,###,##0.000"); };
    DS_TotalLote.SetDataSet(&Q_TotalLote);

    // ---- controls ----
    auto* ds = &ordem.DS_Item_Compra;
    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabCompra = new ui::TabSheet(PageControl1);
    TabLotes = new ui::TabSheet(PageControl1);
    PageControl1->addTab(TabCompra, QStringLiteral("Compra"));
    PageControl1->addTab(TabLotes, QStringLiteral("Lotes"));
    ClientLayout()->addWidget(PageControl1, 1);
    QWidget* c = TabCompra;
    // Builds a right-aligned number field bound to the item. Leaving it recalculates the total, so
    // a new field that affects the price should be made with this helper and also be passed on in
    // Calcula_Valor_Total.
    auto edit = [&](const char* field, const char* name) {
        auto* e = new ui::DBEdit(c);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDataSource(ds);
        e->SetDataField(QString::fromLatin1(field));
        e->setFixedWidth(120);
        e->setAlignment(Qt::AlignRight);
        e->OnExit = [this](QObject*) { Calcula_Valor_Total(); };
        return e;
    };
    // The data source is a parameter because these read-only texts show fields of the item as well
    // as the totals of the distribution and of the lots.
    auto texto = [&](QWidget* parent, db::DataSource* source, const char* field, const char* name) {
        auto* t = new ui::DBText(parent);
        t->setObjectName(QString::fromLatin1(name));
        t->SetDataSource(source);
        t->SetDataField(QString::fromLatin1(field));
        return t;
    };
    RadioAplicacao = new ui::DBRadioGroup(QStringLiteral("Aplicação"), c);
    RadioAplicacao->setObjectName(QStringLiteral("RadioAplicacao"));
    RadioAplicacao->SetItems({QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta")});
    // Values run parallel to the captions: "E" is stored for the first option and "A" for the
    // second. The rest of the class compares TIPO_APLICACAO with these letters.
    RadioAplicacao->Values = {QStringLiteral("E"), QStringLiteral("A")};
    RadioAplicacao->SetColumns(2);
    RadioAplicacao->SetDataSource(ds);
    RadioAplicacao->SetDataField(QStringLiteral("TIPO_APLICACAO"));
    RadioAplicacao->OnClick = [this](QObject* s) { AplicacaoClick(s); };
    // Has to come before the handlers below, since it fills in the DBEditMaterial and b_material
    // pointers they are attached to.
    MontaCampoMaterial(c, ds, DBEditMaterial, b_material);
    DBEditMaterial->OnExit = [this](QObject* s) { MaterialExit(s); };
    b_material->OnClick = [this](QObject* s) { b_materialClick(s); };
    DBTextNome = texto(c, ds, "NOME_MATERIAL", "DBTextNome");
    DBTextUnidade = texto(c, ds, "CODIGO_UNIDADE_MEDIDA", "DBTextUnidade");
    DBEditQuantidade = edit("QUANTIDADE", "DBEditQuantidade");
    DBEditUnitario = edit("VALOR_UNITARIO", "DBEditUnitario");
    DBEditDesconto = edit("DESCONTO_PERCENTUAL", "DBEditDesconto");
    DBEditPromocional = edit("DESCONTO_PROMOCIONAL", "DBEditPromocional");
    DBEditOutros = edit("DESCONTO_OUTROS", "DBEditOutros");
    DBEditAcrescimo = edit("ACRESCIMO_PERCENTUAL", "DBEditAcrescimo");
    DBEditIPI = edit("PERCENTUAL_IPI", "DBEditIPI");
    DBTextTotal = texto(c, ds, "VALOR_TOTAL", "DBTextTotal");
    DBTextTotal->setFrameShape(QFrame::StyledPanel);
    DBTextTotal->setMinimumWidth(120);
    DBTextTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* g = new QGridLayout;
    g->setVerticalSpacing(5);
    int r = 0;
    // Adds one caption and its controls as the next grid line; r advances in the last statement,
    // after the label has been placed on the same line. The order of the calls is therefore the
    // order on screen, and the first control becomes the label's buddy.
    auto row = [&](const QString& rotulo, QList<QWidget*> ws) {
        auto* l = new ui::Label(rotulo, c);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!ws.isEmpty()) l->setBuddy(ws.first());
        g->addWidget(l, r, 0);
        auto* h = new QHBoxLayout;
        for (QWidget* w : ws) h->addWidget(w);
        h->addStretch(1);
        g->addLayout(h, r++, 1);
    };
    g->addWidget(RadioAplicacao, r++, 1);
    row(QStringLiteral("Material"), {DBEditMaterial, b_material, DBTextNome});
    row(QStringLiteral("Unidade"), {DBTextUnidade});
    row(QStringLiteral("Quantidade"), {DBEditQuantidade});
    row(QStringLiteral("Valor Unitário"), {DBEditUnitario});
    row(QStringLiteral("Desconto %"), {DBEditDesconto});
    row(QStringLiteral("Desconto Promocional %"), {DBEditPromocional});
    row(QStringLiteral("Outros Descontos %"), {DBEditOutros});
    row(QStringLiteral("Acréscimos %"), {DBEditAcrescimo});
    row(QStringLiteral("IPI %"), {DBEditIPI});
    row(QStringLiteral("Valor Total"), {DBTextTotal});
    g->setColumnStretch(1, 1);
    auto* cv = new QVBoxLayout(c);
    cv->addLayout(g);

    GroupDistrib = new ui::GroupBox(QStringLiteral("Distribuição Financeira"), c);
    GroupDistrib->setObjectName(QStringLiteral("GroupDistrib"));
    auto* dv = new QVBoxLayout(GroupDistrib);
    auto* dh = new QHBoxLayout;
    auto botao = [](QWidget* p, const char* name, const char* caption, const char* glyph) {
        auto* b = new ui::SpeedButton(p);
        b->setObjectName(QString::fromLatin1(name));
        b->SetCaption(QString::fromUtf8(caption));
        b->SetGlyph(QString::fromLatin1(glyph));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(90);
        return b;
    };
    auto* rateio = new TPainelTabelaRateio(GroupDistrib, QStringLiteral("/*PRG #1506*/"));
    // The panel's controls are also kept in the dialog's own members, which point to the same
    // objects and not to copies.
    Panel4 = rateio;
    Edit1 = rateio->Edit1;
    SpeedButton1 = rateio->SpeedButton1;
    SpeedButton2 = rateio->SpeedButton2;
    Label2 = rateio->Label2;
    // The item is saved first because the apportionment works from its id in the database. Aplica
    // is not given Q_Distrib, so the grid is reloaded when it reports success.
    rateio->OnAplicar = [this, rateio] {
        gravaItemAntes();
        if (rateio->Aplica(item().FieldValue(QStringLiteral("ID_ITEM_COMPRA")), Q_Distrib.database())) ReabreDistrib();
    };
    dv->addWidget(Panel4);
    b_adicionaDistrib = botao(GroupDistrib, "b_adicionaDistrib", "Adiciona", "novo");
    b_alteraDistrib = botao(GroupDistrib, "b_alteraDistrib", "Modifica", "altera");
    b_excluiDistrib = botao(GroupDistrib, "b_excluiDistrib", "Exclui", "exclui");
    DBTextDistribuido = texto(GroupDistrib, &DS_TotalDistrib, "VALOR_DISTRIBUIDO", "DBTextDistribuido");
    DBTextADistribuir = texto(GroupDistrib, &DS_TotalDistrib, "VALOR_A_DISTRIBUIR", "DBTextADistribuir");
    for (auto* t : {DBTextDistribuido, DBTextADistribuir}) {
        t->setMinimumWidth(80);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (auto* b : {b_adicionaDistrib, b_alteraDistrib, b_excluiDistrib}) dh->addWidget(b);
    dh->addStretch(1);
    dh->addWidget(new ui::Label(QStringLiteral("Distribuído"), GroupDistrib));
    dh->addWidget(DBTextDistribuido);
    dh->addWidget(new ui::Label(QStringLiteral("A Distribuir"), GroupDistrib));
    dh->addWidget(DBTextADistribuir);
    dv->addLayout(dh);
    DBGridDistrib = new ui::DBGrid(GroupDistrib);
    DBGridDistrib->setObjectName(QStringLiteral("DBGridDistrib"));
    DBGridDistrib->SetDataSource(&DS_Distrib);
    // Rows are not typed in this grid; the buttons pass them to the distribution form, and
    // BeforePost then checks them.
    DBGridDistrib->SetReadOnly(true);
    dv->addWidget(DBGridDistrib, 1);
    cv->addWidget(GroupDistrib, 1);
    b_adicionaDistrib->OnClick = [this](QObject* s) { b_adicionaDistribClick(s); };
    b_alteraDistrib->OnClick = [this](QObject* s) { b_alteraDistribClick(s); };
    b_excluiDistrib->OnClick = [this](QObject* s) { b_excluiDistribClick(s); };
    // Goes through the button so that a double-click has the same effect as pressing it, and none
    // while it is disabled.
    DBGridDistrib->OnDblClick = [this](QObject*) { if (b_alteraDistrib->isEnabled()) b_alteraDistrib->Click(); };
    PopupDistrib = MenuDosBotoes(DBGridDistrib, "PopupDistrib",
                                 {{"Adiciona2", QStringLiteral("Adiciona"), QStringLiteral("Insert"), b_adicionaDistrib},
                                  {"Modifica2", QStringLiteral("&Modifica"), QStringLiteral("Alt+Return"), b_alteraDistrib},
                                  {"Exclui2", QStringLiteral("Exclui"), QStringLiteral("Ctrl+Del"), b_excluiDistrib}});

    auto* lv = new QVBoxLayout(TabLotes);
    auto* lh = new QHBoxLayout;
    b_Adiciona = botao(TabLotes, "b_Adiciona", "Adiciona", "novo");
    b_Modifica = botao(TabLotes, "b_Modifica", "Modifica", "altera");
    b_Exclui = botao(TabLotes, "b_Exclui", "Exclui", "exclui");
    DBTextTotalLote = texto(TabLotes, &DS_TotalLote, "QUANTIDADE", "DBTextTotalLote");
    for (auto* b : {b_Adiciona, b_Modifica, b_Exclui}) lh->addWidget(b);
    lh->addStretch(1);
    lh->addWidget(new ui::Label(QStringLiteral("Total do Lote"), TabLotes));
    lh->addWidget(DBTextTotalLote);
    lv->addLayout(lh);
    DBGridLotes = new ui::DBGrid(TabLotes);
    DBGridLotes->setObjectName(QStringLiteral("DBGridLotes"));
    DBGridLotes->SetDataSource(&DS_LoteValidade);
    ui::GridColumn produto(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 90);
    ui::GridColumn descricao(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Descrição"), 240);
    ui::GridColumn unidade(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Und"), 50);
    // Description and unit belong to the product and are not in the insert or update statements,
    // so typing in them would be lost. The product code is joined too, but stays editable because
    // BeforePost turns it into the key.
    descricao.ReadOnly = unidade.ReadOnly = true;
    DBGridLotes->SetColumns({produto, descricao, unidade, {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde"), 90},
                             {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 120},
                             {QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), 120}});
    lv->addWidget(DBGridLotes, 1);
    b_Adiciona->OnClick = [this](QObject* s) { b_AdicionaClick(s); };
    // Lots are changed directly in the grid, without a separate form, so this just puts the row in
    // edit state and moves the focus there.
    b_Modifica->OnClick = [this](QObject*) {
        if (Q_LoteValidade.Active() && !Q_LoteValidade.IsEmpty()) {
            Q_LoteValidade.Edit();
            DBGridLotes->setFocus();
        }
    };
    b_Exclui->OnClick = [this](QObject* s) { b_ExcluiClick(s); };
    PopupLotes = MenuDosBotoes(DBGridLotes, "PopupLotes",
                               {{"Adiciona1", QStringLiteral("Adiciona"), QStringLiteral("Insert"), b_Adiciona},
                                {"Modifica1", QStringLiteral("Modifica"), QString(), b_Modifica},
                                {"Exclui1", QStringLiteral("Exclui"), QStringLiteral("Ctrl+Del"), b_Exclui}});
    // Hides the menu entry while the button stays available. The name must match the one given in
    // the list above, as the result of the search is used directly.
    PopupLotes->findChild<ui::MenuItem*>(QStringLiteral("Modifica1"))->setVisible(false);
    // Leaving the last column counts as finishing the row. The test is by position, so a column
    // added after REFERENCIA would become the one that triggers it.
    DBGridLotes->OnColExit = [this](ui::DBGrid&, int coluna) {
        if (coluna == DBGridLotes->ColumnCount() - 1) SaiReferencia();
    };
    // On entering the lots page, starts at the first column, the product code.
    PageControl1->OnChange = [this](QObject*) {
        if (PageControl1->ActivePage() == TabLotes) DBGridLotes->SetSelectedIndex(0);
    };
    // 387 is the height without the distribution group; MostraDistribuicao switches between it and
    // 537.
    resize(640, 387);
}

TF_Compra_Direta_Altera_Item::~TF_Compra_Direta_Altera_Item()
{
    // If another dialog has been created since, the global points to that one and must be left
    // alone.
    if (F_Compra_Direta_Altera_Item == this) F_Compra_Direta_Altera_Item = nullptr;
}

// The dataset belongs to the order form, so what is written here shows there at once, and any move
// of that dataset changes the item this dialog works on.
db::Query& TF_Compra_Direta_Altera_Item::item() const { return ordem_.Q_Item_Compra; }

// True while the item is being changed or inserted, the states in which its fields may be written;
// the methods that write to it test this first.
bool TF_Compra_Direta_Altera_Item::editando() const
{
    return item().State() == DataSetState::Edit || item().State() == DataSetState::Insert;
}

// Recomputes VALOR_TOTAL from the values now in the record, saved or not; it runs when any of the
// numeric fields is left. Outside edit state it does nothing, since the field could not be
// written.
void TF_Compra_Direta_Altera_Item::Calcula_Valor_Total()
{
    db::Query& q = item();
    if (!editando()) return;
    auto n = [&q](const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsFloat(); };
    // The arguments go by position, with IPI ahead of the surcharge, which is not the order of the
    // fields on screen.
    q.FieldByName(QStringLiteral("VALOR_TOTAL"))
        .SetAsFloat(ValorTotalItem(n("QUANTIDADE"), n("VALOR_UNITARIO"), n("DESCONTO_PERCENTUAL"), n("DESCONTO_PROMOCIONAL"),
                                   n("DESCONTO_OUTROS"), n("PERCENTUAL_IPI"), n("ACRESCIMO_PERCENTUAL")));
}

// With lots both tabs are shown; without them the whole tab bar disappears, leaving the purchase
// page alone. Index 1 is TabLotes because it was added second. The purchase page is selected in
// either case, so a hidden page is never left in front.
void TF_Compra_Direta_Altera_Item::mostraAbas(bool lotes)
{
    PageControl1->tabBar()->setVisible(lotes);
    PageControl1->setTabVisible(1, lotes);
    PageControl1->setCurrentWidget(TabCompra);
}

// Loads lots and total for the current item. Both queries receive the same id, and later
// reopenings of the total rely on it, so this must run again when the dialog turns to another item
// with lots.
void TF_Compra_Direta_Altera_Item::ReabreLotes()
{
    const QVariant id = item().FieldValue(QStringLiteral("ID_ITEM_COMPRA"));
    Q_LoteValidade.Close();
    Q_LoteValidade.ParamByName(QStringLiteral("id_item_compra")).SetValue(id);
    Q_LoteValidade.Open();
    Q_TotalLote.Close();
    Q_TotalLote.ParamByName(QStringLiteral("id_item_compra")).SetValue(id);
    Q_TotalLote.Open();
}

// Reloads the distribution rows from the database for the current item, then their total, so that
// grid and figures belong to the same item.
void TF_Compra_Direta_Altera_Item::ReabreDistrib()
{
    Q_Distrib.Close();
    Q_Distrib.ParamByName(QStringLiteral("ID_ITEM_COMPRA")).SetValue(item().FieldValue(QStringLiteral("ID_ITEM_COMPRA")));
    Q_Distrib.Open();
    ReabreTotalDistrib();
}

// Reads the figures afresh from stored data. Changes of the item that are still unsaved do not
// count until gravaItemAntes has run.
void TF_Compra_Direta_Altera_Item::ReabreTotalDistrib()
{
    Q_TotalDistrib.Close();
    Q_TotalDistrib.ParamByName(QStringLiteral("ID_ITEM_COMPRA")).SetValue(item().FieldValue(QStringLiteral("ID_ITEM_COMPRA")));
    Q_TotalDistrib.Open();
}

// Checks the item's material and copies its name, unit, type and lot flag into the item, then
// decides whether the lots page is shown. Besides leaving the field, the search button calls it
// after a choice and FormShow calls it for an item without a unit.
void TF_Compra_Direta_Altera_Item::MaterialExit(QObject*)
{
    if (!editando()) return;
    db::Query& q = item();
    const bool estoque = q.FieldByName(QStringLiteral("TIPO_APLICACAO")).AsString() == QLatin1String("E");
    // A material is found only if its form of purchase is 'DI' and, for a stock item, if it is not
    // marked for direct application. With APLICACAO_DIRETA = 1, an item of type "E" binds estoque
    // = 1 and gets no row, while type "A" binds 0, which makes the last condition true for any
    // material.
    Consulta m(QStringLiteral(
        "SELECT /*PRG #1506*/ M.NOME, M.CODIGO_UNIDADE_MEDIDA, M.TIPO_MATERIAL, F.LOTE_VALIDADE_COMPRA\n"
        "  FROM KORVA_MAT.MATERIAL M JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
        " WHERE M.CODIGO_MATERIAL = CAST(:material AS bigint) AND M.FORMA_COMPRA = 'DI'\n"
        "   AND (CAST(:estoque AS integer) = 0 OR NVL(M.APLICACAO_DIRETA, 0) = 0)"));
    m.ParamByName(QStringLiteral("material")).SetValue(q.FieldValue(QStringLiteral("CODIGO_MATERIAL")));
    m.ParamByName(QStringLiteral("estoque")).SetAsInteger(estoque ? 1 : 0);
    m.Open();
    if (m.IsEmpty()) {
        // The message makes sense only where the user can correct the code. If the field is locked
        // or not visible, the method returns quietly and leaves the item's fields as they were.
        if (DBEditMaterial->isEnabled() && DBEditMaterial->isVisible()) {
            ui::Dialogs::MessageDlg(QStringLiteral("Material inválido ou não cadastrado.Verifique se sua forma de compra é direta !"),
                                    ui::MsgDlgType::Error, ui::mbOK);
            DBEditMaterial->setFocus();
            // Stops whatever called this, so that nothing goes on with an invalid material.
            throw Abort();
        }
        return;
    }
    q.FieldByName(QStringLiteral("NOME_MATERIAL")).SetValue(m.FieldValue(QStringLiteral("NOME")));
    q.FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).SetValue(m.FieldValue(QStringLiteral("CODIGO_UNIDADE_MEDIDA")));
    q.FieldByName(QStringLiteral("LOTE_VALIDADE_COMPRA")).SetValue(m.FieldValue(QStringLiteral("LOTE_VALIDADE_COMPRA")));
    q.FieldByName(QStringLiteral("TIPO_MATERIAL")).SetValue(m.FieldValue(QStringLiteral("TIPO_MATERIAL")));
    // A new item of a size-grid material is entered in the size grid.
    if (q.State() == DataSetState::Insert && m.FieldByName(QStringLiteral("TIPO_MATERIAL")).AsString() == QLatin1String("P")) {
        // The size grid is used only if the parameter is 1; a null parameter counts as switched
        // off. An item already stored is not in Insert state and so stays in this dialog.
        const QVariant cg = ParametroSistema(QStringLiteral("compra_grade"));
        if (!cg.isNull() && cg.toInt() == 1) {
            // The code must be read before Cancel, which discards the new record and its fields.
            // It is left in the order form, where FormClose also finds it and skips its checks.
            ordem_.MaterialParaGrade = q.FieldValue(QStringLiteral("CODIGO_MATERIAL"));
            q.Cancel();
            SetModalResult(ui::mrCancel);
            return;
        }
    }
    const bool lotes = m.FieldByName(QStringLiteral("LOTE_VALIDADE_COMPRA")).AsInteger() == 1;
    // The lots are loaded before their page is shown, so it cannot open with those of an item
    // handled earlier.
    if (lotes) ReabreLotes();
    mostraAbas(lotes);
}

// Lets the user pick a material from those linked to the order's supplier and bought in the form
// 'DI', then treats the choice like a typed code.
void TF_Compra_Direta_Altera_Item::b_materialClick(QObject*)
{
    QString sql = QStringLiteral(
        "SELECT /*PRG #1506*/ SUBSTR(M.NOME, 1, 40) \"Nome\", M.CODIGO_MATERIAL \"Código\", MA.DESCRICAO \"Marca\",\n"
        "       F.NOME \"Família\", G.NOME \"Grupo\"\n"
        "  FROM KORVA_MAT.MATERIAL M\n"
        "  JOIN KORVA_MAT.MATERIAL_FORNECEDOR MF ON MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "  JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
        "  JOIN KORVA_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
        "  LEFT JOIN KORVA_MAT.MARCA MA ON MA.CODIGO_MARCA = M.CODIGO_MARCA\n"
        " WHERE M.FORMA_COMPRA = 'DI'\n"
        "   AND MF.CODIGO_FORNECEDOR = %1\n").arg(ordem_.Q_Ordem_Compra.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsInteger());
    // Same rule for stock items as in MaterialExit, so that the list does not offer a material
    // which would then be refused.
    if (item().FieldByName(QStringLiteral("TIPO_APLICACAO")).AsString() == QLatin1String("E"))
        sql += QStringLiteral("   AND NVL(M.APLICACAO_DIRETA, 0) = 0\n");
    // The value that comes back is used as the material code, which is the second column of the
    // list; the argument 2 and the order of the columns have to change together.
    const QVariant r = framework::PesquisaCodigo2(sql, 2, 1, framework::Operador::Contendo);
    // No value means nothing was chosen, and the item keeps its material.
    if (!r.isValid() || r.isNull()) return;
    item().FieldByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(r);
    // Writing the field does not count as leaving the edit, so the check and the copying of the
    // material's data are called directly.
    MaterialExit(DBEditMaterial);
}

// Ends the current lot row. A row without a product code is deleted without a question; one with
// pending changes is posted, which also stores it and refreshes the total through AfterPost. A row
// with nothing pending is left untouched.
void TF_Compra_Direta_Altera_Item::SaiReferencia()
{
    if (!Q_LoteValidade.Active() || Q_LoteValidade.IsEmpty()) return;
    if (Q_LoteValidade.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString().trimmed().isEmpty()) {
        Q_LoteValidade.Delete();
        // The row is gone, so the column change that led here is stopped too.
        throw Abort();
    }
    if (Q_LoteValidade.State() == DataSetState::Edit || Q_LoteValidade.State() == DataSetState::Insert) Q_LoteValidade.Post();
}

// Reacts to a change between stock and direct application: first corrects a choice the material
// does not allow, then shows or hides the distribution to match.
void TF_Compra_Direta_Altera_Item::AplicacaoClick(QObject*)
{
    db::Query& q = item();
    if (!editando()) return;
    // a material that must be of direct application
    try {
        Consulta m(QStringLiteral(
            "SELECT NVL(APLICACAO_DIRETA, 0) APLICACAO_DIRETA, TIPO_MATERIAL FROM KORVA_MAT.Material\n"
            " WHERE CODIGO_MATERIAL = CAST(:material AS bigint)"));
        m.ParamByName(QStringLiteral("material")).SetValue(q.FieldValue(QStringLiteral("CODIGO_MATERIAL")));
        m.Open();
        // Three conditions must meet: the material is not of type "S", it is marked for direct
        // application, and "E" was chosen. A material with APLICACAO_DIRETA = 1 and type "P" is
        // thus switched back to "A" with a warning, while one of type "S" may stay in stock.
        if (!m.IsEmpty() && m.FieldByName(QStringLiteral("TIPO_MATERIAL")).AsString() != QLatin1String("S")
            && m.FieldByName(QStringLiteral("APLICACAO_DIRETA")).AsInteger() == 1
            && q.FieldByName(QStringLiteral("TIPO_APLICACAO")).AsString() == QLatin1String("E")) {
            q.FieldByName(QStringLiteral("TIPO_APLICACAO")).SetAsString(QStringLiteral("A"));
            RadioAplicacao->setFocus();
            ui::Dialogs::MessageDlg(QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta."),
                                    ui::MsgDlgType::Warning, ui::mbOK);
        }
    } catch (const platform::Abort&) {
        // Abort must still reach the caller. Other errors of this lookup end here, so that the
        // display below is updated even without the material's data.
        throw;
    } catch (...) {
    }
    // Comes after the correction above, so it sees the final type of application.
    MostraDistribuicao();
}

// Makes the distribution group match TIPO_APLICACAO: visible for "A", hidden for any other value.
// Hiding it while the item is being edited and rows exist needs the user's consent, as the rows
// are then deleted.
void TF_Compra_Direta_Altera_Item::MostraDistribuicao()
{
    db::Query& q = item();
    // Visibility and window height change together: 537 with the group, 387 without it.
    auto mostra = [this](bool sim) {
        GroupDistrib->setVisible(sim);
        resize(width(), sim ? 537 : 387);
    };
    if (q.FieldByName(QStringLiteral("TIPO_APLICACAO")).AsString() == QLatin1String("A")) {
        mostra(true);
        return;
    }
    // Rows left behind by an item of stock: kept or deleted by the user, never dropped unasked.
    if (editando() && Q_Distrib.Active() && !Q_Distrib.IsEmpty()) {
        if (ui::Dialogs::MessageDlg(QStringLiteral("Esta alteração irá excluir a distribuição financeira! Deseja continuar?"),
                                    ui::MsgDlgType::Confirmation, ui::mbYesNo)
            == ui::mrYes) {
            // Deletes by item id directly in the table, in a transaction of its own and not
            // through the cached rows of Q_Distrib. The reload afterwards is what empties the grid
            // and brings the totals up to date.
            Consulta d(QStringLiteral(
                "DELETE /*PRG #1506*/ FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = CAST(:item AS bigint)"));
            d.ParamByName(QStringLiteral("item")).SetValue(q.FieldValue(QStringLiteral("ID_ITEM_COMPRA")));
            framework::ExecutaEmTransacao(Q_Distrib.database(), [&d] { d.ExecSQL(); });
            ReabreDistrib();
        } else {
            // Without consent the application returns to "A", since existing rows and a stock item
            // must not stand together.
            q.FieldByName(QStringLiteral("TIPO_APLICACAO")).SetAsString(QStringLiteral("A"));
            mostra(true);
            return;
        }
    }
    mostra(false);
}

// Stores the item and puts it back in edit state, so the user can go on typing. Child rows refer
// to the stored item, and the amount left to distribute is taken from its stored value: a new item
// worth 50 on screen shows 0 left until it is saved. With nothing being edited there is nothing to
// store.
void TF_Compra_Direta_Altera_Item::gravaItemAntes()
{
    if (!editando()) return;
    Grava();
    Altera();
}

// Saves the item, then refreshes the total before the form opens, because BeforePost checks the
// new row against the amount left. The second refresh brings in the row just added.
void TF_Compra_Direta_Altera_Item::b_adicionaDistribClick(QObject*)
{
    gravaItemAntes();
    ReabreTotalDistrib();
    F_DistribuicaoUtilizacao->NovoRegistro(Q_Distrib);
    ReabreTotalDistrib();
}

// Follows the same order as adding a row: save the item, refresh the amount left, edit, refresh
// again. Without a row it returns before the item is saved.
void TF_Compra_Direta_Altera_Item::b_alteraDistribClick(QObject*)
{
    if (!Q_Distrib.Active() || Q_Distrib.IsEmpty()) return;
    gravaItemAntes();
    ReabreTotalDistrib();
    F_DistribuicaoUtilizacao->AlteraRegistro(Q_Distrib);
    ReabreTotalDistrib();
}

void TF_Compra_Direta_Altera_Item::b_excluiDistribClick(QObject*)
{
    if (!Q_Distrib.Active() || Q_Distrib.IsEmpty()) return;
    F_DistribuicaoUtilizacao->ExcluiRegistro(Q_Distrib, true);
    // The deleted row's value becomes available again, and the total shows this only after being
    // reopened.
    ReabreTotalDistrib();
}

// Adds a lot for a product of the item's material. The row is stored at once with quantity 0, and
// the user then completes it in the grid; B_NovoClick removes the lots still at 0.
void TF_Compra_Direta_Altera_Item::b_AdicionaClick(QObject*)
{
    // The lot stores the item's id, so the item itself has to be stored first.
    gravaItemAntes();
    DBGridLotes->setFocus();
    const QString sql = QStringLiteral(
        "SELECT /*PRG #1507*/ Codigo_Produto \"Código\", Descricao \"Descrição\", codigo_unidade_medida \"Unidade Medida\",\n"
        "       sequencial_produto \"Chave\"\n"
        "  FROM korva_ven.produto WHERE codigo_material = %1\n").arg(item().FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsInteger());
    // The value returned is used below as SEQUENCIAL_PRODUTO, the fourth column ("Chave") of this
    // list; keep the argument 4 in line with the column order.
    const QVariant r = framework::PesquisaCodigo2(sql, 4, 2, framework::Operador::Contendo);
    if (!r.isValid() || r.isNull()) return;
    // Fetches the product's data and the new lot's key in one query; if the product is not found
    // there is no row and no key is drawn from the sequence.
    Consulta p(QStringLiteral(
        "SELECT /*PRG #1507*/ P.CODIGO_PRODUTO, P.DESCRICAO, P.CODIGO_UNIDADE_MEDIDA, nextval('korva_mat.sq_lote_validade') ID\n"
        "  FROM KORVA_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = CAST(:produto AS bigint)"));
    p.ParamByName(QStringLiteral("produto")).SetValue(r);
    p.Open();
    if (p.IsEmpty()) return;
    if (!Q_LoteValidade.Active()) ReabreLotes();
    Q_LoteValidade.Append();
    Q_LoteValidade.FieldByName(QStringLiteral("ID_LOTE_VALIDADE")).SetValue(p.FieldValue(QStringLiteral("ID")));
    Q_LoteValidade.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).SetValue(item().FieldValue(QStringLiteral("ID_ITEM_COMPRA")));
    Q_LoteValidade.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).SetValue(r);
    // Needed before Post even though the product key is already set: BeforePost looks the key up
    // from this code and cancels the row if it finds none.
    Q_LoteValidade.FieldByName(QStringLiteral("CODIGO_PRODUTO")).SetValue(p.FieldValue(QStringLiteral("CODIGO_PRODUTO")));
    Q_LoteValidade.FieldByName(QStringLiteral("DESCRICAO_PRODUTO")).SetValue(p.FieldValue(QStringLiteral("DESCRICAO")));
    Q_LoteValidade.FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).SetValue(p.FieldValue(QStringLiteral("CODIGO_UNIDADE_MEDIDA")));
    Q_LoteValidade.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(0);
    // Fires BeforePost and then AfterPost, so the lot is in the database and in the total when
    // this returns.
    Q_LoteValidade.Post();
}

void TF_Compra_Direta_Altera_Item::b_ExcluiClick(QObject*)
{
    if (!Q_LoteValidade.Active() || Q_LoteValidade.IsEmpty()) return;
    // After consent, AfterDelete sends the deletion to the database and refreshes the total.
    if (ui::Dialogs::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes)
        Q_LoteValidade.Delete();
}

// Tells whether the lots add up to the item's quantity. It is true without comparing if the
// material has no lot control or the lots were not opened; on a mismatch it shows the error and
// returns false, and the caller stops.
bool TF_Compra_Direta_Altera_Item::loteConfere()
{
    if (item().FieldByName(QStringLiteral("LOTE_VALIDADE_COMPRA")).AsInteger() != 1 || !Q_LoteValidade.Active()) return true;
    // A row still being typed is posted first, otherwise its quantity would be missing from the
    // total.
    if (Q_LoteValidade.State() == DataSetState::Edit || Q_LoteValidade.State() == DataSetState::Insert) Q_LoteValidade.Post();
    Q_TotalLote.Close();
    Q_TotalLote.Open();
    const double lote = Q_TotalLote.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat();
    // Compares whole thousandths, matching the three decimals shown. 10.0004 against 10 is 10000
    // on both sides and agrees; 10.001 gives 10001 and does not.
    if (std::llround(lote * 1000) != std::llround(item().FieldByName(QStringLiteral("QUANTIDADE")).AsFloat() * 1000)) {
        ui::Dialogs::MessageDlg(QStringLiteral("Quantidade de compra divergente da quantidade do Lote!"), ui::MsgDlgType::Error,
                                ui::mbOK);
        // Puts the item back in edit state so that its quantity can be corrected.
        if (!editando()) Altera();
        return false;
    }
    return true;
}

// For direct application, requires the stored distribution to equal the item's value to the cent,
// so an item with a value and no rows is refused. For any other application it deletes the rows
// left for the item and returns true. A call can therefore change data as well as check it.
bool TF_Compra_Direta_Altera_Item::distribuicaoConfere()
{
    db::Query& q = item();
    const QVariant id = q.FieldValue(QStringLiteral("ID_ITEM_COMPRA"));
    if (q.FieldByName(QStringLiteral("TIPO_APLICACAO")).AsString() == QLatin1String("A")) {
        Consulta s(QStringLiteral(
            "SELECT /*PRG #1506*/ round(nvl(sum(it.valor),0), 2) SOMA,\n"
            "       to_char(nvl(sum(it.valor),0), 'FM999G999G990D00') TEXTO\n"
            "  FROM KORVA_MAT.ITEM_COMPRA_CUSTO it WHERE it.ID_ITEM_COMPRA = CAST(:item AS bigint)"));
        s.ParamByName(QStringLiteral("item")).SetValue(id);
        s.Open();
        const double valor = q.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat();
        // Rounds in two steps, which can differ from rounding once: 2.12496 becomes 2.125 and then
        // 2.13, while going straight to two places would give 2.12.
        const double item2 = arredonda(arredonda(valor, 4), 2);
        // Compared as text with two decimals, so that tiny binary differences between two equal
        // amounts do not count.
        if (QString::number(item2, 'f', 2) != QString::number(s.FieldByName(QStringLiteral("SOMA")).AsFloat(), 'f', 2)) {
            // the database's text with the decimal comma
            QString distribuido = s.FieldByName(QStringLiteral("TEXTO")).AsString();
            // Swaps comma and point, using '#' to hold the place so that the second replacement
            // does not touch the commas of the first: "1,234.50" becomes "1#234.50", "1#234,50"
            // and then "1.234,50".
            distribuido.replace(QLatin1Char(','), QLatin1Char('#')).replace(QLatin1Char('.'), QLatin1Char(',')).replace(QLatin1Char('#'), QLatin1Char('.'));
            ui::Dialogs::MessageBox(QStringLiteral("Valor da distribuição divergente!\rValor do Item: ") + numero(valor, 2)
                                        + QStringLiteral(" , Valor distribuido: ") + distribuido + QStringLiteral("'"),
                                    QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
            return false;
        }
    } else {
        Consulta d(QStringLiteral("DELETE /*PRG #1506*/ FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = CAST(:item AS bigint)"));
        d.ParamByName(QStringLiteral("item")).SetValue(id);
        framework::ExecutaEmTransacao(Q_Distrib.database(), [&d] { d.ExecSQL(); });
    }
    return true;
}

void TF_Compra_Direta_Altera_Item::B_GravaClick(QObject* sender)
{
    // Takes the focus out of the current field so that its exit handler runs, and with it the
    // recalculation of the total, before the values are compared below.
    if (editando()) SetActiveControl(nullptr);
    if (!distribuicaoConfere()) return;
    fechandoPorBotao_ = true;
    // Lowers the flag when the method ends, even if the base class's saving throws; otherwise it
    // would stay raised for later closings.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{fechandoPorBotao_};
    TF_DetailGrid2::B_GravaClick(sender);
}

void TF_Compra_Direta_Altera_Item::B_SairClick(QObject* sender)
{
    // Leaving is subject to the same check as saving: a distribution that differs from the item's
    // value keeps the dialog open.
    if (!distribuicaoConfere()) return;
    TF_DetailGrid2::B_SairClick(sender);
}

// Closes the work on the current item's lots before going on to a new one. It stops if the lots do
// not match the quantity.
void TF_Compra_Direta_Altera_Item::B_NovoClick(QObject* sender)
{
    if (!loteConfere()) return;
    // Removes lots that were added but never given a quantity. They add nothing to the total, so
    // loteConfere does not notice them. This runs before the base call, while item() is still the
    // item being left.
    Consulta d(QStringLiteral(
        "DELETE /*PRG #1507*/ FROM KORVA_MAT.LOTE_VALIDADE  WHERE QUANTIDADE = 0  AND ID_ITEM_COMPRA = CAST(:item AS bigint)"));
    d.ParamByName(QStringLiteral("item")).SetValue(item().FieldValue(QStringLiteral("ID_ITEM_COMPRA")));
    framework::ExecutaEmTransacao(item().database(), [&d] { d.ExecSQL(); });
    TF_DetailGrid2::B_NovoClick(sender);
}

void TF_Compra_Direta_Altera_Item::FormClose(ui::CloseAction& action)
{
    // The base class decides first; if it refuses to close, the checks below are not needed.
    TF_DetailGrid2::FormClose(action);
    if (action == ui::CloseAction::None) return;
    // Handing a size-grid material over to the grid dialog: this dialog's new
    // item was cancelled, and the record now current is another item's.
    if (ordem_.MaterialParaGrade.isValid() && !ordem_.MaterialParaGrade.isNull()) return;
    // A mismatch in the lots has already been reported by loteConfere, so here the closing is
    // simply refused.
    if (!loteConfere()) {
        action = ui::CloseAction::None;
        return;
    }
    ReabreTotalDistrib();
    const double distribuido = Q_TotalDistrib.FieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).AsFloat();
    // An item without any distributed value may be closed here; the checks below concern a
    // distribution that was begun but does not match.
    if (distribuido <= 0) return;
    const double falta = Q_TotalDistrib.FieldByName(QStringLiteral("VALOR_A_DISTRIBUIR")).AsFloat();
    // Differences below half a cent are ignored: 0.003 left rounds to 0 and the dialog closes.
    const double r = arredonda(falta, 2);
    if (r == 0) return;
    // The sign chooses the message. For an item of 100, 80 distributed leaves 20 still to
    // distribute; 120 gives -20, shown without its sign as the amount exceeded.
    if (r > 0)
        ui::Dialogs::MessageBox(QStringLiteral("Ainda existe valor a ser distribuído ...\rDistribuído  =>") + QString::number(distribuido)
                                    + QStringLiteral("\r") + QStringLiteral("A Distribuir =>") + QString::number(falta),
                                QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONERROR);
    else
        ui::Dialogs::MessageBox(QStringLiteral("Valor a ser distribuído foi ultrapassado...\rDistribuído  =>") + QString::number(distribuido)
                                    + QStringLiteral("\r") + QStringLiteral("Valor passado =>") + numero(-r, 2),
                                QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONERROR);
    // Both cases keep the dialog open, with the item in edit state so that it can be put right.
    action = ui::CloseAction::None;
    if (!editando()) Altera();
}

void TF_Compra_Direta_Altera_Item::FormDestroy()
{
    TF_DetailGrid2::FormDestroy();
    // The form was created without an owner in FormShow, so it is released here. Clearing the
    // pointer lets BeforePost and the next FormShow see that there is none.
    if (F_DistribuicaoUtilizacao) F_DistribuicaoUtilizacao->Free();
    F_DistribuicaoUtilizacao = nullptr;
}

void TF_Compra_Direta_Altera_Item::FormShow()
{
    db::Query& q = item();
    // This dialog's own distribution form, working for the edited item and order.
    if (F_DistribuicaoUtilizacao) F_DistribuicaoUtilizacao->Free();
    // Must exist before any distribution row is posted, because BeforePost calls it and raises an
    // error without it.
    F_DistribuicaoUtilizacao = ui::Form::Create<TF_DistribuicaoUtilizacao>(nullptr);
    // A callback and not a copy: the material, the application and the order's company are read at
    // the moment of the call, so changes made in this dialog are seen.
    F_DistribuicaoUtilizacao->ItemAtual = [this] {
        ItemDistribuido it;
        it.codigoMaterial = item().FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsFloat();
        it.tipoAplicacao = item().FieldByName(QStringLiteral("TIPO_APLICACAO")).AsString();
        it.codigoEmpresa = int(ordem_.Q_Ordem_Compra.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger());
        return it;
    };
    F_DistribuicaoUtilizacao->AtualizaTotais = [this] { ReabreTotalDistrib(); };
    F_DistribuicaoUtilizacao->Liga(&DS_Distrib, &DS_TotalDistrib);
    // the order's IPI follows its stored items
    OnCommit = [this](bool) { ordem_.Calcula_IPI(); };
    // Comes before MostraDistribuicao, which looks at these rows and would otherwise judge by
    // those of an item shown earlier.
    ReabreDistrib();
    // A new item starts at the type of application with the material free to choose, and without
    // lots, as these depend on the material. An existing item keeps its material and starts at the
    // quantity.
    if (q.State() == DataSetState::Insert) {
        LiberaMaterial(DBEditMaterial, b_material, true);
        FirstTabField = RadioAplicacao;
        mostraAbas(false);
    } else {
        LiberaMaterial(DBEditMaterial, b_material, false);
        FirstTabField = DBEditQuantidade;
        // A missing unit means the material's data has not been filled in, so it is fetched now.
        // This comes before the lot flag is read below, since MaterialExit may set that flag.
        if (q.FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).IsNull()) MaterialExit(DBEditMaterial);
        const bool lotes = q.FieldByName(QStringLiteral("LOTE_VALIDADE_COMPRA")).AsInteger() == 1;
        if (lotes) ReabreLotes();
        mostraAbas(lotes);
    }
    PageControl1->setCurrentWidget(TabCompra);
    const QVariant pc = ParametroSistema(QStringLiteral("plano_contas_unificado"));
    // A null parameter counts as 0, which hides the apportionment panel and gives the third column
    // its "Empenho" title.
    plano_contas_unificado = pc.isNull() ? 0 : pc.toInt();
    Panel4->setVisible(plano_contas_unificado == 1);
    // The columns are set here and not in the constructor because one title depends on the
    // parameter just read.
    DBGridDistrib->SetColumns({{QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), 90},
                               {QStringLiteral("DESCRICAO_OBJ"), QStringLiteral("Descrição"), 160},
                               {QStringLiteral("CODIGO_EMPENHO"),
                                plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"), 90},
                               {QStringLiteral("DESCRICAO_EMPENHO"), QStringLiteral("Descrição"), 160},
                               {QStringLiteral("VALOR"), QStringLiteral("Valor"), 90}});
    // The descriptions take what the window leaves: "Valor" stays whole at the right.
    DBGridDistrib->horizontalHeader()->setStretchLastSection(false);
    // Positions 1 and 3 are the two description columns in the list above; they have to follow any
    // change in the column order.
    for (int c : {1, 3}) DBGridDistrib->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    MostraDistribuicao();
    // Called last, when the first field, the pages and the distribution group are already settled.
    TF_DetailGrid2::FormShow();
}

void TF_Compra_Direta_Altera_Item::FormKeyPress(int& key)
{
    // F3 in the material field does the same as the search button, if that is enabled. The key is
    // set to 0 to mark it as used, and the base class handles the other cases.
    if (key == Qt::Key_F3 && ActiveControl() == DBEditMaterial && b_material->isEnabled()) {
        key = 0;
        b_material->Click();
        return;
    }
    TF_DetailGrid2::FormKeyPress(key);
}

} // namespace korva::purchasing
