// The two suggestion methods on a hand-computed catalogue: stock, minimum,
// pending purchases, consumption and the suggestion of each material, the
// list's filters and the exclusion of the open order's materials.
#include "purchasing/SugestaoCompra.h"

#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/ModuleFixture.h"

#include <QDateTime>
#include <QMap>
#include <atomic>
#include <cmath>
#include <thread>

using namespace korva::purchasing;
using korva::platform::db::Query;

namespace {

// One row of the list, keyed by upper-case column name. A null reads as 0 through num, and so does
// a column name that is not in the row, so a test that must tell "no value" from zero has to ask
// nulo as well.
struct Linha {
    QVariantMap campos;
    double num(const char* nome) const { return campos.value(QString::fromLatin1(nome)).toDouble(); }
    bool nulo(const char* nome) const { return campos.value(QString::fromLatin1(nome)).isNull(); }
};

QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

// Common catalogue: one company, suppliers 10 and 11 of the same head office,
// 12 elsewhere; movement types; a unit, brand, family with two groups.
const char* const Catalogo =
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Teste'), (2, 'Sem Parâmetros');"
    "insert into korva_mat.unidade_medida values ('UN', 'Unidade'), ('CX', 'Caixa');"
    "insert into korva_mat.marca values (1, 'Marca Um'), (2, 'Marca Dois');"
    "insert into korva_mat.identificacao values (1, 'Compra', 1), (2, 'Produção', 0);"
    "insert into korva_mat.familia (codigo_familia, nome) values (1, 'Embalagens'), (2, 'Químicos');"
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Caixas'), (1, 2, 'Filmes'), (2, 1, 'Detergentes');"
    "insert into korva_mat.almoxarifado values (1, 'Central', 1, 1), (2, 'Expedição', 1, 1);"
    "insert into korva_mat.tipo_movimentacao values (1, 'Entrada por compra', 'E', 'E'), (2, 'Venda', 'V', 'S'),"
    " (3, 'Baixa para consumo', 'B', 'S'), (4, 'Transferência', 'T', 'S'), (5, 'Ajuste', 'A', 'E');"
    "insert into korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz) values"
    " (10, 'Embalagens Matriz', '11', 'M1'), (11, 'Embalagens Filial', '22', 'M1'), (12, 'Outro', '33', 'M3');"
    "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, data_emissao, codigo_fornecedor,"
    " codigo_empresa, enviada, data_baixa) values"
    " (2026, 1, localtimestamp, 10, 1, 1, null),"      // open and sent: pending
    " (2026, 2, localtimestamp, 10, 1, 1, localtimestamp)," // closed
    " (2026, 3, localtimestamp, 10, 1, 0, null),"      // not sent
    " (2026, 4, localtimestamp, 10, 2, 1, null);";     // other company

// Base of the database tests. The helpers insert rows straight into the tables, and lista runs the
// query under test and hands back its rows by material code. Derived fixtures add their own
// movements and orders in SetUp after calling this one, because their rows refer to the suppliers,
// types and orders of the catalogue.
class SugestaoCompraTest : public korva::test::ModuleFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before db is used on the next line.
        ModuleFixture::SetUp();
        db.exec(QString::fromUtf8(Catalogo));
    }

    // material code, family, group, brand, identification, purchase form, minimum (null = no stock row)
    void material(int codigo, int familia = 1, int grupo = 1, const char* marca = "1", int identificacao = 1,
                  const char* forma = "DI", const char* minimo = "null")
    {
        // The two %1 markers both take the material code, so material 1001 is named 'Material
        // 1001'. The brand is pasted as text, which lets a caller pass "null" and get an SQL null
        // instead of a number.
        db.exec(QStringLiteral("insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia,"
                               " codigo_grupo, codigo_marca, codigo_identificacao, codigo_almoxarifado, forma_compra)"
                               " values (%1, 'Material %1', 'UN', %2, %3, %4, %5, 1, '%6');")
                    .arg(codigo).arg(familia).arg(grupo).arg(QString::fromLatin1(marca)).arg(identificacao)
                    .arg(QString::fromLatin1(forma)));
        // Wrapping the argument in QByteArray compares the characters; a bare == between two const
        // char* would compare addresses. With "null" no stock row is written at all, which is how
        // a material without a minimum is made.
        if (QByteArray(minimo) != "null")
            db.exec(QStringLiteral("insert into korva_mat.estoque values (%1, 1, %2, null);").arg(codigo).arg(QString::fromLatin1(minimo)));
    }
    // The key comes from the sequence, so the same pair can be linked twice. Tests use this to
    // check that repeated links neither list a material twice nor multiply its figures.
    void vinculo(int material, int fornecedor)
    {
        db.exec(QStringLiteral("insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor,"
                               " codigo_material) values (nextval('korva_mat.sq_material_fornecedor'), %1, %2);")
                    .arg(fornecedor).arg(material));
    }
    // The quantity is given as a positive number for entries and exits alike; the direction comes
    // from the movement type (1 and 5 enter, 2, 3 and 4 leave). The warehouse is fixed at 1, and
    // the date carries no time, so the movement falls at midnight.
    void movimento(int material, int tipo, const QDate& dia, double quantidade, int empresa = 1)
    {
        db.exec(QStringLiteral("insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado,"
                               " codigo_material, codigo_tipo_movimentacao, data_saldo, quantidade) values (%1, 1, %2, %3, '%4', %5);")
                    .arg(empresa).arg(material).arg(tipo).arg(iso(dia)).arg(quantidade));
    }
    // The order must already exist for the given year and number. The default year matches the
    // four orders of the catalogue, so numeroOrdem alone picks the case: 1 is pending, 2 closed, 3
    // not sent, 4 of the other company.
    void itemCompra(int material, int numeroOrdem, double quantidade, double recebida, int ano = 2026)
    {
        db.exec(QStringLiteral("insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra,"
                               " codigo_material, quantidade, quantidade_recebida) values"
                               " (nextval('korva_mat.sq_item_compra'), %1, %2, %3, %4, %5);")
                    .arg(ano).arg(numeroOrdem).arg(material).arg(quantidade).arg(recebida));
    }

    // Runs the list as a caller would: build the text, bind the parameters, open, read to the end.
    // The result is a QMap, so keys() comes out in ascending code order whatever order the query
    // returned; a test of the ORDER BY has to read the query itself.
    QMap<qint64, Linha> lista(Metodo metodo, const OpcoesLista& opcoes = {}, ParametrosLista p = defaults())
    {
        Query q;
        // The text is set before AplicaParametros, since the parameters to be filled are those
        // that the text names.
        q.SQL().SetText(MontaSqlMaterial(metodo, opcoes));
        AplicaParametros(q, metodo, p);
        q.Open();
        QMap<qint64, Linha> linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            const qint64 codigo = q.FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsInteger();
            // This check records a failure and goes on; the later row then replaces the earlier
            // one in the map. Without it a join that doubled a material would go unnoticed,
            // because the map keeps one row per code.
            EXPECT_FALSE(linhas.contains(codigo)) << "material " << codigo << " listed twice";
            Linha l;
            // Names are folded to upper case because num and nulo look them up in that form,
            // whatever case the database reports.
            for (int i = 0; i < q.FieldCount(); ++i) l.campos.insert(q.Fields(i).FieldName().toUpper(), q.Fields(i).Value());
            linhas.insert(codigo, l);
        }
        return linhas;
    }
    // Supplier 10 and company 1, with the consumption months counted back from today. The brand,
    // family, group and head-office settings stay at the structure's own defaults, which the tests
    // rely on to mean no filter.
    static ParametrosLista defaults()
    {
        ParametrosLista p;
        p.codigoFornecedor = 10;
        p.empresa = 1;
        p.meses = CalculaMesesConsumo(QDate::currentDate());
        return p;
    }
};

