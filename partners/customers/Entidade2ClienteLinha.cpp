// "Preferências por Linha de Produto" (per product line, the oldest
// production accepted and the SIF numbers not accepted) and "Categoria
// Pedido" (the order categories the customer may use) of the customer form.
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

namespace {

// Builds two list tabs of the customer form, each a cached-update query shown in a grid with its
// buttons, and the two dialogs that edit their rows. The hooks given to each list join the parts:
// the customer is stored first, then a dialog is created for that one action and works on the same
// query that feeds the grid. The line dialog holds a further list of SIF numbers keyed by the
// line's id, so it saves the line before it adds or removes a number. The dialogs reach the
// queries through the reference a_, so AbaLinhas must outlive them. Abre loads both lists for the
// current customer.
const QString kTag = u"/*PRG#4358*/"_s;

// Shared by the category list and the SIF list when a delete is asked for on an empty list. It
// only informs, so a caller that would go on to delete must return by itself.
void semRegistro()
{
    ui::Dialogs::MessageBox(u"Não existe nenhum registro para ser excluído!"_s, u".:: Advertência ::."_s, ui::MB_OK | ui::MB_ICONWARNING);
}

// Runs a dialog of the lists: what escapes it reaches the error form, and the dialog goes.
template <class D, class F>
void comDialogo(TF_Entidade2_Cliente& c, F&& passo)
{
    auto* d = ui::Form::Create<D>(c);
    // The guard is a local object, so the dialog is released both on a normal return and when
    // passo throws. Without it an Abort leaving the dialog would leave the form behind, with its
    // global pointer still set.
    ui::FreeAtExit libera(d);
    passo(*d);
}

} // namespace

