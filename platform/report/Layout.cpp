// Laying a report out into pages: the band order, page breaks, groups,
// sub-details, stretching and the page count filled in at the end.
#include "platform/db/DataSet.h"
#include "platform/report/Metrics.h"
#include "platform/report/Report.h"

#include <algorithm>
#include <cmath>

namespace korva::platform::report {

namespace {

constexpr double kEpsilon = 1e-6; // mm; bands that end exactly at the limit fit

// What a text control looks like at one moment: the layout keeps it to lay
// the page count out again once the count is known.
struct TextSpec {
    QFont font;
    Qt::Alignment alignment;
    bool autoSize, wordWrap, autoStretch;
    double left, top, width, height; // mm, page coordinates
    const DataText* data = nullptr;  // the control, when it prints a field
};

// Left becomes a page position by adding the margin x0, while top stays relative to the band until
// place() shifts it. The spec keeps a pointer to a DataText control, which must therefore outlive
// the layout.
TextSpec specOf(const TextControl& c, double x0)
{
    return TextSpec{c.Font, c.Alignment, c.AutoSize, c.WordWrap, c.AutoStretch, x0 + c.Left, c.Top, c.Width, c.Height,
                    c.kind() == ControlKind::DataText ? static_cast<const DataText*>(&c) : nullptr};
}

// Whether the text prints a number: a figure is never shortened.
bool printsNumber(const TextSpec& s)
{
    if (!s.data || !s.data->DataSet) return false;
    const db::Field* f = s.data->DataSet->FindField(s.data->DataField);
    if (!f) return false;
    const db::FieldType t = f->DataType();
    return t == db::FieldType::Integer || t == db::FieldType::LargeInt || t == db::FieldType::Float || t == db::FieldType::Currency;
}

// A figure wider than its box prints whole in a smaller size of its font, down
// to half; one too wide even so widens its box from its aligned edge.
void fitFigure(PlacedItem& item, const QString& line, double& left, double& width)
{
    constexpr double kLeast = 0.5;
    const double size = item.font.pointSizeF();
    QFont font = item.font;
    // A 25 mm figure in a 20 mm box gives 0.8, so a 10 pt font is first tried at 8 pt. Text width
    // does not follow the size exactly, so up to eight tries take 2% off each time.
    double scale = width / metrics::textWidth(item.font, line);
    for (int i = 0; i < 8 && scale > kLeast; ++i, scale *= 0.98) {
        font.setPointSizeF(size * scale);
        if (metrics::textWidth(font, line) <= width) break;
    }
    // With a 10 mm box and a 25 mm figure the scale is 0.4: the loop never runs and the 10 pt font
    // stops at 5 pt.
    if (scale <= kLeast) font.setPointSizeF(size * kLeast);
    item.font = font;
    item.lineHeight = metrics::lineHeight(font);
    const double needed = metrics::textWidth(font, line);
    if (needed <= width) return;
    // The right edge stays in place and the box grows to the left; centred text grows equally on
    // both sides.
    if (item.alignment & Qt::AlignRight) left -= needed - width;
    else if (item.alignment & Qt::AlignHCenter) left -= (needed - width) / 2;
    width = needed;
}

// Fills the text, lines and geometry of a text item.
void fitText(PlacedItem& item, const TextSpec& s, const QString& text)
{
    item.text = text;
    item.font = s.font;
    item.alignment = s.alignment;
    item.lineHeight = metrics::lineHeight(s.font);
    item.justified.clear();
    double left = s.left, width = s.width, height = s.height;
    if (s.autoSize) {
        item.lines = metrics::wrap(s.font, text, 0);
        double w = 0;
        for (const QString& line : std::as_const(item.lines)) w = std::max(w, metrics::textWidth(s.font, line));
        // The box shrinks or grows around the text but keeps its aligned edge: at left 100 and
        // width 40, a 30 mm text starts at 110 and a 50 mm one at 90.
        if (s.alignment & Qt::AlignRight) left = s.left + s.width - w;
        else if (s.alignment & Qt::AlignHCenter) left = s.left + (s.width - w) / 2;
        width = w;
        height = std::max(s.height, item.lines.size() * item.lineHeight);
    } else {
        std::vector<bool> lastOfParagraph;
        item.lines = metrics::wrap(s.font, text, s.wordWrap ? s.width : 0, &lastOfParagraph);
        // The last line of a paragraph is not spread out to the full width.
        if (s.alignment & Qt::AlignJustify)
            for (bool last : lastOfParagraph) item.justified.push_back(!last);
        if (s.autoStretch) height = std::max(s.height, item.lines.size() * item.lineHeight);
    }
    // Lines the box cannot hold are left out whole (the first one always
    // prints), so that no line is cut through its letters; the last one kept
    // ends in an ellipsis at a word, to show the text goes on.
    int fit = item.lines.size();
    while (fit > 1 && (fit - 0.5) * item.lineHeight > height + kEpsilon) --fit;
    // A line stays while at least half of its height is inside the box: with 4 mm lines, a 10 mm
    // box keeps three (2.5 × 4 = 10) and a 9 mm box two.
    if (fit < item.lines.size()) {
        item.lines = item.lines.mid(0, fit);
        item.lines[fit - 1] = metrics::shortenAtWord(s.font, item.lines[fit - 1], width, true);
        if (item.justified.size() > size_t(fit)) item.justified.resize(size_t(fit));
        // The line that now ends in the ellipsis closes the visible text, so it is not spread out
        // either.
        if (!item.justified.empty()) item.justified.back() = false;
    }
    // A one-line column: a text wider than the box is shortened at a word.
    // Most fit as they are, and a line that fits is not cut at its sides.
    bool allFit = false;
    if (!s.autoSize && !s.wordWrap) {
        allFit = true;
        for (QString& line : item.lines) {
            if (metrics::textWidth(s.font, line) <= width) continue;
            // Digits cut from a number would show a different value, so a single-line number goes
            // to fitFigure, which changes font and box instead. Leaving the loop here keeps allFit
            // true, which skips the clipping test below; that test measures with the original
            // font.
            if (item.lines.size() == 1 && printsNumber(s)) {
                fitFigure(item, line, left, width);
                break;
            }
            line = metrics::shortenAtWord(s.font, line, width);
            allFit = false;
        }
    }
    // Computed after fitFigure, which may have reduced the line height.
    const double textHeight = item.lines.size() * item.lineHeight;
    item.textTop = 0;
    // Text taller than its box starts at the top whatever its alignment, so that its beginning
    // shows.
    if (textHeight <= height + kEpsilon) {
        if (s.alignment & Qt::AlignBottom) item.textTop = height - textHeight;
        else if (s.alignment & Qt::AlignVCenter) item.textTop = (height - textHeight) / 2;
    }
    item.rect = QRectF(left, s.top, width, height);
    item.clip = false;
    for (int i = 0; !allFit && !item.clip && i < item.lines.size(); ++i)
        item.clip = metrics::textWidth(s.font, item.lines[i]) > width + kEpsilon;
}

// An image that states no resolution counts as 96 dots per inch, so 96 pixels measure 25.4 mm.
QSizeF naturalSizeMm(const QImage& image)
{
    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
    return QSizeF(image.width() / dpmX * 1000, image.height() / dpmY * 1000);
}

} // namespace

// Lays out one report, once: run() drives the bands and finally moves the model out. A band is
// first measured with its top at 0, then placed at y_ on the last page, which lets a band that
// does not fit be measured again for the next page.
class Layout {
public:
    Layout(Report& report, const QDateTime& now) : r_(report), now_(now) {}

