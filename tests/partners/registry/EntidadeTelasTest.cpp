// The registry's other screens through their controls: the postal-code
// register and its report, the pre-registrations, the change history, and the
// hub's block and unblock behind a confirmed login.
#include "framework/Listagem.h"
#include "framework/LoginConfirmacao.h"
#include "partners/registry/CepCadastro.h"
#include "partners/registry/HistoricoEntidade.h"
#include "partners/registry/PreCadastro.h"
#include "platform/db/Database.h"
#include "tests/partners/registry/PartnersFixture.h"
#include "tests/support/LoginRole.h"

#include <QPushButton>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Adds one preview reader to the partners' fixture. The tests share the fixture's db, errors and
// dialogs and follow one pattern: put the rows in the database, open a screen, queue a handler for
// each modal window, click, then compare the screen, the messages and the stored rows. A handler
// is queued before the click that opens its window, because that click returns only after the
// window has closed. Messages add up until a test clears them, so the clears decide what the next
// comparison covers.
class EntidadeTelasTest : public PartnersFixture {
protected:
    // The texts of the next preview, closed afterwards.
    static void lePreview(QStringList* textos)
    {
        // The pointer is captured by value, so the caller's list must live until the click that
        // opens the preview has returned. The cast to a reference throws if another kind of window
        // turns up in the preview's turn.
        ui::ModalDriver::push([textos](ui::Form& f) {
            auto& preview = dynamic_cast<framework::TF_Preview&>(f);
            for (const auto& pagina : preview.ppViewer1->pages().pages) *textos << pagina.texts();
            click(preview.B_Sair);
        });
    }
};

} // namespace

TEST_F(EntidadeTelasTest, ThePostalCodeRegisterAddsAltersByTheOldCodeAndPrints)
{
    // City 8 is for the first save. City 7 and the code 78005-000, expected further down, are not
    // inserted here: they must already be in the database.
    db.exec(u"insert into korva_fin.cidade (id_cidade, codigo, descricao, uf) values (8, 5108402, 'VÁRZEA GRANDE', 'MT')"_s);
    auto* lista = abre<TF_CepCadastro>();
    ASSERT_TRUE(lista->Q_Cep.Active());
    ui::ModalDriver::push([lista](ui::Form& f) {
        auto& d = dynamic_cast<TF_CepCadastroDetalhe&>(f);
        QApplication::setActiveWindow(&d);
        // The window has to open with the code field focused, ready for typing.
        EXPECT_EQ(d.ActiveControl(), d.Campos->controle(u"DBEdit1"_s));
        type(d.Campos->controle(u"DBEdit1"_s), u"78110000"_s);
        type(d.Campos->controle(u"DBEdit2"_s), u"avenida da feb"_s);
        type(d.Campos->controle(u"DBEdit3"_s), u"8"_s);
        // Leaving the city field brings up the city's name, which is checked while the row is
        // still unsaved.
        leave(d.Campos->controle(u"DBEdit3"_s));
        EXPECT_EQ(Campo(lista->Q_Cep, "CIDADE").AsString(), u"VÁRZEA GRANDE"_s);
        click(d.B_Grava);
    });
    click(lista->B_Novo);
    EXPECT_EQ(errors, QStringList{});
    // Shows both conversions on the way to the table: the digits 78110000 are stored as 78110-000,
    // and the street typed in small letters is stored in capitals.
    EXPECT_EQ(linha(u"select concat_ws(':', logradouro, codigo_cidade) from korva_fin.cep where cep = '78110-000'"_s),
              u"AVENIDA DA FEB:8"_s);

    // A new code for an existing row replaces that row. The city must exist:
    // an unknown one shows no name and the save is refused in words.
    ASSERT_TRUE(lista->Q_Cep.Locate(u"CEP"_s, u"78110-000"_s));
    // Capturing by reference is sound here because the handler runs inside the click on B_Altera
    // below, while the test's locals are still alive.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = dynamic_cast<TF_CepCadastroDetalhe&>(f);
        QApplication::setActiveWindow(&d);
        type(d.Campos->controle(u"DBEdit1"_s), u"78110100"_s);
        type(d.Campos->controle(u"DBEdit3"_s), u"99"_s);
        leave(d.Campos->controle(u"DBEdit3"_s));
        EXPECT_EQ(Campo(lista->Q_Cep, "CIDADE").AsString(), QString());
        click(d.B_Grava);
        // The refused save leaves exactly one message and an open window, so the same window can
        // go on to a valid city. The second save must add no further message, but the list keeps
        // this one until it is cleared below.
        EXPECT_EQ(errors, QStringList{u"Cidade não cadastrada!"_s});
        EXPECT_TRUE(d.isVisible());
        type(d.Campos->controle(u"DBEdit3"_s), u"7"_s);
        leave(d.Campos->controle(u"DBEdit3"_s));
        click(d.B_Grava);
    });
    click(lista->B_Altera);
    // The pattern 7811% covers both the old and the new code. Had the change inserted a second
    // row, the aggregate would list 78110-000 as well; the single entry 78110-100:7 proves that
    // the old one is gone.
    EXPECT_EQ(linha(u"select string_agg(cep || ':' || codigo_cidade, ',') from korva_fin.cep where cep like '7811%'"_s),
              u"78110-100:7"_s);
    ASSERT_TRUE(lista->Q_Cep.Locate(u"CEP"_s, u"78110-100"_s));
    EXPECT_EQ(Campo(lista->Q_Cep, "CIDADE").AsString(), u"CUIABÁ"_s);
    // Drops the refusal about the unknown city, so that the check after printing sees only what
    // printing reports.
    errors.clear();

    // The printed list of the grid, then the report of codes and cities.
    QStringList listagem, relatorio;
    ASSERT_TRUE(lista->B_Print->isEnabled());
    // The handlers are used in the order they are queued. The list's preview appears only where
    // listing is available; queued regardless, its handler would take the report's preview and
    // leave relatorio empty. The texts of the list are collected but not compared, since they may
    // be missing.
    if (framework::ListagemDisponivel()) lePreview(&listagem);
    lePreview(&relatorio);
    click(lista->B_Print);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_TRUE(relatorio.contains(u"Cep"_s));
    EXPECT_TRUE(relatorio.contains(u"Cidade"_s));
    EXPECT_TRUE(relatorio.contains(u"78005-000"_s)) << relatorio.join(u'|').toStdString();
    EXPECT_TRUE(relatorio.contains(u"CUIABÁ"_s));
    EXPECT_TRUE(relatorio.contains(u"78110-100"_s));
}

