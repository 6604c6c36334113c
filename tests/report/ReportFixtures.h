/*
 * Builds small in-memory datasets and a ready-made list report, and reads printed PDFs back
 * through the poppler command line tools. Rows go into a dataset through materials() or
 * numbered(), ListReport binds its bands to such a dataset, and the pdf functions run a tool on
 * the finished file and pick its text apart. Those functions share runTool(), which records a
 * failed run as a test failure and still returns what it got, so the parsers then yield zeros or
 * empty lists instead of stopping the test.
 */
#pragma once

// Memory datasets and the poppler tools the report tests read PDFs with.
#include "platform/db/DataSet.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace korva::report_tests {

using platform::db::DataSet;
using platform::db::FieldType;

struct Row {
    int codigo;
    QString nome;
    QString familia;
    double preco;
};

// CODIGO, NOME, FAMILIA, PRECO ("#,##0.00"), on the first row.
inline std::unique_ptr<DataSet> materials(const std::vector<Row>& rows)
{
    // The fields must be added before Open(), and each record goes through Append, values, Post.
    // The final First() matters because appending leaves the cursor on the last row.
    auto ds = std::make_unique<DataSet>();
    ds->Name = QStringLiteral("Q_Material");
    ds->AddField(QStringLiteral("CODIGO"), FieldType::Integer);
    ds->AddField(QStringLiteral("NOME"), FieldType::String, 60);
    ds->AddField(QStringLiteral("FAMILIA"), FieldType::String, 20);
    ds->AddField(QStringLiteral("PRECO"), FieldType::Float).DisplayFormat = QStringLiteral("#,##0.00");
    ds->Open();
    for (const Row& r : rows) {
        ds->Append();
        ds->SetFieldValue(QStringLiteral("CODIGO"), r.codigo);
        ds->SetFieldValue(QStringLiteral("NOME"), r.nome);
        ds->SetFieldValue(QStringLiteral("FAMILIA"), r.familia);
        ds->SetFieldValue(QStringLiteral("PRECO"), r.preco);
        ds->Post();
    }
    ds->First();
    return ds;
}

inline std::unique_ptr<DataSet> numbered(int count)
{
    std::vector<Row> rows;
    // Rows are numbered from 1 and change family every ten: the integer division puts 1 to 10 in
    // F0 and 11 to 20 in F1. Row 7 is "Material 7", F0, at 10.5.
    for (int i = 1; i <= count; ++i)
        rows.push_back({i, QStringLiteral("Material %1").arg(i), QStringLiteral("F%1").arg((i - 1) / 10), i * 1.5});
    return materials(rows);
}

// Runs a poppler tool; fails the test when it does not end well.
inline QByteArray runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // EXPECT and not ASSERT, because gtest's fatal checks need a function returning void. A tool
    // that cannot be started fails here too, since waitForFinished() then returns false.
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

inline QString pdfInfo(const QString& pdf) { return QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf})); }

inline int pdfPages(const QString& pdf)
{
    // Without a match the captured text is null and toInt() gives 0, so unreadable output shows up
    // as 0 pages.
    static const QRegularExpression re(QStringLiteral(R"(Pages:\s+(\d+))"));
    return re.match(pdfInfo(pdf)).captured(1).toInt();
}

// The first page's size in points.
inline QSizeF pdfPageSize(const QString& pdf)
{
    static const QRegularExpression re(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    const auto m = re.match(pdfInfo(pdf));
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// A word of `pdftotext -bbox`, in mm from the page's top left.
struct Word {
    int page;
    QString text;
    double xMin, yMin, xMax, yMax;
};

inline std::vector<Word> pdfWords(const QString& pdf)
{
    // The "-" sends the result to standard output, where runTool() collects it, so no extra file
    // is left behind.
    const QString html = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    std::vector<Word> words;
    int page = 0;
    // One pattern matches both page starts and words, so the matches come in document order and
    // every word belongs to the last page counted before it.
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    // The tool reports points, 72 to the inch: 72 points become 25.4 mm.
    constexpr double mm = 25.4 / 72;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.push_back({page, m.captured(5), m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                         m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm});
    }
    return words;
}

// Finds the first word equal to the text, case included; page 0 searches every page. The pointer
// refers into the caller's vector and dies with it; null means not found.
inline const Word* findWord(const std::vector<Word>& words, const QString& text, int page = 0)
{
    for (const Word& w : words)
        if (w.text == text && (page == 0 || w.page == page)) return &w;
    return nullptr;
}

} // namespace korva::report_tests

