/*
 * Exercises a PostgreSQL connection class: its parsing of connection strings, its error texts,
 * transactions, time-outs, prepared statements and recovery from a lost session. The tests that
 * need a server each create their own TestDatabase and make their tables in it, so no test relies
 * on rows left by another. Statements go out by three roads: run, runWhole and execScript, with
 * scalar as the short form where one value is enough. A statement expected to fail stands in a try
 * block with a failure marker right after it, so a silent success is reported too. The handler
 * then checks the buyer's message, the SQLSTATE and the technical text separately, because each
 * serves a different reader.
 */
#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Constraint.h"
#include "tests/support/LoginRole.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace korva::platform;
using namespace korva::platform::db;

namespace {

// How a test's statement is run: by `run`, or read whole (by the protocol's
// own execution where its values allow).
enum class Via { Run, Whole };

// The first value of the first row as text ("<no row>" without one), and
// whether the protocol's own execution took it.
QString firstText(Connection& c, Via via, const QString& sql, const QVariantList& values, const RunOptions& how = {},
                  bool* byProtocol = nullptr)
{
    // Just one of the two ends up set: r when the protocol's own execution took the statement, q
    // otherwise. If the call throws, neither is set and there is nothing to release.
    QSqlQuery* q = nullptr;
    PGresult* r = nullptr;
    // The callback accepts whatever result it is shown, so here the values decide which road is
    // taken. On the fallback, runWhole returns null and leaves the query in q.
    if (via == Via::Run) q = &c.run(sql, values, how);
    else r = c.runWhole(sql, values, how, [](const pg_result*) { return true; }, q);
    // Written only after the call has succeeded; a throwing statement leaves the caller's flag as
    // it was, which is why callers start it at false.
    if (byProtocol) *byProtocol = r != nullptr;
    QString text = QStringLiteral("<no row>");
    if (r) {
        // libpq gives an empty string for a null field, so PQgetisnull has to be asked first;
        // otherwise null and the empty text would look the same to the tests.
        if (PQntuples(r) > 0) text = PQgetisnull(r, 0, 0) ? QStringLiteral("<null>") : QString::fromUtf8(PQgetvalue(r, 0, 0));
        // The PGresult belongs to this function and must be cleared here, after its text has been
        // copied into a QString.
        PQclear(r);
    } else {
        if (q->next()) text = q->value(0).isNull() ? QStringLiteral("<null>") : q->value(0).toString();
        // The query is only borrowed from the connection: it is finished, not deleted, so that it
        // holds no result when the next statement runs.
        q->finish();
    }
    return text;
}

} // namespace

// Covers both forms libpq accepts, key=value pairs and URIs. Needs no server, since parsing does
// not connect.
TEST(ConnectionOptions, ParsesConnectionStringsAndUris)
{
    // The quotes keep the space inside the password: without them the value would end at "se". A
    // keyword with no field of its own, here sslmode, is kept as text in options.
    auto o = ConnectionOptions::parse(QStringLiteral("host=/var/lib/korva dbname=korva user=comprador password='se cret' sslmode=require"));
    EXPECT_EQ(o.host, QStringLiteral("/var/lib/korva"));
    EXPECT_EQ(o.dbname, QStringLiteral("korva"));
    EXPECT_EQ(o.user, QStringLiteral("comprador"));
    EXPECT_EQ(o.password, QStringLiteral("se cret"));
    EXPECT_EQ(o.options, QStringLiteral("sslmode=require"));
    // The server's name holds the host and database but neither user, password nor extra options,
    // so two logins to one database share it.
    EXPECT_EQ(o.serverName(), QStringLiteral("host=/var/lib/korva dbname=korva"));
    EXPECT_FALSE(o.describe().contains(QStringLiteral("se cret")));

    auto u = ConnectionOptions::parse(QStringLiteral("postgresql://ana:pw@db.example:5433/compras"));
    EXPECT_EQ(u.host, QStringLiteral("db.example"));
    EXPECT_EQ(u.port, 5433);
    EXPECT_EQ(u.dbname, QStringLiteral("compras"));
    EXPECT_EQ(u.user, QStringLiteral("ana"));
    EXPECT_EQ(u.password, QStringLiteral("pw"));
    // A server name must itself parse as a connection string, and a port given in the URI must
    // survive the round trip: 5433 goes in and 5433 comes out.
    EXPECT_EQ(ConnectionOptions::parse(u.serverName()).port, 5433);

    // A lone word with no equals sign is neither a pair nor a URI, and is refused instead of being
    // taken for a database name.
    EXPECT_THROW(ConnectionOptions::parse(QStringLiteral("dbname")), Error);
}

