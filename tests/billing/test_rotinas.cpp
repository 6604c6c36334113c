// The shared routines: the field formatter, the check digits, the due-date factor, the
// zero stripper and the mask formatter.

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "korva/billing/erros.h"
#include "korva/billing/rotinas.h"

namespace korva::billing {
namespace {

TEST(Formatar, Tabela) {
    struct Caso {
        const char* texto;
        int largura;
        bool esquerda;
        char preenchimento;
        const char* esperado;
    };
    const Caso casos[] = {
        {"ação", 6, true, '0', "ACAO00"},
        {"12345", 3, false, '0', "345"},
        {"12345", 3, true, '0', "123"},
        {"7", 3, false, 'x', "XX7"},           // the fill is upper-cased too
        {"7", 3, false, '*', "  7"},           // a fill that is no digit or letter is a blank
        {"1", 3, false, '0', "001"},
        {"", 4, false, '0', "0000"},
        {"  ab  ", 4, true, ' ', "AB  "},      // trimmed before it is laid
        {"abc", 5, false, ' ', "  ABC"},
        {"ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜ", 24, true, ' ', "AAAAACEEEEIIIINOOOOOUUUU"},
        {"àçõüñ", 5, true, ' ', "ACOUN"},
        {"ÅÆØÝß", 5, true, '0', "     "},      // other accented letters are blanked, not folded
        {"é?x", 3, true, '0', "E X"},          // the question mark is not allowed
        {"a\tb", 3, true, ' ', "A B"},
        {"\xff" "1", 2, true, ' ', " 1"},      // a stray byte is one blank
        {"`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>", 31, true, ' ', "`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>"},
        {"abc", 0, true, ' ', ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Formatar(c.texto, c.largura, c.esquerda, c.preenchimento), c.esperado)
            << '"' << c.texto << "\" " << c.largura;
    }
    const std::string longo = std::string(150, 'a') + "xyz";
    EXPECT_EQ(Formatar(longo, 4, false, '0'), "AXYZ");
    EXPECT_EQ(Formatar(longo, 2, true, '0'), "AA");
}

// Long texts are laid several characters at a time: each character must still come out
// as it does alone, wherever it falls in a run, after an accented letter too.
TEST(Formatar, CadaCaractereEmTextoLongo) {
    const auto campo = [](char c) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return c;
        if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
        if (c != '\0' && std::string_view("`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<> ").find(c) != std::string_view::npos) {
            return c;
        }
        return ' ';
    };
    const std::string base = "abcdefghijklmnopqrstuvwx";
    for (int c = 1; c < 128; ++c) {
        for (std::size_t k = 1; k + 1 < base.size(); ++k) {
            std::string texto = base;
            texto[k] = static_cast<char>(c);
            std::string esperado;
            for (char x : texto) esperado += campo(x);
            const int n = static_cast<int>(texto.size());
            EXPECT_EQ(Formatar(texto, n, true, ' '), esperado) << c << " em " << k;
            EXPECT_EQ(Formatar(texto, n, false, ' '), esperado) << c << " em " << k;
            EXPECT_EQ(Formatar("é" + texto, n + 1, true, ' '), "E" + esperado) << c << " em " << k;
            EXPECT_EQ(Formatar(texto + "ç" + texto, 2 * n + 1, true, ' '), esperado + "C" + esperado)
                << c << " em " << k;
        }
    }
}

TEST(Modulo10, Tabela) {
    const std::pair<const char*, const char*> casos[] = {
        {"", "0"},         {"0", "0"},          {"8", "3"},          {"19", "0"},  // sum a multiple of 10
        {"237912340", "5"}, {"9000000000", "1"}, {"0101234560", "7"},
        {"123456789012345678901234567890", "9"},
    };
    for (const auto& [digitos, dv] : casos) EXPECT_EQ(Modulo10(digitos), dv) << digitos;
}

TEST(Modulo11, Tabela) {
    struct Caso {
        const char* digitos;
        int base;
        bool resto;
        const char* esperado;
    };
    const Caso casos[] = {
        {"237", 9, false, "2"},  {"001", 9, false, "9"},
        {"104", 9, false, "0"},  // remainder 1
        {"14", 9, false, "0"},   // remainder 0
        {"341", 9, false, "7"},  {"1234", 7, false, "3"},
        {"0900000000001", 7, false, "1"}, {"0900000000001", 7, true, "10"},
        {"14", 9, true, "0"},    {"6", 9, true, "1"},
        {"1234567890", 10, false, "7"},  // weights up to 10
        {"98765432109876", 10, true, "9"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Modulo11(c.digitos, c.base, c.resto), c.esperado) << c.digitos << " base " << c.base;
    }
    EXPECT_EQ(Modulo11Peso9("237"), "2");
    EXPECT_EQ(Modulo11Peso9("104"), "0");
}

// The sums as the rules define them, digit by digit from the right, against the routines over
// every length up to past the longest they lay out at once and every base up to past the
// largest, digits drawn from a fixed sequence.
TEST(DigitosDeControle, IguaisASomaDigitoADigito) {
    std::uint32_t semente = 12345;
    auto proximo = [&] { return semente = semente * 1103515245u + 12345u; };
    for (std::size_t n = 0; n <= 70; ++n) {
        std::string digitos;
        for (std::size_t i = 0; i < n; ++i) digitos += static_cast<char>('0' + (proximo() >> 16) % 10);
        int soma10 = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const int d = (digitos[n - 1 - i] - '0') * (i % 2 == 0 ? 2 : 1);
            soma10 += d / 10 + d % 10;
        }
        EXPECT_EQ(Modulo10(digitos), std::to_string((10 - soma10 % 10) % 10)) << digitos;
        for (int base = 2; base <= 18; ++base) {
            int soma11 = 0;
            for (std::size_t i = 0; i < n; ++i) soma11 += (digitos[n - 1 - i] - '0') * (2 + static_cast<int>(i) % (base - 1));
            EXPECT_EQ(Modulo11(digitos, base, true), std::to_string(soma11 % 11)) << digitos << " base " << base;
        }
    }
    // A character that is no digit, past the first eight, is still refused.
    EXPECT_THROW(Modulo10("12345678901234567890123x5"), ErroConversao);
    EXPECT_THROW(Modulo11("1234567890123456789012345678901234567890 23", 9, false), ErroConversao);
}

