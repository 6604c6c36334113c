#pragma once

// "Compras de Reposição": the replenishment purchasing screen. The buyer
// chooses a supplier, sees its direct-purchase materials with a purchase
// suggestion, moves them into one open purchase order, completes and saves
// it. The screen's datasets are shared with its dialogs, which reach the
// screen through F_Compra_Direta.

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBGrid.h"
#include "purchasing/SugestaoCompra.h"

#include <QDate>
#include <functional>

namespace korva::purchasing {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Seleciona_Pesquisa_Preco;
class TF_Compra_Direta_Adiciona_Grade;
class TF_Compra_Direta_Parametros;

class TF_Compra_Direta : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Compra_Direta(QWidget* owner = nullptr);
    ~TF_Compra_Direta() override;

    // ---- public fields, read and set by the screen and its dialogs ----
    QString config_korva_Sugestao_Compra;
    int fornecedor_grupo_usuario = 0;
    int compra_grade = 0;
    int empresa_conectada = 0;
    double fornec_anterior = 0;
    double fornec_atual = 0;
    QString sql_material;
    int pagina = 0;
    int linha = 0;
    bool filtroGrade = false;
    double sequencial_tab_preco_default = 0;
    // The open order's key (the reprint list prints its own orders by their key).
    double numero_ordem = 0;
    double ano_ordem = 0;
    QDate data_emissao;
    double id_pesquisa_preco = 0;
    int mes1 = 0, ano1 = 0, mes2 = 0, ano2 = 0, mes3 = 0, ano3 = 0;
    QString TipoAplicacao = QStringLiteral("U");
    // The method the configuration chose (every aspect of the list follows it).
    Metodo metodo = Metodo::A;

    // ---- shared datasets ----
    db::Query Q_Material;
    db::UpdateSQL upd_Material;
    db::DataSource DS_Material;
    db::Query Q_Item_Compra;
    db::UpdateSQL Upd_Item_Compra;
    db::DataSource DS_Item_Compra;
    db::Query Q_Ordem_Compra;
    db::UpdateSQL Upd_Ordem_Compra;
    db::DataSource DS_Ordem_Compra;
    db::Query Q_Pagamento_Ordem;
    db::UpdateSQL Upd_Pagamento_Ordem;
    db::DataSource DS_Pagamento_Ordem;
    db::Query Q_Item_Compra_Grade;
    db::UpdateSQL Upd_Item_Compra_Grade;
    db::DataSource DS_Item_Compra_Grade;
    db::Query Q_LoteValidade;
    db::UpdateSQL Upd_LoteValidade;
    db::DataSource DS_LoteValidade;
    db::Query Q_Parametro_Materiais;
    db::UpdateSQL Upd_Parametros_Materiais;
    db::DataSource DS_Parametro_Materiais;
    db::Query Q_Ocorrencia;
    db::UpdateSQL Up_Ocorrencia;
    db::DataSource DSOcorrencia;
    db::Query Q_Estoque_Produto;
    db::DataSource DS_Estoque_Produto;
    db::Query TB_Unidade_Medida;
    db::DataSource DS_Unidade_Medida;
    db::Query Q_Marca;
    db::DataSource DS_Marca;
    db::Query Q_Familia;
    db::DataSource DS_Familia;
    db::Query Q_Grupo;
    db::DataSource DS_Grupo;
    db::Query Q_Verifica;
    db::Query Q_Item_Preco_Fornecedor;
    db::Query Q_Almoxarifado;
    db::Query Q_Imprime_Ordem;
    db::Query Q_Parametro;
    db::Query Q_Verifica_Ordem;
    db::Query Q_Verifica_Item;
    db::Query Q_Verifica_Pagamento;
    db::Query Q_VerificaLote;
    db::Query Q_VerificaItemCusto;

