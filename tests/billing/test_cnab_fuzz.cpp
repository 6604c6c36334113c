// Random damage to the bank returns of the fixtures: bytes changed, inserted and removed,
// lines cut, repeated, dropped and split. Each damaged file is read through the driver
// and straight through each bank's reader; reading may refuse the file with a message
// but must never crash, read past a line, loop or fail in any other way. Built with
// -fsanitize=address,undefined the same loop checks memory and undefined behaviour.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "arquivos_apoio.h"

namespace korva::billing {
namespace {

constexpr int kCasosPorArquivo = 700;
constexpr std::uint64_t kSemente = 0x4B4F525641ULL;

// Characters that steer the readers: digits, blanks, segment and record letters, line ends.
constexpr char kInteressantes[] = {'0', '1', '2', '3', '5', '9', ' ', 'T', 'U', 'P', 'Q', '\r', '\n', '\0', '-',
                                   '\xFF', '\xC9'};

class Danos {
public:
    explicit Danos(std::uint64_t semente) : gerador_(semente) {}

    std::size_t Ate(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(gerador_() % n); }

    char Caractere() {
        if (Ate(3) == 0) return static_cast<char>(Ate(256));
        return kInteressantes[Ate(sizeof kInteressantes)];
    }

    std::string Danificar(std::string texto) {
        const std::size_t vezes = 1 + Ate(8);
        for (std::size_t v = 0; v < vezes; ++v) {
            switch (Ate(8)) {
                case 0:  // change a byte
                    if (!texto.empty()) texto[Ate(texto.size())] = Caractere();
                    break;
                case 1:  // insert bytes
                    texto.insert(Ate(texto.size() + 1), 1 + Ate(3), Caractere());
                    break;
                case 2:  // remove bytes
                    if (!texto.empty()) {
                        const std::size_t de = Ate(texto.size());
                        texto.erase(de, 1 + Ate(300));
                    }
                    break;
                case 3:  // cut the file
                    texto.resize(Ate(texto.size() + 1));
                    break;
                default: {  // work on whole lines
                    auto linhas = DividirLinhas(texto);
                    if (linhas.empty()) break;
                    const std::size_t i = Ate(linhas.size());
                    switch (Ate(4)) {
                        case 0: linhas.insert(linhas.begin() + static_cast<long>(i), linhas[Ate(linhas.size())]); break;
                        case 1: linhas.erase(linhas.begin() + static_cast<long>(i)); break;
                        case 2: linhas[i].resize(Ate(linhas[i].size() + 10), Caractere()); break;
                        default: {  // a field of a line overwritten with digits, blanks or zeros
                            if (linhas[i].empty()) break;
                            const std::size_t de = Ate(linhas[i].size());
                            const std::size_t n = std::min(linhas[i].size() - de, 1 + Ate(15));
                            const char c = Ate(2) ? ' ' : static_cast<char>('0' + Ate(10));
                            linhas[i].replace(de, n, n, c);
                        }
                    }
                    texto = Ate(2) ? JuntarLinhas(linhas) : [&] {
                        std::string s;
                        for (const auto& l : linhas) s += l + "\n";
                        return s;
                    }();
                }
            }
        }
        return texto;
    }

private:
    std::mt19937_64 gerador_;
};

// A file that was read ends with its trailer, whole, counting the file's records; in
// CNAB 240 the last lot's trailer comes before it. Nothing of a cut file is read.
void TrailerNoLugar(const std::string& caso, const std::vector<std::string>& linhas) {
    ASSERT_GE(linhas.size(), 3u) << caso;
    const std::string& ultima = linhas.back();
    char contagem[8];
    std::snprintf(contagem, sizeof contagem, "%06zu", linhas.size());
    if (linhas.front().size() == 240) {
        ASSERT_EQ(ultima.size(), 240u) << caso;
        EXPECT_EQ(ultima[7], '9') << caso;
        EXPECT_EQ(ultima.substr(23, 6), contagem) << caso;
        EXPECT_EQ(linhas[linhas.size() - 2].substr(7, 1), "5") << caso;
    } else {
        ASSERT_EQ(ultima.size(), 400u) << caso;
        EXPECT_EQ(ultima[0], '9') << caso;
        EXPECT_EQ(ultima.substr(394, 6), contagem) << caso;
    }
}

// Reads the lines one way; anything but success or an ErroCobranca is a fault.
template <class Leitura>
void Ler(const std::string& caso, const std::vector<std::string>& linhas, Leitura&& ler) {
    TcbCobranca c;
    c.NomeArquivo = "fuzz.ret";
    try {
        const bool lido = ler(c, linhas);
        if (lido) {
            EXPECT_LE(c.Titulos.Count(), static_cast<int>(linhas.size())) << caso;
            TrailerNoLugar(caso, linhas);
        }
    } catch (const ErroCobranca&) {
        // a refused file, with its message
    } catch (const std::exception& e) {
        ADD_FAILURE() << caso << ": " << e.what();
    }
}

TEST(RetornoDanificado, NadaAlemDeMensagens) {
    const char* arquivos[] = {"ret104-240.ret",           "ret104-240-segmentos-soltos.ret", "ret104-240-dois-lotes.ret",
                              "ret104-240-linha-curta.ret", "ret104-400.ret",                 "ret341.ret",
                              "ret653.ret"};
    const auto& registro = teste::Registro();
    const TcbBancoBase& caixa = *registro.ProcurarPorCodigo("104");
    const TcbBancoBase& itau = *registro.ProcurarPorCodigo("341");
    const TcbBancoBase& indusval = *registro.ProcurarPorCodigo("653");
    Danos danos(kSemente);
    const auto inicio = std::chrono::steady_clock::now();
    int casos = 0;
    for (const char* arquivo : arquivos) {
        const std::string original = teste::LerArquivo(teste::CaminhoFixture(std::string("retorno/") + arquivo));
        ASSERT_FALSE(original.empty()) << arquivo;
        for (int n = 0; n < kCasosPorArquivo; ++n, ++casos) {
            const std::string caso = std::string(arquivo) + " #" + std::to_string(n);
            const auto linhas = DividirLinhas(danos.Danificar(original));
            Ler(caso, linhas, [&](TcbCobranca& c, const auto& l) { return LerRetornoLinhas(c, l, registro); });
            Ler(caso, linhas, [&](TcbCobranca& c, const auto& l) { return caixa.LerRetorno(c, l); });
            Ler(caso, linhas, [&](TcbCobranca& c, const auto& l) { return itau.LerRetorno(c, l); });
            Ler(caso, linhas, [&](TcbCobranca& c, const auto& l) { return indusval.LerRetorno(c, l); });
        }
    }
    EXPECT_EQ(casos, 7 * kCasosPorArquivo);
    // Reading is linear: thousands of small files take well under a few seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(60));
}

}  // namespace
}  // namespace korva::billing
