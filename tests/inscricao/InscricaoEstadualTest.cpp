#include "platform/inscricao/InscricaoEstadual.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using korva::platform::inscricao::ConsisteInscricaoEstadual;

constexpr int kValida = 0;
constexpr int kNaoValida = 1;

struct Caso {
    const char* uf;
    const char* numero;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.uf << " " << c.numero; }

std::string nomeDoCaso(const testing::TestParamInfo<Caso>& info)
{
    return std::string(info.param.uf) + "_" + std::to_string(info.index);
}

// The states' and SINTEGRA's own examples, written as they publish them. Numbers
// made up here to reach a branch of a rule carry the hand computation of their digits.
const Caso validas[] = {
    {"AC", "01.004.823/001-12"},
    {"AL", "24000004-8"},
    {"AL", "243000006"}, // rural producer: (2*9+4*8+3*7) * 10 = 710; 710 % 11 = 6
    {"AL", "248000004"}, // micro-business: (18+32+8*7) * 10 = 1060; 1060 % 11 = 4
    {"AP", "03.012.345-9"},
    {"AP", "030000080"}, // first range, p = 5: 5 + 24 + 8*2 = 45; 11 - 45 % 11 = 10, gives 0
    {"AP", "030170007"}, // first range ends: 5 + 24+6+35 = 70; 11 - 70 % 11 = 7
    {"AP", "030170011"}, // second range starts, p = 9: 9 + 24+6+35+2 = 76; 11 - 76 % 11 = 1
    {"AP", "030170071"}, // p = 9: 9 + 24+6+35+14 = 88; 11 - 0 = 11, gives d = 1
    {"AP", "030190225"}, // second range ends: 9 + 24+6+45+6+4 = 94; 11 - 94 % 11 = 5
    {"AP", "030190231"}, // third range starts, p = 0: 24+6+45+6+6 = 87; 11 - 87 % 11 = 1
    {"AP", "030190290"}, // p = 0: 24+6+45+6+18 = 99; 11 - 0 = 11, gives d = 0
    {"AM", "041458710"}, // 4*8+1*7+4*6+5*5+8*4+7*3+1*2 = 143; 143 % 11 = 0, gives 0
    {"AM", "999999990"}, // 9*44 = 396; 396 % 11 = 0, gives 0
    {"AM", "000000019"}, // sum 1*2 = 2 is below 11: digit 11 - 2 = 9
    {"BA", "123456-63"},
    {"BA", "612345-57"},
    {"BA", "1000003-06"},
    // 8 digits led by 8, modulus 10: second 8*7+1*6+2*5+3*4+4*3+5*2 = 106, 10 - 6 = 4;
    // first 8*8+1*7+2*6+3*5+4*4+5*3 + 4*2 = 137, 10 - 7 = 3
    {"BA", "81234534"},
    // 9 digits, second digit 9, modulus 11: second 0987654 by weights 8..2 = 193, 11 - 6 = 5;
    // first by 9..3 = 232 + 5*2 = 242, remainder 0 gives 0
    {"BA", "0987654-05"},
    // 9 digits led by 1 but second digit 7, so modulus 11: second 1712345 by 8..2 = 107,
    // 11 - 8 = 3; first by 9..3 = 130 + 3*2 = 136, 11 - 4 = 7
    {"BA", "1712345-73"},
    {"CE", "06000001-5"},
    {"DF", "07.300001.001-09"},
    {"ES", "99999999-0"},
    {"GO", "10.987.654-7"},
    {"GO", "110000005"},   // 1*9+1*8 = 17; 11 - 17 % 11 = 5
    {"GO", "150000006"},   // 1*9+5*8 = 49; 11 - 49 % 11 = 6
    {"GO", "10.103.105-1"}, // first of the range: 9+7+15+4+10 = 45, remainder 1 inside the range gives 1
    {"GO", "10.119.997-1"}, // last of the range: 9+7+6+45+36+27+14 = 144, remainder 1 gives 1
    {"GO", "10.103.086-0"}, // just below: 9+7+15+24+12 = 67, remainder 1 outside the range gives 0
    {"GO", "10.120.003-0"}, // just above: 9+7+12+6 = 34, remainder 1 outside the range gives 0
    {"GO", "11.094.402-0"},
    {"GO", "11.094.402-1"},
    {"MA", "12000038-5"},
    {"MT", "0013000001-9"},
    {"MT", "13.000.001-9"}, // the same registration without its leading zeros
    {"MS", "28.346.887-4"}, // 18+64+21+24+30+32+24+14 = 227; 11 - 227 % 11 = 4
    {"MS", "50.123.456-0"}, // 45+0+7+12+15+16+15+12 = 122; remainder 1 gives 0
    {"MG", "062.307.904/0081"},
    // 31700123400 -> 317000123400 by weights 1,2,1,2...: 3+2+7+0+0+0+1+4+3+8+0+0 = 28, first 2;
    // 317001234002 by 3,2,11,10,9..2: 9+2+77+8+14+18+20+4 = 152, 11 - 152 % 11 = 2
    {"MG", "317.001.234/0022"},
    {"PA", "15-999999-5"},
    {"PB", "06000001-5"},
    {"PR", "123.45678-50"},
    {"PE", "0321418-40"},
    {"PE", "18.1.001.0000004-9"},
    // old form: 5+32+3+9+6 = 55, remainder 0: 11 - 0 = 11, less 10 gives 1
    {"PE", "18.1.001.0000003-1"},
    // old form: 5+32+3+9+9*2 = 67, remainder 1: 11 - 1 = 10, less 10 gives 0
    {"PE", "18.1.001.0000009-0"},
    {"PI", "01234567-9"},
    {"RJ", "99.999.99-3"},
    {"RN", "20.040.040-1"},
    {"RN", "20.0.040.040-0"},
    {"RS", "224/3658792"},
    {"RO", "101.62521-3"},
    {"RO", "0000000062521-3"},
    {"RO", "101.62500-1"}, // 6*6+2*5+5*4 = 66, remainder 0: 11 - 0 = 11, less 10 gives 1
    {"RO", "0000000062500-1"}, // the same sum in the new form
    {"RO", "101.62506-0"}, // 36+10+20+0+6*2 = 78, remainder 1: 11 - 1 = 10, less 10 gives 0
    {"RR", "24006628-1"},
    {"RR", "24001755-6"},
    {"RR", "24003429-0"},
    {"RR", "24001360-3"},
    {"RR", "24008266-8"},
    {"RR", "24006153-6"},
    {"RR", "24007356-2"},
    {"RR", "24005467-4"},
    {"RR", "24004145-5"},
    {"RR", "24001340-7"},
    {"SC", "251.040.852"},
    {"SP", "110.042.490.114"},
    {"SP", "P-01100424.3/002"},
    {"SE", "27123456-3"},
    {"TO", "29010227836"},
    {"TO", "29990227836"}, // kind 99: the same digits count, so the same check digit
    {"TO", "29.022.783-6"}, // 9-digit form: 18+72+0+12+10+28+24+6 = 170; 11 - 170 % 11 = 6
};

