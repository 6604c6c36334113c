// The edits the screens ask for, driven by keys and mouse under the offscreen
// platform: masks (typing, stored value with and without literals), key
// filters, case, spin, password, link label, hidden tabs and the wait panel.
#include "platform/core/Error.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/GridColumns.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TextoInteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace korva::platform;
using namespace korva::platform::ui;
using namespace Qt::StringLiterals;

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class EditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        layout = new QVBoxLayout(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    template <class T>
    T* add(T* w)
    {
        layout->addWidget(w);
        w->show();
        return w;
    }
    static void typeKeys(QWidget* w, const QString& keys)
    {
        w->setFocus(Qt::OtherFocusReason);
        korva::test::typeInto(w, keys);
    }

    QWidget window;
    QVBoxLayout* layout = nullptr;
};

} // namespace

TEST_F(EditsTest, MasksShowLiteralsAndStoreAsTheMaskSays)
{
    struct Case {
        const char* mask;
        const char* typed;
        const char* shown;
        const char* stored;
    };
    const Case cases[] = {
        {"99.999-999;0;_", "12345678", "12.345-678", "12345678"},   // CEP without literals
        {"99.999-999;1;_", "12345678", "12.345-678", "12.345-678"}, // with them
        {"000.000.000-00;0;_", "12345678901", "123.456.789-01", "12345678901"},
        {"(99) 9999-9999;0;_", "1133", "(11) 33__-____", "1133"},   // partly typed
        {">LLL-0000;1;_", "abc1234", "ABC-1234", "ABC-1234"},       // letters in capitals
        {"00/00;0;_", "1x2", "12/__", "12"},                         // a letter is refused in a digit place
        {"99.999-999;0;_", "", "__.___-___", ""},                    // nothing typed: no value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto* e = add(new MaskEdit(&window, QString::fromLatin1(c.mask)));
        e->setCursorPosition(0);
        typeKeys(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->displayText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(e->Value(), QString::fromLatin1(c.stored));
        delete e;
    }
}

TEST_F(EditsTest, ADataAwareMaskShowsTheStoredValueAndWritesItBack)
{
    db::DataSet ds;
    ds.AddField(u"cep"_s, db::FieldType::String, 10);
    ds.AddField(u"fone"_s, db::FieldType::String, 20);
    ds.Open();
    ds.Append();
    ds.FieldByName(u"cep"_s).SetAsString(u"01310100"_s);
    ds.FieldByName(u"fone"_s).SetAsString(u"(11) 3333-4444"_s);
    ds.Post();
    db::DataSource src(&ds);
    auto* cep = add(new DBMaskEdit(&window, u"99.999-999;0;_"_s));
    cep->SetDataSource(&src);
    cep->SetDataField(u"cep"_s);
    auto* fone = add(new DBMaskEdit(&window, u"(99) 9999-9999;1;_"_s));
    fone->SetDataSource(&src);
    fone->SetDataField(u"fone"_s);
    EXPECT_EQ(cep->displayText(), u"01.310-100"_s);
    EXPECT_EQ(fone->displayText(), u"(11) 3333-4444"_s);

    cep->setFocus();
    cep->selectAll();
    QTest::keyClick(cep, Qt::Key_Backspace);
    cep->setCursorPosition(0);
    QTest::keyClicks(cep, u"04567000"_s);
    fone->setFocus(); // leaving writes the field
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    EXPECT_EQ(ds.FieldByName(u"cep"_s).AsString(), u"04567000"_s);
    ds.Post();
    EXPECT_EQ(ds.FieldByName(u"cep"_s).AsString(), u"04567000"_s);
}

TEST_F(EditsTest, ChangingAMaskShowsTheStoredValueAgainAndWritesNothing)
{
    db::DataSet ds;
    ds.AddField(u"doc"_s, db::FieldType::String, 20);
    ds.Open();
    for (const char* v : {"123.456.789-09", "12345678909"}) {
        ds.Append();
        ds.FieldByName(u"doc"_s).SetAsString(QString::fromLatin1(v));
        ds.Post();
    }
    db::DataSource src(&ds);
    const QString cnpj = u"00\\.000\\.000\\/0000\\-00;1;_"_s, cpf = u"000\\.000\\.000\\-00;1;_"_s;
    auto* doc = add(new DBMaskEdit(&window, cnpj));
    doc->SetDataSource(&src);
    doc->SetDataField(u"doc"_s);
    for (const char* stored : {"12345678909", "123.456.789-09"}) {
        SCOPED_TRACE(stored);
        ds.Locate(u"doc"_s, QString::fromLatin1(stored));
        doc->SetEditMask(cnpj);
        doc->SetEditMask(cpf);
        EXPECT_EQ(doc->displayText(), u"123.456.789-09"_s);
        EXPECT_EQ(ds.State(), db::DataSetState::Browse);
        EXPECT_EQ(ds.FieldByName(u"doc"_s).AsString(), QString::fromLatin1(stored));
    }
}

TEST_F(EditsTest, KeyFiltersAndCaseTakeOnlyWhatTheySay)
{
    struct Case {
        const char* name;
        std::function<void(QLineEdit*)> setup;
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {"digits", [](QLineEdit* e) { DigitsOnly(e); }, "12a3-4,5", "12345"},
        {"decimal", [](QLineEdit* e) { DecimalOnly(e); }, "1a2.5.7", "12,57"},         // "." is the comma; one only
        {"decimal places", [](QLineEdit* e) { DecimalOnly(e, 2); }, "3,14159", "3,14"},
        {"no sign", [](QLineEdit* e) { DecimalOnly(e); }, "-5", "5"},
        {"sign", [](QLineEdit* e) { DecimalOnly(e, 2, true); }, "-5.5", "-5,5"},
        {"upper", [](QLineEdit* e) { SetCharCase(e, CharCase::Upper); }, "São paulo", "SÃO PAULO"},
        {"lower", [](QLineEdit* e) { SetCharCase(e, CharCase::Lower); }, "Ana@Korva.COM", "ana@korva.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* e = add(new Edit(&window));
        c.setup(e);
        typeKeys(e, QString::fromUtf8(c.typed));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.result));
        // Pasted text is filtered too.
        e->clear();
        e->insert(QString::fromUtf8(c.typed));
        if (QString::fromUtf8(c.name) == QLatin1String("upper") || QString::fromUtf8(c.name) == QLatin1String("lower"))
            EXPECT_EQ(e->text(), QString::fromUtf8(c.result));
        else
            EXPECT_TRUE(e->text().isEmpty() || e->text() == QString::fromUtf8(c.result)) << e->text().toStdString();
        delete e;
    }
}

