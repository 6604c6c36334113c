// Rendering the page model: PDF files read back with poppler, the printer road,
// and page images checked pixel by pixel.
#include "ReportFixtures.h"

#include "platform/core/Error.h"
#include "platform/report/PdfJoin.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"

#include <QBuffer>
#include <algorithm>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace korva::platform::report;
using namespace korva::report_tests;

namespace {

// Page 1 of a PDF as poppler draws it.
QImage popplerPage(const QString& pdf, int page, int dpi)
{
    const QString base = pdf + QStringLiteral("-render");
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                                         QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                                         QStringLiteral("-png"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

int darkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
}

QRect mmArea(double left, double top, double right, double bottom, int dpi)
{
    const double k = dpi / 25.4;
    return QRect(QPoint(int(left * k), int(top * k)), QPoint(int(right * k) - 1, int(bottom * k) - 1));
}

class ReportRender : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    void TearDown() override { setPrinterChooser({}); }
};

TEST_F(ReportRender, PdfOfAListHoldsItsPagesWithTheTextWhereTheModelPutsIt)
{
    ListReport list(100);
    const PageModel model = list.report.prepare(fixedTime());
    const QString pdf = path(QStringLiteral("lista.pdf"));
    writePdf(model, pdf);

    EXPECT_EQ(pdfPages(pdf), 3);
    EXPECT_EQ(pdfPageSize(pdf), QSizeF(595, 842)); // A4 in whole points

    const std::vector<Word> words = pdfWords(pdf);
    // The right-aligned title ends at the band's right edge, 200 mm.
    const Word* title = findWord(words, QStringLiteral("Materiais"), 1);
    ASSERT_TRUE(title);
    EXPECT_NEAR(title->xMax, 200, 0.5);
    EXPECT_NEAR(title->yMin, 10, 1.0);
    // Row 50 opens page 2, at 31.5 mm, its name from 40 mm and its price ending at 190 mm.
    const PlacedItem* first = model.pages[1].find(QStringLiteral("Nome"));
    ASSERT_EQ(first->text, QStringLiteral("Material 50"));
    const Word* name = findWord(words, QStringLiteral("Material"), 2);
    ASSERT_TRUE(name);
    EXPECT_NEAR(name->xMin, 40, 0.5);
    EXPECT_NEAR(name->yMin, 31.5, 1.0);
    const Word* price = findWord(words, QStringLiteral("75,00"), 2);
    ASSERT_TRUE(price);
    EXPECT_NEAR(price->xMax, 190, 0.5);
    EXPECT_NEAR(price->yMin, name->yMin, 0.01);
    const Word* count = findWord(words, QStringLiteral("Itens:"), 3);
    ASSERT_TRUE(count);
    EXPECT_NEAR(count->yMin, 43, 1.0);
    EXPECT_TRUE(findWord(words, QStringLiteral("Relação"), 3));

    // Drawn by poppler: ink in the body and the silver strip, blank margins.
    const int dpi = 50;
    const QImage page = popplerPage(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 210 * dpi / 25.4, 1);
    EXPECT_EQ(darkPixels(page, mmArea(0, 0, 210, 9.5, dpi)), 0);
    EXPECT_EQ(darkPixels(page, mmArea(0, 0, 9.5, 297, dpi)), 0);
    EXPECT_GT(darkPixels(page, mmArea(10, 31, 200, 276, dpi)), 500);
    const QRgb silver = page.pixel(mmArea(100, 29.5, 101, 30.5, dpi).topLeft());
    EXPECT_NEAR(qGray(silver), 192, 8);
}

// The same text in alternating fonts and alignments, on two pages of one file: each
// copy is drawn in its own font and where its box and alignment put it.
TEST_F(ReportRender, RepeatedTextKeepsItsFontAndPlaceOnEveryPage)
{
    Report r;
    Band& band = r.addBand(BandKind::Title, 30);
    band.addLabel(10, 5, 40, 6, QStringLiteral("Vencimento"), reportFont(10));
    band.addLabel(50, 5, 60, 6, QStringLiteral("Vencimento"), reportFont(14, true), Qt::AlignRight);
    band.addLabel(130, 5, 40, 6, QStringLiteral("Vencimento"), reportFont(10), Qt::AlignHCenter);
    PageModel model = r.prepare(fixedTime());
    Page second = model.pages.at(0);
    second.number = 2;
    model.pages.push_back(second);
    const QString pdf = path(QStringLiteral("repetido.pdf"));
    writePdf(model, pdf);

    const std::vector<Word> words = pdfWords(pdf);
    for (int page = 1; page <= 2; ++page) {
        std::vector<const Word*> found;
        for (const Word& w : words)
            if (w.page == page && w.text == QStringLiteral("Vencimento")) found.push_back(&w);
        ASSERT_EQ(found.size(), 3u) << "page " << page;
        std::sort(found.begin(), found.end(), [](const Word* a, const Word* b) { return a->xMin < b->xMin; });
        const double regular = found[0]->xMax - found[0]->xMin;
        EXPECT_NEAR(found[0]->xMin, 20, 0.5);
        EXPECT_GT(found[1]->xMax - found[1]->xMin, regular * 1.3); // bold 14 pt, not the 10 pt before it
        EXPECT_NEAR(found[1]->xMax, 120, 0.5);
        EXPECT_NEAR(found[2]->xMax - found[2]->xMin, regular, 0.1); // back to 10 pt
        EXPECT_NEAR((found[2]->xMin + found[2]->xMax) / 2, 160, 0.5);
    }
}

TEST_F(ReportRender, PrinterPrintsTheChosenRangeOfTheSamePages)
{
    ListReport list(100);
    const PageModel model = list.report.prepare(fixedTime());
    const QString pdf = path(QStringLiteral("impressora.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    print(model, printer);

    EXPECT_EQ(pdfPages(pdf), 1);
    const std::vector<Word> words = pdfWords(pdf);
    const Word* name = findWord(words, QStringLiteral("Material"));
    ASSERT_TRUE(name);
    EXPECT_NEAR(name->xMin, 40, 0.5); // the printer's margins play no part
    EXPECT_NEAR(name->yMin, 31.5, 1.0);
    EXPECT_TRUE(findWord(words, QStringLiteral("50")));
    const Word* pageNo = findWord(words, QStringLiteral("Página"));
    ASSERT_TRUE(pageNo);
    EXPECT_NEAR(pageNo->yMin, 281, 1.0);
}

TEST_F(ReportRender, PrintWithDialogGoesToTheChosenPrinterOrNowhere)
{
    ListReport list(60);
    const PageModel model = list.report.prepare(fixedTime());
    const QString pdf = path(QStringLiteral("escolhida.pdf"));
    bool accept = false;
    int asked = 0;
    setPrinterChooser([&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return accept;
    });
    EXPECT_FALSE(printWithDialog(model));
    EXPECT_FALSE(QFile::exists(pdf));
    accept = true;
    EXPECT_TRUE(printWithDialog(model));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(pdfPages(pdf), 2);
}

TEST_F(ReportRender, PageImagePutsBarsRulesAndFillsOnExactPixels)
{
    Report r;
    Band& band = r.addBand(BandKind::Title, 30);
    band.addBars(20, 5, 30, 10, {{0, 0.5}, {1.0, 1.5}});
    band.addHLine(0, 20, 100, 0.4);
    Shape& box = band.addRect(60, 0, 20, 10, 0);
    box.Fill = Qt::blue;
    const Page page = r.prepare(fixedTime()).pages.at(0);

    const QImage image = pageImage(page, 254); // 10 pixels per mm
    ASSERT_EQ(image.size(), QSize(2100, 2970));
    const int y = 200; // 20 mm: inside the bars (15 to 25 mm)
    auto black = [&](int x, int yy) { return qGray(image.pixel(x, yy)) < 60; };
    EXPECT_FALSE(black(299, y));
    for (int x = 300; x < 305; ++x) EXPECT_TRUE(black(x, y)) << x;
    for (int x = 305; x < 310; ++x) EXPECT_FALSE(black(x, y)) << x;
    for (int x = 310; x < 325; ++x) EXPECT_TRUE(black(x, y)) << x;
    EXPECT_FALSE(black(325, y));
    EXPECT_FALSE(black(300, 149));
    EXPECT_TRUE(black(300, 150));
    EXPECT_TRUE(black(300, 249));
    EXPECT_FALSE(black(300, 250));
    // A 0.4 mm rule centred on 30 mm.
    EXPECT_TRUE(black(150, 299));
    EXPECT_TRUE(black(150, 300));
    EXPECT_FALSE(black(150, 297));
    EXPECT_FALSE(black(150, 303));
    EXPECT_EQ(image.pixel(750, 150), qRgb(0, 0, 255));
}

TEST_F(ReportRender, LandscapePagesAndFailuresAreReported)
{
    ListReport list(5);
    list.report.Orientation = QPageLayout::Landscape;
    const QString pdf = path(QStringLiteral("paisagem.pdf"));
    writePdf(list.report.prepare(fixedTime()), pdf);
    EXPECT_EQ(pdfPageSize(pdf), QSizeF(842, 595));
    const Word* pageNo = findWord(pdfWords(pdf), QStringLiteral("Página"));
    ASSERT_TRUE(pageNo);
    EXPECT_NEAR(pageNo->yMin, 210 - 10 - 8 + 2, 1.0);

    EXPECT_THROW(writePdf(list.report.prepare(fixedTime()), QStringLiteral("/nonexistent-folder/x.pdf")),
                 korva::platform::Error);
    const QString empty = path(QStringLiteral("vazio.pdf"));
    EXPECT_THROW(writePdf(PageModel{}, empty), korva::platform::Error);
    EXPECT_FALSE(QFile::exists(empty));

    // A device opened by the caller (a file made private first, say) takes the PDF as it is.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writePdf(list.report.prepare(fixedTime()), buffer);
    EXPECT_TRUE(buffer.data().startsWith("%PDF-"));
}

// A long document is written in parts side by side and joined: the file must
// read and draw exactly as the one written by a single writer, page sizes,
// title and all, whatever the number of parts.
TEST_F(ReportRender, PdfWrittenInPartsDrawsTheSamePagesAsOneWriter)
{
    ListReport list(330);
    PageModel model = list.report.prepare(fixedTime());
    ASSERT_EQ(model.pageCount(), 7);
    // A title whose text looks like PDF syntax, a landscape page among the
    // portrait ones, and a page with a picture and bars.
    model.title = QStringLiteral("Relação (3 0 R) \\ fim");
    Page wide = model.pages[2];
    wide.orientation = QPageLayout::Landscape;
    wide.size = QSizeF(297, 210);
    model.pages.insert(model.pages.begin() + 3, std::move(wide));
    Page& pictures = model.pages[5];
    PlacedItem bars;
    bars.kind = ItemKind::Bars;
    bars.bars = {QRectF(20, 285, 0.5, 8), QRectF(21.5, 285, 1.5, 8), QRectF(24, 285, 0.5, 8)};
    pictures.items.push_back(bars);
    PlacedItem image;
    image.kind = ItemKind::Image;
    image.rect = image.imageRect = QRectF(150, 283, 20, 10);
    image.image = QImage(40, 20, QImage::Format_RGB32);
    image.image.fill(QColor(150, 20, 30));
    pictures.items.push_back(image);
    const int pages = model.pageCount();

    auto write = [&](size_t parts) {
        const QString pdf = path(QStringLiteral("partes-%1.pdf").arg(parts));
        QFile file(pdf);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        writePdfInParts(model, file, parts);
        return pdf;
    };
    const QString one = write(1);
    const QString last = QString::number(pages);
    auto sizes = [&](const QString& pdf) {
        QStringList lines = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                                  QStringLiteral("-l"), last, pdf}))
                                .split(QLatin1Char('\n'));
        lines = lines.filter(QRegularExpression(QStringLiteral("^(Title|Pages|Page +\\d+ size):")));
        return lines;
    };
    const QStringList expected = sizes(one);
    ASSERT_EQ(expected.size(), pages + 2);
    EXPECT_TRUE(expected.contains(QStringLiteral("Title:           Relação (3 0 R) \\ fim")));
    EXPECT_TRUE(expected.contains(QStringLiteral("Page    4 size:  842 x 595 pts (A4)")));
    auto draw = [&](const QString& pdf) {
        const QString base = pdf + QStringLiteral("-pagina");
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), pdf, base});
        std::vector<QImage> images;
        for (int n = 1; n <= pages; ++n) images.emplace_back(base + QStringLiteral("-%1.png").arg(n));
        return images;
    };
    const std::vector<QImage> drawn = draw(one);
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    for (size_t parts : {size_t(2), size_t(3), size_t(50)}) {
        SCOPED_TRACE(parts);
        const QString joined = write(parts);
        EXPECT_EQ(sizes(joined), expected);
        const std::vector<QImage> images = draw(joined);
        for (int n = 0; n < pages; ++n) {
            ASSERT_FALSE(images[size_t(n)].isNull()) << "page " << n + 1;
            EXPECT_TRUE(images[size_t(n)] == drawn[size_t(n)]) << "page " << n + 1;
        }
        if (!qpdf.isEmpty()) runTool(qpdf, {QStringLiteral("--check"), joined});
    }
}

