// The customer form's "Contabilidade" through its controls: the single
// account, the accounts per company typed in their grid, the automatic
// analytic account and the accounts per order category in their dialog.
#include "framework/Rotinas.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include "tests/partners/customers/ClienteRegistrosFixture.h"
#include "tests/support/Pesquisa.h"

#include <QDir>
#include <QScrollBar>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Company 1 heads the group with its branch 2; company 3 has no chart; the
// user may not use company 4. Under 1: the synthetic receivable 11200000 with
// two customer accounts, an inactive one and one not listed for customers, a
// synthetic expense 31100000 and an inactive synthetic 41100000; company 2
// has its own 11200001.
const char* const kContas =
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (2, 'Filial Cáceres'), (3, 'Sem Plano'),"
    " (4, 'Outra Empresa') on conflict (codigo_empresa) do nothing;"
    "insert into korva_fis.filial (codigo_empresa, codigo_empresa_filial) values (1, 1), (1, 2);"
    "insert into korva.usuario_empresa (usuario, codigo_empresa) values (pg_temp.login(), 1), (pg_temp.login(), 2) on conflict do nothing;"
    "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai, classificacao,"
    " tipo_classificacao, ativa) values"
    " (501, 11200000, 'Clientes', 1, null, '1.1.2', 'A', 1),"
    " (502, 11200001, 'Clientes atacado', 1, 501, '1.1.2.001', 'A', 1),"
    " (503, 11200002, 'Clientes varejo', 1, 501, '1.1.2.002', 'A', 1),"
    " (504, 11200003, 'Clientes antigos', 1, 501, '1.1.2.003', 'A', 0),"
    " (505, 11200004, 'Adiantamentos', 1, 501, '1.1.2.004', 'A', 1),"
    " (506, 31100000, 'Despesas', 1, null, '3.1.01', 'D', 1),"
    " (507, 31100001, 'Despesas com fretes', 1, 506, '3.1.01.001', 'D', 1),"
    " (508, 41100000, 'Encerradas', 1, null, '4.1', 'A', 0),"
    " (509, 41100001, 'Encerrada', 1, 508, '4.1.001', 'A', 0),"
    " (512, 11200001, 'Clientes da filial', 2, null, '1.1.2.001', 'A', 1),"
    " (602, 52000000, 'Clientes da outra', 4, null, '5.2', 'A', 1),"
    " (601, 52000001, 'Cliente da outra', 4, 602, '5.2.001', 'A', 1);"
    "insert into korva_fis.conta_contabil_cliente (codigo_conta_contabil) values (501), (502), (503), (504), (507), (512), (601);"
    "insert into korva_fis.parametros (codigo_empresa, utiliza_contas_analiticas, criar_conta_analit_cliente,"
    " tipo_classificacao_cliente) values (1, 1, 1, 'A');"
    "insert into korva_ven.categoria_pedido values (1, 'Venda a prazo', 1), (2, 'Bonificação', 1) on conflict do nothing;"
    "insert into korva_fis.historico (codigo_historico, descricao) values (10, 'Venda a prazo');";

// Each test starts from the same chart of accounts and drives the real form. Values are typed into
// controls and the matching answers are queued for dialogs. Results are then read from three
// places: the messages collected in dialogs, the errors list, and the tables themselves.
class ClienteContaTest : public ClienteRegistrosFixture {
protected:
    // The base runs first because the inserts use db and call pg_temp.login(), neither of which
    // this class sets up. The chart has to be in place before a test opens the form, since the
    // form's checks and searches read it.
    void SetUp() override
    {
        ClienteRegistrosFixture::SetUp();
        db.exec(QString::fromUtf8(kContas));
    }
    // Opens the customer form and brings the accounting page to the front before the script runs,
    // so the script can work on visible controls. Tests that must type on another page first call
    // cliente() directly and switch pages themselves.
    void contabilidade(std::function<void(TF_Entidade2_Cliente&, ContabilidadeCliente&)> script)
    {
        cliente([script](TF_Entidade2_Cliente& f) {
            f.PageControl1->SetActivePage(f.Contabilidade->tsContabilidade);
            script(f, *f.Contabilidade);
        });
    }
    // Condenses the per-company links into "company=account" pairs ordered by company. The account
    // is the internal code, not the number typed: 11200001 entered for company 1 reads "1=502",
    // and for company 2 "2=512". A lone "-" means no rows at all, while "1=-" would be a row
    // without an account. There is no filter by customer, so it suits only tests with a single
    // customer.
    QString porEmpresa()
    {
        return linha(u"select coalesce(string_agg(p.codigo_empresa || '=' || coalesce(p.codigo_conta_contabil::text, '-'), ' '"
                     " order by p.codigo_empresa), '-') from korva_fis.parametro_cliente p"_s);
    }
};

} // namespace

