/*
 * Edits one item of a direct purchase: quantity, price and discounts, the split of its value over
 * cost objects, and its lots. The item and lot rows belong to the purchase screen and are reached
 * through tela_, while the split lives in this form's Q_Distrib, with its totals in
 * Q_TotalDistrib. FormShow ties these to the current item and must run before the buttons work, as
 * it creates F_DistribuicaoUtilizacao. The totals are read from the database, so the item is saved
 * before the split is changed and AbreDistribuicao runs after each change. Saving, leaving and
 * closing compare the split with the item's total.
 */
#include "purchasing/CompraDiretaAdicionar.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/CompraDireta.h"
#include "purchasing/DetalhesItem.h"
#include "purchasing/Dinheiro.h"
#include "purchasing/DistribuicaoUtilizacao.h"
#include "purchasing/OrdemCompraEdicao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>

namespace korva::purchasing {

using platform::Abort;
using platform::Error;

// Both hooks start empty. Calling an empty std::function throws std::bad_function_call, so they
// have to be assigned, or tested, before use.
std::function<void(TF_Compra_Direta&)> ItemGrade::Adiciona;
std::function<void(TF_Compra_Direta&)> ItemGrade::Modifica;

namespace {

// This text has an accented letter and is turned into a QString with fromUtf8; fromLatin1 would
// show its two bytes as two characters. kFormatoValor is plain ASCII, so fromLatin1 does for it.
const char* const kAdvertencia = ".:: Advertência ::.";
const char* const kFormatoValor = "###,###,##0.00";

// An empty glyph gives a button with text alone; otherwise the icon stands beside the text.
ui::SpeedButton* botao(QWidget* parent, const char* nome, const QString& caption, const QString& glyph)
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(caption);
    if (!glyph.isEmpty()) b->SetGlyph(glyph);
    b->setToolButtonStyle(glyph.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    b->setMinimumWidth(92);
    return b;
}

// Builds an edit bound to one field of ds, so what is typed goes into the dataset and not into a
// variable of the form. Figures are the usual case, hence the right alignment; a text field has to
// set its own afterwards, as DBEditNome does.
ui::DBEdit* edicao(QWidget* parent, const char* nome, db::DataSource* ds, const char* campo, int largura)
{
    auto* e = new ui::DBEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetDataSource(ds);
    e->SetDataField(QString::fromLatin1(campo));
    e->setFixedWidth(largura);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

// Builds the queries, then the controls, then the event handlers. Handlers are also placed on
// tela's Q_LoteValidade, a dataset this form doesn't own, and those that capture this are taken
// off again in FormDestroy.
TF_Compra_Direta_Adicionar::TF_Compra_Direta_Adicionar(TF_Compra_Direta& tela)
    : TF_DetailGrid5(nullptr), tela_(tela)
{
    setObjectName(QStringLiteral("F_Compra_Direta_Adicionar"));
    SetCaption(QStringLiteral("Detalhes Item"));

    // The left joins keep a split row in the list when it has no cost object or no commitment to
    // describe. The key is bound as a float by SetAsFloat, and the double cast turns it into the
    // bigint it is compared with.
    Q_Distrib.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #7577*/ IT.*, O.DESCRICAO DESCRICAO_OBJ, E.DESCRICAO DESCRICAO_EMPENHO\n"
        "  FROM KORVA_MAT.ITEM_COMPRA_CUSTO IT\n"
        "  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = IT.CODIGO_OBJETO_CUSTO\n"
        "  LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = IT.CODIGO_EMPENHO\n"
        " WHERE IT.ID_ITEM_COMPRA = CAST(CAST(:ID_ITEM_COMPRA AS numeric) AS bigint)\n"
        " ORDER BY IT.ID_ITEM_COMPRA_CUSTO"));
    Q_Distrib.SetCachedUpdates(true);
    // The select joins three tables, so the writes are spelled out here and touch
    // ITEM_COMPRA_CUSTO alone. UPDATE and DELETE find the row by its old key, and ID_ITEM_COMPRA
    // is absent from the SET list, so editing a row can't move it to another item.
    Upd_Distrib.InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #7577*/ INTO KORVA_MAT.ITEM_COMPRA_CUSTO\n"
        "  (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)\n"
        "VALUES (:ID_ITEM_COMPRA_CUSTO, :ID_ITEM_COMPRA, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, :VALOR)"));
    Upd_Distrib.ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #7577*/ KORVA_MAT.ITEM_COMPRA_CUSTO\n"
        "   SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO, VALOR = :VALOR\n"
        " WHERE ID_ITEM_COMPRA_CUSTO = :OLD_ID_ITEM_COMPRA_CUSTO"));
    Upd_Distrib.DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #7577*/ FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA_CUSTO = :OLD_ID_ITEM_COMPRA_CUSTO"));
    Q_Distrib.SetUpdateObject(&Upd_Distrib);
    DS_Distrib.SetDataSet(&Q_Distrib);

    // Starting from DUAL with left joins gives a row even when the item has no split yet, and NVL
    // turns the missing sums into 0. An item of 100.00 with rows of 60.00 and 25.00 gives 15.00 to
    // distribute and 85.00 distributed. The item's value comes from the table, not from the
    // screen, so an unsaved change doesn't count here.
    Q_TotalDistrib.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #7577*/ NVL(I.VALOR_TOTAL, 0) - NVL(C.VALOR, 0) VALOR_A_DISTRIBUIR, NVL(C.VALOR, 0) VALOR_DISTRIBUIDO\n"
        "  FROM DUAL\n"
        "  LEFT JOIN KORVA_MAT.ITEM_COMPRA I ON I.ID_ITEM_COMPRA = CAST(CAST(:ID_ITEM_COMPRA AS numeric) AS bigint)\n"
        "  LEFT JOIN (SELECT SUM(IT.VALOR) VALOR FROM KORVA_MAT.ITEM_COMPRA_CUSTO IT\n"
        "              WHERE IT.ID_ITEM_COMPRA = CAST(CAST(:ID_ITEM_COMPRA AS numeric) AS bigint)) C ON TRUE"));
    DS_TotalDistrib.SetDataSet(&Q_TotalDistrib);
    Q_TotalDistrib.AfterOpen = [](db::DataSet& d) {
        for (const char* c : {"VALOR_A_DISTRIBUIR", "VALOR_DISTRIBUIDO"})
            d.FieldByName(QString::fromLatin1(c)).DisplayFormat = QString::fromLatin1(kFormatoValor);
    };
    Q_Distrib.AfterOpen = [](db::DataSet& d) {
        d.FieldByName(QStringLiteral("VALOR")).DisplayFormat = QString::fromLatin1(kFormatoValor);
    };
    // Converts the quantity of one product. TotalLote opens it again for each lot row with new
    // parameters.
    Q_Qtde.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #7577*/ SUM(PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(:SEQUENCIAL_PRODUTO, :QUANTIDADE))"
        " QUANTIDADE_CONVERTIDA FROM DUAL"));

    // ---- controls (the percentages show their "%" in the field's format) ----
    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsCompra = PageControl1->AddSheet(QStringLiteral("tsCompra"), QStringLiteral("Compra"));
    tsLotes = PageControl1->AddSheet(QStringLiteral("tsLotes"), QStringLiteral("Lotes"));
    ClientLayout()->addWidget(PageControl1);

    // The controls of this page edit the screen's current item row directly, so there is nothing
    // to copy back on saving.
    db::DataSource* ds = &tela_.DS_Item_Compra;
    auto* cv = new QVBoxLayout(tsCompra);
    cv->setContentsMargins(10, 10, 10, 10);
    cv->setSpacing(8);
    rgAplicacao = new ui::DBRadioGroup(QStringLiteral("Aplicação"), tsCompra);
    rgAplicacao->setObjectName(QStringLiteral("rgAplicacao"));
    rgAplicacao->SetItems({QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta")});
    // Values pair with the items above by position: the first stores E, the second A. The code
    // below compares TIPO_APLICACAO with A to decide whether the item has a split.
    rgAplicacao->Values = {QStringLiteral("E"), QStringLiteral("A")};
    rgAplicacao->SetColumns(2);
    rgAplicacao->SetDataSource(ds);
    rgAplicacao->SetDataField(QStringLiteral("TIPO_APLICACAO"));
    cv->addWidget(rgAplicacao);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    auto rotulo = [&](const QString& t) { return new ui::Label(t, tsCompra); };
    DBEdit1 = edicao(tsCompra, "DBEdit1", ds, "CODIGO_MATERIAL", 80);
    DBEdit1->setEnabled(false);
    DBEditNome = edicao(tsCompra, "DBEditNome", ds, "NOME", 330);
    DBEditNome->setAlignment(Qt::AlignLeft);
    // The item's name holds 47 characters, mostly capitals: all of them show.
    DBEditNome->setFixedWidth(DBEditNome->fontMetrics().horizontalAdvance(QString(47, QLatin1Char('N'))) + 16);
    DBEditNome->SetReadOnly(true);
    ui::SetColor(DBEditNome, ui::clMenu());
    DBEdit2 = edicao(tsCompra, "DBEdit2", ds, "QUANTIDADE", 110);
    DBTextUnidade = new ui::DBText(tsCompra);
    DBTextUnidade->setObjectName(QStringLiteral("DBTextUnidade"));
    DBTextUnidade->SetDataSource(ds);
    DBTextUnidade->SetDataField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    DBEdit3 = edicao(tsCompra, "DBEdit3", ds, "VALOR_UNITARIO", 110);
    DBEdit4 = edicao(tsCompra, "DBEdit4", ds, "DESCONTO_PERCENTUAL", 80);
    DBEdit5 = edicao(tsCompra, "DBEdit5", ds, "DESCONTO_PROMOCIONAL", 80);
    DBEdit6 = edicao(tsCompra, "DBEdit6", ds, "DESCONTO_OUTROS", 80);
    DBEdit8 = edicao(tsCompra, "DBEdit8", ds, "ACRESCIMO_PERCENTUAL", 80);
    DBEdit7 = edicao(tsCompra, "DBEdit7", ds, "PERCENTUAL_IPI", 80);
    DBEditTotal = edicao(tsCompra, "DBEditTotal", ds, "VALOR_TOTAL", 110);
    DBEditTotal->SetReadOnly(true);
    ui::SetColor(DBEditTotal, ui::clMenu());
    QFont negrito = DBEditTotal->font();
    negrito.setBold(true);
    DBEditTotal->setFont(negrito);

    auto* material = new QHBoxLayout;
    material->addWidget(DBEdit1);
    material->addWidget(DBEditNome, 1);
    g->addWidget(rotulo(QStringLiteral("Material")), 0, 0);
    g->addLayout(material, 0, 1, 1, 5);
    g->addWidget(rotulo(QStringLiteral("Quantidade")), 1, 0);
    g->addWidget(DBEdit2, 1, 1);
    g->addWidget(DBTextUnidade, 1, 2);
    g->addWidget(rotulo(QStringLiteral("Valor Unitário")), 1, 3);
    g->addWidget(DBEdit3, 1, 4);
    g->addWidget(rotulo(QStringLiteral("Desconto")), 2, 0);
    g->addWidget(DBEdit4, 2, 1);
    g->addWidget(rotulo(QStringLiteral("Desconto Promocional")), 2, 3);
    g->addWidget(DBEdit5, 2, 4);
    g->addWidget(rotulo(QStringLiteral("Outros Descontos")), 3, 0);
    g->addWidget(DBEdit6, 3, 1);
    g->addWidget(rotulo(QStringLiteral("Acréscimos")), 3, 3);
    g->addWidget(DBEdit8, 3, 4);
    g->addWidget(rotulo(QStringLiteral("IPI")), 4, 0);
    g->addWidget(DBEdit7, 4, 1);
    g->addWidget(rotulo(QStringLiteral("Valor Total")), 4, 3);
    g->addWidget(DBEditTotal, 4, 4);
    g->setColumnStretch(6, 1);
    cv->addLayout(g);

    gbDistribUtilizacao = new ui::GroupBox(QStringLiteral("Distribuição Financeira"), tsCompra);
    gbDistribUtilizacao->setObjectName(QStringLiteral("gbDistribUtilizacao"));
    auto* dv = new QVBoxLayout(gbDistribUtilizacao);
    auto* rateio = new TPainelTabelaRateio(gbDistribUtilizacao, QStringLiteral("/*PRG #7577*/"));
    Panel4 = rateio;
    // These members point at the panel's own controls; the panel holds them and this form creates
    // none of its own.
    Edit1 = rateio->Edit1;
    SpeedButton1 = rateio->SpeedButton1;
    SpeedButton2 = rateio->SpeedButton2;
    Label2 = rateio->Label2;
    // The item is saved first, so that the panel works on the stored value. Aplica receives the
    // item's id and the database but not Q_Distrib, so after a success the list has to be reopened
    // to show the new rows, and the totals after it. When Aplica returns false, list and totals
    // stay as they were.
    rateio->OnAplicar = [this, rateio] {
        gravaItemAntes();
        if (!rateio->Aplica(idItem(), tela_.Q_Item_Compra.database())) return;
        Q_Distrib.Close();
        Q_Distrib.Open();
        AbreDistribuicao();
    };
    dv->addWidget(Panel4);
    grdDistribUtilizacao = new ui::DBGrid(gbDistribUtilizacao);
    grdDistribUtilizacao->setObjectName(QStringLiteral("grdDistribUtilizacao"));
    grdDistribUtilizacao->SetDataSource(&DS_Distrib);
    grdDistribUtilizacao->SetReadOnly(true);
    grdDistribUtilizacao->SetColumns({
        ui::GridColumn(QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), 90),
        ui::GridColumn(QStringLiteral("DESCRICAO_OBJ"), QStringLiteral("Descrição"), 170),
        ui::GridColumn(QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("Empenho"), 100),
        ui::GridColumn(QStringLiteral("DESCRICAO_EMPENHO"), QStringLiteral("Descrição"), 170),
        ui::GridColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90),
    });
    // The descriptions take what the window leaves: "Valor" stays whole at the right.
    grdDistribUtilizacao->horizontalHeader()->setStretchLastSection(false);
    for (int c : {1, 3}) grdDistribUtilizacao->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    grdDistribUtilizacao->setMinimumHeight(120);
    dv->addWidget(grdDistribUtilizacao, 1);
    auto* db = new QHBoxLayout;
    b_adicionaDistrib = botao(gbDistribUtilizacao, "b_adicionaDistrib", QStringLiteral("Adiciona"), QStringLiteral("adiciona"));
    b_alteraDistrib = botao(gbDistribUtilizacao, "b_alteraDistrib", QStringLiteral("Modifica"), QStringLiteral("altera"));
    b_excluiDistrib = botao(gbDistribUtilizacao, "b_excluiDistrib", QStringLiteral("Exclui"), QStringLiteral("remove"));
    db->addWidget(b_adicionaDistrib);
    db->addWidget(b_alteraDistrib);
    db->addWidget(b_excluiDistrib);
    db->addStretch(1);
    dv->addLayout(db);
    cv->addWidget(gbDistribUtilizacao, 1);
    cv->addStretch(); // takes the room of a hidden distribution box
    // Each entry names the button it stands for, so the menu is built after the buttons exist.
    PopupDistrib = MenuDosBotoes(grdDistribUtilizacao, "PopupDistrib",
                                 {{"Adiciona2", QStringLiteral("Adiciona"), QStringLiteral("Insert"), b_adicionaDistrib},
                                  {"Modifica2", QStringLiteral("&Modifica"), QStringLiteral("Alt+Return"), b_alteraDistrib},
                                  {"Exclui2", QStringLiteral("Exclui"), QStringLiteral("Ctrl+Del"), b_excluiDistrib}});

    auto* lv = new QVBoxLayout(tsLotes);
    lv->setContentsMargins(10, 10, 10, 10);
    DBGrid1 = new ui::DBGrid(tsLotes);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(&tela_.DS_LoteValidade);
    {
        ui::GridColumn produto(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 90);
        ui::GridColumn descricao(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Descrição"), 220);
        ui::GridColumn unidade(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Und"), 45);
        // The product columns are filled by b_AdicionaClick from the chosen product and can't be
        // typed over. Quantity, document and reference are left for typing in the grid.
        produto.ReadOnly = descricao.ReadOnly = unidade.ReadOnly = true;
        DBGrid1->SetColumns({produto, descricao, unidade,
                             ui::GridColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde"), 90),
                             ui::GridColumn(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 110),
                             ui::GridColumn(QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), 110)});
    }
    lv->addWidget(DBGrid1, 1);
    auto* lb = new QHBoxLayout;
    b_Adiciona = botao(tsLotes, "b_Adiciona", QStringLiteral("Adiciona"), QStringLiteral("adiciona"));
    b_Modifica = botao(tsLotes, "b_Modifica", QStringLiteral("Modifica"), QStringLiteral("altera"));
    b_Exclui = botao(tsLotes, "b_Exclui", QStringLiteral("Exclui"), QStringLiteral("remove"));
    lbTotalLote = new ui::Label(platform::FormatFloat(QStringLiteral(",0.000"), 0), tsLotes);
    lbTotalLote->setObjectName(QStringLiteral("lbTotalLote"));
    lbTotalLote->setFont(negrito);
    lb->addWidget(b_Adiciona);
    lb->addWidget(b_Modifica);
    lb->addWidget(b_Exclui);
    lb->addStretch(1);
    lb->addWidget(new ui::Label(QStringLiteral("Total do Lote"), tsLotes));
    lb->addWidget(lbTotalLote);
    lv->addLayout(lb);
    PopupLotes = MenuDosBotoes(DBGrid1, "PopupLotes",
                               {{"Adiciona3", QStringLiteral("Adiciona"), QString(), b_Adiciona},
                                {"Modifica3", QStringLiteral("Modifica"), QString(), b_Modifica},
                                {"Exclui3", QStringLiteral("Exclui"), QString(), b_Exclui}});

    FirstTabField = rgAplicacao;

    // ---- events ----
    for (ui::DBEdit* e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit8, DBEdit7})
        e->OnExit = [this](QObject*) { Calcula_Valor_Total(); };
    // A click on the group goes through aplicacao, which shows the distribution box or asks about
    // dropping its rows.
    rgAplicacao->OnClick = [this](QObject* s) { rgAplicacaoClick(s); };
    b_adicionaDistrib->OnClick = [this](QObject* s) { b_adicionaDistribClick(s); };
    b_alteraDistrib->OnClick = [this](QObject* s) { b_alteraDistribClick(s); };
    b_excluiDistrib->OnClick = [this](QObject* s) { b_excluiDistribClick(s); };
    // A double click obeys the same enabled state as the button, so it opens nothing that the
    // button would refuse.
    grdDistribUtilizacao->OnDblClick = [this](QObject*) { if (b_alteraDistrib->isEnabled()) b_alteraDistrib->Click(); };
    b_Adiciona->OnClick = [this](QObject* s) { b_AdicionaClick(s); };
    b_Modifica->OnClick = [this](QObject* s) { b_ModificaClick(s); };
    b_Exclui->OnClick = [this](QObject* s) { b_ExcluiClick(s); };
    DBGrid1->OnExit = [this](QObject* s) { DBGrid1Exit(s); };
    // Coming to the lots page puts the grid back on its first column.
    PageControl1->OnChange = [this](QObject*) {
        if (PageControl1->ActivePage() == tsLotes) DBGrid1->SetSelectedIndex(0);
    };

    // Valor_Antigo_Distrib holds what the row was worth before the change: 0 for a new row, the
    // stored value for an edited one. VALOR_A_DISTRIBUIR already has the stored value taken off,
    // so both are needed to know the room left. With 15.00 still open, a row of 25.00 can grow to
    // 15 + 25 = 40.00.
    Q_Distrib.BeforeInsert = [this](db::DataSet&) { Valor_Antigo_Distrib = 0; };
    // A new row gets its key from the sequence and its link to the item here, before the user sees
    // it, so the INSERT finds both filled.
    Q_Distrib.OnNewRecord = [this](db::DataSet& d) {
        d.FieldByName(QStringLiteral("ID_ITEM_COMPRA_CUSTO"))
            .SetAsFloat(framework::ProximoSequencial(QStringLiteral("KORVA_MAT.SQ_ITEM_COMPRA_CUSTO")));
        d.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).SetAsFloat(idItem());
        d.FieldByName(QStringLiteral("VALOR")).SetAsFloat(0);
    };
    Q_Distrib.BeforeEdit = [this](db::DataSet& d) { Valor_Antigo_Distrib = d.FieldByName(QStringLiteral("VALOR")).AsFloat(); };
    // Checks a split row before it is posted. FormCloseQuery closes the totals, so they are
    // reopened here when needed. The parameter counts as 1 when the screen's parameter query is
    // closed or empty. Without F_DistribuicaoUtilizacao there is nobody to check the row, and the
    // Error stops the post.
    Q_Distrib.BeforePost = [this](db::DataSet& d) {
        if (!Q_TotalDistrib.Active()) AbreDistribuicao();
        const double aDistribuir = Q_TotalDistrib.FieldByName(QStringLiteral("VALOR_A_DISTRIBUIR")).AsFloat();
        int permite = 1;
        if (tela_.Q_Parametro_Materiais.Active() && !tela_.Q_Parametro_Materiais.IsEmpty())
            permite = int(tela_.Q_Parametro_Materiais.FieldByName(QStringLiteral("PERMITE_OBJ_CUSTO_BEM_BAIXADO")).AsInteger());
        if (!F_DistribuicaoUtilizacao) throw Error(QStringLiteral("Distribuição financeira não preparada."));
        F_DistribuicaoUtilizacao->ConsisteLinha(d, aDistribuir, Valor_Antigo_Distrib, permite);
    };

    // The batches of the item being edited (the screen's dataset).
    tela_.Q_LoteValidade.BeforePost = [this](db::DataSet& d) {
        const QVariant seq = framework::RetornaCampo(QStringLiteral("KORVA_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                                     QStringLiteral("CODIGO_PRODUTO"), QString(),
                                                     d.FieldByName(QStringLiteral("CODIGO_PRODUTO")).Value());
        if (!seq.isValid() || seq.isNull()) {
            // A batch without a product is no batch.
            d.Cancel();
            throw Abort();
        }
        d.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).SetValue(seq);
    };
    // Posting may change a quantity, so the sum is shown anew. Deleting a row doesn't pass here,
    // and b_ExcluiClick refreshes the label itself.
    tela_.Q_LoteValidade.AfterPost = [this](db::DataSet&) { mostraTotalLote(); };
    // This handler captures nothing of the form, unlike the two above, which hold this and are
    // cleared in FormDestroy.
    tela_.Q_LoteValidade.AfterOpen = [](db::DataSet& d) {
        d.FieldByName(QStringLiteral("QUANTIDADE")).DisplayFormat = QStringLiteral("###,###,##0.000");
    };
    resize(760, 560);
}

