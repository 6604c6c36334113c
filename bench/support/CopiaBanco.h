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

// A fresh copy filled with a benchmark's own rows and vacuumed: the copy's
// connection and the administrative one that drops the copy (destroyed last).
struct CopiaCarregada {
    std::unique_ptr<platform::db::Connection> admin;
    std::unique_ptr<platform::db::Connection> conexao;
};
inline CopiaCarregada carregaCopia(const QString& origem, const QString& copia, const char* dados)
{
    CopiaCarregada r;
    r.admin = criaCopia(origem, copia);
    platform::db::ConnectionOptions o;
    o.dbname = copia;
    r.conexao = std::make_unique<platform::db::Connection>(o);
    r.conexao->execScript(QString::fromUtf8(dados));
    r.conexao->execScript(QStringLiteral("VACUUM (ANALYZE)"));
    return r;
}

} // namespace korva::bench
