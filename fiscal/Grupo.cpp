/*
 * Lists the product groups, edits one in a detail form with tabbed child lists, and writes both
 * through cached queries whose insert, update and delete texts are built here. The list owns the
 * group query and the detail form works on that same query, so checks placed in its BeforePost
 * hold whatever control starts the save. Child rows carry the family and group codes, so a new
 * group has to be stored before a child row is added. Two text flags, Tipo_Operacao and
 * EnviaWebHooks, travel from the buttons and dataset events to the commit handler, which publishes
 * the change. Refusals show a message and leave by throwing Abort.
 */
#include "fiscal/Grupo.h"
#include "framework/Rotinas.h"

#include "fiscal/GrupoConsumo.h"
#include "fiscal/GrupoConta.h"
#include "fiscal/GrupoTransferencia.h"
#include "fiscal/GrupoUsuario.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;
using db::DataSet;

namespace {

// The database's own rule for who is the administrator: the group's users are
// rights, which it reserves to him.
bool administrador()
{
    db::Query q;
    // CASE turns the database's boolean into a number; a null answer falls into ELSE and counts as
    // not being the administrator.
    q.SQL().SetText(u"SELECT CASE WHEN KORVA.E_ADMINISTRADOR() THEN 1 ELSE 0 END ADMINISTRADOR"_s);
    q.Open();
    return q.Fields(0).AsInteger() == 1;
}

// Shows the error, puts the cursor on the control at fault and throws Abort, so callers need no
// return after it and the code below a call can rely on the checked condition.
[[noreturn]] void recusa(const QString& mensagem, QWidget* foco = nullptr)
{
    ui::Dialogs::MessageDlg(mensagem, ui::MsgDlgType::Error, ui::mbOK);
    // A control on a hidden or disabled part of the form is passed over; the message and the abort
    // still happen without it.
    if (foco && foco->isVisible() && foco->isEnabled()) foco->setFocus(Qt::OtherFocusReason);
    throw platform::Abort();
}

// Column list shared by the insert and update texts of the group. Its entries are table columns,
// so the name appears as NOME, although the query returns it as NOME_GRUPO.
const QString kColunas = u"CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO, NOME, SEMANA_COMPRA, CONTA_CONTABIL, INDICE_TOLERANCIA,"
                          " ID_HISTORICO, ATIVO, MARGEM, GERA_SOLICITACAO_AUTOMATICA, PERMITE_TODAS_CONTAS_CONSUMO,"
                          " EXPORTAR_MODULO_PDV, UTILIZA_CUSTO_VENDA_PRODUTO, MARGEM_LUCRO"_s;

// Maps a table column to the parameter that feeds it. Parameters are named after the query's
// fields, and the select renames G.NOME, so NOME becomes :NOME_GRUPO while ATIVO simply becomes
// :ATIVO.
QString parametro(const QString& coluna) { return coluna == u"NOME"_s ? u":NOME_GRUPO"_s : u":"_s + coluna; }

// Proposes the group code as the family's highest code plus one. A family holding 1, 2 and 7 gets
// 8, as gaps are not filled, and a family without groups gets 1 through the nvl. The tag only
// marks the statement's comment with the calling form's number.
QVariant proximoCodigo(const QVariant& familia, const char* tag)
{
    db::Query q;
    q.SQL().SetText(u"select /*PRG # %1*/ nvl(max(codigo_grupo), 0) + 1 \"Sequencial\" from korva_mat.grupo\n"
                     " where codigo_familia = :familia"_s.arg(QString::fromLatin1(tag)));
    // A blank family is searched as 0, so a row just inserted can have a code before its family is
    // chosen.
    q.ParamByName(u"familia"_s).SetAsFloat(framework::Vazio(familia) ? 0 : familia.toDouble());
    q.Open();
    return q.Fields(0).Value();
}

} // namespace

// Finds the active account with the typed number in the company itself or in a company that
// KORVA_FIS.FILIAL links to it. The result is empty when the text is not a whole number or nothing
// matches. An account that has children is still returned, with possuiFilhos set, so the caller
// can give its own message.
std::optional<ContaDaEmpresa> PesquisaConta(const QVariant& conta, const QVariant& empresa)
{
    db::Query q;
    q.SQL().SetText(u"SELECT /*PRG # 1672*/ C.CODIGO_CONTA_CONTABIL, C.DESCRICAO,\n"
                     "       PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) POSSUI_FILHOS, C.TIPO_CLASSIFICACAO\n"
                     "  FROM KORVA_FIS.CONTA_CONTABIL C\n"
                     " WHERE C.CONTA = CAST(:CONTA AS bigint)\n"
                     "   AND C.ATIVA = 1\n"
                     "   AND (C.CODIGO_EMPRESA = CAST(:EMPRESA AS bigint)\n"
                     "        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F\n"
                     "                                 WHERE F.CODIGO_EMPRESA_FILIAL = CAST(:EMPRESA AS bigint)))\n"
                     " ORDER BY C.CODIGO_CONTA_CONTABIL"_s);
    bool ok = false;
    // The text is tested before it is bound, because the CAST to bigint in the statement would
    // raise a database error for something like "12a". Surrounding blanks are accepted, and the
    // same trimmed text is bound below.
    conta.toString().trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    q.ParamByName(u"CONTA"_s).SetAsString(conta.toString().trimmed());
    q.ParamByName(u"EMPRESA"_s).SetAsString(empresa.toString());
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    // Several companies may hold the same number; the ORDER BY makes the lowest account code win,
    // so the answer does not vary between calls.
    return ContaDaEmpresa{Valor(q, "CODIGO_CONTA_CONTABIL"), Campo(q, "POSSUI_FILHOS").AsInteger() == 1,
                          Campo(q, "TIPO_CLASSIFICACAO").AsString(), Campo(q, "DESCRICAO").AsString()};
}

// Builds the search text for accounts that can be chosen: active, without children, and of the
// same companies that PesquisaConta accepts. The condition is pasted in right after the WHERE
// clause, so it must bring its own leading AND; empty text adds nothing.
QString SqlContasEmpresa(const QVariant& empresa, const QString& condicao)
{
    // Going through a number means only digits and a sign can reach the statement; a company that
    // does not convert becomes 0.
    const QString e = QString::number(empresa.toLongLong());
    // Both values go in through one arg call, which replaces the markers in a single pass, so a
    // percent sign with a digit inside the condition is not taken for a marker.
    return u"SELECT CONTA \"Conta\", CLASSIFICACAO \"Classificação\", DESCRICAO \"Descrição\"\n"
            "  FROM KORVA_FIS.CONTA_CONTABIL\n"
            " WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) = 0 AND ATIVA = 1\n"
            "   AND (CODIGO_EMPRESA = %1 OR CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F\n"
            "                                                   WHERE F.CODIGO_EMPRESA_FILIAL = %1))%2\n"
            " ORDER BY CLASSIFICACAO"_s.arg(e, condicao);
}

// ---- the list -------------------------------------------------------------------------------------

