// The collection driver and the record helpers: lines of a file, fields read and
// written, layout and bank detection, the remittance saved, and the text report.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include <sys/stat.h>

#include "arquivos_apoio.h"
#include "korva/billing/regras.h"
#include "korva/billing/rotinas.h"

namespace korva::billing {
namespace {

using teste::Falha;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ---- record helpers ----

TEST(Linhas, FimDeLinhaDeQualquerForma) {
    using V = std::vector<std::string>;
    // An empty text holds no lines at all, rather than one empty line, so a caller can tell an
    // empty file by the size of the vector.
    EXPECT_EQ(DividirLinhas(""), V{});
    EXPECT_EQ(DividirLinhas("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(DividirLinhas("a\nb"), (V{"a", "b"}));
    EXPECT_EQ(DividirLinhas("a\rb\r"), (V{"a", "b"}));
    // CR LF counts as one line end, but LF followed by CR counts as two: in "b\n\r" the LF closes
    // "b" and the CR closes an empty line after it. Blank lines are kept, so the line numbers in
    // messages still match the file.
    EXPECT_EQ(DividirLinhas("a\r\n\r\nb\n\r"), (V{"a", "", "b", ""}));
    // Joining closes the last line too, so a file of n records takes n times the record width plus
    // 2n bytes.
    EXPECT_EQ(JuntarLinhas({"a", "b"}), "a\r\nb\r\n");
}

// A field of eight digits is read as day, month and four-digit year, and one of six with a
// two-digit year. For the short form 70 falls in 1970 while 69 falls in 2069 and 00 in 2000. A
// field wholly of zeros or wholly of blanks means no date and gives 0.
TEST(RegistroRetorno, DatasNasDuasLarguras) {
    struct Caso {
        const char* campo;
        TDateTime esperado;
    };
    const Caso casos[] = {
        {"10082025", EncodeDate(2025, 8, 10)}, {"29022024", EncodeDate(2024, 2, 29)},
        {"00000000", 0},                       {"        ", 0},
        {"311270", EncodeDate(1970, 12, 31)},  {"010169", EncodeDate(2069, 1, 1)},
        {"010100", EncodeDate(2000, 1, 1)},    {"000000", 0},
        {"      ", 0},
    };
    for (const Caso& c : casos) {
        // Two characters ahead of the field make it start at position 3, which checks that
        // positions are counted from 1.
        const std::string linha = std::string("xx") + c.campo;
        const int largura = static_cast<int>(std::strlen(c.campo));
        EXPECT_EQ(TcbRegistroRetorno(linha, 1).Data(3, largura), c.esperado) << c.campo;
    }
    // Each of these has the right width but no real day: 29 February outside a leap year, day or
    // month out of range, a blank among the digits, the letter O in place of a zero, year 0, and
    // 31 February 2069. "0 0000" shows that zeros mixed with a blank do not pass for an empty
    // field.
    const char* invalidas[] = {"31022025", "29022025", "00082025", "10132025", "1008202 ", " 0082025",
                               "10082O25", "01010000", "310269",   "0 0000"};
    for (const char* campo : invalidas) {
        const int largura = static_cast<int>(std::strlen(campo));
        // The message quotes the field as it stands in the file, blanks included, with the line
        // number given to the constructor and the first and last positions.
        EXPECT_EQ(Falha([&] { TcbRegistroRetorno(campo, 4).Data(1, largura); }),
                  "'" + std::string(campo) + "' não é uma data válida (linha 4, posições 1-" +
                      std::to_string(largura) + ")");
    }
}

TEST(RegistroRetorno, NumerosEValores) {
    // The columns count from 1: the amount is in 1-15, " 12 " in 16-19, a blank in 20, "ABC" in
    // 21-23, "-1" in 24-25, and the byte C9 with X in 27-28.
    const TcbRegistroRetorno r("000000000167900 12  ABC-1 \xC9X", 7);
    // The last two digits of an amount are its cents, so 167900 reads as 1.679,00.
    EXPECT_EQ(r.Valor(1, 15), Currency::FromCents(167900));
    // The third argument lets blanks around the number be trimmed. Without it the same field is
    // refused, and with it a field of blanks alone is still refused, since nothing is left to
    // read.
    EXPECT_EQ(r.Inteiro(16, 4, true), 12);
    EXPECT_EQ(Falha([&] { r.Inteiro(16, 4); }), "' 12 ' não é um valor inteiro válido (linha 7, posições 16-19)");
    EXPECT_EQ(Falha([&] { r.Inteiro(20, 1, true); }), "'' não é um valor inteiro válido (linha 7, posições 20-20)");
    // A sign is not accepted as part of an integer field, so "-1" fails rather than giving a
    // negative number.
    EXPECT_EQ(Falha([&] { r.Inteiro(24, 2); }), "'-1' não é um valor inteiro válido (linha 7, posições 24-25)");
    EXPECT_EQ(r.Texto(21, 3), "ABC");
    EXPECT_EQ(r.Texto(27, 2), "ÉX");  // single-byte file text becomes UTF-8
    // Positions 19-25 hold two blanks and then "ABC-1"; the trimmed text drops the blanks.
    EXPECT_EQ(r.TextoAparado(19, 7), "ABC-1");
}

TEST(RegistroRetorno, NuncaLeAlemDaLinha) {
    // Text reads are lenient and typed reads are strict. On a line of 5 characters, Trecho(4, 10)
    // gives the two that exist and a position outside the line gives an empty text or a null
    // character. A number, amount or date that runs past the end is refused, because the part that
    // remains would look like a smaller but valid value.
    const TcbRegistroRetorno r("12345", 9);
    EXPECT_EQ(r.Caractere(5), '5');
    EXPECT_EQ(r.Caractere(6), '\0');
    EXPECT_EQ(r.Caractere(0), '\0');
    EXPECT_EQ(r.Trecho(4, 10), "45");
    EXPECT_EQ(r.Trecho(6, 3), "");
    EXPECT_EQ(r.Texto(500, 3), "");
    EXPECT_EQ(Falha([&] { r.Inteiro(4, 3); }),
              "A linha tem 5 caracteres e não contém o campo inteiro (linha 9, posições 4-6)");
    EXPECT_EQ(Falha([&] { r.Valor(100, 13); }),
              "A linha tem 5 caracteres e não contém o campo inteiro (linha 9, posições 100-112)");
    EXPECT_EQ(Falha([&] { r.Data(1, 8); }),
              "A linha tem 5 caracteres e não contém o campo inteiro (linha 9, posições 1-8)");
}

TEST(RegistroRemessa, CamposNoLugar) {
    TcbTitulo t;
    t.NossoNumero = "77";
    t.SeuNumero = "S-1";
    TcbRegistroRemessa r(40);
    // The fields are laid end to end: "ACAO " upper-cased, without accents and padded on the
    // right; "3456" once the leading zeros of 003456 are dropped; "01310000" with the short postal
    // code filled on its right; " SP" aligned to the right; "01234" in cents; the date in eight
    // digits; six zeros for a date of 0; and the counter 7. Their widths 5, 4, 8, 3, 5, 8, 6 and 1
    // add up to the 40 of the record.
    r.X(1, 5, "ação").N(6, 4, "003456", "NossoNumero").CEP(10, 8, "01310", "CEP").UF(18, 3, "sp")
        .Valor(21, 5, Currency::FromCents(1234), t, "ValorDocumento")
        .Data(26, 8, EncodeDate(2025, 8, 10), "DataVencimento").Data(34, 6, 0, "DataDocumento")
        .Numero(40, 1, 7, "contador");
    EXPECT_EQ(r.Fim(), "ACAO 345601310000 SP01234100820250000007");

    TcbRegistroRemessa hora(6);
    // The whole part of a TDateTime is the day and the fraction is the time, so 30615 seconds out
    // of 86400 must come out as 083015, with no second lost to rounding.
    hora.Hora(1, EncodeDate(2025, 7, 11) + (8 * 3600 + 30 * 60 + 15) / 86400.0);
    EXPECT_EQ(hora.Fim(), "083015");

    // A field out of place or a record of the wrong size is a slip in the layout.
    TcbRegistroRemessa fora(10);
    // After positions 1-3 the next field has to start at 4. Starting at 5 would leave a hole, and
    // closing the record with 3 of its 10 positions filled would shift the rest of the file, so
    // both throw.
    fora.Brancos(1, 3);
    EXPECT_THROW(fora.Zeros(5, 2), std::logic_error);
    EXPECT_THROW(fora.Fim(), std::logic_error);
}

// The record lays the usual texts itself: each field must be what the field formatter
// makes of the text, whatever characters it holds and wherever the field cuts it.
TEST(RegistroRemessa, TextosComoOFormatadorOsFaz) {
    std::string ascii;
    // The loop starts at 1 and so leaves the null character out; control characters and DEL are
    // included.
    for (int c = 1; c < 128; ++c) ascii += static_cast<char>(c);
    std::string latin1;
    // Code points A0 to FF are written by hand as two UTF-8 bytes. For E9 (é), E9 >> 6 is 3,
    // giving C3, and E9 & 3F is 29, giving A9.
    for (unsigned c = 0xA0; c <= 0xFF; ++c) {
        latin1 += static_cast<char>(0xC0 | (c >> 6));
        latin1 += static_cast<char>(0x80 | (c & 0x3F));
    }
    // Besides usual names, the list holds broken UTF-8 (a lead byte with nothing after it, or
    // followed by a byte that cannot continue it), characters beyond Latin-1, and letters whose
    // upper case is irregular. In "é\x01" the literal is split in two so that the letters after it
    // are not taken as part of the hexadecimal escape.
    const std::string textos[] = {ascii, latin1, "  José da Silva  ", "são joão d'aliança?", "ação\x01\x7f~",
                                  "quem? ÂÊÎÔÛ àèìòù ÿ ÷ × ð", "\xC3", "a\xC3(b\xC2\xFF", "Œuvre € 中文 😀 ı ſ",
                                  "abcdefghijklmnopqrstuvwxyz0123456789", "\t\r\n", "",
                                  // ASCII runs of eight and more between other characters
                                  "Frigorífico Exemplo Ltda São José dos Campos Açaí", "é\x01" "abcdefghij?klmno",
                                  "éabcdefgh\xFF", "ÁÉÍÓÚabcdefghÇ12345678ã"};
    for (const std::string& texto : textos) {
        // Going through widths 1 to 64 makes the field end at many different points of each text,
        // including next to characters of several bytes, and also leaves room to pad the shorter
        // ones.
        for (int w = 1; w <= 64; ++w) {
            SCOPED_TRACE(testing::Message() << "\"" << texto << "\" em " << w);
            TcbRegistroRemessa x(static_cast<std::size_t>(w));
            x.X(1, w, texto);
            // X fills from the left and pads on the right, which is the formatter with true; UF
            // below aligns to the right, which is the formatter with false.
            EXPECT_EQ(x.Fim(), Formatar(texto, w, true, ' '));
            TcbRegistroRemessa uf(static_cast<std::size_t>(w));
            uf.UF(1, w, texto);
            EXPECT_EQ(uf.Fim(), Formatar(texto, w, false, ' '));
        }
    }
}

TEST(RegistroRemessa, ValorOuIdentificadorQueNaoCabeRecusaOTitulo) {
    TcbTitulo t;
    t.NossoNumero = "77";
    t.SeuNumero = "S-1";
    // 1.000,00 is 100000 in cents, six digits for a field of five. The next case, 99999, is the
    // largest amount that fits, and there Falha gives an empty text because nothing was thrown.
    EXPECT_EQ(Falha([&] { TcbRegistroRemessa(5).Valor(1, 5, Currency::FromCents(100000), t, "ValorDocumento"); }),
              "O valor 1.000,00 de ValorDocumento não cabe nos 5 dígitos do arquivo remessa - "
              "Nosso número: 77 / Seu número: S-1");
    EXPECT_EQ(Falha([&] { TcbRegistroRemessa(5).Valor(1, 5, Currency::FromCents(99999), t, "ValorDocumento"); }), "");
    // A negative amount is refused whatever its size, since the digits of the field have no place
    // for a sign.
    EXPECT_EQ(Falha([&] { TcbRegistroRemessa(5).Valor(1, 5, Currency::FromCents(-1), t, "ValorIOF"); }),
              "O valor -0,01 de ValorIOF é negativo e não pode ser gravado no arquivo remessa - "
              "Nosso número: 77 / Seu número: S-1");
    EXPECT_EQ(Falha([&] { TcbRegistroRemessa(2).Numero(1, 2, 105, "prazo de protesto em dias", &t); }),
              "O campo prazo de protesto em dias (105) não cabe nos 2 dígitos do arquivo remessa - "
              "Nosso número: 77 / Seu número: S-1");
    // With no title passed, the message ends without the part that names Nosso número and Seu
    // número.
    EXPECT_EQ(Falha([&] { TcbRegistroRemessa(6).Numero(1, 6, -3, "NumeroArquivo"); }),
              "O campo NumeroArquivo (-3) não cabe nos 6 dígitos do arquivo remessa");
    // An identifier is never cut to its last digits: that is another title's number.
    EXPECT_EQ(Falha([&] { TcbRegistroRemessa(4).N(1, 4, "123456", "NossoNumero", &t); }),
              "O campo NossoNumero (123456) não cabe nos 4 dígitos do arquivo remessa - "
              "Nosso número: 77 / Seu número: S-1");
    // The punctuation is not counted, but 16 digits remain for the 14 places of the field. The
    // message shows the number as it was typed.
    EXPECT_EQ(Falha([&] { TcbRegistroRemessa(14).Inscricao(1, 14, "123.456.789/0001-955", "Sacado.NumeroCPFCGC"); }),
              "O campo Sacado.NumeroCPFCGC (123.456.789/0001-955) não cabe nos 14 dígitos do arquivo remessa");
    // Outer blanks and leading zeros carry no value: " 0001234 " comes down to 1234 and fits in
    // four places. Only significant digits can make an identifier too long.
    EXPECT_EQ(Falha([&] { TcbRegistroRemessa(4).N(1, 4, " 0001234 ", "NossoNumero", &t); }), "");
    EXPECT_EQ(Falha([&] { TcbRegistroRemessa(8).Data(1, 8, 1e9, "DataVencimento", &t); }),
              "A data de DataVencimento está fora do calendário e não pode ser gravada no arquivo remessa - "
              "Nosso número: 77 / Seu número: S-1");
}

// ---- the driver ----

class Arquivo : public ::testing::Test {
protected:
    std::string Caminho(const std::string& nome) const { return (pasta_ / nome).string(); }
    // Binary mode keeps the line ends exactly as given. The stream is a temporary that is closed
    // at the end of its statement, so the file is complete on disk before the path is returned.
    std::string Gravar(const std::string& nome, const std::string& conteudo) const {
        const std::string caminho = Caminho(nome);
        std::ofstream(caminho, std::ios::binary) << conteudo;
        return caminho;
    }
    void TearDown() override { std::filesystem::remove_all(pasta_); }

    // GoogleTest builds a new fixture for each test, so this runs once per test. The test's name
    // in the path keeps the folders of different tests apart, which lets the tests below count the
    // entries of the folder. TearDown removes it with all it holds.
    std::filesystem::path pasta_ = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("korva-cnab-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(p);
        return p;
    }();
};

TEST_F(Arquivo, RemessaSemTitulosOuSemBanco) {
    TcbCobranca c;
    c.NomeArquivo = Caminho("r.rem");
    // The empty collection is refused before a bank is looked for, so this message does not depend
    // on the registry.
    EXPECT_EQ(Falha([&] { c.GerarRemessa(teste::Registro()); }),
              "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    c.Titulos.Add(teste::TituloDoBanco("999", "1", "1"));
    EXPECT_EQ(Falha([&] { c.GerarRemessa(teste::Registro()); }),
              "Processamento de arquivos remessa / retorno para o banco 999 não está disponível");
    c.Titulos.Clear();
    // A title with no bank code is reported as bank 000 and fails the same way as a code that has
    // no class.
    c.Titulos.Add(teste::TituloDoBanco("", "1", "1"));
    EXPECT_EQ(Falha([&] { c.GerarRemessa(teste::Registro()); }),
              "Processamento de arquivos remessa / retorno para o banco 000 não está disponível");
    EXPECT_FALSE(std::filesystem::exists(c.NomeArquivo));
}

TEST_F(Arquivo, BancoQueNaoGeraRemessaNaoGravaNada) {
    TcbCobranca c;
    c.NomeArquivo = Caminho("r.rem");
    c.Titulos.Add(teste::TituloDoBanco("237", "1", "1"));
    // A bank that answers false is not an error: nothing is thrown, no file is made, and the
    // caller has to look at the result. The movement type is changed all the same.
    EXPECT_FALSE(c.GerarRemessa(teste::Registro()));
    EXPECT_FALSE(std::filesystem::exists(c.NomeArquivo));
    EXPECT_EQ(c.TipoMovimento, TTipoMovimento::tmRemessa);  // was tmRetorno

    // Bank 104 writes nothing in a layout it does not have.
    TcbCobranca outro;
    teste::Cobranca(outro, TLayoutArquivo::laOutro, {teste::TituloDoBanco("104", "1", "1")});
    outro.NomeArquivo = Caminho("o.rem");
    EXPECT_FALSE(outro.GerarRemessa(teste::Registro()));
    EXPECT_FALSE(std::filesystem::exists(outro.NomeArquivo));
}

TEST_F(Arquivo, RemessaGravadaComCrLfSobreOArquivoAnterior) {
    TcbCobranca c;
    teste::Cobranca(c, TLayoutArquivo::laCNAB400, {teste::TituloDoBanco("341", "1", "1")});
    c.TipoMovimento = TTipoMovimento::tmRemessaTeste;
    // The earlier file has 5000 bytes, more than the 1206 of the new one, so leftovers of it would
    // show in the size checked below.
    c.NomeArquivo = Gravar("r.rem", std::string(5000, 'x'));
    ASSERT_TRUE(c.GerarRemessa(teste::Registro()));
    // A test remittance keeps its type; it is not turned into an ordinary remittance.
    EXPECT_EQ(c.TipoMovimento, TTipoMovimento::tmRemessaTeste);
    const std::string conteudo = teste::LerArquivo(c.NomeArquivo);
    // One title makes three records, header, title and trailer, each of 400 characters plus CR LF.
    ASSERT_EQ(conteudo.size(), 3u * 402u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(conteudo.substr(i * 402 + 400, 2), "\r\n");

    // Missing folders are not created on the way; the write fails with a message.
    c.NomeArquivo = Caminho("nao/existe/r.rem");
    EXPECT_THAT(Falha([&] { c.GerarRemessa(teste::Registro()); }), HasSubstr("Não foi possível gravar o arquivo"));
}

// A remittance bigger than the writing buffer goes to the disk before its last title is
// made: a refusal there must still leave the earlier file as it was, and nothing beside it.
TEST_F(Arquivo, TituloRecusadoNoFimDeUmaRemessaGrandeNaoTocaOArquivoAnterior) {
    TcbCobranca c;
    std::vector<TcbTitulo> titulos;
    for (int i = 1; i <= 2000; ++i) titulos.push_back(teste::TituloDoBanco("341", std::to_string(i), std::to_string(i)));
    // Only the last of the 2000 titles is bad. By then the records before it come to some 800,000
    // bytes, so the refusal arrives when much of the file has already been produced.
    titulos.back().NossoNumero = "12A";
    teste::Cobranca(c, TLayoutArquivo::laCNAB400, titulos);
    c.NomeArquivo = Gravar("r.rem", "anterior");
    EXPECT_THAT(Falha([&] { c.GerarRemessa(teste::Registro()); }), HasSubstr("O campo NossoNumero (12A)"));
    EXPECT_EQ(teste::LerArquivo(c.NomeArquivo), "anterior");
    // The folder must hold r.rem and nothing else. A working file left behind by the refusal would
    // make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta_), std::filesystem::directory_iterator{}), 1);

    // Without the refusal the whole file is written over the earlier one.
    c.Titulos[1999].NossoNumero = "2000";
    ASSERT_TRUE(c.GerarRemessa(teste::Registro()));
    EXPECT_EQ(teste::LerArquivo(c.NomeArquivo).size(), 2002u * 402u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta_), std::filesystem::directory_iterator{}), 1);
}

// The finished remittance takes the target's place as a new file would: whatever stood
// there (a file of other permissions, a link) is replaced, never written through, and a
// folder is refused as it stands.
TEST_F(Arquivo, RemessaTomaOLugarDoAlvoComoArquivoNovo) {
    namespace fs = std::filesystem;
    TcbCobranca c;
    teste::Cobranca(c, TLayoutArquivo::laCNAB400, {teste::TituloDoBanco("341", "1", "1")});
    // The mask belongs to the whole process and decides the permissions of new files. With 022 a
    // file asked for as 0666 is created as 0644, the value expected below. The earlier mask is put
    // back at the end of the test, so that later tests do not inherit this one.
    const mode_t mascara = ::umask(022);
    const auto permissoes = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::all; };
    const auto arquivos = [&] { return std::distance(fs::directory_iterator(pasta_), fs::directory_iterator{}); };

    c.NomeArquivo = Gravar("r.rem", "anterior");
    // The earlier file is set to 0600. Finding 0644 afterwards shows that a new file took its
    // place, as writing into the old one would have kept 0600.
    fs::permissions(c.NomeArquivo, fs::perms::owner_read | fs::perms::owner_write);
    // This file is what the link will point at. Its text is checked after the write to show that
    // the link was not followed.
    const std::string ligado = Gravar("ligado.rem", "outro");
    ASSERT_TRUE(c.GerarRemessa(teste::Registro()));
    const std::string remessa = teste::LerArquivo(c.NomeArquivo);
    EXPECT_EQ(remessa.size(), 3u * 402u);
    EXPECT_EQ(permissoes(c.NomeArquivo), fs::perms(0644));
    // The counts rise only by what the test itself adds: r.rem and ligado.rem here, then the link,
    // then the folder. One more would be a working file that was not removed.
    EXPECT_EQ(arquivos(), 2);

    // A link is replaced by the file; what it pointed at stays as it was.
    const std::string link = Caminho("link.rem");
    fs::create_symlink(ligado, link);
    c.NomeArquivo = link;
    ASSERT_TRUE(c.GerarRemessa(teste::Registro()));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(teste::LerArquivo(link), remessa);
    EXPECT_EQ(teste::LerArquivo(ligado), "outro");
    EXPECT_EQ(arquivos(), 3);

    // The folder is empty, so it could be deleted without trouble; the refusal has to come from
    // its being a folder.
    const std::string pastaAlvo = Caminho("pasta.rem");
    fs::create_directory(pastaAlvo);
    c.NomeArquivo = pastaAlvo;
    EXPECT_THAT(Falha([&] { c.GerarRemessa(teste::Registro()); }),
                HasSubstr("Não foi possível gravar o arquivo " + pastaAlvo + ": "));
    EXPECT_TRUE(fs::is_directory(pastaAlvo));
    EXPECT_EQ(arquivos(), 4);
    ::umask(mascara);
}

TEST_F(Arquivo, RetornoCurtoOuAusente) {
    TcbCobranca c;
    // A title is put in beforehand to show that reading empties the collection first, even when
    // the file turns out to be missing or too short.
    c.Titulos.Add(TcbTitulo{});
    c.NomeArquivo = Caminho("nao-existe.ret");
    EXPECT_EQ(Falha([&] { c.LerRetorno(teste::Registro()); }), "O arquivo " + c.NomeArquivo + " não foi localizado");
    EXPECT_EQ(c.Titulos.Count(), 0);

    const std::string linha240 = teste::LinhasFixture("retorno/ret104-240.ret")[0];
    // No line, one line and two lines are all fewer than the three records a return needs. The
    // answer is false, without a message.
    for (const std::string& conteudo : {std::string(), linha240 + "\r\n", linha240 + "\r\n" + linha240}) {
        c.Titulos.Add(TcbTitulo{});
        // The layout is set to CNAB400 while the lines are of 240 characters. Finding it unchanged
        // shows that the read stopped before the layout was detected.
        c.LayoutArquivo = TLayoutArquivo::laCNAB400;
        c.NomeArquivo = Gravar("curto.ret", conteudo);
        EXPECT_FALSE(c.LerRetorno(teste::Registro()));
        EXPECT_EQ(c.Titulos.Count(), 0);
        EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laCNAB400);  // nothing else changed
    }
}

TEST_F(Arquivo, DeteccaoDoLayoutEDoBanco) {
    const auto ret240 = teste::LinhasFixture("retorno/ret104-240.ret");
    const auto ret400 = teste::LinhasFixture("retorno/ret104-400.ret");
    struct Caso {
        const char* nome;
        std::vector<std::string> linhas;
        // Counted from 1, as in the layout tables; 0 goes with an empty texto, where nothing is
        // laid over the line.
        std::size_t pos;  // where the first line is changed
        std::string texto;
        std::string mensagem;  // "%f" stands for the file name
        TLayoutArquivo layout;
    };
    // The cases follow the order of the checks: the width of the first line gives the layout, then
    // the header must be that of a return, then the bank must have a class, and that class must
    // read returns. The bank code is at positions 1-3 in CNAB 240 and at 77-79 in CNAB 400. In the
    // last case the bank has a reader, but not for this layout.
    std::vector<Caso> casos = {
        {"239 caracteres", ret240, 0, "", "%f não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400",
         TLayoutArquivo::laOutro},
        {"remessa 240", ret240, 143, "1", "%f não é um arquivo de retorno de cobrança com layout CNAB240",
         TLayoutArquivo::laCNAB240},
        {"remessa 400", ret400, 1, "01REMESSA01", "%f não é um arquivo de retorno de cobrança com layout CNAB400",
         TLayoutArquivo::laCNAB400},
        {"banco sem classe", ret240, 1, "999",
         "Processamento de arquivos remessa / retorno para o banco 999 não está disponível",
         TLayoutArquivo::laCNAB240},
        {"banco sem leitura", ret400, 77, "001",
         "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA",
         TLayoutArquivo::laCNAB400},
        {"240 do 341", ret240, 1, "341", "%f não é um arquivo de retorno de cobrança", TLayoutArquivo::laCNAB240},
    };
    // Dropping one character from the header leaves 239, which matches neither width.
    casos[0].linhas[0].pop_back();
    for (Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The positions count from 1 and replace counts from 0, hence the minus one. The text goes
        // over the same number of characters, so the line keeps its width and the layout is still
        // recognised.
        if (!caso.texto.empty()) caso.linhas[0].replace(caso.pos - 1, caso.texto.size(), caso.texto);
        TcbCobranca c;
        c.NomeArquivo = Gravar("det.ret", JuntarLinhas(caso.linhas));
        std::string esperado = caso.mensagem;
        // The path is known only once the file is written, so the mark is replaced here. A message
        // without it at the start is compared as it stands.
        if (esperado.rfind("%f", 0) == 0) esperado.replace(0, 2, c.NomeArquivo);
        EXPECT_EQ(Falha([&] { c.LerRetorno(teste::Registro()); }), esperado);
        // The detected layout stays in the collection even though the file was refused.
        EXPECT_EQ(c.LayoutArquivo, caso.layout);
    }
}

TEST_F(Arquivo, BancoQueNaoLeRetornoRespondeFalso) {
    auto linhas = teste::LinhasFixture("retorno/ret104-240.ret");
    // Only the bank code in the header changes, so the file is still a valid CNAB 240 return up to
    // the choice of the class.
    linhas[0].replace(0, 3, "237");
    TcbCobranca c;
    c.NomeArquivo = Gravar("237.ret", JuntarLinhas(linhas));
    EXPECT_FALSE(c.LerRetorno(teste::Registro()));
    EXPECT_EQ(c.TipoMovimento, TTipoMovimento::tmRetorno);

    // The bank's answer is passed on: a file read to the end says true, LF alone accepted.
    std::string lf = teste::LerArquivo(teste::CaminhoFixture("retorno/ret104-400.ret"));
    std::erase(lf, '\r');
    c.NomeArquivo = Gravar("lf.ret", lf);
    EXPECT_TRUE(c.LerRetorno(teste::Registro()));
    EXPECT_EQ(c.Titulos.Count(), 4);
}

// A bank class that publishes neither file operation.
class TcbBancoSemArquivos final : public TcbBancoBase {
public:
    TcbBancoSemArquivos() : TcbBancoBase("888", TcbArquivos::Nenhum) {}
    // The published methods are a set of bits, one for each operation. With GetNomeBanco alone,
    // the driver has to refuse both file operations itself. The overrides below return fixed
    // values.
    std::uint32_t MetodosPublicados() const override { return Bit(TcbMetodo::GetNomeBanco); }
    std::string GetNomeBanco() const override { return "Banco sem arquivos"; }
    std::string CalcularDigitoNossoNumero(const TcbTitulo&) const override { return "0"; }
    std::string GetCampoLivreCodigoBarra(const TcbTitulo&) const override { return {}; }
    void FormatarBoleto(const TcbTitulo&, std::string&, std::string&, std::string&, std::string&,
                        std::string&) const override {}
};

TEST_F(Arquivo, ClasseSemAsOperacoes) {
    // A registry of its own holds the stub, which leaves the one shared by the other tests as it
    // was.
    TcbRegistroBancos registro;
    registro.Registrar(std::make_shared<TcbBancoSemArquivos>());
    TcbCobranca c;
    c.NomeArquivo = Caminho("x.rem");
    c.Titulos.Add(teste::TituloDoBanco("888", "1", "1"));
    EXPECT_EQ(Falha([&] { c.GerarRemessa(registro); }), "A geração de arquivo remessa para o banco 888 não está disponível");

    auto linhas = teste::LinhasFixture("retorno/ret104-240.ret");
    linhas[0].replace(0, 3, "888");
    c.NomeArquivo = Gravar("888.ret", JuntarLinhas(linhas));
    EXPECT_EQ(Falha([&] { c.LerRetorno(registro); }), "O processamento de arquivo retorno do banco 888 não está disponível");
}

// A bank class that writes its remittance only through GerarRemessa, with its own lines
// (none when the collection has a title numbered 0).
class TcbBancoSoGerarRemessa final : public TcbBancoBase {
public:
    TcbBancoSoGerarRemessa() : TcbBancoBase("887", TcbArquivos::CNAB) {}
    std::uint32_t MetodosPublicados() const override {
        return Bit(TcbMetodo::GetNomeBanco) | Bit(TcbMetodo::GerarRemessa);
    }
    std::string GetNomeBanco() const override { return "Banco de remessa própria"; }
    std::string CalcularDigitoNossoNumero(const TcbTitulo&) const override { return "0"; }
    std::string GetCampoLivreCodigoBarra(const TcbTitulo&) const override { return {}; }
    void FormatarBoleto(const TcbTitulo&, std::string&, std::string&, std::string&, std::string&,
                        std::string&) const override {}
    // The header is already in Remessa when a title numbered 0 makes the answer false, so the list
    // may come back partly filled. The caller must go by the result and not by the lines.
    bool GerarRemessa(TcbCobranca& ACobranca, std::vector<std::string>& Remessa) const override {
        Remessa = {"CABECALHO"};
        for (int k = 0; k < ACobranca.Titulos.Count(); ++k) {
            if (ACobranca.Titulos[k].NossoNumero == "0") return false;
            Remessa.push_back("TITULO " + ACobranca.Titulos[k].NossoNumero);
        }
        Remessa.push_back("FIM");
        return true;
    }
};

// The collection saves what the bank's own GerarRemessa answers, and nothing when it says
// false; a bank of the base's writer streams the same file its lines make, big files in
// parts side by side included.
TEST_F(Arquivo, RemessaPeloGerarRemessaDoBanco) {
    TcbRegistroBancos registro;
    registro.Registrar(std::make_shared<TcbBancoSoGerarRemessa>());
    TcbCobranca c;
    c.NomeArquivo = Caminho("propria.rem");
    c.Titulos.Add(teste::TituloDoBanco("887", "1", "11"));
    c.Titulos.Add(teste::TituloDoBanco("887", "2", "12"));
    ASSERT_TRUE(c.GerarRemessa(registro));
    EXPECT_EQ(teste::LerArquivo(c.NomeArquivo), "CABECALHO\r\nTITULO 1\r\nTITULO 2\r\nFIM\r\n");
    c.NomeArquivo = Caminho("recusada.rem");
    // With the second title numbered 0 the bank stops after "CABECALHO" and "TITULO 1". Those two
    // lines must not reach the disk.
    c.Titulos[1].NossoNumero = "0";
    EXPECT_FALSE(c.GerarRemessa(registro));
    EXPECT_FALSE(std::filesystem::exists(c.NomeArquivo));

    for (const auto layout : {TLayoutArquivo::laCNAB400, TLayoutArquivo::laCNAB240}) {
        // Three titles make a small file, and 12000 make one of several megabytes, large enough to
        // be produced in parts. Both sizes have to give the same bytes as the plain list of lines.
        for (const int n : {3, 12000}) {
            SCOPED_TRACE(n);
            TcbCobranca grande;
            std::vector<TcbTitulo> titulos;
            for (int i = 1; i <= n; ++i) titulos.push_back(teste::TituloDoBanco("104", std::to_string(i), std::to_string(i)));
            teste::Cobranca(grande, layout, titulos);
            grande.NomeArquivo = Caminho("grande.rem");
            ASSERT_TRUE(grande.GerarRemessa(teste::Registro()));
            std::vector<std::string> linhas;
            ASSERT_TRUE(GerarRemessaLinhas(grande, linhas, teste::Registro()));
            // CNAB 400 has one record per title plus header and trailer. CNAB 240 has two segments
            // per title plus header and trailer for both the file and its lot. For 3 titles that
            // is 5 and 10 lines, and for 12000 it is 12002 and 24004.
            EXPECT_EQ(linhas.size(), static_cast<std::size_t>(layout == TLayoutArquivo::laCNAB400 ? n + 2 : 2 * n + 4));
            // The comparison is made inside EXPECT_TRUE, so a difference is reported without
            // printing two texts of several megabytes.
            EXPECT_TRUE(teste::LerArquivo(grande.NomeArquivo) == JuntarLinhas(linhas));
        }
    }
}

// ---- the report ----

TEST(Relatorio, ColecaoVaziaSoOCabecalho) {
    TcbCobranca c;
    c.NomeArquivo = "cobranca.ret";
    c.NumeroArquivo = 12;
    // 6:30 is 23400 seconds of the 86400 in a day. The time is printed because the fraction is not
    // zero; the same date without a fraction, further down, is shown without a time.
    c.DataArquivo = EncodeDate(2025, 8, 15) + (6 * 3600 + 30 * 60) / 86400.0;
    const std::string duplo(80, '=');
    EXPECT_THAT(c.GerarRelatorio(teste::Registro()),
                ElementsAre(duplo, "", "Nome do arquivo  : cobranca.ret", "Número do arquivo: 12",
                            "Data do arquivo  : 15/08/2025 06:30:00", "Layout do arquivo: CNAB400",
                            "Tipo de movimento: Retorno", "", duplo));
    c.DataArquivo = EncodeDate(2025, 8, 15);
    c.LayoutArquivo = TLayoutArquivo::laOutro;
    c.TipoMovimento = TTipoMovimento::tmRemessaTeste;
    const auto r = c.Relatorio();
    EXPECT_EQ(r[4], "Data do arquivo  : 15/08/2025");
    EXPECT_EQ(r[5], "Layout do arquivo: Outro");
    EXPECT_EQ(r[6], "Tipo de movimento: Remessa - Teste");
    c.DataArquivo = 0;  // not set: shown empty, not as 30/12/1899
    EXPECT_EQ(c.Relatorio()[4], "Data do arquivo  : ");
}

// Fields left empty or at zero have no line in the block. The blank rejection reason and the
// discount date that was not set therefore do not appear, while a date or an amount that stands
// alone still does.
TEST(Relatorio, BlocoDoTitulo) {
    TcbCobranca c;
    TcbTitulo t = teste::TituloDoBanco("104", "14000000000000123", "A-1001");
    t.TipoOcorrencia = TTipoOcorrencia::toRetornoLiquidado;
    t.MotivoRejeicaoComando = "  ";
    t.DataCredito = EncodeDate(2025, 8, 15);
    t.ValorDespesaCobranca = Currency::FromCents(250);
    t.DataAbatimento = EncodeDate(2025, 8, 1);
    t.ValorDesconto = Currency::FromCents(1000);  // no DataDesconto
    t.ValorMoraJuros = Currency::FromCents(56);
    t.DataMoraJuros = EncodeDate(2025, 8, 11);
    t.ValorOutrosCreditos = Currency::FromCents(200);
    // Other expenses have no line of their own but enter the credit: 1679,00 - 2,50 - 10,00 + 0,56
    // + 2,00 - 1,00 = 1668,06.
    t.ValorOutrasDespesas = Currency::FromCents(100);
    t.DataProtesto = EncodeDate(2025, 8, 25);
    // The instructions come out as a single element of the report, each followed by a line feed,
    // and not as one element per instruction.
    t.Instrucoes = {"Pagar em dia", "Juros 1% ao mes"};
    t.Sacado.Endereco.Complemento = "Apto 4";
    t.Sacado.Endereco.Bairro = "Centro";
    c.Titulos.Add(t);
    // Assign keeps the target account's slip options, so the flag is set on the listed copy.
    c.Titulos[0].Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    const auto r = c.GerarRelatorio(teste::Registro());
    // The file header takes the first nine elements, as the test of the empty collection shows, so
    // the block of the title starts at index 9.
    const std::vector<std::string> bloco(r.begin() + 9, r.end());
    EXPECT_THAT(bloco,
                ElementsAre("", "Tipo ocorrência  : O título foi liquidado", "Seu número       : A-1001",
                            "Nosso número     : 14000000000000123-" + t.CalcularDigitoNossoNumero(),
                            "Carteira         : 14", "Número documento : NF A-1001",
                            "Data documento   : 11/07/2025", "Data vencimento  : 10/08/2025",
                            "Data crédito     : 15/08/2025", "Valor documento  : 1.679,00",
                            "Despesa cobrança : 2,50", "Abatimento até   : 01/08/2025",
                            "Valor desconto   : 10,00", "Juros a partir de: 11/08/2025",
                            "Valor juros/dia  : 0,56", "Outros acréscimos: 2,00",
                            "Valor do crédito : 1.668,06", "Protestar em     : 25/08/2025", "CEDENTE",
                            " Nome / CNPJ     : Frigorífico Exemplo Ltda / 12.345.678/0001-95",
                            " Banco/Ag./Conta : 104-0 - Caixa Econ. Federal / 1234 / 98765-3",
                            " Código cedente  : 123456-7", "SACADO",
                            // a CPF's own mask: 11 digit places
                            " Nome / CPF      : José da Silva / 123.456.789-09",
                            " Endereço        : Rua das Flores 123 Apto 4 - Centro - São Paulo - SP - 01310-100",
                            "<INSTRUÇÕES>     :", "Pagar em dia\nJuros 1% ao mes\n", "", std::string(80, '-')));
}

// The report lays a CPF and a CNPJ into their masks from their characters: typed with
// their punctuation or without, numeric or alphanumeric.
TEST(Relatorio, CpfECnpjNasMascaras) {
    struct Numero {
        TTipoInscricao tipo;
        const char* digitado;
        const char* linha;
    };
    // A CNPJ takes 14 places and may hold letters; a CPF takes 11. The punctuation typed is
    // dropped before the mask is applied, so both ways of typing give the same line. Another kind
    // of registration has no mask and is printed as it was typed.
    const Numero numeros[] = {
        {TTipoInscricao::tiPessoaJuridica, "12.ABC.345/01DE-35", " Nome / CNPJ     : Sacado / 12.ABC.345/01DE-35"},
        {TTipoInscricao::tiPessoaJuridica, "12ABC34501DE35", " Nome / CNPJ     : Sacado / 12.ABC.345/01DE-35"},
        {TTipoInscricao::tiPessoaJuridica, "12.345.678/0001-95", " Nome / CNPJ     : Sacado / 12.345.678/0001-95"},
        {TTipoInscricao::tiPessoaJuridica, "12345678000195", " Nome / CNPJ     : Sacado / 12.345.678/0001-95"},
        {TTipoInscricao::tiPessoaFisica, "123.456.789-09", " Nome / CPF      : Sacado / 123.456.789-09"},
        {TTipoInscricao::tiPessoaFisica, "12345678909", " Nome / CPF      : Sacado / 123.456.789-09"},
        {TTipoInscricao::tiOutro, "12.AB-3", " Nome / Inscrição: Sacado / 12.AB-3"},
    };
    for (const Numero& n : numeros) {
        SCOPED_TRACE(n.digitado);
        TcbCobranca c;
        TcbTitulo t = teste::TituloDoBanco("104", "1", "S");
        t.Sacado.Nome = "Sacado";
        t.Sacado.TipoInscricao = n.tipo;
        t.Sacado.NumeroCPFCGC = n.digitado;
        c.Titulos.Add(t);
        const auto r = c.GerarRelatorio(teste::Registro());
        // The assignor has a name line of the same form earlier in the block, so the line is taken
        // from its place right after the SACADO heading.
        const auto sacado = std::find(r.begin(), r.end(), "SACADO");
        ASSERT_NE(sacado, r.end());
        EXPECT_EQ(*(sacado + 1), n.linha);
    }
}

TEST(Relatorio, TextosDasOcorrencias) {
    const std::vector<TTipoOcorrencia> naoIdentificadas = {
        TTipoOcorrencia::toRemessaAlterarNumeroControle, TTipoOcorrencia::toRetornoLiquidadoEmCartorio,
        TTipoOcorrencia::toRetornoLiquidadoParcialmente, TTipoOcorrencia::toRetornoLiquidadoSaldoRestante,
        TTipoOcorrencia::toRetornoLiquidadoSemRegistro, TTipoOcorrencia::toRetornoLiquidadoPorConta,
        TTipoOcorrencia::toRetornoBaixaSolicitada, TTipoOcorrencia::toRetornoBaixadoPorDevolucao,
        TTipoOcorrencia::toRetornoBaixadoFrancoPagamento, TTipoOcorrencia::toRetornoBaixaPorProtesto,
        TTipoOcorrencia::toRetornoAlteracaoDadosNovaEntrada, TTipoOcorrencia::toRetornoAlteracaoDadosBaixa,
        TTipoOcorrencia::toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente,
        TTipoOcorrencia::toRetornoDebitoCustasAntecipadas, TTipoOcorrencia::toRetornoCustasCartorioDistribuidor,
        TTipoOcorrencia::toRetornoCustasEdital, TTipoOcorrencia::toRetornoAcertoDepositaria};
    TcbCobranca c;
    // Each number is cast to the enumeration, which relies on its members running from 0 without
    // gaps. The titles go in by number, so the position of a text in the report is the number of
    // its member.
    for (std::size_t i = 0; i < NomesMembros<TTipoOcorrencia>::nomes.size(); ++i) {
        TcbTitulo t;
        t.TipoOcorrencia = static_cast<TTipoOcorrencia>(i);
        c.Titulos.Add(t);
    }
    const auto r = c.GerarRelatorio(teste::Registro());
    std::vector<std::string> textos;
    for (const auto& linha : r) {
        // Both rfind and strlen count bytes, so the accented letter in the label does not throw
        // the cut off. Passing 0 to rfind accepts a match only at the start of the line.
        if (linha.rfind("Tipo ocorrência  : ", 0) == 0) textos.push_back(linha.substr(std::strlen("Tipo ocorrência  : ")));
    }
    ASSERT_EQ(textos.size(), 71u);
    std::set<std::string> distintos;
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const auto membro = static_cast<TTipoOcorrencia>(i);
        // The check works both ways: a listed member must give the generic text, and a member
        // outside the list must not. Adding a text for one of them means taking it off the list.
        const bool semTexto = std::find(naoIdentificadas.begin(), naoIdentificadas.end(), membro) != naoIdentificadas.end();
        EXPECT_EQ(textos[i] == "Outra ocorrência não identificada", semTexto) << NomeMembro(membro);
        distintos.insert(textos[i]);
    }
    // The 17 members of the list share one text, so 71 - 17 + 1 = 55 different texts are expected.
    EXPECT_EQ(distintos.size(), 71u - naoIdentificadas.size() + 1);  // every other member has its own text
    // Fixed texts at the start, inside and at the end tie the order down. Texts swapped between
    // members would still be distinct and would pass the count above.
    EXPECT_EQ(textos[0], "Registrar o título no banco");
    EXPECT_EQ(textos[57], "Recebimento de instrucão para dispensar juros");
    EXPECT_EQ(textos[70], "Outra ocorrência de retorno");
}

TEST(Relatorio, BancoSemClasseFalha) {
    TcbCobranca c;
    TcbTitulo t;
    // A bank code with no class stops the whole report with an exception. The titles of the test
    // above carry no code and are printed without a class being needed.
    t.Sacado.ContaBancaria.Banco.Codigo = "999";
    c.Titulos.Add(t);
    EXPECT_EQ(Falha([&] { c.GerarRelatorio(teste::Registro()); }), "O banco 999 não está disponível");
}

}  // namespace
}  // namespace korva::billing
