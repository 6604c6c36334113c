#pragma once

#include "module/Library.h"
#include "platform/core/Error.h"
#include "platform/ui/Exceptions.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace korva::test {

// The module loaded and bound to a fresh database, as after the host's DBSync.
class ModuleFixture : public ::testing::Test {
protected:
    explicit ModuleFixture(Modelo modelo = Modelo::Esquema) : db(modelo) {}

    void SetUp() override
    {
        module::LibraryLoad();
        module::DBSync(&db.connection());
        // The screens write as a buyer would, with the application role's rights.
        db.actAs(QStringLiteral("korva_user"));
    }
    void TearDown() override
    {
        if (recording_) platform::ui::setExceptionHandler(previous_);
        recording_ = false;
        module::LibraryExit();
        try {
            db.actAs(QString());
        } catch (...) {
        }
    }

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

    TestDatabase db;
    ScriptedDialogs dialogs;
    QStringList errors;

private:
    platform::ui::ExceptionHandler previous_;
    bool recording_ = false;
};

} // namespace korva::test
