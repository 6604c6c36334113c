// The webhook publishers and the record-form hook, on a real database and
// a stand-in endpoint: a buyer types and clicks, the endpoint records.
#include "integration/Webhooks.h"

#include "platform/core/Error.h"
#include "platform/net/Json.h"
#include "tests/integration/FamiliaTeste.h"
#include "tests/support/LoginRole.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/StandInServer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <thread>

using namespace korva;
using namespace korva::test;
using korva::integration::TFamilia;
using korva::integration::TGrupo;
using korva::integration::TProdutos;
using platform::db::DataSetState;

namespace {

// The text ends in a space and a carriage return, and the reason of the failure follows directly
// after it.
const QString kPrefixo = QStringLiteral("Erro ao comunicar com o WebHooks \r");

class WebhooksTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        // The settings are put in place before the base SetUp runs. The longest delay a test here
        // asks for is 400 ms, well below both limits.
        StandInServer::useTestSettings(QStringLiteral("idle_timeout_ms=2000\nconnect_timeout_ms=2000"));
        ModuleFixture::SetUp();
        db.exec(QStringLiteral(
            "insert into korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
            " (1, 'VelmorraWebhooks', '%1', 'usr', 's3nh@');"
            "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) values"
            " (1, 1, 'Familia', 'webhooks/familia'), (2, 1, 'Grupos', 'webhooks/grupo'), (3, 1, 'Produtos', 'webhooks/produto');"
            "insert into korva_mat.familia (codigo_familia, nome) values (1, 'Bovinos'), (2, 'Suínos');")
                    .arg(server.url()));
    }
    void TearDown() override
    {
        // Reached when a form was opened and not already freed by the test itself. A script that
        // was pushed but never ran is a failure too, since its expectations were never checked.
        if (lista) {
            EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(QLatin1Char(',')).toStdString();
            EXPECT_TRUE(ui::ModalDriver::empty());
            ui::ModalDriver::clear();
            ui::ModalDriver::setStrict(false);
            // The form is freed and the pending events are run before the base fixture tears down
            // what lies under it.
            lista->Free();
            QApplication::processEvents();
        }
        ModuleFixture::TearDown();
    }

    // Recording starts before the form exists, so errors raised while it opens are kept as well.
    // The pointer is set before the window is waited for, so TearDown frees the form even when
    // that wait fails.
    void abreLista()
    {
        recordErrors();
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(true);
        lista = ui::Form::Create<TF_FamiliaTeste>();
        lista->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lista));
    }

    // The text is added to what the field holds: typing " caipira" into "Suínos" gives "Suínos
    // caipira". Focus is moved first, so the field typed into before loses it as it would under a
    // user's hands.
    static void type(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::OtherFocusReason);
        typeInto(w, text);
    }

    // The committed families, as another session sees them.
    QString familias()
    {
        // A new connection sees committed rows only, so a save still open in the form's
        // transaction would be missing from the result. The order is by number, which puts 12
        // after 2, and an empty table gives a null that reads as an empty string.
        auto c = db.connect();
        QSqlQuery& q = c->run(QStringLiteral("select string_agg(codigo_familia || ':' || nome, ',' order by codigo_familia) from korva_mat.familia"), {});
        q.next();
        return q.value(0).toString();
    }
    // One line per log row, oldest first, such as "INCLUSÃO 12 Integração Concluida".
    QStringList situacoes()
    {
        auto c = db.connect();
        QSqlQuery& q = c->run(QStringLiteral("select identificador || ' ' || chave || ' ' || situacao from korva_mat.integracao_log"
                                             " order by id_integracao_log"), {});
        QStringList r;
        while (q.next()) r << q.value(0).toString();
        return r;
    }
    // Sessions of this database other than the test's own. A closed
    // client's backend leaves pg_stat_activity a moment later: wait for it.
    int outrasSessoes()
    {
        // At most 500 rounds of 20 ms, about ten seconds, and it stops at the first zero. If
        // sessions remain, the last count is returned, so the caller's comparison with 0 shows how
        // many.
        int n = 0;
        for (int i = 0; i < 500; ++i) {
            // Besides the test's own session and the module's.
            n = db.scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database()"
                                         " and pid <> pg_backend_pid() and pid <> $1"),
                          {database().connection().scalar(QStringLiteral("select pg_backend_pid()"))})
                    .toInt();
            if (n == 0) break;
            QThread::msleep(20);
        }
        return n;
    }

    StandInServer server;
    // Null until abreLista. A test that frees the form itself has to set this back to null, or
    // TearDown would free it again.
    TF_FamiliaTeste* lista = nullptr;
};

} // namespace

