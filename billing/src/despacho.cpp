#include <algorithm>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "korva/billing/bancos.h"
#include "korva/billing/cnab.h"
#include "korva/billing/erros.h"
#include "korva/billing/rotinas.h"
#include "digitos.h"

namespace korva::billing {

namespace {

constexpr std::array<std::string_view, 7> kNomesMetodos{
    "GetNomeBanco", "CalcularDigitoNossoNumero", "GetCampoLivreCodigoBarra", "FormatarBoleto",
    "GerarRemessa", "LerRetorno", "DataJuliano"};

[[gnu::always_inline]] inline int NumeroDoCodigo(std::string_view codigo) {
    if (codigo.size() != 3) return -1;
    const auto c = static_cast<unsigned>(static_cast<unsigned char>(codigo[0]) - '0');
    const auto d = static_cast<unsigned>(static_cast<unsigned char>(codigo[1]) - '0');
    const auto u = static_cast<unsigned>(static_cast<unsigned char>(codigo[2]) - '0');
    if (c > 9 || d > 9 || u > 9) return -1;
    return static_cast<int>(c * 100 + d * 10 + u);
}

// The steps every dispatching operation shares: the code looked up, the code shown in
// messages (and written into the bar code), and the rules found. The codes are views of the
// stored code, or of the formatted one kept here: a stored code of three digits, as nearly
// all are, costs no string.
class Despacho {
public:
    Despacho(const std::string& codigoGuardado, bool doTitulo, const TcbRegistroBancos& registro) {
        const int numero = NumeroDoCodigo(codigoGuardado);
        if (numero >= 0) {
            codigo = codigoGuardado;
        } else {
            formatado_ = Formatar(codigoGuardado, 3, false, '0');
            codigo = formatado_;
        }
        // An account of bank 229 is shown and written as 237, though looked up as 229.
        mostrado = doTitulo && numero == 229 ? std::string_view("237") : codigo;
        regras = registro.ProcurarPorCodigo(codigo);
    }
    Despacho(const Despacho&) = delete;
    Despacho& operator=(const Despacho&) = delete;

