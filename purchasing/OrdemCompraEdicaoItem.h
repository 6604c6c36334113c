#pragma once

// "Detalhes Item": adds or changes one item of a saved order, with its
// financial distribution (items of direct application, by hand or from a rate
// table) and its batches (families that buy by batch). Works on the order edit
// form's item dataset; the distribution rows are edited in this dialog's own
// "Distribuição Financeira" instance, never the purchasing screen's.

#include "framework/DetailGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

namespace korva::purchasing {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Compra_Direta_Altera;
class TF_DistribuicaoUtilizacao;

class TF_Compra_Direta_Altera_Item : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Altera_Item(TF_Compra_Direta_Altera& ordem);
    ~TF_Compra_Direta_Altera_Item() override;

    double Valor_Antigo_Distrib = 0;
    int plano_contas_unificado = 0;

    db::Query Q_Distrib;
    db::UpdateSQL UpdtDistrib;
    db::DataSource DS_Distrib;
    db::Query Q_TotalDistrib;
    db::DataSource DS_TotalDistrib;
    db::Query Q_LoteValidade;
    db::UpdateSQL Upd_LoteValidade;
    db::DataSource DS_LoteValidade;
    db::Query Q_TotalLote;
    db::DataSource DS_TotalLote;

    // Freed and made again at each show; freed with this dialog.
    TF_DistribuicaoUtilizacao* F_DistribuicaoUtilizacao = nullptr;

    ui::PageControl* PageControl1;
    ui::TabSheet* TabCompra;
    ui::TabSheet* TabLotes;
    ui::DBRadioGroup* RadioAplicacao;
    ui::DBEdit* DBEditMaterial;
    ui::SpeedButton* b_material;
    ui::DBText* DBTextNome;
    ui::DBText* DBTextUnidade;
    ui::DBEdit* DBEditQuantidade;
    ui::DBEdit* DBEditUnitario;
    ui::DBEdit* DBEditDesconto;
    ui::DBEdit* DBEditPromocional;
    ui::DBEdit* DBEditOutros;
    ui::DBEdit* DBEditAcrescimo;
    ui::DBEdit* DBEditIPI;
    ui::DBText* DBTextTotal;
    ui::GroupBox* GroupDistrib;
    ui::Panel* Panel4;     // rate table (TPainelTabelaRateio), under the unified chart only
    ui::Edit* Edit1;       // rate table number
    ui::SpeedButton* SpeedButton1;
    ui::SpeedButton* SpeedButton2;
    ui::Label* Label2;     // rate table description
    ui::PopupMenu* PopupDistrib;
    ui::DBGrid* DBGridDistrib;
    ui::SpeedButton* b_adicionaDistrib;
    ui::SpeedButton* b_alteraDistrib;
    ui::SpeedButton* b_excluiDistrib;
    ui::DBText* DBTextDistribuido;
    ui::DBText* DBTextADistribuir;
    ui::DBGrid* DBGridLotes;
    ui::SpeedButton* b_Adiciona;
    ui::SpeedButton* b_Modifica;
    ui::SpeedButton* b_Exclui;
    ui::DBText* DBTextTotalLote;
    ui::PopupMenu* PopupLotes;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void FormDestroy() override;
    void FormKeyPress(int& key) override;
    void B_NovoClick(QObject* sender) override;
    void B_GravaClick(QObject* sender) override;
    void B_SairClick(QObject* sender) override;

    void Calcula_Valor_Total();
    void MaterialExit(QObject* sender);
    void b_materialClick(QObject* sender);
    void AplicacaoClick(QObject* sender);
    // The distribution group by the item's application; an item of stock
    // with distribution rows asks whether they go.
    void MostraDistribuicao();
    // Leaving "Referência": a batch without product goes, an edited one is posted.
    void SaiReferencia();
    void ReabreDistrib();
    void ReabreTotalDistrib();
    void ReabreLotes();
    void b_AdicionaClick(QObject* sender);
    void b_ExcluiClick(QObject* sender);
    void b_adicionaDistribClick(QObject* sender);
    void b_alteraDistribClick(QObject* sender);
    void b_excluiDistribClick(QObject* sender);

private:
    TF_Compra_Direta_Altera& ordem_;
    db::Query& item() const;
    bool editando() const;
    // The item is stored first (and back in editing) when it is being edited.
    void gravaItemAntes();
    // The distribution matches the item before a save or exit.
    bool distribuicaoConfere();
    // The batch total matches the item's quantity.
    bool loteConfere();
    void mostraAbas(bool lotes);
    bool fechandoPorBotao_ = false;
};

extern TF_Compra_Direta_Altera_Item* F_Compra_Direta_Altera_Item;

} // namespace korva::purchasing