const Caso naoValidas[] = {
    {"AC", "01.004.823/001-13"},  // second check digit
    {"AC", "01.004.823/001-02"},  // first check digit
    {"AC", "01.004.823/001-1"},   // 12 digits
    {"AC", "02.004.823/001-94"},  // digits right, but not led by 01
    {"AL", "24000004-9"},
    {"AL", "24000004"},
    {"AL", "250000040"},          // not led by 24
    {"AL", "241000041"},          // no kind of business 1
    {"AP", "03.012.345-8"},
    {"AP", "03.012.345"},
    {"AP", "040123456"},          // not led by 03
    {"AP", "030170015"},          // second-range number computed as the first range
    {"AP", "030190233"},          // third-range number computed as the second range
    {"AM", "999999991"},
    {"AM", "99999999"},
    {"AM", "000000000"},          // sum 0 gives 11, which is no digit
    {"BA", "123456-64"},          // second check digit
    {"BA", "123456-73"},          // first check digit
    {"BA", "612345-18"},          // led by 6 but computed with modulus 10
    {"BA", "123456-10"},          // led by 1 but computed with modulus 11
    {"BA", "1712345-43"},         // 9 digits: the second digit picks the modulus, not the first
    {"BA", "1234566"},
    {"BA", "1000003-060"},
    {"CE", "06000001-6"},
    {"CE", "06000001"},
    {"DF", "07.300001.001-08"},
    {"DF", "07.300001.001-19"},
    {"DF", "07.300001.001-0"},
    {"ES", "99999999-1"},
    {"ES", "99999999-00"},
    {"GO", "10.987.654-8"},
    {"GO", "10.987.654"},
    {"GO", "12.000.000-8"},       // digits right, but 12 is no prefix of the state
    {"GO", "16.987.654-3"},
    {"GO", "10.103.105-0"},       // inside the range remainder 1 gives 1
    {"GO", "10.103.086-1"},       // outside it gives 0
    {"GO", "11.094.402-2"},
    {"MA", "12000038-6"},
    {"MA", "12000038"},
    {"MA", "13000038-8"},
    {"MT", "0013000001-8"},
    {"MT", "0013000001-90"},      // 12 digits
    {"MS", "28.346.887-5"},
    {"MS", "28.346.887"},
    {"MS", "29.346.887-7"},
    {"MG", "062.307.904/0082"},   // second check digit
    {"MG", "062.307.904/0091"},   // first check digit
    {"MG", "062.307.904/008"},
    {"PA", "15-999999-6"},
    {"PA", "15-999999"},
    {"PA", "16-999999-8"},
    {"PB", "06000001-6"},
    {"PB", "06000001-50"},
    {"PR", "123.45678-51"},
    {"PR", "123.45678-40"},
    {"PR", "123.45678-5"},
    {"PE", "0321418-41"},
    {"PE", "0321418-30"},
    {"PE", "18.1.001.0000004-8"},
    {"PE", "0321418-400"},        // 10 digits: neither form
    {"PE", "18.1.001.0000004"},   // 13 digits
    {"PI", "01234567-8"},
    {"PI", "01234567"},
    {"RJ", "99.999.99-4"},
    {"RJ", "99.999.99-30"},
    {"RN", "20.040.040-2"},
    {"RN", "20.0.040.040-1"},
    {"RN", "20.040.040"},
    {"RN", "21.040.040-4"},
    {"RS", "224/3658793"},
    {"RS", "224/365879"},
    {"RO", "101.62521-4"},
    {"RO", "0000000062521-4"},
    {"RO", "101.6252-1"},
    {"RO", "000000062521-3"},     // 13 digits
    {"RR", "24006628-2"},
    {"RR", "24006628"},
    {"RR", "25006628-3"},
    {"SC", "251.040.853"},
    {"SC", "251.040.85"},
    {"SP", "110.042.490.115"},    // second check digit
    {"SP", "110.042.491.114"},    // first check digit
    {"SP", "110.042.490.11"},
    {"SP", "P-01100424.4/002"},
    {"SP", "P-01100424.3/00"},
    {"SP", "P-01100424.3/0021"},
    {"SP", "P"},
    {"SE", "27123456-4"},
    {"SE", "27123456"},
    {"TO", "29010227837"},
    {"TO", "29040227836"},        // 04 is no kind of registration
    {"TO", "2901022783"},
    {"TO", "29.022.783-7"},
};

