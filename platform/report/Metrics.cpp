#include "platform/report/Metrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>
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

// Metrics are asked for thousands of times per report with a handful of fonts:
// keyed by the font itself (its request), not by its key string, which is built
// anew on every call.
const QFontMetricsF& metricsOf(const QFont& font)
{
    static QHash<QFont, std::shared_ptr<QFontMetricsF>> cache;
    auto it = cache.constFind(font);
    if (it != cache.constEnd()) return **it;
    auto m = std::make_shared<QFontMetricsF>(unhinted(font), &referenceDevice());
    cache.insert(font, m);
    return *m;
}

// Widths of the texts already measured: a report measures the same captions on
// every page and every text more than once (fit, shortening, clipping), and
// each measure shapes the text anew. Emptied when it grows large, so that the
// names and numbers of a long run do not pile up.
struct WidthKey {
    QFont font;
    QString text;
    bool operator==(const WidthKey& o) const { return text == o.text && font == o.font; }
};
size_t qHash(const WidthKey& k, size_t seed = 0) { return qHashMulti(seed, k.text, k.font); }

double measuredWidth(const QFont& font, const QString& text)
{
    static QHash<WidthKey, double> widths;
    constexpr qsizetype kMaxWidths = 50000;
    WidthKey key{font, text};
    auto it = widths.constFind(key);
    if (it != widths.constEnd()) return *it;
    if (widths.size() >= kMaxWidths) widths.clear();
    const double w = metricsOf(font).horizontalAdvance(text);
    widths.insert(std::move(key), w);
    return w;
}

} // namespace

double textWidth(const QFont& font, const QString& text)
{
    return measuredWidth(font, text) * kMmPerDot;
}

double lineHeight(const QFont& font)
{
    return metricsOf(font).height() * kMmPerDot;
}

QStringList wrap(const QFont& font, const QString& text, double width, std::vector<bool>* lastOfParagraph)
{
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
