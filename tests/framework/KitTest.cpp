// The screen kit through the sample register declared with it: field rows,
// the coded field, the dependent list and the register registry, typed and
// clicked on a real database.
#include "framework/Cadastros.h"
#include "framework/Controles.h"
#include "framework/FiltroCodificado.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "tests/framework/KitSample.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/Pesquisa.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace korva;
using namespace korva::test;
using namespace Qt::StringLiterals;
using platform::db::DataSetState;

namespace {

class KitTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        db.exec(QString::fromLatin1(kKitSchema));
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(true);
        recordErrors();
        lista = ui::Form::Create<TF_KitLista>();
        lista->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lista));
    }
    void TearDown() override
    {
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(u',').toStdString();
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(false);
        lista->Free();
        QApplication::processEvents();
        ModuleFixture::TearDown();
    }

    QString kit(int codigo)
    {
        return db.scalar(u"select nome || ':' || coalesce(grupo::text, '-') || ':' || coalesce(ativo, '-') || ':' || tipo"
                         " from korva.kit where codigo = $1"_s, {codigo}).toString();
    }
    QString itens(int codigo)
    {
        return db.scalar(u"select string_agg(linha || ':' || texto, ',' order by linha) from korva.kit_item where codigo = $1"_s,
                         {codigo}).toString();
    }
    static void type(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        typeInto(w, text);
    }
    // The next global search chooses the row whose code is `codigo`.
    static void escolhe(int codigo)
    {
        test::escolheNaPesquisa(u"Código"_s, codigo);
    }
    static void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KORVA_SHOTS");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        w->grab().toImage().save(QDir(dir).filePath(name + u".png"_s));
    }

    TF_KitLista* lista = nullptr;
};

} // namespace

// The declared rows: named controls bound in order, captions that focus their
// control, the row layout, tab order, case and length; a new record typed
// through them is saved.
TEST_F(KitTest, DeclaredRowsAreBoundLaidOutAndTypedInto)
{
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_KitCadastro&>(f);
        auto& c = *cad.Campos;
        EXPECT_EQ(cad.ActiveControl(), c.controle(u"E_Codigo"_s));
        // Tab walks the declaration.
        QStringList ordem;
        for (int i = 0; i < 6; ++i) {
            ordem << cad.ActiveControl()->objectName();
            QTest::keyClick(cad.ActiveControl(), Qt::Key_Tab);
        }
        EXPECT_EQ(ordem, (QStringList{u"E_Codigo"_s, u"E_Data"_s, u"E_Nome"_s, u"E_Grupo"_s, u"E_Valor"_s, u"C_Ativo"_s}));
        EXPECT_TRUE(c.controle(u"R_Tipo"_s)->isAncestorOf(cad.ActiveControl())); // a button of the options
        // Same row for a field declared on the row before; captions are buddies.
        EXPECT_EQ(c.controle(u"E_Data"_s)->geometry().center().y(), c.controle(u"E_Codigo"_s)->geometry().center().y());
        EXPECT_GT(c.controle(u"E_Nome"_s)->y(), c.controle(u"E_Codigo"_s)->y());
        EXPECT_EQ(c.rotulo(u"E_Nome"_s)->buddy(), c.controle(u"E_Nome"_s));
        EXPECT_EQ(c.controle(u"E_Codigo"_s)->width(), 80);
        EXPECT_EQ(c.get<ui::DBEdit>("E_Nome")->maxLength(), 60);
        EXPECT_EQ(c.get<ui::DBRadioGroup>("R_Tipo")->ItemIndex(), 1); // the new record's "PR"
        EXPECT_THROW(c.controle(u"nao_tem"_s), platform::Error);

        type(c.controle(u"E_Codigo"_s), u"3"_s);
        type(c.controle(u"E_Nome"_s), u"ácido cítrico"_s);
        EXPECT_EQ(c.get<ui::DBEdit>("E_Nome")->text(), u"ÁCIDO CÍTRICO"_s);
        c.controle(u"C_Ativo"_s)->setFocus();
        QTest::keyClick(c.controle(u"C_Ativo"_s), Qt::Key_Space);
        shot(&cad, u"kit_cadastro"_s);
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(kit(3), u"ÁCIDO CÍTRICO:-:S:PR"_s);
}

