/*
 * Keeps a table of records in memory, with a cursor, a buffer for the record being edited and a
 * log of changes still to be written. Open has fetch fill the rows, then calculates, filters and
 * goes to the first one. Editing works on a copy, which Post stores in the rows and Cancel drops.
 * With cached updates a change stays on its row until ApplyUpdates sends it and CommitUpdates or
 * CancelUpdates settles it; otherwise an update object or OnUpdateRecord writes it during Post or
 * Delete. A row may start as text held in fetched_ and turns into variants once something must
 * write to it.
 */
#include "platform/db/DataSet.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/DataSource.h"
#include "platform/db/FetchedRows.h"
#include "platform/db/UpdateSQL.h"

#include <algorithm>
#include <cstring>
#include <cstdint>

#include <sys/mman.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace korva::platform::db {

namespace {

// The order of the arguments matters: `a` is the row's value and `b` the one searched for. With
// loPartialKey "Silva" matches "Sil", but "Sil" does not match "Silva". Two numbers are compared
// before the options are looked at, so 123 never matches a numeric 12 as a partial key.
bool sameValue(const QVariant& a, const QVariant& b, LocateOptions options)
{
    const bool an = VarIsNull(a), bn = VarIsNull(b);
    // A null equals only another null; neither reaches the conversions below.
    if (an || bn) return an && bn;
    if (VarIsNumeric(a) && VarIsNumeric(b)) return a.toDouble() == b.toDouble();
    const bool aDate = a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime;
    const bool bDate = b.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDateTime;
    // A plain date counts as midnight, so it equals a date-time of that day only when the time is
    // 00:00.
    if (aDate && bDate) return a.toDateTime() == b.toDateTime();
    const QString as = VarToStr(a), bs = VarToStr(b);
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (options & loPartialKey) return as.startsWith(bs, cs);
    return as.compare(bs, cs) == 0;
}

// A key of Locate or Lookup held against the rows. A row still held as the
// server's text is compared on its text where that gives what sameValue
// gives for its value: a number by its parsed value (compared as doubles, as
// sameValue does), a text byte for byte when case and whole value count.
// Anything else (dates, kept values, other options) takes sameValue. A
// search of 49 000 rows made a value of every row it passed, 5 ms a search.
class ChaveBusca {
public:
    // Chooses the way to compare once per search, so that the rows pay only for the comparison
    // itself. `fetched` may be null.
    ChaveBusca(int field, const QVariant& value, LocateOptions options, const FetchedRows* fetched)
        : field_(field), value_(value), options_(options)
    {
        // These cases stay in General mode. A calculated field lies beyond the fetched columns and
        // has no text to compare, and a null key must be able to match null cells, which the text
        // path turns away.
        if (!fetched || field < 0 || field >= fetched->columns() || VarIsNull(value)) return;
        using K = FetchedRows::Kind;
        kind_ = fetched->kind(field);
        if ((kind_ == K::Int || kind_ == K::Int8 || kind_ == K::Double) && VarIsNumeric(value)) {
            mode_ = Mode::Number;
            number_ = value.toDouble();
        } else if (kind_ == K::Text && options == 0) {
            // Any option rules this mode out, because a byte comparison can neither fold case nor
            // accept a prefix.
            mode_ = Mode::Text;
            text_ = VarToStr(value).toUtf8();
        }
    }

    // `rowValue` is called only when the text cannot decide, so a row rejected on its text never
    // has a variant made for it. A negative `fetchedRow` means that the row already keeps its own
    // values.
    template <class RowValue>
    bool matches(const FetchedRows* fetched, int fetchedRow, RowValue&& rowValue) const
    {
        if (fetchedRow >= 0 && mode_ != Mode::General) {
            int n = 0;
            bool null = false;
            const char* v = fetched->textAt(fetchedRow, field_, n, null);
            if (null) return false; // the value searched for is not null
            if (v) {
                // The lengths are compared first: "ab" against "abc" fails on 2 and 3, and memcmp
                // never reads past the shorter text.
                if (mode_ == Mode::Text) return n == text_.size() && std::memcmp(v, text_.constData(), size_t(n)) == 0;
                // Parsed as the row's value would be (an invalid one is not held as text).
                const QVariant x = FetchedRows::fromText(kind_, v, n);
                // A text that gives no valid value is not a mismatch yet: it falls through to
                // sameValue.
                if (x.isValid()) return x.toDouble() == number_;
            }
        }
        return sameValue(rowValue(field_), value_, options_);
    }

private:
    enum class Mode { General, Number, Text };

    int field_;
    QVariant value_;
    LocateOptions options_;
    FetchedRows::Kind kind_ = FetchedRows::Kind::Kept;
    // `number_` has a meaning only in Number mode and `text_` only in Text mode; General uses
    // `value_` and `options_`.
    Mode mode_ = Mode::General;
    double number_ = 0;
    QByteArray text_;
};

// Bump allocation in blocks that grow with the rows; nothing goes back before
// the whole arena does. The large blocks are mapped on their own and asked for
// huge pages, and a reopen reuses them: new memory is what made the fill of a
// list of many wide rows slow (a page fault per 4 KB of new slots).
class RowArena : public std::pmr::memory_resource {
public:
    RowArena() = default;
    // The blocks have one owner; a copied list of them would be freed twice.
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;
    ~RowArena() override
    {
        for (const Block& b : blocks_) {
            // A mapped block must go back through munmap with its rounded size, the others through
            // operator delete.
            if (b.mapped) munmap(b.start, b.size);
            else ::operator delete(b.start);
        }
    }
    // Every row is gone: the blocks are used again from the first.
    void reset()
    {
        // No destructor runs here. Whatever was built in the arena must be gone already, since the
        // next allocation overwrites it.
        current_ = 0;
        used_ = 0;
    }
    // Judged by the last block alone. Once the sizes reach 2 MB the later ones do not fall below
    // that again.
    bool large() const { return !blocks_.empty() && blocks_.back().mapped; }

private:
    // Blocks double from 64 KB: 128, 256, 512 and 1024 KB follow, and the sixth, of 2 MB, is the
    // first to be mapped. Growth by doubling stops at 64 MB.
    static constexpr size_t kFirst = size_t(64) << 10;
    static constexpr size_t kHuge = size_t(2) << 20;
    static constexpr size_t kLargest = size_t(64) << 20;

    struct Block {
        std::byte* start;
        // The size really obtained, after rounding up to whole huge pages for a mapped block.
        size_t size;
        bool mapped;
    };

