#pragma once

#include "platform/ui/Dialogs.h"

#include <QList>
#include <deque>

namespace korva::test {

// Answers the program's questions in a test: each call is recorded; answers are
// taken from the queue in order (OK when the queue is empty).
class ScriptedDialogs : public platform::ui::Responder {
public:
    struct Answer {
        int button;
        QString value;
    };

    ScriptedDialogs() { previous_ = platform::ui::Dialogs::setResponder(this); }
    ~ScriptedDialogs() override { platform::ui::Dialogs::setResponder(previous_); }

    void push(int button, const QString& value = {}) { answers_.push_back({button, value}); }
    const QList<platform::ui::DialogCall>& calls() const { return calls_; }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& c : calls_) out << c.text;
        return out;
    }
    void clear() { calls_.clear(); answers_.clear(); }

    int answer(const platform::ui::DialogCall& call, QString& value) override
    {
        calls_.append(call);
        if (answers_.empty()) return platform::ui::IDOK;
        Answer a = answers_.front();
        answers_.pop_front();
        if (!a.value.isNull()) value = a.value;
        return a.button;
    }

private:
    platform::ui::Responder* previous_ = nullptr;
    std::deque<Answer> answers_;
    QList<platform::ui::DialogCall> calls_;
};

} // namespace korva::test

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace korva::test {

// Types a text into a control as the keyboard would, accents included.
inline void typeInto(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        // Letters and digits carry their key, as a keyboard sends them.
        int key = 0;
        if (c.unicode() < 128 && c.isLetterOrNumber()) key = c.toUpper().unicode();
        else if (c == QLatin1Char(' ')) key = Qt::Key_Space;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace korva::test