TEST_F(EditsTest, SpinPasswordListAndLinkAnswerKeysAndMouse)
{
    auto* spin = add(new SpinEdit(&window, 1, 12));
    int changes = 0;
    spin->OnChange = [&](QObject*) { ++changes; };
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->Value(), 3);
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(spin->Value(), 2);
    EXPECT_EQ(changes, 3);
    spin->SetValue(99);
    EXPECT_EQ(spin->Value(), 12); // within its range

    auto* senha = add(new PasswordEdit(&window));
    typeKeys(senha, u"segredo"_s);
    EXPECT_EQ(senha->Text(), u"segredo"_s);
    EXPECT_NE(senha->displayText(), u"segredo"_s);

    // A drop-down list takes no typing of its own.
    auto* lista = add(new ComboBox(&window));
    lista->addItems({u"Janeiro"_s, u"Fevereiro"_s, u"Março"_s});
    EXPECT_FALSE(lista->isEditable());
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Down);
    EXPECT_EQ(lista->currentText(), u"Fevereiro"_s);

    auto* link = add(new LinkLabel(u"Abrir cadastro"_s, &window));
    int clicks = 0;
    link->OnClick = [&](QObject*) { ++clicks; };
    QApplication::processEvents();
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Return);
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(link->Caption(), u"Abrir cadastro"_s);
    link->setEnabled(false);
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    EXPECT_EQ(clicks, 3);
}

