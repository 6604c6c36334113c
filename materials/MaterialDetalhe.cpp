/*
 * Builds and runs the record form for one material, working directly on the material query that
 * the list hands over. The constructor builds the tab pages first, then attaches the field rules,
 * then chains its own checks before and after the query's post. A save goes through antesDeGravar,
 * which checks and completes the row, then depoisDeGravar, which writes it with its dependent
 * rows, and then MaterialDetalheOnCommit, which adds suppliers and publishes the change; an
 * exception in one of them refuses the save. The flags mostrando_, gravando_ and gerado_ keep
 * handlers quiet while the form fills, saves or has already offered generation. The product query
 * is separate: its row is shown on the products and billing tabs and can hold unsaved typing of
 * its own.
 */
#include "materials/MaterialDetalhe.h"
#include "materials/ProdutoDetalhe.h"
#include "materials/ProdutoGeracao.h"
#include "materials/ProdutoRegras.h"

#include "framework/Cadastros.h"
#include "framework/Controles.h"
#include "framework/EntryGrid.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSet;
using db::Query;

namespace {

// The form that exists at the moment, or null. The constructor sets it, and the destructor clears
// it only if it still points to that same form, so destroying an older form late does not wipe out
// the pointer to a newer one.
TF_Material_Detalhe* instancia = nullptr;

const QString kAdvertencia = u".:: Advertência ::."_s;

// Text made only of blanks counts as empty, so a field holding "  " is treated like a null one by
// the required-field checks and the exit rules.
bool vazio(const db::Field& f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }
// For numeric codes where 0 means "none". A family whose default warehouse is 0 therefore passes
// no warehouse on to a new material. The text test comes first, so a null is settled before it is
// read as a number.
bool vazioOuZero(const db::Field& f) { return vazio(f) || f.AsFloat() == 0; }

// Rules call this before writing a field, so they work on a row that is only being browsed as well
// as on one being typed. An edit already in progress is left as it is and keeps its pending
// values.
void editando(DataSet& q)
{
    if (!Editando(q)) q.Edit();
}

// The plain global search with values of the screen bound to its parameters.
QVariant pesquisa(const QString& sql, bool porPalavra, const QList<QPair<QString, QVariant>>& valores = {})
{
    // The search form is shared, so its query is closed and its SQL, result column and word mode
    // are set again for this search. The parameters are bound after the SQL is set, because they
    // belong to the new text.
    auto* p = F_PesquisaGlobal;
    p->Query.Close();
    p->Query.SQL().SetText(sql);
    for (const auto& [nome, valor] : valores) p->Query.ParamByName(nome).SetValue(valor);
    // The searches run through here select the name first and the code second, so column 2 is the
    // code that goes back to the caller.
    p->ResultField = 2;
    p->WordSearch = porPalavra;
    return p->Open();
}

// Every grid of the form is made here: read-only, with rows changed through dialogs and buttons
// instead of in the cells. A click on a title sorts by that column, for example ORDER BY
// "CODIGO_PRODUTO" for the product code, and does nothing if the column has no field or the query
// is closed.
ui::DBGrid* grade(QWidget* pai, const char* nome, db::DataSource* fonte, const QList<ui::GridColumn>& colunas)
{
    auto* g = new ui::DBGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->SetDataSource(fonte);
    g->SetColumns(colunas);
    g->SetReadOnly(true);
    g->OnTitleClick = [](ui::DBGrid& gr, int coluna) {
        db::Field* f = gr.ColumnField(coluna);
        Query* q = QueryDaGrade(gr);
        if (f && q && q->Active())
            ReordenaLinhas(*q, u"ORDER BY \"%1\""_s.arg(f->FieldName()), MarcadorWhere::SemMarcadorOrderBy);
    };
    return g;
}

// Gives a page its vertical layout with one margin on its four sides, so the pages line up with
// one another when the user changes tabs.
QVBoxLayout* coluna(QWidget* w)
{
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(8, 8, 8, 8);
    return l;
}

// A grid with its three buttons beside it, inside a titled box.
QWidget* caixaLista(QWidget* pai, const QString& titulo, ui::DBGrid* g, ListaDependente* lista)
{
    // The grid takes the stretch and the buttons keep their natural width, so extra window width
    // goes to the columns.
    auto* caixa = new ui::GroupBox(titulo, pai);
    auto* l = new QHBoxLayout(caixa);
    l->addWidget(g, 1);
    l->addLayout(lista->botoes());
    return caixa;
}

} // namespace

// Null when no record form exists, so a caller has to test the result before using it.
TF_Material_Detalhe* F_Material_Detalhe() { return instancia; }

// Puts this form's constructor behind the factory that the list declares, so the list can open its
// record form without knowing the derived class. It has to run before the list asks for its form.
void RegistraMaterialDetalhe()
{
    TF_Material::CriaDetalhe = [](QWidget* dono) -> TF_Material_DetalheBase* {
        TF_Material* lista = F_Material; // the list being made
        // The form receives the list's own query and data source, not copies: what is typed here
        // is the list's current row. The supplier comes as a function, so a value the list sets
        // after the form was created is still the one read at save time.
        return ui::Form::Create<TF_Material_Detalhe>(lista->Q_Material, lista->DS_Material,
                                                     [lista] { return lista->v_codigo_fornecedor; }, dono);
    };
}

