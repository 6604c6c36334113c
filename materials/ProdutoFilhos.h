#pragma once

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "framework/ListaDependente.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"

#include <memory>

// The child lists of the sales product form: compositions and traceability,
// similar and pallet-similar products, descriptions per language, certificate
// composition and nutrition table, export templates and agronomic recipes,
// each with its page, buttons and record dialog. The lists are the product
// form's datasets; their statements, rules and dialogs are here.
namespace korva::materials {

namespace ui = platform::ui;
namespace db = platform::db;

class TF_Material_Detalhe_Produto;
class ProdutoFilhos;

// A record dialog of one of the lists: its fields in rows over the list's source.
class DialogoFilho : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    DialogoFilho(ProdutoFilhos& filhos, const QString& nome, const QString& caption, db::DataSource& fonte,
                 std::initializer_list<framework::CampoTela> campos, QWidget* owner);
    ProdutoFilhos& Filhos;
    std::unique_ptr<framework::LinhasCampos> Campos;
    QWidget* Controle(const char* nome) const { return Campos->controle(QString::fromUtf8(nome)); }
    framework::CampoCodificado* Codificado(const char* nome) const { return Campos->codificado(QString::fromUtf8(nome)); }
    QWidget* Primeiro = nullptr;
    void FormShow() override;
};

// "Detalhes Composição Produto".
class TF_Produto_Detalhe_Composicao_Produto : public DialogoFilho {
    Q_OBJECT
public:
    TF_Produto_Detalhe_Composicao_Produto(ProdutoFilhos& filhos, QWidget* owner);
};

// "Detalhe Descrição Produto": two plain edits that take any Unicode text.
class TF_Produto_Detalhe_Descricao : public DialogoFilho {
    Q_OBJECT
public:
    TF_Produto_Detalhe_Descricao(ProdutoFilhos& filhos, QWidget* owner);
    ui::Edit* TntEdit1;
    ui::Edit* TntEdit2;
    void FormCreate() override;
    void FormShow() override;
    void B_GravaClick(QObject* sender) override;

private:
    void gravaTextos();
    bool unicode_ = false;
};

// "Detalhes da Composição do Certificado e Guia de Trânsito".
class TF_Produto_Detalhe_Composicao_Certificado : public DialogoFilho {
    Q_OBJECT
public:
    TF_Produto_Detalhe_Composicao_Certificado(ProdutoFilhos& filhos, QWidget* owner);
    double porcentagem_anterior = 0;
    void FormShow() override;
};

// "Detalhes da Tabela Nutricional".
class TF_Produto_Detalhe_Tabela_Nutricional : public DialogoFilho {
    Q_OBJECT
public:
    TF_Produto_Detalhe_Tabela_Nutricional(ProdutoFilhos& filhos, QWidget* owner);
};

// "Template de Exportação": a record form of the newer generation, no "&Novo".
class TF_Material_Detalhe_Produto_Template : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_Material_Detalhe_Produto_Template(ProdutoFilhos& filhos, QWidget* owner);
    ProdutoFilhos& Filhos;
    std::unique_ptr<framework::LinhasCampos> Campos;
    ui::SpeedButton* btnVisualizarImagem;
    ui::SpeedButton* btnCarregarArquivo;
    ui::SpeedButton* btnVisualizarArquivo;
    ui::SpeedButton* btnExcluirArquivo;
    ui::Label* lblArquivo;
    QWidget* Controle(const char* nome) const { return Campos->controle(QString::fromUtf8(nome)); }

    void CarregaArquivo();
    void VisualizaArquivo();
    void ExcluiArquivo();
    void VisualizaImagem();
    void HabilitaBotoes();
    void FormShow() override;

private:
    bool saiCodigo(framework::CampoCodificado& c, const QString& tabela, const QString& descricao, const QString& chave,
                   const QString& destino, const QString& aviso);
};

// "Detalhes do Receituário".
class TF_Material_Receituario_Detalhe : public DialogoFilho {
    Q_OBJECT
public:
    TF_Material_Receituario_Detalhe(ProdutoFilhos& filhos, QWidget* owner);
};

class ProdutoFilhos : public QObject {
    Q_OBJECT
public:
    explicit ProdutoFilhos(TF_Material_Detalhe_Produto& produto);
    ~ProdutoFilhos() override;