TEST_F(EditsTest, AHiddenTabsPageComesToFrontForItsControl)
{
    auto* pages = add(new PageControl(&window));
    TabSheet* geral = pages->AddSheet(u"TabGeral"_s, u"Geral"_s);
    TabSheet* fiscal = pages->AddSheet(u"TabFiscal"_s, u"Fiscal"_s);
    auto* e1 = new Edit(geral);
    auto* e2 = new Edit(fiscal);
    (void)e1;
    pages->SetTabVisible(fiscal, false);
    EXPECT_FALSE(pages->TabVisible(fiscal));
    EXPECT_EQ(pages->ActivePage(), geral);
    pages->SetTabVisible(fiscal, true);
    // Without tabs at all, code brings the page of a control to front.
    pages->SetTabsVisible(false);
    EXPECT_FALSE(pages->tabBar()->isVisible());
    pages->FocusControl(e2);
    QApplication::processEvents();
    EXPECT_EQ(pages->ActivePage(), fiscal);
    EXPECT_TRUE(e2->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), e2);
}

TEST_F(EditsTest, TheWaitPanelShowsWhileTheStepRunsAndGoesAfter)
{
    QStringList seen;
    WaitPanel::Run(&window, u"Gerando pedidos..."_s, 3, [&](WaitPanel& p) {
        auto* panel = window.findChild<WaitPanel*>();
        ASSERT_EQ(panel, &p);
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor, Qt::WaitCursor);
        for (int i = 1; i <= 3; ++i) {
            p.SetMessage(u"Pedido %1 de 3"_s.arg(i));
            p.Progress(i);
            seen << u"%1:%2/%3"_s.arg(p.Message()).arg(p.Done()).arg(p.Total());
        }
    });
    EXPECT_EQ(seen, (QStringList{u"Pedido 1 de 3:1/3"_s, u"Pedido 2 de 3:2/3"_s, u"Pedido 3 de 3:3/3"_s}));
    EXPECT_EQ(window.findChild<WaitPanel*>(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A failing step takes the panel away and passes its failure on.
    EXPECT_THROW(WaitPanel::Run(&window, u"x"_s, 0, [](WaitPanel&) { throw Error(u"falhou"_s); }), Error);
    EXPECT_EQ(window.findChild<WaitPanel*>(), nullptr);
}

namespace {

// A grid over a small in-memory list, for the column kinds.
class GridColumnsTest : public EditsTest {
protected:
    void SetUp() override
    {
        EditsTest::SetUp();
        window.resize(640, 300);
        for (auto [name, type] : {std::pair{"ativo", db::FieldType::String}, {"unidade", db::FieldType::String},
                                  {"grupo", db::FieldType::Integer}, {"codigo", db::FieldType::String}})
            ds.AddField(QString::fromLatin1(name), type, 10);
        ds.Open();
        for (int i = 1; i <= 3; ++i) {
            ds.Append();
            ds.FieldByName(u"ativo"_s).SetAsString(i == 2 ? u"N"_s : u"S"_s);
            ds.FieldByName(u"unidade"_s).SetAsString(u"KG"_s);
            ds.FieldByName(u"grupo"_s).SetAsInteger(1);
            ds.FieldByName(u"codigo"_s).SetAsString(QString::number(i));
            ds.Post();
        }
        grupos.AddField(u"id"_s, db::FieldType::Integer);
        grupos.AddField(u"nome"_s, db::FieldType::String, 20);
        grupos.Open();
        for (auto [id, nome] : {std::pair{1, "Insumos"}, {2, "Embalagens"}}) {
            grupos.Append();
            grupos.FieldByName(u"id"_s).SetAsInteger(id);
            grupos.FieldByName(u"nome"_s).SetAsString(QString::fromLatin1(nome));
            grupos.Post();
        }
        ds.First();
        grid = add(new DBGrid(&window));
        grid->SetDataSource(&src);
        grid->SetColumns({{u"ativo"_s, u"Ativo"_s, 50}, {u"unidade"_s, u"Unid."_s, 80}, {u"grupo"_s, u"Grupo"_s, 120},
                          {u"codigo"_s, u"Código"_s, 100}});
        previous = setExceptionHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const Error& err) {
                errors << err.message();
            }
        });
        QApplication::processEvents();
    }
    void TearDown() override { setExceptionHandler(previous); }

    QPoint cell(int row, int column) { return grid->visualRect(grid->model()->index(row, column)).center(); }
    void startEditing(int row, int column)
    {
        QApplication::processEvents(); // an editor's close is queued
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_F2);
        QApplication::processEvents();
    }
    QString value(int record, const char* field) { return ds.valueAt(record - 1, ds.FieldByName(QString::fromLatin1(field)).Index()).toString(); }

    db::DataSet ds, grupos;
    db::DataSource src{&ds};
    DBGrid* grid = nullptr;
    QStringList errors;
    ExceptionHandler previous;
};

} // namespace

