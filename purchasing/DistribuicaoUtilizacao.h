#pragma once

// "Distribuição Financeira": one share of an item's financial distribution
// (an amount charged to a commitment or ledger account and, where the account
// asks for it, to a cost object). Each opener owns its own instance and hands
// it its distribution dataset through the record protocol; the form reads the
// item and order it works for through the opener's callback, so two openers
// never share state.

#include "framework/DetailGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBControls.h"

#include <functional>

namespace korva::purchasing {

namespace db = platform::db;
namespace ui = platform::ui;

// The item and order whose distribution is edited, as the opener sees them now.
struct ItemDistribuido {
    double codigoMaterial = 0;
    QString tipoAplicacao;  // "E" stock, "A" direct application
    int codigoEmpresa = 0;  // the order's company
};

// What the account look-up tells about a commitment under the unified chart.
struct ContaContabil {
    bool encontrada = false;
    int possuiCentroCusto = 0;
    int possuiObjetoCusto = 0;      // how many cost objects the account links
    QVariant codigoObjetoCusto;     // the one linked, when exactly one
    QString descricaoObjeto;
    QVariant codigoContaContabil;
};

// Round to the cent, halves to even, as the distribution compares amounts.
double CentavosPar(double valor);

// The rate-table panel of both item dialogs ("Tabela", search, apply).
// The table chosen in the search (invalid when cancelled); `prg` tags the SQL.
QVariant EscolheTabelaRateio(const QString& prg);
// The table's description, empty when the text is not a table number.
QString DescricaoTabelaRateio(const QString& numero);
// Asks whether to distribute the item by the table and, on Yes, runs the
// database's distribution and commits it. A text that is not a whole number
// is refused with a message (focus back to `edit`); false when nothing ran.
bool AplicaTabelaRateio(ui::Edit* edit, const QString& descricao, const QVariant& idItem, db::Database& base);

// The panel itself: "Tabela", the number (F3 searches), the search, the
// table's description and "Aplicar". Leaving the number or choosing a table
// shows its description; "Aplicar" runs the dialog's OnAplicar.
class TPainelTabelaRateio : public ui::Panel {
public:
    // `prg` tags the search's SQL.
    TPainelTabelaRateio(QWidget* parent, const QString& prg);

    ui::Edit* Edit1;               // table number
    ui::SpeedButton* SpeedButton1; // search
    ui::Label* Label2;             // table description
    ui::SpeedButton* SpeedButton2; // "Aplicar"
    std::function<void()> OnAplicar;

    void MostraDescricao();
    // Applies the table to the item, naming the table the number stands for
    // now (typed or chosen); false when nothing ran.
    bool Aplica(const QVariant& idItem, db::Database& base);
};

class TF_DistribuicaoUtilizacao : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_DistribuicaoUtilizacao(QWidget* owner = nullptr);

    int plano_contas_unificado = 0;
    int Empresa = 0;

    // Set by the opener: the current item and order.
    std::function<ItemDistribuido()> ItemAtual;
    // Set by the opener: re-reads its totals (after "&Novo" saved a row).
    std::function<void()> AtualizaTotais;

    db::Query Q_ContaContabil;

    ui::DBCurrencyEdit* dbValor;
    ui::GroupBox* gbDestino;
    ui::Label* lbEmpenho;
    ui::DBEdit* dbEmpenho;
    ui::SpeedButton* sbEmpenho;
    ui::DBText* dbLbl_Empenho;
    ui::DBEdit* dbObjCusto;
    ui::SpeedButton* sbObjCusto;
    ui::DBText* dbLbl_Objeto;
    ui::DBText* dbLbl_Distribuido;
    ui::DBText* dbLbl_ADistribuir;

    // Binds the controls: the row to the opener's distribution, the two totals
    // (VALOR_DISTRIBUIDO, VALOR_A_DISTRIBUIR) to the opener's totals.
    void Liga(db::DataSource* distribuicao, db::DataSource* totais);

    // The account rule under the unified chart: fills, unlocks or clears the
    // cost object of the row in the main table.
    ContaContabil verifica_conta_contabil(const QVariant& codigo_empenho);

    // The checks before a row is posted; a refusal shows its message and
    // raises a silent abort. `aDistribuir` is what was left to distribute
    // when the row was opened, `valorAntigo` the row's value before the edit.
    // `permiteBemBaixado` = 0 also refuses a cost object of a written-off asset.
    void ConsisteLinha(db::DataSet& linha, double aDistribuir, double valorAntigo, int permiteBemBaixado = 1);

    void FormShow() override;
    void FormKeyPress(int& key) override;
    void B_NovoClick(QObject* sender) override;
    void dbEmpenhoExit(QObject* sender);
    void sbEmpenhoClick(QObject* sender);
    void dbObjCustoExit(QObject* sender);
    void sbObjCustoClick(QObject* sender);

private:
    ItemDistribuido item() const;
    db::Field& campo(const char* nome) const;
    void editaLinha();
    void travaObjeto(bool travado);
    QString sqlEmpenhos(bool comCodigo) const;
};

} // namespace korva::purchasing
