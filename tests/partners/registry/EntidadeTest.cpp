// The partner hub and its role frame through the controls on a real database.
#include "platform/db/UpdateSQL.h"
#include "partners/registry/Entidade2.h"
#include "platform/db/Database.h"
#include "purchasing/CompraDireta.h"

#include <QElapsedTimer>
#include "tests/partners/registry/PartnersFixture.h"
#include "tests/support/StandInServer.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Drives the partner hub through its buttons, fields and role frames on a live database, then
// compares the stored rows, the dialogs and the errors. A test seeds rows through db, opens the
// hub empty or on a stored id, and queues a dialog answer before the click that raises the
// question. Role forms are modal, so the work done in one is handed to abrePapel as a callback. db
// shares the hub's session and sees its uncommitted rows, while db.connect() gives a second
// session that sees them after the commit. dialogs and errors pile up from step to step, so they
// are cleared where an exact list is compared later.
class EntidadeTest : public PartnersFixture {};

// Select list for entidade(). Values that change from run to run (the id, the login, today's date)
// are compared in SQL and come out as "t", so the expected text can be a constant. The order here
// is the order of the colon-separated fields in that text.
const QString kIdentidade = u"codigo_entidade = id_entidade, nome, fantasia, endereco, numero, bairro, cidade, cep, uf, e_mail,"
                             " tipo_entidade, cpf_cnpj, rg_inscricao, aprovacao, usuario = pg_temp.login(),"
                             " data_cadastro = current_date, regime_especial, documento_temporario, id_pais, simples_nacional,"
                             " nao_contribuinte_icms, parte_relacionada, ativa, senha_email_remetente is null"_s;

} // namespace

