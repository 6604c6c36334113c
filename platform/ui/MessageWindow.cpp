/*
 * Builds a message box and sizes it to its text within the limits of its screen. The constructor
 * creates icon, text and buttons and calls fit once; showEvent calls fit again, when the screen is
 * known, and then places the window. The free functions do the measuring: MessageArea gives the
 * outer limit, FrameGuess takes off the title bar and borders, and MessageTextSize wraps the text
 * in what is left. answer_ holds the cancelling result from the start and changes when a button is
 * clicked.
 */
#include "platform/ui/MessageWindow.h"

#include "platform/ui/Form.h" // PlaceInArea

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace korva::platform::ui {

namespace {

const QSize kMaxArea(1366, 728);
// Lines wrap at this width before the box grows wider: a long sentence reads
// better on a few lines than on one across the screen.
constexpr int kWrapWidth = 460;

// NoIcon ends at SP_CustomBase, which the constructor does not ask for: it hides the icon label
// instead.
QStyle::StandardPixmap pixmapOf(MessageWindow::Icon icon)
{
    switch (icon) {
    case MessageWindow::Information: return QStyle::SP_MessageBoxInformation;
    case MessageWindow::Warning: return QStyle::SP_MessageBoxWarning;
    case MessageWindow::Critical: return QStyle::SP_MessageBoxCritical;
    case MessageWindow::Question: return QStyle::SP_MessageBoxQuestion;
    case MessageWindow::NoIcon: break;
    }
    return QStyle::SP_CustomBase;
}

// The size the text takes, its lines wrapped at words past `width`.
QSize textSize(const QFontMetrics& fm, const QString& text, int width)
{
    return fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap | Qt::TextExpandTabs, text).size();
}

} // namespace

// The fixed numbers are lower bounds. A window without a frame yet has equal inner and outer
// rectangles, so the differences are 0 and the margins become 4, 32, 4 and 4.
QMargins FrameGuess(const QWidget& w)
{
    const QRect g = w.geometry(), f = w.frameGeometry();
    return {std::max(g.left() - f.left(), 4), std::max(g.top() - f.top(), 32), std::max(f.right() - g.right(), 4),
            std::max(f.bottom() - g.bottom(), 4)};
}

// The pairs are replaced first; the other way round each "\r\n" would become two line breaks.
QString MessageLines(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// Measures at the reading width first and again at the full width only if that came out too tall.
// With a room of 1264 x 628, a text 300 high at 460 wide keeps that size, while one 900 high is
// measured again at 1264.
QSize MessageTextSize(const QString& text, const QFont& font, const QSize& room)
{
    const QFontMetrics fm(font);
    const QString lines = MessageLines(text);
    const QSize read = textSize(fm, lines, std::min(kWrapWidth, room.width()));
    return read.height() > room.height() ? textSize(fm, lines, room.width()) : read;
}

// Each dimension is limited by itself: 1920 x 1040 becomes 1366 x 728, and 1280 x 984 becomes 1280
// x 728. With no window screen the primary one counts, and with none at all the limit itself is
// returned.
QSize MessageArea(const QWidget* window)
{
    const QScreen* s = window && window->screen() ? window->screen() : QApplication::primaryScreen();
    return s ? s->availableGeometry().size().boundedTo(kMaxArea) : kMaxArea;
}

MessageWindow::MessageWindow(Icon icon, const QString& caption, const QString& text, const QList<Button>& buttons,
                             int defaultIndex, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageWindow"));
    setWindowTitle(caption);
    setModal(true);

    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon"));
    if (icon != NoIcon) {
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(pixmapOf(icon), nullptr, this).pixmap(extent, extent));
    } else {
        iconLabel->hide();
    }
    iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    text_ = new QLabel(MessageLines(text));
    text_->setObjectName(QStringLiteral("text"));
    // Plain text keeps a message containing "<" or "&" as written instead of being read as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFocusPolicy(Qt::NoFocus);
    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("textArea"));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setWidget(text_);
    area_->setBackgroundRole(QPalette::Window);
    area_->viewport()->setAutoFillBackground(false);
    text_->setAutoFillBackground(false);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(iconLabel, 0, Qt::AlignTop);
    top->addWidget(area_, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Without a cancelling button the first button's result stands, and with no buttons at all 1,
    // so Answer has a value before any click.
    answer_ = buttons.isEmpty() ? 1 : buttons.first().result;
    for (const Button& b : buttons)
        if (b.cancels) {
            answer_ = b.result;
            break;
        }
    // Kept apart from answer_, so that a rejection restores the cancelling result whatever answer_
    // holds by then.
    const int cancelled = answer_;
    for (int i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons[i].text, this);
        button->setObjectName(QStringLiteral("button%1").arg(i));
        const int result = buttons[i].result;
        connect(button, &QPushButton::clicked, this, [this, result] {
            // Set before accept(), which ends the dialog and lets the caller read Answer.
            answer_ = result;
            accept();
        });
        if (i == defaultIndex) {
            button->setDefault(true);
            button->setFocus();
        }
        row->addWidget(button);
        buttons_.append(button);
    }
    connect(this, &QDialog::rejected, this, [this, cancelled] { answer_ = cancelled; });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(14);
    layout->addLayout(top, 1);
    layout->addLayout(row);
    // The window takes the size its layout asks for, so fit resizes just the label and its scroll
    // area and the window follows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    fit();
}

void MessageWindow::showEvent(QShowEvent* e)
{
    // On its own screen: the limits are that screen's.
    fit();
    QDialog::showEvent(e);
    const QRect area = screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), MessageArea(this));
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QPoint centre = owner && owner->isVisible() ? owner->frameGeometry().center() : area.center();
    // The size handed over includes the frame, so the title bar counts when the window is centred
    // on its visible owner, or else on the screen.
    move(PlaceInArea(size().grownBy(FrameGuess(*this)), area, centre));
}

// Works from the outside in. An area of 1366 x 728 less the guessed frame is 1358 x 692; with a 32
// pixel icon, a 16 pixel scroll bar and buttons 24 high, the text may take 1264 x 628. The scroll
// bar's width is taken off in advance, so its appearance does not make the box too wide.
void MessageWindow::fit()
{
    const QMargins frame = FrameGuess(*this);
    const QSize room = MessageArea(this).shrunkBy(frame);
    const QMargins m = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    QWidget* icon = findChild<QLabel*>(QStringLiteral("icon"));
    // The 14 repeats the spacing between icon and text set in the constructor; the two must change
    // together.
    const int iconWidth = icon->isHidden() ? 0 : icon->sizeHint().width() + 14;
    int buttonsHeight = 0;
    for (QAbstractButton* b : buttons_) buttonsHeight = std::max(buttonsHeight, b->sizeHint().height());
    const int scrollBar = area_->verticalScrollBar()->sizeHint().width();
    // The lower bounds of 100 and 40 keep the sizes positive on a very small screen.
    const int maxWidth = std::max(100, room.width() - m.left() - m.right() - iconWidth - scrollBar);
    const int maxHeight = std::max(40, room.height() - m.top() - m.bottom() - spacing - buttonsHeight);

    const QSize need = MessageTextSize(text_->text(), text_->font(), QSize(maxWidth, maxHeight));
    const bool scrolls = need.height() > maxHeight;
    // A pixel of slack: the label's own layout rounds differently.
    text_->setFixedWidth(need.width() + 1);
    area_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area_->setFixedSize(need.width() + 1 + (scrolls ? scrollBar : 0), std::min(need.height(), maxHeight));
}

} // namespace korva::platform::ui
