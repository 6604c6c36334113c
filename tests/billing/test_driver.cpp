// korva-cobranca over the fixture titles: one per bank, each with the output worked out
// from the banks' published rules, and titles the driver must refuse.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include "driver_apoio.h"

namespace {

using ::testing::HasSubstr;
using korva::billing::teste::Executar;
using korva::billing::teste::Fixture;
using korva::billing::teste::Resultado;

// Runs the codigo command on each fixture title and compares its whole standard output, byte for
// byte, with the .saida file of the same base name, banco237.json with banco237.saida for
// instance.
TEST(KorvaCobranca, CodigoDosVinteESeteBancos) {
    const QStringList titulos = QDir(QStringLiteral(FIXTURES_DIR)).entryList({QStringLiteral("banco*.json")}, QDir::Files);
    // The count keeps the test from passing with an empty or incomplete folder, where the loop
    // would compare little or nothing. A new bank fixture needs its .saida file and a new count
    // here.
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

// Checks the image by an independent route: the driver writes the PNG, zbarimg decodes it, and the
// result must be the code that the driver printed as text.
TEST(KorvaCobranca, PngLidoDeVolta) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString png = pasta.filePath(QStringLiteral("barras.png"));
    const Resultado r = Executar({QStringLiteral("codigo"), Fixture(QStringLiteral("banco104.json")), QStringLiteral("--png"), png});
    ASSERT_EQ(r.status, 0) << r.erros;
    const std::string linha = "Código de barras: ";
    const auto inicio = r.saida.find(linha);
    ASSERT_NE(inicio, std::string::npos);
    // The search and the offset both count bytes, so the accented letter in the label does no
    // harm. The code is the 44 characters after it.
    const std::string codigo = r.saida.substr(inicio + linha.size(), 44);

    // The second argument names the program to run in place of the driver. --raw leaves out the
    // symbology name before the data, so the output is just the digits and a line end.
    const Resultado lido = Executar({QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Si25.enable"), png},
                                    QStringLiteral("zbarimg"));
    ASSERT_EQ(lido.status, 0) << "zbarimg (zbar-tools) ausente ou sem leitura: " << lido.erros;
    EXPECT_EQ(lido.saida, codigo + "\n");
}

// Each title must end with status 1 and a message on the error output. Only part of the message is
// compared, so the driver may put other text around it.
TEST(KorvaCobranca, TitulosRecusados) {
    struct Caso {
        const char* arquivo;
        const char* mensagem;
    };
    // The rows cover the ways a title is refused: by the bank's rules, by the limits of the bar
    // code, by the reading of the JSON members, and by the file itself being broken or absent.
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
        // Missing required members are named, not taken as R$ 0,00 or bank "000".
        {"sem-valor.json", "O campo \"ValorDocumento\" é obrigatório"},
        {"sem-banco.json", "O campo \"Cedente.ContaBancaria.Banco\" é obrigatório"},
        // An explicit date is never read as "no date" (factor 0000).
        {"vencimento-1899.json", "O campo \"DataVencimento\" não pode ser 1899-12-30"},
        {"409-sem-vencimento.json",
         "O título de nosso número 1234567890 (documento NF 1015) está sem data de vencimento, que o banco 409 exige"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const Resultado r = Executar({QStringLiteral("codigo"), Fixture(QStringLiteral("invalidos/") + c.arquivo)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.saida, "");  // nothing printed that looks like a code
        EXPECT_THAT(r.erros, HasSubstr(c.mensagem));
    }
}

// ---- collection files ----

std::string Ler(const QString& caminho) {
    // A file that cannot be opened gives a marker text, not an empty string, so that it is not
    // mistaken for a file that exists and is empty.
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<sem arquivo>");
}

// Generates each remittance and compares it with a stored file byte by byte. The expected file is
// checked first, because the positions reported for a difference are computed from its record
// width.
TEST(KorvaCobranca, RemessasIguaisAosArquivosEsperados) {
    struct Caso {
        const char* cobranca;
        const char* esperado;
        std::size_t tamanho;
        std::size_t registros;
    };
    // tamanho is the record width without the line end and registros the number of lines, header
    // and trailer included. The last row shares its expected file with cobranca341.json, and so
    // its output name: it writes over the file made earlier.
    const Caso casos[] = {
        {"cobranca104-240.json", "remessa104-240.rem", 240, 8},
        {"cobranca104-400.json", "remessa104-400.rem", 400, 5},
        {"cobranca341.json", "remessa341.rem", 400, 4},
        {"cobranca653.json", "remessa653.rem", 400, 4},
        // Read title by title: the titles may come before the file's data and assignor.
        {"cobranca341-titulos-primeiro.json", "remessa341.rem", 400, 4},
    };
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cobranca);
        const QString saida = pasta.filePath(QString::fromLatin1(c.esperado));
        const Resultado r = Executar({QStringLiteral("remessa"), Fixture(QStringLiteral("cnab/") + c.cobranca), saida});
        ASSERT_EQ(r.status, 0) << r.erros;
        EXPECT_THAT(r.saida, HasSubstr("Arquivo remessa gravado: "));
        const std::string gravado = Ler(saida);
        const std::string esperado = Ler(Fixture(QStringLiteral("cnab/") + c.esperado));
        // The expected file itself: records of the layout's width, each ended by CR LF.
        ASSERT_EQ(esperado.size(), c.registros * (c.tamanho + 2));
        for (std::size_t i = 0; i < c.registros; ++i) {
            EXPECT_EQ(esperado.substr(i * (c.tamanho + 2) + c.tamanho, 2), "\r\n") << "registro " << i + 1;
        }
        if (gravado == esperado) continue;
        // Name the first record and position that differ.
        for (std::size_t i = 0; i < std::min(gravado.size(), esperado.size()); ++i) {
            if (gravado[i] != esperado[i]) {
                // Turns an offset into the numbering of the layouts, which starts at 1. With width
                // 240, offset 300 is record 300 / 242 + 1 = 2, position 300 % 242 + 1 = 59.
                ADD_FAILURE() << "registro " << i / (c.tamanho + 2) + 1 << ", posição " << i % (c.tamanho + 2) + 1
                              << ": gravado '" << gravado[i] << "', esperado '" << esperado[i] << "'";
                break;
            }
        }
        // Catches the case the loop can't see: one file being the beginning of the other.
        EXPECT_EQ(gravado.size(), esperado.size());
    }
}

TEST(KorvaCobranca, RetornoEmTextoEEmJson) {
    const QString arquivo = Fixture(QStringLiteral("cnab/retorno/ret104-240.ret"));
    const Resultado texto = Executar({QStringLiteral("retorno"), arquivo});
    ASSERT_EQ(texto.status, 0) << texto.erros;
    EXPECT_THAT(texto.saida, HasSubstr("Layout do arquivo: CNAB240\nTipo de movimento: Retorno\n"));
    EXPECT_THAT(texto.saida, HasSubstr("Tipo ocorrência  : O título foi liquidado\n"));
    EXPECT_THAT(texto.saida, HasSubstr("Valor do crédito : 1.662,56\n"));
    // The two lines are matched as one text, so the rejection reason has to follow the occurrence
    // of the same title directly.
    EXPECT_THAT(texto.saida, HasSubstr("Tipo ocorrência  : Registro do título foi confirmado\nMotivo rejeição  : A1B2C3D4E5\n"));

    const Resultado json = Executar({QStringLiteral("retorno"), QStringLiteral("--json"), arquivo});
    ASSERT_EQ(json.status, 0) << json.erros;
    const QJsonObject raiz = QJsonDocument::fromJson(QByteArray::fromStdString(json.saida)).object();
    // toInt gives 0 for a JSON string, so this also holds that the number is written as a JSON
    // number.
    EXPECT_EQ(raiz.value("NumeroArquivo").toInt(), 321);
    EXPECT_EQ(raiz.value("DataArquivo").toString(), QStringLiteral("2025-08-15"));
    EXPECT_EQ(raiz.value("LayoutArquivo").toString(), QStringLiteral("laCNAB240"));
    const QJsonArray titulos = raiz.value("Titulos").toArray();
    ASSERT_EQ(titulos.size(), 2);
    const QJsonObject pago = titulos[0].toObject();
    EXPECT_EQ(pago.value("TipoOcorrencia").toString(), QStringLiteral("toRetornoLiquidado"));
    // toString gives an empty text for a JSON number, so amounts must be written as strings, with
    // a point and two decimals, unlike the 1.662,56 of the text form.
    EXPECT_EQ(pago.value("ValorDocumento").toString(), QStringLiteral("1679.00"));
    EXPECT_EQ(pago.value("DataCredito").toString(), QStringLiteral("2025-08-15"));
    EXPECT_EQ(pago.value("Sacado").toObject().value("Nome").toString(), QStringLiteral("JOSE DA SILVA"));
    EXPECT_EQ(pago.value("Cedente").toObject().value("ContaBancaria").toObject().value("Banco").toString(),
              QStringLiteral("104"));
    // The second title has no credit date. An empty string, null and an absent member all satisfy
    // this comparison.
    EXPECT_EQ(titulos[1].toObject().value("DataCredito").toString(), QString());
}

// Inputs that the remessa and retorno commands must refuse with status 1, an empty standard output
// and no remittance file. Most are made by changing one value in a good fixture, so that value is
// the reason for the refusal.
TEST(KorvaCobranca, ArquivosRecusados) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The file object is destroyed on return, which closes it and writes out its buffer. The
    // contents are therefore complete before the driver opens the path.
    auto gravar = [&](const char* nome, const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    };
    QByteArray cobranca237 = QByteArray::fromStdString(Ler(Fixture(QStringLiteral("cnab/cobranca341.json"))));
    cobranca237.replace("\"Banco\": \"341\"", "\"Banco\": \"237\"");
    QByteArray protesto = QByteArray::fromStdString(Ler(Fixture(QStringLiteral("cnab/cobranca104-240.json"))));
    // Moves the protest date 122 days on, from 25/08 to 25/12. The message gives 137 days, so the
    // fixture's own date stands for 15, which fits the two digits.
    protesto.replace("\"DataProtesto\": \"2025-08-25\"", "\"DataProtesto\": \"2025-12-25\"");
    QByteArray desconhecido = QByteArray::fromStdString(Ler(Fixture(QStringLiteral("cnab/cobranca341.json"))));
    // The misspelled member is in the second title. The path in the message counts from zero,
    // hence Titulos[1].
    desconhecido.replace("\"SeuNumero\": \"S-2002\"", "\"SeuNumro\": \"S-2002\"");
    const QString saida = pasta.filePath(QStringLiteral("saida.rem"));
    struct Caso {
        QStringList argumentos;
        const char* mensagem;
    };
    // The gravar calls run while the table is built, so the input files exist before the first
    // command starts. Each has its own name; nao-existe.ret is never written.
    const Caso casos[] = {
        {{QStringLiteral("remessa"), gravar("237.json", cobranca237), saida},
         "Nenhum arquivo remessa foi gravado: o banco 237 não gera remessa no layout laCNAB400"},
        {{QStringLiteral("remessa"), gravar("protesto.json", protesto), saida},
         "O campo prazo de protesto em dias (137) não cabe nos 2 dígitos do arquivo remessa - "
         "Nosso número: 12345678901 / Seu número: 1004001"},
        {{QStringLiteral("remessa"), gravar("desconhecido.json", desconhecido), saida},
         "Campo desconhecido \"Titulos[1].SeuNumro\""},
        {{QStringLiteral("remessa"), gravar("vazia.json", "{\"Cedente\": {\"ContaBancaria\": {\"Banco\": \"104\"}}, \"Titulos\": []}"), saida},
         "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"},
        {{QStringLiteral("retorno"), pasta.filePath(QStringLiteral("nao-existe.ret"))}, "não foi localizado"},
        {{QStringLiteral("retorno"), gravar("vazio.ret", "")}, "não foi lido: tem duas linhas ou menos"},
        {{QStringLiteral("retorno"), Fixture(QStringLiteral("cnab/retorno/ret104-240-linha-curta.ret"))},
         "A linha tem 150 caracteres e não contém o campo inteiro (linha 3, posições 199-213)"},
        {{QStringLiteral("retorno"), Fixture(QStringLiteral("cnab/remessa104-400.rem"))},
         "não é um arquivo de retorno de cobrança com layout CNAB400"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.argumentos.join(' ').toStdString());
        const Resultado r = Executar(c.argumentos);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.saida, "");
        EXPECT_THAT(r.erros, HasSubstr(c.mensagem));
        // All the rows share this output path, so a file left behind by one of them would make the
        // later ones fail as well.
        EXPECT_FALSE(QFile::exists(saida));
    }
}

