/*
 * Restricts what line edits accept, translates classic edit masks into Qt's, and supplies a few
 * small controls and a progress panel. Validators rewrite or refuse text as it is typed. EditMask
 * parses a mask once into a Qt mask for display and a list of positions, from which Stored() later
 * picks the value out of the shown text; DBMaskEdit uses both to move a field's value in and out.
 * WaitPanel is driven by a callback that runs in the calling thread and reports its progress.
 */
#include "platform/ui/Edits.h"

#include "platform/db/Field.h"
#include "platform/ui/Exceptions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QRegularExpression>
#include <QValidator>
#include <QVBoxLayout>

namespace korva::platform::ui {

namespace {

// Refuses nothing: QLineEdit takes back the text that validate() changed. Whatever is not Upper
// becomes lower case, so SetCharCase() never creates one for Normal.
class CaseValidator : public QValidator {
public:
    CaseValidator(QObject* parent, CharCase c) : QValidator(parent), case_(c) {}
    State validate(QString& input, int&) const override
    {
        input = case_ == CharCase::Upper ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    CharCase case_;
};

// Answers Invalid, never Intermediate, so QLineEdit refuses the keystroke at once. A pattern must
// therefore match every partial text on the way to a full one, the empty text included. The group
// keeps alternatives in a pattern inside both anchors.
class PatternValidator : public QValidator {
public:
    PatternValidator(QObject* parent, const QString& pattern, bool dotIsComma)
        : QValidator(parent), pattern_(QStringLiteral("^(?:") + pattern + QStringLiteral(")$")), dotIsComma_(dotIsComma)
    {
    }
    State validate(QString& input, int&) const override
    {
        // Done before the match, because the decimal pattern knows only the comma: "1.5" becomes
        // "1,5" and passes.
        if (dotIsComma_) input.replace(QLatin1Char('.'), QLatin1Char(','));
        return pattern_.match(input).hasMatch() ? Acceptable : Invalid;
    }

private:
    QRegularExpression pattern_;
    bool dotIsComma_;
};

// Characters with a meaning in a Qt input mask; as literals they need a backslash.
bool qtSpecial(QChar c) { return QStringLiteral("90#AaNnXxHhBbDd><!\\[]{};").contains(c); }

} // namespace

void SetCharCase(QLineEdit* edit, CharCase charCase)
{
    // An edit has one validator, so the last of these setup calls wins, and Normal also removes a
    // digits or decimal rule. setValidator() takes no ownership; the edit frees the validator as
    // its child.
    edit->setValidator(charCase == CharCase::Normal ? nullptr : new CaseValidator(edit, charCase));
}

void DigitsOnly(QLineEdit* edit) { edit->setValidator(new PatternValidator(edit, QStringLiteral("\\d*"), false)); }

void DigitsAndPoints(QLineEdit* edit) { edit->setValidator(new PatternValidator(edit, QStringLiteral("[0-9.]*"), false)); }

void DecimalOnly(QLineEdit* edit, int decimals, bool negative)
{
    const QString sign = negative ? QStringLiteral("-?") : QString();
    const QString tail = decimals < 0 ? QStringLiteral("\\d*") : QStringLiteral("\\d{0,%1}").arg(decimals);
    // With two decimals and a sign, "-", "12," and "12,34" pass and "12,345" is refused. A
    // negative `decimals` allows any number of them.
    edit->setValidator(new PatternValidator(edit, sign + QStringLiteral("\\d*(?:,") + tail + QStringLiteral(")?"), true));
}

// ---- masks ------------------------------------------------------------------------------

EditMask::EditMask(const QString& classic)
{
    QString mask = classic;
    QStringList parts = classic.split(QLatin1Char(';'));
    // "mask;keep;blank": the last two fields only when they look like them.
    if (parts.size() >= 3 && parts[parts.size() - 2].size() <= 1 && parts.last().size() <= 1) {
        // "000.000.000-00;0;_" splits into three parts: the blank becomes "_", "0" turns keeping
        // the literals off, and the first part is the mask. An empty last field leaves the blank
        // as it was. Joining the rest puts back semicolons that belong to the mask itself.
        if (!parts.last().isEmpty()) blank_ = parts.last()[0];
        keep_ = parts[parts.size() - 2] != QLatin1String("0");
        parts.removeLast();
        parts.removeLast();
        mask = parts.join(QLatin1Char(';'));
    } else if (parts.size() == 2 && parts.last().size() == 1) {
        keep_ = parts.last() != QLatin1String("0");
        mask = parts.first();
    }
    // The digits swap: in a classic mask 0 is a required digit and 9 an optional one, in Qt it is
    // the reverse. The letter classes keep the same split, capital for required and small for
    // optional.
    static const QHash<QChar, QChar> map{{QLatin1Char('0'), QLatin1Char('9')}, {QLatin1Char('9'), QLatin1Char('0')},
                                         {QLatin1Char('#'), QLatin1Char('#')}, {QLatin1Char('L'), QLatin1Char('A')},
                                         {QLatin1Char('l'), QLatin1Char('a')}, {QLatin1Char('A'), QLatin1Char('N')},
                                         {QLatin1Char('a'), QLatin1Char('n')}, {QLatin1Char('C'), QLatin1Char('X')},
                                         {QLatin1Char('c'), QLatin1Char('x')}};
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            const QChar l = mask[++i];
            // One slot for each displayed position: Stored() reads the shown text by the same
            // index, so marks that show nothing, such as the case switches, must add no slot.
            slots_.push_back({true, l});
            qtMask_ += qtSpecial(l) ? QStringLiteral("\\") + l : QString(l);
        } else if (c == QLatin1Char('<') && i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
            // "<>" ends case conversion, which Qt writes as "!". It is tested before the single
            // "<", which would otherwise take its first half.
            qtMask_ += QLatin1Char('!');
            ++i;
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
            qtMask_ += c;
        } else if (c == QLatin1Char('!')) {
            // leading blanks: nothing to do in the display
        } else if (map.contains(c)) {
            slots_.push_back({false, c});
            qtMask_ += map.value(c);
        } else {
            slots_.push_back({true, c});
            qtMask_ += qtSpecial(c) ? QStringLiteral("\\") + c : QString(c);
        }
    }
    // The sample mask above ends as "999.999.999-99;_". An empty mask gets no blank suffix, so
    // setInputMask() receives an empty string and removes the mask.
    if (!qtMask_.isEmpty()) qtMask_ += QLatin1Char(';') + QString(blank_);
}

