// The purchasing screen's supplier materials and material details, through
// their buttons and controls on a real database: a supplier material added,
// changed and removed reaches the screen's list; the details' figures match
// a small movement history computed by hand.
#include "tests/purchasing/CompraDiretaFixture.h"

#include "framework/PesquisaGlobal.h"
#include "platform/core/Format.h"
#include "purchasing/CompraDiretaDetalhes.h"
#include "purchasing/CompraDiretaMaterialFornecedor.h"

#include <QDir>
#include <QHeaderView>
#include <ostream>

using namespace korva;
using namespace korva::purchasing;
using korva::platform::ui::ModalDriver;
namespace ui = korva::platform::ui;

namespace {

// Material 100, by hand (m1..m3 the three months before the current one):
//   4 months back: purchase 25 for 300 (warehouse 1)
//   m1 day 5:     purchase 10 for 100 (warehouse 1)
//   m2 day 10:    sale 18 (warehouse 1)
//   m3 day 3:     purchase 5 for 80 (warehouse 2)
//   m3 day 20:    consumption 12 (warehouse 1)
// entries 10 / 0 / 5 (average 5), exits 0 / 18 / 12; cost 480 / 40 = 12;
// stock 5 + 5 = 10; consumption (18 + 12) / 3 = 10, turnover 20, suggestion 10.
// Its unit product costs 15 in table 1 (14 in table 2, 170 for the box of
// 12): margin (15 - 12) x 100 / 12 = 25. Material 101 has no entries and
// costs 12.50: cost 0 divides as 1, margin 1250.
const char* const CatalogoDetalhes =
    "select setval('korva_mat.sq_material_fornecedor', 100);"
    "insert into korva_mat.almoxarifado values (2, 'Filial', 1, 1), (3, 'Sem movimento', 1, 1);"
    "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
    " codigo_marca, codigo_identificacao, codigo_almoxarifado, forma_compra) values"
    " (104, 'Fita adesiva transparente', 'UN', 1, 1, 1, 1, 1, 'DI'),"
    " (105, 'Fita crepe', 'UN', 1, 1, 1, 1, 1, 'CO');"
    "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
    " codigo_tipo_movimentacao, data_saldo, quantidade, valor) values"
    " (1, 1, 100, 1, date_trunc('month', current_date) - interval '4 months' + interval '9 days', 25, 300),"
    " (1, 1, 100, 1, date_trunc('month', current_date) - interval '3 months' + interval '4 days', 10, 100),"
    " (1, 1, 100, 2, date_trunc('month', current_date) - interval '2 months' + interval '9 days', 18, 0),"
    " (1, 2, 100, 1, date_trunc('month', current_date) - interval '1 month' + interval '2 days', 5, 80),"
    " (1, 1, 100, 3, date_trunc('month', current_date) - interval '1 month' + interval '19 days', 12, 0);"
    "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
    " codigo_unidade_medida, quantidade_caixa) values"
    " (1, '100-CX', 'Caixa 40x30 fardo 12', 100, 'CX', 12), (2, '100-UN', 'Caixa 40x30', 100, 'UN', 1),"
    " (3, '101-UN', 'Caixa master', 101, 'UN', 1);"
    "insert into korva_ven.tabela_preco values (1, '1', 'Tabela padrão', 1, 0), (2, '2', 'Atacado', 1, 0);"
    "insert into korva_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco) values"
    " (1, 1, 170), (1, 2, 15), (2, 2, 14), (1, 3, 12.5);";

// Puts the hand-computed catalogue on top of the base fixture's data and adds helpers that turn
// grids, panels and bound texts into plain strings. The tests can then compare a whole list or a
// whole group of figures in one expectation, and a failure prints both sides.
class DetalhesTest : public test::CompraDiretaFixture {
protected:
    // The base set-up has to run first: the catalogue gives movements and sales products to
    // materials 100 and 101, which it does not insert itself.
    void SetUp() override
    {
        CompraDiretaFixture::SetUp();
        // The literal holds accented text such as "Tabela padrão", so it is decoded as UTF-8;
        // Latin-1 would store garbled names.
        db.exec(QString::fromUtf8(CatalogoDetalhes));
    }
    // Does nothing unless KORVA_SCREENSHOTS names a directory, so a normal run writes no images.
    // The directory must already exist, since saving an image does not create it, and a failed
    // save does not fail the test.
    void screenshot(QWidget* w, const char* nome)
    {
        const QString dir = qEnvironmentVariable("KORVA_SCREENSHOTS");
        if (!dir.isEmpty()) w->grab().toImage().save(QDir(dir).filePath(QString::fromLatin1(nome)));
    }
    // Reads column 1, the material name, of each row in the order the grid's model gives it.
    // Comparing the result with a list therefore checks the sort order as well as the contents.
    static QStringList nomesNaGrade(const ui::DBGrid* grade)
    {
        QStringList nomes;
        auto* m = grade->model();
        for (int r = 0; r < m->rowCount(); ++r) nomes << m->index(r, 1).data().toString();
        return nomes;
    }
    // The caption is read from a child label found by its object name. A panel without that label
    // gives an empty string, so the comparison with a month fails instead of the test crashing on
    // a null pointer.
    static QString painel(const ui::Panel* p)
    {
        const auto* l = p->findChild<QLabel*>(QStringLiteral("_caption"));
        return l ? l->text() : QString();
    }
    // A field without a control gives a marker text that holds the field's name. It equals no
    // expected figure, so the failure message itself tells which control is missing.
    static QString texto(const TF_Compra_Direta_Detalhes& d, const char* campo)
    {
        const ui::DBText* t = d.Texto(QString::fromLatin1(campo));
        return t ? t->text() : QStringLiteral("<sem controle %1>").arg(QString::fromLatin1(campo));
    }
};

// ---------------------------------------------------------------------------
// Supplier materials

TEST_F(DetalhesTest, FornecimentoAddsASupplierMaterialThatTheListThenOffers)
{
    // Three modal forms open one from another: the supplier's list, the detail of a new row and
    // the material search. Each handler is queued before the click or key that opens its form,
    // because that call returns only once the form has closed; queued later, the handler would
    // come too late to drive it.
    TF_Compra_Direta* tela = abreTela();
    ASSERT_NE(tela, nullptr);
    informaFornecedor(tela, 10);
    ASSERT_EQ(materiais(tela), (QList<qint64>{100, 101, 102}));

    // The handlers set these flags. Without them, a form that never opened would leave its
    // expectations unrun and the test could still pass.
    bool janelaVista = false, detalheVisto = false, pesquisaVista = false;
    ModalDriver::push([&](ui::Form& f) {
        auto& janela = dynamic_cast<TF_Compra_Direta_Material_Fornecedor&>(f);
        janelaVista = true;
        EXPECT_EQ(janela.Caption(), QStringLiteral("Materiais por Fornecedor"));
        // The supplier's own rows only, by name.
        EXPECT_EQ(nomesNaGrade(janela.DBGrid2), (QStringList{QStringLiteral("Caixa de papelão 40x30"),
                                                             QStringLiteral("Caixa master"),
                                                             QStringLiteral("Filme stretch")}));
        // Queued from inside the list's handler, so it waits for the form that B_Adiciona opens
        // further down.
        ModalDriver::push([&](ui::Form& d) {
            auto& detalhe = dynamic_cast<TF_Compra_Direta_Material_Fornecedor_Detalhe&>(d);
            detalheVisto = true;
            EXPECT_EQ(detalhe.Caption(), QStringLiteral("Detalhes "));
            EXPECT_EQ(detalhe.ActiveControl(), detalhe.DBEdit1) << "the material code is the first field";
            // F3 in the code: the search offers direct-purchase materials only.
            ModalDriver::push([&](ui::Form& p) {
                auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobal&>(p);
                pesquisaVista = true;
                test::typeInto(pesquisa.Word_Search, QStringLiteral("fita"));
                pesquisa.B_Pesquisa->Click();
                // The catalogue has two names with "fita": 104, bought as 'DI', and 105, bought as
                // 'CO'. One record, and that one 104, shows that the purchase form filters the
                // search and not just the word.
                ASSERT_EQ(pesquisa.Query.RecordCount(), 1);
                EXPECT_EQ(pesquisa.Query.Fields(1).AsInteger(), 104);
                pesquisa.B_OK->Click();
            });
            // Enter leaves the code and names its material; an unknown code names none.
            for (const auto& [codigo, nome] : {std::pair{"103", "Detergente alcalino"}, std::pair{"999", ""}}) {
                // Enter has moved the focus away by the second pass, so the field is made active
                // again. Its text is selected so that 999 replaces 103 instead of being added to
                // it.
                detalhe.SetActiveControl(detalhe.DBEdit1);
                detalhe.DBEdit1->selectAll();
                test::typeInto(detalhe.DBEdit1, QString::fromLatin1(codigo));
                QTest::keyClick(detalhe.DBEdit1, Qt::Key_Return);
                EXPECT_EQ(detalhe.DBText1->text(), QString::fromUtf8(nome)) << codigo;
                // Holds for the unknown code too: 999 clears the name but does not keep the user
                // in the field.
                EXPECT_NE(detalhe.ActiveControl(), detalhe.DBEdit1);
            }
            // The search handler queued before the loop is still waiting, as neither typed code
            // opens a form; F3 is what uses it. The field still holds 999 here, so finding 104 in
            // it shows that the chosen material replaces what was typed.
            detalhe.SetActiveControl(detalhe.DBEdit1);
            QTest::keyClick(detalhe.DBEdit1, Qt::Key_F3);
            EXPECT_EQ(detalhe.DBEdit1->Text(), QStringLiteral("104"));
            EXPECT_EQ(detalhe.DBText1->text(), QStringLiteral("Fita adesiva transparente"));
            detalhe.SetActiveControl(detalhe.DBEdit2);
            test::typeInto(detalhe.DBEdit2, QStringLiteral("Fita 48mm x 50m"));
            // findText gives -1 when no entry matches. The list shows the unit's description,
            // while the saved row is expected to hold its code, CX.
            const int caixa = detalhe.DBLookupComboBox1->findText(QStringLiteral("Caixa"));
            ASSERT_GE(caixa, 0);
            detalhe.DBLookupComboBox1->setCurrentIndex(caixa);
            // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the
            // signal is sent by hand to stand for the user's choice.
            Q_EMIT detalhe.DBLookupComboBox1->activated(caixa);
            detalhe.SetActiveControl(detalhe.DBEdit3);
            test::typeInto(detalhe.DBEdit3, QStringLiteral("FA-48"));
            detalhe.SetActiveControl(detalhe.DBEdit4);
            test::typeInto(detalhe.DBEdit4, QStringLiteral("Embalagem"));
            screenshot(&detalhe, "material_fornecedor_detalhe.png");
            // The category is saved straight after typing, with no Enter or Tab to leave its
            // field, so the row checked at the end also covers text still being edited. The
            // subcategory is never filled in.
            detalhe.B_Grava->Click();
        });
        janela.B_Adiciona->Click();
        // Click has returned, so the detail form is closed and the grid must already show the new
        // row without the list being reopened.
        EXPECT_TRUE(nomesNaGrade(janela.DBGrid2).contains(QStringLiteral("Fita adesiva transparente")));
        screenshot(&janela, "material_fornecedor.png");
        janela.B_Sair->Click();
    });
    tela->b_fornecimento->Click();
    EXPECT_TRUE(janelaVista && detalheVisto && pesquisaVista);
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();

    // The catalogue sets the sequence to 100, so a key above 100 shows that it was drawn from the
    // sequence. The subcategory needs its coalesce because concat_ws skips nulls, and a missing
    // value would otherwise drop out of the text unnoticed.
    const QVariant linha = db.scalar(QStringLiteral(
        "select concat_ws('|', sequencial_material_fornecedor > 100, codigo_fornecedor, descricao, codigo_unidade_medida,"
        " codigo_material_fornecedor, categoria, coalesce(subcategoria, '-'))"
        "  from korva_mat.material_fornecedor where codigo_material = 104"));
    EXPECT_EQ(linha.toString(), QStringLiteral("t|10|Fita 48mm x 50m|CX|FA-48|Embalagem|-"));
    // The screen reloaded its list: the new material is offered at once.
    EXPECT_EQ(materiais(tela), (QList<qint64>{100, 101, 102, 104}));
}

// Changes one row and deletes another in the same visit to the list, then compares the whole
// table, so that a change to a neighbouring row or to another supplier's row would show.
TEST_F(DetalhesTest, ModifyAndDeleteTouchOnlyTheRowUnderTheCursor)
{
    TF_Compra_Direta* tela = abreTela();
    ASSERT_NE(tela, nullptr);
    informaFornecedor(tela, 10);

    ModalDriver::push([&](ui::Form& f) {
        auto& janela = dynamic_cast<TF_Compra_Direta_Material_Fornecedor&>(f);
        auto& q = janela.Q_Fornecedor_Material;
        // Enter on the grid modifies the current row: "Caixa master".
        ASSERT_TRUE(q.Locate(QStringLiteral("CODIGO_MATERIAL"), 101));
        // Queued before the Enter key below, which opens the detail form for the current row and
        // returns when it is closed.
        ModalDriver::push([&](ui::Form& d) {
            auto& detalhe = dynamic_cast<TF_Compra_Direta_Material_Fornecedor_Detalhe&>(d);
            EXPECT_EQ(detalhe.DBText1->text(), QStringLiteral("Caixa master"));
            detalhe.SetActiveControl(detalhe.DBEdit2);
            test::typeInto(detalhe.DBEdit2, QStringLiteral("Caixa master reforçada"));
            detalhe.B_Grava->Click();
        });
        janela.DBGrid2->setFocus();
        QTest::keyClick(janela.DBGrid2, Qt::Key_Return);
        // Ctrl+Del deletes "Filme stretch" after the question.
        ASSERT_TRUE(q.Locate(QStringLiteral("CODIGO_MATERIAL"), 102));
        // The answer must be waiting before Ctrl+Del is sent, since the question is asked while
        // that key is handled. The cursor was placed again by material code, so the deletion does
        // not depend on where the edit left it.
        dialogs.push(ui::mrYes);
        // The detail form was the active window until it closed. Qt gives a widget keyboard focus
        // only in the active window, so the list is activated before its grid takes the focus.
        QApplication::setActiveWindow(&janela);
        janela.DBGrid2->setFocus();
        QTest::keyClick(janela.DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
        janela.B_Sair->Click();
    });
    tela->b_fornecimento->Click();
    // Exactly one question in the whole visit: the modification asks nothing.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja excluir registro?")});

    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(codigo_fornecedor || ':' || codigo_material || ':'"
                                       " || coalesce(descricao, ''), ',' order by sequencial_material_fornecedor)"
                                       "  from korva_mat.material_fornecedor"))
                  .toString(),
              QStringLiteral("10:100:,10:101:Caixa master reforçada,11:103:,13:100:,12:100:,14:103:"));
    // Material 102 is gone from the purchasing screen's list too, while 101 stays there with its
    // changed description.
    EXPECT_EQ(materiais(tela), (QList<qint64>{100, 101}));
}

