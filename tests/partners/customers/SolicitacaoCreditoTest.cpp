// Credit-limit requests through their controls on a real database: the list
// and its filter, the request form with the customer's credit situation, and
// the right to request credit on both roads.
#include "framework/Tela.h"
#include "partners/customers/SolicitaAlteracaoLimiteCredito.h"

#include "tests/materials/MateriaisFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Two customers: 501 a branch of 500, whose order limit the network column
// shows; requests around the period 10/03/2026 to 12/03/2026.
const char* const kClientes =
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico') on conflict do nothing;"
    "select pkg_korva.set_empresa(1);"
    "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome) values (90, 500, 'AGRO MATRIZ'), (91, 501, 'JOSÉ DA SILVA');"
    "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, nome_fantazia, cgc, tipo_pessoa, limite_credito,"
    " limite_pedido, cgc_matriz) values"
    " (500, 90, 'AGRO MATRIZ LTDA', 'MATRIZ', '11.222.333/0001-81', 'J', 20000, 7000, null),"
    " (501, 91, 'JOSÉ DA SILVA', 'ZÉ', '123.456.789-09', 'F', 5000, 1500, '11.222.333/0001-81');"
    "insert into korva_fin.debito_cliente values (501, 1200), (501, 300);"
    "insert into korva_ven.pedido_pendente_cliente values (501, 800);"
    "insert into korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, data, usuario, valor_solicitado, motivo,"
    " situacao, origem, valor_aprovado, data_aprovacao, usuario_aprovacao) values"
    " (1, 500, '2026-03-09 23:59:59', 'ANA', 100, 'ANTES', 'P', 'MA', null, null, null),"
    " (2, 500, '2026-03-10 00:00:00', 'ANA', 200, 'PRIMEIRO DIA', 'A', 'TE', 180, '2026-03-11', 'CARLOS'),"
    " (3, 501, '2026-03-12 23:59:00', 'ANA', 300, 'ÚLTIMO DIA', 'P', 'ES', null, null, null),"
    " (4, 501, '2026-03-13 00:00:00', 'ANA', 400, 'DEPOIS', 'P', 'MA', null, null, null),"
    " (5, 501, '2026-03-11 10:00:00', 'ANA', 500, 'RECUSADA', 'C', 'EN', null, null, null);"
    "select setval('korva_fin.sq_limite_solicitacao', 10);"
    "insert into korva_ven.parametros (codigo_empresa, ativar_controle_anali_credito) values (1, 1);"
    "insert into korva_ven.permissao_analise_credito values (1, pg_temp.login(), 1);";

// Adds the customers, requests and rights of kClientes to the base fixture's database. The helpers
// drive the list and read the results back, either from its query or straight from the table, so a
// test can compare what the form shows with what was stored.
class SolicitacaoCreditoTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        db.exec(QString::fromUtf8(kClientes));
    }
    // Opens the list on the three days around which the requests were seeded. Customer 0 means all
    // of them, so a test starts with requests 2, 5 and 3 in view.
    TF_Solicita_Alteracao_Limite_Credito* lista()
    {
        auto* f = abre<TF_Solicita_Alteracao_Limite_Credito>();
        filtra(f, u"10/03/2026"_s, u"12/03/2026"_s, u"0"_s);
        return f;
    }
    static void digita(QWidget* w, const QString& texto)
    {
        type(w, texto);
        leave(w);
    }
    // Leaves each edit before moving on, so a customer code is checked before the search runs. The
    // list is only searched by the final click.
    static void filtra(TF_Solicita_Alteracao_Limite_Credito* f, const QString& inicio, const QString& fim, const QString& cliente)
    {
        digita(f->edtDataInicial, inicio);
        digita(f->edtDataFinal, fim);
        digita(f->edtCliente, cliente);
        f->B_Localiza->Click();
    }
    // Joins the ids in the query's own order, so a comparison checks the sorting as well as the
    // filter. The walk ends past the last row: go to a row again before reading a field.
    static QString ids(TF_Solicita_Alteracao_Limite_Credito* f)
    {
        QStringList r;
        for (f->MainTableQuery.First(); !f->MainTableQuery.Eof(); f->MainTableQuery.Next())
            r << Campo(f->MainTableQuery, "ID_LIMITE_SOLICITACAO").AsString();
        return r.join(u',');
    }
    // A hidden text becomes "-", which keeps it apart from one that shows zero or nothing. In the
    // credit columns the order is limit, tolerance, debits, pending orders, what remains, and
    // order limit.
    static QString textos(const QList<ui::DBText*>& coluna)
    {
        QStringList r;
        for (ui::DBText* t : coluna) r << (t->isVisible() ? t->text() : u"-"_s);
        return r.join(u'|');
    }
    // Reads the stored row, not the form. concat_ws leaves out a null together with its separator,
    // so a request without a reason has one part fewer. The last part is t when the request
    // belongs to the connected user and f otherwise.
    QString solicitacao(qint64 id)
    {
        return linha(u"select concat_ws(':', codigo_cliente, valor_solicitado, motivo, situacao, origem, usuario = pg_temp.login())"
                     " from korva_fin.limite_solicitacao where id_limite_solicitacao = $1"_s, {id});
    }
};

} // namespace

