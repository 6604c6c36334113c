// The customer form's "Contabilidade": the single account of the customer
// row, the accounts per company written at once from their grid, the
// automatic analytic account under a synthetic one, and the accounts per
// order category with their dialog.
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteRegistros.h"

#include "partners/registry/ContaContabilPapel.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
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

// Points at the category dialog while one exists: its constructor sets it and its destructor
// clears it. The BeforePost handler of Q_CategoriaSaida goes through it to reach the dialog's
// checks.
TF_Entidade2ClienteContaCategoria* F_Entidade2ClienteContaCategoria = nullptr;

namespace {

const QString kTag = u"/*PRG#4358*/"_s;
const QString kTagPesquisa = u"/*PRG #8208*/"_s;

// A reference, so binding it at start-up reads nothing from the role's tables; they are first read
// inside the functions, when those run.
const contabil::Papel& kPapel = contabil::Cliente;

// The single account's list: last level, listed, active, of any company.
// Made when used: the role's tables are another file's constants, which may
// not be initialised yet while this file's are.
QString contasCliente()
{
    // The text stops inside its WHERE, so a caller adds " AND ..." and then its own ORDER BY.
    // Column order and aliases count: ORDER BY 1 is the description, ORDER BY 3 the
    // classification, and the lookup reads the field named "Descrição".
    return kTag + u" SELECT DISTINCT C.DESCRICAO \"Descrição\", C.CONTA \"Conta\", C.CLASSIFICACAO \"Classificação\"\n"_s +
           contabil::DeUsaveis(kPapel) + u" WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0 AND C.ATIVA = 1"_s;
}

// A value that does not convert to a number gives 0.
qint64 empresaAtual() { return qint64(EmpresaAtual().toDouble()); }

// Never returns, so the code after a call may take the checked condition as met. The focus moves
// after the message box has closed, since the box takes the focus while it is up. The Abort
// unwinds to whoever started the action; in the category dialog, grava turns it into false. foco
// may be null, and then the focus stays where it is.
[[noreturn]] void recusa(QWidget* foco, const QString& mensagem, ui::MsgDlgType tipo = ui::MsgDlgType::Error)
{
    ui::Dialogs::MessageDlg(mensagem, tipo, ui::mbOK);
    if (foco) foco->setFocus(Qt::OtherFocusReason);
    throw platform::Abort();
}

} // namespace

// ---- the tab -------------------------------------------------------------------------------

ContabilidadeCliente::ContabilidadeCliente(TF_Entidade2_Cliente& cliente)
    : DS_ParametroConta(&Q_ParametroConta), DS_CategoriaSaida(&Q_CategoriaSaida), c_(cliente)
{
    tsContabilidade = c_.PageControl1->AddSheet(u"tsContabilidade"_s, u"Contabilidade"_s);
    // This layout must exist before the cria... methods run: each of them casts the tab's layout
    // to QVBoxLayout and adds its group to it. The order of those calls is therefore the order on
    // screen, from top to bottom.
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
                        // The same number may exist in several companies with different
                        // descriptions. ORDER BY 1 then gives the first one alphabetically, and a
                        // number that is not found gives a null string.
                        q.SQL().SetText(contasCliente() + u" AND C.CONTA = :CONTA ORDER BY 1"_s);
                        q.ParamByName(u"CONTA"_s).SetAsFloat(double(contabil::Numero(codigo.toString())));
                        q.Open();
                        return q.IsEmpty() ? QString() : Campo(q, "Descrição").AsString();
                    },
                    .pesquisar = [this]() {
                        // Company 0 means no company in particular, as in pesquisaConta, because
                        // this account belongs to the customer and not to one company.
                        VerificaContasCliente(0);
                        ContaUnica->Edit->setFocus(Qt::OtherFocusReason);
                        // Nothing here fills :wordsearch; that is left to the search itself.
                        return PesquisaCodigo(contasCliente() + u" AND C.DESCRICAO LIKE :wordsearch ORDER BY 3"_s, true, 2);
                    },
                    .nomeBotao = u"b_conta_contabil"_s, .nomeDescricao = u"DBText1"_s,
                    .campoDescricao = u"DESCRICAO_CONTA"_s}},
    });
    // Set only after the fields are built. The search above reads it through this when it runs,
    // not when the lambda is made, so the order does no harm there.
    ContaUnica = Conta->codificado(u"DBEdit2"_s);
    criaPorEmpresa(tsContabilidade);
    criaAutomatica(tsContabilidade);
    criaPorCategoria(tsContabilidade);

    // The page's own step after the form's.
    auto anterior = std::move(c_.PageControl1->OnChange);
    // The earlier handler is moved into the lambda and called first, so the form's step for a page
    // change still happens. Assigning without keeping it would drop that step.
    c_.PageControl1->OnChange = [this, anterior](QObject* s) {
        if (anterior) anterior(s);
        if (c_.PageControl1->ActivePage() == tsContabilidade) paginaAtiva();
    };
}

