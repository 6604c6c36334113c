// The customer form's "Contabilidade": the single account of the customer
// row, the accounts per company written at once from their grid, the
// automatic analytic account under a synthetic one, and the accounts per
// order category with their dialog.
#include "partners/Entidade2Cliente.h"
#include "partners/Entidade2ClienteRegistros.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Constraint.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <map>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// The dialog currently alive, or null. Its constructor sets the pointer and its destructor clears
// it; the BeforePost of Q_CategoriaSaida goes through it to reach ValidaAntesDeGravar, because the
// query belongs to the tab while the checks need the dialog's controls.
TF_Entidade2ClienteContaCategoria* F_Entidade2ClienteContaCategoria = nullptr;

namespace {

const QString kTag = u"/*PRG#4358*/"_s;
const QString kTagPesquisa = u"/*PRG #8208*/"_s;

// The accounts a customer may be booked to: listed as customer accounts.
const QString kUsaveis = u"  FROM KORVA_FIS.CONTA_CONTABIL C\n"
                         "  JOIN KORVA_FIS.CONTA_CONTABIL_CLIENTE CC ON CC.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL\n"_s;

// The single account's list: last level, listed, active, of any company.
const QString kContasCliente = kTag + u" SELECT DISTINCT C.DESCRICAO \"Descrição\", C.CONTA \"Conta\", C.CLASSIFICACAO \"Classificação\"\n"_s +
                               kUsaveis +
                               u" WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0 AND C.ATIVA = 1"_s;

// The parameter rows that create analytic customer accounts, for the group of :EMPRESA.
const QString kParametrosAnalitica =
    u"  FROM KORVA_FIS.PARAMETROS P\n"
     " WHERE P.CRIAR_CONTA_ANALIT_CLIENTE = 1 AND P.UTILIZA_CONTAS_ANALITICAS = 1\n"
     "   AND P.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F\n"
     "                             WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA OR F.CODIGO_EMPRESA = :EMPRESA)"_s;

// The accounts of a company: its own and those of the companies it is a branch of.
const QString kEmpresaOuMatriz =
    u"(C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI"
     " WHERE FI.CODIGO_EMPRESA_FILIAL = :EMPRESA))"_s;

// Reads a whole number after trimming: " 123 " gives 123, while "", "12.5" and "12A" give 0. The
// lookups bind that 0 as the account number, so unreadable text simply searches for account 0
// instead of raising an error.
qint64 numero(const QString& s)
{
    bool ok = false;
    const qint64 n = s.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

qint64 empresaAtual() { return qint64(EmpresaAtual().toDouble()); }

// The code is trimmed and upper-cased before the lookup, so "d " gives "Despesas". An unknown code
// comes back exactly as it was passed, which keeps it readable in the message that
// ValidaTipoContaSintetica shows.
QString nomeTipoClassificacao(const QString& tipo)
{
    static const std::map<QString, QString> nomes = {
        {u"D"_s, u"Despesas"_s}, {u"R"_s, u"Receitas"_s}, {u"C"_s, u"Custo"_s}, {u"A"_s, u"Ativo"_s}, {u"P"_s, u"Passivo"_s}};
    const auto n = nomes.find(tipo.trimmed().toUpper());
    return n == nomes.end() ? tipo : n->second;
}

// Shows the message, moves the focus when a control is given, then throws Abort. It never returns,
// so code after a failed check can rely on the condition having held. Grid handlers pass nullptr
// because there is no separate edit control to go back to.
[[noreturn]] void recusa(QWidget* foco, const QString& mensagem, ui::MsgDlgType tipo = ui::MsgDlgType::Error)
{
    ui::Dialogs::MessageDlg(mensagem, tipo, ui::mbOK);
    if (foco) foco->setFocus(Qt::OtherFocusReason);
    throw platform::Abort();
}

// Result of contaDaEmpresa. The default value means "not found", and then ativa and filhos are
// both 0, so achou has to be tested before the other two are judged. filhos above 0 marks an
// account that has accounts below it.
struct ContaDaEmpresa {
    bool achou = false;
    QVariant id, descricao;
    qint64 ativa = 0, filhos = 0;
};

// The account of that number in that company (only the customer accounts when `usavel`).
ContaDaEmpresa contaDaEmpresa(const QVariant& empresa, const QString& conta, bool usavel)
{
    // Matches exactly the given company; accounts of a company it is a branch of are not
    // considered, unlike in contaCategoria. When several rows carry the number, ORDER BY with
    // LIMIT 1 makes the lowest key win every time. Level and active state are returned, not
    // filtered, so that the callers can give a separate message for each.
    db::Query c;
    c.SQL().SetText(kTag + u" SELECT C.CODIGO_CONTA_CONTABIL, C.DESCRICAO, C.ATIVA,"
                           " PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) FILHOS\n"_s +
                    (usavel ? kUsaveis : u"  FROM KORVA_FIS.CONTA_CONTABIL C\n"_s) +
                    u" WHERE C.CODIGO_EMPRESA = :EMPRESA AND C.CONTA = :CONTA ORDER BY C.CODIGO_CONTA_CONTABIL LIMIT 1"_s);
    c.ParamByName(u"EMPRESA"_s).SetAsFloat(empresa.toDouble());
    c.ParamByName(u"CONTA"_s).SetAsFloat(double(numero(conta)));
    c.Open();
    if (c.IsEmpty()) return {};
    return {true, Valor(c, "CODIGO_CONTA_CONTABIL"), Valor(c, "DESCRICAO"), Campo(c, "ATIVA").AsInteger(), Campo(c, "FILHOS").AsInteger()};
}

// The routine name is put into the SQL text because a function name cannot be a bound parameter;
// it therefore has to be a constant from the code, as in both callers. Company and customer are
// bound.
QString resultado(const QString& rotina, qint64 empresa, qint64 cliente)
{
    db::Query q;
    q.SQL().SetText(kTag + u" SELECT PKG_PARAMETRO_CLIENTE.%1(:P_CODIGO_EMPRESA, :P_CODIGO_CLIENTE) RESULTADO FROM DUAL"_s.arg(rotina));
    q.ParamByName(u"P_CODIGO_EMPRESA"_s).SetAsFloat(double(empresa));
    q.ParamByName(u"P_CODIGO_CLIENTE"_s).SetAsFloat(double(cliente));
    q.Open();
    return Campo(q, "RESULTADO").AsString();
}

} // namespace

// ---- the tab -------------------------------------------------------------------------------

ContabilidadeCliente::ContabilidadeCliente(TF_Entidade2_Cliente& cliente)
    : DS_ParametroConta(&Q_ParametroConta), DS_CategoriaSaida(&Q_CategoriaSaida), c_(cliente)
{
    tsContabilidade = c_.PageControl1->AddSheet(u"tsContabilidade"_s, u"Contabilidade"_s);
    // The three cria... methods called below fetch this layout with pai->layout() and add their
    // group to it, so it must be installed on the sheet before they run. Their call order is the
    // order of the groups from top to bottom.
    auto* v = new QVBoxLayout(tsContabilidade);
    auto* painel = new QWidget(tsContabilidade);
    painel->setObjectName(u"PnlContaContabil"_s);
    v->addWidget(painel);
    Conta = std::make_unique<LinhasCampos>(painel, &c_.dsCliente, std::initializer_list<CampoTela>{
        {.rotulo = u"Conta Contábil"_s, .campo = u"CONTA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s, .largura = 110,
         .caixa = Caixa::Maiusculas,
         .codigo = {.desconhecido = u"Conta não parametrizada, ou não existe no Velmorra"_s,
                    .busca = [](const QVariant& codigo) {
                        db::Query q;
                        // kContasCliente ends inside its WHERE, so conditions can be appended with
                        // AND. It covers accounts of all companies: if account 100 is "Clientes A"
                        // in one and "Clientes B" in another, ORDER BY 1 makes "Clientes A" the
                        // description shown. No match gives a null string.
                        q.SQL().SetText(kContasCliente + u" AND C.CONTA = :CONTA ORDER BY 1"_s);
                        q.ParamByName(u"CONTA"_s).SetAsFloat(double(numero(codigo.toString())));
                        q.Open();
                        return q.IsEmpty() ? QString() : Campo(q, "Descrição").AsString();
                    },
                    .pesquisar = [this]() {
                        // Company 0 means the accounts of all companies are counted. The result is
                        // ignored: with no account available the user gets the message and the
                        // search list still opens.
                        VerificaContasCliente(0);
                        ContaUnica->Edit->setFocus(Qt::OtherFocusReason);
                        return PesquisaCodigo(kContasCliente + u" AND C.DESCRICAO LIKE :wordsearch ORDER BY 3"_s, true, 2);
                    },
                    .nomeBotao = u"b_conta_contabil"_s, .nomeDescricao = u"DBText1"_s,
                    .campoDescricao = u"DESCRICAO_CONTA"_s}},
    });
    // The search callback above reads ContaUnica through this when it runs, not when it is
    // created, so assigning it after the fields are built is early enough.
    ContaUnica = Conta->codificado(u"DBEdit2"_s);
    criaPorEmpresa(tsContabilidade);
    criaAutomatica(tsContabilidade);
    criaPorCategoria(tsContabilidade);

    // The page's own step after the form's.
    auto anterior = std::move(c_.PageControl1->OnChange);
    c_.PageControl1->OnChange = [this, anterior](QObject* s) {
        if (anterior) anterior(s);
        if (c_.PageControl1->ActivePage() == tsContabilidade) paginaAtiva();
    };
}

ContabilidadeCliente::~ContabilidadeCliente()
{
    // Both queries are closed in the destructor body, while the data sources and update objects
    // held as members still exist.
    Q_CategoriaSaida.Close();
    Q_ParametroConta.Close();
}

// Points both lists at the form's current customer and reads them again. It is also the way to
// refresh them after something was written to the database behind their backs, as the confirm
// button and the category dialog do.
void ContabilidadeCliente::Abre()
{
    // A customer without a code gives 0, which is bound as null. A comparison with null matches no
    // row, so a new customer starts with two empty lists.
    const QVariant codigo = c_.CodigoCliente() ? QVariant(c_.CodigoCliente()) : QVariant();
    for (db::Query* q : {&Q_ParametroConta, &Q_CategoriaSaida}) {
        // A row still in edit is dropped, not saved. Anything that must be kept has to be posted
        // before Abre is called.
        if (Editando(*q)) q->Cancel();
        q->Close();
        q->ParamByName(u"CODIGO_CLIENTE"_s).SetValue(codigo);
        q->Open();
    }
}

// Runs each time this page becomes the active one. The panel's visibility is decided again for the
// current company, and a visible panel is prepared afresh, which clears a synthetic account typed
// earlier.
void ContabilidadeCliente::paginaAtiva()
{
    const bool mostra = c_.PossuiContaAnaliticaAutomatica(empresaAtual());
    Pnl_ContaAnaliticaAutomatica->setVisible(mostra);
    if (mostra) PreparaContaAnalitica();
}

// Counts the active last-level customer accounts and warns when there are none. With empresa 0 the
// first half of the OR is true for every row, so all companies count; with 7 only the rows of
// company 7 do. It only informs: the callers here go on to their search whatever the count, and an
// empty mensagem selects the standard text.
int ContabilidadeCliente::VerificaContasCliente(qint64 empresa, const QString& mensagem)
{
    db::Query q;
    q.SQL().SetText(kTag + u" SELECT COUNT(*) N\n"_s + kUsaveis +
                    u" WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0 AND C.ATIVA = 1\n"
                    "   AND (:EMPRESA = 0 OR C.CODIGO_EMPRESA = :EMPRESA)"_s);
    q.ParamByName(u"EMPRESA"_s).SetAsFloat(double(empresa));
    q.Open();
    const int n = Campo(q, "N").AsInteger();
    if (n == 0)
        ui::Dialogs::MessageDlg(mensagem.isEmpty() ? u"Atenção: Usuário sem permissão, Por Favor verifique nos parâmetros contábeis Aba"
                                                     " \"Contas de Entidades\"."_s
                                                   : mensagem,
                                ui::MsgDlgType::Information, ui::mbOK);
    return n;
}

// ---- accounts per company ------------------------------------------------------------------

void ContabilidadeCliente::criaPorEmpresa(QWidget* pai)
{
    auto& q = Q_ParametroConta;
    q.SQL().SetText(kTag + u" SELECT P.ID_PARAMETRO_CLIENTE, P.CODIGO_CLIENTE, P.CODIGO_EMPRESA, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
                           "       P.CODIGO_CONTA_CONTABIL, C.CONTA, C.DESCRICAO DESCRICAO_CONTA\n"
                           "  FROM KORVA_FIS.PARAMETRO_CLIENTE P\n"
                           "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
                           "  JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = P.CODIGO_CONTA_CONTABIL\n"
                           " WHERE P.CODIGO_CLIENTE = :CODIGO_CLIENTE ORDER BY P.CODIGO_EMPRESA, P.ID_PARAMETRO_CLIENTE"_s);
    // With cached updates a Post or Delete only changes the query's own copy. The database is
    // touched when AplicaPendentes runs, which AfterPost and ExcluiRegistro do right away, so the
    // grid has no separate save step.
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&Upd_ParametroConta);
    // The company name, account number and description come from joins and are not written. What
    // is stored is CODIGO_CONTA_CONTABIL, so whoever changes CONTA must also set that key before
    // the row is posted.
    Upd_ParametroConta.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_FIS.PARAMETRO_CLIENTE (ID_PARAMETRO_CLIENTE, CODIGO_CLIENTE, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL)\n"
               "VALUES (:ID_PARAMETRO_CLIENTE, :CODIGO_CLIENTE, :CODIGO_EMPRESA, :CODIGO_CONTA_CONTABIL)"_s);
    // CODIGO_CLIENTE is left out, so an edited row stays with its customer. The WHERE uses the
    // OLD_ value, the key as it was read.
    Upd_ParametroConta.ModifySQL().SetText(
        kTag + u" UPDATE KORVA_FIS.PARAMETRO_CLIENTE SET CODIGO_EMPRESA = :CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL\n"
               " WHERE ID_PARAMETRO_CLIENTE = :OLD_ID_PARAMETRO_CLIENTE"_s);
    Upd_ParametroConta.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_FIS.PARAMETRO_CLIENTE WHERE ID_PARAMETRO_CLIENTE = :OLD_ID_PARAMETRO_CLIENTE"_s);
    // Rows start from "Adiciona" only: the grid's own Insert and down arrow add nothing.
    q.BeforeInsert = [this](db::DataSet& d) {
        // permiteInsercao_ is true just while AbreRegistro appends its row. Any other attempt to
        // insert is stopped by this Abort before a row exists.
        if (!permiteInsercao_) throw platform::Abort();
        d.Last();
    };
    q.OnNewRecord = [this](db::DataSet& d) {
        // The key is drawn from the sequence as soon as the row starts, not when it is saved. A
        // row that is cancelled uses up its number, so gaps in the keys are normal.
        Campo(d, "ID_PARAMETRO_CLIENTE").SetAsFloat(ProximoSequencial(u"korva_fis.sq_parametro_cliente"_s));
        Campo(d, "CODIGO_CLIENTE").SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
        // The permission is used up by the row it was given for, so a second insert needs another
        // "Adiciona".
        permiteInsercao_ = false;
    };
    q.BeforePost = [this](db::DataSet&) { antesDeGravarEmpresa(); };

    auto* g = new ui::GroupBox(u"Por Empresa"_s, pai);
    g->setObjectName(u"GroupBoxPorEmpresa"_s);
    auto* h = new QHBoxLayout(g);
    DBGrid15 = new ui::DBGrid(g);
    DBGrid15->setObjectName(u"DBGrid15"_s);
    DBGrid15->SetDataSource(&DS_ParametroConta);
    {
        QList<ui::GridColumn> colunas{{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70}, {u"RAZAO_SOCIAL_EMPRESA"_s, u"Razão Social"_s, 260},
                                      {u"CONTA"_s, u"Conta"_s, 110}, {u"DESCRICAO_CONTA"_s, u"Descrição"_s, 260}};
        // The positions matter beyond this block: saidaColuna and pesquisaColuna test for 0
        // (company) and 2 (account), and a refused post selects column 2. Moving a column means
        // changing those numbers too. Columns 1 and 3 are read-only because they are filled in
        // from the lookups.
        colunas[0].SearchButton = colunas[2].SearchButton = true;
        colunas[1].ReadOnly = colunas[3].ReadOnly = true;
        colunas[3].Stretch = true;
        DBGrid15->SetColumns(colunas);
    }
    DBGrid15->OnColExit = [this](ui::DBGrid&, int coluna) { saidaColuna(coluna); };
    DBGrid15->OnSearch = [this](ui::DBGrid&, int coluna) { pesquisaColuna(coluna); };
    DBGrid15->OnExit = [this](QObject*) {
        // The grid's own cell editor taking the focus is no exit.
        QWidget* foco = QApplication::focusWidget();
        if (foco && DBGrid15->isAncestorOf(foco)) return;
        // Moving on to another control finishes the row. The post runs the checks in
        // antesDeGravarEmpresa, which drop a row without company or account instead of storing it.
        if (Editando(Q_ParametroConta)) Q_ParametroConta.Post();
    };
    DBGrid15->setMinimumHeight(90);
    h->addWidget(DBGrid15, 1);
    ContasEmpresa = new ListaDependente(g, DBGrid15, q,
                                        {.sufixo = u"ParametroConta"_s, .sufixoMenu = u"15"_s, .atalhoAdiciona = {},
                                         .atalhoExclui = u"Ctrl+Del"_s, .pergunta = u"Deseja excluir o registro?"_s});
    ContasEmpresa->Adiciona->setObjectName(u"SpeedButton21"_s);
    ContasEmpresa->Exclui->setObjectName(u"SpeedButton22"_s);
    ContasEmpresa->Adiciona->SetCaption(u"Adiciona"_s);
    ContasEmpresa->Exclui->SetCaption(u"Excluir"_s);
    // Existing rows are changed in the grid itself, so neither of the two "Modifica" controls has
    // anything to open.
    ContasEmpresa->Modifica->setVisible(false);
    ContasEmpresa->Modifica1->setVisible(false);
    ContasEmpresa->GravaPai = [this] {
        // The single account and the accounts per company exclude each other: while CONTA is
        // filled in on the customer, no company row can be started.
        if (!Campo(c_.qryCliente, "CONTA").AsString().trimmed().isEmpty()) {
            ui::Dialogs::MessageDlg(u"Para adicionar as contas por Empresa o campo \"Conta Contábil\" não pode conter informação."_s,
                                    ui::MsgDlgType::Warning, ui::mbOK);
            return false;
        }
        // With no customer row at all, one is started so that gravaClienteAntes has something to
        // save. The account row takes its CODIGO_CLIENTE from that customer row.
        if (c_.qryCliente.IsEmpty()) c_.qryCliente.Insert();
        return c_.gravaClienteAntes();
    };
    ContasEmpresa->AbreRegistro = [this](bool novo) {
        // There is no dialog for this list, so opening an existing row needs no action.
        if (!novo) return;
        // The list may have been opened before the customer had a code. If the parameter is still
        // null and the row now holds 150, Abre binds 150 first; otherwise the new row would be
        // added to a list opened for another value.
        if (Q_ParametroConta.ParamByName(u"CODIGO_CLIENTE"_s).Value() != Valor(c_.qryCliente, "CODIGO_CLIENTE")) Abre();
        // A row left in edit is posted first, with its checks. If they refuse it, the exception
        // leaves here and no new row is started.
        if (Editando(Q_ParametroConta)) Q_ParametroConta.Post();
        permiteInsercao_ = true;
        // Takes the permission back on every way out. OnNewRecord already does so on success, but
        // an exception in Append could come before that, and the flag would then let the grid's
        // own insert through.
        struct Fim {
            bool& b;
            ~Fim() { b = false; }
        } fim{permiteInsercao_};
        Q_ParametroConta.Append();
        DBGrid15->setFocus(Qt::OtherFocusReason);
        // Entry starts at the company, because the account is looked up within it.
        DBGrid15->SetSelectedIndex(0);
    };
    ContasEmpresa->ExcluiRegistro = [](db::Query& d) {
        // A half-typed row has to be cancelled before deleting. If it was an unsaved row and the
        // only one, Cancel leaves the list empty and the next line ends the call.
        if (Editando(d)) d.Cancel();
        if (d.IsEmpty()) return;
        d.Delete();
        // Delete has only marked the row in the cache; this sends the DELETE statement, inside a
        // transaction.
        ExecutaEmTransacao(d.database(), [&d] { AplicaPendentes(d); });
    };
    // "Excluir" only with rows.
    auto habilita = [this](db::DataSet& d) {
        const bool linhas = d.Active() && !d.IsEmpty() && ContasEmpresa->Adiciona->isEnabled();
        ContasEmpresa->Exclui->setEnabled(linhas);
        ContasEmpresa->Exclui1->setEnabled(linhas);
    };
    q.AfterOpen = habilita;
    q.AfterScroll = habilita;
    q.AfterDelete = habilita;
    q.AfterPost = [this, habilita](db::DataSet& d) {
        // Each posted row is written at once. By now BeforePost has set CODIGO_CONTA_CONTABIL,
        // which the INSERT and UPDATE statements need.
        ExecutaEmTransacao(Q_ParametroConta.database(), [this] { AplicaPendentes(Q_ParametroConta); });
        habilita(d);
    };
    h->addLayout(ContasEmpresa->botoes());
    qobject_cast<QVBoxLayout*>(pai->layout())->addWidget(g, 1);
}