TEST_F(EntidadeTelasTest, PreRegistrationsAreListedByRightCancelledWithAReasonAndEffected)
{
    // Three rows separate the conditions: 1 is pending and the user's own, 2 is pending but
    // created by 'outro', and 3 is the user's own but already cancelled, so it must not show up in
    // any search. Employee 900 carries the current login as its username, which ties the right
    // granted later to the user running the test.
    db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');"
            "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj) values"
            " (900, 900, 'COMPRADOR', 'F', '900');"
            "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username)"
            " values (900, 900, 1, 'PR', 'Comprador', pg_temp.login());"
            "insert into korva_ven.entidade_pre_cadastro (id_entidade_pre_cadastro, razao_social, tipo_entidade, cpf_cnpj,"
            " cep, cidade, uf, endereco, endereco_numero, endereco_bairro, situacao, usuario_criacao) values"
            " (1, 'açougue central', 'J', '11222333000181', '78005-000', 'CUIABÁ', 'MT', 'RUA A', '1', 'CENTRO', 'P', pg_temp.login()),"
            " (2, 'casa de carnes', 'J', '11444777000161', '78005-000', 'CUIABÁ', 'MT', 'RUA B', '2', 'CENTRO', 'P', 'outro'),"
            " (3, 'cancelado antes', 'J', '1', null, null, null, null, null, null, 'C', pg_temp.login())"_s);
    auto* c = abre<TF_ConsultaPreCadastroEntidade>();
    // Returns the listed ids in the order shown, joined by commas. It moves the query's cursor to
    // the end; with a single row that row stays the current one, which the field reads and button
    // clicks after it depend on.
    auto ids = [&] {
        QStringList r;
        for (c->Q_PreCadastro.First(); !c->Q_PreCadastro.Eof(); c->Q_PreCadastro.Next())
            r << Campo(c->Q_PreCadastro, "ID_ENTIDADE_PRE_CADASTRO").AsString();
        return r.join(u',');
    };
    click(c->B_Localiza);
    EXPECT_EQ(ids(), u"1"_s);  // without the right, the user's own pending rows only
    EXPECT_EQ(Campo(c->Q_PreCadastro, "CPF_CNPJ_FORMATADO").AsString(), u"11.222.333/0001-81"_s);
    // With no where clause this grants the right to every employee row, the user's among them. The
    // next search picks it up without the screen being opened again, and row 2 joins the list.
    db.exec(u"update korva_rh.funcionario set permite_efetivar_pre_cad_entid = 1"_s);
    click(c->B_Localiza);
    EXPECT_EQ(ids(), u"1,2"_s);
    // A search by "Razão Social" with a quote in the value, which is bound.
    c->cbCampo->SetText(u"Razão Social"_s);
    // Taken as plain text, the value occurs in no name, so the list is empty. Were it pasted into
    // the statement, its "or" part would be true and rows would come back.
    type(c->edtConteudo, u"carnes' or '1'='1"_s);
    click(c->B_Localiza);
    EXPECT_EQ(ids(), QString());
    type(c->edtConteudo, u"carnes"_s);
    click(c->B_Localiza);
    EXPECT_EQ(ids(), u"2"_s);
    EXPECT_EQ(errors, QStringList{});

    // The reason: blanks are empty, nine characters are too few, ten are enough.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& m = dynamic_cast<TF_PreCadastroEntidadeMotivoCancelamento&>(f);
        QApplication::setActiveWindow(&m);
        // The first reason is ten blanks, long enough to pass a bare length check, so it must be
        // refused as empty. "duplicado" has nine characters and gets the other message.
        for (const QString& motivo : {u"          "_s, u"duplicado"_s}) {
            m.Motivo->SetText(QString());
            m.Motivo->setFocus();
            typeInto(m.Motivo, motivo);
            click(m.B_Confirmar);
            EXPECT_TRUE(m.isVisible());
        }
        m.Motivo->SetText(QString());
        typeInto(m.Motivo, u"duplicados"_s);
        click(m.B_Confirmar);
    });
    click(c->B_Cancelar);
    // The two refusals appear in the order of the attempts, and the confirming question was asked
    // once only: a refused reason never gets as far as the question.
    EXPECT_EQ(errors, (QStringList{u"ATENÇÃO! O Motivo de Cancelamento deve ser preenchido. Por favor verifique."_s,
                                   u"ATENÇÃO! O Motivo de Cancelamento deve conter no mínimo 10 (dez) caracteres. Por favor verifique."_s}));
    EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja Confirmar o cancelamento do Pré Cadastro de Cliente?"_s});
    EXPECT_EQ(linha(u"select situacao || ':' || motivo_cancelamento || ':' || (data_cancelamento is not null)"
                    " from korva_ven.entidade_pre_cadastro where id_entidade_pre_cadastro = 2"_s),
              u"C:DUPLICADOS:true"_s);
    EXPECT_EQ(ids(), QString());  // the search again: row 2 has left

    // A failing effect keeps the pre-registration pending and says why.
    clear(c->edtConteudo);
    // With the search text cleared, the earlier "carnes" no longer limits the list and row 1 is
    // back. Row 2 stays away because it is now cancelled.
    click(c->B_Localiza);
    ASSERT_EQ(ids(), u"1"_s);
    errors.clear();
    // The trigger makes the database itself refuse the customer's insert, so the effect fails in
    // the middle of its work and not at a check on the screen. It stays on the table until it is
    // dropped below, before the second attempt.
    db.exec(u"create function pg_temp.recusa() returns trigger language plpgsql as $$"
            " begin raise exception 'cliente recusado'; end $$;"
            "create trigger recusa before insert on korva_fin.cliente for each row execute function pg_temp.recusa()"_s);
    click(c->B_Efetivar);
    ASSERT_EQ(errors.size(), 1);
    // The message starts with the screen's own sentence, ended by a carriage return; the
    // database's reason has to be in it too, or the user would not learn why.
    EXPECT_TRUE(errors[0].startsWith(u"Falha ao efetivar Pré Cadastro de Cliente.\r"_s)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(u"cliente recusado"_s));
    // No partner with this document may be left over from the failed attempt, otherwise a retry
    // would meet a half-made one.
    EXPECT_EQ(linha(u"select count(*) from korva_ven.entidade where cpf_cnpj = '11222333000181'"_s), u"0"_s);
    EXPECT_EQ(ids(), u"1"_s);

    // Effected, the new partner opens in the hub as an existing one and the row leaves the list.
    db.exec(u"drop trigger recusa on korva_fin.cliente"_s);
    errors.clear();
    QString nome, situacao;
    // The handler only copies the values and closes the hub. They are compared after the click,
    // when the window is no longer needed.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& h = dynamic_cast<TF_Entidade2_Detalhe&>(f);
        nome = Campo(h.qryEntidade, "NOME").AsString();
        situacao = h.situacao;
        click(h.B_Sair);
    });
    click(c->B_Efetivar);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(nome, u"AÇOUGUE CENTRAL"_s);
    EXPECT_EQ(situacao, u"A"_s);
    // The join counts 1 only if the pre-registration now points to a partner that also has a
    // customer row, so it checks both the link and the customer's creation.
    EXPECT_EQ(linha(u"select count(*) from korva_ven.entidade_pre_cadastro p join korva_fin.cliente c"
                    " on c.id_entidade = p.id_entidade where p.id_entidade_pre_cadastro = 1"_s),
              u"1"_s);
    EXPECT_EQ(ids(), QString());
}

