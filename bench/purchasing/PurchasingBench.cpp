// The purchasing screen's material list on the local server: a supplier with
// 5 000 materials over 2 000 000 stock movements, opened by each suggestion
// method through the module's dataset. Prints the median time and the plan.
// The data is loaded into a copy of the given database and committed, then
// vacuumed and analysed as a live database would be; the copy is dropped at
// the end. With --in-transaction the data stays in one transaction that is
// rolled back instead (fresh rows: no visibility map, so index-only reads
// still visit the table).
// With --loaded the given database already holds the data and is used as it
// is (for trying a change of the statements without loading again).
//   korva-bench-purchasing [--in-transaction | --loaded] [dbname]     (server from the PG* variables)
#include "bench/support/Medicao.h"
#include "module/Library.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "purchasing/SugestaoCompra.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <utility>

using namespace korva;
using purchasing::Metodo;

namespace {

// 5 000 materials of supplier 1 (and 1 000 of another supplier) in 10
// families of 5 groups; 400 movements per material of supplier 1 over the
// last two years (2 000 000 rows): a purchase every 12 days and sales or
// write-offs in between; open orders for a fifth of the materials.
const char* const Dados = R"SQL(
insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Benchmark');
insert into korva_mat.unidade_medida values ('UN', 'Unidade');
insert into korva_mat.marca values (1, 'Marca');
insert into korva_mat.identificacao values (1, 'Compra', 1);
insert into korva_mat.familia (codigo_familia, nome) select f, 'Família ' || f from generate_series(1, 10) f;
insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome)
  select f, g, 'Grupo ' || f || '.' || g from generate_series(1, 10) f, generate_series(1, 5) g;
insert into korva_mat.almoxarifado values (1, 'Central', 1, 1);
insert into korva_mat.tipo_movimentacao values (1, 'Entrada', 'E', 'E'), (2, 'Venda', 'V', 'S'), (3, 'Baixa', 'B', 'S'),
  (4, 'Transferência', 'T', 'S');
insert into korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz) values
  (1, 'Fornecedor grande', '1', 'M1'), (2, 'Outro', '2', 'M2');
insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo, codigo_marca,
                                codigo_identificacao, codigo_almoxarifado, forma_compra)
  select m, 'Material ' || m, 'UN', 1 + m % 10, 1 + (m / 10) % 5, 1, 1, 1, 'DI' from generate_series(1, 6000) m;
insert into korva_mat.estoque select m, 1, 50 + m % 200, null from generate_series(1, 6000) m where m % 7 <> 0;
insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material)
  select m, case when m <= 5000 then 1 else 2 end, m from generate_series(1, 6000) m;
insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida, quantidade_caixa)
  select m, 'P' || m, 'Produto ' || m, m, 'UN', 1 from generate_series(1, 6000) m;
insert into korva_mat.parametro_materiais (codigo_empresa, periodo_consumo_inicial, periodo_consumo_final)
  values (1, current_date - 90, current_date);
insert into korva_mat.conta_corrente_estoque (id_conta_corrente_estoque, codigo_empresa, codigo_almoxarifado, codigo_material,
                                              codigo_tipo_movimentacao, data_saldo, quantidade)
  select (m - 1) * 400 + k, 1, 1, m, case when k % 7 = 0 then 1 when k % 3 = 0 then 3 else 2 end,
         current_date - (730 - k * 730 / 400), case when k % 7 = 0 then 30 + m % 5 else 1 + (m + k) % 9 end
    from generate_series(1, 5000) m, generate_series(1, 400) k;
insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, data_emissao, codigo_fornecedor, codigo_empresa, enviada)
  select 2026, o, localtimestamp, 1, 1, 1 from generate_series(1, 100) o;
insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade, quantidade_recebida)
  select m, 2026, 1 + m % 100, m, 100, m % 50 from generate_series(1, 5000, 5) m;
)SQL";

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool emTransacao = args.removeAll(QStringLiteral("--in-transaction")) > 0;
    const bool carregado = args.removeAll(QStringLiteral("--loaded")) > 0;
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    const QString copia = origem + QStringLiteral("_compras");

    std::unique_ptr<platform::db::Connection> admin;
    platform::db::ConnectionOptions o;
    o.dbname = origem;
    if (!emTransacao && !carregado) {
        platform::db::ConnectionOptions a;
        a.dbname = QStringLiteral("postgres");
        admin = std::make_unique<platform::db::Connection>(a);
        admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copia));
        admin->execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(copia, origem));
        o.dbname = copia;
    }
    auto c = std::make_unique<platform::db::Connection>(o);

    QElapsedTimer load;
    load.start();
    if (emTransacao) c->execScript(QStringLiteral("begin"));
    if (!carregado) {
        c->execScript(QString::fromUtf8(Dados));
        // Every table, the small registers too: without statistics the
        // planner takes them for larger than they are and joins by loops.
        c->execScript(QString::fromLatin1(emTransacao ? "ANALYZE" : "VACUUM (ANALYZE)"));
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("data: %lld movements, %lld daily balances, %lld running consumption rows, loaded in %.1f s (%s)\n",
                c->scalar(QStringLiteral("select count(*) from korva_mat.conta_corrente_estoque")).toLongLong(),
                c->scalar(QStringLiteral("select count(*) from korva_mat.saldo_diario")).toLongLong(),
                c->scalar(QStringLiteral("select count(*) from korva_mat.consumo_acumulado")).toLongLong(),
                double(load.elapsed()) / 1000.0,
                emTransacao ? "one open transaction" : carregado ? "already there" : "committed and vacuumed");

    module::LibraryLoad();
    module::DBSync(c.get());
    purchasing::ParametrosLista p;
    p.codigoFornecedor = 1;
    p.empresa = 1;
    p.meses = purchasing::CalculaMesesConsumo(QDate::currentDate());

    for (Metodo m : {Metodo::A, Metodo::B}) {
        const QString sql = purchasing::MontaSqlMaterial(m, {});
        int rows = 0;
        double checksum = 0;
        const auto open = [&] {
            platform::db::Query q;
            q.SQL().SetText(sql);
            purchasing::AplicaParametros(q, m, p);
            q.Open();
            rows = q.RecordCount();
            checksum = 0;
            for (q.First(); !q.Eof(); q.Next()) checksum += q.FieldByName(QStringLiteral("SUGESTAO_COMPRA")).AsFloat();
        };
        open(); // warm the caches and the prepared statement
        const auto [ms, minimo] = bench::mede(11, open);
        std::printf("\n%s: %d materials, list opened in %.1f ms (median of 11, fastest %.1f ms; target < 300 ms; suggestions sum %.0f)\n",
                    qPrintable(purchasing::NomeMetodo(m)), rows, ms, minimo, checksum);

        // EXPLAIN cannot be prepared: the plan is printed for the same text
        // with the benchmark's own values written in.
        QString text = QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + sql;
        const QDate d1 = p.meses.primeiraData(), d2 = p.meses.segundaData(), d3 = p.meses.terceiraData();
        const std::pair<const char*, QString> valores[] = {
            {"codigo_fornecedor", QStringLiteral("1")}, {"codigo_marca", QStringLiteral("0")},
            {"codigo_familia", QStringLiteral("0")}, {"codigo_grupo", QStringLiteral("0")},
            {"matriz", QStringLiteral("0")}, {"empresa", QStringLiteral("1")},
            {"primeira_data", QLatin1Char('\'') + d1.toString(Qt::ISODate) + QLatin1Char('\'')},
            {"segunda_data", QLatin1Char('\'') + d2.toString(Qt::ISODate) + QLatin1Char('\'')},
            {"terceira_data", QLatin1Char('\'') + d3.toString(Qt::ISODate) + QLatin1Char('\'')}};
        for (const auto& [nome, valor] : valores)
            text.replace(QRegularExpression(QStringLiteral("(?<!:):%1\\b").arg(QString::fromLatin1(nome)),
                                            QRegularExpression::CaseInsensitiveOption),
                         valor);
        QSqlQuery& plan = c->run(text, {});
        while (plan.next()) std::printf("  %s\n", qPrintable(plan.value(0).toString()));
    }
    module::LibraryExit();
    if (emTransacao) c->execScript(QStringLiteral("rollback"));
    c.reset();
    if (admin) admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