// The two ways of giving an account exclude each other. With a number in the single field, adding
// a per-company row is refused; once the field is emptied, the same button works.
TEST_F(ClienteContaTest, TheSingleAccountExcludesPerCompanyRowsAndOnlyAdicionaAddsOne)
{
    contabilidade([this](TF_Entidade2_Cliente& f, ContabilidadeCliente& t) {
        screenshot(&f, "cliente-contabilidade");
        ui::DBGrid* g = t.DBGrid15;
        QWidget* unica = t.ContaUnica->Edit;
        // The description is looked up when the field is left, not while typing, so each typed
        // value is followed by leave().
        type(unica, u"11200002"_s);
        leave(unica);
        EXPECT_EQ(t.ContaUnica->Descricao->text(), u"Clientes varejo"_s);
        // Emptied before each action under test, so the comparison below sees only the messages
        // that action produced.
        dialogs.clear();
        click(t.ContasEmpresa->Adiciona);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Para adicionar as contas por Empresa o campo \"Conta Contábil\" não pode conter"
                                               " informação."_s});
        EXPECT_TRUE(t.Q_ParametroConta.IsEmpty());
        // The refusal comes before anything is written: the new customer is not stored either. The
        // later, accepted click stores it, as the count of 1 shows.
        EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente"_s), u"0"_s);
        clear(unica);
        leave(unica);

        // Adding stores the new customer first.
        dialogs.clear();
        click(t.ContasEmpresa->Adiciona);
        EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente"_s), u"1"_s);
        // Column 0 holds the company and column 2 the account number. Moving from the account back
        // to column 0 is what has the number checked and the row stored, so the table can be read
        // right after vaiPara().
        celula(g, 0, u"1"_s);
        celula(g, 2, u"11200001"_s);
        vaiPara(g, 0);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        EXPECT_EQ(porEmpresa(), u"1=502"_s);
        EXPECT_EQ(Campo(t.Q_ParametroConta, "RAZAO_SOCIAL_EMPRESA").AsString(), u"Frigorífico"_s);
        EXPECT_EQ(Campo(t.Q_ParametroConta, "DESCRICAO_CONTA").AsString(), u"Clientes atacado"_s);

        // The grid's own keys past the last row add nothing.
        g->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Insert);
        QApplication::processEvents();
        // Three views must agree that nothing was added: the row count, the dataset state, which
        // would be Insert if an empty row had been opened, and the table itself.
        EXPECT_EQ(t.Q_ParametroConta.RecordCount(), 1);
        EXPECT_NE(t.Q_ParametroConta.State(), platform::db::DataSetState::Insert);
        EXPECT_EQ(porEmpresa(), u"1=502"_s);

        dialogs.clear();
        // Answers are queued before the click because the question is asked while the click is
        // still running; it could not be answered afterwards.
        dialogs.push(ui::mrYes);
        click(t.ContasEmpresa->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir o registro?"_s});
        EXPECT_EQ(porEmpresa(), u"-"_s);
        // With the last row gone there is nothing left to delete, so the button must follow the
        // emptied list.
        EXPECT_FALSE(t.ContasEmpresa->Exclui->isEnabled());
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    // Read after the form has closed, so that errors raised while closing count as well.
    EXPECT_EQ(errors, QStringList{});
}

