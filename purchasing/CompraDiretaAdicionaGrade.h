#pragma once

// "Detalhes Item Compra": one order item bought by size. Its rows (quantity
// per size, destinations, complement, unit value) live in the screen's
// Q_Item_Compra_Grade; the price, discounts and IPI are the item's.

#include "framework/Bases.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Compra_Direta;

class TF_Compra_Direta_Adiciona_Grade : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Adiciona_Grade(TF_Compra_Direta* tela);

    double codigo_material = 0;
    double quantidade_total = 0;
    double valor_total = 0;

    ui::Label* lbMaterial;
    ui::GroupBox* GroupBoxCompra;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* b_exclui;
    QWidget* Panel2;
    ui::Label* Lb_Quantidade;
    ui::NumericEdit* Edit2; // unit value
    ui::NumericEdit* Edit3; // discount
    ui::NumericEdit* Edit4; // promotional discount
    ui::NumericEdit* Edit5; // other discounts
    ui::NumericEdit* Edit6; // IPI
    ui::Label* Lb_ValorTotal;
    ui::GroupBox* GroupBoxEstoque;
    ui::DateEdit* AdrockDateTimeEdit1;
    ui::DateEdit* AdrockDateTimeEdit2;
    ui::SpeedButton* b_executa_produto;
    ui::DBGrid* DBGrid2;
    ui::PopupMenu* PopupMenu1;

    // The item's total by the size-grid formula (no rounding here; the item
    // rounds it to cents).
    void Calcula_Valor_Total();
    void MostraQuantidade();

    void FormShow() override;
    void FormKeyPress(int& key) override;
    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;
    void b_excluiClick(QObject* sender);
    void b_executa_produtoClick(QObject* sender);
    // Entering the price panel proposes the rows' average unit value.
    void Panel2Enter();

private:
    void gradeKeyDown(int& key);
    TF_Compra_Direta* tela_;
};

} // namespace korva::purchasing
