// The customer form's commercial tabs through their controls on a real
// database: sales agents and clearance certificates.
#include "framework/Globais.h"
#include "partners/customers/Entidade2ClienteAbas.h"
#include "partners/agents/Entidade2Representante.h"
#include "platform/db/Database.h"

#include "tests/partners/registry/PartnersFixture.h"
#include "tests/support/Pesquisa.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Drives the customer form as a user would. A test hands a lambda to cliente(), which stores a
// customer, opens its form again and runs the lambda while the form is up. Whatever a click will
// open or ask has to be queued before that click: dialogo() and ui::ModalDriver::push() queue a
// script for the next form, dialogs.push() queues the answer to a question. Messages gather in
// dialogs and failures in errors, so a step that counts them clears them first.
class ClienteAbasTest : public PartnersFixture {
protected:
    // The base fixture comes first because the seed below already needs db. The seed in turn has
    // to exist before cliente() runs, since the customer it stores is put into region 3.
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraCliente();
        // Agents 500 and 501 both have one 'B' and one 'D' row in the block history, in opposite
        // order, so a look at whether a 'B' exists is not enough: the last row decides, which
        // blocks 501 and leaves 500 free. Agent codes 500 to 502 and their entity ids 950 to 952
        // differ on purpose of the checks that compare one or the other. The employee row ties the
        // session's login to the right to include agents, which one test switches off.
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico')"
                " on conflict (codigo_empresa) do nothing; select pkg_korva.set_empresa(1);"
                "insert into korva_fin.regiao_venda values (3, 'NORTE'), (4, 'SUL');"
                "insert into korva_fin.parametros (codigo_empresa, percentual_mora_diaria) values (1, 0.33);"
                // Agents 500 and 501 serve the north, 502 the south; 501 is blocked now.
                "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj) values"
                " (900, 900, 'COMPRADOR', null, 'F', '900'), (950, 500, 'VENDAS NORTE LTDA', 'NORTE VENDAS', 'J', '500'),"
                " (951, 501, 'AGENTE PARADO', 'PARADO', 'J', '501'), (952, 502, 'VENDAS SUL', 'SUL', 'J', '502');"
                "insert into korva_fin.representante (codigo_representante, razao_social, nome_fantasia, cgc_cpf, id_entidade) values"
                " (500, 'VENDAS NORTE LTDA', 'NORTE VENDAS', '500', 950), (501, 'AGENTE PARADO', 'PARADO', '501', 951),"
                " (502, 'VENDAS SUL', 'SUL', '502', 952);"
                "insert into korva_fin.regiao_representante values (1, 3, 500), (2, 3, 501), (3, 4, 502);"
                "insert into korva_fin.hist_bloqueio_representante (codigo_representante, tipo) values (501, 'D'), (501, 'B'), (500, 'B'),"
                " (500, 'D');"
                "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username,"
                " permite_incluir_agente) values (900, 900, 1, 'PR', 'Comprador', pg_temp.login(), 1);"_s);
    }
    // Reverses SetUp: the role entry 1 is replaced by an empty one while the base fixture still
    // stands, and the base goes last.
    void TearDown() override
    {
        RegistraPapel(1, {});
        PartnersFixture::TearDown();
    }
    // A customer of region 3 stored, then its form opened again and run by `script`.
    qint64 cliente(std::function<void(TF_Entidade2_Cliente&)> script)
    {
        // Leaves the hub on a fresh company entity, with no customer row stored yet; the first
        // form below creates that row.
        hub();
        pessoaJuridica();
        // Taken from the hub's current entity before a form opens, because the same id is needed
        // to load the entity again and is returned to tests that open the form a third time.
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        // Situation and region are the two values the later steps lean on: without a situation the
        // customer cannot be stored, and without a region the agent search is refused. Region 3 is
        // the one agents 500 and 501 serve.
        abreCliente([this](TF_Entidade2_Cliente& f) {
            digita(f, "DBESITUACAO", u"1"_s);
            digita(f, "dbeRegiaoVenda", u"3"_s);
            click(f.B_Grava);
        });
        EXPECT_EQ(errors, QStringList{});
        // Loads the stored entity into the hub again, so the script below meets a form filled from
        // the database and not one still holding what was typed.
        hub_->PreparaDetalhe(id, false);
        abreCliente(std::move(script));
        return id;
    }
    // Opens the form of the customer role and hands it to the script under its concrete type. The
    // cast is unchecked, so it relies on Papel::Cliente being registered with a
    // TF_Entidade2_Cliente, which SetUp arranges through RegistraCliente(). The call comes back
    // once the form is closed, which lets callers check the database on the next line.
    void abreCliente(std::function<void(TF_Entidade2_Cliente&)> script)
    {
        abrePapel(Papel::Cliente, [script](ui::Form& f) { script(static_cast<TF_Entidade2_Cliente&>(f)); });
    }
    // Looks a control up by its object name at any depth below f. With a concrete T a control of
    // another class does not match, even under the right name. A miss is recorded as a failure
    // that prints the name, and null is returned; the test itself is not stopped here.
    template <class T = QWidget>
    static T* controle(QWidget& f, const char* nome)
    {
        T* w = f.findChild<T*>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // Types like a user: focus, text, then leaving the control. The leaving matters, since the
    // look-ups, refusals and derived values the tests check come after it. Works for the customer
    // form and for its dialogs alike.
    void digita(QWidget& f, const char* nome, const QString& valor)
    {
        QWidget* w = controle(f, nome);
        // Back from a search, the form is the active window again.
        QApplication::setActiveWindow(f.window());
        // The customer form spreads its controls over tabs, so the page holding the control has to
        // come to front before it can take the focus. For a dialog the cast gives null and the
        // step is skipped.
        if (auto* c = qobject_cast<TF_Entidade2_Cliente*>(&f)) c->PageControl1->FocusControl(w);
        type(w, valor);
        leave(w);
    }
    // Empties a field of the customer form and leaves it, so the form reacts to the cleared value
    // as it would to a typed one. Same page switch as in digita().
    void apaga(TF_Entidade2_Cliente& f, const char* nome)
    {
        QWidget* w = controle(f, nome);
        f.PageControl1->FocusControl(w);
        clear(w);
        leave(w);
    }
    // The next dialog, active, run by `script`.
    static void dialogo(std::function<void(ui::Form&)> script)
    {
        // Qt reports hasFocus() only inside the active window, so the dialog is made active before
        // the script runs; the focus checks in the scripts depend on it. The script is moved into
        // the queued lambda because it runs after this function has returned.
        ui::ModalDriver::push([script = std::move(script)](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            script(d);
        });
    }
    // Closes the customer form without saving. The answer "No" has to be in the queue before the
    // click, because the question is asked during it. Edits still pending are dropped, as the
    // point of sale test shows by reading the row afterwards.
    static void sair(TF_Entidade2_Cliente& f, ScriptedDialogs& dialogs)
    {
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    }
    // The billing and expedition tab's inner page `folha` shown under "Preferências".
    static AbaExpedicao& expedicao(TF_Entidade2_Cliente& f, ui::TabSheet* AbaExpedicao::*folha = &AbaExpedicao::TsFaturamento)
    {
        // Two levels of tabs have to be switched: the outer page "Preferências" first, then the
        // inner page. The inner page is given as a pointer to member and resolved on this form's
        // own instance, so a caller passes for example &AbaExpedicao::TabSheet5 without having the
        // instance at hand.
        AbaExpedicao& a = *f.Abas->Expedicao;
        f.PageControl1->SetActivePage(f.tsPreferencias);
        f.Abas->PagePreferencias->SetActivePage(a.*folha);
        return a;
    }
    // The next search with operators lists its first column into `oferecidas` and chooses the row whose "Código" is `codigo`.
    static void escolhe5(const QVariant& codigo, QStringList* oferecidas)
    {
        // Captured by copy, since the script runs after this function has returned: codigo is
        // copied although it came in as a reference, while oferecidas is copied as a pointer, so
        // the caller's list has to live until the search has closed.
        ui::ModalDriver::push([=](ui::Form& p) {
            // The cast to a reference throws when the form that opened is not a search, so a wrong
            // dialog does not pass unnoticed.
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) *oferecidas << pesquisa.Query.Fields(0).AsString();
            // The listing loop left the cursor past the last row, so the row is located afresh
            // before it is accepted. When it is missing the script ends here, without the click on
            // OK.
            ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, codigo));
            pesquisa.B_OK->Click();
        });
    }
    // Joins the current row's fields with colons. A null field reads as an empty text and keeps
    // its place, so three nulls give "::". That differs from concat_ws in the SQL checks, which
    // drops nulls together with their separator.
    static QString concat(platform::db::DataSet& q, std::initializer_list<const char*> campos)
    {
        QStringList v;
        for (const char* c : campos) v << Campo(q, c).AsString();
        return v.join(u':');
    }
    // Reads the agent links through a second connection, so it sees committed rows and nothing the
    // form still holds open. Rows come in id order, separated by commas, their columns by colons.
    // Null columns vanish from the text: a row with code 500, no visit day and media 0.00 gives
    // "500:0.00". Without rows the aggregate is null and the result an empty string.
    QString links(const QString& colunas)
    {
        auto outro = db.connect();
        return outro->scalar(u"select string_agg(concat_ws(':', %1), ',' order by id_cliente_representante)"
                             " from korva_fin.cliente_representante"_s.arg(colunas))
            .toString();
    }
};

using Agente = TF_Entidade2_Cliente_Agente;

} // namespace

// Follows one row through insert, marking as deleted and adding again. The id read after the first
// save is compared at the end, so a second insert would fail here even if its values were right.
TEST_F(ClienteAbasTest, AnAgentLinkIsAddedDeletedAndReaddedAsTheSameCommittedRowWithTheScheduleTypedLast)
{
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaAgentes& a = *f.Abas->Agentes;
        f.PageControl1->SetActivePage(a.TbsCliente_Repres);
        dialogo([this](ui::Form& d) {
            auto& g = static_cast<Agente&>(d);
            EXPECT_EQ(d.windowTitle(), u"Detalhes Agente"_s);
            // Open for a new link; the next test shows the same edit closed when an existing link
            // is modified.
            EXPECT_TRUE(g.Agente->Edit->isEnabled());
            digita(d, "DBEdit1", u"500"_s);
            // The label takes the agent's trade name, not the company name: 500 is stored as
            // 'VENDAS NORTE LTDA' with 'NORTE VENDAS' as its nome_fantasia.
            EXPECT_EQ(controle<QLabel>(d, "DBText2")->text(), u"NORTE VENDAS"_s);
            digita(d, "DBEdit2", u"r1"_s);
            // Option 1 is the bi-weekly rhythm, stored as B. It has to be chosen before the days,
            // because the second day's combo box is shown for this rhythm alone.
            clickOption(g.AdrockDBRadioGroup1, 1);
            // Items count from 0 and the stored days from 1: item 1 is stored as 2, and item 4
            // below as 5, which the list describes as "Quinta".
            escolheItem(g.DBComboBox1, 1);
            escolheItem(g.DBComboBoxDias2, 4);
            click(g.B_Grava);
        });
        click(a.Lista->Adiciona);
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(dialogs.texts(), QStringList{});
        // The id is generated, so the comparison leaves it out and checks the end of the text. Ten
        // columns are asked for but eight come back: the day of the month and the deletion date
        // are null and concat_ws skips them. What follows the id is agent 500, B, route r1, days 2
        // and 5, and the two amounts at 0.00.
        const QString primeiro = links(u"id_cliente_representante, codigo_representante, periodicidade_visita, rota_visita,"
                                       " dia_visita, dia_visita2, dia_mes_visita, media_compra, limite_pedido, data_exclusao"_s);
        EXPECT_TRUE(primeiro.endsWith(u":500:B:r1:2:5:0.00:0.00"_s)) << primeiro.toStdString();
        EXPECT_EQ(a.Q_ClienteRepresentante.RecordCount(), 1);
        EXPECT_EQ(Campo(a.Q_ClienteRepresentante, "DESC_DIA_VISITA2").AsString(), u"Quinta"_s);

        // Deleted: the row stays, marked with the server's date and the user.
        dialogs.push(ui::mrYes);
        click(a.Lista->Exclui);
        // The list hides a link marked as deleted, while the table still has it; the next query
        // reads the table itself.
        EXPECT_EQ(a.Q_ClienteRepresentante.RecordCount(), 0);
        // One pair of booleans for each row of the table: the deletion date is set, and the
        // deleting user equals the session's login. A single "t:t" therefore also says that no
        // second row was added.
        const QString marcado = u"select string_agg(concat_ws(':', data_exclusao is not null, usuario_exclusao = pg_temp.login()), ',')"
                                " from korva_fin.cliente_representante"_s;
        EXPECT_EQ(linha(marcado), u"t:t"_s);

        // "Sair" after choosing the deleted agent brings nothing back.
        dialogo([this](ui::Form& d) {
            digita(d, "DBEdit1", u"500"_s);
            // Answers the question B_Sair asks about the unsaved link; pushed here since the click
            // below blocks until it is answered.
            dialogs.push(ui::mrNo);
            click(static_cast<Agente&>(d).B_Sair);
        });
        click(a.Lista->Adiciona);
        EXPECT_EQ(linha(marcado), u"t:t"_s);

        // Added again, monthly: the same row, active, with what was typed now.
        dialogo([this](ui::Form& d) {
            auto& g = static_cast<Agente&>(d);
            digita(d, "DBEdit1", u"500"_s);
            // Option 3 is the monthly rhythm, which swaps the week-day controls for the day of the
            // month. Item 14 of that list is day 15.
            clickOption(g.AdrockDBRadioGroup1, 3);
            escolheItem(g.DBComboBoxDiaMes, 14);
            // Typed with a decimal comma, as a Brazilian user does, and stored as 150.50.
            digita(d, "DBEdit4", u"150,5"_s);
            click(g.B_Grava);
        });
        click(a.Lista->Adiciona);
        EXPECT_EQ(errors, QStringList{});
        // The first field of the text read after the first save, which is the row's id.
        const QString id = primeiro.section(u':', 0, 0);
        // Both week days are missing from the expected text because they are null now: days 2 and
        // 5 of the first schedule were dropped with the change to monthly. The two final booleans
        // say that the deletion date and user were cleared as well, so the row counts as active
        // again.
        EXPECT_EQ(links(u"id_cliente_representante, periodicidade_visita, dia_visita, dia_visita2, dia_mes_visita, media_compra,"
                        " data_exclusao is null, usuario_exclusao is null"_s),
                  id + u":M:15:150.50:t:t"_s);
        EXPECT_EQ(a.Q_ClienteRepresentante.RecordCount(), 1);
        sair(f, dialogs);
    });
}

