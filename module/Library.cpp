/*
 * Controls the module's lifetime and its link to the host's database session. LibraryLoad creates
 * the shared objects and registers what the screens look up later; LibraryExit takes them down,
 * with screens before the data module they use. DBSync attaches the host's connection, moves the
 * session's parameters from a table into the database component, and sets time-outs and language
 * from them and the installation's settings. The remaining functions pass the host's requests on
 * to the screens.
 */
#include "module/Library.h"

#include "framework/Cadastros.h"
#include "framework/EntryGrid.h"
#include "framework/FiltroGlobal.h"
#include "framework/PesquisaGlobal.h"
#include "framework/PesquisaGlobal5Report.h"
#include "framework/Listagem.h"
#include "integration/DeDadosParaJSON.h"
#include "korva/billing/bancos.h"
#include "materials/Registros.h"
#include "partners/registry/Entidade2.h"
#include "partners/suppliers/Entidade2Fornecedor.h"
#include "partners/customers/Entidade2Cliente.h"
#include "partners/staff/Entidade2Funcionario.h"
#include "partners/associates/Entidade2Cooperado.h"
#include "partners/associates/Entidade2Terceiro.h"
#include "partners/agents/Entidade2Representante.h"
#include "partners/customers/SolicitaAlteracaoLimiteCredito.h"
#include "partners/carriers/Entidade2Transportadora.h"
#include "partners/livestock/Entidade2AssessorPecuario.h"
#include "partners/livestock/Entidade2Pecuarista.h"
#include "module/Erro.h"
#include "platform/core/Format.h"
#include "platform/core/InstallationSettings.h"
#include "platform/ui/Exceptions.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "purchasing/CompraDireta.h"
#include "purchasing/PesquisaPreco.h"

#include <QApplication>
#include <QLocale>

namespace korva::module {

using platform::db::Query;

// Both objects are owned by this file: LibraryLoad creates them and LibraryExit deletes them, and
// outside that span the pointers are null.
Application* ModuleApplication = nullptr;
TDataModule_Library* DataModule_Library = nullptr;

void LibraryLoad()
{
    // The installation's settings (database time-outs...), read once per load.
    platform::InstallationSettings::load();
    // The bank-slip engine's bank classes, found by name by every slip and file operation.
    billing::RegistrarBancos();
    integration::CriaListasCampos();
    // Each object is created only if its global is null, so a repeated load keeps the existing
    // ones.
    if (!ModuleApplication) ModuleApplication = new Application();
    using namespace framework;
    if (!F_PesquisaGlobal) F_PesquisaGlobal = ui::Form::Create<TF_PesquisaGlobal>();
    if (!F_PesquisaGlobal2) F_PesquisaGlobal2 = ui::Form::Create<TF_PesquisaGlobal2>();
    if (!F_PesquisaGlobal5) F_PesquisaGlobal5 = ui::Form::Create<TF_PesquisaGlobal5>();
    if (!F_PesquisaGlobal5Report) F_PesquisaGlobal5Report = ui::Form::Create<TF_PesquisaGlobal5Report>();
    if (!F_Erro) F_Erro = ui::Form::Create<TF_Erro>();
    if (!DataModule_Library) DataModule_Library = new TDataModule_Library();
    platform::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    // The browse forms print their lists through the list reports.
    framework::RegistraListagem(framework::ImprimeListagem);
    framework::RegistraDialogosFiltro();
    materials::RegistraCadastros();
    partners::RegistraCadastroEntidade();
    partners::RegistraFornecedor();
    partners::RegistraFuncionario();
    partners::RegistraCooperado();
    partners::RegistraTerceiro();
    partners::RegistraCliente();
    partners::RegistraRepresentante();
    partners::RegistraSolicitacaoLimiteCredito();
    partners::RegistraTransportadora();
    partners::RegistraAssessorPecuario();
    partners::RegistraPecuarista();
    // Grids and edits read numbers and dates the Brazilian way.
    QLocale::setDefault(platform::brLocale());
}

void LibraryExit()
{
    // Clear each global before freeing what it held, so nothing reaches a
    // half-destroyed object.
    auto release = [](auto*& global) {
        if (auto* form = global) {
            global = nullptr;
            delete form;
        }
    };
    // Screens still open (modeless ones the buyer left) go first: they use
    // everything below, and none may outlive the library's code.
    purchasing::F_Compra_Direta = nullptr;
    // These forms are released one by one further down; freeing them in the loop as well would
    // destroy them twice.
    const QList<QObject*> globais = {framework::F_PesquisaGlobal, framework::F_PesquisaGlobal2,
                                     framework::F_PesquisaGlobal5, framework::F_PesquisaGlobal5Report, F_Erro};
    // The list is a copy, so forms can be freed while it is walked. The host's own windows fail
    // the cast and are left alone.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<platform::ui::Form*>(w);
        if (form && !globais.contains(form)) form->Free();
    }
    // Runs pending deferred deletions now; left to the host's event loop, they would happen after
    // the objects below are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    release(framework::F_PesquisaGlobal);
    release(framework::F_PesquisaGlobal2);
    release(framework::F_PesquisaGlobal5);
    release(framework::F_PesquisaGlobal5Report);
    if (TF_Erro* erro = F_Erro) {
        F_Erro = nullptr;
        // The handler is removed before the form is deleted, so a failure during the rest of the
        // shutdown is not sent to it.
        platform::ui::setExceptionHandler(nullptr);
        delete erro;
    }
    // Goes after the forms, because its destructor closes the database their queries work on.
    if (TDataModule_Library* dm = DataModule_Library) {
        DataModule_Library = nullptr;
        delete dm;
    }
    if (Application* app = ModuleApplication) {
        ModuleApplication = nullptr;
        delete app;
    }
    // Undoes CriaListasCampos and RegistrarBancos from LibraryLoad, once no screen is left to use
    // them.
    integration::LiberaListasCampos();
    billing::LiberarBancos();
}

