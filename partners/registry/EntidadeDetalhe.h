#pragma once

// "Entidade Detalhe": one business partner and the hub from which every role
// form is opened. While it is shown it owns one database transaction: the
// partner, its phones and e-mails and the role forms' saves run in it, and it
// is committed after each role form returns and when the form closes.

#include "framework/Campos.h"
#include "framework/DetalheProprio.h"
#include "partners/registry/Papel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edits.h"

#include <array>
#include <memory>

namespace korva::integration {
class TF_CEP;
class TF_SEFAZ;
} // namespace korva::integration

namespace korva::partners {

enum class TTipoConsulta { Cadastro, Consulta, Pesquisa, ConsultaParcial };

class TF_Entidade2_Detalhe : public framework::TF_DetalheProprio {
    Q_OBJECT
public:
    explicit TF_Entidade2_Detalhe(QWidget* owner = nullptr);
    ~TF_Entidade2_Detalhe() override;

    // "N" new partner, "A" existing one (set by the opener after PreparaDetalhe).
    QString situacao = QStringLiteral("A");
    bool cadastraEnderecoCliente = true;
    QString MASK_CPF, MASK_CNPJ;

    db::Query qryEntidade;
    db::UpdateSQL usqlEntidade;
    db::DataSource dsEntidade;
    db::Query Q_Parametro_Setup;
    db::Query Q_ConfigKorva;
    // The role queries, by the catalogue's order.
    std::array<db::Query, 9> Q_Papeis;
    db::Query qryTelefone;
    db::UpdateSQL usqlTelefone;
    db::DataSource dsTelefone;
    db::Query qryEmail;
    db::UpdateSQL usqlEmail;
    db::DataSource dsEmail;
    db::Query qryTipoEmail;
    db::DataSource dsTipoEmail;
    db::Query qryMesmoEndereco;
    db::DataSource dsMesmoEndereco;

    integration::TF_SEFAZ* F_SEFAZ = nullptr;
    integration::TF_CEP* F_CEP = nullptr;
    class TF_Historico_Entidade* F_Historico_Entidade = nullptr;

    ui::SpeedButton* B_Historico;
    ui::SpeedButton* B_Bloquear;
    QFrame* PnlEntidadeBloqueada;
    ui::PageControl* PageControl1;
    ui::TabSheet* TS_Dados;
    ui::TabSheet* TS_Email;
    ui::TabSheet* TS_Telefones;
    std::unique_ptr<framework::LinhasCampos> Campos;
    std::unique_ptr<framework::LinhasCampos> Adicionais;
    ui::DBRadioGroup* dbrgFormaJuridica;
    ui::DBMaskEdit* edtCpfCnpj;
    ui::DBMaskEdit* edtCep;
    ui::SpeedButton* B_PesquisaDocumento;
    ui::SpeedButton* B_PesquisaCep;
    ui::SpeedButton* B_CadastrarCep;
    ui::SpeedButton* B_Sefaz;
    ui::GroupBox* GB_Tipos;
    std::array<ui::RadioButton*, 9> rbPapel;
    std::array<ui::CheckBox*, 9> cbPapel;
    ui::SpeedButton* bbEditTipoEntidade;
    ui::SpeedButton* bbDelTipoEntidade;
    ui::DBGrid* GridTelefone;
    ui::DBGrid* GridEmail;
    ui::SpeedButton* B_AdicionaTelefone;
    ui::SpeedButton* B_ExcluiTelefone;
    ui::SpeedButton* B_AdicionaEmail;
    ui::SpeedButton* B_ExcluiEmail;
    QLabel* PnlSefaz;

    // The user's role-rights mask (adviser 1, customer 2, supplier 4, ...).
    int Permissoes = 0;
    // Opened to view only (the list without the update right).
    bool SomenteLeitura = false;

    void PreparaDetalhe(qint64 IDEnt, bool Insere);
    void PegaDadosEntidade(TEntidade& Entidade);
    bool Verifica_Permissao_Manutencao_Agente();
    void ConsultarDadosSefaz(const QString& CNPJ, const QString& UF, double codigoEmpresa, double codigoCliente,
                             TTipoConsulta tipo);
    bool GravaEntidade();
    void HabilitaBotoesPapeis();
    void RadioPapelClick();
    bool Grava() override { return GravaEntidade(); }

    bool Ativa() const;
    bool TemPapel(Papel p) const;
    db::Query& QueryPapel(Papel p) { return Q_Papeis[size_t(p)]; }
    // The checked role radio button, or none.
    const InfoPapel* PapelEscolhido() const;
    // The codes of the held roles in the order 1, 2, 3, 4, 5, 7, 6, 9, 10 ("0" when none).
    QString ListaCodigosPapeis() const;
    // A configuration value read when the form was created.
    QVariant Config(const char* coluna) const;
    bool NoBrasil() const;
    QWidget* Controle(const char* nome) const;

    // The commands.
    void bbEditTipoEntidadeClick();
    void bbDelTipoEntidadeClick();
    void B_NovoClick(QObject* sender);
    void B_GravaClick(QObject* sender) override;
    void B_SairClick(QObject* sender) override;
    void B_BloquearClick();
    void B_SefazClick();
    // Commits the open transaction; a failure rolls back with the warning and gives false.
    bool Confirma();

    // Part of the validations (EntidadeValidacoes.cpp).
    void FormaJuridicaClick();
    bool ValidaCpfCnpj();
    bool VerificaCpfCnpjDuplicado();
    void SaiDocumento();
    void SaiCep();
    void SaiNome();
    void SaiInscricao();
    void PesquisaCep();
    void PesquisaDocumento();
    void AntesDeGravar();
    bool RegraEmailFaturamento(bool avisa = true);
    void AplicaMascaras();

    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormDestroy() override;
    void FormKeyPress(int& key) override;

protected:
    void AtualizaGrava() override;

private:
    void monta();
    void montaTelefones();
    void montaEmails();
    void propaga();
    void atualizaBloqueio();
    void iniciaTransacao();
    void postaEmail();
    // The focus to a control when it can take it.
    void foca(QWidget* w);
    // An error dialog, the focus to the control, the action aborted.
    [[noreturn]] void recusa(const QString& mensagem, QWidget* controle = nullptr);
    friend void ValidaDigitosTelefone(TF_Entidade2_Detalhe&, int, const QString&, const QString&);
    QString cpfAnterior_;
    bool abrindo_ = false;
};

// The phone rules: mode 0 for the partner's phone, fax and mobile edits,
// mode 1 for the phone rows; kind "T" phone, "F" fax, "C" mobile. A refusal
// warns, focuses the edit and aborts.
void ValidaDigitosTelefone(TF_Entidade2_Detalhe& hub, int modo, const QString& texto, const QString& tipo);

// The live hub.
extern TF_Entidade2_Detalhe* F_Entidade2_Detalhe;

// "Entidade - Clientes com mesmo endereço".
class TF_Entidade2_Cliente_EnderecoR : public framework::TF_BaseForm {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente_EnderecoR(TF_Entidade2_Detalhe& hub);
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_Confirmar;
    ui::SpeedButton* B_Cancelar;
};

} // namespace korva::partners
