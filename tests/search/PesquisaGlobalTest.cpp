// The three look-up dialogs driven through their controls on a real database.
#include "tests/search/SearchFixture.h"

using namespace korva;
using namespace korva::test;

namespace {

// Drives TF_PesquisaGlobal5, whose Open takes the whole set-up of a search as arguments. A fresh
// dialog is created per test, so a radio button or operator left over from one test cannot reach
// the next.
class PesquisaGlobal5Test : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        dlg = create<TF_PesquisaGlobal5>();
    }

    enum Caixa { Maiusculas, Minusculas, Identico };

    // Any value other than the first two falls through to RadioIdentico, so a new enumerator needs
    // its own branch here.
    ui::RadioButton* radio(Caixa c) const
    {
        return c == Maiusculas ? dlg->RadioMaiuscula : c == Minusculas ? dlg->RadioMinuscula : dlg->RadioIdentico;
    }

    // One search as the buyer makes it: the codes the grid shows, or the one
    // code returned when a single hit closed the dialog.
    QStringList pesquisa(const QString& campo, int operador, Caixa caixa, const QString& texto, QString* sql = nullptr)
    {
        QStringList hits;
        // Starts as true and is cleared after Enter if the dialog is still visible. A single hit
        // closes the dialog, the callback returns early and the flag stays true.
        bool fechou = true;
        // Queued before Open is called, because Open does not return until the dialog has closed;
        // the controls can be worked from inside this callback alone.
        ui::ModalDriver::push([&](ui::Form&) {
            dlg->ComboBox1->setCurrentIndex(dlg->ComboBox1->findText(campo));
            // Operators are numbered from 1 and the combo box from 0: operator 4 selects index 3,
            // which is "=".
            dlg->ComboBox2->setCurrentIndex(operador - 1);
            QTest::mouseClick(radio(caixa), Qt::LeftButton);
            digita(dlg->Word_Search, texto);
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
            // Copied before the visibility check, so the caller gets the statement even when a
            // single hit has already closed the dialog.
            if (sql) *sql = dlg->Query.SQL().Text();
            if (!dlg->isVisible()) return;
            fechou = false;
            // The rows must be read before Escape, since the query is no longer active once Open
            // has returned.
            hits = coluna(dlg->Query, QStringLiteral("codigo"));
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        // The three numbers are the column returned, the column first offered for searching and
        // the operator first selected. Here 1, 2, 1 mean return "codigo", search "nome", start
        // with "Iniciado". The callback then overrides the last two.
        const QVariant r = dlg->Open(QString::fromLatin1(kProdutos), 1, 2, 1, TF_PesquisaGlobal5::pgWordSearch, QStringLiteral("CODIGO"));
        // The one code is wrapped in a list so that both endings compare alike. Had the dialog
        // closed without a result, the list would hold one empty string and match no expected
        // list, not even an empty one.
        if (fechou) return {r.toString()};
        EXPECT_FALSE(r.isValid());
        return hits;
    }

    TF_PesquisaGlobal5* dlg = nullptr;
};

} // namespace

