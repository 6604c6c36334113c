#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korva::billing {

// Signed fixed point with four decimals: the stored integer is the amount times 10 000.
class Currency {
public:
    constexpr Currency() = default;

    static constexpr Currency FromRaw(std::int64_t bruto) { Currency c; c.bruto_ = bruto; return c; }
    static constexpr Currency FromCents(std::int64_t centavos) { return FromRaw(centavos * 100); }
    // Rounds to the nearest ten-thousandth, halves away from zero.
    static Currency FromDouble(double valor);
    // "1234.56", "1234,56", "-0.5": digits with one optional decimal separator and
    // at most four decimals; empty when the text is no such number.
    static std::optional<Currency> Parse(std::string_view texto);

    constexpr std::int64_t Raw() const { return bruto_; }
    // The amount in whole cents, halves away from zero.
    constexpr std::int64_t Cents() const {
        return bruto_ >= 0 ? (bruto_ + 50) / 100 : -((-bruto_ + 50) / 100);
    }
    double ToDouble() const { return static_cast<double>(bruto_) / 10000.0; }

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr Currency operator+(Currency o) const { return FromRaw(bruto_ + o.bruto_); }
    constexpr Currency operator-(Currency o) const { return FromRaw(bruto_ - o.bruto_); }
    constexpr Currency operator-() const { return FromRaw(-bruto_); }

private:
    std::int64_t bruto_ = 0;
};

// "#,##0.00" with the Brazilian separators: 1234.5 gives "1.234,50".
std::string FormatarValor(Currency valor);

// Whole days since 30 December 1899 plus the time of day as the fraction; 0 is "not set".
using TDateTime = double;

inline constexpr TDateTime DataNaoInformada = 0.0;

TDateTime EncodeDate(int ano, unsigned mes, unsigned dia);
std::chrono::year_month_day DecodeDate(TDateTime data);
// "dd/mm/yyyy".
std::string FormatarData(TDateTime data);

// The source of "now" for the rules that read the clock; tests fix it.
using TcbRelogio = std::function<TDateTime()>;
// Local date and time of this computer.
TDateTime AgoraDoSistema();

// A text kept to at most N characters: a longer value is cut to its first N on store.
template <std::size_t N>
class TextoLimitado {
public:
    TextoLimitado() = default;
    TextoLimitado(std::string_view valor) { Guardar(valor); }        // NOLINT: stores like a text
    TextoLimitado(const char* valor) { Guardar(valor); }             // NOLINT
    TextoLimitado(const std::string& valor) { Guardar(valor); }      // NOLINT
    TextoLimitado& operator=(std::string_view valor) { Guardar(valor); return *this; }
    TextoLimitado& operator=(const char* valor) { Guardar(valor); return *this; }
    TextoLimitado& operator=(const std::string& valor) { Guardar(valor); return *this; }

    const std::string& str() const { return texto_; }
    operator const std::string&() const { return texto_; }             // NOLINT
    bool empty() const { return texto_.empty(); }
    bool operator==(std::string_view outro) const { return texto_ == outro; }

private:
    void Guardar(std::string_view valor);
    std::string texto_;
};

// First n characters of a UTF-8 text.
std::string_view PrimeirosCaracteres(std::string_view texto, std::size_t n);
// Number of characters of a UTF-8 text.
std::size_t TamanhoTexto(std::string_view texto);

template <std::size_t N>
void TextoLimitado<N>::Guardar(std::string_view valor) {
    texto_ = std::string(PrimeirosCaracteres(valor, N));
}

using TEstado = TextoLimitado<2>;
// A postal code keeps its digits when typed with its hyphen or dots ("01452-002"):
// cut as text it would lose its last digit. Any other text is kept (and cut) as
// it came, so that a letter in it is still refused where the code is written.
std::string DigitosDoCep(std::string_view valor);

class TCEP : public TextoLimitado<8> {
public:
    TCEP() = default;
    TCEP(std::string_view valor) : TextoLimitado<8>(DigitosDoCep(valor)) {}      // NOLINT: stores like a text
    TCEP(const char* valor) : TCEP(std::string_view(valor)) {}                     // NOLINT
    TCEP(const std::string& valor) : TCEP(std::string_view(valor)) {}              // NOLINT
    TCEP& operator=(std::string_view valor) { TextoLimitado<8>::operator=(DigitosDoCep(valor)); return *this; }
    TCEP& operator=(const char* valor) { return *this = std::string_view(valor); }
    TCEP& operator=(const std::string& valor) { return *this = std::string_view(valor); }
};

}  // namespace korva::billing
