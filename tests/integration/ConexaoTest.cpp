#include "integration/Conexao.h"

#include "platform/core/Error.h"
#include "tests/support/LoginRole.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/StandInServer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSemaphore>
#include <QThread>

#include <thread>

#include <optional>

using korva::integration::TConexao;
using korva::platform::Error;
using korva::platform::net::JsonObject;
using korva::test::StandInReply;
using korva::test::StandInServer;
using korva::test::StandInTls;

namespace {

// Expected in two situations: an operation letter that sends nothing, and a 200 reply that spells
// its member MENSAGEM.
const QString kForaDoPadrao = QStringLiteral(
    "Atenção Json fora do padrão esperado pelo Velmorra ERP! Campos esperados: status e message, por favor verifique!");

// The errorCode is 404 whatever the HTTP status was: a blank 403 gives errorCode 404 with the
// message "403 : Permissão negada". The message goes in unescaped, so pass texts without quotes or
// backslashes.
QString erroJson(const QString& message)
{
    return QStringLiteral(R"({"errorCode":"404","status":"Erro","message":"%1"})").arg(message);
}

// One row of the log table. A resolve of 1 marks a row still pending and 0 one that is concluded
// or was followed by a later row; idResolve stays a QVariant so that null can be told from an id.
struct LogRow {
    QString identificador, chave, situacao, envio, retorno, mensagem;
    int resolve = -1;
    QVariant idResolve;
};

class ConexaoTest : public korva::test::ModuleFixture {
protected:
    void SetUp() override
    {
        // The time-out case depends on this short idle limit: its reply comes after 1500 ms, far
        // beyond 400 ms.
        StandInServer::useTestSettings(QStringLiteral("idle_timeout_ms=400\nconnect_timeout_ms=2000"));
        ModuleFixture::SetUp();
        // User and password are stored with blanks around them on purpose: the Authorization check
        // expects "usr:s3nh@", which holds only if both are trimmed.
        db.exec(QStringLiteral(
            "insert into korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
            " (1, 'VelmorraWebhooks', '%1/', ' usr ', ' s3nh@ ');"
            "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) values"
            " (1, 1, 'Familia', 'webhooks/familia'), (2, 1, 'Grupos', 'webhooks/grupo');")
                    .arg(server.url()));
    }

    // There is no where clause because SetUp registers a single API. The address is pasted into
    // the SQL as it is, so it must not contain a quote.
    void setUrl(const QString& url) { db.exec(QStringLiteral("update korva_mat.integracao_api set url = '%1'").arg(url)); }

    // Gives the rows with an id above afterId, oldest first, so index 0 is the first row written
    // since that id was taken. The new connection sees committed rows only. The values are copied
    // into the list because q is a reference obtained from c, which ends with the function.
    QList<LogRow> logRows(qint64 afterId = 0)
    {
        auto c = db.connect();
        QSqlQuery& q = c->run(QStringLiteral("select identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno,"
                                             " resolve_integracao, id_resolve_integracao, id_integracao_log"
                                             " from korva_mat.integracao_log where id_integracao_log > $1 order by id_integracao_log"),
                              {afterId});
        QList<LogRow> rows;
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString(), q.value(5).toString(), q.value(6).toInt(), q.value(7)});
        return rows;
    }
    // An empty table gives 0 instead of null, so logRows(lastLogId()) works before the first row
    // exists.
    qint64 lastLogId() { return db.scalar(QStringLiteral("select coalesce(max(id_integracao_log), 0) from korva_mat.integracao_log")).toLongLong(); }

    StandInServer server;
};

// The accented description makes the body comparisons cover UTF-8, both on the wire and in the
// json_envio column.
JsonObject documento(const QString& key)
{
    JsonObject d = TConexao::RetornaHeadJson(QStringLiteral("Familia"), QStringLiteral("insert"), key);
    d.insert(QStringLiteral("dados"), JsonObject{{"codigo_familia", 7}, {"descricao", QStringLiteral("Suínos ção")}});
    return d;
}

} // namespace

