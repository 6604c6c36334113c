/*
 * Keeps a print job as text runs grouped by page and turns them either into plain lines for
 * reading back or into painted pages for a printer or a PDF. Open begins the first page, Print
 * appends runs to the newest page, NewPage begins another, and Close hands the job to the listener
 * before painting it. Reading back goes through cellsOf and painting through renderTextPage; both
 * take their character spacing from doublePitch, so they agree on where text stands. The pages
 * stay readable after Close, until the next Open clears them.
 */
#include "platform/report/TextPrinter.h"

#include "platform/core/Error.h"
#include "platform/report/Render.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#include <utility>

namespace korva::platform::report {

namespace {

constexpr double kMmPerColumn = 2.54;      // ten characters per inch
constexpr double kMmPerLine = 25.4 / 6;    // six lines per inch

// Twice the characters per inch, so that every pitch is a whole number.
int doublePitch(TextStyles style)
{
    // Condensed17 wins when both condensed bits are set. Expanded then halves the chosen pitch, so
    // Condensed17 with Expanded gives 34 / 2 = 17, or 8.5 characters per inch.
    const int base = (style & TextStyle::Condensed17) ? 34 : (style & TextStyle::Condensed12) ? 24 : 20;
    return (style & TextStyle::Expanded) ? base / 2 : base;
}

struct Cell {
    // Holds two characters where a condensed text begins both in the same cell.
    QString chars;
    // Tells a cell that a text passes over, which may have no characters, from an untouched one.
    bool covered = false;
    TextStyles style = TextStyle::Normal;
};

// Lays the runs of one line over a row of cells, index 0 being column 1. The row grows past
// Columns when a text runs beyond the right edge, so that text still reads back.
std::vector<Cell> cellsOf(const TextPage& page, int line)
{
    std::vector<Cell> cells(size_t(std::max(page.Columns, 0)));
    for (const TextRun& run : page.Runs) {
        if (run.line != line) continue;
        const int pitch = doublePitch(run.style);
        const int start = run.column - 1;
        const int length = int(run.text.size());
        // Rounds up to whole cells: 5 characters at double pitch 34 take (100 + 33) / 34 = 3
        // cells, and 3 expanded ones take (60 + 9) / 10 = 6.
        const int end = start + (length * 20 + pitch - 1) / pitch;
        if (int(cells.size()) < end) cells.resize(size_t(end));
        // A later run replaces what an earlier one left in these cells, blanks included. Clearing
        // them first also lets the next loop append with +=.
        for (int k = start; k < end; ++k) cells[size_t(k)] = Cell{QString(), true, run.style};
        // The 5 condensed characters above land at offsets 0, 0, 1, 1, 2; 3 expanded ones at 0, 2,
        // 4.
        for (int i = 0; i < length; ++i) cells[size_t(start + i * 20 / pitch)].chars += run.text[i];
    }
    return cells;
}

QString transliterated(const QString& text)
{
    QString result;
    // Decomposition splits "ç" into "c" and a combining cedilla, which the loop drops. The
    // compatibility form also unfolds ligatures, so the result can be longer than the text;
    // letters without a decomposition stay as they are.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    result.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) result += c;
    return result;
}

QPageSize pageSizeOf(TextPrinter::Paper paper)
{
    return QPageSize(paper == TextPrinter::Paper::Letter ? QPageSize::Letter : QPageSize::A4);
}

QFont fontOf(TextStyles style)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // Kerning would make advances uneven and break the single scale factor used in renderTextPage.
    font.setKerning(false);
    font.setPointSizeF(10);
    font.setBold(style & TextStyle::Bold);
    font.setItalic(style & TextStyle::Italic);
    return font;
}

// The character grid centred on the paper; each text at its column, its
// characters squeezed or widened to the style's pitch.
void renderTextPage(const TextPage& page, TextPrinter::Paper paper, QPainter& p)
{
    const QSizeF paperMm = pageSizeOf(paper).size(QPageSize::Millimeter);
    const double dpmm = p.device()->logicalDpiX() / 25.4;
    const double dpmmY = p.device()->logicalDpiY() / 25.4;
    // On A4, 80 columns take 203.2 of 210 mm, leaving 3.4 mm at each side. A grid larger than the
    // paper starts at the paper's edge instead of at a negative offset.
    const double left = std::max(0.0, (paperMm.width() - page.Columns * kMmPerColumn) / 2);
    const double top = std::max(0.0, (paperMm.height() - page.Lines * kMmPerLine) / 2);
    p.save();
    p.setPen(Qt::black);
    for (const TextRun& run : page.Runs) {
        const QFont font = fontOf(run.style);
        p.setFont(font);
        const QFontMetricsF fm(font, p.device());
        // In a fixed-pitch font one letter's advance stands for them all.
        const double advance = fm.horizontalAdvance(QLatin1Char('M'));
        const double pitchPx = 25.4 / charactersPerInch(run.style) * dpmm;
        const double lineTop = (top + (run.line - 1) * kMmPerLine) * dpmmY;
        const double baseline = lineTop + (kMmPerLine * dpmmY - fm.height()) / 2 + fm.ascent();
        // Saved for each run, or the translation and scale would pile up from one run to the next.
        p.save();
        p.translate((left + (run.column - 1) * kMmPerColumn) * dpmm, baseline);
        // Only the width is scaled, so expanded and condensed texts keep the normal height.
        p.scale(pitchPx / advance, 1);
        p.drawText(QPointF(0, 0), run.text);
        p.restore();
    }
    p.restore();
}

TextPrinter::JobListener& jobListener()
{
    // One listener for the whole process, created on first use.
    static TextPrinter::JobListener listener;
    return listener;
}

} // namespace

