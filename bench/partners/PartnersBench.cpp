// The partner list on 50 000 partners and 80 000 role links: the list opened
// with "Todas" ticked (target < 400 ms) and a "Contendo" search by name
// (target < 300 ms), through the list form itself. The data goes into a copy
// of the given database, dropped at the end.
//   korva-bench-partners [dbname]     (server from the PG* variables)
#include "bench/support/CopiaBanco.h"
#include "bench/support/Medicao.h"
#include "module/Library.h"
#include "partners/registry/Entidade2.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

using namespace korva;

namespace {

// Measures the partner list on its own, without the hub. It creates the copy, connects to it and
// loads the data step by step, so that the load can be timed and reported. It then times a full
// refresh, splits that time between server, fetch and grid, and finally times a search on the same
// open form. The split temporarily detaches the grid and must attach it again before the search,
// which is meant to include it.
const char* const Dados = R"SQL(
insert into korva.config_korva select where not exists (select 1 from korva.config_korva);
insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, endereco, numero, bairro, cidade, cep, uf,
                                e_mail, fone, tipo_entidade, cpf_cnpj, rg_inscricao, aprovacao, ativa)
  select g, g, 'PARCEIRO ' || upper(md5(g::text)) || ' LTDA', 'FANTASIA ' || g, 'RUA ' || g % 977, (g % 3000)::text, 'CENTRO',
         'CUIABÁ', '78005-000', 'MT', 'p' || g || '@exemplo.com.br', '65' || (30000000 + g), 'J',
         lpad(g::text, 14, '0'), 'ISENTO', 'S', case when g % 20 = 0 then 0 else 1 end
    from generate_series(1, 50000) g;
select setval('korva_ven.sq_entidade', 50000);
insert into korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)
  select g, case when g <= 45000 then g else (g - 45000) * 1 end,
         case when g <= 45000 then (array[11, 13, 14, 17])[1 + g % 4] else 12 end
    from generate_series(1, 80000) g
   where g <= 45000 or (g - 45000) <= 35000;
select setval('korva_ven.sq_relacionamento_entidade', 80000);
)SQL";

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    // Comes before QApplication because the platform is fixed at construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    const QString copia = origem + QStringLiteral("_entidades");

    auto admin = bench::criaCopia(origem, copia);
    platform::db::ConnectionOptions o;
    // Only the database name is set; the remaining options keep their defaults.
    o.dbname = copia;
    auto c = std::make_unique<platform::db::Connection>(o);

    QElapsedTimer load;
    load.start();
    // Partners 1 to 45 000 get one link of type 11, 13, 14 or 17 by g % 4; rows 45 001 to 80 000
    // give partners 1 to 35 000 a second one, of type 12. Partner 1 thus has type 13 from g = 1
    // and type 12 from g = 45001, while partners above 45 000 have none. Every twentieth partner
    // is inactive, 2 500 in all.
    c->execScript(QString::fromUtf8(Dados));
    // Sent apart from the data because VACUUM cannot run inside a transaction block. ANALYZE gives
    // the planner statistics on the new rows; without them it could choose plans unlike those of a
    // database in normal use.
    c->execScript(QStringLiteral("VACUUM (ANALYZE)"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("data: %lld partners, %lld links, loaded in %.1f s\n",
                c->scalar(QStringLiteral("select count(*) from korva_ven.entidade")).toLongLong(),
                c->scalar(QStringLiteral("select count(*) from korva_ven.relacionamento_entidade")).toLongLong(),
                double(load.elapsed()) / 1000.0);

    module::LibraryLoad();
    module::DBSync(c.get());
    {
        auto* lista = platform::ui::Form::Create<partners::TF_Entidade2>();
        lista->Show();
        QApplication::processEvents();
        // The form is already open and its events handled, so this is the refresh alone.
        const auto todas = bench::mede(11, [&] { lista->Atualiza_Grid(); });
        std::printf("\"Todas\" (%d rows): %.1f ms (median of 11, fastest %.1f ms; target < 400 ms)%s\n",
                    lista->qryEntidades.RecordCount(), todas.mediana, todas.menor, bench::marca(todas.mediana, 400));
        // Where the time goes: the server's own run of the list's query, then the
        // open with the grid detached (query and fetch), the rest is the grid.
        {
            // The text still holds its named parameters. They are replaced by literals below,
            // because the statement is sent as a plain script with no values bound.
            QString sql = lista->qryEntidades.SQL().Text();
            QStringList ids;
            // Collects tipo1 to tipo9 in order, so ids[0] belongs to tipo1; hence the i - 1 when
            // they are put back.
            for (int i = 1; i <= 9; ++i)
                ids << lista->qryEntidades.ParamByName(QStringLiteral("tipo%1").arg(i)).AsString();
            for (int i = 9; i >= 1; --i) sql.replace(QStringLiteral(":tipo%1").arg(i), ids[i - 1]);
            sql.replace(QStringLiteral(":ativa"), QStringLiteral("1"));
            // EXPLAIN ANALYZE really executes the query but sends back the plan instead of the
            // rows, which leaves the fetch out of the time.
            const auto servidor = bench::mede(5, [&] { c->execScript(QStringLiteral("EXPLAIN ANALYZE ") + sql); });
            // With the data source disabled, the refresh still queries and fetches, but the grid
            // is not updated.
            lista->dsEntidades.SetEnabled(false);
            const auto semGrade = bench::mede(5, [&] { lista->Atualiza_Grid(); });
            lista->dsEntidades.SetEnabled(true);
            // The parts are found by subtraction. If the full refresh took 200 ms, the server 120
            // ms and the run without the grid 150 ms, fetching would account for about 30 ms and
            // the grid for 50 ms.
            std::printf("  of which: server %.1f ms (EXPLAIN ANALYZE, median of 5), query and fetch without the grid %.1f ms\n",
                        servidor.mediana, semGrade.mediana);
        }
        lista->cbOperador->SetText(QStringLiteral("Contendo"));
        // The names hold an upper-case MD5 in hexadecimal, so this text can occur only in that
        // part, in roughly 370 of the 50 000 names. It is typed in lower case, so the printed row
        // count also shows whether the search ignores case.
        lista->edtConteudo->SetText(QStringLiteral("abc"));
        const auto busca = bench::mede(11, [&] { lista->Pesquisa(); });
        // The search fills the same dataset as the full list, so RecordCount is now the number of
        // matches.
        std::printf("\"Contendo\" on nome (%d rows): %.1f ms (median of 11, fastest %.1f ms; target < 300 ms)%s\n",
                    lista->qryEntidades.RecordCount(), busca.mediana, busca.menor, bench::marca(busca.mediana, 300));
        lista->Free();
    }
    module::LibraryExit();
    // Ends the session on the copy so that the DROP can go through; the list and the module, which
    // use this connection, are already gone.
    c.reset();
    admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
