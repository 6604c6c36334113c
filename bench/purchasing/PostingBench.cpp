// Stock postings on the local server: what one movement costs the triggers
// that keep the daily balances and the running consumption, for materials
// with a short and with a long history, dated today and back-dated a year,
// and the purchasing list's openings after them (their first opening brings
// the touched materials' kept rows up to date).
//   korva-bench-postings [dbname]   (server from the PG* variables; works on a copy dropped at the end)
// Twenty materials of each history; every movement timed on its own, each in
// its own transaction, as the host posts them.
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
#include <cstdio>
#include <memory>

using namespace korva;
using purchasing::Metodo;

namespace {

constexpr int Curto = 500, Longo = 20000; // movements of a material
constexpr int PorHistoria = 20;           // materials of each history
constexpr int Vezes = 21;                 // postings timed per case

// Materials 1-20 have the short history, 21-40 the long one, over the last
// two years at several times of a day: a purchase every seventh movement,
// sales and write-offs in between.
QString dados()
{
    return QStringLiteral(R"SQL(
insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Benchmark');
insert into korva_mat.unidade_medida values ('UN', 'Unidade');
insert into korva_mat.identificacao values (1, 'Compra', 1);
insert into korva_mat.familia (codigo_familia, nome) values (1, 'Família');
insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Grupo');
insert into korva_mat.almoxarifado values (1, 'Central', 1, 1);
insert into korva_mat.tipo_movimentacao values (1, 'Entrada', 'E', 'E'), (2, 'Venda', 'V', 'S'), (3, 'Baixa', 'B', 'S');
insert into korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz) values (1, 'Fornecedor', '1', 'M1');
insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_identificacao, codigo_almoxarifado, forma_compra)
  select m, 'Material ' || m, 'UN', 1, 1, 1, 1, 'DI' from generate_series(1, %1 * 2) m;
insert into korva_mat.estoque select m, 1, 50, null from generate_series(1, %1 * 2) m;
insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material)
  select m, 1, m from generate_series(1, %1 * 2) m;
insert into korva_mat.parametro_materiais (codigo_empresa, periodo_consumo_inicial, periodo_consumo_final)
  values (1, current_date - 90, current_date);
SET session_replication_role = replica;
insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,
                                              codigo_tipo_movimentacao, data_saldo, quantidade)
  select 1, 1, m, case when k % 7 = 0 then 1 when k % 3 = 0 then 3 else 2 end,
         current_date - (730 - k * 730 / n) + (k % 9) * interval '1 hour', case when k % 7 = 0 then 40 else 1 + k % 5 end
    from generate_series(1, %1 * 2) m, lateral (select case when m <= %1 then %2 else %3 end as n) h, generate_series(1, h.n) k;
BEGIN;
CREATE TEMP TABLE saldo_diario_tocados (codigo_material bigint, codigo_empresa bigint) ON COMMIT DROP;
INSERT INTO saldo_diario_tocados SELECT codigo_material, 1 FROM korva_mat.material;
ANALYZE saldo_diario_tocados;
SELECT korva_mat.reconstroi_saldos();
SELECT korva_mat.guarda_consumo_antes_periodo(NULL);
COMMIT;
RESET session_replication_role;
)SQL")
        .arg(PorHistoria)
        .arg(Curto)
        .arg(Longo);
}

double abreLista(Metodo m)
{
    purchasing::ParametrosLista p;
    p.codigoFornecedor = 1;
    p.empresa = 1;
    p.meses = purchasing::CalculaMesesConsumo(QDate::currentDate());
    QElapsedTimer t;
    t.start();
    platform::db::Query q;
    q.SQL().SetText(purchasing::MontaSqlMaterial(m, {}));
    purchasing::AplicaParametros(q, m, p);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
    }
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const QString copia = origem + QStringLiteral("_lancamentos");
    auto copiaCarregada = bench::carregaCopia(origem, copia, dados().toUtf8().constData());
    platform::db::Connection& c = *copiaCarregada.conexao;
    c.execScript(QStringLiteral("SET client_min_messages = warning"));
    std::printf("%lld movements, %lld daily balances, %lld running consumption rows\n",
                c.scalar(QStringLiteral("select count(*) from korva_mat.conta_corrente_estoque")).toLongLong(),
                c.scalar(QStringLiteral("select count(*) from korva_mat.saldo_diario")).toLongLong(),
                c.scalar(QStringLiteral("select count(*) from korva_mat.consumo_acumulado")).toLongLong());
    module::LibraryLoad();
    module::DBSync(&c);
    abreLista(Metodo::A); // the kept rows as a day's first opening leaves them
    abreLista(Metodo::B);

    struct Caso {
        const char* nome;
        int primeiro;  // first material of the history
        int diasAtras; // 0: dated now
        double alvo;   // ms, median
    };
    const Caso casos[] = {
        {"500 movements, dated today", 1, 0, 5},
        {"20 000 movements, dated today", PorHistoria + 1, 0, 5},
        {"500 movements, back-dated a year", 1, 365, 25},
        {"20 000 movements, back-dated a year", PorHistoria + 1, 365, 25},
    };
    int acima = 0;
    double hojeCurto = 0, hojeLongo = 0;
    for (const Caso& k : casos) {
        int i = 0;
        const bench::Tempos t = bench::mede(Vezes, [&] {
            c.execScript(QStringLiteral("insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado,"
                                        " codigo_material, codigo_tipo_movimentacao, data_saldo, quantidade)"
                                        " values (1, 1, %1, 2, localtimestamp(0) - interval '%2 days', 1)")
                             .arg(k.primeiro + i++ % PorHistoria)
                             .arg(k.diasAtras));
        });
        const double a = abreLista(Metodo::A), b = abreLista(Metodo::B);
        if (t.mediana > k.alvo) ++acima;
        if (k.diasAtras == 0) (k.primeiro == 1 ? hojeCurto : hojeLongo) = t.mediana;
        std::printf("%-36s %6.2f ms median of %d, fastest %6.2f ms (target <= %.0f ms)%s\n"
                    "%-36s list A %6.1f ms, list B %6.1f ms (first openings after them)\n",
                    k.nome, t.mediana, Vezes, t.menor, k.alvo, t.mediana > k.alvo ? "  ABOVE TARGET" : "", "", a, b);
    }
    const double razao = hojeLongo / hojeCurto;
    if (razao > 1.5) ++acima;
    std::printf("dated today, long history / short    %6.2f (target <= 1.5)%s\n", razao, razao > 1.5 ? "  ABOVE TARGET" : "");
    std::printf("%s\n", acima == 0 ? "every posting within its target" : "some posting above its target");
    module::LibraryExit();
    copiaCarregada.conexao.reset();
    copiaCarregada.admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    return 0;
}
