/*
 * Maintains product lines: a list, a record form with sub-lists for agents, cities and customers,
 * and a dialog for one agent. The form edits the list's current record, while each sub-list has
 * its own cached query tied to the line by SEQUENCIAL_LINHA; gravaLinha saves a new line before
 * rows are added to it. The list's plano_contas_unificado switches labels, searches and checks
 * between commitments and accounts. verifica_conta_contabil loads the accounts of a commitment
 * into Q_ContaContabil and KORVA.CLAUSULA_IN, which the cost object search and antesDeGravar then
 * read.
 */
#include "materials/Linha.h"
#include "framework/Rotinas.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSet;

namespace {


// A commitment usable as an accounting account: active, and its account has
// no child accounts.
bool contaValida(const QVariant& empenho)
{
    // The account is matched by number, CONTA = CODIGO_EMPENHO, so a commitment without an account
    // of the same number fails as well as an inactive one. The value travels as text and the
    // statement casts it to bigint.
    db::Query q;
    q.SQL().SetText(u"SELECT 1 FROM KORVA_GER.EMPENHO E\n"
                     "  JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO\n"
                     " WHERE E.CODIGO_EMPENHO = CAST(:EMPENHO AS bigint) AND E.ATIVO = 1\n"
                     "   AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0"_s);
    q.ParamByName(u"EMPENHO"_s).SetAsString(empenho.toString());
    q.Open();
    return !q.IsEmpty();
}

// Asks for the commitment's own key under the extra condition ATIVO = 1, so null means either
// unknown or inactive; the caller's message names both.
bool empenhoAtivo(const QVariant& empenho)
{
    return !RetornaCampo(u"KORVA_GER.EMPENHO"_s, u"CODIGO_EMPENHO"_s, u"CODIGO_EMPENHO"_s, u"ATIVO = 1"_s, empenho).isNull();
}

// Common exit of the checks: message, focus, Abort. It does not return, so each check in
// antesDeGravar may take the earlier ones as passed. The focus is moved just for a control that is
// visible, since one on a page behind the current page could not show it.
[[noreturn]] void recusa(const QString& mensagem, QWidget* foco = nullptr)
{
    ui::Dialogs::MessageDlg(mensagem, ui::MsgDlgType::Error, ui::mbOK);
    if (foco && foco->isVisible()) foco->setFocus(Qt::OtherFocusReason);
    throw platform::Abort();
}

// Shared by the quantity and weight units of the quota page. :wordsearch is compared with the
// upper-case description, so the word has to arrive in capitals to match.
const QString kUnidades = u"SELECT DESCRICAO \"Descricao\", CODIGO_UNIDADE_MEDIDA \"Código\" FROM KORVA_MAT.UNIDADE_MEDIDA\n"
                           " WHERE UPPER(DESCRICAO) LIKE :wordsearch ORDER BY DESCRICAO"_s;

} // namespace

// ---- the list -------------------------------------------------------------------------------------

TF_Linha::TF_Linha(QWidget* owner)
    : TF_ListaRegistro(owner, {u"F_Linha"_s, u"Linhas"_s, u"Q_Linha"_s, u"Upd_Linha"_s, u"DS_Linha"_s},
                       u"SELECT /*PRG#4173*/ L.*, UQ.DESCRICAO DESCRICAO_UNIDADE_QUANTIDADE, UP.DESCRICAO DESCRICAO_UNIDADE_PESO,\n"
                        "       I.DESCRICAO DESCRICAO_MOEDA, OC.DESCRICAO OBJETO_CUSTO, E.DESCRICAO EMPENHO,\n"
                        "       EV.DESCRICAO DESCRICAO_EMPENHO_VISTA, EP.DESCRICAO DESCRICAO_EMPENHO_PRAZO\n"
                        "  FROM KORVA_VEN.V_LINHA L\n"
                        "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA UQ ON UQ.CODIGO_UNIDADE_MEDIDA = L.CODIGO_UNIDADE_QUANTIDADE\n"
                        "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA UP ON UP.CODIGO_UNIDADE_MEDIDA = L.CODIGO_UNIDADE_PESO\n"
                        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = L.CODIGO_MOEDA_FINANCEIRO\n"
                        "  LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = L.CODIGO_OBJETO_CUSTO\n"
                        "  LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = L.CODIGO_EMPENHO\n"
                        "  LEFT JOIN KORVA_GER.EMPENHO EV ON EV.CODIGO_EMPENHO = L.CODIGO_EMPENHO_VISTA\n"
                        "  LEFT JOIN KORVA_GER.EMPENHO EP ON EP.CODIGO_EMPENHO = L.CODIGO_EMPENHO_PRAZO\n"
                        "/* Clausula WHERE */\n"
                        "/* Clausula ORDER BY */\n"
                        "ORDER BY L.CODIGO_LINHA"_s,
                       {{u"CODIGO_LINHA"_s, u"Linha"_s, 80}, {u"DESCRICAO"_s, u"Descrição"_s, 320}, {u"SIGLA"_s, u"Sigla"_s, 80}})
{
    // Columns written by both statements. SEQUENCIAL_LINHA and VALIDA_PRODUCAO_EXPEDICAO are left
    // out because they belong to the insert alone: the key does not change, and the production
    // check is fixed when the line is created, which FormShow mirrors by locking its checkbox.
    const QString colunas =
        u"CODIGO_LINHA, SIGLA, DESCRICAO, ORDEM_EXPEDICAO, PERMITE_DESCONTO, DESCONTO_TROCA, PRODUTO_TERCEIRO,"
         " PRODUTO_EXPORTACAO, ORIGEM, FORMA_APURACAO_COTA, CODIGO_UNIDADE_QUANTIDADE, CODIGO_UNIDADE_PESO,"
         " CODIGO_MOEDA_FINANCEIRO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, CODIGO_EMPENHO_VISTA, CODIGO_EMPENHO_PRAZO,"
         " VALIDA_PALLETIZACAO_EXPEDICAO, HABILITA_PEPS, DIAS_ALERTA_PEPS, DIAS_BLOQUEIO_PEPS, LOCAL_EMBARQUE"_s;
    QStringList valores, sets;
    for (QString c : colunas.split(u',')) {
        c = c.trimmed();
        valores << (c == u"VALIDA_PALLETIZACAO_EXPEDICAO"_s ? u"COALESCE(CAST(:VALIDA_PALLETIZACAO_EXPEDICAO AS integer), 0)"_s
                                                             : u":"_s + c);
        // Reusing the last value gives the update the same COALESCE as the insert: SIGLA becomes
        // "SIGLA = :SIGLA", while the palletisation flag gets the longer form that turns null into
        // 0.
        sets << c + u" = "_s + valores.last();
    }
    // The two insert-only columns lead both the column list and the value list, in the same order,
    // because SQL matches the values by position.
    Comandos(u"insert /*PRG#4173*/ into KORVA_VEN.LINHA (SEQUENCIAL_LINHA, VALIDA_PRODUCAO_EXPEDICAO, "_s + colunas +
                 u")\nvalues (:SEQUENCIAL_LINHA, :VALIDA_PRODUCAO_EXPEDICAO, "_s + valores.join(u", "_s) + u")"_s,
             u"update /*PRG#4173*/ KORVA_VEN.LINHA\n   set "_s + sets.join(u",\n       "_s) +
                 u"\n where SEQUENCIAL_LINHA = :OLD_SEQUENCIAL_LINHA"_s,
             u"delete /*PRG#4173*/ from KORVA_VEN.LINHA where SEQUENCIAL_LINHA = :OLD_SEQUENCIAL_LINHA"_s);
    // The key exists from the start, so sub-list rows can refer to the line as soon as it is
    // saved. The letters are values of the form's radio groups: "P" is Desossa, "Q" Quantidade and
    // "1" Caixaria.
    Q_Linha.OnNewRecord = [](DataSet& q) {
        Campo(q, "SEQUENCIAL_LINHA").SetAsFloat(ProximoSequencial(u"korva_ven.sq_linha"_s));
        for (const char* c : {"PERMITE_DESCONTO", "DESCONTO_TROCA", "PRODUTO_TERCEIRO", "PRODUTO_EXPORTACAO",
                              "VALIDA_PRODUCAO_EXPEDICAO", "VALIDA_PALLETIZACAO_EXPEDICAO", "HABILITA_PEPS"})
            Campo(q, c).SetAsInteger(0);
        Campo(q, "ORIGEM").SetAsString(u"P"_s);
        Campo(q, "FORMA_APURACAO_COTA").SetAsString(u"Q"_s);
        Campo(q, "LOCAL_EMBARQUE").SetAsString(u"1"_s);
    };
    Q_Linha.AfterOpen = [](DataSet& q) { Campo(q, "DESCONTO_TROCA").DisplayFormat = u"##0.00"_s; };
    Q_Linha.BeforePost = [this](DataSet& q) { antesDeGravar(q); };
}