// The constructor itself must throw when no server answers, and the password it was given must not
// leak into either text of the error.
TEST(Connection, UnreachableServerFailsWithOneMessageAndNoPassword)
{
    // Port 1 on the loopback address is expected to have no listener, so the attempt fails
    // quickly; connect_timeout bounds the wait where packets are dropped instead of refused.
    ConnectionOptions o = ConnectionOptions::parse(QStringLiteral("host=127.0.0.1 port=1 dbname=x user=u password=segredo123 connect_timeout=2"));
    try {
        Connection c(o);
        FAIL() << "connected to nothing";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível conectar ao banco de dados"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("segredo123")));
        // The technical text is checked as well, since it carries the driver's own report, where
        // connection parameters could slip in.
        EXPECT_FALSE(e.technical().contains(QStringLiteral("segredo123")));
    }
}

// An error the class does not reword, such as a missing table (42P01), keeps the server's
// sentence. The severity word "ERROR" is cut from the message, and the SQLSTATE is added to the
// technical text.
TEST(Connection, ErrorsCarryTheServersTextAndSqlState)
{
    korva::test::TestDatabase db;
    try {
        db.connection().scalar(QStringLiteral("select * from korva.nao_existe where a = $1"), {1});
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("nao_existe"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().startsWith(QStringLiteral("ERROR")));
        EXPECT_TRUE(e.technical().contains(QStringLiteral("SQLSTATE: 42P01")));
    }
}

// A right the login lacks is told in Portuguese, however the statement runs;
// a refusal a routine raises keeps its own words.
TEST(Connection, ARefusedRightIsToldInPortugueseAndARoutinesRefusalInItsOwnWords)
{
    korva::test::TestDatabase db;
    // The new login gets a right to the function but none to the table. The routine raises
    // insufficient_privilege, the same 42501 the server uses for the table, so the SQLSTATE alone
    // cannot tell the two refusals apart.
    db.exec(QStringLiteral("create table korva.fechada (k int);"
                           "create function korva.recusa() returns int language plpgsql as $$ begin"
                           " raise exception 'Só o administrador altera os direitos.' using errcode = 'insufficient_privilege'; end $$;"
                           "grant execute on function korva.recusa() to public"));
    korva::test::LoginRole fora(db, QStringLiteral("fora"));
    auto c = fora.connect();
    struct Caso {
        const char* sql;
        QVariantList valores;
        QString mensagem;
    };
    // Each refusal comes once without values and once with a bound value, since the two are sent
    // differently. The "where $1 = 1" only gives the function call a place for a parameter; with 1
    // bound it is true and the function runs.
    const Caso casos[] = {
        {"insert into korva.fechada values (1)", {}, QStringLiteral("Você não tem permissão para esta operação.")},
        {"insert into korva.fechada values ($1)", {1}, QStringLiteral("Você não tem permissão para esta operação.")},
        {"select korva.recusa()", {}, QStringLiteral("Só o administrador altera os direitos.")},
        {"select korva.recusa() where $1 = 1", {1}, QStringLiteral("Só o administrador altera os direitos.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        try {
            c->scalar(QString::fromLatin1(caso.sql), caso.valores);
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), caso.mensagem);
            // Rewording the message must not change the state: code that branches on 42501 sees it
            // for both kinds of refusal.
            EXPECT_EQ(e.sqlState(), QStringLiteral("42501"));
        }
    }
    try {
        // A script takes a road of its own to the server, so the translation has to be checked
        // there separately.
        c->execScript(QStringLiteral("delete from korva.fechada"));
        ADD_FAILURE() << "accepted";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Você não tem permissão para esta operação."));
        // Support still reads what the server said.
        EXPECT_TRUE(e.technical().contains(QStringLiteral("fechada"))) << e.technical().toStdString();
    }
}

