/*
 * Adds check-box columns and multi-row selection to a grid that already exists. A delegate draws
 * the box and turns a left click or Space into a cell write through the grid. It stores no tick of
 * its own: each paint compares the model's value with the checked text again. Selected rows come
 * back as record numbers, which start at 1 where model rows start at 0.
 */
#include "platform/ui/GridColumns.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Exceptions.h"

#include <QApplication>
#include <algorithm>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace korva::platform::ui {

namespace {

class CheckDelegate : public QStyledItemDelegate {
public:
    CheckDelegate(DBGrid& g, QString on, QString off) : QStyledItemDelegate(&g), grid_(g), on_(std::move(on)), off_(std::move(off)) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // Without this the stored value itself, such as "S", would be drawn beneath the box.
        o.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        QStyleOptionButton box;
        // The style supplies the size of the indicator; the next line centres it in the cell.
        box.rect = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, o.widget);
        box.rect.moveCenter(option.rect.center());
        box.state = QStyle::State_Enabled | (checked(index) ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, o.widget);
    }
    bool editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex& index) override
    {
        const bool click = e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
        const bool key = e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space;
        if (!click && !key) return e->type() == QEvent::MouseButtonDblClick; // no text editor on double click
        // A refused tick still counts as handled, so the event goes no further.
        if (grid_.ReadOnly() || !(index.flags() & Qt::ItemIsEditable)) return true;
        // A value that is not the checked text counts as unchecked, so a null or unexpected one
        // becomes checked on the first click.
        grid_.WriteCell(index.column(), checked(index) ? off_ : on_, false);
        return true;
    }
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
    bool checked(const QModelIndex& index) const
    {
        db::Field* f = grid_.ColumnField(index.column());
        if (!f) return false;
        // The row drawn may not be the current one: read it from the model.
        return index.data(Qt::EditRole).toString() == on_ || index.data(Qt::DisplayRole).toString() == on_;
    }
    DBGrid& grid_;
    QString on_, off_;
};

} // namespace

void CheckColumn(DBGrid& grid, int column, const QString& checked, const QString& unchecked)
{
    // The view does not own its delegates; the constructor makes the grid the parent, which
    // deletes it.
    grid.setItemDelegateForColumn(column, new CheckDelegate(grid, checked, unchecked));
}

void SetMultiSelect(DBGrid& grid, bool multi)
{
    grid.setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> SelectedRecords(const DBGrid& grid)
{
    QList<int> rows;
    // The selection holds one index per cell, so a row with three selected cells appears three
    // times and is kept once. Rows 4 and 0 give records 5 and 1, sorted to 1 and 5.
    for (const QModelIndex& i : grid.selectionModel()->selectedIndexes())
        if (!rows.contains(i.row() + 1)) rows << i.row() + 1;
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace korva::platform::ui
