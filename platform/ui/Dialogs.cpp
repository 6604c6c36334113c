#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace korva::platform::ui {

namespace {

Responder* g_responder = nullptr;
QPointer<QWidget> g_parent;

QWidget* parentWindow()
{
    if (g_parent) return g_parent;
    return QApplication::activeWindow();
}

struct ButtonSpec {
    int result;
    QString text;
    QMessageBox::ButtonRole role;
};

int runBox(QMessageBox::Icon icon, const QString& caption, const QString& text, const QList<ButtonSpec>& buttons,
           int defaultIndex)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parentWindow());
    QList<QPair<QAbstractButton*, int>> map;
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = box.addButton(buttons[i].text, buttons[i].role);
        map.append({b, buttons[i].result});
        if (i == defaultIndex) box.setDefaultButton(b);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [b, r] : map)
        if (b == clicked) return r;
    // Closed with Esc or the window button: the cancel-like answer.
    for (const auto& button : buttons)
        if (button.result == IDCANCEL || button.result == IDNO) return button.result;
    return buttons.isEmpty() ? IDOK : buttons.first().result;
}

QString appTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Korva") : name;
}

} // namespace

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
        return g_responder->answer({DialogCall::MessageBox, text, caption, flags, MsgDlgType::Custom, {}}, unused);
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QList<ButtonSpec> buttons;
    const ButtonSpec ok{IDOK, QStringLiteral("OK"), QMessageBox::AcceptRole};
    const ButtonSpec cancel{IDCANCEL, QStringLiteral("Cancelar"), QMessageBox::RejectRole};
    const ButtonSpec yes{IDYES, QStringLiteral("&Sim"), QMessageBox::YesRole};
    const ButtonSpec no{IDNO, QStringLiteral("&Não"), QMessageBox::NoRole};
    switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = {ok, cancel}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{IDABORT, QStringLiteral("&Anular"), QMessageBox::RejectRole},
                   {IDRETRY, QStringLiteral("&Repetir"), QMessageBox::AcceptRole},
                   {IDIGNORE, QStringLiteral("&Ignorar"), QMessageBox::AcceptRole}};
        break;
    case MB_YESNOCANCEL: buttons = {yes, no, cancel}; break;
    case MB_YESNO: buttons = {yes, no}; break;
    case MB_RETRYCANCEL: buttons = {{IDRETRY, QStringLiteral("&Repetir"), QMessageBox::AcceptRole}, cancel}; break;
    default: buttons = {ok}; break;
    }
    const int def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    return runBox(icon, caption.isEmpty() ? appTitle() : caption, text, buttons, std::min(def, int(buttons.size()) - 1));
}

int Dialogs::MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons)
{
    if (g_responder) {
        QString unused;
        return g_responder->answer({DialogCall::MessageDlg, text, {}, buttons, type, {}}, unused);
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    switch (type) {
    case MsgDlgType::Warning: icon = QMessageBox::Warning; caption = QStringLiteral("Aviso"); break;
    case MsgDlgType::Error: icon = QMessageBox::Critical; caption = QStringLiteral("Erro"); break;
    case MsgDlgType::Information: icon = QMessageBox::Information; caption = QStringLiteral("Informação"); break;
    case MsgDlgType::Confirmation: icon = QMessageBox::Question; caption = QStringLiteral("Confirmação"); break;
    case MsgDlgType::Custom: caption = appTitle(); break;
    }
    QList<ButtonSpec> list;
    if (buttons & mbYes) list.append({mrYes, QStringLiteral("&Sim"), QMessageBox::YesRole});
    if (buttons & mbNo) list.append({mrNo, QStringLiteral("&Não"), QMessageBox::NoRole});
    if (buttons & mbOK) list.append({mrOk, QStringLiteral("OK"), QMessageBox::AcceptRole});
    if (buttons & mbCancel) list.append({mrCancel, QStringLiteral("Cancelar"), QMessageBox::RejectRole});
    if (buttons & mbAbort) list.append({mrAbort, QStringLiteral("&Anular"), QMessageBox::RejectRole});
    if (buttons & mbRetry) list.append({mrRetry, QStringLiteral("&Repetir"), QMessageBox::AcceptRole});
    if (buttons & mbIgnore) list.append({mrIgnore, QStringLiteral("&Ignorar"), QMessageBox::AcceptRole});
    if (buttons & mbAll) list.append({mrAll, QStringLiteral("&Todos"), QMessageBox::AcceptRole});
    if (list.isEmpty()) list.append({mrOk, QStringLiteral("OK"), QMessageBox::AcceptRole});
    return runBox(icon, caption, text, list, 0);
}

void Dialogs::ShowMessage(const QString& text)
{
    if (g_responder) {
        QString unused;
        g_responder->answer({DialogCall::ShowMessage, text, {}, 0, MsgDlgType::Information, {}}, unused);
        return;
    }
    runBox(QMessageBox::NoIcon, appTitle(), text, {{IDOK, QStringLiteral("OK"), QMessageBox::AcceptRole}}, 0);
}

bool Dialogs::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    if (g_responder) {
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

QString Dialogs::OpenFileName(const QString& caption, const QString& filter)
{
    if (g_responder) {
        QString path;
        const int r = g_responder->answer({DialogCall::OpenFile, {}, caption, 0, MsgDlgType::Custom, filter}, path);
        return r == mrCancel ? QString() : path;
    }
    return QFileDialog::getOpenFileName(parentWindow(), caption, QString(), filter);
}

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
