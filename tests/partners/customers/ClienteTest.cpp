// The customer role form through its controls on a real database, opened
// from the partner hub as the buyer opens it.
#include "framework/Globais.h"
#include "integration/Sefaz.h"
#include "partners/customers/Entidade2Cliente.h"
#include "partners/customers/Entidade2ClienteRegistros.h"
#include "platform/db/Database.h"

#include "tests/partners/registry/PartnersFixture.h"
#include "tests/support/StandInServer.h"

#include <QLabel>
#include <string_view>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Another workstation makes every partner a customer, with its role link.
const QString kOutroCadastra =
    u"insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social)"
    " select codigo_entidade, id_entidade, nome from korva_ven.entidade;"
    "insert into korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)"
    " select nextval('korva_ven.sq_relacionamento_entidade'), id_entidade, 11 from korva_ven.entidade"_s;

// Each test drives the real form through a script handed to the hub: the script runs while the
// customer form is open, and the checks after the call see what remains once it has closed.
// Messages met on the way gather in `dialogs`, unexpected failures in `errors`, and the database
// is read back as short joined strings, so a whole row can be compared with one literal.
class ClienteTest : public PartnersFixture {
protected:
    // The base goes first because the seeding below needs its `db`. The customer form is
    // registered before a test can open the role, which abreCliente depends on.
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraCliente();
        // Keys and codes differ on purpose: code 5 has key 2, sector code 40 has key 4, type codes
        // 60 and 70 have keys 6 and 7. A test that types the code and reads the key back thus
        // proves the look-up ran. The current user is tied to type 6 alone, so typing 70 brings
        // the permission warning, and the daily rate 0.33 comes back as 0.3300 in a new customer's
        // row.
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico')"
                " on conflict (codigo_empresa) do nothing; select pkg_korva.set_empresa(1);"
                "insert into korva_fin.situacao_cliente values (2, 5, 'BLOQUEADO');"
                "insert into korva_fin.regiao_venda values (3, 'NORTE');"
                "insert into korva_ven.setor_entrega values (4, 40, 'SETOR QUARENTA');"
                "insert into korva_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) values (6, 60, 'VAREJO'), (7, 70, 'ATACADO');"
                "insert into korva_fin.tipo_cadastro_usuario values (6, pg_temp.login());"
                "insert into korva_fin.parametros (codigo_empresa, percentual_mora_diaria) values (1, 0.33);"_s);
    }
    // Undoes SetUp in reverse: role 1 gets an empty registration while the fixture still stands,
    // and then the base is taken down.
    void TearDown() override
    {
        RegistraPapel(1, {});
        PartnersFixture::TearDown();
    }
    // A new legal person saved in the hub, its customer form run by `script`.
    qint64 novoCliente(std::function<void(TF_Entidade2_Cliente&)> script, const QString& cnpj = u"11222333000181"_s)
    {
        // The order matters: the partner is entered in the hub first, its key is read from the
        // hub's query, and then the customer form opens on it. The key is returned because the
        // callers look the customer row up by id_entidade after the form has closed.
        hub();
        pessoaJuridica(cnpj);
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        abreCliente(std::move(script));
        return id;
    }
    void abreCliente(std::function<void(TF_Entidade2_Cliente&)> script)
    {
        // The cast is unchecked, so it relies on SetUp having registered TF_Entidade2_Cliente for
        // Papel::Cliente. The lambda keeps its own copy of `script`, which therefore does not
        // depend on the lifetime of this function's parameter.
        abrePapel(Papel::Cliente, [script](ui::Form& f) { script(static_cast<TF_Entidade2_Cliente&>(f)); });
    }
    static QWidget* controle(TF_Entidade2_Cliente& f, const char* nome)
    {
        // Finds the control by object name anywhere below the form. The name has to be unique
        // there to be useful: "DBEdit2" occurs on several pages, so the account edit is reached
        // through f.Contabilidade instead. EXPECT is used because the ASSERT macros cannot stand
        // in a function that returns a value.
        QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // Types into a control of the customer form and leaves it.
    void digita(TF_Entidade2_Cliente& f, const char* nome, const QString& valor)
    {
        // Leaving is part of the entry: the tests read the looked-up description, such as "ATIVO"
        // for code 1, straight after this call, and collect the messages that leaving a field
        // brings up. Code that sets a field through Campo skips both the typing and the leaving.
        QWidget* w = controle(f, nome);
        f.PageControl1->FocusControl(w);
        type(w, valor);
        leave(w);
    }
    QString cliente(qint64 id, const QString& colunas)
    {
        // `colunas` is pasted into the select as SQL, so it may hold expressions as well as column
        // names, while the key is bound as $1. concat_ws leaves nulls out altogether, without an
        // empty place between colons: a null in the middle shortens the string and the comparison
        // fails. To check for a null, ask "x is null", which prints t or f.
        return linha(u"select concat_ws(':', %1) from korva_fin.cliente where id_entidade = $1"_s.arg(colunas), {id});
    }
};

} // namespace

