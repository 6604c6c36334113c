// The preview widget: paging, zoom, keys, and that it shows what prints.
#include "ReportFixtures.h"

#include "platform/report/Preview.h"
#include "platform/report/Render.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace korva::platform::report;
using namespace korva::report_tests;

namespace {

// Drives a real, shown preview widget over a 100-row list report that fills three pages, and
// checks paging, key handling, zoom and printing. Setup connects the two signals to recording
// lists before it hands over the pages, so the notice for the first page is recorded too. Tests
// then call the widget or send it key events and compare its state, its scroll bar and the
// recorded signals. The printer chooser is shared beyond the fixture, so teardown clears it before
// another test can run into it.
class ReportPreviewTest : public ::testing::Test {
protected:
    ListReport list{100};
    ReportPreview preview;
    std::vector<int> pagesSeen;
    QStringList statuses;

    void SetUp() override
    {
        QObject::connect(&preview, &ReportPreview::pageChanged, [this](int page) { pagesSeen.push_back(page); });
        QObject::connect(&preview, &ReportPreview::statusChanged, [this](const QString& s) { statuses << s; });
        preview.resize(500, 400);
        preview.show();
        preview.setPages(list.report.prepare(fixedTime()));
        QApplication::processEvents();
    }
    void TearDown() override { setPrinterChooser({}); }

    QScrollBar* bar() { return preview.findChild<QScrollArea*>()->verticalScrollBar(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&preview, &event);
    }
};

TEST_F(ReportPreviewTest, PagesForwardAndBackWithinTheReport)
{
    EXPECT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.statusText(), QStringLiteral("Página 1 de 3"));
    preview.nextPage();
    preview.lastPage();
    preview.nextPage(); // already the last
    preview.priorPage();
    preview.firstPage();
    preview.priorPage(); // already the first
    // Page 9 is past the end and lands on page 3.
    preview.setCurrentPage(9);
    EXPECT_EQ(preview.currentPage(), 3);
    // The leading 1 comes from setPages in SetUp. The two calls made at an edge add nothing: a
    // signal goes out only when the page changes.
    EXPECT_EQ(pagesSeen, (std::vector<int>{1, 2, 3, 2, 1, 3}));
    EXPECT_EQ(statuses.back(), QStringLiteral("Página 3 de 3"));
}

TEST_F(ReportPreviewTest, KeysScrollAndTurnPagesAtTheEdges)
{
    preview.setZoomPercent(100);
    // Lets the layout settle so that the scroll bar has its range for the new zoom.
    QApplication::processEvents();
    ASSERT_GT(bar()->maximum(), 0); // the paper is taller than the window

    press(Qt::Key_Down);
    EXPECT_EQ(bar()->value(), bar()->singleStep());
    press(Qt::Key_PageDown);
    // One step from Key_Down plus ten from Key_PageDown.
    EXPECT_EQ(bar()->value(), 11 * bar()->singleStep());
    press(Qt::Key_End);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    press(Qt::Key_PageDown); // at the bottom: the next page, from its top
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(bar()->value(), 0);
    press(Qt::Key_PageUp); // at the top: the previous page, at its bottom
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    press(Qt::Key_Home);
    EXPECT_EQ(bar()->value(), 0);
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(preview.currentPage(), 3);
    // Called directly to see the return value: true for a key the preview acts on, false for one
    // it leaves alone, such as A below.
    EXPECT_TRUE(preview.handleKey(Qt::Key_Home, Qt::ControlModifier));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_FALSE(preview.handleKey(Qt::Key_A, Qt::NoModifier));
}

TEST_F(ReportPreviewTest, ZoomFitsThePageOrShowsItsOwnSize)
{
    const int viewport = preview.findChild<QScrollArea*>()->viewport()->width();
    preview.setZoomMode(ReportPreview::ZoomMode::PageWidth);
    EXPECT_LE(preview.shownImage().width(), viewport);
    EXPECT_GT(preview.shownImage().width(), viewport - 40);

    preview.setZoomMode(ReportPreview::ZoomMode::WholePage);
    // Measured after the mode change, since a scroll bar coming or going alters the viewport.
    const int height = preview.findChild<QScrollArea*>()->viewport()->height();
    EXPECT_LE(preview.shownImage().height(), height);
    EXPECT_GT(preview.shownImage().height(), height - 40);

    preview.setZoomPercent(50);
    EXPECT_EQ(preview.zoomMode(), ReportPreview::ZoomMode::Percent);
    EXPECT_EQ(preview.zoomPercent(), 50);
    // A4 is 210 mm wide: at 96 dpi that is 793.7 pixels, so 397 at half size.
    EXPECT_EQ(preview.shownImage().width(), qRound(210 * preview.logicalDpiX() / 25.4 / 2));
}

TEST_F(ReportPreviewTest, ShowsAndPrintsTheSamePages)
{
    preview.setZoomPercent(75);
    preview.setCurrentPage(2);
    // Zoom acts as a change of resolution: 96 dpi at 75% gives 72. The images must match pixel for
    // pixel, so the preview has to render at exactly this value.
    const double dpi = preview.logicalDpiX() * 0.75;
    EXPECT_EQ(preview.shownImage(), pageImage(preview.pages().pages[1], dpi));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("previa.pdf"));
    // Takes the place of the print dialog; returning true means the user accepted. It holds pdf by
    // reference, so it must not be called once this test has ended.
    setPrinterChooser([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    EXPECT_TRUE(preview.print());
    // All three pages are printed, although page 2 is the one on show.
    EXPECT_EQ(pdfPages(pdf), 3);
}

} // namespace