TEST(Modulo11ZeroUm, RestosZeroEUmTrocados) {
    EXPECT_EQ(Modulo11ZeroUm("14", 9, false), "1");  // remainder 0
    EXPECT_EQ(Modulo11ZeroUm("6", 9, false), "0");   // remainder 1
    EXPECT_EQ(Modulo11ZeroUm("237", 9, false), "2");
    EXPECT_EQ(Modulo11ZeroUm("12345678", 9, false), "9");
    EXPECT_EQ(Modulo11ZeroUm("14", 9, true), "0");
    EXPECT_EQ(Modulo11ZeroUm("6", 9, true), "1");
}

TEST(Modulo10Pesos1973, Tabela) {
    EXPECT_EQ(Modulo10Pesos1973(""), "0");
    EXPECT_EQ(Modulo10Pesos1973("1"), "0");  // the first weight is 0
    EXPECT_EQ(Modulo10Pesos1973("01"), "1");
    EXPECT_EQ(Modulo10Pesos1973("12"), "2");
    EXPECT_EQ(Modulo10Pesos1973("000000000000000000009"), "7");
    EXPECT_EQ(Modulo10Pesos1973("123456789012345678901"), "0");
    EXPECT_THROW(Modulo10Pesos1973("1234567890123456789012"), ErroCobranca);
}

TEST(DigitosDeControle, CaractereQueNaoEDigito) {
    for (const char* texto : {"12A4", " 1", "-1", "1.0"}) {
        EXPECT_THROW(Modulo10(texto), ErroConversao) << texto;
        EXPECT_THROW(Modulo11(texto, 9, false), ErroConversao) << texto;
        EXPECT_THROW(Modulo11ZeroUm(texto, 9, false), ErroConversao) << texto;
        EXPECT_THROW(Modulo10Pesos1973(texto), ErroConversao) << texto;
    }
    try {
        Modulo11("12A4", 9, false);
    } catch (const ErroConversao& e) {
        EXPECT_STREQ(e.what(), "'A' não é um valor inteiro válido (em \"12A4\")");
    }
}

// Since 22 February 2025 the factor restarts at 1000 every 9000 days.
TEST(CalcularFatorVencimento, Tabela) {
    struct Caso {
        int ano;
        unsigned mes, dia;
        const char* fator;
    };
    const Caso casos[] = {
        {1997, 10, 7, "0"},    {2000, 7, 3, "1000"},  {2010, 1, 1, "4469"},
        {2025, 2, 21, "9999"}, {2025, 2, 22, "1000"}, {2025, 2, 23, "1001"},
        {2025, 3, 15, "1021"}, {2049, 10, 13, "9999"}, {2049, 10, 14, "1000"},
        {1997, 10, 6, "-1"},  // earlier dates have no factor; the bar code refuses them
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(CalcularFatorVencimento(EncodeDate(c.ano, c.mes, c.dia)), c.fator)
            << c.dia << "/" << c.mes << "/" << c.ano;
    }
    EXPECT_EQ(CalcularFatorVencimento(0), "0");  // no due date
    EXPECT_EQ(CalcularFatorVencimento(EncodeDate(2025, 2, 21) + 0.999), "9999");  // the time does not count
}

TEST(RemoverZerosEsquerda, Tabela) {
    const std::pair<const char*, const char*> casos[] = {
        {"00120", "120"}, {"-05", "-05"}, {"A01", "1"}, {"000", ""}, {"", ""}, {"0 5", "5"}, {"7", "7"},
    };
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(RemoverZerosEsquerda(texto), esperado) << texto;
}

TEST(FormatarMascara, MascarasDosRelatoriosEBoletos) {
    EXPECT_EQ(FormatarMascara("!###\\.###\\.###\\.###\\-##;0; ", "12345678901"), "   .123.456.789-01");
    EXPECT_EQ(FormatarMascara("!##\\.###\\.###\\/####\\-##;0; ", "12345678000195"), "12.345.678/0001-95");
    EXPECT_EQ(FormatarMascara("!000\\.000\\.000\\-00;0; ", "12345678901"), "123.456.789-01");
    EXPECT_EQ(FormatarMascara("!00\\.000\\.000\\/0000\\-00;0; ", "12345678000195"), "12.345.678/0001-95");
    EXPECT_EQ(FormatarMascara("!000\\.000\\.000\\-00;0; ", "123"), "   .   .  1-23");
    EXPECT_EQ(FormatarMascara("00000-000;0; ", "12345678"), "12345-678");
    EXPECT_EQ(FormatarMascara("00000-000;0; ", "1234"), "1234 -   ");  // without '!' the text fills from the left
    EXPECT_EQ(FormatarMascara("00000-000;0;_", "123"), "123__-___");
    EXPECT_EQ(FormatarMascara("00000-000;1; ", "12345-678"), "12345-678");
    EXPECT_EQ(FormatarMascara(">LL;0; ", "sp"), "SP");
}

}  // namespace
}  // namespace korva::billing