// The server's refusals of a row or a value reach the buyer in Portuguese,
// naming the constraint, table or column the server's report names, by every
// road a statement runs; the English report stays in the technical text, and
// a screen's own message for a constraint still finds its name.
TEST(Connection, TheServersRefusalsAreToldInPortugueseNamingWhatTheReportNames)
{
    korva::test::TestDatabase db;
    // Every rule gets a name or a limit that the expected messages can quote. The one row in filho
    // points at the one row in pai, so deleting from pai must fail, and the default on nome lets
    // an insert that gives only an id reach the unique or check rule.
    db.exec(QStringLiteral("create table korva.pai (id int constraint pk_pai primary key);"
                           "create table korva.filho (id int constraint uk_filho unique, pai int constraint fk_filho_pai references korva.pai,"
                           " nome varchar(5) not null default 'x', qtd numeric(4,2), constraint ck_filho_id check (id > 0));"
                           "insert into korva.pai values (1); insert into korva.filho (id, pai) values (1, 1);"
                           "create function korva.repete() returns int language plpgsql as $$ begin"
                           " raise exception 'Código repetido no lote.' using errcode = 'unique_violation'; end $$"));
    // A statement, the SQLSTATE it must fail with, the full message for the buyer, and the
    // constraint name ConstraintName should find, empty when the report names none.
    struct Caso {
        const char* sql;
        const char* estado;
        QString mensagem;
        const char* restricao;
    };
    // Two cases share 23503 and the same constraint, yet need different messages: a child without
    // its parent, and a parent that still has children. For the limits, 'abcdefgh' has 8
    // characters against 5, and numeric(4,2) holds at most 99.99, so 1000 overflows.
    const Caso casos[] = {
        {"insert into korva.filho (id) values (1)", "23505",
         QStringLiteral("Registro já cadastrado: já existe um registro com esta chave (restrição uk_filho da tabela filho)."), "uk_filho"},
        {"insert into korva.filho (id, pai) values (2, 9)", "23503",
         QStringLiteral("Registro relacionado não encontrado: verifique os códigos informados (restrição fk_filho_pai da tabela filho)."),
         "fk_filho_pai"},
        {"delete from korva.pai", "23503",
         QStringLiteral("Este registro não pode ser excluído: há outros registros que dependem dele (restrição fk_filho_pai da tabela filho)."),
         "fk_filho_pai"},
        {"update korva.filho set nome = null", "23502", QStringLiteral("Campo obrigatório não informado: NOME (tabela filho)."), ""},
        {"insert into korva.filho (id) values (-1)", "23514",
         QStringLiteral("Valor não aceito pelas regras do cadastro (restrição ck_filho_id da tabela filho)."), "ck_filho_id"},
        {"update korva.filho set nome = 'abcdefgh'", "22001",
         QStringLiteral("Um dos textos informados é maior do que o campo permite (até 5 caracteres)."), ""},
        {"update korva.filho set qtd = 1000", "22003", QStringLiteral("Um dos valores informados está fora do limite que o campo permite."), ""},
        // A routine's own refusal keeps its words.
        {"select korva.repete()", "23505", QStringLiteral("Código repetido no lote."), ""},
    };
    Connection& c = db.connection();
    // Each case can run four times over the same rows because every statement fails and so changes
    // nothing; a case that succeeded would disturb the ones after it.
    for (const Caso& caso : casos) {
        const QString sql = QString::fromLatin1(caso.sql);
        // Plain, with a value (prepared), read whole, as a script.
        for (int via = 0; via < 4; ++via) {
            SCOPED_TRACE(QStringLiteral("%1 by road %2").arg(sql).arg(via).toStdString());
            // Adds a parameter without changing which rule is broken: a select gets a condition
            // that holds, and a data change returns the value. "delete from korva.pai" becomes
            // "delete from korva.pai returning $1::int".
            const QString comValor = sql.startsWith(QLatin1String("select")) ? sql + QStringLiteral(" where $1 = 1")
                                                                             : sql + QStringLiteral(" returning $1::int");
            try {
                if (via == 0) c.run(sql, {});
                else if (via == 1) c.run(comValor, {1});
                else if (via == 2) firstText(c, Via::Whole, comValor, {1});
                else c.execScript(sql);
                ADD_FAILURE() << "accepted";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.message(), caso.mensagem);
                EXPECT_EQ(e.sqlState(), QString::fromLatin1(caso.estado));
                // The name must come from the error's own data and not from the translated
                // sentence, so screens can look it up whatever the wording; the routine's refusal,
                // which names no constraint, gives an empty string.
                EXPECT_EQ(ConstraintName(e), QString::fromLatin1(caso.restricao));
                EXPECT_TRUE(e.technical().contains(QStringLiteral("SQLSTATE: ") + QString::fromLatin1(caso.estado)))
                    << e.technical().toStdString();
            }
        }
    }
    // Support still reads the server's own words.
    try {
        c.run(QStringLiteral("insert into korva.filho (id) values (1)"), {});
        ADD_FAILURE() << "accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.technical().contains(QStringLiteral("duplicate key value violates unique constraint \"uk_filho\"")))
            << e.technical().toStdString();
    }
}