// ---------------------------------------------------------------------------
// Row computations

TEST(SugestaoCompraCalculo, MetodoAIsTwiceTheAverageLessStockNeverNegative)
{
    // Twice the average less the stock: 2 * 10 - 15 = 5. With a stock of 25 the result would be -5
    // and is held at 0, and with 20 it is exactly 0.
    EXPECT_DOUBLE_EQ(SugestaoMetodoA(10, 15), 5);
    EXPECT_DOUBLE_EQ(GiroMetodoA(10), 20);
    EXPECT_DOUBLE_EQ(SugestaoMetodoA(10, 25), 0);
    EXPECT_DOUBLE_EQ(SugestaoMetodoA(10, 20), 0);
    EXPECT_DOUBLE_EQ(SugestaoMetodoA(2.5, 1.25), 3.75); // not rounded
}

TEST(SugestaoCompraCalculo, MetodoBRoundsTheShortfallToTensFromFiveUnits)
{
    // The minimum is optional because a missing reorder point is a case of its own and not a
    // minimum of 0.
    struct Caso { double estoque; std::optional<double> minimo; double pendente; double sugestao; };
    // With b = stock - minimum + pending, the first row gives 12 - 40 + 5 = -23, and 23 to the
    // nearest ten is 20. The rows 4.5 and 5 stand on either side of the change from units to tens:
    // 4.5 suggests 5, while 5 suggests 10.
    const Caso casos[] = {
        {12, 40, 5, 20},      // b = -23
        {0, 25, 0, 30},       // b = -25: half rounds away from zero
        {0, 3, 0, 3},         // below 5 units: the units
        {0, 0.4, 0, 0},       // rounds to 0 units
        {0, 4.5, 0, 5},       // -4.5: 5 units, and 0 tens
        {0, 5, 0, 10},        // -5 rounds to -10
        {12.3, 40, 5.2, 20},  // -22.5 in binary noise still rounds as the database does
        {10, 5, 0, 0},        // b >= 0
        {0, 0, 0, 0},
        {0, std::nullopt, 3, 0}, // no reorder point
    };
    // The -1 printed for a missing minimum serves the failure message alone; the function receives
    // the empty optional.
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(SugestaoMetodoB(c.estoque, c.minimo, c.pendente), c.sugestao)
            << c.estoque << " " << c.minimo.value_or(-1) << " " << c.pendente;
}

TEST(SugestaoCompraCalculo, PeriodAverageCoverageAndWeeks)
{
    const QDate ini(2025, 3, 1), fim(2025, 3, 31);
    EXPECT_TRUE(PeriodoConsumoValido(ini, fim));
    EXPECT_FALSE(PeriodoConsumoValido(fim, ini));
    // Equal dates are refused too, since the length of the period is the difference between them
    // and would be 0 days.
    EXPECT_FALSE(PeriodoConsumoValido(ini, ini));
    EXPECT_FALSE(PeriodoConsumoValido(QDate(), fim));
    // From 1 to 31 March is 30 days, the difference and not the 31 calendar days touched, so 300 /
    // 30 = 10. The next two lines have no days or negative days and must give 0 instead of
    // dividing.
    EXPECT_DOUBLE_EQ(MediaConsumoDiaria(300, ini, fim), 10);
    EXPECT_DOUBLE_EQ(MediaConsumoDiaria(300, ini, ini), 0);
    EXPECT_DOUBLE_EQ(MediaConsumoDiaria(300, fim, ini), 0);
    EXPECT_DOUBLE_EQ(Cobertura(636, 10), 63.6);
    // Without consumption the coverage is the balance itself, as if the divisor were 1; with an
    // average of 10 the same 636 lasts 63.6 days.
    EXPECT_DOUBLE_EQ(Cobertura(636, 0), 636);
    // A week takes seven days of average consumption: 636 - 7 * 10 * 1 = 566, and after eight
    // weeks 636 - 560 = 76.
    EXPECT_DOUBLE_EQ(ProjecaoSemana(636, 10, 1), 566);
    EXPECT_DOUBLE_EQ(ProjecaoSemana(636, 10, 8), 76);
}

TEST(SugestaoCompraCalculo, ConsumptionMonthsWrapAcrossTheYear)
{
    struct Caso { QDate hoje; int m1, a1, m2, a2, m3, a3; };
    // The expected months are the three whole ones before today, oldest first; the current month
    // is left out. January takes all three from the previous year, February and March split them
    // between two years, and 31 March shows that a day the previous month lacks does no harm.
    const Caso casos[] = {
        {QDate(2027, 1, 15), 10, 2026, 11, 2026, 12, 2026},
        {QDate(2027, 2, 1), 11, 2026, 12, 2026, 1, 2027},
        {QDate(2027, 3, 31), 12, 2026, 1, 2027, 2, 2027},
        {QDate(2026, 12, 15), 9, 2026, 10, 2026, 11, 2026},
    };
    for (const Caso& c : casos) {
        const MesesConsumo m = CalculaMesesConsumo(c.hoje);
        EXPECT_EQ((QList<int>{m.mes1, m.ano1, m.mes2, m.ano2, m.mes3, m.ano3}),
                  (QList<int>{c.m1, c.a1, c.m2, c.a2, c.m3, c.a3})) << c.hoje.toString().toStdString();
        // The dates derived from the months must be first days, since the ranges of method A and
        // the fixture below are built from them.
        EXPECT_EQ(m.primeiraData(), QDate(c.a1, c.m1, 1));
        EXPECT_EQ(m.terceiraData(), QDate(c.a3, c.m3, 1));
    }
}

TEST(SugestaoCompraCalculo, MethodChoiceAndRunTimeLines)
{
    // The names are matched exactly, including case. Anything else gives an empty optional, so a
    // caller has to handle the absence of a method.
    EXPECT_EQ(MetodoSugestao(QStringLiteral("METODO_A")), Metodo::A);
    EXPECT_EQ(MetodoSugestao(QStringLiteral("METODO_B")), Metodo::B);
    EXPECT_FALSE(MetodoSugestao(QStringLiteral("metodo_a")).has_value());
    EXPECT_FALSE(MetodoSugestao(QString()).has_value());
    EXPECT_EQ(CaptionMinimo(Metodo::A), QStringLiteral("Estoque Mínimo"));
    EXPECT_EQ(CaptionMinimo(Metodo::B), QStringLiteral("Ponto Reposição"));

    // The text of method A ends in a condition that is always true, so further ones can be joined
    // with AND. It also ends in a "--" comment, which runs to the end of the line: whatever is
    // appended must start on a new line or it would become part of that comment.
    EXPECT_TRUE(QString::fromUtf8(SqlMaterialA).endsWith(QStringLiteral("WHERE 0 = 0  -- /* sql mudado em tempo de execução */")));
    // Method B closes a derived table named X, which is what lets the appended WHERE and ORDER BY
    // name computed columns such as X.ESTOQUE_ATUAL.
    EXPECT_TRUE(QString::fromUtf8(SqlMaterialB).trimmed().endsWith(QStringLiteral(") X")));
    // Method B: the below-minimum line opens the WHERE unless the exclusion did.
    const QString b = MontaSqlMaterial(Metodo::B, {true, true, true});
    // The three options are, in order, below minimum, exclusion of the open order's materials, and
    // sorting. With the first two on, the exclusion opens the WHERE and the below-minimum line
    // follows with AND.
    EXPECT_TRUE(b.contains(QStringLiteral("\n WHERE X.Codigo_Material Not In ( select numero from korva.clausula_in where chave = 1 )\n"
                                          " AND X.ESTOQUE_ATUAL <= X.ESTOQUE_MINIMO \n"
                                          " ORDER BY X.Codigo_Familia, X.Codigo_Grupo, X.Codigo_Material ")));
    // With the exclusion off, the same below-minimum line has to bring the WHERE itself. A change
    // to one of these fragments must keep both combinations valid.
    EXPECT_TRUE(MontaSqlMaterial(Metodo::B, {true, false, false}).endsWith(QStringLiteral("\n WHERE X.ESTOQUE_ATUAL <= X.ESTOQUE_MINIMO ")));
    EXPECT_FALSE(MontaSqlMaterial(Metodo::A, {false, false, false}).contains(QStringLiteral("ORDER BY")));
}

