#include "platform/report/Metrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <memory>

namespace korva::platform::report::metrics {

namespace {

constexpr double kDpi = 1200.0;
constexpr double kMmPerDot = 25.4 / kDpi;

// A paint device at the reference resolution: fonts resolve their point sizes by it.
const QImage& referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(qRound(kDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kDpi / 0.0254));
        return image;
    }();
    return device;
}

QFont unhinted(const QFont& font)
{
    QFont f = font;
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// What is known of one font: its metrics, its line height and the widths of
// the texts already measured in it. A report measures the same captions on
// every page and every text more than once (fit, shortening, clipping), and
// each measure shapes the text anew; the line height alone looks the font's
// engine up again on each call.
struct FontEntry {
    explicit FontEntry(const QFont& font) : metrics(unhinted(font), &referenceDevice()), height(metrics.height()) {}
    QFontMetricsF metrics;
    double height; // dots
    QHash<QString, double> widths;
};

// Metrics are asked for thousands of times per report with a handful of fonts:
// keyed by the font itself (its request), not by its key string, which is built
// anew on every call; and the fonts last asked for are compared first, since
// the controls share copies of a few fonts and comparing copies costs less
// than hashing a font.
struct FontCache {
    QHash<QFont, std::shared_ptr<FontEntry>> fonts;
    // The fonts last asked for, latest first.
    std::array<std::pair<QFont, FontEntry*>, 8> recent{};
    qsizetype widths = 0; // texts measured, in every font
};

FontCache& fontCache()
{
    static FontCache cache;
    return cache;
}

FontEntry& entryOf(const QFont& font)
{
    FontCache& c = fontCache();
    for (size_t i = 0; i < c.recent.size() && c.recent[i].second; ++i) {
        if (c.recent[i].first == font) {
            FontEntry* e = c.recent[i].second;
            if (i > 0) std::rotate(c.recent.begin(), c.recent.begin() + long(i), c.recent.begin() + long(i) + 1);
            return *e;
        }
    }
    auto it = c.fonts.constFind(font);
    if (it == c.fonts.constEnd()) it = c.fonts.insert(font, std::make_shared<FontEntry>(font));
    std::rotate(c.recent.begin(), c.recent.end() - 1, c.recent.end());
    c.recent[0] = {font, it->get()};
    return *it->get();
}

// Emptied when they grow large, so that the names and numbers of a long run do
// not pile up.
double measuredWidth(const QFont& font, const QString& text)
{
    constexpr qsizetype kMaxWidths = 50000;
    FontEntry& entry = entryOf(font);
    auto it = entry.widths.constFind(text);
    if (it != entry.widths.constEnd()) return *it;
    FontCache& c = fontCache();
    if (c.widths >= kMaxWidths) {
        for (const std::shared_ptr<FontEntry>& e : std::as_const(c.fonts)) e->widths.clear();
        c.widths = 0;
    }
    const double w = entry.metrics.horizontalAdvance(text);
    entry.widths.insert(text, w);
    ++c.widths;
    return w;
}

} // namespace

double textWidth(const QFont& font, const QString& text)
{
    return measuredWidth(font, text) * kMmPerDot;
}

double lineHeight(const QFont& font)
{
    return entryOf(font).height * kMmPerDot;
}

QStringList wrap(const QFont& font, const QString& text, double width, std::vector<bool>* lastOfParagraph)
{
    // No width to wrap to (a one-line column) and one paragraph: the text as it stands.
    if ((width <= 0 || text.isEmpty()) && !text.contains(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r'))) {
        if (lastOfParagraph) lastOfParagraph->push_back(true);
        return QStringList{text};
    }
    QStringList lines;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString paragraph : paragraphs) {
        if (paragraph.endsWith(QLatin1Char('\r'))) paragraph.chop(1);
        if (width <= 0 || paragraph.isEmpty() || textWidth(font, paragraph) <= width) {
            lines << paragraph;
            if (lastOfParagraph) lastOfParagraph->push_back(true);
            continue;
        }
        QTextLayout layout(paragraph, unhinted(font), &referenceDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        const double widthDots = width / kMmPerDot;
        int first = int(lines.size());
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthDots);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
        if (lastOfParagraph)
            for (int i = first; i < int(lines.size()); ++i) lastOfParagraph->push_back(i == int(lines.size()) - 1);
    }
    return lines;
}

QString shortenAtWord(const QFont& font, const QString& text, double width, bool goesOn)
{
    static const QString ellipsis(QChar(0x2026));
    auto fits = [&](const QString& start) { return textWidth(font, start + ellipsis) <= width; };
    if (!goesOn && textWidth(font, text) <= width) return text;
    if (goesOn && fits(text)) return text + ellipsis;
    // Word ends, from the longest start down.
    for (int end = text.lastIndexOf(QLatin1Char(' ')); end > 0; end = text.lastIndexOf(QLatin1Char(' '), end - 1)) {
        QString start = text.left(end);
        while (start.endsWith(QLatin1Char(' '))) start.chop(1);
        if (start.isEmpty()) break;
        if (fits(start)) return start + ellipsis;
    }
    int n = int(text.indexOf(QLatin1Char(' ')));
    if (n < 0) n = int(text.size());
    while (n > 0 && !fits(text.left(n))) --n;
    return text.left(n) + ellipsis;
}

} // namespace korva::platform::report::metrics
