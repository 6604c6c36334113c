#pragma once

#include "platform/db/Field.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <memory_resource>
#include <vector>

namespace korva::platform::db {

class DataLink;
class DataSource;
class FetchedRows;
class UpdateSQL;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class UpdateKind { Modify, Insert, Delete };
enum class UpdateAction { Fail, Abort, Skip, Retry, Applied };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
// LayoutChange: the fields' formats changed (set in AfterOpen), the values did not.
enum class DataEvent { ActiveChange, DataSetChange, RecordChange, FieldChange, StateChange, DataSetScroll, UpdateData, LayoutChange };

enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using LocateOptions = int;

using Bookmark = quint64; // 0: none

// The dataset: rows fetched into memory, a current record, editing states,
// fields, events and cached updates. `Query` fills it from a statement; a
// dataset with fields defined by hand is a memory table.
class DataSet {
public:
    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    QString Name;

    // Opening and closing.
    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    void Refresh();
    DataSetState State() const { return state_; }

    // Fields.
    int FieldCount() const { return int(fields_.size()); }
    Field& Fields(int index) const { return *fields_.at(size_t(index)); }
    Field* FindField(const QString& name) const;
    Field& FieldByName(const QString& name) const; // raises when missing
    // A field of a memory table, or a calculated field of any dataset.
    Field& AddField(const QString& name, FieldType type, int size = 0);
    Field& AddCalculatedField(const QString& name, FieldType type, int size = 0);
    // Adds to this (closed) dataset the data fields of another: names, types,
    // sizes, origins and nested definitions.
    void CopyFieldDefs(DataSet& from);
    QVariant FieldValue(const QString& name) const { return FieldByName(name).Value(); }
    void SetFieldValue(const QString& name, const QVariant& value) { FieldByName(name).SetValue(value); }

    // Navigation.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return rows_.empty() && state_ != DataSetState::Insert; }
    int RecordCount() const { return int(rows_.size()); }
    int RecNo() const; // 1-based; 0 when there is no record
    void SetRecNo(int recNo);
    Bookmark GetBookmark() const;
    bool BookmarkValid(Bookmark bookmark) const;
    void GotoBookmark(Bookmark bookmark);
    bool Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = 0);
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // Editing.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    // The linked controls write what the user typed and they still hold.
    void UpdateRecord();
    bool Modified() const { return modified_; }
    bool CanModify() const;
    bool ReadOnly = false;

    // Cached updates.
    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool on);
    bool UpdatesPending() const;
    // Writes the pending changes; inside a transaction they stay pending (and
    // are not written again by a second ApplyUpdates) until CommitUpdates, or
    // until a rollback, after which the next ApplyUpdates writes them again.
    void ApplyUpdates();
    void CommitUpdates();
    // The transaction that held the written changes was rolled back.
    void ForgetAppliedUpdates();
    // Writes are stamped in order: a rollback to a savepoint taken at `mark`
    // (ApplyMark()) forgets the writes made after it and keeps the earlier ones.
    static quint64 ApplyMark() { return applyClock_; }
    void ForgetAppliedSince(quint64 mark);
    void CancelUpdates();
    void RevertRecord();
    UpdateStatus GetUpdateStatus() const;
    UpdateSQL* UpdateObject() const { return updateObject_; }
    void SetUpdateObject(UpdateSQL* updateObject);

    // Record filter: only the rows it accepts are seen (navigation, counts,
    // grids); the others keep their values and pending changes and come back
    // when the filter is cleared. It is applied again at each open.
    using Filter = std::function<bool(const DataSet&, int row)>;
    void SetFilter(Filter accept);
    void ClearFilter();
    bool Filtered() const { return bool(filter_); }
    // A filter of equal values ("CODIGO_MATERIAL = 7 and TIPO = 2"); numbers
    // compare as numbers, text as text.
    static Filter Equals(const QList<QPair<QString, QVariant>>& fieldValues);

    // Controls and details.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // A record's values. The rows of an open keep theirs as fetched (texts, see
    // FetchedRows) until a row is changed or a slot of it is asked for; then in
    // an arena of the dataset (a few large blocks instead of one allocation per
    // row, freed together at the close); copies of rows and the edit buffers
    // use the heap.
    using Values = std::pmr::vector<QVariant>;

    // Reading a row other than the current one without moving, as a grid does
    // when it draws. The callback sees the fields on that row.
    template <class F>
    auto withRow(int row, F&& f) const
    {
        const int saved = readRow_;
        readRow_ = row;
        struct Restore { const DataSet* ds; int saved; ~Restore() { ds->readRow_ = saved; } } restore{this, saved};
        return f();
    }
    QVariant valueAt(int row, int fieldIndex) const;
    int currentRowIndex() const { return current_; }
    // Where the record being inserted will stand; -1 when not inserting.
    int insertPosition() const { return state_ == DataSetState::Insert ? std::min(insertAt_, int(rows_.size())) : -1; }

    // Events, in the classic order.
    using Event = std::function<void(DataSet&)>;
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost, BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    Event OnNewRecord, OnCalcFields;
    std::function<void(DataSet&, UpdateKind, UpdateAction&)> OnUpdateRecord;

    // Values of the record being written by ApplyUpdates or Post (for update
    // statements): the new value, or the value before the change.
    QVariant newValueFor(int fieldIndex) const;
    QVariant oldValueFor(int fieldIndex) const;

