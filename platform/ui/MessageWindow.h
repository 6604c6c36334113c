#pragma once

// The window of a message box: its icon, its text and its buttons, sized to
// the text. A short message gets a small box; a long one wraps and, past the
// screen, scrolls inside a box that still fits it with its title bar.

#include <QDialog>
#include <QList>
#include <QMargins>
#include <QString>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace korva::platform::ui {

// A window's frame (title bar and borders); before the window manager framed
// it, a guess.
QMargins FrameGuess(const QWidget& w);
// The text of a message as it is shown: "\r\n" and "\r" break lines as "\n" does.
QString MessageLines(const QString& text);
// The largest a message window may be, title bar and frame included: the
// available area of its screen and never more than 1366 x 728 (a 1366 x 768
// screen less its task bar).
QSize MessageArea(const QWidget* window);
// The size a message's text takes in `font`: wrapped at words at a reading
// width, as wide as `room` allows when that would be taller than `room`, and
// never wider than `room`; a height above the room's is the part that scrolls.
QSize MessageTextSize(const QString& text, const QFont& font, const QSize& room);

class MessageWindow : public QDialog {
    Q_OBJECT
public:
    enum Icon { NoIcon, Information, Warning, Critical, Question };
    struct Button {
        int result;
        QString text;
        bool cancels = false; // what Esc and the close box answer
    };

    MessageWindow(Icon icon, const QString& caption, const QString& text, const QList<Button>& buttons, int defaultIndex,
                  QWidget* parent = nullptr);

    // The answer: the clicked button's result, else the cancel-like one.
    int Answer() const { return answer_; }

    QLabel* TextLabel() const { return text_; }
    QScrollArea* TextArea() const { return area_; }
    QList<QAbstractButton*> Buttons() const { return buttons_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fit();
    QLabel* text_;
    QScrollArea* area_;
    QList<QAbstractButton*> buttons_;
    int answer_;
};

} // namespace korva::platform::ui