TEST_F(SolicitacaoCreditoTest, ThePeriodTakesTheWholeLastDayAndTheCustomerNarrowsIt)
{
    auto* f = lista();
    EXPECT_EQ(f->windowTitle(), u"Solicitação de Limite de Crédito"_s);
    EXPECT_EQ(f->lblCliente->text(), u"< Todos >"_s);
    // 23:59 of the last day is in; the midnight after it and the second before the first day are out.
    EXPECT_EQ(ids(f), u"2,5,3"_s);
    // Of the three requests in the period, 5 and 3 belong to customer 501 and 2 to customer 500.
    filtra(f, u"10/03/2026"_s, u"12/03/2026"_s, u"501"_s);
    EXPECT_EQ(f->lblCliente->text(), u"JOSÉ DA SILVA"_s);
    EXPECT_EQ(ids(f), u"5,3"_s);
    // Request 4 is stamped at midnight exactly, so the start of the period has to be inclusive for
    // it to appear.
    filtra(f, u"13/03/2026"_s, u"13/03/2026"_s, u"0"_s);
    EXPECT_EQ(ids(f), u"4"_s);
    // Leaving the edit is enough to have the code refused, without a search. The message comes as
    // a dialog and the edit is emptied, while the error list checked below stays clean.
    digita(f->edtCliente, u"777"_s);
    EXPECT_EQ(dialogs.texts(), QStringList{u"Cliente não Cadastrado no Sistema!"_s});
    EXPECT_EQ(f->edtCliente->text(), QString());
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(SolicitacaoCreditoTest, TheGridShowsBothBandsAndPendingRowsInRed)
{
    auto* f = lista();
    QStringList bandas;
    // The band goes with the title because "Valor", "Data" and "Usuário" occur under both bands
    // and the title alone would not tell them apart.
    for (const ui::GridColumn& c : f->gridManutencaoCredito->Columns()) bandas << c.Band + u"/"_s + c.Title;
    EXPECT_EQ(bandas.join(u','), u"Solicitação/ID,Solicitação/Origem,Solicitação/Código Cliente,Solicitação/Razão Social,"
                                 "Solicitação/Data,Solicitação/Usuário,Solicitação/Motivo,Solicitação/Valor,Aprovação/Valor,"
                                 "Aprovação/Data,Aprovação/Usuário,Aprovação/Situação"_s);
    QStringList cores;
    // The rows follow the list's order, 2, 5 and 3, which gives one request in each situation.
    for (int linha = 0; linha < 3; ++linha) {
        const ui::RowColors c = f->gridManutencaoCredito->RowColorsAt(linha);
        cores << (c.Text == QColor(Qt::red) ? u"vermelho"_s : u"-"_s);
    }
    EXPECT_EQ(cores.join(u','), u"-,-,vermelho"_s); // approved, refused, pending
    // Back to request 2, seeded with origin TE and an approved value of 180: the list shows the
    // origin as a word and the value with two decimals.
    f->MainTableQuery.First();
    EXPECT_EQ(Campo(f->MainTableQuery, "ORIGEM_SOLICITACAO").AsString(), u"Telemarketing"_s);
    EXPECT_EQ(Campo(f->MainTableQuery, "VALOR_APROVADO").DisplayText(), u"180,00"_s);
    EXPECT_EQ(f->gridManutencaoCredito->palette().color(QPalette::Highlight), QColor(0x0A, 0x24, 0x6A));
}

// Under the administrator: the database refuses a buyer any change of a
// request already analysed.
TEST_F(SolicitacaoCreditoTest, AnApprovedRequestIsOnlyLookedAtARefusedOneChangesValueAndReasonOnlyAsTheAdministrator)
{
    bindAdministrator();
    auto* f = lista();
    ASSERT_TRUE(f->MainTableQuery.Locate(u"ID_LIMITE_SOLICITACAO"_s, 2));
    // The script is queued before the click because the form is modal: B_Altera->Click() does not
    // return until the script has closed it. The cast relies on the details form being the next
    // modal one to open.
    ui::ModalDriver::push([](ui::Form& fm) {
        auto& d = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(fm);
        EXPECT_EQ(d.windowTitle(), u"Detalhes Solicitação de Limite de Crédito"_s);
        EXPECT_FALSE(d.DBE_LimiteSolicitado->isEnabled());
        EXPECT_FALSE(d.DBM_Motivo->isEnabled());
        EXPECT_FALSE(d.B_Grava->isEnabled());
        EXPECT_FALSE(d.DBE_Codigo->isEnabled());
        // The label follows the customer's type: CNPJ for 500, seeded as J, and CPF for 501 below,
        // seeded as F.
        EXPECT_EQ(d.lblDocumento->text(), u"CNPJ "_s);
        EXPECT_EQ(d.DBT_Situacao->text(), u"Aprovada"_s);
        // No head office: nothing under "Rede"; no category: no tolerance.
        EXPECT_EQ(textos(d.ColunaCliente), u"20.000,00|0,00|0,00|0,00|20.000,00|7.000,00"_s);
        EXPECT_EQ(textos(d.ColunaRede), u"-|-|-|-|-|-"_s);
        click(d.B_Sair);
    });
    f->B_Altera->Click();
    ASSERT_TRUE(f->MainTableQuery.Locate(u"ID_LIMITE_SOLICITACAO"_s, 5));
    ui::ModalDriver::push([](ui::Form& fm) {
        auto& d = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(fm);
        // A refused request opens its value and reason, but the customer stays fixed.
        EXPECT_TRUE(d.DBE_LimiteSolicitado->isEnabled());
        EXPECT_FALSE(d.DBE_Codigo->isEnabled());
        EXPECT_EQ(d.lblDocumento->text(), u"CPF "_s);
        EXPECT_EQ(d.lblNome->text(), u"Nome "_s);
        // Limit 5 000 + 0 - 1 500 debit - 800 orders; the network shows the head office's order limit.
        EXPECT_EQ(textos(d.ColunaCliente), u"5.000,00|0,00|1.500,00|800,00|2.700,00|1.500,00"_s);
        // Customer 501 points to 500 through cgc_matriz, which is what makes this column visible.
        // Only the last figure differs from the customer's own: 7000 from the head office instead
        // of 1500.
        EXPECT_EQ(textos(d.ColunaRede), u"5.000,00|0,00|1.500,00|800,00|2.700,00|7.000,00"_s);
        type(d.DBE_LimiteSolicitado, u"650"_s);
        // Selects the old reason first, so that the typing replaces RECUSADA instead of adding to
        // it.
        d.DBM_Motivo->selectAll();
        type(d.DBM_Motivo, u"SAFRA NOVA"_s);
        click(d.B_Grava);
    });
    f->B_Altera->Click();
    EXPECT_EQ(errors, QStringList{});
    // Only the value and the reason change. The situation stays C, the origin EN, and the final f
    // shows that the request still belongs to ANA and not to whoever edited it.
    EXPECT_EQ(solicitacao(5), u"501:650.00:SAFRA NOVA:C:EN:f"_s);
}

TEST_F(SolicitacaoCreditoTest, OnlyAPendingRequestCanBeDeleted)
{
    auto* f = lista();
    // Request 5 is refused, not pending, so the message comes at once and no confirmation is
    // asked.
    ASSERT_TRUE(f->MainTableQuery.Locate(u"ID_LIMITE_SOLICITACAO"_s, 5));
    f->B_Exclui->Click();
    EXPECT_EQ(dialogs.texts(), QStringList{u"Solicitação não está pendente, não pode ser excluída!"_s});
    ASSERT_TRUE(f->MainTableQuery.Locate(u"ID_LIMITE_SOLICITACAO"_s, 3));
    // Drops the first message, so that the check below sees only the question. The answer has to
    // be queued before the click that asks for it.
    dialogs.clear();
    dialogs.push(ui::IDYES);
    f->B_Exclui->Click();
    EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir registro?"_s});
    EXPECT_EQ(linha(u"select string_agg(id_limite_solicitacao::text, ',' order by 1) from korva_fin.limite_solicitacao"_s),
              u"1,2,4,5"_s);
    // The list has already dropped request 3 without a new search.
    EXPECT_EQ(ids(f), u"2,5"_s);
}

TEST_F(SolicitacaoCreditoTest, ANewRequestTakesTheCustomersDataAndItsSituationFollowsTheCode)
{
    auto* f = lista();
    ui::ModalDriver::push([this](ui::Form& fm) {
        auto& d = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(fm);
        EXPECT_TRUE(d.DBE_Codigo->isEnabled());
        EXPECT_EQ(d.DBT_Situacao->text(), u"Pendente"_s);
        // Two codes in a row: the name and the limit must follow the second one and keep nothing
        // of 500.
        digita(d.DBE_Codigo, u"500"_s);
        EXPECT_EQ(d.DBE_Nome->text(), u"AGRO MATRIZ LTDA"_s);
        // Takes only the first figure, the limit, as the others are covered by the test of
        // existing requests.
        EXPECT_EQ(textos(d.ColunaCliente).section(u'|', 0, 0), u"20.000,00"_s);
        digita(d.DBE_Codigo, u"501"_s);
        EXPECT_EQ(d.DBE_Nome->text(), u"JOSÉ DA SILVA"_s);
        EXPECT_EQ(d.DBE_Fantasia->text(), u"ZÉ"_s);
        EXPECT_EQ(textos(d.ColunaCliente).section(u'|', 0, 0), u"5.000,00"_s);
        digita(d.DBE_LimiteSolicitado, u"9000"_s);
        // The reason holds 128 characters, so the last 12 of the 140 typed are dropped in the edit
        // and the save goes through without an error.
        type(d.DBM_Motivo, QString(140, u'x'));
        EXPECT_EQ(d.DBM_Motivo->toPlainText().size(), 128);
        click(d.B_Grava);
    });
    click(f->B_Novo);
    EXPECT_EQ(errors, QStringList{});
    // The seed moves the sequence to 10, past its own ids 1 to 5, so the highest id is the request
    // just saved.
    const qint64 id = linha(u"select max(id_limite_solicitacao) from korva_fin.limite_solicitacao"_s).toLongLong();
    // A request made from the list is stored as pending, with origin MA and the connected user.
    EXPECT_EQ(solicitacao(id), u"501:9000.00:"_s + QString(128, u'x') + u":P:MA:t"_s);
}

// A customer with an alphanumeric CNPJ, stored punctuated or bare, shows it
// whole in the request, which is filed for it.
TEST_F(SolicitacaoCreditoTest, ARequestForACustomerWithAnAlphanumericCnpjShowsItAndIsFiled)
{
    // The same number in both forms: 502 stores it with punctuation and 503 without, and both must
    // show the punctuated text.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome) values (92, 502, 'ALFA'), (93, 503, 'BETA');"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, cgc, tipo_pessoa, limite_credito) values"
            " (502, 92, 'ALFA LTDA', '12.ABC.345/01DE-35', 'J', 1000), (503, 93, 'BETA LTDA', '12ABC34501DE35', 'J', 1000)"_s);
    for (const char* codigo : {"502", "503"}) {
        SCOPED_TRACE(codigo);
        auto* f = lista();
        // Capturing by reference holds because the script runs inside the click below, while
        // codigo is still in scope.
        ui::ModalDriver::push([&](ui::Form& fm) {
            auto& d = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(fm);
            digita(d.DBE_Codigo, QString::fromLatin1(codigo));
            EXPECT_EQ(d.DBE_Documento->text(), u"12.ABC.345/01DE-35"_s);
            digita(d.DBE_LimiteSolicitado, u"3000"_s);
            type(d.DBM_Motivo, u"ampliação"_s);
            click(d.B_Grava);
        });
        click(f->B_Novo);
        EXPECT_EQ(errors, QStringList{});
        const qint64 id = linha(u"select max(id_limite_solicitacao) from korva_fin.limite_solicitacao"_s).toLongLong();
        // Each round files one more request, so the highest id is the one for the current code.
        EXPECT_EQ(solicitacao(id), QString::fromLatin1(codigo) + u":3000.00:ampliação:P:MA:t"_s);
    }
}

