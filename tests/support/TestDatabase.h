#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <memory>
#include <ostream>

// Texts print as text in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace korva::test {

// What a test's database starts from.
enum class Modelo {
    Esquema, // the schema alone
    Demo,    // the schema with the demo data set
};

// A database of its own for one test, cloned from a template that tools/test
// builds (KORVA_TEST_TEMPLATE, "korva_template" by default, for the schema;
// KORVA_TEST_DEMO_TEMPLATE for the schema with the demo), and dropped
// afterwards. The server comes from the PG* environment variables.
class TestDatabase {
public:
    explicit TestDatabase(Modelo modelo = Modelo::Esquema);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }
    // A connection string for this database, for a second connection or a program.
    QString conninfo() const;
    // The test's main connection (superuser, as the cluster's owner).
    platform::db::Connection& connection() { return *connection_; }
    // Another session on the same database.
    std::unique_ptr<platform::db::Connection> connect() const;
    // A connection string for another login, over TCP so that the server
    // checks its password (a socket may trust the operating-system user).
    QString conninfoAs(const QString& user, const QString& password) const;

    // Runs a script on the main connection (set-up and checks) as the
    // cluster's owner, unless the script set a role itself ("set role ...",
    // until "reset role"). A company or the screen rights the script sets
    // (pkg_korva.set_empresa, pkg_korva.set_direitos) are set on the bound
    // login's session too, and the login may enter that company. A read
    // (scalar) while the bound session holds a transaction open (a screen's,
    // not yet committed) runs in it, as on one shared session; a write that
    // must see the screen's uncommitted rows goes through the module's
    // connection itself.
    void exec(const QString& sql);
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // The login the module works as, and its session (none: unbound), which
    // takes the main connection's company and screen rights. On the main
    // connection pg_temp.login() names the login.
    void bindLogin(platform::db::Connection* session, const QString& login);

    // The demo files on top of the schema, and the loader's output; throws
    // when the loader fails. A database cloned from the demo template has
    // them already: this gives the output of the load that made the template.
    QString loadDemo();

private:
    QString runLoader();
    void followSession(const QString& sql);
    void followSession(bool daEmpresa, bool dosDireitos);

    QString name_;
    QString demo_; // the loader's output once the demo is in
    QString papel_; // the role the test set on the main connection itself
    std::unique_ptr<platform::db::Connection> connection_;
    platform::db::Connection* session_ = nullptr;
    QString login_;
};

} // namespace korva::test
