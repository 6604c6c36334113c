// The supplier form's "Contabilidade" tab: the account per company, the
// automatic analytic account under a synthetic one, and the accounts per
// entry category with their dialog.
#include "partners/suppliers/Entidade2Fornecedor.h"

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

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Connects the supplier form to shared accounting helpers and adds a dialog for the account used
// per entry category. The helpers own the widgets and the general flow; the form hands them
// callbacks for its code, its save and its checks, and keeps pointers to their controls. The
// category dialog works on its own query, filled by PreparaDetalhe before it is shown, and reloads
// the form's list after a successful write. Refused input shows a message and throws
// platform::Abort, which the save paths here catch so the user can correct the record.
TF_Entidade2_Fornecedor_Conta_Categoria* F_Entidade2_Fornecedor_Conta_Categoria = nullptr;

namespace {

const QString kTag = u"/*PRG # 4371*/"_s;
// Marks the dialog's statements, as kTag marks those of the tab.
const QString kTagCategoria = u"/*PRG # 4372*/"_s;

// Handed to the shared helpers to make them work for suppliers. It is a reference to their
// constant, not a copy.
const contabil::Papel& kPapel = contabil::Fornecedor;

// The company code as an integer, for the helpers that take a qint64. It passes through a double,
// which holds whole numbers exactly up to 2^53.
qint64 empresaAtual() { return qint64(EmpresaAtual().toDouble()); }

// Shows the message, moves the focus to the field at fault and throws. It never returns, so
// callers need no return after it.
[[noreturn]] void recusaControle(QWidget* foco, const QString& mensagem, ui::MsgDlgType tipo = ui::MsgDlgType::Error)
{
    ui::Dialogs::MessageDlg(mensagem, tipo, ui::mbOK);
    // The focus is set after the message has closed, so it ends on the field and not on the window
    // the message was opened from. foco may be null when there is no field to point at.
    if (foco) foco->setFocus(Qt::OtherFocusReason);
    throw platform::Abort();
}

} // namespace

// ---- the tab -------------------------------------------------------------------------