TF_Compra_Direta_Adicionar::~TF_Compra_Direta_Adicionar() = default;

void TF_Compra_Direta_Adicionar::FormCreate()
{
    TF_DetailGrid5::FormCreate();
}

// Undoes what outlives the form. The helper is freed and its pointer cleared, which FormShow and
// the BeforePost of Q_Distrib test. The two lot handlers capture this, and the screen's dataset
// would call into a destroyed form if they stayed.
void TF_Compra_Direta_Adicionar::FormDestroy()
{
    TF_DetailGrid5::FormDestroy();
    if (F_DistribuicaoUtilizacao) F_DistribuicaoUtilizacao->Free();
    F_DistribuicaoUtilizacao = nullptr;
    tela_.Q_LoteValidade.BeforePost = nullptr;
    tela_.Q_LoteValidade.AfterPost = nullptr;
}

// Gives the field of the screen's current item row. The method is const, but the field can be
// written, since tela_ is a reference and the form itself isn't changed. Writing needs the dataset
// in edit state, see itemEmEdicao.
db::Field& TF_Compra_Direta_Adicionar::item(const char* campo) const
{
    return tela_.Q_Item_Compra.FieldByName(QString::fromLatin1(campo));
}

double TF_Compra_Direta_Adicionar::idItem() const { return item("ID_ITEM_COMPRA").AsFloat(); }

