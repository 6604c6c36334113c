/*
 * Builds and runs the product form that the material form opens, working on that form's Q_Produto
 * row. The constructor lays out the pages from declarative field lists, gives the child lists to
 * Filhos and the GTIN grid, and then attaches the field rules. FormShow adapts the built form to
 * the current row, company and user, and reopens the lists. While it is shown, the form lends
 * callbacks to the shared rules object Produtos, and an accepted close or the destructor takes
 * them back. Child rows are touched only after gravaAntesDeFilha has saved a pending product, and
 * LigaProdutos ties the material form's product list to this form.
 */
#include "materials/ProdutoDetalhe.h"

#include "framework/Cadastros.h"
#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "materials/MaterialDetalhe.h"
#include "materials/ProdutoCodigo.h"
#include "materials/ProdutoFilhos.h"
#include "materials/ProdutoGtin.h"
#include "materials/ProdutoRegras.h"
#include "platform/core/Error.h"
#include "platform/docs/Documentos.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSetState;

namespace {

// Qt installs a layout built with a widget on that widget and makes the widget its owner, so a
// caller may drop the result, as comColuna does. A widget holds a single layout: call this once
// per page.
QVBoxLayout* coluna(QWidget* w)
{
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(8, 8, 8, 8);
    return l;
}

// An inner page whose rows scroll: the form fits a 768-pixel screen however
// many rows a page has.
QVBoxLayout* colunaRolante(QWidget* pagina)
{
    // No margins here, because the inner widget gets the 8 pixels from coluna; both together would
    // indent the rows twice.
    auto* fora = new QVBoxLayout(pagina);
    fora->setContentsMargins(0, 0, 0, 0);
    auto* rolagem = new QScrollArea(pagina);
    // Named after its page, so TS_Fiscal gives TS_Fiscal_Rolagem. The page must have its object
    // name before this call.
    rolagem->setObjectName(pagina->objectName() + u"_Rolagem"_s);
    // Lets the inner widget follow the width of the page; without it the rows would keep their own
    // size inside a wider page.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* dentro = new QWidget(rolagem);
    rolagem->setWidget(dentro);
    fora->addWidget(rolagem);
    // The caller gets the layout of the inner widget, not of the page. Qt moves widgets added
    // through it under the scroll area, which is what lets FocaCampo find that area by walking up
    // the parents.
    return coluna(dentro);
}

// Options of a column as (stored value, caption) pairs.
CampoTela opcoes(const QString& rotulo, const QString& campo, const QString& nome, const QStringList& valores, const QStringList& itens,
                 int colunas = 0)
{
    // Stored values and captions pair up by position, so both lists need the same length and
    // order. With colunas at 0 the count of captions is used: the three options of Natureza give
    // three columns. The named initializers here and below must follow the order in which
    // CampoTela declares its members, or the code does not compile.
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Opcoes, .nome = nome, .itens = itens, .valores = valores,
            .colunas = colunas ? colunas : int(itens.size())};
}
// The two stored values are the texts 1 and 0, so the column behind a mark made here has to take
// both.
CampoTela marca(const QString& rotulo, const QString& campo, const QString& nome, bool mesmaLinha = false)
{
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Marca, .nome = nome, .mesmaLinha = mesmaLinha, .valores = {u"1"_s, u"0"_s}};
}
CampoTela valor(const QString& rotulo, const QString& campo, const QString& nome, int largura = 110, bool mesmaLinha = false,
                const QString& sufixo = {})
{
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Valor, .nome = nome, .largura = largura, .mesmaLinha = mesmaLinha,
            .sufixo = sufixo};
}
// Leaves tipo unset, so the field takes CampoTela's default kind. The code edit DBEdit1 is made
// here and later fetched as a ui::DBEdit, so that default has to remain a text edit.
CampoTela campoTexto(const QString& rotulo, const QString& campo, const QString& nome, int tamanho, int largura = 0, bool mesmaLinha = false)
{
    return {.rotulo = rotulo, .campo = campo, .nome = nome, .largura = largura, .tamanho = tamanho, .mesmaLinha = mesmaLinha};
}
// The callers fill the Codificacao in two halves. The search is either a select in pesquisa or a
// function in pesquisar. The check of a typed code is a table with key and description columns, a
// busca function, or an aoSair handler that does the whole job.
CampoTela codigo(const QString& rotulo, const QString& campo, const QString& nome, Codificacao c, int largura = 90)
{
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Codigo, .nome = nome, .largura = largura, .codigo = std::move(c)};
}
// The list source is passed as a pointer and not copied, so the callers hand in the form's own DS_
// members, which live as long as the form.
CampoTela listaDados(const QString& rotulo, const QString& campo, const QString& nome, db::DataSource* fonte, const QString& chave,
                     const QString& exibe, int largura = 200)
{
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::ListaDados, .nome = nome, .largura = largura, .fonteLista = fonte,
            .chaveLista = chave, .exibeLista = exibe};
}

// A description looked up by a code (empty when the code is not registered).
std::function<QString(const QVariant&)> descricaoPor(const QString& sql)
{
    // The select is captured by value because the returned function runs long after the caller's
    // string is gone. It must have a parameter named c and give the description in its first
    // column. The code is bound as trimmed text, which is why selects on numeric keys cast :c to
    // bigint.
    return [sql](const QVariant& v) {
        db::Query q;
        q.SQL().SetText(sql);
        q.ParamByName(u"c"_s).SetAsString(v.toString().trimmed());
        q.Open();
        return q.IsEmpty() ? QString() : q.Fields(0).AsString();
    };
}

QVariant primeiro(const QString& sql, const QList<QPair<QString, QVariant>>& valores = {})
{
    db::Query q;
    q.SQL().SetText(sql);
    for (const auto& [nome, v] : valores) q.ParamByName(nome).SetValue(v);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

// Puts the dataset into edit unless it is being edited already. Mind the case: Editando with a
// capital only asks, this one changes the state.
void editando(db::DataSet& d)
{
    if (!Editando(d)) d.Edit();
}

} // namespace

// RegrasProduto is dereferenced in the initializer list, so the material form must have created
// its rules object before this form. The data sources only take the addresses of their queries
// here; the queries are opened later, in AbreListas.
TF_Material_Detalhe_Produto::TF_Material_Detalhe_Produto(TF_Material_Detalhe& material, QWidget* owner)
    : TF_DetailGrid2(owner), Material(material), Produtos(*material.RegrasProduto), Q_Produto(material.Q_Produto),
      DSQ_Produto(material.DSQ_Produto), DS_EAN13(&Q_EAN13), DS_Tipo_Conservacao(&Q_Tipo_Conservacao), DS_TipoPeca(&Q_TipoPeca),
      DS_movimentacao(&Q_movimentacao), DS_Tipolinha(&Q_Tipolinha)
{
    setObjectName(u"F_Material_Detalhe_Produto"_s);
    SetCaption(u"Detalhes Produto"_s);
    // A product is started from the material form's list, through LigaProdutos, so the inherited
    // ways to start one are closed here. B_NovoClick is empty for the same effect.
    B_Novo->setEnabled(false);
    MantemDesabilitado(B_Novo);
    Novo1->setEnabled(false);

    // A null PADRAO is read as 'UI' and falls to the ELSE branch, so it is listed as Uso Interno,
    // while '13' is listed as GTIN-13. DESCRICAO_PADRAO is computed and therefore has no place in
    // the update statements below. The product key must stay the first parameter, because
    // AbreListas and ReabreFilhas fill it by position.
    Q_EAN13.Name = u"Q_EAN13"_s;
    Q_EAN13.SQL().SetText(u"SELECT /*PRG# 1737*/ E.ID_PRODUTO_EAN, E.SEQUENCIAL_PRODUTO, E.CODIGO_EMPRESA, E.EMPRESA, E.CODIGO_EAN,\n"
                           "       NVL(E.PADRAO, 'UI') PADRAO,\n"
                           "       CASE NVL(E.PADRAO, 'UI') WHEN '8' THEN 'GTIN-8' WHEN '12' THEN 'GTIN-12' WHEN '13' THEN 'GTIN-13'\n"
                           "            WHEN '14' THEN 'GTIN-14' ELSE 'Uso Interno' END DESCRICAO_PADRAO\n"
                           "  FROM KORVA_VEN.PRODUTO_EAN E\n"
                           " WHERE E.SEQUENCIAL_PRODUTO = :sequencial_produto\n"
                           " ORDER BY E.ID_PRODUTO_EAN"_s);
    // The statements take the row's current values by column name, and the OLD_ parameter takes
    // the key as it was read. The WHERE needs the old value because the update also sets
    // ID_PRODUTO_EAN: with the new one a changed key would match no row.
    Upd_EAN13.Name = u"Upd_EAN13"_s;
    Upd_EAN13.InsertSQL().SetText(u"INSERT /*PRG# 1737*/ INTO KORVA_VEN.PRODUTO_EAN\n"
                                   "  (ID_PRODUTO_EAN, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, EMPRESA, CODIGO_EAN, PADRAO)\n"
                                   "VALUES (:ID_PRODUTO_EAN, :SEQUENCIAL_PRODUTO, :CODIGO_EMPRESA, :EMPRESA, :CODIGO_EAN, :PADRAO)"_s);
    Upd_EAN13.ModifySQL().SetText(u"UPDATE /*PRG# 1737*/ KORVA_VEN.PRODUTO_EAN SET ID_PRODUTO_EAN = :ID_PRODUTO_EAN,\n"
                                   "  SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, CODIGO_EMPRESA = :CODIGO_EMPRESA, EMPRESA = :EMPRESA,\n"
                                   "  CODIGO_EAN = :CODIGO_EAN, PADRAO = :PADRAO\n"
                                   " WHERE ID_PRODUTO_EAN = :OLD_ID_PRODUTO_EAN"_s);
    Upd_EAN13.DeleteSQL().SetText(u"DELETE /*PRG# 1737*/ FROM KORVA_VEN.PRODUTO_EAN WHERE ID_PRODUTO_EAN = :OLD_ID_PRODUTO_EAN"_s);
    // GTIN changes stay in memory until the cached updates are applied, and only then are the
    // three statements above run.
    Q_EAN13.SetCachedUpdates(true);
    Q_EAN13.SetUpdateObject(&Upd_EAN13);
    Q_Tipo_Conservacao.SQL().SetText(u"SELECT /*PRG# 1737*/ ID_TIPO_CONSERVACAO, DESCRICAO FROM KORVA_VEN.TIPO_CONSERVACAO ORDER BY DESCRICAO"_s);
    // A fixed list with no table behind it: TIPO_PECA keeps the number and the combo shows the
    // text, so a stored 3 reads Dianteiro. It has no parameter, and AbreListas opens it without
    // binding one.
    Q_TipoPeca.SQL().SetText(u"SELECT /*PRG# 1737*/ 1 CODIGO, 'Traseiro' DESCRICAO FROM DUAL UNION ALL SELECT 2, 'PA' FROM DUAL\n"
                              " UNION ALL SELECT 3, 'Dianteiro' FROM DUAL UNION ALL SELECT 4, 'TR+PA' FROM DUAL\n"
                              " UNION ALL SELECT 5, 'Corte Menor' FROM DUAL UNION ALL SELECT 6, 'DI+TR+PA' FROM DUAL"_s);
    Q_movimentacao.SQL().SetText(u"SELECT /*PRG# 1737*/ 'M' ID_TIPO_MOVIMENTACAO, 'Manual' DESCRICAO FROM DUAL\n"
                                  " UNION ALL SELECT 'A', 'Automático' FROM DUAL"_s);
    Q_Tipolinha.SQL().SetText(u"SELECT /*PRG# 1737*/ 0 CODIGO, 'Automático' DESCRICAO FROM DUAL UNION ALL SELECT 1, 'Manual' FROM DUAL"_s);

    // The order of these calls matters. PageControl1 must exist before pages are added to it, and
    // Filhos before montaListas, which calls it. regras and formatosNumeros come last because they
    // look up controls by name or column and would pass over any that is not built yet.
    montaCabecalho();
    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(PageControl1, 1);
    montaGeral();
    Filhos = new ProdutoFilhos(*this);
    montaListas();
    regras();
    formatosNumeros();
    // Set once the pages are built, as the handler uses PageControlComplementar and Paginas.at,
    // which throws for an unknown caption. A change of the outer page brings the inner control
    // back to Faturamento, and the hook rule is checked again when the complementary page comes to
    // the front.
    PageControl1->OnChange = [this](QObject*) {
        PageControlComplementar->SetActivePage(Paginas.at(u"Faturamento"_s));
        if (PageControl1->ActivePage() == Paginas.at(u"Informações Complementares"_s)) VerificaUtilizaGancheira();
    };
    F_ProdutoDetalheGuiaEan13 = ui::Form::Create<TF_ProdutoDetalheGuiaEan13>(*this, this);
    // Wide enough for every page's tab; low enough for a 768-pixel screen.
    resize(1240, 692);
}

