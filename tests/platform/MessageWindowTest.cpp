// Message boxes asked through the Dialogs service, measured as they show: a
// line of text gets a small box that shows it whole; a long text wraps and
// scrolls in a box that, title bar included, fits a 1366 x 728 area.
#include "platform/ui/Dialogs.h"
#include "platform/ui/MessageWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

using namespace korva::platform::ui;

namespace {

// Asks `ask` with the real boxes; `check` runs on the box shown, then the
// button `clicked` answers it (-1: Esc).
void naCaixa(const std::function<int()>& ask, const std::function<void(MessageWindow&)>& check, int clicked, int expected)
{
    Responder* antes = Dialogs::setResponder(nullptr);
    bool visto = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<MessageWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        visto = true;
        check(*box);
        if (clicked < 0) box->reject();
        else box->Buttons().at(clicked)->click();
    });
    EXPECT_EQ(ask(), expected);
    EXPECT_TRUE(visto);
    Dialogs::setResponder(antes);
}

QSize quadro(const MessageWindow& box)
{
    return box.size().grownBy(FrameGuess(box));
}

TEST(MessageWindowTest, OneLineGetsASmallBoxShowingItWhole)
{
    const QString texto = QStringLiteral("CEP não encontrado!");
    naCaixa([&] { return Dialogs::MessageDlg(texto, MsgDlgType::Warning, mbOK); },
            [&](MessageWindow& box) {
                EXPECT_EQ(box.windowTitle(), QStringLiteral("Aviso"));
                EXPECT_EQ(box.TextLabel()->text(), texto);
                EXPECT_GE(box.TextArea()->width(), box.TextLabel()->fontMetrics().horizontalAdvance(texto));
                EXPECT_FALSE(box.TextArea()->verticalScrollBar()->isVisible());
                EXPECT_LT(box.width(), 360);
                EXPECT_LT(box.height(), 150);
            },
            0, mrOk);
}

TEST(MessageWindowTest, ALongTextWrapsAndScrollsInsideTheScreen)
{
    QStringList linhas;
    for (int i = 1; i <= 80; ++i)
        linhas << QStringLiteral("Linha %1 de uma mensagem comprida, com palavras que passam da largura de leitura da caixa.").arg(i);
    const QString texto = linhas.join(QLatin1Char('\r'));
    naCaixa([&] { return Dialogs::MessageBox(texto, QStringLiteral("Mensagem"), MB_YESNO | MB_ICONERROR); },
            [&](MessageWindow& box) {
                QApplication::processEvents();
                const QSize area = MessageArea(&box);
                EXPECT_LE(area.width(), 1366);
                EXPECT_LE(area.height(), 728);
                EXPECT_LE(quadro(box).width(), area.width());
                EXPECT_LE(quadro(box).height(), area.height());
                EXPECT_GE(box.geometry().top() - FrameGuess(box).top(), box.screen()->availableGeometry().top());
                // "\r" breaks the lines; what does not fit scrolls.
                EXPECT_EQ(box.TextLabel()->text().count(QLatin1Char('\n')), 79);
                EXPECT_TRUE(box.TextArea()->verticalScrollBar()->isVisible());
                EXPECT_GT(box.TextArea()->verticalScrollBar()->maximum(), 0);
                EXPECT_GE(box.TextLabel()->height(), box.TextLabel()->heightForWidth(box.TextLabel()->width()));
            },
            -1, IDNO);
}

} // namespace