TEST_F(GridColumnsTest, CheckColumnsSwitchByMouseAndSpace)
{
    CheckColumn(*grid, 0, u"S"_s, u"N"_s);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(1, 0));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName(u"ativo"_s).AsString(), u"S"_s);
    ds.Post();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    ds.Post();
    EXPECT_EQ(value(2, "ativo"), u"N"_s);
    EXPECT_EQ(value(1, "ativo"), u"S"_s);
    grid->SetReadOnly(true);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(ds.State(), db::DataSetState::Browse);
}

// The exit runs when the cell leaves a column, after the cell's text is
// written; an exit that refuses keeps the cell in its column; the enter follows.
TEST_F(GridColumnsTest, ColumnExitSeesTheWrittenCellAndMayKeepIt)
{
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QStringList seen;
    grid->OnColExit = [&](DBGrid&, int column) {
        seen << u"exit %1 %2"_s.arg(column).arg(ds.FieldByName(u"unidade"_s).AsString());
        if (column == 2) throw Error(u"Grupo inválido!"_s);
    };
    grid->OnColEnter = [&](DBGrid&, int column) { seen << u"enter %1"_s.arg(column); };
    QTest::keyClick(grid, Qt::Key_F2);
    auto* line = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(line, nullptr);
    line->selectAll();
    typeKeys(line, u"UN"_s);
    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down); // same column: no exit; the row is saved
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(seen, (QStringList{u"exit 1 UN"_s, u"enter 2"_s, u"exit 2 KG"_s}));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2));
    EXPECT_EQ(errors, QStringList{u"Grupo inválido!"_s});
    EXPECT_EQ(value(1, "unidade"), u"UN"_s);
    // A save (which resets the rows) keeps the current column.
    ds.Edit();
    ds.Post();
    EXPECT_EQ(grid->currentIndex().column(), 2);
}

