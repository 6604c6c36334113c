#pragma once

// The carrier role of a partner: its row of KORVA_VEN.TRANSPORTADORA with the
// purchase and sales freight, transport documents (CT-e, MDF-e),
// subcontracting, payables and the freight-payment card, and the carrier's
// apportionment list. Its writes stay in the hub's transaction.

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "framework/ListaDependente.h"
#include "partners/registry/Papel.h"
#include "platform/ui/DBGrid.h"
#include "platform/net/PamCard.h"

#include <memory>

class QBoxLayout;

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
    db::Query Q_Transportadora_Frete_Venda;
    db::UpdateSQL Upd_Transportadora_Frete_Venda;
    db::DataSource DS_Transportadora_Frete_Venda;
    // The series per company: the CT-e view (dialog) and the MDF-e view (typed in its grid).
    db::Query qryTransportadora_Serie, Q_SerieEmpresa;
    db::UpdateSQL UpdTransportadora_Serie, Upd_SerieEmpresa;
    db::DataSource dsQryTransportadora_Serie, DS_SerieEmpresa;
    db::Query qryTransportadora_Seguro, qryCND, Q_PermissaoFuncionario;
    db::UpdateSQL UpdTransportadora_Seguro, UpdCND;
    db::DataSource dsTransportadora_Seguro, dsCND;
    db::Query qryTipoEmitente, Q_tipoTransportador; // the MDF-e's fixed lists
    db::DataSource dsTipoEmitente, dsTipoTransportador;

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
    ui::PageControl* pgcConhecimento;
    ui::TabSheet *tsGeral, *tsSeguro, *tsCND;
    ui::DBGrid *gridRateio, *gridFreteVenda, *gridSerie, *gridSerieEmpresa, *gridSeguro, *gridCND;
    ui::Label* lblStatusFreteVenda;
    framework::ListaDependente *Rateio, *FretesVenda, *Series, *SeriesEmpresa, *Seguros, *CNDs;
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

    // The detail lists.
    void HabilitaExclusaoSerieEmpresa();
    bool PermiteSeguro() const;
    // Before a detail row: the carrier posted (its checks) and back in edit; a
    // carrier still being inserted is saved first, so the row has a stored carrier.
    bool GravaTransportadoraAntes();
    // The MDF-e series typed in the grid, written.
    void AplicaSerieEmpresa();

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
    void criaRateio(QWidget* pai, QBoxLayout* v);
    void criaGradeFreteVenda(QWidget* pai, QBoxLayout* v);
    void criaSeries(QWidget* pai, QBoxLayout* v);
    void criaSeriesEmpresa(QWidget* pai, QBoxLayout* v);
    void criaSeguro();
    void criaCND();
    void abreListas();
    void abreSerieEmpresa();
    void posicionaListas(bool ativa);
    void rateioSaiColuna(int coluna);
    void rateioAntesDeGravar();
    void freteVendaPesquisa(int coluna);
    void freteVendaSaiColuna(int coluna);
    void freteVendaAntesDeGravar();
    void excluiSerie(db::Query& q);
    void excluiSerieEmpresa();
    void incluiSerieEmpresa();
    void seguroAntesDeGravar();
    void postaPendentes();
    void habilitaCampos(framework::LinhasCampos& l, const QStringList& nomes, bool sim);
    void poeEmEdicao();
    void limpa(const QStringList& campos);
    // The subcontract type before the last choice (a refused one goes back to it).
    QString tipoAnterior_;
    bool incluindoSerieEmpresa_ = false;
    int config(const char* coluna) const;
    bool tipoPagavel() const;
};

// The record dialogs of the carrier's series, insurance policies and
// certificates: their save sits behind a savepoint of the partner's transaction.
class TF_Entidade2_Transportadora_Registro : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_Entidade2_Transportadora_Registro(QWidget* owner, db::Query& q) : TF_DetailGrid5(owner), q_(q) {}
    void B_GravaClick(QObject* sender) override;
    void FormClose(ui::CloseAction& action) override;

protected:
    db::Query& q_;
};

class TF_Entidade2_Transportadora_Serie : public TF_Entidade2_Transportadora_Registro {
    Q_OBJECT
public:
    explicit TF_Entidade2_Transportadora_Serie(TF_Entidade2_Transportadora& t);
    ~TF_Entidade2_Transportadora_Serie() override;
    void FormShow() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
private:
    TF_Entidade2_Transportadora& t_;
};

class TF_Entidade2_Transportadora_Seguro : public TF_Entidade2_Transportadora_Registro {
    Q_OBJECT
public:
    explicit TF_Entidade2_Transportadora_Seguro(TF_Entidade2_Transportadora& t);
    ~TF_Entidade2_Transportadora_Seguro() override;
    void FormShow() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
};

class TF_Entidade2_Transportadora_CND : public TF_Entidade2_Transportadora_Registro {
    Q_OBJECT
public:
    explicit TF_Entidade2_Transportadora_CND(TF_Entidade2_Transportadora& t);
    ~TF_Entidade2_Transportadora_CND() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
};
extern TF_Entidade2_Transportadora_Serie* F_Entidade2_Transportadora_Serie;
extern TF_Entidade2_Transportadora_Seguro* F_Entidade2_Transportadora_Seguro;
extern TF_Entidade2_Transportadora_CND* F_Entidade2_Transportadora_CND;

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
