// The layouts of banks 104 (CNAB 240 and 400), 341 and 653 (CNAB 400): the remittance's
// refusals and computed fields, the bank returns of the fixtures (built by hand from the
// layout tables), damaged returns, and round trips through a simulated bank.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "arquivos_apoio.h"
#include "banco_simulado.h"
#include "korva/billing/regras.h"
#include "korva/billing/rotinas.h"

namespace korva::billing {
namespace {

using teste::Falha;
using teste::Pos;
using teste::TituloDoBanco;

// The dynamic_cast narrows the registered bank to TcbBanco104, so the return tests can call
// LerRetornoCNAB240 and LerRetornoCNAB400 directly. A cast to a reference cannot yield null: if
// code 104 were registered with another class, this would throw std::bad_cast.
const TcbBanco104& Caixa() { return dynamic_cast<const TcbBanco104&>(*teste::Registro().ProcurarPorCodigo("104")); }
// Gives the base interface, which is enough for GerarRemessa and LerRetorno. The lookup's result
// is dereferenced unchecked, so the code passed must be one that teste::Registro() knows.
const TcbBancoBase& Banco(const char* codigo) { return *teste::Registro().ProcurarPorCodigo(codigo); }

// Builds a collection with teste::Cobranca and returns the lines the bank wrote. It returns a
// value, so it uses EXPECT_TRUE: the ASSERT_ macros compile only in functions that return void.
// After a failure the caller therefore goes on with whatever lines there are.
std::vector<std::string> Remessa(TLayoutArquivo layout, const std::vector<TcbTitulo>& titulos,
                                 const char* banco = "104") {
    TcbCobranca c;
    teste::Cobranca(c, layout, titulos);
    std::vector<std::string> linhas;
    EXPECT_TRUE(Banco(banco).GerarRemessa(c, linhas));
    return linhas;
}

// Counterpart of Remessa for refusals: it returns the message of the exception GerarRemessa
// throws, or an empty string when the remittance goes through. The limit tests use that empty
// result to show that the last accepted value passes.
std::string FalhaRemessa(TLayoutArquivo layout, const std::vector<TcbTitulo>& titulos, const char* banco = "104",
                         int numeroArquivo = 1) {
    TcbCobranca c;
    teste::Cobranca(c, layout, titulos);
    // Set after teste::Cobranca, so that the number under test is the one that reaches the header.
    c.NumeroArquivo = numeroArquivo;
    std::vector<std::string> linhas;
    return Falha([&] { Banco(banco).GerarRemessa(c, linhas); });
}

// ---- bank 104, CNAB 240 remittance ----

TEST(Remessa104Cnab240, RegistrosContadoresETamanhos) {
    const auto linhas = Remessa(TLayoutArquivo::laCNAB240, {TituloDoBanco("104", "1", "1"), TituloDoBanco("104", "2", "2")});
    // Two titles make eight lines: file header, lot header, a P and a Q for each title, lot
    // trailer, file trailer. Title k, counted from 0, therefore has its P at index 2 + 2k and its
    // Q right after it.
    ASSERT_EQ(linhas.size(), 8u);
    for (const auto& l : linhas) EXPECT_EQ(l.size(), 240u);
    // Pos counts columns from 1. Columns 9 to 13 hold the segment's number in the lot and column
    // 14 its letter. Numbering starts at 1 on the first P and runs on through both segments, so
    // the second title's Q is number 4.
    EXPECT_EQ(Pos(linhas[2], 9, 6), "00001P");
    EXPECT_EQ(Pos(linhas[5], 9, 6), "00004Q");
    // The lot trailer has type 5 in column 8 and counts itself and the lot header: 1 + 4 segments
    // + 1 = 6.
    EXPECT_EQ(Pos(linhas[6], 8, 1) + Pos(linhas[6], 18, 6), "5000006");
    // The file trailer has type 9, then one lot in six digits and the file's eight lines in six
    // more. Unlike the lot's count, this one takes in the file header and the trailer itself.
    EXPECT_EQ(Pos(linhas[7], 8, 1) + Pos(linhas[7], 18, 12), "9000001000008");
    EXPECT_EQ(Pos(linhas[0], 192, 20), std::string(20, ' '));  // not a test remittance
}

// Each case changes one thing in an otherwise ordinary title and checks the columns it governs in
// segment P. The amounts and terms are computed fields: a leading code says whether the rule
// applies, and the date, days or cents follow it.
TEST(Remessa104Cnab240, JurosDescontoProtestoEBaixa) {
    struct Caso {
        const char* nome;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*preparar)(TcbTitulo&);
        // First column of the checked stretch, counted from 1. Its length is that of the expected
        // text, so that text must be written out to the full width of the fields it covers.
        std::size_t pos;
        std::string esperado;
    };
    // For example, interest of 150 cents gives code 1, an eight-digit date left at zeros and
    // fifteen digits of cents, 24 columns in all. A protest 99 days after the due date gives 1 and
    // 99, and one on the due date itself gives 300, the same as no protest. A write-off date
    // before the due date gives 2000, not a negative term.
    const Caso casos[] = {
        {"juros sem data", [](TcbTitulo& t) { t.ValorMoraJuros = Currency::FromCents(150); }, 118,
         "1" + std::string(8, '0') + "000000000000150"},
        {"sem juros", [](TcbTitulo&) {}, 118, "4" + std::string(23, '0')},
        {"desconto com data",
         [](TcbTitulo& t) {
             // The date is set together with the amount. The expected text splits into code 1,
             // date 05082025 and amount 000000000001000.
             t.ValorDesconto = Currency::FromCents(1000);
             t.DataDesconto = EncodeDate(2025, 8, 5);
         },
         142, "105082025000000000001000"},
        {"sem desconto", [](TcbTitulo&) {}, 142, std::string(24, '0')},
        {"protesto em 99 dias", [](TcbTitulo& t) { t.DataProtesto = t.DataVencimento + 99; }, 221, "199"},
        {"protesto no vencimento", [](TcbTitulo& t) { t.DataProtesto = t.DataVencimento; }, 221, "300"},
        {"sem protesto", [](TcbTitulo&) {}, 221, "300"},
        {"baixa em 999 dias", [](TcbTitulo& t) { t.DataBaixa = t.DataVencimento + 999; }, 224, "1999"},
        {"baixa antes do vencimento", [](TcbTitulo& t) { t.DataBaixa = t.DataVencimento - 3; }, 224, "2000"},
        {"sem vencimento", [](TcbTitulo& t) { t.DataVencimento = 0; }, 78, "00000000"},
        {"banco reemite", [](TcbTitulo& t) { t.EmissaoBoleto = TEmissaoBoleto::ebBancoReemite; }, 61, "41"},
        {"banco não reemite", [](TcbTitulo& t) { t.EmissaoBoleto = TEmissaoBoleto::ebBancoNaoReemite; }, 61, "52"},
        {"espécie sem código", [](TcbTitulo& t) { t.EspecieDocumento = TEspecieDocumento::edWarrant; }, 107, "99"},
        {"parcela de consórcio", [](TcbTitulo& t) { t.EspecieDocumento = TEspecieDocumento::edParcelaConsorcio; }, 107, "22"},
        {"dispensar juros", [](TcbTitulo& t) { t.TipoOcorrencia = TTipoOcorrencia::toRemessaDispensarJuros; }, 16, "31"},
        {"cancelar protesto", [](TcbTitulo& t) { t.TipoOcorrencia = TTipoOcorrencia::toRemessaCancelarInstrucaoProtesto; }, 16, "10"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh title for each case keeps one case's changes out of the next.
        TcbTitulo t = TituloDoBanco("104", "1", "1");
        c.preparar(t);
        const auto linhas = Remessa(TLayoutArquivo::laCNAB240, {t});
        // With a single title, its P is the third line of the file, after the two headers, and its
        // Q the fourth.
        EXPECT_EQ(Pos(linhas[2], c.pos, c.esperado.size()), c.esperado);
        EXPECT_EQ(Pos(linhas[3], 16, 2), Pos(linhas[2], 16, 2));  // Q carries P's movement code
    }
}

// Checks the full text of each refusal. The altered title is number 123 with seu número 9, while
// the good one put before it in some cases is number 1 with seu número 1, so a message that named
// the wrong title would not match.
TEST(Remessa104Cnab240, TitulosRecusados) {
    // Generic lambda that starts from the same title 123 and applies the change given, so each
    // entry of the table shows just what makes its title refused.
    auto titulo = [](auto preparar) {
        TcbTitulo t = TituloDoBanco("104", "123", "9");
        preparar(t);
        return t;
    };
    const TcbTitulo bom = TituloDoBanco("104", "1", "1");
    // The field refusals end with this text. The refusal for a title of another bank names the
    // nosso número inside its own sentence, so those cases do not use it.
    const std::string sufixo = " - Nosso número: 123 / Seu número: 9";
    struct Caso {
        const char* nome;
        std::vector<TcbTitulo> titulos;
        std::string mensagem;
    };
    // The limits follow from the field widths. A protest term has two digits, so 99 days pass in
    // the test above and 105 are refused here; a write-off term has three, so 999 pass and 1000
    // are refused. The amount of 1,000,000,000,000,000 cents has 16 digits and is the smallest
    // that does not fit in 15. Negative amounts are refused, not written without their sign.
    const std::vector<Caso> casos = {
        {"debitar em conta", {bom, titulo([](TcbTitulo& t) { t.TipoOcorrencia = TTipoOcorrencia::toRemessaDebitarEmConta; })},
         "Ocorrência inválida em remessa - Nosso número: 123 / Seu número: 9"},
        {"ocorrência de retorno", {titulo([](TcbTitulo& t) { t.TipoOcorrencia = TTipoOcorrencia::toRetornoLiquidado; })},
         "Ocorrência inválida em remessa - Nosso número: 123 / Seu número: 9"},
        {"outro banco", {bom, titulo([](TcbTitulo& t) { t.Cedente.ContaBancaria.Banco.Codigo = "237"; })},
         "O título (Nosso Número: 123) não pertence ao banco 104 (Caixa Econ. Federal)"},
        {"primeiro de outro banco", {titulo([](TcbTitulo& t) { t.Cedente.ContaBancaria.Banco.Codigo = "341"; })},
         "O título (Nosso Número: 123) não pertence ao banco 104 (Caixa Econ. Federal)"},
        {"protesto em 105 dias", {titulo([](TcbTitulo& t) { t.DataProtesto = t.DataVencimento + 105; })},
         "O campo prazo de protesto em dias (105) não cabe nos 2 dígitos do arquivo remessa" + sufixo},
        {"baixa em 1000 dias", {titulo([](TcbTitulo& t) { t.DataBaixa = t.DataVencimento + 1000; })},
         "O campo prazo de baixa em dias (1000) não cabe nos 3 dígitos do arquivo remessa" + sufixo},
        {"valor negativo", {titulo([](TcbTitulo& t) { t.ValorDocumento = Currency::FromCents(-1); })},
         "O valor -0,01 de ValorDocumento é negativo e não pode ser gravado no arquivo remessa" + sufixo},
        {"juros negativos", {titulo([](TcbTitulo& t) { t.ValorMoraJuros = Currency::FromCents(-5); })},
         "O valor -0,05 de ValorMoraJuros é negativo e não pode ser gravado no arquivo remessa" + sufixo},
        {"desconto negativo", {titulo([](TcbTitulo& t) { t.ValorDesconto = Currency::FromCents(-5); })},
         "O valor -0,05 de ValorDesconto é negativo e não pode ser gravado no arquivo remessa" + sufixo},
        {"valor de 16 dígitos",
         {titulo([](TcbTitulo& t) { t.ValorDocumento = Currency::FromCents(1'000'000'000'000'000LL); })},
         "O valor 10.000.000.000.000,00 de ValorDocumento não cabe nos 15 dígitos do arquivo remessa" + sufixo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB240, c.titulos), c.mensagem);
    }
    // The file number belongs to the file and not to a title, so its refusal has no title suffix.
    // The next check shows that 999999, the largest six-digit number, is accepted.
    EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB240, {bom}, "104", 1'000'000),
              "O campo NumeroArquivo (1000000) não cabe nos 6 dígitos do arquivo remessa");
    EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB240, {bom}, "104", 999'999), "");
}

TEST(Remessa104Cnab240, LoteDeNoMaximo49999Titulos) {
    // Segments are numbered in five digits: the 50 000th title's Q would be 100000.
    TcbCobranca c;
    teste::Cobranca(c, TLayoutArquivo::laCNAB240, {});
    TcbTitulo t = TituloDoBanco("104", "1", "1");
    // Two segments per title give 99,998 numbers, which leaves room for just one more in five
    // digits.
    for (int i = 0; i < 49'999; ++i) c.Titulos.Add(t);
    std::vector<std::string> linhas;
    ASSERT_TRUE(Caixa().GerarRemessa(c, linhas));
    // Third line from the end: the last Q, just before the lot trailer and the file trailer.
    EXPECT_EQ(Pos(linhas[linhas.size() - 3], 9, 6), "99998Q");
    // 99,998 segments plus two headers and two trailers make 100,002 records. This count has six
    // digits, so it still fits where the segment number is about to overflow.
    EXPECT_EQ(Pos(linhas.back(), 24, 6), "100002");
    // The extra title gets its own nosso número so that the message can be tied to it. Its P would
    // be 99999 and still fit; it is its Q, number 100000, that refuses the remittance.
    t.NossoNumero = "50000";
    c.Titulos.Add(t);
    EXPECT_EQ(Falha([&] { Caixa().GerarRemessa(c, linhas); }),
              "O campo sequência do registro no lote (100000) não cabe nos 5 dígitos do arquivo remessa - "
              "Nosso número: 50000 / Seu número: 1");
}

// ---- bank 104, CNAB 400 remittance ----

TEST(Remessa104Cnab400, SoRegistraTitulosDoBanco) {
    // The good title comes first in the two-title cases, so the refusal has to come from the check
    // on the second one and not from anything read off the first.
    const TcbTitulo bom = TituloDoBanco("104", "1", "S1");
    TcbTitulo baixar = TituloDoBanco("104", "77", "S-7");
    // A write-off request is refused in this layout, with the same wording that CNAB 240 uses for
    // occurrences it does not accept.
    baixar.TipoOcorrencia = TTipoOcorrencia::toRemessaBaixar;
    EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB400, {bom, baixar}),
              "Ocorrência inválida em remessa - Nosso número: 77 / Seu número: S-7");
    // This layout's message for a title of another bank is not the CNAB 240 one: it names no title
    // and writes Titulo without an accent. The comparison is exact, so the two texts cannot be
    // merged without changing the tests.
    EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB400, {bom, TituloDoBanco("341", "2", "S2")}),
              "Titulo não pertence ao banco 104 - Caixa Econ. Federal");
    // The file number has five digits here against six in CNAB 240, so 99999 is the highest that
    // fits.
    EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB400, {bom}, "104", 100'000),
              "O campo NumeroArquivo (100000) não cabe nos 5 dígitos do arquivo remessa");
    TcbTitulo caro = bom;
    // 10,000,000,000,000 cents has 14 digits, one more than the 13 of this layout's amount field.
    caro.ValorDocumento = Currency::FromCents(10'000'000'000'000LL);
    EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB400, {caro}),
              "O valor 100.000.000.000,00 de ValorDocumento não cabe nos 13 dígitos do arquivo remessa - "
              "Nosso número: 1 / Seu número: S1");
}

