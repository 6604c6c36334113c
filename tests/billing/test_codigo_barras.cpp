// The bar code of a title, its digitable line and bars, and the dispatch to the bank's
// rules with its messages.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apoio.h"
#include "korva/billing/erros.h"
#include "korva/billing/regras.h"
#include "korva/billing/rotinas.h"

namespace korva::billing {
namespace {

using ::testing::HasSubstr;

// The worked example: bank 237 with its standard free field.
TcbTitulo Exemplo() {
    // Tests copy this title and change only the member they examine, so a different code or
    // message can be put down to that change. NumeroDocumento stays unset, which is why most
    // messages name the title by its nosso número alone.
    TcbTitulo t;
    t.Cedente.ContaBancaria.Banco.Codigo = "237";
    t.Cedente.ContaBancaria.CodigoAgencia = "1234";
    t.Cedente.ContaBancaria.NumeroConta = "123456";
    t.Carteira = "9";
    t.NossoNumero = "1";
    t.DataVencimento = EncodeDate(2010, 1, 1);
    // Parse's result is dereferenced without a check, so the text must be a valid amount with a
    // decimal point. 100.00 reaches the bar code in cents, as 0000010000.
    t.ValorDocumento = *Currency::Parse("100.00");
    return t;
}

// Runs the operation and returns the text of the ErroCobranca it throws, so a test can compare the
// whole message. Another exception type is not caught here and fails the test that called it.
std::string MensagemDe(const std::function<void()>& operacao) {
    try {
        operacao();
    } catch (const ErroCobranca& e) {
        return e.what();
    }
    // Equal to no expected message, so an operation that wrongly succeeds shows up in the failed
    // comparison.
    return "(não falhou)";
}

// The tests built on this fixture call CodigoBarra() and Nome() without naming a registry, so the
// banks have to be registered first, once for the suite. The Despacho tests fill registries of
// their own and use plain TEST.
class CodigoDeBarras : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegistrarBancos(); }
};

TEST_F(CodigoDeBarras, ExemploDoBanco237DePontaAPonta) {
    TcbTitulo t = Exemplo();
    EXPECT_EQ(t.DigitoNossoNumero(), "1");
    const TcbCobCodBar codigo = t.CodigoBarra();
    // Reads as 237, 9, check digit 7, factor 4469 (days from 07/10/1997 to 01/01/2010), value
    // 0000010000 and the free field 1234 09 00000000001 0123456 0. The check digit weights the
    // other 43 digits 2 to 9 from the right: the sum is 477, 477 mod 11 is 4, and 11 - 4 = 7.
    EXPECT_EQ(codigo.Codigo, "23797446900000100001234090000000000101234560");
    // The same digits in another order: 2379 with the free field's first five digits, then its
    // next ten, then its last ten, each group closed by its own check digit (5, 1 and 7). The
    // general digit 7 follows, then factor and value.
    EXPECT_EQ(codigo.LinhaDigitavel(), "23791.23405 90000.000001 01012.345607 7 44690000010000");
}

TEST_F(CodigoDeBarras, DigitoGeralNuncaZero) {
    // Weighted sums with remainder 0 (100,06) and 1 (100,15) give the digit 1.
    TcbTitulo t = Exemplo();
    // Six cents more add 6 x 3 = 18 to the sum of 477 for 100,00. The result, 495, is 45 x 11, so
    // 11 minus the remainder would be 11, which is no single digit.
    t.ValorDocumento = *Currency::Parse("100.06");
    EXPECT_EQ(t.CodigoBarra().Codigo, "23791446900000100061234090000000000101234560");
    // Fifteen cents add 5 x 3 + 1 x 4 = 19, giving 496 and remainder 1. Here 11 - 1 = 10 does not
    // fit one digit either.
    t.ValorDocumento = *Currency::Parse("100.15");
    EXPECT_EQ(t.CodigoBarra().Codigo, "23791446900000100151234090000000000101234560");
}