ContabilidadeCliente::~ContabilidadeCliente()
{
    Q_CategoriaSaida.Close();
    Q_ParametroConta.Close();
}

void ContabilidadeCliente::Abre()
{
    // A customer without a code yet (0) is passed as null. In the category list CC.CODIGO_CLIENTE
    // = NULL matches nothing, so the list opens empty but open, ready to take rows.
    const QVariant codigo = c_.CodigoCliente() ? QVariant(c_.CodigoCliente()) : QVariant();
    for (db::Query* q : {&Q_ParametroConta, &Q_CategoriaSaida}) {
        // Whatever is being edited in either list is thrown away here, so a row that matters must
        // be written before Abre is called. The parameter is then changed with the query closed,
        // and Open reads the new customer's rows.
        if (Editando(*q)) q->Cancel();
        q->Close();
        q->ParamByName(u"CODIGO_CLIENTE"_s).SetValue(codigo);
        q->Open();
    }
}

void ContabilidadeCliente::paginaAtiva()
{
    // Whether the panel shows depends on the current company, so it is decided again each time the
    // tab becomes active. The panel is prepared only when shown, which spares the lookup of
    // existing accounts otherwise.
    const bool mostra = c_.PossuiContaAnaliticaAutomatica(empresaAtual());
    Pnl_ContaAnaliticaAutomatica->setVisible(mostra);
    if (mostra) PreparaContaAnalitica();
}

int ContabilidadeCliente::VerificaContasCliente(qint64 empresa, const QString& mensagem)
{
    return contabil::VerificaContas(kPapel, empresa, mensagem);
}

// ---- accounts per company ------------------------------------------------------------------

void ContabilidadeCliente::criaPorEmpresa(QWidget* pai)
{
    // The grid, its buttons and its search come from ContasPorEmpresa; the callbacks below tie
    // them to this customer. They read the customer row at the moment of the call, so a code given
    // by a save in between is seen.
    porEmpresa_ = new contabil::ContasPorEmpresa(
        kPapel, pai, Q_ParametroConta, Upd_ParametroConta, DS_ParametroConta,
        {.grupo = u"GroupBoxPorEmpresa"_s,
         .grade = u"DBGrid15"_s,
         .sufixo = u"ParametroConta"_s,
         .sufixoMenu = u"15"_s,
         .atalhoAdiciona = {},
         .pergunta = u"Deseja excluir o registro?"_s,
         .nomeAdiciona = u"SpeedButton21"_s,
         .nomeExclui = u"SpeedButton22"_s,
         .legendaExclui = u"Excluir"_s,
         .voltaAoInicio = true,
         .excluiComLinhas = true,
         .pesquisa = [](const QString& sql, const QVariantMap& valores) {
             return PesquisaCodigo5(sql, 1, 2, Operador::Iniciado, {}, valores);
         },
         .codigo = [this] { return Valor(c_.qryCliente, "CODIGO_CLIENTE"); },
         .contaUnica = [this] { return Campo(c_.qryCliente, "CONTA").AsString(); },
         .gravaPai =
             [this] {
                 // The account rows carry the customer's code, so the customer has to be written
                 // before them. With no customer row at all, Insert starts one, so that
                 // gravaClienteAntes has a row to write.
                 if (c_.qryCliente.IsEmpty()) c_.qryCliente.Insert();
                 return c_.gravaClienteAntes();
             },
         .antesDeAdicionar =
             [this] {
                 // The list may have been opened before the customer had a code. For example, it
                 // was opened with null and the save gave the customer 1234: the two differ, so it
                 // is opened again for 1234. When they are equal nothing is reopened, because Abre
                 // would cancel an edit under way.
                 if (Q_ParametroConta.ParamByName(u"CODIGO_CLIENTE"_s).Value() != Valor(c_.qryCliente, "CODIGO_CLIENTE")) Abre();
             },
         .antesDeGravar = [this] { antesDeGravarEmpresa(); }});
    DBGrid15 = porEmpresa_->Grade;
    ContasEmpresa = porEmpresa_->Lista;
    qobject_cast<QVBoxLayout*>(pai->layout())->addWidget(porEmpresa_->Grupo, 1);
}

