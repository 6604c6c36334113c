// korva-cobranca pdf: the fixture titles of the 27 banks, a collection of several titles in
// one file, and refused titles that must leave no file behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "driver_apoio.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using korva::billing::teste::Executar;
using korva::billing::teste::Fixture;
using korva::billing::teste::Resultado;

// Opens the file by itself, so a path with no file gives false and not a failure of the test. The
// five bytes are the signature that a PDF begins with, and the size floor refuses a file that has
// the signature but next to nothing after it. The size is asked while the file is still open; the
// destructor closes it.
bool EhPdf(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-" && f.size() > 1000;
}

// Pages of a PDF by pdfinfo; -1 when poppler-utils is missing.
int PaginasPdf(const QString& caminho) {
    // The tool is looked up on the PATH at each call, so a machine without it loses only the page
    // counts. The path found goes to Executar as its second argument, which makes it run this tool
    // in place of the command under test.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty()) return -1;
    const Resultado r = Executar({caminho}, pdfinfo);
    for (const QString& linha : QString::fromStdString(r.saida).split('\n')) {
        // The label has six characters and pdfinfo pads the number after it: "Pages:          2"
        // leaves "          2" after mid(6), "2" after trimmed, and so 2.
        if (linha.startsWith(QStringLiteral("Pages:"))) return linha.mid(6).trimmed().toInt();
    }
    // The tool ran but printed no page count, as for a file it can't read. This must stay apart
    // from -1: callers pass over -1, while 0 goes into the comparison and fails it.
    return 0;
}

// The text of one page by pdftotext, its blanks run together; empty when poppler-utils is missing.
std::string TextoDaPagina(const QString& pdf, int pagina) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) return {};
    // The same number goes to -f and -l, first and last page, so one page comes out. Pages count
    // from 1.
    const QString n = QString::number(pagina);
    const Resultado r = Executar({QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")}, pdftotext);
    // The layout of the slip spreads blanks and line breaks through the text. Run together into
    // single spaces, a digitable line or a name can be found with a plain substring search, and
    // two pages can be compared as whole strings.
    return QString::fromStdString(r.saida).simplified().toStdString();
}

// The bar code that zbarimg reads on one page; empty when a program is missing.
std::string BarrasDaPagina(const QString& pdf, int pagina, const QString& prefixo) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (pdftoppm.isEmpty() || zbarimg.isEmpty()) return {};
    const QString n = QString::number(pagina);
    // Order of the two steps: first the page becomes a PNG, then the reader takes that PNG. With
    // -singlefile pdftoppm adds no page number to the name, so the picture is exactly `prefixo`
    // plus ".png", the name given to zbarimg below. A second call with the same prefix writes over
    // the first picture.
    Executar({QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-f"), n,
              QStringLiteral("-l"), n, QStringLiteral("-singlefile"), pdf, prefixo},
             pdftoppm);
    // The symbologies are all switched off and then Interleaved 2 of 5 alone is switched on; in
    // the other order the second option would undo the first. --raw leaves out the symbology's
    // name before the digits, so the result compares directly with the 44 digits.
    const Resultado r = Executar({QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                                  QStringLiteral("-Si25.enable"), prefixo + QStringLiteral(".png")},
                                 zbarimg);
    return QString::fromStdString(r.saida).trimmed().toStdString();
}

// The line of `codigo`'s output that starts with `rotulo`, without it.
std::string SaidaDoCodigo(const QString& titulo, const std::string& rotulo) {
    const Resultado r = Executar({QStringLiteral("codigo"), titulo});
    // An EXPECT in a helper counts against the running test but does not stop it, so the caller
    // still receives a string and its own check runs too.
    EXPECT_EQ(r.status, 0) << r.erros;
    const auto inicio = r.saida.find(rotulo);
    // A text that no slip holds, and not an empty string: HasSubstr("") matches everything, so an
    // empty result would turn a missing line into a passed check.
    if (inicio == std::string::npos) return "<ausente>";
    // Sizes here are in bytes. For "Linha digitável: 123" at the start of the output, the label
    // takes 18 bytes, its accented letter counting two, and the line break stands at 21:
    // substr(18, 21 - 0 - 18) gives "123". If no line break follows, the length becomes huge and
    // substr stops at the end of the output.
    const auto fim = r.saida.find('\n', inicio);
    return r.saida.substr(inicio + rotulo.size(), fim - inicio - rotulo.size());
}

