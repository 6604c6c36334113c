/*
 * Builds and runs the entry form for one ICMS rule, editing the row held by the group form's
 * query. Field changes, ticks and the showing of the form lead to one pass that gathers the rule's
 * state, asks the rule functions what applies, and then enables, hides, clears or zeroes fields
 * and pages to match. Saving goes through a separate check that gets its database lookups as
 * callbacks and aborts the post when it refuses. Taxes, excluded products and benefits are child
 * lists filtered by the rule's key, so a new rule is saved before a child is added. The retention
 * account's last cost object decision is kept in members shared by the account check, the cost
 * object search and the enabling pass.
 */
#include "fiscal/GrupoIcmsItem.h"

#include "fiscal/GrupoIcmsBeneficio.h"
#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DotAsComma.h"
#include "platform/ui/PageStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::fiscal {

using namespace framework;
using db::DataSet;

namespace {

// Each caller gets its own query on the shared connection and owns it. A lookup made inside a
// dataset event therefore cannot disturb a cursor that another lookup still has open.
std::unique_ptr<db::Query> consulta(const QString& sql)
{
    auto q = std::make_unique<db::Query>(u"Data_Base"_s);
    q->SQL().SetText(sql);
    return q;
}

// One search list serves the three CST fields built by cst(): the rule's own, the Simples Nacional
// one and the final consumer's. ORDER BY 2 sorts on the second column, the code.
const QString kCsts = u"SELECT DESCRICAO \"Descrição\", CODIGO_SITUACAO_TRIBUTARIA \"Situação Tributária\"\n"
                       "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA ORDER BY 2"_s;

// Reads what a CST implies for the rest of the rule. A blank code returns before any query, and a
// code missing from the table returns the same defaults. Callers tell a real row from these two
// cases by existe, which is set to true just after a row is found.
SituacaoCst situacao(const QString& cst)
{
    SituacaoCst s;
    if (cst.trimmed().isEmpty()) return s;
    auto q = consulta(u"SELECT CODIGO_TIPO_REDUCAO, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO\n"
                      "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CST"_s);
    q->ParamByName(u"CST"_s).SetAsString(cst.trimmed());
    q->Open();
    if (q->IsEmpty()) return s;
    s.existe = true;
    // A null reduction type becomes -1, so that the rule functions can tell "no type given" from a
    // stored type 0.
    s.tipoReducao = Campo(*q, "CODIGO_TIPO_REDUCAO").IsNull() ? -1 : Campo(*q, "CODIGO_TIPO_REDUCAO").AsInteger();
    s.substituicao = Campo(*q, "SUBSTITUICAO_TRIBUTARIA").AsInteger();
    s.tipoTributacao = Valor(*q, "CODIGO_TIPO_TRIBUTACAO");
    s.diferimento = Campo(*q, "DIFERIMENTO").AsInteger();
    return s;
}

// The rule's account as the account query answers it for the current company.
ContaRetencao contaRetencao(double conta)
{
    ContaRetencao c;
    // The count says how many cost objects the account is linked to, and the HAVING clause yields
    // a code only for exactly one link. With one link the row brings count 1 and that code; with
    // three it brings count 3 and a null code, leaving the choice to the user. An account matches
    // when it belongs to the current company or to a company that has the current one as a branch.
    auto q = consulta(u"SELECT /*PRG# 5998*/ C.CONTA, C.POSSUI_CENTRO_CUSTO, C.CODIGO_CONTA_CONTABIL,\n"
                      "       (SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O\n"
                      "         WHERE O.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,\n"
                      "       (SELECT MIN(O.CODIGO_OBJETO_CUSTO) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O\n"
                      "         WHERE O.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL\n"
                      "        HAVING COUNT(*) = 1) CODIGO_OBJETO_CUSTO\n"
                      "  FROM KORVA_FIS.CONTA_CONTABIL C\n"
                      " WHERE C.CONTA = :CONTA\n"
                      "   AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                      "        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F\n"
                      "                                 WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"_s);
    q->ParamByName(u"CONTA"_s).SetAsFloat(conta);
    q->ParamByName(u"CODIGO_EMPRESA"_s).SetAsFloat(EmpresaAtual().toDouble());
    q->Open();
    if (q->IsEmpty()) return c;
    c.encontrada = true;
    c.possuiCentroCusto = Campo(*q, "POSSUI_CENTRO_CUSTO").AsInteger();
    c.possuiObjetoCusto = Campo(*q, "POSSUI_OBJETO_CUSTO").AsInteger();
    c.codigoObjetoCusto = Valor(*q, "CODIGO_OBJETO_CUSTO");
    c.codigoContaContabil = Valor(*q, "CODIGO_CONTA_CONTABIL");
    // The name is looked up just for the single linked object. With no link or several the code is
    // null and there is nothing to name.
    if (!c.codigoObjetoCusto.isNull())
        c.descricaoObjeto = RetornaCampo(u"KORVA_GER.OBJETO_CUSTO"_s, u"DESCRICAO"_s, u"CODIGO_OBJETO_CUSTO"_s, {},
                                         c.codigoObjetoCusto).toString();
    return c;
}

// Shared by the supplier searches of the retention and FUNDERSUL payables. The code is the first
// column here, while the account list has it second, and the search calls pass 1 here and 2 there.
// Keep the column order and those calls in step.
const QString kFornecedores =
    u"SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Nome do Fornecedor\" FROM KORVA_MAT.FORNECEDOR"_s;

// Packs the database lookups that VerificaRegra needs, so the checks can ask their questions
// without running SQL themselves. The callbacks capture nothing and open a new query per question,
// so they hold no state of the form.
ConsultasRegra consultas()
{
    ConsultasRegra c;
    c.categoriaAtiva = [](double categoria) { return CategoriaPedidoAtiva(categoria); };
    // Turns the species code typed on the form into its sequential key, which is what the
    // retention stores in ESPECIE_RETENCAO.
    c.especie = [](const QString& codigo) {
        return RetornaCampo(u"KORVA_FIN.ESPECIE_TITULO"_s, u"SEQUENCIAL_ESPECIE_TITULO"_s, u"CODIGO_ESPECIE"_s, {}, codigo);
    };
    c.contaRetencao = contaRetencao;
    // A cost object passes when it is active and also linked to the given account. An active
    // object linked to other accounts alone returns no row and is refused.
    c.objetoCustoPermitido = [](const QVariant& conta, const QVariant& objeto) {
        auto q = consulta(u"SELECT /*PRG# 4049*/ 1 FROM KORVA_GER.OBJETO_CUSTO O\n"
                          "  JOIN KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO C ON C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
                          " WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO = :OBJETO AND C.CODIGO_CONTA_CONTABIL = :CONTA"_s);
        q->ParamByName(u"OBJETO"_s).SetValue(objeto);
        q->ParamByName(u"CONTA"_s).SetValue(conta);
        q->Open();
        return !q->IsEmpty();
    };
    // Stricter than contaRetencao: the account must also be active, visible to finance and without
    // child accounts. An account that contaRetencao finds can therefore still fail here, for
    // example a parent account that merely groups others.
    c.contaValida = [](double conta) {
        auto q = consulta(u"SELECT /*PRG# 4049*/ 1 FROM KORVA_FIS.CONTA_CONTABIL C\n"
                          " WHERE C.ATIVA = 1 AND C.VISIVEL_FINANCEIRO = 1 AND C.CONTA = :CONTA\n"
                          "   AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0\n"
                          "   AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN\n"
                          "        (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))"_s);
        q->ParamByName(u"CONTA"_s).SetAsFloat(conta);
        q->ParamByName(u"EMPRESA"_s).SetAsFloat(EmpresaAtual().toDouble());
        q->Open();
        return !q->IsEmpty();
    };
    // Looks for another rule of the same group with the same category and destination. The rule's
    // own key is excluded, so that saving an existing rule again does not report itself as the
    // duplicate. In SQL a null category equals nothing, so a rule without one finds no duplicate
    // here.
    c.regraExiste = [](const QVariant& grupo, const QVariant& categoria, const QString& destino, const QVariant& chave) {
        auto q = consulta(u"SELECT 1 FROM KORVA_VEN.ITEM_GRUPO_ICMS\n"
                          " WHERE SEQUENCIAL_GRUPO_ICMS = :GRUPO AND SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA\n"
                          "   AND DESTINO = :DESTINO AND SEQUENCIAL_ITEM_GRUPO_ICMS <> :CHAVE"_s);
        q->ParamByName(u"GRUPO"_s).SetValue(grupo);
        q->ParamByName(u"CATEGORIA"_s).SetValue(categoria);
        q->ParamByName(u"DESTINO"_s).SetAsString(destino);
        q->ParamByName(u"CHAVE"_s).SetValue(chave);
        q->Open();
        return !q->IsEmpty();
    };
    return c;
}

// The rule's presumed credit with the retention of `retencao`, computed by the database.
QVariant presumido(DataSet& q, const char* retencao)
{
    // The column name given in retencao selects which retention goes into the calculation, so the
    // general and the Simples Nacional retention share this call. The rate and the reduction come
    // from ALIQUOTA and REDUCAO in both cases. The result is returned as the database gives it;
    // callers replace a negative one with 0.
    auto c = consulta(u"SELECT PKG_GRUPO_ICMS.CALCULA_PRESUMIDO(:A, :R, :T) P FROM DUAL"_s);
    c->ParamByName(u"A"_s).SetValue(Valor(q, "ALIQUOTA"));
    c->ParamByName(u"R"_s).SetValue(Valor(q, "REDUCAO"));
    c->ParamByName(u"T"_s).SetValue(Valor(q, retencao));
    c->Open();
    return Valor(*c, "P");
}

// Describes a percentage field. The control takes the column's name, so a later lookup such as
// controle("REDUCAO") finds it by column. Renaming a column here means changing those lookups too.
CampoTela valor(const char16_t* rotulo, const char* campo, bool mesmaLinha = false, int largura = 90)
{
    return {.rotulo = QString::fromUtf16(rotulo), .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Valor,
            .nome = QString::fromLatin1(campo), .largura = largura, .mesmaLinha = mesmaLinha, .sufixo = u"%"_s, .direita = true};
}

// Describes a tick box that stores 1 when ticked and 0 when not, which is why the code tests these
// columns with AsInteger() == 1. As in valor, the control is named after its column.
CampoTela marca(const char16_t* rotulo, const char* campo, bool mesmaLinha = false)
{
    return {.rotulo = QString::fromUtf16(rotulo), .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Marca,
            .nome = QString::fromLatin1(campo), .mesmaLinha = mesmaLinha, .valores = {u"1"_s, u"0"_s}};
}

// Describes a CST field of up to three characters with its search and its description label. The
// control name is passed separately from the column, because the handlers find these fields by
// names such as DBEdit3.
CampoTela cst(const char* campo, const char* descricao, const char* nome)
{
    return {.rotulo = u"Situação Tributária"_s, .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Codigo,
            .nome = QString::fromLatin1(nome), .largura = 60, .tamanho = 3,
            .codigo = {.pesquisa = kCsts, .tabela = u"KORVA_FIS.SITUACAO_TRIBUTARIA"_s, .descricao = u"DESCRICAO"_s,
                       .chave = u"CODIGO_SITUACAO_TRIBUTARIA"_s, .desconhecido = kMensagemCstNaoEncontrada,
                       .porPalavra = false, .nomeDescricao = QString::fromLatin1(descricao)}};
}

} // namespace

// Offers the accounts a payable may use: active, visible to finance, without children, and of the
// session's company or of the company it is a branch of. These are the conditions contaValida
// applies on saving, so a change to one belongs in the other as well.
const QString kContasRetencao =
    u"SELECT C.DESCRICAO \"Descrição\", C.CONTA \"Conta\" FROM KORVA_FIS.CONTA_CONTABIL C\n"
     " WHERE C.ATIVA = 1 AND C.VISIVEL_FINANCEIRO = 1\n"
     "   AND (C.CODIGO_EMPRESA = PKG_KORVA.GET_EMPRESA() OR C.CODIGO_EMPRESA IN\n"
     "        (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = PKG_KORVA.GET_EMPRESA()))\n"
     "   AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0"_s;
// Limits the search to the companies listed in EMPRESAS_PERMITIDAS. ORDER BY 2 sorts by company
// name.
const QString kEmpresas = u"SELECT /*PRG #4434*/ CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\"\n"
                           "  FROM KORVA_FIS.EMPRESA\n"
                           " WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS) ORDER BY 2"_s;

// Finds an account by its number for display and for the refusal on leaving the field. A blank or
// non-numeric value returns the default result without a query, and so does an unknown number. The
// caller distinguishes these from a found account by existe.
ContaFinanceiroRegra ContaRetencaoPorNumero(const QVariant& conta)
{
    ContaFinanceiroRegra a;
    bool ok = false;
    const double numero = conta.toString().trimmed().toDouble(&ok);
    if (Vazio(conta) || !ok) return a;
    db::Query q(u"Data_Base"_s);
    // The same number may exist in the company and in its parent, and one row is read. The
    // descending order puts the usable one first: of the rows (active 1, finance 0), (0, 1) and
    // (1, 1), the last is taken. Without the order a disabled twin could hide a valid account.
    q.SQL().SetText(u"SELECT DESCRICAO, ATIVA, VISIVEL_FINANCEIRO FROM KORVA_FIS.CONTA_CONTABIL\n"
                     " WHERE CONTA = :CONTA AND (CODIGO_EMPRESA = PKG_KORVA.GET_EMPRESA() OR CODIGO_EMPRESA IN\n"
                     "       (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = PKG_KORVA.GET_EMPRESA()))\n"
                     " ORDER BY ATIVA DESC, VISIVEL_FINANCEIRO DESC"_s);
    q.ParamByName(u"CONTA"_s).SetAsFloat(numero);
    q.Open();
    if (q.IsEmpty()) return a;
    return {true, static_cast<int>(Campo(q, "ATIVA").AsInteger()), static_cast<int>(Campo(q, "VISIVEL_FINANCEIRO").AsInteger()),
            Campo(q, "DESCRICAO").AsString()};
}

// Completes a coded field that has its own search button. The description label is named by
// prefixing the field's name, so DBEdit12 gets lbl_DBEdit12. The settings are taken by value,
// changed here and then moved into the result, so the caller's copy is not touched.
CampoTela referencia(const char16_t* rotulo, const char* campo, const char* nome, const char* botao, Codificacao c, Caixa caixa,
                     int largura)
{
    c.porPalavra = false;
    c.nomeBotao = QString::fromLatin1(botao);
    c.nomeDescricao = u"lbl_"_s + QString::fromLatin1(nome);
    return {.rotulo = QString::fromUtf16(rotulo), .campo = QString::fromLatin1(campo), .tipo = TipoCampo::Codigo,
            .nome = QString::fromLatin1(nome), .largura = largura, .caixa = caixa, .codigo = std::move(c)};
}

// Makes the lookup reachable from other units, since contaRetencao sits in an unnamed namespace
// and cannot be linked to from outside.
ContaRetencao LeContaRetencao(double conta) { return contaRetencao(conta); }