void ContabilidadeCliente::antesDeGravarEmpresa()
{
    auto& q = Q_ParametroConta;
    // The steps below count on Recusa not coming back: a refused row must not reach the SetValue
    // calls at the end.
    auto falha = [this](const QString& m) { porEmpresa_->Recusa(m); };
    // A row left without a company, or further down without an account, is dropped without a
    // message. Cancel removes the unfinished line and Abort stops the post that was under way.
    if (Vazio(Valor(q, "CODIGO_EMPRESA"))) {
        q.Cancel();
        throw platform::Abort();
    }
    if (contabil::EmpresaComPlano(kPapel, Valor(q, "CODIGO_EMPRESA")).isNull())
        falha(u"Empresa inexistente ou não possui Plano de Contas cadastrado!"_s);
    if (Campo(q, "CONTA").AsString().trimmed().isEmpty()) {
        q.Cancel();
        throw platform::Abort();
    }
    // The number is looked up within the row's company, since the same number can stand for
    // another account elsewhere. The result's filhos and ativa mean something only when achou is
    // true, so that test comes first. An account with, say, 3 children is a heading and is
    // refused; one with 0 goes on to the test for being active.
    const contabil::Conta c = contabil::ContaDaEmpresa(kPapel, Valor(q, "CODIGO_EMPRESA"), Campo(q, "CONTA").AsString(), false);
    if (!c.achou) falha(u"Conta inexistente ou não cadastrada para esta empresa!"_s);
    if (c.filhos > 0) falha(u"A conta não é do último nível !"_s);
    if (c.ativa == 0) falha(u"Conta Contábil informada está desativada!"_s);
    // Filled in only after every check has passed. The user types the number; the description and
    // the account's key are taken from the account found, so they cannot disagree with it.
    Campo(q, "DESCRICAO_CONTA").SetValue(c.descricao);
    Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(c.id);
}

// ---- the automatic analytic account ----------------------------------------------------------

void ContabilidadeCliente::criaAutomatica(QWidget* pai)
{
    Pnl_ContaAnaliticaAutomatica = new QWidget(pai);
    Pnl_ContaAnaliticaAutomatica->setObjectName(u"Pnl_ContaAnaliticaAutomatica"_s);
    auto* pv = new QVBoxLayout(Pnl_ContaAnaliticaAutomatica);
    pv->setContentsMargins(0, 0, 0, 0);
    automatica_ = new contabil::ContaAnaliticaAutomatica(kPapel, Pnl_ContaAnaliticaAutomatica,
                                                         {.grupo = u"GroupBoxContaAnalitica"_s,
                                                          .edit = u"Edt_ContaSintetica"_s,
                                                          .pesquisa = u"SpB_ContaSintetica"_s,
                                                          .rotulo = u"Lbl_ContaAnalitica"_s,
                                                          .confirma = u"SpB_ConfirmaContaAnalitica"_s});
    pv->addWidget(automatica_->Grupo);
    Edt_ContaSintetica = automatica_->Edit;
    SpB_ContaSintetica = automatica_->Pesquisa;
    SpB_ConfirmaContaAnalitica = automatica_->Confirma;
    Lbl_ContaAnalitica = automatica_->Rotulo;
    // Read at each use and not copied now: a new customer gets its code only when written, after
    // this panel has been built.
    automatica_->codigo = [this] { return c_.CodigoCliente(); };
    // The customer row written first (its own checks run here), then in edit again.
    automatica_->gravaPapel = [this] {
        // Three cases: no row starts one, a row being browsed goes into edit, and a row already in
        // edit is left alone so that the values typed so far are kept.
        auto& q = c_.qryCliente;
        if (q.IsEmpty()) q.Insert();
        else if (!Editando(q)) q.Edit();
        return c_.gravaClienteAntes();
    };
    automatica_->aposCriar = [this] {
        // The order matters. The customer row first takes the account just stored, then the lists
        // are read again, and last the panel is prepared, when its test for an existing account
        // can see the new one.
        AtualizaContaCliente(c_.CodigoCliente());
        Abre();
        PreparaContaAnalitica();
    };
    // Hidden until paginaAtiva finds that the current company uses automatic accounts.
    Pnl_ContaAnaliticaAutomatica->setVisible(false);
    qobject_cast<QVBoxLayout*>(pai->layout())->addWidget(Pnl_ContaAnaliticaAutomatica);
}

