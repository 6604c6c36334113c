// The material list by two roads: the templates as the screen opens them, and
// per material one call of each database routine the list stands for (stock,
// monthly and period consumption, stock sold, blocking) with the rest of its
// columns read from their tables. Every column of every row must agree, on the
// demo data and on randomised movements; the routines are also checked
// against plain sums over the movements.
#include "purchasing/SugestaoCompra.h"

#include "platform/db/Query.h"
#include "tests/support/ModuleFixture.h"

#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <array>
#include <cmath>
#include <random>

using namespace korva::purchasing;
using korva::platform::db::Query;

namespace {

using Linha = QVariantMap;

// Opens a statement with :name parameters through the module's dataset.
QList<Linha> abre(const QString& sql, const QVariantMap& parametros)
{
    Query q;
    q.SQL().SetText(sql);
    for (auto it = parametros.begin(); it != parametros.end(); ++it) {
        const QVariant& v = it.value();
        if (v.typeId() == QMetaType::QDate) q.ParamByName(it.key()).SetAsDate(v.toDate());
        else if (v.typeId() == QMetaType::QDateTime) q.ParamByName(it.key()).SetAsDateTime(v.toDateTime());
        else q.ParamByName(it.key()).SetAsFloat(v.toDouble());
    }
    q.Open();
    QList<Linha> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        Linha l;
        // Names are folded to upper case because the callers look columns up as "ESTOQUE_ATUAL"
        // and the like, whatever case the server reports. The row is a map, so two columns with
        // the same name would leave just the later one.
        for (int i = 0; i < q.FieldCount(); ++i) l.insert(q.Fields(i).FieldName().toUpper(), q.Fields(i).Value());
        linhas << l;
    }
    return linhas;
}

// The columns every method reads from the material's own rows; the pending
// purchases are the sum over the items (no routine of their own).
QString colunasMaterial(const char* filtroEmpresaOrdem)
{
    // The fragment ends in a comma, so another column must follow it. A material without a stock
    // row gives a null ESTOQUE_MINIMO, while COMPRAS_PENDENTES falls back to 0. An item counts for
    // what is still to come, 90 ordered and 60 received giving 30, and just for orders sent and
    // not closed. %1 is the order's company as the method compares it: truncated in method A, as
    // it stands in method B.
    return QStringLiteral(
               "       (SELECT e.estoque_minimo FROM korva_mat.estoque e WHERE e.codigo_material = m.codigo_material"
               "           AND e.codigo_almoxarifado = m.codigo_almoxarifado) ESTOQUE_MINIMO,"
               "       (SELECT f.lote_validade_compra FROM korva_mat.familia f WHERE f.codigo_familia = m.codigo_familia) LOTE_VALIDADE_COMPRA,"
               "       (SELECT coalesce(sum(ic.quantidade - ic.quantidade_recebida), 0) FROM korva_mat.item_compra ic"
               "          JOIN korva_mat.ordem_compra oc USING (ano_ordem_compra, numero_ordem_compra)"
               "         WHERE ic.codigo_material = m.codigo_material AND ic.quantidade_recebida < ic.quantidade"
               "           AND oc.data_baixa IS NULL AND oc.enviada = 1 AND %1 = CAST(:empresa AS integer)) COMPRAS_PENDENTES,")
        .arg(QString::fromLatin1(filtroEmpresaOrdem));
}

// Method A by the routines, for one material.
const QString PorRotinasA = QStringLiteral(
    "SELECT m.codigo_material, m.nome, m.tipo_material, m.codigo_unidade_medida, m.peso_bruto, m.peso_liquido,"
    "       m.preco_prazo, m.situacao,"
    "       korva_mat.estoque_atual(m.codigo_material, trunc(sysdate()), CAST(:empresa AS integer)) ESTOQUE_ATUAL,"
    "       korva_mat.consumo_medio_periodo_mes(m.codigo_material, CAST(:primeira_data AS timestamp(0)),"
    "                                           last_day(CAST(:terceira_data AS timestamp(0))), 3) MEDIA_CONSUMO,")
    + colunasMaterial("trunc(oc.codigo_empresa)") + QStringLiteral(
    "       CAST(:empresa AS integer) EMPRESA, CAST(:primeira_data AS timestamp(0)) PRIMEIRA_DATA,"
    "       CAST(:segunda_data AS timestamp(0)) SEGUNDA_DATA, CAST(:terceira_data AS timestamp(0)) TERCEIRA_DATA"
    "  FROM korva_mat.material m WHERE m.codigo_material = CAST(:material AS bigint)");

// Method B's raw figures by the routines, for one material; the company's
// period as the template reads it.
const QString PorRotinasB = QStringLiteral(
    "SELECT m.codigo_material, m.codigo_grupo, m.codigo_familia, m.nome, m.tipo_material, m.lead_time, m.peso_bruto,"
    "       m.peso_liquido, m.codigo_unidade_medida,")
    + colunasMaterial("oc.codigo_empresa") + QStringLiteral(
    "       trunc(p.ini) PERIODO_CONSUMO_INICIAL, trunc(p.fim) PERIODO_CONSUMO_FINAL,"
    "       korva_mat.estoque_atual(m.codigo_material, trunc(sysdate()), CAST(:empresa AS integer)) ESTOQUE_DIA,"
    "       korva_mat.estoque_atual(m.codigo_material, p.fim, CAST(:empresa AS integer)) ESTOQUE_FIM,"
    "       pkg_pedido.estoque_vendido(m.codigo_material, CAST(:empresa AS integer)) VENDIDO,"
    "       korva_mat.consumo_no_periodo(m.codigo_material, p.ini, p.fim) CONSUMO,"
    "       extract(epoch FROM p.fim - p.ini) / 86400 DIAS,"
    "       korva.verifica_bloqueio(m.codigo_material, 'M') BLOQUEIO"
    "  FROM korva_mat.material m,"
    "       (SELECT nvl(periodo_consumo_inicial, sysdate()::timestamp(0)) ini, nvl(periodo_consumo_final, sysdate()::timestamp(0)) fim"
    "          FROM korva_mat.parametro_materiais WHERE codigo_empresa = CAST(:empresa AS integer)) p"
    " WHERE m.codigo_material = CAST(:material AS bigint)");

// The materials either method may list: linked to the supplier, bought
// directly, of a purchasing identification.
const QString Candidatos = QStringLiteral(
    "SELECT DISTINCT m.codigo_material FROM korva_mat.material m"
    "  JOIN korva_mat.material_fornecedor mf ON mf.codigo_material = m.codigo_material"
    "  JOIN korva_mat.identificacao i ON i.codigo_identificacao = m.codigo_identificacao"
    " WHERE mf.codigo_fornecedor = CAST(:fornecedor AS bigint) AND i.compra = 1 AND m.forma_compra = 'DI'");