TEST(Remessa104Cnab400, SequenciaEDigitoDoNossoNumero) {
    std::vector<TcbTitulo> titulos;
    // Three shapes of nosso número: exactly ten digits, twelve with two leading zeros, and a
    // single digit. The second fits because its extra places are zeros.
    for (const char* nn : {"1400000123", "001400000124", "1"}) titulos.push_back(TituloDoBanco("104", nn, "S"));
    const auto linhas = Remessa(TLayoutArquivo::laCNAB400, titulos);
    ASSERT_EQ(linhas.size(), 5u);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i].size(), 400u);
        // The sequence number in the last six columns counts the header and the trailer too. The
        // fixed prefix of five zeros serves for fewer than ten lines, and there are five here.
        EXPECT_EQ(Pos(linhas[i], 395, 6), "00000" + std::to_string(i + 1));
    }
    for (std::size_t k = 0; k < titulos.size(); ++k) {
        EXPECT_EQ(Pos(linhas[k + 1], 73, 1), titulos[k].CalcularDigitoNossoNumero());
        EXPECT_EQ(Pos(linhas[k + 1], 109, 2), "01");
    }
    // Second title: 001400000124 lost its two leading zeros to fit in columns 63 to 72.
    EXPECT_EQ(Pos(linhas[2], 63, 10), "1400000124");
    // The bar code's 17 digits have no place in the 10 of this layout.
    EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB400, {TituloDoBanco("104", "14000000000000123", "S")}),
              "O campo NossoNumero (14000000000000123) não cabe nos 10 dígitos do arquivo remessa - "
              "Nosso número: 14000000000000123 / Seu número: S");
}

// ---- banks 341 and 653 ----

TEST(RemessaItau, OcorrenciasEBancoDosTitulos) {
    TcbTitulo desconto = TituloDoBanco("341", "55", "S-5");
    desconto.TipoOcorrencia = TTipoOcorrencia::toRemessaConcederDesconto;
    // The discount request is refused for bank 341, and the message names the second title, whose
    // occurrence caused it, not the first.
    EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB400, {TituloDoBanco("341", "1", "S1"), desconto}, "341"),
              "Ocorrência inválida em remessa - Nosso número: 55 / Seu número: S-5");
    // Banks 341 and 653 share a layout, yet their titles cannot go in one file: the titles must
    // belong to the bank that writes the remittance.
    EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB400, {TituloDoBanco("653", "1", "S1"), TituloDoBanco("341", "2", "S2")},
                           "653"),
              "Titulo não pertence ao banco 653 - Banco Indusval S. A. - Voiter");
    TcbTitulo negativo = TituloDoBanco("341", "9", "S9");
    negativo.ValorAbatimento = Currency::FromCents(-100);
    EXPECT_EQ(FalhaRemessa(TLayoutArquivo::laCNAB400, {negativo}, "341"),
              "O valor -1,00 de ValorAbatimento é negativo e não pode ser gravado no arquivo remessa - "
              "Nosso número: 9 / Seu número: S9");

    // Occurrences that bank 341 does accept, with the two-digit code written in columns 109 and
    // 110. The codes are the bank's own: cancelling a protest is 18 here and 10 in the CNAB 240 of
    // bank 104, and waiving interest is 47 here and 31 there.
    const std::pair<TTipoOcorrencia, const char*> codigos[] = {
        {TTipoOcorrencia::toRemessaAlterarNumeroControle, "08"},
        {TTipoOcorrencia::toRemessaCancelarInstrucaoProtesto, "18"},
        {TTipoOcorrencia::toRemessaDispensarJuros, "47"},
    };
    for (const auto& [ocorrencia, codigo] : codigos) {
        TcbTitulo t = TituloDoBanco("341", "1", "S1");
        t.TipoOcorrencia = ocorrencia;
        EXPECT_EQ(Pos(Remessa(TLayoutArquivo::laCNAB240, {t}, "341")[1], 109, 2), codigo);  // layout is ignored
    }
}