// Checks a cell when the user leaves it, for rows in edit. Leaving the company fetches its name;
// leaving a filled account fetches its description and key and posts the row. A failed check ends
// in recusa, whose Abort stops the handler, so nothing after it is assigned.
void ContabilidadeCliente::saidaColuna(int coluna)
{
    auto& q = Q_ParametroConta;
    // selecionando_ is set while antesDeGravarEmpresa moves the selection after a refused post.
    // Without this test, that move would start the column checks again and show a second message.
    if (selecionando_ || !q.Active() || !Editando(q)) return;
    if (coluna == 0) {
        if (Vazio(Valor(q, "CODIGO_EMPRESA"))) {
            // Leaving the company empty abandons the whole row, without a message.
            q.Cancel();
            return;
        }
        db::Query e;
        // A company counts as valid here when it has at least one account in CONTA_CONTABIL;
        // merely being in EMPRESA is not enough.
        e.SQL().SetText(kTag + u" SELECT E.RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :EMPRESA\n"
                               "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"_s);
        e.ParamByName(u"EMPRESA"_s).SetAsFloat(Campo(q, "CODIGO_EMPRESA").AsFloat());
        e.Open();
        if (e.IsEmpty()) recusa(nullptr, u"Empresa inexistente ou não possui Plano de Contas cadastrado!"_s);
        Campo(q, "RAZAO_SOCIAL_EMPRESA").SetValue(Valor(e, "RAZAO_SOCIAL"));
        return;
    }
    // An empty account is let through at this point, so the user can move about in the row. It is
    // dealt with when the row is posted.
    if (coluna != 2 || Campo(q, "CONTA").AsString().trimmed().isEmpty()) return;
    // With usavel true, an account that exists in the company but is not listed as a customer
    // account also counts as not found.
    const ContaDaEmpresa c = contaDaEmpresa(Valor(q, "CODIGO_EMPRESA"), Campo(q, "CONTA").AsString(), true);
    if (!c.achou) recusa(nullptr, u"Conta inexistente ou não cadastrada para esta empresa!"_s);
    if (c.filhos > 0) recusa(nullptr, u"A conta não é do último nível !"_s);
    if (c.ativa == 0) recusa(nullptr, u"Conta Contábil informada está desativada!"_s);
    Campo(q, "DESCRICAO_CONTA").SetValue(c.descricao);
    Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(c.id);
    // The account completes the row, so it is posted from here. That runs antesDeGravarEmpresa and
    // then the write in AfterPost.
    q.Post();
}

