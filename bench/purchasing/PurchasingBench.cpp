// The purchasing screen's material list on the local server, opened by each
// suggestion method through the module's dataset, beside a plain read of a
// table holding exactly that list's result (same rows, columns and types),
// opened the same way on the same connection, in turns with the list. The
// ratio of the two is what counts: the machine's load moves both alike.
// Two shapes of data, each in a copy of the given database dropped at the end:
//   wide: a supplier with 5 000 materials over 2 000 000 movements (400 each);
//   deep: a supplier with 500 materials, each with 20 000 movements.
// The movements are bulk-loaded and the kept totals derived from them in one
// pass, then the database is vacuumed and analysed as a live one would be.
// Prints each list's median and fastest time, the plain read's, the ratios,
// the time of the list's routine read alone (the rest of the list's time is
// the template's own query over it: its arithmetic and its order) and the
// list's plan.
// With --loaded the given database already holds the data of one shape and
// is used as it is (for trying a change of the statements without loading).
//   korva-bench-purchasing [--loaded | --keep] [--shape wide|deep] [dbname]   (server from the PG* variables)
// With --keep the loaded copies stay, for --loaded runs.
// With --sql it prints the lists' texts with the benchmark's values and ends.
#include "bench/support/CopiaBanco.h"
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
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace korva;
using purchasing::Metodo;

namespace {

struct Forma {
    const char* nome;
    int materiais;   // of supplier 1
    int outros;      // of supplier 2, outside the list
    int movimentos;  // per material of supplier 1, over the last two years
};
const Forma Formas[] = {{"wide", 5000, 1000, 400}, {"deep", 500, 100, 20000}};

// The catalogue: 10 families of 5 groups; a stock row for six materials in
// seven; open orders for a fifth of the list; open sales orders for a tenth;
// a blocking history for a twentieth (a third of those blocked now).
QString catalogo(const Forma& f)
{
    return QStringLiteral(R"SQL(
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
  select m, 'Material ' || m, 'UN', 1 + m % 10, 1 + (m / 10) % 5, 1, 1, 1, 'DI' from generate_series(1, %1 + %2) m;
insert into korva_mat.estoque select m, 1, 50 + m % 200, null from generate_series(1, %1 + %2) m where m % 7 <> 0;
insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material)
  select m, case when m <= %1 then 1 else 2 end, m from generate_series(1, %1 + %2) m;
insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida, quantidade_caixa)
  select m, 'P' || m, 'Produto ' || m, m, 'UN', 1 from generate_series(1, %1 + %2) m;
insert into korva_mat.parametro_materiais (codigo_empresa, periodo_consumo_inicial, periodo_consumo_final)
  values (1, current_date - 90, current_date);
insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, data_emissao, codigo_fornecedor, codigo_empresa, enviada)
  select 2026, o, localtimestamp, 1, 1, 1 from generate_series(1, 100) o;
insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade, quantidade_recebida)
  select m, 2026, 1 + m % 100, m, 100, m % 50 from generate_series(1, %1, 5) m;
insert into korva_ven.pedido select p, 1, localtimestamp, case when p % 4 = 0 then 'F' else 'A' end from generate_series(1, 400) p;
insert into korva_ven.item_pedido select m, 1 + m % 400, m, 10 + m % 7, case when m % 3 = 0 then 10 + m % 7 else m % 5 end
  from generate_series(1, %1, 10) m;
insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data)
  select m, case when k = 3 and m % 60 = 0 then 'B' when k = 2 then 'B' else 'D' end, localtimestamp - (4 - k) * interval '1 day'
    from generate_series(20, %1, 20) m, generate_series(1, 3) k;
)SQL")
        .arg(f.materiais)
        .arg(f.outros);
}

// A purchase every seventh movement, sales and write-offs in between, spread
// evenly over the last two years (several a day in the deep shape).
QString movimentos(const Forma& f)
{
    return QStringLiteral(R"SQL(
insert into korva_mat.conta_corrente_estoque (id_conta_corrente_estoque, codigo_empresa, codigo_almoxarifado, codigo_material,
                                              codigo_tipo_movimentacao, data_saldo, quantidade)
  select (m - 1)::bigint * %2 + k, 1, 1, m, case when k % 7 = 0 then 1 when k % 3 = 0 then 3 else 2 end,
         current_date - (730 - k::bigint * 730 / %2), case when k % 7 = 0 then 30 + m % 5 else 1 + (m + k) % 9 end
    from generate_series(1, %1) m, generate_series(1, %2) k;
)SQL")
        .arg(f.materiais)
        .arg(f.movimentos);
}