// PostgreSQL refuses further statements in a transaction once one has failed, until something is
// rolled back. The connection has to undo the failed statement alone, so the work before it
// survives and the work after it is accepted.
TEST(Connection, AFailedStatementLeavesTheTransactionUsable)
{
    korva::test::TestDatabase db;
    Connection& c = db.connection();
    c.execScript(QStringLiteral("create table korva.t (k int primary key)"));
    c.StartTransaction();
    c.scalar(QStringLiteral("insert into korva.t values ($1)"), {1});
    // The duplicate 1 is refused while the first 1 stays pending; with the 2 that follows, the
    // commit leaves two rows.
    EXPECT_THROW(c.scalar(QStringLiteral("insert into korva.t values ($1)"), {1}), DatabaseError);
    c.scalar(QStringLiteral("insert into korva.t values ($1)"), {2});
    c.Commit();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.t")).toInt(), 2);

    c.StartTransaction();
    c.scalar(QStringLiteral("insert into korva.t values ($1)"), {3});
    // A full rollback still discards the whole transaction: row 3 goes and the count stays at 2.
    c.Rollback();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.t")).toInt(), 2);
}

// Guards against a shift by the time zone between Qt's local date-times and the server's
// timestamps, in either direction.
TEST(Connection, ServerClockAndTimestampsMeanTheLocalWallClock)
{
    korva::test::TestDatabase db;
    Connection& c = db.connection();
    const QDateTime server = c.scalar(QStringLiteral("select sysdate() from dual")).toDateTime();
    // Five seconds allow for a slow round trip, while a time zone mix-up would be off by many
    // minutes at least.
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 5);
    // A local date-time written to a timestamp column reads back unchanged.
    c.execScript(QStringLiteral("create table korva.d (v timestamp(0))"));
    const QDateTime noon(QDate(2026, 7, 1), QTime(12, 0));
    c.scalar(QStringLiteral("insert into korva.d values ($1)"), {noon});
    EXPECT_EQ(c.scalar(QStringLiteral("select v from korva.d")).toDateTime(), noon);
    // Reading the value back could hide two shifts that cancel out, one on writing and one on
    // reading. Having the server format it shows what was really stored.
    EXPECT_EQ(c.scalar(QStringLiteral("select to_char(v, 'HH24:MI') from korva.d")).toString(), QStringLiteral("12:00"));
}

