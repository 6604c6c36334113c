#pragma once

// The third party role of a partner (mostly a carrier's driver): a staff row of
// type "TR", with its dependants and companies (the staff dialogs), personal and
// commercial references, photo, signature, pictures and the transport-blocking
// history. Whatever writes the row first links the role, and every save of the
// row commits the hub's transaction.

#include "framework/DetailGrid.h"
#include "partners/staff/Entidade2FuncionarioDialogos.h"
#include "partners/registry/Papel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

#include <memory>

namespace korva::framework {
class LinhasCampos;
class PainelFotos;
} // namespace korva::framework

namespace korva::partners {

class TF_Entidade2_Funcionario_Referencias;

class TF_Entidade2_Terceiro : public TF_Entidade2_Papel, public DonoFuncionario {
    Q_OBJECT
public:
    explicit TF_Entidade2_Terceiro(QWidget* owner = nullptr);
    ~TF_Entidade2_Terceiro() override;

    db::Query& qryFuncionario;
    db::Query qryFuncEmpresa, qryFuncDependente, qryReferencias, Q_Arquivo, Q_Historico, Q_Proprietario;
    db::UpdateSQL updReferencias, updArquivo;
    db::DataSource DS_FuncEmpresa, DS_FuncDependente, DS_Referencias, DS_Arquivo, DS_Historico;

    ui::PageControl* PageControl1;
    ui::TabSheet *TS_DadosPessoais, *TS_Documentos, *TS_Identificacao, *TS_Dependentes, *TS_Fotos, *TS_Referencias, *TS_Historico;
    ui::DBGrid *GridDependentes, *GridReferencias, *GridHistorico;
    ui::SpeedButton *B_AdicionaDependente, *B_ExcluiDependente, *B_ModificaDependente;
    ui::SpeedButton *B_AdicionaReferencia, *B_ExcluiReferencia, *B_ModificaReferencia;
    ui::SpeedButton *B_AdicionaFoto, *B_ExcluiFoto, *B_GeraReferencia;
    ui::MenuItem *AdicionaEmpresa1, *ExcluiEmpresa1;
    ui::DBImage *imgFoto, *imgAssinatura;
    framework::PainelFotos* Fotos;
    TF_Entidade2_Funcionario_Referencias* Referencias;

    // The row saved and the role linked before an action that needs the row
    // (a partner without one gets it first): false when the save failed.
    bool GravaAntes();
    // The first numeric reference not in use.
    void GeraReferencia();
    void AdicionaReferencia();
    void ModificaReferencia();
    void ExcluiReferencia();
    void AdicionaDependente();
    void ModificaDependente();
    void ExcluiDependente();
    void AdicionaEmpresa();
    void ExcluiEmpresa();
    void AdicionaFoto(const QString& arquivo);
    void ExcluiFoto();
    // The current picture, saved under the user's temporary folder and opened.
    void AbreFoto();
    void CarregaFoto();
    void CarregaFotoArquivo(const QString& arquivo);
    void CarregaAssinatura(const QString& arquivo);
    void AtualizaGridEmpresa(qint64 seq) override;
    void AtualizaGridDependente(qint64 id) override;
    void ReabreFotos();

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;
    bool Grava() override;

private:
    void novaLinha(db::DataSet& q, const TEntidade& e);
    void antesDeGravar();
    void passosGravacao();
    bool sobreEmprego();
    void empresaSaiu();
    void pisSaiu();
    void deficiencia();
    void fpasDaEmpresa();
    void reabre(db::Query& q, const char* parametro, const QVariant& valor);
    QVariant codigo() const;
    bool proprietario();
    void avisaReferencias();
    void AtualizaGrava() override;
    std::unique_ptr<framework::LinhasCampos> pessoais_, deficiencia_, documentos_, identificacao_;
    QStringList copias_;
};

extern TF_Entidade2_Terceiro* F_Entidade2_Terceiro;

// "Detalhes da Referência": edits the third party form's reference list.
class TF_Entidade2_Funcionario_Referencias : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Funcionario_Referencias(TF_Entidade2_Terceiro& terceiro);
    ~TF_Entidade2_Funcionario_Referencias() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
};

extern TF_Entidade2_Funcionario_Referencias* F_Entidade2_Funcionario_Referencias;

void RegistraTerceiro();

} // namespace korva::partners