// ---------------------------------------------------------------------------
// Method A on the database

class MetodoATest : public SugestaoCompraTest {
protected:
    void SetUp() override
    {
        // The catalogue must be in place first. Everything after it is dated relative to today
        // because method A looks at the three months before the current one; fixed dates would
        // drop out of that window as time passes.
        SugestaoCompraTest::SetUp();
        const MesesConsumo m = CalculaMesesConsumo(QDate::currentDate());
        const QDate d1 = m.primeiraData(), d2 = m.segundaData(), d3 = m.terceiraData();
        // The two edges of the window: one month before its first day, and the last day of the
        // third month, reached by going to the next month's first day and back by one.
        const QDate antes = d1.addMonths(-1), ultimoDia = d3.addMonths(1).addDays(-1);
        const QDate hoje = QDate::currentDate();

        // 1001: average 10 (12 + 8 + 10 over the three months), stock 15, minimum 20,
        // linked to both suppliers of the head office.
        material(1001, 1, 1, "1", 1, "DI", "20");
        vinculo(1001, 10);
        vinculo(1001, 11);
        vinculo(1001, 10); // a second link to the same supplier
        // The stock of company 1 adds up to 145 - 100 - 12 - 8 - 10 - 7 + 7 + 5 - 5 = 15. Changing
        // one quantity here changes the expected stock, and often the suggestion, in the tests
        // below.
        movimento(1001, 1, antes, 145);
        movimento(1001, 3, antes, 100);    // before the months: not averaged
        // This sale and the next two movements are the consumption of the window: (12 + 8 + 10) /
        // 3 = 10, so the suggestion is 2 * 10 - 15 = 5.
        movimento(1001, 2, d1, 12);
        movimento(1001, 3, d2.addDays(14), 8);
        movimento(1001, 2, ultimoDia, 10); // the last day of the third month counts
        movimento(1001, 4, d2, 7);         // transfer: not consumption
        movimento(1001, 5, d2, 7);
        movimento(1001, 1, hoje, 5);       // this month: stock only
        movimento(1001, 2, hoje, 5);
        movimento(1001, 1, d1, 50, 2);     // other company's stock
        itemCompra(1001, 1, 10, 4);        // pending 6
        itemCompra(1001, 1, 3, 3);         // received in full
        itemCompra(1001, 2, 50, 0);        // closed order
        itemCompra(1001, 3, 40, 0);        // order not sent
        itemCompra(1001, 4, 30, 0, 2026);  // other company
        // One material is sold as three products, one of them a box of 12. The material must still
        // appear once, with figures that are not multiplied by its products.
        db.exec(QStringLiteral("insert into korva_ven.produto values (1, 'P1001', 'Caixa', 1001, 'UN', 1, null),"
                               " (2, 'P1001B', 'Caixa 2', 1001, 'UN', 1, null), (3, 'P1001C', 'Fardo', 1001, 'CX', 12, null);"));

        // 1002: average 10, stock 25: no suggestion.
        material(1002, 1, 2, "2", 1, "DI", "20");
        vinculo(1002, 10);
        // 55 in and 30 out leave a stock of 25, and 30 / 3 gives an average of 10. Twice that is
        // below the stock, so the suggestion is held at 0.
        movimento(1002, 1, d1, 55);
        movimento(1002, 2, d1.addDays(3), 30);

        // The "null" here is the brand. The minimum keeps its default, so no stock row is written
        // either.
        material(1003, 2, 1, "null");            // no stock row, no brand
        vinculo(1003, 10);
        material(1004, 1, 1, "1", 2);            // identification without purchase
        vinculo(1004, 10);
        material(1005, 1, 1, "1", 1, "AL");      // not bought directly
        vinculo(1005, 10);
        material(1006);                          // another supplier's
        vinculo(1006, 12);
        material(1008);                          // only the branch supplies it
        // Supplier 11 shares its head office with supplier 10, so this material joins the list of
        // supplier 10 as soon as the head office is asked for.
        vinculo(1008, 11);
    }
};

TEST_F(MetodoATest, FiguresOfEachMaterialOnceEach)
{
    const auto l = lista(Metodo::A);
    // 1004, 1005, 1006 and 1008 must be missing: identification without purchase, another purchase
    // form, a supplier of another head office, and a link to the branch alone.
    EXPECT_EQ(l.keys(), (QList<qint64>{1001, 1002, 1003}));
    // The map is const, so [] returns a copy that the reference keeps alive, and it inserts
    // nothing. A missing code would give an empty row whose figures read as 0, which is why the
    // keys are checked first.
    const Linha& a = l[1001];
    EXPECT_DOUBLE_EQ(a.num("ESTOQUE_ATUAL"), 15);
    EXPECT_DOUBLE_EQ(a.num("ESTOQUE_MINIMO"), 20);
    EXPECT_DOUBLE_EQ(a.num("MEDIA_CONSUMO"), 10);
    EXPECT_DOUBLE_EQ(a.num("COMPRAS_PENDENTES"), 6);
    EXPECT_DOUBLE_EQ(a.num("SUGESTAO_COMPRA"), 5);
    EXPECT_DOUBLE_EQ(a.num("GIRO"), 20);
    // The company and the first date are parameters of the query that come back as columns.
    EXPECT_EQ(a.campos.value(QStringLiteral("EMPRESA")).toInt(), 1);
    EXPECT_EQ(a.campos.value(QStringLiteral("PRIMEIRA_DATA")).toDate(), defaults().meses.primeiraData());

    EXPECT_DOUBLE_EQ(l[1002].num("ESTOQUE_ATUAL"), 25);
    EXPECT_DOUBLE_EQ(l[1002].num("SUGESTAO_COMPRA"), 0);
    // This has to ask for the null itself, as num would read it as 0. The suggestion and the
    // pending purchases of the same material must still be numbers.
    EXPECT_TRUE(l[1003].nulo("ESTOQUE_MINIMO"));
    EXPECT_DOUBLE_EQ(l[1003].num("SUGESTAO_COMPRA"), 0);
    EXPECT_DOUBLE_EQ(l[1003].num("COMPRAS_PENDENTES"), 0);

    // The figures agree with the row computation.
    for (const Linha& r : l)
        EXPECT_DOUBLE_EQ(r.num("SUGESTAO_COMPRA"), SugestaoMetodoA(r.num("MEDIA_CONSUMO"), r.num("ESTOQUE_ATUAL")));
}

