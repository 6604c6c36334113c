// The carrier's detail lists: the purchase-freight apportionment and the
// sales-freight methods (typed in their grids), the CT-e series per company
// (a dialog) and the MDF-e series (typed in their grid) over one table, the
// insurance policies and the tax clearance certificates (dialogs). Every
// write stays in the partner form's transaction.
#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "framework/OperadorPesquisa.h"
#include "partners/carriers/Entidade2Transportadora.h"
#include "partners/customers/Entidade2ClienteRegistros.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Sets up the queries, write statements, grids and buttons of the carrier's detail lists and runs
// their checks. Every list hangs on SEQUENCIAL_TRANSPORTADORA, so the carrier has to be stored
// before a row is added, and GravaTransportadoraAntes sees to that. Rows typed in a grid pass the
// query's BeforePost and are then written by aplica, while dialog rows are saved by the dialog's
// own B_GravaClick. The two series lists read the same table rows, so a change in one is followed
// by reopening the other. The dialogs register themselves in these globals, through which the
// checks find the control to focus.
TF_Entidade2_Transportadora_Serie* F_Entidade2_Transportadora_Serie = nullptr;
TF_Entidade2_Transportadora_Seguro* F_Entidade2_Transportadora_Seguro = nullptr;
TF_Entidade2_Transportadora_CND* F_Entidade2_Transportadora_CND = nullptr;

namespace {

const QString kTag = u"/*PRG # 6003*/"_s;

// Platform Abort is the silent way out: the user has already read the message, and throwing from a
// BeforePost stops the post. Callers that can go on, such as postaPendentes, catch Abort alone and
// let other errors through.
[[noreturn]] void recusa(const QString& m, ui::MsgDlgType tipo = ui::MsgDlgType::Warning)
{
    ui::Dialogs::MessageDlg(m, tipo, ui::mbOK);
    throw platform::Abort();
}

// A "0" counts as empty beside null and blanks, which suits ids where 0 means none. It applies
// equally to the series tested with it: a series of "0" is taken as not filled in.
bool vazio(const db::DataSet& q, const char* c)
{
    const QString t = Campo(q, c).AsString().trimmed();
    return t.isEmpty() || t == u"0"_s;
}

// Post and Delete on a list are followed by this call, which sends the list's pending changes to
// the database. It goes through the query's own database, so it joins the connection the list was
// read from.
void aplica(db::Query& q)
{
    ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
}

// A record dialog's save commits the partner form's transaction; the work
// that follows goes on in a new one, as the partner form expects.
void continuaTransacao()
{
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    // A dialog closed without ending the transaction leaves it open, and then nothing is started.
    if (!base.InTransaction()) base.StartTransaction();
}

// A check of a dialog's row: the warning, its control focused, the post refused.
[[noreturn]] void recusaDialogo(TF_DetailGrid5* d, framework::LinhasCampos* campos, const QString& m, const char* edit)
{
    ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Warning, ui::mbOK);
    // A row can be posted with no dialog open; then d is null and the message is all the user
    // gets. A control that is hidden, disabled or already focused is left alone. The name passed
    // as edit is the one given in the dialog's field list.
    if (d && campos)
        if (QWidget* w = campos->controle(QString::fromLatin1(edit)); w && !w->hasFocus() && w->isVisible() && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
    throw platform::Abort();
}

// A record dialog of the carrier on a new (or the current) row of its list.
template <class Dialogo>
void abreRegistro(TF_Entidade2_Transportadora& t, db::Query& q, bool novo)
{
    auto* d = ui::Form::Create<Dialogo>(t);
    ui::FreeAtExit libera(d);
    // Declared after libera, so it is destroyed first: the transaction is running again before the
    // dialog is freed. Being a destructor, it also does its work when the dialog ends in an
    // exception.
    struct Continua {
        ~Continua() { continuaTransacao(); }
    } continua;
    if (novo) d->NovoRegistro(q);
    else d->AlteraRegistro(q);
}

// The server's date, not the workstation's; the null time makes it midnight, so default dates
// carry no hour.
QDateTime hoje() { return QDateTime(DataHoraServidor().date(), QTime()); }

// Both series lists use this text, each with its own query and write statements. One row per
// company carries the CT-e series and the MDF-e series together, which is why deleting in one list
// must look at the columns of the other.
const QString kSqlSeries =
    u" SELECT C.SEQUENCIAL_TRANSPORTADORA_CTE, C.SEQUENCIAL_TRANSPORTADORA, C.CODIGO_EMPRESA, E.RAZAO_SOCIAL,"
    " C.SERIE_TRANSPORTE, C.SERIE_TRANSPORTE_FORA_ESTADO, C.SERIE_MDFE\n"
    "  FROM KORVA_VEN.TRANSPORTADORA_CTE C\n"
    "  JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = C.SEQUENCIAL_TRANSPORTADORA\n"
    "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    " WHERE C.SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA ORDER BY C.SEQUENCIAL_TRANSPORTADORA_CTE"_s;

} // namespace

// ---- saving the carrier before a detail row -------------------------------------------------

bool TF_Entidade2_Transportadora::GravaTransportadoraAntes()
{
    db::Query& q = QryTransportadora;
    // A carrier that is not being edited has nothing to save, and the caller may go on at once.
    if (!Editando(q)) return true;
    // Taking the focus away first makes the control in use lose it before the post, so its exit
    // handling is not left for later.
    SetActiveControl(nullptr);
    try {
        // A new carrier is not simply posted: VinculaPapelEntidade takes over the insertion of the
        // role. An Abort from either way becomes false, and the caller gives up its detail row;
        // other errors travel on.
        if (q.State() == db::DataSetState::Insert) VinculaPapelEntidade();
        else q.Post();
    } catch (const platform::Abort&) {
        return false;
    }
    // The save ended the edit state, but the user is still working on the form, so the carrier is
    // put back into edit.
    if (!Editando(q) && !q.IsEmpty()) q.Edit();
    return true;
}

void TF_Entidade2_Transportadora::abreListas()
{
    // The key is read once and given to each list after closing it, so that no list keeps showing
    // the rows of the previous carrier. With a null key the lists open empty, since an SQL
    // comparison with null matches nothing.
    const QVariant seq = Valor(QryTransportadora, "SEQUENCIAL_TRANSPORTADORA");
    for (db::Query* l : {&Q_Rateio_Frete_Compra, &Q_Transportadora_Frete_Venda, &qryTransportadora_Seguro,
                         &qryTransportadora_Serie, &qryCND}) {
        l->Close();
        l->ParamByName(u"SEQUENCIAL_TRANSPORTADORA"_s).SetValue(seq);
        l->Open();
    }
    // Read again with the lists: PermiteSeguro answers from this row, without going to the
    // database itself.
    Q_PermissaoFuncionario.Close();
    Q_PermissaoFuncionario.Open();
    abreSerieEmpresa();
}

void TF_Entidade2_Transportadora::postaPendentes()
{
    // The two lists typed directly in their grids can be left with a half-finished row. It is
    // posted if its checks accept it; if they refuse, the row is cancelled, so no list stays in
    // edit after this call.
    for (db::Query* l : {&Q_Rateio_Frete_Compra, &Q_Transportadora_Frete_Venda}) {
        if (!Editando(*l)) continue;
        try {
            l->Post();
        } catch (const platform::Abort&) {
            l->Cancel();
        }
    }
}

// ---- purchase-freight apportionment -------------------------------------------------------------

