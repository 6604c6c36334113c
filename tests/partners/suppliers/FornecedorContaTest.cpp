// The supplier form's "Contabilidade" tab through its controls: accounts per
// company typed in their grid, the automatic analytic account, and the
// accounts per entry category in their dialog.
#include "partners/suppliers/Entidade2Fornecedor.h"
#include "framework/Controles.h"
#include "framework/Rotinas.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include "tests/partners/registry/PartnersFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Company 1 is a head with its branch 2; company 3 has no chart; company 4 has
// one the user may not use. Under 1: the synthetic liability 21100000 with two
// usable children and an inactive one, a synthetic expense 31100000, an
// inactive synthetic 41100000. Company 2 has its own 21100001.
const char* const kContas =
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Matriz'), (2, 'Filial Cáceres'),"
    " (3, 'Sem Plano'), (4, 'Outra Empresa') on conflict (codigo_empresa) do nothing;"
    "insert into korva_fis.filial (codigo_empresa, codigo_empresa_filial) values (1, 1), (1, 2);"
    "insert into korva.usuario_empresa (usuario, codigo_empresa) values (pg_temp.login(), 1), (pg_temp.login(), 2) on conflict do nothing;"
    "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai, classificacao,"
    " tipo_classificacao, ativa) values"
    " (301, 21100000, 'Fornecedores', 1, null, '2.1.01', 'P', 1),"
    " (302, 21100001, 'Fornecedores de embalagens', 1, 301, '2.1.01.001', 'P', 1),"
    " (303, 21100002, 'Fornecedores diversos', 1, 301, '2.1.01.002', 'P', 1),"
    " (304, 21100003, 'Fornecedores antigos', 1, 301, '2.1.01.003', 'P', 0),"
    " (305, 31100000, 'Despesas', 1, null, '3.1.01', 'D', 1),"
    " (306, 31100001, 'Despesas com fretes', 1, 305, '3.1.01.001', 'D', 1),"
    " (307, 41100000, 'Encerradas', 1, null, '4.1.01', 'P', 0),"
    " (308, 41100001, 'Encerrada', 1, 307, '4.1.01.001', 'P', 0),"
    " (312, 21100001, 'Embalagens da filial', 2, null, '2.1.01.001', 'P', 1),"
    " (402, 52000000, 'Fornecedores da outra', 4, null, '5.2', 'P', 1),"
    " (401, 52000001, 'Fornecedor da outra', 4, 402, '5.2.001', 'P', 1);"
    "insert into korva_fis.conta_contabil_fornecedor (codigo_conta_contabil) values (301), (302), (303), (304), (306), (312), (401);"
    "insert into korva_fis.parametros (codigo_empresa, utiliza_contas_analiticas, criar_conta_analit_fornecedor,"
    " tipo_classificacao_fornec) values (1, 1, 1, 'P');"
    "insert into korva_mat.categoria_nota_entrada values (1, 'Compra de insumos', 1), (2, 'Devolução antiga', 0);"
    "insert into korva_fis.historico (codigo_historico, descricao) values (10, 'Compra a prazo');"
    "select pkg_korva.set_empresa(1);";

