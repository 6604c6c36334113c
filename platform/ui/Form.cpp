#include "platform/ui/Form.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <memory>

namespace korva::platform::ui {

namespace {

std::deque<ModalDriver::Script>& scripts()
{
    static std::deque<ModalDriver::Script> queue;
    return queue;
}

} // namespace

void ModalDriver::push(Script script) { scripts().push_back(std::move(script)); }
bool ModalDriver::empty() { return scripts().empty(); }
void ModalDriver::clear() { scripts().clear(); failures().clear(); }
QStringList& ModalDriver::failures()
{
    static QStringList list;
    return list;
}
namespace {
bool g_strict = false;
}
void ModalDriver::setStrict(bool strict) { g_strict = strict; }
bool ModalDriver::strict() { return g_strict; }

bool ModalDriver::take(Script& script)
{
    if (scripts().empty()) return false;
    script = std::move(scripts().front());
    scripts().pop_front();
    return true;
}

Form::Form(QWidget* owner) : QDialog(owner)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    qApp->installEventFilter(this);
}

Form::~Form()
{
    if (qApp) qApp->removeEventFilter(this);
}

void Form::Free()
{
    if (!destroyed_) {
        destroyed_ = true;
        guarded([this] { FormDestroy(); });
    }
    if (modalRunning_) {
        freeAfterModal_ = true;
        endModal();
        return;
    }
    deleteLater();
}

void Form::RunShowStep()
{
    if (ShowHandlerAttached) FormShow();
}

int Form::ShowModal()
{
    modalResult_ = mrNone;
    modalRunning_ = true;
    activatedSinceShow_ = false;
    setWindowModality(Qt::ApplicationModal);
    ModalDriver::Script script;
    const bool scripted = ModalDriver::take(script);
    if (!scripted && ModalDriver::strict()) {
        ModalDriver::failures() << QStringLiteral("unexpected %1").arg(objectName());
        modalRunning_ = false;
        return mrCancel;
    }
    if (scripted) {
        // The script runs in the dialog's own event loop: a form that lets
        // events through while it is shown (FormShow's ProcessMessages) would
        // otherwise run it before exec() has a loop to end, and wait forever.
        auto corre = std::make_shared<std::function<void()>>();
        const int nivel = QThread::currentThread()->loopLevel();
        QPointer<Form> self(this);
        *corre = [self, script, nivel, fraca = std::weak_ptr(corre)] {
            if (!self) return;
            if (QThread::currentThread()->loopLevel() <= nivel) {
                if (auto c = fraca.lock()) QTimer::singleShot(0, self, [c] { (*c)(); });
                return;
            }
            // The driven form is the active window, as the buyer's would be.
            self->activateWindow();
            QApplication::processEvents();
            if (QApplication::activeWindow() != self) QApplication::setActiveWindow(self);
            try {
                script(*self);
            } catch (...) {
                handleException(std::current_exception());
            }
            if (self && self->modalRunning_ && self->isVisible()) {
                ModalDriver::failures() << self->objectName();
                self->modalResult_ = mrCancel;
                self->endModal();
            }
        };
        QTimer::singleShot(0, this, [corre] { (*corre)(); });
    }
    const int r = exec();
    modalRunning_ = false;
    if (freeAfterModal_) deleteLater();
    return r == 0 && modalResult_ != mrNone ? modalResult_ : (r == 0 ? mrCancel : r);
}

void Form::Show()
{
    activatedSinceShow_ = false;
    setWindowModality(Qt::NonModal);
    show();
    raise();
    activateWindow();
}

QPoint PlaceInArea(const QSize& frame, const QRect& area, const QPoint& centre)
{
    QPoint p(centre.x() - frame.width() / 2, centre.y() - frame.height() / 2);
    // The frame's top-left stays on the area: a window larger than it starts at its top-left.
    p.setX(std::max(area.left(), std::min(p.x(), area.left() + area.width() - frame.width())));
    p.setY(std::max(area.top(), std::min(p.y(), area.top() + area.height() - frame.height())));
    return p;
}

