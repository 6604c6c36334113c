/*
 * Tests the text, dataset, picture and preference routines of Rotinas.h. The text routines run
 * through tables of input and expected result. RegistroAlterado and CarregaImagemCampo work on a
 * DataSet whose fields are added by hand, and stored pictures are decoded again with libjpeg to
 * check what was written. The preference tests follow a value from the check boxes to a database
 * row, then back through an INI file in the temporary folder to the boxes. TMPDIR and the format
 * settings are shared by the whole process, so tests that change them cannot overlap with others
 * in it.
 */
#include "framework/Rotinas.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/ui/Controls.h"
#include "tests/support/ModuleFixture.h"

#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

using namespace korva::framework;
using korva::platform::Error;
using korva::platform::db::DataSetState;
using korva::platform::db::FieldType;

namespace {

// ------------------------------------------------------------ text routines

TEST(RotinasTexto, SubstituiTextoReplacesLeftToRightWithoutRescanning)
{
    // Matches do not overlap and the result is not searched again: "aaaa" holds "aa" at 0 and at
    // 2, each becomes "a", and the answer is "aa", not "a". An empty search text returns the input
    // unchanged.
    struct Case { const char* texto; const char* procura; const char* novo; const char* esperado; };
    const Case cases[] = {
        {"abcabc", "b", "xx", "axxcaxxc"},
        {"aaa", "a", "aa", "aaaaaa"}, // the inserted text is not scanned again
        {"aaaa", "aa", "a", "aa"},
        {"abc", "", "x", "abc"},
        {"ABC", "b", "x", "ABC"}, // case counts
        {"", "a", "b", ""},
        {"R$ 1.000", "R$ ", "", "1.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.texto), QString::fromUtf8(c.procura), QString::fromUtf8(c.novo)),
                  QString::fromUtf8(c.esperado))
            << c.texto << " / " << c.procura;
}

TEST(RotinasTexto, EmailValido)
{
    // An address needs something before the first "@" and a domain whose dot has at least two
    // characters after it. Empty or blank counts as valid, so a caller that requires an address
    // has to test for that itself.
    struct Case { const char* email; bool valido; };
    const Case cases[] = {
        {"", true},
        {"   ", true},
        {"a@b.com", true},    // five-character domain, dot second
        {"a@bc.de", true},    // two characters after the dot
        {"a@bco.m", false},   // dot fourth: one character after it
        {"a@bcde.", false},
        {"a@b.c", false},     // domain of three characters
        {"a@bcdef", false},   // no dot
        {"@b.com", false},    // empty local part
        {"semarroba.com.br", false},
        {"a@b@c.com", false}, // a second "@" lands in the domain
        {"a b@c.com", false},
        {" a@b.com", false},  // only the emptiness test trims
        {"joão@frigorifico.com", false},
        {"comprador_1.sul-2@frigorifico.com.br", true},
    };
    for (const Case& c : cases) EXPECT_EQ(EmailValido(QString::fromUtf8(c.email)), c.valido) << c.email;

    // Empty passes here too. The accepted set is unaccented letters, digits, "_", "-" and ".",
    // which is also why "joão" fails above.
    EXPECT_TRUE(IdentificadorValido(QString()));
    EXPECT_TRUE(IdentificadorValido(QStringLiteral("Az09_-.")));
    EXPECT_FALSE(IdentificadorValido(QStringLiteral("a/b")));
    EXPECT_FALSE(IdentificadorValido(QStringLiteral("ç")));
}

TEST(RotinasTexto, FixedWidthText)
{
    EXPECT_EQ(TrimEsquerda(QStringLiteral("   ab")), QStringLiteral("ab"));
    EXPECT_EQ(TrimDireita(QStringLiteral("ab   ")), QStringLiteral("ab"));
    EXPECT_EQ(TrimTotal(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // A text of nothing but blanks must come out empty: both ends are trimmed over the same
    // characters and must not run past each other.
    EXPECT_EQ(TrimTotal(QStringLiteral("     ")), QString());
    // Only the space is a blank.
    EXPECT_EQ(TrimTotal(QStringLiteral("\tab\n")), QStringLiteral("\tab\n"));
    // Trimming stops at the tab, so the blank after it stays although it comes before the first
    // letter.
    EXPECT_EQ(TrimEsquerda(QStringLiteral(" \t a")), QStringLiteral("\t a"));

    // One row serves both functions: direita is what AlinhaDireita must return, esquerda what
    // AlinhaEsquerda must. With " ab " and 6, the length 4 asks for two blanks, the text is then
    // trimmed to "ab", and the result is 4 wide instead of 6.
    struct Case { const char* texto; int tamanho; const char* direita; const char* esquerda; };
    const Case cases[] = {
        {"ab", 5, "   ab", "ab   "},
        {"ab", 2, "ab", "ab"},
        {"ab", 1, "ab", "ab"},       // not cut
        {"abcdef", 3, "abcdef", "abcdef"},
        {" ab ", 6, "  ab", "ab  "}, // padding counted on the untrimmed length
        {"", 3, "   ", "   "},
        {"ab", -1, "ab", "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlinhaDireita(QString::fromUtf8(c.texto), c.tamanho), QString::fromUtf8(c.direita)) << c.texto << c.tamanho;
        EXPECT_EQ(AlinhaEsquerda(QString::fromUtf8(c.texto), c.tamanho), QString::fromUtf8(c.esquerda)) << c.texto << c.tamanho;
    }
    EXPECT_EQ(Replica(QLatin1Char('-'), 3), QStringLiteral("---"));
    EXPECT_EQ(Replica(QLatin1Char('-'), 0), QString());
    // A negative count gives an empty text, just as zero does.
    EXPECT_EQ(Replica(QLatin1Char('-'), -2), QString());

    EXPECT_EQ(SoNumeros(QStringLiteral("12.345.678/0001-90")), QStringLiteral("12345678000190"));
    EXPECT_EQ(SoNumeros(QStringLiteral("sem dígitos")), QString());
    EXPECT_EQ(SoNumeros(QStringLiteral("٣4²")), QStringLiteral("4")); // only "0" to "9"
}

TEST(RotinasTexto, ArredondaRoundsHalvesToEvenWithASinglePrecisionFactor)
{
    // The halves in the table are exact in binary, so they are true ties: 0.125 scales to 12.5 and
    // goes to the even 12, while 0.375 scales to 37.5 and goes to 38. 2.5000001 is no tie and
    // rounds up to 3.
    struct Case { int casas; double valor; double esperado; };
    const Case cases[] = {
        {0, 2.5, 2},        {0, 3.5, 4},       {0, -2.5, -2},     {0, -3.5, -4},    {0, 0.5, 0},
        {2, 0.125, 0.12},   {2, 0.375, 0.38},  {2, -0.125, -0.12}, {1, 0.25, 0.2},  {3, 2.0625, 2.062},
        {2, 1.2345, 1.23},  {2, 1.236, 1.24},  {0, 2.5000001, 3}, {2, 10, 10},      {0, 1e300, 1e300},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Arredonda(quint8(c.casas), c.valor), c.esperado) << c.casas << " " << c.valor;

    // 10^11 in single precision is 99999997952: 1.5e-11 scales to just under 1.5.
    EXPECT_DOUBLE_EQ(Arredonda(11, 1.5e-11), 1.0 / 99999997952.0);
    // No factor a single can hold: nothing is rounded, nothing becomes NaN.
    EXPECT_DOUBLE_EQ(Arredonda(39, 1.5), 1.5);
    // Zero is the telling input: 10^255 overflows a single to infinity, and zero times infinity is
    // NaN.
    EXPECT_DOUBLE_EQ(Arredonda(255, 0.0), 0.0);
}

TEST(RotinasTexto, HexOfUtf16CodeUnitsLowByteFirst)
{
    // "A" is the unit 0041, written low byte first as 41 00. In the same way "€", 20AC, becomes
    // AC20 below.
    EXPECT_EQ(TextoParaHex(QStringLiteral("A")), QStringLiteral("4100"));
    EXPECT_EQ(TextoParaHex(QString()), QString());
    EXPECT_EQ(TextoParaHex(QStringLiteral("Aç€")), QStringLiteral("4100E700AC20"));

    for (const QString& texto : {QString(), QStringLiteral("A"), QStringLiteral("Ordem de compra nº 12 — Ação €"),
                                 QString::fromUtf8("\xF0\x9F\x90\x82 boi")}) // a surrogate pair
        EXPECT_EQ(HexParaTexto(TextoParaHex(texto)), texto) << texto.toStdString();

    // Lower-case digits are read as well, although TextoParaHex writes upper case.
    EXPECT_EQ(HexParaTexto(QStringLiteral("e700")), QStringLiteral("ç"));
    EXPECT_EQ(HexParaTexto(QStringLiteral("41004")), QStringLiteral("A"));      // odd trailing digit
    EXPECT_EQ(HexParaTexto(QStringLiteral("410042")), QStringLiteral("A"));     // odd trailing byte
    // What was decoded before the bad pair is kept, and the good digits after it are not picked up
    // again.
    EXPECT_EQ(HexParaTexto(QStringLiteral("4100ZZ4200")), QStringLiteral("A")); // stops at what is not hex
}

TEST(RotinasTexto, TextoParaNumeroWithTheDecimalComma)
{
    // The second argument of TextoParaNumero comes back for text that is not a number, so -1 marks
    // a failure in this table. "1.234" is 1234 because the point groups thousands, and "12,5 kg"
    // fails as a whole: no leading number is taken from it.
    struct Case { const char* texto; double esperado; };
    const Case cases[] = {
        {"1.234,56", 1234.56}, {"12,5", 12.5}, {"1.234", 1234}, {"1.234.567", 1234567}, {"-3,5", -3.5},
        {" 7 ", 7},            {"", -1},       {"abc", -1},      {"1,2,3", -1},          {"12,5 kg", -1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextoParaNumero(QString::fromUtf8(c.texto), -1), c.esperado) << c.texto;

    auto& settings = korva::platform::formatSettings();
    // The settings are held by reference and outlive this test. EXPECT does not leave the function
    // on failure, so the line that puts the separator back is still reached.
    const QChar saved = settings.decimalSeparator;
    settings.decimalSeparator = QLatin1Char('.');
    EXPECT_DOUBLE_EQ(TextoParaNumero(QStringLiteral("12.5"), -1), -1);
    settings.decimalSeparator = saved;
}

TEST(RotinasTexto, SeAndTheTemporaryFolder)
{
    // The two branches have different types, so the result is a QVariant that carries the type of
    // the chosen one.
    EXPECT_EQ(Se(true, 1, QStringLiteral("x")), QVariant(1));
    EXPECT_EQ(Se(false, 1, QStringLiteral("x")), QVariant(QStringLiteral("x")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray saved = qgetenv("TMPDIR");
    // On Unix, Qt takes its temporary path from TMPDIR, which lets the test point the routine at a
    // folder of its own.
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const QString folder = DiretorioTemporario();
    qputenv("TMPDIR", saved);
    // The result is the canonical path with a closing slash, so a file name can be appended
    // directly. The expected side is made canonical too, because the temporary folder may itself
    // be reached through a link.
    EXPECT_EQ(folder, QDir(dir.path()).canonicalPath() + QLatin1Char('/'));
}

TEST(RotinasTexto, ValidaInscricaoEstadual)
{
    // Exactly "ISENTO" never reaches the checker, which knows no state "XX".
    EXPECT_EQ(ValidaInscricaoEstadual(QStringLiteral("ISENTO"), QStringLiteral("XX")), 0);
    // 0 means valid and 1 invalid, so the result must not be read as a boolean success.
    EXPECT_EQ(ValidaInscricaoEstadual(QStringLiteral("ISENTO"), QStringLiteral("SP")), 0);
    for (const char* word : {"isento", "Isento", "IS ENTO"})
        EXPECT_EQ(ValidaInscricaoEstadual(QString::fromUtf8(word), QStringLiteral("SP")), 1) << word;
    // Blanks around the registration are stripped first, the word's included.
    for (const char* word : {" ISENTO", "ISENTO  "})
        EXPECT_EQ(ValidaInscricaoEstadual(QString::fromUtf8(word), QStringLiteral("XX")), 0) << word;
    EXPECT_EQ(ValidaInscricaoEstadual(QStringLiteral(" 110.042.490.114 "), QStringLiteral("SP")), 0);
    EXPECT_EQ(ValidaInscricaoEstadual(QStringLiteral("110.042.490.114"), QStringLiteral("SP")), 0);
    // Neither the dots nor the case of the state matter, while one changed final digit, or the
    // same number under another state, gives 1.
    EXPECT_EQ(ValidaInscricaoEstadual(QStringLiteral("110042490114"), QStringLiteral("sp")), 0);
    EXPECT_EQ(ValidaInscricaoEstadual(QStringLiteral("110.042.490.115"), QStringLiteral("SP")), 1);
    EXPECT_EQ(ValidaInscricaoEstadual(QStringLiteral("110.042.490.114"), QStringLiteral("RJ")), 1);
}

// ------------------------------------------------------------ RegistroAlterado

class RegistroAlteradoTest : public ::testing::Test {
protected:
    // Declares the fields but leaves the dataset closed. Each test opens it when it wants to, and
    // the first one needs the closed state.
    void SetUp() override
    {
        ds.AddField(QStringLiteral("codigo"), FieldType::Integer);
        ds.AddField(QStringLiteral("nome"), FieldType::String, 40);
        ds.AddField(QStringLiteral("preco"), FieldType::Float);
        ds.AddField(QStringLiteral("foto"), FieldType::Blob);
    }
    // Needs an open dataset. The row is posted, so the dataset is back to browsing and a later
    // Edit has these values as the old ones.
    void addRow()
    {
        ds.Append();
        ds.SetFieldValue(QStringLiteral("codigo"), 1);
        ds.SetFieldValue(QStringLiteral("nome"), QStringLiteral("Sal grosso"));
        ds.SetFieldValue(QStringLiteral("preco"), 10.5);
        // The explicit length 7 covers the two high bytes, the blank and "foto". The high bytes
        // are not valid UTF-8, which the test with other bytes further down relies on.
        ds.FieldByName(QStringLiteral("foto")).SetAsBytes(QByteArray("\xFF\xD8 foto", 7));
        ds.Post();
    }
    korva::platform::db::DataSet ds;
};

TEST_F(RegistroAlteradoTest, NoDataSetClosedOrEmptyIsUnchanged)
{
    // The order of the calls matters: no dataset, then closed, then open without a row, then a
    // posted row that is not being edited.
    EXPECT_FALSE(RegistroAlterado(nullptr));
    EXPECT_FALSE(RegistroAlterado(&ds));
    ds.Open();
    EXPECT_FALSE(RegistroAlterado(&ds));
    addRow();
    EXPECT_FALSE(RegistroAlterado(&ds)); // browsing
}

TEST_F(RegistroAlteradoTest, EditComparesTheTextOfNewAndOldValues)
{
    ds.Open();
    addRow();
    ds.Edit();
    EXPECT_FALSE(RegistroAlterado(&ds));
    // Typed over with the same text, or the same number written another way.
    ds.FieldByName(QStringLiteral("nome")).SetText(QStringLiteral("Sal grosso"));
    // "10,50" is parsed to the stored 10.5, so the text of the new value equals the text of the
    // old one, whatever way it was typed.
    ds.FieldByName(QStringLiteral("preco")).SetText(QStringLiteral("10,50"));
    ds.FieldByName(QStringLiteral("codigo")).SetText(QStringLiteral("1"));
    ds.FieldByName(QStringLiteral("foto")).SetAsBytes(QByteArray("\xFF\xD8 foto", 7));
    EXPECT_FALSE(RegistroAlterado(&ds));
    // Modified reports that something was written, not that it differs, so the two answers cannot
    // stand in for each other.
    EXPECT_TRUE(ds.Modified()); // written, yet nothing differs

    ds.FieldByName(QStringLiteral("nome")).SetText(QStringLiteral("Sal Grosso"));
    EXPECT_TRUE(RegistroAlterado(&ds));
    // Each change is cancelled before the next, so every expectation below rests on a single
    // differing field.
    ds.Cancel();

    ds.Edit();
    // A null against 10.5 counts as a difference.
    ds.FieldByName(QStringLiteral("preco")).Clear();
    EXPECT_TRUE(RegistroAlterado(&ds));
    ds.Cancel();

    ds.Edit();
    // Other bytes that read as the same text: BLOBs are compared as bytes.
    ds.FieldByName(QStringLiteral("foto")).SetAsBytes(QByteArray("\xFE\xD8 foto", 7));
    EXPECT_TRUE(RegistroAlterado(&ds));
    ds.Cancel();

    ds.Edit();
    ds.FieldByName(QStringLiteral("foto")).Clear();
    EXPECT_TRUE(RegistroAlterado(&ds));
    ds.Cancel();
    EXPECT_FALSE(RegistroAlterado(&ds));
}

TEST_F(RegistroAlteradoTest, InsertCountsEveryValueDefaultsIncluded)
{
    ds.Open();
    ds.Append(); // the first row of an empty dataset
    // In an insert there is no old row to compare with; as long as no field holds a value, the
    // record counts as unchanged.
    EXPECT_FALSE(RegistroAlterado(&ds));
    ds.FieldByName(QStringLiteral("foto")).SetAsBytes(QByteArray("x"));
    EXPECT_TRUE(RegistroAlterado(&ds));
    ds.Cancel();

    // The default is zero on purpose: a zero is a value and not a null, so the new record counts
    // as changed before the user has typed anything.
    ds.OnNewRecord = [](korva::platform::db::DataSet& d) { d.SetFieldValue(QStringLiteral("preco"), 0.0); };
    ds.Append();
    EXPECT_TRUE(RegistroAlterado(&ds));
    ds.Cancel();
}

// ------------------------------------------------------------ CarregaImagemCampo

struct Decoded {
    int width = 0, height = 0, components = 0;
    // The first step of quantisation tables 0 and 1, kept because it reveals the quality the
    // picture was encoded with.
    int lumaDc = 0, chromaDc = 0;
    // Three bytes per pixel, rows from the top with no padding between them; pixel() depends on
    // this layout.
    std::vector<unsigned char> pixels;
    QColor pixel(int x, int y) const
    {
        // The casts come before the multiplication so that the index is computed in size_t. The
        // position is not checked: x and y must lie inside the picture.
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return QColor(pixels[i], pixels[i + 1], pixels[i + 2]);
    }
};

// libjpeg requires that error_exit does not return, and its default handler ends the process.
// Throwing instead makes a bad picture fail one test and lets the rest run.
[[noreturn]] void decodeFailed(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    throw std::runtime_error(text);
}

// An independent decoding of the stored bytes, to RGB.
Decoded decodeJpeg(const QByteArray& bytes)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager is attached before the decompressor is created, because creation can
    // already report an error through it.
    cinfo.err = jpeg_std_error(&errors);
    errors.error_exit = decodeFailed;
    jpeg_create_decompress(&cinfo);
    // Releases the decompressor on every way out, including the exception thrown by decodeFailed.
    struct Destroy { jpeg_decompress_struct* c; ~Destroy() { jpeg_destroy_decompress(c); } } destroy{&cinfo};
    // libjpeg reads straight from this buffer without copying it, so bytes has to live until
    // decoding ends.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    Decoded d;
    // The tables are available once the header has been read. A slot the file does not define is a
    // null pointer and is recorded as 0.
    d.lumaDc = cinfo.quant_tbl_ptrs[0] ? cinfo.quant_tbl_ptrs[0]->quantval[0] : 0;
    d.chromaDc = cinfo.quant_tbl_ptrs[1] ? cinfo.quant_tbl_ptrs[1]->quantval[0] : 0;
    // jpeg_read_header sets a default output format, so RGB has to be chosen after it and before
    // decompression starts. The buffer size of three bytes per pixel relies on that choice.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    d.width = int(cinfo.output_width);
    d.height = int(cinfo.output_height);
    d.components = cinfo.output_components;
    d.pixels.resize(size_t(d.width) * size_t(d.height) * 3);
    // jpeg_read_scanlines advances output_scanline itself, so the row pointer is computed again
    // for each line.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = d.pixels.data() + size_t(cinfo.output_scanline) * size_t(d.width) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Allowed only after the last scanline was read; called earlier, libjpeg reports an error.
    jpeg_finish_decompress(&cinfo);
    return d;
}

// JPEG is lossy, so colours are compared with a tolerance of 16 per channel: a red of 200 may come
// back as 185 but not as 217.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 && std::abs(a.blue() - b.blue()) <= 16;
}

class CarregaImagemCampoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ds.AddField(QStringLiteral("codigo"), FieldType::Integer);
        ds.AddField(QStringLiteral("foto"), FieldType::Blob);
        // Open but without a row: each test chooses whether to insert, edit or only browse.
        ds.Open();
        // Red on the left, blue on the right: channels and orientation show.
        picture = QImage(40, 30, QImage::Format_RGB32);
        picture.fill(red);
        for (int y = 0; y < 30; ++y)
            for (int x = 20; x < 40; ++x) picture.setPixelColor(x, y, blue);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // ASSERT_TRUE returns from the function it stands in, so this helper must be void, and a
    // failure here does not stop the calling test. The file is closed when f goes out of scope,
    // before the caller goes on.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray stored() const { return ds.FieldByName(QStringLiteral("foto")).AsBytes(); }

    QTemporaryDir dir;
    korva::platform::db::DataSet ds;
    QImage picture;
    const QColor red{200, 30, 40};
    const QColor blue{20, 40, 220};
};

TEST_F(CarregaImagemCampoTest, BitmapIsEncodedToJpegAtDefaultQuality)
{
    // The mixed-case extension is deliberate, and the format is passed to save explicitly so that
    // the content is a bitmap in any case.
    ASSERT_TRUE(picture.save(path(QStringLiteral("foto.Bmp")), "BMP"));
    ds.Append();
    CarregaImagemCampo(ds, QStringLiteral("foto"), path(QStringLiteral("foto.Bmp")));
    const Decoded d = decodeJpeg(stored());
    EXPECT_EQ(d.width, 40);
    EXPECT_EQ(d.height, 30);
    EXPECT_EQ(d.components, 3);
    // The standard tables scaled for quality 75: DC 16 -> 8 and 17 -> 9.
    EXPECT_EQ(d.lumaDc, 8);
    EXPECT_EQ(d.chromaDc, 9);
    // The colours meet at column 20. Columns 4 and 35 lie in 16-pixel blocks that do not contain
    // that edge, so its blurring does not reach them.
    EXPECT_TRUE(near(d.pixel(4, 15), red)) << d.pixel(4, 15).name().toStdString();
    EXPECT_TRUE(near(d.pixel(35, 15), blue)) << d.pixel(35, 15).name().toStdString();
    ds.Post();
    EXPECT_EQ(decodeJpeg(stored()).width, 40);
}

TEST_F(CarregaImagemCampoTest, JpegIsStoredAsItIs)
{
    // Quality 90 differs from the 75 used for bitmaps, so encoding the picture again would show up
    // as other bytes.
    ASSERT_TRUE(picture.save(path(QStringLiteral("foto.jpg")), "JPEG", 90));
    QFile file(path(QStringLiteral("foto.jpg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    ds.Append();
    ds.SetFieldValue(QStringLiteral("codigo"), 1);
    ds.Post();
    // Browsing: nothing is read, not even a file that does not exist.
    EXPECT_NO_THROW(CarregaImagemCampo(ds, QStringLiteral("foto"), path(QStringLiteral("nao_existe.jpg"))));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("foto")).IsNull());

    ds.Edit();
    CarregaImagemCampo(ds, QStringLiteral("foto"), path(QStringLiteral("foto.jpg")));
    EXPECT_EQ(stored(), bytes);
    const Decoded d = decodeJpeg(stored());
    EXPECT_EQ(d.width, 40);
    EXPECT_EQ(d.height, 30);
    EXPECT_TRUE(near(d.pixel(35, 15), blue));
}

TEST_F(CarregaImagemCampoTest, WhatIsNotSuchAPictureIsRefused)
{
    ASSERT_TRUE(picture.save(path(QStringLiteral("foto.jpg")), "JPEG"));
    QFile file(path(QStringLiteral("foto.jpg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray jpeg = file.readAll();
    write(QStringLiteral("texto.jpg"), "Não sou uma foto.");
    write(QStringLiteral("vazio.jpg"), QByteArray());
    write(QStringLiteral("cortado.jpg"), jpeg.left(40)); // cut before the frame header
    // The extension selects the expected format and the content must then match it.
    write(QStringLiteral("foto_jpeg.bmp"), jpeg);       // a JPEG is no bitmap
    write(QStringLiteral("texto.BMP"), "BM nada");
    // A header claiming 60000 x 60000 pixels (10.8 GB once decoded), and a picture that ends half way.
    QByteArray gigante = jpeg;
    // FF C0 marks the baseline frame header. After the marker come two length bytes and one for
    // precision, so the height starts at offset 5 and the width at 7. indexOf gives -1 when the
    // marker is absent, which the assertion below catches.
    const qsizetype sof = gigante.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (qsizetype i : {sof + 5, sof + 7}) {
        // EA60 is 60000, stored high byte first as JPEG requires. Only the claimed size changes;
        // the file stays small.
        gigante[i] = char(0xEA);
        gigante[i + 1] = char(0x60);
    }
    write(QStringLiteral("gigante.jpg"), gigante);
    write(QStringLiteral("metade.jpg"), jpeg.left(jpeg.size() - 10)); // the scan cut short
    // Good pictures with 21 MB behind them (sparse files): a bitmap is refused as a JPEG is, before it is read.
    ASSERT_TRUE(picture.save(path(QStringLiteral("grande.bmp")), "BMP"));
    write(QStringLiteral("grande.jpg"), jpeg);
    for (const char* grande : {"grande.bmp", "grande.jpg"}) {
        QFile f(path(QString::fromUtf8(grande)));
        // One megabyte over the limit of 20. Growing the file leaves the picture at its start
        // intact, so size is the only reason left to refuse it.
        ASSERT_TRUE(f.resize(21LL * 1024 * 1024));
    }

    // One inserted row serves all cases, which also shows that a refusal neither leaves the insert
    // nor writes the field.
    ds.Append();
    const struct { const char* file; const char* message; } cases[] = {
        {"texto.jpg", "não é uma imagem JPEG válida"},  {"vazio.jpg", "não é uma imagem JPEG válida"},
        {"cortado.jpg", "não é uma imagem JPEG válida"}, {"foto_jpeg.bmp", "não é uma imagem BMP válida"},
        {"texto.BMP", "não é uma imagem BMP válida"},    {"nao_existe.jpg", "Não foi possível abrir o arquivo"},
        {"gigante.jpg", "60000 x 60000 pixels; o limite é de 50 megapixels"}, {"metade.jpg", "está incompleto"},
        {"grande.bmp", "MB; o limite é de 20 MB."}, {"grande.jpg", "MB; o limite é de 20 MB."},
    };
    for (const auto& c : cases) {
        try {
            CarregaImagemCampo(ds, QStringLiteral("foto"), path(QString::fromUtf8(c.file)));
            // Reached only when nothing was thrown; without it an accepted file would pass
            // unnoticed.
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
            // The message must also name the file, so that the user can tell which picture was
            // refused.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.file))) << e.message().toStdString();
        }
        EXPECT_TRUE(ds.FieldByName(QStringLiteral("foto")).IsNull()) << c.file;
        EXPECT_EQ(ds.State(), DataSetState::Insert);
    }
    // A field that cannot hold a picture is not written.
    EXPECT_THROW(CarregaImagemCampo(ds, QStringLiteral("codigo"), path(QStringLiteral("foto.jpg"))), Error);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("codigo")).IsNull());
}

// ------------------------------------------------------------ preferences

class PreferenciaTest : public korva::test::ModuleFixture {
protected:
    // The base fixture comes first because the tests use its database connection. TMPDIR then
    // points to a folder of this test, so the INI files do not mix with those of a real user.
    void SetUp() override
    {
        ModuleFixture::SetUp();
        ASSERT_TRUE(outer.isValid());
        // The temporary folder sits one level inside outer, so a file that escapes by one level is
        // still seen there and removed with it.
        ASSERT_TRUE(QDir(outer.path()).mkdir(QStringLiteral("tmp")));
        folder = QDir(outer.filePath(QStringLiteral("tmp"))).canonicalPath();
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(folder));

        // A box straight in the group, one in a panel, one in a panel in a panel.
        grupo.setObjectName(QStringLiteral("gbFiltros"));
        ativos = new QCheckBox(QStringLiteral("Ativos"), &grupo);
        ativos->setObjectName(QStringLiteral("cbAtivos"));
        auto* painel = new QWidget(&grupo);
        painel->setObjectName(QStringLiteral("pnOpcoes"));
        comPedido = new QCheckBox(QStringLiteral("Com pedido"), painel);
        comPedido->setObjectName(QStringLiteral("cbComPedido"));
        // This panel has no object name, yet the box in it is saved: sections are named after the
        // boxes, and the search goes down through all levels.
        auto* interno = new QWidget(painel);
        fornecedor = new QCheckBox(QStringLiteral("Fornecedor"), interno);
        fornecedor->setObjectName(QStringLiteral("cbFornecedor"));
    }
    void TearDown() override
    {
        qputenv("TMPDIR", savedTmp);
        ModuleFixture::TearDown();
    }
    // Takes the boxes in the same order as state() returns them, so the expected vectors can be
    // read against these calls.
    void set(bool a, bool c, bool f)
    {
        ativos->setChecked(a);
        comPedido->setChecked(c);
        fornecedor->setChecked(f);
    }
    std::vector<bool> state() const { return {ativos->isChecked(), comPedido->isChecked(), fornecedor->isChecked()}; }
    QByteArray row(const QString& user, const QString& form)
    {
        return db.scalar(QStringLiteral("select preferencia from korva.preferencia_usuario where username = $1 and form = $2"),
                         {user, form}).toByteArray();
    }
    // Objects in pg_temp belong to one database session, so the login has to be asked on the
    // connection that defines the function.
    QString me() { return db.scalar(QStringLiteral("select pg_temp.login()")).toString(); }

    QTemporaryDir outer;
    QString folder;
    QByteArray savedTmp;
    QGroupBox grupo;
    // Not owned here: the boxes are children of grupo, directly or through a panel, and Qt deletes
    // them with it.
    QCheckBox* ativos = nullptr;
    QCheckBox* comPedido = nullptr;
    QCheckBox* fornecedor = nullptr;
};

TEST_F(PreferenciaTest, SavedAndRestoredPerUserAndForm)
{
    // Another buyer's choices for the same form are not ours.
    db.exec(QStringLiteral("insert into korva.preferencia_usuario values (nextval('korva.sq_preferencia_usuario'), 'outro_comprador',"
                           " 'F_Cotacao', convert_to(E'[cbAtivos]\\r\\nChecked=False\\r\\n[cbComPedido]\\r\\nChecked=False\\r\\n', 'UTF8'))"));

    set(true, true, false);
    GravaPreferenciaUsuario(QStringLiteral("F_Cotacao"), &grupo);
    const QByteArray saved = row(me(), QStringLiteral("F_Cotacao"));
    // The exact bytes matter, because they are what a later load parses: one section per box, CRLF
    // line ends and a blank line after each section.
    EXPECT_EQ(saved, QByteArray("[cbAtivos]\r\nChecked=True\r\n\r\n[cbComPedido]\r\nChecked=True\r\n\r\n"
                                "[cbFornecedor]\r\nChecked=False\r\n\r\n"));

    set(false, false, true);
    CarregaPreferenciaUsuario(QStringLiteral("F_Cotacao"), &grupo);
    EXPECT_EQ(state(), (std::vector<bool>{true, true, false}));

    // A form without a row leaves the boxes as they are.
    set(false, true, true);
    CarregaPreferenciaUsuario(QStringLiteral("F_Pedido"), &grupo);
    EXPECT_EQ(state(), (std::vector<bool>{false, true, true}));

    // A second save updates the one row.
    GravaPreferenciaUsuario(QStringLiteral("F_Cotacao"), &grupo);
    // Two rows: the other buyer's and ours. A save that inserted again would make it three.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.preferencia_usuario where form = 'F_Cotacao'")).toInt(), 2);
    set(true, false, false);
    CarregaPreferenciaUsuario(QStringLiteral("F_Cotacao"), &grupo);
    EXPECT_EQ(state(), (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(row(QStringLiteral("outro_comprador"), QStringLiteral("F_Cotacao")).contains("[cbComPedido]\r\nChecked=False"));

    // The file is left in the temporary folder, for its owner only.
    QFile file(folder + QStringLiteral("/F_Cotacao.INI"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), row(me(), QStringLiteral("F_Cotacao")));
    // Qt reports the rights of the owner and of the current user separately, so both are masked
    // out. Any bit left over would be a right for the group, for others, or to execute.
    EXPECT_EQ(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner), QFile::Permissions());
}

TEST_F(PreferenciaTest, UnreadableValueLeavesItsBoxAlone)
{
    // The row is written by hand with plain line feeds, a value that is neither True nor False, a
    // repeated section and a commented-out line.
    db.exec(QStringLiteral("insert into korva.preferencia_usuario values (nextval('korva.sq_preferencia_usuario'), pg_temp.login(),"
                           " 'F_Cotacao', convert_to(E'[CBATIVOS]\\nchecked = Talvez\\n[cbComPedido]\\nChecked=false\\n"
                           "[cbComPedido]\\nChecked=True\\n[cbFornecedor]\\n; Checked=True\\n', 'UTF8'))"));
    // An older file with looser permissions is taken over.
    QFile old(folder + QStringLiteral("/F_Cotacao.INI"));
    // The old file says the opposite of what the boxes should keep, so the state below also shows
    // that the row is used and not this file.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[cbFornecedor]\nChecked=True\n[cbAtivos]\nChecked=False\n[mais um monte de texto antigo]\n");
    old.close();
    old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    set(true, true, false);
    CarregaPreferenciaUsuario(QStringLiteral("F_Cotacao"), &grupo);
    // cbAtivos keeps its true because "Talvez" cannot be read. cbComPedido turns false because the
    // first of its two sections wins. cbFornecedor keeps its false because its only value is
    // commented out.
    EXPECT_EQ(state(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(old.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), row(me(), QStringLiteral("F_Cotacao")));
}

TEST_F(PreferenciaTest, FormNameCannotLeaveTheTemporaryFolder)
{
    // Dots and slashes are dropped from the file name, so this becomes foraF_X.INI, while the
    // database row is found again under the full name.
    const QString malicious = QStringLiteral("../../fora/F_X");
    set(true, false, true);
    GravaPreferenciaUsuario(malicious, &grupo);
    set(false, false, false);
    CarregaPreferenciaUsuario(malicious, &grupo);
    EXPECT_EQ(state(), (std::vector<bool>{true, false, true}));
    // The row keeps the name as given; the file is named with what is safe of it.
    EXPECT_FALSE(row(me(), malicious).isEmpty());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/foraF_X.INI")));
    // Hidden entries are listed too, so a stray file whose name starts with a dot would also fail
    // the comparison.
    EXPECT_EQ(QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("tmp")});
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("foraF_X.INI")});
}

TEST_F(PreferenciaTest, PlantedLinkIsRefusedNotFollowed)
{
    const QString target = outer.filePath(QStringLiteral("alvo.txt"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("original");
    t.close();
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/F_Link.INI")));
    // The save goes through although the link is already there; it is the load below that meets it
    // and throws.
    GravaPreferenciaUsuario(QStringLiteral("F_Link"), &grupo);

    EXPECT_THROW(CarregaPreferenciaUsuario(QStringLiteral("F_Link"), &grupo), Error);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("original"));
}

} // namespace

TEST_F(PreferenciaTest, ARestoredBoxRunsItsClickHandlerOnlyWhenItChanges)
{
    // A child of grupo like the other boxes, so it is saved and restored with them.
    auto* vendas = new korva::platform::ui::CheckBox(QStringLiteral("Vendas"), &grupo);
    vendas->setObjectName(QStringLiteral("cbVendas"));
    QStringList cliques;
    // The handler reads the box itself, so "marcada" also proves that the new state was in place
    // before the click was reported.
    vendas->OnClick = [&](QObject*) { cliques << (vendas->Checked() ? QStringLiteral("marcada") : QStringLiteral("desmarcada")); };
    vendas->SetChecked(true);
    GravaPreferenciaUsuario(QStringLiteral("F_Cotacao"), &grupo);
    vendas->SetChecked(false);
    CarregaPreferenciaUsuario(QStringLiteral("F_Cotacao"), &grupo);
    EXPECT_TRUE(vendas->Checked());
    // Already as stored: no click.
    CarregaPreferenciaUsuario(QStringLiteral("F_Cotacao"), &grupo);
    // One entry in all: neither of the two SetChecked calls runs the handler, the first load does
    // because it turns the box from false to true, and the second load finds it already true.
    EXPECT_EQ(cliques, QStringList{QStringLiteral("marcada")});
}
