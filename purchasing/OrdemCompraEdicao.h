#pragma once

// "Detalhes Ordem Compra": one saved purchase order, its header, items,
// size grids and payment terms, opened from the reprint list. Items and
// payments are stored by their own dialogs as soon as each saves; the header
// only by this form's save. The dialogs work on this form's datasets through
// F_Compra_Direta_Altera.

#include "framework/DetailGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

namespace korva::purchasing {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Compra_Direta_Altera_Item;
class TF_Compra_Direta_Altera_Item_Grade;
class TF_Compra_Direta_Altera_Pagamento;

class TF_Compra_Direta_Altera : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Altera(QWidget* owner = nullptr);
    ~TF_Compra_Direta_Altera() override;

    QString TipoAplicacao = QStringLiteral("U");

    db::Query Q_Ordem_Compra;
    db::UpdateSQL Upd_Ordem_Compra;
    db::DataSource DS_Ordem_Compra;
    db::Query Q_Item_Compra;
    db::UpdateSQL Upd_Item_Compra;
    db::DataSource DS_Item_Compra;
    db::Query Q_Pagamento_Ordem;
    db::UpdateSQL Upd_Pagamento_Ordem;
    db::DataSource DS_Pagamento_Ordem;
    db::Query Q_Item_Compra_Grade;
    db::UpdateSQL Upd_Item_Compra_Grade;
    db::DataSource DS_Item_Compra_Grade;
    db::Query Q_Estoque_Produto;
    db::DataSource DS_Estoque_Produto;
    db::Query Q_Almoxarifado;
    db::Query Q_Parametro_Materiais;

    // header
    ui::DBEdit* DBEditAno;
    ui::DBEdit* DBEditNumero;
    ui::DBEdit* DBEditCGC;
    ui::DBText* DBTextFornecedor;
    ui::DBEdit* DBEditNumeroOrdem;
    ui::DBEdit* DBEditEmpresa;
    ui::SpeedButton* b_empresa;
    ui::DBText* DBTextEmpresa;
    ui::DBEdit* DBEditIndice;
    ui::SpeedButton* b_indice;
    ui::DBText* DBTextIndice;
    ui::Label* LabelEmpenho;
    ui::DBEdit* DBEditEmpenho;
    ui::SpeedButton* b_empenho;
    ui::DBText* DBTextEmpenho;
    ui::DBDateEdit* DBDateEmissao;
    ui::DBDateEdit* DBDateEntrega;
    ui::DBDateEdit* DBDateFaturamento;
    ui::Label* LabelVencimentoCusto;
    ui::DBDateEdit* DBDateVencimentoCusto;
    ui::DBEdit* DBEditDesconto[6];
    ui::DBRadioGroup* DBRadioGroupFrete;
    ui::DBEdit* DBEditFrete;
    ui::DBEdit* DBEditTransportadora;
    ui::SpeedButton* b_transportadora;
    ui::DBText* DBTextTransportadora;
    ui::Label* LabelCIF;
    ui::DBEdit* DBEditLimiteCIF;
    ui::DBEdit* DBEditLocal;
    ui::SpeedButton* b_local;
    ui::DBText* DBTextLocal;
    ui::DBMemo* DBMemoObservacao;
    ui::DBMemo* DBMemoSigilosa;
    ui::DBText* DBTextValorTotal;
    ui::Edit* EditVendedor;

    ui::PageControl* PageControl1;
    ui::TabSheet* TabItens;
    ui::TabSheet* TabPagamentos;
    ui::DBGrid* DBGridItens;
    ui::DBGrid* DBGridPagamentos;
    ui::SpeedButton* b_adiciona;
    ui::SpeedButton* b_modifica;
    ui::SpeedButton* b_exclui;
    ui::SpeedButton* b_adiciona2;
    ui::SpeedButton* b_modifica2;
    ui::SpeedButton* b_exclui2;
    ui::PopupMenu* PopupMenuPagamento;
    ui::MenuItem* Adiciona2;
    ui::MenuItem* Exclui2;

    TF_Compra_Direta_Altera_Item* F_Compra_Direta_Altera_Item = nullptr;
    TF_Compra_Direta_Altera_Pagamento* F_Compra_Direta_Altera_Pagamento = nullptr;
    TF_Compra_Direta_Altera_Item_Grade* F_Compra_Direta_Altera_Item_Grade = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void FormDestroy() override;
    void FormKeyPress(int& key) override;
    void B_NovoClick(QObject* sender) override;  // "&Exclui": the whole order
    void B_GravaClick(QObject* sender) override;

    void Calcula_Valor_Total();
    void muda(const char* campo, const QVariant& valor);
    void Calcula_IPI();
    void Nomear_Nome_Coluna_Grid();
    // The current item's sizes row (TIPO 1) from ProdutosGrade, when the item
    // is stored and has none yet (a new item gets it once it is saved).
    void GravaCabecalhoGrade();
    void ReabreItens();
    void ReabrePagamentos();
    void RegraFrete();
    // A size-grid item: grid purchasing configured and a product material.
    bool ItemGrade() const;

    void b_adicionaClick(QObject* sender);
    void b_modificaClick(QObject* sender);
    void b_excluiClick(QObject* sender);
    void b_empenhoClick(QObject* sender);
    void b_transportadoraClick(QObject* sender);
    void b_localClick(QObject* sender);
    void EmpenhoExit(QObject* sender);
    void TransportadoraExit(QObject* sender);
    void LocalExit(QObject* sender);

    // A new item whose material turned out to be a size-grid one: the plain
    // dialog hands the material over and the size-grid dialog takes the add.
    QVariant MaterialParaGrade;

    // The size grid's columns: the products of the material, by column.
    QList<QVariant> ProdutosGrade;
    QStringList SiglasGrade;

private:
    void criaDatasets();
    void criaControles();
    void adicionaGrade(const QVariant& material);
    void verificaTransportadora();
    void preencheVendedor();
};

extern TF_Compra_Direta_Altera* F_Compra_Direta_Altera;

// The item formulas: the plain item with its surcharge, the size-grid item
// without one; both to the cent as the purchasing screen stores its items
// (Dinheiro.h). Empty values count as 0.
double ValorTotalItem(double quantidade, double unitario, double desconto, double promocional, double outros,
                      double ipi, double acrescimo);
double ValorTotalItemGrade(double quantidade, double unitario, double desconto, double promocional, double outros,
                           double ipi);
// The order value: the stored items' sum with the six discounts compounded,
// plus the freight, to the cent.
double ValorTotalOrdem(double somaItens, const double (&descontos)[6], double frete);

} // namespace korva::purchasing
