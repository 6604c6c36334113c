/*
 * Implements the widgets the forms are built from, with behaviour kept in assignable handlers
 * (OnClick, OnChange, OnEnter, OnExit) that Qt's signals and focus events run. Focus-taking
 * controls share one exit path: a focus loss reaches exitEvent_, which calls DoExit, where
 * writePending may refuse the text before OnExit runs. Code that moves the focus itself calls
 * ExitForFocusMove first, so the refusal reaches that code and the later focus loss is skipped.
 * The windowsInExit list is shared by all fields and stops exits from setting each other off.
 * CurrencyEdit remembers the exact value beside its rounded text.
 */
#include "platform/ui/Controls.h"

#include "platform/core/Format.h"
#include "platform/core/FormatoEdicao.h"
#include "platform/ui/ValorExato.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>
#include <optional>
#include <vector>

namespace korva::platform::ui {

QColor clWindow() { return QColor(Qt::white); }
QColor clMenu() { return QColor(0xF0, 0xF0, 0xF0); }

// Both roles are set because widgets paint from different ones: text fields fill with Base, plain
// containers with Window. ColorOf reads back Base only.
void SetColor(QWidget* control, const QColor& color)
{
    QPalette p = control->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    control->setPalette(p);
}

QColor ColorOf(const QWidget* control)
{
    return control->palette().color(QPalette::Base);
}

void SetTabStop(QWidget* control, bool tabStop)
{
    // Without a tab stop a control is still reached by the mouse.
    control->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TabStop(const QWidget* control)
{
    // StrongFocus contains the TabFocus bit and ClickFocus does not, so this gives back what
    // SetTabStop was told.
    return (control->focusPolicy() & Qt::TabFocus) != 0;
}

// Looks for a buddy label among the parent's direct children first, then searches the parent's
// layout and the layouts nested in it. The result is empty for a null control, a control without a
// parent, or one with no label beside it.
QString CaptionOf(const QWidget* control)
{
    if (!control) return QString();
    // Drops the accelerator mark, then the trailing colons, then the space the colons hid: "&Nome
    // :" becomes "Nome".
    auto clean = [](QString t) {
        t.remove(QLatin1Char('&'));
        t = t.trimmed();
        while (t.endsWith(QLatin1Char(':'))) t.chop(1);
        return t.trimmed();
    };
    const QWidget* parent = control->parentWidget();
    if (!parent) return QString();
    for (const QLabel* l : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->buddy() == control && !l->text().isEmpty()) return clean(l->text());
    // The label placed just before the control in the same layout.
    std::function<QString(QLayout*)> search = [&](QLayout* layout) -> QString {
        if (!layout) return QString();
        // A form layout knows its own pairs of label and field. When it has no label for the
        // control, the search goes on to the general walk below.
        if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            if (auto* l = qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(control)))) return clean(l->text());
        }
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            const int i = grid->indexOf(control);
            if (i >= 0) {
                int row = 0, column = 0, rs = 0, cs = 0;
                grid->getItemPosition(i, &row, &column, &rs, &cs);
                // Walks left along the control's row, passing empty cells and cells without a
                // widget. The first widget met decides: a label gives the caption, while another
                // field ends the walk, so that a label belonging to that field is not taken.
                for (int c = column - 1; c >= 0; --c) {
                    QLayoutItem* item = grid->itemAtPosition(row, c);
                    if (!item || !item->widget()) continue;
                    if (auto* l = qobject_cast<QLabel*>(item->widget())) return clean(l->text());
                    break;
                }
                // The control was found in this grid, so its neighbours in item order are not
                // tried; they may sit in another row.
                return QString();
            }
        }
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget() == control) {
                // The same rule in item order: spacers and nested layouts have no widget and are
                // passed over, and the nearest widget before the control must be a label.
                for (int j = i - 1; j >= 0; --j) {
                    QWidget* w = layout->itemAt(j)->widget();
                    if (!w) continue;
                    if (auto* l = qobject_cast<QLabel*>(w)) return clean(l->text());
                    break;
                }
                return QString();
            }
            if (QLayout* inner = item->layout()) {
                const QString found = search(inner);
                if (!found.isEmpty()) return found;
            }
        }
        return QString();
    };
    return search(parent->layout());
}

namespace {

// The number typed in a numeric edit: 0 when empty, an error naming the edit otherwise.
double numberIn(const QLineEdit* edit)
{
    return ReadNumber(edit->text(), CaptionOf(edit)).value_or(0.0);
}

} // namespace