protected:
    struct Row {
        Row() = default;
        explicit Row(std::pmr::memory_resource* memory) : values(memory) {}
        Values values;
        Values original; // empty while unmodified
        UpdateStatus status = UpdateStatus::Unmodified;
        Bookmark id = 0;
        quint64 changeSeq = 0;
        quint64 appliedSeq = 0; // the change written by ApplyUpdates, still to be committed
        quint64 appliedAt = 0;  // when it was written (ApplyMark)
        int position = -1; // where a deleted row goes back on CancelUpdates
        int fetched = -1; // its row in the fetched values while `values` is still empty
    };

    // Filled by the subclass: the rows of a new open, after it has created or
    // matched the fields with `defineField`.
    virtual void fetch(std::vector<Row>& rows) { (void)rows; }
    // Where the rows of the open being fetched keep their values: as fetched
    // (a row naming its row there), or in the arena.
    std::pmr::memory_resource* rowMemory();
    FetchedRows& fetchedRows();
    virtual void applyUpdate(UpdateKind kind);
    // A memory table keeps its changes; a dataset read from the database needs
    // statements (or cached updates) to be changed at all.
    virtual bool isLocal() const { return true; }
    Field& defineField(const QString& name, FieldType type, int size);
    void beginDefineFields();
    void endDefineFields();
    Bookmark nextId() { return ++idCounter_; }
    int dataFieldCount() const { return dataFieldCount_; }
    QString databaseNameForErrors() const;

private:
    friend class Field;
    friend class DataSource;
    friend class DataLink;

    // A row's values, made from the fetched ones on the first call.
    Values& rowValues(Row& row);
    const Values& rowValues(const Row& row) const { return const_cast<DataSet*>(this)->rowValues(const_cast<Row&>(row)); }
    // One value of a row, without making the others.
    QVariant rowValue(const Row& row, int fieldIndex) const;
    Values& writeBuffer();
    void setFieldValue(Field& field, const QVariant& value);
    QVariant& currentSlot(int fieldIndex);
    void notify(DataEvent event, Field* field = nullptr);
    void calculate(int rowIndex);
    void calculateBuffer();
    void scrolled(int oldCurrent);
    void moveTo(int index);
    void writeRow(UpdateKind kind);
    void beginInsert(bool append);
    void setState(DataSetState state);
    std::vector<Row*> pendingRows();
    void closeDetailsAndLinks();

    DataSetState state_ = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    int dataFieldCount_ = 0;
    std::unique_ptr<std::pmr::memory_resource> rowMemory_; // declared before the rows: freed after them
    std::unique_ptr<FetchedRows> fetched_;
    std::vector<Row> rows_;
    std::vector<Row> deleted_;
    std::vector<Row> hidden_; // rows the filter leaves out
    Filter filter_;
    void applyFilter();
    void restoreHidden();
    int current_ = -1;
    mutable int readRow_ = -1;
    bool eof_ = true, bof_ = true;
    Values buffer_;
    Values bufferOriginal_;
    int insertAt_ = -1;
    bool modified_ = false;
    bool cachedUpdates_ = false;
    UpdateSQL* updateObject_ = nullptr;
    int disableCount_ = 0;
    bool pendingChange_ = false;
    Bookmark idCounter_ = 0;
    quint64 changeCounter_ = 0;
    const Row* applying_ = nullptr;
    static inline quint64 applyClock_ = 0;
    std::vector<DataSource*> sources_;
    std::vector<bool> matchedDuringDefine_;
    bool defining_ = false;
};

} // namespace korva::platform::db