// Compares the two expected remittances column by column. A change to one fixture that is not made
// to the other shows up here with its record and column, even if each still matched its own bank's
// output.
TEST(RemessaItau, OsDoisBancosDiferemSoNoCodigoENoNome) {
    const auto itau = teste::LinhasFixture("remessa341.rem");
    const auto indusval = teste::LinhasFixture("remessa653.rem");
    ASSERT_EQ(itau.size(), indusval.size());
    for (std::size_t i = 0; i < itau.size(); ++i) {
        std::vector<std::size_t> diferentes;
        // Reads 400 columns of both lines without checking their lengths, so the fixtures' lines
        // must be at least that long.
        for (std::size_t p = 0; p < 400; ++p) {
            if (itau[i][p] != indusval[i][p]) diferentes.push_back(p + 1);
        }
        for (std::size_t p : diferentes) {
            // In the header, the bank's code and name in columns 77 to 94 may differ. In the lines
            // between header and trailer, the bank code in columns 140 to 142 may. The trailer,
            // for which i + 1 equals the number of lines, must be identical.
            const bool esperado = i == 0 ? (p >= 77 && p <= 94) : (i + 1 < itau.size() && p >= 140 && p <= 142);
            EXPECT_TRUE(esperado) << "registro " << i + 1 << " posição " << p;
        }
    }
}

// ---- numeric fields of every layout ----

// CPF, CNPJ and postal code as people write them go in as their digits; any other
// character in a numeric field refuses the remittance, naming the title and the field.
TEST(RemessaCamposNumericos, PontuacaoViraDigitosELetraRecusa) {
    struct Layout {
        const char* banco;
        TLayoutArquivo layout;
    };
    const Layout layouts[] = {{"104", TLayoutArquivo::laCNAB240}, {"104", TLayoutArquivo::laCNAB400},
                              {"341", TLayoutArquivo::laCNAB400}, {"653", TLayoutArquivo::laCNAB400}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::string(l.banco) + (l.layout == TLayoutArquivo::laCNAB240 ? " 240" : " 400"));
        // Base title for the layout, with the postal code already in bare digits. The punctuated
        // copy and the spoilt ones are made from it, so each differs just in the fields set on it.
        TcbTitulo digitos = TituloDoBanco(l.banco, "123", "9");
        digitos.Sacado.Endereco.CEP = "01452002";
        TcbTitulo pontuado = digitos;
        pontuado.Cedente.NumeroCPFCGC = "12.345.678/0001-95";
        pontuado.Sacado.NumeroCPFCGC = "123.456.789-09";
        pontuado.Sacado.Endereco.CEP = "01452-002";
        // Compares whole files, not just the three fields, so punctuation that shifted a
        // neighbouring column would show as well. The punctuated inscriptions have to stay the
        // same numbers that TituloDoBanco gives its titles.
        EXPECT_EQ(Remessa(l.layout, {pontuado}, l.banco), Remessa(l.layout, {digitos}, l.banco));

        struct Letra {
            const char* campo;
            void (*estragar)(TcbTitulo&);
        };
        // One bad value for each field. The last one has no letter: the dot in account 98.765 is
        // refused, since punctuation is dropped from inscriptions and postal codes but not from an
        // account number.
        const Letra letras[] = {
            {"NossoNumero", [](TcbTitulo& t) { t.NossoNumero = "12A"; }},
            {"Sacado.NumeroCPFCGC", [](TcbTitulo& t) { t.Sacado.NumeroCPFCGC = "ISENTO"; }},
            {"Sacado.Endereco.CEP", [](TcbTitulo& t) { t.Sacado.Endereco.CEP = "CEP 01310"; }},
            {"Cedente.ContaBancaria.NumeroConta", [](TcbTitulo& t) { t.Cedente.ContaBancaria.NumeroConta = "98.765"; }},
        };
        for (const Letra& letra : letras) {
            SCOPED_TRACE(letra.campo);
            // Starts again from the good title, so one field is wrong at a time and the message
            // can have just one cause.
            TcbTitulo t = digitos;
            letra.estragar(t);
            // The second title: a header field of the first would not name a title.
            const std::string mensagem = FalhaRemessa(l.layout, {digitos, t}, l.banco);
            // The start and the end of the message are checked apart, which leaves the value
            // quoted between the parentheses untested. The end uses the title's own number because
            // the first case changes the nosso número itself.
            EXPECT_THAT(mensagem, ::testing::StartsWith(std::string("O campo ") + letra.campo + " ("));
            EXPECT_THAT(mensagem, ::testing::EndsWith(") não é numérico e não pode ser gravado no arquivo remessa - "
                                                       "Nosso número: " + t.NossoNumero + " / Seu número: 9"));
        }
    }
    // The layouts' inscription fields are numeric: an alphanumeric CNPJ of the assignor (in
    // the header, named by the first title) or of the payer refuses the remittance.
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::string(l.banco) + (l.layout == TLayoutArquivo::laCNAB240 ? " 240" : " 400"));
        // A single title is enough here: the assignor's inscription also goes into the header, and
        // the refusal is expected to name the title it was taken from.
        TcbTitulo cedente = TituloDoBanco(l.banco, "123", "9");
        cedente.Cedente.TipoInscricao = TTipoInscricao::tiPessoaJuridica;
        cedente.Cedente.NumeroCPFCGC = "12.ABC.345/01DE-35";
        EXPECT_EQ(FalhaRemessa(l.layout, {cedente}, l.banco),
                  "O campo Cedente.NumeroCPFCGC (12.ABC.345/01DE-35) não é numérico e não pode ser gravado no arquivo "
                  "remessa - Nosso número: 123 / Seu número: 9");
        // The payer's inscription is in the second title, numbered 124, so the message shows that
        // the refusal names the title at fault and not the first of the file.
        TcbTitulo sacado = TituloDoBanco(l.banco, "124", "9");
        sacado.Sacado.TipoInscricao = TTipoInscricao::tiPessoaJuridica;
        sacado.Sacado.NumeroCPFCGC = "12ABC34501DE35";
        EXPECT_EQ(FalhaRemessa(l.layout, {TituloDoBanco(l.banco, "123", "9"), sacado}, l.banco),
                  "O campo Sacado.NumeroCPFCGC (12ABC34501DE35) não é numérico e não pode ser gravado no arquivo "
                  "remessa - Nosso número: 124 / Seu número: 9");
    }
    // The layouts' text fields keep what they are given: a seu número with letters in CNAB 400.
    EXPECT_EQ(Pos(Remessa(TLayoutArquivo::laCNAB400, {TituloDoBanco("341", "1", "S-1")}, "341")[1], 38, 4), "S-1 ");
    // CNAB 240 types the seu número numeric (63-73).
    EXPECT_THAT(FalhaRemessa(TLayoutArquivo::laCNAB240, {TituloDoBanco("104", "1", "S-1")}),
                ::testing::StartsWith("O campo SeuNumero (S-1) não é numérico"));
}