void TF_Entidade2_Fornecedor::criaContabilidade(QVBoxLayout* pagina)
{
    // Por Empresa
    porEmpresa_ = new contabil::ContasPorEmpresa(
        kPapel, TS_Contabilidade, Q_ContaEmpresa, Upd_ContaEmpresa, DS_ContaEmpresa,
        {.grupo = u"gbPorEmpresa"_s,
         .grade = u"GridContaEmpresa"_s,
         .sufixo = u"ContaEmpresa"_s,
         .pergunta = u"Deseja excluir o registro ?"_s,
         .legendaExclui = u"Exclui"_s,
         .contaNaDescricao = true,
         .contaVaziaCancela = true,
         .pesquisaEntreUsaveis = true,
         .pesquisa = [](const QString& sql, const QVariantMap& valores) {
             return PesquisaCodigo2(sql, 1, 2, Operador::Finalizado, valores);
         },
         .podePesquisar = [this] { return Hub().Ativa(); },
         .codigo = [this] { return QVariant(double(Codigo())); },
         .contaUnica = [this] { return Q_Papel.Active() && !Q_Papel.IsEmpty() ? Campo(Q_Papel, "CONTA").AsString() : QString(); },
         .gravaPai = [this] { return SalvaAntes(); },
         .antesDeAdicionar =
             [this] {
                 // Adding needs an open query with the supplier's parameter set. It is opened here
                 // if no earlier step did, and a list already open is not reloaded.
                 if (!Q_ContaEmpresa.Active()) AbreContasEmpresa();
             },
         .antesDeGravar = [this] { validaContaEmpresa(); }});
    // The form keeps direct pointers to the helper's grid and list, so porEmpresa_ must live as
    // long as they are used.
    GridContaEmpresa = porEmpresa_->Grade;
    ContasEmpresa = porEmpresa_->Lista;
    // Both account lists take a stretch of 1 and share the spare height, while the group between
    // them is added without one.
    pagina->addWidget(porEmpresa_->Grupo, 1);

    // Criar Conta Analítica Automaticamente
    automatica_ = new contabil::ContaAnaliticaAutomatica(kPapel, TS_Contabilidade,
                                                         {.grupo = u"gbContaAnalitica"_s,
                                                          .edit = u"edtContaSintetica"_s,
                                                          .pesquisa = u"B_ContaSintetica"_s,
                                                          .rotulo = u"lblContaSintetica"_s,
                                                          .confirma = u"B_ConfirmaContaAnalitica"_s});
    gbContaAnalitica = automatica_->Grupo;
    edtContaSintetica = automatica_->Edit;
    B_ContaSintetica = automatica_->Pesquisa;
    B_ConfirmaContaAnalitica = automatica_->Confirma;
    lblContaSintetica = automatica_->Rotulo;
    // Given as a callback, so the code is read when it is needed and not frozen at the time the
    // tab is built.
    automatica_->codigo = [this] { return Codigo(); };
    // Saves the supplier on behalf of the helper and answers with true or false. Each refusal,
    // thrown or returned, ends as false, so no account is created for a supplier that isn't
    // stored.
    automatica_->gravaPapel = [this] {
        if (!Q_Papel.Active() || !Hub().Ativa()) return false;
        // The role row has to be in insert or edit state before the save: an empty result gets a
        // new row, a browsed row is opened for editing, and a row already being edited is left as
        // it is.
        if (Q_Papel.IsEmpty()) Q_Papel.Insert();
        else if (!Editando(Q_Papel)) Q_Papel.Edit();
        if (!VerificaChavePix()) return false;
        // Taking the focus away makes the field being edited finish, so its last input is part of
        // the save.
        SetActiveControl(nullptr);
        try {
            if (!GravaComMensagem()) return false;
        } catch (const platform::Abort&) {
            // An Abort means the user has been told already, so it only becomes a false here.
            // Other exceptions pass on to the caller.
            return false;
        }
        abreListas();
        return true;
    };
    // The order matters: the new account is first copied into the supplier row, then the company
    // list is loaded again, and last the group is prepared, which asks anew whether the supplier
    // has an account.
    automatica_->aposCriar = [this] {
        RecarregaContaFornecedor();
        AbreContasEmpresa();
        PreparaContaAnalitica();
    };
    // Hidden until PreparaAbaContabilidade has checked whether the automatic account applies to
    // the current company.
    gbContaAnalitica->setVisible(false);
    pagina->addWidget(gbContaAnalitica);

    // Por Categoria de Entrada
    Q_ContaCategoria.SQL().SetText(kTag + u" SELECT CC.SEQUENCIAL_CONTA_CATEGORIA, CC.SEQUENCIAL_CATEGORIA_ENTRADA,"
                                          " CC.CODIGO_FORNECEDOR, CC.CODIGO_EMPRESA,\n"
                                          "       CN.DESCRICAO DESCRICAO_CATEGORIA, C.CONTA NUMERO_CONTA, C.DESCRICAO DESCRICAO_CONTA,\n"
                                          "       SUBSTR(H.DESCRICAO, 1, 40) DESCRICAO_HISTORICO\n"
                                          "  FROM KORVA_MAT.CONTA_CATEGORIA CC\n"
                                          "  JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA CN"
                                          " ON CN.SEQUENCIAL_CATEGORIA_ENTRADA = CC.SEQUENCIAL_CATEGORIA_ENTRADA\n"
                                          "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL\n"
                                          "  LEFT JOIN KORVA_FIS.HISTORICO H ON H.ID_HISTORICO = CC.ID_HISTORICO\n"
                                          " WHERE CC.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
                                          " ORDER BY CC.CODIGO_EMPRESA, CC.SEQUENCIAL_CATEGORIA_ENTRADA, CC.SEQUENCIAL_CONTA_CATEGORIA"_s);
    // The helper builds group, grid and list for the query set up above. Opening and deleting
    // records is specific to suppliers and is assigned to the list below.
    porCategoria_ = new contabil::ContasPorCategoria(
        TS_Contabilidade, Q_ContaCategoria, DS_ContaCategoria,
        {.titulo = u"Por Categoria de Entrada"_s,
         .grupo = u"gbPorCategoria"_s,
         .grade = u"GridContaCategoria"_s,
         .nomes = {.sufixo = u"ContaCategoria"_s, .atalhoExclui = u"Ctrl+Del"_s, .pergunta = u"Deseja excluir esta linha?"_s},
         .legendaExclui = u"Exclui"_s,
         .colunas = {{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 65}, {u"SEQUENCIAL_CATEGORIA_ENTRADA"_s, u"Categoria Entrada"_s, 125},
                     {u"DESCRICAO_CATEGORIA"_s, u"Descrição"_s, 180}, {u"NUMERO_CONTA"_s, u"Conta Contábil"_s, 100},
                     {u"DESCRICAO_CONTA"_s, u"Descrição"_s, 200}, {u"DESCRICAO_HISTORICO"_s, u"Histórico"_s, 200}},
         .ativa = [this] { return Hub().Ativa(); }});
    GridContaCategoria = porCategoria_->Grade;
    ContasCategoria = porCategoria_->Lista;
    ContasCategoria->AbreRegistro = [this](bool novo) {
        if (novo) {
            // A category account carries the supplier's code, so the supplier must be stored
            // first. If that fails the dialog isn't opened.
            if (!SalvaAntes()) return;
            auto* d = ui::Form::Create<TF_Entidade2_Fornecedor_Conta_Categoria>(*this);
            ui::FreeAtExit libera(d);
            // The sequence 0 selects no existing record and true starts a new one. The list isn't
            // reloaded after this branch because the dialog does so itself with each successful
            // save.
            d->PreparaDetalhe(Codigo(), 0, true);
            d->ShowModal();
            return;
        }
        // Remembered before the dialog opens, since the reload afterwards closes the query and
        // loses the position.
        const int posicao = Q_ContaCategoria.RecNo();
        auto* d = ui::Form::Create<TF_Entidade2_Fornecedor_Conta_Categoria>(*this);
        ui::FreeAtExit libera(d);
        d->PreparaDetalhe(Campo(Q_ContaCategoria, "CODIGO_FORNECEDOR").AsInteger(),
                          Campo(Q_ContaCategoria, "SEQUENCIAL_CONTA_CATEGORIA").AsInteger(), false);
        d->ShowModal();
        // Reloads whether or not the dialog saved something, so the grid shows the state of the
        // table in both cases.
        AtualizaGridContabilidade(Codigo());
        // The position is a row number, not a key, and is restored only if it still exists. From
        // row 5 with four rows left after the reload, the query stays where opening put it.
        if (posicao > 0 && posicao <= Q_ContaCategoria.RecordCount()) Q_ContaCategoria.SetRecNo(posicao);
    };
    ContasCategoria->ExcluiRegistro = [this](db::Query& q) {
        db::Query d;
        // Deletes directly in the table and not through the query's cache. All three columns must
        // match, so the row goes only if it still has the category and supplier shown in the grid.
        d.SQL().SetText(kTag + u" DELETE FROM KORVA_MAT.CONTA_CATEGORIA WHERE SEQUENCIAL_CONTA_CATEGORIA = :SEQUENCIAL"
                               " AND SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND CODIGO_FORNECEDOR = :FORNECEDOR"_s);
        d.ParamByName(u"SEQUENCIAL"_s).SetValue(Valor(q, "SEQUENCIAL_CONTA_CATEGORIA"));
        d.ParamByName(u"CATEGORIA"_s).SetValue(Valor(q, "SEQUENCIAL_CATEGORIA_ENTRADA"));
        d.ParamByName(u"FORNECEDOR"_s).SetValue(Valor(q, "CODIGO_FORNECEDOR"));
        d.ExecSQL();
        // The direct delete doesn't touch the open result, so the list has to be read again to
        // lose the row.
        AtualizaGridContabilidade(Codigo());
    };
    pagina->addWidget(porCategoria_->Grupo, 1);
}

