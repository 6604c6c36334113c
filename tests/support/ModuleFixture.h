#pragma once

#include "module/Library.h"
#include "platform/core/Error.h"
#include "platform/ui/Exceptions.h"
#include "tests/support/LoginRole.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

namespace korva::test {

// The module loaded and bound to a fresh database, as after the host's DBSync,
// on a buyer's own login: a NOINHERIT member of korva_user only, that may
// enter every company of the database. The test's set-up and checks (db.exec,
// db.scalar) run as the owner on a session of their own; in them the SQL
// function pg_temp.login() names the module's login, for its per-user rows
// and for the columns that record who wrote. A company or the screen rights a
// script sets (pkg_korva.set_empresa, set_direitos) are set on the module's
// session too. An administrator's road binds the module to an administrator
// instead (bindAdministrator), by name in the test.
class ModuleFixture : public ::testing::Test {
protected:
    explicit ModuleFixture(Modelo modelo = Modelo::Esquema) : db(modelo) {}

    void SetUp() override
    {
        module::LibraryLoad();
        bindBuyer();
    }
    void TearDown() override
    {
        if (recording_) platform::ui::setExceptionHandler(previous_);
        recording_ = false;
        module::LibraryExit();
        try {
            db.bindLogin(nullptr, QString());
        } catch (...) { // the test left the owner's session in a failed transaction
        }
        bound_ = nullptr;
        for (Binding* b : {&buyer_, &admin_}) {
            b->session.reset();
            b->login.reset();
        }
    }

    // The module works as the administrator (a member of korva_admin, which
    // the host enables for him), made with the buyer's per-user rows, or as
    // the buyer again.
    void bindAdministrator() { bind(admin_, QStringLiteral("administrador"), QStringLiteral("korva_admin")); }
    void bindBuyer() { bind(buyer_, QStringLiteral("comprador"), QStringLiteral("korva_user")); }

    // The rows a buyer with every right has, for every company, material group,
    // partner role and credit setting now in the database (the rows the login
    // has already stay as they are): for data a test loads after the set-up.
    void grantBuyerRows() { grantLoginRows(db, login().name()); }

    // Errors a screen lets through reach `errors` instead of the error form,
    // until the test ends.
    void recordErrors()
    {
        auto previous = platform::ui::setExceptionHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const platform::Error& err) {
                errors << err.message();
            } catch (const std::exception& err) {
                errors << QString::fromUtf8(err.what());
            }
        });
        if (!recording_) previous_ = std::move(previous);
        recording_ = true;
    }

    platform::db::Database& database() { return module::DataModule_Library->Database1; }
    // A script on the module's session, with the login's rights: inside a
    // screen's open transaction it may touch the rows the screen has not
    // committed, and the screen's rollback undoes it.
    void sessionExec(const QString& sql) { database().connection().execScript(sql); }
    // The login the module is bound to.
    const LoginRole& login() const { return *bound_->login; }

    TestDatabase db;
    ScriptedDialogs dialogs;
    QStringList errors;

private:
    struct Binding {
        std::unique_ptr<LoginRole> login;
        std::unique_ptr<platform::db::Connection> session;
    };
    void bind(Binding& b, const QString& prefix, const QString& role)
    {
        if (!b.login) {
            b.login = std::make_unique<LoginRole>(db, prefix,
                                                  role == QStringLiteral("korva_user") ? role : QStringLiteral("korva_user, ") + role,
                                                  LoginRole::NoInherit);
            if (bound_) copyLoginRows(db, bound_->login->name(), b.login->name());
            b.session = b.login->connect(); // the login may enter every company there is
            b.session->execScript(QStringLiteral("SET ROLE ") + role);
        }
        module::DBSync(b.session.get());
        db.bindLogin(b.session.get(), b.login->name());
        bound_ = &b;
    }

    Binding buyer_, admin_;
    Binding* bound_ = nullptr;
    platform::ui::ExceptionHandler previous_;
    bool recording_ = false;
};

} // namespace korva::test
