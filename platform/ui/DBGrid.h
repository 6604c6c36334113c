#pragma once

#include "platform/db/DataSetModel.h"
#include "platform/ui/Controls.h"

#include <QColor>
#include <QTableView>

namespace korva::platform::ui {

// One column of a data grid.
struct GridColumn {
    GridColumn(QString field = {}, QString title = {}, int width = 0)
        : FieldName(std::move(field)), Title(std::move(title)), Width(width) {}
    QString FieldName;
    QString Title;      // empty: the field's label
    int Width = 0;      // pixels; 0: from the field
    Qt::Alignment Alignment = {};
    bool Visible = true;
    bool ReadOnly = false;
    // Takes the width the other columns leave, so that they all stay in view.
    bool Stretch = false;
};

// The colours of one row as the grid draws it; a colour left invalid keeps the
// grid's own. A selected row is drawn in the palette's selection colours.
struct RowColors {
    QColor Text;
    QColor Background;
};

// A grid over a data source: one row per record, the cursor follows the
// selection and the other way round; cells are edited through the dataset.
class DBGrid : public Control<QTableView> {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void SetDataSource(db::DataSource* source);
    db::DataSource* DataSource() const { return model_->dataSource(); }
    void SetColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& Columns() const { return columns_; }
    // The field of a visible column, or null.
    db::Field* ColumnField(int index) const;
    int ColumnCount() const;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // The selected column (visible columns, from 0).
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    // Enter in a grid: the next column, from the last back to the first.
    void SelectNextColumn();

    std::function<void(DBGrid&, int column)> OnTitleClick;
    Notify OnDblClick;
    // A mouse click on a cell (after the cursor moved to its row).
    Notify OnCellClick;
    std::function<void(DBGrid&, int& key)> OnKeyDown;
    // Optional: asked for the colours of each row drawn (row from 0, in the
    // grid's order); meanwhile the dataset's fields read that row's values.
    std::function<void(DBGrid&, int row, RowColors&)> OnRowColors;
    // The colours OnRowColors gives a row (defaults without the handler).
    RowColors RowColorsAt(int row) const;

    db::DataSetModel* model() const { return model_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void applyColumns();
    void followCursor(int row);
    void rowSelected(const QModelIndex& current);
    db::DataSetModel* model_;
    QList<GridColumn> columns_;
    bool readOnly_ = false;
    bool syncing_ = false;
};

} // namespace korva::platform::ui