// An identifier wider than its field, cut to its last digits, would be another title's or
// another account's: the remittance is refused naming the title and the field, and nothing
// is written. Leading zeros are cut as before.
TEST(KorvaCobranca, RemessaRecusaIdentificadorMaiorQueOCampo) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    struct Caso {
        const char* cobranca;
        std::vector<std::pair<const char*, const char*>> trocas;
        const char* mensagem;
    };
    // Cut to 11 digits, 912345678901 and 812345678901 would both become 12345678901. The first row
    // changes both titles and expects the first to be named. The second row changes only the
    // second title, which would then take the unchanged number of the first. In the last, account
    // 1234567 would become 34567.
    const Caso casos[] = {
        {"cobranca104-240.json",
         {{"\"NossoNumero\": \"12345678901\"", "\"NossoNumero\": \"912345678901\""},
          {"\"NossoNumero\": \"12345678902\"", "\"NossoNumero\": \"812345678901\""}},
         "O campo NossoNumero (912345678901) não cabe nos 11 dígitos do arquivo remessa - "
         "Nosso número: 912345678901 / Seu número: 1004001"},
        {"cobranca104-240.json", {{"\"NossoNumero\": \"12345678902\"", "\"NossoNumero\": \"812345678901\""}},
         "O campo NossoNumero (812345678901) não cabe nos 11 dígitos do arquivo remessa - "
         "Nosso número: 812345678901 / Seu número: 1004002"},
        {"cobranca104-400.json", {{"\"NossoNumero\": \"1400000124\"", "\"NossoNumero\": \"14000000000000124\""}},
         "O campo NossoNumero (14000000000000124) não cabe nos 10 dígitos do arquivo remessa - "
         "Nosso número: 14000000000000124 / Seu número: A-1002"},
        {"cobranca341.json", {{"\"NumeroConta\": \"12345\"", "\"NumeroConta\": \"1234567\""}},
         "O campo Cedente.ContaBancaria.NumeroConta (1234567) não cabe nos 5 dígitos do arquivo remessa - "
         "Nosso número: 12345678 / Seu número: S-2001"},
    };
    const QString saida = pasta.filePath(QStringLiteral("saida.rem"));
    const auto gravar = [&](const char* fixture, const std::vector<std::pair<const char*, const char*>>& trocas) {
        QByteArray texto = QByteArray::fromStdString(Ler(Fixture(QStringLiteral("cnab/") + QLatin1String(fixture))));
        for (const auto& [de, para] : trocas) {
            // replace leaves the text as it is when it finds nothing. This check shows a swap that
            // no longer matches its fixture, which would otherwise send the driver an unchanged,
            // valid collection.
            EXPECT_TRUE(texto.contains(de)) << de;
            texto.replace(de, para);
        }
        // Each case writes over the same input file, so the folder holds one known name and the
        // listing below can be compared exactly.
        const QString caminho = pasta.filePath(QStringLiteral("cobranca.json"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
        return caminho;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        const Resultado r = Executar({QStringLiteral("remessa"), gravar(c.cobranca, c.trocas), saida});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.saida, "");
        EXPECT_THAT(r.erros, HasSubstr(c.mensagem));
        // Listing the folder, not just looking for saida.rem, also shows a partial file left under
        // another name.
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("cobranca.json")});
    }
    // Leading zeros are no digits of the number: the file is the one without them.
    const Resultado zeros = Executar(
        {QStringLiteral("remessa"),
         gravar("cobranca341.json", {{"\"NumeroConta\": \"12345\"", "\"NumeroConta\": \"0000012345\""},
                                     {"\"NossoNumero\": \"12345678\"", "\"NossoNumero\": \"00012345678\""}}),
         saida});
    ASSERT_EQ(zeros.status, 0) << zeros.erros;
    EXPECT_EQ(Ler(saida), Ler(Fixture(QStringLiteral("cnab/remessa341.rem"))));
}