// The fields are bound to the group's data source, so this form has no copy of the rule: what is
// typed goes into the group's current row. The child lists, in contrast, have queries and data
// sources of their own, bound together in the initializer list.
TF_Grupo_Icms_Item::TF_Grupo_Icms_Item(TF_Grupo_Icms_Detalhe& grupo)
    : TF_DetailGrid2(&grupo), Grupo(grupo), Q_Item_Grupo_Icms(grupo.Q_Item_Grupo_Icms), Q_Imposto(u"Data_Base"_s),
      Q_ItemProdutosPauta(u"Data_Base"_s), Qr_BeneficioFiscal(u"Data_Base"_s), DS_Imposto(&Q_Imposto),
      DS_ItemProdutosPauta(&Q_ItemProdutosPauta), DS_BeneficioFiscal(&Qr_BeneficioFiscal), Q_DiefCom(u"Data_Base"_s),
      Q_DiefSem(u"Data_Base"_s), DS_DiefCom(&Q_DiefCom), DS_DiefSem(&Q_DiefSem)
{
    setObjectName(u"F_Grupo_Icms_Item"_s);
    SetCaption(u"Item Grupo Icms "_s);
    db::DataSource* ds = &grupo.DS_Item_Grupo_Icms;
    // The names DBEdit1 to DBEdit4 do not follow the screen order, yet the description table
    // below, FormShow and AplicaHabilitacao look the fields up by them. A field can be moved
    // freely, but a renamed one breaks those lookups.
    Cabecalho = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Natureza Operação"_s, .campo = u"CODIGO_NATUREZA_OPERACAO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s,
         .largura = 70,
         .codigo = {.pesquisa = u"SELECT NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Natureza Operação\"\n"
                                 "  FROM KORVA_MAT.NATUREZA_OPERACAO ORDER BY 2"_s,
                    .tabela = u"KORVA_MAT.NATUREZA_OPERACAO"_s, .descricao = u"NOME"_s, .chave = u"CODIGO_NATUREZA_OPERACAO"_s,
                    .porPalavra = false, .nomeBotao = u"B_Pesquisa"_s, .nomeDescricao = u"lbl_Nome"_s}},
        {.rotulo = u"Destino"_s, .campo = u"DESTINO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit4"_s, .largura = 60,
         .tamanho = 3, .caixa = Caixa::Maiusculas,
         .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descrição\", UPPER(TRIM(CODIGO_REGIAO_UF)) \"Região UF\"\n"
                                 "  FROM KORVA_FIS.REGIAO_UF ORDER BY 2"_s,
                    .tabela = u"KORVA_FIS.REGIAO_UF"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_REGIAO_UF"_s,
                    .porPalavra = false, .nomeBotao = u"b_destino"_s, .nomeDescricao = u"lbl_DescricaoDestino"_s}},
        {.rotulo = u"Categoria Pedido"_s, .campo = u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, .tipo = TipoCampo::Codigo,
         .nome = u"DBEdit1"_s, .largura = 60,
         .codigo = {.pesquisa = u"SELECT DESCRICAO \"Descrição\", SEQUENCIAL_CATEGORIA_PEDIDO \"Categoria Pedido\"\n"
                                 "  FROM KORVA_VEN.CATEGORIA_PEDIDO WHERE ATIVA = 1 ORDER BY 2"_s,
                    .tabela = u"KORVA_VEN.CATEGORIA_PEDIDO"_s, .descricao = u"DESCRICAO"_s,
                    .chave = u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, .porPalavra = false, .nomeBotao = u"b_categoria"_s,
                    .nomeDescricao = u"lbl_DescricaoCategoria"_s}},
        cst("CODIGO_SITUACAO_TRIBUTARIA", "lbl_DescricaoSituacao", "DBEdit3"),
        valor(u"Alíquota", "ALIQUOTA"),
        {.rotulo = u"Inciso"_s, .campo = u"IVA_INCISO"_s, .nome = u"DBEdit_Inciso"_s, .largura = 160, .tamanho = 100,
         .mesmaLinha = true},
        valor(u"Desconto Suframa", "DESCONTO_SUFRAMA"),
        {.rotulo = u"Observação"_s, .campo = u"OBSERVACAO"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemo1"_s, .tamanho = 4000},
        marca(u"Gera Comissão", "GERA_COMISSAO"),
        marca(u"Gera Contas a Receber", "GERA_CONTAS_RECEBER", true),
        marca(u"Gera Saida do Estoque", "GERA_SAIDA_ESTOQUE", true),
    });
    ClientLayout()->addLayout(Cabecalho->layout());
    Panel_Suframa = Cabecalho->controle(u"DESCONTO_SUFRAMA"_s);
    // The identifying fields keep their descriptions in the view's columns; the CST and the destination drive the pages.
    const struct { const char* edit; const char* coluna; } descricoes[] = {
        {"DBEdit2", "NOME"}, {"DBEdit4", "DESCRICAO_DESTINO"}, {"DBEdit1", "DESCRICAO_CATEGORIA"},
        {"DBEdit3", "DESCRICAO_SITUACAO_TRIBUTARIA"}};
    // Installs the handlers that copy a found name into the row and then recompute what is
    // enabled. The handlers touch the pages, which do not exist yet; that works because they run
    // on user or refresh events, after the constructor has created them.
    for (const auto& d : descricoes)
        ligaDescricao(Cabecalho->codificado(QString::fromLatin1(d.edit)), QString::fromLatin1(d.coluna));
    // The loops below walk the pages and their field sets, so they need this call to have filled
    // PageControl1 and the Campos members first.
    criaPaginas();
    // Under the rule's header the pages scroll on a screen too low for the
    // tallest (Simples Nacional): the form fits a 1366 x 728 area with its frame.
    for (int i = 0; i < PageControl1->count(); ++i) PageControl1->ScrollContents(static_cast<ui::TabSheet*>(PageControl1->widget(i)));
    // Gives the currency fields of the header and the pages the same decimal key handling. A new
    // field set has to be added to this list, and to the one in controleDoCampo, to be treated
    // like the others.
    for (const auto* c : {Cabecalho.get(), CamposGeral.get(), CamposSt.get(), CamposStAntecipado.get(), CamposDifal.get(),
                          CamposSimples.get(), CamposConsumidor.get(), CamposCredito.get(), CamposFundersul.get()})
        for (QWidget* w : c->ordem())
            if (qobject_cast<ui::DBCurrencyEdit*>(w)) ui::DotAsComma(w);
    FirstTabField = Cabecalho->controle(u"DBEdit4"_s);
    // Wide enough for the pages' tabs at a 1366-pixel screen.
    resize(1240, 640);
}

namespace {
// The notes under the Simples Nacional and final-consumer values: the page's values rule those clients.
void notas(QWidget* pagina, const char* nome)
{
    const QString textos[] = {u"* Ao marcar essa opção, para Simples Nacional, será usada a configuração dessa aba"_s,
                              u"** Os Parâmetros de Substituição Tributária deverão ser configurados com base na"_s,
                              u" Situação Tributária informada nesta aba"_s};
    // The counter makes the label names unique: with "lbl_NotaSimples" the three lines become
    // lbl_NotaSimples1 to lbl_NotaSimples3. The labels go to the end of the page's layout, so the
    // call has to follow the one that adds the page's fields.
    int n = 0;
    for (const QString& t : textos) {
        auto* l = new ui::Label(t, pagina);
        l->setObjectName(QString::fromLatin1(nome) + QString::number(++n));
        static_cast<QVBoxLayout*>(pagina->layout())->addWidget(l);
    }
}
} // namespace

