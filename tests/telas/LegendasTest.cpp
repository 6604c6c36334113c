// The language table of the base forms translates its own captions only: a
// form that gives an inherited button or menu item a caption of its own keeps
// it when shown, in every language.
#include "framework/DetailGrid.h"
#include "module/DataModuleLibrary.h"
#include "platform/ui/Controls.h"
#include "tests/telas/TelasFixture.h"

#include <QAction>
#include <array>
#include <map>

using namespace korva;
using namespace Qt::StringLiterals;
namespace ui = korva::platform::ui;

namespace {

class LegendasTest : public test::TelasFixture {
protected:
    void TearDown() override
    {
        module::DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(1);
        TelasFixture::TearDown();
    }
};

// Tool-bar buttons and menu items of a form and its dialogs, by form and name.
std::map<QString, QString> legendas(const std::vector<ui::Form*>& formas)
{
    std::map<QString, QString> l;
    for (ui::Form* f : formas) {
        const QString dono = test::Classe(*f) + u'.';
        for (auto* b : f->findChildren<ui::SpeedButton*>())
            if (!b->objectName().isEmpty()) l[dono + b->objectName()] = b->Caption();
        for (auto* m : f->findChildren<ui::MenuItem*>())
            if (!m->objectName().isEmpty()) l[dono + m->objectName()] = m->text();
    }
    return l;
}

// The captions the base forms' language table gives, Portuguese, Spanish, English.
const std::vector<std::array<const char*, 3>> kTabela = {
    {"&Novo", "&Nuevo", "&New"},          {"&Sair", "&Salir", "E&xit"},     {"&Adiciona", "&Añade", "&Adds"},
    {"&Exclui", "&Borra", "&Delete"},     {"&Altera", "&Edita", "&Edit"},   {"&Localiza", "En&contra", "&Find"},
    {"&Filtro", "&Filtro", "&Filter"},    {"&Imprime", "&Imprime", "&Print"},
};

// What a caption may read after a show in a language: as it was, or the
// table's translation of a caption the table gave.
QStringList permitidas(const QString& antes, int idioma)
{
    QStringList p{antes};
    for (const auto& linha : kTabela)
        for (const char* t : linha)
            if (antes == QString::fromUtf8(t)) p << QString::fromUtf8(linha[size_t(idioma - 1)]);
    return p;
}

QString legenda(ui::Form& f, const char* nome)
{
    QObject* c = f.FindComponent(QString::fromLatin1(nome));
    if (auto* b = qobject_cast<ui::SpeedButton*>(c)) return b->Caption();
    if (auto* a = qobject_cast<QAction*>(c)) return a->text();
    return u"(sem %1)"_s.arg(QString::fromLatin1(nome));
}

} // namespace

TEST_F(LegendasTest, EveryFormKeepsItsToolBarAndMenuCaptionsWhenShownInEachLanguage)
{
    abreHub();
    // The captions a form gives the base's commands for its own use.
    struct Propria {
        const char* tela;
        const char* componente;
        const char* legenda;
    };
    const Propria proprias[] = {
        {"TF_Compra_Direta_Altera", "B_Novo", "&Exclui"},
        {"TF_Compra_Direta_Altera", "Novo1", "&Exclui"},
        {"TF_Compra_Direta_Altera", "Exclui1", "E&xclui"},
    };
    // The base's captions the table still translates.
    const struct {
        int idioma;
        const char* sair;
    } idiomas[] = {{1, "&Sair"}, {2, "&Salir"}, {3, "E&xit"}};
    for (const auto& idioma : idiomas) {
        module::DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(idioma.idioma);
        for (const test::Tela& t : test::TelasDoHost()) {
            SCOPED_TRACE((t.nome + u" language "_s + QString::number(idioma.idioma)).toStdString());
            ui::Form* tela = t.cria();
            ASSERT_NE(tela, nullptr);
            const std::vector<ui::Form*> formas = test::ComDialogos(*tela);
            const auto criadas = legendas(formas);
            for (ui::Form* f : formas) {
                f->show();
                QApplication::processEvents();
                f->hide();
            }
            esquece();
            const auto mostradas = legendas(formas);
            for (const auto& [nome, texto] : criadas) {
                auto it = mostradas.find(nome);
                ASSERT_NE(it, mostradas.end()) << nome.toStdString();
                EXPECT_TRUE(permitidas(texto, idioma.idioma).contains(it->second))
                    << nome.toStdString() << ": " << texto.toStdString() << " -> " << it->second.toStdString();
            }
            for (ui::Form* f : formas) {
                for (const Propria& p : proprias) {
                    if (test::Classe(*f) == QLatin1String(p.tela)) {
                        EXPECT_EQ(legenda(*f, p.componente), QString::fromUtf8(p.legenda)) << p.tela << "." << p.componente;
                    }
                }
                if (test::Classe(*f) == u"TF_Compra_Direta_Altera"_s) {
                    EXPECT_EQ(legenda(*f, "B_Sair"), QString::fromUtf8(idioma.sair));
                }
            }
            tela->Free();
            QApplication::processEvents();
        }
    }
}
