#pragma once

// The customer role of a partner: its row of KORVA_FIN.CLIENTE (personal data,
// sales region, head office, Suframa, preferences), its addresses and delivery
// places, its credit limit and its block history.

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "framework/ListaDependente.h"
#include "partners/registry/Papel.h"
#include "platform/ui/DBGrid.h"

#include <memory>

namespace korva::partners {

class TF_Entidade2_Cliente;
class TF_Entidade2_Cliente_Local_Entrega;
class TF_Entidade2_Cliente_Solicitacao_Credito;
class TF_Entidade2_Cliente_Documento_Credito;
struct AbasCliente;
class ContabilidadeCliente;
class ProprietariosCliente;
class OcorrenciasCliente;
class ContatosCliente;
class PropriedadesCliente;

extern TF_Entidade2_Cliente* F_Entidade2_Cliente;
extern TF_Entidade2_Cliente_Local_Entrega* F_Entidade2_Cliente_Local_Entrega;
extern TF_Entidade2_Cliente_Solicitacao_Credito* F_Entidade2_Cliente_Solicitacao_Credito;
extern TF_Entidade2_Cliente_Documento_Credito* F_Entidade2_Cliente_Documento_Credito;

// A postal code typed as eight digits written as the postal-code table keeps it (NNNNN-NNN);
// anything else (a foreign code, an empty one) as typed, trimmed.
QString CepFormatado(const QString& cep);

// The digits of `valor` laid into a numeric edit mask ("00\.000\.000\/0000\-00;1;_"); `valor` as it is
// when its digits do not fill the mask.
QString ComMascara(const QString& valor, const QString& mascara);

// A key typed into a coordinate edit holding `texto`: kept (true) or dropped.
bool FiltraTeclaCoordenada(const QString& texto, QChar tecla);

class TF_Entidade2_Cliente : public TF_Entidade2_Papel {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente(QWidget* owner = nullptr);
    ~TF_Entidade2_Cliente() override;

    db::Query& qryCliente;
    db::DataSource& dsCliente;

    QString MASK_CNPJ, MASK_CPF;
    bool inserindoNovo = false;
    bool SolicitouAlteracaoCredito = false;
    QString GuardaValorCredito;

    ui::PageControl* PageControl1;
    ui::TabSheet *tsDadosPessoais, *tsEnderecoCobranca, *TbSCredito, *tsPreferencias, *tsRede, *tabSuframa, *tsBloqueios,
        *tsObservacoes;
    std::unique_ptr<framework::LinhasCampos> DadosPessoais, Principal, Cobranca, Preferencias, Suframa;
    ui::Label* Label5;
    ui::DBEdit *dbeCGC, *dbeCgcMatriz, *dbeInscricaoMunicipal, *DBE_LimiteCliente, *dbeCEP;
    ui::Label* lblInscricaoMunicipal;
    framework::CampoCodificado *Situacao, *RegiaoVenda, *SetorEntrega, *TipoCadastro, *FormaAnaliseCredito;
    ui::SpeedButton *btnPesquisaCEPCobranca, *sbPesquisaCEP;
    QWidget* panLimiteCredito;
    ui::DBText* DBT_Situacao;
    ui::SpeedButton* B_SolicitarCredito;
    ui::DBComboBox* cxDBCB_HorarioRecebimento;
    ui::DBEdit* dbeHorarioEntrega;

    // Delivery places.
    db::Query qryLocalEntrega;
    db::UpdateSQL Upd_LocalEntrega;
    db::DataSource dsLocalEntrega;
    ui::DBGrid* DBGrid3;
    framework::ListaDependente* LocaisEntrega;

    // Network: the head office of the row's CGC_MATRIZ and its branches.
    db::Query qryMatriz, qryFilial;
    db::DataSource dsMatriz, dsFilial;
    ui::DBGrid* dbgRede;
    ui::DBText *DBTextNomeMatriz, *DBTextCnpjMatriz;

    // Credit requests and the documents of the credit analysis ("Crédito").
    db::Query Q_Limite, Q_Documentacao;
    db::UpdateSQL Upd_Limite, Upd_Documentacao;
    db::DataSource DS_Limite, DS_Documentacao;
    ui::DBGrid *DBGridLimite, *DBGridDocumentacao;
    framework::ListaDependente *Solicitacoes, *Documentos;
    ui::SpeedButton* b_Registrar;
    // The requests' and documents' buttons by the newest request and the current document.
    void HabilitaBotoesCredito();
    // The row may be changed here: a customer of this form's origin ("C" or none).
    bool OrigemPropria() const;
    // Whether the login may file a credit request in the company (the
    // database's own rule): without it no road offers one.
    static bool PodeSolicitarCredito();
    void b_RegistrarClick();
    // The request and document lists of the row's customer code.
    void AbreCredito();

