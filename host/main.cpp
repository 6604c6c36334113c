// korva-host: stands in for the ERP that loads the purchasing module. It logs
// in, leaves the connection parameters for the module, loads it and offers its
// screens in a menu.
#include "host/HostSession.h"
#include "host/MainWindow.h"
#include "host/ModuleLoader.h"

#include "platform/core/Error.h"
#include "platform/core/TimeZone.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

// A platform named in the environment counts as a display, since offscreen needs neither X nor
// Wayland; otherwise DISPLAY or WAYLAND_DISPLAY must be non-empty.
bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// Hands the code back for main to return: 2 for the connection and its parameters, 3 for the
// module. The text goes to stderr in either case; the box is left out on the offscreen platform,
// where nobody could close it. The box needs a QApplication, so main calls this only after
// creating one.
int fail(const QString& message, bool gui, int code)
{
    std::fprintf(stderr, "korva-host: %s\n", message.toUtf8().constData());
    if (gui && QGuiApplication::platformName() != QLatin1String("offscreen"))
        QMessageBox::critical(nullptr, QStringLiteral("Korva ERP"), message);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    korva::platform::PinLocalTimeZone();
    // Read by hand because the display check and the platform choice come before QApplication,
    // while the parser runs after it. Help counts too, so that it can be printed on a machine
    // without a screen.
    const bool batchRequested = [&] {
        for (int i = 1; i < argc; ++i)
            if (qstrcmp(argv[i], "--batch") == 0 || qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0)
                return true;
        return false;
    }();
    // Qt aborts the process when it cannot open a display, so this is tested first and answered
    // with a usable hint and code 4.
    if (!batchRequested && !hasDisplay()) {
        std::fprintf(stderr,
                     "korva-host: não há tela (DISPLAY) para abrir a janela.\n"
                     "  Rode numa sessão gráfica, ou sob um servidor X virtual:\n"
                     "    xvfb-run -a %s ...\n"
                     "  ou sem janela: QT_QPA_PLATFORM=offscreen %s ...\n",
                     argv[0], argv[0]);
        return 4;
    }
    // The platform plugin is picked while QApplication is constructed, so the variable must be set
    // before that; a value already given is kept.
    if (batchRequested && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korva-host"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korva ERP"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Korva ERP: carrega o módulo de compras."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("Conexão PostgreSQL (\"host=... dbname=... user=...\")."),
                                      QStringLiteral("conexão"));
    const QCommandLineOption companyOption(QStringLiteral("company"), QStringLiteral("Empresa da sessão."), QStringLiteral("código"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("Idioma: 1 português, 2 espanhol, 3 inglês."), QStringLiteral("n"));
    const QCommandLineOption moduleOption(QStringLiteral("module"), QStringLiteral("Caminho do módulo (libkorva.so)."),
                                          QStringLiteral("arquivo"));
    const QCommandLineOption batchOption(QStringLiteral("batch"),
                                         QStringLiteral("Sem janela: conecta, carrega o módulo, chama DBSync e LibExit e sai."));
    parser.addOptions({dbOption, companyOption, languageOption, moduleOption, batchOption});
    // Ends the process by itself after printing the help or reporting an unknown option.
    parser.process(app);
    const bool batch = parser.isSet(batchOption);

    // The command line is in the process list for every user of the machine.
    if (parser.isSet(dbOption)) {
        bool comSenha = false;
        try {
            // Parsed here only to see whether it holds a password: "host=a dbname=b password=c" is
            // refused with code 2, and so is text that parse rejects.
            comSenha = !korva::platform::db::ConnectionOptions::parse(parser.value(dbOption)).password.isEmpty();
        } catch (const korva::platform::Error& e) {
            return fail(e.message(), !batch, 2);
        }
        if (comSenha)
            return fail(QStringLiteral("A senha não é aceita em --db: a linha de comando fica visível na lista de processos "
                                       "da máquina. Guarde-a no arquivo ~/.pgpass (modo 0600) ou na variável de ambiente "
                                       "PGPASSWORD."),
                        !batch, 2);
    }
    korva::host::HostSettings settings = korva::host::HostSettings::resolve(
        parser.value(dbOption), parser.value(companyOption), parser.value(languageOption));
    // Replaces whatever path resolve chose; if the path ends up empty, load takes libkorva.so from
    // the executable's directory.
    if (parser.isSet(moduleOption)) settings.modulePath = parser.value(moduleOption);

    // Declared before the module so that it is destroyed after it: dbSync hands the module a bare
    // pointer, while ownership stays here.
    std::unique_ptr<korva::platform::db::Connection> connection;
    try {
        connection = korva::host::connectHost(settings);
        korva::host::writeSessionParameters(*connection, settings);
    } catch (const korva::platform::Error& e) {
        return fail(e.message(), !batch, 2);
    }

    korva::host::ModuleLoader module;
    try {
        module.load(settings.modulePath);
    } catch (const korva::platform::Error& e) {
        return fail(e.message(), !batch, 3);
    }
    module.dbSync(connection.get());

    if (batch) {
        // Unloaded explicitly, so that LibExit has run before the next line reports it.
        module.unload();
        std::printf("korva-host: módulo carregado, DBSync e LibExit executados\n");
        return 0;
    }

    QString companyName;
    try {
        // The name only completes the window's text: on an error it stays empty and the part in
        // parentheses is left out, and the program goes on.
        companyName = connection->scalar(QStringLiteral("select razao_social from korva_fis.empresa where codigo_empresa = $1"),
                                         {settings.company}).toString();
    } catch (const korva::platform::Error&) {
    }
    const QString session = QStringLiteral("Conectado: %1 — empresa %2%3")
                                .arg(connection->options().describe())
                                .arg(settings.company)
                                .arg(companyName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(companyName));
    int rc = 0;
    {
        // The inner block destroys the window, which keeps a reference to the loader, before
        // unload takes the module's code away.
        korva::host::MainWindow window(module, session);
        window.show();
        rc = app.exec();
    }
    module.unload();
    return rc;
}
