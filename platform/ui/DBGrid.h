#pragma once

#include "platform/db/DataSetModel.h"
#include "platform/ui/Controls.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTableView>
#include <climits>

class QPushButton;

namespace korva::platform::ui {

class CellDelegate;

// A column that shows, for the key in its field, the `Result` field of the
// `List` row whose `Key` field holds it; choosing a name in the cell stores
// that row's key.
struct GridLookup {
    db::DataSet* List = nullptr;
    QString Key;
    QString Result;
};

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
    // Neighbouring columns with the same band share a header cell above
    // their titles; a column with none has its title over both rows.
    QString Band;
    // Values offered in a drop-down in the cell (typing stays free: the
    // screen's rules check what it takes).
    QStringList PickList;
    GridLookup Lookup;
    // A "..." button in the current cell runs the grid's OnSearch, as F3 does.
    bool SearchButton = false;
};

// How one row is drawn; a colour left invalid keeps the grid's own. A selected
// row is drawn in the palette's selection colours, in the row's font.
struct RowColors {
    QColor Text;
    QColor Background;
    bool Bold = false;
    bool Italic = false;
};

// A grid over a data source: one row per record, the cursor follows the
// selection and the other way round; cells are edited through the dataset.
//
//     GridColumn tipo{u"descricao_tipo"_s, u"Tipo"_s, 90};
//     tipo.PickList = {u"Principal"_s, u"Comercial"_s};
//     GridColumn empresa{u"codigo_empresa"_s, u"Empresa"_s, 60};
//     empresa.SearchButton = true;
//     empresa.Band = u"Destino"_s;
//     GridColumn grupo{u"grupo"_s, u"Grupo"_s, 120};
//     grupo.Lookup = {&Q_Grupos, u"codigo"_s, u"descricao"_s};
//     grade->SetColumns({tipo, empresa, grupo});
//     grade->OnSearch = [&](ui::DBGrid&, int coluna) { if (coluna == 1) ... };
//     grade->OnValidate = [&](ui::DBGrid&, int coluna, const QVariant& v) {
//         if (coluna == 1 && v.toString().isEmpty()) throw Error(u"Informe a empresa!"_s);
//     };
//     grade->OnColExit = [&](ui::DBGrid&, int coluna) { ... };  // throw: the cell stays
//     grade->OnRowColors = [&](ui::DBGrid&, int, ui::RowColors& c) {
//         c.Italic = Campo(q, "ATIVA").AsInteger() == 0;
//     };
class DBGrid : public Control<QTableView> {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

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
    // Optional: asked for the colours and font of each row drawn (row from 0,
    // in the grid's order); meanwhile the dataset's fields read that row's values.
    std::function<void(DBGrid&, int row, RowColors&)> OnRowColors;
    // What OnRowColors gives a row (defaults without the handler).
    RowColors RowColorsAt(int row) const;

    // F3 in the grid (a cell being edited writes its text first) or the
    // column's search button: the search of that column (visible index). The
    // handler puts the row into edit when its rule says so.
    std::function<void(DBGrid&, int column)> OnSearch;
    // Before a value the user gave a cell (typed, chosen or ticked) is
    // written: throw to refuse it. The message is shown and the cell stays in
    // edit with what was typed; a field's own check refuses the same way.
    std::function<void(DBGrid&, int column, const QVariant& value)> OnValidate;
    // After a value the user gave a cell is in its field (not while a save
    // writes the cell first): a row that is complete with one cell may post
    // here. Throw to refuse: the message is shown and the cell stays in edit.
    std::function<void(DBGrid&, int column)> OnCellWritten;
    // The current cell leaves a column (after the cell's value is written) or
    // enters one. An exit that throws keeps the cell in the column it left.
    std::function<void(DBGrid&, int column)> OnColExit;
    std::function<void(DBGrid&, int column)> OnColEnter;

    // The declared column of a visible column, or null.
    const GridColumn* VisibleColumn(int index) const;
    // Writes what the user gave a cell of the current record through
    // OnValidate and the field (as text, or as a value): false when refused,
    // the message shown.
    bool WriteCell(int column, const QVariant& value, bool asText);
    // Runs OnSearch for a column.
    void Search(int column);
    // The text a look-up column shows for a key.
    QString LookupText(const GridLookup& lookup, const QVariant& key) const;

    db::DataSetModel* model() const { return model_; }

    // A row under the records reading `text` (empty: none). A click on it
    // appends a record and opens its first cell; OnNewItemRow replaces the
    // append. It is hidden while the grid is read-only or disabled.
    void SetNewItemRow(const QString& text);
    QString NewItemRow() const;
    Notify OnNewItemRow;
    // Tab and Enter walk the cells (the next column, then the next row)
    // instead of leaving the grid.
    void SetCellNavigation(bool on);
    // Leaving the grid for another control of its window settles the row being
    // edited: posted when changed, dropped when it is a new row left untouched.
    void SetPostOnExit(bool on);
    bool CellNavigation() const { return cellNavigation_; }

protected:
    bool event(QEvent* e) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    friend class CellDelegate;
    void applyColumns();
    // Widens each number column to the widest figure of the rows from `first`
    // to `last` that are in view: a figure is never cut (texts elide).
    void fitNumbers(int first = 0, int last = INT_MAX);
    // Once the events in hand have run: a dataset's after-open step sets its
    // display formats after the grid had the rows.
    void fitNumbersLater();
    bool fitPending_ = false;
    void followCursor(int row);
    void currentMoved(const QModelIndex& current, const QModelIndex& previous);
    void rowSelected(const QModelIndex& current);
    // The row being typed or changed that Esc drops (none when the cell's editor is open).
    db::DataSet* rowToDrop() const;
    // A refused cell is opened again with the refused text.
    void reopen(const QModelIndex& index, const QString& text);
    db::DataSetModel* model_;
    CellDelegate* delegate_ = nullptr;
    db::CallbackLink editLink_;
    QList<GridColumn> columns_;
    // Indexes into columns_: its elements move when the list, shared with a
    // caller's copy of Columns(), detaches.
    QList<int> visible_;
    bool readOnly_ = false;
    bool syncing_ = false;
    int column_ = 0; // kept across the model's resets
    QPersistentModelIndex refused_;
    bool pressedOnCurrent_ = false;
    ::QPushButton* newItemRow_ = nullptr;
    bool cellNavigation_ = false;
    bool postOnExit_ = false;
    bool saving_ = false; // a save is writing the cell being edited
    void placeNewItemRow();
};

} // namespace korva::platform::ui
