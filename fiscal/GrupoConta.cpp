/*
 * Sets up the accounting tab of the group form and the dialog that edits one company's row of
 * ledger accounts. One table of account slots drives the SELECT, the write statements, the
 * dialog's boxes and the check before posting. Users type account numbers and history codes;
 * VerificaContas turns them into stored keys when the row is posted, or refuses by throwing Abort.
 * Two category lists hang off the company row's key, so GravaEmpresa stores that row before a list
 * is entered or extended, and guardaPendentes posts list rows before save, exit or new.
 */
#include "fiscal/GrupoConta.h"
#include "framework/Rotinas.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;
using db::DataSet;

namespace {


// Stops an operation: shows the message, puts the focus on the offending field and throws Abort.
// Callers rely on it not returning, since they dereference the looked-up account right after a
// refusal for a missing one; a version that returned would make them read an empty result.
[[noreturn]] void recusa(const QString& mensagem, QWidget* foco = nullptr)
{
    ui::Dialogs::MessageDlg(mensagem, ui::MsgDlgType::Error, ui::mbOK);
    // The focus moves after the message box has closed, and just for a widget that can take it; a
    // null focus is allowed and leaves the focus where it was.
    if (foco && foco->isVisible() && foco->isEnabled()) foco->setFocus(Qt::OtherFocusReason);
    throw platform::Abort();
}

// The milder twin of recusa: same message and focus, but it returns, so the value stays in the
// field and the user may go on. The hard check comes later, in VerificaContas.
void avisa(const QString& mensagem, QWidget* foco)
{
    ui::Dialogs::MessageDlg(mensagem, ui::MsgDlgType::Error, ui::mbOK);
    if (foco && foco->isVisible() && foco->isEnabled()) foco->setFocus(Qt::OtherFocusReason);
}

// An unknown code gives an empty text, because a null QVariant converts to an empty QString.
QString descricaoHistorico(const QVariant& codigo)
{
    return RetornaCampo(u"korva_fis.historico"_s, u"descricao"_s, u"codigo_historico"_s, {}, codigo).toString();
}

QVariant pesquisaHistorico()
{
    return PesquisaCodigo2(u"SELECT codigo_historico \"Código\", descricao \"Descrição\", tipo \"Tipo\" FROM KORVA_FIS.HISTORICO"_s, 1, 2, 1);
}

// Starts with AND, so it can extend just a statement that already has a WHERE. It is handed to
// SqlContasEmpresa for the slots flagged as expense and narrows what the search offers; typed
// numbers do not pass through it.
const QString kDespesa = u"   AND TIPO_CLASSIFICACAO = 'D'   "_s;

// The companies whose chart of accounts a row may use: not a branch of
// another company that is not affiliated, and allowed to the user.
const QString kEmpresas =
    u" SELECT Codigo_Empresa \"Código\", Razao_Social \"Razão Social\" FROM Korva_Fis.Empresa E\n"
     " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA\n"
     "                      AND F.CODIGO_EMPRESA <> E.CODIGO_EMPRESA AND F.COLIGADA = 0)\n"
     "   AND E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS P)\n"_s;

} // namespace

// The table of account slots. Positions matter: OrdemVerificacao and the expense test in
// VerificaContas address slots by index, and the dialog places its boxes by the order in which box
// names first appear. Inserting a slot in the middle means renumbering those places.
const std::vector<SlotConta>& SlotsConta()
{
    // A row gives box and label, then the stored account column with the aliases of its number and
    // description, the same three for the history, the edit and button names for both, and the
    // three refusal messages. The closing true marks the slots whose account search is narrowed to
    // expense accounts. Being static, the entries outlive the dialogs that keep references to
    // them.
    static const std::vector<SlotConta> slots = {
        {"Estoque", "Conta Contábil", "CONTA_ESTOQUE", "NR_CONTA_ESTOQUE", "DESCRICAO_CONTA_ESTOQUE", "ID_HISTORICO_ESTOQUE",
         "CODIGO_HISTORICO_ESTOQUE", "DESCRICAO_HISTORICO_ESTOQUE", "DBEdit2", "b_ContaEstoque", "DBEdit3", "b_HistoricoEstoque",
         u"Conta Estoque inválida !"_s, u"Conta Estoque não é do último nível !"_s, u"Código Histórico Estoque inválido !"_s},
        {"Estoque", "Conta Despesa*", "CONTA_DESPESA_ESTOQUE", "NR_CONTA_DESPESA", "DESCRICAO_CONTA_DESPESA",
         "ID_HISTORICO_DESPESA_ESTOQUE", "CODIGO_HIST_DESPESA", "DESCRICAO_HIST_DESPESA", "DBEditContaDesp", "btPesContaDesp",
         "dbEdHistDesp", "bt_pesqHistDesp", u"Conta Despesa inválida !"_s, u"Conta de Despesa não é do último nível !"_s,
         u"Código Histórico de Despesa inválido !"_s, true},
        {"Transferência", "Expedida", "CONTA_TRANSFERENCIA_EXPEDIDA", "NR_CONTA_TREXPEDIDA", "DESCRICAO_CONTA_TREXPEDIDA",
         "ID_HISTORICO_TRANSF_EXPEDIDA", "CODIGO_HISTORICO_TREXPEDIDA", "DESCRICAO_HISTORICO_TREXPEDIDA", "DBEdit12",
         "b_ContaTrExpedida", "DBEdit13", "b_HistTrExpedida", u"Conta Transferência Expedida inválida !"_s,
         u"Conta Transferência Expedida não é do último nível !"_s, u"Código Histórico Transferência Expedida inválido !"_s},
        {"Transferência", "Recebida", "CONTA_TRANSFERENCIA_RECEBIDA", "NR_CONTA_TRRECEBIDA", "DESCRICAO_CONTA_TRRECEBIDA",
         "ID_HISTORICO_TRANSF_RECEBIDA", "CODIGO_HISTORICO_TRRECEBIDA", "DESCRICAO_HISTORICO_TRRECEBIDA", "DBEdit14",
         "b_ContaTrRecebida", "DBEdit15", "b_HistTrRecebida", u"Conta Transferência Recebida inválida !"_s,
         u"Conta Transferência Recebida não é do último nível !"_s, u"Código Histórico Transferência Recebida inválido !"_s},
        {"Devolução", "Conta Compra", "CONTA_DEVOLUCAO_COMPRA", "NR_CONTA_DEVCOMPRA", "DESCRICAO_CONTA_DEVCOMPRA",
         "ID_HISTORICO_DEVOLUCAO_COMPRA", "CODIGO_HISTORICO_DEVCOMPRA", "DESCRICAO_HISTORICO_DEVCOMPRA", "DBEdit6",
         "b_ContaDevCompra", "DBEdit7", "b_HistoricoDevCompra", u"Conta Devolução de Compra inválida !"_s,
         u"Conta Devolução de Compra não é do último nível !"_s, u"Código Histórico Devolução de Compra inválido !"_s},
        {"Devolução", "Conta Venda", "CONTA_DEVOLUCAO_VENDA", "NR_CONTA_DEVVENDA", "DESCRICAO_CONTA_DEVVENDA",
         "ID_HISTORICO_DEVOLUCAO_VENDA", "CODIGO_HISTORICO_DEVVENDA", "DESCRICAO_HISTORICO_DEVVENDA", "DBEdit4", "b_ContaDevVenda",
         "DBEdit5", "b_HistoricoDevVenda", u"Conta Devolução de Venda inválida !"_s,
         u"Conta Devolução de Venda não é do último nível !"_s, u"Código Histórico Devolução de Venda inválido !"_s},
        {"Venda", "Conta Venda", "CONTA_VENDA", "NR_CONTA_VENDA", "DESCRICAO_CONTA_VENDA", "ID_HISTORICO_VENDA",
         "CODIGO_HISTORICO_VENDA", "DESCRICAO_HISTORICO_VENDA", "DBEdit8", "b_ContaVenda", "DBEdit9", "b_HistoricoVenda",
         u"Conta de Venda inválida !"_s, u"Conta de Venda não é do último nível !"_s, u"Código Histórico de Venda inválido !"_s},
        {"Venda", "Conta Custo", "CONTA_CUSTO", "NR_CONTA_CUSTO", "DESCRICAO_CONTA_CUSTO", "ID_HISTORICO_CUSTO",
         "CODIGO_HISTORICO_CUSTO", "DESCRICAO_HISTORICO_CUSTO", "DBEdit10", "b_ContaCusto", "DBEdit11", "b_HistoricoCusto",
         u"Conta Custo inválida !"_s, u"Conta Custo não é do último nível !"_s, u"Código Histórico Custo inválido !"_s},
        {"Balanço", "Acerto Entrada", "CONTA_ACERTO_ESTOQUE_ENTRADA", "NR_CONTA_ACERTO_BAL_ENT", "DESCRICAO_ACERTO_BAL_ENT",
         "ID_HIST_ACERTO_ESTOQUE_ENTRADA", "CODIGO_HIST_ACERTO_BAL_ENT", "DESCRICAO_HIST_ACERTO_BAL_ENT", "DBEdit20",
         "b_acertoEntrada", "DBEdit21", "b_HistoricoAcertoEntrada", u"Conta Acerto Entrada inválida !"_s,
         u"Conta Acerto Entrada não é do último nível !"_s, u"Código Histórico Acerto Entrada inválido !"_s},
        {"Balanço", "Acerto Saída", "CONTA_ACERTO_ESTOQUE_SAIDA", "NR_CONTA_ACERTO_BAL_SAIDA", "DESCRICAO_ACERTO_BAL_SAIDA",
         "ID_HIST_ACERTO_ESTOQUE_SAIDA", "CODIGO_HIST_ACERTO_BAL_SAIDA", "DESCRICAO_HIST_ACERTO_BAL_SAI", "DBEdit22",
         "b_AcertoSaida", "DBEdit23", "b_historicoAcertoSaida", u"Conta Acerto Saída inválida !"_s,
         u"Conta Acerto Saída não é do último nível !"_s, u"Código Histórico Acerto Saída inválido !"_s},
        {"Ordem Produção", "Conta Contábil", "CONTA_ORDEM_PRODUCAO", "NR_CONTA_ORDEM_PRODUCAO", "DESCRICAO_CONTA_ORDEM_PRODUCAO",
         "ID_HISTORICO_ORDEM_PRODUCAO", "CODIGO_HIST_ORDEM_PRODUCAO", "DESCRICAO_HIST_ORDEM_PRODUCAO", "DBEdit24",
         "b_ContaOrdemProducao", "DBEdit25", "b_HistoricoOrdemProducao", u"Conta Ordem Produção inválida !"_s,
         u"Conta Ordem Produção não é do último nível !"_s, u"Código Histórico Ordem Produção inválido !"_s},
        {"Ajuste Recepção Física (Saída)", "Conta Contábil", "CONTA_AJUSTE_SAIDA", "NR_CONTA_AJUSTE", "DESCRICAO_CONTA_AJUSTE",
         "ID_HISTORICO_AJUSTE_SAIDA", "CODIGO_HISTORICO_AJUSTE", "DESCRICAO_HISTORICO_AJUSTE", "DBEdtAjRec", "btnAjustRec",
         "DBHistAjRec", "btnHistRec", u"Conta Ajuste Saída inválida !"_s, u"Conta Ajuste Saída não é do último nível !"_s,
         u"Código Histórico Ajuste inválido !"_s, true},
    };
    return slots;
}

