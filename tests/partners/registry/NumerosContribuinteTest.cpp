// The taxpayer numbers by one rule in the screens' C++ checks and in the
// database functions the screens call: a table of cases that both must
// judge alike, row by row.
#include "platform/cpfcnpj/ValidaCpfCnpj.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

struct Caso {
    const char* numero;
    bool cpf, cnpj, pis;
};
const Caso Casos[] = {
    {"529.982.247-25", true, false, false},
    {"52998224725", true, false, false},
    {"529 982 247 25", true, false, false},
    {"529.982.247-24", false, false, false},  // a check digit changed
    {"111.111.111-11", false, false, false},  // right check digits, one digit throughout
    {"000.000.000-00", false, false, false},
    {"5299822472", false, false, false},      // ten digits
    {"529.982.247-2a", false, false, false},  // a letter where none belongs
    {"11.222.333/0001-81", false, true, false},
    {"11222333000181", false, true, false},
    {"11.222.333/0001-82", false, false, false},
    {"99.999.999/9999-99", false, false, false},
    {"00.000.000/0000-00", false, false, false},
    {"45.997.418/0009-00", false, true, false},  // both check digits from the remainder rule (< 2 gives 0)
    {"H56.622.292/0001-59", false, false, false}, // a letter whose removal left a CNPJ
    {"56.622.292/0001-5X", false, false, false},
    {"12.ABC.345/01DE-35", false, true, false},  // alphanumeric, as published
    {"12ABC34501DE35", false, true, false},
    {"12.abc.345/01de-35", false, true, false},  // small letters count as capitals
    {"12.ABC.345/01DE-36", false, false, false},
    {"12.ABD.345/01DE-35", false, false, false},
    {"12.ABC.345/01DE-3A", false, false, false}, // a letter among the check digits
    {"12.ABC.345/01DE#35", false, false, false}, // a character that is no punctuation
    {"12.ÁBC.345/01DE-35", false, false, false},
    {"120.54698.72-7", false, false, true},
    {"12054698727", false, false, true},
    {"12054698728", false, false, false},
    {"37Z403386801", false, false, false},       // a letter whose removal left a PIS
    {"11111111111", false, false, false},
    {"", false, false, false},
};

TEST(NumerosContribuinte, CppChecksAndDatabaseFunctionsAgreeCaseByCase)
{
    test::TestDatabase db;
    for (const Caso& c : Casos) {
        const QString numero = QString::fromUtf8(c.numero);
        const QByteArray bytes = numero.toLatin1();
        const std::string_view texto(bytes.constData(), size_t(bytes.size()));
        EXPECT_EQ(platform::cpfcnpj::CpfValido(texto), c.cpf) << c.numero;
        EXPECT_EQ(platform::cpfcnpj::CnpjValido(texto), c.cnpj) << c.numero;
        EXPECT_EQ(db.scalar(QStringLiteral("select korva_mat.cnpj($1)"), {numero}).toString(),
                  c.cnpj ? QStringLiteral("S") : QStringLiteral("N"))
            << c.numero;
        EXPECT_EQ(db.scalar(QStringLiteral("select korva.valida_pis($1)"), {numero}).toInt(), c.pis ? 1 : 0) << c.numero;
    }
}

// The taxpayer look-up and the screens' compares match a number letters and
// all: two CNPJs whose digits alone agree are two companies. The C++ compare
// and the database's agree case by case.
TEST(NumerosContribuinte, NumbersAreComparedWithTheirLetters)
{
    test::TestDatabase db;
    struct Par {
        const char *a, *b;
        bool igual;
    };
    const Par pares[] = {
        {"12.ABC.345/01DE-35", "12ABC34501DE35", true},
        {"12.abc.345/01de-35", "12.ABC.345/01DE-35", true},
        {"11.222.333/0001-81", "11222333000181", true},
        {"529.982.247-25", "529 982 247 25", true},
        {"12.ABC.345/01DE-35", "12.XYZ.345/01DE-35", false},
        {"H11.222.333/0001-81", "11.222.333/0001-81", false},
    };
    for (const Par& p : pares) {
        EXPECT_EQ(platform::cpfcnpj::MesmoNumero(p.a, p.b), p.igual) << p.a << " / " << p.b;
        EXPECT_EQ(db.scalar(QStringLiteral("select korva.cnpj_sem_pontuacao($1) = korva.cnpj_sem_pontuacao($2)"),
                            {QString::fromUtf8(p.a), QString::fromUtf8(p.b)})
                      .toBool(),
                  p.igual)
            << p.a << " / " << p.b;
    }
    EXPECT_EQ(platform::cpfcnpj::SemPontuacao("12.abc.345/01DE-35"), "12ABC34501DE35");
    EXPECT_FALSE(platform::cpfcnpj::MesmoNumero("", " . "));
}

// The lists print a CNPJ or a CPF punctuated however it was stored, letters
// and all; a text of another shape as it is. The C++ rule and the database's
// agree row by row.
TEST(NumerosContribuinte, NumbersArePrintedPunctuatedLettersAndAll)
{
    test::TestDatabase db;
    const struct {
        const char *numero, *cnpj, *cpf, *qualquer;
    } casos[] = {
        {"12ABC34501DE35", "12.ABC.345/01DE-35", "12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"12.abc.345/01de-35", "12.ABC.345/01DE-35", "12.abc.345/01de-35", "12.ABC.345/01DE-35"},
        {"11222333000181", "11.222.333/0001-81", "11222333000181", "11.222.333/0001-81"},
        {"11.222.333/0001-81", "11.222.333/0001-81", "11.222.333/0001-81", "11.222.333/0001-81"},
        {"11 222 333 0001 81", "11.222.333/0001-81", "11 222 333 0001 81", "11.222.333/0001-81"},
        {"12ABC34501DE3X", "12ABC34501DE3X", "12ABC34501DE3X", "12ABC34501DE3X"}, // a letter among the check digits
        {"12ABC34501DE#35", "12ABC34501DE#35", "12ABC34501DE#35", "12ABC34501DE#35"},
        {"52998224725", "52998224725", "529.982.247-25", "529.982.247-25"},
        {"529.982.247-25", "529.982.247-25", "529.982.247-25", "529.982.247-25"},
        {"5299822472A", "5299822472A", "5299822472A", "5299822472A"},   // a letter is not dropped to make a CPF
        {"H52998224725", "H52998224725", "H52998224725", "H52998224725"},
        {"5299822472", "5299822472", "5299822472", "5299822472"},
        {"ISENTO", "ISENTO", "ISENTO", "ISENTO"},
        {"", "", "", ""},
    };
    namespace c = platform::cpfcnpj;
    for (const auto& k : casos) {
        const QString numero = QString::fromUtf8(k.numero);
        EXPECT_EQ(c::FormataCnpj(k.numero), k.cnpj) << k.numero;
        EXPECT_EQ(c::FormataCpf(k.numero), k.cpf) << k.numero;
        EXPECT_EQ(c::FormataCpfCnpj(k.numero), k.qualquer) << k.numero;
        EXPECT_EQ(db.scalar(QStringLiteral("select korva.formata_cnpj($1)"), {numero}).toString(), QString::fromUtf8(k.cnpj))
            << k.numero;
        EXPECT_EQ(db.scalar(QStringLiteral("select korva.formata_cpf($1)"), {numero}).toString(), QString::fromUtf8(k.cpf))
            << k.numero;
    }
}

} // namespace
