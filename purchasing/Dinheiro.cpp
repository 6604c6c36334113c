/*
 * Works out money exactly by turning each double into a base 10^9 decimal, multiplying and adding
 * without loss, and rounding once at the end. Inputs enter through deDouble, percentages become
 * factors through fator, and centavos turns the final decimal into whole cents. Rounding an
 * intermediate product would break the exactness, so the public functions call centavos last.
 */
#include "purchasing/Dinheiro.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace korva::purchasing::dinheiro {

namespace {

// An exact decimal: the digits as a whole number (base 10^9, lowest part
// first) and how many of them are decimals.
struct Decimal {
    bool negativo = false;
    std::vector<std::uint32_t> partes; // empty is zero
    // 1.25 is held as 125 with a scale of 2.
    int escala = 0;
};

constexpr std::uint32_t kBase = 1000000000u;

// Drops the zero parts at the top. comparaModulo relies on this when it compares lengths, and
// centavos when it takes no parts as zero.
void normaliza(Decimal& d)
{
    while (!d.partes.empty() && d.partes.back() == 0) d.partes.pop_back();
    if (d.partes.empty()) d.negativo = false;
}

// The shortest decimal that reads back as the double: 0.1 is 0.1, not the
// binary fraction nearest to it.
Decimal deDouble(double v)
{
    Decimal d;
    // Zero, infinity and NaN all come back as zero, so a caller cannot tell them apart.
    if (!std::isfinite(v) || v == 0) return d;
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return d;
    std::string digitos;
    for (const char* p = buf; p != r.ptr; ++p) {
        // The scale is the count of characters after the point: 12.345 gives 3.
        if (*p == '-') d.negativo = true;
        else if (*p == '.') d.escala = int(r.ptr - p - 1);
        else digitos += *p;
    }
    // Cuts groups of nine digits from the right, so the lowest part comes first: 12345678905
    // becomes 345678905 and then 12.
    for (auto fim = std::ptrdiff_t(digitos.size()); fim > 0; fim -= 9) {
        const std::ptrdiff_t inicio = fim > 9 ? fim - 9 : 0;
        d.partes.push_back(std::uint32_t(std::stoul(digitos.substr(size_t(inicio), size_t(fim - inicio)))));
    }
    normaliza(d);
    return d;
}

Decimal vezes(const Decimal& a, const Decimal& b)
{
    Decimal r;
    if (a.partes.empty() || b.partes.empty()) return r;
    std::vector<std::uint64_t> acc(a.partes.size() + b.partes.size() + 1, 0);
    for (size_t i = 0; i < a.partes.size(); ++i) {
        std::uint64_t vai = 0;
        for (size_t j = 0; j < b.partes.size(); ++j) {
            // Stays below 10^18 even with the largest parts, well within 64 bits.
            const std::uint64_t t = acc[i + j] + std::uint64_t(a.partes[i]) * b.partes[j] + vai;
            acc[i + j] = t % kBase;
            vai = t / kBase;
        }
        for (size_t k = i + b.partes.size(); vai; ++k) {
            const std::uint64_t t = acc[k] + vai;
            acc[k] = t % kBase;
            vai = t / kBase;
        }
    }
    r.partes.assign(acc.begin(), acc.end());
    r.negativo = a.negativo != b.negativo;
    r.escala = a.escala + b.escala;
    normaliza(r);
    return r;
}

// Multiplied by 10 as many times as it takes to reach the scale.
Decimal naEscala(Decimal d, int escala)
{
    for (; d.escala < escala; ++d.escala) {
        std::uint64_t vai = 0;
        for (auto& p : d.partes) {
            const std::uint64_t t = std::uint64_t(p) * 10 + vai;
            p = std::uint32_t(t % kBase);
            vai = t / kBase;
        }
        if (vai) d.partes.push_back(std::uint32_t(vai));
    }
    return d;
}

int comparaModulo(const Decimal& a, const Decimal& b) // same scale
{
    if (a.partes.size() != b.partes.size()) return a.partes.size() < b.partes.size() ? -1 : 1;
    for (size_t i = a.partes.size(); i-- > 0;)
        if (a.partes[i] != b.partes[i]) return a.partes[i] < b.partes[i] ? -1 : 1;
    return 0;
}

Decimal mais(Decimal a, Decimal b)
{
    const int escala = std::max(a.escala, b.escala);
    a = naEscala(std::move(a), escala);
    b = naEscala(std::move(b), escala);
    // With different signs the larger magnitude goes first, so the subtraction ends without a
    // borrow and the result takes its sign: 5 + (-8) becomes -(8 - 5).
    if (a.negativo != b.negativo && comparaModulo(a, b) < 0) std::swap(a, b);
    Decimal r;
    r.escala = escala;
    r.negativo = a.negativo;
    r.partes.resize(std::max(a.partes.size(), b.partes.size()) + 1, 0);
    std::int64_t vai = 0;
    for (size_t i = 0; i < r.partes.size(); ++i) {
        const std::int64_t x = i < a.partes.size() ? a.partes[i] : 0;
        const std::int64_t y = i < b.partes.size() ? b.partes[i] : 0;
        std::int64_t t = a.negativo == b.negativo ? x + y + vai : x - y + vai;
        vai = 0;
        if (t >= std::int64_t(kBase)) {
            t -= kBase;
            vai = 1;
        } else if (t < 0) {
            t += kBase;
            vai = -1;
        }
        r.partes[i] = std::uint32_t(t);
    }
    normaliza(r);
    return r;
}

// (100 + p) / 100 for a percentage p.
Decimal fator(double percentual)
{
    Decimal d = mais(deDouble(100), deDouble(percentual));
    // Moving the scale divides by 100 exactly: -10 gives 90, then 0.90.
    d.escala += 2;
    return d;
}

// To whole cents, halves to the even cent.
qint64 centavos(const Decimal& d)
{
    std::string digitos;
    for (size_t i = d.partes.size(); i-- > 0;) {
        std::string p = std::to_string(d.partes[i]);
        // Lower parts get their leading zeros back; without them the parts 1 and 5 would read as
        // 15 instead of 1000000005.
        if (i + 1 != d.partes.size()) p.insert(0, 9 - p.size(), '0');
        digitos += p;
    }
    if (digitos.empty()) return 0;
    qint64 r = 0;
    // 0.125 has scale 3, so one digit is cut: 12 remains, the 5 is an exact half and 12 is even,
    // giving 12. For 0.375, 37 is odd and becomes 38. A negative count, as for 7 with scale 0,
    // appends zeros: 700.
    const int cortar = d.escala - 2; // digits below the cent
    const std::ptrdiff_t inteiros = std::ptrdiff_t(digitos.size()) - std::max(cortar, 0);
    for (std::ptrdiff_t i = 0; i < inteiros; ++i) r = r * 10 + (digitos[size_t(i)] - '0');
    for (int i = cortar; i < 0; ++i) r *= 10;
    if (cortar > 0) {
        // The digits below the cent, padded with the zeros before them.
        std::string resto = digitos.substr(size_t(std::max<std::ptrdiff_t>(inteiros, 0)));
        // 0.0005 has the single digit 5 but two places to cut, so it becomes 05 and does not pass
        // for a half.
        resto.insert(0, size_t(cortar) - resto.size(), '0');
        const char primeiro = resto[0];
        const bool depois = resto.find_first_not_of('0', 1) != std::string::npos;
        if (primeiro > '5' || (primeiro == '5' && (depois || r % 2 != 0))) ++r;
    }
    return d.negativo ? -r : r;
}

} // namespace

qint64 Centavos(double valor) { return centavos(deDouble(valor)); }

double Arredonda(double valor) { return double(Centavos(valor)) / 100; }

double ValorItem(double quantidade, double unitario, double desconto, double promocional, double outros, double ipi,
                 double acrescimo)
{
    Decimal v = vezes(deDouble(quantidade), deDouble(unitario));
    // Discounts go in negated: 3 at 10.00 with 10 % off and 5 % IPI is 30 x 0.90 x 1.05 = 28.35.
    for (double p : {-desconto, -promocional, -outros, ipi, acrescimo}) v = vezes(v, fator(p));
    return double(centavos(v)) / 100;
}

double ValorOrdem(double somaItens, const double (&descontos)[6], double frete)
{
    Decimal t = deDouble(somaItens);
    // Each discount applies to what the previous one left; the freight is added afterwards, so it
    // is not discounted.
    for (double d : descontos) t = vezes(t, fator(-d));
    return double(centavos(mais(t, deDouble(frete)))) / 100;
}

} // namespace korva::purchasing::dinheiro