// Runs one stored link through the five rhythms. Each pass checks two things that have to agree:
// which day controls the dialog shows, and which day columns survive the save.
TEST_F(ClienteAbasTest, ThePeriodicityShowsItsDayControlsAndTheSaveKeepsOnlyItsDays)
{
    // The last field is what links() returns. Since nulls are left out of that text, a day column
    // that was cleared is simply absent from it.
    struct Caso {
        int opcao;
        bool dia, dia2, mes; // DBComboBox1, DBComboBoxDias2, DBComboBoxDiaMes shown
        QString gravado;     // periodicidade:dia_visita:dia_visita2:dia_mes_visita
    };
    // Every pass starts from B with days 2, 5 and 10. Weekly keeps day 2 and clears the other two,
    // giving "S:2"; bi-weekly keeps 2 and 5; monthly keeps 10; daily clears all three and leaves
    // "D".
    const Caso casos[] = {
        {0, true, false, false, u"S:2"_s}, {1, true, true, false, u"B:2:5"_s}, {2, true, false, false, u"Q:2"_s},
        {3, false, false, true, u"M:10"_s}, {4, false, false, false, u"D"_s},
    };
    cliente([&](TF_Entidade2_Cliente& f) {
        AbaAgentes& a = *f.Abas->Agentes;
        // Written straight into the table, so that Modifica has a row to work on without going
        // through the dialog that adds one. The select finds the single customer that cliente()
        // stored.
        db.exec(u"insert into korva_fin.cliente_representante (id_cliente_representante, codigo_cliente, codigo_representante)"
                " select 77, codigo_cliente, 500 from korva_fin.cliente"_s);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.opcao);
            // Every case starts bi-weekly with all three days.
            db.exec(u"update korva_fin.cliente_representante set periodicidade_visita = 'B', dia_visita = 2, dia_visita2 = 5,"
                    " dia_mes_visita = 10"_s);
            // The row was changed behind the list's back, so the list has to be read again.
            // Otherwise the dialog would open on the values saved in the previous pass.
            a.Abre();
            dialogo([&](ui::Form& d) {
                auto& g = static_cast<Agente&>(d);
                // An existing link keeps its agent: only the schedule and the amounts can be
                // changed here.
                EXPECT_FALSE(g.Agente->Edit->isEnabled());
                clickOption(g.AdrockDBRadioGroup1, c.opcao);
                EXPECT_EQ(g.DBComboBox1->isVisible(), c.dia);
                // Label7 belongs to the first day's combo box and has to appear and vanish with
                // it, as LBL_DiaMes does with the day of the month.
                EXPECT_EQ(g.Label7->isVisible(), c.dia);
                EXPECT_EQ(g.DBComboBoxDias2->isVisible(), c.dia2);
                EXPECT_EQ(g.DBComboBoxDiaMes->isVisible(), c.mes);
                EXPECT_EQ(g.LBL_DiaMes->isVisible(), c.mes);
                click(g.B_Grava);
            });
            click(a.Lista->Modifica);
            EXPECT_EQ(errors, QStringList{});
            EXPECT_EQ(links(u"periodicidade_visita, dia_visita, dia_visita2, dia_mes_visita"_s), c.gravado);
        }
        sair(f, dialogs);
    });
}

// The region and the block are separate checks with separate outcomes: an agent of another region
// is refused and his name is not shown, a blocked one is named and refused. The second half takes
// the right away from the employee and expects the list to stay as it was.
TEST_F(ClienteAbasTest, TheAgentMustBeOfTheCustomersRegionABlockedOneIsToldAndWithoutTheRightNothingChanges)
{
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaAgentes& a = *f.Abas->Agentes;
        dialogo([this](ui::Form& d) {
            auto& g = static_cast<Agente&>(d);
            // Drops what was told before, so the list compared below holds this dialog's messages
            // alone, in the order they came.
            dialogs.clear();
            // Agent 502 serves region 4 while the customer is in region 3, so the code is refused
            // and no name appears.
            digita(d, "DBEdit1", u"502"_s);
            EXPECT_EQ(controle<QLabel>(d, "DBText2")->text(), QString());
            // Agent 501 serves region 3, so he passes the first check and his name is shown; the
            // block stops him afterwards and the focus goes back to the edit.
            digita(d, "DBEdit1", u"501"_s);
            EXPECT_EQ(controle<QLabel>(d, "DBText2")->text(), u"PARADO"_s);
            EXPECT_TRUE(g.Agente->Edit->hasFocus());
            EXPECT_EQ(dialogs.texts(), (QStringList{u"O agente não pertence a região desse cliente!"_s,
                                                    u"Não é possível realizar esta operação com um agente bloqueado !"_s}));
            // The agent search lists the region's agents only.
            QStringList oferecidos;
            ui::ModalDriver::push([&](ui::Form& p) {
                auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
                for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) oferecidos << pesquisa.Query.Fields(0).AsString();
                // By now oferecidos holds every row of the search. 501 is among them: the search
                // filters by region, and the block is checked when an agent is chosen.
                ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, 500));
                pesquisa.B_OK->Click();
            });
            click(g.Agente->Botao);
            EXPECT_EQ(oferecidos, (QStringList{u"500"_s, u"501"_s}));
            // The choice made in the search replaces the blocked agent, and the name follows it
            // without the edit being left.
            EXPECT_EQ(controle<QLabel>(d, "DBText2")->text(), u"NORTE VENDAS"_s);
            click(g.B_Grava);
        });
        click(a.Lista->Adiciona);
        EXPECT_EQ(links(u"codigo_representante"_s), u"500"_s);

        // Without the staff right the three commands only say so; "Detalhes" still shows the agent.
        db.exec(u"update korva_rh.funcionario set permite_incluir_agente = 0"_s);
        // From here on the count of messages matters: three clicks have to give three refusals and
        // open no dialog, for which no script is queued.
        dialogs.clear();
        click(a.Lista->Adiciona);
        click(a.Lista->Modifica);
        click(a.Lista->Exclui);
        EXPECT_EQ(dialogs.texts().size(), 3);
        for (const QString& t : dialogs.texts()) EXPECT_TRUE(t.startsWith(u"Usuário sem Permissão"_s)) << t.toStdString();
        EXPECT_EQ(links(u"codigo_representante, data_exclusao is null"_s), u"500:t"_s);
        // Remembered because "Detalhes" puts the hub on another entity. The agent's form works on
        // the same hub query, so the customer has to be found there again once that form has
        // closed.
        const qint64 cliente = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        dialogo([this](ui::Form& r) {
            EXPECT_EQ(r.objectName(), u"F_Entidade2_Representante"_s);
            // The hub now stands on 950, the entity id of agent 500; the agent's code and his
            // entity id are different numbers.
            EXPECT_EQ(Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger(), 950);
            // The agent's form is opened from here for reading, so its save button is closed.
            EXPECT_FALSE(static_cast<TF_Entidade2_Representante&>(r).B_Grava->isEnabled());
            r.SetModalResult(ui::mrCancel);
        });
        click(a.SpeedButton17);
        // The hub is back on the customer. If it stayed on the agent, what the customer form does
        // next would go to the wrong entity.
        EXPECT_EQ(Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger(), cliente);
        sair(f, dialogs);
    });
}

// Adding an agent to a customer not stored yet has to store the customer first, because the link
// needs its code. Both ways are tried: a customer that cannot be stored, and one that can but has
// no region.
TEST_F(ClienteAbasTest, ANewCustomerThatCannotBeStoredGetsNoAgentAndWithoutARegionTheSearchIsRefused)
{
    // Set up by hand instead of through cliente(), which would already have stored the customer
    // and given it a region.
    hub();
    pessoaJuridica();
    abreCliente([this](TF_Entidade2_Cliente& f) {
        AbaAgentes& a = *f.Abas->Agentes;
        // The situation is required for storing, so clearing it in the dataset makes the save that
        // precedes the agent dialog fail. The dialog does not open, and no script is queued for
        // it.
        Campo(f.qryCliente, "CODIGO_SITUACAO").Clear();
        dialogs.clear();
        click(a.Lista->Adiciona);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção! Informe o campo Situação na aba Dados Pessoais."_s});
        EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente"_s), u"0"_s);

        digita(f, "DBESITUACAO", u"1"_s);
        // With the situation typed the customer can be stored, so this time the dialog opens. The
        // region is still empty, which is what its search button complains about.
        dialogo([this](ui::Form& d) {
            dialogs.clear();
            click(static_cast<Agente&>(d).Agente->Botao);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Informe a Região de Venda para o Cliente!"_s});
            dialogs.push(ui::mrNo);
            click(static_cast<Agente&>(d).B_Sair);
            // Drops the question asked on leaving, so it does not mix with later messages.
            dialogs.clear();
        });
        click(a.Lista->Adiciona);
        // "1:0" stands for one customer and no link: the customer stays stored although the agent
        // dialog was left without saving.
        EXPECT_EQ(linha(u"select count(*) || ':' || (select count(*) from korva_fin.cliente_representante) from korva_fin.cliente"_s),
                  u"1:0"_s);
        sair(f, dialogs);
    });
}

// ---- certificates ------------------------------------------------------------------------

TEST_F(ClienteAbasTest, ACertificateExpiresThirtyDaysAfterTheServersDateAndItsThreeChecksRefuseInOrder)
{
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaCND& a = *f.Abas->CND;
        // One attempt to save. An empty protocolo means the field is not touched, and semData
        // empties the expiry date the dialog had filled in.
        struct Caso {
            QString numero, protocolo;
            bool semData;
            QString mensagem;
        };
        // The first case lacks all three values and still gets the message about the number alone,
        // so that check comes first and ends the save. The second has a number and a date but a
        // protocol of one blank, which counts as missing. The third lacks nothing but the date.
        const Caso casos[] = {
            {u"  "_s, {}, true, u"ATENÇÃO! É necessário informar o Número da CND, por favor verifique."_s},
            {u"123"_s, u" "_s, false, u"ATENÇÃO! É necessário informar o Número da Protocolo, por favor verifique."_s},
            {u"123"_s, u"P9"_s, true, u"ATENÇÃO! É necessário informar a Data de Validade, por favor verifique."_s},
        };
        for (const Caso& c : casos) {
            dialogo([&](ui::Form& d) {
                auto& g = static_cast<TF_Entidade2_Cliente_CND&>(d);
                // The expected date is computed by the database as well, so the check does not
                // depend on the clock or time zone of the machine running the test.
                EXPECT_EQ(Campo(a.qryCND, "DATA_VALIDADE").AsDateTime().date(),
                          QDate::fromString(linha(u"select to_char(current_date + 30, 'YYYY-MM-DD')"_s), Qt::ISODate));
                digita(d, "edtNome", c.numero);
                if (!c.protocolo.isEmpty()) digita(d, "edtProtocolo", c.protocolo);
                // Emptied through the dataset after the default was checked, since the dialog
                // fills the date for each new certificate.
                if (c.semData) Campo(a.qryCND, "DATA_VALIDADE").Clear();
                dialogs.clear();
                click(g.B_Grava);
                EXPECT_EQ(dialogs.texts(), QStringList{c.mensagem});
                // A refused save leaves the dialog open with what was typed, so it has to be
                // closed by hand, answering "No" to the question.
                EXPECT_TRUE(g.isVisible());
                dialogs.push(ui::mrNo);
                click(g.B_Sair);
            });
            click(a.Lista->Adiciona);
        }
        // None of the three refused attempts may have left a row behind.
        EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente_cnd"_s), u"0"_s);

        dialogo([this](ui::Form& d) {
            digita(d, "edtNome", u"CND-1"_s);
            digita(d, "edtProtocolo", u"P-1"_s);
            click(static_cast<TF_Entidade2_Cliente_CND&>(d).B_Grava);
        });
        click(a.Lista->Adiciona);
        EXPECT_EQ(errors, QStringList{});
        // A second connection sees committed rows only, so this proves the save was committed and
        // not merely posted.
        auto outro = db.connect();
        // The two comparisons are made in SQL and come back as t: the date is today plus 30, and
        // the certificate hangs on the customer stored by cliente().
        EXPECT_EQ(outro->scalar(u"select concat_ws(':', numero, protocolo, data_validade = current_date + 30,"
                                " codigo_cliente = (select codigo_cliente from korva_fin.cliente)) from korva_fin.cliente_cnd"_s)
                      .toString(),
                  u"CND-1:P-1:t:t"_s);
        sair(f, dialogs);
    });
}