// Search button of the company and account columns. It works only on a row already in edit and
// changes nothing when the search comes back empty. A chosen company leaves the row open for the
// account; a chosen account completes and posts it.
void ContabilidadeCliente::pesquisaColuna(int coluna)
{
    auto& q = Q_ParametroConta;
    if (!q.Active() || !Editando(q)) return;
    if (coluna == 0) {
        const QVariant v = PesquisaCodigo5(u"SELECT E.CODIGO_EMPRESA \"Código\", E.RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA E\n"
                                           " WHERE EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C"
                                           " WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA) ORDER BY E.RAZAO_SOCIAL"_s,
                                           1, 2, 1);
        if (Vazio(v)) return;
        // The row may have left edit state while the search window was open, for instance through
        // a post when the grid lost the focus, so the state is tested again before assigning.
        if (!Editando(q)) q.Edit();
        Campo(q, "CODIGO_EMPRESA").SetValue(v);
        Campo(q, "RAZAO_SOCIAL_EMPRESA").SetValue(RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, v));
        return;
    }
    if (coluna != 2) return;
    const QVariant empresa = Valor(q, "CODIGO_EMPRESA");
    // An empty company converts to 0, which makes the check count the accounts of all companies,
    // while the list below stays limited to the value in the row.
    VerificaContasCliente(qint64(empresa.toDouble()));
    // The list is not filtered on ATIVA. An inactive account chosen here is turned away by
    // antesDeGravarEmpresa when the row is posted.
    const QVariant v = PesquisaCodigo5(u"SELECT C.CONTA \"Código\", C.CLASSIFICACAO \"Classificação\", C.DESCRICAO \"Descrição\"\n"_s +
                                           kUsaveis +
                                           u" WHERE C.CODIGO_EMPRESA = :EMPRESA AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0\n"
                                           " ORDER BY C.CLASSIFICACAO"_s,
                                       1, 2, 1, {}, {{u"EMPRESA"_s, empresa.toDouble()}});
    if (Vazio(v)) return;
    if (!Editando(q)) q.Edit();
    Campo(q, "CONTA").SetValue(v);
    // usavel is false because the list just shown was already restricted to customer accounts; the
    // call is only needed for the key and description.
    const ContaDaEmpresa c = contaDaEmpresa(empresa, v.toString(), false);
    Campo(q, "DESCRICAO_CONTA").SetValue(c.descricao);
    Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(c.id);
    q.Post();
    // After the post the row is no longer in edit, so leaving the account column by this move does
    // nothing in saidaColuna.
    DBGrid15->SetSelectedIndex(0);
}