TF_Material_Detalhe_Produto::~TF_Material_Detalhe_Produto()
{
    // Before the lists it works on go.
    delete Filhos;
    Filhos = nullptr;
    // The callbacks capture this form, so they must not stay in Produtos once it is gone.
    // FormClose clears them only on an accepted close, hence the second call here.
    emprestaForm(false);
}

// The queries AbreListas closes and reopens for the current product. A new list query has to be
// added here, or it stays closed or keeps the rows of the product shown before. Only the first
// parameter of a query is filled, and it receives the product key.
std::vector<db::Query*> TF_Material_Detalhe_Produto::Listas()
{
    return {&Q_TipoPeca,       &Q_Composicao,         &Q_Grupo_Produto, &Q_Descricao,        &Q_Composicao_Certificado,
            &Q_Tabela_Nutricional, &Q_EAN13,          &Q_Receituario,   &Q_movimentacao,     &Q_Tipolinha,
            &Q_Tipo_Conservacao, &Q_Similar_Pallet,   &Q_ComposicaoRastreabilidade, &qryTemplate};
}

// Builds a group of fields on the product row and records it in campos_. ControleDoCampo, regras
// and formatosNumeros search that record, so a group built directly with LinhasCampos would miss
// the focus calls, the key links and the number formats.
LinhasCampos* TF_Material_Detalhe_Produto::campos(QWidget* pai, std::initializer_list<CampoTela> c)
{
    auto* l = new LinhasCampos(pai, &DSQ_Produto, c);
    campos_.emplace_back(l);
    return l;
}

// Searches the whole widget tree by object name and gives null for an unknown name. Names must be
// unique in the form, since the first match is returned.
QWidget* TF_Material_Detalhe_Produto::Controle(const QString& nome) const
{
    return findChild<QWidget*>(nome);
}

