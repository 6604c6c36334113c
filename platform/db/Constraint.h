#pragma once

#include <QString>
#include <map>

namespace korva::platform {
class Error;
}

namespace korva::platform::db {

// The name of the constraint behind a database refusal (unique, foreign key,
// check, exclusion: SQLSTATE class 23), or an empty text for any other error.
// Screens map it to their own message:
//     catch (const platform::Error& e) {
//         static const ConstraintMessages mensagens{{"fk_item_ordem", "A ordem tem itens."}};
//         if (auto m = ConstraintMessage(e, mensagens); !m.isEmpty()) raise(m);
//         throw;
//     }
QString ConstraintName(const Error& error);

// A field of the server's report of an error ("TABLE NAME", "COLUMN NAME",
// "CONSTRAINT NAME", "SCHEMA NAME"), as the technical text carries it; empty
// when the report has none.
QString ServerField(const Error& error, const QString& field);

// The buyer's text for a refusal of the server (unique, foreign key, not
// null, check, a text too long, a number out of range) naming the table,
// constraint or column the report names; empty for any other error.
QString ServerRefusalText(const Error& error);

using ConstraintMessages = std::map<QString, QString>;
// The screen's message for the refused constraint (names compared in lower
// case), or an empty text when the map has none.
QString ConstraintMessage(const Error& error, const ConstraintMessages& messages);

} // namespace korva::platform::db
