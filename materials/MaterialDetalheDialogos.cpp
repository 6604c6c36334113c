/*
 * Builds the dialogs that edit one detail row of a material: supplier, stock, equivalent unit,
 * component and observation, plus one that puts a product in price tables. The first five work on
 * queries kept in a shared LinhasMaterial, which must outlive them. Their constructors bind
 * controls to the row and attach handlers; FormShow then fills in captions, and exit handlers
 * check typed codes and copy the matching names into the row. Saving is left to TF_DetailGrid2,
 * except in the price table dialog, which has its own query, needs Produto and CodigoProduto set
 * beforehand, and saves through a database routine.
 */
#include "materials/MaterialDetalheDialogos.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSet;
using db::Query;

namespace {

// Tells whether a code counts as not filled in. Null and blank text are settled first, so only
// actual text reaches the number conversion; a typed 0 then counts the same as an empty field.
bool vazioOuZero(const db::Field& f)
{
    return f.IsNull() || f.AsString().trimmed().isEmpty() || f.AsFloat() == 0;
}

// The exit handlers call this before they write to a field, since leaving a control does not by
// itself mean that the row is being edited. A row for which Editando already holds gets no second
// Edit.
void editando(DataSet& q)
{
    if (!Editando(q)) q.Edit();
}

// Neither this list nor kIdentificacoes has a :wordsearch parameter, and the fields that use them
// set porPalavra to false. The queries that do filter by :wordsearch leave porPalavra at its
// default. Keep the two in step when a query changes.
const QString kUnidades = u"SELECT /*PRG# 1733*/ DESCRICAO \"Descrição\", CODIGO_UNIDADE_MEDIDA \"Código\"\n"
                           "  FROM KORVA_MAT.UNIDADE_MEDIDA ORDER BY DESCRICAO"_s;
const QString kIdentificacoes = u"SELECT /*PRG# 1733*/ DESCRICAO \"Descrição\", CODIGO_IDENTIFICACAO \"Código\"\n"
                                 "  FROM KORVA_MAT.IDENTIFICACAO ORDER BY DESCRICAO"_s;

// A coded unit whose description the row keeps in DESCRICAO_UNIDADE_MEDIDA.
Codificacao unidade(const char* botao)
{
    // Only the button name varies between the dialogs. Copying the description to the row is not
    // part of this: each dialog that uses it attaches its own AoEncontrar once the fields exist.
    return {.pesquisa = kUnidades, .tabela = u"Korva_Mat.Unidade_Medida"_s, .descricao = u"descricao"_s,
            .chave = u"codigo_unidade_medida"_s, .porPalavra = false, .nomeBotao = QString::fromLatin1(botao)};
}

} // namespace

// ---- supplier row ---------------------------------------------------------------

TF_Material_Detalhe_Fornecimento::TF_Material_Detalhe_Fornecimento(LinhasMaterial& linhas, QWidget* owner)
    : TF_DetailGrid2(owner), dsUnidades_(&unidades_)
{
    setObjectName(u"F_Material_Detalhe_Fornecimento"_s);
    SetCaption(u"Detalhes Fornecimento"_s);
    db::DataSource* ds = &linhas.DSQ_Fornecimento;
    // The list type is spelled out because make_unique cannot deduce a braced list through its
    // forwarding parameters. The .nome of an entry is also the key by which codificado, rotulo and
    // get find the control later, so a renamed entry must be renamed in those calls too.
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Fornecedor"_s, .campo = u"CODIGO_FORNECEDOR"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 80,
         .codigo = {.tabela = u"Korva_Mat.Fornecedor"_s, .descricao = u"Razao_Social"_s, .chave = u"codigo_fornecedor"_s,
                    .pesquisar = [] {
                        return PesquisaCodigo2(u"SELECT /*PRG# 1733*/ razao_social \"Razão Social\", codigo_fornecedor \"Código\",\n"
                                                "       cgc \"CGC\", nome_fantasia \"Fantasia\"\n"
                                                "  FROM KORVA_MAT.Fornecedor"_s,
                                                2, 1, Operador::Contendo);
                    },
                    .nomeBotao = u"b_fornecedor"_s}},
        {.rotulo = u"Descrição Material "_s, .campo = u"DESCRICAO"_s, .nome = u"DBEdit2"_s, .tamanho = 200},
    });
    ClientLayout()->addLayout(Campos->layout());
    Fornecedor = Campos->codificado(u"DBEdit1"_s);
    // The row carries the supplier's name beside its code, so a code that is found writes the name
    // and a cleared one removes it. Dropping either handler would leave the name of one supplier
    // next to the code of another. The handlers hold linhas by reference and run long after the
    // constructor has returned.
    Fornecedor->AoEncontrar = [&linhas](CampoCodificado& c) {
        Campo(linhas.Q_Fornecimento, "RAZAO_SOCIAL_FORNECEDOR").SetAsString(c.Descricao->Caption());
    };
    Fornecedor->AoLimpar = [&linhas](CampoCodificado&) { Campo(linhas.Q_Fornecimento, "RAZAO_SOCIAL_FORNECEDOR").Clear(); };

    unidades_.SQL().SetText(u"SELECT /*PRG# 1733*/ CODIGO_UNIDADE_MEDIDA, DESCRICAO FROM KORVA_MAT.UNIDADE_MEDIDA ORDER BY DESCRICAO"_s);
    auto* linhaUnidade = new QHBoxLayout;
    // Two data sources meet in this control. The supplier row behind ds receives the chosen
    // CODIGO_UNIDADE_MEDIDA, while dsUnidades_ only supplies the list: KeyField is the value
    // stored and ListField the text shown.
    DBLookupComboBox1 = Liga(new ui::DBLookupComboBox(Client()), ds, "CODIGO_UNIDADE_MEDIDA", "DBLookupComboBox1");
    DBLookupComboBox1->KeyField = u"CODIGO_UNIDADE_MEDIDA"_s;
    DBLookupComboBox1->ListField = u"DESCRICAO"_s;
    DBLookupComboBox1->SetListSource(&dsUnidades_);
    DBLookupComboBox1->setMinimumWidth(200);
    auto* rotulo = Rotulo(Client(), u"Unidade Medida"_s, DBLookupComboBox1);
    // This label stands outside the rows built by LinhasCampos, so it borrows the width of the
    // supplier label to line up with the fields above it.
    rotulo->setMinimumWidth(Campos->rotulo(u"DBEdit1"_s)->sizeHint().width());
    linhaUnidade->addWidget(rotulo);
    linhaUnidade->addWidget(DBLookupComboBox1);
    linhaUnidade->addStretch(1);
    ClientLayout()->addLayout(linhaUnidade);

    // A second set of rows is needed because the unit control sits between the supplier fields and
    // these in the layout. No member keeps the pointer, so the set is freed when the dialog
    // signals its destruction.
    auto* resto = new LinhasCampos(Client(), ds, {
        {.rotulo = u"Código do Fabricante"_s, .campo = u"CODIGO_MATERIAL_FORNECEDOR"_s, .nome = u"DBEdit3"_s, .largura = 160, .tamanho = 60},
        {.rotulo = u"Categoria"_s, .campo = u"CATEGORIA"_s, .nome = u"DBEdit4"_s, .tamanho = 60},
        {.rotulo = u"SubCategoría"_s, .campo = u"SUBCATEGORIA"_s, .nome = u"DBEdit5"_s, .tamanho = 60},
        {.rotulo = u"Grupo"_s, .campo = u"GRUPO"_s, .nome = u"DBEdit6"_s, .tamanho = 60},
        {.rotulo = u"SubGrupo"_s, .campo = u"SUBGRUPO"_s, .nome = u"DBEdit7"_s, .tamanho = 60},
    });
    ClientLayout()->addLayout(resto->layout());
    ClientLayout()->addStretch(1);
    // The tab order is put together from three parts in the order they appear on screen: first
    // rows, unit, remaining rows. A field added to either set of rows joins it through ordem(),
    // but a control placed by hand must be pushed here.
    std::vector<QWidget*> ordem = Campos->ordem();
    ordem.push_back(DBLookupComboBox1);
    ordem.insert(ordem.end(), resto->ordem().begin(), resto->ordem().end());
    OrdemTab(ordem);
    // The rows hold nothing the dialog needs after building.
    connect(this, &QObject::destroyed, [resto] { delete resto; });
    FirstTabField = Fornecedor->Edit;
    resize(620, 330);
}

