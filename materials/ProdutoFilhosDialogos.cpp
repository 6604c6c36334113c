// The record dialogs of the sales product's child lists.
#include "materials/ProdutoFilhos.h"

#include "framework/Globais.h"
#include "framework/Imagens.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "materials/ProdutoDetalhe.h"
#include "platform/core/Error.h"
#include "platform/docs/Documentos.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSetState;

namespace {

// Runs a statement and hands back the first column of its first row. An empty result gives an
// invalid QVariant, which callers tell apart with isValid(), or let fall to 0 through toInt(). The
// names in valores must match the statement's parameters, and further rows are ignored.
QVariant primeiro(const QString& sql, const QList<QPair<QString, QVariant>>& valores = {})
{
    db::Query q;
    q.SQL().SetText(sql);
    for (const auto& [nome, v] : valores) q.ParamByName(nome).SetValue(v);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

// Describes a right-aligned value field. mesmaLinha puts it on the row of the field before it: in
// the composition dialog "Percentual Peso" passes true and so sits beside "Participação
// Financeira". sufixo is the text after the edit, such as "%".
CampoTela valor(const QString& rotulo, const QString& campo, const QString& nome, int largura = 110, bool mesmaLinha = false,
                const QString& sufixo = {})
{
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Valor, .nome = nome, .largura = largura, .mesmaLinha = mesmaLinha,
            .sufixo = sufixo, .direita = true};
}
// Describes a check box whose field holds "1" or "0", the pair given in valores. A column that
// stores its flag with other values needs its own description instead of this helper.
CampoTela marca(const QString& rotulo, const QString& campo, const QString& nome, bool mesmaLinha = false)
{
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Marca, .nome = nome, .mesmaLinha = mesmaLinha, .valores = {u"1"_s, u"0"_s}};
}
// tamanho and largura are separate settings, given in that order but with caixa between them: the
// nutrition dialog's "Quantidade" passes 60 as tamanho and 140 as largura. Left out, caixa stays
// Normal and largura 0.
CampoTela campoTexto(const QString& rotulo, const QString& campo, const QString& nome, int tamanho, Caixa caixa = Caixa::Normal, int largura = 0)
{
    return {.rotulo = rotulo, .campo = campo, .nome = nome, .largura = largura, .tamanho = tamanho, .caixa = caixa};
}
// The look-up, search and leave callbacks arrive inside c, which is taken by value and moved into
// the field description, so the callbacks are not copied a second time.
CampoTela codigo(const QString& rotulo, const QString& campo, const QString& nome, Codificacao c, int largura = 90)
{
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Codigo, .nome = nome, .largura = largura, .codigo = std::move(c)};
}

// A look-up of a description by a code, for a coded field's label.
std::function<QString(const QVariant&)> descricao(const QString& tabela, const QString& coluna, const QString& chave)
{
    // The three names are captured by copy because the returned function runs long after this call
    // has ended. The code is trimmed before the look-up, so padding around it does not spoil the
    // match.
    return [=](const QVariant& v) { return RetornaCampo(tabela, coluna, chave, {}, v.toString().trimmed()).toString(); };
}

// A recipe's coded field: its description looked up by the code, the search
// by typed words, and on leaving it the row's own description field set while
// the row is edited (the list shows it).
CampoTela codigoReceita(ProdutoFilhos& f, const QString& rotulo, const QString& campo, const QString& nome,
                        const QString& tabela, const QString& coluna, const QString& chave, const QString& campoDescricao)
{
    // The four-argument arg() fills the names in one pass and leaves :wordsearch as a parameter
    // for the search. For "Praga" it gives SELECT codigo_praga "Código", nome_vulgar "Descrição"
    // FROM korva_agr.praga WHERE nome_vulgar like :wordsearch. The code is selected first here and
    // the search is called with 1; the statements in the other dialogs that select the description
    // first pass 2.
    const QString sql = u"SELECT %1 \"Código\", %2 \"Descrição\"\nFROM %3\nWHERE %2 like :wordsearch "_s.arg(chave, coluna, tabela.toLower());
    return codigo(rotulo, campo, nome,
                  {.busca = descricao(tabela, coluna, chave),
                   .pesquisar = [sql] { return PesquisaCodigo(sql, true, 1); },
                   .aoSair = [&f, tabela, coluna, chave, campo, campoDescricao](CampoCodificado& c) {
                       // The code is read from the row's own field campo, while the look-up uses
                       // the table's key chave, and the two may differ: "Unidade Medida Área"
                       // reads unidade_medida_area and searches KORVA_MAT.UNIDADE_MEDIDA by
                       // codigo_unidade_medida. f is captured by reference, so ProdutoFilhos has
                       // to outlive the dialog's fields.
                       const QString d = RetornaCampo(tabela, coluna, chave, {},
                                                      f.Q_Receituario.FieldByName(campo).AsString().trimmed()).toString();
                       // Writing a field needs the dataset in edit or insert, and leaving a field
                       // can also happen while the row is just being looked at. The label below is
                       // refreshed in both cases.
                       if (Editando(f.Q_Receituario)) f.Q_Receituario.FieldByName(campoDescricao).SetAsString(d);
                       c.Descricao->SetCaption(d);
                   }});
}

} // namespace

// Builds the dialog from its field list: the controls are created on the client area, tied to the
// list's data source and stacked above a stretch that takes the spare height. The first control in
// tab order becomes Primeiro, which a derived constructor may replace afterwards; with an empty
// list it stays null.
DialogoFilho::DialogoFilho(ProdutoFilhos& filhos, const QString& nome, const QString& caption, db::DataSource& fonte,
                           std::initializer_list<CampoTela> campos, QWidget* owner)
    : TF_DetailGrid2(owner), Filhos(filhos)
{
    setObjectName(nome);
    SetCaption(caption);
    Campos = std::make_unique<LinhasCampos>(Client(), &fonte, campos);
    ClientLayout()->addLayout(Campos->layout());
    ClientLayout()->addStretch(1);
    if (!Campos->ordem().empty()) Primeiro = Campos->ordem().front();
}

// Derived dialogs that override this must still call it, since it sets the starting field and
// refreshes the coded fields for the row now current. The same dialog object is shown for one row
// after another, so nothing from the previous row may be relied on.
void DialogoFilho::FormShow()
{
    // Set ahead of the base FormShow, so that the base already finds this dialog's starting field
    // when it runs.
    FirstTabField = Primeiro;
    TF_DetailGrid2::FormShow();
    // Goes through the controls in tab order and looks each one up by its object name. codificado
    // gives null for plain fields, so just the coded ones are refreshed.
    for (QWidget* w : Campos->ordem())
        if (CampoCodificado* c = Campos->codificado(w->objectName())) c->Atualiza();
}

// ---- compositions ----------------------------------------------------------------