TEST_F(EntidadeTest, ANewLegalPersonIsSavedWithItsRoleAndOneLinkAfterTwoSaves)
{
    auto* h = hub();
    pessoaJuridica();
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // Read from the dataset before the role form opens, because the queries below find the
    // partner, its role row and its link by this key.
    const qint64 id = Campo(h->qryEntidade, "ID_ENTIDADE").AsInteger();
    abrePapel(Papel::Fornecedor, [](ui::Form& f) {
        auto& p = static_cast<TF_Teste_Fornecedor&>(f);
        // Nothing was typed in the role form yet: the name must have come over from the hub's
        // partner.
        EXPECT_EQ(Campo(p.Q_Papel, "RAZAO_SOCIAL").AsString(), u"FRIGORÍFICO PANTANAL LTDA"_s);
        type(p.Vendedor, u"JOANA"_s);
        click(p.B_Grava);
        // B_Grava has already stored the row, so leaving raises no question. That is why no answer
        // is queued and dialogs must still be empty afterwards.
        click(p.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // Committed: another session sees it.
    EXPECT_EQ(entidade(id, kIdentidade),
              u"t:FRIGORÍFICO PANTANAL LTDA:PANTANAL:AVENIDA GETÚLIO VARGAS:1200:CENTRO:CUIABÁ:78005-000:MT:"
              "compras@pantanal.com.br:J:11.222.333/0001-81:133456789:S:t:t:0:0:1:0:0:0:1:t"_s);
    // The supplier's code must equal the partner's id, and its name, number, registration and city
    // are the hub's values. Only JOANA was typed in the role form.
    EXPECT_EQ(linha(u"select concat_ws(':', codigo_fornecedor = $1, razao_social, cgc, inscricao_estadual, cidade, uf,"
                    " nome_vendedor) from korva_mat.fornecedor where id_entidade = $1"_s, {id}),
              u"t:FRIGORÍFICO PANTANAL LTDA:11.222.333/0001-81:133456789:CUIABÁ:MT:JOANA"_s);
    EXPECT_TRUE(h->cbPapel[size_t(Papel::Fornecedor)]->isChecked());

    // Second pass over the same role: the form now opens on the stored supplier row, and its save
    // has to update that row and reuse the link.
    abrePapel(Papel::Fornecedor, [](ui::Form& f) {
        auto& p = static_cast<TF_Teste_Fornecedor&>(f);
        type(p.Vendedor, u"MARIA"_s);
        click(p.B_Grava);
        click(p.B_Sair);
    });
    // Count and role type in one text: "1:13" is one link of type 13, the supplier's. A second
    // save that inserted another link would give "2:13".
    EXPECT_EQ(linha(u"select count(*) || ':' || min(r.id_tipo_entidade) from korva_ven.relacionamento_entidade r"
                    " where r.id_entidade = $1"_s, {id}),
              u"1:13"_s);
    EXPECT_EQ(linha(u"select nome_vendedor from korva_mat.fornecedor where id_entidade = $1"_s, {id}), u"MARIA"_s);
    EXPECT_EQ(errors, QStringList{});
    // Back from the role form the partner keeps its role chosen; a new partner starts with none.
    EXPECT_TRUE(h->rbPapel[size_t(Papel::Fornecedor)]->isChecked());
    EXPECT_TRUE(h->bbEditTipoEntidade->isEnabled());
    click(h->B_Novo);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(h->qryEntidade.State(), platform::db::DataSetState::Insert);
    for (ui::RadioButton* rb : h->rbPapel) EXPECT_FALSE(rb->isChecked()) << rb->objectName().toStdString();
    // The edit button follows the chosen role: with no radio button checked there is no role form
    // for it to open.
    EXPECT_FALSE(h->bbEditTipoEntidade->isEnabled());
}

TEST_F(EntidadeTest, TextTypedInTheLastFieldCountsWhenTheRoleFormCloses)
{
    // The typed text is still only in the edit when "&Sair" is clicked: a new
    // row must not be dropped as untouched, and "Yes" writes what was typed.
    auto* h = hub();
    pessoaJuridica();
    const qint64 id = Campo(h->qryEntidade, "ID_ENTIDADE").AsInteger();
    abrePapel(Papel::Fornecedor, [this](ui::Form& f) {
        auto& p = static_cast<TF_Teste_Fornecedor&>(f);
        type(p.Vendedor, u"JOANA"_s);
        // The answer goes in first, since the question is raised and answered inside the click on
        // B_Sair.
        dialogs.push(ui::IDYES);
        click(p.B_Sair);
        // Checked inside the callback, so it is the click itself that closes the form and not the
        // clean-up after abrePapel.
        EXPECT_FALSE(p.isVisible());
    });
    EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja gravar os dados?"_s});
    EXPECT_EQ(linha(u"select nome_vendedor from korva_mat.fornecedor where id_entidade = $1"_s, {id}), u"JOANA"_s);
    // On a stored row, "No" keeps what was stored.
    dialogs.clear();
    abrePapel(Papel::Fornecedor, [this](ui::Form& f) {
        auto& p = static_cast<TF_Teste_Fornecedor&>(f);
        type(p.Vendedor, u"MARIA"_s);
        dialogs.push(ui::IDNO);
        click(p.B_Sair);
    });
    EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja gravar os dados?"_s});
    EXPECT_EQ(linha(u"select nome_vendedor from korva_mat.fornecedor where id_entidade = $1"_s, {id}), u"JOANA"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(EntidadeTest, AFailingCommitRollsBackTheRoleAndThePartner)
{
    // The trigger is a deferred constraint trigger, so the insert into fornecedor succeeds and the
    // exception comes up at the commit. An ordinary trigger would fail the insert and test the
    // save instead of the commit.
    db.exec(u"create function pg_temp.recusa() returns trigger language plpgsql as $$"
            " begin raise exception 'fornecedor recusado na confirmação'; end $$;"
            "create constraint trigger recusa_no_commit after insert on korva_mat.fornecedor"
            " deferrable initially deferred for each row execute function pg_temp.recusa();"_s);
    auto* h = hub();
    pessoaJuridica();
    const qint64 id = Campo(h->qryEntidade, "ID_ENTIDADE").AsInteger();
    // Drops whatever filling in the partner may have shown, so the list compared below holds just
    // the failed commit's message.
    dialogs.clear();
    abrePapel(Papel::Fornecedor, [](ui::Form& f) {
        auto& p = static_cast<TF_Teste_Fornecedor&>(f);
        click(p.B_Grava);
        click(p.B_Sair);
    });
    EXPECT_EQ(dialogs.texts(), QStringList{u"Problemas ao confirmar as alterações no Banco.\rAs alterações foram descartadas."_s});
    // value(0) gives an empty call when no dialog came up, so a missing message fails this check
    // without reading past the end of the list.
    EXPECT_EQ(dialogs.calls().value(0).caption, u".:: Advertência ::."_s);
    // Partner, supplier and link are written in one transaction. The trigger refuses the supplier
    // alone, yet all three counts must be 0: a partner left behind would mean it had been
    // committed earlier, by itself.
    EXPECT_EQ(linha(u"select count(*) from korva_ven.entidade where id_entidade = $1"_s, {id}), u"0"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_mat.fornecedor where id_entidade = $1"_s, {id}), u"0"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_ven.relacionamento_entidade where id_entidade = $1"_s, {id}), u"0"_s);
}

TEST_F(EntidadeTest, ThePurchasingScreensSupplierButtonOpensThePartnerList)
{
    // The purchasing screen reaches the partner list through this hook. An unset hook cannot be
    // called, so the test stops here if nothing filled it.
    ASSERT_TRUE(bool(purchasing::TF_Compra_Direta::AbreCadastroEntidade));
    QString aberto;
    // Queued before the call, because the call does not return until the modal form has a result.
    // The callback sets mrCancel to end it. If no form opens, aberto stays empty and the caption
    // check below fails.
    ui::ModalDriver::push([&](ui::Form& f) {
        aberto = f.Caption();
        EXPECT_NE(dynamic_cast<TF_Entidade2*>(&f), nullptr);
        f.SetModalResult(ui::mrCancel);
    });
    purchasing::TF_Compra_Direta::AbreCadastroEntidade(*static_cast<purchasing::TF_Compra_Direta*>(nullptr));
    EXPECT_EQ(aberto, u"Entidade"_s);
}

TEST_F(EntidadeTest, RemovingARoleDeletesItsRowAndLinkAtTheNextCommit)
{
    // One partner with two roles: link 90 is the supplier's (type 13) and link 91 the customer's
    // (type 11). Link 91 has to outlive the removal, which is the 1 counted at the end.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa, tipo_entidade, cpf_cnpj) values"
            " (9, 9, 'FORNECEDOR', 1, 'J', '11.222.333/0001-81');"
            "insert into korva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social) values (9, 9, 'FORNECEDOR');"
            "insert into korva_ven.relacionamento_entidade values (90, 9, 13), (91, 9, 11);"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, origem) values (9, 9, 'FORNECEDOR', 'V');"_s);
    auto* h = hub(9);
    EXPECT_TRUE(h->TemPapel(Papel::Fornecedor));
    escolhePapel(Papel::Cliente);
    EXPECT_FALSE(h->bbDelTipoEntidade->isEnabled());  // a customer that came from elsewhere stays
    escolhePapel(Papel::Fornecedor);
    ASSERT_TRUE(h->bbDelTipoEntidade->isEnabled());
    // "No" comes first: the click must then leave the role as it was, and the same button is used
    // again for the "Yes".
    dialogs.push(ui::IDNO);
    click(h->bbDelTipoEntidade);
    EXPECT_TRUE(h->TemPapel(Papel::Fornecedor));
    // Without this the list would hold the question twice, once for each click.
    dialogs.clear();
    dialogs.push(ui::IDYES);
    click(h->bbDelTipoEntidade);
    EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir os dados de fornecedor?"_s});
    EXPECT_FALSE(h->TemPapel(Papel::Fornecedor));
    // The hub already shows the role as gone, but the delete is still pending in its transaction,
    // so a second session goes on counting the supplier row.
    auto outra = db.connect();
    EXPECT_EQ(outra->scalar(u"select count(*) from korva_mat.fornecedor where id_entidade = 9"_s).toInt(), 1);
    // Closing the hub commits. The other session then finds no supplier row and one link left, the
    // customer's.
    h->Close();
    EXPECT_EQ(outra->scalar(u"select count(*) from korva_mat.fornecedor where id_entidade = 9"_s).toInt(), 0);
    EXPECT_EQ(outra->scalar(u"select count(*) from korva_ven.relacionamento_entidade where id_entidade = 9"_s).toInt(), 1);
}

TEST_F(EntidadeTest, PropagationRewritesOnlyIdentityAndAFailingRoleLeavesThePartnerSaved)
{
    // Both roles start with the partner's old name. The customer has a limit of 100 and no city
    // code, so a change to either can be told apart in the final row.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa, tipo_entidade, cpf_cnpj, rg_inscricao,"
            " cep, endereco, numero, bairro, cidade, uf) values"
            " (9, 9, 'ANTIGO', 1, 'J', '11.222.333/0001-81', 'ISENTO', '78005-000', 'RUA LONGA', '1', 'CENTRO', 'CUIABÁ', 'MT');"
            "insert into korva_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social) values (9, 9, 'ANTIGO');"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, limite_credito) values (9, 9, 'ANTIGO', 100);"
            "insert into korva_ven.relacionamento_entidade values (90, 9, 13), (91, 9, 11);"_s);
    auto* h = hub(9);
    // Meanwhile someone raises the credit limit; a check refuses the supplier's new name.
    db.exec(u"update korva_fin.cliente set limite_credito = 5000 where id_entidade = 9;"
            "alter table korva_mat.fornecedor add constraint sem_novo check (razao_social <> 'NOVO NOME')"_s);
    // Typed in small letters and stored in capitals, which is the exact text the check constraint
    // refuses for the supplier.
    digita("edtNome", u"novo nome"_s);
    dialogs.clear();
    click(h->B_Grava);
    EXPECT_EQ(errors, QStringList{});
    // A role that cannot be updated is reported in a dialog that names it. It does not count as an
    // error, and the save of the partner goes on.
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.texts().first().startsWith(u"Os dados de Fornecedor não foram atualizados:\r"_s));
    // PostgreSQL refuses further work in a transaction after a failed statement until that
    // statement is rolled back. The new partner name surviving this commit means the supplier's
    // failure was undone on its own.
    h->Confirma();
    // Reading the result in order: partner renamed, customer renamed, limit still 5000.00 and not
    // the 100 it had when the hub opened, city code 7 filled in by the propagation, supplier still
    // ANTIGO.
    EXPECT_EQ(linha(u"select e.nome || ':' || c.razao_social || ':' || c.limite_credito || ':' || c.codigo_cidade || ':' ||"
                    " f.razao_social from korva_ven.entidade e join korva_fin.cliente c on c.id_entidade = e.id_entidade"
                    " join korva_mat.fornecedor f on f.id_entidade = e.id_entidade where e.id_entidade = 9"_s),
              u"NOVO NOME:NOVO NOME:5000.00:7:ANTIGO"_s);
}

