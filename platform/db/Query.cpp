#include "platform/db/Query.h"

#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

#include <QSqlField>
#include <QSqlRecord>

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
    params_.rebuild(parseSql(sql_.Text()).names);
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
    const ParsedSql parsed = parseSql(sql_.Text());
    const QVariantList values = boundValues(parsed.names);
    if (masterLink_) {
        lastMasterValues_.clear();
        DataSet* master = masterLink_->dataSet();
        for (int i = 0; i < params_.Count(); ++i) {
            Field* f = master ? master->FindField(params_[i].Name()) : nullptr;
            lastMasterValues_ << (f && master->Active() ? f->Value() : QVariant());
        }
    }
    QSqlQuery& q = c.run(parsed.text, values, {Prepared, StatementTimeout});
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
    while (q.next()) {
        Row r(memory);
        r.values.resize(size_t(width));
        for (int i = 0; i < columns; ++i) r.values[size_t(i)] = q.value(i);
        r.id = nextId();
        rows.push_back(std::move(r));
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
    const ParsedSql parsed = parseSql(sql_.Text());
    QSqlQuery& q = c.run(parsed.text, boundValues(parsed.names), {Prepared, StatementTimeout});
    rowsAffected_ = q.numRowsAffected();
    q.finish();
}

} // namespace korva::platform::db
