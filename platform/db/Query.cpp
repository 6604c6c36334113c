#include "platform/db/Query.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/core/SideBySide.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/FetchedRows.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <charconv>
#include <thread>
#include <functional>
#include <memory>
#include <cstring>
#include <libpq-fe.h>

namespace korva::platform::db {

namespace {

FieldType typeOfColumn(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::QString: return f.length() > 0 ? FieldType::String : FieldType::Memo;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UInt: return FieldType::Integer;
    case QMetaType::LongLong: case QMetaType::ULongLong: return FieldType::LargeInt;
    case QMetaType::Double: case QMetaType::Float: return FieldType::Float;
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::String;
    }
}

// libpq's result under Qt's driver (the whole result: the connection's
// queries are not forward-only), or null.
PGresult* pgResult(const QSqlQuery& q)
{
    const QSqlResult* r = q.result();
    const QVariant h = r ? r->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0)) return nullptr;
    return *static_cast<PGresult* const*>(h.constData());
}

// How a column's values are read from libpq's text, as Qt's driver gives
// them (same types, same values: tests/platform/DataSetTest.cpp holds the
// two side by side), without Qt's per-value work. Kinds Qt's driver converts
// in a way of its own (dates and times with zones, binary data, anything
// unusual) are asked of the driver itself.
FetchedRows::Kind kindOfColumn(PGresult* res, int column, QMetaType type)
{
    using K = FetchedRows::Kind;
    const Oid oid = PQftype(res, column);
    const int id = type.id();
    if ((oid == 16) && id == QMetaType::Bool) return K::Bool;
    if ((oid == 21 || oid == 23) && id == QMetaType::Int) return K::Int;
    if (oid == 20 && id == QMetaType::LongLong) return K::Int8;
    if ((oid == 700 || oid == 701 || oid == 1700) && id == QMetaType::Double) return K::Double;
    if ((oid == 25 || oid == 1043 || oid == 1042 || oid == 19) && id == QMetaType::QString) return K::Text;
    if (oid == 1082 && id == QMetaType::QDate) return K::Date;
    return K::Kept;
}

constexpr Oid kTimestamp = 1114;

// The columns the reader takes from libpq's result without Qt's driver: by
// their types, with Qt's type and size for each (as its driver gives them,
// tests/platform/DataSetTest.cpp holds the two side by side), and the type
// a value of the column is cast to for the driver to read it.
struct ColumnType {
    Oid oid;
    QMetaType::Type type;
    const char* sqlType;
};
constexpr ColumnType kReadable[] = {
    {16, QMetaType::Bool, "boolean"},        {20, QMetaType::LongLong, "bigint"},     {21, QMetaType::Int, "smallint"},
    {23, QMetaType::Int, "integer"},         {700, QMetaType::Double, "real"},        {701, QMetaType::Double, "double precision"},
    {1700, QMetaType::Double, "numeric"},    {25, QMetaType::QString, "text"},        {1043, QMetaType::QString, "varchar"},
    {1042, QMetaType::QString, "bpchar"},    {19, QMetaType::QString, "name"},        {1082, QMetaType::QDate, "date"},
    {kTimestamp, QMetaType::QDateTime, "timestamp"},
};
const ColumnType* readableType(Oid oid)
{
    for (const ColumnType& t : kReadable)
        if (t.oid == oid) return &t;
    return nullptr;
}

bool readableColumns(const PGresult* description)
{
    for (int i = 0; i < PQnfields(description); ++i)
        if (!readableType(PQftype(description, i))) return false;
    return true;
}

// A column as Qt's driver describes it: the name, the type, and the size
// (the type's own, else a text's or a number's declared length).
QSqlField fieldOf(const PGresult* res, int column)
{
    QSqlField f(QString::fromUtf8(PQfname(res, column)), QMetaType(readableType(PQftype(res, column))->type));
    int length = PQfsize(res, column);
    const int modifier = PQfmod(res, column);
    if (PQftype(res, column) == 1700) {
        length = modifier >= 4 ? (modifier - 4) >> 16 : -1;
        f.setPrecision(modifier >= 4 ? (modifier - 4) & 0xffff : -1);
    } else if (length < 0 && modifier >= 4) {
        length = modifier - 4;
    }
    f.setLength(length);
    return f;
}

