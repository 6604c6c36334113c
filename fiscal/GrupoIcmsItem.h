#pragma once

#include "fiscal/GrupoIcms.h"

// The ICMS rule form with its pages, and the dialogs of its aggregated taxes
// and price-list exclusions.
namespace korva::fiscal {

class TF_Grupo_Icms_Item_Imposto;
class TF_GrupoIcmsItemProdutoPauta;

class TF_Grupo_Icms_Item : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Grupo_Icms_Item(TF_Grupo_Icms_Detalhe& grupo);
    TF_Grupo_Icms_Detalhe& Grupo;
    db::Query& Q_Item_Grupo_Icms;

    std::unique_ptr<framework::LinhasCampos> Cabecalho, CamposGeral, CamposSt, CamposStAntecipado, CamposDifal, CamposSimples,
        CamposConsumidor, CamposCredito, CamposFundersul;
    ui::PageControl* PageControl1;
    ui::TabSheet *TS_Geral, *TS_Impostos, *TS_Pauta, *TS_CreditoPresumido, *TS_Beneficio, *TS_STAntecipado, *TS_Difal,
        *TS_SimplesNacional, *TS_ConsumidorFinal, *TS_Fundersul, *TS_Dief;
    QWidget* GB_Substituicao;
    QWidget* Panel_Suframa;
    ui::DBCheckBox* dbcheckDescontaIcmsIsento;
    ui::DBCheckBox* cxCalculaICMSRetido;

    // Aggregated taxes and price-list exclusions of the rule.
    db::Query Q_Imposto, Q_ItemProdutosPauta, Qr_BeneficioFiscal;
    db::UpdateSQL Upd_Imposto, UPD_ItemProdutosPauta, Upd_BeneficioFiscal;
    db::DataSource DS_Imposto, DS_ItemProdutosPauta, DS_BeneficioFiscal;
    ui::DBGrid *DBGridImposto, *DBGridPauta, *DBGridBeneficio;
    framework::ListaDependente *Impostos, *Pauta;
    ui::SpeedButton *Spb_AdicionarBeneficioFiscal, *Spb_AtualizaBeneficioFiscal, *Spb_ExcluirBeneficioFiscal;
    class TF_Grupo_Icms_Item_BeneficioFiscal* F_Grupo_Icms_Item_BeneficioFiscal = nullptr;
    void Spb_AdicionarBeneficioFiscalClick();
    void Spb_AtualizaBeneficioFiscalClick();
    void Spb_ExcluirBeneficioFiscalClick();
    TF_Grupo_Icms_Item_Imposto* F_Imposto = nullptr;
    TF_GrupoIcmsItemProdutoPauta* F_Pauta = nullptr;

    // The enabling rules for the row and the company, applied to the controls.
    EntradaHabilitacao Entrada();
    void AplicaHabilitacao();
    // The checks before the rule is posted (the rule dataset's BeforePost).
    void AntesDeGravar(db::DataSet& q);
    // A rule still being inserted is saved first, so that a child row has its parent.
    bool GravaRegraNova();
    void AbreListas();

    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    void FormActivate() override {}

private:
    QWidget* controleDoCampo(const QString& campo) const;
    void criaPaginas();
};

class TF_Grupo_Icms_Item_Imposto : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Grupo_Icms_Item_Imposto(TF_Grupo_Icms_Item& regra);
    std::unique_ptr<framework::LinhasCampos> Campos;
    void FormShow() override;
};

class TF_GrupoIcmsItemProdutoPauta : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_GrupoIcmsItemProdutoPauta(TF_Grupo_Icms_Item& regra);
    std::unique_ptr<framework::LinhasCampos> Campos;
};

} // namespace korva::fiscal