// Bulk load: the movements go in with the table's indexes dropped (and built
// again from their own definitions afterwards) and without the per-row
// checks and the per-statement trigger (the data is generated consistent);
// the kept totals are then derived from all movements in one pass, by the
// routine the trigger runs.
void carrega(platform::db::Connection& c, const Forma& f)
{
    c.execScript(catalogo(f));
    const QString tabela = QStringLiteral("'korva_mat.conta_corrente_estoque'::regclass");
    QStringList recria, remove;
    QSqlQuery& q = c.run(QStringLiteral("select case when k.oid is null then pg_get_indexdef(i.indexrelid)"
                                        "  else format('ALTER TABLE %s ADD CONSTRAINT %I %s', i.indrelid::regclass, k.conname,"
                                        "              pg_get_constraintdef(k.oid)) end,"
                                        "  case when k.oid is null then format('DROP INDEX %s', i.indexrelid::regclass)"
                                        "  else format('ALTER TABLE %s DROP CONSTRAINT %I', i.indrelid::regclass, k.conname) end"
                                        "  from pg_index i left join pg_constraint k on k.conindid = i.indexrelid and k.contype in ('p', 'u')"
                                        " where i.indrelid = ") + tabela,
                         {});
    while (q.next()) {
        recria << q.value(0).toString();
        remove << q.value(1).toString();
    }
    c.execScript(remove.join(QStringLiteral(";\n")));
    c.execScript(QStringLiteral("SET session_replication_role = replica;\n") + movimentos(f));
    c.execScript(recria.join(QStringLiteral(";\n")));
    c.execScript(QStringLiteral(
        "BEGIN;\n"
        "CREATE TEMP TABLE saldo_diario_tocados (codigo_material bigint, codigo_empresa bigint) ON COMMIT DROP;\n"
        "INSERT INTO saldo_diario_tocados SELECT DISTINCT codigo_material, codigo_empresa FROM korva_mat.conta_corrente_estoque;\n"
        "ANALYZE saldo_diario_tocados;\n"
        "ANALYZE korva_mat.conta_corrente_estoque;\n"
        "SELECT korva_mat.reconstroi_saldos();\n"
        // The triggers that keep the running consumption before each period
        // start are off while loading: derive those rows as they would.
        "SELECT korva_mat.guarda_consumo_antes_periodo(NULL);\n"
        "COMMIT;\n"
        "RESET session_replication_role"));
    // Every table, the small registers too: without statistics the planner
    // takes them for larger than they are and joins by loops.
    c.execScript(QStringLiteral("VACUUM (ANALYZE)"));
}

// The list's text with the benchmark's values written in, for EXPLAIN and for
// the table of its result (neither can be prepared).
QString comValores(QString text, const purchasing::ParametrosLista& p)
{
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
    return text;
}

// The database routine a method's template reads, called as the template
// calls it, and nothing else.
QString rotinaDaLista(const QString& sql)
{
    static const QRegularExpression chamada(QStringLiteral(R"(KORVA_MAT\.LISTA_COMPRA_[AB](\((?:[^()]++|(?1))*\)))"));
    const QRegularExpressionMatch r = chamada.match(sql);
    if (!r.hasMatch()) qFatal("the list's template calls no list routine");
    return QStringLiteral("SELECT * FROM ") + r.captured(0);
}

// Opens a dataset and reads every row, as the screen's grid would.
struct Abertura {
    int linhas = 0;
    double soma = 0;
};
Abertura abre(const QString& sql, const std::function<void(platform::db::Query&)>& parametros)
{
    platform::db::Query q;
    q.SQL().SetText(sql);
    parametros(q);
    q.Open();
    Abertura a;
    a.linhas = q.RecordCount();
    if (!q.FindField(QStringLiteral("SUGESTAO_COMPRA"))) return a;
    for (q.First(); !q.Eof(); q.Next()) a.soma += q.FieldByName(QStringLiteral("SUGESTAO_COMPRA")).AsFloat();
    return a;
}

// A list may take at most this many times the plain read of its rows (median).
constexpr double kAlvoRazao = 1.3;