// ---------------------------------------------------------------------------
// Material details

TEST_F(DetalhesTest, SellingPriceAndStockByWarehouseRoutines)
{
    // Adds a material sold only by the box, 30 / 6 = 5 a unit, and two movements the stock routine
    // must leave out. If company or date were ignored, warehouse 9 would appear with 7 and
    // warehouse 2 would show 5 + 3 = 8. Warehouse 1 holds 25 + 10 - 18 - 12 = 5; warehouse 3 has
    // no movement and is not expected in the result.
    db.exec(QStringLiteral(
        "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
        " codigo_unidade_medida, quantidade_caixa) values (4, '102-CX', 'Filme caixa 6', 102, 'CX', 6);"
        "insert into korva_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco) values (1, 4, 30);"
        "insert into korva_fis.empresa (codigo_empresa, razao_social) values (2, 'Outra');"
        "insert into korva_mat.almoxarifado values (9, 'Outra empresa', 2, 1);"
        "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
        " codigo_tipo_movimentacao, data_saldo, quantidade, valor) values"
        " (2, 9, 100, 1, current_date - 1, 7, 0), (1, 2, 100, 1, current_date + 1, 3, 0);"));
    // The first case tells the two products of material 100 apart: the unit product gives 15,
    // while the box would give 170 / 12, about 14.17. Where no price can be found the routine is
    // expected to give 0, not null.
    struct Caso {
        int material, tabela;
        double preco;
    } casos[] = {
        {100, 1, 15},  // the unit product, not the box of 12
        {100, 2, 14},  // the table asked for
        {102, 1, 5},   // only a box of 6 for 30: one unit
        {101, 2, 0},   // no price in that table
        {103, 1, 0},   // no sales product
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select pkg_ordem_compra.preco_venda($1, $2)"), {c.material, c.tabela})
                             .toDouble(),
                         c.preco)
            << c.material << " " << c.tabela;
    // Another company's warehouse and tomorrow's entry stay out.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(codigo_almoxarifado || '=' || estoque::numeric(10, 0), ','"
                                       " order by codigo_almoxarifado)"
                                       "  from korva_mat.estoque_almoxarifado(100, current_date, 1)"))
                  .toString(),
              QStringLiteral("1=5,2=5"));
}

