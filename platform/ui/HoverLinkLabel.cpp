/*
 * Draws a label as a link whose font and colour follow the pointer and the mouse buttons, and runs
 * OnClick on a left click or a key. The mouse handlers change the look through estilo, which
 * remembers the colour in cor_. Boldness is read back from the font, so a press or release keeps
 * the hover look.
 */
#include "platform/ui/HoverLinkLabel.h"

#include "platform/ui/Exceptions.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace korva::platform::ui {

HoverLinkLabel::HoverLinkLabel(const QString& caption, QWidget* parent) : Label(caption, parent), cor_(Qt::darkBlue)
{
    // A label takes no focus by default, and without focus keyPressEvent would not be reached.
    setFocusPolicy(Qt::StrongFocus);
    estilo(false, cor_);
}

void HoverLinkLabel::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && isEnabled() && OnClick) {
        e->accept();
        guarded([this] { OnClick(this); });
        return;
    }
    Label::keyPressEvent(e);
}

void HoverLinkLabel::estilo(bool negrito, const QColor& cor)
{
    cor_ = cor;
    QFont f = font();
    f.setUnderline(true);
    f.setBold(negrito);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, cor);
    setPalette(p);
}

void HoverLinkLabel::enterEvent(QEnterEvent* e)
{
    setCursor(Qt::PointingHandCursor);
    estilo(true, cor_);
    Label::enterEvent(e);
}

void HoverLinkLabel::leaveEvent(QEvent* e)
{
    unsetCursor();
    estilo(false, cor_);
    Label::leaveEvent(e);
}

void HoverLinkLabel::mousePressEvent(QMouseEvent* e)
{
    estilo(font().bold(), Qt::red);
    Label::mousePressEvent(e);
}

void HoverLinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    estilo(font().bold(), QColor(0, 0, 128));
    Label::mouseReleaseEvent(e);
    // Dragging out of the label before letting go cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && isEnabled() && OnClick) guarded([this] { OnClick(this); });
}

} // namespace korva::platform::ui