// The pre-registrations' search on its number and date columns (the first
// search of the list, "Entidade" preselected) compares their text; a typed
// % or _ is no wildcard.
TEST_F(EntidadeTelasTest, PreRegistrationsAreSearchedOnNumbersAndDatesAsText)
{
    // The rows come in pairs that differ only where a wildcard would matter: "50%" read as a
    // pattern would also find "500", and "A_A" would also find the end of CASAXA. Ids 1, 13 and 14
    // share their first digit, so "starts with 1" finds three of them while "ends with 3" finds 13
    // alone.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj) values"
            " (57, 57, 'EFETIVADO', 'J', '57');"
            "insert into korva_ven.entidade_pre_cadastro (id_entidade_pre_cadastro, id_entidade, razao_social, situacao,"
            " usuario_criacao, data_cadastro, data_efetivacao) values"
            " (1, 57, 'CARNES 50% BOI', 'P', pg_temp.login(), '2026-05-04 10:00', '2026-05-06 10:00'),"
            " (2, null, 'CARNES 500 BOI', 'P', pg_temp.login(), null, null),"
            " (13, null, 'CASA_A', 'P', pg_temp.login(), null, null), (14, null, 'CASAXA', 'P', pg_temp.login(), null, null)"_s);
    auto* c = abre<TF_ConsultaPreCadastroEntidade>();
    auto ids = [&] {
        QStringList r;
        for (c->Q_PreCadastro.First(); !c->Q_PreCadastro.Eof(); c->Q_PreCadastro.Next())
            r << Campo(c->Q_PreCadastro, "ID_ENTIDADE_PRE_CADASTRO").AsString();
        return r.join(u',');
    };
    // Must be checked before the loop, which sets the field itself on each pass.
    ASSERT_EQ(c->cbCampo->Text(), u"Entidade"_s);
    // Each entry is one search: the field, the operator, the typed text and the ids expected, in
    // the form ids() returns.
    const struct {
        const char *campo, *operador, *digitado, *achados;
    } buscas[] = {
        {"Entidade", "Contendo", "57", "1"},
        {"Pré Cadastro", "Iniciado", "1", "1,13,14"},
        {"Pré Cadastro", "Finalizado", "3", "13"},
        {"Data Efetivação", "Contendo", "06/05/2026", "1"},
        {"Razão Social", "Contendo", "50%", "1"},
        {"Razão Social", "Finalizado", "A_A", "13"},
    };
    for (const auto& b : buscas) {
        c->cbCampo->SetText(QString::fromUtf8(b.campo));
        c->cbOperador->SetText(QString::fromLatin1(b.operador));
        type(c->edtConteudo, QString::fromUtf8(b.digitado));
        click(c->B_Localiza);
        EXPECT_EQ(errors, QStringList{}) << b.campo;
        // Cleared on each pass, so a message from one search is not counted against the next.
        errors.clear();
        EXPECT_EQ(ids(), QString::fromLatin1(b.achados)) << b.campo << " " << b.operador << " " << b.digitado;
    }
}