// A field declared with novaColuna starts a column of rows beside the ones before, at their top; Tab walks the
// first column down, then the next; a widget put after a control of the second column joins its row.
TEST_F(KitTest, AFieldOnANewColumnStartsItBesideTheRowsBeforeAtTheTop)
{
    QWidget tela;
    framework::LinhasCampos c(&tela, &lista->DS_Kit, {
        {.rotulo = u"Código"_s, .campo = u"codigo"_s, .nome = u"E_Codigo"_s, .largura = 80},
        {.rotulo = u"Nome"_s, .campo = u"nome"_s, .nome = u"E_Nome"_s},
        {.rotulo = u"Ativo"_s, .campo = u"ativo"_s, .tipo = framework::TipoCampo::Marca, .nome = u"C_Ativo"_s, .novaColuna = true,
         .valores = {u"S"_s, u"N"_s}},
        {.rotulo = u"Valor"_s, .campo = u"valor"_s, .tipo = framework::TipoCampo::Valor, .nome = u"E_Valor"_s, .largura = 120},
    });
    auto* botao = new QPushButton(u"Extra"_s, &tela);
    c.insereApos(u"C_Ativo"_s, botao);
    tela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
    auto centro = [](QWidget* w) { return w->mapTo(w->window(), w->rect().center()); };
    QWidget *codigo = c.controle(u"E_Codigo"_s), *nome = c.controle(u"E_Nome"_s), *ativo = c.controle(u"C_Ativo"_s),
            *valor = c.controle(u"E_Valor"_s);
    EXPECT_EQ(centro(ativo).y(), centro(codigo).y());
    EXPECT_EQ(centro(valor).y(), centro(nome).y());
    EXPECT_GT(ativo->x(), nome->x() + nome->width());
    EXPECT_GT(c.rotulo(u"E_Valor"_s)->x(), nome->x() + nome->width());
    EXPECT_EQ(centro(botao).y(), centro(ativo).y());
    EXPECT_GT(botao->x(), ativo->x());
    QApplication::setActiveWindow(&tela);
    codigo->setFocus(Qt::OtherFocusReason);
    QStringList ordem;
    for (int i = 0; i < 4; ++i) {
        ordem << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(ordem, (QStringList{u"E_Codigo"_s, u"E_Nome"_s, u"C_Ativo"_s, u"E_Valor"_s}));
}

// The coded field: typed codes are looked up when the edit is left, an unknown
// one is refused with the screen's message and the code it had comes back, an
// emptied one clears the description and the stored value; the search (button
// or F3) stores the chosen code. The description the row keeps (the list
// shows it) follows the code, and leaving an unchanged code writes nothing.
TEST_F(KitTest, TheCodedFieldLooksUpRefusesClearsAndSearches)
{
    auto nomeGrupo = [&] { return framework::Valor(lista->Q_Kit, "grupo_nome"); };
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_KitCadastro&>(f);
        framework::CampoCodificado& g = *cad.Campos->codificado(u"E_Grupo"_s);
        EXPECT_EQ(g.Descricao->text(), u"Insumos"_s); // the record's description when shown
        auto leave = [&] { QTest::keyClick(g.Edit, Qt::Key_Tab); };
        g.Edit->setFocus();
        leave();
        EXPECT_FALSE(lista->Q_Kit.Modified());

        type(g.Edit, u"2"_s);
        leave();
        EXPECT_EQ(g.Descricao->text(), u"Embalagens"_s);
        EXPECT_EQ(nomeGrupo(), u"Embalagens"_s);

        type(g.Edit, u"9"_s);
        leave();
        EXPECT_EQ(dialogs.texts(), QStringList{u"Grupo não cadastrado!"_s});
        EXPECT_EQ(g.Edit->text(), u"2"_s);
        EXPECT_EQ(g.Descricao->text(), u"Embalagens"_s);
        EXPECT_EQ(nomeGrupo(), u"Embalagens"_s);
        EXPECT_EQ(cad.ActiveControl(), g.Edit);

        g.Edit->selectAll();
        QTest::keyClick(g.Edit, Qt::Key_Delete);
        leave();
        EXPECT_TRUE(lista->Q_Kit.FieldByName(u"grupo"_s).IsNull());
        EXPECT_EQ(g.Descricao->text(), u"< Nenhum >"_s);
        EXPECT_TRUE(nomeGrupo().isNull());

        escolhe(1);
        g.Edit->setFocus();
        QTest::keyClick(g.Edit, Qt::Key_F3);
        EXPECT_EQ(g.Edit->text(), u"1"_s);
        EXPECT_EQ(g.Descricao->text(), u"Insumos"_s);
        EXPECT_EQ(nomeGrupo(), u"Insumos"_s);
        escolhe(2);
        QTest::mouseClick(g.Botao, Qt::LeftButton);
        EXPECT_EQ(g.Descricao->text(), u"Embalagens"_s);
        // Moving to another record shows its description.
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(kit(1), u"SAL GROSSO:2:S:VI"_s);
    EXPECT_EQ(lista->Grade->model()->index(0, 3).data().toString(), u"Embalagens"_s);

    // A code the user leaves unknown with nothing before it is cleared.
    lista->Q_Kit.Locate(u"codigo"_s, 2);
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_KitCadastro&>(f);
        framework::CampoCodificado& g = *cad.Campos->codificado(u"E_Grupo"_s);
        EXPECT_EQ(g.Descricao->text(), u"< Nenhum >"_s);
        type(g.Edit, u"7"_s);
        QTest::keyClick(g.Edit, Qt::Key_Tab);
        EXPECT_EQ(g.Edit->text(), QString());
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(kit(2), u"CAIXA:-:N:PR"_s);
}

// A record form kept hidden beside its list does not follow the list's rows
// with its descriptions (a table's would be a read each); shown, it shows the
// description of the row it opens on.
TEST_F(KitTest, AHiddenRecordFormShowsItsDescriptionsWhenShown)
{
    framework::CampoCodificado& g = *lista->F_KitCadastro->Campos->codificado(u"E_Grupo"_s);
    ASSERT_FALSE(lista->F_KitCadastro->isVisible());
    for (const auto& [codigo, descricao] : {std::pair{2, u"< Nenhum >"_s}, std::pair{1, u"Insumos"_s}}) {
        ASSERT_TRUE(lista->Q_Kit.Locate(u"codigo"_s, codigo));
        const QString antes = g.Descricao->text();
        EXPECT_NE(antes, descricao) << codigo;
        ui::ModalDriver::push([&](ui::Form& f) {
            EXPECT_EQ(static_cast<TF_KitCadastro&>(f).Campos->codificado(u"E_Grupo"_s)->Descricao->text(), descricao);
            QTest::mouseClick(static_cast<TF_KitCadastro&>(f).B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    }
    EXPECT_EQ(errors, QStringList{});
}

// The search button follows its edit whoever switches either: it is off
// while the edit is disabled or read-only, also when its container's
// controls are all switched on first, and otherwise as the screen last set it.
TEST_F(KitTest, TheSearchButtonFollowsItsEdit)
{
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_KitCadastro&>(f);
        framework::CampoCodificado& g = *cad.Campos->codificado(u"E_Grupo"_s);
        const struct {
            const char* passo;
            std::function<void()> faz;
            bool habilitado;
        } passos[] = {
            {"as the dialog opens", [] {}, true},
            {"all switched on, then the edit read-only",
             [&] {
                 framework::HabilitaControles(cad.Client(), true);
                 g.Edit->SetReadOnly(true);
             },
             false},
            {"the button switched on by the screen", [&] { g.Botao->setEnabled(true); }, false},
            {"all switched on again", [&] { framework::HabilitaControles(cad.Client(), true); }, true},
            {"the edit disabled", [&] { g.Edit->setEnabled(false); }, false},
            {"all switched on: the edit stays disabled", [&] { framework::HabilitaControles(cad.Client(), true); }, false},
            {"the edit enabled", [&] { g.Edit->setEnabled(true); }, true},
            {"the button switched off by the screen", [&] { g.Botao->setEnabled(false); }, false},
            {"the edit read-only and back", [&] {
                 g.Edit->SetReadOnly(true);
                 g.Edit->SetReadOnly(false);
             },
             false},
            {"the button switched on by the screen", [&] { g.Botao->setEnabled(true); }, true},
            {"all switched off", [&] { framework::HabilitaControles(cad.Client(), false); }, false},
            {"all switched on", [&] { framework::HabilitaControles(cad.Client(), true); }, true},
        };
        for (const auto& p : passos) {
            p.faz();
            EXPECT_EQ(g.Botao->isEnabled(), p.habilitado) << p.passo;
        }
        QTest::mouseClick(cad.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{});
}

// A search panel's coded field (over no row): 0 is "all", a typed code shows
// its name on leaving, an unknown one is refused and the code before comes
// back, the search (F3 or the button) puts the chosen code in; switched off,
// the code goes back to 0.
TEST_F(KitTest, ASearchPanelsCodedFieldShowsRefusesAndSearches)
{
    QWidget painel;
    auto* proximo = new QLineEdit(&painel);
    framework::FiltroCodificado grupo(&painel, u"E_Filtro"_s,
                                      {.pesquisa = u"select descricao \"Descrição\", codigo \"Código\" from korva.kit_grupo"
                                                   " where descricao like :wordsearch order by codigo"_s,
                                       .tabela = u"korva.kit_grupo"_s, .descricao = u"descricao"_s, .chave = u"codigo"_s,
                                       .desconhecido = u"Grupo não cadastrado!"_s, .vazio = u"<Todos>"_s});
    auto* l = new QHBoxLayout(&painel);
    l->addLayout(grupo.linha());
    l->addWidget(proximo);
    painel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painel));
    EXPECT_EQ(grupo.Descricao->text(), u"<Todos>"_s);
    EXPECT_EQ(grupo.Codigo(), 0);
    auto digita = [&](const QString& texto) {
        type(grupo.Edit, texto);
        proximo->setFocus();
        QApplication::processEvents();
    };
    digita(u"2"_s);
    EXPECT_EQ(grupo.Descricao->text(), u"Embalagens"_s);
    EXPECT_EQ(grupo.Codigo(), 2);
    digita(u"9"_s);
    EXPECT_EQ(dialogs.texts(), QStringList{u"Grupo não cadastrado!"_s});
    EXPECT_EQ(grupo.Codigo(), 2);
    EXPECT_EQ(grupo.Descricao->text(), u"Embalagens"_s);
    digita(u"0"_s);
    EXPECT_EQ(grupo.Descricao->text(), u"<Todos>"_s);

    escolhe(1);
    grupo.Edit->setFocus();
    QTest::keyClick(grupo.Edit, Qt::Key_F3);
    EXPECT_EQ(grupo.Codigo(), 1);
    EXPECT_EQ(grupo.Descricao->text(), u"Insumos"_s);
    escolhe(2);
    QTest::mouseClick(grupo.Botao, Qt::LeftButton);
    EXPECT_EQ(grupo.Descricao->text(), u"Embalagens"_s);

    grupo.Habilita(false);
    EXPECT_EQ(grupo.Codigo(), 0);
    EXPECT_EQ(grupo.Descricao->text(), u"<Todos>"_s);
    QTest::mouseClick(grupo.Botao, Qt::LeftButton); // off: no search
    EXPECT_EQ(grupo.Codigo(), 0);
    EXPECT_EQ(errors, QStringList{});
}

// The dependent list: a new parent is saved before its first item; the buttons,
// the keys and double click run the commands; delete asks first.
TEST_F(KitTest, TheDependentListAddsChangesAndDeletes)
{
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_KitCadastro&>(f);
        framework::ListaDependente& l = *cad.Itens;
        type(cad.Campos->controle(u"E_Codigo"_s), u"5"_s);
        type(cad.Campos->controle(u"E_Nome"_s), u"novo"_s);
        ui::ModalDriver::push([&](ui::Form& item) {
            auto& d = static_cast<TF_KitItem&>(item);
            EXPECT_EQ(kit(5), u"NOVO:-:-:PR"_s); // the parent went first
            // Rows on a client area that had a layout are laid out all the same.
            EXPECT_GE(d.Campos->controle(u"E_Texto"_s)->y(),
                      d.Campos->controle(u"E_Linha"_s)->geometry().bottom());
            EXPECT_GE(d.Campos->controle(u"E_Texto"_s)->x(), d.Campos->rotulo(u"E_Texto"_s)->geometry().right());
            type(d.Campos->controle(u"E_Texto"_s), u"um"_s);
            QTest::mouseClick(d.B_Grava, Qt::LeftButton);
        });
        QTest::mouseClick(l.Adiciona, Qt::LeftButton);
        EXPECT_EQ(itens(5), u"1:um"_s);

        // The menu's entry adds, double click changes.
        ui::ModalDriver::push([&](ui::Form& item) {
            type(static_cast<TF_KitItem&>(item).Campos->controle(u"E_Texto"_s), u"dois"_s);
            QTest::mouseClick(static_cast<TF_KitItem&>(item).B_Grava, Qt::LeftButton);
        });
        l.Adiciona1->trigger();
        EXPECT_EQ(itens(5), u"1:um,2:dois"_s);
        ui::ModalDriver::push([&](ui::Form& item) {
            auto& d = static_cast<TF_KitItem&>(item);
            EXPECT_EQ(d.Campos->get<ui::DBEdit>("E_Texto")->text(), u"um"_s);
            type(d.Campos->controle(u"E_Texto"_s), u"primeiro"_s);
            QTest::mouseClick(d.B_Grava, Qt::LeftButton);
        });
        lista->Q_Item.First();
        QTest::mouseDClick(cad.G_Itens->viewport(), Qt::LeftButton, {}, cad.G_Itens->visualRect(cad.G_Itens->model()->index(0, 1)).center());
        EXPECT_EQ(itens(5), u"1:primeiro,2:dois"_s);

        // Delete asks: No keeps the row, Yes deletes it (the menu's entry too).
        dialogs.push(ui::mrNo);
        QTest::mouseClick(l.Exclui, Qt::LeftButton);
        EXPECT_EQ(itens(5), u"1:primeiro,2:dois"_s);
        dialogs.push(ui::mrYes);
        l.Exclui1->trigger();
        EXPECT_EQ(itens(5), u"2:dois"_s);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Deseja excluir registro?"_s, u"Deseja excluir registro?"_s}));

        // Off, nothing runs.
        l.Habilita(false);
        QTest::mouseClick(l.Exclui, Qt::LeftButton);
        EXPECT_EQ(dialogs.texts().size(), 2);
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{});
}

// The items' grid edits in place: the group shown by name and chosen with F3
// or the cell's button, rows without a group in italics; rows are written as
// they are posted and by the record's save.
TEST_F(KitTest, TheItemsGridEditsInPlace)
{
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_KitCadastro&>(f);
        ui::DBGrid& g = *cad.G_Itens;
        auto at = [&](int row, int column) { return g.model()->index(row, column); };
        EXPECT_EQ(at(0, 3).data().toString(), u"Insumos"_s);
        EXPECT_FALSE(at(0, 1).data(Qt::FontRole).isValid());
        EXPECT_TRUE(at(1, 1).data(Qt::FontRole).value<QFont>().italic());
        g.setCurrentIndex(at(0, 3)); // shows its search button
        shot(&cad, u"kit_itens"_s);

        // The second item's group by F3, then the first's by the cell's button.
        escolhe(2);
        g.setCurrentIndex(at(1, 3));
        QTest::keyClick(&g, Qt::Key_F3);
        EXPECT_EQ(at(1, 3).data().toString(), u"Embalagens"_s);
        EXPECT_FALSE(at(1, 1).data(Qt::FontRole).isValid());
        const QRect cell = g.visualRect(at(0, 3));
        const QPoint button(cell.right() - 6, cell.center().y());
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, button); // makes the cell current
        escolhe(2);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, button);
        EXPECT_EQ(at(0, 3).data().toString(), u"Embalagens"_s);
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(db.scalar(u"select string_agg(linha || ':' || texto || ':' || coalesce(unidade, '-') || ':' || coalesce(grupo::text, '-'),"
                        " ',' order by linha) from korva.kit_item where codigo = 1"_s).toString(),
              u"1:primeira:KG:2,2:segunda:-:2"_s);
}

