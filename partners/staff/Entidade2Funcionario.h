#pragma once

// The employee role of a partner: his employee staff rows (one per company and
// employment), with the companies he may work in, subordinates, cost objects,
// the ERP permissions of his user record and the industrial-maintenance costs.
// Every post of the row commits the hub's transaction.

#include "partners/staff/Entidade2FuncionarioDialogos.h"
#include "framework/EntryGrid.h"
#include "partners/registry/Papel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

#include <map>
#include <memory>

namespace korva::framework {
class LinhasCampos;
}

namespace korva::partners {

class TF_Entidade2_Funcionario : public TF_Entidade2_Papel, public DonoFuncionario {
    Q_OBJECT
public:
    explicit TF_Entidade2_Funcionario(QWidget* owner);
    ~TF_Entidade2_Funcionario() override;

    // The partner's employee rows (a registration number or company of 0: any),
    // the current employment first.
    void AbreQuery(qint64 idEntidade, qint64 codigoRe, qint64 codigoEmpresa);
    // No row: the user starts a new employment by entering a company.
    void AbreNovo(qint64 idEntidade);
    void AtualizaParametros();
    void AtualizaComponente(bool ativa);
    // The dialogs' refresh of their grids (what they wrote committed first):
    // the row with the key, else the last.
    void AtualizaGridEmpresa(qint64 seq) override;
    void AtualizaGridSubordinados(qint64 seq) override;
    void AtualizaGridDependente(qint64 id) override;
    // The row in hand saved before an action that needs it (an empty query
    // starts one): false when that save failed, and the action stops.
    bool GravaAntes();

    // The cost-object tab's buttons: one statement and one commit each.
    void SelecionarTodos();
    void DesmarcarTodos();
    void InverterSelecao();
    // "Gerar próximo código  Referência Numérica".
    void GeraReferencia();
    // Whether the user gives rights here (the "Permissões" tab, the user name).
    bool Administrador() const { return administrador_; }

    // Payroll tab: the contract dates from the admission, the first period
    // and the extension, in the row (in edit or insert).
    void CalculaContrato();
    void CalculaProrrogacaoExperiencia();
    // A past employment shown read-only, and back to the current one.
    void ExibirDetalhes();
    void RetornarPrincipal();
    bool MostraAnterior() const;
    void Readmitir();
    void AdicionaDependente();
    void ModificaDependente();
    void ExcluiDependente();
    void AdicionaArquivo();
    void ExcluiArquivo();
    // The attached file of the list's current row, opened through the document service.
    void AbreArquivo();
    void CopiarDados();
    // The stored photo shown (a bitmap or a JPEG by its file name).
    void CarregaFoto();
    // Double-clicks on the photo and on the signature.
    void CarregaFotoArquivo();
    void CarregaAssinatura();

    db::Query& qryFuncionario;
    db::Query qryFuncDependente, Q_RegistroDemissoes, Q_Arquivo, qryParametroFolha;
    db::DataSource DS_FuncDependente, DS_RegistroDemissoes, DS_Arquivo;
    ui::TabSheet* TS_Folha;
    ui::PageControl* PageControl3;
    ui::TabSheet *TS_Identificacao, *TS_Admissao, *TS_Dependentes, *TS_Calculo, *TS_Demissao, *TS_Arquivos;
    ui::DBGrid *GridDependentes, *GridDemissoes, *GridArquivos;
    ui::SpeedButton *B_AdicionaDependente, *B_ExcluiDependente, *B_ModificaDependente, *B_ExibirDetalhes, *B_Readmitir;
    ui::SpeedButton *B_Retornar, *B_AdicionaArquivo, *B_ExcluiArquivo, *B_Copiar;
    ui::NumericEdit* edtCopiaOrigem;
    ui::Label* lblCopiaOrigem;
    ui::DBImage *imgFoto, *imgAssinatura;
    db::Query qryFuncEmpresa, qryFuncSubordinado, qryFuncObjCusto;
    db::DataSource DS_FuncEmpresa, DS_FuncSubordinado, DS_FuncObjCusto;

    ui::PageControl* PageControl1;
    ui::TabSheet *TS_Geral, *TS_Documentos, *TS_Empresas, *TS_Subordinados, *TS_ObjetosCusto, *TS_Permissoes, *TS_Manutencao;
    ui::PageControl* PageControl2; // the permission sub-tabs
    ui::DBGrid *GridEmpresas, *GridSubordinados, *GridObjCusto;
    ui::SpeedButton *B_SelecionaTodos, *B_DesmarcarTodos, *B_InverterSelecao, *B_GeraReferencia;
    ui::SpeedButton *B_AdicionaEmpresa, *B_ExcluiEmpresa, *B_AdicionaSubordinado, *B_ExcluiSubordinado;
    ui::CheckBox* CB_PagamentoOrcamento;
    // The permission controls by column.
    std::map<QString, QWidget*> Permissao;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;
    bool Grava() override;

private:
    QWidget* controle(const QString& campo) const;
    void novaLinha();
    void antesDeGravar();
    void aposGravar();
    void empresaSaiu();
    void usuarioSaiu();
    void pisSaiu();
    void marcaObjeto(int valor);
    void regrasPermissoes();
    void atualizaLegendaRomaneioIntegrado();
    void adicionaEmpresa();
    void excluiEmpresa();
    void adicionaSubordinado();
    void excluiSubordinado();
    void abre(qint64 idEntidade, qint64 codigoRe, qint64 codigoEmpresa);
    void montaFolha();
    void montaImagens();
    void AtualizaGrava() override;
    void folhaSelecionada();
    void admissaoMostrada();
    void calculoMostrado();
    void fpasDaEmpresa(bool sempre);
    void reabreParametroFolha();
    void reabreDependentes();
    void reabreArquivos();
    void reabreDemissoes();
    std::unique_ptr<framework::LinhasCampos> geral_, documentos_, manutencao_;
    std::unique_ptr<framework::LinhasCampos> identificacao_, admissao_, calculo_, demissao_;
    QVariant admissaoAoEntrar_;
    QStringList copias_; // attached files opened, removed when the form goes
    bool administrador_ = false;
};

extern TF_Entidade2_Funcionario* F_Entidade2_Funcionario;

// The companies in which the partner has employee rows, shown before the
// employee form when payroll is in use.
class TF_Entidade2_Detalhe_Funcionario_Empresa : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Detalhe_Funcionario_Empresa(QWidget* owner = nullptr);
    ~TF_Entidade2_Detalhe_Funcionario_Empresa() override;
    db::Query& Lista();
    // Closes and reopens the list for the partner.
    void Reabre();
    void FormShow() override;
    void B_NovoClick(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    void B_ExcluiClick(QObject* sender) override;

private:
    qint64 entidade_ = 0;
};

extern TF_Entidade2_Detalhe_Funcionario_Empresa* F_Entidade2_Detalhe_Funcionario_Empresa;

void RegistraFuncionario();

} // namespace korva::partners
