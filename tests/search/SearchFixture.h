/*
 * Creates a nine-row product table before each test and offers helpers that type, click and read
 * grids or datasets back as text. SetUp runs the base fixture first, as the table is made through
 * its db, and then clears the modal driver. A test makes its dialog with create(), queues a
 * callback and calls Open. TearDown checks that no callback is left, frees the dialogs and runs
 * the base teardown last.
 */
#pragma once

// The search dialogs on a real database: a small table of products whose
// names hold quotes, percent signs, backslashes and underscores.
#include "framework/PesquisaGlobal.h"
#include "framework/PesquisaGlobal5Report.h"
#include "platform/core/Error.h"
#include "tests/support/ModuleFixture.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTest>

namespace korva::test {

namespace ui = platform::ui;
using namespace korva::framework;

class SearchFixture : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // Rows 5 and 6, and rows 8 and 9, are pairs that a "%" or "_" taken as a wildcard would
        // confuse.
        db.exec(QStringLiteral(
            "create table korva.pesquisa_teste (codigo bigint primary key, nome varchar(60), ativo integer, valor numeric(10,2));"
            "insert into korva.pesquisa_teste values"
            " (1, 'Sal grosso', 1, 10.5), (2, 'Cal virgem', 0, 20), (3, 'Soda cáustica', 1, 3.25),"
            " (4, 'Gota d''água', 1, 7), (5, 'Desconto 50%', 1, 50), (6, 'Desconto 500', 1, 500),"
            " (7, 'Pasta C:\\sal', 1, 1), (8, 'Sal_fino', 1, 2), (9, 'Salxfino', 0, 2);"));
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(true);
        recordErrors();
    }

    void TearDown() override
    {
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(QLatin1Char(',')).toStdString();
        // A callback still queued belongs to a dialog that was never shown, so its checks did not
        // run.
        EXPECT_TRUE(ui::ModalDriver::empty());
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(false);
        for (ui::Form* f : forms_) f->Free();
        QApplication::processEvents();
        ModuleFixture::TearDown();
    }

    template <class T>
    T* create()
    {
        T* f = ui::Form::Create<T>();
        forms_ << f;
        return f;
    }

    // Replaces the edit's text as the buyer types it.
    static void digita(QLineEdit* edit, const QString& text)
    {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        // Deletes the selection first, so an empty text leaves the box empty.
        QTest::keyClick(edit, Qt::Key_Delete);
        typeInto(edit, text);
    }

    // The values of a column on every row of the dataset, in its order.
    static QStringList coluna(const platform::db::DataSet& ds, const QString& field)
    {
        QStringList out;
        // A closed dataset gives the same empty list as one without rows.
        if (!ds.Active()) return out;
        const platform::db::Field& f = ds.FieldByName(field);
        for (int r = 0; r < ds.RecordCount(); ++r) out << ds.withRow(r, [&] { return f.AsString(); });
        return out;
    }

    static QStringList titulos(ui::DBGrid* grid)
    {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c)) out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    static void clicaTitulo(ui::DBGrid* grid, int column)
    {
        QHeaderView* h = grid->horizontalHeader();
        // Clicks 6 pixels inside the left edge of the title. Columns count from 0 and include
        // hidden ones.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 6, h->height() / 2));
    }

    static QPoint centroDaCelula(ui::DBGrid* grid, int row, int column)
    {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }

    // With KORVA_SHOTS set, the dialog as the buyer sees it goes to that folder.
    static void foto(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KORVA_SHOTS");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Kept to one line and without an order: tests count lines in the statement built around it or
    // append their own order.
    static constexpr const char* kProdutos = "select codigo, nome, valor from korva.pesquisa_teste";

private:
    // Dialogs made by create(), freed in TearDown; tests must not free them.
    QList<ui::Form*> forms_;
};

} // namespace korva::test
