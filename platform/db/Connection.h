#pragma once

#include "platform/core/Error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

struct pg_result;

namespace korva::platform::db {

// Where and as whom to connect. Parsed from a libpq connection string
// ("host=/var/lib/korva dbname=korva user=comprador") or a postgresql:// URI;
// empty fields are left to libpq's own defaults and PG* environment variables.
struct ConnectionOptions {
    QString host;
    int port = 0;
    QString dbname;
    QString user;
    QString password;
    QString options; // other libpq keys, "key=value;key=value" as Qt expects
    QString timeZone; // empty: the process's zone
    // Session time-outs in milliseconds; 0 leaves the server's own.
    int lockTimeoutMs = 0;
    int statementTimeoutMs = 0;

    static ConnectionOptions parse(const QString& conninfo);
    // host, port and dbname as a connection string: what a second connection
    // of the module needs besides the user and password.
    QString serverName() const;
    // For messages: never holds the password.
    QString describe() const;
};

// How one statement is sent.
struct RunOptions {
    // Parsed by the server as one statement before it runs (a text a user
    // composed): a second statement in it is refused, never run.
    bool singleStatement = false;
    // A time-out of its own for this statement, in milliseconds; 0: the session's.
    int statementTimeoutMs = 0;
    // A statement with values keeps one plan for the session, made without
    // them (the session plans every execution for its values otherwise): for
    // a statement whose plan is the same whatever its values, where planning
    // costs more than running it. One without values (a single statement) is
    // kept prepared, parsed and planned once.
    bool keepPlan = false;
};

// The server is no longer there (the session was ended, the network or the
// server went away): nothing more can be done on this connection. The message
// says so plainly; the server's own text is the technical one.
class ConnectionLostError : public DatabaseError {
public:
    explicit ConnectionLostError(const QString& message = QStringLiteral("A conexão com o banco de dados foi perdida."),
                                 QString technical = {}, QString sqlState = QStringLiteral("08006"))
        : DatabaseError(message, std::move(technical), std::move(sqlState))
    {
    }
};
bool isConnectionLost(const Error& e);
// A statement gave up waiting: for a lock another session holds, or for its time-out.
bool isLockTimeout(const Error& e);

// One database session. The host owns one and hands it to the module; the
// module's datasets run their statements on it.
class Connection {
public:
    explicit Connection(const ConnectionOptions& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionOptions& options() const { return options_; }
    QSqlDatabase database() const;

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    // Runs one statement with positional values ($1, $2, ...) and returns the
    // query positioned before the first row. Inside a transaction a failing
    // statement undoes only itself, so the transaction stays usable.
    QSqlQuery& run(const QString& sql, const QVariantList& values, const RunOptions& how = {});
    // Runs a statement whose rows are read whole (a dataset's open). Sent as
    // EXECUTE, a prepared statement's rows are first stored whole on the
    // server and then sent from there (a third more time for a list of 5 000
    // rows); executed by the protocol itself, they are sent as they are made.
    // That takes values libpq's texts carry as EXECUTE would have read them,
    // and columns the caller reads from libpq's texts: `readable`, asked once
    // for each statement with the statement's description. Returns libpq's
    // result (the caller clears it) when the statement went that way;
    // otherwise null, and the rows are on `viaDriver`.
    pg_result* runWhole(const QString& sql, const QVariantList& values, const RunOptions& how,
                        const std::function<bool(const pg_result* description)>& readable, QSqlQuery*& viaDriver);
    // Runs a script of statements without values.
    void execScript(const QString& sql);
    // The first column of the first row, or an invalid variant.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // Sets the session's lock and statement time-outs (milliseconds, 0: none),
    // kept for a reconnection.
    void SetTimeouts(int lockTimeoutMs, int statementTimeoutMs);
    // False once the server went away.
    bool Alive() const;
    // Opens the session again with the same options; what the session had
    // set since (role, company) is the caller's to set again.
    void Reconnect();

private:
    class Private;
    void open();
    struct Direct;
    QSqlQuery* execute(const QString& sql, const QVariantList& values, const RunOptions& how, Direct* direct);
    // Throws the error of a failed statement: ConnectionLostError once the server is gone.
    [[noreturn]] void fail(const QSqlError& e, const QString& sql) const;
    [[noreturn]] void fail(const DatabaseError& e) const;
    ConnectionOptions options_;
    QString name_;
    bool inTransaction_ = false;
    std::unique_ptr<Private> d_;
};

} // namespace korva::platform::db