// A null reads as 0 here, so where null and zero mean different things the caller tests isNull
// first, as confere and the minimum stock in porRotinas do.
double num(const QVariant& v) { return v.toDouble(); }

// Holds the two roads and their comparison. A test brings the data to some state and calls
// confere, which runs lista and porRotinas with the same parameters and matches the rows by
// material code. The derived classes differ in the data they load.
class FigurasListaTest : public korva::test::ModuleFixture {
protected:
    // The model is passed on so that the demo class can ask for its own; the tests that build
    // their own rows start from Esquema.
    explicit FigurasListaTest(korva::test::Modelo modelo = korva::test::Modelo::Esquema) : ModuleFixture(modelo) {}

    // A list by the template, keyed by material.
    QMap<qint64, Linha> lista(Metodo metodo, const ParametrosLista& p)
    {
        Query q;
        // The statement text goes in before AplicaParametros, which has the parameters of that
        // text to fill. The method is given to both calls, and the two must agree: A works on
        // three months and B on the company's stored period.
        q.SQL().SetText(MontaSqlMaterial(metodo, {}));
        AplicaParametros(q, metodo, p);
        q.Open();
        QMap<qint64, Linha> linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            Linha l;
            for (int i = 0; i < q.FieldCount(); ++i) l.insert(q.Fields(i).FieldName().toUpper(), q.Fields(i).Value());
            const qint64 codigo = l.value(QStringLiteral("CODIGO_MATERIAL")).toLongLong();
            // Inserting into the map would quietly replace an earlier row of the same material, so
            // a double listing has to be caught before the insert. It can arise from the links:
            // 7036 of the random data is linked twice to supplier 11 and must still be listed
            // once.
            EXPECT_FALSE(linhas.contains(codigo)) << "material " << codigo << " listed twice";
            linhas.insert(codigo, l);
        }
        return linhas;
    }

    // The same list by the routines: one row per listed material.
    QMap<qint64, Linha> porRotinas(Metodo metodo, const ParametrosLista& p)
    {
        QMap<qint64, Linha> linhas;
        // PorRotinasB joins the company's row of parametro_materiais, so without that row it
        // returns nothing for any material. Leaving early gives the empty list expected of the
        // template; going on would report a "no routine row" failure for each candidate. Method A
        // does not read that table and goes on, as for company 3 of the random data.
        const bool temParametros =
            db.scalar(QStringLiteral("select count(*) from korva_mat.parametro_materiais where codigo_empresa = $1"), {p.empresa})
                .toInt() > 0;
        if (metodo == Metodo::B && !temParametros) return linhas;
        // The candidates are what both methods share. Method A keeps them all, while method B
        // drops some further down by the blocking routine, so a blocked material can stand in one
        // list and be absent from the other.
        for (const Linha& c : abre(Candidatos, {{QStringLiteral("fornecedor"), p.codigoFornecedor}})) {
            QVariantMap v{{QStringLiteral("material"), c.value(QStringLiteral("CODIGO_MATERIAL"))},
                          {QStringLiteral("empresa"), p.empresa}};
            // The three dates are added for method A alone because abre binds each entry of the
            // map by name, and the text of PorRotinasB has no such parameters.
            if (metodo == Metodo::A) {
                v.insert(QStringLiteral("primeira_data"), p.meses.primeiraData());
                v.insert(QStringLiteral("segunda_data"), p.meses.segundaData());
                v.insert(QStringLiteral("terceira_data"), p.meses.terceiraData());
            }
            const QList<Linha> r = abre(metodo == Metodo::A ? PorRotinasA : PorRotinasB, v);
            // One material must give exactly one row. Anything else is recorded as a failure and
            // skipped, so that the remaining materials are still compared.
            if (r.size() != 1) {
                ADD_FAILURE() << "no routine row for material " << c.value(QStringLiteral("CODIGO_MATERIAL")).toLongLong();
                continue;
            }
            Linha l = r.first();
            // The routines give the stock and the mean consumption; the suggestion and the
            // turnover come from the C++ functions of the purchasing code. The figures the
            // template computes are thus held against those functions too. Both inputs stay in the
            // row, since they are columns of the list as well.
            if (metodo == Metodo::A) {
                const double media = num(l[QStringLiteral("MEDIA_CONSUMO")]), estoque = num(l[QStringLiteral("ESTOQUE_ATUAL")]);
                l.insert(QStringLiteral("SUGESTAO_COMPRA"), SugestaoMetodoA(media, estoque));
                l.insert(QStringLiteral("GIRO"), GiroMetodoA(media));
            } else {
                // Raw figures are removed with take as they are read, because confere wants the
                // same set of columns on both roads and the template does not list them. A
                // blocking answer other than 'D' leaves the material out of method B.
                if (l.take(QStringLiteral("BLOQUEIO")).toString() != QLatin1String("D")) continue;
                const double vendido = num(l.take(QStringLiteral("VENDIDO")));
                const double dias = num(l.take(QStringLiteral("DIAS")));
                const double consumo = num(l.take(QStringLiteral("CONSUMO")));
                // Goods sold but not yet invoiced come off both stocks. With 100 in stock today,
                // 80 at the end of the period and 30 sold, estoque is 70 and saldo is 50. The
                // suggestion starts from estoque, the coverage and the weekly projection from
                // saldo, so the two must not be swapped.
                const double estoque = num(l.take(QStringLiteral("ESTOQUE_DIA"))) - vendido;
                const double saldo = num(l.take(QStringLiteral("ESTOQUE_FIM"))) - vendido;
                // The mean is per day: 160 consumed from 90 to 10 days ago is 160 / 80 = 2. An
                // empty or reversed period gives zero or negative days, for instance a start of
                // now with an end 30 days back, and the mean is then 0 instead of a division by
                // zero or a negative rate.
                const double media = dias > 0 ? consumo / dias : 0;
                const QVariant minimo = l.value(QStringLiteral("ESTOQUE_MINIMO"));
                const double pendente = num(l.value(QStringLiteral("COMPRAS_PENDENTES")));
                l.insert(QStringLiteral("ESTOQUE_ATUAL"), estoque);
                l.insert(QStringLiteral("MEDIA_CONSUMO"), media);
                l.insert(QStringLiteral("SALDO_ESTOQUE"), saldo);
                l.insert(QStringLiteral("COBERTURA"), Cobertura(saldo, media));
                // A missing minimum is passed as nullopt and not as 0, so that SugestaoMetodoB can
                // tell the two apart. Material 7002 of the random data is such a case, having no
                // stock row.
                l.insert(QStringLiteral("SUGESTAO_COMPRA"),
                         SugestaoMetodoB(estoque, minimo.isNull() ? std::nullopt : std::optional(num(minimo)), pendente));
                // Fills SEMANA1 to SEMANA8, each projected from the same balance and daily mean
                // with the week number as the one thing that changes.
                for (int k = 1; k <= 8; ++k) l.insert(QStringLiteral("SEMANA%1").arg(k), ProjecaoSemana(saldo, media, k));
            }
            linhas.insert(l.value(QStringLiteral("CODIGO_MATERIAL")).toLongLong(), l);
        }
        return linhas;
    }

    // Every column of every row; `folga` is the relative tolerance of figures
    // that divide by the period, whose open end is the clock of each road.
    void confere(Metodo metodo, const ParametrosLista& p, const std::string& caso, double folga = 1e-9)
    {
        // The list is opened before the routines run, so the comparison sees what an opening gives
        // by itself straight after a write. The two roads read the clock at slightly different
        // moments, which is why an open period needs a wider tolerance.
        const auto tela = lista(metodo, p);
        const auto rotinas = porRotinas(metodo, p);
        const std::string onde = caso + " " + NomeMetodo(metodo).toStdString() + " company " + std::to_string(p.empresa);
        // The keys of a QMap come sorted, so this compares which materials are listed and not the
        // order the template returned them in. A material found on one side alone is reported
        // here, and the loop then skips it.
        EXPECT_EQ(tela.keys(), rotinas.keys()) << onde;
        for (auto it = tela.begin(); it != tela.end(); ++it) {
            if (!rotinas.contains(it.key())) continue;
            const Linha& r = rotinas[it.key()];
            // The loop below walks the template's columns, so a column that just the routines have
            // would go unnoticed without this comparison of the two sets of names.
            EXPECT_EQ(QSet<QString>(it->keyBegin(), it->keyEnd()), QSet<QString>(r.keyBegin(), r.keyEnd())) << onde;
            for (auto c = it->begin(); c != it->end(); ++c) {
                const QVariant& esperado = r.value(c.key());
                const std::string col = onde + ", material " + std::to_string(it.key()) + ", " + c.key().toStdString();
                // Null is compared before the value because num would turn it into 0, and a
                // missing minimum would then pass for a minimum of zero.
                EXPECT_EQ(c.value().isNull(), esperado.isNull()) << col;
                if (c.value().isNull() || esperado.isNull()) continue;
                // A figure can arrive as an integer on one road and as a double on the other, so
                // numbers are compared by value. The type of the template's value decides; texts,
                // dates and the rest must be equal as variants.
                const bool numero = c.value().typeId() == QMetaType::Double || c.value().typeId() == QMetaType::LongLong
                                    || c.value().typeId() == QMetaType::Int || c.value().typeId() == QMetaType::ULongLong;
                if (numero) {
                    const double a = num(c.value()), b = num(esperado);
                    // The tolerance grows with the larger figure but does not fall below 1e-9, so
                    // that zeros and tiny values can still match. For figures near 2000 it is
                    // 0.000002 with the default and 0.02 with a folga of 1e-5.
                    EXPECT_NEAR(a, b, std::max(1e-9, folga * std::max(std::abs(a), std::abs(b)))) << col;
                } else {
                    EXPECT_EQ(c.value(), esperado) << col;
                }
            }
        }
        figuras += tela.size();
    }

    // The fields not set here keep their defaults. The date moves just the months of method A;
    // method B takes its period from parametro_materiais, so its tests change that table instead.
    ParametrosLista parametros(int fornecedor, int empresa, const QDate& hoje = QDate::currentDate())
    {
        ParametrosLista p;
        p.codigoFornecedor = fornecedor;
        p.empresa = empresa;
        p.meses = CalculaMesesConsumo(hoje);
        return p;
    }

    // Rows listed by the template and passed through confere, summed over a test's calls; it
    // counts materials and not single columns. Two empty lists agree with each other, so the
    // larger tests check this at their end to show that something was compared. Each test has its
    // own fixture object, so it starts from 0.
    int figuras = 0;
};

