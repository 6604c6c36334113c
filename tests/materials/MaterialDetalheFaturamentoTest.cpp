// The material form's sales products through its controls: a service billed
// from its "Faturamento" tab, products generated from the family's sizes and
// units, and the quotas of a product.
#include "materials/ProdutoGeracao.h"
#include "tests/materials/MaterialDetalheFixture.h"

#include <QTabBar>

using namespace korva;
using namespace korva::test;

namespace {

// Results are read from the database as well as from the controls, since the form can show a value
// that was not stored. The helpers are meant for use inside the script that altera runs while the
// form is open.
class MaterialDetalheFaturamentoTest : public MaterialDetalheFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it inserts family 1 and warehouse 10, which the rows below refer
        // to. Without family 1 the update would match no row and raise no error, and the family
        // would have no line to give.
        MaterialDetalheFixture::SetUp();
        db.exec(u"insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem) values"
                " (1, 'L1', 'SAL', 'Sal de cozinha', 'P'), (2, 'L2', 'IND', 'Sal industrial', 'P');"
                "update korva_mat.familia set sequencial_linha = 1 where codigo_familia = 1;"
                "insert into korva_ven.grupo_icms values (7, 5, 'Interno'), (3, 6, 'Exportação');"
                "insert into korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao) values ('040', 'Isenta'),"
                " ('000', 'Tributada');"
                "insert into korva_ven.cota_venda (id_cota_venda, codigo_cota, descricao, sequencial_linha) values"
                " (1, 11, 'Varejo Sul', 1), (2, 12, 'Atacado', 1), (3, 21, 'Indústria', 2);"
                // A billed service, a product by sizes and a product with its products.
                "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia,"
                " codigo_grupo, codigo_identificacao, codigo_almoxarifado, forma_compra, peso_bruto, peso_liquido, lead_time,"
                " id_tipo_item_efd, id_classificacao_fiscal, classificacao_fiscal, xyz, habilita_faturamento) values"
                " (601, 'MOAGEM DE SAL', 'S', 'UN', 1, 1, 1, 10, 'DI', 0, 0, 0, 1, 1, '25010020', 'X', 0),"
                " (123, 'SAL REFINADO', 'P', 'KG', 1, 1, 1, 10, 'DI', 1, 1, 0, 1, null, null, 'X', 0);"
                "insert into korva_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)"
                " values (601, 'UN', 1, 1), (123, 'KG', 1, 1);"
                "insert into korva_mat.estoque (codigo_material, codigo_almoxarifado) values (601, 10), (123, 10)"_s);
    }
    // Runs roteiro while the form is open and returns once it is closed. A failed ASSERT here
    // leaves only this helper, and one inside roteiro leaves only the script; the test's body goes
    // on in both cases.
    void altera(int codigo, std::function<void()> roteiro)
    {
        // Reopening reads the rows again, so what a test wrote by plain SQL just before reaches
        // the form.
        Q_Material.Close();
        Q_Material.Open();
        ASSERT_TRUE(Q_Material.Locate(u"CODIGO_MATERIAL"_s, codigo));
        // Queued before AlteraRegistro, because that call opens the form and does not return until
        // it closes. The script is copied, so it does not depend on this parameter.
        ui::ModalDriver::push([roteiro](ui::Form&) { roteiro(); });
        form->Tipo_Operacao = u"U"_s;
        form->AlteraRegistro(Q_Material);
    }
    // Switches tabs with a real click, so the form's own tab handling runs. The visibility check
    // comes first because tabRect gives a null rectangle for a hidden tab, and the click would
    // land elsewhere.
    void aba(ui::TabSheet* pagina)
    {
        QTabBar* barra = form->PageControl1->tabBar();
        const int i = form->PageControl1->indexOf(pagina);
        ASSERT_TRUE(form->PageControl1->isTabVisible(i));
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(i).center());
        QApplication::processEvents();
    }
    void sai()
    {
        dialogs.push(ui::mrNo);
        click(form->B_Sair);
    }
    // Joins the columns of a product with colons and the products with commas, in order of code.
    // concat_ws skips nulls, so a null column vanishes and the later ones move one place left.
    // With no product the aggregate is null, which compares equal to an empty QString.
    QString produto(const QString& colunas, int material)
    {
        return linha(u"select string_agg(concat_ws(':', %1), ',' order by codigo_produto) from korva_ven.produto"
                     " where codigo_material = $1"_s.arg(colunas), {material});
    }
};

} // namespace

