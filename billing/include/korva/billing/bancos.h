#pragma once

// Bank rules: the shape every bank follows, the registry in which the rules are found
// by class name ("TcbBanco" + the 3-digit code), and the dispatch of the operations.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "korva/billing/modelo.h"
#include "korva/billing/tipos.h"

namespace korva::billing {

// The operations a rules class can publish, found by name.
enum class TcbMetodo : std::uint8_t {
    GetNomeBanco, CalcularDigitoNossoNumero, GetCampoLivreCodigoBarra, FormatarBoleto,
    GerarRemessa, LerRetorno, DataJuliano
};
std::string_view NomeMetodo(TcbMetodo metodo);
std::optional<TcbMetodo> MetodoPorNome(std::string_view nome);

// What a bank offers of collection files: none (both operations answer false), not
// available (both fail with a message naming the bank), or CNAB layouts of its own.
enum class TcbArquivos { Nenhum, NaoDisponivel, CNAB };

// A remittance written title by title: the header from the first title, each title's
// records, then the trailers. A bank's GerarRemessa is this over the collection's titles;
// a caller that reads its titles one at a time (korva-cobranca remessa) holds only one.
// Each call appends the records it makes to the file's text `texto`, each ended by CR LF.
class TcbEscritorRemessa {
public:
    virtual ~TcbEscritorRemessa() = default;
    virtual void Inicio(const TcbTitulo& primeiro, std::string& texto) = 0;
    virtual void Titulo(const TcbTitulo& titulo, std::string& texto) = 0;
    virtual void Fim(std::string& texto) = 0;
    // A writer of the same file for its titles from the `primeiro`-th on (0 is the first),
    // which lays their records as this one would there, so that parts of a big file can be
    // written at once; its Fim ends a file of `primeiro` titles and those it wrote. Null
    // where records cannot be written apart: every title then goes through this writer.
    virtual std::unique_ptr<TcbEscritorRemessa> Parte(int /*primeiro*/) const { return nullptr; }
};

// The whole remittance of the collection's titles through the writer, as the file's text
// (emptied first) or as its lines. Fails when the collection has no title, or with the first
// title refused. With `descarregar`, the text is handed to it whenever it passes
// kBlocoRemessa bytes (or a part is done) and at the end, so that a big file is written
// through a small buffer. A big file whose writer has parts is written in parts side by
// side, on up to four of the machine's cores, each handed on in its turn.
inline constexpr std::size_t kBlocoRemessa = std::size_t{1} << 18;
void EscreverRemessa(TcbEscritorRemessa& escritor, const TcbCobranca& cobranca, std::string& texto,
                     const std::function<void(std::string&)>& descarregar = {});
void EscreverRemessa(TcbEscritorRemessa& escritor, const TcbCobranca& cobranca, std::vector<std::string>& linhas);
// The same with `linhas` parts at most in the writing at once (fewer than two: one after the
// other) of `titulosPorParte` titles each (0: about a megabyte of records).
void EscreverRemessaEmPartes(TcbEscritorRemessa& escritor, const TcbCobranca& cobranca, std::string& texto,
                             const std::function<void(std::string&)>& descarregar, int linhas, int titulosPorParte);

// Parent of the rules classes. The rules hold no state beyond their code (and, where a
// bank reads the clock, the clock), so one instance serves every call.
class TcbBancoBase {
public:
    TcbBancoBase(std::string codigo, TcbArquivos arquivos)
        : codigo_(std::move(codigo)), arquivos_(arquivos) {}
    TcbBancoBase(const TcbBancoBase&) = delete;
    TcbBancoBase& operator=(const TcbBancoBase&) = delete;
    virtual ~TcbBancoBase() = default;

    const std::string& Codigo() const { return codigo_; }
    std::string NomeClasse() const { return "TcbBanco" + codigo_; }

    // Bit set of the operations the class publishes: by default the six every bank has.
    virtual std::uint32_t MetodosPublicados() const;
    bool Publica(TcbMetodo metodo) const {
        return (MetodosPublicados() & (1u << static_cast<unsigned>(metodo))) != 0;
    }