// The list's speed rests on the session: each execution planned for its
// values, no JIT compilation of these short reads, and index reads costed as
// reads from memory (the kept rows are read in order by their index).
TEST_F(FigurasListaTest, TheModulesSessionPlansEachListForItsValuesWithoutCompilingIt)
{
    // The settings are read with abre and not with db.scalar, since it is the session used by the
    // module's Query that has to carry them. current_setting returns text, hence the comparison
    // with the string "1.1".
    const QList<Linha> r = abre(QStringLiteral("select current_setting('jit') jit, current_setting('plan_cache_mode') modo,"
                                               " current_setting('random_page_cost') acaso"), {});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.first().value(QStringLiteral("JIT")).toString(), QStringLiteral("off"));
    EXPECT_EQ(r.first().value(QStringLiteral("MODO")).toString(), QStringLiteral("force_custom_plan"));
    EXPECT_EQ(r.first().value(QStringLiteral("ACASO")).toString(), QStringLiteral("1.1"));
}

// ---------------------------------------------------------------------------

class FigurasListaAleatoriaTest : public FigurasListaTest {
protected:
    // Lays down fixed reference rows, then 48 materials with drawn figures, and last the periods.
    // The tests of this class name some of these materials by code and rely on their links,
    // families and orders, so a change to the rules here can empty a case there without making it
    // fail.
    void SetUp() override
    {
        FigurasListaTest::SetUp();
        // The rows are chosen to fall on both sides of each condition. Of the four purchase
        // orders, 3 is not sent and 4 is closed, so just 1 and 2 count as pending, in companies 1
        // and 2. Movement types 2 and 3 are consumption, while type 4 takes goods out of stock
        // without being consumption. Sales orders 1 and 2 are open and 3 is closed.
        db.exec(QStringLiteral(
            "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Um'), (2, 'Dois'), (3, 'Sem parâmetros');"
            "insert into korva_mat.unidade_medida values ('UN', 'Unidade');"
            "insert into korva_mat.marca values (1, 'Marca');"
            "insert into korva_mat.identificacao values (1, 'Compra', 1), (2, 'Produção', 0);"
            "insert into korva_mat.familia (codigo_familia, nome, lote_validade_compra) values (1, 'Embalagens', 1), (2, 'Químicos', 0);"
            "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Caixas'), (1, 2, 'Filmes'), (2, 1, 'Detergentes');"
            "insert into korva_mat.almoxarifado values (1, 'Central', 1, 1), (2, 'Filial', 2, 1);"
            "insert into korva_mat.tipo_movimentacao values (1, 'Entrada', 'E', 'E'), (2, 'Venda', 'V', 'S'),"
            " (3, 'Baixa', 'B', 'S'), (4, 'Transferência', 'T', 'S'), (5, 'Ajuste', 'A', 'E');"
            "insert into korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz) values"
            " (10, 'Matriz', '11', 'M1'), (11, 'Filial', '22', 'M1');"
            "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, data_emissao, codigo_fornecedor,"
            " codigo_empresa, enviada, data_baixa) values (2026, 1, localtimestamp, 10, 1, 1, null),"
            " (2026, 2, localtimestamp, 10, 2, 1, null), (2026, 3, localtimestamp, 10, 1, 0, null),"
            " (2026, 4, localtimestamp, 10, 1, 1, localtimestamp);"
            "insert into korva_ven.pedido values (1, 1, localtimestamp, 'A'), (2, 2, localtimestamp, 'A'), (3, 1, localtimestamp, 'F');"));

        // The seed is fixed, so a failing case comes back with the same draws on the next run,
        // though the dates move with the current day. The draws form one sequence: adding or
        // removing one changes the figures that come after it.
        std::mt19937 rng(20261215);
        const auto sorteia = [&](int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(rng); };
        // Noon of today stands in for the clock, so the hour of the run does not decide on which
        // day a movement falls.
        const QDateTime agora(QDate::currentDate(), QTime(12, 0));
        QStringList sql;
        // The cases hang on different divisors so that they mix. Multiples of 11 have an
        // identification that is not bought and multiples of 13 are not bought directly, so 7011,
        // 7013, 7022, 7026, 7033, 7039 and 7044 must be missing from the lists. Multiples of 3
        // belong to family 2, and multiples of 5 have no brand.
        for (int m = 1; m <= 48; ++m) {
            const int codigo = 7000 + m;
            const int perfil = m % 8; // 0 no movements, 1 entries only (no consumption), 2 no stock row, others mixed
            // The drawn amounts are eighths and quarters, such as 25 / 8 = 3.125, which binary
            // floating point holds exactly. Sums of them bring in no rounding of their own, which
            // lets the comparisons be as tight as 1e-9.
            sql << QStringLiteral("insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia,"
                                  " codigo_grupo, codigo_marca, codigo_identificacao, codigo_almoxarifado, forma_compra, tipo_material,"
                                  " peso_bruto, peso_liquido, preco_prazo, situacao, lead_time)"
                                  " values (%1, 'Material %1', 'UN', %2, %3, %4, %5, %6, '%7', 'M', %8, %9, %10, 'A', %11)")
                       .arg(codigo).arg(m % 3 == 0 ? 2 : 1).arg(m % 3 == 0 ? 1 : 1 + m % 2)
                       .arg(m % 5 == 0 ? QStringLiteral("null") : QStringLiteral("1"))
                       .arg(m % 11 == 0 ? 2 : 1).arg(1 + m % 2).arg(m % 13 == 0 ? QStringLiteral("AL") : QStringLiteral("DI"))
                       .arg(sorteia(0, 500) / 8.0).arg(sorteia(0, 400) / 8.0).arg(sorteia(0, 9999) / 4.0).arg(sorteia(0, 30));
            // The warehouse repeats the 1 + m % 2 of the material's own row, as the minimum is
            // looked up by material and warehouse together. Profile 2, which is 7002, 7010, 7018
            // and so on, gets no row and shows a null minimum.
            if (perfil != 2)
                sql << QStringLiteral("insert into korva_mat.estoque values (%1, %2, %3, null)")
                           .arg(codigo).arg(1 + m % 2).arg(sorteia(0, 400) / 4.0);
            // Multiples of 9 are linked to supplier 11 alone and the others to supplier 10.
            // Multiples of 4 get a further link to 11, so 7004 is in both suppliers' lists, and
            // 7036, a multiple of both, has two links to the same supplier.
            sql << QStringLiteral("insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor,"
                                  " codigo_material) values (nextval('korva_mat.sq_material_fornecedor'), %1, %2)")
                       .arg(m % 9 == 0 ? 11 : 10).arg(codigo);
            if (m % 4 == 0)
                sql << QStringLiteral("insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor,"
                                      " codigo_material) values (nextval('korva_mat.sq_material_fornecedor'), 11, %1)").arg(codigo);
            const int movimentos = perfil == 0 ? 0 : sorteia(1, 70);
            for (int k = 0; k < movimentos; ++k) {
                // Profile 1 receives entries alone, so its stock grows while its consumption stays
                // 0; this exercises a mean of zero in the coverage, the suggestion and the
                // projection.
                const int tipo = perfil == 1 ? 1 : sorteia(1, 5);
                // Mostly the last fourteen months, some a few days ahead (dated
                // after today: the stock of today reads the daily balances).
                const QDateTime quando = agora.addSecs(-qint64(sorteia(-5 * 86400, 420 * 86400)) - sorteia(0, 3));
                // The company is drawn from all three while the warehouse stays 1, whatever the
                // material's own warehouse is. Company 3 thus has movements but no parameters:
                // method A has figures to show for it and method B lists nothing.
                sql << QStringLiteral("insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado,"
                                      " codigo_material, codigo_tipo_movimentacao, data_saldo, quantidade) values (%1, 1, %2, %3, '%4', %5)")
                           .arg(sorteia(1, 3)).arg(codigo).arg(tipo).arg(quando.toString(Qt::ISODate)).arg(sorteia(0, 800) / 8.0);
            }
            // The received quantity is drawn apart from the ordered one and can exceed it. An item
            // with 20 ordered and 45 received must add nothing to the pending purchases, not take
            // 25 away.
            if (m % 3 == 1)
                sql << QStringLiteral("insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra,"
                                      " codigo_material, quantidade, quantidade_recebida) values"
                                      " (nextval('korva_mat.sq_item_compra'), 2026, %1, %2, %3, %4)")
                           .arg(sorteia(1, 4)).arg(codigo).arg(sorteia(1, 90)).arg(sorteia(0, 60));
            // The product takes the material's code, and multiples of 6 are sold in boxes of 12.
            // Sales count in boxes, so 30 ordered with 10 invoiced stand for 20 * 12 = 240 units
            // of the material.
            sql << QStringLiteral("insert into korva_ven.produto values (%1, 'P%1', 'Produto', %1, 'UN', %2, null)")
                       .arg(codigo).arg(m % 6 == 0 ? 12 : 1);
            if (m % 2 == 0)
                sql << QStringLiteral("insert into korva_ven.item_pedido values (%1, %2, %1, %3, %4)")
                           .arg(codigo).arg(sorteia(1, 3)).arg(sorteia(1, 30)).arg(sorteia(0, 20));
            // Each of these materials was blocked three days ago and has a later entry of one day
            // ago. That entry is 'D' for 7014, 7028 and 7042 and 'B' again for 7007, 7021 and
            // 7035, so the order of the entries matters and not merely that a block exists.
            if (m % 7 == 0)
                sql << QStringLiteral("insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data) values"
                                      " (%1, 'B', localtimestamp - interval '3 days'), (%1, '%2', localtimestamp - interval '1 day')")
                           .arg(codigo).arg(m % 14 == 0 ? QStringLiteral("D") : QStringLiteral("B"));
        }
        db.exec(sql.join(QStringLiteral(";\n")));
        // Company 3 is left out on purpose of this insert: it is the case of a company without
        // parameters that porRotinas handles at its start.
        db.exec(QStringLiteral("insert into korva_mat.parametro_materiais (codigo_empresa, periodo_consumo_inicial, periodo_consumo_final)"
                               " values (1, current_date - 90, current_date - 10), (2, current_date - 300, current_date)"));
    }
};