// Creates the pages in tab order, then their fields, queries and handlers. The page change handler
// is attached last, and the list queries are prepared here but opened later by AbreListas, once a
// rule is current.
void TF_Grupo_Icms_Item::criaPaginas()
{
    db::DataSource* ds = &Grupo.DS_Item_Grupo_Icms;
    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(PageControl1, 1);
    // Gives the new page a vertical layout at once. The code below casts page->layout() to
    // QVBoxLayout without testing it, so a page made any other way would break those casts.
    auto pagina = [this](const char* nome, const char16_t* titulo) {
        auto* p = PageControl1->AddSheet(QString::fromLatin1(nome), QString::fromUtf16(titulo));
        new QVBoxLayout(p);
        return p;
    };
    TS_Geral = pagina("TS_Geral", u"Geral");
    TS_Impostos = pagina("TS_Impostos", u"Impostos Agregados");
    TS_Pauta = pagina("TS_Pauta", u"Produtos que não incide sobre a Pauta");
    TS_CreditoPresumido = pagina("TS_CreditoPresumido", u"Crédito Presumido (MS)");
    // Never offered: its values are defaulted and checked, and its account followed, from the rule alone.
    PageControl1->SetTabVisible(TS_CreditoPresumido, false);
    TS_Beneficio = pagina("TS_Beneficio", u"Benefício Fiscal");
    TS_STAntecipado = pagina("TS_STAntecipado", u"Substituição Tributária Antecipada ");
    TS_Difal = pagina("TS_Difal", u"DIFAL");
    TS_SimplesNacional = pagina("TS_SimplesNacional", u"Simples Nacional");
    TS_ConsumidorFinal = pagina("TS_ConsumidorFinal", u"Consumidor Final");
    TS_Fundersul = pagina("TS_Fundersul", u"Fundersul");
    TS_Dief = pagina("TS_Dief", u"DIEF");
    auto caixa = [](QWidget* pai, LinhasCampos& c) { static_cast<QVBoxLayout*>(pai->layout())->addLayout(c.layout()); };

    CamposGeral = std::make_unique<LinhasCampos>(TS_Geral, ds, std::initializer_list<CampoTela>{
        valor(u"Redução", "REDUCAO"), valor(u"ICMS Diferido", "ICMS_DIFERIDO", true), valor(u"Fundeinfra", "ALIQUOTA_FUNDEINFRA", true),
        marca(u"Regime RCMS - Decreto 49113", "REGIME_RICMS_DECRETO_49113"),
        marca(u"Descontar Valor ICMS Isento ", "DESCONTA_ICMS_ISENTO"),
        valor(u"Alíquota  de Desconto ", "ALIQUOTA_DESCONTO_ICMS_ISENTO", true),
        marca(u"Agregar IPI no ICMS Próprio", "AGREGAR_IPI_ICMS"),
        marca(u"Calcula ICMS ST Retido Anteriormente", "CALCULA_ICMSST_RETIDO_ANT", true),
        marca(u"Possui exceção para a Base de Cálculo PIS / COFINS", "POSSUI_EXCECAO_BASE_PIS_COFINS"),
        marca(u"Deduz ICMS da Base de Cálculo do PIS", "DEDUZ_ICMS_BASE_PIS"),
        marca(u"Deduz ICMS da Base de Cálculo do Cofins", "DEDUZ_ICMS_BASE_COFINS", true),
        marca(u"Deduz FECP da Base de Cálculo do PIS", "DEDUZ_FECP_BASE_PIS"),
        marca(u"Deduz FECP da Base de Cálculo do Cofins", "DEDUZ_FECP_BASE_COFINS", true),
    });
    caixa(TS_Geral, *CamposGeral);
    // The substitution values stand in a box of their own so that AplicaHabilitacao can switch the
    // whole group with one setEnabled on GB_Substituicao.
    auto* gbSt = new ui::GroupBox(u"Parâmetros Substituição Tributária"_s, TS_Geral);
    gbSt->setObjectName(u"GB_Substituicao"_s);
    new QVBoxLayout(gbSt);
    CamposSt = std::make_unique<LinhasCampos>(gbSt, ds, std::initializer_list<CampoTela>{
        valor(u"Margem Lucro", "MARGEM_LUCRO"), valor(u"Redução", "REDUCAO_SUBSTITUICAO", true),
        valor(u"Anulação Proporcional", "ANULACAO_PROPORCIONAL"), valor(u"ICMS Interno do Destino", "ICMS_INTERNO", true)});
    caixa(gbSt, *CamposSt);
    static_cast<QVBoxLayout*>(TS_Geral->layout())->addWidget(gbSt);
    static_cast<QVBoxLayout*>(TS_Geral->layout())->addStretch(1);
    GB_Substituicao = gbSt;
    // These two boxes are kept in members because the enabling pass uses them on every run, and
    // AntesDeGravar passes the state of the isento box to the save checks.
    dbcheckDescontaIcmsIsento = CamposGeral->get<ui::DBCheckBox>("DESCONTA_ICMS_ISENTO");
    dbcheckDescontaIcmsIsento->setObjectName(u"dbcheckDescontaIcmsIsento"_s);
    cxCalculaICMSRetido = CamposGeral->get<ui::DBCheckBox>("CALCULA_ICMSST_RETIDO_ANT");
    // The discount rate is open just while this box is ticked, so a click reruns the enabling
    // pass.
    dbcheckDescontaIcmsIsento->OnClick = [this](QObject*) { AplicaHabilitacao(); };
    // This tick has its own handler because it also changes data: it loads the company's deduction
    // flags or zeroes them, beyond enabling the four boxes.
    CamposGeral->get<ui::DBCheckBox>("POSSUI_EXCECAO_BASE_PIS_COFINS")->OnClick = [this](QObject*) {
        DBCB_POSSUI_EXCECAO_BASE_PIS_COFINSClick();
    };

    CamposStAntecipado = std::make_unique<LinhasCampos>(TS_STAntecipado, ds, std::initializer_list<CampoTela>{
        valor(u"IVA", "IVA"), valor(u"ICMS Interno do Destino", "ICMS_INTERNO_DESTINO", true),
        valor(u"ICMS Sobre Operação", "ICMS_OPERACAO", true), valor(u"Redução", "REDUCAO_ST_ANTECIPADO"),
        marca(u"Gerar Título Pagar", "GERAR_TITULO_PAGAR_ICMSST_ANT", true),
        {.rotulo = u"Tipo Documento"_s, .campo = u"TIPO_DOCUMENTO_ICMSST_ANTEC"_s, .tipo = TipoCampo::Opcoes,
         .nome = u"cxDBRG_TipoDocumentoIcmsstAntec"_s, .itens = {u"GNRE"_s, u"DAE"_s}, .valores = {u"G"_s, u"D"_s}, .colunas = 2},
        {.rotulo = u"Código DAE"_s, .campo = u"CODIGO_DAE"_s, .nome = u"CODIGO_DAE"_s, .largura = 120, .tamanho = 20},
    });
    caixa(TS_STAntecipado, *CamposStAntecipado);
    // The document type decides whether the DAE code applies, so a change of choice has to
    // recompute the field's state and may clear the code.
    CamposStAntecipado->get<ui::DBRadioGroup>("cxDBRG_TipoDocumentoIcmsstAntec")->OnClick = [this](QObject*) { AplicaHabilitacao(); };
    // Leaving the internal rate with no operation rate takes the rule's rate.
    static_cast<ui::DBCurrencyEdit*>(CamposStAntecipado->controle(u"ICMS_INTERNO_DESTINO"_s))->OnExit = [this](QObject*) {
        // Tabbing through the page while merely viewing a rule also fires this exit; without the
        // test it would try to write to a row that is not in edit. With a rule rate of 18, an
        // operation rate of 0 becomes 18, while one of 12 is left as it is.
        if (!Editando(Q_Item_Grupo_Icms)) return;
        if (Campo(Q_Item_Grupo_Icms, "ICMS_OPERACAO").AsFloat() <= 0 && Campo(Q_Item_Grupo_Icms, "ALIQUOTA").AsFloat() > 0)
            Campo(Q_Item_Grupo_Icms, "ICMS_OPERACAO").SetValue(Valor(Q_Item_Grupo_Icms, "ALIQUOTA"));
    };

    CamposDifal = std::make_unique<LinhasCampos>(TS_Difal, ds, std::initializer_list<CampoTela>{
        valor(u"Alíquota Interna Destino", "ALIQUOTA_INTERNA_DEST_DIFAL"),
        valor(u"Alíquota Interna Redução Destino", "ALIQ_INT_REDUCAO_DEST_DIFAL", true),
        {.rotulo = u"Fundo Pobreza"_s, .campo = u"TIPO_FUNDO_POBREZA_DIFAL"_s, .tipo = TipoCampo::Opcoes,
         .nome = u"rdgAliqFundoPobreza"_s, .itens = {u"Geral"_s, u"por NCM"_s}, .valores = {u"G"_s, u"P"_s}, .colunas = 2},
        valor(u"Alíquota Fundo Pobreza", "ALIQUOTA_FUNDO_POBREZA_DIFAL", true),
        {.rotulo = u"Consumidor Final Contribuinte do ICMS"_s, .campo = u"FORMA_DIFAL_CONSUMIDOR_FINAL"_s,
         .tipo = TipoCampo::Opcoes, .nome = u"rdgFormaDifalConsumidorFinal"_s,
         .itens = {u"Não Calcular"_s, u"Base Única (Por Fora)"_s, u"Base Dupla (Por Dentro)"_s},
         .valores = {u"N"_s, u"U"_s, u"D"_s}, .colunas = 3},
        {.rotulo = u"Não Contribuinte do ICMS"_s, .campo = u"FORMA_DIFAL_NAO_CONTRIBUINTE"_s, .tipo = TipoCampo::Opcoes,
         .nome = u"rdgFormaDifalNaoContribuinte"_s, .itens = {u"Base Única (Por Fora)"_s}, .valores = {u"U"_s}, .colunas = 1},
    });
    caixa(TS_Difal, *CamposDifal);
    // The poverty fund's own rate is shown or hidden according to this choice, and may be cleared
    // with it, so the change goes through the full pass.
    CamposDifal->get<ui::DBRadioGroup>("rdgAliqFundoPobreza")->OnClick = [this](QObject*) { AplicaHabilitacao(); };

    // The ending _SSN is meaningful: HabilitaSimplesNacional recognises the substitution values by
    // it. A new substitution column without the ending would be enabled together with the plain
    // values, whatever the CST says.
    CamposSimples = std::make_unique<LinhasCampos>(TS_SimplesNacional, ds, std::initializer_list<CampoTela>{
        marca(u"       Possui exceção de regra para Clientes Simples Nacional    ", "POSSUI_EXCEC_SIMPLES_NACIONAL"),
        cst("CST_SIMPLES_NACIONAL", "lbl_CstSimplesNacional", "edtCSTSimplesNacional"),
        valor(u"Alíquota", "ALIQUOTA_SIMPLES_NACIONAL"), valor(u"Redução", "REDUCAO_SIMPLES_NACIONAL", true),
        valor(u"ICMS Diferido", "ICMS_DIFERIDO_SIMPLES_NACIONAL", true),
        {.rotulo = u"Observação"_s, .campo = u"OBSERVACAO_SIMPLES_NACIONAL"_s, .tipo = TipoCampo::Memo,
         .nome = u"OBSERVACAO_SIMPLES_NACIONAL"_s, .tamanho = 350},
        valor(u"Retenção", "RETENCAO_SIMPLES_NACIONAL"), valor(u"Presumido", "PRESUMIDO_SIMPLES_NACIONAL", true),
        valor(u"Margem Lucro", "MARGEM_LUCRO_SSN"), valor(u"Redução", "REDUCAO_SUBSTITUICAO_SSN", true),
        valor(u"Anulação Proporcional", "ANULACAO_PROPORCIONAL_SSN"), valor(u"ICMS Interno do Destino", "ICMS_INTERNO_SSN", true),
        marca(u"Calcula ICMS ST Retido Anteriormente", "CALCULA_ICMSST_RETIDO_SSN"),
    });
    caixa(TS_SimplesNacional, *CamposSimples);
    notas(TS_SimplesNacional, "lbl_NotaSimples");
    // Ticking the exception on its page checks the CST it holds, as leaving that CST does.
    CamposSimples->get<ui::DBCheckBox>("POSSUI_EXCEC_SIMPLES_NACIONAL")->OnClick = [this](QObject*) {
        // Runs first because it enables or disables the CST field, and the condition below tests
        // that state. In the other order a fresh tick would find the field still disabled and skip
        // the check.
        AplicaHabilitacao();
        auto* cstSn = CamposSimples->codificado(u"edtCSTSimplesNacional"_s);
        // The check can refuse and move the focus, so it runs just when this page is the one shown
        // and the CST field can take the focus. A tick that changes while another page is in front
        // does nothing more than recompute the fields.
        if (PageControl1->ActivePage() == TS_SimplesNacional && CamposSimples->get<ui::DBCheckBox>("POSSUI_EXCEC_SIMPLES_NACIONAL")->isChecked()
            && cstSn->Edit->isEnabled() && cstSn->Edit->isVisible())
            cstSn->Verifica();
    };
    // The extra argument names the reduction that becomes 0 if it is still null when a CST is
    // found. The header's CST is linked without one.
    ligaDescricao(CamposSimples->codificado(u"edtCSTSimplesNacional"_s), u"DESCRICAO_CST_SIMPLES_NACIONAL"_s, "REDUCAO_SIMPLES_NACIONAL");
    // Leaving the retention computes the presumed credit (in the database, numeric) when it has none yet.
    static_cast<ui::DBCurrencyEdit*>(CamposSimples->controle(u"RETENCAO_SIMPLES_NACIONAL"_s))->OnExit = [this](QObject*) {
        db::Query& q = Q_Item_Grupo_Icms;
        // Without a rule rate there is nothing to compute from, so the presumed credit stays
        // exactly as it is, even if it is negative. The last step below is not reached in that
        // case.
        if (!Editando(q) || Campo(q, "ALIQUOTA").AsFloat() <= 0) return;
        if (Campo(q, "PRESUMIDO_SIMPLES_NACIONAL").IsNull() || Campo(q, "PRESUMIDO_SIMPLES_NACIONAL").AsFloat() <= 0)
            Campo(q, "PRESUMIDO_SIMPLES_NACIONAL").SetValue(presumido(q, "RETENCAO_SIMPLES_NACIONAL"));
        // Runs on the computed value and on one that was already there, so a result of -1.5 is
        // stored as 0.
        if (Campo(q, "PRESUMIDO_SIMPLES_NACIONAL").AsFloat() < 0) Campo(q, "PRESUMIDO_SIMPLES_NACIONAL").SetAsInteger(0);
    };

    // The ending _SSC marks the substitution values of this page for habilitaConsumidorFinal, as
    // _SSN does on the Simples Nacional page. This page has no exception tick: its rules start
    // from the CST alone.
    CamposConsumidor = std::make_unique<LinhasCampos>(TS_ConsumidorFinal, ds, std::initializer_list<CampoTela>{
        cst("CST_CONSUMIDOR_FINAL", "lbl_CstConsumidorFinal", "edt_CST_CONSUMIDOR_FINAL"),
        valor(u"Alíquota", "ALIQUOTA_CONSUMIDOR_FINAL"), valor(u"Redução", "REDUCAO_CONSUMIDOR_FINAL", true),
        valor(u"ICMS Diferido", "ICMS_DIFERIDO_CONSUMIDOR_FINAL", true),
        {.rotulo = u"Observação"_s, .campo = u"OBSERVACAO_CONSUMIDOR_FINAL"_s, .tipo = TipoCampo::Memo,
         .nome = u"OBSERVACAO_CONSUMIDOR_FINAL"_s, .tamanho = 350},
        valor(u"Margem Lucro", "MARGEM_LUCRO_SSC"), valor(u"Redução", "REDUCAO_SUBSTITUICAO_SSC", true),
        valor(u"Anulação Proporcional", "ANULACAO_PROPORCIONAL_SSC"), valor(u"ICMS Interno do Destino", "ICMS_INTERNO_SSC", true),
        marca(u"Calcula ICMS ST Retido Anteriormente", "CALCULA_ICMSST_RETIDO_SSC"),
    });
    caixa(TS_ConsumidorFinal, *CamposConsumidor);
    notas(TS_ConsumidorFinal, "lbl_NotaConsumidor");
    ligaDescricao(CamposConsumidor->codificado(u"edt_CST_CONSUMIDOR_FINAL"_s), u"DESCRICAO_CST_CONSUMIDOR_FINAL"_s,
                  "REDUCAO_CONSUMIDOR_FINAL");

    // A reference's name goes into the view's column beside it.
    auto nome = [this](CampoCodificado* c, const char* coluna) {
        // Copied into a QString that the handlers capture by value, since they run long after this
        // function has returned. The writes are limited to edit mode so that refreshing names
        // during viewing leaves the row alone.
        const QString col = QString::fromLatin1(coluna);
        c->AoEncontrar = [this, col](CampoCodificado& cc) {
            if (Editando(Q_Item_Grupo_Icms)) Q_Item_Grupo_Icms.FieldByName(col).SetAsString(cc.Descricao->Caption());
        };
        c->AoLimpar = [this, col](CampoCodificado&) {
            if (Editando(Q_Item_Grupo_Icms)) Q_Item_Grupo_Icms.FieldByName(col).Clear();
        };
    };
    // The retention payable's references, each with its search (F3 too) and its name beside it.
    CamposCredito = std::make_unique<LinhasCampos>(TS_CreditoPresumido, ds, std::initializer_list<CampoTela>{
        marca(u"Gerar Título Pagar", "GERAR_TITULO_PAGAR_RETENCAO"), valor(u"Alíquota", "ALIQUOTA_RETENCAO", true),
        referencia(u"Empresa Local", "EMPRESA_LOCAL_RETENCAO", "DBEdit12", "B_EmpresaLocal",
                   {.tabela = u"KORVA_FIS.EMPRESA"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_EMPRESA"_s,
                    .pesquisar = [] { return PesquisaCodigo(kEmpresas, false, 1); }}),
        referencia(u"Espécie", "CODIGO_ESPECIE", "DBEdit13", "B_Especie",
                   {.tabela = u"KORVA_FIN.ESPECIE_TITULO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_ESPECIE"_s,
                    .pesquisar = [] {
                        // This field holds the species code itself, so the search returns the
                        // code. The FUNDERSUL species field below holds the sequential key and
                        // needs a different search and lookup.
                        return PesquisaCodigo(u"SELECT /*PRG #4434*/ CODIGO_ESPECIE \"Código Espécie\", DESCRICAO \"Descrição\"\n"
                                               "  FROM KORVA_FIN.ESPECIE_TITULO ORDER BY 2"_s,
                                              false, 1);
                    }},
                   Caixa::Maiusculas),
        referencia(u"Fornecedor", "FORNECEDOR_RETENCAO", "DBEdit14", "B_Fornecedor",
                   {.tabela = u"KORVA_MAT.FORNECEDOR"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_FORNECEDOR"_s,
                    .pesquisar = [] { return PesquisaCodigo2(kFornecedores, 1, 2, Operador::Contendo); }}),
        referencia(u"Conta Contábil", "CONTA", "DBEdit15", "B_ContaContabil",
                   {.busca = [](const QVariant& conta) { return ContaRetencaoPorNumero(conta).descricao; },
                    .pesquisar = [] { return PesquisaCodigo2(kContasRetencao, 2, 2, Operador::Contendo); }},
                   Caixa::Normal, 100),
        referencia(u"Objeto Custo", "OBJETO_CUSTO_RETENCAO", "DBEdit16", "B_Objeto_Custo",
                   {.tabela = u"KORVA_GER.OBJETO_CUSTO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_OBJETO_CUSTO"_s,
                    .pesquisar = [this] { return pesquisaObjetoCusto(); }}),
        valor(u"Presumido", "ALIQUOTA_CREDITO_PRESUMIDO"),
    });
    caixa(TS_CreditoPresumido, *CamposCredito);
    nome(CamposCredito->codificado(u"DBEdit12"_s), "NOME_EMPRESA");
    nome(CamposCredito->codificado(u"DBEdit13"_s), "NOME_ESPECIE");
    nome(CamposCredito->codificado(u"DBEdit14"_s), "NOME_FORNECEDOR");
    // Leaving the account: its key and cost object, then an inactive or non-finance account is refused.
    auto* conta = CamposCredito->codificado(u"DBEdit15"_s);
    // The order matters. Under a unified chart of accounts the key and cost object are refreshed
    // first, so they match the typed account; then the name is stored; then the account is judged.
    // A refusal therefore leaves the row already updated, with the focus back on the account to be
    // corrected.
    conta->AoEncontrar = [this](CampoCodificado& c) {
        db::Query& q = Q_Item_Grupo_Icms;
        if (Grupo.plano_contas_unificado == 1) verifica_conta_contabil(Campo(q, "CONTA").AsFloat());
        const ContaFinanceiroRegra a = ContaRetencaoPorNumero(Valor(q, "CONTA"));
        // An unknown account stores null as its name, so the name of the previous account does not
        // stay beside the new number.
        if (Editando(q)) Campo(q, "NOME_CONTA_CONTABIL").SetValue(a.descricao.isEmpty() ? QVariant() : QVariant(a.descricao));
        // The tests run from most to least basic. An unknown account and a disabled one share the
        // first message, an active one closed to finance gets the second, and an empty text means
        // accepted.
        const QString recusa = !a.existe || a.ativa == 0           ? u"Conta Desativada!!"_s
                               : a.visivelFinanceiro == 0 ? u"Conta não permitida para Financeiro!!"_s
                                                          : QString();
        if (recusa.isEmpty()) return;
        ui::Dialogs::MessageDlg(recusa, ui::MsgDlgType::Warning, ui::mbOK);
        // The focus is set before the exception, because nothing after the throw runs. The Abort
        // ends the exit, so the action that caused it does not go on with a refused account.
        c.Edit->setFocus(Qt::OtherFocusReason);
        throw platform::Abort();
    };
    conta->AoLimpar = [this](CampoCodificado&) {
        if (Editando(Q_Item_Grupo_Icms)) Campo(Q_Item_Grupo_Icms, "NOME_CONTA_CONTABIL").Clear();
    };
    auto* objeto = CamposCredito->codificado(u"DBEdit16"_s);
    nome(objeto, "NOME_OBJ_CUSTO");
    // nome() has just installed a handler that stores the object's name. It is kept and called
    // from the new one; assigning the new handler alone would lose the name.
    const auto encontrouObjeto = objeto->AoEncontrar;
    objeto->AoEncontrar = [this, encontrouObjeto](CampoCodificado& c) {
        encontrouObjeto(c);
        // The field's own lookup brings the description and says nothing of the object's state, so
        // ATIVO is read separately. A missing row is treated like an inactive object.
        auto a = consulta(u"SELECT /*PRG# 4434*/ ATIVO FROM KORVA_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = :OBJETO"_s);
        a->ParamByName(u"OBJETO"_s).SetValue(Valor(Q_Item_Grupo_Icms, "OBJETO_CUSTO_RETENCAO"));
        a->Open();
        if (!a->IsEmpty() && Campo(*a, "ATIVO").AsInteger() != 0) return;
        ui::Dialogs::MessageDlg(u"Objeto de Custo não está Ativo!!"_s, ui::MsgDlgType::Warning, ui::mbOK);
        c.Edit->setFocus(Qt::OtherFocusReason);
        throw platform::Abort();
    };
    // Unchecking the retention payable clears its references.
    CamposCredito->get<ui::DBCheckBox>("GERAR_TITULO_PAGAR_RETENCAO")->OnClick = [this](QObject*) {
        db::Query& q = Q_Item_Grupo_Icms;
        if (Campo(q, "GERAR_TITULO_PAGAR_RETENCAO").AsInteger() != 1) {
            // The row must be in edit before its fields can be cleared, and the click can arrive
            // while it is being browsed.
            if (!Editando(q)) q.Edit();
            for (const char* c : {"EMPRESA_LOCAL_RETENCAO", "NOME_EMPRESA", "ESPECIE_RETENCAO", "CODIGO_ESPECIE", "NOME_ESPECIE",
                                  "FORNECEDOR_RETENCAO", "NOME_FORNECEDOR", "CONTA", "NOME_CONTA_CONTABIL", "OBJETO_CUSTO_RETENCAO",
                                  "NOME_OBJ_CUSTO", "CONTA_CONTABIL_RETENCAO"})
                Campo(q, c).Clear();
            // Forgets what the previous account decided about the cost object. AplicaHabilitacao
            // takes an empty decision as free, so ticking the payable again opens the cost object
            // field until an account rules otherwise.
            objetoRetencao_.reset();
        }
        AplicaHabilitacao();
    };
    // Leaving the retention rate computes the presumed credit when it has none.
    static_cast<ui::DBCurrencyEdit*>(CamposCredito->controle(u"ALIQUOTA_RETENCAO"_s))->OnExit = [this](QObject*) {
        db::Query& q = Q_Item_Grupo_Icms;
        if (!Editando(q)) return;
        // A presumed credit above zero is kept, since the user may have typed it. With a rule rate
        // of 17 and no credit, the database computes one. With a rule rate of 0 nothing is
        // computed, but unlike the Simples Nacional handler the next line still runs and turns a
        // negative credit into 0.
        if ((Campo(q, "ALIQUOTA_CREDITO_PRESUMIDO").IsNull() || Campo(q, "ALIQUOTA_CREDITO_PRESUMIDO").AsFloat() <= 0)
            && Campo(q, "ALIQUOTA").AsFloat() > 0)
            Campo(q, "ALIQUOTA_CREDITO_PRESUMIDO").SetValue(presumido(q, "ALIQUOTA_RETENCAO"));
        if (Campo(q, "ALIQUOTA_CREDITO_PRESUMIDO").AsFloat() < 0) Campo(q, "ALIQUOTA_CREDITO_PRESUMIDO").SetAsInteger(0);
    };

    // The FUNDERSUL payable's references: an unknown one is refused with its own message.
    CamposFundersul = std::make_unique<LinhasCampos>(TS_Fundersul, ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Aliquota"_s, .campo = u"ALIQUOTA_FUNDERSUL"_s, .tipo = TipoCampo::Valor, .nome = u"DBE_Aliquota"_s, .largura = 90},
        marca(u"Gerar Titulo Pagar", "GERAR_TITULO_PAGAR_FUNDERSUL", true),
        referencia(u"Empresa Local", "EMPRESA_LOCAL_FUNDERSUL", "DBE_EmpresaLocal", "B_EmpresaLocalFundersul",
                   {.tabela = u"KORVA_FIS.EMPRESA"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_EMPRESA"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_EMPRESA \"Código\""
                                                " FROM KORVA_FIS.EMPRESA"_s,
                                               2, 2, Operador::Contendo);
                    }}),
        referencia(u"Espécie", "ESPECIE_FUNDERSUL", "DBE_Especie", "B_EspecieFundersul",
                   {.busca = [](const QVariant& chave) {
                        // The column stores the sequential key, which means little to the user, so
                        // the label shows the code and the description joined.
                        return RetornaCampo(u"KORVA_FIN.ESPECIE_TITULO"_s, u"CODIGO_ESPECIE || ' - ' || DESCRICAO"_s,
                                            u"SEQUENCIAL_ESPECIE_TITULO"_s, {}, chave).toString();
                    },
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"SELECT SEQUENCIAL_ESPECIE_TITULO \"Cód\", CODIGO_ESPECIE || ' - ' || DESCRICAO"
                                                " \"Descrição\", CODIGO_ESPECIE \"Código\" FROM KORVA_FIN.ESPECIE_TITULO"_s,
                                               1, 2, Operador::Contendo);
                    }}),
        referencia(u"Fornecedor", "FORNECEDOR_FUNDERSUL", "DBE_Fornecedor", "B_FornecedorFundersul",
                   {.tabela = u"KORVA_MAT.FORNECEDOR"_s, .descricao = u"RAZAO_SOCIAL"_s, .chave = u"CODIGO_FORNECEDOR"_s,
                    .pesquisar = [] { return PesquisaCodigo2(kFornecedores, 1, 2, Operador::Contendo); }}),
        referencia(u"Conta Contábil", "CONTA_CONTABIL_FUNDERSUL", "DBE_ContaContabil", "B_ContaContabilFundersul",
                   {.busca = [](const QVariant& numero) {
                        return RetornaCampo(u"KORVA_FIS.CONTA_CONTABIL"_s, u"DESCRICAO"_s, u"CONTA"_s, {}, numero).toString();
                    },
                    .pesquisar = [] { return PesquisaCodigo2(kContasRetencao, 2, 2, Operador::Contendo); }},
                   Caixa::Normal, 100),
        referencia(u"Objeto Custo", "OBJETO_CUSTO_FUNDERSUL", "DBE_ObjetoCusto", "B_ObjetoCustoFundersul",
                   {.tabela = u"KORVA_GER.OBJETO_CUSTO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_OBJETO_CUSTO"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"SELECT DESCRICAO \"Descrição\", CODIGO_OBJETO_CUSTO \"Código\""
                                                " FROM KORVA_GER.OBJETO_CUSTO WHERE ATIVO = 1"_s,
                                               2, 2, Operador::Contendo);
                    }}),
    });
    caixa(TS_Fundersul, *CamposFundersul);
    const struct { const char* edit; const char16_t* mensagem; ui::MsgDlgType tipo; } fundersul[] = {
        {"DBE_EmpresaLocal", u"Empresa não encontrada. Verifique!", ui::MsgDlgType::Error},
        {"DBE_Especie", u"Espécie não encontrada, por favor, verifique!", ui::MsgDlgType::Warning},
        {"DBE_Fornecedor", u"Fornecedor não encontrado. por favor, verifique!", ui::MsgDlgType::Warning},
        {"DBE_ContaContabil", u"Conta Contábil não encontrada, por favor, verifique", ui::MsgDlgType::Warning},
        {"DBE_ObjetoCusto", u"Objeto Custo não encontrado, por favor, verifique!", ui::MsgDlgType::Warning}};
    for (const auto& f : fundersul) {
        // The message and the type are copied before the lambda is made, because the table and the
        // loop variable are gone by the time the user leaves a field.
        const QString mensagem = QString::fromUtf16(f.mensagem);
        const ui::MsgDlgType tipo = f.tipo;
        CamposFundersul->codificado(QString::fromLatin1(f.edit))->AoEncontrar = [mensagem, tipo](CampoCodificado& c) {
            // The found handler is also reached for a value with no match; an empty description is
            // how that case shows. An accepted reference returns here without a message.
            if (!c.Descricao->Caption().isEmpty()) return;
            ui::Dialogs::MessageDlg(mensagem, tipo, ui::mbOK);
            c.Edit->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        };
    }
    // The payable's references only with "Gerar Titulo Pagar"; unchecking it clears them.
    CamposFundersul->get<ui::DBCheckBox>("GERAR_TITULO_PAGAR_FUNDERSUL")->OnClick = [this](QObject*) {
        // The two arguments are opposites. Ticking gives (true, false), which opens the fields and
        // keeps their values; unticking gives (false, true), which closes and clears them.
        const bool on = Campo(Q_Item_Grupo_Icms, "GERAR_TITULO_PAGAR_FUNDERSUL").AsInteger() == 1;
        HabilitaFundersul(on, !on);
    };
    // An empty rate is 0; a negative one is refused.
    static_cast<ui::DBCurrencyEdit*>(CamposFundersul->controle(u"DBE_Aliquota"_s))->OnExit = [this](QObject*) {
        if (Campo(Q_Item_Grupo_Icms, "ALIQUOTA_FUNDERSUL").AsFloat() >= 0) return;
        ui::Dialogs::MessageDlg(u"A Porcentagem da Aliquota não pode ser negativa. Verifique!"_s, ui::MsgDlgType::Error, ui::mbOK);
        CamposFundersul->controle(u"DBE_Aliquota"_s)->setFocus(Qt::OtherFocusReason);
        throw platform::Abort();
    };
    // DIEF: the operation with and without the ST shown on the invoice.
    auto* gbDief = new ui::GroupBox(u"Operação ICMS ST - Anexo II DIEF"_s, TS_Dief);
    auto* dief = new QGridLayout(gbDief);
    // The first column holds the address of the member that receives the combo, so that one loop
    // can build both and still leave each in its own member. The last column is the list of codes
    // that combo offers.
    const struct { ui::DBLookupComboBox** combo; db::Query* q; db::DataSource* ds; const char* campo; const char* nome;
                   const char16_t* rotulo; const char16_t* codigos; } listasDief[] = {
        {&DBLookupComboBoxDiefCom, &Q_DiefCom, &DS_DiefCom, "OPERACAO_ST_DIEF", "DBLookupComboBoxDiefCom",
         u"Com ICMS ST Destacado na Nota Fiscal", u"1"},
        {&DBLookupComboBoxDiefSem, &Q_DiefSem, &DS_DiefSem, "OPERACAO_ST_DIEF_SEM", "DBLookupComboBoxDiefSem",
         u"Sem ICMS ST Destacado na Nota Fiscal", u"2, 3, 4"}};
    for (const auto& l : listasDief) {
        // The first SELECT adds a row of nulls, which NULLS FIRST puts on top, so the user can go
        // back to no operation at all. The codes are fixed texts from the table above: the second
        // combo's condition becomes CODIGO IN (2, 3, 4). The query stays closed until
        // AplicaHabilitacao finds that the page applies.
        l.q->SQL().SetText(u"SELECT CAST(NULL AS VARCHAR) CODIGO, CAST(NULL AS VARCHAR) DESCRICAO, CAST(NULL AS VARCHAR) TEXTO\n"
                            "  FROM DUAL\n"
                            "UNION ALL\n"
                            "SELECT CAST(CODIGO AS VARCHAR), DESCRICAO, CODIGO || ' - ' || DESCRICAO\n"
                            "  FROM KORVA_FIS.V_OP_ST_DIEF_SAIDA WHERE CODIGO IN (%1)\n"
                            " ORDER BY 1 NULLS FIRST"_s.arg(QString::fromUtf16(l.codigos)));
        auto* combo = Liga(new ui::DBLookupComboBox(gbDief), ds, l.campo, l.nome);
        combo->SetListSource(l.ds);
        combo->KeyField = u"CODIGO"_s;
        combo->ListField = u"TEXTO"_s;
        combo->setMinimumWidth(420);
        const int r = dief->rowCount();
        dief->addWidget(Rotulo(gbDief, QString::fromUtf16(l.rotulo), combo), r, 0, Qt::AlignRight);
        dief->addWidget(combo, r, 1);
        *l.combo = combo;
    }
    dief->setColumnStretch(2, 1);
    static_cast<QVBoxLayout*>(TS_Dief->layout())->addWidget(gbDief);

    // The stretch must come after the page's last item, where it takes the spare height and keeps
    // the fields at the top. The tax, product and benefit pages are left out because their grids
    // take that height, and the general page received its stretch above.
    for (auto* p : {TS_STAntecipado, TS_Difal, TS_SimplesNacional, TS_ConsumidorFinal, TS_CreditoPresumido, TS_Fundersul, TS_Dief})
        static_cast<QVBoxLayout*>(p->layout())->addStretch(1);

    // Aggregated taxes.
    Q_Imposto.SQL().SetText(u"SELECT I.*, T.DESCRICAO DESCRICAO_TIPO_IMPOSTO\n"
                             "  FROM KORVA_VEN.ITEM_GRUPO_ICMS_IMPOSTO I\n"
                             "  JOIN KORVA_FIS.TIPO_IMPOSTO T ON T.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO\n"
                             " WHERE I.SEQUENCIAL_ITEM_GRUPO_ICMS = :sequencial_item_grupo_icms\n"
                             " ORDER BY I.ORDEM"_s);
    // The query joins the tax's description for the grid, so changes are cached and written by the
    // statements below, which name the columns of the base table alone. A column added to the
    // table must be added to them as well.
    Q_Imposto.SetCachedUpdates(true);
    Q_Imposto.SetUpdateObject(&Upd_Imposto);
    Upd_Imposto.InsertSQL().SetText(
        u"insert into KORVA_VEN.ITEM_GRUPO_ICMS_IMPOSTO (ID_ITEM_GRUPO_ICMS_IMPOSTO, SEQUENCIAL_ITEM_GRUPO_ICMS,\n"
         " CODIGO_TIPO_IMPOSTO, ALIQUOTA, ORDEM, FORMULA, FORMULA_DEVOLUCAO)\n"
         "values (:ID_ITEM_GRUPO_ICMS_IMPOSTO, :SEQUENCIAL_ITEM_GRUPO_ICMS, :CODIGO_TIPO_IMPOSTO, :ALIQUOTA, :ORDEM,"
         " :FORMULA, :FORMULA_DEVOLUCAO)"_s);
    // The row is found by the OLD_ value of its key, the one it was read with. The rule's key is
    // not among the updated columns, so a tax cannot be moved to another rule here.
    Upd_Imposto.ModifySQL().SetText(
        u"update KORVA_VEN.ITEM_GRUPO_ICMS_IMPOSTO set CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, ALIQUOTA = :ALIQUOTA,\n"
         " ORDEM = :ORDEM, FORMULA = :FORMULA, FORMULA_DEVOLUCAO = :FORMULA_DEVOLUCAO\n"
         " where ID_ITEM_GRUPO_ICMS_IMPOSTO = :OLD_ID_ITEM_GRUPO_ICMS_IMPOSTO"_s);
    Upd_Imposto.DeleteSQL().SetText(
        u"delete from KORVA_VEN.ITEM_GRUPO_ICMS_IMPOSTO where ID_ITEM_GRUPO_ICMS_IMPOSTO = :OLD_ID_ITEM_GRUPO_ICMS_IMPOSTO"_s);
    Q_Imposto.AfterOpen = [](DataSet& q) { Campo(q, "ALIQUOTA").DisplayFormat = u",0.00"_s; };
    // Fills what the user does not type: the key from the sequence, the rule it belongs to, and a
    // proposed position. With stored positions 1, 2 and 5 the new tax gets 6, and the first tax of
    // a rule gets 1. The position is read from the table, not from the rows in the grid.
    Q_Imposto.AfterInsert = [this](DataSet& q) {
        const QVariant regra = Valor(Q_Item_Grupo_Icms, "SEQUENCIAL_ITEM_GRUPO_ICMS");
        Campo(q, "ID_ITEM_GRUPO_ICMS_IMPOSTO").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_ITEM_GRUPO_ICMS_IMPOSTO"_s));
        Campo(q, "SEQUENCIAL_ITEM_GRUPO_ICMS").SetValue(regra);
        Campo(q, "ALIQUOTA").SetAsInteger(0);
        auto c = consulta(u"SELECT COALESCE(MAX(ORDEM), 0) + 1 O FROM KORVA_VEN.ITEM_GRUPO_ICMS_IMPOSTO\n"
                          " WHERE SEQUENCIAL_ITEM_GRUPO_ICMS = :R"_s);
        c->ParamByName(u"R"_s).SetValue(regra);
        c->Open();
        Campo(q, "ORDEM").SetAsInteger(Campo(*c, "O").AsInteger());
    };
    // Puts a read-only grid on a page and stores it in the member passed by reference. The row
    // layout is returned so that the caller can add its buttons to the right of the grid. Editing
    // goes through the dialogs, where the field handlers run.
    auto lista = [this](ui::TabSheet* p, ui::DBGrid*& grade, db::DataSource* fonte, QList<ui::GridColumn> colunas) {
        auto* linha = new QHBoxLayout;
        grade = new ui::DBGrid(p);
        grade->SetDataSource(fonte);
        grade->SetReadOnly(true);
        grade->SetColumns(colunas);
        linha->addWidget(grade, 1);
        static_cast<QVBoxLayout*>(p->layout())->addLayout(linha, 1);
        return linha;
    };
    auto* li = lista(TS_Impostos, DBGridImposto, &DS_Imposto,
                     {{u"ORDEM"_s, u"Ordem"_s, 60}, {u"CODIGO_TIPO_IMPOSTO"_s, u"Tipo Imposto"_s, 90},
                      {u"DESCRICAO_TIPO_IMPOSTO"_s, u"Nome"_s, 300}, {u"ALIQUOTA"_s, u"Alíquota (%)"_s, 90}});
    DBGridImposto->setObjectName(u"DBGridImposto"_s);
    Impostos = new ListaDependente(TS_Impostos, DBGridImposto, Q_Imposto, {.sufixo = u"Imposto"_s});
    li->addLayout(Impostos->botoes());
    // A tax carries the key of its rule, so a rule still being inserted is saved before the list
    // adds to it.
    Impostos->GravaPai = [this] { return GravaRegraNova(); };
    Impostos->AbreRegistro = [this](bool novo) {
        if (novo)
            F_Imposto->NovoRegistro(Q_Imposto);
        else
            F_Imposto->AlteraRegistro(Q_Imposto);
    };

    // Price-list exclusions.
    Q_ItemProdutosPauta.SQL().SetText(u"SELECT I.*, P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO\n"
                                       "  FROM KORVA_VEN.ITEM_GRUPO_ICMS_PRODUTO_PAUTA I\n"
                                       "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                                       " WHERE I.SEQUENCIAL_ITEM_GRUPO_ICMS = :sequencial_item_grupo_icms\n"
                                       " ORDER BY P.CODIGO_PRODUTO"_s);
    // A row here is just a link between rule and product, with nothing to change afterwards. That
    // is why there are insert and delete statements but no update, and why the Modifica button is
    // hidden below.
    Q_ItemProdutosPauta.SetCachedUpdates(true);
    Q_ItemProdutosPauta.SetUpdateObject(&UPD_ItemProdutosPauta);
    UPD_ItemProdutosPauta.InsertSQL().SetText(
        u"insert into KORVA_VEN.ITEM_GRUPO_ICMS_PRODUTO_PAUTA (ID_ITEM_GRUPO_ICMS_PROD_PAUTA, SEQUENCIAL_ITEM_GRUPO_ICMS,"
         " SEQUENCIAL_PRODUTO)\nvalues (:ID_ITEM_GRUPO_ICMS_PROD_PAUTA, :SEQUENCIAL_ITEM_GRUPO_ICMS, :SEQUENCIAL_PRODUTO)"_s);
    UPD_ItemProdutosPauta.DeleteSQL().SetText(u"delete from KORVA_VEN.ITEM_GRUPO_ICMS_PRODUTO_PAUTA\n"
                                               " where ID_ITEM_GRUPO_ICMS_PROD_PAUTA = :OLD_ID_ITEM_GRUPO_ICMS_PROD_PAUTA"_s);
    Q_ItemProdutosPauta.AfterInsert = [this](DataSet& q) {
        Campo(q, "ID_ITEM_GRUPO_ICMS_PROD_PAUTA").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_ITEM_GRUPO_ICMS_PROD_PAUTA"_s));
        Campo(q, "SEQUENCIAL_ITEM_GRUPO_ICMS").SetValue(Valor(Q_Item_Grupo_Icms, "SEQUENCIAL_ITEM_GRUPO_ICMS"));
    };
    // The user types a product code, but the table stores the product's key. The lookup translates
    // one into the other and at the same time requires the product to belong to the rule's ICMS
    // group. CODIGO_PRODUTO itself comes from the join and is not written.
    Q_ItemProdutosPauta.BeforePost = [this](DataSet& q) {
        // The message ends in an Abort, so neither call to aviso returns and the post stops there.
        // The lines after each test may rely on it having passed.
        const auto aviso = [](const QString& t) {
            ui::Dialogs::MessageBox(t, u".:: Advertência ::."_s, ui::MB_ICONERROR);
            throw platform::Abort();
        };
        if (Campo(q, "CODIGO_PRODUTO").AsString().trimmed().isEmpty()) aviso(u"Por favor informe um produto!"_s);
        auto c = consulta(u"SELECT SEQUENCIAL_PRODUTO FROM KORVA_VEN.PRODUTO\n"
                          " WHERE CODIGO_PRODUTO = :CODIGO AND SEQUENCIAL_GRUPO_ICMS = :GRUPO"_s);
        c->ParamByName(u"CODIGO"_s).SetAsString(Campo(q, "CODIGO_PRODUTO").AsString().trimmed());
        c->ParamByName(u"GRUPO"_s).SetValue(Valor(Q_Item_Grupo_Icms, "SEQUENCIAL_GRUPO_ICMS"));
        c->Open();
        if (c->IsEmpty()) aviso(u"O produto informado não pertence a este Grupo de Icms!"_s);
        Campo(q, "SEQUENCIAL_PRODUTO").SetValue(Valor(*c, "SEQUENCIAL_PRODUTO"));
    };
    auto* lp = lista(TS_Pauta, DBGridPauta, &DS_ItemProdutosPauta,
                     {{u"CODIGO_PRODUTO"_s, u"Produto"_s, 100}, {u"DESCRICAO_PRODUTO"_s, u"Descrição"_s, 400}});
    DBGridPauta->setObjectName(u"DBGridPauta"_s);
    Pauta = new ListaDependente(TS_Pauta, DBGridPauta, Q_ItemProdutosPauta, {.sufixo = u"Produto"_s});
    Pauta->Modifica->setVisible(false);
    lp->addLayout(Pauta->botoes());
    Pauta->GravaPai = [this] { return GravaRegraNova(); };
    Pauta->AbreRegistro = [this](bool novo) {
        if (novo) F_Pauta->NovoRegistro(Q_ItemProdutosPauta);
    };

    // Tax benefits (the list).
    Qr_BeneficioFiscal.SQL().SetText(
        u"SELECT B.*, V.DESCRICAO_BENEFICIO_FISCAL, E.RAZAO_SOCIAL,\n"
         "       CASE WHEN B.UF IS NULL THEN COALESCE(B.ALIQUOTA_BENEFICIO_FISCAL, 0) ELSE B.ALIQUOTA_CREDITO_PRESUMIDO END"
         " ALIQUOTA_CREDITO_BENEFICIO,\n"
         "       CASE WHEN B.UF IS NULL THEN COALESCE(B.REDUCAO_BENEFICIO_FISCAL, 0) ELSE B.ALIQUOTA_RETENCAO END"
         " ALIQUOTA_RETENCAO_BENEFICIO,\n"
         "       COALESCE(PKG_GRUPO_ICMS_BENEFICIOFISCAL.FORMULA_BENEFICIO(B.BENEFICIO_FISCAL, B.UF, 'N'),\n"
         "                'Fórmula para Cálculo ainda não definida! Realize a parametrização no Cadastro de Fórmulas Benefício"
         " Fiscal') FORMULA,\n"
         "       EL.RAZAO_SOCIAL NOME_EMPRESA, F.RAZAO_SOCIAL NOME_FORNECEDOR, CC.DESCRICAO NOME_CONTA_CONTABIL, CC.CONTA,\n"
         "       OC.DESCRICAO NOME_OBJ_CUSTO, ET.CODIGO_ESPECIE, ET.DESCRICAO NOME_ESPECIE, H.DESCRICAO HISTORICO_ICMS\n"
         "  FROM KORVA_VEN.GRUPO_ICMS_BENEFICIO_FISCAL B\n"
         "  JOIN KORVA_VEN.V_BENEFICIO_FISCAL V ON V.CODIGO_BENEFICIO_FISCAL = B.BENEFICIO_FISCAL\n"
         "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = B.CODIGO_EMPRESA\n"
         "  LEFT JOIN KORVA_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = B.EMPRESA_LOCAL_RETENCAO\n"
         "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = B.FORNECEDOR_RETENCAO\n"
         "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = B.CONTA_CONTABIL_RETENCAO\n"
         "  LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = B.OBJETO_CUSTO_RETENCAO\n"
         "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = B.ESPECIE_RETENCAO\n"
         "  LEFT JOIN KORVA_FIS.HISTORICO_ICMS H ON H.ID_HISTORICO_ICMS = B.ID_HISTORICO_ICMS\n"
         " WHERE B.SEQUENCIAL_ITEM_GRUPO_ICMS = :sequencial_item_grupo_icms\n"
         " ORDER BY B.CODIGO_EMPRESA, B.UF"_s);
    // One list of columns yields the three parts of the statements. For UF they are "UF", ":UF"
    // and "UF = :UF". The key is kept out of the update part because it identifies the row.
    // Columns that come from the joins, such as NOME_EMPRESA or CONTA, must stay out, as the base
    // table is what gets written.
    QStringList cb, pb, mb;
    for (const char* c : {"ID_GRUPO_ICMS_BENEFICIO_FISCAL", "SEQUENCIAL_ITEM_GRUPO_ICMS", "BENEFICIO_FISCAL", "CODIGO_EMPRESA", "UF",
                          "ALIQUOTA_CREDITO_PRESUMIDO", "ALIQUOTA_RETENCAO", "ALIQUOTA_CUSTO_ICMS", "DECRETO", "CODIGO_AJUSTE",
                          "CODIGO_AJUSTE_APURACAO", "ID_HISTORICO_ICMS", "OBSERVACAO", "GERAR_TITULO_PAGAR_RETENCAO",
                          "EMPRESA_LOCAL_RETENCAO", "ESPECIE_RETENCAO", "FORNECEDOR_RETENCAO", "CONTA_CONTABIL_RETENCAO",
                          "OBJETO_CUSTO_RETENCAO", "ALIQUOTA_BENEFICIO_FISCAL", "REDUCAO_BENEFICIO_FISCAL",
                          "POSSUI_RESOLUCAO_SEFAZ_33"}) {
        const QString n = QString::fromLatin1(c);
        cb << n;
        pb << u":"_s + n;
        if (n != u"ID_GRUPO_ICMS_BENEFICIO_FISCAL"_s) mb << n + u" = :"_s + n;
    }
    Qr_BeneficioFiscal.SetCachedUpdates(true);
    Qr_BeneficioFiscal.SetUpdateObject(&Upd_BeneficioFiscal);
    Upd_BeneficioFiscal.InsertSQL().SetText(u"insert into KORVA_VEN.GRUPO_ICMS_BENEFICIO_FISCAL (%1)\nvalues (%2)"_s.arg(
        cb.join(u", "_s), pb.join(u", "_s)));
    Upd_BeneficioFiscal.ModifySQL().SetText(u"update KORVA_VEN.GRUPO_ICMS_BENEFICIO_FISCAL set "_s + mb.join(u", "_s) +
                                            u"\n where ID_GRUPO_ICMS_BENEFICIO_FISCAL = :OLD_ID_GRUPO_ICMS_BENEFICIO_FISCAL"_s);
    Upd_BeneficioFiscal.DeleteSQL().SetText(u"delete from KORVA_VEN.GRUPO_ICMS_BENEFICIO_FISCAL\n"
                                             " where ID_GRUPO_ICMS_BENEFICIO_FISCAL = :OLD_ID_GRUPO_ICMS_BENEFICIO_FISCAL"_s);
    // Runs at each opening, and AbreListas reopens the list after a benefit command, so the
    // buttons follow the result: deleting the last benefit disables change and delete.
    Qr_BeneficioFiscal.AfterOpen = [this](DataSet& q) {
        for (const char* c : {"ALIQUOTA_CREDITO_PRESUMIDO", "ALIQUOTA_RETENCAO", "ALIQUOTA_CUSTO_ICMS"})
            Campo(q, c).DisplayFormat = u",0.00"_s;
        for (const char* c : {"ALIQUOTA_CREDITO_BENEFICIO", "ALIQUOTA_RETENCAO_BENEFICIO"}) Campo(q, c).DisplayFormat = u",0.000"_s;
        const bool linhas = !q.IsEmpty();
        Spb_AtualizaBeneficioFiscal->setEnabled(linhas);
        Spb_ExcluirBeneficioFiscal->setEnabled(linhas);
    };
    // A new benefit starts with the kind CP and with zeros in its numeric fields, so later
    // comparisons and the insert do not meet nulls there. Key and rule come from the sequence and
    // the current rule.
    Qr_BeneficioFiscal.AfterInsert = [this](DataSet& q) {
        Campo(q, "ID_GRUPO_ICMS_BENEFICIO_FISCAL").SetAsFloat(ProximoSequencial(u"KORVA_VEN.SQ_GRUPO_ICMS_BENEFICIO_FISCAL"_s));
        Campo(q, "SEQUENCIAL_ITEM_GRUPO_ICMS").SetValue(Valor(Q_Item_Grupo_Icms, "SEQUENCIAL_ITEM_GRUPO_ICMS"));
        Campo(q, "BENEFICIO_FISCAL").SetAsString(u"CP"_s);
        for (const char* c : {"ALIQUOTA_CREDITO_PRESUMIDO", "ALIQUOTA_RETENCAO", "GERAR_TITULO_PAGAR_RETENCAO", "ALIQUOTA_CUSTO_ICMS",
                              "POSSUI_RESOLUCAO_SEFAZ_33"})
            Campo(q, c).SetAsInteger(0);
    };
    // The checks need the dialog's own state, so they live in the dialog. The pointer is set while
    // comBeneficio runs and null otherwise, hence the test.
    Qr_BeneficioFiscal.BeforePost = [this](DataSet& q) {
        if (F_Grupo_Icms_Item_BeneficioFiscal) F_Grupo_Icms_Item_BeneficioFiscal->AntesDeGravar(q);
    };
    // The two rate columns are computed by the query from different fields. A benefit without a
    // state shows ALIQUOTA_BENEFICIO_FISCAL and REDUCAO_BENEFICIO_FISCAL, with null as 0; one with
    // a state shows ALIQUOTA_CREDITO_PRESUMIDO and ALIQUOTA_RETENCAO.
    auto* lb = lista(TS_Beneficio, DBGridBeneficio, &DS_BeneficioFiscal,
          {{u"RAZAO_SOCIAL"_s, u"Empresa"_s, 200}, {u"DESCRICAO_BENEFICIO_FISCAL"_s, u"Benefício"_s, 150},
           {u"UF"_s, u"UF"_s, 40}, {u"ALIQUOTA_CREDITO_BENEFICIO"_s, u"Alíquota"_s, 70},
           {u"ALIQUOTA_RETENCAO_BENEFICIO"_s, u"Alíquota Retenção"_s, 90}, {u"ALIQUOTA_CUSTO_ICMS"_s, u"Alíquota Custo ICMS"_s, 90},
           {u"CODIGO_AJUSTE"_s, u"Código Ajuste Doc. Fiscal"_s, 110}, {u"DECRETO"_s, u"Decreto"_s, 120}});
    DBGridBeneficio->setObjectName(u"DBGridBeneficio"_s);
    auto* bb = new QVBoxLayout;
    Spb_AdicionarBeneficioFiscal = Botao(TS_Beneficio, u"Spb_AdicionarBeneficioFiscal"_s, u"Inclui Benefício Fiscal"_s, u"novo"_s, 150);
    Spb_AtualizaBeneficioFiscal = Botao(TS_Beneficio, u"Spb_AtualizaBeneficioFiscal"_s, u"Altera Item"_s, u"altera"_s, 150);
    Spb_ExcluirBeneficioFiscal = Botao(TS_Beneficio, u"Spb_ExcluirBeneficioFiscal"_s, u"Exclui Benefício Fiscal"_s, u"exclui"_s, 150);
    for (auto* b : {Spb_AdicionarBeneficioFiscal, Spb_AtualizaBeneficioFiscal, Spb_ExcluirBeneficioFiscal}) bb->addWidget(b);
    bb->addStretch(1);
    lb->addLayout(bb);
    Spb_AdicionarBeneficioFiscal->OnClick = [this](QObject*) { Spb_AdicionarBeneficioFiscalClick(); };
    Spb_AtualizaBeneficioFiscal->OnClick = [this](QObject*) { Spb_AtualizaBeneficioFiscalClick(); };
    Spb_ExcluirBeneficioFiscal->OnClick = [this](QObject*) { Spb_ExcluirBeneficioFiscalClick(); };
    // A double click does not look at the button by itself; the test keeps it from opening the
    // dialog when the list is empty and the button disabled.
    DBGridBeneficio->OnDblClick = [this](QObject*) {
        if (Spb_AtualizaBeneficioFiscal->isEnabled()) Spb_AtualizaBeneficioFiscal->Click();
    };
    // Bound once every page exists: selecting a page runs its own step.
    PageControl1->OnChange = [this](QObject*) { PageControl1Change(); };
}