// Prepares SQL, events, grids and buttons but opens nothing: the queries stay closed until Abre or
// AbreLinhas gives them a customer. The data sources are bound to the queries in the initializer
// list, so the grids and dialogs can be attached to them before there are rows.
AbaLinhas::AbaLinhas(TF_Entidade2_Cliente& cliente, ui::PageControl* paginas)
    : c(cliente), DS_Cliente_Linha(&Q_Cliente_Linha), DS_RestricaoSIFCliente(&Q_RestricaoSIFCliente),
      DS_Categoria_Pedido_Cliente(&Q_Categoria_Pedido_Cliente)
{
    // LC.* brings the stored columns, while the code, the description and SIF_BLOQUEADO are there
    // for display. The last is worked out by the database from the stored SIF rows and cut at 250
    // characters, so a change to the numbers shows in the grid only after the query is opened
    // again.
    Q_Cliente_Linha.SQL().SetText(kTag + u" SELECT LC.*, L.CODIGO_LINHA, L.DESCRICAO,\n"
                                         "       SUBSTR(PKG_CLIENTE.SIF_BLOQUEADO(LC.ID_LINHA_CLIENTE), 1, 250) SIF_BLOQUEADO\n"
                                         "  FROM KORVA_VEN.LINHA_CLIENTE LC\n"
                                         "  JOIN KORVA_VEN.LINHA L ON L.SEQUENCIAL_LINHA = LC.SEQUENCIAL_LINHA\n"
                                         " WHERE LC.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                                         " ORDER BY L.CODIGO_LINHA"_s);
    Q_Cliente_Linha.SetCachedUpdates(true);
    Q_Cliente_Linha.SetUpdateObject(&Upd_Cliente_Linha);
    // These are the columns handed over for writing, besides the key. The joined and computed
    // columns of the SELECT stay out because LINHA_CLIENTE does not receive them; a new stored
    // column must be added here or its value will not be saved.
    const QStringList linha = {u"SEQUENCIAL_LINHA"_s, u"CODIGO_CLIENTE"_s, u"LIMITE_DATA_PRODUCAO"_s};
    DeclaraEscrita(Upd_Cliente_Linha, u"KORVA_VEN.LINHA_CLIENTE"_s, u"ID_LINHA_CLIENTE"_s, linha, linha);
    Q_Cliente_Linha.OnNewRecord = [this](db::DataSet& q) {
        // The id is drawn when the row is created, not when it is stored, so the SIF rows can take
        // it from the line without reading the line back from the database.
        Campo(q, "ID_LINHA_CLIENTE").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_LINHA_CLIENTE"_s));
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(c.qryCliente, "CODIGO_CLIENTE"));
    };
    // The user types CODIGO_LINHA but the table keeps SEQUENCIAL_LINHA, so the code is turned into
    // the key at every post. An unknown code leaves the key as it was; telling the user about it
    // is the work of dbCodigoLinhaExit.
    Q_Cliente_Linha.BeforePost = [](db::DataSet& q) {
        const QVariant s = RetornaCampo(u"KORVA_VEN.LINHA"_s, u"sequencial_linha"_s, u"CODIGO_LINHA"_s, {}, Campo(q, "CODIGO_LINHA").AsString());
        if (!Vazio(s)) Campo(q, "SEQUENCIAL_LINHA").SetValue(s);
    };

    // The SIF black list of the line shown in the dialog, each change written at once.
    Q_RestricaoSIFCliente.SQL().SetText(kTag + u" SELECT ID_RESTRICAO_SIF_CLIENTE, CODIGO_CLIENTE, TO_CHAR(CODIGO_SIF) CODIGO_SIF,"
                                               " ID_LINHA_CLIENTE\n"
                                               "  FROM KORVA_VEN.RESTRICAO_SIF_CLIENTE WHERE ID_LINHA_CLIENTE = :ID_LINHA_CLIENTE\n"
                                               " ORDER BY ID_RESTRICAO_SIF_CLIENTE"_s);
    Q_RestricaoSIFCliente.SetCachedUpdates(true);
    Q_RestricaoSIFCliente.SetUpdateObject(&UPD_RestricaoSIFCliente);
    // The SELECT reads CODIGO_SIF as text through TO_CHAR, so the grid edits text and the blank
    // test in BeforePost works on text. The cast turns it back into a number on writing, and the
    // database refuses anything that is not one.
    UPD_RestricaoSIFCliente.InsertSQL().SetText(kTag + u" INSERT INTO KORVA_VEN.RESTRICAO_SIF_CLIENTE (ID_RESTRICAO_SIF_CLIENTE,"
                                                       " CODIGO_CLIENTE, CODIGO_SIF, ID_LINHA_CLIENTE)\n"
                                                       "VALUES (:ID_RESTRICAO_SIF_CLIENTE, :CODIGO_CLIENTE, CAST(:CODIGO_SIF AS bigint),"
                                                       " :ID_LINHA_CLIENTE)"_s);
    // Only the number can be changed. The customer and the line of a row are fixed by OnNewRecord
    // when it is inserted.
    UPD_RestricaoSIFCliente.ModifySQL().SetText(kTag + u" UPDATE KORVA_VEN.RESTRICAO_SIF_CLIENTE SET CODIGO_SIF = CAST(:CODIGO_SIF AS bigint)\n"
                                                       " WHERE ID_RESTRICAO_SIF_CLIENTE = :OLD_ID_RESTRICAO_SIF_CLIENTE"_s);
    UPD_RestricaoSIFCliente.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_VEN.RESTRICAO_SIF_CLIENTE"
                                                       " WHERE ID_RESTRICAO_SIF_CLIENTE = :OLD_ID_RESTRICAO_SIF_CLIENTE"_s);
    Q_RestricaoSIFCliente.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(c.qryCliente, "CODIGO_CLIENTE"));
        Campo(q, "ID_RESTRICAO_SIF_CLIENTE").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_RESTRICAO_SIF_CLIENTE"_s));
        // Taken from the current row of Q_Cliente_Linha, so that query must stand on the line
        // shown in the dialog whenever a number is appended.
        Campo(q, "ID_LINHA_CLIENTE").SetValue(Valor(Q_Cliente_Linha, "ID_LINHA_CLIENTE"));
    };
    Q_RestricaoSIFCliente.BeforePost = [](db::DataSet& q) {
        // A cell holding only spaces counts as empty. The exception leaves Post before the row is
        // accepted, so AfterPost does not run and nothing is written; the user has already seen
        // the reason.
        if (Campo(q, "CODIGO_SIF").AsString().trimmed().isEmpty()) {
            ui::Dialogs::MessageDlg(u"Atenção! É necessário informar o Código SIF."_s, ui::MsgDlgType::Error, ui::mbOK);
            throw platform::Abort();
        }
    };
    // With cached updates a post reaches only the local cache. This hook sends the row on,
    // otherwise it would be lost when abreSIF or the dialog's destructor closes the query.
    Q_RestricaoSIFCliente.AfterPost = [this](db::DataSet&) { escreve(Q_RestricaoSIFCliente); };
    // A number given in the grid is posted as soon as the cell is written.
    Q_RestricaoSIFCliente.AfterOpen = [this](db::DataSet& q) {
        Campo(q, "CODIGO_SIF").OnChange = [this](db::Field&) {
            // The post waits for the next turn of the event loop, because posting here would run
            // inside the very change that is still setting the field. By then OnColExit or a
            // button may have posted the row, hence the test for Editando. The grid is the context
            // object, so the call is dropped if the grid is gone, and guarded keeps an Abort from
            // BeforePost out of Qt's event loop.
            QTimer::singleShot(0, DBGrid_Linha, [this] {
                if (Editando(Q_RestricaoSIFCliente)) ui::guarded([this] { Q_RestricaoSIFCliente.Post(); });
            });
        };
    };

    Linhas = paginas->AddSheet(u"Linhas"_s, u"Preferências por Linha de Produto"_s);
    DBGrid_Linha = GradeDaPagina(Linhas, &DS_Cliente_Linha, u"DBGrid_Linha"_s,
                                 {{u"CODIGO_LINHA"_s, u"Linha"_s, 70}, {u"DESCRICAO"_s, u"Descrição"_s, 220},
                                  {u"LIMITE_DATA_PRODUCAO"_s, u"Dias Máximo Produção Aceito"_s, 160},
                                  {u"SIF_BLOQUEADO"_s, u"SIFs não permitidos"_s, 200}});
    ListaLinhas = new ListaDependente(Linhas, DBGrid_Linha, Q_Cliente_Linha,
                                      {.sufixo = u"_linha"_s, .sufixoMenu = u"11"_s, .atalhoModifica = {}, .atalhoExclui = u"Ctrl+Del"_s});
    ListaLinhas->Adiciona->setObjectName(u"B_Adiciona_linha"_s);
    ListaLinhas->Modifica->setObjectName(u"b_modifica_linha"_s);
    ListaLinhas->Exclui->setObjectName(u"B_Exclui_Linha"_s);
    ListaLinhas->Adiciona1->setObjectName(u"Adiciona6"_s);
    ListaLinhas->Modifica1->setObjectName(u"Modifica10"_s);
    ListaLinhas->Exclui1->setObjectName(u"Exclui6"_s);
    // The rows carry the customer's code, so the customer has to be stored first. The answer of
    // GravaClienteAntes goes back to the list unchanged, unlike in the occurrences list, which
    // goes on in any case.
    ListaLinhas->GravaPai = [this] { return GravaClienteAntes(c, false); };
    ListaLinhas->AbreRegistro = [this](bool novo) {
        // The reopening sits in a destructor so that it follows both a normal close and an
        // exception. It is declared before comDialogo is called, so it runs after the dialog has
        // been released. It is needed because SIF_BLOQUEADO and the position by line code come
        // only from the SELECT.
        struct Reabre {
            AbaLinhas& a;
            ~Reabre() { a.AbreLinhas(); }
        } reabre{*this};
        comDialogo<TF_Entidade2_ClienteLinha>(c, [&](TF_Entidade2_ClienteLinha& d) {
            if (novo) d.NovoRegistro(Q_Cliente_Linha);
            else d.AlteraRegistro(Q_Cliente_Linha);
        });
    };
    // The line's SIF numbers go with it, in the same write.
    ListaLinhas->ExcluiRegistro = [this](db::Query& q) {
        // Delete only marks the row in the cache; escreve then sends the DELETE. Leaving escreve
        // out would make the line vanish from the grid and come back at the next opening.
        q.Delete();
        escreve(q);
    };
    // This relies on GradeDaPagina having given the page a QHBoxLayout. With another kind of
    // layout the cast would give null and the buttons could not be added.
    qobject_cast<QHBoxLayout*>(Linhas->layout())->addLayout(ListaLinhas->botoes());

    // The column name default is a reserved word in SQL, so it is quoted here and in the
    // statements below. DESCRICAO_DEFAULT is 'Sim' for 1 and null otherwise, and the left join
    // keeps a row listed even when its category is not found.
    Q_Categoria_Pedido_Cliente.SQL().SetText(kTag + u" SELECT CP.ID_CATEGORIA_PEDIDO_CLIENTE, CP.CODIGO_CLIENTE,"
                                                    " CP.SEQUENCIAL_CATEGORIA_PEDIDO, CP.\"default\",\n"
                                                    "       CASE CP.\"default\" WHEN 1 THEN 'Sim' END DESCRICAO_DEFAULT, C.DESCRICAO\n"
                                                    "  FROM KORVA_VEN.CATEGORIA_PEDIDO_CLIENTE CP\n"
                                                    "  LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO C"
                                                    " ON C.SEQUENCIAL_CATEGORIA_PEDIDO = CP.SEQUENCIAL_CATEGORIA_PEDIDO\n"
                                                    " WHERE CP.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                                                    " ORDER BY CP.ID_CATEGORIA_PEDIDO_CLIENTE"_s);
    Q_Categoria_Pedido_Cliente.SetCachedUpdates(true);
    Q_Categoria_Pedido_Cliente.SetUpdateObject(&Upd_Categoria_Pedido_Cliente);
    Upd_Categoria_Pedido_Cliente.InsertSQL().SetText(kTag + u" INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO_CLIENTE (ID_CATEGORIA_PEDIDO_CLIENTE,"
                                                            " CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_PEDIDO, \"default\")\n"
                                                            "VALUES (:ID_CATEGORIA_PEDIDO_CLIENTE, :CODIGO_CLIENTE,"
                                                            " :SEQUENCIAL_CATEGORIA_PEDIDO, :default)"_s);
    Upd_Categoria_Pedido_Cliente.ModifySQL().SetText(kTag + u" UPDATE KORVA_VEN.CATEGORIA_PEDIDO_CLIENTE SET CODIGO_CLIENTE = :CODIGO_CLIENTE,"
                                                            " SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO,"
                                                            " \"default\" = :default\n"
                                                            " WHERE ID_CATEGORIA_PEDIDO_CLIENTE = :OLD_ID_CATEGORIA_PEDIDO_CLIENTE"_s);
    Upd_Categoria_Pedido_Cliente.DeleteSQL().SetText(kTag + u" DELETE FROM KORVA_VEN.CATEGORIA_PEDIDO_CLIENTE"
                                                            " WHERE ID_CATEGORIA_PEDIDO_CLIENTE = :OLD_ID_CATEGORIA_PEDIDO_CLIENTE"_s);
    Q_Categoria_Pedido_Cliente.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "CODIGO_CLIENTE").SetValue(Valor(c.qryCliente, "CODIGO_CLIENTE"));
        Campo(q, "ID_CATEGORIA_PEDIDO_CLIENTE").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_CATEGORIA_PEDIDO_CLIENTE"_s));
        // Starts as 0 because the check box of the dialog knows the values 1 and 0, and BeforePost
        // tests for the same two.
        Campo(q, "default").SetAsInteger(0);
    };
    Q_Categoria_Pedido_Cliente.BeforePost = [](db::DataSet& q) {
        db::Field& categoria = Campo(q, "SEQUENCIAL_CATEGORIA_PEDIDO");
        // The category must be active only when it is being chosen, that is on a new row or when
        // the code has changed. If category 5 was switched off later, a row that already has it
        // can still get its default mark: the value and the old value are both 5, so the test is
        // skipped.
        if ((q.State() == db::DataSetState::Insert || categoria.Value() != categoria.OldValue()) &&
            !CategoriaPedidoAtiva(categoria.AsFloat())) {
            // The global pointer is null when no category dialog is alive. The focus is moved
            // before the throw, since nothing after it would run.
            if (F_Entidade2_ClienteCateg) F_Entidade2_ClienteCateg->FocaCategoria();
            throw platform::Abort();
        }
        // The description and the 'Sim' mark come from the SELECT, and the list's hook does not
        // reopen this query after the dialog. They are therefore filled in by hand, following the
        // same rule as the CASE: 1 gives 'Sim', 0 gives null.
        Campo(q, "DESCRICAO").SetValue(RetornaCampo(u"KORVA_VEN.CATEGORIA_PEDIDO"_s, u"DESCRICAO"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, {},
                                                    categoria.Value()));
        const int padrao = Campo(q, "default").AsInteger();
        if (padrao == 1) Campo(q, "DESCRICAO_DEFAULT").SetAsString(u"Sim"_s);
        else if (padrao == 0) Campo(q, "DESCRICAO_DEFAULT").Clear();
    };

    TabSheet3 = paginas->AddSheet(u"TabSheet3"_s, u"Categoria Pedido"_s);
    DBGrid14 = GradeDaPagina(TabSheet3, &DS_Categoria_Pedido_Cliente, u"DBGrid14"_s,
                             {{u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"Código"_s, 70}, {u"DESCRICAO"_s, u"Descrição"_s, 240},
                              {u"DESCRICAO_DEFAULT"_s, u"Padrão"_s, 70}});
    Categorias = new ListaDependente(TabSheet3, DBGrid14, Q_Categoria_Pedido_Cliente,
                                     {.sufixo = u"Categoria"_s, .sufixoMenu = u"15"_s, .atalhoModifica = {}, .atalhoExclui = u"Ctrl+Del"_s,
                                      .pergunta = {}});
    Categorias->Adiciona->setObjectName(u"B_AdicionaCategoria"_s);
    Categorias->Modifica->setObjectName(u"B_ModificaCategoria"_s);
    Categorias->Exclui->setObjectName(u"B_ExcluiCategoria"_s);
    // Its menu adds and deletes; modifying is the button's and the double click's.
    Categorias->Adiciona1->setObjectName(u"MenuItem13"_s);
    Categorias->Exclui1->setObjectName(u"MenuItem14"_s);
    Categorias->Modifica1->setVisible(false);
    Categorias->GravaPai = [this] { return GravaClienteAntes(c, false); };
    Categorias->AbreRegistro = [this](bool novo) {
        comDialogo<TF_Entidade2_ClienteCateg>(c, [&](TF_Entidade2_ClienteCateg& d) {
            if (novo) d.NovoRegistro(Q_Categoria_Pedido_Cliente);
            else d.AlteraRegistro(Q_Categoria_Pedido_Cliente);
        });
    };
    Categorias->ExcluiListaVazia = [] { semRegistro(); };
    Categorias->ExcluiRegistro = [this](db::Query& q) {
        // The query is handed to the ExcluiRegistro of a dialog made for the purpose, instead of
        // calling Delete and escreve here as the line list does.
        comDialogo<TF_Entidade2_ClienteCateg>(c, [&](TF_Entidade2_ClienteCateg& d) { d.ExcluiRegistro(q, true); });
    };
    qobject_cast<QHBoxLayout*>(TabSheet3->layout())->addLayout(Categorias->botoes());
}

