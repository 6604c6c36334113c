// The large role forms opened from the hub on a new partner: each window, as
// it is shown, fits a 1366x768 screen less its task bar, also after its show
// step hid rows and tabs.
#include "partners/livestock/Entidade2AssessorPecuario.h"
#include "partners/customers/Entidade2Cliente.h"
#include "partners/associates/Entidade2Cooperado.h"
#include "partners/suppliers/Entidade2Fornecedor.h"
#include "partners/staff/Entidade2Funcionario.h"
#include "partners/livestock/Entidade2Pecuarista.h"
#include "partners/agents/Entidade2Representante.h"
#include "partners/associates/Entidade2Terceiro.h"
#include "partners/carriers/Entidade2Transportadora.h"
#include "tests/partners/registry/PartnersFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// Opens the real role forms from the hub, one after another on a new partner, to check their size
// on screen and that Esc closes them. Each entry of a table registers its form for a role, then
// abrePapel opens it and runs the checks while it is modal. The registrations are not tied to the
// fixture object, so TearDown empties them for the tests that follow. Every callback also has to
// leave its form closed, or the loop could not go on to the next role.
class JanelasPapelTest : public PartnersFixture {
protected:
    // The base set-up comes first, since db is used right after it. The forms then get permission
    // to register every item and a current company, whose row is inserted only if code 1 is not
    // there yet.
    void SetUp() override
    {
        PartnersFixture::SetUp();
        db.exec(u"update korva_ven.item_setup_entidade set permissao_cadastro = 1;"
                "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico')"
                " on conflict (codigo_empresa) do nothing; select pkg_korva.set_empresa(1);"_s);
    }
    void TearDown() override
    {
        // An empty entry takes the place of each form the tests may have registered. This runs
        // before the base class takes down what the fixture built.
        for (int codigo : {1, 2, 3, 4, 5, 6, 7, 9, 10}) RegistraPapel(codigo, {});
        PartnersFixture::TearDown();
    }
};

// One row of the tables below: a name for the failure trace, the role to open and the function
// that registers its form. registra has to run before abrePapel asks for that role.
struct Janela {
    const char* nome;
    Papel papel;
    void (*registra)();
};

} // namespace

TEST_F(JanelasPapelTest, EveryLargeRoleFormFitsTheScreenAsShown)
{
    // 768 less 40 for the task bar.
    const QSize limite(1366, 728);
    const std::vector<Janela> janelas{
        {"Fornecedor", Papel::Fornecedor, &RegistraFornecedor},     {"Cliente", Papel::Cliente, &RegistraCliente},
        {"Transportadora", Papel::Transportadora, &RegistraTransportadora}, {"Pecuarista", Papel::Pecuarista, &RegistraPecuarista},
        {"Funcionario", Papel::Funcionario, &RegistraFuncionario},
    };
    hub();
    pessoaJuridica();
    for (const Janela& j : janelas) {
        SCOPED_TRACE(j.nome);
        j.registra();
        bool abriu = false;
        abrePapel(j.papel, [&](ui::Form& f) {
            abriu = true;
            // Lets the layout settle after the show step has hidden rows and tabs; measured
            // earlier, the size could still be the one from before.
            QApplication::processEvents();
            // The frame counts the title bar and borders too, which also have to fit on the
            // screen.
            const QRect quadro = f.frameGeometry();
            EXPECT_LE(quadro.height(), limite.height()) << quadro.width() << "x" << quadro.height() << " min "
                                                        << f.minimumSize().height() << " hint " << f.minimumSizeHint().height();
            EXPECT_LE(quadro.width(), limite.width()) << quadro.width() << "x" << quadro.height();
            // What the window cannot go below, whatever the screen.
            EXPECT_LE(f.minimumSize().height(), limite.height()) << f.minimumSize().height();
            // Left as opened: "No" to a question of keeping a row the form started.
            dialogs.push(ui::IDNO);
            // The exit button belongs to the forms' common base, so one callback serves every
            // role.
            click(dynamic_cast<framework::TF_DetalheProprio&>(f).B_Sair);
        });
        // If a form did not open, none of the size checks ran, and this is what fails.
        EXPECT_TRUE(abriu);
        dialogs.clear();
    }
    EXPECT_EQ(errors, QStringList{});
}

// Esc is every role form's "&Sair", wherever the focus is: the change
// question when there is something to keep ("No" here), then the form
// closes; the hub closes on it too.
TEST_F(JanelasPapelTest, EscClosesEveryRoleFormAndTheHub)
{
    db.exec(u"update korva.config_korva set codigo_re_funcionario = 'E'"_s);
    const std::vector<Janela> janelas{
        {"Assessor", Papel::Assessor, &RegistraAssessorPecuario},   {"Cliente", Papel::Cliente, &RegistraCliente},
        {"Fornecedor", Papel::Fornecedor, &RegistraFornecedor},     {"Funcionario", Papel::Funcionario, &RegistraFuncionario},
        {"Pecuarista", Papel::Pecuarista, &RegistraPecuarista},     {"Representante", Papel::Representante, &RegistraRepresentante},
        {"Transportadora", Papel::Transportadora, &RegistraTransportadora}, {"Cooperado", Papel::Cooperado, &RegistraCooperado},
        {"Terceiro", Papel::Terceiro, &RegistraTerceiro},
    };
    hub();
    pessoaJuridica();
    for (const Janela& j : janelas) {
        SCOPED_TRACE(j.nome);
        j.registra();
        bool aberta = false;
        abrePapel(j.papel, [&](ui::Form& f) {
            QApplication::processEvents();
            aberta = f.isVisible();
            dialogs.push(ui::IDNO);
            // The key goes to the control that has the focus, as a real key press would, so a
            // control that kept Esc for itself would fail the test. With no active control the
            // form gets it.
            QWidget* foco = f.ActiveControl();
            QTest::keyClick(foco ? foco : static_cast<QWidget*>(&f), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(f.ModalResult(), ui::mrCancel);
            // Below this line is the way out after a failure: if Esc left the form open, it is
            // closed by its button so that the modal call returns and the remaining roles are
            // still tried.
            if (!f.isVisible()) return;
            dialogs.push(ui::IDNO);
            click(dynamic_cast<framework::TF_DetalheProprio&>(f).B_Sair);
        });
        EXPECT_TRUE(aberta);
        // The forms may have asked their question; those texts would spoil the empty list expected
        // for the hub at the end.
        dialogs.clear();
    }
    EXPECT_EQ(errors, QStringList{});
    // The hub on a stored partner.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj, ativa, cep, uf)"
            " values (61, 61, 'FAZENDA BOA VISTA LTDA', 'BOA VISTA', 'J', '11.222.333/0001-81', 1, '78005-000', 'MT')"_s);
    // The hub on the new partner is dropped and a fresh one opened on the stored row. Nothing is
    // changed there, so Esc must close it without a question.
    hub_->Free();
    hub(61);
    QApplication::setActiveWindow(hub_);
    QTest::keyClick(hub_->ActiveControl() ? hub_->ActiveControl() : static_cast<QWidget*>(hub_), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(hub_->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(errors, QStringList{});
}
