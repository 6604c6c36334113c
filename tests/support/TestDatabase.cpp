/*
 * Gives each test its own database, cloned from a template, and keeps a bound module session in
 * step with the test's main connection. The constructor clones through one shared session on the
 * postgres database and then opens the main connection; the destructor closes that connection
 * before it drops the clone. SQL run through exec and scalar ends in followSession, which repeats
 * a company or rights setting on the session given to bindLogin. Demo data comes from a ready demo
 * template or from the loader program. Two free functions at the end write the table rows that
 * give a login its rights.
 */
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

// An unset variable and an empty one both give the default, as qgetenv returns an empty array for
// either.
QString templateName()
{
    const QByteArray t = qgetenv("KORVA_TEST_TEMPLATE");
    return t.isEmpty() ? QStringLiteral("korva_template") : QString::fromLocal8Bit(t);
}

// The demo template, when tools/test makes one: it is loaded while the first
// tests run, and its loader's output is written to KORVA_TEST_DEMO_LOG once it
// is ready (or to that name with ".failed" when the load failed).
struct ModeloDemo {
    // Empty when no demo template is configured, which sends the constructor to the schema
    // template and the loader.
    QString nome;
    QString saida;
};

// Polls for the log, whose existence is the signal that the template can be cloned. Returns an
// empty result at once when either variable is missing; throws when the load failed, the deadline
// passes or the log cannot be read.
ModeloDemo esperaModeloDemo()
{
    const QString nome = qEnvironmentVariable("KORVA_TEST_DEMO_TEMPLATE");
    const QString log = qEnvironmentVariable("KORVA_TEST_DEMO_LOG");
    if (nome.isEmpty() || log.isEmpty()) return {};
    QDeadlineTimer prazo(20 * 60 * 1000); // a busy two-core machine
    while (!QFileInfo::exists(log)) {
        // Looked for on each turn, so a broken load ends the wait with the loader's own output
        // instead of running to the deadline.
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

// pg_temp.login(): the bound login's name (unbound, the session's own), in a
// session's own schema.
QString loginFunction(const QString& login)
{
    // A bound login becomes a literal with its single quotes doubled: a'b gives varchar 'a''b'.
    const QString nome = login.isEmpty() ? QStringLiteral("session_user::varchar")
                                         : QStringLiteral("varchar '%1'").arg(QString(login).replace(QLatin1Char('\''), QStringLiteral("''")));
    // Dollar quoting lets the body hold that literal without a second level of escaping. The
    // function lives as long as its session, so each new connection has to run this again.
    return QStringLiteral("create or replace function pg_temp.login() returns varchar language sql stable as $$ select %1 $$").arg(nome);
}

// PostgreSQL refuses to drop a database from a session connected to it, and to clone a template
// that other sessions are using, so these commands go through a session elsewhere.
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
    // Id128 gives 32 hex digits without braces or dashes. The first 16 after "korva_t_" make a
    // 24-character name that needs no quoting in SQL.
    name_ = QStringLiteral("korva_t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    ModeloDemo demo;
    // The wait comes before CREATE DATABASE, since the demo template may still be loading.
    if (modelo == Modelo::Demo) demo = esperaModeloDemo();
    admin().execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, demo.nome.isEmpty() ? templateName() : demo.nome));
    ConnectionOptions o;
    o.dbname = name_;
    connection_ = std::make_unique<Connection>(o);
    // A wait on a row the module's open transaction holds fails instead of
    // freezing the test (the screen and the test share no session).
    connection_->execScript(loginFunction(QString()) + QStringLiteral("; set lock_timeout = '20s'"));
    // Has to come last: the loader's roles are created over connection_, and the loader itself
    // connects to the new database.
    if (modelo == Modelo::Demo) demo_ = demo.nome.isEmpty() ? runLoader() : demo.saida;
}

TestDatabase::~TestDatabase()
{
    // Closed before the drop, as an open session counts as a user of the database. WITH (FORCE)
    // ends the sessions others still hold.
    connection_.reset();
    // An exception leaving a destructor would end the test program, so after a failed drop the
    // database simply stays on the server.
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
    auto c = std::make_unique<Connection>(o);
    // The session gets the login bound at this moment. A later bindLogin updates the main
    // connection and the session passed to it, not others handed out before. No lock_timeout is
    // set here, unlike on the main connection.
    c->execScript(loginFunction(login_));
    return c;
}

QString TestDatabase::conninfoAs(const QString& user, const QString& password) const
{
    QString host = qEnvironmentVariable("PGHOST");
    // A PGHOST that begins with a slash is a socket directory, and an empty one may lead libpq to
    // a socket too, so both become localhost.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/'))) host = QStringLiteral("localhost");
    const QString port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    // The five-argument arg() fills the markers in one pass, so a password that contains "%1" is
    // not taken for a marker.
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5").arg(host, port, name_, user, password);
}

