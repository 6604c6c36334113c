#pragma once

// Tabs of the customer form kept in files of their own: the ledger accounts
// ("Contabilidade", with the accounts per order category and their dialog),
// the owners of "Dados pessoais" with their dialog. Each works on the
// customer form's row and inside the partner form's open transaction.

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "framework/EntryGrid.h"
#include "framework/ListaDependente.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edits.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace korva::partners {

namespace contabil {
class ContasPorEmpresa;
class ContaAnaliticaAutomatica;
class ContasPorCategoria;
} // namespace contabil

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Entidade2_Cliente;
class TF_Entidade2ClienteContaCategoria;
class TF_Entidade2_Cliente_Proprietario;
class TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia;
class TF_Entidade2_Cliente_Dependente;
class TF_Entidade2_Cliente_Anexo;
class TF_Entidade2_Cliente_Informacao;
class InformacoesCliente;

extern TF_Entidade2ClienteContaCategoria* F_Entidade2ClienteContaCategoria;
extern TF_Entidade2_Cliente_Proprietario* F_Entidade2_Cliente_Proprietario;
extern TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia* F_Entidade2_Cliente_Detalhe_Historico_Ocorrencia;
extern TF_Entidade2_Cliente_Dependente* F_Entidade2_Cliente_Dependente;
extern TF_Entidade2_Cliente_Anexo* F_Entidade2_Cliente_Anexo;
extern TF_Entidade2_Cliente_Informacao* F_Entidade2_Cliente_Informacao;

// A stored file name's last component (a folder written with "/" or "\" goes).
QString NomeArmazenado(const QString& nome);
// Opens stored bytes with the default program: a copy in the user's private
// folder under a safe name made of the stored name's last component, for the
// document types the attachment dialogs offer (any other is refused). The
// path of the copy opened.
QString AbreArquivoTemporario(const QByteArray& conteudo, const QString& nome);
// The file as text when it is one (UTF-8, else Latin-1; no NUL or other
// control characters than tab, line and page breaks); nothing for a binary file.
std::optional<QString> TextoDoArquivo(const QByteArray& bytes);

// "Contabilidade": the single account, the accounts per company, the
// automatic analytic account and the accounts per order category.
class ContabilidadeCliente : public QObject {
    Q_OBJECT
public:
    explicit ContabilidadeCliente(TF_Entidade2_Cliente& cliente);
    ~ContabilidadeCliente() override;

    ui::TabSheet* tsContabilidade;
    std::unique_ptr<framework::LinhasCampos> Conta; // DBEdit2: the single account
    framework::CampoCodificado* ContaUnica;

    // Por Empresa
    db::Query Q_ParametroConta;
    db::UpdateSQL Upd_ParametroConta;
    db::DataSource DS_ParametroConta;
    ui::DBGrid* DBGrid15;
    framework::ListaDependente* ContasEmpresa; // SpeedButton21 "Adiciona", SpeedButton22 "Excluir"

    // Criar Conta Analítica Automaticamente
    QWidget* Pnl_ContaAnaliticaAutomatica;
    ui::Edit* Edt_ContaSintetica;
    ui::SpeedButton *SpB_ContaSintetica, *SpB_ConfirmaContaAnalitica;
    ui::Label* Lbl_ContaAnalitica;

    // Por Categoria de Saída
    db::Query Q_CategoriaSaida;
    db::UpdateSQL Upd_CategoriaSaida;
    db::DataSource DS_CategoriaSaida;
    ui::DBGrid* DBGrid18;
    framework::ListaDependente* Categorias; // SpeedButton23, SpeedButton19, Sb_ExcluiContaCategoria

    // Both lists for the customer row's code.
    void Abre();
    // How many usable customer accounts the company (0: any) has; none tells the user (`mensagem` or the tab's own).
    int VerificaContasCliente(qint64 empresa, const QString& mensagem = {});
    bool ExisteContaContabilCliente(qint64 empresa, qint64 cliente);
    bool ExisteContaVinculada(qint64 empresa, qint64 cliente);
    bool ValidaTipoContaSintetica(const QString& tipo, qint64 empresa);
    void PreparaContaAnalitica();
    void InsereContaAnalitica(qint64 sintetica, qint64 empresa, qint64 cliente);
    void AtualizaContaCliente(qint64 cliente);
    void SpB_ContaSinteticaClick();
    bool Edt_ContaSinteticaExit();
    void SpB_ConfirmaContaAnaliticaClick();

private:
    void criaPorEmpresa(QWidget* pai);
    void criaAutomatica(QWidget* pai);
    void criaPorCategoria(QWidget* pai);
    void paginaAtiva();
    void antesDeGravarEmpresa();
    void habilitaCategorias();
    TF_Entidade2_Cliente& c_;
    // The role-neutral pieces (owned by their widgets).
    contabil::ContasPorEmpresa* porEmpresa_ = nullptr;
    contabil::ContaAnaliticaAutomatica* automatica_ = nullptr;
    contabil::ContasPorCategoria* porCategoria_ = nullptr;
};