int mede(platform::db::Connection& c, const Forma& f, int vezes)
{
    module::LibraryLoad();
    module::DBSync(&c);
    purchasing::ParametrosLista p;
    p.codigoFornecedor = 1;
    p.empresa = 1;
    p.meses = purchasing::CalculaMesesConsumo(QDate::currentDate());
    int acima = 0;
    for (Metodo m : {Metodo::A, Metodo::B}) {
        const QString sql = purchasing::MontaSqlMaterial(m, {});
        const QString tabela = QStringLiteral("korva_bench_lista_%1").arg(purchasing::NomeMetodo(m).toLower());
        c.execScript(QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 AS %2").arg(tabela, comValores(sql, p)));
        c.execScript(QStringLiteral("VACUUM (ANALYZE) %1").arg(tabela));
        const QString leitura = QStringLiteral("SELECT * FROM %1").arg(tabela);

        Abertura lista, plana;
        const auto parametros = [&](platform::db::Query& q) { purchasing::AplicaParametros(q, m, p); };
        const auto abreLista = [&] { lista = abre(sql, parametros); };
        const auto abrePlana = [&] { plana = abre(leitura, [](platform::db::Query&) {}); };
        const auto abreRotina = [&] { abre(rotinaDaLista(sql), parametros); };
        abreLista(); // warm the caches and the statements
        abrePlana();
        abreRotina();
        // In turns, so that a busy moment of the machine falls on all.
        std::vector<double> tl, tp, tr;
        for (int i = 0; i < vezes; ++i) {
            tl.push_back(bench::mede(1, abreLista).mediana);
            tp.push_back(bench::mede(1, abrePlana).mediana);
            tr.push_back(bench::mede(1, abreRotina).mediana);
        }
        std::sort(tl.begin(), tl.end());
        std::sort(tp.begin(), tp.end());
        std::sort(tr.begin(), tr.end());
        const double ml = tl[tl.size() / 2], mp = tp[tp.size() / 2];
        const double razao = ml / mp, razaoMenor = tl.front() / tp.front();
        if (razao > kAlvoRazao) ++acima;
        std::printf("\n%s %s: %d materials (suggestions sum %.0f; plain table %d rows, sum %.0f)\n"
                    "  list        %7.1f ms median of %d, fastest %7.1f ms\n"
                    "  plain read  %7.1f ms median of %d, fastest %7.1f ms\n"
                    "  ratio       %7.2f median, %.2f fastest (target <= %.1f median)%s\n"
                    "  routine     %7.1f ms median of %d, fastest %7.1f ms (its rows alone, through the dataset)\n",
                    f.nome, qPrintable(purchasing::NomeMetodo(m)), lista.linhas, lista.soma, plana.linhas, plana.soma,
                    ml, vezes, tl.front(), mp, vezes, tp.front(), razao, razaoMenor, kAlvoRazao, razao > kAlvoRazao ? "  ABOVE TARGET" : "",
                    tr[tr.size() / 2], vezes, tr.front());

        QSqlQuery& plan = c.run(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + comValores(sql, p), {});
        while (plan.next()) std::printf("  %s\n", qPrintable(plan.value(0).toString()));
    }
    module::LibraryExit();
    return acima;
}

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool carregado = args.removeAll(QStringLiteral("--loaded")) > 0;
    const bool guarda = args.removeAll(QStringLiteral("--keep")) > 0;
    if (args.removeAll(QStringLiteral("--sql")) > 0) {
        // The lists' texts with the benchmark's values, for trying them in psql.
        purchasing::ParametrosLista p;
        p.meses = purchasing::CalculaMesesConsumo(QDate::currentDate());
        for (Metodo m : {Metodo::A, Metodo::B})
            std::printf("-- %s\n%s;\n", qPrintable(purchasing::NomeMetodo(m)), qPrintable(comValores(purchasing::MontaSqlMaterial(m, {}), p)));
        return 0;
    }
    QString soForma;
    if (const int i = args.indexOf(QStringLiteral("--shape")); i >= 0 && i + 1 < args.size()) {
        soForma = args.at(i + 1);
        args.remove(i, 2);
    }
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    int acima = 0;
    for (const Forma& f : Formas) {
        if (!soForma.isEmpty() && soForma != QLatin1String(f.nome)) continue;
        if (carregado && soForma.isEmpty() && &f != &Formas[0]) break;
        std::unique_ptr<platform::db::Connection> admin;
        platform::db::ConnectionOptions o;
        o.dbname = origem;
        const QString copia = origem + QStringLiteral("_compras_") + QLatin1String(f.nome);
        if (!carregado) {
            admin = bench::criaCopia(origem, copia);
            o.dbname = copia;
        }
        auto c = std::make_unique<platform::db::Connection>(o);
        c->execScript(QStringLiteral("SET client_min_messages = warning"));
        QElapsedTimer load;
        load.start();
        if (!carregado) carrega(*c, f);
        std::printf("%s: %lld movements, %lld daily balances, %lld running consumption rows, loaded in %.1f s (%s)\n", f.nome,
                    c->scalar(QStringLiteral("select count(*) from korva_mat.conta_corrente_estoque")).toLongLong(),
                    c->scalar(QStringLiteral("select count(*) from korva_mat.saldo_diario")).toLongLong(),
                    c->scalar(QStringLiteral("select count(*) from korva_mat.consumo_acumulado")).toLongLong(),
                    double(load.elapsed()) / 1000.0, carregado ? "already there" : "bulk-loaded, committed and vacuumed");
        acima += mede(*c, f, 15);
        c.reset();
        if (admin && !guarda) admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    }
    std::printf("\n%s %.1fx of its plain read\n", acima == 0 ? "every list within" : "some list ABOVE TARGET:", kAlvoRazao);
    return 0;
}