TEST_F(ConexaoTest, RequestJsonCases)
{
    // Both servers must outlive the loop, since the table keeps only their addresses.
    StandInServer untrusted(StandInTls::Untrusted), wrongHost(StandInTls::WrongHost);
    // Also what a default StandInReply answers, with status 200, as the table rows that use one
    // expect.
    const QString ok = QStringLiteral(R"({"status":"OK","message":"Integração OK"})");
    StandInReply slow;
    slow.delayMs = 1500;

    // One exchange: the address, reply and arguments going in, then everything that must be seen
    // afterwards. Empty strings stand for the usual values and are filled in by the loop, so a row
    // spells out only what sets it apart.
    struct Case {
        const char* name;
        QString url; // the API row's address
        StandInReply reply;
        // Empty: "VelmorraWebhooks", "I", "I", "N".
        QString api, metodo, metodoLog, jsonRetorno;
        // The result, or the text raised.
        QString result;
        // When true, result is only a part of the expected error text; otherwise it must match the
        // returned value exactly.
        bool raises = false;
        int status = -1; // AStatusCode after the call (starts at -1)
        QByteArray sentMethod; // empty: nothing reached the server
        QByteArray sentPath; // empty: "/webhooks/familia"
        // Log rows written: situacao, json_retorno, mensagem_retorno.
        QList<QStringList> log;
    };
    // Has no trailing slash; the first three cases add one, two and none to show that a single
    // slash is dropped.
    const QString base = server.url();
    const QString conc = QStringLiteral("Integração Concluida"), cli = QStringLiteral("Integração Pendente (Cliente)");
    // A log entry whose third text is empty asks for less: its second text need only occur inside
    // the logged error object. Two entries mean the exchange was logged twice. For "Erro" with
    // 200, the reply is first logged as concluded because of its status, then its message is
    // raised and logged again as pending. Malformed JSON goes the same way, with the raw reply in
    // the first row.
    const QList<Case> cases = {
        {"one trailing slash dropped", base + "/", StandInReply(), {}, {}, {}, {}, "OK", false, 200, "POST", {}, {{conc, ok, ok}}},
        {"two trailing slashes lose one", base + "//", StandInReply(), {}, {}, {}, {}, "OK", false, 200, "POST",
         "//webhooks/familia", {{conc, ok, ok}}},
        {"no slash", base, StandInReply(), {}, {}, {}, {}, "OK", false, 200, "POST", {}, {{conc, ok, ok}}},
        {"a contained name is not the API's", base, StandInReply(), "Velmorra", {}, {}, {}, erroJson("URL API não informado."),
         false, -1, {}, {}, {}},
        {"PUT", base, StandInReply(), {}, "U", "U", {}, "OK", false, 200, "PUT", {}, {{conc, ok, ok}}},
        {"DELETE with the body", base, StandInReply(), {}, "D", "D", {}, "OK", false, 200, "DELETE", {}, {{conc, ok, ok}}},
        {"an unknown letter sends nothing", base, StandInReply(), {}, "X", "I", {}, kForaDoPadrao, true, -1, {}, {},
         {{cli, "", kForaDoPadrao}}},
        {"mensagem renamed once", base,
         StandInReply::json(200, R"({"status":"OK","mensagem":"x","texto":"\"mensagem\""})"), {}, {}, {}, "S",
         R"({"status":"OK","message":"x","texto":"\"mensagem\""})", false, 200, "POST", {},
         {{conc, R"({"status":"OK","message":"x","texto":"\"mensagem\""})", R"({"status":"OK","message":"x","texto":"\"mensagem\""})"}}},
        {"MENSAGEM fails the check", base, StandInReply::json(200, R"({"status":"OK","MENSAGEM":"x"})"), {}, {}, {}, {},
         kForaDoPadrao, true, 200, "POST", {}, {{cli, R"({"status":"OK","MENSAGEM":"x"})", kForaDoPadrao}}},
        {"another AJsonRetorno gives the reply", base, StandInReply(), {}, {}, {}, "S", ok, false, 200, "POST", {},
         {{conc, ok, ok}}},
        {"Erro with 200 is logged twice and raised", base,
         StandInReply::json(200, R"({"status":"Erro","message":"Família recusada"})"), {}, {}, {}, {},
         QStringLiteral("Família recusada"), true, 200, "POST", {},
         {{conc, R"({"status":"Erro","message":"Família recusada"})", R"({"status":"Erro","message":"Família recusada"})"},
          {cli, erroJson("Família recusada"), erroJson("Família recusada")}}},
        {"no status member gives the reply", base, StandInReply::json(200, R"({"message":"status lido"})"), {}, {}, {}, {},
         R"({"message":"status lido"})", false, 200, "POST", {},
         {{conc, R"({"message":"status lido"})", R"({"message":"status lido"})"}}},
        {"403 blank", base, StandInReply::json(403, "  "), {}, {}, {}, {}, erroJson("403 : Permissão negada"), false, 403,
         "POST", {}, {{cli, erroJson("403 : Permissão negada"), erroJson("403 : Permissão negada")}}},
        {"403 with a body", base, StandInReply::json(403, "proibido"), {}, {}, {}, {}, "proibido", false, 403, "POST", {},
         {{cli, "proibido", "proibido"}}},
        {"500", base, StandInReply::json(500, R"({"status":"Erro","message":"caiu"})"), {}, {}, {}, {},
         R"({"status":"Erro","message":"caiu"})", false, 500, "POST", {},
         {{QStringLiteral("Integração Pendente (Servidor)"), R"({"status":"Erro","message":"caiu"})",
           R"({"status":"Erro","message":"caiu"})"}}},
        {"a 3xx whose body says OK is not OK", base, StandInReply::json(302, ok.toUtf8()), {}, {}, {}, {}, ok, false, 302,
         "POST", {}, {{cli, ok, ok}}},
        {"a 3xx body of plain OK is not OK", base, StandInReply::json(301, "OK"), {}, {}, {}, {}, erroJson("301 : OK"), false,
         301, "POST", {}, {{cli, erroJson("301 : OK"), erroJson("301 : OK")}}},
        {"malformed JSON", base, StandInReply::json(200, R"({"status":"OK","message":)"), {}, {}, {}, {}, "JSON inválido", true,
         200, "POST", {}, {{conc, R"({"status":"OK","message":)", R"({"status":"OK","message":)"}, {cli, "JSON inválido", ""}}},
        {"time-out", base, slow, {}, {}, {}, {}, "não respondeu", true, -1, "POST", {}, {{cli, "não respondeu", ""}}},
        {"refused", StandInServer::refusedUrl(), StandInReply(), {}, {}, {}, {}, "Conexão recusada", true, -1, {}, {},
         {{QStringLiteral("Conexão Recusada (Servidor não está online)"), "Conexão recusada", ""}}},
        {"untrusted certificate", untrusted.url(), StandInReply(), {}, {}, {}, {}, "certificado", true, -1, {}, {},
         {{cli, "certificado", ""}}},
        {"wrong host", wrongHost.url(), StandInReply(), {}, {}, {}, {}, "certificado", true, -1, {}, {},
         {{cli, "certificado", ""}}},
    };

    // Raised before each call, so every case logs under a key of its own, from 101 on, and cannot
    // be linked to rows of an earlier case.
    int key = 100;
    // Taken by value, because the defaults are written into the copy while the table is const.
    for (Case c : cases) {
        const auto orDefault = [](QString& v, const char* d) {
            if (v.isEmpty()) v = QString::fromUtf8(d);
        };
        orDefault(c.api, "VelmorraWebhooks");
        orDefault(c.metodo, "I");
        orDefault(c.metodoLog, "I");
        orDefault(c.jsonRetorno, "N");
        if (c.sentPath.isEmpty()) c.sentPath = "/webhooks/familia";
        SCOPED_TRACE(c.name);
        ++key;
        // The check for exactly one request further down needs the server's record to start empty
        // for each case.
        server.clear();
        server.push(c.reply);
        setUrl(c.url);
        // Must be taken before the call, as it separates this case's log rows from those of the
        // cases before it.
        const qint64 before = lastLogId();
        const JsonObject doc = documento(QString::number(key));
        // No HTTP status is -1, so finding it unchanged shows that the call ended without an
        // answer, as with a refused connection or a time-out.
        int status = -1;
        QString result;
        bool raised = false;
        {
            TConexao conexao;
            try {
                result = conexao.RequestJson(c.api, c.metodo, QStringLiteral("webhooks/familia"), QString::number(key), doc,
                                             status, c.metodoLog, c.jsonRetorno);
            } catch (const Error& e) {
                raised = true;
                result = e.message();
            }
        }
        EXPECT_EQ(raised, c.raises);
        // Network texts also name the peer.
        if (c.raises) {
            EXPECT_TRUE(result.contains(c.result)) << result.toStdString();
        } else {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(status, c.status);

        const auto got = server.requests();
        if (c.sentMethod.isEmpty()) {
            EXPECT_TRUE(got.isEmpty());
        } else {
            // Has to stop the test on a mismatch, because got[0] is read next and an empty list
            // has no such element.
            ASSERT_EQ(got.size(), 1) << c.name;
            EXPECT_EQ(got[0].method, c.sentMethod);
            EXPECT_EQ(got[0].path, c.sentPath);
            // Holds for DELETE too: the whole document travels as the body with each of the three
            // methods.
            EXPECT_EQ(got[0].body, doc.toJson());
            EXPECT_EQ(got[0].header("Authorization"), "Basic " + QByteArray("usr:s3nh@").toBase64());
            EXPECT_EQ(got[0].header("Content-Type"), "application/json");
            EXPECT_EQ(got[0].header("Content-Encoding"), "UTF-8");
            EXPECT_EQ(got[0].header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
        }

        const QList<LogRow> rows = logRows(before);
        ASSERT_EQ(rows.size(), c.log.size());
        // Of two rows in one case the first must have resolve 0, since the second settles it. The
        // last row has 0 if it is concluded and 1 if it is pending.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const LogRow& r = rows[i];
            // The operation named in the log follows AMetodoLog, not the HTTP letter: the case
            // that passes "X" as method and "I" for the log is recorded as INCLUSÃO.
            EXPECT_EQ(r.identificador, c.metodoLog == "U" ? "ALTERAÇÃO" : c.metodoLog == "D" ? "EXCLUSÃO" : "INCLUSÃO");
            EXPECT_EQ(r.chave, QString::number(key));
            EXPECT_EQ(r.situacao, c.log[i][0]);
            EXPECT_EQ(r.envio, QString::fromUtf8(doc.toJson()));
            // Failure texts name the peer: the error object holds the expected part.
            if (c.log[i][2].isEmpty() && !c.log[i][1].isEmpty()) {
                EXPECT_TRUE(r.retorno.startsWith(R"({"errorCode":"404","status":"Erro","message":")")) << r.retorno.toStdString();
                EXPECT_TRUE(r.retorno.contains(c.log[i][1])) << r.retorno.toStdString();
                EXPECT_EQ(r.mensagem, r.retorno);
            } else {
                EXPECT_EQ(r.retorno, c.log[i][1]);
                EXPECT_EQ(r.mensagem, c.log[i][2]);
            }
            // Within one exchange the second row resolves the first.
            EXPECT_EQ(r.resolve, i + 1 < rows.size() || r.situacao == conc ? 0 : 1);
            // Error texts and documents are stored as plain text, so the API password must not
            // show up in any of these three columns.
            EXPECT_FALSE(r.retorno.contains("s3nh@") || r.mensagem.contains("s3nh@") || r.envio.contains("s3nh@"));
        }
    }
}

// Sends the same OK body with each status, so the status alone decides. The values sit on both
// sides of the edges: 299 is concluded and 300 pending at the client, 414 is still the client's
// and 415 unknown, 511 is the server's and 512 unknown.
TEST_F(ConexaoTest, LogStatusBoundaries)
{
    // situacao and pendente are expected in the log row, ultima in the resource's ultima_mensagem.
    struct Case {
        int status;
        const char* situacao;
        const char* ultima;
        int pendente;
    };
    const Case cases[] = {
        {200, "Integração Concluida", "Integração OK", 0},
        {299, "Integração Concluida", "Integração OK", 0},
        {300, "Integração Pendente (Cliente)", "Integração com pendências", 1},
        {404, "Integração Pendente (Cliente)", "Integração com pendências", 1},
        {414, "Integração Pendente (Cliente)", "Integração com pendências", 1},
        {415, "ERRO DESCONHECIDO", "Integração com pendências", 1},
        {499, "ERRO DESCONHECIDO", "Integração com pendências", 1},
        {500, "Integração Pendente (Servidor)", "Integração com pendências", 1},
        {511, "Integração Pendente (Servidor)", "Integração com pendências", 1},
        {512, "ERRO DESCONHECIDO", "Integração com pendências", 1},
    };
    int key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Clears what the previous status left, so that the checks below cannot be met by an old
        // message or pointer.
        db.exec("update korva_mat.integracao_recurso set ponteiro_integracao = null, ultima_mensagem = null");
        server.push(StandInReply::json(c.status, R"({"status":"OK","message":"m"})"));
        int status = 0;
        const qint64 before = lastLogId();
        TConexao conexao;
        // A fresh key leaves no pending row to resolve. That matters for the message check,
        // because a success that resolves rows leaves ultima_mensagem as it was.
        conexao.RequestJson("VelmorraWebhooks", "I", "webhooks/familia", QString::number(++key), documento("1"), status, "I", "S");
        const QList<LogRow> rows = logRows(before);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].situacao, c.situacao);
        EXPECT_EQ(rows[0].resolve, c.pendente);
        EXPECT_EQ(db.scalar("select ultima_mensagem from korva_mat.integracao_recurso where id_integracao_recurso = 1").toString(),
                  c.ultima);
        // The pointer is the write's time, to the second.
        const QDateTime ponteiro = db.scalar("select ponteiro_integracao from korva_mat.integracao_recurso where id_integracao_recurso = 1").toDateTime();
        // Two seconds of leeway cover the rounding to whole seconds and the time between the write
        // and this check.
        EXPECT_LE(qAbs(ponteiro.secsTo(QDateTime::currentDateTime())), 2);
        EXPECT_EQ(ponteiro.time().msec(), 0);
    }
}