TEST_F(MetodoATest, HeadOfficeFiltersAndBelowMinimum)
{
    ParametrosLista p = defaults();
    // With the head office on, the supplier code stands for all suppliers that share its
    // cgc_matriz. That adds 1008, linked to supplier 11 alone, and still lists 1001 once although
    // both suppliers are linked to it.
    p.matriz = true;
    EXPECT_EQ(lista(Metodo::A, {}, p).keys(), (QList<qint64>{1001, 1002, 1003, 1008}));
    // The branch alone reaches its own links and not those of supplier 10, so 1002 and 1003 drop
    // out.
    p.codigoFornecedor = 11;
    p.matriz = false;
    EXPECT_EQ(lista(Metodo::A, {}, p).keys(), (QList<qint64>{1001, 1008}));

    p = defaults();
    p.codigoMarca = 2;
    EXPECT_EQ(lista(Metodo::A, {}, p).keys(), (QList<qint64>{1002}));
    p = defaults();
    p.codigoFamilia = 1;
    EXPECT_EQ(lista(Metodo::A, {}, p).keys(), (QList<qint64>{1001, 1002}));
    // The group is set on top of family 1, which is still in p. Group numbers start again in each
    // family, so a group has a meaning together with its family.
    p.codigoGrupo = 2;
    EXPECT_EQ(lista(Metodo::A, {}, p).keys(), (QList<qint64>{1002}));

    // Stock 15 <= 20 stays; 25 > 20 leaves; no minimum leaves.
    EXPECT_EQ(lista(Metodo::A, {true, false, true}).keys(), (QList<qint64>{1001}));
}

TEST_F(MetodoATest, OpenOrderMaterialsAreExcludedThroughThisConnectionsList)
{
    // Writes the list that the exclusion reads through korva.clausula_in under key 1. It has to be
    // called before the list is opened with the exclusion on.
    GravaMateriaisDaOrdem({1001, 1003});
    // Another buyer's list does not reach this one.
    auto outro = db.connect();
    outro->run(QStringLiteral("insert into korva.clausula_in (chave, numero) values (1, 1002)"), {});
    EXPECT_EQ(lista(Metodo::A, {false, true, true}).keys(), (QList<qint64>{1002}));
    // A new call replaces this session's earlier list instead of adding to it: 1001 and 1003 come
    // back and 1002 leaves.
    GravaMateriaisDaOrdem({1002});
    EXPECT_EQ(lista(Metodo::A, {false, true, true}).keys(), (QList<qint64>{1001, 1003}));
    // The two rows left are this session's 1002 and the other connection's 1002. The earlier 1001
    // and 1003 are gone, and rewriting one session's list has not removed the other's.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.clausula_in_dados")).toInt(), 2);
}

// ---------------------------------------------------------------------------
// Method B on the database

class MetodoBTest : public SugestaoCompraTest {
protected:
    void SetUp() override
    {
        SugestaoCompraTest::SetUp();
        // Method B takes its period from this row and not from today's date. A fixed period of 30
        // days keeps the hand-computed averages the same on whatever day the tests run.
        db.exec(QStringLiteral("insert into korva_mat.parametro_materiais (codigo_empresa, periodo_consumo_inicial, periodo_consumo_final)"
                               " values (1, '2020-03-01', '2020-03-31');"));
        // 2001: 300 of sales and write-offs in the period (30 days apart): 10 a day.
        material(2001, 1, 1, "1", 1, "DI", "700");
        vinculo(2001, 10);
        vinculo(2001, 11);
        // On hand at the end of the period are 1000 - 120 - 80 - 100 - 50 = 650, and 640 after the
        // sale of April. The average takes the sales and write-offs of the period, 300 / 30 = 10.
        movimento(2001, 1, QDate(2020, 3, 1), 1000);
        movimento(2001, 2, QDate(2020, 3, 1), 120);
        movimento(2001, 2, QDate(2020, 3, 31), 80);
        movimento(2001, 3, QDate(2020, 3, 15), 100);
        // A transfer leaves the stock but is neither a sale nor a write-off, so it lowers the
        // balance without raising the average.
        movimento(2001, 4, QDate(2020, 3, 20), 50);   // transfer
        movimento(2001, 2, QDate(2020, 4, 10), 10);   // after the period
        movimento(2001, 2, QDate(2020, 2, 28), 0);    // before it
        movimento(2001, 1, QDate(2020, 3, 10), 500, 2); // other company: stock not counted, consumption would be
        itemCompra(2001, 1, 60, 9);  // pending 51, once however many unit-box products
        itemCompra(2001, 3, 99, 0);  // not sent

        // The rounding cases: no movements, so the stock is 0 and b = pending - minimum.
        material(2002, 1, 2, "1", 1, "DI", "25");
        material(2003, 1, 2, "1", 1, "DI", "3");
        material(2004, 1, 2, "1", 1, "DI", "0.4");
        // Together with the 10 pending below, b = 0 - 5 + 10 = 5, so nothing is suggested. Without
        // the pending item the same material would suggest 10.
        material(2005, 2, 1, "1", 1, "DI", "5");
        itemCompra(2005, 1, 10, 0);  // its only product is a box of 6: still pending 10
        material(2006, 2, 1);        // no stock row
        material(2007, 2, 1, "1", 1, "DI", "10");
        // The latest entry decides: 2007 was released and then blocked, so it must leave the list,
        // while 2002 was blocked and then released, so it stays.
        db.exec(QStringLiteral("insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data) values"
                               " (2007, 'D', localtimestamp - interval '2 days'), (2007, 'B', localtimestamp - interval '1 day'),"
                               " (2002, 'B', localtimestamp - interval '2 days'), (2002, 'D', localtimestamp - interval '1 day');"));
        for (int c : {2002, 2003, 2004, 2005, 2006, 2007}) vinculo(c, 10);
        // Stock sold: 3 - 1 invoiced of a unit box, 1 box of 12; invoiced and cancelled orders do not count.
        db.exec(QStringLiteral(
            "insert into korva_ven.produto values (1, 'P2001', 'Unidade', 2001, 'UN', 1, null),"
            " (2, 'P2001B', 'Outra unidade', 2001, 'UN', 1, null), (3, 'P2001C', 'Caixa 12', 2001, 'CX', 12, null),"
            " (4, 'P2005', 'Caixa 6', 2005, 'CX', 6, null);"
            "insert into korva_ven.pedido values (1, 1, localtimestamp, 'A'), (2, 1, localtimestamp, 'F'), (3, 2, localtimestamp, 'A');"
            "insert into korva_ven.item_pedido values (1, 1, 1, 3, 1), (2, 1, 3, 1, 0), (3, 2, 1, 100, 0), (4, 3, 1, 40, 0);"));
    }
};

TEST_F(MetodoBTest, FiguresOfTheHandComputedMaterial)
{
    const auto l = lista(Metodo::B);
    // 2007 has a minimum and a link like its neighbours, and is missing because its latest entry
    // blocks it.
    EXPECT_EQ(l.keys(), (QList<qint64>{2001, 2002, 2003, 2004, 2005, 2006}));
    const Linha& a = l[2001];
    // The 14 sold are 3 - 1 = 2 single units plus one box of 12, both from the open order of
    // company 1. The invoiced order and the order of company 2 add nothing.
    EXPECT_DOUBLE_EQ(a.num("ESTOQUE_ATUAL"), 626);   // 1000 - 300 - 50 - 10 on hand, 14 sold
    EXPECT_DOUBLE_EQ(a.num("SALDO_ESTOQUE"), 636);   // 650 at the period's end, 14 sold
    EXPECT_DOUBLE_EQ(a.num("MEDIA_CONSUMO"), 10);
    // Coverage divides the balance at the period's end, 636, by the average, and not today's 626.
    EXPECT_DOUBLE_EQ(a.num("COBERTURA"), 63.6);
    EXPECT_DOUBLE_EQ(a.num("COMPRAS_PENDENTES"), 51);
    EXPECT_DOUBLE_EQ(a.num("ESTOQUE_MINIMO"), 700);
    EXPECT_DOUBLE_EQ(a.num("SUGESTAO_COMPRA"), 20);  // b = 626 - 700 + 51 = -23
    // The weeks also start from 636, the balance of the period, and take 70 each: 636 - 70 = 566,
    // 636 - 280 = 356 and 636 - 560 = 76.
    EXPECT_DOUBLE_EQ(a.num("SEMANA1"), 566);
    EXPECT_DOUBLE_EQ(a.num("SEMANA4"), 356);
    EXPECT_DOUBLE_EQ(a.num("SEMANA8"), 76);
    EXPECT_EQ(a.campos.value(QStringLiteral("PERIODO_CONSUMO_INICIAL")).toDate(), QDate(2020, 3, 1));
    EXPECT_EQ(a.campos.value(QStringLiteral("PERIODO_CONSUMO_FINAL")).toDate(), QDate(2020, 3, 31));
}