// Runs method A over companies, suppliers and dates, then method B over a series of periods, and
// last holds the routines against the movements themselves. The last part is needed because the
// first two would also agree if list and routines shared the same mistake.
TEST_F(FigurasListaAleatoriaTest, BothRoadsGiveTheSameFiguresForEveryCompanyAndPeriod)
{
    // Method A: this month's three months and those of half a year ago, for
    // each company and both suppliers.
    for (int empresa : {1, 2, 3})
        for (int fornecedor : {10, 11})
            for (const QDate& hoje : {QDate::currentDate(), QDate::currentDate().addMonths(-6)})
                confere(Metodo::A, parametros(fornecedor, empresa, hoje), "months before " + hoje.toString(Qt::ISODate).toStdString());

    // Method B over the company's period: closed, ending before the latest
    // movements, open at either end (the open end is now: the other end
    // after it is a reversed period), starting before any movement, ending
    // in the future; the company without parameters lists nothing.
    const std::pair<const char*, const char*> periodos[] = {
        {"current_date - 90", "current_date - 10"},
        {"current_date - 200 + interval '12:34:56'", "null"},
        {"null", "current_date - 30"},
        {"current_date - 900", "current_date + 30"},
        {"current_date - 45 + interval '08:00:00'", "current_date - 44 + interval '17:59:59'"},
    };
    for (const auto& [ini, fim] : periodos) {
        // The pair holds SQL expressions, put into the statement without quotes so that "null" and
        // "current_date - 90" are evaluated by the server. Just company 1 changes; company 2 keeps
        // its 300 days and is compared again each time, so one company's new period must not
        // disturb the other's rows.
        db.exec(QStringLiteral("update korva_mat.parametro_materiais set periodo_consumo_inicial = %1, periodo_consumo_final = %2"
                               " where codigo_empresa = 1")
                    .arg(QString::fromLatin1(ini), QString::fromLatin1(fim)));
        const std::string caso = std::string("period ") + ini + " to " + fim;
        for (int empresa : {1, 2, 3})
            for (int fornecedor : {10, 11})
                confere(Metodo::B, parametros(fornecedor, empresa), caso, QByteArray(fim) == "null" ? 1e-5 : 1e-9);
    }
    // Supplier 10 has 36 candidates and supplier 11 has 15, so with both roads in agreement method
    // A gives 51 rows per company and date, or 306 over three companies and two dates, before
    // method B adds its own.
    EXPECT_GT(figuras, 300); // the lists were not empty

    // The routines themselves against plain sums over the movements.
    const QString soma = QStringLiteral(
        "select count(*) from korva_mat.material m, (values (current_date - 90 + interval '06:00:00', current_date - 10 + interval '18:00:00'),"
        " (current_date - 400, current_date + 10), (current_date - 5, current_date - 50)) p(ini, fim)"
        " where abs(korva_mat.consumo_no_periodo(m.codigo_material, p.ini, p.fim) - (select coalesce(sum(c.quantidade), 0)"
        "   from korva_mat.conta_corrente_estoque c join korva_mat.tipo_movimentacao t using (codigo_tipo_movimentacao)"
        "   where c.codigo_material = m.codigo_material and t.classificacao in ('V', 'B') and c.data_saldo between p.ini and p.fim)) > 1e-9"
        "  or abs(korva_mat.estoque_atual(m.codigo_material, p.fim, 2) - (select coalesce(sum(case t.entrada_saida when 'E'"
        "   then c.quantidade else -c.quantidade end), 0) from korva_mat.conta_corrente_estoque c join korva_mat.tipo_movimentacao t"
        "   using (codigo_tipo_movimentacao) where c.codigo_material = m.codigo_material and c.codigo_empresa = 2"
        "   and c.data_saldo < date_trunc('day', p.fim) + interval '1 day')) > 1e-9"
        "  or abs(pkg_pedido.estoque_vendido(m.codigo_material, 1) - (select coalesce(sum((i.quantidade - i.quantidade_faturada)"
        "   * pr.quantidade_caixa), 0) from korva_ven.item_pedido i join korva_ven.produto pr using (sequencial_produto)"
        "   join korva_ven.pedido pe using (sequencial_pedido) where pr.codigo_material = m.codigo_material"
        "   and pe.codigo_empresa = 1 and pe.situacao = 'A' and i.quantidade > i.quantidade_faturada)) > 1e-9");
    // The query counts the pairs of material and period where a routine is off by more than 1e-9,
    // so 0 means full agreement. Consumption is summed over all companies, while stock is for
    // company 2 and sales for company 1. Stock takes in the whole last day: with an end at 18:00,
    // a movement at 20:00 still counts. The third period is reversed and must consume nothing.
    EXPECT_EQ(db.scalar(soma).toInt(), 0);
}

