// The sales-agent role form through its controls, opened from the partner
// hub on a real database: its row and rules, grouping and order-number
// block, lists, customers and commission payment criteria.
#include "partners/agents/Entidade2Representante.h"
#include "platform/db/Connection.h"

#include "tests/partners/registry/PartnersFixture.h"
#include "tests/support/Pesquisa.h"

#include <QCheckBox>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Runs the sales-agent role form from the partner hub and checks it at three levels: the controls
// and datasets on screen, the messages shown, and the rows in the database. SetUp seeds the
// companies, accounts, commission types and agents that the scenarios refer to by number;
// novoAgente then creates a partner and runs a script while the modal form is open. Dialog answers
// and scripts for nested modal forms are queued before the click that opens them, because that
// click returns only when the form closes. Where a commit matters, a second connection reads the
// tables, since it cannot see pending work.
class RepresentanteTest : public PartnersFixture {
protected:
    // The base fixture comes first because the seeds use its connection. Agents 500, 501 and 502
    // have types S, V and R, so there is one valid manager, one seller and one other agent.
    // Account 1101 hangs under 1100, which makes only 1101 a last-level account. Employee 900
    // carries the current login and the right to maintain agents; customer maintenance depends on
    // that right.
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraRepresentante();
        db.exec(u"update korva_ven.item_setup_entidade set permissao_cadastro = 1;"
                "select pkg_korva.set_empresa(1);"
                "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico'), (2, 'Filial');"
                "insert into korva_ven.parametros (codigo_empresa) values (1);"
                "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai)"
                " values (10, 1100, 'ATIVO', 1, null), (11, 1101, 'CAIXA', 1, 10);"
                "insert into korva_fin.tipo_comissao (id_tipo_comissao, descricao, composicao) values (1, 'PADRÃO', 'S'),"
                " (2, 'SOBRE PREÇO', 'O');"
                "insert into korva_fin.representante (codigo_representante, razao_social, tipo_agente) values"
                " (500, 'SUPERVISOR NORTE', 'S'), (501, 'VENDEDOR SUL', 'V'), (502, 'OUTRO AGENTE', 'R');"
                "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj) values"
                " (900, 900, 'COMPRADOR', 'F', '900');"
                "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username,"
                " permite_incluir_agente) values (900, 900, 1, 'PR', 'Comprador', pg_temp.login(), 1);"_s);
    }
    // Opens a hub, types a new company partner and reads its id before the role form opens, then
    // returns that id when the form has closed. The script is copied into the inner callback, and
    // it has to end with the form closed or abrePapel would not return.
    qint64 novoAgente(std::function<void(TF_Entidade2_Representante&)> script, const QString& cnpj = u"11222333000181"_s)
    {
        hub();
        pessoaJuridica(cnpj);
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        abrePapel(Papel::Representante, [script](ui::Form& f) { script(static_cast<TF_Entidade2_Representante&>(f)); });
        return id;
    }
    // EXPECT is used because ASSERT cannot return from a function with a result. An unknown name
    // is reported together with that name, but the caller still receives null.
    static QWidget* controle(QWidget& f, const char* nome)
    {
        QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    static ui::RadioGroup* opcoes(QWidget& f, const char* nome) { return qobject_cast<ui::RadioGroup*>(controle(f, nome)); }
    // Leaving the field is part of the input: lookups and validation run on exit, so a value that
    // was only typed has not yet been resolved to its row or refused.
    void digitaSai(QWidget& f, const char* nome, const QString& valor)
    {
        type(controle(f, nome), valor);
        leave(controle(f, nome));
    }
    // The column list is pasted into the statement, while the id is bound as $1, so a list may
    // itself use $1 in a subquery. concat_ws drops nulls without a separator; a column expected to
    // be null is therefore asked for as "is null", which prints t.
    QString agente(qint64 id, const QString& colunas)
    {
        return linha(u"select concat_ws(':', %1) from korva_fin.representante where id_entidade = $1"_s.arg(colunas), {id});
    }
    // Closing asks nothing more when the row was saved; the form's close checks run.
    void fechaSalvo(TF_Entidade2_Representante& f)
    {
        dialogs.push(ui::IDYES);
        click(f.B_Sair);
    }
};

} // namespace

