#pragma once

// The customer form's commercial tabs, each in a file of its own: the sales
// agents ("Agentes de Vendas"), the clearance certificates ("CND") and the
// inner pages of "Preferências" (collection species and instructions).

#include "framework/Cadastros.h"
#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "framework/DetalheProprio.h"
#include "framework/ListaDependente.h"
#include "partners/customers/Entidade2Cliente.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBCheckGroup.h"
#include "platform/ui/DBGrid.h"

#include <memory>

namespace korva::partners {

class TF_Entidade2_Cliente_Agente;
class TF_Entidade2_Cliente_CND;

// ---- "Agentes de Vendas" ----------------------------------------------------------------

// Week-day names, Sunday 1 to Saturday 7; 0 for a name that is none of them.
int NumeroDiaSemana(const QString& nome);

// Stores the customer row being edited before a list action. False when a new
// row could not be stored, or (`sempre`) when an existing one was refused.
bool GravaClienteAntes(TF_Entidade2_Cliente& c, bool sempre);

class AbaAgentes {
public:
    explicit AbaAgentes(TF_Entidade2_Cliente& cliente);
    ~AbaAgentes();

    TF_Entidade2_Cliente& c;
    ui::TabSheet* TbsCliente_Repres;
    db::Query Q_ClienteRepresentante;
    db::UpdateSQL Upd_ClienteRepresentante;
    db::DataSource DS_ClienteRepresentante;
    ui::DBGrid* DBGrid1;
    framework::ListaDependente* Lista; // SpeedButton1, SpeedButton8, SpeedButton3, PopupMenu3
    ui::SpeedButton* SpeedButton17;    // "Detalhes"

    // The customer's active links.
    void Abre();
    // A deleted link of this customer and agent, while a new one is being
    // inserted: the newest comes back with what was typed, committed; true.
    bool AtualizaDataExclusaoAgente(qint64 p_codigo_cliente, qint64 p_codigo_representante);
    void AdicionaClick();
    void ModificaClick();
    void ExcluiClick();
    void DetalhesClick();
};

// "Detalhes Agente": one link's agent and visit schedule.
class TF_Entidade2_Cliente_Agente : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente_Agente(AbaAgentes& aba);
    ~TF_Entidade2_Cliente_Agente() override;

    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Agente; // DBEdit1 and b_agente
    ui::DBRadioGroup* AdrockDBRadioGroup1;
    ui::DBComboBox *DBComboBox1, *DBComboBoxDias2, *DBComboBoxDiaMes;
    ui::Label *Label7, *LBL_DiaMes;

    // Leaving any of the five edits: the agent must be of the customer's region and not blocked.
    void DBEdit1Exit();
    void b_agenteClick();
    // The day controls the periodicity uses.
    void MostraDias();
    // Clears the days the periodicity does not use, in the record and in the stored link.
    void ValidaVisita();
    void LimpaDadosVisita(const QString& d1, const QString& d2, const QString& dm);
    bool AgenteBloqueado(qint64 agente);

    void FormShow() override;
    void FormActivate() override;
    void B_GravaClick(QObject* sender) override;
    void B_NovoClick(QObject* sender) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    AbaAgentes& a_;
    QList<QObject*> edits_;
};

extern TF_Entidade2_Cliente_Agente* F_Entidade2_Cliente_Agente;

// ---- "CND" -------------------------------------------------------------------------------

class AbaCND {
public:
    explicit AbaCND(TF_Entidade2_Cliente& cliente);
    TF_Entidade2_Cliente& c;
    ui::TabSheet* tabCND;
    db::Query qryCND;
    db::UpdateSQL updCND;
    db::DataSource dsCND;
    ui::DBGrid* grdCND;
    framework::ListaDependente* Lista; // btnIncluirCND, btnAlterarCND, btnExcluiCND, popCND
    void Abre();
};

// "Certidão de Negatividade de Débitos".
class TF_Entidade2_Cliente_CND : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente_CND(AbaCND& aba);
    ~TF_Entidade2_Cliente_CND() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
};

// ---- "Espécie Cobrança" and "Instrução Cobrança" ------------------------------------------