// The PDF painter draws single lines from layouts kept for the whole run and
// a bar code's bars with the colour set once: the pages must be the ones
// plain drawText and fillRect calls give, the second page of the same texts
// drawn from what the first laid out.
TEST_F(ReportRender, PdfTextAndBarsDrawAsPlainPainterCallsDraw)
{
    Page page;
    page.size = QSizeF(210, 297);
    auto text = [&](double left, double top, double width, const QString& line, const QFont& font, Qt::Alignment h,
                    QColor color = Qt::black) {
        PlacedItem item;
        item.kind = ItemKind::Text;
        item.rect = QRectF(left, top, width, 6);
        item.text = line;
        item.lines = QStringList{line};
        item.font = font;
        item.color = color;
        item.alignment = h | Qt::AlignTop;
        item.lineHeight = 5;
        page.items.push_back(item);
    };
    const QFont regular = reportFont(9), bold = reportFont(12, true), small = reportFont(6.5);
    text(10, 10, 80, QStringLiteral("Local de Pagamento"), regular, Qt::AlignLeft);
    text(10, 20, 80, QStringLiteral("Ação São Paulo – Nº 12"), bold, Qt::AlignRight);
    text(10, 30, 80, QStringLiteral("34191.09008 00000.000000"), regular, Qt::AlignHCenter, QColor(20, 40, 160));
    text(10, 40, 30, QStringLiteral("Vencimento (mais largo que a caixa)"), small, Qt::AlignRight);
    text(10, 50, 80, QStringLiteral("שלום עולם"), regular, Qt::AlignLeft); // right to left: drawText's own
    text(10, 60, 80, QStringLiteral("  espaços  à  volta  "), regular, Qt::AlignHCenter);
    PlacedItem bars;
    bars.kind = ItemKind::Bars;
    for (int i = 0; i < 40; ++i) bars.bars.emplace_back(20 + i * 1.1, 80, (i % 3 ? 0.33 : 0.99) / 2, 13);
    page.items.push_back(bars);
    text(10, 100, 80, QStringLiteral("Depois das barras"), bold, Qt::AlignLeft);

    PageModel model;
    model.pages = {page, page, page};
    model.pages[2].items[0].lines = QStringList{QStringLiteral("Outro texto na terceira página")};
    const QString ours = path(QStringLiteral("nosso.pdf"));
    {
        QFile file(ours);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        writePdfInParts(model, file, 1);
    }
    const QString plain = path(QStringLiteral("simples.pdf"));
    {
        QPdfWriter writer(plain);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter p(&writer);
        const double k = 1200 / 25.4;
        auto scaled = [k](const QRectF& r) { return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k); };
        for (size_t n = 0; n < model.pages.size(); ++n) {
            if (n > 0) writer.newPage();
            for (const PlacedItem& item : model.pages[n].items) {
                if (item.kind == ItemKind::Bars) {
                    for (const QRectF& bar : item.bars) p.fillRect(scaled(bar), item.color);
                    continue;
                }
                p.setFont(item.font);
                p.setPen(item.color);
                const QRectF line(item.rect.left(), item.rect.top(), item.rect.width(), item.lineHeight);
                p.drawText(scaled(line), int(item.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                           item.lines.front());
            }
        }
    }
    for (int n = 1; n <= 3; ++n) {
        const QImage expected = popplerPage(plain, n, 150), drawn = popplerPage(ours, n, 150);
        ASSERT_FALSE(expected.isNull());
        EXPECT_GT(darkPixels(expected, mmArea(20, 80, 65, 93, 150)), 1000) << "page " << n; // the bars are there
        EXPECT_TRUE(drawn == expected) << "page " << n;
    }
}