TEST_F(MetodoBTest, RoundingCasesAgreeWithTheRowComputation)
{
    const auto l = lista(Metodo::B);
    // With no movements, b is the pending quantity less the minimum. 25 short gives 30 by rounding
    // to tens, 3 stays in units, 0.4 rounds to 0, 2005 has more on order than it lacks, and 2006
    // has no minimum to fall below.
    const QMap<qint64, double> esperado{{2002, 30}, {2003, 3}, {2004, 0}, {2005, 0}, {2006, 0}};
    for (auto it = esperado.begin(); it != esperado.end(); ++it) {
        const Linha& r = l[it.key()];
        EXPECT_DOUBLE_EQ(r.num("SUGESTAO_COMPRA"), it.value()) << it.key();
        // The null is turned back into an empty optional before the C++ function is called, since
        // num alone would pass a minimum of 0. The check then holds the SQL and the C++ rule
        // together: a change to one must be made in the other.
        const std::optional<double> minimo = r.nulo("ESTOQUE_MINIMO") ? std::nullopt : std::optional(r.num("ESTOQUE_MINIMO"));
        EXPECT_DOUBLE_EQ(SugestaoMetodoB(r.num("ESTOQUE_ATUAL"), minimo, r.num("COMPRAS_PENDENTES")), it.value()) << it.key();
    }
    EXPECT_DOUBLE_EQ(l[2005].num("COMPRAS_PENDENTES"), 10);
    // No consumption gives an average of 0, and the coverage is then the balance itself, here 0,
    // with no division by zero.
    EXPECT_DOUBLE_EQ(l[2002].num("MEDIA_CONSUMO"), 0);
    EXPECT_DOUBLE_EQ(l[2002].num("COBERTURA"), 0);
}

TEST_F(MetodoBTest, BelowReorderPointExclusionAndOrder)
{
    // 2001: 626 <= 700; 2002..2004 stock 0 below their minimum; 2005: 0 <= 5; 2006 has none.
    EXPECT_EQ(lista(Metodo::B, {true, false, true}).keys(), (QList<qint64>{2001, 2002, 2003, 2004, 2005}));
    GravaMateriaisDaOrdem({2001, 2004});
    // Both conditions apply together: of the five materials below their minimum, the two on the
    // open order are taken away.
    EXPECT_EQ(lista(Metodo::B, {true, true, true}).keys(), (QList<qint64>{2002, 2003, 2005}));

    // Ordered by family, group and material.
    Query q;
    // The query is read directly here because the map returned by lista would sort the codes
    // itself and hide the order of the rows.
    q.SQL().SetText(MontaSqlMaterial(Metodo::B, {}));
    AplicaParametros(q, Metodo::B, defaults());
    q.Open();
    QList<qint64> ordem;
    // The field is asked for in lower case here and in upper case in lista, so the lookup has to
    // ignore case.
    for (q.First(); !q.Eof(); q.Next()) ordem << q.FieldByName(QStringLiteral("codigo_material")).AsInteger();
    EXPECT_EQ(ordem, (QList<qint64>{2001, 2002, 2003, 2004, 2005, 2006}));
}

// One after another on one session, as the screen's filter clicks reopen the
// list: each opening follows its own values, not the previous opening's.
TEST_F(MetodoBTest, FiltersAndHeadOfficeFollowEachOpening)
{
    // A 0 in brand, family or group means that the filter is off.
    struct Caso { int fornecedor; bool matriz; double marca, familia, grupo; QList<qint64> esperado; };
    const QList<qint64> todos{2001, 2002, 2003, 2004, 2005, 2006};
    // The sequence alternates narrow and wide lists on purpose of comparison: an empty result is
    // followed by the full list, and supplier 11 alone, which gives one material, is followed by
    // its head office, which gives all six. A value kept from the previous opening would show as
    // missing rows.
    const Caso casos[] = {
        {10, false, 0, 2, 0, {2005, 2006}},
        {10, false, 0, 1, 2, {2002, 2003, 2004}},
        {10, false, 2, 0, 0, {}},
        {10, false, 1, 0, 0, todos},
        {11, false, 0, 0, 0, {2001}},
        {11, true, 0, 0, 0, todos},
        {10, false, 0, 0, 0, todos},
    };
    for (const Caso& c : casos) {
        // Each pass starts from fresh defaults, so nothing is carried over from the previous case
        // on this side.
        ParametrosLista p = defaults();
        p.codigoFornecedor = c.fornecedor;
        p.matriz = c.matriz;
        p.codigoMarca = c.marca;
        p.codigoFamilia = c.familia;
        p.codigoGrupo = c.grupo;
        EXPECT_EQ(lista(Metodo::B, {}, p).keys(), c.esperado)
            << c.fornecedor << " matriz " << c.matriz << " marca " << c.marca << " familia " << c.familia << " grupo " << c.grupo;
    }
}

TEST_F(MetodoBTest, PendingPurchasesOfBothMethodsSumTheOpenSentItemsOfTheCompanyOnly)
{
    // The order belongs to supplier 12. Pending purchases follow the material and the company, not
    // the supplier whose list is shown, so its items must count.
    db.exec(QStringLiteral("insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, data_emissao,"
                           " codigo_fornecedor, codigo_empresa, enviada) values (2025, 7, localtimestamp, 12, 1, 1);"));
    material(2008, 2, 1, "1", 1, "DI", "1000");
    material(2009, 2, 1, "1", 1, "DI", "1000");
    // Three links, two of them to the same supplier. If the items were summed after joining the
    // links, the total would be a multiple of 77.
    vinculo(2008, 10);
    vinculo(2008, 11);
    vinculo(2008, 10);
    vinculo(2009, 10);
    itemCompra(2008, 1, 10, 4);        // 6
    itemCompra(2008, 7, 7, 0, 2025);   // 7, another open order (of another supplier)
    itemCompra(2008, 1, 64, 0);        // 64, a second item of the same order
    itemCompra(2008, 1, 5, 5);         // received in full
    // Receiving 8 of 5 must count as 0 pending. Taken as -3 it would bring the total of 6 + 7 + 64
    // = 77 down to 74.
    itemCompra(2008, 1, 5, 8);         // received beyond the quantity
    itemCompra(2008, 2, 100, 0);       // closed order
    itemCompra(2008, 3, 200, 0);       // not sent
    itemCompra(2008, 4, 400, 0);       // other company
    // With no item that counts, the sum has nothing to add; the tests below require 0 and not
    // null, because a null would spread into b.
    itemCompra(2009, 2, 30, 0);        // only items that do not count
    itemCompra(2009, 4, 30, 0);

    // Both methods sum them alike, however many links of the supplier set.
    ParametrosLista comMatriz = defaults();
    comMatriz.matriz = true;
    for (Metodo metodo : {Metodo::A, Metodo::B})
        for (const ParametrosLista& p : {defaults(), comMatriz}) {
            const auto l = lista(metodo, {}, p);
            // ASSERT stops the test here, because reading a missing material from the map would
            // give a row of zeros instead of an error.
            ASSERT_TRUE(l.contains(2008) && l.contains(2009)) << NomeMetodo(metodo).toStdString();
            EXPECT_DOUBLE_EQ(l[2008].num("COMPRAS_PENDENTES"), 77) << NomeMetodo(metodo).toStdString() << " " << p.matriz;
            EXPECT_FALSE(l[2009].nulo("COMPRAS_PENDENTES"));
            EXPECT_DOUBLE_EQ(l[2009].num("COMPRAS_PENDENTES"), 0);
            EXPECT_DOUBLE_EQ(l[2001].num("COMPRAS_PENDENTES"), 51);
        }
    // b = 0 - 1000 + 77
    EXPECT_DOUBLE_EQ(lista(Metodo::B)[2008].num("SUGESTAO_COMPRA"), 920);
}

