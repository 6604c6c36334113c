#pragma once

// The fixed-pitch text printer: a job of pages of 80 columns and 66 lines (six
// lines per inch, ten characters per inch), texts printed at a line and a
// column with a character style, as on a dot-matrix printer. The job keeps its
// pages as text, so that tests compare them line by line, and draws them with a
// monospaced font at the exact pitch on a printer or in a PDF.
//
//   TextPrinter rd;
//   rd.OnNewPage = [&](TextPrinter& p) { p.Print(1, 1, companyName, TextStyle::Bold | TextStyle::Expanded); };
//   rd.Open();                // page 1 begins: OnNewPage runs
//   rd.Setup();               // the printer dialog
//   rd.Print(6, 1, "Fornecedor: ", TextStyle::Bold);
//   rd.NewPage();             // OnNewPage again
//   rd.Close();               // prints on the printer chosen in Setup

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPrinter;
class QWidget;

namespace korva::platform::report {

// Character styles; combine with |. Columns are always counted at ten
// characters per inch: a condensed or expanded text starts at its column and
// takes the room its pitch gives it.
namespace TextStyle {
enum : unsigned {
    Normal = 0,
    Bold = 1,
    Italic = 2,
    Expanded = 4,     // double width
    Condensed12 = 8,  // 12 characters per inch
    Condensed17 = 16, // 17 characters per inch
};
}
using TextStyles = unsigned;

// Characters per inch of a style.
double charactersPerInch(TextStyles style);

// A text for a column of `columns` characters and at most `maxLines` lines:
// broken at blanks, never inside a word (only a word longer than the column
// is cut); when the text does not fit, the last line ends in "..." after the
// last word that leaves room for it. Empty text gives no lines.
QStringList wrapColumns(const QString& text, int columns, int maxLines);

struct TextRun {
    int line = 0, column = 0; // 1-based
    QString text;
    TextStyles style = TextStyle::Normal;
};

// One printed page. Its text is read in cells of one tenth of an inch: a
// character stands in the cell where it begins, so character i of a text printed
// at column c with p characters per inch stands in cell c + floor(i * 10 / p).
// A cell a text passes over without beginning a character in it adds nothing to
// the line, a cell no text touches reads as a space. A normal text thus reads as
// printed at its column, and an expanded or condensed one reads unbroken.
class TextPage {
public:
    int Number = 0;
    int Columns = 80, Lines = 66;
    std::vector<TextRun> Runs; // in the order they were printed

    QString line(int line) const; // trailing spaces removed
    QStringList lines() const;    // every line, 1 to Lines
    QString text() const;         // the lines joined by "\n", trailing empty lines dropped
    // The style of the text over a cell; Normal where nothing is printed.
    TextStyles styleAt(int line, int column) const;
    bool printedAt(int line, int column) const;
};

class TextPrinter {
public:
    enum class Paper { A4, Letter };

    TextPrinter();
    ~TextPrinter();
    TextPrinter(const TextPrinter&) = delete;
    TextPrinter& operator=(const TextPrinter&) = delete;

    Paper PaperSize = Paper::A4;
    bool TransliterateAccents = false; // "ação" prints "acao", as the old printers needed
    QString Title;                     // the print job's name
    // Runs when a page begins (the first one too), after the page is current.
    std::function<void(TextPrinter& printer)> OnNewPage;

    void SetColumns(int columns); // for the pages begun from now on
    void SetLines(int lines);
    int Columns() const { return columns_; }
    int Lines() const { return lines_; }

    // Starts a new job (dropping the pages of an earlier one) and its first page.
    void Open();
    bool IsOpen() const { return open_; }
    // The printer dialog (or the installed printer chooser, see Render.h);
    // false when the user cancelled: the job then prints nothing at Close.
    bool Setup(QWidget* parent = nullptr);
    // Prints a text at a line (1 to Lines) and column (from 1). Raises an Error
    // outside the page or with no open job.
    void Print(int line, int column, const QString& text, TextStyles style = TextStyle::Normal);
    void NewPage();
    int PageNumber() const { return int(pages_.size()); }
    // Ends the job and prints it on the printer (the one chosen in Setup, else
    // the default printer), unless Setup was cancelled.
    void Close();

    // Setup was cancelled: the job prints nothing.
    bool Cancelled() const { return cancelled_; }

    // Every job that Close ends is handed to the installed listener first
    // (whoever needs the page texts of a job printed deep inside a screen, such
    // as tests); returns the previous listener. Empty removes it.
    using JobListener = std::function<void(const TextPrinter& job)>;
    static JobListener setJobListener(JobListener listener);

    const std::vector<TextPage>& pages() const { return pages_; }
    const TextPage& page(int number) const { return pages_.at(size_t(number - 1)); }

    // The pages drawn on a printer or in a PDF, on this job's paper.
    void print(QPrinter& printer) const;
    void writePdf(const QString& fileName) const;
    void writePdf(QIODevice& device) const;

private:
    void beginPage();
    std::vector<TextPage> pages_;
    std::unique_ptr<QPrinter> printer_;
    int columns_ = 80, lines_ = 66;
    bool open_ = false;
    bool cancelled_ = false;
};

} // namespace korva::platform::report
