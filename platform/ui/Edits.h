#pragma once

// Edits the screens ask for beyond the plain one: case, edit masks in the
// classic syntax, key filters, spin edit, password edit, the link label and
// the wait panel of a long step.

#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <functional>

class QProgressBar;

namespace korva::platform::ui {

// ---- case and key filters -------------------------------------------------------

enum class CharCase { Normal, Upper, Lower };
// What is typed or pasted comes out in that case.
void SetCharCase(QLineEdit* edit, CharCase charCase);

// Digits only.
void DigitsOnly(QLineEdit* edit);
// Digits and points (codes written with their dots, "8413.91.90").
void DigitsAndPoints(QLineEdit* edit);
// Digits and one decimal comma ("." typed becomes ","), at most `decimals`
// after it when given; a leading minus when `negative`.
void DecimalOnly(QLineEdit* edit, int decimals = -1, bool negative = false);

// ---- edit masks -------------------------------------------------------------------

// A mask in the classic syntax "mask;keep;blank": 0 digit, 9 optional digit,
// # digit or sign, L letter, l optional letter, A letter or digit, a optional,
// C any character, c optional, > and < switch to upper and lower case, \ takes
// the next character as it is; anything else is a literal. keep = 0 stores the
// value without the literals ("99.999-999;0;_": "12345678"), 1 with them;
// blank is the character shown in empty places ("_" by default).
class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const QString& classic);
    bool IsEmpty() const { return slots_.isEmpty(); }
    // The same mask in Qt's input-mask syntax.
    const QString& QtMask() const { return qtMask_; }
    bool KeepLiterals() const { return keep_; }
    // What is stored from what the edit shows (its displayText()).
    QString Stored(const QString& shown) const;

private:
    struct Slot {
        bool literal;
        QChar ch;
    };
    QList<Slot> slots_;
    QString qtMask_;
    bool keep_ = true;
    QChar blank_ = QLatin1Char('_');
};

class MaskEdit : public Edit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr, const QString& mask = {});
    void SetEditMask(const QString& classic);
    const EditMask& Mask() const { return mask_; }
    // The value as it is stored (with or without the literals, as the mask says).
    QString Value() const { return mask_.IsEmpty() ? text() : mask_.Stored(displayText()); }
    void SetValue(const QString& v) { setText(v); }

private:
    EditMask mask_;
};

class DBMaskEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBMaskEdit(QWidget* parent = nullptr, const QString& mask = {});
    void SetEditMask(const QString& classic);
    const EditMask& Mask() const { return mask_; }

protected:
    void display() override;
    void writeValue() override;

private:
    EditMask mask_;
};

// ---- other edits --------------------------------------------------------------------

class PasswordEdit : public Edit {
    Q_OBJECT
public:
    explicit PasswordEdit(QWidget* parent = nullptr);
};

class SpinEdit : public Control<QSpinBox> {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr, int minimum = 0, int maximum = 9999);
    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
    Notify OnChange;
};

// A text that acts as a link: click, Enter or Space run OnClick.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& caption = {}, QWidget* parent = nullptr);
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    Notify OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString caption_;
};

// ---- the wait panel -------------------------------------------------------------------

// A panel over a window while a long step runs: a message and a progress bar
// that the step moves. The panel goes when the step ends, also by a failure,
// which passes on.
class WaitPanel : public QFrame {
    Q_OBJECT
public:
    // `total` 0: a bar that only shows activity.
    static void Run(QWidget* over, const QString& message, int total, const std::function<void(WaitPanel&)>& step);

    void SetMessage(const QString& message);
    // Moves the bar to `done` of the total and lets the window repaint.
    void Progress(int done);
    QString Message() const;
    int Done() const;
    int Total() const;

private:
    WaitPanel(QWidget* over, const QString& message, int total);
    QLabel* message_;
    QProgressBar* bar_;
};

} // namespace korva::platform::ui