TEST_F(EntidadeTest, ASaveOnAPartnerAnotherSessionHoldsIsRefusedNotFrozen)
{
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa, tipo_entidade, cpf_cnpj, rg_inscricao,"
            " cep, endereco, numero, bairro, cidade, uf, fone) values"
            " (9, 9, 'ANTIGO', 1, 'J', '11.222.333/0001-81', 'ISENTO', '78005-000', 'RUA LONGA', '1', 'CENTRO', 'CUIABÁ', 'MT',"
            " '6533334444')"_s);
    // PostgreSQL by default waits for a row lock without limit. The other session commits further
    // down in this same test, so without a timeout the click on B_Grava would wait for a commit
    // that cannot come.
    sessionExec(u"set lock_timeout = '700ms'"_s);
    auto outra = db.connect();
    // The transaction is left open on purpose and holds the row's lock. Plain reads are not
    // blocked by it, so the hub still opens, with the old phone 6533334444.
    outra->execScript(u"begin; update korva_ven.entidade set fone = '6599998888' where id_entidade = 9"_s);
    auto* h = hub(9);
    digita("edtNome", u"outro nome"_s);
    QElapsedTimer t;
    t.start();
    click(h->B_Grava);
    // A wide margin over the 700 ms timeout: slow machines pass, a save stuck on the lock does
    // not.
    EXPECT_LT(t.elapsed(), 5000);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(u"Erro durante a gravação dos dados.\r"_s)) << errors.first().toStdString();
    EXPECT_TRUE(framework::Editando(h->qryEntidade));  // the typed name is still there to save again
    EXPECT_EQ(Campo(h->qryEntidade, "NOME").AsString(), u"OUTRO NOME"_s);
    outra->execScript(u"commit"_s);
    // The lock error has been checked. From here the list must hold just the error of the second
    // save.
    errors.clear();
    h->Confirma();
    click(h->B_Grava);
    h->Confirma();
    // The other session's phone came after the hub read the row: the save
    // does not write the phone as read over it, and says so.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(platform::db::NenhumaLinhaAfetada())) << errors.first().toStdString();
    // The refused update touched no row, so the old name stays together with the other session's
    // phone.
    EXPECT_EQ(linha(u"select concat_ws(':', nome, fone) from korva_ven.entidade where id_entidade = 9"_s), u"ANTIGO:6599998888"_s);
}