bool ContabilidadeCliente::ExisteContaContabilCliente(qint64 empresa, qint64 cliente)
{
    return automatica_->Resultado(u"EXISTE_CONTA_CONTABIL_CLIENTE"_s, empresa, cliente);
}

bool ContabilidadeCliente::ExisteContaVinculada(qint64 empresa, qint64 cliente)
{
    return automatica_->Resultado(u"EXISTE_CONTA_VINCULADA"_s, empresa, cliente);
}

void ContabilidadeCliente::PreparaContaAnalitica()
{
    // Three conditions, cheapest first: the lookup for an account the customer already has in this
    // company runs only if the first two hold. Finding one turns the offer off, so that a second
    // is not created.
    automatica_->Prepara(c_.Hub().Ativa() && c_.B_Grava->isEnabled() && !ExisteContaContabilCliente(empresaAtual(), c_.CodigoCliente()));
}

void ContabilidadeCliente::SpB_ContaSinteticaClick() { automatica_->PesquisaSintetica(); }

bool ContabilidadeCliente::Edt_ContaSinteticaExit() { return automatica_->SaiSintetica(); }

bool ContabilidadeCliente::ValidaTipoContaSintetica(const QString& tipo, qint64 empresa)
{
    return automatica_->ValidaTipoContaSintetica(tipo, empresa);
}

void ContabilidadeCliente::InsereContaAnalitica(qint64 sintetica, qint64 empresa, qint64 cliente)
{
    automatica_->InsereContaAnalitica(sintetica, empresa, cliente);
}

void ContabilidadeCliente::AtualizaContaCliente(qint64 cliente)
{
    // Reads the account through the key stored in the customer's database row, not through the
    // form's copy, which may still show the old one. A customer without an account gives no row
    // from the join, and the form's row is then left untouched.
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
    // Post closes the edit, and the pending change is then applied within a transaction. The final
    // Edit puts the row back in edit, so the user can go on with the form.
    q.Post();
    ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
    q.Edit();
}

void ContabilidadeCliente::SpB_ConfirmaContaAnaliticaClick() { automatica_->ConfirmaClick(); }

// ---- accounts per order category ------------------------------------------------------------

