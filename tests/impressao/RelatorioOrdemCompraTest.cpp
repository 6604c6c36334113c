// The previewed purchase-order report: which text stands where for the
// letterhead, item lines and totals, the size grid, the purchase conditions and
// the signature block, and the orders that print nothing.
#include "tests/impressao/ImpressaoFixture.h"

#include "framework/Listagem.h"
#include "purchasing/RelatorioOrdemCompra.h"

#include "platform/core/Format.h"

#include <QFileInfo>

using namespace korva;
using korva::platform::ui::ModalDriver;
namespace report = korva::platform::report;
namespace ui = korva::platform::ui;
using purchasing::TF_Relatorio_Ordem_Compra_Direta_Grade;

namespace {

// Slack for comparing laid-out positions, which are doubles. The "near" checks accept this much
// difference, and the grid checks subtract it from a bottom edge so that two bands that exactly
// touch still count as one below the other.
constexpr double kTol = 1e-6;

// Reaches the report in two ways: imprime() drives the whole print from the screen, with its
// approval marks and preview, while relatorio() lays the report out directly from its queries.
// Tests of content use the second, so whatever the print would have set in the database beforehand
// has to be set by the test itself.
class RelatorioOrdemCompraTest : public test::ImpressaoFixture {
protected:
    void SetUp() override
    {
        ImpressaoFixture::SetUp();
        // With no style set, printing opens the preview with this report; "METODO_A" would send
        // the order to the fixed-pitch text printer instead.
        estilo(nullptr);
        // relatorio() does not pass through the print routine that approves items, and an order
        // with no approved item lays out to an empty model. Approving every item here gives the
        // direct layouts something to show.
        db.exec(QStringLiteral("update korva_mat.item_compra set aprovado = 1"));
    }

