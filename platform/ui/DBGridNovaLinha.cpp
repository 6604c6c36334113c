// The grid's new-item row and its cell walk.
#include "platform/ui/DBGrid.h"

#include "platform/db/DataSet.h"
#include "platform/ui/Exceptions.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>

namespace korva::platform::ui {

// Creates the button once and reuses it, so a later call with another text changes only the
// caption and adds no second click handler. Empty text removes the row, after which NewItemRow()
// returns an empty string.
void DBGrid::SetNewItemRow(const QString& text)
{
    if (text.isEmpty()) {
        delete newItemRow_;
        // Cleared before updateGeometries(), which tests the pointer to decide whether the bottom
        // margin is still needed.
        newItemRow_ = nullptr;
        updateGeometries();
        return;
    }
    if (!newItemRow_) {
        newItemRow_ = new QPushButton(this);
        newItemRow_->setObjectName(objectName() + QStringLiteral("_NovaLinha"));
        newItemRow_->setFlat(true);
        newItemRow_->setFocusPolicy(Qt::NoFocus);
        newItemRow_->setCursor(Qt::PointingHandCursor);
        newItemRow_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 18px; color: palette(mid);"
                                                  " font-style: italic; border-top: 1px solid palette(midlight); }"));
        connect(newItemRow_, &QPushButton::clicked, this, [this] {
            guarded([this] {
                if (OnNewItemRow) {
                    OnNewItemRow(this);
                    return;
                }
                db::DataSource* ds = DataSource();
                if (!ds || !ds->dataSet() || !ds->dataSet()->Active()) return;
                setFocus();
                ds->dataSet()->Append();
                // The append comes first, so that the current cell is looked up in the new row;
                // the column is then set to the first, and the editor opens only when the grid has
                // a current cell.
                SetSelectedIndex(0);
                if (currentIndex().isValid()) edit(currentIndex());
            });
        });
    }
    newItemRow_->setText(text);
    updateGeometries();
}

void DBGrid::SetPostOnExit(bool on)
{
    if (on == postOnExit_) return;
    postOnExit_ = on;
    if (!on) return;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A null `old` or `now` means focus came from or went to another application, and a
        // different window() means a dialog or another form: in those cases the row stays in edit.
        if (!postOnExit_ || !old || !now || now->window() != window()) return;
        // Cell editors are descendants of the grid, so moving between the grid and its own editor
        // is no exit.
        if (!(old == this || isAncestorOf(old)) || now == this || isAncestorOf(now)) return;
        db::DataSource* ds = DataSource();
        db::DataSet* d = ds ? ds->dataSet() : nullptr;
        if (!d || !d->Active()) return;
        if (d->State() != db::DataSetState::Edit && d->State() != db::DataSetState::Insert) return;
        guarded([d] { d->CheckBrowseMode(); });
    });
}

QString DBGrid::NewItemRow() const { return newItemRow_ ? newItemRow_->text() : QString(); }

void DBGrid::SetCellNavigation(bool on)
{
    cellNavigation_ = on;
    setTabKeyNavigation(on);
}

void DBGrid::placeNewItemRow()
{
    if (!newItemRow_) return;
    const bool shown = !readOnly_ && isEnabled();
    newItemRow_->setVisible(shown);
    if (!shown) return;
    const QRect v = viewport()->geometry();
    // QRect::bottom() is the last row inside the rectangle: a viewport with top 24 and height 176
    // has bottom 199, and the button starts at 200. Its height equals the margin reserved by
    // updateGeometries().
    newItemRow_->setGeometry(v.left(), v.bottom() + 1, v.width(), verticalHeader()->defaultSectionSize());
}

void DBGrid::updateGeometries()
{
    Control<QTableView>::updateGeometries();
    // The row takes the room under the viewport, above the scroll bar.
    const QMargins m = viewportMargins();
    // The same condition as in placeNewItemRow(), so room is reserved exactly when the button is
    // shown. The base call goes first because it sets the margins for the headers; its left, top
    // and right values are kept.
    const int bottom = newItemRow_ && !readOnly_ && isEnabled() ? verticalHeader()->defaultSectionSize() : 0;
    if (m.bottom() != bottom) setViewportMargins(m.left(), m.top(), m.right(), bottom);
    placeNewItemRow();
}

void DBGrid::changeEvent(QEvent* e)
{
    Control<QTableView>::changeEvent(e);
    // Being enabled is part of the row's condition, so the margin and the button are worked out
    // again when it changes.
    if (e->type() == QEvent::EnabledChange) updateGeometries();
}

} // namespace korva::platform::ui