// Last check before a row is stored, whichever way the post was started: column exit, search,
// leaving the grid or "Adiciona". The account is looked up again because the company may have
// changed after it was typed: with account 1105 entered for company 1 and the company then set to
// 2, the key stored is that of 1105 in company 2, or the post is refused.
void ContabilidadeCliente::antesDeGravarEmpresa()
{
    auto& q = Q_ParametroConta;
    // A refused post selects the account column; that move is no column exit.
    auto falha = [this](const QString& m) {
        ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Error, ui::mbOK);
        selecionando_ = true;
        // falha always leaves by exception, so the flag is reset in a destructor. Left set, it
        // would switch off the column checks for good.
        struct Fim {
            bool& b;
            ~Fim() { b = false; }
        } fim{selecionando_};
        DBGrid15->SetSelectedIndex(2);
        throw platform::Abort();
    };
    if (Vazio(Valor(q, "CODIGO_EMPRESA"))) {
        // A row without a company is thrown away silently. The Abort is still needed, because the
        // Post that called this handler must not carry on with a cancelled row. The same holds for
        // a missing account below.
        q.Cancel();
        throw platform::Abort();
    }
    // The EXISTS condition makes this the same test as on column exit: a company without any
    // account gives null, just like an unknown one.
    if (RetornaCampo(u"KORVA_FIS.EMPRESA E"_s, u"E.RAZAO_SOCIAL"_s, u"E.CODIGO_EMPRESA"_s,
                     u"EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"_s,
                     Campo(q, "CODIGO_EMPRESA").AsFloat())
            .isNull())
        falha(u"Empresa inexistente ou não possui Plano de Contas cadastrado!"_s);
    if (Campo(q, "CONTA").AsString().trimmed().isEmpty()) {
        q.Cancel();
        throw platform::Abort();
    }
    // usavel is false, so only existence in the company, level and active state are judged at this
    // point.
    const ContaDaEmpresa c = contaDaEmpresa(Valor(q, "CODIGO_EMPRESA"), Campo(q, "CONTA").AsString(), false);
    if (!c.achou) falha(u"Conta inexistente ou não cadastrada para esta empresa!"_s);
    if (c.filhos > 0) falha(u"A conta não é do último nível !"_s);
    if (c.ativa == 0) falha(u"Conta Contábil informada está desativada!"_s);
    Campo(q, "DESCRICAO_CONTA").SetValue(c.descricao);
    // The one account value of this row that reaches the table; number and description are for
    // display.
    Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(c.id);
}

// ---- the automatic analytic account ----------------------------------------------------------

void ContabilidadeCliente::criaAutomatica(QWidget* pai)
{
    Pnl_ContaAnaliticaAutomatica = new QWidget(pai);
    Pnl_ContaAnaliticaAutomatica->setObjectName(u"Pnl_ContaAnaliticaAutomatica"_s);
    auto* pv = new QVBoxLayout(Pnl_ContaAnaliticaAutomatica);
    pv->setContentsMargins(0, 0, 0, 0);
    auto* g = new ui::GroupBox(u"Criar Conta Analítica Automaticamente"_s, Pnl_ContaAnaliticaAutomatica);
    g->setObjectName(u"GroupBoxContaAnalitica"_s);
    pv->addWidget(g);
    auto* h = new QHBoxLayout(g);
    Edt_ContaSintetica = new ui::Edit(g);
    Edt_ContaSintetica->setObjectName(u"Edt_ContaSintetica"_s);
    Edt_ContaSintetica->setFixedWidth(120);
    Maiusculas(Edt_ContaSintetica);
    SpB_ContaSintetica = BotaoPesquisa(g, u"SpB_ContaSintetica"_s);
    PesquisaPorF3(Edt_ContaSintetica, SpB_ContaSintetica);
    Lbl_ContaAnalitica = RotuloDescricao(g, u"Lbl_ContaAnalitica"_s);
    SpB_ConfirmaContaAnalitica = Botao(g, u"SpB_ConfirmaContaAnalitica"_s, u"Confirma"_s, u"ok"_s, 96,
                                       u"Criar Conta Analítica de Cliente automaticamente."_s);
    h->addWidget(Rotulo(g, u"Conta Sintética"_s, Edt_ContaSintetica));
    h->addWidget(Edt_ContaSintetica);
    h->addWidget(SpB_ContaSintetica);
    h->addWidget(Lbl_ContaAnalitica, 1);
    h->addWidget(SpB_ConfirmaContaAnalitica);
    // The check reports by return value so that the search button can call it without an
    // exception. When the user leaves the field, a false result is turned into Abort here.
    Edt_ContaSintetica->OnExit = [this](QObject*) {
        if (!Edt_ContaSinteticaExit()) throw platform::Abort();
    };
    SpB_ContaSintetica->OnClick = [this](QObject*) { SpB_ContaSinteticaClick(); };
    SpB_ConfirmaContaAnalitica->OnClick = [this](QObject*) { SpB_ConfirmaContaAnaliticaClick(); };
    // Hidden until paginaAtiva has asked whether the current company uses automatic accounts.
    Pnl_ContaAnaliticaAutomatica->setVisible(false);
    qobject_cast<QVBoxLayout*>(pai->layout())->addWidget(Pnl_ContaAnaliticaAutomatica);
}

// Only an exact "S" counts as yes; any other answer, null included, is no. PreparaContaAnalitica
// uses this one to lock the panel.
bool ContabilidadeCliente::ExisteContaContabilCliente(qint64 empresa, qint64 cliente)
{
    return resultado(u"EXISTE_CONTA_CONTABIL_CLIENTE"_s, empresa, cliente) == u"S"_s;
}

// Asks a different package function from the one above. This answer does not lock anything; it
// makes the confirm button ask whether the linked account should be replaced.
bool ContabilidadeCliente::ExisteContaVinculada(qint64 empresa, qint64 cliente)
{
    return resultado(u"EXISTE_CONTA_VINCULADA"_s, empresa, cliente) == u"S"_s;
}

// Empties the panel and decides whether it can be used: the hub must be active, the form's save
// button enabled, and the customer must have no account in the current company yet. Field, search
// and confirm button are switched together, so the click handlers can test their own button.
void ContabilidadeCliente::PreparaContaAnalitica()
{
    Edt_ContaSintetica->clear();
    Lbl_ContaAnalitica->clear();
    const bool livre = c_.Hub().Ativa() && c_.B_Grava->isEnabled() && !ExisteContaContabilCliente(empresaAtual(), c_.CodigoCliente());
    Habilita(Edt_ContaSintetica, livre);
    SpB_ContaSintetica->setEnabled(livre);
    SpB_ConfirmaContaAnalitica->setEnabled(livre);
}

