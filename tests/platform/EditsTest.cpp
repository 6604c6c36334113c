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

#include <QApplication>
#include <QComboBox>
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

TEST_F(GridColumnsTest, ColumnExitAndManyRowsSelected)
{
    QList<int> left;
    OnColumnExit(*grid, [&](int column) { left << column; });
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down); // same column: no exit
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(left, (QList<int>{0, 1}));

    SetMultiSelect(*grid, true);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(2, 1));
    EXPECT_EQ(SelectedRecords(*grid), (QList<int>{1, 3}));
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRecords(*grid), (QList<int>{1, 2, 3}));
}
