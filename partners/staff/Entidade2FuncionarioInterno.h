#pragma once

// What the employee form's source files share (not for other screens).

#include <QString>
#include <QVariantList>

namespace korva::partners::funcionario {

// The program tag of the form's statements.
QString Tag();
// One statement with positional values (:1, :2, ...).
void Executa(const QString& sql, const QVariantList& valores);
// Commits the shared connection's transaction and opens the next one.
void Confirma();

} // namespace korva::partners::funcionario
