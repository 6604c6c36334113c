#pragma once

// The supplier role of a partner: its row of KORVA_MAT.FORNECEDOR (payment
// data, reception, fiscal flags, performance marks, ledger account), its
// purchase block with the block history, and its occurrences.

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "framework/ListaDependente.h"
#include "partners/registry/Papel.h"
#include "platform/ui/DBGrid.h"

#include <memory>

class QVBoxLayout;

namespace korva::partners {

namespace contabil {
class ContasPorEmpresa;
class ContaAnaliticaAutomatica;
class ContasPorCategoria;
} // namespace contabil

class TF_Entidade2_Fornecedor;
class TF_Entidade2_Fornecedor_Ocorrencia;
class TF_Entidade2_Fornecedor_Grupo;
class TF_Entidade2_Fornecedor_Material;
class TF_Entidade2_Fornecedor_Grupo_Adiciona;
class TF_Entidade2_FornecedorArmazemDetalhe;
class TF_Entidade2_Fornecedor_ContasBancarias;
class TF_Entidade2_Fornecedor_Conta_Categoria;

extern TF_Entidade2_Fornecedor* F_Entidade2_Fornecedor;
extern TF_Entidade2_Fornecedor_Ocorrencia* F_Entidade2_Fornecedor_Ocorrencia;
extern TF_Entidade2_Fornecedor_Grupo* F_Entidade2_Fornecedor_Grupo;
extern TF_Entidade2_Fornecedor_Material* F_Entidade2_Fornecedor_Material;
extern TF_Entidade2_Fornecedor_Grupo_Adiciona* F_Entidade2_Fornecedor_Grupo_Adiciona;
extern TF_Entidade2_FornecedorArmazemDetalhe* F_Entidade2_FornecedorArmazemDetalhe;
extern TF_Entidade2_Fornecedor_ContasBancarias* F_Entidade2_Fornecedor_ContasBancarias;
extern TF_Entidade2_Fornecedor_Conta_Categoria* F_Entidade2_Fornecedor_Conta_Categoria;

class TF_Entidade2_Fornecedor : public TF_Entidade2_Papel {
    Q_OBJECT
public:
    explicit TF_Entidade2_Fornecedor(QWidget* owner = nullptr);
    ~TF_Entidade2_Fornecedor() override;

    QString MASK_CNPJ;
    bool modifica = false;

    ui::PageControl* PageControl1;
    ui::TabSheet *TS_Informacoes, *TS_Fornecimento, *TS_Recebimento, *TS_Fiscal, *TS_Indices, *TS_Contabilidade, *TS_Bloqueio,
        *TS_Ocorrencia;
    std::unique_ptr<framework::LinhasCampos> Informacoes, Pagamento, Recebimento, Fiscal, Indices, Contabilidade;
    ui::SpeedButton* B_Bloqueio;
    ui::DBEdit* edtChavePix;
    ui::DBComboBox* cbOrgaoSanitario;

    db::Query Q_Bloqueio;
    db::DataSource DS_Bloqueio;
    ui::DBGrid* GridBloqueio;

    db::Query Q_Ocorrencia;
    db::UpdateSQL Upd_Ocorrencia;
    db::DataSource DS_Ocorrencia;
    ui::DBGrid* GridOcorrencia;
    framework::ListaDependente* Ocorrencias;

    // Fornecimento: the supplier's groups and the materials of the current group.
    db::Query Q_Grupos, Q_Materiais;
    db::DataSource DS_Grupos, DS_Materiais;
    ui::DBGrid *GridGrupos, *GridMateriais;
    ui::SpeedButton *B_AdicionaGrupo, *B_ModificaGrupo, *B_ExcluiGrupo, *B_AdicionaTodos, *B_AdicionaMaterial, *B_ModificaMaterial,
        *B_ExcluiMaterial;
    ui::ComboBox *cbPesquisaGrupo, *cbPesquisaMaterial;
    ui::Edit *edtPesquisaGrupo, *edtPesquisaMaterial;

    // Armazém (shown for companies in agribusiness): the supplier's warehouses.
    ui::TabSheet* TS_Armazem;
    db::Query Q_Armazem;
    db::UpdateSQL Upd_Armazem;
    db::DataSource DS_Armazem;
    ui::DBGrid* GridArmazem;
    framework::ListaDependente* Armazens;

    // Contas Bancárias: the partner's bank accounts, its own or a beneficiary's.
    ui::TabSheet* TS_ContasBancarias;
    db::Query Q_ContasBancarias;
    db::UpdateSQL Upd_ContasBancarias;
    db::DataSource DS_ContasBancarias;
    ui::DBGrid* GridContasBancarias;
    framework::ListaDependente* ContasBancarias;
    // Reopens the bank accounts of the hub's partner.
    void AbreContasBancarias();