bool TF_Compra_Direta_Adicionar::itemEmEdicao() const { return framework::Editando(tela_.Q_Item_Compra); }

// Prepares the form for the item current on the screen and runs at each showing, so what the
// previous item left behind is reset. The order counts: the helper is created and bound before
// Q_Distrib is opened, and the split is loaded before aplicacao decides on the box.
void TF_Compra_Direta_Adicionar::FormShow()
{
    plano_contas_unificado = int(framework::ParametroSistema(QStringLiteral("plano_contas_unificado")).toDouble());
    PageControl1->SetActivePage(tsCompra);
    // Enabled again here because a material fixed to direct application disables it further down,
    // and the next item may not be fixed.
    rgAplicacao->setEnabled(true);
    Panel4->setVisible(plano_contas_unificado == 1);
    // Columns are taken as a copy, so the new title shows after SetColumns. Index 2 is
    // CODIGO_EMPENHO; the title is set for both values of the parameter, so it also changes back.
    QList<ui::GridColumn> colunas = grdDistribUtilizacao->Columns();
    colunas[2].Title = plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho");
    grdDistribUtilizacao->SetColumns(colunas);

    TF_DetailGrid5::FormShow();
    B_Novo->setVisible(false);
    // A helper from an earlier showing is freed before a new one is created, so a single one
    // exists at a time for this form.
    if (F_DistribuicaoUtilizacao) F_DistribuicaoUtilizacao->Free();
    F_DistribuicaoUtilizacao = ui::Form::Create<TF_DistribuicaoUtilizacao>(nullptr);
    // Called by the helper when it needs the item, so it gets the values of that moment and not
    // those at showing time. The company is the order's, or the connected one when the order query
    // is closed or empty.
    F_DistribuicaoUtilizacao->ItemAtual = [this] {
        ItemDistribuido it;
        it.codigoMaterial = item("CODIGO_MATERIAL").AsFloat();
        it.tipoAplicacao = item("TIPO_APLICACAO").AsString();
        db::Query& ordem = tela_.Q_Ordem_Compra;
        it.codigoEmpresa = ordem.Active() && !ordem.IsEmpty()
                               ? int(ordem.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger())
                               : tela_.empresa_conectada;
        return it;
    };
    F_DistribuicaoUtilizacao->AtualizaTotais = [this] { AbreDistribuicao(); };
    // Binds the helper to the list and to the totals. Both data sources got their datasets in the
    // constructor.
    F_DistribuicaoUtilizacao->Liga(&DS_Distrib, &DS_TotalDistrib);

    // The query keeps the parameter of the previous item until it is closed and bound again.
    Q_Distrib.Close();
    Q_Distrib.ParamByName(QStringLiteral("ID_ITEM_COMPRA")).SetAsFloat(idItem());
    Q_Distrib.Open();
    AbreDistribuicao();

    {
        db::Query q;
        q.SQL().SetText(QStringLiteral(
            "select /*PRG #7577*/ lote_validade_compra from korva_mat.familia f, korva_mat.material m  \n"
            " where f.codigo_familia = m.codigo_familia \n"
            "   and m.codigo_material = CAST(CAST(:codigo_material AS numeric) AS bigint) "));
        q.ParamByName(QStringLiteral("codigo_material")).SetValue(item("CODIGO_MATERIAL").Value());
        q.Open();
        // The lot flag comes from the material's family. When no family row is found it counts as
        // 0, and the lots page stays hidden.
        lote_validade_compra = q.IsEmpty() ? 0 : int(q.FieldByName(QStringLiteral("LOTE_VALIDADE_COMPRA")).AsInteger());
    }
    db::Query& lotes = tela_.Q_LoteValidade;
    // Lots are loaded just for families that use them. The page is set visible or hidden in both
    // branches, because the last item may have been of the other kind.
    if (lote_validade_compra == 1) {
        lotes.Close();
        lotes.ParamByName(QStringLiteral("ID_ITEM_COMPRA")).SetAsFloat(idItem());
        lotes.Open();
        mostraTotalLote();
        PageControl1->setTabVisible(PageControl1->indexOf(tsLotes), true);
    } else {
        PageControl1->setTabVisible(PageControl1->indexOf(tsLotes), false);
    }

    {
        db::Query q;
        q.SQL().SetText(QStringLiteral(
            "SELECT /*PRG #7577*/ NVL(M.APLICACAO_DIRETA, 0) APLICACAO_DIRETA FROM KORVA_MAT.MATERIAL M\n"
            " WHERE M.CODIGO_MATERIAL = CAST(CAST(:codigo_material AS numeric) AS bigint)"));
        q.ParamByName(QStringLiteral("codigo_material")).SetValue(item("CODIGO_MATERIAL").Value());
        q.Open();
        // A material marked for direct application fixes the type at A and locks the choice. The
        // item has to be in edit state before the field can be set, so merely showing such an item
        // puts it in edit.
        if (!q.IsEmpty() && q.FieldByName(QStringLiteral("APLICACAO_DIRETA")).AsInteger() == 1) {
            if (!itemEmEdicao()) tela_.Q_Item_Compra.Edit();
            item("TIPO_APLICACAO").SetAsString(QStringLiteral("A"));
            rgAplicacao->setEnabled(false);
        }
    }
    // Comes after Q_Distrib is open, since ConsisteDistribuicao looks at its rows, and after the
    // type may have been fixed. An item not of type A that has split rows is asked about already
    // at this point.
    aplicacao(false);
    // Every showing starts at the first field, never where the last item
    // left the focus (the read-only total); with the application fixed, the
    // quantity.
    if (!framework::FocaPrimeiroCampo(rgAplicacao)) framework::FocaPrimeiroCampo(DBEdit2);
}

