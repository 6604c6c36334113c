#include "platform/db/Query.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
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

// Reads a column's values straight from libpq's text, as Qt's driver gives
// them (same types, same values: tests/platform/DataSetTest.cpp holds the
// two side by side), without Qt's per-value work. A value equal to the one
// above it in the column is shared with it. Kinds Qt's driver converts in
// a way of its own (dates and times with zones, binary data, anything
// unusual) are asked of the driver itself.
class ColumnReader {
public:
    ColumnReader(PGresult* res, int column, QMetaType type)
        : res_(res), column_(column), null_(type, nullptr)
    {
        const Oid oid = PQftype(res, column);
        const int id = type.id();
        if ((oid == 16) && id == QMetaType::Bool) kind_ = Kind::Bool;
        else if ((oid == 21 || oid == 23) && id == QMetaType::Int) kind_ = Kind::Int;
        else if (oid == 20 && id == QMetaType::LongLong) kind_ = Kind::Int8;
        else if ((oid == 700 || oid == 701 || oid == 1700) && id == QMetaType::Double) kind_ = Kind::Double;
        else if ((oid == 25 || oid == 1043 || oid == 1042 || oid == 19) && id == QMetaType::QString) kind_ = Kind::Text;
        else if (oid == 1082 && id == QMetaType::QDate) kind_ = Kind::Date;
        else kind_ = Kind::Driver;
    }

    QVariant read(QSqlQuery& q, int row)
    {
        if (PQgetisnull(res_, row, column_)) return null_;
        const char* v = PQgetvalue(res_, row, column_);
        const int n = PQgetlength(res_, row, column_);
        if (n == lastLength_ && std::memcmp(v, lastText_, size_t(n)) == 0) return last_;
        QVariant out = convert(q, row, v, n);
        lastText_ = v; // the result's own text, kept until the rows are read
        lastLength_ = n;
        last_ = out;
        return out;
    }

private:
    enum class Kind { Bool, Int, Int8, Double, Text, Date, Driver };

    QVariant convert(QSqlQuery& q, int row, const char* v, int n)
    {
        switch (kind_) {
        case Kind::Bool: return QVariant(v[0] == 't');
        case Kind::Int: {
            int x = 0;
            if (std::from_chars(v, v + n, x).ec == std::errc()) return QVariant(x);
            break;
        }
        case Kind::Int8:
            // The driver gives a value that is not negative as unsigned.
            if (n > 0 && v[0] == '-') {
                qlonglong x = 0;
                if (std::from_chars(v, v + n, x).ec == std::errc()) return QVariant(x);
            } else {
                qulonglong x = 0;
                if (std::from_chars(v, v + n, x).ec == std::errc()) return QVariant(x);
            }
            break;
        case Kind::Double: {
            double x = 0;
            const auto r = std::from_chars(v, v + n, x);
            if (r.ec == std::errc() && r.ptr == v + n) return QVariant(x);
            break; // NaN, Infinity, out of range: as the driver reads them
        }
        case Kind::Text: return QVariant(QString::fromUtf8(v, n));
        case Kind::Date:
            if (n == 10 && v[4] == '-' && v[7] == '-') {
                int y = 0, m = 0, d = 0;
                if (std::from_chars(v, v + 4, y).ec == std::errc() && std::from_chars(v + 5, v + 7, m).ec == std::errc() &&
                    std::from_chars(v + 8, v + 10, d).ec == std::errc())
                    return QVariant(QDate(y, m, d));
            }
            break;
        case Kind::Driver: break;
        }
        q.seek(row);
        return q.value(column_);
    }

    PGresult* res_;
    int column_;
    QVariant null_;
    Kind kind_ = Kind::Driver;
    QVariant last_;
    const char* lastText_ = nullptr;
    int lastLength_ = -1;
};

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
        std::vector<ColumnReader> readers;
        readers.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i) readers.emplace_back(res, i, rec.field(i).metaType());
        const int n = PQntuples(res);
        for (int row = 0; row < n; ++row) {
            Row r(memory);
            r.values.reserve(size_t(width));
            for (int i = 0; i < columns; ++i) r.values.push_back(readers[size_t(i)].read(q, row));
            r.values.resize(size_t(width));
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