// Covers the first save of a customer from end to end, then a second save of the same partner. The
// first must create the row, its role link, one occurrence and one limit request; the second must
// update the row and leave the other three as they were.
TEST_F(ClienteTest, ANewLegalEntityCustomerIsWrittenWithThePartnersDataDefaultsOneLinkOneLookUpAndItsFirstRequest)
{
    // Three switches are set before the form opens: credit control for company 1, the current
    // user's right to credit analysis, and the right to change the head-office CNPJ. With them the
    // credit panel shows, the limit can be typed and dbeCgcMatriz accepts an entry.
    db.exec(u"insert into korva_ven.parametros (codigo_empresa, ativar_controle_anali_credito) values (1, 1);"
            "insert into korva_ven.permissao_analise_credito values (1, pg_temp.login(), 1);"
            "update korva_ven.item_setup_entidade set altera_cnpj_matriz = 1"_s);
    // The steps of novoCliente are written out here because the registry answer has to be put in
    // the hub between saving the partner and opening the customer form. Its CNPJ is copied from
    // the saved partner, so that the answer belongs to the same document.
    hub();
    pessoaJuridica();
    const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
    // The registry answer held for this document stands in for the look-up.
    hub_->F_SEFAZ->XMLCadastro.CNPJ = Campo(hub_->qryEntidade, "CPF_CNPJ").AsString();
    hub_->F_SEFAZ->XMLCadastro.SituacaoCadastro = u"1"_s;
    hub_->F_SEFAZ->XMLCadastro.XML = u"<retConsCad/>"_s;
    abreCliente([this](TF_Entidade2_Cliente& f) {
        EXPECT_EQ(f.windowTitle(), u"Entidade Cliente"_s);
        EXPECT_FALSE(f.B_Novo->isVisible());
        EXPECT_EQ(f.PageControl1->ActivePage(), f.tsDadosPessoais);
        EXPECT_EQ(f.Label5->text(), u"CNPJ"_s);
        EXPECT_TRUE(f.panLimiteCredito->isVisible());
        EXPECT_TRUE(f.DBE_LimiteCliente->isEnabled());
        EXPECT_TRUE(f.dbeInscricaoMunicipal->isVisible());
        EXPECT_TRUE(f.Situacao->Edit->isEnabled());
        // The situation is typed by its code and the description beside it proves that the row was
        // found. It must be given for the save to pass, since a customer without a situation is
        // refused.
        digita(f, "DBESITUACAO", u"1"_s);
        EXPECT_EQ(f.Situacao->Descricao->text(), u"ATIVO"_s);
        digita(f, "DBE_LimiteCliente", u"1000"_s);
        digita(f, "dbeContato", u"maria"_s);
        digita(f, "dbeCgcMatriz", u"11222333000181"_s);
        f.PageControl1->SetActivePage(f.tsEnderecoCobranca);
        digita(f, "dbePontoReferenciaCobranca", u"portão azul"_s);
        // The letter is there to be dropped by the coordinate filter while typing: "-15.6a01" is
        // stored as -15.601. In the same way the lower-case "portão azul" and "maria" come back in
        // capitals and the bare head-office digits come back masked.
        digita(f, "dbeLatitude", u"-15.6a01"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // Read the expected text in column order: partner data first, then the collection address
    // taken from the same partner, then the typed fields, then the defaults. After the head-office
    // CNPJ come situation 1, CH, CO, C, four ones, four zeros and the rate. The two times contain
    // a colon themselves, so they read 08:00:08:00. The last two t's say that the typed limit was
    // not written to limite_credito and that the registration date was set.
    EXPECT_EQ(cliente(id, u"codigo_cliente = (select codigo_entidade from korva_ven.entidade where id_entidade = $1),"
                          " razao_social, nome_fantazia, cgc, inscricao_estadual, tipo_pessoa, cep, cidade, uf, codigo_cidade,"
                          " cep_cobranca, cidade_cobranca, e_mail_cobranca, cnpj_cobranca, ponto_referencia_cobranca, latitude,"
                          " contato, cgc_matriz, sequencial_situacao_cliente, tipo_troca, especie_pagamento, origem,"
                          " bloqueio_automatico, utiliza_parametro_exportacao, status_compra, forma_analise_credito,"
                          " quebra_nota_itens, quebra_nota_linha, orgao_publico, imprimir_peso_padrao_danfe,"
                          " percentual_mora_diaria, to_char(compra_seg_horario, 'HH24:MI'), to_char(compra_sab_horario, 'HH24:MI'),"
                          " limite_credito is null, data_cadastro is not null"_s),
              u"t:FRIGORÍFICO PANTANAL LTDA:PANTANAL:11.222.333/0001-81:133456789:J:78005-000:CUIABÁ:MT:7:78005-000:CUIABÁ:"
              "compras@pantanal.com.br:11.222.333/0001-81:PORTÃO AZUL:-15.601:MARIA:11.222.333/0001-81:1:CH:CO:C:1:1:1:1:0:0:0:0:"
              "0.3300:08:00:08:00:t:t"_s);
    // The link is counted through the type's code 1 and not through its key, so the check holds
    // whatever key that type has.
    EXPECT_EQ(linha(u"select count(*) from korva_ven.relacionamento_entidade r join korva_ven.tipo_entidade t"
                    " on t.id_tipo_entidade = r.id_tipo_entidade where r.id_entidade = $1 and t.codigo_tipo_entidade = 1"_s, {id}),
              u"1"_s);
    // There is no where clause: string_agg would list a second occurrence after a comma, so this
    // equality also proves that there is exactly one. The query on limite_solicitacao below works
    // the same way.
    EXPECT_EQ(linha(u"select string_agg(tipo_consulta || ':' || historico, ',') from korva_fin.ocorrencia_cliente"_s),
              u"Z:Consulta Automática Sefaz"_s);
    // The 1000 typed as the limit has become a request: pending (P), with the initial-limit text
    // as motive, origin EN and the current user. A request added by hand on the credit tab leaves
    // the origin null.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', valor_solicitado, situacao, motivo, origem, usuario = pg_temp.login()), ',')"
                    " from korva_fin.limite_solicitacao"_s),
              u"1000.00:P:LIMITE DE CRÉDITO INICIAL:EN:t"_s);

    // Saved again: the row follows the partner, no second link, no second request.
    db.exec(u"update korva_ven.entidade set fantasia = 'PANTANAL CARNES' where id_entidade = "_s + QString::number(id));
    // The hub is prepared again for the same partner so that the form opens on the changed trade
    // name. The customer now exists, so its query opens in Edit and no longer in Insert.
    hub_->PreparaDetalhe(id, false);
    abreCliente([this](TF_Entidade2_Cliente& f) {
        EXPECT_EQ(f.qryCliente.State(), platform::db::DataSetState::Edit);
        // With the first request still pending, the limit is closed to typing and the panel names
        // the state. The situation edit, open for the new customer, is closed as well.
        EXPECT_FALSE(f.DBE_LimiteCliente->isEnabled());
        EXPECT_EQ(f.DBT_Situacao->text(), u"Pendente"_s);
        EXPECT_FALSE(f.Situacao->Edit->isEnabled());
        digita(f, "dbeCargoContato", u"gerente"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // The changed trade name reached the customer row although nobody typed it in this form, while
    // the reference point typed at the first save survived.
    EXPECT_EQ(cliente(id, u"nome_fantazia, cargo_contato, ponto_referencia_cobranca"_s), u"PANTANAL CARNES:GERENTE:PORTÃO AZUL"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_ven.relacionamento_entidade where id_entidade = $1"_s, {id}), u"1"_s);
    // Requests and occurrences counted together as "requests:occurrences". Still 1:1 means that
    // saving again neither asked for the limit nor recorded the registry look-up a second time.
    EXPECT_EQ(linha(u"select count(*) || ':' || (select count(*) from korva_fin.ocorrencia_cliente)"
                    " from korva_fin.limite_solicitacao"_s),
              u"1:1"_s);
}

// "&Grava", "Yes" on closing and a tab's "Adiciona" followed by closing store a new customer
// alike: the head office is checked first, and the limit typed becomes one pending request.
TEST_F(ClienteTest, EveryRoadThatStoresANewCustomerChecksTheHeadOfficeAndAsksTheTypedLimitOnce)
{
    // The same three switches as in the first test: without them neither the limit nor the
    // head-office CNPJ could be typed, and the roads would have nothing to check.
    db.exec(u"insert into korva_ven.parametros (codigo_empresa, ativar_controle_anali_credito) values (1, 1);"
            "insert into korva_ven.permissao_analise_credito values (1, pg_temp.login(), 1);"
            "update korva_ven.item_setup_entidade set altera_cnpj_matriz = 1"_s);
    enum class Caminho { Grava, FechaSim, AdicionaEFecha };
    struct Caso {
        const char* caso;
        Caminho caminho;
        QString cnpj;
    };
    // The partners of earlier rounds stay in the database, so each round brings a CNPJ of its own,
    // used both for the partner and as its head office. The last one holds letters typed small, to
    // show that they are accepted and stored in capitals.
    const Caso casos[] = {
        {"Grava", Caminho::Grava, u"11222333000181"_s},
        {"close, Yes", Caminho::FechaSim, u"11444777000161"_s},
        {"delivery place's Adiciona, then close", Caminho::AdicionaEFecha, u"12345678000195"_s},
        {"Grava, an alphanumeric CNPJ typed in small letters", Caminho::Grava, u"12abc34501de35"_s},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // The old hub is freed and the pointer cleared so that novoCliente starts from a new hub.
        // The requests are deleted as well, because the query at the end of the round reads the
        // whole table and a leftover from the round before would appear in it.
        if (hub_) hub_->Free();
        hub_ = nullptr;
        db.exec(u"delete from korva_fin.limite_solicitacao"_s);
        // The road taken, once; `aceita`: the save is expected to pass.
        auto salva = [&](TF_Entidade2_Cliente& f, bool aceita) {
            switch (c.caminho) {
            case Caminho::Grava:
                click(f.B_Grava);
                break;
            case Caminho::FechaSim:
                // The answer is queued before the click, since the question is asked and answered
                // while the click is still running.
                dialogs.push(ui::IDYES);
                click(f.B_Sair);
                break;
            case Caminho::AdicionaEFecha:
                // "Adiciona" stores a new customer before it opens the delivery-place dialog. On a
                // refused save that dialog must not appear, so no script is queued for it then.
                f.PageControl1->SetActivePage(f.tsEnderecoCobranca);
                // A refused save opens no dialog (strict driver: one opened without a script fails the test).
                if (aceita)
                    ui::ModalDriver::push([this](ui::Form& d) {
                        // This road is about the customer, not the place: the dialog is closed
                        // again with "No", so no delivery place is stored.
                        QApplication::setActiveWindow(&d);
                        dialogs.push(ui::IDNO);
                        click(static_cast<TF_Entidade2_Cliente_Local_Entrega&>(d).B_Sair);
                    });
                click(f.LocaisEntrega->Adiciona);
                if (aceita) {
                    // An empty queue proves that the dialog did open and ran its script; otherwise
                    // the road would pass without having been taken. Closing with "Yes" afterwards
                    // is the point where the limit could be asked for twice, which the single
                    // request expected at the end of the round rules out.
                    EXPECT_TRUE(ui::ModalDriver::empty());
                    dialogs.push(ui::IDYES);
                    click(f.B_Sair);
                }
                break;
            }
        };
        const qint64 id = novoCliente(
            [&](TF_Entidade2_Cliente& f) {
                digita(f, "DBESITUACAO", u"1"_s);
                digita(f, "DBE_LimiteCliente", u"2500"_s);
                // An invalid head office stops every road before anything is written.
                digita(f, "dbeCgcMatriz", u"11222333000100"_s);
                // Messages from typing are dropped so that the check below sees those of this
                // attempt alone. The number ends in 00 where 11222333 0001 needs the check digits
                // 81, and so it is invalid.
                dialogs.clear();
                salva(f, false);
                // The texts are filtered because the roads differ in what else they ask: closing
                // with "Yes" also logs its own question. Exactly one head-office message must
                // remain, whichever road was taken.
                EXPECT_EQ(dialogs.texts().filter(u"CNPJ Matriz"_s), QStringList{u"CNPJ Matriz inválido! "_s});
                EXPECT_TRUE(f.isVisible());
                // The query still being in Insert shows that the row was not posted, and the
                // counts show that neither the customer nor the request reached the tables.
                EXPECT_EQ(f.qryCliente.State(), platform::db::DataSetState::Insert);
                EXPECT_EQ(linha(u"select count(*) || ':' || (select count(*) from korva_fin.limite_solicitacao)"
                                " from korva_fin.cliente where cgc_matriz = '11.222.333/0001-00'"_s),
                          u"0:0"_s);
                digita(f, "dbeCgcMatriz", c.cnpj);
                dialogs.clear();
                // The same road is tried again on the same open form with the valid number, which
                // also proves that the refusal left the form fit for use.
                salva(f, true);
                EXPECT_EQ(dialogs.texts().filter(u"CNPJ Matriz"_s), QStringList{});
            },
            c.cnpj);
        EXPECT_EQ(errors, QStringList{});
        // The three replaces strip the mask, so the digits and letters can be compared with what
        // was typed, raised to capitals: 12abc34501de35 must be stored as 12ABC34501DE35.
        EXPECT_EQ(cliente(id, u"replace(replace(replace(cgc_matriz, '.', ''), '/', ''), '-', '')"_s), c.cnpj.toUpper());
        // The two tables are deliberately joined without a condition. A request belonging to some
        // other customer is then not hidden but shows as f in the last place, and a second request
        // shows after a comma.
        EXPECT_EQ(linha(u"select string_agg(concat_ws(':', l.valor_solicitado, l.situacao, l.motivo, l.origem, l.usuario = pg_temp.login(),"
                        " l.codigo_cliente = c.codigo_cliente), ',') from korva_fin.limite_solicitacao l, korva_fin.cliente c"
                        " where c.id_entidade = $1"_s,
                        {id}),
                  u"2500.00:P:LIMITE DE CRÉDITO INICIAL:EN:t:t"_s);
    }
}

// The panel shows the request the customer row points to, also when a newer one followed it.
TEST_F(ClienteTest, TheCreditPanelShowsTheRequestTheCustomerPointsToNotTheNewest)
{
    db.exec(u"insert into korva_ven.parametros (codigo_empresa, ativar_controle_anali_credito) values (1, 1);"
            "insert into korva_ven.permissao_analise_credito values (1, pg_temp.login(), 1)"_s);
    // The customer is saved without a limit; the requests are then written by SQL, so each case
    // controls which one the row points to.
    const qint64 id = novoCliente([this](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        click(f.B_Grava);
    });
    struct Caso {
        QString apontada;  // value:situation of the request pointed to
        QString limite;    // what the panel shows
        QString situacao;
    };
    // A refused request keeps its own word, not "Pendente".
    const Caso casos[] = {{u"2000:A"_s, u"2.000,00"_s, u"Aprovado"_s},
                          {u"1500:C"_s, u"1.500,00"_s, u"Recusada"_s},
                          {u"1800:E"_s, u"1.800,00"_s, u"Em Avaliação"_s}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.apontada.toStdString());
        const QStringList a = c.apontada.split(u':');
        // Request 1 is the one pointed to, request 2 the newer one: 9000 and pending. A panel
        // reading the newest would show 9.000,00 and "Pendente" in every case. The customer's own
        // limit is set to 0, so the value shown cannot come from there either.
        db.exec(u"delete from korva_fin.limite_solicitacao;"
                "insert into korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, valor_solicitado, situacao)"
                " select 1, codigo_cliente, %1, '%2' from korva_fin.cliente;"
                "insert into korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, valor_solicitado, situacao)"
                " select 2, codigo_cliente, 9000, 'P' from korva_fin.cliente;"
                "update korva_fin.cliente set id_limite_solicitacao = 1, limite_credito = 0"_s.arg(a[0], a[1]));
        // Reopens the form on the rows just written. The limit must be closed in each of the three
        // states, also after a refusal.
        hub_->PreparaDetalhe(id, false);
        abreCliente([&](TF_Entidade2_Cliente& f) {
            EXPECT_TRUE(f.panLimiteCredito->isVisible());
            EXPECT_EQ(f.DBE_LimiteCliente->text(), c.limite);
            EXPECT_EQ(f.DBT_Situacao->text(), c.situacao);
            EXPECT_FALSE(f.DBE_LimiteCliente->isEnabled());
            dialogs.push(ui::IDNO);
            click(f.B_Sair);
        });
        EXPECT_EQ(errors, QStringList{});
    }
}

// The collection postal code is one code typed as eight digits or with its hyphen; an unknown one is told twice
// as it is left and refused by the save, which leaves the form open.
TEST_F(ClienteTest, TheCollectionPostalCodeTakesEightDigitsOrTheHyphenAlikeAndAnUnknownOneIsTold)
{
    db.exec(u"insert into korva_fin.cidade (id_cidade, codigo, descricao, uf) values (8, 5108402, 'Várzea Grande', 'MT');"
            "insert into korva_fin.cep values ('78110-000', 'AVENIDA CENTRAL', 8, 'CENTRO')"_s);
    const qint64 id = novoCliente([this](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        f.PageControl1->SetActivePage(f.tsEnderecoCobranca);
        for (const QString& typed : {u"78110000"_s, u"78110-000"_s}) {
            SCOPED_TRACE(typed.toStdString());
            dialogs.clear();
            // The address is emptied before each entry. Without this the second pass would find
            // the street left by the first and succeed even if the hyphenated code were not looked
            // up.
            Campo(f.qryCliente, "ENDERECO_COBRANCA").Clear();
            type(f.dbeCEP, typed);
            leave(f.dbeCEP);
            EXPECT_EQ(dialogs.texts(), QStringList{});
            EXPECT_EQ(Campo(f.qryCliente, "CEP_COBRANCA").AsString(), u"78110-000"_s);
            EXPECT_EQ(Campo(f.qryCliente, "CIDADE_COBRANCA").AsString() + u":"_s + Campo(f.qryCliente, "UF_COBRANCA").AsString() +
                          u":"_s + Campo(f.qryCliente, "ENDERECO_COBRANCA").AsString(),
                      u"Várzea Grande:MT:AVENIDA CENTRAL"_s);
        }
        dialogs.clear();
        // Leaving an unknown code gives two messages, the first with the code already masked. The
        // save has a third wording of its own, which tells its check from the one made on leaving.
        type(f.dbeCEP, u"78999000"_s);
        leave(f.dbeCEP);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"O CEP 78999-000 não está cadastrado."_s, u"CEP Inválido!!"_s}));
        dialogs.clear();
        click(f.B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{u"CEP não encontrado!"_s});
        EXPECT_TRUE(f.isVisible());
        // The right code is typed into the same form and the save then passes without a message,
        // so the refusal left nothing behind that blocks it.
        type(f.dbeCEP, u"78110000"_s);
        leave(f.dbeCEP);
        dialogs.clear();
        click(f.B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{});
    });
    EXPECT_EQ(errors, QStringList{});
    // The city code stored is 8, the key of the city row, and not 5108402, the code beside it in
    // the same row.
    EXPECT_EQ(cliente(id, u"cep_cobranca, cidade_cobranca, codigo_cidade_cobranca"_s), u"78110-000:Várzea Grande:8"_s);
}

// All refusals run one after another on a single open form, the row staying unposted throughout. A
// last save with values that are just allowed shows that none of the rules is too strict.
TEST_F(ClienteTest, TheChecksBeforeTheRowIsPostedRefuseWithTheirMessageAndFocusAndWriteNothing)
{
    // Three accounts for three outcomes: 3110 is inactive, 3120 is active but has a child and so
    // is not of the last level, 3121 is that child and acceptable. The sales parameters start
    // without any demand; the cases switch one on and off again.
    db.exec(u"insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai, ativa)"
            " values (10, 3110, 'INATIVA', 1, null, 0), (11, 3120, 'SINTETICA', 1, null, 1), (12, 3121, 'ANALITICA', 1, 11, 1);"
            "insert into korva_ven.parametros (codigo_empresa) values (1)"_s);
    using T = ui::MsgDlgType;
    // `sql` and `desfaz` belong together: a demand left switched on would refuse the next cases
    // with the wrong message. `foco` is null where the case makes no claim about the focus, and
    // T::Custom marks a message shown by ShowMessage, which is checked by its kind and not by a
    // type.
    struct Caso {
        QString sql;                                  // the configuration of the case
        std::function<void(TF_Entidade2_Cliente&)> poe; // what the buyer gave
        QString mensagem;                             // empty: posted
        T tipo = T::Warning;
        const char* foco = nullptr;
        QString desfaz = {};
    };
    // Builds the step "put this value in this field". An empty QVariant clears the field, which is
    // how the missing situation is made.
    auto campo = [](const char* c, const QVariant& v) {
        return [c, v](TF_Entidade2_Cliente& f) { Campo(f.qryCliente, c).SetValue(v); };
    };
    const QString semRegiao = u"update korva.config_korva set calculo_faturamento = 'METODO_C'"_s;
    const Caso casos[] = {
        {semRegiao, {}, u"É necessário incluir a região de venda"_s, T::Warning, "dbeRegiaoVenda",
         u"update korva.config_korva set calculo_faturamento = null"_s},
        {u"update korva.config_korva set total_itens_nota = 5"_s,
         [](TF_Entidade2_Cliente& f) {
             // Six items against a limit of 5 is refused. The limit is not undone afterwards: the
             // base row sets the field back to 0, and the final save needs the limit to prove that
             // exactly 5 still passes.
             Campo(f.qryCliente, "QUEBRA_NOTA_ITENS").SetAsInteger(1);
             Campo(f.qryCliente, "TOTAL_ITENS_QUEBRA").SetAsInteger(6);
         },
         u"O total de itens para quebra da Nota Fiscal não pode ultrapassar 5!"_s},
        {{}, campo("CODIGO_SITUACAO", {}), u"Atenção! Informe o campo Situação na aba Dados Pessoais."_s, T::Error, "DBESITUACAO"},
        {{}, [this](TF_Entidade2_Cliente& f) { digita(f, "DBEdit20", u"99"_s); }, u"Tipo Cadastro não encontrado!"_s, T::Custom,
         "DBEdit20"},
        {u"update korva.config_korva set aprovacao_limite_credito = 1"_s, {}, u"Preencher o campo Tipo Cadastro !"_s, T::Warning,
         "DBEdit20", u"update korva.config_korva set aprovacao_limite_credito = 0"_s},
        {{}, campo("CONTA", 9999), u"Conta Contábil não cadastrada!"_s, T::Error, "DBEdit2"},
        {{}, campo("CONTA", 3110), u"Conta Contábil informada está desativada!"_s, T::Error, "DBEdit2"},
        {{}, campo("CONTA", 3120), u"A conta contábil não é do último nível !"_s, T::Error},
        {u"update korva_ven.parametros set obrig_inf_adic_pre_cadastro = 1"_s, {},
         u"Dados da Aba \"Informações Comerciais\" não Conferem!\nVerifique o Cadastro de Tipo de Atendimento."_s, T::Warning,
         nullptr, u"update korva_ven.parametros set obrig_inf_adic_pre_cadastro = 0"_s},
        {{},
         [](TF_Entidade2_Cliente& f) {
             // Freight is charged with modality 1, which the rule does not allow. The final save
             // uses modality 3, one of the two allowed. The modality itself is not reset between
             // cases, because it has no effect here once the charge flag is 0.
             Campo(f.qryCliente, "COBRAR_FRETE_VENDA").SetAsInteger(1);
             Campo(f.qryCliente, "CODIGO_MODALIDADE_FRETE").SetAsInteger(1);
         },
         u"Atenção! Só é permitido cobrar frete para as modalidades 0 e 3."_s},
        {u"update korva_ven.parametros set obriga_inf_horario_recebimento = 1"_s, {},
         u"Atenção! Informe o campo Horário Recebimento na aba Preferências."_s, T::Error, "cxDBCB_HorarioRecebimento",
         u"update korva_ven.parametros set obriga_inf_horario_recebimento = 0"_s},
        {{}, campo("ENVIAR_ARQUIVO_EXPEDICAO_EMAIL", 1),
         u"Quando marcar o campo \"Enviar Arquivo da Expedição por e-mail no Faturamento\" é necessário informar o Layout! Por favor,"
         " verifique os campos na aba Preferências!"_s,
         T::Information},
        {{},
         [](TF_Entidade2_Cliente& f) {
             // Fixed due days are switched on but none are given. The kind of days decides the
             // message: M asks for the due days, S in the next case for the days of the week.
             Campo(f.qryCliente, "UTILIZA_DIAS_FIXOS_VENCIMENTO").SetAsInteger(1);
             Campo(f.qryCliente, "TIPO_DIAS_PERMITIDOS").SetAsString(u"M"_s);
         },
         u"É Necessário informar os dias de vencimento!"_s, T::Information},
        {{},
         [](TF_Entidade2_Cliente& f) {
             Campo(f.qryCliente, "UTILIZA_DIAS_FIXOS_VENCIMENTO").SetAsInteger(1);
             Campo(f.qryCliente, "TIPO_DIAS_PERMITIDOS").SetAsString(u"S"_s);
         },
         u"É Necessário informar os dias da semana para o vencimento!"_s, T::Information},
    };
    const qint64 id = novoCliente([&](TF_Entidade2_Cliente& f) {
        // What every case starts from: a row that posts.
        auto base = [&] {
            // A refused row normally stays in Insert, so Edit is called only if the query is not
            // being edited any more. Fields that the cases fill are put back here, and a new case
            // that touches another field should reset it here too.
            auto& q = f.qryCliente;
            if (!framework::Editando(q)) q.Edit();
            Campo(q, "CODIGO_SITUACAO").SetAsInteger(1);
            Campo(q, "CODIGO_TIPO_CADASTRO").Clear();
            Campo(q, "CONTA").Clear();
            for (const char* c : {"QUEBRA_NOTA_ITENS", "TOTAL_ITENS_QUEBRA", "COBRAR_FRETE_VENDA", "ENVIAR_ARQUIVO_EXPEDICAO_EMAIL",
                                  "UTILIZA_DIAS_FIXOS_VENCIMENTO"})
                Campo(q, c).SetAsInteger(0);
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.mensagem.toStdString());
            // The order counts: first a row that posts, then the configuration, then the
            // parameters read again, and last the buyer's entry. The entry comes last because
            // base() would wipe it out.
            base();
            if (!c.sql.isEmpty()) db.exec(c.sql);
            // The sales parameters are read when the form is shown.
            f.Q_ParametrosVenda.Close();
            f.Q_ParametrosVenda.Open();
            if (c.poe) c.poe(f);
            dialogs.clear();
            click(f.B_Grava);
            // The check guards the last() below, which needs at least one call. The last message
            // is compared, since leaving a field may already have shown one before the save.
            ASSERT_FALSE(dialogs.calls().isEmpty());
            const auto& d = dialogs.calls().last();
            EXPECT_EQ(d.text, c.mensagem);
            if (c.tipo == T::Custom) { EXPECT_EQ(d.kind, platform::ui::DialogCall::ShowMessage); }
            else EXPECT_EQ(d.type, c.tipo);
            if (c.foco) {
                // The account edit of "Contabilidade" (its name is also that of other pages' edits).
                QWidget* foco = std::string_view(c.foco) == "DBEdit2" ? f.Contabilidade->ContaUnica->Edit : controle(f, c.foco);
                if (std::string_view(c.foco) == "DBEdit2") { EXPECT_EQ(f.PageControl1->ActivePage(), f.Contabilidade->tsContabilidade); }
                // The buyer empties the refused account before the next case.
                if (std::string_view(c.foco) == "DBEdit2") clear(foco);
                // The focus may sit on an inner widget of a composite control, so a focused
                // descendant of the expected control counts too.
                EXPECT_TRUE(f.focusWidget() == foco || foco->isAncestorOf(f.focusWidget()));
            }
            // A refusal has to come before the post: the query is still in Insert, the form is
            // open and the table is empty. The count covers the whole table, which works because
            // this test creates no other customer.
            EXPECT_EQ(f.qryCliente.State(), platform::db::DataSetState::Insert);
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente"_s), u"0"_s);
            if (!c.desfaz.isEmpty()) db.exec(c.desfaz);
            // The buyer leaves the field the refusal focused before trying the next case.
            f.SetActiveControl(nullptr);
        }
        // The item total may equal the limit; a type the user may not take warns and the save goes on.
        base();
        // Every value here is just inside its rule: 5 items of 5, an active last-level account,
        // freight with modality 3. Type 70 exists but is not among the user's types, so it brings
        // the one warning expected.
        Campo(f.qryCliente, "QUEBRA_NOTA_ITENS").SetAsInteger(1);
        Campo(f.qryCliente, "TOTAL_ITENS_QUEBRA").SetAsInteger(5);
        Campo(f.qryCliente, "CONTA").SetAsInteger(3121);
        Campo(f.qryCliente, "COBRAR_FRETE_VENDA").SetAsInteger(1);
        Campo(f.qryCliente, "CODIGO_MODALIDADE_FRETE").SetAsInteger(3);
        digita(f, "DBEdit19", u"40"_s);
        digita(f, "DBEdit20", u"70"_s);
        dialogs.clear();
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{u"Você não possui Permissão para Alterar o Tipo Cadastro!"_s});
    // The codes typed were turned into keys: account 3121 into 12 and sector 40 into 4. The type
    // the user may not take was left out, so the save went on with a null in its place.
    EXPECT_EQ(cliente(id, u"total_itens_quebra, codigo_conta_contabil, id_setor_entrega, id_tipo_cadastro is null"_s),
              u"5:12:4:t"_s);
}

// Here the form's own checks let the row through and the database refuses it. The refusal must be
// told in plain words, must leave no role link behind, and must leave the row open so that it can
// be mended and saved.
TEST_F(ClienteTest, AMissingSituationIsTheDatabasesRefusalToldInWordsWithNoLinkAndTheRowInEdit)
{
    db.exec(u"alter table korva_fin.situacao_cliente drop constraint situacao_cliente_codigo_situacao_key;"
            "insert into korva_fin.situacao_cliente values (9, 5, 'REPETIDA')"_s);
    // Code 8 has no row: the key stays empty and the database refuses it.
    const qint64 id = novoCliente([this](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"8"_s);
        // Another page is shown before the save so that the check below means something: the
        // refusal has to bring the buyer back to the page that holds the situation.
        f.PageControl1->SetActivePage(f.tsRede);
        dialogs.clear();
        click(f.B_Grava);
        ASSERT_EQ(dialogs.calls().size(), 1);
        EXPECT_EQ(dialogs.calls()[0].text, u"A situação do cliente não pode ser nula."_s);
        EXPECT_EQ(dialogs.calls()[0].caption, u"Mensagem"_s);
        EXPECT_EQ(f.PageControl1->ActivePage(), f.tsDadosPessoais);
        EXPECT_TRUE(framework::Editando(f.qryCliente));
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(linha(u"select count(*) from korva_ven.relacionamento_entidade r join korva_ven.tipo_entidade t"
                        " on t.id_tipo_entidade = r.id_tipo_entidade where t.codigo_tipo_entidade = 1"_s),
                  u"0"_s);
        // Mended, it saves.
        digita(f, "DBESITUACAO", u"1"_s);
        // A second save on the same form passes and creates the link that the refused one did not.
        // One link in total is expected below.
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // Saved without visiting "Endereços", the collection city keeps its state.
    EXPECT_EQ(cliente(id, u"sequencial_situacao_cliente, cidade_cobranca, uf_cobranca"_s), u"1:CUIABÁ:MT"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_ven.relacionamento_entidade where id_entidade = $1"_s, {id}), u"1"_s);
}

// Checks the key filter by itself: given the text so far and the next key, does the key pass? It
// needs no form, since FiltraTeclaCoordenada is a plain function of those two values.
TEST_F(ClienteTest, CoordinatesTakeOneLeadingMinusOneDotAndDigits)
{
    struct Caso {
        QString texto;
        QChar tecla;
        bool passa;
    };
    // A minus passes on an empty text but not after "-" or "1". A comma counts as the decimal
    // sign: it passes after "1" and is refused after "1.5", as a second dot is after "-12.5". The
    // keys 8, 22 and 1 are control characters (backspace, Ctrl+V, Ctrl+A) and must pass, or
    // editing and pasting would stop working.
    const Caso casos[] = {
        {{}, u'-', true},  {u"-"_s, u'-', false}, {u"1"_s, u'-', false}, {u"-12"_s, u'.', true}, {u"-12.5"_s, u'.', false},
        {u"1"_s, u'a', false}, {u"1"_s, u'7', true}, {u"1"_s, QChar(8), true}, {u"1"_s, QChar(22), true}, {u"1"_s, u',', true}, {u"1.5"_s, u',', false}, {u"1"_s, QChar(1), true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FiltraTeclaCoordenada(c.texto, c.tecla), c.passa) << c.texto.toStdString() << " + " << int(c.tecla.unicode());
}

// Follows one delivery place through adding, changing and deleting. After each step the table is
// read from a second connection, which sees committed rows only, so a change that was merely
// posted would not be found.
TEST_F(ClienteTest, ADeliveryPlaceIsKeyedByItsDrawnNumberAndCommittedByItsDialog)
{
    db.exec(u"insert into korva_fin.cidade (id_cidade, codigo, descricao, uf) values (8, 5108402, 'Várzea Grande', 'MT');"
            "insert into korva_fin.cep values ('78110-000', 'AVENIDA CENTRAL', 8, 'CENTRO')"_s);
    auto outro = db.connect();
    // string_agg gives null on an empty table, which arrives here as an empty string; the check
    // after the deletion relies on that.
    auto local = [&outro](const QString& colunas) {
        return outro->scalar(u"select string_agg(concat_ws(':', %1), ',') from korva_fin.local_entrega"_s.arg(colunas)).toString();
    };
    novoCliente([&](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        f.PageControl1->SetActivePage(f.tsEnderecoCobranca);
        // Pending events are handled first so that the page just shown has been laid out before
        // its widths are measured.
        QApplication::processEvents();
        // The list's street and the principal e-mail have the room of a real address.
        EXPECT_GE(f.DBGrid3->columnWidth(2), 200);
        EXPECT_GE(controle(f, "dbeEmailPrincipal")->width(), 250);
        dialogs.clear();
        // Deleting from an empty list must stop at a notice. No answer is queued, as no question
        // is expected.
        click(f.LocaisEntrega->Exclui);
        ASSERT_EQ(dialogs.calls().size(), 1);
        EXPECT_EQ(dialogs.calls()[0].text, u"Não existe nenhum registro para ser excluído!"_s);
        EXPECT_EQ(dialogs.calls()[0].caption, u".:: Advertência ::."_s);

        // Adding saves the new customer first; the place's save commits.
        ui::ModalDriver::push([this](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            EXPECT_EQ(d.windowTitle(), u"Local de entrega"_s);
            mostraLinhas(d, *static_cast<TF_Entidade2_Cliente_Local_Entrega&>(d).Campos);
            auto* cep = d.findChild<QWidget*>(u"dbeCEP"_s);
            // The postal code is typed without its hyphen and the street is filled in from the
            // tables, so just the number and the CNPJ are left to enter.
            type(cep, u"78005000"_s);
            leave(cep);
            EXPECT_EQ(qobject_cast<QLineEdit*>(d.findChild<QWidget*>(u"dbeEndereco"_s))->text(), u"AVENIDA GETÚLIO VARGAS"_s);
            type(d.findChild<QWidget*>(u"dbeNumero"_s), u"55"_s);
            // A legal person's place takes its CNPJ in the CNPJ mask.
            EXPECT_EQ(qobject_cast<QLabel*>(d.findChild<QWidget*>(u"lblDocumento"_s))->text(), u"CNPJ"_s);
            type(d.findChild<QWidget*>(u"dbeCnpj"_s), u"11222333000181"_s);
            leave(d.findChild<QWidget*>(u"dbeCnpj"_s));
            click(static_cast<TF_Entidade2_Cliente_Local_Entrega&>(d).B_Grava);
        });
        click(f.LocaisEntrega->Adiciona);
        EXPECT_EQ(local(u"cnpj_cobranca"_s), u"11.222.333/0001-81"_s);
        EXPECT_EQ(errors, QStringList{});
        // The two leading t's say that the place's code equals its key and that it belongs to the
        // customer just saved. The other values come from the looked-up postal code, apart from
        // the typed number 55.
        EXPECT_EQ(local(u"sequencial_local_entrega = codigo_local, codigo_cliente = (select codigo_cliente from korva_fin.cliente),"
                        " cep, endereco, numero, cidade, uf"_s),
                  u"t:t:78005-000:AVENIDA GETÚLIO VARGAS:55:CUIABÁ:MT"_s);

        // Modified with a postal code the tables do not know, the place takes the partner's city.
        ui::ModalDriver::push([&](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            auto* cep = d.findChild<QWidget*>(u"dbeCEP"_s);
            // A known code goes first, to move the city away from CUIABÁ to Várzea Grande. Only
            // then does the unknown code show that the partner's city is put back; otherwise
            // CUIABÁ could simply have been left over.
            type(cep, u"78110000"_s);
            leave(cep);
            EXPECT_EQ(Campo(f.qryLocalEntrega, "CIDADE").AsString(), u"Várzea Grande"_s);
            dialogs.clear();
            type(cep, u"78999000"_s);
            leave(cep);
            EXPECT_EQ(dialogs.texts(), QStringList{u"CEP Inválido!!"_s});
            EXPECT_EQ(Campo(f.qryLocalEntrega, "CIDADE").AsString() + u":"_s + Campo(f.qryLocalEntrega, "UF").AsString(),
                      u"CUIABÁ:MT"_s);
            type(d.findChild<QWidget*>(u"dbeNumero"_s), u"77"_s);
            click(static_cast<TF_Entidade2_Cliente_Local_Entrega&>(d).B_Grava);
        });
        click(f.LocaisEntrega->Modifica);
        // The unknown code does not block the place: it is stored masked as 78999-000, together
        // with the partner's city.
        EXPECT_EQ(local(u"numero, cep, cidade"_s), u"77:78999-000:CUIABÁ"_s);

        dialogs.push(ui::mrYes);
        click(f.LocaisEntrega->Exclui);
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(local(u"numero"_s), QString());
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    // Closing with "No" does not take the customer back: "Adiciona" stored it, and the second
    // connection sees it as committed.
    EXPECT_EQ(outro->scalar(u"select count(*) from korva_fin.cliente"_s).toString(), u"1"_s);
}

// The rival save is already committed when this one is sent. The second user must be told so in
// words and keep the form open, and the database must hold one row and one link.
TEST_F(ClienteTest, AnotherWorkstationMakingThePartnerACustomerFirstGetsTheSecondTheMessageAndOneRowOneLink)
{
    const qint64 id = novoCliente([this](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        // Meanwhile the other workstation saved the same partner's customer role.
        platform::db::Database& base = platform::db::Database::Get(u"Data_Base"_s);
        // The application's transaction is committed and a new one begun, so no work of this
        // session is still pending and invisible to the other connection, whose script selects
        // from the partner table.
        base.Commit();
        base.StartTransaction();
        auto outro = db.connect();
        outro->execScript(kOutroCadastra);
        dialogs.clear();
        click(f.B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Este parceiro já foi cadastrado como cliente por outro usuário!"_s});
        // The entries stay in edit after the refusal; "No" on closing then discards them. The
        // counts below show that the refused save left neither a row nor a link of its own.
        EXPECT_TRUE(framework::Editando(f.qryCliente));
        EXPECT_TRUE(f.isVisible());
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) || ':' || (select count(*) from korva_ven.relacionamento_entidade where id_entidade = $1)"
                    " from korva_fin.cliente"_s, {id}),
              u"1:1"_s);
}

// A type may demand an owner and a sales agent. The demand is checked after the row is stored, on
// the save and again on closing, and the form stays open until both are there.
TEST_F(ClienteTest, ARegistrationTypeDemandingOwnersAndAgentsKeepsTheFormOpenUntilBothExist)
{
    db.exec(u"update korva_fin.tipo_cadastro set proprietario = 1, agente_venda = 1 where id_tipo_cadastro = 6"_s);
    novoCliente([this](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        digita(f, "DBEdit20", u"60"_s);
        EXPECT_EQ(f.TipoCadastro->Descricao->text(), u"VAREJO"_s);
        // Saved, but not closed: no owner yet.
        dialogs.clear();
        click(f.B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{u"É necessário incluir o proprietário"_s});
        EXPECT_TRUE(f.isVisible());
        // The owner is written straight into the table. Closing then no longer complains about the
        // owner but about the agent, so the two demands are told one at a time, the owner first.
        sessionExec(u"insert into korva_fin.cliente_proprietario select 1, codigo_cliente from korva_fin.cliente"_s);
        dialogs.clear();
        click(f.B_Sair);
        EXPECT_EQ(dialogs.texts(), QStringList{u"É necessário incluir o Agente de Venda!"_s});
        EXPECT_TRUE(f.isVisible());
        sessionExec(u"insert into korva_fin.representante (codigo_representante, razao_social) values (1, 'AGENTE');"
                     "insert into korva_fin.cliente_representante select 1, codigo_cliente, 1 from korva_fin.cliente"_s);
        dialogs.clear();
        // With both present the form closes without a question, as the row itself was stored by
        // the earlier save.
        click(f.B_Sair);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select id_tipo_cadastro from korva_fin.cliente"_s), u"6"_s);
}

// Three openings of the form: a branch seen without special rights, the same branch with them, and
// an inactive partner. Each uses its own hub, opened after the rows it depends on were written.
TEST_F(ClienteTest, TheNetworkListsAHeadOfficesBranchesAndAnInactivePartnerIsReadOnly)
{
    // Partner 51 is the head office, 52 to 54 are its branches through cgc_matriz. Two of them are
    // special: 53 is inactive, and 54 has its CNPJ stored without a mask and with letters.
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj, ativa,"
            " rg_inscricao, cep, uf) values"
            " (51, 51, 'MATRIZ SA', 'MATRIZ', 'J', '11.222.333/0001-81', 1, '1', '78005-000', 'MT'),"
            " (52, 52, 'FILIAL UM', 'F1', 'J', '11.222.333/0002-62', 1, '2', '78005-000', 'MT'),"
            " (53, 53, 'FILIAL DOIS', 'F2', 'J', '11.222.333/0003-43', 0, '3', '78005-000', 'MT'),"
            " (54, 54, 'FILIAL TRÊS', 'F3', 'J', '12ABC34501DE35', 1, '4', '78005-000', 'MT');"
            "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, cgc, cgc_matriz)"
            " select codigo_entidade, id_entidade, nome, cpf_cnpj, '11.222.333/0001-81' from korva_ven.entidade where id_entidade > 50;"
            "insert into korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)"
            " select id_entidade, id_entidade, 11 from korva_ven.entidade where id_entidade > 50"_s);
    hub(52);
    abreCliente([this](TF_Entidade2_Cliente& f) {
        // Without the user's rights the head-office CNPJ and the region stay closed.
        EXPECT_TRUE(f.dbeCgcMatriz->isReadOnly());
        EXPECT_TRUE(f.RegiaoVenda->Edit->isReadOnly());
        EXPECT_FALSE(f.RegiaoVenda->Botao->isEnabled());
        f.PageControl1->SetActivePage(f.tsRede);
        EXPECT_EQ(f.DBTextNomeMatriz->text(), u"MATRIZ SA"_s);
        QStringList filiais;
        // Column 1 holds the name and column 0 the CNPJ. The list runs by name, includes the
        // inactive branch, and leaves out the head office although its own row names the same
        // cgc_matriz.
        for (int i = 0; i < f.dbgRede->model()->rowCount(); ++i)
            filiais << f.dbgRede->model()->index(i, 1).data().toString() + u' ' + f.dbgRede->model()->index(i, 0).data().toString();
        // A branch's CNPJ stored bare is shown in the CNPJ mask, letters and all.
        EXPECT_EQ(filiais, (QStringList{u"FILIAL DOIS 11.222.333/0003-43"_s, u"FILIAL TRÊS 12.ABC.345/01DE-35"_s,
                                        u"FILIAL UM 11.222.333/0002-62"_s}));
        shot(&f, u"cliente-rede"_s);
        // A head office stored as bare digits shows its CNPJ in the CNPJ mask.
        db.exec(u"update korva_fin.cliente set cgc = '11222333000181', cgc_matriz = '11222333000181' where id_entidade = 51"_s);
        // Setting the field is enough to look the head office up again; no control has to be left.
        // Both sides are bare digits here, and the display must mask them itself.
        Campo(f.qryCliente, "CGC_MATRIZ").SetAsString(u"11222333000181"_s);
        EXPECT_EQ(f.DBTextNomeMatriz->text(), u"MATRIZ SA"_s);
        EXPECT_EQ(f.DBTextCnpjMatriz->text(), u"11.222.333/0001-81"_s);
        // A head-office CNPJ of nobody: no head office, no branches.
        Campo(f.qryCliente, "CGC_MATRIZ").SetAsString(u"99.888.777/0001-66"_s);
        // A CNPJ that matches nobody must empty both queries, so the head office and branches of
        // the value before do not stay on the page.
        EXPECT_TRUE(f.qryMatriz.IsEmpty());
        EXPECT_TRUE(f.qryFilial.IsEmpty());
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    hub_->Free();
    hub_ = nullptr;
    // Two separate rights are granted: the region through the employee row that carries the
    // current user's login, the head-office CNPJ through the partner setup. The employee row is
    // tied to partner 51, not to the one being opened.
    db.exec(u"insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username,"
            " alterar_regiao_venda) values (1, 51, 1, 'PR', 'MATRIZ SA', pg_temp.login(), 1);"
            "update korva_ven.item_setup_entidade set altera_cnpj_matriz = 1"_s);
    hub(52);
    abreCliente([this](TF_Entidade2_Cliente& f) {
        EXPECT_FALSE(f.dbeCgcMatriz->isReadOnly());
        EXPECT_FALSE(f.RegiaoVenda->Edit->isReadOnly());
        EXPECT_TRUE(f.RegiaoVenda->Botao->isEnabled());
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    hub_->Free();
    hub_ = nullptr;
    hub(53);
    // All checks on the inactive partner sit inside the script and would pass unnoticed if the
    // form did not open. The flag makes that a failure, and the messages collected say why.
    bool aberto = false;
    abreCliente([this, &aberto](TF_Entidade2_Cliente& f) {
        aberto = true;
        EXPECT_TRUE(qobject_cast<QLineEdit*>(controle(f, "dbeContato"))->isReadOnly());
        EXPECT_FALSE(f.Situacao->Botao->isEnabled());
        EXPECT_FALSE(f.B_Grava->isEnabled());
        EXPECT_TRUE(f.B_Sair->isEnabled());
        f.PageControl1->SetActivePage(f.tsEnderecoCobranca);
        EXPECT_FALSE(f.LocaisEntrega->Adiciona->isEnabled());
        // Nothing can be changed in a read-only form, so closing it must not ask whether to save.
        // No answer is queued for that reason.
        dialogs.clear();
        click(f.B_Sair);
        EXPECT_EQ(dialogs.texts(), QStringList{});
    });
    EXPECT_TRUE(aberto) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(errors, QStringList{});
}

// A buyer with the request right, where the company controls credit.
TEST_F(ClienteTest, TheCreditTabAddsAPendingRequestAndDocumentsOfTheRegistrationTypeEachCommittedByItsDialog)
{
    auto outro = db.connect();
    // Reads through a second connection, so a value found here has been committed by the dialog
    // that wrote it and is not just posted in the application's session.
    auto ve = [&outro](const QString& sql) { return outro->scalar(sql).toString(); };
    // The credit tab appears with the approval switch. Of the documents, 1 and 2 belong to type 6,
    // which the customer gets, one with 30 days to deliver and one without a term; 3 belongs to
    // type 7 and must be refused.
    db.exec(u"update korva.config_korva set aprovacao_limite_credito = 1;"
            "insert into korva_fin.tipo_cadastro_documento values (1, 6, 'CONTRATO SOCIAL', 30), (2, 6, 'BALANÇO', null),"
            " (3, 7, 'ALVARÁ', 10)"_s);
    grantBuyerRows();
    novoCliente([&](TF_Entidade2_Cliente& f) {
        EXPECT_TRUE(f.PageControl1->TabVisible(f.TbSCredito));
        digita(f, "DBESITUACAO", u"1"_s);
        digita(f, "DBEdit20", u"60"_s);
        f.PageControl1->SetActivePage(f.TbSCredito);
        EXPECT_TRUE(f.Solicitacoes->Adiciona->isEnabled());
        EXPECT_FALSE(f.Solicitacoes->Exclui->isEnabled());

        // Adding stores the new customer first; a situation code without row keeps the dialog open.
        ui::ModalDriver::push([&](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            auto& s = static_cast<TF_Entidade2_Cliente_Solicitacao_Credito&>(d);
            EXPECT_EQ(d.windowTitle(), u"Solicitação de Crédito"_s);
            mostraLinhas(d, *s.Campos);
            EXPECT_FALSE(s.b_simulador->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), s.Situacao->Edit);
            type(d.findChild<QWidget*>(u"DBEdit3"_s), u"5000"_s);
            // Code 99 has no row, so the description stays empty and the save is refused. The
            // count taken from the other connection proves that no request was committed while the
            // dialog stayed open.
            type(s.Situacao->Edit, u"99"_s);
            leave(s.Situacao->Edit);
            EXPECT_EQ(s.Situacao->Descricao->text(), QString());
            dialogs.clear();
            click(s.B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Situação não cadastrada!"_s});
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(ve(u"select count(*) from korva_fin.limite_solicitacao"_s), u"0"_s);
            type(s.Situacao->Edit, u"5"_s);
            leave(s.Situacao->Edit);
            EXPECT_EQ(s.Situacao->Descricao->text(), u"BLOQUEADO"_s);
            type(d.findChild<QWidget*>(u"DBMemo1"_s), u"primeira compra"_s);
            click(s.B_Grava);
            EXPECT_FALSE(d.isVisible());
        });
        click(f.Solicitacoes->Adiciona);
        EXPECT_EQ(errors, QStringList{});
        // Code 5 is stored as key 2, and the date of the state equals the date of the request. The
        // origin is null, unlike the EN of a request made from the limit typed on the first page.
        EXPECT_EQ(ve(u"select concat_ws(':', l.valor_solicitado, l.situacao, l.sequencial_situacao_cliente, l.observacao,"
                     " l.usuario = pg_temp.login(), l.data is not null, l.data_situacao = l.data, l.origem is null,"
                     " l.codigo_cliente = c.codigo_cliente) from korva_fin.limite_solicitacao l, korva_fin.cliente c"_s),
                  u"5000.00:P:2:primeira compra:t:t:t:t:t"_s);
        // The newest request pending: no second one.
        EXPECT_FALSE(f.Solicitacoes->Adiciona->isEnabled());
        EXPECT_TRUE(f.Solicitacoes->Exclui->isEnabled());

        // An existing request changes only its observation.
        ui::ModalDriver::push([&](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            auto& s = static_cast<TF_Entidade2_Cliente_Solicitacao_Credito&>(d);
            EXPECT_FALSE(d.findChild<QWidget*>(u"DBEdit3"_s)->isEnabled());
            EXPECT_FALSE(s.Situacao->Edit->isEnabled());
            EXPECT_FALSE(s.Situacao->Botao->isEnabled());
            auto* memo = d.findChild<QWidget*>(u"DBMemo1"_s);
            // Select all comes before typing, so the new text replaces "primeira compra" instead
            // of being added to it. The memo needs the focus first to receive the key.
            memo->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            type(memo, u"revisto"_s);
            click(s.B_Grava);
        });
        click(f.Solicitacoes->Modifica);
        EXPECT_EQ(ve(u"select valor_solicitado || ':' || observacao from korva_fin.limite_solicitacao"_s), u"5000.00:revisto"_s);

        // An older request already decided cannot go; the pending one can, and adding opens again.
        db.exec(u"insert into korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, valor_solicitado, situacao)"
                " select 0, codigo_cliente, 100, 'A' from korva_fin.cliente"_s);
        // The list is read again to show the row added by SQL. Newest comes first, so Last()
        // stands on the decided request with key 0 and First() on the pending one.
        f.AbreCredito();
        f.Q_Limite.Last();
        dialogs.clear();
        click(f.Solicitacoes->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Solicitação não está pendente, não pode ser excluída!"_s});
        f.Q_Limite.First();
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(f.Solicitacoes->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir registro?"_s});
        // The decided request is all that remains. With the newest one no longer pending,
        // "Adiciona" opens again.
        EXPECT_EQ(ve(u"select string_agg(situacao, ',') from korva_fin.limite_solicitacao"_s), u"A"_s);
        EXPECT_TRUE(f.Solicitacoes->Adiciona->isEnabled());

        // A document of another registration type is refused in its edit; one of the customer's is due by its days.
        ui::ModalDriver::push([&](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            auto& doc = static_cast<TF_Entidade2_Cliente_Documento_Credito&>(d);
            EXPECT_EQ(d.windowTitle(), u"Cliente - Documento Crédito"_s);
            mostraLinhas(d, *doc.Campos);
            dialogs.clear();
            // The edit is not left before the click, so the document is checked by the save at the
            // latest. A refusal returns the focus to the edit and keeps the dialog open for the
            // right number.
            type(doc.Documento->Edit, u"3"_s);
            click(doc.B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Este documento não pertence ao tipo de cadastro informado no cliente !"_s});
            EXPECT_EQ(QApplication::focusWidget(), doc.Documento->Edit);
            EXPECT_TRUE(d.isVisible());
            type(doc.Documento->Edit, u"1"_s);
            click(doc.B_Grava);
            EXPECT_FALSE(d.isVisible());
        });
        click(f.Documentos->Adiciona);
        EXPECT_EQ(errors, QStringList{});
        // The due date is compared with midnight of today, so the day part is 30 whatever the time
        // of day. The delivery date must still be empty.
        EXPECT_EQ(ve(u"select concat_ws(':', id_tipo_cadastro_documento, extract(day from data_vencimento - date_trunc('day', localtimestamp)),"
                     " data_entrega is null) from korva_fin.cliente_documentos"_s),
                  u"1:30:t"_s);
        EXPECT_EQ(Campo(f.Q_Documentacao, "DESCRICAO").AsString(), u"CONTRATO SOCIAL"_s);
        EXPECT_TRUE(f.b_Registrar->isEnabled());

        // Registered as delivered: neither registered again nor deleted.
        click(f.b_Registrar);
        EXPECT_EQ(linha(u"select concat_ws(':', data_entrega is not null, usuario = pg_temp.login()) from korva_fin.cliente_documentos"_s),
                  u"t:t"_s);
        EXPECT_FALSE(f.b_Registrar->isEnabled());
        EXPECT_FALSE(f.Documentos->Exclui->isEnabled());

        // A type without delivery days gets no due date; an undelivered document can go.
        ui::ModalDriver::push([&](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            auto& doc = static_cast<TF_Entidade2_Cliente_Documento_Credito&>(d);
            type(doc.Documento->Edit, u"2"_s);
            click(doc.B_Grava);
        });
        click(f.Documentos->Adiciona);
        // The empty due date is turned into "-": joined as a null it would make the whole entry
        // null, and string_agg would leave the document out.
        EXPECT_EQ(ve(u"select string_agg(id_tipo_cadastro_documento || ':' || coalesce(cast(data_vencimento as text), '-'), ','"
                     " order by 1) from korva_fin.cliente_documentos where data_entrega is null"_s),
                  u"2:-"_s);
        // The buttons follow the current row, so the cursor has to stand on document 2 before they
        // are checked. ASSERT stops the script here, as the steps after it would otherwise work on
        // the delivered document 1.
        ASSERT_TRUE(f.Q_Documentacao.Locate(u"ID_TIPO_CADASTRO_DOCUMENTO"_s, 2));
        EXPECT_TRUE(f.Documentos->Exclui->isEnabled());
        // Delivered meanwhile at another workstation: refused, and the list shows the delivery.
        outro->execScript(u"update korva_fin.cliente_documentos set data_entrega = localtimestamp(0) where id_tipo_cadastro_documento = 2"_s);
        dialogs.clear();
        click(f.Documentos->Exclui);
        // The delivery is found at the moment of deleting, although the button was still open on
        // the older data. The refusal comes before any question, hence no answer was queued.
        EXPECT_EQ(dialogs.texts(), QStringList{u"Documentação já foi entregue, não pode ser excluída!"_s});
        EXPECT_FALSE(f.Documentos->Exclui->isEnabled());
        EXPECT_EQ(ve(u"select count(*) from korva_fin.cliente_documentos"_s), u"2"_s);
        // The delivery is taken back at the other connection and the list read again, so that the
        // same document can now show the permitted deletion.
        outro->execScript(u"update korva_fin.cliente_documentos set data_entrega = null where id_tipo_cadastro_documento = 2"_s);
        f.AbreCredito();
        ASSERT_TRUE(f.Q_Documentacao.Locate(u"ID_TIPO_CADASTRO_DOCUMENTO"_s, 2));
        EXPECT_TRUE(f.Documentos->Exclui->isEnabled());
        dialogs.push(ui::mrYes);
        click(f.Documentos->Exclui);
        EXPECT_EQ(ve(u"select string_agg(cast(id_tipo_cadastro_documento as text), ',') from korva_fin.cliente_documentos"_s), u"1"_s);
        // Every tab, as the buyer sees it.
        for (ui::TabSheet* t : {f.tsDadosPessoais, f.tsEnderecoCobranca, f.TbSCredito, f.tsPreferencias, f.tsRede, f.tabSuframa,
                                f.tsBloqueios, f.tsObservacoes}) {
            f.PageControl1->SetActivePage(t);
            shot(&f, u"cliente-"_s + t->objectName());
        }
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});

    // Without the approval key the tab is not there.
    db.exec(u"update korva.config_korva set aprovacao_limite_credito = 0"_s);
    // The same customer is opened again after the switch was turned off; the tab's visibility is
    // settled when the form opens.
    hub_->PreparaDetalhe(Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger(), false);
    abreCliente([this](TF_Entidade2_Cliente& f) {
        EXPECT_FALSE(f.PageControl1->TabVisible(f.TbSCredito));
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
}

// What is no number left in the request's "Valor" (a bare comma, the one
// key of the kind its edit lets in): "Sair" asks the change question
// instead of refusing the value again; Cancel keeps the text, No discards it.
TEST_F(ClienteTest, LeavingACreditRequestWithARefusedValueAsksAndNoDiscardsIt)
{
    db.exec(u"update korva.config_korva set aprovacao_limite_credito = 1"_s);
    grantBuyerRows();
    novoCliente([&](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        digita(f, "DBEdit20", u"60"_s);
        f.PageControl1->SetActivePage(f.TbSCredito);
        ui::ModalDriver::push([&](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            auto& s = static_cast<TF_Entidade2_Cliente_Solicitacao_Credito&>(d);
            auto* valor = d.findChild<QLineEdit*>(u"DBEdit3"_s);
            // ASSERT leaves the script at once, since the next steps use the pointer directly.
            ASSERT_TRUE(valor);
            valor->setFocus(Qt::OtherFocusReason);
            type(valor, u","_s);
            dialogs.clear();
            // Cancel comes first and "No" second, on the same dialog: after Cancel the comma must
            // still stand in the edit, which proves that the question neither refused nor reset
            // the value.
            dialogs.push(ui::mrCancel);
            click(s.B_Sair);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Dados alterados. Deseja gravar o registro?"_s});
            EXPECT_EQ(errors, QStringList{});
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(valor->text(), u","_s);
            dialogs.clear();
            dialogs.push(ui::mrNo);
            click(s.B_Sair);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Dados alterados. Deseja gravar o registro?"_s});
            EXPECT_FALSE(d.isVisible());
        });
        click(f.Solicitacoes->Adiciona);
        EXPECT_EQ(errors, QStringList{});
        // "No" closed the dialog without storing the request, although opening it had already
        // stored the new customer.
        EXPECT_EQ(db.scalar(u"select count(*) from korva_fin.limite_solicitacao"_s).toInt(), 0);
        dialogs.clear();
        dialogs.push(ui::mrNo);
        click(f.B_Sair);
    });
}

// Switching the export off has two outcomes, decided by the state of the export row: I (already
// integrated) refuses the save, P (pending) lets it pass and cancels the export in the same step.
TEST_F(ClienteTest, SwitchingThePointOfSaleExportOffIsRefusedOnceIntegratedAndOtherwiseCancelsThePendingExportsWithTheSave)
{
    const qint64 id = novoCliente([this](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        click(f.B_Grava);
    });
    ASSERT_EQ(errors, QStringList{});
    // The customer is marked as exported and gets one export row in state I, tied to it through
    // its code and the base-table entry for CLIENTE.
    db.exec(u"update korva_fin.cliente set exportar_modulo_pdv = 1;"
            "insert into korva_pdv.tabela_exportar (id_tabela_exportar, id_tabela_base, chave)"
            " select 1, b.id_tabela_base, c.codigo_cliente from korva_pdv.tabela_base b, korva_fin.cliente c"
            " where b.table_name_velmorra = 'CLIENTE';"
            "insert into korva_pdv.tabela_exportar_ponto_venda (id_tabela_exportar, situacao_integracao) values (1, 'I')"_s);
    // Serves both outcomes: a save that passes closes the form, a refused one leaves it open. Only
    // in the second case is the form still visible, and then it is closed with "No" so that the
    // hub is free for the next step.
    auto desliga = [this] {
        abreCliente([this](TF_Entidade2_Cliente& f) {
            Campo(f.qryCliente, "EXPORTAR_MODULO_PDV").SetAsInteger(0);
            dialogs.clear();
            click(f.B_Grava);
            if (f.isVisible()) {
                EXPECT_TRUE(framework::Editando(f.qryCliente));
                dialogs.push(ui::IDNO);
                click(f.B_Sair);
            }
        });
    };
    hub_->PreparaDetalhe(id, false);
    desliga();
    // The messages are cleared before the save and not before closing, so the refusal is followed
    // by the closing question.
    EXPECT_EQ(dialogs.texts(), (QStringList{u"Este cliente já foi integrado no módulo PDV e esta opção não poderá ser alterada!"_s,
                                            u"Deseja gravar os dados?"_s}));
    // The switch is still 1 and the export is not cancelled: the refusal changed neither table.
    EXPECT_EQ(linha(u"select concat_ws(':', c.exportar_modulo_pdv, p.data_cancelamento is null)"
                    " from korva_fin.cliente c, korva_pdv.tabela_exportar_ponto_venda p"_s),
              u"1:t"_s);

    // Not integrated yet: the save goes and takes the pending export with it.
    db.exec(u"update korva_pdv.tabela_exportar_ponto_venda set situacao_integracao = 'P'"_s);
    hub_->PreparaDetalhe(id, false);
    desliga();
    EXPECT_EQ(errors, QStringList{});
    // Now the switch is 0, and the export row carries a cancellation date and the current user's
    // name.
    EXPECT_EQ(linha(u"select concat_ws(':', c.exportar_modulo_pdv, p.data_cancelamento is not null, p.usuario_cancelamento = pg_temp.login())"
                    " from korva_fin.cliente c, korva_pdv.tabela_exportar_ponto_venda p"_s),
              u"0:t:t"_s);
}

// Unlike the case where the other save is already committed, here it is still open while this one
// is sent. The database makes this save wait on the same partner and refuses it once the other
// commits.
TEST_F(ClienteTest, TwoWorkstationsSavingOnePartnersCustomerAtOnceLeaveOneRowOneLinkAndTheSecondInEdit)
{
    // The process is declared outside the script because it is waited for after the form has
    // closed.
    QProcess psql;
    const qint64 id = novoCliente([&](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        platform::db::Database& base = platform::db::Database::Get(u"Data_Base"_s);
        // Committing first makes sure that the other session can see the partner and is not held
        // up by locks of this one.
        base.Commit();
        base.StartTransaction();
        // The other save holds its new row uncommitted while this one is sent: this one waits, then is refused.
        outraSessao(psql, kOutroCadastra);
        dialogs.clear();
        click(f.B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Este parceiro já foi cadastrado como cliente por outro usuário!"_s});
        EXPECT_TRUE(framework::Editando(f.qryCliente));
        EXPECT_TRUE(f.isVisible());
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    // The other session must have ended without an error; otherwise the single row counted below
    // would say nothing about two saves meeting.
    ASSERT_TRUE(psql.waitForFinished(10000));
    EXPECT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) || ':' || (select count(*) from korva_ven.relacionamento_entidade where id_entidade = $1)"
                    " from korva_fin.cliente"_s, {id}),
              u"1:1"_s);
}

namespace {

// The postal-code service at `url` (the stand-in, or a port where nothing listens).
void servicoCep(const QString& url)
{
    StandInServer::useTestSettings(u"idle_timeout_ms=1200\nconnect_timeout_ms=1200\n[cep]\nendpoint=%1"
                                   u"/WS/ConsultaCepWS.dll/soap/IXPDCep\nhash_aut=h\n"_s.arg(url));
}

// A SOAP answer of the service: `itens` inside its array, or `corpo` as it stands.
StandInReply respostaCep(int status, const QByteArray& itens, bool envelope = true)
{
    // With `envelope` false the bytes go out unchanged, which is how an HTML error page and a
    // cut-off envelope are sent. The helper starts from a JSON reply for convenience and then
    // replaces the headers, so the application receives XML.
    StandInReply r = StandInReply::json(
        status, !envelope ? itens
                          : "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                            "<NS1:ConsultaCepResponse xmlns:NS1=\"urn:U_XPD-IXPDCep\"><return>" + itens +
                                "</return></NS1:ConsultaCepResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
    r.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    return r;
}

// The partner's own postal code, found.
StandInReply cuiaba()
{
    // The text is encoded as UTF-8 to agree with the charset in the header; the accents of GETÚLIO
    // and CUIABÁ depend on it.
    return respostaCep(200, u"<item><cod_munic>5103403</cod_munic><cep>78005000</cep><endereco>AVENIDA GETÚLIO VARGAS"
                             "</endereco><uf>MT</uf><nome_munic>CUIABÁ</nome_munic><bairro>CENTRO</bairro></item>"_s.toUtf8());
}

} // namespace

// The postal-code service failing while the collection postal code is left,
// in the delivery-place dialog and on the save: the message, the focus kept
// on the postal code, and the address and the postal-code tables unchanged.
TEST_F(ClienteTest, ThePostalCodeServiceFailingShowsItsMessageKeepsTheFocusAndChangesNothing)
{
    StandInServer servidor;
    servicoCep(servidor.url());
    // Any look-up not scripted finds the partner's own postal code.
    servidor.setDefault(cuiaba());
    config(u"utiliza_webservice_cep"_s, 1);
    StandInReply lenta = cuiaba();
    // 3000 ms against a limit of 1200 ms makes this reply arrive too late, although its contents
    // are good. The other special reply closes the connection instead of answering.
    lenta.delayMs = 3000;
    StandInReply fechada;
    fechada.close = true;
    using T = ui::MsgDlgType;
    // The defaults describe a communication failure, which most cases share. Just the empty but
    // valid answer differs: it is a warning that the code was not found.
    struct Caso {
        const char* caso;
        StandInReply resposta;
        bool portaFechada = false;
        QString mensagem = u"Falha na Comunicação!"_s;
        T tipo = T::Error;
    };
    const Caso casos[] = {
        {"not found", respostaCep(200, ""), false, u"CEP não encontrado!"_s, T::Warning},
        {"HTTP error", respostaCep(500, "<html>fora do ar</html>", false)},
        {"malformed reply", respostaCep(200, "<SOAP-ENV:Envelope><SOAP-ENV:Body>", false)},
        {"time-out", lenta},
        {"connection dropped", fechada},
        {"closed port", {}, true},
    };
    // Joins both tables into one string, so that a failed look-up that adds or changes a city or a
    // postal code shows as a difference.
    auto tabelas = [this] {
        return linha(u"select (select string_agg(concat_ws(':', id_cidade, codigo, descricao, uf), ',' order by id_cidade)"
                     " from korva_fin.cidade) || '|' || (select string_agg(concat_ws(':', cep, logradouro, codigo_cidade), ','"
                     " order by cep) from korva_fin.cep)"_s);
    };
    novoCliente([&](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        f.PageControl1->SetActivePage(f.tsEnderecoCobranca);
        auto cobranca = [&f] {
            QStringList v;
            for (const char* c : {"ENDERECO_COBRANCA", "BAIRRO_COBRANCA", "CIDADE_COBRANCA", "UF_COBRANCA"})
                v << Campo(f.qryCliente, c).AsString();
            return v.join(u':');
        };
        EXPECT_EQ(cobranca(), u"AVENIDA GETÚLIO VARGAS:CENTRO:CUIABÁ:MT"_s);
        const QString antes = tabelas();
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.caso);
            servidor.clear();
            if (c.portaFechada) servicoCep(StandInServer::refusedUrl());
            else servidor.push(c.resposta);
            dialogs.clear();
            // This is not the partner's own code, so leaving the field causes a look-up. Exactly
            // one message is allowed, the focus must stay on the code, and the four address fields
            // must keep the partner's values.
            type(f.dbeCEP, u"78010-000"_s);
            leave(f.dbeCEP);
            ASSERT_EQ(dialogs.calls().size(), 1);
            EXPECT_EQ(dialogs.calls()[0].text, c.mensagem);
            EXPECT_EQ(dialogs.calls()[0].type, c.tipo);
            EXPECT_EQ(f.focusWidget(), f.dbeCEP);
            EXPECT_EQ(cobranca(), u"AVENIDA GETÚLIO VARGAS:CENTRO:CUIABÁ:MT"_s);
            EXPECT_EQ(f.qryCliente.State(), platform::db::DataSetState::Insert);
            EXPECT_EQ(tabelas(), antes);
        }
        EXPECT_EQ(linha(u"select count(*) from korva_fin.cliente"_s), u"0"_s);

        // The delivery-place dialog keeps its postal code's focus likewise.
        servicoCep(servidor.url());
        // The partner's own code is put back and found, because "Adiciona" saves the customer
        // first and that save checks the postal code.
        type(f.dbeCEP, u"78005-000"_s);
        leave(f.dbeCEP);
        ui::ModalDriver::push([&](ui::Form& d) {
            QApplication::setActiveWindow(&d);
            auto* cep = d.findChild<QWidget*>(u"dbeCEP"_s);
            // The port is closed once the dialog is already open; any earlier and the customer's
            // own save would have failed instead. The settings are restored before the dialog is
            // left.
            servicoCep(StandInServer::refusedUrl());
            dialogs.clear();
            type(cep, u"78010000"_s);
            leave(cep);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Falha na Comunicação!"_s});
            EXPECT_EQ(d.focusWidget(), cep);
            // A new place has no city yet, and the failed look-up must not give it one.
            EXPECT_EQ(Campo(f.qryLocalEntrega, "CIDADE").AsString(), QString());
            servicoCep(servidor.url());
            dialogs.push(ui::IDNO);
            click(static_cast<TF_Entidade2_Cliente_Local_Entrega&>(d).B_Sair);
        });
        click(f.LocaisEntrega->Adiciona);
        EXPECT_EQ(linha(u"select count(*) from korva_fin.local_entrega"_s), u"0"_s);
        EXPECT_EQ(tabelas(), antes);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

// The save looks the collection postal code up again: a failure keeps the form open.
TEST_F(ClienteTest, ASaveWhosePostalCodeLookUpFailsKeepsTheFormOpen)
{
    StandInServer servidor;
    servicoCep(servidor.url());
    servidor.setDefault(cuiaba());
    config(u"utiliza_webservice_cep"_s, 1);
    const qint64 id = novoCliente([&](TF_Entidade2_Cliente& f) {
        digita(f, "DBESITUACAO", u"1"_s);
        // The failure is queued just before the click, after the form's earlier look-ups are done,
        // so that the save is what consumes it. Any further look-up gets the good default answer.
        servidor.push(respostaCep(500, "<html>fora do ar</html>", false));
        dialogs.clear();
        click(f.B_Grava);
        // On the save, a service error is told as a code not found, not as the communication
        // failure shown on leaving the field.
        EXPECT_EQ(dialogs.texts(), QStringList{u"CEP não encontrado!"_s});
        EXPECT_TRUE(f.isVisible());
        // The row itself was written before the look-up: the form closes without a question.
        dialogs.clear();
        click(f.B_Sair);
        EXPECT_EQ(dialogs.texts(), QStringList{});
    });
    EXPECT_EQ(errors, QStringList{});
    // The row is in the table with the partner's postal code and state, although the save ended in
    // a message and the form stayed open.
    EXPECT_EQ(cliente(id, u"cep_cobranca, uf_cobranca"_s), u"78005-000:MT"_s);
}
