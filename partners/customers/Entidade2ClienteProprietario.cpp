// The owners of the customer ("Proprietários" on "Dados pessoais") with their
// dialog and its checks of the document, of the participation total and of
// owners shared with other customers; and the record-dialog save these tabs
// share.
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteRegistros.h"

#include "framework/Globais.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/cpfcnpj/ValidaCpfCnpj.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;

// Points at the owner dialog while one exists: its constructor sets it and its destructor clears
// it. ValidaProprietario reads it to choose between the text in the editor and the dataset field,
// so null is a normal state.
TF_Entidade2_Cliente_Proprietario* F_Entidade2_Cliente_Proprietario = nullptr;

namespace {

const QString kTag = u"/*PRG#4358*/"_s;

// Percentages are compared as whole hundredths, because sums of doubles can miss 100 by a tiny
// fraction. 33.33 + 33.33 + 33.34 becomes 3333 + 3333 + 3334, exactly 10000.
qint64 centesimos(double v) { return std::llround(v * 100.0); }

} // namespace

// ---- the record dialogs' save ----------------------------------------------------------------

void GravaRegistroProtegido(TF_DetailGridBase& d, db::Query& q)
{
    // Comes before Post, so that anything it writes to the row still belongs to this save.
    d.ExecutaOnExit();
    db::Database& base = q.database();
    try {
        // Post and ApplyUpdates share one savepoint. For the owners, Post also fires BeforePost,
        // so a refused check leaves through the catch below before ApplyUpdates is reached.
        base.Savepoint([&q] {
            if (Editando(q)) q.Post();
            q.ApplyUpdates();
        });
    } catch (...) {
        // When Post succeeded but ApplyUpdates failed, the row is no longer in edit state; it is
        // put back so the user can correct it and save again. If Post itself failed, the row is
        // still being edited and is left alone.
        if (q.Active() && !Editando(q) && !q.IsEmpty()) q.Edit();
        throw;
    }
    // The order matters: the cached changes are marked as done only after the commit has
    // succeeded, so a failing commit leaves them pending.
    if (base.InTransaction()) base.Commit();
    q.CommitUpdates();
}

