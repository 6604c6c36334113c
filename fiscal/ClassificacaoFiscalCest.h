#pragma once

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBGrid.h"

// "Código CEST Divergente": the classifications whose CEST their NCM does not
// allow, a suggested CEST per row, and the correction of the marked rows.
namespace korva::fiscal {

namespace ui = platform::ui;
namespace db = platform::db;

class TF_Classificacao_Fiscal_CEST : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Classificacao_Fiscal_CEST(QWidget* owner = nullptr);

    db::Query Q_Cest_Divergente;
    db::UpdateSQL UpdateSQL1; // no statements: marks and suggestions stay local
    db::DataSource DS_Cest_Divergente;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_Aplicar;
    ui::SpeedButton* B_Sugerir;
    ui::SpeedButton* B_Marcar;
    ui::SpeedButton* B_Desmarcar;
    ui::SpeedButton* B_Inverter;

    bool ListaCestDivergente();
    QString SugereCest();
    QString PesquisaCest(const QString& sql);
    void MarcaRegistrosCest(const QString& modo);
    void AplicaCorrecao();

    void FormActivate() override;
    void B_CancelaClick(QObject* sender) override;
};

} // namespace korva::fiscal