// A click on a row below a new one leaves the new row first: saved, or dropped when untouched, the
// cursor lands on the record clicked; refused, or dropped by its own check, it stays, and the
// highlight is where the cursor is (the cell a key or a delete acts on).
TEST_F(GridColumnsTest, AClickBelowANewRowLandsOnTheRecordClickedOrLeavesTheHighlightOnTheCursor)
{
    struct Caso {
        const char* caso;
        QString typed;    // into the new row's code ("": untouched)
        int check;        // before the save: 0 none, 1 refuses, 2 drops the row and stops
        QString landsOn;  // the code of the record the cursor is on
    };
    for (const Caso& c : {Caso{"untouched: dropped", u""_s, 0, u"2"_s}, Caso{"saved", u"9"_s, 0, u"2"_s},
                          Caso{"refused", u"9"_s, 1, u"9"_s}, Caso{"dropped by its check", u"9"_s, 2, u"1"_s}}) {
        SCOPED_TRACE(c.caso);
        ds.First();
        ds.BeforePost = [&](db::DataSet& d) {
            if (c.check == 1) throw Error(u"Recusado!"_s);
            if (c.check == 2) {
                d.Cancel();
                throw Abort();
            }
        };
        const int records = ds.RecordCount();
        ds.Insert();
        if (!c.typed.isEmpty()) ds.FieldByName(u"codigo"_s).SetAsString(c.typed);
        QApplication::processEvents();
        // Rows: the new one, then 1, 2, 3...: the click is on record "2".
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(2, 3));
        QApplication::processEvents();
        EXPECT_EQ(ds.FieldByName(u"codigo"_s).AsString(), c.landsOn);
        EXPECT_EQ(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->currentIndex()});
        EXPECT_EQ(grid->currentIndex().column(), 3);
        ds.BeforePost = nullptr;
        if (ds.State() == db::DataSetState::Insert) ds.Cancel();
        if (ds.RecordCount() > records && ds.Locate(u"codigo"_s, u"9"_s)) ds.Delete();
        errors.clear();
    }
}

TEST_F(GridColumnsTest, ManyRowsSelectedStaySelectedWhileATickIsEdited)
{
    SetMultiSelect(*grid, true);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(2, 1));
    EXPECT_EQ(SelectedRecords(*grid), (QList<int>{1, 3}));
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRecords(*grid), (QList<int>{1, 2, 3}));
    CheckColumn(*grid, 0, u"S"_s, u"N"_s);
    grid->selectionModel()->setCurrentIndex(grid->model()->index(2, 0), QItemSelectionModel::NoUpdate);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    EXPECT_EQ(SelectedRecords(*grid), (QList<int>{1, 2, 3}));
}

// A pick list offers its values in the cell (typing stays free); a look-up
// column shows the list's name for the key and stores the key chosen, by
// keys and by mouse.
TEST_F(GridColumnsTest, PickListAndLookUpCellsChooseInADropDown)
{
    QList<GridColumn> columns = grid->Columns();
    columns[1].PickList = {u"KG"_s, u"UN"_s, u"CX"_s};
    columns[2].Lookup = {&grupos, u"id"_s, u"nome"_s};
    grid->SetColumns(columns);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), u"Insumos"_s);

    startEditing(0, 1);
    auto* unidade = qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(unidade, nullptr);
    EXPECT_EQ(unidade->currentText(), u"KG"_s);
    QTest::keyClick(unidade, Qt::Key_Down);
    QTest::keyClick(unidade, Qt::Key_Return);
    EXPECT_EQ(ds.FieldByName(u"unidade"_s).AsString(), u"UN"_s);
    startEditing(0, 1);
    unidade = qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
    unidade->lineEdit()->selectAll();
    typeKeys(unidade->lineEdit(), u"LT"_s);
    QTest::keyClick(unidade->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(ds.FieldByName(u"unidade"_s).AsString(), u"LT"_s);
    EXPECT_EQ(unidade->count(), 3); // nothing added to the list
    ds.Post();

    // Keys: a letter opens the look-up on the name that starts with it.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 2));
    QTest::keyClick(grid, Qt::Key_E, Qt::NoModifier);
    auto* grupo = qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(grupo, nullptr);
    EXPECT_EQ(grupo->currentText(), u"Embalagens"_s);
    QTest::keyClick(grupo, Qt::Key_Return);
    EXPECT_EQ(ds.FieldByName(u"grupo"_s).AsInteger(), 2);
    ds.Post();
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), u"Embalagens"_s);

    // Mouse: the list's entry, then another cell.
    startEditing(2, 2);
    grupo = qobject_cast<QComboBox*>(grid->indexWidget(grid->model()->index(2, 2)));
    ASSERT_NE(grupo, nullptr);
    EXPECT_EQ(grupo->currentText(), u"Insumos"_s);
    grupo->showPopup();
    QAbstractItemView* list = grupo->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(2, 3));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(ds.FieldByName(u"grupo"_s).AsInteger(), 2);
    EXPECT_EQ(errors, QStringList{});
}

