#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace korva::host {

// The module as the ERP sees it: a shared library with three exports.
class ModuleLoader {
public:
    using DBSyncFn = void (*)(void*, void*, void*);
    using OrdemCompraFn = void (*)(void*, bool);
    using LibExitFn = void (*)();

    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Loads the library and resolves the three exports; raises with the reason.
    void load(const QString& path);
    // LibExit, then unload.
    void unload();
    bool loaded() const { return handle_ != nullptr; }

    void dbSync(void* connection) const;
    void ordemCompraDireta(bool modal) const;
    // The survey list; false when the module has no such export.
    bool pesquisaPrecoFornecedor(bool modal) const;
    // The module's registers as (class, title); empty when it has no registry export.
    QList<QPair<QString, QString>> cadastros() const;
    void abreCadastro(const QString& classe, bool modal) const;

    static QString defaultPath();

private:
    void* handle_ = nullptr;
    DBSyncFn dbSync_ = nullptr;
    OrdemCompraFn ordemCompra_ = nullptr;
    OrdemCompraFn pesquisaPreco_ = nullptr;
    using CadastroFn = const char* (*)(void*, const char*, bool);
    CadastroFn cadastro_ = nullptr;
    LibExitFn libExit_ = nullptr;
};

} // namespace korva::host