// The values of rows [from, to) of the result into `into`: texts kept as
// they came, the rest converted now. A kept value equal to the one above it in
// its column is shared with it. `later(row, column)` takes a value this
// reader cannot rebuild from its text.
template <class Into, class Later>
void readRows(const PGresult* res, int from, int to, Into& into, Later&& later)
{
    using K = FetchedRows::Kind;
    const int columns = into.columns();
    struct Last {
        const char* text = nullptr; // the result's own text, kept until the rows are read
        int length = -1;
        std::uint32_t kept = 0;
    };
    std::vector<Last> last{size_t(columns)};
    std::vector<bool> timestamps(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) timestamps[size_t(c)] = PQftype(res, c) == kTimestamp && into.kind(c) == K::Kept;
    for (int row = from; row < to; ++row) {
        for (int c = 0; c < columns; ++c) {
            // Most values of a wide list are nulls: asked first, one call each.
            if (PQgetisnull(res, row, c)) {
                into.addNull();
                continue;
            }
            const char* v = PQgetvalue(res, row, c);
            const int length = PQgetlength(res, row, c);
            const K kind = into.kind(c);
            // Texts the reader would not take are kept as the driver reads them.
            bool asText = kind != K::Kept;
            if (asText && kind != K::Text && kind != K::Bool) asText = FetchedRows::fromText(kind, v, length).isValid();
            if (asText && into.addText(v, length)) continue;
            Last& l = last[size_t(c)];
            if (l.length == length && std::memcmp(l.text, v, size_t(length)) == 0) {
                into.addKeptAgain(l.kept);
                continue;
            }
            const QVariant value =
                timestamps[size_t(c)] ? FetchedRows::dateTimeFromText(v, length) : FetchedRows::fromText(kind, v, length);
            if (!value.isValid()) {
                later(row, c);
                continue;
            }
            l.kept = into.addKept(value);
            l.text = v;
            l.length = length;
        }
    }
}

// The fewest values a part of a big result holds; a smaller result is read
// on the calling thread. A list of 49 000 rows of 135 columns spent about a
// quarter of its opening reading its values one after the other.
constexpr size_t kValuesPerPart = size_t(1) << 19;

// Every value of the result into `into`; `driverValue` gives a value as Qt's
// driver reads it, where this reader cannot, on the calling thread. A big
// result is read in parts side by side (libpq's result is only read).
void readResult(PGresult* res, const std::function<QVariant(int row, int column)>& driverValue, FetchedRows& into)
{
    const int n = PQntuples(res);
    const size_t values = size_t(n) * size_t(into.columns());
    const size_t count = std::min({size_t(4), size_t(std::max(1u, std::thread::hardware_concurrency())), values / kValuesPerPart});
    if (count > 1) {
        std::vector<FetchedRows::Part> parts = into.parts(n, count);
        sideBySide(count, [&](size_t k) {
            FetchedRows::Part& p = parts[k];
            readRows(res, p.from(), p.to(), p, [&p](int row, int c) { p.addLater(row, c); });
        });
        if (into.join(parts, driverValue)) return;
    }
    readRows(res, 0, n, into, [&](int row, int c) { into.addKept(driverValue(row, c)); });
}

} // namespace

class MasterLink : public DataLink {
public:
    explicit MasterLink(Query& detail) : detail_(detail) {}

protected:
    void activeChanged() override { detail_.masterChanged(); }
    void dataSetChanged() override { detail_.masterChanged(); }
    void dataSetScrolled() override { detail_.masterChanged(); }

private:
    Query& detail_;
};

Query::Query() : sql_([this] { sqlChanged(); }) {}

Query::Query(const QString& databaseName) : Query()
{
    DatabaseName = databaseName;
}

Query::~Query()
{
    Close();
    if (registeredIn_) registeredIn_->unregisterQuery(this);
}

void Query::sqlChanged()
{
    Close();
    parsed_ = parseSql(sql_.Text());
    params_.rebuild(parsed_.names);
}

Database& Query::database() const
{
    return Database::Get(DatabaseName);
}

Connection& Query::connection() const
{
    return database().connection();
}

void Query::SetDataSource(DataSource* master)
{
    if (!master) {
        masterLink_.reset();
        return;
    }
    if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(*this);
    masterLink_->SetDataSource(master);
}

DataSource* Query::MasterSource() const
{
    return masterLink_ ? masterLink_->dataSource() : nullptr;
}

QVariantList Query::boundValues(const QStringList& names)
{
    QVariantList values;
    values.reserve(names.size());
    DataSet* master = masterLink_ ? masterLink_->dataSet() : nullptr;
    const bool masterActive = master && master->Active();
    for (const QString& name : names) {
        Param& p = params_.ParamByName(name);
        if (master) {
            if (Field* f = master->FindField(name)) {
                // Master fields fill the detail's parameters of the same name.
                p.SetDataType(f->DataType());
                p.SetValue(masterActive ? f->Value() : QVariant());
            }
        }
        values << p.boundValue();
    }
    return values;
}