void TF_Entidade2_Transportadora::criaRateio(QWidget* pai, QBoxLayout* v)
{
    db::Query& q = Q_Rateio_Frete_Compra;
    // The species are outer joined, since a row may name one, both or none. The table stores their
    // ids, while the grid shows and takes the codes CODIGO_ESPECIE1 and CODIGO_ESPECIE2.
    q.SQL().SetText(kTag + u" SELECT R.ID_RATEIO_VALOR_FRETE_COMPRA, R.SEQUENCIAL_TRANSPORTADORA, R.CODIGO_EMPRESA, R.PERCENTUAL1,"
                           " R.ESPECIE1, E1.CODIGO_ESPECIE CODIGO_ESPECIE1, R.PERCENTUAL2, R.ESPECIE2, E2.CODIGO_ESPECIE CODIGO_ESPECIE2\n"
                           "  FROM KORVA_VEN.RATEIO_VALOR_FRETE_COMPRA R\n"
                           "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E1 ON E1.SEQUENCIAL_ESPECIE_TITULO = R.ESPECIE1\n"
                           "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E2 ON E2.SEQUENCIAL_ESPECIE_TITULO = R.ESPECIE2\n"
                           " WHERE R.SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA ORDER BY R.ID_RATEIO_VALOR_FRETE_COMPRA"_s);
    // The two species codes are left out on purpose: they belong to the joined table, and only
    // their ids are written here.
    DeclaraEscrita(q, Upd_Rateio_Frete_Compra, kTag, u"KORVA_VEN.RATEIO_VALOR_FRETE_COMPRA"_s,
                   {u"ID_RATEIO_VALOR_FRETE_COMPRA"_s, u"SEQUENCIAL_TRANSPORTADORA"_s, u"CODIGO_EMPRESA"_s, u"PERCENTUAL1"_s,
                    u"ESPECIE1"_s, u"PERCENTUAL2"_s, u"ESPECIE2"_s});
    q.AfterOpen = [](db::DataSet& d) {
        for (const char* c : {"PERCENTUAL1", "PERCENTUAL2"}) Campo(d, c).DisplayFormat = u"0.###"_s;
    };
    // A first row typed into the list of a carrier not yet stored stores it first.
    q.BeforeInsert = [this](db::DataSet&) {
        // A refused carrier aborts the insertion as well, so the list never holds a row whose
        // carrier failed its checks at this point.
        if (QryTransportadora.State() == db::DataSetState::Insert && !GravaTransportadoraAntes()) throw platform::Abort();
    };
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "ID_RATEIO_VALOR_FRETE_COMPRA").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_RATEIO_VALOR_FRETE_COMPRA"_s));
        Campo(d, "SEQUENCIAL_TRANSPORTADORA").SetValue(Valor(QryTransportadora, "SEQUENCIAL_TRANSPORTADORA"));
        // A new row starts with the whole value on the first species. To split it 70 and 30, the
        // first percentage has to come down, as 100 plus 30 would be refused at the post.
        Campo(d, "PERCENTUAL1").SetAsFloat(100);
        Campo(d, "PERCENTUAL2").SetAsFloat(0);
    };
    q.BeforePost = [this](db::DataSet&) { rateioAntesDeGravar(); };
    // Written as soon as the row is posted, which makes the row part of the partner's transaction
    // without waiting for the form's save.
    q.AfterPost = [](db::DataSet& d) { aplica(static_cast<db::Query&>(d)); };

    auto* gb = new ui::GroupBox(u"Rateio Valores do Frete sobre Compras"_s, pai);
    gb->setObjectName(u"gbRateio"_s);
    // The order of these columns is a contract: the handlers below and rateioSaiColuna address the
    // species codes as columns 2 and 4, and rateioAntesDeGravar sends the user back to 0, 2 or 4.
    // Moving a column means changing all of them.
    gridRateio = GradeLista(gb, u"gridRateio"_s, &DS_Rateio_Frete_Compra,
                            {{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70}, {u"PERCENTUAL1"_s, u"% "_s, 70},
                             {u"CODIGO_ESPECIE1"_s, u"Espécie"_s, 80}, {u"PERCENTUAL2"_s, u"%"_s, 70},
                             {u"CODIGO_ESPECIE2"_s, u"Espécie"_s, 80}},
                            false, true);
    // Any key first puts the row into edit: on an empty list a new row starts.
    gridRateio->OnKeyDown = [this](ui::DBGrid& g, int& key) {
        // Printable ASCII keys alone start a row; arrows, Tab, Enter and the function keys have Qt
        // codes far above this range and keep their usual work.
        const bool texto = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde;
        if (!texto || !Q_Rateio_Frete_Compra.Active() || !g.isEnabled()) return;
        if (!Q_Rateio_Frete_Compra.IsEmpty() || Editando(Q_Rateio_Frete_Compra)) return;
        Q_Rateio_Frete_Compra.Edit();
        // The new row has to be the current one, with its first cell selected, so typing begins at
        // the company.
        g.setCurrentIndex(g.model()->index(0, 0));
    };
    // A species code typed anew is resolved again at the post.
    gridRateio->OnValidate = [this](ui::DBGrid&, int coluna, const QVariant&) {
        if (coluna != 2 && coluna != 4) return;
        if (!Editando(Q_Rateio_Frete_Compra)) Q_Rateio_Frete_Compra.Edit();
        // The stored id belongs to the old code. If it stayed, rateioAntesDeGravar would find an
        // id, skip the lookup and keep the former species under the newly typed code; clearing it
        // forces the lookup.
        Campo(Q_Rateio_Frete_Compra, coluna == 2 ? "ESPECIE1" : "ESPECIE2").Clear();
    };
    gridRateio->OnSearch = [this](ui::DBGrid& g, int coluna) {
        // The search works on a row already in edit; otherwise the key does nothing.
        if ((coluna != 2 && coluna != 4) || !Editando(Q_Rateio_Frete_Compra)) return;
        const QVariant id = PesquisaCodigo(kTag + u" SELECT SEQUENCIAL_ESPECIE_TITULO \"Código\", CODIGO_ESPECIE \"Sigla\","
                                                  " DESCRICAO \"Descrição\" FROM KORVA_FIN.ESPECIE_TITULO"_s,
                                           false, 1);
        if (id.isNull()) return;
        Campo(Q_Rateio_Frete_Compra, coluna == 2 ? "ESPECIE1" : "ESPECIE2").SetValue(id);
        // The search returns the id, so the code shown in the cell is filled in by the same
        // routine as on leaving the column. In column 4 this posts the row too.
        rateioSaiColuna(coluna);
        g.setFocus(Qt::OtherFocusReason);
    };
    gridRateio->OnColExit = [this](ui::DBGrid&, int coluna) { rateioSaiColuna(coluna); };
    Rateio = new ListaDependente(gb, gridRateio, q,
                                 {.sufixo = u"Rateio"_s, .atalhoExclui = u"Ctrl+Del"_s, .pergunta = {}});
    Rateio->Adiciona->SetCaption(u"&Adiciona"_s);
    Rateio->Exclui->SetCaption(u"&Exclui"_s);
    // Rows are changed in their cells, so the button and the menu entry for modifying have no use
    // here; AbreRegistro likewise ignores a call that is not for a new row.
    Rateio->Modifica->setVisible(false);
    Rateio->Modifica1->setVisible(false);
    Rateio->AbreRegistro = [this](bool novo) {
        if (!novo) return;
        // The row in progress goes through its checks first. If they refuse it, the Abort leaves
        // here and no further row is appended.
        if (Editando(Q_Rateio_Frete_Compra)) Q_Rateio_Frete_Compra.Post();
        Q_Rateio_Frete_Compra.Append();
        gridRateio->setFocus(Qt::OtherFocusReason);
        gridRateio->SetSelectedIndex(0);
    };
    Rateio->ExcluiRegistro = [](db::Query& l) {
        if (Editando(l)) l.Cancel();
        if (l.IsEmpty()) return;
        l.Delete();
        // AfterPost does not run for a deletion, so the change has to be applied explicitly.
        aplica(l);
    };
    Rateio->aoLado(gb);
    v->addWidget(gb, 1);
}

void TF_Entidade2_Transportadora::rateioSaiColuna(int coluna)
{
    db::Query& q = Q_Rateio_Frete_Compra;
    if (!Editando(q) || (coluna != 2 && coluna != 4)) return;
    const char* id = coluna == 2 ? "ESPECIE1" : "ESPECIE2";
    const char* codigo = coluna == 2 ? "CODIGO_ESPECIE1" : "CODIGO_ESPECIE2";
    // With an id present, the code is refreshed from it. Without one, the user has just typed a
    // code, which is left as it is for rateioAntesDeGravar to resolve.
    if (!Campo(q, id).IsNull())
        Campo(q, codigo).SetValue(RetornaCampo(u"KORVA_FIN.ESPECIE_TITULO"_s, u"CODIGO_ESPECIE"_s, u"SEQUENCIAL_ESPECIE_TITULO"_s,
                                               {}, Valor(q, id)));
    // Column 4 is the last cell of the row, and leaving it counts as finishing the row; leaving
    // column 2 only refreshes the code.
    if (coluna != 4) return;
    // A refused post keeps the row in edit (its check said why) and lets the cell move on, so it can be mended.
    try {
        q.Post();
    } catch (const platform::Abort&) {
    }
}