TF_Grupo::TF_Grupo(QWidget* owner) : TF_Cadastro(owner, Q_Grupo, DS_Grupo), Q_Grupo(u"Data_Base"_s), DS_Grupo(&Q_Grupo)
{
    setObjectName(u"F_Grupo"_s);
    SetCaption(u"Grupos"_s);
    Q_Grupo.Name = u"Q_Grupo"_s;
    Upd_Grupo.Name = u"Upd_Grupo"_s;
    // The family is an inner join, while commitment, account and history are left joins, so a
    // group that lacks one of these three is still listed. NUMERO_CONTA and CODIGO_HISTORICO are
    // what the user types; antesDeGravar turns them into the keys CONTA_CONTABIL and ID_HISTORICO,
    // which are the columns written.
    Q_Grupo.SQL().SetText(
        u"SELECT /*PRG # 1671*/ G.CODIGO_FAMILIA, G.CODIGO_GRUPO, G.NOME NOME_GRUPO, G.SEMANA_COMPRA, G.CODIGO_EMPENHO,\n"
         "       G.CONTA_CONTABIL, G.ID_HISTORICO, G.INDICE_TOLERANCIA, G.INDICE_TOLERANCIA_VALOR, G.ATIVO, G.MARGEM,\n"
         "       G.MARGEM_LUCRO, G.GERA_SOLICITACAO_AUTOMATICA, G.PERMITE_TODAS_CONTAS_CONSUMO, G.EXPORTAR_MODULO_PDV,\n"
         "       NVL(G.UTILIZA_CUSTO_VENDA_PRODUTO, 0) UTILIZA_CUSTO_VENDA_PRODUTO, F.NOME NOME_FAMILIA, E.DESCRICAO,\n"
         "       C.DESCRICAO CONTA_DESCRICAO, C.CONTA NUMERO_CONTA, H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO\n"
         "  FROM KORVA_MAT.GRUPO G\n"
         "  JOIN KORVA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA\n"
         "  LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = G.CODIGO_EMPENHO\n"
         "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = G.CONTA_CONTABIL\n"
         "  LEFT JOIN KORVA_FIS.HISTORICO H ON H.ID_HISTORICO = G.ID_HISTORICO\n"
         " WHERE G.ATIVO = :ATIVO\n"
         "/* Clausula WHERE */\n"
         "/* Clausula ORDER BY */\n"
         "ORDER BY G.CODIGO_FAMILIA, G.CODIGO_GRUPO"_s);
    // With cached updates a Post only changes the local row. The statements below are what carries
    // it to the table, which is needed because the select joins several tables.
    Q_Grupo.SetCachedUpdates(true);
    Q_Grupo.SetUpdateObject(&Upd_Grupo);
    // One pass over the column list builds the insert's values and the update's assignments, so a
    // new column in kColunas reaches both. The query must also return a field with the parameter's
    // name.
    QStringList valores, sets;
    for (QString c : kColunas.split(u',')) {
        c = c.trimmed();
        valores << parametro(c);
        // These two flags are written by the insert only. Of the fifteen columns the update sets
        // thirteen, so changing either flag on a stored group would not reach the table.
        if (c != u"EXPORTAR_MODULO_PDV"_s && c != u"UTILIZA_CUSTO_VENDA_PRODUTO"_s) sets << c + u" = "_s + parametro(c);
    }
    Upd_Grupo.InsertSQL().SetText(u"insert /*PRG # 1671*/ into KORVA_MAT.GRUPO (%1)\nvalues (%2)"_s.arg(kColunas, valores.join(u", "_s)));
    // The OLD_ parameters hold the key as it was read, so the row is found even if its key fields
    // were changed meanwhile.
    Upd_Grupo.ModifySQL().SetText(u"update /*PRG # 1671*/ KORVA_MAT.GRUPO\n   set "_s + sets.join(u",\n       "_s) +
                                  u"\n where CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA and CODIGO_GRUPO = :OLD_CODIGO_GRUPO"_s);
    Upd_Grupo.DeleteSQL().SetText(u"delete /*PRG # 1671*/ from KORVA_MAT.GRUPO\n"
                                  " where CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA and CODIGO_GRUPO = :OLD_CODIGO_GRUPO"_s);

    // The filter is read from the radio button at each opening, so reopening the query is enough
    // to switch between active and inactive groups.
    Q_Grupo.BeforeOpen = [this](DataSet&) { Q_Grupo.ParamByName(u"ATIVO"_s).SetAsInteger(RB_Ativo->Checked() ? 1 : 0); };
    Q_Grupo.AfterOpen = [](DataSet& q) {
        for (const char* c : {"INDICE_TOLERANCIA", "MARGEM", "MARGEM_LUCRO"}) Campo(q, c).DisplayFormat = u"##,###,##0.00"_s;
    };
    // Defaults of a new group. The code is proposed here for a family that is normally still
    // blank, and PropoeCodigo replaces it once the family is found.
    Q_Grupo.AfterInsert = [this](DataSet& q) {
        Campo(q, "CODIGO_GRUPO").SetValue(proximoCodigo(Valor(q, "CODIGO_FAMILIA"), "1671"));
        Campo(q, "ATIVO").SetAsInteger(1);
        for (const char* c : {"INDICE_TOLERANCIA", "MARGEM", "GERA_SOLICITACAO_AUTOMATICA", "EXPORTAR_MODULO_PDV",
                              "UTILIZA_CUSTO_VENDA_PRODUTO", "PERMITE_TODAS_CONTAS_CONSUMO"})
            Campo(q, c).SetAsInteger(0);
        // A new group has to be announced when it is committed. The detail form may not exist at
        // this point, hence the test.
        if (auto* d = F_Grupo_Detalhe()) d->EnviaWebHooks = u"S"_s;
    };
    Q_Grupo.BeforePost = [this](DataSet& q) { antesDeGravar(q); };

    // Situation of the groups listed.
    auto* situacao = new ui::GroupBox(u"Situação"_s, Client());
    situacao->setObjectName(u"Panel_Situacao"_s);
    auto* linha = new QHBoxLayout(situacao);
    RB_Ativo = new ui::RadioButton(u"Ativados"_s, situacao);
    RB_Ativo->setObjectName(u"RB_Ativo"_s);
    RB_Ativo->SetChecked(true);
    RB_Inativo = new ui::RadioButton(u"Desativados"_s, situacao);
    RB_Inativo->setObjectName(u"RB_Inativo"_s);
    linha->addWidget(RB_Ativo);
    linha->addWidget(RB_Inativo);
    linha->addStretch(1);
    ClientLayout()->addWidget(situacao);
    // Both buttons share one handler; it needs no argument because BeforeOpen looks at RB_Ativo
    // itself.
    RB_Ativo->OnClick = RB_Inativo->OnClick = [this](QObject*) { reabre(); };

    DBGrid1 = Grade("DBGrid1", {{u"CODIGO_FAMILIA"_s, u"Código"_s, 60},
                                {u"NOME_FAMILIA"_s, u"Família"_s, 170},
                                {u"CODIGO_GRUPO"_s, u"Código"_s, 60},
                                {u"NOME_GRUPO"_s, u"Grupo"_s, 200},
                                {u"DESCRICAO"_s, u"Empenho"_s, 170},
                                {u"INDICE_TOLERANCIA"_s, u"Índice Tolerância"_s, 125},
                                {u"NUMERO_CONTA"_s, u"Conta Estoque"_s, 100},
                                {u"CONTA_DESCRICAO"_s, u"Descrição"_s, 170}});
    DBGrid1->OnRowColors = [this](ui::DBGrid&, int, ui::RowColors& cores) {
        // Only an explicit 0 is painted red; a row with no value in ATIVO keeps the normal colour.
        if (!Campo(Q_Grupo, "ATIVO").IsNull() && Campo(Q_Grupo, "ATIVO").AsInteger() == 0) cores.Text = Qt::red;
    };

    b_permissao = AddButton(u"b_permissao"_s, u"&Permissões"_s, u"Adiciona permissão para o usuário"_s, u"chave"_s);
    b_permissao->OnClick = [this](QObject*) { b_permissaoClick(); };
    // The detail form is built from this factory and receives the list, whose query and data
    // source it shares.
    CriaRegistro = [this] { return ui::Form::Create<TF_Grupo_Detalhe>(*this); };
    resize(980, 520);
}