class AbaCobranca {
public:
    AbaCobranca(TF_Entidade2_Cliente& cliente, ui::PageControl* paginas);
    ~AbaCobranca();
    TF_Entidade2_Cliente& c;
    ui::TabSheet *TsEspecieCobranca, *TsInstrucaoCobranca;
    db::Query Q_Especie_Cobranca, Q_Instrucao_Cliente;
    db::UpdateSQL Upd_Especie_Cobranca, Upd_Instrucao_Cliente;
    db::DataSource DS_Especie_Cobranca, DS_Instrucao_Cliente;
    ui::DBGrid *DBGrid7, *DBGrid6;
    framework::ListaDependente *Especies, *Instrucoes; // SpeedButton11-13, SpeedButton7/9/10
    void Abre();
    // Counts the listed default species after a post: false (with its warning) past one.
    bool ValidaEspeciePadrao();

private:
    bool gravaClienteEspecie();
};

// A collection dialog: its save writes the row at once (posted first, with
// the row's rules) and leaves the commit to the partner form's transaction.
class TF_Cliente_Cobranca : public framework::TF_DetalheProprio {
    Q_OBJECT
public:
    TF_Cliente_Cobranca(TF_Entidade2_Cliente& cliente, db::Query& lista);
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Codigo = nullptr; // DBEdit3 with its search button
    // Run after the post; false puts the row back into edit and stops the write.
    std::function<bool()> AposPostar;
    bool AplicaAlteracoes();
    bool Grava() override { return AplicaAlteracoes(); }
    void B_GravaClick(QObject* sender) override;
    void FormShow() override;

protected:
    static framework::CampoTela campoCodigo(const QString& rotulo, const QString& campo, const QString& pesquisa,
                                            const QString& botao, std::function<void()> aoSair);
    TF_Entidade2_Cliente& c_;
    db::Query& q_;
};

class TF_Entidade2_Cliente_Detalhe_Especie_Cobranca : public TF_Cliente_Cobranca {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente_Detalhe_Especie_Cobranca(TF_Entidade2_Cliente& c);
    void DBEdit3Exit();
};

class TF_Entidade2_Cliente_Itens_Instrucao_Cobranca : public TF_Cliente_Cobranca {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cliente_Itens_Instrucao_Cobranca(TF_Entidade2_Cliente& c);
    ui::DBEdit* DBEdit5;
    void DBEdit3Exit();
    void FormShow() override;

protected:
    // Tab out of the code opens or closes the complement first, so a closed one can open again.
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// ---- "Tabela Preço" and the price-table types -------------------------------------------

class AbaTabelaPreco {
public:
    AbaTabelaPreco(TF_Entidade2_Cliente& cliente, ui::PageControl* paginas);
    ~AbaTabelaPreco();
    TF_Entidade2_Cliente& c;
    ui::TabSheet* TabSheet4;
    db::Query Q_TabelaPreco;
    db::UpdateSQL Upd_TabelaPreco;
    db::DataSource DS_TabelaPreco;
    ui::DBGrid* cxGridTabelaPreco;
    ui::SpeedButton *btnAdicionaTabelaPreco, *btnExcluiTabelaPreco;
    void Abre();
    // The tables offered: not cancelled, not the customer's yet, the company's when decentralised.
    QString SqlPesquisa() const;
    void Adiciona();
    void Exclui();
};

class TF_Tipo_Tabela : public framework::TF_Cadastro {
    Q_OBJECT
public:
    explicit TF_Tipo_Tabela(QWidget* owner = nullptr);
    db::Query Q_Tipo_Tabela;
    db::UpdateSQL Upd_Tipo_Tabela;
    db::DataSource DS_Tipo_Tabela;
    ui::DBGrid* DBGrid1;
};

class TF_Tipo_Tabela_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Tipo_Tabela_Detalhe(TF_Tipo_Tabela& lista);
    std::unique_ptr<framework::LinhasCampos> Campos;
};

// ---- "Preferências por Linha de Produto" and "Categoria Pedido" ---------------------------