// The owners' list of "Dados pessoais" (the customer form's grid and query).
class ProprietariosCliente {
public:
    explicit ProprietariosCliente(TF_Entidade2_Cliente& cliente);
    ~ProprietariosCliente();
    db::UpdateSQL Upd_Entidade2_Proprietario;
    // The percentage of the owner row "Modifica" opened.
    double old_percentual = 0;
    void Abre();
    // The checks before an owner row is posted, in their order (each refusal an error).
    void ValidaProprietario();

private:
    TF_Entidade2_Cliente& c_;
};

// "Cliente Proprietário": one owner of the customer.
class TF_Entidade2_Cliente_Proprietario : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Entidade2_Cliente_Proprietario(TF_Entidade2_Cliente& cliente, ProprietariosCliente& lista);
    ~TF_Entidade2_Cliente_Proprietario() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    void B_GravaClick(QObject* sender) override;
    void FormClose(ui::CloseAction& action) override;

private:
    TF_Entidade2_Cliente& c_;
    ProprietariosCliente& lista_;
};

// "Ocorrências" and "Dependentes".
class OcorrenciasCliente {
public:
    explicit OcorrenciasCliente(TF_Entidade2_Cliente& cliente);
    ~OcorrenciasCliente();

    ui::TabSheet *tsOcorrencias, *tsDependentes;
    db::Query Q_Ocorrencia, Q_Dependentes;
    db::UpdateSQL Upd_Ocorrencia, Upd_Dependentes;
    db::DataSource DS_Ocorrencia, DS_Dependentes;
    ui::DBGrid *DBGrid8, *DBGrid9;
    framework::ListaDependente *Ocorrencias, *Dependentes;
    ui::SpeedButton* btnArquivo; // "&Abrir Anexo"
    QString UltimaCopia;         // the copy "&Abrir Anexo" opened last

    // Both lists for the customer; "Dependentes" only with CONTROLA_DEPENDENTE "1".
    void Abre();
    void AbreOcorrencias();
    void AbreDependentes();
    void AbreAnexo();

private:
    void criaOcorrencias();
    void criaDependentes();
    TF_Entidade2_Cliente& c_;
};

// "Detalhes Ocorrência": one occurrence and its attached file.
class TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia(TF_Entidade2_Cliente& cliente, OcorrenciasCliente& aba);
    ~TF_Entidade2_Cliente_Detalhe_Historico_Ocorrencia() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    ui::DBEdit* edtArquivo;
    ui::SpeedButton* btnArquivo; // "&Anexar Arquivo"
    void FormShow() override;
    // Writes the occurrence (posting it first) into the open transaction, without committing.
    bool GravaOcorrencia();
    void btnArquivoClick();

private:
    void B_NovoOcorrencia();
    OcorrenciasCliente& aba_;
};

// "Detalhe Dependentes": one dependant of the customer.
class TF_Entidade2_Cliente_Dependente : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Entidade2_Cliente_Dependente(TF_Entidade2_Cliente& cliente, OcorrenciasCliente& aba);
    ~TF_Entidade2_Cliente_Dependente() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    // No digits, or digits, blanks, dots and hyphens making a CPF with valid check digits.
    static bool CpfAceito(const QString& texto);
    void B_SairClick(QObject* sender) override;

private:
    OcorrenciasCliente& aba_;
};

// "Contatos" and "Seções", edited in their grids; "Informações" beside them.
class ContatosCliente {
public:
    explicit ContatosCliente(TF_Entidade2_Cliente& cliente);
    ~ContatosCliente();

    ui::TabSheet *tsContatos, *tsSecoes;
    db::Query qryContatoCliente, Q_Secao;
    db::UpdateSQL updtContatoCliente, Upd_Secao;
    db::DataSource dsContatoCliente, DS_Secao;
    ui::DBGrid *DBGrid16, *DBGrid17;
    framework::ListaDependente *Contatos, *Secoes;
    std::unique_ptr<InformacoesCliente> Informacoes;

    void Abre();

private:
    void criaContatos();
    void criaSecoes();
    // "Adiciona" stores the customer row first: false when a new one could not be stored.
    bool adicionaPermitido();
    void pesquisaSecao(int coluna);
    void saidaColunaSecao(int coluna);
    TF_Entidade2_Cliente& c_;
};

