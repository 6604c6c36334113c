// The three functions the host calls. Nothing may cross them as an exception:
// the host is not ours to crash.
#include "module/Library.h"

#include "platform/core/Error.h"

#include <QByteArray>
#include <cstdio>
#include <exception>
#include <utility>

#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void report(const char* where, const char* what)
{
    std::fprintf(stderr, "korva: %s: %s\n", where, what);
}

template <class F>
void guarded(const char* where, F&& f)
{
    try {
        f();
    } catch (const korva::platform::Abort&) {
    } catch (const korva::platform::Error& e) {
        report(where, e.message().toUtf8().constData());
    } catch (const std::exception& e) {
        report(where, e.what());
    } catch (...) {
        report(where, "unknown failure");
    }
}

// The library's load runs at the host's first call, not from an ELF
// constructor: a constructor runs before the dynamic initialisers of the
// objects linked after this one, which would wipe what the load registers
// (the purchasing screen's material and partner buttons were lost that way).
bool loaded = false;

template <class F>
void entry(const char* where, F&& f)
{
    if (!loaded) {
        loaded = true;
        guarded("load", [] { korva::module::LibraryLoad(); });
    }
    guarded(where, std::forward<F>(f));
}

} // namespace

KORVA_EXPORT void DBSync(void* unused1, void* handle, void* unused2)
{
    (void)unused1;
    (void)unused2;
    entry("DBSync", [handle] { korva::module::DBSync(static_cast<korva::platform::db::Connection*>(handle)); });
}

KORVA_EXPORT void ex_ordem_compra_direta(void* unused, bool Modal)
{
    (void)unused;
    entry("ex_ordem_compra_direta", [Modal] { korva::module::OrdemCompraDireta(Modal); });
}

// The supplier price-survey list, for the host's menu: the ERP keeps surveys
// up to date from a screen of its own.
KORVA_EXPORT void ex_pesquisa_preco_fornecedor(void* unused, bool Modal)
{
    (void)unused;
    entry("ex_pesquisa_preco_fornecedor", [Modal] { korva::module::PesquisaPrecoFornecedor(Modal); });
}

// The register registry, for the host's Cadastros menu. With no class, the
// registers as "class<TAB>title" lines (kept until the next call); with one,
// opens it and returns null.
KORVA_EXPORT const char* ex_cadastro(void* unused, const char* classe, bool Modal)
{
    (void)unused;
    static QByteArray lista;
    const char* r = nullptr;
    entry("ex_cadastro", [&] {
        if (!classe || !*classe) {
            lista = korva::module::ListaCadastros().toUtf8();
            r = lista.constData();
            return;
        }
        korva::module::AbreCadastro(QString::fromUtf8(classe), Modal);
    });
    return r;
}

KORVA_EXPORT void LibExit()
{
    guarded("LibExit", [] { korva::module::LibraryExit(); });
    loaded = false;
}