// Expects the display text with its blanks, since each character is matched to its slot by
// position. Without literals "123.456.789-09" gives "12345678909", and "12_.3__.___-__" closes up
// to "123". If nothing was typed the result is a null string, even when literals are kept.
QString EditMask::Stored(const QString& shown) const
{
    QString out;
    bool typed = false;
    for (int i = 0; i < slots_.size(); ++i) {
        const QChar c = i < shown.size() ? shown[i] : blank_;
        if (slots_[i].literal) {
            if (keep_) out += slots_[i].ch;
        } else if (c != blank_ && c != QLatin1Char(' ')) {
            out += c;
            typed = true;
        }
    }
    return typed ? out : QString();
}

namespace {

// A click into a masked edit that holds nothing puts the cursor at its first
// position, so that what is typed fills the mask from the start.
class InicioDaMascara : public QObject {
public:
    InicioDaMascara(QLineEdit* edit, const EditMask& mask) : QObject(edit), edit_(edit), mask_(mask) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Waits for the release, when the press has already placed the cursor, and leaves a
        // selection made by dragging alone. Returning false lets the edit handle the event as
        // usual.
        if (e->type() == QEvent::MouseButtonRelease && !mask_.IsEmpty() && !edit_->hasSelectedText() &&
            mask_.Stored(edit_->displayText()).isEmpty())
            edit_->setCursorPosition(0);
        return false;
    }

private:
    QLineEdit* edit_;
    // A reference to the edit's own member, so a mask set later applies without a new filter.
    const EditMask& mask_;
};

} // namespace

MaskEdit::MaskEdit(QWidget* parent, const QString& mask) : Edit(parent)
{
    if (!mask.isEmpty()) SetEditMask(mask);
    // Installed even without a mask, because SetEditMask() may bring one later; the filter does
    // nothing while the mask is empty.
    installEventFilter(new InicioDaMascara(this, mask_));
}

void MaskEdit::SetEditMask(const QString& classic)
{
    mask_ = EditMask(classic);
    setInputMask(mask_.QtMask());
}

DBMaskEdit::DBMaskEdit(QWidget* parent, const QString& mask) : DBEdit(parent)
{
    if (!mask.isEmpty()) SetEditMask(mask);
    installEventFilter(new InicioDaMascara(this, mask_));
}