// The payee's inscription and account, laid once for the titles that share them: a title
// of another account, or one that differs in a single digit, has its own, and the account
// that comes back is laid as before.
TEST(RemessaCamposNumericos, ContaDoCedenteDeCadaTitulo) {
    struct Layout {
        const char* banco;
        TLayoutArquivo layout;
        // First column and length of the stretch that holds the payee's data in a title's line. It
        // is 18 to 37 of segment P in CNAB 240 and 2 to 37 of the detail in CNAB 400.
        std::size_t pos;
        std::size_t len;
    };
    const Layout layouts[] = {{"104", TLayoutArquivo::laCNAB240, 18, 20}, {"104", TLayoutArquivo::laCNAB400, 2, 36},
                              {"341", TLayoutArquivo::laCNAB400, 2, 36}, {"653", TLayoutArquivo::laCNAB400, 2, 36}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::string(l.banco) + (l.layout == TLayoutArquivo::laCNAB240 ? " 240" : " 400"));
        const TcbTitulo a = TituloDoBanco(l.banco, "1", "1");
        // Another payee altogether: type and number of inscription, agency and account all change.
        // The two titles after it change a single check digit each, the kind of difference that a
        // comparison by number alone would miss.
        TcbTitulo b = a;
        b.Cedente.TipoInscricao = TTipoInscricao::tiPessoaFisica;
        b.Cedente.NumeroCPFCGC = "123.456.789-09";
        b.Cedente.ContaBancaria.CodigoAgencia = "4321";
        b.Cedente.ContaBancaria.NumeroConta = "56789";
        TcbTitulo digitoAgencia = a;
        digitoAgencia.Cedente.ContaBancaria.DigitoAgencia = "6";
        TcbTitulo digitoConta = a;
        digitoConta.Cedente.ContaBancaria.DigitoConta = "4";
        // The order matters. The repeated first title uses the account already laid, b replaces
        // it, and the next one has to bring the first account back. The two one-digit variants
        // follow each other, and the last title returns once more to the first account.
        const std::vector<TcbTitulo> titulos = {a, a, b, a, digitoAgencia, digitoConta, a};
        const auto linhas = Remessa(l.layout, titulos, l.banco);
        // Index of the first title's line and lines per title. In CNAB 240 the P of title i is at
        // 2 + 2i, after two headers; in CNAB 400 its detail is at 1 + i, after one.
        const std::size_t primeiro = l.layout == TLayoutArquivo::laCNAB240 ? 2 : 1;
        const std::size_t porTitulo = l.layout == TLayoutArquivo::laCNAB240 ? 2 : 1;
        std::set<std::string> trechos;
        for (std::size_t i = 0; i < titulos.size(); ++i) {
            // The expected stretch comes from a remittance with that title alone, where no earlier
            // title could have left an account behind.
            const std::string trecho = Pos(Remessa(l.layout, {titulos[i]}, l.banco)[primeiro], l.pos, l.len);
            EXPECT_EQ(Pos(linhas[primeiro + i * porTitulo], l.pos, l.len), trecho) << "título " << i;
            // The set counts the distinct stretches. Without it the test would also pass if the
            // digits under test never reached the file, since both sides would then be equally
            // blind to them.
            trechos.insert(trecho);
        }
        // 240 carries the agency digit; 400 leaves it out.
        EXPECT_EQ(trechos.size(), l.layout == TLayoutArquivo::laCNAB240 ? 4u : 3u);
    }
}

// ---- a file written in parts side by side ----

struct LayoutEmPartes {
    const char* banco;
    TLayoutArquivo layout;
};
constexpr LayoutEmPartes kLayoutsEmPartes[] = {
    {"104", TLayoutArquivo::laCNAB240}, {"104", TLayoutArquivo::laCNAB400}, {"341", TLayoutArquivo::laCNAB400}};

// Sixty titles that differ in numbers, amounts and dates, with another payee account now and then.
void SessentaTitulos(TcbCobranca& c, const LayoutEmPartes& l) {
    std::vector<TcbTitulo> titulos;
    for (int i = 0; i < 60; ++i) {
        // The numbers follow the index, so a title can be recognised in a message: title 20 has
        // nosso número 1020 and seu número 220.
        TcbTitulo t = TituloDoBanco(l.banco, std::to_string(1000 + i), std::to_string(200 + i));
        t.ValorDocumento = Currency::FromCents(1000 + 37 * i);
        t.DataVencimento += i;
        // Titles 4, 13, 22, 31, 40, 49 and 58 get the other account. Each stands between titles of
        // the usual one, so the account changes and changes back seven times along the file.
        if (i % 9 == 4) t.Cedente.ContaBancaria.NumeroConta = "56789";
        titulos.push_back(t);
    }
    teste::Cobranca(c, l.layout, titulos);
}

// Writes the whole remittance in parts and returns its text, either left whole in the buffer or
// put together from the blocks handed on. The collection needs at least one title, because the
// writer is chosen from the first.
std::string EmPartes(const TcbCobranca& c, int linhas, int porParte, bool descarregando) {
    // EscritorDaRemessa takes a non-const collection, hence the cast. The callers' collections are
    // not const objects, so even a change made through the cast would be well defined.
    const auto escritor = EscritorDaRemessa(const_cast<TcbCobranca&>(c), c.Titulos[0], teste::Registro());
    std::string texto;
    std::string entregue;
    // Takes each block and empties it, so that text already handed on is not delivered again with
    // the next one.
    const auto descarregar = [&](std::string& bloco) {
        entregue += bloco;
        bloco.clear();
    };
    // An empty std::function asks for the file to be kept in texto. With a callback, the text
    // arrives through it, which is why the return below picks between the two strings.
    EscreverRemessaEmPartes(*escritor, c, texto, descarregando ? descarregar : std::function<void(std::string&)>(),
                            linhas, porParte);
    return descarregando ? entregue : texto;
}

// The sequence numbers, the lot's counts and the trailers carry on across the parts, and
// the payee's account is laid again where a part begins: the file is the one written title
// after title, whole in memory or handed on by blocks.
TEST(RemessaEmPartes, IgualAEscritaTituloATitulo) {
    for (const LayoutEmPartes& l : kLayoutsEmPartes) {
        SCOPED_TRACE(std::string(l.banco) + (l.layout == TLayoutArquivo::laCNAB240 ? " 240" : " 400"));
        TcbCobranca c;
        SessentaTitulos(c, l);
        // The reference text, made with 1 as the third argument; the other combinations are
        // compared with it character by character.
        const std::string umAUm = EmPartes(c, 1, 7, false);
        // Sixty titles give 2 x 60 + 4 = 124 lines in CNAB 240 and 60 + 2 = 62 in CNAB 400. This
        // makes sure that the reference is a complete file before anything is compared with it.
        ASSERT_EQ(DividirLinhas(umAUm).size(), l.layout == TLayoutArquivo::laCNAB240 ? 124u : 62u);
        for (const int linhas : {2, 3, 8}) {
            // Sizes 7 and 29 do not divide the sixty titles evenly, 60 being 8 x 7 + 4 and 2 x 29
            // + 2, so uneven ends are covered as well as parts of one.
            for (const int porParte : {1, 7, 29}) {
                SCOPED_TRACE(testing::Message() << linhas << " partes de " << porParte);
                EXPECT_EQ(EmPartes(c, linhas, porParte, false), umAUm);
                EXPECT_EQ(EmPartes(c, linhas, porParte, true), umAUm);
            }
        }
    }
}

// Two refused titles in different parts: the first refuses the file, as it does title after title.
TEST(RemessaEmPartes, OPrimeiroTituloRecusadoRecusaOArquivo) {
    for (const LayoutEmPartes& l : kLayoutsEmPartes) {
        TcbCobranca c;
        SessentaTitulos(c, l);
        // Both titles are spoilt after the collection is filled and keep the seu número they were
        // given, 220 and 245. The message thus tells which of the two refused the file.
        c.Titulos[20].NossoNumero = "12A";
        c.Titulos[45].NossoNumero = "34B";
        const auto falha = [&](int linhas) {
            // Runs with the callback on, so the refusal has to come out of the call in the mode
            // where blocks are being handed on too.
            return Falha([&] { EmPartes(c, linhas, 4, true); });
        };
        const std::string umAUm = falha(1);
        EXPECT_THAT(umAUm, testing::HasSubstr("Nosso número: 12A / Seu número: 220"));
        // The later title may well be reached first when parts are written side by side. The
        // message must still be that of title 20, equal in full to the one from the reference run.
        EXPECT_EQ(falha(3), umAUm);
    }
}

// ---- returns ----

TcbCobranca LerFixture(const std::string& nome) {
    // Reads a fixture through LerRetornoLinhas, which finds bank and layout from the lines and the
    // registry; the caller passes just a file name. The EXPECT macros are used because the
    // function returns the collection.
    TcbCobranca c;
    c.NomeArquivo = nome;
    EXPECT_TRUE(LerRetornoLinhas(c, teste::LinhasFixture("retorno/" + nome), teste::Registro()));
    EXPECT_EQ(c.TipoMovimento, TTipoMovimento::tmRetorno);
    return c;
}

// The two header values that the CNAB 240 and CNAB 400 fixtures of bank 104 have in common. The
// inscription and the account come back in different widths in each layout, so the tests check
// them apart.
void CedenteDoArquivo104(const TcbTitulo& t) {
    EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo.str(), "104");
    EXPECT_EQ(t.Cedente.Nome, "FRIGORIFICO EXEMPLO LTDA");
}

