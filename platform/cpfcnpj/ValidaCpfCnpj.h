#pragma once

// Check digits of the Brazilian taxpayer numbers (modulus 11): CPF for
// natural persons, CNPJ for legal persons. Punctuation (".", "-", "/" and
// blanks) is ignored; any other character, a wrong length or one character
// repeated throughout makes the number not valid. A CNPJ is numeric or, as
// issued since July 2026, alphanumeric: twelve characters of 0-9 and A-Z (a
// lower-case letter counts as its capital) and two numeric check digits,
// each character weighing its code less 48.

#include <string>
#include <string_view>

namespace korva::platform::cpfcnpj {

// Eleven digits, not all alike, whose last two are the CPF's check digits.
bool CpfValido(std::string_view cpf);
// Fourteen characters, not all alike, whose last two are the CNPJ's check digits.
bool CnpjValido(std::string_view cnpj);
// The characters are right but every one is the same ("11111111111").
bool DigitosRepetidos(std::string_view numero);

// The number as it is compared and keyed: punctuation dropped, small letters
// as capitals, every other character kept ("12.abc.345/01DE-35" gives
// "12ABC34501DE35"); the database's korva.cnpj_sem_pontuacao does the same.
std::string SemPontuacao(std::string_view numero);
// The two texts are one number by that rule (neither empty).
bool MesmoNumero(std::string_view a, std::string_view b);

// The number as it is shown and printed, stored punctuated or bare; a text
// of another shape comes back as it is. The database's korva.formata_cnpj and
// korva.formata_cpf do the same.
// A CNPJ's shape (twelve of 0-9 and A-Z, two digits): "12.ABC.345/01DE-35".
std::string FormataCnpj(std::string_view numero);
// Eleven digits: "529.982.247-25".
std::string FormataCpf(std::string_view numero);
// A column that holds either: punctuated as the shape it has.
std::string FormataCpfCnpj(std::string_view numero);

} // namespace korva::platform::cpfcnpj