// Indexes into SlotsConta in the order of checking. The first refusal ends the check, so this
// order decides which message the user sees when several accounts are wrong. The indexes 0 to 11
// appear once; a slot left out here would be neither checked nor given its stored key.
const std::vector<int>& OrdemVerificacao()
{
    // Reception adjustment, stock, sales return, purchase return, sales, cost,
    // transfer sent and received, stocktaking gain and loss, production, expense.
    static const std::vector<int> ordem = {11, 0, 5, 4, 6, 7, 2, 3, 8, 9, 10, 1};
    return ordem;
}

// Turns what was typed into what is stored, slot by slot, as the BeforePost step of the company
// row. The account number and history code are joined columns that the write statements leave out,
// so the keys set here are what reaches the table. A refusal throws out of the loop; slots handled
// before it keep the keys already set in the row's buffer.
void VerificaContas(DataSet& q, TF_Grupo_Detalhe_Conta* d)
{
    // The dialog pointer may be null, and a name may belong to no field; both give a null widget,
    // and the refusal then shows its message without moving the focus.
    auto foco = [d](const char* nome) -> QWidget* {
        CampoCodificado* c = d ? d->Codificado(QString::fromLatin1(nome)) : nullptr;
        return c ? c->Edit : nullptr;
    };
    // Account numbers are looked up within the row's own company, not the company the user is
    // working in, so the company must be filled in before the numbers mean anything.
    const QVariant empresa = Valor(q, "CODIGO_EMPRESA");
    for (int i : OrdemVerificacao()) {
        const SlotConta& s = SlotsConta()[size_t(i)];
        const QVariant numero = Valor(q, s.numero);
        // An emptied number must also clear the key. Otherwise the old account would stay stored
        // behind a field that looks blank.
        if (framework::Vazio(numero)) {
            Campo(q, s.conta).Clear();
        } else {
            const auto conta = PesquisaConta(numero, empresa);
            if (!conta) recusa(s.contaInvalida, foco(s.editConta));
            // An account with children is a heading in the chart; a slot takes just an account of
            // the last level.
            if (conta->possuiFilhos) recusa(s.contaComFilhos, foco(s.editConta));
            // Only the expense slot is of one kind (the adjustment's search narrows, its save does not).
            if (i == 1 && conta->tipoClassificacao != u"D"_s)
                recusa(u"Conta contábil informado não é uma Conta de Despesa!"_s, foco(s.editConta));
            // The number is swapped for the account's key. If 1105 is typed in the stock slot and
            // the lookup yields key 87, NR_CONTA_ESTOQUE keeps 1105 for display and CONTA_ESTOQUE
            // receives 87.
            Campo(q, s.conta).SetValue(conta->codigo);
        }
        // The history follows the same pattern as the account, but its code is looked up without
        // regard to the company.
        const QVariant historico = Valor(q, s.codigoHistorico);
        if (framework::Vazio(historico)) {
            Campo(q, s.historico).Clear();
        } else {
            const QVariant id = RetornaCampo(u"KORVA_FIS.HISTORICO"_s, u"ID_HISTORICO"_s, u"CODIGO_HISTORICO"_s, {}, historico);
            // A null key means that no history has this code. Without the refusal the slot would
            // be stored with no history although the user typed one.
            if (id.isNull()) recusa(s.historicoInvalido, foco(s.editHistorico));
            Campo(q, s.historico).SetValue(id);
        }
    }
}