void ContabilidadeCliente::SpB_ContaSinteticaClick()
{
    // The handler tests the field itself, so a locked panel also stays locked for calls that do
    // not come from a click on an enabled button.
    if (!Edt_ContaSintetica->isEnabled()) return;
    Edt_ContaSintetica->setFocus(Qt::OtherFocusReason);
    // The search form is shared by the whole program, so its query is closed before its text is
    // replaced, and the parameter and options are set again for this use.
    auto* p = F_PesquisaGlobal;
    p->Query.Close();
    // Offers active accounts with accounts below them whose type is one of those configured for
    // automatic customer accounts in the current company's group. The joined fragment starts at
    // FROM, which is why the subselect is left open before it and closed after it.
    p->Query.SQL().SetText(kTag + u" SELECT DISTINCT C.DESCRICAO \"Descrição\", C.CONTA \"Conta\", C.CLASSIFICACAO \"Classificação\"\n"
                                  "  FROM KORVA_FIS.CONTA_CONTABIL C\n"
                                  " WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) > 0 AND C.ATIVA = 1\n"
                                  "   AND C.TIPO_CLASSIFICACAO IN (SELECT P.TIPO_CLASSIFICACAO_CLIENTE\n"_s +
                           kParametrosAnalitica + u")\n   AND C.DESCRICAO LIKE :wordsearch\n ORDER BY 3"_s);
    p->Query.ParamByName(u"EMPRESA"_s).SetAsFloat(double(empresaAtual()));
    // The second column, "Conta", is the value handed back; the text goes into the field as an
    // account number, not as a key.
    p->ResultField = 2;
    p->WordSearch = true;
    const QVariant v = p->Open();
    Edt_ContaSintetica->setFocus(Qt::OtherFocusReason);
    if (Vazio(v)) return;
    Edt_ContaSintetica->SetText(v.toString());
    // Runs the same checks as leaving the field and fills in the description. The result can be
    // ignored because a failed check has already shown its message and put the focus back.
    Edt_ContaSinteticaExit();
}

// Checks the typed account in order: it exists, is active, has accounts below it, and is of the
// configured type. The first failure ends the check. An empty field is accepted and only clears
// the description; the confirm button asks for a value itself.
bool ContabilidadeCliente::Edt_ContaSinteticaExit()
{
    const QString texto = Edt_ContaSintetica->Text().trimmed();
    if (texto.isEmpty()) {
        Lbl_ContaAnalitica->clear();
        return true;
    }
    // Returns false so that each check can report and leave in one statement. An empty message
    // means the user has already been told, which is the case after ValidaTipoContaSintetica.
    auto falha = [this](const QString& m) {
        if (!m.isEmpty()) ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Warning, ui::mbOK);
        Edt_ContaSintetica->setFocus(Qt::OtherFocusReason);
        Lbl_ContaAnalitica->clear();
        return false;
    };
    db::Query c;
    // The number is looked up without a company. If several companies have it, the row with the
    // lowest key is the one judged.
    c.SQL().SetText(kTag + u" SELECT C.DESCRICAO, C.ATIVA, C.TIPO_CLASSIFICACAO,"
                           " PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) FILHOS\n"
                           "  FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CONTA = :CONTA ORDER BY C.CODIGO_CONTA_CONTABIL LIMIT 1"_s);
    c.ParamByName(u"CONTA"_s).SetAsFloat(TextoParaNumero(texto, 0));
    c.Open();
    if (c.IsEmpty()) return falha(u"Atenção! Conta não cadastrada."_s);
    if (Campo(c, "ATIVA").AsInteger() == 0) return falha(u"Atenção! Conta cadastrada e não ativa."_s);
    if (Campo(c, "FILHOS").AsInteger() == 0) return falha(u"Atenção! A conta não é Sintética."_s);
    if (!ValidaTipoContaSintetica(Campo(c, "TIPO_CLASSIFICACAO").AsString(), empresaAtual())) return falha({});
    Lbl_ContaAnalitica->SetCaption(Campo(c, "DESCRICAO").AsString());
    return true;
}

// Compares the account type with the one configured for the company's group. No configured row
// means no restriction. The types are sorted by the lowest company that uses them and only the
// first counts: with type A in company 3 and type P in companies 2 and 5, the rows are (P, 2) and
// (A, 3), so P is required.
bool ContabilidadeCliente::ValidaTipoContaSintetica(const QString& tipo, qint64 empresa)
{
    db::Query q;
    q.SQL().SetText(kTag + u" SELECT P.TIPO_CLASSIFICACAO_CLIENTE, MIN(P.CODIGO_EMPRESA) EMPRESA\n"_s + kParametrosAnalitica +
                    u"\n GROUP BY P.TIPO_CLASSIFICACAO_CLIENTE ORDER BY 2"_s);
    q.ParamByName(u"EMPRESA"_s).SetAsFloat(double(empresa));
    q.Open();
    if (q.IsEmpty()) return true;
    const QString parametro = Campo(q, "TIPO_CLASSIFICACAO_CLIENTE").AsString();
    if (parametro == tipo) return true;
    ui::Dialogs::MessageDlg(u"Atenção! O Tipo da Conta Sintética Informada \"%1\" não é o mesmo tipo de conta parametrizado em"
                            " Parâmetros Contábil, Aba Contas Contábeis/Conta Analítica Automática/Cliente \"%2\"."_s
                                .arg(nomeTipoClassificacao(tipo), nomeTipoClassificacao(parametro)),
                            ui::MsgDlgType::Warning, ui::mbOK);
    return false;
}

// Has the database function create the analytic account and link it to the customer. sintetica is
// the account number as typed, not its CODIGO_CONTA_CONTABIL. The commit at the end covers the
// whole open transaction, so the customer row must already be in the state that should be kept.
void ContabilidadeCliente::InsereContaAnalitica(qint64 sintetica, qint64 empresa, qint64 cliente)
{
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    try {
        // The call's own work goes when it fails; nothing is committed then.
        base.Savepoint([&] {
            db::Query q;
            q.SQL().SetText(kTag + u" SELECT PKG_PARAMETRO_CLIENTE.INSERE_CONTA_ANALITICA_CLIENTE(:CODIGO_EMPRESA, :CODIGO_CLIENTE,"
                                   " :CODIGO_CONTA_SINTETICA)"_s);
            q.ParamByName(u"CODIGO_EMPRESA"_s).SetAsFloat(double(empresa));
            q.ParamByName(u"CODIGO_CLIENTE"_s).SetAsFloat(double(cliente));
            q.ParamByName(u"CODIGO_CONTA_SINTETICA"_s).SetAsFloat(double(sintetica));
            // Opening the SELECT is what executes the function; its result is not read.
            q.Open();
        });
    } catch (const platform::Error& e) {
        // Thrown again with an introduction for the user, while the technical text and SQL state
        // are kept. An exception here also skips the commit below.
        throw platform::Error(u"Ocorreu erro ao incluir Conta Contábil Automaticamente \n"_s + e.message(), e.technical(), e.sqlState());
    }
    // The block ends with a commit: everything pending in the partner's transaction goes with it.
    if (base.InTransaction()) base.Commit();
}

// Brings the account the database function linked to the customer into the form's own row, which
// was read before that. With no linked account the row is left untouched. The number and
// description are set together so that the field and its label agree.
void ContabilidadeCliente::AtualizaContaCliente(qint64 cliente)
{
    db::Query c;
    c.SQL().SetText(kTag + u" SELECT C.CONTA, C.DESCRICAO FROM KORVA_FIN.CLIENTE CL\n"
                           "  JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = CL.CODIGO_CONTA_CONTABIL\n"
                           " WHERE CL.CODIGO_CLIENTE = :CLIENTE"_s);
    c.ParamByName(u"CLIENTE"_s).SetAsFloat(double(cliente));
    c.Open();
    if (c.IsEmpty()) return;
    auto& q = c_.qryCliente;
    if (!Editando(q)) q.Edit();
    Campo(q, "CONTA").SetValue(Valor(c, "CONTA"));
    Campo(q, "DESCRICAO_CONTA").SetValue(Valor(c, "DESCRICAO"));
    ContaUnica->Atualiza();
    q.Post();
    // The post stays in the cache until this runs, so the row is sent to the database here as
    // well.
    ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
    // The row goes back to edit state, which is how the confirm button had it before the account
    // was created.
    q.Edit();
}