// A new row settles the pending row before it with the same resource, operation and key: the old
// row gets resolve 0 and the new row's id. Every retry therefore adds one link, and at most the
// newest row of a chain is pending.
TEST_F(ConexaoTest, RetriesFormAChainPerResourceOperationAndKey)
{
    struct Call {
        const char* key;
        const char* letter;
        int status;
    };
    // Three failures of "I" for key 7, then its success; between them another
    // key and an update of the same key, which are chains of their own.
    const Call calls[] = {{"7", "I", 500}, {"8", "I", 500}, {"7", "U", 500}, {"7", "I", 500}, {"7", "I", 500}, {"7", "I", 200}};
    for (const Call& call : calls) {
        server.push(StandInReply::json(call.status, R"({"status":"OK","message":"m"})"));
        // Set just before the success, so that a message still reading "marca" at the end proves
        // the success did not write one.
        if (call.status == 200) db.exec("update korva_mat.integracao_recurso set ultima_mensagem = 'marca'");
        int status = 0;
        TConexao conexao;
        // The HTTP letter is "I" for all calls; only the log letter varies, and it is what sets
        // the update of key 7 apart from the inserts.
        conexao.RequestJson("VelmorraWebhooks", "I", "webhooks/familia", call.key, documento(call.key), status, call.letter, "N");
    }
    auto c = db.connect();
    QSqlQuery& q = c->run("select id_integracao_log, situacao, resolve_integracao, id_resolve_integracao"
                          " from korva_mat.integracao_log order by id_integracao_log", {});
    QList<qint64> ids;
    QStringList situacoes;
    QList<int> resolve;
    QVariantList aponta;
    while (q.next()) {
        ids << q.value(0).toLongLong();
        situacoes << q.value(1).toString();
        resolve << q.value(2).toInt();
        aponta << q.value(3);
    }
    // Stops here on a mismatch, since the lists are read by fixed index below.
    ASSERT_EQ(ids.size(), 6);
    const QString servidor = QStringLiteral("Integração Pendente (Servidor)");
    EXPECT_EQ(situacoes, (QStringList{servidor, servidor, servidor, servidor, servidor, "Integração Concluida"}));
    // By index: row 3 settles row 0, row 4 settles row 3 and row 5, the success, settles row 4.
    // Rows 1 (key 8) and 2 (update of key 7) get no successor, so they stay at 1.
    EXPECT_EQ(resolve, (QList<int>{0, 1, 1, 0, 0, 0}));
    EXPECT_EQ(aponta[0].toLongLong(), ids[3]);
    EXPECT_EQ(aponta[3].toLongLong(), ids[4]);
    EXPECT_EQ(aponta[4].toLongLong(), ids[5]);
    // Rows 1 and 2 were never followed up, and row 5 is the end of its chain, so none of them
    // points anywhere.
    for (int i : {1, 2, 5}) EXPECT_TRUE(aponta[i].isNull()) << i;
    // The success resolved rows: the last message stays.
    EXPECT_EQ(db.scalar("select ultima_mensagem from korva_mat.integracao_recurso where id_integracao_recurso = 1").toString(),
              "marca");
}