// F3 in the grid or in the cell, and the cell's button (drawn on the current
// cell, and inside the editor), run the column's search; a typed text is
// written first.
TEST_F(GridColumnsTest, SearchButtonAndF3RunTheColumnsSearch)
{
    QList<GridColumn> columns = grid->Columns();
    columns[3].SearchButton = true;
    grid->SetColumns(columns);
    QStringList searched;
    grid->OnSearch = [&](DBGrid&, int column) {
        searched << u"%1:%2"_s.arg(column).arg(ds.FieldByName(u"codigo"_s).AsString());
        if (column != 3) return;
        grid->DataSource()->Edit();
        ds.FieldByName(u"codigo"_s).SetAsString(u"99"_s);
    };
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_EQ(ds.State(), db::DataSetState::Browse); // the handler decides

    startEditing(0, 3);
    auto* line = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(line, nullptr);
    line->selectAll();
    typeKeys(line, u"77"_s);
    QTest::keyClick(line, Qt::Key_F3);
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
    EXPECT_EQ(ds.FieldByName(u"codigo"_s).AsString(), u"99"_s);
    ds.Post();

    // The button inside the editor.
    startEditing(1, 3);
    line = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(line, nullptr);
    auto* button = line->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ds.Post();

    // The drawn button works on the current cell only: a first click makes the cell current.
    const QRect r = grid->visualRect(grid->model()->index(2, 3));
    const QPoint onButton(r.right() - 6, r.center().y());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(searched.size(), 3);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(searched, (QStringList{u"1:1"_s, u"3:77"_s, u"3:2"_s, u"3:3"_s}));
    EXPECT_EQ(value(3, "codigo"), u"3"_s);
    EXPECT_EQ(ds.FieldByName(u"codigo"_s).AsString(), u"99"_s);
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
}

// The drawn button of the current cell leaves its value readable: a
// right-aligned number is drawn beside the button, not under it.
TEST_F(GridColumnsTest, TheCellsSearchButtonLeavesItsValueReadable)
{
    QList<GridColumn> columns = grid->Columns();
    columns[2].SearchButton = true;
    grid->SetColumns(columns);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 2));
    const QRect r = grid->visualRect(grid->currentIndex());
    const QRect beside(r.left(), r.top(), r.width() - 20, r.height());
    auto image = [&] {
        QApplication::processEvents();
        return grid->viewport()->grab(beside).toImage();
    };
    const QImage comValor = image();
    ds.Edit();
    ds.FieldByName(u"grupo"_s).Clear();
    ds.Post();
    EXPECT_NE(comValor, image());
}

