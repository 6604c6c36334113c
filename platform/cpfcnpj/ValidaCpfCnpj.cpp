/*
 * Validates, compares and formats taxpayer numbers without keeping any state. Validation cleans
 * its input with semPontuacao, which gives up at the first foreign character, and then recomputes
 * both check digits. Comparison and formatting clean with SemPontuacao, which keeps foreign
 * characters, so such a text fails the shape test and is returned unchanged. Formatting looks at
 * the shape alone: a number with wrong check digits is still punctuated.
 */
#include "platform/cpfcnpj/ValidaCpfCnpj.h"

#include <optional>
#include <string>

namespace korva::platform::cpfcnpj {

namespace {

bool pontuacao(char c) { return c == '.' || c == '-' || c == '/' || c == ' '; }
bool digito(char c) { return c >= '0' && c <= '9'; }

// The characters without punctuation, letters in capitals when `letras`;
// nothing when another character is there.
std::optional<std::string> semPontuacao(std::string_view texto, bool letras)
{
    std::string d;
    for (char c : texto) {
        if (letras && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (digito(c) || (letras && c >= 'A' && c <= 'Z')) d += c;
        else if (!pontuacao(c)) return std::nullopt;
    }
    return d;
}

// The check digit of the first `n` characters with weights from `primeiro`
// down to 2, wrapping to 9 after 2 when `ciclo` is set (CNPJ).
int digitoVerificador(const std::string& d, size_t n, int primeiro, bool ciclo)
{
    // For the CPF 529.982.247-25 the first nine digits, weighted 10 to 2, add up to 295; 295 % 11
    // is 9, so the digit is 11 - 9 = 2. Remainders 0 and 1 give 0, as 11 and 10 would not fit one
    // digit.
    int soma = 0;
    int peso = primeiro;
    for (size_t i = 0; i < n; ++i) {
        soma += (d[i] - '0') * peso;
        // The twelve characters of a CNPJ starting at 5 weigh 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2.
        peso = (peso == 2 && ciclo) ? 9 : peso - 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool repetidos(const std::string& d) { return !d.empty() && d.find_first_not_of(d[0]) == std::string::npos; }

bool confere(const std::string& d, size_t tamanho, int primeiro, bool ciclo)
{
    // The length is tested first, which keeps the indexes after it in range. Repeated digits need
    // their own test because the sums accept them: 111.111.111-11 gives 54 and 65, both with
    // remainder 10, hence check digits 1 and 1.
    if (d.size() != tamanho || repetidos(d) || !digito(d[tamanho - 2]) || !digito(d[tamanho - 1])) return false;
    // The second digit also covers the first, so it takes one more character and starts one weight
    // higher.
    return digitoVerificador(d, tamanho - 2, primeiro, ciclo) == d[tamanho - 2] - '0' &&
           digitoVerificador(d, tamanho - 1, primeiro + 1, ciclo) == d[tamanho - 1] - '0';
}

} // namespace

bool CpfValido(std::string_view cpf)
{
    const auto d = semPontuacao(cpf, false);
    return d && confere(*d, 11, 10, false);
}

bool CnpjValido(std::string_view cnpj)
{
    const auto d = semPontuacao(cnpj, true);
    return d && confere(*d, 14, 5, true);
}

bool DigitosRepetidos(std::string_view numero)
{
    // Letters are accepted and no length is required, so "AAA" counts as repeated; a text with
    // nothing but punctuation does not.
    const auto d = semPontuacao(numero, true);
    return d && repetidos(*d);
}

std::string SemPontuacao(std::string_view numero)
{
    std::string d;
    for (char c : numero) {
        if (pontuacao(c)) continue;
        d += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return d;
}

bool MesmoNumero(std::string_view a, std::string_view b)
{
    const std::string x = SemPontuacao(a);
    return !x.empty() && x == SemPontuacao(b);
}

namespace {

// The shape of a CNPJ (letters already capitals) or of a CPF.
bool formaCnpj(const std::string& d)
{
    if (d.size() != 14 || !digito(d[12]) || !digito(d[13])) return false;
    for (size_t i = 0; i < 12; ++i)
        if (!digito(d[i]) && !(d[i] >= 'A' && d[i] <= 'Z')) return false;
    return true;
}
bool formaCpf(const std::string& d) { return d.size() == 11 && d.find_first_not_of("0123456789") == std::string::npos; }

std::string cnpjPontuado(const std::string& d)
{
    return d.substr(0, 2) + '.' + d.substr(2, 3) + '.' + d.substr(5, 3) + '/' + d.substr(8, 4) + '-' + d.substr(12, 2);
}
std::string cpfPontuado(const std::string& d) { return d.substr(0, 3) + '.' + d.substr(3, 3) + '.' + d.substr(6, 3) + '-' + d.substr(9, 2); }

} // namespace

std::string FormataCnpj(std::string_view numero)
{
    const std::string d = SemPontuacao(numero);
    return formaCnpj(d) ? cnpjPontuado(d) : std::string(numero);
}

std::string FormataCpf(std::string_view numero)
{
    const std::string d = SemPontuacao(numero);
    return formaCpf(d) ? cpfPontuado(d) : std::string(numero);
}

std::string FormataCpfCnpj(std::string_view numero)
{
    const std::string d = SemPontuacao(numero);
    // The shapes differ in length, 14 against 11, so at most one can match.
    if (formaCnpj(d)) return cnpjPontuado(d);
    return formaCpf(d) ? cpfPontuado(d) : std::string(numero);
}

} // namespace korva::platform::cpfcnpj