// The list of units is read again at each showing, so units registered since the last time appear.
// Closing first makes Open run the query anew.
void TF_Material_Detalhe_Fornecimento::FormShow()
{
    unidades_.Close();
    unidades_.Open();
    TF_DetailGrid2::FormShow();
}

// ---- stock row ------------------------------------------------------------------------

TF_Detalhe_Material_Enderecamento::TF_Detalhe_Material_Enderecamento(LinhasMaterial& linhas, db::DataSource* material,
                                                                     QWidget* owner)
    : TF_DetailGrid2(owner), l_(linhas)
{
    setObjectName(u"F_Detalhe_Material_Enderecamento"_s);
    SetCaption(u"Detalhes Endereçamento"_s);
    db::Query& q = l_.Q_Enderecamento;
    // The warehouse and address entries name no table to look the code up in. Their checks are
    // done by saiAlmoxarifado and saiEndereco when the user leaves the field, because more than a
    // description has to be fetched and stored.
    Campos = std::make_unique<LinhasCampos>(Client(), &l_.DS_Enderecamento, std::initializer_list<CampoTela>{
        {.rotulo = u"Almoxarifado"_s, .campo = u"CODIGO_ALMOXARIFADO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 80,
         .codigo = {.pesquisa = u"SELECT /*PRG# 1733*/ Nome \"Nome\", codigo_almoxarifado \"Código\"\n"
                                 "  FROM korva_mat.v_almoxarifado\n"
                                 " WHERE Nome like :wordsearch and korva.permissao_empresa(codigo_empresa) = 1\n"
                                 " ORDER BY \"Nome\""_s,
                    .aoSair = [this](CampoCodificado&) { saiAlmoxarifado(); }, .nomeBotao = u"b_almoxarifado"_s}},
        {.rotulo = u"Endereçamento"_s, .campo = u"ENDERECAMENTO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s, .largura = 250,
         .tamanho = 50,
         .codigo = {.pesquisar = [this] {
                        // The text is put together at each search and not once in the constructor,
                        // so it follows the warehouse that the row has at that moment. Only active
                        // addresses are listed.
                        const QString sql = u"SELECT /*PRG# 1733*/ Descricao \"Descrição\" FROM korva_mat.endereco_almoxarifado\n"
                                             " WHERE ativo = 1 AND codigo_almoxarifado = %1"_s;
                        // The warehouse is a number of the row, not typed text.
                        return PesquisaCodigo2(sql.arg(Campo(l_.Q_Enderecamento, "CODIGO_ALMOXARIFADO").AsInteger()), 1, 1, 1);
                    },
                    .aoSair = [this](CampoCodificado&) { saiEndereco(); }, .nomeBotao = u"b_enderecamento"_s}},
        {.rotulo = u"Unidade Medida"_s, .campo = u"CODIGO_UNIDADE_MEDIDA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit3"_s,
         .largura = 60, .tamanho = 3, .caixa = Caixa::Maiusculas, .codigo = unidade("b_unidade")},
        {.rotulo = u"Estoque Mínimo"_s, .campo = u"ESTOQUE_MINIMO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit4"_s, .largura = 120},
        {.rotulo = u"Estoque Máximo"_s, .campo = u"ESTOQUE_MAXIMO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit5"_s, .largura = 120},
        {.rotulo = u"Ativo"_s, .campo = u"ATIVO"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s, .valores = {u"1"_s, u"0"_s}},
        {.rotulo = u"Identificação"_s, .campo = u"CODIGO_IDENTIFICACAO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit6"_s,
         .largura = 60,
         .codigo = {.pesquisa = kIdentificacoes, .tabela = u"Korva_Mat.Identificacao"_s, .descricao = u"descricao"_s,
                    .chave = u"codigo_identificacao"_s, .porPalavra = false, .nomeBotao = u"b_identificacao"_s}},
    });
    ClientLayout()->addLayout(Campos->layout());
    // The material's own class, not the stock row's.
    Classificacao = Liga(new ui::DBRadioGroup(u"Classificação"_s, Client()), material, "XYZ", "DBRadioGroup1");
    Classificacao->SetItems({u"X"_s, u"Y"_s, u"Z"_s});
    // Items and Values pair up by position, so a class added to one list needs its counterpart at
    // the same place in the other.
    Classificacao->Values = {u"X"_s, u"Y"_s, u"Z"_s};
    Classificacao->SetColumns(3);
    ClientLayout()->addWidget(Classificacao);
    ClientLayout()->addStretch(1);
    Almoxarifado = Campos->codificado(u"DBEdit1"_s);
    Enderecamento = Campos->codificado(u"DBEdit2"_s);
    Unidade = Campos->codificado(u"DBEdit3"_s);
    Identificacao = Campos->codificado(u"DBEdit6"_s);
    Ativo = Campos->get<ui::DBCheckBox>("DBCheckBox1");
    // q is a local reference, but capturing it binds to the query it refers to, which belongs to
    // linhas. The handlers therefore stay valid after the constructor returns, for as long as
    // linhas exists.
    Unidade->AoEncontrar = [&q](CampoCodificado& c) { Campo(q, "DESCRICAO_UNIDADE_MEDIDA").SetAsString(c.Descricao->Caption()); };
    Identificacao->AoEncontrar = [&q](CampoCodificado& c) { Campo(q, "DESCRICAO_IDENTIFICACAO").SetAsString(c.Descricao->Caption()); };
    // These two hooks let the owner of the rows send the focus to a field without knowing this
    // dialog. They capture this, so they can be called only while the dialog exists.
    l_.FocaAlmoxarifado = [this] { Almoxarifado->Edit->setFocus(Qt::OtherFocusReason); };
    l_.FocaEndereco = [this] { Enderecamento->Edit->setFocus(Qt::OtherFocusReason); };
    // An address has no separate description: the text typed in the field is itself the descricao
    // that saiEndereco looks up, so the label beside it would have nothing to show.
    Enderecamento->Descricao->hide();
    resize(560, 380);
}