#include "platform/report/Report.h"

namespace korva::report_tests {

// The list every test prints: A4 portrait, 10 mm margins; page header 15 mm,
// column header 6 mm (silver), detail 5 mm, summary 10 mm, page footer 8 mm.
// The body runs from 31 mm to 279 mm: 49 rows a page.
struct ListReport {
    // Declared before the report so that it is destroyed after it: the report and its data texts
    // refer to this dataset.
    std::unique_ptr<DataSet> data;
    platform::report::Report report;
    // Counts printed detail rows for the summary text. Nothing here sets it back to 0.
    int summaryCount = 0;

    explicit ListReport(int rows) : data(numbered(rows))
    {
        using namespace platform::report;
        report.Title = QStringLiteral("Relação de Materiais");
        report.DataSet = data.get();

        Band& header = report.addBand(BandKind::PageHeader, 15);
        header.addLabel(0, 0, 190, 7, QStringLiteral("Relação de Materiais"), reportFont(12, true), Qt::AlignRight).Name =
            QStringLiteral("Titulo");
        header.addHLine(0, 14, 190, 0.3);

        Band& columns = report.addBand(BandKind::ColumnHeader, 6);
        columns.Color = QColor(192, 192, 192);
        columns.addLabel(0, 1, 20, 4, QStringLiteral("Código"), reportFont(9, true));
        columns.addLabel(30, 1, 100, 4, QStringLiteral("Nome"), reportFont(9, true));
        columns.addLabel(140, 1, 40, 4, QStringLiteral("Preço"), reportFont(9, true), Qt::AlignRight);

        // The row count follows from the heights: the body starts at 10 + 15 + 6 = 31 and ends at
        // 297 - 10 - 8 = 279, and 248 / 5 gives 49 whole rows.
        Band& detail = report.addBand(BandKind::Detail, 5);
        detail.addDataText(0, 0.5, 20, 4, *data, QStringLiteral("CODIGO"), reportFont(9)).Name = QStringLiteral("Codigo");
        detail.addDataText(30, 0.5, 100, 4, *data, QStringLiteral("NOME"), reportFont(9)).Name = QStringLiteral("Nome");
        detail.addDataText(140, 0.5, 40, 4, *data, QStringLiteral("PRECO"), reportFont(9), Qt::AlignRight).Name =
            QStringLiteral("Preco");
        // The handlers keep this object's address, so a ListReport must stay where it was built.
        detail.AfterPrint = [this](Band&) { ++summaryCount; };

        Band& summary = report.addBand(BandKind::Summary, 10);
        Label& total = summary.addLabel(0, 2, 100, 5, QString(), reportFont(9, true));
        total.Name = QStringLiteral("Total");
        // The caption is set just before the band prints, when the detail rows have been counted;
        // set in the constructor it would read 0.
        summary.BeforePrint = [this, &total](Band&, bool&) { total.Caption = QStringLiteral("Itens: %1").arg(summaryCount); };

        Band& footer = report.addBand(BandKind::PageFooter, 8);
        footer.addHLine(0, 0, 190);
        footer.addSysData(0, 2, 60, 4, SysDataKind::DateTime, reportFont(8)).Name = QStringLiteral("Emissao");
        footer.addSysData(140, 2, 50, 4, SysDataKind::PageOfPages, reportFont(8), Qt::AlignRight).Name =
            QStringLiteral("Pagina");
    }
};

// A constant moment makes printed times the same in each run. Its day is above 12, so swapping day
// and month would show.
inline QDateTime fixedTime() { return QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5)); }

} // namespace korva::report_tests