TEST_F(PesquisaGlobal5Test, EachOperatorAndCaseOptionFindsItsRows)
{
    struct Caso {
        const char* campo;
        int operador; // position in the dialog's list: "Iniciado" first
        Caixa caixa;
        const char* texto;
        QStringList esperados;
    };
    // Expected codes are in "codigo" order, the order pesquisa asks for. The case option decides
    // much: "sal" with operator 3 and Identico finds row 7 alone, as the other names write "Sal",
    // while Maiusculas finds 1, 7, 8 and 9. For "valor" below "2" as text, "10.50" and "1.00"
    // qualify because they begin with "1", but "2.00" does not, being longer than "2".
    const QList<Caso> casos = {
        {"nome", 1, Maiusculas, "sal", {"1", "8", "9"}},
        {"nome", 3, Maiusculas, "abc", {}},
        {"nome", 3, Maiusculas, "Sal", {"1", "7", "8", "9"}},
        {"nome", 2, Minusculas, "FINO", {"8", "9"}},
        {"nome", 1, Identico, "sal", {}},
        {"nome", 3, Identico, "sal", {"7"}},
        {"nome", 4, Maiusculas, "cal virgem", {"2"}},
        {"nome", 4, Identico, "cal virgem", {}},
        {"nome", 5, Maiusculas, "d", {"2"}},
        {"nome", 9, Identico, "Sal grosso", {"2", "3", "4", "5", "6", "7", "8", "9"}},
        // Numbers compare as numbers when identical, as text through a case option.
        {"valor", 7, Identico, "10", {"1", "2", "5", "6"}},
        {"valor", 8, Identico, "50", {"5", "6"}},
        {"valor", 6, Identico, "2", {"7", "8", "9"}},
        {"valor", 5, Maiusculas, "2", {"1", "7"}},
        {"codigo", 3, Maiusculas, "5", {"5"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.operador) + " " + c.texto);
        EXPECT_EQ(pesquisa(QString::fromLatin1(c.campo), c.operador, c.caixa, QString::fromUtf8(c.texto)), c.esperados);
    }
    // Checked once after the loop: a search that ended in an error message fails the test here
    // even if its list happened to match.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PesquisaGlobal5Test, QuotesPercentSignsAndBackslashesAreJustText)
{
    struct Caso {
        int operador;
        const char* texto;
        QStringList esperados;
    };
    // Each wildcard character has a row that would wrongly match if it kept its meaning. A bare
    // "%" would find all nine names instead of row 5, and "sal_" would find row 9 next to row 8.
    // "\\" is a single backslash once compiled.
    const QList<Caso> casos = {
        {3, "d'água", {"4"}},
        {3, "50%", {"5"}},           // not "Desconto 500"
        {1, "sal_", {"8"}},          // not "Salxfino"
        {3, "c:\\sal", {"7"}},
        {3, "%", {"5"}},
        {3, "_", {"8"}},
        {3, "\\", {"7"}},
        {3, "' or '1'='1", {}},
        {4, "gota d'água", {"4"}},
        {1, "x') or 1=1 --", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        QString sql;
        EXPECT_EQ(pesquisa(QStringLiteral("nome"), c.operador, Maiusculas, QString::fromUtf8(c.texto), &sql), c.esperados);
        // The text is the same whatever was typed: the value is a parameter.
        const QString condicao = sql.split(QLatin1Char('\n')).value(4);
        // Index 4 is the fifth line of the statement: "SELECT * FROM (", the caller's query, ")
        // X", the WHERE marker, then the condition. This relies on kProdutos being a single line.
        // Operators 1 and 3 give the pattern form and operator 4 the equality. If the statement
        // had fewer lines, value(4) would be empty and the check would fail.
        EXPECT_TRUE(condicao == QStringLiteral("WHERE \"nome\" OPERATOR(korva.~~~) :WordSearch") ||
                    condicao == QStringLiteral("WHERE Upper(\"nome\") = :WordSearch"))
            << condicao.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PesquisaGlobal5Test, TheConditionIsReplacedAndTheValueBound)
{
    QString first, second;
    ui::ModalDriver::push([&](ui::Form& f) {
        foto(&f, QStringLiteral("PesquisaGlobal5"));
        digita(dlg->Word_Search, QStringLiteral("sal"));
        QTest::mouseClick(dlg->B_Localiza, Qt::LeftButton);
        first = dlg->Query.SQL().Text();
        // "Iniciado" puts the wildcard after the text, and the text is upper-cased although no
        // radio button was clicked, so the upper-case option is the one in force on a new dialog.
        EXPECT_EQ(dlg->Query.ParamByName(QStringLiteral("WordSearch")).AsString(), QStringLiteral("SAL%"));
        dlg->ComboBox2->setCurrentIndex(2); // "Contendo"
        digita(dlg->Word_Search, QStringLiteral("so"));
        // F3 must search just as B_Localiza does, so the second search goes through the shortcut
        // instead of the button.
        QTest::keyClick(&f, Qt::Key_F3);
        second = dlg->Query.SQL().Text();
        EXPECT_EQ(dlg->Query.ParamByName(QStringLiteral("WordSearch")).AsString(), QStringLiteral("%SO%"));
        // "so" is in "Sal grosso" (10.5) and "Soda cáustica" (3.25), so ordering by "valor" puts
        // code 3 ahead of code 1. The order given to Open therefore survives a second search.
        EXPECT_EQ(coluna(dlg->Query, QStringLiteral("codigo")), (QStringList{"3", "1"})); // by "valor"
        foto(&f, QStringLiteral("PesquisaGlobal5-busca"));
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    // The order is passed with blanks around it and in capitals, yet the statement below must say
    // "valor" in lower case and quoted.
    EXPECT_FALSE(dlg->Open(QString::fromLatin1(kProdutos), 1, 2, 1, TF_PesquisaGlobal5::pgWordSearch, QStringLiteral(" VALOR ")).isValid());
    EXPECT_EQ(first, QStringLiteral("SELECT * FROM (\n%1\n) X\n/* Clausula WHERE */\nWHERE \"nome\" OPERATOR(korva.~~~) :WordSearch\n"
                                    "/* Clausula ORDER BY */\nORDER BY \"valor\"")
                         .arg(QString::fromLatin1(kProdutos)));
    // The second search must replace the first condition. Appending it would leave two operators,
    // or two markers, in the text.
    EXPECT_EQ(second.count(QStringLiteral("OPERATOR(korva.~~~)")), 1);
    EXPECT_EQ(second.count(QStringLiteral("/* Clausula WHERE */")), 1);
    EXPECT_FALSE(dlg->Query.Active());
}

TEST_F(PesquisaGlobal5Test, OneHitClosesMoreStayOnTheFirstNoneShowsAnEmptyGrid)
{
    // Only row 3 holds this word, so the helper takes the path where the dialog closes itself and
    // returns the code from Open.
    EXPECT_EQ(pesquisa(QStringLiteral("nome"), 3, Maiusculas, QStringLiteral("cáustica")), QStringList{"3"});
    // None of the expected values is -1, so the checks after Open also fail if the callback never
    // ran.
    int row = -1, rows = -1, empty = -1;
    ui::ModalDriver::push([&](ui::Form& f) {
        dlg->DBGrid1->setFocus();
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
        // Moves off the first record on purpose. Otherwise the later check for record 1 would pass
        // even if a search left the position alone.
        EXPECT_EQ(dlg->Query.RecNo(), 2);
        digita(dlg->Word_Search, QStringLiteral("desconto"));
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        // "desconto" begins rows 5 and 6. Two hits are the smallest number that keeps the dialog
        // open with something to choose from.
        rows = dlg->Query.RecordCount();
        row = dlg->Query.RecNo();
        EXPECT_EQ(f.ActiveControl(), dlg->DBGrid1);
        digita(dlg->Word_Search, QStringLiteral("nada disso"));
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        empty = dlg->DBGrid1->model()->rowCount();
        // No hits must not be treated like one hit: the dialog stays open with an empty grid and
        // has to be cancelled to end Open.
        EXPECT_TRUE(f.isVisible());
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    EXPECT_FALSE(dlg->Open(QString::fromLatin1(kProdutos), 2, 2, 1, TF_PesquisaGlobal5::pgWordSearch, QString()).isValid());
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(empty, 0);
}

TEST_F(PesquisaGlobal5Test, EnterInTheGridAndDoubleClickAcceptTheCurrentRow)
{
    ui::ModalDriver::push([&](ui::Form&) {
        dlg->DBGrid1->setFocus();
        // One step down from code 1 reaches code 2, and result column 2 makes Open return its
        // name, "Cal virgem".
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(dlg->Open(QString::fromLatin1(kProdutos), 2, 2, 1, TF_PesquisaGlobal5::pgWordSearch, QStringLiteral("codigo")),
              QVariant(QStringLiteral("Cal virgem")));
    ui::ModalDriver::push([&](ui::Form&) {
        // Row and column count from 0 here, so this is the "nome" cell of code 3. Open asks for
        // column 3, so 3.25 shows that the clicked column does not decide what is returned.
        const QPoint cell = centroDaCelula(dlg->DBGrid1, 2, 1);
        QTest::mouseClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(dlg->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
    });
    EXPECT_EQ(dlg->Open(QString::fromLatin1(kProdutos), 3, 2, 1, TF_PesquisaGlobal5::pgWordSearch, QStringLiteral("codigo")).toDouble(),
              3.25);
    EXPECT_FALSE(dlg->Query.Active());
}

TEST_F(PesquisaGlobal5Test, ARowIdColumnIsHiddenButCounts)
{
    QStringList colunas, titles;
    QString escolhida;
    ui::ModalDriver::push([&](ui::Form&) {
        for (int i = 0; i < dlg->ComboBox1->count(); ++i) colunas << dlg->ComboBox1->itemText(i);
        escolhida = dlg->ComboBox1->Text();
        titles = titulos(dlg->DBGrid1);
        // A title click reopens the query: the column stays hidden.
        clicaTitulo(dlg->DBGrid1, 0);
        // Compares with the titles taken before the click, as a reopened query could bring the
        // hidden column back.
        EXPECT_EQ(titulos(dlg->DBGrid1), titles);
        EXPECT_EQ(coluna(dlg->Query, QStringLiteral("nome")).first(), QStringLiteral("Cal virgem"));
        // Moves to code 3, whose RowId is 3 * 10 = 30. That value differs from every "codigo", so
        // the check on the result cannot pass by reading another column.
        dlg->Query.Locate(QStringLiteral("nome"), QStringLiteral("Soda cáustica"));
        QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
    });
    // Result column 2 is the hidden RowId, and the search column is given as 3 to reach "valor".
    // Both count positions in the query, not in the visible grid.
    const QVariant r = dlg->Open(QStringLiteral("select nome, codigo * 10 as \"RowId\", valor from korva.pesquisa_teste"), 2, 3, 1,
                                 TF_PesquisaGlobal5::pgWordSearch, QString());
    EXPECT_EQ(r.toLongLong(), 30);
    EXPECT_EQ(colunas, (QStringList{"nome", "valor"}));
    EXPECT_EQ(escolhida, QStringLiteral("valor")); // position 3 counts the hidden column
    EXPECT_EQ(titles, (QStringList{"nome", "valor"}));

    // Lower case, first position.
    ui::ModalDriver::push([&](ui::Form&) {
        titles = titulos(dlg->DBGrid1);
        QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
    });
    // The unquoted alias arrives in lower case and must be hidden just like "RowId". The query
    // yields one row, yet the dialog still waits for OK: a single hit closes it after a search,
    // not on opening.
    EXPECT_EQ(dlg->Open(QStringLiteral("select codigo rowid, nome from korva.pesquisa_teste where codigo = 4"), 1, 2, 1,
                        TF_PesquisaGlobal5::pgSingle, QString())
                  .toLongLong(),
              4);
    EXPECT_EQ(titles, QStringList{"nome"});
}

TEST_F(PesquisaGlobal5Test, TitleClicksOrderAscendingAndKeepTheSearch)
{
    QStringList byName, again, searched;
    QString sql;
    ui::ModalDriver::push([&](ui::Form&) {
        // Row 7 has the lowest "valor", 1, which shows that the order passed to Open is in use
        // before any title is clicked.
        EXPECT_EQ(coluna(dlg->Query, QStringLiteral("codigo")).first(), QStringLiteral("7")); // "valor" first
        clicaTitulo(dlg->DBGrid1, 1);
        byName = coluna(dlg->Query, QStringLiteral("nome"));
        // A second click on the same title must not reverse the order, unlike in
        // TF_PesquisaGlobal.
        clicaTitulo(dlg->DBGrid1, 1);
        again = coluna(dlg->Query, QStringLiteral("nome"));
        dlg->ComboBox2->setCurrentIndex(2);
        digita(dlg->Word_Search, QStringLiteral("SAL"));
        QTest::mouseClick(dlg->B_Localiza, Qt::LeftButton);
        // The search comes after the title clicks, so its rows must follow "nome" and not the
        // "VALOR" that Open was given.
        searched = coluna(dlg->Query, QStringLiteral("nome"));
        sql = dlg->Query.SQL().Text();
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    dlg->Open(QString::fromLatin1(kProdutos), 1, 2, 1, TF_PesquisaGlobal5::pgWordSearch, QStringLiteral("VALOR"));
    EXPECT_EQ(byName.first(), QStringLiteral("Cal virgem"));
    EXPECT_EQ(byName.last(), QStringLiteral("Soda cáustica"));
    EXPECT_EQ(again, byName); // always ascending
    EXPECT_EQ(searched, (QStringList{"Pasta C:\\sal", "Sal grosso", "Sal_fino", "Salxfino"}));
    // The marker comment itself contains the words ORDER BY, hence a count of 2 for a single
    // order. A third would mean that a title click added an order instead of replacing it.
    EXPECT_EQ(sql.count(QStringLiteral("ORDER BY")), 2); // the marker and the one order
    EXPECT_TRUE(sql.endsWith(QStringLiteral("/* Clausula ORDER BY */\nORDER BY \"nome\"")));
}

TEST_F(PesquisaGlobal5Test, TheDialogKeepsItsStateBetweenUses)
{

    ui::ModalDriver::push([&](ui::Form& f) {
        QTest::mouseClick(dlg->RadioIdentico, Qt::LeftButton);
        // The text is typed but not searched for, then the dialog is cancelled. The next use must
        // drop this text while keeping the radio button.
        digita(dlg->Word_Search, QStringLiteral("Sal"));
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_FALSE(dlg->Open(QString::fromLatin1(kProdutos), 1, 2, 1, TF_PesquisaGlobal5::pgWordSearch, QString()).isValid());
    QApplication::processEvents(); // what the buyer's session runs between two uses
    ui::ModalDriver::push([&](ui::Form& f) {
        // The box shows the filter applied: none, as every row is listed.
        EXPECT_EQ(dlg->Word_Search->text(), QString());
        EXPECT_EQ(f.ActiveControl(), dlg->Word_Search);
        EXPECT_TRUE(dlg->RadioIdentico->isChecked());
        // The search button follows the text box: disabled while it is empty, and again at the end
        // once the text has been deleted.
        EXPECT_FALSE(dlg->B_Localiza->isEnabled());
        EXPECT_EQ(dlg->ComboBox2->Text(), QStringLiteral("Contendo")); // the caller's operator, every time
        EXPECT_EQ(dlg->Query.RecordCount(), 9);                        // no condition from the last use
        // Shows that the kept option is applied and not just displayed. "Contendo" with Identico
        // leaves out row 7, whose "sal" is in lower case.
        digita(dlg->Word_Search, QStringLiteral("Sal"));
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        EXPECT_EQ(coluna(dlg->Query, QStringLiteral("codigo")), (QStringList{"1", "8", "9"}));
        digita(dlg->Word_Search, QString());
        EXPECT_FALSE(dlg->B_Localiza->isEnabled());
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    // Operator 3 differs from the 1 of the first use, so "Contendo" in the callback must come from
    // this call and not from remembered state.
    EXPECT_FALSE(dlg->Open(QString::fromLatin1(kProdutos), 1, 2, 3, TF_PesquisaGlobal5::pgWordSearch, QStringLiteral("codigo")).isValid());
}

TEST_F(PesquisaGlobal5Test, PlainListHasNoSearch)
{
    ui::ModalDriver::push([&](ui::Form& f) {
        EXPECT_FALSE(dlg->Panel1->isVisible());
        EXPECT_FALSE(dlg->B_Localiza->isVisible());
        EXPECT_FALSE(dlg->Pesquisar1->isEnabled());
        EXPECT_EQ(f.ActiveControl(), dlg->DBGrid1);
        foto(&f, QStringLiteral("PesquisaGlobal5-simples"));
        // With no search panel, Enter in the grid takes the current row, here the first in
        // "codigo" order, so Open returns 1.
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(dlg->Open(QString::fromLatin1(kProdutos), 1, 2, 1, TF_PesquisaGlobal5::pgSingle, QStringLiteral("codigo")).toInt(), 1);
}

TEST_F(PesquisaGlobal5Test, FailuresReachTheCallerOrTheBuyer)
{
    // A query that does not open fails before anything is shown.
    EXPECT_THROW(dlg->Open(QStringLiteral("select nada from korva.nao_existe"), 1, 1, 1, TF_PesquisaGlobal5::pgWordSearch, QString()),
                 platform::DatabaseError);
    // The failed Open must also leave the query closed, so that the same dialog can be opened
    // again below.
    EXPECT_FALSE(dlg->Query.Active());

    // A search the database refuses is reported; the next one replaces it.
    QString failed;
    ui::ModalDriver::push([&](ui::Form& f) {
        dlg->ComboBox1->setCurrentIndex(dlg->ComboBox1->findText(QStringLiteral("valor")));
        dlg->ComboBox2->setCurrentIndex(3); // "="
        // Identico compares "valor" as a number, which "abc" is not, so the database refuses the
        // statement. A case option would compare text and simply find nothing.
        QTest::mouseClick(dlg->RadioIdentico, Qt::LeftButton);
        digita(dlg->Word_Search, QStringLiteral("abc"));
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
        // In the dialog's words, the list as it was.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Não foi possível pesquisar com o valor informado."))) << errors[0].toStdString();
        EXPECT_FALSE(errors[0].contains(QStringLiteral("invalid"))) << errors[0].toStdString();
        EXPECT_TRUE(f.isVisible());
        // All nine rows are still listed: a refused search puts the previous list back instead of
        // leaving an empty or closed query.
        EXPECT_EQ(dlg->Query.RecordCount(), 9);
        // Taken after the failure and before the next search, to show below that the refused
        // condition is no longer in the statement.
        failed = dlg->Query.SQL().Text();
        digita(dlg->Word_Search, QStringLiteral("20"));
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
    });
    // "20" matches code 2 alone, so this search closes the dialog and no Escape is needed. It also
    // shows that the dialog works normally after the error.
    EXPECT_EQ(dlg->Open(QString::fromLatin1(kProdutos), 1, 2, 1, TF_PesquisaGlobal5::pgWordSearch, QString()).toInt(), 2);
    EXPECT_FALSE(failed.contains(QStringLiteral("WHERE \"valor\" = :WordSearch")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the hourglass went away
}

// ---- TF_PesquisaGlobal2 ---------------------------------------------------------

namespace {

// Drives TF_PesquisaGlobal2, which differs from TF_PesquisaGlobal5 in ways these tests pin down:
// its operator list starts with "Contendo", a single hit leaves it open, and Open takes no order
// argument.
class PesquisaGlobal2Test : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        dlg = create<TF_PesquisaGlobal2>();
    }
    TF_PesquisaGlobal2* dlg = nullptr;
};

} // namespace

TEST_F(PesquisaGlobal2Test, OperatorsStartWithContendoAndOneHitStaysOpen)
{
    QStringList operadores;
    ui::ModalDriver::push([&](ui::Form& f) {
        for (int i = 0; i < dlg->ComboBox2->count(); ++i) operadores << dlg->ComboBox2->itemText(i);
        EXPECT_EQ(dlg->ComboBox2->Text(), QStringLiteral("Contendo"));
        EXPECT_EQ(dlg->ComboBox1->Text(), QStringLiteral("nome"));
        EXPECT_EQ(f.ActiveControl(), dlg->Word_Search);
        digita(dlg->Word_Search, QStringLiteral("50%"));
        QTest::mouseClick(dlg->B_Pesquisa, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        // Had "%" acted as a wildcard, "Desconto 500" would be listed as well.
        EXPECT_EQ(coluna(dlg->Query, QStringLiteral("codigo")), QStringList{"5"});
        // Enter anywhere on the search panel searches, then the grid has the focus.
        QTest::mouseClick(dlg->RadioMinuscula, Qt::LeftButton);
        // Index 2 is "Finalizado" here but "Contendo" in TF_PesquisaGlobal5, so positions must not
        // be copied between the two sets of tests.
        dlg->ComboBox2->setCurrentIndex(2); // "Finalizado"
        digita(dlg->Word_Search, QStringLiteral("FINO"));
        // Enter is pressed in the operator list instead of the text box, to prove that the key
        // works from another control on the panel.
        dlg->ComboBox2->setFocus();
        QTest::keyClick(dlg->ComboBox2, Qt::Key_Return);
        EXPECT_EQ(f.ActiveControl(), dlg->DBGrid1);
        EXPECT_EQ(coluna(dlg->Query, QStringLiteral("codigo")), (QStringList{"8", "9"}));
        foto(&f, QStringLiteral("PesquisaGlobal2"));
        // The hits are codes 8 and 9; one step down selects 9, and result column 2 turns that into
        // "Salxfino".
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Down);
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    });
    // With no order argument, the caller puts the order in the query itself, and the rows found by
    // a search must still follow it.
    EXPECT_EQ(dlg->Open(QString::fromLatin1(kProdutos) + QStringLiteral(" order by codigo"), 2, 2, 1, TF_PesquisaGlobal2::pgWordSearch),
              QVariant(QStringLiteral("Salxfino")));
    EXPECT_EQ(operadores, (QStringList{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_FALSE(dlg->Query.Active());
}

TEST_F(PesquisaGlobal2Test, CancelAndThePlainList)
{
    ui::ModalDriver::push([&](ui::Form&) {
        EXPECT_FALSE(dlg->Panel1->isVisible());
        EXPECT_FALSE(dlg->Pesquisar1->isEnabled());
        QTest::mouseClick(dlg->B_Cancela, Qt::LeftButton);
    });
    // Plain mode hides the search panel, and B_Cancela must give the same invalid result as Escape
    // does in the other tests.
    EXPECT_FALSE(dlg->Open(QString::fromLatin1(kProdutos), 1, 1, 1, TF_PesquisaGlobal2::pgSingle).isValid());
    EXPECT_THROW(dlg->Open(QStringLiteral("select * from korva.nao_existe"), 1, 1, 1, TF_PesquisaGlobal2::pgSingle), platform::DatabaseError);
}

// ---- TF_PesquisaGlobal ----------------------------------------------------------

namespace {

// Drives TF_PesquisaGlobal, which is set up through its members before Open() instead of through
// arguments. The caller writes the whole statement, including the condition.
class PesquisaGlobalTest : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        dlg = create<TF_PesquisaGlobal>();
        // The typed text reaches the query through :WordSearch, so the statement must contain that
        // parameter while WordSearch is true. A test without it has to replace both.
        dlg->Query.SQL().Add(QStringLiteral("select codigo, nome, valor from korva.pesquisa_teste where upper(nome) like :WordSearch order by codigo"));
        dlg->WordSearch = true;
        dlg->ResultField = 1;
    }

    // The codes found for a text in a search mode; the dialog is cancelled.
    QStringList pesquisa(ui::RadioButton* modo, const QString& texto)
    {
        QStringList hits;
        ui::ModalDriver::push([&](ui::Form& f) {
            QTest::mouseClick(modo, Qt::LeftButton);
            digita(dlg->Word_Search, texto);
            QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
            // Enter hands the focus to the grid even when nothing was found, since this check also
            // runs for the case with no hits.
            EXPECT_EQ(f.ActiveControl(), dlg->DBGrid1);
            hits = coluna(dlg->Query, QStringLiteral("codigo"));
            QTest::keyClick(&f, Qt::Key_Escape);
        });
        // Open() blocks until the callback presses Escape, so hits is already filled when it
        // returns. A cancelled dialog must give an invalid value.
        EXPECT_FALSE(dlg->Open().isValid());
        return hits;
    }

    TF_PesquisaGlobal* dlg = nullptr;
};

} // namespace

TEST_F(PesquisaGlobalTest, SearchModesAndSpecialCharacters)
{
    struct Caso {
        int modo; // 1 "Conteúdo", 2 "Iniciado por", 3 "Finalizado por"
        const char* texto;
        QStringList esperados;
    };
    // " sal " is trimmed before use: with its leading blank kept, "Iniciado por" would match no
    // name. An empty text leaves a pattern that matches all nine rows, so here it is a valid
    // search.
    const QList<Caso> casos = {
        {1, "sal", {"1", "7", "8", "9"}},
        {2, " sal ", {"1", "8", "9"}},
        {3, "fino", {"8", "9"}},
        {1, "d'água", {"4"}},
        {1, "50%", {"5"}},
        {2, "sal_", {"8"}},
        {1, "c:\\", {"7"}},
        {1, "' or ''='", {}},
        {1, "", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    // Modes count from 1 as in the table of cases, so the loop subtracts 1: mode 3 uses modos[2],
    // "Finalizado por".
    ui::RadioButton* modos[] = {dlg->RadioButton1, dlg->RadioButton2, dlg->RadioButton3};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(pesquisa(modos[c.modo - 1], QString::fromUtf8(c.texto)), c.esperados);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PesquisaGlobalTest, OkGivesTheColumnAndTheWholeRowCancelKeepsThem)
{
    ui::ModalDriver::push([&](ui::Form& f) {
        EXPECT_EQ(dlg->Word_Search->text(), QString());
        EXPECT_TRUE(dlg->RadioButton1->isChecked());
        EXPECT_EQ(f.ActiveControl(), dlg->Word_Search);
        EXPECT_EQ(dlg->Query.RecordCount(), 9); // the empty text matches every row at show
        digita(dlg->Word_Search, QStringLiteral("cáustica"));
        QTest::mouseClick(dlg->B_Pesquisa, Qt::LeftButton);
        foto(&f, QStringLiteral("PesquisaGlobal"));
        QTest::mouseClick(dlg->RadioButton3, Qt::LeftButton); // kept for the next use
        QTest::mouseClick(dlg->B_OK, Qt::LeftButton);
    });
    // Set after the callback is queued but before Open(), which is when it matters. Column 2 makes
    // Open return the name instead of the code.
    dlg->ResultField = 2;
    EXPECT_EQ(dlg->Open(), QVariant(QStringLiteral("Soda cáustica")));
    // GetResults counts columns from 1 and works after the query has closed, so the row must have
    // been copied on OK.
    EXPECT_EQ(dlg->GetResults(1).toInt(), 3);
    EXPECT_EQ(dlg->GetResults(3).toDouble(), 3.25);
    EXPECT_FALSE(dlg->Query.Active());

    // Next time the text is gone, the mode stays; cancel leaves the results.
    ui::ModalDriver::push([&](ui::Form& f) {
        EXPECT_EQ(dlg->Word_Search->text(), QString());
        EXPECT_TRUE(dlg->RadioButton3->isChecked());
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_FALSE(dlg->Open().isValid());
    // The cancelled use must not clear or overwrite the row accepted before it; all three of its
    // columns remain.
    EXPECT_EQ(dlg->GetResults(2), QVariant(QStringLiteral("Soda cáustica")));
    EXPECT_EQ(dlg->Results.size(), 3);
}

TEST_F(PesquisaGlobalTest, WithoutWordSearchTheListIsPlainAndTitlesAlternate)
{
    // This statement has no :WordSearch parameter, so WordSearch is switched off along with it. It
    // also has no order, which leaves sorting to the title clicks.
    dlg->Query.SQL().SetText(QStringLiteral("select codigo, nome from korva.pesquisa_teste"));
    dlg->WordSearch = false;
    QStringList up, down;
    ui::ModalDriver::push([&](ui::Form&) {
        EXPECT_FALSE(dlg->Panel1->isVisible());
        EXPECT_FALSE(dlg->Pesquisar1->isEnabled());
        clicaTitulo(dlg->DBGrid1, 1);
        up = coluna(dlg->Query, QStringLiteral("nome"));
        // The second click on the same title reverses the order, where TF_PesquisaGlobal5 would
        // stay ascending.
        clicaTitulo(dlg->DBGrid1, 1);
        down = coluna(dlg->Query, QStringLiteral("nome"));
        // Goes to the top explicitly, so that Enter accepts the first row of the descending list
        // wherever the click left the position.
        dlg->Query.First();
        dlg->DBGrid1->setFocus();
        QTest::keyClick(dlg->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(dlg->Open().toInt(), 3); // "Soda cáustica" heads the descending order
    EXPECT_EQ(up.first(), QStringLiteral("Cal virgem"));
    // The nine names are all different, so descending must be the exact mirror of ascending and
    // the lists can be compared whole.
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(down, up);
}

// ---- every dialog: any case, any accent; an order by position ----------------------

TEST_F(PesquisaGlobalTest, ACallerComparingAsStoredFindsAnyCaseAndAccent)
{
    // The caller compares the column as stored, not upper-cased.
    dlg->Query.SQL().SetText(QStringLiteral("select codigo, nome from korva.pesquisa_teste where nome like :wordsearch order by codigo"));
    // The cases mix a different letter case, a missing accent and an upper-case accent against
    // names as stored. "sal_" finding row 8 alone shows that the wider matching still treats the
    // underscore as text. The parameter is also spelled :wordsearch here, in another case than in
    // SetUp.
    const struct {
        const char* texto;
        QStringList esperados;
    } casos[] = {{"sal", {"1", "7", "8", "9"}}, {"Caustica", {"3"}}, {"ÁGUA", {"4"}}, {"sal_", {"8"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(pesquisa(dlg->RadioButton1, QString::fromUtf8(c.texto)), c.esperados);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PesquisaGlobal5Test, AnyCaseAndAccentIsFoundAndAnOrderIsAPositionOrAName)
{
    // The stored name has the accent and the typed text does not. The next line covers the
    // lower-case option, and Identico then finds nothing, as it respects both case and accents.
    EXPECT_EQ(pesquisa(QStringLiteral("nome"), 3, Maiusculas, QStringLiteral("CAUSTICA")), QStringList{"3"});
    EXPECT_EQ(pesquisa(QStringLiteral("nome"), 3, Minusculas, QStringLiteral("Água")), QStringList{"4"});
    EXPECT_EQ(pesquisa(QStringLiteral("nome"), 3, Identico, QStringLiteral("caustica")), QStringList{});
    // "2" is the position of "nome" in the query, so the first two orders must agree. "2 desc"
    // reverses them, which moves "Cal virgem" from the first place to the last.
    for (const QString& ordem : {QStringLiteral("2"), QStringLiteral("nome"), QStringLiteral("2 desc")}) {
        SCOPED_TRACE(ordem.toStdString());
        QStringList nomes;
        ui::ModalDriver::push([&](ui::Form& f) {
            nomes = coluna(dlg->Query, QStringLiteral("nome"));
            QTest::keyClick(&f, Qt::Key_Escape);
        });
        EXPECT_FALSE(dlg->Open(QString::fromLatin1(kProdutos), 1, 2, 1, TF_PesquisaGlobal5::pgSingle, ordem).isValid());
        // Stops the test before first() or last() is called on an empty list.
        ASSERT_EQ(nomes.size(), 9);
        EXPECT_EQ(ordem.endsWith(QStringLiteral("desc")) ? nomes.last() : nomes.first(), QStringLiteral("Cal virgem"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}