// The list keeps its rows between openings: each kind of write that changes
// a figure or a material's place in the list shows at the next opening.
// The list's statement keeps one plan for the session (planning it anew took
// about as long as reading a supplier's kept rows); a statement of the
// module that does not ask for it is still planned for its values.
TEST_F(FigurasListaAleatoriaTest, TheListKeepsOnePlanAndTheOthersArePlannedForTheirValues)
{
    // Each round runs three statements once: the two lists and the candidates. The counts expected
    // below are these three rounds, so the numbers have to change together.
    for (int vez = 0; vez < 3; ++vez) {
        for (Metodo metodo : {Metodo::A, Metodo::B}) EXPECT_FALSE(lista(metodo, parametros(10, 1)).isEmpty());
        abre(Candidatos, {{QStringLiteral("fornecedor"), 10}});
    }
    // pg_prepared_statements shows the statements of the session that asks, so this too must go
    // through abre. The text pattern picks the two lists and the candidates query; if the wording
    // of one changed, it would drop out and the size check would fail.
    const QList<Linha> planos = abre(QStringLiteral("select statement ~ 'LISTA_COMPRA_[AB]\\(' lista, generic_plans genericos,"
                                                    " custom_plans proprios from pg_prepared_statements"
                                                    " where statement ~ 'LISTA_COMPRA_[AB]\\(|mf.codigo_fornecedor = CAST'"),
                                     {});
    ASSERT_EQ(planos.size(), 3);
    for (const Linha& p : planos) {
        const bool daLista = p.value(QStringLiteral("LISTA")).toBool();
        SCOPED_TRACE(daLista);
        // A list run three times on its kept plan shows 3 generic and 0 custom plans, and the
        // candidates query shows the reverse. Checking both columns also proves that no round was
        // planned the other way.
        EXPECT_EQ(p.value(QStringLiteral("GENERICOS")).toInt(), daLista ? 3 : 0);
        EXPECT_EQ(p.value(QStringLiteral("PROPRIOS")).toInt(), daLista ? 0 : 3);
    }
}

