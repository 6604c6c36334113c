// korva-cobranca pdf: the fixture titles of the 27 banks, a collection of several titles in
// one file, and refused titles that must leave no file behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "driver_apoio.h"

namespace {

using ::testing::HasSubstr;
using korva::billing::teste::Executar;
using korva::billing::teste::Fixture;
using korva::billing::teste::Resultado;

bool EhPdf(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-" && f.size() > 1000;
}

// Pages of a PDF by pdfinfo; -1 when poppler-utils is missing.
int PaginasPdf(const QString& caminho) {
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty()) return -1;
    const Resultado r = Executar({caminho}, pdfinfo);
    for (const QString& linha : QString::fromStdString(r.saida).split('\n')) {
        if (linha.startsWith(QStringLiteral("Pages:"))) return linha.mid(6).trimmed().toInt();
    }
    return 0;
}

TEST(KorvaCobrancaPdf, BoletosDosVinteESeteBancos) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QStringList titulos = QDir(QStringLiteral(FIXTURES_DIR)).entryList({QStringLiteral("banco*.json")}, QDir::Files);
    ASSERT_EQ(titulos.size(), 27);
    for (const QString& titulo : titulos) {
        SCOPED_TRACE(titulo.toStdString());
        const QString pdf = pasta.filePath(QString(titulo).replace(QStringLiteral(".json"), QStringLiteral(".pdf")));
        const Resultado r = Executar({QStringLiteral("pdf"), Fixture(titulo), pdf});
        EXPECT_EQ(r.status, 0) << r.erros;
        EXPECT_THAT(r.saida, HasSubstr("1 boleto, 1 página"));
        EXPECT_TRUE(EhPdf(pdf));
    }
}

TEST(KorvaCobrancaPdf, CobrancaNumSoArquivo) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString pdf = pasta.filePath(QStringLiteral("cobranca.pdf"));
    const Resultado r = Executar({QStringLiteral("pdf"), Fixture(QStringLiteral("cnab/cobranca104-240.json")), pdf});
    ASSERT_EQ(r.status, 0) << r.erros;
    EXPECT_THAT(r.saida, HasSubstr("2 boletos, 2 páginas"));
    const int paginas = PaginasPdf(pdf);
    if (paginas >= 0) {
        EXPECT_EQ(paginas, 2);
    }

    // Delivery receipt and registration slip on: two pages for the one slip.
    const QString completo = pasta.filePath(QStringLiteral("completo.pdf"));
    const Resultado c = Executar({QStringLiteral("pdf"), Fixture(QStringLiteral("boletos/completo341.json")), completo});
    ASSERT_EQ(c.status, 0) << c.erros;
    EXPECT_THAT(c.saida, HasSubstr("1 boleto, 2 páginas"));
    if (paginas >= 0) {
        EXPECT_EQ(PaginasPdf(completo), 2);
    }
}

TEST(KorvaCobrancaPdf, RecusadosNaoGravamArquivo) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    struct Caso {
        const char* arquivo;
        const char* mensagem;
        int status;
    };
    const Caso casos[] = {
        {"nosso-numero-vazio.json", "Nosso Número em branco ou Inválido ()!", 1},
        {"banco-desconhecido.json", "O banco 999 não está disponível", 1},
        {"campo-desconhecido.json", "Campo desconhecido \"NossoNumro\"", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString pdf = pasta.filePath(QStringLiteral("x.pdf"));
        const Resultado r = Executar({QStringLiteral("pdf"), Fixture(QStringLiteral("invalidos/") + QLatin1String(c.arquivo)), pdf});
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.erros, HasSubstr(c.mensagem));
        EXPECT_FALSE(QFile::exists(pdf));
    }
    const Resultado uso = Executar({QStringLiteral("pdf"), Fixture(QStringLiteral("banco237.json"))});
    EXPECT_EQ(uso.status, 2);
}

}  // namespace

namespace {

// Without XDG_RUNTIME_DIR (a service, a cron job) the command still prints only its line:
// no warning of the graphics layer on stderr, and no runtime folder left behind.
TEST(KorvaCobrancaPdf, SemAvisoSemXdgRuntimeDir) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    ambiente.insert(QStringLiteral("TMPDIR"), pasta.path());
    processo.setProcessEnvironment(ambiente);
    const QString pdf = pasta.filePath(QStringLiteral("boleto.pdf"));
    processo.start(QStringLiteral(KORVA_COBRANCA), {QStringLiteral("pdf"), Fixture(QStringLiteral("banco237.json")), pdf});
    ASSERT_TRUE(processo.waitForFinished(60000));
    EXPECT_EQ(processo.exitCode(), 0);
    EXPECT_EQ(processo.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(EhPdf(pdf));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("boleto.pdf")});
}

}  // namespace
