// Every window the host opens, and every dialog those own, fits a 1366 x 768
// laptop less its task bar (1366 x 728) with a window manager's frame: a title
// bar of at least 32 pixels and borders of 4. Both the size a form takes when
// shown and the least its layouts take are measured.
#include "tests/telas/TelasFixture.h"

#include <QLayout>

using namespace korva;
using namespace Qt::StringLiterals;
namespace ui = korva::platform::ui;

namespace {

const QSize kArea(1366, 768 - 40);

class JanelasTest : public test::TelasFixture {};

QMargins moldura(const QWidget& w)
{
    const QRect g = w.geometry(), f = w.frameGeometry();
    return {std::max(g.left() - f.left(), 4), std::max(g.top() - f.top(), 32), std::max(f.right() - g.right(), 4),
            std::max(f.bottom() - g.bottom(), 4)};
}

bool cabe(const QSize& s) { return s.width() <= kArea.width() && s.height() <= kArea.height(); }

} // namespace

TEST_F(JanelasTest, EveryWindowAndDialogFitsTheScreenWithItsFrame)
{
    abreHub();
    QStringList grandes, medidas;
    for (const test::Tela& t : test::TelasDoHost()) {
        ui::Form* tela = t.cria();
        ASSERT_NE(tela, nullptr) << t.nome.toStdString();
        for (ui::Form* f : test::ComDialogos(*tela)) {
            const QString nome = test::Classe(*f);
            f->show();
            QApplication::processEvents();
            const QSize mostrado = f->size();
            QSize minimo = f->minimumSize();
            if (QLayout* l = f->layout()) minimo = minimo.expandedTo(l->totalMinimumSize());
            const QMargins m = moldura(*f);
            if (!cabe(mostrado.grownBy(m)))
                grandes << u"%1 shown %2x%3"_s.arg(nome).arg(mostrado.width()).arg(mostrado.height());
            if (!cabe(minimo.grownBy(m))) grandes << u"%1 needs %2x%3"_s.arg(nome).arg(minimo.width()).arg(minimo.height());
            medidas << nome;
            f->hide();
        }
        esquece();
        tela->Free();
        QApplication::processEvents();
    }
    EXPECT_TRUE(grandes.isEmpty()) << grandes.join(u", "_s).toStdString();
    EXPECT_GE(medidas.size(), 60) << medidas.join(u", "_s).toStdString();
}