// A new family through the form: one POST of the golden document, the row
// committed, the exchange logged, both fields back to "N" on close.
TEST_F(WebhooksTest, ANewFamilyIsAnnouncedOnce)
{
    abreLista();
    // The script is queued before the click, because the click on "B_Novo" opens the form modally
    // and returns after it has closed.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_FamiliaTesteCadastro&>(f);
        // A new record is marked for sending as soon as the form opens, before anything is typed.
        EXPECT_EQ(cad.WebHooks.Tipo_Operacao, QStringLiteral("I"));
        EXPECT_EQ(cad.WebHooks.EnviaWebHooks, QStringLiteral("S"));
        type(cad.E_Codigo, QStringLiteral("12"));
        type(cad.E_Nome, QStringLiteral("Embutidos finos"));
        // A save that succeeds also closes the form, so the script needs no further step.
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    const QList<StandInRequest> recebidos = server.requests();
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_EQ(recebidos[0].method, QByteArray("POST"));
    EXPECT_EQ(recebidos[0].path, QByteArray("/webhooks/familia"));
    // The operation "I" becomes "insert", and the key goes out as a number both in id_integracao
    // and in dados.
    EXPECT_EQ(recebidos[0].body, QByteArray(R"({"documento":"Familia","operacao":"insert","id_integracao":12,)"
                                            R"("dados":{"codigo_familia":12,"descricao":"Embutidos finos"}})"));
    EXPECT_EQ(familias(), QStringLiteral("1:Bovinos,2:Suínos,12:Embutidos finos"));
    // A successful exchange leaves a single row, already in its final state.
    EXPECT_EQ(situacoes(), QStringList{QStringLiteral("INCLUSÃO 12 Integração Concluida")});
    EXPECT_FALSE(database().connection().InTransaction());
    // The list keeps its record form after it closes, so the fields can still be read here.
    EXPECT_EQ(lista->F_Cadastro->WebHooks.Tipo_Operacao, QStringLiteral("N"));
    EXPECT_EQ(lista->F_Cadastro->WebHooks.EnviaWebHooks, QStringLiteral("N"));
    EXPECT_EQ(outrasSessoes(), 0); // the own connection closed with its publication
}

