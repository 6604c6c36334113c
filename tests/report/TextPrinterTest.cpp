// The fixed-pitch text printer: page texts line by line, styles, the new-page
// event, printer setup, and the pitch of the drawn PDF.
#include "ReportFixtures.h"

#include "platform/core/Error.h"
#include "platform/report/Render.h"
#include "platform/report/TextPrinter.h"

#include <QFile>
#include <QPrinter>
#include <gtest/gtest.h>

using namespace korva::platform::report;
using namespace korva::report_tests;

namespace {

// Fills one line exactly: 80 columns at the normal ten characters per inch.
const QString kDashes = QString(80, QLatin1Char('-'));
const QString kHeader13 = QStringLiteral(
    "Codigo Descricao                         Quantidade Unitario    Total Ul.Ent.  Ul.Custo  -E/S-  -E/S-  -E/S-   "
    "Md.Entrada     Estoque");

// A company header on every page, as the order print does.
void companyHeader(TextPrinter& p)
{
    p.Print(1, 1, QStringLiteral("KORVA ALIMENTOS"), TextStyle::Bold | TextStyle::Expanded);
    p.Print(2, 1, QStringLiteral("Endereco: "), TextStyle::Bold);
    p.Print(2, 14, QStringLiteral("Rua A, 10"));
    p.Print(2, 55, QStringLiteral("Cidade: "), TextStyle::Bold);
    p.Print(2, 65, QStringLiteral("Chapeco"));
    p.Print(5, 1, kDashes);
}

TEST(ReportTextPrinter, PagesReadLineByLineAtTheirColumnsAndPitches)
{
    TextPrinter p;
    p.OnNewPage = companyHeader;
    p.Open();
    p.Print(13, 1, kHeader13, TextStyle::Bold | TextStyle::Condensed17);
    p.Print(16, 1, QStringLiteral("   123"), TextStyle::Condensed17);
    p.Print(16, 5, QStringLiteral("PICANHA"), TextStyle::Condensed17);
    p.Print(16, 25, QStringLiteral("     10,00"), TextStyle::Condensed17);
    p.Print(20, 1, QStringLiteral("Quant. Total: "), TextStyle::Bold | TextStyle::Condensed12);
    p.Print(20, 14, QStringLiteral("     12,00"), TextStyle::Condensed12);

    ASSERT_EQ(p.pages().size(), 1u);
    const TextPage& page = p.page(1);
    const QStringList lines = page.lines();
    ASSERT_EQ(lines.size(), 66);
    EXPECT_EQ(lines[0], QStringLiteral("KORVA ALIMENTOS"));
    // The text keeps the gaps between columns: "Rua A, 10" covers columns 14 to 22, and the next
    // label starts at 55, which leaves 32 blanks.
    EXPECT_EQ(lines[1], QStringLiteral("Endereco:    Rua A, 10") + QString(32, QLatin1Char(' ')) + QStringLiteral("Cidade:   Chapeco"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[4], kDashes);
    // 133 condensed characters (78.2 columns) read as printed.
    EXPECT_EQ(kHeader13.size(), 133);
    EXPECT_EQ(lines[12], kHeader13);
    // Condensed 6 characters end inside column 4, so the name at column 5 follows
    // at once; it ends inside column 9, and column 25 comes after 15 blank cells.
    EXPECT_EQ(lines[15], QStringLiteral("   123PICANHA") + QString(15, QLatin1Char(' ')) + QStringLiteral("     10,00"));
    // Fourteen characters at 12 per inch take 11.7 columns and end inside column 12. Only column
    // 13 stays free before the number at 14, whose own five leading blanks follow.
    EXPECT_EQ(lines[19], QStringLiteral("Quant. Total:       12,00"));
    EXPECT_EQ(page.text().count(QLatin1Char('\n')), 19); // trailing blank lines dropped

    // Styles as recorded, cell by cell.
    EXPECT_EQ(page.styleAt(1, 1), TextStyle::Bold | TextStyle::Expanded);
    EXPECT_EQ(page.styleAt(1, 30), TextStyle::Bold | TextStyle::Expanded); // 15 expanded characters: 30 columns
    EXPECT_FALSE(page.printedAt(1, 31));
    // The label's trailing blank at column 10 counts as printed and carries its style.
    EXPECT_EQ(page.styleAt(2, 10), TextStyles(TextStyle::Bold));
    // Column 12 lies in the gap between two texts. An untouched cell also reads as Normal, so only
    // printedAt() tells it from a normal text such as the one at column 14.
    EXPECT_EQ(page.styleAt(2, 12), TextStyles(TextStyle::Normal));
    EXPECT_FALSE(page.printedAt(2, 12));
    EXPECT_EQ(page.styleAt(2, 14), TextStyles(TextStyle::Normal));
    EXPECT_TRUE(page.printedAt(2, 14));
    // 133 characters at 17 per inch reach 78.2 columns, so column 79 is partly covered and column
    // 80 is free.
    EXPECT_EQ(page.styleAt(13, 79), TextStyle::Bold | TextStyle::Condensed17);
    EXPECT_FALSE(page.printedAt(13, 80));
    EXPECT_EQ(page.styleAt(20, 12), TextStyle::Bold | TextStyle::Condensed12);
    EXPECT_EQ(page.styleAt(20, 14), TextStyles(TextStyle::Condensed12));
    // Six runs come from the page header and six from the calls above. Runs keep the order of
    // printing, which puts the column header at index 6.
    ASSERT_EQ(page.Runs.size(), 12u);
    EXPECT_EQ(page.Runs[6].text, kHeader13);
    EXPECT_EQ(page.Runs[6].line, 13);
}

TEST(ReportTextPrinter, PitchOfEachStyle)
{
    struct Case {
        TextStyles style;
        double cpi;
    };
    // Bold and italic leave the pitch alone and Expanded halves it: 10 becomes 5, and 17 becomes
    // 8.5. These values are exact in binary, so comparing doubles with EXPECT_EQ works.
    for (const Case& c : {Case{TextStyle::Normal, 10}, Case{TextStyle::Bold | TextStyle::Italic, 10},
                          Case{TextStyle::Expanded, 5}, Case{TextStyle::Condensed12, 12},
                          Case{TextStyle::Condensed17, 17}, Case{TextStyle::Bold | TextStyle::Condensed17, 17},
                          Case{TextStyle::Expanded | TextStyle::Condensed17, 8.5}})
        EXPECT_EQ(charactersPerInch(c.style), c.cpi) << c.style;
}

TEST(ReportTextPrinter, EveryPageBeginsWithTheNewPageEvent)
{
    TextPrinter p;
    std::vector<int> raised;
    // The page number is already that of the new page when the event comes, and the handler may
    // print on that page.
    p.OnNewPage = [&](TextPrinter& printer) {
        raised.push_back(printer.PageNumber());
        companyHeader(printer);
    };
    p.SetColumns(80);
    p.SetLines(66);
    p.Open();
    // Open() itself raises the event for page 1, so the handler has to be set before it.
    EXPECT_EQ(raised, std::vector<int>{1});
    p.Print(6, 1, QStringLiteral("primeira"));
    p.NewPage();
    p.Print(6, 1, QStringLiteral("segunda"));
    EXPECT_EQ(raised, (std::vector<int>{1, 2}));
    ASSERT_EQ(p.pages().size(), 2u);
    for (const TextPage& page : p.pages()) EXPECT_EQ(page.line(1), QStringLiteral("KORVA ALIMENTOS"));
    EXPECT_EQ(p.page(2).Number, 2);
    EXPECT_EQ(p.page(2).line(6), QStringLiteral("segunda"));

    // Opening again drops both earlier pages and counts from 1, but keeps the handler, which is
    // raised once more.
    p.Open(); // a new job starts afresh
    EXPECT_EQ(p.pages().size(), 1u);
    EXPECT_EQ(raised.back(), 1);
}

TEST(ReportTextPrinter, RefusesTextsOutsideThePageOrTheJob)
{
    TextPrinter p;
    // Without an open job there is no page to print on, so both calls throw.
    EXPECT_THROW(p.Print(1, 1, QStringLiteral("x")), korva::platform::Error);
    EXPECT_THROW(p.NewPage(), korva::platform::Error);
    p.Open();
    EXPECT_THROW(p.Print(0, 1, QStringLiteral("x")), korva::platform::Error);
    EXPECT_THROW(p.Print(67, 1, QStringLiteral("x")), korva::platform::Error);
    EXPECT_THROW(p.Print(1, 0, QStringLiteral("x")), korva::platform::Error);
    p.Print(66, 80, QStringLiteral("x"));
    // Cells never printed before the text read as blanks, which gives 79 of them here.
    EXPECT_EQ(p.page(1).line(66), QString(79, QLatin1Char(' ')) + QLatin1Char('x'));
    EXPECT_THROW(p.SetLines(0), korva::platform::Error);
}

TEST(ReportTextPrinter, AccentsAreTransliteratedWhenAsked)
{
    TextPrinter p;
    p.Open();
    p.Print(1, 1, QStringLiteral("Endereço ação Nº"));
    p.TransliterateAccents = true;
    p.Print(2, 1, QStringLiteral("Endereço ação Nº Pão"));
    EXPECT_EQ(p.page(1).line(1), QStringLiteral("Endereço ação Nº"));
    EXPECT_EQ(p.page(1).line(2), QStringLiteral("Endereco acao No Pao"));
}

class ReportTextOutput : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The chooser outlives a test, and the one set below captures that test's locals by reference.
    // Clearing it keeps a later Setup() from calling into dead variables.
    void TearDown() override { setPrinterChooser({}); }

    // Records a two-page job and leaves it open, so the caller decides whether to write it as a
    // PDF or to close it. The handler is set before Open() so that page 1 gets its header too.
    void fill(TextPrinter& p)
    {
        p.OnNewPage = companyHeader;
        p.Open();
        p.Print(3, 1, QStringLiteral("Fornecedor: "), TextStyle::Bold);
        p.Print(3, 14, QStringLiteral("00012  ACME"));
        p.Print(13, 1, kHeader13, TextStyle::Bold | TextStyle::Condensed17);
        p.NewPage();
        p.Print(6, 1, QStringLiteral("segunda"));
    }
};

TEST_F(ReportTextOutput, PdfDrawsEachTextAtItsColumnLineAndPitch)
{
    struct Case {
        TextPrinter::Paper paper;
        QSizeF points;
        // The 80 by 66 grid measures 203.2 by 279.4 mm and is centred on the paper. A4 leaves (210
        // - 203.2) / 2 = 3.4 and (297 - 279.4) / 2 = 8.8; Letter, 215.9 by 279.4, leaves 6.35 and
        // 0.
        double left, top; // mm of the character grid's corner
    };
    for (const Case& c : {Case{TextPrinter::Paper::A4, {595, 842}, 3.4, 8.8},
                          Case{TextPrinter::Paper::Letter, {612, 792}, 6.35, 0}}) {
        SCOPED_TRACE(int(c.paper));
        TextPrinter p;
        p.PaperSize = c.paper;
        fill(p);
        const QString pdf = dir.filePath(QStringLiteral("texto%1.pdf").arg(int(c.paper)));
        p.writePdf(pdf);
        EXPECT_EQ(pdfPages(pdf), 2);
        EXPECT_EQ(pdfPageSize(pdf), c.points);

        const std::vector<Word> words = pdfWords(pdf);
        // Six lines to the inch, about 4.23 mm each.
        const double line = 25.4 / 6;
        const Word* label = findWord(words, QStringLiteral("Fornecedor:"), 1);
        // Stops the test before a null pointer is used; the remaining paper is then not checked
        // either.
        ASSERT_TRUE(label);
        EXPECT_NEAR(label->xMin, c.left, 0.4);
        EXPECT_NEAR(label->xMax, c.left + 11 * 2.54, 0.6);
        EXPECT_GT(label->yMin, c.top + 2 * line - 0.5);
        EXPECT_LT(label->yMax, c.top + 3 * line + 0.5);
        const Word* value = findWord(words, QStringLiteral("ACME"), 1);
        ASSERT_TRUE(value);
        // The text starts at column 14, after 13 columns, and "ACME" is 7 characters into it: 20
        // columns of 2.54 mm.
        EXPECT_NEAR(value->xMin, c.left + (13 + 7) * 2.54, 0.4);
        // Condensed: "Quantidade" begins at character 41, at 17 per inch.
        const Word* quantity = findWord(words, QStringLiteral("Quantidade"), 1);
        ASSERT_TRUE(quantity);
        EXPECT_NEAR(quantity->xMin, c.left + 41 * 25.4 / 17, 0.4);
        EXPECT_NEAR(quantity->xMax - quantity->xMin, 10 * 25.4 / 17, 0.4);
        const Word* stock = findWord(words, QStringLiteral("Estoque"), 1);
        ASSERT_TRUE(stock);
        // The last word ends where character 133 ends, at 198.7 mm from the grid's left. A small
        // error in the pitch would add up to a visible shift here.
        EXPECT_NEAR(stock->xMax, c.left + 133 * 25.4 / 17, 0.4);
        // Expanded: 15 characters over 30 columns.
        const Word* company = findWord(words, QStringLiteral("ALIMENTOS"), 1);
        ASSERT_TRUE(company);
        EXPECT_NEAR(company->xMax, c.left + 30 * 2.54, 0.6);
        EXPECT_TRUE(findWord(words, QStringLiteral("segunda"), 2));
    }
}

TEST_F(ReportTextOutput, CloseMakesTheChosenPrinterPrintUnlessSetupWasCancelled)
{
    const QString pdf = dir.filePath(QStringLiteral("impresso.pdf"));
    bool accept = false;
    // Stands in for the printer dialog: it sends the output to a PDF file and answers with accept,
    // captured by reference so that the second half can change the answer.
    setPrinterChooser([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        return accept;
    });
    TextPrinter cancelled;
    fill(cancelled);
    EXPECT_FALSE(cancelled.Setup());
    // The chooser has already named the output file, yet the refusal from Setup() must keep
    // Close() from writing it.
    cancelled.Close();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(cancelled.pages().size(), 2u); // the page text is kept all the same

    accept = true;
    TextPrinter chosen;
    fill(chosen);
    EXPECT_TRUE(chosen.Setup());
    // Setup() comes after the pages were filled, so the chosen paper also applies to texts already
    // recorded.
    EXPECT_EQ(chosen.PaperSize, TextPrinter::Paper::Letter); // the paper chosen in the dialog
    chosen.Close();
    EXPECT_FALSE(chosen.IsOpen());
    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_EQ(pdfPageSize(pdf), QSizeF(612, 792));
    // The word list is a temporary, so the pointer is only tested for null within this statement.
    EXPECT_TRUE(findWord(pdfWords(pdf), QStringLiteral("ACME"), 1));
}

// Texts in a fixed-width column break at blanks, never inside a word, and a
// text longer than the lines show ends in "...".
TEST(TextColumns, BreakAtWordsAndShowWhatIsLeftOut)
{
    // The first case breaks after 28 characters because " 40" would make 31. When text is left
    // over, the dots must fit as well: in "ABCDE FGHIJ K" at 5 columns, "FGHIJ..." would need 8,
    // so the word gives way and only "..." remains. Runs of blanks and line breaks count as one
    // blank, and an empty text gives no lines.
    const struct {
        const char* text;
        int columns, maxLines;
        QStringList lines;
    } cases[] = {
        {"Parafuso sextavado inox M8 x 40 mm com porcas", 30, 2,
         {QStringLiteral("Parafuso sextavado inox M8 x"), QStringLiteral("40 mm com porcas")}},
        {"CAIXA PAPELAO", 30, 2, {QStringLiteral("CAIXA PAPELAO")}},
        {"CAIXA PAPELAO ONDULADO 60X40X20 CORTES BOVINOS RESFRIADOS EXPORTACAO", 30, 2,
         {QStringLiteral("CAIXA PAPELAO ONDULADO"), QStringLiteral("60X40X20 CORTES BOVINOS...")}},
        // exactly full lines: nothing left out, no dots
        {"ABCDE FGHIJ", 5, 2, {QStringLiteral("ABCDE"), QStringLiteral("FGHIJ")}},
        {"ABCDE FGHIJ K", 5, 2, {QStringLiteral("ABCDE"), QStringLiteral("...")}},
        // a word wider than the column is the one thing cut
        {"SANITIZANTEPERACETICO 15%", 10, 3,
         {QStringLiteral("SANITIZANT"), QStringLiteral("EPERACETIC"), QStringLiteral("O 15%")}},
        {"  blanks   inside\nand  around  ", 30, 2, {QStringLiteral("blanks inside and around")}},
        {"", 30, 2, {}},
    };
    for (const auto& c : cases) {
        const QStringList lines = wrapColumns(QString::fromUtf8(c.text), c.columns, c.maxLines);
        EXPECT_EQ(lines, c.lines) << c.text;
        // The dots count towards the width, so no line may exceed its column.
        for (const QString& line : lines) EXPECT_LE(line.size(), c.columns) << c.text;
    }
}

} // namespace
