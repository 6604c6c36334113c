#pragma once

// The customer form opened from the partner hub on a new legal person, with
// the registers its record tabs read.
#include "framework/Globais.h"
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteRegistros.h"

#include "tests/partners/registry/PartnersFixture.h"

namespace korva::test {

class ClienteRegistrosFixture : public PartnersFixture {
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        partners::RegistraCliente();
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico')"
                " on conflict (codigo_empresa) do nothing; select pkg_korva.set_empresa(1);"_s);
    }
    void TearDown() override
    {
        partners::RegistraPapel(1, {});
        PartnersFixture::TearDown();
    }
    // The customer form of a new legal person saved in the hub (or of the hub's partner), run by `script`.
    void cliente(std::function<void(partners::TF_Entidade2_Cliente&)> script)
    {
        if (!hub_) {
            hub();
            pessoaJuridica();
        }
        abrePapel(partners::Papel::Cliente, [this, script](ui::Form& f) {
            auto& c = static_cast<partners::TF_Entidade2_Cliente&>(f);
            // The situation every save needs.
            auto* s = c.Situacao->Edit;
            if (s->text().trimmed().isEmpty()) {
                c.PageControl1->FocusControl(s);
                type(s, u"1"_s);
                leave(s);
            }
            script(c);
            // A form the script left open goes without saving.
            if (c.isVisible()) {
                dialogs.push(ui::IDNO);
                click(c.B_Sair);
            }
        });
    }
    // Types into a cell of the grid's current row and confirms it; leaving it is another step.
    static void celula(ui::DBGrid* g, int coluna, const QString& texto)
    {
        QApplication::processEvents();
        g->setFocus(Qt::OtherFocusReason);
        vaiPara(g, coluna);
        QTest::keyClick(g, Qt::Key_F2);
        QApplication::processEvents();
        auto* e = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
        ASSERT_NE(e, nullptr);
        e->selectAll();
        typeInto(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void vaiPara(ui::DBGrid* g, int coluna)
    {
        g->setCurrentIndex(g->model()->index(std::max(g->currentIndex().row(), 0), coluna));
        QApplication::processEvents();
    }
    // Types into a named control of a dialog and leaves it.
    static void preenche(QWidget* dialogo, const char* nome, const QString& valor)
    {
        auto* w = dialogo->findChild<QWidget*>(QString::fromLatin1(nome));
        ASSERT_NE(w, nullptr) << nome;
        type(w, valor);
        leave(w);
    }
    static void screenshot(QWidget* w, const char* nome)
    {
        const QString dir = qEnvironmentVariable("KORVA_SCREENSHOTS");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        w->grab().toImage().save(QDir(dir).filePath(QString::fromLatin1(nome) + u".png"_s));
    }
};

} // namespace korva::test