TEST_F(ConexaoTest, NoResourceNoRowAndContainedServicePathMatches)
{
    int status = 0;
    TConexao conexao;
    // The service path of no resource: sent, but not logged.
    conexao.RequestJson("VelmorraWebhooks", "I", "webhooks/outro", "1", documento("1"), status, "I", "N");
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(logRows().isEmpty());
    // A resource named as the path, whose path holds it inside a longer text.
    db.exec("insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
            " values (3, 1, 'Curto', 'v1/curto/x')");
    // The path given is "curto", and resource 3 is found because its own path, "v1/curto/x",
    // contains that text.
    conexao.RequestJson("VelmorraWebhooks", "I", "curto", "1", documento("1"), status, "I", "N");
    ASSERT_EQ(logRows().size(), 1);
    // The query needs no where clause, as the check above has just shown that the table holds a
    // single row.
    EXPECT_EQ(db.scalar("select id_integracao_recurso from korva_mat.integracao_log").toInt(), 3);
}

// The host has a transaction open with a resource nobody else can see. The request uses the
// committed "webhooks/familia", because the log is written from another session, to which resource
// 9 does not exist.
TEST_F(ConexaoTest, LogRowsOutliveTheHostsRollback)
{
    database().connection().StartTransaction();
    db.scalar("insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso,"
                        " stored_procedure) values (9, 1, 'Produtos', 'webhooks/produto')", {});
    {
        TConexao conexao;
        // The host's uncommitted resource is seen by the look-ups on its connection.
        EXPECT_TRUE(conexao.RecursoHabilitado("Velmorra", "Produtos"));
        // Both look-ups accept "Velmorra", a part of the API's name, whereas RequestJson answers
        // the same text with "URL API não informado."
        EXPECT_EQ(conexao.RetornaNomeServico("Velmorra", "Produtos"), "webhooks/produto");
        int status = 0;
        EXPECT_EQ(conexao.RequestJson("VelmorraWebhooks", "I", "webhooks/familia", "5", documento("5"), status, "I", "N"), "OK");
    }
    database().connection().Rollback();
    // A third session sees the row the host's rollback did not take away.
    const QList<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].chave, "5");
    EXPECT_EQ(rows[0].situacao, "Integração Concluida");
}