namespace {
// The benefit dialog for one command, released afterwards; the list opened again.
void comBeneficio(TF_Grupo_Icms_Item& r, const std::function<void(TF_Grupo_Icms_Item_BeneficioFiscal&)>& passo)
{
    auto* f = ui::Form::Create<TF_Grupo_Icms_Item_BeneficioFiscal>(r);
    // Locals are destroyed in reverse order: limpa first clears the rule's pointer, then libera
    // frees the form. This holds when passo throws too, so the pointer does not outlive the
    // dialog. In that case the reopening of the lists is skipped.
    ui::FreeAtExit libera(f);
    r.F_Grupo_Icms_Item_BeneficioFiscal = f;
    struct Limpa {
        TF_Grupo_Icms_Item_BeneficioFiscal*& f;
        ~Limpa() { f = nullptr; }
    } limpa{r.F_Grupo_Icms_Item_BeneficioFiscal};
    passo(*f);
    // Reopening brings the joined names and the computed rates of the changed benefit, which the
    // cached row does not recalculate.
    r.AbreListas();
}
} // namespace

void TF_Grupo_Icms_Item::Spb_AdicionarBeneficioFiscalClick()
{
    // The state is noted before saving, because afterwards the row is no longer in insert. A rule
    // that was new is then put back into edit, so that the user can go on filling it after the
    // benefit dialog closes.
    const bool nova = Q_Item_Grupo_Icms.State() == db::DataSetState::Insert;
    if (!GravaRegraNova()) return;
    if (nova) Q_Item_Grupo_Icms.Edit();
    comBeneficio(*this, [this](TF_Grupo_Icms_Item_BeneficioFiscal& f) { f.NovoRegistro(Qr_BeneficioFiscal); });
}

