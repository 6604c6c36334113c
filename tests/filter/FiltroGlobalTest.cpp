// The two filter dialogs, opened from the list forms' filter button and driven
// through their controls on a real database.
#include "framework/FiltroGlobal.h"
#include "tests/filter/ListasFiltro.h"
#include "tests/support/ModuleFixture.h"

#include "module/Erro.h"
#include "platform/core/InstallationSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>

using namespace korva;
using namespace korva::test;
using framework::TF_FiltroGlobal;
using framework::TF_FiltroGlobal2;

namespace {

// The text the list's query holds before the first filter. Expected results are built around it as
// SELECT * FROM ( ... ) X, and after a refused criterion the SQL is compared with it directly, so
// it must match the form's own query character for character.
const QString kSqlInicial = QStringLiteral("select codigo, nome, data, valor from korva.exemplo_filtro order by codigo");
// The fixed head of the criterion editor's error message; the specific reason follows it. The
// breaks are carriage returns and not newlines, which matters because several tests compare the
// whole text.
const QString kErroFiltro = QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r");

// Both dialogs are modal, so a test can't drive them from outside. filtra and filtra5 queue a
// script, click the list's filter button, and the script then works the dialog's controls while
// that click is still in progress. Input boxes inside the dialog take their answers from dialogs,
// which must be filled before the click that asks for them. What a test checks afterwards is the
// list's SQL, its rows and what the form kept for the next use.
class FiltroTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        // The base setup comes first because the table below is created through db.
        ModuleFixture::SetUp();
        framework::RegistraDialogosFiltro();
        db.exec(QString::fromUtf8(kTabelaFiltro));
        // Scripts left over from elsewhere are dropped before strict mode goes on, so each test
        // starts with an empty queue.
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(true);
    }
    void TearDown() override
    {
        // The failures and the queue are read before clear() resets the driver. A script still
        // queued here belongs to a dialog that never opened, and that fails the test.
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(ui::ModalDriver::empty());
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(false);
        // The forms go before the base teardown, while the database their queries use is still
        // there.
        for (ui::Form* f : abertas) f->Free();
        QApplication::processEvents();
        ModuleFixture::TearDown();
    }

    // Creates and shows a form, and records it in abertas so that TearDown frees it; the caller
    // must not. The wait is there because simulated clicks need a window that is really on screen.
    // It uses EXPECT because a Google Test ASSERT can't be used in a function that returns a
    // value.
    template <class T>
    T* abre()
    {
        T* f = ui::Form::Create<T>();
        abertas << f;
        f->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }

    // The click is delivered synchronously: if it opens a modal dialog, this returns only after
    // that dialog has closed. filtra and filtra5 depend on that.
    static void clica(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // The text must match one item exactly, including a suffix such as "valor desc". A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    static void seleciona(QListWidget* l, const QString& nome)
    {
        const auto items = l->findItems(nome, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << nome.toStdString();
        l->setCurrentItem(items.first());
    }

    static QStringList itens(QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
        return out;
    }

    // Rebuilt from the whole call log each time, so errors add up over all the dialogs of a test.
    // Compare with an earlier count, or call dialogs.clear() first, to look at one step alone.
    QStringList erros() const
    {
        QStringList out;
        for (const auto& c : dialogs.calls())
            if (c.kind == ui::DialogCall::MessageDlg && c.type == ui::MsgDlgType::Error) out << c.text;
        return out;
    }

    // The criterion editor from the list's filter button: the script runs inside it.
    void filtra(TF_ListaFiltro* lista, std::function<void(TF_FiltroGlobal&)> script)
    {
        // Queued before the click, because the click does not return until the dialog is closed.
        // The cast to a reference throws if a form of another type opens.
        ui::ModalDriver::push([script](ui::Form& f) {
            auto& d = dynamic_cast<TF_FiltroGlobal&>(f);
            EXPECT_EQ(framework::F_FiltroGlobal, &d);
            script(d);
        });
        clica(lista->B_Filtro);
        // The global pointer names the dialog only while it is open: it is checked against the
        // form inside the script and must be null once the click returns.
        EXPECT_EQ(framework::F_FiltroGlobal, nullptr);
    }

    // The counterpart of filtra for the criteria grid; there is no global pointer to check here.
    void filtra5(TF_ListaFiltro5* lista, std::function<void(TF_FiltroGlobal2&)> script)
    {
        ui::ModalDriver::push([script](ui::Form& f) { script(dynamic_cast<TF_FiltroGlobal2&>(f)); });
        clica(lista->B_Filtro);
    }

    // A new criteria row chosen and typed as a buyer would.
    static void linha(TF_FiltroGlobal2& d, const QString& conector, const QString& campo, const QString& operador,
                      const QString& valor1, const QString& valor2 = {})
    {
        // Insert appends the row, so the new one is at the back. l refers into d.Linhas and is
        // meant for this row only, until the next insert or delete.
        clica(d.DBNavigator1Insert);
        const TF_FiltroGlobal2::Linha& l = d.Linhas.back();
        // An ASSERT inside this lambda ends only the lambda, so a missing text leaves the combo
        // unchanged and the rest of the row is still filled in.
        auto escolhe = [](ui::ComboBox* c, const QString& texto) {
            const int i = c->findText(texto);
            ASSERT_GE(i, 0) << texto.toStdString();
            c->setFocus();
            c->setCurrentIndex(i);
        };
        // The operator has to be chosen before the values are typed: it decides which value boxes
        // accept input, and changing it can clear what they hold.
        escolhe(l.DBComboBox3, conector);
        escolhe(l.DBComboBox1, campo);
        escolhe(l.DBComboBox2, operador);
        // An empty value means the box is not touched at all, as for NULO, where both boxes are
        // read-only.
        if (!valor1.isEmpty()) {
            l.DBEdit1->setFocus();
            typeInto(l.DBEdit1, valor1);
        }
        if (!valor2.isEmpty()) {
            l.DBEdit2->setFocus();
            typeInto(l.DBEdit2, valor2);
        }
    }

    // Forms opened by abre, kept until TearDown frees them.
    QList<ui::Form*> abertas;
};

// ---- the criterion editor ------------------------------------------------------------

TEST_F(FiltroTest, TheButtonsComposeACriterionThatFiltersTheList)
{
    auto* lista = abre<TF_ListaFiltro>();
    ASSERT_EQ(codigos(lista->Q_Lista), QStringLiteral("1,2,3,4,5,6"));
    filtra(lista, [&](TF_FiltroGlobal& d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Filtro"));
        // The fields are offered in alphabetical order, not in the order of the select, which is
        // codigo, nome, data, valor.
        EXPECT_EQ(itens(d.ListFieldWhere), (QStringList{"codigo", "data", "nome", "valor"}));
        seleciona(d.ListFieldWhere, QStringLiteral("nome"));
        // The answer is queued before the button is clicked, since the click opens the input box.
        // The spaces around the value are trimmed: "  Sal " ends up as 'Sal%' in the criterion.
        dialogs.push(ui::mrOk, QStringLiteral("  Sal "));
        clica(d.B_IniciadoPor);
        clica(d.B_OU);
        clica(d.B_AbreParenteses);
        seleciona(d.ListFieldWhere, QStringLiteral("valor"));
        // A number typed for a numeric field is written without quotes, unlike the text for nome.
        dialogs.push(ui::mrOk, QStringLiteral("20"));
        clica(d.B_Igual);
        clica(d.B_E);
        dialogs.push(ui::mrOk, QStringLiteral("100"));
        clica(d.B_Menor);
        clica(d.B_FechaParenteses);
        // A cancelled input box adds nothing.
        dialogs.push(ui::mrCancel);
        clica(d.B_Maior);
        // Each button adds its own spacing, so the memo starts and ends with a blank. Those outer
        // blanks are gone in the SQL checked below, where the criterion sits directly inside where
        // ( ... ).
        EXPECT_EQ(d.MemoWhere->Text(),
                  QStringLiteral(" \"nome\" OPERATOR(korva.~~~) 'Sal%' OR  (  \"valor\" = 20 AND  \"valor\" < 100 ) "));
        clica(d.B_OK);
    });
    // Row 1 comes in by its name and row 2 by the bracketed half, since its valor is 20, which is
    // also below 100.
    EXPECT_EQ(codigos(lista->Q_Lista), QStringLiteral("1,2"));
    EXPECT_EQ(lista->Q_Lista.SQL().Text(),
              QStringLiteral("SELECT * FROM ( ") + kSqlInicial +
                  QStringLiteral(") X where (\"nome\" OPERATOR(korva.~~~) 'Sal%' OR  (  \"valor\" = 20 AND  \"valor\" < 100 ))"));
    // The titles of the input boxes in the order they opened. "Maior que" is among them, which
    // shows that the cancelled box did open and that only its result was dropped.
    QStringList titulos;
    for (const auto& c : dialogs.calls())
        if (c.kind == ui::DialogCall::InputQuery) titulos << c.caption;
    EXPECT_EQ(titulos, (QStringList{"Iniciado por", "Valor igual a", "Menor que", "Maior que"}));

    // The next use starts from the last criterion; Limpar and Restaurar work on it.
    filtra(lista, [&](TF_FiltroGlobal& d) {
        const QString ultimo = d.MemoWhere->Text();
        EXPECT_TRUE(ultimo.startsWith(QStringLiteral(" \"nome\" OPERATOR(korva.~~~) 'Sal%'")));
        // The first button empties the memo and the second brings back the text the dialog opened
        // with, not an empty one.
        clica(d.SpeedButton1);
        EXPECT_EQ(d.MemoWhere->Text(), QString());
        clica(d.SpeedButton2);
        EXPECT_EQ(d.MemoWhere->Text(), ultimo);
        clica(d.B_Cancela);
    });
    EXPECT_EQ(codigos(lista->Q_Lista), QStringLiteral("1,2"));
}

TEST_F(FiltroTest, AnEmptyCriterionAndTheDescendingOrder)
{
    auto* lista = abre<TF_ListaFiltro>();
    filtra(lista, [&](TF_FiltroGlobal& d) {
        d.PageControl1->SetActivePage(d.TabClassificacao);
        EXPECT_EQ(itens(d.ListFieldOrder), (QStringList{"codigo", "data", "nome", "valor"}));
        // Adding a field moves it from the offered list to the chosen one. The checkbox is read at
        // the moment of the click, so valor gets " desc" and nome, added after the box is
        // unticked, does not.
        seleciona(d.ListFieldOrder, QStringLiteral("valor"));
        d.ckDesc->setChecked(true);
        clica(d.B_adiciona);
        d.ckDesc->setChecked(false);
        seleciona(d.ListFieldOrder, QStringLiteral("nome"));
        clica(d.B_adiciona);
        EXPECT_EQ(itens(d.ListFieldOrderSelect), (QStringList{"valor desc", "nome"}));
        EXPECT_EQ(itens(d.ListFieldOrder), (QStringList{"codigo", "data"}));
        clica(d.B_OK);
    });
    // With a blank criterion there is no WHERE at all. The comparison is exact: the descending
    // field is quoted, the plain one is not, and no space follows the comma.
    EXPECT_EQ(lista->Q_Lista.SQL().Text(),
              QStringLiteral("SELECT * FROM ( ") + kSqlInicial + QStringLiteral(") X/* Clausula ORDER BY */ order by \"valor\" desc,nome"));
    EXPECT_EQ(codigos(lista->Q_Lista), QStringLiteral("2,4,1,5,6,3"));

    // Back: the chosen fields are offered again, a double click takes one out.
    filtra(lista, [&](TF_FiltroGlobal& d) {
        EXPECT_EQ(itens(d.ListFieldOrderSelect), (QStringList{"valor desc", "nome"}));
        EXPECT_EQ(itens(d.ListFieldOrder), (QStringList{"codigo", "data"}));
        // A descending field is selected by its full text, "valor desc", but returns to the
        // offered list as plain "valor", in its alphabetical place.
        seleciona(d.ListFieldOrderSelect, QStringLiteral("valor desc"));
        clica(d.B_Remove);
        // Item 0 is nome only because "valor desc" has just been removed, so the position is taken
        // now and not earlier. visualItemRect gives viewport coordinates, which is why the clicks
        // go to the viewport and not to the list widget.
        const QPoint nome = d.ListFieldOrderSelect->visualItemRect(d.ListFieldOrderSelect->item(0)).center();
        QTest::mouseClick(d.ListFieldOrderSelect->viewport(), Qt::LeftButton, {}, nome);
        QTest::mouseDClick(d.ListFieldOrderSelect->viewport(), Qt::LeftButton, {}, nome);
        EXPECT_EQ(itens(d.ListFieldOrderSelect), QStringList());
        EXPECT_EQ(itens(d.ListFieldOrder), (QStringList{"codigo", "data", "nome", "valor"}));
        clica(d.B_OK);
    });
    // No criterion and no order: the first SQL as a derived table, without WHERE.
    EXPECT_EQ(lista->Q_Lista.SQL().Text(), QStringLiteral("SELECT * FROM ( ") + kSqlInicial + QStringLiteral(") X"));
    EXPECT_EQ(codigos(lista->Q_Lista), QStringLiteral("1,2,3,4,5,6"));
}

TEST_F(FiltroTest, AFailingCriterionNeverReachesTheListAndCancelLeavesItUntouched)
{
    auto* lista = abre<TF_ListaFiltro>();
    filtra(lista, [&](TF_FiltroGlobal& d) {
        seleciona(d.ListFieldWhere, QStringLiteral("nome"));
        // An accepted criterion comes first, so the refusals below are tried on a list that is
        // already filtered.
        dialogs.push(ui::mrOk, QStringLiteral("Cal"));
        clica(d.B_Contendo);
        clica(d.B_OK);
    });
    ASSERT_EQ(codigos(lista->Q_Lista), QStringLiteral("2"));

    filtra(lista, [&](TF_FiltroGlobal& d) {
        d.MemoWhere->SetText(QStringLiteral("nao_existe = 1"));
        clica(d.B_OK);
        // A refused criterion leaves the dialog open, which lets the same script try the next
        // text.
        EXPECT_TRUE(d.isVisible());
        // The count is asserted before last() is called, because last() on an empty list is
        // undefined.
        ASSERT_EQ(erros().size(), 1);
        EXPECT_TRUE(erros().last().startsWith(kErroFiltro));
        EXPECT_TRUE(erros().last().contains(QStringLiteral("nao_existe")));
        // One condition only: a second statement never runs, not even in the test.
        d.MemoWhere->SetText(QStringLiteral("1 = 1) X; delete from korva.exemplo_filtro; select * from (select 1"));
        // The text closes the bracket and alias of the derived table and then starts a DELETE. The
        // table still having six rows at the end shows that it was refused before anything ran.
        clica(d.B_OK);
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(erros().size(), 2);
        EXPECT_EQ(erros().last(), kErroFiltro + QStringLiteral("O critério deve ser uma só condição, sem \";\"."));
        // A semicolon inside a text is a character like any other.
        d.MemoWhere->SetText(QStringLiteral("nome <> 'a;b' and nome <> $$c;d$$ /* ; */"));
        // The three semicolons sit in a quoted text, a dollar-quoted text and a comment. None of
        // them ends the statement, so the criterion is accepted, and all six rows pass it.
        clica(d.B_OK);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.exemplo_filtro")).toInt(), 6);
    EXPECT_EQ(codigos(lista->Q_Lista), QStringLiteral("1,2,3,4,5,6"));

    const QString aceito = lista->ULTIMO_CRITERIO_Filtro;
    // The form counts how often its query is opened. Comparing with this count tells a list that
    // was left alone from one that was reopened with the same rows.
    const int antes = lista->aberturas;
    filtra(lista, [&](TF_FiltroGlobal& d) { clica(d.B_OK); }); // the same SQL: the list is not reopened
    EXPECT_EQ(lista->aberturas, antes);
    // Both pages are changed before the cancel, so neither the criterion nor the order may reach
    // the fields the form keeps for the next use.
    filtra(lista, [&](TF_FiltroGlobal& d) {
        d.MemoWhere->SetText(QStringLiteral("codigo = 3"));
        d.PageControl1->SetActivePage(d.TabClassificacao);
        seleciona(d.ListFieldOrder, QStringLiteral("nome"));
        clica(d.B_adiciona);
        clica(d.B_Cancela);
    });
    EXPECT_EQ(lista->aberturas, antes);
    EXPECT_EQ(codigos(lista->Q_Lista), QStringLiteral("1,2,3,4,5,6"));
    EXPECT_EQ(lista->ULTIMO_CRITERIO_Filtro, aceito);
    EXPECT_TRUE(lista->ULTIMO_ORDER_BY_Filtro.isEmpty());
}

// A criterion is one condition of the list's query, whatever its text holds:
// a character the guard once misread (a name character beyond ASCII before a
// dollar quote) no longer slips a second statement through, parentheses must
// close what they open, and a criterion that runs too long is stopped.
TEST_F(FiltroTest, ACriterionStaysOneConditionOfOneStatement)
{
    auto* lista = abre<TF_ListaFiltro>();
    QTemporaryDir pasta;
    QFile conf(pasta.filePath(QStringLiteral("korva.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[database]\nfilter_timeout_ms=300\n");
    // Closing writes the buffered text to disk; load() below would otherwise risk reading an
    // incomplete file.
    conf.close();
    // The variable has to be set before load(), which is what picks up the file. The list is
    // already open by then, and the limit still applies to its later queries.
    qputenv("KORVA_SETTINGS", conf.fileName().toLocal8Bit());
    platform::InstallationSettings::load();
    const QString parenteses = kErroFiltro + QStringLiteral("Os parênteses do critério não se fecham (ou há um texto entre aspas sem fechamento).");
    filtra(lista, [&](TF_FiltroGlobal& d) {
        const QString umaSo = kErroFiltro + QStringLiteral("O critério deve ser uma só condição, sem \";\".");
        // mensagem is a reference, so umaSo and parenteses must outlive the table. In the first
        // two cases the middle dot makes $a$ part of a name, not the start of a quoted text, so
        // the brackets after it count. "1 = 1) or (1 = 1" has one bracket of each kind, but the
        // depth goes to -1 at the first, so equal counts are not enough. An unclosed quote gives
        // the same message as an unclosed bracket.
        const struct {
            const char* criterio;
            const QString& mensagem;
        } casos[] = {
            {"codigo in (select 1 \u00b7$a$)); delete from korva.exemplo_filtro; select 1 where (1 = 1 /* $a$ */", umaSo},
            {"codigo in (select 1 \u00b7$a$)) or (1 = 1 /* $a$ */", parenteses},
            {"1 = 1) or (1 = 1", parenteses},
            {"(codigo = 1", parenteses},
            {"nome = 'sem fim", parenteses},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.criterio);
            // The dialog stays open through all the cases and the log keeps growing, so each case
            // must add exactly one error to the count taken here.
            const int antes = int(erros().size());
            d.MemoWhere->SetText(QString::fromUtf8(c.criterio));
            clica(d.B_OK);
            EXPECT_TRUE(d.isVisible());
            ASSERT_EQ(erros().size(), antes + 1);
            EXPECT_EQ(erros().last(), c.mensagem);
        }
        // Names beyond ASCII and balanced parentheses inside texts are fine.
        d.MemoWhere->SetText(QStringLiteral("(nome <> '(' and nome <> 'ç)') and codigo in (1, 2)"));
        clica(d.B_OK);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.exemplo_filtro")).toInt(), 6);
    EXPECT_EQ(codigos(lista->Q_Lista), QStringLiteral("1,2"));
    // The list itself runs the criterion as one statement, and stops it when
    // it runs too long.
    EXPECT_TRUE(lista->Q_Lista.Prepared);
    QString mostrada;
    QElapsedTimer relogio;
    relogio.start();
    filtra(lista, [&](TF_FiltroGlobal& d) {
        d.MemoWhere->SetText(QStringLiteral("codigo = 1 and pg_sleep(5) is not null"));
        // A second script, queued from inside the first, for the error form that the OK click
        // below brings up. Setting the modal result closes that form and lets the click return.
        ui::ModalDriver::push([&](ui::Form& f) {
            mostrada = static_cast<module::TF_Erro&>(f).Memo1->Text();
            module::F_Erro->sMensagemTecnica.clear();
            f.SetModalResult(ui::mrOk);
        });
        clica(d.B_OK);
    });
    // The limit is 300 ms and the sleep 5000 ms, so finishing within 4000 ms shows the statement
    // was cut off and not waited for, with ample room for a slow machine.
    EXPECT_LT(relogio.elapsed(), 4000);
    EXPECT_EQ(mostrada, QStringLiteral("O registro está sendo alterado por outro usuário. Tente novamente em instantes."));
    // Dropping the variable and loading again keeps the 300 ms limit out of the tests that follow.
    qunsetenv("KORVA_SETTINGS");
    platform::InstallationSettings::load();
}

// What is typed into an input box is found as typed and never becomes SQL.
TEST_F(FiltroTest, TypedValuesAreFoundAndNeverChangeTheSql)
{
    // botao is the object name the button is looked up by, and criterio the exact text the memo
    // must show after the click.
    struct Caso {
        const char* botao;
        const char* campo;
        QString valor;
        QString criterio;
        QString esperado; // codes, or "erro"
    };
    // Quotes are doubled, so D'Ávila becomes 'D''Ávila'. In a pattern a backslash is doubled too,
    // while the percent sign of 50% stays as it is. A pattern on a numeric field goes through a
    // cast to varchar. For valor, 7.5 is written bare, but "1 or 1=1" is no number and is quoted,
    // so the comparison fails in the database and the case ends in "erro".
    const QList<Caso> casos = {
        {"B_Igual", "nome", QStringLiteral("D'Ávila Embalagens"), QStringLiteral(" \"nome\" = 'D''Ávila Embalagens'"), "4"},
        {"B_Igual", "nome", QStringLiteral("x' or '1'='1"), QStringLiteral(" \"nome\" = 'x'' or ''1''=''1'"), ""},
        {"B_Contendo", "nome", QStringLiteral("\\temp"), QStringLiteral(" \"nome\" OPERATOR(korva.~~~) '%\\\\temp%'"), "5"},
        {"B_Contendo", "nome", QStringLiteral("50%"), QStringLiteral(" \"nome\" OPERATOR(korva.~~~) '%50%%'"), "6"},
        {"B_FinalizadoPor", "valor", QStringLiteral("25"), QStringLiteral(" CAST(\"valor\" AS varchar) OPERATOR(korva.~~~) '%25'"), "3"},
        // Regardless of case and accents.
        {"B_Contendo", "nome", QStringLiteral("CAUSTICA"), QStringLiteral(" \"nome\" OPERATOR(korva.~~~) '%CAUSTICA%'"), "3"},
        {"B_IniciadoPor", "nome", QStringLiteral("d'avila"), QStringLiteral(" \"nome\" OPERATOR(korva.~~~) 'd''avila%'"), "4"},
        {"B_FinalizadoPor", "nome", QStringLiteral("SAL"), QStringLiteral(" \"nome\" OPERATOR(korva.~~~) '%SAL'"), "5"},
        {"B_Maior", "valor", QStringLiteral("7.5"), QStringLiteral(" \"valor\" > 7.5"), "1,2,4"},
        {"B_Igual", "valor", QStringLiteral("1 or 1=1"), QStringLiteral(" \"valor\" = '1 or 1=1'"), "erro"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        // A new list for each case, so no criterion is carried over from the one before; clearing
        // the log lets the error count start at zero.
        auto* lista = abre<TF_ListaFiltro>();
        dialogs.clear();
        filtra(lista, [&](TF_FiltroGlobal& d) {
            seleciona(d.ListFieldWhere, QString::fromLatin1(c.campo));
            dialogs.push(ui::mrOk, c.valor);
            clica(d.findChild<ui::SpeedButton*>(QString::fromLatin1(c.botao)));
            EXPECT_EQ(d.MemoWhere->Text(), c.criterio);
            clica(d.B_OK);
            if (c.esperado == QLatin1String("erro")) {
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(erros().size(), 1);
                // After a refusal the dialog is still open, so it is closed by its cancel button.
                clica(d.B_Cancela);
            }
        });
        if (c.esperado == QLatin1String("erro")) {
            // The query keeps its first text and is not even wrapped as a derived table.
            EXPECT_EQ(lista->Q_Lista.SQL().Text(), kSqlInicial);
        } else {
            EXPECT_EQ(codigos(lista->Q_Lista), c.esperado);
            EXPECT_TRUE(erros().isEmpty());
        }
    }
}

TEST_F(FiltroTest, DatesAreWrittenAsToDateAndABadDateIsRefused)
{
    auto* lista = abre<TF_ListaFiltro>();
    filtra(lista, [&](TF_FiltroGlobal& d) {
        // Without a field: the comparison and period buttons, and the pattern buttons.
        clica(d.B_Igual);
        clica(d.B_Periodo);
        clica(d.B_Contendo);
        // No input box opens without a selected field, so no answers are queued. The pattern
        // button words its message differently from the other two.
        EXPECT_EQ(erros(), (QStringList{"Selecione um campo disponível!", "Selecione um campo disponível!",
                                        "Nenhum campo foi selecionado !"}));
        seleciona(d.ListFieldWhere, QStringLiteral("data"));
        dialogs.push(ui::mrOk, QStringLiteral("31/02/2024"));
        clica(d.B_Igual);
        EXPECT_EQ(erros().last(), QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"));
        EXPECT_EQ(d.MemoWhere->Text(), QString());
        // The day comes first and is padded: 5/1/2026 is written as 05/01/2026, the fifth of
        // January. The hyphens in the TO_DATE format accept the slashes of the value.
        dialogs.push(ui::mrOk, QStringLiteral("5/1/2026"));
        clica(d.B_Igual);
        clica(d.B_OU);
        // The period button asks twice, first for the start and then for the end. BETWEEN includes
        // both days.
        dialogs.push(ui::mrOk, QStringLiteral("01/02/2026"));
        dialogs.push(ui::mrOk, QStringLiteral("01/03/2026"));
        clica(d.B_Periodo);
        EXPECT_EQ(d.MemoWhere->Text(), QStringLiteral(" \"data\" = TO_DATE('05/01/2026', 'DD-MM-YYYY') OR  \"data\" BETWEEN "
                                                      "TO_DATE('01/02/2026', 'DD-MM-YYYY') AND TO_DATE('01/03/2026', 'DD-MM-YYYY')"));
        clica(d.B_OK);
    });
    // Row 1 matches the single day, rows 4 and 5 the period.
    EXPECT_EQ(codigos(lista->Q_Lista), QStringLiteral("1,4,5"));
}

// ---- the criteria grid ---------------------------------------------------------------

TEST_F(FiltroTest, CriteriaRowsJoinedByOuAreBoundAndKeptForTheNextUse)
{
    auto* lista = abre<TF_ListaFiltro5>();
    const QStringList inicial = lista->MainTableQuery.SQL().lines();
    filtra5(lista, [&](TF_FiltroGlobal2& d) {
        EXPECT_TRUE(d.Linhas.empty());
        linha(d, QStringLiteral("E"), QStringLiteral("nome"), QStringLiteral("INICIADO"), QStringLiteral("Sal"));
        linha(d, QStringLiteral("OU"), QStringLiteral("nome"), QStringLiteral("CONTENDO"), QStringLiteral("'Ávila"));
        clica(d.B_OK);
    });
    // The values are bound as parameters and do not appear in the text. The connector of the first
    // row is left out because nothing precedes it: its E is not written, while the OU of the
    // second becomes OR.
    EXPECT_EQ(lista->MainTableQuery.SQL().lines(),
              (QStringList{"select codigo, nome, data, valor", "  from korva.exemplo_filtro", "/* Clausula WHERE */", "WHERE ",
                           "  \"nome\" OPERATOR(korva.~~~) :CRITERIO1", "OR  \"nome\" OPERATOR(korva.~~~) :CRITERIO2", "/* Clausula ORDER BY */",
                           "order by codigo"}));
    EXPECT_EQ(codigos(lista->MainTableQuery), QStringLiteral("1,4"));
    EXPECT_EQ(lista->Q_Criterio_Filtro2.RecordCount(), 2);

    // The rows come back; without rows the list loses its WHERE lines.
    filtra5(lista, [&](TF_FiltroGlobal2& d) {
        ASSERT_EQ(d.Linhas.size(), 2u);
        EXPECT_EQ(d.Linhas[1].DBComboBox3->Text(), QStringLiteral("OU"));
        EXPECT_EQ(d.Linhas[1].DBComboBox2->Text(), QStringLiteral("CONTENDO"));
        EXPECT_EQ(d.Linhas[1].DBEdit1->Text(), QStringLiteral("'Ávila"));
        // Focus makes the first row the current one, and Delete removes the current row. The other
        // row then moves to index 0 and becomes current, so the second Delete needs no focus
        // change.
        d.Linhas[0].DBEdit1->setFocus();
        clica(d.DBNavigator1Delete);
        ASSERT_EQ(d.Linhas.size(), 1u);
        EXPECT_EQ(d.Linhas[0].DBEdit1->Text(), QStringLiteral("'Ávila"));
        clica(d.DBNavigator1Delete);
        EXPECT_TRUE(d.Linhas.empty());
        clica(d.B_OK);
    });
    EXPECT_EQ(lista->MainTableQuery.SQL().lines(),
              (QStringList{"select codigo, nome, data, valor", "  from korva.exemplo_filtro", "/* Clausula ORDER BY */",
                           "order by codigo"}));
    EXPECT_EQ(codigos(lista->MainTableQuery), QStringLiteral("1,2,3,4,5,6"));
    EXPECT_EQ(lista->Q_Criterio_Filtro2.RecordCount(), 0);
    // Four lines are left of the five the query opened with, so clearing the filter does not bring
    // back the first text line for line.
    EXPECT_EQ(lista->MainTableQuery.SQL().Count(), inicial.size() - 1);
}

TEST_F(FiltroTest, EachOperatorGivesItsLineAndItsRows)
{
    struct Caso {
        QString campo, operador, valor1, valor2, linha, esperado;
    };
    // NULO takes no parameter, ENTRE two, and DENTRO one for each item: 1, '3' ,"5" is split at
    // the commas and stripped of blanks and quotes, giving three. The 10,5 of the ENTRE case has a
    // decimal comma. Matching the start of a number needs a cast to varchar, as in the other
    // dialog.
    const QList<Caso> casos = {
        {"data", "NULO", "", "", "  \"data\" IS NULL", "2,3,6"},
        {"valor", "ENTRE", "5", "10,5", "  \"valor\" BETWEEN :CRITERIO1 AND :CRITERIO2", "1,5,6"},
        {"data", "ENTRE", "01/01/2026", "10/02/2026", "  \"data\" BETWEEN :CRITERIO1 AND :CRITERIO2", "1,4"},
        {"codigo", "DENTRO", "1, '3' ,\"5\"", "", "  \"codigo\" IN (:CRITERIO1, :CRITERIO2, :CRITERIO3)", "1,3,5"},
        {"nome", "IGUAL", "D'Ávila Embalagens", "", "  \"nome\" = :CRITERIO1", "4"},
        {"nome", "DIFERENTE", "x' or '1'='1", "", "  \"nome\" <> :CRITERIO1", "1,2,3,4,5,6"},
        {"nome", "CONTENDO", "\\temp", "", "  \"nome\" OPERATOR(korva.~~~) :CRITERIO1", "5"},
        {"nome", "FINALIZADO", "50%", "", "  \"nome\" OPERATOR(korva.~~~) :CRITERIO1", "6"},
        // Text is found whatever its case and accents.
        {"nome", "CONTENDO", "SAL", "", "  \"nome\" OPERATOR(korva.~~~) :CRITERIO1", "1,5"},
        {"nome", "INICIADO", "d'avila", "", "  \"nome\" OPERATOR(korva.~~~) :CRITERIO1", "4"},
        {"nome", "FINALIZADO", "CAUSTICA", "", "  \"nome\" OPERATOR(korva.~~~) :CRITERIO1", "3"},
        {"data", "MAIOR IGUAL", "01/02/2026", "", "  \"data\" >= :CRITERIO1", "4,5"},
        {"valor", "MENOR", "7", "", "  \"valor\" < :CRITERIO1", "3,6"},
        {"valor", "INICIADO", "1", "", "  CAST(\"valor\" AS varchar) OPERATOR(korva.~~~) :CRITERIO1", "1,4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.operador + QLatin1Char(' ') + c.valor1).toStdString());
        auto* lista = abre<TF_ListaFiltro5>();
        filtra5(lista, [&](TF_FiltroGlobal2& d) {
            linha(d, QStringLiteral("E"), c.campo, c.operador, c.valor1, c.valor2);
            clica(d.B_OK);
        });
        const QStringList sql = lista->MainTableQuery.SQL().lines();
        // Two lines of select, the WHERE marker, WHERE, one criterion, the ORDER BY marker and the
        // order make seven, which puts the criterion at index 4.
        ASSERT_EQ(sql.size(), 7);
        EXPECT_EQ(sql[4], c.linha);
        EXPECT_EQ(codigos(lista->MainTableQuery), c.esperado);
        EXPECT_TRUE(dialogs.calls().isEmpty());
    }
}

TEST_F(FiltroTest, RowEditingFollowsTheOperator)
{
    auto* lista = abre<TF_ListaFiltro5>();
    filtra5(lista, [&](TF_FiltroGlobal2& d) {
        clica(d.DBNavigator1Insert);
        ASSERT_EQ(d.Linhas.size(), 1u);
        const TF_FiltroGlobal2::Linha& l = d.Linhas[0];
        EXPECT_EQ(l.DBComboBox3->Text(), QStringLiteral("E"));
        EXPECT_EQ(l.DBComboBox1->Text(), QStringLiteral("codigo")); // the first field of the list
        EXPECT_EQ(l.DBComboBox2->Text(), QStringLiteral("IGUAL"));
        EXPECT_EQ(l.DBComboBox2->count(), 12);
        EXPECT_FALSE(l.DBComboBox2->isEditable());
        // The row starts with IGUAL, which takes one value, so only the first box is open. Typing
        // into the second must leave it empty.
        EXPECT_FALSE(l.DBEdit1->ReadOnly());
        EXPECT_TRUE(l.DBEdit2->ReadOnly());
        l.DBEdit2->setFocus();
        typeInto(l.DBEdit2, QStringLiteral("9"));
        EXPECT_EQ(l.DBEdit2->Text(), QString());

        l.DBComboBox2->setCurrentIndex(l.DBComboBox2->findText(QStringLiteral("ENTRE")));
        l.DBEdit1->setFocus();
        typeInto(l.DBEdit1, QStringLiteral("1"));
        l.DBEdit2->setFocus();
        typeInto(l.DBEdit2, QStringLiteral("9"));
        EXPECT_EQ(d.Q_Criterio.FieldByName(QStringLiteral("VALOR2")).AsString(), QStringLiteral("9"));

        // Going from ENTRE to MAIOR keeps the first value and clears the second, so no leftover
        // upper bound stays in the row.
        l.DBComboBox2->setCurrentIndex(l.DBComboBox2->findText(QStringLiteral("MAIOR")));
        EXPECT_EQ(l.DBEdit1->Text(), QStringLiteral("1"));
        EXPECT_EQ(l.DBEdit2->Text(), QString());
        EXPECT_TRUE(l.DBEdit2->ReadOnly());

        l.DBComboBox2->setCurrentIndex(l.DBComboBox2->findText(QStringLiteral("NULO")));
        EXPECT_EQ(l.DBEdit1->Text(), QString());
        EXPECT_TRUE(l.DBEdit1->ReadOnly());
        EXPECT_EQ(l.DBEdit1->cursor().shape(), Qt::ForbiddenCursor);
        // The cleared value is stored as NULL in the dataset, not just blanked on screen.
        EXPECT_TRUE(d.Q_Criterio.FieldByName(QStringLiteral("VALOR1")).IsNull());
        EXPECT_EQ(d.Q_Criterio.FieldByName(QStringLiteral("OPERADOR")).AsString(), QStringLiteral("NULO"));
        clica(d.B_Cancela);
    });
    // The dialog edits its own rows, and after a cancel none of them are in the form's dataset.
    // The single opening is the one made when the list was shown.
    EXPECT_EQ(lista->Q_Criterio_Filtro2.RecordCount(), 0);
    EXPECT_EQ(lista->aberturas, 1);
}

TEST_F(FiltroTest, ABadDateOrAFailingCriterionLeavesTheListAsItWas)
{
    // One list serves all the cases: every refusal must leave it as it was, so the opening count
    // stays at 1 to the end.
    auto* lista = abre<TF_ListaFiltro5>();
    const QStringList inicial = lista->MainTableQuery.SQL().lines();
    struct Caso {
        QString campo, operador, valor, mensagem;
    };
    // A date that doesn't exist has its own message. A text for a numeric field and a DENTRO list
    // holding only blank items share the general one.
    const QList<Caso> casos = {
        {"data", "IGUAL", "31/02/2024", "Data Inválida!\n\rFormato válido : DD/MM/AAAA"},
        {"codigo", "IGUAL", "abc", "Erro no Critério de Seleção!"},
        {"codigo", "DENTRO", " , ''", "Erro no Critério de Seleção!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        dialogs.clear();
        filtra5(lista, [&](TF_FiltroGlobal2& d) {
            linha(d, QStringLiteral("E"), c.campo, c.operador, c.valor);
            clica(d.B_OK);
        });
        EXPECT_EQ(erros(), QStringList{c.mensagem});
        EXPECT_EQ(lista->MainTableQuery.SQL().lines(), inicial);
        EXPECT_EQ(lista->aberturas, 1);
        EXPECT_EQ(lista->Q_Criterio_Filtro2.RecordCount(), 0);
    }
    // A cancel with rows typed changes nothing either.
    filtra5(lista, [&](TF_FiltroGlobal2& d) {
        linha(d, QStringLiteral("E"), QStringLiteral("codigo"), QStringLiteral("IGUAL"), QStringLiteral("1"));
        clica(d.B_Cancela);
    });
    EXPECT_EQ(lista->MainTableQuery.SQL().lines(), inicial);
    EXPECT_EQ(lista->aberturas, 1);
    EXPECT_EQ(lista->Q_Criterio_Filtro2.RecordCount(), 0);
}

// The dialogs as a buyer sees them, written as pictures when KORVA_SCREENSHOTS names a folder.
TEST_F(FiltroTest, DialogsRenderAsFinishedWindows)
{
    // Takes every fifth pixel in both directions, so a 400 by 300 window gives 80 x 60 = 4800
    // samples, and expects more than 8 different colours, which a blank window would not have. The
    // picture is saved only when the variable is set, and a failed save does not fail the test.
    auto foto = [](QWidget* w, const QString& nome) {
        QApplication::processEvents();
        const QImage image = w->grab().toImage();
        QSet<QRgb> cores;
        for (int y = 0; y < image.height(); y += 5)
            for (int x = 0; x < image.width(); x += 5) cores.insert(image.pixel(x, y));
        EXPECT_GT(cores.size(), 8) << nome.toStdString();
        const QByteArray dir = qgetenv("KORVA_SCREENSHOTS");
        if (!dir.isEmpty()) image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + nome + QStringLiteral(".png"));
    };
    auto* lista = abre<TF_ListaFiltro>();
    filtra(lista, [&](TF_FiltroGlobal& d) {
        seleciona(d.ListFieldWhere, QStringLiteral("nome"));
        dialogs.push(ui::mrOk, QStringLiteral("Sal"));
        clica(d.B_IniciadoPor);
        foto(&d, QStringLiteral("filtro_criterio"));
        d.PageControl1->SetActivePage(d.TabClassificacao);
        seleciona(d.ListFieldOrder, QStringLiteral("valor"));
        d.ckDesc->setChecked(true);
        clica(d.B_adiciona);
        foto(&d, QStringLiteral("filtro_classificacao"));
        clica(d.B_Cancela);
    });
    auto* lista5 = abre<TF_ListaFiltro5>();
    filtra5(lista5, [&](TF_FiltroGlobal2& d) {
        linha(d, QStringLiteral("E"), QStringLiteral("nome"), QStringLiteral("CONTENDO"), QStringLiteral("sal"));
        linha(d, QStringLiteral("OU"), QStringLiteral("valor"), QStringLiteral("ENTRE"), QStringLiteral("5"), QStringLiteral("10"));
        linha(d, QStringLiteral("E"), QStringLiteral("data"), QStringLiteral("NULO"), QString());
        foto(&d, QStringLiteral("filtro_grade"));
        clica(d.B_Cancela);
    });
}

} // namespace