void TF_Entidade2_Fornecedor::habilitaContabilidade() { porCategoria_->Habilita(); }

// Closes and reopens the query for the supplier now in the form, as the new parameter takes effect
// with the open.
void TF_Entidade2_Fornecedor::AbreContasEmpresa()
{
    Q_ContaEmpresa.Close();
    Q_ContaEmpresa.ParamByName(u"CODIGO_FORNECEDOR"_s).SetAsFloat(double(Codigo()));
    Q_ContaEmpresa.Open();
}

// The code is passed in and not read from the form, because the category dialog calls this with
// the supplier it was prepared for.
void TF_Entidade2_Fornecedor::AtualizaGridContabilidade(qint64 fornecedor)
{
    Q_ContaCategoria.Close();
    Q_ContaCategoria.ParamByName(u"CODIGO_FORNECEDOR"_s).SetAsFloat(double(fornecedor));
    Q_ContaCategoria.Open();
}

// ---- accounts per company ------------------------------------------------------------------

void TF_Entidade2_Fornecedor::validaContaEmpresa()
{
    auto& q = Q_ContaEmpresa;
    const QString conta = Campo(q, "CONTA").AsString().trimmed();
    // A blank number is valid and means that the company has no account. Id and description are
    // cleared with it, so no link to the former account remains.
    if (conta.isEmpty()) {
        Campo(q, "CODIGO_CONTA_CONTABIL").Clear();
        Campo(q, "DESCRICAO_CONTA").Clear();
        return;
    }
    // First of two lookups. This one asks whether the number is an account usable for suppliers at
    // all: active and without child accounts. The second then asks about the row's own company,
    // which lets each failure have its own message.
    db::Query d;
    d.SQL().SetText(kPapel.tag + u" SELECT C.DESCRICAO\n"_s + contabil::DeUsaveis(kPapel) +
                    u" WHERE C.CONTA = :CONTA AND C.ATIVA = 1 AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0\n"
                    " ORDER BY C.CODIGO_CONTA_CONTABIL LIMIT 1"_s);
    // The number is typed as text but compared as a number, so it is converted before it is bound.
    d.ParamByName(u"CONTA"_s).SetAsFloat(double(contabil::Numero(conta)));
    d.Open();
    if (d.IsEmpty()) porEmpresa_->Recusa(u"Conta não parametrizada, ou não existe no Velmorra"_s, ui::MsgDlgType::Warning);
    const contabil::Conta c = contabil::ContaDaEmpresa(kPapel, Valor(q, "CODIGO_EMPRESA"), conta, false);
    // Another company's account of the same number is no account of this one.
    if (!c.achou) porEmpresa_->Recusa(u"Conta inexistente ou não cadastrada para esta empresa!"_s);
    // Only accounts at the lowest level are accepted: one with three children, filhos = 3, is
    // refused, one with filhos = 0 passes.
    if (c.filhos > 0) porEmpresa_->Recusa(u"A conta não é do último nível !"_s);
    if (c.ativa == 0) porEmpresa_->Recusa(u"Conta Contábil informada está desativada!"_s);
    // The id is written last, after the checks. The row stores the id, while CONTA is the number
    // the user sees.
    Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(c.id);
}

