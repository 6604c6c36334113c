// Every screen and dialog of the purchasing road fits a 1366 x 768 screen with
// a 40-pixel task bar (1366 x 728), title bar and frame included: each form is
// built as the module builds it, shown, bounded to that area as a window
// manager would, and its frame measured.
#include "tests/purchasing/CompraDiretaFixture.h"
#include "tests/purchasing/DialogosCompra.h"

#include "partners/registry/EntidadeDetalhe.h"
#include "purchasing/DistribuicaoUtilizacao.h"
#include "purchasing/FormaPagamento.h"
#include "purchasing/OrdemCompraEdicao.h"
#include "purchasing/OrdemCompraEdicaoItem.h"
#include "purchasing/OrdemCompraEdicaoItemGrade.h"
#include "purchasing/OrdemCompraEdicaoPagamento.h"
#include "purchasing/PesquisaPreco.h"
#include "purchasing/PesquisaPrecoCopia.h"
#include "purchasing/PesquisaPrecoItem.h"
#include "purchasing/TestarFatorConversao.h"

#include <functional>

using namespace korva;
using namespace korva::purchasing;
namespace ui = korva::platform::ui;

namespace {

const QSize kArea(1366, 768 - 40);
// The frame a window manager adds when none has framed the window yet (as the
// forms themselves guess it): a title bar and thin borders.
const QMargins kMoldura(4, 32, 4, 4);

class TamanhoTelasTest : public test::CompraDiretaFixture {
protected:
    // The form's frame once shown and bounded to the area (its minimum size wins).
    QSize quadro(ui::Form& f)
    {
        f.show();
        QApplication::processEvents();
        f.resize(f.size().boundedTo(kArea.shrunkBy(kMoldura)));
        QApplication::processEvents();
        const QRect g = f.geometry(), q = f.frameGeometry();
        const QMargins m(std::max(g.left() - q.left(), kMoldura.left()), std::max(g.top() - q.top(), kMoldura.top()),
                         std::max(q.right() - g.right(), kMoldura.right()),
                         std::max(q.bottom() - g.bottom(), kMoldura.bottom()));
        return f.size().grownBy(m);
    }
};

TEST_F(TamanhoTelasTest, EveryFormFitsTheScreenWithItsTitleBar)
{
    TF_Compra_Direta* tela = abreTela();
    ASSERT_TRUE(tela);
    // Forms a test builds are freed after the measure; the screen's own are kept.
    using Caso = test::DialogoCompra;
    TF_Compra_Direta_Altera* edicao = nullptr;
    TF_Pesquisa_Preco_Novo* pesquisas = nullptr;
    TF_Pesquisa_Preco_Novo_Detalhe* pesquisa = nullptr;
    TF_Forma_Pagamento* formas = nullptr;
    TF_Compra_Direta_Material_Fornecedor* fornecimento = nullptr;
    std::vector<Caso> casos = {{"TF_Compra_Direta", [&] { return tela; }, false}};
    const std::vector<Caso> daTela = test::DialogosDaCompra(tela, fornecimento);
    casos.insert(casos.end(), daTela.begin(), daTela.end());
    const std::vector<Caso> outros = {
        {"TF_Compra_Direta_Altera", [&] { return edicao = ui::Form::Create<TF_Compra_Direta_Altera>(nullptr); }, false},
        {"TF_Compra_Direta_Altera_Item", [&] { return ui::Form::Create<TF_Compra_Direta_Altera_Item>(*edicao); }},
        {"TF_Compra_Direta_Altera_Item_Grade", [&] { return ui::Form::Create<TF_Compra_Direta_Altera_Item_Grade>(*edicao); }},
        {"TF_Compra_Direta_Altera_Pagamento", [&] { return ui::Form::Create<TF_Compra_Direta_Altera_Pagamento>(*edicao); }},
        {"TF_DistribuicaoUtilizacao", [&] { return ui::Form::Create<TF_DistribuicaoUtilizacao>(nullptr); }},
        {"TF_Forma_Pagamento", [&] { return formas = ui::Form::Create<TF_Forma_Pagamento>(nullptr); }, false},
        {"TF_Forma_Pagamento_Detalhe", [&] { return ui::Form::Create<TF_Forma_Pagamento_Detalhe>(*formas); }},
        {"TF_Pesquisa_Preco_Novo", [&] { return pesquisas = ui::Form::Create<TF_Pesquisa_Preco_Novo>(nullptr); }, false},
        {"TF_Pesquisa_Preco_Novo_Detalhe",
         [&] { return pesquisa = ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe>(*pesquisas); }, false},
        {"TF_Pesquisa_Preco_Novo_Detalhe_Item", [&] { return ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe_Item>(*pesquisa); }},
        {"TF_Pesquisa_Preco_Novo_Detalhe_Pagamento",
         [&] { return ui::Form::Create<TF_Pesquisa_Preco_Novo_Detalhe_Pagamento>(*pesquisa); }},
        {"TF_Pesquisa_Preco_Copia", [&] { return ui::Form::Create<TF_Pesquisa_Preco_Copia>(nullptr); }},
        {"TF_Testar_Fator_Conversao_Novo", [&] { return ui::Form::Create<TF_Testar_Fator_Conversao_Novo>(nullptr); }},
        {"TF_Entidade2_Detalhe", [&] {
             auto* f = ui::Form::Create<partners::TF_Entidade2_Detalhe>();
             f->PreparaDetalhe(0, true);
             return f;
         }},
    };
    casos.insert(casos.end(), outros.begin(), outros.end());
    QStringList grandes;
    std::vector<ui::Form*> guardadas;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::Form* f = c.cria();
        ASSERT_NE(f, nullptr);
        const QSize q = quadro(*f);
        if (q.width() > kArea.width() || q.height() > kArea.height())
            grandes << QStringLiteral("%1 %2x%3").arg(QString::fromLatin1(c.nome)).arg(q.width()).arg(q.height());
        // A show step that needs a record it was not given says so in the error form: not what is measured here.
        if (module::F_Erro) module::F_Erro->sMensagemTecnica.clear();
        platform::ui::ModalDriver::failures().clear();
        f->hide();
        if (c.libera) f->Free();
        else if (f != tela && f != tela->F_Compra_Direta_Adicionar && f != tela->F_Compra_Direta_Ordem
                 && f != tela->F_Compra_Direta_Ordem_Pagamento && f != tela->F_Seleciona_Pesquisa_Preco
                 && f != tela->F_Compra_Direta_Parametros)
            guardadas.push_back(f);
        QApplication::processEvents();
    }
    EXPECT_TRUE(grandes.isEmpty()) << grandes.join(QStringLiteral(", ")).toStdString();
    for (auto it = guardadas.rbegin(); it != guardadas.rend(); ++it) (*it)->Free();
    QApplication::processEvents();
}

} // namespace