TF_DetailGrid2* TF_Linha::criaDetalhe() { return ui::Form::Create<TF_Linha_Detalhe>(*this); }
TF_Linha_Detalhe* TF_Linha::F_Linha_Detalhe() const { return static_cast<TF_Linha_Detalhe*>(Detalhe); }

void TF_Linha::FormShow()
{
    TF_ListaRegistro::FormShow();
    // Read on each showing, so the record form works with the current setting. A value that is not
    // a number gives 0.
    plano_contas_unificado = int(ParametroSistema(u"plano_contas_unificado"_s).toLongLong());
}

// Checks the line before each post and stops at the first failure, because recusa throws. The
// order decides which message is seen: code first, then the two accounting commitments, the budget
// commitment with its cost object, and last the description, abbreviation and origin. Apart from
// checking, it can clear the cost object.
void TF_Linha::antesDeGravar(DataSet& q)
{
    TF_Linha_Detalhe* d = F_Linha_Detalhe();
    // Finds a control by name across three groups. A group throws when it lacks the name, and the
    // empty catch lets the search go on to the next; with no form, or no match, the result is null
    // and recusa shows the message alone.
    auto controle = [d](const char* nome) -> QWidget* {
        if (!d) return nullptr;
        for (auto* campos : {d->Campos.get(), d->CamposOrcamento.get(), d->CamposContabilidade.get()}) {
            try {
                return campos->controle(QString::fromLatin1(nome));
            } catch (const platform::Error&) {
            }
        }
        return nullptr;
    };
    if (Campo(q, "CODIGO_LINHA").AsString().trimmed().isEmpty())
        recusa(u"É necessário informar um código para a Linha!"_s, controle("DBEdit1"));
    // Any nonzero value picks the account check for these two fields; the CODIGO_EMPENHO block
    // further down runs for exactly 1.
    const bool unificado = plano_contas_unificado != 0;
    struct Compromisso {
        const char* campo;
        const char* controle;
        QString conta, empenho;
    } compromissos[] = {
        {"CODIGO_EMPENHO_VISTA", "E_Empenho_Vista",
         u"Conta Contábil a vista inválida! É necessário configurá-la no cadastro de Plano de Contas! "_s,
         u"Empenho a vista inexistente ou não está ativo !"_s},
        {"CODIGO_EMPENHO_PRAZO", "E_Empenho_Prazo",
         u"Conta Contábil a prazo inválida! É necessário configurá-la no cadastro de Plano de Contas! "_s,
         u"Empenho a prazo inexistente ou não está ativo !"_s},
    };
    for (const Compromisso& c : compromissos) {
        const QVariant v = Valor(q, c.campo);
        // Both commitments are optional: empty or 0 means that none was chosen.
        if (framework::Vazio(v) || v.toLongLong() == 0) continue;
        if (unificado ? !contaValida(v) : !empenhoAtivo(v)) recusa(unificado ? c.conta : c.empenho, controle(c.controle));
    }
    if (plano_contas_unificado == 1 && d) {
        const QVariant empenho = Valor(q, "CODIGO_EMPENHO");
        // Reloads Q_ContaContabil and the CLAUSULA_IN list for the commitment being saved; the
        // counts and the query below depend on this call coming first.
        d->verifica_conta_contabil(empenho);
        db::Query& contas = d->Q_ContaContabil;
        // POSSUI_OBJETO_CUSTO is a total over all accounts, repeated on each row, so reading the
        // current row is enough.
        const qint64 objetos = contas.IsEmpty() ? 0 : Campo(contas, "POSSUI_OBJETO_CUSTO").AsInteger();
        const qint64 centros = contas.IsEmpty() ? 0 : Campo(contas, "POSSUI_CENTRO_CUSTO").AsInteger();
        // When cost objects are tied to the accounts, the chosen one has to be active and tied to
        // one of the accounts just written under CHAVE 0. With accounts 11 and 12 in the list, an
        // object tied to 12 passes and one tied to 30 alone is refused.
        if (objetos >= 1) {
            db::Query permitido;
            permitido.SQL().SetText(u"SELECT 1 FROM KORVA_GER.OBJETO_CUSTO O\n"
                                     "  JOIN KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X ON X.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
                                     " WHERE O.CODIGO_OBJETO_CUSTO = CAST(:OBJETO AS bigint) AND O.ATIVO = 1\n"
                                     "   AND X.CODIGO_CONTA_CONTABIL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)"_s);
            permitido.ParamByName(u"OBJETO"_s).SetAsString(Campo(q, "CODIGO_OBJETO_CUSTO").AsString());
            permitido.Open();
            if (permitido.IsEmpty())
                recusa(u"Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "_s,
                       controle("E_Objeto_Custo"));
        }
        // Without a cost centre on the accounts, no cost object is kept, so the value is dropped
        // before the post.
        if (centros == 0) Campo(q, "CODIGO_OBJETO_CUSTO").Clear();
        if (!framework::Vazio(empenho) && !contaValida(empenho))
            recusa(u"Conta Contábil inválida! É necessário configurá-la no cadastro de Plano de Contas! "_s, controle("E_Empenho"));
    }
    if (Campo(q, "DESCRICAO").AsString().trimmed().isEmpty())
        recusa(u"Descrição não informada! Por favor informe a Descrição"_s, controle("DBEdit3"));
    if (Campo(q, "SIGLA").AsString().trimmed().isEmpty()) recusa(u"Sigla não informada! Por favor informe a Sigla"_s, controle("DBEdit2"));
    if (Campo(q, "ORIGEM").AsString().isEmpty()) recusa(u"Origem não informada! Por favor selecione a informação"_s);
}

// ---- the record form --------------------------------------------------------------------------------

namespace {

// A page of the record form with its field rows over the line.
ui::TabSheet* pagina(ui::PageControl* p, const QString& nome, const QString& caption)
{
    ui::TabSheet* t = p->AddSheet(nome, caption);
    return t;
}

// A sub-list of the line: grid and its buttons side by side on the page.
ui::DBGrid* subLista(ui::TabSheet* pagina, db::DataSource* ds, const QString& nome, const QList<ui::GridColumn>& colunas,
                     QHBoxLayout*& linha)
{
    // linha is an output: it returns the row that holds the grid, and the caller adds the button
    // column to it. The grid takes the stretch, so the buttons keep their width.
    auto* v = new QVBoxLayout(pagina);
    linha = new QHBoxLayout;
    auto* g = new ui::DBGrid(pagina);
    g->setObjectName(nome);
    g->SetReadOnly(true);
    g->SetDataSource(ds);
    g->SetColumns(colunas);
    g->OnTitleClick = [](ui::DBGrid& grade, int coluna) { OrdenaPorColuna(grade, coluna); };
    linha->addWidget(g, 1);
    v->addLayout(linha, 1);
    return g;
}

} // namespace