// ---- the automatic analytic account --------------------------------------------------------------

bool TF_Entidade2_Fornecedor::ContaAnaliticaAutomaticaAtiva() { return automatica_->Ativa(empresaAtual()); }

// Gives the helper's answer as the text "S" or "N", and PreparaContaAnalitica compares against
// exactly "S". ExisteContaVinculada follows the same convention.
QString TF_Entidade2_Fornecedor::ExisteContaContabilFornecedor()
{
    return automatica_->Resultado(u"EXISTE_CONTA_CONTABIL_FORNEC"_s, empresaAtual(), Codigo()) ? u"S"_s : u"N"_s;
}

QString TF_Entidade2_Fornecedor::ExisteContaVinculada()
{
    return automatica_->Resultado(u"EXISTE_CONTA_VINCULADA"_s, empresaAtual(), Codigo()) ? u"S"_s : u"N"_s;
}

// Shows the group only when the automatic account is active for the current company. The further
// queries of PreparaContaAnalitica are skipped while it is hidden.
void TF_Entidade2_Fornecedor::PreparaAbaContabilidade()
{
    const bool visivel = ContaAnaliticaAutomaticaAtiva();
    gbContaAnalitica->setVisible(visivel);
    if (visivel) PreparaContaAnalitica();
}

void TF_Entidade2_Fornecedor::PreparaContaAnalitica()
{
    // The group is enabled while the form is active and the supplier has no account yet. With no
    // role row loaded, the inner condition ends before the lookup, so the result depends on
    // Hub().Ativa() alone.
    automatica_->Prepara(Hub().Ativa() && !(Q_Papel.Active() && !Q_Papel.IsEmpty() && ExisteContaContabilFornecedor() == u"S"_s));
}

void TF_Entidade2_Fornecedor::PesquisaContaSintetica() { automatica_->PesquisaSintetica(); }

bool TF_Entidade2_Fornecedor::ContaSinteticaExit() { return automatica_->SaiSintetica(); }

// The type is checked for the company now in use, so the same value may be judged differently
// after a change of company.
bool TF_Entidade2_Fornecedor::ValidaTipoContaSintetica(const QString& tipo)
{
    return automatica_->ValidaTipoContaSintetica(tipo, empresaAtual());
}

void TF_Entidade2_Fornecedor::InsereContaAnalitica(qint64 sintetica) { automatica_->InsereContaAnalitica(sintetica, empresaAtual(), Codigo()); }

// Brings the account that was linked in the database into the supplier row on screen, stores it
// and leaves the row ready for further editing.
void TF_Entidade2_Fornecedor::RecarregaContaFornecedor()
{
    db::Query c;
    c.SQL().SetText(kTag + u" SELECT C.CONTA, C.DESCRICAO FROM KORVA_MAT.FORNECEDOR F\n"
                           "  JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = F.CODIGO_CONTA_CONTABIL\n"
                           " WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR"_s);
    c.ParamByName(u"FORNECEDOR"_s).SetAsFloat(double(Codigo()));
    c.Open();
    // With no linked account the row is left untouched and its edit state stays as it was.
    if (c.IsEmpty()) return;
    if (!Editando(Q_Papel)) Q_Papel.Edit();
    Campo(Q_Papel, "CONTA").SetValue(Valor(c, "CONTA"));
    Campo(Q_Papel, "DESCRICAO_CONTA").SetValue(Valor(c, "DESCRICAO"));
    // The field was filled from the program and not by the user, so its description needs an
    // explicit refresh.
    if (CampoCodificado* conta = Contabilidade->codificado(u"edtContaContabil"_s)) conta->Atualiza();
    // Post moves the values into the cache, ApplyUpdates writes them, and CommitUpdates then
    // empties the cache so they aren't written a second time. The order can't be changed.
    Q_Papel.Post();
    Q_Papel.ApplyUpdates();
    Q_Papel.CommitUpdates();
    // The form continues in edit state, as the user may still have other fields to change.
    Q_Papel.Edit();
}

