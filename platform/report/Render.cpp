#include "platform/report/Render.h"

#include "platform/core/Error.h"
#include "platform/core/SideBySide.h"
#include "platform/report/PdfJoin.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QBuffer>
#include <QFile>
#include <QThread>
#include <QTextLayout>
#include <QHash>
#include <memory>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace korva::platform::report {

namespace {

struct Scale {
    double x, y; // device pixels per mm
    QPointF point(const QPointF& p) const { return QPointF(p.x() * x, p.y() * y); }
    QRectF rect(const QRectF& r) const { return QRectF(r.left() * x, r.top() * y, r.width() * x, r.height() * y); }
};

void drawFrame(QPainter& p, const Scale& s, const QRectF& box, const Frame& f)
{
    if (!f.any() || f.Width <= 0) return;
    QPen pen(f.Color, f.Width * s.x, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    const QRectF r = s.rect(box);
    if (f.Top) p.drawLine(r.topLeft(), r.topRight());
    if (f.Bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
    if (f.Left) p.drawLine(r.topLeft(), r.bottomLeft());
    if (f.Right) p.drawLine(r.topRight(), r.bottomRight());
}

// Words spread so that the line fills the box, the last word ending at its right edge.
void drawJustified(QPainter& p, const QRectF& line, const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) {
        p.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        return;
    }
    const QFontMetricsF fm(p.font(), p.device());
    double used = 0;
    for (const QString& w : words) used += fm.horizontalAdvance(w);
    const double gap = (line.width() - used) / (words.size() - 1);
    double x = line.left();
    const double baseline = line.top() + fm.ascent();
    for (const QString& w : words) {
        p.drawText(QPointF(x, baseline), w);
        x += fm.horizontalAdvance(w) + gap;
    }
}

// Single lines laid out once per font and text for a whole document: a form
// prints the same captions on every page, and drawText lays out and shapes its
// text anew each time. A line is drawn the way drawText(rect, AlignTop |
// TextSingleLine | TextDontClip) draws it: laid out on one unbounded line, moved
// by its advance for the horizontal alignment, drawn from the box's top left.
class LineCache {
public:
    // Draws `text` in `box`; a text drawText treats apart (tabs, breaks, length
    // variants, right-to-left painting) goes to drawText itself.
    void draw(QPainter& p, const QRectF& box, Qt::Alignment h, const QString& text)
    {
        const QTextLayout* layout = find(p, text);
        if (!layout) {
            p.drawText(box, int(h) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
            return;
        }
        const QTextLine line = layout->lineAt(0);
        const qreal advance = line.horizontalAdvance();
        qreal x = 0;
        if (h & Qt::AlignRight) x = box.width() - advance;
        else if (h & Qt::AlignHCenter) x = (box.width() - advance) / 2;
        line.draw(&p, QPointF(box.x() + x, box.y()));
    }

private:
    struct Key {
        QFont font; // the painter's, made for its device
        QString text;
        bool operator==(const Key& o) const { return text == o.text && font == o.font; }
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.text, k.font); }

    const QTextLayout* find(QPainter& p, const QString& text)
    {
        // A painter's direction is "auto" unless set (the PDF, image and
        // printer painters): drawText then takes it from the text, left to
        // right for every text that does not start right to left.
        const Qt::LayoutDirection direction = p.layoutDirection();
        if (direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && text.isRightToLeft())) return nullptr;
        for (QChar c : text)
            if (c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x9c) || c == QChar::LineSeparator) return nullptr;
        Key key{p.font(), text};
        auto it = layouts_.constFind(key);
        if (it != layouts_.constEnd()) return it->get();
        // Bounded: the names and numbers of a long run are seen once.
        if (layouts_.size() >= 4000) layouts_.clear();
        auto layout = std::make_shared<QTextLayout>(text, key.font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        const bool single = !layout->createLine().isValid();
        layout->endLayout();
        if (!single) return nullptr;
        return layouts_.insert(key, std::move(layout))->get();
    }

    QHash<Key, std::shared_ptr<QTextLayout>> layouts_;
};

// The font last given to the painter: setting a font, even the same one, makes
// the painter build a new one for its device and look its glyphs up again.
struct PainterFont {
    QFont font;
    bool known = false;