// Each case adds a row and leaves one cell at a time. The company is checked on leaving column 0
// and the account on leaving column 2, and each refusal must give exactly one message.
TEST_F(ClienteContaTest, PerCompanyRowsAreCheckedAgainstTheirCompanyWhenACellIsLeft)
{
    contabilidade([this](TF_Entidade2_Cliente&, ContabilidadeCliente& t) {
        ui::DBGrid* g = t.DBGrid15;
        const struct {
            // An empty conta means the company alone should be refused; an empty mensagem means
            // the row should be accepted.
            QString empresa, conta, mensagem;
        } casos[] = {
            {u"3"_s, {}, u"Empresa inexistente ou não possui Plano de Contas cadastrado!"_s},
            {u"1"_s, u"11200000"_s, u"A conta não é do último nível !"_s},
            {u"1"_s, u"11200003"_s, u"Conta Contábil informada está desativada!"_s},
            // Exists in the company, but is no customer account.
            {u"1"_s, u"11200004"_s, u"Conta inexistente ou não cadastrada para esta empresa!"_s},
            {u"1"_s, u"52000001"_s, u"Conta inexistente ou não cadastrada para esta empresa!"_s},
            {u"2"_s, u"11200001"_s, {}},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.mensagem.toStdString());
            dialogs.clear();
            click(t.ContasEmpresa->Adiciona);
            celula(g, 0, c.empresa);
            // Leaving the company cell triggers its check. For company 3, which has no chart, the
            // message appears here and no account is typed.
            vaiPara(g, 2);
            if (!c.conta.isEmpty()) {
                celula(g, 2, c.conta);
                vaiPara(g, 0);
            }
            EXPECT_EQ(dialogs.texts(), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem});
            // A refused row is still being edited. Cancelling it gives the next pass a clean start
            // and keeps the bad row from being stored later.
            if (framework::Editando(t.Q_ParametroConta)) t.Q_ParametroConta.Cancel();
        }
        // Only the accepted case left a row. Number 11200001 exists in companies 1 and 2, as 502
        // and 512, so 512 proves that the number is resolved within the company of the row.
        EXPECT_EQ(porEmpresa(), u"2=512"_s);

        // F3 on the account lists the company's customer accounts of the last level.
        click(t.ContasEmpresa->Adiciona);
        celula(g, 0, u"1"_s);
        vaiPara(g, 2);
        QStringList oferecidas;
        // The handler is registered before F3 is pressed because the search is modal: the key
        // press does not return until the handler has closed it. That also keeps the captured
        // local list alive for as long as it is used.
        ui::ModalDriver::push([&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) oferecidas << pesquisa.Query.Fields(0).AsString();
            // A failed ASSERT leaves only this lambda, so OK would not be clicked and the search
            // would stay unconfirmed.
            ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, 11200002));
            pesquisa.B_OK->Click();
        });
        g->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(g, Qt::Key_F3);
        // 11200000 is missing because it has accounts below it, and 11200004 because it is not
        // registered for customers. The inactive 11200003 is offered all the same, although typing
        // it is refused, and so is the expense account 31100001: neither activity nor type narrows
        // this list.
        EXPECT_EQ(oferecidas, (QStringList{u"11200001"_s, u"11200002"_s, u"11200003"_s, u"31100001"_s}));
        // Picking 11200002 stores it at once as 503, without a further move by the test, and the
        // selection goes on to column 0.
        EXPECT_EQ(porEmpresa(), u"1=503 2=512"_s);
        EXPECT_EQ(g->SelectedIndex(), 0);
    });
    EXPECT_EQ(errors, QStringList{});
}

