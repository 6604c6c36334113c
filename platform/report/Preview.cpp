/*
 * Shows one page of a laid-out report as a picture in a scroll area and turns keys into scrolling
 * and paging. Page changes go through setCurrentPage, which redraws, scrolls to the top and then
 * emits the signals. Page and zoom changes, and resizes in the fitting modes, end in refresh,
 * which takes the pixels per mm from scale and has pageImage draw the page anew. Page numbers
 * count from 1, and 0 means there are no pages.
 */
#include "platform/report/Preview.h"

#include "platform/report/Render.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace korva::platform::report {

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent), area_(new QScrollArea(this)), view_(new QLabel)
{
    view_->setAlignment(Qt::AlignCenter);
    view_->setMargin(8);
    area_->setWidget(view_);
    area_->setWidgetResizable(true);
    area_->setAlignment(Qt::AlignCenter);
    area_->setBackgroundRole(QPalette::Dark);
    area_->setFocusPolicy(Qt::NoFocus); // the keys are the preview's
    area_->verticalScrollBar()->setSingleStep(20);
    area_->horizontalScrollBar()->setSingleStep(20);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
    setFocusPolicy(Qt::StrongFocus);
}

void ReportPreview::setPages(PageModel pages)
{
    pages_ = std::move(pages);
    // With 0 here the next call cannot take page 1 for the page already shown, so new pages are
    // drawn even when page 1 was current. Without pages that call returns at once, and refresh has
    // to clear the old picture.
    current_ = 0;
    setCurrentPage(1);
    if (pages_.isEmpty()) refresh();
}

void ReportPreview::setCurrentPage(int page)
{
    if (pages_.isEmpty()) return;
    page = std::clamp(page, 1, pageCount());
    if (page == current_) return;
    current_ = page;
    refresh();
    area_->verticalScrollBar()->setValue(0);
    Q_EMIT pageChanged(current_);
    Q_EMIT statusChanged(statusText());
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    mode_ = mode;
    refresh();
}

void ReportPreview::setZoomPercent(int percent)
{
    percent_ = std::clamp(percent, 5, 800);
    mode_ = ZoomMode::Percent;
    refresh();
}

double ReportPreview::scale() const
{
    const double normal = logicalDpiX() / 25.4; // the paper's size on the screen
    if (pages_.isEmpty() || current_ < 1) return normal;
    const QSizeF paper = pages_.pages[size_t(current_ - 1)].size;
    // Room for the label's margin on both sides and 4 pixels more: 2 * 8 + 4 = 20. A viewport 860
    // pixels wide leaves 840, which for paper 210 mm wide gives 4 pixels per mm. The floor of 50
    // keeps the scale positive in a tiny window.
    const int margin = 2 * view_->margin() + 4;
    const double width = std::max(50, area_->viewport()->width() - margin);
    const double height = std::max(50, area_->viewport()->height() - margin);
    switch (mode_) {
    case ZoomMode::PageWidth: return width / paper.width();
    case ZoomMode::WholePage: return std::min(width / paper.width(), height / paper.height());
    case ZoomMode::Percent: break;
    }
    return normal * percent_ / 100.0;
}

int ReportPreview::zoomPercent() const { return int(std::lround(scale() / (logicalDpiX() / 25.4) * 100)); }

void ReportPreview::refresh()
{
    if (pages_.isEmpty() || current_ < 1) {
        shown_ = QImage();
        view_->clear();
        return;
    }
    // pageImage wants dots per inch, so the pixels per mm are multiplied by 25.4: 4 becomes 101.6.
    shown_ = pageImage(pages_.pages[size_t(current_ - 1)], scale() * 25.4);
    view_->setPixmap(QPixmap::fromImage(shown_));
}

QImage ReportPreview::shownImage() const { return shown_; }

QString ReportPreview::statusText() const
{
    return QStringLiteral("Página %1 de %2").arg(current_).arg(pageCount());
}

bool ReportPreview::print() { return printWithDialog(pages_, this); }

void ReportPreview::scrollSteps(int steps)
{
    QScrollBar* bar = area_->verticalScrollBar();
    bar->setValue(bar->value() + steps * bar->singleStep());
}

bool ReportPreview::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    QScrollBar* bar = area_->verticalScrollBar();
    const bool control = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_PageUp:
        if (bar->value() > bar->minimum() || current_ <= 1) {
            scrollSteps(-10);
        } else {
            // priorPage leaves the bar at the top, so the move to the bottom has to come after it.
            priorPage();
            bar->setValue(bar->maximum());
        }
        return true;
    case Qt::Key_PageDown:
        if (bar->value() < bar->maximum() || current_ >= pageCount()) scrollSteps(10);
        else nextPage(); // shows its top
        return true;
    case Qt::Key_Home:
        if (control) firstPage();
        bar->setValue(bar->minimum());
        return true;
    case Qt::Key_End:
        if (control) lastPage();
        // Set even after lastPage, which does not scroll when the last page is already shown; with
        // Ctrl the view ends at that page's top.
        bar->setValue(control ? bar->minimum() : bar->maximum());
        return true;
    case Qt::Key_Up: scrollSteps(-1); return true;
    case Qt::Key_Down: scrollSteps(1); return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QScrollBar* h = area_->horizontalScrollBar();
        h->setValue(h->value() + (key == Qt::Key_Left ? -1 : 1) * h->singleStep());
        return true;
    }
    default: return false;
    }
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A fixed percentage does not depend on the viewport, so only the fitting modes need a new
    // picture.
    if (mode_ != ZoomMode::Percent) refresh();
}

} // namespace korva::platform::report
