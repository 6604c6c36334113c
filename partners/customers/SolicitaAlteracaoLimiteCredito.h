#pragma once

// Credit-limit requests: the list filtered by period and customer, and the
// form that makes or changes one request beside the customer's credit
// situation. Approving them is done outside this module.

#include "framework/DetailGrid.h"
#include "framework/EntryGrid.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Edits.h"

#include <QString>

namespace korva::partners {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Solicita_Alteracao_Limite_Credito;
class TF_Solicita_Alteracao_Limite_Credito_Detalhe;
extern TF_Solicita_Alteracao_Limite_Credito* F_Solicita_Alteracao_Limite_Credito;
extern TF_Solicita_Alteracao_Limite_Credito_Detalhe* F_Solicita_Alteracao_Limite_Credito_Detalhe;

// Credit analysis switched on and the connected user allowed to request
// credit; otherwise the refusal is shown and false returned.
bool VerificaPermissaoSolicitacaoCredito();

// The request list as a register of its own ("TF_Solicita_Alteracao_Limite_Credito").
void RegistraSolicitacaoLimiteCredito();

// "Solicitar Crédito" of the customer form: the list made without showing it
// opens a new request of origin "ES" for the customer; released afterwards.
void SolicitaCreditoCliente(qint64 codigoCliente);

class TF_Solicita_Alteracao_Limite_Credito : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_Solicita_Alteracao_Limite_Credito(QWidget* owner = nullptr);
    ~TF_Solicita_Alteracao_Limite_Credito() override;

    ui::DateEdit *edtDataInicial, *edtDataFinal;
    ui::NumericEdit* edtCliente;
    ui::SpeedButton* B_ClienteSolicitaLimite;
    ui::Label* lblCliente;
    ui::DBGrid* gridManutencaoCredito;
    TF_Solicita_Alteracao_Limite_Credito_Detalhe* Detalhe;

    // Reloads the list with the filter.
    void Carrega();
    void edtClienteExit();
    void B_ClienteSolicitaLimiteClick();

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void FormDestroy() override;
    void B_NovoClick(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    void B_ExcluiClick(QObject* sender) override;
    void B_LocalizaClick(QObject* sender) override;
};

class TF_Solicita_Alteracao_Limite_Credito_Detalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Solicita_Alteracao_Limite_Credito_Detalhe(TF_Solicita_Alteracao_Limite_Credito& lista);
    ~TF_Solicita_Alteracao_Limite_Credito_Detalhe() override;

    db::Query Q_Situacao_Cliente;
    db::DataSource DS_Situacao_Cliente;
    ui::DBEdit* DBE_Codigo;
    ui::SpeedButton* B_ProcuraCliente;
    ui::Label *lblDocumento, *lblNome;
    ui::DBMaskEdit* DBE_Documento;
    ui::DBEdit *DBE_Nome, *DBE_Fantasia;
    ui::DBEdit* DBE_LimiteSolicitado;
    ui::DBMemo* DBM_Motivo;
    ui::DBText *DBT_Situacao, *DBT_SolicitadoPor, *DBT_DataSituacao, *DBT_AprovadoPor, *DBT_Origem;
    ui::DBText* DBT_DescricaoSituacao;
    // "Cliente" and "Rede" columns of the customer's situation, by row.
    QList<ui::DBText*> ColunaCliente, ColunaRede;

    // Opens a new request for the customer (origin given) and shows the form.
    void DadosCliente(const QString& AOrigem, qint64 ACodigoCliente);
    void ConfiguraMascaraDocumento(const QString& tipoPessoa);
    void ConfiguraMascaraValorSolicitado();
    void ExibeSituacaoRede();
    // Leaving the code edit: the customer's document and names into the row.
    void DBE_CodigoExit();
    void B_ProcuraClienteClick();

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

private:
    void abreSituacao();
    void restaura();
    TF_Solicita_Alteracao_Limite_Credito& lista_;
};

} // namespace korva::partners