void TF_Compra_Direta_Adicionar::FormKeyPress(int& key)
{
    TF_DetailGrid5::FormKeyPress(key);
}

// A closed or empty dataset shows zero without running the conversion query.
void TF_Compra_Direta_Adicionar::mostraTotalLote()
{
    const db::Query& lotes = tela_.Q_LoteValidade;
    lbTotalLote->SetCaption(lotes.Active() && !lotes.IsEmpty()
                                ? platform::FormatFloat(QStringLiteral(",0.000"), TotalLote())
                                : platform::FormatFloat(QStringLiteral(",0.000"), 0));
}

// Runs when one of the figure edits is left. Outside edit state it returns, because the field
// couldn't be written and viewing an item must not change it. Empty figures count as 0, so a
// missing discount doesn't spoil the total.
void TF_Compra_Direta_Adicionar::Calcula_Valor_Total()
{
    db::DataSet& d = tela_.Q_Item_Compra;
    if (!framework::Editando(d)) return;
    auto n = [&](const char* c) { return item(c).IsNull() ? 0.0 : item(c).AsFloat(); };
    item("VALOR_TOTAL").SetAsFloat(ValorTotalItem(n("QUANTIDADE"), n("VALOR_UNITARIO"), n("DESCONTO_PERCENTUAL"),
                                                  n("DESCONTO_PROMOCIONAL"), n("DESCONTO_OUTROS"), n("PERCENTUAL_IPI"),
                                                  n("ACRESCIMO_PERCENTUAL")));
}

