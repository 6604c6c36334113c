#pragma once

#include "platform/db/DataSource.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace korva::platform::db {

// A table model over a data source, for the grids: one row per record, one
// column per listed field (all visible fields when none are listed).
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;

    void SetDataSource(DataSource* source);
    DataSource* dataSource() const { return link_.dataSource(); }
    // Field names of the columns; empty: every visible field.
    void SetColumns(const QStringList& fieldNames);
    Field* fieldAt(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The model row of the dataset's current record (the insert row while inserting).
    int currentRow() const;

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    class Link : public DataLink {
    public:
        explicit Link(DataSetModel& model) : model_(model) {}
    protected:
        void activeChanged() override { model_.reset(); }
        void dataSetChanged() override { model_.dataSetChanged(); }
        void recordChanged(Field* field) override { model_.recordChanged(field); }
        void dataSetScrolled() override { Q_EMIT model_.currentRowChanged(model_.currentRow()); }
        void stateChanged() override { model_.stateChanged(); }
    private:
        DataSetModel& model_;
    };

    void reset();
    void stateChanged();
    void dataSetChanged();
    void recordChanged(Field* field);
    std::vector<int> columns() const;

    Link link_;
    QStringList names_;
    int shownRows_ = 0; // the rows the views were last told of
};

} // namespace korva::platform::db