void ContabilidadeCliente::SpB_ConfirmaContaAnaliticaClick()
{
    // Checked here too, so that the steps below cannot start while PreparaContaAnalitica has the
    // panel locked.
    if (!SpB_ConfirmaContaAnalitica->isEnabled()) return;
    auto& q = c_.qryCliente;
    // 1: the customer row written first (its own checks run here), then in edit again.
    if (q.IsEmpty()) q.Insert();
    else if (!Editando(q)) q.Edit();
    if (!c_.gravaClienteAntes()) return;
    // Read after the save, so that a customer who was new a moment ago is taken with the code now
    // in the row.
    const qint64 cliente = c_.CodigoCliente();
    // 2
    const QString texto = Edt_ContaSintetica->Text().trimmed();
    // By this point the customer row has been saved; leaving here, or answering no below, cancels
    // only the creation of the account.
    if (texto.isEmpty()) {
        ui::Dialogs::MessageDlg(u"Conta Sintética não foi informada. Por Favor Verifique."_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    // 3, 4
    if (ui::Dialogs::MessageDlg(u"Deseja incluir Conta Contábil Automaticamente?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // The second question appears only when an account is already linked. Without one, the first
    // confirmation is enough.
    if (ExisteContaVinculada(empresaAtual(), cliente) &&
        ui::Dialogs::MessageDlg(u"Já existe Conta Contábil vinculada a este Cliente! Deseja substituir?"_s,
                                ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // 5
    {
        // The block ends the hourglass before the success message opens.
        ui::HourGlass espera;
        // An error leaves the method from here, so neither the success message nor the refresh
        // below runs.
        InsereContaAnalitica(qint64(TextoParaNumero(texto, 0)), empresaAtual(), cliente);
    }
    ui::Dialogs::MessageDlg(u"Processo realizado com sucesso."_s, ui::MsgDlgType::Information, ui::mbOK);
    // 6, 7
    AtualizaContaCliente(cliente);
    // Both lists are read again because the function worked directly in the database. The panel is
    // then prepared anew, which locks it if the customer now has an account in this company.
    Abre();
    PreparaContaAnalitica();
}

// ---- accounts per order category ------------------------------------------------------------

void ContabilidadeCliente::criaPorCategoria(QWidget* pai)
{
    auto& q = Q_CategoriaSaida;
    // Account, history and company are outer-joined, so a category row that lacks one of them is
    // still listed; the category itself is required. A row without a company is valid, and its
    // account is then looked up for the current company.
    q.SQL().SetText(kTag + u" SELECT CC.SEQUENCIAL_CONTA_CATEGORIA, CC.SEQUENCIAL_CATEGORIA_PEDIDO, CC.CODIGO_CLIENTE,"
                           " CC.CODIGO_CONTA_CONTABIL, CC.ID_HISTORICO, CC.CODIGO_EMPRESA,\n"
                           "       C.DESCRICAO DESC_CONTA_CONTABIL, C.CONTA NUMERO_CONTA, H.CODIGO_HISTORICO, H.DESCRICAO DESC_HISTORICO,\n"
                           "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, CP.DESCRICAO DESC_CATEGORIA\n"
                           "  FROM KORVA_VEN.CONTA_CATEGORIA CC\n"
                           "  JOIN KORVA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = CC.SEQUENCIAL_CATEGORIA_PEDIDO\n"
                           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL\n"
                           "  LEFT JOIN KORVA_FIS.HISTORICO H ON H.ID_HISTORICO = CC.ID_HISTORICO\n"
                           "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = CC.CODIGO_EMPRESA\n"
                           " WHERE CC.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                           " ORDER BY CC.CODIGO_EMPRESA, CC.SEQUENCIAL_CATEGORIA_PEDIDO, CC.SEQUENCIAL_CONTA_CATEGORIA"_s);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&Upd_CategoriaSaida);
    // NUMERO_CONTA and CODIGO_HISTORICO are what the user types, but only the keys
    // CODIGO_CONTA_CONTABIL and ID_HISTORICO are written. ValidaAntesDeGravar translates one into
    // the other before each post from the dialog.
    Upd_CategoriaSaida.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_VEN.CONTA_CATEGORIA (SEQUENCIAL_CONTA_CATEGORIA, SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE,"
               " CODIGO_CONTA_CONTABIL, ID_HISTORICO, CODIGO_EMPRESA)\n"
               "VALUES (:SEQUENCIAL_CONTA_CATEGORIA, :SEQUENCIAL_CATEGORIA_PEDIDO, :CODIGO_CLIENTE, :CODIGO_CONTA_CONTABIL,"
               " :ID_HISTORICO, :CODIGO_EMPRESA)"_s);
    Upd_CategoriaSaida.ModifySQL().SetText(
        kTag + u" UPDATE KORVA_VEN.CONTA_CATEGORIA SET SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO,"
               " CODIGO_CLIENTE = :CODIGO_CLIENTE,\n CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, ID_HISTORICO = :ID_HISTORICO,"
               " CODIGO_EMPRESA = :CODIGO_EMPRESA\n WHERE SEQUENCIAL_CONTA_CATEGORIA = :OLD_SEQUENCIAL_CONTA_CATEGORIA"_s);
    Upd_CategoriaSaida.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_VEN.CONTA_CATEGORIA WHERE SEQUENCIAL_CONTA_CATEGORIA = :OLD_SEQUENCIAL_CONTA_CATEGORIA"_s);
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "CODIGO_CLIENTE").SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
        Campo(d, "SEQUENCIAL_CONTA_CATEGORIA").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_CONTA_CATEGORIA"_s));
    };
    q.BeforePost = [](db::DataSet&) {
        // The checks put the focus on controls of the dialog, so they run only while one exists.
        if (F_Entidade2ClienteContaCategoria) F_Entidade2ClienteContaCategoria->ValidaAntesDeGravar();
    };

    auto* g = new ui::GroupBox(u"Por Categoria de Saída"_s, pai);
    g->setObjectName(u"GroupBoxPorCategoria"_s);
    auto* h = new QHBoxLayout(g);
    DBGrid18 = new ui::DBGrid(g);
    DBGrid18->setObjectName(u"DBGrid18"_s);
    DBGrid18->SetDataSource(&DS_CategoriaSaida);
    DBGrid18->SetReadOnly(true);
    {
        ui::GridColumn historico{u"DESC_HISTORICO"_s, u"Histórico"_s, 200};
        historico.Stretch = true;
        DBGrid18->SetColumns({{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 65}, {u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"Categoria Pedido"_s, 115},
                              {u"DESC_CATEGORIA"_s, u"Descrição"_s, 180}, {u"NUMERO_CONTA"_s, u"Conta Contábil"_s, 100},
                              {u"DESC_CONTA_CONTABIL"_s, u"Descrição"_s, 200}, historico});
    }
    DBGrid18->setMinimumHeight(90);
    h->addWidget(DBGrid18, 1);
    Categorias = new ListaDependente(g, DBGrid18, q, {.sufixo = u"CategoriaSaida"_s, .sufixoMenu = u"18"_s, .atalhoExclui = u"Ctrl+Del"_s});
    Categorias->Adiciona->setObjectName(u"SpeedButton23"_s);
    Categorias->Modifica->setObjectName(u"SpeedButton19"_s);
    Categorias->Exclui->setObjectName(u"Sb_ExcluiContaCategoria"_s);
    Categorias->Adiciona->SetCaption(u"Adiciona"_s);
    Categorias->Modifica->SetCaption(u"Modifica"_s);
    Categorias->Exclui->SetCaption(u"Excluir"_s);
    // Unlike the list per company, this one does not require the single account to be empty; both
    // may be filled in.
    Categorias->GravaPai = [this] {
        if (c_.qryCliente.IsEmpty()) c_.qryCliente.Insert();
        return c_.gravaClienteAntes();
    };
    Categorias->AbreRegistro = [this](bool novo) {
        // As in the list per company: a customer saved a moment ago may have a code the list was
        // not opened with, and the new row must go into the right list.
        if (Q_CategoriaSaida.ParamByName(u"CODIGO_CLIENTE"_s).Value() != Valor(c_.qryCliente, "CODIGO_CLIENTE")) Abre();
        auto* d = ui::Form::Create<TF_Entidade2ClienteContaCategoria>(c_, *this);
        ui::FreeAtExit libera(d);
        // Taken before the dialog because Abre closes and reopens the query, which loses the
        // current row.
        const int posicao = Q_CategoriaSaida.RecNo();
        // Changing an empty list starts a new row.
        if (novo || Q_CategoriaSaida.IsEmpty()) d->NovoRegistro(Q_CategoriaSaida);
        else d->AlteraRegistro(Q_CategoriaSaida);
        // Reads the rows again so that the joined names and the sort order match what was stored,
        // and so that a change given up in the dialog does not linger.
        Abre();
        // Goes back to the changed row by position. Position 4 is restored if at least 4 rows
        // remain; with 3 the list stays where opening it left it. A new row has no earlier
        // position to return to.
        if (!novo && posicao > 0 && posicao <= Q_CategoriaSaida.RecordCount()) Q_CategoriaSaida.SetRecNo(posicao);
    };
    Categorias->ExcluiRegistro = [this](db::Query& d) {
        // The dialog is created just for its ExcluiRegistro and freed when the block ends.
        auto* f = ui::Form::Create<TF_Entidade2ClienteContaCategoria>(c_, *this);
        ui::FreeAtExit libera(f);
        f->ExcluiRegistro(d, false);
        Abre();
    };
    // "Modifica" follows "Adiciona" (on an empty list it starts a row); "Excluir" needs rows.
    auto habilita = [this](db::DataSet&) { habilitaCategorias(); };
    q.AfterOpen = habilita;
    q.AfterScroll = habilita;
    h->addLayout(Categorias->botoes());
    qobject_cast<QVBoxLayout*>(pai->layout())->addWidget(g, 1);
}

void ContabilidadeCliente::habilitaCategorias()
{
    // "Adiciona" carries the permission for the whole list: when it is disabled, the other buttons
    // and their menu items are too. This is called after opening and scrolling, so the state
    // follows the rows.
    const bool ativo = Categorias->Adiciona->isEnabled();
    const bool linhas = Q_CategoriaSaida.Active() && !Q_CategoriaSaida.IsEmpty();
    Categorias->Modifica->setEnabled(ativo);
    Categorias->Modifica1->setEnabled(ativo);
    Categorias->Exclui->setEnabled(ativo && linhas);
    Categorias->Exclui1->setEnabled(ativo && linhas);
}

// ---- the category dialog ---------------------------------------------------------------------

TF_Entidade2ClienteContaCategoria::TF_Entidade2ClienteContaCategoria(TF_Entidade2_Cliente& cliente, ContabilidadeCliente& aba)
    : TF_DetailGrid5(&cliente), c_(cliente), aba_(aba)
{
    setObjectName(u"F_Entidade2ClienteContaCategoria"_s);
    SetCaption(u"Conta Categoria"_s);
    // From here until the destructor, posts on Q_CategoriaSaida are checked by this dialog.
    F_Entidade2ClienteContaCategoria = this;
    B_Novo->setVisible(false);
    auto& q = aba.Q_CategoriaSaida;
    auto* ds = &aba.DS_CategoriaSaida;
    // Category and history name a table, key and description and leave the lookup to the field
    // itself. Company and account have their own exit code instead: the company also stores its
    // name in the row, and the account depends on the company entered beside it.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit4"_s, .largura = 70,
         .codigo = {.pesquisar = [] {
                        return PesquisaCodigo5(kTagPesquisa + u" SELECT E.CODIGO_EMPRESA \"Código\", E.RAZAO_SOCIAL \"Razão Social\""
                                                              " FROM KORVA_FIS.EMPRESA E\n"
                                                              " WHERE KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1\n"
                                                              "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C"
                                                              " WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"_s,
                                               1, 2, 3);
                    },
                    .aoSair = [&q](CampoCodificado& c) {
                        // An empty company clears the name and is allowed. An unknown one is not
                        // refused here, it just shows no name; ValidaAntesDeGravar refuses it when
                        // the row is posted.
                        const QVariant nome = Vazio(Valor(q, "CODIGO_EMPRESA"))
                                                  ? QVariant()
                                                  : RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {},
                                                                 Valor(q, "CODIGO_EMPRESA"));
                        if (Editando(q)) Campo(q, "RAZAO_SOCIAL_EMPRESA").SetValue(nome);
                        c.Descricao->SetCaption(nome.toString());
                    },
                    .nomeBotao = u"b_pesquisaEmpresa"_s, .nomeDescricao = u"DBText4"_s}},
        {.rotulo = u"Categoria"_s, .campo = u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s,
         .largura = 70,
         .codigo = {.tabela = u"KORVA_VEN.CATEGORIA_PEDIDO"_s, .descricao = u"DESCRICAO"_s, .chave = u"SEQUENCIAL_CATEGORIA_PEDIDO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo5(kTagPesquisa + u" SELECT SEQUENCIAL_CATEGORIA_PEDIDO \"Categoria Pedido\","
                                                              " DESCRICAO \"Descrição\" FROM KORVA_VEN.CATEGORIA_PEDIDO"_s,
                                               1, 2, 3);
                    },
                    .nomeBotao = u"SpeedButton1"_s, .nomeDescricao = u"DBText1"_s, .campoDescricao = u"DESC_CATEGORIA"_s}},
        {.rotulo = u"Conta Contábil"_s, .campo = u"NUMERO_CONTA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s, .largura = 110,
         .codigo = {.pesquisar = [this] { return pesquisaConta(); }, .aoSair = [this](CampoCodificado& c) { contaExit(c); },
                    .nomeBotao = u"SpeedButton2"_s, .nomeDescricao = u"DBText2"_s}},
        {.rotulo = u"Histórico"_s, .campo = u"CODIGO_HISTORICO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit3"_s, .largura = 70,
         .codigo = {.tabela = u"KORVA_FIS.HISTORICO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_HISTORICO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo5(kTagPesquisa + u" SELECT CODIGO_HISTORICO \"Código\", DESCRICAO \"Descrição\""
                                                              " FROM KORVA_FIS.HISTORICO ORDER BY CODIGO_HISTORICO"_s,
                                               1, 2, 1);
                    },
                    .nomeBotao = u"SpeedButton3"_s, .nomeDescricao = u"DBText3"_s, .campoDescricao = u"DESC_HISTORICO"_s}},
    });
    FirstTabField = Campos->controle(u"DBEdit4"_s);
    // The fields may already have installed their layout on the client area; adding it a second
    // time would be wrong, so it is nested only when it is a different one.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    resize(620, 240);
}