TEST_F(EntidadeTelasTest, TheHistoryChecksItsDatesAndListsTheCustomersChanges)
{
    // The three numbers differ on purpose: the log's key 77 is the customer code, which leads to
    // partner id 5, whose code 15 is what the screen must show. The KORVA_MAT.MATERIAL row has the
    // same key and today's date, so only its table name can keep it out; the UF row is three days
    // old and needs a wider period.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj) values"
            " (5, 15, 'CLIENTE', 'J', '5');"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social) values (77, 5, 'CLIENTE');"
            "insert into korva.parametro_log (data_alteracao, usuario, nome_tabela, chave_tabela, nome_campo, valor_anterior,"
            " valor_atual) values"
            // both of today whatever the hour the test runs at
            " (current_date + interval '1 second', 'ana', 'KORVA_FIN.CLIENTE', '77', 'LIMITE_CREDITO', '10', '20'),"
            " (current_date + interval '2 seconds', 'ana', 'KORVA_VEN.ENTIDADE', '77', 'NOME', 'X', 'CLIENTE'),"
            " (current_date + interval '2 seconds', 'ana', 'KORVA_MAT.MATERIAL', '77', 'NOME', 'A', 'B'),"
            " (localtimestamp(0) - interval '3 days', 'ana', 'KORVA_FIN.CLIENTE', '77', 'UF', 'MS', 'MT')"_s);
    auto* h = abre<TF_Historico_Entidade>();
    EXPECT_EQ(h->cbTabela->Text(), u"<<TODAS>>"_s);
    EXPECT_EQ(h->cbTabela->count(), 18);
    auto campos = [&] {
        QStringList r;
        // An inactive query gives an empty list here, so a search that did not open it fails in
        // the comparison and not while stepping through rows.
        if (!h->MainTableQuery.Active()) return r;
        for (h->MainTableQuery.First(); !h->MainTableQuery.Eof(); h->MainTableQuery.Next())
            r << Campo(h->MainTableQuery, "NOME_CAMPO").AsString() + u"@"_s + Campo(h->MainTableQuery, "CODIGO_ENTIDADE").AsString();
        return r;
    };
    click(h->B_Pesquisar);
    EXPECT_EQ(campos(), (QStringList{u"NOME@15"_s, u"LIMITE_CREDITO@15"_s}));  // newest first, today only
    h->cbTabela->SetText(u"KORVA_FIN.CLIENTE"_s);
    h->edtDataInicial->SetDate(QDate::currentDate().addDays(-5));
    click(h->B_Pesquisar);
    // The table filter drops NOME, which belongs to KORVA_VEN.ENTIDADE, and the start date five
    // days back lets in the UF change from three days ago.
    EXPECT_EQ(campos(), (QStringList{u"LIMITE_CREDITO@15"_s, u"UF@15"_s}));

    // Refused dates keep the rows shown.
    h->edtDataInicial->SetDate(QDate::currentDate().addDays(1));
    dialogs.clear();
    click(h->B_Pesquisar);
    EXPECT_EQ(dialogs.texts(), QStringList{u"A data inicial não pode ser maior que a data final."_s});
    // A default QDate is null, which stands for an emptied date field.
    h->edtDataInicial->SetDate(QDate());
    click(h->B_Pesquisar);
    // The dialogs were not cleared after the first refusal, so this message is the second.
    // value(1) gives an empty string if it never came, and the test then fails without reading
    // past the list's end.
    EXPECT_EQ(dialogs.texts().value(1), u"Informe uma data inicial e final."_s);
    EXPECT_EQ(campos().size(), 2);
}