TF_Linha_Detalhe::TF_Linha_Detalhe(TF_Linha& lista)
    : TF_DetailGrid2(&lista), DS_Linha_Representante(&Q_Linha_Representante), DS_Linha_Cidade(&Q_Linha_Cidade),
      DS_Linha_Cliente(&Q_Linha_Cliente), lista_(lista)
{
    setObjectName(u"F_Linha_Detalhe"_s);
    SetCaption(u"Detalhes Linha"_s);
    db::Query& l = lista.Q_Linha;
    db::DataSource* ds = &lista.Fonte;

    // Agents, cities and customers of the line on screen.
    Q_Linha_Representante.Name = u"Q_Linha_Representante"_s;
    // In DECODE the last value without a pair is the default: 'S' gives Supervisor, and a code
    // other than R, S or V, or a null, gives Revenda. TIPO and AGENTE_PRINCIPAL are computed by
    // the select, so the grid gets new values for them when the query is reopened.
    Q_Linha_Representante.SQL().SetText(
        u"SELECT /*PRG#4174*/ LR.SEQUENCIAL_LINHA_REPRESENTANTE, LR.CODIGO_REPRESENTANTE, LR.SEQUENCIAL_LINHA, LR.DESCONTO,\n"
         "       LR.ACRESCIMO, LR.PRINCIPAL, LR.ALTERADO, R.RAZAO_SOCIAL,\n"
         "       DECODE(R.TIPO_AGENTE, 'R', 'Representante', 'S', 'Supervisor', 'V', 'Vendedor', 'Revenda') TIPO,\n"
         "       DECODE(LR.PRINCIPAL, 1, 'Sim', 'Não') AGENTE_PRINCIPAL\n"
         "  FROM KORVA_VEN.LINHA_REPRESENTANTE LR\n"
         "  LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = LR.CODIGO_REPRESENTANTE\n"
         " WHERE LR.SEQUENCIAL_LINHA = :SEQUENCIAL_LINHA\n"
         " ORDER BY R.RAZAO_SOCIAL"_s);
    // With cached updates, Post and Delete change just the memory; AplicaPendentes later writes
    // the rows through the update object.
    Q_Linha_Representante.SetCachedUpdates(true);
    Q_Linha_Representante.SetUpdateObject(&Upd_Linha_Representante);
    Upd_Linha_Representante.InsertSQL().SetText(
        u"insert /*PRG#4174*/ into KORVA_VEN.LINHA_REPRESENTANTE\n"
         "  (SEQUENCIAL_LINHA_REPRESENTANTE, CODIGO_REPRESENTANTE, SEQUENCIAL_LINHA, DESCONTO, ACRESCIMO, PRINCIPAL)\n"
         "values (:SEQUENCIAL_LINHA_REPRESENTANTE, :CODIGO_REPRESENTANTE, :SEQUENCIAL_LINHA, COALESCE(CAST(:DESCONTO AS numeric), 0),\n"
         "        COALESCE(CAST(:ACRESCIMO AS numeric), 0), :PRINCIPAL)"_s);
    // SEQUENCIAL_LINHA is not assigned, so an edit cannot move an agent to another line.
    Upd_Linha_Representante.ModifySQL().SetText(
        u"update /*PRG#4174*/ KORVA_VEN.LINHA_REPRESENTANTE\n"
         "   set CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE, DESCONTO = COALESCE(CAST(:DESCONTO AS numeric), 0),\n"
         "       ACRESCIMO = COALESCE(CAST(:ACRESCIMO AS numeric), 0), PRINCIPAL = :PRINCIPAL\n"
         " where SEQUENCIAL_LINHA_REPRESENTANTE = :OLD_SEQUENCIAL_LINHA_REPRESENTANTE"_s);
    Upd_Linha_Representante.DeleteSQL().SetText(
        u"delete /*PRG#4174*/ from KORVA_VEN.LINHA_REPRESENTANTE\n"
         " where SEQUENCIAL_LINHA_REPRESENTANTE = :OLD_SEQUENCIAL_LINHA_REPRESENTANTE"_s);
    // Each new agent row takes its own key from a sequence and the line's key from the record on
    // screen.
    Q_Linha_Representante.OnNewRecord = [&l](DataSet& q) {
        Campo(q, "SEQUENCIAL_LINHA_REPRESENTANTE").SetAsFloat(ProximoSequencial(u"Korva_Ven.Sq_Linha_Representante"_s));
        Campo(q, "SEQUENCIAL_LINHA").SetValue(Valor(l, "SEQUENCIAL_LINHA"));
    };
    Q_Linha_Representante.AfterOpen = [](DataSet& q) {
        Campo(q, "DESCONTO").DisplayFormat = u"##0.00"_s;
        Campo(q, "ACRESCIMO").DisplayFormat = u"##0.00"_s;
    };

    Q_Linha_Cidade.Name = u"Q_Linha_Cidade"_s;
    Q_Linha_Cidade.SQL().SetText(u"SELECT /*PRG#4174*/ LC.ID_LINHA_CIDADE, LC.SEQUENCIAL_LINHA, LC.ID_CIDADE, C.CODIGO, C.DESCRICAO, C.UF\n"
                                  "  FROM KORVA_VEN.LINHA_CIDADE LC\n"
                                  "  LEFT JOIN KORVA_FIN.CIDADE C ON C.ID_CIDADE = LC.ID_CIDADE\n"
                                  " WHERE LC.SEQUENCIAL_LINHA = :SEQUENCIAL_LINHA\n"
                                  " ORDER BY C.DESCRICAO"_s);
    // There is no ModifySQL: a city is linked or unlinked, and the Modify button of this sub-list
    // is hidden.
    Q_Linha_Cidade.SetCachedUpdates(true);
    Q_Linha_Cidade.SetUpdateObject(&Upd_Linha_Cidade);
    Upd_Linha_Cidade.InsertSQL().SetText(u"insert /*PRG#4174*/ into KORVA_VEN.LINHA_CIDADE (ID_LINHA_CIDADE, SEQUENCIAL_LINHA, ID_CIDADE)\n"
                                          "values (:ID_LINHA_CIDADE, :SEQUENCIAL_LINHA, :ID_CIDADE)"_s);
    Upd_Linha_Cidade.DeleteSQL().SetText(u"delete /*PRG#4174*/ from KORVA_VEN.LINHA_CIDADE where ID_LINHA_CIDADE = :OLD_ID_LINHA_CIDADE"_s);

    Q_Linha_Cliente.Name = u"Q_Linha_Cliente"_s;
    Q_Linha_Cliente.SQL().SetText(u"SELECT /*PRG#4174*/ LC.ID_LINHA_CLIENTE, LC.SEQUENCIAL_LINHA, LC.CODIGO_CLIENTE, C.RAZAO_SOCIAL,\n"
                                   "       C.CGC CNPJ, C.COMPORTA_VENDA, C.VENDA_BLOQUEADA\n"
                                   "  FROM KORVA_VEN.LINHA_CLIENTE LC\n"
                                   "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = LC.CODIGO_CLIENTE\n"
                                   " WHERE LC.SEQUENCIAL_LINHA = :SEQUENCIAL_LINHA\n"
                                   " ORDER BY C.RAZAO_SOCIAL"_s);
    Q_Linha_Cliente.SetCachedUpdates(true);
    Q_Linha_Cliente.SetUpdateObject(&Upd_Linha_Cliente);
    Upd_Linha_Cliente.InsertSQL().SetText(u"insert /*PRG#4174*/ into KORVA_VEN.LINHA_CLIENTE (ID_LINHA_CLIENTE, SEQUENCIAL_LINHA, CODIGO_CLIENTE)\n"
                                           "values (:ID_LINHA_CLIENTE, :SEQUENCIAL_LINHA, :CODIGO_CLIENTE)"_s);
    Upd_Linha_Cliente.DeleteSQL().SetText(
        u"delete /*PRG#4174*/ from KORVA_VEN.LINHA_CLIENTE where ID_LINHA_CLIENTE = :OLD_ID_LINHA_CLIENTE"_s);

    Q_ContaContabil.Name = u"Q_ContaContabil"_s;
    // Accounts whose number equals the commitment code, each with its count of tied cost objects.
    // The single object is filled in when the count is 1, where MIN simply returns it. The sums
    // run over the whole result: two accounts with 1 and 3 objects both show POSSUI_OBJETO_CUSTO
    // 4, and just the first has a CODIGO_OBJETO_CUSTO.
    Q_ContaContabil.SQL().SetText(
        u"SELECT C.CODIGO_CONTA_CONTABIL, C.CONTA, X.QUANTIDADE QUANTIDADE_OBJETO_CUSTO,\n"
         "       CASE WHEN X.QUANTIDADE = 1 THEN X.OBJETO END CODIGO_OBJETO_CUSTO,\n"
         "       CASE WHEN X.QUANTIDADE = 1 THEN (SELECT O.DESCRICAO FROM KORVA_GER.OBJETO_CUSTO O\n"
         "                                          WHERE O.CODIGO_OBJETO_CUSTO = X.OBJETO) END OBJETO_CUSTO,\n"
         "       SUM(C.POSSUI_CENTRO_CUSTO) OVER () POSSUI_CENTRO_CUSTO,\n"
         "       SUM(X.QUANTIDADE) OVER () POSSUI_OBJETO_CUSTO\n"
         "  FROM KORVA_FIS.CONTA_CONTABIL C\n"
         "  CROSS JOIN LATERAL (SELECT COUNT(*) QUANTIDADE, MIN(T.CODIGO_OBJETO_CUSTO) OBJETO\n"
         "                        FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO T\n"
         "                       WHERE T.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) X\n"
         " WHERE C.CONTA = CAST(:CODIGO_EMPENHO AS bigint)"_s);

    // Code, names and the line's options.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"CODIGO_LINHA"_s, .nome = u"DBEdit1"_s, .largura = 90, .tamanho = 10},
        {.rotulo = u"Sigla"_s, .campo = u"SIGLA"_s, .nome = u"DBEdit2"_s, .largura = 90, .tamanho = 10, .mesmaLinha = true},
        {.rotulo = u"Ordem para Expedição"_s, .campo = u"ORDEM_EXPEDICAO"_s, .nome = u"DBEdit4"_s, .largura = 90, .tamanho = 10,
         .mesmaLinha = true},
        {.rotulo = u"Descrição"_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit3"_s, .tamanho = 60},
        {.rotulo = u"Permite Desconto na Venda"_s, .campo = u"PERMITE_DESCONTO"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Produto Terceiro"_s, .campo = u"PRODUTO_TERCEIRO"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox2"_s,
         .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Produto Exportação"_s, .campo = u"PRODUTO_EXPORTACAO"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox3"_s,
         .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Desconto de Troca"_s, .campo = u"DESCONTO_TROCA"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit5"_s,
         .largura = 90, .sufixo = u"%"_s},
        {.rotulo = u"Origem"_s, .campo = u"ORIGEM"_s, .tipo = TipoCampo::Opcoes, .nome = u"DBRadioGroup1"_s,
         .itens = {u"Desossa"_s, u"Miúdos"_s, u"Tendal"_s, u"Embutidos"_s, u"Industrializado"_s},
         .valores = {u"P"_s, u"M"_s, u"T"_s, u"E"_s, u"I"_s}, .colunas = 5},
    });
    ClientLayout()->addLayout(Campos->layout());
    // Leaving the code of a new line proposes it as the shipping order.
    Campos->get<ui::DBEdit>("DBEdit1")->OnExit = [&l](QObject*) {
        // Limited to inserts, so that correcting the code of an existing line leaves its shipping
        // order alone.
        if (l.State() == db::DataSetState::Insert) Campo(l, "ORDEM_EXPEDICAO").SetValue(Valor(l, "CODIGO_LINHA"));
    };

    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(PageControl1, 1);

    QHBoxLayout* linha = nullptr;
    TS_Agentes = pagina(PageControl1, u"TS_Agentes"_s, u"Agentes de Vendas"_s);
    DBGridAgentes = subLista(TS_Agentes, &DS_Linha_Representante, u"DBGrid2"_s,
                             {{u"CODIGO_REPRESENTANTE"_s, u"Código"_s, 70}, {u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 260},
                              {u"TIPO"_s, u"Tipo"_s, 110}, {u"DESCONTO"_s, u"Desconto"_s, 80},
                              {u"ACRESCIMO"_s, u"Acréscimo"_s, 80}, {u"AGENTE_PRINCIPAL"_s, u"Principal"_s, 70}},
                             linha);
    Agentes = new ListaDependente(TS_Agentes, DBGridAgentes, Q_Linha_Representante, {.sufixo = u"Agente"_s});
    linha->addLayout(Agentes->botoes());
    // Called with true: the line is saved even when it already exists, unlike the city and
    // customer path, which saves it just when new.
    Agentes->GravaPai = [this] { return gravaLinha(true); };
    // The dialog is created in FormCreate, after this constructor, so the member is read when the
    // button is used rather than captured now.
    Agentes->AbreRegistro = [this](bool novo) {
        if (novo) F_Linha_Detalhe_Representante->NovoRegistro(Q_Linha_Representante);
        else F_Linha_Detalhe_Representante->AlteraRegistro(Q_Linha_Representante);
    };
    // Delete marks the row in the cache, and AplicaPendentes, run inside the transaction, sends it
    // to the database.
    Agentes->ExcluiRegistro = [this](db::Query& q) {
        q.Delete();
        ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
    };

    TS_Cidades = pagina(PageControl1, u"TS_Cidades"_s, u"Cidades"_s);
    DBGridCidades = subLista(TS_Cidades, &DS_Linha_Cidade, u"DBGrid3"_s,
                             {{u"CODIGO"_s, u"Código"_s, 80}, {u"DESCRICAO"_s, u"Nome Cidade"_s, 260}, {u"UF"_s, u"UF"_s, 40}}, linha);
    Cidades = new ListaDependente(TS_Cidades, DBGridCidades, Q_Linha_Cidade, {.sufixo = u"Cidade"_s});
    Cidades->Adiciona->SetCaption(u"A&diciona"_s);
    Cidades->Exclui->SetCaption(u"E&xclui"_s);
    Cidades->Modifica->setVisible(false);
    Cidades->Modifica->setEnabled(false);
    CB_TodasCidades = new ui::CheckBox(u"Todas Cidades"_s, TS_Cidades);
    CB_TodasCidades->setObjectName(u"CB_TodasCidades"_s);
    // An indicator, not an input: todas() ticks it while the line has no city rows.
    CB_TodasCidades->setEnabled(false);
    Cidades->botoes()->insertWidget(Cidades->botoes()->count() - 1, CB_TodasCidades);
    linha->addLayout(Cidades->botoes());
    Cidades->AbreRegistro = [this](bool) {
        adiciona(Q_Linha_Cidade,
                 u"SELECT DESCRICAO \"Nome Cidade\", CODIGO \"Código\", UF \"UF\" FROM KORVA_FIN.CIDADE ORDER BY DESCRICAO"_s,
                 [](DataSet& q, const QVariant& codigo) {
                     Campo(q, "ID_LINHA_CIDADE").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_LINHA_CIDADE"_s));
                     Campo(q, "CODIGO").SetValue(codigo);
                     // The search returns the public CODIGO, while the link stores ID_CIDADE, so
                     // it is looked up here; without it the insert would lack the city.
                     Campo(q, "ID_CIDADE").SetValue(RetornaCampo(u"KORVA_FIN.CIDADE"_s, u"ID_CIDADE"_s, u"CODIGO"_s, {}, codigo));
                 });
    };

    TS_Clientes = pagina(PageControl1, u"TS_Clientes"_s, u"Clientes"_s);
    DBGridClientes = subLista(TS_Clientes, &DS_Linha_Cliente, u"DBGrid4"_s,
                              {{u"CODIGO_CLIENTE"_s, u"Código"_s, 80}, {u"RAZAO_SOCIAL"_s, u"Razão Social"_s, 260},
                               {u"CNPJ"_s, u"CNPJ"_s, 140}},
                              linha);
    Clientes = new ListaDependente(TS_Clientes, DBGridClientes, Q_Linha_Cliente, {.sufixo = u"Cliente"_s});
    Clientes->Adiciona->SetCaption(u"Ad&iciona"_s);
    Clientes->Exclui->SetCaption(u"Excl&ui"_s);
    Clientes->Modifica->setVisible(false);
    Clientes->Modifica->setEnabled(false);
    CB_TodosClientes = new ui::CheckBox(u"Todos Clientes"_s, TS_Clientes);
    CB_TodosClientes->setObjectName(u"CB_TodosClientes"_s);
    CB_TodosClientes->setEnabled(false);
    Clientes->botoes()->insertWidget(Clientes->botoes()->count() - 1, CB_TodosClientes);
    linha->addLayout(Clientes->botoes());
    Clientes->AbreRegistro = [this](bool) {
        adiciona(Q_Linha_Cliente,
                 u"SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_CLIENTE \"Código\", CGC \"CNPJ\" FROM KORVA_FIN.CLIENTE"
                  " ORDER BY RAZAO_SOCIAL"_s,
                 [](DataSet& q, const QVariant& codigo) {
                     Campo(q, "ID_LINHA_CLIENTE").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_LINHA_CLIENTE"_s));
                     // No lookup is needed here, unlike for cities: the code found is itself the
                     // stored reference.
                     Campo(q, "CODIGO_CLIENTE").SetValue(codigo);
                 });
    };
    for (ListaDependente* sub : {Cidades, Clientes}) {
        sub->Modifica1->setVisible(false);
        sub->Exclui1->SetShortCut(u"Ctrl+Del"_s);
        sub->ExcluiRegistro = [this](db::Query& q) {
            q.Delete();
            ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
            // Reading the rows again before todas() makes the boxes follow what is really stored,
            // for instance turning on when the last city has gone.
            q.Close();
            q.Open();
            todas();
        };
    }

    // Quotas.
    TS_Cotas = pagina(PageControl1, u"TS_Cotas"_s, u"Cotas"_s);
    CamposCotas = std::make_unique<LinhasCampos>(TS_Cotas, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Formato Apuração"_s, .campo = u"FORMA_APURACAO_COTA"_s, .tipo = TipoCampo::Opcoes, .nome = u"DBRadioGroup2"_s,
         .itens = {u"Quantidade"_s, u"Peso"_s, u"Financeiro"_s}, .valores = {u"Q"_s, u"P"_s, u"F"_s}, .colunas = 3},
        {.rotulo = u"Unidade (Quantidade)"_s, .campo = u"CODIGO_UNIDADE_QUANTIDADE"_s, .tipo = TipoCampo::Codigo,
         .nome = u"E_Unidade_Quantidade"_s, .largura = 70, .caixa = Caixa::Maiusculas,
         .codigo = {.pesquisa = kUnidades, .tabela = u"KORVA_MAT.UNIDADE_MEDIDA"_s, .descricao = u"DESCRICAO"_s,
                    .chave = u"CODIGO_UNIDADE_MEDIDA"_s, .desconhecido = u"Unidade de medida não cadastrada!"_s}},
        {.rotulo = u"Unidade (Peso)"_s, .campo = u"CODIGO_UNIDADE_PESO"_s, .tipo = TipoCampo::Codigo, .nome = u"E_Unidade_Peso"_s,
         .largura = 70, .caixa = Caixa::Maiusculas,
         .codigo = {.pesquisa = kUnidades, .tabela = u"KORVA_MAT.UNIDADE_MEDIDA"_s, .descricao = u"DESCRICAO"_s,
                    .chave = u"CODIGO_UNIDADE_MEDIDA"_s, .desconhecido = u"Unidade de medida não cadastrada!"_s}},
        {.rotulo = u"Moeda"_s, .campo = u"CODIGO_MOEDA_FINANCEIRO"_s, .tipo = TipoCampo::Codigo, .nome = u"E_Moeda"_s, .largura = 70,
         .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descricao\", CODIGO_INDICE \"Código\" FROM KORVA_FIN.INDICE\n"
                                 " WHERE UPPER(DESCRICAO) LIKE :wordsearch ORDER BY DESCRICAO"_s,
                    .tabela = u"KORVA_FIN.INDICE"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_INDICE"_s,
                    .desconhecido = u"Moeda não cadastrada!"_s}},
    });
    CamposCotas->get<ui::DBRadioGroup>("DBRadioGroup2")->OnClick = [this](QObject*) { formatoApuracao(); };
    // The state is applied again when the page comes forward, so it also follows changes made to
    // the record meanwhile.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->ActivePage() == TS_Cotas) formatoApuracao();
    });

    // Budget and accounting.
    auto empenhos = [this] {
        // Built when the search is opened, not in the constructor, so it follows the mode loaded
        // by TF_Linha::FormShow. In account mode it also requires an account with the same number
        // and no children, as contaValida does at save time. ORDER BY 2 sorts by the description.
        return PesquisaCodigo(u"SELECT DISTINCT E.CODIGO_EMPENHO \"Código\", E.DESCRICAO \"Empenho\" FROM KORVA_GER.EMPENHO E\n"
                               " WHERE E.ATIVO = 1 AND UPPER(E.DESCRICAO) LIKE :wordsearch"_s +
                                  (lista_.plano_contas_unificado == 1
                                       ? u"\n   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CONTA = E.CODIGO_EMPENHO\n"
                                          "                AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0)"_s
                                       : QString()) +
                                  u"\n ORDER BY 2"_s,
                              true, 1);
    };
    auto empenho = [&](const QString& rotulo, const QString& campo, const QString& nome) {
        return CampoTela{.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Codigo, .nome = nome, .largura = 100,
                         .codigo = {.tabela = u"KORVA_GER.EMPENHO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_EMPENHO"_s,
                                    .desconhecido = u"Empenho não cadastrado!"_s, .pesquisar = empenhos}};
    };
    ui::TabSheet* orcamento = pagina(PageControl1, u"TS_Orcamento"_s, u"Orçamento"_s);
    CamposOrcamento = std::make_unique<LinhasCampos>(orcamento, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Objeto de Custo"_s, .campo = u"CODIGO_OBJETO_CUSTO"_s, .tipo = TipoCampo::Codigo, .nome = u"E_Objeto_Custo"_s,
         .largura = 100,
         .codigo = {.tabela = u"KORVA_GER.OBJETO_CUSTO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_OBJETO_CUSTO"_s,
                    .desconhecido = u"Objeto de custo não cadastrado!"_s,
                    .pesquisar = [this, &l] {
                        // The choice is narrowed when verifica_conta_contabil has found tied
                        // objects; otherwise the search runs over the whole cost object table.
                        const bool tiedOnly = lista_.plano_contas_unificado == 1 && !Q_ContaContabil.IsEmpty() &&
                                              Campo(Q_ContaContabil, "POSSUI_OBJETO_CUSTO").AsInteger() >= 1;
                        QString sql = u"SELECT O.CODIGO_OBJETO_CUSTO \"Código\", O.DESCRICAO \"Objeto de Custo\"\n"
                                       "  FROM KORVA_GER.OBJETO_CUSTO O\n WHERE UPPER(O.DESCRICAO) LIKE :wordsearch"_s;
                        if (tiedOnly) {
                            // CLAUSULA_IN holds the accounts last loaded under CHAVE 0. The
                            // commitment is written into the text as an integer converted by
                            // QString::number, not as raw field text.
                            sql += u"\n   AND O.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO\n"
                                    "         FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X JOIN KORVA_FIS.CONTA_CONTABIL C\n"
                                    "           ON C.CODIGO_CONTA_CONTABIL = X.CODIGO_CONTA_CONTABIL\n"
                                    "        WHERE X.CODIGO_CONTA_CONTABIL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)\n"
                                    "          AND C.CONTA = "_s +
                                   QString::number(Campo(l, "CODIGO_EMPENHO").AsInteger()) + u")"_s;
                        }
                        return PesquisaCodigo(sql + u"\n ORDER BY 2"_s, true, 1);
                    }}},
        empenho(u"Empenho"_s, u"CODIGO_EMPENHO"_s, u"E_Empenho"_s),
    });
    // A newly chosen commitment can bring other accounts, so the list of accounts and the state of
    // the cost object field are renewed at once, not just at save time.
    CamposOrcamento->codificado(u"E_Empenho"_s)->AoEncontrar = [this, &l](CampoCodificado&) {
        if (lista_.plano_contas_unificado == 1) verifica_conta_contabil(Valor(l, "CODIGO_EMPENHO"));
    };
    ui::TabSheet* contabilidade = pagina(PageControl1, u"TS_Contabilidade"_s, u"Contabilidade"_s);
    CamposContabilidade = std::make_unique<LinhasCampos>(contabilidade, ds, std::initializer_list<CampoTela>{
        empenho(u"Empenho a Vista"_s, u"CODIGO_EMPENHO_VISTA"_s, u"E_Empenho_Vista"_s),
        empenho(u"Empenho a Prazo"_s, u"CODIGO_EMPENHO_PRAZO"_s, u"E_Empenho_Prazo"_s),
    });
    for (auto* campos : {CamposOrcamento.get(), CamposContabilidade.get()}) campos->layout()->setRowStretch(campos->layout()->rowCount(), 1);
    CamposCotas->layout()->setRowStretch(CamposCotas->layout()->rowCount(), 1);

    // Logistics.
    ui::TabSheet* logistica = pagina(PageControl1, u"TS_Logistica"_s, u"Logística"_s);
    CamposLogistica = std::make_unique<LinhasCampos>(logistica, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Verifica Produção Durante a Expedição"_s, .campo = u"VALIDA_PRODUCAO_EXPEDICAO"_s, .tipo = TipoCampo::Marca,
         .nome = u"DBCheckBox4"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Verifica Palletização Durante a Expedição"_s, .campo = u"VALIDA_PALLETIZACAO_EXPEDICAO"_s,
         .tipo = TipoCampo::Marca, .nome = u"DBCheckBox5"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Método de Armazenagem e Distribuição"_s, .campo = u"HABILITA_PEPS"_s, .tipo = TipoCampo::Opcoes,
         .nome = u"DBRadioGroup3"_s,
         .itens = {u"Nenhum"_s, u"FIFO - First-In, First-Out ou Primeiro que Entra é o Primeiro que Sai (PEPS)"_s,
                   u"FEFO - First-Expire, First-Out ou Primeiro que Vence é o Primeiro que Sai"_s},
         .valores = {u"0"_s, u"1"_s, u"2"_s}},
        {.rotulo = u"Quantidade dias Alerta"_s, .campo = u"DIAS_ALERTA_PEPS"_s, .nome = u"DBEdit6"_s, .largura = 60, .tamanho = 4},
        {.rotulo = u"Quantidade dias Bloqueio"_s, .campo = u"DIAS_BLOQUEIO_PEPS"_s, .nome = u"DBEdit7"_s, .largura = 60, .tamanho = 4,
         .mesmaLinha = true},
        {.rotulo = u"Local Embarque"_s, .campo = u"LOCAL_EMBARQUE"_s, .tipo = TipoCampo::Opcoes, .nome = u"DBRadioGroup4"_s,
         .itens = {u"Caixaria"_s, u"Tendal"_s}, .valores = {u"1"_s, u"2"_s}, .colunas = 2},
    });
    CamposLogistica->layout()->setRowStretch(CamposLogistica->layout()->rowCount(), 1);
    for (const char* dias : {"DBEdit6", "DBEdit7"}) ui::DigitsOnly(CamposLogistica->get<ui::DBEdit>(dias));
    // true clears the day counts, because a click means a new method; FormShow passes false to
    // keep the stored ones.
    CamposLogistica->get<ui::DBRadioGroup>("DBRadioGroup3")->OnClick = [this](QObject*) { metodoArmazenagem(true); };

    FirstTabField = Campos->controle(u"DBEdit1"_s);
    resize(760, 560);
}