// What banks and Windows tools leave after the trailer of a complete return (empty lines,
// a DOS end-of-file byte) is no part of it; anything else after the trailer still refuses
// the file. A CNAB 400 day without movement (header and trailer) is a file without titles.
TEST(KorvaCobranca, RetornoCompletoComFimDeArquivoOuSemMovimento) {
    // First adds different endings to three complete returns, then builds a return without titles,
    // and last one whose end is lost. The two parts belong together: tolerance after the trailer
    // must not hide a file that was cut.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const auto gravar = [&](const QString& nome, const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    };
    for (const char* fixture : {"ret104-240.ret", "ret104-400.ret", "ret341.ret"}) {
        const QByteArray inteiro = QByteArray::fromStdString(Ler(Fixture(QStringLiteral("cnab/retorno/") + QLatin1String(fixture))));
        // The trailer already ends in CR LF, so the CR LF added below is a true empty line and not
        // the end of the trailer's own line.
        ASSERT_TRUE(inteiro.endsWith("\r\n"));
        const Resultado esperado = Executar({QStringLiteral("retorno"), QStringLiteral("--json"),
                                             gravar(QStringLiteral("arquivo.ret"), inteiro)});
        ASSERT_EQ(esperado.status, 0) << esperado.erros;
        struct Fim {
            const char* nome;
            QByteArray depois;
            bool aceito;
        };
        // One 0x1A is accepted, before or after empty lines, but not two. A line of spaces counts
        // as content and is refused, unlike an empty one.
        const Fim fins[] = {
            {"linha vazia", "\r\n", true},
            {"linhas vazias", "\r\n\n\r\n", true},
            {"0x1A", "\x1A", true},
            {"linha vazia e 0x1A", "\r\n\x1A", true},
            {"0x1A e linha vazia", "\x1A\r\n", true},
            {"dois 0x1A", "\x1A\x1A", false},
            {"linha de brancos", "   \r\n", false},
            {"texto", "FIM\r\n", false},
        };
        for (const Fim& f : fins) {
            SCOPED_TRACE(std::string(fixture) + ": " + f.nome);
            // Written under the same name as the file behind the expected output, so a path in the
            // output could not make the two differ.
            const QString caminho = gravar(QStringLiteral("arquivo.ret"), inteiro + f.depois);
            const Resultado json = Executar({QStringLiteral("retorno"), QStringLiteral("--json"), caminho});
            const Resultado texto = Executar({QStringLiteral("retorno"), caminho});
            if (f.aceito) {
                EXPECT_EQ(json.status, 0) << json.erros;
                // Accepting the file is not enough: the added bytes must leave no trace in the
                // result, such as one more title.
                EXPECT_EQ(json.saida, esperado.saida);
                EXPECT_EQ(texto.status, 0) << texto.erros;
            } else {
                EXPECT_EQ(json.status, 1);
                EXPECT_EQ(json.saida, "");
                EXPECT_THAT(json.erros, HasSubstr("O arquivo retorno está incompleto"));
                EXPECT_EQ(texto.status, 1);
            }
        }
    }

    // Bank 341's return of its header and trailer only (the trailer counting two records).
    const std::string ret341 = Ler(Fixture(QStringLiteral("cnab/retorno/ret341.ret")));
    const std::string header = ret341.substr(0, 400);
    // The last record starts 402 bytes before the end: 400 characters and CR LF. Positions 395 to
    // 400 hold the record count, set to 000002 because only header and trailer remain.
    std::string trailer = ret341.substr(ret341.size() - 402, 400);
    trailer.replace(394, 6, "000002");
    const QString semMovimento =
        gravar(QStringLiteral("sem-movimento.ret"), QByteArray::fromStdString(header + "\r\n" + trailer + "\r\n"));
    const Resultado texto = Executar({QStringLiteral("retorno"), semMovimento});
    EXPECT_EQ(texto.status, 0) << texto.erros;
    EXPECT_THAT(texto.saida, HasSubstr("Layout do arquivo: CNAB400\nTipo de movimento: Retorno\n"));
    EXPECT_THAT(texto.saida, HasSubstr("O arquivo retorno não tem títulos."));
    EXPECT_EQ(texto.saida.find("Tipo ocorrência"), std::string::npos);
    const Resultado json = Executar({QStringLiteral("retorno"), QStringLiteral("--json"), semMovimento});
    EXPECT_EQ(json.status, 0) << json.erros;
    const QJsonObject raiz = QJsonDocument::fromJson(QByteArray::fromStdString(json.saida)).object();
    EXPECT_EQ(raiz.value("LayoutArquivo").toString(), QStringLiteral("laCNAB400"));
    // toArray gives an empty array for an absent member too, so the size check alone would accept
    // output without Titulos.
    EXPECT_TRUE(raiz.value("Titulos").isArray());
    EXPECT_EQ(raiz.value("Titulos").toArray().size(), 0);
    // A second line that is no trailer is still a file that lost its end.
    const Resultado cortado = Executar({QStringLiteral("retorno"),
                                        gravar(QStringLiteral("cortado.ret"),
                                               QByteArray::fromStdString(header + "\r\n" + ret341.substr(402, 400) + "\r\n"))});
    EXPECT_EQ(cortado.status, 1);
    EXPECT_THAT(cortado.erros, HasSubstr("O arquivo retorno está incompleto"));
}