// ---- exit handling --------------------------------------------------------

void ExitControl::DoExit()
{
    // Puts the flag back to its earlier value even when the exit throws. Restoring that value,
    // rather than false, keeps the flag set when one DoExit runs inside another.
    struct Running {
        bool& on;
        bool was;
        ~Running() { on = was; }
    } running{exitRunning_, exitRunning_};
    exitRunning_ = true;
    writePending();
    // ExitControl is no QObject itself; the cast crosses from it to the widget base that Control
    // joins it with.
    if (OnExit) OnExit(dynamic_cast<QObject*>(this));
}

void ExitControl::enterEvent_(QObject* self)
{
    // A mark left by ExitForFocusMove or exitDone belongs to an earlier visit; kept, it would
    // swallow the exit of this one.
    exitDone_ = false;
    if (OnEnter) guarded([&] { OnEnter(self); });
}

namespace {
// While an exit handler runs, or a refused field takes the focus back, the
// focus passing through other fields of that window is no exit of theirs:
// two fields that both refuse would otherwise refuse each other without end.
// A dialog the handler opens is another window, whose fields exit as usual.
std::vector<const QWidget*> windowsInExit;
// Marks the window of a widget as being in an exit for the length of a scope. It pops the last
// entry, so these objects must be destroyed in the reverse order of their creation, as local
// variables are.
struct ExitRunning {
    explicit ExitRunning(const QWidget* w) { windowsInExit.push_back(w->window()); }
    ~ExitRunning() { windowsInExit.pop_back(); }
    // A copy would pop a second time for a single push.
    ExitRunning(const ExitRunning&) = delete;
    ExitRunning& operator=(const ExitRunning&) = delete;
};
bool inExit(const QWidget* w)
{
    return std::find(windowsInExit.begin(), windowsInExit.end(), w->window()) != windowsInExit.end();
}
} // namespace

// Handles a real loss of focus. Control has already filtered out the losses caused by another
// window becoming active.
void ExitControl::exitEvent_(QWidget* self)
{
    // The exit already ran before the focus moved; the mark counts for this one loss only.
    if (exitDone_) {
        exitDone_ = false;
        return;
    }
    // A popup (a menu, a calendar) taking the focus for a moment is no exit.
    if (QApplication::activePopupWidget()) return;
    if (inExit(self)) return;
    try {
        // Lives inside the try block, so the window is off the list again before the handler below
        // runs.
        ExitRunning running(self);
        DoExit();
    } catch (...) {
        handleException(std::current_exception());
        // The value was refused: the buyer stays on the field.
        QPointer<QWidget> back(self);
        // Queued so that the focus change in progress ends first; setting the focus from within it
        // would compete with the move. With self as context the call is dropped if the field is
        // destroyed in the meantime.
        QTimer::singleShot(0, self, [back] {
            if (!back || !back->isVisible() || !back->isEnabled()) return;
            // The field that got the focus now loses it again; with the window on the list, that
            // loss runs no exit for it.
            ExitRunning running(back);
            back->setFocus(Qt::OtherFocusReason);
        });
    }
}

void ExitControl::ExitForFocusMove(QWidget* self)
{
    // Not again while its own exit moves the focus.
    if (exitDone_ || exitRunning_ || QApplication::activePopupWidget() || inExit(self)) return;
    // Covers the other fields of the window too, should OnExit move the focus around.
    ExitRunning running(self);
    DoExit();
    // Reached only when DoExit did not throw. After a refusal the mark stays false, so a later
    // focus loss runs the exit again. If the focus then does not move, the caller has to call
    // exitUndone.
    exitDone_ = true;
}

// ---- tool bar and buttons ----------------------------------------------------

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A click leaves the focus in the field being edited, so pressing the button does not by
    // itself run that field's exit.
    setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(64);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] { guarded([this] { if (OnClick) OnClick(this); }); });
}

// Calls the handler directly, without guarded, so what the handler throws reaches the calling
// code.
void SpeedButton::Click()
{
    if (OnClick) OnClick(this);
}

