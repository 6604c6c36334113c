#pragma once

// Two small dialogs of the purchasing screen on its own datasets: the
// company's consumption period of method B, and the method-B figures of the
// material list's current row.

#include "framework/Bases.h"
#include "framework/DetailGrid.h"
#include "platform/ui/DBControls.h"

namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Compra_Direta;

// "Parâmetros": edits PERIODO_CONSUMO_INICIAL / PERIODO_CONSUMO_FINAL of the
// screen's Q_Parametro_Materiais.
class TF_Compra_Direta_Parametros : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Parametros(TF_Compra_Direta* tela);

    ui::DBDateEdit* DBDateEdit1; // Período Consumo Inicial
    ui::DBDateEdit* DBDateEdit2; // Período Consumo Final

    void FormShow() override;
    void B_GravaClick(QObject* sender) override;

private:
    TF_Compra_Direta* tela_;
};

// "Detalhes Material": the projection of the list's current row.
class TF_Compra_Direta_Detalhe_Projecao : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Detalhe_Projecao(TF_Compra_Direta* tela);
    void FormShow() override;

private:
    TF_Compra_Direta* tela_;
};

} // namespace korva::purchasing