void TF_Linha_Detalhe::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    // One agent dialog is created with the form and reused for all agents; the sub-list handlers
    // need it from then on.
    F_Linha_Detalhe_Representante = ui::Form::Create<TF_Linha_Detalhe_Representante>(*this);
}

void TF_Linha_Detalhe::FormDestroy()
{
    TF_DetailGrid2::FormDestroy();
    if (F_Linha_Detalhe_Representante) F_Linha_Detalhe_Representante->Free();
    F_Linha_Detalhe_Representante = nullptr;
}

// Prepares the form for the line now on screen. The same form serves one line after another, so
// labels, sub-lists, indicators and enabled states are all set again here, after the base has run.
void TF_Linha_Detalhe::FormShow()
{
    db::Query& l = lista_.Q_Linha;
    Campos->controle(u"DBEdit1"_s)->setFocus(Qt::OtherFocusReason);
    TF_DetailGrid2::FormShow();
    const bool conta = lista_.plano_contas_unificado == 1;
    CamposOrcamento->rotulo(u"E_Empenho"_s)->SetCaption(conta ? u"Conta Contábil"_s : u"Empenho"_s);
    CamposContabilidade->rotulo(u"E_Empenho_Vista"_s)->SetCaption(conta ? u"Conta Contábil a Vista"_s : u"Empenho a Vista"_s);
    CamposContabilidade->rotulo(u"E_Empenho_Prazo"_s)->SetCaption(conta ? u"Conta Contábil a Prazo"_s : u"Empenho a Prazo"_s);
    // A new line has no commitment to look up yet. For an existing one, the call also puts the
    // record in edit mode.
    if (l.State() != db::DataSetState::Insert && conta) verifica_conta_contabil(Valor(l, "CODIGO_EMPENHO"));
    // SEQUENCIAL_LINHA is a plain parameter that does not follow the line by itself, so each
    // sub-list is closed, given the key and opened again.
    for (db::Query* q : {&Q_Linha_Representante, &Q_Linha_Cidade, &Q_Linha_Cliente}) {
        q->Close();
        q->ParamByName(u"SEQUENCIAL_LINHA"_s).SetValue(Valor(l, "SEQUENCIAL_LINHA"));
        q->Open();
    }
    todas();
    // The boarding place applies to companies whose line of business is FRIG; for others the field
    // keeps its value and is just not shown.
    const bool frigorifico = RamoAtividadeEmpresa(EmpresaAtual().toDouble()) == u"FRIG"_s;
    CamposLogistica->controle(u"DBRadioGroup4"_s)->setVisible(frigorifico);
    // VALIDA_PRODUCAO_EXPEDICAO goes into the insert and not into the update, so it accepts
    // changes just while the line is new.
    CamposLogistica->get<ui::DBCheckBox>("DBCheckBox4")->SetReadOnly(l.State() != db::DataSetState::Insert);
    CamposLogistica->controle(u"DBCheckBox4"_s)->setEnabled(l.State() == db::DataSetState::Insert);
    formatoApuracao();
    metodoArmazenagem(false);
}

