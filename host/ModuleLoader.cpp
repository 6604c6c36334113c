#include "host/ModuleLoader.h"

#include "platform/core/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <dlfcn.h>

namespace korva::host {

ModuleLoader::~ModuleLoader()
{
    unload();
}

QString ModuleLoader::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libkorva.so"));
}

void ModuleLoader::load(const QString& path)
{
    unload();
    const QByteArray file = QFile::encodeName(path.isEmpty() ? defaultPath() : path);
    void* h = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) throw platform::Error(QStringLiteral("Não foi possível carregar o módulo: %1").arg(QString::fromLocal8Bit(dlerror())));
    auto resolve = [h](const char* name) {
        void* s = dlsym(h, name);
        if (!s) {
            const QString why = QStringLiteral("O módulo não exporta %1").arg(QLatin1String(name));
            dlclose(h);
            throw platform::Error(why);
        }
        return s;
    };
    dbSync_ = reinterpret_cast<DBSyncFn>(resolve("DBSync"));
    ordemCompra_ = reinterpret_cast<OrdemCompraFn>(resolve("ex_ordem_compra_direta"));
    libExit_ = reinterpret_cast<LibExitFn>(resolve("LibExit"));
    // Optional: a module without the survey list still loads.
    pesquisaPreco_ = reinterpret_cast<OrdemCompraFn>(dlsym(h, "ex_pesquisa_preco_fornecedor"));
    handle_ = h;
}

void ModuleLoader::unload()
{
    if (!handle_) return;
    libExit_();
    dlclose(handle_);
    handle_ = nullptr;
    dbSync_ = nullptr;
    ordemCompra_ = nullptr;
    pesquisaPreco_ = nullptr;
    libExit_ = nullptr;
}

void ModuleLoader::dbSync(void* connection) const
{
    dbSync_(nullptr, connection, nullptr);
}

void ModuleLoader::ordemCompraDireta(bool modal) const
{
    ordemCompra_(nullptr, modal);
}

bool ModuleLoader::pesquisaPrecoFornecedor(bool modal) const
{
    if (!pesquisaPreco_) return false;
    pesquisaPreco_(nullptr, modal);
    return true;
}

} // namespace korva::host
