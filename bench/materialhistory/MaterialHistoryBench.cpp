// One material's change history as its record form reads it, over 1 000 000
// log rows of 50 000 materials: half in the parameter log (materials and their
// products), half audit rows of three entries each. Prints the median time of
// the search for a 30-day period and for a whole year, and the plan.
// The data is loaded into a copy of the given database, vacuumed and
// analysed; the copy is dropped at the end.
//   korva-bench-materialhistory [dbname]     (server from the PG* variables)
#include "bench/support/Medicao.h"
#include "framework/Tela.h"
#include "materials/MaterialDetalheLinhas.h"
#include "module/Library.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <memory>

using namespace korva;

namespace {

// The user triggers are off while materials and products go in, so nothing they do is added to the
// load. Material 12345, the one searched below, gets its rows from g = 12344, 62344 and so on to
// 462344: ten in the parameter log and ten in the audit, all under MATERIAL because those g are
// even. The date is g % 730 days back, which puts five of each ten within the last year (254 to
// 294 days) and the others at 624 to 664 days.
const char* const Dados = R"SQL(
insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Bench') on conflict do nothing;
insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('KG', 'Quilograma') on conflict do nothing;
insert into korva_mat.identificacao (codigo_identificacao, descricao) values (1, 'Consumo') on conflict do nothing;
insert into korva_mat.familia (codigo_familia, nome) values (1, 'Bench') on conflict do nothing;
insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Bench') on conflict do nothing;
alter table korva_mat.material disable trigger user;
alter table korva_ven.produto disable trigger user;
insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo, codigo_identificacao)
  select g, 'MATERIAL ' || g, 'KG', 1, 1, 1 from generate_series(1, 50000) g;
insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)
  select 100000 + g, g::text, 'PRODUTO ' || g, g, 'KG' from generate_series(1, 50000) g;
alter table korva_mat.material enable trigger user;
alter table korva_ven.produto enable trigger user;
insert into korva.parametro_log (nome_tabela, chave_tabela, nome_campo, valor_anterior, valor_atual, data_alteracao, usuario)
  select case when g % 2 = 0 then 'KORVA_MAT.MATERIAL' else 'KORVA_VEN.PRODUTO' end,
         case when g % 2 = 0 then (g % 50000 + 1)::text else (100000 + g % 50000 + 1)::text end,
         case g % 3 when 0 then 'NOME' when 1 then 'USUARIO_ALTERACAO' else 'LEAD_TIME' end, 'antes ' || g, 'depois ' || g,
         localtimestamp(0) - (g % 730) * interval '1 day', 'bench'
    from generate_series(1, 500000) g;
insert into "velmorra$aud".log_auditoria (dono, tabela, chave, operacao, data, usuario, valores1)
  select case when g % 2 = 0 then 'KORVA_MAT' else 'KORVA_VEN' end, case when g % 2 = 0 then 'MATERIAL' else 'PRODUTO' end,
         (g % 50000 + 1)::text, 'U', localtimestamp(0) - (g % 730) * interval '1 day', 'bench',
         'NOME:antes ' || g || '»depois ' || g || '#DATA_ALTERACAO:01/01/2026»02/01/2026#LEAD_TIME:1»2'
    from generate_series(1, 500000) g;
)SQL";

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    // Has to come before the QApplication, which picks its platform plugin when constructed; a
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    // With no argument the names are korva_bench and korva_bench_historico. Both go unquoted into
    // the statements below, where PostgreSQL folds them to lower case, while the connection takes
    // the name as it stands: the argument must be a plain lower-case identifier.
    const QString copia = origem + QStringLiteral("_historico");

    platform::db::ConnectionOptions a;
    // The administrative session sits in a third database, since PostgreSQL can neither drop the
    // database a session is in nor copy a template that other sessions are using.
    a.dbname = QStringLiteral("postgres");
    auto admin = std::make_unique<platform::db::Connection>(a);
    // Removes the copy an interrupted run may have left, which would make the CREATE fail. The two
    // statements are sent one by one because neither may run inside a transaction block.
    admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copia));
    admin->execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(copia, origem));
    platform::db::ConnectionOptions o;
    o.dbname = copia;
    auto c = std::make_unique<platform::db::Connection>(o);

    QElapsedTimer load;
    load.start();
    c->execScript(QString::fromUtf8(Dados));
    // Gives the planner statistics of the loaded rows; sent apart from the load because VACUUM may
    // not run in a transaction block.
    c->execScript(QStringLiteral("VACUUM (ANALYZE)"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("data: %lld parameter log rows, %lld audit rows, %lld materials, loaded in %.1f s\n",
                c->scalar(QStringLiteral("select count(*) from korva.parametro_log")).toLongLong(),
                c->scalar(QStringLiteral("select count(*) from \"velmorra$aud\".log_auditoria")).toLongLong(),
                c->scalar(QStringLiteral("select count(*) from korva_mat.material")).toLongLong(), double(load.elapsed()) / 1000.0);

    module::LibraryLoad();
    // The datasets below are given no connection of their own, so the library has to receive c
    // before the first of them opens.
    module::DBSync(c.get());
    {
        // A dataset of one row takes the place of the record form's material. The enclosing block
        // ends before the library is shut down, so that this dataset and the lines built on it are
        // gone by then.
        platform::db::Query material;
        material.SQL().SetText(QStringLiteral("select codigo_material from korva_mat.material where codigo_material = 12345"));
        material.Open();
        materials::LinhasMaterial linhas(material);
        // Read once, so that both periods end on the same day even if the run passes midnight.
        const QDate hoje = QDate::currentDate();
        int linhasLidas = 0;
        for (const auto& [nome, inicio] : {std::pair{"30 days", hoje.addDays(-30)}, std::pair{"one year", hoje.addDays(-365)}}) {
            // Reading the record count is part of the timed work. Every run repeats the same
            // search, so the count left by the last one stands for all of them.
            const auto t = bench::mede(21, [&] {
                linhas.PesquisaHistorico(QStringLiteral("<<TODAS>>"), inicio, hoje);
                linhasLidas = linhas.Q_Historico.RecordCount();
            });
            std::printf("history of one material, %s, all tables: %.1f ms (median of 21, fastest %.1f ms; %d rows; target < 200 ms)%s\n",
                        nome, t.mediana, t.menor, linhasLidas, bench::marca(t.mediana, 200));
        }
        // The statement is run again with no parameters bound, so each placeholder is replaced by
        // a literal; one left over would make it fail. The replacement is case-sensitive and
        // expects the names in capitals. The material must be the one opened above and the period
        // repeats the one-year search.
        QString sql = linhas.Q_Historico.SQL().Text();
        sql.replace(QStringLiteral(":CODIGO_MATERIAL"), QStringLiteral("'12345'"))
            .replace(QStringLiteral(":NOME_TABELA"), QStringLiteral("'<<TODAS>>'"))
            .replace(QStringLiteral(":DATA_ALTERACAO_INICIAL"), QStringLiteral("current_date - 365"))
            .replace(QStringLiteral(":DATA_ALTERACAO_FINAL"), QStringLiteral("current_date"));
        // ANALYZE executes the query, so the plan comes with real times and row counts, and
        // BUFFERS adds the pages touched.
        QSqlQuery& plan = c->run(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + sql, {});
        while (plan.next()) std::printf("  %s\n", qPrintable(plan.value(0).toString()));
    }
    // The library goes first because it holds a bare pointer to c; c goes before the drop, which
    // PostgreSQL refuses while the copy has sessions.
    module::LibraryExit();
    c.reset();
    admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