// Settles unsaved changes when a dialog closes: Yes saves, No discards, and any other answer keeps
// the dialog open. A caller can pass its own save in grava; when that is empty,
// GravaRegistroProtegido is used.
void FechaRegistroProtegido(TF_DetailGridBase& d, db::Query& q, ui::CloseAction& action,
                            const std::function<void()>& grava, bool saiAntes)
{
    if (!q.Active() || d.NO_Update) return;
    if (Editando(q) && saiAntes) d.ExecutaOnExit();
    // What is typed in a field but not yet written counts as a change too.
    q.UpdateRecord();
    // Two kinds of change are looked for: rows already posted to the cache and edits in the
    // current row. With neither, the dialog closes without a question.
    if (!q.UpdatesPending() && !RegistroAlterado(&q)) return;
    const int resposta =
        ui::Dialogs::MessageDlg(u"Dados alterados. Deseja gravar o registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNoCancel);
    if (resposta == ui::mrYes) {
        try {
            grava ? grava() : GravaRegistroProtegido(d, q);
        } catch (...) {
            // A failed save must not close the dialog, or the typed data would be lost; the
            // exception goes on so that the failure is still reported.
            action = ui::CloseAction::None;
            throw;
        }
    } else if (resposta == ui::mrNo) {
        // Cancel drops the row being edited, then CancelUpdates drops what was already posted to
        // the cache.
        if (Editando(q)) q.Cancel();
        q.CancelUpdates();
    } else {
        action = ui::CloseAction::None;
    }
}

// ---- the owners' list ------------------------------------------------------------------------

ProprietariosCliente::ProprietariosCliente(TF_Entidade2_Cliente& cliente) : c_(cliente)
{
    auto& q = c_.Q_Entidade2_Proprietario;
    // With cached updates, Post changes only the local rows; the statements set below run at
    // ApplyUpdates.
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&Upd_Entidade2_Proprietario);
    // Fills %1 in the INSERT, so its order must match the VALUES list there.
    const QString colunas = u"ID_CLIENTE_PROPRIETARIO, CODIGO_CLIENTE, NOME, CPF, PERCENTUAL, DATA_ENTRADA"_s;
    Upd_Entidade2_Proprietario.InsertSQL().SetText(
        kTag + u" INSERT INTO KORVA_FIN.CLIENTE_PROPRIETARIO (%1)\nVALUES (:ID_CLIENTE_PROPRIETARIO, :CODIGO_CLIENTE, :NOME, :CPF,"
               " :PERCENTUAL, :DATA_ENTRADA)"_s.arg(colunas));
    // The WHERE uses the key as it was loaded (OLD_), since the SET list writes the key column
    // too.
    Upd_Entidade2_Proprietario.ModifySQL().SetText(
        kTag + u" UPDATE KORVA_FIN.CLIENTE_PROPRIETARIO SET ID_CLIENTE_PROPRIETARIO = :ID_CLIENTE_PROPRIETARIO,"
               " CODIGO_CLIENTE = :CODIGO_CLIENTE, NOME = :NOME, CPF = :CPF,\n PERCENTUAL = :PERCENTUAL, DATA_ENTRADA = :DATA_ENTRADA"
               " WHERE ID_CLIENTE_PROPRIETARIO = :OLD_ID_CLIENTE_PROPRIETARIO"_s);
    Upd_Entidade2_Proprietario.DeleteSQL().SetText(
        kTag + u" DELETE FROM KORVA_FIN.CLIENTE_PROPRIETARIO WHERE ID_CLIENTE_PROPRIETARIO = :OLD_ID_CLIENTE_PROPRIETARIO"_s);
    // The key is drawn from the sequence as soon as the row is created. The total in
    // ValidaProprietario relies on this, because its query excludes the row by that key.
    q.OnNewRecord = [this](db::DataSet& d) {
        Campo(d, "CODIGO_CLIENTE").SetValue(Valor(c_.qryCliente, "CODIGO_CLIENTE"));
        Campo(d, "ID_CLIENTE_PROPRIETARIO").SetAsFloat(ProximoSequencial(u"korva_fin.sq_cliente_Proprietario"_s));
        Campo(d, "PERCENTUAL").SetAsFloat(0);
    };
    q.BeforePost = [this](db::DataSet&) { ValidaProprietario(); };

    ListaDependente* l = c_.Proprietarios;
    l->GravaPai = [this] { return c_.gravaClienteAntes(); };
    l->AbreRegistro = [this](bool novo) {
        auto& lista = c_.Q_Entidade2_Proprietario;
        // The list is reloaded only if it was opened for a different customer code than the
        // current one.
        if (lista.ParamByName(u"CODIGO_CLIENTE"_s).Value() != Valor(c_.qryCliente, "CODIGO_CLIENTE")) Abre();
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Proprietario>(c_, *this);
        ui::FreeAtExit libera(d);
        if (novo) {
            d->NovoRegistro(lista);
            if (!Vazio(Valor(c_.qryCliente, "ID_TIPO_CADASTRO")) && c_.Q_Limite.Active()) c_.AbreCredito();
            return;
        }
        old_percentual = Campo(lista, "PERCENTUAL").AsFloat();
        d->AlteraRegistro(lista);
    };
    l->ExcluiRegistro = [this](db::Query& lista) {
        auto* d = ui::Form::Create<TF_Entidade2_Cliente_Proprietario>(c_, *this);
        ui::FreeAtExit libera(d);
        d->ExcluiConfirmado(lista);
    };
}

ProprietariosCliente::~ProprietariosCliente() = default;