void TF_Linha_Detalhe::FormActivate()
{
    TF_DetailGrid2::FormActivate();
    PageControl1->SetActivePage(TS_Agentes);
}

// Loads the accounts of a commitment and adjusts the cost object to them. Beyond Q_ContaContabil
// it leaves three traces: the account list under CHAVE 0, the line in edit mode, and an emptied
// cost object when no cost centre is involved. FormShow, the commitment field and antesDeGravar
// call it, each in account mode.
void TF_Linha_Detalhe::verifica_conta_contabil(const QVariant& empenho)
{
    db::Query& l = lista_.Q_Linha;
    Q_ContaContabil.Close();
    Q_ContaContabil.ParamByName(u"CODIGO_EMPENHO"_s).SetAsString(framework::Vazio(empenho) ? QString() : empenho.toString());
    Q_ContaContabil.Open();
    // The old list has to go first, or accounts of the previous commitment would still count as
    // allowed.
    LimpaClausulaIn(0);
    for (Q_ContaContabil.First(); !Q_ContaContabil.Eof(); Q_ContaContabil.Next())
        GravaClausulaIn(0, Campo(Q_ContaContabil, "CODIGO_CONTA_CONTABIL").AsFloat());
    // The loop leaves the cursor at the end; readers of the totals need it on a row.
    Q_ContaContabil.First();
    if (!Editando(l)) l.Edit();
    // A total over all accounts again, so one account with a cost centre is enough. No account at
    // all counts as no cost centre.
    const bool centro = !Q_ContaContabil.IsEmpty() && Campo(Q_ContaContabil, "POSSUI_CENTRO_CUSTO").AsInteger() != 0;
    CampoCodificado* objeto = CamposOrcamento->codificado(u"E_Objeto_Custo"_s);
    if (!centro) {
        Campo(l, "CODIGO_OBJETO_CUSTO").Clear();
        Campo(l, "OBJETO_CUSTO").Clear();
    }
    objeto->Botao->setEnabled(centro);
    objeto->Edit->SetReadOnly(!centro);
    ui::SetColor(objeto->Edit, centro ? ui::clWindow() : ui::clMenu());
}