// Plays a second workstation with its own connection. The form reads the certificate, the other
// side changes it, and then the form tries to save and later to delete what it read before.
TEST_F(ClienteAbasTest, ACertificateChangedMeanwhileByAnotherWorkstationIsNeitherOverwrittenNorDeleted)
{
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaCND& a = *f.Abas->CND;
        auto outro = db.connect();
        // Runs on the second connection, so the certificate is there for the form as it would be
        // after another user's save. It starts as N1 and P1.
        outro->execScript(u"insert into korva_fin.cliente_cnd select 5, codigo_cliente, 'N1', 'P1', current_date + 3"
                          " from korva_fin.cliente"_s);
        // The list was read before this row existed, so it is read again; without it Modifica
        // would have nothing to open.
        a.Abre();
        dialogo([&](ui::Form& d) {
            digita(d, "edtProtocolo", u"P2"_s);
            // The change comes after the dialog has loaded the row and before it saves. It touches
            // the number while the dialog changes the protocol, so the save is refused even though
            // the two edits do not overlap.
            outro->execScript(u"update korva_fin.cliente_cnd set numero = 'N9'"_s);
            click(static_cast<TF_Entidade2_Cliente_CND&>(d).B_Grava);
            // The refused save keeps the dialog open, and leaving it takes a "No".
            EXPECT_TRUE(d.isVisible());
            dialogs.push(ui::mrNo);
            click(static_cast<TF_Entidade2_Cliente_CND&>(d).B_Sair);
        });
        click(a.Lista->Modifica);
        EXPECT_EQ(errors.size(), 1);
        // Expected error, taken off the list so that the deletion below is counted from zero.
        errors.clear();
        // N9 came from the other side and P1 is the original protocol: the form's P2 was not
        // written, neither alone nor together with its old number.
        EXPECT_EQ(outro->scalar(u"select numero || ':' || protocolo from korva_fin.cliente_cnd"_s).toString(), u"N9:P1"_s);

        // The question is answered "Yes", so it is the changed row and not the user that stops the
        // deletion. One error is told and the row is still there.
        dialogs.push(ui::mrYes);
        click(a.Lista->Exclui);
        EXPECT_EQ(errors.size(), 1);
        errors.clear();
        EXPECT_EQ(outro->scalar(u"select count(*) from korva_fin.cliente_cnd"_s).toString(), u"1"_s);
        sair(f, dialogs);
    });
}

// ---- collection --------------------------------------------------------------------------

TEST_F(ClienteAbasTest, OneDefaultSpeciesOnlyTheDialogsWriteNothingRefusedAndARollbackOfThePartnerUndoesThem)
{
    // Species 1 and 2 may be a customer's default, species 3 may not. Instruction 11 carries type
    // V and takes no complement, while instruction 10 has no type and takes one.
    db.exec(u"insert into korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, permite_padrao) values"
            " (1, 'BOLETO', 'CO', 1), (2, 'CARTEIRA', 'CA', 1), (3, 'DINHEIRO', 'DI', 0);"
            "insert into korva_fin.instrucao_cobranca values (10, 'PROTESTAR', null), (11, 'NÃO RECEBER APÓS O VENCIMENTO', 'V')"_s);
    using Especie = TF_Entidade2_Cliente_Detalhe_Especie_Cobranca;
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaCobranca& a = *f.Abas->Cobranca;
        f.PageControl1->SetActivePage(f.tsPreferencias);
        EXPECT_EQ(f.Abas->PagePreferencias->ActivePage(), a.TsEspecieCobranca);
        // Opens the species dialog, fills it, saves once and then hands the dialog to depois,
        // which checks the result from inside and has to see that the dialog gets closed. The
        // script copies its arguments because it is queued before the click that runs it.
        auto especie = [&](const QString& codigo, bool padrao, std::function<void(Especie&)> depois) {
            dialogo([=, this](ui::Form& d) {
                auto& g = static_cast<Especie&>(d);
                digita(d, "DBEdit3", codigo);
                if (padrao) marca(controle(d, "DBCheckBox1"));
                // Cleared right before the save, so depois sees the messages of that click and
                // nothing told earlier.
                dialogs.clear();
                click(g.B_Grava);
                depois(g);
            });
            click(a.Especies->Adiciona);
        };
        especie(u"1"_s, true, [this](Especie& g) {
            EXPECT_EQ(g.Codigo->Descricao->text(), u"BOLETO"_s);
            EXPECT_EQ(dialogs.texts(), QStringList{});
        });
        // A second default: told after the post, the dialog keeps the row, nothing is written.
        especie(u"2"_s, true, [this, &a](Especie& g) {
            EXPECT_EQ(dialogs.texts(), QStringList{u"ATENÇÃO: É permitido informar apenas 1 (uma) Espécie de Cobrança como padrão!"
                                                   " Por favor verifique."_s});
            EXPECT_TRUE(g.isVisible());
            // The refused row is still being edited, so the user can correct it in place and does
            // not have to type it again.
            EXPECT_TRUE(framework::Editando(a.Q_Especie_Cobranca));
            // marca() switches the box over, so this second call takes the tick off. The row then
            // saves as an ordinary species beside the default.
            marca(controle(g, "DBCheckBox1"));
            click(g.B_Grava);
            EXPECT_FALSE(g.isVisible());
        });
        // A species that may not be the default.
        especie(u"3"_s, true, [this](Especie& g) {
            EXPECT_EQ(dialogs.texts(), QStringList{u"A Espécie de cobrança 3 - DINHEIRO, não possui permissão para ser utilizada como"
                                                   " padrão! Por favor, verifique!"_s});
            dialogs.push(ui::IDNO);
            click(g.B_Sair);
        });
        EXPECT_EQ(errors, QStringList{});
        // Species 1 is the default, species 2 was saved after its tick was removed, and species 3
        // is absent because its dialog was left without saving.
        EXPECT_EQ(linha(u"select string_agg(id_especie_cobranca || ':' || padrao, ',' order by id_especie_cobranca)"
                        " from korva_fin.especie_cobranca_cliente"_s),
                  u"1:1,2:0"_s);
        EXPECT_EQ(a.Q_Especie_Cobranca.RecordCount(), 2);

        // An instruction that takes no complement closes the complement edit.
        dialogo([this](ui::Form& d) {
            auto& g = static_cast<TF_Entidade2_Cliente_Itens_Instrucao_Cobranca&>(d);
            // Leaving the code looks the instruction up, and its type decides at once whether the
            // complement can be typed.
            digita(d, "DBEdit3", u"11"_s);
            EXPECT_FALSE(g.DBEdit5->isEnabled());
            // Closed, it opens again for an instruction that takes one: Tab goes on into it.
            digita(d, "DBEdit3", u"10"_s);
            EXPECT_TRUE(g.DBEdit5->isEnabled());
            EXPECT_TRUE(g.DBEdit5->hasFocus());
            digita(d, "DBEdit5", u"após 5 dias"_s);
            click(g.B_Grava);
        });
        click(a.Instrucoes->Adiciona);
        EXPECT_EQ(linha(u"select codigo_instrucao_cobranca || ':' || complemento from korva_fin.instrucao_cliente"_s), u"10:após 5 dias"_s);
        // Nothing of it is committed: the partner's rollback takes it all.
        auto outro = db.connect();
        // The same table read through another connection is still empty, while linha() above saw
        // two species: the rows are posted inside the form's transaction and wait for the
        // partner's own commit.
        EXPECT_EQ(outro->scalar(u"select count(*) from korva_fin.especie_cobranca_cliente"_s).toString(), u"0"_s);
        platform::db::Database::Get(u"Data_Base"_s).Rollback();
        // Adds the counts of both tables, so 0 means that neither species nor instruction outlived
        // the rollback.
        EXPECT_EQ(linha(u"select (select count(*) from korva_fin.especie_cobranca_cliente) + count(*) from korva_fin.instrucao_cliente"_s),
                  u"0"_s);
        // The rollback ended the transaction the form was working in, so a new one is begun before
        // the form goes on to close.
        platform::db::Database::Get(u"Data_Base"_s).StartTransaction();
        sair(f, dialogs);
    });
}

// ---- price tables ------------------------------------------------------------------------

TEST_F(ClienteAbasTest, TheFirstPriceTableIsTheDefaultASecondTickIsRefusedAndOnlyTheCompanysLiveTablesAreOffered)
{
    // Four price tables, each with its own reason to be offered or not: 10 and 20 are live and
    // belong to company 1, 30 is cancelled, 40 belongs to company 2. Parameter
    // tabela_preco_descentralizada at 1 keeps each company to its own tables.
    db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (2, 'Filial');"
            "insert into korva_ven.parametros (codigo_empresa, tabela_preco_descentralizada) values (1, 1);"
            "insert into korva_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa, cancelado) values"
            " (1, '10', 'PADRÃO', 1, 0), (2, '20', 'PROMOÇÃO', 1, 0), (3, '30', 'ANTIGA', 1, 1), (4, '40', 'DA FILIAL', 2, 0)"_s);
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaTabelaPreco& a = *f.Abas->TabelaPreco;
        f.PageControl1->SetActivePage(f.tsPreferencias);
        f.Abas->PagePreferencias->SetActivePage(a.TabSheet4);
        // The buyer clicks the current row's "Padrão" box in the grid.
        auto padrao = [&a] {
            // The record number counts from 1 and the grid's rows from 0, hence the minus 1;
            // column 2 holds the box. visualRect() answers in viewport coordinates, so the click
            // goes to the viewport and not to the grid.
            ui::DBGrid* g = a.cxGridTabelaPreco;
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                              g->visualRect(g->model()->index(a.Q_TabelaPreco.RecNo() - 1, 2)).center());
        };
        // Reads the box from the grid's model for a given row, not for the current record, so it
        // shows whether each row draws its own value.
        auto marcada = [&a](int linha) { return a.cxGridTabelaPreco->model()->index(linha, 2).data().toString() == u"1"_s; };
        auto adiciona = [&](const QString& numero, QStringList* oferecidas = nullptr) {
            // Queued before the button is clicked. The number is copied into the script, and the
            // pointer to the list stays valid because the click below runs the script before the
            // caller goes on.
            ui::ModalDriver::push([=](ui::Form& p) {
                auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
                if (oferecidas)
                    for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) *oferecidas << pesquisa.Query.Fields(0).AsString();
                ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, numero));
                pesquisa.B_OK->Click();
            });
            click(a.btnAdicionaTabelaPreco);
        };
        QStringList oferecidas;
        adiciona(u"10"_s, &oferecidas);
        EXPECT_EQ(oferecidas, (QStringList{u"10"_s, u"20"_s}));
        adiciona(u"20"_s);
        const QString tabelas = u"select string_agg(sequencial_tabela_preco || ':' || padrao, ',' order by sequencial_tabela_preco)"
                                " from korva_fin.cliente_tabela_preco"_s;
        // Table 1 got the tick without anyone setting it, being the customer's first. Table 2 came
        // second and stays without one.
        EXPECT_EQ(linha(tabelas), u"1:1,2:0"_s);
        // Every row shows its own default.
        EXPECT_TRUE(marcada(0));
        EXPECT_FALSE(marcada(1));

        // The click below goes to the current row, so the record to be ticked has to be current
        // first.
        ASSERT_TRUE(a.Q_TabelaPreco.Locate(u"NUMERO_TABELA"_s, u"20"_s));
        dialogs.clear();
        padrao();
        EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção! Marque somente uma tabela de preço como padrão!"_s});
        // The refused tick stays in the row as an unposted edit, and the table still shows the old
        // default. The next steps depend on that pending edit.
        EXPECT_TRUE(framework::Editando(a.Q_TabelaPreco));
        EXPECT_EQ(linha(tabelas), u"1:1,2:0"_s);
        // Still pending when the customer is saved: posted first, refused again, and the customer row waits.
        digita(f, "dbeContato", u"maria"_s);
        dialogs.clear();
        // The save posts the pending price row before the customer's own. The refusal stops it
        // there, so the contact typed above is not written and still reads as "-" in the table.
        click(f.B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção! Marque somente uma tabela de preço como padrão!"_s});
        EXPECT_EQ(linha(u"select coalesce(contato, '-') from korva_fin.cliente"_s), u"-"_s);
        // Typing the contact brought another page to front. The grid has to be shown again before
        // a mouse click can reach it.
        f.PageControl1->SetActivePage(f.tsPreferencias);
        f.Abas->PagePreferencias->SetActivePage(a.TabSheet4);
        // A second click on the same box takes the refused tick back. The row returns to its
        // stored value, its edit ends, and the customer can be saved.
        padrao();
        EXPECT_FALSE(framework::Editando(a.Q_TabelaPreco));
        click(f.B_Grava);
        EXPECT_EQ(linha(u"select coalesce(contato, '-') from korva_fin.cliente"_s), u"MARIA"_s);
        // Moving the default: untick the old one, then tick the new one.
        ASSERT_TRUE(a.Q_TabelaPreco.Locate(u"NUMERO_TABELA"_s, u"10"_s));
        // The order counts: with the old default cleared first there is never more than one ticked
        // row. Ticking table 20 first would be refused as above.
        padrao();
        ASSERT_TRUE(a.Q_TabelaPreco.Locate(u"NUMERO_TABELA"_s, u"20"_s));
        padrao();
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(linha(tabelas), u"1:0,2:1"_s);
        EXPECT_FALSE(marcada(0));
        EXPECT_TRUE(marcada(1));

        // Centralised tables: another company's table is offered too, a cancelled one never.
        db.exec(u"update korva_ven.parametros set tabela_preco_descentralizada = 0"_s);
        // The form holds the sales parameters in an open dataset, so the changed value is picked
        // up only after closing and opening it again.
        f.Q_ParametrosVenda.Close();
        f.Q_ParametrosVenda.Open();
        oferecidas.clear();
        adiciona(u"40"_s, &oferecidas);
        // Tables 10 and 20 are missing because the customer has them already, and 30 because it is
        // cancelled. That leaves the other company's table 40.
        EXPECT_EQ(oferecidas, QStringList{u"40"_s});
        // Table 4 is added without the tick, since the customer already has a default in table 2.
        EXPECT_EQ(linha(tabelas), u"1:0,2:1,4:0"_s);
        sair(f, dialogs);
    });
}

