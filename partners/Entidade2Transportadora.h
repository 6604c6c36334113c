#pragma once

// The carrier role of a partner: its row of KORVA_VEN.TRANSPORTADORA with the
// purchase and sales freight, transport documents (CT-e, MDF-e),
// subcontracting, payables and the freight-payment card, and the carrier's
// apportionment list. Its writes stay in the hub's transaction.

#include "framework/Campos.h"
#include "partners/Papel.h"
#include "platform/net/PamCard.h"

#include <memory>

namespace korva::partners {

class TF_Entidade2_Transportadora;
extern TF_Entidade2_Transportadora* F_Entidade2_Transportadora;

class TF_Entidade2_Transportadora : public TF_Entidade2_Papel {
    Q_OBJECT
public:
    explicit TF_Entidade2_Transportadora(QWidget* owner = nullptr);
    ~TF_Entidade2_Transportadora() override;

    db::Query& QryTransportadora;
    db::UpdateSQL& UpdQryTransportadora;
    db::DataSource& DsqryTransportadora;
    db::Query Q_ConfigKorva;
    db::Query Q_Rateio_Frete_Compra;
    db::UpdateSQL Upd_Rateio_Frete_Compra;
    db::DataSource DS_Rateio_Frete_Compra;

    bool AcionaEventoChkBox = false;
    bool AcionaEventoCbxManifesto = false;
    QString MASK_CPF;
    QString CNPJ_Empresa;

    ui::Label *lblCodigo, *lblNome;
    ui::PageControl *PageControl1, *pgcFreteVenda, *PageControl2;
    ui::TabSheet *tsFreteCompra, *tsFreteVenda, *tsFrete, *tsSubcontratacao, *tsConhecimento, *tsManifesto, *tsMonitoramento;
    ui::TabSheet *tsDadosCartao, *tsPortador;
    ui::CheckBox *chkGerarConhecimentoTransporte, *ckbUtilizaSerieForaDoEstado, *cbxGerarManifesto;
    ui::GroupBox* gbCartao;
    ui::ComboBox *cbxTipoCartao, *cbxOperadora, *cbxTipoPropriedade;
    ui::SpeedButton *SpeedButton2, *SpeedButton3; // "Consultar", "Incluir Cartão"
    std::unique_ptr<framework::LinhasCampos> Cabecalho, FreteCompra, FreteVenda, Subcontratacao, Cartao, Portador,
        Conhecimento, Manifesto, Monitoramento;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void B_GravaClick(QObject* sender) override;

    // Handlers of the tabs.
    void chkGerarConhecimentoTransporteClick();
    void ckbUtilizaSerieForaDoEstadoClick();
    void cbxGerarManifestoClick();
    void cbxTipoEmitenteCloseUp();
    bool ValidaSituacaoTributaria();
    void DBCheckBox1Click();
    void CbDescontarTaxaMonitoramentoClick();
    void controlaCheckEnvEmail();
    void cbxSubcontratadoClick();
    void rdgTipoSubcontratoClick();
    bool ValidaTipoSubcontratacao(int item);
    void PreenchePadroesSubcontratacao();
    void PageControl2Changing();
    void SpeedButton2Click(); // "Consultar"
    void SpeedButton3Click(); // "Incluir Cartão"

    // The partner's TIPO_ENTIDADE ("J", "F", "E").
    QString TipoEntidade() const;

private:
    void novaLinha(db::DataSet& q, const TEntidade& e);
    void QryTransportadoraBeforePost();
    void QryTransportadoraAfterOpen();
    void criaCabecalho();
    void criaFreteCompra();
    void criaFreteVenda();
    void criaSubcontratacao();
    void criaConhecimento();
    void criaManifesto();
    void habilitaCampos(framework::LinhasCampos& l, const QStringList& nomes, bool sim);
    void poeEmEdicao();
    void limpa(const QStringList& campos);
    // The subcontract type before the last choice (a refused one goes back to it).
    QString tipoAnterior_;
    int config(const char* coluna) const;
    bool tipoPagavel() const;
};

// Opens the carrier form for the hub's partner: refused with a message when
// the connected company has no row.
void AbreTransportadora(TF_Entidade2_Detalhe& hub);
void RegistraTransportadora();

// ---- the freight-payment card, without the screen ----------------------------

// What one exchange with the card service gave the screen: a failure (the
// message to show) or the answer, and what went into the log.
struct ResultadoPamCard {
    bool ok = false;
    QString mensagem;                 // the second pair's value, or the failure's text
    QString situacaoConsulta;         // the seventh pair's value
    QString erroLog;                  // the log row could not be written
    std::unique_ptr<platform::net::pamcard::TReturnPamCard> retorno;
};

// The ids of the "PAMCARD" API and its "FINDCARD" resource; 0 for the one
// missing (the API first).
struct RecursoPamCard {
    qint64 api = 0;
    qint64 recurso = 0;
};
RecursoPamCard LocalizaRecursoPamCard();

// The 28 (natural person) or 31 fields of "Incluir Cartão" from the stored
// partner, staff and carrier rows; empty when the carrier has no RNTRC.
platform::net::pamcard::ARFields CamposIncluirCartao(qint64 idEntidade, const QString& cnpjEmpresa, bool* encontrado);

// Sends, judges and logs one exchange. The log row goes through the
// integration connection, committed at once; a failing log never hides the
// answer. Consulta: SITUACAO is the seventh pair; otherwise the inclusion's.
ResultadoPamCard ExecutaPamCard(platform::net::pamcard::TContext contexto,
                                const platform::net::pamcard::ARFields& campos, qint64 idRecurso,
                                const QString& cnpjEmpresa);

} // namespace korva::partners
