#pragma once

// What a currency edit keeps beside its text (properties of the edit): the
// value the text was made from, so that showing it in fewer decimals never
// changes it, and the display format of the field it is bound to.
namespace korva::platform::ui {

inline constexpr const char* kValorExato = "korvaValorExato";
inline constexpr const char* kTextoDoValorExato = "korvaTextoDoValorExato";
inline constexpr const char* kFormatoDoCampo = "korvaFormatoDoCampo";
// The decimal places the bound column keeps (absent or -1: it does not say).
inline constexpr const char* kCasasDoCampo = "korvaCasasDoCampo";

} // namespace korva::platform::ui