// A changed name is announced as an update; saves that change no published
// column, deletions and a disabled resource send nothing and still save.
TEST_F(WebhooksTest, OnlyAChangedNameIsAnnounced)
{
    abreLista();
    // Queues what to type, moves the list to the family and opens it for editing. The inner lambda
    // holds its own copy of digita, so it does not depend on the parameter's lifetime.
    auto altera = [&](int codigo, std::function<void(TF_FamiliaTesteCadastro&)> digita) {
        ui::ModalDriver::push([digita](ui::Form& f) {
            auto& cad = static_cast<TF_FamiliaTesteCadastro&>(f);
            digita(cad);
            QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
        });
        // The form edits the list's current row, so the move has to come before the click.
        lista->Q_Familia.Locate(QStringLiteral("codigo_familia"), codigo);
        QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    };
    // The batch field is saved with the family but is no part of the document. The next call saves
    // without touching any field.
    altera(1, [](TF_FamiliaTesteCadastro& cad) { type(cad.E_Lote, QStringLiteral("1")); });
    altera(2, [](TF_FamiliaTesteCadastro&) {});
    // Checked before the name is changed, so that the single request counted next can come from
    // nothing else.
    EXPECT_TRUE(server.requests().isEmpty());
    altera(2, [](TF_FamiliaTesteCadastro& cad) { type(cad.E_Nome, QStringLiteral(" caipira")); });
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].body, QByteArray(R"({"documento":"Familia","operacao":"update","id_integracao":2,)"
                                                    R"("dados":{"codigo_familia":2,"descricao":"Suínos caipira"}})"));

    lista->Q_Familia.Locate(QStringLiteral("codigo_familia"), 1);
    // The answer to the confirmation is queued first, because the question comes up during the
    // click.
    dialogs.push(ui::mrYes);
    QTest::mouseClick(lista->B_Exclui, Qt::LeftButton);

    // Without an address the resource counts as disabled. Family 30 is then saved like any other,
    // and neither the request count nor the log grows.
    db.exec(QStringLiteral("update korva_mat.integracao_api set url = null"));
    ui::ModalDriver::push([](ui::Form& f) {
        auto& cad = static_cast<TF_FamiliaTesteCadastro&>(f);
        type(cad.E_Codigo, QStringLiteral("30"));
        type(cad.E_Nome, QStringLiteral("Aves"));
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    // Still the one request of the changed name; the deletion and the new family added none.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(familias(), QStringLiteral("2:Suínos caipira,30:Aves"));
    // Saving family 2 left its batch value alone. A null would read as 0 here as well.
    EXPECT_EQ(db.scalar(QStringLiteral("select lote_validade_compra from korva_mat.familia where codigo_familia = 2")).toInt(), 0);
    // Saves that send nothing leave no log row either.
    EXPECT_EQ(situacoes(), QStringList{QStringLiteral("ALTERAÇÃO 2 Integração Concluida")});
}

// Saving again while the form stays open, without a new change, announces
// nothing more: the flag went back to "N" with the first announcement.
TEST_F(WebhooksTest, SavingAgainWithoutAChangeAnnouncesOnce)
{
    abreLista();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_FamiliaTesteCadastro&>(f);
        type(cad.E_Nome, QStringLiteral(" nelore"));
        // Grava is called directly, since a click on the button would close the form after a good
        // save.
        cad.Grava();
        EXPECT_EQ(cad.WebHooks.EnviaWebHooks, QStringLiteral("N"));
        // Back into editing without a change, so the next save has nothing new to announce.
        cad.Altera();
        cad.Grava();
        QTest::mouseClick(cad.B_Sair, Qt::LeftButton);
    });
    lista->Q_Familia.Locate(QStringLiteral("codigo_familia"), 1);
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    // Two saves, one request: the first Grava sent the new name, the second found the flag at "N".
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(familias(), QStringLiteral("1:Bovinos nelore,2:Suínos"));
}

// An endpoint that answers "Erro" undoes the save: no row, the form still
// editing, the message at the error form; the log rows stay.
TEST_F(WebhooksTest, AnErrorAnswerRollsTheSaveBack)
{
    abreLista();
    // The HTTP status is 200, so the refusal can be seen only in the status field of the body.
    server.push(StandInReply::json(200, R"({"status":"Erro","message":"Família já existe no destino"})"));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_FamiliaTesteCadastro&>(f);
        type(cad.E_Codigo, QStringLiteral("12"));
        type(cad.E_Nome, QStringLiteral("Embutidos"));
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
        // A failed save does not close the form, and what was typed stays for another try.
        EXPECT_TRUE(cad.isVisible());
        EXPECT_EQ(cad.MainTable->State(), DataSetState::Edit); // back in editing
        EXPECT_EQ(cad.E_Nome->text(), QStringLiteral("Embutidos"));
        EXPECT_EQ(cad.WebHooks.EnviaWebHooks, QStringLiteral("S")); // not announced: a new try sends again
        // Leaving with unsaved input asks a question. Its answer has to be queued before Escape,
        // or no reply would be waiting.
        dialogs.push(ui::mrNo);
        QTest::keyClick(&cad, Qt::Key_Escape);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);

    // The endpoint's own message follows the prefix unchanged.
    EXPECT_EQ(errors, QStringList{kPrefixo + QStringLiteral("Família já existe no destino")});
    EXPECT_FALSE(database().connection().InTransaction());
    EXPECT_EQ(familias(), QStringLiteral("1:Bovinos,2:Suínos"));
    EXPECT_EQ(server.requests().size(), 1);
    // The family row was rolled back and these rows were not, so the log is committed apart from
    // the form's transaction. A refusal leaves two rows where a success leaves one: the exchange
    // itself, then a pending entry on the client's side.
    EXPECT_EQ(situacoes(), (QStringList{QStringLiteral("INCLUSÃO 12 Integração Concluida"),
                                        QStringLiteral("INCLUSÃO 12 Integração Pendente (Cliente)")}));
    EXPECT_EQ(outrasSessoes(), 0);
}

