#pragma once

// The laid-out report: for each page, what is drawn and where, in mm from the
// page's top left. Tests read "which text stands where" from it; the renderers
// draw it on any device, so the preview, the printer and the PDF agree.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace korva::platform::report {

// Rules along the edges of a box.
struct Frame {
    bool Left = false, Top = false, Right = false, Bottom = false;
    double Width = 0.2; // mm
    QColor Color = Qt::black;

    static Frame box(double width = 0.2) { return Frame{true, true, true, true, width, Qt::black}; }
    bool any() const { return Left || Top || Right || Bottom; }
};

enum class ItemKind { Text, Image, Line, Rect, Bars };

// One thing drawn on a page. Only the members of its kind are used.
struct PlacedItem {
    // Kept to the end of the process: a font let go after the application
    // would reach for the font caches it has already cleared.
    static const QFont& unsetFont()
    {
        static const QFont* font = new QFont;
        return *font;
    }

    ItemKind kind = ItemKind::Text;
    QString name;       // the control's (or band's, for a band's background) name
    QRectF rect;        // mm, page coordinates: the box
    Frame frame;        // Text, Image
    QColor fill;        // Text and Rect background; invalid: none

    // Text
    QString text;       // as evaluated
    QStringList lines;  // as printed, one entry per line; lines the box cannot hold are left out
    std::vector<bool> justified; // per line, for Qt::AlignJustify: spread to the box's width
    QFont font = unsetFont(); // a text's is always set; a copy costs less than QFont()
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    double lineHeight = 0; // mm
    double textTop = 0;    // mm from rect.top() to the first line
    bool clip = false;     // a line is wider than the box (only a box too narrow for "…") and is cut at its sides

    // Line (color, penWidth) and Rect (penWidth outline in color, fill)
    QLineF line;
    double penWidth = 0; // mm
    Qt::PenStyle penStyle = Qt::SolidLine; // Line

    // Image: drawn into imageRect (mm), cut at rect
    QImage image;
    QRectF imageRect;

    // Bars: filled rectangles in color, mm
    std::vector<QRectF> bars;

    // QFont has no move constructor: declared here, a growing vector of items
    // moves them instead of copying each one.
    PlacedItem() = default;
    PlacedItem(const PlacedItem&) = default;
    PlacedItem(PlacedItem&&) noexcept = default;
    PlacedItem& operator=(const PlacedItem&) = default;
    PlacedItem& operator=(PlacedItem&&) noexcept = default;
    ~PlacedItem() = default;
};

struct Page {
    int number = 0;               // 1-based
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF size;                  // mm, as oriented
    std::vector<PlacedItem> items; // in drawing order

    // QPageSize has no move constructor (its copy only shares its data): without
    // these a growing vector of pages would copy every page and all its items.
    Page() = default;
    Page(const Page&) = default;
    Page(Page&&) noexcept = default;
    Page& operator=(const Page&) = default;
    Page& operator=(Page&&) noexcept = default;
    ~Page() = default;

    // The first text item whose text is `text`, or whose control is `name`.
    const PlacedItem* findText(const QString& text) const;
    const PlacedItem* find(const QString& name) const;
    std::vector<const PlacedItem*> findAll(const QString& name) const;
    QStringList texts() const; // every text item, in drawing order
};

struct PageModel {
    QString title;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.empty(); }
};

} // namespace korva::platform::report