// Finds a control by its column and not by its name, ignoring case, so codigo_barra finds
// CODIGO_BARRA. The cast skips widgets of a row that are not bound to data. When a column is shown
// twice the first control is returned, and a column without a control gives null.
QWidget* TF_Material_Detalhe_Produto::ControleDoCampo(const QString& campo) const
{
    for (const auto& c : campos_)
        for (QWidget* w : c->ordem())
            if (auto* d = dynamic_cast<ui::DataAware*>(w); d && d->DataField().compare(campo, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

// Brings a field into view and focuses it. Nothing happens for a column without a control or while
// the form is hidden, so rules may call it without checking first.
void TF_Material_Detalhe_Produto::FocaCampo(const QString& campo)
{
    QWidget* w = ControleDoCampo(campo);
    if (!w || !isVisible()) return;
    // Every page on the way comes to front, outermost first: changing an
    // outer page resets the inner page control of "Informações Complementares".
    std::vector<ui::TabSheet*> folhas;
    // Collects the page sheets from the field outwards. Only sheets registered by pagina count,
    // since donoPagina_ must know the page control that holds each one.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* folha = qobject_cast<ui::TabSheet*>(p); folha && donoPagina_.count(folha)) folhas.push_back(folha);
    // Runs backwards through the list. For DIAS_VALIDADE it holds Produção and then Informações
    // Complementares. The outer page is activated first, its change handler puts Faturamento in
    // front, and Produção is activated last. The other way round the user would end on
    // Faturamento.
    for (auto it = folhas.rbegin(); it != folhas.rend(); ++it) donoPagina_.at(*it)->SetActivePage(*it);
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* rolagem = qobject_cast<QScrollArea*>(p)) rolagem->ensureWidgetVisible(w);
    // Checked after the pages have changed, because a field on a page at the back is not visible
    // before that. A disabled field is scrolled into view but gets no focus.
    if (w->isEnabled() && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
}

// Takes one caption or a path of captions from outer to inner, such as Informações
// Complementares/Produção. The path has to start with the outer page, for the reason given in
// FocaCampo. A part that names no page is skipped, and a slash cannot be part of a caption.
void TF_Material_Detalhe_Produto::MostraPagina(const QString& caption)
{
    if (!isVisible()) return;
    for (const QString& parte : caption.split(u'/')) {
        auto it = Paginas.find(parte);
        if (it != Paginas.end()) donoPagina_.at(it->second)->SetActivePage(it->second);
    }
}

// False for a caption that is not registered, and for a tab that FormShow has hidden, such as
// INDEA for a company outside the AGRI branch. The caption must match to the letter, spaces
// included.
bool TF_Material_Detalhe_Produto::PaginaVisivel(const QString& caption) const
{
    auto it = Paginas.find(caption);
    return it != Paginas.end() && donoPagina_.at(it->second)->TabVisible(it->second);
}

// Pages are added through here so that both maps know them. The caption is the key over all page
// controls together: a second page with the same caption would take the place of the first in
// Paginas.
ui::TabSheet* TF_Material_Detalhe_Produto::pagina(ui::PageControl* pc, const QString& nome, const QString& caption)
{
    ui::TabSheet* t = pc->AddSheet(nome, caption);
    Paginas[caption] = t;
    donoPagina_[t] = pc;
    return t;
}

// Makes a read-only grid over a query; its rows are changed through record forms and not in the
// cells. The parameter fonte goes both ways: a source passed in is used, and a null one is created
// and handed back so that the caller can share it.
ui::DBGrid* TF_Material_Detalhe_Produto::lista(QWidget* pai, const char* nome, db::Query& q, db::DataSource*& fonte,
                                               const QList<ui::GridColumn>& colunas)
{
    if (!fonte) {
        // Each source is held through its own pointer, so the address handed out stays valid when
        // the vector grows.
        fontes_.push_back(std::make_unique<db::DataSource>(&q));
        fonte = fontes_.back().get();
    }
    auto* g = new ui::DBGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->SetDataSource(fonte);
    g->SetColumns(colunas);
    g->SetReadOnly(true);
    return g;
}

void TF_Material_Detalhe_Produto::montaCabecalho()
{
    // These fields sit on the form itself, above PageControl1, so the code and the descriptions
    // stay in sight whichever page is open. DBEdit1 is the code edit that regras guards on exit.
    auto* c = campos(Client(), {
        campoTexto(u"Código"_s, u"CODIGO_PRODUTO"_s, u"DBEdit1"_s, 30, 140),
        campoTexto(u"Descrição"_s, u"DESCRICAO_PRODUTO"_s, u"DBEdit8"_s, 250),
        campoTexto(u"Descrição Faturamento"_s, u"DESCRICAO_FATURAMENTO"_s, u"DBEdit32"_s, 90),
        campoTexto(u"Descrição Exportação"_s, u"DESCRICAO_EXPORTACAO"_s, u"DBEdit9"_s, 90),
    });
    ClientLayout()->addLayout(c->layout());
}

// The general page has two parts: the common fields with the sheet's document at the top, and an
// inner page control for expedition, fiscal and ePDV data below.
void TF_Material_Detalhe_Produto::montaGeral()
{
    ui::TabSheet* geral = pagina(PageControl1, u"TS_Geral"_s, u"Geral"_s);
    QVBoxLayout* l = coluna(geral);
    // Shared by the sales unit and the note printing unit. The quoted aliases are the column names
    // of the search result.
    const QString sqlUnidades = u"SELECT /*PRG# 1737*/ Descricao \"Descrição\", Codigo_Unidade_Medida \"Código\" FROM KORVA_MAT.UNIDADE_MEDIDA\n"
                                 " WHERE UPPER(Descricao) LIKE UPPER(:wordsearch) ORDER BY 1"_s;
    auto* c = campos(geral, {
        codigo(u"Unidade Venda"_s, u"CODIGO_UNIDADE_MEDIDA"_s, u"DBEdit17"_s,
               {.pesquisa = sqlUnidades, .tabela = u"KORVA_MAT.UNIDADE_MEDIDA"_s, .descricao = u"DESCRICAO"_s,
                .chave = u"CODIGO_UNIDADE_MEDIDA"_s, .desconhecido = u"Unidade de medida não cadastrada!"_s,
                .seDesconhecido = SeDesconhecido::Limpa}),
        codigo(u"Linha"_s, u"CODIGO_LINHA"_s, u"DBEdit23"_s,
               {.pesquisa = u"SELECT /*PRG# 1737*/ descricao \"Descrição\", Codigo_Linha \"Código\" FROM KORVA_VEN.LINHA\n"
                             " WHERE UPPER(descricao) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                .tabela = u"KORVA_VEN.LINHA"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_LINHA"_s}),
        campoTexto(u"Código Barras"_s, u"CODIGO_BARRA"_s, u"DBEditCodigoBarra"_s, 30, 160),
        codigo(u"Unidade Impressão Nota"_s, u"CODIGO_UNIDADE_PESO"_s, u"DBEdit3"_s,
               {.pesquisa = sqlUnidades, .tabela = u"KORVA_MAT.UNIDADE_MEDIDA"_s, .descricao = u"DESCRICAO"_s,
                .chave = u"CODIGO_UNIDADE_MEDIDA"_s, .desconhecido = u"Unidade de medida não cadastrada!"_s,
                .seDesconhecido = SeDesconhecido::Limpa}),
        campoTexto(u"Embalagem"_s, u"EMBALAGEM"_s, u"DBEditEmbalagem"_s, 100),
        {.rotulo = u"Observação"_s, .campo = u"OBSERVACAO"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemoObservacao"_s},
        opcoes(u"Natureza"_s, u"NATUREZA"_s, u"RG_Natureza"_s, {u"P"_s, u"S"_s, u"M"_s},
               {u"Produto"_s, u"Serviço"_s, u"Mercadoria para Revenda"_s}),
        codigo(u"Ficha Técnica"_s, u"CODIGO_FICHA_TECNICA"_s, u"DBEdit46"_s,
               {.pesquisa = u"SELECT /*PRG# 1737*/ Descricao \"Descrição\", Codigo_Ficha_Tecnica \"Código\" FROM KORVA_PCP.FICHA_TECNICA\n"
                             " WHERE tipo = 'P' AND UPPER(Descricao) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                .tabela = u"KORVA_PCP.FICHA_TECNICA"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_FICHA_TECNICA"_s}),
    });
    // The technical sheet's document.
    auto* doc = new QWidget(geral);
    auto* hd = new QHBoxLayout(doc);
    hd->setContentsMargins(0, 0, 0, 0);
    hd->addWidget(new ui::Label(u"Documento:"_s, doc));
    // The caption doubles as state: AbreDocumento takes Nenhum to mean that no document is
    // attached and offers to attach one. Changing this text means changing it in FormShow,
    // documento and AbreDocumento too.
    lbl_Documento = new ui::HoverLinkLabel(u"Nenhum"_s, doc);
    lbl_Documento->setObjectName(u"lbl_Documento"_s);
    btnAdicDocumento = Botao(doc, u"btnAdicDocumento"_s, u"+"_s, {}, 28);
    btnExcDocumento = Botao(doc, u"btnExcDocumento"_s, u"-"_s, {}, 28);
    hd->addWidget(lbl_Documento);
    hd->addWidget(btnAdicDocumento);
    hd->addWidget(btnExcDocumento);
    hd->addStretch(1);
    btnAdicDocumento->OnClick = [this](QObject*) { AnexaDocumento(); };
    btnExcDocumento->OnClick = [this](QObject*) { RemoveDocumento(); };
    lbl_Documento->OnClick = [this](QObject*) { AbreDocumento(); };
    // Placed right after the technical sheet's code, because the document belongs to that sheet
    // and the buttons refuse to work without one.
    c->insereApos(u"DBEdit46"_s, doc);
    // A few lines of observation leave the inner pages room on a 768-pixel screen.
    c->controle(u"DBMemoObservacao"_s)->setMaximumHeight(64);
    l->addLayout(c->layout());

    PageControlGeral = new ui::PageControl(geral);
    PageControlGeral->setObjectName(u"PageControlGeral"_s);
    l->addWidget(PageControlGeral, 1);
    ui::TabSheet* exp = pagina(PageControlGeral, u"TS_Expedicao"_s, u"Expedição"_s);
    // Kept as a member because FormShow enables or disables the expedition fields through it in
    // one step; Qt disables the children of a disabled box as well.
    GB_Expedicao = new ui::GroupBox({}, exp);
    GB_Expedicao->setObjectName(u"GB_Expedicao"_s);
    colunaRolante(exp)->addWidget(GB_Expedicao);
    // The same letters mean different things in two columns here. In FORMA_EXPEDICAO_PADRAO L is
    // Leitor and B is Manual, while in TIPO_LIMITE_PESO L is Líquido and B is Bruto. The package
    // lookup shows the weight before the name, so 0.35 for Caixa reads 0.350 (Caixa).
    auto* e = campos(GB_Expedicao, {
        valor(u"Peso Bruto"_s, u"PESO_BRUTO"_s, u"DBEditPesoBruto"_s),
        valor(u"Peso Líquido"_s, u"PESO_LIQUIDO"_s, u"DBEditPesoLiquido"_s, 110, true),
        campoTexto(u"Espécie"_s, u"ESPECIE_VOLUME"_s, u"DBEditEspecie"_s, 100, 160),
        valor(u"Volume"_s, u"VOLUME"_s, u"DBEditVolume"_s, 110, true, u"m³"_s),
        codigo(u"Peso Embalagem"_s, u"ID_EMBALAGEM"_s, u"DBEdit7"_s,
               {.pesquisa = u"SELECT /*PRG# 1737*/ DESCRICAO \"Descrição\", ID_EMBALAGEM \"Código\" FROM KORVA_VEN.EMBALAGEM\n"
                             " WHERE UPPER(DESCRICAO) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                .busca = descricaoPor(u"SELECT TO_CHAR(PESO, 'FM9990.000')||' ('||DESCRICAO||')' FROM KORVA_VEN.EMBALAGEM\n"
                                       " WHERE ID_EMBALAGEM = CAST(:c AS bigint)"_s)}),
        marca(u"Por Composição Produto"_s, u"ROMANEIO_COMPOSICAO"_s, u"CB_RomaneioComposicao"_s),
        marca(u"Emitir Etiqueta"_s, u"EMITIR_ETIQUETA"_s, u"CB_EmitirEtiqueta"_s, true),
        marca(u"Permite Pedido Manual"_s, u"PERMITE_PEDIDO_SEM_LEITOR"_s, u"CB_PedidoManual"_s, true),
        opcoes(u"Tipo de Medida Padrão"_s, u"TIPO_UNIDADE_EXPEDICAO"_s, u"RG_TipoMedida"_s, {u"U"_s, u"P"_s}, {u"Unidade"_s, u"Quilos"_s}),
        valor(u"Qde Peças Embalagem"_s, u"QUANTIDADE_EMBALAGEM"_s, u"DBEditQtdPecas"_s),
        marca(u"Permite Carregar Produção Dia"_s, u"PERMITE_CARREGAR_PRODUCAO_DIA"_s, u"CB_ProducaoDia"_s, true),
        valor(u"Liberar pesagem com"_s, u"PERCENTUAL_LIMITE_PESO"_s, u"DBEditLimitePeso"_s, 80, false, u"%"_s),
        marca(u"Exige Leitura de Todas Etiquetas"_s, u"EXIGE_EXPEDIR_TODAS_ETIQUETAS"_s, u"CB_TodasEtiquetas"_s),
        marca(u"Utiliza Leitura de Múltiplas Etiquetas"_s, u"MULTIPLAS_ETQ_EXPEDICAO"_s, u"CB_MultiplasEtiquetas"_s, true),
        marca(u"Informar Peso Bruto no Fechamento do Romaneio"_s, u"INF_PESO_BRUTO_FECHA_ROMANEIO"_s, u"CB_PesoBrutoRomaneio"_s),
        opcoes(u"Forma Padrão"_s, u"FORMA_EXPEDICAO_PADRAO"_s, u"RG_FormaPadrao"_s, {u"L"_s, u"B"_s}, {u"Leitor"_s, u"Manual"_s}),
        marca(u"Validar Faixa Peso"_s, u"VALIDAR_LIMITE_PESO"_s, u"CB_ValidarFaixaPeso"_s),
        opcoes({}, u"TIPO_LIMITE_PESO"_s, u"RG_TipoLimitePeso"_s, {u"L"_s, u"B"_s}, {u"Líquido"_s, u"Bruto"_s}),
        valor(u"Minimo"_s, u"PESO_EXPED_MINIMO"_s, u"DBEditPesoMinimo"_s),
        valor(u"Máximo"_s, u"PESO_EXPED_MAXIMO"_s, u"DBEditPesoMaximo"_s, 110, true),
        marca(u"Utiliza etiqueta de peso (prefixo \"2\") para separar ou expedir"_s, u"UTILIZA_ETQ_PESO_PREFIXO2"_s, u"CB_Prefixo2"_s),
    });
    (void)e;

    ui::TabSheet* fis = pagina(PageControlGeral, u"TS_Fiscal"_s, u"Fiscal"_s);
    GB_Fiscal = new ui::GroupBox({}, fis);
    GB_Fiscal->setObjectName(u"GB_Fiscal"_s);
    colunaRolante(fis)->addWidget(GB_Fiscal);
    auto* f = campos(GB_Fiscal, {
        codigo(u"Classificação Fiscal"_s, u"CODIGO_CLASSIFICACAO_FISCAL"_s, u"DBEdit16"_s,
               {.tabela = u"KORVA_FIS.CLASSIFICACAO_FISCAL"_s, .descricao = u"UPPER(SUBSTR(DESCRICAO, 1, 255))"_s,
                .chave = u"CODIGO_CLASSIFICACAO"_s,
                .pesquisar = [] {
                    return PesquisaCodigo2(u"SELECT /*PRG# 1737*/ codigo_classificacao \"Código\", codigo_ncm \"Código NCM\",\n"
                                            "       UPPER(substr(descricao,1,255)) \"Descrição\" FROM KORVA_FIS.CLASSIFICACAO_FISCAL"_s,
                                            1, 3, Operador::Contendo);
                }},
               110),
        {.rotulo = u"Código NCM"_s, .campo = u"CODIGO_NCM"_s, .tipo = TipoCampo::Exibe, .nome = u"DBTextNcm"_s, .largura = 120},
        marca(u"Destaca IPI Base de Cálculo Imposto"_s, u"DESTACA_IPI_BASE_CALCULO_ICMS"_s, u"CB_DestacaIpi"_s),
        codigo(u"Grupo ICMS"_s, u"CODIGO_GRUPO_ICMS"_s, u"dbGrpICMS"_s,
               {.pesquisa = u"SELECT /*PRG# 1737*/ descricao \"Descrição\", Codigo_Grupo_Icms \"Código\" FROM KORVA_VEN.GRUPO_ICMS\n"
                             " WHERE UPPER(descricao) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                .busca = descricaoPor(u"SELECT descricao FROM KORVA_VEN.GRUPO_ICMS WHERE Codigo_Grupo_Icms = CAST(:c AS bigint)"_s)}),
        marca(u"Sustituição Tributária PIS/COFINS"_s, u"SUBSTITUICAO_PIS_COFINS"_s, u"CB_SubstituicaoPisCofins"_s),
        marca(u"Sustituição Tributária Retenção"_s, u"SUBSTITUICAO_RETENCAO"_s, u"CB_SubstituicaoRetencao"_s),
        valor(u"Valor Unitário"_s, u"VALOR_UNITARIO_RETENCAO"_s, u"DBEditValorRetencao"_s),
        valor(u"Alíquota"_s, u"ALIQUOTA_RETENCAO"_s, u"DBEditAliquotaRetencao"_s, 80, true, u"%"_s),
        marca(u"Permite Desconto Diferença ICMS"_s, u"DESCONTA_DIFERENCA_ICMS"_s, u"CB_DescontaDiferencaIcms"_s),
    });
    // Despite its name this holds the check box and not a panel around it.
    PanelDestacaIpi = f->controle(u"CB_DestacaIpi"_s);

    ui::TabSheet* pdv = pagina(PageControlGeral, u"TS_ePDV"_s, u"ePDV"_s);
    auto* pl = colunaRolante(pdv);
    pl->addLayout(campos(pdv, {opcoes(u"Quantidade Secundaria Controle de Estoque"_s, u"EPDV_QUANTIDADE_SECUNDARIA"_s, u"RG_Epdv"_s,
                                      {u"1"_s, u"2"_s}, {u"Peso"_s, u"Quantidade"_s})})
                      ->layout());
    // Takes up the spare height, so that the single row stays at the top of the page.
    pl->addStretch(1);
}

// Adds the remaining pages in the order in which their tabs appear, so moving a call moves a tab.
// Pages that belong to one company branch are built for all companies, and FormShow hides those
// that do not apply.
void TF_Material_Detalhe_Produto::montaListas()
{
    // Composition.
    {
        ui::TabSheet* t = pagina(PageControl1, u"TS_Composicao"_s, u"Composição"_s);
        auto* l = coluna(t);
        l->addLayout(campos(t, {opcoes(u"Converte Quantidade"_s, u"CONVERTE_CAIXA"_s, u"RG_ConverteCaixa"_s, {u"C"_s, u"V"_s, u"A"_s},
                                       {u"Cotas"_s, u"Vendas"_s, u"Ambos"_s})})
                         ->layout());
        // The layout is handed over together with the page, since the list has to go below the
        // field group already placed in it. The nutritional page does the same.
        Filhos->MontaComposicao(t, l);
    }
    // Puts a layout on the page before Filhos gets it. The layout is not returned, because Qt
    // keeps it reachable through the page.
    const auto comColuna = [this](const QString& nome, const QString& caption) {
        ui::TabSheet* t = pagina(PageControl1, nome, caption);
        coluna(t);
        return t;
    };
    Filhos->MontaSimilares(comColuna(u"TS_Similares"_s, u"Similares"_s));
    Filhos->MontaIdiomas(comColuna(u"TS_Idiomas"_s, u"Idiomas"_s));
    montaComplementares();
    Filhos->MontaCertificado(comColuna(u"TS_Certificado"_s, u"Certificado e Guia de Trânsito"_s));
    {
        // The space at the end of the caption is part of the page's key in Paginas. FormShow looks
        // it up with the same space, and Paginas.at would throw if only one of the two were
        // changed.
        ui::TabSheet* t = pagina(PageControl1, u"TS_Nutricional"_s, u"Tabela Nutricional "_s);
        auto* l = coluna(t);
        l->addLayout(campos(t, {{.rotulo = u"Ingredientes"_s, .campo = u"INGREDIENTES"_s, .tipo = TipoCampo::Memo,
                                 .nome = u"DBMemoIngredientes"_s}})
                         ->layout());
        Filhos->MontaNutricional(t, l);
    }
    {
        ui::TabSheet* t = pagina(PageControl1, u"TS_GTIN"_s, u"GTIN"_s);
        auto* caixa = new ui::GroupBox(u"GTIN"_s, t);
        coluna(t)->addWidget(caixa);
        auto* hl = new QHBoxLayout(caixa);
        // lista takes the pointer by reference and so needs a variable. As it is not null, the
        // grid uses DS_EAN13 and no further source is made.
        db::DataSource* ds = &DS_EAN13;
        auto* g = lista(caixa, "DBGridGtin", Q_EAN13, ds,
                        {{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70}, {u"EMPRESA"_s, u"Nome"_s, 220}, {u"CODIGO_EAN"_s, u"Código Barras"_s, 160},
                         {u"DESCRICAO_PADRAO"_s, u"Padrão"_s, 110}});
        Gtin = new ListaDependente(caixa, g, Q_EAN13, {.sufixo = u"Gtin"_s, .sufixoMenu = u"Gtin"_s});
        Gtin->Adiciona->setObjectName(u"SpeedButton5"_s);
        Gtin->Modifica->setObjectName(u"SpeedButton7"_s);
        Gtin->Exclui->setObjectName(u"SpeedButton6"_s);
        // The argument true turns the check of the child tables off during this save, so a product
        // whose child rows are still incomplete can be stored before its GTIN rows are entered.
        // When the product cannot be saved the answer is false.
        Gtin->GravaPai = [this] { return gravaAntesDeFilha(true); };
        // Deleting saves the product first, as adding and modifying do.
        Gtin->PodeExcluir = [this] { return gravaAntesDeFilha(true); };
        Gtin->AbreRegistro = [this](bool novo) {
            novo ? F_ProdutoDetalheGuiaEan13->NovoRegistro(Q_EAN13) : F_ProdutoDetalheGuiaEan13->AlteraRegistro(Q_EAN13);
        };
        Gtin->Registro = F_ProdutoDetalheGuiaEan13;
        hl->addWidget(g, 1);
        hl->addLayout(Gtin->botoes());
    }
    Filhos->MontaReceituario(comColuna(u"TS_Receituario"_s, u"Receituário"_s));
    {
        ui::TabSheet* t = pagina(PageControl1, u"TS_INDEA"_s, u"INDEA"_s);
        auto* l = coluna(t);
        l->addLayout(campos(t, {
            campoTexto(u"Nº Registro INDEA"_s, u"REGISTRO_MINISTERIO"_s, u"DBEditRegistroIndea"_s, 100, 200),
            codigo(u"Tipo Embalagem"_s, u"CODIGO_TIPO_EMBALAGEM"_s, u"DBEdit36"_s,
                   {.pesquisa = u"SELECT /*PRG# 1737*/ descricao \"Descrição\", Codigo_Tipo_Embalagem \"Código\" FROM KORVA_MAT.TIPO_EMBALAGEM\n"
                                 " WHERE UPPER(descricao) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                    .busca = descricaoPor(u"SELECT descricao FROM KORVA_MAT.TIPO_EMBALAGEM WHERE Codigo_Tipo_Embalagem = CAST(:c AS bigint)"_s)}),
            codigo(u"Unidade Medida"_s, u"UNIDADE_MEDIDA_INDEA"_s, u"DBEdit43"_s,
                   {.pesquisa = u"SELECT /*PRG# 1737*/ descricao \"Descrição\", codigo_unidade_medida \"Código\" FROM KORVA_MAT.UNIDADE_MEDIDA\n"
                                 " WHERE UPPER(descricao) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                    .tabela = u"KORVA_MAT.UNIDADE_MEDIDA"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_UNIDADE_MEDIDA"_s}),
            codigo(u"Embalagem"_s, u"CODIGO_EMBALAGEM_INDEA"_s, u"DBEdit45"_s,
                   {.pesquisa = u"SELECT /*PRG# 1737*/ codigo_embalagem \"Código\", descricao \"Descrição\" FROM KORVA_MAT.EMBALAGEM\n"
                                 " WHERE UPPER(descricao) LIKE UPPER(:wordsearch) ORDER BY 2"_s,
                    .tabela = u"KORVA_MAT.EMBALAGEM"_s, .descricao = u"DESCRICAO"_s, .chave = u"CODIGO_EMBALAGEM"_s}),
        })->layout());
        l->addStretch(1);
    }
    Filhos->MontaSimilaresPallet(comColuna(u"TS_SimilaresPallet"_s, u"Similares Pallet"_s));
    Filhos->MontaTemplate(comColuna(u"TS_Template"_s, u"Template Exportação"_s));
}

void TF_Material_Detalhe_Produto::montaComplementares()
{
    ui::TabSheet* t = pagina(PageControl1, u"TS_Complementares"_s, u"Informações Complementares"_s);
    auto* l = coluna(t);
    // The tare box sits above the inner page control, so it stays in view whichever inner page is
    // chosen.
    auto* tara = new ui::GroupBox(u"Tara"_s, t);
    l->addWidget(tara);
    campos(tara, {
        valor(u"Coletiva"_s, u"EMBALAGEM_COLETIVA"_s, u"DBEditEmbalagemColetiva"_s),
        valor(u"Individual"_s, u"EMBALAGEM_INDIVIDUAL"_s, u"DBEditEmbalagemIndividual"_s, 110, true),
        marca(u"Gancheira"_s, u"UTILIZA_GANCHEIRA"_s, u"CB_Gancheira"_s),
        valor(u"Tara Terciária Gancheira"_s, u"TARA_GANCHEIRA"_s, u"DBEditTaraGancheira"_s, 110, true),
        valor(u"Carretilha"_s, u"TARA_CARRETILHA"_s, u"DBEditTaraCarretilha"_s),
        valor(u"Vara"_s, u"TARA_VARA"_s, u"DBEditTaraVara"_s, 110, true),
        valor(u"Balancim"_s, u"TARA_BALANCIM"_s, u"DBEditTaraBalancim"_s, 110, true),
        marca(u"Utiliza Recipiente Industrial"_s, u"UTILIZA_RECIPIENTE_INDUSTRIAL"_s, u"CB_RecipienteIndustrial"_s),
    });
    // The outer page handler resets this control, so it has to exist before the constructor sets
    // that handler.
    PageControlComplementar = new ui::PageControl(t);
    PageControlComplementar->setObjectName(u"PageControlComplementar"_s);
    l->addWidget(PageControlComplementar, 1);

    ui::TabSheet* fat = pagina(PageControlComplementar, u"TS_Faturamento"_s, u"Faturamento"_s);
    auto* fl = colunaRolante(fat);
    fl->addLayout(campos(fat, {
        opcoes(u"Tipo"_s, u"TIPO_CLASSIFICACAO"_s, u"RG_TipoClassificacao"_s, {u"CCO"_s, u"CSO"_s, u"MIU"_s, u"SUB"_s},
               {u"Tendal"_s, u"Desossa"_s, u"Miúdos"_s, u"Sub - Produto"_s}),
        opcoes(u"Tipo Frete"_s, u"TIPO_FRETE"_s, u"RG_TipoFrete"_s, {u"C"_s, u"S"_s, u"F"_s}, {u"Carne"_s, u"Sebo"_s, u"Farinha"_s}),
        campoTexto(u"Descrição Ministerio"_s, u"DESCRICAO_MINISTERIO"_s, u"DBEditDescricaoMinisterio"_s, 250),
        campoTexto(u"Descrição Certificado"_s, u"DESCRICAO_CERTIFICADO"_s, u"DBEditDescricaoCertificado"_s, 250),
        campoTexto(u"NBM"_s, u"NBM"_s, u"DBEditNbm"_s, 100, 140),
        valor(u"Crédito Presumido"_s, u"CREDITO_PRESUMIDO"_s, u"DBEditCreditoPresumido"_s, 90, true),
        marca(u"Comestível"_s, u"COMESTIVEL"_s, u"CB_Comestivel"_s),
        marca(u"Utiliza Pagamento de Imposto à Vista"_s, u"UTILIZA_PAGAMENTO_ICMS"_s, u"CB_PagamentoIcms"_s, true),
        marca(u"Principal"_s, u"PRINCIPAL"_s, u"CB_Principal"_s, true),
        campoTexto(u"Código INAC"_s, u"CODIGO_INAC"_s, u"DBEditInac"_s, 100, 140),
        campoTexto(u"HAM"_s, u"HAM"_s, u"DBEditHam"_s, 100, 140, true),
        listaDados(u"Tipo Peça"_s, u"TIPO_PECA"_s, u"DBLookupTipoPeca"_s, &DS_TipoPeca, u"CODIGO"_s, u"DESCRICAO"_s),
    })->layout());
    fl->addStretch(1);

    ui::TabSheet* prod = pagina(PageControlComplementar, u"TS_Producao"_s, u"Produção"_s);
    auto* pl = colunaRolante(prod);
    // A function that makes functions: the inner one keeps its own copy of the select and runs the
    // search only when the button calls it. Without the copy it would refer to a string that is
    // gone by then.
    const auto pesquisa2 = [](const QString& sql) { return [sql] { return PesquisaCodigo2(sql, 1, 2, 1); }; };
    // A field captioned only with the letter a is the upper end of the range begun by the field
    // before it, as in Peças por Caixa 10 a 12. Câmara and Endereço name no lookup table: their
    // search and their check on leaving are methods of this form.
    auto* pc = campos(prod, {
        valor(u"Fator Peças Rastreabilidade"_s, u"FATOR_RASTREABILIDADE_DESOSSA"_s, u"DBEditFatorRastreabilidade"_s, 90),
        valor(u"Dias Validade"_s, u"DIAS_VALIDADE"_s, u"DBEditDiasValidade"_s, 80, true),
        opcoes(u"Calcula Data Validade com base na"_s, u"CALCULA_VALIDADE_SOBRE"_s, u"RG_CalculaValidade"_s, {u"E"_s, u"A"_s},
               {u"Data Produção"_s, u"Data Abate"_s}),
        campoTexto(u"Registro Rótulo"_s, u"REGISTRO_ROTULO"_s, u"DBEditRegistroRotulo"_s, 100, 160),
        campoTexto(u"Descrição Etiqueta"_s, u"DESCRICAO_ETIQUETA"_s, u"DBEditDescricaoEtiqueta"_s, 250, 0, true),
        codigo(u"Grupo SIF"_s, u"CODIGO_INSPECAO"_s, u"DBEdit25"_s,
               {.busca = descricaoPor(u"SELECT descricao FROM KORVA_PEC.INSPECAO_FEDERAL WHERE codigo_inspecao = CAST(:c AS bigint)"_s),
                .pesquisar = pesquisa2(u"SELECT /*PRG# 1737*/ codigo_inspecao \"Código\", descricao \"Descrição\" FROM KORVA_PEC.INSPECAO_FEDERAL"_s),
                .nomeBotao = u"btnGrupoSIF"_s}),
        codigo(u"Categoria SIF"_s, u"ID_CATEGORIA_SIF"_s, u"DBEdit4"_s,
               {.busca = descricaoPor(u"SELECT descricao FROM KORVA_VEN.V_CATEGORIA_SIF WHERE id_categoria_sif = CAST(:c AS bigint)"_s),
                .pesquisar = pesquisa2(u"SELECT /*PRG# 1737*/ id_categoria_sif \"Código\", descricao \"Descrição\" FROM KORVA_VEN.V_CATEGORIA_SIF"_s),
                .nomeBotao = u"btnCategoriaSIF"_s}),
        valor(u"Bloqueio Produção"_s, u"TEMPO_INCUBACAO"_s, u"DBEditTempoIncubacao"_s, 80, false, u"horas"_s),
        listaDados(u"Tipo Conservação"_s, u"ID_TIPO_CONSERVACAO"_s, u"DBLookupTipoConservacao"_s, &DS_Tipo_Conservacao,
                   u"ID_TIPO_CONSERVACAO"_s, u"DESCRICAO"_s),
        valor(u"Peças por Caixa"_s, u"QUANTIDADE_MINIMA_PECAS"_s, u"DBEditPecasMinimo"_s, 70),
        valor(u"a"_s, u"QUANTIDADE_MAXIMA_PECAS"_s, u"DBEditPecasMaximo"_s, 70, true),
        marca(u"Permite Peso Padrão"_s, u"PERMITE_PESO_PADRAO"_s, u"CB_PermitePesoPadrao"_s),
        opcoes({}, u"TIPO_PESO_PADRAO"_s, u"RG_TipoPesoPadrao"_s, {u"A"_s, u"V"_s}, {u"Peso Automático"_s, u"Peso Variável"_s}),
        valor(u"Variação Mínima"_s, u"VARIACAO_PESO_PADRAO_MINIMO"_s, u"DBEditVariacaoMinima"_s, 90, false, u"kg"_s),
        valor(u"Variação Máxima"_s, u"VARIACAO_PESO_PADRAO_MAXIMO"_s, u"DBEditVariacaoMaxima"_s, 90, true, u"kg"_s),
        valor(u"Qtd Caixa/Pç por Pallet/Gancheira"_s, u"QUANTIDADE_CAIXA_PALLET"_s, u"DBEditCaixaPallet"_s, 90),
        campoTexto(u"CPE"_s, u"CPE"_s, u"DBEditCpe"_s, 100, 120, true),
        opcoes(u"Apuração do Estoque"_s, u"APURACAO_QUANTIDADE_EXPEDIDA"_s, u"RG_ApuracaoEstoque"_s, {u"0"_s, u"1"_s},
               {u"Por Etiqueta"_s, u"Por Peças da Etiqueta"_s}),
        valor(u"Limite Peso"_s, u"LIMITE_PESO_MINIMO"_s, u"DBEditLimitePesoMinimo"_s, 90, false, u"kg"_s),
        valor(u"a"_s, u"LIMITE_PESO_MAXIMO"_s, u"DBEditLimitePesoMaximo"_s, 90, true, u"kg"_s),
        marca(u"Imprimir Etiqueta"_s, u"IMPRIMIR_ETIQUETA_PRODUCAO"_s, u"CB_ImprimirEtiqueta"_s, true),
        codigo(u"Layout Etiqueta Interna"_s, u"ID_LAYOUT_ETQ_INTERNA"_s, u"EdtID_LAYOUT_ETQ_INTERNA"_s,
               {.busca = descricaoPor(u"SELECT DESCRICAO FROM KORVA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = CAST(:c AS bigint)"_s),
                .pesquisar = pesquisa2(u"SELECT /*PRG# 1737*/ id_layout_exp \"Código\", descricao \"Descrição\" FROM KORVA_VEN.LAYOUT_EXP"_s)}),
        listaDados(u"Movimentação Produto"_s, u"MOVIMENTACAO_PRODUCAO"_s, u"DBLookupMovimentacao"_s, &DS_movimentacao,
                   u"ID_TIPO_MOVIMENTACAO"_s, u"DESCRICAO"_s, 140),
        opcoes({}, u"FORMA_MOVIMENTACAO"_s, u"RG_FormaMovimentacao"_s, {u"C"_s, u"S"_s, u"L"_s},
               {u"Com Código de Barras"_s, u"Sem Código de Barras"_s, u"Agrupar por Lote"_s}),
        listaDados(u"Tipo de Linha"_s, u"TIPO_LINHA"_s, u"DBLookupTipoLinha"_s, &DS_Tipolinha, u"CODIGO"_s, u"DESCRICAO"_s, 140),
        opcoes(u"Sexo"_s, u"SEXO"_s, u"RG_Sexo"_s, {u"M"_s, u"F"_s, u"S"_s}, {u"Macho"_s, u"Fêmea"_s, u"Sem Sexo"_s}),
        marca(u"Endereçar Automaticamente"_s, u"ENDERECAR_AUTOMATICAMENTE"_s, u"CB_EnderecarAutomaticamente"_s),
        codigo(u"Câmara"_s, u"CODIGO_CAMARA"_s, u"edtCamara"_s,
               {.pesquisar = [this] { return PesquisaCamara(); }, .aoSair = [this](CampoCodificado& c) { SaiCamara(c); }}),
        codigo(u"Endereço"_s, u"CODIGO_ENDERECO"_s, u"edtEnderecoAlmoxarifado"_s,
               {.pesquisar = [this] { return PesquisaEndereco(); }, .aoSair = [this](CampoCodificado& c) { SaiEndereco(c); }}),
        marca(u"Exige Conferência de Etiqueta Interna na Embalagem Secundária"_s, u"EXIGE_ETIQUETA_INTERNA"_s, u"CB_EtiquetaInterna"_s),
        marca(u"Utiliza Pré-Pesagem"_s, u"UTILIZA_PRE_PESAGEM"_s, u"CB_PrePesagem"_s, true),
    });
    pl->addLayout(pc->layout());
    pl->addStretch(1);

    ui::TabSheet* ren = pagina(PageControlComplementar, u"TS_Rendimento"_s, u"Rendimento"_s);
    auto* rl = colunaRolante(ren);
    // The search offers active groups only. A typed code does not pass through that select;
    // SaiGrupoRendimento handles it on leaving the field.
    rl->addLayout(campos(ren, {
        codigo(u"Grupo Rendimento"_s, u"CODIGO_GRUPO_RENDIMENTO"_s, u"DBEdit37"_s,
               {.pesquisa = u"SELECT /*PRG# 1737*/ descricao \"Descrição\", codigo_grupo \"Código\", ativo \"Ativo\" FROM KORVA_PCP.GRUPO\n"
                             " WHERE ativo = 1 AND UPPER(descricao) LIKE UPPER(:wordsearch) ORDER BY 1"_s,
                .aoSair = [this](CampoCodificado& c) { SaiGrupoRendimento(c); }}),
        marca(u"Rendimento Composto"_s, u"RENDIMENTO_COMPOSTO"_s, u"CB_RendimentoComposto"_s),
        marca(u"Pertence a Várias Famílias de Rendimento"_s, u"PERTENCE_VARIAS_FAMILIAS"_s, u"CB_VariasFamilias"_s),
    })->layout());
    rl->addStretch(1);

    ui::TabSheet* rec = pagina(PageControlComplementar, u"TS_Recepcao"_s, u"Recepção"_s);
    auto* cl = colunaRolante(rec);
    cl->addLayout(campos(rec, {marca(u"Realiza Processo de Atualização de Etiqueta Recepcionada"_s, u"UTILIZA_ATUALIZACAO_ETQ_RECP"_s,
                                     u"CB_AtualizacaoEtiqueta"_s)})
                      ->layout());
    cl->addStretch(1);
}

// ---- rules -----------------------------------------------------------------------------

void TF_Material_Detalhe_Produto::regras()
{
    // Attaches behaviour to controls that already exist, so it must run after the pages are built.
    auto* codigoEdit = get<ui::DBEdit>("DBEdit1");
    // A refused code (taken, or no EAN contract) stops what left the field: a save too.
    codigoEdit->OnExit = [this](QObject*) {
        // SaiCodigo has told the user what is wrong by the time it returns false, so the exception
        // carries no message and only stops the action under way.
        if (!SaiCodigo()) throw platform::Abort();
    };
    // Internal keys beside the codes.
    const auto chave = [this](const char* edit, const char* campoChave, const QString& sql) {
        // Ties a code field to a second column of the product row. When a code is found, the
        // select runs with the trimmed code as :c and its result goes to that column; when the
        // code is cleared, the column is cleared too. Without this the row could keep the key of a
        // code it no longer has.
        CampoCodificado* c = nullptr;
        // The assignment inside the condition is intended: the loop stops at the first group that
        // has the field, and c ends null when none has it. In that case no link is made.
        for (const auto& l : campos_)
            if ((c = l->codificado(QString::fromLatin1(edit)))) break;
        if (!c) return;
        // sql is copied into the handler, while campoChave stays a bare pointer. That holds
        // because the calls below pass string literals, which live as long as the program; a
        // temporary string would not do.
        c->AoEncontrar = [this, campoChave, sql](CampoCodificado& cc) {
            Campo(Q_Produto, campoChave).SetValue(primeiro(sql, {{u"c"_s, cc.Edit->Field()->AsString().trimmed()}}));
        };
        c->AoLimpar = [this, campoChave](CampoCodificado&) {
            // A row that is only being shown keeps its value, since a field can be written only
            // while its dataset is being edited or inserted.
            if (Editando(Q_Produto)) Campo(Q_Produto, campoChave).Clear();
        };
    };
    chave("DBEdit23", "SEQUENCIAL_LINHA", u"SELECT sequencial_linha FROM KORVA_VEN.LINHA WHERE Codigo_Linha = :c"_s);
    chave("DBEdit25", "ID_INSPECAO_FEDERAL",
          u"SELECT id_inspecao_federal FROM KORVA_PEC.INSPECAO_FEDERAL WHERE codigo_inspecao = CAST(:c AS bigint)"_s);
    // This link carries the document path and not a key: choosing a sheet copies the path of its
    // document into the product row.
    chave("DBEdit46", "CAMINHO_DOCUMENTO", u"SELECT caminho_documento FROM KORVA_PCP.FICHA_TECNICA WHERE codigo_ficha_tecnica = :c"_s);
    regrasCampos();
}

void TF_Material_Detalhe_Produto::formatosNumeros()
{
    // The edits show their columns' formats; counts are whole numbers. Each is
    // set apart from its field, so that a row already open is neither written
    // by the change nor shown in the old format.
    const auto formata = [this](const QString& coluna, const std::function<void(ui::DBCurrencyEdit&)>& f) {
        // A column that is not on the form, or is shown by another kind of control, gives null
        // here and is left alone.
        auto* e = dynamic_cast<ui::DBCurrencyEdit*>(ControleDoCampo(coluna));
        if (!e) return;
        db::DataSource* fonte = e->DataSource();
        e->SetDataSource(nullptr);
        f(*e);
        e->SetDataSource(fonte);
    };
    // An edit writes the number it shows on leaving: a format of fewer decimals
    // than the kit's two (the hook tare's) would round what is typed.
    for (const auto& [colunas, formato] : FormatosProduto())
        if (formato.section(u'.', 1).size() >= 2)
            for (const QString& c : colunas) formata(c, [&formato](ui::DBCurrencyEdit& e) { e.DisplayFormat = formato; });
    // Runs after the loop above, so for these counts the whole-number setting is the last one
    // applied, even if FormatosProduto also lists the column.
    for (const QString& c : {u"DIAS_VALIDADE"_s, u"QUANTIDADE_EMBALAGEM"_s, u"TEMPO_INCUBACAO"_s, u"QUANTIDADE_MINIMA_PECAS"_s,
                             u"QUANTIDADE_MAXIMA_PECAS"_s, u"QUANTIDADE_CAIXA_PALLET"_s})
        formata(c, [](ui::DBCurrencyEdit& e) { e.SomenteInteiros(); });
}

// Lends the form to the rules object, or takes it back by resetting the whole set of callbacks.
// They capture this form, so they may stay in place only while it is open.
void TF_Material_Detalhe_Produto::emprestaForm(bool sim)
{
    if (!sim) {
        Produtos.Form = {};
        return;
    }
    Produtos.Form.Foca = [this](const QString& c) { FocaCampo(c); };
    Produtos.Form.MostraPagina = [this](const QString& p) { MostraPagina(p); };
    Produtos.Form.PaginaVisivel = [this](const QString& p) { return PaginaVisivel(p); };
    Produtos.Form.ReabreFilhas = [this] {
        // Rereads the descriptions and the GTIN rows with the product's present key. The query is
        // closed first because a new parameter value takes effect only when it is opened again.
        for (db::Query* q : {&Q_Descricao, &Q_EAN13}) {
            q->Close();
            q->ParamAt(0).SetValue(Valor(Q_Produto, "SEQUENCIAL_PRODUTO"));
            q->Open();
        }
    };
    Produtos.Form.DescricaoMudou = [this](const QString& d) {
        // The material's name follows the product's description. The material row may only be
        // browsed at this point, so it is put into edit before the write.
        editando(Material.Q_Material);
        Campo(Material.Q_Material, "NOME").SetAsString(d);
    };
}

// Fills the bar code from the EAN contract. True means that the caller may go on, either because
// nothing had to be generated or because the code was written; false means that no contract covers
// the product code and the user has been told.
bool TF_Material_Detalhe_Produto::GeraCodigoBarras()
{
    if (ParametroSistema(u"VALIDAR_EAN_PRODUTO"_s).toInt() != 1) return true;
    // A stored product keeps the bar code it has. On a new row the code is generated again each
    // time the product code is left, so that it follows a corrected product code: changing 12345
    // to 12346 changes the product part from 345 to 346.
    if (!Campo(Q_Produto, "CODIGO_BARRA").IsNull() && Q_Produto.State() != DataSetState::Insert) return true;
    const auto barras = CodigoBarrasDoContrato(Campo(Q_Produto, "CODIGO_PRODUTO").AsString());
    if (!barras) {
        ui::Dialogs::MessageBox(u"Contrato EAN não encontrado para o código do produto!"_s, u"Informação"_s,
                                ui::MB_OK | ui::MB_ICONINFORMATION);
        get<ui::DBEdit>("DBEdit1")->setFocus(Qt::OtherFocusReason);
        return false;
    }
    editando(Q_Produto);
    Campo(Q_Produto, "CODIGO_BARRA").SetAsString(*barras);
    return true;
}

// Runs when the product code is left, and its false result is turned into an Abort by the handler
// in regras. The duplicate check comes first, so no bar code is generated from a code that is
// about to be refused.
bool TF_Material_Detalhe_Produto::SaiCodigo()
{
    auto* edit = get<ui::DBEdit>("DBEdit1");
    // Only a new row is compared with the stored products. It is not stored yet, so no exception
    // for its own key is passed; an existing row would find itself.
    if (edit->isEnabled() && Q_Produto.State() == DataSetState::Insert &&
        CodigoProdutoExiste(Campo(Q_Produto, "CODIGO_PRODUTO").AsString())) {
        ui::Dialogs::MessageDlg(u"ATENÇÃO: Já existe um produto cadastrado com este código!"_s, ui::MsgDlgType::Error, ui::mbOK);
        // Puts back the code the row had when the form was shown, so the refused one does not stay
        // in the row.
        Campo(Q_Produto, "CODIGO_PRODUTO").SetAsString(v_codigo_produto);
        edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return GeraCodigoBarras();
}

// Rereads all lists for the current product. It has to run after Q_Produto stands on the right
// row, since the key is read once at the start and used for the whole round.
void TF_Material_Detalhe_Produto::AbreListas()
{
    const QVariant s = Valor(Q_Produto, "SEQUENCIAL_PRODUTO");
    for (db::Query* q : Listas()) {
        q->Close();
        // The fixed lists, such as the piece types, have no parameter and are simply opened again.
        if (q->ParamCount()) q->ParamAt(0).SetValue(s);
        q->Open();
    }
}

// A child row needs a stored product, so a pending product is saved before a list is changed.
// Returns true at once when nothing is pending, and false when the save did not go through, in
// which case the list action must not go on.
bool TF_Material_Detalhe_Produto::gravaAntesDeFilha(bool gtin)
{
    if (!Editando(Q_Produto)) return true;
    if (gtin) Material.ValidarTabelasFilhasProduto = false;
    bool ok = false;
    ui::guarded([&] {
        // Points the inherited save at the product row before calling it.
        MainTable = &Q_Produto;
        Grava();
        // The save ends the editing, so the row is put back into edit for the user to go on. Only
        // when this has passed too does ok become true.
        Q_Produto.Edit();
        ok = true;
    });
    // Switched on again before returning, so that later saves check the child tables.
    Material.ValidarTabelasFilhasProduto = true;
    return ok;
}

// Adapts the form, which is built once, to the row being opened. The part up to AoMostrar prepares
// the hooks, tabs and lists; the rest sets what this user may change on this product.
void TF_Material_Detalhe_Produto::FormShow()
{
    // Done first, so that the callbacks are in place for whatever the steps below set off.
    emprestaForm(true);
    // Remembered for SaiCodigo, which restores it when a typed code is already taken.
    v_codigo_produto = Campo(Q_Produto, "CODIGO_PRODUTO").AsString();
    const QString ramo = RamoAtividadeEmpresa(EmpresaAtual().toDouble());
    const bool frig = ramo == "FRIG"_L1, agri = ramo == "AGRI"_L1;
    // True for the product that is exactly one unit of the material: a quantity of 1 in the
    // material's own unit. With a material in KG, a product of 1 KG qualifies, while one of 12 KG
    // or 1 CX does not. The expedition and fiscal groups and the Receituário tab depend on it.
    const bool principal = Campo(Q_Produto, "QUANTIDADE_CAIXA").AsFloat() == 1 &&
                           Campo(Q_Produto, "CODIGO_UNIDADE_MEDIDA").AsString() == Campo(Material.Q_Material, "CODIGO_UNIDADE_MEDIDA").AsString();
    // A company in neither branch sees none of these tabs nor the two below. The captions are
    // accented literals, so they are read as UTF-8 to match the keys in Paginas.
    for (const char* p : {"Certificado e Guia de Trânsito", "Tabela Nutricional ", "Similares Pallet"})
        PageControl1->SetTabVisible(Paginas.at(QString::fromUtf8(p)), frig);
    PageControl1->SetTabVisible(Paginas.at(u"INDEA"_s), agri);
    PageControl1->SetTabVisible(Paginas.at(u"Receituário"_s), agri && principal);
    FirstTabField = get<ui::DBEdit>("DBEdit1");
    TF_DetailGrid2::FormShow();
    // The lists are opened before Filhos is told, so that it finds the rows of this product and
    // not those of the one before.
    AbreListas();
    Filhos->AoMostrar();
    const bool insere = Q_Produto.State() == DataSetState::Insert;
    if (auto* tipo = get<ui::DBRadioGroup>("RG_TipoClassificacao")) {
        // The classification can be chosen only while the product is being created. Both calls are
        // undone by the same lines when a new product is opened next, as insere is then true.
        tipo->SetReadOnly(!insere);
        tipo->setEnabled(insere);
    }
    // The note printing unit follows the same rule, and its search button must be switched with
    // it, or the unit could still be changed through the search.
    Habilita(get<QWidget>("DBEdit3"), insere);
    if (auto* b = get<QWidget>("b_DBEdit3")) b->setEnabled(insere);
    if (auto* b = get<QWidget>("b_cad_unidade")) b->setEnabled(insere);
    // LigaProdutos reuses the form, so without this it would open on the page where it was last
    // left.
    PageControl1->SetActivePage(Paginas.at(u"Geral"_s));
    GB_Expedicao->setEnabled(principal);
    GB_Fiscal->setEnabled(principal);
    // Tares only for the users allowed to change them.
    V_PERMITE_ALTERAR_TARA_PRODUTO =
        primeiro(u"SELECT /*PRG# 1737*/ PERMITE_ALTERAR_TARA_PRODUTO FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = session_user"_s).toDouble();
    // A user without a row in FUNCIONARIO counts as not allowed, since primeiro gives null and
    // that becomes 0. The package field DBEdit7 is locked too, because it decides the package
    // weight.
    for (const char* c : {"DBEditEmbalagemIndividual", "DBEditEmbalagemColetiva", "DBEdit7", "DBEditTaraCarretilha",
                          "DBEditTaraGancheira", "CB_Gancheira"})
        if (auto* d = dynamic_cast<ui::DataAware*>(get<QWidget>(c))) d->SetReadOnly(V_PERMITE_ALTERAR_TARA_PRODUTO == 0);
    if (auto* b = get<QWidget>("b_DBEdit7")) b->setEnabled(V_PERMITE_ALTERAR_TARA_PRODUTO != 0);
    if (auto* b = get<QWidget>("SpeedButton2")) b->setEnabled(V_PERMITE_ALTERAR_TARA_PRODUTO != 0);
    // The reverse of the test in GeraCodigoBarras: where the bar code is generated from the
    // contract it cannot be typed, and where it is not, the user enters it here.
    Habilita(get<QWidget>("DBEditCodigoBarra"), ParametroSistema(u"VALIDAR_EAN_PRODUTO"_s).toInt() != 1);
    const QString caminho = Campo(Q_Produto, "CAMINHO_DOCUMENTO").AsString().trimmed();
    // Only the file name is shown, so /docs/ficha.pdf reads ficha.pdf; the full path stays in the
    // column, and AbreDocumento takes it from there.
    lbl_Documento->SetCaption(caminho.isEmpty() ? u"Nenhum"_s : QFileInfo(caminho).fileName());
    AplicaRegrasAoMostrar();
    // An existing product's standard expedition form is the administrators'.
    if (!insere) get<ui::DBRadioGroup>("RG_FormaPadrao")->setEnabled(UsuarioPossuiRole(u"KORVA_ADMIN"_s));
}

void TF_Material_Detalhe_Produto::B_GravaClick(QObject* sender)
{
    // A save through the button checks the child tables, whatever an earlier step left in the
    // flag. If the product is in insert state afterwards, the check is switched off again.
    Material.ValidarTabelasFilhasProduto = true;
    TF_DetailGrid2::B_GravaClick(sender);
    if (Q_Produto.State() == DataSetState::Insert) Material.ValidarTabelasFilhasProduto = false;
}

void TF_Material_Detalhe_Produto::B_NovoClick(QObject*) {}

void TF_Material_Detalhe_Produto::FormClose(ui::CloseAction& action)
{
    TF_DetailGrid2::FormClose(action);
    // The base form has refused to close, so the form stays in use and keeps its callbacks.
    if (action == ui::CloseAction::None) return;
    if (Editando(Q_Produto)) {
        // A product still being edited has to pass the check of its child tables before the form
        // may close, so the flag is turned on just before it.
        Material.ValidarTabelasFilhasProduto = true;
        try {
            Produtos.validaTabelasFilhasProduto();
        } catch (const platform::Abort&) {
            // The check stops with Abort, which is turned into a refused close; the callbacks stay
            // lent because the user goes on working. Other exceptions are not caught here and pass
            // to the caller.
            action = ui::CloseAction::None;
            return;
        }
    }
    // For a material of type P the product code is carried back to the material row. This is done
    // only while that row is being edited, and only if its query has the column, since FindField
    // gives null otherwise.
    if (Campo(Material.Q_Material, "TIPO_MATERIAL").AsString() == "P"_L1 && Editando(Material.Q_Material))
        if (db::Field* f = Material.Q_Material.FindField(u"CODIGO_PRODUTO"_s)) f->SetValue(Valor(Q_Produto, "CODIGO_PRODUTO"));
    emprestaForm(false);
}

// ---- the technical sheet's document ---------------------------------------------------

bool TF_Material_Detalhe_Produto::exigeFicha()
{
    // The document is stored on the technical sheet, so attaching, removing and opening all ask
    // here first. Without a sheet code the field gets the focus, a message is shown and the answer
    // is false.
    if (!Campo(Q_Produto, "CODIGO_FICHA_TECNICA").AsString().trimmed().isEmpty()) return true;
    auto* e = get<QWidget>("DBEdit46");
    if (e->isEnabled() && e->isVisible()) e->setFocus(Qt::OtherFocusReason);
    ui::Dialogs::MessageDlg(u"É necessário existir uma ficha técnica relacionada ao produto!"_s, ui::MsgDlgType::Error, ui::mbOK);
    return false;
}

// Keeps the label and the product column in step. An empty or blank path is stored as null and
// shown as Nenhum. The product row goes into edit, so unlike the sheet's own path this one is
// stored with the product's next save.
void TF_Material_Detalhe_Produto::documento(const QString& caminho)
{
    lbl_Documento->SetCaption(caminho.trimmed().isEmpty() ? u"Nenhum"_s : QFileInfo(caminho).fileName());
    editando(Q_Produto);
    Campo(Q_Produto, "CAMINHO_DOCUMENTO").SetValue(caminho.trimmed().isEmpty() ? QVariant() : QVariant(caminho));
}

void TF_Material_Detalhe_Produto::AnexaDocumento()
{
    if (!exigeFicha()) return;
    const QString arquivo = ui::Dialogs::OpenFileName(u"Documento da ficha técnica"_s, FiltroArquivos(u"SomentePDF|*.pdf"_s));
    // An empty name means that the user cancelled the dialog, which changes nothing and needs no
    // message.
    if (arquivo.isEmpty()) return;
    if (!QFileInfo(arquivo).isFile()) {
        ui::Dialogs::MessageDlg(u"O arquivo não foi encontrado!"_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    // The sheet's document is written at once, outside the product's save.
    try {
        db::Query u;
        u.SQL().SetText(u"UPDATE /*PRG# 1737*/ KORVA_PCP.FICHA_TECNICA SET caminho_documento = :caminho\n"
                         " WHERE codigo_ficha_tecnica = :codigo"_s);
        u.ParamByName(u"caminho"_s).SetAsString(QFileInfo(arquivo).absoluteFilePath());
        u.ParamByName(u"codigo"_s).SetAsString(Campo(Q_Produto, "CODIGO_FICHA_TECNICA").AsString().trimmed());
        ExecutaEmTransacao(u.database(), [&u] { u.ExecSQL(); });
        // Reached only when the transaction has gone through, so the product does not point to a
        // document that its sheet has not recorded. Both get the same absolute path.
        documento(QFileInfo(arquivo).absoluteFilePath());
    } catch (const platform::Error& e) {
        ui::Dialogs::MessageDlg(u"Erro ao Anexar o Arquivo. Por favor verifique."_s + e.message(), ui::MsgDlgType::Error, ui::mbOK);
        // After a failed update the product is left without a path and the label shows Nenhum.
        documento({});
    }
}

// Takes the path off the sheet at once and off the product row with its next save. The file on
// disk is not touched. If the update fails, the exception leaves before documento runs and the
// product keeps its path.
void TF_Material_Detalhe_Produto::RemoveDocumento()
{
    if (!exigeFicha()) return;
    db::Query u;
    u.SQL().SetText(u"UPDATE /*PRG# 1737*/ KORVA_PCP.FICHA_TECNICA SET caminho_documento = :caminho\n"
                     " WHERE codigo_ficha_tecnica = :codigo"_s);
    u.ParamByName(u"caminho"_s).SetAsString({});
    u.ParamByName(u"codigo"_s).SetAsString(Campo(Q_Produto, "CODIGO_FICHA_TECNICA").AsString().trimmed());
    ExecutaEmTransacao(u.database(), [&u] { u.ExecSQL(); });
    documento({});
}

void TF_Material_Detalhe_Produto::AbreDocumento()
{
    if (!exigeFicha()) {
        lbl_Documento->SetCaption(u"Nenhum"_s);
        return;
    }
    // With no document attached, a click on the label attaches one instead of opening it.
    if (lbl_Documento->Caption() == "Nenhum"_L1) {
        AnexaDocumento();
        return;
    }
    try {
        platform::docs::Documentos().Abre(Campo(Q_Produto, "CAMINHO_DOCUMENTO").AsString());
    } catch (const platform::Error& e) {
        ui::Dialogs::MessageDlg(e.message(), ui::MsgDlgType::Error, ui::mbOK);
    }
}

// Wires the material form's product list to the product form. Call it once m.Produtos and
// m.RegrasProduto exist, as both are used here. The handlers hold m by reference and so must not
// outlive it.
void LigaProdutos(TF_Material_Detalhe& m)
{
    const auto form = [&m]() {
        // An empty name matches a child of any name, so the search goes by type alone. The form is
        // created on first use as a child of the material form and found again afterwards, which
        // is why FormShow has to reset whatever depends on the row.
        auto* f = m.findChild<TF_Material_Detalhe_Produto*>(QString(), Qt::FindDirectChildrenOnly);
        return f ? f : ui::Form::Create<TF_Material_Detalhe_Produto>(m, &m);
    };
    // A product belongs to a stored material, so the material is saved before its products are
    // changed.
    m.Produtos->GravaPai = [&m] { return m.GravaMaterial(); };
    // The add button is enabled only while the rules report that the material has no products.
    m.RegrasProduto->AoContar = [&m](bool semProdutos) { m.Produtos->Adiciona->setEnabled(semProdutos); };
    m.Produtos->AbreRegistro = [&m, form](bool novo) {
        auto* f = form();
        novo ? f->NovoRegistro(m.Q_Produto) : f->AlteraRegistro(m.Q_Produto);
    };
    // Deleting also goes through the product form, so that it follows the same inherited record
    // handling as adding and changing, and the form is created here if it does not exist yet.
    m.Produtos->ExcluiRegistro = [form](db::Query& q) { form()->ExcluiRegistro(q); };
}

} // namespace korva::materials