// Only the description is typed, so everything else compared here comes from the defaults a new
// type receives.
TEST_F(ClienteAbasTest, ANewPriceTableTypeMayChangePricesAndIsASalesTableOnly)
{
    auto* f = abre<TF_Tipo_Tabela>();
    EXPECT_EQ(f->windowTitle(), u"Tipos Tabela"_s);
    dialogo([this](ui::Form& d) {
        EXPECT_EQ(d.windowTitle(), u"Detalhes Tipo Tabela"_s);
        digita(d, "DBEdit1", u"VAREJO"_s);
        click(static_cast<TF_Tipo_Tabela_Detalhe&>(d).B_Grava);
    });
    click(f->B_Novo);
    EXPECT_EQ(errors, QStringList{});
    // The list shows its flags as words. ALTERACAO and VENDA read "Sim", the other three "Não".
    EXPECT_EQ(concat(f->Q_Tipo_Tabela, {"DESCRICAO", "CONFIRMAR", "PERMISSAO", "ALTERACAO", "CUSTO", "VENDA"}),
              u"VAREJO:Não:Não:Sim:Não:Sim"_s);
    auto outro = db.connect();
    // The same row as numbers, read through another connection and thus committed: prices may be
    // altered and it is a sales table, each 1. The remaining flags are 0, among them
    // campanha_venda, which the list check above does not cover.
    EXPECT_EQ(outro->scalar(u"select concat_ws(':', descricao, necessita_aprovacao, necessita_permissao, permitir_alterar_preco,"
                            " tabela_custo, tabela_venda, campanha_venda) from korva_ven.tipo_tabela"_s)
                  .toString(),
              u"VAREJO:0:0:1:0:1:0"_s);
}

// ---- product lines and categories --------------------------------------------------------

TEST_F(ClienteAbasTest, ASifNumberOnANewLineSavesTheLineFirstAnEmptyOneIsRefusedAndTheLineTakesItsNumbersAlong)
{
    // Two lines to choose from; the test uses the first, whose code 10 leads to the key 1 that is
    // stored with the customer.
    db.exec(u"insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem) values"
            " (1, '10', 'BOV', 'BOVINOS', 'P'), (2, '20', 'SUI', 'SUÍNOS', 'P')"_s);
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaLinhas& a = *f.Abas->Linhas;
        auto outro = db.connect();
        dialogo([&](ui::Form& d) {
            auto& g = static_cast<TF_Entidade2_ClienteLinha&>(d);
            digita(d, "dbCodigoLinha", u"10"_s);
            EXPECT_EQ(g.Linha->Descricao->text(), u"BOVINOS"_s);
            digita(d, "dbLimiteProducao", u"30"_s);
            // A SIF number belongs to a stored line, so the button saves the line still being
            // entered before it opens a row for the number. The second connection sees that line
            // as "1:30", which shows it is committed while the dialog is still open.
            click(g.b_addRestricao);
            EXPECT_EQ(outro->scalar(u"select concat_ws(':', sequencial_linha, limite_data_producao) from korva_ven.linha_cliente"_s)
                          .toString(),
                      u"1:30"_s);
            EXPECT_EQ(a.Q_RestricaoSIFCliente.State(), platform::db::DataSetState::Insert);
            dialogs.clear();
            // The row opened by the first click is still empty, so a second click may not open
            // another one and asks for the code instead.
            click(g.b_addRestricao);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção! É necessário informar o Código SIF."_s});
            // Writes the code into the grid's cell. The events are then processed before the table
            // is read, so work queued by the edit has been done.
            ASSERT_TRUE(g.GridSIF->WriteCell(0, u"4507"_s, true));
            QApplication::processEvents();
            EXPECT_EQ(linha(u"select string_agg(codigo_sif::text, ',') from korva_ven.restricao_sif_cliente"_s), u"4507"_s);
            // Entering a number may leave a new empty row open behind it. It is cancelled here, so
            // the save that follows does not meet a row without a code.
            if (framework::Editando(a.Q_RestricaoSIFCliente)) a.Q_RestricaoSIFCliente.Cancel();
            click(g.B_Grava);
        });
        click(a.ListaLinhas->Adiciona);
        EXPECT_EQ(errors, QStringList{});
        // The list of lines gathers the blocked numbers of each line into one column; with a
        // single number that is just 4507.
        EXPECT_EQ(Campo(a.Q_Cliente_Linha, "SIF_BLOQUEADO").AsString(), u"4507"_s);

        // The line goes with its numbers.
        dialogs.push(ui::mrYes);
        click(a.ListaLinhas->Exclui);
        EXPECT_EQ(errors, QStringList{});
        // Both counts have to fall to zero: a number left behind would belong to a line that is
        // gone.
        EXPECT_EQ(linha(u"select count(*) || ':' || (select count(*) from korva_ven.restricao_sif_cliente) from korva_ven.linha_cliente"_s),
                  u"0:0"_s);
        sair(f, dialogs);
    });
}

TEST_F(ClienteAbasTest, AnInactiveCategoryIsRefusedUnlessTheStoredRowKeepsItAndSeveralDefaultsAreKept)
{
    // The third value is the active flag; all three categories start active, and category 2 is
    // switched off halfway.
    db.exec(u"insert into korva_ven.categoria_pedido values (1, 'VENDA', 1), (2, 'BONIFICAÇÃO', 1), (3, 'TROCA', 1)"_s);
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaLinhas& a = *f.Abas->Linhas;
        // Adds a category ticked as default and saves it. When the save is refused the dialog is
        // still visible and is left with "No", so the helper serves accepted and refused codes
        // alike. Messages are cleared before the save and can be read after the call.
        auto categoria = [&](const QString& codigo) {
            dialogo([=, this](ui::Form& d) {
                auto& g = static_cast<TF_Entidade2_ClienteCateg&>(d);
                digita(d, "dbSequencialCateg", codigo);
                marca(controle(d, "ckDefault"));
                dialogs.clear();
                click(g.B_Grava);
                if (g.isVisible()) {
                    dialogs.push(ui::mrNo);
                    click(g.B_Sair);
                }
            });
            click(a.Categorias->Adiciona);
        };
        categoria(u"1"_s);
        categoria(u"2"_s);
        const QString guardadas = u"select string_agg(sequencial_categoria_pedido || ':' || \"default\", ',' order by sequencial_categoria_pedido)"
                                  " from korva_ven.categoria_pedido_cliente"_s;
        // Both rows keep their tick. Unlike price tables and species, a customer may have several
        // default categories.
        EXPECT_EQ(linha(guardadas), u"1:1,2:1"_s);
        EXPECT_EQ(concat(a.Q_Categoria_Pedido_Cliente, {"DESCRICAO", "DESCRICAO_DEFAULT"}), u"BONIFICAÇÃO:Sim"_s);

        // Deactivated afterwards: a stored row keeping it still saves, a new one is refused.
        db.exec(u"update korva_ven.categoria_pedido set ativa = 0 where sequencial_categoria_pedido = 2"_s);
        // Starts as true, so the check below also fails if the dialog never opened and its script
        // never ran.
        bool aberto = true;
        dialogo([&](ui::Form& d) {
            auto& g = static_cast<TF_Entidade2_ClienteCateg&>(d);
            // Types the code the row already has. The category is inactive by now, but the stored
            // row may keep it, so the save goes through and the dialog closes.
            digita(d, "dbSequencialCateg", u"2"_s);
            click(g.B_Grava);
            aberto = g.isVisible();
            if (aberto) click(g.B_Sair);
        });
        dialogs.clear();
        click(a.Categorias->Modifica);
        EXPECT_FALSE(aberto);
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(dialogs.texts(), QStringList{});
        categoria(u"2"_s);
        // value(0) gives an empty text when nothing was told, so a missing message fails the
        // comparison instead of reading past the end of the list.
        EXPECT_EQ(dialogs.texts().value(0), u"Atenção! Esta categoria está desativada!"_s);
        EXPECT_EQ(linha(guardadas), u"1:1,2:1"_s);
        // Modifying, the keyboard clears the tick and sets it again.
        for (const QString& depois : {u"1:0,2:1"_s, u"1:1,2:1"_s}) {
            // The current row decides what Modifica opens, so category 1 is located in each pass.
            // The first pass takes its tick off and the second puts it back, while category 2
            // keeps its own throughout.
            ASSERT_TRUE(a.Q_Categoria_Pedido_Cliente.Locate(u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, 1));
            dialogo([this](ui::Form& d) {
                marca(controle(d, "ckDefault"));
                click(static_cast<TF_Entidade2_ClienteCateg&>(d).B_Grava);
            });
            click(a.Categorias->Modifica);
            EXPECT_EQ(errors, QStringList{});
            EXPECT_EQ(linha(guardadas), depois);
        }
        sair(f, dialogs);
    });
}

// ---- labels and activities ---------------------------------------------------------------

TEST_F(ClienteAbasTest, TheEndConsumerFlagFollowsTheActivitiesCommittedAndKeepsWhatWasTypedUnlessTheKeyIsOff)
{
    // The last value is the resale flag, which only 4711 carries. It is what decides the
    // end-consumer flag in the cases below.
    db.exec(u"insert into korva_ven.cnae values (1, '4711', 'SUPERMERCADO', 1), (2, '1011', 'ABATE', 0), (3, '5611', 'RESTAURANTE', 0)"_s);
    // The flag follows the activities only while this key is 1; the end of the test sets it to 0.
    config(u"atualiza_consumidor_final"_s, 1);
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaEtiquetas& a = *f.Abas->Etiquetas;
        auto outro = db.connect();
        // Reads flag and contact through another connection, so both have to be committed at the
        // moment the list changes, before the form itself is saved.
        auto bandeira = [&] { return outro->scalar(u"select consumidor_final || ':' || contato from korva_fin.cliente"_s).toString(); };
        struct Caso {
            bool adiciona;
            QString cnae;
            QString depois; // consumidor_final:contato, committed
        };
        // The flag is 1 while the customer has activities and none of them is resale. 1011 and
        // 5611 set it, adding 4711 turns it to 0, and removing 4711 brings it back. With 1011 gone
        // 5611 still holds it, and once the list is empty it falls to 0.
        const Caso casos[] = {
            {true, u"1011"_s, u"1:JOÃO"_s}, {true, u"5611"_s, u"1:JOÃO"_s}, {true, u"4711"_s, u"0:JOÃO"_s},
            {false, u"4711"_s, u"1:JOÃO"_s}, {false, u"1011"_s, u"1:JOÃO"_s}, {false, u"5611"_s, u"0:JOÃO"_s},
        };
        // Typed and not saved, to see that the updates of the flag neither lose nor overwrite what
        // the user has pending in the form.
        digita(f, "dbeContato", u"joão"_s);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.cnae.toStdString());
            if (c.adiciona) {
                escolheOperador(u"Código"_s, c.cnae);
                click(a.CNAE->Adiciona);
            } else {
                // Exclui works on the current row, so the activity to be removed is located first.
                ASSERT_TRUE(a.Q_CNAECliente.Locate(u"CODIGO_CNAE"_s, c.cnae));
                dialogs.push(ui::mrYes);
                click(a.CNAE->Exclui);
            }
            EXPECT_EQ(errors, QStringList{});
            EXPECT_EQ(bandeira(), c.depois);
            // The form's own dataset has to show the same flag as the table; left(1) takes it from
            // the expected text.
            EXPECT_EQ(Campo(f.qryCliente, "CONSUMIDOR_FINAL").AsString(), c.depois.left(1));
            // The form stays in edit after the list's commit, so the user goes on typing where he
            // was.
            EXPECT_TRUE(framework::Editando(f.qryCliente));
        }
        // An activity another workstation removed while the search was open is refused.
        ui::ModalDriver::push([this](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, u"5611"_s));
            // Deleted after the row was located and before OK is pressed, so the search still
            // offers an activity that the table no longer has.
            db.exec(u"delete from korva_ven.cnae where codigo_cnae = '5611'"_s);
            pesquisa.B_OK->Click();
        });
        dialogs.clear();
        click(a.CNAE->Adiciona);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Código CNAE não encontrado! Por favor, verifique."_s});
        // The key off: the lists leave the flag alone.
        config(u"atualiza_consumidor_final"_s, 0);
        // With the key on, 1011 alone would set the flag to 1, as the first case showed. Here the
        // activity is added and the flag stays 0.
        escolheOperador(u"Código"_s, u"1011"_s);
        click(a.CNAE->Adiciona);
        EXPECT_EQ(linha(u"select consumidor_final || ':' || (select count(*) from korva_ven.cnae_cliente) from korva_fin.cliente"_s),
                  u"0:1"_s);
        // "Revenda" is a check box of the activity, shown only: a click changes nothing.
        EXPECT_TRUE(a.CXG_CNAE->itemDelegateForColumn(2));
        // Column 2 holds the box, drawn by a delegate. Clicking its middle must neither put the
        // list into edit nor change the activity itself.
        QTest::mouseClick(a.CXG_CNAE->viewport(), Qt::LeftButton, {}, a.CXG_CNAE->visualRect(a.CXG_CNAE->model()->index(0, 2)).center());
        EXPECT_FALSE(framework::Editando(a.Q_CNAECliente));
        EXPECT_EQ(linha(u"select string_agg(revenda::text, ',') from korva_ven.cnae where codigo_cnae = '1011'"_s), u"0"_s);
        sair(f, dialogs);
    });
}

