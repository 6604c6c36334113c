#pragma once

#include "framework/Campos.h"
#include "framework/ListaDependente.h"
#include "integration/Webhooks.h"
#include "materials/Material.h"
#include "materials/MaterialDetalheDialogos.h"
#include "materials/MaterialDetalheLinhas.h"
#include "materials/ProdutoGeracao.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"

#include <functional>
#include <memory>

// The record form of one material, product or service ("Detalhes
// Suprimento"): the material list's row edited in its controls, with the rows
// that hang off it, its save rules and its save hook.
namespace korva::materials {

class ProdutosMaterial;

class TF_Material_Detalhe : public TF_Material_DetalheBase {
    Q_OBJECT
public:
    // `Q_Material`/`DS_Material`: the list's query and source (their post
    // rules are installed here); `fornecedor`: the supplier the list was
    // opened with (0 for none).
    TF_Material_Detalhe(db::Query& Q_Material, db::DataSource& DS_Material, std::function<double()> fornecedor,
                        QWidget* owner = nullptr);
    ~TF_Material_Detalhe() override;


    // Public fields (Tipo_Operacao and EnviaWebHooks are the base's; the
    // announcer gets them at each save).
    integration::TWebHooksRegistro WebHooks;
    bool ValidarTabelasFilhasProduto = true;
    double cod_almoxarifado = 0;
    // 1 while a save skips the default-conversion check.
    int Tag = 0;

    db::Query& Q_Material;
    db::DataSource& DS_Material;
    LinhasMaterial Linhas;
    db::Query Q_Produto;
    db::DataSource DSQ_Produto;
    // The products' statements, defaults, post rules and carry-over.
    std::unique_ptr<ProdutosMaterial> RegrasProduto;
    db::Query Q_ValidaVigencia;
    // The current product's sales quotas.
    CotasProduto Cotas;

    // Dialogs, living as long as the form.
    TF_Material_Detalhe_Conversao_Unidade* F_Conversao = nullptr;
    TF_Material_Detalhe_Fornecimento* F_Fornecimento = nullptr;
    TF_Material_Detalhe_Unidade_Equivalente* F_Unidade_Equivalente = nullptr;
    TF_Detalhe_Material_Enderecamento* F_Enderecamento = nullptr;
    TF_Material_Detalhe_Composicao* F_Composicao = nullptr;
    TF_Material_Detalhe_Observacao* F_Observacao = nullptr;

    // Controls the rules reach.
    ui::DBEdit* DBEdit1;    // code
    ui::DBEdit* DBEditDesc; // name
    ui::DBRadioGroup* RG_Tipo;
    ui::PageControl* PageControl1;
    ui::TabSheet* TS_Geral;
    ui::TabSheet* TS_Estoque;
    ui::TabSheet* TS_Compra;
    ui::TabSheet* TS_Produtos;
    ui::TabSheet* TS_Etiqueta;
    ui::TabSheet* TS_Observacao;
    ui::TabSheet* TS_Faturamento;
    ui::TabSheet* TS_EFD;
    ui::TabSheet* TS_Historico;
    ui::TabSheet* TS_Bloqueio;
    std::map<QString, framework::CampoCodificado*> Codigos; // by field name
    ui::DBCurrencyEdit* DBEditPesoBruto;
    ui::DBCurrencyEdit* DBEditPesoLiquido;
    ui::DBCheckBox* CB_AplicacaoDireta;
    ui::DBCheckBox* CB_LoteValidade;
    ui::DBCheckBox* CB_DestacaIpi;
    ui::DBCheckBox* CB_HabilitaFaturamento;
    ui::DBCheckBox* CB_PapelImune;
    ui::DBEdit* DBEditAnp;
    ui::DBEdit* DBEditMixGn;
    ui::DBEdit* DBEditDescricaoAnp;
    ui::DBEdit* DBEditRecopi;
    ui::DBEdit* DBEditCodigoBarra;
    ui::DBRadioGroup* RG_PadraoCodigoBarra;
    ui::GroupBox* GB_Transferencia;
    ui::GroupBox* GB_Servicos;
    ui::SpeedButton* SpeedButton7; // "Gerar Produto"
    ui::SpeedButton* b_tabela_preco;
    ui::Label* lbl_EstoqueAtual;
    ui::Label* lbl_UltimaEntrada;
    ui::Label* lbl_UltimaSaida;
    ui::DBGrid* GradeFornecedores;
    ui::DateEdit* DataInicial;
    ui::DateEdit* DataFinal;
    ui::ComboBox* CB_Tabela;
    ui::SpeedButton* b_executa;
    framework::ListaDependente* Conversoes;
    framework::ListaDependente* Equivalentes;
    framework::ListaDependente* Fornecedores;
    framework::ListaDependente* Estoques;
    framework::ListaDependente* Produtos;
    framework::ListaDependente* Observacoes;
    framework::ListaDependente* ListaCotas; // b_adiciona_cota, b_exclui_cota
    framework::CampoCodificado* LinhaProduto;     // DBEdit35
    framework::CampoCodificado* GrupoIcmsProduto; // DBEdit39
    ui::MenuItem* SelecionaTudo;

    framework::CampoCodificado* codigo(const char* campo) const { return Codigos.at(QString::fromLatin1(campo)); }

    // The save hook.
    void MaterialDetalheOnCommit(bool Exclusao);
    // Saves the material before a dependent row needs it: edit, save, edit.
    bool GravaMaterial(bool semConversao = false);
    // The type layout for the chosen type.
    void AplicaTipo();
    void RegraAnp();
    void RegraPapelImune();
    void PesquisaHistorico();
    void AbreProdutos();
    // Billing tab: the flag, "Gerar Produto" / "Atualizar Produto".
    void HabilitaFaturamentoClick();
    void SpeedButton7Click();
    // Products from the family's sizes or units (entering "Produtos").
    void GeraProdutosDaFamilia();
    // The quota buttons follow the current product.
    void AtualizaCotas();

    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;
    void B_NovoClick(QObject* sender) override;

private:
    // A refused first save wrote nothing: the form shows the new record as it was before it.
    void voltaAoNovo();
    void montaCabecalho();
    void montaGeral();
    void montaEstoque();
    void montaCompra();
    void montaProdutos();
    void montaEtiqueta();
    void montaObservacao();
    void montaFaturamento();
    void montaEFD();
    void montaHistoricos();
    void regrasCampos();
    void instalaRegrasGravacao();
    void retiraRegrasGravacao();
    void antesDeGravar(db::DataSet& q);
    void depoisDeGravar(db::DataSet& q);
    void mudouPagina();
    bool faltaCotaPrincipal();
    void mostraProdutoFaturamento();
    bool temProduto() const;
    void saiLinhaProduto();
    void saiGrupoIcmsProduto();
    void habilitaFaturamento(bool sim);
    QString tipo() const;
    bool novo() const;
    void guarda(framework::LinhasCampos* campos);

    std::vector<std::unique_ptr<framework::LinhasCampos>> campos_;
    std::function<double()> fornecedor_;
    QVariant codigoAoMostrar_;
    bool mostrando_ = false;
    bool gravando_ = false;
    bool gerado_ = false; // generation ran in this showing
    bool regrasInstaladas_ = false;
    db::DataSet::Event antesOriginal_, depoisOriginal_;
};

// The form of the material list (made by the list, living as long as it).
TF_Material_Detalhe* F_Material_Detalhe();

// The material list makes this form over its query from now on.
void RegistraMaterialDetalhe();

} // namespace korva::materials
