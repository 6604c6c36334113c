#pragma once

#include "fiscal/GrupoIcmsItem.h"

// A tax benefit of an ICMS rule: its kind, company and state, rates, decree,
// retention payable and ledger (EFD) data.
namespace korva::fiscal {

class TF_Grupo_Icms_Item_BeneficioFiscal : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Grupo_Icms_Item_BeneficioFiscal(TF_Grupo_Icms_Item& regra);
    TF_Grupo_Icms_Item& Regra;
    db::Query& Qr_BeneficioFiscal;
    db::Query Q_Tipos{QStringLiteral("Data_Base")};
    db::DataSource DS_Tipos{&Q_Tipos};
    std::unique_ptr<framework::LinhasCampos> CamposTipo, CamposEmpresa, CamposResolucao, CamposAliquota, CamposDecreto,
        CamposRetencao, CamposEfd;
    QWidget *Pnl_Empresa, *Pnl_PossuiResolucao, *Pnl_Aliquota, *Pnl_Descreto, *Pnl_GeraTitulo, *Pnl_ApuracaoEFD;
    ui::DBLookupComboBox* DBLookupComboBox1;
    ui::SpeedButton* B_Substituicao; // "Campos de Substituição (F3)"
    ui::SpeedButton* B_ObservacoesAnteriores; // "Incluir Observações Anteriores"

    void FormShow() override;
    void AjustaPaineisBeneficio(const QString& tipo);
    // The retention account's key and cost object (filled and locked, free, or cleared and locked).
    void PreencheContaRetencao(double conta);
    int V_PlanoContasUnificado = 0;
    int V_PossuiObjetoCusto = 0;
    QVariant V_CodigoContaContabil;
    void HabilitaRetencao(bool on);
    // The benefit checks (the list's BeforePost).
    void AntesDeGravar(db::DataSet& q);
    // Puts a substitution field of the kind at the observation's cursor.
    void InsereCampoSubstituicao();
    // The previous-observations dialog: its choice replaces the observation.
    void IncluiObservacoesAnteriores();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QVariant pesquisaObjetoCusto();
    // Shows the refusal of a reference's exit and keeps the focus there (its name column cleared).
    [[noreturn]] void recusaReferencia(framework::CampoCodificado& c, const QString& mensagem, const char* nome = nullptr);
    bool objetoLivre_ = true;
};

} // namespace korva::fiscal
