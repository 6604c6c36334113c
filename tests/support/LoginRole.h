#pragma once

#include "tests/support/TestDatabase.h"

#include <QUuid>

namespace korva::test {

// A login of the test server for one test, with a password; a buyer is a
// member of the application role, an outsider is not. Roles belong to the
// whole cluster, so the name is unique and the role dropped afterwards.
class LoginRole {
public:
    // NoInherit: the login uses its roles' rights only once it enables one
    // (SET ROLE), as a buyer's login is made.
    enum Heranca { Inherit, NoInherit };
    LoginRole(TestDatabase& db, const QString& prefix, const QString& memberOf = QStringLiteral("korva_user"), Heranca heranca = Inherit)
        : db_(db),
          name_(prefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12)),
          password_(QStringLiteral("Pw-") + QUuid::createUuid().toString(QUuid::Id128).left(16))
    {
        db_.exec(QStringLiteral("CREATE ROLE %1 LOGIN %2 PASSWORD '%3'%4")
                     .arg(name_, heranca == NoInherit ? QStringLiteral("NOINHERIT") : QString(), password_,
                          memberOf.isEmpty() ? QString() : QStringLiteral(" IN ROLE ") + memberOf));
    }
    ~LoginRole()
    {
        try {
            db_.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'").arg(name_));
            db_.exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE IF EXISTS %1").arg(name_));
        } catch (...) {
        }
    }
    LoginRole(const LoginRole&) = delete;
    LoginRole& operator=(const LoginRole&) = delete;

    const QString& name() const { return name_; }
    const QString& password() const { return password_; }
    // The login may enter the test's companies (those there when it connects).
    QString conninfo() const
    {
        db_.exec(QStringLiteral("insert into korva.usuario_empresa (usuario, codigo_empresa)"
                                " select '%1', codigo_empresa from korva_fis.empresa on conflict do nothing")
                     .arg(name_));
        return db_.conninfoAs(name_, password_);
    }
    std::unique_ptr<platform::db::Connection> connect() const
    {
        return std::make_unique<platform::db::Connection>(platform::db::ConnectionOptions::parse(conninfo()));
    }

private:
    TestDatabase& db_;
    QString name_, password_;
};

// The per-user rows of a buyer with every right, for every company, material
// group, partner role and credit setting now in the database; the rows the
// login has already stay as they are.
void grantLoginRows(TestDatabase& db, const QString& login);
// Another login gets the per-user rows one login has.
void copyLoginRows(TestDatabase& db, const QString& from, const QString& to);

} // namespace korva::test
