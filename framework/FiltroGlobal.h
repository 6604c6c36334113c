#pragma once

#include "framework/Bases.h"
#include "framework/EntryGrid.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"

#include <QListWidget>
#include <optional>
#include <vector>

class QScrollArea;

// The filter dialogs of the list screens: the criterion editor of the first
// generation and the criteria grid of the later one.
namespace korva::framework {

// The criterion editor: the user composes a selection criterion as SQL
// condition text (it runs on the user's own connection and rights) and the
// fields to order by; the result is tested against the database before the
// dialog accepts it.
class TF_FiltroGlobal : public TFilter {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal(QWidget* owner = nullptr);

    ui::PageControl* PageControl1;
    ui::TabSheet* TabCriterio;
    ui::TabSheet* TabClassificacao;
    // "Critério de Seleção"
    QListWidget* ListFieldWhere;
    ui::Memo* MemoWhere;
    ui::SpeedButton* SpeedButton1; // "&Limpar"
    ui::SpeedButton* SpeedButton2; // "&Restaurar"
    ui::GroupBox* GroupOperadores;
    ui::SpeedButton* B_Igual;
    ui::SpeedButton* B_Diferente;
    ui::SpeedButton* B_Menor;
    ui::SpeedButton* B_Maior;
    ui::SpeedButton* B_MenorIgual;
    ui::SpeedButton* B_MaiorIgual;
    ui::SpeedButton* B_AbreParenteses;
    ui::SpeedButton* B_FechaParenteses;
    ui::SpeedButton* B_E;
    ui::SpeedButton* B_OU;
    ui::SpeedButton* B_IniciadoPor;
    ui::SpeedButton* B_Contendo;
    ui::SpeedButton* B_FinalizadoPor;
    ui::SpeedButton* B_Periodo;
    // "Classificação"
    QListWidget* ListFieldOrder;
    QListWidget* ListFieldOrderSelect;
    ui::SpeedButton* B_adiciona;
    ui::SpeedButton* B_Remove;
    ui::CheckBox* ckDesc;
    // The test query.
    Query Query1;

    Query* MTable = nullptr;
    QString SQL_MAINTABLE;
    QString CONDICAO_EXTRA;
    QString StrWhere;
    QString ResultCommand;
    std::vector<ParametroSalvo> ParametersValues;
    int ParametersCount = 0;

    // Before the call: SQL_MAINTABLE, the memo's text, CONDICAO_EXTRA and the
    // order list. Returns the new SQL on OK, else the query's current SQL.
    // Hidden: the OK step runs at once and a failing test raises.
    QString Filtro(Query& MainTable, bool Oculto);

    QStringList OrdemSelecionada() const;
    void SetOrdemSelecionada(const QStringList& itens);

    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;
    void B_adicionaClick(QObject* sender);
    void B_RemoveClick(QObject* sender);

private:
    void passoOK(bool oculto);
    QString campoSelecionado() const;
    platform::db::FieldType tipoCampo(const QString& campo) const;
    std::optional<QString> formataValor(const QString& campo, const QString& valor) const;
    void acrescenta(const QString& texto);
    void comparacao(const QString& titulo, const QString& operador);
    void semelhanca(const QString& titulo, const QString& prefixo, const QString& sufixo);
    void periodo();
    void insereOrdenado(QListWidget* lista, const QString& item);
};

extern TF_FiltroGlobal* F_FiltroGlobal;

// The criteria grid: each row a connector, a field, an operator and one or two
// values; on OK the region between the WHERE and ORDER BY markers of the
// list's query is rewritten (values bound, never written into the SQL) and the
// list reopened.
class TF_FiltroGlobal2 : public TFilter {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* owner = nullptr);

    // The criteria rows, in memory: CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2.
    platform::db::DataSet Q_Criterio;
    Query QryTeste;

    // One row of the control grid, bound to the criteria row of the same position.
    struct Linha {
        QFrame* Painel;
        ui::ComboBox* DBComboBox3; // CONECTOR
        ui::ComboBox* DBComboBox1; // CAMPO
        ui::ComboBox* DBComboBox2; // OPERADOR
        ui::Edit* DBEdit1;         // VALOR1
        ui::Edit* DBEdit2;         // VALOR2
    };
    std::vector<Linha> Linhas;
    int LinhaAtual = -1;

    ui::Label* LabelCriterio;
    ui::SpeedButton* DBNavigator1Insert;
    ui::SpeedButton* DBNavigator1Delete;
    QScrollArea* DBCtrlGrid1;

    QString CampoDefault;
    std::vector<ParametroSalvo> ParametersValues;
    bool OK = false;

    // Shows the dialog over the rows of Q_Criterio (filled by the caller); on OK
    // rewrites and reopens MTable.
    void Filtro(Query& MTable);

    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;
    void InsereLinha();
    void ExcluiLinha();

    static const QStringList& Operadores();

private:
    void montaLinhas();
    void gravaCampo(int linha, const QString& campo, const QString& valor);
    void operadorEscolhido(int linha);
    void ajustaValores(int linha);
    void marcaLinhaAtual(int linha);
    QStringList camposDaLista_;
};

// Registers both dialogs with the list bases' filter hooks. Called once at load.
void RegistraDialogosFiltro();

} // namespace korva::framework
