// The PDF of a list report of 1 000 rows, as a browse form prints its grid:
// logo, title, silver column header, seven columns, footer with issue date and
// page number. Prints the median of five runs of layout and PDF writing.
//   korva-bench-report [rows] [file.pdf]
#include "bench/support/Medicao.h"
#include "platform/core/TimeZone.h"
#include "platform/db/DataSet.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace korva::platform;
using namespace korva::platform::report;

namespace {

// Builds the rows the report walks later, from the row number alone, so two runs with the same
// count lay out the same text. Fields are declared first, then the set is opened, then rows are
// appended and posted one by one. A count of zero or less leaves the set open with no rows.
void fill(db::DataSet& ds, int rows)
{
    using db::FieldType;
    ds.AddField(QStringLiteral("CODIGO"), FieldType::Integer);
    ds.AddField(QStringLiteral("NOME"), FieldType::String, 60);
    ds.AddField(QStringLiteral("UNIDADE"), FieldType::String, 3);
    ds.AddField(QStringLiteral("FAMILIA"), FieldType::String, 30);
    ds.AddField(QStringLiteral("ESTOQUE"), FieldType::Float).DisplayFormat = QStringLiteral("#,##0.000");
    ds.AddField(QStringLiteral("PRECO"), FieldType::Float).DisplayFormat = QStringLiteral("#,##0.00");
    ds.AddField(QStringLiteral("CADASTRO"), FieldType::Date);
    ds.Open();
    const QStringList families = {QStringLiteral("Bovinos"), QStringLiteral("Suínos"), QStringLiteral("Embalagens"),
                                  QStringLiteral("Condimentos"), QStringLiteral("Material de limpeza")};
    for (int i = 1; i <= rows; ++i) {
        ds.Append();
        ds.SetFieldValue(QStringLiteral("CODIGO"), 10000 + i);
        // The package size cycles from 1 to 25: row 24 gets 25 kg and row 25 starts again at 1 kg.
        ds.SetFieldValue(QStringLiteral("NOME"), QStringLiteral("Material de compra número %1 - embalagem %2 kg").arg(i).arg(i % 25 + 1));
        ds.SetFieldValue(QStringLiteral("UNIDADE"), i % 3 ? QStringLiteral("KG") : QStringLiteral("UN"));
        ds.SetFieldValue(QStringLiteral("FAMILIA"), families[i % families.size()]);
        ds.SetFieldValue(QStringLiteral("ESTOQUE"), i * 13.125);
        ds.SetFieldValue(QStringLiteral("PRECO"), 1.99 + i * 0.37);
        // Dates repeat every 400 rows: row 1 gets 2 January 2025, row 399 gets 4 February 2026 and
        // row 400 is back at 1 January 2025.
        ds.SetFieldValue(QStringLiteral("CADASTRO"), QDate(2025, 1, 1).addDays(i % 400));
        ds.Post();
    }
    ds.First();
}

QImage logo()
{
    QImage image(300, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, 90, 90, QColor(150, 20, 30));
    p.setPen(QColor(150, 20, 30));
    QFont font = reportFont(40, true);
    // A pixel size replaces the point size asked for above, so the letters keep the same height in
    // the 90-pixel image whatever its resolution.
    font.setPixelSize(48);
    p.setFont(font);
    p.drawText(QRect(100, 0, 200, 90), Qt::AlignVCenter, QStringLiteral("Korva"));
    return image;
}

// The report keeps a pointer to the data set, so `ds` must outlive `r`. It must also be filled
// already, because the summary text takes its record count here, once.
void build(Report& r, db::DataSet& ds)
{
    r.Title = QStringLiteral("Relação de Materiais");
    r.DataSet = &ds;

    Band& header = r.addBand(BandKind::PageHeader, 17);
    Image& image = header.addImage(0, 0, 40, 12, logo());
    // The 300 × 90 image and the 40 × 12 box share the ratio 10:3, so the logo fills its box
    // without distortion.
    image.Stretch = image.KeepAspect = true;
    header.addLabel(50, 3, 140, 7, QStringLiteral("Relação de Materiais"), reportFont(14, true), Qt::AlignRight);
    header.addHLine(0, 15, 190, 0.4);

    struct Column {
        QString caption, field;
        double width;
        Qt::Alignment alignment;
    };
    const std::vector<Column> columns = {
        {QStringLiteral("Código"), QStringLiteral("CODIGO"), 14, Qt::AlignRight},
        {QStringLiteral("Nome"), QStringLiteral("NOME"), 68, Qt::AlignLeft},
        {QStringLiteral("Un."), QStringLiteral("UNIDADE"), 8, Qt::AlignLeft},
        {QStringLiteral("Família"), QStringLiteral("FAMILIA"), 28, Qt::AlignLeft},
        {QStringLiteral("Estoque"), QStringLiteral("ESTOQUE"), 20, Qt::AlignRight},
        {QStringLiteral("Preço"), QStringLiteral("PRECO"), 16, Qt::AlignRight},
        {QStringLiteral("Cadastro"), QStringLiteral("CADASTRO"), 16, Qt::AlignRight},
    };
    Band& titles = r.addBand(BandKind::ColumnHeader, 5.5);
    titles.Color = QColor(192, 192, 192);
    Band& detail = r.addBand(BandKind::Detail, 4.5);
    // Captions and data share this running position, which keeps them aligned. With 2 mm gaps the
    // columns start at 1, 17, 87, 97, 127, 149 and 167, and the last ends at 183, inside the 190
    // mm rules.
    double left = 1;
    for (const Column& c : columns) {
        titles.addLabel(left, 1, c.width, 4, c.caption, reportFont(8, true), c.alignment);
        detail.addDataText(left, 0.6, c.width, 3.8, ds, c.field, reportFont(8), c.alignment);
        left += c.width + 2;
    }
    detail.addHLine(0, 4.4, 190, 0.1).Color = QColor(210, 210, 210);

    Band& summary = r.addBand(BandKind::Summary, 8);
    summary.addHLine(0, 1, 190, 0.3);
    summary.addLabel(1, 2.5, 100, 4, QStringLiteral("Total de materiais: %1").arg(ds.RecordCount()), reportFont(8, true));

    Band& footer = r.addBand(BandKind::PageFooter, 8);
    footer.addHLine(0, 1, 190, 0.3);
    footer.addLabel(0, 2.5, 80, 4, QStringLiteral("Korva - Compras de Reposição"), reportFont(7));
    footer.addLabel(110, 2.5, QStringLiteral("Emissão:"), reportFont(7, true));
    footer.addSysData(122, 2.5, 30, 4, SysDataKind::DateTime, reportFont(7));
    footer.addSysData(160, 2.5, 30, 4, SysDataKind::PageOfPages, reportFont(7), Qt::AlignRight);
}

} // namespace