void ContabilidadeCliente::criaPorCategoria(QWidget* pai)
{
    auto& q = Q_CategoriaSaida;
    // Account, history and company come by LEFT JOIN because a row may lack them, and it must
    // still be listed. The category is required, hence the plain JOIN. The sequence number ends
    // the ORDER BY so that rows with the same company and category keep a fixed order, which the
    // return to a position after a change relies on.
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
    // Only the columns of CONTA_CATEGORIA itself are declared for writing. The joined descriptions
    // and numbers can be set in the row for display without being part of what is written.
    DeclaraEscrita(q, Upd_CategoriaSaida, kTag, u"KORVA_VEN.CONTA_CATEGORIA"_s,
                   {u"SEQUENCIAL_CONTA_CATEGORIA"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"CODIGO_CLIENTE"_s, u"CODIGO_CONTA_CONTABIL"_s,
                    u"ID_HISTORICO"_s, u"CODIGO_EMPRESA"_s});
    // Takes the customer from the form's row and draws the number when the row starts, not when it
    // is posted.
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "CODIGO_CLIENTE").SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
        Campo(d, "SEQUENCIAL_CONTA_CATEGORIA").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_CONTA_CATEGORIA"_s));
    };
    q.BeforePost = [](db::DataSet&) {
        // The checks put the focus on the dialog's controls, so they belong to the dialog and run
        // only while one exists.
        if (F_Entidade2ClienteContaCategoria) F_Entidade2ClienteContaCategoria->ValidaAntesDeGravar();
    };

    porCategoria_ = new contabil::ContasPorCategoria(
        pai, q, DS_CategoriaSaida,
        {.titulo = u"Por Categoria de Saída"_s,
         .grupo = u"GroupBoxPorCategoria"_s,
         .grade = u"DBGrid18"_s,
         .nomes = {.sufixo = u"CategoriaSaida"_s, .sufixoMenu = u"18"_s, .atalhoExclui = u"Ctrl+Del"_s},
         .legendaExclui = u"Excluir"_s,
         // Fits the tab at a buyer's screen: no sideways scrolling, the history takes what is left.
         .colunas = {{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 60}, {u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"Categoria Pedido"_s, 110},
                     {u"DESC_CATEGORIA"_s, u"Descrição"_s, 140}, {u"NUMERO_CONTA"_s, u"Conta Contábil"_s, 100},
                     {u"DESC_CONTA_CONTABIL"_s, u"Descrição"_s, 140}, {u"DESC_HISTORICO"_s, u"Histórico"_s, 120}},
         .alturaMinima = 90,
         .modificaSemLinhas = true});
    DBGrid18 = porCategoria_->Grade;
    Categorias = porCategoria_->Lista;
    Categorias->Adiciona->setObjectName(u"SpeedButton23"_s);
    Categorias->Modifica->setObjectName(u"SpeedButton19"_s);
    Categorias->Exclui->setObjectName(u"Sb_ExcluiContaCategoria"_s);
    Categorias->GravaPai = [this] {
        // As with the accounts per company, the customer must be stored before a row can refer to
        // it.
        if (c_.qryCliente.IsEmpty()) c_.qryCliente.Insert();
        return c_.gravaClienteAntes();
    };
    Categorias->AbreRegistro = [this](bool novo) {
        // Catches a list opened before the customer had its code, so the new row goes into the
        // list of the right customer.
        if (Q_CategoriaSaida.ParamByName(u"CODIGO_CLIENTE"_s).Value() != Valor(c_.qryCliente, "CODIGO_CLIENTE")) Abre();
        auto* d = ui::Form::Create<TF_Entidade2ClienteContaCategoria>(c_, *this);
        ui::FreeAtExit libera(d);
        // Noted before the dialog works on the list, because the Abre that follows reads it all
        // again and loses the place.
        const int posicao = Q_CategoriaSaida.RecNo();
        // Changing an empty list starts a new row.
        if (novo || Q_CategoriaSaida.IsEmpty()) d->NovoRegistro(Q_CategoriaSaida);
        else d->AlteraRegistro(Q_CategoriaSaida);
        Abre();
        // Returns to the position, not to the same record: after changing row 3 of 5 the cursor
        // goes back to row 3, even if a new company sorted the changed row elsewhere. The limits
        // cover an empty list and one that has become shorter.
        if (!novo && posicao > 0 && posicao <= Q_CategoriaSaida.RecordCount()) Q_CategoriaSaida.SetRecNo(posicao);
    };
    Categorias->ExcluiRegistro = [this](db::Query& d) {
        // Deleting is done by a method of the dialog class, so a dialog is created for it and
        // freed on leaving, also when an exception passes through.
        auto* f = ui::Form::Create<TF_Entidade2ClienteContaCategoria>(c_, *this);
        ui::FreeAtExit libera(f);
        f->ExcluiRegistro(d, false);
        Abre();
    };
    qobject_cast<QVBoxLayout*>(pai->layout())->addWidget(porCategoria_->Grupo, 1);
}

void ContabilidadeCliente::habilitaCategorias() { porCategoria_->Habilita(); }

// ---- the category dialog ---------------------------------------------------------------------