AbaLinhas::~AbaLinhas()
{
    // The queries are closed in the body, while the data sources and update objects are still
    // alive, since members are destroyed after it. The SIF list goes before the line list it
    // depends on.
    Q_RestricaoSIFCliente.Close();
    Q_Cliente_Linha.Close();
    Q_Categoria_Pedido_Cliente.Close();
}

void AbaLinhas::escreve(db::Query& q)
{
    // The pending changes of the query are applied in one transaction. CommitUpdates is reached
    // only if that did not throw, so a failed write is not taken as done.
    ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
    q.CommitUpdates();
}

void AbaLinhas::AbreLinhas()
{
    Q_Cliente_Linha.Close();
    // A customer without a code gives a null parameter. CODIGO_CLIENTE = NULL matches no row, so
    // the list opens empty but active.
    Q_Cliente_Linha.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c.CodigoCliente() ? QVariant(c.CodigoCliente()) : QVariant());
    Q_Cliente_Linha.Open();
}

// Loads both tabs for the customer on the form. The SIF query is left alone: it belongs to one
// line and is opened by abreSIF when the dialog is shown.
void AbaLinhas::Abre()
{
    AbreLinhas();
    Q_Categoria_Pedido_Cliente.Close();
    Q_Categoria_Pedido_Cliente.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c.CodigoCliente() ? QVariant(c.CodigoCliente()) : QVariant());
    Q_Categoria_Pedido_Cliente.Open();
}

