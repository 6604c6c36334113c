#include <algorithm>
#include <array>

#include "korva/billing/erros.h"
#include "korva/billing/modelo.h"
#include "korva/billing/rotinas.h"

namespace korva::billing {

namespace {
bool SoDigitos(std::string_view texto) {
    for (char c : texto) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Writes the field "XXXXX.YYYYY..." with its modulo-10 digit at the end; returns the end.
char* EscreverCampo(char* saida, std::string_view digitos) {
    saida = std::copy_n(digitos.data(), 5, saida);
    *saida++ = '.';
    saida = std::copy(digitos.begin() + 5, digitos.end(), saida);
    *saida++ = static_cast<char>('0' + DigitoModulo10(digitos));
    return saida;
}
}  // namespace

std::string TcbCobCodBar::LinhaDigitavel() const {
    if (Codigo.size() != 44 || !SoDigitos(Codigo)) {
        throw ErroCobranca("O código de barras \"" + Codigo + "\" não tem 44 dígitos; não há linha digitável");
    }
    const std::string_view c = Codigo;
    char campo1[9];
    std::copy_n(c.data(), 4, campo1);
    std::copy_n(c.data() + 19, 5, campo1 + 4);

    char linha[54];
    char* p = EscreverCampo(linha, std::string_view(campo1, sizeof campo1));
    *p++ = ' ';
    p = EscreverCampo(p, c.substr(24, 10));
    *p++ = ' ';
    p = EscreverCampo(p, c.substr(34, 10));
    *p++ = ' ';
    *p++ = c[4];
    *p++ = ' ';
    p = std::copy_n(c.data() + 5, 14, p);
    return std::string(linha, static_cast<std::size_t>(p - linha));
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