TEST_F(MetodoBTest, BlockingFollowsTheLatestEntryByDateThenByNumber)
{
    // Entries of the same moment: the later number decides. An entry dated
    // earlier but recorded later does not.
    db.exec(QStringLiteral(
        "insert into korva_mat.historico_bloqueio_material (codigo_material, tipo, data) values"
        " (2003, 'B', '2026-01-10 08:00'), (2003, 'D', '2026-01-10 08:00'),"
        " (2004, 'D', '2026-01-10 08:00'), (2004, 'B', '2026-01-10 08:00'),"
        " (2005, 'B', '2026-01-11 08:00'), (2005, 'D', '2026-01-09 08:00');"));
    // 2003 ends released and stays. 2004 ends blocked, and 2005 keeps the block dated the 11th
    // although the release dated the 9th was inserted after it. 2002 and 2007 keep the state given
    // by SetUp.
    EXPECT_EQ(lista(Metodo::B).keys(), (QList<qint64>{2001, 2002, 2003, 2006}));
    // The same rule asked of the database function directly. 2006 has no entry and counts as
    // released; 2007 is seen here as blocked, where the list shows just its absence.
    for (const auto& [material, estado] : {std::pair{2003, "D"}, {2004, "B"}, {2005, "B"}, {2006, "D"}, {2007, "B"}})
        EXPECT_EQ(db.scalar(QStringLiteral("select korva.verifica_bloqueio($1, 'M')"), {material}).toString(),
                  QString::fromLatin1(estado)) << material;
}

TEST_F(MetodoBTest, StockSoldIsWhatTheCompanysOpenOrdersStillDeliver)
{
    db.exec(QStringLiteral(
        "insert into korva_ven.pedido values (4, 1, localtimestamp, 'A'), (5, 1, localtimestamp, 'C');"
        "insert into korva_ven.item_pedido values"
        " (5, 4, 2, 5, 5),"     // invoiced in full
        " (6, 4, 2, 2, 3),"     // invoiced beyond the quantity
        " (7, 4, 4, 2.5, 0.5)," // 2 boxes of 6
        " (8, 5, 4, 9, 0),"     // cancelled order
        " (9, 4, 2, 1.5, 0);"));
    // Asks the database function directly, which gives figures per company that the list of
    // company 1 does not show.
    const auto vendido = [&](int material, int empresa) {
        return db.scalar(QStringLiteral("select pkg_pedido.estoque_vendido($1, $2)"), {material, empresa}).toDouble();
    };
    struct Caso { int material, empresa; double esperado; };
    // For company 1, 2001 keeps 2 + 12 from SetUp and gains 1.5; the items invoiced in full or
    // beyond add 0, not a negative. For 2005, (2.5 - 0.5) boxes of 6 make 12 units. Company 2 has
    // the 40 of its own order, and 2003 has no product to sell.
    const Caso casos[] = {{2001, 1, 2 + 12 + 1.5}, {2001, 2, 40}, {2005, 1, 12}, {2005, 2, 0}, {2003, 1, 0}};
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(vendido(c.material, c.empresa), c.esperado) << c.material << " " << c.empresa;
    // On hand are 640 units of movements, from which the list takes the stock sold, giving 624.5.
    EXPECT_DOUBLE_EQ(lista(Metodo::B)[2001].num("ESTOQUE_ATUAL"), 640 - 15.5);

    // Invoicing the rest, or reopening an item, moves the figure at once.
    db.exec(QStringLiteral("update korva_ven.item_pedido set quantidade_faturada = 2.5 where sequencial_item_pedido = 7;"
                           "update korva_ven.item_pedido set quantidade_faturada = 1 where sequencial_item_pedido = 5;"));
    // Item 7 is now fully invoiced, so its 12 units vanish. Item 5 goes back from 5 invoiced to 1,
    // which puts 4 units in the next figure.
    EXPECT_DOUBLE_EQ(vendido(2005, 1), 0);
    EXPECT_DOUBLE_EQ(vendido(2001, 1), 2 + 12 + 1.5 + 4);
}

TEST_F(MetodoBTest, CompanyWithoutParametersListsNothing)
{
    ParametrosLista p = defaults();
    // Company 2 has movements, purchases and sales in this fixture, but no row in
    // parametro_materiais. Method B takes its period from that row, so there is nothing to list.
    p.empresa = 2;
    EXPECT_TRUE(lista(Metodo::B, {}, p).isEmpty());
}

TEST_F(MetodoBTest, PeriodIsRefusedUnlessTheFinalDateIsAfterTheInitialAndAnEmptyOneAveragesZero)
{
    // The first date equals the initial one and the second comes before it. The database itself
    // must refuse both, which keeps a zero or negative length out of the average whichever program
    // writes the row.
    for (const char* fim : {"2020-03-01", "2020-02-01"}) {
        EXPECT_THROW(db.exec(QStringLiteral("update korva_mat.parametro_materiais set periodo_consumo_final = '%1'")
                                 .arg(QString::fromLatin1(fim))),
                     korva::platform::Error) << fim;
    }
    // Both dates empty: a period of no days; the average is 0 and nothing divides by zero.
    db.exec(QStringLiteral("update korva_mat.parametro_materiais set periodo_consumo_inicial = null, periodo_consumo_final = null"));
    // With the dates empty the period ends today, so the balance at its end and the current stock
    // are the same figure.
    const auto l = lista(Metodo::B);
    EXPECT_DOUBLE_EQ(l[2001].num("MEDIA_CONSUMO"), 0);
    EXPECT_DOUBLE_EQ(l[2001].num("SALDO_ESTOQUE"), l[2001].num("ESTOQUE_ATUAL"));
    EXPECT_EQ(l[2001].campos.value(QStringLiteral("PERIODO_CONSUMO_FINAL")).toDate(), QDate::currentDate());
}


// ---------------------------------------------------------------------------
// Consumption figures while movements change: method B's period consumption
// and method A's monthly average must always equal the sum of the matching
// movements, and the stock the daily balances give must follow too.