// ---- the line dialog ---------------------------------------------------------------------

bool TF_Entidade2_ClienteLinha::eventFilter(QObject* watched, QEvent* e)
{
    // The base watches its controls from its own construction on, before the fields exist.
    if (Campos && watched == Campos->controle(u"dbLimiteProducao"_s) && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3) {
        // With the search button disabled F3 does nothing, but the key is still consumed, so
        // neither the base nor the edit acts on it. The search runs under guarded because an
        // exception must not leave a Qt event handler.
        if (Linha->Botao->isEnabled()) ui::guarded([this] { Linha->Pesquisa(); });
        return true;
    }
    return TF_DetailGrid5::eventFilter(watched, e);
}

TF_Entidade2_ClienteLinha* F_Entidade2_ClienteLinha = nullptr;

// The queries come from cliente.Abas->Linhas, which is dereferenced here, so the tabs must be
// built before this dialog. Its fields are bound to the tab's own data sources and show whatever
// row is current there.
TF_Entidade2_ClienteLinha::TF_Entidade2_ClienteLinha(TF_Entidade2_Cliente& cliente) : TF_DetailGrid5(&cliente), a_(*cliente.Abas->Linhas)
{
    setObjectName(u"F_Entidade2_ClienteLinha"_s);
    SetCaption(u"Preferências por Linha de Produto"_s);
    F_Entidade2_ClienteLinha = this;
    auto* topo = new QWidget(Client());
    ClientLayout()->addWidget(topo);
    Campos = std::make_unique<LinhasCampos>(topo, &a_.DS_Cliente_Linha, std::initializer_list<CampoTela>{
        {.rotulo = u"Linha"_s, .campo = u"CODIGO_LINHA"_s, .tipo = TipoCampo::Codigo, .nome = u"dbCodigoLinha"_s, .largura = 80,
         .codigo = {.pesquisar = [this] { return pesquisaLinha(); }, .aoSair = [this](CampoCodificado&) { dbCodigoLinhaExit(); },
                    .nomeBotao = u"psqLinha"_s, .nomeDescricao = u"dbLbDescricao"_s}},
        {.rotulo = u"Dias máximo produção aceito"_s, .campo = u"LIMITE_DATA_PRODUCAO"_s, .nome = u"dbLimiteProducao"_s, .largura = 80},
    });
    Linha = Campos->codificado(u"dbCodigoLinha"_s);
    if (auto* x = dynamic_cast<ui::ExitControl*>(Campos->controle(u"dbLimiteProducao"_s))) x->OnExit = [this](QObject*) { dbCodigoLinhaExit(); };
    // F3 in the limit searches the line too.
    Campos->controle(u"dbLimiteProducao"_s)->installEventFilter(this);

    auto* grupo = new ui::GroupBox(u"Restrição SIF"_s, Client());
    ClientLayout()->addWidget(grupo, 1);
    auto* h = new QHBoxLayout(grupo);
    GridSIF = new ui::DBGrid(grupo);
    GridSIF->setObjectName(u"GridSIF"_s);
    GridSIF->SetDataSource(&a_.DS_RestricaoSIFCliente);
    ui::GridColumn sif{u"CODIGO_SIF"_s, u"SIF não Permitido (Lista Negra)"_s, 220};
    sif.Stretch = true;
    GridSIF->SetColumns({sif});
    GridSIF->SetCellNavigation(true);
    // A changed cell is posted at once.
    GridSIF->OnColExit = [this](ui::DBGrid&, int) {
        if (Editando(a_.Q_RestricaoSIFCliente)) a_.Q_RestricaoSIFCliente.Post();
    };
    h->addWidget(GridSIF, 1);
    auto* b = new QVBoxLayout;
    b_addRestricao = Botao(grupo, u"b_addRestricao"_s, u"&Adiciona"_s, u"adiciona"_s, 100);
    b_ExcluiRestricao = Botao(grupo, u"b_ExcluiRestricao"_s, u"&Exclui"_s, u"exclui"_s, 100);
    b->addWidget(b_addRestricao);
    b->addWidget(b_ExcluiRestricao);
    b->addStretch(1);
    h->addLayout(b);
    b_addRestricao->OnClick = [this](QObject*) { b_addRestricaoClick(); };
    b_ExcluiRestricao->OnClick = [this](QObject*) { b_ExcluiRestricaoClick(); };
    // A SIF number is changed directly in its grid cell, so the modify entry has no action to
    // offer here.
    Modifica1->setVisible(false);
    Modifica1->setEnabled(false);
    // The menu goes through the buttons' Click, so both ways lead to the same handlers and to the
    // same test for a disabled button.
    Adiciona1->OnClick = [this](QObject*) { b_addRestricao->Click(); };
    Exclui1->OnClick = [this](QObject*) { b_ExcluiRestricao->Click(); };
    FirstTabField = Linha->Edit;
    resize(560, 380);
}