TEST_F(ConexaoTest, OwnConnectionIsTheUsersWithTheRoleAndGoesAwayAfterwards)
{
    // Counts all sessions on this database, the one asking included, so only the difference from
    // an earlier count means something.
    const auto sessions = [&] {
        return db.scalar("select count(*) from pg_stat_activity where datname = current_database()").toInt();
    };
    const int before = sessions();
    {
        TConexao conexao;
        EXPECT_EQ(sessions(), before + 1);
        // current_user is the role in force, not the login, so this shows that the role was
        // enabled on the new session.
        EXPECT_EQ(conexao.Conexao().scalar("select current_user").toString(), "korva_user");
        // PostgreSQL waits for locks without limit when lock_timeout is 0, so some limit must be
        // set on this session.
        EXPECT_NE(conexao.Conexao().scalar("show lock_timeout").toString(), "0");
        EXPECT_EQ(korva::integration::ConexaoAtual, &conexao);
    }
    EXPECT_EQ(korva::integration::ConexaoAtual, nullptr);
    // PostgreSQL drops a closed session from its list a little later, so this polls for up to 50 ×
    // 20 ms, one second, before the final check.
    for (int i = 0; i < 50 && sessions() != before; ++i) QThread::msleep(20);
    EXPECT_EQ(sessions(), before);
}

