// An independent check of bar codes and digitable lines: the general check digit, the
// due-date factor, the value and the three field digits are recomputed here from the
// public FEBRABAN layout, with none of the engine's routines; and the rendered bars are
// read back by a bar-code reader (zbarimg).

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>

#include "apoio.h"
#include "imagem_barras.h"
#include "korva/billing/bancos.h"

namespace korva::billing {
namespace {

using teste::Dados;

// Modulo 11 of the general digit: weights 2 to 9 from the right; 0, 10 and 11 become 1.
int DigitoGeral(const std::string& codigo) {
    // The digit sits at index 4 and is not part of its own sum, so it is cut out first. On a short
    // string, "2379x1" leaves "23791": 1*2 + 9*3 + 7*4 + 3*5 + 2*6 = 84, the remainder by 11 is 7,
    // and the digit is 4.
    const std::string semDigito = codigo.substr(0, 4) + codigo.substr(5);
    int soma = 0;
    int peso = 2;
    for (auto it = semDigito.rbegin(); it != semDigito.rend(); ++it) {
        soma += (*it - '0') * peso;
        // Eight weights in a cycle: the ninth digit from the right has weight 2 again.
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainder 0 gives 11 and remainder 1 gives 10. Neither fits in one digit, so both become 1.
    const int dv = 11 - soma % 11;
    return (dv == 0 || dv == 10 || dv == 11) ? 1 : dv;
}

// Modulo 10 of a field: weights 2 and 1 from the right, the digits of each product added.
int DigitoCampo(const std::string& campo) {
    int soma = 0;
    bool dois = true;
    for (auto it = campo.rbegin(); it != campo.rend(); ++it) {
        const int p = (*it - '0') * (dois ? 2 : 1);
        // A product is at most 18, so this adds its two digits. For "237": 7*2 = 14 counts 5, 3*1
        // counts 3 and 2*2 counts 4, in all 12, and the digit is 8.
        soma += p / 10 + p % 10;
        dois = !dois;
    }
    // The outer modulo turns 10 into 0 when the sum is already a multiple of ten.
    return (10 - soma % 10) % 10;
}

// Days since 7 October 1997, starting again at 1000 from 22 February 2025.
int Fator(std::chrono::year_month_day vencimento) {
    using namespace std::chrono;
    // Calendar arithmetic from the standard library, so a mistake in the engine's own EncodeDate
    // can't hide in both sides of the comparison.
    const int dias = (sys_days{vencimento} - sys_days{year{1997} / 10 / 7}).count();
    // 21 February 2025 is day 9999 and keeps it; the next day is 10000 and gives 1000. The range
    // 1000 to 9999 has 9000 values, so 14 October 2049, day 19000, comes back to 1000.
    return dias < 10000 ? dias : 1000 + (dias - 10000) % 9000;
}

// One title and what is needed to recompute its code. The value is in whole cents, so no rounding
// enters the check.
struct Amostra {
    const char* banco;
    Dados dados;
    std::chrono::year_month_day vencimento;
    long long centavos;
};

// Dates and values sit on the edges: the last day of the old factor count, the first of the new
// one and the day it starts over (bank 756), one cent, and 9999999999 cents, which fills all ten
// digits of the value. A sample added here is run by both tests below.
const Amostra kAmostras[] = {
    {"001", {.Ag = "3456", .Conv = "1234567", .Ced = "12345678", .Cart = "18", .NN = "12345678901"},
     std::chrono::year{2025} / 2 / 21, 1},
    {"033", {.Ag = "4321", .Ced = "7654321", .Cart = "101", .NN = "12345678"}, std::chrono::year{2025} / 2 / 22, 9999999999},
    {"104", {.Ced = "123456", .DCed = "7", .NN = "24000000000000123"}, std::chrono::year{2026} / 7 / 1, 15075},
    {"237", {.Ag = "1234", .Cc = "123456", .Cart = "9", .NN = "1"}, std::chrono::year{2010} / 1 / 1, 10000},
    {"341", {.Ag = "0057", .Cc = "12345", .Cart = "109", .NN = "12345678"}, std::chrono::year{2031} / 12 / 31, 250},
    {"748", {.Ag = "0710", .Posto = "23", .Ced = "45678", .Cart = "1", .NN = "25200012"}, std::chrono::year{2024} / 5 / 5, 777777},
    {"756", {.Ag = "3069", .Ced = "12345", .DCed = "6", .Cart = "1", .NN = "12345", .Parcela = "1"},
     std::chrono::year{2049} / 10 / 14, 12},
    {"021", {.Cc = "1234567", .DCc = "8", .NN = "4"}, std::chrono::year{2025} / 12 / 24, 100006},
    {"399", {.Ag = "1234", .Cc = "654321", .DCc = "7", .Corr = "637", .NN = "1234567890"},
     std::chrono::year{2027} / 3 / 3, 4321},
    {"422", {.Ag = "01234", .Cc = "12345678", .DCed = "9", .NN = "6"}, std::chrono::year{2025} / 8 / 8, 55500},
};

// The helper builds a title from bank and data; due date and value are then overwritten with the
// sample's, the same two values that the test feeds to its own formula.
TcbTitulo TituloDaAmostra(const Amostra& a) {
    TcbTitulo t = teste::Titulo(a.banco, a.dados);
    t.DataVencimento = EncodeDate(static_cast<int>(a.vencimento.year()), static_cast<unsigned>(a.vencimento.month()),
                                  static_cast<unsigned>(a.vencimento.day()));
    t.ValorDocumento = Currency::FromCents(a.centavos);
    return t;
}

TEST(VerificacaoIndependente, CodigoELinhaSeguemOLeiauteFebraban) {
    // A fixed day, so the result does not depend on when the test runs.
    const auto registro = teste::RegistroNoDia(2026, 6, 15);
    for (const Amostra& a : kAmostras) {
        SCOPED_TRACE(a.banco);
        TcbTitulo t = TituloDaAmostra(a);
        const TcbCobCodBar codigo = GerarCodigoBarra(t, *registro);
        const std::string& c = codigo.Codigo;
        // Length and digits are asserted before anything is cut out: the substr calls and the
        // subtractions of '0' below rely on both.
        ASSERT_EQ(c.size(), 44u);
        ASSERT_EQ(c.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(c.substr(0, 3), a.banco);
        EXPECT_EQ(c[3], '9');
        EXPECT_EQ(c[4] - '0', DigitoGeral(c));
        char fatorEValor[32];
        // Four digits of factor and ten of cents, padded with zeros. For bank 104, due 1 July 2026
        // with 15075 cents, the factor is 1494 and the text "14940000015075".
        std::snprintf(fatorEValor, sizeof fatorEValor, "%04d%010lld", Fator(a.vencimento), a.centavos);
        EXPECT_EQ(c.substr(5, 14), fatorEValor);

        const std::string linha = codigo.LinhaDigitavel();
        // "AAAAA.AAAAA BBBBB.BBBBBB CCCCC.CCCCCC D EEEEEEEEEEEEEE"
        ASSERT_EQ(linha.size(), 54u);
        for (std::size_t i : {5u, 17u, 30u}) EXPECT_EQ(linha[i], '.') << i;
        for (std::size_t i : {11u, 24u, 37u, 39u}) EXPECT_EQ(linha[i], ' ') << i;
        // With the separators gone, the positions below are those of the bare 47 digits.
        std::string digitos;
        for (char ch : linha) {
            if (ch != '.' && ch != ' ') digitos += ch;
        }
        ASSERT_EQ(digitos.size(), 47u);
        // The code's last 25 digits are shared out as 5, 10 and 10. The first field puts the bank
        // and the fourth digit before its five, so it has nine digits and the other two have ten;
        // each is followed by its own check digit, at positions 9, 20 and 31.
        const std::string campo1 = c.substr(0, 4) + c.substr(19, 5);
        const std::string campo2 = c.substr(24, 10);
        const std::string campo3 = c.substr(34, 10);
        EXPECT_EQ(digitos.substr(0, 9), campo1);
        EXPECT_EQ(digitos[9] - '0', DigitoCampo(campo1));
        EXPECT_EQ(digitos.substr(10, 10), campo2);
        EXPECT_EQ(digitos[20] - '0', DigitoCampo(campo2));
        EXPECT_EQ(digitos.substr(21, 10), campo3);
        EXPECT_EQ(digitos[31] - '0', DigitoCampo(campo3));
        // The general digit stands alone between the third field and the tail, and the tail
        // repeats factor and value unchanged. Together with the fields this accounts for all 44
        // digits of the code.
        EXPECT_EQ(digitos[32], c[4]);
        EXPECT_EQ(digitos.substr(33), c.substr(5, 14));
    }
}

// Runs a command through the shell, which the redirections in the calls below need, and returns
// its standard output. `status` is -1 if the pipe can't be opened.
std::string Executar(const std::string& comando, int& status) {
    std::string saida;
    FILE* processo = popen(comando.c_str(), "r");
    if (processo == nullptr) {
        status = -1;
        return saida;
    }
    // fgets takes at most 255 characters at a time and a longer line arrives in several turns;
    // joined, they give the output unchanged, line breaks included.
    std::array<char, 256> bloco{};
    while (fgets(bloco.data(), bloco.size(), processo) != nullptr) saida += bloco.data();
    // The value is a wait status and not the plain exit code. Zero still means a normal end with
    // code 0, the one case the tests compare with.
    status = pclose(processo);
    return saida;
}

// The bars of rendered codes read back as the same 44 digits. A missing reader fails the
// test: without it nothing here is checked.
TEST(VerificacaoIndependente, BarrasLidasPorUmLeitor) {
    int status = 0;
    // A trial run whose output is dropped: the shell returns a status other than 0 if it can't
    // find the program.
    Executar("zbarimg --version 2>/dev/null", status);
    ASSERT_EQ(status, 0) << "zbarimg (pacote zbar-tools) não está instalado";

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const auto registro = teste::RegistroNoDia(2026, 6, 15);
    int n = 0;
    for (const Amostra& a : kAmostras) {
        SCOPED_TRACE(a.banco);
        TcbTitulo t = TituloDaAmostra(a);
        const TcbCobCodBar codigo = GerarCodigoBarra(t, *registro);
        // Each code is read at two scales, so a width that comes out right at only one of them is
        // caught.
        for (int escala : {1, 2}) {
            // The counter runs on across samples and scales, so each picture has a name of its
            // own.
            const QString arquivo = pasta.filePath(QStringLiteral("barras%1.png").arg(n++));
            ASSERT_TRUE(ImagemParaLeitura(codigo, escala, 60).save(arquivo, "PNG"));
            const std::string lido =
                Executar("zbarimg --quiet --raw -Si25.enable '" + arquivo.toStdString() + "' 2>/dev/null", status);
            EXPECT_EQ(status, 0) << "escala " << escala;
            // The reader ends each code with a line break. Since the whole output is compared, a
            // second code read from the same picture would fail as well.
            EXPECT_EQ(lido, codigo.Codigo + "\n") << "escala " << escala;
        }
    }
}

// The slip's own picture: 50 pixels high, one column per narrow element, three per wide,
// bars at even positions.
TEST(Imagem, ColunasSeguemOPadrao) {
    TcbCobCodBar codigo;
    codigo.Codigo = "12";
    // The expected picture comes from the pattern itself, with '1' for a wide element, so this
    // test checks the drawing and not the encoding.
    const std::string padrao = codigo.GerarBarras();
    const QImage imagem = Imagem(codigo);
    ASSERT_EQ(imagem.height(), 50);
    // "12" makes one interleaved pair. Start has 4 narrow elements, the pair 6 narrow and 4 wide,
    // stop 1 wide and 2 narrow: 12 columns for the narrow ones and 5 * 3 for the wide, 27 in all.
    ASSERT_EQ(imagem.width(), 12 + 5 * 3);
    int x = 0;
    for (std::size_t i = 0; i < padrao.size(); ++i) {
        const int colunas = padrao[i] == '1' ? 3 : 1;
        const bool barra = i % 2 == 0;
        // `x` runs on over the whole picture while `k` counts the columns inside one element.
        for (int k = 0; k < colunas; ++k, ++x) {
            // First and last row: a bar has to reach from top to bottom, and a space has to be
            // blank at both ends.
            for (int y : {0, 49}) EXPECT_EQ(qGray(imagem.pixel(x, y)) == 0, barra) << "coluna " << x;
        }
    }
}

TEST(Imagem, CodigoInvalidoMostraErro) {
    // QGuiApplication keeps a reference to `argc` and uses `argv` later, so both are locals
    // declared before it and outlive it. `nome` is an array because argv needs writable
    // characters.
    int argc = 1;
    char nome[] = "teste";
    char* argv[] = {nome, nullptr};
    const QGuiApplication aplicacao(argc, argv);  // fonts for the text
    TcbCobCodBar codigo;
    // A letter can't be encoded, so the picture has to show a text in place of bars, at the usual
    // height.
    codigo.Codigo = "12A";
    const QImage imagem = Imagem(codigo);
    ASSERT_FALSE(imagem.isNull());
    EXPECT_EQ(imagem.height(), 50);
    // Dark pixels are counted because the shapes of the letters depend on the installed fonts; an
    // exact picture would differ from one machine to the next.
    int escuros = 0;
    for (int y = 0; y < imagem.height(); ++y) {
        for (int x = 0; x < imagem.width(); ++x) escuros += qGray(imagem.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(escuros, 10);  // the text was drawn
}

}  // namespace
}  // namespace korva::billing