// ---- the tab of the group form ----------------------------------------------------------------------

void TF_Grupo_Detalhe::criaContabilidade()
{
    // Builds the tab in two parts: fields bound to the group row itself, and below them the grid
    // of account rows per company with the query, the write statements and the events behind it.
    TabSheet1 = PageControl1->AddSheet(u"TabSheet1"_s, u"Contabilidade"_s);
    auto* v = new QVBoxLayout(TabSheet1);

    // One stock account on the group row.
    Panel_ContaUnica = new QWidget(TabSheet1);
    Panel_ContaUnica->setObjectName(u"Panel_ContaUnica"_s);
    // These two fields are bound to the group row, not to a company row, so their values are saved
    // with the group.
    CamposConta = std::make_unique<LinhasCampos>(Panel_ContaUnica, &Lista.DS_Grupo, std::initializer_list<CampoTela>{
        {.rotulo = u"Conta Estoque"_s, .campo = u"NUMERO_CONTA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit_Conta"_s, .largura = 110,
         .codigo = {.busca = [](const QVariant& c) {
                        // A group row carries no company of its own here, so both the lookup and
                        // the search use the current company.
                        const auto conta = PesquisaConta(c, EmpresaAtual());
                        return conta ? conta->descricao : QString();
                    },
                    .pesquisar = [] { return PesquisaCodigo2(SqlContasEmpresa(EmpresaAtual()), 1, 2, Operador::Contendo); },
                    .nomeBotao = u"SpeedButton2"_s}},
        {.rotulo = u"Histórico"_s, .campo = u"CODIGO_HISTORICO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit_Historico"_s,
         .largura = 110,
         .codigo = {.busca = descricaoHistorico,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"SELECT /*PRG # 1672*/ codigo_historico \"Código\", descricao \"Descrição\" FROM KORVA_FIS.historico  "_s,
                                               1, 2, 1);
                    }, .nomeBotao = u"b_historico"_s}},
    });
    // The description is a display column of the same row. It is written just while the row is
    // being edited, so that merely showing a record changes nothing in it.
    CamposConta->codificado(u"DBEdit_Conta"_s)->AoEncontrar = [this](CampoCodificado& c) {
        if (Editando(Q_Grupo)) Campo(Q_Grupo, "CONTA_DESCRICAO").SetAsString(c.Descricao->Caption());
    };
    CamposConta->codificado(u"DBEdit_Historico"_s)->AoEncontrar = [this](CampoCodificado& c) {
        if (Editando(Q_Grupo)) Campo(Q_Grupo, "DESCRICAO_HISTORICO").SetAsString(c.Descricao->Caption());
    };
    v->addWidget(Panel_ContaUnica);

    auto* custo = new QWidget(TabSheet1);
    auto* ch = new QHBoxLayout(custo);
    ch->setContentsMargins(0, 0, 0, 0);
    // The column holds 1 or 0, and the box is told both values because it compares and stores them
    // as text.
    DBCheckBoxCustoVenda = Liga(new ui::DBCheckBox(u"Gerar Custo Venda Produto"_s, custo), &Lista.DS_Grupo,
                                "UTILIZA_CUSTO_VENDA_PRODUTO", "DBCheckBox3");
    DBCheckBoxCustoVenda->ValueChecked = u"1"_s;
    DBCheckBoxCustoVenda->ValueUnchecked = u"0"_s;
    ch->addWidget(DBCheckBoxCustoVenda);
    ch->addStretch(1);
    v->addWidget(custo);

    // Accounts per company.
    Q_GrupoConta.Name = u"Q_GrupoConta"_s;
    // Three lists filled in one pass over the slots: the columns to select, the joins that feed
    // them and the columns to write. A slot added to the table thus reaches the query and both
    // write statements without a change here.
    QStringList colunas, juncoes, escritas;
    int n = 0;
    for (const SlotConta& s : SlotsConta()) {
        // The counter gives the joins of a slot their own aliases, starting at 1, since the same
        // two tables are joined once per slot.
        ++n;
        // The first arg fills the lowest marker wherever it occurs, the second call fills the
        // other four. For the first slot this yields C1.CONTA NR_CONTA_ESTOQUE, C1.DESCRICAO
        // DESCRICAO_CONTA_ESTOQUE and, from H1, the history's code and description.
        colunas << u"C%1.CONTA %2, C%1.DESCRICAO %3, H%1.CODIGO_HISTORICO %4, H%1.DESCRICAO %5"_s.arg(n).arg(
            QString::fromLatin1(s.numero), QString::fromLatin1(s.descricaoConta), QString::fromLatin1(s.codigoHistorico),
            QString::fromLatin1(s.descricaoHistorico));
        // Left joins, because a slot may be empty; an inner join would hide the whole company row
        // as soon as one account or history was missing.
        juncoes << u"  LEFT JOIN KORVA_FIS.CONTA_CONTABIL C%1 ON C%1.CODIGO_CONTA_CONTABIL = G.%2\n"
                    "  LEFT JOIN KORVA_FIS.HISTORICO H%1 ON H%1.ID_HISTORICO = G.%3"_s.arg(n).arg(QString::fromLatin1(s.conta),
                                                                                               QString::fromLatin1(s.historico));
        // Just the two key columns of a slot are written. The numbers, codes and descriptions
        // belong to the joined tables.
        escritas << QString::fromLatin1(s.conta) << QString::fromLatin1(s.historico);
    }
    // The cost object of the adjustment is a stored column outside the slot table, so it is added
    // by hand here and joined by hand in the SELECT below.
    escritas << u"CODIGO_OBJ_CUSTO_AJUSTE_SAIDA"_s;
    Q_GrupoConta.SQL().SetText(u"SELECT /*PRG # 1672*/ G.*, E.RAZAO_SOCIAL,\n       "_s + colunas.join(u",\n       "_s) +
                               u",\n       O.DESCRICAO DESCRICAO_OBJ_AJUSTE\n"
                                "  FROM KORVA_MAT.GRUPO_CONTA_CONTABIL G\n"
                                "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = G.CODIGO_EMPRESA\n"_s +
                               juncoes.join(u"\n"_s) +
                               u"\n  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = G.CODIGO_OBJ_CUSTO_AJUSTE_SAIDA\n"
                                " WHERE G.CODIGO_GRUPO = :CODIGO_GRUPO AND G.CODIGO_FAMILIA = :CODIGO_FAMILIA\n"
                                " ORDER BY G.CODIGO_EMPRESA, G.ID_GRUPO_CONTA_CONTABIL"_s);
    // The SELECT joins many tables, so changes are cached and written through the statements of
    // Upd_GrupoConta, which address KORVA_MAT.GRUPO_CONTA_CONTABIL alone.
    Q_GrupoConta.SetCachedUpdates(true);
    Q_GrupoConta.SetUpdateObject(&Upd_GrupoConta);
    // Both lists come from the same column list and in the same order, which keeps the columns of
    // the insert in step with its values.
    QStringList valores, sets;
    for (const QString& c : escritas) {
        valores << u":"_s + c;
        sets << c + u" = :"_s + c;
    }
    Upd_GrupoConta.InsertSQL().SetText(
        u"insert /*PRG # 1672*/ into KORVA_MAT.GRUPO_CONTA_CONTABIL\n"
         "  (ID_GRUPO_CONTA_CONTABIL, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPRESA, %1)\n"
         "values (:ID_GRUPO_CONTA_CONTABIL, :CODIGO_FAMILIA, :CODIGO_GRUPO, :CODIGO_EMPRESA, %2)"_s.arg(escritas.join(u", "_s),
                                                                                                  valores.join(u", "_s)));
    // The row is found by the key it had when it was read, hence the OLD_ parameter.
    Upd_GrupoConta.ModifySQL().SetText(u"update /*PRG # 1672*/ KORVA_MAT.GRUPO_CONTA_CONTABIL\n   set "_s + sets.join(u",\n       "_s) +
                                       u"\n where ID_GRUPO_CONTA_CONTABIL = :OLD_ID_GRUPO_CONTA_CONTABIL"_s);
    Upd_GrupoConta.DeleteSQL().SetText(u"delete /*PRG # 1672*/ from KORVA_MAT.GRUPO_CONTA_CONTABIL\n"
                                        " where ID_GRUPO_CONTA_CONTABIL = :OLD_ID_GRUPO_CONTA_CONTABIL"_s);
    // A new row gets its own key from the sequence straight away, not at saving time, because the
    // category lists of the dialog refer to that key. Family and group are copied from the group
    // row, which must hold them by then.
    Q_GrupoConta.AfterInsert = [this](DataSet& q) {
        Campo(q, "ID_GRUPO_CONTA_CONTABIL").SetAsFloat(ProximoSequencial(u"KORVA_MAT.SQ_GRUPO_CONTA_CONTABIL"_s));
        Campo(q, "CODIGO_FAMILIA").SetValue(Valor(Q_Grupo, "CODIGO_FAMILIA"));
        Campo(q, "CODIGO_GRUPO").SetValue(Valor(Q_Grupo, "CODIGO_GRUPO"));
    };
    // Runs after opening because the fields must exist before they can be formatted. The columns
    // are the nine account numbers shown in the grid; the format groups thousands, so 1234567
    // appears as 1,234,567 with the separator of the locale.
    Q_GrupoConta.AfterOpen = [](DataSet& q) {
        for (const char* c : {"NR_CONTA_ESTOQUE", "NR_CONTA_DEVVENDA", "NR_CONTA_DEVCOMPRA", "NR_CONTA_VENDA", "NR_CONTA_CUSTO",
                              "NR_CONTA_TREXPEDIDA", "NR_CONTA_TRRECEBIDA", "NR_CONTA_ACERTO_BAL_ENT", "NR_CONTA_ACERTO_BAL_SAIDA"})
            Campo(q, c).DisplayFormat = u",##0"_s;
    };
    // The dialog pointer is read when a row is posted, not now, so the dialog may be created after
    // this tab.
    Q_GrupoConta.BeforePost = [this](DataSet& q) { VerificaContas(q, F_Grupo_Detalhe_Conta); };

    auto* empresas = new QWidget(TabSheet1);
    auto* eh = new QHBoxLayout(empresas);
    eh->setContentsMargins(0, 0, 0, 0);
    DBGridConta = new ui::DBGrid(empresas);
    DBGridConta->setObjectName(u"DBGrid1"_s);
    // The grid just shows the rows; they are changed through the dialog that AbreRegistro opens.
    DBGridConta->SetReadOnly(true);
    DBGridConta->SetDataSource(&DS_GrupoConta);
    DBGridConta->SetColumns({{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 60}, {u"NR_CONTA_ESTOQUE"_s, u"Estoque"_s, 90},
                             {u"NR_CONTA_DEVVENDA"_s, u"Dev. Venda"_s, 90}, {u"NR_CONTA_DEVCOMPRA"_s, u"Dev. Compra"_s, 90},
                             {u"NR_CONTA_VENDA"_s, u"Venda"_s, 90}, {u"NR_CONTA_CUSTO"_s, u"Custo"_s, 90},
                             {u"NR_CONTA_TREXPEDIDA"_s, u"Tr. Expedida"_s, 90}, {u"NR_CONTA_TRRECEBIDA"_s, u"Tr. Recebida"_s, 90},
                             {u"NR_CONTA_ACERTO_BAL_ENT"_s, u"Acerto Entr."_s, 90},
                             {u"NR_CONTA_ACERTO_BAL_SAIDA"_s, u"Acerto Saída"_s, 90}});
    eh->addWidget(DBGridConta, 1);
    // Couples the grid, its query and the add, change and delete buttons. The two hooks below tell
    // it how to store the parent group and how to open a row.
    Contas = new ListaDependente(empresas, DBGridConta, Q_GrupoConta, {.sufixo = u"Conta"_s, .atalhoExclui = u"Ctrl+Del"_s});
    Contas->Adiciona->setObjectName(u"b_AdicionaConta"_s);
    Contas->Modifica->setObjectName(u"b_ModificaConta"_s);
    Contas->Exclui->setObjectName(u"b_ExcluiConta"_s);
    Contas->Modifica1->SetCaption(u"Modifica"_s);
    // A company row carries the keys of its group, so the list is given the means to store the
    // group itself; the result of GravaGrupo is passed on to it.
    Contas->GravaPai = [this] { return GravaGrupo(true); };
    Contas->AbreRegistro = [this](bool novo) {
        if (novo) F_Grupo_Detalhe_Conta->NovoRegistro(Q_GrupoConta);
        else F_Grupo_Detalhe_Conta->AlteraRegistro(Q_GrupoConta);
    };
    eh->addLayout(Contas->botoes());
    v->addWidget(empresas, 1);
}