// A text run as one statement is parsed by the server first: a second
// statement in it is refused and never runs, in a transaction or not.
TEST(Connection, AOneStatementTextNeverRunsASecondStatement)
{
    korva::test::TestDatabase db;
    db.exec(QStringLiteral("create table korva.alvo (n integer); insert into korva.alvo values (1), (2)"));
    Connection& c = db.connection();
    // The first member asks for a single statement; the second, the statement's own time-out in
    // milliseconds, stays 0.
    const RunOptions umaSo{true, 0};
    for (const bool emTransacao : {false, true}) {
        SCOPED_TRACE(emTransacao);
        if (emTransacao) c.StartTransaction();
        // An empty list and a list of one value take different roads to the server, and the
        // refusal must hold on both.
        for (const QVariantList& valores : {QVariantList{}, QVariantList{1}}) {
            const QString sql = valores.isEmpty() ? QStringLiteral("select 1; delete from korva.alvo")
                                                  : QStringLiteral("select $1::int; delete from korva.alvo");
            try {
                c.run(sql, valores, umaSo);
                ADD_FAILURE() << "ran";
            } catch (const DatabaseError& e) {
                // 42601 is the syntax error class: the server refuses the text while parsing it,
                // before the select or the delete can run, which is why the count below is still
                // 2.
                EXPECT_EQ(e.sqlState(), QStringLiteral("42601")) << e.technical().toStdString();
            }
            EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from korva.alvo")).toInt(), 2);
        }
        QSqlQuery& q = c.run(QStringLiteral("select n from korva.alvo where n > $1 order by n"), {1}, umaSo);
        // ASSERT stops the test at once, because reading a value without a row would say nothing
        // useful.
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 2);
        q.finish();
        // A data change that really is one statement still runs under the same option and reports
        // its count, here the single row with n = 2.
        EXPECT_EQ(c.run(QStringLiteral("delete from korva.alvo where n = 2"), {}, umaSo).numRowsAffected(), 1);
        if (emTransacao) c.Rollback();
        // Outside a transaction the delete above is permanent, inside one it was rolled back.
        // Clearing the table first brings both passes back to rows 1 and 2.
        db.exec(QStringLiteral("delete from korva.alvo; insert into korva.alvo values (1), (2)"));
    }
    // A text the server took as one statement is not parsed again, but one
    // that only came to be prepared (by a run that did not ask) still is.
    const QString uma = QStringLiteral("select count(*) from korva.alvo where n >= $1");
    // The first run has the text parsed and the later ones reuse that; each must still give 1, the
    // number of rows with n of at least 2.
    for (int vez = 0; vez < 3; ++vez) {
        QSqlQuery& q = c.run(uma, {2}, umaSo);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        q.finish();
    }
    const QString duas = QStringLiteral("select $1::int; delete from korva.alvo where n = 1");
    // Without the option the second statement does run, so row 1 is deleted here and put back on
    // the next line. The text has now been prepared, which must not count as proof that it is one
    // statement.
    c.run(duas, {1}).finish();
    db.exec(QStringLiteral("insert into korva.alvo values (1)"));
    // Tried twice, so that a refusal is not remembered as an acceptance either.
    for (int vez = 0; vez < 2; ++vez) {
        try {
            c.run(duas, {1}, umaSo);
            ADD_FAILURE() << "ran";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("42601")) << e.technical().toStdString();
        }
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from korva.alvo")).toInt(), 2);
    }
}

// A script sent as one text yields a result for each statement. Looking only at the first or the
// last one would miss an error in the other place, so both scripts here have a success before the
// failure.
TEST(Connection, AScriptFailsOnItsFirstFailingStatementWhereverItStands)
{
    korva::test::TestDatabase db;
    db.exec(QStringLiteral("create table korva.roteiro (n integer primary key)"));
    // The first script fails in the middle, on the duplicate key (23505), with a statement still
    // to come; the second fails at its end, on a missing table (42P01), after a select that
    // worked.
    for (const QString& script : {QStringLiteral("insert into korva.roteiro values (1); insert into korva.roteiro values (1); "
                                                 "insert into korva.roteiro values (3)"),
                                  QStringLiteral("select 1; select * from korva.nao_existe")}) {
        SCOPED_TRACE(script.toStdString());
        try {
            db.exec(script);
            ADD_FAILURE() << "reported success";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.sqlState() == QStringLiteral("23505") || e.sqlState() == QStringLiteral("42P01")) << e.technical().toStdString();
        }
    }
    // Nothing after the failing statement ran; the session goes on.
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select count(*) from korva.roteiro where n = 3")).toInt(), 0);
    db.exec(QStringLiteral("insert into korva.roteiro values (4); insert into korva.roteiro values (5)"));
    // Only 4 and 5 are counted: the first script's row 1 was undone together with the statement
    // that failed after it.
    EXPECT_EQ(db.connection().scalar(QStringLiteral("select count(*) from korva.roteiro")).toInt(), 2);
}

// Two limits are at work: the session's wait for a lock and the time a statement may run.
// isLockTimeout answers true for both, so callers can treat them alike.
TEST(Connection, TimeOutsStopAStatementThatWaits)
{
    korva::test::TestDatabase db;
    Connection& c = db.connection();
    // The lock limit comes first, then the statement limit, both in milliseconds. The lock limit
    // is far shorter, so it is the one that ends the blocked update.
    c.SetTimeouts(200, 60000);
    EXPECT_EQ(c.scalar(QStringLiteral("show lock_timeout")).toString(), QStringLiteral("200ms"));
    db.exec(QStringLiteral("create table korva.alvo (n integer); insert into korva.alvo values (1)"));
    // A second session is needed, since a session never waits for its own row locks. Its open
    // transaction holds the lock from "for update" until the rollback.
    auto outra = db.connect();
    outra->StartTransaction();
    outra->scalar(QStringLiteral("select n from korva.alvo for update"));
    try {
        c.scalar(QStringLiteral("update korva.alvo set n = 2"));
        ADD_FAILURE() << "waited";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(isLockTimeout(e)) << e.sqlState().toStdString();
        // Giving up on a wait leaves the session usable and must not be mistaken for a lost
        // connection, which would call for a reconnect.
        EXPECT_FALSE(isConnectionLost(e));
    }
    outra->Rollback();
    // A statement's own time-out, and the session's back afterwards.
    try {
        // The statement's own 100 ms override the session's 60 seconds, well before the 5 seconds
        // of sleep are over.
        c.run(QStringLiteral("select pg_sleep(5)"), {}, {false, 100});
        ADD_FAILURE() << "slept";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(isLockTimeout(e)) << e.sqlState().toStdString();
    }
    EXPECT_EQ(c.scalar(QStringLiteral("show statement_timeout")).toString(), QStringLiteral("1min"));
}