TF_Entidade2ClienteContaCategoria::TF_Entidade2ClienteContaCategoria(TF_Entidade2_Cliente& cliente, ContabilidadeCliente& aba)
    : TF_DetailGrid5(&cliente), c_(cliente), aba_(aba)
{
    setObjectName(u"F_Entidade2ClienteContaCategoria"_s);
    SetCaption(u"Conta Categoria"_s);
    // Set before the fields are built, so the checks are within reach from the first post this
    // dialog makes.
    F_Entidade2ClienteContaCategoria = this;
    B_Novo->setVisible(false);
    // The dialog has no data of its own: its fields edit the current row of the tab's list
    // directly.
    auto& q = aba.Q_CategoriaSaida;
    auto* ds = &aba.DS_CategoriaSaida;
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit4"_s, .largura = 70,
         .codigo = {.pesquisar = [] {
                        return PesquisaCodigo5(kTagPesquisa + u" "_s + contabil::PesquisaEmpresasComPlano, 1, 2, Operador::Contendo);
                    },
                    .aoSair = [&q](CampoCodificado& c) {
                        // An unknown company only leaves the name blank here; the refusal waits
                        // for ValidaAntesDeGravar. The caption changes in every case, while the
                        // row's field is set only in edit, the state in which a row takes values.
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
                                               1, 2, Operador::Contendo);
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
                                               1, 2, Operador::Iniciado);
                    },
                    .nomeBotao = u"SpeedButton3"_s, .nomeDescricao = u"DBText3"_s, .campoDescricao = u"DESC_HISTORICO"_s}},
    });
    FirstTabField = Campos->controle(u"DBEdit4"_s);
    // The fields may already have put their layout on the client area. It is added only when it is
    // a different one, since a layout cannot be added to itself.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    resize(620, 240);
}

TF_Entidade2ClienteContaCategoria::~TF_Entidade2ClienteContaCategoria()
{
    // Compared with this because another dialog may have been created meanwhile; its pointer must
    // survive the end of the older one.
    if (F_Entidade2ClienteContaCategoria == this) F_Entidade2ClienteContaCategoria = nullptr;
}

QVariant TF_Entidade2ClienteContaCategoria::empresaDaLinha() const
{
    // A row may have no company, and its account is then sought in the current one: with the field
    // empty and company 3 current, this gives 3. The row itself stays without a company.
    const QVariant e = Valor(aba_.Q_CategoriaSaida, "CODIGO_EMPRESA");
    return Vazio(e) ? EmpresaAtual() : e;
}

QVariant TF_Entidade2ClienteContaCategoria::pesquisaConta()
{
    // The text on screen decides here. With the field blank the check runs for company 0, no
    // company in particular, while the search below still filters by empresaDaLinha, which then
    // gives the current company.
    const bool comEmpresa = !Campos->codificado(u"DBEdit4"_s)->Edit->text().trimmed().isEmpty();
    aba_.VerificaContasCliente(comEmpresa ? qint64(Valor(aba_.Q_CategoriaSaida, "CODIGO_EMPRESA").toDouble()) : 0,
                               u"Atenção: Por favor, parametrizar as contas na tela de \"Parâmetros Contábeis\""_s);
    return PesquisaCodigo5(contabil::PesquisaContasCategoria(kPapel, kTagPesquisa + u" "_s) + u"\n ORDER BY C.CLASSIFICACAO"_s, 1, 2, Operador::Contendo, {},
                           {{u"EMPRESA"_s, empresaDaLinha().toDouble()}});
}

namespace {

// The account of that number among the accounts of the company: the company's own first, then the lowest key.
std::unique_ptr<db::Query> contaCategoria(const QVariant& empresa, const QVariant& conta, bool usavel, bool ativa)
{
    // The query comes back ready to read, and the caller owns it; an empty one means that no
    // account was found.
    return contabil::ContaDaCategoria(kPapel, kTag, empresa, conta, usavel, ativa);
}

} // namespace

void TF_Entidade2ClienteContaCategoria::contaExit(CampoCodificado& c)
{
    auto& q = aba_.Q_CategoriaSaida;
    // Cleared before anything is looked up, so a refused number does not keep the description of
    // the former account beside it.
    c.Descricao->clear();
    // An empty account is accepted on leaving the field; only the description goes with it.
    if (Vazio(Valor(q, "NUMERO_CONTA"))) {
        if (Editando(q)) Campo(q, "DESC_CONTA_CONTABIL").Clear();
        return;
    }
    // Asks for an active account but does not limit the search to usable ones. Only the
    // description is filled from the result; the row's account key is not touched here.
    auto conta = contaCategoria(empresaDaLinha(), Valor(q, "NUMERO_CONTA"), false, true);
    if (conta->IsEmpty()) {
        if (Editando(q)) Campo(q, "DESC_CONTA_CONTABIL").Clear();
        recusa(c.Edit, u"Não foi localizado conta contábil para empresa, ou não existe no Velmorra!"_s, ui::MsgDlgType::Warning);
    }
    c.Descricao->SetCaption(Campo(*conta, "DESCRICAO").AsString());
    if (Editando(q)) Campo(q, "DESC_CONTA_CONTABIL").SetValue(Valor(*conta, "DESCRICAO"));
}

