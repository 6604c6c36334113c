// The material list "Suprimentos" on 50 000 materials "M" (2 % blocked),
// 12 000 sales products and 200 family/group pairs, in a copy of the given
// database dropped at the end. Each step of the list is timed beside the bare
// read of the statement it runs (through a dataset, without the screen), on
// the same connection, and beside a plain read of the same rows copied into a
// plain table, through a dataset too. Targets: each step at most 400 ms median and at most 1.5x the
// plain read; a miss is marked, a failed read exits non-zero. Steps: the list's open (until the grid holds every row), a
// "Contendo" search, a kind switch, a title click, a block with its reload.
//   korva-bench-materials [dbname]   (server from the PG* variables)
#include "bench/support/CopiaBanco.h"
#include "bench/support/Medicao.h"
#include "materials/Material.h"
#include "module/Library.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace korva;

namespace {

const char* const kCarga = R"SQL(
insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) values (1, 'Frigorífico Benchmark', 'FRIG');
select pkg_korva.set_empresa(1);
insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'Unidade');
insert into korva_mat.identificacao values (1, 'Compra', 1);
insert into korva_mat.marca values (1, 'Marca');
insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'Central', 1);
insert into korva_mat.motivo_bloqueio_material values (1, 'Bloqueio', 1, 'B');
insert into korva_mat.familia (codigo_familia, nome) select f, 'FAMILIA ' || f from generate_series(1, 20) f;
insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome)
  select f, g, 'GRUPO ' || f || '.' || g from generate_series(1, 20) f, generate_series(1, 10) g;
insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao)
  select trim(session_user), codigo_familia, codigo_grupo, 1 from korva_mat.grupo;
insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_identificacao, codigo_marca, codigo_almoxarifado, xyz, observacao, ncm)
  select m, 'MATERIAL ' || m, 'M', 'UN', 1 + m % 20, 1 + (m / 20) % 10, 1, 1, 1, 'X', 'observação ' || m, '0201' || (m % 1000)
    from generate_series(1, 50000) m;
insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)
  select m, lpad(m::text, 6, '0'), 'PRODUTO ' || m, m, 'UN' from generate_series(1, 12000) m;
insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data, motivo)
  select m, 'B', localtimestamp(0), 'Bloqueio' from generate_series(50, 50000, 50) m;
select setval('korva_mat.sq_codigo_material', 50000);
)SQL";

constexpr double kAlvoMs = 400;
constexpr double kAlvoRazao = 1.5;
int falhas = 0;

// The rows the list's query gives now, copied into a plain table (its
// parameters written in as literals): the read of that table is what the
// list is held against.
void criaPlana(platform::db::Connection& c, platform::db::Query& q, const QString& tabela = QStringLiteral("korva_bench_material_plana"))
{
    QString sql = q.SQL().Text();
    for (int i = 0; i < q.ParamCount(); ++i) {
        const QVariant v = q.ParamAt(i).Value();
        QSqlField campo(QString(), v.metaType());
        campo.setValue(v);
        sql.replace(QRegularExpression(QStringLiteral("(?<!:):%1\\b").arg(QRegularExpression::escape(q.ParamAt(i).Name())),
                                       QRegularExpression::CaseInsensitiveOption),
                    c.database().driver()->formatValue(campo));
    }
    c.execScript(QStringLiteral("SET client_min_messages = warning; DROP TABLE IF EXISTS %1; CREATE TABLE %1 AS ").arg(tabela) + sql);
    c.execScript(QStringLiteral("VACUUM (ANALYZE) %1").arg(tabela));
}

// The plain read and the bare one go through a dataset as the list's does
// (every value fetched and converted the same way): what is left between
// them and the list is the list's own statement and screen. Qt's
// forward-only reading, used here before, copied the columns' names with
// every row and made the yardstick itself slow.
void leituraPlana(platform::db::Connection&, int esperadas, const QString& tabela = QStringLiteral("korva_bench_material_plana"))
{
    platform::db::Query s;
    s.SQL().SetText(QStringLiteral("SELECT * FROM ") + tabela);
    s.Open();
    if (s.RecordCount() != esperadas) std::printf("  (plain read %d rows, list %d)\n", s.RecordCount(), esperadas);
}