    void* do_allocate(size_t bytes, size_t alignment) override
    {
        // Rounds up to the alignment, which must be a power of two: with 13 bytes used and an
        // alignment of 8, (13 + 7) & ~7 gives 16.
        size_t at = (used_ + alignment - 1) & ~(alignment - 1);
        // After a reset the later blocks already exist, so they are tried in turn before a new one
        // is added. What is left in a block passed over stays unused until the next reset.
        while (current_ < blocks_.size() && at + bytes > blocks_[current_].size) {
            ++current_;
            at = 0;
        }
        if (current_ == blocks_.size()) {
            const size_t next = blocks_.empty() ? kFirst : std::min(kLargest, blocks_.back().size * 2);
            // A request larger than the next step gets a block of its own size, so it always fits
            // at offset 0.
            addBlock(std::max(next, bytes));
            at = 0;
        }
        used_ = at + bytes;
        return blocks_[current_].start + at;
    }
    // A container that grows leaves its old storage behind in the arena until the reset, so sizing
    // it once to its final width saves memory.
    void do_deallocate(void*, size_t, size_t) override {}
    // Polymorphic containers ask this before they hand storage to one another: only two on the
    // same arena may do so, others move their elements one by one.
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    void addBlock(size_t size)
    {
        // Smaller blocks, and large ones whose mapping failed, come from operator new, which
        // throws when memory runs out.
        if (size >= kHuge) {
            // Aligned to the huge page: map one more, give back the ends.
            size = (size + kHuge - 1) & ~(kHuge - 1);
            // Worked in megabytes: for a block of 4, 6 are mapped. If they start at 5 the aligned
            // start is 6, so 5 to 6 is given back at the front and 10 to 11 at the end, leaving 6
            // to 10.
            void* p = mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                auto* raw = static_cast<std::byte*>(p);
                const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + kHuge - 1) & ~uintptr_t(kHuge - 1);
                auto* start = reinterpret_cast<std::byte*>(aligned);
                if (start > raw) munmap(raw, size_t(start - raw));
                if (start + size < raw + size + kHuge) munmap(start + size, size_t(raw + size + kHuge - (start + size)));
                // Only advice to the kernel: if it is refused the block works just the same on
                // ordinary pages, so the result is not looked at.
                madvise(start, size, MADV_HUGEPAGE);
                blocks_.push_back({start, size, true});
                return;
            }
        }
        blocks_.push_back({static_cast<std::byte*>(::operator new(size)), size, false});
    }

    std::vector<Block> blocks_;
    // The block being filled, with `used_` as the offset of its first free byte. It equals
    // blocks_.size() only while there is no block.
    size_t current_ = 0;
    size_t used_ = 0;
};

} // namespace

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // Sources and the update object may outlive the dataset, so their pointers back to it are
    // cleared. This is not a Close: no close handler runs and no event is sent.
    for (DataSource* s : sources_) s->dataSet_ = nullptr;
    if (updateObject_) updateObject_->dataSet_ = nullptr;
}

// ---- fields ---------------------------------------------------------------

Field* DataSet::FindField(const QString& name) const
{
    // Ignores case and returns the first match in field order, or null. The search is linear, so a
    // loop over many rows does better to look the field up once.
    for (const auto& f : fields_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

// For names that must exist; FindField is the one to use where a missing field is acceptable.
Field& DataSet::FieldByName(const QString& name) const
{
    if (Field* f = FindField(name)) return *f;
    throw Error(QStringLiteral("%1: Campo '%2' não encontrado").arg(Name.isEmpty() ? QStringLiteral("DataSet") : Name, name));
}

// The new field goes behind the last data field. With data fields A and B and a calculated C,
// adding D gives A 0, B 1, D 2, C 3. References to existing fields stay good, because the list
// holds pointers.
Field& DataSet::AddField(const QString& name, FieldType type, int size)
{
    if (Active()) throw Error(QStringLiteral("Não é possível incluir campos num conjunto de dados aberto"));
    if (FindField(name)) throw Error(QStringLiteral("Campo '%1' duplicado").arg(name));
    // Data fields come before calculated ones.
    auto pos = fields_.begin() + dataFieldCount_;
    auto field = std::make_unique<Field>(*this, name, type, dataFieldCount_, false);
    field->Size = size;
    Field& ref = *field;
    fields_.insert(pos, std::move(field));
    ++dataFieldCount_;
    // A field's index must equal its place in the list, since row values are read by that index;
    // the insertion moved the calculated fields up by one.
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = int(i);
    return ref;
}

// `dataFieldCount_` stays as it is: its difference from the size of the list is how calculate
// knows that there are calculated fields.
Field& DataSet::AddCalculatedField(const QString& name, FieldType type, int size)
{
    if (Active()) throw Error(QStringLiteral("Não é possível incluir campos num conjunto de dados aberto"));
    if (FindField(name)) throw Error(QStringLiteral("Campo '%1' duplicado").arg(name));
    auto field = std::make_unique<Field>(*this, name, type, int(fields_.size()), true);
    field->Size = size;
    fields_.push_back(std::move(field));
    return *fields_.back();
}

// Copies structure only: labels, formats and events stay behind, and calculated fields are
// skipped. This dataset must be closed and must not have a field of the same name, or AddField
// throws, leaving the fields added before it in place.
void DataSet::CopyFieldDefs(DataSet& from)
{
    for (int i = 0; i < from.FieldCount(); ++i) {
        Field& source = from.Fields(i);
        if (source.Calculated()) continue;
        Field& copy = AddField(source.FieldName(), source.DataType(), source.Size);
        copy.Origin = source.Origin;
        copy.Decimals = source.Decimals;
        if (source.DataType() == FieldType::DataSet) copy.NestedFields().CopyFieldDefs(source.NestedFields());
    }
}

// Starts a redefinition: one defineField for each column, in column order, then endDefineFields.
// In between, indexes and list positions do not agree, so no values may be read by index.
void DataSet::beginDefineFields()
{
    defining_ = true;
    matchedDuringDefine_.assign(fields_.size(), false);
    dataFieldCount_ = 0;
}

Field& DataSet::defineField(const QString& name, FieldType type, int size)
{
    // Fields that survive a reopen keep their settings (labels, formats, events).
    for (size_t i = 0; i < fields_.size(); ++i) {
        Field& f = *fields_[i];
        // The flag lets a name occur twice: with two columns called ID, the first takes the
        // existing field and the second the next unmatched ID or a new one. A calculated field of
        // that name is never taken over.
        if (!f.calculated_ && !matchedDuringDefine_[i] && f.FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            matchedDuringDefine_[i] = true;
            f.type_ = type;
            f.Size = size;
            f.index_ = dataFieldCount_++;
            return f;
        }
    }
    fields_.push_back(std::make_unique<Field>(*this, name, type, dataFieldCount_++, false));
    // Keeps the flags parallel to `fields_`, which has just grown by one.
    matchedDuringDefine_.push_back(true);
    fields_.back()->Size = size;
    return *fields_.back();
}

// Data fields that no column matched are destroyed here, so references held to them are no longer
// good. Calculated ones survive and move behind the data.
void DataSet::endDefineFields()
{
    std::vector<std::unique_ptr<Field>> data, calc;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i]->calculated_) calc.push_back(std::move(fields_[i]));
        else if (matchedDuringDefine_[i]) data.push_back(std::move(fields_[i]));
    }
    // Matched fields still sit in their old places. If the columns were A, B and now come as B, A,
    // the indexes given by defineField put B first.
    std::sort(data.begin(), data.end(), [](const auto& a, const auto& b) { return a->index_ < b->index_; });
    fields_.clear();
    for (auto& f : data) fields_.push_back(std::move(f));
    for (auto& f : calc) fields_.push_back(std::move(f));
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = int(i);
    defining_ = false;
    matchedDuringDefine_.clear();
}

