#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <memory>

namespace korva::host {

// What the host stands in for: the ERP's login. It owns the connection, sets
// the session up as the ERP does and leaves the connection parameters for the
// module as "*BDE*" rows of the session table.
struct HostSettings {
    QString connection; // libpq connection string; empty: PG* variables
    int company = 1;
    int language = 1;
    QString modulePath;

    // Command line first, then KORVA_DB / KORVA_COMPANY / KORVA_LANGUAGE, then
    // the settings file (~/.config/korva/korva-host.conf).
    static HostSettings resolve(const QString& cliConnection, const QString& cliCompany, const QString& cliLanguage);
};

std::unique_ptr<platform::db::Connection> connectHost(const HostSettings& settings);
void writeSessionParameters(platform::db::Connection& connection, const HostSettings& settings);

} // namespace korva::host