    // Contabilidade: the account per company (edited in its grid), the
    // automatic analytic account, the accounts per entry category.
    db::Query Q_ContaEmpresa;
    db::UpdateSQL Upd_ContaEmpresa;
    db::DataSource DS_ContaEmpresa;
    ui::DBGrid* GridContaEmpresa;
    framework::ListaDependente* ContasEmpresa;
    ui::GroupBox* gbContaAnalitica;
    ui::Edit* edtContaSintetica;
    ui::SpeedButton *B_ContaSintetica, *B_ConfirmaContaAnalitica;
    ui::Label* lblContaSintetica;
    db::Query Q_ContaCategoria;
    db::DataSource DS_ContaCategoria;
    ui::DBGrid* GridContaCategoria;
    framework::ListaDependente* ContasCategoria;
    void AbreContasEmpresa();
    void AtualizaGridContabilidade(qint64 fornecedor);
    // A parameter row of the current company's set creates analytic supplier accounts.
    bool ContaAnaliticaAutomaticaAtiva();
    // The group shown when it applies, then its edit emptied and enabled unless
    // the supplier has an account in the current company.
    void PreparaAbaContabilidade();
    void PreparaContaAnalitica();
    void PesquisaContaSintetica();
    // Leaving the synthetic account: false (after the warning) when it cannot take analytic accounts.
    bool ContaSinteticaExit();
    bool ValidaTipoContaSintetica(const QString& tipo);
    QString ExisteContaContabilFornecedor();
    QString ExisteContaVinculada();
    // Creates the account and commits the connection's transaction.
    void InsereContaAnalitica(qint64 sintetica);
    // The account the supplier row now holds, shown and written back.
    void RecarregaContaFornecedor();
    void ConfirmaContaAnaliticaClick();

    void AtualizaGridFamiliaGrupo(qint64 fornecedor, qint64 familia, qint64 grupo);
    void AtualizaGridMaterial(qint64 fornecedor, qint64 material);
    void AdicionaGrupoClick();
    void ModificaGrupoClick();
    void ExcluiGrupoClick();
    void AdicionaTodosClick();
    void AdicionaMaterialClick();
    void ModificaMaterialClick();
    void ExcluiMaterialClick();
    qint64 Codigo() const;

    // Saves the supplier before a child dialog opens: a row being edited or
    // inserted is saved (false when that failed); one in browse stays.
    bool SalvaAntes();
    // The latest block type of the supplier ("B" blocked), empty when none.
    QString TipoBloqueio();
    void B_BloqueioClick();
    // The PIX key's test on leaving it: false (after the message) when wrong.
    bool VerificaChavePix();
    // Counts the usable supplier accounts of a company (0: all) and says so
    // when there is none.
    int VerificaContasFornecedor(qint64 empresa, const QString& mensagem = {});

    void FormCreate() override;
    void FormShow() override;
    void B_GravaClick(QObject* sender) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

protected:
    // "&Grava" waits for a change: a new row started at show is no change yet.
    void AtualizaGrava() override;

private:
    int tamanhoChave_ = 100;
    // "Modifica" and "Exclui" of a list only while it has rows (and the partner is active).
    db::CallbackLink linhasOcorrencia_, linhasContas_;
    void seguePorLinhas(db::CallbackLink& elo, db::DataSource& fonte, framework::ListaDependente& lista);
    void validaAntesDeGravar();
    void novaLinha();
    void tipoFornecedorMudou();
    void tipoChaveMudou();
    void formaRecepcaoMudou();
    void limpaModelos();
    void atualizaBloqueio();
    void abreListas();
    void abreMateriais();
    void habilitaFornecimento();
    // Leaving the file model (true) or the label model.
    bool verificaModelo(framework::CampoCodificado& c, bool arquivo);
    void criaArmazem();
    void criaContasBancarias();
    void validaContaBancaria();
    void criaContabilidade(QVBoxLayout* pagina);
    void habilitaContabilidade();
    void validaContaEmpresa();
    // The accounting pieces the customer form shares (owned by their widgets).
    contabil::ContasPorEmpresa* porEmpresa_ = nullptr;
    contabil::ContaAnaliticaAutomatica* automatica_ = nullptr;
    contabil::ContasPorCategoria* porCategoria_ = nullptr;
};

class TF_Entidade2_Fornecedor_Ocorrencia : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Fornecedor_Ocorrencia(TF_Entidade2_Fornecedor& fornecedor);
    ~TF_Entidade2_Fornecedor_Ocorrencia() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    void FormShow() override;

private:
    TF_Entidade2_Fornecedor& f_;
};

// One material group of the supplier.
class TF_Entidade2_Fornecedor_Grupo : public framework::TF_DetalheProprio {
    Q_OBJECT
public:
    explicit TF_Entidade2_Fornecedor_Grupo(TF_Entidade2_Fornecedor& fornecedor);
    ~TF_Entidade2_Fornecedor_Grupo() override;
    db::Query Q_Grupo;
    db::UpdateSQL Upd_Grupo;
    db::DataSource DS_Grupo;
    std::unique_ptr<framework::LinhasCampos> Campos;
    void PreparaDetalhe(qint64 fornecedor, qint64 familia, qint64 grupo, bool insere);
    bool GravaGrupoFornecedor();
    bool Grava() override { return GravaGrupoFornecedor(); }
    void B_GravaClick(QObject* sender) override;

private:
    TF_Entidade2_Fornecedor& f_;
    qint64 fornecedor_ = 0;
};