// Made at the first use and then the same one until a close or open releases it. What is allocated
// from it must not outlive the rows.
std::pmr::memory_resource* DataSet::rowMemory()
{
    if (!rowMemory_) rowMemory_ = std::make_unique<RowArena>();
    return rowMemory_.get();
}

FetchedRows& DataSet::fetchedRows()
{
    if (!fetched_) fetched_ = std::make_unique<FetchedRows>();
    return *fetched_;
}

namespace {

// Without rows: a large arena stays for the next open, most often a reopen.
void releaseRowMemory(std::unique_ptr<std::pmr::memory_resource>& memory)
{
    if (!memory) return;
    // The cast holds because rowMemory makes a RowArena. The rows must be cleared before this is
    // called, as both branches take their memory away.
    auto* arena = static_cast<RowArena*>(memory.get());
    if (arena->large()) arena->reset();
    else memory.reset();
}

// The texts of a list's values live on the heap. A close frees tens of
// megabytes of them and malloc handed that memory back to the system at once,
// so every reopen faulted it in again, page by page (most of the difference
// between a title click and a plain read of its statement). The freed memory
// now stays with the process for the next open.
void keepFreedMemory()
{
#ifdef __GLIBC__
    // A static initializer, so the settings are made once for the whole process, at the first open
    // of a dataset.
    static const bool set = [] {
        // Allocations below 32 MB now come from the heap instead of a mapping of their own, which
        // free would give back at once. The heap's free top is returned only beyond 512 MB.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
        return true;
    }();
    (void)set;
#endif
}

} // namespace

// ---- buffers --------------------------------------------------------------

DataSet::Values& DataSet::rowValues(Row& row)
{
    // Turns a row from its text form into variants, once and for good, and returns the values for
    // writing. The reference holds only while the row stays where it is in its list.
    if (row.fetched >= 0) {
        const int columns = fetched_->columns();
        // Wide enough for the calculated fields too, which have no fetched column.
        row.values.resize(std::max(fields_.size(), size_t(columns)));
        for (int c = 0; c < columns; ++c) row.values[size_t(c)] = fetched_->value(row.fetched, c);
        // From here on the row's own values count. Were the index left in place, reads would go on
        // taking the server's text and miss later changes.
        row.fetched = -1;
    }
    return row.values;
}

// Reads a row in either form without converting it. An index outside the row gives an invalid
// variant, as does a calculated field of a row still held as text.
QVariant DataSet::rowValue(const Row& row, int fieldIndex) const
{
    if (row.fetched >= 0)
        return fieldIndex >= 0 && fieldIndex < fetched_->columns() ? fetched_->value(row.fetched, fieldIndex) : QVariant();
    return fieldIndex >= 0 && fieldIndex < int(row.values.size()) ? row.values[size_t(fieldIndex)] : QVariant();
}

DataSet::Values& DataSet::writeBuffer()
{
    // During a calculation the values go into the row being calculated, not into the edit buffer.
    if (state_ == DataSetState::CalcFields && readRow_ >= 0) return rowValues(rows_[size_t(readRow_)]);
    return buffer_;
}

// A row number of 0 or more asks for that row as stored, even while it is being edited. A negative
// one asks for the record in view, in this order: the row being calculated, the edit buffer, the
// row under the cursor.
QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    if (row >= 0) return row < int(rows_.size()) ? rowValue(rows_[size_t(row)], fieldIndex) : QVariant();
    if (readRow_ >= 0 && readRow_ < int(rows_.size())) return rowValue(rows_[size_t(readRow_)], fieldIndex);
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return fieldIndex >= 0 && fieldIndex < int(buffer_.size()) ? buffer_[size_t(fieldIndex)] : QVariant();
    if (current_ >= 0 && current_ < int(rows_.size())) return rowValue(rows_[size_t(current_)], fieldIndex);
    return QVariant();
}

QVariant DataSet::newValueFor(int fieldIndex) const
{
    // While ApplyUpdates or Delete sends a row, that row supplies the values, wherever the cursor
    // stands.
    if (applying_) return rowValue(*applying_, fieldIndex);
    return valueAt(-1, fieldIndex);
}

QVariant DataSet::oldValueFor(int fieldIndex) const
{
    auto pick = [this, fieldIndex](const Row& r) {
        // An empty `original` means that the row has no earlier version, so its present values are
        // also the old ones.
        if (r.original.empty()) return rowValue(r, fieldIndex);
        return fieldIndex >= 0 && fieldIndex < int(r.original.size()) ? r.original[size_t(fieldIndex)] : QVariant();
    };
    if (applying_) return pick(*applying_);
    // A record being inserted has no old values.
    if (state_ == DataSetState::Insert) return QVariant();
    if (state_ == DataSetState::Edit)
        return fieldIndex >= 0 && fieldIndex < int(bufferOriginal_.size()) ? bufferOriginal_[size_t(fieldIndex)] : QVariant();
    if (current_ >= 0 && current_ < int(rows_.size())) return pick(rows_[size_t(current_)]);
    return QVariant();
}