// The unchecked cast is valid as long as CriaRegistro creates a TF_Grupo_Detalhe. A null Registro
// stays null, so callers that may run before the form exists test the result.
TF_Grupo_Detalhe* TF_Grupo::F_Grupo_Detalhe() const { return static_cast<TF_Grupo_Detalhe*>(Registro); }

void TF_Grupo::FormShow()
{
    TF_Cadastro::FormShow();
    // Granting writes permission rows: it takes both rights, and the rows are
    // the administrator's.
    b_permissao->setEnabled(!NO_Insert && !NO_Update && administrador());
    // With accounts kept per company the group has no single stock account to show, so its two
    // columns are hidden.
    const bool porEmpresa = ParametroSistema(u"UTILIZA_GRUPO_CONTAS"_s).toLongLong() == 1;
    QList<ui::GridColumn> colunas = DBGrid1->Columns();
    for (ui::GridColumn& c : colunas) {
        if (c.FieldName == u"NUMERO_CONTA"_s || c.FieldName == u"CONTA_DESCRICAO"_s) c.Visible = !porEmpresa;
        if (c.FieldName == u"DESCRICAO"_s)
            c.Title = ParametroSistema(u"PLANO_CONTAS_UNIFICADO"_s).toLongLong() == 1 ? u"Conta Contábil"_s : u"Empenho"_s;
    }
    // Columns returned a list that was changed locally; it has to be set back for the grid to take
    // the new titles and visibility.
    DBGrid1->SetColumns(colunas);
}

// Closing first makes the next Open run BeforeOpen again, which picks up the chosen situation.
void TF_Grupo::reabre()
{
    Q_Grupo.Close();
    Q_Grupo.Open();
}

void TF_Grupo::B_NovoClick(QObject* sender)
{
    // The operation is set before the base class starts the insert, so the detail form already
    // knows it is dealing with a new group while the row is being created.
    F_Grupo_Detalhe()->Tipo_Operacao = u"I"_s;
    TF_Cadastro::B_NovoClick(sender);
}

void TF_Grupo::B_AlteraClick(QObject* sender)
{
    TF_EntryGrid2::B_AlteraClick(sender);
    // With no row to edit the handler stops here and the detail form keeps its operation flag
    // unchanged.
    if (!Q_Grupo.Active() || Q_Grupo.IsEmpty()) return;
    F_Grupo_Detalhe()->Tipo_Operacao = u"U"_s;
    F_Grupo_Detalhe()->AlteraRegistro(Q_Grupo);
}

void TF_Grupo::b_permissaoClick()
{
    auto* f = ui::Form::Create<TF_GrupoAdicionaPermissao>(this);
    // The guard frees the dialog when the function is left, including when ShowModal ends with an
    // exception.
    struct Libera {
        ui::Form* f;
        ~Libera() { f->Free(); }
    } libera{f};
    f->ShowModal();
}

// Last check before a group row is posted: it turns the typed account number and history code into
// the keys that are stored, and notes whether the change must be published. A refusal throws out
// of BeforePost, so the row is not posted.
void TF_Grupo::antesDeGravar(DataSet& q)
{
    TF_Grupo_Detalhe* d = F_Grupo_Detalhe();
    // Finds the control to focus by its name. It gives null while the detail form or its account
    // fields do not exist, and recusa then shows only the message.
    auto controle = [d](const char* nome) -> QWidget* {
        return d && d->CamposConta ? d->CamposConta->controle(QString::fromLatin1(nome)) : nullptr;
    };
    // The single account is resolved only when accounts are not kept per company; otherwise
    // CONTA_CONTABIL is left as it was read.
    if (ParametroSistema(u"UTILIZA_GRUPO_CONTAS"_s).toLongLong() == 0) {
        const QVariant numero = Valor(q, "NUMERO_CONTA");
        if (framework::Vazio(numero)) {
            // An emptied number must also clear the key, or the group would keep the account it
            // had before.
            Campo(q, "CONTA_CONTABIL").Clear();
        } else {
            const auto conta = PesquisaConta(numero, EmpresaAtual());
            if (!conta) recusa(u"Conta Estoque inválida !"_s, controle("DBEdit_Conta"));
            // Only an account without children can be used as the stock account. The lookup
            // accepts parents as well, so the two cases get different messages.
            if (conta->possuiFilhos) recusa(u"A conta de estoque não é do último nível !"_s, controle("DBEdit_Conta"));
            Campo(q, "CONTA_CONTABIL").SetValue(conta->codigo);
        }
    }
    const QVariant historico = Valor(q, "CODIGO_HISTORICO");
    // The history follows the same pattern as the account: blank clears the key, an unknown code
    // is refused, and a known one is replaced by its ID_HISTORICO.
    if (framework::Vazio(historico)) {
        Campo(q, "ID_HISTORICO").Clear();
    } else {
        const QVariant id = RetornaCampo(u"KORVA_FIS.HISTORICO"_s, u"ID_HISTORICO"_s, u"CODIGO_HISTORICO"_s, {}, historico);
        if (id.isNull()) recusa(u"Código Histórico Estoque inválido !"_s, controle("DBEdit_Historico"));
        Campo(q, "ID_HISTORICO").SetValue(id);
    }
    // Only a new name or code asks for publication here. Changing just the margin, for example,
    // leaves EnviaWebHooks as it is.
    if (d && (Campo(q, "NOME_GRUPO").Value() != Campo(q, "NOME_GRUPO").OldValue() ||
              Campo(q, "CODIGO_GRUPO").Value() != Campo(q, "CODIGO_GRUPO").OldValue()))
        d->EnviaWebHooks = u"S"_s;
}

// ---- the group form ---------------------------------------------------------------------------------

namespace {

// A list of the group form: its grid over the source, read-only, title clicks order it.
ui::DBGrid* grade(QWidget* pai, db::DataSource* ds, const QString& nome, const QList<ui::GridColumn>& colunas)
{
    auto* g = new ui::DBGrid(pai);
    g->setObjectName(nome);
    g->SetReadOnly(true);
    g->SetDataSource(ds);
    g->SetColumns(colunas);
    g->OnTitleClick = [](ui::DBGrid& grade, int coluna) { OrdenaPorColuna(grade, coluna); };
    return g;
}

} // namespace

// Common setup of the child lists: posts stay in memory until they are applied with the statements
// of the given UpdateSQL. The caller fills in those statements, and the object is passed by
// address, so it has to outlive its use by the query.
void PreparaLista(db::Query& q, const char* nome, const QString& sql, db::UpdateSQL& upd)
{
    q.Name = QString::fromLatin1(nome);
    q.SQL().SetText(sql);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
}

TF_Grupo_Detalhe::TF_Grupo_Detalhe(TF_Grupo& lista)
    : TF_DetailGrid2(&lista), Lista(lista), Q_Grupo(lista.Q_Grupo), DS_GrupoConta(&Q_GrupoConta),
      DS_Objeto_Empenho(&Q_Objeto_Empenho), DS_GrupoObjetoEmpenho(&Q_GrupoObjetoEmpenho), DS_Fornecedor(&Q_Fornecedor),
      DS_Usuario(&Q_Usuario), dsTrasnferencia(&Q_Transferencia)
{
    setObjectName(u"F_Grupo_Detalhe"_s);
    SetCaption(u"Detalhe Grupo"_s);
    // Publishing is called explicitly from GrupoDetalheOnCommit, where the operation flag can be
    // adjusted around it.
    WebHooks.InstalaHook = false;
    // The header comes first because it sets Familia, which is used below as the first tab field;
    // the page control must exist before the sheets are added to it.
    criaCabecalho();
    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(PageControl1, 1);
    criaContabilidade();
    criaConsumo();
    criaFornecedores();
    criaUsuarios();
    criaTransferencia();
    FirstTabField = Familia->Edit;
    resize(900, 640);
}

