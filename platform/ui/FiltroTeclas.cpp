#include "platform/ui/FiltroTeclas.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace korva::platform::ui {

namespace {

class Descarte : public QObject {
public:
    Descarte(QObject* parent, QString caracteres) : QObject(parent), caracteres_(std::move(caracteres)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(e)->text();
            if (t.size() == 1 && caracteres_.contains(t[0])) return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QString caracteres_;
};

} // namespace

void DescartaTeclas(QWidget* edit, const QString& caracteres) { edit->installEventFilter(new Descarte(edit, caracteres)); }

} // namespace korva::platform::ui