// ---- the category lists of the dialog ---------------------------------------------------------------

namespace {

// The category rows of one company row: sales per order category or stock per entry category.
void preparaLista(ListaCategoria& l, TF_Grupo_Detalhe_Conta& d, db::Query& empresa, db::UpdateSQL& upd, const char* tabela,
                  const char* chave, const char* sequencia, const QString& juncaoCategoria)
{
    // The names are turned into text once because they are spliced into four statements. The
    // category column must bear the same name in the list's table and in the category table, as
    // the join uses one marker for both sides.
    const QString t = QString::fromLatin1(tabela), k = QString::fromLatin1(chave), c = QString::fromLatin1(l.colunaCategoria);
    // Account and category are inner joins: a stored row whose account or category no longer
    // exists would not appear in the list.
    l.q.SQL().SetText(u"SELECT /*PRG # 1672*/ V.%2, V.ID_GRUPO_CONTA_CONTABIL, V.%3, V.CODIGO_CONTA_CONTABIL,\n"
                       "       C.CONTA, C.DESCRICAO DESCRICAO_CONTA_CONTABIL, P.DESCRICAO DESCRICAO_CATEGORIA\n"
                       "  FROM KORVA_MAT.%1 V\n"
                       "  JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = V.CODIGO_CONTA_CONTABIL\n"
                       "  JOIN %4 P ON P.%3 = V.%3\n"
                       " WHERE V.ID_GRUPO_CONTA_CONTABIL = :ID_GRUPO_CONTA_CONTABIL\n"
                       " ORDER BY V.%2"_s.arg(t, k, c, juncaoCategoria));
    l.q.SetCachedUpdates(true);
    // The list rows are cached as well, but AfterPost below writes them straight after posting
    // instead of leaving them for the company row's save.
    l.q.SetUpdateObject(&upd);
    upd.InsertSQL().SetText(u"insert into KORVA_MAT.%1 (%2, ID_GRUPO_CONTA_CONTABIL, %3, CODIGO_CONTA_CONTABIL)\n"
                             "values (:%2, :ID_GRUPO_CONTA_CONTABIL, :%3, :CODIGO_CONTA_CONTABIL)"_s.arg(t, k, c));
    upd.ModifySQL().SetText(u"update KORVA_MAT.%1 set %2 = :%2, ID_GRUPO_CONTA_CONTABIL = :ID_GRUPO_CONTA_CONTABIL, %3 = :%3,\n"
                             "       CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL\n"
                             " where %2 = :OLD_%2"_s.arg(t, k, c));
    upd.DeleteSQL().SetText(u"delete from KORVA_MAT.%1 where %2 = :OLD_%2"_s.arg(t, k));
    const QString seq = QString::fromLatin1(sequencia);
    // The sequence and key names are captured by value since they are locals of this function. The
    // company query is captured by reference and read at insertion, so the new row gets the key of
    // the company row current at that moment.
    l.q.AfterInsert = [&empresa, seq, k](DataSet& q) {
        q.FieldByName(k).SetAsFloat(ProximoSequencial(seq));
        Campo(q, "ID_GRUPO_CONTA_CONTABIL").SetValue(Valor(empresa, "ID_GRUPO_CONTA_CONTABIL"));
    };
    // Checks a category row before it is posted. The list is captured by reference because its
    // edits do not exist yet when this runs; they are created later in the dialog's constructor.
    l.q.BeforePost = [&l, &empresa](DataSet& q) {
        const QVariant numero = Valor(q, "CONTA");
        if (!framework::Vazio(numero)) {
            const auto conta = PesquisaConta(numero, Valor(empresa, "CODIGO_EMPRESA"));
            // On a refusal the sales list sends the focus to the account field; the stock list
            // leaves it where it is.
            if (!conta) recusa(l.contaInvalida, l.venda ? l.conta->Edit : nullptr);
            if (conta->possuiFilhos) recusa(l.contaComFilhos, l.venda ? l.conta->Edit : nullptr);
            // As with the slots, the typed number is replaced by the account's key, which is the
            // column the statements write.
            Campo(q, "CODIGO_CONTA_CONTABIL").SetValue(conta->codigo);
        }
        const QVariant categoria = q.FieldByName(QString::fromLatin1(l.colunaCategoria)).Value();
        // The sales list also tests its category; an empty one is passed as 0. On failure the
        // category is cleared, the focus returns to it and the post is aborted. The stock list
        // skips this test.
        if (l.venda && !CategoriaPedidoAtiva(framework::Vazio(categoria) ? 0 : categoria.toDouble())) {
            q.FieldByName(QString::fromLatin1(l.colunaCategoria)).Clear();
            if (l.categoria->Edit->isVisible()) l.categoria->Edit->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        }
        // Category and account go together: one without the other is refused. A stock row with
        // both empty passes here and is dropped in AfterPost.
        if (!framework::Vazio(categoria) && framework::Vazio(numero)) recusa(l.faltaConta, l.conta->Edit);
        if (framework::Vazio(categoria) && !framework::Vazio(numero)) recusa(l.faltaCategoria, l.categoria->Edit);
    };
    // Written at once; a row with neither category nor account is dropped.
    l.q.AfterPost = [&l](DataSet& q) {
        if (framework::Vazio(q.FieldByName(QString::fromLatin1(l.colunaCategoria)).Value()) && framework::Vazio(Valor(q, "CONTA"))) {
            q.CancelUpdates();
            return;
        }
        // The row is written in its own transaction, so it is stored even if the user later leaves
        // the dialog without saving the company row.
        ExecutaEmTransacao(l.q.database(), [&l] { AplicaPendentes(l.q); });
    };
    (void)d;
}

} // namespace

