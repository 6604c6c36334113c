// The customer form's two credit buttons in an agribusiness company:
// "Solicitar Crédito" opens a request of origin "ES" for the customer, and
// the request dialog's "Simulador" takes the simulated value back.
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/SimuladorCredito.h"
#include "partners/customers/SolicitaAlteracaoLimiteCredito.h"

#include "tests/partners/registry/PartnersFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Sets up an agribusiness company with credit approval and analysis switched on, then follows
// credit requests from the customer form into their dialogs and back to the limite_solicitacao
// table. Each case creates a legal-person entity in the hub and opens its customer role, either
// through novoCliente() or step by step. Dialogs open inside one another, so the handler of an
// inner dialog is queued from within the outer one, just before the click that opens it. The
// stored requests are read as one string only after the form has closed.
class ClienteCreditoAgroTest : public PartnersFixture {
protected:
    // The base class goes first, since the statements below need its database connection. The
    // company is inserted or, if it already exists, turned into an 'AGRI' one, and then made the
    // current company.
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraCliente();
        // The numbers meet in the tests. Registration type 60, linked to the logged-in user, is
        // the one typed for new customers. Crop '10' has a price of 50, so a value of 10000
        // amounts to 200 units in the simulator.
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) values (1, 'Agro', 'AGRI')"
                " on conflict (codigo_empresa) do update set ramo_atividade = 'AGRI'; select pkg_korva.set_empresa(1);"
                "update korva.config_korva set aprovacao_limite_credito = 1;"
                "insert into korva_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) values (6, 60, 'VAREJO');"
                "insert into korva_fin.tipo_cadastro_usuario values (6, pg_temp.login());"
                "insert into korva_fin.parametros (codigo_empresa, percentual_mora_diaria) values (1, 0.33);"
                "insert into korva_ven.parametros (codigo_empresa, ativar_controle_anali_credito) values (1, 1);"
                "insert into korva_ven.permissao_analise_credito values (1, pg_temp.login(), 1);"
                "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('SC', 'SACA');"
                "insert into korva_agr.cultura (id_cultura, codigo_cultura, descricao, codigo_unidade_medida,"
                " media_produtividade_ha, fator_conversao_kg) values (1, '10', 'SOJA', 'SC', 50, 60);"
                "insert into korva_agr.cultura_preco (id_cultura, data_inicio, preco) values (1, '2020-01-01', 50);"_s);
    }
    void TearDown() override
    {
        // Undone before the base class tears down, the reverse of the order in SetUp().
        RegistraPapel(1, {});
        PartnersFixture::TearDown();
    }
    // A new legal-person customer with its situation and registration type typed.
    void novoCliente(const std::function<void(TF_Entidade2_Cliente&)>& passos)
    {
        // The entity has to exist in the hub before a role can be opened for it. The handler keeps
        // passos by reference, so it has to run before this method returns, as it does while
        // abrePapel() shows the form.
        hub();
        pessoaJuridica();
        abrePapel(Papel::Cliente, [&passos](ui::Form& fm) {
            auto& f = static_cast<TF_Entidade2_Cliente&>(fm);
            digita(f, "DBESITUACAO", u"1"_s);
            digita(f, "DBEdit20", u"60"_s);
            passos(f);
        });
    }
    // Finds a control by its object name, focuses it through the page control, types and leaves
    // it, so that whatever the form does on exit happens too. A missing control ends only this
    // helper: the failure is recorded and the caller goes on.
    static void digita(TF_Entidade2_Cliente& f, const char* nome, const QString& valor)
    {
        QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(nome));
        ASSERT_TRUE(w) << nome;
        f.PageControl1->FocusControl(w);
        type(w, valor);
        leave(w);
    }
};

} // namespace