    void use(QPainter& p, const QFont& f)
    {
        if (known && font == f) return;
        p.setFont(f);
        font = f;
        known = true;
    }
};

void drawText(QPainter& p, const Scale& s, const PlacedItem& item, PainterFont& current, LineCache& lines)
{
    if (item.fill.isValid()) p.fillRect(s.rect(item.rect), item.fill);
    // Empty lines draw nothing (value boxes left blank are many on a form).
    const bool ink = std::any_of(item.lines.begin(), item.lines.end(), [](const QString& l) { return !l.isEmpty(); });
    if (ink) {
        // Every item sets its own pen and font: the painter's state is saved only
        // around a clip, since each restore makes the PDF engine write its whole
        // state again.
        if (item.clip) {
            p.save();
            const double bottom = std::max(item.rect.bottom(), item.rect.top() + item.textTop + item.lines.size() * item.lineHeight);
            p.setClipRect(s.rect(QRectF(item.rect.left(), item.rect.top(), item.rect.width(), bottom - item.rect.top() + item.lineHeight)),
                          Qt::IntersectClip);
        }
        current.use(p, item.font);
        p.setPen(item.color);
        const Qt::Alignment h = item.alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
        for (int i = 0; i < item.lines.size(); ++i) {
            if (item.lines[i].isEmpty()) continue;
            const QRectF line(item.rect.left(), item.rect.top() + item.textTop + i * item.lineHeight, item.rect.width(),
                              item.lineHeight);
            if (i < int(item.justified.size()) && item.justified[size_t(i)])
                drawJustified(p, s.rect(line), item.lines[i]);
            else
                lines.draw(p, s.rect(line), h ? h : Qt::AlignLeft, item.lines[i]);
        }
        if (item.clip) {
            p.restore(); // the font from before the save is back
            current.known = false;
        }
    }
    drawFrame(p, s, item.rect, item.frame);
}

QPageLayout layoutOf(const Page& page)
{
    return QPageLayout(page.pageSize, page.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

PrinterChooser& chooserHook()
{
    static PrinterChooser hook;
    return hook;
}

} // namespace

namespace {
void renderPage(const Page& page, QPainter& p, LineCache& lines);
}

void renderPage(const Page& page, QPainter& p)
{
    LineCache lines;
    renderPage(page, p, lines);
}

namespace {
void renderPage(const Page& page, QPainter& p, LineCache& lines)
{
    const QPaintDevice* device = p.device();
    const Scale s{device->logicalDpiX() / 25.4, device->logicalDpiY() / 25.4};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    PainterFont font;
    for (const PlacedItem& item : page.items) {
        switch (item.kind) {
        case ItemKind::Text:
            drawText(p, s, item, font, lines);
            break;
        case ItemKind::Rect:
            if (item.fill.isValid()) p.fillRect(s.rect(item.rect), item.fill);
            if (item.penWidth > 0) {
                p.setPen(QPen(item.color, item.penWidth * s.x, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                p.setBrush(Qt::NoBrush);
                p.drawRect(s.rect(item.rect));
            }
            drawFrame(p, s, item.rect, item.frame);
            break;
        case ItemKind::Line:
            p.setPen(QPen(item.color, item.penWidth * s.x, item.penStyle, Qt::FlatCap));
            p.drawLine(s.point(item.line.p1()), s.point(item.line.p2()));
            break;
        case ItemKind::Image:
            if (!item.image.isNull()) {
                p.save();
                p.setClipRect(s.rect(item.rect), Qt::IntersectClip);
                p.drawImage(s.rect(item.imageRect), item.image);
                p.restore();
            }
            drawFrame(p, s, item.rect, item.frame);
            break;
        case ItemKind::Bars:
            // Exact edges: no smoothing across a bar's border.
            p.setRenderHint(QPainter::Antialiasing, false);
            if (p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf) {
                // fillRect sets and restores the pen and brush around each
                // bar, and the PDF engine writes its whole state again for
                // every one: the same fills, with the colour set once.
                const QPen pen = p.pen();
                const QBrush brush = p.brush();
                p.setPen(Qt::NoPen);
                p.setBrush(item.color);
                for (const QRectF& bar : item.bars) p.drawRect(s.rect(bar));
                p.setBrush(brush);
                p.setPen(pen);
            } else {
                for (const QRectF& bar : item.bars) p.fillRect(s.rect(bar), item.color);
            }
            p.setRenderHint(QPainter::Antialiasing, true);
            break;
        }
    }
    p.restore();
}
} // namespace

QImage pageImage(const Page& page, double dpi)
{
    const int w = std::max(1, int(std::lround(page.size.width() * dpi / 25.4)));
    const int h = std::max(1, int(std::lround(page.size.height() * dpi / 25.4)));
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter p(&image);
    renderPage(page, p);
    return image;
}

namespace {

// Pages [from, to) of the model as one PDF document on the device.
void writePdfPages(const PageModel& model, size_t from, size_t to, QIODevice& device)
{
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    writer.setTitle(model.title);
    writer.setCreator(QStringLiteral("Korva"));
    writer.setPageLayout(layoutOf(model.pages[from]));
    QPainter p;
    if (!p.begin(&writer)) throw Error(QStringLiteral("Não foi possível gerar o PDF"));
    LineCache lines;
    for (size_t i = from; i < to; ++i) {
        if (i > from) {
            writer.setPageLayout(layoutOf(model.pages[i]));
            writer.newPage();
        }
        renderPage(model.pages[i], p, lines);
    }
    p.end();
}

// Pages per part when a long document is written in parts side by side: fewer
// and a part's own start (its writer, the fonts it embeds) outweighs what it
// saves. The parts' threads stay in Qt's pool between documents with their
// fonts loaded; a list of 19 pages took 86 ms in 4 parts and 60 ms in 6.
constexpr size_t kPagesPerPart = 3;

} // namespace

// The cores the machine's load leaves idle, and the one this process runs on
// (the load, a one-minute average, counts this process's own writing too).
// A document long enough is written in no fewer than half the cores even on a
// busy machine, where each thread still gets its share: under a load of 8 on
// 8 cores one writer took 2.2 to 2.8 s for 1 000 slips, two 1.4 to 1.8 s and
// four 0.9 to 1.4 s. A part's own start (its writer, the fonts it embeds)
// costs about what three pages do, so a short document takes only the idle cores.
double runningThreads(const QByteArray& loadavg)
{
    // "0.52 0.58 0.59 3/467 12345": the fourth field is running/all.
    const QList<QByteArray> fields = loadavg.simplified().split(' ');
    if (fields.size() < 4) return -1;
    const qsizetype slash = fields[3].indexOf('/');
    bool ok = false;
    const int running = fields[3].left(slash).toInt(&ok);
    return slash > 0 && ok && running >= 0 ? running : -1;
}

size_t pdfPartCount(size_t pages, int cores, double load)
{
    constexpr size_t kPagesPerSharedPart = 32;
    cores = std::max(1, cores);
    const int free = cores - int(std::floor(std::clamp(load, 0.0, double(cores)))) + 1;
    const size_t least = std::min(size_t(std::max(2, cores / 2)), pages / kPagesPerSharedPart);
    const size_t wanted = std::clamp(std::max(size_t(free), least), size_t(1), size_t(cores));
    return std::max(std::min(pages / kPagesPerPart, wanted), size_t(1));
}

namespace {

size_t pdfParts(size_t pages)
{
    const int cores = QThread::idealThreadCount();
    // The threads running now: the one-minute average still counts the work of a
    // minute ago (a long job that has just ended leaves it at the machine's cores).
    QFile file(QStringLiteral("/proc/loadavg"));
    double load = file.open(QIODevice::ReadOnly) ? runningThreads(file.readAll()) : -1;
    if (load < 0 && getloadavg(&load, 1) != 1) load = 0;
    return pdfPartCount(pages, cores, load);
}

} // namespace

void writePdfInParts(const PageModel& model, QIODevice& device, size_t partCount)
{
    if (model.isEmpty()) throw Error(QStringLiteral("O relatório não tem páginas"));
    const size_t count = model.pages.size();
    partCount = std::clamp(partCount, size_t(1), count);
    QByteArray joined;
    if (partCount > 1) {
        // Qt's writer spends most of a page compressing and writing it out, one
        // page after the other: the parts are written each on a writer and a
        // thread of its own, into memory, and joined into one file.
        std::vector<QByteArray> parts(partCount);
        sideBySide(partCount, [&](size_t k) {
            QBuffer buffer(&parts[k]);
            buffer.open(QIODevice::WriteOnly);
            writePdfPages(model, count * k / partCount, count * (k + 1) / partCount, buffer);
        });
        joined = joinPdfParts(parts);
    }
    // One writer for a short document, and for parts the joiner does not know.
    if (joined.isEmpty()) {
        writePdfPages(model, 0, count, device);
        return;
    }
    if (device.write(joined) != joined.size())
        throw Error(QStringLiteral("Não foi possível gerar o PDF"), device.errorString());
}

void writePdf(const PageModel& model, QIODevice& device) { writePdfInParts(model, device, pdfParts(model.pages.size())); }

void writePdf(const PageModel& model, const QString& fileName)
{
    if (model.isEmpty()) throw Error(QStringLiteral("O relatório não tem páginas"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName), file.errorString());
    writePdf(model, file);
    if (!file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName), file.errorString());
}

void print(const PageModel& model, QPrinter& printer)
{
    if (model.isEmpty()) return;
    const int count = model.pageCount();
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    if (from > to) return;
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());

    printer.setDocName(model.title);
    printer.setFullPage(true);
    auto setUp = [&](const Page& page) {
        if (!printer.setPageLayout(layoutOf(page))) {
            printer.setPageSize(page.pageSize);
            printer.setPageOrientation(page.orientation);
        }
    };
    setUp(model.pages[size_t(from - 1)]);
    QPainter p;
    if (!p.begin(&printer)) throw Error(QStringLiteral("Não foi possível iniciar a impressão"));
    bool first = true;
    LineCache lines;
    for (int c = 0; c < copies; ++c) {
        for (int n = from; n <= to; ++n) {
            const Page& page = model.pages[size_t(n - 1)];
            if (!first) {
                setUp(page);
                printer.newPage();
            }
            first = false;
            renderPage(page, p, lines);
        }
    }
    p.end();
}

PrinterChooser setPrinterChooser(PrinterChooser chooser)
{
    PrinterChooser previous = std::move(chooserHook());
    chooserHook() = std::move(chooser);
    return previous;
}

bool choosePrinter(QPrinter& printer, QWidget* parent, int pageCount)
{
    if (chooserHook()) return chooserHook()(printer);
    QPrintDialog dialog(&printer, parent);
    if (pageCount > 0) dialog.setMinMax(1, pageCount);
    return dialog.exec() == QDialog::Accepted;
}

bool printWithDialog(const PageModel& model, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, parent, model.pageCount())) return false;
    print(model, printer);
    return true;
}

} // namespace korva::platform::report
