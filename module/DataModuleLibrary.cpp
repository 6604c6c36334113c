/*
 * Sets up and restores the database session the module works in, and makes Qt's own texts follow
 * the active language. A connection that Database1 opens gets its role, NLS settings and company
 * in Database1AfterConnect. A connection handed in from outside is only read, by GuardaSessao,
 * which keeps its role and company. GuardaSessao has to run before Reconecta, which takes from
 * those kept values what it applies to the new session.
 */
#include "module/DataModuleLibrary.h"

#include "platform/core/Format.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace korva::module {

using platform::db::Query;

TDataModule_Library::TDataModule_Library()
{
    siLangDispatcher_Main.Name = QStringLiteral("siLangDispatcher_Main");
    Database1.AfterConnect = [this](platform::db::Database& db) { Database1AfterConnect(db); };
    platform::lang::setMainDispatcher(&siLangDispatcher_Main);
    // Qt's own dialogs and buttons speak the session's language too.
    platform::lang::InstallQtTranslations(siLangDispatcher_Main.ActiveLanguage());
    // The returned id is what the destructor gives to Unsubscribe, so the lambda is detached
    // before the dispatcher is destroyed.
    qtTextos_ = siLangDispatcher_Main.Subscribe([](int language) { platform::lang::InstallQtTranslations(language); });
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    siLangDispatcher_Main.Unsubscribe(qtTextos_);
    platform::lang::InstallQtTranslations(platform::lang::Dispatcher::English); // the host's texts as they were
    // The pointer is cleared only while it still names this dispatcher; one registered later by
    // other code stays in place.
    if (platform::lang::mainDispatcher() == &siLangDispatcher_Main) platform::lang::setMainDispatcher(nullptr);
    Database1.Close();
}

void TDataModule_Library::DataModuleCreate()
{
    // The grid pack's translations, when the host ships them.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString file = QDir(dir).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (QFileInfo::exists(file)) cxLocalizerFile = file;
}

void TDataModule_Library::Database1AfterConnect(platform::db::Database& sender)
{
    (void)sender;
    Query q(QStringLiteral("Data_Base"));
    // Oracle enabled the role with its password; here membership in the role is
    // the check, so the user can only act through the module's role.
    q.SQL().Add(QStringLiteral("SET ROLE KORVA_USER"));
    // The role is taken first, so both calls below already run with its rights.
    q.ExecSQL();
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT KORVA.SET_NLS_PARAMETERS()"));
    q.ExecSQL();
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT PKG_KORVA.SET_EMPRESA(:empresa)"));
    // Text that is not a number leaves the optional empty and company 1 is set: "12" gives 12,
    // "abc" gives 1.
    const auto company = platform::TryStrToFloat(Database1.Params().Values(QStringLiteral("DEFAULT COMPANY")));
    q.ParamByName(QStringLiteral("empresa")).SetAsFloat(company ? *company : 1.0);
    q.ExecSQL();
}

void TDataModule_Library::GuardaSessao(platform::db::Connection& handle)
{
    opcoesConexao_ = handle.options();
    const QSqlRecord sessao = [&] {
        QSqlQuery& q = handle.run(QStringLiteral("select session_user, current_user, pkg_korva.get_empresa()"), {});
        q.next();
        // The record has values only while the query stands on a row, hence next() before it; the
        // copy outlives finish().
        QSqlRecord r = q.record();
        q.finish();
        return r;
    }();
    if (opcoesConexao_.user.isEmpty()) opcoesConexao_.user = sessao.value(0).toString();
    // Equal names mean that no role was set: papelSessao_ stays empty and Reconecta sends no SET
    // ROLE.
    papelSessao_ = sessao.value(1).toString() == sessao.value(0).toString() ? QString() : sessao.value(1).toString();
    empresaSessao_ = sessao.value(2);
}

void TDataModule_Library::Reconecta()
{
    platform::db::Connection& c = Database1.connection();
    // A new session knows nothing of the old one's settings, so role, NLS and company follow in
    // the order Database1AfterConnect uses.
    c.Reconnect();
    // Quoting keeps the role's case, and doubling inner quotes keeps the name whole: a"b is sent
    // as "a""b".
    if (!papelSessao_.isEmpty())
        c.execScript(QStringLiteral("SET ROLE \"%1\"").arg(QString(papelSessao_).replace(QLatin1Char('"'), QLatin1String("\"\""))));
    c.scalar(QStringLiteral("select korva.set_nls_parameters()"));
    c.scalar(QStringLiteral("select pkg_korva.set_empresa($1)"), {empresaSessao_});
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    Query q(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT PKG_KORVA.SET_EMPRESA(:empresa)"));
    q.ParamByName(QStringLiteral("empresa")).SetAsFloat(codigo_empresa);
    q.ExecSQL();
}

} // namespace korva::module
