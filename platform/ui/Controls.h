#pragma once

#include "platform/ui/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>

class QButtonGroup;
class QHBoxLayout;
class QVBoxLayout;

// The controls the screens are made of, in Qt Widgets, with the behaviour the
// module's screens expect of them: captions with "&" accelerators, hints, a
// click that can be called from code, enter and exit handlers, read-only,
// tab stop and colour settable as the control routines do.
namespace korva::platform::ui {

using Notify = std::function<void(QObject* sender)>;

// The colours the control routines switch between.
QColor clWindow();
QColor clMenu();
void SetColor(QWidget* control, const QColor& color);
QColor ColorOf(const QWidget* control);
void SetTabStop(QWidget* control, bool tabStop);
bool TabStop(const QWidget* control);

// The caption the buyer reads for a control: its label (the one that names it
// as buddy, or the one beside it in its layout), without "&" and ":"; empty
// when it has none.
QString CaptionOf(const QWidget* control);

// A control whose exit handler runs when the focus leaves it. When the focus is
// taken away by code (the form's active control cleared), the exit runs there
// and its failure reaches that caller.
class ExitControl {
public:
    virtual ~ExitControl() = default;
    Notify OnEnter;
    Notify OnExit;
    // Writes what is pending (a data-aware control's text) and runs OnExit.
    virtual void DoExit();
    // The exit of the next focus loss has already run.
    void exitDone() { exitDone_ = true; }
    // Code moves the focus from this control: the exit runs now and a
    // refusal reaches the caller (the focus stays), not a message of its own;
    // the focus loss that follows runs no second exit. Nothing runs where a
    // focus loss would run none (inside another exit of the window, a popup).
    void ExitForFocusMove(QWidget* self);
    // The focus did not move after all: its next loss runs the exit.
    void exitUndone() { exitDone_ = false; }

protected:
    void enterEvent_(QObject* self);
    void exitEvent_(QWidget* self);
    virtual void writePending() {}

private:
    bool exitDone_ = false;
    bool exitRunning_ = false;
};

template <class Base>
class Control : public Base, public ExitControl {
public:
    using Base::Base;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        enterEvent_(this);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Base::focusOutEvent(e);
        // Another window becoming active leaves the focus where it is: the
        // exit runs when the focus really moves to another control.
        if (e->reason() == Qt::ActiveWindowFocusReason) return;
        exitEvent_(this);
    }
};

// ---- tool bar and buttons ----------------------------------------------------

class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    void SetHint(const QString& hint) { setToolTip(hint); setStatusTip(hint); }
    QString Hint() const { return toolTip(); }
    // Runs the handler, also when the button is disabled, as code may do.
    void Click();
    Notify OnClick;
    // Shows the standard picture of a command ("novo", "grava", "sair", ...).
    void SetGlyph(const QString& role);
};

class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
    void SetCaption(const QString& caption);
};

// The white tool bar at the top of every base form: a thin strip, the command
// buttons from the left, and a line at the bottom.
class ToolBar : public QFrame {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);
    SpeedButton* AddButton(const QString& name, const QString& caption, const QString& hint, const QString& glyph);
    void AddSeparator();
    QHBoxLayout* buttons() const { return buttons_; }

private:
    QHBoxLayout* buttons_;
};

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString& caption = {}, QWidget* parent = nullptr);
    void SetCaption(const QString& caption) { setText(caption); }
    QString Caption() const { return text(); }
};

class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupBox(const QString& caption = {}, QWidget* parent = nullptr);
};

class TabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TabSheet(QWidget* parent = nullptr) : QWidget(parent) {}
};

class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
    TabSheet* AddSheet(const QString& name, const QString& caption);
    TabSheet* ActivePage() const;
    void SetActivePage(TabSheet* sheet) { setCurrentWidget(sheet); }
    // A page whose tab is hidden stays in the control: code can still bring it to front.
    void SetTabVisible(TabSheet* sheet, bool visible);
    bool TabVisible(TabSheet* sheet) const;
    // Hide QTabWidget's own: a hidden tab keeps its place in the bar, without width.
    void setTabVisible(int index, bool visible);
    bool isTabVisible(int index) const;
    QString tabText(int index) const;
    // All the tabs at once (pages switched by code only).
    void SetTabsVisible(bool visible);
    // Brings the page holding `control` to front (its tab hidden or not) and focuses it.
    void FocusControl(QWidget* control);
    // The sheet's contents, as laid out so far, move into a scroll area that
    // fills the sheet: on a screen too low for them the sheet scrolls instead
    // of growing the window.
    void ScrollContents(TabSheet* sheet);
    Notify OnChange;
};

