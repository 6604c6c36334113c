/*
 * Builds the description of a report: bands holding controls, groups and sub-details with bands of
 * their own, and the page measures. A Report owns its bands, groups and sub-details, and a Band
 * owns its controls, through unique pointers, so the references the add methods return stay good
 * while more are added. Callers set further properties through those references. Text is worked
 * out on request: DataText reads its data set when text() is called, and SysData::format works
 * from the time, page numbers and title passed in.
 */
#include "platform/report/Report.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/DataSet.h"
#include "platform/report/Metrics.h"

#include <algorithm>

namespace korva::platform::report {

namespace {
QFont makeFont(double pointSize, bool bold, const QString& family)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
} // namespace

QFont reportFont(double pointSize, bool bold, const QString& family)
{
    // The default font is every text control's until it is given its own: a
    // slip builds hundreds of them, and a font made from its family name costs
    // more than the rest of the control.
    static const QFont standard = makeFont(10, false, QStringLiteral("Arial"));
    // The values tested must stay those the standard font is made from, or callers would get
    // another font than they asked for. Any other size, weight or family is built anew on each
    // call.
    if (pointSize == 10 && !bold && family == QLatin1String("Arial")) return standard;
    return makeFont(pointSize, bold, family);
}

double textWidthMm(const QFont& font, const QString& text) { return metrics::textWidth(font, text); }
double lineHeightMm(const QFont& font) { return metrics::lineHeight(font); }

QString DataText::text() const
{
    if (!DataSet || !DataSet->Active()) return {};
    return DataSet->FieldByName(DataField).DisplayText();
}

// The caller supplies both numbers, so PageCount and PageOfPages need the total known before the
// text is made: page 2 with a count of 5 gives "Página 2 de 5".
QString SysData::format(SysDataKind data, const QDateTime& printTime, int page, int pageCount, const QString& title)
{
    const FormatSettings& fs = formatSettings();
    switch (data) {
    case SysDataKind::Date: return printTime.date().toString(fs.shortDateFormat);
    case SysDataKind::Time: return printTime.time().toString(fs.longTimeFormat);
    case SysDataKind::DateTime:
        return printTime.date().toString(fs.shortDateFormat) + QLatin1Char(' ') + printTime.time().toString(fs.longTimeFormat);
    case SysDataKind::PageNumber: return QString::number(page);
    case SysDataKind::PageCount: return QString::number(pageCount);
    case SysDataKind::PageOfPages: return QStringLiteral("Página %1 de %2").arg(page).arg(pageCount);
    case SysDataKind::ReportTitle: return title;
    }
    return {};
}

namespace {
// Text is drawn from the top of its box unless the caller says otherwise.
Qt::Alignment withVertical(Qt::Alignment a)
{
    // AlignRight becomes AlignRight | AlignTop, while AlignRight | AlignVCenter already has a
    // vertical part and passes unchanged.
    return (a & Qt::AlignVertical_Mask) ? a : (a | Qt::AlignTop);
}
} // namespace

// Band ----------------------------------------------------------------------

template <class T>
T& Band::add(double left, double top, double width, double height)
{
    auto control = std::make_unique<T>();
    control->Left = left;
    control->Top = top;
    control->Width = width;
    control->Height = height;
    // Taken before the move, which empties the local pointer. The object itself stays where it is
    // on the heap when the vector grows.
    T& ref = *control;
    controls_.push_back(std::move(control));
    return ref;
}

Label& Band::addLabel(double left, double top, double width, double height, const QString& caption, const QFont& font,
                      Qt::Alignment alignment)
{
    Label& l = add<Label>(left, top, width, height);
    l.Caption = caption;
    l.Font = font;
    l.Alignment = withVertical(alignment);
    return l;
}

Label& Band::addLabel(double left, double top, const QString& caption, const QFont& font)
{
    // The box gets no size of its own; AutoSize makes rightmostEdge measure the caption instead of
    // using the zero width.
    Label& l = addLabel(left, top, 0, 0, caption, font);
    l.AutoSize = true;
    return l;
}

DataText& Band::addDataText(double left, double top, double width, double height, db::DataSet& dataSet,
                            const QString& field, const QFont& font, Qt::Alignment alignment)
{
    DataText& d = add<DataText>(left, top, width, height);
    // Only the address is kept, so the data set must live as long as the control is used.
    d.DataSet = &dataSet;
    d.DataField = field;
    d.Font = font;
    d.Alignment = withVertical(alignment);
    return d;
}

Memo& Band::addMemo(double left, double top, double width, double height, const QStringList& lines, const QFont& font,
                    Qt::Alignment alignment)
{
    Memo& m = add<Memo>(left, top, width, height);
    m.Lines = lines;
    m.Font = font;
    m.Alignment = withVertical(alignment);
    return m;
}

SysData& Band::addSysData(double left, double top, double width, double height, SysDataKind data, const QFont& font,
                          Qt::Alignment alignment)
{
    SysData& s = add<SysData>(left, top, width, height);
    s.Data = data;
    s.Font = font;
    s.Alignment = withVertical(alignment);
    return s;
}

Image& Band::addImage(double left, double top, double width, double height, const QImage& picture)
{
    Image& i = add<Image>(left, top, width, height);
    i.Picture = picture;
    return i;
}

Line& Band::addHLine(double left, double top, double width, double penWidth)
{
    Line& l = add<Line>(left, top, width, 0);
    l.PenWidth = penWidth;
    return l;
}

Line& Band::addVLine(double left, double top, double height, double penWidth)
{
    Line& l = add<Line>(left, top, 0, height);
    l.PenWidth = penWidth;
    return l;
}

Shape& Band::addRect(double left, double top, double width, double height, double penWidth)
{
    Shape& s = add<Shape>(left, top, width, height);
    s.PenWidth = penWidth;
    return s;
}

Bars& Band::addBars(double left, double top, double width, double height, std::vector<std::pair<double, double>> elements)
{
    Bars& b = add<Bars>(left, top, width, height);
    b.Elements = std::move(elements);
    return b;
}

// The first control added under the name wins, as nothing here keeps names unique. The add methods
// set no name, so the caller has to assign one before searching for it.
Control* Band::find(const QString& name) const
{
    for (const auto& c : controls_)
        if (c->Name == name) return c.get();
    return nullptr;
}

// Destroys the control, so references and pointers to it must not be used afterwards. A control of
// another band matches nothing and is left alone.
void Band::remove(Control& control)
{
    controls_.erase(std::remove_if(controls_.begin(), controls_.end(),
                                   [&](const std::unique_ptr<Control>& c) { return c.get() == &control; }),
                    controls_.end());
}

double Band::rightmostEdge() const
{
    double edge = 0;
    for (const auto& c : controls_) {
        double right = c->Left + c->Width;
        if (c->kind() != ControlKind::Line && c->kind() != ControlKind::Shape && c->kind() != ControlKind::Image
            && c->kind() != ControlKind::Bars) {
            // The cast holds only while every kind not excluded above is a TextControl: a new kind
            // without text must join that list.
            const auto& t = static_cast<const TextControl&>(*c);
            // A label at 20 mm with width 0 and a caption 35 mm wide reaches 55, not 20.
            if (t.AutoSize) right = c->Left + metrics::textWidth(t.Font, t.text());
        }
        edge = std::max(edge, right);
    }
    return edge;
}

// Group, SubDetail -----------------------------------------------------------

Group::Group(double headerHeight) : header_(std::make_unique<Band>(BandKind::GroupHeader, headerHeight)) {}

// A second call replaces the footer and destroys the first, so earlier references to it no longer
// hold.
Band& Group::addFooter(double height)
{
    footer_ = std::make_unique<Band>(BandKind::GroupFooter, height);
    return *footer_;
}

SubDetail::SubDetail(double height, db::DataSet* dataSet)
    : DataSet(dataSet), detail_(std::make_unique<Band>(BandKind::SubDetail, height))
{
}

// Header and footer carry the group kinds, so kind() alone does not tell them from a group's
// bands. As in Group, calling again destroys the earlier band.
Band& SubDetail::addHeader(double height)
{
    header_ = std::make_unique<Band>(BandKind::GroupHeader, height);
    return *header_;
}

Band& SubDetail::addFooter(double height)
{
    footer_ = std::make_unique<Band>(BandKind::GroupFooter, height);
    return *footer_;
}

// Report ----------------------------------------------------------------------

Report::Report() = default;
Report::~Report() = default;

Band& Report::addBand(BandKind kind, double height)
{
    // These kinds are kept in groups_ and subDetails_, not in bands_, so bands() finds none of
    // them.
    if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter || kind == BandKind::SubDetail)
        throw Error(QStringLiteral("Faixas de grupo e de sub-detalhe são criadas com addGroup e addSubDetail"));
    bands_.push_back(std::make_unique<Band>(kind, height));
    return *bands_.back();
}