// When the own connection cannot open (the buyer's password changed since
// the host logged in), nothing is sent and the save is undone; the message
// does not carry the password.
TEST_F(WebhooksTest, AnOwnConnectionThatCannotOpenRollsBack)
{
    // The order matters. The buyer's session opens while the password is still valid, the module
    // is reloaded and bound to it, and then the password changes. PostgreSQL does not end sessions
    // that are already open, so the form goes on working and just the publication's new connection
    // is refused.
    LoginRole comprador(db, QStringLiteral("comprador"));
    auto handle = comprador.connect();
    module::LibraryExit();
    module::LibraryLoad();
    module::DBSync(handle.get());
    db.exec(QStringLiteral("alter role %1 password 'outra-senha'").arg(comprador.name()));
    // Opened after the module was bound again, so the form works on the buyer's session.
    abreLista();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_FamiliaTesteCadastro&>(f);
        type(cad.E_Codigo, QStringLiteral("12"));
        type(cad.E_Nome, QStringLiteral("Embutidos"));
        QTest::mouseClick(cad.B_Grava, Qt::LeftButton);
        // The same outcome as an error answer from the endpoint: the form stays in editing, and
        // leaving it asks first.
        EXPECT_EQ(cad.MainTable->State(), DataSetState::Edit);
        dialogs.push(ui::mrNo);
        QTest::keyClick(&cad, Qt::Key_Escape);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);

    ASSERT_EQ(errors.size(), 1);
    // The prefix alone is compared, since the rest is the text of the failed connection.
    EXPECT_TRUE(errors[0].startsWith(kPrefixo)) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains(comprador.password()));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(familias(), QStringLiteral("1:Bovinos,2:Suínos"));
    // Asked of the buyer's own handle, the session the module was bound to for this test.
    EXPECT_FALSE(handle->InTransaction());
    // The form has to go while the session it uses still exists. With lista null, TearDown skips
    // its block, which is why strict mode is switched off here. The module is then bound to the
    // fixture's buyer again before handle and comprador are destroyed at the end of the scope.
    lista->Free();
    lista = nullptr;
    QApplication::processEvents();
    ui::ModalDriver::setStrict(false);
    module::LibraryExit();
    module::LibraryLoad();
    bindBuyer();
}

// Two sessions announce one family at once: the one that writes its log row
// second waits for the first and resolves it, so one attempt stays pending.
TEST_F(WebhooksTest, TwoSessionsPublishingOneFamilyKeepTheChain)
{
    // Released once the other session has written its row but not committed it; without this the
    // two could run one after the other and never meet.
    QSemaphore escrevendo;
    std::thread outra([&] {
        auto c = db.connect();
        c->StartTransaction();
        c->run(QStringLiteral("insert into korva_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,"
                              " identificador, chave, situacao, resolve_integracao) values (nextval('korva_mat.sq_integracao_log'),"
                              " 1, localtimestamp(0), 'INCLUSÃO', '1', 'Integração Pendente (Servidor)', 1)"), {})
            .finish();
        escrevendo.release();
        // The transaction stays open for 400 ms, long enough for the publication below to start
        // while the row is still uncommitted.
        QThread::msleep(400);
        c->Commit();
    });
    escrevendo.acquire();
    // A status of 500 makes the attempt fail, so it stays pending, and its body comes back as the
    // publisher's result.
    server.push(StandInReply::json(500, "fora do ar"));
    const QString r = TFamilia().Post_Familia(QStringLiteral("1"), QStringLiteral("I"), QStringLiteral("N"));
    // Joined before the counts, so the other session's commit is certain to be in them.
    outra.join();
    EXPECT_EQ(r, QStringLiteral("fora do ar"));
    // Two attempts were made for key 1, and one is still marked as unresolved.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva_mat.integracao_log where chave = '1' and resolve_integracao = 1")).toInt(), 1);
    // Exactly one row names the newest log entry as the one that resolved it, which is the link
    // between the attempts.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva_mat.integracao_log where chave = '1'"
                                       " and id_resolve_integracao = (select max(id_integracao_log) from korva_mat.integracao_log)")).toInt(), 1);
}

