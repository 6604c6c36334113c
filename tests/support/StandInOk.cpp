// A webhook peer for trying the module by hand: listens on 127.0.0.1 (a free
// port, or the one given), answers every request {"status":"OK",...} and
// prints each request line and document on standard output.
//   korva-standin-ok [port]
#include "tests/support/StandInServer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const quint16 wanted = argc > 1 ? quint16(QByteArray(argv[1]).toUShort()) : 0;
    korva::test::StandInServer server(korva::test::StandInTls::None, wanted);
    server.onRequest([](const korva::test::StandInRequest& r) {
        std::printf("%s %s\n%s\n", r.method.constData(), r.path.constData(), r.body.constData());
        std::fflush(stdout);
    });
    std::printf("Ouvindo em %s (Ctrl+C encerra)\n", qPrintable(server.url()));
    std::fflush(stdout);
    return app.exec();
}