// Enables the field that belongs to the quota format and empties the other two. With "P", the
// weight unit is open, and the quantity unit and the currency are disabled and cleared. A format
// that matches no row disables all three.
void TF_Linha_Detalhe::formatoApuracao()
{
    db::Query& l = lista_.Q_Linha;
    if (!l.Active()) return;
    const QString formato = Campo(l, "FORMA_APURACAO_COTA").AsString();
    struct Tipo {
        const char* formato;
        const char* controle;
        const char* campo;
        const char* descricao;
    } tipos[] = {
        {"Q", "E_Unidade_Quantidade", "CODIGO_UNIDADE_QUANTIDADE", "DESCRICAO_UNIDADE_QUANTIDADE"},
        {"P", "E_Unidade_Peso", "CODIGO_UNIDADE_PESO", "DESCRICAO_UNIDADE_PESO"},
        {"F", "E_Moeda", "CODIGO_MOEDA_FINANCEIRO", "DESCRICAO_MOEDA"},
    };
    for (const Tipo& t : tipos) {
        const bool sim = formato == QLatin1String(t.formato);
        CampoCodificado* c = CamposCotas->codificado(QString::fromLatin1(t.controle));
        Habilita(c->Edit, sim);
        c->Botao->setEnabled(sim);
        // Clearing happens just in edit or insert state, and just for a field that holds
        // something, so showing a record does not alter it.
        if (!sim && Editando(l) && (!Campo(l, t.campo).IsNull() || !Campo(l, t.descricao).IsNull())) {
            Campo(l, t.campo).Clear();
            Campo(l, t.descricao).Clear();
        }
    }
}

