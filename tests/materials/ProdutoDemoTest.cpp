// The demo's stored products as a buyer opens them: from the material list,
// the material's record form, "Produtos" and "Modifica"; leaving a product
// only looked at writes nothing and asks nothing.
#include "materials/Material.h"
#include "materials/MaterialDetalhe.h"
#include "materials/ProdutoDetalhe.h"
#include "tests/materials/MateriaisFixture.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

class ProdutoDemoTest : public MateriaisFixture {
protected:
    ProdutoDemoTest() : MateriaisFixture(Modelo::Demo) {}

    void SetUp() override
    {
        MateriaisFixture::SetUp();
        try {
            db.loadDemo();
        } catch (const platform::Error& e) {
            FAIL() << e.what();
        }
        // The session's user maintains every family, as the demo buyer does.
        db.exec(u"insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao)"
                " select trim(session_user), codigo_familia, codigo_grupo, 1 from korva_mat.grupo"
                " on conflict do nothing;"
                "insert into korva.usuario_empresa (usuario, codigo_empresa) select session_user, codigo_empresa"
                " from korva_fis.empresa on conflict do nothing"_s);
    }
    QString guardados()
    {
        return db.scalar(u"select md5(string_agg(p::text, '|' order by sequencial_produto)) from korva_ven.produto p"_s).toString();
    }
};

// Every stored product of the demo, in each company whose line of business
// changes the form's pages.
TEST_F(ProdutoDemoTest, AStoredProductOnlyLookedAtClosesWithoutAskingAndWritesNothing)
{
    const QString antes = guardados();
    for (const int empresa : {1, 3, 4}) {
        db.scalar(u"select pkg_korva.set_empresa(%1)"_s.arg(empresa));
        auto* lista = abre<TF_Material>();
        auto* material = dynamic_cast<TF_Material_Detalhe*>(lista->F_Material_Detalhe);
        ASSERT_NE(material, nullptr);
        for (const QString& tipo : {u"P"_s, u"M"_s, u"S"_s}) {
            lista->MudaTipo(tipo);
            const QStringList codigos =
                db.scalar(u"select string_agg(distinct p.codigo_material::text, ',') from korva_ven.produto p"
                          " join korva_mat.material m on m.codigo_material = p.codigo_material where m.tipo_material = $1"_s,
                          {tipo})
                    .toString()
                    .split(u',', Qt::SkipEmptyParts);
            for (const QString& codigo : codigos) {
                if (!lista->Q_Material.Locate(u"CODIGO_MATERIAL"_s, codigo.toLongLong())) continue;
                QStringList perguntas;
                ui::ModalDriver::push([&](ui::Form&) {
                    material->PageControl1->SetActivePage(material->TS_Produtos);
                    dialogs.clear();
                    material->Q_Produto.First();
                    while (!material->Q_Produto.Eof()) {
                        const QString produto = material->Q_Produto.FieldByName(u"CODIGO_PRODUTO"_s).AsString();
                        ui::ModalDriver::push([&](ui::Form& f) {
                            dialogs.push(ui::mrNo); // used only when the form asks
                            click(static_cast<TF_Material_Detalhe_Produto&>(f).B_Sair);
                            for (const QString& t : dialogs.texts())
                                perguntas << u"empresa %1, produto %2: %3"_s.arg(empresa).arg(produto, t);
                            dialogs.clear();
                        });
                        click(material->Produtos->Modifica);
                        material->Q_Produto.Next();
                    }
                    dialogs.push(ui::mrNo);
                    dialogs.push(ui::mrNo);
                    material->Close();
                    dialogs.clear();
                });
                click(lista->B_Altera);
                EXPECT_EQ(perguntas, QStringList{}) << codigo.toStdString();
            }
        }
        fecha();
    }
    EXPECT_EQ(guardados(), antes);
    EXPECT_EQ(errors, QStringList{});
}

} // namespace