TEST_F(EntidadeTelasTest, BlockAndUnblockNeedTheConfirmedUsersRight)
{
    // A second database login with its own password. Employee 900 bears its name and starts with
    // the right to block only; the right to unblock is a separate column, granted further down.
    LoginRole gerente(db, u"gerente"_s);
    db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');"
            "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, ativa) values"
            " (5, 5, 'FORNECEDOR', 'J', '11.222.333/0001-81', 1), (900, 900, 'GERENTE', 'F', '900', 1);"
            "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username,"
            " permite_bloquear_entidade) values (900, 900, 1, 'PR', 'Gerente', '%1', 1)"_s.arg(gerente.name()));
    auto* h = hub(5);
    // Queues the login window's handler and then clicks the button, which blocks or unblocks
    // depending on the partner's state. Return in the password field confirms the login.
    auto confirma = [&] {
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& l = dynamic_cast<framework::TF_Login_Confirmacao&>(f);
            QApplication::setActiveWindow(&l);
            type(l.Usuario, gerente.name());
            type(l.Senha, gerente.password());
            QTest::keyClick(l.Senha, Qt::Key_Return);
        });
        click(h->B_Bloquear);
    };
    // The caption names what the next click will do, not the present state: an active partner
    // shows "&Inativar".
    ASSERT_EQ(h->B_Bloquear->Caption(), u"&Inativar"_s);
    confirma();
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{u"Entidade Inativada com Sucesso!"_s});
    EXPECT_EQ(h->B_Bloquear->Caption(), u"&Ativar"_s);
    // isHidden reports the panel's own hidden flag, so the answer does not depend on whether its
    // parents are on screen.
    EXPECT_FALSE(h->PnlEntidadeBloqueada->isHidden());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(campo("edtNome"))->isReadOnly());
    EXPECT_FALSE(h->GridEmail->isEnabled());
    // A blocked partner cannot be edited, but these three buttons must stay enabled: without them
    // the user could neither leave, see the history nor unblock.
    for (QWidget* b : std::initializer_list<QWidget*>{h->B_Sair, h->B_Historico, h->B_Bloquear}) EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(Campo(h->qryEntidade, "ATIVA").AsInteger(), 0);

    // The same user may not unblock: refused, nothing changes.
    dialogs.clear();
    confirma();
    EXPECT_EQ(errors, QStringList{u"Atenção! Usuário sem permissão para Ativar Entidade! Verifique! "_s});
    EXPECT_EQ(h->B_Bloquear->Caption(), u"&Ativar"_s);
    EXPECT_EQ(dialogs.texts(), QStringList{});

    errors.clear();
    db.exec(u"update korva_rh.funcionario set permite_desbloquear_entidade = 1 where codigo_funcionario = 900"_s);
    confirma();
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{u"Entidade Ativada com Sucesso!"_s});
    EXPECT_EQ(h->B_Bloquear->Caption(), u"&Inativar"_s);
    EXPECT_TRUE(h->PnlEntidadeBloqueada->isHidden());
    EXPECT_FALSE(qobject_cast<QLineEdit*>(campo("edtNome"))->isReadOnly());
    EXPECT_TRUE(h->GridEmail->isEnabled());

    // Written in the hub's transaction, by the module's user; closing confirms it.
    dialogs.clear();
    // Queues the "yes" for the question asked on closing. It has to be in place before the click.
    dialogs.push(ui::IDYES);
    click(h->B_Sair);
    EXPECT_EQ(linha(u"select ativa || ':' || (usuario_bloqueio_desbloqueio = pg_temp.login()) || ':' ||"
                    " (data_bloqueio_desbloqueio is not null) from korva_ven.entidade where id_entidade = 5"_s),
              u"1:true:true"_s);
}