double charactersPerInch(TextStyles style) { return doublePitch(style) / 2.0; }

QStringList wrapColumns(const QString& text, int columns, int maxLines)
{
    if (columns <= 0 || maxLines <= 0) return {};
    QStringList lines;
    QString line;
    // simplified() turns line breaks and runs of blanks into single blanks, so breaks in the
    // source text are not kept. The word is a copy because the loop below shortens it.
    for (QString word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word wider than the column fills lines of its own.
        while (word.size() > columns) {
            // The pending line goes out first to keep the order: with 10 columns, "abc
            // defghijklmnop" gives "abc", "defghijklm", "nop".
            if (!line.isEmpty()) lines << std::exchange(line, QString());
            lines << word.left(columns);
            word = word.mid(columns);
        }
        if (line.isEmpty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= columns) {
            line += QLatin1Char(' ') + word;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty()) lines << line;
    if (lines.size() <= maxLines) return lines;

    // More text than the lines hold: the last one shows it goes on.
    const QString more = QStringLiteral("...");
    lines = lines.mid(0, maxLines);
    QString last = lines.back();
    while (!last.isEmpty() && last.size() + more.size() > columns) {
        const qsizetype blank = last.lastIndexOf(QLatin1Char(' '));
        // With 10 columns, "abc defgh" plus the dots needs 12, so it becomes "abc...". A last line
        // of one word that leaves no room becomes just "...".
        last = blank > 0 ? last.left(blank) : QString(); // a lone word goes whole
    }
    lines.back() = last + more;
    return lines;
}

// TextPage ---------------------------------------------------------------------

QString TextPage::line(int line) const
{
    QString text;
    for (const Cell& cell : cellsOf(*this, line)) {
        if (!cell.chars.isEmpty()) text += cell.chars;
        else if (!cell.covered) text += QLatin1Char(' ');
    }
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

QStringList TextPage::lines() const
{
    QStringList result;
    for (int i = 1; i <= Lines; ++i) result << line(i);
    return result;
}

QString TextPage::text() const
{
    QStringList all = lines();
    while (!all.isEmpty() && all.last().isEmpty()) all.removeLast();
    return all.join(QLatin1Char('\n'));
}

TextStyles TextPage::styleAt(int line, int column) const
{
    const std::vector<Cell> cells = cellsOf(*this, line);
    if (column < 1 || column > int(cells.size())) return TextStyle::Normal;
    return cells[size_t(column - 1)].covered ? cells[size_t(column - 1)].style : TextStyles(TextStyle::Normal);
}

// Blanks inside a printed text count as printed.
bool TextPage::printedAt(int line, int column) const
{
    const std::vector<Cell> cells = cellsOf(*this, line);
    return column >= 1 && column <= int(cells.size()) && cells[size_t(column - 1)].covered;
}

// TextPrinter ------------------------------------------------------------------

TextPrinter::TextPrinter() = default;
// Defined here, where QPrinter is a complete type, as the unique_ptr member needs to delete it.
TextPrinter::~TextPrinter() = default;

void TextPrinter::SetColumns(int columns)
{
    if (columns < 1) throw Error(QStringLiteral("Número de colunas inválido: %1").arg(columns));
    columns_ = columns;
}

void TextPrinter::SetLines(int lines)
{
    if (lines < 1) throw Error(QStringLiteral("Número de linhas inválido: %1").arg(lines));
    lines_ = lines;
}

// The job is marked open before beginPage because OnNewPage usually calls Print, which throws on a
// closed job. A cancelled Setup is forgotten here, so Setup counts for this job only when called
// after Open; a printer already chosen is kept.
void TextPrinter::Open()
{
    pages_.clear();
    open_ = true;
    cancelled_ = false;
    beginPage();
}

void TextPrinter::beginPage()
{
    TextPage page;
    page.Number = int(pages_.size()) + 1;
    page.Columns = columns_;
    page.Lines = lines_;
    pages_.push_back(std::move(page));
    // Runs after the page is stored, so that Print inside the callback writes to the new page.
    if (OnNewPage) OnNewPage(*this);
}

bool TextPrinter::Setup(QWidget* parent)
{
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Makes the dialog start from this job's paper; after acceptance the choice is read back, any
    // size but Letter counting as A4.
    printer_->setPageSize(pageSizeOf(PaperSize));
    cancelled_ = !choosePrinter(*printer_, parent);
    if (!cancelled_)
        PaperSize = printer_->pageLayout().pageSize().id() == QPageSize::Letter ? Paper::Letter : Paper::A4;
    return !cancelled_;
}

void TextPrinter::Print(int line, int column, const QString& text, TextStyles style)
{
    if (!open_) throw Error(QStringLiteral("Não há trabalho de impressão aberto"));
    TextPage& page = pages_.back();
    // Checked against the page's own line count, since SetLines may have changed lines_ after the
    // page began.
    if (line < 1 || line > page.Lines)
        throw Error(QStringLiteral("Linha %1 fora da página de %2 linhas").arg(line).arg(page.Lines));
    if (column < 1) throw Error(QStringLiteral("Coluna %1 inválida").arg(column));
    // Accents are removed here, not when drawing, so the stored text matches the paper and
    // changing the flag affects only later texts.
    page.Runs.push_back(TextRun{line, column, TransliterateAccents ? transliterated(text) : text, style});
}

void TextPrinter::NewPage()
{
    if (!open_) throw Error(QStringLiteral("Não há trabalho de impressão aberto"));
    beginPage();
}

TextPrinter::JobListener TextPrinter::setJobListener(JobListener listener)
{
    JobListener previous = std::move(jobListener());
    jobListener() = std::move(listener);
    return previous;
}

void TextPrinter::Close()
{
    if (!open_) return;
    // Closed before the listener and the printing run, so a second Close does nothing, even after
    // an exception. The listener also gets cancelled jobs.
    open_ = false;
    if (jobListener()) jobListener()(*this);
    if (cancelled_) return;
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    print(*printer_);
}

void TextPrinter::print(QPrinter& printer) const
{
    if (pages_.empty()) return;
    // A printer that makes copies itself gets the job once. Otherwise the whole job is repeated,
    // so 2 pages in 2 copies print as 1, 2, 1, 2.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    printer.setDocName(Title);
    // Puts the origin at the paper's corner, from which renderTextPage measures.
    printer.setFullPage(true);
    if (!printer.setPageLayout(QPageLayout(pageSizeOf(PaperSize), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0))))
        printer.setPageSize(pageSizeOf(PaperSize));
    QPainter p;
    if (!p.begin(&printer)) throw Error(QStringLiteral("Não foi possível iniciar a impressão"));
    bool first = true;
    for (int c = 0; c < copies; ++c)
        for (const TextPage& page : pages_) {
            // begin() has already opened the first sheet; a page break there would leave it blank.
            if (!first) printer.newPage();
            first = false;
            renderTextPage(page, PaperSize, p);
        }
    p.end();
}

void TextPrinter::writePdf(QIODevice& device) const
{
    if (pages_.empty()) throw Error(QStringLiteral("O trabalho de impressão não tem páginas"));
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    writer.setTitle(Title);
    writer.setCreator(QStringLiteral("Korva"));
    writer.setPageLayout(QPageLayout(pageSizeOf(PaperSize), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&writer)) throw Error(QStringLiteral("Não foi possível gerar o PDF"));
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (i > 0) writer.newPage();
        renderTextPage(pages_[i], PaperSize, p);
    }
    p.end();
}

void TextPrinter::writePdf(const QString& fileName) const
{
    if (pages_.empty()) throw Error(QStringLiteral("O trabalho de impressão não tem páginas"));
    // Writes to a temporary file that replaces the target only at commit; if drawing throws, an
    // existing file keeps its contents.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName), file.errorString());
    writePdf(file);
    if (!file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName), file.errorString());
}

} // namespace korva::platform::report