TEST_F(EntidadeTest, PhonesAndEMailsAreWrittenAtOnceAndTheBillingRuleBlocksClosing)
{
    // The partner is registered on 2026-06-01, after the 2026-01-01 from which the billing e-mail
    // is demanded, so the rule applies to it. It has no e-mail row yet.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa, tipo_entidade, cpf_cnpj, rg_inscricao,"
            " cep, endereco, numero, bairro, cidade, uf, data_cadastro) values"
            " (9, 9, 'CLIENTE', 1, 'J', '11.222.333/0001-81', 'ISENTO', '78005-000', 'RUA LONGA', '1', 'CENTRO', 'CUIABÁ', 'MT',"
            " date '2026-06-01');"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social) values (9, 9, 'CLIENTE');"
            "insert into korva_ven.relacionamento_entidade values (91, 9, 11);"
            "update korva.config_korva set entidade_inicio_valida_email = date '2026-01-01'"_s);
    auto* h = hub(9);
    dialogs.clear();
    // The close is refused: the hub stays on screen and says what is missing.
    h->Close();
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(dialogs.texts(),
              QStringList{u"É necessário informar ao menos um Email do tipo Faturamento na Aba Email para esta Entidade!"_s});
    auto outra = db.connect();
    // An empty mensagem marks an address that must be accepted. It stands last, because the
    // refused ones before it leave their row open for the next case to overwrite.
    struct Caso {
        QString email, mensagem;
    } casos[] = {
        {QString(), u"O campo E-Mail está vazio! Não é possível Gravar!"_s},
        {u"a@exemplo.com.br;b@exemplo.com.br"_s, u"Atenção!\r\nSomente é possível adicionar um email por vez. Por favor, verifique!"_s},
        {u"a@b"_s, u"Atenção! Este email é inválido! Por favor verifique!"_s},
        {u"faturamento@cliente.com.br"_s, QString()},
    };
    for (const Caso& c : casos) {
        // A refused Post leaves the dataset editing, so the add button is clicked for the first
        // case and the later ones reuse the same pending row.
        if (!framework::Editando(h->qryEmail)) click(h->B_AdicionaEmail);
        Campo(h->qryEmail, "EMAIL").SetAsString(c.email);
        dialogs.clear();
        if (c.mensagem.isEmpty()) {
            h->qryEmail.Post();
        } else {
            // The message is shown first, then Abort stops the Post, so the row is not written.
            EXPECT_THROW(h->qryEmail.Post(), platform::Abort);
            EXPECT_EQ(dialogs.texts(), QStringList{c.mensagem});
        }
    }
    // Written inside the hub's transaction: the other session sees it after the commit.
    EXPECT_EQ(db.scalar(u"select count(*) from korva_ven.entidade_email where id_entidade = 9 and tipo_mail = 'FA'"_s).toInt(), 1);
    EXPECT_EQ(outra->scalar(u"select count(*) from korva_ven.entidade_email where id_entidade = 9"_s).toInt(), 0);
    // With a billing address stored the same close goes through, and it commits the e-mail row.
    h->Close();
    EXPECT_FALSE(h->isVisible());
    EXPECT_EQ(outra->scalar(u"select email from korva_ven.entidade_email where id_entidade = 9"_s).toString(),
              u"faturamento@cliente.com.br"_s);
}