// The validate event (and a field's own check) refuses a value: the message
// is shown, the field keeps its value and the cell stays in edit with what was
// typed, whether the cell was left by key, by mouse or by a save.
TEST_F(GridColumnsTest, ARefusedCellStaysInEditWithItsText)
{
    QList<QVariant> validated;
    grid->OnValidate = [&](DBGrid&, int column, const QVariant& v) {
        validated << v;
        if (column == 3 && v.toString() == u"0"_s) throw Error(u"Código inválido!"_s);
        if (column == 0 && v.toString() == u"N"_s) throw Error(u"Não desmarque!"_s);
    };
    auto editor = [&] { return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex())); };
    auto typeIn = [&](int row, int column, const QString& text) {
        startEditing(row, column);
        ASSERT_NE(editor(), nullptr);
        editor()->selectAll();
        typeKeys(editor(), text);
    };

    typeIn(0, 3, u"0"_s);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(errors, QStringList{u"Código inválido!"_s});
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), u"0"_s);
    EXPECT_EQ(ds.FieldByName(u"codigo"_s).AsString(), u"1"_s);
    // A save writes the open cell first: refused, nothing is saved.
    ds.Edit();
    EXPECT_THROW(ds.Post(), Abort);
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    ASSERT_NE(editor(), nullptr);
    editor()->selectAll();
    typeKeys(editor(), u"5"_s);
    ds.Post();
    EXPECT_EQ(value(1, "codigo"), u"5"_s);
    EXPECT_EQ(validated, (QList<QVariant>{u"0"_s, u"0"_s, u"5"_s}));

    // By mouse, and a number the field refuses: the cell opens again, on its row.
    errors.clear();
    typeIn(1, 2, u"abc"_s);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(2, 1));
    QApplication::processEvents();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2));
    EXPECT_EQ(ds.RecNo(), 2);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), u"abc"_s);
    QTest::keyClick(editor(), Qt::Key_Escape);

    // A tick is validated too.
    CheckColumn(*grid, 0, u"S"_s, u"N"_s);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(0, 0));
    EXPECT_EQ(value(1, "ativo"), u"S"_s);
    EXPECT_EQ(ds.State(), db::DataSetState::Browse);
    EXPECT_EQ(errors.last(), u"Não desmarque!"_s);
}

// Bands: one header cell over the titles of its columns (the header grows by a
// row), a click on it is no title click; rows take the font the handler gives
// them, read on their own values (the edit buffer for the row being edited).
TEST_F(GridColumnsTest, BandsSpanTheirColumnsAndRowsTakeTheirFont)
{
    const int plain = grid->horizontalHeader()->sizeHint().height();
    QList<GridColumn> columns = grid->Columns();
    columns[1].Band = columns[2].Band = u"Estoque"_s;
    grid->SetColumns(columns);
    QHeaderView* header = grid->horizontalHeader();
    EXPECT_GT(header->sizeHint().height(), plain + 10);
    EXPECT_EQ(header->height(), header->sizeHint().height());
    QList<int> titles;
    grid->OnTitleClick = [&](DBGrid&, int column) { titles << column; };
    const int x1 = header->sectionViewportPosition(1) + 10;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x1, 4));                       // the band
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x1, header->height() - 4));    // its title
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, 4));                       // an unbanded title
    EXPECT_EQ(titles, (QList<int>{1, 0}));

    grid->OnRowColors = [&](DBGrid&, int, RowColors& c) {
        c.Italic = ds.FieldByName(u"ativo"_s).AsString() == u"N"_s;
        c.Bold = ds.FieldByName(u"codigo"_s).AsString() == u"1"_s;
        if (c.Italic) c.Text = Qt::gray;
    };
    auto font = [&](int row) { return grid->model()->index(row, 1).data(Qt::FontRole); };
    EXPECT_TRUE(font(0).value<QFont>().bold());
    EXPECT_FALSE(font(0).value<QFont>().italic());
    EXPECT_TRUE(font(1).value<QFont>().italic());
    EXPECT_FALSE(font(2).isValid());
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName(u"ativo"_s).SetAsString(u"S"_s);
    EXPECT_FALSE(font(1).isValid());
}

// A screen copies the columns to change a few and drops its copy; a reset of
// the rows meanwhile must not leave the grid reading the copy's columns.
TEST_F(GridColumnsTest, ColumnsStayTheGridsOwnAfterACopyOfThemIsDropped)
{
    {
        QList<GridColumn> copy = grid->Columns();
        grid->SetDataSource(&src); // resets the rows while the copy shares the columns
        copy[0].Title = u"Outro"_s;
    }
    QList<QByteArray> noise(64, QByteArray(sizeof(GridColumn) * 4, 'x')); // takes the freed memory
    QStringList titles;
    for (int i = 0; i < grid->ColumnCount(); ++i)
        titles << grid->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{u"Ativo"_s, u"Unid."_s, u"Grupo"_s, u"Código"_s}));
    EXPECT_GT(grid->horizontalHeader()->sizeHint().height(), 0);
}