TEST(KorvaCobrancaPdf, BoletosDosVinteESeteBancos) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QStringList titulos = QDir(QStringLiteral(FIXTURES_DIR)).entryList({QStringLiteral("banco*.json")}, QDir::Files);
    // The exact count protects the loop below: with a wrong folder or a missing fixture it would
    // run on fewer titles, or on none, and still pass. A new bank fixture needs this number
    // raised.
    ASSERT_EQ(titulos.size(), 27);
    for (const QString& titulo : titulos) {
        SCOPED_TRACE(titulo.toStdString());
        // `replace` changes the string it is called on, so it works on a copy of the constant
        // name: banco237.json gives banco237.pdf in the temporary folder.
        const QString pdf = pasta.filePath(QString(titulo).replace(QStringLiteral(".json"), QStringLiteral(".pdf")));
        const Resultado r = Executar({QStringLiteral("pdf"), Fixture(titulo), pdf});
        EXPECT_EQ(r.status, 0) << r.erros;
        // One title on one page: the command's message must use both words in the singular. The
        // collection test further down checks the plurals.
        EXPECT_THAT(r.saida, HasSubstr("1 boleto, 1 página"));
        EXPECT_TRUE(EhPdf(pdf));
        // The slip prints the line that `codigo` gives for the same title.
        const std::string texto = TextoDaPagina(pdf, 1);
        // Without pdftotext the text is empty and just this check is left out; status, message and
        // file signature are still checked for each bank.
        if (!texto.empty()) { EXPECT_THAT(texto, HasSubstr(SaidaDoCodigo(Fixture(titulo), "Linha digitável: "))); }
    }
}

// A slip printed from a collection is the slip of the same title printed alone: the
// correspondent bank, CIP, the printed check digit and the company's code at the bank
// reach it (bank 653's bar code, 237 under 707, 001).
TEST(KorvaCobrancaPdf, CobrancaIgualAosTitulosSozinhos) {
    // The test stands on comparing page texts. Without the tool both texts would be empty, and
    // their equality would prove nothing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext ausente";
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Builds a title without its Cedente on purpose. In a collection the Cedente stands once
    // beside the list of titles, while a title printed alone carries it inside; the loop below
    // adds it for the second form.
    const auto titulo = [](const char* nossoNumero, const char* documento, const char* valor, const char* vencimento,
                           const char* carteira) {
        QJsonObject t{{"NossoNumero", nossoNumero}, {"NumeroDocumento", documento}, {"ValorDocumento", valor},
                      {"DataDocumento", "2026-11-02"}, {"DataVencimento", vencimento},
                      {"EspecieDocumento", "edDuplicataMercantil"},
                      {"Sacado", QJsonObject{{"TipoInscricao", "tiPessoaFisica"}, {"NumeroCPFCGC", "12345678909"},
                                             {"Nome", "José da Silva"}}}};
        // An empty argument leaves the key out of the JSON altogether, which is a different input
        // from a Carteira that is present but blank. The case of bank 653 uses this.
        if (*carteira != '\0') t.insert("Carteira", carteira);
        return t;
    };
    // One Cedente shared by its titles, as in a collection file.
    struct Caso {
        const char* nome;
        QJsonObject cedente;
        QList<QJsonObject> titulos;
    };
    // The two titles of a case differ in number, document, value and due date, and their nosso
    // números differ in length, such as "12345678901" and "77". A page printed in the wrong order,
    // or a value left over from the first title, would therefore show up in the texts.
    const Caso casos[] = {
        {"653",
         QJsonObject{{"Nome", "Frigorífico Exemplo Ltda"}, {"CodigoEmpresaBanco", "87654321"},
                     {"ContaBancaria", QJsonObject{{"Banco", "653"}}}},
         {titulo("12345678", "NF 1", "3678.98", "2027-06-07", ""), titulo("2345", "NF 2", "10.00", "2027-01-15", "")}},
        {"237-707",
         QJsonObject{{"Nome", "Frigorífico Exemplo Ltda"}, {"CodigoCedente", "7654321"}, {"DigitoCodigoCedente", "3"},
                     {"ContaBancaria", QJsonObject{{"Banco", "237"}, {"CodigoAgencia", "1234"}, {"NumeroConta", "123456"},
                                                   {"DigitoConta", "0"}, {"BancoCorrespondente", "707"},
                                                   {"CIP", "865"}}}},
         {titulo("1", "NF 3", "2012.33", "2026-12-29", "9"), titulo("98765", "NF 4", "77.70", "2027-02-01", "9")}},
        {"001",
         QJsonObject{{"Nome", "Frigorífico Exemplo Ltda"}, {"CodigoConvenio", "1234567"}, {"CodigoCedente", "12345678"},
                     {"ContaBancaria", QJsonObject{{"Banco", "001"}, {"CodigoAgencia", "3456"}, {"CIP", "865"},
                                                   {"ImprimirDigitoBoleto", 1}}}},
         {titulo("12345678901", "NF 5", "1234.56", "2026-12-15", "18"), titulo("77", "NF 6", "5.00", "2027-03-01", "18")}},
    };
    // The QFile is destroyed when the lambda returns, which flushes and closes it. The command
    // started next with the returned path thus finds the whole JSON on disk.
    const auto gravar = [&](const QString& nome, const QJsonObject& objeto) {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(objeto).toJson());
        return caminho;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString nome = QString::fromLatin1(c.nome);
        QJsonArray lista;
        for (const QJsonObject& t : c.titulos) lista.append(t);
        const QString cobranca = gravar(nome + QStringLiteral(".json"), QJsonObject{{"Cedente", c.cedente}, {"Titulos", lista}});
        const QString pdf = pasta.filePath(nome + QStringLiteral(".pdf"));
        const Resultado r = Executar({QStringLiteral("pdf"), cobranca, pdf});
        // An ASSERT, since without the collection's PDF the page comparisons below would have
        // nothing to read.
        ASSERT_EQ(r.status, 0) << r.erros;
        for (int i = 0; i < c.titulos.size(); ++i) {
            SCOPED_TRACE(i);
            // A copy of the title, to which the shared Cedente is added: the same data as in the
            // collection, now in the form of a single title.
            QJsonObject sozinho = c.titulos[i];
            sozinho.insert("Cedente", c.cedente);
            // The index keeps the names apart: for 653 the collection is 653.json and its first
            // title 6530-titulo.json, so no file of one step is written over by another.
            const QString arquivo = gravar(nome + QString::number(i) + QStringLiteral("-titulo.json"), sozinho);
            const QString pdfSozinho = pasta.filePath(nome + QString::number(i) + QStringLiteral("-titulo.pdf"));
            const Resultado s = Executar({QStringLiteral("pdf"), arquivo, pdfSozinho});
            ASSERT_EQ(s.status, 0) << s.erros;
            // Every box: bank code, nosso número with its digit, CIP, digitable line...
            const std::string pagina = TextoDaPagina(pdf, i + 1);
            // Index i of the list is page i + 1 of the collection, while the title printed alone
            // is on page 1 of its own file.
            EXPECT_EQ(pagina, TextoDaPagina(pdfSozinho, 1));
            // Equality alone would also hold if both prints were wrong in the same way. The line
            // from `codigo` ties them to a third result, and the bars below do so for the drawn
            // code.
            EXPECT_THAT(pagina, HasSubstr(SaidaDoCodigo(arquivo, "Linha digitável: ")));
            const std::string barras = BarrasDaPagina(pdf, i + 1, pasta.filePath(QStringLiteral("pagina")));
            if (!barras.empty()) { EXPECT_EQ(barras, SaidaDoCodigo(arquivo, "Código de barras: ")); }
        }
    }
}