void TF_Grupo_Icms_Item::Spb_AtualizaBeneficioFiscalClick()
{
    // The command can be called with no benefit to open; an empty list returns before a dialog is
    // created.
    if (Qr_BeneficioFiscal.IsEmpty()) return;
    comBeneficio(*this, [this](TF_Grupo_Icms_Item_BeneficioFiscal& f) { f.AlteraRegistro(Qr_BeneficioFiscal); });
}

void TF_Grupo_Icms_Item::Spb_ExcluirBeneficioFiscalClick()
{
    // Deleting also goes through the dialog form, which runs the deletion on the current row. With
    // no row there is nothing to create it for.
    if (Qr_BeneficioFiscal.IsEmpty()) return;
    comBeneficio(*this, [this](TF_Grupo_Icms_Item_BeneficioFiscal& f) { f.ExcluiRegistro(Qr_BeneficioFiscal); });
}

// Links a coded field to the column that keeps its description, replacing the field's found and
// cleared handlers. The optional reducao is the reduction that belongs to that CST. The names are
// captured by value because the handlers outlive the call.
void TF_Grupo_Icms_Item::ligaDescricao(CampoCodificado* c, const QString& coluna, const char* reducao)
{
    c->AoEncontrar = [this, coluna, reducao](CampoCodificado& cc) {
        Q_Item_Grupo_Icms.FieldByName(coluna).SetAsString(cc.Descricao->Caption());
        // A found CST leaves no empty reduction beside it.
        if (reducao && Editando(Q_Item_Grupo_Icms) && Campo(Q_Item_Grupo_Icms, reducao).IsNull())
            Campo(Q_Item_Grupo_Icms, reducao).SetAsInteger(0);
        // The column name singles out the rule's own CST; the Simples Nacional and final consumer
        // CSTs leave the tax type alone. A CST without a tax type keeps the one already in the
        // rule.
        if (coluna == u"DESCRICAO_SITUACAO_TRIBUTARIA"_s) {
            // The CST's tax type goes with it.
            const SituacaoCst s = situacao(Campo(Q_Item_Grupo_Icms, "CODIGO_SITUACAO_TRIBUTARIA").AsString());
            if (!s.tipoTributacao.isNull()) Campo(Q_Item_Grupo_Icms, "CODIGO_TIPO_TRIBUTACAO").SetValue(s.tipoTributacao);
        }
        // Comes last because the pass reads CODIGO_TIPO_TRIBUTACAO, which may have just changed
        // above. Run earlier, it would decide by the previous CST's tax type.
        AplicaHabilitacao();
    };
    c->AoLimpar = [this, coluna](CampoCodificado&) {
        Q_Item_Grupo_Icms.FieldByName(coluna).Clear();
        AplicaHabilitacao();
    };
}