// The remittance is written as the titles are read: a title refused at the end of the
// collection leaves no file, nor a half-written one beside the target, and an existing
// file keeps its contents.
TEST(KorvaCobranca, RemessaRecusadaNoUltimoTituloNaoDeixaArquivo) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QByteArray cobranca = QByteArray::fromStdString(Ler(Fixture(QStringLiteral("cnab/cobranca341.json"))));
    // Only the nosso número of one title becomes non-numeric, so the records before it can already
    // have been produced when the refusal comes.
    cobranca.replace("\"NossoNumero\": \"87654321\"", "\"NossoNumero\": \"8765432X\"");
    const QString entrada = pasta.filePath(QStringLiteral("cobranca.json"));
    QFile f(entrada);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cobranca);
    // The file stays in scope while the driver runs, so it is closed by hand; otherwise its
    // contents could still be in the buffer.
    f.close();
    const QString saida = pasta.filePath(QStringLiteral("saida.rem"));
    QFile antigo(saida);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    // A known earlier content at the target. It must still be there afterwards, so the target
    // can't be opened for writing or emptied before the last title has been accepted.
    antigo.write("anterior");
    antigo.close();
    const Resultado r = Executar({QStringLiteral("remessa"), entrada, saida});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.erros, HasSubstr("O campo NossoNumero (8765432X) não é numérico"));
    EXPECT_EQ(Ler(saida), "anterior");
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("cobranca.json"), QStringLiteral("saida.rem")}));
}