void TF_Entidade2_Fornecedor::ConfirmaContaAnaliticaClick() { automatica_->ConfirmaClick(); }

// ---- the entry-category account dialog -----------------------------------------------------------

TF_Entidade2_Fornecedor_Conta_Categoria::TF_Entidade2_Fornecedor_Conta_Categoria(TF_Entidade2_Fornecedor& fornecedor)
    : TF_DetalheProprio(&fornecedor, Q_Conta), DS_Conta(&Q_Conta), f_(fornecedor)
{
    // The rest of the constructor prepares query, events and fields but loads nothing; the record
    // arrives with PreparaDetalhe, which must be called before the dialog is shown.
    setObjectName(u"F_Entidade2_Fornecedor_Conta_Categoria"_s);
    SetCaption(u"Conta Categoria"_s);
    F_Entidade2_Fornecedor_Conta_Categoria = this;
    B_Novo->setVisible(true);
    B_Novo->OnClick = [this](QObject*) { B_NovoClick(); };
    // The select also brings number, description and company name for display. It is limited to
    // one supplier and one record, so the dialog never has more than the row it edits.
    Q_Conta.SQL().SetText(kTagCategoria + u" SELECT CC.SEQUENCIAL_CONTA_CATEGORIA, CC.SEQUENCIAL_CATEGORIA_ENTRADA,"
                                          " CC.CODIGO_FORNECEDOR, CC.CODIGO_CONTA_CONTABIL,\n"
                                          "       CC.ID_HISTORICO, CC.CODIGO_EMPRESA, CN.DESCRICAO DESCRICAO_CATEGORIA, C.CONTA NUMERO_CONTA,\n"
                                          "       C.DESCRICAO DESCRICAO_CONTA, H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO,\n"
                                          "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA\n"
                                          "  FROM KORVA_MAT.CONTA_CATEGORIA CC\n"
                                          "  JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL\n"
                                          "  LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA CN"
                                          " ON CN.SEQUENCIAL_CATEGORIA_ENTRADA = CC.SEQUENCIAL_CATEGORIA_ENTRADA\n"
                                          "  LEFT JOIN KORVA_FIS.HISTORICO H ON H.ID_HISTORICO = CC.ID_HISTORICO\n"
                                          "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = CC.CODIGO_EMPRESA\n"
                                          " WHERE CC.CODIGO_FORNECEDOR = :FORNECEDOR AND CC.SEQUENCIAL_CONTA_CATEGORIA = :SEQUENCIAL"_s);
    // Only these six columns are written. NUMERO_CONTA and CODIGO_HISTORICO are what the user
    // types, and their ids are what the table keeps.
    DeclaraEscrita(Q_Conta, Upd_Conta, kTagCategoria, u"KORVA_MAT.CONTA_CATEGORIA"_s,
                   {u"SEQUENCIAL_CONTA_CATEGORIA"_s, u"SEQUENCIAL_CATEGORIA_ENTRADA"_s, u"CODIGO_FORNECEDOR"_s, u"CODIGO_CONTA_CONTABIL"_s,
                    u"ID_HISTORICO"_s, u"CODIGO_EMPRESA"_s});
    // fornecedor_ has to be set before Insert is called, which is why PreparaDetalhe assigns it
    // first.
    Q_Conta.OnNewRecord = [this](db::DataSet& q) {
        Campo(q, "SEQUENCIAL_CONTA_CATEGORIA").SetAsFloat(ProximoSequencial(u"KORVA_MAT.SQ_CONTA_CATEGORIA"_s));
        Campo(q, "CODIGO_FORNECEDOR").SetAsFloat(double(fornecedor_));
    };
    // Tied to the query, so the check also runs when "Novo" saves the current record on its way to
    // the next.
    Q_Conta.BeforePost = [this](db::DataSet&) { validaAntesDeGravar(); };
    // PreparaDetalhe closes and reopens the query for each record, so the field's handler is set
    // again after each open.
    Q_Conta.AfterOpen = [this](db::DataSet& q) {
        // Another category takes its own account.
        Campo(q, "SEQUENCIAL_CATEGORIA_ENTRADA").OnChange = [this](db::Field&) {
            // Nothing to do while the row is only being read or no account has been entered yet.
            if (!Editando(Q_Conta) || Vazio(Valor(Q_Conta, "NUMERO_CONTA"))) return;
            // The account is cleared with its description, in the row and on screen, so that an
            // account chosen for the former category isn't saved by mistake with the new one.
            Campo(Q_Conta, "NUMERO_CONTA").Clear();
            Campo(Q_Conta, "DESCRICAO_CONTA").Clear();
            if (CampoCodificado* c = Campos->codificado(u"edtConta"_s)) c->Descricao->clear();
        };
    };
    // Maps the name of a database constraint to the text shown when a write violates it.
    // GravaContaCategoria uses the same map to tell this case from other database errors.
    MensagensRestricao = {{u"mat0135_0001"_s, u"Esta Categoria de Entrada e esta Conta Contábil já estão cadastradas."_s}};

    auto pesquisaEmpresa = []() -> QVariant { return PesquisaCodigo5(contabil::PesquisaEmpresasComPlano, 1, 2, Operador::Contendo); };
    // The description is put in upper case for the comparison, and inactive categories are left
    // out, since the check before saving would refuse them.
    auto pesquisaCategoria = []() -> QVariant {
        return PesquisaCodigo(u"SELECT DESCRICAO \"Descrição\", SEQUENCIAL_CATEGORIA_ENTRADA \"Categoria Entrada\""
                              " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE ATIVA = 1 AND UPPER(DESCRICAO) LIKE :WORDSEARCH"
                              " ORDER BY DESCRICAO"_s);
    };
    // Company and account have exit handlers, because the account depends on the company and a
    // plain table lookup by number wouldn't tell companies apart. Category and history are found
    // by table, key and description alone.
    Campos = std::make_unique<LinhasCampos>(Client(), &DS_Conta, std::initializer_list<CampoTela>{
        {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtEmpresa"_s, .largura = 70,
         .codigo = {.pesquisar = pesquisaEmpresa, .aoSair = [this](CampoCodificado& c) { empresaExit(c); }}},
        {.rotulo = u"Categoria Entrada"_s, .campo = u"SEQUENCIAL_CATEGORIA_ENTRADA"_s, .tipo = TipoCampo::Codigo,
         .nome = u"edtCategoria"_s, .largura = 70,
         .codigo = {.tabela = u"KORVA_MAT.CATEGORIA_NOTA_ENTRADA"_s, .descricao = u"DESCRICAO"_s,
                    .chave = u"SEQUENCIAL_CATEGORIA_ENTRADA"_s, .pesquisar = pesquisaCategoria}},
        {.rotulo = u"Conta Contábil"_s, .campo = u"NUMERO_CONTA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtConta"_s, .largura = 110,
         .codigo = {.pesquisar = [this]() { return pesquisaConta(); }, .aoSair = [this](CampoCodificado& c) { contaExit(c); }}},
        {.rotulo = u"Histórico"_s, .campo = u"CODIGO_HISTORICO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtHistorico"_s, .largura = 70,
         .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descrição\", CODIGO_HISTORICO \"Código\" FROM KORVA_FIS.HISTORICO"
                                " WHERE UPPER(DESCRICAO) LIKE :WORDSEARCH ORDER BY DESCRICAO"_s,
                    .tabela = u"KORVA_FIS.HISTORICO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_HISTORICO"_s}},
    });
    if (CampoCodificado* h = Campos->codificado(u"edtHistorico"_s)) {
        // The description is taken from the label the field has just filled, so no second query is
        // needed. AoLimpar below is the counterpart for an emptied code.
        h->AoEncontrar = [this](CampoCodificado& c) {
            if (Editando(Q_Conta)) Campo(Q_Conta, "DESCRICAO_HISTORICO").SetAsString(c.Descricao->Caption());
        };
        h->AoLimpar = [this](CampoCodificado&) {
            if (Editando(Q_Conta)) Campo(Q_Conta, "DESCRICAO_HISTORICO").Clear();
        };
    }
    // The client area may have its layout already: the rows go into it.
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    resize(600, 230);
}