// In a record form Insert is the form's "Novo" and, on a dependent list, the
// list's "Adiciona": the key belongs to the list while its grid has the focus.
TEST_F(KitTest, InsertOnTheDependentListAddsAnItemAndElsewhereANewRecord)
{
    lista->Q_Kit.Locate(u"codigo"_s, 1);
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_KitCadastro&>(f);
        QApplication::setActiveWindow(&cad);
        ui::ModalDriver::push([&](ui::Form& item) {
            auto& d = static_cast<TF_KitItem&>(item);
            type(d.Campos->controle(u"E_Texto"_s), u"terceira"_s);
            QTest::mouseClick(d.B_Grava, Qt::LeftButton);
        });
        cad.G_Itens->setFocus();
        QTest::keyClick(cad.G_Itens, Qt::Key_Insert);
        EXPECT_EQ(itens(1), u"1:primeira,2:segunda,3:terceira"_s);
        EXPECT_EQ(lista->Q_Kit.State(), DataSetState::Edit) << "the record stays the one being edited";

        // In an edit of the record the key is the form's: the record is saved and a new one begins.
        QApplication::setActiveWindow(&cad);
        type(cad.Campos->controle(u"E_Nome"_s), u"sal refinado"_s);
        QTest::keyClick(cad.Campos->controle(u"E_Nome"_s), Qt::Key_Insert);
        EXPECT_EQ(lista->Q_Kit.State(), DataSetState::Insert);
        EXPECT_EQ(kit(1), u"SAL REFINADO:1:S:VI"_s);
        lista->Q_Kit.Cancel();
        QTest::mouseClick(cad.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{});
}

