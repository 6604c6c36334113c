/*
 * Gives the tab bar of a page control the look of a row of buttons, drawn in palette colours so
 * that they follow the application's theme, or takes that look away again.
 */
#include "platform/ui/PageStyle.h"

#include "platform/ui/Controls.h"

#include <QTabBar>

namespace korva::platform::ui {

void SetButtonStyle(PageControl& pages, bool buttons)
{
    const char* const estilo =
        "QTabBar::tab { border: 1px solid palette(mid); border-radius: 3px; padding: 4px 10px; margin: 2px;"
        " background: palette(button); }"
        "QTabBar::tab:selected { background: palette(highlight); color: palette(highlighted-text); }";
    pages.tabBar()->setStyleSheet(buttons ? QString::fromLatin1(estilo) : QString());
    pages.setDocumentMode(buttons);
}

} // namespace korva::platform::ui