TEST_F(FigurasListaAleatoriaTest, EachWriteBetweenOpeningsShowsInTheNextOne)
{
    // Both methods and the two companies with parameters are compared after each write, since a
    // write meant for one list can also upset the other. An entry in company 2, for instance, must
    // change that company's stock and leave company 1's alone.
    const auto confereTodas = [&](const std::string& caso) {
        for (int empresa : {1, 2})
            for (Metodo metodo : {Metodo::A, Metodo::B}) confere(metodo, parametros(10, empresa), caso);
    };
    // This first opening matters: it makes the rows that the steps below must then find out of
    // date. Without it the first step would merely test a list computed from nothing.
    confereTodas("first opening");
    // The steps add up, each working on what the earlier ones left, so their order counts. Taking
    // identification 1 off the purchases empties the lists, as it is the sole one bought, and the
    // next step must bring the rows back. 7009 starts with a link to supplier 11 alone, so the new
    // link to 10 really adds it to the list compared here.
    const std::pair<const char*, const char*> passos[] = {
        {"a sale in the period and the months",
         "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
         " codigo_tipo_movimentacao, data_saldo, quantidade) values (1, 1, 7003, 2, date_trunc('month', current_date) - interval '40 days', 55)"},
        {"an entry in another company", "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado,"
                                        " codigo_material, codigo_tipo_movimentacao, data_saldo, quantidade)"
                                        " values (2, 1, 7004, 1, localtimestamp - interval '2 days', 300)"},
        {"a stock minimum", "update korva_mat.estoque set estoque_minimo = estoque_minimo + 500 where codigo_material = 7004"},
        {"a stock row deleted", "delete from korva_mat.estoque where codigo_material = 7006"},
        {"a material no longer bought directly", "update korva_mat.material set forma_compra = 'AL' where codigo_material = 7005"},
        {"a material's name and family",
         "update korva_mat.material set nome = 'Outro nome', codigo_familia = 2, codigo_grupo = 1 where codigo_material = 7010"},
        {"a family's batch rule", "update korva_mat.familia set lote_validade_compra = 1 - lote_validade_compra"},
        {"an identification no longer bought", "update korva_mat.identificacao set compra = 0 where codigo_identificacao = 1"},
        {"the identification bought again", "update korva_mat.identificacao set compra = 1 where codigo_identificacao = 1"},
        {"a material blocked", "insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data) values (7010, 'B', localtimestamp)"},
        {"a purchase item not received", "update korva_mat.item_compra set quantidade_recebida = 0"},
        {"an order closed", "update korva_mat.ordem_compra set data_baixa = localtimestamp where numero_ordem_compra = 1"},
        {"an order of the other company", "update korva_mat.ordem_compra set codigo_empresa = 1 where numero_ordem_compra = 2"},
        {"a product's box", "update korva_ven.produto set quantidade_caixa = 3 where codigo_material in (7002, 7004)"},
        {"sales items not invoiced", "update korva_ven.item_pedido set quantidade_faturada = 0"},
        {"a sales order closed", "update korva_ven.pedido set situacao = 'F' where sequencial_pedido = 1"},
        // Rows are kept per supplier link: a link made or undone moves a
        // material into or out of a supplier's list.
        {"a material linked to the supplier",
         "insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material)"
         " values (nextval('korva_mat.sq_material_fornecedor'), 10, 7009)"},
        {"a material's link undone", "delete from korva_mat.material_fornecedor where codigo_fornecedor = 10 and codigo_material = 7001"},
        {"a new material", "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
                           " codigo_identificacao, codigo_almoxarifado) values (7100, 'Novo', 'UN', 1, 1, 1, 1);"
                           "insert into korva_mat.estoque values (7100, 1, 40, null);"
                           "insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material)"
                           " values (nextval('korva_mat.sq_material_fornecedor'), 10, 7100)"},
    };
    // The name of the step goes into the failure messages, which is how a wrong figure is traced
    // to the write that caused it.
    for (const auto& [passo, sql] : passos) {
        db.exec(QString::fromLatin1(sql));
        confereTodas(passo);
    }
}

// An opening whose transaction stays open holds the kept rows until it ends:
// another session's opening meanwhile computes its own list, with every
// committed write in it, and a rolled-back opening leaves no rows of its
// writes behind.
TEST_F(FigurasListaAleatoriaTest, OpeningsOfOpenTransactionsLeaveTheOthersRight)
{
    // %1 is the quantity sold. The sales below use 1, 123 and 4567, far enough apart for a wrong
    // total to show which of them is missing or left over.
    const QString venda = QStringLiteral(
        "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
        " codigo_tipo_movimentacao, data_saldo, quantidade) values (1, 1, 7003, 2, localtimestamp - interval '20 days', %1)");
    for (Metodo metodo : {Metodo::A, Metodo::B}) confere(metodo, parametros(10, 1), "first opening");

    // A write for the other session's opening to bring in: it then holds the
    // rows (and the lock on them) until it ends.
    db.exec(venda.arg(1));
    // A second session of the same database. It opens the list in a transaction left open, and the
    // call is made for its effect on the kept rows; the count it returns is not used.
    auto outra = db.connect();
    outra->StartTransaction();
    outra->scalar(QStringLiteral("select count(*) from korva_mat.lista_compra_b(10, 0, 0, 0, 0, 1)"));
    // Only this database's locks: the other tests' databases share the server.
    ASSERT_EQ(db.scalar(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and granted"
                                       " and pid <> pg_backend_pid()"
                                       " and database = (select oid from pg_database where datname = current_database())"))
                  .toInt(),
              1);
    // This sale is committed after the other session's opening, so the rows that session holds do
    // not include it. The list opened here must show the 123 all the same, and without waiting, as
    // the other transaction ends just further down in this same thread.
    db.exec(venda.arg(123));
    for (Metodo metodo : {Metodo::A, Metodo::B}) confere(metodo, parametros(10, 1), "while another session holds the rows");
    // Once the lock is gone the next opening can bring the kept rows up to date. It must take in
    // the 123, which the rows just committed do not have.
    outra->Commit();
    for (Metodo metodo : {Metodo::A, Metodo::B}) confere(metodo, parametros(10, 1), "after it ended");

    // The openings inside the transaction may store rows that already count the sale of 4567. The
    // rollback has to undo those rows along with the sale, or the openings after it would show a
    // sale that no longer exists.
    db.connection().StartTransaction();
    db.exec(venda.arg(4567));
    for (Metodo metodo : {Metodo::A, Metodo::B}) confere(metodo, parametros(10, 1), "inside the transaction");
    db.connection().Rollback();
    for (Metodo metodo : {Metodo::A, Metodo::B}) confere(metodo, parametros(10, 1), "after the rollback");
}