    virtual std::string GetNomeBanco() const = 0;
    virtual std::string CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const = 0;
    virtual std::string GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const = 0;
    // The bar code's way to the free field without a string: written into `destino` (room for
    // kCampoLivreNoLugar characters), its length returned; npos, with the text left to
    // GetCampoLivreCodigoBarra, for a class that has no such way (the default). Fails as
    // GetCampoLivreCodigoBarra does.
    static constexpr std::size_t kCampoLivreNoLugar = 64;
    virtual std::size_t EscreverCampoLivre(const TcbTitulo& /*ATitulo*/, char* /*destino*/) const {
        return std::string_view::npos;
    }
    // Writes the printed texts the bank sets; the others keep what the caller passed.
    virtual void FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                std::string& ANossoNumero, std::string& ACarteira,
                                std::string& AEspecieDocumento, std::string& AUsoBanco) const = 0;
    // The writer of the collection's remittance; none (nullptr) when the bank writes no
    // remittance in the collection's layout. A bank whose files are not available fails
    // with its message. The collection must outlive the writer.
    virtual std::unique_ptr<TcbEscritorRemessa> EscritorRemessa(const TcbCobranca& ACobranca) const;
    // The writer over the collection's titles: false when there is none.
    virtual bool GerarRemessa(TcbCobranca& ACobranca, std::vector<std::string>& Remessa) const;
    // As the bank's TcbArquivos says; the CNAB banks override it.
    virtual bool LerRetorno(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const;

protected:
    static std::uint32_t Bit(TcbMetodo metodo) { return 1u << static_cast<unsigned>(metodo); }

private:
    std::string codigo_;
    TcbArquivos arquivos_;
};

// The rules classes by name. Filled once, at load, by RegistrarBancos; read afterwards.
class TcbRegistroBancos {
public:
    TcbRegistroBancos() = default;
    TcbRegistroBancos(const TcbRegistroBancos&) = delete;
    TcbRegistroBancos& operator=(const TcbRegistroBancos&) = delete;

    // Adds a class under "TcbBanco" + its code; a name already taken is refused.
    void Registrar(std::shared_ptr<const TcbBancoBase> regras);
    const TcbBancoBase* Procurar(std::string_view nomeClasse) const;
    // The same as Procurar("TcbBanco" + codigo).
    const TcbBancoBase* ProcurarPorCodigo(std::string_view codigo) const;
    // Class names in the order of registration.
    std::vector<std::string> Nomes() const;
    bool Vazio() const { return classes_.empty(); }
    // Frees every class: the registry is empty again.
    void Limpar();

private:
    std::vector<std::shared_ptr<const TcbBancoBase>> classes_;
    std::unordered_map<std::string, const TcbBancoBase*> porNome_;
    std::vector<const TcbBancoBase*> porNumero_ = std::vector<const TcbBancoBase*>(1000, nullptr);
};

// The module's registry; empty until RegistrarBancos() has run.
const TcbRegistroBancos& RegistroBancos();
// Registers the 27 banks in the module's registry, with the computer's clock. Called at
// load (by the module, the driver and the tests); while the registry is filled, later
// calls do nothing.
void RegistrarBancos();
// Frees the module's registry (the module's LibExit); RegistrarBancos fills it again.
void LiberarBancos();
// Registers the 27 banks into `registro`, reading the time from `relogio`.
void RegistrarBancos(TcbRegistroBancos& registro, TcbRelogio relogio);

// Dispatch through a given registry; the title's and the bank's own operations use the
// module's registry.
std::string NomeBanco(const TcbBanco& banco, const TcbRegistroBancos& registro);
std::string CalcularDigitoNossoNumero(const TcbTitulo& titulo, const TcbRegistroBancos& registro);
TcbCobCodBar GerarCodigoBarra(TcbTitulo& titulo, const TcbRegistroBancos& registro);
// Lets the bank shape the slip's texts; false, with the texts untouched, when the bank
// has no rules or publishes no FormatarBoleto (the slip then shows the caller's texts).
bool FormatarBoleto(const TcbTitulo& titulo, std::string& AAgenciaCodigoCedente,
                    std::string& ANossoNumero, std::string& ACarteira,
                    std::string& AEspecieDocumento, std::string& AUsoBanco,
                    const TcbRegistroBancos& registro);

// How a title is named in messages: its nosso número and, when it has one, its document.
std::string IdentificarTitulo(const TcbTitulo& titulo);

}  // namespace korva::billing
