/*
 * Event filters that decide which typed characters reach an edit: one drops a given set, the other
 * lets through only what fits a signed decimal number with a point. Each filter is a child of the
 * edit it watches and is deleted with it. For a coordinate, the filter passes the remaining text
 * and the insert position to TeclaCoordenada, whose null answer drops the key.
 */
#include "platform/ui/FiltroTeclas.h"
#include "platform/ui/EditaCoordenada.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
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

class Coordenada : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit) return false;
        if (e->type() == QEvent::FocusOut && edit->text().contains(QLatin1Char(','))) {
            // One notation stored: a comma pasted in is the point.
            edit->setText(QString(edit->text()).replace(QLatin1Char(','), QLatin1Char('.')));
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Shortcuts such as Ctrl+V go on to the edit.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString t = k->text();
        if (t.size() != 1) return false;
        // What the typed character meets: the text without what it replaces.
        QString resto = edit->text();
        int pos = edit->cursorPosition();
        if (edit->hasSelectedText()) {
            pos = edit->selectionStart();
            // With "-12" all selected, a typed "-" meets an empty text at 0 and is accepted; the
            // old minus would have refused it.
            resto.remove(pos, int(edit->selectedText().size()));
        }
        const QChar c = TeclaCoordenada(resto, t[0], pos);
        if (c.isNull()) return true;
        if (c == t[0]) return false;
        // A typed comma comes back as a point, so the point is inserted here, replacing any
        // selection, and the key is eaten.
        edit->insert(QString(c));
        return true;
    }
};

} // namespace

QChar TeclaCoordenada(const QString& texto, QChar tecla, int posicao)
{
    const char16_t c = tecla.unicode();
    // Control characters, Backspace (8) and Delete (127) among them, must pass or editing would
    // stop.
    if (c < 32 || c == 127) return tecla;
    // A minus only at the start, once.
    if (c == u'-') return (posicao < 0 ? texto.isEmpty() : posicao == 0) && !texto.contains(u'-') ? tecla : QChar();
    if (c == u'.' || c == u',') return texto.contains(u'.') ? QChar() : QChar(u'.');
    // isDigit also accepts digits of other scripts; the bound keeps 0 to 9.
    return tecla.isDigit() && c < 128 ? tecla : QChar();
}

void EditaCoordenada(QLineEdit* edit)
{
    if (edit) edit->installEventFilter(new Coordenada(edit));
}

void DescartaTeclas(QWidget* edit, const QString& caracteres) { edit->installEventFilter(new Descarte(edit, caracteres)); }

} // namespace korva::platform::ui