// The first save must fill the agent from the partner and from the defaults. Opening the role
// again for the same partner must then edit that row and add no second link, which the final count
// of 1 confirms.
TEST_F(RepresentanteTest, ANewAgentGetsThePartnersCodeIdentityDefaultsAndOneLink)
{
    const qint64 id = novoAgente([this](TF_Entidade2_Representante& f) {
        EXPECT_EQ(opcoes(f, "rgTipoAgente")->ItemIndex(), 3); // "Representante"
        EXPECT_EQ(opcoes(f, "rgVendaPadrao")->ItemIndex(), 0); // "Balcão"
        EXPECT_TRUE(f.Categorias.Q.IsEmpty());
        // The team commission box depends on the agent type: it is hidden for the default type and
        // appears once "Supervisor" is chosen, as the next scenario shows.
        EXPECT_FALSE(f.gbComissaoEquipe->isVisible());
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(errors, QStringList{});
    // The agent's code is compared inside the query with the partner's own code, because it is
    // generated. The final entry does the same for the empty password; as a plain column,
    // concat_ws would drop the null and the expected text would not show it.
    EXPECT_EQ(agente(id, u"codigo_representante = (select codigo_entidade from korva_ven.entidade where id_entidade = $1),"
                         " razao_social, cgc_cpf, inscricao_estadual_rg, cidade, uf, e_mail, tipo_pessoa, tipo_agente, venda_padrao,"
                         " bloqueio_automatico, verifica_limite_credito, percentual_limite_pedido, base_comissao_supervisor,"
                         " recebe_comissao_equipe, desconto_concedido, venda_balcao, acessar_cobranca, senha_pocket is null"_s),
              u"t:FRIGORÍFICO PANTANAL LTDA:11.222.333/0001-81:133456789:CUIABÁ:MT:compras@pantanal.com.br:J:R:BA:1:1:20.00:C:"
              "0:0.00:0:0:t"_s);
    abrePapel(Papel::Representante, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Representante&>(fm);
        type(controle(f, "edtSenhaPocket"), u"s3nh@"_s);
        EXPECT_EQ(qobject_cast<QLineEdit*>(controle(f, "edtSenhaPocket"))->echoMode(), QLineEdit::Password);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(agente(id, u"senha_pocket"_s), u"s3nh@"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_ven.relacionamento_entidade where id_entidade = $1"_s, {id}), u"1"_s);
}

// One form stays open through a chain of refusals. Each refused save keeps what was typed, so
// every step corrects a single field and meets the next rule, until the last save goes through
// with no message. The order of the steps follows the order in which the rules become reachable.
TEST_F(RepresentanteTest, RowRulesRefuseAndTheTypeSnapsBackWhileTheTeamCommissionIsSet)
{
    const qint64 id = novoAgente([this](TF_Entidade2_Representante& f) {
        // Clears earlier messages, saves, and compares the whole list, so a second, unexpected
        // message fails too. An empty argument means that the save must be silent.
        auto grava = [&](const QString& esperado) {
            dialogs.clear();
            click(f.B_Grava);
            EXPECT_EQ(dialogs.texts(), esperado.isEmpty() ? QStringList{} : QStringList{esperado});
        };
        clickOption(opcoes(f, "rgTipoAgente"), 1); // "Supervisor"
        EXPECT_TRUE(f.gbComissaoEquipe->isVisible());
        auto* equipe = qobject_cast<ui::DBEdit*>(controle(f, "edtTipoComissaoEquipe"));
        EXPECT_TRUE(equipe->ReadOnly());
        // marca clicks the box, so this call ticks it and the later one unticks it. The team type
        // can be typed only while the box is ticked.
        marca(f.cbRecebeComissaoEquipe);
        EXPECT_FALSE(equipe->ReadOnly());
        grava(u"É necessário informar o Tipo de Comissão referente a Comissão por Equipe!"_s);
        // Commission type 2 is seeded with composition O, type 1 with S. Type 2 exists, so the
        // lookup succeeds and the refusal comes from its method, not from an unknown code.
        digitaSai(f, "edtTipoComissaoEquipe", u"2"_s);
        grava(u"O Tipo Comissão por Equipe informado não é do Tipo Método Apuração Padrão! Informe outro Tipo Comissão que seja"
              " do Tipo Método Apuração Padrão."_s);
        // Another type while the box is ticked: refused, the choice goes back.
        dialogs.clear();
        clickOption(opcoes(f, "rgTipoAgente"), 3);
        // Pending events are processed before the checks, so that the radio group has returned to
        // its old choice. Field and control are compared separately: the stored type stays S and
        // the option goes back to index 1.
        QApplication::processEvents();
        EXPECT_EQ(dialogs.texts(), QStringList{u"Não é Permitido alterar o Tipo do Agente quando o Parâmetro \"Recebe Comissão por"
                                               " Equipe\" estiver marcado. !"_s});
        EXPECT_EQ(Campo(f.Q_Papel, "TIPO_AGENTE").AsString(), u"S"_s);
        EXPECT_EQ(opcoes(f, "rgTipoAgente")->ItemIndex(), 1);
        // Unticking empties the team type.
        marca(f.cbRecebeComissaoEquipe);
        EXPECT_TRUE(Campo(f.Q_Papel, "ID_TIPO_COMISSAO_EQUIPE").IsNull());
        f.PageControl1->SetActivePage(f.TS_Equipe);
        // Agent 501 has type V and is refused as manager; agent 500 has type S and is accepted.
        digitaSai(f, "edtGerente", u"501"_s);
        grava(u"ATENÇÃO: O Gerente deve ser um Agente do Tipo \"Supervisor\" ou \"Gerente\""_s);
        digitaSai(f, "edtGerente", u"500"_s);
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        // Three account numbers reach the three outcomes: 1100 has a child account, 4242 does not
        // exist, and 1101 is accepted. The row keeps the account's key, so 1101 appears as 11 in
        // the final comparison.
        digitaSai(f, "edtContaContabil", u"1100"_s);
        grava(u"A conta contábil não é do último nível !"_s);
        digitaSai(f, "edtContaContabil", u"4242"_s);
        grava(u"Conta Contábil não cadastrada!"_s);
        digitaSai(f, "edtContaContabil", u"1101"_s);
        grava({});
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(agente(id, u"tipo_agente, recebe_comissao_equipe, id_tipo_comissao_equipe is null, codigo_gerente, codigo_conta_contabil"_s),
              u"S:0:t:500:11"_s);
}

// Time and login are stamped only when the commission type changes. The first half sets a type and
// finds a fresh stamp; the second changes another field and must find the stamp as it was.
TEST_F(RepresentanteTest, AChangedCommissionTypeIsStampedAndAnUnchangedOneIsNot)
{
    const qint64 id = novoAgente([this](TF_Entidade2_Representante& f) {
        digitaSai(f, "edtTipoComissao", u"1"_s);
        EXPECT_EQ(qobject_cast<QLabel*>(controle(f, "lbl_desc_edtTipoComissao"))->text(), u"PADRÃO"_s);
        click(f.B_Grava);
    });
    // The login and the time vary between runs, so both are compared inside the query: the stamp
    // must name the current login and be less than a minute old.
    EXPECT_EQ(agente(id, u"id_tipo_comissao, usuario_altera_tipo_comissao = pg_temp.login(),"
                         " data_alteracao_tipo_comissao > localtimestamp - interval '1 minute'"_s),
              u"1:t:t"_s);
    // The stamp is overwritten with values that no save would produce. If the next save stamped
    // the row again, the old date and the user x would be gone.
    db.exec(u"update korva_fin.representante set data_alteracao_tipo_comissao = '2020-01-01', usuario_altera_tipo_comissao = 'x'"_s);
    abrePapel(Papel::Representante, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Representante&>(fm);
        // Another field is changed so that the form really has a row to write; a save without
        // changes would prove nothing about the stamp.
        type(controle(f, "edtSenhaPocket"), u"1"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(agente(id, u"usuario_altera_tipo_comissao, data_alteracao_tipo_comissao"_s), u"x:2020-01-01 00:00:00"_s);
    EXPECT_EQ(errors, QStringList{});
}

// Choosing a grouping option writes at once, and the partner and the agent it refers to must be
// committed with it. The order-number block is limited to one row, which the form enforces by
// disabling its add button while the block exists.
TEST_F(RepresentanteTest, GroupingCommitsThePendingPartnerAndTheAgentHasOneOrderNumberBlock)
{
    // Filled inside the script and used after the form has closed, so it lives outside and the
    // script captures it by reference.
    qint64 agenteCodigo = 0;
    const qint64 id = novoAgente([&](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        clickOption(f.rgAgrupamento, 1); // "Varejo"
        agenteCodigo = f.CodigoRepresentante();
        // A separate connection reads only committed rows. The join goes through agent and
        // partner, so a row comes back only if all three have been committed.
        auto outra = db.connect();
        // count(*) over () puts the number of rows beside the value: "1:1" is grouping 1 in a
        // single row. After the second choice the same form of query must give "0:1", which shows
        // an update and not a second row.
        EXPECT_EQ(outra->scalar(u"select concat_ws(':', a.tipo_agrupamento, count(*) over ()) from korva_ven.agrupamento_agente a"
                                " join korva_fin.representante r using (codigo_representante) join korva_ven.entidade e"
                                " using (id_entidade) where e.nome = 'FRIGORÍFICO PANTANAL LTDA'"_s).toString(),
                  u"1:1"_s);
        clickOption(f.rgAgrupamento, 0); // updates the one row
        EXPECT_TRUE(f.Numeracao.Adiciona->isEnabled());
        click(f.Numeracao.Adiciona);
        // The block is filled through its dataset and posted directly. The add button must react
        // to that post: disabled with one row, enabled again after the deletion.
        Campo(f.Numeracao.Q, "SEQUENCIAL_GRUPO").SetAsInteger(7);
        Campo(f.Numeracao.Q, "VALOR_LIMITE").SetAsFloat(1500);
        f.Numeracao.Q.Post();
        EXPECT_FALSE(f.Numeracao.Adiciona->isEnabled());
        EXPECT_EQ(linha(u"select concat_ws(':', count(*), max(sequencial_grupo)) from korva_ven.pedido_controle_numero"_s), u"1:7"_s);
        dialogs.push(ui::IDYES);
        click(f.Numeracao.Exclui);
        EXPECT_TRUE(f.Numeracao.Adiciona->isEnabled());
        EXPECT_EQ(linha(u"select count(*) from korva_ven.pedido_controle_numero"_s), u"0"_s);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws(':', tipo_agrupamento, count(*) over ()) from korva_ven.agrupamento_agente"
                    " where codigo_representante = $1"_s, {agenteCodigo}),
              u"0:1"_s);
    (void)id;
}

// "Todas" must add only what the agent lacks, so pressing it twice gives the same counts as
// pressing it once. The detail dialogs must hold to the same rule and refuse a region or a line
// that the agent already has.
TEST_F(RepresentanteTest, AddAllTwiceAddsNothingTheSecondTimeAndDuplicatesAreRefused)
{
    // Each list gets two rows, and the price tables and categories include one cancelled and one
    // inactive. A count of 2 there shows that adding all does not filter by status. Both regions
    // belong to one sector, so the sector list has one row.
    db.exec(u"insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem) values"
            " (1, 'BOV', 'B', 'BOVINOS', 'P'), (2, 'SUI', 'S', 'SUÍNOS', 'P');"
            "insert into korva_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa, cancelado) values"
            " (1, 'T1', 'ATACADO', 1, 0), (2, 'T2', 'VELHA', 1, 1);"
            "insert into korva_ven.categoria_pedido values (1, 'VENDA', 1), (2, 'BONIFICAÇÃO', 0);"
            "insert into korva_fin.setor_venda values (1, 'NORTE');"
            "insert into korva_fin.regiao_venda (sequencial_regiao_venda, nome, sequencial_setor_venda) values"
            " (1, 'CUIABÁ', 1), (2, 'SINOP', 1);"
            "update korva_ven.parametros set regiao_venda_agente = 1;"_s);
    novoAgente([this](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        // Pairs each list with its tab, because the tab has to be active before its button can be
        // clicked.
        const std::pair<ListaAgente*, ui::TabSheet*> listas[] = {
            {&f.Linhas, f.TS_Linhas}, {&f.Tabelas, f.TS_Tabelas}, {&f.Categorias, f.TS_Categoria}, {&f.Regioes, f.TS_Regioes}};
        for (auto [lista, folha] : listas) {
            f.PagePreferencias->SetActivePage(folha);
            for (int vez = 0; vez < 2; ++vez) {
                // The confirmation is answered on both passes, the second one included, although
                // that pass adds nothing.
                dialogs.push(ui::IDYES);
                click(lista->Todas);
            }
        }
        EXPECT_EQ(f.Linhas.Q.RecordCount(), 2);
        EXPECT_EQ(f.Tabelas.Q.RecordCount(), 2); // the cancelled one too
        EXPECT_EQ(f.Categorias.Q.RecordCount(), 2); // the inactive one too
        EXPECT_EQ(f.Q_Setor.RecordCount(), 1);
        EXPECT_EQ(f.Regioes.Q.RecordCount(), 2);
        // A region the agent has is refused.
        f.PagePreferencias->SetActivePage(f.TS_Regioes);
        // Region 2 came in with "Todas", so saving it again is refused and the dialog stays open.
        // It is then left through the exit button, answering No to both questions, so nothing of
        // the attempt is stored.
        ui::ModalDriver::push([this](ui::Form& d) {
            digitaSai(d, "edtSetor", u"1"_s);
            digitaSai(d, "edtRegiao", u"2"_s);
            click(static_cast<TF_Entidade2_Representante_Detalhe_Regiao&>(d).B_Grava);
            dialogs.push(ui::IDNO); // "Deseja gravar os dados?"
            dialogs.push(ui::IDNO); // then the record question
            click(static_cast<TF_Entidade2_Representante_Detalhe_Regiao&>(d).B_Sair);
        });
        click(f.Regioes.Adiciona);
        // A line the agent has is not offered again.
        f.PagePreferencias->SetActivePage(f.TS_Linhas);
        // No save is needed here: leaving the code field already looks the line up among those the
        // agent lacks and shows the message.
        ui::ModalDriver::push([this](ui::Form& d) {
            digitaSai(d, "edtLinha", u"BOV"_s);
            dialogs.push(ui::IDNO);
            dialogs.push(ui::IDNO);
            click(static_cast<TF_Entidade2_Representante_Detalhe_Linha&>(d).B_Sair);
        });
        click(f.Linhas.Adiciona);
        // Deleting a region lets the agent close without one.
        f.PagePreferencias->SetActivePage(f.TS_Regioes);
        // One region goes per pass, so two passes empty the list. Each deletion asks again and
        // needs its own answer.
        for (int i = 0; i < 2; ++i) {
            dialogs.push(ui::IDYES);
            click(f.Regioes.Exclui);
        }
        EXPECT_TRUE(f.Excluiu_Regiao_Representante);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // The filter on "já" drops the confirmations and leaves the two refusals, in the order in
    // which they came.
    EXPECT_EQ(dialogs.texts().filter(u"já"_s),
              (QStringList{u"Região de venda já cadastrada!"_s, u"Linha não cadastrada ou já vinculada ao agente!"_s}));
    // The figures are lines, price tables, categories without a default mark, and regions:
    // "2:2:2:0" after both regions have been deleted.
    EXPECT_EQ(linha(u"select concat_ws(':', (select count(*) from korva_ven.linha_representante),"
                    " (select count(*) from korva_ven.tabela_preco_representante),"
                    " (select count(*) from korva_ven.categoria_pedido_representante where \"default\" is null),"
                    " (select count(*) from korva_fin.regiao_representante))"_s),
              u"2:2:2:0"_s);
}

// Walks the customer list through its ways of adding, then excluding, reactivating and the
// permission check. Excluding does not delete the link but dates it, so the active and excluded
// views show the same table from two sides, and the final query finds all five links active again.
TEST_F(RepresentanteTest, CustomersAreAddedExcludedAndReactivatedByPermittedUsers)
{
    // The seeds give each customer one reason to be taken or left. Customer 100 was blocked and
    // released again, its last entry being D; 101 ends with B and counts as blocked. 103 lies in
    // region 3, 104 gets an excluded link of the new agent, and 105 has an excluded link of agent
    // 502.
    db.exec(u"insert into korva_fin.setor_venda values (1, 'NORTE'), (2, 'SUL');"
            "insert into korva_fin.regiao_venda (sequencial_regiao_venda, nome, sequencial_setor_venda) values"
            " (1, 'CUIABÁ', 1), (2, 'SINOP', 2), (3, 'CAMPO GRANDE', 2);"
            "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj) select 800 + g, 800 + g,"
            " 'CLIENTE ' || g, 'J', (800 + g)::text from generate_series(0, 5) g;"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, sequencial_regiao_venda) values"
            " (100, 800, 'AÇOUGUE A', 1), (101, 801, 'AÇOUGUE BLOQUEADO', 1), (102, 802, 'MERCADO C', 2),"
            " (103, 803, 'FORA', 3), (104, 804, 'JÁ EXCLUÍDO', 1), (105, 805, 'DO OUTRO', 2);"
            "insert into korva_fin.historico_bloqueio_cliente (id_historico_bloqueio, tipo, codigo_cliente) values"
            " (1, 'D', 100), (2, 'B', 100), (3, 'D', 100), (4, 'B', 101);"
            "insert into korva_fin.regiao_representante values (900, 2, 502);"
            "insert into korva_fin.cliente_representante (id_cliente_representante, codigo_cliente, codigo_representante,"
            " data_exclusao) values (900, 105, 502, localtimestamp);"_s);
    novoAgente([this](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        f.PagePreferencias->SetActivePage(f.TS_Regioes);
        dialogs.push(ui::IDYES);
        click(f.Regioes.Todas); // the agent row is saved first
        const qint64 codigo = f.CodigoRepresentante();
        // This waits until the form has saved the agent, because the link needs his code. Removing
        // region 3 puts customer 103 outside his regions, and link 901 makes 104 a customer
        // already excluded for him.
        sessionExec(u"delete from korva_fin.regiao_representante where sequencial_regiao_venda = 3 and codigo_representante = %1;"
                     "insert into korva_fin.cliente_representante (id_cliente_representante, codigo_cliente, codigo_representante,"
                     " data_exclusao, usuario_exclusao) values (901, 104, %1, localtimestamp, 'x')"_s.arg(codigo));
        f.PageControl1->SetActivePage(f.TS_Clientes);
        // Queues a script for the add dialog and then opens it. The option's index also selects
        // its input field; an empty value is for the option that needs none. When the dialog
        // refuses the value it stays open, so the script leaves by the exit button and the click
        // that opened it can return.
        auto adiciona = [&](int opcao, const QString& valor) {
            ui::ModalDriver::push([&, opcao, valor](ui::Form& d) {
                auto& a = static_cast<TF_Entidade2_Representante_Adiciona_Cliente&>(d);
                clickOption(a.rgOpcao, opcao);
                if (!valor.isEmpty()) {
                    type(a.edt[opcao], valor);
                    click(a.B_OK);
                    if (a.ModalResult() == ui::mrOk) return;
                    click(a.B_Sair);
                    return;
                }
                click(a.B_OK);
            });
            click(f.Clientes.Adiciona);
        };
        adiciona(2, u"502"_s); // the other agent's excluded link, in this agent's regions
        EXPECT_EQ(f.Clientes.Q.RecordCount(), 1);
        // Adds 100 and 102 to the 105 already there, which makes 3. Customer 101 is blocked, 104
        // has an excluded link and 103 is outside the regions.
        adiciona(3, {}); // "Todos": neither the blocked, nor the excluded, nor one outside the regions
        EXPECT_EQ(f.Clientes.Q.RecordCount(), 3);
        adiciona(0, u"3"_s); // a region of another agent
        EXPECT_TRUE(dialogs.texts().contains(u"Região de Venda Inválida!"_s));
        adiciona(4, u"101"_s); // one blocked customer, alone
        EXPECT_EQ(f.Clientes.Q.RecordCount(), 4);
        // Marking all and then inverting must leave no row marked; the loop adds up the flags to
        // confirm it.
        click(f.B_MarcaTodos);
        click(f.B_InverteSelecao);
        int marcados = 0;
        for (f.Clientes.Q.First(); !f.Clientes.Q.Eof(); f.Clientes.Q.Next()) marcados += int(Campo(f.Clientes.Q, "SELECAO").AsInteger());
        EXPECT_EQ(marcados, 0);
        ASSERT_TRUE(f.Clientes.Q.Locate(u"CODIGO_CLIENTE"_s, 100));
        // Only the marked row is excluded: the flag is set on customer 100 alone, and the active
        // list falls from 4 to 3.
        f.Clientes.Q.Edit();
        Campo(f.Clientes.Q, "SELECAO").SetAsInteger(1);
        f.Clientes.Q.Post();
        dialogs.push(ui::IDYES);
        click(f.Clientes.Exclui);
        EXPECT_EQ(f.Clientes.Q.RecordCount(), 3);
        // In the excluded view the same "Todas" button brings the marked customers back, and
        // adding is disabled. The 2 rows are the one just excluded and the one seeded as excluded.
        f.rbExcluido->click();
        EXPECT_EQ(f.Clientes.Q.RecordCount(), 2); // 100 and 104
        EXPECT_FALSE(f.Clientes.Adiciona->isEnabled());
        EXPECT_TRUE(f.Clientes.Todas->isEnabled());
        click(f.B_MarcaTodos);
        dialogs.push(ui::IDYES);
        click(f.Clientes.Todas);
        EXPECT_EQ(f.Clientes.Q.RecordCount(), 0);
        // An empty excluded list has nothing to bring back.
        EXPECT_FALSE(f.Clientes.Todas->isEnabled());
        // Switching views rebuilds the button states, so the check is repeated after going to the
        // active list and back: with an empty excluded list the button must remain disabled.
        f.rbAtivo->click();
        f.rbExcluido->click();
        EXPECT_FALSE(f.Clientes.Todas->isEnabled());
        // Without the right to maintain agents nothing happens.
        db.exec(u"update korva_rh.funcionario set permite_incluir_agente = 0"_s);
        // The right was withdrawn while the form was open, and the next add is already refused, so
        // the permission is not fixed when the form opens.
        f.rbAtivo->click();
        dialogs.clear();
        click(f.Clientes.Adiciona);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Usuário sem Permissão para efetuar manutenção dos Agentes de Vendas! Verificar com o"
                                               " Administrador do Sistema as permissões no cadastro de Funcionário!"_s});
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select string_agg(codigo_cliente || '/' || (data_exclusao is null), ',' order by codigo_cliente)"
                    " from korva_fin.cliente_representante where codigo_representante <> 502"_s),
              u"100/true,101/true,102/true,104/true,105/true"_s);
}

// The customers' grid shows each document punctuated however it was stored
// (letters too); a foreign customer's as it is.
TEST_F(RepresentanteTest, TheCustomersDocumentsAreShownPunctuatedHoweverTheyWereStored)
{
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj) select 810 + g, 810 + g,"
            " 'CLIENTE ' || g, 'J', (810 + g)::text from generate_series(0, 3) g;"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, tipo_pessoa, cgc) values"
            " (110, 810, 'LETRAS', 'J', '12ABC34501DE35'), (111, 811, 'PONTUADA', 'J', '11.222.333/0001-81'),"
            " (112, 812, 'PESSOA', 'F', '52998224725'), (113, 813, 'EXTERIOR', 'E', '52998224725')"_s);
    novoAgente([this](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        f.PagePreferencias->SetActivePage(f.TS_Regioes);
        dialogs.push(ui::IDYES);
        click(f.Regioes.Todas); // the agent row is saved first
        // Links 910 to 913 tie customers 110 to 113 to the agent. They can be inserted only now,
        // because his code exists only after the list button has saved him.
        sessionExec(u"insert into korva_fin.cliente_representante (id_cliente_representante, codigo_cliente, codigo_representante)"
                     " select 910 + g, 110 + g, %1 from generate_series(0, 3) g"_s.arg(f.CodigoRepresentante()));
        f.PageControl1->SetActivePage(f.TS_Clientes);
        f.rbAtivo->click();
        QAbstractItemModel* m = f.Clientes.Grid->model();
        // The cells are read below by position, so column 2 is first confirmed to be the document;
        // a changed column order stops here with a clear reason.
        ASSERT_EQ(f.Clientes.Grid->Columns().value(2).FieldName, u"CGC"_s);
        QStringList mostrados;
        // Joins each customer's code to its displayed text, so that sorting gives a fixed order
        // whatever order the grid uses.
        for (int i = 0; i < m->rowCount(); ++i) mostrados << m->index(i, 1).data().toString() + u"="_s + m->index(i, 2).data().toString();
        mostrados.sort();
        EXPECT_EQ(mostrados, (QStringList{u"110=12.ABC.345/01DE-35"_s, u"111=11.222.333/0001-81"_s, u"112=529.982.247-25"_s,
                                          u"113=52998224725"_s}));
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

// Closing is refused unless each company's percentages add up to 100. A refusal leaves the form
// open for the next case, so the accepted case has to stand last: it is the one that closes the
// form and ends the modal loop.
TEST_F(RepresentanteTest, CriteriaMustTotalOneHundredPerCompanyToClose)
{
    db.exec(u"insert into korva_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao) values (1, 'DP', 'DUPLICATA')"_s);
    struct Caso {
        QString linhas; // company:percentage,...
        QString mensagem;
    };
    const QString menor = u"O Percentual Pagamento não pode ser menor que 100%"_s;
    const QString maior = u"O Percentual Pagamento não pode ser maior que 100%"_s;
    // 60 is too little, and 60 + 50 = 110 is too much. In the third case company 1 reaches 100 but
    // company 2 has only 90, so the totals are kept per company. 33.33 + 33.33 + 33.34 is exactly
    // 100.00 and passes.
    const Caso casos[] = {{u"1:60"_s, menor}, {u"1:60,1:50"_s, maior}, {u"1:100,2:90"_s, menor}, {u"1:33.33,1:33.33,1:33.34"_s, {}}};
    novoAgente([&](TF_Entidade2_Representante& f) {
        f.VinculaPapelEntidade();
        const qint64 codigo = f.CodigoRepresentante();
        const qint64 entidade = Campo(f.Q_Papel, "ID_ENTIDADE").AsInteger();
        // The counter runs on across the cases, so the eight inserted rows get keys 1 to 8 and no
        // key is used again, even though each case first empties the table.
        int n = 0;
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.linhas.toStdString());
            sessionExec(u"delete from korva_fin.criterio_pagamento_comissao"_s);
            // Each entry is "company:percentage": the part after the colon fills the percentage
            // and the part before it the company, which is the last value of the row.
            for (const QString& l : c.linhas.split(u','))
                sessionExec(u"insert into korva_fin.criterio_pagamento_comissao values (%1, %2, 1, %3, %4, %5)"_s.arg(++n).arg(codigo)
                            .arg(l.section(u':', 1)).arg(entidade).arg(l.section(u':', 0, 0)));
            // The rows were inserted without going through the form's dataset, so the lists are
            // opened again before closing; otherwise the check would work on the rows of the
            // previous case.
            f.AbreListas();
            dialogs.clear();
            click(f.B_Sair);
            EXPECT_EQ(dialogs.texts(), c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem});
        }
    });
    EXPECT_EQ(errors, QStringList{});
}

// Entity 1 is not registered as a supplier and entity 900 is, so the first of two otherwise equal
// dialogs is refused and the second stored. The stored criterion is then opened to see that its
// codes are resolved to names.
TEST_F(RepresentanteTest, ACriterionNeedsAPartnerThatIsASupplier)
{
    db.exec(u"insert into korva_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao) values (1, 'DP', 'DUPLICATA');"
            "insert into korva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social) values (900, 900, 'COMPRADOR')"_s);
    novoAgente([this](TF_Entidade2_Representante& f) {
        f.PageComissoes->SetActivePage(f.TS_PagamentoComissao);
        for (const QString& entidade : {u"1"_s, u"900"_s}) {
            ui::ModalDriver::push([this, entidade](ui::Form& d) {
                auto& c = static_cast<TF_CriterioPagamentoComissao&>(d);
                digitaSai(c, "edtEspecie", u"DP"_s);
                type(controle(c, "edtPercentual"), u"100"_s);
                digitaSai(c, "edtEntidade", entidade);
                digitaSai(c, "edtEmpresa", u"1"_s);
                click(c.B_Grava);
                // Only the refused attempt is still open at this point. It is left with No, so the
                // list holds the single criterion for 900 and the total reads 100,00.
                if (c.ModalResult() != ui::mrOk) {
                    dialogs.push(ui::IDNO);
                    c.B_Sair->Click();
                }
            });
            click(f.Criterios.Adiciona);
        }
        EXPECT_EQ(f.Criterios.Q.RecordCount(), 1);
        EXPECT_EQ(f.lblPercentualTotal->text(), u"100,00"_s);
        // Opened on the stored criterion, the dialog names its species, partner and company.
        QStringList nomes;
        // The labels are collected while the dialog is open and compared after it has closed.
        // Partner and company are compared with the names in the grid row, which the dialog has to
        // find by itself from the stored codes.
        ui::ModalDriver::push([&](ui::Form& d) {
            for (const char* l : {"lbl_desc_edtEspecie", "lbl_desc_edtEntidade", "lbl_desc_edtEmpresa"})
                nomes << qobject_cast<QLabel*>(controle(d, l))->text();
            click(static_cast<TF_CriterioPagamentoComissao&>(d).B_Sair);
        });
        click(f.Criterios.Modifica);
        EXPECT_EQ(nomes, (QStringList{u"DUPLICATA"_s, Campo(f.Criterios.Q, "NOME").AsString(), Campo(f.Criterios.Q, "EMPRESA").AsString()}));
        // Two of the expected names come from the grid, so empty text on both sides would compare
        // equal; this line excludes that.
        EXPECT_FALSE(nomes.contains(QString()));
        fechaSalvo(f);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_TRUE(dialogs.texts().contains(u"Entidade não cadastrada como Fornecedor!"_s));
    EXPECT_EQ(linha(u"select concat_ws(':', count(*), max(id_entidade), max(percentual_pagamento)) from"
                    " korva_fin.criterio_pagamento_comissao"_s),
              u"1:900:100.00"_s);
}

// A criterion of 50 percent would hold back an ordinary close, as the scenario on totals shows.
// Opened for viewing, the form must close on the first click without any dialog, and its save and
// add buttons must be disabled.
TEST_F(RepresentanteTest, AViewOnlyOpeningChangesNothingAndClosesWhateverItsCriteria)
{
    novoAgente([this](TF_Entidade2_Representante& f) {
        click(f.B_Grava);
    });
    // The seeded agents have no partner, so among the rows with an id_entidade the highest code is
    // that of the agent just created.
    const qint64 codigo = linha(u"select max(codigo_representante) from korva_fin.representante where id_entidade is not null"_s)
                              .toLongLong();
    db.exec(u"insert into korva_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao) values (1, 'DP', 'D');"
            "insert into korva_fin.criterio_pagamento_comissao select 1, %1, 1, 50, id_entidade, 1 from korva_fin.representante"
            " where codigo_representante = %1"_s.arg(codigo));
    // The form is created directly, without the hub, and its owner is null, so the guard on the
    // next line frees it at the end of the scope. The view-only flag is set before ShowModal, and
    // the modal script is queued before it as well.
    auto* f = ui::Form::Create<TF_Entidade2_Representante>(nullptr);
    ui::FreeAtExit libera(f);
    f->SomenteLeitura = true;
    ui::ModalDriver::push([this](ui::Form& fm) {
        auto& a = static_cast<TF_Entidade2_Representante&>(fm);
        EXPECT_TRUE(qobject_cast<ui::DBEdit*>(controle(a, "edtSenhaPocket"))->ReadOnly());
        EXPECT_FALSE(a.B_Grava->isEnabled());
        EXPECT_TRUE(a.B_Sair->isEnabled());
        a.PageControl1->SetActivePage(a.TS_Clientes);
        EXPECT_FALSE(a.Clientes.Adiciona->isEnabled());
        // Saving is checked again after the page change, because activating a page refreshes the
        // buttons and must not enable them again.
        EXPECT_FALSE(a.B_Grava->isEnabled());
        click(a.B_Sair);
    });
    f->ShowModal();
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(errors, QStringList{});
}

// Payment conditions and quotas are added through a search. "Todas" twice gives 2 rows each time,
// one deletion leaves 1, and the search must then offer exactly the row that was removed. The
// final query reads both lists complete again.
TEST_F(RepresentanteTest, SearchedListsAddWhatTheAgentLacksDeleteAndAddAllOnce)
{
    db.exec(u"update korva_fis.empresa set ramo_atividade = 'OUTR' where codigo_empresa = 1;"
            "insert into korva_ven.condicao_pagamento values (1, '30', 'TRINTA DIAS'), (2, '3060', 'TRINTA E SESSENTA');"
            "insert into korva_ven.parcela_condicao (sequencial_condicao_pagamento, dias) values (2, 30), (2, 60);"
            "insert into korva_ven.cota_venda (id_cota_venda, codigo_cota, descricao, especie, volume_geral) values"
            " (7, 70, 'COTA BOI', 'QT', 0), (8, 80, 'COTA GERAL', 'VL', 1);"_s);
    novoAgente([this](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        // The quota tab is not shown in every setting, so its visibility is asserted before the
        // loop activates it and clicks its buttons.
        ASSERT_TRUE(f.PagePreferencias->TabVisible(f.TS_Cotas));
        const std::pair<ListaAgente*, ui::TabSheet*> listas[] = {{&f.Condicoes, f.TS_Condicoes}, {&f.Cotas, f.TS_Cotas}};
        for (auto [lista, folha] : listas) {
            f.PagePreferencias->SetActivePage(folha);
            for (int vez = 0; vez < 2; ++vez) {
                dialogs.push(ui::IDYES);
                click(lista->Todas);
                EXPECT_EQ(lista->Q.RecordCount(), 2);
            }
            // The first row goes, and is the only one the search offers again.
            dialogs.push(ui::IDYES);
            click(lista->Exclui);
            EXPECT_EQ(lista->Q.RecordCount(), 1);
        }
        QStringList oferecidas;
        // The script notes every code offered before choosing one. It is queued ahead of the click
        // on "Adiciona", which opens the search and returns once it has closed.
        ui::ModalDriver::push([&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) oferecidas << pesquisa.Query.Fields(0).AsString();
            ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, u"30"_s));
            pesquisa.B_OK->Click();
        });
        f.PagePreferencias->SetActivePage(f.TS_Condicoes);
        click(f.Condicoes.Adiciona);
        EXPECT_EQ(oferecidas, QStringList{u"30"_s});
        f.PagePreferencias->SetActivePage(f.TS_Cotas);
        // Queues the choice of the row whose Sequencial is 7, the quota deleted in the loop, and
        // the click that follows brings the list back to 2.
        escolheOperador(u"Sequencial"_s, 7);
        click(f.Cotas.Adiciona);
        EXPECT_EQ(f.Cotas.Q.RecordCount(), 2);
        // Quota 8 is seeded with species VL and general volume 1. The two displayed descriptions
        // are joined without a separator, which gives "Valor VendidoSim".
        ASSERT_TRUE(f.Cotas.Q.Locate(u"ID_COTA_VENDA"_s, 8));
        EXPECT_EQ(Campo(f.Cotas.Q, "DESCRICAO_ESPECIE").AsString() + Campo(f.Cotas.Q, "DESCRICAO_VOLUME").AsString(),
                  u"Valor VendidoSim"_s);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // Written in the hub's transaction, which the hub commits after the form.
    EXPECT_EQ(linha(u"select concat_ws(':', (select string_agg(c.codigo_condicao_pagamento, ',' order by c.codigo_condicao_pagamento)"
                    " from korva_ven.condicao_pagamento_repres r join korva_ven.condicao_pagamento c using (sequencial_condicao_pagamento)),"
                    " (select string_agg(id_cota_venda::text, ',' order by id_cota_venda) from korva_ven.cota_venda_representante))"_s),
              u"30,3060:7,8"_s);
}

// Five steps on one list: a new species, the same one again, an unknown code, a change to the
// stored row, and the addition of all the rest. The change keeps the species' own code, so the
// check for repetition must leave out the row being edited.
TEST_F(RepresentanteTest, TheSpeciesDialogKeepsTheMinimumOrderAndRefusesAnUnknownOrRepeatedSpecies)
{
    db.exec(u"insert into korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) values (1, 'BOLETO', 'CO'),"
            " (2, 'CHEQUE', 'CH'), (3, 'DINHEIRO', 'DI')"_s);
    novoAgente([this](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        f.PagePreferencias->SetActivePage(f.TS_Especies);
        // A null argument leaves its field untouched, which is how the change edits only the
        // minimum. sai is true where the save is refused: the dialog is then still open and has to
        // be left with No, or the click on the button would not return.
        auto dialogo = [&](ui::SpeedButton* botao, const QString& codigo, const QString& minimo, bool sai) {
            ui::ModalDriver::push([=, this](ui::Form& d) {
                auto& e = static_cast<TF_Entidade2_Representante_Detalhe_Especie_Cobranca&>(d);
                if (!codigo.isNull()) digitaSai(e, "edtEspecie", codigo);
                if (!minimo.isNull()) type(controle(e, "edtPedidoMinimo"), minimo);
                click(e.B_Grava);
                if (!sai) return;
                dialogs.push(ui::IDNO);
                click(e.B_Sair);
            });
            click(botao);
        };
        dialogo(f.Especies.Adiciona, u"2"_s, u"250,00"_s, false);
        dialogo(f.Especies.Adiciona, u"2"_s, u"10,00"_s, true); // the agent has it
        dialogo(f.Especies.Adiciona, u"9"_s, {}, true);
        ASSERT_EQ(f.Especies.Q.RecordCount(), 1);
        EXPECT_EQ(Campo(f.Especies.Q, "DESCRICAO_TIPO").AsString(), u"CHEQUE PRÉ"_s);
        dialogo(f.Especies.Modifica, {}, u"300,00"_s, false); // its own species is no repetition
        // Adding all brings in species 1 and 3 with a minimum of 1.00 and leaves species 2 alone,
        // so its 300.00 is still there in "1/1.00,2/300.00,3/1.00".
        dialogs.push(ui::IDYES);
        click(f.Especies.Todas);
        EXPECT_EQ(f.Especies.Q.RecordCount(), 3);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts().filter(u"Espécie"_s),
              (QStringList{u"Espécie pagamento já cadastrada!"_s, u"Espécie Cobrança não Cadastrada !"_s,
                           u"Espécie Cobrança não Cadastrada !"_s})); // on leaving, and again as the save leaves the field
    EXPECT_EQ(linha(u"select string_agg(id_especie_cobranca || '/' || pedido_minimo, ',' order by id_especie_cobranca)"
                    " from korva_fin.especie_cobranca_repres"_s),
              u"1/1.00,2/300.00,3/1.00"_s);
}

// Three dialogs are covered here: the team's sellers, the substitutes and the order categories.
// The last two must commit on their own save, so they are read through a second connection while
// the agent form is still open.
TEST_F(RepresentanteTest, TeamSubstitutesAndCategoriesThroughTheirDialogs)
{
    db.exec(u"update korva_fis.empresa set ramo_atividade = 'AGRI' where codigo_empresa = 1;"
            "insert into korva_ven.categoria_pedido values (1, 'VENDA', 1), (2, 'BONIFICAÇÃO', 0);"
            "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj) values"
            " (503, 503, 'SUPLENTE OESTE', 'F', '503');"
            "insert into korva_fin.representante (codigo_representante, razao_social, tipo_agente, id_entidade, fone, nome_fantasia)"
            " values (503, 'SUPLENTE OESTE', 'P', 503, '65 3333-0000', 'OESTE');"
            "update korva_fin.representante set nome_fantasia = 'SUL' where codigo_representante = 501"_s);
    // Opened outside the script and kept for all the checks. It sees only what the dialogs have
    // committed, not what the form's own transaction still holds.
    auto outra = db.connect();
    novoAgente([&](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Equipe);
        escolheOperador(u"Código"_s, 501);
        click(f.Vendedores.Adiciona);
        ASSERT_EQ(f.Vendedores.Q.RecordCount(), 1);
        // Agent 501 has a company name and a trade name; the seller list must show the trade name,
        // which the seeds set to SUL.
        EXPECT_EQ(Campo(f.Vendedores.Q, "NOME VENDEDOR").AsString(), u"SUL"_s);
        dialogs.push(ui::IDYES);
        click(f.Vendedores.Exclui);
        EXPECT_TRUE(f.Vendedores.Q.IsEmpty());
        EXPECT_EQ(dialogs.texts().last(), u"Deseja excluir este registro?"_s);

        // A substitute must be an agent of type "P"; the dialog's save commits.
        f.PageControl1->SetActivePage(f.TS_Suplente);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& s = static_cast<TF_Entidade2_Representante_Detalhe_Suplente&>(d);
            // Agent 501 exists but has type V, so the code is refused and the focus stays on the
            // field. Agent 503 has type P; he is accepted and his phone appears.
            digitaSai(s, "edtSuplente", u"501"_s);
            EXPECT_TRUE(controle(s, "edtSuplente")->hasFocus());
            digitaSai(s, "edtSuplente", u"503"_s);
            EXPECT_EQ(qobject_cast<QLabel*>(controle(s, "lblFone"))->text(), u"65 3333-0000"_s);
            type(controle(s, "edtDataInicial"), u"01/02/2026"_s);
            type(controle(s, "edtDataFinal"), u"28/02/2026"_s);
            click(s.B_Grava);
        });
        click(f.Suplentes.Adiciona);
        EXPECT_EQ(outra->scalar(u"select concat_ws(':', s.codigo_suplente, to_char(s.data_inicial, 'YYYY-MM-DD'), to_char(s.data_final, 'YYYY-MM-DD'))"
                                " from korva_fin.suplente s"_s).toString(),
                  u"503:2026-02-01:2026-02-28"_s);
        ASSERT_EQ(f.Suplentes.Q.RecordCount(), 1);
        dialogs.push(ui::IDYES);
        // The deletion must be committed as well: the other connection has to count 0 while the
        // agent form is still open.
        click(f.Suplentes.Exclui);
        EXPECT_EQ(outra->scalar(u"select count(*) from korva_fin.suplente"_s).toString(), u"0"_s);

        // An inactive category shows no name and is refused; the default one commits.
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        f.PagePreferencias->SetActivePage(f.TS_Categoria);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& c = static_cast<TF_Entidade2_RepresentanteCateg&>(d);
            // Category 2 is seeded inactive. Its name stays empty and the save is refused with the
            // dialog still open, so the same dialog can go on with category 1.
            digitaSai(c, "dbSequencialCateg", u"2"_s);
            EXPECT_EQ(qobject_cast<QLabel*>(controle(c, "lblDescricaoCategoria"))->text(), QString());
            click(c.B_Grava);
            EXPECT_NE(c.ModalResult(), ui::mrOk);
            digitaSai(c, "dbSequencialCateg", u"1"_s);
            marca(controle(c, "cbCategoriaPadrao"));
            click(c.B_Grava);
        });
        click(f.Categorias.Adiciona);
        ASSERT_EQ(f.Categorias.Q.RecordCount(), 1);
        // The default mark is checked twice: as the text "Sim" in the list and as 1 in the
        // committed row.
        EXPECT_EQ(Campo(f.Categorias.Q, "DESCRICAO_DEFAULT").AsString(), u"Sim"_s);
        EXPECT_EQ(outra->scalar(u"select concat_ws(':', sequencial_categoria_pedido, \"default\")"
                                " from korva_ven.categoria_pedido_representante"_s).toString(),
                  u"1:1"_s);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_TRUE(dialogs.texts().contains(u"Suplente Inválido !"_s));
    EXPECT_TRUE(dialogs.texts().contains(u"Atenção! Esta categoria está desativada!"_s));
}

// Takes the lists through change and deletion, where the earlier scenarios mostly add. Each
// section leaves a known remainder, and the last query reads them together: "BOV/5.50/2.00/1|1|0"
// is the changed line, price table 1, and no payment species.
TEST_F(RepresentanteTest, ListRowsAreModifiedAndDeletedThroughTheirDialogsAndOnePriceTableIsAddedBySearch)
{
    db.exec(u"insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem) values"
            " (1, 'BOV', 'B', 'BOVINOS', 'P'), (2, 'SUI', 'S', 'SUÍNOS', 'P');"
            "insert into korva_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa, cancelado) values"
            " (1, 'T1', 'ATACADO', 1, 0), (2, 'T2', 'VELHA', 1, 1), (3, 'T3', 'VAREJO', 1, 0);"
            "insert into korva_ven.categoria_pedido values (1, 'VENDA', 1);"
            "insert into korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) values (1, 'BOLETO', 'CO');"
            "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj) values"
            " (503, 503, 'SUPLENTE OESTE', 'F', '503');"
            "insert into korva_fin.representante (codigo_representante, razao_social, tipo_agente, id_entidade)"
            " values (503, 'SUPLENTE OESTE', 'P', 503)"_s);
    auto outra = db.connect();
    auto deOutra = [&](const QString& sql) { return outra->scalar(sql).toString(); };
    novoAgente([&](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Preferencias);

        // A line's discount, increase and main flag change; its own code is not offered again.
        f.PagePreferencias->SetActivePage(f.TS_Linhas);
        dialogs.push(ui::IDYES);
        click(f.Linhas.Todas);
        // "Modifica" opens the current row. Both lines are in the list after "Todas", so BOV is
        // located first, and again after the dialog, because the list may stand on another row by
        // then.
        ASSERT_TRUE(f.Linhas.Q.Locate(u"CODIGO_LINHA"_s, u"BOV"_s));
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& l = static_cast<TF_Entidade2_Representante_Detalhe_Linha&>(d);
            // Focus is followed through QApplication::focusWidget(), which needs an active window;
            // without this call the focus checks would depend on the window system.
            QApplication::setActiveWindow(&l);
            ASSERT_EQ(QApplication::focusWidget(), controle(l, "edtLinha"));
            EXPECT_EQ(qobject_cast<QLabel*>(controle(l, "lblDescricaoLinha"))->text(), u"BOVINOS"_s);
            // Another line of the agent's is refused and the focus stays on the code...
            type(controle(l, "edtLinha"), u"SUI"_s);
            leave(controle(l, "edtLinha"));
            EXPECT_EQ(dialogs.texts().value(dialogs.texts().size() - 1), u"Linha não cadastrada ou já vinculada ao agente!"_s);
            ASSERT_EQ(QApplication::focusWidget(), controle(l, "edtLinha"));
            // ...the row's own is not: Tab leaves it for the discount.
            const qsizetype vistas = dialogs.texts().size();
            type(controle(l, "edtLinha"), u"BOV"_s);
            leave(controle(l, "edtLinha"));
            EXPECT_EQ(dialogs.texts().size(), vistas);
            ASSERT_EQ(QApplication::focusWidget(), controle(l, "edtDesconto"));
            type(controle(l, "edtDesconto"), u"5,50"_s);
            leave(controle(l, "edtDesconto"));
            type(controle(l, "edtAcrescimo"), u"2,00"_s);
            leave(controle(l, "edtAcrescimo"));
            marca(controle(l, "cbPrincipal"));
            click(l.B_Grava);
            EXPECT_EQ(l.ModalResult(), ui::mrOk);
        });
        click(f.Linhas.Modifica);
        ASSERT_TRUE(f.Linhas.Q.Locate(u"CODIGO_LINHA"_s, u"BOV"_s));
        EXPECT_EQ(Campo(f.Linhas.Q, "DESCRICAO_PRINCIPAL").AsString(), u"Sim"_s);
        EXPECT_EQ(linha(u"select concat_ws('/', desconto, acrescimo, principal) from korva_ven.linha_representante"
                        " where sequencial_linha = 1"_s),
                  u"5.50/2.00/1"_s);
        ASSERT_TRUE(f.Linhas.Q.Locate(u"CODIGO_LINHA"_s, u"SUI"_s));
        dialogs.push(ui::IDYES);
        click(f.Linhas.Exclui);
        EXPECT_EQ(f.Linhas.Q.RecordCount(), 1);

        // The search offers the tables neither cancelled nor the agent's; one chosen, one deleted.
        f.PagePreferencias->SetActivePage(f.TS_Tabelas);
        QStringList oferecidas;
        // Chooses a price table by its key and notes the numbers that were offered. The list is
        // emptied on each call, so every comparison covers one search only.
        auto escolheTabela = [&](int sequencial) {
            ui::ModalDriver::push([&, sequencial](ui::Form& p) {
                auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
                oferecidas.clear();
                for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next()) oferecidas << pesquisa.Query.Fields(1).AsString();
                ASSERT_TRUE(pesquisa.Query.Locate(u"SEQUENCIAL"_s, sequencial));
                pesquisa.B_OK->Click();
            });
            click(f.Tabelas.Adiciona);
        };
        // Table 2 is cancelled, so the first search offers T1 and T3. With T3 taken, the second
        // offers T1 alone.
        escolheTabela(3);
        EXPECT_EQ(oferecidas, (QStringList{u"T1"_s, u"T3"_s}));
        escolheTabela(1);
        EXPECT_EQ(oferecidas, QStringList{u"T1"_s});
        ASSERT_EQ(f.Tabelas.Q.RecordCount(), 2);
        ASSERT_TRUE(f.Tabelas.Q.Locate(u"NUMERO_TABELA"_s, u"T3"_s));
        dialogs.push(ui::IDYES);
        click(f.Tabelas.Exclui);
        EXPECT_EQ(f.Tabelas.Q.RecordCount(), 1);

        // Payment species: added all (twice), then deleted.
        f.PagePreferencias->SetActivePage(f.TS_Especies);
        // A single species exists, so the second pass has nothing to add and the count must still
        // be 1.
        for (int vez = 0; vez < 2; ++vez) {
            dialogs.push(ui::IDYES);
            click(f.Especies.Todas);
        }
        ASSERT_EQ(f.Especies.Q.RecordCount(), 1);
        dialogs.push(ui::IDYES);
        click(f.Especies.Exclui);
        EXPECT_TRUE(f.Especies.Q.IsEmpty());

        // Categories: an empty code is refused with its own message, a default set
        // by "Modifica" and the deletion commit; deleting from the empty list warns.
        f.PagePreferencias->SetActivePage(f.TS_Categoria);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& c = static_cast<TF_Entidade2_RepresentanteCateg&>(d);
            // Saving with no code is refused and the dialog stays open, so the same script can
            // type the code and save again.
            click(c.B_Grava);
            EXPECT_NE(c.ModalResult(), ui::mrOk);
            digitaSai(c, "dbSequencialCateg", u"1"_s);
            click(c.B_Grava);
        });
        click(f.Categorias.Adiciona);
        EXPECT_TRUE(dialogs.texts().contains(u"Categoria não informada!"_s));
        ASSERT_EQ(f.Categorias.Q.RecordCount(), 1);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& c = static_cast<TF_Entidade2_RepresentanteCateg&>(d);
            marca(controle(c, "cbCategoriaPadrao"));
            click(c.B_Grava);
        });
        click(f.Categorias.Modifica);
        EXPECT_EQ(deOutra(u"select concat_ws(':', sequencial_categoria_pedido, \"default\") from korva_ven.categoria_pedido_representante"_s),
                  u"1:1"_s);
        EXPECT_EQ(Campo(f.Categorias.Q, "DESCRICAO_DEFAULT").AsString(), u"Sim"_s);
        dialogs.push(ui::IDYES);
        click(f.Categorias.Exclui);
        EXPECT_TRUE(f.Categorias.Q.IsEmpty());
        EXPECT_EQ(deOutra(u"select count(*) from korva_ven.categoria_pedido_representante"_s), u"0"_s);
        // Earlier messages are dropped, so the comparison shows that deleting from the empty list
        // gives one warning and no confirmation.
        dialogs.clear();
        click(f.Categorias.Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Não existe nenhum registro para ser excluído!"_s});

        // A substitute's period changed by "Modifica" is committed.
        f.PageControl1->SetActivePage(f.TS_Suplente);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& s = static_cast<TF_Entidade2_Representante_Detalhe_Suplente&>(d);
            digitaSai(s, "edtSuplente", u"503"_s);
            type(controle(s, "edtDataInicial"), u"01/02/2026"_s);
            type(controle(s, "edtDataFinal"), u"28/02/2026"_s);
            click(s.B_Grava);
        });
        click(f.Suplentes.Adiciona);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& s = static_cast<TF_Entidade2_Representante_Detalhe_Suplente&>(d);
            // Only the final date is typed, so the committed row must keep its substitute and its
            // first date: 2026-02-01 with the new 2026-03-15.
            type(controle(s, "edtDataFinal"), u"15/03/2026"_s);
            click(s.B_Grava);
        });
        click(f.Suplentes.Modifica);
        EXPECT_EQ(deOutra(u"select concat_ws(':', codigo_suplente, to_char(data_inicial, 'YYYY-MM-DD'), to_char(data_final, 'YYYY-MM-DD'))"
                          " from korva_fin.suplente"_s),
                  u"503:2026-02-01:2026-03-15"_s);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws('|', (select string_agg(l.codigo_linha || '/' || r.desconto || '/' || r.acrescimo || '/' ||"
                    " coalesce(r.principal::text, '-'), ',' order by l.codigo_linha) from korva_ven.linha_representante r"
                    " join korva_ven.linha l using (sequencial_linha)),"
                    " (select string_agg(sequencial_tabela_preco::text, ',') from korva_ven.tabela_preco_representante),"
                    " (select count(*) from korva_fin.especie_cobranca_repres))"_s),
              u"BOV/5.50/2.00/1|1|0"_s);
}