// With the postal-code service, a CEP it refuses stops the save of a domestic
// partner with "CEP não encontrado!" (no error raised, no role form opened);
// a foreign partner's save does not ask the service at all.
TEST_F(EntidadeTest, APostalCodeTheServiceRefusesIsAMessageAndAForeignPartnerIsNotLookedUp)
{
    StandInServer servidor;
    StandInServer::useTestSettings(u"idle_timeout_ms=1200\nconnect_timeout_ms=1200\n[cep]\nendpoint=%1"
                                   u"/WS/ConsultaCepWS.dll/soap/IXPDCep\nhash_aut=h\n"_s.arg(servidor.url()));
    // The service answers normally, with status 200 and an empty return element: the code is
    // unknown to it, which differs from a failure of communication.
    StandInReply naoAchou = StandInReply::json(
        200, "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
             "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_XPD-IXPDCep\"><return></return></NS1:ConsultaCepResponse>"
             "</SOAP-ENV:Body></SOAP-ENV:Envelope>");
    // The reply is built by the JSON helper but carries SOAP, so its content type is replaced.
    naoAchou.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    servidor.setDefault(naoAchou);
    auto* h = hub();
    pessoaJuridica();
    // Switched on after the partner's fields are filled, so the look-up under test is the one made
    // by the save and not one made while typing the postal code.
    config(u"utiliza_webservice_cep"_s, 1);
    dialogs.clear();
    bool abriu = false;
    abrePapel(Papel::Fornecedor, [&](ui::Form& f) {
        abriu = true;
        click(static_cast<TF_Teste_Fornecedor&>(f).B_Sair);
    });
    // The form did not open, so its callback is still waiting and would run on the next modal
    // form. It is removed here.
    ui::ModalDriver::clear();
    EXPECT_FALSE(abriu);
    EXPECT_EQ(errors, QStringList{});
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls()[0].text, u"CEP não encontrado!"_s);
    EXPECT_EQ(dialogs.calls()[0].type, ui::MsgDlgType::Error);
    EXPECT_GE(servidor.requests().size(), 1);

    // Abroad: no look-up, the role form opens.
    QApplication::setActiveWindow(h);
    clickOption(h->dbrgFormaJuridica, 2);
    // The first half has already asked the service, so the check is that the count does not grow,
    // not that it is zero.
    const auto perguntas = servidor.requests().size();
    dialogs.clear();
    abrePapel(Papel::Fornecedor, [&](ui::Form& f) {
        abriu = true;
        click(static_cast<TF_Teste_Fornecedor&>(f).B_Sair);
    });
    EXPECT_TRUE(abriu);
    EXPECT_EQ(servidor.requests().size(), perguntas);
    EXPECT_EQ(errors, QStringList{});
}