namespace {

// Never taller or wider than the screen (a 1366 x 768 laptop), title bar and
// frame included: what does not fit is not reachable. The size `s` as far as
// the screen lets it, the form's minimum winning.
QSize boundedToScreen(const QWidget& w, const QSize& s)
{
    QScreen* tela = w.screen();
    if (!tela) return s;
    // A larger screen does not make a window larger than the laptop's area
    // (less its task bar) it is made for; the buyer may still enlarge it.
    const QSize area = tela->availableGeometry().size().boundedTo(QSize(1366, 768 - 40));
    const QMargins frame = FrameGuess(w);
    const int maxWidth = area.width() - frame.left() - frame.right();
    const int maxHeight = area.height() - frame.top() - frame.bottom();
    if (s.width() <= maxWidth && s.height() <= maxHeight) return s;
    return {std::max(std::min(s.width(), maxWidth), w.minimumWidth()), std::max(std::min(s.height(), maxHeight), w.minimumHeight())};
}

void fitToScreen(QWidget& w)
{
    const QSize s = boundedToScreen(w, w.size());
    if (s != w.size()) w.resize(s);
}

// Rows a show step hides still count in the minimum sizes the layouts keep,
// and a page not shown (another tab) never redoes its layout while hidden:
// every kept size is dropped and the window's minimum taken again from what
// it shows now.
void redoLayouts(QWidget& w)
{
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (c->isWindow()) continue;
        if (QLayout* l = c->layout()) l->invalidate();
        c->updateGeometry();
    }
    if (QLayout* l = w.layout()) {
        l->invalidate();
        l->activate();
    }
}

// Back to the size asked for as far as what is shown and the screen let it;
// placed again only when that changes the size: a shown window moved while the
// toolkit does not know its window manager's frame yet loses its title bar
// above the screen.
void fitAsked(Form& f, const QSize& asked, const QSize& before)
{
    redoLayouts(f);
    if (asked.isValid()) {
        const QSize s = boundedToScreen(f, asked.expandedTo(f.minimumSize()));
        if (f.size() != s) f.resize(s);
    }
    fitToScreen(f);
    if (f.size() != before) f.PlaceOnScreen();
}

} // namespace

void Form::setVisible(bool visible)
{
    if (visible && !isVisible()) asked_ = testAttribute(Qt::WA_Resized) ? size() : QSize();
    QDialog::setVisible(visible);
}

void Form::PlaceOnScreen()
{
    QScreen* s = screen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    // Centred over the owner's window while it is shown, else on the screen.
    QWidget* dono = parentWidget() ? parentWidget()->window() : nullptr;
    const QPoint centre = dono && dono->isVisible() ? dono->frameGeometry().center() : area.center();
    move(PlaceInArea(size().grownBy(FrameGuess(*this)), area, centre));
}

void Form::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    fitToScreen(*this);
    PlaceOnScreen();
    const QSize antes = size();
    guarded([this] { RunShowStep(); });
    // The size asked for (the show step's own, when it resized the form), as
    // far as what is shown now lets it; then within the screen again.
    if (size() != antes) asked_ = size();
    fitAsked(*this, asked_, antes);
    // The first activation follows the show at once, whatever the window
    // system reports later.
    QPointer<Form> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && !self->activatedSinceShow_) {
            self->activatedSinceShow_ = true;
            guarded([&] { self->FormActivate(); });
            // What the activation and the layouts' posted work hid.
            if (self) fitAsked(*self, self->asked_, self->size());
        }
    });
}

bool Form::event(QEvent* e)
{
    // A window placed before its window manager's frame was known may be
    // framed with its title bar above the screen: once the frame is known
    // (a frame larger than the window), the frame comes down onto the screen.
    if (e->type() == QEvent::Move && isVisible() && !isMaximized() && !isFullScreen())
        if (QScreen* s = screen()) {
            const QRect f = frameGeometry(), area = s->availableGeometry();
            if (f != geometry() && f.top() < area.top()) move(f.left(), area.top());
        }
    if (e->type() == QEvent::WindowActivate && isVisible() && !activatedSinceShow_) {
        activatedSinceShow_ = true;
        guarded([this] { FormActivate(); });
    }
    return QDialog::event(e);
}

void Form::Close()
{
    if (closing_) return;
    closing_ = true;
    struct Reset { bool& f; ~Reset() { f = false; } } reset{closing_};
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        if (modalRunning_) modalResult_ = mrNone;
        return;
    }
    CloseAction action = CloseAction::Hide;
    FormClose(action);
    if (action == CloseAction::Hide && FreeOnClose && !modalRunning_) action = CloseAction::Free;
    switch (action) {
    case CloseAction::None:
        if (modalRunning_) modalResult_ = mrNone;
        return;
    case CloseAction::Minimize:
        showMinimized();
        return;
    case CloseAction::Hide:
        if (modalRunning_) endModal();
        else hide();
        return;
    case CloseAction::Free:
        if (modalRunning_) endModal();
        else hide();
        Free();
        return;
    }
}