TEST_F(ClienteCreditoAgroTest, TheSimulatorsValueBecomesTheRequestedValueOfANewRequestOnly)
{
    novoCliente([this](TF_Entidade2_Cliente& f) {
        f.PageControl1->SetActivePage(f.TbSCredito);
        // The handlers are stacked: this one waits for the request dialog, and the one queued
        // inside it waits for the simulator.
        ui::ModalDriver::push([this](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            auto& s = static_cast<TF_Entidade2_Cliente_Solicitacao_Credito&>(d);
            EXPECT_TRUE(s.b_simulador->isVisible());
            type(d.findChild<QWidget*>(u"DBEdit3"_s), u"10000"_s);
            ui::ModalDriver::push([](ui::Form& sm) {
                auto& sim = static_cast<TF_Simulador_Credito&>(sm);
                // The value typed in the request is the simulator's starting value.
                EXPECT_EQ(sim.edValor->Value(), 10000);
                EXPECT_TRUE(sim.B_OK->isEnabled());
                type(sim.edCultura, u"10"_s);
                leave(sim.edCultura);
                // The quantity follows from the crop's price: 10000 / 50 = 200.
                EXPECT_EQ(sim.edQuantidade->text(), u"200"_s);
                type(sim.edValor, u"12500"_s);
                leave(sim.edValor);
                click(sim.B_OK);
            });
            click(s.b_simulador);
            // The simulator's OK puts its changed value, 12500, over the 10000 typed before.
            EXPECT_EQ(Campo(*s.MainTable, "VALOR_SOLICITADO").AsFloat(), 12500);
            click(s.B_Grava);
        });
        click(f.Solicitacoes->Adiciona);
        // An existing request: the simulator's OK is off and the value stays.
        ui::ModalDriver::push([](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            auto& s = static_cast<TF_Entidade2_Cliente_Solicitacao_Credito&>(d);
            ui::ModalDriver::push([](ui::Form& sm) {
                auto& sim = static_cast<TF_Simulador_Credito&>(sm);
                EXPECT_FALSE(sim.B_OK->isEnabled());
                // A value that must not survive: it is typed and then cancelled, and the final
                // query still finds 12500.00.
                type(sim.edValor, u"1"_s);
                click(sim.B_Cancela);
            });
            click(s.b_simulador);
            click(s.B_Sair);
        });
        click(f.Solicitacoes->Modifica);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // The values of all requests are joined with commas, so a single number also shows that
    // "Modifica" created no second request.
    EXPECT_EQ(linha(u"select string_agg(valor_solicitado::text, ',') from korva_fin.limite_solicitacao"_s), u"12500.00"_s);
}

TEST_F(ClienteCreditoAgroTest, SolicitarCreditoOpensARequestOfOriginEsForTheCustomer)
{
    hub();
    pessoaJuridica();
    // Read while the hub stands on the new entity; the last query uses it to pick this customer's
    // requests.
    const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
    abrePapel(Papel::Cliente, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Cliente&>(fm);
        digita(f, "DBESITUACAO", u"1"_s);
        digita(f, "DBEdit20", u"60"_s);
        // A limit typed on a new customer makes a request of its own when saved, the one of origin
        // "EN" in the final check.
        digita(f, "DBE_LimiteCliente", u"1000"_s);
        click(f.B_Grava);
    });
    abrePapel(Papel::Cliente, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Cliente&>(fm);
        ASSERT_TRUE(f.B_SolicitarCredito->isVisible());
        ASSERT_TRUE(f.B_SolicitarCredito->isEnabled());
        // Taken as text and captured by value, to be compared with what the dialog shows.
        const QString codigo = QString::number(f.CodigoCliente());
        ui::ModalDriver::push([codigo](ui::Form& d) {
            auto& s = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(d);
            EXPECT_EQ(s.DBE_Codigo->text(), codigo);
            // The customer is given by the calling form and cannot be changed here.
            EXPECT_FALSE(s.DBE_Codigo->isEnabled());
            type(s.DBE_LimiteSolicitado, u"3000"_s);
            click(s.B_Grava);
        });
        click(f.B_SolicitarCredito);
        // The list made for it is gone again.
        EXPECT_FALSE(F_Solicita_Alteracao_Limite_Credito);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // In the order of their ids: first the request made by saving the limit of 1000, then the 3000
    // asked for through the button.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', l.valor_solicitado, l.origem), ',' order by l.id_limite_solicitacao)"
                    " from korva_fin.limite_solicitacao l join korva_fin.cliente c using (codigo_cliente) where c.id_entidade = $1"_s,
                    {id}),
              u"1000.00:EN,3000.00:ES"_s);
}

TEST_F(ClienteCreditoAgroTest, AnExistingCustomerAddsARequestOnTheCreditTabUntilItsNewestIsPending)
{
    // Saved without a limit or a request, so the credit tab starts empty when the form is
    // reopened.
    novoCliente([this](TF_Entidade2_Cliente& f) {
        click(f.B_Grava);
    });
    // Reopened: its row goes into edit only after the tab's buttons are set.
    abrePapel(Papel::Cliente, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Cliente&>(fm);
        f.PageControl1->SetActivePage(f.TbSCredito);
        // With no request yet, one can be added and there is nothing to delete.
        EXPECT_TRUE(f.Solicitacoes->Adiciona->isEnabled());
        EXPECT_FALSE(f.Solicitacoes->Exclui->isEnabled());
        ui::ModalDriver::push([](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            type(d.findChild<QWidget*>(u"DBEdit3"_s), u"8000"_s);
            click(static_cast<TF_Entidade2_Cliente_Solicitacao_Credito&>(d).B_Grava);
        });
        click(f.Solicitacoes->Adiciona);
        // The new request is pending, which turns the two buttons round at once, without reopening
        // the form.
        EXPECT_FALSE(f.Solicitacoes->Adiciona->isEnabled());
        EXPECT_TRUE(f.Solicitacoes->Exclui->isEnabled());
        click(f.B_Grava);
    });
    // Opened once more, the buttons have to come out the same from the stored request alone.
    abrePapel(Papel::Cliente, [](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Cliente&>(fm);
        EXPECT_FALSE(f.Solicitacoes->Adiciona->isEnabled());
        EXPECT_TRUE(f.Solicitacoes->Exclui->isEnabled());
        EXPECT_TRUE(f.Solicitacoes->Modifica->isEnabled());
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // One request only, still in situation "P".
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', valor_solicitado, situacao), ',') from korva_fin.limite_solicitacao"_s),
              u"8000.00:P"_s);
}
