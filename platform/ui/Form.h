#pragma once

#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QPointer>
#include <deque>
#include <functional>

namespace korva::platform::ui {

enum class CloseAction { None, Hide, Free, Minimize };

// A window of the module. Descendants build their controls in their
// constructor and extend the steps (create, show, activate, close query,
// close, destroy, key press) by overriding them and calling the base's step
// first. Forms are made with Form::Create<T>(...) so that the create step runs
// on the finished object, and freed with Free() so that the destroy step runs.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* owner = nullptr);
    ~Form() override;

    template <class T, class... Args>
    static T* Create(Args&&... args)
    {
        T* form = new T(std::forward<Args>(args)...);
        try {
            form->FormCreate();
        } catch (...) {
            delete form;
            throw;
        }
        return form;
    }
    // Runs the destroy step and deletes the form (at once, or when the event
    // loop comes back when it is still running its modal loop).
    void Free();
    void Release() { Free(); }

    QString Name() const { return objectName(); }
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    bool KeyPreview = false;
    // A form shown modeless that goes when closed (a close that only hides frees it).
    bool FreeOnClose = false;

    int ShowModal();
    void Show();
    // Asks the close query, then closes by the close action; a failure of
    // those steps reaches the caller and the form stays open.
    void Close();
    bool Modal() const { return modalRunning_; }
    int ModalResult() const { return modalResult_; }
    // A result other than none closes a modal form.
    void SetModalResult(int result);

    QWidget* ActiveControl() const;
    // Focuses a control, running the pending exit of the one it leaves first;
    // nullptr clears the active control, running its pending exit (the text
    // reaches its field). A failure of the exit is raised and the focus stays.
    void SetActiveControl(QWidget* control);
    // The form's own component by name (controls, menu items, timers).
    QObject* FindComponent(const QString& name) const;

    // Whether the show step runs when the form is shown (the record forms
    // detach it while read-only).
    bool ShowHandlerAttached = true;

    // Moves the focus to the next control in tab order.
    void SelectNext(bool forward = true) { focusNextPrevChild(forward); }

    // The steps.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
    virtual void FormClose(CloseAction& action) { (void)action; }
    virtual void FormDestroy() {}
    // Key preview: a key typed in any control of the form comes here first;
    // setting key to 0 swallows it.
    virtual void FormKeyPress(int& key) { (void)key; }

    // Centres the form over its owner's window (the screen without one), kept
    // inside the screen's available area with its title bar on screen. Every
    // show does it.
    void PlaceOnScreen();

    // Runs the show step again (as a command that reopens the record does).
    void RunShowStep();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
    void done(int r) override;

private:
    void endModal();
    int modalResult_ = mrNone;
    bool modalRunning_ = false;
    bool closing_ = false;
    bool freeAfterModal_ = false;
    bool destroyed_ = false;
    bool activatedSinceShow_ = false;
    // The size the form asked for before it was shown (empty: none asked);
    // showing grows it to the layouts' minimum of that moment.
    QSize asked_;
    // A key not swallowed travels up to the parents: preview it once.
    const QEvent* previewedEvent_ = nullptr;
    QPointer<QWidget> previewedTarget_;
};

class SpeedButton;
// The button Esc clicks on a form with no Esc command of its own: its shown
// and enabled "Cancela" or "Sair" (in the session's language); none without.
SpeedButton* EscButton(const Form& form);

// The top-left corner of a window whose frame is `frame` large, centred on
// `centre`, moved inside `area`; a window larger than the area starts at its top-left.
QPoint PlaceInArea(const QSize& frame, const QRect& area, const QPoint& centre);

// A form made for one use: freed when the scope ends, also when a step fails.
// Given the variable that holds it, the variable is cleared first, so nothing
// reaches the form while it goes.
class FreeAtExit {
public:
    explicit FreeAtExit(Form* form) : release_([form] { if (form) form->Free(); }) {}
    template <class T>
    explicit FreeAtExit(T** holder)
        : release_([holder] {
              if (T* form = *holder) {
                  *holder = nullptr;
                  form->Free();
              }
          })
    {
    }
    ~FreeAtExit() { release_(); }
    FreeAtExit(const FreeAtExit&) = delete;
    FreeAtExit& operator=(const FreeAtExit&) = delete;

private:
    std::function<void()> release_;
};

// Drives modal forms in tests: each ShowModal takes the next script and runs
// it inside the form's modal loop. A script that leaves the form open is
// ended with Cancel and noted as a failure.
class ModalDriver {
public:
    using Script = std::function<void(Form&)>;
    static void push(Script script);
    static bool empty();
    static void clear();
    // Scripts that left their form open, by form name.
    static QStringList& failures();
    static bool take(Script& script);
    // Strict: a modal form with no script is not shown at all; it is noted
    // as a failure and answers Cancel (a test never waits for a human).
    static void setStrict(bool strict);
    static bool strict();
};

} // namespace korva::platform::ui