TEST(Retorno104Cnab240, DoisTitulosComOCedenteDoHeader) {
    const TcbCobranca c = LerFixture("ret104-240.ret");
    EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laCNAB240);
    EXPECT_EQ(c.NumeroArquivo, 321);
    EXPECT_EQ(c.DataArquivo, EncodeDate(2025, 8, 15));
    ASSERT_EQ(c.Titulos.Count(), 2);
    // The payee's data is checked on both titles, since reading must repeat it on each one. The
    // code, agency and account keep the leading zeros of their columns, as in 000000987654.
    for (int i = 0; i < 2; ++i) {
        const TcbCedente& ced = c.Titulos[i].Cedente;
        CedenteDoArquivo104(c.Titulos[i]);
        EXPECT_EQ(ced.TipoInscricao, TTipoInscricao::tiPessoaJuridica);
        EXPECT_EQ(ced.NumeroCPFCGC, "12345678000195");
        EXPECT_EQ(ced.CodigoCedente, "0000000000123456");
        EXPECT_EQ(ced.ContaBancaria.CodigoAgencia, "01234");
        EXPECT_EQ(ced.ContaBancaria.DigitoAgencia, "5");
        EXPECT_EQ(ced.ContaBancaria.NumeroConta, "000000987654");
        EXPECT_EQ(ced.ContaBancaria.DigitoConta, "3");
    }
    const TcbTitulo& pago = c.Titulos[0];
    EXPECT_EQ(pago.TipoOcorrencia, TTipoOcorrencia::toRetornoLiquidado);
    EXPECT_EQ(pago.NossoNumero, "0012345678");
    // Text comes back as it stands in its columns: the seu número keeps its four trailing blanks
    // to fill eleven. The payer's name further down comes back without them.
    EXPECT_EQ(pago.SeuNumero, "1004001    ");
    EXPECT_EQ(pago.DataVencimento, EncodeDate(2025, 8, 10));
    EXPECT_EQ(pago.ValorDocumento, Currency::FromCents(167900));
    EXPECT_EQ(pago.Sacado.TipoInscricao, TTipoInscricao::tiPessoaFisica);
    // The payer's number keeps all fifteen columns, so an eleven-digit CPF arrives with four zeros
    // in front.
    EXPECT_EQ(pago.Sacado.NumeroCPFCGC, "000012345678909");
    EXPECT_EQ(pago.Sacado.Nome, "JOSE DA SILVA");
    EXPECT_EQ(pago.ValorDespesaCobranca, Currency::FromCents(250));
    // A blank reason is kept as ten blanks and not turned into an empty string.
    EXPECT_EQ(pago.MotivoRejeicaoComando, std::string(10, ' '));
    EXPECT_EQ(pago.ValorMoraJuros, Currency::FromCents(56));
    EXPECT_EQ(pago.ValorDesconto, Currency::FromCents(1000));
    EXPECT_EQ(pago.ValorAbatimento, Currency::FromCents(550));
    EXPECT_EQ(pago.ValorIOF, Currency{});
    EXPECT_EQ(pago.ValorOutrasDespesas, Currency::FromCents(100));
    EXPECT_EQ(pago.ValorOutrosCreditos, Currency::FromCents(200));
    EXPECT_EQ(pago.DataCredito, EncodeDate(2025, 8, 15));

    // A registration: the credit date is zeros, the occurrence date blanks.
    const TcbTitulo& registrado = c.Titulos[1];
    EXPECT_EQ(registrado.TipoOcorrencia, TTipoOcorrencia::toRetornoRegistroConfirmado);
    EXPECT_EQ(registrado.MotivoRejeicaoComando, "A1B2C3D4E5");
    EXPECT_EQ(registrado.Sacado.TipoInscricao, TTipoInscricao::tiOutro);
    EXPECT_EQ(registrado.ValorIOF, Currency::FromCents(123));
    EXPECT_EQ(registrado.DataCredito, 0);
    EXPECT_EQ(registrado.ValorMoraJuros, Currency{});  // nothing of the first title
}

TEST(Retorno104Cnab240, SegmentosSoltosNaoHerdamNada) {
    const TcbCobranca c = LerFixture("ret104-240-segmentos-soltos.ret");
    // Four segments make three titles here: a T with no U, a T with its U, and a U with no T.
    ASSERT_EQ(c.Titulos.Count(), 3);
    const TcbTitulo& soT = c.Titulos[0];
    EXPECT_EQ(soT.NossoNumero, "0000000011");
    EXPECT_EQ(soT.ValorDocumento, Currency::FromCents(10000));
    // Interest and credit date come from segment U. With none for this title they stay at zero,
    // and the U of the next pair must not be taken for it.
    EXPECT_EQ(soT.ValorMoraJuros, Currency{});
    EXPECT_EQ(soT.DataCredito, 0);
    const TcbTitulo& par = c.Titulos[1];
    // The pair follows a T left without its U, so this shows that reading starts a new title at
    // the second T and joins the U to that one.
    EXPECT_EQ(par.NossoNumero, "0000000012");
    EXPECT_EQ(par.ValorMoraJuros, Currency::FromCents(11));
    EXPECT_EQ(par.ValorOutrasDespesas, Currency::FromCents(55));
    EXPECT_EQ(par.DataCredito, EncodeDate(2025, 9, 4));
    // A U alone: its own fields and the header's assignor, nothing of the pair before it.
    const TcbTitulo& soU = c.Titulos[2];
    EXPECT_EQ(soU.NossoNumero, "");
    EXPECT_EQ(soU.SeuNumero, "");
    EXPECT_EQ(soU.ValorDocumento, Currency{});
    EXPECT_EQ(soU.DataVencimento, 0);
    EXPECT_EQ(soU.Sacado.Nome, "");
    EXPECT_EQ(soU.ValorMoraJuros, Currency::FromCents(7));
    EXPECT_EQ(soU.ValorOutrasDespesas, Currency{});
    EXPECT_EQ(soU.DataCredito, EncodeDate(2025, 9, 6));
    CedenteDoArquivo104(soU);
}

TEST(Retorno104Cnab240, SegundoLote) {
    const TcbCobranca dois = LerFixture("ret104-240-dois-lotes.ret");
    // The titles of both lots end up in one list, in file order: the first lot's trailer and the
    // second lot's header do not stop the reading.
    ASSERT_EQ(dois.Titulos.Count(), 2);
    EXPECT_EQ(dois.Titulos[0].NossoNumero, "0012345678");
    EXPECT_EQ(dois.Titulos[1].NossoNumero, "0000000021");
    EXPECT_EQ(dois.Titulos[1].TipoOcorrencia, TTipoOcorrencia::toRetornoBaixado);
}