TEST_F(SolicitacaoCreditoTest, WithoutCreditAnalysisOrTheUsersRightNeitherRoadOpensARequest)
{
    // One change to the settings and the message it must lead to on both roads.
    struct Caso {
        QString sql, mensagem;
    };
    // The message depends on what is missing. A user whose row has solicitar_credito = 0 is told
    // about the permission, but a user with no row at all gets the same message as when the
    // parameter is off.
    const Caso casos[] = {
        {u"update korva_ven.parametros set ativar_controle_anali_credito = 0"_s,
         u"Atenção! Só é permitido utilizar esse programa se o Parâmetro de Vendas \"Ativar Controle de Análise de Crédito\" "
         "estiver marcado. Por favor, verifique!"_s},
        {u"update korva_ven.permissao_analise_credito set solicitar_credito = 0"_s,
         u"Atenção! Usuário concectado não possui permissão para Solicitar Crédito! Por favor, verifique em Parâmetros de "
         "Vendas, abas Crédito e Cobrança, Análise de Crédito."_s},
        {u"delete from korva_ven.permissao_analise_credito"_s,
         u"Atenção! Só é permitido utilizar esse programa se o Parâmetro de Vendas \"Ativar Controle de Análise de Crédito\" "
         "estiver marcado. Por favor, verifique!"_s},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql.toStdString());
        // Puts back the settings that allow requests before applying the case's change, so that no
        // case inherits the previous one's.
        db.exec(u"delete from korva_ven.permissao_analise_credito; delete from korva_ven.parametros;"
                "insert into korva_ven.parametros (codigo_empresa, ativar_controle_anali_credito) values (1, 1);"
                "insert into korva_ven.permissao_analise_credito values (1, pg_temp.login(), 1);"_s + c.sql);
        dialogs.clear();
        // The list closes itself once the message is confirmed.
        auto* f = ui::Form::Create<TF_Solicita_Alteracao_Limite_Credito>();
        ui::FreeAtExit libera(f);
        f->Show();
        // Polls while events are processed, since the form may still be visible when Show returns.
        QTRY_VERIFY(!f->isVisible());
        // The customer form's road: no request form is shown (the driver has no script for one).
        SolicitaCreditoCliente(501);
        // The same message twice, once from the list and once from the customer form's road.
        EXPECT_EQ(dialogs.texts(), (QStringList{c.mensagem, c.mensagem}));
    }
    // The five seeded requests and no more: neither road stored anything in any of the cases.
    EXPECT_EQ(linha(u"select count(*) from korva_fin.limite_solicitacao"_s), u"5"_s);
}

