#pragma once

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "framework/ListaDependente.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/HoverLinkLabel.h"

#include <map>
#include <memory>
#include <vector>

// The sales product form ("Detalhes Produto"): one row of the material
// form's product dataset edited on its pages, the product's child lists, and
// the GTIN dialog. The rules of a post are the material form's
// (ProdutosMaterial); this form lends them its pages and fields.
namespace korva::materials {

namespace ui = platform::ui;
namespace db = platform::db;

class TF_Material_Detalhe;
class ProdutosMaterial;
class TF_ProdutoDetalheGuiaEan13;
class ProdutoFilhos;

class TF_Material_Detalhe_Produto : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Material_Detalhe_Produto(TF_Material_Detalhe& material, QWidget* owner = nullptr);
    ~TF_Material_Detalhe_Produto() override;

    TF_Material_Detalhe& Material;
    ProdutosMaterial& Produtos;
    db::Query& Q_Produto;
    db::DataSource& DSQ_Produto;

    bool alterandoRendimentoComposicao = false;
    double V_PERMITE_ALTERAR_TARA_PRODUTO = 0;
    // The code as it was when the form was shown (codes are text).
    QString v_codigo_produto;

    // Child lists (opened with the product when the form shows) and lists of choices.
    db::Query Q_Composicao, Q_ComposicaoRastreabilidade, Q_Grupo_Produto, Q_Similar_Pallet, Q_Descricao, Q_Composicao_Certificado,
        Q_Tabela_Nutricional, Q_EAN13, Q_Receituario, qryTemplate, Q_Tipo_Conservacao, Q_TipoPeca, Q_movimentacao, Q_Tipolinha;
    db::UpdateSQL Upd_EAN13;
    db::DataSource DS_EAN13, DS_Tipo_Conservacao, DS_TipoPeca, DS_movimentacao, DS_Tipolinha;
    // The fourteen, in the order they are reopened.
    std::vector<db::Query*> Listas() ;

    TF_ProdutoDetalheGuiaEan13* F_ProdutoDetalheGuiaEan13 = nullptr;
    // The child lists' pages, rules and dialogs.
    ProdutoFilhos* Filhos = nullptr;
    framework::ListaDependente* Gtin = nullptr;

    ui::PageControl* PageControl1;
    ui::PageControl* PageControlGeral;
    ui::PageControl* PageControlComplementar;
    std::map<QString, ui::TabSheet*> Paginas; // by caption
    ui::GroupBox* GB_Expedicao;
    ui::GroupBox* GB_Fiscal;
    QWidget* PanelDestacaIpi;
    ui::HoverLinkLabel* lbl_Documento;
    ui::SpeedButton* btnAdicDocumento;
    ui::SpeedButton* btnExcDocumento;

    // A declared control by its object name (nullptr when none).
    QWidget* Controle(const QString& nome) const;
    template <class T>
    T* get(const char* nome) const
    {
        return qobject_cast<T*>(Controle(QString::fromLatin1(nome)));
    }
    // The edit of a column, and the page that holds it.
    QWidget* ControleDoCampo(const QString& campo) const;
    // Brings the pages holding the control forward and focuses it.
    void FocaCampo(const QString& campo);
    void MostraPagina(const QString& caption);
    bool PaginaVisivel(const QString& caption) const;

    // The code's exit and the bar code from the EAN contract.
    bool SaiCodigo();
    bool GeraCodigoBarras();
    // The technical sheet's document: attach ("+"), remove ("-"), open (the label).
    void AnexaDocumento();
    void RemoveDocumento();
    void AbreDocumento();
    // Reopens the child lists for the product.
    void AbreListas();

    // Field rules of the pages.
    void RegraUnidade();
    void RegraIpi(bool aoMostrar = false);
    void RegraRetencao();
    void RegraPesoPadrao();
    void RegraFaixaPeso();
    void VerificaUtilizaGancheira();
    // On showing, an existing product keeps the standard form it has: the
    // rule sets only what is enabled, and the form is set back to the reader
    // when the buyer unticks the box.
    void RegraPedidoManual(bool aoMostrar = false);
    void AplicaFormaExpedicaoPadrao(bool poeLeitor = true);
    void AplicaMovimentacaoProducao();
    void RegraMovimentacao();
    void RegraTipoPeca();
    bool SaiGrupoRendimento(framework::CampoCodificado& c);
    void RegraRendimentoComposto();
    void RegraApuracao();
    void RegraEnderecamento();
    QVariant PesquisaCamara();
    bool SaiCamara(framework::CampoCodificado& c);
    QVariant PesquisaEndereco();
    bool SaiEndereco(framework::CampoCodificado& c);
    void AplicaRegrasAoMostrar();
    framework::CampoCodificado* Codificado(const char* edit) const;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;
    void B_NovoClick(QObject* sender) override;

private:
    framework::LinhasCampos* campos(QWidget* pai, std::initializer_list<framework::CampoTela> c);
    ui::TabSheet* pagina(ui::PageControl* pc, const QString& nome, const QString& caption);
    ui::DBGrid* lista(QWidget* pai, const char* nome, db::Query& q, db::DataSource*& fonte, const QList<ui::GridColumn>& colunas);
    void montaCabecalho();
    void montaGeral();
    void montaComplementares();
    void montaListas();
    void regras();
    void regrasCampos();
    void formatosNumeros();
    void botoesCadastro();
    void emprestaForm(bool sim);
    bool gravaAntesDeFilha(bool gtin);
    bool exigeFicha();
    void documento(const QString& caminho);
    std::vector<std::unique_ptr<framework::LinhasCampos>> campos_;
    std::vector<std::unique_ptr<db::DataSource>> fontes_;
    std::map<QString, ui::TabSheet*> paginaDoControle_;
    std::map<ui::TabSheet*, ui::PageControl*> donoPagina_;
};

// Opens the product form from the material form's product buttons (made on first use).
void LigaProdutos(TF_Material_Detalhe& material);

} // namespace korva::materials