// FUNDERSUL fills its references' names, Simples Nacional and the final consumer follow their CST,
// the benefits' grid takes the focus.
void TF_Grupo_Icms_Item::PageControl1Change()
{
    ui::TabSheet* p = PageControl1->ActivePage();
    if (p == TS_Fundersul) ForcaOnExit();
    else if (p == TS_SimplesNacional) HabilitaSimplesNacional(CamposSimples->get<ui::DBCheckBox>("POSSUI_EXCEC_SIMPLES_NACIONAL")->isChecked());
    else if (p == TS_ConsumidorFinal) habilitaConsumidorFinal(true);
    else if (p == TS_Beneficio && DBGridBeneficio->isEnabled()) DBGridBeneficio->setFocus(Qt::OtherFocusReason);
}

void TF_Grupo_Icms_Item::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    // These two dialogs are created once and reused while the form lives. The benefit dialog is
    // different: comBeneficio makes and frees one for each command.
    F_Imposto = ui::Form::Create<TF_Grupo_Icms_Item_Imposto>(*this);
    F_Pauta = ui::Form::Create<TF_GrupoIcmsItemProdutoPauta>(*this);
}

void TF_Grupo_Icms_Item::FormDestroy()
{
    // The child dialogs are bound to this form's queries and data sources, so they are freed
    // before the base class takes the form down. The pointers are cleared so that nothing reaches
    // a freed dialog.
    if (F_Imposto) F_Imposto->Free();
    if (F_Pauta) F_Pauta->Free();
    F_Imposto = nullptr;
    F_Pauta = nullptr;
    TF_DetailGrid2::FormDestroy();
}

// The parameter takes effect on opening, so each list is closed, given the current rule's key and
// opened again. It is called when the form is shown, after a new rule is saved and after a benefit
// command.
void TF_Grupo_Icms_Item::AbreListas()
{
    const QVariant regra = Valor(Q_Item_Grupo_Icms, "SEQUENCIAL_ITEM_GRUPO_ICMS");
    for (db::Query* q : {&Q_Imposto, &Q_ItemProdutosPauta, &Qr_BeneficioFiscal}) {
        q->Close();
        q->ParamByName(u"sequencial_item_grupo_icms"_s).SetValue(regra);
        q->Open();
    }
}

void TF_Grupo_Icms_Item::FormShow()
{
    FirstTabField = Cabecalho->controle(u"DBEdit4"_s);
    TF_DetailGrid2::FormShow();
    for (const char* c : {"DBEdit2", "DBEdit4", "DBEdit1", "DBEdit3"}) Cabecalho->codificado(QString::fromLatin1(c))->Atualiza();
    CamposSimples->codificado(u"edtCSTSimplesNacional"_s)->Atualiza();
    CamposConsumidor->codificado(u"edt_CST_CONSUMIDOR_FINAL"_s)->Atualiza();
    // The form is reused from one rule to the next, so the decision made for the previous rule's
    // account must not lock this one's cost object.
    objetoRetencao_.reset();
    db::Query& q = Q_Item_Grupo_Icms;
    // A changed rule's account: its key and cost object as the account has them now.
    const bool alterando = q.State() == db::DataSetState::Edit;
    // Limited to a rule being changed, because verifica_conta_contabil puts the row in edit:
    // without the test, opening a rule just to view it would start an edit. The account counts as
    // present if either its key or its number is stored.
    if (alterando && Grupo.plano_contas_unificado == 1
        && (Campo(q, "CONTA_CONTABIL_RETENCAO").AsFloat() > 0 || Campo(q, "CONTA").AsFloat() > 0))
        verifica_conta_contabil(Campo(q, "CONTA").AsFloat());
    AbreListas();
    AplicaHabilitacao();
    // Placed after the enabling pass, which decides whether this tab is visible for the rule. The
    // names are fetched now so that they are ready when the user opens the page.
    if (PageControl1->TabVisible(TS_Fundersul)) ForcaOnExit();
    PageControl1->SetActivePage(TS_Geral);
}

// Brings the row into line with its retention account: looks the account up, lets
// DecideContaRetencao settle the key and the cost object, writes the decision and shows it. It
// puts the row in edit when it is not, so call it where a change is acceptable.
void TF_Grupo_Icms_Item::verifica_conta_contabil(double conta)
{
    db::Query& q = Q_Item_Grupo_Icms;
    const ContaRetencao c = contaRetencao(conta);
    if (!Editando(q)) q.Edit();
    LinhaDataSet linha(q);
    const DecisaoConta d = DecideContaRetencao(conta, c);
    AplicaContaRetencao(linha, d);
    // These three members carry the result onward. AplicaHabilitacao reads the decision to lock or
    // free the cost object, and pesquisaObjetoCusto uses the count and the account key to narrow
    // its list.
    objetoRetencao_ = d.objeto;
    objetosDaConta_ = c.possuiObjetoCusto;
    chaveDaConta_ = c.codigoContaContabil;
    CampoCodificado* objeto = CamposCredito->codificado(u"DBEdit16"_s);
    objeto->Atualiza();
    // Two conditions must hold: the account leaves the object to the user, and the payable is
    // ticked. A free object without a payable stays locked.
    const bool livre = d.objeto == ObjetoCusto::Livre && Campo(q, "GERAR_TITULO_PAGAR_RETENCAO").AsInteger() == 1;
    Habilita(objeto->Edit, livre);
    objeto->Botao->setEnabled(livre);
}

QVariant TF_Grupo_Icms_Item::pesquisaObjetoCusto()
{
    const bool unificado = Grupo.plano_contas_unificado == 1;
    // Refreshes the count and the account key first, since the account may have been typed without
    // its exit having run. Otherwise the list could belong to the previous account.
    if (unificado) verifica_conta_contabil(Campo(Q_Item_Grupo_Icms, "CONTA").AsFloat());
    // With three linked objects the list shows the active ones among those three. With one or none
    // there is no choice to narrow, so the general list of active objects is used, as it is
    // without a unified chart.
    if (unificado && objetosDaConta_ > 1)
        return PesquisaCodigo2(u"SELECT /*PRG# 4434*/ O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\"\n"
                                "  FROM KORVA_GER.OBJETO_CUSTO O\n"
                                "  JOIN KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO C ON C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
                                " WHERE O.ATIVO = 1 AND C.CODIGO_CONTA_CONTABIL = "_s +
                                    QString::number(chaveDaConta_.toLongLong()),
                               2, 2, Operador::Contendo);
    return PesquisaCodigo2(u"SELECT DESCRICAO \"Descrição\", CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO"
                            " WHERE ATIVO = 1"_s,
                           2, 2, Operador::Contendo);
}