TF_Entidade2ClienteContaCategoria::~TF_Entidade2ClienteContaCategoria()
{
    // If another dialog has registered itself in the meantime, its pointer is left alone.
    if (F_Entidade2ClienteContaCategoria == this) F_Entidade2ClienteContaCategoria = nullptr;
}

// Company used to look up the account: the one in the row, or the current company when the row has
// none. Search, exit check and final check all use it, so they agree on which accounts are in
// reach.
QVariant TF_Entidade2ClienteContaCategoria::empresaDaLinha() const
{
    const QVariant e = Valor(aba_.Q_CategoriaSaida, "CODIGO_EMPRESA");
    return Vazio(e) ? EmpresaAtual() : e;
}

QVariant TF_Entidade2ClienteContaCategoria::pesquisaConta()
{
    // The text in the company field decides whether one company or all are counted, while the
    // number itself comes from the row. The count only produces the warning; the search opens in
    // either case.
    const bool comEmpresa = !Campos->codificado(u"DBEdit4"_s)->Edit->text().trimmed().isEmpty();
    aba_.VerificaContasCliente(comEmpresa ? qint64(Valor(aba_.Q_CategoriaSaida, "CODIGO_EMPRESA").toDouble()) : 0,
                               u"Atenção: Por favor, parametrizar as contas na tela de \"Parâmetros Contábeis\""_s);
    // Lists accounts of the row's company and of the companies it is a branch of. If FILIAL links
    // branch 3 to company 1, a row for company 3 is offered the accounts of both 3 and 1.
    return PesquisaCodigo5(kTagPesquisa + u" SELECT C.CONTA \"Conta Contábil\", C.DESCRICAO \"Descrição\", C.CLASSIFICACAO \"Classificação\"\n"_s +
                               kUsaveis + u" WHERE C.ATIVA = 1 AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0\n   AND "_s +
                               kEmpresaOuMatriz + u"\n ORDER BY C.CLASSIFICACAO"_s,
                           1, 2, 3, {}, {{u"EMPRESA"_s, empresaDaLinha().toDouble()}});
}

