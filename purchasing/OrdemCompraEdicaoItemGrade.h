#pragma once

// "Detalhes Item Compra": a size-grid item of a saved order, entered as
// quantities per size (the material's sales products), one row per group of
// destination warehouses. Lives for one add, change or delete.

#include "framework/DetailGrid.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Compra_Direta_Altera;

class TF_Compra_Direta_Altera_Item_Grade : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Altera_Item_Grade(TF_Compra_Direta_Altera& ordem);
    ~TF_Compra_Direta_Altera_Item_Grade() override;

    double quantidade_total = 0;

    ui::DBEdit* DBEditMaterial;
    ui::SpeedButton* b_material;
    ui::DBText* DBTextNome;
    ui::GroupBox* GroupCompra;
    ui::DBGrid* DBGridGrade;
    ui::SpeedButton* b_excluiGrade;
    ui::DBText* DBTextQuantidade;
    ui::DBEdit* DBEditUnitario;
    ui::DBEdit* DBEditDesconto;
    ui::DBEdit* DBEditPromocional;
    ui::DBEdit* DBEditOutros;
    ui::DBEdit* DBEditIPI;
    ui::DBText* DBTextTotal;
    ui::GroupBox* GroupEstoque;
    ui::DateEdit* DateInicial;
    ui::DateEdit* DateFinal;
    ui::SpeedButton* b_estoque;
    ui::DBGrid* DBGridEstoque;

    void FormShow() override;
    void FormKeyPress(int& key) override;
    void B_NovoClick(QObject* sender) override;
    void B_GravaClick(QObject* sender) override;
    void B_SairClick(QObject* sender) override;

    void Calcula_Valor_Total();
    void Reconstitui_Grid();
    // The grid's columns follow the sizes the edit form found.
    void AplicaColunas();
    void MaterialExit(QObject* sender);
    void b_materialClick(QObject* sender);
    void b_excluiGradeClick(QObject* sender);
    void b_estoqueClick(QObject* sender);
    // The quantity-weighted price of the stored rows, when the price panel is entered.
    void PrecoDasLinhas();
    // With its first size row that has a quantity: a new item is stored first.
    void GravaItemNovo();

private:
    bool temQuantidade();
    QVariant materialDaGrade_; // the material the size grid was laid out for
    TF_Compra_Direta_Altera& ordem_;
};

extern TF_Compra_Direta_Altera_Item_Grade* F_Compra_Direta_Altera_Item_Grade;

} // namespace korva::purchasing