void SpeedButton::SetGlyph(const QString& role)
{
    static const QHash<QString, QStyle::StandardPixmap> glyphs = {
        {QStringLiteral("novo"), QStyle::SP_FileIcon},
        // A button that opens a register to add what the field lacks.
        {QStringLiteral("cadastro"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("altera"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("exclui"), QStyle::SP_TrashIcon},
        {QStringLiteral("filtro"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("imprime"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("sair"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("grava"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("ok"), QStyle::SP_DialogOkButton},
        {QStringLiteral("cancela"), QStyle::SP_DialogCancelButton},
        {QStringLiteral("localiza"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("detalhes"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("adiciona"), QStyle::SP_ArrowDown},
        {QStringLiteral("remove"), QStyle::SP_ArrowUp},
        {QStringLiteral("copia"), QStyle::SP_FileLinkIcon},
        {QStringLiteral("historico"), QStyle::SP_FileDialogListView},
        {QStringLiteral("bloquear"), QStyle::SP_BrowserStop},
        {QStringLiteral("chave"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("executa"), QStyle::SP_MediaPlay},
        {QStringLiteral("assistente"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("selecionatodos"), QStyle::SP_DialogYesButton},
        {QStringLiteral("desmarcatodos"), QStyle::SP_DialogNoButton},
        {QStringLiteral("inverte"), QStyle::SP_BrowserReload},
    };
    // The role is matched without regard to case. An unknown role leaves the present icon as it
    // is.
    auto it = glyphs.find(role.toLower());
    if (it != glyphs.end()) {
        setIcon(style()->standardIcon(it.value()));
        setIconSize(QSize(22, 22));
    }
}

Panel::Panel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void Panel::SetCaption(const QString& caption)
{
    // The label is made on the first call and found again by its object name later, so repeated
    // calls change one label instead of adding more.
    auto* label = findChild<QLabel*>(QStringLiteral("_caption"), Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("_caption"));
        label->setAlignment(Qt::AlignCenter);
        // A widget holds one layout only, so one the form already gave the panel is used and the
        // label goes at its end.
        auto* l = layout() ? layout() : new QVBoxLayout(this);
        l->addWidget(label);
    }
    label->setText(caption);
}

ToolBar::ToolBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    // Without it the white Window colour set below would not be painted for a child widget.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    buttons_ = new QHBoxLayout(this);
    buttons_->setContentsMargins(4, 2, 4, 2);
    buttons_->setSpacing(2);
    // The stretch must stay the last item: it pushes the buttons to the left, and AddButton and
    // AddSeparator insert just before it.
    buttons_->addStretch(1);
}

SpeedButton* ToolBar::AddButton(const QString& name, const QString& caption, const QString& hint, const QString& glyph)
{
    auto* b = new SpeedButton(this);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->SetHint(hint);
    b->SetGlyph(glyph);
    // With only the stretch present count() is 1 and the button goes in at 0; the next one goes in
    // at 1, after the first and still before the stretch.
    buttons_->insertWidget(buttons_->count() - 1, b);
    return b;
}

void ToolBar::AddSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    buttons_->insertWidget(buttons_->count() - 1, line);
}

Label::Label(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

GroupBox::GroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

namespace {

// Qt's bar scrolls wrongly once some tabs are hidden (the right arrow greys
// while tabs lie beyond the edge, the tabs drawn pushed right), so a hidden tab
// stays in the bar, disabled and without width; its caption waits in the data.
class BarraAbas : public QTabBar {
public:
    using QTabBar::QTabBar;
    QSize tabSizeHint(int index) const override { return semLargura(index, QTabBar::tabSizeHint(index)); }
    QSize minimumTabSizeHint(int index) const override { return semLargura(index, QTabBar::minimumTabSizeHint(index)); }

private:
    QSize semLargura(int index, QSize s) const
    {
        // Valid tab data is the mark of a hidden tab; PageControl sets and clears it. Other code
        // must not store data of its own on these tabs, or they would lose their size.
        if (!tabData(index).isValid()) return s;
        // On a bar at the side the tabs run downwards, so there it is the height that has to
        // vanish.
        const bool vertical = shape() == RoundedWest || shape() == RoundedEast || shape() == TriangularWest || shape() == TriangularEast;
        return vertical ? QSize(s.width(), 0) : QSize(0, s.height());
    }
};

} // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    // Has to come before the first tab is added, as QTabWidget requires.
    setTabBar(new BarraAbas(this));
    connect(this, &QTabWidget::currentChanged, this, [this] { guarded([this] { if (OnChange) OnChange(this); }); });
}

// The first sheet added becomes the current one at once, which runs OnChange if it is already set.
TabSheet* PageControl::AddSheet(const QString& name, const QString& caption)
{
    auto* sheet = new TabSheet(this);
    sheet->setObjectName(name);
    addTab(sheet, caption);
    return sheet;
}

// Null when there are no pages or the current one is not a TabSheet.
TabSheet* PageControl::ActivePage() const
{
    return qobject_cast<TabSheet*>(currentWidget());
}

void PageControl::SetTabVisible(TabSheet* sheet, bool visible)
{
    const int i = indexOf(sheet);
    if (i < 0) return;
    setTabVisible(i, visible);
}

void PageControl::setTabVisible(int index, bool visible)
{
    // Leaving early when nothing changes also protects the stored caption: hiding a hidden tab
    // again would overwrite it with the empty text now in the bar.
    if (index < 0 || index >= count() || isTabVisible(index) == visible) return;
    QTabBar* bar = tabBar();
    if (visible) {
        // Read before the next line clears it, as the tab data is the only place a hidden tab's
        // caption is kept.
        const QString caption = bar->tabData(index).toString();
        bar->setTabData(index, {});
        bar->setTabEnabled(index, true);
        bar->setTabText(index, caption);
        return;
    }
    // As Qt does, the current page gives way to the nearest shown one.
    if (index == currentIndex()) {
        // Tabs to the right are tried before those to the left: hiding tab 1 of 0 to 3 while 2 is
        // already hidden goes to 3, not to 0. If no other tab is shown, outra stays -1 and no
        // switch is made here.
        int outra = -1;
        for (int i = index + 1; i < count() && outra < 0; ++i)
            if (isTabVisible(i)) outra = i;
        for (int i = index - 1; i >= 0 && outra < 0; --i)
            if (isTabVisible(i)) outra = i;
        if (outra >= 0) setCurrentIndex(outra);
    }
    // The caption is saved before the text is cleared, and the mark is in place before the changed
    // text makes the bar measure its tabs again. An empty caption still makes valid data, so such
    // a tab counts as hidden too.
    bar->setTabData(index, bar->tabText(index));
    bar->setTabEnabled(index, false);
    bar->setTabText(index, {});
}

bool PageControl::isTabVisible(int index) const
{
    return index >= 0 && index < count() && !tabBar()->tabData(index).isValid();
}

// Gives the real caption for hidden tabs as well, whose text in the bar is empty. An index out of
// range gives an empty string.
QString PageControl::tabText(int index) const
{
    return isTabVisible(index) ? QTabWidget::tabText(index) : tabBar()->tabData(index).toString();
}

bool PageControl::TabVisible(TabSheet* sheet) const
{
    const int i = indexOf(sheet);
    return i >= 0 && isTabVisible(i);
}

void PageControl::SetTabsVisible(bool visible) { tabBar()->setVisible(visible); }

// The control must not be null. Its page comes to front first, because a control on a page that is
// not shown cannot take the focus at once.
void PageControl::FocusControl(QWidget* control)
{
    for (int i = 0; i < count(); ++i) {
        if (widget(i) != control && !widget(i)->isAncestorOf(control)) continue;
        setCurrentIndex(i);
        break;
    }
    // Scroll areas may be nested, so each one between the control and this widget is scrolled, the
    // innermost first.
    for (QWidget* p = control->parentWidget(); p && p != this; p = p->parentWidget())
        if (auto* rolagem = qobject_cast<QScrollArea*>(p)) rolagem->ensureWidgetVisible(control);
    control->setFocus(Qt::OtherFocusReason);
}

// Call it once, after the sheet has its layout: a sheet without one is left alone, and a second
// call would put the scroll area inside another. Widgets of the sheet that are not in the layout
// stay where they are.
void PageControl::ScrollContents(TabSheet* sheet)
{
    QLayout* conteudo = sheet->layout();
    if (!conteudo) return;
    auto* rolagem = new QScrollArea(sheet);
    rolagem->setObjectName(sheet->objectName() + QStringLiteral("_Rolagem"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* dentro = new QWidget;
    // The layout moves with the widgets it holds.
    dentro->setLayout(conteudo);
    rolagem->setWidget(dentro);
    // Possible only now: the setLayout call above took the old layout off the sheet, and a widget
    // accepts no second layout while it has one.
    auto* fora = new QVBoxLayout(sheet);
    fora->setContentsMargins(0, 0, 0, 0);
    fora->addWidget(rolagem);
}

// ---- menus ------------------------------------------------------------------

namespace {

// A key that two menu items share (a form's Ins and its grid's Ins): the item
// of the control nearest the focus takes it, as the focused control's own
// menu would.
class NearestShortcut : public QObject {
public:
    using QObject::QObject;
    // Acts on ambiguous shortcuts only; one with a single taker goes its normal way.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Shortcut || !static_cast<QShortcutEvent*>(e)->isAmbiguous()) return false;
        const QKeySequence key = static_cast<QShortcutEvent*>(e)->key();
        // Climbs from the focused widget to its window and stops there, so items of a parent
        // window are not reached. With the focus in a grid that has its own Ins item, the grid is
        // looked at before the form.
        for (QWidget* w = QApplication::focusWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
            for (QAction* a : w->actions())
                if (a->shortcuts().contains(key) && a->isEnabled() && a->isVisible()) {
                    // May be another item than the one the event was sent to. Returning true ends
                    // the handling of that event.
                    a->trigger();
                    return true;
                }
        (void)o;
        return false;
    }
};

} // namespace

MenuItem::MenuItem(QObject* parent) : QAction(parent)
{
    // One filter serves every menu item and belongs to the application object, which therefore has
    // to exist before the first item is made.
    static NearestShortcut* nearest = new NearestShortcut(QCoreApplication::instance());
    installEventFilter(nearest);
    connect(this, &QAction::triggered, this, [this] { guarded([this] { if (OnClick) OnClick(this); }); });
}

void MenuItem::SetShortCut(const QString& keys)
{
    QString k = keys;
    if (k == QLatin1String("Ctrl+Del")) k = QStringLiteral("Ctrl+Delete");
    if (k == QLatin1String("Ins")) k = QStringLiteral("Insert");
    if (k == QLatin1String("Esc")) k = QStringLiteral("Escape");
    // Qt tells the main Enter key (Key_Return) from the keypad's (Key_Enter), so both are set. The
    // return matters: setShortcut at the end would replace the pair with a single key.
    if (k == QLatin1String("Alt+Enter")) {
        setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
        return;
    }
    if (k == QLatin1String("Enter")) {
        setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        return;
    }
    setShortcut(QKeySequence(k));
}

void MenuItem::Click()
{
    if (OnClick) OnClick(this);
}

PopupMenu::PopupMenu(QWidget* parent) : QMenu(parent) {}

// The item belongs to the menu, even when it is also listed among the owner's actions.
MenuItem* PopupMenu::AddItem(const QString& name, const QString& caption, const QString& shortcut, QWidget* owner)
{
    auto* item = new MenuItem(this);
    item->setObjectName(name);
    item->SetCaption(caption);
    if (!shortcut.isEmpty()) item->SetShortCut(shortcut);
    // The key works while the focus is in a widget that lists the action, or in a child of it.
    // Adding the item to the owner is thus what makes the key work across the form, and also what
    // lets NearestShortcut find it.
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(item);
    if (owner) owner->addAction(item);
    return item;
}

// ---- edits ------------------------------------------------------------------

Edit::Edit(QWidget* parent) : Control<QLineEdit>(parent)
{
    // textChanged also fires for setText, so OnChange runs for changes made by code as well as for
    // typing.
    connect(this, &QLineEdit::textChanged, this, [this] { guarded([this] { if (OnChange) OnChange(this); }); });
}

void Edit::keyPressEvent(QKeyEvent* e)
{
    if (OnKeyDown) {
        // The handler gets a copy by reference and sets it to 0 to swallow the key. Any other new
        // value has no effect, since the base class gets the original event. An event whose key
        // was 0 from the start still goes through.
        int key = e->key();
        guarded([&] { OnKeyDown(this, key); });
        if (key == 0 && e->key() != 0) return; // eaten by the handler
    }
    Control<QLineEdit>::keyPressEvent(e);
}

NumericEdit::NumericEdit(QWidget* parent, int decimals) : Edit(parent), decimals_(decimals)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With 2 decimals "1.234,56" can be typed and a third decimal cannot. The pattern still lets
    // through texts such as a lone "-", so Value, called by writePending on exit, has the last
    // word.
    const QString pattern = decimals > 0 ? QStringLiteral("-?[0-9.]*(,[0-9]{0,%1})?").arg(decimals) : QStringLiteral("-?[0-9]*");
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

double NumericEdit::Value() const
{
    return numberIn(this);
}

void NumericEdit::SetValue(double v)
{
    // With 2 decimals the picture is "0.00". Without decimals the value is rounded half away from
    // zero: 2.5 gives 3 and -2.5 gives -3.
    setText(decimals_ > 0 ? FormatFloat(QStringLiteral("0.") + QString(decimals_, QLatin1Char('0')), v)
                          : QString::number(qint64(std::llround(v))));
}

Memo::Memo(QWidget* parent) : Control<QPlainTextEdit>(parent)
{
    // Tab leaves the memo like any other field instead of typing a tab character.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { guarded([this] { if (OnChange) OnChange(this); }); });
}

CheckBox::CheckBox(const QString& caption, QWidget* parent) : Control<QCheckBox>(parent)
{
    setText(caption);
    // clicked does not fire for setChecked, so SetChecked does not run OnClick.
    connect(this, &QCheckBox::clicked, this, [this] { guarded([this] { if (OnClick) OnClick(this); }); });
}

RadioButton::RadioButton(const QString& caption, QWidget* parent) : Control<QRadioButton>(parent)
{
    setText(caption);
    connect(this, &QRadioButton::clicked, this, [this] { guarded([this] { if (OnClick) OnClick(this); }); });
}

RadioGroup::RadioGroup(const QString& caption, QWidget* parent) : Control<QGroupBox>(parent), group_(new QButtonGroup(this))
{
    setTitle(caption);
    // As tall as its buttons: the free space of a form goes to its lists.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { guarded([this, id] { itemClicked(id); }); });
    // Unlike idClicked, this also fires when code checks a button, so SetItemIndex reaches
    // itemChecked but not OnClick. The button being switched off reports too and is ignored.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) guarded([this, id] { itemChecked(id); });
    });
}

void RadioGroup::itemClicked(int index)
{
    (void)index;
    if (OnClick) OnClick(this);
}

void RadioGroup::SetItems(const QStringList& items)
{
    items_ = items;
    rebuild();
}

void RadioGroup::SetColumns(int columns)
{
    // At least 1, because rebuild divides by it.
    columns_ = std::max(1, columns);
    rebuild();
}

// Makes all the buttons anew, so the choice is lost: ItemIndex is -1 until SetItemIndex or a
// click.
void RadioGroup::rebuild()
{
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    // The old layout has to go before the group box accepts another.
    delete layout();
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    // Rounded up, filling each column from top to bottom: 5 items in 2 columns give 3 per column,
    // items 0 to 2 in the first and 3 and 4 in the second.
    const int perColumn = (int(items_.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i], this);
        // Uses the group's name as it is now, so a name set after SetItems does not reach the
        // buttons.
        b->setObjectName(QStringLiteral("%1_%2").arg(objectName()).arg(i));
        // The id is the item's index, which ItemIndex, SetItemIndex and Button rely on.
        group_->addButton(b, i);
        grid->addWidget(b, perColumn ? i % perColumn : i, perColumn ? i / perColumn : 0);
    }
}

int RadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= items_.size()) {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // while the buttons are cleared.
        group_->setExclusive(false);
        for (QAbstractButton* b : group_->buttons()) b->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}

QRadioButton* RadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}

ComboBox::ComboBox(QWidget* parent, bool dropDownList) : Control<QComboBox>(parent)
{
    setEditable(!dropDownList);
    connect(this, &QComboBox::currentTextChanged, this, [this] { guarded([this] { if (OnChange) OnChange(this); }); });
}

void ComboBox::SetText(const QString& t)
{
    // An exact match selects the item. Otherwise an editable box takes the text as typed, and a
    // plain list ends with nothing chosen.
    const int i = findText(t);
    if (i >= 0) setCurrentIndex(i);
    else if (isEditable()) setEditText(t);
    else setCurrentIndex(-1);
}

void ComboBox::keyPressEvent(QKeyEvent* e)
{
    // Keys that give no printable character (arrows, Tab, Enter) pass on as usual. Space is
    // printable, so it is swallowed too.
    if (IgnoreTypedKeys && !isEditable() && !e->text().isEmpty() && e->text().at(0).isPrint()) {
        e->accept();
        return;
    }
    Control<QComboBox>::keyPressEvent(e);
}

void ComboBox::SetItems(const QStringList& items)
{
    // The shown text is taken before clear() and put back through SetText, so it follows the item
    // to a new position. In a plain list that no longer has it, nothing is chosen. OnChange may
    // run for the texts passed through on the way.
    const QString keep = currentText();
    clear();
    addItems(items);
    SetText(keep);
}

DateEdit::DateEdit(QWidget* parent) : Control<QLineEdit>(parent), button_(new QToolButton(this))
{
    // Each 0 takes a digit but does not require one, so a half-typed date can stay in the edit.
    // text() drops the blanks; the checks below read displayText(), where a missing digit still
    // shows as "_".
    setInputMask(QStringLiteral("00/00/0000;_"));
    setMaximumWidth(130);
    button_->setCursor(Qt::ArrowCursor);
    button_->setText(QStringLiteral("…"));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolTip(QStringLiteral("Calendário"));
    setTextMargins(0, 0, 22, 0);
    connect(button_, &QToolButton::clicked, this, [this] { pick(); });
    connect(this, &QLineEdit::textChanged, this, [this] { guarded([this] { if (OnChange) OnChange(this); }); });
}

void DateEdit::resizeEvent(QResizeEvent* e)
{
    Control<QLineEdit>::resizeEvent(e);
    const int h = height() - 4;
    // A square button 2 pixels from the top and right edges: at a height of 26 it is 22 by 22, the
    // width set aside by the text margin.
    button_->setGeometry(width() - h - 2, 2, h, h);
}

// The cursor move for an empty date is queued because a mouse click places the cursor only after
// this event.
void DateEdit::focusInEvent(QFocusEvent* e)
{
    Control<QLineEdit>::focusInEvent(e);
    // An empty date is typed from its first digit.
    if (IsEmpty()) QTimer::singleShot(0, this, [this] { setCursorPosition(0); });
}

namespace {

constexpr int kPrimeiroAno = 1900;
constexpr int kUltimoAno = 2199;

// The date the mask shows with each of its places filled, whatever its year.
QDate dataDaMascara(const QString& mostrada)
{
    // A blank "_" does not match, so "18/10/20__" is never read as the year 20.
    static const QRegularExpression inteira(QStringLiteral("^([0-9]{2})/([0-9]{2})/([0-9]{4})$"));
    const QRegularExpressionMatch m = inteira.match(mostrada);
    if (!m.hasMatch()) return {};
    // Invalid for a day that does not exist, such as 31/02/2024.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

} // namespace

bool DateEdit::IsEmpty() const
{
    for (const QChar c : displayText())
        if (c.isDigit()) return false;
    return true;
}

QDate DateEdit::Date() const
{
    const QDate d = dataDaMascara(displayText());
    return d.isValid() && d.year() >= kPrimeiroAno && d.year() <= kUltimoAno ? d : QDate();
}

// A real date outside the years allowed, such as 18/10/0120, gets the message naming the range. An
// incomplete or impossible one gets the plain message.
QString DateEdit::Refusal() const
{
    if (IsEmpty() || Date().isValid()) return {};
    const QString mostrada = displayText();
    if (dataDaMascara(mostrada).isValid())
        return QStringLiteral("'%1' não é uma data válida: o ano deve estar entre %2 e %3.").arg(mostrada).arg(kPrimeiroAno).arg(kUltimoAno);
    return QStringLiteral("'%1' não é uma data válida").arg(mostrada);
}

void DateEdit::writePending()
{
    // Thrown from within DoExit, before OnExit, so an exit handler does not run on a date that was
    // refused.
    if (const QString r = Refusal(); !r.isEmpty()) throw Error(r);
}

void DateEdit::SetDate(const QDate& d)
{
    // An invalid date empties the edit.
    setText(d.isValid() ? DateToStr(d) : QString());
}

void DateEdit::SetReadOnly(bool r)
{
    setReadOnly(r);
    button_->setEnabled(!r);
}

// Blocks until a day is picked or the popup is closed; closing it without a pick leaves the date
// as it was. While it is open it is the active popup, so exitEvent_ does not take the focus
// passing to it for an exit.
void DateEdit::pick()
{
    if (isReadOnly()) return;
    QDialog popup(this, Qt::Popup);
    auto* layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(&popup);
    calendar->setLocale(brLocale());
    if (Date().isValid()) calendar->setSelectedDate(Date());
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::activated, &popup, [&](const QDate& d) {
        SetDate(d);
        popup.accept();
    });
    connect(calendar, &QCalendarWidget::clicked, &popup, [&](const QDate& d) {
        SetDate(d);
        popup.accept();
    });
    popup.move(mapToGlobal(QPoint(0, height())));
    popup.exec();
}

CurrencyEdit::CurrencyEdit(QWidget* parent) : Control<QLineEdit>(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*(,[0-9]*)?")), this));
    // textEdited fires only for the user's typing, so OnChange does not run for SetValue or for
    // the reformatting done when the focus comes and goes.
    connect(this, &QLineEdit::textEdited, this, [this] { guarded([this] { if (OnChange) OnChange(this); }); });
}

namespace {

// The display picture: the edit's own, else its field's, else the default.
QString exibicao(const CurrencyEdit* e)
{
    // The default text stands for "not set": a form that assigns this very picture still gets the
    // field's.
    if (e->DisplayFormat != QLatin1String("#,##0.00")) return e->DisplayFormat;
    const QString campo = e->property(kFormatoDoCampo).toString();
    return campo.isEmpty() ? e->DisplayFormat : campo;
}

// The decimal places of the bound column, -1 when it does not say.
int casasDoCampo(const CurrencyEdit* e)
{
    const QVariant c = e->property(kCasasDoCampo);
    return c.isValid() ? c.toInt() : -1;
}

// The places a value shows past its display picture's: every one the column
// keeps (a count shows none).
int casasExibidas(const CurrencyEdit* e)
{
    return e->EditFormat == QLatin1String("0") ? 0 : casasDoCampo(e);
}

// While typing: plain digits, no fewer decimals than shown, none cut off, and
// none past what the column keeps (a value as it will be stored).
QString edicao(const CurrencyEdit* e)
{
    if (e->EditFormat != QLatin1String("0.00##")) return e->EditFormat;
    const int casas = casasDoCampo(e);
    // The shown decimals, but no more than the column keeps: a picture with two and a column with
    // one give d = 1 and a base of "0.0". When the column does not say, the picture's count stands
    // and 8 is passed as the limit.
    const int d = casas >= 0 ? std::min(DecimalsOf(exibicao(e)), casas) : DecimalsOf(exibicao(e));
    return EditPictureOf(d > 0 ? QStringLiteral("0.") + QString(d, QLatin1Char('0')) : QStringLiteral("0"), casas >= 0 ? casas : 8);
}

// The value the text was made from, while the text is still that one.
std::optional<double> exato(const QLineEdit* e)
{
    const QVariant v = e->property(kValorExato);
    if (!v.isValid() || e->text() != e->property(kTextoDoValorExato).toString()) return std::nullopt;
    return v.toDouble();
}

// Call it after the text is set, because it remembers the text as it stands at that moment.
void guarda(QLineEdit* e, double v)
{
    e->setProperty(kValorExato, v);
    e->setProperty(kTextoDoValorExato, e->text());
}

// The number behind the text: the exact one it was made from, else the typed one.
std::optional<double> valorDe(const QLineEdit* e)
{
    if (const auto v = exato(e)) return v;
    return TryStrToFloat(e->text());
}

} // namespace

double CurrencyEdit::Value() const
{
    if (const auto v = exato(this)) return *v;
    return numberIn(this);
}

void CurrencyEdit::SetValue(double v)
{
    // SetValue keeps to the picture of the moment: the editing one with the focus, the display one
    // without.
    setText(hasFocus() ? FormatFloat(edicao(this), v) : FormatFloat(exibicao(this), v, casasExibidas(this)));
    guarda(this, v);
}

void CurrencyEdit::SomenteInteiros()
{
    // Both pictures now differ from their defaults, so the field's format and decimal places no
    // longer count.
    DisplayFormat = EditFormat = QStringLiteral("0");
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), this));
    // Text already there is shown whole: "12,00" becomes "12". It then differs from the remembered
    // text, so Value reads the new one.
    if (const auto v = TryStrToFloat(text())) setText(FormatFloat(DisplayFormat, *v));
}

void CurrencyEdit::focusInEvent(QFocusEvent* e)
{
    if (const auto v = valorDe(this)) {
        // Comes before the base call, which selects the text when the focus arrives by Tab and
        // then runs OnEnter; setting the text afterwards would drop that selection.
        reformat(FormatFloat(edicao(this), *v));
        guarda(this, *v);
    }
    Control<QLineEdit>::focusInEvent(e);
}

void CurrencyEdit::focusOutEvent(QFocusEvent* e)
{
    // A text that is no number stays as typed: the exit step refuses it. The
    // number typed is kept whole behind its shorter display.
    if (const auto v = valorDe(this)) {
        // Comes before the base call, so OnExit sees the display text. It also happens when only
        // the window loses activity, where no exit runs; focusInEvent then restores the editing
        // text from the kept value.
        reformat(FormatFloat(exibicao(this), *v, casasExibidas(this)));
        guarda(this, *v);
    }
    Control<QLineEdit>::focusOutEvent(e);
}

Timer::Timer(QObject* parent) : QTimer(parent)
{
    // OnTimer is looked up at each timeout, so it may be set or replaced while the timer runs.
    connect(this, &QTimer::timeout, this, [this] { guarded([this] { if (OnTimer) OnTimer(this); }); });
}

} // namespace korva::platform::ui