// What a statement runs with for itself (its own time-out, its plan kept)
// holds for it alone, in a transaction or not, whether it succeeds or fails,
// and the session's settings are back afterwards.
TEST(Connection, AStatementsOwnSettingsHoldForItAlone)
{
    korva::test::TestDatabase db;
    Connection& c = db.connection();
    c.SetTimeouts(0, 60000);
    // The statement reports the settings in force while it runs itself. Its condition on $1 is
    // there so that it carries a value and is prepared.
    const QString settings = QStringLiteral("select current_setting('statement_timeout') || ' ' || current_setting('plan_cache_mode')"
                                            " where $1 = 1");
    // What the session normally runs with: 60000 ms, which the server prints as 1min, and a fresh
    // plan for each run. Asking to keep the plan switches to force_generic_plan for that
    // statement.
    const QString session = QStringLiteral("1min force_custom_plan");
    for (const Via via : {Via::Run, Via::Whole}) {
        for (const bool emTransacao : {false, true}) {
            SCOPED_TRACE(testing::Message() << "read whole " << (via == Via::Whole) << ", in a transaction " << emTransacao);
            if (emTransacao) c.StartTransaction();
            RunOptions proprias;
            proprias.statementTimeoutMs = 250;
            proprias.keepPlan = true;
            for (int vez = 0; vez < 2; ++vez) { // prepared, then kept
                bool byProtocol = false;
                EXPECT_EQ(firstText(c, via, settings, {1}, proprias, &byProtocol), QStringLiteral("250ms force_generic_plan"));
                EXPECT_EQ(byProtocol, via == Via::Whole);
                // The same text again without options: being prepared already must not carry over
                // the 250 ms or the kept plan from the run before.
                EXPECT_EQ(firstText(c, via, settings, {1}), session);
            }
            try {
                firstText(c, via, QStringLiteral("select 1 from pg_sleep(5) where $1 = 1"), {1}, proprias);
                ADD_FAILURE() << "slept";
            } catch (const DatabaseError& e) {
                EXPECT_TRUE(isLockTimeout(e)) << e.sqlState().toStdString();
            }
            // A failure of its own: the server's text and state, the transaction still usable.
            try {
                firstText(c, via, QStringLiteral("select 1 / $1"), {0}, proprias);
                ADD_FAILURE() << "divided by zero";
            } catch (const DatabaseError& e) {
                // Division by zero is an ordinary failure, so it must arrive as 22012 and not as a
                // time-out or as an error from putting the settings back.
                EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
                EXPECT_FALSE(e.message().isEmpty() || e.message().startsWith(QStringLiteral("ERROR")));
                EXPECT_TRUE(e.technical().contains(QStringLiteral("SQLSTATE: 22012")));
            }
            EXPECT_EQ(firstText(c, via, settings, {1}), session);
            if (emTransacao) {
                // After two failures the transaction must still be open. The settings are then
                // read once more after the commit, since ending a transaction can itself change
                // settings made inside it.
                EXPECT_TRUE(c.InTransaction());
                c.Commit();
            }
            EXPECT_EQ(c.scalar(QStringLiteral("show statement_timeout")).toString(), QStringLiteral("1min"));
            EXPECT_EQ(c.scalar(QStringLiteral("show plan_cache_mode")).toString(), QStringLiteral("force_custom_plan"));
        }
    }
}

