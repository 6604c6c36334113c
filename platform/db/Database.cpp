/*
 * Keeps named databases in a process-wide registry, each working over a lent connection or one it
 * opens and owns. Registered queries are closed before their connection is replaced or dropped.
 * Transactions, savepoints and cached updates are tied together here: after a rollback the queries
 * are told that what they wrote is pending again.
 */
#include "platform/db/Database.h"

#include "platform/core/Error.h"
#include "platform/core/InstallationSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace korva::platform::db {

namespace {

std::vector<Database*>& registry()
{
    // Built on first use, within the Database constructor, so a static Database finds it ready and
    // is destroyed before it.
    static std::vector<Database*> all;
    return all;
}

} // namespace

Database::Database(const QString& databaseName) : name_(databaseName)
{
    registry().push_back(this);
}

Database::~Database()
{
    CloseDataSets();
    // A query that outlives the database must not keep a pointer to it.
    for (Query* q : queries_) q->registeredIn_ = nullptr;
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Database* Database::Find(const QString& name)
{
    // Case is ignored, and if two databases share a name the one registered first is found.
    for (Database* d : registry())
        if (d->name_.compare(name, Qt::CaseInsensitive) == 0) return d;
    return nullptr;
}

Database& Database::Get(const QString& name)
{
    if (Database* d = Find(name)) return *d;
    throw Error(QStringLiteral("Banco de dados '%1' não encontrado").arg(name));
}

// Lends a connection that stays the caller's to free. The datasets close while the old connection
// still exists, and only then is an owned one released.
void Database::SetHandle(Connection* handle)
{
    if (handle_ == handle) return;
    if (handle_) CloseDataSets();
    own_.reset();
    handle_ = handle;
}

void Database::Open()
{
    if (Connected()) return;
    ConnectionOptions options = ConnectionOptions::parse(params_.Values(QStringLiteral("SERVER NAME")));
    const QString user = params_.Values(QStringLiteral("USER NAME"));
    const QString password = params_.Values(QStringLiteral("PASSWORD"));
    // Separate user and password parameters override those in the server name only when they are
    // filled in.
    if (!user.isEmpty()) options.user = user;
    if (!password.isEmpty()) options.password = password;
    // A connection of the module's own waits no longer than the host's does.
    const InstallationSettings& settings = InstallationSettings::current();
    options.lockTimeoutMs = settings.lockTimeoutMs();
    options.statementTimeoutMs = settings.statementTimeoutMs();
    own_ = std::make_unique<Connection>(options);
    handle_ = own_.get();
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            // If the handler fails the connection is dropped too, so a later Open() starts afresh
            // instead of finding a half-prepared one.
            Close();
            throw;
        }
    }
}

void Database::Close()
{
    CloseDataSets();
    handle_ = nullptr;
    own_.reset();
}

void Database::CloseDataSets()
{
    // A copy, so that a query joining or leaving the list while it closes does not upset the loop.
    const std::vector<Query*> open = queries_;
    for (Query* q : open) q->Close();
}

Connection& Database::connection() const
{
    if (!handle_) throw DatabaseError(QStringLiteral("Banco de dados '%1' não está conectado").arg(name_));
    return *handle_;
}

void Database::StartTransaction() { connection().StartTransaction(); }
// If the commit fails but the transaction is still open, the datasets keep their applied marks,
// since their writes are still in it.
void Database::Commit()
{
    try {
        connection().Commit();
    } catch (...) {
        // The server rolled the transaction back.
        if (!InTransaction())
            for (Query* q : queries_) q->ForgetAppliedUpdates();
        throw;
    }
}
void Database::Rollback()
{
    connection().Rollback();
    // What the datasets wrote in it is pending again.
    for (Query* q : queries_) q->ForgetAppliedUpdates();
}
bool Database::InTransaction() const { return handle_ && handle_->InTransaction(); }

// Runs the step as a unit that is kept or undone whole: in a transaction of its own when none is
// open, otherwise under a savepoint, so that a failed step leaves the caller's earlier work in
// place.
void Database::Savepoint(const std::function<void()>& step)
{
    if (!InTransaction()) {
        StartTransaction();
        try {
            step();
            Commit();
        } catch (...) {
            // A failed Commit() may already have ended the transaction, leaving nothing to roll
            // back.
            if (InTransaction()) Rollback();
            throw;
        }
        return;
    }
    // The number is the nesting depth: the outer step uses korva_passo_1 and one inside it
    // korva_passo_2. Depth lowers it on every way out, so the next step at the same level reuses
    // the name.
    const QString name = QStringLiteral("korva_passo_%1").arg(++savepoints_);
    struct Depth {
        int& n;
        ~Depth() { --n; }
    } depth{savepoints_};
    connection().execScript(QStringLiteral("SAVEPOINT ") + name);
    // Taken before the step runs, so that only the writes stamped later are forgotten on failure.
    const quint64 mark = DataSet::ApplyMark();
    try {
        step();
    } catch (...) {
        if (InTransaction()) {
            try {
                connection().execScript(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
                // Rolling back to a savepoint leaves it defined, so it still has to be released.
                connection().execScript(QStringLiteral("RELEASE SAVEPOINT ") + name);
            } catch (...) {
            }
            // What the datasets wrote after the savepoint is pending again.
            for (Query* q : queries_) q->ForgetAppliedSince(mark);
        }
        // Passes on the step's own error, even when the clean-up above failed as well.
        throw;
    }
    connection().execScript(QStringLiteral("RELEASE SAVEPOINT ") + name);
}

void Database::ApplyUpdates(std::initializer_list<DataSet*> dataSets)
{
    // Only a transaction started here is committed or rolled back here; one already open is left
    // to the caller.
    const bool own = !InTransaction();
    if (own) StartTransaction();
    try {
        for (DataSet* ds : dataSets) ds->ApplyUpdates();
        if (own) Commit();
    } catch (...) {
        if (own && InTransaction()) Rollback();
        throw;
    }
    // Reached only after every dataset has been written, so a failure in the third leaves the
    // first two with their changes uncommitted.
    for (DataSet* ds : dataSets) ds->CommitUpdates();
}

void Database::registerQuery(Query* q)
{
    // A second registration is ignored, so each query is closed and notified once.
    if (std::find(queries_.begin(), queries_.end(), q) == queries_.end()) queries_.push_back(q);
}

void Database::unregisterQuery(Query* q)
{
    queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end());
}

} // namespace korva::platform::db