// Leaving a dialog with typed data asks whether to save. After a No, the region and line dialogs
// ask a second question about the record, and a Yes there still stores the row; the species dialog
// stops after the first and discards it.
TEST_F(RepresentanteTest, AfterANoTheRegionAndLineDialogsAskTheRecordQuestionAndTheSpeciesDialogDoesNot)
{
    db.exec(u"insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem) values (1, 'BOV', 'B', 'BOVINOS', 'P');"
            "insert into korva_fin.setor_venda values (1, 'NORTE');"
            "insert into korva_fin.regiao_venda (sequencial_regiao_venda, nome, sequencial_setor_venda) values (1, 'CUIABÁ', 1);"
            "insert into korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) values (1, 'BOLETO', 'CO')"_s);
    const QString grava = u"Deseja gravar os dados?"_s, alterados = u"Dados alterados. Deseja gravar o registro?"_s;
    struct Caso {
        const char* lista;
        int segunda; // the answer to the record question, when it comes
        QStringList perguntas;
        QString gravado; // regions:lines:species another connection reads afterwards
        int naLista;
    };
    const Caso casos[] = {
        {"regiao", ui::IDNO, {grava, alterados}, u"0:0:0"_s, 0},
        {"regiao", ui::IDYES, {grava, alterados}, u"1:0:0"_s, 1},
        {"linha", ui::IDYES, {grava, alterados}, u"1:1:0"_s, 1},
        {"especie", ui::IDYES, {grava}, u"1:1:0"_s, 0},
    };
    auto outra = db.connect();
    novoAgente([&](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        for (const Caso& caso : casos) {
            SCOPED_TRACE(std::string(caso.lista) + " " + std::to_string(caso.segunda));
            const QString lista = QString::fromLatin1(caso.lista);
            // The local name linha hides the fixture's query helper of the same name for the rest
            // of this loop, so a query through the helper would need this->.
            const bool regiao = lista == u"regiao"_s, linha = lista == u"linha"_s;
            ListaAgente& l = regiao ? f.Regioes : linha ? f.Linhas : f.Especies;
            f.PagePreferencias->SetActivePage(regiao ? f.TS_Regioes : linha ? f.TS_Linhas : f.TS_Especies);
            QStringList perguntas;
            ui::ModalDriver::push([&](ui::Form& d) {
                auto& dl = static_cast<TF_Entidade2_Representante_Dialogo&>(d);
                if (regiao) {
                    digitaSai(d, "edtSetor", u"1"_s);
                    digitaSai(d, "edtRegiao", u"1"_s);
                } else {
                    digitaSai(d, linha ? "edtLinha" : "edtEspecie", linha ? u"BOV"_s : u"1"_s);
                }
                // Cleared after the typing, so that the list holds only the questions asked on
                // leaving. The two answers are taken in order: No to the first, the case's own to
                // the second.
                dialogs.clear();
                dialogs.push(ui::IDNO);
                dialogs.push(caso.segunda);
                click(dl.B_Sair);
                perguntas = dialogs.texts();
            });
            click(l.Adiciona);
            EXPECT_EQ(perguntas, caso.perguntas);
            // Read through the other connection while the agent form is open, so a Yes to the
            // record question must have committed the row and not merely written it.
            EXPECT_EQ(outra->scalar(u"select concat_ws(':', (select count(*) from korva_fin.regiao_representante), (select count(*)"
                                    " from korva_ven.linha_representante), (select count(*) from korva_fin.especie_cobranca_repres))"_s)
                          .toString(),
                      caso.gravado);
            EXPECT_EQ(l.Q.RecordCount(), caso.naLista);
        }
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

// Adds customers by region and by sector and compares the whole list of codes after each step, so
// a customer wrongly added or lost shows up by name. It then excludes one customer, checks the
// stamp, and brings him back.
TEST_F(RepresentanteTest, CustomersAreAddedByRegionAndBySectorAndAnExclusionIsStampedWithTheTimeAndTheLogin)
{
    // Sector 1 has regions 1 and 2, sector 2 has regions 3 and 4, and sector 3 only region 5,
    // which is taken from the agent below. Customer 101 is blocked, so region 1 yields only
    // customer 100.
    db.exec(u"insert into korva_fin.setor_venda values (1, 'NORTE'), (2, 'SUL'), (3, 'LESTE');"
            "insert into korva_fin.regiao_venda (sequencial_regiao_venda, nome, sequencial_setor_venda) values"
            " (1, 'CUIABÁ', 1), (2, 'SINOP', 1), (3, 'CAMPO GRANDE', 2), (4, 'DOURADOS', 2), (5, 'BARRA', 3);"
            "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj) select 800 + g, 800 + g,"
            " 'CLIENTE ' || g, 'J', (800 + g)::text from generate_series(0, 6) g;"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, sequencial_regiao_venda) values"
            " (100, 800, 'AÇOUGUE CUIABÁ', 1), (101, 801, 'BLOQUEADO CUIABÁ', 1), (102, 802, 'MERCADO SINOP', 2),"
            " (103, 803, 'MERCADO CAMPO GRANDE', 3), (104, 804, 'MERCADO DOURADOS', 4), (105, 805, 'FORA DAS REGIÕES', 5);"
            "insert into korva_fin.historico_bloqueio_cliente (id_historico_bloqueio, tipo, codigo_cliente) values (1, 'B', 101)"_s);
    novoAgente([this](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        f.PagePreferencias->SetActivePage(f.TS_Regioes);
        dialogs.push(ui::IDYES);
        click(f.Regioes.Todas);
        sessionExec(u"delete from korva_fin.regiao_representante where sequencial_regiao_venda = 5"_s);
        f.PageControl1->SetActivePage(f.TS_Clientes);
        // Returns all codes now in the list, sorted and joined, not just those added by the call.
        // A refused value leaves the dialog open, and it is then closed by the exit button.
        auto adiciona = [&](int opcao, const QString& valor) {
            ui::ModalDriver::push([&, opcao, valor](ui::Form& d) {
                auto& a = static_cast<TF_Entidade2_Representante_Adiciona_Cliente&>(d);
                clickOption(a.rgOpcao, opcao);
                type(a.edt[opcao], valor);
                click(a.B_OK);
                if (a.ModalResult() != ui::mrOk) click(a.B_Sair);
            });
            click(f.Clientes.Adiciona);
            QStringList codigos;
            for (f.Clientes.Q.First(); !f.Clientes.Q.Eof(); f.Clientes.Q.Next()) codigos << Campo(f.Clientes.Q, "CODIGO_CLIENTE").AsString();
            codigos.sort();
            return codigos.join(u',');
        };
        EXPECT_EQ(adiciona(0, u"1"_s), u"100"_s); // the region's customers but the blocked one
        EXPECT_EQ(adiciona(1, u"2"_s), u"100,103,104"_s); // the sector's regions
        // Sector 1 covers customers 100, 101 and 102. The first is already in the list and the
        // second is blocked, so only 102 is new.
        EXPECT_EQ(adiciona(1, u"1"_s), u"100,102,103,104"_s); // what the sector had that the agent lacked
        dialogs.clear();
        EXPECT_EQ(adiciona(1, u"3"_s), u"100,102,103,104"_s); // a sector of none of the agent's regions
        EXPECT_EQ(dialogs.texts(), QStringList{u"Setor de Entrega Inválido!"_s});

        // The exclusion stamp: the server's time and the login, not the application role.
        ASSERT_TRUE(f.Clientes.Q.Locate(u"CODIGO_CLIENTE"_s, 103));
        f.Clientes.Q.Edit();
        Campo(f.Clientes.Q, "SELECAO").SetAsInteger(1);
        f.Clientes.Q.Post();
        dialogs.push(ui::IDYES);
        click(f.Clientes.Exclui);
        EXPECT_EQ(f.Clientes.Q.RecordCount(), 3);
        // The filter takes rows with either stamp column filled, so a half-stamped row would
        // appear as well. The time may differ from the server's by less than 120 seconds, which
        // leaves room for a slow run.
        EXPECT_EQ(linha(u"select concat_ws(':', codigo_cliente, usuario_exclusao = pg_temp.login(),"
                        " abs(extract(epoch from data_exclusao - localtimestamp)) < 120)"
                        " from korva_fin.cliente_representante where data_exclusao is not null or usuario_exclusao is not null"_s),
                  u"103:t:t"_s);
        f.rbExcluido->click();
        // Marks the one excluded customer, and "Todas" brings him back. Both stamp columns must be
        // emptied by that, since the final count of 4 takes only links where date and user are
        // null.
        click(f.B_MarcaTodos);
        dialogs.push(ui::IDYES);
        click(f.Clientes.Todas);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente_representante where data_exclusao is null and usuario_exclusao is null"_s),
              u"4"_s);
}

// When the database refuses an insert, the dialog must stay open with the typed code still in the
// row being edited, and a second save must store that same row. A trigger causes the refusal and
// can be switched off for each table separately.
TEST_F(RepresentanteTest, ARegionLineOrSpeciesTheDatabaseRefusesStaysTypedInItsDialog)
{
    // One trigger function serves the three tables: it builds the table's full name and refuses
    // while that name is listed in recusa_teste. Deleting one name therefore opens one table only.
    // The grant is needed because the function runs with the rights of the inserting user, who
    // must be able to read the list.
    db.exec(u"insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem) values (1, 'BOV', 'B', 'BOVINOS', 'P');"
            "insert into korva_fin.setor_venda values (1, 'NORTE');"
            "insert into korva_fin.regiao_venda (sequencial_regiao_venda, nome, sequencial_setor_venda) values (1, 'CUIABÁ', 1);"
            "insert into korva_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) values (1, 'BOLETO', 'CO');"
            // The refusal is lifted by the owner's session while the agent form's transaction holds the tables.
            "create table korva_fin.recusa_teste (tabela text primary key);"
            "grant select on korva_fin.recusa_teste to korva_user;"
            "insert into korva_fin.recusa_teste values ('korva_fin.regiao_representante'), ('korva_ven.linha_representante'),"
            " ('korva_fin.especie_cobranca_repres');"
            "create function korva_fin.recusa_teste() returns trigger language plpgsql as $$"
            " begin if exists (select 1 from korva_fin.recusa_teste where tabela = tg_table_schema || '.' || tg_table_name) then"
            " raise exception 'gravação recusada pelo teste'; end if; return new; end $$;"
            "create trigger recusa_teste before insert on korva_fin.regiao_representante for each row"
            " execute function korva_fin.recusa_teste();"
            "create trigger recusa_teste before insert on korva_ven.linha_representante for each row"
            " execute function korva_fin.recusa_teste();"
            "create trigger recusa_teste before insert on korva_fin.especie_cobranca_repres for each row"
            " execute function korva_fin.recusa_teste();"_s);
    struct Caso {
        const char* lista;
        const char* tabela;
        const char* coluna; // the typed code, still in the row after the refusal
        QString valor;
    };
    const Caso casos[] = {
        {"regiao", "korva_fin.regiao_representante", "SEQUENCIAL_REGIAO_VENDA", u"1"_s},
        {"linha", "korva_ven.linha_representante", "CODIGO_LINHA", u"BOV"_s},
        {"especie", "korva_fin.especie_cobranca_repres", "ID_ESPECIE_COBRANCA", u"1"_s},
    };
    novoAgente([&](TF_Entidade2_Representante& f) {
        f.PageControl1->SetActivePage(f.TS_Preferencias);
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.lista);
            const QString lista = QString::fromLatin1(caso.lista);
            const bool regiao = lista == u"regiao"_s, linha = lista == u"linha"_s;
            ListaAgente& l = regiao ? f.Regioes : linha ? f.Linhas : f.Especies;
            f.PagePreferencias->SetActivePage(regiao ? f.TS_Regioes : linha ? f.TS_Linhas : f.TS_Especies);
            ui::ModalDriver::push([&](ui::Form& d) {
                auto& dl = static_cast<TF_Entidade2_Representante_Dialogo&>(d);
                if (regiao) {
                    digitaSai(d, "edtSetor", u"1"_s);
                    digitaSai(d, "edtRegiao", u"1"_s);
                } else {
                    digitaSai(d, linha ? "edtLinha" : "edtEspecie", caso.valor);
                }
                // The errors are emptied just before the save, so exactly one must follow. Its
                // count is asserted before the element is read, and the refusals are expected, so
                // this scenario has no closing comparison with an empty list.
                errors.clear();
                click(dl.B_Grava);
                ASSERT_EQ(errors.size(), 1);
                EXPECT_TRUE(errors[0].contains(u"gravação recusada pelo teste"_s)) << errors[0].toStdString();
                EXPECT_TRUE(d.isVisible());
                // The dataset must still be editing and hold the typed code. If the refusal had
                // cancelled the row, the second save would have nothing to write.
                EXPECT_TRUE(framework::Editando(l.Q));
                EXPECT_EQ(Campo(l.Q, caso.coluna).AsString(), caso.valor);
                // Corrected (here: the database lets it through), the same row is saved.
                db.connection().scalar(u"delete from korva_fin.recusa_teste where tabela = $1"_s, {QString::fromLatin1(caso.tabela)});
                click(dl.B_Grava);
            });
            click(l.Adiciona);
            // Written in the partner's transaction, which the agent form commits later.
            EXPECT_EQ(this->linha(u"select count(*) from %1"_s.arg(QString::fromLatin1(caso.tabela))), u"1"_s);
            EXPECT_EQ(l.Q.RecordCount(), 1);
        }
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
}

// The searches of the five assignment dialogs open the dialog, column and
// operator (or the word search and returned column) their fields name.
TEST_F(RepresentanteTest, EachAssignmentDialogsSearchOpensOnItsDialogColumnAndOperator)
{
    struct Caso {
        // List and tab are held as pointers to members, because the table of cases is built before
        // any form exists; they are applied to the open form with f.*.
        ListaAgente TF_Entidade2_Representante::*lista;
        ui::TabSheet* TF_Entidade2_Representante::*folha;
        const char* campo;
        QString dialogo;
        int coluna;
        QString operador;
        bool porPalavra;
        int resultado;
    };
    const QString um = u"F_PesquisaGlobal"_s, dois = u"F_PesquisaGlobal2"_s, cinco = u"F_PesquisaGlobal5"_s;
    using R = TF_Entidade2_Representante;
    const Caso casos[] = {
        {&R::Regioes, &R::TS_Regioes, "edtSetor", um, 0, {}, false, 2},
        {&R::Regioes, &R::TS_Regioes, "edtRegiao", um, 0, {}, false, 2},
        {&R::Linhas, &R::TS_Linhas, "edtLinha", dois, 1, u"Contendo"_s, false, 0},
        {&R::Especies, &R::TS_Especies, "edtEspecie", dois, 2, u"Contendo"_s, false, 0},
        {&R::Suplentes, &R::TS_Suplente, "edtSuplente", um, 0, {}, true, 1},
        {&R::Categorias, &R::TS_Categoria, "dbSequencialCateg", cinco, 2, u"Contendo"_s, false, 0},
    };
    novoAgente([&](TF_Entidade2_Representante& f) {
        for (const Caso& k : casos) {
            SCOPED_TRACE(k.campo);
            // The substitutes have a main page of their own, while the other lists sit on tabs
            // inside the preferences page, so only those need a second page change.
            f.PageControl1->SetActivePage(k.lista == &R::Suplentes ? f.TS_Suplente : f.TS_Preferencias);
            if (k.lista != &R::Suplentes) f.PagePreferencias->SetActivePage(f.*k.folha);
            ui::ModalDriver::push([&](ui::Form& d) {
                QApplication::setActiveWindow(&d);
                auto* e = d.findChild<QWidget*>(QString::fromLatin1(k.campo));
                ASSERT_TRUE(e);
                // The search helper is looked for only among the field's direct children, so one
                // that belongs to a deeper widget cannot be taken by mistake.
                auto* campo = e->findChild<framework::CampoCodificado*>(QString(), Qt::FindDirectChildrenOnly);
                ASSERT_TRUE(campo);
                // The helper receives the click as a callback and returns what it saw of the
                // search, so the comparisons run after the search and before the dialog is left.
                const PesquisaAberta vista = pesquisaAberta([&] { click(campo->Botao); });
                EXPECT_EQ(vista.dialogo, k.dialogo);
                EXPECT_EQ(vista.coluna, k.coluna);
                EXPECT_EQ(vista.operador, k.operador);
                EXPECT_EQ(vista.porPalavra, k.porPalavra);
                EXPECT_EQ(vista.resultado, k.resultado);
                dialogs.push(ui::IDNO); // "Deseja gravar os dados?"
                dialogs.push(ui::IDNO); // then the record question
                click(dynamic_cast<framework::TF_DetailGridBase&>(d).B_Sair);
            });
            click((f.*k.lista).Adiciona);
            // Messages of one dialog are dropped before the next case begins.
            dialogs.clear();
        }
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    // The assertions on widgets run inside modal scripts, so the driver's own list of failures is
    // compared at the end as well.
    EXPECT_EQ(ui::ModalDriver::failures(), QStringList{});
}
