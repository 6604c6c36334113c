#pragma once

#include "platform/ui/Controls.h"

// A plain-text label that shows the pointer over it: the hand cursor and bold
// underlined text while the pointer is over it, the default cursor and
// underline only when it leaves, red while a button is held, navy once
// released. A click, Enter or Space runs OnClick (LinkLabel of Edits.h is
// the rich-text link without these effects).
namespace korva::platform::ui {

class HoverLinkLabel : public Label {
    Q_OBJECT
public:
    explicit HoverLinkLabel(const QString& caption = {}, QWidget* parent = nullptr);
    Notify OnClick;

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void estilo(bool negrito, const QColor& cor);
    QColor cor_;
};

} // namespace korva::platform::ui
