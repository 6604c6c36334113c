#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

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

    static ConnectionOptions parse(const QString& conninfo);
    // host, port and dbname as a connection string: what a second connection
    // of the module needs besides the user and password.
    QString serverName() const;
    // For messages: never holds the password.
    QString describe() const;
};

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
    QSqlQuery& run(const QString& sql, const QVariantList& values);
    // Runs a script of statements without values.
    void execScript(const QString& sql);
    // The first column of the first row, or an invalid variant.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

private:
    class Private;
    ConnectionOptions options_;
    QString name_;
    bool inTransaction_ = false;
    std::unique_ptr<Private> d_;
};

} // namespace korva::platform::db