TF_Entidade2_ClienteLinha::~TF_Entidade2_ClienteLinha()
{
    // The query belongs to the tab and lives on after the dialog, so it is closed here; otherwise
    // the numbers of this line would stay open in it until the next dialog. The global pointer is
    // cleared only if it still points to this form.
    a_.Q_RestricaoSIFCliente.Close();
    if (F_Entidade2_ClienteLinha == this) F_Entidade2_ClienteLinha = nullptr;
}

QVariant TF_Entidade2_ClienteLinha::pesquisaLinha()
{
    Linha->Edit->setFocus(Qt::OtherFocusReason);
    // Lines the customer already has are left out of the choice by NOT EXISTS. A null result is
    // returned as null and not as empty text, so the caller can tell that nothing was picked.
    const QVariant v = PesquisaCodigo5(kTag + u" SELECT L.CODIGO_LINHA \"Linha\", L.DESCRICAO \"Descrição\" FROM KORVA_VEN.LINHA L\n"
                                              " WHERE NOT EXISTS (SELECT 1 FROM KORVA_VEN.LINHA_CLIENTE LC"
                                              " WHERE LC.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA AND LC.CODIGO_CLIENTE = :CODIGO_CLIENTE)\n"
                                              " ORDER BY codigo_linha"_s,
                                       1, 2, Operador::Contendo, {}, {{u"CODIGO_CLIENTE"_s, a_.c.CodigoCliente()}});
    return v.isNull() ? v : QVariant(v.toString());
}