// The stored value of a field on the current record, written in place (no
// events): nested rows live there.
QVariant& DataSet::currentSlot(int fieldIndex)
{
    // Looks for the record in the same order as valueAt, but throws when there is none, since a
    // reference cannot stand for a missing value. It turns a text row into variants first, so that
    // the slot exists.
    Values* values = nullptr;
    if (readRow_ >= 0 && readRow_ < int(rows_.size())) values = &rowValues(rows_[size_t(readRow_)]);
    else if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) values = &buffer_;
    else if (current_ >= 0 && current_ < int(rows_.size())) values = &rowValues(rows_[size_t(current_)]);
    if (!values || fieldIndex < 0 || fieldIndex >= int(values->size()))
        throw Error(QStringLiteral("%1: não há registro atual").arg(Name.isEmpty() ? QStringLiteral("DataSet") : Name));
    return (*values)[size_t(fieldIndex)];
}

void DataSet::setFieldValue(Field& field, const QVariant& value)
{
    if (state_ == DataSetState::CalcFields) {
        // OnCalcFields may write calculated fields only; a data field changed there would alter
        // the record without an edit.
        if (!field.Calculated()) throw Error(QStringLiteral("Campo '%1' não pode ser modificado no cálculo").arg(field.FieldName()));
        Values& buf = writeBuffer();
        if (field.Index() < int(buf.size())) buf[size_t(field.Index())] = value;
        return;
    }
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw Error(QStringLiteral("%1: o conjunto de dados não está em modo de edição ou inserção")
                        .arg(Name.isEmpty() ? QStringLiteral("DataSet") : Name));
    if (field.ReadOnly && !field.Calculated())
        throw Error(QStringLiteral("O campo '%1' não pode ser modificado").arg(field.DisplayLabel()));
    const size_t i = size_t(field.Index());
    const QVariant previous = buffer_[i];
    // Stored before OnValidate runs, so the handler reads the new value through the field; a throw
    // puts the old one back.
    buffer_[i] = value;
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            buffer_[i] = previous;
            throw;
        }
    }
    modified_ = true;
    // Done before OnChange, so that its handler finds the calculated fields up to date. A
    // calculated field set directly skips this, because the recalculation would clear it again.
    if (!field.Calculated()) calculateBuffer();
    if (field.OnChange) field.OnChange(field);
    notify(DataEvent::FieldChange, &field);
}

void DataSet::calculate(int rowIndex)
{
    // Without a handler or calculated fields the row is left untouched, and so a fetched row keeps
    // its text form.
    if (!OnCalcFields || dataFieldCount_ == int(fields_.size())) return;
    const DataSetState saved = state_;
    const int savedRead = readRow_;
    state_ = DataSetState::CalcFields;
    // Makes field reads and writes in the handler go to this row instead of the cursor's. Both
    // members are put back on either way out, and `state_` is set directly, so no StateChange is
    // sent.
    readRow_ = rowIndex;
    Values& v = rowValues(rows_[size_t(rowIndex)]);
    // A field the handler does not set ends up empty instead of keeping the result of an earlier
    // run.
    for (size_t i = size_t(dataFieldCount_); i < v.size(); ++i) v[i] = QVariant();
    try {
        OnCalcFields(*this);
    } catch (...) {
        state_ = saved;
        readRow_ = savedRead;
        throw;
    }
    state_ = saved;
    readRow_ = savedRead;
}

void DataSet::calculateBuffer()
{
    if (!OnCalcFields || dataFieldCount_ == int(fields_.size())) return;
    // The edit buffer is not a row yet: compute on a scratch row.
    Row scratch;
    // Copied, not moved: if the handler throws, `buffer_` is still whole.
    scratch.values = buffer_;
    // While the handler runs `rows_` has one row too many, and the push may move the list in
    // memory: no pointer or reference to a row may be held across this call.
    rows_.push_back(std::move(scratch));
    const int index = int(rows_.size()) - 1;
    try {
        calculate(index);
    } catch (...) {
        rows_.pop_back();
        throw;
    }
    buffer_ = std::move(rows_.back().values);
    rows_.pop_back();
}

// ---- notifications ----------------------------------------------------------

void DataSet::notify(DataEvent event, Field* field)
{
    // While controls are disabled, everything else is reduced to one flag, which EnableControls
    // answers with a single DataSetChange. UpdateData must get through, because Post needs the
    // values still held in the controls.
    if (disableCount_ > 0 && event != DataEvent::ActiveChange && event != DataEvent::UpdateData) {
        pendingChange_ = true;
        return;
    }
    // Goes over a copy, so that a source attached or detached by a handler does not upset the
    // loop.
    const std::vector<DataSource*> sources = sources_;
    for (DataSource* s : sources) s->notify(event, field);
}

void DataSet::DisableControls()
{
    // Calls nest: two of these need two EnableControls before events flow again.
    ++disableCount_;
}

void DataSet::EnableControls()
{
    // A call too many is ignored and does not take the count below zero.
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        notify(DataEvent::DataSetChange);
    }
}

void DataSet::setState(DataSetState state)
{
    if (state_ == state) return;
    state_ = state;
    notify(DataEvent::StateChange);
}

// ---- open and close -------------------------------------------------------

void DataSet::Open()
{
    // Does nothing on a dataset already open; Refresh is the way to read again.
    if (Active()) return;
    keepFreedMemory();
    if (BeforeOpen) BeforeOpen(*this);
    // Closed, the dataset has no rows: the arena starts empty.
    releaseRowMemory(rowMemory_);
    if (fetched_) fetched_->clear();
    // Filled apart from `rows_`: if fetch throws, the dataset is still closed and has no rows.
    std::vector<Row> rows;
    fetch(rows);
    // Read only after fetch, which may have redefined the fields.
    const size_t width = fields_.size();
    for (Row& r : rows) {
        // Rows held as text are not widened here; rowValues does that when one is first written
        // to.
        if (r.fetched < 0) r.values.resize(width);
        if (r.id == 0) r.id = nextId();
    }
    rows_ = std::move(rows);
    deleted_.clear();
    hidden_.clear();
    // Comes before the filter, which may test calculated fields.
    for (int i = 0; i < int(rows_.size()); ++i) calculate(i);
    if (filter_) applyFilter();
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    state_ = DataSetState::Browse;
    // ActiveChange reaches the sources even with controls disabled; the DataSetChange after it may
    // be held back.
    notify(DataEvent::ActiveChange);
    notify(DataEvent::DataSetChange);
    if (AfterOpen) {
        // Formats given once the fields exist are shown by the controls too.
        QStringList formats;
        for (const auto& f : fields_) formats << f->DisplayFormat << f->EditFormat;
        AfterOpen(*this);
        QStringList after;
        for (const auto& f : fields_) after << f->DisplayFormat << f->EditFormat;
        // The handler may have closed the dataset again, hence the check.
        if (Active() && after != formats) notify(DataEvent::LayoutChange);
    }
    if (AfterScroll) AfterScroll(*this);
}

