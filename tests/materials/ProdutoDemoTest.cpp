// The demo's stored products as a buyer opens them: from the material list,
// the material's record form, "Produtos" and "Modifica"; leaving a product
// only looked at writes nothing and asks nothing.
#include "materials/Material.h"
#include "materials/MaterialDetalhe.h"
#include "materials/ProdutoDetalhe.h"
#include "materials/ProdutoGtin.h"
#include "tests/materials/MateriaisFixture.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// Gives each test the demo data and a session user with rights to the material groups and
// companies. The tests compare stored rows or what the forms hold, so both must be in place before
// a form opens.
class ProdutoDemoTest : public MateriaisFixture {
protected:
    ProdutoDemoTest() : MateriaisFixture(Modelo::Demo) {}

    // The base set-up runs first, since loading the demo needs its db. A load error becomes a test
    // failure with its text, and FAIL leaves SetUp there, so the rights are not inserted and the
    // test body does not run.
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
                " select pg_temp.login(), codigo_familia, codigo_grupo, 1 from korva_mat.grupo"
                " on conflict do nothing;"
                "insert into korva.usuario_empresa (usuario, codigo_empresa) select pg_temp.login(), codigo_empresa"
                " from korva_fis.empresa on conflict do nothing"_s);
    }
    // A fingerprint of the whole product table: each row as text, joined in key order and hashed.
    // A changed column, an added row or a removed one gives another value, while the fixed order
    // keeps equal contents equal.
    QString guardados()
    {
        return db.scalar(u"select md5(string_agg(p::text, '|' order by sequencial_produto)) from korva_ven.produto p"_s).toString();
    }
};

// Every stored product of the demo, in each company whose line of business
// changes the form's pages, by a buyer and by an administrator (the demo's
// own buyer is one, and some of the form's rules are the administrators').
TEST_F(ProdutoDemoTest, AStoredProductOnlyLookedAtByABuyerOrAnAdministratorClosesWithoutAskingAndWritesNothing)
{
    const QString antes = guardados();
    // The buyer goes first because nothing in the loop takes the administrator's role back once it
    // is bound.
    for (const bool administrador : {false, true}) {
        if (administrador) bindAdministrator();
        const QString quem = administrador ? u"administrador"_s : u"comprador"_s;
        for (const int empresa : {1, 3, 4}) {
            // The company is set before the forms are created, so that they open under it.
            db.scalar(u"select pkg_korva.set_empresa(%1)"_s.arg(empresa));
            auto* lista = abre<TF_Material>();
            auto* material = dynamic_cast<TF_Material_Detalhe*>(lista->F_Material_Detalhe);
            ASSERT_NE(material, nullptr);
            for (const QString& tipo : {u"P"_s, u"M"_s, u"S"_s}) {
                lista->MudaTipo(tipo);
                // One scalar carries the whole list of material codes as text joined by commas. A
                // type without products gives empty text, and skipping empty parts turns that into
                // no codes instead of one blank code.
                const QStringList codigos =
                    db.scalar(u"select string_agg(distinct p.codigo_material::text, ',') from korva_ven.produto p"
                              " join korva_mat.material m on m.codigo_material = p.codigo_material where m.tipo_material = $1"_s,
                              {tipo})
                        .toString()
                        .split(u',', Qt::SkipEmptyParts);
                for (const QString& codigo : codigos) {
                    // A material the list does not show under the current type is passed over, not
                    // counted as a failure.
                    if (!lista->Q_Material.Locate(u"CODIGO_MATERIAL"_s, codigo.toLongLong())) continue;
                    QStringList perguntas;
                    // The handler is queued before the click that opens the form, because that
                    // click returns only after the modal form has closed. The inner handler, for
                    // the product form, is queued in the same way before Modifica.
                    ui::ModalDriver::push([&](ui::Form&) {
                        material->PageControl1->SetActivePage(material->TS_Produtos);
                        dialogs.clear();
                        material->Q_Produto.First();
                        // Walks the material's products by its own dataset, and Modifica opens the
                        // one the cursor stands on. Next therefore comes after the click, when the
                        // product form is closed again.
                        while (!material->Q_Produto.Eof()) {
                            const QString produto = material->Q_Produto.FieldByName(u"CODIGO_PRODUTO"_s).AsString();
                            ui::ModalDriver::push([&](ui::Form& f) {
                                dialogs.push(ui::mrNo); // used only when the form asks
                                click(static_cast<TF_Material_Detalhe_Produto&>(f).B_Sair);
                                // A question is not checked here but noted with user, company and
                                // product, so one failure lists all that were asked for the
                                // material. The texts are copied before the clear, which keeps
                                // them from being reported again for the next product.
                                for (const QString& t : dialogs.texts())
                                    perguntas << u"%1, empresa %2, produto %3: %4"_s.arg(quem).arg(empresa).arg(produto, t);
                                dialogs.clear();
                            });
                            click(material->Produtos->Modifica);
                            material->Q_Produto.Next();
                        }
                        // The material, only looked at too, asks nothing either.
                        dialogs.push(ui::mrNo);
                        // A second refusal waits in case closing the material asks twice.
                        dialogs.push(ui::mrNo);
                        material->Close();
                        for (const QString& t : dialogs.texts())
                            perguntas << u"%1, empresa %2, material %3: %4"_s.arg(quem).arg(empresa).arg(codigo, t);
                        dialogs.clear();
                    });
                    click(lista->B_Altera);
                    EXPECT_EQ(perguntas, QStringList{}) << codigo.toStdString();
                }
            }
            fecha();
        }
    }
    // Compared once after all users, companies and materials: a write in any round shows here,
    // though not which round made it.
    EXPECT_EQ(guardados(), antes);
    EXPECT_EQ(errors, QStringList{});
}