int main(int argc, char** argv)
{
    korva::platform::PinLocalTimeZone();
    // Qt reads this variable while the application object is constructed, so it has to be set
    // before that. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number converts to 0 and gives a report without rows.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::temp().filePath(QStringLiteral("korva-bench-report.pdf"));

    db::DataSet ds;
    fill(ds, rows);
    Report report;
    build(report, ds);

    std::vector<double> layoutMs, pdfMs, totalMs;
    int pages = 0;
    // Six passes with the first one dropped leave the five samples behind each median.
    for (int run = 0; run < 6; ++run) {
        QElapsedTimer timer;
        timer.start();
        const PageModel model = report.prepare();
        const double laid = double(timer.nsecsElapsed()) / 1e6;
        writePdf(model, file);
        // The timer is not restarted after layout, so this is the sum of both steps and the PDF
        // share is the difference.
        const double total = double(timer.nsecsElapsed()) / 1e6;
        pages = model.pageCount();
        if (run == 0) continue; // fonts and caches warm up
        layoutMs.push_back(laid);
        pdfMs.push_back(total - laid);
        totalMs.push_back(total);
    }
    std::printf("list report: %d rows, %d pages, %lld bytes -> %s\n", rows, pages,
                static_cast<long long>(QFileInfo(file).size()), qPrintable(file));
    // Layout and PDF together, for 1 000 rows.
    constexpr double alvoMs = 100;
    // Each median is taken on its own list, so the layout and PDF figures need not add up to the
    // total.
    const double total = korva::bench::mediana(totalMs);
    std::printf("layout %.1f ms, PDF %.1f ms, total %.1f ms (median of 5; target <= %.0f ms)%s\n", korva::bench::mediana(layoutMs),
                korva::bench::mediana(pdfMs), total, alvoMs, total > alvoMs ? "  ABOVE TARGET" : "");
    // Missing the time target only adds a mark to the printed line; the exit code becomes 1 for no
    // pages or for an empty or absent file.
    if (pages <= 0 || QFileInfo(file).size() <= 0) {
        std::printf("FAILED: no PDF written\n");
        return 1;
    }
    return 0;
}
