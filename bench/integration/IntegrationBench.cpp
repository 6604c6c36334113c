// One webhook publication as a record form's save makes it: the integration
// connection opened, the resource asked, the document sent to a stand-in that
// answers at once, the exchange logged (resolving the key's pending row) and
// the connection closed; over a log of 1 000 000 rows, 10 000 of them
// pending. Prints the median time and the plan of the pending-rows look-up.
// The data is loaded into a copy of the given database, vacuumed and
// analysed; the copy is dropped at the end.
//   korva-bench-integration [dbname]     (server from the PG* variables)
#include "bench/support/CopiaBanco.h"
#include "bench/support/Medicao.h"
#include "integration/Conexao.h"
#include "module/Library.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"
#include "tests/support/StandInServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <memory>

using namespace korva;

namespace {

// Three resources; 990 000 concluded or resolved rows over 50 000 keys, each
// pointing at the next row, and 10 000 pending ones, the newest of their keys.
const char* const Dados = R"SQL(
insert into korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values (1, 'VelmorraWebhooks', :url, 'bench', 'bench');
insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) values
  (1, 1, 'Familia', 'webhooks/familia'), (2, 1, 'Grupos', 'webhooks/grupo'), (3, 1, 'Produtos', 'webhooks/produto');
insert into korva_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,
                                      json_envio, json_retorno, mensagem_retorno, resolve_integracao, id_resolve_integracao)
  select g, 1 + g % 3, localtimestamp(0) - (1000000 - g) * interval '1 minute',
         case g % 4 when 0 then 'INCLUSÃO' when 1 then 'ALTERAÇÃO' when 2 then 'INCLUSÃO' else 'EXCLUSÃO' end,
         (g % 50000)::text,
         case when g % 5 = 0 then 'Integração Pendente (Servidor)' else 'Integração Concluida' end,
         '{"documento":"Familia","operacao":"insert","id_integracao":' || g % 50000 || ',"dados":{"codigo_familia":1,"descricao":"Família"}}',
         '{"status":"OK","message":"Integração OK"}', '{"status":"OK","message":"Integração OK"}',
         0, case when g % 5 = 0 and g < 990000 then g + 1 end
    from generate_series(1, 990000) g;
insert into korva_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,
                                      json_envio, json_retorno, mensagem_retorno, resolve_integracao)
  select g, 1, localtimestamp(0), 'INCLUSÃO', 'p' || (g - 990000), 'Integração Pendente (Servidor)',
         '{"documento":"Familia"}', '{"status":"Erro","message":"fora"}', '{"status":"Erro","message":"fora"}', 1
    from generate_series(990001, 1000000) g;