void DataSet::Close()
{
    // An unposted edit and all cached changes are dropped without being written. The fields stay,
    // with their settings, for the next open.
    if (!Active()) return;
    // A handler can keep the dataset open by throwing, as nothing has been cleared yet.
    if (BeforeClose) BeforeClose(*this);
    // All three lists are emptied before releaseRowMemory, because their rows may have storage in
    // the arena.
    rows_.clear();
    deleted_.clear();
    hidden_.clear();
    releaseRowMemory(rowMemory_);
    if (fetched_) fetched_->clear();
    buffer_.clear();
    bufferOriginal_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    state_ = DataSetState::Inactive;
    notify(DataEvent::ActiveChange);
    if (AfterClose) AfterClose(*this);
}

void DataSet::Refresh()
{
    // Ends an open edit first, posting it if it was modified. Cached changes do not survive, since
    // the rows are closed and read again.
    CheckBrowseMode();
    const int keep = current_;
    DisableControls();
    try {
        Close();
        Open();
        // The cursor keeps its position, not its record: from index 7 it goes to 4 if only 5 rows
        // come back.
        if (!rows_.empty()) current_ = std::clamp(keep, 0, int(rows_.size()) - 1);
    } catch (...) {
        // Needed on this path too, or the count would stay raised and the controls would remain
        // still.
        EnableControls();
        throw;
    }
    EnableControls();
    notify(DataEvent::DataSetChange);
}

// ---- navigation -----------------------------------------------------------

void DataSet::scrolled(int oldCurrent)
{
    (void)oldCurrent;
    notify(DataEvent::DataSetScroll);
    if (AfterScroll) AfterScroll(*this);
}

void DataSet::moveTo(int index)
{
    // The caller sets `bof_` and `eof_` beforehand, because the handlers called from here may read
    // them.
    const int old = current_;
    current_ = index;
    scrolled(old);
}

void DataSet::First()
{
    if (!Active()) throw Error(QStringLiteral("Operação não permitida num conjunto de dados fechado"));
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    bof_ = true;
    eof_ = rows_.empty();
    moveTo(rows_.empty() ? -1 : 0);
}

void DataSet::Last()
{
    if (!Active()) throw Error(QStringLiteral("Operação não permitida num conjunto de dados fechado"));
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    eof_ = true;
    // With a single row, or none, the last row is also the first.
    bof_ = rows_.size() <= 1;
    moveTo(int(rows_.size()) - 1);
}

// Returns the signed number of rows really moved. With 5 rows and the cursor at index 3, MoveBy(3)
// aims at 6, stops at 4 and returns 1; as 1 is less than 3, `eof_` becomes true.
int DataSet::MoveBy(int distance)
{
    if (!Active()) throw Error(QStringLiteral("Operação não permitida num conjunto de dados fechado"));
    CheckBrowseMode();
    if (distance == 0 || rows_.empty()) {
        if (rows_.empty()) bof_ = eof_ = true;
        return 0;
    }
    if ((distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    if (BeforeScroll) BeforeScroll(*this);
    const int target = std::clamp(current_ + distance, 0, int(rows_.size()) - 1);
    const int moved = target - current_;
    if (distance > 0) {
        // Reaching the last row does not set the flag, only trying to pass it does. A loop of Next
        // until the end therefore still handles the last row.
        eof_ = moved < distance;
        if (moved != 0) bof_ = false;
    } else {
        bof_ = moved > distance;
        if (moved != 0) eof_ = false;
    }
    // At the edge just the flag changes: the cursor stays and no scroll event follows, although
    // BeforeScroll has run.
    if (moved != 0) moveTo(target);
    return moved;
}

void DataSet::Next() { MoveBy(1); }
void DataSet::Prior() { MoveBy(-1); }

// Counts from 1. It gives 0 for a record being inserted, which has no place yet, and when there is
// no current row.
int DataSet::RecNo() const
{
    if (state_ == DataSetState::Insert) return 0;
    return current_ < 0 ? 0 : current_ + 1;
}

void DataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    // A number out of range, or that of the current row, is ignored without an event, but an open
    // edit has been ended by then.
    if (recNo < 1 || recNo > int(rows_.size()) || recNo == current_ + 1) return;
    if (BeforeScroll) BeforeScroll(*this);
    bof_ = recNo == 1;
    eof_ = false;
    moveTo(recNo - 1);
}

Bookmark DataSet::GetBookmark() const
{
    // The row's id, not its position, so it still finds the row after inserts and deletes have
    // shifted the others. 0 stands for no row.
    if (current_ < 0 || current_ >= int(rows_.size())) return 0;
    return rows_[size_t(current_)].id;
}

bool DataSet::BookmarkValid(Bookmark bookmark) const
{
    // Looks at the visible rows only: the bookmark of a row hidden by the filter is not valid
    // until the row returns.
    return bookmark != 0 && std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == bookmark; });
}

void DataSet::GotoBookmark(Bookmark bookmark)
{
    CheckBrowseMode();
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (rows_[size_t(i)].id == bookmark) {
            if (BeforeScroll) BeforeScroll(*this);
            bof_ = eof_ = false;
            moveTo(i);
            return;
        }
    }
    throw Error(QStringLiteral("Registro não encontrado"));
}

// Searches from the first row, wherever the cursor stands. If nothing matches the cursor stays,
// and if the current row is the match the answer is true without scroll events.
bool DataSet::Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options)
{
    CheckBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<int> idx;
    for (const QString& n : names) idx.push_back(FieldByName(n.trimmed()).Index());
    // Several fields take a list in the same order, as "EMPRESA;CODIGO" with {1, 250}; a single
    // field takes the value itself. An empty `keyFields` leaves one value for no field and is
    // refused below.
    const QVariantList values = idx.size() > 1 ? keyValues.toList() : QVariantList{keyValues};
    if (values.size() != int(idx.size())) throw Error(QStringLiteral("Número de valores de busca diferente do número de campos"));
    std::vector<ChaveBusca> keys;
    for (size_t k = 0; k < idx.size(); ++k) keys.emplace_back(idx[k], values[int(k)], options, fetched_.get());
    for (int r = 0; r < int(rows_.size()); ++r) {
        const Row& row = rows_[size_t(r)];
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k)
            all = keys[k].matches(fetched_.get(), row.fetched, [&](int f) { return rowValue(row, f); });
        if (all) {
            if (r != current_) {
                if (BeforeScroll) BeforeScroll(*this);
                bof_ = eof_ = false;
                moveTo(r);
            }
            return true;
        }
    }
    return false;
}