    TF_Material_Detalhe_Produto& Produto;
    db::Query &Q_Composicao, &Q_ComposicaoRastreabilidade, &Q_Grupo_Produto, &Q_Similar_Pallet, &Q_Descricao,
        &Q_Composicao_Certificado, &Q_Tabela_Nutricional, &Q_Receituario, &qryTemplate;
    db::UpdateSQL Upd_Composicao, Upd_ComposicaoRastreabilidade, Upd_Grupo_Produto, Upd_Descricao, Upd_Composicao_Certificado,
        Upd_Tabela_Nutricional, updTemplate, UPD_RECEITUARIO;
    db::DataSource DS_Composicao, DS_ComposicaoRastreabilidade, DS_Grupo_Produto, DS_Similar_Pallet, DS_Descricao,
        DS_Composicao_Certificado, DS_Tabela_Nutricional, DS_Receituario, dsTemplate;

    TF_Produto_Detalhe_Composicao_Produto* F_Produto_Detalhe_Composicao_Produto;
    TF_Produto_Detalhe_Descricao* F_Produto_Detalhe_Descricao;
    TF_Produto_Detalhe_Composicao_Certificado* F_Produto_Detalhe_Composicao_Certificado;
    TF_Produto_Detalhe_Tabela_Nutricional* F_Produto_Detalhe_Tabela_Nutricional;
    TF_Material_Detalhe_Produto_Template* F_Material_Detalhe_Produto_Template;
    TF_Material_Receituario_Detalhe* F_Material_Receituario_Detalhe;

    framework::ListaDependente *Composicao = nullptr, *Descricao = nullptr, *Certificado = nullptr, *Nutricional = nullptr,
                               *Template = nullptr, *Receituario = nullptr;
    ui::DBGrid *DBGridRastreabilidade = nullptr, *DBGridSimilares = nullptr, *DBGridSimilarPallet = nullptr;
    ui::SpeedButton *SpeedButton16 = nullptr, *SpeedButton18 = nullptr; // traceability
    ui::SpeedButton *b_add_grupo = nullptr, *b_exclui_grupo = nullptr;  // similar
    ui::SpeedButton *SpeedButton13 = nullptr, *SpeedButton14 = nullptr; // pallet
    ui::SpeedButton* b_copiar = nullptr;                                // nutrition copy

    // The pages' contents, laid into the product form's pages.
    void MontaComposicao(QWidget* pagina, class QVBoxLayout* l);
    void MontaSimilares(QWidget* pagina);
    void MontaSimilaresPallet(QWidget* pagina);
    void MontaIdiomas(QWidget* pagina);
    void MontaCertificado(QWidget* pagina);
    void MontaNutricional(QWidget* pagina, class QVBoxLayout* l);
    void MontaTemplate(QWidget* pagina);
    void MontaReceituario(QWidget* pagina);
    // When the form shows.
    void AoMostrar();

    QVariant Sequencial() const; // the product's key
    bool ExistePedidoExpedidoProduto(const QVariant& SequencialProduto, const QVariant& CodigoEmpresa);
    static double ArredondaValor(int Casas, double Valor);
    void VerificaGrupoProduto();
    void Reabre(db::Query& q);
    // Saves the product first when it is being edited (and puts it back into edit).
    bool GravaProduto(bool liberaFilhas = false);

    // Commands.
    void AdicionaRastreabilidade();
    void ExcluiRastreabilidade();
    void AdicionaSimilar();
    void PesquisaSimilar();
    void ExcluiSimilar();
    void AdicionaSimilarPallet();
    void ExcluiSimilarPallet();
    void CopiaTabelaNutricional();
    void MarcaRomaneioComposicao();

private:
    ui::DBGrid* grade(QWidget* pai, const char* nome, db::DataSource& fonte, const QList<ui::GridColumn>& colunas);
    framework::ListaDependente* lista(QWidget* pai, ui::DBGrid* g, db::Query& q, framework::TF_DetailGridBase* dialogo,
                                      const QString& sufixo, const char* adiciona, const char* modifica, const char* exclui);
    void regrasComposicao();
    void regrasSimilar();
    void regrasDescricao();
    void regrasCertificado();
    void regrasNutricional();
    void regrasReceituario();
};

} // namespace korva::materials