// AStatus opens or closes the five references with their buttons, and AClearFields empties them.
// They are separate because the enabling pass must close the fields without losing stored values,
// while unticking the payable does both.
void TF_Grupo_Icms_Item::HabilitaFundersul(bool AStatus, bool AClearFields)
{
    db::Query& q = Q_Item_Grupo_Icms;
    if (AClearFields && !Editando(q)) q.Edit();
    const char* const campos[][2] = {{"DBE_EmpresaLocal", "EMPRESA_LOCAL_FUNDERSUL"}, {"DBE_Especie", "ESPECIE_FUNDERSUL"},
                                     {"DBE_Fornecedor", "FORNECEDOR_FUNDERSUL"}, {"DBE_ContaContabil", "CONTA_CONTABIL_FUNDERSUL"},
                                     {"DBE_ObjetoCusto", "OBJETO_CUSTO_FUNDERSUL"}};
    for (const auto& c : campos) {
        CampoCodificado* r = CamposFundersul->codificado(QString::fromLatin1(c[0]));
        Habilita(r->Edit, AStatus);
        r->Botao->setEnabled(AStatus);
        if (!AClearFields) continue;
        // A field that is already null is not written again. The label is cleared in any case,
        // because no column feeds it and it would keep showing the old name.
        if (!Campo(q, c[1]).IsNull()) Campo(q, c[1]).Clear();
        r->Descricao->clear();
    }
}

// The FUNDERSUL names are not kept in columns of the row, unlike the retention's, so they have to
// be looked up from the stored codes whenever the page is shown.
void TF_Grupo_Icms_Item::ForcaOnExit()
{
    for (const char* c : {"DBE_EmpresaLocal", "DBE_Especie", "DBE_Fornecedor", "DBE_ContaContabil", "DBE_ObjetoCusto"})
        CamposFundersul->codificado(QString::fromLatin1(c))->Atualiza();
}

void TF_Grupo_Icms_Item::aplicaDiferimento(ui::DBCurrencyEdit* edit, const QString& cst, const SituacaoCst& s)
{
    // No CST asks nothing (-1 stays): off; a CST gone from the table defers nothing.
    const int flag = cst.isEmpty() ? -1 : s.existe ? s.diferimento : 0;
    // While the row is in edit, the shared deferral routine gets the CST and the flag and handles
    // the field. When the rule is just being viewed, the field is simply enabled for flag 1 and
    // disabled for 0 or -1.
    if (Editando(Q_Item_Grupo_Icms))
        HabilitaCampoDiferimento(cst, edit, flag);
    else
        Habilita(edit, flag == 1);
}

void TF_Grupo_Icms_Item::HabilitaSimplesNacional(bool on)
{
    db::Query& q = Q_Item_Grupo_Icms;
    const QString cst = Campo(q, "CST_SIMPLES_NACIONAL").AsString().trimmed();
    const SituacaoCst s = situacao(cst);
    // The exception counts when the page is on, the box is ticked in the row and a CST is given.
    // Without a CST the plain values stay open, so the user can fill them in, but substitution and
    // deferral stay closed.
    const bool regra = on && Campo(q, "POSSUI_EXCEC_SIMPLES_NACIONAL").AsInteger() == 1 && !cst.isEmpty();
    auto* diferido = CamposSimples->get<ui::DBCurrencyEdit>("ICMS_DIFERIDO_SIMPLES_NACIONAL");
    for (QWidget* w : CamposSimples->ordem()) {
        auto* d = dynamic_cast<ui::DataAware*>(w);
        // The tick itself is passed over, because once disabled it could not be used to turn the
        // exception back on. The deferral field has its own rule at the end of the method.
        if (!d || w == diferido || d->DataField() == u"POSSUI_EXCEC_SIMPLES_NACIONAL"_s) continue;
        const QString f = d->DataField();
        bool habilita = on;
        if (f.endsWith(u"_SSN"_s)) habilita = regra && s.substituicao == 1;
        // Must follow the previous test, since this column also ends in _SSN and its own condition
        // replaces the general one. With CST 060 and no substitution flag, the margin fields are
        // closed while this box is open.
        if (f == u"CALCULA_ICMSST_RETIDO_SSN"_s) habilita = regra && cst == u"060"_s;
        Habilita(w, habilita);
    }
    if (auto* b = CamposSimples->codificado(u"edtCSTSimplesNacional"_s)) b->Botao->setEnabled(on);
    // Deferral depends on the CST's own flag, so it is asked for just when the exception applies.
    // In the other case the field is closed without consulting the CST.
    if (regra)
        aplicaDiferimento(diferido, cst, s);
    else
        Habilita(diferido, false);
}

// The argument tells the showing of the page from the general enabling pass. Both set the fields,
// but just the first zeroes stored values that the CST does not allow.
void TF_Grupo_Icms_Item::habilitaConsumidorFinal(bool pagina)
{
    db::Query& q = Q_Item_Grupo_Icms;
    const QString cst = Campo(q, "CST_CONSUMIDOR_FINAL").AsString().trimmed();
    const SituacaoCst s = situacao(cst);
    const bool substituicao = !cst.isEmpty() && s.substituicao == 1;
    for (QWidget* w : CamposConsumidor->ordem()) {
        auto* d = dynamic_cast<ui::DataAware*>(w);
        if (!d) continue;
        const QString f = d->DataField();
        if (f.endsWith(u"_SSC"_s)) Habilita(w, substituicao);
        // Comes after the general _SSC test because this column has that ending too, and CST 060
        // alone decides it.
        if (f == u"CALCULA_ICMSST_RETIDO_SSC"_s) Habilita(w, cst == u"060"_s);
    }
    aplicaDiferimento(CamposConsumidor->get<ui::DBCurrencyEdit>("ICMS_DIFERIDO_CONSUMIDOR_FINAL"), cst, s);
    // Showing the page leaves no greyed-out substitution values stored.
    if (!pagina || cst.isEmpty() || !Editando(q)) return;
    // Null and non-zero values become 0, while a stored 0 is left alone, so opening the page does
    // not mark an already correct rule as changed.
    auto zera = [&q](const char* c) {
        if (Campo(q, c).IsNull() || Campo(q, c).AsFloat() != 0) Campo(q, c).SetAsInteger(0);
    };
    if (!substituicao)
        for (const char* c : {"MARGEM_LUCRO_SSC", "REDUCAO_SUBSTITUICAO_SSC", "ANULACAO_PROPORCIONAL_SSC", "ICMS_INTERNO_SSC"}) zera(c);
    if (cst != u"060"_s) zera("CALCULA_ICMSST_RETIDO_SSC");
}

void TF_Grupo_Icms_Item::DBCB_POSSUI_EXCECAO_BASE_PIS_COFINSClick()
{
    db::Query& q = Q_Item_Grupo_Icms;
    auto* caixa = CamposGeral->get<ui::DBCheckBox>("POSSUI_EXCECAO_BASE_PIS_COFINS");
    const char* const deducoes[] = {"DEDUZ_ICMS_BASE_PIS", "DEDUZ_FECP_BASE_PIS", "DEDUZ_ICMS_BASE_COFINS", "DEDUZ_FECP_BASE_COFINS"};
    // A ticked box that is disabled counts as unticked: the deductions are then zeroed in edit
    // mode and their boxes closed.
    const bool marcada = caixa->isEnabled() && caixa->isChecked();
    if (marcada) {
        pr_HabilitaExcecaoBaseCalculoPisCofins();
    } else if (Editando(q)) {
        for (const char* c : deducoes) Campo(q, c).SetAsInteger(0);
    }
    for (const char* c : deducoes) CamposGeral->controle(QString::fromLatin1(c))->setEnabled(marcada);
}

// Starts the exception from the company's own deduction flags, which the user can then change. The
// two ICMS columns have other names in the company table, hence the pairs. If the company is not
// found, the rule keeps its flags.
void TF_Grupo_Icms_Item::pr_HabilitaExcecaoBaseCalculoPisCofins()
{
    db::Query& q = Q_Item_Grupo_Icms;
    if (!Editando(q)) return;
    auto e = consulta(u"SELECT DEDUZ_ICMS_PIS, DEDUZ_FECP_BASE_PIS, DEDUZ_ICMS_COFINS, DEDUZ_FECP_BASE_COFINS\n"
                      "  FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA"_s);
    e->ParamByName(u"EMPRESA"_s).SetValue(EmpresaAtual());
    e->Open();
    if (e->IsEmpty()) return;
    const char* const copia[][2] = {{"DEDUZ_ICMS_BASE_PIS", "DEDUZ_ICMS_PIS"}, {"DEDUZ_FECP_BASE_PIS", "DEDUZ_FECP_BASE_PIS"},
                                    {"DEDUZ_ICMS_BASE_COFINS", "DEDUZ_ICMS_COFINS"},
                                    {"DEDUZ_FECP_BASE_COFINS", "DEDUZ_FECP_BASE_COFINS"}};
    for (const auto& c : copia) Campo(q, c[0]).SetAsInteger(Campo(*e, c[1]).AsInteger());
}

// Collects everything HabilitaRegra looks at into one plain structure: the row, the CST, the
// company, the system parameters and the group's configuration. It changes neither row nor
// controls, so a new condition starts with a field here and is decided there.
EntradaHabilitacao TF_Grupo_Icms_Item::Entrada()
{
    db::Query& q = Q_Item_Grupo_Icms;
    EntradaHabilitacao e;
    e.cst = Campo(q, "CODIGO_SITUACAO_TRIBUTARIA").AsString();
    e.situacao = situacao(e.cst);
    e.tipoTributacaoRegra = Campo(q, "CODIGO_TIPO_TRIBUTACAO").AsInteger();
    e.destino = Campo(q, "DESTINO").AsString();
    const QVariant empresa = EmpresaAtual();
    auto pais = consulta(u"SELECT P.CODIGO_PAIS FROM KORVA_FIS.EMPRESA E JOIN KORVA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS\n"
                         " WHERE E.CODIGO_EMPRESA = :E"_s);
    pais->ParamByName(u"E"_s).SetValue(empresa);
    pais->Open();
    // A company with no country row is treated as having code 55. The country from the system
    // parameter is passed on separately below.
    e.paisEmpresa = pais->IsEmpty() ? u"55"_s : Campo(*pais, "CODIGO_PAIS").AsString();
    e.codigoPaisConfig = ParametroSistema(u"CODIGO_PAIS_EMPRESA"_s).toLongLong();
    e.ramoAtividade = RamoAtividadeEmpresa(empresa.toDouble());
    e.inserindo = q.State() == db::DataSetState::Insert;
    e.config = Grupo.Config;
    e.utilizaFundersul = ParametroSistema(u"UTILIZA_FUNDERSUL"_s).toInt();
    e.tipoDocumento = Campo(q, "TIPO_DOCUMENTO_ICMSST_ANTEC").AsString();
    e.possuiExcecaoPisCofins = Campo(q, "POSSUI_EXCECAO_BASE_PIS_COFINS").AsInteger() == 1;
    e.descontoIsentoMarcado = Campo(q, "DESCONTA_ICMS_ISENTO").AsInteger() == 1;
    e.tipoFundoPobreza = Campo(q, "TIPO_FUNDO_POBREZA_DIFAL").AsString();
    // True just when both the type and the rate are null, which tells a fund that was not filled
    // in from one where the user chose a type and has yet to give the rate.
    e.fundoPobrezaVazio = Campo(q, "TIPO_FUNDO_POBREZA_DIFAL").IsNull() && Campo(q, "ALIQUOTA_FUNDO_POBREZA_DIFAL").IsNull();
    if (!Campo(q, "CODIGO_NATUREZA_OPERACAO").IsNull()) {
        // The flag becomes true for an operation that exists with OPERACAO 'S' and TIPO_NATUREZA
        // 'DE'. A rule with no operation skips the query and keeps the default.
        auto n = consulta(u"SELECT 1 FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = :N\n"
                          "   AND OPERACAO = 'S' AND TIPO_NATUREZA = 'DE'"_s);
        n->ParamByName(u"N"_s).SetValue(Valor(q, "CODIGO_NATUREZA_OPERACAO"));
        n->Open();
        e.cfopDE = !n->IsEmpty();
    }
    return e;
}