void Query::masterChanged()
{
    if (!Active() || !masterLink_) return;
    DataSet* master = masterLink_->dataSet();
    QVariantList now;
    for (int i = 0; i < params_.Count(); ++i) {
        Field* f = master ? master->FindField(params_[i].Name()) : nullptr;
        now << (f && master->Active() ? f->Value() : QVariant());
    }
    if (now == lastMasterValues_) return;
    Close();
    Open();
}

void Query::fetch(std::vector<Row>& rows)
{
    Database& db = database();
    Connection& c = db.connection();
    const QVariantList values = boundValues(parsed_.names);
    if (masterLink_) {
        lastMasterValues_.clear();
        DataSet* master = masterLink_->dataSet();
        for (int i = 0; i < params_.Count(); ++i) {
            Field* f = master ? master->FindField(params_[i].Name()) : nullptr;
            lastMasterValues_ << (f && master->Active() ? f->Value() : QVariant());
        }
    }
    QSqlQuery* viaDriver = nullptr;
    std::unique_ptr<PGresult, void (*)(PGresult*)> direct(
        c.runWhole(parsed_.text, values, {Prepared, StatementTimeout, KeepPlan}, readableColumns, viaDriver), PQclear);
    QSqlQuery& q = *viaDriver;
    QSqlRecord rec;
    if (direct) {
        for (int i = 0; i < PQnfields(direct.get()); ++i) rec.append(fieldOf(direct.get(), i));
    } else {
        rec = q.record();
    }
    const int columns = rec.count();
    beginDefineFields();
    for (int i = 0; i < columns; ++i) {
        const QSqlField f = rec.field(i);
        Field& campo = defineField(f.name(), typeOfColumn(f), f.length() > 0 ? f.length() : 0);
        // A numeric column of declared scale keeps that many decimals, and no more.
        const bool numerico = f.metaType().id() == QMetaType::Double && f.length() > 0;
        campo.Decimals = numerico && f.precision() >= 0 ? f.precision() : -1;
    }
    endDefineFields();
    const int width = FieldCount();
    const int size = direct ? PQntuples(direct.get()) : q.size();
    if (size > 0) rows.reserve(size_t(size));
    std::pmr::memory_resource* memory = rowMemory();
    if (PGresult* res = direct ? direct.get() : pgResult(q); res && PQnfields(res) == columns) {
        std::vector<FetchedRows::Kind> kinds;
        std::vector<QVariant> nulls;
        for (int i = 0; i < columns; ++i) {
            const QMetaType type = rec.field(i).metaType();
            kinds.push_back(kindOfColumn(res, i, type));
            nulls.emplace_back(type, nullptr);
        }
        const int n = PQntuples(res);
        FetchedRows& fetched = fetchedRows();
        fetched.reset(std::move(kinds), std::move(nulls), n);
        if (direct) {
            // The few texts the reader leaves to the driver: the driver reads
            // them cast back to the column's type.
            readResult(res, [&](int row, int column) {
                return c.scalar(QStringLiteral("SELECT CAST($1 AS %1)").arg(QLatin1String(readableType(PQftype(res, column))->sqlType)),
                                {QString::fromUtf8(PQgetvalue(res, row, column), PQgetlength(res, row, column))});
            }, fetched);
        } else {
            readResult(res, [&q](int row, int column) {
                q.seek(row);
                return q.value(column);
            }, fetched);
        }
        for (int row = 0; row < n; ++row) {
            Row r(memory);
            r.fetched = row;
            r.id = nextId();
            rows.push_back(std::move(r));
        }
    } else {
        while (q.next()) {
            Row r(memory);
            r.values.resize(size_t(width));
            for (int i = 0; i < columns; ++i) r.values[size_t(i)] = q.value(i);
            r.id = nextId();
            rows.push_back(std::move(r));
        }
    }
    if (!direct) q.finish();
    if (registeredIn_ != &db) {
        if (registeredIn_) registeredIn_->unregisterQuery(this);
        db.registerQuery(this);
        registeredIn_ = &db;
    }
}

void Query::ExecSQL()
{
    Connection& c = connection();
    QSqlQuery& q = c.run(parsed_.text, boundValues(parsed_.names), {Prepared, StatementTimeout, KeepPlan});
    rowsAffected_ = q.numRowsAffected();
    q.finish();
}

} // namespace korva::platform::db