// Reads without moving the cursor or ending an edit, so it sees the stored rows and not the edit
// buffer. Text must match whole and in case. One result field gives its value, several give a list
// in the order asked; no match gives an invalid variant.
QVariant DataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<int> idx;
    for (const QString& n : names) idx.push_back(FieldByName(n.trimmed()).Index());
    const QVariantList values = idx.size() > 1 ? keyValues.toList() : QVariantList{keyValues};
    const QStringList results = resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<int> ridx;
    for (const QString& n : results) ridx.push_back(FieldByName(n.trimmed()).Index());
    // Here a wrong number of values counts as not found, where Locate throws.
    if (values.size() != int(idx.size())) return QVariant();
    std::vector<ChaveBusca> keys;
    for (size_t k = 0; k < idx.size(); ++k) keys.emplace_back(idx[k], values[int(k)], 0, fetched_.get());
    for (const Row& row : rows_) {
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k)
            all = keys[k].matches(fetched_.get(), row.fetched, [&](int f) { return rowValue(row, f); });
        if (!all) continue;
        if (ridx.size() == 1) return rowValue(row, ridx[0]);
        QVariantList out;
        for (int i : ridx) out << rowValue(row, i);
        return out;
    }
    return QVariant();
}

// ---- editing --------------------------------------------------------------

bool DataSet::CanModify() const
{
    // Changes need somewhere to go: a local dataset, the cache, an update object or a handler.
    // ReadOnly overrides them all.
    return !ReadOnly && (isLocal() || cachedUpdates_ || updateObject_ || OnUpdateRecord);
}

void DataSet::beginInsert(bool append)
{
    if (!Active()) throw Error(QStringLiteral("Operação não permitida num conjunto de dados fechado"));
    CheckBrowseMode();
    if (!CanModify()) throw Error(QStringLiteral("Não é possível modificar um conjunto de dados somente leitura"));
    if (BeforeInsert) BeforeInsert(*this);
    // Insert places the record before the current one, Append after the last. Until Post it exists
    // only in `buffer_`; rows and cursor do not change.
    insertAt_ = append ? int(rows_.size()) : (current_ < 0 ? 0 : current_);
    buffer_.assign(fields_.size(), QVariant());
    bufferOriginal_.clear();
    // Set before OnNewRecord, since setFieldValue accepts default values only in this state.
    state_ = DataSetState::Insert;
    try {
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        buffer_.clear();
        state_ = DataSetState::Browse;
        throw;
    }
    calculateBuffer();
    // Cleared after the defaults are in, so that leaving a record nobody typed into cancels it
    // instead of posting it.
    modified_ = false;
    if (append) eof_ = true;
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
    if (AfterInsert) AfterInsert(*this);
}

void DataSet::Insert() { beginInsert(false); }
void DataSet::Append() { beginInsert(true); }

void DataSet::Edit()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    if (!Active()) throw Error(QStringLiteral("Operação não permitida num conjunto de dados fechado"));
    // With no row to edit, editing starts a new record.
    if (rows_.empty()) {
        Insert();
        return;
    }
    if (!CanModify()) throw Error(QStringLiteral("Não é possível modificar um conjunto de dados somente leitura"));
    if (BeforeEdit) BeforeEdit(*this);
    // The edit works on a copy: the stored row does not change before Post, and Cancel has only
    // the buffer to drop.
    buffer_ = rowValues(rows_[size_t(current_)]);
    bufferOriginal_ = buffer_;
    modified_ = false;
    setState(DataSetState::Edit);
    if (AfterEdit) AfterEdit(*this);
}

// OnUpdateRecord takes precedence over the update object. Its action starts as Fail, so a handler
// must set Applied or Skip for the change to count as written; both have the same effect here.
void DataSet::applyUpdate(UpdateKind kind)
{
    if (OnUpdateRecord) {
        UpdateAction action = UpdateAction::Fail;
        OnUpdateRecord(*this, kind, action);
        if (action == UpdateAction::Applied || action == UpdateAction::Skip) return;
        if (action == UpdateAction::Abort) throw Abort();
        throw Error(QStringLiteral("Falha ao gravar o registro de %1").arg(Name.isEmpty() ? QStringLiteral("DataSet") : Name));
    }
    if (!updateObject_)
        throw Error(QStringLiteral("%1: não há comandos de atualização para gravar o registro")
                        .arg(Name.isEmpty() ? QStringLiteral("DataSet") : Name));
    updateObject_->Apply(kind);
}

void DataSet::writeRow(UpdateKind kind)
{
    // Without cached updates, a dataset that has statements for it writes the
    // record at once; otherwise the change stays in memory until ApplyUpdates.
    const bool immediate = !cachedUpdates_ && (updateObject_ || OnUpdateRecord);
    if (immediate) applyUpdate(kind);
}

void DataSet::Post()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    // Lets the controls hand over what was typed before anything is checked.
    notify(DataEvent::UpdateData);
    // Checked before BeforePost, so a required value must be in the buffer by then. A throw here
    // leaves the record in edit with its buffer.
    for (const auto& f : fields_)
        if (f->Required && !f->Calculated() && VarIsNull(buffer_[size_t(f->Index())]))
            throw Error(QStringLiteral("O campo '%1' deve ter um valor").arg(f->DisplayLabel()));
    if (BeforePost) BeforePost(*this);
    const bool inserting = state_ == DataSetState::Insert;
    // The write comes before any change to `rows_`: if it fails the dataset is still editing and
    // the user can correct the record and post again.
    writeRow(inserting ? UpdateKind::Insert : UpdateKind::Modify);
    if (inserting) {
        Row r;
        r.values = buffer_;
        r.id = nextId();
        if (cachedUpdates_) {
            r.status = UpdateStatus::Inserted;
            r.changeSeq = ++changeCounter_;
        }
        // The position was noted when the insert began; the clamp keeps it inside the list if rows
        // have gone since.
        const int at = std::clamp(insertAt_, 0, int(rows_.size()));
        rows_.insert(rows_.begin() + at, std::move(r));
        current_ = at;
    } else {
        Row& r = rows_[size_t(current_)];
        rowValues(r);
        // The original is kept at the first change only, so further edits still compare with what
        // was read. A row inserted in the cache stays Inserted when it is edited.
        if (cachedUpdates_ && r.status == UpdateStatus::Unmodified) {
            r.original = r.values;
            r.status = UpdateStatus::Modified;
            r.changeSeq = ++changeCounter_;
        }
        r.values = buffer_;
    }
    buffer_.clear();
    bufferOriginal_.clear();
    modified_ = false;
    bof_ = eof_ = false;
    state_ = DataSetState::Browse;
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
    if (AfterPost) AfterPost(*this);
}