void TF_Entidade2_Transportadora::rateioAntesDeGravar()
{
    db::Query& q = Q_Rateio_Frete_Compra;
    const auto seleciona = [this](int coluna) {
        gridRateio->setFocus(Qt::OtherFocusReason);
        gridRateio->SetSelectedIndex(coluna);
    };
    // Checked before the other rules. 60 and 40 pass, 60 and 50 are refused at 110; a total under
    // 100 is accepted.
    if (Campo(q, "PERCENTUAL1").AsFloat() + Campo(q, "PERCENTUAL2").AsFloat() > 100)
        recusa(u"Atenção! O percentual não pode ultrapassar 100%"_s, ui::MsgDlgType::Information);
    if (Campo(q, "CODIGO_EMPRESA").AsString().trimmed().isEmpty()) {
        seleciona(0);
        recusa(u"É necessário informar a empresa !"_s);
    }
    // Each code stands for the id of its species; an emptied code leaves none.
    const std::tuple<const char*, const char*, int> especies[] = {{"CODIGO_ESPECIE1", "ESPECIE1", 2},
                                                                  {"CODIGO_ESPECIE2", "ESPECIE2", 4}};
    for (const auto& [codigo, id, coluna] : especies) {
        // Emptying the code also removes the id; otherwise the row would go on pointing to a
        // species the user has erased.
        if (Campo(q, codigo).AsString().trimmed().isEmpty()) {
            Campo(q, id).Clear();
            continue;
        }
        // An id chosen in the search, or left from a row whose code was not retyped, is kept
        // without a new lookup.
        if (!Campo(q, id).IsNull()) continue;
        const QVariant achado = RetornaCampo(u"KORVA_FIN.ESPECIE_TITULO"_s, u"SEQUENCIAL_ESPECIE_TITULO"_s, u"CODIGO_ESPECIE"_s, {},
                                             Campo(q, codigo).AsString().trimmed());
        if (achado.isNull()) {
            // The cursor goes to the cell with the unknown code before the message, so after the
            // refusal the user is standing on what must be mended.
            seleciona(coluna);
            recusa(u"Espécie não encontrada !"_s);
        }
        Campo(q, id).SetValue(achado);
    }
}

// ---- sales freight ------------------------------------------------------------------------------

void TF_Entidade2_Transportadora::criaGradeFreteVenda(QWidget* pai, QBoxLayout* v)
{
    db::Query& q = Q_Transportadora_Frete_Venda;
    // Company and calculation method are inner joined because a row cannot do without them; the
    // transshipment method is optional and outer joined, or rows without one would vanish from the
    // list.
    q.SQL().SetText(kTag + u" SELECT F.ID_TRANSPORTADORA_FRETE_VENDA, F.SEQUENCIAL_TRANSPORTADORA, F.CODIGO_EMPRESA,"
                           " E.RAZAO_SOCIAL NOME_EMPRESA, F.ID_CALCULO_FRETE, C.DESCRICAO DESCRICAO_CALCULO_FRETE,"
                           " F.ID_CALCULO_TRANSBORDO, T.DESCRICAO DESCRICAO_CALCULO_TRANSBORDO\n"
                           "  FROM KORVA_VEN.TRANSPORTADORA_FRETE_VENDA F\n"
                           "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = F.CODIGO_EMPRESA\n"
                           "  JOIN KORVA_VEN.CALCULO_FRETE C ON C.ID_CALCULO_FRETE = F.ID_CALCULO_FRETE\n"
                           "  LEFT JOIN KORVA_VEN.CALCULO_FRETE T ON T.ID_CALCULO_FRETE = F.ID_CALCULO_TRANSBORDO\n"
                           " WHERE F.SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA ORDER BY F.CODIGO_EMPRESA"_s);
    DeclaraEscrita(q, Upd_Transportadora_Frete_Venda, kTag, u"KORVA_VEN.TRANSPORTADORA_FRETE_VENDA"_s,
                   {u"ID_TRANSPORTADORA_FRETE_VENDA"_s, u"SEQUENCIAL_TRANSPORTADORA"_s, u"CODIGO_EMPRESA"_s, u"ID_CALCULO_FRETE"_s,
                    u"ID_CALCULO_TRANSBORDO"_s});
    // Copies the handler that criaRateio installs, which stores a new carrier before its first
    // row. criaRateio must therefore have run earlier; in the opposite order an empty handler
    // would be copied.
    q.BeforeInsert = Q_Rateio_Frete_Compra.BeforeInsert;
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "ID_TRANSPORTADORA_FRETE_VENDA").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_TRANSPORTADORA_FRETE_VENDA"_s));
        Campo(d, "SEQUENCIAL_TRANSPORTADORA").SetValue(Valor(QryTransportadora, "SEQUENCIAL_TRANSPORTADORA"));
    };
    q.BeforePost = [this](db::DataSet&) { freteVendaAntesDeGravar(); };
    q.AfterPost = [](db::DataSet& d) { aplica(static_cast<db::Query&>(d)); };

    auto* h = new QHBoxLayout;
    v->addLayout(h, 1);
    auto* coluna = new QVBoxLayout;
    h->addLayout(coluna, 1);
    QList<ui::GridColumn> colunas{{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70},
                                  {u"NOME_EMPRESA"_s, u"Nome"_s, 170},
                                  {u"ID_CALCULO_FRETE"_s, u"Método Cálculo"_s, 100},
                                  {u"DESCRICAO_CALCULO_FRETE"_s, u"Descrição"_s, 140},
                                  {u"ID_CALCULO_TRANSBORDO"_s, u"Método Transbordo"_s, 110},
                                  {u"DESCRICAO_CALCULO_TRANSBORDO"_s, u"Descrição Cálculo Transbordo"_s, 180}};
    // Even columns from 0 to 4 hold the codes and can be searched, and the odd ones beside them
    // hold read-only descriptions. freteVendaPesquisa and freteVendaSaiColuna rely on these
    // positions.
    colunas[0].SearchButton = colunas[2].SearchButton = colunas[4].SearchButton = true;
    colunas[1].ReadOnly = colunas[3].ReadOnly = colunas[5].ReadOnly = true;
    // The last column takes what the others leave: its title stays whole in view.
    colunas[5].Stretch = true;
    gridFreteVenda = GradeLista(pai, u"gridFreteVenda"_s, &DS_Transportadora_Frete_Venda, colunas, false, true);
    gridFreteVenda->OnSearch = [this](ui::DBGrid&, int c) { freteVendaPesquisa(c); };
    gridFreteVenda->OnColExit = [this](ui::DBGrid&, int c) { freteVendaSaiColuna(c); };
    // The hint label is created a few lines below; the handler reads the member when it runs, so
    // the label has to exist before a column is first entered.
    gridFreteVenda->OnColEnter = [this](ui::DBGrid&, int c) {
        lblStatusFreteVenda->SetCaption(c == 0 ? u"F3 - Pesquisa Empresa "_s
                                               : (c == 2 || c == 4) ? u"F3 - Pesquisa Método Cálculo "_s : u" "_s);
    };
    coluna->addWidget(gridFreteVenda, 1);
    lblStatusFreteVenda = new ui::Label(u" "_s, pai);
    lblStatusFreteVenda->setObjectName(u"StatusBar1"_s);
    coluna->addWidget(lblStatusFreteVenda);
    FretesVenda = new ListaDependente(pai, gridFreteVenda, q,
                                      {.sufixo = u"FreteVenda"_s, .atalhoModifica = u"Alt+Enter"_s, .atalhoExclui = u"Ctrl+Del"_s,
                                       .pergunta = {}});
    FretesVenda->Adiciona->SetCaption(u"A&diciona"_s);
    FretesVenda->Modifica->SetCaption(u"M&odifica"_s);
    FretesVenda->Exclui->SetCaption(u"E&xclui"_s);
    // The cells are edited in place: a double click (a buyer's second click on the cell) opens the
    // clicked cell, as the grid does; as "Modifica" it sent the cell back to "Empresa".
    gridFreteVenda->OnDblClick = nullptr;
    FretesVenda->AbreRegistro = [this](bool novo) {
        db::Query& l = Q_Transportadora_Frete_Venda;
        if (novo) {
            // An unfinished row is posted before a new one begins, and a refusal stops the
            // insertion with its Abort.
            if (Editando(l)) l.Post();
            l.Insert();
        } else if (!Editando(l)) {
            // The edit of an existing row does not go through BeforeInsert, so a carrier still
            // being inserted is stored here; if it is refused, the row is not opened.
            if (QryTransportadora.State() == db::DataSetState::Insert && !GravaTransportadoraAntes()) return;
            l.Edit();
        }
        gridFreteVenda->setFocus(Qt::OtherFocusReason);
        gridFreteVenda->SetSelectedIndex(0);
    };
    FretesVenda->ExcluiRegistro = [](db::Query& l) {
        // The question is asked here, before anything is cancelled or deleted: any answer other
        // than yes leaves the list untouched.
        if (ui::Dialogs::MessageBox(u"Deseja excluir o registro?"_s, u"Atenção"_s, ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
            return;
        if (Editando(l)) l.Cancel();
        if (l.IsEmpty()) return;
        l.Delete();
        aplica(l);
    };
    h->addLayout(FretesVenda->botoes());
}

void TF_Entidade2_Transportadora::freteVendaPesquisa(int coluna)
{
    db::Query& q = Q_Transportadora_Frete_Venda;
    if (coluna != 0 && coluna != 2 && coluna != 4) return;
    // The row enters edit before the search window opens, so a chosen code can be written straight
    // into it. Closing the search without a choice leaves the fields as they were.
    if (!Editando(q)) q.Edit();
    const QString metodos = kTag + u" SELECT ID_CALCULO_FRETE \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.CALCULO_FRETE"_s;
    if (coluna == 0) {
        const QVariant c = PesquisaCodigo5(kTag + u" SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Nome\" FROM KORVA_FIS.EMPRESA"_s,
                                           1, 1, Operador::Iniciado, u"\"Código\""_s);
        if (c.isNull()) return;
        Campo(q, "CODIGO_EMPRESA").SetValue(c);
        // The name comes from a join when the list is opened, so a freshly picked code needs its
        // name fetched here to be seen before the list is read again.
        Campo(q, "NOME_EMPRESA").SetValue(RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, c));
        return;
    }
    const QVariant c = PesquisaCodigo5(metodos, 1, 1, Operador::Iniciado, u"\"Código\""_s);
    if (c.isNull()) return;
    // Both method columns search the same table and differ only in the pair of fields they fill.
    Campo(q, coluna == 2 ? "ID_CALCULO_FRETE" : "ID_CALCULO_TRANSBORDO").SetValue(c);
    Campo(q, coluna == 2 ? "DESCRICAO_CALCULO_FRETE" : "DESCRICAO_CALCULO_TRANSBORDO")
        .SetValue(RetornaCampo(u"KORVA_VEN.CALCULO_FRETE"_s, u"DESCRICAO"_s, u"ID_CALCULO_FRETE"_s, {}, c));
}