// The fixture inherits hub_, db, dialogs and errors from PartnersFixture and adds the supplier
// data plus helpers that drive the form as a user would. State carries over inside one test:
// repeated calls to fornecedor reopen the supplier of the same partner, and the tests build their
// later steps on rows the earlier ones stored.
class FornecedorContaTest : public PartnersFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first: the script below runs on the inherited db and calls
        // pg_temp.login(), which lives in the temporary schema of that one session and so has to
        // exist there already.
        PartnersFixture::SetUp();
        RegistraFornecedor();
        // The script ends with set_empresa(1), so a test starts in company 1 unless it switches.
        // The account ids are fixed and inserted without a conflict clause, since the expectations
        // below name them (302, 303, 312).
        db.exec(QString::fromUtf8(kContas));
    }
    // A new partner saved in the hub, its supplier form on "Contabilidade".
    qint64 fornecedor(std::function<void(TF_Entidade2_Fornecedor&)> script)
    {
        // The hub and its partner are made on the first call only. A second call in the same test
        // finds hub_ set and reopens the supplier form on the same partner, which is how a test
        // looks at data it saved or changed in between.
        if (!hub_) {
            hub();
            pessoaJuridica();
        }
        // The script works on the open form and has to end it itself, by leaving or by a save that
        // succeeds. The scripts capture locals of the test by reference, so they must have run
        // before this function returns. The unchecked cast holds because Papel::Fornecedor opens
        // this form class.
        abrePapel(Papel::Fornecedor, [script](ui::Form& fm) {
            auto& f = static_cast<TF_Entidade2_Fornecedor&>(fm);
            f.PageControl1->SetActivePage(f.TS_Contabilidade);
            script(f);
        });
        // The key comes from the hub's own query, so callers can look the supplier up by
        // id_entidade from another session, without the form.
        return Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
    }
    // Types into a cell of the current row; leaving it is another step.
    static void celula(ui::DBGrid* g, int coluna, const QString& texto)
    {
        QApplication::processEvents();
        g->setFocus(Qt::OtherFocusReason);
        vaiPara(g, coluna);
        // F2 is Qt's edit key: it opens the cell's editor, which then exists as the index widget
        // of the current cell. Events are processed around it so that the editor is in place
        // before it is looked up.
        QTest::keyClick(g, Qt::Key_F2);
        QApplication::processEvents();
        auto* e = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
        // A fatal assertion in a helper returns from the helper alone. The test goes on with the
        // cell untouched, so further failures may follow this one.
        ASSERT_NE(e, nullptr);
        // Selecting all makes the typed text replace the old content, which matters when the same
        // cell is typed again after a refusal.
        e->selectAll();
        typeInto(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Changes the column and keeps the row. Leaving a cell is what sets off the form's checks, and
    // the form may put the current cell back, so callers compare SelectedIndex afterwards instead
    // of taking the move for granted.
    static void vaiPara(ui::DBGrid* g, int coluna)
    {
        // Without a current cell the row is -1, which would give an invalid index; the maximum
        // turns it into row 0.
        g->setCurrentIndex(g->model()->index(std::max(g->currentIndex().row(), 0), coluna));
        QApplication::processEvents();
    }
    // Gives the stored accounts as text, company=account id in company order, for example "1=302
    // 2=312". A row without an account reads "1=-" and an empty table reads "-". There is no
    // filter by supplier, so it relies on the test having just one.
    QString porEmpresa()
    {
        return linha(u"select coalesce(string_agg(p.codigo_empresa || '=' || coalesce(p.codigo_conta_contabil::text, '-'), ' '"
                     " order by p.codigo_empresa), '-') from korva_fis.parametro_fornecedor p"_s);
    }
};

} // namespace