// Rows of the kept series (daily balances, running, current and monthly
// consumption, the totals before each period) that a rebuild of every
// material from its movements would not give, or would give and are missing.
int difereDaReconstrucao(korva::test::TestDatabase& db)
{
    // Works by copy, rebuild and comparison: the present series go into temporary tables k_...,
    // the series are rebuilt from the movements, and the rows that differ are counted. The result
    // is 0 when the kept series are right.
    const char* tabelas[] = {"saldo_diario", "consumo_acumulado", "saldo_atual", "consumo_atual", "consumo_antes_periodo"};
    QStringList guarda, compara;
    for (const char* t : tabelas) {
        guarda << QStringLiteral("create temp table k_%1 as select * from korva_mat.%1").arg(QLatin1String(t));
        // EXCEPT is taken in both directions, since one direction alone would miss rows that exist
        // just on the other side. A row whose quantity differs counts as 2: once as kept and once
        // as rebuilt.
        compara << QStringLiteral("(select count(*) from ((select * from k_%1 except select * from korva_mat.%1)"
                                  " union all (select * from korva_mat.%1 except select * from k_%1)) x)")
                       .arg(QLatin1String(t));
    }
    // The monthly series is compared by its named columns and not with select *, so whatever else
    // that table holds has no part in the result. The same three columns, in the same order, must
    // be used in the copy and in both halves of the comparison.
    guarda << QStringLiteral("create temp table k_consumo_mensal as select codigo_material, mes, quantidade from korva_mat.consumo_mensal");
    compara << QStringLiteral("(select count(*) from ((select * from k_consumo_mensal except select codigo_material, mes, quantidade"
                              " from korva_mat.consumo_mensal) union all (select codigo_material, mes, quantidade from korva_mat.consumo_mensal"
                              " except select * from k_consumo_mensal)) x)");
    // Copy, rebuild and comparison share one transaction so that the rollback can undo the
    // rebuild. If it stayed, each check would repair the series, and an error made by the postings
    // could no longer build up from one check to the next.
    db.connection().StartTransaction();
    // The table saldo_diario_tocados names what is to be rebuilt. Crossing the materials with the
    // companies puts in each pair, even those without a movement, so rows kept for a pair that
    // should have none are found too.
    db.exec(guarda.join(QStringLiteral(";\n")) + QStringLiteral(
        ";\ncreate temp table saldo_diario_tocados (codigo_material bigint, codigo_empresa bigint) on commit drop;"
        "insert into saldo_diario_tocados select codigo_material, codigo_empresa from korva_mat.material, korva_fis.empresa;"
        "select korva_mat.reconstroi_saldos()"));
    const int diferentes = db.scalar(QStringLiteral("select ") + compara.join(QStringLiteral(" + "))).toInt();
    // The k_ tables go with the rollback as well, which frees their names for the next call in the
    // same session.
    db.connection().Rollback();
    return diferentes;
}

// Each posting brings the kept series up to date instead of rebuilding them:
// after any mix of inserts, updates and deletes, dated today or back-dated,
// in several companies, one at a time or many in one statement, the series are
// what a rebuild gives and the list shows them at its next opening.
TEST_F(FigurasListaAleatoriaTest, PostingsKeepTheSeriesAsARebuildWouldAndTheListShowsThem)
{
    // The starting point is checked first, so that a later difference can be laid to the steps and
    // not to the loading of the data.
    ASSERT_EQ(difereDaReconstrucao(db), 0) << "as loaded, one movement at a time";
    std::mt19937 rng(20261216);
    const auto sorteia = [&](int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(rng); };
    const QString movimento = QStringLiteral(
        "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
        " codigo_tipo_movimentacao, data_saldo, quantidade) values (%1, 1, %2, %3, localtimestamp(0) - interval '%4 seconds', %5)");
    // Picks a movement by its position in id order and not by its id, since deletions leave gaps.
    // The position has to be below the number of rows.
    const QString algum = QStringLiteral("(select id_conta_corrente_estoque from korva_mat.conta_corrente_estoque"
                                         " order by id_conta_corrente_estoque offset %1 limit 1)");
    for (int passo = 1; passo <= 80; ++passo) {
        const int material = 7000 + sorteia(1, 48);
        // Today (seconds ago), within the last days, or up to fourteen months back.
        const int atras = std::array{sorteia(0, 3600), sorteia(0, 5 * 86400), sorteia(0, 420 * 86400)}[sorteia(0, 2)];
        // Counted anew at each step, because the steps insert and delete rows and the draws from 0
        // to total - 1 must stay within the table. They need at least one movement to be left.
        const int total = db.scalar(QStringLiteral("select count(*) from korva_mat.conta_corrente_estoque")).toInt();
        // Two of the six values insert a single movement, so insertions are twice as frequent as
        // any other kind of step.
        switch (sorteia(0, 5)) {
        case 0:
        case 1:
            db.exec(movimento.arg(sorteia(1, 3)).arg(material).arg(sorteia(1, 5)).arg(atras).arg(sorteia(0, 800) / 8.0));
            break;
        case 2:
            db.exec(QStringLiteral("delete from korva_mat.conta_corrente_estoque where id_conta_corrente_estoque = %1")
                        .arg(algum.arg(sorteia(0, total - 1))));
            break;
        // The shift in days is a draw of 0 or 1 times a draw of up to 40, so in about half the
        // updates the date stays and just the other values change. The new company or type may
        // also happen to equal the old one.
        case 3:
            // Quantity, day, type or company changed: the row's reverse plus its new values.
            db.exec(QStringLiteral("update korva_mat.conta_corrente_estoque set quantidade = %1, data_saldo = data_saldo - interval '%2 days',"
                                   " codigo_tipo_movimentacao = %3, codigo_empresa = %4 where id_conta_corrente_estoque = %5")
                        .arg(sorteia(0, 800) / 8.0).arg(sorteia(0, 1) * sorteia(0, 40)).arg(sorteia(1, 5)).arg(sorteia(1, 3))
                        .arg(algum.arg(sorteia(0, total - 1))));
            break;
        // The remainder picks about a third of the material's rows, so some days lose all their
        // movements while others keep part of them. In the statement the space in "% 3" matters:
        // without it QString::arg would take it for a placeholder.
        case 4:
            // Several rows of a material in one statement, some days leaving
            // their last movement.
            db.exec(QStringLiteral("update korva_mat.conta_corrente_estoque set data_saldo = data_saldo + interval '1 day'"
                                   " where codigo_material = %1 and id_conta_corrente_estoque % 3 = %2")
                        .arg(material).arg(sorteia(0, 2)));
            break;
        default:
            // The bulk insert can happen at steps 5, 25, 45 and 65, if this branch is drawn there.
            // Its 400 rows go round the 48 materials, eight or nine each, and reach back 400 * 37
            // hours, about 616 days. At the other steps the branch deletes a material's latest
            // days, which may match no row.
            if (passo % 20 == 5) {
                // A bulk statement: its materials are rebuilt in one pass.
                db.exec(QStringLiteral("insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
                                       " codigo_tipo_movimentacao, data_saldo, quantidade)"
                                       " select 1 + k % 3, 1, 7001 + k % 48, 1 + k % 5, localtimestamp(0) - k * interval '37 hours', k % 11"
                                       " from generate_series(1, 400) k"));
            } else {
                db.exec(QStringLiteral("delete from korva_mat.conta_corrente_estoque where codigo_material = %1"
                                       " and data_saldo >= localtimestamp - interval '%2 days'").arg(material).arg(sorteia(1, 60)));
            }
        }
        // Checking at each tenth step keeps the test short and lets ten changes pile up between
        // checks. The assertion stops the test at the first difference, as later steps would build
        // on series already wrong. The lists are compared afterwards on the kept rows, since the
        // check has rolled its rebuild back.
        if (passo % 10 == 0) {
            ASSERT_EQ(difereDaReconstrucao(db), 0) << "step " << passo;
            for (int empresa : {1, 2})
                for (Metodo metodo : {Metodo::A, Metodo::B}) confere(metodo, parametros(10, empresa), "step " + std::to_string(passo));
        }
    }
    EXPECT_GT(figuras, 100);
}