// A return that lost its end is refused whole, naming the line: its last titles would
// otherwise vanish without a word. Every layout, every way of losing the end.
TEST(RetornoCortado, RecusadoSemLerNenhumTitulo) {
    struct Caso {
        const char* nome;
        const char* fixture;
        // A std::function and not a plain pointer, because the helpers below return lambdas that
        // capture a count or a length.
        std::function<void(std::vector<std::string>&)> cortar;
        std::string mensagem;
    };
    // Drops the last n lines, as when a transfer stops at a line break.
    const auto semUltimas = [](std::size_t n) {
        return [n](std::vector<std::string>& l) { l.resize(l.size() - n); };
    };
    // Shortens the last line, as when a transfer stops in the middle of it.
    const auto cortadaEm = [](std::size_t tamanho) { return [tamanho](std::vector<std::string>& l) { l.back().resize(tamanho); }; };
    const std::string incompleto = "O arquivo retorno está incompleto: ";
    const std::vector<Caso> casos = {
        {"240 sem o trailer do arquivo", "ret104-240.ret", semUltimas(1),
         incompleto + "a última linha (linha 7) não é o trailer do arquivo (registro tipo 9)"},
        {"240 sem os dois trailers", "ret104-240.ret", semUltimas(2),
         incompleto + "a última linha (linha 6) não é o trailer do arquivo (registro tipo 9)"},
        {"240 cortado num detalhe", "ret104-240.ret", [](auto& l) { l.resize(5); l.back().resize(120); },
         incompleto + "a última linha (linha 5) não é o trailer do arquivo (registro tipo 9)"},
        {"240 trailer cortado", "ret104-240-ultima-cortada.ret", [](auto&) {},
         incompleto + "o trailer do arquivo (linha 6) tem 37 caracteres em vez de 240"},
        {"240 sem o trailer do lote", "ret104-240.ret",
         [](auto& l) {
             l.erase(l.end() - 2);
             l.back().replace(23, 6, "000007");
         },
         incompleto + "a linha 6 não é o trailer do lote (registro tipo 5)"},
        {"240 contagem errada", "ret104-240.ret", [](auto& l) { l.back().replace(23, 6, "000009"); },
         incompleto + "o trailer do arquivo (linha 8) conta 9 registros e o arquivo tem 8"},
        {"240 detalhe perdido", "ret104-240.ret", [](auto& l) { l.erase(l.begin() + 3); },
         incompleto + "o trailer do arquivo (linha 7) conta 8 registros e o arquivo tem 7"},
        {"400 sem o trailer", "ret104-400.ret", semUltimas(1),
         incompleto + "a última linha (linha 6) não é o trailer do arquivo (registro tipo 9)"},
        {"400 trailer cortado", "ret104-400.ret", cortadaEm(390),
         incompleto + "o trailer do arquivo (linha 7) tem 390 caracteres em vez de 400"},
        {"400 detalhe perdido", "ret104-400.ret", [](auto& l) { l.erase(l.begin() + 2); },
         incompleto + "o trailer do arquivo (linha 6) conta 7 registros e o arquivo tem 6"},
        {"341 sem o trailer", "ret341.ret", semUltimas(1),
         incompleto + "a última linha (linha 5) não é o trailer do arquivo (registro tipo 9)"},
        {"341 cortado num detalhe", "ret341.ret", [](auto& l) { l.pop_back(); l.back().resize(200); },
         incompleto + "a última linha (linha 5) não é o trailer do arquivo (registro tipo 9)"},
        {"653 contagem errada", "ret653.ret", [](auto& l) { l.back().replace(394, 6, "000004"); },
         incompleto + "o trailer do arquivo (linha 3) conta 4 registros e o arquivo tem 3"},
        {"653 contagem ilegível", "ret653.ret", [](auto& l) { l.back().replace(394, 6, "00 003"); },
         "'00 003' não é um valor inteiro válido (linha 3, posições 395-400)"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case damages its own copy of the fixture's lines.
        auto linhas = teste::LinhasFixture(std::string("retorno/") + caso.fixture);
        caso.cortar(linhas);
        TcbCobranca c;
        c.NomeArquivo = "ret.ret";
        // Goes through LerRetornoLinhas, the entry that picks the bank from the lines, and not
        // through a bank's own LerRetorno.
        EXPECT_EQ(Falha([&] { LerRetornoLinhas(c, linhas, teste::Registro()); }), caso.mensagem);
        // The details before the damage are intact in many of these cases, yet none is read: the
        // end of the file is checked before the first title is added.
        EXPECT_EQ(c.Titulos.Count(), 0);
        EXPECT_EQ(c.NumeroArquivo, 0);  // nothing of the header either
    }
}

TEST(Retorno104Cnab240, LinhaCurtaFalhaSemLerAlemDoFim) {
    TcbCobranca c;
    EXPECT_EQ(Falha([&] { LerRetornoLinhas(c, teste::LinhasFixture("retorno/ret104-240-linha-curta.ret"), teste::Registro()); }),
              "A linha tem 150 caracteres e não contém o campo inteiro (linha 3, posições 199-213)");
    EXPECT_EQ(c.Titulos.Count(), 0);
}

// A return fixture with one field changed: (line, position, text), lines from 1.
struct Alteracao {
    std::size_t linha;
    std::size_t pos;
    std::string texto;
};

std::vector<std::string> Alterada(const std::string& fixture, const std::vector<Alteracao>& alteracoes) {
    auto linhas = teste::LinhasFixture("retorno/" + fixture);
    // Turns the line and column counted from 1 into indexes and overwrites as many characters as
    // the text has. The line keeps its length as long as the text fits inside it, so no other
    // column moves.
    for (const auto& a : alteracoes) linhas[a.linha - 1].replace(a.pos - 1, a.texto.size(), a.texto);
    return linhas;
}

TEST(Retorno104Cnab240, ArquivosRecusados) {
    struct Caso {
        const char* nome;
        std::vector<Alteracao> alteracoes;
        std::string mensagem;
        int titulosLidos;
    };
    const std::vector<Caso> casos = {
        {"lote T02", {{2, 9, "T02"}}, "Este não é um lote de retorno de cobrança", 0},
        {"lote de remessa", {{2, 9, "R01"}}, "Este não é um lote de retorno de cobrança", 0},
        {"header tipo 1", {{1, 8, "1"}},
         "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240", 0},
        {"remessa antes do banco", {{1, 143, "1"}, {1, 1, "001"}},
         "ret.ret não é um arquivo de retorno de cobrança com layout CNAB240", 0},
        {"outro banco", {{1, 1, "001"}}, "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal", 0},
        {"vencimento impossível", {{3, 74, "31022025"}}, "'31022025' não é uma data válida (linha 3, posições 74-81)", 0},
        {"crédito impossível no segundo", {{6, 146, "00002025"}},
         "'00002025' não é uma data válida (linha 6, posições 146-153)", 1},
        {"movimento não numérico", {{5, 16, "0A"}}, "'0A' não é um valor inteiro válido (linha 5, posições 16-17)", 1},
        {"valor em branco", {{3, 82, std::string(15, ' ')}},
         "'" + std::string(15, ' ') + "' não é um valor inteiro válido (linha 3, posições 82-96)", 0},
        {"outras despesas em branco", {{4, 108, std::string(15, ' ')}},
         "'' não é um valor inteiro válido (linha 4, posições 108-122)", 0},
        {"data do arquivo impossível", {{2, 192, "32082025"}},
         "'32082025' não é uma data válida (linha 2, posições 192-199)", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TcbCobranca c;
        c.NomeArquivo = "ret.ret";
        // Calls the bank's own LerRetorno. Here, unlike in the tests of damaged ends, the titles
        // read before the fault stay in the collection.
        EXPECT_EQ(Falha([&] { Caixa().LerRetorno(c, Alterada("ret104-240.ret", caso.alteracoes)); }), caso.mensagem);
        EXPECT_EQ(c.Titulos.Count(), caso.titulosLidos);
    }
}

TEST(Retorno104Cnab240, DatasEmBrancoOuZeradas) {
    TcbCobranca c;
    ASSERT_TRUE(Caixa().LerRetorno(c, Alterada("ret104-240.ret", {{3, 74, "        "}, {4, 146, "        "}, {2, 192, "00000000"}})));
    EXPECT_EQ(c.DataArquivo, 0);
    EXPECT_EQ(c.Titulos[0].DataVencimento, 0);
    EXPECT_EQ(c.Titulos[0].DataCredito, 0);
}

TEST(Retorno104, EntradaDoBancoPeloTamanho) {
    // One collection goes through all the calls, so the checks that the layout is still laOutro
    // cover each refusal made before them.
    TcbCobranca c;
    EXPECT_EQ(Falha([&] { Caixa().LerRetorno(c, {}); }), "O retorno está vazio. Não há dados para processar");
    // The record length selects the layout: 300 is neither 240 nor 400. The empty lines after it
    // do not change the message, which gives the length of the first line.
    EXPECT_EQ(Falha([&] { Caixa().LerRetorno(c, {std::string(300, '0'), "", ""}); }), "Tamanho de registro inválido: 300");
    EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laOutro);
    // The entry for a given layout checks the length before the content, so a line of zeros is
    // enough to reach this message.
    EXPECT_EQ(Falha([&] { Caixa().LerRetornoCNAB240(c, {std::string(400, '0')}); }),
              "Tamanho de registro diferente de 240 bytes. Tamanho = 400 bytes");
    EXPECT_EQ(Falha([&] { Caixa().LerRetornoCNAB400(c, {std::string(239, '0')}); }),
              "Tamanho de registro diferente de 400 bytes. Tamanho = 239 bytes");
    EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laOutro);
    // A header alone, with no lot header after it.
    EXPECT_EQ(Falha([&] { Caixa().LerRetornoCNAB240(c, {teste::LinhasFixture("retorno/ret104-240.ret")[0]}); }),
              "Este não é um lote de retorno de cobrança");
}

TEST(Retorno104Cnab400, DetalhesEntreHeaderETrailer) {
    const TcbCobranca c = LerFixture("ret104-400.ret");
    EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laCNAB400);
    EXPECT_EQ(c.NumeroArquivo, 123);
    EXPECT_EQ(c.DataArquivo, EncodeDate(2025, 8, 15));
    ASSERT_EQ(c.Titulos.Count(), 4);  // the line starting with 5 is skipped
    for (int i = 0; i < 4; ++i) CedenteDoArquivo104(c.Titulos[i]);
    const TcbTitulo& pago = c.Titulos[0];
    EXPECT_EQ(pago.TipoOcorrencia, TTipoOcorrencia::toRetornoLiquidado);
    // The reason has three characters in this layout and ten in CNAB 240.
    EXPECT_EQ(pago.MotivoRejeicaoComando, "021");
    EXPECT_EQ(pago.Cedente.TipoInscricao, TTipoInscricao::tiPessoaJuridica);
    EXPECT_EQ(pago.Cedente.NumeroCPFCGC, "12345678000195");
    EXPECT_EQ(pago.Cedente.ContaBancaria.CodigoAgencia, "1234");
    EXPECT_EQ(pago.Cedente.ContaBancaria.NumeroConta, "00000987654");
    EXPECT_EQ(pago.Cedente.ContaBancaria.DigitoConta, "3");
    // The seu número fills 25 columns here and keeps its trailing blanks, and so does the payer's
    // name with its 30. Code that compares them with what was sent has to trim them first, as the
    // round trips do.
    EXPECT_EQ(pago.SeuNumero, "A-1001" + std::string(19, ' '));
    EXPECT_EQ(pago.NossoNumero, "0000000123");
    EXPECT_EQ(pago.Carteira, "14");
    EXPECT_EQ(pago.ValorDocumento, Currency::FromCents(167900));
    EXPECT_EQ(pago.ValorDespesaCobranca, Currency::FromCents(250));
    EXPECT_EQ(pago.ValorAbatimento, Currency::FromCents(550));
    EXPECT_EQ(pago.ValorDesconto, Currency::FromCents(1000));
    EXPECT_EQ(pago.ValorMoraJuros, Currency::FromCents(56));
    EXPECT_EQ(pago.ValorOutrosCreditos, Currency::FromCents(200));
    EXPECT_EQ(pago.DataCredito, EncodeDate(2025, 8, 15));
    EXPECT_EQ(pago.Sacado.Nome, "MERCADO BOM PRECO LTDA" + std::string(8, ' '));

    EXPECT_EQ(c.Titulos[1].TipoOcorrencia, TTipoOcorrencia::toRetornoDadosAlterados);
    EXPECT_EQ(c.Titulos[1].MotivoRejeicaoComando, "007");
    EXPECT_EQ(c.Titulos[1].DataCredito, 0);  // zeros
    EXPECT_EQ(c.Titulos[1].ValorMoraJuros, Currency{});
    EXPECT_EQ(c.Titulos[2].TipoOcorrencia, TTipoOcorrencia::toRetornoOutrasOcorrencias);
    // The year has two digits in this layout. This title and the next stand on both sides of the
    // turn: 70 is read as 1970 and 69 as 2069.
    EXPECT_EQ(c.Titulos[2].DataCredito, EncodeDate(1970, 12, 31));
    EXPECT_EQ(c.Titulos[3].DataCredito, EncodeDate(2069, 1, 1));
}