void TF_Entidade2_Transportadora::freteVendaSaiColuna(int coluna)
{
    db::Query& q = Q_Transportadora_Frete_Venda;
    // An empty list has no row to refresh, unless one is just being inserted.
    if (!q.Active() || (q.IsEmpty() && !Editando(q))) return;
    // Each entry ties a grid column to its code field, its description field and the table, column
    // and key that give the description. A further code column would need just another entry.
    const std::tuple<int, const char*, const char*, QString, QString, QString> refresca[] = {
        {0, "CODIGO_EMPRESA", "NOME_EMPRESA", u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s},
        {2, "ID_CALCULO_FRETE", "DESCRICAO_CALCULO_FRETE", u"KORVA_VEN.CALCULO_FRETE"_s, u"DESCRICAO"_s, u"ID_CALCULO_FRETE"_s},
        {4, "ID_CALCULO_TRANSBORDO", "DESCRICAO_CALCULO_TRANSBORDO", u"KORVA_VEN.CALCULO_FRETE"_s, u"DESCRICAO"_s,
         u"ID_CALCULO_FRETE"_s}};
    for (const auto& [c, campo, desc, tabela, coluna_, chave] : refresca) {
        // Only the column being left is looked up, and an empty code is passed over. An unknown
        // code gives a null description here; the refusal with a message comes at the post.
        if (c != coluna || Campo(q, campo).AsString().trimmed().isEmpty()) continue;
        if (!Editando(q)) q.Edit();
        Campo(q, desc).SetValue(RetornaCampo(tabela, coluna_, chave, {}, Valor(q, campo)));
    }
}

void TF_Entidade2_Transportadora::freteVendaAntesDeGravar()
{
    db::Query& q = Q_Transportadora_Frete_Venda;
    // A row without company or method is dropped without a message: it is cancelled, and the Abort
    // then stops the post. A user who opens a new row and walks away is thus not held back, but
    // whatever else was typed in that row is lost.
    if (vazio(q, "CODIGO_EMPRESA") || vazio(q, "ID_CALCULO_FRETE")) {
        q.Cancel();
        throw platform::Abort();
    }
    const QVariant metodo =
        RetornaCampo(u"KORVA_VEN.CALCULO_FRETE"_s, u"DESCRICAO"_s, u"ID_CALCULO_FRETE"_s, {}, Valor(q, "ID_CALCULO_FRETE"));
    // Unlike a missing code, an unknown one is reported and the row stays in edit, so it can be
    // corrected. The method is tested before the company, so with both wrong the user sees the
    // method's message first.
    if (Vazio(metodo)) {
        ui::Dialogs::MessageBox(u"Método Calculo Informado não cadastrado!"_s, u"Atenção"_s, ui::MB_OK | ui::MB_ICONWARNING);
        throw platform::Abort();
    }
    const QVariant empresa =
        RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, Valor(q, "CODIGO_EMPRESA"));
    if (empresa.isNull()) {
        ui::Dialogs::MessageBox(u"Empresa Informada não cadastrada!"_s, u"Atenção"_s, ui::MB_OK | ui::MB_ICONWARNING);
        throw platform::Abort();
    }
    // The two lookups made for the checks also supply the descriptions, which keeps the grid right
    // even when the codes were typed and not searched.
    Campo(q, "NOME_EMPRESA").SetValue(empresa);
    Campo(q, "DESCRICAO_CALCULO_FRETE").SetValue(metodo);
}

// ---- series per company -------------------------------------------------------------------------

void TF_Entidade2_Transportadora::criaSeries(QWidget* pai, QBoxLayout* v)
{
    db::Query& q = qryTransportadora_Serie;
    q.SQL().SetText(kTag + kSqlSeries);
    // This list writes all three series columns, as its dialog edits them all; the write
    // statements of Q_SerieEmpresa leave the CT-e columns alone.
    DeclaraEscrita(q, UpdTransportadora_Serie, kTag, u"KORVA_VEN.TRANSPORTADORA_CTE"_s,
                   {u"SEQUENCIAL_TRANSPORTADORA_CTE"_s, u"SEQUENCIAL_TRANSPORTADORA"_s, u"CODIGO_EMPRESA"_s, u"SERIE_TRANSPORTE"_s,
                    u"SERIE_TRANSPORTE_FORA_ESTADO"_s, u"SERIE_MDFE"_s});
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "SEQUENCIAL_TRANSPORTADORA_CTE").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_TRANSPORTADORA_CTE"_s));
        Campo(d, "SEQUENCIAL_TRANSPORTADORA").SetValue(Valor(QryTransportadora, "SEQUENCIAL_TRANSPORTADORA"));
    };
    q.BeforePost = [this](db::DataSet& d) {
        // The out-of-state series is demanded only while the carrier has
        // UTILIZA_SERIE_TRAN_FORA_ESTADO at 1. With the flag on, a row with an empty or "0" series
        // is refused.
        if (Campo(QryTransportadora, "UTILIZA_SERIE_TRAN_FORA_ESTADO").AsInteger() == 1 && vazio(d, "SERIE_TRANSPORTE_FORA_ESTADO"))
            recusa(u"ATENÇÃO: É necessário informar o campo \"Série Fora do Estado\"!"_s, ui::MsgDlgType::Information);
    };

    auto* gb = new ui::GroupBox(u"Configuração por Empresa"_s, pai);
    gb->setObjectName(u"gbSeriePorEmpresa"_s);
    gridSerie = GradeLista(gb, u"gridSerie"_s, &dsQryTransportadora_Serie,
                           {{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70}, {u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 260},
                            {u"SERIE_TRANSPORTE"_s, u"Série"_s, 60}, {u"SERIE_TRANSPORTE_FORA_ESTADO"_s, u"Série Fora Estado"_s, 110}},
                           true, true);
    // Leaving this grid reads the MDF-e list again, because companies added or removed here are
    // rows of that list too.
    gridSerie->OnExit = [this](QObject*) { ui::guarded([this] { abreSerieEmpresa(); }); };
    Series = new ListaDependente(gb, gridSerie, q,
                                 {.sufixo = u"Serie"_s, .atalhoModifica = u"Alt+Enter"_s, .atalhoExclui = u"Ctrl+Del"_s,
                                  .pergunta = {}, .dica = u"Configuração por Empresa"_s});
    // The carrier is saved before the dialog opens and before a deletion, since these rows refer
    // to its key and the dialog reads its flags.
    Series->GravaPai = [this] { return GravaTransportadoraAntes(); };
    Series->AbreRegistro = [this](bool novo) {
        abreRegistro<TF_Entidade2_Transportadora_Serie>(*this, qryTransportadora_Serie, novo);
    };
    Series->PodeExcluir = [this] { return GravaTransportadoraAntes(); };
    Series->ExcluiRegistro = [this](db::Query& l) { excluiSerie(l); };
    Series->aoLado(gb);
    v->addWidget(gb, 1);
}