// Opens the details from two rows of the list, one with a full history and one without entries,
// and compares each figure as the text on the screen, so rounding and number format are checked
// along with the arithmetic.
TEST_F(DetalhesTest, DetailsShowTheFiguresOfTheMaterialUnderTheCursor)
{
    TF_Compra_Direta* tela = abreTela();
    ASSERT_NE(tela, nullptr);
    informaFornecedor(tela, 10);
    ASSERT_EQ(materiais(tela), (QList<qint64>{100, 101, 102}));
    // The catalogue dates its movements relative to the current month, so the month captions and
    // the last entry date are worked out from today as well. mes1 is the oldest of the three
    // months and mes3 the latest.
    const MesesConsumo m = CalculaMesesConsumo(QDate::currentDate());
    // Pads the month to two digits, so month 3 of 2030 gives "03/2030".
    const auto mesAno = [](int numero, int ano) { return QStringLiteral("%1/%2").arg(numero, 2, 10, QLatin1Char('0')).arg(ano); };

    // Months are shown as whole quantities and averages with two decimals. For material 100 the
    // purchase of 25 lies outside the three months: it counts in the stock, 25 + 10 + 5 - 18 - 12
    // = 10, but not in the average entry, (10 + 0 + 5) / 3 = 5. Its last entry is the one of day 3
    // in the latest month, made in warehouse 2. Material 101 expects an empty entry date, yet
    // still a line for warehouse 1 with zero stock.
    struct Caso {
        int linha; // of the material grid
        const char* nome;
        QStringList valores; // custo, venda, margem, última entrada
        QStringList entradas, saidas; // three months and the average
        QStringList lista;            // estoque, giro, sugestão
        QStringList almoxarifados;    // "code description stock"
    } casos[] = {
        {0, "Caixa de papelão 40x30",
         {QStringLiteral("12,00"), QStringLiteral("15,00"), QStringLiteral("25,00"),
          QDate(m.ano3, m.mes3, 3).toString(QStringLiteral("dd/MM/yyyy"))},
         {"10", "0", "5", "5,00"}, {"0", "18", "12", "10,00"}, {"10,00", "20,00", "10,00"},
         {"1 Central 5,00", "2 Filial 5,00"}},
        {1, "Caixa master", {"0,00", "12,50", "1.250,00", ""}, {"0", "0", "0", "0,00"}, {"0", "0", "0", "0,00"},
         {"0,00", "0,00", "0,00"}, {"1 Central 0,00"}},
    };
    for (const Caso& c : casos) {
        // A double click on the list's row opens the details of that row.
        const QModelIndex celula = tela->GrdMateriais->model()->index(c.linha, 1);
        // visualRect answers in viewport coordinates, which is why the mouse events go to the
        // viewport and not to the grid itself.
        const QRect r = tela->GrdMateriais->visualRect(celula);
        // A plain click first puts the cursor on the row, before the handler is queued. The double
        // click then has to open that row, and the caption and figures show whether it did.
        QTest::mouseClick(tela->GrdMateriais->viewport(), Qt::LeftButton, {}, r.center());
        // Declared inside the loop, so each case must open its own form; a flag kept from the
        // first case would hide a second double click that did nothing.
        bool visto = false;
        ModalDriver::push([&](ui::Form& f) {
            auto& d = dynamic_cast<TF_Compra_Direta_Detalhes&>(f);
            visto = true;
            EXPECT_EQ(d.Caption(), QStringLiteral("Detalhes Material ") + QString::fromUtf8(c.nome));
            EXPECT_EQ(painel(d.Panel1), mesAno(m.mes1, m.ano1));
            EXPECT_EQ(painel(d.Panel2), mesAno(m.mes2, m.ano2));
            EXPECT_EQ(painel(d.Panel3), mesAno(m.mes3, m.ano3));
            EXPECT_EQ((QStringList{texto(d, "PRECO_CUSTO"), texto(d, "PRECO_VENDA"), texto(d, "MARGEM_LUCRO"),
                                   texto(d, "ULTIMA_ENTRADA")}),
                      c.valores);
            EXPECT_EQ((QStringList{texto(d, "ENTRADA_PRIMEIRO_MES"), texto(d, "ENTRADA_SEGUNDO_MES"),
                                   texto(d, "ENTRADA_TERCEIRO_MES"), texto(d, "MEDIA_ENTRADA")}),
                      c.entradas);
            EXPECT_EQ((QStringList{texto(d, "SAIDA_PRIMEIRO_MES"), texto(d, "SAIDA_SEGUNDO_MES"),
                                   texto(d, "SAIDA_TERCEIRO_MES"), texto(d, "MEDIA_CONSUMO")}),
                      c.saidas);
            EXPECT_EQ((QStringList{texto(d, "ESTOQUE_ATUAL"), texto(d, "GIRO"), texto(d, "SUGESTAO_COMPRA")}), c.lista);
            // Each row is joined into one text, so code, description, stock and row order are
            // compared together, and a surplus or missing warehouse fails too.
            QStringList almox;
            auto* g = d.DBGrid1->model();
            for (int row = 0; row < g->rowCount(); ++row)
                almox << QStringLiteral("%1 %2 %3").arg(g->index(row, 0).data().toString(),
                                                        g->index(row, 1).data().toString(),
                                                        g->index(row, 2).data().toString());
            EXPECT_EQ(almox, c.almoxarifados);
            if (c.linha == 0) screenshot(&d, "detalhes_material.png");
            d.B_Sair->Click();
        });
        QTest::mouseDClick(tela->GrdMateriais->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_TRUE(visto) << c.nome;
    }
    // Checked after both cases: neither the full history nor the material without entries may
    // raise a message.
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
}

} // namespace