    // ---- controls, top to bottom ----
    ui::SpeedButton* b_grava;
    ui::SpeedButton* b_cancela;
    ui::NumericEdit* Edit1;
    ui::SpeedButton* B_Fornecedor;
    ui::SpeedButton* b_cad_fornecedor;
    ui::Label* Label4;
    ui::Edit* Edit2;
    ui::CheckBox* CheckBox1;
    ui::CheckBox* CheckBox2;
    ui::DBGrid* DBGrid1;
    ui::CheckBox* CheckBox3;
    ui::DBGrid* DBGrid2;
    ui::CheckBox* CheckBox4;
    ui::DBGrid* DBGrid3;
    ui::CheckBox* CheckBox5;
    ui::CheckBox* CheckBox6;
    ui::GroupBox* GroupBoxMateriais;
    ui::DBGrid* GrdMateriais;
    ui::SpeedButton* b_add_material;
    ui::SpeedButton* b_fornecimento;
    ui::SpeedButton* b_detalhes;
    ui::SpeedButton* b_parametros;
    ui::SpeedButton* b_adiciona;
    ui::SpeedButton* b_remove;
    ui::GroupBox* GroupBoxOrdem;
    ui::DBGrid* DBGrid5;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Remove1;
    ui::SpeedButton* b_modifica;
    ui::SpeedButton* b_pedido;
    ui::SpeedButton* b_imprime;
    ui::Label* Label2;  // total
    ui::Label* Label9;  // gross weight
    ui::Label* Label10; // net weight
    ui::Label* Label11; // volume
    ui::Timer* Timer1;

    // ---- lifetime dialogs (null until the class that shows them exists) ----
    ui::Form* F_Compra_Direta_Adicionar = nullptr;
    ui::Form* F_Compra_Direta_Ordem = nullptr;
    ui::Form* F_Compra_Direta_Ordem_Pagamento = nullptr;
    TF_Seleciona_Pesquisa_Preco* F_Seleciona_Pesquisa_Preco = nullptr;
    TF_Compra_Direta_Parametros* F_Compra_Direta_Parametros = nullptr;

    // ---- steps ----
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    // An order left open would stay behind as an issued order of value 0:
    // closing asks to save it (Yes), cancel it (No) or stay (Cancel).
    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;
    void FormDestroy() override;
    void FormKeyPress(int& key) override;
    // Shown modeless: closing the screen frees it.
    bool LiberaAoFechar = false;

    // ---- supplier choice and material list ----
    void B_FornecedorClick(QObject* sender);
    void b_cad_fornecedorClick(QObject* sender);
    void Edit1Enter(QObject* sender);
    void Edit1Exit(QObject* sender);
    void CheckBox1Click(QObject* sender);
    void CheckBox2Click(QObject* sender);
    void CheckBox3Click(QObject* sender);
    void CheckBox4Click(QObject* sender);
    void CheckBox5Click(QObject* sender);
    void CheckBox6Click(QObject* sender);
    void DBGrid1CellClick(QObject* sender); // brand and group grids
    void DBGrid2CellClick(QObject* sender); // family grid
    void b_add_materialClick(QObject* sender);
    void b_fornecimentoClick(QObject* sender);
    void b_detalhesClick(QObject* sender);
    void b_parametrosClick(QObject* sender);
    void Verifica_Pesquisa_Preco();
    void Monta_QMaterial(QObject* sender);
    void MontaSQLItemCompra();
    // Closes and reopens the list with its current lines and parameters.
    void ReabreListaMateriais();
    // The material grid's record filter ran (its next activation keeps the buttons).
    void GrdMateriaisFiltroExecutado();

    // ---- size-grid items ----
    // The grid dialog of the add or change under way (created per use).
    TF_Compra_Direta_Adiciona_Grade* F_Compra_Direta_Adiciona_Grade = nullptr;
    // Titles the dialog's size columns with the material's sizes (a new item
    // also gets its sizes row) and sets the stock query's products; aborts
    // with a message when the material has no sales product.
    void Nomear_Nome_Coluna_Grid(TF_Compra_Direta_Adiciona_Grade& dialogo, bool adiciona);
    // Shows the grid dialog for a new item (the list's current material) or
    // for the current item; on OK its total is computed. The dialog stays in
    // F_Compra_Direta_Adiciona_Grade for the caller, who then writes the item
    // and calls LiberaDialogoGrade.
    int MostraDialogoGrade(bool adiciona);
    void LiberaDialogoGrade();
    // The checks and totals of a grid row before it is posted.
    void validaLinhaGrade(db::DataSet& linha);

