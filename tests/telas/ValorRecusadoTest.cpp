// A value a field refuses (letters in a number, a day that is no date), left
// typed in a record form of every register the module registers: closing
// asks the change question (Cancel keeps the text, No discards it), and
// saving tells the refusal once.
#include "framework/Cadastros.h"
#include "framework/DetailGrid.h"
#include "framework/EntryGrid.h"
#include "platform/ui/DBControls.h"

#include <QValidator>
#include "tests/support/ScriptedDialogs.h"
#include "tests/telas/TelasFixture.h"

using namespace korva;
using namespace Qt::StringLiterals;
namespace ui = korva::platform::ui;
namespace db = korva::platform::db;

namespace {

class ValorRecusadoTest : public test::TelasFixture {};

const QString pergunta = u"Dados alterados. Deseja gravar o registro?"_s;

bool numerico(const db::Field& f)
{
    switch (f.DataType()) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return true;
    default:
        return false;
    }
}

// What can be typed into an edit that is no value of its field: a day that
// is no date; letters in a number, or what is no number among the keys an
// edit of figures lets in. Empty when the edit lets in none of them.
QString recusavel(QLineEdit& e, bool data)
{
    if (data) return u"31022024"_s;
    if (!e.inputMask().isEmpty()) return {};
    for (QString t : {u"12abc"_s, u"1,2,"_s, u","_s, u"-"_s}) {
        int pos = 0;
        if (!e.validator() || e.validator()->validate(t, pos) != QValidator::Invalid) return t;
    }
    return {};
}

// The first field of the record shown on the form's open page that takes a
// number or a date as typed and can be given a value it refuses.
QWidget* campoDeValor(framework::TF_DetailGridBase& f)
{
    for (QWidget* w : f.findChildren<QWidget*>()) {
        auto* d = dynamic_cast<ui::DataAware*>(w);
        if (!d || !w->isVisible() || !w->isEnabled() || d->ReadOnly() || !d->DataSource()
            || d->DataSource()->dataSet() != f.MainTable || !d->Field() || d->Field()->ReadOnly || !numerico(*d->Field()))
            continue;
        auto* e = qobject_cast<QLineEdit*>(w);
        if (e && !e->isReadOnly() && !recusavel(*e, qobject_cast<ui::DateEdit*>(w) != nullptr).isEmpty()) return w;
    }
    return nullptr;
}

} // namespace

TEST_F(ValorRecusadoTest, ClosingWithARefusedValueAsksAndSavingTellsItOnceOnEveryRegister)
{
    QStringList conferidos, semCampo;
    for (const framework::Cadastro& c : framework::Cadastros()) {
        SCOPED_TRACE(c.classe.toStdString());
        ui::Form* tela = c.cria(nullptr);
        ASSERT_NE(tela, nullptr);
        tela->Show();
        QApplication::processEvents();
        auto* lista = dynamic_cast<framework::TF_EntryGridBase*>(tela);
        if (!lista || !lista->B_Novo->isEnabled()) {
            semCampo << c.classe;
            tela->hide();
            tela->Free();
            continue;
        }
        esquece();
        bool achou = false;
        ui::ModalDriver::push([&](ui::Form& f) {
            auto* registro = dynamic_cast<framework::TF_DetailGridBase*>(&f);
            QWidget* campo = registro ? campoDeValor(*registro) : nullptr;
            if (!campo) {
                f.SetModalResult(ui::mrCancel);
                if (f.isVisible()) {
                    dialogs.push(ui::mrNo);
                    f.Close();
                }
                return;
            }
            achou = true;
            const QString nome = campo->objectName();
            auto* edit = qobject_cast<QLineEdit*>(campo);
            const bool data = qobject_cast<ui::DateEdit*>(campo) != nullptr;
            const QString tecla = recusavel(*edit, data);
            const QString digitado = data ? u"31/02/2024"_s : tecla;
            campo->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            test::typeInto(campo, tecla);
            ASSERT_EQ(edit->text(), digitado) << nome.toStdString();
            esquece();
            dialogs.push(ui::mrCancel);
            click(registro->B_Sair);
            EXPECT_EQ(dialogs.texts(), QStringList{pergunta}) << nome.toStdString();
            EXPECT_EQ(errors, QStringList{}) << nome.toStdString();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(edit->text(), digitado) << nome.toStdString();
            // Saving stops at the value, told once.
            esquece();
            click(registro->B_Grava);
            EXPECT_EQ(errors.size(), 1) << nome.toStdString() << ": " << errors.join(u" | "_s).toStdString();
            EXPECT_EQ(dialogs.texts(), QStringList{}) << nome.toStdString();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(edit->text(), digitado) << nome.toStdString();
            // No discards what was typed and closes.
            esquece();
            dialogs.push(ui::mrNo);
            click(registro->B_Sair);
            EXPECT_EQ(dialogs.texts(), QStringList{pergunta}) << nome.toStdString();
            EXPECT_EQ(errors, QStringList{}) << nome.toStdString();
            EXPECT_FALSE(f.isVisible()) << nome.toStdString();
        });
        click(lista->B_Novo);
        EXPECT_EQ(ui::ModalDriver::failures(), QStringList{});
        (achou ? conferidos : semCampo) << c.classe;
        esquece();
        tela->hide();
        tela->Free();
        QApplication::processEvents();
    }
    EXPECT_GE(conferidos.size(), 8) << "checked: " << conferidos.join(u", "_s).toStdString()
                                    << "; none: " << semCampo.join(u", "_s).toStdString();
}
