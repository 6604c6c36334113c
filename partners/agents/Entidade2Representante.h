#pragma once

// The sales-agent role of a partner: its row of KORVA_FIN.REPRESENTANTE
// (commission types, order-taking preferences, accounting, handheld
// password, manager), grouping, order-number block and block history; the
// assignment lists with their dialogs; the agent's customers; the commission
// payment criteria per company.

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "partners/registry/Papel.h"
#include "platform/ui/DBGrid.h"

#include <functional>
#include <memory>

namespace korva::partners {

class TF_Entidade2_Representante;
class TF_Entidade2_Representante_Detalhe_Regiao;
class TF_Entidade2_Representante_Detalhe_Linha;
class TF_Entidade2_Representante_Detalhe_Especie_Cobranca;
class TF_Entidade2_Representante_Detalhe_Suplente;
class TF_Entidade2_RepresentanteCateg;
class TF_Entidade2_Representante_Adiciona_Cliente;
class TF_CriterioPagamentoComissao;

extern TF_Entidade2_Representante* F_Entidade2_Representante;
extern TF_Entidade2_Representante_Detalhe_Regiao* F_Entidade2_Representante_Detalhe_Regiao;
extern TF_Entidade2_Representante_Detalhe_Linha* F_Entidade2_Representante_Detalhe_Linha;
extern TF_Entidade2_Representante_Detalhe_Especie_Cobranca* F_Entidade2_Representante_Detalhe_Especie_Cobranca;
extern TF_Entidade2_Representante_Detalhe_Suplente* F_Entidade2_Representante_Detalhe_Suplente;
extern TF_Entidade2_RepresentanteCateg* F_Entidade2_RepresentanteCateg;
extern TF_Entidade2_Representante_Adiciona_Cliente* F_Entidade2_Representante_Adiciona_Cliente;
extern TF_CriterioPagamentoComissao* F_CriterioPagamentoComissao;

// One assignment list of the agent: its rows for the agent code, written at
// once after each post or delete, and its grid with the buttons it has.
struct ListaAgente {
    db::Query Q;
    db::UpdateSQL Upd;
    db::DataSource DS{&Q};
    ui::DBGrid* Grid = nullptr;
    ui::SpeedButton *Adiciona = nullptr, *Modifica = nullptr, *Exclui = nullptr, *Todas = nullptr;
    // "Adicionar Todas": the question and the block (agent code bound as :CODIGO_REPRESENTANTE).
    QString perguntaTodas, sqlTodas;
    ListaAgente() { Q.SetCachedUpdates(true); Q.SetUpdateObject(&Upd); }
};

class TF_Entidade2_Representante : public TF_Entidade2_Papel {
    Q_OBJECT
public:
    explicit TF_Entidade2_Representante(QWidget* owner = nullptr);
    ~TF_Entidade2_Representante() override;

    // Set by an opener that shows the agent without letting it change
    // (the customer form's details): the form stays read-only whatever the
    // partner's active flag.
    bool SomenteLeitura = false;

    bool Excluiu_Regiao_Representante = false;
    QVariant tipoComissaoAnterior;

    ui::PageControl *PageControl1, *PageComissoes, *PagePreferencias;
    ui::TabSheet *TS_Comissoes, *TS_Clientes, *TS_Historico, *TS_Preferencias, *TS_Equipe, *TS_Suplente;
    ui::TabSheet *TS_ComissaoVariavel, *TS_PagamentoComissao;
    ui::TabSheet *TS_Categoria, *TS_Linhas, *TS_Tabelas, *TS_Condicoes, *TS_Regioes, *TS_Especies, *TS_Cotas;
    std::unique_ptr<framework::LinhasCampos> Comissao, Equipe, Preferencias, Contabilidade, Gerente;
    ui::DBRadioGroup* rgTipoAgente;
    ui::DBCheckBox* cbRecebeComissaoEquipe;
    ui::GroupBox *gbComissaoEquipe, *gbAcrescimo, *gbContabilidade;
    QWidget* PnlBaseCalculo;
    ui::RadioGroup* rgAgrupamento;
    ui::Label* lblGerente;

    db::Query Q_Tipo_Comissao, Q_Comissao_Variavel, Q_Historico;
    db::DataSource DS_Tipo_Comissao{&Q_Tipo_Comissao}, DS_Comissao_Variavel{&Q_Comissao_Variavel}, DS_Historico{&Q_Historico};
    ui::DBGrid *GridComissaoVariavel, *GridHistorico;

    // Order-number block.
    ListaAgente Numeracao;
    // Assignment lists.
    ListaAgente Categorias, Linhas, Tabelas, Condicoes, Regioes, Especies, Cotas, Vendedores, Suplentes;
    db::Query Q_Setor;
    db::DataSource DS_Setor{&Q_Setor};
    ui::DBGrid* GridSetor;

    // Customers.
    ListaAgente Clientes;
    ui::RadioButton *rbAtivo, *rbExcluido;
    ui::SpeedButton *B_MarcaTodos, *B_DesmarcaTodos, *B_InverteSelecao;

    // Commission payment criteria.
    ListaAgente Criterios;
    ui::Label* lblPercentualTotal;

