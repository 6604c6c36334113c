// Esc closes every dialog of the purchasing road that has a way out of its
// own ("Cancela", "Sair" or an Esc command), as that way out does: the
// survey choice answers Cancel, as its "Cancela" does.
#include "tests/purchasing/CompraDiretaFixture.h"
#include "tests/purchasing/DialogosCompra.h"

#include "purchasing/OrdemCompraEdicao.h"
#include "purchasing/TestarFatorConversao.h"

#include <QAction>
#include <functional>

using namespace korva;
using namespace korva::purchasing;
namespace ui = korva::platform::ui;

namespace {

class EscTelasTest : public test::CompraDiretaFixture {};

bool temSaida(ui::Form& f)
{
    for (QAction* a : f.actions())
        if (a->isEnabled() && a->shortcuts().contains(QKeySequence(Qt::Key_Escape))) return true;
    return ui::EscButton(f) != nullptr;
}

} // namespace

TEST_F(EscTelasTest, EscClosesEveryDialogOfThePurchasingScreenThroughItsWayOut)
{
    TF_Compra_Direta* tela = abreTela();
    ASSERT_TRUE(tela);
    informaFornecedor(tela, 10);
    TF_Compra_Direta_Material_Fornecedor* fornecimento = nullptr;
    std::vector<test::DialogoCompra> casos = test::DialogosDaCompra(tela, fornecimento);
    casos.push_back({"TF_Testar_Fator_Conversao_Novo", [] { return ui::Form::Create<TF_Testar_Fator_Conversao_Novo>(nullptr); }});
    QStringList abertas, fechadas, semSaida;
    for (const test::DialogoCompra& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::Form* f = c.cria();
        ASSERT_NE(f, nullptr);
        bool saida = false, fechou = false;
        ui::ModalDriver::push([&](ui::Form& d) {
            QApplication::processEvents();
            saida = temSaida(d);
            QWidget* alvo = d.focusWidget() ? d.focusWidget() : &d;
            dialogs.clear();
            QTest::keyClick(alvo, Qt::Key_Escape);
            // Closed, or its way out asked or told something first (the
            // order's dialog checks the order being made before it closes).
            fechou = !d.isVisible() || !dialogs.texts().isEmpty();
            if (!fechou) d.SetModalResult(ui::mrCancel);
        });
        const int r = f->ShowModal();
        const QString nome = QString::fromLatin1(c.nome);
        (!saida ? semSaida : fechou ? fechadas : abertas) << nome;
        if (nome == QLatin1String("TF_Seleciona_Pesquisa_Preco")) {
            EXPECT_EQ(r, ui::mrCancel);
        }
        // A show step that needs a record it was not given, or a dialog it
        // opens: not what is held here.
        if (module::F_Erro) module::F_Erro->sMensagemTecnica.clear();
        ui::ModalDriver::failures().clear();
        if (c.libera) f->Free();
        QApplication::processEvents();
    }
    EXPECT_EQ(abertas, QStringList{}) << "closed: " << fechadas.join(u", ").toStdString()
                                      << "; no way out: " << semSaida.join(u", ").toStdString();
    EXPECT_TRUE(fechadas.contains(u"TF_Seleciona_Pesquisa_Preco")) << fechadas.join(u", ").toStdString();
    EXPECT_GE(fechadas.size(), 8) << fechadas.join(u", ").toStdString();
    if (fornecimento) fornecimento->Free();
    QApplication::processEvents();
}