// Leaving a changed postal code with the service switched on: an installation
// that gives the service no address is told so; a service that cannot be
// reached is a failure of communication. Either way the focus stays.
TEST_F(EntidadeTest, APostalCodeLeftWithTheServiceOnNamesAMissingAddress)
{
    hub();
    pessoaJuridica();
    config(u"utiliza_webservice_cep"_s, 1);
    struct Caso {
        const char* caso;
        QString ajustes;
        QString cep;
        QString mensagem;
    } casos[] = {
        {"no address", u"[cep]\nhash_aut=h\n"_s, u"78010000"_s, u"O endereço do serviço de CEP não está configurado."_s},
        {"closed port",
         u"connect_timeout_ms=1200\n[cep]\nendpoint=%1/WS/ConsultaCepWS.dll/soap/IXPDCep\nhash_aut=h\n"_s.arg(
             StandInServer::refusedUrl()),
         u"78020000"_s, u"Falha na Comunicação!"_s},
    };
    // Each case has its own postal code, since leaving the field asks the service only when the
    // code has changed. The settings are replaced while the hub is open, so the new ones must be
    // in force at the next look-up.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        StandInServer::useTestSettings(c.ajustes);
        dialogs.clear();
        digita("edtCep", c.cep);
        EXPECT_EQ(dialogs.texts(), QStringList{c.mensagem});
        EXPECT_EQ(hub_->focusWidget(), campo("edtCep"));
    }
    // Both failures are told in dialogs and none is raised as an error.
    EXPECT_EQ(errors, QStringList{});
}
