#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <memory>

namespace korva::bench {

// A benchmark works on a fresh copy of the loaded database, so a run never
// changes the original. Returns the server's administrative connection, which
// drops the copy afterwards (once the copy's own connections are closed).
inline std::unique_ptr<platform::db::Connection> criaCopia(const QString& origem, const QString& copia)
{
    platform::db::ConnectionOptions a;
    a.dbname = QStringLiteral("postgres");
    auto admin = std::make_unique<platform::db::Connection>(a);
    admin->execScript(QStringLiteral("SET client_min_messages = warning"));
    // Each on its own: a database is not dropped or made within a script's transaction.
    admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copia));
    admin->execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(copia, origem));
    return admin;
}

} // namespace korva::bench