TF_Produto_Detalhe_Composicao_Produto::TF_Produto_Detalhe_Composicao_Produto(ProdutoFilhos& f, QWidget* owner)
    : DialogoFilho(f, u"F_Produto_Detalhe_Composicao_Produto"_s, u"Detalhes Composição Produto"_s, f.DS_Composicao,
                   {
                       codigo(u"Produto"_s, u"CODIGO_PRODUTO"_s, u"DBEdit2"_s,
                              {.busca = [&f](const QVariant&) { return Campo(f.Q_Composicao, "DESCRICAO").AsString(); },
                               .pesquisar = [] { return PesquisaCodigo(u"SELECT /*PRG# 1836*/ descricao \"Descrição\", Codigo_produto \"Código\" \n"
                                                                        "FROM KORVA_ven.produto \n"
                                                                        "WHERE descricao like :wordsearch "_s, true, 2); },
                               .aoSair = [&f](CampoCodificado& c) {
                                   // Leaving the product code does two look-ups: the description,
                                   // kept in the row and on the label, and then the key of the
                                   // child product. The order matters, because an empty
                                   // description ends the handler before the key is searched.
                                   db::Query& q = f.Q_Composicao;
                                   const QString cod = Campo(q, "CODIGO_PRODUTO").AsString().trimmed();
                                   const QString d = RetornaCampo(u"KORVA_VEN.PRODUTO"_s, u"Descricao"_s, u"Codigo_Produto"_s, {}, cod).toString();
                                   if (Editando(q)) Campo(q, "DESCRICAO").SetAsString(d);
                                   c.Descricao->SetCaption(d);
                                   if (d.isEmpty()) return;
                                   // The composition row refers to its component by
                                   // sequencial_produto, while the user types codigo_produto, so
                                   // the key has to be fetched from the code. This look-up takes
                                   // the text of the edit; the description above took the row's
                                   // field.
                                   const QVariant s = primeiro(u"SELECT sequencial_produto FROM korva_ven.produto WHERE codigo_produto = :c"_s,
                                                               {{u"c"_s, c.Edit->text().trimmed()}});
                                   // An invalid value means the query found no row. The handler
                                   // then reports it and returns normally, without throwing and
                                   // without writing a key.
                                   if (!s.isValid()) {
                                       ui::Dialogs::MessageDlg(u"Produto não encontrado! "_s, ui::MsgDlgType::Error, ui::mbOK);
                                       return;
                                   }
                                   if (Editando(q)) Campo(q, "SEQUENCIAL_PRODUTO_FILHO").SetValue(s);
                               },
                               .nomeBotao = u"b_material"_s},
                              100),
                       valor(u"Quantidade"_s, u"QUANTIDADE"_s, u"DBEdit5"_s),
                       marca(u"Bonificado"_s, u"BONIFICADO"_s, u"DBCheckBox1"_s, true),
                       valor(u"Participação Financeira"_s, u"PERCENTUAL_FINANCEIRO"_s, u"DBEdit3"_s, 90, false, u"%"_s),
                       valor(u"Percentual Peso"_s, u"PERCENTUAL_PESO"_s, u"DBEdit4"_s, 90, true, u"%"_s),
                       marca(u"Baixa Estoque"_s, u"BAIXA_ESTOQUE"_s, u"AdrockDBCheckBox1"_s),
                       codigo(u"Almoxarifado"_s, u"CODIGO_ALMOXARIFADO"_s, u"DBEdit1"_s,
                              {.busca = descricao(u"KORVA_MAT.v_almoxarifado"_s, u"Nome"_s, u"Codigo_Almoxarifado"_s),
                               .pesquisar = [&f] {
                                   // The product's key goes into the statement as text, leaving
                                   // :wordsearch as its one named parameter. toLongLong reduces it
                                   // to plain digits, so a null key becomes 0. The single arg()
                                   // fills %1 in both halves of the UNION: the first half finds
                                   // the warehouse set on the product's material, the second those
                                   // where the material has stock. UNION drops duplicates, so a
                                   // warehouse found by both halves is listed once.
                                   const QString s = QString::number(f.Sequencial().toLongLong());
                                   return PesquisaCodigo(
                                       u"SELECT /*PRG# 1836*/ a.Nome \"Descrição\", a.Codigo_Almoxarifado \"Código\"\n"
                                       "  FROM KORVA_MAT.v_almoxarifado a, KORVA_MAT.MATERIAL m, KORVA_VEN.PRODUTO p\n"
                                       " WHERE p.sequencial_produto = %1 AND m.codigo_material = p.codigo_material\n"
                                       "   AND a.codigo_almoxarifado = m.codigo_almoxarifado AND a.nome like :wordsearch\n"
                                       "UNION\n"
                                       "SELECT a.Nome \"Descrição\", a.Codigo_Almoxarifado \"Código\"\n"
                                       "  FROM KORVA_MAT.v_almoxarifado a, KORVA_MAT.ESTOQUE e, KORVA_VEN.PRODUTO p\n"
                                       " WHERE p.sequencial_produto = %1 AND e.codigo_material = p.codigo_material\n"
                                       "   AND a.codigo_almoxarifado = e.codigo_almoxarifado AND a.nome like :wordsearch"_s.arg(s),
                                       true, 2);
                               },
                               .aoSair = [&f](CampoCodificado& c) {
                                   // The warehouse name is copied into the row's NOME field while
                                   // the row is being edited, next to the code it belongs to, and
                                   // the label takes the same text even when the row is not in
                                   // edit.
                                   db::Query& q = f.Q_Composicao;
                                   const QString n = RetornaCampo(u"KORVA_MAT.v_almoxarifado"_s, u"Nome"_s, u"Codigo_Almoxarifado"_s, {},
                                                                  Valor(q, "CODIGO_ALMOXARIFADO"))
                                                         .toString();
                                   if (Editando(q)) Campo(q, "NOME").SetAsString(n);
                                   c.Descricao->SetCaption(n);
                               },
                               .nomeBotao = u"b_almoxarifado"_s}),
                   },
                   owner)
{
    resize(560, 300);
}

// ---- descriptions per language ----------------------------------------------------

namespace {
// Limit, in stored characters, of each of the two description texts. B_GravaClick derives from it
// how many typed characters are accepted.
constexpr int larguraDescricao = 4000;
}

