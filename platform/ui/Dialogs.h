#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace korva::platform::ui {

// Message-box flags and answers with their classic numbers, which the screens
// compare with (6 is Yes).
enum MessageBoxFlags : int {
    MB_OK = 0x00, MB_OKCANCEL = 0x01, MB_ABORTRETRYIGNORE = 0x02, MB_YESNOCANCEL = 0x03, MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
};
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8
};
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };
enum MsgDlgButton : int {
    mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64, mbAll = 128
};
using MsgDlgButtons = int;
constexpr MsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr MsgDlgButtons mbOKCancel = mbOK | mbCancel;

// One question the program asked the user.
struct DialogCall {
    enum Kind { MessageBox, MessageDlg, ShowMessage, InputQuery, OpenFile, SaveFile } kind;
    QString text;
    QString caption;
    int flags = 0;          // MessageBox flags, or MessageDlg buttons
    MsgDlgType type = MsgDlgType::Information;
    QString value;          // InputQuery: the proposed value; file dialogs: the filter
};

// Answers the questions instead of the user: the tests install one.
class Responder {
public:
    virtual ~Responder() = default;
    // The button's number (IDYES, mrOk...). For InputQuery and the file
    // dialogs, `value` is set to the typed text or chosen path; mrCancel cancels.
    virtual int answer(const DialogCall& call, QString& value) = 0;
};

// Every message, confirmation and input box of the framework and the screens
// goes through here.
class Dialogs {
public:
    static int MessageBox(const QString& text, const QString& caption, int flags);
    static int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons);
    static void ShowMessage(const QString& text);
    static bool InputQuery(const QString& caption, const QString& prompt, QString& value);
    static QString OpenFileName(const QString& caption, const QString& filter);
    static QString SaveFileName(const QString& caption, const QString& filter);

    // Installs a responder (nullptr restores the real dialogs); returns the previous one.
    static Responder* setResponder(Responder* responder);
    static Responder* responder();
    // The window that owns the dialogs shown from here.
    static void setParentWindow(QWidget* window);
};

} // namespace korva::platform::ui