    qint64 CodigoRepresentante() const;
    void HabilitaComissaoEquipe(int recebe);
    // Saves a missing or changed agent row, then leaves it in editing.
    void Prepara(bool emEdicao = true);
    void AbreListas();
    void AbreSetores();
    void AbreClientes();
    void MarcaClientes(int modo);
    void AdicionaClientes();
    void ExcluiClientes();
    void AtivaClientes();
    void OperacaoCriterio(int operacao); // 0 add, 1 modify, 2 delete
    // The criteria total 100% per company; false (after its message) otherwise.
    bool VerificaCriterios();
    void AgrupamentoClick(int tipo);
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void B_GravaClick(QObject* sender) override;

private:
    void novaLinha(db::DataSet& q, const TEntidade& e);
    void regrasAntesDeGravar();
    void tipoAgenteMudou();
    void habilitacao();
    void botoesClientes();
    void abreTipoComissao();
    void criaComissoes();
    void criaPreferencias();
    void criaListas();
    void criaOutrasListas();
    void paginaLista(QWidget* folha, ListaAgente& l, const char* nome, std::vector<ui::GridColumn> colunas, const char* sufixo,
                     bool adiciona, bool modifica, bool todas);
    // A list row searched among what the agent does not have yet, added and written at once.
    void adicionaPesquisado(ListaAgente& l, const std::function<void(db::DataSet&)>& preenche);
    // A dialog whose save commits (0 new, 1 alter, 2 delete): what is pending
    // goes first, so a refused row drops alone; the list is reopened after.
    void dialogoQueConfirma(ListaAgente& l, int operacao, const std::function<framework::TF_DetailGridBase*()>& cria);
    void criaClientes();
    void criaEquipe();
    ui::DBGrid* grade(QWidget* pai, ListaAgente& l, const char* nome, std::vector<ui::GridColumn> colunas);
    void exclui(ListaAgente& l, const QString& pergunta = QStringLiteral("Deseja excluir registro?"));
    // "Adiciona" opens the list's dialog on a new row; "Modifica" and the double
    // click (only while "Modifica" is enabled) on the current one.
    void ligaDialogo(ListaAgente& l, const std::function<void(bool novo)>& abre);
    void adicionaTodas(ListaAgente& l);
    void reabre(db::Query& q);
    bool tipoMudando_ = false;
    QString tipoRecusado_;
};

// The dialogs that edit one row of a list with their own save (regions,
// lines, collection species): the row is applied, not committed.
class TF_Entidade2_Representante_Dialogo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Entidade2_Representante_Dialogo(TF_Entidade2_Representante& agente, ListaAgente& lista);
    std::unique_ptr<framework::LinhasCampos> Campos;
    bool GravaDetalhe();
    void B_GravaClick(QObject* sender) override;
    void B_NovoClick(QObject* sender) override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    // Regions and lines: after a "No" the row still has changes and the
    // record form's question follows; the species dialog asks nothing more.
    void FormClose(ui::CloseAction& action) override;

protected:
    TF_Entidade2_Representante& f_;
    ListaAgente& lista_;
    bool perguntaDaBase_ = true;
};

class TF_Entidade2_Representante_Detalhe_Regiao : public TF_Entidade2_Representante_Dialogo {
    Q_OBJECT
public:
    explicit TF_Entidade2_Representante_Detalhe_Regiao(TF_Entidade2_Representante& agente);
    ~TF_Entidade2_Representante_Detalhe_Regiao() override;
};

class TF_Entidade2_Representante_Detalhe_Linha : public TF_Entidade2_Representante_Dialogo {
    Q_OBJECT
public:
    explicit TF_Entidade2_Representante_Detalhe_Linha(TF_Entidade2_Representante& agente);
    ~TF_Entidade2_Representante_Detalhe_Linha() override;
};

class TF_Entidade2_Representante_Detalhe_Especie_Cobranca : public TF_Entidade2_Representante_Dialogo {
    Q_OBJECT
public:
    explicit TF_Entidade2_Representante_Detalhe_Especie_Cobranca(TF_Entidade2_Representante& agente);
    ~TF_Entidade2_Representante_Detalhe_Especie_Cobranca() override;
};

// Substitutes and categories keep the record form's save, which commits.
class TF_Entidade2_Representante_Detalhe_Suplente : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Representante_Detalhe_Suplente(TF_Entidade2_Representante& agente);
    ~TF_Entidade2_Representante_Detalhe_Suplente() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
};

class TF_Entidade2_RepresentanteCateg : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Entidade2_RepresentanteCateg(TF_Entidade2_Representante& agente);
    ~TF_Entidade2_RepresentanteCateg() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
};

// Adds customers to the agent in bulk: by region, sector, another agent, all
// of the agent's regions, or one customer.
class TF_Entidade2_Representante_Adiciona_Cliente : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Entidade2_Representante_Adiciona_Cliente(TF_Entidade2_Representante& agente);
    ~TF_Entidade2_Representante_Adiciona_Cliente() override;
    ui::RadioGroup* rgOpcao; // 0 region, 1 sector, 2 agent, 3 all, 4 customer
    ui::NumericEdit* edt[5] = {};
    ui::SpeedButton* btn[5] = {};
    ui::Label* lbl[5] = {};
    ui::SpeedButton *B_OK, *B_Sair;
    void OpcaoClick();
    bool VerificaCampo(int opcao);
    void B_OKClick();
    void FormShow() override;

private:
    TF_Entidade2_Representante& f_;
};

class TF_CriterioPagamentoComissao : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_CriterioPagamentoComissao(TF_Entidade2_Representante& agente);
    ~TF_CriterioPagamentoComissao() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    void FormShow() override;
};

// Commits what the connection has pending and opens the next transaction.
void ConfirmaTransacao();

void RegistraRepresentante();

} // namespace korva::partners