class AbaLinhas {
public:
    AbaLinhas(TF_Entidade2_Cliente& cliente, ui::PageControl* paginas);
    ~AbaLinhas();
    TF_Entidade2_Cliente& c;
    ui::TabSheet *Linhas, *TabSheet3;
    db::Query Q_Cliente_Linha, Q_RestricaoSIFCliente, Q_Categoria_Pedido_Cliente;
    db::UpdateSQL Upd_Cliente_Linha, UPD_RestricaoSIFCliente, Upd_Categoria_Pedido_Cliente;
    db::DataSource DS_Cliente_Linha, DS_RestricaoSIFCliente, DS_Categoria_Pedido_Cliente;
    ui::DBGrid *DBGrid_Linha, *DBGrid14;
    framework::ListaDependente *ListaLinhas, *Categorias;
    void Abre();
    // The lines again (their black-list texts recomputed).
    void AbreLinhas();
    // A list's pending change written at once, inside the partner's transaction.
    void escreve(db::Query& q);
};

// "Preferências por Linha de Produto": one line and its SIF black list.
class TF_Entidade2_ClienteLinha : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Entidade2_ClienteLinha(TF_Entidade2_Cliente& cliente);
    ~TF_Entidade2_ClienteLinha() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Linha; // dbCodigoLinha, psqLinha, dbLbDescricao
    ui::DBGrid* GridSIF;
    ui::SpeedButton *b_addRestricao, *b_ExcluiRestricao;
    void dbCodigoLinhaExit();
    void b_addRestricaoClick();
    void b_ExcluiRestricaoClick();
    void FormShow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QVariant pesquisaLinha();
    void abreSIF();
    void gravaLinha();
    AbaLinhas& a_;
};

// "Categorias do Cliente".
class TF_Entidade2_ClienteCateg : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Entidade2_ClienteCateg(TF_Entidade2_Cliente& cliente);
    ~TF_Entidade2_ClienteCateg() override;
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Categoria; // dbSequencialCateg, psqCategoria
    void dbSequencialCategExit();
    void FocaCategoria();
    void FormShow() override;

private:
    AbaLinhas& a_;
};

extern TF_Entidade2_ClienteLinha* F_Entidade2_ClienteLinha;
extern TF_Entidade2_ClienteCateg* F_Entidade2_ClienteCateg;

// ---- "Modelo Etiqueta" and "CNAE" ----------------------------------------------------------

class AbaEtiquetas {
public:
    AbaEtiquetas(TF_Entidade2_Cliente& cliente, ui::PageControl* paginas);
    ~AbaEtiquetas();
    TF_Entidade2_Cliente& c;
    ui::TabSheet *TabSheet2, *TabSheet6;
    db::Query Q_Modelo_Etiqueta, Q_CNAECliente;
    db::UpdateSQL Upd_Modelo_Etiqueta, Upd_CNAECliente;
    db::DataSource DS_Modelo_Etiqueta, DS_CNAECliente;
    ui::DBGrid *DBGrid_Etiqueta, *CXG_CNAE;
    framework::ListaDependente *Etiquetas, *CNAE; // B_AdicionaEtiqueta/B_ExcluiEtiqueta, B_AddCNAE/B_ExcluiCNAE
    void Abre();
    void AdicionaEtiqueta();
    void AdicionaCNAE();
    void ExcluiCNAE();
    // With the configuration's switch on: the end-consumer flag from the activities, committed.
    void AtualizaConsumidorFinal();

private:
    void escreve(db::Query& q);
    // The list and the customer row again, after the flag was derived.
    void depoisDasAtividades();
};

// ---- billing, expedition, fixed due days, freight, "ECF" ---------------------------------

// A key the fixed-days edit takes: digits, the comma, Backspace and Enter.
bool DiaPermitidoTecla(QChar tecla);

class AbaExpedicao {
public:
    AbaExpedicao(TF_Entidade2_Cliente& cliente, ui::PageControl* paginas);
    ~AbaExpedicao();
    TF_Entidade2_Cliente& c;
    std::unique_ptr<framework::LinhasCampos> Campos, Frete, ECF;
    framework::CampoCodificado *TipoTabela, *LayoutEtiqueta, *LayoutExpedicao;
    ui::SpeedButton* b_cad_tipo_tabela;
    ui::DBCheckBox *DBCHK_enviaemail, *chkDiasFixos, *cbExportarParaModuloPDV;
    ui::DBRadioGroup *RdG_MotivoAntecipacaoICMSST, *rdgTipoMes;
    ui::TabSheet *TsFaturamento, *tbDiasFixos, *TabSheet5, *tabECF;
    ui::GroupBox* grbDiasFixos;
    ui::DBEdit* edtDiasPermitidos;
    ui::DBCheckGroup* rdgDiasSemana;
    QWidget* edtDescontoVendaECF;
    db::Query Q_ModalidadeFrete;
    db::DataSource DS_ModalidadeFrete;