// Adds the converted quantities, running Q_Qtde once per lot. If a lot of 2 converts to 24 and
// another of 5 stays 5, the total is 29. Rows are read by number through valueAt, so the user's
// place in the grid is kept. A closed dataset gives 0.
double TF_Compra_Direta_Adicionar::TotalLote()
{
    db::Query& lotes = tela_.Q_LoteValidade;
    double total = 0;
    if (!lotes.Active()) return 0;
    for (int r = 0; r < lotes.RecordCount(); ++r) {
        Q_Qtde.Close();
        Q_Qtde.ParamByName(QStringLiteral("SEQUENCIAL_PRODUTO"))
            .SetValue(lotes.valueAt(r, lotes.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).Index()));
        Q_Qtde.ParamByName(QStringLiteral("QUANTIDADE"))
            .SetValue(lotes.valueAt(r, lotes.FieldByName(QStringLiteral("QUANTIDADE")).Index()));
        Q_Qtde.Open();
        total += Q_Qtde.FieldByName(QStringLiteral("QUANTIDADE_CONVERTIDA")).AsFloat();
    }
    Q_Qtde.Close();
    return total;
}

// Reads the totals again from the database. Reopening is what makes them fresh, so this follows
// each change to the split, and the BeforePost of Q_Distrib takes its figure from here.
void TF_Compra_Direta_Adicionar::AbreDistribuicao()
{
    Q_TotalDistrib.Close();
    Q_TotalDistrib.ParamByName(QStringLiteral("ID_ITEM_COMPRA")).SetAsFloat(idItem());
    Q_TotalDistrib.Open();
}