// Covers the checks on the synthetic account, its search, and then a company with no parameters
// row, where the panel is hidden.
TEST_F(ClienteContaTest, TheSyntheticAccountMustBeActiveSyntheticAndOfTheParametersType)
{
    contabilidade([this](TF_Entidade2_Cliente&, ContabilidadeCliente& t) {
        ASSERT_TRUE(t.Pnl_ContaAnaliticaAutomatica->isVisible());
        ASSERT_TRUE(t.Edt_ContaSintetica->isEnabled());
        EXPECT_EQ(t.SpB_ConfirmaContaAnalitica->toolTip(), u"Criar Conta Analítica de Cliente automaticamente."_s);
        // Each refused number breaks one rule while passing those before it: 99999999 does not
        // exist, 41100000 exists but is inactive, 11200001 is active but has no accounts below it,
        // and 31100000 is active and synthetic but of type D where the parameters ask for A.
        // 11200000 meets them all.
        const struct {
            QString conta, aviso;
        } casos[] = {
            {u"99999999"_s, u"Atenção! Conta não cadastrada."_s},
            {u"41100000"_s, u"Atenção! Conta cadastrada e não ativa."_s},
            {u"11200001"_s, u"Atenção! A conta não é Sintética."_s},
            {u"31100000"_s, u"Atenção! O Tipo da Conta Sintética Informada \"Despesas\" não é o mesmo tipo de conta parametrizado em"
                            " Parâmetros Contábil, Aba Contas Contábeis/Conta Analítica Automática/Cliente \"Ativo\"."_s},
            {u"11200000"_s, {}},
        };
        for (const auto& c : casos) {
            dialogs.clear();
            type(t.Edt_ContaSintetica, c.conta);
            leave(t.Edt_ContaSintetica);
            QApplication::processEvents();
            EXPECT_EQ(dialogs.texts(), c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso}) << c.conta.toStdString();
            // The description appears only for an accepted account. A refused one must leave the
            // label empty, even when the account exists and has a description.
            EXPECT_EQ(t.Lbl_ContaAnalitica->text(), c.aviso.isEmpty() ? u"Clientes"_s : QString()) << c.conta.toStdString();
        }
        // The search finds mixed-case descriptions by words typed in small letters: synthetic accounts of the
        // parameters' type, whatever company holds them.
        t.Edt_ContaSintetica->clear();
        QStringList oferecidas;
        test::escolheNaPesquisa(u"Conta"_s, 11200000, u"cli"_s, &oferecidas);
        click(t.SpB_ContaSintetica);
        // Account 512, "Clientes da filial", also has type A and matches "cli", yet it is not
        // offered: it has no parent, but no accounts below it either, so it is not synthetic.
        EXPECT_EQ(oferecidas, (QStringList{u"11200000"_s, u"52000000"_s}));
        EXPECT_EQ(t.Edt_ContaSintetica->text(), u"11200000"_s);
        EXPECT_EQ(t.Lbl_ContaAnalitica->text(), u"Clientes"_s);
    });
    EXPECT_EQ(errors, QStringList{});
    // No parameter row for the group: any synthetic account passes the type check; the group is not shown.
    db.exec(u"select pkg_korva.set_empresa(4)"_s);
    contabilidade([this](TF_Entidade2_Cliente&, ContabilidadeCliente& t) {
        EXPECT_FALSE(t.Pnl_ContaAnaliticaAutomatica->isVisible());
        // Type D was refused for company 1 through 31100000 above; here the same type passes
        // because there is no parameter to compare it with.
        EXPECT_TRUE(t.ValidaTipoContaSintetica(u"D"_s, 4));
    });
}