TEST_F(MaterialDetalheFaturamentoTest, AServiceIsBilledFromItsTabUpdatedAndUnbilled)
{
    // quote_literal makes a lone blank visible as ' ', and float8 prints a numeric 1 as 1 whatever
    // the column's scale.
    const QString colunas = u"codigo_produto, descricao, descricao_faturamento, sequencial_linha, sequencial_grupo_icms,"
                            " quote_literal(especie_volume), codigo_situacao_tributaria, id_classificacao_fiscal,"
                            " codigo_unidade_medida, quantidade_caixa::float8"_s;
    altera(601, [&] {
        aba(form->TS_Faturamento);
        EXPECT_FALSE(form->LinhaProduto->Edit->isEnabled());
        EXPECT_FALSE(form->SpeedButton7->isEnabled());
        marca(form->CB_HabilitaFaturamento);
        // The material is saved with the flag; the product waits in insert with the family's line.
        EXPECT_EQ(linha(u"select habilita_faturamento from korva_mat.material where codigo_material = 601"_s), u"1"_s);
        EXPECT_EQ(form->Q_Produto.State(), platform::db::DataSetState::Insert);
        EXPECT_TRUE(form->LinhaProduto->Edit->isEnabled());
        EXPECT_EQ(form->LinhaProduto->Edit->text(), u"L1"_s);
        EXPECT_EQ(form->LinhaProduto->Descricao->text(), u"Sal de cozinha"_s);
        EXPECT_EQ(form->SpeedButton7->Caption(), u"Gerar Produto"_s);
        EXPECT_EQ(produto(colunas, 601), QString());
        // Without its ICMS group the product is refused, kept as typed, with the focus on the group.
        click(form->SpeedButton7);
        EXPECT_EQ(dialogs.texts(), QStringList{u"É obrigatório informar o campo \"Grupo ICMS\"!"_s});
        EXPECT_EQ(form->Q_Produto.State(), platform::db::DataSetState::Insert);
        EXPECT_EQ(QApplication::focusWidget(), form->GrupoIcmsProduto->Edit);
        // A move to another tab keeps what is being typed.
        aba(form->TS_EFD);
        aba(form->TS_Faturamento);
        EXPECT_EQ(form->Q_Produto.State(), platform::db::DataSetState::Insert);
        dialogs.clear();
        type(form->GrupoIcmsProduto->Edit, u"5"_s);
        leave(form->GrupoIcmsProduto->Edit);
        EXPECT_EQ(form->GrupoIcmsProduto->Descricao->text(), u"Interno"_s);
        click(form->SpeedButton7);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Produto gerado! "_s});
        // Reads as code 601, description and billing description from the material's name, line
        // key 1, ICMS key 7 for the typed code 5, a blank volume, tax situation 000,
        // classification 1, unit UN and box quantity 1.
        EXPECT_EQ(produto(colunas, 601), u"601:MOAGEM DE SAL:MOAGEM DE SAL:1:7:' ':000:1:UN:1"_s);
        EXPECT_EQ(form->SpeedButton7->Caption(), u"Atualizar Produto"_s);
        EXPECT_TRUE(framework::Editando(form->Q_Produto));
        // Another line, then "Atualizar Produto".
        dialogs.clear();
        type(form->LinhaProduto->Edit, u"L2"_s);
        leave(form->LinhaProduto->Edit);
        EXPECT_EQ(form->LinhaProduto->Descricao->text(), u"Sal industrial"_s);
        click(form->SpeedButton7);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Produto atualizado! "_s});
        EXPECT_EQ(linha(u"select sequencial_linha from korva_ven.produto where codigo_material = 601"_s), u"2"_s);
        // Unticking deletes the product at once.
        marca(form->CB_HabilitaFaturamento);
        EXPECT_EQ(linha(u"select count(*) from korva_ven.produto where codigo_material = 601"_s), u"0"_s);
        EXPECT_EQ(linha(u"select habilita_faturamento from korva_mat.material where codigo_material = 601"_s), u"0"_s);
        EXPECT_FALSE(form->LinhaProduto->Edit->isEnabled());
        sai();
    });
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(MaterialDetalheFaturamentoTest, AFailingInitialisationLeavesNoProductAndTheNextClickWritesIt)
{
    // The function looks the code up in falha_inicializacao at each call, so the script can end
    // the failure with the form still open by deleting the row. The flag starts at 1 with no
    // product stored, the mismatch the form is expected to clear on opening.
    db.exec(u"update korva_mat.material set habilita_faturamento = 1 where codigo_material = 601;"
            "create table korva_ven.falha_inicializacao (codigo text);"
            "insert into korva_ven.falha_inicializacao values ('601');"
            "create or replace function pkg_produto.setar_parametros_inciais(p_codigo_material text) returns void language plpgsql as $$"
            " begin if exists (select 1 from korva_ven.falha_inicializacao where codigo = p_codigo_material) then"
            " raise exception 'parâmetros não iniciados'; end if; end $$"_s);
    altera(601, [&] {
        // Opened billed without a product: the flag is cleared, the button generates.
        EXPECT_EQ(Campo(Q_Material, "HABILITA_FATURAMENTO").AsInteger(), 0);
        EXPECT_EQ(form->SpeedButton7->Caption(), u"Gerar Produto"_s);
        aba(form->TS_Faturamento);
        marca(form->CB_HabilitaFaturamento);
        type(form->GrupoIcmsProduto->Edit, u"6"_s);
        leave(form->GrupoIcmsProduto->Edit);
        click(form->SpeedButton7);
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.last().contains(u"parâmetros não iniciados"_s)) << errors.last().toStdString();
        EXPECT_EQ(linha(u"select count(*) from korva_ven.produto where codigo_material = 601"_s), u"0"_s);
        EXPECT_FALSE(dialogs.texts().contains(u"Produto gerado! "_s));
        // Forgets the expected error, so the check on errors at the end covers only the second
        // attempt.
        errors.clear();
        db.exec(u"delete from korva_ven.falha_inicializacao"_s);
        // The cancelled product is typed again and written.
        aba(form->TS_EFD);
        aba(form->TS_Faturamento);
        // The box is already on: the first click takes it off and the second puts it back, which
        // starts a fresh product for the group to be typed into.
        marca(form->CB_HabilitaFaturamento);
        marca(form->CB_HabilitaFaturamento);
        type(form->GrupoIcmsProduto->Edit, u"6"_s);
        leave(form->GrupoIcmsProduto->Edit);
        // Closing asks for it; Yes writes it as the button does.
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(form->B_Sair);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Dados alterados. Deseja gravar o registro?"_s, u"Produto gerado! "_s}));
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select codigo_produto || ':' || sequencial_grupo_icms from korva_ven.produto where codigo_material = 601"_s),
              u"601:3"_s);
}

// The suffix wins when both are present: material 123 with prefix P and suffix -G gives 123-G, not
// P123-G. A part made of blanks counts as absent, so a blank prefix and suffix give 123.
TEST_F(MaterialDetalheFaturamentoTest, AGeneratedCodeTakesTheSuffixElseThePrefixElseTheMaterialCode)
{
    struct Caso {
        const char *prefixo, *sufixo, *codigo;
    };
    for (const Caso& c : {Caso{"P", "", "P123"}, Caso{"", "-G", "123-G"}, Caso{"P", "-G", "123-G"}, Caso{"", "", "123"},
                          Caso{" ", " ", "123"}})
        EXPECT_EQ(CodigoGerado(u"123"_s, QString::fromLatin1(c.prefixo), QString::fromLatin1(c.sufixo)), QString::fromLatin1(c.codigo))
            << c.prefixo << "|" << c.sufixo;
}

// Two passes over the same material. In the first the form's own rules refuse the first row and
// nothing is stored; in the second the test fills what they ask for, and the rows before the
// refused one stay stored.
TEST_F(MaterialDetalheFaturamentoTest, EnteringProdutosGeneratesTheFamilysSizesOnceAndStopsAtTheFirstRefusal)
{
    // The sizes give the codes P123, 123-G and, since the suffix wins over X, 123-GG. A generated
    // product's bar code equals its code, so the third meets the one that product 900 already
    // holds.
    db.exec(u"update korva_mat.familia set tipo_produto = 'T' where codigo_familia = 1;"
            "insert into korva_ven.tamanho (id_tamanho, sigla, descricao, codigo_tamanho) values (1, 'P', 'Pequeno', 10),"
            " (2, 'G', 'Grande', 20), (3, 'GG', 'Gigante', 30);"
            "insert into korva_mat.familia_tamanho (id_familia_tamanho, codigo_familia, id_tamanho, prefixo, sufixo) values"
            " (1, 1, 1, 'P', null), (2, 1, 2, null, '-G'), (3, 1, 3, 'X', '-GG');"
            // Another material's product already has the bar code the third size would take.
            "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
            " codigo_barra) values (900, '900', 'OUTRO', 601, 'UN', '123-GG')"_s);
    // As the rules stand, a generated product has no classification of its own: the first row is refused.
    altera(123, [&] {
        aba(form->TS_Produtos);
        EXPECT_EQ(dialogs.texts(), QStringList{u"ATENÇÃO: O campo Classificação Fiscal deve ser preenchido. Por favor verifique!"_s});
        EXPECT_TRUE(form->Q_Produto.IsEmpty());
        // Once per showing.
        aba(form->TS_Geral);
        aba(form->TS_Produtos);
        EXPECT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(linha(u"select count(*) from korva_ven.produto where codigo_material = 123"_s), u"0"_s);
        // A product in the main unit lets it close.
        db.exec(u"insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
                " codigo_unidade_medida) values (800, '800', 'SAL', 123, 'KG')"_s);
        sai();
    });
    db.exec(u"delete from korva_ven.produto where sequencial_produto = 800"_s);

    // Given what the rules ask of each row, the rows are written in order until one is refused.
    dialogs.clear();
    form->ValidarTabelasFilhasProduto = false;
    // Keeps the form's own handler: the replacement calls it first, so the defaults are in place
    // before the four fields are filled. It is put back after the run because the replacement
    // refers to this local, which is gone when TearDown frees the form.
    auto padrao = form->Q_Produto.AfterInsert;
    form->Q_Produto.AfterInsert = [&](platform::db::DataSet& q) {
        padrao(q);
        Campo(q, "CODIGO_CLASSIFICACAO_FISCAL").SetAsString(u"101"_s);
        Campo(q, "CODIGO_GRUPO_ICMS").SetAsInteger(5);
        Campo(q, "ID_TIPO_CONSERVACAO").SetAsInteger(1);
        Campo(q, "DIAS_VALIDADE").SetAsInteger(30);
    };
    db.exec(u"insert into korva_ven.tipo_conservacao values (1, 'Congelado')"_s);
    altera(123, [&] {
        // Set again once the form is open, so the tab is entered with this value whatever opening
        // the record did to it.
        form->ValidarTabelasFilhasProduto = false;
        aba(form->TS_Produtos);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{u"ATENÇÃO: O Código de Barras informado já foi cadastrado e não pode ser duplicado! Por favor Verifique "_s});
        EXPECT_EQ(form->Q_Produto.RecordCount(), 2);
        EXPECT_EQ(form->Q_Produto.State(), platform::db::DataSetState::Browse);
        sai();
    });
    form->Q_Produto.AfterInsert = padrao;
    // Ordered by code, so 123-G comes before P123 although its size was generated second. The
    // closing 1:0:000:7 is line key, PIS/COFINS substitution, tax situation and the ICMS key of
    // code 5.
    EXPECT_EQ(produto(u"codigo_produto, descricao_faturamento, tipo, id_tamanho, codigo_barra, quote_literal(especie_volume),"
                      " quote_literal(classificacao_fiscal), peso_bruto::float8, peso_liquido::float8, sequencial_linha,"
                      " substituicao_pis_cofins, codigo_situacao_tributaria, sequencial_grupo_icms"_s,
                      123),
              u"123-G:SAL REFINADO:T:2:123-G:' ':'25010020':1:1:1:0:000:7,P123:SAL REFINADO:T:1:P123:' ':'25010020':1:1:1:0:000:7"_s);
}