// What the file system refuses (a folder, a file that cannot be read) is said with the
// file's name and ends as refused: no exception leaves the program.
TEST(KorvaCobranca, PastaOuArquivoIlegivel) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString saida = pasta.filePath(QStringLiteral("saida"));
    // Read fails with EIO at offset 0 for anyone, root included.
    QStringList ilegiveis = {pasta.path(), QStringLiteral("/proc/self/mem")};
    // Root reads a file whatever its permissions are, so the case without permissions would not
    // fail for it and is left out.
    if (::geteuid() != 0) {
        const QString fechado = pasta.filePath(QStringLiteral("fechado.json"));
        QFile f(fechado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(f.setPermissions(QFileDevice::Permissions{}));
        ilegiveis << fechado;
    }
    for (const QString& entrada : ilegiveis) {
        // The same inputs go through each command that reads a file, in both output forms of
        // retorno, since each has to turn the failure into the same message and status.
        for (const QStringList& argumentos : {QStringList{QStringLiteral("retorno"), entrada},
                                              QStringList{QStringLiteral("retorno"), entrada, QStringLiteral("--json")},
                                              QStringList{QStringLiteral("remessa"), entrada, saida},
                                              QStringList{QStringLiteral("pdf"), entrada, saida},
                                              QStringList{QStringLiteral("codigo"), entrada}}) {
            SCOPED_TRACE(argumentos.join(' ').toStdString());
            const Resultado r = Executar(argumentos);
            // A driver that doesn't know the pdf command answers with a usage error, which says
            // nothing about reading files, so that combination is skipped.
            if (argumentos[0] == QStringLiteral("pdf") && r.erros.find("comando desconhecido") != std::string::npos) continue;
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.saida, "");
            // The colon and space at the end require the message to go on after the file name,
            // where the reason belongs.
            EXPECT_THAT(r.erros, HasSubstr("Não foi possível ler o arquivo " + entrada.toStdString() + ": "));
            EXPECT_FALSE(QFile::exists(saida));
        }
    }
    // A collection written to a folder.
    const Resultado r = Executar({QStringLiteral("remessa"), Fixture(QStringLiteral("cnab/cobranca341.json")), pasta.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.erros, HasSubstr("Não foi possível gravar o arquivo " + pasta.path().toStdString()));
}

