// The material list opened from the purchasing screen's "A&diciona", through
// the screen's controls on a real database.
#include "materials/Material.h"
#include "tests/purchasing/CompraDiretaFixture.h"

using namespace korva;
using namespace korva::test;
using namespace Qt::StringLiterals;
using platform::ui::ModalDriver;

namespace {

class MaterialCompraTest : public CompraDiretaFixture {};

} // namespace

TEST_F(MaterialCompraTest, AdicionaOpensTheListWithTheScreensSupplierAndTheScreenReloadsAfter)
{
    purchasing::TF_Compra_Direta* tela = abreTela();
    ASSERT_NE(tela, nullptr);
    informaFornecedor(tela, 10);
    ASSERT_EQ(materiais(tela), (QList<qint64>{100, 101, 102}));
    ASSERT_TRUE(tela->b_add_material->isVisibleTo(tela));

    double fornecedor = -1;
    QString titulo;
    bool modal = false;
    ModalDriver::push([&](platform::ui::Form& f) {
        auto& lista = dynamic_cast<materials::TF_Material&>(f);
        fornecedor = lista.v_codigo_fornecedor;
        titulo = lista.windowTitle();
        modal = lista.isModal();
        EXPECT_EQ(lista.parent(), tela) << "owned by the screen";
        // What the record form would save meanwhile: a new material of the supplier.
        db.exec(u"insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
                " codigo_marca, codigo_identificacao, codigo_almoxarifado, forma_compra) values"
                " (104, 'Caixa nova', 'UN', 1, 1, 1, 1, 1, 'DI');"
                "insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material)"
                " values (8, 10, 104)"_s);
        QTest::mouseClick(lista.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(tela->b_add_material, Qt::LeftButton);
    EXPECT_EQ(fornecedor, 10);
    EXPECT_EQ(titulo, u"Suprimentos"_s);
    EXPECT_TRUE(modal);
    // The screen's list reads the material saved while the list was open, and the list is released.
    EXPECT_EQ(materiais(tela), (QList<qint64>{100, 101, 102, 104}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tela->findChildren<materials::TF_Material*>().size(), 0);
}