// Each link and unlink is read back from the table while the form is still open, which shows that
// it was stored without saving the material.
TEST_F(MaterialDetalheFaturamentoTest, AProductTakesTheQuotasOfItsLineOnceAndAUnitBoxTakesNone)
{
    db.exec(u"insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
            " tipo, quantidade_caixa) values (50, '123', 'SAL REFINADO', 123, 'KG', 'T', 1), (51, '123-CX', 'SAL REFINADO CX', 123, 'CX',"
            " 'U', 12)"_s);
    QStringList ofertas;
    altera(123, [&] {
        aba(form->TS_Produtos);
        ASSERT_EQ(Campo(form->Q_Produto, "SEQUENCIAL_PRODUTO").AsInteger(), 50);
        EXPECT_TRUE(form->ListaCotas->Adiciona->isEnabled());
        // Queues the script of the search form, then clicks the button that opens it, one modal
        // form above another. ofertas is refilled at each call, so it holds what the last search
        // offered.
        const auto escolhe = [&](int cota) {
            ui::ModalDriver::push([&, cota](ui::Form& p) {
                auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
                ofertas.clear();
                for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) ofertas << pesquisa.Query.Fields(0).AsString();
                ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, cota));
                pesquisa.B_OK->Click();
            });
            click(form->ListaCotas->Adiciona);
        };
        escolhe(11);
        EXPECT_EQ(ofertas, (QStringList{u"11"_s, u"12"_s})); // the line's quotas only
        EXPECT_EQ(linha(u"select id_cota_venda || ':' || sequencial_produto from korva_ven.cota_venda_produto"_s), u"1:50"_s);
        EXPECT_EQ(Campo(form->Cotas.Q_Cota_Produto, "DESCRICAO_COTA").AsString(), u"Varejo Sul"_s);
        escolhe(12);
        EXPECT_EQ(ofertas, QStringList{u"12"_s}); // not those it has
        EXPECT_EQ(form->Cotas.Q_Cota_Produto.RecordCount(), 2);
        // Unlinked at once after the question.
        ASSERT_TRUE(form->Cotas.Q_Cota_Produto.Locate(u"CODIGO_COTA"_s, 11));
        dialogs.push(ui::mrYes);
        click(form->ListaCotas->Exclui);
        EXPECT_EQ(dialogs.texts().last(), u"Deseja excluir registro?"_s);
        EXPECT_EQ(linha(u"select string_agg(id_cota_venda::text, ',') from korva_ven.cota_venda_produto"_s), u"2"_s);
        // The box of twelve takes no quota.
        form->Q_Produto.Next();
        EXPECT_EQ(Campo(form->Q_Produto, "SEQUENCIAL_PRODUTO").AsInteger(), 51);
        EXPECT_TRUE(form->Cotas.Q_Cota_Produto.IsEmpty());
        EXPECT_FALSE(form->ListaCotas->Adiciona->isEnabled());
        EXPECT_FALSE(form->ListaCotas->Exclui->isEnabled());
        sai();
    });
    EXPECT_EQ(errors, QStringList{});
}