// The guarantor read back from the printed slip: his number in the mask of its own kind, a
// CPF as a CPF (also with the kind left as it comes), a CNPJ as a CNPJ.
TEST(KorvaCobrancaPdf, AvalistaComOsPontosDoSeuNumero) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext ausente";
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // A complete title serves as the base, and the cases change nothing in it but the guarantor,
    // so a refusal or a wrong print comes from him.
    QFile modelo(Fixture(QStringLiteral("banco341.json")));
    ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
    const QJsonObject base = QJsonDocument::fromJson(modelo.readAll()).object();
    struct Caso {
        const char* tipo;  // empty: as the title comes
        const char* numero;
        const char* impresso;
    };
    // The cases cross the kind, given or left out, with the number, bare or already punctuated.
    // With no kind, 11 digits must print as a CPF and 14 as a CNPJ; a punctuated number must not
    // receive its points twice.
    const Caso casos[] = {
        {"tiPessoaFisica", "12345678909", "CPF: 123.456.789-09"},
        {"tiPessoaFisica", "123.456.789-09", "CPF: 123.456.789-09"},
        {"", "12345678909", "CPF: 123.456.789-09"},
        {"tiPessoaJuridica", "12345678000195", "CNPJ: 12.345.678/0001-95"},
        {"", "12.345.678/0001-95", "CNPJ: 12.345.678/0001-95"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        QJsonObject avalista{{"Nome", "Garantidor Exemplo"}, {"NumeroCPFCGC", c.numero}};
        if (*c.tipo != '\0') avalista.insert("TipoInscricao", c.tipo);
        QJsonObject titulo = base;
        // `insert` replaces the value if the base already has this key, so one case's guarantor is
        // the only one in the title.
        titulo.insert("SacadoAvalista", avalista);
        const QString json = pasta.filePath(QStringLiteral("avalista%1.json").arg(n));
        // The counter moves only here, after the JSON's name has used it, so both files of a case
        // share a number: avalista0.json with avalista0.pdf.
        const QString pdf = pasta.filePath(QStringLiteral("avalista%1.pdf").arg(n++));
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(titulo).toJson());
        // Closed by hand because `f` lives until the end of the turn. Without this the JSON could
        // still sit in the buffer when the command opens the file.
        f.close();
        const Resultado r = Executar({QStringLiteral("pdf"), json, pdf});
        ASSERT_EQ(r.status, 0) << r.erros;
        const std::string texto = TextoDaPagina(pdf, 1);
        // The title gives the name in mixed case; the slip prints it in capitals.
        EXPECT_THAT(texto, HasSubstr("GARANTIDOR EXEMPLO"));
        EXPECT_THAT(texto, HasSubstr(c.impresso));
        // On the receipt and on the compensation slip, never in a mask of the other kind.
        EXPECT_EQ(QString::fromStdString(texto).count(QString::fromLatin1(c.impresso)), 2);
        EXPECT_THAT(texto, Not(HasSubstr("CNPJ: .")));
    }
}