void TestDatabase::exec(const QString& sql)
{
    // A test that sets a role itself runs as it until it resets it.
    static const QRegularExpression poe(QStringLiteral("^\\s*set\\s+role\\s+(\\S+?)\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tira(QStringLiteral("^\\s*reset\\s+role\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    // Matches when the statement is the whole script: "set role korva_user;" leaves korva_user in
    // papel_, while the same words inside a longer script go unnoticed.
    if (const auto m = poe.match(sql); m.hasMatch()) papel_ = m.captured(1);
    else if (tira.match(sql).hasMatch()) papel_.clear();
    connection_->execScript(sql);
    followSession(sql);
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& values)
{
    // A check while the module's session holds a transaction open reads
    // through that session: it sees what the screen wrote and has not
    // committed yet, as the screen itself does. So does a look at the
    // sequence numbers the screen drew (currval).
    static const QRegularExpression leitura(QStringLiteral("^\\s*(select|with)\\b"), QRegularExpression::CaseInsensitiveOption);
    // A call to a pkg_korva.set_ function stays on the main connection, because followSession
    // reads the settings from there. With a role set by the test the read stays there too, so that
    // it runs under that role.
    if (session_ && papel_.isEmpty() && leitura.match(sql).hasMatch() && !sql.contains(QStringLiteral("pkg_korva.set_"), Qt::CaseInsensitive)
        && (session_->InTransaction() || sql.contains(QStringLiteral("currval("), Qt::CaseInsensitive)))
        return session_->scalar(sql, values);
    QVariant r = connection_->scalar(sql, values);
    followSession(sql);
    return r;
}

void TestDatabase::followSession(const QString& sql)
{
    // A mention anywhere in the script counts, whatever its case. A false hit just copies the main
    // connection's present values.
    followSession(sql.contains(QStringLiteral("set_empresa"), Qt::CaseInsensitive),
                  sql.contains(QStringLiteral("set_direitos"), Qt::CaseInsensitive));
}

// The main connection is the source and the bound session the target; with nothing bound there is
// nothing to copy.
void TestDatabase::followSession(bool daEmpresa, bool dosDireitos)
{
    if (!session_) return;
    if (daEmpresa) {
        // With true as its second argument current_setting gives null, not an error, for a setting
        // that was never made; here that becomes an empty text.
        const QString empresa = connection_->scalar(QStringLiteral("select current_setting('korva.empresa', true)")).toString();
        // The owner's write, whatever role the test set on the main connection.
        if (!papel_.isEmpty()) connection_->execScript(QStringLiteral("RESET ROLE"));
        // Written before the bound session enters the company, so the login already has its row.
        // An empty company turns into null, which equals no codigo_empresa, and nothing is
        // inserted.
        connection_->scalar(QStringLiteral("insert into korva.usuario_empresa (usuario, codigo_empresa) select $1, codigo_empresa"
                                           " from korva_fis.empresa where codigo_empresa = nullif($2, '')::numeric on conflict do nothing"),
                            {login_, empresa});
        // Puts the test's role back for its next statement. papel_ keeps its value meanwhile,
        // because these calls bypass exec.
        if (!papel_.isEmpty()) connection_->execScript(QStringLiteral("SET ROLE ") + papel_);
        session_->scalar(QStringLiteral("select pkg_korva.set_empresa(nullif($1, '')::numeric)"), {empresa});
    }
    if (dosDireitos) {
        const QString direitos = connection_->scalar(QStringLiteral(
            "select concat_ws(',', current_setting('korva.no_insert', true), current_setting('korva.no_update', true),"
            " current_setting('korva.no_delete', true))")).toString();
        session_->scalar(QStringLiteral("select pkg_korva.set_direitos(nullif(split_part($1, ',', 1), '')::integer,"
                                        " nullif(split_part($1, ',', 2), '')::integer, nullif(split_part($1, ',', 3), '')::integer)"),
                         {direitos});
    }
}

void TestDatabase::bindLogin(Connection* session, const QString& login)
{
    // The session is borrowed, not owned: exec and scalar go on using the pointer, so it must
    // outlive them or be replaced by another bindLogin. The login is stored before followSession
    // runs, which writes the company row under that name.
    session_ = session;
    login_ = login;
    connection_->execScript(loginFunction(login));
    if (session_) session_->execScript(loginFunction(login));
    followSession(true, true);
}

} // namespace korva::test

namespace korva::test {

QString TestDatabase::loadDemo()
{
    // The stored output doubles as the sign that the demo is in, so a second call returns it
    // without loading again.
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
        // PostgreSQL has no CREATE ROLE IF NOT EXISTS, so the block catches the error:
        // duplicate_object when the role was there, unique_violation when another session creates
        // it at the same moment.
        exec(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN NOINHERIT;"
                            " EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
                 .arg(QLatin1String(login)));
    }
    const std::pair<const char*, const char*> membros[] = {
        {"korva_user", "comprador"}, {"korva_user", "almoxarife"}, {"korva_admin", "comprador"}};
    // Two sessions granting at once can also meet "tuple concurrently updated", which PostgreSQL
    // reports as internal_error.
    for (const auto& [papel, login] : membros)
        exec(QStringLiteral("DO $$ BEGIN GRANT %1 TO %2;"
                            " EXCEPTION WHEN unique_violation OR internal_error THEN NULL; END $$")
                 .arg(QLatin1String(papel), QLatin1String(login)));
    QProcess load;
    // Merged, so the text returned or thrown below also holds what the loader wrote to its error
    // stream.
    load.setProcessChannelMode(QProcess::MergedChannels);
    load.start(QStringLiteral(KORVA_SOURCE_DIR "/database/load"), {QStringLiteral("--demo"), QStringLiteral("-d"), conninfo()});
    // Ten minutes. The wait also returns false when the program could not be started, so a missing
    // loader ends here too.
    if (!load.waitForFinished(600000)) // a busy machine loads slowly
        throw platform::Error(QStringLiteral("database/load --demo did not finish"));
    const QString saida = QString::fromUtf8(load.readAll());
    if (load.exitStatus() != QProcess::NormalExit || load.exitCode() != 0)
        throw platform::Error(QStringLiteral("database/load --demo failed:\n") + saida);
    return saida;
}

} // namespace korva::test