TEST_F(CodigoDeBarras, FatorDeVencimentoDepoisDe2025) {
    struct Caso {
        TDateTime vencimento;
        const char* codigo;
    };
    // The factor has four digits: 21/02/2025 takes the last one, 9999, and the next day starts
    // again at 1000, not 0000. The general digit changes with it (2, 8, 3 and 5 in these rows), so
    // whole codes are compared.
    const Caso casos[] = {
        {EncodeDate(2025, 2, 21), "23792999900000100001234090000000000101234560"},
        {EncodeDate(2025, 2, 22), "23798100000000100001234090000000000101234560"},
        {EncodeDate(2025, 2, 23), "23793100100000100001234090000000000101234560"},
        {0, "23795000000000100001234090000000000101234560"},  // no due date
    };
    for (const Caso& c : casos) {
        TcbTitulo t = Exemplo();
        t.DataVencimento = c.vencimento;
        EXPECT_EQ(t.CodigoBarra().Codigo, c.codigo);
    }
    TcbTitulo antigo = Exemplo();
    antigo.DataVencimento = EncodeDate(1997, 10, 6);
    EXPECT_EQ(MensagemDe([&] { antigo.CodigoBarra(); }),
              "O vencimento 06/10/1997 do título de nosso número 1 é anterior a 07/10/1997 e não tem fator de "
              "vencimento");
    // The base date itself would read "0000", the factor of a title without due date.
    for (const TDateTime base : {EncodeDate(1997, 10, 7), EncodeDate(1997, 10, 7) + 0.75}) {
        // Adding 0.75 makes it 18:00 of the same day. The time of day must not turn the base date
        // into an accepted one.
        antigo.DataVencimento = base;
        EXPECT_EQ(MensagemDe([&] { antigo.CodigoBarra(); }),
                  "O vencimento 07/10/1997 do título de nosso número 1 é a data base do fator de vencimento "
                  "(07/10/1997) e não tem fator: o fator 0000 é o de um título sem vencimento");
    }
    // One day after the base is the earliest due date with a factor, 0001.
    antigo.DataVencimento = EncodeDate(1997, 10, 8);
    EXPECT_EQ(antigo.CodigoBarra().Codigo.substr(5, 4), "0001");
}

TEST_F(CodigoDeBarras, ValorCabeEmDezDigitos) {
    TcbTitulo t = Exemplo();
    // The largest amount fills all ten value digits with 9. The other end, zero, is also accepted
    // and gives ten zeros.
    t.ValorDocumento = *Currency::Parse("99999999.99");
    EXPECT_EQ(t.CodigoBarra().Codigo, "23796446999999999991234090000000000101234560");
    t.ValorDocumento = Currency{};
    EXPECT_EQ(t.CodigoBarra().Codigo, "23793446900000000001234090000000000101234560");

    // From here the title has a document number, and the messages add it in parentheses after the
    // nosso número.
    t.NumeroDocumento = "NF 15";
    t.ValorDocumento = *Currency::Parse("100000000.00");
    EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }),
              "O valor 100.000.000,00 do título de nosso número 1 (documento NF 15) passa do máximo de "
              "99.999.999,99 que cabe no código de barras");
    t.ValorDocumento = *Currency::Parse("99999999.995");  // rounds up to 100 million
    // The limit is applied to the amount rounded to cents, otherwise this value would pass the
    // check and then need eleven digits.
    EXPECT_THAT(MensagemDe([&] { t.CodigoBarra(); }), HasSubstr("passa do máximo"));
    t.ValorDocumento = *Currency::Parse("-1");
    EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }),
              "O valor -1,00 do título de nosso número 1 (documento NF 15) é negativo e não pode entrar no "
              "código de barras");
}

TEST_F(CodigoDeBarras, NossoNumeroVazioOuZero) {
    // Blank and all-zero numbers are refused alike, by the bar code and by the digit calculation.
    // The message repeats the text as it was given, spaces and zeros included.
    for (const char* nn : {"", "   ", "0", "0000"}) {
        TcbTitulo t = Exemplo();
        t.NossoNumero = nn;
        const std::string esperado = "Nosso Número em branco ou Inválido (" + std::string(nn) + ")!";
        EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }), esperado);
        EXPECT_EQ(MensagemDe([&] { t.CalcularDigitoNossoNumero(); }), esperado);
    }
}

TEST_F(CodigoDeBarras, ChaveAsbaceIntactaQuandoFalha) {
    TcbTitulo t = Exemplo();
    // A marker value: it must survive the call that throws, and the successful call below must
    // replace it with the empty key this bank leaves. Both checks together show that the member is
    // written only on success.
    t.ChaveASBACE = "anterior";
    t.ValorDocumento = *Currency::Parse("-5");
    EXPECT_THROW(t.CodigoBarra(), ErroCobranca);
    EXPECT_EQ(t.ChaveASBACE, "anterior");
    t.ValorDocumento = Currency::FromCents(1);
    t.CodigoBarra();
    EXPECT_EQ(t.ChaveASBACE, "");
}

