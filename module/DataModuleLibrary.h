#pragma once

#include "platform/db/Database.h"
#include "platform/lang/Dispatcher.h"
#include "platform/lang/Translation.h"

namespace korva::module {

// The shared data module: the module's one database component, "Data_Base",
// and the translation dispatcher.
class TDataModule_Library {
public:
    TDataModule_Library();
    ~TDataModule_Library();

    platform::db::Database Database1{QStringLiteral("Data_Base")};
    platform::lang::Dispatcher siLangDispatcher_Main;
    // Set when the grid pack's translation file was found next to the host.
    QString cxLocalizerFile;

    void DataModuleCreate();
    // Session set-up after a connection the component opened by itself.
    void Database1AfterConnect(platform::db::Database& sender);
    void SetEmpresa(double codigo_empresa);

private:
    int qtTextos_ = 0; // the dispatcher's subscription of Qt's own texts
};

} // namespace korva::module