    // Owners ("Proprietários", on "Dados pessoais"); their dialog comes with the owners' own tab.
    db::Query Q_Entidade2_Proprietario;
    db::DataSource DS_Entidade2_Proprietario;
    ui::DBGrid* DBGrid10;
    framework::ListaDependente* Proprietarios;

    // Agents, certificates, collection, lines, classification, prices, labels (Entidade2ClienteAbas.h).
    std::unique_ptr<AbasCliente> Abas;
    // Tabs of their own files (Entidade2ClienteRegistros.h).
    std::unique_ptr<ContabilidadeCliente> Contabilidade;
    std::unique_ptr<ProprietariosCliente> Donos;
    std::unique_ptr<OcorrenciasCliente> Registros;
    std::unique_ptr<ContatosCliente> Contatos;
    std::unique_ptr<PropriedadesCliente> Propriedades; // "Propriedades Rurais" (PropriedadeRural.h)

    db::Query Q_Bloqueio, Q_ValidaPanel, Q_ParametrosVenda, Q_HorarioRecebimento;
    db::DataSource DS_Bloqueio;
    ui::DBGrid* GridBloqueio;

    bool GravaDadosCliente();
    // Every road that stores the customer ("&Grava", "Yes" on closing, a tab's "Adiciona"):
    // the collection postal code of the service, the head office, the row, the initial credit request.
    bool GravaCliente();
    bool Grava() override { return GravaCliente(); }
    void HabilitaSituacaoCliente(qint64 idEntidade);
    bool PodeAlterarRegiaoVenda();
    bool ValidaCNPJMatriz();
    bool ValidaCEPCobranca(const QString& cep);
    bool PossuiContaAnaliticaAutomatica(qint64 empresa);
    void P_HorarioRecebimento();
    void InsereLimiteCredito(db::DataSet& q);
    // Switching the point-of-sale export off: refused (with its message) once the customer was integrated there.
    bool permiteDesabilitarECF();
    void HabilitaEnderecoCobranca(bool habilita);
    // Leaving the collection postal code (also run by its searches).
    void dbeCEPExit();
    void btnPesquisaCEPCobrancaClick();
    void sbPesquisaCEPClick();
    // The network follows the row's head-office CNPJ.
    void AtualizaRede();
    qint64 CodigoCliente() const;

    void FormCreate() override;
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class ContabilidadeCliente;
    friend class ProprietariosCliente;
    friend class OcorrenciasCliente;
    friend class ContatosCliente;
    friend class PropriedadesCliente;
    void criaDadosPessoais();
    void criaEnderecos();
    void criaPreferencias();
    void criaRede();
    void criaSuframa();
    void criaBloqueios();
    void criaCredito();
    QWidget* criaProprietarios(QWidget* pai);
    // A tab's "Adiciona" stores a customer row being edited first: false when a new row could not be stored.
    bool gravaClienteAntes();
    void novaLinha();
    void antesDeGravar();
    void suframaClick();
    void preencheCobranca(const QString& cep, const QString& endereco, const QString& bairro, const QString& cidade,
                          const QString& uf);
    bool temRegra(const char* tabela, const char* coluna);
    bool cancelaExportacoesPdv_ = false;
    QString redeCarregada_ = QStringLiteral("\x01");
    // The edits whose keys FiltraTeclaCoordenada filters.
    QList<QObject*> coordenadas_;
};

// "Local de entrega": one delivery place, on the customer form's list.
class TF_Entidade2_Cliente_Local_Entrega : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente_Local_Entrega(TF_Entidade2_Cliente& cliente);
    ~TF_Entidade2_Cliente_Local_Entrega() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    void FormShow() override;
    void HabilitaCamposEndereco(bool habilitar);
    void dbeCEPExit();
    void sbPesquisaCEPClick();

private:
    TF_Entidade2_Cliente& c_;
};

// "Solicitação de Crédito": one credit-limit request of the customer.
class TF_Entidade2_Cliente_Solicitacao_Credito : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente_Solicitacao_Credito(TF_Entidade2_Cliente& cliente);
    ~TF_Entidade2_Cliente_Solicitacao_Credito() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Situacao;
    ui::SpeedButton* b_simulador;
    void FormShow() override;
    void B_GravaClick(QObject* sender) override;

private:
    TF_Entidade2_Cliente& c_;
};

// "Cliente - Documento Crédito": one document the customer delivers for the credit analysis.
class TF_Entidade2_Cliente_Documento_Credito : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente_Documento_Credito(TF_Entidade2_Cliente& cliente);
    ~TF_Entidade2_Cliente_Documento_Credito() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Documento;
    void B_GravaClick(QObject* sender) override;
    // Leaving the document edit: the type must be of the customer's registration type.
    void DBEdit1Exit();

private:
    TF_Entidade2_Cliente& c_;
};

// Plugs the customer form into the partner hub (role code 1).
void RegistraCliente();

} // namespace korva::partners