    // When the form is shown: the "ECF" tab and the controls' states by the row.
    void Abre();
    void habilitaDesabilitaECF(bool habilitar);
    void HabilitaLayoutExpedicao(bool habilita);
    void HabilitaMotivoAntecipacaoICMSST(bool habilita);
    void chkDiasFixosClick();
    void rdgTipoMesClick();
    void LayoutEtiquetaExit();
    void LayoutExpedicaoExit();

private:
    static bool consultaVazia(const QString& sql);
    struct FiltroDias : QObject {
        bool eventFilter(QObject* watched, QEvent* e) override;
    } filtroDias_;
};

// ---- "Informações Comerciais" and the route ----------------------------------------------

class AbaClassificacao {
public:
    explicit AbaClassificacao(TF_Entidade2_Cliente& cliente);
    ~AbaClassificacao();
    TF_Entidade2_Cliente& c;
    ui::TabSheet* TabInfoComerciais;
    std::unique_ptr<framework::LinhasCampos> Campos, Rota;
    framework::CampoCodificado *TipoCliente, *Tamanho, *TipoAtendimento, *Metragem, *Funcionarios, *Publico, *Nivel;
    framework::CampoCodificado* edtRota; // on "Dados pessoais"
    ui::DBRadioGroup* rdgBandejados;
    ui::Label *lblDetalheTipoCliente, *lblCanalVendas;
    // The customer type and service type the derived values were last computed for.
    double vCodigoTipoClienteOld = 0, vIdTipoAtendimentoOld = 0;

    // When the form is shown: the remembered codes and the descriptions of the row.
    void Abre();
    void edtTipoClienteExit();
    void edtTamanhoExit();
    void edtTipoAtendimentoExit();
    void edtMetragemExit();
    void edtFuncionariosExit();
    void edtPublicoExit();
    void edtNivelExit();
    // The channel of the customer type and service type pair, else the type's own.
    void DerivaCanal();
    void edtRotaExit();

private:
    void edita();
    void escreve(const char* campo, const QVariant& valor);
    void recusa(framework::CampoCodificado* k, const QString& mensagem);
    bool classeDoAtendimento(framework::CampoCodificado* k, const char* campo, const QString& tabela, const QString& mensagem);
    void mostraRota(bool avisa);
};

// ---- shared pieces -----------------------------------------------------------------------

// Insert, modify (by the old key) and delete (by the old key) of a cached list;
// the key is written by the insert before the other columns.
void DeclaraEscrita(db::UpdateSQL& u, const QString& tabela, const QString& chave, const QStringList& insere,
                    const QStringList& altera);
// A page's read-only grid in a row layout of the page (the list's buttons go beside it).
ui::DBGrid* GradeDaPagina(QWidget* pagina, db::DataSource* ds, const QString& nome, QList<ui::GridColumn> colunas);
// A grid column of "1"/"0" shown as a check box. With `editavel` a click (or the space bar) on the
// box writes the other value into that row and posts it at once; a refused post leaves the row
// in editing, as the list's rule left it.
void ColunaMarca(ui::DBGrid* grade, int coluna, db::DataSet& lista, const QString& campo, bool editavel);

// ---- every tab ---------------------------------------------------------------------------

struct AbasCliente {
    explicit AbasCliente(TF_Entidade2_Cliente& c);
    ~AbasCliente();
    std::unique_ptr<AbaAgentes> Agentes;
    std::unique_ptr<AbaCND> CND;
    // The inner pages of "Preferências".
    ui::PageControl* PagePreferencias;
    std::unique_ptr<AbaCobranca> Cobranca;
    std::unique_ptr<AbaLinhas> Linhas;
    std::unique_ptr<AbaTabelaPreco> TabelaPreco;
    std::unique_ptr<AbaEtiquetas> Etiquetas;
    std::unique_ptr<AbaExpedicao> Expedicao;
    std::unique_ptr<AbaClassificacao> Classificacao;
    // The lists of the customer's code, when the form is shown.
    void Abre();
    // Before the customer row is stored: a list change still pending is posted (a refused one stops the save).
    void AntesDeGravar();
};

} // namespace korva::partners