// Reached when the item isn't of type A, where a split has no place. With no rows the box is just
// hidden. Otherwise the user chooses: yes deletes the rows, no sets the type back to A and keeps
// them.
void TF_Compra_Direta_Adicionar::ConsisteDistribuicao()
{
    if (!Q_Distrib.Active() || Q_Distrib.IsEmpty()) {
        gbDistribUtilizacao->setVisible(false);
        return;
    }
    if (ui::Dialogs::MessageDlg(QStringLiteral("Esta alteração irá excluir a distribuição financeira! Deseja continuar?"),
                                ui::MsgDlgType::Confirmation, ui::mbYesNo)
        == ui::mrYes) {
        // The rows are deleted straight in the database in a transaction of this call, apart from
        // the saving of the item. Q_Distrib knows nothing of it, so it is reopened afterwards.
        framework::ExecutaEmTransacao(tela_.Q_Item_Compra.database(), [this] {
            db::Query q;
            q.SQL().SetText(QStringLiteral("DELETE /*PRG #7577*/\n"
                                           "  FROM KORVA_MAT.ITEM_COMPRA_CUSTO IT \n"
                                           " WHERE IT.ID_ITEM_COMPRA = CAST(CAST(:ID_ITEM_COMPRA AS numeric) AS bigint) "));
            q.ParamByName(QStringLiteral("ID_ITEM_COMPRA")).SetAsFloat(idItem());
            q.ExecSQL();
        });
        Q_Distrib.Close();
        Q_Distrib.Open();
        AbreDistribuicao();
        gbDistribUtilizacao->setVisible(false);
    } else {
        // The radio group is bound to this field, so writing A also takes back the user's click.
        if (!itemEmEdicao()) tela_.Q_Item_Compra.Edit();
        item("TIPO_APLICACAO").SetAsString(QStringLiteral("A"));
        gbDistribUtilizacao->setVisible(true);
    }
}