TEST_F(CodigoDeBarras, MensagensDeBancoSemRegras) {
    TcbTitulo t = Exemplo();
    t.Cedente.ContaBancaria.Banco.Codigo = "999";
    EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }), "Os boletos para o banco 999 não estão disponíveis");
    EXPECT_EQ(MensagemDe([&] { t.CalcularDigitoNossoNumero(); }), "Os boletos para o banco 999 não estão disponíveis");
    EXPECT_EQ(MensagemDe([&] { t.Cedente.ContaBancaria.Banco.Nome(); }), "O banco 999 não está disponível");

    t.Cedente.ContaBancaria.Banco.Codigo = "";  // looked up as "000"
    EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }), "Os boletos para o banco 000 não estão disponíveis");
    EXPECT_EQ(MensagemDe([&] { t.Cedente.ContaBancaria.Banco.Nome(); }), "O banco 000 não está disponível");

    // An account of bank 229 is shown as 237, though no rules exist for 229.
    t.Cedente.ContaBancaria.Banco.Codigo = "229";
    EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }), "Os boletos para o banco 237 não estão disponíveis");
    EXPECT_EQ(MensagemDe([&] { t.CalcularDigitoNossoNumero(); }), "Os boletos para o banco 237 não estão disponíveis");
    EXPECT_EQ(MensagemDe([&] { t.Cedente.ContaBancaria.Banco.Nome(); }), "O banco 229 não está disponível");

    t.Cedente.ContaBancaria.Banco.Codigo = "1";  // found as TcbBanco001
    EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Nome(), "Banco do Brasil SA");
    // The code is filled with zeros in the bar code too: "1" becomes 001, followed by the 9.
    EXPECT_EQ(t.CodigoBarra().Codigo.substr(0, 4), "0019");

    std::string ag = "a", nn = "n", cart = "c", esp = "e", uso = "u";
    t.Cedente.ContaBancaria.Banco.Codigo = "999";
    EXPECT_FALSE(FormatarBoleto(t, ag, nn, cart, esp, uso, RegistroBancos()));
    // Each argument starts with a different letter, so the joined text shows that none was changed
    // when the bank has no rules.
    EXPECT_EQ(ag + nn + cart + esp + uso, "anceu");
}

// A rules class that publishes only some operations.
class BancoIncompleto final : public TcbBancoBase {
public:
    // The mask is given by the test and decides what the class publishes. The overrides below
    // exist whatever the mask says, so the tests can tell a published operation from one that is
    // merely implemented.
    explicit BancoIncompleto(std::uint32_t metodos) : TcbBancoBase("998", TcbArquivos::Nenhum), metodos_(metodos) {}
    std::uint32_t MetodosPublicados() const override { return metodos_; }
    std::string GetNomeBanco() const override { return "Incompleto"; }
    std::string CalcularDigitoNossoNumero(const TcbTitulo&) const override { return "5"; }
    std::string GetCampoLivreCodigoBarra(const TcbTitulo&) const override { return std::string(25, '1'); }
    void FormatarBoleto(const TcbTitulo&, std::string& a, std::string&, std::string&, std::string&,
                        std::string&) const override {
        a = "formatado";
    }

private:
    std::uint32_t metodos_;
};

TEST(Despacho, MensagensDeOperacaoAusente) {
    TcbRegistroBancos vazio;
    // Mask 0: the bank is found but publishes nothing. Each dispatcher then throws a message of
    // its own, different from the one for an unknown bank, while FormatarBoleto just returns
    // false.
    vazio.Registrar(std::make_shared<BancoIncompleto>(0));
    TcbTitulo t = Exemplo();
    t.Cedente.ContaBancaria.Banco.Codigo = "998";
    EXPECT_EQ(MensagemDe([&] { GerarCodigoBarra(t, vazio); }),
              "A geração de código de barras para títulos do banco 998 não está disponível");
    EXPECT_EQ(MensagemDe([&] { CalcularDigitoNossoNumero(t, vazio); }),
              "O cálculo do dígito do nosso número para o banco 998 não está disponível");
    EXPECT_EQ(MensagemDe([&] { t.Cedente.ContaBancaria.Banco.Nome(vazio); }),
              "O nome do banco 998 não está disponível");
    std::string a, b, c, d, e;
    EXPECT_FALSE(FormatarBoleto(t, a, b, c, d, e, vazio));

    // An operation's bit is its position in TcbMetodo, so changing the order of the enum changes
    // the masks.
    auto bit = [](TcbMetodo m) { return 1u << static_cast<unsigned>(m); };
    TcbRegistroBancos completo;
    completo.Registrar(std::make_shared<BancoIncompleto>(bit(TcbMetodo::GetNomeBanco) |
                                                          bit(TcbMetodo::CalcularDigitoNossoNumero) |
                                                          bit(TcbMetodo::GetCampoLivreCodigoBarra) |
                                                          bit(TcbMetodo::FormatarBoleto)));
    EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Nome(completo), "Incompleto");
    EXPECT_EQ(CalcularDigitoNossoNumero(t, completo), "5");
    // The free field of 25 ones has the required length, so the code is built and starts with 998
    // and 9.
    EXPECT_EQ(GerarCodigoBarra(t, completo).Codigo.substr(0, 4), "9989");
    EXPECT_TRUE(FormatarBoleto(t, a, b, c, d, e, completo));
    EXPECT_EQ(a, "formatado");
    EXPECT_EQ(NomeMetodo(TcbMetodo::DataJuliano), "DataJuliano");
    EXPECT_EQ(MetodoPorNome("GerarRemessa"), TcbMetodo::GerarRemessa);
}