void TF_Detalhe_Material_Enderecamento::FormShow()
{
    // The warehouse of a stock row is fixed once saved.
    const bool novo = l_.Q_Enderecamento.State() == db::DataSetState::Insert;
    // The edit and its search button are switched together; with only the edit locked, the button
    // would still offer a way to pick another warehouse.
    Habilita(Almoxarifado->Edit, novo);
    Almoxarifado->Botao->setEnabled(novo);
    // The warehouse caption comes from the NOME already in the row, since its field has no table
    // configured for a lookup. Unit and identification do have one and refresh themselves through
    // Atualiza.
    Almoxarifado->Descricao->SetCaption(Campo(l_.Q_Enderecamento, "NOME").AsString());
    Unidade->Atualiza();
    Identificacao->Atualiza();
    // The starting field follows the same condition: a new row begins at the warehouse, while a
    // saved one begins at the address, because a disabled edit cannot take the focus.
    FirstTabField = novo ? static_cast<QWidget*>(Almoxarifado->Edit) : Enderecamento->Edit;
    TF_DetailGrid2::FormShow();
}

// Runs when the user leaves the warehouse field. It looks the code up and either fills in the name
// and company or clears all three fields, so that a refused code leaves no name or company behind.
// An empty or zero code returns at once, without a message, which lets the user move on.
void TF_Detalhe_Material_Enderecamento::saiAlmoxarifado()
{
    db::Query& q = l_.Q_Enderecamento;
    db::Field& codigo = Campo(q, "CODIGO_ALMOXARIFADO");
    if (vazioOuZero(codigo)) return;
    // The lookup repeats the company permission condition of the search query, so a typed code is
    // held to the same rule as a picked one. A null name therefore means either that the code does
    // not exist or that the user has no access to its company.
    const QVariant nome = RetornaCampo(u"Korva_Mat.v_Almoxarifado"_s, u"nome"_s, u"codigo_almoxarifado"_s,
                                       u"korva.permissao_empresa(codigo_empresa) = 1"_s, codigo.Value());
    if (nome.isNull()) {
        ui::Dialogs::MessageDlg(u"Almoxarifado não cadastrado ou não esta ativo no Sistema!"_s, ui::MsgDlgType::Error, ui::mbOK);
        editando(q);
        Campo(q, "NOME").Clear();
        Campo(q, "CODIGO_EMPRESA").Clear();
        codigo.Clear();
        Almoxarifado->Descricao->SetCaption({});
        // The focus goes back to the edit because the field has just been emptied and a stock row
        // needs its warehouse before an address can be looked up.
        Almoxarifado->Edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    editando(q);
    // The company is read without a filter, since the permission was settled by the name lookup
    // above. It has to be stored with the row because the user never enters it.
    Campo(q, "CODIGO_EMPRESA").SetValue(
        RetornaCampo(u"Korva_Mat.Almoxarifado"_s, u"codigo_empresa"_s, u"codigo_almoxarifado"_s, {}, codigo.Value()));
    Campo(q, "NOME").SetValue(nome);
    Almoxarifado->Descricao->SetCaption(nome.toString());
}

// Turns the typed address text into the id that the row stores. The text is matched exactly, apart
// from spaces at its ends, and only within the warehouse of the row, so the warehouse must be
// filled in first. Empty text returns without a query.
void TF_Detalhe_Material_Enderecamento::saiEndereco()
{
    db::Query& q = l_.Q_Enderecamento;
    const QString texto = Campo(q, "ENDERECAMENTO").AsString().trimmed();
    if (texto.isEmpty()) return;
    Query endereco;
    // The nvl makes an address whose ativo is null count as active: null gives Status 1 and is
    // accepted, while a stored 0 gives Status 0 and is refused below.
    endereco.SQL().SetText(u"SELECT /*PRG# 1733*/ id_endereco_almoxarifado, nvl(ativo, 1) Status\n"
                            "  FROM korva_mat.endereco_almoxarifado\n"
                            " WHERE descricao = :descricao AND codigo_almoxarifado = :codigo_almoxarifado"_s);
    endereco.ParamByName(u"descricao"_s).SetAsString(texto);
    endereco.ParamByName(u"codigo_almoxarifado"_s).SetValue(Valor(q, "CODIGO_ALMOXARIFADO"));
    endereco.Open();
    editando(q);
    if (endereco.IsEmpty()) {
        ui::Dialogs::MessageDlg(u"Endereçamento não cadastrado no Sistema!"_s, ui::MsgDlgType::Error, ui::mbOK);
        // The id and the text are cleared together, so an unknown address leaves neither an id
        // without text nor text without an id.
        Campo(q, "ID_ENDERECO_ALMOXARIFADO").Clear();
        Campo(q, "ENDERECAMENTO").Clear();
        return;
    }
    if (Campo(endereco, "STATUS").AsInteger() == 0) {
        ui::Dialogs::MessageDlg(u"ATENÇÃO: Endereçamento "_s + texto + u", não está ativo no Sistema. Por favor verifique!"_s,
                                ui::MsgDlgType::Error, ui::mbOK);
        Enderecamento->Edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    Campo(q, "ID_ENDERECO_ALMOXARIFADO").SetValue(Valor(endereco, "ID_ENDERECO_ALMOXARIFADO"));
}

// Saves through the base class and then reads the stock rows again. If the base save throws, the
// lines after it do not run, so the query is not closed under the row still being edited.
void TF_Detalhe_Material_Enderecamento::B_GravaClick(QObject* sender)
{
    TF_DetailGrid2::B_GravaClick(sender);
    // The grid shows the saved row with its joined columns.
    l_.Q_Enderecamento.Close();
    // The parameter is set between Close and Open because it takes effect when the query runs, and
    // it keeps the list limited to the rows of this material.
    l_.Q_Enderecamento.ParamByName(u"CODIGO_MATERIAL"_s).SetValue(l_.CodigoMaterial());
    l_.Q_Enderecamento.Open();
}

// ---- equivalent unit --------------------------------------------------------------------

TF_Material_Detalhe_Unidade_Equivalente::TF_Material_Detalhe_Unidade_Equivalente(LinhasMaterial& linhas, QWidget* owner)
    : TF_DetailGrid2(owner), l_(linhas)
{
    setObjectName(u"F_Material_Detalhe_Unidade_Equivalente"_s);
    SetCaption(u"Detalhes Unidade Equivalente"_s);
    db::Query& q = l_.Q_Unidade_Equivalente;
    // The order of the method options matters: Unidade Menor is stored as E and Unidade Maior as
    // A, and MostraProporcao tests for E to choose the wording.
    Campos = std::make_unique<LinhasCampos>(Client(), &l_.DS_Unidade_Equivalente, std::initializer_list<CampoTela>{
        {.rotulo = u"Unidade"_s, .campo = u"CODIGO_UNIDADE_MEDIDA"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 60,
         .tamanho = 6, .caixa = Caixa::Maiusculas, .codigo = unidade("b_unidade")},
        {.rotulo = u"Fator Conversão"_s, .campo = u"FATOR_CONVERSAO"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit2"_s, .largura = 120},
        {.rotulo = u"Método"_s, .campo = u"METODO_CONVERSAO_UNIDADE"_s, .tipo = TipoCampo::Opcoes, .nome = u"DBRadioGroup1"_s,
         .itens = {u"Unidade Menor"_s, u"Unidade Maior"_s}, .valores = {u"E"_s, u"A"_s}, .colunas = 2},
    });
    ClientLayout()->addLayout(Campos->layout());
    Proporcao = new ui::Label(QString(), Client());
    Proporcao->setObjectName(u"lbl_Proporcao"_s);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new ui::Label(u"Proporção"_s, Client()));
    linha->addWidget(Proporcao, 1);
    ClientLayout()->addLayout(linha);
    ClientLayout()->addStretch(1);
    Unidade = Campos->codificado(u"DBEdit1"_s);
    Fator = Campos->get<ui::DBCurrencyEdit>("DBEdit2");
    Fator->DisplayFormat = u",0.000000"_s;
    Metodo = Campos->get<ui::DBRadioGroup>("DBRadioGroup1");
    // The description is stored first and the proportion text is rebuilt after it. The same
    // rebuild is attached to the clearing of the unit, the factor and the method, because the text
    // depends on all three and nothing else would refresh it.
    Unidade->AoEncontrar = [this, &q](CampoCodificado& c) {
        Campo(q, "DESCRICAO_UNIDADE_MEDIDA").SetAsString(c.Descricao->Caption());
        MostraProporcao();
    };
    Unidade->AoLimpar = [this, &q](CampoCodificado&) {
        Campo(q, "DESCRICAO_UNIDADE_MEDIDA").Clear();
        MostraProporcao();
    };
    // The factor refreshes the text when the user leaves the field, not at every key, so a
    // half-typed number does not flash by in the proportion.
    Fator->OnExit = [this](QObject*) { MostraProporcao(); };
    Metodo->OnClick = [this](QObject*) { MostraProporcao(); };
    Metodo->OnExit = [this](QObject*) { MostraProporcao(); };
    FirstTabField = Unidade->Edit;
    resize(480, 240);
}

// The proportion is built once here because none of its triggers has fired yet when an existing
// row is opened.
void TF_Material_Detalhe_Unidade_Equivalente::FormShow()
{
    TF_DetailGrid2::FormShow();
    Unidade->Atualiza();
    MostraProporcao();
}

// Writes the conversion out as a sentence. With material unit CX, row unit UN, factor 12 and
// method E it reads "1 CX = 12 UN"; with row unit PL, factor 12 and method A it reads "1 PL = 12
// CX". Any method other than E, an empty one included, takes the second form.
void TF_Material_Detalhe_Unidade_Equivalente::MostraProporcao()
{
    db::Query& q = l_.Q_Unidade_Equivalente;
    if (!q.Active()) return;
    // This has to come before the reads below, so that they see what the bound controls hold and
    // not the values from before the change.
    q.UpdateRecord();
    const QString u = Campo(q, "CODIGO_UNIDADE_MEDIDA").AsString();
    const QString f = Campo(q, "FATOR_CONVERSAO").AsString();
    const QString p = Campo(l_.Material(), "CODIGO_UNIDADE_MEDIDA").AsString();
    const bool menor = Campo(q, "METODO_CONVERSAO_UNIDADE").AsString() == QLatin1String("E");
    // The u before each literal is the prefix of a UTF-16 string and has nothing to do with the
    // variable u that stands between them.
    Proporcao->SetCaption(menor ? u"1 "_s + p + u" = "_s + f + u" "_s + u : u"1 "_s + u + u" = "_s + f + u" "_s + p);
}

// ---- component --------------------------------------------------------------------------

TF_Material_Detalhe_Composicao::TF_Material_Detalhe_Composicao(LinhasMaterial& linhas, QWidget* owner)
    : TF_DetailGrid2(owner), l_(linhas)
{
    setObjectName(u"F_Material_Detalhe_Composicao"_s);
    SetCaption(u"Material Detalhe Composição"_s);
    db::Query& q = l_.Q_Composicao;
    // The company goes into the warehouse search text when the dialog is built. Passing it through
    // toLongLong puts nothing but a number in the SQL; text that is not a number becomes 0.
    const QString empresa = EmpresaAtual().toString();
    Campos = std::make_unique<LinhasCampos>(Client(), &l_.DS_Composicao, std::initializer_list<CampoTela>{
        {.rotulo = u"Material"_s, .campo = u"CODIGO_MATERIAL_FILHO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit2"_s, .largura = 80,
         .codigo = {.pesquisa = u"SELECT /*PRG# 1733*/ m.nome \"Descrição\", m.codigo_material \"Código\"\n"
                                 "  FROM korva_mat.material m WHERE m.nome like :wordsearch ORDER BY m.nome"_s,
                    .aoSair =
                        [this, &q](CampoCodificado& c) {
                            // Checks the component when the user leaves its field: the name is
                            // fetched by code and stored in MATERIAL, which is what FormShow later
                            // uses as the caption. A null code returns before any query is made.
                            db::Field& codigo = Campo(q, "CODIGO_MATERIAL_FILHO");
                            if (codigo.IsNull()) return;
                            Query m;
                            m.SQL().SetText(u"SELECT /*PRG# 1733*/ nome, codigo_material FROM KORVA_mat.Material\n"
                                             " WHERE codigo_material = :codigo"_s);
                            m.ParamByName(u"codigo"_s).SetValue(codigo.Value());
                            m.Open();
                            // Both outcomes below write to the row, one clearing the name and the
                            // other filling it, so the edit state is needed before the branch.
                            editando(q);
                            if (m.IsEmpty()) {
                                Campo(q, "MATERIAL").Clear();
                                c.Descricao->SetCaption({});
                                ui::Dialogs::MessageDlg(u"Material não encontrado! "_s, ui::MsgDlgType::Error, ui::mbOK);
                                return;
                            }
                            Campo(q, "MATERIAL").SetValue(Valor(m, "nome"));
                            // The code is written back from the table as an integer, so that code
                            // and name in the row come from the same record.
                            codigo.SetAsInteger(Campo(m, "codigo_material").AsInteger());
                            c.Descricao->SetCaption(Campo(m, "nome").AsString());
                        },
                    .nomeBotao = u"b_material"_s}},
        {.rotulo = u"Almoxarifado"_s, .campo = u"CODIGO_ALMOXARIFADO"_s, .tipo = TipoCampo::Codigo, .nome = u"DBEdit1"_s, .largura = 80,
         .codigo = {.pesquisa = u"SELECT /*PRG# 1733*/ Nome \"Descrição\", Codigo_Almoxarifado \"Código\"\n"
                                 "  FROM KORVA_Mat.v_Almoxarifado WHERE Nome like :wordsearch AND CODIGO_EMPRESA = %1\n"
                                 " ORDER BY Nome"_s.arg(empresa.toLongLong()),
                    .tabela = u"KORVA_MAT.v_almoxarifado"_s, .descricao = u"Nome"_s, .chave = u"codigo_almoxarifado"_s,
                    .busca = [](const QVariant& v) {
                        // The lookup is narrowed to the current company, as the search is. A
                        // warehouse of another company gives a null value, which toString turns
                        // into an empty description.
                        return RetornaCampo(u"KORVA_MAT.v_almoxarifado"_s, u"Nome"_s, u"codigo_almoxarifado"_s,
                                            u"CODIGO_EMPRESA = %1"_s.arg(EmpresaAtual().toLongLong()), v)
                            .toString();
                    },
                    .nomeBotao = u"b_almoxarifado"_s}},
        {.rotulo = u"Quantidade"_s, .campo = u"QUANTIDADE"_s, .tipo = TipoCampo::Valor, .nome = u"DBEdit3"_s, .largura = 120},
        {.rotulo = u"Baixa Estoque ?"_s, .campo = u"BAIXA_ESTOQUE"_s, .tipo = TipoCampo::Marca, .nome = u"DBCheckBox1"_s,
         .valores = {u"1"_s, u"0"_s}},
    });
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    Componente = Campos->codificado(u"DBEdit2"_s);
    Almoxarifado = Campos->codificado(u"DBEdit1"_s);
    Almoxarifado->AoEncontrar = [&q](CampoCodificado& c) { Campo(q, "ALMOXARIFADO").SetAsString(c.Descricao->Caption()); };
    Almoxarifado->AoLimpar = [&q](CampoCodificado&) { Campo(q, "ALMOXARIFADO").Clear(); };
    FirstTabField = Componente->Edit;
    resize(520, 240);
}

void TF_Material_Detalhe_Composicao::FormShow()
{
    // The component field has no table configured for a lookup, so its caption is taken from the
    // name in the row. The warehouse field has one and looks its own description up.
    Componente->Descricao->SetCaption(Campo(l_.Q_Composicao, "MATERIAL").AsString());
    Almoxarifado->Atualiza();
    TF_DetailGrid2::FormShow();
}

// ---- observation ------------------------------------------------------------------------

TF_Material_Detalhe_Observacao::TF_Material_Detalhe_Observacao(LinhasMaterial& linhas, QWidget* owner)
    : TF_DetailGrid2(owner), l_(linhas)
{
    setObjectName(u"F_Material_Detalhe_Observacao"_s);
    SetCaption(u"Material Detalhe Observação"_s);
    auto* grade = new QGridLayout;
    Codigo = Liga(new ui::DBText(Client()), &l_.DS_Observacao_Material, "ID_OBSERVACAO_MATERIAL", "DBText1");
    Observacao = Liga(new ui::DBMemo(Client()), &l_.DS_Observacao_Material, "OBSERVACAO", "DBMemo1");
    // The Tab key moves on to the next control; without this it would put a tab character in the
    // text.
    Observacao->setTabChangesFocus(true);
    // At most what the column holds.
    connect(Observacao, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Observacao->toPlainText();
        // This test also ends the recursion: the setPlainText below raises textChanged again, and
        // the second call finds 200 characters and returns.
        if (t.size() <= 200) return;
        QTextCursor c = Observacao->textCursor();
        // Replacing the text sends the cursor to the start, so its position is kept and restored.
        // Typing at position 10 of a full text gives 201 characters and cursor 11: the last
        // character is dropped and the cursor stays at 11. After a paste that ends at 230 it is
        // brought back to 200, the new end.
        const int pos = std::min<int>(c.position(), 200);
        Observacao->setPlainText(t.left(200));
        c = Observacao->textCursor();
        c.setPosition(pos);
        Observacao->setTextCursor(c);
    });
    grade->addWidget(new ui::Label(u"Código"_s, Client()), 0, 0);
    grade->addWidget(Codigo, 0, 1);
    grade->addWidget(Rotulo(Client(), u"Observação"_s, Observacao), 1, 0, Qt::AlignTop);
    grade->addWidget(Observacao, 1, 1);
    ClientLayout()->addLayout(grade);
    FirstTabField = Observacao;
    resize(520, 260);
}

void TF_Material_Detalhe_Observacao::FormShow()
{
    TF_DetailGrid2::FormShow();
    // Set after the base class has run, so the memo has the last word on where the focus lands.
    Observacao->setFocus(Qt::OtherFocusReason);
}

void TF_Material_Detalhe_Observacao::FormClose(ui::CloseAction& action)
{
    TF_DetailGrid2::FormClose(action);
    // None means that the close was refused, so the dialog stays open and the row must keep its
    // edits. Past this point a row still being edited is cancelled before the observations are
    // read again.
    if (action == ui::CloseAction::None) return;
    // The stored date and user appear.
    if (Editando(l_.Q_Observacao_Material)) l_.Q_Observacao_Material.Cancel();
    l_.AbreObservacoes();
}

// ---- price tables ---------------------------------------------------------------------

TF_Material_Detalhe_Tabela_Preco::TF_Material_Detalhe_Tabela_Preco(QWidget* owner)
    : TF_DetailGrid2(owner), dsTabelaPreco(&qryTabelaPreco)
{
    setObjectName(u"F_Material_Detalhe_Tabela_Preco"_s);
    SetCaption(u"Detalhes Tabela Preço"_s);
    // Rows are never added by hand here: the list is exactly what the query finds. Hiding the
    // button and switching Novo1 off removes the usual ways in, and BeforeInsert refuses what
    // remains.
    B_Novo->hide();
    Novo1->setVisible(false);
    Novo1->setEnabled(false);

    qryTabelaPreco.Name = u"qryTabelaPreco"_s;
    // Lists the price tables that do not have the product yet, limited to the company that owns
    // the warehouse of its material. PRECO and the flags are constants that serve as editable
    // columns, with the same defaults FormShow gives the check boxes. A null CANCELADO counts as
    // not cancelled. ORDEM sorts as a number, so 2 comes before 10, and it is in the select list
    // because DISTINCT requires that of a sort key.
    qryTabelaPreco.SQL().SetText(
        u"SELECT /*PRG# 1733*/ DISTINCT T.SEQUENCIAL_TABELA_PRECO, T.NUMERO_TABELA, T.CODIGO_EMPRESA, T.DESCRICAO,\n"
         "       CAST(0 AS numeric(16,2)) PRECO, 0 PERMITE_DESCONTO, 1 VENDA_LIBERADA, 0 PERMITE_ALTERAR_PRECO, 0 SOB_CONSULTA,\n"
         "       TO_NUMBER(KORVA.SO_NUMERO(T.NUMERO_TABELA)) ORDEM\n"
         "  FROM KORVA_VEN.TABELA_PRECO T\n"
         "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = :PRODUTO\n"
         "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
         "  JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO\n"
         " WHERE T.CODIGO_EMPRESA = A.CODIGO_EMPRESA AND NVL(T.CANCELADO, 0) <> 1\n"
         "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_PRECO I\n"
         "                    WHERE I.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
         "                      AND I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)\n"
         " ORDER BY ORDEM"_s);
    // Edits stay in memory: the inclusion is the procedure's.
    qryTabelaPreco.SetCachedUpdates(true);
    qryTabelaPreco.OnNewRecord = [](DataSet& q) {
        Campo(q, "PERMITE_DESCONTO").SetAsInteger(0);
        Campo(q, "VENDA_LIBERADA").SetAsInteger(1);
        Campo(q, "PERMITE_ALTERAR_PRECO").SetAsInteger(0);
        Campo(q, "SOB_CONSULTA").SetAsInteger(0);
    };
    qryTabelaPreco.AfterOpen = [](DataSet& q) { Campo(q, "PRECO").DisplayFormat = u",0.00"_s; };
    // The grid can insert and delete on its own, so both are stopped at the query, where every
    // path passes. Throwing from a Before event keeps the operation from taking place.
    qryTabelaPreco.BeforeInsert = [](DataSet&) { throw platform::Abort(); };
    qryTabelaPreco.BeforeDelete = [](DataSet&) { throw platform::Abort(); };

    auto* escolha = new ui::GroupBox(u" Escolha em que opção o produto será incluído na tabela de preço "_s, Client());
    auto* le = new QHBoxLayout(escolha);
    rbtnTodas = new ui::RadioButton(u"Todas"_s, escolha);
    rbtnTodas->setObjectName(u"rbtnTodas"_s);
    rbtnEspecifica = new ui::RadioButton(u"Específica"_s, escolha);
    rbtnEspecifica->setObjectName(u"rbtnEspecifica"_s);
    rbtnTodas->SetChecked(true);
    le->addWidget(rbtnTodas);
    le->addWidget(rbtnEspecifica);
    le->addStretch(1);
    ClientLayout()->addWidget(escolha);

    // The general price and its flags share one container, so AjustaEscolhaTabelas can swap them
    // for the grid with a single call.
    opcoesTodas_ = new QWidget(Client());
    auto* lt = new QGridLayout(opcoesTodas_);
    lt->setContentsMargins(0, 0, 0, 0);
    NumEdit2 = new ui::NumericEdit(opcoesTodas_, 2);
    NumEdit2->setObjectName(u"NumEdit2"_s);
    NumEdit2->setFixedWidth(120);
    lbl_Preco = Rotulo(opcoesTodas_, u"Preço"_s, NumEdit2);
    lt->addWidget(lbl_Preco, 0, 0);
    lt->addWidget(NumEdit2, 0, 1, Qt::AlignLeft);
    auto marca = [this](const char* nome, const QString& rotulo) {
        auto* c = new ui::CheckBox(rotulo, opcoesTodas_);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    ck_PermiteDesconto = marca("ck_PermiteDesconto", u"Permite Desconto"_s);
    ck_VendaLiberada = marca("ck_VendaLiberada", u"Venda Liberada"_s);
    ck_PermiteAlterarPrecoVenda = marca("ck_PermiteAlterarPrecoVenda", u"Permite Alterar Preço Venda"_s);
    ck_SobConsulta = marca("ck_SobConsulta", u"Sob Consulta"_s);
    lt->addWidget(ck_PermiteDesconto, 1, 1);
    lt->addWidget(ck_VendaLiberada, 2, 1);
    lt->addWidget(ck_PermiteAlterarPrecoVenda, 3, 1);
    lt->addWidget(ck_SobConsulta, 4, 1);
    ClientLayout()->addWidget(opcoesTodas_);

    grdEspecifica = new ui::DBGrid(Client());
    grdEspecifica->setObjectName(u"grdEspecifica"_s);
    grdEspecifica->SetDataSource(&dsTabelaPreco);
    QList<ui::GridColumn> colunas{{u"CODIGO_EMPRESA"_s, u"Empresa"_s, 60}, {u"NUMERO_TABELA"_s, u"Tabela"_s, 80},
                                  {u"DESCRICAO"_s, u"Descrição"_s, 240},   {u"PRECO"_s, u"Preço"_s, 90},
                                  {u"PERMITE_DESCONTO"_s, u"Permite Desconto"_s, 110},
                                  {u"VENDA_LIBERADA"_s, u"Venda Liberada"_s, 100},
                                  {u"PERMITE_ALTERAR_PRECO"_s, u"Permite Alterar Preço Venda"_s, 170},
                                  {u"SOB_CONSULTA"_s, u"Sob Consulta"_s, 90}};
    // Company, table number and description identify the price table and are locked; price and
    // flags stay editable. The loop goes by position, so these three must remain the first columns
    // of the list.
    for (int i = 0; i < 3; ++i) colunas[i].ReadOnly = true;
    grdEspecifica->SetColumns(colunas);
    ClientLayout()->addWidget(grdEspecifica, 1);

    // The window is placed after its size has changed, since the larger layout could otherwise run
    // off the screen.
    auto clique = [this](QObject*) {
        AjustaEscolhaTabelas();
        PlaceOnScreen();
    };
    // The handlers are attached last, once every control they touch exists. The SetChecked on
    // rbtnTodas above comes before them and so runs none of this; FormShow makes the first
    // adjustment.
    rbtnTodas->OnClick = clique;
    rbtnEspecifica->OnClick = clique;
}

// Puts the flags back to their defaults at each showing, while the choice between all tables and
// specific ones stays as it was last left. If that is the specific one, the query opens here, so
// Produto must be set before the dialog is shown.
void TF_Material_Detalhe_Tabela_Preco::FormShow()
{
    ck_PermiteDesconto->SetChecked(false);
    ck_VendaLiberada->SetChecked(true);
    ck_PermiteAlterarPrecoVenda->SetChecked(false);
    ck_SobConsulta->SetChecked(false);
    AjustaEscolhaTabelas();
}

// Shows either the general options or the grid, never both. Going to the grid empties the general
// price and runs the query again, so the list starts with price 0 in every row, whatever was typed
// in it before.
void TF_Material_Detalhe_Tabela_Preco::AjustaEscolhaTabelas()
{
    const bool todas = rbtnTodas->Checked();
    if (!todas) NumEdit2->SetText({});
    opcoesTodas_->setVisible(todas);
    grdEspecifica->setVisible(!todas);
    resize(todas ? QSize(468, 303) : QSize(957, 571));
    if (!todas) AbreTabelasPreco();
}

void TF_Material_Detalhe_Tabela_Preco::AbreTabelasPreco()
{
    qryTabelaPreco.Close();
    qryTabelaPreco.ParamByName(u"PRODUTO"_s).SetValue(Produto);
    qryTabelaPreco.Open();
}

// Replaces the base save, because the rows are stored by a database routine and not by posting the
// query. A refused product returns before Close and leaves the dialog open, and an exception from
// GravaTabelasPreco does the same.
void TF_Material_Detalhe_Tabela_Preco::B_GravaClick(QObject*)
{
    // With the setting at 1, only a main product may be included: one in the material's own unit
    // with a quantity per box of 1. A product with 12 per box counts 0 and is refused. A setting
    // that is not a number converts to 0 and skips the check.
    if (ParametroSistema(u"produto_principal_tab_preco"_s).toInt() == 1) {
        Query principal;
        principal.SQL().SetText(u"SELECT /*PRG# 1733*/ COUNT(*) FROM korva_ven.produto p\n"
                                 "  JOIN korva_mat.material m ON m.codigo_material = p.codigo_material\n"
                                 " WHERE p.codigo_produto = :codigo_produto\n"
                                 "   AND p.codigo_unidade_medida = m.codigo_unidade_medida AND p.quantidade_caixa = 1"_s);
        principal.ParamByName(u"codigo_produto"_s).SetAsString(CodigoProduto);
        principal.Open();
        // COUNT without grouping returns exactly one row, so the first field can be read without
        // testing for an empty result.
        if (principal.Fields(0).AsInteger() == 0) {
            ui::Dialogs::MessageDlg(u"\""_s + CodigoProduto + u"\" - não é um produto principal.!"_s, ui::MsgDlgType::Error, ui::mbOK);
            return;
        }
    }
    GravaTabelasPreco();
    Close();
}

// Includes the product through one call of the database function, which runs as a SELECT when the
// query opens. GravaTabelasPreco passes escolha 1 with no table for the general choice, and 2 with
// a table for a specific one. The casts state the type of each parameter, which a null table could
// not convey by itself.
void TF_Material_Detalhe_Tabela_Preco::inclui(const QVariant& preco, const QVariant& tabela, int escolha, int desconto,
                                               int liberada, int alterar, int consulta)
{
    Query q;
    q.SQL().SetText(u"SELECT /*PRG# 1733*/ pkg_item_preco.inclui_produto_item_preco(CAST(:p_preco AS numeric),\n"
                     "       CAST(:p_sequencial_produto AS numeric), CAST(:p_sequencial_tabela_preco AS numeric),\n"
                     "       CAST(:p_escolha_user AS numeric), CAST(:permite_desconto AS numeric), CAST(:venda_liberada AS numeric),\n"
                     "       CAST(:permite_alterar_preco AS numeric), CAST(:sob_consulta AS numeric))"_s);
    q.ParamByName(u"p_preco"_s).SetValue(preco);
    q.ParamByName(u"p_sequencial_produto"_s).SetValue(Produto);
    q.ParamByName(u"p_sequencial_tabela_preco"_s).SetValue(tabela);
    q.ParamByName(u"p_escolha_user"_s).SetValue(escolha);
    q.ParamByName(u"permite_desconto"_s).SetValue(desconto);
    q.ParamByName(u"venda_liberada"_s).SetValue(liberada);
    q.ParamByName(u"permite_alterar_preco"_s).SetValue(alterar);
    q.ParamByName(u"sob_consulta"_s).SetValue(consulta);
    q.Open();
}

void TF_Material_Detalhe_Tabela_Preco::GravaTabelasPreco()
{
    // One transaction: a refused table leaves no other included.
    ExecutaEmTransacao(qryTabelaPreco.database(), [this] {
        if (rbtnTodas->Checked()) {
            // The empty QVariant stands for no particular table; together with choice 1 it leaves
            // the tables to the function. The return that follows leaves only the lambda, so the
            // transaction still ends in the normal way.
            inclui(NumEdit2->Value(), QVariant(), 1, ck_PermiteDesconto->Checked() ? 1 : 0, ck_VendaLiberada->Checked() ? 1 : 0,
                   ck_PermiteAlterarPrecoVenda->Checked() ? 1 : 0, ck_SobConsulta->Checked() ? 1 : 0);
            return;
        }
        // A price just typed may still belong to a row in edit. Settling that row before the loop
        // makes its value count in the pass below.
        qryTabelaPreco.CheckBrowseMode();
        for (qryTabelaPreco.First(); !qryTabelaPreco.Eof(); qryTabelaPreco.Next()) {
            // A price is what selects a table. Every row starts at 0, so with prices 0, 15.90 and
            // 0 only the second table gets a call. The continue still goes through Next, so the
            // loop moves on.
            if (Campo(qryTabelaPreco, "PRECO").AsFloat() == 0) continue;
            inclui(Valor(qryTabelaPreco, "PRECO"), Valor(qryTabelaPreco, "SEQUENCIAL_TABELA_PRECO"), 2,
                   Campo(qryTabelaPreco, "PERMITE_DESCONTO").AsInteger(), Campo(qryTabelaPreco, "VENDA_LIBERADA").AsInteger(),
                   Campo(qryTabelaPreco, "PERMITE_ALTERAR_PRECO").AsInteger(), Campo(qryTabelaPreco, "SOB_CONSULTA").AsInteger());
        }
    });
}

} // namespace korva::materials