TEST_F(SolicitacaoCreditoTest, TheCustomerFormsRoadOpensARequestOfOriginEsForThatCustomerOnly)
{
    ui::ModalDriver::push([](ui::Form& fm) {
        auto& d = static_cast<TF_Solicita_Alteracao_Limite_Credito_Detalhe&>(fm);
        // The customer is given by the caller, so the code, the search and the new-request button
        // are all closed and the request cannot move to someone else.
        EXPECT_FALSE(d.DBE_Codigo->isEnabled());
        EXPECT_FALSE(d.B_ProcuraCliente->isEnabled());
        EXPECT_FALSE(d.B_Novo->isEnabled());
        EXPECT_EQ(d.DBE_Codigo->text(), u"500"_s);
        EXPECT_EQ(d.DBE_Nome->text(), u"AGRO MATRIZ LTDA"_s);
        EXPECT_EQ(d.DBT_Origem->text(), u"Entidade Solicitação"_s);
        // No reason is typed here, which the save accepts.
        type(d.DBE_LimiteSolicitado, u"25000"_s);
        click(d.B_Grava);
    });
    SolicitaCreditoCliente(500);
    EXPECT_EQ(errors, QStringList{});
    // With the parameter on and the right granted, this road opens the form without a message.
    EXPECT_EQ(dialogs.texts(), QStringList{});
    const qint64 id = linha(u"select max(id_limite_solicitacao) from korva_fin.limite_solicitacao"_s).toLongLong();
    // Four parts after the value's customer are not expected here: the null reason drops out,
    // leaving code, value, situation, origin ES and the connected user.
    EXPECT_EQ(solicitacao(id), u"500:25000.00:P:ES:t"_s);
}
