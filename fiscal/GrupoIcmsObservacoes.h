#pragma once

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GridMemo.h"

// Observations written for other benefits of the same kind, to reuse one in
// the benefit being edited.
namespace korva::fiscal {

namespace ui = platform::ui;
namespace db = platform::db;

class TF_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais : public framework::TF_Single_Form {
    Q_OBJECT
public:
    // `beneficio`: the benefit being edited (its OBSERVACAO takes the chosen text).
    TF_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais(QWidget* owner, db::DataSet& beneficio);
    db::DataSet& Beneficio;
    db::Query Qr_Formulas;
    db::DataSource DS_Formulas;
    ui::DBGrid* DBGrid1;
    ui::GridMemo* MemoObservacao;
    ui::SpeedButton* B_Grava;

    // The distinct observations of the other benefits of `tipo` (the one keyed `chave` left out).
    void AbreObservacoes(const QString& tipo, const QVariant& chave);
    void B_GravaClick();
};

} // namespace korva::fiscal
