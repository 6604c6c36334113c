#pragma once

// The two purchase-suggestion methods of the replenishment screen: their
// material-list SQL, the parameters it takes, and the figures of one row as
// the database computes them.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace korva::platform::db {
class Query;
}

namespace korva::purchasing {

enum class Metodo { A, B };

// The configuration value "Sugestao_Compra" ("METODO_A" / "METODO_B", compared
// as text); any other value has no method.
std::optional<Metodo> MetodoSugestao(const QString& valorConfiguracao);
QString NomeMetodo(Metodo metodo);

// The templates of Q_Material_A and Q_Material_B. Run-time lines are appended
// after their last line ("WHERE 0 = 0  -- ..." and ") X").
extern const char* const SqlMaterialA;
extern const char* const SqlMaterialB;
QString SqlMaterial(Metodo metodo);

// Run-time lines of the list.
QString LinhaAbaixoMinimo(Metodo metodo, bool aposExclusao);
// Excludes the open order's materials: their codes are rows of this
// connection's IN-list under ChaveExclusao (GravaMateriaisDaOrdem).
QString LinhaExclusao(Metodo metodo);
QString LinhaOrdenacao(Metodo metodo);
QString CaptionMinimo(Metodo metodo); // "Estoque Mínimo" / "Ponto Reposição"

constexpr int ChaveExclusao = 1;

struct OpcoesLista {
    bool abaixoMinimo = false;     // CheckBox5
    bool excluiItensOrdem = false; // the order holds items (codes written with GravaMateriaisDaOrdem)
    bool ordena = true;            // the ordering line (the filter rebuilds go without it)
};
// The list's SQL text: the template and the run-time lines, one per line.
QString MontaSqlMaterial(Metodo metodo, const OpcoesLista& opcoes);

// Replaces this connection's IN-list rows of ChaveExclusao by the given codes.
void GravaMateriaisDaOrdem(const QList<double>& codigosMaterial);

// The three consumption months of method A, oldest first: the third, second
// and first month before the month of `hoje`.
struct MesesConsumo {
    int mes1 = 0, ano1 = 0, mes2 = 0, ano2 = 0, mes3 = 0, ano3 = 0;
    QDate primeiraData() const { return QDate(ano1, mes1, 1); }
    QDate segundaData() const { return QDate(ano2, mes2, 1); }
    QDate terceiraData() const { return QDate(ano3, mes3, 1); }
};
MesesConsumo CalculaMesesConsumo(const QDate& hoje);

struct ParametrosLista {
    double codigoFornecedor = 0;
    double codigoMarca = 0;   // 0 = any
    double codigoFamilia = 0; // 0 = any
    double codigoGrupo = 0;   // 0 = any
    int empresa = 0;
    bool matriz = false;      // every supplier of the same CGC or CGC_MATRIZ
    MesesConsumo meses;       // method A only
};
// Binds every parameter the method's list takes. The list keeps one plan for
// the session: its statement is planned alike for any values (the kept rows
// read by their index, or the routines that compute them).
void AplicaParametros(platform::db::Query& query, Metodo metodo, const ParametrosLista& p);

// ROUND of the database: halves away from zero, `casas` may be negative.
// Quantities carry at most a few decimals, so the value is first taken to
// six places to undo binary noise (12.3 - 40 + 5.2 is -22.5, not -22.4999...).
double Arredonda(double valor, int casas);

// Method A: twice the monthly average less the stock, never negative; not rounded.
double SugestaoMetodoA(double mediaConsumo, double estoqueAtual);
double GiroMetodoA(double mediaConsumo);

// Method B: the shortfall b = stock - reorder point + pending against the
// reorder point, in units below 5 and in tens from there; 0 when b rounds to
// zero or more, and 0 without a reorder point.
double SugestaoMetodoB(double estoqueAtual, std::optional<double> estoqueMinimo, double comprasPendentes);

// The consumption period: the final date must be after the initial date.
bool PeriodoConsumoValido(const QDate& inicial, const QDate& final);
// Daily average over the period; 0 for a period that is not positive.
double MediaConsumoDiaria(double consumoPeriodo, const QDate& inicial, const QDate& final);
// Days of coverage (an average of 0 divides as 1) and the weekly projection k = 1..8.
double Cobertura(double saldoEstoque, double mediaConsumo);
double ProjecaoSemana(double saldoEstoque, double mediaConsumo, int semana);

} // namespace korva::purchasing