// ---- the dialog ---------------------------------------------------------------------------------------

TF_Grupo_Detalhe_Conta::TF_Grupo_Detalhe_Conta(TF_Grupo_Detalhe& grupo)
    : TF_DetailGrid2(&grupo), DS_Venda(&Q_Venda), DS_EstoqueCategoria(&Q_EstoqueCategoria), grupo_(grupo)
{
    setObjectName(u"F_Grupo_Detalhe_Conta"_s);
    SetCaption(u"Grupo Conta Contábil"_s);
    // A reference to the group form's query, not a copy. The handlers below capture it and stay
    // valid after the constructor ends because it names an object owned by the group form, which
    // must outlive this dialog.
    db::Query& q = grupo.Q_GrupoConta;
    db::DataSource* ds = &grupo.DS_GrupoConta;
    // Reads the company at the moment of a lookup or search, so a company changed in the dialog
    // takes effect in the account fields without rebuilding them.
    auto empresa = [&q] { return Valor(q, "CODIGO_EMPRESA"); };

    CamposEmpresa = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Empresa"_s, .campo = u"CODIGO_EMPRESA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 70,
         .codigo = {.desconhecido = u"Empresa inexistente ou não possui plano de contas relacionado!"_s,
                    .busca = [](const QVariant& c) {
                        db::Query e;
                        // The permitted companies are wrapped as a subquery so that the same text
                        // serves the typed code and the search, and a company the search would not
                        // list is not accepted by typing either.
                        e.SQL().SetText(u"SELECT * FROM (\n"_s + kEmpresas + u") X WHERE \"Código\" = CAST(:C AS bigint)"_s);
                        bool ok = false;
                        c.toString().toLongLong(&ok);
                        // Text that is no whole number is turned away here, since the CAST in the
                        // statement would fail on it. 12 goes on to the query; 12a gives an empty
                        // text and counts as unknown.
                        if (!ok) return QString();
                        e.ParamByName(u"C"_s).SetAsString(c.toString());
                        e.Open();
                        return e.IsEmpty() ? QString() : e.Fields(1).AsString();
                    },
                    .pesquisar = [] { return PesquisaCodigo2(kEmpresas + u" ORDER BY Razao_Social"_s, 1, 2, 1); },
                    .nomeBotao = u"b_Empresa"_s}},
    });
    // The rows above whatever the client area holds already.
    if (CamposEmpresa->layout() != Client()->layout()) ClientLayout()->insertLayout(0, CamposEmpresa->layout());
    Empresa = CamposEmpresa->codificado(u"DBEdit1"_s);
    Empresa->AoEncontrar = [&q](CampoCodificado& c) {
        if (Editando(q)) Campo(q, "RAZAO_SOCIAL").SetAsString(c.Descricao->Caption());
    };

    // Two columns of boxes, each box as tall as its rows; on a screen too low
    // for them all they scroll, so the dialog fits a 1366 x 728 area.
    auto* rolagem = new QScrollArea(Client());
    rolagem->setObjectName(u"ScrollContas"_s);
    rolagem->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport; with the horizontal bar switched off,
    // columns of a fixed size could be cut off without a way to reach them.
    rolagem->setWidgetResizable(true);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* conteudo = new QWidget;
    auto* corpo = new QHBoxLayout(conteudo);
    corpo->setContentsMargins(0, 0, 0, 0);
    rolagem->setWidget(conteudo);
    ClientLayout()->addWidget(rolagem, 1);
    QVBoxLayout* colunas[2] = {new QVBoxLayout, new QVBoxLayout};
    for (QVBoxLayout* c : colunas) corpo->addLayout(c, 1);
    std::map<QString, QWidget*> caixas;
    // Returns the box of that name, creating it on first use, so slots that share a name share a
    // box. The name must match the text in the slot table exactly; a different spelling would open
    // a new box.
    auto caixa = [&](const char* nome) {
        const QString n = QString::fromUtf8(nome);
        if (auto it = caixas.find(n); it != caixas.end()) return it->second;
        auto* g = new ui::GroupBox(n, Client());
        // A box holds several slots: each slot's rows go below the last.
        auto* v = new QVBoxLayout(g);
        v->setContentsMargins(8, 4, 8, 4);
        v->setSpacing(2);
        // Boxes alternate by order of creation: Estoque 0 left, Transferência 1 right, Devolução 2
        // left, Venda 3 right, Balanço 4 left, Ordem Produção 5 right. The adjustment's box is
        // number 6 and would fall to the left, hence the exception; a new box placed before it
        // shifts that number.
        const int i = int(caixas.size());
        // The adjustment's box goes under the shorter right-hand column.
        colunas[i == 6 ? 1 : i % 2]->addWidget(g);
        caixas[n] = g;
        // The cast gives both returns of the lambda the same type, without which its return type
        // could not be deduced.
        return static_cast<QWidget*>(g);
    };
    for (const SlotConta& s : SlotsConta()) {
        const bool despesa = s.despesa;
        // The company reader is copied into the lambdas because it is a local of the constructor,
        // while they run long after it.
        Codificacao conta{
            .busca = [empresa](const QVariant& c) {
                const auto achada = PesquisaConta(c, empresa());
                return achada ? achada->descricao : QString();
            },
            .pesquisar = [empresa, despesa] { return PesquisaCodigo2(SqlContasEmpresa(empresa(), despesa ? kDespesa : QString()), 1, 2, Operador::Contendo); },
            .nomeBotao = QString::fromLatin1(s.botaoConta)};
        Codificacao historico{.busca = descricaoHistorico, .pesquisar = pesquisaHistorico, .nomeBotao = QString::fromLatin1(s.botaoHistorico)};
        auto linhas = std::make_unique<LinhasCampos>(caixa(s.caixa), ds, std::initializer_list<CampoTela>{
            {.rotulo = QString::fromUtf8(s.rotulo), .campo = QString::fromLatin1(s.numero), .tipo = TipoCampo::Codigo,
             .nome = QString::fromLatin1(s.editConta), .largura = 100, .codigo = conta},
            {.rotulo = u"Histórico"_s, .campo = QString::fromLatin1(s.codigoHistorico), .tipo = TipoCampo::Codigo,
             .nome = QString::fromLatin1(s.editHistorico), .largura = 60, .codigo = historico},
        });
        linhas->layout()->setVerticalSpacing(2);
        static_cast<QVBoxLayout*>(caixa(s.caixa)->layout())->addLayout(linhas->layout());
        CampoCodificado* c = linhas->codificado(QString::fromLatin1(s.editConta));
        // The slot is captured by reference, which holds because SlotsConta returns a static table
        // whose entries are neither moved nor destroyed while the dialog lives.
        c->AoEncontrar = [this, &s](CampoCodificado& cod) { verificaConta(cod, s); };
        linhas->codificado(QString::fromLatin1(s.editHistorico))->AoEncontrar = [&q, &s](CampoCodificado& cod) {
            if (Editando(q)) Campo(q, s.descricaoHistorico).SetAsString(cod.Descricao->Caption());
        };
        // The expense flag is set on two slots, so the column name is compared too; the note
        // belongs just to the stock expense account. It goes in the row after the last and spans
        // both columns.
        if (s.despesa && QLatin1String(s.conta) == QLatin1String("CONTA_DESPESA_ESTOQUE")) {
            auto* nota = new ui::Label(u"*Conta Contábil para as Notas Referenciadas de Serviço, Frete, Complemento, etc.. que são lançadas fora do mês de competência."_s,
                                       caixa(s.caixa));
            nota->setWordWrap(true);
            linhas->layout()->addWidget(nota, linhas->layout()->rowCount(), 0, 1, 2);
        }
        // The rows are kept as members: Codificado searches this list when a save needs the field
        // to focus.
        CamposSlots.push_back(std::move(linhas));
    }
    // The adjustment's cost object.
    auto objeto = std::make_unique<LinhasCampos>(caixa("Ajuste Recepção Física (Saída)"), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Objeto De Custo"_s, .campo = u"CODIGO_OBJ_CUSTO_AJUSTE_SAIDA"_s, .tipo = TipoCampo::Codigo,
         .nome = u"dbedtObjAjuste"_s, .largura = 60,
         .codigo = {.desconhecido = u"Atenção! Objeto de Custo inexistente! Por favor Verifique!"_s,
                    .seDesconhecido = SeDesconhecido::Limpa,
                    .busca = [](const QVariant& c) {
                        // Code 0 stands for no cost object. It returns a blank rather than an
                        // empty text, so that it is told apart from a code that was not found; the
                        // handler below trims the blank away before it is stored as the
                        // description.
                        if (c.toDouble() == 0) return u" "_s;
                        return RetornaCampo(u"KORVA_GER.OBJETO_CUSTO"_s, u"DESCRICAO"_s, u"CODIGO_OBJETO_CUSTO"_s, u"ATIVO = 1"_s, c)
                            .toString();
                    },
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"SELECT codigo_objeto_custo \"Código\",        descricao \"Descrição\"   from korva_ger.objeto_custo  WHERE ativo = 1  ORDER BY descricao"_s,
                                               1, 2, Operador::Contendo);
                    },
                    .nomeBotao = u"btnobjCusto"_s}},
    });
    objeto->layout()->setVerticalSpacing(2);
    static_cast<QVBoxLayout*>(caixa("Ajuste Recepção Física (Saída)")->layout())->addLayout(objeto->layout());
    ObjetoCustoAjuste = objeto->codificado(u"dbedtObjAjuste"_s);
    ObjetoCustoAjuste->AoEncontrar = [&q](CampoCodificado& c) {
        if (Editando(q)) Campo(q, "DESCRICAO_OBJ_AJUSTE").SetAsString(c.Descricao->Caption().trimmed());
    };
    // Joins the slots' rows so that it lives as long as the dialog and can be found by name as
    // well.
    CamposSlots.push_back(std::move(objeto));

    // Sales per order category and stock per entry category.
    Q_Venda.Name = u"Q_Venda"_s;
    Q_EstoqueCategoria.Name = u"Q_EstoqueCategoria"_s;
    // The lists live on the heap, so the references that the events and buttons keep to them stay
    // good after the constructor ends.
    Venda = std::make_unique<ListaCategoria>(ListaCategoria{Q_Venda, "SEQUENCIAL_CATEGORIA_PEDIDO", u"É necessário preencher a conta contábil!"_s,
                                                            u"É necessário preencher a categoria de Pedido!"_s,
                                                            u"Conta de Venda inválida !"_s, u"Conta de Venda não é do último nível !"_s, true});
    Estoque = std::make_unique<ListaCategoria>(ListaCategoria{Q_EstoqueCategoria, "SEQUENCIAL_CATEGORIA_ENTRADA",
                                                              u"É necessário preencher a conta contábil!"_s,
                                                              u"É necessário preencher a categoria Nota Entrada!"_s,
                                                              u"Conta Estoque inválida !"_s, u"Conta Estoque não é do último nível !"_s, false});
    // Runs before the fields are built: it sets the statements and events, which touch the edits
    // just when a row is posted.
    preparaLista(*Venda, *this, q, Upd_Venda, "GRUPO_CONTA_VENDA_CATEGORIA", "ID_GRUPO_CONTA_VENDA_CATEGORIA",
                 "KORVA_MAT.SQ_GRUPO_CONTA_VENDA_CATEGORIA", u"KORVA_VEN.CATEGORIA_PEDIDO"_s);
    preparaLista(*Estoque, *this, q, upd_EstoqueCategoria, "GRUPO_CONTA_ESTOQUE_CATEGORIA", "ID_GRUPO_CONTA_EST_CATEGORIA",
                 "KORVA_MAT.SQ_GRUPO_CONTA_EST_CATEGORIA", u"KORVA_MAT.CATEGORIA_NOTA_ENTRADA"_s);

    // What differs between the two lists on screen. The box names repeat those of the slot table,
    // so each list lands inside a box that the slots have already created.
    struct Desenho {
        ListaCategoria* l;
        db::DataSource* ds;
        const char* caixa;
        QString titulo, editCategoria, imagemCategoria, editConta, imagemConta, botaoAdiciona, botaoExclui;
    } desenhos[] = {
        {Venda.get(), &DS_Venda, "Venda", u"Venda por Categoria de Pedido"_s, u"DBEdit16"_s, u"Image1"_s, u"DBEdit17"_s,
         u"Image2"_s, u"b_adiciona"_s, u"b_Exclui"_s},
        {Estoque.get(), &DS_EstoqueCategoria, "Estoque", u"Estoque por Categoria de Entrada"_s, u"edtEstoqueCategoria"_s,
         u"imgEstoqueCategoria"_s, u"edtEstoqueConta"_s, u"imgEstoqueConta"_s, u"btnInserirEstoque"_s, u"btnExcluirEstoque"_s},
    };
    for (const Desenho& dz : desenhos) {
        // Refers to the list itself, not to the entry of the local array; the handlers that
        // capture it therefore do not depend on that array.
        ListaCategoria& l = *dz.l;
        auto* box = new ui::GroupBox(dz.titulo, caixa(dz.caixa));
        box->setObjectName(dz.editCategoria + u"_box"_s);
        static_cast<QGroupBox*>(caixa(dz.caixa))->layout()->addWidget(box);
        const bool venda = l.venda;
        const QString col = QString::fromLatin1(l.colunaCategoria);
        auto pesquisaCategoria = [this, &l, venda] {
            // A row to search for: a new one when the list shows none in editing.
            if (!Editando(l.q)) {
                // An empty list, or a current row without a category, leads to a new row by way of
                // the add button; otherwise the current row is changed. The button is created
                // further down, which is fine because this runs on a click.
                if (l.q.IsEmpty() || framework::Vazio(l.q.FieldByName(QString::fromLatin1(l.colunaCategoria)).Value())) l.adiciona->Click();
                else l.q.Edit();
            }
            if (venda)
                return PesquisaCodigo2(u"SELECT Sequencial_Categoria_Pedido \"Código\", DESCRICAO \"Descrição\"   FROM KORVA_VEN.Categoria_Pedido   WHERE ativa = 1     ORDER BY Descricao "_s,
                                       1, 2, Operador::Contendo);
            // Offers just the categories that this company row does not have yet, so the search
            // does not lead to the same stock category twice.
            return PesquisaCodigo2(u"SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", C.DESCRICAO \"Descrição\"\n"
                                    "  FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
                                    " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO_CONTA_ESTOQUE_CATEGORIA G\n"
                                    "                    WHERE G.SEQUENCIAL_CATEGORIA_ENTRADA = C.SEQUENCIAL_CATEGORIA_ENTRADA\n"
                                    "                      AND G.ID_GRUPO_CONTA_CONTABIL = %1)\n"
                                    " ORDER BY C.DESCRICAO"_s.arg(Campo(grupo_.Q_GrupoConta, "ID_GRUPO_CONTA_CONTABIL").AsInteger()),
                                   1, 2, Operador::Contendo);
        };
        l.campos = std::make_unique<LinhasCampos>(box, dz.ds, std::initializer_list<CampoTela>{
            {.rotulo = u"Categoria"_s, .campo = col, .tipo = TipoCampo::Codigo, .nome = dz.editCategoria, .largura = 60,
             .codigo = {.desconhecido = venda ? u"Categoria Informada não está Ativa!"_s : u"Categoria Informada não Cadastrada no Sistema!"_s,
                        .busca = [venda](const QVariant& c) {
                            return venda ? RetornaCampo(u"korva_ven.categoria_pedido"_s, u"DESCRICAO"_s, u"SEQUENCIAL_CATEGORIA_PEDIDO"_s,
                                                        u" ativa = 1 "_s, c).toString()
                                         : RetornaCampo(u"korva_mat.categoria_nota_entrada"_s, u"DESCRICAO"_s,
                                                        u"SEQUENCIAL_CATEGORIA_ENTRADA"_s, {}, c).toString();
                        },
                        .pesquisar = pesquisaCategoria,
                        .nomeBotao = dz.imagemCategoria}},
            {.rotulo = u"Conta"_s, .campo = u"CONTA"_s, .tipo = TipoCampo::Codigo, .nome = dz.editConta, .largura = 100,
             .codigo = {.busca = [this](const QVariant& c) {
                            // The account is looked up in the company of the row behind the
                            // dialog, the same one that BeforePost uses, so the description shown
                            // and the key stored come from the same chart.
                            const auto conta = PesquisaConta(c, Valor(grupo_.Q_GrupoConta, "CODIGO_EMPRESA"));
                            return conta ? conta->descricao : QString();
                        },
                        .pesquisar = [this, &l] {
                            // The chosen value needs a row in editing. Unlike the category search,
                            // this one adds no row to an empty list.
                            if (!Editando(l.q) && !l.q.IsEmpty()) l.q.Edit();
                            return PesquisaCodigo2(SqlContasEmpresa(Valor(grupo_.Q_GrupoConta, "CODIGO_EMPRESA")), 1, 2, Operador::Contendo);
                        },
                        .nomeBotao = dz.imagemConta}},
        });
        l.categoria = l.campos->codificado(dz.editCategoria);
        l.conta = l.campos->codificado(dz.editConta);
        l.categoria->AoEncontrar = [&l](CampoCodificado& c) {
            if (Editando(l.q)) Campo(l.q, "DESCRICAO_CATEGORIA").SetAsString(c.Descricao->Caption());
            // The stock list moves on to the account once its category is found, since one is not
            // accepted without the other.
            if (!l.venda && Editando(l.q)) l.conta->Edit->setFocus(Qt::OtherFocusReason);
        };
        l.conta->AoEncontrar = [&l](CampoCodificado& c) {
            if (Editando(l.q)) Campo(l.q, "DESCRICAO_CONTA_CONTABIL").SetAsString(c.Descricao->Caption());
        };
        // Entering the list stores the company row first; a row with a value goes into editing.
        for (ui::DBEdit* e : {l.categoria->Edit, l.conta->Edit}) {
            // Wraps the handler the edit already had. It is kept in previo and called last, so its
            // own work on entering sees the company row stored and the list row in editing.
            e->OnEnter = [this, &l, e, previo = e->OnEnter](QObject* s) {
                GravaEmpresa();
                if (l.q.Active() && !l.q.IsEmpty() && !Editando(l.q)) l.q.Edit();
                if (previo) previo(s);
                (void)e;
            };
        }
        auto* botoes = new QHBoxLayout;
        l.adiciona = Botao(box, dz.botaoAdiciona, u"Adiciona"_s, u"novo"_s, 80);
        l.exclui = Botao(box, dz.botaoExclui, u"Exclui"_s, u"exclui"_s, 80);
        // The company row is stored first because the new row takes its key from there and refers
        // to it in the database. A row still in editing is posted next, and a refusal there throws
        // before anything is appended.
        l.adiciona->OnClick = [this, &l](QObject*) {
            GravaEmpresa();
            if (!l.venda && Editando(l.q)) l.q.Post();
            if (!l.venda) l.categoria->Edit->setFocus(Qt::OtherFocusReason);
            // Needed again for the stock list: moving the focus to the category can run its
            // OnEnter, which puts the row just posted back into editing.
            if (Editando(l.q)) l.q.Post();
            l.q.Append();
        };
        l.exclui->OnClick = [&l](QObject*) {
            if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
            // A row in editing is posted before the deletion. Posting can drop a row left blank,
            // so the test for an empty list has to come after it.
            if (Editando(l.q)) l.q.Post();
            if (l.q.IsEmpty()) return;
            l.q.Delete();
            // Delete just marks the row in the cache; this sends the deletion to the database at
            // once, like the posts of the list.
            ExecutaEmTransacao(l.q.database(), [&l] { AplicaPendentes(l.q); });
        };
        botoes->addWidget(l.adiciona);
        botoes->addWidget(l.exclui);
        botoes->addStretch(1);
        l.campos->layout()->addLayout(botoes, l.campos->layout()->rowCount(), 1);
    }
    for (QVBoxLayout* c : colunas) c->addStretch(1);
    FirstTabField = Empresa->Edit;
    resize(1000, 692);
}

