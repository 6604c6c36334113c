#pragma once

#include "platform/db/Connection.h"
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

    // Taken from the host's connection at DBSync: the options it connected
    // with (server, user and password, kept in memory only, never in a table
    // or in the parameter list), for a connection of the module's own such as
    // the integration log's; and the session's role and company, set again
    // after a reconnection.
    void GuardaSessao(platform::db::Connection& handle);
    const platform::db::ConnectionOptions& OpcoesConexao() const { return opcoesConexao_; }
    // Opens the host's session again after it was lost, as it was set up.
    void Reconecta();

private:
    platform::db::ConnectionOptions opcoesConexao_;
    QString papelSessao_;
    QVariant empresaSessao_;
    int qtTextos_ = 0; // the dispatcher's subscription of Qt's own texts
};

} // namespace korva::module
