#include "platform/ui/DBGrid.h"

#include "platform/db/DataSet.h"

#include <QBrush>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace korva::platform::ui {

namespace {

// Cell edits go through the field's text, so formats and checks apply.
class FieldDelegate : public QStyledItemDelegate {
public:
    FieldDelegate(DBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return;
        db::Field* f = grid_.ColumnField(index.column());
        if (!f) return;
        const QString text = line->text();
        guarded([&] {
            db::DataSource* ds = grid_.DataSource();
            if (!ds || !ds->Edit()) return;
            f->SetText(text);
        });
    }

private:
    DBGrid& grid_;
};

class EditableModel : public db::DataSetModel {
public:
    using DataSetModel::DataSetModel;
    bool readOnly = false;
    QList<GridColumn>* columns = nullptr;
    const DBGrid* grid = nullptr;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role == Qt::ForegroundRole || role == Qt::BackgroundRole) && index.isValid() && grid && grid->OnRowColors) {
            const RowColors c = grid->RowColorsAt(index.row());
            const QColor& color = role == Qt::ForegroundRole ? c.Text : c.Background;
            return color.isValid() ? QVariant(QBrush(color)) : QVariant();
        }
        return DataSetModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = DataSetModel::flags(index);
        db::Field* field = fieldAt(index.column());
        const bool columnReadOnly = columns && index.column() < columns->size() && columnAt(index.column()).ReadOnly;
        if (!readOnly && field && !field->ReadOnly && !field->Calculated() && !columnReadOnly && field->dataSet().CanModify())
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex&, const QVariant&, int) override { return true; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && columns) {
            const GridColumn c = columnAt(section);
            if (!c.Title.isEmpty()) return c.Title;
        }
        return DataSetModel::headerData(section, o, role);
    }

    GridColumn columnAt(int visibleIndex) const
    {
        int n = -1;
        for (const GridColumn& c : *columns)
            if (c.Visible && ++n == visibleIndex) return c;
        return {};
    }
};

} // namespace

DBGrid::DBGrid(QWidget* parent) : Control<QTableView>(parent), model_(new EditableModel(this))
{
    static_cast<EditableModel*>(model_)->columns = &columns_;
    static_cast<EditableModel*>(model_)->grid = this;
    setModel(model_);
    setItemDelegate(new FieldDelegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(true);
    // Tab leaves the grid for the next control, as on every other control;
    // the grid's cells are walked with the arrows and Enter.
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        guarded([&] { if (OnTitleClick) OnTitleClick(*this, column); });
    });
    connect(model_, &db::DataSetModel::currentRowChanged, this, [this](int row) { followCursor(row); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followCursor(model_->currentRow());
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { rowSelected(current); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && OnCellClick) guarded([this] { OnCellClick(this); });
    });
}

void DBGrid::SetDataSource(db::DataSource* source)
{
    model_->SetDataSource(source);
    applyColumns();
}

void DBGrid::SetColumns(const QList<GridColumn>& columns)
{
    columns_ = columns;
    QStringList names;
    for (const GridColumn& c : columns_)
        if (c.Visible) names << c.FieldName;
    model_->SetColumns(names);
    applyColumns();
}

RowColors DBGrid::RowColorsAt(int row) const
{
    RowColors colors;
    db::DataSet* ds = model_->dataSource() ? model_->dataSource()->dataSet() : nullptr;
    if (!OnRowColors || !ds || !ds->Active() || row < 0 || row >= model_->rowCount()) return colors;
    // The record being edited or inserted is read from the edit buffer.
    const int insertAt = ds->insertPosition();
    const bool isBuffer = (insertAt >= 0 && row == insertAt) ||
                          (ds->State() == db::DataSetState::Edit && row == ds->currentRowIndex());
    const int dataRow = insertAt >= 0 && row > insertAt ? row - 1 : row;
    auto ask = [&] { OnRowColors(const_cast<DBGrid&>(*this), row, colors); };
    // Painting cannot stop for a failure: a handler that throws leaves the defaults.
    try {
        if (isBuffer) ask();
        else ds->withRow(dataRow, ask);
    } catch (...) {
        colors = RowColors();
    }
    return colors;
}

int DBGrid::ColumnCount() const
{
    return model_->columnCount();
}

db::Field* DBGrid::ColumnField(int index) const
{
    return model_->fieldAt(index);
}

void DBGrid::applyColumns()
{
    int visible = -1;
    for (const GridColumn& c : columns_) {
        if (!c.Visible) continue;
        ++visible;
        if (visible >= model_->columnCount()) break;
        if (c.Stretch) {
            horizontalHeader()->setSectionResizeMode(visible, QHeaderView::Stretch);
            continue;
        }
        if (horizontalHeader()->sectionResizeMode(visible) == QHeaderView::Stretch)
            horizontalHeader()->setSectionResizeMode(visible, QHeaderView::Interactive);
        if (c.Width > 0) setColumnWidth(visible, c.Width);
    }
    if (columns_.isEmpty()) {
        for (int i = 0; i < model_->columnCount(); ++i) {
            db::Field* f = model_->fieldAt(i);
            if (f && f->DisplayWidth > 0) setColumnWidth(i, f->DisplayWidth * fontMetrics().averageCharWidth() + 12);
        }
    }
}

void DBGrid::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    static_cast<EditableModel*>(model_)->readOnly = readOnly;
}

int DBGrid::SelectedIndex() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : 0;
}

void DBGrid::SetSelectedIndex(int index)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : std::max(0, model_->currentRow());
    if (model_->rowCount() == 0 || index < 0 || index >= model_->columnCount()) return;
    setCurrentIndex(model_->index(row, index));
}

void DBGrid::SelectNextColumn()
{
    const int columns = model_->columnCount();
    if (columns == 0) return;
    SetSelectedIndex((SelectedIndex() + 1) % columns);
}

void DBGrid::followCursor(int row)
{
    if (syncing_ || row < 0 || row >= model_->rowCount()) return;
    syncing_ = true;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_->index(row, std::min(column, std::max(0, model_->columnCount() - 1))));
    syncing_ = false;
}

void DBGrid::rowSelected(const QModelIndex& current)
{
    if (syncing_ || !current.isValid()) return;
    db::DataSet* ds = model_->dataSource() ? model_->dataSource()->dataSet() : nullptr;
    if (!ds || !ds->Active() || current.row() == model_->currentRow()) return;
    syncing_ = true;
    guarded([&] { ds->SetRecNo(current.row() + 1); });
    syncing_ = false;
    // The move may have been refused (a record that does not post).
    if (model_->currentRow() != current.row()) followCursor(model_->currentRow());
}

void DBGrid::keyPressEvent(QKeyEvent* e)
{
    if (OnKeyDown) {
        int key = e->key();
        guarded([&] { OnKeyDown(*this, key); });
        if (key == 0) return;
    }
    // Enter belongs to the form (next column or next control).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        e->ignore();
        return;
    }
    Control<QTableView>::keyPressEvent(e);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (OnDblClick) {
        guarded([this] { OnDblClick(this); });
        return;
    }
    Control<QTableView>::mouseDoubleClickEvent(e);
}

} // namespace korva::platform::ui
