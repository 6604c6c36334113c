#pragma once

// The registers of the material area through their controls: the module on a
// fresh database, modal forms driven by scripts, errors recorded.
#include "framework/PesquisaGlobal.h"
#include "platform/core/Error.h"
#include "platform/ui/Form.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/Pesquisa.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QThread>

namespace korva::test {

namespace ui = korva::platform::ui;

class MateriaisFixture : public ModuleFixture {
protected:
    explicit MateriaisFixture(Modelo modelo = Modelo::Esquema) : ModuleFixture(modelo) {}

    void SetUp() override
    {
        ModuleFixture::SetUp();
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(true);
        recordErrors();
    }
    void TearDown() override
    {
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(u',').toStdString();
        EXPECT_TRUE(ui::ModalDriver::empty());
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(false);
        fecha();
        ModuleFixture::TearDown();
    }

    // Shows a list form of the register.
    template <class T>
    T* abre()
    {
        T* f = ui::Form::Create<T>();
        f->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        abertos_.push_back(f);
        return f;
    }
    void fecha()
    {
        for (ui::Form* f : abertos_) f->Free();
        abertos_.clear();
        QApplication::processEvents();
    }

    // One setting of the configuration row (made when the database has none).
    void config(const QString& coluna, int valor)
    {
        db.exec(QStringLiteral("insert into korva.config_korva select where not exists (select 1 from korva.config_korva);"
                               "update korva.config_korva set %1 = %2")
                    .arg(coluna)
                    .arg(valor));
    }
    // Replaces what the control holds by what the keyboard types.
    static void type(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        typeInto(w, text);
    }
    static void leave(QWidget* w) { QTest::keyClick(w, Qt::Key_Tab); }
    static void clear(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        QTest::keyClick(w, Qt::Key_Delete);
    }
    static void clickOption(ui::RadioGroup* group, int index)
    {
        QRadioButton* b = group->Button(index);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Ticks or clears a check box with the keyboard.
    static void marca(QWidget* caixa)
    {
        caixa->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(caixa, Qt::Key_Space);
    }
    // Chooses an item of a drop-down list with the keyboard.
    static void escolheItem(QComboBox* lista, int indice)
    {
        lista->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(lista, Qt::Key_Home);
        for (int i = 0; i < indice; ++i) QTest::keyClick(lista, Qt::Key_Down);
    }
    // The next global search (with operators) chooses the row whose `coluna` is `valor`.
    static void escolheOperador(const QString& coluna, const QVariant& valor)
    {
        ui::ModalDriver::push([coluna, valor](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            ASSERT_TRUE(pesquisa.Query.Locate(coluna, valor)) << coluna.toStdString();
            pesquisa.B_OK->Click();
        });
    }
    // The next plain global search lists its rows into `linhas` and chooses `valor` of `coluna`.
    static void escolhe(const QString& coluna, const QVariant& valor, QStringList* linhas = nullptr)
    {
        test::escolheNaPesquisa(coluna, valor, {}, linhas);
    }
    // A row of the database as "a:b:c" (nulls as "-").
    QString linha(const QString& sql, const QVariantList& valores = {})
    {
        return db.scalar(sql, valores).toString();
    }
    // Another session runs `sql` in a transaction it holds open for a second:
    // returns once the statement is done and the commit still to come.
    void outraSessao(QProcess& psql, const QString& sql)
    {
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), db.conninfo(), QStringLiteral("-c"),
                                            QStringLiteral("begin; %1; select pg_sleep(1); commit;").arg(sql)});
        ASSERT_TRUE(psql.waitForStarted());
        const QString dormindo = QStringLiteral(
            "select count(*) from pg_stat_activity where wait_event = 'PgSleep' and datname = current_database()");
        for (int i = 0; i < 100 && linha(dormindo) == QStringLiteral("0"); ++i) QThread::msleep(50);
    }
    static void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KORVA_SHOTS");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        w->grab().toImage().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

private:
    std::vector<ui::Form*> abertos_;
};

} // namespace korva::test
