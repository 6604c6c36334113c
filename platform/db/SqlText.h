#pragma once

#include <QString>
#include <QStringList>

namespace korva::platform::db {

// A statement with ":name" (or ":1") parameters turned into PostgreSQL's "$n".
// Quoted texts, quoted names, comments, dollar-quoted bodies, "::" casts and
// ":=" are left alone; a name used twice is one parameter.
struct ParsedSql {
    QString text;          // with $1, $2, ...
    QStringList names;     // one per parameter, in order of first use
};

ParsedSql parseSql(const QString& sql);

} // namespace korva::platform::db