void DBMaskEdit::SetEditMask(const QString& classic)
{
    mask_ = EditMask(classic);
    // The new mask re-fits the text the old one shaped: that is no change of
    // the value, and writing it would store the old mask's shape (a CPF shown
    // through a CNPJ mask came back as "12_.3__.456-78").
    const bool was = displaying_;
    displaying_ = true;
    setInputMask(mask_.QtMask());
    display();
    // Puts back the earlier value rather than false, so a call made while the edit is already
    // displaying does not end that state early.
    displaying_ = was;
}

void DBMaskEdit::display()
{
    db::Field* f = Field();
    // The mask places a stored value with or without its literals.
    setText(f && f->dataSet().Active() ? f->Text() : QString());
}

void DBMaskEdit::writeValue()
{
    // text() would drop the blanks and shift the positions Stored() relies on, hence
    // displayText(). A mask with nothing typed writes a null string to the field.
    if (db::Field* f = Field()) f->SetText(mask_.IsEmpty() ? text() : mask_.Stored(displayText()));
}

// ---- other edits ------------------------------------------------------------------------------

PasswordEdit::PasswordEdit(QWidget* parent) : Edit(parent)
{
    setEchoMode(QLineEdit::Password);
}

SpinEdit::SpinEdit(QWidget* parent, int minimum, int maximum) : Control<QSpinBox>(parent)
{
    setRange(minimum, maximum);
    // OnChange is looked up at each change, so it can be assigned or replaced after construction.
    connect(this, &QSpinBox::valueChanged, this, [this] { guarded([this] { if (OnChange) OnChange(this); }); });
}

LinkLabel::LinkLabel(const QString& caption, QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Lets Tab reach the label; without focus keyPressEvent() would get no keys.
    setFocusPolicy(Qt::StrongFocus);
    setTextFormat(Qt::RichText);
    SetCaption(caption);
}

void LinkLabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    // The caption is escaped so that "<" or "&" in it shows as typed, while caption_ keeps the
    // plain text. The anchor only gives the look of a link: clicks are taken by
    // mouseReleaseEvent() over the whole label.
    setText(QStringLiteral("<a href=\"#\" style=\"color: palette(link)\">%1</a>").arg(caption.toHtmlEscaped()));
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // Dragging off the label before releasing cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && isEnabled())
        guarded([this] { if (OnClick) OnClick(this); });
}

void LinkLabel::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && isEnabled()) {
        e->accept();
        guarded([this] { if (OnClick) OnClick(this); });
        return;
    }
    QLabel::keyPressEvent(e);
}

// ---- wait panel ------------------------------------------------------------------------------

WaitPanel::WaitPanel(QWidget* over, const QString& message, int total) : QFrame(over)
{
    setObjectName(QStringLiteral("WaitPanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* l = new QVBoxLayout(this);
    message_ = new QLabel(message, this);
    message_->setObjectName(QStringLiteral("WaitMessage"));
    message_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("WaitProgress"));
    // A total of 0 makes Qt show a busy bar without a percentage.
    bar_->setRange(0, total);
    bar_->setValue(0);
    l->addWidget(message_);
    l->addWidget(bar_);
    // 40 pixels less than the parent, kept between 200 and 360: a parent 800 wide gives 360, one
    // of 300 gives 260. Size and place are worked out once and do not follow a later resize.
    const QSize size(qMin(360, qMax(200, over->width() - 40)), 80);
    resize(size);
    move((over->width() - size.width()) / 2, (over->height() - size.height()) / 2);
}

// The panel lives on the stack until `step` returns or throws, so `step` must not keep the
// reference. `step` blocks the event loop; the panel repaints when SetMessage() or Progress() is
// called.
void WaitPanel::Run(QWidget* over, const QString& message, int total, const std::function<void(WaitPanel&)>& step)
{
    WaitPanel panel(over, message, total);
    HourGlass wait;
    // Repaints only while the step runs: the user's input waits for its end.
    panel.show();
    panel.raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    step(panel);
}

void WaitPanel::SetMessage(const QString& message)
{
    message_->setText(message);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitPanel::Progress(int done)
{
    bar_->setValue(done);
    // Only user input is held back: timers and queued calls can run here, in the middle of the
    // step. With a total above 0 the bar ignores a value outside 0 to total, and Done() keeps the
    // last one accepted.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString WaitPanel::Message() const { return message_->text(); }
int WaitPanel::Done() const { return bar_->value(); }
int WaitPanel::Total() const { return bar_->maximum(); }

} // namespace korva::platform::ui