// A click on "&Grava" while the request waits is dropped, not replayed: the
// save that follows "&Novo" sends one document and the next record stays new.
TEST_F(WebhooksTest, InputWhileTheRequestWaitsIsDropped)
{
    abreLista();
    StandInReply lenta;
    // The delay keeps the request open long enough for the posted click to arrive while the form
    // is still waiting.
    lenta.delayMs = 400;
    server.push(lenta);
    // A guarded pointer, which turns null if the button is destroyed.
    QPointer<QWidget> grava = lista->F_Cadastro->B_Grava;
    server.onRequest([grava](const StandInRequest&) {
        // From the server's thread, as the window system would queue it.
        const QPointF centro(5, 5);
        // postEvent may be called from any thread, and the event queue takes ownership of the
        // event, so nothing is deleted here. A press and a release together make a click; the
        // release reports no button as still held.
        QCoreApplication::postEvent(grava, new QMouseEvent(QEvent::MouseButtonPress, centro, centro, centro, Qt::LeftButton,
                                                           Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(grava, new QMouseEvent(QEvent::MouseButtonRelease, centro, centro, centro, Qt::LeftButton,
                                                           Qt::NoButton, Qt::NoModifier));
    });
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& cad = static_cast<TF_FamiliaTesteCadastro&>(f);
        type(cad.E_Codigo, QStringLiteral("12"));
        type(cad.E_Nome, QStringLiteral("Embutidos"));
        // Saves family 12, which sends the request, and then starts an empty record. The posted
        // click arrives in between.
        QTest::mouseClick(cad.B_Novo, Qt::LeftButton);
        // Gives a click that had been kept for later the chance to run before the checks below.
        QApplication::processEvents();
        EXPECT_TRUE(cad.isVisible());
        // A replayed click on "B_Grava" would have tried to save this empty record, and it would
        // not be found untouched in Insert.
        EXPECT_EQ(cad.MainTable->State(), DataSetState::Insert);
        EXPECT_EQ(cad.E_Codigo->text(), QString());
        // Nothing was typed into the new record, so Escape closes the form without a question; the
        // empty dialog list further down confirms it.
        QTest::keyClick(&cad, Qt::Key_Escape);
        EXPECT_FALSE(cad.isVisible());
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);
    // The handler posts to a button of this form, so it is removed before the form goes away.
    server.onRequest({});
    EXPECT_EQ(dialogs.texts(), QStringList());

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(familias(), QStringLiteral("1:Bovinos,2:Suínos,12:Embutidos"));
}

// The publishers' documents and log keys, and what they answer when the
// record is missing or the resource disabled.
TEST_F(WebhooksTest, PublishersBuildTheirDocuments)
{
    // Code 5 exists in both families, so a group is found correctly only by family and code
    // together. The two sales products share one material and differ in whether their code is a
    // number.
    db.exec(QStringLiteral(
        "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 5, 'Cortes'), (2, 5, 'Cortes suínos');"
        "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('KG', 'Quilo') on conflict do nothing;"
        "insert into korva_mat.identificacao (codigo_identificacao, descricao) values (1, 'Carnes') on conflict do nothing;"
        "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,"
        " codigo_identificacao) values (700, 'Picanha', 'M', 'KG', 1, 5, 1);"
        "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
        " codigo_familia, codigo_grupo) values (81, 'PIC-01', 'Picanha fatiada', 700, 'KG', 1, 5), (82, '9001', 'Picanha inteira', 700, 'KG', 1, 5);"));
    // Shows that the whole batch took effect, up to its last insert, before any case relies on it.
    ASSERT_EQ(db.scalar(QStringLiteral("select count(*) from korva_ven.produto")).toInt(), 2);
    struct Caso {
        const char* nome;
        std::function<QString()> publica;
        QByteArray documento; // empty: nothing sent
        QString resultado;
        // Null in the cases that send nothing; the loop moves on before it would be read.
        const char* chaveLog;
    };
    // Post_Produto takes the material's code, while Post_Produto_Novo takes the sequence number,
    // so "81" goes out as "PIC-01". A sales code made of digits is a number in id_integracao
    // (9001) but stays a string in dados ("9001"), and "PIC-01" is a string in both. A group code
    // that is no number, "x", counts as not found instead of raising an error.
    const QList<Caso> casos = {
        {"group", [] { return TGrupo().Post_Grupo("2", "5", "U", "N"); },
         R"({"documento":"Grupos","operacao":"update","id_integracao":5,"dados":{"codigo_familia":2,"codigo_grupo":5,"descricao":"Cortes suínos"}})",
         "OK", "5"},
        {"material", [] { return TProdutos().Post_Produto("700", "I", "N"); },
         R"({"documento":"Produtos","operacao":"insert","id_integracao":700,"dados":{"codigo_produto":700,"nome":"Picanha",)"
         R"("tipo":"M","codigo_unidade_medida":"KG","codigo_almoxarifado":0,"codigo_familia":1,"codigo_grupo":5}})",
         "OK", "700"},
        {"sales product with a lettered code", [] { return TProdutos().Post_Produto_Novo("81", "I", "N"); },
         R"({"documento":"Produtos","operacao":"insert","id_integracao":"PIC-01","dados":{"codigo_produto":"PIC-01",)"
         R"("nome":"Picanha fatiada","tipo":"P","codigo_unidade_medida":"KG","codigo_almoxarifado":0,"codigo_familia":1,"codigo_grupo":5}})",
         "OK", "PIC-01"},
        {"sales product with a numeric code", [] { return TProdutos().Post_Produto_Novo("82", "U", "N"); },
         R"({"documento":"Produtos","operacao":"update","id_integracao":9001,"dados":{"codigo_produto":"9001",)"
         R"("nome":"Picanha inteira","tipo":"P","codigo_unidade_medida":"KG","codigo_almoxarifado":0,"codigo_familia":1,"codigo_grupo":5}})",
         "OK", "9001"},
        {"missing family", [] { return TFamilia().Post_Familia("99", "I", "N"); }, {}, "Familia não foi encontrada, Verifique.", nullptr},
        {"missing group", [] { return TGrupo().Post_Grupo("1", "x", "I", "N"); }, {}, "Grupo não foi encontrado, Verifique.", nullptr},
        {"missing material", [] { return TProdutos().Post_Produto("701", "I", "N"); }, {}, "Produto não foi encontrado, Verifique.", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Requests of the case before are dropped, so what is read below belongs to this one.
        server.clear();
        // Counted before publishing, because rows from earlier cases stay in the log.
        const qint64 antes = db.scalar(QStringLiteral("select count(*) from korva_mat.integracao_log")).toLongLong();
        EXPECT_EQ(c.publica(), c.resultado);
        const QList<StandInRequest> r = server.requests();
        if (c.documento.isEmpty()) {
            EXPECT_TRUE(r.isEmpty());
            continue;
        }
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].method, QByteArray("POST"));
        EXPECT_EQ(r[0].body, c.documento);
        // The newest row is the one this case wrote. Its key is the value sent as id_integracao,
        // always as text.
        EXPECT_EQ(db.scalar(QStringLiteral("select chave from korva_mat.integracao_log where id_integracao_log ="
                                           " (select max(id_integracao_log) from korva_mat.integracao_log)")).toString(),
                  QString::fromLatin1(c.chaveLog));
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva_mat.integracao_log")).toLongLong(), antes + 1);
    }

    // The material form's hook words its failure without the carriage return.
    try {
        // The callable stands in for a publisher: a result other than "OK", such as "recusado", is
        // raised as an error with that text at its end.
        integration::EnviaWebHook(QStringLiteral("Produtos"), [] { return QStringLiteral("recusado"); }, false);
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao comunicar com o WebHooks recusado"));
    }

    // A disabled resource: "OK", nothing sent, nothing logged.
    server.clear();
    // The resource is looked up by name, so renaming it leaves "Grupos" without a match. Group 5
    // of family 1 does exist, so the "OK" cannot be confused with the answer for a missing record.
    db.exec(QStringLiteral("update korva_mat.integracao_recurso set nome_recurso = 'Grupos antigos' where nome_recurso = 'Grupos'"));
    EXPECT_EQ(TGrupo().Post_Grupo("1", "5", "I", "N"), QStringLiteral("OK"));
    EXPECT_TRUE(server.requests().isEmpty());
}