void TF_Grupo_Detalhe::criaCabecalho()
{
    db::DataSource* ds = &Lista.DS_Grupo;
    // Header fields bound to the list's own data source, so typing here changes the current row of
    // the list's query.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Família"_s, .campo = u"CODIGO_FAMILIA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 70,
         .codigo = {.tabela = u"KORVA_MAT.FAMILIA"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_FAMILIA"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"SELECT /*PRG # 1672*/ CODIGO_FAMILIA \"Código\", NOME \"Família\" FROM KORVA_MAT.FAMILIA"_s,
                                               1, 2, Operador::Contendo);
                    },
                    .nomeBotao = u"b_Familia"_s}},
        {.rotulo = u"Grupo"_s, .campo = u"CODIGO_GRUPO"_s, .nome = u"DBEdit2"_s, .largura = 70, .mesmaLinha = true},
        {.rotulo = u"Descrição"_s, .campo = u"NOME_GRUPO"_s, .nome = u"DBEdit3"_s, .tamanho = 60, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Semana"_s, .campo = u"SEMANA_COMPRA"_s, .tipo = TipoCampo::Lista, .nome = u"DBComboBox1"_s, .largura = 120,
         .itens = {u""_s, u"Domingo"_s, u"Segunda"_s, u"Terca"_s, u"Quarta"_s, u"Quinta"_s, u"Sexta"_s, u"Sabado"_s}},
        {.rotulo = u"Margem de Lucro"_s, .campo = u"MARGEM_LUCRO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit_MargemLucro"_s,
         .largura = 80, .mesmaLinha = true, .sufixo = u"%"_s, .direita = true},
        {.rotulo = u"Margem"_s, .campo = u"MARGEM"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit5"_s, .largura = 80,
         .mesmaLinha = true, .sufixo = u"%"_s, .direita = true},
        {.rotulo = u"Quantidade"_s, .campo = u"INDICE_TOLERANCIA"_s, .tipo = TipoCampo::Valor,
         .nome = u"DBEdit4"_s, .largura = 80, .sufixo = u"%"_s, .direita = true},
        {.rotulo = u"Ativo"_s, .campo = u"ATIVO"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s, .mesmaLinha = true,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Gerar Solicitação de compra automática"_s, .campo = u"GERA_SOLICITACAO_AUTOMATICA"_s,
         .tipo = TipoCampo::Marca, .nome = u"DBCheckBox2"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
    });
    // The rows above whatever the client area holds already.
    if (Campos->layout() != Client()->layout()) ClientLayout()->insertLayout(0, Campos->layout());
    // The controls are fetched by the names given in the table above; renaming one there requires
    // the same change here and in FormShow, which looks up labels and suffixes by these names too.
    Familia = Campos->codificado(u"DBEdit1"_s);
    DBEdit2 = Campos->get<ui::DBEdit>("DBEdit2");
    DBEdit4 = Campos->get<ui::DBCurrencyEdit>("DBEdit4");
    Panel_MargemLucro = Campos->controle(u"DBEdit_MargemLucro"_s);
    Panel_Margem = Campos->controle(u"DBEdit5"_s);
    // The tolerance's row goes into its own box, where the reception's closing names it.
    {
        QGridLayout* grade = Campos->layout();
        ui::Label* rotulo = Campos->rotulo(u"DBEdit4"_s);
        int linha = 0, coluna = 0, linhas = 0, colunas = 0;
        // The position is asked from the grid instead of being fixed, so rows can be added above
        // without breaking the move. The label sits in one cell and its controls in the next one
        // to the right.
        grade->getItemPosition(grade->indexOf(rotulo), &linha, &coluna, &linhas, &colunas);
        QLayoutItem* controles = grade->itemAtPosition(linha, coluna + 1);
        grade->removeWidget(rotulo);
        // Removing an item from a Qt layout does not delete it, so the controls stay alive and can
        // be placed in the box.
        grade->removeItem(controles);
        auto* caixa = new ui::GroupBox(u"Índice Tolerância para Fechamento da Recepção Física"_s, Client());
        caixa->setObjectName(u"GroupBox1"_s);
        auto* h = new QHBoxLayout(caixa);
        h->addWidget(rotulo);
        QLayout* resto = controles->layout();
        // Qt does not accept a layout that still has a parent, so it is detached before being
        // added to the box.
        resto->setParent(nullptr);
        h->addLayout(resto);
        // The box takes the place of both cells, hence the span of two columns.
        grade->addWidget(caixa, linha, coluna, 1, 2, Qt::AlignLeft);
    }
    // The family's name goes to the row; a new group's code is proposed again.
    Familia->AoEncontrar = [this](CampoCodificado& c) {
        // NOME_FAMILIA comes from a join, so it is filled by hand for the list to show the family
        // before the query is read again.
        Campo(Q_Grupo, "NOME_FAMILIA").SetAsString(c.Descricao->Caption());
        if (Q_Grupo.State() == db::DataSetState::Insert) PropoeCodigo();
    };
    Familia->AoLimpar = [this](CampoCodificado&) {
        // The field can only be changed while the row is being edited; clearing at other moments
        // is ignored.
        if (Editando(Q_Grupo)) Campo(Q_Grupo, "NOME_FAMILIA").Clear();
    };
    DBEdit4->OnExit = [this](QObject*) {
        if (!Editando(Q_Grupo)) return;
        // The limit itself is allowed: 100 passes and 100.01 is refused. The focus goes back to
        // the field and Abort stops whatever was going to follow the exit.
        if (Campo(Q_Grupo, "INDICE_TOLERANCIA").AsFloat() > 100) {
            ui::Dialogs::MessageDlg(u"O valor digitado não pode ser maior que 100%"_s, ui::MsgDlgType::Warning, ui::mbOK);
            DBEdit4->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        }
    };
}

// Runs when a family is found for a new group. It overwrites the code field, including a code
// typed before the family was chosen.
void TF_Grupo_Detalhe::PropoeCodigo()
{
    Campo(Q_Grupo, "CODIGO_GRUPO").SetValue(proximoCodigo(Valor(Q_Grupo, "CODIGO_FAMILIA"), "1672"));
}