// The day limits apply to methods 1 (FIFO) and 2 (FEFO); with 0, or no method, both edits are
// read-only and grey.
void TF_Linha_Detalhe::metodoArmazenagem(bool limpa)
{
    db::Query& l = lista_.Q_Linha;
    if (!l.Active()) return;
    const qint64 metodo = Campo(l, "HABILITA_PEPS").AsInteger();
    const bool dias = metodo == 1 || metodo == 2;
    for (const char* nome : {"DBEdit6", "DBEdit7"}) {
        auto* e = CamposLogistica->get<ui::DBEdit>(nome);
        e->SetReadOnly(!dias);
        ui::SetColor(e, dias ? ui::clWindow() : QColor(240, 240, 240));
    }
    // With limpa the counts go whatever the new method is: changing from FIFO with 10 days to FEFO
    // starts blank too.
    if (limpa && Editando(l)) {
        Campo(l, "DIAS_ALERTA_PEPS").Clear();
        Campo(l, "DIAS_BLOQUEIO_PEPS").Clear();
    }
}

// No rows means no restriction: a line without cities is for all cities, and the same goes for
// customers. A closed query leaves the box unticked, since nothing is known about its rows.
void TF_Linha_Detalhe::todas()
{
    CB_TodasCidades->setChecked(Q_Linha_Cidade.Active() && Q_Linha_Cidade.IsEmpty());
    CB_TodosClientes->setChecked(Q_Linha_Cliente.Active() && Q_Linha_Cliente.IsEmpty());
}

// Makes sure the line exists in the database before rows refer to it. With sempre false, an
// existing line is left unsaved and its edits stay pending; a new one is saved and put back into
// edit mode. The result is true on each path, so a failure can reach the caller just as an
// exception.
bool TF_Linha_Detalhe::gravaLinha(bool sempre)
{
    db::Query& l = lista_.Q_Linha;
    if (!sempre && l.State() != db::DataSetState::Insert) return true;
    Grava();
    Altera();
    // The sub-lists are pointed at the key just saved, but not reopened here; adiciona reopens its
    // own.
    for (db::Query* q : {&Q_Linha_Representante, &Q_Linha_Cidade, &Q_Linha_Cliente})
        q->ParamByName(u"SEQUENCIAL_LINHA"_s).SetValue(Valor(l, "SEQUENCIAL_LINHA"));
    return true;
}

