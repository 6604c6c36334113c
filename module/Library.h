#pragma once

#include "module/Application.h"
#include "module/DataModuleLibrary.h"

#include <QString>

namespace korva::platform::db {
class Connection;
}

// The module's frame: what happens when the library is loaded, bound to the
// host's connection and unloaded.
namespace korva::module {

// Module-wide objects, alive from load to LibExit.
extern Application* ModuleApplication;
extern TDataModule_Library* DataModule_Library;

// Loading the library: creates the module-wide objects and sets the short date
// format. Safe to call again after LibraryExit.
void LibraryLoad();
// LibExit: frees the module-wide objects, in the order they were created.
void LibraryExit();

// DBSync: binds the module to the host's open connection and loads the
// connection parameters the host left in the session table.
void DBSync(platform::db::Connection* handle);
// Reads the host's "*BDE*" rows as "NAME=VALUE" lines and deletes them.
void LeParametrosSessao(QString& Texto);

// ex_ordem_compra_direta: opens the purchasing screen.
void OrdemCompraDireta(bool Modal);

// ex_pesquisa_preco_fornecedor: opens the supplier price-survey list.
void PesquisaPrecoFornecedor(bool Modal);
// The register registry: what is registered ("class\ttitle" lines), and opening one.
QString ListaCadastros();
void AbreCadastro(const QString& classe, bool Modal);

} // namespace korva::module