TEST(Retorno104Cnab400, ArquivosRecusados) {
    struct Caso {
        const char* nome;
        std::vector<Alteracao> alteracoes;
        std::string mensagem;
        int titulosLidos;
    };
    const std::vector<Caso> casos = {
        {"remessa", {{1, 1, "01REMESSA01COBRANCA"}}, "ret.ret não é um arquivo de retorno de cobrança com layout CNAB400", 0},
        {"outro banco", {{1, 77, "341"}}, "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal", 0},
        {"ocorrência em branco", {{3, 80, "   "}}, "'   ' não é um valor inteiro válido (linha 3, posições 80-82)", 1},
        {"crédito impossível", {{5, 294, "310269"}}, "'310269' não é uma data válida (linha 5, posições 294-299)", 2},
        {"número do arquivo em branco", {{1, 390, "     "}}, "'' não é um valor inteiro válido (linha 1, posições 390-394)", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TcbCobranca c;
        c.NomeArquivo = "ret.ret";
        EXPECT_EQ(Falha([&] { Caixa().LerRetorno(c, Alterada("ret104-400.ret", caso.alteracoes)); }), caso.mensagem);
        EXPECT_EQ(c.Titulos.Count(), caso.titulosLidos);
    }
}

TEST(Retorno104Cnab400, DetalheCortadoNoFim) {
    // A detail cut after the document value: the fee past the cut cannot be read.
    auto linhas = teste::LinhasFixture("retorno/ret104-400.ret");
    // The first detail is the one cut, so the collection has no title yet when reading fails, and
    // the second reading below can use the same collection.
    linhas[1].resize(170);
    TcbCobranca c;
    EXPECT_EQ(Falha([&] { Caixa().LerRetorno(c, linhas); }),
              "A linha tem 170 caracteres e não contém o campo inteiro (linha 2, posições 176-188)");
    // A detail that stops before a text field reads it empty.
    linhas = teste::LinhasFixture("retorno/ret104-400.ret");
    // Column 324 is past the credit date in 294 to 299 and just before the payer's name. A text
    // field beyond the end of the line gives an empty string, where a numeric one raises an error.
    linhas[1].resize(324);
    ASSERT_TRUE(Caixa().LerRetorno(c, linhas));
    EXPECT_EQ(c.Titulos[0].Sacado.Nome, "");
    EXPECT_EQ(c.Titulos[0].DataCredito, EncodeDate(2025, 8, 15));
}

TEST(RetornoItau, Banco341) {
    const TcbCobranca c = LerFixture("ret341.ret");
    EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laCNAB400);
    EXPECT_EQ(c.NumeroArquivo, 456);
    EXPECT_EQ(c.DataArquivo, EncodeDate(2026, 4, 28));
    ASSERT_EQ(c.Titulos.Count(), 4);
    const TcbTitulo& t = c.Titulos[0];
    EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo.str(), "341");
    EXPECT_EQ(t.Cedente.Nome, "FRIGORIFICO EXEMPLO LTDA");
    EXPECT_EQ(t.Cedente.ContaBancaria.CodigoAgencia, "0057");
    EXPECT_EQ(t.Cedente.ContaBancaria.NumeroConta, "12345");
    // The return gives one account number and digit, and reading puts them both in the account and
    // in the assignor's code.
    EXPECT_EQ(t.Cedente.CodigoCedente, "12345");
    EXPECT_EQ(t.Cedente.ContaBancaria.DigitoConta, "6");
    EXPECT_EQ(t.Cedente.DigitoCodigoCedente, "6");
    EXPECT_EQ(t.NossoNumero, "12345678");
    EXPECT_EQ(t.Carteira, "109");
    EXPECT_EQ(t.ValorDocumento, Currency::FromCents(245677));
    EXPECT_EQ(t.ValorDespesaCobranca, Currency::FromCents(180));
    EXPECT_EQ(t.ValorDesconto, Currency::FromCents(2457));
    EXPECT_EQ(t.ValorMoraJuros, Currency::FromCents(82));
    EXPECT_EQ(t.ValorOutrosCreditos, Currency::FromCents(1000));
    EXPECT_EQ(t.DataCredito, EncodeDate(2026, 4, 28));
    EXPECT_EQ(t.Sacado.TipoInscricao, TTipoInscricao::tiOutro);

    using O = TTipoOcorrencia;
    using E = TEspecieDocumento;
    // One row per detail: occurrence, kind of document, credit date and carteira. Different codes
    // may give the same occurrence, and a code or kind without an entry of its own falls back to
    // the value for others.
    const std::tuple<O, E, TDateTime, const char*> esperados[] = {
        {O::toRetornoLiquidado, E::edDuplicataMercantil, EncodeDate(2026, 4, 28), "109"},
        {O::toRetornoLiquidado, E::edNotaDebito, EncodeDate(2026, 4, 29), "109"},       // occurrence 08
        {O::toRetornoRegistroConfirmado, E::edOutros, 0, "109"},                        // blank kind, zero credit date
        {O::toRetornoOutrasOcorrencias, E::edOutros, 0, "112"},                         // 50, kind 99, blank date
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.Titulos[i].TipoOcorrencia, std::get<0>(esperados[i]));
        EXPECT_EQ(c.Titulos[i].EspecieDocumento, std::get<1>(esperados[i]));
        EXPECT_EQ(c.Titulos[i].DataCredito, std::get<2>(esperados[i]));
        EXPECT_EQ(c.Titulos[i].Carteira, std::get<3>(esperados[i]));
    }
}

TEST(RetornoItau, Banco653EArquivosDeOutroBanco) {
    const TcbCobranca c = LerFixture("ret653.ret");
    ASSERT_EQ(c.Titulos.Count(), 1);
    EXPECT_EQ(c.Titulos[0].TipoOcorrencia, TTipoOcorrencia::toRetornoDespesasSustacaoProtesto);
    EXPECT_EQ(c.Titulos[0].EspecieDocumento, TEspecieDocumento::edRecibo);
    EXPECT_EQ(c.Titulos[0].Cedente.ContaBancaria.Banco.Codigo.str(), "653");

    TcbCobranca outro;
    outro.NomeArquivo = "x.ret";
    // The layout is the same for both banks, so this file would be readable as one of bank 341.
    // The bank code in the header is what refuses it.
    EXPECT_EQ(Falha([&] { Banco("341").LerRetorno(outro, teste::LinhasFixture("retorno/ret653.ret")); }),
              "Este não é um retorno de cobrança do banco 341 - Banco Itaú S.A.");
    // A CNAB 240 file given to this bank is refused as not being a return at all, and the message
    // names the file but no layout.
    EXPECT_EQ(Falha([&] { Banco("653").LerRetorno(outro, teste::LinhasFixture("retorno/ret104-240.ret")); }),
              "x.ret não é um arquivo de retorno de cobrança");
    EXPECT_EQ(Falha([&] { Banco("341").LerRetorno(outro, {}); }), "O retorno está vazio. Não há dados para processar");
    EXPECT_EQ(Falha([&] { Banco("341").LerRetorno(outro, Alterada("ret341.ret", {{2, 174, "1X"}})); }),
              "'1X' não é um valor inteiro válido (linha 2, posições 174-175)");
}

TEST(RetornoItau, TabelasDeOcorrencia) {
    using O = TTipoOcorrencia;
    // Codes 26, 33, 44 and 56 all become a fee debit. Codes 31, 47 and 57 lie next to codes with a
    // meaning of their own and fall back to toRetornoOutrasOcorrencias, which guards against a
    // table that covers a range too many.
    const std::pair<const char*, O> casos[] = {
        {"03", O::toRetornoRegistroRecusado}, {"09", O::toRetornoBaixado},
        {"11", O::toRetornoTituloEmSer},     {"14", O::toRetornoVencimentoAlterado},
        {"17", O::toRetornoComandoRecusado}, {"26", O::toRetornoDebitoTarifas},
        {"31", O::toRetornoOutrasOcorrencias}, {"32", O::toRetornoProtestado},
        {"33", O::toRetornoDebitoTarifas},   {"34", O::toRetornoDespesasProtesto},
        {"44", O::toRetornoDebitoTarifas},   {"46", O::toRetornoDespesasSustacaoProtesto},
        {"47", O::toRetornoOutrasOcorrencias}, {"56", O::toRetornoDebitoTarifas},
        {"57", O::toRetornoOutrasOcorrencias},
    };
    for (const auto& [codigo, esperado] : casos) {
        TcbCobranca c;
        // Writes the code in columns 109 and 110 of the first detail alone; the other three keep
        // what the fixture has, so the result is looked up in title 0.
        ASSERT_TRUE(Banco("341").LerRetorno(c, Alterada("ret341.ret", {{2, 109, codigo}})));
        EXPECT_EQ(c.Titulos[0].TipoOcorrencia, esperado) << codigo;
    }
}

