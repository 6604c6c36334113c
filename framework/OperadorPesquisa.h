#pragma once

// The default operator of a look-up, by name: the two operator dialogs list
// their operators in orders of their own ("Contendo" is the first of one and
// the third of the other), so a position is easily the wrong one.

#include "framework/PesquisaGlobal.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace korva::framework {

enum class Operador { Contendo, Iniciado, Finalizado, Igual };

// The one text comparison of every search: LIKE regardless of case and
// accents (the operator korva.~~~ of the schema), a text on its left and a
// pattern on its right.
extern const QString kComparaTexto;

// A column as the text operators read it, as the buyer reads it in the grid:
// dates as dd/mm/yyyy, numbers and the rest through a cast (the server has
// no pattern match for a number); a text column as it is.
QString ColunaComoTexto(const QString& coluna, platform::db::FieldType tipo);

// As PesquisaCodigo2 and PesquisaCodigo5 (Tela.h), opening on that operator.
QVariant PesquisaCodigo2(const QString& sql, int coluna, int campoPadrao, Operador operador, const QVariantMap& valores = {});
QVariant PesquisaCodigo5(const QString& sql, int coluna, int campoPadrao, Operador operador, const QString& ordem = {},
                         const QVariantMap& valores = {});
// Its position in the dialog's list (from 1).
int PosicaoOperador(const TF_PesquisaGlobalOperador& dialogo, Operador operador);

} // namespace korva::framework
