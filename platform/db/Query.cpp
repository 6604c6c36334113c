#include "platform/db/Query.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/FetchedRows.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <charconv>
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

// Every value of the result into `into`: texts kept as they came, the rest
// converted now. A kept value equal to the one above it in its column is
// shared with it.
void readResult(PGresult* res, QSqlQuery& q, FetchedRows& into)
{
    using K = FetchedRows::Kind;
    const int columns = into.columns();
    const int n = PQntuples(res);
    struct Last {
        const char* text = nullptr; // the result's own text, kept until the rows are read
        int length = -1;
        std::uint32_t kept = 0;
    };
    std::vector<Last> last{size_t(columns)};
    for (int row = 0; row < n; ++row) {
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
            QVariant value = FetchedRows::fromText(kind, v, length);
            if (!value.isValid()) {
                q.seek(row);
                value = q.value(c);
            }
            l.kept = into.addKept(value);
            l.text = v;
            l.length = length;
        }
    }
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
    QSqlQuery& q = c.run(parsed_.text, values, {Prepared, StatementTimeout, KeepPlan});
    const QSqlRecord rec = q.record();
    const int columns = rec.count();
    beginDefineFields();
    for (int i = 0; i < columns; ++i) {
        const QSqlField f = rec.field(i);
        defineField(f.name(), typeOfColumn(f), f.length() > 0 ? f.length() : 0);
    }
    endDefineFields();
    const int width = FieldCount();
    const int size = q.size();
    if (size > 0) rows.reserve(size_t(size));
    std::pmr::memory_resource* memory = rowMemory();
    if (PGresult* res = pgResult(q); res && PQnfields(res) == columns) {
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
        readResult(res, q, fetched);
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
    q.finish();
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