// The argument has no effect: showing the form and clicking the group follow the same rule.
void TF_Compra_Direta_Adicionar::aplicacao(bool)
{
    if (item("TIPO_APLICACAO").AsString() == QLatin1String("A")) gbDistribUtilizacao->setVisible(true);
    else ConsisteDistribuicao();
}

void TF_Compra_Direta_Adicionar::rgAplicacaoClick(QObject*) { aplicacao(true); }

// Stores the item and goes back to editing, because Q_TotalDistrib takes the item's value from the
// table. If the total went from 100.00 to 120.00 on screen, the split would still be measured
// against 100.00 without this. Grava is called directly and not through B_GravaClick, whose check
// would abort while the split is still incomplete. An item not in edit has nothing pending.
void TF_Compra_Direta_Adicionar::gravaItemAntes()
{
    if (!itemEmEdicao()) return;
    Grava();
    Altera();
}

// The totals are read before the entry, so the row is checked against the value just saved, and
// again after it, so the screen shows what is left.
void TF_Compra_Direta_Adicionar::b_adicionaDistribClick(QObject*)
{
    gravaItemAntes();
    AbreDistribuicao();
    F_DistribuicaoUtilizacao->NovoRegistro(Q_Distrib);
    AbreDistribuicao();
}

// An empty list has no row to change, and the test comes first so the item isn't saved for
// nothing. The rest goes in the order of b_adicionaDistribClick.
void TF_Compra_Direta_Adicionar::b_alteraDistribClick(QObject*)
{
    if (Q_Distrib.IsEmpty()) return;
    gravaItemAntes();
    AbreDistribuicao();
    F_DistribuicaoUtilizacao->AlteraRegistro(Q_Distrib);
    AbreDistribuicao();
}

void TF_Compra_Direta_Adicionar::b_excluiDistribClick(QObject*)
{
    if (Q_Distrib.IsEmpty()) return;
    F_DistribuicaoUtilizacao->ExcluiRegistro(Q_Distrib, true);
    // The deleted value is free again, and the totals show it after this.
    AbreDistribuicao();
}

// Stops with Abort when an item of type A and its stored split differ. The sum is 0 when there are
// no rows, so an item with a value and no split is refused as well. Other types aren't checked.
void TF_Compra_Direta_Adicionar::ValidaValorDistribuicao()
{
    if (item("TIPO_APLICACAO").AsString() != QLatin1String("A")) return;
    db::Query q;
    // The formatted sum is built with English separators, and translate swaps them: 1,234.50
    // becomes 1.234,50.
    q.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ translate(to_char(nvl(sum(it.valor),0), 'FM999,999,990.00'), ',.', '.,') valor_formatado,"
        " nvl(sum(it.valor),0) valor\n"
        "  FROM KORVA_MAT.ITEM_COMPRA_CUSTO IT\n"
        " WHERE IT.ID_ITEM_COMPRA = CAST(CAST(:ID_ITEM_COMPRA AS numeric) AS bigint)"));
    q.ParamByName(QStringLiteral("ID_ITEM_COMPRA")).SetAsFloat(idItem());
    q.Open();
    const double total = item("VALOR_TOTAL").AsFloat();
    // Compared in cents, because sums of doubles may differ in their last digits while the money
    // is equal. Three rows of 33.33 against 100.00 are 9999 and 10000 cents, so the message
    // appears.
    if (dinheiro::Centavos(total) != dinheiro::Centavos(q.FieldByName(QStringLiteral("VALOR")).AsFloat())) {
        ui::Dialogs::MessageBox(QStringLiteral("Valor da distribuição divergente!\rValor do Item: ")
                                    + platform::FormatFloat(QStringLiteral("##,###,###,##0.00"), total)
                                    + QStringLiteral(" , Valor distribuido: ")
                                    + q.FieldByName(QStringLiteral("VALOR_FORMATADO")).AsString() + QStringLiteral("'"),
                                QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
        throw Abort();
    }
}

void TF_Compra_Direta_Adicionar::B_GravaClick(QObject* sender)
{
    // Goes first so that the edit still in focus has its exit handling done and VALOR_TOTAL is
    // current when it is compared. The Abort of the check keeps the base class from saving.
    ExecutaOnExit();
    ValidaValorDistribuicao();
    TF_DetailGrid5::B_GravaClick(sender);
}

// Leaving is held to the same rule as saving: on a difference the Abort comes before the base
// class acts.
void TF_Compra_Direta_Adicionar::B_SairClick(QObject* sender)
{
    ValidaValorDistribuicao();
    TF_DetailGrid5::B_SairClick(sender);
}

