#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace korva::platform;
using namespace korva::platform::db;

TEST(ConnectionOptions, ParsesConnectionStringsAndUris)
{
    auto o = ConnectionOptions::parse(QStringLiteral("host=/var/lib/korva dbname=korva user=comprador password='se cret' sslmode=require"));
    EXPECT_EQ(o.host, QStringLiteral("/var/lib/korva"));
    EXPECT_EQ(o.dbname, QStringLiteral("korva"));
    EXPECT_EQ(o.user, QStringLiteral("comprador"));
    EXPECT_EQ(o.password, QStringLiteral("se cret"));
    EXPECT_EQ(o.options, QStringLiteral("sslmode=require"));
    EXPECT_EQ(o.serverName(), QStringLiteral("host=/var/lib/korva dbname=korva"));
    EXPECT_FALSE(o.describe().contains(QStringLiteral("se cret")));

    auto u = ConnectionOptions::parse(QStringLiteral("postgresql://ana:pw@db.example:5433/compras"));
    EXPECT_EQ(u.host, QStringLiteral("db.example"));
    EXPECT_EQ(u.port, 5433);
    EXPECT_EQ(u.dbname, QStringLiteral("compras"));
    EXPECT_EQ(u.user, QStringLiteral("ana"));
    EXPECT_EQ(u.password, QStringLiteral("pw"));
    EXPECT_EQ(ConnectionOptions::parse(u.serverName()).port, 5433);

    EXPECT_THROW(ConnectionOptions::parse(QStringLiteral("dbname")), Error);
}

TEST(Connection, UnreachableServerFailsWithOneMessageAndNoPassword)
{
    ConnectionOptions o = ConnectionOptions::parse(QStringLiteral("host=127.0.0.1 port=1 dbname=x user=u password=segredo123 connect_timeout=2"));
    try {
        Connection c(o);
        FAIL() << "connected to nothing";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível conectar ao banco de dados"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("segredo123")));
        EXPECT_FALSE(e.technical().contains(QStringLiteral("segredo123")));
    }
}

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

TEST(Connection, AFailedStatementLeavesTheTransactionUsable)
{
    korva::test::TestDatabase db;
    Connection& c = db.connection();
    c.execScript(QStringLiteral("create table korva.t (k int primary key)"));
    c.StartTransaction();
    c.scalar(QStringLiteral("insert into korva.t values ($1)"), {1});
    EXPECT_THROW(c.scalar(QStringLiteral("insert into korva.t values ($1)"), {1}), DatabaseError);
    c.scalar(QStringLiteral("insert into korva.t values ($1)"), {2});
    c.Commit();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.t")).toInt(), 2);

    c.StartTransaction();
    c.scalar(QStringLiteral("insert into korva.t values ($1)"), {3});
    c.Rollback();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.t")).toInt(), 2);
}

TEST(Connection, ServerClockAndTimestampsMeanTheLocalWallClock)
{
    korva::test::TestDatabase db;
    Connection& c = db.connection();
    const QDateTime server = c.scalar(QStringLiteral("select sysdate() from dual")).toDateTime();
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 5);
    // A local date-time written to a timestamp column reads back unchanged.
    c.execScript(QStringLiteral("create table korva.d (v timestamp(0))"));
    const QDateTime noon(QDate(2026, 7, 1), QTime(12, 0));
    c.scalar(QStringLiteral("insert into korva.d values ($1)"), {noon});
    EXPECT_EQ(c.scalar(QStringLiteral("select v from korva.d")).toDateTime(), noon);
    EXPECT_EQ(c.scalar(QStringLiteral("select to_char(v, 'HH24:MI') from korva.d")).toString(), QStringLiteral("12:00"));
}