// A statement without values that keeps its plan is prepared once, and each
// run reads the rows as they are then, with its own settings, in a
// transaction or not.
TEST(Connection, AStatementWithoutValuesKeptPreparedReadsTheRowsOfEachRun)
{
    korva::test::TestDatabase db;
    db.exec(QStringLiteral("create table korva.alvo (n integer)"));
    Connection& c = db.connection();
    c.SetTimeouts(0, 60000);
    RunOptions guarda;
    guarda.keepPlan = true;
    guarda.statementTimeoutMs = 250;
    // One text shows both things at once: the count proves the rows are read afresh, the setting
    // proves the run had its own time-out.
    const QString sql = QStringLiteral("select count(*) || ' ' || current_setting('statement_timeout') from korva.alvo");
    int linhas = 0;
    for (const bool emTransacao : {false, true}) {
        SCOPED_TRACE(emTransacao);
        if (emTransacao) c.StartTransaction();
        for (int vez = 0; vez < 3; ++vez) {
            QSqlQuery& q = c.run(sql, {}, guarda);
            ASSERT_TRUE(q.next());
            // The insert follows the read, so the six runs over both passes expect "0 250ms" up to
            // "5 250ms"; a result kept from an earlier run would repeat a count.
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("%1 250ms").arg(linhas));
            q.finish();
            c.run(QStringLiteral("insert into korva.alvo values (1)"), {});
            ++linhas;
        }
        if (emTransacao) c.Commit();
    }
    // Six runs must leave a single prepared statement. The pattern is passed as a value, so this
    // query's own text does not contain it and cannot be counted as a match.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from pg_prepared_statements where statement like $1"),
                       {QStringLiteral("%count(*) || ' ' ||%")}).toInt(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("show statement_timeout")).toString(), QStringLiteral("1min"));
}

// Values reach the server as they were bound: null where Qt takes them for
// null, texts with quotes and backslashes, dates, times and numbers.
TEST(Connection, BoundValuesReachTheServerAsBound)
{
    korva::test::TestDatabase db;
    Connection& c = db.connection();
    // The protocol's own execution takes the values whose literal means to
    // the server what their text means; the rest go as literals.
    struct Caso { QVariant valor; const char* tipo; QString texto; bool porProtocolo = true; };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through one would
    // show. 2.5 for an integer goes as a literal because the server rounds the number to 3 but
    // would reject the text "2.5"; likewise 1e-05 as a numeric literal turns into the text
    // 0.00001.
    const Caso casos[] = {
        {QVariant(QString()), "text", QStringLiteral("<null>")},
        {QVariant(QString(QStringLiteral(""))), "text", QString()},
        {QVariant(QStringLiteral("d'Ávila \\ \"x\"")), "text", QStringLiteral("d'Ávila \\ \"x\"")},
        {QVariant(QDate()), "pg_catalog.date", QStringLiteral("<null>")},
        {QVariant(QDate(2026, 2, 28)), "pg_catalog.date", QStringLiteral("2026-02-28")},
        {QVariant(QDateTime(QDate(2026, 7, 1), QTime(12, 30, 5))), "timestamp", QStringLiteral("2026-07-01 12:30:05"), false},
        {QVariant(QMetaType(QMetaType::Int)), "integer", QStringLiteral("<null>")},
        {QVariant(-42), "integer", QStringLiteral("-42")},
        {QVariant(-42), "text", QStringLiteral("-42")},
        {QVariant(qlonglong(9007199254740993LL)), "bigint", QStringLiteral("9007199254740993")},
        {QVariant(1234.5), "numeric", QStringLiteral("1234.5")},
        {QVariant(1e-05), "double precision", QStringLiteral("1e-05")},
        // A number with a fraction for an integer is rounded; a number or a
        // truth value for a text is the text of the value.
        {QVariant(2.5), "integer", QStringLiteral("3"), false},
        {QVariant(1e-05), "text", QStringLiteral("0.00001"), false},
        {QVariant(true), "boolean", QStringLiteral("true")},
        {QVariant(true), "text", QStringLiteral("true"), false},
    };
    for (const Via via : {Via::Run, Via::Whole}) {
        for (const Caso& k : casos) {
            SCOPED_TRACE(testing::Message() << k.texto.toStdString() << " as " << k.tipo << ", read whole " << (via == Via::Whole));
            bool byProtocol = false;
            // The cast gives the parameter its type, and coalesce turns a null into visible text
            // on the server's side, so a null and an empty text stay distinct.
            EXPECT_EQ(firstText(c, via, QStringLiteral("select coalesce(cast($1 as %1)::text, '<null>')").arg(QLatin1String(k.tipo)),
                                {k.valor}, {}, &byProtocol),
                      k.texto);
            // Checks the road as well as the value: a plain run never reports the protocol's own
            // execution, and a whole read reports it only for the values marked for it.
            EXPECT_EQ(byProtocol, via == Via::Whole && k.porProtocolo);
        }
    }
}

