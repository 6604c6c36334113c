// Check digits of CPF and CNPJ.
#include "platform/cpfcnpj/ValidaCpfCnpj.h"

#include <gtest/gtest.h>

using namespace korva::platform::cpfcnpj;

TEST(CpfCnpj, CheckDigits)
{
    struct Caso {
        const char* numero;
        bool cpf, cnpj, repetidos;
    } casos[] = {
        {"529.982.247-25", true, false, false},
        {"52998224725", true, false, false},
        {"529.982.247-24", false, false, false},  // last digit wrong
        {"529.982.247-15", false, false, false},  // first check digit wrong
        {"111.111.111-11", false, false, true},   // right check digits, one digit throughout
        {"000.000.000-00", false, false, true},
        {"5299822472", false, false, false},      // ten digits
        {"529.982.247-2a", false, false, false},  // a letter
        {"11.222.333/0001-81", false, true, false},
        {"11222333000181", false, true, false},
        {"11.222.333/0001-82", false, false, false},
        {"11.222.333/0001-91", false, false, false},
        {"99.999.999/9999-99", false, false, true},
        {"00.000.000/0000-00", false, false, true},  // right digits, but no CNPJ
        {"45.997.418/0009-00", false, true, false},  // both check digits from the remainder rule (< 2 gives 0)
        {"", false, false, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(CpfValido(c.numero), c.cpf) << c.numero;
        EXPECT_EQ(CnpjValido(c.numero), c.cnpj) << c.numero;
        EXPECT_EQ(DigitosRepetidos(c.numero), c.repetidos) << c.numero;
    }
}