// ---- round trips: the remittance, the bank's answer, the titles read back ----

void MesmosTitulos(const TcbTituloList& enviados, const TcbTituloList& lidos, std::size_t digitosNN) {
    // A different count ends this function at once, since the loop indexes both lists by the same
    // position.
    ASSERT_EQ(enviados.Count(), lidos.Count());
    for (int i = 0; i < enviados.Count(); ++i) {
        SCOPED_TRACE(i);
        const TcbTitulo& e = enviados[i];
        const TcbTitulo& l = lidos[i];
        // The bank returns the number with zeros on the left up to the width of its field: 1000
        // comes back as 0000001000 with ten digits and as 00001000 with eight.
        EXPECT_EQ(l.NossoNumero, Formatar(e.NossoNumero, static_cast<int>(digitosNN), false, '0'));
        EXPECT_EQ(l.ValorDocumento, e.ValorDocumento);
        EXPECT_EQ(l.Cedente.ContaBancaria.Banco.Codigo.str(), e.Cedente.ContaBancaria.Banco.Codigo.str());
        // The name is limited to 30 columns by the layouts, so the name sent goes through the same
        // Formatar before the comparison, and both sides are trimmed of padding.
        EXPECT_EQ(Aparar(l.Sacado.Nome), Aparar(Formatar(e.Sacado.Nome, 30, true, ' ')));
        // The simulated bank answers that the titles were registered, not paid, so there is no
        // credit date.
        EXPECT_EQ(l.DataCredito, 0);
    }
}

std::vector<TcbTitulo> TitulosVariados(const char* banco) {
    std::vector<TcbTitulo> titulos;
    for (int i = 0; i < 5; ++i) {
        // CNAB 240 types the seu número numeric: digits, for every layout alike.
        TcbTitulo t = TituloDoBanco(banco, std::to_string(1000 + i), std::to_string(5000 + i));
        // The amounts run from 1 cent to 493,829. The first title has the smallest amount that is
        // not zero, and its interest, discount, rebate and IOF below are all zero, so the empty
        // form of those fields is sent too.
        t.ValorDocumento = Currency::FromCents(i * 123457 + 1);
        t.DataVencimento = EncodeDate(2025, 1 + static_cast<unsigned>(i), 10);
        t.ValorMoraJuros = Currency::FromCents(i * 3);
        t.ValorDesconto = Currency::FromCents(i * 7);
        t.ValorAbatimento = Currency::FromCents(i * 11);
        t.ValorIOF = Currency::FromCents(i);
        t.Sacado.Nome = "Sacado número " + std::to_string(i);
        // Goes through the values 0, 1 and 2 of the enum, so three types of payer are sent; the
        // cast needs them to remain valid values of TTipoInscricao.
        t.Sacado.TipoInscricao = static_cast<TTipoInscricao>(i % 3);
        t.EspecieDocumento = i % 2 ? TEspecieDocumento::edDuplicataMercantil : TEspecieDocumento::edNotaDebito;
        titulos.push_back(t);
    }
    return titulos;
}

// Five varied titles of the bank sent in the layout, the bank's answer to that remittance,
// and the titles read back from the answer.
void IdaEVolta(const char* banco, TLayoutArquivo layout,
               std::vector<std::string> (*retorno)(const std::vector<std::string>&), std::size_t digitosNN,
               TcbCobranca& envio, TcbCobranca& volta) {
    teste::Cobranca(envio, layout, TitulosVariados(banco));
    std::vector<std::string> remessa;
    // Sending and reading both go through the general entries with the registry, so choosing the
    // bank and the layout is part of what is tested. The results come back in the parameters
    // because ASSERT needs a function that returns void.
    ASSERT_TRUE(GerarRemessaLinhas(envio, remessa, teste::Registro()));
    ASSERT_TRUE(LerRetornoLinhas(volta, retorno(remessa), teste::Registro()));
    MesmosTitulos(envio.Titulos, volta.Titulos, digitosNN);
}

TEST(IdaEVolta, Banco104Cnab240) {
    TcbCobranca envio;
    TcbCobranca volta;
    // A fatal failure inside a helper ends just that helper. This macro stops the test as well,
    // and the loop below depends on it: it indexes the titles read by the positions of those sent.
    ASSERT_NO_FATAL_FAILURE(IdaEVolta("104", TLayoutArquivo::laCNAB240, teste::Retorno104Cnab240, 10, envio, volta));
    EXPECT_EQ(volta.NumeroArquivo, envio.NumeroArquivo);
    EXPECT_EQ(volta.DataArquivo, envio.DataArquivo);
    for (int i = 0; i < envio.Titulos.Count(); ++i) {
        const TcbTitulo& e = envio.Titulos[i];
        const TcbTitulo& l = volta.Titulos[i];
        EXPECT_EQ(l.TipoOcorrencia, TTipoOcorrencia::toRetornoRegistroConfirmado);
        // The field is numeric in this layout, so the number comes back with zeros in front: 5000
        // is read as 00000005000.
        EXPECT_EQ(l.SeuNumero, Formatar(e.SeuNumero, 11, false, '0'));
        EXPECT_EQ(l.DataVencimento, e.DataVencimento);
        EXPECT_EQ(l.ValorMoraJuros, e.ValorMoraJuros);
        EXPECT_EQ(l.ValorDesconto, e.ValorDesconto);
        EXPECT_EQ(l.ValorAbatimento, e.ValorAbatimento);
        EXPECT_EQ(l.ValorIOF, e.ValorIOF);
        EXPECT_EQ(l.Sacado.TipoInscricao, e.Sacado.TipoInscricao);
        // Same rule for the payer's number, which fills fifteen columns, and for the account
        // below, which fills twelve. The assignor's CNPJ is compared as sent, without added zeros.
        EXPECT_EQ(l.Sacado.NumeroCPFCGC, Formatar(e.Sacado.NumeroCPFCGC, 15, false, '0'));
        EXPECT_EQ(l.Cedente.NumeroCPFCGC, e.Cedente.NumeroCPFCGC);
        EXPECT_EQ(l.Cedente.Nome, "FRIGORIFICO EXEMPLO LTDA");
        EXPECT_EQ(l.Cedente.ContaBancaria.NumeroConta, Formatar(e.Cedente.ContaBancaria.NumeroConta, 12, false, '0'));
    }
}

TEST(IdaEVolta, Banco104Cnab400) {
    TcbCobranca envio;
    TcbCobranca volta;
    // The nosso número is compared in ten digits, the width of columns 63 to 72 of this layout's
    // remittance.
    ASSERT_NO_FATAL_FAILURE(IdaEVolta("104", TLayoutArquivo::laCNAB400, teste::Retorno104Cnab400, 10, envio, volta));
    EXPECT_EQ(volta.NumeroArquivo, envio.NumeroArquivo);
    EXPECT_EQ(volta.DataArquivo, envio.DataArquivo);
    for (int i = 0; i < envio.Titulos.Count(); ++i) {
        EXPECT_EQ(volta.Titulos[i].TipoOcorrencia, TTipoOcorrencia::toRetornoRegistroConfirmado);
        // The seu número is text in CNAB 400: it gets blanks on the right and not zeros on the
        // left, so trimming it gives back what was sent.
        EXPECT_EQ(std::string(Aparar(volta.Titulos[i].SeuNumero)), envio.Titulos[i].SeuNumero);
        EXPECT_EQ(volta.Titulos[i].Carteira, "14");
        EXPECT_EQ(volta.Titulos[i].Cedente.TipoInscricao, TTipoInscricao::tiPessoaJuridica);
    }
}

TEST(IdaEVolta, Bancos341E653) {
    for (const char* banco : {"341", "653"}) {
        SCOPED_TRACE(banco);
        TcbCobranca envio;
        TcbCobranca volta;
        // Both banks use the same simulated answer, and the nosso número has eight digits in their
        // layout.
        ASSERT_NO_FATAL_FAILURE(IdaEVolta(banco, TLayoutArquivo::laCNAB400, teste::RetornoItau400, 8, envio, volta));
        EXPECT_EQ(volta.DataArquivo, envio.DataArquivo);
        for (int i = 0; i < envio.Titulos.Count(); ++i) {
            EXPECT_EQ(volta.Titulos[i].EspecieDocumento, envio.Titulos[i].EspecieDocumento);
            EXPECT_EQ(volta.Titulos[i].Carteira, "109");
            EXPECT_EQ(std::string(Aparar(volta.Titulos[i].SeuNumero)), envio.Titulos[i].SeuNumero);
            // The assignor's code is read from the account columns, so it comes back as the
            // account number that the titles were sent with.
            EXPECT_EQ(volta.Titulos[i].Cedente.CodigoCedente, "98765");
        }
    }
}

}  // namespace
}  // namespace korva::billing