void TF_Entidade2_ClienteLinha::dbCodigoLinhaExit()
{
    auto& q = a_.Q_Cliente_Linha;
    // Outside insert or edit, leaving the field must not touch the row, so nothing is looked up.
    if (!Editando(q)) return;
    const QString codigo = Linha->Edit->text().trimmed();
    // An empty code is accepted on leaving. The key is cleared with the description, or the row
    // would keep pointing to the line that was typed before.
    if (codigo.isEmpty()) {
        Campo(q, "DESCRICAO").Clear();
        Campo(q, "SEQUENCIAL_LINHA").Clear();
        Linha->Descricao->SetCaption({});
        return;
    }
    db::Query l;
    l.SQL().SetText(u"SELECT DESCRICAO, SEQUENCIAL_LINHA FROM KORVA_VEN.LINHA WHERE CODIGO_LINHA = :CODIGO"_s);
    l.ParamByName(u"CODIGO"_s).SetAsString(codigo);
    l.Open();
    // For a known code both the description and the key are set and the label shows the text. For
    // an unknown one the description becomes null, the key is not touched, the label goes blank
    // and the branch below refuses the code.
    Campo(q, "DESCRICAO").SetValue(l.IsEmpty() ? QVariant() : Valor(l, "DESCRICAO"));
    if (!l.IsEmpty()) Campo(q, "SEQUENCIAL_LINHA").SetValue(Valor(l, "SEQUENCIAL_LINHA"));
    Linha->Descricao->SetCaption(Campo(q, "DESCRICAO").AsString());
    if (Campo(q, "DESCRICAO").AsString().isEmpty()) {
        ui::Dialogs::MessageBox(u"Linha não cadastrada!"_s, u".:: Advertência ::."_s, ui::MB_OK | ui::MB_ICONWARNING);
        Linha->Edit->setFocus(Qt::OtherFocusReason);
        // The exception stops whatever was running the exit step. In gravaLinha, for instance,
        // neither Grava nor the work on the SIF list is reached with a refused code.
        throw platform::Abort();
    }
}