// Two fields that each refuse their value and take the focus back: the
// refusal moving the focus through the other field is no exit of that field,
// so the two do not refuse each other without end.
TEST_F(EditsTest, ARefusalTakingTheFocusBackRunsNoOtherFieldsExit)
{
    auto* a = add(new Edit(&window));
    auto* b = add(new Edit(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int saidasA = 0, saidasB = 0;
    a->OnExit = [&](QObject*) {
        ++saidasA;
        a->setFocus(Qt::OtherFocusReason);
        throw Abort();
    };
    b->OnExit = [&](QObject*) {
        ++saidasB;
        b->setFocus(Qt::OtherFocusReason);
        throw Abort();
    };
    a->setFocus(Qt::OtherFocusReason);
    b->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(saidasA, 1);
    EXPECT_EQ(saidasB, 0);
    EXPECT_EQ(QApplication::focusWidget(), a);
    // Leaving it again is an exit again.
    b->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(saidasA, 2);
    EXPECT_EQ(saidasB, 0);
}

// A number column widens to the widest figure of the rows in view, whatever
// brought it there: rows arriving, a display format set after them (no event
// tells the grid), a figure written into a cell, a row scrolled into view. A
// text column keeps its width and shortens its text.
TEST_F(EditsTest, AGridNeverCutsAFigureAndKeepsItsTextColumnsWidths)
{
    db::DataSet ds;
    ds.AddField(u"nome"_s, db::FieldType::String, 60);
    ds.AddField(u"valor"_s, db::FieldType::Float);
    ds.Open();
    for (int i = 1; i <= 200; ++i) {
        ds.Append();
        ds.FieldByName(u"nome"_s).SetAsString(u"Material de compra número %1 - embalagem grande"_s.arg(i));
        ds.FieldByName(u"valor"_s).SetAsFloat(i == 200 ? -98765432.125 : i == 1 ? 1234.5 : i);
        ds.Post();
    }
    ds.First();
    db::DataSource src{&ds};
    DBGrid* grid = add(new DBGrid(&window));
    grid->SetDataSource(&src);
    grid->SetColumns({{u"nome"_s, u"Nome"_s, 90}, {u"valor"_s, u"V"_s, 30}});
    QApplication::processEvents();
    auto inteiros = [&](const char* passo) {
        for (int r = std::max(0, grid->rowAt(0)); r <= grid->rowAt(grid->viewport()->height() - 1); ++r)
            EXPECT_TRUE(korva::test::celulaInteira(*grid, r, 1)) << passo << ", row " << r;
        EXPECT_EQ(grid->columnWidth(0), 90) << passo;
    };
    ASSERT_EQ(grid->model()->index(0, 1).data().toString(), u"1234,5"_s);
    inteiros("rows arrived");

    ds.FieldByName(u"valor"_s).DisplayFormat = u"#,##0.000000"_s;
    grid->viewport()->repaint();
    ASSERT_EQ(grid->model()->index(0, 1).data().toString(), u"1.234,500000"_s);
    inteiros("format set later");

    ds.Edit();
    ds.FieldByName(u"valor"_s).SetAsFloat(-1234567.5);
    ds.Post();
    inteiros("a figure written");

    grid->scrollToBottom();
    ASSERT_EQ(grid->model()->index(199, 1).data().toString(), u"-98.765.432,125000"_s);
    EXPECT_TRUE(korva::test::celulaInteira(*grid, 199, 1));
    inteiros("scrolled to the end");
}