void Form::endModal()
{
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    QDialog::done(modalResult_);
}

void Form::done(int r)
{
    // Anything that ends the dialog goes through the close steps.
    if (modalResult_ == mrNone) modalResult_ = r == QDialog::Accepted ? mrOk : (r == QDialog::Rejected ? mrCancel : r);
    Close();
}

void Form::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone && modalRunning_) Close();
}

void Form::keyPressEvent(QKeyEvent* e)
{
    // Esc closes a form only through a command of its own: a menu item with
    // that shortcut, else the form's "Cancela" or "Sair" button, as a click
    // on it would; a dialog box does not close by itself. The command's
    // shortcut needs the focus inside the form: on a form where no control
    // takes the focus the key arrives here and runs the command.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        const QKeySequence esc(Qt::Key_Escape);
        for (QAction* a : actions()) {
            if (a->isEnabled() && a->shortcuts().contains(esc)) {
                a->trigger();
                return;
            }
        }
        if (SpeedButton* b = EscButton(*this)) guarded([b] { b->Click(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

SpeedButton* EscButton(const Form& form)
{
    // The captions of the three languages.
    static const QStringList captions = {QStringLiteral("Cancela"), QStringLiteral("Sair"), QStringLiteral("Cancelar"),
                                         QStringLiteral("Salir"), QStringLiteral("Cancel"), QStringLiteral("Exit")};
    for (SpeedButton* b : form.findChildren<SpeedButton*>()) {
        if (b->window() != &form || !b->isVisible() || !b->isEnabled()) continue;
        const QString caption = b->Caption().remove(QLatin1Char('&')).trimmed();
        if (captions.contains(caption, Qt::CaseInsensitive)) return b;
    }
    return nullptr;
}

void Form::reject()
{
    // Esc reaches the form's own close command; the window's close button comes here.
    guarded([this] { Close(); });
}

void Form::closeEvent(QCloseEvent* e)
{
    if (!isVisible() || closing_) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    guarded([this] { Close(); });
}

QWidget* Form::ActiveControl() const
{
    // The form's own focus, also while another window is the active one.
    QWidget* w = focusWidget();
    return w && w != this && isAncestorOf(w) ? w : nullptr;
}

void Form::SetActiveControl(QWidget* control)
{
    if (control) {
        // The exit of the control left runs first, where its focus loss
        // would run it (the control holds the keyboard's focus): its refusal
        // stops the caller (a save that moves the focus first would tell it
        // twice). A form not active yet (its show step) only notes the focus.
        QWidget* active = ActiveControl();
        auto* exit = active && active != control && active->hasFocus() ? dynamic_cast<ExitControl*>(active) : nullptr;
        if (exit) exit->ExitForFocusMove(active);
        control->setFocus(Qt::OtherFocusReason);
        if (exit && focusWidget() == active) exit->exitUndone();
        return;
    }
    QWidget* active = ActiveControl();
    if (!active) return;
    if (auto* exit = dynamic_cast<ExitControl*>(active)) {
        exit->DoExit(); // raises: the focus stays where it is
        exit->exitDone();
    }
    setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() == active) active->clearFocus();
}

QObject* Form::FindComponent(const QString& name) const
{
    return findChild<QObject*>(name);
}

bool Form::eventFilter(QObject* watched, QEvent* e)
{
    if (KeyPreview && e->type() == QEvent::KeyPress && isVisible()) {
        auto* w = qobject_cast<QWidget*>(watched);
        const bool repeat = e == previewedEvent_ && previewedTarget_ && w && w != previewedTarget_ && w->isAncestorOf(previewedTarget_);
        if (w && !repeat && (w == this || isAncestorOf(w)) && w->window() == this) {
            previewedEvent_ = e;
            previewedTarget_ = w;
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
                int key = k->key();
                if (key == Qt::Key_Enter) key = Qt::Key_Return;
                bool swallowed = false;
                // An edit that gives Enter a meaning of its own (a search)
                // keeps it: the form's Enter (the next field) comes second.
                if (key == Qt::Key_Return) {
                    if (auto* edit = qobject_cast<Edit*>(w); edit && edit->OnKeyDown) {
                        int own = k->key();
                        guarded([&] { edit->OnKeyDown(edit, own); });
                        if (own == 0) return true;
                    }
                }
                if (key != 0) {
                    guarded([&] {
                        FormKeyPress(key);
                        swallowed = key == 0;
                    });
                }
                if (swallowed) return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace korva::platform::ui