    // The report of an order laid out as the print routine opens it.
    report::PageModel relatorio(int numero)
    {
        // The form is local and is gone when the caller reads the model, so the returned pages
        // must not depend on it.
        TF_Relatorio_Ordem_Compra_Direta_Grade f;
        f.Q_Ordem_Compra.ParamByName(QStringLiteral("ANO")).SetValue(2024);
        f.Q_Ordem_Compra.ParamByName(QStringLiteral("NUMERO")).SetValue(numero);
        f.Q_Ordem_Compra.Open();
        // The grid query takes its item from the current row of the order query, so the order
        // query has to be open before this parameter is set.
        f.Q_Item_Grade.ParamByName(QStringLiteral("ID_ITEM_COMPRA"))
            .SetValue(f.Q_Ordem_Compra.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).Value());
        f.Q_Item_Grade.Open();
        // A fixed date and time keeps the layout independent of the moment the test runs.
        return f.Prepara(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
    }
    // Gives the texts of every placed item with this name on the page. Comparing the whole list
    // therefore also checks how often the item prints: a one-element list means exactly once, an
    // empty one not at all. Callers that use value(0) get an empty string, not a crash, when
    // nothing was placed.
    static QStringList textos(const report::Page& page, const QString& nome)
    {
        QStringList t;
        for (const report::PlacedItem* i : page.findAll(nome)) t << i->text;
        return t;
    }
};

TEST_F(RelatorioOrdemCompraTest, PrevisualizadoPelaImpressaoComCabecalhoItensETotais)
{
    purchasing::TF_Compra_Direta* tela = abreTela();
    ASSERT_TRUE(tela);
    // Takes back the approval given in SetUp, so that the two approved items counted at the end
    // show what the print itself marked.
    db.exec(QStringLiteral("update korva_mat.item_compra set aprovado = null"));
    report::PageModel paginas;
    // Queued before imprime() because the preview is modal and the print does not return until it
    // is closed. The handler copies the pages out while the preview still exists, then clicks its
    // exit button. If another form came up, the cast to a reference would throw rather than read
    // the wrong object.
    ModalDriver::push([&](ui::Form& f) {
        auto& preview = dynamic_cast<framework::TF_Preview&>(f);
        paginas = preview.ppViewer1->pages();
        QTest::mouseClick(preview.B_Sair, Qt::LeftButton);
    });
    imprime(tela, 2024, 501);
    // An empty queue shows that the handler was used, so the preview did open.
    EXPECT_TRUE(ModalDriver::empty());
    ASSERT_EQ(paginas.pageCount(), 1);
    const report::Page& p = paginas.pages[0];

    // Letterhead and order number.
    EXPECT_EQ(textos(p, QStringLiteral("RAZAO_SOCIAL")).value(0), QStringLiteral("Frigorífico Teste"));
    EXPECT_EQ(textos(p, QStringLiteral("ENDERECO_EMPRESA")),
              QStringList{QStringLiteral("Rua das Flores 100 - Cep: 89800-000 - Chapecó(SC)")});
    EXPECT_EQ(textos(p, QStringLiteral("FONE_FAX")), QStringList{QStringLiteral("(49) 3322-1000 / (49) 3322-1001")});
    EXPECT_EQ(textos(p, QStringLiteral("CNPJ_IE")), QStringList{QStringLiteral("12.345.678/0001-90   /   254.123.456")});
    EXPECT_EQ(textos(p, QStringLiteral("Pagina")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(textos(p, QStringLiteral("ANO_ORDEM_COMPRA")), QStringList{QStringLiteral("2024")});
    EXPECT_EQ(textos(p, QStringLiteral("NUMERO_ORDEM_COMPRA")), QStringList{QStringLiteral("501")});
    EXPECT_TRUE(p.findText(QStringLiteral("Ordem de Compra Nº")));
    EXPECT_EQ(textos(p, QStringLiteral("Emissao")), QStringList{platform::DateToStr(QDate::currentDate())});
    // Payments: the date-term one (due in 10 days) before the 30-day method, joined by ",".
    EXPECT_EQ(textos(p, QStringLiteral("lb_Pagamento")),
              QStringList{hoje.addDays(10).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(",30 Dias")});
    EXPECT_EQ(textos(p, QStringLiteral("TIPO_FRETE")), QStringList{QStringLiteral("FOB - Transportadora: Transportes Rápidos")});
    EXPECT_EQ(textos(p, QStringLiteral("DESCRICAO_INDICE")), QStringList{QStringLiteral("Real")});
    EXPECT_EQ(textos(p, QStringLiteral("PREVISAO")), QStringList{hoje.addDays(15).toString(QStringLiteral("dd/MM/yyyy"))});
    // The six header discounts in the module's decimal sign, not the database's.
    EXPECT_EQ(textos(p, QStringLiteral("DESCONTOS_ORDEM_COMPRA")),
              QStringList{QStringLiteral("2,50% + 1,00% + 0,00% + 0,00% + 0,00% + 0,00%")});

    // Items, numbered from 01, under their column titles, one line apart.
    EXPECT_EQ(textos(p, QStringLiteral("lb_SQ")), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    EXPECT_EQ(textos(p, QStringLiteral("CODIGO_MATERIAL")), (QStringList{QStringLiteral("100"), QStringLiteral("101")}));
    EXPECT_EQ(textos(p, QStringLiteral("NOME_PRODUTO")),
              (QStringList{QStringLiteral("Caixa de papelão 40x30"), QStringLiteral("Caixa master")}));
    // In material order, 100 then 101; the lists below follow the same order, so the second figure
    // of each belongs to the item with the 20 % discount.
    EXPECT_EQ(textos(p, QStringLiteral("QUANTIDADE")), (QStringList{QStringLiteral("10,00"), QStringLiteral("3,00")}));
    EXPECT_EQ(textos(p, QStringLiteral("VALOR_UNITARIO")), (QStringList{QStringLiteral("2,50"), QStringLiteral("12,50")}));
    EXPECT_EQ(textos(p, QStringLiteral("DESCONTO_PERCENTUAL")), (QStringList{QStringLiteral("0,00%"), QStringLiteral("20,00%")}));
    EXPECT_EQ(textos(p, QStringLiteral("ACRESCIMO_PERCENTUAL")), (QStringList{QStringLiteral("0,00%"), QStringLiteral("5,00%")}));
    EXPECT_EQ(textos(p, QStringLiteral("PERCENTUAL_IPI")), (QStringList{QStringLiteral("10,00%"), QStringLiteral("10,00%")}));
    // 101: 12,50 less 20 % is 10,00; 3 of them with 10 % IPI (3,00) and 5 % on top of that: 34,65.
    // the items' stored values (25,00 is what 5011 is charged, whatever its figures give)
    EXPECT_EQ(textos(p, QStringLiteral("VALOR_TOTAL_ITEM")), (QStringList{QStringLiteral("25,00"), QStringLiteral("34,65")}));
    const auto sq = p.findAll(QStringLiteral("lb_SQ"));
    const report::PlacedItem* tituloSq = p.findText(QStringLiteral("SQ"));
    const report::PlacedItem* tituloTotal = p.findText(QStringLiteral("VR. TOTAL"));
    const auto totais = p.findAll(QStringLiteral("VALOR_TOTAL_ITEM"));
    // Stops the test before the pointers and the first two elements are used below.
    ASSERT_TRUE(tituloSq && tituloTotal && sq.size() == 2 && totais.size() == 2);
    EXPECT_GT(sq[0]->rect.top(), tituloSq->rect.bottom());
    // The distance from one item line to the next when neither name wraps.
    EXPECT_NEAR(sq[1]->rect.top() - sq[0]->rect.top(), 4.5, kTol);
    // Amounts are right-aligned, so the column is checked by its right edge; the left edge would
    // move with the number of digits.
    EXPECT_NEAR(totais[0]->rect.right(), tituloTotal->rect.right(), kTol);
    // Every column title stands whole over its column.
    for (const char* titulo : {"SQ", "UND", "CODIGO", "PRODUTO", "QTDE", "VR. UNIT.", "D.PERC.", "D.PROM.", "OUTROS D.",
                               "ACRÉSC.", "IPI", "VR. TOTAL"}) {
        const report::PlacedItem* t = p.findText(QString::fromUtf8(titulo));
        ASSERT_TRUE(t) << titulo;
        // A title too wide for its column would come back broken into two or more lines, so a
        // single line with the full text proves that it fits.
        EXPECT_EQ(t->lines, QStringList{QString::fromUtf8(titulo)}) << titulo;
    }
    EXPECT_TRUE(totais[0]->alignment & Qt::AlignRight);

    // Totals: freight and the stored order value; IPI and discount summed over the items.
    EXPECT_EQ(textos(p, QStringLiteral("FRETE")), QStringList{QStringLiteral("45,90")});
    // The stored value is printed as it stands: 1.234,56 is not what the two items add up to.
    EXPECT_EQ(textos(p, QStringLiteral("VALOR_ORDEM")), QStringList{QStringLiteral("1.234,56")});
    // Item 100 gives 10 x 2,50 = 25,00, with 2,50 of IPI; item 101 gives 3 x 10,00 = 30,00 after
    // its discount, with 3,00 of IPI. Together 5,50.
    EXPECT_EQ(textos(p, QStringLiteral("lb_Ipi")), QStringList{QStringLiteral("5,50")});
    // Item 100 has no discount, so the whole amount comes from 101: 3 x (12,50 - 10,00) = 7,50.
    EXPECT_EQ(textos(p, QStringLiteral("lb_Desconto")), QStringList{QStringLiteral("7,50")});
    EXPECT_TRUE(textos(p, QStringLiteral("OBSERVACAO")).value(0).startsWith(QStringLiteral("Entregar de segunda")));
    EXPECT_EQ(textos(p, QStringLiteral("DESCRICAO_LOCAL")), QStringList{QStringLiteral("Almoxarifado Central")});
    const report::PlacedItem* resumo = p.find(QStringLiteral("lb_Ipi"));
    ASSERT_TRUE(resumo);
    // Measured against the last item, so the summary has to follow all the item lines.
    EXPECT_GT(resumo->rect.top(), totais[1]->rect.bottom());

    // Signatures: the supplier on the left, the authorizer's label (not configured) over the company.
    const report::PlacedItem* fornecedor = p.find(QStringLiteral("AssinaturaFornecedor"));
    const report::PlacedItem* responsavel = p.find(QStringLiteral("lb_Responsavel"));
    const report::PlacedItem* empresa = p.find(QStringLiteral("AssinaturaEmpresa"));
    ASSERT_TRUE(fornecedor && responsavel && empresa);
    EXPECT_EQ(fornecedor->text, QStringLiteral("Embalagens Matriz"));
    // The text that stands in while no authorizer's name is configured.
    EXPECT_EQ(responsavel->text, QStringLiteral("Configurar"));
    EXPECT_EQ(empresa->text, QStringLiteral("Frigorífico Teste"));
    EXPECT_LT(fornecedor->rect.right(), responsavel->rect.left());
    EXPECT_GT(empresa->rect.top(), responsavel->rect.top());
    // No approval level prints conditions.
    EXPECT_FALSE(p.findText(QStringLiteral("Condicões Gerais de Compra:")));

    // Printing marked the items approved first, so they are all on the report.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva_mat.item_compra where numero_ordem_compra = 501 and aprovado = 1")).toInt(), 2);

    report::writePdf(paginas, pasta.filePath(QStringLiteral("relatorio.pdf")));
    EXPECT_GT(QFileInfo(pasta.filePath(QStringLiteral("relatorio.pdf"))).size(), 1000);
    guarda(pasta.filePath(QStringLiteral("relatorio.pdf")), QStringLiteral("ordem_relatorio.pdf"));
}

TEST_F(RelatorioOrdemCompraTest, AssinaturaSegueOEstiloEOResponsavel)
{
    struct Caso {
        const char* estilo;
        const char* responsavel;
        bool rotulo;
    };
    const Caso casos[] = {{nullptr, "João da Silva", true}, {"METODO_B", nullptr, true}, {"METODO_I", "João da Silva", false}};
    // Carries the label's position from the cases that print it to the one that does not. METODO_I
    // has to stay last: moved to the front, it would compare the company's name with 0.
    double topoRotulo = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estilo ? c.estilo : "null");
        estilo(c.estilo);
        // A missing name must be written as an unquoted null; a quoted 'null' would print as
        // somebody's name instead of falling back to "Configurar".
        db.exec(QStringLiteral("update korva.config_korva set responsavel_autoriza_compra = %1")
                    .arg(c.responsavel ? QStringLiteral("'%1'").arg(QString::fromUtf8(c.responsavel)) : QStringLiteral("null")));
        const report::PageModel m = relatorio(501);
        ASSERT_EQ(m.pageCount(), 1);
        const report::Page& p = m.pages[0];
        const report::PlacedItem* rotulo = p.find(QStringLiteral("lb_Responsavel"));
        const report::PlacedItem* empresa = p.find(QStringLiteral("AssinaturaEmpresa"));
        ASSERT_TRUE(empresa);
        if (c.rotulo) {
            ASSERT_TRUE(rotulo);
            EXPECT_EQ(rotulo->text, c.responsavel ? QString::fromUtf8(c.responsavel) : QStringLiteral("Configurar"));
            topoRotulo = rotulo->rect.top();
            EXPECT_GT(empresa->rect.top(), rotulo->rect.top());
        } else {
            EXPECT_FALSE(rotulo);
            // the company's name moves up into the label's place
            EXPECT_NEAR(empresa->rect.top(), topoRotulo, kTol);
        }
    }
}

// The conditions print when the deciding approval level says so and the
// company has conditions: the order's family and group special levels (the
// lowest of them) decide, otherwise the company's levels.
TEST_F(RelatorioOrdemCompraTest, CondicoesGeraisPelasAlcadas)
{
    struct Caso {
        const char* nome;
        int alcada;          // the company's level prints (-1: no level)
        // One entry for each special level, separated by semicolons. In "1,1,1;1,2,0" group 1/1
        // prints the conditions and group 1/2 does not, and the expected result is that they do
        // not print.
        const char* especiais; // special levels: "familia,grupo,imprime;..."
        bool condicoes;
        bool imprime;
    };
    // The order holds materials of groups 1/1 and 1/2. An entry for either replaces the company's
    // level, in both directions; an entry for family 2 matches nothing in the order, so the
    // company's level decides again. A level that prints is still not enough when the company has
    // no conditions.
    const Caso casos[] = {
        {"sem alçadas", -1, "", true, false},
        {"alçada imprime", 1, "", true, true},
        {"alçada imprime sem condições", 1, "", false, false},
        {"alçada não imprime", 0, "", true, false},
        {"especial imprime vence alçada", 0, "1,1,1", true, true},
        {"especial não imprime vence alçada", 1, "1,1,0", true, false},
        {"a especial mais baixa decide", 1, "1,1,1;1,2,0", true, false},
        {"especial de outro grupo não conta", 1, "2,1,0", true, true},
    };
    // Without a second group in the order, the entry "1,2,0" would match no item and the case of
    // two competing special levels would test nothing. The row comes after SetUp's update, so it
    // brings its own approval. It stays for all cases, as the loop clears only levels and
    // conditions.
    db.exec(QStringLiteral("insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra,"
                           " codigo_material, quantidade, valor_unitario, valor_total, aprovado)"
                           " values (5013, 2024, 501, 102, 1, 1, 1, 1)")); // group 1/2 besides 1/1
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts with no levels and no conditions, so none inherits the rows of the one
        // before.
        db.exec(QStringLiteral("delete from korva_mat.alcada; delete from korva_mat.alcada_especial;"
                               " delete from korva_mat.condicoes_compra;"));
        if (c.alcada >= 0)
            db.exec(QStringLiteral("insert into korva_mat.alcada (sequencial_alcada, codigo_empresa, imprime) values (1, 1, %1)")
                        .arg(c.alcada));
        // Skipping empty parts makes an empty string insert no row at all. Each remaining part,
        // such as "1,1,0", goes into the statement as three separate values: family, group and
        // whether it prints.
        for (const QString& e : QString::fromLatin1(c.especiais).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            db.exec(QStringLiteral("insert into korva_mat.alcada_especial (codigo_empresa, codigo_familia, codigo_grupo,"
                                   " imprime_condicoes) values (1, %1)")
                        .arg(e));
        // Condition 2 is inserted before condition 1, so the expected memo, which starts with 1,
        // shows that the report sorts them by number.
        if (c.condicoes)
            db.exec(QStringLiteral("insert into korva_mat.condicoes_compra values (1, 2, 'Nota fiscal com o número da ordem'),"
                                   " (1, 1, 'Entrega no prazo combinado')"));
        const report::PageModel m = relatorio(501);
        ASSERT_EQ(m.pageCount(), 1);
        const report::Page& p = m.pages[0];
        EXPECT_EQ(p.findText(QStringLiteral("Condicões Gerais de Compra:")) != nullptr, c.imprime);
        const report::PlacedItem* memo = p.find(QStringLiteral("Memo_Condicoes"));
        EXPECT_EQ(memo != nullptr, c.imprime);
        // The lines are compared only when the memo exists and was expected; a wrong presence or
        // absence has already been reported by the check above.
        if (memo && c.imprime) {
            EXPECT_EQ(memo->lines, (QStringList{QStringLiteral("1 - Entrega no prazo combinado"),
                                                QStringLiteral("2 - Nota fiscal com o número da ordem")}));
        }
    }
}

TEST_F(RelatorioOrdemCompraTest, GradeDeTamanhosSoComCompraEmGrade)
{
    db.exec(QStringLiteral("update korva.config_korva set compra_grade = 1"));
    report::PageModel m = relatorio(503);
    ASSERT_EQ(m.pageCount(), 1);
    const report::Page& p = m.pages[0];
    // Items by material: 100 (no grid rows) then 104 with its grid.
    EXPECT_EQ(textos(p, QStringLiteral("CODIGO_MATERIAL")), (QStringList{QStringLiteral("100"), QStringLiteral("104")}));
    // One row of size titles serves both grid rows of material 104.
    ASSERT_EQ(p.findAll(QStringLiteral("lb_T1")).size(), 1u);
    QStringList titulos;
    // A size title that was not placed reads as an empty string here, which is why the fourth
    // entry is expected empty. That alone cannot tell a blank title from a missing one; the loop
    // over columns 4 to 15 does.
    for (int i = 1; i <= 15; ++i) titulos << textos(p, QStringLiteral("lb_T%1").arg(i)).value(0);
    EXPECT_EQ(titulos.mid(0, 4), (QStringList{QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"), QString()}));
    EXPECT_EQ(textos(p, QStringLiteral("T1")), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(textos(p, QStringLiteral("T2")), (QStringList{QStringLiteral("4"), QStringLiteral("1")}));
    // the columns without a size print nothing, not even their titles
    for (int i = 4; i <= 15; ++i) {
        EXPECT_TRUE(textos(p, QStringLiteral("T%1").arg(i)).isEmpty()) << i;
        EXPECT_TRUE(textos(p, QStringLiteral("lb_T%1").arg(i)).isEmpty()) << i;
    }
    // In the first row 2 of P and 4 of M already make up the 6.
    EXPECT_EQ(textos(p, QStringLiteral("Grade_QUANTIDADE")), (QStringList{QStringLiteral("6"), QStringLiteral("3")}));
    // A grid row with more than one destination lists them joined by a comma.
    EXPECT_EQ(textos(p, QStringLiteral("Grade_DESTINO")), (QStringList{QStringLiteral("1"), QStringLiteral("1,2")}));
    // The second row has no complement, yet its item is placed with an empty text, unlike the
    // unused size columns, which place nothing.
    EXPECT_EQ(textos(p, QStringLiteral("Grade_COMPLEMENTO")), (QStringList{QStringLiteral("Logo na frente"), QString()}));
    EXPECT_EQ(textos(p, QStringLiteral("Grade_VALOR_UNITARIO")), (QStringList{QStringLiteral("15,00"), QStringLiteral("15,00")}));
    // The grid stands under its item's line, its size titles over its columns.
    const auto itens = p.findAll(QStringLiteral("CODIGO_MATERIAL"));
    const report::PlacedItem* t1 = p.find(QStringLiteral("lb_T1"));
    const auto linhas = p.findAll(QStringLiteral("T1"));
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_GT(t1->rect.top(), itens[1]->rect.bottom() - kTol);
    EXPECT_GT(linhas[0]->rect.top(), t1->rect.bottom() - kTol);
    EXPECT_NEAR(linhas[0]->rect.left(), t1->rect.left(), kTol);
    EXPECT_EQ(textos(p, QStringLiteral("TIPO_FRETE")), QStringList{QStringLiteral("CIF")});
    report::writePdf(m, pasta.filePath(QStringLiteral("grade.pdf")));
    guarda(pasta.filePath(QStringLiteral("grade.pdf")), QStringLiteral("ordem_relatorio_grade.pdf"));

    // With grid purchasing off, no size grid prints.
    db.exec(QStringLiteral("update korva.config_korva set compra_grade = 0"));
    // Replaces the model that p refers into, so from here on the pages are read through m and not
    // through p.
    m = relatorio(503);
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_TRUE(m.pages[0].findAll(QStringLiteral("lb_T1")).empty());
    EXPECT_TRUE(m.pages[0].findAll(QStringLiteral("Grade_DESTINO")).empty());
}

TEST_F(RelatorioOrdemCompraTest, LinhasNumeradasEmSequencia)
{
    const report::PageModel m = relatorio(502);
    ASSERT_GE(m.pageCount(), 1);
    QStringList sq;
    // The numbers of all pages are strung together, so the check covers the page break too:
    // numbering must go on across it and not restart.
    for (const report::Page& p : m.pages) sq << textos(p, QStringLiteral("lb_SQ"));
    ASSERT_EQ(sq.size(), 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sq[i], QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    // A second layout numbers from 01 again.
    TF_Relatorio_Ordem_Compra_Direta_Grade f;
    // Built by hand, not with relatorio(), because the same form has to be laid out twice.
    f.Q_Ordem_Compra.ParamByName(QStringLiteral("ANO")).SetValue(2024);
    f.Q_Ordem_Compra.ParamByName(QStringLiteral("NUMERO")).SetValue(501);
    f.Q_Ordem_Compra.Open();
    f.Prepara();
    // Order 501 has two items, so a counter kept from the first layout would start this one at 03.
    const report::PageModel again = f.Prepara();
    EXPECT_EQ(textos(again.pages.at(0), QStringLiteral("lb_SQ")).value(0), QStringLiteral("01"));
}

// A product name longer than its column wraps at words and its line grows,
// pushing the next item down; a name that fits keeps the one-line height.
TEST_F(RelatorioOrdemCompraTest, NomeLongoDoProdutoQuebraEmPalavrasEALinhaCresce)
{
    const QString nome = QStringLiteral("Caixa de papelão ondulado parede dupla 60 x 40 x 20 cm para cortes bovinos resfriados");
    // The update returns a row so that it can go through scalar(), which takes the name as a bound
    // parameter.
    db.scalar(QStringLiteral("update korva_mat.material set nome = $1 where codigo_material = 100 returning 1"), {nome});
    // With this setting the name expected on the item line is the one just stored in the
    // material's record.
    db.exec(QStringLiteral("update korva.config_korva set descricao_material_compra = 'M'"));
    const report::PageModel m = relatorio(501);
    ASSERT_EQ(m.pageCount(), 1);
    const report::Page& p = m.pages[0];
    const auto nomes = p.findAll(QStringLiteral("NOME_PRODUTO"));
    const auto sq = p.findAll(QStringLiteral("lb_SQ"));
    ASSERT_EQ(nomes.size(), 2u);
    ASSERT_EQ(sq.size(), 2u);
    const report::PlacedItem& longo = *nomes[0];
    ASSERT_GE(longo.lines.size(), 2) << longo.lines.join(QLatin1Char('|')).toStdString();
    // Joining the lines with single spaces restores the name only if each break fell on a space
    // and no word was split or dropped.
    EXPECT_EQ(longo.lines.join(QLatin1Char(' ')), nome); // every word whole, none left out
    EXPECT_FALSE(longo.clip);
    // The next item has to start below the last wrapped line: with two lines, at least two line
    // heights under the top of the name.
    EXPECT_GT(sq[1]->rect.top(), longo.rect.top() + longo.lines.size() * longo.lineHeight - 1e-6);
    EXPECT_EQ(nomes[1]->lines, QStringList{QStringLiteral("Caixa master")});
}

TEST_F(RelatorioOrdemCompraTest, NadaImprimeSemItensAprovadosOuLocalDeEntrega)
{
    // Two separate reasons for an empty report: 502 loses the approval of its items, 503 keeps it
    // but loses its delivery place. Order 501 is left as it was and shows that the layout still
    // works.
    db.exec(QStringLiteral("update korva_mat.item_compra set aprovado = null where numero_ordem_compra = 502;"
                           "update korva_mat.ordem_compra set sequencial_local_entrega = null where numero_ordem_compra = 503"));
    EXPECT_TRUE(relatorio(502).isEmpty());
    EXPECT_TRUE(relatorio(503).isEmpty());
    EXPECT_EQ(relatorio(501).pageCount(), 1);
}

} // namespace

namespace {

// One IPI whatever the print style, and a summary of the order as stored: the
// items' values summed, the order's own discounts, the freight and its value.
TEST_F(RelatorioOrdemCompraTest, OMesmoIpiNosDoisEstilosEUmResumoQueFecha)
{
    // 25,00 + 34,65 stored for the items, 2,5 % and 1 % off, 45,90 of freight.
    db.exec(QStringLiteral("update korva_mat.ordem_compra set valor_total = 103.48 where numero_ordem_compra = 501"));
    // Laid out while no style is set; p and the figures read from it stay valid after the style
    // changes below, because m is kept to the end.
    const report::PageModel m = relatorio(501);
    ASSERT_EQ(m.pageCount(), 1);
    const report::Page& p = m.pages[0];
    const QString ipiRelatorio = textos(p, QStringLiteral("lb_Ipi")).value(0);
    EXPECT_EQ(ipiRelatorio, QStringLiteral("5,50"));

    estilo("METODO_A");
    std::vector<report::TextPage> paginas;
    // The listener is how the test sees the text pages; the call returns the one it replaces,
    // which is kept to be put back.
    const auto anterior = report::TextPrinter::setJobListener([&](const report::TextPrinter& job) { paginas = job.pages(); });
    purchasing::TF_Compra_Direta* tela = abreTela();
    ASSERT_TRUE(tela);
    imprime(tela, 2024, 501);
    // The listener above writes into a local vector, so it must not remain installed once the test
    // ends.
    report::TextPrinter::setJobListener(anterior);
    ASSERT_FALSE(paginas.empty());
    QString linhaIpi;
    for (const QString& l : paginas[0].lines())
        if (l.contains(QStringLiteral("Valor IPI:"))) linhaIpi = l;
    // The amount is right-aligned in 12 columns: 8 spaces and the 4 characters of 5,50. A longer
    // amount would need fewer spaces here.
    EXPECT_TRUE(linhaIpi.endsWith(QStringLiteral("Valor IPI:") + QString(8, QLatin1Char(' ')) + ipiRelatorio))
        << linhaIpi.toStdString();

    // The summary: 25,00 + 34,65 of items, 2,5 % and 1 % off, 45,90 of freight: 103,48,
    // and no balancing figure of its own.
    EXPECT_EQ(textos(p, QStringLiteral("lb_TotalItens")), QStringList{QStringLiteral("59,65")});
    // Only the discounts in use appear here, while the header lists all six, zeros included.
    EXPECT_EQ(textos(p, QStringLiteral("lb_DescontoOrdem")), QStringList{QStringLiteral("2,50% + 1,00%")});
    // Already contained in the item values, so it is shown for information and not taken off the
    // total again.
    EXPECT_EQ(textos(p, QStringLiteral("lb_Desconto")), QStringList{QStringLiteral("7,50")});
    EXPECT_EQ(textos(p, QStringLiteral("FRETE")), QStringList{QStringLiteral("45,90")});
    // The discounts apply one after the other: 59,65 x 0,975 x 0,99 = 57,58, and with 45,90 of
    // freight 103,48. Added up to 3,5 % they would give 103,46.
    EXPECT_EQ(textos(p, QStringLiteral("VALOR_ORDEM")), QStringList{QStringLiteral("103,48")});
    for (const char* rotulo : {"Total dos Itens:", "(-) Desc. Ordem:", "(+) Frete:", "Total:", "IPI nos Itens:",
                               "Desc. nos Itens:"})
        EXPECT_TRUE(p.findText(QString::fromUtf8(rotulo))) << rotulo;
}

} // namespace
