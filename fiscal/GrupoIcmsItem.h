#pragma once

#include "fiscal/GrupoIcms.h"

#include <optional>

// The ICMS rule form with its pages, and the dialogs of its aggregated taxes
// and price-list exclusions.
namespace korva::fiscal {

class TF_Grupo_Icms_Item_Imposto;

// What the rule form and the benefit dialog share about a payable's references.
// The accounts a payable may go to (active, visible to finance, of the company
// or one related to it, without children): "Descrição", "Conta".
extern const QString kContasRetencao;
// The companies the user may use: "Código Empresa", "Razão Social".
extern const QString kEmpresas;
// An account by its number, read with the account query's company filter.
struct ContaFinanceiroRegra {
    bool existe = false;
    int ativa = 0;
    int visivelFinanceiro = 0;
    QString descricao;
};
ContaFinanceiroRegra ContaRetencaoPorNumero(const QVariant& conta);
// The account query's answer for the retention account.
ContaRetencao LeContaRetencao(double conta);
// A payable's reference: a code edit with its search button (F3 too) and its name beside it.
framework::CampoTela referencia(const char16_t* rotulo, const char* campo, const char* nome, const char* botao,
                                framework::Codificacao c, framework::Caixa caixa = framework::Caixa::Normal, int largura = 70);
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
    // The Simples Nacional page by its exception box and its CST.
    void HabilitaSimplesNacional(bool on);
    // Ticking the PIS/COFINS base exception takes the company's deductions; unticking clears them.
    void DBCB_POSSUI_EXCECAO_BASE_PIS_COFINSClick();
    void pr_HabilitaExcecaoBaseCalculoPisCofins();
    void PageControl1Change();
    // The checks before the rule is posted (the rule dataset's BeforePost).
    void AntesDeGravar(db::DataSet& q);
    // A rule still being inserted is saved first, so that a child row has its parent.
    bool GravaRegraNova();
    void AbreListas();

    // The retention account as the account query answers it for the company:
    // its key into the rule, and the cost object filled and locked, free, or cleared and locked.
    void verifica_conta_contabil(double conta);
    // The FUNDERSUL references on or off; with `AClearFields` they are cleared too.
    void HabilitaFundersul(bool AStatus, bool AClearFields);
    // The FUNDERSUL references' names, from what the rule holds.
    void ForcaOnExit();
    // DIEF operations with and without ICMS ST shown on the invoice (an empty entry first).
    db::Query Q_DiefCom, Q_DiefSem;
    db::DataSource DS_DiefCom, DS_DiefSem;
    ui::DBLookupComboBox *DBLookupComboBoxDiefCom, *DBLookupComboBoxDiefSem;

    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;

private:
    // The cost-object search of the retention: the account's own cost objects when it has several.
    QVariant pesquisaObjetoCusto();
    // What verifica_conta_contabil left for the retention cost object (none yet: it follows the payable box).
    std::optional<ObjetoCusto> objetoRetencao_;
    int objetosDaConta_ = 0;
    QVariant chaveDaConta_;
    QWidget* controleDoCampo(const QString& campo) const;
    // The coded field keeps its description in the view's column and re-runs the enabling rules.
    // `reducao`: the reduction column a found CST sets to 0 when it is empty.
    void ligaDescricao(framework::CampoCodificado* c, const QString& coluna, const char* reducao = nullptr);
    void criaPaginas();
    // HabilitaCampoDiferimento with the CST's flag as its record read it.
    void aplicaDiferimento(ui::DBCurrencyEdit* edit, const QString& cst, const SituacaoCst& s);
    // The final-consumer page by its CST; shown (`pagina`), it also clears what the CST does not allow.
    void habilitaConsumidorFinal(bool pagina);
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