void TF_Entidade2_ClienteLinha::FormShow()
{
    TF_DetailGrid5::FormShow();
    // The label is not bound to the row, so it is filled by hand. Both this and abreSIF read the
    // current line, which must therefore be in place when the form is shown.
    Linha->Descricao->SetCaption(Campo(a_.Q_Cliente_Linha, "DESCRICAO").AsString());
    abreSIF();
}

void TF_Entidade2_ClienteLinha::abreSIF()
{
    auto& s = a_.Q_RestricaoSIFCliente;
    s.Close();
    // A new line already has its id from the sequence but no numbers stored under it, so the list
    // opens empty and ready to receive them.
    s.ParamByName(u"ID_LINHA_CLIENTE"_s).SetValue(Valor(a_.Q_Cliente_Linha, "ID_LINHA_CLIENTE"));
    s.Open();
}

// A line being edited is saved (and committed) first; it stays open in edit.
void TF_Entidade2_ClienteLinha::gravaLinha()
{
    auto& q = a_.Q_Cliente_Linha;
    if (!Editando(q)) return;
    // The exit step of the focused control comes first, so that a code just typed is checked and
    // is in the row before it is saved. Altera puts the line back in edit, since the user is still
    // in the dialog. A line that is not being edited has nothing to save.
    ExecutaOnExit();
    Grava();
    Altera();
}

void TF_Entidade2_ClienteLinha::b_addRestricaoClick()
{
    if (!b_addRestricao->isEnabled()) return;
    auto& s = a_.Q_RestricaoSIFCliente;
    // A new row left empty is refused before the line is saved (which would
    // drop it as an untouched row).
    if (s.State() == platform::db::DataSetState::Insert && !s.Modified()) s.Post();
    // The order matters: the SIF row refers to the line, so the line is stored before a number
    // still being typed is posted and written by AfterPost. Only then is the next empty row
    // appended, with its own id.
    gravaLinha();
    if (Editando(s)) s.Post();
    s.Append();
    if (GridSIF->isEnabled() && GridSIF->isVisible()) GridSIF->setFocus(Qt::OtherFocusReason);
}