TEST_F(ClienteAbasTest, OnlyActiveLabelLayoutsTheCustomerLacksAreOfferedAndADeactivatedOneLeavesTheListNotTheTable)
{
    // Layouts 1 and 4 are active labels. Layout 2 is a label but inactive, and layout 3 is active
    // but has the destination AR instead of ET, so neither of these is offered.
    db.exec(u"insert into korva_ven.layout_exp (id_layout_exp, descricao, ativo, destino) values (1, 'ETIQUETA CAIXA', 1, 'ET'),"
            " (2, 'ETIQUETA VELHA', 0, 'ET'), (3, 'ARQUIVO NOTA', 1, 'AR'), (4, 'ETIQUETA PALETE', 1, 'ET')"_s);
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaEtiquetas& a = *f.Abas->Etiquetas;
        QStringList oferecidas;
        // Queues the choice for the search that the next click opens, and collects the codes it
        // offered.
        escolhe(u"Código"_s, 1, &oferecidas);
        click(a.Etiquetas->Adiciona);
        EXPECT_EQ(oferecidas, (QStringList{u"1"_s, u"4"_s}));
        oferecidas.clear();
        escolhe(u"Código"_s, 4, &oferecidas);
        click(a.Etiquetas->Adiciona);
        // Layout 1 is missing this time because the customer has it now.
        EXPECT_EQ(oferecidas, QStringList{u"4"_s});
        EXPECT_EQ(concat(a.Q_Modelo_Etiqueta, {"ID_LAYOUT_EXP", "DESCRICAO"}), u"4:ETIQUETA PALETE"_s);
        db.exec(u"update korva_ven.layout_exp set ativo = 0 where id_layout_exp = 1"_s);
        // The layout was switched off in the table, so the list has to be read again before it can
        // drop the row.
        a.Abre();
        EXPECT_EQ(a.Q_Modelo_Etiqueta.RecordCount(), 1);
        // Both links are still stored; the list hides the one whose layout is inactive and does
        // not delete it.
        EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente_etiqueta"_s), u"2"_s);
        sair(f, dialogs);
    });
}

// ---- billing, expedition and point of sale -----------------------------------------------