void DataSet::Cancel()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    if (BeforeCancel) BeforeCancel(*this);
    buffer_.clear();
    bufferOriginal_.clear();
    modified_ = false;
    // An insert never moved the cursor, so it normally returns to the row it was on; the clamp
    // covers a list that has become shorter.
    if (current_ >= int(rows_.size())) current_ = int(rows_.size()) - 1;
    eof_ = rows_.empty();
    state_ = DataSetState::Browse;
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
    if (AfterCancel) AfterCancel(*this);
}

// On a record being inserted this only cancels it and removes no stored row. On one being edited
// the edit is dropped first and the row is then deleted.
void DataSet::Delete()
{
    if (!Active()) throw Error(QStringLiteral("Operação não permitida num conjunto de dados fechado"));
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (state_ == DataSetState::Edit) Cancel();
    if (rows_.empty()) throw Error(QStringLiteral("Não é possível executar esta operação num conjunto de dados vazio"));
    if (!CanModify()) throw Error(QStringLiteral("Não é possível modificar um conjunto de dados somente leitura"));
    if (BeforeDelete) BeforeDelete(*this);
    if (BeforeScroll) BeforeScroll(*this);
    Row& r = rows_[size_t(current_)];
    if (!cachedUpdates_ && (updateObject_ || OnUpdateRecord)) {
        // newValueFor and oldValueFor take their values from this row while the delete is sent.
        // The row leaves the list only after that succeeds.
        applying_ = &r;
        try {
            applyUpdate(UpdateKind::Delete);
        } catch (...) {
            applying_ = nullptr;
            throw;
        }
        applying_ = nullptr;
    } else if (cachedUpdates_ && r.status != UpdateStatus::Inserted) {
        // The copy kept for the cache must carry its own values, which a row still held as text
        // does not have.
        rowValues(r);
        Row gone = r;
        if (gone.status == UpdateStatus::Unmodified) gone.changeSeq = ++changeCounter_;
        // A modified row already has its original, which stays, so that the delete refers to the
        // values first read.
        if (gone.original.empty()) gone.original = gone.values;
        gone.status = UpdateStatus::Deleted;
        // Where CancelUpdates puts the row back.
        gone.position = current_;
        deleted_.push_back(std::move(gone));
    }
    rows_.erase(rows_.begin() + current_);
    // The cursor's index now holds the following row. Deleting the last of 5 rows takes it from 4
    // to 3, and deleting the only row takes it to -1.
    if (current_ >= int(rows_.size())) current_ = int(rows_.size()) - 1;
    eof_ = bof_ = rows_.empty();
    notify(DataEvent::DataSetChange);
    if (AfterDelete) AfterDelete(*this);
    scrolled(current_);
}

void DataSet::UpdateRecord()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) notify(DataEvent::UpdateData);
}

void DataSet::CheckBrowseMode()
{
    if (!Active()) throw Error(QStringLiteral("Operação não permitida num conjunto de dados fechado"));
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    // Must come before the test of `modified_`: a value still in a control sets that flag only
    // when it is handed over. If Post throws, the caller's move or search does not take place.
    notify(DataEvent::UpdateData);
    if (modified_) Post();
    else Cancel();
}

// ---- cached updates -------------------------------------------------------

void DataSet::SetCachedUpdates(bool on)
{
    if (on == cachedUpdates_) return;
    // Once the cache is off nothing would send these changes, so they must be committed or
    // cancelled first.
    if (!on && UpdatesPending()) throw Error(QStringLiteral("Há atualizações pendentes"));
    cachedUpdates_ = on;
}

bool DataSet::UpdatesPending() const
{
    // Also counts rows the filter hides and an edit not yet posted. Rows already sent by
    // ApplyUpdates remain pending until CommitUpdates, as their status does not change.
    if (!deleted_.empty()) return true;
    if (std::any_of(hidden_.begin(), hidden_.end(), [](const Row& r) { return r.status != UpdateStatus::Unmodified; }))
        return true;
    if ((state_ == DataSetState::Edit || state_ == DataSetState::Insert) && modified_ && cachedUpdates_) return true;
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.status != UpdateStatus::Unmodified; });
}

// Gathers changes from the visible, deleted and hidden rows and sorts them by change number, so
// they go out in the order they were made. The pointers are good only while the three lists stay
// as they are.
std::vector<DataSet::Row*> DataSet::pendingRows()
{
    std::vector<Row*> out;
    for (Row& r : rows_)
        if (r.status != UpdateStatus::Unmodified) out.push_back(&r);
    for (Row& r : deleted_) out.push_back(&r);
    for (Row& r : hidden_)
        if (r.status != UpdateStatus::Unmodified) out.push_back(&r);
    std::stable_sort(out.begin(), out.end(), [](const Row* a, const Row* b) { return a->changeSeq < b->changeSeq; });
    return out;
}

// Sends the changes but leaves each row's status alone; CommitUpdates clears it. If the second of
// three rows fails, the first stays marked as sent and another call resumes with the second.
void DataSet::ApplyUpdates()
{
    if (!Active()) throw Error(QStringLiteral("Operação não permitida num conjunto de dados fechado"));
    if (!cachedUpdates_) throw Error(QStringLiteral("A operação exige atualizações em cache"));
    CheckBrowseMode();
    for (Row* r : pendingRows()) {
        // 0 means not sent. A row whose current change has been sent is passed over.
        if (r->appliedSeq != 0 && r->appliedSeq == r->changeSeq) continue;
        const UpdateKind kind = r->status == UpdateStatus::Inserted   ? UpdateKind::Insert
                                : r->status == UpdateStatus::Deleted ? UpdateKind::Delete
                                                                     : UpdateKind::Modify;
        applying_ = r;
        try {
            applyUpdate(kind);
        } catch (...) {
            applying_ = nullptr;
            throw;
        }
        applying_ = nullptr;
        r->appliedSeq = r->changeSeq;
        // A rising stamp for each row sent, against which ForgetAppliedSince compares its mark.
        r->appliedAt = ++applyClock_;
    }
}

