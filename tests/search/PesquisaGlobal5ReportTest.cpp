// The multi-selection search driven through its controls on a real database.
#include "tests/search/SearchFixture.h"

using namespace korva;
using namespace korva::test;

namespace {

// Gives each test a fresh dialog and helpers to set it up, tick rows and read the ticks. A test
// sets parametrosPesquisa, queues a function with ModalDriver::push() to act on the dialog once it
// shows, and then calls Open(), which returns only when the dialog is done; the queueing must
// therefore come first.
class PesquisaGlobal5ReportTest : public SearchFixture {
protected:
    void SetUp() override
    {
        // The override replaces the base version, so that one has to be called by hand, before the
        // dialog is created.
        SearchFixture::SetUp();
        dlg = create<TF_PesquisaGlobal5Report>();
    }

    // SEL first, the active flag last, as the dialog expects them.
    void multipla()
    {
        // The constant 0 starts every row unticked, and no table column stands behind it. Open()
        // resets the parameters, so this has to be called again before each search.
        dlg->parametrosPesquisa.Sql = QStringLiteral("select 0 as sel, codigo, nome, ativo from korva.pesquisa_teste order by codigo");
        dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    }

    void clicaMarca(int row)
    {
        // Rows and columns of the grid count from 0, and the ticks are in column 0. The click goes
        // to the viewport because that is the widget showing the cells.
        QTest::mouseClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {}, centroDaCelula(dlg->DBGrid1, row, 0));
    }

    QStringList marcados() const
    {
        // Pairs the two columns row by row and keeps the codes whose sel reads "1", in grid order.
        // The query must have both a sel and a codigo column.
        QStringList out;
        const QStringList sel = coluna(dlg->Query, QStringLiteral("sel"));
        const QStringList codigos = coluna(dlg->Query, QStringLiteral("codigo"));
        for (int i = 0; i < sel.size(); ++i)
            if (sel[i] == QLatin1String("1")) out << codigos[i];
        return out;
    }

    bool limpo() const
    {
        // True when the parameters are back at their defaults, which the tests expect after every
        // Open(), whether it was accepted, cancelled or failed. A setting left over would
        // otherwise leak into the next search.
        const TParametrosPesquisa& p = dlg->parametrosPesquisa;
        return p.Sql.isEmpty() && p.ResultField == 1 && p.DefaultField == 2 && p.DefaultOperator == 3 && p.nomeCampoAtivo.isEmpty() &&
               p.Style == TF_PesquisaGlobal5::pgWordSearch && !p.utilizaMultiplasSelecao;
    }

    TF_PesquisaGlobal5Report* dlg = nullptr;
};

} // namespace