Group& Report::addGroup(const QString& expression, double headerHeight)
{
    groups_.push_back(std::make_unique<Group>(headerHeight));
    groups_.back()->Expression = expression;
    return *groups_.back();
}

Group& Report::addGroup(std::function<QVariant()> key, double headerHeight)
{
    groups_.push_back(std::make_unique<Group>(headerHeight));
    groups_.back()->KeyFunction = std::move(key);
    return *groups_.back();
}

SubDetail& Report::addSubDetail(double height, db::DataSet* dataSet)
{
    subDetails_.push_back(std::make_unique<SubDetail>(height, dataSet));
    return *subDetails_.back();
}

std::vector<Band*> Report::bands(BandKind kind) const
{
    std::vector<Band*> result;
    for (const auto& b : bands_)
        if (b->kind() == kind) result.push_back(b.get());
    return result;
}

QSizeF Report::pageSizeMm() const
{
    const QSizeF s = PageSize.size(QPageSize::Millimeter);
    // Sorting the sides lets Orientation alone decide, whichever way round the size was defined:
    // A4 gives 297 x 210 in landscape and 210 x 297 in portrait.
    return Orientation == QPageLayout::Landscape ? QSizeF(std::max(s.width(), s.height()), std::min(s.width(), s.height()))
                                                 : QSizeF(std::min(s.width(), s.height()), std::max(s.width(), s.height()));
}

// The margins must be in mm like the page size: A4 portrait with 10 on the left and right leaves
// 190.
double Report::contentWidth() const { return pageSizeMm().width() - Margins.left() - Margins.right(); }

} // namespace korva::platform::report
