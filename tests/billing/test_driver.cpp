// korva-cobranca over the fixture titles: one per bank, each with the output worked out
// from the banks' published rules, and titles the driver must refuse.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using ::testing::HasSubstr;

struct Resultado {
    int status;
    std::string saida;
    std::string erros;
};

Resultado Executar(const QStringList& argumentos, const QString& programa = QStringLiteral(KORVA_COBRANCA)) {
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(30000)) return {-1, "", "não terminou"};
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            processo.readAllStandardOutput().toStdString(), processo.readAllStandardError().toStdString()};
}

QString Fixture(const QString& nome) { return QDir(QStringLiteral(FIXTURES_DIR)).filePath(nome); }

TEST(KorvaCobranca, CodigoDosVinteESeteBancos) {
    const QStringList titulos = QDir(QStringLiteral(FIXTURES_DIR)).entryList({QStringLiteral("banco*.json")}, QDir::Files);
    ASSERT_EQ(titulos.size(), 27);
    for (const QString& titulo : titulos) {
        SCOPED_TRACE(titulo.toStdString());
        QFile esperado(Fixture(QString(titulo).replace(QStringLiteral(".json"), QStringLiteral(".saida"))));
        ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
        const Resultado r = Executar({QStringLiteral("codigo"), Fixture(titulo)});
        EXPECT_EQ(r.status, 0) << r.erros;
        EXPECT_EQ(r.saida, esperado.readAll().toStdString());
    }
}

TEST(KorvaCobranca, PngLidoDeVolta) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString png = pasta.filePath(QStringLiteral("barras.png"));
    const Resultado r = Executar({QStringLiteral("codigo"), Fixture(QStringLiteral("banco104.json")), QStringLiteral("--png"), png});
    ASSERT_EQ(r.status, 0) << r.erros;
    const std::string linha = "Código de barras: ";
    const auto inicio = r.saida.find(linha);
    ASSERT_NE(inicio, std::string::npos);
    const std::string codigo = r.saida.substr(inicio + linha.size(), 44);

    const Resultado lido = Executar({QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Si25.enable"), png},
                                    QStringLiteral("zbarimg"));
    ASSERT_EQ(lido.status, 0) << "zbarimg (zbar-tools) ausente ou sem leitura: " << lido.erros;
    EXPECT_EQ(lido.saida, codigo + "\n");
}

TEST(KorvaCobranca, TitulosRecusados) {
    struct Caso {
        const char* arquivo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"banco-desconhecido.json", "Os boletos para o banco 999 não estão disponíveis"},
        {"nosso-numero-vazio.json", "Nosso Número em branco ou Inválido ()!"},
        {"letra-no-nosso-numero.json", "'A' não é um valor inteiro válido"},
        {"conta-sem-digito.json", "está sem o dígito da conta, que o banco 004 exige no código de barras"},
        {"valor-alto.json", "O valor 100.000.000,00 do título de nosso número 1 passa do máximo"},
        {"valor-negativo.json", "O valor -0,01 do título de nosso número 1 é negativo"},
        {"campo-desconhecido.json", "Campo desconhecido \"NossoNumro\""},
        {"data-invalida.json", "O campo \"DataVencimento\" não é uma data válida"},
        {"valor-malformado.json", "O campo \"ValorDocumento\" deve ser um valor"},
        {"valor-enorme.json", "O campo \"ValorDocumento\" deve ser um valor"},
        {"json-quebrado.json", "JSON inválido"},
        {"nao-existe.json", "Não foi possível ler o arquivo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const Resultado r = Executar({QStringLiteral("codigo"), Fixture(QStringLiteral("invalidos/") + c.arquivo)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.saida, "");  // nothing printed that looks like a code
        EXPECT_THAT(r.erros, HasSubstr(c.mensagem));
    }
}

TEST(KorvaCobranca, UsoErrado) {
    EXPECT_EQ(Executar({}).status, 2);
    EXPECT_EQ(Executar({QStringLiteral("remessa")}).status, 2);
    const Resultado semArquivo = Executar({QStringLiteral("codigo")});
    EXPECT_EQ(semArquivo.status, 2);
    EXPECT_THAT(semArquivo.erros, HasSubstr("falta o arquivo do título"));
    EXPECT_EQ(Executar({QStringLiteral("codigo"), Fixture(QStringLiteral("banco237.json")), QStringLiteral("--png")}).status, 2);
    EXPECT_EQ(Executar({QStringLiteral("codigo"), Fixture(QStringLiteral("banco237.json")), QStringLiteral("--xyz")}).status, 2);
    const Resultado ajuda = Executar({QStringLiteral("--help")});
    EXPECT_EQ(ajuda.status, 0);
    EXPECT_THAT(ajuda.saida, HasSubstr("codigo <titulo.json> [--png arquivo.png]"));
}

}  // namespace
