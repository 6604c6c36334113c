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