TEST(Despacho, CampoLivreQueNaoTem25Digitos) {
    // MetodosPublicados is not overridden here, so the inherited mask lets the call reach
    // GetCampoLivreCodigoBarra. Its three characters would shorten the code, and the message
    // quotes them with the title and the bank.
    class BancoCurto final : public TcbBancoBase {
    public:
        BancoCurto() : TcbBancoBase("997", TcbArquivos::Nenhum) {}
        std::string GetNomeBanco() const override { return "Curto"; }
        std::string CalcularDigitoNossoNumero(const TcbTitulo&) const override { return "0"; }
        std::string GetCampoLivreCodigoBarra(const TcbTitulo&) const override { return "123"; }
        void FormatarBoleto(const TcbTitulo&, std::string&, std::string&, std::string&, std::string&,
                            std::string&) const override {}
    };
    TcbRegistroBancos registro;
    registro.Registrar(std::make_shared<BancoCurto>());
    TcbTitulo t = Exemplo();
    t.Cedente.ContaBancaria.Banco.Codigo = "997";
    EXPECT_EQ(MensagemDe([&] { GerarCodigoBarra(t, registro); }),
              "O campo livre do código de barras do título de nosso número 1 no banco 997 deveria ter 25 dígitos e "
              "é \"123\"");
}

TEST(LinhaDigitavel, SoDeCodigoCom44Digitos) {
    TcbCobCodBar codigo;
    // Empty, 43 digits, and 44 characters of which the last is a letter: length and content are
    // both checked.
    for (const char* ruim : {"", "2379744690000010000123409000000000010123456", "2379744690000010000123409000000000010123456A"}) {
        codigo.Codigo = ruim;
        EXPECT_THROW(codigo.LinhaDigitavel(), ErroCobranca) << ruim;
    }
}

TEST(GerarBarras, PadraoInterleaved2de5) {
    TcbCobCodBar codigo;
    // One character per element, 1 wide and 0 narrow, between the start 0000 and the stop 100.
    // Digits go in pairs, the first in the bars and the second in the spaces: 1 is 10001 and 2 is
    // 01001, which interleave to 1001000011.
    const std::pair<const char*, const char*> casos[] = {
        {"12", "00001001000011100"},
        {"", "0000100"},
        {"1", "0000" "0100101001" "100"},  // an odd count starts with a zero digit: "01"
        {"90", "0000" "0010011100" "100"},
    };
    for (const auto& [digitos, padrao] : casos) {
        codigo.Codigo = digitos;
        EXPECT_EQ(codigo.GerarBarras(), padrao) << digitos;
    }
    // Unlike LinhaDigitavel, this method reports bad input by returning "Erro", so a caller has to
    // compare the text. Signs, spaces and points are refused even where the text would read as a
    // number.
    for (const char* ruim : {"12A4", " 1", "-1", "1.0"}) {
        codigo.Codigo = ruim;
        EXPECT_EQ(codigo.GerarBarras(), "Erro") << ruim;
    }
    codigo.Codigo = "23797446900000100001234090000000000101234560";
    const std::string padrao = codigo.GerarBarras();
    EXPECT_EQ(padrao.size(), 4u + 44 * 5 + 3);
    // The extra 1 is the wide bar of the stop pattern; the start pattern has none.
    EXPECT_EQ(std::count(padrao.begin(), padrao.end(), '1'), 1 + 44 * 2);  // two wide elements per digit
}

}  // namespace
}  // namespace korva::billing