// One material of the supplier, with the supplier's own code and description.
class TF_Entidade2_Fornecedor_Material : public framework::TF_DetalheProprio {
    Q_OBJECT
public:
    explicit TF_Entidade2_Fornecedor_Material(TF_Entidade2_Fornecedor& fornecedor);
    ~TF_Entidade2_Fornecedor_Material() override;
    db::Query Q_Material, Q_Unidades;
    db::UpdateSQL Upd_Material;
    db::DataSource DS_Material, DS_Unidades;
    std::unique_ptr<framework::LinhasCampos> Campos;
    ui::DBLookupComboBox* cbUnidade;
    void PreparaDetalhe(qint64 fornecedor, qint64 familia, qint64 grupo, qint64 material, bool insere);
    bool GravaMaterialFornecedor();
    bool Grava() override { return GravaMaterialFornecedor(); }
    void B_GravaClick(QObject* sender) override;
    void FormShow() override;

private:
    // The material's name; an empty supplier code takes the material's.
    void saida();
    TF_Entidade2_Fornecedor& f_;
    qint64 fornecedor_ = 0, familia_ = 0, grupo_ = 0;
};

// Grants the supplier every active group of a family (or of all families) at once.
class TF_Entidade2_Fornecedor_Grupo_Adiciona : public framework::TFilter5 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Fornecedor_Grupo_Adiciona(TF_Entidade2_Fornecedor& fornecedor);
    ~TF_Entidade2_Fornecedor_Grupo_Adiciona() override;
    ui::NumericEdit *edtFamilia, *edtGrupo;
    ui::SpeedButton *B_Familia, *B_Grupo;
    ui::Label *lblFamilia, *lblGrupo;
    void Incluir(qint64 familia, qint64 fornecedor, qint64 grupo);
    void FormShow() override;
    void SpeedButton2Click(QObject* sender) override;

private:
    void familiaMudou();
    void familiaExit();
    void grupoExit();
    QVariant pesquisa(bool grupo);
    TF_Entidade2_Fornecedor& f_;
};

// One warehouse of the supplier, on the form's warehouse rows.
class TF_Entidade2_FornecedorArmazemDetalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Entidade2_FornecedorArmazemDetalhe(TF_Entidade2_Fornecedor& fornecedor);
    ~TF_Entidade2_FornecedorArmazemDetalhe() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    ui::SpeedButton *B_CadastraCep, *B_CadastraUnidade;
    void FormShow() override;
    // Leaving "CEP": street, city and state from the local postal codes (emptied when unknown).
    void CepExit();
    // Leaving "Unidade Medida": the code as registered, emptied when unknown.
    void UnidadeExit();

private:
    TF_Entidade2_Fornecedor& f_;
};

// One bank account of the partner, on the form's bank-account rows.
class TF_Entidade2_Fornecedor_ContasBancarias : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Fornecedor_ContasBancarias(TF_Entidade2_Fornecedor& fornecedor);
    ~TF_Entidade2_Fornecedor_ContasBancarias() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    void FormShow() override;
    // The document's caption and mask by the person type.
    void MascaraDocumento();
    // "Terceiro(Favorecido)": which of the holder's fields are typed and which come from the beneficiary.
    void EstadoFavorecido();
    // Leaving the beneficiary code: its partner, name, document and bank data.
    void FavorecidoExit(framework::CampoCodificado& c);

private:
    TF_Entidade2_Fornecedor& f_;
};

// The supplier's account and history for one entry category (and company).
class TF_Entidade2_Fornecedor_Conta_Categoria : public framework::TF_DetalheProprio {
    Q_OBJECT
public:
    explicit TF_Entidade2_Fornecedor_Conta_Categoria(TF_Entidade2_Fornecedor& fornecedor);
    ~TF_Entidade2_Fornecedor_Conta_Categoria() override;
    db::Query Q_Conta;
    db::UpdateSQL Upd_Conta;
    db::DataSource DS_Conta;
    std::unique_ptr<framework::LinhasCampos> Campos;
    void PreparaDetalhe(qint64 CFornec, qint64 CSequencial, bool Insere);
    bool GravaContaCategoria();
    bool Grava() override { return GravaContaCategoria(); }
    void B_GravaClick(QObject* sender) override;
    void B_NovoClick();

private:
    // The row's company, or the current one when it has none.
    QVariant empresaDaLinha();
    void empresaExit(framework::CampoCodificado& c);
    void contaExit(framework::CampoCodificado& c);
    QVariant pesquisaConta();
    void validaAntesDeGravar();
    TF_Entidade2_Fornecedor& f_;
    qint64 fornecedor_ = 0;
};

// Plugs the supplier form into the partner hub (role code 3).
void RegistraFornecedor();

} // namespace korva::partners