TEST_F(ClienteAbasTest, SwitchingThePointOfSaleExportOffIsRefusedAtTheClickOnceIntegratedAndCancelsPendingExportsOnlyWithTheSave)
{
    // The point of sale page is shown only when the module has parameters for the company, which
    // the helper below relies on.
    db.exec(u"insert into korva_pdv.parametro_empresa values (1)"_s);
    // Only a stored customer is needed at first. The form is left at once, and the export state is
    // then written from outside.
    const qint64 id = cliente([this](TF_Entidade2_Cliente& f) { sair(f, dialogs); });
    auto outro = db.connect();
    outro->execScript(u"update korva_fin.cliente set exportar_modulo_pdv = 1, desconto_venda_ecf = 5;"
                      "insert into korva_pdv.tabela_exportar (id_tabela_exportar, id_tabela_base, chave)"
                      " select 1, b.id_tabela_base, c.codigo_cliente from korva_pdv.tabela_base b, korva_fin.cliente c"
                      " where b.table_name_velmorra = 'CLIENTE';"
                      "insert into korva_pdv.tabela_exportar_ponto_venda (id_tabela_exportar, situacao_integracao) values (1, 'I')"_s);
    // Three values in one text: the switch, the discount, and whether the export has a cancel
    // date. There is one customer and one export, so the join yields a single row.
    const QString exportacao = u"select concat_ws(':', c.exportar_modulo_pdv, c.desconto_venda_ecf, p.data_cancelamento is not null)"
                               " from korva_fin.cliente c, korva_pdv.tabela_exportar_ponto_venda p"_s;
    // Opens the form afresh, goes to the point of sale page and switches the export box over once;
    // depois then checks the outcome and closes the form, by saving or not. Capturing by reference
    // holds here because abreCliente() comes back only after the form has closed.
    auto desliga = [&](std::function<void(TF_Entidade2_Cliente&)> depois) {
        hub_->PreparaDetalhe(id, false);
        abreCliente([&](TF_Entidade2_Cliente& f) {
            AbaExpedicao& a = *f.Abas->Expedicao;
            EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(a.tabECF)));
            f.PageControl1->SetActivePage(a.tabECF);
            dialogs.clear();
            marca(a.cbExportarParaModuloPDV);
            depois(f);
        });
    };
    desliga([&](TF_Entidade2_Cliente& f) {
        EXPECT_EQ(dialogs.texts(), QStringList{u"Este cliente já foi integrado no módulo PDV e esta opção não poderá ser alterada!"_s});
        // The refused click leaves no trace: the box is ticked again and the field still says 1.
        EXPECT_TRUE(f.Abas->Expedicao->cbExportarParaModuloPDV->isChecked());
        EXPECT_EQ(Campo(f.qryCliente, "EXPORTAR_MODULO_PDV").AsInteger(), 1);
        sair(f, dialogs);
    });
    EXPECT_EQ(outro->scalar(exportacao).toString(), u"1:5.00:f"_s);

    // Pending only: the click leaves them, "No" on close too; the save takes them.
    outro->execScript(u"update korva_pdv.tabela_exportar_ponto_venda set situacao_integracao = 'P'"_s);
    desliga([&](TF_Entidade2_Cliente& f) {
        EXPECT_EQ(dialogs.texts(), QStringList{});
        // Switching the export off clears the discount in the form at once, although the table
        // keeps 5.00 until the save.
        EXPECT_EQ(Campo(f.qryCliente, "DESCONTO_VENDA_ECF").AsFloat(), 0.0);
        // The pending export is not cancelled by the click; that happens with the save, so leaving
        // without saving needs no repair.
        EXPECT_EQ(linha(u"select count(*) from korva_pdv.tabela_exportar_ponto_venda where data_cancelamento is not null"_s), u"0"_s);
        sair(f, dialogs);
    });
    EXPECT_EQ(outro->scalar(exportacao).toString(), u"1:5.00:f"_s);
    // The same click, this time saved: the switch and the discount go to 0 and the pending export
    // receives its cancel date.
    desliga([&](TF_Entidade2_Cliente& f) {
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(outro->scalar(exportacao).toString(), u"0:0.00:t"_s);
}

// The expedition file layout opens with the e-mail switch; a typed layout must exist, be active and be an expedition
// layout, each refusal told and the layout cleared; the search offers the active expedition layouts only; switching
// e-mail off closes the layout and keeps it.
TEST_F(ClienteAbasTest, TheExpeditionFileLayoutFollowsTheEmailSwitchAndMustBeAnActiveExpeditionLayout)
{
    // Layouts 1 and 4 pass all checks. Layout 2 is for expedition but inactive, layout 3 is active
    // but not for expedition, and 9 does not exist, so each refusal below has one cause.
    db.exec(u"insert into korva_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, descricao, expedicao, ativo) values"
            " (1, 'EDI ATACADO', 1, 1), (2, 'EDI PARADO', 1, 0), (3, 'RECEPÇÃO NOTA', 0, 1), (4, 'EDI VAREJO', 1, 1)"_s);
    // The coalesce keeps a missing layout visible as "-"; concat_ws would otherwise leave it out
    // and the text would be shorter.
    const QString guardado = u"select concat_ws(':', enviar_arquivo_expedicao_email, coalesce(id_layout_arquivo_exp_rec::text, '-'))"
                             " from korva_fin.cliente"_s;
    const qint64 id = cliente([this](TF_Entidade2_Cliente& f) {
        AbaExpedicao& a = expedicao(f);
        EXPECT_FALSE(a.LayoutExpedicao->Edit->isEnabled());
        EXPECT_FALSE(a.LayoutExpedicao->Botao->isEnabled());
        marca(a.DBCHK_enviaemail);
        // Stops the script if the switch did not open the edit, since typing into a closed edit
        // would make the checks below meaningless.
        ASSERT_TRUE(a.LayoutExpedicao->Edit->isEnabled());
        EXPECT_TRUE(a.LayoutExpedicao->Botao->isEnabled());
        const struct {
            const char* codigo;
            QString mensagem;
        } recusas[] = {
            {"9", u"O Layout Arquivo escolhido não existe ou ainda não foi cadastrado!"_s},
            {"2", u"O Layout Arquivo escolhido não está Ativo!  Por favor, verifique o Cadastro de Layout Arquivo Expedição/Recepção!"_s},
            {"3", u"O Layout Arquivo escolhido não é do Tipo \"Expedição\"!  Por favor, verifique o Cadastro de Layout Arquivo"
                  " Expedição/Recepção!"_s},
        };
        for (const auto& r : recusas) {
            SCOPED_TRACE(r.codigo);
            // Each refusal is compared as the whole list of messages, so a second message for the
            // same code would fail as well.
            dialogs.clear();
            digita(f, "DBEdit_LayoutExpedicao", QString::fromLatin1(r.codigo));
            EXPECT_EQ(dialogs.texts(), QStringList{r.mensagem});
            EXPECT_TRUE(Campo(f.qryCliente, "ID_LAYOUT_ARQUIVO_EXP_REC").IsNull());
            EXPECT_EQ(a.LayoutExpedicao->Edit->text(), QString());
            EXPECT_EQ(a.LayoutExpedicao->Descricao->text(), QString());
        }
        dialogs.clear();
        digita(f, "DBEdit_LayoutExpedicao", u"1"_s);
        EXPECT_EQ(a.LayoutExpedicao->Descricao->text(), u"EDI ATACADO"_s);
        QStringList oferecidas;
        // Layout 1 is already typed; choosing 4 in the search has to replace both the code and the
        // description.
        escolhe5(4, &oferecidas);
        click(a.LayoutExpedicao->Botao);
        EXPECT_EQ(oferecidas, (QStringList{u"1"_s, u"4"_s}));
        EXPECT_EQ(a.LayoutExpedicao->Descricao->text(), u"EDI VAREJO"_s);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(guardado), u"1:4"_s);
    hub_->PreparaDetalhe(id, false);
    abreCliente([this](TF_Entidade2_Cliente& f) {
        AbaExpedicao& a = expedicao(f);
        // Nothing was clicked yet: the edit is open because the stored switch is on, so the state
        // is set when the form loads and not just at the click.
        EXPECT_TRUE(a.LayoutExpedicao->Edit->isEnabled());
        EXPECT_EQ(a.LayoutExpedicao->Descricao->text(), u"EDI VAREJO"_s);
        marca(a.DBCHK_enviaemail);
        EXPECT_FALSE(a.LayoutExpedicao->Edit->isEnabled());
        EXPECT_FALSE(a.LayoutExpedicao->Botao->isEnabled());
        // Closed but not emptied. The code is saved along with the switch turned off, which gives
        // "0:4" at the end.
        EXPECT_EQ(a.LayoutExpedicao->Edit->text(), u"4"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(guardado), u"0:4"_s);
}

// The ICMS-ST reason is open only while its switch is ticked, also when the tab is shown again; clearing the switch sets
// the reason back to "Possui Liminar".
TEST_F(ClienteAbasTest, TheIcmsStReasonOpensWithItsSwitchAndFallsBackWhenTheSwitchIsCleared)
{
    // Switch and reason in one text, with "-" standing for a reason that is null.
    const QString guardado = u"select concat_ws(':', calcula_icmsst_antecipado, coalesce(motivo_icmsst_antecipado::text, '-'))"
                             " from korva_fin.cliente"_s;
    const qint64 id = cliente([&](TF_Entidade2_Cliente& f) {
        AbaExpedicao& a = expedicao(f);
        EXPECT_FALSE(a.RdG_MotivoAntecipacaoICMSST->isEnabled());
        // This box is reached through the tab's collection of controls by its name, not through a
        // member of its own.
        marca(a.Campos->controle(u"DBCkB_Calcula_Icmsst_Antecipado"_s));
        ASSERT_TRUE(a.RdG_MotivoAntecipacaoICMSST->isEnabled());
        EXPECT_EQ(a.RdG_MotivoAntecipacaoICMSST->Button(1)->text(), u"Envia Guia Paga"_s);
        clickOption(a.RdG_MotivoAntecipacaoICMSST, 1);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(guardado), u"1:1"_s);
    hub_->PreparaDetalhe(id, false);
    abreCliente([&](TF_Entidade2_Cliente& f) {
        AbaExpedicao& a = expedicao(f);
        // The stored switch opens the group when the form loads, and the stored reason 1 is
        // selected again.
        EXPECT_TRUE(a.RdG_MotivoAntecipacaoICMSST->isEnabled());
        EXPECT_EQ(a.RdG_MotivoAntecipacaoICMSST->ItemIndex(), 1);
        marca(a.Campos->controle(u"DBCkB_Calcula_Icmsst_Antecipado"_s));
        EXPECT_FALSE(a.RdG_MotivoAntecipacaoICMSST->isEnabled());
        // Clearing the switch does not empty the reason but puts it back to item 0, so "0:0" is
        // stored and not a null.
        EXPECT_EQ(a.RdG_MotivoAntecipacaoICMSST->ItemIndex(), 0);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(guardado), u"0:0"_s);
}

// The receiving hours are typed into their list: stored in upper case, at most 50 characters, and offered to the next
// customer's form.
TEST_F(ClienteAbasTest, TheReceivingHoursTypedAreStoredInUpperCaseAndOfferedNextTime)
{
    const qint64 id = cliente([this](TF_Entidade2_Cliente& f) {
        f.PageControl1->SetActivePage(f.tsPreferencias);
        // 15 characters of text followed by 50 letters make 65, well over the limit. The accent in
        // "às" checks that upper case covers more than plain ASCII.
        digita(f, "cxDBCB_HorarioRecebimento", u"08:00 às 12:00 "_s + QString(50, u'x'));
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // Of the 65 characters the first 50 remain: the 15 of the text and 35 of the X.
    const QString guardado = (u"08:00 ÀS 12:00 "_s + QString(50, u'X')).left(50);
    EXPECT_EQ(linha(u"select horario_recebimento from korva_fin.cliente"_s), guardado);
    hub_->PreparaDetalhe(id, false);
    abreCliente([&](TF_Entidade2_Cliente& f) {
        EXPECT_EQ(f.cxDBCB_HorarioRecebimento->currentText(), guardado);
        // The stored text is also an entry of the drop-down list, not just the current value of
        // this customer.
        EXPECT_GE(f.cxDBCB_HorarioRecebimento->findText(guardado), 0);
        sair(f, dialogs);
    });
}

// Freight: every modality offered as "code - description" in the order of the codes as numbers, the chosen code
// stored, a stored code the list lacks shown blank and kept. Price-table type: the search finds the types by their
// description and stores the key; an unknown typed code shows no description and no message.
TEST_F(ClienteAbasTest, TheFreightModalityAndThePriceTableTypeStoreTheirCodesAndAnUnknownOneShowsNothing)
{
    // Code 10 tells the two orders apart: sorted as text it would stand right after 1, sorted as a
    // number it comes after 9.
    db.exec(u"insert into korva_fis.modalidade_frete_nfe values (10, 'Outra modalidade', null);"
            "insert into korva_ven.tipo_tabela (id_tipo_tabela, descricao) values (5, 'VAREJO'), (6, 'ATACADO'), (7, 'VAREJO SUL')"_s);
    const QString guardado = u"select concat_ws(':', coalesce(codigo_modalidade_frete::text, '-'), coalesce(id_tipo_tabela::text, '-'))"
                             " from korva_fin.cliente"_s;
    const qint64 id = cliente([this](TF_Entidade2_Cliente& f) {
        AbaExpedicao& a = expedicao(f, &AbaExpedicao::TabSheet5);
        auto* frete = a.Frete->get<ui::DBLookupComboBox>("cmdCombobox");
        QStringList itens;
        // Cuts the code off the front of each entry, so the order can be compared without the
        // descriptions.
        for (int i = 0; i < frete->count(); ++i) itens << frete->itemText(i).section(u" - "_s, 0, 0);
        EXPECT_EQ(itens, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"9"_s, u"10"_s}));
        EXPECT_EQ(frete->itemText(1), u"1 - Contratação do Frete por conta do Destinatário (FOB)"_s);
        // Entries count from 0, so item 6 is the seventh, which is code 10.
        escolheItem(frete, 6);
        EXPECT_EQ(frete->currentText(), u"10 - Outra modalidade"_s);

        f.Abas->PagePreferencias->SetActivePage(a.TsFaturamento);
        QStringList oferecidas;
        // Searches for "VAREJO" in the description and then picks code 7. Types 5 and 7 contain
        // the word and 6 does not.
        test::escolheNaPesquisa(u"Código"_s, 7, u"VAREJO"_s, &oferecidas, u"Descrição"_s);
        a.TipoTabela->Edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(a.TipoTabela->Edit, Qt::Key_F3);
        // Sorted before comparing, so the check depends on what was found and not on the order of
        // the rows.
        oferecidas.sort();
        EXPECT_EQ(oferecidas, (QStringList{u"VAREJO"_s, u"VAREJO SUL"_s}));
        EXPECT_EQ(a.TipoTabela->Descricao->text(), u"VAREJO SUL"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(guardado), u"10:7"_s);

    // No modality has the code 7, so the form is opened on a stored value its list cannot show.
    db.exec(u"update korva_fin.cliente set codigo_modalidade_frete = 7"_s);
    hub_->PreparaDetalhe(id, false);
    abreCliente([this](TF_Entidade2_Cliente& f) {
        AbaExpedicao& a = expedicao(f);
        EXPECT_EQ(a.TipoTabela->Descricao->text(), u"VAREJO SUL"_s);
        dialogs.clear();
        // No type has the code 99 either. Unlike the expedition layout, it is neither refused nor
        // cleared, only left without a description.
        digita(f, "DBETIPOTAB", u"99"_s);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        EXPECT_EQ(a.TipoTabela->Descricao->text(), QString());
        f.Abas->PagePreferencias->SetActivePage(a.TabSheet5);
        EXPECT_EQ(a.Frete->get<ui::DBLookupComboBox>("cmdCombobox")->currentText(), QString());
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // Both unknown codes survive the save: 7 although the combo box showed blank, and 99 as it was
    // typed.
    EXPECT_EQ(linha(guardado), u"7:99"_s);
}

// Due days come in two kinds, a typed list of month days or a choice of week days, and picking one
// closes the controls of the other. The key filter of the typed list is checked first, without a
// form.
TEST_F(ClienteAbasTest, FixedDueDaysTakeDigitsAndCommasOrSevenWeekDaySwitchesSundayFirst)
{
    for (QChar k : QStringLiteral("0123456789,")) EXPECT_TRUE(DiaPermitidoTecla(k)) << int(k.unicode());
    // A semicolon, a blank, a point, a letter and a minus are refused, so the comma is the one
    // separator that can be typed.
    for (QChar k : QStringLiteral(";. a-")) EXPECT_FALSE(DiaPermitidoTecla(k)) << int(k.unicode());
    const qint64 id = cliente([this](TF_Entidade2_Cliente& f) {
        AbaExpedicao& a = *f.Abas->Expedicao;
        f.PageControl1->SetActivePage(f.tsPreferencias);
        f.Abas->PagePreferencias->SetActivePage(a.tbDiasFixos);
        EXPECT_FALSE(a.grbDiasFixos->isEnabled());
        marca(a.chkDiasFixos);
        EXPECT_TRUE(a.grbDiasFixos->isEnabled());
        // Option 1 chooses week days, stored as S, so the edit for month days closes and the seven
        // boxes open.
        clickOption(a.rdgTipoMes, 1);
        EXPECT_FALSE(a.edtDiasPermitidos->isEnabled());
        EXPECT_TRUE(a.rdgDiasSemana->isEnabled());
        // Boxes count from 0 with Sunday first, so 1 is Monday and 5 is Friday. Each box becomes
        // one character of the stored text, giving "0100010".
        marca(a.rdgDiasSemana->Box(1));
        marca(a.rdgDiasSemana->Box(5));
        // The e-mail switch opens the expedition file layout.
        EXPECT_FALSE(a.LayoutExpedicao->Edit->isEnabled());
        marca(a.DBCHK_enviaemail);
        EXPECT_TRUE(a.LayoutExpedicao->Edit->isEnabled());
        // Switched off again, so the customer is saved without the e-mail option and its layout
        // plays no part.
        marca(a.DBCHK_enviaemail);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws(':', utiliza_dias_fixos_vencimento, tipo_dias_permitidos, dias_semana_permitidos)"
                    " from korva_fin.cliente where id_entidade = $1"_s, {id}),
              u"1:S:0100010"_s);
    hub_->PreparaDetalhe(id, false);
    abreCliente([this](TF_Entidade2_Cliente& f) {
        AbaExpedicao& a = *f.Abas->Expedicao;
        // The text is split back into the boxes in the same order: position 5 is ticked and
        // position 0 is not.
        EXPECT_TRUE(a.rdgDiasSemana->Box(5)->isChecked());
        EXPECT_FALSE(a.rdgDiasSemana->Box(0)->isChecked());
        sair(f, dialogs);
    });
}

// ---- commercial classification and route ---------------------------------------------------

namespace {

// Types 1 (own channel 2, pair with service 1 on channel 1), 2 (no channel), 3 (own channel 3, a pair without one);
// service type 1 admits floor area 2 or 1, service type 2 only employees 2, service type 3 nothing.
const char* const kClassificacao =
    "insert into korva_ven.canal_vendas values (1, 'VAREJO'), (2, 'AUTOSSERVIÇO'), (3, 'FOOD SERVICE');"
    "insert into korva_fin.tipo_cliente (sequencial_tipo_cliente, codigo_tipo_cliente, descricao, detalhes, id_canal_vendas) values"
    " (801, 1, 'SUPERMERCADO', 'Lojas com caixa', 2), (802, 2, 'AÇOUGUE', null, null), (803, 3, 'BAR', null, 3);"
    "insert into korva_ven.tipo_atendimento values (1, 'PRONTA ENTREGA'), (2, 'PROGRAMADO'), (3, 'SEM ITENS');"
    "insert into korva_fin.tipo_cliente_canal values (801, 1, 1), (803, 1, null);"
    "insert into korva_fin.cliente_tamanho values (1, 'PEQUENO');"
    "insert into korva_fin.cliente_metragem values (1, 'ATÉ 100 M²'), (2, 'ATÉ 500 M²'), (3, 'MAIS');"
    "insert into korva_fin.cliente_funcionarios values (1, 'ATÉ 10'), (2, 'ATÉ 50');"
    "insert into korva_fin.cliente_niveis values (1, 'BRONZE'), (2, 'PRATA'), (3, 'OURO');"
    "insert into korva_ven.publico_vendas values (1, 'CLASSE A');"
    "insert into korva_ven.tipo_atendimento_item (id_tipo_atendimento, id_cliente_metragem, id_cliente_funcionarios,"
    " id_cliente_niveis, bandejado) values (1, 2, 1, 3, 1), (1, 1, 2, 1, 0), (2, null, 2, null, 2);"
    "insert into korva_fin.cidade_regiao values (5, 7, 120);";

} // namespace

// The values derived from the customer type and the service type are checked twice: first pair by
// pair, each from empty classes, then step by step on the same form, where values already present
// have to stay or go depending on what was changed.
TEST_F(ClienteAbasTest, TheServiceTypesFirstItemGivesTheClassesAndTheChannelComesFromThePairElseTheType)
{
    db.exec(QString::fromUtf8(kClassificacao));
    cliente([this](TF_Entidade2_Cliente& f) {
        AbaClassificacao& a = *f.Abas->Classificacao;
        // The classes are written as concat() joins them, so a class the service type leaves open
        // shows as nothing between two colons.
        struct Caso {
            QString tipo, atendimento;
            QString classes; // floor area:employees:level:tray
            QString canal;   // code:description
        };
        // Service type 1 has two items and the first one counts: floor area 2, employees 1, level
        // 3, tray 1. Service type 2 has one item with only employees and tray, hence ":2::2".
        const Caso casos[] = {
            {u"1"_s, u"1"_s, u"2:1:3:1"_s, u"1:VAREJO"_s},       // the pair's channel
            {u"1"_s, u"2"_s, u":2::2"_s, u"2:AUTOSSERVIÇO"_s},   // no pair: the type's own
            {u"3"_s, u"1"_s, u"2:1:3:1"_s, u"3:FOOD SERVICE"_s}, // a pair without a channel: the type's own
            {u"2"_s, u"1"_s, u"2:1:3:1"_s, u":"_s},              // neither
        };
        // The service type is cleared first, so the classes of the previous case are gone and what
        // is compared was derived in this one. Then the customer type goes in before the service
        // type, which is refused without it.
        for (const Caso& c : casos) {
            SCOPED_TRACE((c.tipo + u'/' + c.atendimento).toStdString());
            apaga(f, "edtTipoAtendimento");
            EXPECT_EQ(concat(f.qryCliente, {"ID_CLIENTE_METRAGEM", "ID_CLIENTE_FUNCIONARIOS", "ID_CLIENTE_NIVEIS"}), u"::"_s);
            digita(f, "edtTipoCliente", c.tipo);
            digita(f, "edtTipoAtendimento", c.atendimento);
            EXPECT_EQ(dialogs.texts(), QStringList{});
            EXPECT_EQ(concat(f.qryCliente, {"ID_CLIENTE_METRAGEM", "ID_CLIENTE_FUNCIONARIOS", "ID_CLIENTE_NIVEIS", "BANDEJADO"}), c.classes);
            EXPECT_EQ(Campo(f.qryCliente, "ID_CANAL_VENDAS").AsString() + u':' + a.lblCanalVendas->text(), c.canal);
        }
        // The type changed with the service type kept: the channel follows the type.
        digita(f, "edtTipoCliente", u"1"_s);
        // Service type 1 is still there from the last case, so the pair of type 1 and service 1
        // applies and gives channel 1, not the type's own channel 2.
        EXPECT_EQ(a.lblCanalVendas->text(), u"VAREJO"_s);
        EXPECT_EQ(a.TipoCliente->Descricao->text() + u':' + a.lblDetalheTipoCliente->text(), u"SUPERMERCADO:Lojas com caixa"_s);
        EXPECT_EQ(concat(f.qryCliente, {"ID_CLIENTE_METRAGEM", "ID_CLIENTE_FUNCIONARIOS", "ID_CLIENTE_NIVEIS"}), u"2:1:3"_s);
        EXPECT_EQ(a.Metragem->Descricao->text() + u':' + a.Nivel->Descricao->text(), u"ATÉ 500 M²:OURO"_s);

        // Leaving the same codes again derives nothing: a class chosen by hand stays.
        digita(f, "edtMetragem", u"1"_s);
        // Floor area 1 was chosen by hand above and is admitted by the second item of service type
        // 1. Deriving again would put back the 2 of the first item.
        digita(f, "edtTipoAtendimento", u"1"_s);
        digita(f, "edtTipoCliente", u"1"_s);
        EXPECT_EQ(Campo(f.qryCliente, "ID_CLIENTE_METRAGEM").AsString(), u"1"_s);
        // A service type without items says so and keeps the classes.
        digita(f, "edtTipoAtendimento", u"3"_s);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Itens do Tipo de Atendimento não Cadastrado!"_s});
        EXPECT_TRUE(a.TipoAtendimento->Edit->hasFocus());
        // The floor area set by hand and the derived employees 1 and level 3 are all untouched,
        // since service type 3 has nothing to replace them with.
        EXPECT_EQ(concat(f.qryCliente, {"ID_CLIENTE_METRAGEM", "ID_CLIENTE_FUNCIONARIOS", "ID_CLIENTE_NIVEIS"}), u"1:1:3"_s);
        // Cleared, the classes go and the channel is the type's own; an unknown one then does nothing, twice.
        apaga(f, "edtTipoAtendimento");
        // The three classes are empty, and the channel is 2, the own channel of customer type 1,
        // because without a service type there is no pair.
        EXPECT_EQ(concat(f.qryCliente, {"ID_CLIENTE_METRAGEM", "ID_CLIENTE_FUNCIONARIOS", "ID_CLIENTE_NIVEIS", "ID_CANAL_VENDAS"}),
                  u":::2"_s);
        dialogs.clear();
        digita(f, "edtTipoAtendimento", u"9"_s);
        digita(f, "edtTipoAtendimento", u"9"_s);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        // An unknown service type shows no description and gives no message, unlike service type
        // 3, which exists but has no items.
        EXPECT_EQ(a.TipoAtendimento->Descricao->text(), QString());
        EXPECT_EQ(concat(f.qryCliente, {"ID_CLIENTE_METRAGEM", "ID_CLIENTE_FUNCIONARIOS", "ID_CLIENTE_NIVEIS", "ID_CANAL_VENDAS"}),
                  u":::2"_s);

        // Clearing the type clears its sequence and the channel.
        digita(f, "edtTipoAtendimento", u"2"_s);
        // A typed 0 counts as no customer type: the code, its sequence and the channel all become
        // null.
        digita(f, "edtTipoCliente", u"0"_s);
        EXPECT_EQ(concat(f.qryCliente, {"CODIGO_TIPO_CLIENTE", "SEQUENCIAL_TIPO_CLIENTE", "ID_CANAL_VENDAS"}), u"::"_s);
        EXPECT_EQ(a.lblCanalVendas->text(), QString());
        // Type 3 has a pair with service type 1 only. Service type 2 is in place, so the type's
        // own channel 3 is used.
        digita(f, "edtTipoCliente", u"3"_s);
        digita(f, "edtPublico", u"1"_s);
        digita(f, "edtTamanho", u"1"_s);
        click(f.B_Grava);
        EXPECT_EQ(errors, QStringList{});
        sair(f, dialogs);
    });
    // The coalesce calls put 0 where the floor area and the level are null, since concat_ws would
    // drop them and shift the rest. Read in order: type 803, service 2, no floor area, employees
    // 2, no level, tray 2, channel 3, public 1, size 1.
    EXPECT_EQ(linha(u"select concat_ws(':', sequencial_tipo_cliente, id_tipo_atendimento, coalesce(id_cliente_metragem, 0),"
                    " id_cliente_funcionarios, coalesce(id_cliente_niveis, 0), bandejado, id_canal_vendas, id_publico_vendas,"
                    " id_cliente_tamanho) from korva_fin.cliente"_s),
              u"803:2:0:2:0:2:3:1:1"_s);
}

// The look-ups depend on one another: a service type needs a customer type, and the classes need a
// service type. The first part breaks that order on purpose, the second types unknown or
// inadmissible codes, and the last follows the route.
TEST_F(ClienteAbasTest, EachClassLookUpRefusesWhatItDoesNotKnowAndTheRouteShowsItsCityAndKilometres)
{
    db.exec(QString::fromUtf8(kClassificacao));
    const qint64 id = cliente([this](TF_Entidade2_Cliente& f) {
        AbaClassificacao& a = *f.Abas->Classificacao;
        // Without a customer type the service type is refused; without a service type its classes are.
        digita(f, "edtTipoAtendimento", u"1"_s);
        // The refusal sends the focus to the field that has to be filled first, not back to the
        // one just left.
        EXPECT_TRUE(a.TipoCliente->Edit->hasFocus());
        apaga(f, "edtTipoAtendimento");
        digita(f, "edtNivel", u"1"_s);
        apaga(f, "edtNivel");
        // The search button is held to the same condition as the typed code: this is the third
        // message, and no search opens.
        click(a.Metragem->Botao);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"É Necessário informar o Tipo de Cliente!"_s,
                                                u"É Necessário Informar o Tipo de Atendimento!"_s,
                                                u"É Necessário Informar o Tipo de Atendimento!"_s}));
        digita(f, "edtTipoCliente", u"1"_s);
        digita(f, "edtTipoAtendimento", u"2"_s);
        struct Caso {
            const char* edit;
            QString codigo, mensagem;
        };
        // Floor area 1 and employees 1 do exist, but service type 2 has a single item that admits
        // employees 2 and no floor area, so they are refused for this service type. The other
        // codes are 9 and exist nowhere. The customer type comes last because the loop leaves it
        // cleared.
        const Caso casos[] = {
            {"edtTamanho", u"9"_s, u"Tamanho Cliente não Cadastrado!"_s},
            {"edtMetragem", u"1"_s, u"Metragem Cliente não Cadastrada para este Tipo de Atendimento!"_s},
            {"edtFuncionarios", u"1"_s, u"Funcionário Cliente não Cadastrado!"_s},
            {"edtPublico", u"9"_s, u"Publico Vendas não Cadastrado!"_s},
            {"edtNivel", u"9"_s, u"Níveis Cliente não Cadastrado!"_s},
            {"edtTipoCliente", u"9"_s, u"Tipo Cliente não Cadastrado!"_s},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.edit);
            dialogs.clear();
            digita(f, c.edit, c.codigo);
            EXPECT_EQ(dialogs.texts(), QStringList{c.mensagem});
            // A refused code stays in the edit with the focus on it, so it can be corrected;
            // apaga() then clears it for the next case.
            EXPECT_TRUE(controle(f, c.edit)->hasFocus());
            EXPECT_EQ(controle<ui::DBEdit>(f, c.edit)->text(), c.codigo);
            apaga(f, c.edit);
        }
        // The floor-area search offers what the service type admits, the level search every level.
        QStringList metragens, niveis;
        // Typed again, because the last case cleared the customer type. Service type 1 admits two
        // floor areas and thus has something to choose from.
        digita(f, "edtTipoCliente", u"1"_s);
        digita(f, "edtTipoAtendimento", u"1"_s);
        ui::ModalDriver::push([&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) metragens << pesquisa.Query.Fields(0).AsString();
            ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, 1));
            pesquisa.B_OK->Click();
        });
        click(a.Metragem->Botao);
        ui::ModalDriver::push([&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) niveis << pesquisa.Query.Fields(0).AsString();
            // Cancelled after listing, to see that looking at the levels does not change the one
            // already derived.
            pesquisa.B_Cancela->Click();
        });
        click(a.Nivel->Botao);
        // The items of service type 1 admit floor areas 2 and 1, so 3 is missing. Level 2 is in
        // none of its items and still offered, because the level search does not filter.
        EXPECT_EQ(metragens, (QStringList{u"1"_s, u"2"_s}));
        EXPECT_EQ(niveis, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        EXPECT_EQ(Campo(f.qryCliente, "ID_CLIENTE_METRAGEM").AsString() + u':' + a.Metragem->Descricao->text(), u"1:ATÉ 100 M²"_s);
        // Still the level from the first item of service type 1: the search was cancelled and the
        // chosen floor area does not touch it.
        EXPECT_EQ(Campo(f.qryCliente, "ID_CLIENTE_NIVEIS").AsString(), u"3"_s);

        // The route: an unknown one only warns and keeps the code.
        dialogs.clear();
        digita(f, "edtRota", u"77"_s);
        EXPECT_EQ(dialogs.texts(), QStringList{u"ATENÇÃO! Rota não localizado, por favor verifique!"_s});
        // Code and description are joined without a separator, so "77" means the code was kept and
        // the description is empty.
        EXPECT_EQ(Campo(f.qryCliente, "ID_CIDADE_REGIAO").AsString() + a.edtRota->Descricao->text(), u"77"_s);
        digita(f, "edtRota", u"5"_s);
        // The description is put together from the route's city and state and its 120 kilometres.
        EXPECT_EQ(a.edtRota->Descricao->text(), u"CUIABÁ - MT - Km Rota 120"_s);
        click(f.B_Grava);
        EXPECT_EQ(errors, QStringList{});
        sair(f, dialogs);
    });
    // Stored, and shown again when the form opens.
    EXPECT_EQ(linha(u"select concat_ws(':', id_cidade_regiao, id_cliente_metragem) from korva_fin.cliente"_s), u"5:1"_s);
    hub_->PreparaDetalhe(id, false);
    abreCliente([this](TF_Entidade2_Cliente& f) {
        AbaClassificacao& a = *f.Abas->Classificacao;
        // Nothing was typed in this form, so the descriptions and the channel are looked up from
        // the stored codes while it loads.
        EXPECT_EQ(a.edtRota->Descricao->text(), u"CUIABÁ - MT - Km Rota 120"_s);
        EXPECT_EQ(a.TipoAtendimento->Descricao->text() + u':' + a.lblCanalVendas->text(), u"PRONTA ENTREGA:VAREJO"_s);
        sair(f, dialogs);
    });
}

// ---- keys ------------------------------------------------------------------------------------

TEST_F(ClienteAbasTest, EachListsMenuHasItsEntriesAndKeysAndF3InEveryLookUpEditOpensItsSearch)
{
    db.exec(QString::fromUtf8(kClassificacao));
    cliente([this](TF_Entidade2_Cliente& f) {
        struct Entrada {
            QString nome, atalho; // an empty name: the list's menu has no such entry
        };
        // What one list of the form should offer: the name of its menu and the three entries with
        // their shortcuts. A wholly empty entry means the command does not exist for that list.
        struct Caso {
            framework::ListaDependente* lista;
            QString menu;
            Entrada adiciona, modifica, exclui;
        };
        AbasCliente& a = *f.Abas;
        // The shortcuts are mostly alike, but not for modifying: certificates use Alt+Return, the
        // product lines have the entry without a shortcut, and categories and labels have no such
        // entry at all.
        const Caso casos[] = {
            {a.Agentes->Lista, u"PopupMenu3"_s, {u"Adiciona2"_s, u"Ins"_s}, {u"Modifica4"_s, u"Return"_s}, {u"Exclui2"_s, u"Ctrl+Del"_s}},
            {a.CND->Lista, u"popCND"_s, {u"AdicionaCND"_s, u"Ins"_s}, {u"ModificaCND"_s, u"Alt+Return"_s}, {u"ExcluiCND"_s, u"Ctrl+Del"_s}},
            {a.Cobranca->Especies, u"PopupMenu5"_s, {u"MenuItem1"_s, u"Ins"_s}, {u"MenuItem2"_s, u"Return"_s}, {u"MenuItem3"_s, u"Ctrl+Del"_s}},
            {a.Cobranca->Instrucoes, u"PopupMenu4"_s, {u"Adiciona3"_s, u"Ins"_s}, {u"Modifica3"_s, u"Return"_s}, {u"Exclui3"_s, u"Ctrl+Del"_s}},
            {a.Linhas->ListaLinhas, u"PopupMenu11"_s, {u"Adiciona6"_s, u"Ins"_s}, {u"Modifica10"_s, QString()}, {u"Exclui6"_s, u"Ctrl+Del"_s}},
            {a.Linhas->Categorias, u"PopupMenu15"_s, {u"MenuItem13"_s, u"Ins"_s}, {}, {u"MenuItem14"_s, u"Ctrl+Del"_s}},
            {a.Etiquetas->Etiquetas, u"PopupMenu12"_s, {u"Adiciona7"_s, u"Ins"_s}, {}, {u"Exclui8"_s, u"Ctrl+Del"_s}},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.menu.toStdString());
            EXPECT_EQ(c.lista->Menu->objectName(), c.menu);
            const std::pair<platform::ui::MenuItem*, Entrada> itens[] = {
                {c.lista->Adiciona1, c.adiciona}, {c.lista->Modifica1, c.modifica}, {c.lista->Exclui1, c.exclui}};
            for (const auto& [item, esperada] : itens) {
                // An entry the list does not have is present as an object but hidden, so
                // visibility is checked for all three and name and shortcut just for the ones
                // shown.
                EXPECT_EQ(item->isVisible(), !esperada.nome.isEmpty()) << item->objectName().toStdString();
                if (esperada.nome.isEmpty()) continue;
                EXPECT_EQ(item->objectName(), esperada.nome);
                EXPECT_EQ(item->shortcut().toString(), esperada.atalho) << esperada.nome.toStdString();
            }
        }

        // F3 in each look-up edit of the form opens its search.
        for (const char* edit : {"edtTipoCliente", "edtTamanho", "edtTipoAtendimento", "edtPublico", "edtRota"}) {
            SCOPED_TRACE(edit);
            bool aberta = false;
            ui::ModalDriver::push([&](ui::Form& p) {
                aberta = true;
                dynamic_cast<framework::TF_PesquisaGlobalBase&>(p).B_Cancela->Click();
            });
            QWidget* w = controle(f, edit);
            f.PageControl1->FocusControl(w);
            QTest::keyClick(w, Qt::Key_F3);
            EXPECT_TRUE(aberta);
            // Throws away the script if F3 opened nothing. Left in the queue, it would run on a
            // later form and spoil the checks that follow.
            ui::ModalDriver::clear();
        }
        // In the dialogs, F3 in the agent's other edits and in the line's limit searches the agent or the line.
        QStringList abertas;
        // Presses F3 in one edit of a dialog, notes the search that opened and cancels it. Dialogs
        // need no page switch, so the focus is set directly.
        auto f3 = [&](ui::Form& d, const char* edit) {
            ui::ModalDriver::push([&](ui::Form& p) {
                abertas << p.objectName();
                dynamic_cast<framework::TF_PesquisaGlobalBase&>(p).B_Cancela->Click();
            });
            QWidget* w = controle(d, edit);
            w->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(w, Qt::Key_F3);
        };
        dialogo([&](ui::Form& d) {
            // DBEdit3 is not the agent's own edit; the key still has to reach the agent search
            // from there.
            f3(d, "DBEdit3");
            dialogs.push(ui::mrNo);
            click(static_cast<Agente&>(d).B_Sair);
        });
        click(a.Agentes->Lista->Adiciona);
        dialogo([&](ui::Form& d) {
            f3(d, "dbLimiteProducao");
            dialogs.push(ui::mrNo);
            click(static_cast<TF_Entidade2_ClienteLinha&>(d).B_Sair);
        });
        click(a.Linhas->ListaLinhas->Adiciona);
        // One search for each dialog. If F3 had done nothing in one of them the list would be
        // shorter.
        EXPECT_EQ(abertas.size(), 2);
        dialogs.clear();
        sair(f, dialogs);
    });
}

// ---- layout ------------------------------------------------------------------------------------

// Every page of the form, "Preferências" and its inner pages included, shows its controls whole: inside
// the page, captions not cut (a picture of each goes to KORVA_SHOTS when it is set).
TEST_F(ClienteAbasTest, EveryPageShowsItsControlsWhole)
{
    db.exec(QString::fromUtf8(kClassificacao));
    // Without this row the point of sale page stays hidden and would not be measured.
    db.exec(u"insert into korva_pdv.parametro_empresa values (1)"_s);
    cliente([this](TF_Entidade2_Cliente& f) {
        // The room left on a screen of 1366 by 768 once 60 pixels are taken off the height, so 708
        // remain.
        const QSize tela(1366, 768 - 60); // the window's frame and the desktop's panel
        // The smallest size the layout allows has to fit the screen, since the window cannot be
        // made smaller than that whatever resize() asks for.
        EXPECT_LE(f.minimumSizeHint().width(), tela.width());
        EXPECT_LE(f.minimumSizeHint().height(), tela.height());
        f.resize(f.size().boundedTo(tela));
        EXPECT_LE(f.height(), tela.height());
        const QString pasta = qEnvironmentVariable("KORVA_SHOTS");
        auto confere = [&](QWidget* pagina, const QString& nome) {
            // Lets the layout of the page just shown settle; before that the controls may still
            // have the geometry of an earlier state.
            QApplication::processEvents();
            for (QWidget* w : pagina->findChildren<QWidget*>()) {
                // Visibility is asked relative to the page, which leaves out controls on inner
                // pages that are not in front. Direct children of scroll areas are skipped too,
                // because they may reach beyond the edge and be scrolled to.
                if (!w->isVisibleTo(pagina) || qobject_cast<QAbstractScrollArea*>(w->parentWidget())) continue;
                if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
                    !qobject_cast<QComboBox*>(w))
                    continue;
                // The control may sit several containers deep, so its corner is mapped to the page
                // before the two rectangles are compared.
                const QRect r(w->mapTo(pagina, QPoint(0, 0)), w->size());
                EXPECT_TRUE(pagina->rect().contains(r)) << nome.toStdString() << ": " << w->objectName().toStdString() << " "
                                                         << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
                // A label narrower than its size hint would cut its caption. Labels with word wrap
                // are left out because they can go on in a second line, and empty ones have
                // nothing to cut.
                if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && !l->wordWrap()) {
                    EXPECT_GE(l->width(), l->sizeHint().width()) << nome.toStdString() << ": " << l->text().toStdString();
                }
            }
            if (!pasta.isEmpty()) f.grab().save(QDir(pasta).filePath(nome + u".png"_s));
        };
        for (int i = 0; i < f.PageControl1->count(); ++i) {
            if (!f.PageControl1->isTabVisible(i)) continue;
            f.PageControl1->setCurrentIndex(i);
            QWidget* pagina = f.PageControl1->widget(i);
            if (pagina != f.tsPreferencias) {
                // The object name goes into the failure text and the picture's file name, so each
                // page can be told from the others.
                confere(pagina, pagina->objectName());
                continue;
            }
            ui::PageControl* p = f.Abas->PagePreferencias;
            // The controls of each inner page are measured against the outer page, which is the
            // area actually visible in the form. Its inner tabs take room there as well.
            for (int j = 0; j < p->count(); ++j) {
                p->setCurrentIndex(j);
                confere(pagina, u"Preferencias_"_s + p->widget(j)->objectName());
            }
        }
        sair(f, dialogs);
    });
}