void TF_Entidade2_Transportadora::excluiSerie(db::Query& q)
{
    if (ui::Dialogs::MessageBox(u"Deseja excluir a Série?"_s, u"Mensagem"_s, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) return;
    // The row also serves the MDF-e list, so it is deleted only when it carries no MDF-e series.
    if (Campo(q, "SERIE_MDFE").AsString().trimmed().isEmpty()) {
        q.Delete();
    } else {
        ui::Dialogs::MessageDlg(u"Atenção as Séries da empresa "_s + Campo(q, "CODIGO_EMPRESA").AsString() +
                                    u" serão apenas modificadas para vazia, e não poderão ser excluídas,"_s +
                                    u"pois existe série MDFe configurada para esta mesma empresa na aba \"Manifesto de Documentos Fiscais\""_s,
                                ui::MsgDlgType::Information, ui::mbOK);
        q.Edit();
        Campo(q, "SERIE_TRANSPORTE").Clear();
        Campo(q, "SERIE_TRANSPORTE_FORA_ESTADO").Clear();
        q.Post();
    }
    aplica(q);
    // The MDF-e list still shows the row as it was before the change, so it is read again, and
    // only after aplica has written.
    abreSerieEmpresa();
}

void TF_Entidade2_Transportadora::criaSeriesEmpresa(QWidget* pai, QBoxLayout* v)
{
    db::Query& q = Q_SerieEmpresa;
    q.SQL().SetText(kTag + kSqlSeries);
    // Typed series stay in the query after their post until AplicaSerieEmpresa sends them,
    // normally when the focus leaves the grid.
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&Upd_SerieEmpresa);
    // A company added from this list starts with both CT-e series null; those are filled in
    // through the other list.
    Upd_SerieEmpresa.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_VEN.TRANSPORTADORA_CTE (SEQUENCIAL_TRANSPORTADORA_CTE, SEQUENCIAL_TRANSPORTADORA, CODIGO_EMPRESA,"
               " SERIE_TRANSPORTE, SERIE_TRANSPORTE_FORA_ESTADO, SERIE_MDFE)\n"
               "VALUES (:SEQUENCIAL_TRANSPORTADORA_CTE, :SEQUENCIAL_TRANSPORTADORA, :CODIGO_EMPRESA, NULL, NULL, :SERIE_MDFE)"_s);
    // The CT-e series are left out of the update, although the query reads them: this list may
    // hold older values of them, and writing them back would overwrite what the other list has
    // saved.
    Upd_SerieEmpresa.ModifySQL().SetText(
        kTag + u" UPDATE KORVA_VEN.TRANSPORTADORA_CTE SET SEQUENCIAL_TRANSPORTADORA_CTE = :SEQUENCIAL_TRANSPORTADORA_CTE,"
               " SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA, CODIGO_EMPRESA = :CODIGO_EMPRESA, SERIE_MDFE = :SERIE_MDFE\n"
               " WHERE SEQUENCIAL_TRANSPORTADORA_CTE = :OLD_SEQUENCIAL_TRANSPORTADORA_CTE"_s);
    Upd_SerieEmpresa.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_VEN.TRANSPORTADORA_CTE WHERE SEQUENCIAL_TRANSPORTADORA_CTE = :OLD_SEQUENCIAL_TRANSPORTADORA_CTE"_s);
    // Rows come from "Inclui Empresa" only.
    q.BeforeInsert = [this](db::DataSet&) {
        // The flag is up only while incluiSerieEmpresa runs. An insertion the grid starts by
        // itself is thus turned away without a message, and a row never appears without the
        // company chosen in the search.
        if (!incluindoSerieEmpresa_) throw platform::Abort();
    };
    // The delete button follows the row count, so the same refresh hangs on opening, closing,
    // posting and deleting.
    q.AfterOpen = q.AfterClose = [this](db::DataSet&) { HabilitaExclusaoSerieEmpresa(); };
    q.AfterPost = q.AfterDelete = [this](db::DataSet&) { HabilitaExclusaoSerieEmpresa(); };

    auto* gb = new ui::GroupBox(u"   Série por Empresa "_s, pai);
    gb->setObjectName(u"gbSerieEmpresa"_s);
    QList<ui::GridColumn> colunas{{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70}, {u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 260},
                                  {u"SERIE_MDFE"_s, u"Série"_s, 60}};
    colunas[0].ReadOnly = colunas[1].ReadOnly = true;
    gridSerieEmpresa = GradeLista(gb, u"gridSerieEmpresa"_s, &DS_SerieEmpresa, colunas, false, true);
    gridSerieEmpresa->OnExit = [this](QObject*) {
        QWidget* foco = QApplication::focusWidget();
        // The focus also leaves the grid when a cell editor inside it opens. That is not a real
        // exit, and applying and reopening then would disturb the typing.
        if (foco && gridSerieEmpresa->isAncestorOf(foco)) return;
        ui::guarded([this] {
            // The order matters: the series are written first, and the CT-e list then reads rows
            // that already contain them.
            AplicaSerieEmpresa();
            qryTransportadora_Serie.Close();
            qryTransportadora_Serie.Open();
        });
    };
    SeriesEmpresa = new ListaDependente(gb, gridSerieEmpresa, q, {.sufixo = u"SerieEmpresa"_s, .atalhoExclui = u"Ctrl+Del"_s,
                                                                 .pergunta = {}});
    SeriesEmpresa->Adiciona->SetCaption(u"Inclui Empresa"_s);
    SeriesEmpresa->Exclui->SetCaption(u"Excluir Empresa"_s);
    SeriesEmpresa->Modifica->setVisible(false);
    SeriesEmpresa->Modifica1->setVisible(false);
    // Only a carrier still being inserted is saved here; one already stored has the key the new
    // row needs, and its own pending edits can wait.
    SeriesEmpresa->GravaPai = [this] {
        return QryTransportadora.State() != db::DataSetState::Insert || GravaTransportadoraAntes();
    };
    SeriesEmpresa->AbreRegistro = [this](bool novo) {
        if (novo) incluiSerieEmpresa();
    };
    SeriesEmpresa->ExcluiRegistro = [this](db::Query&) { excluiSerieEmpresa(); };
    SeriesEmpresa->aoLado(gb);
    v->addWidget(gb, 1);
}

void TF_Entidade2_Transportadora::abreSerieEmpresa()
{
    Q_SerieEmpresa.Close();
    // The parameter is set anew each time, because a carrier stored for the first time has just
    // received the key the list needs.
    Q_SerieEmpresa.ParamByName(u"SEQUENCIAL_TRANSPORTADORA"_s).SetValue(Valor(QryTransportadora, "SEQUENCIAL_TRANSPORTADORA"));
    Q_SerieEmpresa.Open();
}

void TF_Entidade2_Transportadora::HabilitaExclusaoSerieEmpresa()
{
    // A closed query counts as having no rows. The button and the menu entry are switched
    // together, and SeriesEmpresa must exist before the query is first opened, since its AfterOpen
    // leads here.
    const bool linhas = Q_SerieEmpresa.Active() && !Q_SerieEmpresa.IsEmpty();
    SeriesEmpresa->Exclui->setEnabled(linhas);
    SeriesEmpresa->Exclui1->setEnabled(linhas);
}

void TF_Entidade2_Transportadora::AplicaSerieEmpresa()
{
    if (!Q_SerieEmpresa.Active()) return;
    // A series still being typed is not among the pending changes until its row is posted, so it
    // would be missed by aplica without this.
    if (Editando(Q_SerieEmpresa)) Q_SerieEmpresa.Post();
    aplica(Q_SerieEmpresa);
}