TEST_F(EntidadeTelasTest, AMaskedEditOfAWindowThatIsNotActiveTakesEveryTypedCharacter)
{
    hub();
    QWidget* cep = campo("edtCep");
    cep->setFocus(Qt::OtherFocusReason);
    QApplication::setActiveWindow(nullptr);
    // These two assertions secure the state under test: the edit is still its window's focus
    // widget but has no focus itself, because no window is active.
    ASSERT_FALSE(cep->hasFocus());
    ASSERT_EQ(cep->window()->focusWidget(), cep);
    auto* e = qobject_cast<QLineEdit*>(cep);
    ASSERT_NE(e, nullptr);
    e->selectAll();
    typeInto(cep, u"78005000"_s);
    EXPECT_EQ(e->text(), u"78005-000"_s);

    // A click anywhere into an empty masked edit types from its first position.
    QApplication::setActiveWindow(hub_);
    auto* doc = qobject_cast<QLineEdit*>(campo("edtCpfCnpj"));
    // The click lands near the right edge, far from the first position. All fourteen digits must
    // still fit, which they would not if typing began where the mouse hit.
    QTest::mouseClick(doc, Qt::LeftButton, {}, QPoint(doc->width() - 12, doc->height() / 2));
    typeInto(doc, u"11444777000161"_s);
    EXPECT_EQ(doc->text(), u"11.444.777/0001-61"_s);

    // The mask takes the alphanumeric CNPJ, small letters typed as capitals.
    doc->selectAll();
    typeInto(doc, u"12abc34501de35"_s);
    EXPECT_EQ(doc->text(), u"12.ABC.345/01DE-35"_s);
}

