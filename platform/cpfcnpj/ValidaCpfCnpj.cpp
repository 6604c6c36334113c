#include "platform/cpfcnpj/ValidaCpfCnpj.h"

#include <optional>
#include <string>

namespace korva::platform::cpfcnpj {

namespace {

// The digits, or nothing when a character is neither a digit nor punctuation.
std::optional<std::string> digitos(std::string_view texto)
{
    std::string d;
    for (char c : texto) {
        if (c >= '0' && c <= '9') d += c;
        else if (c != '.' && c != '-' && c != '/' && c != ' ') return std::nullopt;
    }
    return d;
}

// The check digit of the first `n` digits with weights from `primeiro` down to
// 2, wrapping to 9 after 2 when `ciclo` is set (CNPJ).
int digito(const std::string& d, size_t n, int primeiro, bool ciclo)
{
    int soma = 0;
    int peso = primeiro;
    for (size_t i = 0; i < n; ++i) {
        soma += (d[i] - '0') * peso;
        peso = (peso == 2 && ciclo) ? 9 : peso - 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool confere(std::string_view texto, size_t tamanho, int primeiro, bool ciclo)
{
    auto d = digitos(texto);
    if (!d || d->size() != tamanho) return false;
    return digito(*d, tamanho - 2, primeiro, ciclo) == (*d)[tamanho - 2] - '0' &&
           digito(*d, tamanho - 1, primeiro + 1, ciclo) == (*d)[tamanho - 1] - '0';
}

} // namespace

bool CpfValido(std::string_view cpf) { return confere(cpf, 11, 10, false); }

bool CnpjValido(std::string_view cnpj) { return !DigitosRepetidos(cnpj) && confere(cnpj, 14, 5, true); }

bool DigitosRepetidos(std::string_view numero)
{
    auto d = digitos(numero);
    if (!d || d->empty()) return false;
    return d->find_first_not_of((*d)[0]) == std::string::npos;
}

} // namespace korva::platform::cpfcnpj
