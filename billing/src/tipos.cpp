/*
 * Converts money, dates and text between the forms the billing code stores and the forms it shows.
 * Money is an integer count of ten-thousandths, so 12,50 is held as 125000, and is shown with two
 * decimals. Dates are doubles whose whole part counts days and whose fraction is the time of day.
 * The text helpers count UTF-8 characters rather than bytes.
 */
#include "korva/billing/tipos.h"

#include <cmath>
#include <ctime>

#include "korva/billing/erros.h"

namespace korva::billing {

namespace {
// Day 0 of the count: 1 January 1900 encodes as 2. EncodeDate and DecodeDate must share it, or
// dates shift on a round trip.
constexpr std::chrono::sys_days kDiaZero = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30};

// Reads the sequence length from the lead byte's high bits: 0xC3 & 0xE0 is 0xC0, so "ã" takes 2
// bytes.
std::size_t TamanhoSequencia(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;  // a stray byte counts as one character
}
}  // namespace

// Each "%s" takes the next value. Once the values run out, further "%s" stay in the text as
// written, and surplus values are ignored.
std::string FormatarMensagem(std::string_view modelo, std::initializer_list<std::string_view> valores) {
    std::string saida;
    auto valor = valores.begin();
    for (std::size_t i = 0; i < modelo.size(); ++i) {
        if (modelo[i] == '%' && i + 1 < modelo.size() && modelo[i + 1] == 's' && valor != valores.end()) {
            saida += *valor++;
            ++i;
        } else {
            saida += modelo[i];
        }
    }
    return saida;
}

Currency Currency::FromDouble(double valor) {
    // llround rounds halves away from zero: 1.23456 becomes 12346.
    return FromRaw(static_cast<std::int64_t>(std::llround(valor * 10000.0)));
}

// Takes an optional sign, digits and one decimal mark, with no thousands separators. "-12,5" gives
// inteiro 12 and fracao 5, scaled to 5000, so the raw value is -125000. "1.234,56" is refused
// because the comma is left over.
std::optional<Currency> Currency::Parse(std::string_view texto) {
    bool negativo = false;
    std::size_t i = 0;
    if (i < texto.size() && (texto[i] == '-' || texto[i] == '+')) {
        negativo = texto[i] == '-';
        ++i;
    }
    std::int64_t inteiro = 0;
    int digitosInteiros = 0;
    for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) {
        if (++digitosInteiros > 14) return std::nullopt;  // beyond what four decimals in 64 bits hold
        inteiro = inteiro * 10 + (texto[i] - '0');
    }
    std::int64_t fracao = 0;
    int casas = 0;
    if (i < texto.size() && (texto[i] == '.' || texto[i] == ',')) {
        ++i;
        for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) {
            if (++casas > 4) return std::nullopt;
            fracao = fracao * 10 + (texto[i] - '0');
        }
    }
    // Digits on one side of the mark are enough: "5," and ",5" pass, a lone "-" does not.
    if (i != texto.size() || (digitosInteiros == 0 && casas == 0)) return std::nullopt;
    for (int c = casas; c < 4; ++c) fracao *= 10;
    const std::int64_t bruto = inteiro * 10000 + fracao;
    return FromRaw(negativo ? -bruto : bruto);
}

std::string FormatarValor(Currency valor) {
    const std::int64_t centavos = valor.Cents();
    const std::uint64_t absoluto = centavos < 0 ? static_cast<std::uint64_t>(-centavos)
                                                : static_cast<std::uint64_t>(centavos);
    const std::string inteiro = std::to_string(absoluto / 100);
    std::string saida = centavos < 0 ? "-" : "";
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        // A point goes in where the digits left are a multiple of three: 12345 gets one before the
        // 3, giving "12.345".
        if (i > 0 && (inteiro.size() - i) % 3 == 0) saida += '.';
        saida += inteiro[i];
    }
    const unsigned resto = static_cast<unsigned>(absoluto % 100);
    saida += ',';
    saida += static_cast<char>('0' + resto / 10);
    saida += static_cast<char>('0' + resto % 10);
    return saida;
}

TDateTime EncodeDate(int ano, unsigned mes, unsigned dia) {
    const std::chrono::year_month_day ymd{std::chrono::year{ano}, std::chrono::month{mes}, std::chrono::day{dia}};
    if (!ymd.ok()) {
        throw ErroConversao("Data inválida: " + std::to_string(dia) + "/" + std::to_string(mes) + "/" +
                            std::to_string(ano));
    }
    return static_cast<TDateTime>((std::chrono::sys_days{ymd} - kDiaZero).count());
}

std::chrono::year_month_day DecodeDate(TDateTime data) {
    // floor drops the time and also rounds down before day 0: -0.5 is 29 December 1899.
    const auto dias = static_cast<long long>(std::floor(data));
    return std::chrono::year_month_day{kDiaZero + std::chrono::days{dias}};
}

std::string FormatarData(TDateTime data) {
    const auto ymd = DecodeDate(data);
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02u/%02u/%04d", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    return texto;
}

TDateTime AgoraDoSistema() {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    const TDateTime dia = EncodeDate(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                     static_cast<unsigned>(local.tm_mday));
    // Seconds since midnight over 86400: 18:00 adds 0.75.
    return dia + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

// The result is a view into texto, so it is valid only while that text lives.
std::string_view PrimeirosCaracteres(std::string_view texto, std::size_t n) {
    std::size_t posicao = 0;
    for (std::size_t contados = 0; contados < n && posicao < texto.size(); ++contados) {
        posicao += TamanhoSequencia(static_cast<unsigned char>(texto[posicao]));
    }
    // A sequence cut off at the end can push posicao past the size.
    return texto.substr(0, std::min(posicao, texto.size()));
}

// "01310-100" gives "01310100". Any character besides digits, "-", "." and space returns the input
// unchanged.
std::string DigitosDoCep(std::string_view valor) {
    std::string digitos;
    for (const char c : valor) {
        if (c >= '0' && c <= '9') digitos += c;
        else if (c != '-' && c != '.' && c != ' ') return std::string(valor);
    }
    return digitos.empty() ? std::string(valor) : digitos;
}

std::size_t TamanhoTexto(std::string_view texto) {
    std::size_t contados = 0;
    for (std::size_t posicao = 0; posicao < texto.size(); ++contados) {
        posicao += TamanhoSequencia(static_cast<unsigned char>(texto[posicao]));
    }
    return contados;
}

}  // namespace korva::billing
