#pragma once

// Coordinate edits ("-15.5989"): one notation stored, the decimal point, while
// a comma typed is taken as that point and the usual editing keys work.

#include <QChar>
#include <QString>

class QLineEdit;

namespace korva::platform::ui {

// What a character typed at `posicao` of `texto` (-1: its end) becomes ("," is
// the point too), or a null QChar when it is dropped (a second point or
// minus, a minus after the start, a letter). Control characters (Backspace,
// Ctrl+C/V/X/A) pass.
QChar TeclaCoordenada(const QString& texto, QChar tecla, int posicao = -1);
// The edit takes coordinates by that rule; a comma pasted in becomes the
// point on leaving.
void EditaCoordenada(QLineEdit* edit);

} // namespace korva::platform::ui