class Valida : public testing::TestWithParam<Caso> {};
class NaoValida : public testing::TestWithParam<Caso> {};

TEST_P(Valida, PassaNaRegraDoEstado)
{
    EXPECT_EQ(ConsisteInscricaoEstadual(GetParam().numero, GetParam().uf), kValida);
}

TEST_P(NaoValida, RecusadaPelaRegraDoEstado)
{
    EXPECT_EQ(ConsisteInscricaoEstadual(GetParam().numero, GetParam().uf), kNaoValida);
}

INSTANTIATE_TEST_SUITE_P(Exemplos, Valida, testing::ValuesIn(validas), nomeDoCaso);
INSTANTIATE_TEST_SUITE_P(Exemplos, NaoValida, testing::ValuesIn(naoValidas), nomeDoCaso);

// The leading digits each state issues today: every prefix with its right check
// digit and with a wrong one, and prefixes outside the state's with right digits.
TEST(Prefixos, OsQueOEstadoEmiteHoje)
{
    struct Prefixo {
        const char* uf;
        const char* numero;
        int esperado;
    };
    const Prefixo casos[] = {
        {"GO", "20.123.456-4", kValida}, {"GO", "20.123.456-5", kNaoValida},
        {"GO", "21.123.456-7", kValida}, {"GO", "21.123.456-8", kNaoValida},
        {"GO", "22.123.456-0", kValida}, {"GO", "22.123.456-1", kNaoValida},
        {"GO", "23.123.456-2", kValida}, {"GO", "23.123.456-3", kNaoValida},
        {"GO", "24.123.456-5", kValida}, {"GO", "24.123.456-6", kNaoValida},
        {"GO", "25.123.456-8", kValida}, {"GO", "25.123.456-9", kNaoValida},
        {"GO", "26.123.456-0", kValida}, {"GO", "26.123.456-1", kNaoValida},
        {"GO", "27.123.456-3", kValida}, {"GO", "27.123.456-4", kNaoValida},
        {"GO", "28.123.456-6", kValida}, {"GO", "28.123.456-7", kNaoValida},
        {"GO", "29.123.456-9", kValida}, {"GO", "29.123.456-0", kNaoValida},
        {"GO", "10.987.654-7", kValida}, {"GO", "15.000.000-6", kValida},
        {"GO", "19.123.456-7", kNaoValida}, // right digit, no prefix of the state
        {"GO", "30.123.456-6", kNaoValida},
        {"GO", "12.123.456-8", kNaoValida},
        {"PA", "75.123.456-7", kValida},    {"PA", "75.123.456-8", kNaoValida},
        {"PA", "75.000.001-5", kValida},    {"PA", "75.000.001-4", kNaoValida},
        {"PA", "15.123.456-6", kValida},    {"PA", "15.123.456-7", kNaoValida},
        {"PA", "76.123.456-0", kNaoValida}, {"PA", "74.123.456-4", kNaoValida},
        {"PA", "05.123.456-4", kNaoValida},
        {"DF", "07.300001.001-09", kValida}, {"DF", "07.300001.001-08", kNaoValida},
        {"DF", "07.412345.678-23", kValida}, {"DF", "07.412345.678-24", kNaoValida},
        {"DF", "08.300001.001-72", kNaoValida}, // right digits, not led by 07
        {"DF", "17.300001.001-63", kNaoValida},
        {"DF", "00.300001.001-98", kNaoValida},
    };
    for (const Prefixo& c : casos)
        EXPECT_EQ(ConsisteInscricaoEstadual(c.numero, c.uf), c.esperado) << c.uf << " " << c.numero;
}