// Wrong usage ends with status 2, apart from the 1 of a refused file, so a script can tell a bad
// command line from bad data.
TEST(KorvaCobranca, UsoErrado) {
    EXPECT_EQ(Executar({}).status, 2);
    EXPECT_EQ(Executar({QStringLiteral("remessa")}).status, 2);
    // a.json does not exist, yet the status is 2 and not 1: the arguments are checked before a
    // file is opened. The same holds for a.ret and b.ret below.
    EXPECT_EQ(Executar({QStringLiteral("remessa"), QStringLiteral("a.json")}).status, 2);
    EXPECT_EQ(Executar({QStringLiteral("retorno")}).status, 2);
    EXPECT_EQ(Executar({QStringLiteral("retorno"), QStringLiteral("a.ret"), QStringLiteral("--xml")}).status, 2);
    EXPECT_EQ(Executar({QStringLiteral("retorno"), QStringLiteral("a.ret"), QStringLiteral("b.ret")}).status, 2);
    const Resultado semArquivo = Executar({QStringLiteral("codigo")});
    EXPECT_EQ(semArquivo.status, 2);
    EXPECT_THAT(semArquivo.erros, HasSubstr("falta o arquivo do título"));
    // The title is a valid fixture, so only the option can be at fault: here --png without its
    // file name, in the next line an unknown one.
    EXPECT_EQ(Executar({QStringLiteral("codigo"), Fixture(QStringLiteral("banco237.json")), QStringLiteral("--png")}).status, 2);
    EXPECT_EQ(Executar({QStringLiteral("codigo"), Fixture(QStringLiteral("banco237.json")), QStringLiteral("--xyz")}).status, 2);
    // Help that was asked for is a success: status 0, with the text on the standard output and not
    // among the errors.
    const Resultado ajuda = Executar({QStringLiteral("--help")});
    EXPECT_EQ(ajuda.status, 0);
    EXPECT_THAT(ajuda.saida, HasSubstr("codigo <titulo.json> [--png arquivo.png]"));
    EXPECT_THAT(ajuda.saida, HasSubstr("remessa <cobranca.json> <arquivo-remessa>"));
    EXPECT_THAT(ajuda.saida, HasSubstr("retorno <arquivo-retorno> [--json]"));
}

}  // namespace