TF_Entidade2_Fornecedor_Conta_Categoria::~TF_Entidade2_Fornecedor_Conta_Categoria()
{
    // Closed in the destructor body, while the fields and handlers that are members of the dialog
    // still exist.
    Q_Conta.Close();
    if (F_Entidade2_Fornecedor_Conta_Categoria == this) F_Entidade2_Fornecedor_Conta_Categoria = nullptr;
}

// Loads one record, or starts a new one, and brings the labels in line. It is called before the
// dialog is shown and again by "Novo", so it must leave nothing of the previous record behind.
void TF_Entidade2_Fornecedor_Conta_Categoria::PreparaDetalhe(qint64 CFornec, qint64 CSequencial, bool Insere)
{
    fornecedor_ = CFornec;
    Q_Conta.Close();
    Q_Conta.ParamByName(u"FORNECEDOR"_s).SetAsFloat(double(CFornec));
    Q_Conta.ParamByName(u"SEQUENCIAL"_s).SetAsFloat(double(CSequencial));
    Q_Conta.Open();
    // For a new record the query was opened with sequence 0 and is empty, and Insert then triggers
    // OnNewRecord, which sets key and supplier.
    if (Insere) Q_Conta.Insert();
    // edtConta is left out of this loop: its description depends on the company as well, so it is
    // taken from the loaded row below.
    for (const char* n : {"edtEmpresa", "edtCategoria", "edtHistorico"})
        if (CampoCodificado* c = Campos->codificado(QString::fromLatin1(n))) c->Atualiza();
    // Set after the refresh above, because the company field is declared without a table to look
    // its name up in. On a new row both captions come out empty.
    Campos->codificado(u"edtEmpresa"_s)->Descricao->SetCaption(Campo(Q_Conta, "RAZAO_SOCIAL_EMPRESA").AsString());
    Campos->codificado(u"edtConta"_s)->Descricao->SetCaption(Campo(Q_Conta, "DESCRICAO_CONTA").AsString());
}