// The session keeps a bounded number of prepared statements: the least used
// are given back to the server as new ones come.
TEST(Connection, PreparedStatementsStayWithinTheirLimit)
{
    korva::test::TestDatabase db;
    Connection& c = db.connection();
    // The number becomes part of the text, so these are 300 different statements and not one run
    // 300 times.
    for (int i = 0; i < 300; ++i) EXPECT_EQ(c.scalar(QStringLiteral("select $1::int + %1").arg(i), {1}).toInt(), i + 1);
    const int kept = c.scalar(QStringLiteral("select count(*) from pg_prepared_statements where $1"), {true}).toInt();
    // The lower bound shows that statements are really kept for reuse, the upper one that old ones
    // are dropped; the counting query has a value too and may be among those counted.
    EXPECT_GT(kept, 100);
    EXPECT_LE(kept, 129);
    // The first ones were given back and are prepared again when they come back.
    EXPECT_EQ(c.scalar(QStringLiteral("select $1::int + 0"), {5}).toInt(), 5);
}

// Once the server ends the session, every statement says the connection is
// lost, a rollback does not hide that, and the session can be opened again.
TEST(Connection, ALostSessionSaysSoAndReconnects)
{
    korva::test::TestDatabase db;
    // A session apart from the one db uses, because db's own must survive to end this one from
    // outside.
    auto c = db.connect();
    c->SetTimeouts(1234, 0);
    const int pid = c->scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    // The session is lost in the middle of a transaction, the case where a rollback will follow as
    // part of normal error handling.
    c->StartTransaction();
    db.scalar(QStringLiteral("select pg_terminate_backend($1)"), {pid});
    // The first try meets the broken connection and the second a session already known to be lost;
    // both must give the same error and message.
    for (int i = 0; i < 2; ++i) {
        try {
            c->scalar(QStringLiteral("select 1"));
            ADD_FAILURE() << "ran";
        } catch (const ConnectionLostError& e) {
            EXPECT_TRUE(isConnectionLost(e));
            EXPECT_EQ(e.message(), QStringLiteral("A conexão com o banco de dados foi perdida."));
        }
    }
    EXPECT_FALSE(c->Alive());
    // The server has already dropped the transaction with the session, so there is nothing left to
    // undo. A throw here would replace the error the caller is handling.
    EXPECT_NO_THROW(c->Rollback());
    c->Reconnect();
    EXPECT_TRUE(c->Alive());
    // A different backend number proves that this is a new session. The time-out set before the
    // loss must have been applied to it again, since a new session starts with the server's
    // defaults.
    EXPECT_NE(c->scalar(QStringLiteral("select pg_backend_pid()")).toInt(), pid);
    EXPECT_EQ(c->scalar(QStringLiteral("show lock_timeout")).toString(), QStringLiteral("1234ms"));
    EXPECT_EQ(c->scalar(QStringLiteral("select $1::int + 1"), {1}).toInt(), 2);

    // A statement read whole, with settings of its own: the same, without waiting.
    RunOptions proprias;
    proprias.statementTimeoutMs = 5000;
    const QString sql = QStringLiteral("select $1::int + 2");
    // Run once before the loss so that the text is already prepared; the next run then meets the
    // dead session on the path that reuses it.
    EXPECT_EQ(firstText(*c, Via::Whole, sql, {1}, proprias), QStringLiteral("3"));
    db.scalar(QStringLiteral("select pg_terminate_backend($1)"), {c->scalar(QStringLiteral("select pg_backend_pid()")).toInt()});
    try {
        firstText(*c, Via::Whole, sql, {1}, proprias);
        ADD_FAILURE() << "ran";
    } catch (const ConnectionLostError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A conexão com o banco de dados foi perdida."));
    }
    c->Reconnect();
    // Prepared statements end with their session, so after reconnecting the same text has to be
    // prepared anew and again give 1 + 2 = 3.
    EXPECT_EQ(firstText(*c, Via::Whole, sql, {1}, proprias), QStringLiteral("3"));
}