TF_Grupo_Detalhe_Conta::~TF_Grupo_Detalhe_Conta() = default;

// Looks through the slots' rows and the cost object. The company field and the fields of the
// category lists are kept elsewhere, so their names give null, as does an unknown name.
CampoCodificado* TF_Grupo_Detalhe_Conta::Codificado(const QString& nome) const
{
    for (const auto& l : CamposSlots)
        if (CampoCodificado* c = l->codificado(nome)) return c;
    return nullptr;
}

// The exit of an account field: its description, and a warning (no stop) for
// an account the save will refuse.
void TF_Grupo_Detalhe_Conta::verificaConta(CampoCodificado& c, const SlotConta& s)
{
    db::Query& q = grupo_.Q_GrupoConta;
    if (!Editando(q)) return;
    Campo(q, s.descricaoConta).SetAsString(c.Descricao->Caption());
    // One warning per typed value: leaving the field again (the save's focus moves) repeats none.
    const QString chave = Campo(q, "CODIGO_EMPRESA").AsString() + u'/' + Campo(q, s.numero).AsString();
    if (avisados_[QString::fromLatin1(s.conta)] == chave) return;
    // Remembered before the check, because the warning moves the focus back to the field and
    // leaving it leads here again.
    avisados_[QString::fromLatin1(s.conta)] = chave;
    const auto conta = PesquisaConta(Valor(q, s.numero), Valor(q, "CODIGO_EMPRESA"));
    const bool despesa = QLatin1String(s.conta) == QLatin1String("CONTA_DESPESA_ESTOQUE");
    // One warning at most, the first that applies. For the expense account these are a wrong type,
    // a missing account, then an account with children; the other slots are warned here just about
    // children.
    if (despesa && conta && conta->tipoClassificacao != u"D"_s) return avisa(u"A conta informada não é do tipo Despesas !"_s, c.Edit);
    if (despesa && !conta) return avisa(u"A conta informada não está ativa !"_s, c.Edit);
    if (conta && conta->possuiFilhos) avisa(u"A conta informada não é do último nível !"_s, c.Edit);
}