// One form stays open throughout, and each step needs the rows left by the one before: company 1
// gets account 302, company 2 gets 312, an empty row is dropped, and then company 1 is deleted.
TEST_F(FornecedorContaTest, AccountsPerCompanyAreTypedInTheirGridAndCheckedAgainstThatCompany)
{
    fornecedor([this](TF_Entidade2_Fornecedor& f) {
        ui::DBGrid* g = f.GridContaEmpresa;
        // With a general account the supplier has no accounts per company.
        QWidget* geral = f.Contabilidade->controle(u"edtContaContabil"_s);
        type(geral, u"21100002"_s);
        leave(geral);
        click(f.ContasEmpresa->Adiciona);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Para adicionar as contas por Empresa o campo \"Conta Contábil\" não pode conter"
                                               " informação."_s});
        EXPECT_TRUE(f.Q_ContaEmpresa.IsEmpty());
        // The general account has to be emptied again, or the next click on Adiciona would meet
        // the same refusal.
        clear(geral);
        leave(geral);
        // Only "Adiciona" starts a row.
        EXPECT_THROW(f.Q_ContaEmpresa.Append(), platform::Abort);

        // The list is not cleared again until it is compared below, so it collects the five
        // refusals in the order typed: one for company 3, then one for each of the four accounts.
        dialogs.clear();
        click(f.ContasEmpresa->Adiciona);
        EXPECT_EQ(linha(u"select count(*) from korva_mat.fornecedor"_s), u"1"_s) << "the supplier is saved first";
        // Company 3 exists but has no chart of accounts. The move to column 2 is undone, so the
        // selected column is still 0.
        celula(g, 0, u"3"_s);
        vaiPara(g, 2);
        EXPECT_EQ(g->SelectedIndex(), 0);
        celula(g, 0, u"1"_s);
        vaiPara(g, 2);
        EXPECT_EQ(Campo(f.Q_ContaEmpresa, "RAZAO_SOCIAL_EMPRESA").AsString(), u"Frigorífico Matriz"_s);
        // Each account fails for its own reason. 21100000 has children, 21100003 is inactive, and
        // 52000001 belongs to company 4. 31100000 is in company 1 but is missing from
        // conta_contabil_fornecedor, and is reported as unknown rather than as not being of the
        // last level.
        for (const QString& conta : {u"21100000"_s, u"21100003"_s, u"31100000"_s, u"52000001"_s}) {
            celula(g, 2, conta);
            vaiPara(g, 0);
            // The move to column 0 was refused, so the wrong account is still under the cursor and
            // the next one is typed over it.
            EXPECT_EQ(g->SelectedIndex(), 2) << conta.toStdString();
        }
        // Two companies hold the number 21100001: id 302 in company 1 and id 312 in company 2. The
        // row's company decides, hence 302.
        celula(g, 2, u"21100001"_s);
        vaiPara(g, 0);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Empresa inexistente ou não possui Plano de Contas cadastrado!"_s,
                                                u"A conta não é do último nível !"_s, u"Conta Contábil informada está desativada!"_s,
                                                u"Conta inexistente ou não cadastrada para esta empresa!"_s,
                                                u"Conta inexistente ou não cadastrada para esta empresa!"_s}));
        // Nothing was clicked to save; leaving the accepted cell was enough for the row to reach
        // the table.
        EXPECT_EQ(porEmpresa(), u"1=302"_s);

        // The branch's own account of the same number, through F3: only its accounts are offered.
        click(f.ContasEmpresa->Adiciona);
        celula(g, 0, u"2"_s);
        vaiPara(g, 2);
        QStringList oferecidas;
        // The handler has to be queued before F3 is pressed, because the search is modal and the
        // key press does not return until the handler has closed it.
        ui::ModalDriver::push([&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) oferecidas << pesquisa.Query.Fields(0).AsString();
            // The loop leaves the query at its end, so it goes back to the first record before OK
            // takes the current one.
            pesquisa.Query.First();
            pesquisa.B_OK->Click();
        });
        g->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(g, Qt::Key_F3);
        EXPECT_EQ(oferecidas, QStringList{u"21100001"_s});
        EXPECT_EQ(porEmpresa(), u"1=302 2=312"_s);

        // A new row left without a company goes.
        click(f.ContasEmpresa->Adiciona);
        // The company cell is still empty when it is left, so the row is discarded and the count
        // stays at the two stored rows.
        vaiPara(g, 2);
        EXPECT_EQ(f.Q_ContaEmpresa.RecordCount(), 2);

        dialogs.clear();
        f.Q_ContaEmpresa.First();
        // The answer is queued before the click that raises the question. First() has put the
        // cursor on company 1, so that row goes and company 2 remains.
        dialogs.push(ui::mrYes);
        click(f.ContasEmpresa->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir o registro ?"_s});
        EXPECT_EQ(porEmpresa(), u"2=312"_s);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

// Both ways of giving the synthetic account are covered, typing and searching, and then a company
// for which the whole group is hidden.
TEST_F(FornecedorContaTest, TheSyntheticAccountMustBeActiveSyntheticAndOfTheParametersType)
{
    fornecedor([this](TF_Entidade2_Fornecedor& f) {
        ASSERT_TRUE(f.gbContaAnalitica->isVisible());
        ASSERT_TRUE(f.edtContaSintetica->isEnabled());
        // One account for each check, with an empty aviso for the one that passes: no such number,
        // inactive (307), last level (302), type 'D' where the parameters say 'P' (305), and
        // finally 301, which meets them all.
        const struct {
            QString conta, aviso;
        } casos[] = {
            {u"99999999"_s, u"Atenção! Conta não cadastrada."_s},
            {u"41100000"_s, u"Atenção! Conta cadastrada e não ativa."_s},
            {u"21100001"_s, u"Atenção! A conta não é Sintética."_s},
            {u"31100000"_s, u"Atenção! O Tipo da Conta Sintética Informada \"Despesas\" não é o mesmo tipo de conta parametrizado em"
                            " Parâmetros Contábil, Aba Contas Contábeis/Conta Analítica Automática/Fornecedor \"Passivo\"."_s},
            {u"21100000"_s, {}},
        };
        for (const auto& c : casos) {
            dialogs.clear();
            type(f.edtContaSintetica, c.conta);
            leave(f.edtContaSintetica);
            QApplication::processEvents();
            EXPECT_EQ(dialogs.texts(), c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso}) << c.conta.toStdString();
            // The label follows the outcome: the description appears for the accepted account and
            // is empty after a refusal.
            EXPECT_EQ(f.lblContaSintetica->text(), c.aviso.isEmpty() ? u"Fornecedores"_s : QString()) << c.conta.toStdString();
        }
        // The search offers the synthetic accounts of the parameters' type only.
        QStringList oferecidas;
        // Queued before the click, as the search is modal. It picks the row whose "Conta" is
        // 21100000 and collects what was offered.
        escolhe(u"Conta"_s, 21100000, &oferecidas);
        click(f.B_ContaSintetica);
        // Of the parameters' type, whatever company holds them.
        EXPECT_EQ(oferecidas, (QStringList{u"21100000"_s, u"52000000"_s}));
        EXPECT_EQ(f.edtContaSintetica->text(), u"21100000"_s);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // A company whose set does not create analytic accounts does not show the group.
    db.exec(u"select pkg_korva.set_empresa(4)"_s);
    // Company 4 has no row in korva_fis.parametros, so nothing there asks for analytic accounts.
    fornecedor([](TF_Entidade2_Fornecedor& f) {
        EXPECT_FALSE(f.gbContaAnalitica->isVisible());
        click(f.B_Sair);
    });
}

// The creation is taken through its refusals to a success, checked from a second session, and then
// started again on a supplier that is already linked.
TEST_F(FornecedorContaTest, TheAnalyticAccountIsCreatedCommittedAndShownAndAskedBeforeReplacing)
{
    const auto contas = [this] { return linha(u"select count(*) from korva_fis.conta_contabil"_s); };
    const QString antes = contas();
    const qint64 id = fornecedor([&](TF_Entidade2_Fornecedor& f) {
        // An unsaved change made before the creation. It must be stored along with the account,
        // which the query from the other session confirms with JOANA.
        type(f.Informacoes->controle(u"edtVendedor"_s), u"joana"_s);
        click(f.B_ConfirmaContaAnalitica);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Conta Sintética não foi informada. Por Favor Verifique."_s});
        type(f.edtContaSintetica, u"21100000"_s);
        leave(f.edtContaSintetica);
        dialogs.clear();
        dialogs.push(ui::mrNo);
        click(f.B_ConfirmaContaAnalitica);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja incluir Conta Contábil Automaticamente?"_s});
        // Answering no leaves the number of accounts as it was before the form opened.
        EXPECT_EQ(contas(), antes);
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(f.B_ConfirmaContaAnalitica);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Deseja incluir Conta Contábil Automaticamente?"_s, u"Processo realizado com sucesso."_s}));
        // The new account on screen, in the per-company list, and the group closed for this company.
        EXPECT_EQ(Campo(f.Q_Papel, "CONTA").AsString(), u"21100004"_s);
        EXPECT_EQ(f.Contabilidade->codificado(u"edtContaContabil"_s)->Descricao->text(), u"FRIGORÍFICO PANTANAL LTDA"_s);
        EXPECT_EQ(f.Q_ContaEmpresa.RecordCount(), 1);
        EXPECT_FALSE(f.edtContaSintetica->isEnabled());
        EXPECT_FALSE(f.B_ConfirmaContaAnalitica->isEnabled());
        // The rewritten row is left in editing.
        EXPECT_TRUE(framework::Editando(f.Q_Papel));
        // With the row still in editing, leaving asks about the pending change. The answer is no,
        // and the checks below show that the creation does not depend on it.
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // Committed by the creation: another session sees partner, supplier and account linked.
    auto outra = db.connect();
    // The parts are seller, account description, parent id, company, per-company links and entries
    // in the supplier account list. concat_ws skips nulls, so a missing value would shorten the
    // text and fail the comparison.
    EXPECT_EQ(outra->scalar(u"select concat_ws(':', f.nome_vendedor, c.descricao, c.codigo_conta_pai, c.codigo_empresa,"
                            " (select count(*) from korva_fis.parametro_fornecedor p where p.codigo_conta_contabil = c.codigo_conta_contabil"
                            " and p.codigo_empresa = 1), (select count(*) from korva_fis.conta_contabil_fornecedor u"
                            " where u.codigo_conta_contabil = c.codigo_conta_contabil))"
                            " from korva_mat.fornecedor f join korva_fis.conta_contabil c on c.codigo_conta_contabil = f.codigo_conta_contabil"
                            " where f.id_entidade = $1"_s, {id}).toString(),
              u"JOANA:FRIGORÍFICO PANTANAL LTDA:301:1:1:1"_s);

    // Linked on the row but not for this company: creating again asks before replacing.
    db.exec(u"delete from korva_fis.parametro_fornecedor"_s);
    // The delete above removed the per-company row but left codigo_conta_contabil on the supplier.
    // That opens the group again while an account is still linked.
    const QString criadas = contas();
    fornecedor([&](TF_Entidade2_Fornecedor& f) {
        ASSERT_TRUE(f.edtContaSintetica->isEnabled());
        type(f.edtContaSintetica, u"21100000"_s);
        leave(f.edtContaSintetica);
        dialogs.clear();
        // Two answers in the order the questions come: yes to creating, no to replacing. The
        // unchanged count shows that nothing is created before the second answer.
        dialogs.push(ui::mrYes);
        dialogs.push(ui::mrNo);
        click(f.B_ConfirmaContaAnalitica);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Deseja incluir Conta Contábil Automaticamente?"_s,
                                                u"Já existe Conta Contábil vinculada a este Fornecedor! Deseja substituir?"_s}));
        EXPECT_EQ(contas(), criadas);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

// The failure comes from the database after the supplier has been saved, so the test separates
// what must survive, the supplier with its seller, from what must not appear, a linked account.
TEST_F(FornecedorContaTest, AFailedCreationSaysWhyAndKeepsWhatWasPending)
{
    // Another company's synthetic account of the right type: the database refuses it for this company.
    const qint64 id = fornecedor([&](TF_Entidade2_Fornecedor& f) {
        type(f.Informacoes->controle(u"edtVendedor"_s), u"marta"_s);
        // Account 402 is active, synthetic and of type 'P', so the field accepts it. Its company 4
        // comes into play only when the account is created for company 1.
        type(f.edtContaSintetica, u"52000000"_s);
        leave(f.edtContaSintetica);
        dialogs.push(ui::mrYes);
        click(f.B_ConfirmaContaAnalitica);
        // This must be fatal, because the next line reads errors[0]. The message is compared by
        // its beginning only, since what follows comes from the database.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(u"Ocorreu erro ao incluir Conta Contábil Automaticamente \n"_s)) << errors[0].toStdString();
        // After the failure no account is on screen and the synthetic field stays open, so the
        // user can try another one.
        EXPECT_TRUE(Campo(f.Q_Papel, "CONTA").AsString().isEmpty());
        EXPECT_TRUE(f.edtContaSintetica->isEnabled());
        click(f.B_Sair);
    });
    // The expected error is dropped here, having been checked inside the script.
    errors.clear();
    // The supplier saved before the call is still there, and the hub commits it.
    hub_->Free();
    // The hub has been freed, so the pointer is cleared; fornecedor tests it to decide whether a
    // hub must be opened.
    hub_ = nullptr;
    // A new connection sees committed data only. The boolean prints as t, so "MARTA:t" means that
    // the seller was stored and no account was linked.
    EXPECT_EQ(db.connect()->scalar(u"select concat_ws(':', nome_vendedor, codigo_conta_contabil is null)"
                                   " from korva_mat.fornecedor where id_entidade = $1"_s, {id}).toString(),
              u"MARTA:t"_s);
}

TEST_F(FornecedorContaTest, CategoryAccountsFollowTheCompanyItsHeadsAndTheUsersRights)
{
    // One group per row, in the order of their sequence: company/category/account id/has a
    // history. "2/1/303/f" is company 2, category 1, account 303, without history.
    const auto gravadas = [this] {
        return linha(u"select coalesce(string_agg(concat_ws('/', c.codigo_empresa, c.sequencial_categoria_entrada,"
                     " c.codigo_conta_contabil, c.id_historico is not null), ' ' order by c.sequencial_conta_categoria), '-')"
                     " from korva_mat.conta_categoria c"_s);
    };
    fornecedor([&](TF_Entidade2_Fornecedor& f) {
        struct Caso {
            QString empresa, categoria, conta, mensagem;
        };
        // An empty mensagem marks the entry that must be saved. The order counts: the last case
        // repeats the fifth and is a duplicate only because that one was stored. The user has
        // rights to companies 1 and 2 alone, which is why company 4 is refused. Account 303
        // belongs to company 1, the head of branch 2.
        const Caso casos[] = {
            {u"1"_s, u"1"_s, {}, u"A conta contábil deve ser informada!"_s},
            {u"4"_s, u"1"_s, u"52000001"_s,
             u"A Empresa informada não possui plano de contas cadastrado ou o usuário não tem permissão para usá-la!!"_s},
            {u"1"_s, u"1"_s, u"21100003"_s, u"Conta Contábil informada está desativada!!"_s},
            {u"1"_s, u"2"_s, u"21100002"_s, u"A categoria informada não está ativa!"_s},
            // The branch takes its head's account.
            {u"2"_s, u"1"_s, u"21100002"_s, {}},
            {u"2"_s, u"1"_s, u"21100002"_s, u"Esta Categoria de Entrada e esta Conta Contábil já estão cadastradas."_s},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.mensagem.toStdString());
            dialogs.clear();
            ui::ModalDriver::push([&](ui::Form& fd) {
                auto& d = static_cast<TF_Entidade2_Fornecedor_Conta_Categoria&>(fd);
                // The rows stand one under the other, not piled at the corner.
                EXPECT_LT(d.Campos->controle(u"edtEmpresa"_s)->mapTo(&d, QPoint(0, 0)).y(),
                          d.Campos->controle(u"edtConta"_s)->mapTo(&d, QPoint(0, 0)).y());
                // The account goes last because changing the category empties it, as the
                // modification further down shows.
                for (auto [nome, valor] : {std::pair{"edtEmpresa", c.empresa}, {"edtCategoria", c.categoria}, {"edtConta", c.conta}}) {
                    QWidget* e = d.Campos->controle(QString::fromLatin1(nome));
                    // An empty value leaves the field untouched, which is how the first case
                    // reaches the save without an account.
                    if (valor.isEmpty()) continue;
                    type(e, valor);
                    leave(e);
                }
                click(d.B_Grava);
                EXPECT_EQ(dialogs.texts(), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem});
                // A refused save keeps the dialog open with its row in editing, so the script has
                // to leave it and answer no to the question about the pending row.
                if (d.ModalResult() != ui::mrOk) {
                    EXPECT_TRUE(framework::Editando(d.Q_Conta));
                    dialogs.push(ui::IDNO);
                    click(d.B_Sair);
                }
            });
            click(f.ContasCategoria->Adiciona);
        }
        // Six attempts leave a single row, the branch's, with its head's account 303.
        EXPECT_EQ(gravadas(), u"2/1/303/f"_s);
        EXPECT_EQ(f.Q_ContaCategoria.RecordCount(), 1);
        EXPECT_EQ(Campo(f.Q_ContaCategoria, "DESCRICAO_CATEGORIA").AsString(), u"Compra de insumos"_s);

        // Modifying: an unknown account is said at once; another category empties the account; the history goes in.
        dialogs.clear();
        ui::ModalDriver::push([&](ui::Form& fd) {
            auto& d = static_cast<TF_Entidade2_Fornecedor_Conta_Categoria&>(fd);
            QWidget* conta = d.Campos->controle(u"edtConta"_s);
            EXPECT_EQ(qobject_cast<QLineEdit*>(conta)->text(), u"21100002"_s);
            type(conta, u"77777777"_s);
            leave(conta);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Não foi localizado conta contábil para empresa, ou não existe no Velmorra!"_s});
            // The company is still 2 here, where this number is account 312. The company then
            // changes to 1 and the category to 2, and the second change must not leave the old
            // account behind.
            type(conta, u"21100001"_s);
            leave(conta);
            type(d.Campos->controle(u"edtEmpresa"_s), u"1"_s);
            leave(d.Campos->controle(u"edtEmpresa"_s));
            type(d.Campos->controle(u"edtCategoria"_s), u"2"_s);
            leave(d.Campos->controle(u"edtCategoria"_s));
            EXPECT_TRUE(framework::Vazio(framework::Valor(d.Q_Conta, "NUMERO_CONTA")));
            type(d.Campos->controle(u"edtCategoria"_s), u"1"_s);
            leave(d.Campos->controle(u"edtCategoria"_s));
            // Typed again under company 1, the same number now means account 302, which is the id
            // expected in the stored row below.
            type(conta, u"21100001"_s);
            leave(conta);
            type(d.Campos->controle(u"edtHistorico"_s), u"10"_s);
            leave(d.Campos->controle(u"edtHistorico"_s));
            click(d.B_Grava);
            EXPECT_EQ(d.ModalResult(), ui::mrOk);
        });
        f.GridContaCategoria->setFocus(Qt::OtherFocusReason);
        click(f.ContasCategoria->Modifica);
        // The single row was changed in place: company 1, account 302, and t for the history just
        // added.
        EXPECT_EQ(gravadas(), u"1/1/302/t"_s);

        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(f.ContasCategoria->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir esta linha?"_s});
        EXPECT_EQ(gravadas(), u"-"_s);
        // With the last row gone there is nothing to delete, so the button is disabled.
        EXPECT_FALSE(f.ContasCategoria->Exclui->isEnabled());
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

// The supplier's general account: typed among the usable last-level accounts,
// checked again at the save, and a number two companies share keeps the
// account the row holds (else the lowest id).
TEST_F(FornecedorContaTest, TheGeneralAccountIsLookedUpAndCheckedAtTheSave)
{
    const auto conta = [this] { return linha(u"select coalesce(codigo_conta_contabil::text, '-') from korva_mat.fornecedor"_s); };
    fornecedor([&](TF_Entidade2_Fornecedor& f) {
        QWidget* geral = f.Contabilidade->controle(u"edtContaContabil"_s);
        // A synthetic account, an inactive one and a number that no company has. All three get the
        // same message here, whereas the per-company grid tells the cases apart.
        for (const QString& c : {u"21100000"_s, u"21100003"_s, u"52000002"_s}) {
            dialogs.clear();
            type(geral, c);
            leave(geral);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Conta não parametrizada, ou não existe no Velmorra"_s}) << c.toStdString();
        }
        type(geral, u"21100001"_s);
        leave(geral);
        // A save that succeeds is the last step of the script, with no B_Sair after it. The
        // refused save further down leaves the form open and needs one.
        click(f.B_Grava);
    });
    EXPECT_EQ(conta(), u"302"_s);
    // The row holding the branch's account of the same number keeps it.
    db.exec(u"update korva_mat.fornecedor set codigo_conta_contabil = 312"_s);
    fornecedor([&](TF_Entidade2_Fornecedor& f) {
        // Changing another field gives the form something to save without touching the account.
        // Looking up 21100001 afresh would give 302, so finding 312 afterwards shows that the
        // stored id was respected.
        type(f.Informacoes->controle(u"edtVendedor"_s), u"ana"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(conta(), u"312"_s);
    // An account closed meanwhile is refused at the save.
    db.exec(u"update korva_fis.conta_contabil set ativa = 0 where codigo_conta_contabil = 312"_s);
    fornecedor([&](TF_Entidade2_Fornecedor& f) {
        dialogs.clear();
        QWidget* geral = nullptr;
        // The account itself is not edited, so the refusal comes from the check at the save and
        // not from leaving the field.
        type(f.Informacoes->controle(u"edtVendedor"_s), u"bia"_s);
        click(f.B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Conta Contábil informada está desativada!"_s});
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TS_Contabilidade);
        // No usable account at all: the search says so and still opens.
        db.exec(u"delete from korva_fis.conta_contabil_fornecedor"_s);
        dialogs.clear();
        // The handler cancels the search, which proves that it opened even with no account to
        // offer.
        ui::ModalDriver::push([](ui::Form& p) { dynamic_cast<framework::TF_PesquisaGlobalBase&>(p).B_Cancela->Click(); });
        geral = f.Contabilidade->controle(u"edtContaContabil"_s);
        geral->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(geral, Qt::Key_F3);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção: Usuário sem permissão, Por Favor verifique nos parâmetros contábeis Aba"
                                               " \"Contas de Entidades\"."_s});
        // The seller typed above is still unsaved, so leaving asks first; no drops it.
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}
