#include "platform/inscricao/InscricaoEstadual.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace korva::platform::inscricao {
namespace {

// Texts reaching the rules below hold digits only.
using Digitos = std::string_view;

int digito(Digitos s, std::size_t i) { return s[i] - '0'; }

bool soDigitos(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number formed by the first n digits (n <= 9, so it fits).
long valor(Digitos s, std::size_t n)
{
    long v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v = v * 10 + digito(s, i);
    return v;
}

// Sum of each digit times its weight, from the left, over as many digits as there are weights.
int somaPonderada(Digitos s, std::initializer_list<int> pesos)
{
    int soma = 0;
    std::size_t i = 0;
    for (int peso : pesos)
        soma += digito(s, i++) * peso;
    return soma;
}

// Weights n+1, n, ..., 2 over the first n digits: most states' run.
int somaDecrescente(Digitos s, std::size_t n)
{
    int soma = 0;
    for (std::size_t i = 0; i < n; ++i)
        soma += digito(s, i) * static_cast<int>(n + 1 - i);
    return soma;
}

// The usual modulus-11 digit: remainder 0 or 1 gives 0, otherwise 11 - remainder.
// (Written by many states as "11 - remainder, and 10 or 11 become 0": the same digit.)
int modulo11(int soma)
{
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// A computed digit of 10 or more never matches, which is how the rules that can
// produce one reject those numbers.
bool confere(Digitos s, std::size_t posicao, int dv) { return digito(s, posicao) == dv; }

bool noveDigitosModulo11(Digitos s)
{
    return s.size() == 9 && confere(s, 8, modulo11(somaDecrescente(s, 8)));
}

// 11 digits and two check digits, the second one over the first: AC and DF.
bool trezeDigitosDoisDv(Digitos s)
{
    return s.size() == 13
        && confere(s, 11, modulo11(somaPonderada(s, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})))
        && confere(s, 12, modulo11(somaPonderada(s, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool AC(Digitos s) { return s.starts_with("01") && trezeDigitosDoisDv(s); }

bool AL(Digitos s)
{
    // 24, then the kind of business: 0 normal, 3 rural producer, 5 substitute,
    // 7 itinerant micro-business, 8 micro-business.
    if (s.size() != 9 || !s.starts_with("24") || std::string_view("03578").find(s[2]) == std::string_view::npos)
        return false;
    const int resto = somaDecrescente(s, 8) * 10 % 11;
    return confere(s, 8, resto == 10 ? 0 : resto);
}

bool AP(Digitos s)
{
    if (s.size() != 9 || !s.starts_with("03"))
        return false;
    const long numero = valor(s, 8);
    // Each range of numbers adds its own constant p and gives its own digit d for a result of 11.
    int p = 0;
    int d = 0;
    if (numero <= 3017000) {
        p = 5;
    } else if (numero <= 3019022) {
        p = 9;
        d = 1;
    }
    const int dv = 11 - (p + somaDecrescente(s, 8)) % 11;
    return confere(s, 8, dv == 10 ? 0 : dv == 11 ? d : dv);
}

bool AM(Digitos s)
{
    if (s.size() != 9)
        return false;
    const int soma = somaDecrescente(s, 8);
    return confere(s, 8, soma < 11 ? 11 - soma : modulo11(soma));
}

bool BA(Digitos s)
{
    if (s.size() != 8 && s.size() != 9)
        return false;
    // The first digit (second one in the 9-digit form) picks the modulus.
    const char chave = s.size() == 8 ? s[0] : s[1];
    const int modulo = std::string_view("679").find(chave) != std::string_view::npos ? 11 : 10;
    const auto dvBA = [modulo](int soma) {
        const int resto = soma % modulo;
        if (modulo == 10)
            return resto == 0 ? 0 : 10 - resto;
        return resto < 2 ? 0 : 11 - resto;
    };
    // The last digit comes first, and takes part in the one before it.
    const std::size_t n = s.size() - 2;
    int somaSegundo = 0;
    int somaPrimeiro = 0;
    for (std::size_t i = 0; i < n; ++i) {
        somaSegundo += digito(s, i) * static_cast<int>(n + 1 - i);
        somaPrimeiro += digito(s, i) * static_cast<int>(n + 2 - i);
    }
    const int segundo = dvBA(somaSegundo);
    const int primeiro = dvBA(somaPrimeiro + segundo * 2);
    return confere(s, n, primeiro) && confere(s, n + 1, segundo);
}

// Every registration of the Distrito Federal begins with its code 07.
bool DF(Digitos s) { return s.starts_with("07") && trezeDigitosDoisDv(s); }

bool GO(Digitos s)
{
    // 10, 11 and 15 of old; 20 to 29 for the registrations issued since.
    if (s.size() != 9 || !(s.starts_with("10") || s.starts_with("11") || s.starts_with("15") || s[0] == '2'))
        return false;
    const long numero = valor(s, 8);
    // This one registration was issued with either digit.
    if (numero == 11094402)
        return s[8] == '0' || s[8] == '1';
    const int resto = somaDecrescente(s, 8) % 11;
    int dv = 11 - resto;
    if (resto == 0)
        dv = 0;
    else if (resto == 1)
        dv = numero >= 10103105 && numero <= 10119997 ? 1 : 0;
    return confere(s, 8, dv);
}

bool MA(Digitos s) { return s.starts_with("12") && noveDigitosModulo11(s); }

bool MT(Digitos s)
{
    // Ten digits and the check digit; shorter numbers are zeros on the left left out.
    if (s.size() < 9 || s.size() > 11)
        return false;
    std::string n(11 - s.size(), '0');
    n += s;
    return confere(n, 10, modulo11(somaPonderada(n, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool MS(Digitos s) { return (s.starts_with("28") || s.starts_with("50")) && noveDigitosModulo11(s); }

bool MG(Digitos s)
{
    if (s.size() != 13)
        return false;
    // First digit: a 0 goes after the 3-digit municipality code, weights 1, 2, 1, 2, ...
    // from the left, the digits of every product are added, and the check digit
    // takes that sum up to the next ten.
    std::string base(s.substr(0, 3));
    base += '0';
    base += s.substr(3, 8);
    int soma = 0;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const int produto = digito(base, i) * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    if (!confere(s, 11, (10 - soma % 10) % 10))
        return false;
    return confere(s, 12, modulo11(somaPonderada(s, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
}

// 15 of old; 75 for the registrations issued since 2024.
bool PA(Digitos s) { return (s.starts_with("15") || s.starts_with("75")) && noveDigitosModulo11(s); }

bool PR(Digitos s)
{
    return s.size() == 10
        && confere(s, 8, modulo11(somaPonderada(s, {3, 2, 7, 6, 5, 4, 3, 2})))
        && confere(s, 9, modulo11(somaPonderada(s, {4, 3, 2, 7, 6, 5, 4, 3, 2})));
}

bool PE(Digitos s)
{
    if (s.size() == 9) // current form: 7 digits and two check digits
        return confere(s, 7, modulo11(somaDecrescente(s, 7))) && confere(s, 8, modulo11(somaDecrescente(s, 8)));
    if (s.size() == 14) { // the old 14-digit form, still found on older partners
        int dv = 11 - somaPonderada(s, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (dv > 9)
            dv -= 10;
        return confere(s, 13, dv);
    }
    return false;
}

bool RJ(Digitos s) { return s.size() == 8 && confere(s, 7, modulo11(somaPonderada(s, {2, 7, 6, 5, 4, 3, 2}))); }

bool RN(Digitos s)
{
    if ((s.size() != 9 && s.size() != 10) || !s.starts_with("20"))
        return false;
    const std::size_t n = s.size() - 1;
    const int resto = somaDecrescente(s, n) * 10 % 11;
    return confere(s, n, resto == 10 ? 0 : resto);
}

bool RS(Digitos s) { return s.size() == 10 && confere(s, 9, modulo11(somaPonderada(s, {2, 9, 8, 7, 6, 5, 4, 3, 2}))); }

bool RO(Digitos s)
{
    int soma = 0;
    if (s.size() == 9) // old form: the 3-digit municipality code takes no part
        soma = somaPonderada(s.substr(3), {6, 5, 4, 3, 2});
    else if (s.size() == 14)
        soma = somaPonderada(s, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    else
        return false;
    int dv = 11 - soma % 11;
    if (dv >= 10)
        dv -= 10;
    return confere(s, s.size() - 1, dv);
}

bool RR(Digitos s)
{
    return s.size() == 9 && s.starts_with("24") && confere(s, 8, somaPonderada(s, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}

bool SC(Digitos s) { return noveDigitosModulo11(s); }

// São Paulo's digits are the last figure of the remainder itself.
int digitoSP(Digitos s) { return somaPonderada(s, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10; }

bool SP(Digitos s)
{
    return s.size() == 12 && confere(s, 8, digitoSP(s))
        && confere(s, 11, somaPonderada(s, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10);
}

// Rural producer: "P", 8 digits, the check digit, 3 digits of sequence.
bool produtorRuralSP(std::string_view s)
{
    return s.size() == 12 && soDigitos(s) && confere(s, 8, digitoSP(s));
}

bool TO(Digitos s)
{
    if (s.size() == 9)
        return confere(s, 8, modulo11(somaDecrescente(s, 8)));
    if (s.size() == 11) {
        // Old form: digits 3 and 4 give the kind of registration and take no part.
        const std::string_view tipo = s.substr(2, 2);
        if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99")
            return false;
        std::string base(s.substr(0, 2));
        base += s.substr(4, 6);
        return confere(s, 10, modulo11(somaDecrescente(base, 8)));
    }
    return false;
}

bool CE(Digitos s) { return noveDigitosModulo11(s); }
bool ES(Digitos s) { return noveDigitosModulo11(s); }
bool PB(Digitos s) { return noveDigitosModulo11(s); }
bool PI(Digitos s) { return noveDigitosModulo11(s); }
bool SE(Digitos s) { return noveDigitosModulo11(s); }

struct Regra {
    std::string_view uf;
    bool (*valida)(Digitos);
};

constexpr std::array<Regra, 27> regras{{
    {"AC", AC}, {"AL", AL}, {"AP", AP}, {"AM", AM}, {"BA", BA}, {"CE", CE}, {"DF", DF},
    {"ES", ES}, {"GO", GO}, {"MA", MA}, {"MT", MT}, {"MS", MS}, {"MG", MG}, {"PA", PA},
    {"PB", PB}, {"PR", PR}, {"PE", PE}, {"PI", PI}, {"RJ", RJ}, {"RN", RN}, {"RS", RS},
    {"RO", RO}, {"RR", RR}, {"SC", SC}, {"SP", SP}, {"SE", SE}, {"TO", TO},
}};

constexpr int valida = 0;
constexpr int naoValida = 1;

// Registrations and states read from fixed-width columns or typed by hand
// come with blanks around them.
std::string_view semBrancos(std::string_view s)
{
    constexpr std::string_view brancos = " \t\r\n";
    const auto inicio = s.find_first_not_of(brancos);
    if (inicio == std::string_view::npos)
        return {};
    return s.substr(inicio, s.find_last_not_of(brancos) - inicio + 1);
}

} // namespace

int ConsisteInscricaoEstadual(std::string_view numero, std::string_view uf)
{
    numero = semBrancos(numero);
    uf = semBrancos(uf);
    if (uf.size() != 2)
        return naoValida;
    std::string sigla(uf);
    for (char& c : sigla)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const auto regra = std::find_if(regras.begin(), regras.end(), [&](const Regra& r) { return r.uf == sigla; });
    if (regra == regras.end())
        return naoValida;

    // Callers strip only the dots; the other usual punctuation is dropped here.
    std::string texto;
    texto.reserve(numero.size());
    for (char c : numero)
        if (c != '.' && c != '-' && c != '/')
            texto += c;
    if (texto.empty())
        return naoValida;

    if (sigla == "SP" && texto.front() == 'P')
        return produtorRuralSP(std::string_view(texto).substr(1)) ? valida : naoValida;
    if (!soDigitos(texto))
        return naoValida;
    return regra->valida(texto) ? valida : naoValida;
}

} // namespace korva::platform::inscricao
