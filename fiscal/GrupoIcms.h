#pragma once

#include "fiscal/GrupoIcmsRegra.h"
#include "framework/Bases.h"
#include "framework/Cadastros.h"
#include "framework/Campos.h"
#include "framework/ListaDependente.h"
#include "platform/db/DataSource.h"
#include "platform/db/UpdateSQL.h"
#include "platform/report/Report.h"
#include "platform/ui/DBControls.h"

#include <memory>

// ICMS groups: the register of the groups, the group form with its rules, the
// rule form with its pages (aggregated taxes, price-list exclusions, tax
// benefits), the copy of a rule and the printed rule list.
namespace korva::fiscal {

namespace ui = platform::ui;
namespace db = platform::db;

class TF_Grupo_Icms_Detalhe;
class TF_Grupo_Icms_Item;

class TF_Grupo_Icms : public framework::TF_Cadastro {
    Q_OBJECT
public:
    explicit TF_Grupo_Icms(QWidget* owner = nullptr);
    db::Query Q_Grupo_Icms;
    db::UpdateSQL Upd_Grupo_Icms;
    db::DataSource DS_Grupo_Icms;
    ui::DBGrid* DBGrid1;
    TF_Grupo_Icms_Detalhe* F_Grupo_Icms_Detalhe() const;
};

class TF_Grupo_Icms_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Grupo_Icms_Detalhe(TF_Grupo_Icms& lista);
    TF_Grupo_Icms& Lista;
    db::Query& Q_Grupo_Icms;
    std::unique_ptr<framework::LinhasCampos> Campos;

    db::Query Q_Item_Grupo_Icms;
    db::UpdateSQL Upd_Item_Grupo_Icms;
    db::DataSource DS_Item_Grupo_Icms;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* b_adiciona;
    ui::SpeedButton* b_modifica;
    ui::SpeedButton* b_exclui;
    ui::SpeedButton* SpeedButton2; // "&Copiar"
    ui::SpeedButton* SpeedButton1; // "&Imprime"

    ConfigIcms Config;
    int& plano_contas_unificado = Config.planoContasUnificado;
    int& utiliza_credito_presumido = Config.utilizaCreditoPresumido;
    int& utiliza_ICMS_ST_antecipado = Config.utilizaIcmsStAntecipado;
    // The rule form while it is open (the checks read its controls).
    TF_Grupo_Icms_Item* F_Grupo_Icms_Item = nullptr;

    void FormShow() override;
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void SpeedButton2Click();
    void SpeedButton1Click();
    // The rule list of the group again.
    void ReabreRegras();
    // A group the database has not numbered yet is saved and found again.
    bool GravaGrupoNovo();
    // Pages of the printed rule list (the current group's rules).
    platform::report::PageModel PreparaRelatorio();

private:
    void abreRegra(bool nova);
};

// The copy of a rule into the same group.
class TF_Grupo_Icms_Detalhe_Copiar : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Grupo_Icms_Detalhe_Copiar(TF_Grupo_Icms_Detalhe& grupo);
    TF_Grupo_Icms_Detalhe& Grupo;
    ui::Edit* Edit1;      // destination
    ui::NumericEdit* nEdit2; // category
    ui::Edit* nEdit3;     // CFOP
    ui::Edit* Edit2;      // CST
    ui::NumericEdit* nEdit5; // rate
    ui::Label *Label14, *Label15, *Label16, *Label17;
    ui::SpeedButton* SpeedButton5; // "&Copiar"
    void FormShow() override;
    // True when the rule was written.
    bool SpeedButton5Click();
    void Edit1Exit();
    void nEdit2Exit();
    void nEdit3Exit();
    void Edit2Exit();
};

// Registers the ICMS group register (the material forms' buttons open it by name).
void RegistraGrupoIcms();

} // namespace korva::fiscal
