#include <algorithm>
#include <array>
#include <utility>

#include "korva/billing/erros.h"
#include "korva/billing/modelo.h"
#include "korva/billing/rotinas.h"
#include "digitos.h"

namespace korva::billing {

namespace {
// The modulo-10 digit of N characters known to be digits, the sum laid out whole.
template <std::size_t N, std::size_t... K>
int Modulo10DeDigitos(const char* d, std::index_sequence<K...>) {
    return DigitoDaSomaModulo10(((K % 2 == 0 ? kDobroModulo10[d[N - 1 - K] - '0'] : d[N - 1 - K] - '0') + ...));
}

// Writes the field "XXXXX.YYYYY" of N digits with its modulo-10 digit at the end.
template <std::size_t N>
void EscreverCampo(char* saida, const char* digitos) {
    std::copy_n(digitos, 5, saida);
    saida[5] = '.';
    std::copy_n(digitos + 5, N - 5, saida + 6);
    saida[N + 1] = static_cast<char>('0' + Modulo10DeDigitos<N>(digitos, std::make_index_sequence<N>()));
}
}  // namespace

std::string TcbCobCodBar::LinhaDigitavel() const {
    if (Codigo.size() != 44 || !SoDigitos(Codigo)) {
        throw ErroCobranca("O código de barras \"" + Codigo + "\" não tem 44 dígitos; não há linha digitável");
    }
    const char* c = Codigo.data();
    char campo1[9];
    std::copy_n(c, 4, campo1);
    std::copy_n(c + 19, 5, campo1 + 4);

    // "AAAAA.AAAAA BBBBB.BBBBBB CCCCC.CCCCCC D EEEEEEEEEEEEEE"
    char linha[54];
    EscreverCampo<9>(linha, campo1);
    linha[11] = ' ';
    EscreverCampo<10>(linha + 12, c + 24);
    linha[24] = ' ';
    EscreverCampo<10>(linha + 25, c + 34);
    linha[37] = ' ';
    linha[38] = c[4];
    linha[39] = ' ';
    std::copy_n(c + 5, 14, linha + 40);
    return std::string(linha, sizeof linha);
}

std::string TcbCobCodBar::GerarBarras() const {
    static constexpr std::array<std::string_view, 10> kPadroes{
        "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010"};
    if (!SoDigitos(Codigo)) return "Erro";

    // An odd count gets a leading zero digit, so that the digits pair up.
    std::string digitos;
    digitos.reserve(Codigo.size() + 1);
    if (Codigo.size() % 2 != 0) digitos += '0';
    digitos += Codigo;

    std::string padrao = "0000";
    padrao.reserve(4 + digitos.size() * 5 + 3);
    for (std::size_t i = 0; i < digitos.size(); i += 2) {
        const std::string_view barras = kPadroes[static_cast<std::size_t>(digitos[i] - '0')];
        const std::string_view espacos = kPadroes[static_cast<std::size_t>(digitos[i + 1] - '0')];
        for (std::size_t k = 0; k < 5; ++k) {
            padrao += barras[k];
            padrao += espacos[k];
        }
    }
    padrao += "100";
    return padrao;
}

}  // namespace korva::billing