    // ---- order: items, header, save, cancel, print ----
    void b_adicionaClick(QObject* sender);
    void b_removeClick(QObject* sender);
    void b_modificaClick(QObject* sender);
    void b_pedidoClick(QObject* sender);
    void b_gravaClick(QObject* sender);
    void b_cancelaClick(QObject* sender);
    void b_imprimeClick(QObject* sender);
    // Prints the open order (numero_ordem / ano_ordem).
    void Impressao();
    // Prints the given order; the open order's key is not touched.
    void Impressao(double numeroOrdem, double anoOrdem);

    // The three month dates of method A, from the fields mes1 .. ano3.
    ParametrosLista ParametrosAtuais() const;
    // The list's supplier (0 when the supplier was not accepted).
    double FornecedorLista() const { return fornecedorLista_; }
    // The order holds items.
    bool OrdemComItens() const { return Q_Item_Compra.Active() && !Q_Item_Compra.IsEmpty(); }
    // The totals under the item grid, from the items.
    void Total_Compra();
    // Reopens the order's datasets empty and resets the totals.
    void Limpa_Dados(QObject* sender);
    // Remove / Modify follow whether the order has items; Cancel is enabled
    // after an add or remove.
    void AtualizaBotoesItens(bool aposAlteracao);

    // Screens of other areas the screen opens (the partner list, the material
    // master); each area registers its own. Without one the button stays disabled.
    static std::function<void(TF_Compra_Direta&)> AbreCadastroEntidade;
    static std::function<void(TF_Compra_Direta&)> AbreCadastroMaterial;

private:
    void mostraTotais(double valor, double bruto, double liquido, double volume);
    void criaDatasets();
    void preparaGrade();
    void criaControles();
    void ligaEventos();
    // Opens the list with the given SQL lines and parameters, then the display
    // formats and the button rule of every open.
    void abreListaMateriais(const OpcoesLista& opcoes, const ParametrosLista& parametros);
    QList<double> materiaisDaOrdem();
    void formatosLista();
    void calculaMeses();
    // Todos rule: ticked when none of brand, family, group is ticked and it is enabled.
    void regraTodos();
    void reabreFiltro(db::Query& filtro);
    // Brand, family and group unticked and their lists closed.
    void limpaFiltrosMarcaFamiliaGrupo();
    void reabreMarca();
    void reabreFamilia();
    void reabreGrupo();
    double codigoAtual(db::Query& query, const char* campo, ui::CheckBox* caixa) const;
    void aceitaFornecedor(bool aceito);
    bool fornecedorComPermissao(double codigo);
    void mostraOcorrencias();

    double fornecedorLista_ = 0;
    OpcoesLista opcoesLista_;
    ParametrosLista parametrosLista_;
    bool verificando_ = false;
};

extern TF_Compra_Direta* F_Compra_Direta;

// Shows the screen: refused (and freed) when the server's clock is more than
// three hours from the local one; modal or modeless (freed when closed).
void ExibeCompraDireta(TF_Compra_Direta* Form, bool Modal);
// ex_ordem_compra_direta: creates the screen into F_Compra_Direta and shows it.
void OrdemCompraDireta(bool Modal);

// Stock ("Estoque") and sales ("Venda") of each size product per company the
// user may work for, with :codigo_material, :P1 .. :P15 (the size columns'
// products, 0 for none), :data_inicial and :data_final.
QString SqlEstoqueProduto();

// The server-versus-local clock check (0.125 day either way is accepted).
bool RelogioAceito(const QDateTime& servidor, const QDateTime& local);

} // namespace korva::purchasing