// The company that account searches refer to: the row's own, or the current one while the row has
// none. With company 3 in use and the field blank, accounts of company 3 are searched.
QVariant TF_Entidade2_Fornecedor_Conta_Categoria::empresaDaLinha()
{
    const QVariant e = Valor(Q_Conta, "CODIGO_EMPRESA");
    return Vazio(e) ? EmpresaAtual() : e;
}

void TF_Entidade2_Fornecedor_Conta_Categoria::empresaExit(CampoCodificado& c)
{
    // Cleared before the test, so a blank company leaves no old name on screen.
    c.Descricao->clear();
    if (Vazio(Valor(Q_Conta, "CODIGO_EMPRESA"))) return;
    // The name is written into the row next, which needs edit state.
    if (!Editando(Q_Conta)) Q_Conta.Edit();
    const QVariant nome =
        RetornaCampo(u"KORVA_FIS.EMPRESA"_s, u"RAZAO_SOCIAL"_s, u"CODIGO_EMPRESA"_s, {}, Valor(Q_Conta, "CODIGO_EMPRESA"));
    Campo(Q_Conta, "RAZAO_SOCIAL_EMPRESA").SetValue(nome);
    c.Descricao->SetCaption(nome.toString());
}

// Checks first that the accounts for suppliers have been configured, passing the message to show,
// and then opens the search for the row's company.
QVariant TF_Entidade2_Fornecedor_Conta_Categoria::pesquisaConta()
{
    const bool semEmpresa = Vazio(Valor(Q_Conta, "CODIGO_EMPRESA"));
    const QVariant empresa = empresaDaLinha();
    // A row without a company passes 0 here, although the search still falls back to the current
    // one. With company 2 in use and a blank field, the check gets 0 and the search 2; with 5 in
    // the field both get 5.
    f_.VerificaContasFornecedor(semEmpresa ? 0 : qint64(empresa.toDouble()),
                                u"Atenção: Por favor, parametrizar as contas na tela de \"Parâmetros Contábeis\""_s);
    return PesquisaCodigo5(contabil::PesquisaContasCategoria(kPapel, {}), 1, 2, Operador::Contendo, u"Classificação"_s, {{u"EMPRESA"_s, empresa.toDouble()}});
}

namespace {

// The account of that number for the company or the heads it is a branch of:
// the company's own first, then the lowest id.
std::unique_ptr<db::Query> contaCategoria(const QVariant& empresa, const QVariant& conta, bool usavel)
{
    // The result is an open query owned by the caller, who tests it with IsEmpty before reading
    // from it.
    return contabil::ContaDaCategoria(kPapel, kTagCategoria, empresa, conta, usavel, false);
}

} // namespace

// Shows the description of the typed account when the field is left. An account that isn't found
// for the company is refused with the focus back on the field.
void TF_Entidade2_Fornecedor_Conta_Categoria::contaExit(CampoCodificado& c)
{
    c.Descricao->clear();
    if (Vazio(Valor(Q_Conta, "NUMERO_CONTA"))) return;
    // Searched with usavel set to false; the account is validated separately before the row is
    // posted, in validaAntesDeGravar.
    auto conta = contaCategoria(empresaDaLinha(), Valor(Q_Conta, "NUMERO_CONTA"), false);
    if (conta->IsEmpty())
        recusaControle(c.Edit, u"Não foi localizado conta contábil para empresa, ou não existe no Velmorra!"_s, ui::MsgDlgType::Warning);
    c.Descricao->SetCaption(Campo(*conta, "DESCRICAO").AsString());
    // The label is filled in any case, the row only while it is being edited.
    if (Editando(Q_Conta)) Campo(Q_Conta, "DESCRICAO_CONTA").SetValue(Valor(*conta, "DESCRICAO"));
}