// Runs the creation twice for the same customer: first with no account linked, then with the link
// half removed, which brings up the question about replacing.
TEST_F(ClienteContaTest, TheAnalyticAccountIsCreatedLinkedCommittedAndShownAndAskedBeforeReplacing)
{
    // Counts the accounts of all companies, so a stray account created anywhere would show.
    const auto contas = [this] { return linha(u"select count(*) from korva_fis.conta_contabil"_s); };
    const QString antes = contas();
    cliente([&](TF_Entidade2_Cliente& f) {
        auto& t = *f.Contabilidade;
        // Typed on another page so that the customer has unsaved data when the creation starts.
        // The second session later finds it as "JOANA", which shows that the customer row was
        // saved along with the account.
        type(f.findChild<QWidget*>(u"dbeContato"_s), u"joana"_s);
        f.PageControl1->SetActivePage(t.tsContabilidade);
        dialogs.clear();
        // With no synthetic account given, the click stops at this message and never reaches the
        // confirmation, so no answer is queued.
        click(t.SpB_ConfirmaContaAnalitica);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Conta Sintética não foi informada. Por Favor Verifique."_s});
        type(t.Edt_ContaSintetica, u"11200000"_s);
        leave(t.Edt_ContaSintetica);
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(t.SpB_ConfirmaContaAnalitica);
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Deseja incluir Conta Contábil Automaticamente?"_s, u"Processo realizado com sucesso."_s}));
        // On screen, in the per-company list, and the group closed for this customer.
        EXPECT_EQ(Campo(f.qryCliente, "CONTA").AsString(), u"11200005"_s);
        EXPECT_EQ(t.ContaUnica->Edit->text(), u"11200005"_s);
        EXPECT_EQ(t.ContaUnica->Descricao->text(), u"FRIGORÍFICO PANTANAL LTDA"_s);
        EXPECT_EQ(t.Q_ParametroConta.RecordCount(), 1);
        // The group closes because the customer now has a row for this company. The second half
        // deletes that row and finds the field enabled again.
        EXPECT_FALSE(t.Edt_ContaSintetica->isEnabled());
        EXPECT_FALSE(t.SpB_ConfirmaContaAnalitica->isEnabled());
        EXPECT_TRUE(framework::Editando(f.qryCliente));
        screenshot(&f, "cliente-conta-analitica");
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // Committed by the creation: another session sees the customer (with its contact) and the account linked.
    auto outra = db.connect();
    // A separate connection sees only committed data. The expected text reads: contact, number,
    // description, parent 501, company 1, one per-company link and one entry in the list of
    // customer accounts.
    EXPECT_EQ(outra->scalar(u"select concat_ws(':', cl.contato, c.conta, c.descricao, c.codigo_conta_pai, c.codigo_empresa,"
                            " (select count(*) from korva_fis.parametro_cliente p where p.codigo_conta_contabil = c.codigo_conta_contabil"
                            " and p.codigo_empresa = 1 and p.codigo_cliente = cl.codigo_cliente),"
                            " (select count(*) from korva_fis.conta_contabil_cliente u where u.codigo_conta_contabil = c.codigo_conta_contabil))"
                            " from korva_fin.cliente cl join korva_fis.conta_contabil c on c.codigo_conta_contabil = cl.codigo_conta_contabil"_s)
                  .toString(),
              u"JOANA:11200005:FRIGORÍFICO PANTANAL LTDA:501:1:1:1"_s);
    EXPECT_EQ(contas(), QString::number(antes.toInt() + 1));

    // Linked on the row but not for this company: "No" to replacing leaves only the saved customer row.
    db.exec(u"delete from korva_fis.parametro_cliente"_s);
    const QString criadas = contas();
    cliente([&](TF_Entidade2_Cliente& f) {
        auto& t = *f.Contabilidade;
        type(f.findChild<QWidget*>(u"dbeContato"_s), u"marta"_s);
        f.PageControl1->SetActivePage(t.tsContabilidade);
        ASSERT_TRUE(t.Edt_ContaSintetica->isEnabled());
        type(t.Edt_ContaSintetica, u"11200000"_s);
        leave(t.Edt_ContaSintetica);
        dialogs.clear();
        // The answers are used in the order queued: Yes to creating the account, then No to
        // replacing the linked one.
        dialogs.push(ui::mrYes);
        dialogs.push(ui::mrNo);
        click(t.SpB_ConfirmaContaAnalitica);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Deseja incluir Conta Contábil Automaticamente?"_s,
                                                u"Já existe Conta Contábil vinculada a este Cliente! Deseja substituir?"_s}));
        EXPECT_EQ(contas(), criadas);
        EXPECT_EQ(linha(u"select contato from korva_fin.cliente"_s), u"MARTA"_s);
        EXPECT_EQ(porEmpresa(), u"-"_s);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

// A failure inside the creation routine must reach the user with its prefix, leave the form
// without an account, and commit nothing, not even the customer row already written.
TEST_F(ClienteContaTest, AFailedCreationKeepsItsPrefixAndCommitsNothing)
{
    cliente([&](TF_Entidade2_Cliente& f) {
        auto& t = *f.Contabilidade;
        type(f.findChild<QWidget*>(u"dbeContato"_s), u"rosa"_s);
        f.PageControl1->SetActivePage(t.tsContabilidade);
        // Another company's synthetic account of the right type: the routine refuses it for this company.
        t.Edt_ContaSintetica->SetText(u"52000000"_s);
        dialogs.push(ui::mrYes);
        click(t.SpB_ConfirmaContaAnalitica);
        // ASSERT rather than EXPECT, because errors[0] is read next and must exist.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(u"Ocorreu erro ao incluir Conta Contábil Automaticamente \n"_s)) << errors[0].toStdString();
        EXPECT_TRUE(Campo(f.qryCliente, "CONTA").AsString().isEmpty());
        // The customer row written by step 1 is still pending, not committed.
        EXPECT_EQ(linha(u"select contato from korva_fin.cliente"_s), u"ROSA"_s);
        // Compared with the line above, this separates written from committed: linha() sees the
        // pending "ROSA" in the form's own session, while a new connection still counts no
        // customers.
        EXPECT_EQ(db.connect()->scalar(u"select count(*) from korva_fin.cliente"_s).toString(), u"0"_s);
        EXPECT_EQ(linha(u"select count(*) from korva_fis.conta_contabil where descricao = 'FRIGORÍFICO PANTANAL LTDA'"_s), u"0"_s);
    });
    // The one error was expected and has been checked, so it is removed from the list.
    errors.clear();
}

// Exercises the category dialog by adding, modifying and deleting. A refused save must keep the
// dialog open in edit mode, and an accepted one must close it.
TEST_F(ClienteContaTest, CategoryAccountsAreCheckedInOrderAndADuplicateIsToldInWords)
{
    // Gives each row as company/category/account/history in the order of its sequence number.
    // concat_ws skips nulls, so without coalesce a row lacking a company would lose its first
    // field and the others would shift; "-" keeps the places.
    const auto gravadas = [this] {
        return linha(u"select coalesce(string_agg(concat_ws('/', coalesce(c.codigo_empresa::text, '-'), c.sequencial_categoria_pedido,"
                     " c.codigo_conta_contabil, coalesce(c.id_historico::text, '-')), ' ' order by c.sequencial_conta_categoria), '-')"
                     " from korva_ven.conta_categoria c"_s);
    };
    contabilidade([&](TF_Entidade2_Cliente& f, ContabilidadeCliente& t) {
        EXPECT_FALSE(t.Categorias->Exclui->isEnabled());
        struct Caso {
            QString empresa, categoria, conta, historico, mensagem;
        };
        // The order matters: the last case is a duplicate only because an earlier one stored
        // category 1 without a company. It uses a different account, 11200001 instead of 11200002,
        // and is still refused, so company and category decide. Company 2 with the same category
        // is accepted.
        const Caso casos[] = {
            {u"1"_s, {}, u"11200001"_s, {}, u"É necessário informar a categoria do pedido!"_s},
            {u"1"_s, u"9"_s, u"11200001"_s, {}, u"Categoria do pedido não cadastrada!"_s},
            {u"1"_s, u"1"_s, {}, {}, u"A conta contábil deve ser informada!"_s},
            // Active in the company but no customer account.
            {u"1"_s, u"1"_s, u"11200004"_s, {}, u"Conta Contábil não cadastrada para empresa informada, ou esta incorreta!!"_s},
            {u"1"_s, u"1"_s, u"11200000"_s, {}, u"Conta Contábil informada não é de último nível!!"_s},
            {u"1"_s, u"1"_s, u"11200001"_s, u"77"_s, u"Histórico não cadastrado!!"_s},
            {u"4"_s, u"1"_s, u"52000001"_s, {},
             u"A Empresa informada não possui plano de contas cadastrado ou o usuário não tem permissão para usá-la!!"_s},
            // Without a company: the connected company's accounts; the branch takes its own account of the number.
            {{}, u"1"_s, u"11200002"_s, u"10"_s, {}},
            {u"2"_s, u"1"_s, u"11200001"_s, {}, {}},
            {{}, u"1"_s, u"11200001"_s, {}, u"Esta Categoria de Entrada já está cadastrada."_s},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.mensagem.toStdString());
            dialogs.clear();
            ui::ModalDriver::push([&](ui::Form& fd) {
                auto& d = static_cast<TF_Entidade2ClienteContaCategoria&>(fd);
                EXPECT_EQ(d.windowTitle(), u"Conta Categoria"_s);
                if (c.mensagem.isEmpty()) screenshot(&d, "cliente-conta-categoria");
                // Filled in this order so that the company is known before the account, whose
                // number is looked up within it. Empty values are skipped, leaving the field as
                // the dialog opened it.
                for (auto [nome, valor] : {std::pair{"DBEdit4", c.empresa}, {"DBEdit1", c.categoria}, {"DBEdit2", c.conta},
                                           {"DBEdit3", c.historico}}) {
                    if (valor.isEmpty()) continue;
                    QWidget* e = d.Campos->controle(QString::fromLatin1(nome));
                    type(e, valor);
                    leave(e);
                }
                click(d.B_Grava);
                EXPECT_EQ(dialogs.texts(), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem});
                // After a refusal the dialog is still open and has to be closed here, answering
                // No; otherwise the click on Adiciona that opened it would not return.
                if (d.isVisible()) {
                    EXPECT_TRUE(framework::Editando(t.Q_CategoriaSaida));
                    dialogs.push(ui::IDNO);
                    click(d.B_Sair);
                }
            });
            click(t.Categorias->Adiciona);
        }
        EXPECT_EQ(errors, QStringList{});
        // The history is typed by its code, 10, but stored by its id, so the expected id is read
        // from the table. With no company typed, 11200002 resolved to 503 of company 1; for
        // company 2, 11200001 became 512.
        EXPECT_EQ(gravadas(), u"-/1/503/%1 2/1/512/-"_s.arg(linha(u"select id_historico from korva_fis.historico"_s)));
        EXPECT_EQ(t.Q_CategoriaSaida.RecordCount(), 2);
        // The list fits its box: no sideways scrolling.
        QApplication::processEvents();
        EXPECT_FALSE(t.DBGrid18->horizontalScrollBar()->isVisible());

        // Modifying: an unknown account is said at once; clearing the history clears the stored one.
        ASSERT_TRUE(t.Q_CategoriaSaida.Locate(u"NUMERO_CONTA"_s, 11200002));
        dialogs.clear();
        ui::ModalDriver::push([&](ui::Form& fd) {
            auto& d = static_cast<TF_Entidade2ClienteContaCategoria&>(fd);
            QWidget* conta = d.Campos->controle(u"DBEdit2"_s);
            EXPECT_EQ(qobject_cast<QLineEdit*>(conta)->text(), u"11200002"_s);
            // When modifying, the unknown account is reported on leaving the field, before any
            // save. The valid number typed next replaces it, so the save can go through.
            type(conta, u"77777777"_s);
            leave(conta);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Não foi localizado conta contábil para empresa, ou não existe no Velmorra!"_s});
            type(conta, u"11200001"_s);
            leave(conta);
            QWidget* historico = d.Campos->controle(u"DBEdit3"_s);
            clear(historico);
            leave(historico);
            click(d.B_Grava);
            EXPECT_FALSE(d.isVisible());
        });
        click(t.Categorias->Modifica);
        // The first row changed from 503 to 502 and its history from an id to "-", while the row
        // of company 2 is untouched.
        EXPECT_EQ(gravadas(), u"-/1/502/- 2/1/512/-"_s);

        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(t.Categorias->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir registro?"_s});
        // Two rows were stored and one was confirmed for deletion, so exactly one must remain.
        EXPECT_EQ(t.Q_CategoriaSaida.RecordCount(), 1);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}