TEST(Entrada, PontuacaoIgnoradaOutrosCaracteresNao)
{
    EXPECT_EQ(ConsisteInscricaoEstadual("110042490114", "SP"), kValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110042490-114", "SP"), kValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110/042/490-114", "SP"), kValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("P011004243002", "SP"), kValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("11004249011A", "SP"), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110,042,490,114", "SP"), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("", "SP"), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual(".-/", "SP"), kNaoValida);
    // Blanks around the number or the state are no part of them; inside they are.
    EXPECT_EQ(ConsisteInscricaoEstadual("  110.042.490.114 ", "SP"), kValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("\t20.123.456-4\r\n", " go "), kValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110.042 490.114", "SP"), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("   ", "SP"), kNaoValida);
}

TEST(Entrada, SoSaoPauloTemProdutorRuralComP)
{
    EXPECT_EQ(ConsisteInscricaoEstadual("P-01100424.3/002", "MG"), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("P999999990", "ES"), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110042490114P", "SP"), kNaoValida);
}

TEST(Entrada, SiglaSemDiferencaDeCaixa)
{
    EXPECT_EQ(ConsisteInscricaoEstadual("110.042.490.114", "sp"), kValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110.042.490.114", "Sp"), kValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("062.307.904/0081", "mg"), kValida);
}

TEST(Entrada, EstadoDesconhecidoNaoValida)
{
    EXPECT_EQ(ConsisteInscricaoEstadual("110.042.490.114", "XX"), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110.042.490.114", "EX"), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110.042.490.114", ""), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110.042.490.114", "S"), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110.042.490.114", "SPX"), kNaoValida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110.042.490.114", "S P"), kNaoValida);
}

// The exemption is recognised by the caller for the exact word; any other
// spelling reaches the checker and is not a registration number.
TEST(Entrada, IsentoNaoEhNumero)
{
    for (const char* uf : {"SP", "MG", "RS"}) {
        EXPECT_EQ(ConsisteInscricaoEstadual("ISENTO", uf), kNaoValida) << uf;
        EXPECT_EQ(ConsisteInscricaoEstadual("isento", uf), kNaoValida) << uf;
        EXPECT_EQ(ConsisteInscricaoEstadual("Isento", uf), kNaoValida) << uf;
    }
}

} // namespace