class ConsumoMovimentosTest : public SugestaoCompraTest {
protected:
    void SetUp() override
    {
        // The catalogue comes first, since the movements below need its companies and types.
        SugestaoCompraTest::SetUp();
        db.exec(QStringLiteral("insert into korva_mat.parametro_materiais (codigo_empresa, periodo_consumo_inicial, periodo_consumo_final)"
                               " values (1, '2025-03-01', '2025-03-31');"));
        // 3002 starts without movements. It shows that changes to 3001 leave it alone, and later
        // steps give it movements of its own.
        for (int c : {3001, 3002}) {
            material(c, 1, 1, "1", 1, "DI", "10");
            vinculo(c, 10);
        }
        // Powers of two, so that a wrong total tells which movement was miscounted.
        db.exec(QStringLiteral(
            "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
            " codigo_tipo_movimentacao, data_saldo, quantidade, documento) values"
            " (1, 1, 3001, 2, '2025-02-28 23:59:59', 1, 'antes'),"
            " (1, 1, 3001, 2, '2025-03-01 00:00:00', 2, 'inicio'),"
            " (1, 1, 3001, 3, '2025-03-10 11:59:59', 4, null),"
            " (1, 1, 3001, 3, '2025-03-10 12:00:00', 8, null),"
            " (2, 1, 3001, 2, '2025-03-15 09:00:00', 16, 'outra empresa'),"
            " (1, 1, 3001, 3, '2025-03-15 09:00:00', 32, 'mesmo instante'),"
            " (1, 1, 3001, 2, '2025-03-20 18:30:00', 64, null),"
            " (1, 1, 3001, 2, '2025-03-20 18:30:01', 128, null),"
            " (1, 1, 3001, 4, '2025-03-25 00:00:00', 256, 'transferencia'),"
            " (1, 1, 3001, 2, '2025-03-31 00:00:00', 512, 'fim'),"
            " (1, 1, 3001, 2, '2025-03-31 10:00:00', 1024, 'depois do fim'),"
            " (1, 1, 3001, 1, '2025-03-05 00:00:00', 4096, 'entrada');"));
    }

    static double num(const QVariant& v) { return v.toDouble(); }

    // The expected consumption, summed from the movements themselves and not from figures kept
    // elsewhere. It does not filter by company, so movements of company 2 count, and both ends of
    // the range are included to the second.
    double somaMovimentos(int material, const QString& inicio, const QString& fim)
    {
        // With no matching movement, or a reversed range, sum gives null and coalesce turns it
        // into 0.
        return num(db.scalar(QStringLiteral("select coalesce(sum(c.quantidade), 0) from korva_mat.conta_corrente_estoque c"
                                            " join korva_mat.tipo_movimentacao t using (codigo_tipo_movimentacao)"
                                            " where c.codigo_material = $1 and t.classificacao in ('V', 'B')"
                                            " and c.data_saldo between $2::timestamp and $3::timestamp"),
                             {material, inicio, fim}));
    }

    // The periods method B is asked for, with their ends to the second; and
    // method A's whole-day ranges.
    void confere(const char* passo)
    {
        // The second period starts and ends on the instants of two movements: the 8 at 12:00:00
        // and the 64 at 18:30:00 count, while the 4 a second earlier and the 128 a second later do
        // not. The April period is empty at first and receives movements from later steps.
        const std::pair<const char*, const char*> periodos[] = {
            {"2025-03-01 00:00:00", "2025-03-31 00:00:00"}, // movements later on the final day are outside
            {"2025-03-10 12:00:00", "2025-03-20 18:30:00"},
            {"2025-03-31 00:00:00", "2025-03-31 10:00:00"},
            {"2025-04-01 00:00:00", "2025-04-30 00:00:00"},
        };
        for (const auto& [ini, fim] : periodos) {
            const QString inicio = QString::fromLatin1(ini), final = QString::fromLatin1(fim);
            // Both dates change in one statement because the database refuses a final date that is
            // not after the initial one. Going from the second period to the third in two steps,
            // an initial date of the 31st would meet a final date of the 20th.
            db.scalar(QStringLiteral("update korva_mat.parametro_materiais set periodo_consumo_inicial = $1::timestamp,"
                                     " periodo_consumo_final = $2::timestamp"),
                      {inicio, final});
            // The length in days may be a fraction: the third period lasts 10 hours, 36000 / 86400
            // = 0.4167 days.
            const double dias = double(QDateTime::fromString(inicio, Qt::ISODate).secsTo(QDateTime::fromString(final, Qt::ISODate))) / 86400;
            const auto l = lista(Metodo::B);
            for (int c : {3001, 3002}) {
                // The list gives the average per day, so multiplying by the days recovers the
                // consumption of the period. The tolerance allows for what the division loses.
                EXPECT_NEAR(l[c].num("MEDIA_CONSUMO") * dias, somaMovimentos(c, inicio, final), 1e-6)
                    << passo << ": material " << c << " from " << ini << " to " << fim;
                // Nothing is sold on order here: the balances are the stock.
                EXPECT_NEAR(l[c].num("SALDO_ESTOQUE"), saldo(c, final, 1), 1e-9)
                    << passo << ": balance of " << c << " at " << fim;
                EXPECT_NEAR(l[c].num("ESTOQUE_ATUAL"), saldo(c, iso(QDate::currentDate()), 1), 1e-9)
                    << passo << ": stock of " << c << " today";
            }
        }

        // Here the times given with the dates must make no difference, unlike the periods above.
        // 28 February alone still finds the movement at 23:59:59 of that day.
        const std::pair<const char*, const char*> dias[] = {
            {"2025-03-01", "2025-03-31"},                   // whole months, as method A asks
            {"2025-02-01 08:00:00", "2025-04-30"},
            {"2025-04-01", "2025-03-31"},
            {"2025-03-02", "2025-03-31"},
            {"2025-03-10 15:00:00", "2025-03-20 01:00:00"}, // whole days
            {"2025-02-28", "2025-02-28"},
            {"2025-03-31", "2025-03-01"},                   // reversed: nothing
        };
        for (const auto& [ini, fim] : dias) {
            const QString inicio = QString::fromLatin1(ini), final = QString::fromLatin1(fim);
            // Cutting the text to its first ten characters leaves the date, which is read as
            // midnight; the end is stretched to the last second of its day. The 2 passed to the
            // function below is the number of months it divides by, so the sum is halved as well.
            const QString diaInicial = inicio.left(10), diaFinal = final.left(10) + QStringLiteral(" 23:59:59");
            for (int c : {3001, 3002})
                EXPECT_NEAR(num(db.scalar(QStringLiteral("select korva_mat.consumo_medio_periodo_mes($1, $2::timestamp, $3::timestamp, 2)"),
                                          {c, inicio, final})),
                            somaMovimentos(c, diaInicial, diaFinal) / 2, 1e-9)
                    << passo << ": material " << c << " months from " << ini << " to " << fim;
        }

        // Stock of each company at a few dates, before, within and after the movements.
        for (const char* dia : {"2025-01-01", "2025-03-01", "2025-03-15", "2025-03-31", "2025-03-31 09:00:00", "2025-04-30"})
            for (int empresa : {1, 2})
                for (int c : {3001, 3002})
                    EXPECT_NEAR(num(db.scalar(QStringLiteral("select korva_mat.estoque_atual($1, $2::timestamp, $3)"),
                                              {c, QString::fromLatin1(dia), empresa})),
                                saldo(c, QString::fromLatin1(dia), empresa), 1e-9)
                        << passo << ": stock of " << c << " in company " << empresa << " on " << dia;
    }

