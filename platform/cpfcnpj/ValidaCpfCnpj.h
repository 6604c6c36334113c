#pragma once

// Check digits of the Brazilian taxpayer numbers (modulus 11): CPF for
// natural persons, CNPJ for legal persons. Punctuation (".", "-", "/" and
// blanks) is ignored; any other character, a wrong count of digits or one
// digit repeated throughout makes the number not valid.

#include <string_view>

namespace korva::platform::cpfcnpj {

// Eleven digits whose last two are the CPF's check digits.
bool CpfValido(std::string_view cpf);
// Fourteen digits whose last two are the CNPJ's check digits.
bool CnpjValido(std::string_view cnpj);
// The digits are right but every digit is the same ("11111111111").
bool DigitosRepetidos(std::string_view numero);

} // namespace korva::platform::cpfcnpj