// A register opens by its class name; a button to one not built yet is off
// and says so.
TEST_F(KitTest, RegistersOpenByClassName)
{
    EXPECT_TRUE(framework::ListaCadastros().contains(u"TF_KitLista\tExemplos do kit\n"_s));
    EXPECT_THROW(framework::AbreCadastro(u"TF_Nao_Feito"_s), platform::Error);

    ui::SpeedButton pronto, falta;
    falta.SetHint(u"Cadastro de Clientes"_s);
    framework::LigaCadastro(&pronto, u"TF_KitLista"_s);
    framework::LigaCadastro(&falta, u"TF_Nao_Feito"_s);
    EXPECT_FALSE(falta.isEnabled());
    EXPECT_EQ(falta.Hint(), u"Cadastro de Clientes (ainda não disponível)"_s);
    EXPECT_TRUE(pronto.isEnabled());
    // Switching its container's controls on leaves it off.
    QWidget painel;
    auto* botoes = new QWidget(&painel);
    for (ui::SpeedButton* b : {&pronto, &falta}) b->setParent(botoes);
    framework::HabilitaControles(&painel, false);
    framework::HabilitaControles(&painel, true);
    EXPECT_FALSE(falta.isEnabled());
    EXPECT_TRUE(pronto.isEnabled());
    for (ui::SpeedButton* b : {&pronto, &falta}) b->setParent(nullptr);

    // Modal, through the button: the register is shown with its rows, its
    // result comes back and the form is freed.
    QPointer<ui::Form> aberto;
    int linhas = -1;
    ui::ModalDriver::push([&](ui::Form& f) {
        aberto = &f;
        linhas = static_cast<TF_KitLista&>(f).Grade->model()->rowCount();
        EXPECT_TRUE(f.isModal());
        QTest::mouseClick(static_cast<TF_KitLista&>(f).B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(&pronto, Qt::LeftButton);
    EXPECT_EQ(linhas, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aberto.isNull());
    ui::ModalDriver::push([&](ui::Form& f) { f.SetModalResult(ui::mrOk); });
    EXPECT_EQ(framework::AbreCadastro(u"tf_kitlista"_s), ui::mrOk);

    // Modeless, the form goes when closed.
    framework::AbreCadastro(u"TF_KitLista"_s, false);
    TF_KitLista* f = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != lista && w->objectName() == QLatin1String("F_KitLista") && w->isVisible()) f = static_cast<TF_KitLista*>(w);
    ASSERT_NE(f, nullptr);
    QPointer<TF_KitLista> guarda(f);
    f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guarda.isNull());
}
