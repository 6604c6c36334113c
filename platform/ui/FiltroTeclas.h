#pragma once

// Characters an edit drops as they are typed (a registration number typed
// with its punctuation keeps only the rest). Works beside the edit's case
// or mask: the keys never reach it.

#include <QString>

class QWidget;

namespace korva::platform::ui {

void DescartaTeclas(QWidget* edit, const QString& caracteres);

} // namespace korva::platform::ui
