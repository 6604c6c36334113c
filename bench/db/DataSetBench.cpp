// Figures of the access layer on the local server: opening and walking a
// 100 000-row query against a bare QSqlQuery reading the same rows, and one
// value by key through RetornaCampo, 10 000 times.
//   korva-bench-db [dbname]     (server from the PG* variables)
#include "bench/support/Medicao.h"
#include "framework/Globais.h"
#include "module/Library.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QSqlQuery>
#include <cstdio>

using namespace korva;

// Fills a table in the chosen database and times four reads of it: a walk by bare QSqlQuery, the
// same walk through Query, lookups by key through RetornaCampo, and the same lookups straight on
// the connection. Every read adds to one checksum, printed at the end so that the values read are
// used. The library is loaded only around the two reads that go through it, and the table is
// dropped last.
int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::db::ConnectionOptions o;
    o.dbname = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("korva_bench");
    platform::db::Connection c(o);
    // obs is null in every third row, 33 333 of them, so one full walk adds 800 000 - 33 333 = 766
    // 667 to the checksum.
    c.execScript(QStringLiteral(
        
        "create table korva.bench_linhas (id bigint primary key, codigo integer, nome varchar(60), preco numeric(14,4),"
        " quantidade numeric(14,3), criado timestamp(0), ativo integer, obs varchar(200));"
        "insert into korva.bench_linhas select g, g % 1000, 'Material número ' || g, g * 1.25, g % 97, "
        " timestamp '2026-01-01' + (g || ' minutes')::interval, g % 2, case when g % 3 = 0 then null else 'observação ' || g end"
        " from generate_series(1, 100000) g;"
        "analyze korva.bench_linhas;"));
    const QString sql = QStringLiteral("select id, codigo, nome, preco, quantidade, criado, ativo, obs from korva.bench_linhas order by id");

    qint64 checksum = 0;
    const double bare = bench::mede(7, [&] {
        QSqlQuery q(c.database());
        q.setForwardOnly(true);
        // Numeric columns are fetched as double, not as text, which is part of what the bare walk
        // pays for preco and quantidade.
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        q.exec(sql);
        while (q.next())
            for (int i = 0; i < 8; ++i) checksum += q.value(i).isNull() ? 0 : 1;
    }).mediana;

    // Neither Query nor RetornaCampo below is passed a connection, so the library is loaded and
    // handed this one before the first of them runs.
    module::LibraryLoad();
    module::DBSync(&c);
    const double dataset = bench::mede(7, [&] {
        platform::db::Query q;
        q.SQL().Add(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            for (int i = 0; i < 8; ++i) checksum += q.Fields(i).IsNull() ? 0 : 1;
    }).mediana;

    const double lookups = bench::mede(3, [&] {
        for (int i = 1; i <= 10000; ++i)
            checksum += framework::RetornaCampo(QStringLiteral("korva.bench_linhas"), QStringLiteral("nome"),
                                                QStringLiteral("id"), QString(), i)
                            .toString()
                            .size();
    }).mediana;
    module::LibraryExit();
    // The floor for the RetornaCampo figure: the same 10 000 keys, with one constant statement
    // text and the key as its parameter. It uses the connection directly, so it can run after
    // LibraryExit.
    const double raw = bench::mede(3, [&] {
        for (int i = 1; i <= 10000; ++i)
            checksum += c.scalar(QStringLiteral("select nome from korva.bench_linhas where id = $1"), {i}).toString().size();
    }).mediana;
    std::printf("raw prepared x 10 000: %8.1f ms\n", raw);

    std::printf("100 000 rows x 8 columns, bare forward-only QSqlQuery: %8.1f ms\n", bare);
    std::printf("100 000 rows x 8 columns, Query open and walk:         %8.1f ms  (%.2fx the bare query)\n", dataset,
                dataset / bare);
    std::printf("RetornaCampo x 10 000:                                  %8.1f ms  (%.1f us each)\n", lookups,
                lookups * 1000.0 / 10000.0);
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    c.execScript(QStringLiteral("drop table korva.bench_linhas"));
    return 0;
}