void TF_Entidade2_Transportadora::incluiSerieEmpresa()
{
    if (!Q_SerieEmpresa.Active()) abreSerieEmpresa();
    const QVariant seq = Valor(QryTransportadora, "SEQUENCIAL_TRANSPORTADORA");
    // Companies that already have a stored row for this carrier are not offered, even when that
    // row came from the CT-e list, as both lists share the table. This keeps the choice to one row
    // per company.
    const QVariant codigo = PesquisaCodigo5(
        kTag + u" SELECT E.CODIGO_EMPRESA \"Código Empresa\", E.RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA E"
               " WHERE NOT EXISTS (SELECT 1 FROM KORVA_VEN.TRANSPORTADORA_CTE C WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA"
               " AND C.SEQUENCIAL_TRANSPORTADORA = :SEQ)"_s,
        1, 1, Operador::Iniciado, u"\"Código Empresa\""_s, {{u"SEQ"_s, seq}});
    if (codigo.isNull()) return;
    // Done after the choice, so closing the search without one leaves the row in edit untouched.
    if (Editando(Q_SerieEmpresa)) Q_SerieEmpresa.Post();
    incluindoSerieEmpresa_ = true;
    // Lowers the flag on every way out, also when the append or the post throws; a flag left up
    // would let the grid insert rows by itself.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{incluindoSerieEmpresa_};
    Q_SerieEmpresa.Append();
    Campo(Q_SerieEmpresa, "SEQUENCIAL_TRANSPORTADORA_CTE").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_TRANSPORTADORA_CTE"_s));
    Campo(Q_SerieEmpresa, "SEQUENCIAL_TRANSPORTADORA").SetValue(seq);
    Campo(Q_SerieEmpresa, "CODIGO_EMPRESA").SetValue(codigo);
    Campo(Q_SerieEmpresa, "RAZAO_SOCIAL")
        .SetValue(RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, codigo));
    // Posted at once with its company but without a series. The cursor then goes to column 2, the
    // only editable one, and the series typed there is written on leaving the grid.
    Q_SerieEmpresa.Post();
    gridSerieEmpresa->setFocus(Qt::OtherFocusReason);
    gridSerieEmpresa->SetSelectedIndex(2);
}

void TF_Entidade2_Transportadora::excluiSerieEmpresa()
{
    db::Query& q = Q_SerieEmpresa;
    if (ui::Dialogs::MessageDlg(u"Excluir o Registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    // A series being typed is posted first, so the row is out of edit before it is deleted or
    // emptied.
    if (Editando(q)) q.Post();
    // The mirror of excluiSerie: the row goes only if neither CT-e series is filled. With
    // SERIE_TRANSPORTE "1" and SERIE_MDFE "5", the row stays with its "1" and only the "5" is
    // cleared.
    if (vazio(q, "SERIE_TRANSPORTE") && vazio(q, "SERIE_TRANSPORTE_FORA_ESTADO")) {
        q.Delete();
    } else {
        ui::Dialogs::MessageDlg(u"Atenção a Série MDFe da empresa "_s + Campo(q, "CODIGO_EMPRESA").AsString() +
                                    u" será apenas modificada para vazia, e não poderá ser excluída "_s +
                                    u"pois existe série configurada para esta mesma empresa na aba \"Conhecimento de Transporte\""_s,
                                ui::MsgDlgType::Information, ui::mbOK);
        q.Edit();
        Campo(q, "SERIE_MDFE").Clear();
        q.Post();
    }
    aplica(q);
    // Reopened after aplica, so the CT-e list no longer shows a deleted company or the cleared
    // MDF-e series.
    qryTransportadora_Serie.Close();
    qryTransportadora_Serie.Open();
}

// The controls are bound to the list's own data source, so the dialog edits the list's current row
// directly and holds no copy of it. The series fields take three characters at most.
TF_Entidade2_Transportadora_Serie::TF_Entidade2_Transportadora_Serie(TF_Entidade2_Transportadora& t)
    : TF_Entidade2_Transportadora_Registro(&t, t.qryTransportadora_Serie), t_(t)
{
    setObjectName(u"F_Entidade2_Transportadora_Serie"_s);
    SetCaption(u"Detalhes Configuração por Empresa"_s);
    F_Entidade2_Transportadora_Serie = this;
    Campos = std::make_unique<LinhasCampos>(Client(), &t.dsQryTransportadora_Serie, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"SEQUENCIAL_TRANSPORTADORA_CTE"_s, .tipo = TipoCampo::Exibe, .nome = u"txtCodigo"_s,
         .largura = 90},
        {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtNomeEmpresa"_s, .largura = 80,
         .codigo = {.tabela = u"KORVA_FIS.EMPRESA"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_EMPRESA"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo5(kTag + u" SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\""
                                                      " FROM KORVA_FIS.EMPRESA"_s,
                                               1, 2, Operador::Iniciado, u"\"Código Empresa\""_s);
                    },
                    .nomeBotao = u"btnEmpresa"_s, .nomeDescricao = u"lblRazaoSocial"_s, .campoDescricao = u"RAZAO_SOCIAL"_s}},
        {.rotulo = u"Série"_s, .campo = u"SERIE_TRANSPORTE"_s, .nome = u"edtSerie"_s, .largura = 60, .tamanho = 3},
        {.rotulo = u"Série Fora do Estado"_s, .campo = u"SERIE_TRANSPORTE_FORA_ESTADO"_s, .nome = u"edtSerieForaEstado"_s,
         .largura = 60, .tamanho = 3},
        {.rotulo = u"Série MDFE"_s, .campo = u"SERIE_MDFE"_s, .nome = u"edtMDFE"_s, .largura = 60, .tamanho = 3},
    });
    // The field block may already be the client area's layout; it is added only when it is a
    // separate one, as a layout cannot be placed inside itself.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    FirstTabField = Campos->controle(u"edtNomeEmpresa"_s);
    resize(480, 240);
}

TF_Entidade2_Transportadora_Serie::~TF_Entidade2_Transportadora_Serie()
{
    // Cleared only if it still points to this dialog, so destroying an older one does not wipe the
    // registration of a newer one.
    if (F_Entidade2_Transportadora_Serie == this) F_Entidade2_Transportadora_Serie = nullptr;
}

void TF_Entidade2_Transportadora_Serie::FormShow()
{
    TF_Entidade2_Transportadora_Registro::FormShow();
    QWidget* fora = Campos->controle(u"edtSerieForaEstado"_s);
    const bool usa = Campo(t_.QryTransportadora, "UTILIZA_SERIE_TRAN_FORA_ESTADO").AsInteger() == 1;
    // The out-of-state series can be typed only when the carrier uses one, the same flag that
    // makes it compulsory in the query's BeforePost.
    Habilita(fora, usa);
    db::Query& q = t_.qryTransportadora_Serie;
    // When the carrier no longer uses the out-of-state series, an old value is cleared as the
    // dialog opens, since the user could not erase it in the disabled field. It reaches the table
    // only if the dialog is saved. A new row has nothing to clear.
    if (!usa && q.State() == db::DataSetState::Edit && !Campo(q, "SERIE_TRANSPORTE_FORA_ESTADO").IsNull())
        Campo(q, "SERIE_TRANSPORTE_FORA_ESTADO").Clear();
    if (auto* e = Campos->get<QLineEdit>("edtMDFE")) e->setAlignment(Qt::AlignRight);
}

// ---- insurance policies ---------------------------------------------------------------------------

bool TF_Entidade2_Transportadora::PermiteSeguro() const
{
    // The right is denied unless it is found: a closed query, a database user without a staff row
    // and a value of 0 all give false.
    return Q_PermissaoFuncionario.Active() && !Q_PermissaoFuncionario.IsEmpty() &&
           Campo(Q_PermissaoFuncionario, "PERMITE_ALTERAR_DADOS_SEGURO").AsFloat() != 0;
}

