// The accounts per company and the automatic analytic account of a partner
// role, as the customer and the supplier forms both keep them.
#include "partners/registry/ContaContabilPapel.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <map>

using namespace Qt::StringLiterals;

namespace korva::partners::contabil {

using namespace framework;

// These texts are pasted into the SQL as table, column and function names, which cannot be bound
// as parameters, so they must stay constants and not come from user input. The tag is an SQL
// comment put in front of the role's statements.
const Papel Cliente{.tag = u"/*PRG#4358*/"_s,
                    .nome = u"Cliente"_s,
                    .codigo = u"CODIGO_CLIENTE"_s,
                    .usaveis = u"KORVA_FIS.CONTA_CONTABIL_CLIENTE"_s,
                    .parametro = u"KORVA_FIS.PARAMETRO_CLIENTE"_s,
                    .chave = u"ID_PARAMETRO_CLIENTE"_s,
                    .sequencia = u"korva_fis.sq_parametro_cliente"_s,
                    .criar = u"CRIAR_CONTA_ANALIT_CLIENTE"_s,
                    .tipo = u"TIPO_CLASSIFICACAO_CLIENTE"_s,
                    .pacote = u"PKG_PARAMETRO_CLIENTE"_s,
                    .insere = u"INSERE_CONTA_ANALITICA_CLIENTE"_s};

// Two names are shortened here, TIPO_CLASSIFICACAO_FORNEC and INSERE_CONTA_ANALITICA_FORNEC, so
// they cannot be derived from the customer's by swapping the role word.
const Papel Fornecedor{.tag = u"/*PRG # 4371*/"_s,
                       .nome = u"Fornecedor"_s,
                       .codigo = u"CODIGO_FORNECEDOR"_s,
                       .usaveis = u"KORVA_FIS.CONTA_CONTABIL_FORNECEDOR"_s,
                       .parametro = u"KORVA_FIS.PARAMETRO_FORNECEDOR"_s,
                       .chave = u"ID_PARAMETRO_FORNECEDOR"_s,
                       .sequencia = u"korva_fis.sq_parametro_fornecedor"_s,
                       .criar = u"CRIAR_CONTA_ANALIT_FORNECEDOR"_s,
                       .tipo = u"TIPO_CLASSIFICACAO_FORNEC"_s,
                       .pacote = u"PKG_PARAMETRO_FORNECEDOR"_s,
                       .insere = u"INSERE_CONTA_ANALITICA_FORNEC"_s};

// Condition for queries that call the account table C and bind :EMPRESA. It accepts the company's
// own accounts and those of a company that has it as a branch: if 12 is a branch of 10, :EMPRESA =
// 12 matches accounts of 12 and of 10. The outer parentheses matter, as callers join it with AND,
// which binds tighter than the OR inside.
const QString EmpresaOuMatriz =
    u"(C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI"
     " WHERE FI.CODIGO_EMPRESA_FILIAL = :EMPRESA))"_s;

namespace {

qint64 empresaAtual() { return qint64(EmpresaAtual().toDouble()); }

// Raises a flag for the length of a step of our own.
struct Marca {
    bool& b;
    explicit Marca(bool& f) : b(f) { b = true; }
    // The flag goes back to false, not to its earlier value, so two marks on one flag must not be
    // nested. Being a destructor, it also runs when the step throws.
    ~Marca() { b = false; }
    Marca(const Marca&) = delete;
    Marca& operator=(const Marca&) = delete;
};

} // namespace

// Reads a whole number and gives 0 for whatever does not convert: " 123 " gives 123, while an
// empty text, "12a" or a number too large for 64 bits gives 0. Callers therefore cannot tell a
// typed 0 from an unreadable text.
qint64 Numero(const QString& texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

QString NomeTipoClassificacao(const QString& tipo)
{
    static const std::map<QString, QString> nomes = {
        {u"D"_s, u"Despesas"_s}, {u"R"_s, u"Receitas"_s}, {u"C"_s, u"Custo"_s}, {u"A"_s, u"Ativo"_s}, {u"P"_s, u"Passivo"_s}};
    const auto n = nomes.find(tipo.trimmed().toUpper());
    // An unknown letter comes back as it was received, so the message built from it still shows
    // something: " d " gives "Despesas", "X" gives "X".
    return n == nomes.end() ? tipo : n->second;
}

// FROM and JOIN shared by the searches and checks of usable accounts. The inner join drops
// accounts that are not in the role's own table. Callers rely on the alias C and on the closing
// line break, after which they add their WHERE.
QString DeUsaveis(const Papel& p)
{
    return u"  FROM KORVA_FIS.CONTA_CONTABIL C\n  JOIN %1 CU ON CU.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL\n"_s.arg(p.usaveis);
}

// FROM and WHERE over the parameter rows that turn automatic accounts on, for the set of companies
// that :EMPRESA belongs to. It ends without a line break or ORDER BY, so that callers can close a
// subquery, group or limit after it; they must bind :EMPRESA.
QString ParametrosAnalitica(const Papel& p)
{
    return u"  FROM KORVA_FIS.PARAMETROS P\n"
           " WHERE P.%1 = 1 AND P.UTILIZA_CONTAS_ANALITICAS = 1\n"
           "   AND P.CODIGO_EMPRESA IN (SELECT PKG_CONTA_CONTABIL.CONJUNTO_EMPRESAS(:EMPRESA))"_s.arg(p.criar);
}

// Finds an account by its number in exactly this company, with no fallback to a parent company as
// in ContaDaCategoria. With usavel the account must also be in the role's table. If the number
// repeats, the lowest key wins, so the answer is stable. Callers test achou before trusting the
// rest.
Conta ContaDaEmpresa(const Papel& p, const QVariant& empresa, const QString& conta, bool usavel)
{
    db::Query c;
    c.SQL().SetText(p.tag + u" SELECT C.CODIGO_CONTA_CONTABIL, C.DESCRICAO, C.ATIVA,"
                            " PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) FILHOS\n"_s +
                    (usavel ? DeUsaveis(p) : u"  FROM KORVA_FIS.CONTA_CONTABIL C\n"_s) +
                    u" WHERE C.CODIGO_EMPRESA = :EMPRESA AND C.CONTA = :CONTA ORDER BY C.CODIGO_CONTA_CONTABIL LIMIT 1"_s);
    c.ParamByName(u"EMPRESA"_s).SetAsFloat(empresa.toDouble());
    c.ParamByName(u"CONTA"_s).SetAsFloat(double(Numero(conta)));
    c.Open();
    if (c.IsEmpty()) return {};
    // The braces fill Conta by position, so this order must follow the order of its fields.
    return {true, Valor(c, "CODIGO_CONTA_CONTABIL"), Valor(c, "DESCRICAO"), Campo(c, "ATIVA").AsInteger(), Campo(c, "FILHOS").AsInteger()};
}

// Gives the caller an open query, which it owns, with one row or none; IsEmpty must be tested
// before a field is read. With soAtivas false a disabled account is still found, which lets
// ValidaContaCategoria tell "disabled" from "not registered".
std::unique_ptr<db::Query> ContaDaCategoria(const Papel& p, const QString& tag, const QVariant& empresa, const QVariant& conta,
                                            bool usavel, bool soAtivas)
{
    auto c = std::make_unique<db::Query>();
    c->SQL().SetText(tag + u" SELECT C.CODIGO_CONTA_CONTABIL, C.DESCRICAO, C.ATIVA,"
                           " PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) FILHOS\n"_s +
                     (usavel ? DeUsaveis(p) : u"  FROM KORVA_FIS.CONTA_CONTABIL C\n"_s) + u" WHERE C.CONTA = :CONTA AND "_s +
                     EmpresaOuMatriz + (soAtivas ? u" AND C.ATIVA = 1"_s : QString()) +
                     u"\n ORDER BY CASE WHEN C.CODIGO_EMPRESA = :EMPRESA THEN 0 ELSE 1 END, C.CODIGO_CONTA_CONTABIL LIMIT 1"_s);
    c->ParamByName(u"EMPRESA"_s).SetAsFloat(empresa.toDouble());
    c->ParamByName(u"CONTA"_s).SetAsFloat(double(Numero(conta.toString())));
    c->Open();
    return c;
}

// A null answer covers both a company that does not exist and one without accounts; the caller's
// message names the two together.
QVariant EmpresaComPlano(const Papel& p, const QVariant& empresa)
{
    db::Query e;
    e.SQL().SetText(p.tag + u" SELECT E.RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :EMPRESA\n"
                            "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"_s);
    e.ParamByName(u"EMPRESA"_s).SetAsFloat(empresa.toDouble());
    e.Open();
    return e.IsEmpty() ? QVariant() : Valor(e, "RAZAO_SOCIAL");
}

// Counts the role's usable accounts that are active and have no children; company 0 counts over
// all companies. It warns when there are none but stops nothing: the count is returned and the
// caller decides whether to go on.
int VerificaContas(const Papel& p, qint64 empresa, const QString& mensagem)
{
    db::Query q;
    q.SQL().SetText(p.tag + u" SELECT COUNT(*) N\n"_s + DeUsaveis(p) +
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

// ---- accounts per company -----------------------------------------------------------------------

ContasPorEmpresa::ContasPorEmpresa(const Papel& p, QWidget* pai, db::Query& q, db::UpdateSQL& upd, db::DataSource& ds,
                                   OpcoesPorEmpresa o)
    : QObject(pai), p_(p), q_(q), o_(std::move(o))
{
    // One call to arg fills the three names: %1 the key, %2 the partner's code column, %3 the
    // table. The parameter takes the column's name, so for a customer the filter reads
    // P.CODIGO_CLIENTE = :CODIGO_CLIENTE. Company name, account number and description come from
    // the joins and are not saved; the LEFT JOIN keeps a row whose account is not set.
    q.SQL().SetText(p.tag + u" SELECT P.%1, P.%2, P.CODIGO_EMPRESA, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
                            "       P.CODIGO_CONTA_CONTABIL, C.CONTA, C.DESCRICAO DESCRICAO_CONTA\n"
                            "  FROM %3 P\n"
                            "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
                            "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = P.CODIGO_CONTA_CONTABIL\n"
                            " WHERE P.%2 = :%2 ORDER BY P.CODIGO_EMPRESA, P.%1"_s.arg(p.chave, p.codigo, p.parametro));
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    upd.InsertSQL().SetText(p.tag + u" INSERT INTO %3 (%1, %2, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL)\n"
                                    "VALUES (:%1, :%2, :CODIGO_EMPRESA, :CODIGO_CONTA_CONTABIL)"_s.arg(p.chave, p.codigo, p.parametro));
    // The partner's code is left out of the SET list, so an edit cannot move a row to another
    // partner.
    upd.ModifySQL().SetText(p.tag + u" UPDATE %2 SET CODIGO_EMPRESA = :CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL\n"
                                    " WHERE %1 = :OLD_%1"_s.arg(p.chave, p.parametro));
    upd.DeleteSQL().SetText(p.tag + u" DELETE FROM %2 WHERE %1 = :OLD_%1"_s.arg(p.chave, p.parametro));
    // Rows start from "Adiciona" only: the grid's own Insert and down arrow add nothing.
    q.BeforeInsert = [this](db::DataSet& d) {
        if (!permiteInsercao_) throw platform::Abort();
        d.Last();
    };
    q.OnNewRecord = [this](db::DataSet& d) {
        // The byte array made by toLatin1 lives until the end of the statement, which is long
        // enough for the call that reads its pointer. The key is taken when the row starts, so a
        // row cancelled later has already used its number.
        Campo(d, p_.chave.toLatin1().constData()).SetAsFloat(ProximoSequencial(p_.sequencia));
        Campo(d, p_.codigo.toLatin1().constData()).SetValue(o_.codigo());
    };
    q.BeforePost = [this](db::DataSet&) { o_.antesDeGravar(); };
    // With cached updates a Post changes only the rows in memory. Applying them here, in a
    // transaction, is what stores the row, so a posted line is saved without waiting for another
    // button.
    q.AfterPost = [this](db::DataSet&) {
        ExecutaEmTransacao(q_.database(), [this] { AplicaPendentes(q_); });
        habilita();
    };
    // habilita may read Lista, which is created further down, so the query must not open or scroll
    // before this constructor has finished.
    for (auto* evento : {&q.AfterOpen, &q.AfterScroll, &q.AfterDelete}) *evento = [this](db::DataSet&) { habilita(); };

    Grupo = new ui::GroupBox(u"Por Empresa"_s, pai);
    Grupo->setObjectName(o_.grupo);
    auto* h = new QHBoxLayout(Grupo);
    Grade = new ui::DBGrid(Grupo);
    Grade->setObjectName(o_.grade);
    Grade->SetDataSource(&ds);
    {
        QList<ui::GridColumn> colunas{{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70}, {u"RAZAO_SOCIAL_EMPRESA"_s, u"Razão Social"_s, 260},
                                      {u"CONTA"_s, u"Conta"_s, 110}, {u"DESCRICAO_CONTA"_s, u"Descrição"_s, 260}};
        // The column numbers are fixed in saidaColuna, pesquisaColuna and Recusa: 0 is the
        // company, 2 the account, 3 the description. Reordering this list means changing them
        // there too. The two read-only columns are filled by those methods.
        colunas[0].SearchButton = colunas[2].SearchButton = true;
        colunas[1].ReadOnly = colunas[3].ReadOnly = true;
        colunas[3].Stretch = true;
        Grade->SetColumns(colunas);
    }
    Grade->OnColExit = [this](ui::DBGrid&, int coluna) { saidaColuna(coluna); };
    Grade->OnSearch = [this](ui::DBGrid&, int coluna) { pesquisaColuna(coluna); };
    Grade->OnExit = [this](QObject*) {
        // The grid's own cell editor taking the focus is no exit.
        QWidget* foco = QApplication::focusWidget();
        if (foco && Grade->isAncestorOf(foco)) return;
        // Leaving the grid completes a half-edited row, and through AfterPost also stores it.
        if (Editando(q_)) q_.Post();
    };
    Grade->setMinimumHeight(90);
    h->addWidget(Grade, 1);
    Lista = new ListaDependente(Grupo, Grade, q, {.sufixo = o_.sufixo, .sufixoMenu = o_.sufixoMenu, .atalhoAdiciona = o_.atalhoAdiciona,
                                                  .atalhoExclui = u"Ctrl+Del"_s, .pergunta = o_.pergunta});
    if (!o_.nomeAdiciona.isEmpty()) Lista->Adiciona->setObjectName(o_.nomeAdiciona);
    if (!o_.nomeExclui.isEmpty()) Lista->Exclui->setObjectName(o_.nomeExclui);
    Lista->Adiciona->SetCaption(u"Adiciona"_s);
    Lista->Exclui->SetCaption(o_.legendaExclui);
    // Rows are changed in the grid's cells, so there is no separate step to modify one.
    Lista->Modifica->setVisible(false);
    Lista->Modifica1->setVisible(false);
    // A role has either its single account or accounts per company.
    Lista->GravaPai = [this] {
        if (!o_.contaUnica().trimmed().isEmpty()) {
            ui::Dialogs::MessageDlg(u"Para adicionar as contas por Empresa o campo \"Conta Contábil\" não pode conter informação."_s,
                                    ui::MsgDlgType::Warning, ui::mbOK);
            return false;
        }
        return o_.gravaPai();
    };
    Lista->AbreRegistro = [this](bool novo) {
        if (!novo) return;
        if (o_.antesDeAdicionar) o_.antesDeAdicionar();
        // The row being edited is posted, and so stored, before the new one begins; if it is
        // refused by an exception, nothing is appended.
        if (Editando(q_)) q_.Post();
        // BeforeInsert lets a row in only while this mark is up. It must come before Append and is
        // lowered when the function ends, even if Append throws.
        Marca permite(permiteInsercao_);
        q_.Append();
        Grade->setFocus(Qt::OtherFocusReason);
        Grade->SetSelectedIndex(0);
    };
    Lista->ExcluiRegistro = [](db::Query& d) {
        // Pending changes are dropped first so that they are not posted on the way to the delete.
        // Cancelling a row that was never posted can leave the set empty, hence the test that
        // follows.
        if (Editando(d)) d.Cancel();
        if (d.IsEmpty()) return;
        d.Delete();
        // Delete alone stays in the cache; this sends it to the database at once, as AfterPost
        // does for edits.
        ExecutaEmTransacao(d.database(), [&d] { AplicaPendentes(d); });
    };
    h->addLayout(Lista->botoes());
}

// Applies only when the form asks for it. Adiciona's own state stands for "this part may be
// edited": the delete button and its menu item need that and at least one row.
void ContasPorEmpresa::habilita()
{
    if (!o_.excluiComLinhas) return;
    const bool linhas = q_.Active() && !q_.IsEmpty() && Lista->Adiciona->isEnabled();
    Lista->Exclui->setEnabled(linhas);
    Lista->Exclui1->setEnabled(linhas);
}

// Shows the message, puts the cursor on the account column and then throws, so nothing after a
// call to it runs.
void ContasPorEmpresa::Recusa(const QString& mensagem, ui::MsgDlgType tipo)
{
    ui::Dialogs::MessageDlg(mensagem, tipo, ui::mbOK);
    {
        // Moving the cursor can fire the column exit, which would validate again and show a second
        // message; saidaColuna returns at once while this mark is up. The block lowers it before
        // the throw.
        Marca selecionando(selecionando_);
        Grade->SetSelectedIndex(2);
    }
    throw platform::Abort();
}

// Checks the cell being left and completes the row from it. A valid company fills the company
// name; a valid account fills description and key and posts the row. Other columns pass untouched,
// except the description when contaNaDescricao makes it count as the account.
void ContasPorEmpresa::saidaColuna(int coluna)
{
    auto& q = q_;
    if (selecionando_ || !q.Active() || !Editando(q)) return;
    // A refusal keeps the cell being left.
    auto recusa = [](const QString& m) {
        ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Error, ui::mbOK);
        throw platform::Abort();
    };
    if (coluna == 0) {
        if (Vazio(Valor(q, "CODIGO_EMPRESA"))) {
            // A row left without a company is given up entirely, so an added line that was not
            // filled in disappears without a message.
            q.Cancel();
            return;
        }
        const QVariant nome = EmpresaComPlano(p_, Valor(q, "CODIGO_EMPRESA"));
        if (nome.isNull()) recusa(u"Empresa inexistente ou não possui Plano de Contas cadastrado!"_s);
        Campo(q, "RAZAO_SOCIAL_EMPRESA").SetValue(nome);
        return;
    }
    if (coluna != 2 && !(coluna == 3 && o_.contaNaDescricao)) return;
    if (Campo(q, "CONTA").AsString().trimmed().isEmpty()) {
        if (o_.contaVaziaCancela) q.Cancel();
        return;
    }
    // The typed number is turned into the key that is saved: for 1500 in company 3 the lookup uses
    // both values and, if the account's key is 88, 88 goes into CODIGO_CONTA_CONTABIL. recusa
    // throws, so the checks need no return and the fields are filled after all three pass.
    const Conta c = ContaDaEmpresa(p_, Valor(q, "CODIGO_EMPRESA"), Campo(q, "CONTA").AsString(), true);
    if (!c.achou) recusa(u"Conta inexistente ou não cadastrada para esta empresa!"_s);
    if (c.filhos > 0) recusa(u"A conta não é do último nível !"_s);
    if (c.ativa == 0) recusa(u"Conta Contábil informada está desativada!"_s);
    Campo(q, "DESCRICAO_CONTA").SetValue(c.descricao);
    Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(c.id);
    q.Post();
}

// Search for the company or account cell. It works on a row already being edited, and an empty
// choice leaves the row as it was.
void ContasPorEmpresa::pesquisaColuna(int coluna)
{
    auto& q = q_;
    if (!q.Active() || !Editando(q) || (o_.podePesquisar && !o_.podePesquisar())) return;
    if (coluna == 0) {
        const QVariant v = o_.pesquisa(u"SELECT E.CODIGO_EMPRESA \"Código\", E.RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA E\n"
                                       " WHERE EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C"
                                       " WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA) ORDER BY E.RAZAO_SOCIAL"_s,
                                       {});
        if (Vazio(v)) return;
        // The search window may take the focus, and the grid's exit handler posts the row then;
        // editing must be reopened before the fields are set.
        if (!Editando(q)) q.Edit();
        Campo(q, "CODIGO_EMPRESA").SetValue(v);
        Campo(q, "RAZAO_SOCIAL_EMPRESA").SetValue(RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, v));
        return;
    }
    if (coluna != 2) return;
    const QVariant empresa = Valor(q, "CODIGO_EMPRESA");
    // The count is ignored on purpose: the user is told that no account can be used, and the
    // search opens anyway.
    VerificaContas(p_, qint64(empresa.toDouble()));
    const QVariant v = o_.pesquisa(u"SELECT C.CONTA \"Código\", C.CLASSIFICACAO \"Classificação\", C.DESCRICAO \"Descrição\"\n"_s +
                                       DeUsaveis(p_) +
                                       u" WHERE C.CODIGO_EMPRESA = :EMPRESA AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0\n"
                                       " ORDER BY C.CLASSIFICACAO"_s,
                                   {{u"EMPRESA"_s, empresa.toDouble()}});
    if (Vazio(v)) return;
    if (!Editando(q)) q.Edit();
    Campo(q, "CONTA").SetValue(v);
    // The search returns the visible number, while the row stores the key, so the account is read
    // again. The company is the one read before the search, the same that filtered the list.
    const Conta c = ContaDaEmpresa(p_, empresa, v.toString(), o_.pesquisaEntreUsaveis);
    Campo(q, "DESCRICAO_CONTA").SetValue(c.descricao);
    Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(c.id);
    // The post also stores the row through AfterPost, so choosing an account finishes the line.
    q.Post();
    if (o_.voltaAoInicio) Grade->SetSelectedIndex(0);
}

// ---- the automatic analytic account -------------------------------------------------------------

ContaAnaliticaAutomatica::ContaAnaliticaAutomatica(const Papel& p, QWidget* pai, const NomesAutomatica& nomes)
    : QObject(pai), p_(p)
{
    Grupo = new ui::GroupBox(u"Criar Conta Analítica Automaticamente"_s, pai);
    Grupo->setObjectName(nomes.grupo);
    auto* h = new QHBoxLayout(Grupo);
    Edit = new ui::Edit(Grupo);
    Edit->setObjectName(nomes.edit);
    Edit->setFixedWidth(120);
    Maiusculas(Edit);
    Pesquisa = BotaoPesquisa(Grupo, nomes.pesquisa);
    PesquisaPorF3(Edit, Pesquisa);
    Rotulo = RotuloDescricao(Grupo, nomes.rotulo);
    Confirma = Botao(Grupo, nomes.confirma, u"Confirma"_s, u"ok"_s, 96, u"Criar Conta Analítica de %1 automaticamente."_s.arg(p.nome));
    // The qualified name is needed because the member Rotulo hides the function of the same name
    // inside this class.
    h->addWidget(framework::Rotulo(Grupo, u"Conta Sintética"_s, Edit));
    h->addWidget(Edit);
    h->addWidget(Pesquisa);
    h->addWidget(Rotulo, 1);
    h->addWidget(Confirma);
    Edit->OnExit = [this](QObject*) {
        // An empty field passes; a refused account throws, which interrupts the exit after the
        // message has been shown.
        if (!SaiSintetica()) throw platform::Abort();
    };
    Pesquisa->OnClick = [this](QObject*) { PesquisaSintetica(); };
    Confirma->OnClick = [this](QObject*) { ConfirmaClick(); };
}

// One company of the set with both switches on is enough, even if it is not the company asked
// about.
bool ContaAnaliticaAutomatica::Ativa(qint64 empresa) const
{
    db::Query q;
    q.SQL().SetText(p_.tag + u" SELECT 1\n"_s + ParametrosAnalitica(p_) + u" LIMIT 1"_s);
    q.ParamByName(u"EMPRESA"_s).SetAsFloat(double(empresa));
    q.Open();
    return !q.IsEmpty();
}

// Clears the field and its description together, so no name remains from the previous partner. The
// search and confirm handlers test the enabled state again themselves, so switching it off here
// blocks them however they are called.
void ContaAnaliticaAutomatica::Prepara(bool livre)
{
    Edit->clear();
    Rotulo->clear();
    Habilita(Edit, livre);
    Pesquisa->setEnabled(livre);
    Confirma->setEnabled(livre);
}

// Calls a yes-or-no function of the role's package. Just "S" counts as yes; any other answer is
// taken as no. rotina becomes part of the SQL text, so it must be a fixed name.
bool ContaAnaliticaAutomatica::Resultado(const QString& rotina, qint64 empresa, qint64 codigo) const
{
    db::Query q;
    q.SQL().SetText(p_.tag + u" SELECT %1.%2(:EMPRESA, :CODIGO) RESULTADO"_s.arg(p_.pacote, rotina));
    q.ParamByName(u"EMPRESA"_s).SetAsFloat(double(empresa));
    q.ParamByName(u"CODIGO"_s).SetAsFloat(double(codigo));
    q.Open();
    return Campo(q, "RESULTADO").AsString() == u"S"_s;
}

void ContaAnaliticaAutomatica::PesquisaSintetica()
{
    if (!Edit->isEnabled()) return;
    Edit->setFocus(Qt::OtherFocusReason);
    auto* p = F_PesquisaGlobal;
    // The search form is shared by the program, so its query is closed and its text, result column
    // and word search are set again before it opens.
    p->Query.Close();
    // Offers active accounts that have children and whose type is one set in the parameters.
    // DISTINCT merges the same account repeated by several companies. :WORDSEARCH is not bound
    // here but left to the search form.
    p->Query.SQL().SetText(u"/*PRG#4358*/ SELECT DISTINCT C.DESCRICAO \"Descrição\", C.CONTA \"Conta\", C.CLASSIFICACAO \"Classificação\"\n"
                           "  FROM KORVA_FIS.CONTA_CONTABIL C\n"
                           " WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 1 AND C.ATIVA = 1\n"
                           "   AND C.TIPO_CLASSIFICACAO IN (SELECT P.%1\n"_s.arg(p_.tipo) +
                           ParametrosAnalitica(p_) + u")\n   AND UPPER(C.DESCRICAO) LIKE :WORDSEARCH\n ORDER BY 3"_s);
    p->Query.ParamByName(u"EMPRESA"_s).SetAsFloat(double(empresaAtual()));
    // Counted from 1, this is "Conta", the number SaiSintetica looks up, and not the description
    // in the first column.
    p->ResultField = 2;
    p->WordSearch = true;
    const QVariant v = p->Open();
    Edit->setFocus(Qt::OtherFocusReason);
    if (Vazio(v)) return;
    Edit->SetText(v.toString());
    // Setting the text does not leave the field, so the check is called directly to fill the
    // description. Its result can be ignored: on refusal it has already shown a message and
    // returned the focus.
    SaiSintetica();
}

// Validates the typed parent account and shows its description. The label is cleared first, so a
// refused number does not keep the earlier name. An empty field is accepted here, and
// ConfirmaClick refuses it when it matters.
bool ContaAnaliticaAutomatica::SaiSintetica()
{
    const QString texto = Edit->Text().trimmed();
    Rotulo->clear();
    if (texto.isEmpty()) return true;
    auto falha = [this](const QString& m) {
        // An empty message means that the check which failed has already told the user, as
        // ValidaTipoContaSintetica does.
        if (!m.isEmpty()) ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Warning, ui::mbOK);
        Rotulo->clear();
        Edit->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // A number two companies share: the company set's own first, then the lowest key.
    db::Query c;
    c.SQL().SetText(p_.tag + u" SELECT C.DESCRICAO, C.ATIVA, C.TIPO_CLASSIFICACAO,"
                             " PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) FILHOS\n"
                             "  FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CONTA = :CONTA\n"
                             " ORDER BY CASE WHEN C.CODIGO_EMPRESA IN (SELECT PKG_CONTA_CONTABIL.CONJUNTO_EMPRESAS(:EMPRESA))"
                             " THEN 0 ELSE 1 END, C.CODIGO_CONTA_CONTABIL LIMIT 1"_s);
    c.ParamByName(u"CONTA"_s).SetAsFloat(TextoParaNumero(texto, 0));
    c.ParamByName(u"EMPRESA"_s).SetAsFloat(double(empresaAtual()));
    c.Open();
    if (c.IsEmpty()) return falha(u"Atenção! Conta não cadastrada."_s);
    if (Campo(c, "ATIVA").AsInteger() == 0) return falha(u"Atenção! Conta cadastrada e não ativa."_s);
    // The reverse of the rule for accounts per company: here the account must have children,
    // because the new analytic account is created under it.
    if (Campo(c, "FILHOS").AsInteger() == 0) return falha(u"Atenção! A conta não é Sintética."_s);
    if (!ValidaTipoContaSintetica(Campo(c, "TIPO_CLASSIFICACAO").AsString(), empresaAtual())) return falha({});
    Rotulo->SetCaption(Campo(c, "DESCRICAO").AsString());
    return true;
}

bool ContaAnaliticaAutomatica::ValidaTipoContaSintetica(const QString& tipo, qint64 empresa) const
{
    // The type of the lowest company of the set that creates the accounts.
    db::Query q;
    q.SQL().SetText(p_.tag + u" SELECT P.%1, MIN(P.CODIGO_EMPRESA) EMPRESA\n"_s.arg(p_.tipo) + ParametrosAnalitica(p_) +
                    u"\n GROUP BY P.%1 ORDER BY 2"_s.arg(p_.tipo));
    q.ParamByName(u"EMPRESA"_s).SetAsFloat(double(empresa));
    q.Open();
    // With no parameter row there is no type to compare with, so any type is accepted.
    if (q.IsEmpty()) return true;
    // The first row decides: with company 1 on "A", 2 on "P" and 3 on "A", the groups are A with 1
    // and P with 2, so "A" is required. The comparison is exact, while NomeTipoClassificacao
    // ignores case and spaces just for the message.
    const QString parametro = Campo(q, p_.tipo.toLatin1().constData()).AsString();
    if (parametro == tipo) return true;
    ui::Dialogs::MessageDlg(u"Atenção! O Tipo da Conta Sintética Informada \"%1\" não é o mesmo tipo de conta parametrizado em"
                            " Parâmetros Contábil, Aba Contas Contábeis/Conta Analítica Automática/%2 \"%3\"."_s
                                .arg(NomeTipoClassificacao(tipo), p_.nome, NomeTipoClassificacao(parametro)),
                            ui::MsgDlgType::Warning, ui::mbOK);
    return false;
}

void ContaAnaliticaAutomatica::InsereContaAnalitica(qint64 sintetica, qint64 empresa, qint64 codigo)
{
    db::Database& base = db::Database::Get(u"Data_Base"_s);
    try {
        // The call's own work goes when it fails; nothing is committed then.
        base.Savepoint([&] {
            db::Query q;
            q.SQL().SetText(p_.tag + u" SELECT %1.%2(:EMPRESA, :CODIGO, :SINTETICA)"_s.arg(p_.pacote, p_.insere));
            q.ParamByName(u"EMPRESA"_s).SetAsFloat(double(empresa));
            q.ParamByName(u"CODIGO"_s).SetAsFloat(double(codigo));
            q.ParamByName(u"SINTETICA"_s).SetAsFloat(double(sintetica));
            // Opening the query is what runs the function and creates the account; its result is
            // not read.
            q.Open();
        });
        // The block ends with a commit: everything pending in the partner's transaction goes with it.
        if (base.InTransaction()) base.Commit();
    } catch (const platform::Error& e) {
        // The message gains a heading, while technical text and SQL state are carried over, so
        // callers can still recognise the database error.
        throw platform::Error(u"Ocorreu erro ao incluir Conta Contábil Automaticamente \n"_s + e.message(), e.technical(), e.sqlState());
    }
}

void ContaAnaliticaAutomatica::ConfirmaClick()
{
    if (!Confirma->isEnabled()) return;
    // 1: the role's row written first (its own checks run there).
    if (!gravaPapel()) return;
    // Read after the role is saved, since a new partner may have no code before that. this-> is
    // needed because the local variable already hides the member on its own line.
    const qint64 codigo = this->codigo();
    // 2
    const QString texto = Edit->Text().trimmed();
    if (texto.isEmpty()) {
        ui::Dialogs::MessageDlg(u"Conta Sintética não foi informada. Por Favor Verifique."_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    // 3, 4
    if (ui::Dialogs::MessageDlg(u"Deseja incluir Conta Contábil Automaticamente?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // The second question appears only when an account is already linked; a refusal at either
    // question ends here, with the role already saved but no account created.
    if (Resultado(u"EXISTE_CONTA_VINCULADA"_s, empresaAtual(), codigo) &&
        ui::Dialogs::MessageDlg(u"Já existe Conta Contábil vinculada a este %1! Deseja substituir?"_s.arg(p_.nome),
                                ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // 5
    {
        // The block ends the wait cursor before the closing message is shown. The text is
        // converted in the same way as in SaiSintetica, so the number sent is the one that was
        // checked.
        ui::HourGlass espera;
        InsereContaAnalitica(qint64(TextoParaNumero(texto, 0)), empresaAtual(), codigo);
    }
    ui::Dialogs::MessageDlg(u"Processo realizado com sucesso."_s, ui::MsgDlgType::Information, ui::mbOK);
    // 6, 7
    if (aposCriar) aposCriar();
}

// ---- accounts per order or entry category -------------------------------------------------------

ContasPorCategoria::ContasPorCategoria(QWidget* pai, db::Query& q, db::DataSource& ds, OpcoesPorCategoria o)
    : QObject(pai), q_(q), o_(std::move(o))
{
    Grupo = new ui::GroupBox(o_.titulo, pai);
    Grupo->setObjectName(o_.grupo);
    Grade = GradeLista(Grupo, o_.grade, &ds, o_.colunas, true, true);
    if (o_.alturaMinima) Grade->setMinimumHeight(o_.alturaMinima);
    Lista = new ListaDependente(Grupo, Grade, q, o_.nomes);
    Lista->Adiciona->SetCaption(u"Adiciona"_s);
    Lista->Modifica->SetCaption(u"Modifica"_s);
    Lista->Exclui->SetCaption(o_.legendaExclui);
    // Both events share one handler: opening decides the buttons for the first time, and scrolling
    // follows later changes of row.
    q.AfterOpen = q.AfterScroll = [this](db::DataSet&) { Habilita(); };
    Lista->aoLado(Grupo);
}

// Works in two ways. With an ativa callback, the callback decides and Adiciona follows it; without
// one, Adiciona's present state is read and left alone. When active with no rows, Adiciona stays
// available, Exclui is off, and Modifica depends on modificaSemLinhas. Button and menu item are
// set in pairs so that they agree.
void ContasPorCategoria::Habilita()
{
    const bool ativa = o_.ativa ? o_.ativa() : Lista->Adiciona->isEnabled();
    const bool linhas = q_.Active() && !q_.IsEmpty();
    if (o_.ativa) {
        Lista->Adiciona->setEnabled(ativa);
        Lista->Adiciona1->setEnabled(ativa);
    }
    const bool modifica = ativa && (o_.modificaSemLinhas || linhas);
    Lista->Modifica->setEnabled(modifica);
    Lista->Modifica1->setEnabled(modifica);
    Lista->Exclui->setEnabled(ativa && linhas);
    Lista->Exclui1->setEnabled(ativa && linhas);
}

// Uses the same conditions as ValidaEmpresaComPlano, permission included, so a company offered by
// the search is not refused by the check; change both together. It has no ORDER BY.
const QString PesquisaEmpresasComPlano =
    u"SELECT E.CODIGO_EMPRESA \"Código\", E.RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA E\n"
    " WHERE KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1\n"
    "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"_s;

namespace {

// The focus moves after the message is closed, and may be omitted with a null foco. It ends by
// throwing, and noreturn tells the compiler so, which is why callers continue without an else.
[[noreturn]] void recusaCategoria(QWidget* foco, const QString& mensagem)
{
    ui::Dialogs::MessageDlg(mensagem, ui::MsgDlgType::Error, ui::mbOK);
    if (foco) foco->setFocus(Qt::OtherFocusReason);
    throw platform::Abort();
}

} // namespace

void ValidaEmpresaComPlano(const QString& tag, const QVariant& empresa, QWidget* foco)
{
    // An empty company is accepted; whether one is required is for the caller to check.
    if (Vazio(empresa)) return;
    db::Query e;
    e.SQL().SetText(tag + u" SELECT 1 FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :EMPRESA\n"
                          "   AND KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1\n"
                          "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"_s);
    e.ParamByName(u"EMPRESA"_s).SetAsFloat(empresa.toDouble());
    e.Open();
    if (e.IsEmpty())
        recusaCategoria(foco, u"A Empresa informada não possui plano de contas cadastrado ou o usuário não tem permissão para usá-la!!"_s);
}

// Checks the account number in q and, when it passes, writes the matching key into q, which must
// therefore be open for editing. The order sets which message appears: missing, not found,
// disabled, then not of the last level.
void ValidaContaCategoria(const Papel& p, const QString& tag, db::DataSet& q, const QVariant& empresa, QWidget* foco)
{
    if (Vazio(Valor(q, "NUMERO_CONTA"))) recusaCategoria(foco, u"A conta contábil deve ser informada!"_s);
    // Disabled accounts are included in the lookup. As the company's own account comes first, a
    // disabled one there is refused even if the parent company has an active one with that number.
    auto c = ContaDaCategoria(p, tag, empresa, Valor(q, "NUMERO_CONTA"), true, false);
    if (c->IsEmpty()) recusaCategoria(foco, u"Conta Contábil não cadastrada para empresa informada, ou esta incorreta!!"_s);
    if (Campo(*c, "ATIVA").AsInteger() == 0) recusaCategoria(foco, u"Conta Contábil informada está desativada!!"_s);
    if (Campo(*c, "FILHOS").AsInteger() >= 1) recusaCategoria(foco, u"Conta Contábil informada não é de último nível!!"_s);
    Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(Valor(*c, "CODIGO_CONTA_CONTABIL"));
}

// Builds the search text with the rules ValidaContaCategoria applies: usable, active, without
// children, and of the company or its parent. inicio goes in front unchanged, and the caller binds
// :EMPRESA and adds any ordering.
QString PesquisaContasCategoria(const Papel& p, const QString& inicio)
{
    return inicio + u"SELECT C.CONTA \"Conta Contábil\", C.DESCRICAO \"Descrição\", C.CLASSIFICACAO \"Classificação\"\n"_s +
           DeUsaveis(p) + u" WHERE C.ATIVA = 1 AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0\n   AND "_s +
           EmpresaOuMatriz;
}

} // namespace korva::partners::contabil