namespace {

// The account of that number among the accounts of the company: the company's own first, then the lowest key.
std::unique_ptr<db::Query> contaCategoria(const QVariant& empresa, const QVariant& conta, bool usavel, bool ativa)
{
    // For branch 3 of company 1, with account 1105 in both, the CASE gives 0 to the row of company
    // 3 and 1 to that of company 1, so the branch's own account is taken. The query is returned
    // open and may be empty; callers test IsEmpty before reading fields. usavel limits it to
    // customer accounts, ativa to active ones.
    auto c = std::make_unique<db::Query>();
    c->SQL().SetText(kTag + u" SELECT C.CODIGO_CONTA_CONTABIL, C.DESCRICAO, C.ATIVA,"
                            " PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) FILHOS\n"_s +
                     (usavel ? kUsaveis : u"  FROM KORVA_FIS.CONTA_CONTABIL C\n"_s) + u" WHERE C.CONTA = :CONTA AND "_s +
                     kEmpresaOuMatriz + (ativa ? u" AND C.ATIVA = 1"_s : QString()) +
                     u"\n ORDER BY CASE WHEN C.CODIGO_EMPRESA = :EMPRESA THEN 0 ELSE 1 END, C.CODIGO_CONTA_CONTABIL LIMIT 1"_s);
    c->ParamByName(u"EMPRESA"_s).SetAsFloat(empresa.toDouble());
    c->ParamByName(u"CONTA"_s).SetAsFloat(double(numero(conta.toString())));
    c->Open();
    return c;
}

} // namespace

// Shows the description of the typed account, or refuses it. The key is not stored here;
// ValidaAntesDeGravar does that, since the company can still change after this field is left.
void TF_Entidade2ClienteContaCategoria::contaExit(CampoCodificado& c)
{
    auto& q = aba_.Q_CategoriaSaida;
    // Cleared first, so that no description of an earlier account remains when the check fails.
    c.Descricao->clear();
    if (Vazio(Valor(q, "NUMERO_CONTA"))) {
        if (Editando(q)) Campo(q, "DESC_CONTA_CONTABIL").Clear();
        return;
    }
    // Only active accounts are searched, so an inactive one gets the same "not found" warning as
    // an unknown number. Whether it is a customer account or of the last level is left to the
    // final check.
    auto conta = contaCategoria(empresaDaLinha(), Valor(q, "NUMERO_CONTA"), false, true);
    if (conta->IsEmpty()) {
        if (Editando(q)) Campo(q, "DESC_CONTA_CONTABIL").Clear();
        recusa(c.Edit, u"Não foi localizado conta contábil para empresa, ou não existe no Velmorra!"_s, ui::MsgDlgType::Warning);
    }
    c.Descricao->SetCaption(Campo(*conta, "DESCRICAO").AsString());
    if (Editando(q)) Campo(q, "DESC_CONTA_CONTABIL").SetValue(Valor(*conta, "DESCRICAO"));
}

// Runs inside the post of the dialog's row. Each failed check shows a message, focuses the field
// concerned and throws Abort, which stops the post. On success the row holds the keys that belong
// to the typed account and history codes.
void TF_Entidade2ClienteContaCategoria::ValidaAntesDeGravar()
{
    auto& q = aba_.Q_CategoriaSaida;
    QWidget* categoria = Campos->controle(u"DBEdit1"_s);
    QWidget* conta = Campos->controle(u"DBEdit2"_s);
    // 1, 2
    if (Vazio(Valor(q, "SEQUENCIAL_CATEGORIA_PEDIDO"))) recusa(categoria, u"É necessário informar a categoria do pedido!"_s);
    if (Vazio(RetornaCampo(u"KORVA_VEN.CATEGORIA_PEDIDO"_s, u"DESCRICAO"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, {},
                           Campo(q, "SEQUENCIAL_CATEGORIA_PEDIDO").AsFloat())))
        recusa(categoria, u"Categoria do pedido não cadastrada!"_s);
    // 3, 4
    if (Vazio(Valor(q, "NUMERO_CONTA"))) recusa(conta, u"A conta contábil deve ser informada!"_s);
    // Inactive accounts are included on purpose of the next lines: ATIVA and FILHOS are read from
    // the result so that each case has its own message. Here the account must also be a customer
    // account, which contaExit does not demand.
    auto c = contaCategoria(empresaDaLinha(), Valor(q, "NUMERO_CONTA"), true, false);
    if (c->IsEmpty()) recusa(conta, u"Conta Contábil não cadastrada para empresa informada, ou esta incorreta!!"_s);
    if (Campo(*c, "ATIVA").AsInteger() == 0) recusa(conta, u"Conta Contábil informada está desativada!!"_s);
    if (Campo(*c, "FILHOS").AsInteger() >= 1) recusa(conta, u"Conta Contábil informada não é de último nível!!"_s);
    // Set on each post, so the key follows a company changed after the account was typed.
    Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(Valor(*c, "CODIGO_CONTA_CONTABIL"));
    // 5: an emptied history code empties the stored history too.
    if (Vazio(Valor(q, "CODIGO_HISTORICO"))) {
        Campo(q, "ID_HISTORICO").Clear();
    } else {
        const QVariant h = RetornaCampo(u"KORVA_FIS.HISTORICO"_s, u"ID_HISTORICO"_s, u"CODIGO_HISTORICO"_s, {},
                                        Campo(q, "CODIGO_HISTORICO").AsFloat());
        // recusa does not return, so an unknown code never reaches the assignment below.
        if (Vazio(h)) recusa(Campos->controle(u"DBEdit3"_s), u"Histórico não cadastrado!!"_s);
        Campo(q, "ID_HISTORICO").SetValue(h);
    }
    // 6
    if (!Vazio(Valor(q, "CODIGO_EMPRESA"))) {
        // The company is optional. One that is given must exist, be permitted to the user and have
        // at least one account; the search list of the field applies the same three conditions.
        db::Query e;
        e.SQL().SetText(kTag + u" SELECT 1 FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :EMPRESA\n"
                               "   AND KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1\n"
                               "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"_s);
        e.ParamByName(u"EMPRESA"_s).SetAsFloat(Campo(q, "CODIGO_EMPRESA").AsFloat());
        e.Open();
        if (e.IsEmpty())
            recusa(Campos->controle(u"DBEdit4"_s),
                   u"A Empresa informada não possui plano de contas cadastrado ou o usuário não tem permissão para usá-la!!"_s);
    }
}

// Saves the row and tells whether it worked. An Abort is a refusal already explained to the user,
// so it returns false without another message. Database errors are shown here and also become
// false, which lets both callers keep the dialog's row for correction.
bool TF_Entidade2ClienteContaCategoria::grava()
{
    auto& q = aba_.Q_CategoriaSaida;
    try {
        GravaRegistroProtegido(*this, q);
    } catch (const platform::Abort&) {
        return false;
    } catch (const platform::DatabaseError& e) {
        // The constraint is recognised either by its qualified name in the error texts or by the
        // bare name from ConstraintName, both regardless of case, because the name may turn up in
        // just one of those places.
        const bool duplicada = (e.message() + e.technical()).contains(u"KORVA_VEN.VEN1755_0007"_s, Qt::CaseInsensitive) ||
                               db::ConstraintName(e).compare(u"ven1755_0007"_s, Qt::CaseInsensitive) == 0;
        ui::Dialogs::MessageBox(duplicada ? u"Esta Categoria de Entrada já está cadastrada."_s : u"Erro durante a gravação dos dados."_s,
                                u"Mensagem"_s, ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    return true;
}

void TF_Entidade2ClienteContaCategoria::B_GravaClick(QObject*)
{
    // After a failed save the dialog stays open with the values typed.
    if (grava()) Close();
}

void TF_Entidade2ClienteContaCategoria::FormClose(ui::CloseAction& action)
{
    FechaRegistroProtegido(*this, aba_.Q_CategoriaSaida, action, [this] {
        // The callback returns nothing, so a failed save has to be reported to
        // FechaRegistroProtegido by an exception.
        if (!grava()) throw platform::Abort();
    });
}

} // namespace korva::partners
