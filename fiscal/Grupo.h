#pragma once

#include "framework/Campos.h"
#include "framework/Cadastros.h"
#include "framework/ListaDependente.h"
#include "integration/Webhooks.h"
#include "platform/db/DataSource.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

// Material groups: the register of the groups of each family with their
// purchasing parameters, and the group form with its tabs (ledger accounts,
// consumption, suppliers, users, transfers). Saving a new group, or one whose
// name or code changed, announces it to the integration endpoint.
namespace korva::fiscal {

namespace ui = platform::ui;
namespace db = platform::db;

class TF_Grupo_Detalhe;
class TF_Grupo_Detalhe_Usuario;
class TF_Grupo_Detalhe_Conta;
class TF_Grupo_Detalhe_Objeto_Empenho;
class TF_Grupo_Detalhe_Transferencia;

class TF_Grupo : public framework::TF_Cadastro {
    Q_OBJECT
public:
    explicit TF_Grupo(QWidget* owner = nullptr);

    db::Query Q_Grupo;
    db::UpdateSQL Upd_Grupo;
    db::DataSource DS_Grupo;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* b_permissao;
    ui::RadioButton* RB_Ativo;
    ui::RadioButton* RB_Inativo;
    TF_Grupo_Detalhe* F_Grupo_Detalhe() const;

    void FormShow() override;
    void B_NovoClick(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    void b_permissaoClick();

private:
    void antesDeGravar(db::DataSet& q);
    void reabre();
};

class TF_Grupo_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Grupo_Detalhe(TF_Grupo& lista);

    // The webhook protocol: the operation letter and the send flag, reset on close.
    integration::TWebHooksRegistro WebHooks{*this, QStringLiteral("Grupos"),
                                            {QStringLiteral("CODIGO_FAMILIA"), QStringLiteral("CODIGO_GRUPO")},
                                            integration::PublicaGrupo};
    QString& Tipo_Operacao = WebHooks.Tipo_Operacao;
    QString& EnviaWebHooks = WebHooks.EnviaWebHooks;

    TF_Grupo& Lista;
    db::Query& Q_Grupo;

    // Header.
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Familia;
    ui::DBEdit* DBEdit2; // group code
    ui::DBCurrencyEdit* DBEdit4; // tolerance
    QWidget* Panel_MargemLucro;
    QWidget* Panel_Margem;
    ui::PageControl* PageControl1;

    // "Contabilidade".
    ui::TabSheet* TabSheet1;
    QWidget* Panel_ContaUnica;
    std::unique_ptr<framework::LinhasCampos> CamposConta;
    ui::DBCheckBox* DBCheckBoxCustoVenda;
    db::Query Q_GrupoConta;
    db::UpdateSQL Upd_GrupoConta;
    db::DataSource DS_GrupoConta;
    ui::DBGrid* DBGridConta;
    framework::ListaDependente* Contas;

    // "Consumo", commitments (TabSheet4) and accounts (TabSheet5).
    ui::TabSheet* TabSheet4;
    ui::TabSheet* TabSheet5;
    ui::RadioButton* RadioButton1; // "Empenho Único"
    ui::RadioButton* RadioButton2; // "Diversos"
    ui::RadioButton* RadioButton5; // "Todas as Contas"
    ui::RadioButton* RadioButton3; // "Conta Contábil Única"
    ui::RadioButton* RadioButton4; // "Diversos"
    ui::RadioButton* RadioButton6; // "Todas as Contas"
    std::unique_ptr<framework::LinhasCampos> CamposEmpenho;
    std::unique_ptr<framework::LinhasCampos> CamposContaConsumo;
    framework::CampoCodificado* EmpenhoUnico;
    framework::CampoCodificado* ContaUnica;
    db::Query Q_Objeto_Empenho;
    db::UpdateSQL UPD_Objeto_Empenho;
    db::DataSource DS_Objeto_Empenho;
    ui::DBGrid* DBGridEmpenho;
    framework::ListaDependente* Empenhos;
    ui::SpeedButton* btnAssistente;
    db::Query Q_GrupoObjetoEmpenho;
    db::UpdateSQL Upd_GrupoObjetoEmpenho;
    db::DataSource DS_GrupoObjetoEmpenho;
    ui::DBGrid* cxGrid1;
    framework::ListaDependente* ContasConsumo;
    QVariant vCodigoEmpenho;

    // "Fornecedores".
    ui::TabSheet* TabSheet2;
    db::Query Q_Fornecedor;
    db::UpdateSQL UPD_Fornecedor;
    db::DataSource DS_Fornecedor;
    ui::DBGrid* DBGridFornecedor;
    framework::ListaDependente* Fornecedores;

    // "Usuários".
    ui::TabSheet* TabSheet3;
    db::Query Q_Usuario;
    db::UpdateSQL UPD_Usuario;
    db::DataSource DS_Usuario;
    ui::DBGrid* DBGridUsuario;
    framework::ListaDependente* Usuarios;

    // "Transferência".
    ui::TabSheet* TabSheet6;
    db::Query Q_Transferencia;
    db::UpdateSQL UPS_Transferecia;
    db::DataSource dsTrasnferencia;
    ui::DBGrid* DBGridTransferencia;
    framework::ListaDependente* Transferencias;

    TF_Grupo_Detalhe_Objeto_Empenho* F_Grupo_Detalhe_Objeto_Empenho = nullptr;
    TF_Grupo_Detalhe_Usuario* F_Grupo_Detalhe_Usuario = nullptr;
    TF_Grupo_Detalhe_Conta* F_Grupo_Detalhe_Conta = nullptr;
    TF_Grupo_Detalhe_Transferencia* F_Grupo_Detalhe_Transferencia = nullptr;

    // The save hook: announces the group after it is written, before the commit.
    void GrupoDetalheOnCommit(bool Exclusao);
    // Stores the group (a complete save with its announcement) and puts it back
    // into editing, so that rows of its lists refer to a stored group. With
    // `sempre` false only a group being inserted is saved.
    bool GravaGrupo(bool sempre);
    // Proposes the next code of the family for a new group.
    void PropoeCodigo();

    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void B_NovoClick(QObject* sender) override;

private:
    void criaCabecalho();
    void criaContabilidade();
    void criaConsumo();
    void criaFornecedores();
    void criaUsuarios();
    void criaTransferencia();
    void abreListas();
    void estadoEdicao();
    // The consumption tab's mode.
    void modoInicial();
    void modoUnico(bool contas);
    void modoDiversos(bool contas);
    void modoTodas(bool contas);
    void habilitaListaConsumo(bool contas, bool sim);
    bool validaContaPadrao();
    void adicionaFornecedor();
    bool iniciado_ = false;
};

// The ledger account of a number for a company: active, of the company or of
// a company of which it is a branch.
struct ContaDaEmpresa {
    QVariant codigo;      // CODIGO_CONTA_CONTABIL
    bool possuiFilhos = false;
    QString tipoClassificacao;
    QString descricao;
};
std::optional<ContaDaEmpresa> PesquisaConta(const QVariant& conta, const QVariant& empresa);
// The search over the last-level accounts of a company ("" or the extra condition).
QString SqlContasEmpresa(const QVariant& empresa, const QString& condicao = {});

// A list of the group form: cached updates through its update object.
void PreparaLista(db::Query& q, const char* nome, const QString& sql, db::UpdateSQL& upd);

} // namespace korva::fiscal