void TF_Entidade2_ClienteLinha::b_ExcluiRestricaoClick()
{
    if (!b_ExcluiRestricao->isEnabled()) return;
    auto& s = a_.Q_RestricaoSIFCliente;
    if (s.IsEmpty()) {
        semRegistro();
        return;
    }
    gravaLinha();
    // AfterPost does not run for a deletion, so escreve is called here to send it. The line is
    // saved first, as it is before adding.
    s.Delete();
    a_.escreve(s);
}

// ---- the category dialog -----------------------------------------------------------------

TF_Entidade2_ClienteCateg* F_Entidade2_ClienteCateg = nullptr;

TF_Entidade2_ClienteCateg::TF_Entidade2_ClienteCateg(TF_Entidade2_Cliente& cliente) : TF_DetailGrid5(&cliente), a_(*cliente.Abas->Linhas)
{
    setObjectName(u"F_Entidade2_ClienteCateg"_s);
    SetCaption(u"Categorias do Cliente"_s);
    F_Entidade2_ClienteCateg = this;
    Campos = std::make_unique<LinhasCampos>(Client(), &a_.DS_Categoria_Pedido_Cliente, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, .tipo = TipoCampo::Codigo, .nome = u"dbSequencialCateg"_s,
         .largura = 80,
         .codigo = {.pesquisar = [this] {
                        Categoria->Edit->setFocus(Qt::OtherFocusReason);
                        // Offers only active categories that the customer does not have yet. Here
                        // a focus on the code field comes first, so the chosen code is checked
                        // when the user leaves it.
                        return PesquisaCodigo5(u"SELECT /*PRG #7832*/ C.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", C.DESCRICAO \"Descrição\""
                                               " FROM KORVA_VEN.CATEGORIA_PEDIDO C WHERE C.ativa = 1 AND NOT EXISTS (SELECT 1"
                                               " FROM KORVA_VEN.CATEGORIA_PEDIDO_CLIENTE CP WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO ="
                                               " C.SEQUENCIAL_CATEGORIA_PEDIDO AND CP.CODIGO_CLIENTE = :CODIGO_CLIENTE)"_s,
                                               1, 2, Operador::Contendo, {}, {{u"CODIGO_CLIENTE"_s, a_.c.CodigoCliente()}});
                    },
                    .aoSair = [this](CampoCodificado&) { dbSequencialCategExit(); }, .nomeBotao = u"psqCategoria"_s,
                    .nomeDescricao = u"dbLbDescricao"_s}},
        {.rotulo = u"Categoria Padrão"_s, .campo = u"default"_s, .tipo = TipoCampo::Marca, .nome = u"ckDefault"_s,
         .valores = {u"1"_s, u"0"_s}},
    });
    Categoria = Campos->codificado(u"dbSequencialCateg"_s);
    FirstTabField = Categoria->Edit;
    resize(460, 170);
}

TF_Entidade2_ClienteCateg::~TF_Entidade2_ClienteCateg()
{
    if (F_Entidade2_ClienteCateg == this) F_Entidade2_ClienteCateg = nullptr;
}

void TF_Entidade2_ClienteCateg::FocaCategoria()
{
    // BeforePost calls this just before it refuses a category, to leave the user on the field to
    // correct. A hidden or disabled control is skipped.
    if (Categoria->Edit->isEnabled() && Categoria->Edit->isVisible()) Categoria->Edit->setFocus(Qt::OtherFocusReason);
}

void TF_Entidade2_ClienteCateg::dbSequencialCategExit()
{
    auto& q = a_.Q_Categoria_Pedido_Cliente;
    const QString codigo = Categoria->Edit->text().trimmed();
    // The look-up accepts only active categories, so an empty, unknown or inactive code just gives
    // a blank description. Unlike the line dialog nothing is thrown here; the refusal comes from
    // BeforePost when the row is posted.
    const QVariant d = codigo.isEmpty() ? QVariant()
                                        : RetornaCampo(u"KORVA_VEN.CATEGORIA_PEDIDO"_s, u"DESCRICAO"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s,
                                                       u"ativa = 1"_s, codigo);
    if (Editando(q)) Campo(q, "DESCRICAO").SetValue(d);
    Categoria->Descricao->SetCaption(d.toString());
}

void TF_Entidade2_ClienteCateg::FormShow()
{
    TF_DetailGrid5::FormShow();
    // Uses the description read with the row, not a new look-up, so a category that has since
    // become inactive still shows its name.
    Categoria->Descricao->SetCaption(Campo(a_.Q_Categoria_Pedido_Cliente, "DESCRICAO").AsString());
}

} // namespace korva::partners
