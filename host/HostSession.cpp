/*
 * Works out the host's settings, opens the PostgreSQL connection, prepares its session and records
 * the connection's parameters in a table. resolve comes first, connectHost uses its result, and
 * writeSessionParameters needs the open connection together with the same settings, so that the
 * company written is the one the session was set to.
 */
#include "host/HostSession.h"

#include "platform/core/Error.h"

#include <QSettings>

namespace korva::host {

using platform::db::Connection;
using platform::db::ConnectionOptions;

HostSettings HostSettings::resolve(const QString& cliConnection, const QString& cliCompany, const QString& cliLanguage)
{
    HostSettings s;
    QSettings file(QStringLiteral("korva"), QStringLiteral("korva-host"));
    // The first non-empty source wins; an environment variable set to nothing counts as absent.
    auto pick = [&](const QString& cli, const char* env, const char* key) {
        if (!cli.isEmpty()) return cli;
        const QByteArray e = qgetenv(env);
        if (!e.isEmpty()) return QString::fromLocal8Bit(e);
        return file.value(QLatin1String(key)).toString();
    };
    s.connection = pick(cliConnection, "KORVA_DB", "database/connection");
    bool ok = false;
    const int company = pick(cliCompany, "KORVA_COMPANY", "session/company").toInt(&ok);
    // Text that is not an integer keeps the default of 1. A command-line company of "abc"
    // therefore gives 1, without trying the environment or the file.
    if (ok) s.company = company;
    const int language = pick(cliLanguage, "KORVA_LANGUAGE", "session/language").toInt(&ok);
    if (ok) s.language = language;
    s.modulePath = pick(QString(), "KORVA_MODULE", "module/path");
    return s;
}

std::unique_ptr<Connection> connectHost(const HostSettings& settings)
{
    const ConnectionOptions options = ConnectionOptions::parse(settings.connection);
    auto connection = std::make_unique<Connection>(options);
    // The ERP's own session set-up: the application role (the administrative
    // one for staff who hold it, which can do all the other can), the
    // national-language settings and the company the user logged into.
    const QString role = connection->scalar(QStringLiteral(
        "select rolname from pg_roles where rolname in ('korva_admin', 'korva_user')"
        " and pg_has_role(session_user, oid, 'MEMBER') order by rolname = 'korva_admin' desc limit 1")).toString();
    // SET ROLE takes no bound parameter, so the name is joined to the text; it can only be one of
    // the two names in the query. With no matching role the session keeps the one it logged in
    // with.
    if (!role.isEmpty()) connection->execScript(QStringLiteral("SET ROLE ") + role);
    connection->scalar(QStringLiteral("select korva.set_nls_parameters()"));
    connection->scalar(QStringLiteral("select pkg_korva.set_empresa($1)"), {QVariant(settings.company)});
    return connection;
}

// The password is not among them: it stays in the connection's options in
// memory, where the module takes it from.
void writeSessionParameters(Connection& connection, const HostSettings& settings)
{
    const ConnectionOptions& o = connection.options();
    QString user = o.user;
    // session_user still names the login after SET ROLE, where current_user would give the role.
    if (user.isEmpty()) user = connection.scalar(QStringLiteral("select session_user")).toString();
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("SERVER NAME"), o.serverName()},
        {QStringLiteral("USER NAME"), user},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(settings.company)},
        {QStringLiteral("LANGUAGE"), QString::number(settings.language)},
    };
    // In LIKE only % is a wildcard here and the asterisks are literal, so this clears the rows of
    // an earlier session before the new ones go in.
    connection.scalar(QStringLiteral("delete from korva.korva_session where name like '*BDE*%'"));
    int order = 0;
    for (const auto& [name, value] : rows) {
        // n_value numbers the rows from 1 in list order: company 7 is stored as "*BDE*DEFAULT
        // COMPANY", "7", 3. An empty value is written as a typed null.
        connection.scalar(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values ($1, $2, $3)"),
                          {QStringLiteral("*BDE*") + name,
                           value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value),
                           QVariant(++order)});
    }
}

} // namespace korva::host
