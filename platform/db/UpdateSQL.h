#pragma once

#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"

#include <memory>

namespace korva::platform::db {

class Query;

// The statements that write a dataset's changed records: ":NAME" takes the
// record's new value, ":OLD_NAME" the value it had when it was read.
class UpdateSQL {
public:
    UpdateSQL();
    ~UpdateSQL();

    QString Name;
    Strings& ModifySQL() { return modify_; }
    Strings& InsertSQL() { return insert_; }
    Strings& DeleteSQL() { return delete_; }
    Strings& SQL(UpdateKind kind);

    DataSet* dataSet() const { return dataSet_; }
    // The statement of a kind, for handlers that set extra parameters.
    Query& QueryOf(UpdateKind kind);
    // Binds the dataset's record into the statement of that kind, then runs it.
    void SetParams(UpdateKind kind);
    void ExecSQL(UpdateKind kind);
    void Apply(UpdateKind kind);

private:
    friend class DataSet;
    Strings modify_, insert_, delete_;
    DataSet* dataSet_ = nullptr;
    std::unique_ptr<Query> queries_[3];
};

} // namespace korva::platform::db