// Prepares the dialog for the row it is shown with: forgotten warnings may appear again, and both
// category lists are reloaded for that row's key.
void TF_Grupo_Detalhe_Conta::FormShow()
{
    avisados_.clear();
    TF_DetailGrid2::FormShow();
    for (db::Query* l : {&Q_Venda, &Q_EstoqueCategoria}) {
        // Closed before the key changes, so that opening runs the query afresh instead of keeping
        // the rows of the previous company.
        l->Close();
        l->ParamByName(u"ID_GRUPO_CONTA_CONTABIL"_s).SetValue(Valor(grupo_.Q_GrupoConta, "ID_GRUPO_CONTA_CONTABIL"));
        l->Open();
    }
}

// Stores the company row so that category rows have something to refer to, then puts it back into
// editing so the user can go on. Does nothing when the row is not being edited.
void TF_Grupo_Detalhe_Conta::GravaEmpresa()
{
    db::Query& q = grupo_.Q_GrupoConta;
    // The save moves the focus away and back, which enters the list again.
    if (!Editando(q) || gravandoEmpresa_) return;
    gravandoEmpresa_ = true;
    // Resets the flag on the way out, also when Grava throws because an account was refused. A
    // flag left set would keep later calls from storing the row.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{gravandoEmpresa_};
    Grava();
    Altera();
    // Points both lists at the key of the stored row for their next opening; their current rows
    // are not reloaded here.
    for (db::Query* l : {&Q_Venda, &Q_EstoqueCategoria})
        l->ParamByName(u"ID_GRUPO_CONTA_CONTABIL"_s).SetValue(Valor(q, "ID_GRUPO_CONTA_CONTABIL"));
}

