#pragma once

// Shared routines of the slip engine: the field formatter and the check digits that
// every bank rule and collection-file layout uses.

#include <string>
#include <string_view>

#include "korva/billing/tipos.h"

namespace korva::billing {

// Due-date factor of the bar code: days since 7 October 1997, restarting at 1000 after
// 9999 (from 22 February 2025). A date that is not set gives "0"; earlier dates give
// the negative day count, which no bar code accepts.
std::string CalcularFatorVencimento(TDateTime data);
// The same as a number.
long long FatorVencimento(TDateTime data);

// Field text of exactly `largura` characters: upper-cased, trimmed, accents folded,
// other characters blanked; left-aligned cuts on the right, right-aligned keeps the
// last characters. A fill that is neither a digit nor an ASCII letter becomes a blank.
std::string Formatar(std::string_view texto, int largura, bool alinharEsquerda, char preenchimento);
// Appends the formatted field to `destino` (the bank rules compose fields this way).
void AcrescentarFormatado(std::string& destino, std::string_view texto, int largura,
                          bool alinharEsquerda, char preenchimento);
// Writes the formatted field, exactly `largura` characters, from `destino` on.
void FormatarEm(char* destino, std::string_view texto, int largura, bool alinharEsquerda, char preenchimento);

// Weights 2,1,2,1... from the right, digits of the products added.
std::string Modulo10(std::string_view digitos);
// The same digit as a number.
int DigitoModulo10(std::string_view digitos);
// Weights 2..base from the right; with `resto` the remainder itself ("0" to "10"),
// otherwise 11 - remainder, "0" when that exceeds 9.
std::string Modulo11(std::string_view digitos, int base = 9, bool resto = false);
std::string Modulo11Peso9(std::string_view digitos);
// As Modulo11, but without `resto` a remainder 0 gives "1" and 1 gives "0".
std::string Modulo11ZeroUm(std::string_view digitos, int base = 9, bool resto = false);
// Weighted from the left by 0,1,9,7,3,1,9,7,3...; the sum modulo 10. At most 21 digits.
std::string Modulo10Pesos1973(std::string_view digitos);

// Weighted sums the routines share (also for the few rules that need the number).
int RestoModulo11(std::string_view digitos, int base);

std::string RemoverZerosEsquerda(std::string_view texto);

// Edit-mask formatting: "mask;keepLiterals;blank", '#', '0', '9', 'A', 'L', 'C'... are
// places, '\' makes the next character a literal, a leading '!' aligns right.
std::string FormatarMascara(std::string_view mascara, std::string_view texto);

// A CPF or CNPJ as printed: the number without the punctuation it was typed with (".",
// "-", "/", blanks) laid into its mask ("123.456.789-09", "12.345.678/0001-95"). A CNPJ
// of 14 digits and upper-case letters (the alphanumeric CNPJ, letters typed in lower case
// upper-cased) is laid the same way ("12.ABC.345/01DE-35"); a number with any other
// character, or a lettered one of another length, prints as typed.
std::string FormatarCPF(std::string_view numero);
std::string FormatarCNPJ(std::string_view numero);

// The text without leading and trailing blanks (and control characters).
inline std::string_view Aparar(std::string_view texto) {
    const auto branco = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t inicio = 0;
    std::size_t fim = texto.size();
    while (inicio < fim && branco(texto[inicio])) ++inicio;
    while (fim > inicio && branco(texto[fim - 1])) --fim;
    return texto.substr(inicio, fim - inicio);
}

}  // namespace korva::billing