void LeParametrosSessao(QString& Texto)
{
    Query q(QStringLiteral("data_base"));
    q.SQL().Add(QStringLiteral("select * from korva.korva_session where name like '*BDE*%' order by n_value"));
    q.Open();
    QStringList lines;
    while (!q.Eof()) {
        QString name = q.FieldByName(QStringLiteral("NAME")).AsString();
        // The marker is dropped from the name, so a row "*BDE*LANGUAGE" with value "2" becomes the
        // line "LANGUAGE=2".
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines << name + QLatin1Char('=') + q.FieldByName(QStringLiteral("C_VALUE")).AsString();
        q.Next();
    }
    Texto = lines.join(QLatin1Char('\n'));
    q.Close();
    q.SQL().Clear();
    // The rows are deleted once read, so a later call finds only parameters written since.
    q.SQL().Add(QStringLiteral("delete from korva.korva_session where name like '*BDE*%'"));
    q.ExecSQL();
}

void DBSync(platform::db::Connection* handle)
{
    if (!ModuleApplication || !DataModule_Library) LibraryLoad();
    ModuleApplication->CreateHandle();
    // Every failure a screen lets through reaches the error form.
    platform::ui::setExceptionHandler([](std::exception_ptr error) {
        // The global is read when a failure arrives, not captured beforehand, so the handler does
        // nothing once the form is gone.
        if (F_Erro) F_Erro->Translate(error);
    });

    platform::db::Database& db = DataModule_Library->Database1;
    // The old session's data sets and connection are closed first. The handle is then attached so
    // that LeParametrosSessao can query through it.
    db.CloseDataSets();
    db.Close();
    db.SetHandle(handle);

    QString text;
    LeParametrosSessao(text);

    // The parameters are replaced while no handle is attached, so the second SetHandle finds them
    // already in place.
    db.SetHandle(nullptr);
    db.Params().SetText(text);
    db.SetHandle(handle);

    // A save on a row another user holds gives up instead of freezing the screen.
    const platform::InstallationSettings& settings = platform::InstallationSettings::current();
    if (handle) {
        handle->SetTimeouts(settings.lockTimeoutMs(), settings.statementTimeoutMs());
        DataModule_Library->GuardaSessao(*handle);
    }

    bool ok = false;
    int language = db.Params().Values(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    // Missing, non-numeric or out-of-range values fall back to Portuguese; spaces around a valid
    // number are accepted.
    if (!ok || language < platform::lang::Dispatcher::Portuguese || language > platform::lang::Dispatcher::English)
        language = platform::lang::Dispatcher::Portuguese;
    // Done last, when the parameters are known; the data module's subscription is there to carry
    // the change on to Qt's texts.
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(language);
}

void OrdemCompraDireta(bool Modal)
{
    purchasing::OrdemCompraDireta(Modal);
}

void PesquisaPrecoFornecedor(bool Modal)
{
    platform::ui::guarded([Modal] { purchasing::AbrePesquisaPrecoFornecedor(Modal); });
}

QString ListaCadastros() { return framework::ListaCadastros(); }

void AbreCadastro(const QString& classe, bool Modal)
{
    platform::ui::guarded([&] { framework::AbreCadastro(classe, Modal); });
}

} // namespace korva::module