TEST(KorvaCobrancaPdf, CobrancaNumSoArquivo) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString pdf = pasta.filePath(QStringLiteral("cobranca.pdf"));
    const Resultado r = Executar({QStringLiteral("pdf"), Fixture(QStringLiteral("cnab/cobranca104-240.json")), pdf});
    ASSERT_EQ(r.status, 0) << r.erros;
    EXPECT_THAT(r.saida, HasSubstr("2 boletos, 2 páginas"));
    // Kept for the second half of the test too: -1 here means that pdfinfo is missing, and both
    // page checks then step aside. The command's own message is checked in either case.
    const int paginas = PaginasPdf(pdf);
    if (paginas >= 0) {
        EXPECT_EQ(paginas, 2);
    }

    // Delivery receipt and registration slip on: two pages for the one slip.
    const QString completo = pasta.filePath(QStringLiteral("completo.pdf"));
    const Resultado c = Executar({QStringLiteral("pdf"), Fixture(QStringLiteral("boletos/completo341.json")), completo});
    ASSERT_EQ(c.status, 0) << c.erros;
    // Slips and pages are counted apart, each with its own singular or plural.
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
    // Three stages of refusal with the same status: a blank number, an unknown bank and a misspelt
    // field name. The message must name the cause, so a refusal for some other reason does not
    // pass.
    const Caso casos[] = {
        {"nosso-numero-vazio.json", "Nosso Número em branco ou Inválido ()!", 1},
        {"banco-desconhecido.json", "O banco 999 não está disponível", 1},
        {"campo-desconhecido.json", "Campo desconhecido \"NossoNumro\"", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // All cases write to the same name, so a file left behind by one of them would also be
        // noticed by those after it.
        const QString pdf = pasta.filePath(QStringLiteral("x.pdf"));
        const Resultado r = Executar({QStringLiteral("pdf"), Fixture(QStringLiteral("invalidos/") + QLatin1String(c.arquivo)), pdf});
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.erros, HasSubstr(c.mensagem));
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // The output path is left out. This is wrong usage and not a refused title, hence status 2
    // where the titles above give 1.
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
    // QProcess is used directly because this test has to change the environment of the command.
    QProcess processo;
    // Starts from the full environment and takes out one variable, so the rest, such as the
    // library paths, stays as in the other tests.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // Temporary files are steered into the test's own folder. A runtime folder created as a
    // fallback would land beside the PDF, where the listing at the end can see it.
    ambiente.insert(QStringLiteral("TMPDIR"), pasta.path());
    processo.setProcessEnvironment(ambiente);
    const QString pdf = pasta.filePath(QStringLiteral("boleto.pdf"));
    processo.start(QStringLiteral(KORVA_COBRANCA), {QStringLiteral("pdf"), Fixture(QStringLiteral("banco237.json")), pdf});
    // Waits up to one minute. Exit code and stderr mean something only after the process has
    // ended, so a timeout stops the test here.
    ASSERT_TRUE(processo.waitForFinished(60000));
    EXPECT_EQ(processo.exitCode(), 0);
    EXPECT_EQ(processo.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(EhPdf(pdf));
    // The PDF must be the only entry; directories are listed as well, and "." and ".." are left
    // out since they would spoil the comparison.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("boleto.pdf")});
}

}  // namespace
