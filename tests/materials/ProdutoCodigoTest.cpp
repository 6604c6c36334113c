// The product code, the bar code from the EAN contract, the GTIN checks and
// the database's check digit, as tables of cases.
#include "materials/ProdutoCodigo.h"
#include "platform/core/Error.h"
#include "tests/support/ModuleFixture.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// Adds nothing to ModuleFixture. The cases that query the database run on it for its db, while the
// pure text checks are plain TESTs and need none.
class ProdutoCodigoTest : public ModuleFixture {};

TEST(SomenteDigitos, DigitsAndTheThreeControlKeysOnly)
{
    // Characters 8, 13 and 27 are backspace, Enter and Escape. Empty text passes too, so a caller
    // that needs a number must test for emptiness itself.
    const std::pair<QString, bool> casos[] = {
        {u""_s, true},          {u"0123456789"_s, true}, {QString(QChar(8)) + QChar(13) + QChar(27), true},
        {u"12 3"_s, false},     {u"12a"_s, false},       {u"١٢"_s, false /* other scripts' digits are no digits here */},
        {u"-1"_s, false},       {u"1.5"_s, false},
    };
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(SomenteDigitos(texto), esperado) << texto.toStdString();
}

TEST(VerificaGtin, TheLengthFirstThenTheDigitsAfterTrimmingAndNoCheckDigit)
{
    // An empty erro means the code is accepted. "400638133393A1" has both 14 characters and a
    // letter, and gets the length message, which fixes the order of the two tests.
    const struct {
        QString padrao, codigo, erro;
    } casos[] = {
        {u"8"_s, u"96385074"_s, {}},
        {u"8"_s, u"9638507"_s, u"É necessario que o código de Barras tenha 8 caracteres para o padrão GTIN-08!"_s},
        {u"8"_s, u"9638507A"_s, u"Para padrão GTIN-08 é permitido somente números!"_s},
        {u"12"_s, u"036000291452"_s, {}},
        {u"12"_s, u"03600029145"_s, u"É necessario que o código de Barras tenha 12 caracteres para o padrão GTIN-12!"_s},
        {u"13"_s, u"4006381333931"_s, {}},
        {u"13"_s, u"4006381333932"_s, {} /* a wrong check digit passes */},
        {u"13"_s, u"40063813339A1"_s, u"Para padrão GTIN-13 é permitido somente números!"_s},
        {u"13"_s, u"400638133393A1"_s, u"É necessario que o código de Barras tenha 13 caracteres para o padrão GTIN-13!"_s},
        {u"14"_s, u"  10614141000415 "_s, {}},
        {u"14"_s, u"1061414100041A"_s, u"Para padrão GTIN-14 é permitido somente números!"_s},
        {u"UI"_s, u"INTERNO-1"_s, {}},
        {u""_s, u"x"_s, {}},
    };
    for (const auto& c : casos) EXPECT_EQ(VerificaGtin(c.padrao, c.codigo), c.erro) << c.padrao.toStdString() << " " << c.codigo.toStdString();
    EXPECT_EQ(DescricaoPadraoGtin(u"13"_s), u"GTIN-13"_s);
    // No standard at all still has a description, the one for internal use.
    EXPECT_EQ(DescricaoPadraoGtin({}), u"Uso Interno"_s);
}

TEST(ParteProdutoBarras, TheLastThreeOfAtLeastThreeDigits)
{
    // Short codes are filled with zeros on the left and long ones lose their leading digits, so
    // 12345 and 345 share the part 345. A letter or a hyphen gives empty text, not an error.
    const std::pair<QString, QString> casos[] = {
        {u"5"_s, u"005"_s}, {u"7"_s, u"007"_s}, {u"12"_s, u"012"_s}, {u"123"_s, u"123"_s}, {u"12345"_s, u"345"_s},
        {u" 42 "_s, u"042"_s}, {u"P123"_s, {}}, {u"123-G"_s, {}}, {u""_s, {}},
    };
    for (const auto& [codigo, parte] : casos) EXPECT_EQ(ParteProdutoBarras(codigo), parte) << codigo.toStdString();
}

TEST_F(ProdutoCodigoTest, TheDatabaseDigitCompletesPublishedCodes)
{
    // Published GS1 codes without their last digit, and that digit.
    const std::pair<QString, QString> casos[] = {
        {u"400638133393"_s, u"1"_s}, {u"789100031550"_s, u"7"_s}, {u"03600029145"_s, u"2"_s},
        {u"9638507"_s, u"4"_s},      {u"1061414100041"_s, u"5"_s}, {u"000000000000"_s, u"0"_s},
    };
    // The codes have 7, 11, 12 or 13 digits although the first argument stays 13. The weights 3
    // and 1 alternate from the right: 9638507 sums to 86, and 4 completes 90. A sum of zero gives
    // 0, not 10.
    for (const auto& [codigo, digito] : casos) EXPECT_EQ(GeraDigitoBarcode(13, codigo), digito) << codigo.toStdString();
    EXPECT_THROW(GeraDigitoBarcode(13, u"78910A"_s), platform::Error);
}

TEST_F(ProdutoCodigoTest, TheContractCoveringTheCodeGivesItsDigitsThePartAndTheCheckDigit)
{
    // Contracts 1 and 2 overlap from 500 to 999, and contract 3 starts and ends at 5000.
    db.exec(u"insert into korva_mat.ean_homologado values (1, '789100031', 1, 999), (2, '789555500', 500, 2000),"
            " (3, '780000000', 5000, 5000)"_s);
    // The whole number chooses the contract, but its last three digits enter the bar code: 1500
    // falls in 500 to 2000, and 789555500 with 500 and the digit 5 gives 7895555005005.
    const std::pair<QString, std::optional<QString>> casos[] = {
        {u"7"_s, u"7891000310076"_s},     // 789100031 007 and its digit
        {u"700"_s, u"7891000317006"_s},   // covered by two: the first found
        {u"1500"_s, u"7895555005005"_s},  // only the second: 500 of 1500
        {u"5000"_s, u"7800000000009"_s},  // a range of one code
        {u"3000"_s, std::nullopt},        // none covers it
        {u"P123"_s, std::nullopt},        // no number: no contract
    };
    for (const auto& [codigo, barras] : casos) {
        const auto b = CodigoBarrasDoContrato(codigo);
        EXPECT_EQ(b, barras) << codigo.toStdString();
        // Recomputes the digit from the first twelve, so both functions must agree. The guard
        // keeps the cases without a contract from reading an empty optional.
        if (b) { EXPECT_EQ(b->right(1), GeraDigitoBarcode(13, b->left(12))); }
    }
}

} // namespace
