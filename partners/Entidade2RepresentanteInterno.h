#pragma once

// What the agent form's own files share: the program tag of its statements
// and its two plain questions.
#include "platform/ui/Dialogs.h"

#include <QString>

namespace korva::partners::agente {

namespace ui = platform::ui;

inline const QString kTag = QStringLiteral("/* PRG #4379 */");

inline bool confirma(const QString& m)
{
    return ui::Dialogs::MessageDlg(m, ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes;
}

inline void informa(const QString& m)
{
    ui::Dialogs::MessageBox(m, QStringLiteral("Informação"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

} // namespace korva::partners::agente