// The GTIN list refuses a code another product reads as its own, naming it,
// and stores a free one.
TEST_F(ProdutoDemoTest, AGtinAnotherProductHasIsRefusedNamingThatProduct)
{
    // The product must already have a GTIN, since the test opens the GTIN form through Modifica,
    // on a stored row.
    const QString antes = linha(u"select string_agg(e.codigo_ean, ',' order by e.id_produto_ean) from korva_ven.produto_ean e"
                                 " join korva_ven.produto p using (sequencial_produto) where p.codigo_produto = '5104'"_s);
    ASSERT_FALSE(antes.isEmpty());
    // The one-kilo sausage as complete as the five-kilo one, with a fiscal classification and
    // its GTIN as bar code, so that only the GTIN typed decides.
    db.exec(uR"(do $$ declare c text; begin
        select string_agg(format('%1$I = k.%1$I', column_name), ', ') into c from information_schema.columns
         where table_schema = 'korva_ven' and table_name = 'produto'
           and column_name not in ('sequencial_produto', 'codigo_produto', 'descricao', 'codigo_barra', 'quantidade_caixa');
        execute format('update korva_ven.produto u set %s from korva_ven.produto k'
                       ' where u.codigo_produto = %L and k.codigo_produto = %L', c, '5104', '5102');
        end $$;
        update korva_ven.produto u set id_classificacao_fiscal = (select min(id_classificacao_fiscal) from korva_fis.classificacao_fiscal),
               codigo_barra = (select min(e.codigo_ean) from korva_ven.produto_ean e where e.sequencial_produto = u.sequencial_produto)
         where codigo_produto = '5104')"_s);
    // The cases run in this order within one opening of the product form, the two refusals before
    // the code that is stored. The second is typed with blanks around it and must still match
    // product 5103. The blank at the end of each message belongs to the compared text.
    const struct {
        const char16_t* codigo;
        const char16_t* mensagem; // empty: stored
    } casos[] = {
        {u"7890123451021", u"ATENÇÃO: O código GTIN informado já foi cadastrado para o produto 5102 - LINGUICA TOSCANA 5 KG e não pode ser "
                           u"duplicado! Por favor Verifique "},
        {u" 7890123451038 ", u"ATENÇÃO: O código GTIN informado já foi cadastrado para o produto 5103 - LINGUICA TOSCANA 5 KG - CX 6 e não "
                             u"pode ser duplicado! Por favor Verifique "},
        {u"7890123459995", u""},
    };
    db.scalar(u"select pkg_korva.set_empresa(1)"_s);
    auto* lista = abre<TF_Material>();
    auto* material = dynamic_cast<TF_Material_Detalhe*>(lista->F_Material_Detalhe);
    ASSERT_NE(material, nullptr);
    lista->MudaTipo(u"P"_s);
    // Product 5104 is reached through material 5102, so the two codes differ here.
    ASSERT_TRUE(lista->Q_Material.Locate(u"CODIGO_MATERIAL"_s, 5102));
    ui::ModalDriver::push([&](ui::Form&) {
        material->PageControl1->SetActivePage(material->TS_Produtos);
        ASSERT_TRUE(material->Q_Produto.Locate(u"CODIGO_PRODUTO"_s, u"5104"_s));
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& p = static_cast<TF_Material_Detalhe_Produto&>(f);
            for (const auto& c : casos) {
                const QString codigo = QString::fromUtf16(c.codigo);
                dialogs.clear();
                // Set inside the handler and read after the click: whether the GTIN form was still
                // open once B_Grava had run.
                bool aberto = false;
                ui::ModalDriver::push([&](ui::Form& g) {
                    auto& gtin = static_cast<TF_ProdutoDetalheGuiaEan13&>(g);
                    type(gtin.Campos->get<QWidget>("DBEdit3"), codigo);
                    click(gtin.B_Grava);
                    // Read before B_Sair is clicked, since leaving would hide the form in the
                    // refused cases as well.
                    aberto = gtin.isVisible();
                    // A refused code leaves the form open, and it has to be closed here or the
                    // click on Modifica would not return. The No answers a question about the
                    // unsaved change.
                    if (aberto) {
                        dialogs.push(ui::mrNo);
                        click(gtin.B_Sair);
                    }
                });
                click(p.Gtin->Modifica);
                const QString mensagem = QString::fromUtf16(c.mensagem);
                // Only the first text counts, as leaving after a refusal may add another. With no
                // dialog, value(0) is empty text, which is what the stored case expects.
                EXPECT_EQ(dialogs.texts().value(0), mensagem) << codigo.toStdString();
                EXPECT_EQ(aberto, !mensagem.isEmpty()) << codigo.toStdString();
            }
            dialogs.clear();
            // Saves the product with the free GTIN still in it. The form must close; if it stays
            // open, the failure prints the texts that kept it.
            click(p.B_Grava);
            EXPECT_FALSE(p.isVisible()) << dialogs.texts().join(u'|').toStdString();
        });
        click(material->Produtos->Modifica);
        // The product was saved by its own form, so answering No for the material does not undo
        // the GTIN, as the query at the end confirms.
        dialogs.push(ui::mrNo);
        material->Close();
    });
    click(lista->B_Altera);
    // Exactly one code may remain: the free one replaced the old, and neither refused code left a
    // row.
    EXPECT_EQ(linha(u"select string_agg(e.codigo_ean, ',' order by e.id_produto_ean) from korva_ven.produto_ean e"
                    " join korva_ven.produto p using (sequencial_produto) where p.codigo_produto = '5104'"_s),
              u"7890123459995"_s);
    EXPECT_EQ(errors, QStringList{});
}

} // namespace