// ---- menus ------------------------------------------------------------------

class MenuItem : public QAction {
    Q_OBJECT
public:
    explicit MenuItem(QObject* parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    void SetShortCut(const QString& keys);
    // Runs the handler whatever the enabled state, as code may do.
    void Click();
    Notify OnClick;
};

class PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);
    // The item also works by its shortcut anywhere in `owner` (the form).
    MenuItem* AddItem(const QString& name, const QString& caption, const QString& shortcut, QWidget* owner);
    void AddSeparator() { addSeparator(); }
};

// ---- edits ------------------------------------------------------------------

class Edit : public Control<QLineEdit> {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);
    QString Text() const { return text(); }
    void SetText(const QString& t) { setText(t); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    Notify OnChange;
    std::function<void(QObject*, int& key)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// An edit that takes numbers only (digits, one decimal comma, a sign).
class NumericEdit : public Edit {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget* parent = nullptr, int decimals = 0);
    // 0 when empty; a text that is no number raises, naming the edit.
    double Value() const;
    void SetValue(double v);
    int Decimals() const { return decimals_; }

protected:
    // Leaving the edit with a text that is no number is refused.
    void writePending() override { (void)Value(); }

private:
    int decimals_;
};

class Memo : public Control<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);
    QString Text() const { return toPlainText(); }
    void SetText(const QString& t) { setPlainText(t); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    Notify OnChange;
};

class CheckBox : public Control<QCheckBox> {
    Q_OBJECT
public:
    explicit CheckBox(const QString& caption = {}, QWidget* parent = nullptr);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c) { setChecked(c); }
    Notify OnClick;
};

class RadioButton : public Control<QRadioButton> {
    Q_OBJECT
public:
    explicit RadioButton(const QString& caption = {}, QWidget* parent = nullptr);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c) { setChecked(c); }
    Notify OnClick;
};

// A framed group of option buttons, one of which is chosen (ItemIndex, -1 none).
class RadioGroup : public Control<QGroupBox> {
    Q_OBJECT
public:
    explicit RadioGroup(const QString& caption = {}, QWidget* parent = nullptr);
    void SetItems(const QStringList& items);
    QStringList Items() const { return items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetColumns(int columns);
    QRadioButton* Button(int index) const;
    Notify OnClick;

protected:
    virtual void itemClicked(int index);
    // An item became the chosen one, by a click, a key or code.
    virtual void itemChecked(int) {}

private:
    void rebuild();
    QStringList items_;
    int columns_ = 1;
    QButtonGroup* group_;
};

class ComboBox : public Control<QComboBox> {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr, bool dropDownList = true);
    QString Text() const { return currentText(); }
    void SetText(const QString& t);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i) { setCurrentIndex(i); }
    void SetItems(const QStringList& items);
    // A list the user opens and walks with the arrows only: typed characters
    // do not pick an item.
    bool IgnoreTypedKeys = false;
    Notify OnChange;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A date typed as dd/mm/yyyy (empty allowed), with a calendar to pick from.
// Only a whole date of the mask is one, its year as typed in four digits and
// between 1900 and 2199: a year typed over in part ("18/10/0120") or left
// short is refused on leaving the edit, not read as the year 120.
class DateEdit : public Control<QLineEdit> {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    QDate Date() const; // invalid when empty or not such a date
    void SetDate(const QDate& d);
    // Nothing typed in any place of the mask.
    bool IsEmpty() const;
    // Why what the edit holds is no date it takes; empty when it is one or the edit is empty.
    QString Refusal() const;
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r);
    Notify OnChange;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    // Leaving the edit with what is no date it takes is refused.
    void writePending() override;

private:
    void pick();
    QToolButton* button_;
};

// An amount shown with thousands and two decimals, typed with the decimal comma.
class CurrencyEdit : public Control<QLineEdit> {
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget* parent = nullptr);
    QString DisplayFormat = QStringLiteral("#,##0.00");
    // The format while the edit has the focus.
    QString EditFormat = QStringLiteral("0.00##");
    // A count (days, units): whole numbers only, shown without decimals.
    void SomenteInteiros();
    // 0 when empty; a text that is no number raises, naming the edit.
    double Value() const;
    bool IsEmpty() const { return text().trimmed().isEmpty(); }
    void SetValue(double v);
    void Clear() { clear(); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    Notify OnChange;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    virtual void reformat(const QString& text) { setText(text); }
};

class Timer : public QTimer {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    void SetInterval(int ms) { setInterval(ms); }
    void SetEnabled(bool on) { on ? start() : stop(); }
    bool Enabled() const { return isActive(); }
    Notify OnTimer;
};

} // namespace korva::platform::ui