void TF_Grupo_Detalhe::criaFornecedores()
{
    TabSheet2 = PageControl1->AddSheet(u"TabSheet2"_s, u"Fornecedores"_s);
    PreparaLista(Q_Fornecedor, "Q_Fornecedor",
          u"SELECT /*PRG # 1672*/ GF.CODIGO_FAMILIA, GF.CODIGO_GRUPO, GF.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, F.CIDADE, F.FAX, F.FONE\n"
           "  FROM KORVA_MAT.GRUPO_FORNECEDOR GF\n"
           "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = GF.CODIGO_FORNECEDOR\n"
           " WHERE GF.CODIGO_FAMILIA = :CODIGO_FAMILIA AND GF.CODIGO_GRUPO = :CODIGO_GRUPO\n"
           " ORDER BY GF.CODIGO_FORNECEDOR"_s,
          UPD_Fornecedor);
    UPD_Fornecedor.InsertSQL().SetText(u"insert /*PRG # 1672*/ into KORVA_MAT.GRUPO_FORNECEDOR (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_FORNECEDOR)\n"
                                        "values (:CODIGO_FAMILIA, :CODIGO_GRUPO, :CODIGO_FORNECEDOR)"_s);
    UPD_Fornecedor.ModifySQL().SetText(
        u"update /*PRG # 1672*/ KORVA_MAT.GRUPO_FORNECEDOR\n"
         "   set CODIGO_FAMILIA = :CODIGO_FAMILIA, CODIGO_GRUPO = :CODIGO_GRUPO, CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
         " where CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA and CODIGO_GRUPO = :OLD_CODIGO_GRUPO\n"
         "   and CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR"_s);
    UPD_Fornecedor.DeleteSQL().SetText(u"delete /*PRG # 1672*/ from KORVA_MAT.GRUPO_FORNECEDOR\n"
                                        " where CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA and CODIGO_GRUPO = :OLD_CODIGO_GRUPO\n"
                                        "   and CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR"_s);
    // The link takes its family and group from the current group row, so adding one only has to
    // supply the supplier's code.
    Q_Fornecedor.AfterInsert = [this](DataSet& q) {
        Campo(q, "CODIGO_FAMILIA").SetValue(Valor(Q_Grupo, "CODIGO_FAMILIA"));
        Campo(q, "CODIGO_GRUPO").SetValue(Valor(Q_Grupo, "CODIGO_GRUPO"));
    };
    auto* linha = new QHBoxLayout(TabSheet2);
    DBGridFornecedor = grade(TabSheet2, &DS_Fornecedor, u"DBGrid2"_s,
                             {{u"CODIGO_FORNECEDOR"_s, u"Código"_s, 70}, {u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 280},
                              {u"CIDADE"_s, u"Cidade"_s, 150}, {u"FAX"_s, u"Fax"_s, 100}, {u"FONE"_s, u"Fone"_s, 100}});
    linha->addWidget(DBGridFornecedor, 1);
    Fornecedores = new ListaDependente(TabSheet2, DBGridFornecedor, Q_Fornecedor,
                                       {.sufixo = u"Fornecedor"_s, .atalhoExclui = u"Ctrl+Del"_s});
    Fornecedores->Adiciona->setObjectName(u"SpeedButton1"_s);
    Fornecedores->Exclui->setObjectName(u"SpeedButton3"_s);
    Fornecedores->Adiciona->SetCaption(u"Ad&iciona"_s);
    Fornecedores->Exclui->SetCaption(u"Excl&ui"_s);
    // A link consists of nothing but its three key columns, so there is nothing to modify; both
    // the button and the pop-up entry are taken away.
    Fornecedores->Modifica->setVisible(false);
    Fornecedores->Modifica->setEnabled(false);
    Fornecedores->Modifica1->setVisible(false);
    // The new-or-existing argument is ignored because this list only ever adds.
    Fornecedores->AbreRegistro = [this](bool) { adicionaFornecedor(); };
    // A link whose deletion the database refuses stays, with the database's message.
    Fornecedores->ExcluiRegistro = [](db::Query& q) {
        // Delete only marks the row in the cache; the pending change is then applied inside a
        // transaction.
        q.Delete();
        ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
    };
    linha->addLayout(Fornecedores->botoes());
}

// Adds a supplier without a dialog: stores a new group if needed, lets the user pick, checks that
// the supplier's entity is active, then posts and applies the link.
void TF_Grupo_Detalhe::adicionaFornecedor()
{
    // This has to come first: the link refers to the group's row, and the search text below
    // carries the group's codes.
    GravaGrupo(false);
    // Suppliers already linked to this group are left out, so the same link cannot be picked twice
    // from the search. Both codes are inserted as integers.
    const QString sql =
        u"SELECT F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\", F.NOME_FANTASIA \"Nome Fantasia\",\n"
         "       korva.formata_cnpj(F.CGC) \"CNPJ\"\n"
         "  FROM KORVA_MAT.Fornecedor F\n"
         " WHERE EXISTS (SELECT 1 FROM korva_ven.v_entidade E WHERE E.ID_ENTIDADE = F.ID_ENTIDADE)\n"
         "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO_FORNECEDOR GF\n"
         "                    WHERE GF.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR\n"
         "                      AND GF.CODIGO_FAMILIA = %1 AND GF.CODIGO_GRUPO = %2)"_s
            .arg(Campo(Q_Grupo, "CODIGO_FAMILIA").AsInteger())
            .arg(Campo(Q_Grupo, "CODIGO_GRUPO").AsInteger());
    const QVariant codigo = PesquisaCodigo2(sql, 1, 2, Operador::Contendo);
    // Closing the search without a choice ends the operation; a new group stored above stays
    // stored.
    if (framework::Vazio(codigo)) return;
    const QVariant entidade = RetornaCampo(u"KORVA_MAT.FORNECEDOR"_s, u"ID_ENTIDADE"_s, u"CODIGO_FORNECEDOR"_s, {}, codigo);
    if (EntidadeAtiva(entidade.toDouble()) != 1)
        recusa(u"Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "_s);
    if (!Q_Fornecedor.Active()) Q_Fornecedor.Open();
    // Append fires AfterInsert, which fills in the family and group; only the supplier is missing.
    Q_Fornecedor.Append();
    Campo(Q_Fornecedor, "CODIGO_FORNECEDOR").SetValue(codigo);
    try {
        Q_Fornecedor.Post();
        ExecutaEmTransacao(Q_Fornecedor.database(), [this] { AplicaPendentes(Q_Fornecedor); });
    } catch (...) {
        // If Post itself failed, the row is still being edited and is cancelled. The exception
        // goes on so that the user gets its message.
        if (Editando(Q_Fornecedor)) Q_Fornecedor.Cancel();
        throw;
    }
    // The appended row holds only the keys. Reading the list again brings the name, city and
    // phones from the supplier table and puts the row in its order.
    Q_Fornecedor.Close();
    Q_Fornecedor.Open();
}