// "Informações": what suppliers keep about the customer, per supplier and
// information type (shown with CLIENTE_FORNECEDOR "1").
class InformacoesCliente {
public:
    // `gravaCliente` stores the customer row first: false when a new one could not be stored.
    InformacoesCliente(TF_Entidade2_Cliente& cliente, std::function<bool()> gravaCliente);
    ~InformacoesCliente();

    ui::TabSheet* tsInformacoes;
    db::Query Q_Entidade2_Fornecedor, Q_Entidade2_Informacao;
    db::UpdateSQL Upd_Entidade2_Informacao;
    db::DataSource DS_Entidade2_Fornecedor, DS_Entidade2_Informacao;
    ui::DBGrid *DBGrid11, *DBGrid12;
    framework::ListaDependente* Informacoes; // B_Adiciona_Info_Especificas, B_modifica_Info_Especificas, B_Exclui_Info_Especificas

    // The suppliers of the customer (the information of the first one).
    void Abre();
    // The information of the customer and the selected supplier.
    void AbreInformacoes();
    // The value's check: refused with its message when the type restricts its values and this is none of them.
    static void ValidaValor(const QVariant& tipo, const QVariant& valor);

private:
    TF_Entidade2_Cliente& c_;
};

// "Cliente Informações": one information value of a supplier about the customer.
class TF_Entidade2_Cliente_Informacao : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Entidade2_Cliente_Informacao(TF_Entidade2_Cliente& cliente, InformacoesCliente& aba);
    ~TF_Entidade2_Cliente_Informacao() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    bool Gravou = false; // a save reached the database
    void FormShow() override;
    void B_GravaClick(QObject* sender) override;
    void FormClose(ui::CloseAction& action) override;

private:
    InformacoesCliente& aba_;
};

// "Anexos": the customer's attached files.
class TF_Entidade2_Cliente_Anexo : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente_Anexo(TF_Entidade2_Cliente& cliente);
    ~TF_Entidade2_Cliente_Anexo() override;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_Abrir;
    QString UltimaCopia; // the copy "&Abrir" opened last
    void FormShow() override;
    void B_NovoClick(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    void B_ExcluiClick(QObject* sender) override;
    void AbreAnexo();
    // Reads the list again, on the same row.
    void Reabre();

private:
    void detalhe(int acao);
    TF_Entidade2_Cliente& c_;
};

// "Detalhe Anexo": the comment of an attachment and its file.
class TF_Entidade2_Cliente_Anexo_Detalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente_Anexo_Detalhe(TF_Entidade2_Cliente_Anexo& lista);
    ui::DBMemo* Observacao;
    ui::DBEdit* NomeAnexo;
    ui::SpeedButton* btnArquivo;
    void btnArquivoClick();
    void FormClose(ui::CloseAction& action) override;

private:
    TF_Entidade2_Cliente_Anexo& lista_;
};

// The "&Anexar Arquivo" button of "Dados pessoais", which opens the list.
QWidget* CriaBotaoAnexos(TF_Entidade2_Cliente& cliente);

// The save of these tabs' record dialogs: behind a savepoint of the partner's
// transaction, then committed. A refused row (a check or the database) undoes
// only its own write: the partner's earlier work stays pending, the dialog
// stays open with the row in edit, and the error goes on.
void GravaRegistroProtegido(framework::TF_DetailGridBase& d, db::Query& q);
// The close question of such a dialog, "Yes" saving as above (or through `grava`). The field
// being left runs its exit first, unless `saiAntes` is false (an exit that refuses would keep
// the dialog from closing with "No": its text is taken as typed, and checked when saved).
void FechaRegistroProtegido(framework::TF_DetailGridBase& d, db::Query& q, ui::CloseAction& action,
                            const std::function<void()>& grava = {}, bool saiAntes = true);

// "Conta Categoria": one account per order category (and company) of the customer.
class TF_Entidade2ClienteContaCategoria : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_Entidade2ClienteContaCategoria(TF_Entidade2_Cliente& cliente, ContabilidadeCliente& aba);
    ~TF_Entidade2ClienteContaCategoria() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    void B_GravaClick(QObject* sender) override;
    void FormClose(ui::CloseAction& action) override;
    // The checks before the row is posted (in their order).
    void ValidaAntesDeGravar();

private:
    // Saves the row; false when it was refused (and said why).
    bool grava();
    QVariant empresaDaLinha() const;
    QVariant pesquisaConta();
    void contaExit(framework::CampoCodificado& c);
    TF_Entidade2_Cliente& c_;
    ContabilidadeCliente& aba_;
};

} // namespace korva::partners