    PageModel run();

private:
    struct Measured {
        std::vector<PlacedItem> items; // y relative to the band's top
        // The number is an index into items; pageCountKinds runs parallel to this list.
        std::vector<std::pair<size_t, TextSpec>> pageCounts; // items waiting for the page count
        std::vector<SysDataKind> pageCountKinds;
        double height = 0;
    };
    struct PendingCount {
        // Indexes, because the vectors of pages and items may reallocate as they grow and would
        // leave pointers dangling.
        size_t page, item;
        SysDataKind kind;
        TextSpec texto;
    };

    Measured measure(Band& band);
    void place(Measured& m);
    bool beforePrint(Band& band);
    void printBand(Band& band);
    void printFixedBand(Band& band);
    void startPage();
    void finishPage(bool last);
    void printRecord();
    void printSubDetail(SubDetail& sub);
    std::vector<QVariant> groupKeys() const;
    void fillPageCounts();

    Report& r_;
    QDateTime now_;
    PageModel model_;
    // y_ is where the next band starts, bodyTop_ where the body began below the headers, and
    // limit_ where the body must end above the footers. startPage() sets all three anew.
    double y_ = 0, bodyTop_ = 0, limit_ = 0;
    std::vector<PendingCount> pending_;
};

// Touches neither the page nor y_, so a result can be thrown away. It does read the current page
// number, and is therefore good only for the page that is last at that moment.
Layout::Measured Layout::measure(Band& band)
{
    Measured m;
    const double x0 = r_.Margins.left();
    const double bandWidth = r_.contentWidth();
    double height = band.Height;
    const int page = model_.pageCount();

    // The band's background, when it has one, comes first: its place is kept
    // now and filled once the band's height is known.
    const bool background = band.Color.isValid() || band.Frame.any();
    m.items.reserve(band.controls().size() + (background ? 1 : 0));
    if (background) m.items.emplace_back();
    for (const auto& owned : band.controls()) {
        const Control& c = *owned;
        if (!c.Enabled) continue;
        PlacedItem& item = m.items.emplace_back();
        item.name = c.Name;
        switch (c.kind()) {
        case ControlKind::Label:
        case ControlKind::DataText:
        case ControlKind::Memo:
        case ControlKind::SysData: {
            const auto& t = static_cast<const TextControl&>(c);
            const TextSpec texto = specOf(t, x0);
            QString text = t.text();
            if (c.kind() == ControlKind::SysData) {
                const auto& s = static_cast<const SysData&>(c);
                // The current page stands in for the total, which is unknown until the end. The
                // items that show the total are noted so that fillPageCounts() can lay them out
                // again.
                text = SysData::format(s.Data, now_, page, page, r_.Title);
                if (s.Data == SysDataKind::PageCount || s.Data == SysDataKind::PageOfPages) {
                    m.pageCounts.emplace_back(m.items.size() - 1, texto);
                    m.pageCountKinds.push_back(s.Data);
                }
            }
            item.kind = ItemKind::Text;
            fitText(item, texto, text);
            item.color = t.Color;
            item.fill = t.Background;
            item.frame = t.Frame;
            // The band grows only if both it and the control allow it: a text from 2 mm down that
            // needs 15 mm stretches a 10 mm band to 17 mm. Other controls keep their places.
            if (band.Stretch && t.AutoStretch) height = std::max(height, item.rect.bottom());
            break;
        }
        case ControlKind::Image: {
            const auto& i = static_cast<const Image&>(c);
            item.kind = ItemKind::Image;
            item.rect = QRectF(x0 + c.Left, c.Top, c.Width, c.Height);
            item.image = i.Picture;
            item.frame = i.Frame;
            // This default holds for stretching without keeping the aspect, where the picture
            // fills the box.
            QRectF target = item.rect;
            if (!i.Picture.isNull()) {
                if (i.Stretch && i.KeepAspect) {
                    // A 200 × 100 pixel picture in a 40 × 40 mm box becomes 40 × 20 mm, with 10 mm
                    // free above and below.
                    QSizeF s = QSizeF(i.Picture.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
                    target = QRectF(item.rect.center() - QPointF(s.width() / 2, s.height() / 2), s);
                } else if (!i.Stretch) {
                    // Unstretched pictures keep their natural size, which may be larger than the
                    // box.
                    const QSizeF s = naturalSizeMm(i.Picture);
                    target = i.Center ? QRectF(item.rect.center() - QPointF(s.width() / 2, s.height() / 2), s)
                                      : QRectF(item.rect.topLeft(), s);
                }
            }
            item.imageRect = target;
            break;
        }
        case ControlKind::Line: {
            const auto& l = static_cast<const Line&>(c);
            item.kind = ItemKind::Line;
            item.line = QLineF(x0 + c.Left, c.Top, x0 + c.Left + c.Width, c.Top + c.Height);
            // Normalized because a line with a negative width or height would give a rectangle
            // with negative sides.
            item.rect = QRectF(item.line.p1(), item.line.p2()).normalized();
            item.penWidth = l.PenWidth;
            item.penStyle = l.Style;
            item.color = l.Color;
            break;
        }
        case ControlKind::Shape: {
            const auto& s = static_cast<const Shape&>(c);
            item.kind = ItemKind::Rect;
            item.rect = QRectF(x0 + c.Left, c.Top, c.Width, c.Height);
            item.penWidth = s.PenWidth;
            item.color = s.PenColor;
            item.fill = s.Fill;
            break;
        }
        case ControlKind::Bars: {
            const auto& b = static_cast<const Bars&>(c);
            item.kind = ItemKind::Bars;
            item.rect = QRectF(x0 + c.Left, c.Top, c.Width, c.Height);
            item.color = b.Color;
            for (const auto& [offset, width] : b.Elements)
                item.bars.emplace_back(item.rect.left() + offset, item.rect.top(), width, item.rect.height());
            break;
        }
        }
    }

    m.height = height;
    if (background) {
        PlacedItem& back = m.items.front();
        back.kind = ItemKind::Rect;
        back.name = band.Name;
        back.rect = QRectF(x0, 0, bandWidth, height);
        back.fill = band.Color;
        back.frame = band.Frame;
    }
    return m;
}

// Moves the items onto the last page, so the measured band is used up afterwards.
void Layout::place(Measured& m)
{
    Page& page = model_.pages.back();
    // The page may already hold items. With 12 there, the waiting item 3 of this band becomes item
    // 15 of the page.
    const size_t first = page.items.size();
    for (PlacedItem& item : m.items) {
        item.rect.translate(0, y_);
        item.imageRect.translate(0, y_);
        item.line.translate(0, y_);
        for (QRectF& bar : item.bars) bar.translate(0, y_);
        page.items.push_back(std::move(item));
    }
    for (size_t i = 0; i < m.pageCounts.size(); ++i) {
        TextSpec texto = m.pageCounts[i].second;
        // fitText rebuilds the rectangle from the spec, so the spec needs the same shift as the
        // item, or the page count would jump to the top of the page.
        texto.top += y_;
        pending_.push_back(PendingCount{model_.pages.size() - 1, first + m.pageCounts[i].first, m.pageCountKinds[i], texto});
    }
    y_ += m.height;
}

// Called before measure(), so whatever the handler changes in the band's controls still counts for
// its size and text. A disabled band's handler is not called.
bool Layout::beforePrint(Band& band)
{
    if (!band.Enabled) return false;
    bool print = true;
    if (band.BeforePrint) band.BeforePrint(band, print);
    return print;
}

void Layout::printBand(Band& band)
{
    if (!beforePrint(band)) return;
    Measured m = measure(band);
    // A band that does not fit goes to the next page, unless the page holds
    // nothing but its headers: then it prints here and runs off the page.
    if (y_ + m.height > limit_ + kEpsilon && y_ > bodyTop_ + kEpsilon) {
        // With the limit at 250 and y_ at 245, a 10 mm band breaks here. The old page gets its
        // footers first, because place() writes to the last page. The band is then measured again
        // for its new page number, without a second BeforePrint.
        finishPage(false);
        startPage();
        m = measure(band);
    }
    place(m);
    if (band.AfterPrint) band.AfterPrint(band);
}

// For bands that startPage() itself prints. They must not go through printBand, whose page break
// would call startPage() again from inside itself.
void Layout::printFixedBand(Band& band)
{
    if (!beforePrint(band)) return;
    Measured m = measure(band);
    place(m);
    if (band.AfterPrint) band.AfterPrint(band);
}

void Layout::startPage()
{
    Page page;
    page.number = model_.pageCount() + 1;
    page.pageSize = r_.PageSize;
    page.orientation = r_.Orientation;
    page.size = r_.pageSizeMm();
    // The page has to be in the model before any band prints, as measure() takes its page number
    // from the count and place() appends to the last page.
    model_.pages.push_back(std::move(page));

    y_ = r_.Margins.top();
    double footers = 0;
    for (Band* b : r_.bands(BandKind::PageFooter))
        if (b->Enabled) footers += b->Height;
    // On a 297 mm page with a 10 mm bottom margin and footers designed 15 mm high, the body ends
    // at 272.
    limit_ = r_.pageSizeMm().height() - r_.Margins.bottom() - footers;

    const bool first = model_.pageCount() == 1;
    if (!first || r_.PrintFirstPageHeader)
        for (Band* b : r_.bands(BandKind::PageHeader)) printFixedBand(*b);
    if (first)
        for (Band* b : r_.bands(BandKind::Title)) printFixedBand(*b);
    for (Band* b : r_.bands(BandKind::ColumnHeader)) printFixedBand(*b);
    // Set once the headers are down. printBand compares y_ with it to see whether the body is
    // still empty; without that, a band taller than a page would ask for new pages forever.
    bodyTop_ = y_;
}

void Layout::finishPage(bool last)
{
    if (last && !r_.PrintLastPageFooter) return;
    // All footers are measured before any is placed, because the first one's top depends on their
    // total height; the last then ends at the bottom margin.
    std::vector<std::pair<Band*, Measured>> footers;
    double total = 0;
    for (Band* b : r_.bands(BandKind::PageFooter)) {
        if (!beforePrint(*b)) continue;
        footers.emplace_back(b, measure(*b));
        total += footers.back().second.height;
    }
    y_ = r_.pageSizeMm().height() - r_.Margins.bottom() - total;
    for (auto& [band, m] : footers) {
        place(m);
        if (band->AfterPrint) band->AfterPrint(*band);
    }
}

// Gives one key per group, in group order, from the record the dataset stands on. A KeyFunction
// goes before an Expression. A group with neither gets an empty value, which equals itself and so
// never starts a new section on its own.
std::vector<QVariant> Layout::groupKeys() const
{
    std::vector<QVariant> keys;
    for (const auto& g : r_.groups()) {
        if (g->KeyFunction) keys.push_back(g->KeyFunction());
        else if (!g->Expression.isEmpty()) keys.push_back(r_.DataSet->FieldByName(g->Expression).Value());
        else keys.emplace_back();
    }
    return keys;
}

void Layout::printRecord()
{
    for (Band* b : r_.bands(BandKind::Detail)) printBand(*b);
    for (const auto& sub : r_.subDetails()) printSubDetail(*sub);
}

namespace {
// Keeps a dataset's position and its controls still while the report walks it.
class Walk {
public:
    // A missing or closed dataset turns the whole object into a no-op.
    explicit Walk(db::DataSet* ds) : ds_(ds && ds->Active() ? ds : nullptr)
    {
        if (!ds_) return;
        ds_->DisableControls();
        bookmark_ = ds_->GetBookmark();
    }
    ~Walk()
    {
        if (!ds_) return;
        // An exception leaving a destructor would end the program.
        try {
            if (ds_->Active() && ds_->BookmarkValid(bookmark_)) ds_->GotoBookmark(bookmark_);
        } catch (...) {
            // The position is a courtesy; a failure here must not hide the report's own.
        }
        // Comes after the return to the bookmark, so bound controls do not follow the moves.
        ds_->EnableControls();
    }
    // A copy would restore the position and enable the controls a second time.
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

private:
    db::DataSet* ds_;
    db::Bookmark bookmark_ = 0;
};
} // namespace

void Layout::printSubDetail(SubDetail& sub)
{
    if (!sub.Enabled) return;
    db::DataSet* ds = sub.DataSet;
    // A sub-detail without a dataset counts as having rows and prints its detail once. With
    // PrintIfEmpty, an empty dataset still gives the header and footer, without a detail between
    // them.
    const bool rows = !ds || (ds->Active() && !ds->IsEmpty());
    if (!rows && !sub.PrintIfEmpty) return;
    if (sub.header()) printBand(*sub.header());
    if (!ds) {
        printBand(sub.detail());
    } else if (rows) {
        // The walk ends with this block, so the footer prints with the dataset back at its earlier
        // position.
        Walk walk(ds);
        for (ds->First(); !ds->Eof(); ds->Next()) printBand(sub.detail());
    }
    if (sub.footer()) printBand(*sub.footer());
}

// Runs after the last page is finished. The text is laid out anew and not just replaced, since a
// total such as 10 is wider than the provisional 9 and may need other alignment or shortening.
// Colours and the height of the band stay as they were.
void Layout::fillPageCounts()
{
    const int count = model_.pageCount();
    for (const PendingCount& p : pending_) {
        PlacedItem& item = model_.pages[p.page].items[p.item];
        fitText(item, p.texto, SysData::format(p.kind, now_, int(p.page) + 1, count, r_.Title));
    }
}

PageModel Layout::run()
{
    model_.title = r_.Title;
    bool print = true;
    // Called before the dataset is looked at, so the handler can still set, open or filter it.
    // Refusing gives a model without pages.
    if (r_.BeforePrint) r_.BeforePrint(r_, print);
    if (!print) return model_;

    db::DataSet* master = r_.DataSet;
    const bool rows = !master || (master->Active() && !master->IsEmpty());
    if (!rows && !r_.PrintIfEmpty) return model_;

    Walk walk(master);
    startPage();
    if (!master) {
        printRecord();
    } else if (rows) {
        const size_t groups = r_.groups().size();
        // Gives the index of the outermost group whose key differs, or the number of groups when
        // none does.
        auto firstDifference = [&](const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
            size_t i = 0;
            while (i < groups && a[i] == b[i]) ++i;
            return i;
        };
        std::vector<QVariant> keys;
        bool first = true;
        for (master->First(); !master->Eof(); master->Next()) {
            const std::vector<QVariant> now = groupKeys();
            // A change also restarts the groups inside it: from (A, 1, x) to (A, 2, x) the
            // difference is 1, so headers 1 and 2 print although x is the same. The first record
            // opens every group.
            for (size_t i = first ? 0 : firstDifference(keys, now); i < groups; ++i)
                printBand(r_.groups()[i]->header());
            keys = now;
            first = false;
            printRecord();
            // Footers print while the dataset still stands on the group's last record.
            const int row = master->currentRowIndex();
            // After the last record all groups close. Otherwise the next row's keys are read
            // ahead, which tells whether this record ends a group before the dataset moves on.
            const size_t changed = row + 1 >= master->RecordCount()
                ? 0
                : firstDifference(keys, master->withRow(row + 1, [&] { return groupKeys(); }));
            // Counts down, so inner groups close before outer ones: with three groups and changed
            // at 1, footer 2 prints and then footer 1.
            for (size_t i = groups; i-- > changed;)
                if (Band* footer = r_.groups()[i]->footer()) printBand(*footer);
        }
    }
    for (Band* b : r_.bands(BandKind::Summary)) printBand(*b);
    finishPage(true);
    // Must follow finishPage(), as the last footers may themselves show the page count.
    fillPageCounts();
    // model_ is a member, so without the move the whole model would be copied.
    return std::move(model_);
}

// A fresh Layout per call keeps runs apart, and the one time given prints on every page.
PageModel Report::prepare(const QDateTime& printTime)
{
    return Layout(*this, printTime).run();
}

} // namespace korva::platform::report
