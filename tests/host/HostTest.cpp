// The real host loading the real module, as a buyer starts it.
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct HostRun {
    int code;
    QString out, err;
};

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
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("DBSync e LibExit executados")));
    EXPECT_FALSE(r.err.contains(QStringLiteral("korva:"))) << r.err.toStdString(); // no failure inside an export
    // The host wrote its rows in its own session and the module deleted them.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.korva_session_dados")).toInt(), 0);
}

TEST(Host, BadSettingsGiveOneClearMessage)
{
    const HostRun unreachable = host({QStringLiteral("--batch"), QStringLiteral("--db"),
                                  QStringLiteral("host=127.0.0.1 port=1 dbname=korva user=ana password=segredo123 connect_timeout=2")});
    EXPECT_EQ(unreachable.code, 2);
    EXPECT_TRUE(unreachable.err.contains(QStringLiteral("Não foi possível conectar ao banco de dados"))) << unreachable.err.toStdString();
    EXPECT_FALSE(unreachable.err.contains(QStringLiteral("segredo123")));
    EXPECT_EQ(unreachable.err.count(QLatin1Char('\n')), 1) << unreachable.err.toStdString();

    korva::test::TestDatabase db;
    const HostRun noModule = host({QStringLiteral("--batch"), QStringLiteral("--db"), db.conninfo(), QStringLiteral("--module"),
                               QStringLiteral("/nao/existe/libkorva.so")});
    EXPECT_EQ(noModule.code, 3);
    EXPECT_TRUE(noModule.err.contains(QStringLiteral("Não foi possível carregar o módulo")));

    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove(QStringLiteral("DISPLAY"));
    noDisplay.remove(QStringLiteral("WAYLAND_DISPLAY"));
    noDisplay.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const HostRun headless = host({QStringLiteral("--db"), db.conninfo()}, noDisplay);
    EXPECT_EQ(headless.code, 4);
    EXPECT_TRUE(headless.err.contains(QStringLiteral("xvfb-run")));
}
