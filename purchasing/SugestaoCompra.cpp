#include "purchasing/SugestaoCompra.h"

#include "framework/Globais.h"
#include "platform/db/Query.h"

#include <cmath>

namespace korva::purchasing {

// The suppliers whose links count: the supplier itself, or with :matriz = 1
// every supplier of the same CGC together with those of the same CGC_MATRIZ.
#define KORVA_CONJUNTO_FORNECEDORES                                                            \
    "                  SELECT FS.CODIGO_FORNECEDOR\n"                                           \
    "                    FROM KORVA_MAT.FORNECEDOR FS, KORVA_MAT.FORNECEDOR FA\n"               \
    "                   WHERE FA.CODIGO_FORNECEDOR = CAST(CAST(:codigo_fornecedor AS numeric) AS bigint)\n" \
    "                     AND (FS.CODIGO_FORNECEDOR = FA.CODIGO_FORNECEDOR\n"                   \
    "                          OR (CAST(:matriz AS integer) = 1\n"                              \
    "                              AND (FS.CGC = FA.CGC OR FS.CGC_MATRIZ = FA.CGC_MATRIZ)))\n"

// Brand, family and group: 0 means any. A material without a brand stays in
// the list when no brand is chosen.
#define KORVA_FILTRO_MARCA_FAMILIA_GRUPO                                                                                  \
    "           AND NVL(M.CODIGO_MARCA, 0) = CASE CAST(:codigo_marca AS bigint) WHEN 0 THEN NVL(M.CODIGO_MARCA, 0)\n"          \
    "                                        ELSE CAST(:codigo_marca AS bigint) END\n"                                         \
    "           AND M.CODIGO_FAMILIA = CASE CAST(:codigo_familia AS bigint) WHEN 0 THEN M.CODIGO_FAMILIA\n"                      \
    "                                  ELSE CAST(:codigo_familia AS bigint) END\n"                                             \
    "           AND M.CODIGO_GRUPO = CASE CAST(:codigo_grupo AS bigint) WHEN 0 THEN M.CODIGO_GRUPO\n"                            \
    "                                ELSE CAST(:codigo_grupo AS bigint) END\n"

// Each material is listed once, however many suppliers of the set are linked
// to it, and its pending purchases are summed once: the open orders' items
// are summed per material once for the whole list and joined (0 for a
// material without any), the same figure as a sum per material. The inner
// query is kept apart (OFFSET 0) so that its functions run once per material.
const char* const SqlMaterialA =
    "SELECT /*PRG #1503*/ M.*,\n"
    "       CASE WHEN SIGN((M.MEDIA_CONSUMO * 2) - M.ESTOQUE_ATUAL) = -1 THEN 0\n"
    "            ELSE (M.MEDIA_CONSUMO * 2) - M.ESTOQUE_ATUAL END SUGESTAO_COMPRA,\n"
    "       (M.MEDIA_CONSUMO * 2) GIRO\n"
    "  FROM (SELECT M.CODIGO_MATERIAL, M.NOME, M.TIPO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA,\n"
    "               M.PESO_BRUTO, M.PESO_LIQUIDO, M.PRECO_PRAZO, M.SITUACAO,\n"
    "               NVL(EA.QUANTIDADE, 0) ESTOQUE_ATUAL,\n"
    "               E.ESTOQUE_MINIMO,\n"
    "               NVL(CM.MEDIA, 0) MEDIA_CONSUMO,\n"
    "               F.LOTE_VALIDADE_COMPRA,\n"
    "               NVL(PC.COMPRAS_PENDENTES, 0) COMPRAS_PENDENTES,\n"
    "               CAST(:empresa AS integer) EMPRESA,\n"
    "               CAST(:primeira_data AS timestamp(0)) PRIMEIRA_DATA,\n"
    "               CAST(:segunda_data AS timestamp(0)) SEGUNDA_DATA,\n"
    "               CAST(:terceira_data AS timestamp(0)) TERCEIRA_DATA\n"
    "          FROM KORVA_MAT.MATERIAL M\n"
    "          JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO\n"
    "          JOIN KORVA_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "          JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA\n"
    "          LEFT JOIN (SELECT IC.CODIGO_MATERIAL, SUM(IC.QUANTIDADE - IC.QUANTIDADE_RECEBIDA) COMPRAS_PENDENTES\n"
    "                       FROM KORVA_MAT.ITEM_COMPRA IC\n"
    "                       JOIN KORVA_MAT.ORDEM_COMPRA OC ON OC.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA\n"
    "                                                     AND OC.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA\n"
    "                      WHERE IC.QUANTIDADE_RECEBIDA < IC.QUANTIDADE\n"
    "                        AND OC.DATA_BAIXA IS NULL\n"
    "                        AND OC.ENVIADA = 1\n"
    "                        AND TRUNC(OC.CODIGO_EMPRESA) = CAST(:empresa AS integer)\n"
    "                      GROUP BY IC.CODIGO_MATERIAL) PC ON PC.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "          LEFT JOIN KORVA_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "                                       AND E.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO\n"
    "          LEFT JOIN KORVA_MAT.ESTOQUES_EM(TRUNC(SYSDATE()), CAST(:empresa AS integer)) EA\n"
    "                 ON EA.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "          LEFT JOIN KORVA_MAT.CONSUMOS_MEDIOS_PERIODO_MES(CAST(:primeira_data AS timestamp(0)),\n"
    "                                                          LAST_DAY(CAST(:terceira_data AS timestamp(0))), 3) CM\n"
    "                 ON CM.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "         WHERE I.COMPRA = 1\n"
    "           AND M.FORMA_COMPRA = 'DI'\n"
    KORVA_FILTRO_MARCA_FAMILIA_GRUPO
    "           AND EXISTS (SELECT 1\n"
    "                         FROM KORVA_MAT.MATERIAL_FORNECEDOR MF\n"
    "                        WHERE MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "                          AND MF.CODIGO_FORNECEDOR IN (\n"
    KORVA_CONJUNTO_FORNECEDORES
    "                          ))\n"
    "        OFFSET 0) M\n"
    "WHERE 0 = 0  -- /* sql mudado em tempo de execução */";

// V: the raw figures of each material; X: stock, average and balance; the
// outer query: coverage, suggestion and the eight weekly projections. The
// inner queries are kept apart (OFFSET 0) so that each figure is computed
// once per material, not once for every expression that reads it.
// The stock of a day is the company's latest daily balance on or before it,
// read from the current balance when the day is not before that balance's
// (today and a period ending today always are): a read of the daily balances
// costs a cache miss per material. CONSUMO_PERIODO, the sales and write-offs
// of the material dated within the period (both ends included, every
// company), is the running consumption at the period's end less the one
// before its start, the first read likewise from the current running total
// when the period ends after it: the same result as a sum over the period's
// movements (null when the material never sold; nothing for a period that
// ends before it starts).
// COMPRAS_PENDENTES is joined as in method A.
// The blocking check filters V's rows rather than the material table, so it
// runs for the supplier's materials only, not for every material of the
// catalogue that the other conditions let through; same rows.
// An end of the company's consumption period (an empty one is now) as a
// value of its own: the figures of that date are then read once for the
// whole list, not once per material.
#define KORVA_PERIODO(fim)                                                                                   \
    "(SELECT NVL(PP.PERIODO_CONSUMO_" fim ", SYSDATE()::timestamp(0)) FROM KORVA_MAT.PARAMETRO_MATERIAIS PP" \
    " WHERE PP.CODIGO_EMPRESA = CAST(:EMPRESA AS integer))"

const char* const SqlMaterialB =
    "SELECT /*PRG #1503*/ X.CODIGO_MATERIAL, X.CODIGO_GRUPO, X.CODIGO_FAMILIA, X.NOME, X.TIPO_MATERIAL,\n"
    "       X.LEAD_TIME, X.PESO_BRUTO, X.PESO_LIQUIDO, X.CODIGO_UNIDADE_MEDIDA, X.ESTOQUE_MINIMO,\n"
    "       X.PERIODO_CONSUMO_INICIAL, X.PERIODO_CONSUMO_FINAL, X.ESTOQUE_ATUAL, X.MEDIA_CONSUMO,\n"
    "       X.SALDO_ESTOQUE,\n"
    "       X.SALDO_ESTOQUE / CASE WHEN X.MEDIA_CONSUMO = 0 THEN 1 ELSE X.MEDIA_CONSUMO END COBERTURA,\n"
    "       X.COMPRAS_PENDENTES, X.LOTE_VALIDADE_COMPRA,\n"
    "       CASE WHEN NVL(ROUND(X.ESTOQUE_ATUAL - X.ESTOQUE_MINIMO + X.COMPRAS_PENDENTES, 0), 0) >= 0 THEN 0\n"
    "            WHEN ROUND(X.ESTOQUE_ATUAL - X.ESTOQUE_MINIMO + X.COMPRAS_PENDENTES, -1) = 0\n"
    "                 THEN ABS(ROUND(X.ESTOQUE_ATUAL - X.ESTOQUE_MINIMO + X.COMPRAS_PENDENTES, 0))\n"
    "            ELSE ABS(ROUND(X.ESTOQUE_ATUAL - X.ESTOQUE_MINIMO + X.COMPRAS_PENDENTES, -1)) END SUGESTAO_COMPRA,\n"
    "       X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 7 SEMANA1,\n"
    "       X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 14 SEMANA2,\n"
    "       X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 21 SEMANA3,\n"
    "       X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 28 SEMANA4,\n"
    "       X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 35 SEMANA5,\n"
    "       X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 42 SEMANA6,\n"
    "       X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 49 SEMANA7,\n"
    "       X.SALDO_ESTOQUE - X.MEDIA_CONSUMO * 56 SEMANA8\n"
    "  FROM (SELECT V.CODIGO_MATERIAL, V.CODIGO_GRUPO, V.CODIGO_FAMILIA, V.NOME, V.TIPO_MATERIAL,\n"
    "               V.LEAD_TIME, V.PESO_BRUTO, V.PESO_LIQUIDO, V.CODIGO_UNIDADE_MEDIDA, V.ESTOQUE_MINIMO,\n"
    "               V.PERIODO_CONSUMO_INICIAL, V.PERIODO_CONSUMO_FINAL,\n"
    "               V.ESTOQUE_DIA - V.ESTOQUE_VENDIDO ESTOQUE_ATUAL,\n"
    "               NVL(CASE WHEN V.DIAS_PERIODO > 0 THEN V.CONSUMO_PERIODO / V.DIAS_PERIODO END, 0) MEDIA_CONSUMO,\n"
    "               V.ESTOQUE_PERIODO_CONSUMO - V.ESTOQUE_VENDIDO SALDO_ESTOQUE,\n"
    "               V.COMPRAS_PENDENTES, V.LOTE_VALIDADE_COMPRA\n"
    "          FROM (SELECT M.CODIGO_MATERIAL, M.CODIGO_GRUPO, M.CODIGO_FAMILIA, M.NOME, M.TIPO_MATERIAL,\n"
    "                       M.LEAD_TIME, M.PESO_BRUTO, M.PESO_LIQUIDO, M.CODIGO_UNIDADE_MEDIDA,\n"
    "                       E.ESTOQUE_MINIMO,\n"
    "                       TRUNC(NVL(P.PERIODO_CONSUMO_INICIAL, SYSDATE()::timestamp(0))) PERIODO_CONSUMO_INICIAL,\n"
    "                       TRUNC(NVL(P.PERIODO_CONSUMO_FINAL, SYSDATE()::timestamp(0))) PERIODO_CONSUMO_FINAL,\n"
    "                       NVL(EH.QUANTIDADE, 0) ESTOQUE_DIA,\n"
    "                       NVL(EP.QUANTIDADE, 0) ESTOQUE_PERIODO_CONSUMO,\n"
    "                       NVL(EV.QUANTIDADE, 0) ESTOQUE_VENDIDO,\n"
    "                       CP.QUANTIDADE CONSUMO_PERIODO,\n"
    "                       EXTRACT(EPOCH FROM (NVL(P.PERIODO_CONSUMO_FINAL, SYSDATE()::timestamp(0))\n"
    "                                          - NVL(P.PERIODO_CONSUMO_INICIAL, SYSDATE()::timestamp(0)))) / 86400 DIAS_PERIODO,\n"
    "                       NVL(PC.COMPRAS_PENDENTES, 0) COMPRAS_PENDENTES,\n"
    "                       F.LOTE_VALIDADE_COMPRA\n"
    "                  FROM KORVA_MAT.MATERIAL M\n"
    "                  JOIN KORVA_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO\n"
    "                  JOIN KORVA_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "                  JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA\n"
    "                  JOIN KORVA_MAT.PARAMETRO_MATERIAIS P ON P.CODIGO_EMPRESA = CAST(:EMPRESA AS integer)\n"
    "                  LEFT JOIN (SELECT IC.CODIGO_MATERIAL, SUM(IC.QUANTIDADE - IC.QUANTIDADE_RECEBIDA) COMPRAS_PENDENTES\n"
    "                               FROM KORVA_MAT.ITEM_COMPRA IC\n"
    "                               JOIN KORVA_MAT.ORDEM_COMPRA O ON O.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA\n"
    "                                                            AND O.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA\n"
    "                              WHERE IC.QUANTIDADE_RECEBIDA < IC.QUANTIDADE\n"
    "                                AND O.DATA_BAIXA IS NULL\n"
    "                                AND O.ENVIADA = 1\n"
    "                                AND O.CODIGO_EMPRESA = CAST(:empresa AS integer)\n"
    "                              GROUP BY IC.CODIGO_MATERIAL) PC ON PC.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "                  LEFT JOIN KORVA_MAT.ESTOQUE E ON E.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "                                               AND E.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO\n"
    "                  LEFT JOIN KORVA_MAT.ESTOQUES_EM(TRUNC(SYSDATE()), CAST(:empresa AS integer)) EH\n"
    "                         ON EH.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "                  LEFT JOIN KORVA_MAT.ESTOQUES_EM(" KORVA_PERIODO("FINAL") ", CAST(:EMPRESA AS integer)) EP\n"
    "                         ON EP.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "                  LEFT JOIN PKG_PEDIDO.ESTOQUES_VENDIDOS(CAST(:empresa AS integer)) EV\n"
    "                         ON EV.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "                  LEFT JOIN KORVA_MAT.CONSUMOS_NO_PERIODO(" KORVA_PERIODO("INICIAL") ",\n"
    "                                                          " KORVA_PERIODO("FINAL") ") CP\n"
    "                         ON CP.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "                 WHERE I.COMPRA = 1\n"
    "                   AND M.FORMA_COMPRA = 'DI'\n"
    KORVA_FILTRO_MARCA_FAMILIA_GRUPO
    "                   AND M.CODIGO_MATERIAL IN (SELECT MF.CODIGO_MATERIAL\n"
    "                                               FROM KORVA_MAT.MATERIAL_FORNECEDOR MF\n"
    "                                              WHERE MF.CODIGO_FORNECEDOR IN (\n"
    KORVA_CONJUNTO_FORNECEDORES
    "                                              ))\n"
    "                OFFSET 0) V\n"
    "         WHERE NOT EXISTS (SELECT 1 FROM KORVA.SITUACOES_BLOQUEIO_MATERIAL() B\n"
    "                            WHERE B.CODIGO_MATERIAL = V.CODIGO_MATERIAL AND B.TIPO = 'B')\n"
    "        OFFSET 0) X\n"
    "\n";

#undef KORVA_PERIODO
#undef KORVA_CONJUNTO_FORNECEDORES
#undef KORVA_FILTRO_MARCA_FAMILIA_GRUPO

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
    if (metodo == Metodo::A)
        return QStringLiteral(" AND KORVA_MAT.ESTOQUE_ATUAL(M.Codigo_Material, SYSDATE(), CAST(:EMPRESA AS integer)) <= M.Estoque_Minimo");
    return aposExclusao ? QStringLiteral(" AND X.ESTOQUE_ATUAL <= X.ESTOQUE_MINIMO ")
                        : QStringLiteral(" WHERE X.ESTOQUE_ATUAL <= X.ESTOQUE_MINIMO ");
}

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

QString CaptionMinimo(Metodo metodo)
{
    return metodo == Metodo::A ? QStringLiteral("Estoque Mínimo") : QStringLiteral("Ponto Reposição");
}

QString MontaSqlMaterial(Metodo metodo, const OpcoesLista& opcoes)
{
    // Each run-time line on a line of its own: method A's template ends in a
    // line comment.
    QString sql = SqlMaterial(metodo);
    if (opcoes.excluiItensOrdem) sql += QLatin1Char('\n') + LinhaExclusao(metodo);
    if (opcoes.abaixoMinimo) sql += QLatin1Char('\n') + LinhaAbaixoMinimo(metodo, opcoes.excluiItensOrdem);
    if (opcoes.ordena) sql += QLatin1Char('\n') + LinhaOrdenacao(metodo);
    return sql;
}

void GravaMateriaisDaOrdem(const QList<double>& codigosMaterial)
{
    framework::LimpaClausulaIn(ChaveExclusao);
    for (double codigo : codigosMaterial) framework::GravaClausulaIn(ChaveExclusao, codigo);
}

MesesConsumo CalculaMesesConsumo(const QDate& hoje)
{
    const auto anterior = [](int& mes, int& ano) {
        if (--mes == 0) {
            mes = 12;
            --ano;
        }
    };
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
    query.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(p.codigoFornecedor);
    query.ParamByName(QStringLiteral("codigo_marca")).SetAsInteger(qint64(p.codigoMarca));
    query.ParamByName(QStringLiteral("codigo_familia")).SetAsInteger(qint64(p.codigoFamilia));
    query.ParamByName(QStringLiteral("codigo_grupo")).SetAsInteger(qint64(p.codigoGrupo));
    query.ParamByName(QStringLiteral("empresa")).SetAsInteger(p.empresa);
    query.ParamByName(QStringLiteral("matriz")).SetAsInteger(p.matriz ? 1 : 0);
    if (metodo == Metodo::A) {
        query.ParamByName(QStringLiteral("primeira_data")).SetAsDate(p.meses.primeiraData());
        query.ParamByName(QStringLiteral("segunda_data")).SetAsDate(p.meses.segundaData());
        query.ParamByName(QStringLiteral("terceira_data")).SetAsDate(p.meses.terceiraData());
    }
}

double Arredonda(double valor, int casas)
{
    const double limpo = std::round(valor * 1e6) / 1e6;
    const double escala = std::pow(10.0, casas);
    return std::round(limpo * escala) / escala;
}

double SugestaoMetodoA(double mediaConsumo, double estoqueAtual)
{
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
    if (unidades >= 0) return 0;
    const double dezenas = Arredonda(b, -1);
    return dezenas == 0 ? std::abs(unidades) : std::abs(dezenas);
}

bool PeriodoConsumoValido(const QDate& inicial, const QDate& final)
{
    return inicial.isValid() && final.isValid() && final > inicial;
}

double MediaConsumoDiaria(double consumoPeriodo, const QDate& inicial, const QDate& final)
{
    const qint64 dias = inicial.daysTo(final);
    return dias > 0 ? consumoPeriodo / double(dias) : 0;
}

double Cobertura(double saldoEstoque, double mediaConsumo)
{
    return saldoEstoque / (mediaConsumo == 0 ? 1 : mediaConsumo);
}

double ProjecaoSemana(double saldoEstoque, double mediaConsumo, int semana)
{
    return saldoEstoque - mediaConsumo * 7 * semana;
}

} // namespace korva::purchasing