TEST_F(EntidadeTelasTest, PhoneAndEMailKindsAreChosenInTheirCellsAndTheNumberIsCheckedAsTyped)
{
    config(u"utiliza_telemarketing"_s, 1);
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa, tipo_entidade, cpf_cnpj, rg_inscricao,"
            " cep, endereco, numero, bairro, cidade, uf) values"
            " (9, 9, 'CLIENTE', 1, 'J', '11.222.333/0001-81', 'ISENTO', '78005-000', 'RUA LONGA', '1', 'CENTRO', 'CUIABÁ', 'MT')"_s);
    auto* h = hub(9);
    QApplication::setActiveWindow(h);
    // Opens the cell's drop-down and takes the item as the keyboard would.
    auto escolhe = [](ui::DBGrid* g, int coluna, const QString& item) {
        const QModelIndex celula = g->model()->index(g->currentIndex().row(), coluna);
        g->setCurrentIndex(celula);
        g->edit(celula);
        // The combo box exists as a child of the grid only once the cell's editor is open, so it
        // is looked up after edit(). A failed ASSERT in this lambda leaves the lambda only; the
        // test goes on.
        auto* lista = g->findChild<QComboBox*>();
        ASSERT_NE(lista, nullptr);
        ASSERT_GE(lista->findText(item), 0) << item.toStdString();
        lista->setCurrentIndex(lista->findText(item));
        // In an editable combo box the line edit inside it takes the keys, so Return has to be
        // sent there.
        QWidget* foco = lista->isEditable() ? static_cast<QWidget*>(lista->lineEdit()) : lista;
        QTest::keyClick(foco, Qt::Key_Return);
    };

    click(h->B_AdicionaTelefone);
    escolhe(h->GridTelefone, 0, u"Comercial"_s);
    EXPECT_EQ(Campo(h->qryTelefone, "DESCRICAO_TIPO").AsString(), u"Comercial"_s);
    dialogs.clear();
    // Column 3 is the number and column 2 the area code. A refused value makes WriteCell return
    // false and never reaches the row, hence the null field checked below.
    EXPECT_FALSE(h->GridTelefone->WriteCell(3, u"88888888"_s, true));
    EXPECT_EQ(dialogs.texts(), QStringList{u"Número de Telefone Inválido!"_s});
    EXPECT_TRUE(Campo(h->qryTelefone, "NUMERO_TELEFONE").IsNull());
    EXPECT_TRUE(h->GridTelefone->WriteCell(2, u"65"_s, true));
    EXPECT_TRUE(h->GridTelefone->WriteCell(3, u"33221100"_s, true));
    h->qryTelefone.Post();
    EXPECT_EQ(errors, QStringList{});
    // The grid shows "Comercial" while the table keeps the code CO; the e-mail kind below works
    // the same way, with "Nota Fiscal" kept as NF.
    EXPECT_EQ(linha(u"select tipo_telefone || ':' || ddd || ':' || numero_telefone from korva_ven.telefone_entidade"
                    " where id_entidade = 9"_s),
              u"CO:65:33221100"_s);

    click(h->B_AdicionaEmail);
    EXPECT_EQ(h->GridEmail->model()->index(0, 0).data().toString(), u"Faturamento"_s);
    escolhe(h->GridEmail, 0, u"Nota Fiscal"_s);
    EXPECT_EQ(Campo(h->qryEmail, "TIPO_MAIL").AsString(), u"NF"_s);
    EXPECT_EQ(h->GridEmail->model()->index(0, 0).data().toString(), u"Nota Fiscal"_s);
}