void TF_Entidade2_Transportadora::criaSeguro()
{
    // The staff row is found by the database login of the session, so the right belongs to the
    // connected database user.
    Q_PermissaoFuncionario.SQL().SetText(kTag + u" SELECT PERMITE_ALTERAR_DADOS_SEGURO FROM KORVA_RH.FUNCIONARIO"
                                                " WHERE USERNAME = TRIM(SESSION_USER)"_s);
    db::Query& q = qryTransportadora_Seguro;
    q.SQL().SetText(kTag + u" SELECT * FROM KORVA_VEN.TRANSPORTADORA_SEGURO WHERE SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA"
                           " ORDER BY ID_TRANSPORTADORA_SEGURO"_s);
    DeclaraEscrita(q, UpdTransportadora_Seguro, kTag, u"KORVA_VEN.TRANSPORTADORA_SEGURO"_s,
                   {u"ID_TRANSPORTADORA_SEGURO"_s, u"SEQUENCIAL_TRANSPORTADORA"_s, u"ID_SEGURADORA"_s, u"NOME_SEGURADORA"_s,
                    u"NUMERO_APOLICE"_s, u"DATA_CONTRATO"_s, u"DATA_VALIDADE"_s, u"VALOR_LIMITE_APOLICE"_s,
                    u"VALOR_LIMITE_FRACIONADO"_s, u"USUARIO_CRIACAO"_s, u"DATA_CRIACAO"_s});
    q.AfterOpen = [](db::DataSet& d) {
        for (const char* c : {"VALOR_LIMITE_APOLICE", "VALOR_LIMITE_FRACIONADO"}) Campo(d, c).DisplayFormat = u",#0.00"_s;
        Campo(d, "DATA_CRIACAO").DisplayFormat = u"dd/mm/yyyy hh:nn:ss"_s;
    };
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "ID_TRANSPORTADORA_SEGURO").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_TRANSPORTADORA_SEGURO"_s));
        Campo(d, "SEQUENCIAL_TRANSPORTADORA").SetValue(Valor(QryTransportadora, "SEQUENCIAL_TRANSPORTADORA"));
        // Contract and validity both start as today, which passes the order check because equal
        // dates are allowed; the user is expected to move the validity forward.
        Campo(d, "DATA_CONTRATO").SetValue(hoje());
        Campo(d, "DATA_VALIDADE").SetValue(hoje());
    };
    q.BeforePost = [this](db::DataSet&) { seguroAntesDeGravar(); };

    // The sheet hangs on pgcConhecimento, so that page control has to be built before this method
    // runs.
    tsSeguro = pgcConhecimento->AddSheet(u"tsSeguro"_s, u"Seguro"_s);
    gridSeguro = GradeLista(tsSeguro, u"gridSeguro"_s, &dsTransportadora_Seguro,
                            {{u"ID_TRANSPORTADORA_SEGURO"_s, u"Código"_s, 60}, {u"NOME_SEGURADORA"_s, u"Seguradora"_s, 180},
                             {u"NUMERO_APOLICE"_s, u"Nº Apólice"_s, 110}, {u"DATA_CONTRATO"_s, u"Data Contrato"_s, 90},
                             {u"DATA_VALIDADE"_s, u"Data Validade"_s, 90}, {u"VALOR_LIMITE_APOLICE"_s, u"Valor Garantia Apólice"_s, 130},
                             {u"VALOR_LIMITE_FRACIONADO"_s, u"Valor Garantia Fracionado"_s, 140},
                             {u"USUARIO_CRIACAO"_s, u"Usuário"_s, 90}, {u"DATA_CRIACAO"_s, u"Data"_s, 130}},
                            true, true);
    Seguros = new ListaDependente(tsSeguro, gridSeguro, q,
                                  {.sufixo = u"Seguro"_s, .atalhoModifica = u"Alt+Enter"_s, .atalhoExclui = u"Ctrl+Del"_s,
                                   .pergunta = u"Deseja excluir o Seguro?"_s, .dica = u"Seguro"_s});
    const auto direito = [this] {
        if (PermiteSeguro()) return true;
        ui::Dialogs::MessageDlg(u"Atenção! Usuário sem permissão para editar dados do seguro!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        return false;
    };
    // The right is tested first: a user without it gets the message, and the carrier is not saved
    // for nothing. Deletion uses the same pair of tests, and seguroAntesDeGravar asks for the
    // right again at the post.
    Seguros->GravaPai = [this, direito] { return direito() && GravaTransportadoraAntes(); };
    Seguros->PodeExcluir = Seguros->GravaPai;
    Seguros->AbreRegistro = [this](bool novo) {
        abreRegistro<TF_Entidade2_Transportadora_Seguro>(*this, qryTransportadora_Seguro, novo);
    };
    Seguros->aoLado(tsSeguro);
}

void TF_Entidade2_Transportadora::seguroAntesDeGravar()
{
    db::Query& q = qryTransportadora_Seguro;
    // The open dialog, if there is one, lets a refused check put the cursor on the field at fault;
    // without it the refusal shows only the message.
    TF_Entidade2_Transportadora_Seguro* d = F_Entidade2_Transportadora_Seguro;
    LinhasCampos* campos = d ? d->Campos.get() : nullptr;
    // Each call ends in the Abort thrown by recusaDialogo, so the checks need no return after a
    // failure and only the first one is reported.
    const auto falha = [&](const QString& m, const char* edit) { recusaDialogo(d, campos, m, edit); };
    if (!PermiteSeguro()) recusa(u"Atenção! Usuário sem permissão para editar dados do seguro!"_s);
    if (vazio(q, "ID_SEGURADORA")) falha(u"ATENÇÃO! É necessário informar a Seguradora, por favor verifique."_s, "edtSeguradora");
    if (Campo(q, "NUMERO_APOLICE").AsString().trimmed().isEmpty())
        falha(u"ATENÇÃO! É necessário informar o Número da Apólice, por favor verifique."_s, "edtNumeroApolice");
    if (Campo(q, "DATA_CONTRATO").IsNull())
        falha(u"ATENÇÃO! É necessário informar a Data do Contrato, por favor verifique."_s, "edtDataContrato");
    if (Campo(q, "DATA_VALIDADE").IsNull())
        falha(u"ATENÇÃO! É necessário informar a Data de Validade, por favor verifique."_s, "edtDataValidade");
    // A validity on the contract date itself is accepted; only an earlier one is refused, and the
    // focus goes to the contract date.
    if (Campo(q, "DATA_VALIDADE").AsDateTime() < Campo(q, "DATA_CONTRATO").AsDateTime())
        falha(u"ATENÇÃO! A Data do Contrato não pode ser maior que a Data de Validade, por favor verifique."_s, "edtDataContrato");
    // Both are set at every accepted edit as well as on insertion, so they show who saved the
    // policy last and when, by the server's clock.
    Campo(q, "DATA_CRIACAO").SetValue(DataHoraServidor());
    Campo(q, "USUARIO_CRIACAO").SetAsString(UsuarioBanco());
    // A later (or equal) validity of the same insurer already stored; the row
    // itself is left out, so a stored policy can be shortened.
    const bool novo = q.State() == db::DataSetState::Insert;
    const bool mudouSeguradora = !novo && Campo(q, "ID_SEGURADORA").OldValue() != Valor(q, "ID_SEGURADORA");
    const bool mudouValidade = !novo && Campo(q, "DATA_VALIDADE").OldValue().toDateTime() != Campo(q, "DATA_VALIDADE").AsDateTime();
    // An edit that touches neither insurer nor validity cannot create a new overlap, so a change
    // of, say, the policy number is not held up by other policies already stored.
    if (!novo && !mudouSeguradora && !mudouValidade) return;
    db::Query s;
    // If insurer 3 has a stored policy valid to 31 December, another one for insurer 3 ending on
    // 30 June or on that same 31 December is refused, and one ending the day after passes.
    // Policies of other insurers or of other carriers do not count.
    s.SQL().SetText(kTag + u" SELECT 1 FROM KORVA_VEN.TRANSPORTADORA_SEGURO WHERE SEQUENCIAL_TRANSPORTADORA = :SEQ"
                           " AND ID_SEGURADORA = :SEGURADORA AND DATA_VALIDADE >= :REFERENCIA"
                           " AND ID_TRANSPORTADORA_SEGURO <> :ID LIMIT 1"_s);
    s.ParamByName(u"SEQ"_s).SetValue(Valor(q, "SEQUENCIAL_TRANSPORTADORA"));
    s.ParamByName(u"SEGURADORA"_s).SetValue(Valor(q, "ID_SEGURADORA"));
    s.ParamByName(u"REFERENCIA"_s).SetValue(mudouValidade || novo ? Valor(q, "DATA_VALIDADE") : Campo(q, "DATA_VALIDADE").OldValue());
    s.ParamByName(u"ID"_s).SetValue(Valor(q, "ID_TRANSPORTADORA_SEGURO"));
    s.Open();
    if (!s.IsEmpty()) recusa(u"Atenção! Já possui um seguro cadastrado com a data de validade posterior a esta! "_s);
}

