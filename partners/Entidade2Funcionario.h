#pragma once

// The employee role of a partner: his employee staff rows (one per company and
// employment), with the companies he may work in, subordinates, cost objects,
// the ERP permissions of his user record and the industrial-maintenance costs.
// Every post of the row commits the hub's transaction.

#include "partners/Papel.h"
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

class TF_Entidade2_Funcionario : public TF_Entidade2_Papel {
    Q_OBJECT
public:
    explicit TF_Entidade2_Funcionario(QWidget* owner);
    ~TF_Entidade2_Funcionario() override;

    // The partner's employee rows (a registration number or company of 0: any),
    // the current employment first.
    void AbreQuery(qint64 idEntidade, qint64 codigoRe, qint64 codigoEmpresa);
    void AtualizaParametros();
    void AtualizaComponente(bool ativa);
    // The dialogs' refresh of their grids: the row with the key, else the last.
    void AtualizaGridEmpresa(qint64 seq);
    void AtualizaGridSubordinados(qint64 seq);

    // The cost-object tab's buttons: one statement and one commit each.
    void SelecionarTodos();
    void DesmarcarTodos();
    void InverterSelecao();
    // "Gerar próximo código  Referência Numérica".
    void GeraReferencia();
    // Whether the user gives rights here (the "Permissões" tab, the user name).
    bool Administrador() const { return administrador_; }

    db::Query& qryFuncionario;
    db::Query qryFuncEmpresa, qryFuncSubordinado, qryFuncObjCusto;
    db::DataSource DS_FuncEmpresa, DS_FuncSubordinado, DS_FuncObjCusto;

    ui::PageControl* PageControl1;
    ui::TabSheet *TS_Geral, *TS_Documentos, *TS_Empresas, *TS_Subordinados, *TS_ObjetosCusto, *TS_Permissoes, *TS_Manutencao;
    ui::PageControl* PageControl2; // the permission sub-tabs
    ui::DBGrid *GridEmpresas, *GridSubordinados, *GridObjCusto;
    ui::SpeedButton *B_SelecionaTodos, *B_DesmarcarTodos, *B_InverterSelecao, *B_GeraReferencia;
    ui::SpeedButton *B_ExcluiEmpresa, *B_ExcluiSubordinado;
    ui::CheckBox* CB_PagamentoOrcamento;
    // The permission controls by column.
    std::map<QString, QWidget*> Permissao;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void B_GravaClick(QObject* sender) override;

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
    void excluiEmpresa();
    void excluiSubordinado();
    std::unique_ptr<framework::LinhasCampos> geral_, documentos_, manutencao_;
    QVariant admissaoAoEntrar_;
    bool administrador_ = false;
};

extern TF_Entidade2_Funcionario* F_Entidade2_Funcionario;

void RegistraFuncionario();

} // namespace korva::partners
