#pragma once

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/lang/Translation.h"
#include "platform/ui/DBGrid.h"

#include <functional>

// The list screens: a grid over a main query with new, alter, delete, filter,
// print and close, the user's rights on those commands, the filter that
// rewrites the query, a printed list and title-click ordering.
namespace korva::framework {

using platform::db::Query;

// A parameter of the list's query, kept across a rewrite of its text.
struct ParametroSalvo {
    QString Nome;
    platform::db::FieldType Tipo;
    QVariant Valor;
};
std::vector<ParametroSalvo> SalvaParametros(Query& q);
void RestauraParametros(Query& q, const std::vector<ParametroSalvo>& params);

// What the criterion filter computes on OK: the list's first SQL wrapped as a
// derived table X, the condition (the criterion and the extra condition) and
// the order. The test text adds "and 1 = 0".
struct FiltroComposto {
    QString ResultCommand;
    QString TestCommand;
};
FiltroComposto ComporFiltro(const QString& sqlMainTable, const QString& criterio, const QString& condicaoExtra,
                            const QStringList& ordem);
// The descending fix of an order list ("\"NOME desc\"" becomes "\"NOME\" desc").
QString CorrigeDescendente(const QString& commaText);

// The filter dialogs are built on this base; until one is registered the
// filter command runs the criterion filter's OK step without a dialog.
struct PedidoFiltro {
    QString SQL_MAINTABLE;
    QString Criterio;
    QString CondicaoExtra;
    QStringList Ordem;
    bool Oculto = false;
};
struct RespostaFiltro {
    QString SQL;
    QString Criterio;
    QStringList Ordem;
    std::vector<ParametroSalvo> Parametros;
};
using FiltroGlobalFn = std::function<RespostaFiltro(Query& mainTable, const PedidoFiltro&)>;
void RegistraFiltroGlobal(FiltroGlobalFn fn);
RespostaFiltro ExecutaFiltroGlobal(Query& mainTable, const PedidoFiltro& pedido);

// The printed list of a grid; registered by the list reports.
using ListagemFn = std::function<void(ui::DBGrid& grid, const QString& title, bool generation5)>;
void RegistraListagem(ListagemFn fn);
bool ListagemDisponivel();

// Title clicks for any data grid on a query.
void OrdenaPorColuna(ui::DBGrid& grid, int column);

// The pieces the title clicks share. The query a grid shows (or null), with the
// clicked column's field.
Query* QueryDaGrade(ui::DBGrid& grid);
// The text before the order marker (or the whole text wrapped as the derived
// table X), then the marker and the order line; the query is reopened on it.
void ReordenaTexto(Query& q, const QString& orderLine);
// The lines from the last order marker on (not on the first line) give way to
// the marker and the order line; the WHERE marker is added when there was no
// order marker (record forms) or when the text has none (list forms).
enum class MarcadorWhere { SemMarcadorOrderBy, SemMarcadorWhere };
void ReordenaLinhas(Query& q, const QString& orderLine, MarcadorWhere regra);
// Copies the rows of one criteria dataset into another.
void CopiaCriterios(platform::db::DataSet& Destino, platform::db::DataSet& Origem);

class TF_EntryGridBase : public TF_BaseForm {
    Q_OBJECT
public:
    TF_EntryGridBase(QWidget* owner, bool generation5);

    Query* MainTable = nullptr;
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    ui::DBGrid* Grid = nullptr;

    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* B_Exclui;
    ui::SpeedButton* B_Localiza = nullptr;
    ui::SpeedButton* B_Pesquisa_Principal = nullptr;
    ui::SpeedButton* B_Filtro;
    ui::SpeedButton* B_Print;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Altera1;
    ui::MenuItem* Exclui1;
    ui::MenuItem* Filtro1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* Sair1;

    void FormDestroy() override;
    virtual void B_AlteraClick(QObject*) {}
    virtual void B_ExcluiClick(QObject*) {}
    virtual void B_NovoClick(QObject*) {}
    virtual void B_FiltroClick(QObject* sender) = 0;
    virtual void B_PrintClick(QObject* sender);
    virtual void B_SairClick(QObject*) { Close(); }

protected:
    void leDireitos();
    virtual QString tituloListagem() const;
    bool generation5_;
};

class TF_EntryGrid2 : public TF_EntryGridBase {
    Q_OBJECT
public:
    explicit TF_EntryGrid2(QWidget* owner = nullptr);

    Query* MainTableFiltro = nullptr;
    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;
    QString ULTIMA_CONDICAO_EXTRA;
    ui::MenuItem* Permisses1;

    void FormShow() override;
    void FormDestroy() override;
    void FormKeyPress(int& key) override;
    void B_FiltroClick(QObject* sender) override;

    void SetMaintableFiltro(Query* query) { MainTableFiltro = query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // An extra condition without the dialog; a typed value travels as :VALOR_PESQUISA.
    void AplicaFiltro(const QString& Condicao, const QString& Valor = QString());
    // Reads the current row of MainTable again from the database.
    void AtualizaValueFields(const QString& pChaveUnica);
    // Title click: alternating ascending and descending order.
    void OnCliqueTitulo(ui::DBGrid& grid, int column);

private:
    void filtra(bool oculto, const QString& condicaoExtra, const QString* valor);
};

class TF_EntryGrid5 : public TF_EntryGridBase {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* owner = nullptr);

    Query MainTableQuery;
    platform::db::UpdateSQL UPD_MainTable;
    platform::db::DataSource DS_MainTable;
    // The remembered criteria rows of the criteria-grid filter (memory rows).
    platform::db::DataSet Q_Criterio_Filtro2;
    platform::lang::FormTranslation siLang_F_EntryGrid5;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void FormKeyPress(int& key) override;
    void B_FiltroClick(QObject* sender) override;
    virtual void B_LocalizaClick(QObject* sender);
    void Ativa_Desativa_Botoes();
    void CliqueTitulo(ui::DBGrid& grid, int column);
    void CliqueTituloCxGrid(ui::DBGrid& grid, int column);

protected:
    QString tituloListagem() const override;
};

// The criteria-grid filter registered by the filter dialogs.
using FiltroGlobal2Fn = std::function<bool(Query& mainTable, platform::db::DataSet& criterios, QWidget* owner)>;
void RegistraFiltroGlobal2(FiltroGlobal2Fn fn);

} // namespace korva::framework