void TF_Grupo_Detalhe::criaUsuarios()
{
    TabSheet3 = PageControl1->AddSheet(u"TabSheet3"_s, u"Usuários"_s);
    // Builds a readable twin of a flag: REQUISITAR yields a column REQUISITAR_DESCRICAO with Sim
    // for 1, Não for 0 and null for anything else. PERMITE_COMPRA_DIRETA is written out separately
    // because its column ends in _DESC and shows Não for everything but 1.
    auto sim = [](const char* c) { return u"DECODE(GU.%1, 1, 'Sim', 0, 'Não', NULL) %1_DESCRICAO"_s.arg(QString::fromLatin1(c)); };
    PreparaLista(Q_Usuario, "Q_Usuario",
          u"SELECT /*PRG # 1672*/ GU.USUARIO, GU.CODIGO_FAMILIA, GU.CODIGO_GRUPO, GU.AUTORIZA_REQUISICAO, GU.CONFIRMA_COMPRA,\n"
           "       GU.REQUISITAR, GU.MANUTENCAO, GU.PERMITE_COMPRA_DIRETA, GU.SOLICITA_COMPRA,\n       "_s +
              QStringList{sim("AUTORIZA_REQUISICAO"), sim("CONFIRMA_COMPRA"), sim("REQUISITAR"), sim("MANUTENCAO"),
                          sim("SOLICITA_COMPRA")}
                  .join(u",\n       "_s) +
              u",\n       DECODE(GU.PERMITE_COMPRA_DIRETA, 1, 'Sim', 'Não') PERMITE_COMPRA_DIRETA_DESC\n"
               "  FROM KORVA_MAT.GRUPO_USUARIO GU\n"
               "  LEFT JOIN ALL_USERS U ON U.USERNAME = GU.USUARIO\n"
               " WHERE GU.CODIGO_FAMILIA = :CODIGO_FAMILIA AND GU.CODIGO_GRUPO = :CODIGO_GRUPO\n"
               "/* Clausula ORDER BY */\n"
               " ORDER BY GU.USUARIO"_s,
          UPD_Usuario);
    const QString flags = u"AUTORIZA_REQUISICAO, CONFIRMA_COMPRA, REQUISITAR, MANUTENCAO, PERMITE_COMPRA_DIRETA, SOLICITA_COMPRA"_s;
    QStringList valores, sets;
    // All nine columns go into both the values and the assignments, including the key. The update
    // finds its row by the OLD_ values, so the key columns themselves may change.
    for (QString c : (u"USUARIO, CODIGO_FAMILIA, CODIGO_GRUPO, "_s + flags).split(u',')) {
        c = c.trimmed();
        valores << u":"_s + c;
        sets << c + u" = :"_s + c;
    }
    UPD_Usuario.InsertSQL().SetText(u"insert /*PRG # 1672*/ into KORVA_MAT.GRUPO_USUARIO (USUARIO, CODIGO_FAMILIA, CODIGO_GRUPO, %1)\n"
                                     "values (%2)"_s.arg(flags, valores.join(u", "_s)));
    UPD_Usuario.ModifySQL().SetText(u"update /*PRG # 1672*/ KORVA_MAT.GRUPO_USUARIO\n   set "_s + sets.join(u", "_s) +
                                    u"\n where CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA and CODIGO_GRUPO = :OLD_CODIGO_GRUPO\n"
                                     "   and USUARIO = :OLD_USUARIO"_s);
    UPD_Usuario.DeleteSQL().SetText(u"delete /*PRG # 1672*/ from KORVA_MAT.GRUPO_USUARIO\n"
                                     " where CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA and CODIGO_GRUPO = :OLD_CODIGO_GRUPO\n"
                                     "   and USUARIO = :OLD_USUARIO"_s);
    Q_Usuario.AfterInsert = [this](DataSet& q) {
        Campo(q, "CODIGO_FAMILIA").SetValue(Valor(Q_Grupo, "CODIGO_FAMILIA"));
        Campo(q, "CODIGO_GRUPO").SetValue(Valor(Q_Grupo, "CODIGO_GRUPO"));
        // Flags start at 0, so a new user has no rights in the group until they are ticked.
        for (const char* c : {"AUTORIZA_REQUISICAO", "CONFIRMA_COMPRA", "REQUISITAR", "MANUTENCAO", "PERMITE_COMPRA_DIRETA",
                              "SOLICITA_COMPRA"})
            Campo(q, c).SetAsInteger(0);
    };
    // The grid shows the new flags at once.
    Q_Usuario.BeforePost = [this](DataSet& q) {
        // A new user is a login role of the database, spelt as it signs in.
        if (q.State() == db::DataSetState::Insert) {
            // The lookup's spelling replaces what was typed, so the stored name matches the
            // database user. An empty result means there is no such user.
            const QString nome = UsuarioBancoExistente(Campo(q, "USUARIO").AsString());
            if (nome.isEmpty())
                recusa(u"Atenção! Informe um usuário válido."_s,
                       F_Grupo_Detalhe_Usuario ? F_Grupo_Detalhe_Usuario->Usuario->Edit : nullptr);
            Campo(q, "USUARIO").SetAsString(nome);
        }
        const std::pair<const char*, const char*> pares[] = {
            {"AUTORIZA_REQUISICAO", "AUTORIZA_REQUISICAO_DESCRICAO"}, {"CONFIRMA_COMPRA", "CONFIRMA_COMPRA_DESCRICAO"},
            {"REQUISITAR", "REQUISITAR_DESCRICAO"}, {"MANUTENCAO", "MANUTENCAO_DESCRICAO"},
            {"SOLICITA_COMPRA", "SOLICITA_COMPRA_DESCRICAO"}, {"PERMITE_COMPRA_DIRETA", "PERMITE_COMPRA_DIRETA_DESC"}};
        for (const auto& [flag, texto] : pares) {
            // A null flag is stored as 0, so its text becomes Não instead of staying blank. The
            // text fields exist only for the grid; the update statements do not write them.
            if (Campo(q, flag).IsNull()) Campo(q, flag).SetAsInteger(0);
            Campo(q, texto).SetAsString(Campo(q, flag).AsInteger() == 1 ? u"Sim"_s : u"Não"_s);
        }
    };
    auto* linha = new QHBoxLayout(TabSheet3);
    DBGridUsuario = grade(TabSheet3, &DS_Usuario, u"DBGrid3"_s,
                          {{u"USUARIO"_s, u"Usuário"_s, 95}, {u"AUTORIZA_REQUISICAO_DESCRICAO"_s, u"Autoriza Requisição"_s, 135},
                           {u"REQUISITAR_DESCRICAO"_s, u"Requisitar"_s, 75},
                           {u"CONFIRMA_COMPRA_DESCRICAO"_s, u"Autoriza Solicitação"_s, 140},
                           {u"SOLICITA_COMPRA_DESCRICAO"_s, u"Solicita Compra"_s, 105},
                           {u"MANUTENCAO_DESCRICAO"_s, u"Manutenção"_s, 85},
                           {u"PERMITE_COMPRA_DIRETA_DESC"_s, u"Compra Direta"_s, 100}});
    linha->addWidget(DBGridUsuario, 1);
    Usuarios = new ListaDependente(TabSheet3, DBGridUsuario, Q_Usuario,
                                   {.sufixo = u"Usuario"_s, .atalhoModifica = u"Alt+Enter"_s, .atalhoExclui = u"Ctrl+Del"_s});
    Usuarios->Adiciona->setObjectName(u"b_adiciona"_s);
    Usuarios->Modifica->setObjectName(u"b_modifica"_s);
    Usuarios->Exclui->setObjectName(u"b_exclui"_s);
    Usuarios->Adiciona->SetCaption(u"Ad&iciona"_s);
    Usuarios->Modifica->SetCaption(u"Modi&fica"_s);
    Usuarios->Exclui->SetCaption(u"Excl&ui"_s);
    // Run by the buttons before the dialog opens, so a user row never refers to a group that has
    // not been stored.
    Usuarios->GravaPai = [this] { return GravaGrupo(false); };
    Usuarios->AbreRegistro = [this](bool novo) {
        // The query may still be closed when the button is used; the dialogs need an open dataset
        // to append to or edit.
        if (!Q_Usuario.Active()) Q_Usuario.Open();
        if (novo) F_Grupo_Detalhe_Usuario->NovoRegistro(Q_Usuario);
        else if (!Q_Usuario.IsEmpty()) F_Grupo_Detalhe_Usuario->AlteraRegistro(Q_Usuario);
    };
    // The pop-up's entries open the dialog straight away: only the buttons store a new group first.
    Usuarios->Adiciona1->OnClick = [this](QObject*) {
        // The entry follows the button's enabled state, so a button that has been switched off
        // also blocks its pop-up entry.
        if (Usuarios->Adiciona->isEnabled()) Usuarios->AbreRegistro(true);
    };
    Usuarios->Modifica1->OnClick = [this](QObject*) {
        if (Usuarios->Modifica->isEnabled() && Q_Usuario.Active() && !Q_Usuario.IsEmpty()) Usuarios->AbreRegistro(false);
    };
    linha->addLayout(Usuarios->botoes());
}