// A document is written in parts by the cores left idle and the one this
// process runs on, three pages a part at the least; a long one in no fewer
// than half the cores on a busy machine, a short one (a list of 19 pages)
// then in one.
TEST_F(ReportRender, PdfPartsFollowTheIdleCoresAndNeverFallToOneUnderLoad)
{
    struct Case {
        size_t pages;
        int cores;
        double load;
        size_t parts;
    };
    const Case cases[] = {
        {1000, 8, 0.1, 8}, {1000, 8, 3.9, 6}, {1000, 8, 5.5, 4}, {1000, 8, 8.8, 4}, {1000, 8, 40, 4},
        {1000, 8, -1, 8},  {1000, 1, 0, 1},   {1000, 2, 6, 2},   {1000, 4, 9, 2},   {5, 8, 0, 1},
        {7, 8, 0, 2},      {12, 8, 0, 4},     {8, 8, 9, 1},      {19, 8, 12, 1},    {19, 8, 5, 4},
        {19, 8, 0, 6},     {64, 8, 9, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pdfPartCount(c.pages, c.cores, c.load), c.parts) << c.pages << " pages, " << c.cores << " cores, load " << c.load;
}

// The machine's load is the threads running now, read from /proc/loadavg.
TEST_F(ReportRender, TheLoadIsTheThreadsRunningNow)
{
    EXPECT_EQ(runningThreads("8.12 7.90 5.01 2/467 12345\n"), 2);
    EXPECT_EQ(runningThreads("0.00 0.00 0.00 11/90 7"), 11);
    for (const char* text : {"", "0.52 0.58 0.59", "0.52 0.58 0.59 x/467 1", "0.52 0.58 0.59 /467 1", "1 2 3 -4/5 6"})
        EXPECT_EQ(runningThreads(text), -1) << text;
}

// What the joiner does not know it refuses (writePdf then falls back on one
// writer) rather than writing a broken file.
TEST_F(ReportRender, PdfJoinerRefusesPartsItDoesNotKnow)
{
    ListReport list(60);
    const PageModel model = list.report.prepare(fixedTime());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writePdfInParts(model, buffer, 1);
    const QByteArray good = buffer.data();
    ASSERT_FALSE(joinPdfParts({good, good}).isEmpty());

    QByteArray noXref = good;
    noXref.replace(noXref.lastIndexOf("startxref"), 9, "startxreg");
    QByteArray badOffset = good;
    badOffset.insert(badOffset.indexOf("1 0 obj"), "\n");
    QByteArray encrypted = good;
    encrypted.replace(encrypted.lastIndexOf("/Root"), 5, "/Encrypt 1 0 R\n/Root");
    QByteArray updated = good;
    updated.replace(updated.lastIndexOf("/Root"), 5, "/Prev 9\n/Root");
    QByteArray noTree = good;
    noTree.replace(noTree.indexOf("/Type /Pages"), 12, "/Type /Other");
    QByteArray missing = good; // the last page's annotations, renumbered to nothing
    const qsizetype annots = missing.lastIndexOf("/Annots ") + 8;
    for (qsizetype i = annots; missing[i] >= '0' && missing[i] <= '9'; ++i) missing[i] = '9';
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"not a PDF", QByteArray("plain text")},   {"no cross-reference", noXref}, {"offsets off by one", badOffset},
        {"encrypted", encrypted},                  {"an update", updated},         {"no page tree", noTree},
        {"a reference to no object", missing},
    };
    for (const auto& [what, part] : cases) EXPECT_TRUE(joinPdfParts({good, part}).isEmpty()) << what;
    EXPECT_TRUE(joinPdfParts({}).isEmpty());
}

} // namespace
