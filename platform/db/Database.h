#pragma once

#include "platform/core/Strings.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace korva::platform::db {

class Connection;
class DataSet;
class Query;

// The database component that datasets name ("Data_Base"). It works on a
// connection handed to it (the host's) or on one it opens by itself from its
// parameters ("SERVER NAME", "USER NAME", "PASSWORD").
class Database {
public:
    explicit Database(const QString& databaseName = QStringLiteral("Data_Base"));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Database names are matched without regard to case.
    static Database* Find(const QString& name);
    static Database& Get(const QString& name);

    const QString& DatabaseName() const { return name_; }
    Strings& Params() { return params_; }
    const Strings& Params() const { return params_; }
    bool LoginPrompt = false;

    // Attaching a handle is not a connection of our own: AfterConnect does not run.
    void SetHandle(Connection* handle);
    Connection* Handle() const { return handle_; }
    bool Connected() const { return handle_ != nullptr; }
    void Open();
    void Close();
    void CloseDataSets();
    std::function<void(Database&)> AfterConnect;

    Connection& connection() const;
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // Runs `step` so that its failure undoes only what it did: behind a
    // savepoint of the open transaction (which goes on), or in a transaction
    // of its own when none is open. The failure is passed on.
    void Savepoint(const std::function<void()>& step);
    // Applies the cached updates of the datasets in one transaction and clears them.
    void ApplyUpdates(std::initializer_list<DataSet*> dataSets);

private:
    friend class Query;
    void registerQuery(Query* q);
    void unregisterQuery(Query* q);

    QString name_;
    Strings params_;
    Connection* handle_ = nullptr;
    std::unique_ptr<Connection> own_;
    std::vector<Query*> queries_;
    int savepoints_ = 0;
};

} // namespace korva::platform::db