// Order matters in this body. The pages fill Codigos and the control pointers, regrasCampos then
// looks them up, and the page-change handler is attached last so that adding pages cannot start a
// save or open a query.
TF_Material_Detalhe::TF_Material_Detalhe(db::Query& material, db::DataSource& fonte, std::function<double()> fornecedor,
                                         QWidget* owner)
    : TF_Material_DetalheBase(owner),
      WebHooks(*this, u"Produtos"_s, {u"CODIGO_MATERIAL"_s}, integration::PublicaProduto),
      Q_Material(material), DS_Material(fonte), Linhas(material), DSQ_Produto(&Q_Produto), fornecedor_(std::move(fornecedor))
{
    instancia = this;
    // The publisher attaches no hook of its own; MaterialDetalheOnCommit calls Publica by hand.
    // That keeps the announcement behind the supplier rows and the check of the default conversion
    // unit.
    WebHooks.InstalaHook = false;
    WebHooks.ComRetornoDeCarro = false;

    Q_Produto.Name = u"Q_Produto"_s;
    Q_Produto.SQL().SetText(u"SELECT /*PRG# 1733*/ P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, T.SIGLA SIGLA_TAMANHO,\n"
                             "       P.DESCRICAO DESCRICAO_PRODUTO, P.CODIGO_UNIDADE_MEDIDA, P.QUANTIDADE_CAIXA\n"
                             "  FROM KORVA_VEN.PRODUTO P\n"
                             "  LEFT JOIN KORVA_VEN.TAMANHO T ON T.ID_TAMANHO = P.ID_TAMANHO\n"
                             " WHERE P.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                             " ORDER BY P.CODIGO_PRODUTO"_s);
    RegrasProduto = std::make_unique<ProdutosMaterial>(Q_Produto, Q_Material, ValidarTabelasFilhasProduto, cod_almoxarifado);
    // Reads the validity period of one fiscal classification. It stays prepared as a member
    // because antesDeGravar closes it, binds the new id and opens it again at each save that has a
    // classification.
    Q_ValidaVigencia.Name = u"Q_ValidaVigencia"_s;
    Q_ValidaVigencia.SQL().SetText(u"SELECT /*PRG# 1733*/ CF.FIM_VIGENCIA, CF.INICIO_VIGENCIA, CF.CODIGO_NCM, CF.ID_CLASSIFICACAO_FISCAL\n"
                                    "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL CF\n"
                                    " WHERE CF.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL"_s);

    montaCabecalho();
    PageControl1 = new ui::PageControl(Client());
    PageControl1->setObjectName(u"PageControl1"_s);
    ClientLayout()->addWidget(PageControl1, 1);
    montaGeral();
    montaEstoque();
    montaCompra();
    montaProdutos();
    montaEtiqueta();
    montaObservacao();
    montaFaturamento();
    montaEFD();
    montaHistoricos();
    // The pages scroll on a screen too low for the tallest (the stock page):
    // the form fits a 1366 x 728 area with its frame.
    for (int i = 0; i < PageControl1->count(); ++i) PageControl1->ScrollContents(static_cast<ui::TabSheet*>(PageControl1->widget(i)));
    // Needs the coded fields of every page to exist already, since it fetches them by field name
    // and replaces their exit handlers.
    regrasCampos();
    // From here on a post of the list's query passes through this form's rules, whether or not the
    // form is visible. That is why the rules test isVisible before they move the focus.
    instalaRegrasGravacao();
    PageControl1->OnChange = [this](QObject*) { mudouPagina(); };

    resize(980, 660);
}

// The dialogs for dependent rows share the Linhas object of this form, so a row saved in a dialog
// is seen by the same queries that feed the grids. The base step runs first; the dialogs are
// created after it and released before it in FormDestroy.
void TF_Material_Detalhe::FormCreate()
{
    TF_Material_DetalheBase::FormCreate();
    F_Conversao = ui::Form::Create<TF_Material_Detalhe_Conversao_Unidade>(Linhas.Conversoes, this);
    F_Fornecimento = ui::Form::Create<TF_Material_Detalhe_Fornecimento>(Linhas, this);
    F_Unidade_Equivalente = ui::Form::Create<TF_Material_Detalhe_Unidade_Equivalente>(Linhas, this);
    F_Enderecamento = ui::Form::Create<TF_Detalhe_Material_Enderecamento>(Linhas, &DS_Material, this);
    F_Composicao = ui::Form::Create<TF_Material_Detalhe_Composicao>(Linhas, this);
    F_Observacao = ui::Form::Create<TF_Material_Detalhe_Observacao>(Linhas, this);
    // The list asks once, in the dialog's words; the dialog deletes.
    Conversoes->Registro = F_Conversao;
    Equivalentes->Registro = F_Unidade_Equivalente;
    Estoques->Registro = F_Enderecamento;
    Observacoes->Registro = F_Observacao;
}

// Undoes FormCreate in reverse: dialogs first, then the lists' links to them, then the save rules,
// then the base step. The null test lets it run when the dialogs were not created.
void TF_Material_Detalhe::FormDestroy()
{
    for (ui::Form* f : std::initializer_list<ui::Form*>{F_Conversao, F_Fornecimento, F_Unidade_Equivalente, F_Enderecamento,
                                                        F_Composicao, F_Observacao})
        if (f) f->Free();
    F_Conversao = nullptr;
    F_Fornecimento = nullptr;
    F_Unidade_Equivalente = nullptr;
    F_Enderecamento = nullptr;
    F_Composicao = nullptr;
    F_Observacao = nullptr;
    // The lists outlive the dialogs for a while, so their links are cleared to avoid a call into a
    // freed form.
    for (ListaDependente* l : {Conversoes, Equivalentes, Estoques, Observacoes}) l->Registro = nullptr;
    retiraRegrasGravacao();
    TF_Material_DetalheBase::FormDestroy();
}

// Covers a form destroyed without its destroy step. If FormDestroy already gave the rules back,
// the second call returns at once.
TF_Material_Detalhe::~TF_Material_Detalhe()
{
    if (instancia == this) instancia = nullptr;
    retiraRegrasGravacao();
}

// The list frees this form in its own destroy step and deletes it later,
// possibly after its query: the query gets its rules back while it exists.
void TF_Material_Detalhe::retiraRegrasGravacao()
{
    // Makes the return happen once. Without it a second call would put the old handlers back over
    // whatever had been installed on the query in the meantime.
    if (!regrasInstaladas_) return;
    regrasInstaladas_ = false;
    Q_Material.BeforePost = antesOriginal_;
    Q_Material.AfterPost = depoisOriginal_;
}

// Keeps each group of fields in a list, which AplicaTipo later walks to hide or show captions
// together with their controls.
void TF_Material_Detalhe::guarda(LinhasCampos* campos)
{
    campos_.emplace_back(campos);
}

// A material with no type counts as "M", the same default antesDeGravar writes before the row is
// stored, so the screen and the save rules agree on a row not yet classified.
QString TF_Material_Detalhe::tipo() const
{
    const QString t = Campo(Q_Material, "TIPO_MATERIAL").AsString();
    return t.isEmpty() ? u"M"_s : t;
}

// Being typed, or posted by a save that was then refused: not stored either way.
bool TF_Material_Detalhe::novo() const { return Q_Material.GetUpdateStatus() == db::UpdateStatus::Inserted; }

// Undoes what MaterialDetalheOnCommit did before the save failed: the type and the code are opened
// again for typing, since the row is still not stored. Without this, a new material refused late
// in its save would keep a code the user could not correct.
void TF_Material_Detalhe::voltaAoNovo()
{
    RG_Tipo->SetReadOnly(false);
    Habilita(DBEdit1, true);
    // The lists the save reopened inside its transaction showed rows now rolled back.
    Linhas.AbreFornecedores();
    // The stock query is opened on demand by its tab, so it is read again only if it had been
    // opened.
    if (Linhas.Q_Estoque.Active()) Linhas.AbreEstoque();
}

void TF_Material_Detalhe::B_GravaClick(QObject* sender)
{
    // Taken before the save and tested again after a failure. Only a row that was new and still is
    // goes back to the new state; if the row was stored before the error, its code and type stay
    // locked. The exception goes on to the caller in both cases.
    const bool n = novo();
    try {
        TF_Material_DetalheBase::B_GravaClick(sender);
    } catch (...) {
        if (n && novo()) voltaAoNovo();
        throw;
    }
}

// ---- building ------------------------------------------------------------------

void TF_Material_Detalhe::montaCabecalho()
{
    // The header fields stay above the tabs and are seen from any page. The empty exit actions
    // given to family and group are placeholders that regrasCampos replaces with the real rules.
    auto* c = new LinhasCampos(Client(), &DS_Material, {
        {.rotulo = u"Código"_s, .campo = u"CODIGO_MATERIAL"_s, .nome = u"DBEdit1"_s, .largura = 90, .direita = true},
        {.rotulo = u"Descrição"_s, .campo = u"NOME"_s, .nome = u"DBEditDesc"_s, .tamanho = 250, .caixa = Caixa::Maiusculas},
        {.rotulo = u"Tipo"_s, .campo = u"TIPO_MATERIAL"_s, .tipo = TipoCampo::Opcoes, .nome = u"RG_Tipo"_s, .largura = 330,
         .mesmaLinha = true, .itens = {u"Material"_s, u"Produto"_s, u"Serviço"_s}, .valores = {u"M"_s, u"P"_s, u"S"_s}, .colunas = 3},
        {.rotulo = u"Família"_s, .campo = u"CODIGO_FAMILIA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditFamilia"_s, .largura = 70,
         .codigo = {.pesquisa = u"SELECT /*PRG# 1733*/ nome \"Nome\", codigo_familia \"Código\" FROM KORVA_MAT.FAMILIA ORDER BY nome"_s,
                    .porPalavra = false, .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"b_familia"_s}},
        {.rotulo = u"Grupo"_s, .campo = u"CODIGO_GRUPO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditGrupo"_s, .largura = 70,
         .mesmaLinha = true, .codigo = {.pesquisar =
                        [this] {
                            // Only active groups of the family now on screen are offered. The
                            // family is read when the button is pressed, so a change of family
                            // takes effect in the next search without further wiring.
                            return pesquisa(u"SELECT /*PRG# 1733*/ nome \"Nome\", codigo_grupo \"Código\" FROM KORVA_MAT.GRUPO\n"
                                             " WHERE codigo_familia = :codigo_familia AND ativo = 1 ORDER BY nome"_s,
                                            false, {{u"codigo_familia"_s, Valor(Q_Material, "CODIGO_FAMILIA")}});
                        },
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"b_grupo"_s}},
    });
    guarda(c);
    ClientLayout()->addLayout(c->layout());
    DBEdit1 = c->get<ui::DBEdit>("DBEdit1");
    DBEditDesc = c->get<ui::DBEdit>("DBEditDesc");
    RG_Tipo = c->get<ui::DBRadioGroup>("RG_Tipo");
    // Codigos maps a material field name to its coded control. The rules, the save checks and
    // FormShow find controls through this map, so a coded field left out of it could not be
    // reached by them.
    Codigos[u"CODIGO_FAMILIA"_s] = c->codificado(u"DBEditFamilia"_s);
    Codigos[u"CODIGO_GRUPO"_s] = c->codificado(u"DBEditGrupo"_s);
    auto* b = Botao(Client(), u"b_cad_familia"_s, {}, u"cadastro"_s, 24, u"Famílias"_s);
    LigaCadastro(b, u"TF_Familia"_s);
    // The register button goes right after the field's search button, which is found by its object
    // name; renaming that button means changing it here as well.
    c->insereApos(c->codificado(u"DBEditFamilia"_s)->Botao->objectName(), b);
    b = Botao(Client(), u"b_cad_grupo"_s, {}, u"cadastro"_s, 24, u"Grupos"_s);
    LigaCadastro(b, u"TF_Grupo"_s);
    c->insereApos(c->codificado(u"DBEditGrupo"_s)->Botao->objectName(), b);
}

void TF_Material_Detalhe::montaGeral()
{
    // Two kinds of coded field live on this page. Those declared with table, description and key
    // can be checked by their own Verifica; those with an empty exit action depend on a rule in
    // regrasCampos, which also fetches related ids or refuses the value.
    TS_Geral = PageControl1->AddSheet(u"TS_Geral"_s, u"Geral"_s);
    QVBoxLayout* l = coluna(TS_Geral);
    const QString unidades = u"SELECT /*PRG# 1733*/ descricao \"Descrição\", codigo_unidade_medida \"Código\"\n"
                              "  FROM KORVA_MAT.UNIDADE_MEDIDA ORDER BY descricao"_s;
    auto* c = new LinhasCampos(TS_Geral, &DS_Material, {
        {.rotulo = u"Identificação"_s, .campo = u"CODIGO_IDENTIFICACAO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditIdentificacao"_s,
         .largura = 70,
         .codigo = {.pesquisa = u"SELECT /*PRG# 1733*/ descricao \"Descrição\", codigo_identificacao \"Código\"\n"
                                 "  FROM KORVA_MAT.IDENTIFICACAO ORDER BY descricao"_s,
                    .tabela = u"KORVA_MAT.IDENTIFICACAO"_s, .descricao = u"descricao"_s, .chave = u"codigo_identificacao"_s,
                    .porPalavra = false, .nomeBotao = u"b_identificacao"_s}},
        {.rotulo = u"Unidade Principal"_s, .campo = u"CODIGO_UNIDADE_MEDIDA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditUnidade"_s,
         .largura = 60, .tamanho = 3, .caixa = Caixa::Maiusculas,
         .codigo = {.pesquisa = unidades, .tabela = u"KORVA_MAT.UNIDADE_MEDIDA"_s, .descricao = u"descricao"_s,
                    .chave = u"codigo_unidade_medida"_s, .porPalavra = false, .nomeBotao = u"b_unidade"_s}},
        {.rotulo = u"Peso Bruto"_s, .campo = u"PESO_BRUTO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEditPesoBruto"_s, .largura = 100},
        {.rotulo = u"Peso Líquido"_s, .campo = u"PESO_LIQUIDO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEditPesoLiquido"_s,
         .largura = 100, .mesmaLinha = true},
        {.rotulo = u"Marca"_s, .campo = u"CODIGO_MARCA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditMarca"_s, .largura = 70,
         .codigo = {.pesquisa = u"SELECT /*PRG# 1733*/ descricao \"Nome\", codigo_marca \"Código\" FROM KORVA_MAT.MARCA\n"
                                 " WHERE Descricao like :wordsearch ORDER BY descricao"_s,
                    .tabela = u"KORVA_MAT.MARCA"_s, .descricao = u"descricao"_s, .chave = u"codigo_marca"_s, .nomeBotao = u"b_marca"_s}},
        {.rotulo = u"Classificação"_s, .campo = u"XYZ"_s, .tipo = TipoCampo::Opcoes, .nome = u"RG_XYZ"_s, .largura = 190,
         .mesmaLinha = true, .itens = {u"X"_s, u"Y"_s, u"Z"_s}, .valores = {u"X"_s, u"Y"_s, u"Z"_s}, .colunas = 3},
        {.rotulo = u"Aplicação Direta"_s, .campo = u"APLICACAO_DIRETA"_s, .tipo = TipoCampo::Marca, .nome = u"CB_AplicacaoDireta"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Classificação Fiscal"_s, .campo = u"CODIGO_CLASSIFICACAO_FISCAL"_s, .tipo = TipoCampo::Codigo,
         .nome = u"DBEditClassificacaoFiscal"_s, .largura = 90,
         .codigo = {.pesquisar =
                        [] {
                            // The columns here are code, NCM and description: 1 returns the code,
                            // and 3 starts the search on the description with the "contains"
                            // operator.
                            return PesquisaCodigo2(u"SELECT /*PRG# 1733*/ CODIGO_CLASSIFICACAO \"Código\", codigo_ncm \"Código NCM\",\n"
                                                    "       SUBSTR(DESCRICAO, 1, 255) \"Descrição\"\n"
                                                    "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL"_s,
                                                    1, 3, Operador::Contendo);
                        },
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"b_classificacao_fiscal"_s}},
        {.rotulo = u"NCM"_s, .campo = u"CODIGO_NCM"_s, .tipo = TipoCampo::Exibe, .nome = u"DBTextNcm"_s, .mesmaLinha = true},
        {.rotulo = u"Tipo Etiqueta"_s, .campo = u"ID_LAYOUT_EXP"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditLayout"_s, .largura = 70,
         .codigo = {.pesquisar =
                        [] {
                            return PesquisaCodigo2(u"SELECT /*PRG# 1733*/ ID_LAYOUT_EXP \"Código\", DESCRICAO \"Descrição\",\n"
                                                    "       CODIGO_EMPRESA \"Empresa\" FROM KORVA_VEN.LAYOUT_EXP WHERE ATIVO = 1"_s,
                                                    1, 2, Operador::Contendo);
                        },
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"b_layout_exp"_s}},
        {.rotulo = u"Utiliza Controle de Lote de Validade"_s, .campo = u"UTILIZA_LOTE_VALIDADE"_s, .tipo = TipoCampo::Marca,
         .nome = u"CB_LoteValidade"_s, .valores = {u"S"_s, u"N"_s}},
        {.rotulo = u"Destaca IPI Base de Cálculo Imposto"_s, .campo = u"DESTACA_IPI_BASE_CALCULO_ICMS"_s, .tipo = TipoCampo::Marca,
         .nome = u"CB_DestacaIpi"_s, .mesmaLinha = true, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Código Barras"_s, .campo = u"CODIGO_BARRA"_s, .nome = u"DBEditCodigoBarra"_s, .largura = 160, .tamanho = 14},
        {.rotulo = u"Padrão"_s, .campo = u"PADRAO_CODIGO_BARRA"_s, .tipo = TipoCampo::Opcoes, .nome = u"RG_PadraoCodigoBarra"_s,
         .largura = 440, .mesmaLinha = true, .itens = {u"Uso Interno"_s, u"GTIN-8"_s, u"GTIN-12"_s, u"GTIN-13"_s, u"GTIN-14"_s},
         .valores = {u"UI"_s, u"8"_s, u"12"_s, u"13"_s, u"14"_s}, .colunas = 5},
    });
    guarda(c);
    l->addLayout(c->layout());
    for (const char* campo : {"CODIGO_IDENTIFICACAO", "CODIGO_UNIDADE_MEDIDA", "CODIGO_MARCA", "CODIGO_CLASSIFICACAO_FISCAL", "ID_LAYOUT_EXP"}) {
        // Pairs each field with the name of the control declared above. The at() lookup throws if
        // a field is added to the loop but not to this table, so the omission shows when the form
        // is built.
        static const std::map<QString, QString> nomes{
            {u"CODIGO_IDENTIFICACAO"_s, u"DBEditIdentificacao"_s}, {u"CODIGO_UNIDADE_MEDIDA"_s, u"DBEditUnidade"_s},
            {u"CODIGO_MARCA"_s, u"DBEditMarca"_s}, {u"CODIGO_CLASSIFICACAO_FISCAL"_s, u"DBEditClassificacaoFiscal"_s},
            {u"ID_LAYOUT_EXP"_s, u"DBEditLayout"_s}};
        Codigos[QString::fromLatin1(campo)] = c->codificado(nomes.at(QString::fromLatin1(campo)));
    }
    for (const auto& [nome, classe, texto, apos] :
         {std::tuple{"b_cad_identificacao", "TF_Identificacao", "Identificação", "DBEditIdentificacao"},
          std::tuple{"b_cad_unidade", "TF_Unidade_Medida", "Unidade de Medida", "DBEditUnidade"},
          std::tuple{"b_cad_marca", "TF_Marca", "Marcas", "DBEditMarca"}}) {
        auto* b = Botao(TS_Geral, QString::fromLatin1(nome), {}, u"cadastro"_s, 24, QString::fromUtf8(texto));
        LigaCadastro(b, QString::fromLatin1(classe));
        c->insereApos(c->codificado(QString::fromLatin1(apos))->Botao->objectName(), b);
    }
    DBEditPesoBruto = c->get<ui::DBCurrencyEdit>("DBEditPesoBruto");
    DBEditPesoLiquido = c->get<ui::DBCurrencyEdit>("DBEditPesoLiquido");
    CB_AplicacaoDireta = c->get<ui::DBCheckBox>("CB_AplicacaoDireta");
    CB_LoteValidade = c->get<ui::DBCheckBox>("CB_LoteValidade");
    CB_DestacaIpi = c->get<ui::DBCheckBox>("CB_DestacaIpi");
    DBEditCodigoBarra = c->get<ui::DBEdit>("DBEditCodigoBarra");
    RG_PadraoCodigoBarra = c->get<ui::DBRadioGroup>("RG_PadraoCodigoBarra");

    auto* baixo = new QHBoxLayout;
    auto* g = grade(TS_Geral, "DBGridEquivalentes", &Linhas.DS_Unidade_Equivalente,
                    {{u"DESCRICAO_UNIDADE_MEDIDA"_s, u"Unidade Medida"_s, 110}, {u"FATOR_CONVERSAO"_s, u"Fator Conversão"_s, 100}});
    Equivalentes = new ListaDependente(TS_Geral, g, Linhas.Q_Unidade_Equivalente, {.sufixo = u"_equivalente"_s, .sufixoMenu = u"3"_s});
    Equivalentes->Adiciona->setObjectName(u"b_add_equivalente"_s);
    Equivalentes->Modifica->setObjectName(u"b_upd_equivalente"_s);
    Equivalentes->Exclui->setObjectName(u"b_del_equivalente"_s);
    // The material is saved through GravaMaterial with its default argument, which also demands a
    // default conversion unit. A refused save throws, so it does not come back from here as
    // success.
    Equivalentes->GravaPai = [this] { return GravaMaterial(); };
    Equivalentes->AbreRegistro = [this](bool n) {
        n ? F_Unidade_Equivalente->NovoRegistro(Linhas.Q_Unidade_Equivalente)
          : F_Unidade_Equivalente->AlteraRegistro(Linhas.Q_Unidade_Equivalente);
    };
    baixo->addWidget(caixaLista(TS_Geral, u"Un&idades Equivalentes"_s, g, Equivalentes), 1);
    auto* memo = Liga(new ui::DBMemo(TS_Geral), &DS_Material, "OBSERVACAO", "DBMemoObservacao");
    // Tab leaves the memo for the next control instead of typing a tab character, so the page can
    // be walked with the keyboard.
    memo->setTabChangesFocus(true);
    auto* caixa = new ui::GroupBox(u"&Observações"_s, TS_Geral);
    (new QVBoxLayout(caixa))->addWidget(memo);
    baixo->addWidget(caixa, 1);
    l->addLayout(baixo, 1);
}

void TF_Material_Detalhe::montaEstoque()
{
    // Shows balances per warehouse in a grid without buttons and, below it, the warehouse rows the
    // user maintains. Its queries are not opened by FormShow: mudouPagina opens them when this tab
    // is chosen.
    TS_Estoque = PageControl1->AddSheet(u"TS_Estoque"_s, u"Estoque"_s);
    QVBoxLayout* l = coluna(TS_Estoque);
    auto* saldos = grade(TS_Estoque, "DBGridEstoque", &Linhas.DS_Estoque,
                         {{u"CODIGO_ALMOXARIFADO"_s, u"Almoxarifado"_s, 90}, {u"NOME_ALMOXARIFADO"_s, u"Descrição"_s, 220},
                          {u"CODIGO_EMPRESA"_s, u"Empresa"_s, 70}, {u"CUSTO_MEDIO"_s, u"Custo Médio"_s, 110},
                          {u"QUANTIDADE_ATUAL"_s, u"Saldo"_s, 110}});
    auto* caixaSaldos = new ui::GroupBox(u"Estoque por Almoxarifado"_s, TS_Estoque);
    (new QVBoxLayout(caixaSaldos))->addWidget(saldos);
    l->addWidget(caixaSaldos, 1);
    auto* linhas = grade(TS_Estoque, "DBGridEnderecamento", &Linhas.DS_Enderecamento,
                         {{u"CODIGO_ALMOXARIFADO"_s, u"Almoxarifado"_s, 90}, {u"NOME"_s, u"Descrição"_s, 180},
                          {u"ATIVADO"_s, u"Ativo"_s, 50}, {u"CODIGO_EMPRESA"_s, u"Empresa"_s, 60},
                          {u"ENDERECAMENTO"_s, u"Endereçamento"_s, 160}, {u"CODIGO_UNIDADE_MEDIDA"_s, u"Und"_s, 45},
                          {u"ESTOQUE_MINIMO"_s, u"Estoque Mínimo"_s, 100}, {u"ESTOQUE_MAXIMO"_s, u"Estoque Máximo"_s, 100}});
    Estoques = new ListaDependente(TS_Estoque, linhas, Linhas.Q_Enderecamento, {.sufixo = u"1"_s, .sufixoMenu = u"4"_s});
    Estoques->Adiciona->setObjectName(u"b_Adiciona1"_s);
    Estoques->Modifica->setObjectName(u"b_Modifica1"_s);
    Estoques->Exclui->setObjectName(u"b_Exclui1"_s);
    Estoques->GravaPai = [this] { return GravaMaterial(); };
    Estoques->AbreRegistro = [this](bool n) {
        n ? F_Enderecamento->NovoRegistro(Linhas.Q_Enderecamento) : F_Enderecamento->AlteraRegistro(Linhas.Q_Enderecamento);
    };
    // A row with movement in the stock account stays, before any question.
    Estoques->PodeExcluir = [this] {
        if (!Linhas.EstoqueMovimentado()) return true;
        ui::Dialogs::MessageDlg(u"Este item não pode ser excluido! "_s, ui::MsgDlgType::Error, ui::mbOK);
        return false;
    };
    // Called with whether the current stock row may be changed. Only change and delete follow the
    // answer; adding a warehouse row stays possible.
    Linhas.AoRolarEstoque = [this](bool permitido) {
        Estoques->Modifica->setEnabled(permitido);
        Estoques->Exclui->setEnabled(permitido);
    };
    l->addWidget(caixaLista(TS_Estoque, u"Almoxarifados"_s, linhas, Estoques), 1);

    const QString almoxarifados = u"SELECT /*PRG# 1733*/ Nome \"Nome\", codigo_almoxarifado \"Código\" FROM korva_mat.v_almoxarifado\n"
                                   " WHERE Nome like :wordsearch AND CODIGO_EMPRESA = :CODIGO_EMPRESA ORDER BY Nome"_s;
    auto* c = new LinhasCampos(TS_Estoque, &DS_Material, {
        {.rotulo = u"Durabilidade EPI"_s, .campo = u"DURABILIDADE_EPI"_s, .tipo = TipoCampo::Valor, .nome = u"DBEditDurabilidade"_s,
         .largura = 80},
        {.rotulo = u"Validação"_s, .campo = u"TIPO_VALIDACAO_DURABILIDADE"_s, .tipo = TipoCampo::Opcoes, .nome = u"RG_Validacao"_s,
         .largura = 220, .mesmaLinha = true, .itens = {u"Material"_s, u"Grupo"_s}, .valores = {u"M"_s, u"G"_s}, .colunas = 2},
        {.rotulo = u"Tipo Devolução"_s, .campo = u"CODIGO_TIPO_DEVOLUCAO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditDevolucao"_s,
         .largura = 70, .mesmaLinha = true,
         .codigo = {.pesquisar =
                        [] {
                            // The company goes into the SQL as a whole number through toLongLong,
                            // so the text placed there can only be digits and a sign. The user is
                            // offered only the return types of the current company.
                            return PesquisaCodigo2(u"SELECT /*PRG# 1733*/ codigo_tipo_devolucao \"Código\", DESCRICAO \"Descrição\",\n"
                                                    "       CODIGO_EMPRESA \"Empresa\" FROM KORVA_MAT.TIPO_DEVOLUCAO\n"
                                                    " WHERE CODIGO_EMPRESA = %1"_s.arg(EmpresaAtual().toLongLong()),
                                                    1, 2, Operador::Contendo);
                        },
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"b_Devolucao"_s}},
        {.rotulo = u"Almoxarifado Padrão"_s, .campo = u"CODIGO_ALMOXARIFADO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditAlmoxarifado"_s,
         .largura = 70,
         .codigo = {.pesquisar = [almoxarifados] { return pesquisa(almoxarifados, true, {{u"CODIGO_EMPRESA"_s, EmpresaAtual()}}); },
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"b_almoxarifado"_s}},
        {.rotulo = u"Valor Última Compra"_s, .campo = u"CUSTO_MERCADO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEditCustoMercado"_s,
         .largura = 110, .mesmaLinha = true},
        {.rotulo = u"Grupo de Separação"_s, .campo = u"ID_GRUPO_PICKING"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditPicking"_s,
         .largura = 70,
         .codigo = {.pesquisa = u"SELECT Descricao \"Descrição\", ID_GRUPO_PICKING \"Código\" FROM KORVA_VEN.GRUPO_PICKING\n"
                                 " WHERE Descricao like :wordsearch ORDER BY Descricao"_s,
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"b_GrupoSeparacao"_s}},
    });
    guarda(c);
    l->addLayout(c->layout());
    for (const auto& [campo, nome] : {std::pair{"CODIGO_TIPO_DEVOLUCAO", "DBEditDevolucao"}, std::pair{"CODIGO_ALMOXARIFADO", "DBEditAlmoxarifado"},
                                      std::pair{"ID_GRUPO_PICKING", "DBEditPicking"}})
        Codigos[QString::fromLatin1(campo)] = c->codificado(QString::fromLatin1(nome));
    auto* b = Botao(TS_Estoque, u"b_cad_almoxarifado"_s, {}, u"cadastro"_s, 24, u"Almoxarifados"_s);
    LigaCadastro(b, u"TF_Almoxarifado"_s);
    c->insereApos(c->codificado(u"DBEditAlmoxarifado"_s)->Botao->objectName(), b);
    auto* sp4 = Botao(TS_Estoque, u"SpeedButton4"_s, {}, u"cadastro"_s, 24);
    sp4->setEnabled(false);
    MantemDesabilitado(sp4);
    c->insereApos(c->codificado(u"DBEditPicking"_s)->Botao->objectName(), sp4);

    // The ICMS group sits in a box of its own because AplicaTipo shows or hides the whole box, and
    // only a material of type "M" has it.
    GB_Transferencia = new ui::GroupBox(u"Transferência"_s, TS_Estoque);
    GB_Transferencia->setObjectName(u"GB_Transferencia"_s);
    auto* t = new LinhasCampos(GB_Transferencia, &DS_Material, {
        {.rotulo = u"Grupo ICMS"_s, .campo = u"CODIGO_GRUPO_ICMS"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditGrupoIcms"_s, .largura = 70,
         .codigo = {.pesquisa = u"SELECT /*PRG# 1733*/ descricao \"Descrição\", Codigo_Grupo_Icms \"Código\"\n"
                                 "  FROM KORVA_VEN.GRUPO_ICMS ORDER BY descricao"_s,
                    .porPalavra = false, .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"B_ICMS"_s}},
    });
    guarda(t);
    Codigos[u"CODIGO_GRUPO_ICMS"_s] = t->codificado(u"DBEditGrupoIcms"_s);
    b = Botao(GB_Transferencia, u"b_cad_icms"_s, {}, u"cadastro"_s, 24, u"Grupo Icms"_s);
    LigaCadastro(b, u"TF_Grupo_Icms"_s);
    t->insereApos(t->codificado(u"DBEditGrupoIcms"_s)->Botao->objectName(), b);
    l->addWidget(GB_Transferencia);

    auto* info = new QHBoxLayout;
    lbl_UltimaEntrada = new ui::Label({}, TS_Estoque);
    lbl_UltimaEntrada->setObjectName(u"lbl_UltimaEntrada"_s);
    lbl_UltimaSaida = new ui::Label({}, TS_Estoque);
    lbl_UltimaSaida->setObjectName(u"lbl_UltimaSaida"_s);
    lbl_EstoqueAtual = new ui::Label({}, TS_Estoque);
    lbl_EstoqueAtual->setObjectName(u"lbl_EstoqueAtual"_s);
    info->addWidget(new ui::Label(u"Última Entrada"_s, TS_Estoque));
    info->addWidget(lbl_UltimaEntrada);
    info->addSpacing(20);
    info->addWidget(new ui::Label(u"Última Saída"_s, TS_Estoque));
    info->addWidget(lbl_UltimaSaida);
    info->addSpacing(20);
    info->addWidget(new ui::Label(u"Estoque Atual "_s, TS_Estoque));
    info->addWidget(lbl_EstoqueAtual);
    info->addStretch(1);
    l->addLayout(info);
    // Both queries feed these labels and either may open first, so each part tests its own query.
    // Null dates show as blank, and the current stock is blank when there are no stock rows
    // instead of keeping the figure of the previous material.
    auto mostra = [this](DataSet&) {
        const auto data = [](const QVariant& v) { return v.isNull() ? QString() : v.toDateTime().toString(u"dd/MM/yyyy"_s); };
        if (Linhas.Q_Informativo.Active()) {
            lbl_UltimaEntrada->SetCaption(data(Valor(Linhas.Q_Informativo, "ULTIMA_ENTRADA")));
            lbl_UltimaSaida->SetCaption(data(Valor(Linhas.Q_Informativo, "ULTIMA_SAIDA")));
        }
        lbl_EstoqueAtual->SetCaption(Linhas.Q_Estoque.Active() && !Linhas.Q_Estoque.IsEmpty()
                                         ? Campo(Linhas.Q_Estoque, "ESTOQUE_TOTAL").DisplayText()
                                         : QString());
    };
    Linhas.Q_Informativo.AfterOpen = mostra;
    // The handler already on the stock query is kept and called first. DisplayText is then read
    // after whatever that handler set on the fields, and replacing it outright would lose its
    // work.
    auto formatos = Linhas.Q_Estoque.AfterOpen;
    Linhas.Q_Estoque.AfterOpen = [formatos, mostra](DataSet& q) {
        if (formatos) formatos(q);
        mostra(q);
    };
}

void TF_Material_Detalhe::montaCompra()
{
    TS_Compra = PageControl1->AddSheet(u"TS_Compra"_s, u"Compra"_s);
    QVBoxLayout* l = coluna(TS_Compra);
    auto* c = new LinhasCampos(TS_Compra, &DS_Material, {
        {.rotulo = u"Lead Time"_s, .campo = u"LEAD_TIME"_s, .tipo = TipoCampo::Valor, .nome = u"DBEditLeadTime"_s, .largura = 70},
        {.rotulo = u"Forma Compra "_s, .campo = u"FORMA_COMPRA"_s, .tipo = TipoCampo::Opcoes, .nome = u"RG_FormaCompra"_s,
         .itens = {u"Processo de Compra"_s, u"Compra Direta"_s, u"Ambos"_s}, .valores = {u"PC"_s, u"DI"_s, u"AM"_s}, .colunas = 3},
        {.rotulo = u"Lote Econômico"_s, .campo = u"LOTE_ECONOMICO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEditLote"_s, .largura = 100},
    });
    guarda(c);
    l->addLayout(c->layout());
    c->get<ui::DBCurrencyEdit>("DBEditLeadTime")->SomenteInteiros(); // days
    auto* g = grade(TS_Compra, "DBGridConversao", &Linhas.Conversoes.DS_Conversao_Unidade,
                    {{u"UNIDADE_MEDIDA"_s, u"Unidade Compra"_s, 160}, {u"FATOR_CONVERSAO"_s, u"Fator Conversão"_s, 110},
                     {u"DESCRICAO_DEFAULT"_s, u"Padrão"_s, 60}});
    Conversoes = new ListaDependente(TS_Compra, g, Linhas.Conversoes.Q_Conversao_Unidade, {.sufixoMenu = u"5"_s});
    // Saves without asking for a default conversion unit. With the check on, a material that has
    // no conversion yet could not be saved from this list, and so its first conversion could not
    // be entered.
    Conversoes->GravaPai = [this] { return GravaMaterial(true); };
    Conversoes->AbreRegistro = [this](bool n) {
        n ? F_Conversao->NovoRegistro(Linhas.Conversoes.Q_Conversao_Unidade)
          : F_Conversao->AlteraRegistro(Linhas.Conversoes.Q_Conversao_Unidade);
    };
    l->addWidget(caixaLista(TS_Compra, u"Conversão de Unidades"_s, g, Conversoes), 1);

    GradeFornecedores = grade(TS_Compra, "DBGridFornecedores", &Linhas.DSQ_Fornecimento,
                              {{u"CODIGO_FORNECEDOR"_s, u"Fornecedor"_s, 80}, {u"RAZAO_SOCIAL_FORNECEDOR"_s, u"Razão Social"_s, 220},
                               {u"CODIGO_MATERIAL_FORNECEDOR"_s, u"Cod. Fabricante"_s, 110},
                               {u"DESCRICAO"_s, u"Descrição Material Fornecedor"_s, 220}, {u"CODIGO_UNIDADE_MEDIDA"_s, u"UND."_s, 50}});
    // Several suppliers are chosen at once for a delete.
    GradeFornecedores->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Fornecedores = new ListaDependente(TS_Compra, GradeFornecedores, Linhas.Q_Fornecimento,
                                       {.sufixo = u"_fornecedor"_s, .sufixoMenu = u"6"_s, .pergunta = u"Deseja excluir o(s) registro(s)?"_s});
    Fornecedores->Adiciona->setObjectName(u"SpeedButton1"_s);
    Fornecedores->Modifica->setObjectName(u"SpeedButton5"_s);
    Fornecedores->Exclui->setObjectName(u"SpeedButton2"_s);
    Fornecedores->GravaPai = [this] { return GravaMaterial(); };
    Fornecedores->AbreRegistro = [this](bool n) {
        n ? F_Fornecimento->NovoRegistro(Linhas.Q_Fornecimento) : F_Fornecimento->AlteraRegistro(Linhas.Q_Fornecimento);
    };
    // Replaces the plain delete of one row. The supplier codes of the selected rows are collected
    // first and passed together to Linhas, so no row is removed while the selection is still being
    // read by row number.
    Fornecedores->ExcluiRegistro = [this](Query& q) {
        QList<QVariant> escolhidos;
        for (const QModelIndex& i : GradeFornecedores->selectionModel()->selectedRows())
            escolhidos << q.withRow(i.row(), [&] { return Valor(q, "CODIGO_FORNECEDOR"); });
        // With nothing selected the user is told and the focus returns to the grid; no row is
        // deleted, not even the current one.
        if (escolhidos.isEmpty()) {
            ui::Dialogs::MessageDlg(u"ATENÇÃO: É necessário selecionar o(s) fornecedor(es) !"_s, ui::MsgDlgType::Information, ui::mbOK);
            GradeFornecedores->setFocus(Qt::OtherFocusReason);
            return;
        }
        Linhas.ExcluiFornecedores(escolhidos);
    };
    SelecionaTudo = Fornecedores->Menu->AddItem(u"SelecionaTudo"_s, u"Selecciona&r Tudo"_s, u"Ctrl+A"_s, nullptr);
    // After selecting everything the cursor goes to the first row, so the current record of the
    // query is a known one.
    SelecionaTudo->OnClick = [this](QObject*) {
        GradeFornecedores->selectAll();
        Linhas.Q_Fornecimento.First();
    };
    GradeFornecedores->addAction(SelecionaTudo);
    // Limits Ctrl+A to the moment when the grid itself has the focus. In a text field of the same
    // window the key keeps its usual meaning of selecting the text.
    SelecionaTudo->setShortcutContext(Qt::WidgetShortcut);
    l->addWidget(caixaLista(TS_Compra, u"Fornecedores"_s, GradeFornecedores, Fornecedores), 1);
}

void TF_Material_Detalhe::montaProdutos()
{
    // Upper part: the products of the material. Lower part: the quotas of the product under the
    // cursor. The quota list is refreshed by the product query's AfterScroll, so it has no reading
    // step of its own elsewhere on the page.
    TS_Produtos = PageControl1->AddSheet(u"TS_Produtos"_s, u"Produtos"_s);
    QVBoxLayout* l = coluna(TS_Produtos);
    auto* g = grade(TS_Produtos, "DBGridProdutos", &DSQ_Produto,
                    {{u"CODIGO_PRODUTO"_s, u"Produto"_s, 90}, {u"SIGLA_TAMANHO"_s, u"Tam."_s, 50},
                     {u"DESCRICAO_PRODUTO"_s, u"Descrição"_s, 300}, {u"CODIGO_UNIDADE_MEDIDA"_s, u"UND."_s, 50},
                     {u"CODIGO_BARRA"_s, u"Código Barras"_s, 130}, {u"CODIGO_LINHA"_s, u"Linha"_s, 60}});
    Produtos = new ListaDependente(TS_Produtos, g, Q_Produto, {.sufixo = u"_produto"_s, .sufixoMenu = u"9"_s});
    LigaProdutos(*this);
    l->addWidget(caixaLista(TS_Produtos, u"Produtos"_s, g, Produtos), 2);

    // Quotas: linked from the line's list and unlinked, each written at once.
    auto* gc = grade(TS_Produtos, "DBGridCotas", &Cotas.DS_Cota_Produto,
                     {{u"CODIGO_COTA"_s, u"Cota"_s, 80}, {u"DESCRICAO_COTA"_s, u"Descrição"_s, 300}});
    ListaCotas = new ListaDependente(TS_Produtos, gc, Cotas.Q_Cota_Produto, {.sufixo = u"_cota"_s, .sufixoMenu = u"7"_s});
    ListaCotas->Exclui->SetCaption(u"&Exclui"_s);
    // A quota link has nothing to change, only to add or remove. The button and its menu entry are
    // both hidden and disabled, so neither the mouse nor a shortcut reaches a change.
    ListaCotas->Modifica->hide();
    ListaCotas->Modifica->setEnabled(false);
    ListaCotas->Modifica1->setVisible(false);
    ListaCotas->Modifica1->setEnabled(false);
    // The quota list is read again only when Adiciona reports that something was linked; a
    // cancelled choice leaves the grid as it was.
    ListaCotas->AbreRegistro = [this](bool novo) {
        if (novo && Cotas.Adiciona(Valor(Q_Material, "CODIGO_FAMILIA"), Valor(Q_Produto, "SEQUENCIAL_PRODUTO")))
            Cotas.Abre(Valor(Q_Produto, "SEQUENCIAL_PRODUTO"));
    };
    // Keeps three things on the current product: its quotas, the buttons allowed for it and the
    // descriptions on the billing tab. With no product the quotas are opened with a null key,
    // which clears the rows of the product shown before.
    Q_Produto.AfterScroll = [this](DataSet&) {
        Cotas.Abre(Q_Produto.IsEmpty() ? QVariant() : Valor(Q_Produto, "SEQUENCIAL_PRODUTO"));
        AtualizaCotas();
        mostraProdutoFaturamento();
    };
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(caixaLista(TS_Produtos, u"Cotas"_s, gc, ListaCotas), 1);
    // A command of the product, with a picture like the lists' buttons beside it.
    b_tabela_preco = Botao(TS_Produtos, u"b_tabela_preco"_s, u"Tabela Preços"_s, u"detalhes"_s, 0, u"Tabelas de preço do produto"_s);
    // Without a product there is nothing to price. A material being edited is saved first, and a
    // refusal throws, so the dialog does not open on unsaved data. The product keys are set before
    // ShowModal because the dialog needs to know its product when it appears.
    b_tabela_preco->OnClick = [this](QObject*) {
        if (Q_Produto.IsEmpty()) return;
        if (Editando(Q_Material) && !GravaMaterial()) return;
        auto* d = ui::Form::Create<TF_Material_Detalhe_Tabela_Preco>(this);
        d->Produto = Campo(Q_Produto, "SEQUENCIAL_PRODUTO").AsFloat();
        d->CodigoProduto = Campo(Q_Produto, "CODIGO_PRODUTO").AsString();
        d->ShowModal();
        d->Free();
    };
    auto* lado = new QVBoxLayout;
    lado->addSpacing(24);
    lado->addWidget(b_tabela_preco);
    lado->addStretch(1);
    baixo->addLayout(lado);
    l->addLayout(baixo, 1);
}

// Quotas are kept off a product of TIPO "U" whose QUANTIDADE_CAIXA is not 1. For example, "U" with
// 12 disables both buttons, "U" with 1 enables them, and another TIPO with 12 enables them too.
void TF_Material_Detalhe::AtualizaCotas()
{
    const bool unidadeEmCaixa = Campo(Q_Produto, "TIPO").AsString() == QLatin1String("U") && Campo(Q_Produto, "QUANTIDADE_CAIXA").AsFloat() != 1;
    const bool sim = Q_Produto.Active() && !Q_Produto.IsEmpty() && !unidadeEmCaixa;
    ListaCotas->Adiciona->setEnabled(sim);
    ListaCotas->Exclui->setEnabled(sim);
}

void TF_Material_Detalhe::montaEtiqueta()
{
    // FormShow hides this tab for every type, but its fields are still built and bound to the
    // material. The composition takes three fields in a row, and only the first one carries a
    // caption.
    TS_Etiqueta = PageControl1->AddSheet(u"TS_Etiqueta"_s, u"Etiqueta"_s);
    QVBoxLayout* l = coluna(TS_Etiqueta);
    auto* c = new LinhasCampos(TS_Etiqueta, &DS_Material, {
        {.rotulo = u"Fabricante"_s, .campo = u"RAZAO_SOCIAL_FABRICANTE"_s, .nome = u"DBEditFabricante"_s, .tamanho = 100},
        {.rotulo = u"CNPJ"_s, .campo = u"CGC_FABRICANTE"_s, .nome = u"DBEditCgcFabricante"_s, .largura = 160, .tamanho = 20},
        {.rotulo = u"País"_s, .campo = u"PAIS_ORIGEM"_s, .nome = u"DBEditPais"_s, .tamanho = 60},
        {.rotulo = u"Largura"_s, .campo = u"LARGURA"_s, .tipo = TipoCampo::Valor, .nome = u"DBEditLargura"_s, .largura = 90},
        {.rotulo = u"Composição"_s, .campo = u"COMPOSICAO1"_s, .nome = u"DBEditComposicao1"_s},
        {.rotulo = {}, .campo = u"COMPOSICAO2"_s, .nome = u"DBEditComposicao2"_s},
        {.rotulo = {}, .campo = u"COMPOSICAO3"_s, .nome = u"DBEditComposicao3"_s},
    });
    guarda(c);
    l->addLayout(c->layout());
    l->addStretch(1);
}

void TF_Material_Detalhe::montaObservacao()
{
    // Unlike the lists on the other pages, this one is given no GravaPai here: only the record
    // dialog is attached, and the same dialog handles new and changed rows.
    TS_Observacao = PageControl1->AddSheet(u"TS_Observacao"_s, u"Observação"_s);
    QVBoxLayout* l = coluna(TS_Observacao);
    auto* g = grade(TS_Observacao, "DBGridObservacao", &Linhas.DS_Observacao_Material,
                    {{u"ID_OBSERVACAO_MATERIAL"_s, u"Código"_s, 70}, {u"DATA"_s, u"Data"_s, 90}, {u"USUARIO"_s, u"Usuário"_s, 110},
                     {u"OBSERVACAO"_s, u"Observação"_s, 500}});
    Observacoes = new ListaDependente(TS_Observacao, g, Linhas.Q_Observacao_Material, {.sufixo = u"Observacao"_s, .sufixoMenu = u"8"_s});
    Observacoes->Adiciona->setObjectName(u"b_AdicionaObservacao"_s);
    Observacoes->Modifica->setObjectName(u"b_ModificaObservacao"_s);
    Observacoes->Exclui->setObjectName(u"b_ExcluiObservacao"_s);
    Observacoes->AbreRegistro = [this](bool n) {
        n ? F_Observacao->NovoRegistro(Linhas.Q_Observacao_Material) : F_Observacao->AlteraRegistro(Linhas.Q_Observacao_Material);
    };
    l->addWidget(caixaLista(TS_Observacao, u"Observações"_s, g, Observacoes), 1);
}

void TF_Material_Detalhe::montaFaturamento()
{
    // This page binds to two rows at once: the check box and the service fields belong to the
    // material, while line and ICMS group belong to its sales product. Each side therefore has its
    // own edit state, and saving one does not save the other.
    TS_Faturamento = PageControl1->AddSheet(u"TS_Faturamento"_s, u"Faturamento"_s);
    QVBoxLayout* l = coluna(TS_Faturamento);
    CB_HabilitaFaturamento = Liga(new ui::DBCheckBox(u"Habilita para o Faturamento"_s, TS_Faturamento), &DS_Material,
                                  "HABILITA_FATURAMENTO", "CB_HabilitaFaturamento");
    CB_HabilitaFaturamento->ValueChecked = u"1"_s;
    CB_HabilitaFaturamento->ValueUnchecked = u"0"_s;
    l->addWidget(CB_HabilitaFaturamento);
    // The sales product's line and ICMS group.
    auto* p = new LinhasCampos(TS_Faturamento, &DSQ_Produto, {
        {.rotulo = u"Linha"_s, .campo = u"CODIGO_LINHA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit35"_s, .largura = 70,
         .codigo = {.pesquisar =
                        [this] {
                            // The product row is put in edit before the search opens, so the
                            // chosen code can be written to the field when the search returns. The
                            // ICMS group search below does the same.
                            editando(Q_Produto);
                            return pesquisa(u"SELECT /*PRG# 1733*/ descricao \"Descrição\", Codigo_Linha \"Código\"\n"
                                             "  FROM KORVA_VEN.LINHA ORDER BY descricao"_s,
                                            false);
                        },
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"b_linha"_s}},
        {.rotulo = u"Grupo ICMS"_s, .campo = u"CODIGO_GRUPO_ICMS"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit39"_s, .largura = 70,
         .codigo = {.pesquisar =
                        [this] {
                            editando(Q_Produto);
                            const QVariant v = pesquisa(u"SELECT /*PRG# 1733*/ descricao \"Descrição\", Codigo_Grupo_Icms \"Código\"\n"
                                                         "  FROM KORVA_VEN.GRUPO_ICMS ORDER BY descricao"_s,
                                                        false);
                            // The chosen code is turned into a whole number before it reaches the
                            // field. A cancelled search, null or invalid, passes through unchanged
                            // and is not mistaken for code 0.
                            return v.isNull() || !v.isValid() ? v : QVariant(v.toLongLong());
                        },
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"SpeedButton8"_s}},
    });
    guarda(p);
    l->addLayout(p->layout());
    LinhaProduto = p->codificado(u"DBEdit35"_s);
    GrupoIcmsProduto = p->codificado(u"DBEdit39"_s);
    // Typing a code and choosing one by search both end in the same lookup. The search runs it
    // only when something was chosen, so a cancelled search leaves the current line untouched.
    LinhaProduto->Edit->OnExit = [this](QObject*) { saiLinhaProduto(); };
    LinhaProduto->Botao->OnClick = [this](QObject*) {
        if (LinhaProduto->Pesquisa()) saiLinhaProduto();
    };
    GrupoIcmsProduto->Edit->OnExit = [this](QObject*) { saiGrupoIcmsProduto(); };
    GrupoIcmsProduto->Botao->OnClick = [this](QObject*) {
        if (GrupoIcmsProduto->Pesquisa()) saiGrupoIcmsProduto();
    };
    // The register buttons focus their field first.
    for (const auto& [nome, classe, texto, campo] :
         {std::tuple{"b_cad_linha", "TF_Linha", "Linhas", LinhaProduto}, std::tuple{"SpeedButton9", "TF_Grupo_Icms", "Grupo Icms", GrupoIcmsProduto}}) {
        auto* b = Botao(TS_Faturamento, QString::fromLatin1(nome), {}, u"cadastro"_s, 24, QString::fromUtf8(texto));
        LigaCadastro(b, QString::fromLatin1(classe));
        // LigaCadastro's own handler is saved and called from the new one, so the button still
        // opens the register after the focus has moved.
        auto abre = b->OnClick;
        CampoCodificado* c = campo;
        b->OnClick = [this, c, abre](QObject* sender) {
            PageControl1->FocusControl(c->Edit);
            if (abre) abre(sender);
        };
        p->insereApos(c->Botao->objectName(), b);
    }
    SpeedButton7 = Botao(TS_Faturamento, u"SpeedButton7"_s, u"Gerar Produto"_s);
    SpeedButton7->OnClick = [this](QObject*) { SpeedButton7Click(); };
    l->addWidget(SpeedButton7, 0, Qt::AlignLeft);
    CB_HabilitaFaturamento->OnClick = [this](QObject*) { HabilitaFaturamentoClick(); };
    GB_Servicos = new ui::GroupBox(u"Faturamento de Serviços"_s, TS_Faturamento);
    GB_Servicos->setObjectName(u"GB_Servicos"_s);
    auto* s = new LinhasCampos(GB_Servicos, &DS_Material, {
        {.rotulo = u"Tipo Serviço"_s, .campo = u"DESCRICAO_TIPO_SERVICO"_s, .tipo = TipoCampo::Lista, .nome = u"CB_TipoServico"_s,
         .largura = 160, .itens = {u"Mensalidade"_s, u"Valor Total"_s, u"Horas"_s, u"Km"_s}},
        {.rotulo = u"Apontamento"_s, .campo = u"DESCRICAO_QUANTIDADE_SERVICO"_s, .tipo = TipoCampo::Lista, .nome = u"CB_Apontamento"_s,
         .largura = 160, .itens = {u"Usuarios"_s, u"Sob demanda"_s, u"Horas"_s}},
        {.rotulo = u"Código Atividade"_s, .campo = u"CODIGO_ATIVIDADE"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditAtividade"_s,
         .largura = 100,
         .codigo = {.pesquisar =
                        [] {
                            return PesquisaCodigo2(u"SELECT ID_CODIGO_ATIVIDADE \"Código\", CODIGO_ATIVIDADE \"Atividade\",\n"
                                                    "       DESCRICAO \"Descrição\" FROM KORVA_MAT.CODIGO_ATIVIDADE ORDER BY CODIGO_ATIVIDADE"_s,
                                                    2, 2, Operador::Contendo);
                        },
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"B_Atividade"_s}},
    });
    guarda(s);
    Codigos[u"CODIGO_ATIVIDADE"_s] = s->codificado(u"DBEditAtividade"_s);
    auto* tipoServico = s->get<ui::DBComboBox>("CB_TipoServico");
    auto* apontamento = s->get<ui::DBComboBox>("CB_Apontamento");
    // Stores a one-letter code for the chosen text by its position: index 2, "Horas", becomes "H".
    // The order of the letters must stay that of the items above. Nothing is stored while the form
    // is filling, or just showing a material would put it in edit.
    tipoServico->OnChange = [this, tipoServico](QObject*) {
        static const QStringList letras{u"M"_s, u"V"_s, u"H"_s, u"K"_s};
        const int i = tipoServico->currentIndex();
        if (i < 0 || mostrando_ || !Q_Material.Active()) return;
        editando(Q_Material);
        Campo(Q_Material, "TIPO_SERVICO").SetAsString(letras.value(i));
    };
    // Works like the service type but with its own letters, so "Horas" is again index 2 and "H",
    // while index 1, "Sob demanda", is "D". A text that matches no item has index -1 and changes
    // nothing.
    apontamento->OnChange = [this, apontamento](QObject*) {
        static const QStringList letras{u"U"_s, u"D"_s, u"H"_s};
        const int i = apontamento->currentIndex();
        if (i < 0 || mostrando_ || !Q_Material.Active()) return;
        editando(Q_Material);
        Campo(Q_Material, "QUANTIDADE_SERVICO").SetAsString(letras.value(i));
    };
    l->addWidget(GB_Servicos);
    l->addStretch(1);
}

void TF_Material_Detalhe::montaEFD()
{
    TS_EFD = PageControl1->AddSheet(u"TS_EFD"_s, u"EFD"_s);
    QVBoxLayout* l = coluna(TS_EFD);
    // Wraps an SQL text into a search that is run when its button is pressed. The text is captured
    // by value, so it is still there after this method has returned.
    auto porOperador = [](const QString& sql) { return [sql] { return PesquisaCodigo2(sql, 1, 2, Operador::Contendo); }; };
    auto* c = new LinhasCampos(TS_EFD, &DS_Material, {
        {.rotulo = u"Tipo"_s, .campo = u"CODIGO_TIPO_EFD"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditTipoEfd"_s, .largura = 60,
         .codigo = {.pesquisar = porOperador(u"SELECT /*PRG# 1733*/ codigo_tipo_efd \"Código\", descricao \"Descrição\"\n"
                                              "  FROM KORVA_FIS.TIPO_ITEM_EFD"_s),
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"SpeedButton10"_s}},
        {.rotulo = u"Gênero"_s, .campo = u"CODIGO_GENERO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditGenero"_s, .largura = 60,
         .codigo = {.pesquisar = porOperador(u"SELECT /*PRG# 1733*/ codigo \"Código\", SUBSTR(descricao, 1, 150) \"Descrição\"\n"
                                              "  FROM KORVA_FIS.GENERO_ITEM"_s),
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"SpeedButton11"_s}},
        {.rotulo = u"Classificação"_s, .campo = u"CODIGO_CLASSIFICACAO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEditClassificacaoNfe"_s,
         .largura = 80,
         .codigo = {.pesquisar = porOperador(u"SELECT /*PRG# 1733*/ codigo \"Código\", SUBSTR(descricao, 1, 150) \"Descrição\"\n"
                                              "  FROM KORVA_FIS.CLASSIFICACAO_ITEM_NFE"_s),
                    .aoSair = [this](CampoCodificado&) {}, .nomeBotao = u"SpeedButton12"_s}},
        {.rotulo = u"Código EX"_s, .campo = u"CODIGO_EX_IPI"_s, .nome = u"DBEditExIpi"_s, .largura = 60, .tamanho = 3},
        {.rotulo = u"Código do Serviço"_s, .campo = u"CODIGO_LST"_s, .nome = u"DBEditLst"_s, .largura = 80, .tamanho = 10},
        {.rotulo = u"Alíquota ICMS"_s, .campo = u"ALIQUOTA_ICMS_INTERNO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEditAliquota"_s,
         .largura = 80, .sufixo = u"%"_s},
        {.rotulo = u"Código ANP"_s, .campo = u"CODIGO_PRODUTO_ANP"_s, .nome = u"DBEditAnp"_s, .largura = 100, .tamanho = 9},
        {.rotulo = u"% GN"_s, .campo = u"ANP_PERCENTUAL_MIXGN"_s, .nome = u"DBEditMixGn"_s, .largura = 80, .mesmaLinha = true},
        {.rotulo = u"Descrição ANP"_s, .campo = u"DESCRICAO_PRODUTO_ANP"_s, .nome = u"DBEditDescricaoAnp"_s, .tamanho = 95},
        {.rotulo = u"Papel Imune"_s, .campo = u"PAPEL_IMUNE"_s, .tipo = TipoCampo::Marca, .nome = u"CB_PapelImune"_s,
         .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Número RECOPI"_s, .campo = u"NUMERO_RECOPI"_s, .nome = u"DBEditRecopi"_s, .largura = 160, .tamanho = 20},
    });
    guarda(c);
    l->addLayout(c->layout());
    l->addStretch(1);
    Codigos[u"CODIGO_TIPO_EFD"_s] = c->codificado(u"DBEditTipoEfd"_s);
    Codigos[u"CODIGO_GENERO"_s] = c->codificado(u"DBEditGenero"_s);
    Codigos[u"CODIGO_CLASSIFICACAO"_s] = c->codificado(u"DBEditClassificacaoNfe"_s);
    // These controls are kept as members because RegraAnp and RegraPapelImune switch them on and
    // off against each other.
    DBEditAnp = c->get<ui::DBEdit>("DBEditAnp");
    DBEditMixGn = c->get<ui::DBEdit>("DBEditMixGn");
    DBEditDescricaoAnp = c->get<ui::DBEdit>("DBEditDescricaoAnp");
    DBEditRecopi = c->get<ui::DBEdit>("DBEditRecopi");
    CB_PapelImune = c->get<ui::DBCheckBox>("CB_PapelImune");
}

void TF_Material_Detalhe::montaHistoricos()
{
    TS_Historico = PageControl1->AddSheet(u"TS_Historico"_s, u"Histórico Alteração"_s);
    QVBoxLayout* l = coluna(TS_Historico);
    auto* filtro = new QHBoxLayout;
    DataInicial = new ui::DateEdit(TS_Historico);
    DataInicial->setObjectName(u"DataInicial"_s);
    DataFinal = new ui::DateEdit(TS_Historico);
    DataFinal->setObjectName(u"DataFinal"_s);
    CB_Tabela = new ui::ComboBox(TS_Historico);
    CB_Tabela->setObjectName(u"CB_Tabela"_s);
    CB_Tabela->SetItems({u"<<TODAS>>"_s, u"PRODUTO"_s, u"MATERIAL"_s});
    b_executa = Botao(TS_Historico, u"b_executa"_s, {}, u"localiza"_s, 28, u"Pesquisar"_s);
    b_executa->OnClick = [this](QObject*) { PesquisaHistorico(); };
    filtro->addWidget(Rotulo(TS_Historico, u"Período"_s, DataInicial));
    filtro->addWidget(DataInicial);
    filtro->addWidget(new ui::Label(u"a"_s, TS_Historico));
    filtro->addWidget(DataFinal);
    filtro->addSpacing(12);
    filtro->addWidget(Rotulo(TS_Historico, u"Tabela"_s, CB_Tabela));
    filtro->addWidget(CB_Tabela);
    filtro->addWidget(b_executa);
    filtro->addStretch(1);
    l->addLayout(filtro);
    QList<ui::GridColumn> colunas{{u"DATA_ALTERACAO"_s, u"Data"_s, 150},    {u"USUARIO"_s, u"Usuário"_s, 100},
                                  {u"NOME_TABELA"_s, u"Tabela"_s, 80},      {u"CHAVE_TABELA"_s, u"Código"_s, 60},
                                  {u"NOME_CAMPO"_s, u"Campo"_s, 220},       {u"VALOR_ANTERIOR"_s, u"Valor Anterior"_s, 200},
                                  {u"VALOR_ATUAL"_s, u"Valor Novo"_s, 200}};
    // The key column is part of the row but not shown to the user.
    colunas[3].Visible = false;
    l->addWidget(grade(TS_Historico, "DBGridHistorico", &Linhas.DS_Historico, colunas), 1);

    TS_Bloqueio = PageControl1->AddSheet(u"TS_Bloqueio"_s, u"Histórico de Bloqueio "_s);
    coluna(TS_Bloqueio)->addWidget(grade(TS_Bloqueio, "DBGridBloqueio", &Linhas.DS_Bloqueio,
                                         {{u"DATA"_s, u"Data"_s, 150}, {u"MOTIVO"_s, u"Motivo"_s, 300},
                                          {u"TIPO"_s, u"Ação"_s, 100}, {u"USUARIO"_s, u"Usuário"_s, 120}}));
}

// ---- billing tab, generation ----------------------------------------------------------

void TF_Material_Detalhe::mostraProdutoFaturamento()
{
    // Tolerates a closed query and a field that the product query does not have, giving blank text
    // in both cases, so it can be called at moments when no product is loaded.
    const auto texto = [this](const char* campo) {
        db::Field* f = Q_Produto.Active() ? Q_Produto.FindField(QString::fromLatin1(campo)) : nullptr;
        return f ? f->AsString() : QString();
    };
    LinhaProduto->Descricao->SetCaption(texto("DESCRICAO_LINHA"));
    GrupoIcmsProduto->Descricao->SetCaption(texto("DESCRICAO_GRUPO_ICMS"));
}

// A row still being inserted counts as a product even though nothing is stored yet. This is what
// lets "Gerar Produto" save the row that the check box has just started.
bool TF_Material_Detalhe::temProduto() const
{
    return Q_Produto.Active() && (!Q_Produto.IsEmpty() || Q_Produto.State() == db::DataSetState::Insert);
}

// Resolves the typed line code into the description and the id kept in the product. An unknown
// code empties both, so the product cannot keep the id of the line that was there before.
void TF_Material_Detalhe::saiLinhaProduto()
{
    if (!temProduto()) return;
    editando(Q_Produto);
    Query q;
    q.SQL().SetText(u"SELECT /*PRG# 1733*/ Descricao, sequencial_linha FROM KORVA_VEN.LINHA WHERE Codigo_Linha = :codigo"_s);
    q.ParamByName(u"codigo"_s).SetAsString(LinhaProduto->Edit->text().trimmed());
    q.Open();
    Campo(Q_Produto, "descricao_linha").SetValue(q.IsEmpty() ? QVariant() : q.Fields(0).Value());
    Campo(Q_Produto, "sequencial_linha").SetValue(q.IsEmpty() ? QVariant() : q.Fields(1).Value());
    mostraProdutoFaturamento();
}

// Works only on a product already in edit, so passing through the field does not start a change.
// "12" is looked up; an empty text or "A1" is not a number and just clears the description.
void TF_Material_Detalhe::saiGrupoIcmsProduto()
{
    if (!Q_Produto.Active() || !Editando(Q_Produto)) return;
    bool ok = false;
    const qint64 codigo = GrupoIcmsProduto->Edit->text().trimmed().toLongLong(&ok);
    Campo(Q_Produto, "descricao_grupo_icms")
        .SetValue(ok ? RetornaCampo(u"KORVA_VEN.GRUPO_ICMS"_s, u"Descricao"_s, u"Codigo_Grupo_Icms"_s, {}, codigo) : QVariant());
    mostraProdutoFaturamento();
}

// Enables the two coded fields with their search and register buttons, and the generate button, as
// one group. It changes only the controls; the material's HABILITA_FATURAMENTO field is set by the
// callers.
void TF_Material_Detalhe::habilitaFaturamento(bool sim)
{
    for (CampoCodificado* c : {LinhaProduto, GrupoIcmsProduto}) {
        Habilita(c->Edit, sim);
        c->Botao->setEnabled(sim);
    }
    for (const char* botao : {"b_cad_linha", "SpeedButton9"})
        if (auto* b = findChild<ui::SpeedButton*>(QString::fromLatin1(botao))) b->setEnabled(sim);
    SpeedButton7->setEnabled(sim);
}

// Reacts only to a click made by the user on the visible billing page with the material in edit.
// Changes that come from loading the record or from another page would otherwise create or delete
// a product.
void TF_Material_Detalhe::HabilitaFaturamentoClick()
{
    if (!isVisible() || mostrando_ || PageControl1->ActivePage() != TS_Faturamento || !Editando(Q_Material)) return;
    const bool marcado = CB_HabilitaFaturamento->isChecked();
    // The tick is written to the field here so that the save that follows already carries it. Only
    // then are the products read again, and that result decides whether one must be started or
    // removed.
    Campo(Q_Material, "HABILITA_FATURAMENTO").SetAsInteger(marcado ? 1 : 0);
    GravaMaterial();
    AbreProdutos();
    habilitaFaturamento(marcado);
    if (marcado && Q_Produto.IsEmpty()) {
        SpeedButton7->SetCaption(u"Gerar Produto"_s);
        Q_Produto.Insert();
        Campo(Q_Produto, "especie_volume").SetAsString(u" "_s);
        // The family may name a sales line; its code becomes the starting value of the new
        // product. A family without a line gives no row in this join and leaves the line blank for
        // the user to fill.
        Query l;
        l.SQL().SetText(u"SELECT /*PRG# 1733*/ L.CODIGO_LINHA FROM KORVA_VEN.LINHA L\n"
                         "  JOIN KORVA_MAT.FAMILIA F ON F.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA\n"
                         " WHERE F.CODIGO_FAMILIA = :codigo_familia"_s);
        l.ParamByName(u"codigo_familia"_s).SetValue(Valor(Q_Material, "CODIGO_FAMILIA"));
        l.Open();
        const QVariant linha = l.IsEmpty() ? QVariant() : l.Fields(0).Value();
        // The code goes into the field before saiLinhaProduto runs, because that method takes the
        // code from the bound edit and completes the description and the id from it.
        Campo(Q_Produto, "CODIGO_LINHA").SetValue(linha);
        if (linha.isNull()) Campo(Q_Produto, "CODIGO_LINHA").Clear();
        else saiLinhaProduto();
        // The tax situation and ICMS group are only suggested when one is found; otherwise the
        // product's fields keep what they had after the insert.
        if (const QVariant v = MenorSituacaoTributaria(); !v.isNull()) Campo(Q_Produto, "codigo_situacao_tributaria").SetValue(v);
        if (const QVariant v = MenorGrupoIcms(); !v.isNull()) Campo(Q_Produto, "sequencial_grupo_icms").SetValue(v);
        mostraProdutoFaturamento();
    } else if (!marcado && !Q_Produto.IsEmpty()) {
        // Taking the tick away deletes the current product at once. It does not wait for the user
        // to save the form.
        ExcluiProdutoAgora(Q_Produto);
        mostraProdutoFaturamento();
    }
}

void TF_Material_Detalhe::SpeedButton7Click()
{
    // The caption is the state: it tells whether this click creates or updates, and the final
    // message depends on it. It is read first, before the save and the product steps can change
    // the screen.
    const bool gerar = SpeedButton7->Caption() == QLatin1String("Gerar Produto");
    GravaMaterial();
    // The material is saved before this test because a product needs a stored material. If there
    // is no product, stored or being inserted, the click ends with the material saved and nothing
    // more.
    if (!temProduto()) return;
    editando(Q_Produto);
    if (Campo(Q_Produto, "especie_volume").AsString().isEmpty()) Campo(Q_Produto, "especie_volume").SetAsString(u" "_s);
    const QString material = Campo(Q_Material, "CODIGO_MATERIAL").AsString();
    // A refusal about a field of this tab puts the focus there.
    const auto emprestado = RegrasProduto->Form.Foca;
    // Puts the focus function back on every way out, including a refusal that throws. Without it
    // the product rules would keep a function that points at this tab after the save is over.
    struct Devolve {
        ProdutosMaterial& r;
        std::function<void(const QString&)> foca;
        ~Devolve() { r.Form.Foca = foca; }
    } devolve{*RegrasProduto, emprestado};
    if (!emprestado)
        RegrasProduto->Form.Foca = [this](const QString& campo) {
            if (campo.compare(u"CODIGO_LINHA"_s, Qt::CaseInsensitive) == 0) PageControl1->FocusControl(LinhaProduto->Edit);
            if (campo.compare(u"CODIGO_GRUPO_ICMS"_s, Qt::CaseInsensitive) == 0) PageControl1->FocusControl(GrupoIcmsProduto->Edit);
        };
    // The product, what it carries over and the sales area's set-up go in one transaction.
    GravaProdutoAgora(Q_Produto, [&material] {
        // Runs inside the product's transaction, so if the set-up fails the product is not left
        // half configured. The material code is passed as text, matching the cast in the call.
        Query q;
        q.SQL().SetText(u"SELECT /*PRG# 1733*/ pkg_produto.setar_parametros_inciais(CAST(:p_codigo_material AS text))"_s);
        q.ParamByName(u"p_codigo_material"_s).SetAsString(material);
        q.Open();
    });
    ui::Dialogs::MessageDlg(gerar ? u"Produto gerado! "_s : u"Produto atualizado! "_s, ui::MsgDlgType::Information, ui::mbOK);
    // After a successful save the button turns into an update, and the product goes back into edit
    // so the user can go on typing in its fields.
    if (!Q_Produto.IsEmpty()) {
        SpeedButton7->SetCaption(u"Atualizar Produto"_s);
        editando(Q_Produto);
    }
}

// Creates the products that the family's set-up describes. With no lines in that set-up nothing is
// saved or generated. Otherwise the material is saved first, since the generated products take its
// code and name.
void TF_Material_Detalhe::GeraProdutosDaFamilia()
{
    const GeracaoFamilia g = LeGeracao(Valor(Q_Material, "CODIGO_FAMILIA"));
    if (g.linhas.empty()) return;
    GravaMaterial();
    GeraProdutos(Q_Produto, g, Valor(Q_Material, "CODIGO_MATERIAL"), Valor(Q_Material, "NOME"));
}

// ---- field rules ---------------------------------------------------------------

void TF_Material_Detalhe::regrasCampos()
{
    // Only for a new material whose code is open to typing. A code already in use is replaced by
    // the one the record had when the form was shown, the focus returns to the field, and the
    // exception stops the action that took the focus away.
    DBEdit1->OnExit = [this](QObject*) {
        if (!DBEdit1->isEnabled() || !novo()) return;
        Query q;
        q.SQL().SetText(u"SELECT /*PRG# 1731*/ 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL"_s);
        q.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(Valor(Q_Material, "CODIGO_MATERIAL"));
        q.Open();
        if (q.IsEmpty()) return;
        ui::Dialogs::MessageDlg(u"ATENÇÃO: Já existe um material cadastrado com este código!"_s, ui::MsgDlgType::Error, ui::mbOK);
        Campo(Q_Material, "CODIGO_MATERIAL").SetValue(codigoAoMostrar_);
        DBEdit1->setFocus(Qt::OtherFocusReason);
        // A rule that stops stops what left the field, a save included.
        throw platform::Abort();
    };
    // For the three codes that check themselves, the description found is also stored in a text
    // field of the material. FormShow can then fill the captions from the row without looking
    // anything up.
    auto guarda = [this](CampoCodificado* c, const char* campo) {
        c->AoEncontrar = [this, campo](CampoCodificado& cc) { Campo(Q_Material, campo).SetAsString(cc.Descricao->Caption()); };
        c->AoLimpar = [this, campo](CampoCodificado&) { Campo(Q_Material, campo).Clear(); };
    };
    guarda(codigo("CODIGO_IDENTIFICACAO"), "DESCRICAO_IDENTIFICACAO");
    guarda(codigo("CODIGO_UNIDADE_MEDIDA"), "UNIDADE_MEDIDA");
    guarda(codigo("CODIGO_MARCA"), "DESCRICAO_MARCA");

    // Shows the stored text of a code beside its control. The rules write the field first and call
    // this after, so caption and row carry the same text.
    auto mostra = [this](const char* campo, const char* descricao) {
        codigo(campo)->Descricao->SetCaption(Campo(Q_Material, descricao).AsString());
    };

    // Family: the name, and a new record takes its defaults.
    auto familia = [this, mostra](CampoCodificado&) {
        db::Field& f = Campo(Q_Material, "CODIGO_FAMILIA");
        if (vazio(f)) return;
        Query q;
        q.SQL().SetText(u"SELECT /*PRG# 1733*/ nome, codigo_unidade_medida, codigo_almoxarifado, classificacao_xyz,\n"
                         "       codigo_identificacao, codigo_marca, aplicacao_direta, forma_compra, lead_time\n"
                         "  FROM KORVA_MAT.FAMILIA WHERE codigo_familia = :codigo_familia"_s);
        q.ParamByName(u"codigo_familia"_s).SetValue(f.Value());
        q.Open();
        if (q.IsEmpty()) return;
        editando(Q_Material);
        Campo(Q_Material, "FAMILIA").SetValue(Valor(q, "nome"));
        mostra("CODIGO_FAMILIA", "FAMILIA");
        // Stops here for a stored material, so changing its family does not overwrite values the
        // user has already settled.
        if (!novo()) return;
        if (!vazio(Campo(q, "codigo_unidade_medida"))) {
            Campo(Q_Material, "CODIGO_UNIDADE_MEDIDA").SetValue(Valor(q, "codigo_unidade_medida"));
            // A value set by code does not pass through the control's exit, so the check is called
            // by hand to bring the description of the unit. Identification and brand do the same
            // below.
            codigo("CODIGO_UNIDADE_MEDIDA")->Verifica();
        }
        if (!vazioOuZero(Campo(q, "codigo_almoxarifado"))) {
            Campo(Q_Material, "CODIGO_ALMOXARIFADO").SetValue(Valor(q, "codigo_almoxarifado"));
            // The warehouse has no lookup table declared, so its exit handler is called directly.
            // The handler is installed later in this method, which is fine because this line runs
            // only when a user leaves or searches the family.
            codigo("CODIGO_ALMOXARIFADO")->Edit->OnExit(codigo("CODIGO_ALMOXARIFADO")->Edit);
        }
        if (!vazio(Campo(q, "classificacao_xyz"))) Campo(Q_Material, "XYZ").SetValue(Valor(q, "classificacao_xyz"));
        if (!vazioOuZero(Campo(q, "codigo_identificacao"))) {
            Campo(Q_Material, "CODIGO_IDENTIFICACAO").SetValue(Valor(q, "codigo_identificacao"));
            codigo("CODIGO_IDENTIFICACAO")->Verifica();
        }
        if (!vazioOuZero(Campo(q, "codigo_marca"))) {
            Campo(Q_Material, "CODIGO_MARCA").SetValue(Valor(q, "codigo_marca"));
            codigo("CODIGO_MARCA")->Verifica();
        }
        // Copied even when the family has no value, as are the purchase form and the lead time.
        // For an empty direct use or purchase form, antesDeGravar later puts in 0 or "DI".
        Campo(Q_Material, "APLICACAO_DIRETA").SetValue(Valor(q, "aplicacao_direta"));
        // The family says "A" for both; the material "AM".
        const QString forma = Campo(q, "forma_compra").AsString();
        Campo(Q_Material, "FORMA_COMPRA").SetAsString(forma == QLatin1String("A") ? u"AM"_s : forma);
        Campo(Q_Material, "LEAD_TIME").SetValue(Valor(q, "lead_time"));
    };
    // A group is identified by family and group together, so without a family its name is cleared
    // and no search is made. An inactive group is only warned about here and stays in the field;
    // antesDeGravar is what refuses it.
    auto grupo = [this, mostra](CampoCodificado&) {
        if (vazio(Campo(Q_Material, "CODIGO_FAMILIA"))) {
            editando(Q_Material);
            Campo(Q_Material, "GRUPO").Clear();
            mostra("CODIGO_GRUPO", "GRUPO");
            return;
        }
        if (vazio(Campo(Q_Material, "CODIGO_GRUPO"))) return;
        Query q;
        q.SQL().SetText(u"SELECT /*PRG# 1733*/ nome, ativo FROM KORVA_MAT.GRUPO\n"
                         " WHERE codigo_familia = :codigo_familia AND codigo_grupo = :codigo_grupo"_s);
        q.ParamByName(u"codigo_familia"_s).SetValue(Valor(Q_Material, "CODIGO_FAMILIA"));
        q.ParamByName(u"codigo_grupo"_s).SetValue(Valor(Q_Material, "CODIGO_GRUPO"));
        q.Open();
        editando(Q_Material);
        Campo(Q_Material, "GRUPO").SetValue(q.IsEmpty() ? QVariant() : Valor(q, "nome"));
        mostra("CODIGO_GRUPO", "GRUPO");
        if ((q.IsEmpty() || Campo(q, "ativo").AsInteger() == 0) && Campo(Q_Material, "CODIGO_GRUPO").AsFloat() != 0)
            ui::Dialogs::MessageDlg(u"ATENÇÃO: O grupo informado não está ativo !"_s, ui::MsgDlgType::Error, ui::mbOK);
    };
    // The warehouse must belong to the current company. If it is not found, the code, the stored
    // name and the caption are all emptied, so no warehouse name stays beside an empty code.
    auto almoxarifado = [this, mostra](CampoCodificado& c) {
        db::Field& f = Campo(Q_Material, "CODIGO_ALMOXARIFADO");
        if (vazioOuZero(f)) return;
        const QVariant nome = RetornaCampo(u"KORVA_MAT.ALMOXARIFADO"_s, u"nome"_s, u"codigo_almoxarifado"_s,
                                           u"CODIGO_EMPRESA = %1"_s.arg(EmpresaAtual().toLongLong()), f.Value());
        editando(Q_Material);
        if (nome.isNull()) {
            ui::Dialogs::MessageDlg(u"Almoxarifado não cadastrado ou não esta ativo no Sistema!"_s, ui::MsgDlgType::Information,
                                    ui::mbOK);
            Campo(Q_Material, "NOME_ALMOXARIFADO").Clear();
            f.Clear();
            c.Descricao->SetCaption({});
            return;
        }
        Campo(Q_Material, "NOME_ALMOXARIFADO").SetValue(nome);
        mostra("CODIGO_ALMOXARIFADO", "NOME_ALMOXARIFADO");
    };
    // Follows the same pattern as the warehouse, but without the company. A code of 0 counts as
    // not filled in and brings no message.
    auto picking = [this, mostra](CampoCodificado& c) {
        db::Field& f = Campo(Q_Material, "ID_GRUPO_PICKING");
        if (vazioOuZero(f)) return;
        const QVariant d = RetornaCampo(u"KORVA_VEN.GRUPO_PICKING"_s, u"descricao"_s, u"id_grupo_picking"_s, {}, f.Value());
        editando(Q_Material);
        if (d.isNull()) {
            ui::Dialogs::MessageDlg(u"Grupo de Separação não cadastrado no sistema!"_s, ui::MsgDlgType::Information, ui::mbOK);
            f.Clear();
            Campo(Q_Material, "DESCRICAO_GRUPO_PICKING").Clear();
            c.Descricao->SetCaption({});
            return;
        }
        Campo(Q_Material, "DESCRICAO_GRUPO_PICKING").SetValue(d);
        mostra("ID_GRUPO_PICKING", "DESCRICAO_GRUPO_PICKING");
    };
    // An inactive layout holds the user on the field, and the exception stops whatever was leaving
    // it. antesDeGravar repeats the test, since a layout already on the record can become inactive
    // without the field being visited.
    auto layout = [this, mostra](CampoCodificado& c) {
        db::Field& f = Campo(Q_Material, "ID_LAYOUT_EXP");
        if (!c.Edit->text().trimmed().isEmpty() && LayoutExportacaoAtivo(f.AsFloat()) == 0) {
            ui::Dialogs::MessageDlg(u"O Layout ("_s + f.AsString() + u") encontra-se inativo! Por favor, verifique! "_s,
                                    ui::MsgDlgType::Error, ui::mbOK);
            c.Edit->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        }
        editando(Q_Material);
        Campo(Q_Material, "DESCRICAO_LAYOUT_EXP").SetValue(
            vazio(f) ? QVariant() : RetornaCampo(u"KORVA_VEN.LAYOUT_EXP"_s, u"DESCRICAO"_s, u"ID_LAYOUT_EXP"_s, {}, f.Value()));
        mostra("ID_LAYOUT_EXP", "DESCRICAO_LAYOUT_EXP");
    };
    // An unknown return type only leaves the description empty here. The refusal comes at save
    // time, when antesDeGravar looks the code up again and needs the id.
    auto devolucao = [this, mostra](CampoCodificado&) {
        db::Field& f = Campo(Q_Material, "CODIGO_TIPO_DEVOLUCAO");
        editando(Q_Material);
        Campo(Q_Material, "DESCRICAO_TIPO_DEVOLUCAO")
            .SetValue(vazio(f) ? QVariant()
                               : RetornaCampo(u"KORVA_MAT.TIPO_DEVOLUCAO"_s, u"DESCRICAO"_s, u"CODIGO_TIPO_DEVOLUCAO"_s,
                                              u"CODIGO_EMPRESA = %1"_s.arg(EmpresaAtual().toLongLong()), f.Value()));
        mostra("CODIGO_TIPO_DEVOLUCAO", "DESCRICAO_TIPO_DEVOLUCAO");
    };
    // One code brings three values: description, id and NCM. When the code is emptied, description
    // and NCM are cleared here, and the id is cleared at the save, whose own lookup finds nothing
    // for an empty code.
    auto classificacao = [this, mostra](CampoCodificado&) {
        db::Field& f = Campo(Q_Material, "CODIGO_CLASSIFICACAO_FISCAL");
        editando(Q_Material);
        if (vazio(f)) {
            Campo(Q_Material, "DESCRICAO_CLASSIFICACAO_FISCAL").Clear();
            Campo(Q_Material, "CODIGO_NCM").Clear();
            mostra("CODIGO_CLASSIFICACAO_FISCAL", "DESCRICAO_CLASSIFICACAO_FISCAL");
            return;
        }
        Query q;
        q.SQL().SetText(u"SELECT /*PRG# 1733*/ UPPER(SUBSTR(DESCRICAO, 1, 255)) DESCRICAO, ID_CLASSIFICACAO_FISCAL, CODIGO_NCM\n"
                         "  FROM KORVA_FIS.CLASSIFICACAO_FISCAL WHERE CODIGO_CLASSIFICACAO = :codigo"_s);
        q.ParamByName(u"codigo"_s).SetValue(f.Value());
        q.Open();
        Campo(Q_Material, "DESCRICAO_CLASSIFICACAO_FISCAL").SetValue(q.IsEmpty() ? QVariant() : Valor(q, "DESCRICAO"));
        Campo(Q_Material, "ID_CLASSIFICACAO_FISCAL").SetValue(q.IsEmpty() ? QVariant() : Valor(q, "ID_CLASSIFICACAO_FISCAL"));
        Campo(Q_Material, "CODIGO_NCM").SetValue(q.IsEmpty() ? QVariant() : Valor(q, "CODIGO_NCM"));
        mostra("CODIGO_CLASSIFICACAO_FISCAL", "DESCRICAO_CLASSIFICACAO_FISCAL");
    };
    // Fills only the description, which this query keeps in the field named DESCRICAO. The group's
    // id is looked up by antesDeGravar.
    auto icms = [this, mostra](CampoCodificado&) {
        db::Field& f = Campo(Q_Material, "CODIGO_GRUPO_ICMS");
        editando(Q_Material);
        Campo(Q_Material, "DESCRICAO")
            .SetValue(vazio(f) ? QVariant()
                               : RetornaCampo(u"KORVA_VEN.GRUPO_ICMS"_s, u"Descricao"_s, u"Codigo_Grupo_Icms"_s, {}, f.AsString()));
        mostra("CODIGO_GRUPO_ICMS", "DESCRICAO");
    };
    // EFD type, genre and NF-e classification: description and id by the typed code.
    auto efd = [this, mostra](const char* campo, const QString& tabela, const QString& chave, const QString& id, const char* descricao,
                              const char* idCampo) {
        return [=, this](CampoCodificado&) {
            db::Field& f = Campo(Q_Material, campo);
            Query q;
            q.SQL().SetText(u"SELECT /*PRG# 1733*/ descricao, %1 ID FROM %2 WHERE %3 = :codigo"_s.arg(id, tabela, chave));
            q.ParamByName(u"codigo"_s).SetAsString(f.AsString());
            q.Open();
            editando(Q_Material);
            Campo(Q_Material, descricao).SetValue(q.IsEmpty() ? QVariant() : Valor(q, "descricao"));
            Campo(Q_Material, idCampo).SetValue(q.IsEmpty() ? QVariant() : Valor(q, "ID"));
            mostra(campo, descricao);
        };
    };
    // An empty code is accepted without a lookup. A code that is not registered is refused with an
    // exception, so the id stored with the material is the one of a code that was found.
    auto atividade = [this, mostra](CampoCodificado& c) {
        if (c.Edit->text().trimmed().isEmpty()) return;
        Query q;
        q.SQL().SetText(u"SELECT DESCRICAO, ID_CODIGO_ATIVIDADE FROM KORVA_MAT.CODIGO_ATIVIDADE WHERE CODIGO_ATIVIDADE = :codigo"_s);
        q.ParamByName(u"codigo"_s).SetAsString(Campo(Q_Material, "CODIGO_ATIVIDADE").AsString());
        q.Open();
        if (q.IsEmpty()) {
            ui::Dialogs::MessageDlg(u"Código Atividade não cadastrado!"_s, ui::MsgDlgType::Warning, ui::mbOK);
            throw platform::Abort();
        }
        editando(Q_Material);
        Campo(Q_Material, "DESCRICAO_ATIVIDADE").SetValue(Valor(q, "DESCRICAO"));
        Campo(Q_Material, "ID_CODIGO_ATIVIDADE").SetValue(Valor(q, "ID_CODIGO_ATIVIDADE"));
        mostra("CODIGO_ATIVIDADE", "DESCRICAO_ATIVIDADE");
    };
    // The fields whose exit needs more than a description lookup, each with its rule. A new coded
    // field with an empty exit action needs a row here, or leaving it would do nothing.
    const std::vector<std::pair<const char*, std::function<void(CampoCodificado&)>>> saidas{
        {"CODIGO_FAMILIA", familia},
        {"CODIGO_GRUPO", grupo},
        {"CODIGO_ALMOXARIFADO", almoxarifado},
        {"ID_GRUPO_PICKING", picking},
        {"ID_LAYOUT_EXP", layout},
        {"CODIGO_TIPO_DEVOLUCAO", devolucao},
        {"CODIGO_CLASSIFICACAO_FISCAL", classificacao},
        {"CODIGO_GRUPO_ICMS", icms},
        {"CODIGO_TIPO_EFD", efd("CODIGO_TIPO_EFD", u"KORVA_FIS.TIPO_ITEM_EFD"_s, u"codigo_tipo_efd"_s, u"Id_Tipo_Item_Efd"_s,
                                 "DESC_TIPO_EFD", "ID_TIPO_ITEM_EFD")},
        {"CODIGO_GENERO", efd("CODIGO_GENERO", u"KORVA_FIS.GENERO_ITEM"_s, u"codigo"_s, u"id_genero_item"_s, "DESC_GENERO",
                               "ID_GENERO_ITEM")},
        {"CODIGO_CLASSIFICACAO", efd("CODIGO_CLASSIFICACAO", u"KORVA_FIS.CLASSIFICACAO_ITEM_NFE"_s, u"codigo"_s,
                                      u"id_classificacao_item_nfe"_s, "DESC_CLASSIFICACAO", "ID_CLASSIFICACAO_ITEM_NFE")},
        {"CODIGO_ATIVIDADE", atividade},
    };
    for (const auto& [campo, regra] : saidas) {
        CampoCodificado* c = codigo(campo);
        // The declared exit is empty: the rule is the screen's, by typing or by search.
        c->Edit->OnExit = [c, regra](QObject*) { regra(*c); };
        // Choosing from the search does not leave the field, so the rule is run here as well. A
        // cancelled search changes nothing.
        c->Botao->OnClick = [c, regra](QObject*) {
            if (c->Pesquisa()) regra(*c);
        };
    }
    // A bar code without a standard is taken as internal use, "UI". A standard the user has
    // already chosen is kept.
    DBEditCodigoBarra->OnExit = [this](QObject*) {
        if (DBEditCodigoBarra->text().trimmed().isEmpty() || !vazio(Campo(Q_Material, "PADRAO_CODIGO_BARRA"))) return;
        editando(Q_Material);
        Campo(Q_Material, "PADRAO_CODIGO_BARRA").SetAsString(u"UI"_s);
    };
    DBEditAnp->OnExit = [this](QObject*) { RegraAnp(); };
    // The box can change while the form is still hidden and loading. Only a visible form applies
    // the rule from here; FormShow calls it once by itself.
    CB_PapelImune->OnClick = [this](QObject*) {
        if (isVisible()) RegraPapelImune();
    };
    // Changing the type rearranges the page at once, because pages and fields depend on it.
    // FormShow allows the change only for a material not yet stored.
    RG_Tipo->OnClick = [this](QObject*) { AplicaTipo(); };
}

// Share and description have a meaning only with an ANP code. Without one they are emptied and
// disabled; with one they open and the cursor goes to the description.
void TF_Material_Detalhe::RegraAnp()
{
    const bool vazioAnp = vazio(Campo(Q_Material, "CODIGO_PRODUTO_ANP"));
    if (vazioAnp && Q_Material.Active()) {
        // Clears only when there is something to clear. The rule also runs from FormShow, and an
        // unconditional clear would put an untouched material in edit just because it was shown.
        if (!Campo(Q_Material, "ANP_PERCENTUAL_MIXGN").IsNull() || !Campo(Q_Material, "DESCRICAO_PRODUTO_ANP").IsNull()) {
            editando(Q_Material);
            Campo(Q_Material, "ANP_PERCENTUAL_MIXGN").Clear();
            Campo(Q_Material, "DESCRICAO_PRODUTO_ANP").Clear();
        }
    }
    Habilita(DBEditMixGn, !vazioAnp);
    Habilita(DBEditDescricaoAnp, !vazioAnp);
    if (!vazioAnp && isVisible()) FocaPrimeiroCampo(DBEditDescricaoAnp);
}

// Immune paper and the ANP data exclude each other: ticking the box empties the three ANP fields,
// and unticking it empties the RECOPI number. What is emptied is also disabled.
void TF_Material_Detalhe::RegraPapelImune()
{
    const bool imune = Campo(Q_Material, "PAPEL_IMUNE").AsInteger() == 1;
    auto limpa = [this](const char* campo) {
        // An already null field is skipped, so showing a record on which nothing has to be cleared
        // does not mark it as changed.
        if (Campo(Q_Material, campo).IsNull()) return;
        editando(Q_Material);
        Campo(Q_Material, campo).Clear();
    };
    if (imune) {
        for (const char* c : {"CODIGO_PRODUTO_ANP", "ANP_PERCENTUAL_MIXGN", "DESCRICAO_PRODUTO_ANP"}) limpa(c);
    } else {
        limpa("NUMERO_RECOPI");
    }
    Habilita(DBEditRecopi, imune);
    // Not immune: the ANP code opens, its share and description only with a code.
    const bool comAnp = !imune && !vazio(Campo(Q_Material, "CODIGO_PRODUTO_ANP"));
    Habilita(DBEditAnp, !imune);
    Habilita(DBEditMixGn, comAnp);
    Habilita(DBEditDescricaoAnp, comAnp);
}

// Fits pages and fields to the type. Type "P" gets the products page, and the others get billing
// instead. Captions follow at the end, and they ask whether a control is visible within its
// parent: on a page that is not in front, a plain visibility test would be false for everything.
void TF_Material_Detalhe::AplicaTipo()
{
    const QString t = tipo();
    const bool m = t == QLatin1String("M"), p = t == QLatin1String("P"), s = t == QLatin1String("S");
    PageControl1->SetTabVisible(TS_Estoque, true);
    PageControl1->SetTabVisible(TS_Produtos, p);
    PageControl1->SetTabVisible(TS_Faturamento, !p);
    if (m) CB_AplicacaoDireta->setEnabled(true);
    else if (p) CB_AplicacaoDireta->setEnabled(false);
    // Validity lots belong to type "P" here, while the bar code and its standard are shown for the
    // others. The label layout, next, is again only for "P".
    CB_LoteValidade->setVisible(p);
    DBEditCodigoBarra->setVisible(!p);
    RG_PadraoCodigoBarra->setVisible(!p);
    for (QWidget* w : {static_cast<QWidget*>(codigo("ID_LAYOUT_EXP")->Edit), static_cast<QWidget*>(codigo("ID_LAYOUT_EXP")->Botao),
                       static_cast<QWidget*>(codigo("ID_LAYOUT_EXP")->Descricao)})
        w->setVisible(p);
    DBEditPesoBruto->setVisible(!s);
    DBEditPesoLiquido->setVisible(!s);
    for (const char* n : {"DBEditDurabilidade", "RG_Validacao"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(n))) w->setVisible(m);
    for (QWidget* w : {static_cast<QWidget*>(codigo("CODIGO_TIPO_DEVOLUCAO")->Edit),
                       static_cast<QWidget*>(codigo("CODIGO_TIPO_DEVOLUCAO")->Botao),
                       static_cast<QWidget*>(codigo("CODIGO_TIPO_DEVOLUCAO")->Descricao)})
        w->setVisible(m);
    for (QWidget* w : {static_cast<QWidget*>(codigo("CODIGO_CLASSIFICACAO_FISCAL")->Edit),
                       static_cast<QWidget*>(codigo("CODIGO_CLASSIFICACAO_FISCAL")->Botao),
                       static_cast<QWidget*>(codigo("CODIGO_CLASSIFICACAO_FISCAL")->Descricao),
                       findChild<QWidget*>(u"DBTextNcm"_s)})
        w->setVisible(!p);
    // These two, like durability, validation and return type, are shown only for type "M". Hiding
    // them does not empty them, so values in hidden fields stay in the row.
    CB_DestacaIpi->setVisible(m);
    GB_Transferencia->setVisible(m);
    // The captions follow their controls.
    for (const auto& c : campos_)
        for (QWidget* w : c->ordem())
            if (auto* r = c->rotulo(w->objectName())) r->setVisible(w->isVisibleTo(w->parentWidget()));
}

// ---- show, tabs, close -------------------------------------------------------------

void TF_Material_Detalhe::AbreProdutos()
{
    // Closed first so that the parameter can change and the rows are read anew. A product still
    // being typed would be lost, which is why mudouPagina tests for one before it calls this.
    Q_Produto.Close();
    Q_Produto.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(Linhas.CodigoMaterial());
    Q_Produto.Open();
}

void TF_Material_Detalhe::FormShow()
{
    // Stays on for the whole of FormShow and is switched off by the small guard below even if
    // something throws. While it is on, page changes, combo changes and the billing box do not act
    // as if the user had made them.
    mostrando_ = true;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{mostrando_};
    PageControl1->SetTabVisible(TS_Etiqueta, false);
    // The code to go back to when the user types one that already exists. It is read before
    // anything on the form can change it.
    codigoAoMostrar_ = Valor(Q_Material, "CODIGO_MATERIAL");
    const bool n = novo();
    // Type and code can be chosen only until the material is stored. The save closes them again
    // through MaterialDetalheOnCommit, and voltaAoNovo reopens them if that save fails.
    RG_Tipo->SetReadOnly(!n);
    Habilita(DBEdit1, n);
    FirstTabField = n ? static_cast<QWidget*>(DBEdit1) : DBEditDesc;
    TF_Material_DetalheBase::FormShow();
    OnCommit = [this](bool e) { MaterialDetalheOnCommit(e); };
    // Tag 0 makes a save demand a default conversion unit. GravaMaterial raises it to 1 for the
    // duration of one save and sets it back.
    Tag = 0;
    Linhas.Conversoes.Abre();
    AbreProdutos();
    Linhas.AbreFornecedores();
    Linhas.AbreInformativo();
    Linhas.AbreBloqueios();
    Linhas.AbreUnidadesEquivalentes();
    Linhas.AbreObservacoes();
    // Moves to the first page while mostrando_ is still on, so the change of page does not save
    // the material or generate products.
    PageControl1->SetActivePage(TS_Geral);
    AplicaTipo();
    CB_AplicacaoDireta->setEnabled(tipo() != QLatin1String("S"));
    // Billing: a material that has no product yet is not billed.
    if (Campo(Q_Material, "HABILITA_FATURAMENTO").AsInteger() == 1 && Q_Produto.IsEmpty()) {
        editando(Q_Material);
        Campo(Q_Material, "HABILITA_FATURAMENTO").SetAsInteger(0);
    }
    // Read after the correction above, so the button caption and the enabled fields match what the
    // material holds now.
    const bool fatura = Campo(Q_Material, "HABILITA_FATURAMENTO").AsInteger() == 1;
    habilitaFaturamento(fatura);
    SpeedButton7->SetCaption(fatura ? u"Atualizar Produto"_s : u"Gerar Produto"_s);
    // A billed material opens with its product already in edit, so its line and ICMS group can be
    // typed straight away.
    if (fatura) editando(Q_Produto);
    // Allows one new offer to generate the family's products for this showing of the form.
    gerado_ = false;
    // The captions are emptied first and then filled from the material's own description fields. A
    // description that the query does not have leaves its caption blank, and nothing from the
    // previous material stays on screen.
    for (const auto& [campo, nome] : Codigos) nome->Descricao->SetCaption({});
    for (const auto& [campo, descricao] :
         {std::pair{"CODIGO_FAMILIA", "FAMILIA"}, std::pair{"CODIGO_GRUPO", "GRUPO"},
          std::pair{"CODIGO_IDENTIFICACAO", "DESCRICAO_IDENTIFICACAO"}, std::pair{"CODIGO_UNIDADE_MEDIDA", "UNIDADE_MEDIDA"},
          std::pair{"CODIGO_MARCA", "DESCRICAO_MARCA"}, std::pair{"CODIGO_ALMOXARIFADO", "NOME_ALMOXARIFADO"},
          std::pair{"ID_GRUPO_PICKING", "DESCRICAO_GRUPO_PICKING"}, std::pair{"ID_LAYOUT_EXP", "DESCRICAO_LAYOUT_EXP"},
          std::pair{"CODIGO_TIPO_DEVOLUCAO", "DESCRICAO_TIPO_DEVOLUCAO"},
          std::pair{"CODIGO_CLASSIFICACAO_FISCAL", "DESCRICAO_CLASSIFICACAO_FISCAL"}, std::pair{"CODIGO_GRUPO_ICMS", "DESCRICAO"},
          std::pair{"CODIGO_TIPO_EFD", "DESC_TIPO_EFD"}, std::pair{"CODIGO_GENERO", "DESC_GENERO"},
          std::pair{"CODIGO_CLASSIFICACAO", "DESC_CLASSIFICACAO"}, std::pair{"CODIGO_ATIVIDADE", "DESCRICAO_ATIVIDADE"}})
        if (db::Field* f = Q_Material.FindField(QString::fromLatin1(descricao))) codigo(campo)->Descricao->SetCaption(f->AsString());
    // A new record starts on its code, an existing one on its description.
    FocaPrimeiroCampo(n ? static_cast<QWidget*>(DBEdit1) : DBEditDesc);
    ValidarTabelasFilhasProduto = true;
    // Uses the server's date, so a wrong clock on the workstation does not shift the period. The
    // history starts 30 days back: on 31 March the initial date is 1 March.
    const QDate hoje = DataHoraServidor().date();
    DataInicial->SetDate(hoje.addDays(-30));
    DataFinal->SetDate(hoje);
    // Only a material of type "P" can choose between tables in the history. For the others the
    // choice is fixed on the material itself.
    const bool produto = tipo() == QLatin1String("P");
    CB_Tabela->SetText(produto ? u"<<TODAS>>"_s : u"MATERIAL"_s);
    CB_Tabela->setEnabled(produto);
    // The order counts: RegraAnp opens or closes share and description by the code alone, and
    // RegraPapelImune then has the last word, since immune paper closes them in any case.
    RegraAnp();
    RegraPapelImune();
}

void TF_Material_Detalhe::PesquisaHistorico()
{
    Linhas.PesquisaHistorico(CB_Tabela->Text(), DataInicial->Date(), DataFinal->Date());
}

// The save used by lists, tabs and dialogs. It returns true or throws, so callers do not get false
// from it. With semConversao the material may be stored before it has a default conversion unit.
// Afterwards the row is in edit again, so the user can keep typing.
bool TF_Material_Detalhe::GravaMaterial(bool semConversao)
{
    // A rule may change the page or call a list during a save, which would lead back here. The
    // inner call reports success and leaves the work to the save already running.
    if (gravando_) return true;
    gravando_ = true;
    struct Fim {
        TF_Material_Detalhe& f;
        ~Fim()
        {
            // Runs on success and on failure alike. If the flag stayed on after a refusal, every
            // later call would report success without saving; if Tag stayed at 1, the conversion
            // check would be skipped.
            f.gravando_ = false;
            f.Tag = 0;
        }
    } fim{*this};
    Tag = semConversao ? 1 : 0;
    editando(Q_Material);
    const bool n = novo();
    try {
        Grava();
    } catch (...) {
        // The same recovery as in B_GravaClick, for saves that do not start at the save button: a
        // new material that could not be stored gets its code and type opened again.
        if (n && novo()) voltaAoNovo();
        throw;
    }
    editando(Q_Material);
    return true;
}

// Loads or prepares what each page needs when the user opens it. Stock and history are read on
// arrival; the purchase page first saves the material, because conversions and suppliers refer to
// it.
void TF_Material_Detalhe::mudouPagina()
{
    if (mostrando_) return;
    ui::TabSheet* p = PageControl1->ActivePage();
    if (p == TS_Estoque) Linhas.AbreEstoque();
    // A page brought forward by a rule during a save saves nothing.
    if (p == TS_Compra && !gravando_ && !NO_Update) {
        ui::guarded([this] { GravaMaterial(true); });
        Linhas.Conversoes.Abre();
    }
    // The service box has a meaning only for type "S"; the page itself is shown for "M" as well.
    if (p == TS_Faturamento) GB_Servicos->setVisible(tipo() == QLatin1String("S"));
    // Generation is tried only when the products are loaded and there are none, the form may
    // write, and no save is running. A material that already has one product is left alone.
    if (p == TS_Produtos && !gerado_ && !gravando_ && !NO_Update && Q_Produto.Active() && Q_Produto.IsEmpty()) {
        // Once per showing: a refused row is not offered again on every entry.
        gerado_ = true;
        ui::guarded([this] { GeraProdutosDaFamilia(); });
    }
    if (p == TS_Historico) PesquisaHistorico();
    // A billing product being typed survives the move to another tab.
    const bool digitando = Q_Produto.State() == db::DataSetState::Insert || (Editando(Q_Produto) && Q_Produto.Modified());
    if (!gravando_ && !digitando) AbreProdutos();
}

// True only when three things meet: the family demands quotas, the material has products, and no
// product of it with QUANTIDADE_CAIXA 1 has a quota. If the material has a product of 1 without a
// quota and one of 12 with a quota, the quota is still missing.
bool TF_Material_Detalhe::faltaCotaPrincipal()
{
    // Quotas of sales products are the product register's; without them a
    // family that asks for quotas cannot be satisfied here.
    Query q;
    q.SQL().SetText(u"SELECT /*PRG# 1733*/ NVL(F.OBRIGATORIO_CONTROLE_COTA, 0) FROM KORVA_MAT.FAMILIA F\n"
                     " WHERE F.CODIGO_FAMILIA = :CODIGO_FAMILIA"_s);
    q.ParamByName(u"CODIGO_FAMILIA"_s).SetValue(Valor(Q_Material, "CODIGO_FAMILIA"));
    q.Open();
    // A family that does not ask for quotas, or a material with no products yet, needs nothing
    // more, so the second query is skipped.
    if (q.IsEmpty() || q.Fields(0).AsInteger() != 1 || Q_Produto.IsEmpty()) return false;
    Query cota;
    cota.SQL().SetText(u"SELECT /*PRG# 1733*/ 1 FROM KORVA_VEN.PRODUTO P\n"
                        "  JOIN KORVA_VEN.COTA_VENDA_PRODUTO C ON C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
                        " WHERE P.CODIGO_MATERIAL = :CODIGO_MATERIAL AND P.QUANTIDADE_CAIXA = 1 LIMIT 1"_s);
    cota.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(Linhas.CodigoMaterial());
    cota.Open();
    return cota.IsEmpty();
}

// Moving on to a new material would leave the current one behind, so a product material must first
// have its quotas. The closing of the form makes the same check.
void TF_Material_Detalhe::B_NovoClick(QObject* sender)
{
    if (tipo() == QLatin1String("P") && faltaCotaPrincipal()) {
        ui::Dialogs::MessageDlg(u"ATENÇÃO: É necessário configurar as cotas para o produto principal !"_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    TF_Material_DetalheBase::B_NovoClick(sender);
}

// Decides whether the form may close. Type "P" must leave its products complete or agree to be
// deleted; the others are asked about a billing product still being typed, and then the base asks
// about the material. Setting the action to None keeps the form open.
void TF_Material_Detalhe::FormClose(ui::CloseAction& action)
{
    if (tipo() == QLatin1String("P")) {
        if (faltaCotaPrincipal()) {
            ui::Dialogs::MessageDlg(u"ATENÇÃO: É necessário configurar as cotas para o produto principal !"_s, ui::MsgDlgType::Error,
                                    ui::mbOK);
            action = ui::CloseAction::None;
            editando(Q_Material);
            return;
        }
        // One query gives both figures. COUNT skips the null of a CASE without a match, so with
        // main unit "UN" and three products in "CX" it gives TOTAL 3 and PRINCIPAIS 0, and the
        // form stays open.
        Query p;
        p.SQL().SetText(u"SELECT /*PRG# 1733*/ COUNT(*) TOTAL,\n"
                         "       COUNT(CASE WHEN P.CODIGO_UNIDADE_MEDIDA = :UNIDADE THEN 1 END) PRINCIPAIS\n"
                         "  FROM KORVA_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = :CODIGO_MATERIAL"_s);
        p.ParamByName(u"UNIDADE"_s).SetAsString(Campo(Q_Material, "CODIGO_UNIDADE_MEDIDA").AsString());
        p.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(Linhas.CodigoMaterial());
        p.Open();
        if (Campo(p, "TOTAL").AsInteger() > 0 && Campo(p, "PRINCIPAIS").AsInteger() == 0) {
            ui::Dialogs::MessageDlg(u"ATENÇÃO! É necessário definir um produto com a unidade de venda igual a unidade principal!"_s,
                                    ui::MsgDlgType::Error, ui::mbOK);
            action = ui::CloseAction::None;
            editando(Q_Material);
            return;
        }
        // A product material without products is not kept. The user has to agree to the deletion;
        // any answer but Yes leaves the form open so that a product can be added. The base closing
        // question is not asked on this path.
        if (Campo(p, "TOTAL").AsInteger() == 0) {
            if (ui::Dialogs::MessageDlg(u"Não foi gravado nenhum produto. O Material será excluído! Deseja continuar?"_s,
                                        ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) {
                action = ui::CloseAction::None;
                return;
            }
            if (novo()) {
                // The material was not stored, so dropping the pending row is enough and the
                // database is not touched.
                Q_Material.CancelUpdates();
            } else {
                // Unsaved typing is dropped before the delete, so the stored row is the one
                // removed.
                if (Editando(Q_Material)) Q_Material.Cancel();
                // Its first save gave it conversions, suppliers and stock rows:
                // they go with it. Stock with movement keeps the material.
                try {
                    // The dependent tables are emptied before the material, and everything goes in
                    // one transaction. If one delete is refused, the rows already removed come
                    // back.
                    ExecutaEmTransacao(Q_Material.database(), [this] {
                        for (const char* tabela : {"CONVERSAO_UNIDADE", "MATERIAL_FORNECEDOR", "ESTOQUE"}) {
                            Query d;
                            d.SQL().SetText(u"DELETE /*PRG# 1733*/ FROM KORVA_MAT.%1 WHERE CODIGO_MATERIAL = :codigo_material"_s
                                                .arg(QLatin1String(tabela)));
                            d.ParamByName(u"codigo_material"_s).SetValue(Linhas.CodigoMaterial());
                            d.ExecSQL();
                        }
                        Q_Material.Delete();
                        Q_Material.ApplyUpdates();
                    });
                } catch (...) {
                    // The failed delete is still pending in the query and would be sent again with
                    // a later save, so it is withdrawn. The form stays open on the material, and
                    // the error goes on to be reported.
                    Q_Material.CancelUpdates();
                    action = ui::CloseAction::None;
                    throw;
                }
                // Done only after the transaction has ended well: it tells the query that its
                // pending delete is now stored.
                Q_Material.CommitUpdates();
            }
        } else {
            TF_Material_DetalheBase::FormClose(action);
            if (action == ui::CloseAction::None) return;
        }
    } else {
        // A billing product being typed is asked for first: Yes writes it as "Atualizar Produto" does.
        // What is typed in its fields but not yet written counts too.
        if (Q_Produto.Active() && Editando(Q_Produto)) Q_Produto.UpdateRecord();
        if (Q_Produto.Active() && !NO_Update &&
            (Q_Produto.State() == db::DataSetState::Insert || (Editando(Q_Produto) && Q_Produto.Modified()))) {
            // Yes writes the product, No drops it, and Cancel goes back to the form. The question
            // comes before the base's own, since the product is a separate row that the material's
            // save does not include.
            const int r = ui::Dialogs::MessageDlg(texto(u"IDS_1"_s), ui::MsgDlgType::Confirmation, ui::mbYesNoCancel);
            if (r == ui::mrCancel) {
                action = ui::CloseAction::None;
                return;
            }
            if (r == ui::mrYes) {
                try {
                    // A typed code's exit first (the line's id), as leaving its field runs it.
                    SetActiveControl(nullptr);
                    SpeedButton7Click();
                } catch (...) {
                    // If the product is refused, the form stays open with the typed data, and the
                    // error is shown by whoever catches it.
                    action = ui::CloseAction::None;
                    throw;
                }
            } else {
                // Leaves no product row in edit, so nothing typed there stays behind when the form
                // is used for another material.
                Q_Produto.Cancel();
            }
        }
        // Closing asks, for every type, before the edits are lost.
        TF_Material_DetalheBase::FormClose(action);
        if (action == ui::CloseAction::None) return;
    }
    // Reached only when the form really closes, since the refusals above have returned. The next
    // material then starts without an operation or an announcement left over from this one.
    Tipo_Operacao = u"N"_s;
    EnviaWebHooks = u"N"_s;
}

// ---- save hook -----------------------------------------------------------------------

void TF_Material_Detalhe::MaterialDetalheOnCommit(bool Exclusao)
{
    if (Exclusao) return;
    // From here the row is treated as stored, so code and type are closed. If a later step throws,
    // voltaAoNovo opens them again for a new material.
    RG_Tipo->SetReadOnly(true);
    Habilita(DBEdit1, false);
    Linhas.AbreFornecedores();
    const QVariant material = Valor(Q_Material, "CODIGO_MATERIAL");
    const QVariant familia = Valor(Q_Material, "CODIGO_FAMILIA");
    const QVariant grupo = Valor(Q_Material, "CODIGO_GRUPO");
    // Suppliers are added only to a material that has none, so a later save does not bring back
    // suppliers the user has removed while others remain.
    if (Linhas.Q_Fornecimento.IsEmpty()) {
        // The supplier the list was opened for, or 0 when there is none. It is read now, not when
        // the form was created.
        const double fornecedor = fornecedor_ ? fornecedor_() : 0;
        if (fornecedor != 0) {
            // Two buyers saving one family and group with a new supplier: one row.
            Query g;
            g.SQL().SetText(u"INSERT /*PRG# 1733*/ INTO KORVA_MAT.GRUPO_FORNECEDOR (codigo_familia, codigo_grupo, codigo_fornecedor)\n"
                             "VALUES (:codigo_familia, :codigo_grupo, :codigo_fornecedor) ON CONFLICT DO NOTHING"_s);
            g.ParamByName(u"codigo_familia"_s).SetValue(familia);
            g.ParamByName(u"codigo_grupo"_s).SetValue(grupo);
            g.ParamByName(u"codigo_fornecedor"_s).SetValue(fornecedor);
            g.ExecSQL();
        }
        // One row per supplier of the family and group (only the given one, when there is one).
        Query q;
        // A supplier of 0 means the whole group. If the group has suppliers 5 and 8, then 0
        // inserts two rows and 8 inserts one. The material's own code, as text, is the starting
        // value of the supplier's code for it, and pairs that already exist are skipped.
        q.SQL().SetText(
            u"INSERT /*PRG# 1733*/ INTO KORVA_MAT.MATERIAL_FORNECEDOR (sequencial_material_fornecedor, codigo_fornecedor,\n"
             "       codigo_material, descricao, codigo_unidade_medida, codigo_material_fornecedor)\n"
             "SELECT nextval('KORVA_MAT.SQ_MATERIAL_FORNECEDOR'), G.codigo_fornecedor, CAST(:codigo_material AS bigint), :descricao,\n"
             "       :codigo_unidade_medida, CAST(CAST(:codigo_material AS bigint) AS varchar)\n"
             "  FROM (SELECT codigo_fornecedor FROM KORVA_MAT.GRUPO_FORNECEDOR\n"
             "         WHERE codigo_familia = :codigo_familia AND codigo_grupo = :codigo_grupo\n"
             "           AND (CAST(:codigo_fornecedor AS numeric) = 0 OR codigo_fornecedor = :codigo_fornecedor)\n"
             "         ORDER BY codigo_fornecedor) G\n"
             " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.MATERIAL_FORNECEDOR F\n"
             "                    WHERE F.codigo_material = CAST(:codigo_material AS bigint) AND F.codigo_fornecedor = G.codigo_fornecedor)"_s);
        q.ParamByName(u"codigo_fornecedor"_s).SetValue(fornecedor);
        q.ParamByName(u"codigo_material"_s).SetValue(material);
        q.ParamByName(u"descricao"_s).SetValue(Valor(Q_Material, "NOME"));
        q.ParamByName(u"codigo_unidade_medida"_s).SetValue(Valor(Q_Material, "CODIGO_UNIDADE_MEDIDA"));
        q.ParamByName(u"codigo_familia"_s).SetValue(familia);
        q.ParamByName(u"codigo_grupo"_s).SetValue(grupo);
        q.ExecSQL();
        // Read again so the grid shows the rows just inserted. If the save fails later,
        // voltaAoNovo reads them once more for a new material.
        Linhas.AbreFornecedores();
    }
    // Skipped when the save came from the conversions list or from opening the purchase page,
    // where the default unit is still to be entered. In the other saves the exception undoes the
    // save, suppliers included.
    if (Tag == 0) {
        Query d;
        d.SQL().SetText(u"SELECT /*PRG# 1733*/ 1 FROM KORVA_MAT.CONVERSAO_UNIDADE\n"
                         " WHERE codigo_material = :codigo_material AND unidade_default = 1"_s);
        d.ParamByName(u"codigo_material"_s).SetValue(material);
        d.Open();
        if (d.IsEmpty()) {
            ui::Dialogs::MessageDlg(u"É necessário ter uma unidade conversão marcada como default !"_s, ui::MsgDlgType::Error, ui::mbOK);
            throw platform::Abort();
        }
    }
    // A failed announcement throws and leaves the flag "S" for the next save.
    WebHooks.Tipo_Operacao = Tipo_Operacao;
    // The flag was set by antesDeGravar when a published field changed. It is copied back after
    // Publica, so what the publisher leaves in it is what the form carries into the next save.
    WebHooks.EnviaWebHooks = EnviaWebHooks;
    WebHooks.Publica(false);
    EnviaWebHooks = WebHooks.EnviaWebHooks;
}

// ---- save rules of the list's query ------------------------------------------------------

void TF_Material_Detalhe::instalaRegrasGravacao()
{
    // The handlers already on the query are kept for two uses: the new handlers call them first,
    // and retiraRegrasGravacao puts them back when this form goes away.
    antesOriginal_ = Q_Material.BeforePost;
    depoisOriginal_ = Q_Material.AfterPost;
    regrasInstaladas_ = true;
    Q_Material.BeforePost = [this](DataSet& q) {
        if (antesOriginal_) antesOriginal_(q);
        antesDeGravar(q);
    };
    Q_Material.AfterPost = [this](DataSet& q) {
        if (depoisOriginal_) depoisOriginal_(q);
        depoisDeGravar(q);
    };
}

// Checks the row and completes it before it is posted. A refusal shows a message and throws Abort,
// which stops the post. Many values are looked up again even though the exit rules did so, because
// a field can be filled by the family's defaults or by other code without its exit running.
void TF_Material_Detalhe::antesDeGravar(DataSet& q)
{
    // The focus is moved only on a visible form. The rules also run for posts made while the form
    // is hidden, and there only the message and the refusal apply.
    const bool mostrada = isVisible();
    auto recusa = [](const QString& texto) {
        ui::Dialogs::MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK);
        throw platform::Abort();
    };
    // Returns the first column of the row found, or null when there is none, so an unknown code
    // empties the id that depends on it.
    auto porCodigo = [](const QString& sql, const QVariant& valor) {
        Query l;
        l.SQL().SetText(sql);
        l.ParamByName(u"codigo"_s).SetValue(valor);
        l.Open();
        return l.IsEmpty() ? QVariant() : l.Fields(0).Value();
    };
    // What the table cannot store without: said here, before anything is written.
    for (const auto& [campo, rotulo, controle] :
         {std::tuple{"NOME", "Descrição", static_cast<QWidget*>(DBEditDesc)},
          std::tuple{"CODIGO_FAMILIA", "Família", static_cast<QWidget*>(codigo("CODIGO_FAMILIA")->Edit)},
          std::tuple{"CODIGO_GRUPO", "Grupo", static_cast<QWidget*>(codigo("CODIGO_GRUPO")->Edit)},
          std::tuple{"CODIGO_IDENTIFICACAO", "Identificação", static_cast<QWidget*>(codigo("CODIGO_IDENTIFICACAO")->Edit)},
          std::tuple{"CODIGO_UNIDADE_MEDIDA", "Unidade Principal", static_cast<QWidget*>(codigo("CODIGO_UNIDADE_MEDIDA")->Edit)}}) {
        // Stops at the first empty field in the order of the table above, so the user corrects one
        // field at a time from the top of the form downwards.
        if (!vazio(Campo(q, campo))) continue;
        ui::Dialogs::MessageBox(u"É obrigatório informar o campo \"%1\"!"_s.arg(QString::fromUtf8(rotulo)), kAdvertencia,
                                ui::MB_OK | ui::MB_ICONWARNING);
        if (mostrada) PageControl1->FocusControl(controle);
        throw platform::Abort();
    }
    // Hidden or left empty by the family: what the table stores by default.
    for (const auto& [campo, padrao] : {std::pair{"PESO_BRUTO", QVariant(0)}, std::pair{"PESO_LIQUIDO", QVariant(0)},
                                        std::pair{"APLICACAO_DIRETA", QVariant(0)}, std::pair{"FORMA_COMPRA", QVariant(u"DI"_s)}})
        if (vazio(Campo(q, campo))) Campo(q, campo).SetValue(padrao);
    // 1. Layout.
    CampoCodificado* layout = codigo("ID_LAYOUT_EXP");
    // Tested only if the control has text, so a material without a layout passes. The result is
    // compared with 0, the answer LayoutExportacaoAtivo gives for an inactive one.
    if (!layout->Edit->text().trimmed().isEmpty() && LayoutExportacaoAtivo(Campo(q, "ID_LAYOUT_EXP").AsFloat()) == 0) {
        ui::Dialogs::MessageDlg(u"O Layout ("_s + Campo(q, "ID_LAYOUT_EXP").AsString() + u") encontra-se inativo! Por favor, verifique! "_s,
                                ui::MsgDlgType::Error, ui::mbOK);
        if (mostrada) PageControl1->FocusControl(layout->Edit);
        throw platform::Abort();
    }
    // 2, 3. PIS/COFINS and COFINS classifications.
    if (db::Field* f = q.FindField(u"CODIGO_PIS_COFINS"_s))
        Campo(q, "ID_CLASSIF_PIS_COFINS").SetValue(porCodigo(
            u"SELECT id_classificacao_pis_cofins FROM korva_fis.classificacao_pis_cofins WHERE codigo_pis_cofins = :codigo"_s, f->Value()));
    // The field is looked for, not assumed: a query that does not bring it leaves the COFINS id
    // alone instead of failing.
    if (db::Field* f = q.FindField(u"CODIGO_COFINS"_s))
        Campo(q, "ID_CLASSIFICACAO_COFINS").SetValue(
            porCodigo(u"SELECT id_classificacao_cofins FROM korva_fis.classificacao_cofins WHERE codigo = :codigo"_s, f->Value()));
    // 4. Group.
    {
        // A group is looked up by family and code together, and a row found with ativo 0 refuses
        // the save. This is where the warning given on leaving the field becomes binding.
        Query g;
        g.SQL().SetText(u"SELECT ativo FROM KORVA_MAT.GRUPO WHERE codigo_familia = :f AND codigo_grupo = :g"_s);
        g.ParamByName(u"f"_s).SetValue(Valor(q, "CODIGO_FAMILIA"));
        g.ParamByName(u"g"_s).SetValue(Valor(q, "CODIGO_GRUPO"));
        g.Open();
        if (!g.IsEmpty() && g.Fields(0).AsInteger() == 0) recusa(u"ATENÇÃO: O grupo informado não está ativo !"_s);
    }
    // 5. Return type.
    if (Campo(q, "CODIGO_TIPO_DEVOLUCAO").IsNull()) {
        // With no code, the id from an earlier choice must go too, or the material would keep a
        // return type the user has removed.
        Campo(q, "TIPO_DEVOLUCAO_DEFAULT").Clear();
    } else {
        // The code is only valid within the current company. Its id is what the material stores,
        // so a code of another company is refused and not saved without an id.
        Query t;
        t.SQL().SetText(u"SELECT id_tipo_devolucao FROM KORVA_MAT.TIPO_DEVOLUCAO\n"
                         " WHERE codigo_empresa = :empresa AND codigo_tipo_devolucao = :codigo"_s);
        t.ParamByName(u"empresa"_s).SetValue(EmpresaAtual());
        t.ParamByName(u"codigo"_s).SetValue(Valor(q, "CODIGO_TIPO_DEVOLUCAO"));
        t.Open();
        if (t.IsEmpty()) recusa(u"ATENÇÃO: Tipo de Devolução inexistente ou a empresa não tem permissão !"_s);
        Campo(q, "TIPO_DEVOLUCAO_DEFAULT").SetValue(t.Fields(0).Value());
    }
    // 6. Fiscal classification.
    {
        // The id is set from the code again at this point, and step 15 depends on it. An empty
        // code finds no row, so the id is cleared and the validity check is skipped.
        Query c;
        c.SQL().SetText(u"SELECT id_classificacao_fiscal, codigo_ncm FROM KORVA_FIS.CLASSIFICACAO_FISCAL\n"
                         " WHERE codigo_classificacao = :codigo"_s);
        c.ParamByName(u"codigo"_s).SetValue(Valor(q, "CODIGO_CLASSIFICACAO_FISCAL"));
        c.Open();
        if (c.IsEmpty()) {
            Campo(q, "ID_CLASSIFICACAO_FISCAL").Clear();
        } else {
            Campo(q, "ID_CLASSIFICACAO_FISCAL").SetValue(c.Fields(0).Value());
            Campo(q, "CLASSIFICACAO_FISCAL").SetValue(c.Fields(1).Value());
        }
    }
    // 7. ICMS group.
    if (vazio(Campo(q, "CODIGO_GRUPO_ICMS")))
        Campo(q, "SEQUENCIAL_GRUPO_ICMS").Clear();
    else
        Campo(q, "SEQUENCIAL_GRUPO_ICMS").SetValue(RetornaCampo(u"KORVA_VEN.Grupo_Icms"_s, u"sequencial_grupo_icms"_s,
                                                                u"Codigo_Grupo_Icms"_s, {}, Valor(q, "CODIGO_GRUPO_ICMS")));
    // 8. Default warehouse.
    if (Campo(q, "CODIGO_ALMOXARIFADO").IsNull()) {
        // Needed because depoisDeGravar creates the material's stock row in this warehouse.
        ui::Dialogs::MessageBox(u"É obrigatório informar o Almoxarifado Padrão!"_s, kAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
        if (mostrada) PageControl1->FocusControl(codigo("CODIGO_ALMOXARIFADO")->Edit);
        throw platform::Abort();
    }
    // 9. ANP code.
    if (!Campo(q, "CODIGO_PRODUTO_ANP").IsNull()) {
        // Exactly nine characters, counted as stored: a code of eight is refused, and blanks would
        // count towards the nine.
        if (Campo(q, "CODIGO_PRODUTO_ANP").AsString().size() != 9) {
            ui::Dialogs::MessageDlg(u"O código de produto ANP deve ter 9 posições! Por favor, verifique!"_s, ui::MsgDlgType::Error, ui::mbOK);
            if (mostrada) PageControl1->FocusControl(DBEditAnp);
            throw platform::Abort();
        }
    } else {
        // Repeats RegraAnp's clearing for a row that reached the save without the field being
        // left, so share and description are not stored without a code.
        Campo(q, "ANP_PERCENTUAL_MIXGN").Clear();
        Campo(q, "DESCRICAO_PRODUTO_ANP").Clear();
    }
    // 10. Immune paper.
    if (Campo(q, "PAPEL_IMUNE").AsInteger() == 0) Campo(q, "NUMERO_RECOPI").Clear();
    // The type is settled here because every step below depends on it. The empty field is then
    // filled with the same "M", so the row stored agrees with the checks it went through.
    const QString t = vazio(Campo(q, "TIPO_MATERIAL")) ? u"M"_s : Campo(q, "TIPO_MATERIAL").AsString();
    if (vazio(Campo(q, "TIPO_MATERIAL"))) Campo(q, "TIPO_MATERIAL").SetAsString(u"M"_s);
    // 11. Weights.
    if (t != QLatin1String("S")) {
        // Empty weights were set to 0 further up, which is enough for a service. For "M" and "P"
        // that 0 is then refused here. If both are missing, the cursor goes to the net weight
        // first.
        const db::Field& liquido = Campo(q, "PESO_LIQUIDO");
        const db::Field& bruto = Campo(q, "PESO_BRUTO");
        if (liquido.IsNull() || bruto.IsNull() || liquido.AsFloat() <= 0 || bruto.AsFloat() <= 0) {
            ui::Dialogs::MessageBox(u"O \"Peso Líquido/Peso Bruto\" do produto deve ser preenchido e maior que zero!"_s, kAdvertencia,
                                    ui::MB_OK | ui::MB_ICONWARNING);
            if (mostrada) PageControl1->FocusControl(liquido.IsNull() || liquido.AsFloat() <= 0 ? DBEditPesoLiquido : DBEditPesoBruto);
            throw platform::Abort();
        }
    }
    // 12. Material: EFD type and NCM.
    if (t == QLatin1String("M")) {
        // Asked for before the NCM, because the rule for "O" needs the EFD type to decide.
        if (vazio(Campo(q, "CODIGO_TIPO_EFD"))) recusa(u"É necessário informar o campo Tipo na Aba EFD. Por favor, verifique!"_s);
        // "T" demands an NCM for every material, "O" only for EFD types outside the list below,
        // and another value demands none. Under "O", type "01" without an NCM is refused and type
        // "07" passes.
        const QString ncm = ParametroSistema(u"obrigatorio_ncm"_s).toString();
        const bool semNcm = vazio(Campo(q, "CODIGO_NCM"));
        if (ncm == QLatin1String("T") && semNcm)
            recusa(u"Campo Código NCM não preenchido! É necessário informar a Classificação Fiscal na Aba Geral. Por favor, verifique!"_s);
        // The codes are compared as text, so the leading zero is part of them: "07" is in the
        // list, "7" is not.
        static const QStringList semExigencia{u"07"_s, u"08"_s, u"09"_s, u"10"_s, u"99"_s};
        if (ncm == QLatin1String("O") && !semExigencia.contains(Campo(q, "CODIGO_TIPO_EFD").AsString()) && semNcm)
            recusa(u"Para Materiais do Tipo EFD diferente de  07, 08, 09, 10 e 99, o preenchimento do Campo NCM é obrigatório! "
                   "Por favor, informe a Classificação Fiscal na Aba Geral!"_s);
    }
    // 13. Publication flags.
    bool mudou = false;
    // A new row whose save failed is still an insert.
    const bool inserindo = q.State() == db::DataSetState::Insert || q.GetUpdateStatus() == db::UpdateStatus::Inserted;
    // The fields whose change is worth announcing. In a new row a filled field counts as a change;
    // in a stored one the new text is compared with the old. A change of weight alone, for
    // example, is not announced.
    for (const char* c : {"NOME", "CODIGO_FAMILIA", "CODIGO_GRUPO", "CODIGO_ALMOXARIFADO", "CODIGO_UNIDADE_MEDIDA", "TIPO_MATERIAL"}) {
        const db::Field& f = Campo(q, c);
        if (inserindo ? !f.IsNull() : f.AsString() != f.OldValue().toString()) mudou = true;
    }
    // Services are not announced. The flags are only raised here, not lowered: a save without
    // changes keeps an announcement still pending from an earlier failed one.
    if (mudou && t != QLatin1String("S")) {
        Tipo_Operacao = inserindo ? u"I"_s : u"U"_s;
        EnviaWebHooks = u"S"_s;
    }
    // 14. Family change towards negative stock.
    if (!inserindo && !Campo(q, "CODIGO_FAMILIA").OldValue().isNull() &&
        Campo(q, "CODIGO_FAMILIA").AsString() != Campo(q, "CODIGO_FAMILIA").OldValue().toString()) {
        // Two single-value subqueries over DUAL give one row with the old and the new family's
        // setting side by side, so no test for an empty result is needed.
        Query f;
        f.SQL().SetText(u"SELECT /*PRG# 1731*/ (SELECT NVL(permite_estoque_negativo, 0) FROM KORVA_MAT.FAMILIA WHERE codigo_familia = :antiga),\n"
                         "       (SELECT NVL(permite_estoque_negativo, 0) FROM KORVA_MAT.FAMILIA WHERE codigo_familia = :nova) FROM DUAL"_s);
        f.ParamByName(u"antiga"_s).SetValue(Campo(q, "CODIGO_FAMILIA").OldValue());
        f.ParamByName(u"nova"_s).SetValue(Valor(q, "CODIGO_FAMILIA"));
        f.Open();
        // Only the step from 0 to 1 is reported, when the material gains permission for negative
        // stock. It is a notice and does not stop the save.
        if (f.Fields(0).AsInteger() == 0 && f.Fields(1).AsInteger() == 1)
            ui::Dialogs::MessageDlg(u"Atenção! Esta Família, permite Estoque Negativo, Cuidado!!!"_s, ui::MsgDlgType::Information, ui::mbOK);
    }
    // 15. NCM validity: a day's end of validity is valid through that whole day.
    if (!Campo(q, "ID_CLASSIFICACAO_FISCAL").IsNull()) {
        Q_ValidaVigencia.Close();
        Q_ValidaVigencia.ParamByName(u"ID_CLASSIFICACAO_FISCAL"_s).SetValue(Valor(q, "ID_CLASSIFICACAO_FISCAL"));
        Q_ValidaVigencia.Open();
        // Only "M" and "S" are held to the validity; type "P" is not checked here. A
        // classification without an end date has no limit.
        if ((t == QLatin1String("M") || t == QLatin1String("S")) && !Q_ValidaVigencia.IsEmpty() &&
            !Campo(Q_ValidaVigencia, "FIM_VIGENCIA").IsNull()) {
            QDateTime fim = Campo(Q_ValidaVigencia, "FIM_VIGENCIA").AsDateTime();
            // A date without a time is read as midnight, the start of its last day. One day minus
            // one millisecond moves it to the end: 31/03 00:00 becomes 31/03 23:59:59.999. An end
            // that has its own time is used as it stands.
            if (fim.time() == QTime(0, 0)) fim = fim.addDays(1).addMSecs(-1);
            // Compared with the server's clock, so the result does not depend on the workstation.
            if (DataHoraServidor() > fim) {
                ui::Dialogs::MessageDlg(u"O NCM "_s + Campo(q, "CODIGO_NCM").AsString() +
                                            (t == QLatin1String("S") ? u" informado para o Serviço <"_s : u" informado para o Material <"_s) +
                                            Campo(q, "CODIGO_MATERIAL").AsString() + u"-"_s + Campo(q, "NOME").AsString() +
                                            u"> com o término <"_s + Campo(Q_ValidaVigencia, "FIM_VIGENCIA").AsString() +
                                            u"> está fora da vigência, por favor, verifique!"_s,
                                        ui::MsgDlgType::Warning, ui::mbOK);
                throw platform::Abort();
            }
        }
    }
}

// Writes what must change together with the material, inside the save's transaction. Products are
// updated first, then the material itself, then its stock row. An exception here also undoes what
// these statements have written.
void TF_Material_Detalhe::depoisDeGravar(DataSet& q)
{
    const bool mostrada = isVisible();
    // 1. EFD type, every kind.
    if (codigo("CODIGO_TIPO_EFD")->Edit->text().trimmed().isEmpty()) {
        // Type "M" was already checked before the post; this test extends the demand to products
        // and services.
        ui::Dialogs::MessageBox(u"O campo \"TIPO\" da aba EFD precisa ser informado, verifique !"_s, {}, ui::MB_OK);
        if (mostrada) PageControl1->FocusControl(codigo("CODIGO_TIPO_EFD")->Edit);
        throw platform::Abort();
    }
    const QString t = Campo(q, "TIPO_MATERIAL").AsString();
    // Only a material of type "M" with billing on. Its sales products then follow the material,
    // while those of type "P" follow only its name.
    const bool fatura = t == QLatin1String("M") && Campo(q, "HABILITA_FATURAMENTO").AsInteger() == 1;
    // 2. Product descriptions follow the name.
    if ((t == QLatin1String("P") || fatura) && Campo(q, "NOME").AsString() != Campo(q, "NOME").OldValue().toString()) {
        // A new name goes to every product of the material. With 80 characters, the description
        // takes all 80 and the billing description only the first 60. A new material finds no
        // products yet, and the statement changes nothing.
        Query u;
        u.SQL().SetText(u"UPDATE /*PRG# 1733*/ KORVA_VEN.PRODUTO SET DESCRICAO = CAST(:nome AS varchar),\n"
                         "       DESCRICAO_FATURAMENTO = SUBSTR(CAST(:nome AS varchar), 1, 60)\n"
                         " WHERE CODIGO_MATERIAL = :codigo_material"_s);
        u.ParamByName(u"nome"_s).SetValue(Valor(q, "NOME"));
        u.ParamByName(u"codigo_material"_s).SetValue(Valor(q, "CODIGO_MATERIAL"));
        u.ExecSQL();
    }
    // 3. Billed material: its products carry its bar code and classification.
    if (fatura) {
        // Done at every save, not only on a change, so a bar code altered in the product itself is
        // replaced by the material's. An empty bar code on the material empties the products' as
        // well.
        Query u;
        u.SQL().SetText(u"UPDATE /*PRG# 1733*/ KORVA_VEN.PRODUTO SET CODIGO_BARRA = :codigo_barra,\n"
                         "       ID_CLASSIFICACAO_FISCAL = :id_classificacao_fiscal WHERE CODIGO_MATERIAL = :codigo_material"_s);
        u.ParamByName(u"codigo_barra"_s).SetValue(Valor(q, "CODIGO_BARRA"));
        u.ParamByName(u"id_classificacao_fiscal"_s).SetValue(Valor(q, "ID_CLASSIFICACAO_FISCAL"));
        u.ParamByName(u"codigo_material"_s).SetValue(Valor(q, "CODIGO_MATERIAL"));
        u.ExecSQL();
    }
    // 4. The row is written here, inside the save's transaction; it stays
    // pending until the commit (the base does not write it again).
    q.ApplyUpdates();
    // 5. The default warehouse's stock row.
    if (!Campo(q, "CODIGO_ALMOXARIFADO").IsNull()) {
        // Looks for the stock row of this material in its default warehouse. After a change of
        // default warehouse there may be none, so one is added for the new warehouse and the row
        // of the old one stays.
        Query e;
        e.SQL().SetText(u"SELECT /*PRG# 1731*/ * FROM KORVA_MAT.ESTOQUE\n"
                         " WHERE CODIGO_MATERIAL = :codigo_material AND CODIGO_ALMOXARIFADO = :codigo_almoxarifado"_s);
        e.ParamByName(u"codigo_material"_s).SetValue(Valor(q, "CODIGO_MATERIAL"));
        e.ParamByName(u"codigo_almoxarifado"_s).SetValue(Valor(q, "CODIGO_ALMOXARIFADO"));
        e.Open();
        if (e.IsEmpty()) {
            // Only a missing row is created, with the material's unit, identification and XYZ
            // class as starting values. An existing row is not updated, so later changes to these
            // fields on the material do not reach it from here.
            Query i;
            i.SQL().SetText(u"INSERT /*PRG# 1731*/ INTO KORVA_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_UNIDADE_MEDIDA,\n"
                             "       CODIGO_IDENTIFICACAO, XYZ)\n"
                             "VALUES (:codigo_material, :codigo_almoxarifado, :codigo_unidade_medida, :codigo_identificacao, :xyz)"_s);
            i.ParamByName(u"codigo_material"_s).SetValue(Valor(q, "CODIGO_MATERIAL"));
            i.ParamByName(u"codigo_almoxarifado"_s).SetValue(Valor(q, "CODIGO_ALMOXARIFADO"));
            i.ParamByName(u"codigo_unidade_medida"_s).SetValue(Valor(q, "CODIGO_UNIDADE_MEDIDA"));
            i.ParamByName(u"codigo_identificacao"_s).SetValue(Valor(q, "CODIGO_IDENTIFICACAO"));
            i.ParamByName(u"xyz"_s).SetValue(Valor(q, "XYZ"));
            i.ExecSQL();
            // Shows the new row in the stock grids right away. If the save is refused after this,
            // voltaAoNovo reads the stock again for a new material, so the undone row disappears.
            if (mostrada) Linhas.AbreEstoque();
        }
    }
}

} // namespace korva::materials