// The language is a bound, coded field like those of the other dialogs, but the two texts are
// plain edits with no data source. They are therefore filled by FormShow, checked by B_GravaClick
// and written by gravaTextos; a further text added here would need all three steps.
TF_Produto_Detalhe_Descricao::TF_Produto_Detalhe_Descricao(ProdutoFilhos& f, QWidget* owner)
    : DialogoFilho(f, u"F_Produto_Detalhe_Descricao"_s, u"Detalhe Descrição Produto"_s, f.DS_Descricao,
                   {codigo(u"Idioma"_s, u"ID_IDIOMA"_s, u"DBEdit2"_s,
                           {.busca = descricao(u"KORVA_PCP.IDIOMA"_s, u"descricao"_s, u"ID_IDIOMA"_s),
                            .pesquisar = [] { return PesquisaCodigo(u"SELECT descricao \"Descrição\", Id_Idioma \"Código\" \n"
                                                                     "FROM KORVA_PCP.IDIOMA \n"
                                                                     "WHERE descricao like :wordsearch "_s, true, 2); },
                            .aoSair = [&f](CampoCodificado& c) {
                                // The language name goes to the row's IDIOMA field, which is
                                // separate from the ID_IDIOMA code that the user types.
                                const QString d = RetornaCampo(u"KORVA_PCP.IDIOMA"_s, u"descricao"_s, u"ID_IDIOMA"_s, {},
                                                               Valor(f.Q_Descricao, "ID_IDIOMA")).toString();
                                if (Editando(f.Q_Descricao)) Campo(f.Q_Descricao, "IDIOMA").SetAsString(d);
                                c.Descricao->SetCaption(d);
                            },
                            .nomeBotao = u"b_idioma"_s})},
                   owner)
{
    auto* grade = Campos->layout();
    // The row count is taken once, before anything is added, because it grows with the widgets
    // placed below. With one bound field on row 0 and a count of 1, the two edits land on rows 1
    // and 2. Each edit spans from column 1 to the last column, for example three columns in a grid
    // of four.
    const int linha = grade->rowCount();
    TntEdit1 = new ui::Edit(Client());
    TntEdit1->setObjectName(u"TntEdit1"_s);
    TntEdit2 = new ui::Edit(Client());
    TntEdit2->setObjectName(u"TntEdit2"_s);
    grade->addWidget(Rotulo(Client(), u"Descrição"_s, TntEdit1), linha, 0);
    grade->addWidget(TntEdit1, linha, 1, 1, grade->columnCount() - 1);
    grade->addWidget(Rotulo(Client(), u"Descrição Ministério"_s, TntEdit2), linha + 1, 0);
    grade->addWidget(TntEdit2, linha + 1, 1, 1, grade->columnCount() - 1);
    // The edits are not in the order kept by Campos, so the tab sequence from the language to the
    // two texts is set by hand.
    OrdemTab({Primeiro, TntEdit1, TntEdit2});
    resize(620, 200);

    db::Query& q = f.Q_Descricao;
    // Fills in the parent key at the last moment before the row is posted, and just when it is
    // still null, so a row that already belongs to a product keeps its key. The handler sits on
    // the dataset and thus applies to posts made from outside this dialog too.
    q.BeforePost = [this, &f](db::DataSet& d) {
        if (Campo(d, "SEQUENCIAL_PRODUTO").IsNull()) Campo(d, "SEQUENCIAL_PRODUTO").SetValue(f.Sequencial());
    };
}

void TF_Produto_Detalhe_Descricao::FormCreate()
{
    DialogoFilho::FormCreate();
    // Row and texts in one transaction: the texts go in the save's hook,
    // before its commit, so no "(UNICODE)" row is left by a failure.
    OnCommit = [this](bool exclusao) {
        // A deletion goes through the same hook with exclusao true; its row is going away, so
        // there are no texts to write.
        if (!exclusao) gravaTextos();
    };
}

// Writes the full texts straight to the table, past the dataset, whose own fields hold a shortened
// text or a marker. The row must already have been sent to the database, because an UPDATE that
// matches no row changes nothing and raises no error. An exception here leaves through the commit
// hook.
void TF_Produto_Detalhe_Descricao::gravaTextos()
{
    db::Query& q = Filhos.Q_Descricao;
    // unicode_ was set by B_GravaClick at the start of this same save. It has to agree with the
    // language's UNICODE flag, since FormShow decides by that flag whether to decode the texts.
    const auto grava = [this](const QString& t) { return unicode_ ? TextoParaHex(t) : t; };
    db::Query u;
    u.SQL().SetText(u"UPDATE KORVA_VEN.PRODUTO_PCP \n"
                     "   SET DESCRICAO = :DESCRICAO,DESCRICAO_MINISTERIO = :DESCRICAO_MINISTERIO\n"
                     " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
                     "   AND ID_PRODUTO_PCP     = :ID_PRODUTO_PCP\n"
                     "   AND ID_IDIOMA = :ID_IDIOMA"_s);
    u.ParamByName(u"DESCRICAO"_s).SetAsString(grava(TntEdit1->text()));
    u.ParamByName(u"DESCRICAO_MINISTERIO"_s).SetAsString(grava(TntEdit2->text()));
    // The three key values come from the dataset's current row, so the dataset must still stand on
    // the row being saved when the hook runs.
    u.ParamByName(u"SEQUENCIAL_PRODUTO"_s).SetValue(Valor(q, "SEQUENCIAL_PRODUTO"));
    u.ParamByName(u"ID_PRODUTO_PCP"_s).SetValue(Valor(q, "ID_PRODUTO_PCP"));
    u.ParamByName(u"ID_IDIOMA"_s).SetValue(Valor(q, "ID_IDIOMA"));
    u.ExecSQL();
}

// Loads the complete texts from the table, because the dataset's copy may be cut at 255 characters
// or read "(UNICODE)". The edits are cleared first: being unbound, they would otherwise keep the
// previous row's texts when a new row is opened or the query finds nothing.
void TF_Produto_Detalhe_Descricao::FormShow()
{
    DialogoFilho::FormShow();
    TntEdit1->clear();
    TntEdit2->clear();
    db::Query& q = Filhos.Q_Descricao;
    // A new row has no stored texts yet, so the edits stay blank and the table is not queried.
    if (q.State() == DataSetState::Insert) return;
    db::Query t;
    t.SQL().SetText(u"SELECT P.DESCRICAO , P.DESCRICAO_MINISTERIO,I.UNICODE\n"
                     "  FROM KORVA_VEN.PRODUTO_PCP P\n"
                     "     , KORVA_PCP.IDIOMA I\n"
                     " WHERE I.ID_IDIOMA          = P.ID_IDIOMA \n"
                     "   AND P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
                     "   AND P.ID_PRODUTO_PCP     = :ID_PRODUTO_PCP\n"
                     "   AND P.ID_IDIOMA          = :ID_IDIOMA"_s);
    t.ParamByName(u"SEQUENCIAL_PRODUTO"_s).SetValue(Valor(q, "SEQUENCIAL_PRODUTO"));
    t.ParamByName(u"ID_PRODUTO_PCP"_s).SetValue(Valor(q, "ID_PRODUTO_PCP"));
    t.ParamByName(u"ID_IDIOMA"_s).SetValue(Valor(q, "ID_IDIOMA"));
    t.Open();
    if (t.IsEmpty()) return;
    // Column 2 is the language's UNICODE flag, read in the same query through the join with
    // IDIOMA. With 1 both texts are stored as hex and are decoded here; with another value they
    // are shown as stored. The indexes follow the SELECT list, so the two must be changed
    // together.
    const bool hex = t.Fields(2).AsInteger() == 1;
    TntEdit1->setText(hex ? HexParaTexto(t.Fields(0).AsString()) : t.Fields(0).AsString());
    TntEdit2->setText(hex ? HexParaTexto(t.Fields(1).AsString()) : t.Fields(1).AsString());
}

