#pragma once

// The banded report: a page in millimetres, bands that print in the classic
// order (title, page header, column header, group headers, detail, sub-details,
// group footers, summary, page footer) and controls placed on the bands in
// millimetres. `prepare` lays it out into a `PageModel`, which is what the
// preview shows, the printer prints and the PDF holds.
//
//   Report r;
//   r.DataSet = &materials;
//   Band& header = r.addBand(BandKind::PageHeader, 15);
//   header.addLabel(0, 0, 190, 6, "Materiais", reportFont(12, true), Qt::AlignRight);
//   Band& detail = r.addBand(BandKind::Detail, 5);
//   detail.addDataText(0, 0, 30, 5, materials, "CODIGO");
//   Band& footer = r.addBand(BandKind::PageFooter, 6);
//   footer.addSysData(150, 1, 40, 4, SysDataKind::PageOfPages, {}, Qt::AlignRight);
//   PageModel pages = r.prepare();

#include "platform/report/PageModel.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace korva::platform::db {
class DataSet;
}

namespace korva::platform::report {

class Report;

// A report font: the layouts were drawn in Arial (resolved to a metric twin).
QFont reportFont(double pointSize = 10, bool bold = false, const QString& family = QStringLiteral("Arial"));

// Width of a one-line text in the layout's metrics, in mm.
double textWidthMm(const QFont& font, const QString& text);
// Height of one line of a font in the layout's metrics, in mm.
double lineHeightMm(const QFont& font);

enum class ControlKind { Label, DataText, Memo, SysData, Image, Line, Shape, Bars };

// Something printed on a band, positioned in mm from the band's top left.
class Control {
public:
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind kind() const { return kind_; }

    QString Name;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool Enabled = true; // a disabled control does not print
    int Tag = 0;         // free for the caller

protected:
    explicit Control(ControlKind kind) : kind_(kind) {}

private:
    ControlKind kind_;
};

// What the text controls share. The text is drawn from the box's top left
// (or as `Alignment` says), one line per line of text; a line wider than the
// box is shortened at a word with an ellipsis ("…"), never cut through a word,
// and lines below the box's height are left out, the last one shown ending in
// an ellipsis.
class TextControl : public Control {
public:
    QFont Font = reportFont();
    QColor Color = Qt::black;  // the text
    QColor Background;         // invalid: transparent
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop; // AlignJustify justifies wrapped lines
    bool AutoSize = false;     // the box takes the text's width and height (the aligned edge stays)
    bool WordWrap = false;     // lines wrap at the box's width
    bool AutoStretch = false;  // the box grows down to hold every line, and its band with it
    report::Frame Frame;

    // The text as it prints now (data and system texts evaluate at layout).
    virtual QString text() const = 0;

protected:
    using Control::Control;
};

// A fixed text.
class Label : public TextControl {
public:
    Label() : TextControl(ControlKind::Label) {}
    QString Caption;
    QString text() const override { return Caption; }
};

// The display text of a field on the current record (its display format applies).
class DataText : public TextControl {
public:
    DataText() : TextControl(ControlKind::DataText) {}
    db::DataSet* DataSet = nullptr;
    QString DataField;
    QString text() const override; // empty when the dataset is closed
};

// Lines of text that wrap and stretch their band.
class Memo : public TextControl {
public:
    Memo() : TextControl(ControlKind::Memo) { WordWrap = true; AutoStretch = true; }
    QStringList Lines;
    QString text() const override { return Lines.join(QLatin1Char('\n')); }
};

enum class SysDataKind { Date, Time, DateTime, PageNumber, PageCount, PageOfPages, ReportTitle };

// Print date and time, page number, page count, "Página x de y", report title.
class SysData : public TextControl {
public:
    SysData() : TextControl(ControlKind::SysData) {}
    SysDataKind Data = SysDataKind::Date;
    // Evaluated by the layout (page numbers are known only there): empty here.
    QString text() const override { return {}; }
    static QString format(SysDataKind data, const QDateTime& printTime, int page, int pageCount, const QString& title);
};

// A picture. Without `Stretch` it keeps its own size (from its resolution,
// 96 dpi when it has none), at the top left or centred.
class Image : public Control {
public:
    Image() : Control(ControlKind::Image) {}
    QImage Picture;
    bool Stretch = false;    // fill the box
    bool KeepAspect = false; // with Stretch: as large as fits, centred, proportions kept
    bool Center = false;     // without Stretch: centred in the box
    report::Frame Frame;
};

// A straight line from (Left, Top) to (Left + Width, Top + Height): a height of
// 0 draws a horizontal rule, a width of 0 a vertical one.
class Line : public Control {
public:
    Line() : Control(ControlKind::Line) {}
    double PenWidth = 0.2; // mm
    QColor Color = Qt::black;
    Qt::PenStyle Style = Qt::SolidLine; // dashes for cut lines
};

// A rectangle: outlined (`PenWidth`, 0 for none) and/or filled.
class Shape : public Control {
public:
    Shape() : Control(ControlKind::Shape) {}
    double PenWidth = 0.2; // mm
    QColor PenColor = Qt::black;
    QColor Fill;           // invalid: not filled
};

// Filled bars across the whole height of the box, each as (offset from the
// box's left, width), in mm: bar codes drawn exactly.
class Bars : public Control {
public:
    Bars() : Control(ControlKind::Bars) {}
    std::vector<std::pair<double, double>> Elements;
    QColor Color = Qt::black;
};

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, SubDetail, GroupFooter, Summary, PageFooter };

