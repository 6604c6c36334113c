#pragma once

// "Detalhes Item": one plain item of the purchasing screen's open order, run
// through the record protocol on the screen's item list. Quantities, prices,
// discounts, surcharge and IPI with the item total; the batches when the
// material's family tracks them; the financial distribution of a
// direct-application item, by hand or from a rate table.

#include "framework/DetailGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

#include <functional>

namespace korva::purchasing {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Compra_Direta;
class TF_DistribuicaoUtilizacao;

class TF_Compra_Direta_Adicionar : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Adicionar(TF_Compra_Direta& tela);
    ~TF_Compra_Direta_Adicionar() override;

    int plano_contas_unificado = 0;
    int lote_validade_compra = 0;
    double Valor_Antigo_Distrib = 0;

    db::Query Q_Distrib;
    db::UpdateSQL Upd_Distrib;
    db::DataSource DS_Distrib;
    db::Query Q_TotalDistrib;
    db::DataSource DS_TotalDistrib;
    db::Query Q_Qtde;

    // Freed and made again at each show; freed with this dialog.
    TF_DistribuicaoUtilizacao* F_DistribuicaoUtilizacao = nullptr;

    ui::PageControl* PageControl1;
    ui::TabSheet* tsCompra;
    ui::TabSheet* tsLotes;
    ui::DBRadioGroup* rgAplicacao;
    ui::DBEdit* DBEdit1;   // material (disabled)
    ui::DBEdit* DBEditNome;
    ui::DBEdit* DBEdit2;   // quantity
    ui::DBText* DBTextUnidade;
    ui::DBEdit* DBEdit3;   // unit price
    ui::DBEdit* DBEdit4;   // discount
    ui::DBEdit* DBEdit5;   // promotional discount
    ui::DBEdit* DBEdit6;   // other discounts
    ui::DBEdit* DBEdit8;   // surcharge
    ui::DBEdit* DBEdit7;   // IPI
    ui::DBEdit* DBEditTotal;
    ui::GroupBox* gbDistribUtilizacao;
    ui::Panel* Panel4;     // rate table (TPainelTabelaRateio and its controls)
    ui::Edit* Edit1;
    ui::SpeedButton* SpeedButton1;
    ui::SpeedButton* SpeedButton2;
    ui::Label* Label2;
    ui::DBGrid* grdDistribUtilizacao;
    ui::SpeedButton* b_adicionaDistrib;
    ui::SpeedButton* b_alteraDistrib;
    ui::SpeedButton* b_excluiDistrib;
    ui::PopupMenu* PopupDistrib;
    ui::DBGrid* DBGrid1;   // batches
    ui::SpeedButton* b_Adiciona;
    ui::SpeedButton* b_Modifica;
    ui::SpeedButton* b_Exclui;
    ui::PopupMenu* PopupLotes;
    ui::Label* lbTotalLote;

    void Calcula_Valor_Total();
    double TotalLote();
    void ConsisteDistribuicao();
    void AbreDistribuicao();
    void ValidaValorDistribuicao();

    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormDestroy() override;
    void FormKeyPress(int& key) override;
    void B_GravaClick(QObject* sender) override;
    void B_SairClick(QObject* sender) override;

    void rgAplicacaoClick(QObject* sender);
    void b_adicionaDistribClick(QObject* sender);
    void b_alteraDistribClick(QObject* sender);
    void b_excluiDistribClick(QObject* sender);
    void b_AdicionaClick(QObject* sender);
    void b_ModificaClick(QObject* sender);
    void b_ExcluiClick(QObject* sender);
    void DBGrid1Exit(QObject* sender);

private:
    TF_Compra_Direta& tela_;
    db::Field& item(const char* campo) const;
    double idItem() const;
    bool itemEmEdicao() const;
    // The item is written before its distribution refers to it.
    void gravaItemAntes();
    void aplicacao(bool perguntaJaFeita);
    void mostraTotalLote();
};

// Makes the screen's item dialog and ties the screen's order and item datasets
// to their steps (order creation, item defaults, total, write).
ui::Form* CriaCompraDiretaAdicionar(TF_Compra_Direta& tela);
void LigaEventosOrdem(TF_Compra_Direta& tela);
// A new item's fields from the order and the list's current row: id, order,
// material columns, approval mark.
void DadosItemDaLista(TF_Compra_Direta& tela, db::DataSet& item);

// Size-grid items have their own road; until it is registered, a grid
// material cannot be added or changed on this screen.
struct ItemGrade {
    static std::function<void(TF_Compra_Direta&)> Adiciona;
    static std::function<void(TF_Compra_Direta&)> Modifica;
};

} // namespace korva::purchasing