// Makes ApplyUpdates send again the rows stamped after `mark`: with stamps 1, 2 and 3 and a mark
// of 2, only the third.
void DataSet::ForgetAppliedSince(quint64 mark)
{
    for (auto* rows : {&rows_, &hidden_, &deleted_})
        for (Row& r : *rows)
            if (r.appliedAt > mark) r.appliedSeq = 0;
}

// The same for every row, whenever it was sent.
void DataSet::ForgetAppliedUpdates()
{
    for (auto* rows : {&rows_, &hidden_, &deleted_})
        for (Row& r : *rows) r.appliedSeq = 0;
}

void DataSet::SetFilter(Filter accept)
{
    // Throws on a closed dataset, so a filter is set after opening. It then stays for later opens,
    // which apply it again.
    CheckBrowseMode();
    // The new filter must judge all rows, not just those the previous one let through.
    restoreHidden();
    filter_ = std::move(accept);
    if (Active() && filter_) applyFilter();
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    if (Active()) {
        notify(DataEvent::DataSetChange);
        if (AfterScroll) AfterScroll(*this);
    }
}

void DataSet::ClearFilter() { SetFilter({}); }

// Expects `hidden_` to be empty or already restored. Accepted rows are moved out as the loop goes,
// so the filter may read row `i` but not the ones before it.
void DataSet::applyFilter()
{
    std::vector<Row> kept;
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (filter_(*this, i)) kept.push_back(std::move(rows_[size_t(i)]));
        else hidden_.push_back(std::move(rows_[size_t(i)]));
    }
    rows_ = std::move(kept);
}

void DataSet::restoreHidden()
{
    // The cursor is not adjusted here: the callers set it once the list is final.
    if (hidden_.empty()) return;
    // Back in the order the rows were first seen.
    for (Row& r : hidden_) rows_.push_back(std::move(r));
    hidden_.clear();
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
}

DataSet::Filter DataSet::Equals(const QList<QPair<QString, QVariant>>& fieldValues)
{
    // The pairs are captured by value, so the filter outlives the caller's list. All of them must
    // match, and an empty list accepts every row. An unknown field name throws at the first row
    // judged.
    return [fieldValues](const DataSet& d, int row) {
        for (const auto& [name, wanted] : fieldValues) {
            const QVariant v = d.valueAt(row, d.FieldByName(name).Index());
            bool okA = false, okB = false;
            const double a = v.toDouble(&okA), b = wanted.toDouble(&okB);
            // Both sides are compared as numbers when both convert, so the text "007" equals 7. A
            // null is kept out, as it could convert to 0; it matches nothing, not even a wanted
            // null.
            if (okA && okB && !v.isNull()) {
                if (a != b) return false;
            } else if (v.isNull() || v.toString() != wanted.toString()) {
                return false;
            }
        }
        return true;
    };
}

void DataSet::CommitUpdates()
{
    // Sends nothing: it makes the present values the new starting point and forgets the deleted
    // rows for good. It therefore belongs after ApplyUpdates, once the changes are to stand.
    for (auto* rows : {&rows_, &hidden_})
        for (Row& r : *rows) {
            r.status = UpdateStatus::Unmodified;
            r.original.clear();
            r.appliedSeq = 0;
        }
    deleted_.clear();
}

void DataSet::CancelUpdates()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Cancel();
    // Brought back first, so that changes on rows the filter hides are undone too.
    restoreHidden();
    std::vector<Row> kept;
    for (Row& r : rows_) {
        if (r.status == UpdateStatus::Inserted) continue;
        if (r.status == UpdateStatus::Modified) {
            r.values = r.original;
            r.original.clear();
            r.status = UpdateStatus::Unmodified;
        }
        kept.push_back(std::move(r));
    }
    rows_ = std::move(kept);
    // Undone from the last delete to the first, because each position refers to the list as it was
    // at that moment. From A B C D, deleting B and then C notes 1 both times; putting back C at 1
    // and then B at 1 restores A B C D.
    for (auto it = deleted_.rbegin(); it != deleted_.rend(); ++it) {
        Row r = std::move(*it);
        const int at = std::clamp(r.position, 0, int(rows_.size()));
        r.values = r.original;
        r.original.clear();
        r.status = UpdateStatus::Unmodified;
        rows_.insert(rows_.begin() + at, std::move(r));
    }
    deleted_.clear();
    // Calculated fields follow the restored values, and the filter after this may test them.
    for (int i = 0; i < int(rows_.size()); ++i) calculate(i);
    if (filter_) applyFilter();
    if (current_ >= int(rows_.size())) current_ = int(rows_.size()) - 1;
    if (current_ < 0 && !rows_.empty()) current_ = 0;
    eof_ = bof_ = rows_.empty();
    notify(DataEvent::DataSetChange);
}

// During an edit this drops only the edit; a change already posted to the cache needs a second
// call. Otherwise an inserted row is removed and a modified one gets its original values back.
// Deleted rows are out of its reach.
void DataSet::RevertRecord()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (current_ < 0) return;
    Row& r = rows_[size_t(current_)];
    if (r.status == UpdateStatus::Inserted) {
        rows_.erase(rows_.begin() + current_);
        if (current_ >= int(rows_.size())) current_ = int(rows_.size()) - 1;
    } else if (r.status == UpdateStatus::Modified) {
        r.values = r.original;
        r.original.clear();
        r.status = UpdateStatus::Unmodified;
        calculate(current_);
    }
    notify(DataEvent::DataSetChange);
}

UpdateStatus DataSet::GetUpdateStatus() const
{
    // A new record has no row yet, so the state answers for it. During an edit the status is the
    // row's stored one until Post.
    if (state_ == DataSetState::Insert) return UpdateStatus::Inserted;
    if (current_ < 0 || current_ >= int(rows_.size())) return UpdateStatus::Unmodified;
    return rows_[size_t(current_)].status;
}

void DataSet::SetUpdateObject(UpdateSQL* updateObject)
{
    if (updateObject_ == updateObject) return;
    // Both ends of the link change together: the previous object is released before the new one
    // points here. Null only detaches.
    if (updateObject_) updateObject_->dataSet_ = nullptr;
    updateObject_ = updateObject;
    if (updateObject_) updateObject_->dataSet_ = this;
}

QString DataSet::databaseNameForErrors() const
{
    return Name;
}

} // namespace korva::platform::db