// Postings wait for each other only on the same material: one session's open
// posting does not hold another material's (even one that shared its lock
// before), and a second posting of the same material waits for it and then
// keeps the series right.
TEST_F(FigurasListaAleatoriaTest, PostingsOfTwoSessionsWaitOnlyForTheSameMaterial)
{
    // 7003 and 7259 once shared a lock (their codes are 256 apart).
    db.exec(QStringLiteral("insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
                           " codigo_identificacao, codigo_almoxarifado) values (7259, 'Vizinho', 'UN', 1, 1, 1, 1)"));
    // %1 is the material, %2 the date as an SQL expression and %3 the quantity; the type is fixed
    // at 2, a sale, so both stock and consumption are touched.
    const QString movimento = QStringLiteral(
        "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
        " codigo_tipo_movimentacao, data_saldo, quantidade) values (1, 1, %1, 2, %2, %3)");
    // The posting for 7003 stays uncommitted until further down, and with it whatever locks it
    // took. It is dated 200 days back, so the balances of later days depend on it too.
    db.connection().StartTransaction();
    db.exec(movimento.arg(7003).arg(QStringLiteral("localtimestamp(0) - interval '200 days'")).arg(7));

    auto outra = db.connect();
    // A wait longer than three seconds becomes an error, so an unwanted wait shows as a failed
    // expectation. Without the limit this thread would hang, as the commit that ends the wait
    // comes later in the same thread.
    outra->execScript(QStringLiteral("set lock_timeout = '3s'"));
    EXPECT_NO_THROW(outra->execScript(movimento.arg(7259).arg(QStringLiteral("localtimestamp(0)")).arg(5)))
        << "another material does not wait";
    EXPECT_NO_THROW(outra->execScript(movimento.arg(7004).arg(QStringLiteral("localtimestamp(0) - interval '300 days'")).arg(5)));

    // The same material, from another session: it waits for the open posting.
    QProcess psql;
    // The error output joins the normal output, so that the message printed if the exit code is
    // wrong holds what the server answered.
    psql.setProcessChannelMode(QProcess::MergedChannels);
    // The posting runs in a process of its own because it is meant to block, and this thread must
    // stay free to commit and release it. It needs psql on the path. -X leaves out the user's
    // start-up file, which could change the behaviour, and ON_ERROR_STOP makes a failing statement
    // show in the exit code.
    psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                        QStringLiteral("-c"), movimento.arg(7003).arg(QStringLiteral("localtimestamp(0)")).arg(11),
                                        db.conninfo()});
    ASSERT_TRUE(psql.waitForStarted());
    // Still running after a second and a half is taken as waiting, since a single insert would
    // otherwise be done by then. The commit below must come after this check, or there would be
    // nothing to wait for.
    EXPECT_FALSE(psql.waitForFinished(1500)) << "the same material waits";
    db.connection().Commit();
    // With the lock released the second posting goes through. It must then work from the balances
    // the first one committed; had it used those read before the wait, the 7 units would be lost
    // from the series and the rebuild below would differ.
    ASSERT_TRUE(psql.waitForFinished(30000));
    EXPECT_EQ(psql.exitCode(), 0) << psql.readAll().toStdString();
    EXPECT_EQ(difereDaReconstrucao(db), 0);
    for (Metodo metodo : {Metodo::A, Metodo::B}) confere(metodo, parametros(10, 1), "after both sessions");
}

// ---------------------------------------------------------------------------

class FigurasListaDemoTest : public FigurasListaTest {
protected:
    FigurasListaDemoTest() : FigurasListaTest(korva::test::Modelo::Demo) {}

    void SetUp() override
    {
        FigurasListaTest::SetUp();
        // A platform::Error from the loading becomes a fatal failure that carries its message. A
        // fatal failure in SetUp keeps the test body from running, so no lists are compared on
        // half-loaded data.
        try {
            db.loadDemo();
        } catch (const korva::platform::Error& e) {
            FAIL() << e.what();
        }
    }
};

TEST_F(FigurasListaDemoTest, BothRoadsGiveTheSameFiguresForEverySupplier)
{
    // The suppliers are taken from the links and not from the supplier table, since one without a
    // link would have an empty list on both roads and prove nothing.
    const QList<Linha> fornecedores = abre(QStringLiteral("select distinct codigo_fornecedor from korva_mat.material_fornecedor"), {});
    ASSERT_FALSE(fornecedores.isEmpty());
    const QList<Linha> empresas = abre(QStringLiteral("select codigo_empresa from korva_fis.empresa"), {});
    // The whole product of suppliers, companies and methods is run, so a new supplier or company
    // in the demo data is covered without a change here. A company without parameters gives an
    // empty list in method B on both roads.
    for (const Linha& f : fornecedores)
        for (const Linha& e : empresas)
            for (Metodo metodo : {Metodo::A, Metodo::B})
                confere(metodo, parametros(f.value(QStringLiteral("CODIGO_FORNECEDOR")).toInt(),
                                           e.value(QStringLiteral("CODIGO_EMPRESA")).toInt()),
                        "demo supplier " + f.value(QStringLiteral("CODIGO_FORNECEDOR")).toString().toStdString());
    EXPECT_GT(figuras, 0);
}

} // namespace