// What the list's query runs now: its text and its parameters.
struct Instrucao {
    QString sql;
    struct Parametro {
        QString nome;
        platform::db::FieldType tipo;
        QVariant valor;
    };
    std::vector<Parametro> parametros;
    int linhas = 0;
};

Instrucao instrucao(platform::db::Query& q)
{
    Instrucao i{q.SQL().Text(), {}, q.RecordCount()};
    for (int p = 0; p < q.ParamCount(); ++p) i.parametros.push_back({q.ParamAt(p).Name(), q.ParamAt(p).DataType(), q.ParamAt(p).Value()});
    return i;
}

// The bare read of a statement of the list's, with its parameters.
void leitura(const Instrucao& i)
{
    platform::db::Query s;
    s.SQL().SetText(i.sql);
    for (const auto& p : i.parametros) {
        platform::db::Param& d = s.ParamByName(p.nome);
        d.SetDataType(p.tipo);
        d.SetValue(p.valor);
    }
    s.Open();
    if (s.RecordCount() != i.linhas) std::printf("  (bare read %d rows, list %d)\n", s.RecordCount(), i.linhas);
}

int acima = 0;
void imprime(const char* passo, const QString& linhas, bench::Tempos lista, bench::Tempos bare, bench::Tempos plana)
{
    const double r = lista.mediana / plana.mediana;
    const bool errou = lista.mediana > kAlvoMs || r > kAlvoRazao;
    if (errou) ++acima;
    std::printf("%-22s %11s rows  list %8.1f ms (fastest %8.1f)  bare %8.1f ms (fastest %8.1f)  plain %8.1f ms (fastest %8.1f)"
                "  ratio to plain %.2f (target <= %.0f ms, <= %.1fx)%s\n",
                passo, qPrintable(linhas), lista.mediana, lista.menor, bare.mediana, bare.menor, plana.mediana, plana.menor, r,
                kAlvoMs, kAlvoRazao, errou ? "  ABOVE TARGET" : "");
}

bench::Tempos tempos(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front()};
}

double umaVez(const std::function<void()>& f)
{
    return bench::mede(1, f).mediana;
}

// The three reads of each turn, the list's, the bare and the plain, timed
// one after the other, each turn starting one further along: over a multiple
// of three turns each read comes first, second and third as often, so that
// none always runs on what another's work left in the machine's caches (the
// first of a turn followed another table's read). The turns give each
// figure from the same moment of the machine, whose speed here drifts from
// one second to the next.
using Leitura = std::function<void(int vez)>;
std::array<bench::Tempos, 3> emTurnos(int runs, const std::array<Leitura, 3>& leituras)
{
    std::array<std::vector<double>, 3> t;
    for (int vez = 0; vez < runs; ++vez)
        for (int k = 0; k < 3; ++k) {
            const size_t i = size_t((vez + k) % 3);
            t[i].push_back(umaVez([&] { leituras[i](vez); }));
        }
    return {tempos(t[0]), tempos(t[1]), tempos(t[2])};
}

// A step timed in turns with the bare read of its statement and the plain
// read of the rows it leaves the list on (taken once, after a first run of
// the step).
void relata(platform::db::Connection& c, platform::db::Query& q, const char* passo, const std::function<void()>& step,
            int runs)
{
    step();
    const int linhas = q.RecordCount();
    criaPlana(c, q);
    const auto t = emTurnos(runs, {[&](int) { step(); }, [&](int) { leitura(instrucao(q)); },
                                   [&](int) { leituraPlana(c, linhas); }});
    imprime(passo, QString::number(linhas), t[0], t[1], t[2]);
}

} // namespace

