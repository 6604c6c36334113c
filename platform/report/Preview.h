#pragma once

// A page viewer for a laid-out report: one page at a time, scrolled, zoomed and
// paged with the keyboard and the mouse. The preview form adds its buttons and
// page-number edit around it; printing prints the very pages it shows.

#include "platform/report/PageModel.h"

#include <QWidget>

class QLabel;
class QScrollArea;

namespace korva::platform::report {

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    explicit ReportPreview(QWidget* parent = nullptr);

    void setPages(PageModel pages); // shows the first page
    const PageModel& pages() const { return pages_; }
    int pageCount() const { return pages_.pageCount(); }
    int currentPage() const { return current_; } // 1-based; 0 without pages

    void setCurrentPage(int page); // kept inside 1..pageCount
    void firstPage() { setCurrentPage(1); }
    void priorPage() { setCurrentPage(current_ - 1); }
    void nextPage() { setCurrentPage(current_ + 1); }
    void lastPage() { setCurrentPage(pageCount()); }

    void setZoomMode(ZoomMode mode); // page width or whole page follow the window's size
    void setZoomPercent(int percent); // 100: the paper's own size on the screen
    ZoomMode zoomMode() const { return mode_; }
    int zoomPercent() const; // as shown now, also in the fitting modes

    // The viewer's keys: Page Up/Down scroll ten steps, or at the top/bottom go
    // to the previous page's bottom or the next page's top; Ctrl+Home/Ctrl+End
    // first and last page; Home/End top and bottom of the page; arrows one step.
    // The preview form sends it the keys of its page-number edit. True when used.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    QString statusText() const; // "Página x de y"
    // The printer dialog, then the same pages; false when cancelled.
    bool print();

    // The picture shown now (tests compare it with the page's rendering).
    QImage shownImage() const;

Q_SIGNALS:
    void pageChanged(int page);
    void statusChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double scale() const; // screen pixels per mm
    void refresh();
    void scrollSteps(int steps);

    PageModel pages_;
    int current_ = 0;
    ZoomMode mode_ = ZoomMode::PageWidth;
    int percent_ = 100;
    QScrollArea* area_;
    QLabel* view_;
    QImage shown_;
};

} // namespace korva::platform::report
