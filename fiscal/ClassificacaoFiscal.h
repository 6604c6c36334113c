#pragma once

#include "framework/Cadastros.h"
#include "framework/Campos.h"
#include "framework/ListaDependente.h"
#include "platform/db/DataSource.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBControls.h"

#include <memory>

// The fiscal classifications of the TIPI table (NCM, CEST, IPI, PIS/COFINS,
// IBGE, DIFAL and the validity of the NCM) that materials and sales products
// point to, with the lists that refine one classification's rules.
namespace korva::fiscal {

namespace ui = platform::ui;
namespace db = platform::db;

class TF_Classificacao_Fiscal_Detalhe;
class TF_ClassificacaoFiscalDetalheGeracaoFCP;
class TF_Classificacao_Fiscal_Detalhe_IPI_CFOP;
class TF_ClassificacaoFiscalDetalhePISCOFINSCFOP;
class TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica;
class TF_ClassificacaoFiscalDetalheCliente;
class TF_ClassificacaoFiscalDetalheFCP;

// The TRIBUTADO_ALIQUOTA_ZERO of the IPI situation a form looked up last.
// Each form keeps its own: an exception's situation must not zero the
// classification's rate.
struct SituacaoIpi {
    int IpiTributadoAliquotaZero = 0;
};

// "O" when a PIS/COFINS situation of outgoing operations requires the
// non-taxed revenue nature (taxed at rate zero, or exempt), else "N".
QString NaturezaReceitaObrigatoria(const QString& codigoSituacao);
extern const QString kMensagemErroNaturezaReceita;

class TF_Classificacao_Fiscal : public framework::TF_Cadastro {
    Q_OBJECT
public:
    explicit TF_Classificacao_Fiscal(QWidget* owner = nullptr);

    db::Query Q_Classificacao_Fiscal;
    db::UpdateSQL UpdateSQL1;
    db::DataSource DS_Classificacao_Fiscal;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_FCP;
    ui::SpeedButton* B_CEST;
    ui::SpeedButton* B_NCM;
    TF_ClassificacaoFiscalDetalheGeracaoFCP* F_GeracaoFCP = nullptr;

    TF_Classificacao_Fiscal_Detalhe* Detalhe() const;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_FCPClick();
    void B_CESTClick();
    void B_NCMClick();

private:
    void antesDeGravar(db::DataSet& q);
};

class TF_Classificacao_Fiscal_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Classificacao_Fiscal_Detalhe(TF_Classificacao_Fiscal& lista);

    SituacaoIpi Ipi;
    QString MensagemErroNaturezaReceita;

    // The child lists of the row shown (program tag "/*PRG #1501*/").
    db::Query Q_IPI_CFOP, Q_Sem_IPI, Q_PC_CFOP, Q_PC_CFOP_Fisica, Q_Cliente, Q_FCP;
    db::UpdateSQL Upd_IPI_CFOP, Upd_Sem_IPI, Upd_PC_CFOP, Upd_PC_CFOP_Fisica, Upd_Cliente, Upd_FCP;
    db::DataSource DS_IPI_CFOP, DS_Sem_IPI, DS_PC_CFOP, DS_PC_CFOP_Fisica, DS_Cliente, DS_FCP;

    ui::PageControl* PageControl1; // IPI, PIS/COFINS, FCP, IBGE, DIFAL
    ui::TabSheet* TS_IPI;
    ui::TabSheet* TS_PisCofins;
    ui::TabSheet* TS_FCP;
    ui::TabSheet* TS_IBGE;
    ui::TabSheet* TS_DIFAL;
    ui::PageControl* PageControl2; // company, consumer, clients, adjustment
    ui::TabSheet* TS_Juridica;
    ui::TabSheet* TS_Fisica;
    ui::TabSheet* TS_Clientes;
    ui::TabSheet* TS_Apuracao;
    std::unique_ptr<framework::LinhasCampos> CamposTopo, CamposIpi, CamposJuridica, CamposFisica, CamposApuracao, CamposIbge,
        CamposDifal;
    ui::DBEdit* DBEdit_Classificacao;
    ui::DBEdit* DBEdit_NCM;
    ui::DBEdit* DBEdit_CEST;
    ui::SpeedButton* B_Pesquisa_CEST;
    ui::DBRadioGroup* RG_TipoTributacao;
    ui::DBCurrencyEdit* DBEdit_AliquotaIpi;
    ui::DBCheckBox* CB_ExcecaoDifal;
    ui::DBRadioGroup* RG_FormaCalculoDifal;
    ui::DBGrid* DBGrid_IPI_CFOP;
    ui::DBGrid* DBGrid_Sem_IPI;
    ui::DBGrid* DBGrid_PC_CFOP;
    ui::DBGrid* DBGrid_PC_CFOP_Fisica;
    ui::DBGrid* DBGrid_Cliente;
    ui::DBGrid* DBGrid_FCP;
    // The buttons (and pop-up menus) of the child lists.
    framework::ListaDependente* Lista_IPI_CFOP;
    framework::ListaDependente* Lista_Sem_IPI;
    framework::ListaDependente* Lista_PC_CFOP;
    framework::ListaDependente* Lista_PC_CFOP_Fisica;
    framework::ListaDependente* Lista_Cliente;
    framework::ListaDependente* Lista_FCP;
    // The record dialogs of the child lists, made once with the form.
    TF_Classificacao_Fiscal_Detalhe_IPI_CFOP* F_IPI_CFOP;
    TF_ClassificacaoFiscalDetalhePISCOFINSCFOP* F_PC_CFOP;
    TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica* F_PC_CFOP_Fisica;
    TF_ClassificacaoFiscalDetalheCliente* F_Cliente;
    TF_ClassificacaoFiscalDetalheFCP* F_FCP;

    // The classification row the form edits.
    db::Query& Classificacao() const { return q_; }

    QString obrigaNaturezaReceitaNTributada(const QString& codigoSituacao);
    void desabilitaCampos(const QString& painel);
    void HabilitaFormaCalculoDifal(bool habilita);
    // Leaving the IPI situation; false when it is not registered.
    bool SaiSituacaoIpi();
    void RegraTipoTributacao();
    // Leaving a PIS/COFINS situation of the panel ("J" or "F").
    bool SaiSituacaoPisCofins(const QString& painel);
    // The child lists of the row shown, opened again.
    void AbreListas();
    // A stored classification for a child list: the row in edit is saved and put back into edit.
    bool GravaClassificacao();
    // The row's validity and save checks' focus targets.
    QWidget* ControleDoCampo(const QString& campo) const;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

private:
    friend class TF_Classificacao_Fiscal;
    TF_Classificacao_Fiscal& lista_;
    db::Query& q_;
    void montaListas();
    void montaPaginas();
    framework::ListaDependente* botoesLista(QWidget* pai, class QVBoxLayout* v, ui::DBGrid* grade, db::Query& lista,
                                            const QString& sufixo, const QString& objeto);
    void ligaDialogos();
    void adicionaSuspensao();
};

} // namespace korva::fiscal
