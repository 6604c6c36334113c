#pragma once

#include "module/Library.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace korva::test {

// The module loaded and bound to a fresh database, as after the host's DBSync.
class ModuleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        module::LibraryLoad();
        module::DBSync(&db.connection());
    }
    void TearDown() override { module::LibraryExit(); }

    platform::db::Database& database() { return module::DataModule_Library->Database1; }

    TestDatabase db;
    ScriptedDialogs dialogs;
};

} // namespace korva::test
