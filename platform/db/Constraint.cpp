#include "platform/db/Constraint.h"

#include "platform/core/Error.h"

#include <QRegularExpression>

namespace korva::platform::db {

QString ConstraintName(const Error& error)
{
    if (!error.sqlState().startsWith(QLatin1String("23"))) return {};
    // The server names the constraint in its message, in its own language:
    // '... violates foreign key constraint "x" on table "t"', '... viola a restrição ... "x"'.
    static const QRegularExpression named(QString::fromUtf8(R"re((?:constraint|restrição|restricción)[^"]*"([^"]+)")re"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only the message line: the technical text quotes the statement too.
    const auto m = named.match(error.message());
    return m.hasMatch() ? m.captured(1) : QString();
}

QString ConstraintMessage(const Error& error, const ConstraintMessages& messages)
{
    const QString name = ConstraintName(error).toLower();
    if (name.isEmpty()) return {};
    for (const auto& [constraint, message] : messages)
        if (constraint.toLower() == name) return message;
    return {};
}

} // namespace korva::platform::db
