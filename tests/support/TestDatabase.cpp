#include "tests/support/TestDatabase.h"

#include "platform/core/Error.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUuid>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace korva::test {

using platform::db::Connection;
using platform::db::ConnectionOptions;

namespace {

QString templateName()
{
    const QByteArray t = qgetenv("KORVA_TEST_TEMPLATE");
    return t.isEmpty() ? QStringLiteral("korva_template") : QString::fromLocal8Bit(t);
}

// The demo template, when tools/test makes one: it is loaded while the first
// tests run, and its loader's output is written to KORVA_TEST_DEMO_LOG once it
// is ready (or to that name with ".failed" when the load failed).
struct ModeloDemo {
    QString nome;
    QString saida;
};

ModeloDemo esperaModeloDemo()
{
    const QString nome = qEnvironmentVariable("KORVA_TEST_DEMO_TEMPLATE");
    const QString log = qEnvironmentVariable("KORVA_TEST_DEMO_LOG");
    if (nome.isEmpty() || log.isEmpty()) return {};
    QDeadlineTimer prazo(20 * 60 * 1000); // a busy two-core machine
    while (!QFileInfo::exists(log)) {
        if (QFileInfo::exists(log + QStringLiteral(".failed"))) {
            QFile f(log + QStringLiteral(".failed"));
            f.open(QIODevice::ReadOnly);
            throw platform::Error(QStringLiteral("the demo template failed to load:\n") + QString::fromUtf8(f.readAll()));
        }
        if (prazo.hasExpired()) throw platform::Error(QStringLiteral("the demo template was not ready in time"));
        QThread::msleep(200);
    }
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) throw platform::Error(QStringLiteral("cannot read ") + log);
    return {nome, QString::fromUtf8(f.readAll())};
}

Connection& admin()
{
    // One session on the maintenance database per test program.
    static std::unique_ptr<Connection> c = [] {
        ConnectionOptions o;
        o.dbname = QStringLiteral("postgres");
        return std::make_unique<Connection>(o);
    }();
    return *c;
}

} // namespace

TestDatabase::TestDatabase(Modelo modelo)
{
    name_ = QStringLiteral("korva_t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    ModeloDemo demo;
    if (modelo == Modelo::Demo) demo = esperaModeloDemo();
    admin().execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, demo.nome.isEmpty() ? templateName() : demo.nome));
    ConnectionOptions o;
    o.dbname = name_;
    connection_ = std::make_unique<Connection>(o);
    if (modelo == Modelo::Demo) demo_ = demo.nome.isEmpty() ? runLoader() : demo.saida;
}

TestDatabase::~TestDatabase()
{
    connection_.reset();
    try {
        admin().execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (...) {
    }
}

QString TestDatabase::conninfo() const
{
    return QStringLiteral("dbname=%1").arg(name_);
}

std::unique_ptr<Connection> TestDatabase::connect() const
{
    ConnectionOptions o;
    o.dbname = name_;
    return std::make_unique<Connection>(o);
}

QString TestDatabase::conninfoAs(const QString& user, const QString& password) const
{
    QString host = qEnvironmentVariable("PGHOST");
    if (host.isEmpty() || host.startsWith(QLatin1Char('/'))) host = QStringLiteral("localhost");
    const QString port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5").arg(host, port, name_, user, password);
}

template <typename F> auto TestDatabase::asOwner(F&& f)
{
    if (role_.isEmpty()) return f();
    connection_->execScript(QStringLiteral("RESET ROLE"));
    // Back to the role afterwards; in a failed transaction the rollback does it.
    auto back = [this] {
        try {
            connection_->execScript(QStringLiteral("SET ROLE ") + role_);
        } catch (...) {
        }
    };
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            back();
        } else {
            auto r = f();
            back();
            return r;
        }
    } catch (...) {
        back();
        throw;
    }
}

void TestDatabase::exec(const QString& sql)
{
    // A test that sets a role itself runs as it until it resets it.
    static const QRegularExpression poe(QStringLiteral("^\\s*set\\s+role\\s+\\S+\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tira(QStringLiteral("^\\s*reset\\s+role\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    if (poe.match(sql).hasMatch()) {
        connection_->execScript(sql);
        explicito_ = true;
    } else if (tira.match(sql).hasMatch()) {
        explicito_ = false;
        connection_->execScript(role_.isEmpty() ? QStringLiteral("RESET ROLE") : QStringLiteral("SET ROLE ") + role_);
    } else if (explicito_) {
        connection_->execScript(sql);
    } else {
        asOwner([&] { connection_->execScript(sql); });
    }
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& values)
{
    if (explicito_) return connection_->scalar(sql, values);
    return asOwner([&] { return connection_->scalar(sql, values); });
}

void TestDatabase::actAs(const QString& role)
{
    connection_->execScript(role.isEmpty() ? QStringLiteral("RESET ROLE") : QStringLiteral("SET ROLE ") + role);
    role_ = role;
    explicito_ = false;
}

} // namespace korva::test

namespace korva::test {

QString TestDatabase::loadDemo()
{
    if (demo_.isEmpty()) demo_ = runLoader();
    return demo_;
}

QString TestDatabase::runLoader()
{
    // The demo's login roles and their memberships belong to the whole
    // cluster, and tests load the demo into their databases at the same time:
    // the loser of two concurrent CREATE ROLE or GRANT fails, so they are made
    // here first (another test may have won).
    for (const char* login : {"comprador", "almoxarife"}) {
        exec(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN NOINHERIT;"
                            " EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
                 .arg(QLatin1String(login)));
    }
    const std::pair<const char*, const char*> membros[] = {
        {"korva_user", "comprador"}, {"korva_user", "almoxarife"}, {"korva_admin", "comprador"}};
    for (const auto& [papel, login] : membros)
        exec(QStringLiteral("DO $$ BEGIN GRANT %1 TO %2;"
                            " EXCEPTION WHEN unique_violation OR internal_error THEN NULL; END $$")
                 .arg(QLatin1String(papel), QLatin1String(login)));
    QProcess load;
    load.setProcessChannelMode(QProcess::MergedChannels);
    load.start(QStringLiteral(KORVA_SOURCE_DIR "/database/load"), {QStringLiteral("--demo"), QStringLiteral("-d"), conninfo()});
    if (!load.waitForFinished(600000)) // a busy machine loads slowly
        throw platform::Error(QStringLiteral("database/load --demo did not finish"));
    const QString saida = QString::fromUtf8(load.readAll());
    if (load.exitStatus() != QProcess::NormalExit || load.exitCode() != 0)
        throw platform::Error(QStringLiteral("database/load --demo failed:\n") + saida);
    return saida;
}

} // namespace korva::test