    // Entries less exits of the company up to the end of the day.
    double saldo(int material, const QString& dia, int empresa)
    {
        // The day counts whole whatever time is given, so 31 March at 09:00 gives the same stock
        // as 31 March. In the first period above, the 1024 of 10:00 on the final day is therefore
        // in the balance although it is outside the consumption. The sign comes from entrada_saida
        // and the company is filtered, both unlike somaMovimentos.
        return num(db.scalar(QStringLiteral("select coalesce(sum(case t.entrada_saida when 'E' then c.quantidade else -c.quantidade end), 0)"
                                            " from korva_mat.conta_corrente_estoque c join korva_mat.tipo_movimentacao t using (codigo_tipo_movimentacao)"
                                            " where c.codigo_material = $1 and c.codigo_empresa = $3"
                                            " and c.data_saldo < date_trunc('day', $2::timestamp) + interval '1 day'"),
                             {material, dia, empresa}));
    }
};

TEST_F(ConsumoMovimentosTest, FiguresFollowEveryChangeOfTheMovements)
{
    // Checked before the first change, so that a later failure points to the step that caused it.
    confere("as loaded");
    // The hand-computed totals of the loaded movements, so that the oracle itself is checked once.
    EXPECT_DOUBLE_EQ(somaMovimentos(3001, QStringLiteral("2025-03-01 00:00:00"), QStringLiteral("2025-03-31 00:00:00")),
                     2 + 4 + 8 + 16 + 32 + 64 + 128 + 512);
    // 16 belongs to company 2 and is part of the total, because consumption is summed over the
    // companies.
    EXPECT_DOUBLE_EQ(somaMovimentos(3001, QStringLiteral("2025-03-10 12:00:00"), QStringLiteral("2025-03-20 18:30:00")), 8 + 16 + 32 + 64);

    // The steps build on one another and their order matters. The movement 'inicio' becomes a
    // transfer in one step, so when transfers later count as write-offs, its 2 units return to the
    // consumption together with the 256 of 'transferencia'. Steps that change a movement type
    // touch no movement, yet the kept figures must follow.
    const std::pair<const char*, const char*> passos[] = {
        {"one movement of another material",
         "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
         " codigo_tipo_movimentacao, data_saldo, quantidade) values (1, 1, 3002, 3, '2025-03-15 09:00:00', 8192)"},
        {"several materials in one statement",
         "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
         " codigo_tipo_movimentacao, data_saldo, quantidade)"
         " select 1 + d % 2, 1, m, 2 + d % 2, timestamp '2025-03-01' + d * interval '7 hours', d"
         " from generate_series(1, 120) d, (values (3001), (3002)) v(m)"},
        {"a quantity", "update korva_mat.conta_corrente_estoque set quantidade = quantidade + 100000 where documento = 'fim'"},
        {"a date out of the period",
         "update korva_mat.conta_corrente_estoque set data_saldo = '2025-04-15 09:00:00' where documento = 'mesmo instante'"},
        {"a date into the period",
         "update korva_mat.conta_corrente_estoque set data_saldo = '2025-03-12 00:00:00' where documento = 'antes'"},
        {"the material", "update korva_mat.conta_corrente_estoque set codigo_material = 3002 where documento = 'outra empresa'"},
        {"a sale becomes a transfer", "update korva_mat.conta_corrente_estoque set codigo_tipo_movimentacao = 4 where documento = 'inicio'"},
        {"the company", "update korva_mat.conta_corrente_estoque set codigo_empresa = 2 where documento = 'entrada'"},
        {"one movement deleted", "delete from korva_mat.conta_corrente_estoque where documento = 'depois do fim'"},
        {"transfers count as write-offs", "update korva_mat.tipo_movimentacao set classificacao = 'B' where codigo_tipo_movimentacao = 4"},
        {"adjustments become exits", "update korva_mat.tipo_movimentacao set entrada_saida = 'S' where codigo_tipo_movimentacao = 5;"
                                     "update korva_mat.conta_corrente_estoque set codigo_tipo_movimentacao = 5 where documento = 'transferencia'"},
        {"sales are no longer consumption", "update korva_mat.tipo_movimentacao set classificacao = 'T' where codigo_tipo_movimentacao = 2"},
        {"every movement of a material deleted", "delete from korva_mat.conta_corrente_estoque where codigo_material = 3001"},
    };
    for (const auto& [passo, sql] : passos) {
        // The change goes in as plain SQL, so the kept figures have to be updated by the database
        // itself and not by a call from the program.
        db.exec(QString::fromLatin1(sql));
        confere(passo);
    }
    // With the last movement of a material gone, its kept rows must be gone too, not left at zero.
    // The table name is put into the text because SQL does not accept a table name as a bound
    // parameter.
    for (const char* tabela : {"consumo_acumulado", "consumo_atual", "consumo_mensal", "saldo_diario", "saldo_atual"})
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva_mat.%1 where codigo_material = 3001").arg(QString::fromLatin1(tabela))).toInt(), 0)
            << tabela;
}

// Two sessions recording movements of one material at once: the second waits
// for the first and rebuilds the kept figures with its movements included,
// instead of failing on the rows the first one wrote.
TEST_F(ConsumoMovimentosTest, TwoSessionsMovingOneMaterialAtOnceBothLand)
{
    // A sale on 18 March, inside the first period of confere. This local text hides the fixture's
    // movimento method within the test.
    const QString movimento = QStringLiteral(
        "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
        " codigo_tipo_movimentacao, data_saldo, quantidade) values (1, 1, $1, 2, '2025-03-18 10:00:00', $2)");
    // 3001 already has kept figures that both sessions must change. The movements of 3002 are
    // deleted first, so there the two sessions compete to write the first rows, which is a
    // different path to a conflict.
    for (int material : {3001, 3002}) { // with kept rows already, and the first rows of a material
        if (material == 3002)
            db.exec(QStringLiteral("delete from korva_mat.conta_corrente_estoque where codigo_material = 3002"));
        auto primeira = db.connect();
        // The transaction stays open after the insert, so its rows and locks hold the second
        // session back until the commit.
        primeira->StartTransaction();
        primeira->scalar(movimento, {material, 1 << 14});
        // The flag is atomic because it is written in the other thread and read here while that
        // thread may be running. The error text needs no such care, as it is read after join.
        std::atomic<bool> pronta{false};
        QString erro;
        // The second session opens its own connection inside the thread. The database name is
        // copied into the closure; the other variables are captured by reference, so the thread
        // has to be joined before they leave scope at the end of the pass.
        std::thread segunda([&, nome = db.name()] {
            try {
                korva::platform::db::ConnectionOptions o;
                o.dbname = nome;
                korva::platform::db::Connection c(o);
                c.scalar(movimento, {material, 1 << 15});
            } catch (const std::exception& e) {
                // An exception that left the thread function would end the whole program, so its
                // message is kept and compared after the join.
                erro = QString::fromUtf8(e.what());
            }
            // Set after success and after failure alike, so it tells that the session has finished
            // and not that it succeeded.
            pronta = true;
        });
        // The second waits for the first's rows; then the first commits.
        for (int i = 0; i < 500 && db.scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database()"
                                                              " and wait_event_type = 'Lock'")).toInt() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop above ends when a session of this database waits for a lock, or after about
        // five seconds (500 times 10 ms). This must stay an EXPECT: an ASSERT would return with
        // the thread still joinable, and destroying it then ends the program.
        EXPECT_FALSE(pronta);
        // The commit has to come before the join. The second session waits for this transaction,
        // so joining first would leave both waiting for good.
        primeira->Commit();
        segunda.join();
        EXPECT_EQ(erro, QString()) << material;
        // The figures must now hold both quantities, 16384 + 32768 = 49152; a total short of
        // either would mean that one session rebuilt them without the other's movement.
        confere(material == 3001 ? "two sessions, kept rows" : "two sessions, first rows");
    }
}

} // namespace
