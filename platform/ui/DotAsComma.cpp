/*
 * Replaces a typed "." key press with a "," one before the edit sees it, through an event filter
 * owned by the edit.
 */
#include "platform/ui/DotAsComma.h"

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace korva::platform::ui {

namespace {

class PontoVirgula : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->text() != QStringLiteral(".")) return false;
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, k->modifiers(), QStringLiteral(","));
        // The comma passes through this same filter, whose text test lets it by; returning true
        // then swallows the dot.
        QApplication::sendEvent(watched, &comma);
        return true;
    }
};

} // namespace

// A null edit is ignored.
void DotAsComma(QWidget* edit)
{
    if (edit) edit->installEventFilter(new PontoVirgula(edit));
}

} // namespace korva::platform::ui