TEST_F(PesquisaGlobal5ReportTest, TicksAreSetAllClearedInvertedAndReturned)
{
    multipla();
    QStringList titles, all, inverted, clicked;
    int recNo = 0;
    ui::ModalDriver::push([&](ui::Form& f) {
        // Failed checks in here are still counted for the test. Results that are compared after
        // the dialog closes go into the locals captured by reference.
        EXPECT_TRUE(dlg->pnlMultiplasSelecao->isVisible());
        EXPECT_TRUE(dlg->pnlAtivo->isVisible()); // the text names ATIVO
        EXPECT_EQ(f.ActiveControl(), dlg->Word_Search);
        titles = titulos(dlg->DBGrid1);
        EXPECT_EQ(coluna(dlg->Query, QStringLiteral("codigo")), (QStringList{"1", "3", "4", "5", "6", "7", "8"})); // active ones
        dlg->DBGrid1->setFocus();
        // Two steps down reach record 3. Starting away from the first row lets the RecNo check
        // tell a restored position from a mere jump to the top.
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
        QTest::mouseClick(dlg->b_SelecionarTodos, Qt::LeftButton);
        all = marcados();
        recNo = dlg->Query.RecNo();
        // Every row was ticked, so inverting leaves none, and the clicks below start from a clean
        // state.
        QTest::mouseClick(dlg->b_InverterSelecao, Qt::LeftButton);
        inverted = marcados();
        // Among the codes 1, 3, 4, 5, 6, 7, 8, rows 1, 3 and 5 are the codes 3, 5 and 7. The
        // second click on row 5 takes 7 away again.
        clicaMarca(1);
        clicaMarca(3);
        clicaMarca(5);
        clicaMarca(5); // a second click clears it
        clicked = marcados();
        foto(&f, QStringLiteral("PesquisaGlobal5Report"));
        QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
    });
    const std::optional<QStringList> r = dlg->Open();
    ASSERT_TRUE(r.has_value());
    // ResultField is 1 by default and yields codigo, although sel is the first column of the
    // query: the tick column is not counted.
    EXPECT_EQ(*r, (QStringList{"3", "5"}));
    EXPECT_EQ(titles, (QStringList{" ", "codigo", "nome"})); // no SEL caption, no active flag
    EXPECT_EQ(all, (QStringList{"1", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(recNo, 3); // back on the row that was current
    EXPECT_EQ(inverted, QStringList());
    EXPECT_EQ(clicked, (QStringList{"3", "5"}));
    EXPECT_TRUE(limpo());
    EXPECT_FALSE(dlg->Query.Active());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.pesquisa_teste")).toInt(), 9); // nothing written

    // Cleared ticks give an empty list; a double click ticks its row and accepts.
    multipla();
    ui::ModalDriver::push([&](ui::Form&) {
        QTest::mouseClick(dlg->b_SelecionarTodos, Qt::LeftButton);
        QTest::mouseClick(dlg->b_DesmarcarTodos, Qt::LeftButton);
        QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
    });
    // An accepted dialog without ticks gives an empty list, which differs from the nullopt of a
    // cancelled one.
    EXPECT_EQ(dlg->Open(), std::optional<QStringList>(QStringList()));
    multipla();
    dlg->parametrosPesquisa.ResultField = 2;
    ui::ModalDriver::push([&](ui::Form&) {
        clicaMarca(0);
        // Column 2 holds the name, away from the tick column, where a click toggles. Row 2 is
        // codigo 4 because the inactive codigo 2 is filtered out, so the answer is the names of
        // codes 1 and 4.
        const QPoint cell = centroDaCelula(dlg->DBGrid1, 2, 2);
        QTest::mouseClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
    });
    EXPECT_EQ(dlg->Open(), std::optional<QStringList>(QStringList{"Sal grosso", "Gota d'água"}));
}

TEST_F(PesquisaGlobal5ReportTest, TheActivePanelFiltersAndColoursTheRows)
{
    // No sel column and no multi-selection here; naming ATIVO in the text is enough to bring up
    // the active panel.
    dlg->parametrosPesquisa.Sql = QStringLiteral("select codigo, nome, ativo from korva.pesquisa_teste order by codigo");
    dlg->parametrosPesquisa.DefaultOperator = 1; // "Iniciado"
    QStringList both, inactive, afterRefusal;
    ui::RowColors activeRow, inactiveRow;
    QColor highlight;
    ui::ModalDriver::push([&](ui::Form& f) {
        EXPECT_TRUE(dlg->chkAtivos->isChecked());
        EXPECT_FALSE(dlg->chkInativos->isChecked());
        EXPECT_FALSE(dlg->pnlMultiplasSelecao->isVisible());
        EXPECT_EQ(titulos(dlg->DBGrid1), (QStringList{"codigo", "nome"}));
        EXPECT_EQ(dlg->Query.RecordCount(), 7);
        // Only active rows show at first, 7 of them. Ticking this box as well adds the inactive
        // ones, which makes 9.
        QTest::mouseClick(dlg->chkInativos, Qt::LeftButton);
        both = coluna(dlg->Query, QStringLiteral("codigo"));
        activeRow = dlg->DBGrid1->RowColorsAt(0);   // codigo 1
        inactiveRow = dlg->DBGrid1->RowColorsAt(1); // codigo 2
        highlight = dlg->DBGrid1->palette().color(QPalette::Inactive, QPalette::Highlight);
        foto(&f, QStringLiteral("PesquisaGlobal5Report-situacoes"));
        // Leaves only the inactive box ticked, so the codes 2 and 9 remain.
        QTest::mouseClick(dlg->chkAtivos, Qt::LeftButton);
        inactive = coluna(dlg->Query, QStringLiteral("codigo"));
        // This would leave both boxes clear, which the dialog refuses with a message; the rows
        // must stay as they were.
        QTest::mouseClick(dlg->chkInativos, Qt::LeftButton);
        afterRefusal = coluna(dlg->Query, QStringLiteral("codigo"));
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg->Open(), std::nullopt);
    EXPECT_EQ(both.size(), 9);
    EXPECT_EQ(inactive, (QStringList{"2", "9"}));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !")});
    EXPECT_EQ(dialogs.calls().first().type, ui::MsgDlgType::Information);
    EXPECT_EQ(afterRefusal, inactive);
    EXPECT_EQ(activeRow.Text, QColor(Qt::black));
    EXPECT_EQ(inactiveRow.Text, QColor(Qt::red));
    // The mask drops the alpha byte that rgb() puts on top. 6956042 is 0x6A240A with red in the
    // lowest byte, so red 0A, green 24 and blue 6A read 0A246A in Qt's order.
    EXPECT_EQ(highlight.rgb() & 0xFFFFFF, 0x0A246Au); // 6956042 as red, green, blue
    EXPECT_TRUE(limpo());
}

TEST_F(PesquisaGlobal5ReportTest, OneRowIsTheAnswerEvenUnticked)
{
    // At show time: the dialog never appears.
    dlg->parametrosPesquisa.Sql = QStringLiteral("select codigo, nome from korva.pesquisa_teste where codigo = 3");
    // No function is queued, since a single row is returned without any user action.
    EXPECT_EQ(dlg->Open(), std::optional<QStringList>(QStringList{"3"}));

    // After a search, with multi-selection and nothing ticked.
    dlg->parametrosPesquisa.Sql = QStringLiteral("select 0 sel, codigo, nome from korva.pesquisa_teste where codigo in (4, 5)");
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    dlg->parametrosPesquisa.DefaultField = 2;
    ui::ModalDriver::push([&](ui::Form&) {
        EXPECT_EQ(dlg->Query.RecordCount(), 2);
        // The default operator, "Contendo", finds the text inside "Gota d'água". The apostrophe
        // also checks that a quote in the search text does not break the SQL.
        digita(dlg->Word_Search, QStringLiteral("d'á"));
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
    });
    // The search leaves one row, and the dialog closes with it: no tick, no click on OK.
    EXPECT_EQ(dlg->Open(), std::optional<QStringList>(QStringList{"4"}));
    EXPECT_TRUE(limpo());
}

TEST_F(PesquisaGlobal5ReportTest, TenColumnsAtMostAndTheCurrentRowWithoutMultiSelection)
{
    // Eleven columns, one more than the grid shows. The field list still offers all 11, so c11 can
    // be searched but has no grid column.
    dlg->parametrosPesquisa.Sql = QStringLiteral(
        "select codigo, nome, valor, 4 c4, 5 c5, 6 c6, 7 c7, 8 c8, 9 c9, 10 c10, 11 c11 from korva.pesquisa_teste order by codigo");
    dlg->parametrosPesquisa.ResultField = 2;
    QStringList titles;
    ui::ModalDriver::push([&](ui::Form&) {
        titles = titulos(dlg->DBGrid1);
        EXPECT_EQ(dlg->ComboBox1->count(), 11);
        EXPECT_EQ(dlg->ComboBox1->Text(), QStringLiteral("nome"));
        EXPECT_EQ(dlg->ComboBox2->Text(), QStringLiteral("Contendo"));
        EXPECT_FALSE(dlg->pnlAtivo->isVisible());
        // With no ATIVO in the text nothing is filtered, so row 2 is codigo 3 here. ResultField 2
        // makes its name the answer.
        const QPoint cell = centroDaCelula(dlg->DBGrid1, 2, 0);
        QTest::mouseClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
    });
    EXPECT_EQ(dlg->Open(), std::optional<QStringList>(QStringList{"Soda cáustica"}));
    EXPECT_EQ(titles, (QStringList{"codigo", "nome", "valor", "c4", "c5", "c6", "c7", "c8", "c9", "c10"}));
}

TEST_F(PesquisaGlobal5ReportTest, AnyFailureGivesNoListAndNoMessage)
{
    dlg->parametrosPesquisa.Sql = QStringLiteral("select * from korva.nao_existe");
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    // A query that cannot run gives the same nullopt as a cancelled dialog, so the caller cannot
    // tell the two apart by the result.
    EXPECT_EQ(dlg->Open(), std::nullopt);
    EXPECT_TRUE(limpo());

    // ATIVO inside a longer word shows the active panel; with no such column
    // the search at show time fails, silently.
    dlg->parametrosPesquisa.Sql = QStringLiteral("select codigo, nome, 'INATIVOS' as situacao from korva.pesquisa_teste");
    EXPECT_EQ(dlg->Open(), std::nullopt);
    EXPECT_TRUE(limpo());
    // Covers both failures above: neither a message box nor a reported error.
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(dlg->Query.Active());

    // Cancel: no list either, and the parameters are reset.
    dlg->parametrosPesquisa.Sql = QString::fromLatin1(kProdutos);
    ui::ModalDriver::push([&](ui::Form&) {
        EXPECT_FALSE(dlg->pnlAtivo->isVisible());
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    EXPECT_EQ(dlg->Open(), std::nullopt);
    EXPECT_TRUE(limpo());
}