int main(int argc, char** argv)
{
    platform::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments().mid(1);
    const QString origem = args.isEmpty() ? QStringLiteral("korva_bench") : args.first();
    const QString copia = origem + QStringLiteral("_materiais");
    auto admin = bench::criaCopia(origem, copia);
    {
        platform::db::ConnectionOptions o;
        o.dbname = copia;
        auto c = std::make_unique<platform::db::Connection>(o);
        QElapsedTimer carga;
        carga.start();
        c->execScript(QString::fromUtf8(kCarga));
        c->execScript(QStringLiteral("VACUUM ANALYZE"));
        // The load's writes go to disk now, outside the timing: left to the
        // background writer they were still being written while the first
        // steps ran, and made them up to a third slower than later ones.
        c->execScript(QStringLiteral("CHECKPOINT"));
        ::sync();
        std::printf("loaded 50000 materials, 12000 products, 1000 blocked, 200 family/group pairs in %.1f s\n",
                    double(carga.elapsed()) / 1000.0);
        module::LibraryLoad();
        module::DBSync(c.get());
        const int runs = 6;
        auto* l = platform::ui::Form::Create<materials::TF_Material>();
        l->Show();
        auto& q = l->Q_Material;
        auto grade = [&] { return l->DBGrid1->model()->rowCount(); };

        relata(*c, q, "open", [&] { l->MudaQueries(); (void)grade(); }, runs);

        l->ComboBox1->SetItemIndex(1);
        l->ComboBox2->SetItemIndex(0);
        {
            // Another value each time (the list reopens for it; "MATERIAL 1"
            // to "MATERIAL 4" match 10 889 rows, 5 and 6 about 1 088). In each turn the bare read
            // of the list's statement and the plain read of the rows the list
            // then holds take the same value, so that each timed search is
            // held against reads of its own rows. The plain tables are made
            // first, one a value, as the other steps' is: no table is made
            // and analysed between the three reads of a turn.
            auto valor = [](int vez) { return QStringLiteral("MATERIAL %1").arg(1 + vez); };
            auto plana = [](int vez) { return QStringLiteral("korva_bench_material_plana_%1").arg(vez); };
            auto busca = [&](int vez) {
                l->Word_Search->setText(valor(vez));
                l->B_PesquisaClick(nullptr);
                (void)grade();
            };
            std::vector<Instrucao> lidas;
            for (int vez = 0; vez < runs; ++vez) {
                busca(vez);
                lidas.push_back(instrucao(q));
                criaPlana(*c, q, plana(vez));
            }
            const auto t = emTurnos(runs, {busca, [&](int vez) { leitura(lidas[size_t(vez)]); },
                                           [&](int vez) { leituraPlana(*c, lidas[size_t(vez)].linhas, plana(vez)); }});
            const auto [menos, mais] = std::minmax_element(lidas.begin(), lidas.end(),
                                                           [](const Instrucao& a, const Instrucao& b) { return a.linhas < b.linhas; });
            imprime("search \"Contendo\"", QStringLiteral("%1-%2").arg(menos->linhas).arg(mais->linhas), t[0], t[1], t[2]);
            for (int vez = 0; vez < runs; ++vez) c->execScript(QStringLiteral("DROP TABLE ") + plana(vez));
        }
        l->Word_Search->clear();
        l->B_PesquisaClick(nullptr);

        relata(*c, q, "kind switch (S, M)", [&] {
            l->MudaTipo(QStringLiteral("S"));
            l->MudaTipo(QStringLiteral("M"));
            (void)grade();
        }, runs);

        relata(*c, q, "title click", [&] { l->DBGrid1->OnTitleClick(*l->DBGrid1, 1); (void)grade(); }, runs);

        platform::db::Query bloqueio;
        bloqueio.SQL().SetText(l->Q_Bloquear.SQL().Text());
        int material = 1;
        relata(*c, q, "block and reload", [&] {
            q.Locate(QStringLiteral("CODIGO_MATERIAL"), material++);
            bloqueio.ParamByName(QStringLiteral("ID_MOTIVO_BLOQUEIO_MATERIAL")).SetAsInteger(1);
            bloqueio.ParamByName(QStringLiteral("CODIGO_MATERIAL")).SetAsFloat(q.FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsFloat());
            bloqueio.ExecSQL();
            l->ReabreLista();
            (void)grade();
        }, runs);
        l->Free();
        module::LibraryExit();
    }
    admin->execScript(QStringLiteral("DROP DATABASE %1").arg(copia));
    std::printf("\n%s\n", acima == 0 ? "every step within its targets" : "some step ABOVE TARGET");
    return falhas == 0 ? 0 : 1;
}
