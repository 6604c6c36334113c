/*
 * Sends each question to the installed Responder or, without one, to a modal window. The methods
 * that ask something test the responder first and return before any window is built. The message
 * methods turn their flags or type into an icon, a caption and a list of buttons for runBox(),
 * while the input and file questions use Qt's own dialogs. The responder and the parent window are
 * shared by the whole process, so a change to either affects later calls from everywhere.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/MessageWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>

namespace korva::platform::ui {

namespace {

// Not owned: setResponder() replaces it without deleting, so whoever installs one keeps it alive
// until it is taken out again.
Responder* g_responder = nullptr;
// Becomes null when the window is destroyed, and parentWindow() then falls back to the active
// window.
QPointer<QWidget> g_parent;

QWidget* parentWindow()
{
    if (g_parent) return g_parent;
    return QApplication::activeWindow();
}

struct ButtonSpec {
    int result;
    QString text;
};

// `defaultIndex` counts positions in `buttons`, not result numbers, and must lie inside the list.
int runBox(MessageWindow::Icon icon, const QString& caption, const QString& text, const QList<ButtonSpec>& buttons,
           int defaultIndex)
{
    // Esc and the close box answer as the first Cancel or No.
    QList<MessageWindow::Button> list;
    bool cancel = false;
    for (const ButtonSpec& b : buttons) {
        // At most one button is marked. The ID and mr constants share their numbers (Cancel is 2,
        // No is 7), so this test also works for the lists MessageDlg() builds. A list with
        // neither, such as Abort, Retry and Ignore, gets no mark.
        const bool cancels = !cancel && (b.result == IDCANCEL || b.result == IDNO);
        cancel = cancel || cancels;
        list.append({b.result, b.text, cancels});
    }
    MessageWindow box(icon, caption, text, list, defaultIndex, parentWindow());
    box.exec();
    return box.Answer();
}

QString appTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Korva") : name;
}

} // namespace

// Returning the previous responder lets callers nest: install one, do the work, then pass the
// returned pointer back.
Responder* Dialogs::setResponder(Responder* responder)
{
    Responder* previous = g_responder;
    g_responder = responder;
    return previous;
}

Responder* Dialogs::responder()
{
    return g_responder;
}

void Dialogs::setParentWindow(QWidget* window)
{
    g_parent = window;
}

int Dialogs::MessageBox(const QString& text, const QString& caption, int flags)
{
    if (g_responder) {
        QString unused;
        // The responder gets the caption and flags as the caller gave them: an empty caption is
        // not replaced by the application's title here.
        return g_responder->answer({DialogCall::MessageBox, text, caption, flags, MsgDlgType::Custom, {}}, unused);
    }
    MessageWindow::Icon icon = MessageWindow::NoIcon;
    // The second hex digit holds the icon. 0x24 gives 0x20, the question icon, and leaves 0x04,
    // Yes and No, for the switch below. MB_ICONSTOP and MB_ICONEXCLAMATION equal other constants,
    // so they need no case.
    switch (flags & 0xF0) {
    case MB_ICONERROR: icon = MessageWindow::Critical; break;
    case MB_ICONQUESTION: icon = MessageWindow::Question; break;
    case MB_ICONWARNING: icon = MessageWindow::Warning; break;
    case MB_ICONINFORMATION: icon = MessageWindow::Information; break;
    default: break;
    }
    QList<ButtonSpec> buttons;
    const ButtonSpec ok{IDOK, QStringLiteral("OK")};
    const ButtonSpec cancel{IDCANCEL, QStringLiteral("Cancelar")};
    const ButtonSpec yes{IDYES, QStringLiteral("&Sim")};
    const ButtonSpec no{IDNO, QStringLiteral("&Não")};
    // The low digit is a number, not a set of bits: 3 is Yes, No and Cancel, not 1 and 2 combined.
    // An unlisted number gets a single OK.
    switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = {ok, cancel}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{IDABORT, QStringLiteral("&Anular")},
                   {IDRETRY, QStringLiteral("&Repetir")},
                   {IDIGNORE, QStringLiteral("&Ignorar")}};
        break;
    case MB_YESNOCANCEL: buttons = {yes, no, cancel}; break;
    case MB_YESNO: buttons = {yes, no}; break;
    case MB_RETRYCANCEL: buttons = {{IDRETRY, QStringLiteral("&Repetir")}, cancel}; break;
    default: buttons = {ok}; break;
    }
    // Capped below at the last button: MB_YESNO with MB_DEFBUTTON3 gives 2, and with two buttons
    // min(2, 1) selects No.
    const int def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    return runBox(icon, caption.isEmpty() ? appTitle() : caption, text, buttons, std::min(def, int(buttons.size()) - 1));
}

int Dialogs::MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons)
{
    if (g_responder) {
        QString unused;
        return g_responder->answer({DialogCall::MessageDlg, text, {}, buttons, type, {}}, unused);
    }
    MessageWindow::Icon icon = MessageWindow::NoIcon;
    QString caption;
    switch (type) {
    case MsgDlgType::Warning: icon = MessageWindow::Warning; caption = QStringLiteral("Aviso"); break;
    case MsgDlgType::Error: icon = MessageWindow::Critical; caption = QStringLiteral("Erro"); break;
    case MsgDlgType::Information: icon = MessageWindow::Information; caption = QStringLiteral("Informação"); break;
    case MsgDlgType::Confirmation: icon = MessageWindow::Question; caption = QStringLiteral("Confirmação"); break;
    case MsgDlgType::Custom: caption = appTitle(); break;
    }
    QList<ButtonSpec> list;
    // Here the buttons are a set of bits, and the order of these tests is the order in the list,
    // whatever order the caller combined them in. mbYesNoCancel is 1 + 2 + 8 = 11 and gives Sim,
    // Não, Cancelar.
    if (buttons & mbYes) list.append({mrYes, QStringLiteral("&Sim")});
    if (buttons & mbNo) list.append({mrNo, QStringLiteral("&Não")});
    if (buttons & mbOK) list.append({mrOk, QStringLiteral("OK")});
    if (buttons & mbCancel) list.append({mrCancel, QStringLiteral("Cancelar")});
    if (buttons & mbAbort) list.append({mrAbort, QStringLiteral("&Anular")});
    if (buttons & mbRetry) list.append({mrRetry, QStringLiteral("&Repetir")});
    if (buttons & mbIgnore) list.append({mrIgnore, QStringLiteral("&Ignorar")});
    if (buttons & mbAll) list.append({mrAll, QStringLiteral("&Todos")});
    // An empty set still gets one button to answer with, and index 0 below stays valid.
    if (list.isEmpty()) list.append({mrOk, QStringLiteral("OK")});
    return runBox(icon, caption, text, list, 0);
}

void Dialogs::ShowMessage(const QString& text)
{
    if (g_responder) {
        QString unused;
        g_responder->answer({DialogCall::ShowMessage, text, {}, 0, MsgDlgType::Information, {}}, unused);
        return;
    }
    runBox(MessageWindow::NoIcon, appTitle(), text, {{IDOK, QStringLiteral("OK")}}, 0);
}

bool Dialogs::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    if (g_responder) {
        // Starts as the proposed value, so a responder that leaves it alone accepts the proposal.
        // `value` is written only on acceptance; any answer other than mrCancel counts as one.
        QString answer = value;
        const int r = g_responder->answer({DialogCall::InputQuery, prompt, caption, 0, MsgDlgType::Custom, value}, answer);
        if (r == mrCancel) return false;
        value = answer;
        return true;
    }
    bool ok = false;
    const QString typed = QInputDialog::getText(parentWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = typed;
    return ok;
}

// Cancelling gives an empty string on both routes, so callers test for that. The responder finds
// the filter in the call's `value` field, and one that answers without setting a path also yields
// an empty string.
QString Dialogs::OpenFileName(const QString& caption, const QString& filter)
{
    if (g_responder) {
        QString path;
        const int r = g_responder->answer({DialogCall::OpenFile, {}, caption, 0, MsgDlgType::Custom, filter}, path);
        return r == mrCancel ? QString() : path;
    }
    return QFileDialog::getOpenFileName(parentWindow(), caption, QString(), filter);
}

// Works as OpenFileName() does, but the file need not exist. Qt's dialog asks before an existing
// file is chosen; with a responder nothing here asks.
QString Dialogs::SaveFileName(const QString& caption, const QString& filter)
{
    if (g_responder) {
        QString path;
        const int r = g_responder->answer({DialogCall::SaveFile, {}, caption, 0, MsgDlgType::Custom, filter}, path);
        return r == mrCancel ? QString() : path;
    }
    return QFileDialog::getSaveFileName(parentWindow(), caption, QString(), filter);
}

} // namespace korva::platform::ui
