/*
 * Builds the SQL text and parameters of the purchase list for either of two suggestion methods,
 * and holds the row arithmetic as plain functions that touch no database. The configured text is
 * turned into a method, and that same method must then be given to both MontaSqlMaterial and
 * AplicaParametros, since the two statements differ in aliases, clauses and parameters. When the
 * order's materials are excluded, their codes must be written by GravaMateriaisDaOrdem on the same
 * connection before the list is opened.
 */
#include "purchasing/SugestaoCompra.h"

#include "framework/Globais.h"
#include "platform/db/Query.h"

#include <cmath>

namespace korva::purchasing {

// The figures come from the database's list routines (packages/203), which
// keep their plan for the session and return, beside each material's figures,
// what the templates once computed from them (the suggestion and the rest),
// kept with the figures; each material is listed once, however many
// suppliers of the set are linked to it. The parameters are cast as the
// routines take them.
#define KORVA_PARAMETROS_LISTA                                                                   \
    "CAST(CAST(:codigo_fornecedor AS numeric) AS bigint), CAST(:matriz AS integer),\n"           \
    "                                   CAST(:codigo_marca AS bigint), CAST(:codigo_familia AS bigint),\n" \
    "                                   CAST(:codigo_grupo AS bigint), CAST(:empresa AS integer)"

// The condition 0 = 0 holds for every row and is there so that each run-time filter of this method
// can begin with AND.
const char* const SqlMaterialA =
    "SELECT /*PRG #1503*/ M.CODIGO_MATERIAL, M.NOME, M.TIPO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA, M.PESO_BRUTO,\n"
    "       M.PESO_LIQUIDO, M.PRECO_PRAZO, M.SITUACAO, M.ESTOQUE_ATUAL, M.ESTOQUE_MINIMO, M.MEDIA_CONSUMO,\n"
    "       M.LOTE_VALIDADE_COMPRA, M.COMPRAS_PENDENTES, M.EMPRESA, M.PRIMEIRA_DATA, M.SEGUNDA_DATA,\n"
    "       M.TERCEIRA_DATA, M.SUGESTAO_COMPRA, M.GIRO\n"
    "  FROM KORVA_MAT.LISTA_COMPRA_A(" KORVA_PARAMETROS_LISTA ",\n"
    "                                   CAST(:primeira_data AS timestamp(0)), CAST(:segunda_data AS timestamp(0)),\n"
    "                                   CAST(:terceira_data AS timestamp(0))) M\n"
    "WHERE 0 = 0  -- /* sql mudado em tempo de execução */";

// X: the routine's rows, with the figures, coverage, suggestion and the eight
// weekly projections of each material.
const char* const SqlMaterialB =
    "SELECT /*PRG #1503*/ X.CODIGO_MATERIAL, X.CODIGO_GRUPO, X.CODIGO_FAMILIA, X.NOME, X.TIPO_MATERIAL,\n"
    "       X.LEAD_TIME, X.PESO_BRUTO, X.PESO_LIQUIDO, X.CODIGO_UNIDADE_MEDIDA, X.ESTOQUE_MINIMO,\n"
    "       X.PERIODO_CONSUMO_INICIAL, X.PERIODO_CONSUMO_FINAL, X.ESTOQUE_ATUAL, X.MEDIA_CONSUMO,\n"
    "       X.SALDO_ESTOQUE, X.COBERTURA, X.COMPRAS_PENDENTES, X.LOTE_VALIDADE_COMPRA, X.SUGESTAO_COMPRA,\n"
    "       X.SEMANA1, X.SEMANA2, X.SEMANA3, X.SEMANA4, X.SEMANA5, X.SEMANA6, X.SEMANA7, X.SEMANA8\n"
    "  FROM (SELECT V.* FROM KORVA_MAT.LISTA_COMPRA_B(" KORVA_PARAMETROS_LISTA ") V\n"
    "       ) X\n"
    "\n";

#undef KORVA_PARAMETROS_LISTA

std::optional<Metodo> MetodoSugestao(const QString& valorConfiguracao)
{
    if (valorConfiguracao == QLatin1String("METODO_A")) return Metodo::A;
    if (valorConfiguracao == QLatin1String("METODO_B")) return Metodo::B;
    return std::nullopt;
}

QString NomeMetodo(Metodo metodo)
{
    return metodo == Metodo::A ? QStringLiteral("METODO_A") : QStringLiteral("METODO_B");
}

QString SqlMaterial(Metodo metodo)
{
    return QString::fromUtf8(metodo == Metodo::A ? SqlMaterialA : SqlMaterialB);
}

QString LinhaAbaixoMinimo(Metodo metodo, bool aposExclusao)
{
    // The WHERE already stands in this method's template, so aposExclusao changes nothing here.
    if (metodo == Metodo::A)
        return QStringLiteral(" AND KORVA_MAT.ESTOQUE_ATUAL(M.Codigo_Material, SYSDATE(), CAST(:EMPRESA AS integer)) <= M.Estoque_Minimo");
    // This method's template ends without a WHERE: the first filter has to open it and a second
    // one has to join with AND.
    return aposExclusao ? QStringLiteral(" AND X.ESTOQUE_ATUAL <= X.ESTOQUE_MINIMO ")
                        : QStringLiteral(" WHERE X.ESTOQUE_ATUAL <= X.ESTOQUE_MINIMO ");
}

// The key 1 in both texts is ChaveExclusao written out, so the constant and these texts must
// change together. For method B this line opens the WHERE and must come before the minimum-stock
// line.
QString LinhaExclusao(Metodo metodo)
{
    return metodo == Metodo::A
        ? QStringLiteral(" AND M.Codigo_Material Not In ( select numero from korva.clausula_in where chave = 1 )")
        : QStringLiteral(" WHERE X.Codigo_Material Not In ( select numero from korva.clausula_in where chave = 1 )");
}

QString LinhaOrdenacao(Metodo metodo)
{
    return metodo == Metodo::A ? QStringLiteral(" ORDER BY M.Codigo_Material ")
                               : QStringLiteral(" ORDER BY X.Codigo_Familia, X.Codigo_Grupo, X.Codigo_Material ");
}

// Both captions belong to the same ESTOQUE_MINIMO column, which method B treats as a reorder
// point.
QString CaptionMinimo(Metodo metodo)
{
    return metodo == Metodo::A ? QStringLiteral("Estoque Mínimo") : QStringLiteral("Ponto Reposição");
}

QString MontaSqlMaterial(Metodo metodo, const OpcoesLista& opcoes)
{
    // Each run-time line on a line of its own: method A's template ends in a
    // line comment.
    QString sql = SqlMaterial(metodo);
    // The order of these three steps matters. With all options on, method B gets WHERE ... Not In,
    // then AND ... <=, then ORDER BY, which SQL accepts only after the filters.
    if (opcoes.excluiItensOrdem) sql += QLatin1Char('\n') + LinhaExclusao(metodo);
    if (opcoes.abaixoMinimo) sql += QLatin1Char('\n') + LinhaAbaixoMinimo(metodo, opcoes.excluiItensOrdem);
    if (opcoes.ordena) sql += QLatin1Char('\n') + LinhaOrdenacao(metodo);
    return sql;
}

void GravaMateriaisDaOrdem(const QList<double>& codigosMaterial)
{
    // Clearing first keeps the codes of an earlier order from hiding materials in this list. With
    // no codes the subquery is empty, and Not In then excludes nothing.
    framework::LimpaClausulaIn(ChaveExclusao);
    for (double codigo : codigosMaterial) framework::GravaClausulaIn(ChaveExclusao, codigo);
}

MesesConsumo CalculaMesesConsumo(const QDate& hoje)
{
    // Steps a month back in place; January becomes December of the year before.
    const auto anterior = [](int& mes, int& ano) {
        if (--mes == 0) {
            mes = 12;
            --ano;
        }
    };
    // Filled from the newest month to the oldest, each one copied from its successor and moved
    // back once. For 15 February 2024, mes3 is January 2024, mes2 December 2023 and mes1 November
    // 2023.
    MesesConsumo m;
    m.mes3 = hoje.month();
    m.ano3 = hoje.year();
    anterior(m.mes3, m.ano3);
    m.mes2 = m.mes3;
    m.ano2 = m.ano3;
    anterior(m.mes2, m.ano2);
    m.mes1 = m.mes2;
    m.ano1 = m.ano2;
    anterior(m.mes1, m.ano1);
    return m;
}

void AplicaParametros(platform::db::Query& query, Metodo metodo, const ParametrosLista& p)
{
    // Planned anew at each opening, the list's statement took about as long
    // to plan as to run for a supplier of 500 materials (bench/purchasing).
    query.KeepPlan = true;
    query.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(p.codigoFornecedor);
    // The codes are held as doubles, and the conversion drops any fraction.
    query.ParamByName(QStringLiteral("codigo_marca")).SetAsInteger(qint64(p.codigoMarca));
    query.ParamByName(QStringLiteral("codigo_familia")).SetAsInteger(qint64(p.codigoFamilia));
    query.ParamByName(QStringLiteral("codigo_grupo")).SetAsInteger(qint64(p.codigoGrupo));
    query.ParamByName(QStringLiteral("empresa")).SetAsInteger(p.empresa);
    query.ParamByName(QStringLiteral("matriz")).SetAsInteger(p.matriz ? 1 : 0);
    // Only method A's statement has the three date parameters; for method B p.meses is not read.
    if (metodo == Metodo::A) {
        query.ParamByName(QStringLiteral("primeira_data")).SetAsDate(p.meses.primeiraData());
        query.ParamByName(QStringLiteral("segunda_data")).SetAsDate(p.meses.segundaData());
        query.ParamByName(QStringLiteral("terceira_data")).SetAsDate(p.meses.terceiraData());
    }
}

double Arredonda(double valor, int casas)
{
    const double limpo = std::round(valor * 1e6) / 1e6;
    // A negative casas gives a scale below one: with -1 it is 0.1, so -22.5 becomes -2.25, then
    // -2, and returns as -20. With 0 the same value gives -23.
    const double escala = std::pow(10.0, casas);
    return std::round(limpo * escala) / escala;
}

double SugestaoMetodoA(double mediaConsumo, double estoqueAtual)
{
    // An average of 30 and a stock of 45 suggest 15; a stock of 70 would give -10 and so suggests
    // 0.
    const double x = mediaConsumo * 2 - estoqueAtual;
    return x < 0 ? 0 : x;
}

double GiroMetodoA(double mediaConsumo)
{
    return mediaConsumo * 2;
}

double SugestaoMetodoB(double estoqueAtual, std::optional<double> estoqueMinimo, double comprasPendentes)
{
    if (!estoqueMinimo) return 0;
    const double b = estoqueAtual - *estoqueMinimo + comprasPendentes;
    const double unidades = Arredonda(b, 0);
    // A shortfall of 0.4 rounds to negative zero, which still compares as zero or more, so nothing
    // is suggested.
    if (unidades >= 0) return 0;
    // Tens are rounded from b itself, not from the rounded units: -14.6 gives 10, while going
    // through -15 would give 20. With -4.6 the tens are zero, so the 5 units are returned.
    const double dezenas = Arredonda(b, -1);
    return dezenas == 0 ? std::abs(unidades) : std::abs(dezenas);
}

bool PeriodoConsumoValido(const QDate& inicial, const QDate& final)
{
    // Equal dates are refused, so an accepted period spans at least one day.
    return inicial.isValid() && final.isValid() && final > inicial;
}

double MediaConsumoDiaria(double consumoPeriodo, const QDate& inicial, const QDate& final)
{
    // Counts the days between the dates, so 1 to 31 January is 30. The test below also prevents a
    // division by zero when the period was not checked beforehand.
    const qint64 dias = inicial.daysTo(final);
    return dias > 0 ? consumoPeriodo / double(dias) : 0;
}

double Cobertura(double saldoEstoque, double mediaConsumo)
{
    // With no consumption the result is the stock figure itself: 120 in stock gives 120.
    return saldoEstoque / (mediaConsumo == 0 ? 1 : mediaConsumo);
}

double ProjecaoSemana(double saldoEstoque, double mediaConsumo, int semana)
{
    // Not held at zero: 100 in stock at 3 a day gives -5 in week 5, which shows the stock running
    // out. Pending purchases are not counted in.
    return saldoEstoque - mediaConsumo * 7 * semana;
}

} // namespace korva::purchasing
