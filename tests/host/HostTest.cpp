// The real host loading the real module, as a buyer starts it.
#include "tests/support/LoginRole.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// code is the exit code of a run that ended normally, or -1 after a crash, which matches none of
// the codes the tests expect (0, 2, 3 and 4).
struct HostRun {
    int code;
    QString out, err;
};

// Runs the host to its end and blocks for up to 60 seconds. The wait is checked with EXPECT
// because ASSERT cannot be used in a function that returns a value, so a caller still gets a
// HostRun after a timeout. Both streams are decoded as UTF-8, which the accented messages compared
// below rely on.
HostRun host(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVA_HOST_BIN), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(Host, LoadsTheModuleWhichTakesAndDeletesItsParameters)
{
    korva::test::TestDatabase db;
    const HostRun r = host({QStringLiteral("--batch"), QStringLiteral("--db"), db.conninfo(), QStringLiteral("--language"), QStringLiteral("3")});
    // A failed start stops the test here and shows the host's own error output, since the text
    // checks below would say nothing useful.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("DBSync e LibExit executados")));
    EXPECT_FALSE(r.err.contains(QStringLiteral("korva:"))) << r.err.toStdString(); // no failure inside an export
}

// A buyer's password reaches the server to log in and goes nowhere else: not
// into the hand-over, not into any table, not into what the host prints.
TEST(Host, TheBuyersPasswordStaysWithTheConnection)
{
    korva::test::TestDatabase db;
    korva::test::LoginRole ana(db, QStringLiteral("ana"));
    QString semSenha = ana.conninfo();
    // Cuts from the password to the end of the string, so it must be the last setting in
    // conninfo(); whatever followed it would be lost too.
    semSenha.truncate(semSenha.indexOf(QStringLiteral(" password=")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // libpq takes the password from PGPASSWORD when the connection string has none, so this login
    // still succeeds.
    env.insert(QStringLiteral("PGPASSWORD"), ana.password());
    const HostRun r = host({QStringLiteral("--batch"), QStringLiteral("--db"), semSenha}, env);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("korva:"))) << r.err.toStdString();
    EXPECT_FALSE((r.out + r.err).contains(ana.password()));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from information_schema.tables t"
                                       " where t.table_schema like 'korva%' and t.table_type = 'BASE TABLE'"
                                       "   and query_to_xml(format('select * from %I.%I', t.table_schema, t.table_name),"
                                       "                    true, false, '')::text like '%' || $1 || '%'"),
                        {ana.password()})
                  .toInt(),
              0);
}

TEST(Host, BadSettingsGiveOneClearMessage)
{
    // The command line is in the process list: a password there is refused
    // before anything is done with it.
    const HostRun onTheCommandLine = host({QStringLiteral("--batch"), QStringLiteral("--db"),
                                           QStringLiteral("host=127.0.0.1 port=1 dbname=korva user=ana password=segredo123")});
    // Exit codes tell the causes apart: 2 for the connection settings, 3 for the module, 4 for a
    // missing display.
    EXPECT_EQ(onTheCommandLine.code, 2);
    EXPECT_TRUE(onTheCommandLine.err.contains(QStringLiteral("~/.pgpass"))) << onTheCommandLine.err.toStdString();
    EXPECT_TRUE(onTheCommandLine.err.contains(QStringLiteral("PGPASSWORD")));
    EXPECT_FALSE(onTheCommandLine.err.contains(QStringLiteral("segredo123")));
    // No connection message means the refusal came before any attempt to connect to port 1.
    EXPECT_FALSE(onTheCommandLine.err.contains(QStringLiteral("Não foi possível conectar")));

    // The same password is accepted from the environment, so this run gets as far as connecting.
    // connect_timeout=2 keeps the wait short.
    QProcessEnvironment withPassword = QProcessEnvironment::systemEnvironment();
    withPassword.insert(QStringLiteral("KORVA_DB"),
                        QStringLiteral("host=127.0.0.1 port=1 dbname=korva user=ana password=segredo123 connect_timeout=2"));
    const HostRun unreachable = host({QStringLiteral("--batch")}, withPassword);
    EXPECT_EQ(unreachable.code, 2);
    EXPECT_TRUE(unreachable.err.contains(QStringLiteral("Não foi possível conectar ao banco de dados"))) << unreachable.err.toStdString();
    EXPECT_FALSE(unreachable.err.contains(QStringLiteral("segredo123")));
    EXPECT_EQ(unreachable.err.count(QLatin1Char('\n')), 1) << unreachable.err.toStdString();

    // A working database leaves the module path as the only thing wrong.
    korva::test::TestDatabase db;
    const HostRun noModule = host({QStringLiteral("--batch"), QStringLiteral("--db"), db.conninfo(), QStringLiteral("--module"),
                               QStringLiteral("/nao/existe/libkorva.so")});
    EXPECT_EQ(noModule.code, 3);
    EXPECT_TRUE(noModule.err.contains(QStringLiteral("Não foi possível carregar o módulo")));

    // QT_QPA_PLATFORM goes as well, because a value such as offscreen would let Qt start without a
    // display. This run also leaves out --batch, so it needs a window.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove(QStringLiteral("DISPLAY"));
    noDisplay.remove(QStringLiteral("WAYLAND_DISPLAY"));
    noDisplay.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const HostRun headless = host({QStringLiteral("--db"), db.conninfo()}, noDisplay);
    EXPECT_EQ(headless.code, 4);
    EXPECT_TRUE(headless.err.contains(QStringLiteral("xvfb-run")));
}