// Every shown tab, inner ones of "Preferências" included, is reached with the mouse: the bar's arrows
// scroll it into view and a click brings its page to front. A hidden page takes no room in the bar and
// still comes to front by code.
TEST_F(ClienteAbasTest, EveryShownTabIsClickedThroughTheBarsArrowsAndAHiddenPageStillComesToFrontByCode)
{
    db.exec(QString::fromUtf8(kClassificacao));
    db.exec(u"insert into korva_pdv.parametro_empresa values (1)"_s);
    cliente([this](TF_Entidade2_Cliente& f) {
        // The form is kept to the same screen size as in the layout test, which is what makes the
        // tab bar too narrow for its tabs and brings out the arrows.
        f.resize(f.size().boundedTo(QSize(1366, 768 - 60)));
        QApplication::processEvents();
        const QString pasta = qEnvironmentVariable("KORVA_SHOTS");
        // Visits the shown tabs from left to right with the mouse alone. A tab that is not wholly
        // in view is first scrolled to with the bar's own arrows, as a user would have to do.
        auto clicaCada = [&](ui::PageControl* paginas, const QString& nome) {
            QTabBar* barra = paginas->tabBar();
            QToolButton *esquerda = nullptr, *direita = nullptr;
            // Qt's tab bar keeps its two scroll arrows as tool buttons among its children. The one
            // pointing left is recognised by its arrow type and the other is taken as the right
            // one.
            for (auto* b : barra->findChildren<QToolButton*>()) (b->arrowType() == Qt::LeftArrow ? esquerda : direita) = b;
            // True when the tab lies wholly within the visible part of the bar. With the arrows
            // shown that part ends at the leftmost of them, otherwise at the bar's own width.
            auto inteira = [&](int i) {
                const QRect r = barra->tabRect(i);
                const bool setas = direita && direita->isVisible();
                return r.left() >= 0 && r.right() < (setas ? std::min(esquerda->x(), direita->x()) : barra->width());
            };
            for (int i = 0; i < paginas->count(); ++i) {
                if (!paginas->isTabVisible(i)) continue;
                const std::string aba = (nome + u" / "_s + paginas->tabText(i)).toStdString();
                // At most 40 clicks for each tab, so arrows that no longer move the bar end in a
                // failed check and not in an endless loop.
                for (int passo = 0; !inteira(i) && passo < 40; ++passo) {
                    // A tab that begins left of the bar needs the left arrow; one cut off on the
                    // other side needs the right one.
                    QToolButton* seta = barra->tabRect(i).left() < 0 ? esquerda : direita;
                    ASSERT_TRUE(seta && seta->isVisible() && seta->isEnabled()) << aba;
                    QTest::mouseClick(seta, Qt::LeftButton);
                    QApplication::processEvents();
                }
                // Checked again after the loop, because it also ends when the limit is reached. A
                // click on a tab half in view could land on an arrow.
                ASSERT_TRUE(inteira(i)) << aba;
                QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(i).center());
                QApplication::processEvents();
                EXPECT_EQ(paginas->currentIndex(), i) << aba;
                EXPECT_TRUE(paginas->widget(i)->isVisible()) << aba;
                if (!pasta.isEmpty()) f.grab().save(QDir(pasta).filePath(u"aba_%1_%2.png"_s.arg(nome).arg(i)));
            }
        };
        ui::PageControl* p = f.PageControl1;
        // The hidden pages are collected by name before the tabs are clicked; the last of them is
        // used at the end.
        QStringList ocultas;
        for (int i = 0; i < p->count(); ++i)
            if (!p->isTabVisible(i)) ocultas << p->widget(i)->objectName();
        ASSERT_FALSE(ocultas.isEmpty()); // the bar's scrolling went wrong only beside hidden tabs
        clicaCada(p, u"cliente"_s);
        // The round above ended on the last shown tab, so "Preferências" is brought back before
        // its inner tabs can be clicked.
        p->SetActivePage(f.tsPreferencias);
        clicaCada(f.Abas->PagePreferencias, u"preferencias"_s);

        auto* oculta = static_cast<ui::TabSheet*>(f.findChild<QWidget*>(ocultas.constLast()));
        // A hidden tab still has its index in the bar but a width of 0, so it does not push the
        // shown tabs aside.
        EXPECT_EQ(p->tabBar()->tabRect(p->indexOf(oculta)).width(), 0);
        // By code the page comes to front although its tab cannot be clicked, and its content has
        // to be visible, not just current.
        p->SetActivePage(oculta);
        QApplication::processEvents();
        EXPECT_EQ(p->ActivePage(), oculta);
        EXPECT_TRUE(oculta->isVisible());
        sair(f, dialogs);
    });
}
