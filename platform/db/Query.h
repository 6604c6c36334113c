#pragma once

#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Param.h"
#include "platform/db/SqlText.h"

namespace korva::platform::db {

class Database;
class Connection;

// A dataset filled by a statement on a named database ("Data_Base" by default,
// matched without regard to case).
class Query : public DataSet {
public:
    Query();
    explicit Query(const QString& databaseName);
    ~Query() override;

    QString DatabaseName = QStringLiteral("Data_Base");
    // For a text a user composed: the server takes it as one statement or
    // refuses it, and a time-out of its own (milliseconds, 0: the session's) stops it.
    bool Prepared = false;
    int StatementTimeout = 0;
    // The statement keeps one plan for the session, made without its values
    // (RunOptions::keepPlan): for one whose plan is the same for any values.
    bool KeepPlan = false;
    Strings& SQL() { return sql_; }
    const Strings& SQL() const { return sql_; }
    Params& ParamsList() { return params_; }
    Param& ParamByName(const QString& name) { return params_.ParamByName(name); }
    int ParamCount() const { return params_.Count(); }
    Param& ParamAt(int index) { return params_[index]; }

    // Runs a statement that returns no rows.
    void ExecSQL();
    int RowsAffected() const { return rowsAffected_; }

    // The master of a master/detail pair: parameters named as the master's
    // fields take their values from the master's current record, and the detail
    // reopens when the master moves.
    void SetDataSource(DataSource* master);
    DataSource* MasterSource() const;

    Database& database() const;
    Connection& connection() const;

protected:
    void fetch(std::vector<Row>& rows) override;
    bool isLocal() const override { return false; }

private:
    friend class MasterLink;
    void sqlChanged();
    QVariantList boundValues(const QStringList& names);
    void masterChanged();

    Strings sql_;
    ParsedSql parsed_; // the text as the server takes it, parsed when it changes
    Params params_;
    int rowsAffected_ = -1;
    std::unique_ptr<DataLink> masterLink_;
    QVariantList lastMasterValues_;
    Database* registeredIn_ = nullptr;
    friend class Database;
};

} // namespace korva::platform::db