// A line code typed into the billed product of the "Faturamento" tab, and the
// form closed before the code's exit ran ("&Sair" or the title bar): the close
// asks; "Sim" stores the line the code names, "Não" leaves the product's line.
TEST_F(MaterialDetalheFaturamentoTest, ALineTypedAndClosedBeforeItsExitAsksYesStoresItNoLeavesTheProduct)
{
    for (const bool barraDeTitulo : {false, true})
        for (const int resposta : {ui::mrYes, ui::mrNo}) {
            SCOPED_TRACE(std::string(barraDeTitulo ? "title bar" : "Sair") + (resposta == ui::mrYes ? ", Sim" : ", Não"));
            db.exec(u"delete from korva_ven.produto where codigo_material = 601;"
                    "update korva_mat.material set habilita_faturamento = 0 where codigo_material = 601"_s);
            QStringList perguntas;
            altera(601, [&] {
                aba(form->TS_Faturamento);
                marca(form->CB_HabilitaFaturamento);
                type(form->GrupoIcmsProduto->Edit, u"5"_s);
                leave(form->GrupoIcmsProduto->Edit);
                click(form->SpeedButton7);
                ASSERT_EQ(linha(u"select sequencial_linha from korva_ven.produto where codigo_material = 601"_s), u"1"_s);
                type(form->LinhaProduto->Edit, u"L2"_s);
                // Emptied first, to drop the notice of the generated product and leave the closing
                // question as the first text.
                dialogs.clear();
                dialogs.push(resposta);
                if (barraDeTitulo) form->close();
                else click(form->B_Sair);
                perguntas = dialogs.texts();
                dialogs.clear();
                // A form that stayed open is closed here, else altera would not return and the
                // loop would stall.
                if (form->isVisible()) sai();
            });
            EXPECT_EQ(perguntas.value(0), u"Dados alterados. Deseja gravar o registro?"_s) << perguntas.join(u" | "_s).toStdString();
            EXPECT_EQ(errors, QStringList{});
            errors.clear();
            EXPECT_EQ(linha(u"select sequencial_linha from korva_ven.produto where codigo_material = 601"_s),
                      resposta == ui::mrYes ? u"2"_s : u"1"_s);
        }
}