TEST_F(EntidadeTelasTest, LegalFormLayouts)
{
    // One row per legal form: the option clicked, the two labels expected, whether edtRG and
    // edtComplemento are shown, whether the city can be typed, and the field values. In those, "-"
    // stands for an empty field and "=" for the partner's own code, which is not known beforehand.
    struct Caso {
        int opcao;
        const char* documento;
        const char* nome;
        bool rg, complemento, cidadeLivre;
        const char* valores;  // TIPO_ENTIDADE:CPF_CNPJ:RG_INSCRICAO:CEP after the choice
    } casos[] = {
        {1, "CPF", "Nome", true, false, false, "F:-:ISENTO:-"},
        {2, "NºDocumento", "Nome", false, true, true, "E:=:ISENTO:00000-000"},
        {0, "CNPJ", "Razão Social", false, false, false, "J:-:-:00000-000"},
    };
    auto* h = hub();
    const QString codigo = Campo(h->qryEntidade, "CODIGO_ENTIDADE").AsString();
    auto valor = [&](const char* c) {
        const QString v = Campo(h->qryEntidade, c).AsString();
        return v.isEmpty() ? u"-"_s : v == codigo ? u"="_s : v;
    };
    // The order matters, as each choice has to undo the one before. Option 0 follows option 2, so
    // it must hide the complement, lock the city and empty both the document and the ISENTO that
    // option 2 left.
    for (const Caso& c : casos) {
        QApplication::setActiveWindow(h);
        clickOption(h->dbrgFormaJuridica, c.opcao);
        EXPECT_EQ(h->Campos->rotulo(u"edtCpfCnpj"_s)->text(), QString::fromUtf8(c.documento)) << c.opcao;
        EXPECT_EQ(h->Campos->rotulo(u"edtNome"_s)->text(), QString::fromUtf8(c.nome)) << c.opcao;
        EXPECT_EQ(!campo("edtRG")->isHidden(), c.rg) << c.opcao;
        EXPECT_EQ(!campo("edtComplemento")->isHidden(), c.complemento) << c.opcao;
        // The city counts as free only if it is both enabled and not read-only; either one alone
        // would stop typing.
        EXPECT_EQ(!qobject_cast<QLineEdit*>(campo("edtCidade"))->isReadOnly() && campo("edtCidade")->isEnabled(), c.cidadeLivre)
            << c.opcao;
        EXPECT_EQ(QStringList({valor("TIPO_ENTIDADE"), valor("CPF_CNPJ"), valor("RG_INSCRICAO"), valor("CEP")}).join(u':'),
                  QString::fromUtf8(c.valores))
            << c.opcao;
    }
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(EntidadeTelasTest, TheCityOfALocalPostalCodeIsShownAsItIsStored)
{
    // The mixed-case name shows whether the hub changes it: forced into capitals, it would come
    // out as CUIABÁ in the field or in the edit.
    db.exec(u"update korva_fin.cidade set descricao = 'Cuiabá' where id_cidade = 7"_s);
    auto* h = hub();
    digita("edtCep", u"78005000"_s);
    EXPECT_EQ(Campo(h->qryEntidade, "CIDADE").AsString(), u"Cuiabá"_s);
    EXPECT_EQ(qobject_cast<QLineEdit*>(campo("edtCidade"))->text(), u"Cuiabá"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(EntidadeTelasTest, ThePhoneGridsNewItemRowStartsANumberAndTabAndEnterWalkItsCells)
{
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa, tipo_entidade, cpf_cnpj, rg_inscricao,"
            " cep, endereco, numero, bairro, cidade, uf) values"
            " (9, 9, 'CLIENTE', 1, 'J', '11.222.333/0001-81', 'ISENTO', '78005-000', 'RUA LONGA', '1', 'CENTRO', 'CUIABÁ', 'MT')"_s);
    auto* h = hub(9);
    QApplication::setActiveWindow(h);
    // The phones' page must be the active one, otherwise the button checked and clicked below
    // would not be visible.
    h->PageControl1->SetActivePage(h->TS_Telefones);
    auto* nova = h->GridTelefone->findChild<QPushButton*>(u"GridTelefone_NovaLinha"_s);
    ASSERT_NE(nova, nullptr);
    EXPECT_TRUE(nova->isVisible());
    EXPECT_EQ(nova->text(), u"Clique aqui para incluir um novo registro"_s);
    QTest::mouseClick(nova, Qt::LeftButton);
    EXPECT_EQ(h->qryTelefone.State(), platform::db::DataSetState::Insert);
    auto coluna = [h] { return h->GridTelefone->currentIndex().column(); };
    EXPECT_EQ(coluna(), 0);
    // No edit() call is needed here: the click on the new-item row must already have opened the
    // drop-down of the first cell.
    auto* lista = h->GridTelefone->findChild<QComboBox*>();
    ASSERT_NE(lista, nullptr);
    lista->setCurrentIndex(lista->findText(u"Comercial"_s));
    QTest::keyClick(lista->isEditable() ? static_cast<QWidget*>(lista->lineEdit()) : lista, Qt::Key_Return);
    // Enter and Tab go on to the next cell, its editor open.
    EXPECT_EQ(coluna(), 1);
    // Each step gives the text typed, the key that ends it and the column reached: Tab leads from
    // 1 to 2, Return from 2 to 3.
    const struct {
        const char* texto;
        Qt::Key tecla;
        int depois;
    } passos[] = {{"55", Qt::Key_Tab, 2}, {"65", Qt::Key_Return, 3}};
    for (const auto& p : passos) {
        // Read again on each pass, because the focus is now on the editor of the cell just
        // reached. The assertion fails if the move did not open one.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor)) << p.texto;
        QTest::keyClicks(editor, QString::fromLatin1(p.texto));
        QTest::keyClick(editor, p.tecla);
        EXPECT_EQ(coluna(), p.depois) << p.texto;
    }
    QTest::keyClicks(QApplication::focusWidget(), u"33221100"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    h->qryTelefone.CheckBrowseMode();
    EXPECT_EQ(errors, QStringList{});
    // concat_ws skips nulls, so a cell whose text was lost would shorten the result instead of
    // emptying it, and the failure shows which part is missing.
    EXPECT_EQ(linha(u"select concat_ws(':', tipo_telefone, ddi, ddd, numero_telefone) from korva_ven.telefone_entidade"
                    " where id_entidade = 9"_s),
              u"CO:55:65:33221100"_s);
}