namespace {

// The page control holding a control, to bring its page to front.
ui::PageControl* paginasDe(QWidget* w)
{
    // The climb starts at the parent, so a page control passed in does not find itself, and the
    // nearest one above wins. A null widget ends the loop at once.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* pc = qobject_cast<ui::PageControl*>(p)) return pc;
    // With no page control above, the caller skips the page change.
    return nullptr;
}

} // namespace

// A classification code typed into a stored product and the form closed
// before the field's exit ran: the close asks, and "Sim" stores the id the
// code names.
TEST_F(ProdutoDemoTest, AClassificationTypedAndClosedBeforeItsExitAsksAndYesStoresIt)
{
    db.scalar(u"select pkg_korva.set_empresa(1)"_s);
    // Takes the first product of type P with volume kind, ICMS group and bar code filled in, so
    // the order makes the choice repeatable. Material code and product key come back as one text,
    // split at the colon below.
    const QString linhaProduto = db.scalar(
        u"select p.codigo_material || ':' || p.sequencial_produto from korva_ven.produto p join korva_mat.material m"
        " on m.codigo_material = p.codigo_material where m.tipo_material = 'P' and p.especie_volume is not null"
        " and p.sequencial_grupo_icms is not null and p.codigo_barra is not null order by p.codigo_material, p.sequencial_produto"
        " limit 1"_s).toString();
    ASSERT_FALSE(linhaProduto.isEmpty());
    const qint64 codigoMaterial = linhaProduto.section(u':', 0, 0).toLongLong(), sequencial = linhaProduto.section(u':', 1, 1).toLongLong();
    // Finds a classification still in force that the product does not have, as code:id. "Is
    // distinct from" also accepts candidates when the product has none, where a plain comparison
    // with null would find no row.
    const QString outra = db.scalar(
        u"select cf.codigo_classificacao::text || ':' || cf.id_classificacao_fiscal from korva_fis.classificacao_fiscal cf"
        " where cf.id_classificacao_fiscal is distinct from (select id_classificacao_fiscal from korva_ven.produto"
        " where sequencial_produto = $1) and (cf.fim_vigencia is null or cf.fim_vigencia >= current_date)"
        " order by cf.codigo_classificacao limit 1"_s, {sequencial}).toString();
    ASSERT_FALSE(outra.isEmpty());
    auto* lista = abre<TF_Material>();
    auto* material = dynamic_cast<TF_Material_Detalhe*>(lista->F_Material_Detalhe);
    ASSERT_NE(material, nullptr);
    lista->MudaTipo(u"P"_s);
    ASSERT_TRUE(lista->Q_Material.Locate(u"CODIGO_MATERIAL"_s, codigoMaterial));
    QStringList perguntas;
    // Both results live outside the handlers, which fill them by reference, and are checked after
    // the forms have closed.
    QString gravado;
    ui::ModalDriver::push([&](ui::Form&) {
        material->PageControl1->SetActivePage(material->TS_Produtos);
        ASSERT_TRUE(material->Q_Produto.Locate(u"SEQUENCIAL_PRODUTO"_s, sequencial));
        ui::ModalDriver::push([&](ui::Form& f) {
            auto* e = f.findChild<ui::DBEdit*>(u"DBEdit16"_s);
            ASSERT_NE(e, nullptr);
            // The field may lie on a page that is not in front, and it must be able to take the
            // focus before text is typed into it.
            if (auto* pc = paginasDe(e)) pc->FocusControl(e);
            // Types the code, the part before the colon. The id after it is what must end up in
            // the product.
            type(e, outra.section(u':', 0, 0));
            dialogs.clear();
            dialogs.push(ui::mrYes);
            click(static_cast<TF_Material_Detalhe_Produto&>(f).B_Sair);
            // Copied before the clear, so that the question can still be checked after the forms
            // are gone.
            perguntas = dialogs.texts();
            dialogs.clear();
            // If Yes did not close the form, it is closed here with No, since otherwise the click
            // on Modifica would never return and the test would hang instead of failing.
            if (f.isVisible()) {
                dialogs.push(ui::mrNo);
                f.Close();
            }
        });
        click(material->Produtos->Modifica);
        // The product's row as the material's list holds it, saved with the material.
        ASSERT_TRUE(material->Q_Produto.Locate(u"SEQUENCIAL_PRODUTO"_s, sequencial));
        // Read before the material closes, because the No answers below leave the material without
        // saving. The check is thus on the row in the list, not on the database.
        gravado = material->Q_Produto.FieldByName(u"ID_CLASSIFICACAO_FISCAL"_s).AsString();
        dialogs.push(ui::mrNo);
        dialogs.push(ui::mrNo);
        material->Close();
        dialogs.clear();
    });
    click(lista->B_Altera);
    EXPECT_EQ(perguntas.value(0), u"Dados alterados. Deseja gravar o registro?"_s) << perguntas.join(u" | "_s).toStdString();
    // The field holds the id although the code was typed, so equality proves that the code was
    // looked up before the save.
    EXPECT_EQ(gravado, outra.section(u':', 1, 1)) << perguntas.join(u" | "_s).toStdString();
    EXPECT_EQ(errors, QStringList{});
    fecha();
}
