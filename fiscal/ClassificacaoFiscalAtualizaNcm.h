#pragma once

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBGrid.h"

// "Códigos NCM Divergentes": after the local NCM table is refreshed from the
// fiscal web service, the NCMs the register lacks or whose validity differs,
// and the materials and products whose classification's NCM has expired.
namespace korva::fiscal {

namespace ui = platform::ui;
namespace db = platform::db;

class TF_Classificacao_Fiscal_Atualiza_NCM : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Classificacao_Fiscal_Atualiza_NCM(QWidget* owner = nullptr);

    // The list's insert right (inclusions add classifications).
    bool NO_Insert = false;

    db::Query Q_NCM_WS;
    db::UpdateSQL Upd_NCM_WS;
    db::Query Q_Divergente;
    db::UpdateSQL Upd_Divergente; // no statements: marks stay local
    db::DataSource DS_Divergente;
    db::Query Q_Expirado;
    db::UpdateSQL Upd_Expirado; // no statements: marks and suggestions stay local
    db::DataSource DS_Expirado;
    ui::PageControl* PageControl1;
    ui::TabSheet* TS_Divergente;
    ui::TabSheet* TS_Expirado;
    ui::DBGrid* DBGrid_Divergente;
    ui::DBGrid* DBGrid_Expirado;
    ui::SpeedButton* B_Aplicar;
    ui::SpeedButton* B_Sugerir;
    ui::SpeedButton* B_Marcar;
    ui::SpeedButton* B_Desmarcar;
    ui::SpeedButton* B_Inverter;

    void AtualizaNcmWebService();
    void ReabreConsultasNcm();
    void AplicaCorrecaoClassificacao();
    void AplicaCorrecaoMateriais();
    void MarcaRegistrosNcm(const QString& modo);
    QString SugereClassificacao();
    QString PesquisaClassificacao(const QString& sql);
    // The suggested classification of the current expired row (0 or empty clears it).
    void DefineSugestao(const QVariant& id);

    void FormShow() override;
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;

private:
    db::Query& listaAtiva();
    // The marked rows' correction may go on: a row is marked and the user said yes ("No" reads the lists again).
    bool confirmaCorrecao(db::Query& q, const QString& pergunta);
    void habilitaAplicar();
};

} // namespace korva::fiscal