TEST_F(ConexaoTest, OpeningFailsWithoutShowingThePassword)
{
    korva::test::LoginRole buyer(db, "comprador");
    auto handle = buyer.connect();
    korva::module::LibraryExit();
    korva::module::LibraryLoad();
    // The module now works through this login's session, so handle has to stay alive until
    // LibraryExit below.
    korva::module::DBSync(handle.get());
    {
        TConexao conexao;
        // session_user keeps the login name even after a change of role, so it tells whose
        // credentials opened the connection.
        EXPECT_EQ(conexao.Conexao().scalar("select session_user").toString(), buyer.name());
    }
    // Not a member of the role any more: the role cannot be enabled.
    db.exec(QStringLiteral("revoke korva_user from %1").arg(buyer.name()));
    EXPECT_THROW(TConexao(), Error);
    // A password changed since the host logged in.
    db.exec(QStringLiteral("grant korva_user to %1; alter role %1 password 'outra'").arg(buyer.name()));
    // The membership was granted back first, which leaves the changed password as the only reason
    // to fail. The host's open session is not affected, but a new login with the old password is
    // refused.
    try {
        TConexao conexao;
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().contains(buyer.password()));
        EXPECT_FALSE(e.technical().contains(buyer.password()));
    }
    // Loads the module afresh and binds it again, so that it no longer depends on handle, which
    // ends with this test.
    korva::module::LibraryExit();
    korva::module::LibraryLoad();
    bindBuyer();
}