    std::string_view codigo;
    std::string_view mostrado;
    const TcbBancoBase* regras = nullptr;

private:
    std::string formatado_;
};

const TcbBancoBase& Exigir(const Despacho& d, TcbMetodo metodo, std::string_view semClasse,
                           std::string_view semMetodo) {
    if (d.regras == nullptr) throw ErroCobranca(FormatarMensagem(semClasse, {d.mostrado}));
    if (!d.regras->Publica(metodo)) throw ErroCobranca(FormatarMensagem(semMetodo, {d.mostrado}));
    return *d.regras;
}

constexpr std::string_view kSemBoletos = "Os boletos para o banco %s não estão disponíveis";

// A number the bank can't tell from "no number" makes no slip.
void VerificarNossoNumero(const TcbTitulo& titulo) {
    const std::string_view nn = Aparar(titulo.NossoNumero);
    // Blank, or nothing but zeros (a number's first character is seldom a zero: one look).
    if (nn.find_first_not_of('0') == std::string_view::npos) {
        throw ErroCobranca("Nosso Número em branco ou Inválido (" + titulo.NossoNumero + ")!");
    }
}

// A title is some 3.8 KB and a file of many titles far larger than the cache: each title is
// asked from memory a few titles ahead of its record, so that the record does not wait for it.
constexpr int kTitulosAdiante = 3;
template <std::size_t... Linha>
void AnteciparLinhas(const char* p, std::index_sequence<Linha...>) {
    (__builtin_prefetch(p + Linha * 64), ...);
}
void Antecipar(const TcbTitulo& titulo) {
    AnteciparLinhas(reinterpret_cast<const char*>(&titulo), std::make_index_sequence<(sizeof(TcbTitulo) + 63) / 64>());
}

}  // namespace

std::string_view NomeMetodo(TcbMetodo metodo) { return kNomesMetodos.at(static_cast<std::size_t>(metodo)); }

std::optional<TcbMetodo> MetodoPorNome(std::string_view nome) {
    for (std::size_t i = 0; i < kNomesMetodos.size(); ++i) {
        if (kNomesMetodos[i] == nome) return static_cast<TcbMetodo>(i);
    }
    return std::nullopt;
}

std::uint32_t TcbBancoBase::MetodosPublicados() const {
    return Bit(TcbMetodo::GetNomeBanco) | Bit(TcbMetodo::CalcularDigitoNossoNumero) |
           Bit(TcbMetodo::GetCampoLivreCodigoBarra) | Bit(TcbMetodo::FormatarBoleto) |
           Bit(TcbMetodo::GerarRemessa) | Bit(TcbMetodo::LerRetorno);
}

std::unique_ptr<TcbEscritorRemessa> TcbBancoBase::EscritorRemessa(const TcbCobranca& /*ACobranca*/) const {
    if (arquivos_ == TcbArquivos::Nenhum) return nullptr;
    throw ErroCobranca(FormatarMensagem("Geração de arquivo remessa não está disponível para o banco %s - %s",
                                        {codigo_, GetNomeBanco()}));
}

namespace {

// A part of a file written apart: about a megabyte of records, beside which its thread and
// its writer cost nothing.
constexpr std::size_t kBytesPorParte = std::size_t{1} << 20;
constexpr unsigned kLinhasDaRemessa = 4;

// Titles `inicio` to `fim` - 1 through the writer; with `descarregar`, handed on by blocks.
void EscreverTitulos(TcbEscritorRemessa& escritor, const TcbCobranca& cobranca, int inicio, int fim,
                     std::string& texto, const std::function<void(std::string&)>* descarregar) {
    for (int k = inicio; k < fim; ++k) {
        if (k + kTitulosAdiante < fim) Antecipar(cobranca.Titulos[k + kTitulosAdiante]);
        escritor.Titulo(cobranca.Titulos[k], texto);
        if (descarregar != nullptr && texto.size() >= kBlocoRemessa) (*descarregar)(texto);
    }
}

// Titles 1 on in parts of `porParte`, at most `linhas` of them in the writing at once, each
// handed on (to `descarregar`, or onto the end of `texto`) in its turn. The writer that ends
// the file, or null when this writer has no parts (nothing then written). A refused title
// fails as it would one after the other: the parts before it are handed on, and the ones
// after it are waited for and dropped.
std::unique_ptr<TcbEscritorRemessa> EscreverEmPartes(const TcbEscritorRemessa& escritor, const TcbCobranca& cobranca,
                                                     std::string& texto,
                                                     const std::function<void(std::string&)>& descarregar,
                                                     std::size_t linhas, int porParte, std::size_t porTitulo) {
    const int titulos = cobranca.Titulos.Count();
    std::unique_ptr<TcbEscritorRemessa> depois = escritor.Parte(titulos);
    if (!depois) return nullptr;
    if (descarregar) descarregar(texto);  // the headers and the first title go first
    struct Parte {
        std::string texto;
        std::future<void> feita;  // declared after the text: waited for before the text goes
    };
    std::deque<Parte> escrevendo;
    std::vector<std::string> livres;
    int proximo = 1;
    const auto comecar = [&] {
        Parte& parte = escrevendo.emplace_back();
        if (!livres.empty()) {
            parte.texto = std::move(livres.back());
            livres.pop_back();
        }
        const int inicio = proximo;
        const int fim = std::min(titulos, inicio + porParte);
        proximo = fim;
        // On a thread of its own; where none can be had, written when its turn comes.
        parte.feita = std::async(std::launch::async | std::launch::deferred, [&escritor, &cobranca, inicio, fim, porTitulo, destino = &parte.texto] {
            destino->reserve(porTitulo * static_cast<std::size_t>(fim - inicio));
            const std::unique_ptr<TcbEscritorRemessa> seu = escritor.Parte(inicio);
            EscreverTitulos(*seu, cobranca, inicio, fim, *destino, nullptr);
        });
    };
    while (proximo < titulos && escrevendo.size() < linhas) comecar();
    while (!escrevendo.empty()) {
        Parte& parte = escrevendo.front();
        parte.feita.get();
        if (descarregar) descarregar(parte.texto);
        else texto += parte.texto;
        parte.texto.clear();
        livres.push_back(std::move(parte.texto));
        escrevendo.pop_front();
        if (proximo < titulos) comecar();
    }
    return depois;
}

}  // namespace

void EscreverRemessa(TcbEscritorRemessa& escritor, const TcbCobranca& cobranca, std::string& texto,
                     const std::function<void(std::string&)>& descarregar) {
    const unsigned nucleos = std::thread::hardware_concurrency();
    EscreverRemessaEmPartes(escritor, cobranca, texto, descarregar, static_cast<int>(std::min(nucleos, kLinhasDaRemessa)),
                            0);
}

void EscreverRemessaEmPartes(TcbEscritorRemessa& escritor, const TcbCobranca& cobranca, std::string& texto,
                             const std::function<void(std::string&)>& descarregar, int linhas, int titulosPorParte) {
    texto.clear();
    const int titulos = cobranca.Titulos.Count();
    if (titulos == 0) {
        throw ErroCobranca("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    }
    escritor.Inicio(cobranca.Titulos[0], texto);
    const std::size_t cabecalhos = texto.size();
    escritor.Titulo(cobranca.Titulos[0], texto);
    // Every title takes as many records as the first, and the trailers no more than the
    // headers: the text grows once (to a block and a title when it is handed on).
    const std::size_t porTitulo = texto.size() - cabecalhos;
    texto.reserve(descarregar ? kBlocoRemessa + 2 * (porTitulo + cabecalhos)
                              : 2 * cabecalhos + porTitulo * static_cast<std::size_t>(titulos));
    const int porParte = titulosPorParte > 0 ? titulosPorParte
                                             : static_cast<int>(std::max<std::size_t>(
                                                   1, kBytesPorParte / std::max<std::size_t>(porTitulo, 1)));
    // Two parts at least, or one after the other.
    std::unique_ptr<TcbEscritorRemessa> fim;
    if (linhas >= 2 && titulos - 1 >= 2 * porParte) {
        fim = EscreverEmPartes(escritor, cobranca, texto, descarregar, static_cast<std::size_t>(linhas), porParte,
                               porTitulo);
    }
    if (!fim) EscreverTitulos(escritor, cobranca, 1, titulos, texto, descarregar ? &descarregar : nullptr);
    (fim ? *fim : escritor).Fim(texto);
    if (descarregar) descarregar(texto);
}

void EscreverRemessa(TcbEscritorRemessa& escritor, const TcbCobranca& cobranca, std::vector<std::string>& linhas) {
    linhas.clear();
    std::string texto;
    EscreverRemessa(escritor, cobranca, texto);
    linhas = DividirLinhas(texto);
}

bool TcbBancoBase::GerarRemessa(TcbCobranca& ACobranca, std::vector<std::string>& Remessa) const {
    const std::unique_ptr<TcbEscritorRemessa> escritor = EscritorRemessa(ACobranca);
    if (!escritor) return false;
    if (ACobranca.gravarRemessa_ != nullptr) {
        // Saved by the collection as it is written: the list stays empty.
        Remessa.clear();
        std::string texto;
        EscreverRemessa(*escritor, ACobranca, texto, *ACobranca.gravarRemessa_);
        return true;
    }
    EscreverRemessa(*escritor, ACobranca, Remessa);
    return true;
}

bool TcbBancoBase::LerRetorno(TcbCobranca& /*ACobranca*/, const std::vector<std::string>& /*Retorno*/) const {
    if (arquivos_ == TcbArquivos::Nenhum) return false;
    throw ErroCobranca(FormatarMensagem(
        "Processamento de arquivo retorno não está disponível para o banco %s - %s", {codigo_, GetNomeBanco()}));
}

void TcbRegistroBancos::Registrar(std::shared_ptr<const TcbBancoBase> regras) {
    if (!regras) throw ErroCobranca("Classe de banco nula não pode ser registrada");
    std::string nome = regras->NomeClasse();
    if (porNome_.count(nome) != 0) throw ErroCobranca("A classe " + nome + " já está registrada");
    const TcbBancoBase* ponteiro = regras.get();
    porNome_.emplace(std::move(nome), ponteiro);
    const int numero = NumeroDoCodigo(regras->Codigo());
    if (numero >= 0) porNumero_[static_cast<std::size_t>(numero)] = ponteiro;
    classes_.push_back(std::move(regras));
}

const TcbBancoBase* TcbRegistroBancos::Procurar(std::string_view nomeClasse) const {
    const auto it = porNome_.find(std::string(nomeClasse));
    return it == porNome_.end() ? nullptr : it->second;
}

namespace {
// A code that is not three digits is looked up by its class name; kept apart, so that the
// lookup of the three digits is small enough to be inlined into the dispatch.
[[gnu::noinline]] const TcbBancoBase* ProcurarPorNome(const TcbRegistroBancos& registro, std::string_view codigo) {
    return registro.Procurar("TcbBanco" + std::string(codigo));
}
}  // namespace

const TcbBancoBase* TcbRegistroBancos::ProcurarPorCodigo(std::string_view codigo) const {
    const int numero = NumeroDoCodigo(codigo);
    if (numero >= 0) return porNumero_[static_cast<std::size_t>(numero)];
    return ProcurarPorNome(*this, codigo);
}

void TcbRegistroBancos::Limpar() {
    porNome_.clear();
    std::fill(porNumero_.begin(), porNumero_.end(), nullptr);
    classes_.clear();
}

std::vector<std::string> TcbRegistroBancos::Nomes() const {
    std::vector<std::string> nomes;
    nomes.reserve(classes_.size());
    for (const auto& c : classes_) nomes.push_back(c->NomeClasse());
    return nomes;
}

namespace {
TcbRegistroBancos& RegistroDoModulo() {
    static TcbRegistroBancos registro;
    return registro;
}
}  // namespace

const TcbRegistroBancos& RegistroBancos() { return RegistroDoModulo(); }

namespace {
std::mutex& TravaDoRegistro() {
    static std::mutex trava;
    return trava;
}
}  // namespace

void RegistrarBancos() {
    const std::lock_guard<std::mutex> travado(TravaDoRegistro());
    if (RegistroDoModulo().Vazio()) RegistrarBancos(RegistroDoModulo(), AgoraDoSistema);
}

void LiberarBancos() {
    const std::lock_guard<std::mutex> travado(TravaDoRegistro());
    RegistroDoModulo().Limpar();
}

std::string NomeBanco(const TcbBanco& banco, const TcbRegistroBancos& registro) {
    const Despacho d(banco.Codigo.str(), false, registro);
    return Exigir(d, TcbMetodo::GetNomeBanco, "O banco %s não está disponível",
                  "O nome do banco %s não está disponível")
        .GetNomeBanco();
}

std::string CalcularDigitoNossoNumero(const TcbTitulo& titulo, const TcbRegistroBancos& registro) {
    const Despacho d(titulo.Cedente.ContaBancaria.Banco.Codigo.str(), true, registro);
    const TcbBancoBase& regras =
        Exigir(d, TcbMetodo::CalcularDigitoNossoNumero, kSemBoletos,
               "O cálculo do dígito do nosso número para o banco %s não está disponível");
    VerificarNossoNumero(titulo);
    return regras.CalcularDigitoNossoNumero(titulo);
}

std::string IdentificarTitulo(const TcbTitulo& titulo) {
    std::string nome = Aparar(titulo.NossoNumero).empty() ? "sem nosso número"
                                                          : "de nosso número " + titulo.NossoNumero;
    if (!Aparar(titulo.NumeroDocumento).empty()) nome += " (documento " + titulo.NumeroDocumento + ")";
    return nome;
}

TcbCobCodBar GerarCodigoBarra(TcbTitulo& titulo, const TcbRegistroBancos& registro) {
    const std::string& guardado = titulo.Cedente.ContaBancaria.Banco.Codigo.str();
    const Despacho d(guardado, true, registro);
    const TcbBancoBase& regras =
        Exigir(d, TcbMetodo::GetCampoLivreCodigoBarra, kSemBoletos,
               "A geração de código de barras para títulos do banco %s não está disponível");
    VerificarNossoNumero(titulo);

    const long long fator = FatorVencimento(titulo.DataVencimento);
    if (fator < 0) {
        throw ErroCobranca("O vencimento " + FormatarData(titulo.DataVencimento) + " do título " +
                           IdentificarTitulo(titulo) +
                           " é anterior a 07/10/1997 e não tem fator de vencimento");
    }
    // The base date itself would be written as factor 0000, which says "no due date".
    if (fator == 0 && titulo.DataVencimento != 0) {
        throw ErroCobranca("O vencimento " + FormatarData(titulo.DataVencimento) + " do título " +
                           IdentificarTitulo(titulo) +
                           " é a data base do fator de vencimento (07/10/1997) e não tem fator: o fator 0000 é o "
                           "de um título sem vencimento");
    }
    // The value field holds 10 digits of cents and no sign.
    if (titulo.ValorDocumento < Currency{}) {
        throw ErroCobranca("O valor " + FormatarValor(titulo.ValorDocumento) + " do título " +
                           IdentificarTitulo(titulo) + " é negativo e não pode entrar no código de barras");
    }
    const std::int64_t centavos = titulo.ValorDocumento.Cents();
    if (centavos > 9'999'999'999LL) {
        throw ErroCobranca("O valor " + FormatarValor(titulo.ValorDocumento) + " do título " +
                           IdentificarTitulo(titulo) +
                           " passa do máximo de 99.999.999,99 que cabe no código de barras");
    }

    // The bank's rules write the free field in place; a class without that way gives its text.
    char noLugar[TcbBancoBase::kCampoLivreNoLugar];
    const std::size_t escrito = regras.EscreverCampoLivre(titulo, noLugar);
    std::string texto;
    if (escrito == std::string_view::npos) texto = regras.GetCampoLivreCodigoBarra(titulo);
    const std::string_view campoLivre =
        escrito == std::string_view::npos ? std::string_view(texto) : std::string_view(noLugar, escrito);
    if (campoLivre.size() != 25 || !SoDigitos(campoLivre)) {
        throw ErroCobranca("O campo livre do código de barras do título " + IdentificarTitulo(titulo) +
                           " no banco " + std::string(d.mostrado) + " deveria ter 25 dígitos e é \"" +
                           std::string(campoLivre) + "\"");
    }

    // The 43 digits without the general check digit; the shown code has 3 characters here.
    char semDigito[43];
    std::copy_n(d.mostrado.data(), 3, semDigito);
    semDigito[3] = '9';
    // Factor (4 digits) and value in cents (10 digits: 2, then 8 that fit in 32 bits), zero-filled.
    EscreverPares(semDigito + 4, static_cast<std::uint32_t>(fator), 2);
    EscreverPares(semDigito + 8, static_cast<std::uint32_t>(centavos / 100'000'000), 1);
    EscreverPares(semDigito + 10, static_cast<std::uint32_t>(centavos % 100'000'000), 4);
    std::copy_n(campoLivre.data(), 25, semDigito + 18);

    if (guardado == "021") titulo.ChaveASBACE.assign(campoLivre);
    else titulo.ChaveASBACE.clear();

    // Modulo 11 of weights 2 to 9, where 0, 10 and 11 give 1.
    const int dv = 11 - RestoModulo11(std::string_view(semDigito, sizeof semDigito), 9);

    char digitos[44];
    std::copy_n(semDigito, 4, digitos);
    digitos[4] = static_cast<char>('0' + (dv > 9 ? 1 : dv));
    std::copy_n(semDigito + 4, sizeof semDigito - 4, digitos + 5);
    TcbCobCodBar codigo{std::string(digitos, sizeof digitos)};
    // The free field was checked above; the bank code is what is left to check.
    if (!SoDigitos(d.mostrado)) {
        throw ErroCobranca("O código de barras do título " + IdentificarTitulo(titulo) + " não tem 44 dígitos: \"" +
                           codigo.Codigo + "\"");
    }
    return codigo;
}

bool FormatarBoleto(const TcbTitulo& titulo, std::string& AAgenciaCodigoCedente, std::string& ANossoNumero,
                    std::string& ACarteira, std::string& AEspecieDocumento, std::string& AUsoBanco,
                    const TcbRegistroBancos& registro) {
    const Despacho d(titulo.Cedente.ContaBancaria.Banco.Codigo.str(), true, registro);
    if (d.regras == nullptr || !d.regras->Publica(TcbMetodo::FormatarBoleto)) return false;
    d.regras->FormatarBoleto(titulo, AAgenciaCodigoCedente, ANossoNumero, ACarteira, AEspecieDocumento, AUsoBanco);
    return true;
}

std::string TcbTitulo::CalcularDigitoNossoNumero() const {
    return korva::billing::CalcularDigitoNossoNumero(*this, RegistroBancos());
}

TcbCobCodBar TcbTitulo::CodigoBarra() { return GerarCodigoBarra(*this, RegistroBancos()); }

}  // namespace korva::billing
