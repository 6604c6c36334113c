/*
 * Opens the purchasing module's shared library, turns its exported names into function pointers
 * and forwards the host's calls to them. A load first drops any library loaded before; unload,
 * which the destructor also runs, calls LibExit and then clears the pointers. Calls through the
 * required exports have no null test, so load must have succeeded first, while calls through the
 * optional ones check their pointer.
 */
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
    // RTLD_NOW makes an unresolved function fail here, with a reason, rather than at a later call;
    // RTLD_LOCAL keeps the module's symbols out of the lookup for libraries loaded afterwards.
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
    cadastro_ = reinterpret_cast<CadastroFn>(dlsym(h, "ex_cadastro"));
    // Set last: a throw above leaves it null, so loaded() stays false and the destructor skips
    // LibExit.
    handle_ = h;
}

void ModuleLoader::unload()
{
    if (!handle_) return;
    // LibExit is code of the library, so it must run before dlclose can unmap it.
    libExit_();
    dlclose(handle_);
    handle_ = nullptr;
    dbSync_ = nullptr;
    ordemCompra_ = nullptr;
    pesquisaPreco_ = nullptr;
    cadastro_ = nullptr;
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

QList<QPair<QString, QString>> ModuleLoader::cadastros() const
{
    QList<QPair<QString, QString>> out;
    const char* lista = cadastro_ ? cadastro_(nullptr, nullptr, false) : nullptr;
    if (!lista) return out;
    for (const QString& linha : QString::fromUtf8(lista).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int tab = linha.indexOf(QLatin1Char('\t'));
        // A line "A<tab>B" gives the pair (A, B); a line without a tab, or starting with one, is
        // left out.
        if (tab > 0) out.append({linha.left(tab), linha.mid(tab + 1)});
    }
    return out;
}

void ModuleLoader::abreCadastro(const QString& classe, bool modal) const
{
    if (cadastro_) cadastro_(nullptr, classe.toUtf8().constData(), modal);
}

} // namespace korva::host