// An insurer code that is not registered is reported and cleared, so the post then refuses the row
// for lack of an insurer. The insurer's name is a column of the policy itself and is saved with
// it, unlike the company name in the series dialog, which comes from a join.
TF_Entidade2_Transportadora_Seguro::TF_Entidade2_Transportadora_Seguro(TF_Entidade2_Transportadora& t)
    : TF_Entidade2_Transportadora_Registro(&t, t.qryTransportadora_Seguro)
{
    setObjectName(u"F_Entidade2_Transportadora_Seguro"_s);
    SetCaption(u"Detalhes Transportadora Seguro"_s);
    F_Entidade2_Transportadora_Seguro = this;
    Campos = std::make_unique<LinhasCampos>(Client(), &t.dsTransportadora_Seguro, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_TRANSPORTADORA_SEGURO"_s, .tipo = TipoCampo::Exibe, .nome = u"txtCodigo"_s,
         .largura = 90},
        {.rotulo = u"Seguradora"_s, .campo = u"ID_SEGURADORA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtSeguradora"_s, .largura = 80,
         .codigo = {.tabela = u"KORVA_FIS.SEGURADORA"_s, .descricao = u"NOME"_s, .chave = u"ID_SEGURADORA"_s,
                    .desconhecido = u"Seguradora não Cadastrada no Sistema!"_s, .seDesconhecido = SeDesconhecido::Limpa,
                    .pesquisar = [] {
                        return PesquisaCodigo5(kTag + u" SELECT ID_SEGURADORA \"Código\", NOME \"Nome\" FROM KORVA_FIS.SEGURADORA"_s,
                                               1, 2, Operador::Contendo, u"\"Nome\""_s);
                    },
                    .nomeBotao = u"btnSeguradora"_s, .nomeDescricao = u"lblSeguradora"_s,
                    .campoDescricao = u"NOME_SEGURADORA"_s}},
        {.rotulo = u"Número Apólice"_s, .campo = u"NUMERO_APOLICE"_s, .nome = u"edtNumeroApolice"_s, .tamanho = 40},
        {.rotulo = u"Data Contrato"_s, .campo = u"DATA_CONTRATO"_s, .tipo = TipoCampo::Data, .nome = u"edtDataContrato"_s,
         .largura = 110},
        {.rotulo = u"Data Validade"_s, .campo = u"DATA_VALIDADE"_s, .tipo = TipoCampo::Data, .nome = u"edtDataValidade"_s,
         .largura = 110, .mesmaLinha = true},
        {.rotulo = u"Valor Garantia Apólice"_s, .campo = u"VALOR_LIMITE_APOLICE"_s, .tipo = TipoCampo::Valor,
         .nome = u"edtValorApolice"_s, .largura = 130},
        {.rotulo = u"Valor Garantia Fracionado"_s, .campo = u"VALOR_LIMITE_FRACIONADO"_s, .tipo = TipoCampo::Valor,
         .nome = u"edtValorFracionado"_s, .largura = 130, .mesmaLinha = true},
    });
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    FirstTabField = Campos->controle(u"edtSeguradora"_s);
    resize(560, 260);
}

TF_Entidade2_Transportadora_Seguro::~TF_Entidade2_Transportadora_Seguro()
{
    // The global must not outlive the dialog: seguroAntesDeGravar follows it to reach the
    // controls.
    if (F_Entidade2_Transportadora_Seguro == this) F_Entidade2_Transportadora_Seguro = nullptr;
}

void TF_Entidade2_Transportadora_Seguro::FormShow()
{
    TF_Entidade2_Transportadora_Registro::FormShow();
    // The focus is set after the inherited FormShow, so it ends on the insurer whatever that did
    // with it; a disabled control is passed over.
    if (QWidget* e = Campos->controle(u"edtSeguradora"_s); e && e->isEnabled()) e->setFocus(Qt::OtherFocusReason);
}

// ---- tax clearance certificates ---------------------------------------------------------------------

void TF_Entidade2_Transportadora::criaCND()
{
    db::Query& q = qryCND;
    // The certificate with the latest validity comes first in the list.
    q.SQL().SetText(kTag + u" SELECT C.ID_TRANSPORTADORA_CND, C.SEQUENCIAL_TRANSPORTADORA, C.NUMERO, C.PROTOCOLO, C.DATA_VALIDADE\n"
                           "  FROM KORVA_VEN.TRANSPORTADORA_CND C\n"
                           "  JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = C.SEQUENCIAL_TRANSPORTADORA\n"
                           "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE\n"
                           " WHERE C.SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA ORDER BY C.DATA_VALIDADE DESC"_s);
    DeclaraEscrita(q, UpdCND, kTag, u"KORVA_VEN.TRANSPORTADORA_CND"_s,
                   {u"ID_TRANSPORTADORA_CND"_s, u"SEQUENCIAL_TRANSPORTADORA"_s, u"NUMERO"_s, u"PROTOCOLO"_s, u"DATA_VALIDADE"_s});
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "ID_TRANSPORTADORA_CND").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_TRANSPORTADORA_CND"_s));
        Campo(d, "SEQUENCIAL_TRANSPORTADORA").SetValue(Valor(QryTransportadora, "SEQUENCIAL_TRANSPORTADORA"));
        // A new certificate is proposed with a validity 30 days ahead of the server's date; the
        // user can change it.
        Campo(d, "DATA_VALIDADE").SetValue(hoje().addDays(30));
    };
    q.BeforePost = [](db::DataSet& d) {
        // The handler captures nothing and reaches the open dialog through the global; with no
        // dialog open, the message still appears and the post is still refused.
        TF_Entidade2_Transportadora_CND* f = F_Entidade2_Transportadora_CND;
        LinhasCampos* campos = f ? f->Campos.get() : nullptr;
        // Number, protocol and validity are compulsory and tested in the order of the dialog's
        // fields. Spaces alone count as empty. The number's control is named edtNome, so that is
        // the name passed for the focus.
        if (Campo(d, "NUMERO").AsString().trimmed().isEmpty())
            recusaDialogo(f, campos, u"ATENÇÃO! É necessário informar o Número da CND, por favor verifique."_s, "edtNome");
        if (Campo(d, "PROTOCOLO").AsString().trimmed().isEmpty())
            recusaDialogo(f, campos, u"ATENÇÃO! É necessário informar o Número da Protocolo, por favor verifique."_s, "edtProtocolo");
        if (Campo(d, "DATA_VALIDADE").IsNull())
            recusaDialogo(f, campos, u"ATENÇÃO! É necessário informar a Data de Validade, por favor verifique."_s, "edtDataValidade");
    };

    tsCND = pgcConhecimento->AddSheet(u"tsCND"_s, u"CND"_s);
    gridCND = GradeLista(tsCND, u"gridCND"_s, &dsCND,
                         {{u"NUMERO"_s, u"Número"_s, 200}, {u"PROTOCOLO"_s, u"Protocolo"_s, 200}, {u"DATA_VALIDADE"_s, u"Validade"_s, 100}},
                         true, true);
    CNDs = new ListaDependente(tsCND, gridCND, q,
                               {.sufixo = u"CND"_s, .atalhoModifica = u"Alt+Enter"_s, .atalhoExclui = u"Ctrl+Del"_s,
                                .pergunta = u"Deseja excluir o CND?"_s, .dica = u"CND"_s});
    // The carrier is stored before a certificate is opened or deleted; a false from it stops both.
    CNDs->GravaPai = [this] { return GravaTransportadoraAntes(); };
    CNDs->PodeExcluir = CNDs->GravaPai;
    CNDs->AbreRegistro = [this](bool novo) { abreRegistro<TF_Entidade2_Transportadora_CND>(*this, qryCND, novo); };
    CNDs->aoLado(tsCND);
}

// As in the other record dialogs, the fields work on the list's current row, and the names given
// here are the ones the query's checks use to find a control.
TF_Entidade2_Transportadora_CND::TF_Entidade2_Transportadora_CND(TF_Entidade2_Transportadora& t)
    : TF_Entidade2_Transportadora_Registro(&t, t.qryCND)
{
    setObjectName(u"F_Entidade2_Transportadora_CND"_s);
    SetCaption(u"Certidão de Negatividade de Débitos"_s);
    F_Entidade2_Transportadora_CND = this;
    Campos = std::make_unique<LinhasCampos>(Client(), &t.dsCND, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_TRANSPORTADORA_CND"_s, .tipo = TipoCampo::Exibe, .nome = u"txtCodigo"_s, .largura = 90},
        {.rotulo = u"Número"_s, .campo = u"NUMERO"_s, .nome = u"edtNome"_s, .tamanho = 40},
        {.rotulo = u"Protocolo"_s, .campo = u"PROTOCOLO"_s, .nome = u"edtProtocolo"_s, .tamanho = 40},
        {.rotulo = u"Data Validade"_s, .campo = u"DATA_VALIDADE"_s, .tipo = TipoCampo::Data, .nome = u"edtDataValidade"_s,
         .largura = 110},
    });
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    FirstTabField = Campos->controle(u"edtNome"_s);
    resize(460, 200);
}

TF_Entidade2_Transportadora_CND::~TF_Entidade2_Transportadora_CND()
{
    // Resetting it keeps the BeforePost of qryCND from reaching into a dialog already destroyed.
    if (F_Entidade2_Transportadora_CND == this) F_Entidade2_Transportadora_CND = nullptr;
}

// ---- the dialogs' save ------------------------------------------------------------------------------
// Behind a savepoint of the partner's transaction: a refused row undoes only
// its own write, the carrier's pending work stays.

void TF_Entidade2_Transportadora_Registro::B_GravaClick(QObject*)
{
    // A refusal that leaves here as an exception skips Close, so the dialog stays open with what
    // was typed and the user can correct it.
    GravaRegistroProtegido(*this, q_);
    Close();
}

void TF_Entidade2_Transportadora_Registro::FormClose(ui::CloseAction& action) { FechaRegistroProtegido(*this, q_, action); }

} // namespace korva::partners
