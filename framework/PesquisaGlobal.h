#pragma once

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QGridLayout;

// The look-up dialogs behind every code field: the caller hands over a query,
// the buyer finds and picks a row, and the caller receives one column of it
// (an invalid QVariant when the buyer cancels). They are created once at load
// and reused, so what the buyer left on their controls is there next time.
// Whatever the buyer types reaches the database as the bound parameter
// WordSearch, never as SQL text.
namespace korva::framework {

// The lines the dialogs with operators wrap the caller's query in; the search
// condition goes after the first, an order after the second.
extern const QString kClausulaWhere;   // "/* Clausula WHERE */"
extern const QString kClausulaOrderBy; // "/* Clausula ORDER BY */"

// A text for LIKE that matches itself only: \, % and _ are escaped with the
// backslash (the default escape character of PostgreSQL's LIKE).
QString EscapaLike(const QString& text);

// What the three dialogs share: the query and its grid, the OK / Cancela tool
// bar, the grid's pop-up menu and the search panel at the top.
class TF_PesquisaGlobalBase : public TF_BaseForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobalBase(QWidget* owner = nullptr);

    platform::db::Query Query;
    platform::db::DataSource DataSource1;
    QFrame* Panel1;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;

    virtual void B_OKClick(QObject* sender);
    virtual void B_CancelaClick(QObject* sender);

protected:
    // Column `resultField` (from 1) of the current row; invalid without a row.
    QVariant ValorDaColuna(int resultField) const;
    // Runs the menu command that a key stands for (Enter).
    void Comando(ui::MenuItem* item);
    // Whether the focused control is `container` or inside it.
    bool FocoEm(const QWidget* container) const;
    // Sizes the grid's columns to their titles and first rows.
    void DimensionaColunas();
    QGridLayout* panelLayout_;
};

// The oldest dialog: the caller writes the query, with the parameter
// WordSearch as the right-hand side of a LIKE when WordSearch is true.
class TF_PesquisaGlobal : public TF_PesquisaGlobalBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);

    ui::Label* Label1;
    ui::Edit* Word_Search;
    ui::RadioButton* RadioButton1; // "Conteúdo"
    ui::RadioButton* RadioButton2; // "Iniciado por"
    ui::RadioButton* RadioButton3; // "Finalizado por"
    ui::SpeedButton* B_Pesquisa;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Pesquisar2;

    // Set by the caller before Open.
    int ResultField = 1;  // the column Open returns, from 1
    bool WordSearch = false;
    // Every column of the row chosen by the last Open that ended with OK.
    QVariantList Results;

    // Shows the dialog over the query the caller has written into Query:
    // column ResultField of the chosen row, or an invalid QVariant on cancel.
    // A query that does not open raises before the dialog is shown.
    QVariant Open();
    QVariant GetResults(int index) const; // from 1

    void FormShow() override;
    void FormKeyPress(int& key) override;
    virtual void B_PesquisaClick(QObject* sender);

private:
    void BindWordSearch();
};

// What the dialogs with operators share: the column and operator lists, the
// value, the case options and the condition they write after the WHERE marker.
class TF_PesquisaGlobalOperador : public TF_PesquisaGlobalBase {
    Q_OBJECT
public:
    ui::ComboBox* ComboBox1; // the column
    ui::ComboBox* ComboBox2; // the operator
    ui::Edit* Word_Search;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

protected:
    TF_PesquisaGlobalOperador(const QStringList& operadores, QWidget* owner);
    // Replaces the condition after the last WHERE marker with the chosen
    // column, operator and case option, the value bound as WordSearch.
    void InsereCondicao();
    // Replaces everything from the last ORDER BY marker with the order by the
    // grid column's field (title click).
    void OrdenaPelaColuna(int column);
    // ComboBox1 := the query's column names.
    void PreencheColunas();
    void SelecionaItem(ui::ComboBox* combo, int position); // from 1
    // The row of the search panel under the column, operator and value.
    QGridLayout* panel() const { return panelLayout_; }
};

class TF_PesquisaGlobal2 : public TF_PesquisaGlobalOperador {
    Q_OBJECT
public:
    enum pgStyle { pgSingle, pgWordSearch };

    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);

    ui::SpeedButton* B_Pesquisa;

    // Wraps SQL, shows it and returns column ResultField (from 1) of the
    // chosen row, or an invalid QVariant on cancel. DefaultField (from 1) and
    // DefaultOperator (from 1, "Contendo" first) preselect the search.
    // Values names the query's own parameters (bound, kept while searching).
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QVariantMap& Values = {});

    void FormShow() override;
    void FormKeyPress(int& key) override;
    virtual void B_PesquisaClick(QObject* sender);
};

class TF_PesquisaGlobal5 : public TF_PesquisaGlobalOperador {
    Q_OBJECT
public:
    enum pgStyle { pgSingle, pgWordSearch };

    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);

    ui::SpeedButton* B_Localiza;

    // As TF_PesquisaGlobal2::Open ("Iniciado" first among the operators),
    // ordered by OrderField when given. A column named ROWID (any case) is
    // neither shown nor offered for the search, but counts for ResultField.
    // A search with exactly one hit closes the dialog with that row.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField, const QVariantMap& Values = {});

    void FormShow() override;
    void FormKeyPress(int& key) override;
    virtual void B_LocalizaClick(QObject* sender);

private:
    void EscondeRowId();
    pgStyle style_ = pgWordSearch;
};

// Module-wide dialogs, created at load and freed at LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace korva::framework