void TF_Grupo_Detalhe::criaTransferencia()
{
    TabSheet6 = PageControl1->AddSheet(u"TabSheet6"_s, u"Transferência"_s);
    PreparaLista(Q_Transferencia, "Q_Transferencia",
          u"SELECT /*PRG # 1672*/ T.ID_GRUPO_PARAMETRO_TRAN, T.CODIGO_FAMILIA, T.CODIGO_GRUPO, T.CODIGO_EMPRESA, T.CATEGORIA_SAIDA,\n"
           "       T.SEQUENCIAL_TRANSPORTADORA, E.RAZAO_SOCIAL DESCRICAO_EMPRESA, C.DESCRICAO DESCRICAO_CATEGORIA,\n"
           "       TR.RAZAO_SOCIAL DESCRICAO_TRANSPORTADORA\n"
           "  FROM KORVA_MAT.GRUPO_PARAMETRO_TRANSFERENCIA T\n"
           "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
           "  JOIN KORVA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = T.CATEGORIA_SAIDA\n"
           "  JOIN KORVA_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = T.SEQUENCIAL_TRANSPORTADORA\n"
           " WHERE T.CODIGO_FAMILIA = :CODIGO_FAMILIA AND T.CODIGO_GRUPO = :CODIGO_GRUPO\n"
           " ORDER BY T.CODIGO_EMPRESA"_s,
          UPS_Transferecia);
    // A carrier of 0 is stored as null, in the insert and in the update alike, so a blank choice
    // does not become a reference to carrier 0.
    UPS_Transferecia.InsertSQL().SetText(
        u"insert /*PRG # 1672*/ into KORVA_MAT.GRUPO_PARAMETRO_TRANSFERENCIA\n"
         "  (ID_GRUPO_PARAMETRO_TRAN, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPRESA, CATEGORIA_SAIDA, SEQUENCIAL_TRANSPORTADORA)\n"
         "values (:ID_GRUPO_PARAMETRO_TRAN, :CODIGO_FAMILIA, :CODIGO_GRUPO, :CODIGO_EMPRESA, :CATEGORIA_SAIDA,\n"
         "        NULLIF(CAST(:SEQUENCIAL_TRANSPORTADORA AS bigint), 0))"_s);
    UPS_Transferecia.ModifySQL().SetText(
        u"update /*PRG # 1672*/ KORVA_MAT.GRUPO_PARAMETRO_TRANSFERENCIA\n"
         "   set CODIGO_FAMILIA = :CODIGO_FAMILIA, CODIGO_GRUPO = :CODIGO_GRUPO, CODIGO_EMPRESA = :CODIGO_EMPRESA,\n"
         "       CATEGORIA_SAIDA = :CATEGORIA_SAIDA, SEQUENCIAL_TRANSPORTADORA = NULLIF(CAST(:SEQUENCIAL_TRANSPORTADORA AS bigint), 0)\n"
         " where ID_GRUPO_PARAMETRO_TRAN = :OLD_ID_GRUPO_PARAMETRO_TRAN"_s);
    UPS_Transferecia.DeleteSQL().SetText(u"delete /*PRG # 1672*/ from KORVA_MAT.GRUPO_PARAMETRO_TRANSFERENCIA\n"
                                          " where ID_GRUPO_PARAMETRO_TRAN = :OLD_ID_GRUPO_PARAMETRO_TRAN"_s);
    Q_Transferencia.AfterInsert = [this](DataSet& q) {
        // The key is taken from a sequence when the row is created, and it alone identifies the
        // row in the update and delete below.
        Campo(q, "ID_GRUPO_PARAMETRO_TRAN").SetAsFloat(ProximoSequencial(u"KORVA_MAT.SQ_GRUPO_PARAMETRO_TRANS"_s));
        Campo(q, "CODIGO_FAMILIA").SetValue(Valor(Q_Grupo, "CODIGO_FAMILIA"));
        Campo(q, "CODIGO_GRUPO").SetValue(Valor(Q_Grupo, "CODIGO_GRUPO"));
    };
    Q_Transferencia.BeforePost = [this](DataSet& q) {
        // The carrier is checked at the post, whichever control caused it. The dialog pointer is
        // null before FormCreate and after FormDestroy, and the check is then skipped.
        if (F_Grupo_Detalhe_Transferencia) F_Grupo_Detalhe_Transferencia->VerificaTransportadora(Valor(q, "SEQUENCIAL_TRANSPORTADORA"));
    };
    auto* linha = new QHBoxLayout(TabSheet6);
    DBGridTransferencia = grade(TabSheet6, &dsTrasnferencia, u"DBGrid6"_s,
                                {{u"CODIGO_EMPRESA"_s, u"Código Empresa"_s, 110}, {u"DESCRICAO_EMPRESA"_s, u"Empresa"_s, 220},
                                 {u"DESCRICAO_CATEGORIA"_s, u"Categoria Saida"_s, 180},
                                 {u"DESCRICAO_TRANSPORTADORA"_s, u"Transportadora"_s, 220}});
    DBGridTransferencia->setSelectionBehavior(QAbstractItemView::SelectRows);
    linha->addWidget(DBGridTransferencia, 1);
    Transferencias = new ListaDependente(TabSheet6, DBGridTransferencia, Q_Transferencia, {.sufixo = u"Transferencia"_s});
    Transferencias->Adiciona->setObjectName(u"SpeedButton7"_s);
    Transferencias->Modifica->setObjectName(u"SpeedButton8"_s);
    Transferencias->Exclui->setObjectName(u"SpeedButton9"_s);
    Transferencias->Adiciona->SetCaption(u"Adiciona"_s);
    Transferencias->Modifica->SetCaption(u"Modifica"_s);
    Transferencias->Exclui->SetCaption(u"Excluir"_s);
    Transferencias->Adiciona1->SetCaption(u"Adicionar"_s);
    Transferencias->Modifica1->SetCaption(u"Modificar"_s);
    Transferencias->Exclui1->SetCaption(u"Excluir"_s);
    // A new group is stored first: the transfer row refers to it.
    Transferencias->GravaPai = [this] { return GravaGrupo(false); };
    // The dialog is looked up when the button is used, not when the sheet is built, because the
    // dialogs are created later, in FormCreate.
    Transferencias->AbreRegistro = [this](bool novo) {
        if (!Q_Transferencia.Active()) Q_Transferencia.Open();
        if (novo) F_Grupo_Detalhe_Transferencia->NovoRegistro(Q_Transferencia);
        else if (!Q_Transferencia.IsEmpty()) F_Grupo_Detalhe_Transferencia->AlteraRegistro(Q_Transferencia);
    };
    Transferencias->ExcluiRegistro = [this](db::Query& q) {
        // The list asked already.
        F_Grupo_Detalhe_Transferencia->ExcluiRegistro(q, false, ui::mrYes);
    };
    linha->addLayout(Transferencias->botoes());
}

void TF_Grupo_Detalhe::FormCreate()
{
    // The child dialogs are created after the base step, and each receives this form, so the
    // queries and sheets built by the constructor are ready for them.
    TF_DetailGrid2::FormCreate();
    F_Grupo_Detalhe_Objeto_Empenho = ui::Form::Create<TF_Grupo_Detalhe_Objeto_Empenho>(*this);
    F_Grupo_Detalhe_Usuario = ui::Form::Create<TF_Grupo_Detalhe_Usuario>(*this);
    F_Grupo_Detalhe_Conta = ui::Form::Create<TF_Grupo_Detalhe_Conta>(*this);
    F_Grupo_Detalhe_Transferencia = ui::Form::Create<TF_Grupo_Detalhe_Transferencia>(*this);
}

