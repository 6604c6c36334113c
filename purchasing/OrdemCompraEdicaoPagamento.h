#pragma once

// "Detalhes Pagamento Ordem": one payment-term row of a saved order, on the
// order edit form's payment dataset.

#include "framework/DetailGrid.h"
#include "platform/ui/DBControls.h"

namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Compra_Direta_Altera;

class TF_Compra_Direta_Altera_Pagamento : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Altera_Pagamento(TF_Compra_Direta_Altera& ordem);
    ~TF_Compra_Direta_Altera_Pagamento() override;

    ui::DBEdit* DBEditForma;
    ui::SpeedButton* b_forma;
    ui::SpeedButton* b_cadastro;
    ui::DBText* DBTextForma;
    ui::DBDateEdit* DBDateData;
    ui::DBEdit* DBEditPercentual;

    void FormShow() override;
    void FormKeyPress(int& key) override;
    void b_formaClick(QObject* sender);
    void b_cadastroClick(QObject* sender);
    void FormaExit(QObject* sender);
    // The method asks for a due date.
    bool FormaComData() const;

private:
    TF_Compra_Direta_Altera& ordem_;
};

extern TF_Compra_Direta_Altera_Pagamento* F_Compra_Direta_Altera_Pagamento;

} // namespace korva::purchasing
