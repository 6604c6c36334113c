/*
 * Shows a dataset's records as a Qt table model. Reads go from data() through fieldAt() and
 * columns() to a field, which is pointed at the wanted row without moving the dataset. Dataset
 * events arrive through link_ and end in a full reset or in dataChanged. shownRows_ holds the row
 * count the views last heard of, and comparing it with rowCount() decides which of the two is
 * sent.
 */
#include "platform/db/DataSetModel.h"

namespace korva::platform::db {

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent), link_(*this) {}

DataSetModel::~DataSetModel() = default;

void DataSetModel::SetDataSource(DataSource* source)
{
    beginResetModel();
    link_.SetDataSource(source);
    endResetModel();
    shownRows_ = rowCount();
}

void DataSetModel::SetColumns(const QStringList& fieldNames)
{
    beginResetModel();
    names_ = fieldNames;
    endResetModel();
    shownRows_ = rowCount();
}

// Maps model columns to field indexes. A listed name without a field yields -1 instead of being
// dropped, so positions stay in step with names_: for A, X, B with X missing the result could be
// 0, -1, 1.
std::vector<int> DataSetModel::columns() const
{
    std::vector<int> out;
    DataSet* ds = link_.dataSet();
    if (!ds) return out;
    if (names_.isEmpty()) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i).Visible) out.push_back(i);
    } else {
        for (const QString& n : names_) {
            Field* f = ds->FindField(n);
            out.push_back(f ? f->Index() : -1);
        }
    }
    return out;
}

Field* DataSetModel::fieldAt(int column) const
{
    DataSet* ds = link_.dataSet();
    const std::vector<int> cols = columns();
    if (!ds || column < 0 || column >= int(cols.size()) || cols[size_t(column)] < 0) return nullptr;
    return &ds->Fields(cols[size_t(column)]);
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !link_.Active()) return 0;
    DataSet* ds = link_.dataSet();
    // The record being inserted is not among the stored rows yet, so it counts as one more: 5
    // records show as 6 rows.
    return ds->RecordCount() + (ds->State() == DataSetState::Insert ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return names_.isEmpty() ? int(columns().size()) : int(names_.size());
}

int DataSetModel::currentRow() const
{
    DataSet* ds = link_.dataSet();
    if (!ds || !ds->Active()) return -1;
    const int insertAt = ds->insertPosition();
    return insertAt >= 0 ? insertAt : ds->currentRowIndex();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !link_.Active()) return {};
    Field* f = fieldAt(index.column());
    if (!f) return {};
    DataSet* ds = link_.dataSet();
    int row = index.row();
    // While inserting, the new record is shown where it will be placed.
    const int insertAt = ds->insertPosition();
    // The record being edited or inserted is read without withRow(), which would point the field
    // at a stored row; an inserted record has none yet.
    const bool isBuffer = (insertAt >= 0 && row == insertAt) ||
                          (ds->State() == DataSetState::Edit && row == ds->currentRowIndex());
    // Rows below the insert position stand one lower in the model than in the dataset: with
    // insertAt 2, model row 3 reads dataset row 2.
    if (insertAt >= 0 && row > insertAt) --row;
    switch (role) {
    case Qt::DisplayRole:
        if (isBuffer) return f->DisplayText();
        return ds->withRow(row, [f] { return f->DisplayText(); });
    case Qt::EditRole:
        if (isBuffer) return f->Text();
        return ds->withRow(row, [f] { return f->Text(); });
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(f->Alignment() | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (Field* f = fieldAt(section)) return f->DisplayLabel();
    // A column whose field is missing still gets its listed name as header.
    return names_.value(section);
}

void DataSetModel::reset()
{
    beginResetModel();
    endResetModel();
    shownRows_ = rowCount();
    Q_EMIT currentRowChanged(currentRow());
}

// Going into edit keeps the rows and their values: the views keep their
// current cell, their selection and the cell being edited with its text.
void DataSetModel::stateChanged()
{
    // Starting an insert adds a row and cancelling it takes one away, so those transitions need a
    // reset.
    if (rowCount() != shownRows_) reset();
}

// A save or a refresh that keeps the number of rows changes values only: the
// views keep their cells (a click that saved the row it left still lands).
void DataSetModel::dataSetChanged()
{
    if (rowCount() != shownRows_) {
        reset();
        return;
    }
    // Without rows or columns the bottom right index would be invalid, so nothing is sent.
    if (shownRows_ > 0 && columnCount() > 0) Q_EMIT dataChanged(index(0, 0), index(shownRows_ - 1, columnCount() - 1));
    Q_EMIT currentRowChanged(currentRow());
}

void DataSetModel::recordChanged(Field* field)
{
    (void)field;
    const int row = currentRow();
    if (row < 0) return;
    // The max keeps the last column from becoming -1 when there are no columns.
    Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

} // namespace korva::platform::db