#include "tests/support/LoginRole.h"

namespace korva::test {

void grantLoginRows(TestDatabase& db, const QString& login)
{
    // The order matters for setup_entidade: its row has to exist before the item_setup_entidade
    // insert joins on it. Companies, groups and entity types added after this call are not
    // covered.
    const QStringList rows = {
        QStringLiteral("insert into korva.usuario_empresa (usuario, codigo_empresa) select $1, codigo_empresa from korva_fis.empresa"
                       " on conflict do nothing"),
        QStringLiteral("insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, permite_compra_direta, manutencao)"
                       " select $1, codigo_familia, codigo_grupo, 1, 1 from korva_mat.grupo on conflict do nothing"),
        QStringLiteral("insert into korva_ven.setup_entidade (id_setup_entidade, username)"
                       " select (select coalesce(max(id_setup_entidade), 0) + 1 from korva_ven.setup_entidade), upper($1)"
                       " where not exists (select 1 from korva_ven.setup_entidade where upper(username) = upper($1))"),
        QStringLiteral("insert into korva_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade, permissao_cadastro)"
                       " select s.id_setup_entidade, t.id_tipo_entidade, 1 from korva_ven.setup_entidade s, korva_ven.tipo_entidade t"
                       " where upper(s.username) = upper($1) on conflict do nothing"),
        QStringLiteral("insert into korva_ven.permissao_analise_credito (codigo_empresa, usuario, solicitar_credito)"
                       " select codigo_empresa, $1, 1 from korva_fis.empresa on conflict do nothing"),
    };
    // These texts begin with insert, so scalar keeps them on the main connection even while the
    // bound session has a transaction open.
    for (const QString& sql : rows) db.scalar(sql, {login});
}

void copyLoginRows(TestDatabase& db, const QString& from, const QString& to)
{
    // Each table's rows of the one login, the login's column changed.
    const std::pair<const char*, const char*> tabelas[] = {
        {"korva.usuario_empresa", "usuario"},       {"korva_mat.grupo_usuario", "usuario"},
        {"korva_ven.permissao_analise_credito", "usuario"}, {"korva_fin.tipo_cadastro_usuario", "usuario"},
        {"korva_mat.usuario_alcada", "codigo_usuario"},
    };
    for (const auto& [tabela, coluna] : tabelas) {
        // Each row becomes jsonb, its login column is overwritten with $2, and the result is
        // spread back into the table's row type. The remaining columns are copied without being
        // named here.
        db.scalar(QStringLiteral("insert into %1 select (jsonb_populate_record(null::%1, to_jsonb(r) || jsonb_build_object('%2', $2::text))).*"
                                 " from %1 r where r.%2 = $1 on conflict do nothing")
                      .arg(QLatin1String(tabela), QLatin1String(coluna)),
                  {from, to});
    }
    // Kept out of the list above because this row needs a new id and an upper-case name. A row is
    // made just when the source login has one.
    db.scalar(QStringLiteral("insert into korva_ven.setup_entidade (id_setup_entidade, username)"
                             " select (select coalesce(max(id_setup_entidade), 0) + 1 from korva_ven.setup_entidade), upper($2)"
                             " where exists (select 1 from korva_ven.setup_entidade where upper(username) = upper($1))"),
              {from, to});
    // Here s is the source login's header and n the one made by the statement before, so the order
    // of the two matters. Each item is copied with n's id in place of its own.
    db.scalar(QStringLiteral("insert into korva_ven.item_setup_entidade select (jsonb_populate_record(null::korva_ven.item_setup_entidade,"
                             " to_jsonb(i) || jsonb_build_object('id_setup_entidade', n.id_setup_entidade))).*"
                             " from korva_ven.item_setup_entidade i"
                             " join korva_ven.setup_entidade s on s.id_setup_entidade = i.id_setup_entidade and upper(s.username) = upper($1)"
                             " join korva_ven.setup_entidade n on upper(n.username) = upper($2)"),
              {from, to});
}

} // namespace korva::test
