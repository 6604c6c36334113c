/*
 * Shows and edits the long text of one grid column in a pop-up under the cell. A single event
 * filter watches the grid, its viewport and, while it is open, the pop-up with its editor. Grid
 * keys and double clicks lead to Abre; Esc, Ctrl+Enter or the closing of the pop-up lead to fecha,
 * which writes the text back. A non-null popup_ means the pop-up is open, and both methods check
 * it before they act.
 */
#include "platform/ui/GridMemo.h"

#include "platform/db/Field.h"
#include "platform/ui/DBGrid.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace korva::platform::ui {

GridMemo::GridMemo(DBGrid* grid, int column, int width, int height)
    : QObject(grid), grid_(grid), column_(column), width_(width), height_(height)
{
    grid_->installEventFilter(this);
    // An item view receives its mouse events on the viewport and its keys on itself, so both need
    // the filter.
    grid_->viewport()->installEventFilter(this);
}

void GridMemo::Abre()
{
    db::Field* f = grid_->ColumnField(column_);
    if (!f || popup_) return;
    const QModelIndex atual = grid_->currentIndex();
    // With no current cell the pop-up is placed under row 0.
    const QRect celula = grid_->visualRect(grid_->model()->index(atual.isValid() ? atual.row() : 0, column_));
    auto* p = new QFrame(grid_, Qt::Popup);
    // Each opening builds a new frame, and closing deletes it together with its editor.
    p->setAttribute(Qt::WA_DeleteOnClose);
    p->setObjectName(QStringLiteral("GridMemoPopup"));
    p->setFrameShape(QFrame::Box);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(1, 1, 1, 1);
    texto_ = new QPlainTextEdit(p);
    texto_->setPlainText(f->AsString());
    const GridColumn* c = grid_->VisibleColumn(column_);
    texto_->setReadOnly(grid_->ReadOnly() || (c && c->ReadOnly));
    texto_->installEventFilter(this);
    p->installEventFilter(this);
    l->addWidget(texto_);
    p->resize(width_, height_);
    p->move(grid_->viewport()->mapToGlobal(celula.bottomLeft()));
    popup_ = p;
    p->show();
    texto_->setFocus(Qt::PopupFocusReason);
}

void GridMemo::fecha(bool grava)
{
    if (!popup_) return;
    QFrame* p = popup_;
    QPlainTextEdit* t = texto_;
    // Both pointers are cleared before close(), because close() sends a Close event back through
    // eventFilter; with popup_ still set, that event would enter fecha again and write the text
    // twice.
    popup_ = nullptr;
    texto_ = nullptr;
    if (grava && !t->isReadOnly()) grid_->WriteCell(column_, t->toPlainText(), true);
    p->close();
    grid_->setFocus(Qt::PopupFocusReason);
}

bool GridMemo::eventFilter(QObject* watched, QEvent* e)
{
    // The open pop-up takes the keys (Esc gives up, Ctrl+Enter keeps the text);
    // closed by a click elsewhere, it keeps the text.
    if (popup_ && (watched == texto_ || watched == popup_)) {
        // Esc is the pop-up's, not the window's shortcut.
        if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            // Accepting the override makes Qt deliver Esc as an ordinary key press, which the
            // branch below handles.
            e->accept();
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Escape) {
                fecha(false);
                return true;
            }
            // Enter without Ctrl falls through to the editor and starts a new line.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() & Qt::ControlModifier) {
                fecha(true);
                return true;
            }
        } else if (e->type() == QEvent::Close && watched == popup_) {
            fecha(true);
        }
        return false;
    }
    // The column's cell, or the grid before any cell was chosen.
    if (watched == grid_ && e->type() == QEvent::KeyPress && (grid_->SelectedIndex() == column_ || grid_->SelectedIndex() < 0)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F2 || (k->key() == Qt::Key_Down && k->modifiers() & Qt::AltModifier)) {
            Abre();
            return true;
        }
    }
    if (watched == grid_->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex i = grid_->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        if (i.isValid() && i.column() == column_) {
            // Abre places the pop-up by the current row, so the clicked cell must become current
            // first.
            grid_->setCurrentIndex(i);
            Abre();
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

} // namespace korva::platform::ui