TEST_F(ConexaoTest, DocumentHead)
{
    EXPECT_EQ(TConexao::RetornaHeadJson("Familia", "insert", "12").toJson(),
              R"({"documento":"Familia","operacao":"insert","id_integracao":12})");
    // This key is 2^53 + 1, which a double cannot hold: passing through one would turn the last
    // digit into 2. It shows that the number keeps all its digits.
    EXPECT_EQ(TConexao::RetornaHeadJson("Produtos", "update", "9007199254740993").toJson(),
              R"({"documento":"Produtos","operacao":"update","id_integracao":9007199254740993})");
    // A lettered key stays a text, and the document stays JSON.
    EXPECT_EQ(TConexao::RetornaHeadJson("Produtos", "update", "3001-L").toJson(),
              R"({"documento":"Produtos","operacao":"update","id_integracao":"3001-L"})");
    // Both a word and a single letter are accepted, and an empty text counts as an update.
    EXPECT_EQ(TConexao::RetornaOperacao("Delete"), "delete");
    EXPECT_EQ(TConexao::RetornaOperacao("I"), "insert");
    EXPECT_EQ(TConexao::RetornaOperacao("U"), "update");
    EXPECT_EQ(TConexao::RetornaOperacao(""), "update");
    // The first letter is enough, as "Ix" gives the code of an insert. An empty text gets 4, the
    // same as "P".
    EXPECT_EQ(korva::integration::CodigoOperacao("Ix"), 0);
    EXPECT_EQ(korva::integration::CodigoOperacao("G"), 2);
    EXPECT_EQ(korva::integration::CodigoOperacao("D"), 3);
    EXPECT_EQ(korva::integration::CodigoOperacao("P"), 4);
    EXPECT_EQ(korva::integration::CodigoOperacao(""), 4);
}