// The one place that turns the rule's state into what the screen allows. It gathers the inputs,
// has HabilitaRegra decide, and then applies the decision to values, fields and pages. It may be
// called at any time: the values it sets itself are written just in edit mode, and viewing a rule
// merely changes the controls.
void TF_Grupo_Icms_Item::AplicaHabilitacao()
{
    db::Query& q = Q_Item_Grupo_Icms;
    const EntradaHabilitacao e = Entrada();
    const Habilitacao h = HabilitaRegra(e);
    const bool edita = Editando(q);
    // Writes a value just when the row is in edit and holds something else. As the pass runs after
    // nearly every change, rewriting equal values would mark the row as modified for no reason.
    auto zera = [&](std::initializer_list<const char*> campos, const QVariant& v = 0) {
        if (!edita) return;
        for (const char* c : campos)
            if (Valor(q, c) != v) Campo(q, c).SetValue(v);
    };
    Habilita(Cabecalho->controle(u"ALIQUOTA"_s), h.aliquota);
    if (h.zeraAliquota) zera({"ALIQUOTA"});
    Habilita(CamposGeral->controle(u"REDUCAO"_s), h.reducao);
    if (h.zeraReducao) zera({"REDUCAO", "REDUCAO_CONSUMIDOR_FINAL"});
    dbcheckDescontaIcmsIsento->setEnabled(h.descontoIsento);
    if (h.limpaDescontoIsento) zera({"DESCONTA_ICMS_ISENTO"});
    // Reads the box and the column after the lines above may have disabled or cleared them, so a
    // tick removed in this pass closes its rate in the same pass.
    Habilita(CamposGeral->controle(u"ALIQUOTA_DESCONTO_ICMS_ISENTO"_s),
             dbcheckDescontaIcmsIsento->isEnabled() && Campo(q, "DESCONTA_ICMS_ISENTO").AsInteger() == 1);
    GB_Substituicao->setEnabled(h.substituicao);
    cxCalculaICMSRetido->setEnabled(h.retidoAnterior);
    for (const char* c : {"GERA_COMISSAO", "GERA_CONTAS_RECEBER", "GERA_SAIDA_ESTOQUE"})
        Cabecalho->controle(QString::fromLatin1(c))->setEnabled(h.flagsCriacao);
    CamposGeral->controle(u"REGIME_RICMS_DECRETO_49113"_s)->setEnabled(h.flagsCriacao);
    Habilita(CamposStAntecipado->controle(u"CODIGO_DAE"_s), h.codigoDae);
    if (h.limpaCodigoDae && edita && !Campo(q, "CODIGO_DAE").IsNull()) Campo(q, "CODIGO_DAE").Clear();
    for (const char* c : {"DEDUZ_ICMS_BASE_PIS", "DEDUZ_ICMS_BASE_COFINS", "DEDUZ_FECP_BASE_PIS", "DEDUZ_FECP_BASE_COFINS"})
        CamposGeral->controle(QString::fromLatin1(c))->setEnabled(h.deducoesPisCofins);
    // Sets the type before the fund's rate is shown or hidden below. Writing "G" goes through
    // zera, so a rule already at "G" is not touched.
    if (h.tipoFundoPobrezaGeral) zera({"TIPO_FUNDO_POBREZA_DIFAL"}, u"G"_s);
    if (h.zeraDifal) zera({"ALIQUOTA_INTERNA_DEST_DIFAL", "ALIQ_INT_REDUCAO_DEST_DIFAL", "ALIQUOTA_FUNDO_POBREZA_DIFAL"});
    CamposDifal->controle(u"ALIQUOTA_FUNDO_POBREZA_DIFAL"_s)->setVisible(h.aliquotaFundoPobreza);
    if (h.limpaFundoPobreza && edita && !Campo(q, "ALIQUOTA_FUNDO_POBREZA_DIFAL").IsNull())
        Campo(q, "ALIQUOTA_FUNDO_POBREZA_DIFAL").Clear();
    // Deferral only where the CST allows it; the Simples Nacional and final-consumer values by their own CST.
    aplicaDiferimento(CamposGeral->get<ui::DBCurrencyEdit>("ICMS_DIFERIDO"), e.cst.trimmed(), e.situacao);
    const QString cstSn = Campo(q, "CST_SIMPLES_NACIONAL").AsString().trimmed();
    // Has to precede HabilitaSimplesNacional, which has the last word on this field: when the
    // exception does not apply, it closes the field that a deferring CST opened here.
    aplicaDiferimento(CamposSimples->get<ui::DBCurrencyEdit>("ICMS_DIFERIDO_SIMPLES_NACIONAL"), cstSn, situacao(cstSn));
    HabilitaSimplesNacional(Campo(q, "POSSUI_EXCEC_SIMPLES_NACIONAL").AsInteger() == 1);
    // False because this is not the showing of the page: the fields are set and the stored
    // substitution values stay.
    habilitaConsumidorFinal(false);
    // The second argument is false here on purpose: the references follow the payable, but a
    // general pass must not erase them. Clearing belongs to the click on the box.
    HabilitaFundersul(Campo(q, "GERAR_TITULO_PAGAR_FUNDERSUL").AsInteger() == 1, false);
    // The retention's references with its payable; the cost object as the account left it.
    const bool retencao = Campo(q, "GERAR_TITULO_PAGAR_RETENCAO").AsInteger() == 1;
    for (const char* c : {"DBEdit12", "DBEdit13", "DBEdit14", "DBEdit15", "DBEdit16"}) {
        CampoCodificado* r = CamposCredito->codificado(QString::fromLatin1(c));
        // The first four references follow the payable alone. The cost object, DBEdit16, also
        // needs the account's decision to be free; an empty decision, as after opening a rule or
        // unticking the payable, counts as free.
        const bool on = retencao && (qstrcmp(c, "DBEdit16") != 0 || !objetoRetencao_ || *objetoRetencao_ == ObjetoCusto::Livre);
        Habilita(r->Edit, on);
        r->Botao->setEnabled(on);
    }
    // The DIEF lists do not depend on the rule, so they are opened the first time the page applies
    // and stay open. Testing one is enough, because both are opened together.
    if (h.paginaDief && !Q_DiefCom.Active()) {
        Q_DiefCom.Open();
        Q_DiefSem.Open();
    }
    // Pages.
    ui::SetButtonStyle(*PageControl1, h.paginasBotoes);
    // The Simples Nacional, final consumer and benefit tabs are not decided here and keep their
    // visibility. The presumed credit tab is not touched either, so it stays hidden as it was
    // created.
    PageControl1->SetTabVisible(TS_Geral, h.paginaGeral);
    PageControl1->SetTabVisible(TS_Impostos, h.paginaImpostos);
    PageControl1->SetTabVisible(TS_Pauta, h.paginaPauta);
    PageControl1->SetTabVisible(TS_STAntecipado, h.paginaStAntecipado);
    PageControl1->SetTabVisible(TS_Difal, h.paginaDifal);
    PageControl1->SetTabVisible(TS_Fundersul, h.paginaFundersul);
    PageControl1->SetTabVisible(TS_Dief, h.paginaDief);
    PageControl1->setVisible(h.paginas);
    Panel_Suframa->setVisible(h.suframa);
    Cabecalho->rotulo(u"DESCONTO_SUFRAMA"_s)->setVisible(h.suframa);
    Cabecalho->controle(u"DBEdit_Inciso"_s)->setVisible(h.inciso);
    Cabecalho->controle(u"DBEdit_Inciso"_s)->setEnabled(h.inciso);
    Cabecalho->rotulo(u"DBEdit_Inciso"_s)->setVisible(h.inciso);
    Cabecalho->rotulo(u"DBEdit3"_s)->SetCaption(h.rotuloCst);
    // If the destination or CST changes while the DIFAL page is in front and the page stops
    // applying, the first page is brought forward instead of a hidden one.
    if (!h.paginaDifal && PageControl1->ActivePage() == TS_Difal) PageControl1->setCurrentIndex(0);
}

// Finds the control of a refused column so that the focus can go to it. The names are compared
// without regard to case, and the first match wins. Columns with no field in these sets, such as
// the DIEF operations, give null, which the caller has to accept.
QWidget* TF_Grupo_Icms_Item::controleDoCampo(const QString& campo) const
{
    for (const auto* c : {Cabecalho.get(), CamposGeral.get(), CamposSt.get(), CamposStAntecipado.get(), CamposDifal.get(),
                          CamposSimples.get(), CamposConsumidor.get(), CamposCredito.get(), CamposFundersul.get()}) {
        for (QWidget* w : c->ordem()) {
            // The sets may hold widgets that are not bound to a column; the cast gives null for
            // those and they are passed over.
            auto* d = dynamic_cast<ui::DataAware*>(w);
            if (d && d->DataField().compare(campo, Qt::CaseInsensitive) == 0) return w;
        }
    }
    return nullptr;
}

// Runs the save checks on the row and turns a refusal into a message, a focus change and an Abort.
// An empty result means that the row passed and the post goes on.
void TF_Grupo_Icms_Item::AntesDeGravar(DataSet& q)
{
    LinhaDataSet linha(q);
    // The checks depend on whether the discount box is open as well as ticked, which the row alone
    // cannot tell, so the state of the control is handed over.
    const ControlesRegra ctl{dbcheckDescontaIcmsIsento->isEnabled(), dbcheckDescontaIcmsIsento->isChecked()};
    const auto r = VerificaRegra(linha, Grupo.Config, ctl, consultas());
    if (!r) return;
    QWidget* w = controleDoCampo(r->campo);
    if (!r->mensagem.isEmpty()) ui::Dialogs::MessageDlg(r->mensagem, r->tipo, ui::mbOK);
    // A field on a page needs that page brought forward, so the page control does the focusing; a
    // header field takes the focus directly. A disabled or missing control is skipped, and the
    // message alone explains the refusal.
    if (w && w->isEnabled()) PageControl1->isAncestorOf(w) ? PageControl1->FocusControl(w) : w->setFocus(Qt::OtherFocusReason);
    throw platform::Abort();
}

// Makes sure the rule is stored before something that refers to its key. A rule not in insert has
// nothing to do, and a new one is saved and its lists reopened for its key. Both paths return
// true; the Abort thrown by a refused check is not caught here.
bool TF_Grupo_Icms_Item::GravaRegraNova()
{
    if (Q_Item_Grupo_Icms.State() != db::DataSetState::Insert) return true;
    Grava();
    AbreListas();
    return true;
}

// ---- aggregated tax ---------------------------------------------------------------

TF_Grupo_Icms_Item_Imposto::TF_Grupo_Icms_Item_Imposto(TF_Grupo_Icms_Item& regra) : TF_DetailGrid2(&regra)
{
    setObjectName(u"F_Grupo_Icms_Item_Imposto"_s);
    SetCaption(u"Detalhes Impostos Agregados"_s);
    // Bound to the rule form's data source, so the dialog edits the current row of the list there
    // and needs no query of its own. The tax search offers the types marked with SAIDA for the
    // country of the session's company.
    Campos = std::make_unique<LinhasCampos>(Client(), &regra.DS_Imposto, std::initializer_list<CampoTela>{
        {.rotulo = u"Ordem"_s, .campo = u"ORDEM"_s, .nome = u"DBEdit2"_s, .largura = 60, .tamanho = 6},
        {.rotulo = u"Tipo Imposto"_s, .campo = u"CODIGO_TIPO_IMPOSTO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s,
         .largura = 60,
         .codigo = {.pesquisa = u"SELECT T.DESCRICAO \"Nome\", T.CODIGO_TIPO_IMPOSTO \"Código\"\n"
                                 "  FROM KORVA_FIS.TIPO_IMPOSTO T\n"
                                 "  JOIN KORVA_FIS.PAIS_TIPO_IMPOSTO P ON P.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO\n"
                                 "  JOIN KORVA_FIS.EMPRESA E ON E.ID_PAIS = P.ID_PAIS\n"
                                 " WHERE T.SAIDA = 1 AND E.CODIGO_EMPRESA = PKG_KORVA.GET_EMPRESA()\n"
                                 " ORDER BY 2"_s,
                    .tabela = u"KORVA_FIS.TIPO_IMPOSTO"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_TIPO_IMPOSTO"_s,
                    .porPalavra = false, .nomeBotao = u"b_tipo_imposto"_s, .nomeDescricao = u"lbl_TipoImposto"_s}},
        {.rotulo = u"Alíquota"_s, .campo = u"ALIQUOTA"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit3"_s, .largura = 90,
         .sufixo = u"%"_s},
        {.rotulo = u"Fórmula Venda"_s, .campo = u"FORMULA"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemo1"_s, .tamanho = 4000},
        {.rotulo = u"Fórmula Devolução"_s, .campo = u"FORMULA_DEVOLUCAO"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemo2"_s,
         .tamanho = 4000},
    });
    ClientLayout()->addLayout(Campos->layout());
    ui::DotAsComma(Campos->controle(u"DBEdit3"_s));
    // The description comes from a join, so it is copied into the row by hand; otherwise the grid
    // would show the new tax without a name, or with the old one, until the list is opened again.
    // The rule form frees this dialog, so the captured reference stays valid.
    Campos->codificado(u"DBEdit1"_s)->AoEncontrar = [&regra](CampoCodificado& c) {
        Campo(regra.Q_Imposto, "DESCRICAO_TIPO_IMPOSTO").SetAsString(c.Descricao->Caption());
    };
    FirstTabField = Campos->controle(u"DBEdit2"_s);
    resize(560, 420);
}

void TF_Grupo_Icms_Item_Imposto::FormShow()
{
    FirstTabField = Campos->controle(u"DBEdit2"_s);
    TF_DetailGrid2::FormShow();
    Campos->codificado(u"DBEdit1"_s)->Atualiza();
    // The formulas are the administrator's.
    const bool admin = UsuarioPossuiRole(u"KORVA_ADMIN"_s);
    for (const char* m : {"DBMemo1", "DBMemo2"}) {
        auto* memo = Campos->get<ui::DBMemo>(m);
        // Users without the role may read the formulas but not type in them. Read-only is what
        // blocks the typing; the line after Habilita enables the memo again for everyone, so that
        // a long formula can still be scrolled. It has to stay last, or it would be undone.
        memo->SetReadOnly(!admin);
        Habilita(memo, admin);
        memo->setEnabled(true);
    }
}

// ---- price-list exclusion -----------------------------------------------------------

TF_GrupoIcmsItemProdutoPauta::TF_GrupoIcmsItemProdutoPauta(TF_Grupo_Icms_Item& regra) : TF_DetailGrid5(&regra)
{
    setObjectName(u"F_GrupoIcmsItemProdutoPauta"_s);
    SetCaption(u"Detalhes Produtos que não incide sobre a Pauta"_s);
    // A reference to the rule query itself, which the two lambdas below go on using each time the
    // user types a code or searches. They read the group key at that moment, so the reused dialog
    // follows whichever rule is current.
    db::Query& regras = regra.Q_Item_Grupo_Icms;
    Campos = std::make_unique<LinhasCampos>(Client(), &regra.DS_ItemProdutosPauta, std::initializer_list<CampoTela>{
        {.rotulo = u"Produto"_s, .campo = u"CODIGO_PRODUTO"_s, .tipo = TipoCampo::Codigo, .nome = u"edtProduto"_s, .largura = 100,
         .codigo = {.busca = [&regras](const QVariant& codigo) {
                        // Accepts a product just within the rule's ICMS group, the same condition
                        // the list's BeforePost applies, so a foreign product is already unknown
                        // while it is being typed. An empty text tells the field that nothing was
                        // found.
                        auto q = consulta(u"SELECT DESCRICAO FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :C\n"
                                          "   AND SEQUENCIAL_GRUPO_ICMS = :G"_s);
                        q->ParamByName(u"C"_s).SetAsString(codigo.toString().trimmed());
                        q->ParamByName(u"G"_s).SetValue(Valor(regras, "SEQUENCIAL_GRUPO_ICMS"));
                        q->Open();
                        return q->IsEmpty() ? QString() : Campo(*q, "DESCRICAO").AsString();
                    },
                    .pesquisar = [&regras] {
                        // The search shows the same set that the lookup above accepts, so a
                        // product picked here is also found there. The group's key goes into the
                        // text as an integer.
                        return PesquisaCodigo5(u"SELECT /*PRG# 8373*/ DESCRICAO \"Descrição\", CODIGO_PRODUTO \"Código\"\n"
                                                "  FROM KORVA_VEN.PRODUTO WHERE SEQUENCIAL_GRUPO_ICMS = "_s +
                                                   QString::number(Campo(regras, "SEQUENCIAL_GRUPO_ICMS").AsInteger()),
                                               2, 1, Operador::Contendo, u"Descrição"_s);
                    },
                    .nomeBotao = u"btnProduto"_s, .nomeDescricao = u"lbl_DescricaoProduto"_s}},
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    // As with the taxes, the joined description is put into the row so that the grid can show it
    // before the list is read again.
    Campos->codificado(u"edtProduto"_s)->AoEncontrar = [&regra](CampoCodificado& c) {
        Campo(regra.Q_ItemProdutosPauta, "DESCRICAO_PRODUTO").SetAsString(c.Descricao->Caption());
    };
    FirstTabField = Campos->controle(u"edtProduto"_s);
    resize(560, 180);
}

} // namespace korva::fiscal