// A horizontal strip of the page, as wide as the page inside its margins.
class Band {
public:
    Band(BandKind kind, double height) : Height(height), kind_(kind) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }

    QString Name;
    double Height;        // mm, before stretching
    bool Enabled = true;  // a disabled band does not print
    bool Stretch = true;  // grows with its stretching controls
    QColor Color;         // background; invalid: none
    report::Frame Frame;
    // Runs before the band prints, for each record: it may change controls, or
    // set `printBand` false to leave the band out this time.
    std::function<void(Band& band, bool& printBand)> BeforePrint;
    std::function<void(Band& band)> AfterPrint;

    Label& addLabel(double left, double top, double width, double height, const QString& caption,
                    const QFont& font = reportFont(), Qt::Alignment alignment = Qt::AlignLeft);
    // A label that takes the size of its text (AutoSize).
    Label& addLabel(double left, double top, const QString& caption, const QFont& font = reportFont());
    DataText& addDataText(double left, double top, double width, double height, db::DataSet& dataSet,
                          const QString& field, const QFont& font = reportFont(),
                          Qt::Alignment alignment = Qt::AlignLeft);
    Memo& addMemo(double left, double top, double width, double height, const QStringList& lines = {},
                  const QFont& font = reportFont(), Qt::Alignment alignment = Qt::AlignLeft);
    SysData& addSysData(double left, double top, double width, double height, SysDataKind data,
                        const QFont& font = reportFont(), Qt::Alignment alignment = Qt::AlignLeft);
    Image& addImage(double left, double top, double width, double height, const QImage& picture = {});
    Line& addHLine(double left, double top, double width, double penWidth = 0.2);
    Line& addVLine(double left, double top, double height, double penWidth = 0.2);
    Shape& addRect(double left, double top, double width, double height, double penWidth = 0.2);
    Bars& addBars(double left, double top, double width, double height,
                  std::vector<std::pair<double, double>> elements);

    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    Control* find(const QString& name) const;
    void remove(Control& control);
    // The right edge of the rightmost control, in mm (0 for an empty band).
    double rightmostEdge() const;

private:
    template <class T> T& add(double left, double top, double width, double height);
    std::vector<std::unique_ptr<Control>> controls_;
    BandKind kind_;
};

// A group of consecutive master records with the same key: its header prints
// before the first of them, its footer (if any) after the last, with the
// dataset still on that last record. Groups nest in the order they are added.
class Group {
public:
    explicit Group(double headerHeight);
    QString Expression;                // a field name of the report's dataset
    std::function<QVariant()> KeyFunction; // replaces Expression when set
    Band& header() { return *header_; }
    Band* footer() { return footer_.get(); }
    Band& addFooter(double height);

private:
    std::unique_ptr<Band> header_, footer_;
};

// Records of a second dataset under each master record: an optional header,
// one band per record, an optional footer. With no dataset the band prints
// once per master record.
class SubDetail {
public:
    SubDetail(double height, db::DataSet* dataSet);
    db::DataSet* DataSet;
    bool Enabled = true;
    bool PrintIfEmpty = false; // header and footer also for an empty dataset
    Band& detail() { return *detail_; }
    Band* header() { return header_.get(); }
    Band* footer() { return footer_.get(); }
    Band& addHeader(double height);
    Band& addFooter(double height);

private:
    std::unique_ptr<Band> detail_, header_, footer_;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString Title; // the print job's name and the report-title system text
    QPageSize PageSize{QPageSize::A4};
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF Margins{10, 10, 10, 10}; // mm: left, top, right, bottom
    db::DataSet* DataSet = nullptr;    // the master; none: the detail part prints once
    bool PrintIfEmpty = true;          // false: an empty dataset gives no pages at all
    bool PrintFirstPageHeader = true;
    bool PrintLastPageFooter = true;
    // Runs when the layout starts; `printReport` false gives no pages.
    std::function<void(Report& report, bool& printReport)> BeforePrint;

    // Title, page header, column header, detail, summary and page footer bands;
    // several of a kind print in the order they were added.
    Band& addBand(BandKind kind, double height);
    Group& addGroup(const QString& expression, double headerHeight);
    Group& addGroup(std::function<QVariant()> key, double headerHeight);
    SubDetail& addSubDetail(double height, db::DataSet* dataSet = nullptr);

    std::vector<Band*> bands(BandKind kind) const;
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }
    const std::vector<std::unique_ptr<SubDetail>>& subDetails() const { return subDetails_; }

    QSizeF pageSizeMm() const;   // as oriented
    double contentWidth() const; // the bands' width

    // Lays the report out page by page. The master dataset is walked from its
    // first record and left where it was.
    PageModel prepare(const QDateTime& printTime = QDateTime::currentDateTime());

private:
    std::vector<std::unique_ptr<Band>> bands_;
    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<std::unique_ptr<SubDetail>> subDetails_;
};

} // namespace korva::platform::report