TEST_F(ConexaoTest, TwoPublicationsOfOneKeyAtOnceLeaveOnePendingRow)
{
    // Another publication of key 7 is writing its log row: it has drawn its
    // id and inserted the row, but not committed yet.
    QSemaphore locked;
    // Plays the competing writer on its own connection and keeps its transaction open, so that the
    // main thread's log write runs into an uncommitted pending row for the same key.
    std::thread other([&] {
        auto c = db.connect();
        c->StartTransaction();
        c->run("insert into korva_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log, identificador,"
               " chave, situacao, resolve_integracao) values (nextval('korva_mat.sq_integracao_log'), 1, localtimestamp(0),"
               " 'INCLUSÃO', '7', 'Integração Pendente (Servidor)', 1)", {})
            .finish();
        // Released only after the insert, so the main thread cannot get ahead of this row.
        locked.release();
        // Has to last longer than the main thread needs to reach its log write; otherwise the two
        // writes would merely follow each other.
        QThread::msleep(500);
        c->Commit();
    });
    locked.acquire();
    // A failing status leaves this call's own row pending. Had it not waited, it would have missed
    // the other row and two rows would be pending.
    server.push(StandInReply::json(500, "fora"));
    int status = 0;
    {
        TConexao conexao;
        conexao.RequestJson("VelmorraWebhooks", "I", "webhooks/familia", "7", documento("7"), status, "I", "N");
    }
    other.join();
    // This write waited for the other one and resolved its row.
    EXPECT_EQ(db.scalar("select count(*) from korva_mat.integracao_log where chave = '7' and resolve_integracao = 1").toInt(), 1);
    // The one row that points onwards is the other thread's, and the one still pending is this
    // call's.
    EXPECT_EQ(db.scalar("select count(*) from korva_mat.integracao_log where chave = '7' and id_resolve_integracao is not null").toInt(), 1);
}

TEST_F(ConexaoTest, ProximoSequencialConexao)
{
    // The blanks around the name are dropped, and the next call gives a + 1 because nothing else
    // draws from the sequence in between.
    const qint64 a = korva::integration::ProximoSequencialConexao(" korva_mat.sq_integracao_log ");
    EXPECT_EQ(korva::integration::ProximoSequencialConexao("korva_mat.sq_integracao_log"), a + 1);
    try {
        korva::integration::ProximoSequencialConexao(" korva_mat.sq_nenhuma ");
        ADD_FAILURE();
    } catch (const Error& e) {
        // The message carries the trimmed name, although the call passed it with blanks.
        EXPECT_EQ(e.message(), "Sequence korva_mat.sq_nenhuma não existe!");
    }
}