// Finishes the category rows still in editing. Posting runs their checks, so an incomplete row
// throws Abort from here and the caller goes no further.
void TF_Grupo_Detalhe_Conta::guardaPendentes()
{
    if (Editando(Q_Venda)) Q_Venda.Post();
    // Posting has already written the row through AfterPost; this picks up changes still waiting
    // in the cache.
    if (Q_Venda.UpdatesPending()) ExecutaEmTransacao(Q_Venda.database(), [this] { AplicaPendentes(Q_Venda); });
    if (Editando(Q_EstoqueCategoria)) Q_EstoqueCategoria.Post();
}

// The category rows go first. If one is refused, the exception leaves before the base class saves
// the company row, and the user stays on the field to correct.
void TF_Grupo_Detalhe_Conta::B_GravaClick(QObject* sender)
{
    guardaPendentes();
    TF_DetailGrid2::B_GravaClick(sender);
}

// An unfinished category row is stored on leaving too, and a refused one keeps the dialog from
// closing because the base click is not reached.
void TF_Grupo_Detalhe_Conta::B_SairClick(QObject* sender)
{
    guardaPendentes();
    TF_DetailGrid2::B_SairClick(sender);
}

// The lists must be settled before the base class moves to another company row, since their checks
// and new rows read company and key from the current one.
void TF_Grupo_Detalhe_Conta::B_NovoClick(QObject* sender)
{
    guardaPendentes();
    TF_DetailGrid2::B_NovoClick(sender);
}

} // namespace korva::fiscal