void TF_Grupo_Detalhe::FormDestroy()
{
    for (ui::Form* f : std::initializer_list<ui::Form*>{F_Grupo_Detalhe_Objeto_Empenho, F_Grupo_Detalhe_Usuario,
                                                        F_Grupo_Detalhe_Conta, F_Grupo_Detalhe_Transferencia})
        if (f) f->Free();
    // The pointers are cleared before the base class destroys the rest, so an event that tests
    // them no longer reaches a freed dialog.
    F_Grupo_Detalhe_Objeto_Empenho = nullptr;
    F_Grupo_Detalhe_Usuario = nullptr;
    F_Grupo_Detalhe_Conta = nullptr;
    F_Grupo_Detalhe_Transferencia = nullptr;
    TF_DetailGrid2::FormDestroy();
}

// Points the six child lists at the current group and reads them again. Each is closed before its
// parameters change, so no rows of the previous group remain.
void TF_Grupo_Detalhe::abreListas()
{
    for (db::Query* q : {&Q_Transferencia, &Q_Usuario, &Q_Fornecedor, &Q_Objeto_Empenho, &Q_GrupoObjetoEmpenho, &Q_GrupoConta}) {
        q->Close();
        q->ParamByName(u"CODIGO_FAMILIA"_s).SetValue(Valor(Q_Grupo, "CODIGO_FAMILIA"));
        q->ParamByName(u"CODIGO_GRUPO"_s).SetValue(Valor(Q_Grupo, "CODIGO_GRUPO"));
        q->Open();
    }
}

// New: family and its search open, the sales-cost flag settable; stored: the
// family and the code stay (its lists hang on them), the flag is written
// only with a new group.
void TF_Grupo_Detalhe::estadoEdicao()
{
    // Everything below follows the dataset's state, so the method must be called again whenever
    // the row stops being new, as GravaGrupo does.
    const bool novo = Q_Grupo.State() == db::DataSetState::Insert;
    Familia->Edit->SetReadOnly(!novo);
    Familia->Botao->setEnabled(novo);
    Habilita(Familia->Edit, novo);
    DBEdit2->SetReadOnly(!novo);
    Habilita(DBEdit2, novo);
    DBCheckBoxCustoVenda->setEnabled(novo);
}

void TF_Grupo_Detalhe::FormShow()
{
    PageControl1->SetActivePage(TabSheet1);
    TF_DetailGrid2::FormShow();
    // The lists are read before the panels are arranged, and the edit state is set after the base
    // class has shown the form on its row.
    abreListas();
    estadoEdicao();
    const bool agri = RamoAtividadeEmpresa(EmpresaAtual().toDouble()).trimmed().toUpper() == u"AGRI"_s;
    // The margin field, its label and its percent sign are separate widgets, so all three have to
    // be switched together. They are shown only for a company whose line of business is AGRI.
    Panel_Margem->setVisible(agri);
    Campos->rotulo(u"DBEdit5"_s)->setVisible(agri);
    // A hidden figure takes its "%" along.
    const auto sufixo = [this](const char* nome) { return Client()->findChild<QWidget*>(u"suf_"_s + QString::fromLatin1(nome)); };
    if (QWidget* s = sufixo("DBEdit5")) s->setVisible(agri);
    const bool porEmpresa = ParametroSistema(u"UTILIZA_GRUPO_CONTAS"_s).toLongLong() != 0;
    // The per-company grid and the single-account panel exclude each other, on the same parameter
    // that antesDeGravar uses to decide whether the single account is resolved.
    DBGridConta->parentWidget()->setVisible(porEmpresa);
    Panel_ContaUnica->setVisible(!porEmpresa);
    const bool unificado = ParametroSistema(u"PLANO_CONTAS_UNIFICADO"_s).toLongLong() == 1;
    // One of the two sheets is shown and the other hidden, depending on whether the chart of
    // accounts is unified.
    PageControl1->SetTabVisible(TabSheet5, unificado);
    PageControl1->SetTabVisible(TabSheet4, !unificado);
    modoInicial();
    // The group's users are rights: only the administrator writes them.
    if (!administrador()) Usuarios->Habilita(false);
    // The existence of any row in the PDV parameter table is what makes the profit margin visible;
    // its contents are not looked at.
    db::Query pdv;
    pdv.SQL().SetText(u" SELECT 1 FROM KORVA_PDV.PARAMETRO_EMPRESA "_s);
    pdv.Open();
    Panel_MargemLucro->setVisible(!pdv.IsEmpty());
    Campos->rotulo(u"DBEdit_MargemLucro"_s)->setVisible(!pdv.IsEmpty());
    if (QWidget* s = sufixo("DBEdit_MargemLucro")) s->setVisible(!pdv.IsEmpty());
    OnCommit = [this](bool Exclusao) { GrupoDetalheOnCommit(Exclusao); };
}

// Publishes the committed change and turns the operation from new to update once the announcement
// has gone out.
void TF_Grupo_Detalhe::GrupoDetalheOnCommit(bool Exclusao)
{
    const bool novo = Tipo_Operacao == u"I"_s && EnviaWebHooks == u"S"_s;
    WebHooks.Publica(Exclusao);
    // Announced as new once: a later change of the same group is an update.
    if (novo && EnviaWebHooks == u"N"_s) Tipo_Operacao = u"U"_s;
}

// Stores the group so that child rows can refer to it, and goes on editing. With sempre false only
// a new group is stored; with true a changed existing one is too. Each return gives true, so a
// refused save can reach the caller only as an exception.
bool TF_Grupo_Detalhe::GravaGrupo(bool sempre)
{
    if (!sempre && Q_Grupo.State() != db::DataSetState::Insert) return true;
    if (!Editando(Q_Grupo)) return true;
    // Once stored, the row is put back into editing, and estadoEdicao then locks the family and
    // the code because the row is no longer an insert.
    Grava();
    Altera();
    estadoEdicao();
    // The lists were opened with the keys the new row had at first; the user may have changed them
    // since. Only the parameters are set here, and they count from each list's next opening.
    for (db::Query* q : {&Q_Transferencia, &Q_Usuario, &Q_Fornecedor, &Q_Objeto_Empenho, &Q_GrupoObjetoEmpenho, &Q_GrupoConta}) {
        q->ParamByName(u"CODIGO_FAMILIA"_s).SetValue(Valor(Q_Grupo, "CODIGO_FAMILIA"));
        q->ParamByName(u"CODIGO_GRUPO"_s).SetValue(Valor(Q_Grupo, "CODIGO_GRUPO"));
    }
    return true;
}

void TF_Grupo_Detalhe::FormClose(ui::CloseAction& action)
{
    TF_DetailGrid2::FormClose(action);
    // The base class may refuse the close; the flags are then kept because the form is still at
    // work on the same group.
    if (action == ui::CloseAction::None) return;
    if (Editando(Q_GrupoObjetoEmpenho)) Q_GrupoObjetoEmpenho.Post();
    // Both flags go back to neutral, so nothing from this group carries over to the next one
    // opened.
    Tipo_Operacao = u"N"_s;
    EnviaWebHooks = u"N"_s;
}

void TF_Grupo_Detalhe::B_NovoClick(QObject*)
{
    Grava();
    Tipo_Operacao = u"I"_s;
    Novo();
    // The form stays open, so the show step is run by hand to point the child lists at the new row
    // and unlock the family and code.
    RunShowStep();
}

} // namespace korva::fiscal