// The base class decides first, and its refusal stands. Then a started split must match the item:
// 85.00 of 100.00 leaves 15.00 and keeps the form open, and 120.00 gives -20.00, reported as
// exceeded. With nothing distributed this check lets the form close.
void TF_Compra_Direta_Adicionar::FormCloseQuery(bool& canClose)
{
    TF_DetailGrid5::FormCloseQuery(canClose);
    if (!canClose) return;
    AbreDistribuicao();
    const double distribuido = Q_TotalDistrib.FieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).AsFloat();
    const double aDistribuir = Q_TotalDistrib.FieldByName(QStringLiteral("VALOR_A_DISTRIBUIR")).AsFloat();
    if (distribuido > 0 && aDistribuir != 0) {
        const QString texto =
            aDistribuir < 0
                ? QStringLiteral("Valor a ser distribuído foi ultrapassado...\rDistribuído  =>")
                      + platform::FormatFloat(QString::fromLatin1(kFormatoValor), distribuido) + QStringLiteral("\r")
                      + QStringLiteral("Valor passado =>") + platform::FormatFloat(QStringLiteral("0,00"), -aDistribuir)
                : QStringLiteral("Ainda existe valor a ser distribuído ...\rDistribuído  =>")
                      + platform::FormatFloat(QString::fromLatin1(kFormatoValor), distribuido) + QStringLiteral("\r")
                      + QStringLiteral("A Distribuir =>")
                      + platform::FormatFloat(QString::fromLatin1(kFormatoValor), aDistribuir);
        ui::Dialogs::MessageBox(texto, QString::fromUtf8(kAdvertencia), ui::MB_OK | ui::MB_ICONERROR);
        canClose = false;
        // The form stays open, so the item goes back to edit state for the user to correct it; an
        // empty dataset has no row to edit.
        if (!itemEmEdicao() && !tela_.Q_Item_Compra.IsEmpty()) tela_.Q_Item_Compra.Edit();
        return;
    }
    // The BeforePost of Q_Distrib opens the totals again if it finds them closed.
    Q_TotalDistrib.Close();
}

// ---- batches ----

void TF_Compra_Direta_Adicionar::b_AdicionaClick(QObject*)
{
    DBGrid1->setFocus();
    // The search takes a statement only: the material travels as this
    // connection's IN-list row.
    constexpr int kChaveMaterialLote = 7580;
    // The search statement takes the MAX of the numbers under this key, so old rows must go first:
    // a leftover 900 would win over the current material 450.
    framework::LimpaClausulaIn(kChaveMaterialLote);
    framework::GravaClausulaIn(kChaveMaterialLote, item("CODIGO_MATERIAL").AsFloat());
    const QVariant r = framework::PesquisaCodigo2(
        QStringLiteral("SELECT /*PRG #7577*/ Codigo_Produto \"Código\", Descricao \"Descrição\", "
                       "codigo_unidade_medida \"Unidade Medida\", sequencial_produto \"Chave\"   FROM korva_ven.produto "
                       "WHERE codigo_material = (SELECT MAX(CI.NUMERO) FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = %1)")
            .arg(kChaveMaterialLote),
        4, 2, framework::Operador::Contendo);
    // No product chosen, so no lot row is started.
    if (!r.isValid() || r.isNull()) return;
    // Reads the chosen product and draws the new lot's key from the sequence in one statement, so
    // a number is taken just when the product is found.
    db::Query p;
    p.SQL().SetText(QStringLiteral(
        "Select /*PRG #7577*/ sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, "
        "nextval('korva_mat.sq_lote_validade') ID_Lote_Validade \n"
        "  From Korva_Ven.Produto \n"
        " Where sequencial_produto = CAST(CAST(:sequencial AS numeric) AS bigint)"));
    p.ParamByName(QStringLiteral("sequencial")).SetValue(r);
    p.Open();
    if (p.IsEmpty()) return;
    db::Query& lotes = tela_.Q_LoteValidade;
    // The fields are filled before Post, since BeforePost looks the product up by CODIGO_PRODUTO
    // and cancels the row without it. The quantity starts at 0 and is typed later in the grid;
    // AfterPost refreshes the total.
    lotes.Append();
    lotes.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).SetAsFloat(idItem());
    lotes.FieldByName(QStringLiteral("ID_LOTE_VALIDADE")).SetValue(p.FieldByName(QStringLiteral("ID_LOTE_VALIDADE")).Value());
    for (const char* c : {"SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "CODIGO_UNIDADE_MEDIDA"})
        lotes.FieldByName(QString::fromLatin1(c)).SetValue(p.FieldByName(QString::fromLatin1(c)).Value());
    lotes.FieldByName(QStringLiteral("DESCRICAO_PRODUTO")).SetValue(p.FieldByName(QStringLiteral("DESCRICAO")).Value());
    lotes.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(0);
    lotes.Post();
}

void TF_Compra_Direta_Adicionar::b_ModificaClick(QObject*)
{
    // With the focus in the grid, leaving it fires DBGrid1Exit, which posts the edited row.
    DBGrid1->setFocus();
    if (!tela_.Q_LoteValidade.IsEmpty()) tela_.Q_LoteValidade.Edit();
}

void TF_Compra_Direta_Adicionar::b_ExcluiClick(QObject*)
{
    db::Query& lotes = tela_.Q_LoteValidade;
    if (lotes.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::MsgDlgType::Confirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    lotes.Delete();
    // AfterPost doesn't run on a delete, so the total is refreshed here.
    mostraTotalLote();
}

// Leaving the grid posts the lot being typed, so no half-entered row stays behind. A row without a
// product code is removed instead, and Abort ends the handler before Post. With no row in edit
// there is nothing to do.
void TF_Compra_Direta_Adicionar::DBGrid1Exit(QObject*)
{
    db::Query& lotes = tela_.Q_LoteValidade;
    if (!lotes.Active() || !framework::Editando(lotes)) return;
    if (lotes.FieldByName(QStringLiteral("CODIGO_PRODUTO")).IsNull()) {
        lotes.Delete();
        throw Abort();
    }
    lotes.Post();
}

// ---------------------------------------------------------------------------

ui::Form* CriaCompraDiretaAdicionar(TF_Compra_Direta& tela)
{
    // Runs before the form is built, so where both set the same event of tela, the handler from
    // the form's constructor is the one that stays.
    LigaEventosOrdem(tela);
    return ui::Form::Create<TF_Compra_Direta_Adicionar>(tela);
}

} // namespace korva::purchasing