void ProprietariosCliente::Abre()
{
    auto& q = c_.Q_Entidade2_Proprietario;
    q.Close();
    // A customer code of 0 is passed as null, not as a number.
    q.ParamByName(u"CODIGO_CLIENTE"_s).SetValue(c_.CodigoCliente() ? QVariant(c_.CodigoCliente()) : QVariant());
    q.Open();
}

// Runs before each post of an owner row. Returning accepts the row; throwing refuses it and stops
// the save.
void ProprietariosCliente::ValidaProprietario()
{
    auto& q = c_.Q_Entidade2_Proprietario;
    const QString documento = F_Entidade2_Cliente_Proprietario
                                  ? F_Entidade2_Cliente_Proprietario->Campos->get<QLineEdit>("DBEdit2")->text()
                                  : Campo(q, "CPF").AsString();
    // 1: the document by its length and check digits. Nothing is committed before the checks: the
    // dialog's save commits once they pass.
    if (ParametroSistema(u"validar_cnpj_cpf"_s).toInt() == 1) {
        const qsizetype n = documento.size();
        const std::string texto = documento.toStdString();
        if (n == 12 || n == 13) throw platform::Error(u"CNPJ inválido !"_s);
        // Lengths decide the check: 0 to 10 characters, an empty document included, are refused as
        // CPF, 11 are checked as CPF, 12 and 13 are refused as CNPJ, and 14 are checked as CNPJ.
        if (n < 11 || (n == 11 && !platform::cpfcnpj::CpfValido(texto))) throw platform::Error(u"CPF inválido !"_s);
        if (n == 14 && !platform::cpfcnpj::CnpjValido(texto)) throw platform::Error(u"CNPJ inválido !"_s);
    }
    // Unless this parameter is 1, the remaining checks are skipped and the row is accepted here.
    if (ParametroSistema(u"APROVACAO_LIMITE_CREDITO"_s).toInt() != 1) return;
    // 2: the customer itself is no owner of itself.
    const QString proprio = Campo(c_.Hub().qryEntidade, "CPF_CNPJ").AsString();
    if (platform::cpfcnpj::MesmoNumero(proprio.toStdString(), Campo(q, "CPF").AsString().toStdString()))
        throw platform::Error(u"CPF/CNPJ Inválido !"_s);
    // 3: the participation total, this row counted as entered.
    db::Query s;
    // The stored version of this row is left out because its current value is added below;
    // otherwise a change from 40 to 50 would count as 90.
    s.SQL().SetText(kTag + u" SELECT COALESCE(SUM(PERCENTUAL), 0) TOTAL FROM KORVA_FIN.CLIENTE_PROPRIETARIO"
                           " WHERE CODIGO_CLIENTE = :CLIENTE AND ID_CLIENTE_PROPRIETARIO <> :ID"_s);
    s.ParamByName(u"CLIENTE"_s).SetValue(Valor(q, "CODIGO_CLIENTE"));
    s.ParamByName(u"ID"_s).SetValue(Valor(q, "ID_CLIENTE_PROPRIETARIO"));
    s.Open();
    const qint64 total = centesimos(Campo(s, "TOTAL").AsFloat()) + centesimos(Campo(q, "PERCENTUAL").AsFloat());
    // With 60 stored for the other owners, 40.01 gives 10001 and is refused, 40 gives 10000 and
    // passes silently, and 30 gives 9000, which only warns and goes on.
    if (total > 10000) throw platform::Error(u"Percentual sobre participação Excede 100%"_s);
    if (total < 10000) ui::Dialogs::MessageDlg(u"Percentual sobre participação não Excedeu 100%"_s, ui::MsgDlgType::Warning, ui::mbOK);
    // 4: the same owner in other customers (the row itself included when it is stored).
    db::Query o;
    o.SQL().SetText(kTag + u" SELECT CODIGO_CLIENTE FROM KORVA_FIN.CLIENTE_PROPRIETARIO WHERE CPF = :CPF"_s);
    o.ParamByName(u"CPF"_s).SetAsString(Campo(q, "CPF").AsString());
    o.Open();
    QStringList clientes;
    for (; !o.Eof(); o.Next()) clientes << Campo(o, "CODIGO_CLIENTE").AsString();
    if (clientes.isEmpty()) return;
    const QString pergunta = u"O sócio "_s + Campo(q, "NOME").AsString() + u" é também sócio do(s) seguinte(s) cliente(s): "_s +
                             clientes.join(u", "_s) + u"."_s + u" Deseja continuar o Cadastramento do mesmo?"_s;
    // Declining stops the post just as the errors above do, and the row stays in edit.
    if (ui::Dialogs::MessageDlg(pergunta, ui::MsgDlgType::Information, ui::mbYesNo) != ui::mrYes) throw platform::Abort();
}