void TF_Linha_Detalhe::adiciona(db::Query& lista, const QString& pesquisa,
                                const std::function<void(DataSet&, const QVariant&)>& preenche)
{
    // The line comes first, since the new row refers to its key; it stays saved even if the search
    // is then cancelled.
    gravaLinha(false);
    const QVariant codigo = PesquisaCodigo2(pesquisa, 2, 1, 1);
    if (framework::Vazio(codigo)) return;
    if (!lista.Active()) lista.Open();
    lista.Append();
    Campo(lista, "SEQUENCIAL_LINHA").SetValue(Valor(lista_.Q_Linha, "SEQUENCIAL_LINHA"));
    preenche(lista, codigo);
    // A failed write must not leave a half-entered row: if the query is still in insert state it
    // is cancelled, and the error goes on to the caller.
    try {
        lista.Post();
        ExecutaEmTransacao(lista.database(), [&lista] { AplicaPendentes(lista); });
    } catch (...) {
        if (Editando(lista)) lista.Cancel();
        throw;
    }
    // The inserted row has no joined values such as the name or UF; reading again brings them,
    // along with the right order.
    lista.Close();
    lista.Open();
    todas();
}

// ---- the agent dialog ------------------------------------------------------------------------------------

TF_Linha_Detalhe_Representante::TF_Linha_Detalhe_Representante(TF_Linha_Detalhe& linha)
    : TF_DetailGrid2(&linha), linha_(linha)
{
    setObjectName(u"F_Linha_Detalhe_Representante"_s);
    SetCaption(u"Detalhe Linha Agente de Vendas"_s);
    db::Query& q = linha.Q_Linha_Representante;
    // The search offers agents with at least one 'D' entry in the block history and shows the
    // latest of those dates. That does not rule out a later block, so saiAgente checks the code
    // again when the field is left.
    Campos = std::make_unique<LinhasCampos>(Client(), &linha.DS_Linha_Representante, std::initializer_list<CampoTela>{
        {.rotulo = u"Agente de Vendas"_s, .campo = u"CODIGO_REPRESENTANTE"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s,
         .largura = 80,
         .codigo = {.pesquisa = u"SELECT R.RAZAO_SOCIAL \"Razão Social\", R.CODIGO_REPRESENTANTE \"Código\",\n"
                                 "       TO_CHAR(MAX(H.DATA), 'DD/MM/YYYY') \"Data Desbloqueio\"\n"
                                 "  FROM KORVA_FIN.REPRESENTANTE R\n"
                                 "  JOIN KORVA_FIN.HIST_BLOQUEIO_REPRESENTANTE H ON H.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
                                 " WHERE H.TIPO = 'D' AND UPPER(R.RAZAO_SOCIAL) LIKE :wordsearch\n"
                                 " GROUP BY R.RAZAO_SOCIAL, R.CODIGO_REPRESENTANTE\n"
                                 " ORDER BY 1"_s,
                    .aoSair = [this](CampoCodificado&) { saiAgente(); }}},
        {.rotulo = u"Desconto"_s, .campo = u"DESCONTO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit2"_s, .largura = 90,
         .sufixo = u"%"_s},
        {.rotulo = u"Acréscimo"_s, .campo = u"ACRESCIMO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit3"_s, .largura = 90,
         .sufixo = u"%"_s},
    });
    ClientLayout()->addLayout(Campos->layout());
    CB_Principal = new ui::CheckBox(u"Principal"_s, Client());
    CB_Principal->setObjectName(u"CB_Principal"_s);
    ClientLayout()->addWidget(CB_Principal);
    ClientLayout()->addStretch(1);
    Agente = Campos->codificado(u"DBEdit1"_s);
    // CB_Principal is not bound to the field, so its clicks are carried over here. Unticked is
    // stored as null, which the list's DECODE shows as Não.
    CB_Principal->OnClick = [this, &q](QObject*) {
        if (!Editando(q)) q.Edit();
        if (CB_Principal->Checked()) Campo(q, "PRINCIPAL").SetAsInteger(1);
        else Campo(q, "PRINCIPAL").Clear();
    };
    FirstTabField = Agente->Edit;
    resize(520, 200);
}

void TF_Linha_Detalhe_Representante::FormShow()
{
    Agente->Edit->setFocus(Qt::OtherFocusReason);
    TF_DetailGrid2::FormShow();
    CB_Principal->SetChecked(Campo(linha_.Q_Linha_Representante, "PRINCIPAL").AsInteger() == 1);
    Agente->Descricao->SetCaption(Campo(linha_.Q_Linha_Representante, "RAZAO_SOCIAL").AsString());
}

void TF_Linha_Detalhe_Representante::saiAgente()
{
    db::Query& q = linha_.Q_Linha_Representante;
    const QString codigo = Campo(q, "CODIGO_REPRESENTANTE").AsString();
    if (codigo.trimmed().isEmpty()) {
        Agente->Descricao->clear();
        return;
    }
    db::Query agente;
    // One row per history type with its latest date, newest first, so the first row tells the
    // current state. With a 'B' on day 3 and a 'D' on day 5, 'D' comes first and the agent is
    // accepted. An agent without history gives one row with a null type and is accepted as well.
    agente.SQL().SetText(u"SELECT R.RAZAO_SOCIAL, H.TIPO\n"
                          "  FROM KORVA_FIN.REPRESENTANTE R\n"
                          "  LEFT JOIN (SELECT CODIGO_REPRESENTANTE, TIPO, MAX(DATA) DATA FROM KORVA_FIN.HIST_BLOQUEIO_REPRESENTANTE\n"
                          "              GROUP BY CODIGO_REPRESENTANTE, TIPO) H ON H.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
                          " WHERE R.CODIGO_REPRESENTANTE = CAST(:CODIGO AS bigint)\n"
                          " ORDER BY H.DATA DESC NULLS LAST"_s);
    agente.ParamByName(u"CODIGO"_s).SetAsString(codigo);
    agente.Open();
    if (agente.IsEmpty()) {
        Agente->Descricao->clear();
        Campo(q, "RAZAO_SOCIAL").Clear();
        return;
    }
    // The code is removed as well as the name, so a blocked agent does not stay in the record;
    // Abort then ends the handling of the exit.
    if (Campo(agente, "TIPO").AsString() == u"B"_s) {
        ui::Dialogs::MessageDlg(u"Representante Bloqueado!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        Campo(q, "CODIGO_REPRESENTANTE").Clear();
        Campo(q, "RAZAO_SOCIAL").Clear();
        Agente->Descricao->clear();
        Agente->Edit->setFocus(Qt::OtherFocusReason);
        throw platform::Abort();
    }
    // The name goes into the row too, so the grid shows it before the query is read again.
    Campo(q, "RAZAO_SOCIAL").SetValue(Valor(agente, "RAZAO_SOCIAL"));
    Agente->Descricao->SetCaption(Campo(agente, "RAZAO_SOCIAL").AsString());
}

// Reopens the sub-list so that the values computed by the select, such as TIPO and
// AGENTE_PRINCIPAL, match the saved row. It is skipped when closing was refused, when the row is
// still being edited, or when cached changes are pending, which reopening would lose.
void TF_Linha_Detalhe_Representante::FormClose(ui::CloseAction& action)
{
    TF_DetailGrid2::FormClose(action);
    db::Query& q = linha_.Q_Linha_Representante;
    if (action != ui::CloseAction::None && !Editando(q) && !q.UpdatesPending()) {
        q.Close();
        q.Open();
    }
}

} // namespace korva::materials