void TF_Entidade2ClienteContaCategoria::ValidaAntesDeGravar()
{
    // Runs inside the post, through BeforePost, so a refusal throws before anything is written.
    // The account is checked against empresaDaLinha, with its fallback to the current company, but
    // the last check takes the company as it stands in the row.
    auto& q = aba_.Q_CategoriaSaida;
    QWidget* categoria = Campos->controle(u"DBEdit1"_s);
    QWidget* conta = Campos->controle(u"DBEdit2"_s);
    // 1, 2
    if (Vazio(Valor(q, "SEQUENCIAL_CATEGORIA_PEDIDO"))) recusa(categoria, u"É necessário informar a categoria do pedido!"_s);
    // The category counts as registered when the lookup brings back a description, so an empty
    // result means refusal.
    if (Vazio(RetornaCampo(u"KORVA_VEN.CATEGORIA_PEDIDO"_s, u"DESCRICAO"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, {},
                           Campo(q, "SEQUENCIAL_CATEGORIA_PEDIDO").AsFloat())))
        recusa(categoria, u"Categoria do pedido não cadastrada!"_s);
    // 3, 4
    contabil::ValidaContaCategoria(kPapel, kTag, q, empresaDaLinha(), conta);
    // 5: an emptied history code empties the stored history too.
    if (Vazio(Valor(q, "CODIGO_HISTORICO"))) {
        // Without this the old key would stay in the row, and the history the user had erased
        // would show up again at the next reading.
        Campo(q, "ID_HISTORICO").Clear();
    } else {
        // The user types the history's code, but the row stores its key. Typing code 12 for a
        // history whose ID_HISTORICO is 845 stores 845; a code with no key is refused.
        const QVariant h = RetornaCampo(u"KORVA_FIS.HISTORICO"_s, u"ID_HISTORICO"_s, u"CODIGO_HISTORICO"_s, {},
                                        Campo(q, "CODIGO_HISTORICO").AsFloat());
        if (Vazio(h)) recusa(Campos->controle(u"DBEdit3"_s), u"Histórico não cadastrado!!"_s);
        Campo(q, "ID_HISTORICO").SetValue(h);
    }
    // 6
    contabil::ValidaEmpresaComPlano(kTag, Valor(q, "CODIGO_EMPRESA"), Campos->controle(u"DBEdit4"_s));
}

bool TF_Entidade2ClienteContaCategoria::grava()
{
    auto& q = aba_.Q_CategoriaSaida;
    try {
        GravaRegistroProtegido(*this, q);
    } catch (const platform::Abort&) {
        // No message here: recusa has already shown one and set the focus.
        return false;
    } catch (const platform::DatabaseError& e) {
        // The constraint is looked for both in the error's texts and through ConstraintName,
        // ignoring case, so either is enough to recognise a duplicate. Other database errors get
        // the general message.
        const bool duplicada = (e.message() + e.technical()).contains(u"KORVA_VEN.VEN1755_0007"_s, Qt::CaseInsensitive) ||
                               db::ConstraintName(e).compare(u"ven1755_0007"_s, Qt::CaseInsensitive) == 0;
        ui::Dialogs::MessageBox(duplicada ? u"Esta Categoria de Entrada já está cadastrada."_s : u"Erro durante a gravação dos dados."_s,
                                u"Mensagem"_s, ui::MB_OK | ui::MB_ICONWARNING);
        // False keeps the dialog open with what was typed, so the user can correct it and save
        // again.
        return false;
    }
    return true;
}

void TF_Entidade2ClienteContaCategoria::B_GravaClick(QObject*)
{
    // Closes only after a successful save; a refused row leaves the dialog as it is.
    if (grava()) Close();
}

void TF_Entidade2ClienteContaCategoria::FormClose(ui::CloseAction& action)
{
    // Closing with a row still in edit may need a save, which is passed in as a callback. The
    // callback turns a false from grava into an Abort, so a failed save stops the closing and is
    // not taken for success.
    FechaRegistroProtegido(*this, aba_.Q_CategoriaSaida, action, [this] {
        if (!grava()) throw platform::Abort();
    });
}

} // namespace korva::partners