// Last check before the post: it resolves the history id, then tests account, company and category
// in that order. A failed category check sends the focus to its field and throws, which stops the
// post.
void TF_Entidade2_Fornecedor_Conta_Categoria::validaAntesDeGravar()
{
    auto& q = Q_Conta;
    // The user enters the history's code and the table stores its id. A blank code writes null, so
    // removing the code also removes the link.
    Campo(q, "ID_HISTORICO").SetValue(Vazio(Valor(q, "CODIGO_HISTORICO"))
                                          ? QVariant()
                                          : RetornaCampo(u"KORVA_FIS.HISTORICO"_s, u"ID_HISTORICO"_s, u"CODIGO_HISTORICO"_s, {},
                                                         Valor(q, "CODIGO_HISTORICO")));
    // The account is checked against the row's company or, if blank, the current one. The company
    // check on the next line gets the row's own value, without that substitute.
    contabil::ValidaContaCategoria(kPapel, kTagCategoria, q, empresaDaLinha(), Campos->controle(u"edtConta"_s));
    contabil::ValidaEmpresaComPlano(kTagCategoria, Valor(q, "CODIGO_EMPRESA"), Campos->controle(u"edtEmpresa"_s));
    db::Query cat;
    // The category is checked again here because a code can be typed without the search, and an
    // older record may name a category that has since been deactivated.
    cat.SQL().SetText(kTagCategoria + u" SELECT 1 FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"
                                      " AND ATIVA <> 0"_s);
    cat.ParamByName(u"CATEGORIA"_s).SetAsFloat(Campo(q, "SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat());
    cat.Open();
    if (cat.IsEmpty()) recusaControle(Campos->controle(u"edtCategoria"_s), u"A categoria informada não está ativa!"_s);
}

// Writes the record and reports the outcome: true when stored, false after a database error that
// was shown here, and an exception for a known constraint or a refused check.
bool TF_Entidade2_Fornecedor_Conta_Categoria::GravaContaCategoria()
{
    try {
        // Post runs validaAntesDeGravar, so an Abort from there arrives in the last catch branch
        // and nothing is sent to the database.
        if (Editando(Q_Conta)) Q_Conta.Post();
        Q_Conta.ApplyUpdates();
    } catch (const platform::DatabaseError& e) {
        // When the write fails after a successful post, the row is no longer in edit state. It is
        // reopened so the user can correct the input and save again.
        if (Q_Conta.Active() && !Editando(Q_Conta) && !Q_Conta.IsEmpty()) Q_Conta.Edit();
        // A violation listed in MensagensRestricao is passed on, so that its specific text can be
        // shown in place of the general message below.
        if (!db::ConstraintMessage(e, MensagensRestricao).isEmpty()) throw;
        ui::Dialogs::MessageBox(u"Erro durante a gravação dos dados."_s, u"Mensagem"_s, ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    } catch (...) {
        // The same return to edit state for all other exceptions, Abort included, which are then
        // passed on unchanged.
        if (Q_Conta.Active() && !Editando(Q_Conta) && !Q_Conta.IsEmpty()) Q_Conta.Edit();
        throw;
    }
    // Reached only when the write succeeded. Clearing the cache earlier would lose the pending
    // change after an error.
    Q_Conta.CommitUpdates();
    // Reloads the list behind the dialog, so it is up to date while the dialog stays open for
    // another record.
    f_.AtualizaGridContabilidade(fornecedor_);
    return true;
}

void TF_Entidade2_Fornecedor_Conta_Categoria::B_GravaClick(QObject*)
{
    // Ends the input in the active field before saving. Its exit handler may throw Abort in its
    // own right, so what it has to say comes before the save.
    SetActiveControl(nullptr);
    try {
        // The dialog closes only after a successful save. On false or an Abort it stays open with
        // the user's input, the message having been shown already.
        if (GravaComMensagem()) SetModalResult(ui::mrOk);
    } catch (const platform::Abort&) {
    }
}

// Saves the current record if it is being edited and then starts an empty one for the same
// supplier, without closing the dialog.
void TF_Entidade2_Fornecedor_Conta_Categoria::B_NovoClick()
{
    SetActiveControl(nullptr);
    try {
        // If the save fails the method ends here, so the unsaved input isn't replaced by a new
        // record.
        if (Editando(Q_Conta) && !GravaComMensagem()) return;
    } catch (const platform::Abort&) {
        return;
    }
    PreparaDetalhe(fornecedor_, 0, true);
    // Entry starts again at the company, the first field, since the focus was taken away above.
    Campos->controle(u"edtEmpresa"_s)->setFocus(Qt::OtherFocusReason);
}

} // namespace korva::partners