select setval('korva_mat.sq_integracao_log', 1000000);
)SQL";

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    // A platform already chosen in the environment is kept. The variable has to be set before the
    // QApplication is constructed, because Qt picks its platform plugin there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Read from the application and not from argv, so that options Qt takes for itself are already
    // removed; mid(1) then drops the program's name.
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    const QString copia = origem + QStringLiteral("_integracao");

    auto admin = bench::criaCopia(origem, copia);
    platform::db::ConnectionOptions o;
    o.dbname = copia;
    auto c = std::make_unique<platform::db::Connection>(o);

    test::StandInServer::useTestSettings();
    // Started before the load because its address is written into the integration's row, and kept
    // in main's scope because every publication below is sent to it.
    test::StandInServer peer;

    QElapsedTimer load;
    load.start();
    // The script is sent as plain text without parameters, so the address goes in as a quoted SQL
    // literal in place of :url, which occurs once in it.
    c->execScript(QString::fromUtf8(Dados).replace(QStringLiteral(":url"), QLatin1Char('\'') + peer.url() + QLatin1Char('\'')));
    // Sent apart from the load, since PostgreSQL refuses VACUUM inside a transaction block. It
    // gives the planner statistics of the full log before anything is timed.
    c->execScript(QStringLiteral("VACUUM (ANALYZE)"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The pending count should read 10000: the first log insert writes resolve_integracao = 0 in
    // its 990 000 rows, and only the second writes 1.
    std::printf("data: %lld log rows, %lld pending, loaded in %.1f s\n",
                c->scalar(QStringLiteral("select count(*) from korva_mat.integracao_log")).toLongLong(),
                c->scalar(QStringLiteral("select count(*) from korva_mat.integracao_log where resolve_integracao = 1")).toLongLong(),
                double(load.elapsed()) / 1000.0);

    module::LibraryLoad();
    module::DBSync(c.get());
    // Shared by all calls of publica, so no two of them use the same key: the warm-up takes p1,
    // the next call p2. The load made p1 to p10000, one pending row each.
    int chave = 0;
    QString resultado;
    const auto publica = [&] {
        // A pending key each time: the write resolves one earlier row.
        const QString key = QStringLiteral("p%1").arg(++chave);
        // Constructed inside the lambda and destroyed at its end, so that opening and closing the
        // connection count in each publication's time.
        integration::TConexao conexao;
        // With the resource not enabled nothing is sent and resultado keeps its earlier value; an
        // empty result in the line printed at the end means that no call got past this point.
        if (!conexao.RecursoHabilitado(QStringLiteral("VelmorraWebhooks"), QStringLiteral("Familia"))) return;
        const QString servico = conexao.RetornaNomeServico(QStringLiteral("VelmorraWebhooks"), QStringLiteral("Familia"));
        platform::net::JsonObject doc = integration::TConexao::RetornaHeadJson(QStringLiteral("Familia"), QStringLiteral("insert"), key);
        doc.insert(QStringLiteral("dados"), platform::net::JsonObject{{"codigo_familia", 1}, {"descricao", "Família"}});
        int status = 0;
        resultado = conexao.RequestJson(QStringLiteral("VelmorraWebhooks"), QStringLiteral("I"), servico, key, doc, status,
                                        QStringLiteral("I"), QStringLiteral("N"));
    };
    publica(); // warm the caches
    // The lambda's only work is the object's constructor and destructor, which gives the share of
    // a publication spent on its connection.
    const auto abre = bench::mede(21, [] { integration::TConexao conexao; });
    std::printf("own connection opened and closed: %.1f ms (median of 21, fastest %.1f ms)\n", abre.mediana, abre.menor);
    {
        // One client serves all the sends, so creating it stays out of the figure. The path is the
        // one the load stored for the resource Familia.
        platform::net::HttpClient http;
        platform::net::HttpRequest r;
        r.method = "POST";
        r.url = QUrl(peer.url() + QStringLiteral("/webhooks/familia"));
        r.body = "{}";
        const auto pedido = bench::mede(21, [&] { http.send(r); });
        std::printf("request to the stand-in alone: %.1f ms (median of 21, fastest %.1f ms)\n", pedido.mediana, pedido.menor);
        integration::TConexao conexao;
        // The same two look-ups publica makes, but on an object constructed beforehand, so that
        // its construction is not in this figure.
        const auto consulta = bench::mede(21, [&] {
            conexao.RecursoHabilitado(QStringLiteral("VelmorraWebhooks"), QStringLiteral("Familia"));
            conexao.RetornaNomeServico(QStringLiteral("VelmorraWebhooks"), QStringLiteral("Familia"));
        });
        std::printf("resource look-ups on the host's connection: %.1f ms (median of 21, fastest %.1f ms)\n", consulta.mediana, consulta.menor);
        // Incremented before use, so the first key is p5001: still one of the loaded pending keys,
        // and far from the low numbers publica takes.
        int k = 5000;
        const auto grava = bench::mede(21, [&] {
            // Resource, path and operation repeat those of the loaded pending rows; the key is the
            // one bound value and changes with each run, so each write meets a row still pending.
            conexao.Conexao().scalar(QStringLiteral("select korva_mat.grava_log_integracao('Familia', 'webhooks/familia', 'INCLUSÃO', $1, 'x', '{}', '{}', '{}', 1, 'x', localtimestamp(0))"),
                                     {QStringLiteral("p%1").arg(++k)});
        });
        std::printf("log write alone: %.1f ms (median of 21, fastest %.1f ms)\n", grava.mediana, grava.menor);
    }
    // The binding follows the order of the members: the median first, then the fastest run.
    const auto [ms, minimo] = bench::mede(21, publica);
    // The number of requests received covers the warm-up and the bare requests timed above as well
    // as the publications timed here.
    std::printf("\npublication (own connection, request, log write): %.1f ms (median of 21, fastest %.1f ms; target < 100 ms;"
                " result %s; %d requests received)%s\n",
                ms, minimo, qPrintable(resultado), int(peer.requests().size()), bench::marca(ms, 100));
    // Loaded rows point at 989996 at the highest (g = 989995, pointing at g + 1), and the sequence
    // was set to 1000000, so a pointer above that can only be to a row logged during the runs.
    // Both the publications and the direct log writes are counted.
    std::printf("resolved by the runs: %lld\n",
                c->scalar(QStringLiteral("select count(*) from korva_mat.integracao_log where id_resolve_integracao > 1000000"))
                    .toLongLong());

    // ANALYZE really executes the update. Key p9000 is row 999000, of resource 1 and outside the
    // keys used above, so it is still pending and the plan shows a look-up that finds its row. The
    // pointer written, 1000000, stays outside the count just printed.
    QSqlQuery& plan = c->run(QStringLiteral(
        "EXPLAIN (ANALYZE, BUFFERS) update korva_mat.integracao_log set id_resolve_integracao = 1000000, resolve_integracao = 0"
        " where id_integracao_recurso = 1 and id_integracao_log < 1000000 and identificador = 'INCLUSÃO'"
        "   and resolve_integracao = 1 and chave = 'p9000'"), {});
    while (plan.next()) std::printf("  %s\n", qPrintable(plan.value(0).toString()));
    // The library was handed c as a bare pointer, so it is shut down before c is destroyed. The
    // drop comes last and through admin, because PostgreSQL does not drop a database that still
    // has sessions.
    module::LibraryExit();
    c.reset();
    admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