void TF_Produto_Detalhe_Descricao::B_GravaClick(QObject* sender)
{
    ExecutaOnExit();
    db::Query& q = Filhos.Q_Descricao;
    // The flag is looked up by the code in the edit, not by the row's field. Text that is not a
    // number becomes 0, and a language that is not found gives an invalid value that converts to
    // 0, so both count as not Unicode.
    unicode_ = primeiro(u"SELECT UNICODE \n  FROM KORVA_PCP.IDIOMA \n WHERE ID_IDIOMA = :ID_IDIOMA"_s,
                        {{u"ID_IDIOMA"_s, Campos->codificado(u"DBEdit2"_s)->Edit->text().trimmed().toLongLong()}})
                   .toInt() == 1;
    // What does not fit is refused before anything is written.
    const int cabe = unicode_ ? larguraDescricao / 4 : larguraDescricao;
    // A Unicode language reserves four stored characters for each typed one, so 4000 / 4 = 1000
    // fit: a text of 1000 passes and one of 1001 is refused. Other languages take the full 4000.
    // size() counts UTF-16 units, so a character outside the basic plane, such as many emoji,
    // counts as two.
    for (const auto& [edit, nome] : {std::pair{TntEdit1, u"Descrição"_s}, std::pair{TntEdit2, u"Descrição Ministério"_s}}) {
        if (edit->text().size() > cabe) {
            ui::Dialogs::MessageDlg(u"O texto de \"%1\" tem %2 caracteres e cabem %3%4!"_s.arg(nome)
                                        .arg(edit->text().size())
                                        .arg(cabe)
                                        .arg(unicode_ ? u" num idioma Unicode"_s : QString()),
                                    ui::MsgDlgType::Error, ui::mbOK);
            // The first text that is too long gets the focus and ends the save. The row has not
            // been touched by the code below at this point, so the user can shorten the text and
            // try again.
            edit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Typing in the two unbound edits does not put the dataset into edit, so a change to the texts
    // alone would arrive here with the row still in browse, where its fields cannot be set.
    if (!Editando(q)) q.Edit();
    // The row carries a short version for the list: a 300-character text leaves its first 255
    // here, while gravaTextos writes all 300. For a Unicode language a fixed marker stands in the
    // row in place of the text.
    Campo(q, "DESCRICAO").SetAsString(unicode_ ? u"(UNICODE)"_s : TntEdit1->text().left(255));
    Campo(q, "DESCRICAO_MINISTERIO").SetAsString(unicode_ ? u"(UNICODE)"_s : TntEdit2->text().left(255));
    DialogoFilho::B_GravaClick(sender);
}

// ---- certificate and nutrition ------------------------------------------------------

TF_Produto_Detalhe_Composicao_Certificado::TF_Produto_Detalhe_Composicao_Certificado(ProdutoFilhos& f, QWidget* owner)
    : DialogoFilho(f, u"F_Produto_Detalhe_Composicao_Certificado"_s, u"Detalhes da Composição do Certificado e Guia de Trânsito"_s,
                   f.DS_Composicao_Certificado,
                   {campoTexto(u"Descrição"_s, u"DESCRICAO"_s, u"DBEdit1"_s, 250, Caixa::Maiusculas),
                    valor(u"Quantidade"_s, u"QUANTIDADE"_s, u"DBEdit2"_s), valor(u"Percentual"_s, u"PERCENTUAL"_s, u"DBEdit3"_s, 90, false, u"%"_s)},
                   owner)
{
    resize(520, 180);
}

// Keeps the row's percentage as it stood before the user could change it, so that the old and the
// new value can be told apart later. A row being inserted has no earlier share and counts as 0.
// The value is taken ahead of the base FormShow and has to be renewed at every showing, as it is
// here.
void TF_Produto_Detalhe_Composicao_Certificado::FormShow()
{
    porcentagem_anterior = Filhos.Q_Composicao_Certificado.State() == DataSetState::Insert
                               ? 0
                               : Campo(Filhos.Q_Composicao_Certificado, "PERCENTUAL").AsFloat();
    DialogoFilho::FormShow();
}

TF_Produto_Detalhe_Tabela_Nutricional::TF_Produto_Detalhe_Tabela_Nutricional(ProdutoFilhos& f, QWidget* owner)
    : DialogoFilho(f, u"F_Produto_Detalhe_Tabela_Nutricional"_s, u"Detalhes da Tabela Nutricional"_s, f.DS_Tabela_Nutricional,
                   {{.rotulo = u"Código"_s, .campo = u"CODIGO"_s, .tipo = TipoCampo::Exibe, .nome = u"DBTextCodigo"_s, .largura = 70},
                    campoTexto(u"Descrição"_s, u"DESCRICAO"_s, u"DBEdit1"_s, 250), campoTexto(u"Quantidade"_s, u"QUANTIDADE"_s, u"DBEdit2"_s, 60, Caixa::Normal, 140),
                    campoTexto(u"Percentual Diário"_s, u"PERCENTUAL_DIARIO"_s, u"DBEdit3"_s, 60, Caixa::Normal, 140)},
                   owner)
{
    // The code is a display field that takes no typing, so the dialog starts at the description.
    // This replaces the base constructor's choice and works because FormShow reads Primeiro later.
    Primeiro = Controle("DBEdit1");
    resize(520, 200);
}

// ---- recipes -----------------------------------------------------------------------

TF_Material_Receituario_Detalhe::TF_Material_Receituario_Detalhe(ProdutoFilhos& f, QWidget* owner)
    : DialogoFilho(
          f, u"F_Material_Receituario_Detalhe"_s, u"Detalhes do Receituário"_s, f.DS_Receituario,
          {
              codigoReceita(f, u"Cultura"_s, u"codigo_cultura"_s, u"DBEditCultura"_s, u"KORVA_AGR.CULTURA"_s, u"descricao"_s, u"codigo_cultura"_s, u"descricao_cultura"_s),
              codigoReceita(f, u"Praga"_s, u"codigo_praga"_s, u"DBEditPraga"_s, u"korva_agr.praga"_s, u"nome_vulgar"_s, u"codigo_praga"_s, u"descricao_praga"_s),
              valor(u"Número Aplicações"_s, u"numero_aplicacao"_s, u"DBEditNumeroAplicacao"_s, 80),
              valor(u"Dosagem"_s, u"dose"_s, u"DBEditDose"_s, 100),
              codigoReceita(f, u"Unidade"_s, u"codigo_unidade_medida"_s, u"DBEditUnidade"_s, u"KORVA_MAT.UNIDADE_MEDIDA"_s, u"descricao"_s, u"codigo_unidade_medida"_s, u"descricao_unidade_medida"_s),
              valor(u"Área"_s, u"area"_s, u"DBEditArea"_s, 100),
              codigoReceita(f, u"Unidade Medida Área"_s, u"unidade_medida_area"_s, u"DBEditUnidadeArea"_s, u"KORVA_MAT.UNIDADE_MEDIDA"_s, u"descricao"_s, u"codigo_unidade_medida"_s, u"descricao_unidade_medida_area"_s),
              campoTexto(u"Formulação"_s, u"formulacao"_s, u"DBEditFormulacao"_s, 100),
              campoTexto(u"Concentração"_s, u"concentracao"_s, u"DBEditConcentracao"_s, 100),
              codigoReceita(f, u"Modalidade Aplicação"_s, u"codigo_forma_aplicacao"_s, u"DBEditFormaAplicacao"_s, u"korva_agr.forma_aplicacao"_s, u"descricao"_s, u"codigo_forma_aplicacao"_s, u"descricao_forma_aplicacao"_s),
              campoTexto(u"Época Aplicação"_s, u"epoca_aplicacao"_s, u"DBEditEpoca"_s, 100),
              campoTexto(u"Intervalo Segurança"_s, u"intervalo_seguranca"_s, u"DBEditIntervalo"_s, 100),
              campoTexto(u"Diagnóstico"_s, u"diagnostico"_s, u"DBEditDiagnostico"_s, 250),
              {.rotulo = u"Manejo"_s, .campo = u"manejo"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemoManejo"_s},
              {.rotulo = u"Recomendações"_s, .campo = u"recomendacao"_s, .tipo = TipoCampo::Memo, .nome = u"DBMemoRecomendacao"_s},
          },
          owner)
{
    resize(640, 560);
    // A count of applications, shown and typed as a whole number.
    if (auto* n = dynamic_cast<ui::DBCurrencyEdit*>(Controle("DBEditNumeroAplicacao"))) n->SomenteInteiros();
}

// ---- export templates ---------------------------------------------------------------

namespace {
CampoTela campoData(const QString& rotulo, const QString& campo, const QString& nome, bool mesmaLinha = false)
{
    return {.rotulo = rotulo, .campo = campo, .tipo = TipoCampo::Data, .nome = nome, .largura = 110, .mesmaLinha = mesmaLinha};
}
// The list is compared exactly, case included: ".jpg" and ".JPG" match, while ".Jpg" and ".jpeg"
// do not. The leading dot is part of each entry, so the caller has to add it to the suffix.
const QStringList extensoesEtiqueta{u".bmp"_s, u".jpg"_s, u".BMP"_s, u".JPG"_s};
} // namespace

// Besides the bound fields, this sets up the file and image buttons and the template dataset's
// hooks: new rows get their keys in AfterInsert, and BeforePost checks the image and the technical
// sheet. The hooks capture the dialog or work on its dataset, so they also run when CarregaArquivo
// posts the row by itself.
TF_Material_Detalhe_Produto_Template::TF_Material_Detalhe_Produto_Template(ProdutoFilhos& f, QWidget* owner)
    : TF_DetailGrid5(owner), Filhos(f)
{
    setObjectName(u"F_Material_Detalhe_Produto_Template"_s);
    SetCaption(u"Template de Exportação"_s);
    B_Novo->setVisible(false);
    db::DataSource* ds = &f.dsTemplate;
    const auto busca = [](const QString& tabela, const QString& coluna, const QString& chave) { return descricao(tabela, coluna, chave); };
    // Gives back a function that holds its own copy of the statement, because the search runs when
    // the user asks for it, long after this constructor has returned.
    const auto pesquisa = [](const QString& sql) { return [sql] { return PesquisaCodigo5(sql, 1, 2, 3); }; };
    Campos = std::make_unique<LinhasCampos>(Client(), ds, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_PRODUTO_TEMPLATE_EXPORTACAO"_s, .tipo = TipoCampo::Exibe, .nome = u"DBTextCodigo"_s, .largura = 90},
        campoTexto(u"Descrição Produto"_s, u"DESCRICAO_PRODUTO"_s, u"DBEditDescricaoProduto"_s, 250, Caixa::Maiusculas),
        campoTexto(u"Embalagem Primária"_s, u"EMBALAGEM_PRIMARIA"_s, u"DBEditEmbalagemPrimaria"_s, 250, Caixa::Maiusculas),
        campoTexto(u"Embalagem Secundária"_s, u"EMBALAGEM_SECUNDARIA"_s, u"DBEditEmbalagemSecundaria"_s, 250, Caixa::Maiusculas),
        campoTexto(u"Etiqueta Interna"_s, u"ETIQUETA_INTERNA"_s, u"DBEditEtiquetaInterna"_s, 250, Caixa::Maiusculas),
        campoTexto(u"Etiqueta Externa"_s, u"ETIQUETA_EXTERNA"_s, u"DBEditEtiquetaExterna"_s, 250, Caixa::Maiusculas),
        campoTexto(u"Testeira"_s, u"TESTEIRA"_s, u"DBEditTesteira"_s, 250, Caixa::Maiusculas),
        campoTexto(u"SIF/DIPOA"_s, u"SIF_DIPOA"_s, u"DBEditSifDipoa"_s, 100, Caixa::Maiusculas),
        campoTexto(u"Padrão Limpeza"_s, u"PADRAO_LIMPEZA"_s, u"DBEditPadraoLimpeza"_s, 250, Caixa::Maiusculas),
        valor(u"Quantidade Peças"_s, u"QUANTIDADE_PECAS"_s, u"DBEditQuantidadePecas"_s, 90),
        valor(u"Tara"_s, u"TARA"_s, u"DBEditTara"_s, 90, true),
        valor(u"Validade"_s, u"VALIDADE"_s, u"DBEditValidade"_s, 70, true),
        valor(u"Peso Padrão"_s, u"PESO_PADRAO"_s, u"DBEditPesoPadrao"_s, 90, true),
        campoData(u"Previsão Início Produção"_s, u"PREVISAO_INICIO_PRODUCAO"_s, u"DBDateInicioProducao"_s),
        campoData(u"Previsão Embarque"_s, u"PREVISAO_EMBARQUE"_s, u"DBDateEmbarque"_s, true),
        codigo(u"Ficha Técnica"_s, u"CODIGO_FICHA_TECNICA"_s, u"DBEditFichaTecnica"_s,
               {.busca = busca(u"KORVA_PCP.FICHA_TECNICA"_s, u"DESCRICAO"_s, u"CODIGO_FICHA_TECNICA"_s),
                .pesquisar = pesquisa(u"SELECT codigo_ficha_tecnica \"Código\", descricao \"Descrição\" FROM korva_pcp.ficha_tecnica WHERE tipo = 'P'"_s),
                .aoSair = [this](CampoCodificado& c) {
                    // With an unknown code saiCodigo throws, which stops whatever was triggered by
                    // leaving the field; the boolean result is not needed here. The name goes to
                    // DESC_FICHA_TECNICA, while the sheet's id is settled later, in BeforePost.
                    saiCodigo(c, u"KORVA_PCP.FICHA_TECNICA"_s, u"DESCRICAO"_s, u"CODIGO_FICHA_TECNICA"_s, u"DESC_FICHA_TECNICA"_s,
                              u"Ficha Técnica inválida ou não cadastrada."_s);
                }}),
        codigo(u"Etiqueta Testeira"_s, u"LAYOUT_TESTEIRA"_s, u"DBEditLayoutTesteira"_s,
               {.busca = busca(u"KORVA_VEN.LAYOUT_EXP"_s, u"DESCRICAO"_s, u"ID_LAYOUT_EXP"_s),
                .pesquisar = pesquisa(u"SELECT id_layout_exp \"Código\", descricao \"Descrição\" FROM korva_ven.layout_exp "_s),
                .aoSair = [this](CampoCodificado& c) {
                    saiCodigo(c, u"KORVA_VEN.LAYOUT_EXP"_s, u"DESCRICAO"_s, u"ID_LAYOUT_EXP"_s, u"DESCRICAO_LAYOUT_TESTEIRA"_s,
                              u"Etiqueta Testeira inválida ou não cadastrada."_s);
                }}),
        codigo(u"Etiqueta Interna"_s, u"LAYOUT_INTERNA"_s, u"DBEditLayoutInterna"_s,
               {.busca = busca(u"KORVA_VEN.LAYOUT_EXP"_s, u"DESCRICAO"_s, u"ID_LAYOUT_EXP"_s),
                .pesquisar = pesquisa(u"SELECT id_layout_exp \"Código\", descricao \"Descrição\" FROM korva_ven.layout_exp "_s),
                .aoSair = [this](CampoCodificado& c) {
                    saiCodigo(c, u"KORVA_VEN.LAYOUT_EXP"_s, u"DESCRICAO"_s, u"ID_LAYOUT_EXP"_s, u"DESCRICAO_LAYOUT_INTERNA"_s,
                              u"Etiqueta Interna inválida ou não cadastrada."_s);
                }}),
        codigo(u"Arquivo Imagem (Impressão)"_s, u"ID_IMAGEM_ETIQUETA"_s, u"DBEditImagem"_s,
               {.busca = busca(u"KORVA_VEN.IMAGEM_ETIQUETA"_s, u"DESCRICAO"_s, u"ID_IMAGEM_ETIQUETA"_s),
                .pesquisar = pesquisa(u"SELECT ID_IMAGEM_ETIQUETA \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.IMAGEM_ETIQUETA "_s),
                .aoSair = [this](CampoCodificado& c) {
                    // The button is enabled when the typed code was found and the row's own field
                    // is filled. A blank code returns false and disables it without looking at the
                    // row; an unknown code throws, so setEnabled is not reached and the button
                    // keeps its state.
                    btnVisualizarImagem->setEnabled(saiCodigo(c, u"KORVA_VEN.IMAGEM_ETIQUETA"_s, u"DESCRICAO"_s, u"ID_IMAGEM_ETIQUETA"_s,
                                                              u"DESC_IMAGEM_ETIQUETA"_s, u"Arquivo de Imagem inválido ou não cadastrado."_s) &&
                                                    !Campo(Filhos.qryTemplate, "ID_IMAGEM_ETIQUETA").IsNull());
                }}),
        {.rotulo = u"Arquivo Etiqueta"_s, .campo = u"ARQUIVO"_s, .tipo = TipoCampo::Exibe, .nome = u"DBTextArquivo"_s},
    });
    ClientLayout()->addLayout(Campos->layout());
    // Created after Campos although the image field's handler above uses it. That works because
    // the handler captures the dialog and reads the pointer when it runs, so the pointer must be
    // set before the user can leave that field.
    btnVisualizarImagem = Botao(Client(), u"btnVisualizarImagem"_s, u"Visualizar Arquivo"_s, u"localiza"_s, 130);
    // The image's search stays beside its code; viewing follows its description.
    Campos->insereApos(u"lbl_desc_DBEditImagem"_s, btnVisualizarImagem);
    // Weights with three decimals; pieces and days are counts.
    for (const char* c : {"DBEditTara", "DBEditPesoPadrao"})
        if (auto* e = dynamic_cast<ui::DBCurrencyEdit*>(Campos->controle(QString::fromLatin1(c)))) e->DisplayFormat = u",0.000"_s;
    // dynamic_cast gives null when a control is of another class, in which case the setting is
    // skipped without an error.
    for (const char* c : {"DBEditQuantidadePecas", "DBEditValidade"})
        if (auto* e = dynamic_cast<ui::DBCurrencyEdit*>(Campos->controle(QString::fromLatin1(c)))) e->SomenteInteiros();
    lblArquivo = nullptr;
    auto* linha = new QHBoxLayout;
    btnCarregarArquivo = Botao(Client(), u"btnCarregarArquivo"_s, u"Carregar Arquivo"_s, u"adiciona"_s, 130);
    btnVisualizarArquivo = Botao(Client(), u"btnVisualizarArquivo"_s, u"Visualizar Arquivo"_s, u"localiza"_s, 130);
    btnExcluirArquivo = Botao(Client(), u"btnExcluirArquivo"_s, u"Excluir Arquivo"_s, u"exclui"_s, 130);
    linha->addStretch(1);
    for (auto* b : {btnCarregarArquivo, btnVisualizarArquivo, btnExcluirArquivo}) linha->addWidget(b);
    ClientLayout()->addLayout(linha);
    ClientLayout()->addStretch(1);
    // The commands can throw, as CarregaArquivo does when it passes on a failed save, so each
    // click runs its command inside ui::guarded instead of letting the exception go straight into
    // the event handling.
    btnVisualizarImagem->OnClick = [this](QObject*) { ui::guarded([this] { VisualizaImagem(); }); };
    btnCarregarArquivo->OnClick = [this](QObject*) { ui::guarded([this] { CarregaArquivo(); }); };
    btnVisualizarArquivo->OnClick = [this](QObject*) { ui::guarded([this] { VisualizaArquivo(); }); };
    btnExcluirArquivo->OnClick = [this](QObject*) { ui::guarded([this] { ExcluiArquivo(); }); };
    resize(720, 600);

    db::Query& q = f.qryTemplate;
    q.AfterInsert = [this](db::DataSet& d) {
        // The key is drawn as soon as the row is inserted, not when it is saved. CarregaArquivo
        // depends on this: it addresses the row by this key to store the picture, even for a
        // record that is new.
        Campo(d, "ID_PRODUTO_TEMPLATE_EXPORTACAO").SetValue(qint64(ProximoSequencial(u"KORVA_VEN.SQ_PRODUTO_TEMPLATE_EXPORTACAO"_s)));
        Campo(d, "SEQUENCIAL_PRODUTO").SetValue(Filhos.Sequencial());
    };
    // Last check before the row is posted, from the dialog's save or from CarregaArquivo. Each
    // refusal shows its message and throws Abort, which stops the post. The image is checked
    // first, then the technical sheet, whose id is derived from its code.
    q.BeforePost = [](db::DataSet& d) {
        // A template may have no image, so null passes. Otherwise the image must exist and have
        // TIPO 'PR'. The image search does not filter by that type, so an image of another type
        // can be picked there and is caught here.
        if (!Campo(d, "ID_IMAGEM_ETIQUETA").IsNull() &&
            !primeiro(u" SELECT /*PRG# 1737*/ 1 \n"
                      "   FROM KORVA_VEN.IMAGEM_ETIQUETA \n"
                      "  WHERE ID_IMAGEM_ETIQUETA = :ID_IMAGEM_ETIQUETA \n"
                      "    AND TIPO = 'PR' "_s,
                      {{u"ID_IMAGEM_ETIQUETA"_s, Valor(d, "ID_IMAGEM_ETIQUETA")}})
                 .isValid()) {
            ui::Dialogs::MessageBox(u"Imagem não cadastrada ou não é do tipo produtos!"_s, u"Informação"_s, ui::MB_OK | ui::MB_ICONINFORMATION);
            throw platform::Abort();
        }
        const QString ficha = Campo(d, "CODIGO_FICHA_TECNICA").AsString().trimmed();
        // Without a code the id is cleared as well, so the row cannot keep pointing to the sheet
        // it had before.
        if (ficha.isEmpty()) {
            Campo(d, "ID_FICHA_TECNICA").Clear();
            return;
        }
        db::Query t;
        t.SQL().SetText(u"SELECT tipo, id_ficha_tecnica FROM KORVA_PCP.FICHA_TECNICA WHERE codigo_ficha_tecnica = :c"_s);
        t.ParamByName(u"c"_s).SetAsString(ficha);
        t.Open();
        if (t.IsEmpty()) {
            ui::Dialogs::MessageDlg(u"Ficha técnica inexistente !"_s, ui::MsgDlgType::Error, ui::mbOK);
            throw platform::Abort();
        }
        // The search offers sheets of type 'P', but a code typed by hand does not pass through it
        // and may name a sheet of another type, so the type is tested again here.
        if (t.Fields(0).AsString() != "P"_L1) {
            ui::Dialogs::MessageDlg(u"A ficha técnica deve ser do tipo 'Produto Acabado' !"_s, ui::MsgDlgType::Error, ui::mbOK);
            throw platform::Abort();
        }
        // The id is renewed from the code at every post, which keeps the two fields in step
        // whichever way the code was entered.
        Campo(d, "ID_FICHA_TECNICA").SetValue(t.Fields(1).Value());
    };
}

// Common leave handling for the template's coded fields. It returns true when the code was found
// and false when it is blank; for an unknown code it warns and throws Abort. destino names the
// row's field that receives the description, and the label is given the same text.
bool TF_Material_Detalhe_Produto_Template::saiCodigo(CampoCodificado& c, const QString& tabela, const QString& descricao,
                                                     const QString& chave, const QString& destino, const QString& aviso)
{
    db::Query& q = Filhos.qryTemplate;
    const QString codigo = c.Edit->text().trimmed();
    const auto poe = [&](const QString& d) {
        if (Editando(q)) Campo(q, destino.toUtf8().constData()).SetAsString(d);
        c.Descricao->SetCaption(d);
    };
    // A blank code is allowed: the old description is removed from the row and the label, and no
    // warning appears.
    if (codigo.isEmpty()) {
        poe({});
        return false;
    }
    const QString d = RetornaCampo(tabela, descricao, chave, {}, codigo).toString();
    // The look-up is judged by its description, so a record whose description is empty counts as
    // not found. The stale description is cleared and the focus sent back before the throw, since
    // nothing after it would run.
    if (d.isEmpty()) {
        ui::Dialogs::MessageDlg(aviso, ui::MsgDlgType::Warning, ui::mbOK);
        poe({});
        c.Edit->setFocus(Qt::OtherFocusReason);
        throw platform::Abort();
    }
    poe(d);
    return true;
}

// Sets the buttons from the current row, so it has to be called again after each change to these
// fields made in code. The presence of a file is judged by NOME_ARQUIVO_ETIQUETA and not by
// ARQUIVO, because the latter holds the text "<nenhum>" after a removal and is then not null.
void TF_Material_Detalhe_Produto_Template::HabilitaBotoes()
{
    db::Query& q = Filhos.qryTemplate;
    btnVisualizarImagem->setEnabled(!Campo(q, "ID_IMAGEM_ETIQUETA").IsNull());
    const bool arquivo = !Campo(q, "NOME_ARQUIVO_ETIQUETA").IsNull();
    btnVisualizarArquivo->setEnabled(arquivo);
    btnExcluirArquivo->setEnabled(arquivo);
}

void TF_Material_Detalhe_Produto_Template::FormShow()
{
    FirstTabField = Controle("DBEditDescricaoProduto");
    TF_DetailGrid5::FormShow();
    for (QWidget* w : Campos->ordem())
        if (CampoCodificado* c = Campos->codificado(w->objectName())) c->Atualiza();
    // Comes last, so the buttons reflect the row now shown and not the one from the previous
    // showing.
    HabilitaBotoes();
}

// Takes a picture from disk and stores it at once, together with the pending changes of the row,
// instead of waiting for the dialog's save. All checks on the file come before the dataset is
// touched, so a refused or cancelled choice leaves the record as it was. After success the row is
// in edit again.
void TF_Material_Detalhe_Produto_Template::CarregaArquivo()
{
    const QString arquivo = ui::Dialogs::OpenFileName(u"Arquivo Etiqueta"_s, FiltroArquivos(u"*.bmp|*.bmp|*.jpg|*.jpg"_s));
    if (arquivo.isEmpty()) return;
    const QFileInfo info(arquivo);
    // suffix() gives what follows the last dot: "caixa.v2.bmp" yields "bmp" and passes. A name
    // with no extension yields an empty suffix, leaving ".", which is not in the list.
    if (!extensoesEtiqueta.contains(u"."_s + info.suffix())) {
        ui::Dialogs::MessageDlg(u" Tipo de Arquivo inválido! "_s, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::Dialogs::MessageDlg(u"O arquivo não pôde ser lido: "_s + f.errorString(), ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    // A label picture is sized before it is read, as every stored picture is.
    QString excedido = TamanhoImagemExcedido(f.size());
    // At most one byte more than the limit is read. Should the file have grown since it was
    // measured, that extra byte is enough for the second check to refuse it, without loading the
    // rest into memory.
    const QByteArray conteudo = excedido.isEmpty() ? f.read(kBytesMaximosImagem + 1) : QByteArray();
    if (excedido.isEmpty()) excedido = TamanhoImagemExcedido(conteudo.size());
    if (!excedido.isEmpty()) {
        ui::Dialogs::MessageDlg(u"O arquivo \"%1\" não pode ser gravado: %2"_s.arg(info.fileName(), excedido), ui::MsgDlgType::Error,
                                ui::mbOK);
        return;
    }
    db::Query& q = Filhos.qryTemplate;
    MainTable = &q;
    // Content and name in one transaction.
    db::Database& base = q.database();
    // A transaction that is already open is joined, and its commit is then left to whoever started
    // it; one is started and committed here just when there was none.
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        if (!Editando(q)) q.Edit();
        Campo(q, "NOME_ARQUIVO_ETIQUETA").SetAsString(info.fileName());
        Campo(q, "ARQUIVO").SetAsString(info.fileName());
        // Posting runs the BeforePost checks, so a wrong image or sheet aborts the upload too.
        // ApplyUpdates then sends the row before the UPDATE below, which a new record needs:
        // without its row in the table there would be nothing to receive the content.
        q.Post();
        q.ApplyUpdates();
        db::Query u;
        u.SQL().SetText(u"UPDATE KORVA_VEN.PRODUTO_TEMPLATE_EXPORTACAO SET ARQUIVO_ETIQUETA = :ARQUIVO\n"
                         "WHERE ID_PRODUTO_TEMPLATE_EXPORTACAO = :ID_PRODUTO_TEMPLATE_EXPORTACAO"_s);
        // The parameter is declared a blob before it gets its value, so the bytes are bound as
        // binary content and not as text.
        u.ParamByName(u"ARQUIVO"_s).SetDataType(db::FieldType::Blob);
        u.ParamByName(u"ARQUIVO"_s).SetValue(conteudo);
        u.ParamByName(u"ID_PRODUTO_TEMPLATE_EXPORTACAO"_s).SetValue(Valor(q, "ID_PRODUTO_TEMPLATE_EXPORTACAO"));
        u.ExecSQL();
        if (propria) base.Commit();
        // The dataset's pending changes are dropped after the database has accepted them. Done
        // before the commit, a failure there would leave the dataset believing that its changes
        // were stored.
        q.CommitUpdates();
    } catch (...) {
        if (base.InTransaction()) base.Rollback();
        // Altera is tried as part of the recovery, and an error of its own is swallowed so that it
        // cannot replace the first one. The bare throw below then passes on the original
        // exception, the one that explains why the upload failed.
        try {
            Altera();
        } catch (...) {
        }
        throw;
    }
    // Post ended the edit, yet the dialog is still open, so the row is put back into edit for the
    // user to go on.
    q.Edit();
    HabilitaBotoes();
}

// Shows the picture stored in the table, found by the row's key, and not anything held in the
// dataset. When the record or its content is missing, the query is empty and nothing happens.
void TF_Material_Detalhe_Produto_Template::VisualizaArquivo()
{
    db::Query t;
    t.SQL().SetText(u"SELECT NOME_ARQUIVO_ETIQUETA, ARQUIVO_ETIQUETA FROM KORVA_VEN.PRODUTO_TEMPLATE_EXPORTACAO\n"
                     " WHERE ID_PRODUTO_TEMPLATE_EXPORTACAO = :id AND ARQUIVO_ETIQUETA IS NOT NULL"_s);
    t.ParamByName(u"id"_s).SetValue(Valor(Filhos.qryTemplate, "ID_PRODUTO_TEMPLATE_EXPORTACAO"));
    t.Open();
    if (t.IsEmpty()) return;
    platform::docs::Documentos d;
    d.Extensoes = {u".bmp"_s, u".jpg"_s, u".jpeg"_s};
    // The stored name only gives the copy its extension; the service names and places it.
    const QString copia = d.Grava(t.Fields(1).AsBytes(), t.Fields(0).AsString());
    d.Abre(copia);
    QFile::remove(copia);
}

// Unlike VisualizaArquivo, this shows a picture from the shared image table, chosen by the image
// code now in the row. The code may still be unsaved, as it is read from the dataset. An image
// without JPG content gives no row, and the method ends quietly.
void TF_Material_Detalhe_Produto_Template::VisualizaImagem()
{
    db::Query t;
    t.SQL().SetText(u"SELECT DESCRICAO_ARQUIVO_IMAGEM_JPG, ARQUIVO_IMAGEM_JPG FROM KORVA_VEN.IMAGEM_ETIQUETA\n"
                     " WHERE ID_IMAGEM_ETIQUETA = :id AND ARQUIVO_IMAGEM_JPG IS NOT NULL"_s);
    t.ParamByName(u"id"_s).SetValue(Valor(Filhos.qryTemplate, "ID_IMAGEM_ETIQUETA"));
    t.Open();
    if (t.IsEmpty()) return;
    platform::docs::Documentos d;
    d.Extensoes = {u".bmp"_s, u".jpg"_s, u".jpeg"_s};
    const QString copia = d.Grava(t.Fields(1).AsBytes(), t.Fields(0).AsString());
    d.Abre(copia);
    QFile::remove(copia);
}

// Clears the file name in the row and puts "<nenhum>" in the displayed field. Nothing is posted
// here, so the change waits for the record to be saved.
void TF_Material_Detalhe_Produto_Template::ExcluiArquivo()
{
    // The button's state doubles as the test for a file to remove, so a call made in another way
    // than by the click does nothing when there is none.
    if (!btnExcluirArquivo->isEnabled()) return;
    db::Query& q = Filhos.qryTemplate;
    if (!Editando(q)) q.Edit();
    Campo(q, "NOME_ARQUIVO_ETIQUETA").Clear();
    Campo(q, "ARQUIVO").SetAsString(u"<nenhum>"_s);
    // Reads the name that was just cleared, which turns off both viewing and removing the file;
    // the image button depends on another field and is unaffected.
    HabilitaBotoes();
}

} // namespace korva::materials