// ---- the owner dialog ------------------------------------------------------------------------

TF_Entidade2_Cliente_Proprietario::TF_Entidade2_Cliente_Proprietario(TF_Entidade2_Cliente& cliente, ProprietariosCliente& lista)
    : TF_DetailGrid2(&cliente), c_(cliente), lista_(lista)
{
    setObjectName(u"F_Entidade2_Cliente_Proprietario"_s);
    SetCaption(u"Cliente Proprietário"_s);
    F_Entidade2_Cliente_Proprietario = this;
    // Saved and closed only: a refused owner keeps the dialog open with what was typed.
    B_Novo->setVisible(false);
    Novo1->setEnabled(false);
    // ValidaProprietario looks up "DBEdit2" by name as a QLineEdit, so that name and kind of
    // control must stay in step with it.
    Campos = std::make_unique<LinhasCampos>(Client(), &cliente.DS_Entidade2_Proprietario, std::initializer_list<CampoTela>{
        {.rotulo = u"Nome"_s, .campo = u"NOME"_s, .nome = u"DBEdit1"_s, .largura = 360, .tamanho = 100, .caixa = Caixa::Maiusculas},
        // A CNPJ's letters in capitals, as it is checked and compared.
        {.rotulo = u"CPF/CNPJ"_s, .campo = u"CPF"_s, .nome = u"DBEdit2"_s, .largura = 150, .tamanho = 14, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Percentual"_s, .campo = u"PERCENTUAL"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit3"_s, .largura = 90,
         .sufixo = u"%"_s, .direita = true},
        {.rotulo = u"Data Entrada"_s, .campo = u"DATA_ENTRADA"_s, .tipo = TipoCampo::Data, .nome = u"DBDateEdit1"_s, .largura = 110},
    });
    // Punctuation counts towards the length: a CPF typed as 000.000.000-00 has 14 characters and
    // would be checked as a CNPJ.
    Campos->controle(u"DBEdit2"_s)->setToolTip(u"Não usar Formatação"_s);
    FirstTabField = Campos->controle(u"DBEdit1"_s);
    if (Campos->layout() != Client()->layout()) ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    resize(520, 220);
}

TF_Entidade2_Cliente_Proprietario::~TF_Entidade2_Cliente_Proprietario()
{
    // Cleared only if it still points here, so that destroying this dialog does not unset a newer
    // one.
    if (F_Entidade2_Cliente_Proprietario == this) F_Entidade2_Cliente_Proprietario = nullptr;
}

void TF_Entidade2_Cliente_Proprietario::B_GravaClick(QObject*)
{
    // If the save throws, Close is not reached and the dialog stays open. After a successful save,
    // FormClose still runs its test for unsaved changes.
    GravaRegistroProtegido(*this, c_.Q_Entidade2_Proprietario);
    Close();
}

void TF_Entidade2_Cliente_Proprietario::FormClose(ui::CloseAction& action)
{
    FechaRegistroProtegido(*this, c_.Q_Entidade2_Proprietario, action);
}

} // namespace korva::partners
