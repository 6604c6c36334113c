/*
 * Runs the child lists of the sales product form: it gives their queries SQL, builds their grids
 * and buttons, and enforces the rules under which a child row may be added, changed or removed.
 * The queries belong to the product form and are only referenced here, so this object has to go
 * before they do. The constructor sets statements, dialogs and event handlers first; the Monta
 * methods then build the pages on them, and AoMostrar needs those pages to exist. A typical
 * insertion saves the product, fills keys in AfterInsert, checks in BeforePost and sends the
 * cached row to the database in a transaction. Compositions and similar products exclude one
 * another, and VerificaGrupoProduto keeps the buttons in step with that.
 */
#include "materials/ProdutoFilhos.h"

#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "materials/MaterialDetalhe.h"
#include "materials/ProdutoDetalhe.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Exceptions.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace korva::materials {

using namespace framework;
using db::DataSetState;

namespace {

// Returns the first column of the first row, or an invalid QVariant when there is no row. Callers
// that select a literal 1 therefore use isValid() as an existence test, and those that select a
// key use it as "found". Further columns in the SELECT are ignored.
QVariant primeiro(const QString& sql, const QList<QPair<QString, QVariant>>& valores = {})
{
    db::Query q;
    q.SQL().SetText(sql);
    for (const auto& [nome, v] : valores) q.ParamByName(nome).SetValue(v);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

// Runs one statement that returns nothing, through a query of its own, so it touches none of the
// form's open lists. It starts no transaction: a caller that needs one wraps the call in
// ExecutaEmTransacao.
void executa(const QString& sql, const QList<QPair<QString, QVariant>>& valores)
{
    db::Query q;
    q.SQL().SetText(sql);
    for (const auto& [nome, v] : valores) q.ParamByName(nome).SetValue(v);
    q.ExecSQL();
}

// Never returns: the message is shown and Abort is thrown. The BeforePost rules rely on this,
// since they go on after a failed test as if it had passed, and the exception is what stops the
// post.
void erro(const QString& texto)
{
    ui::Dialogs::MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK);
    throw platform::Abort();
}

// Sets display formats each time the query opens. It takes over the query's single AfterOpen
// handler, so a second call, or another AfterOpen set later, would replace the formats.
void formatos(db::Query& q, std::initializer_list<std::pair<const char*, const char*>> f)
{
    // The list is copied into a vector because an initializer_list's storage ends with the call
    // while the handler lives on. Only the pointers are copied, so the names and formats passed in
    // must be string literals. A column the query doesn't have is skipped.
    q.AfterOpen = [f = std::vector<std::pair<const char*, const char*>>(f)](db::DataSet& d) {
        for (const auto& [campo, formato] : f)
            if (db::Field* c = d.FindField(QString::fromLatin1(campo))) c->DisplayFormat = QString::fromLatin1(formato);
    };
}

// The pop-up menu of a grid whose buttons are its own: each entry (and its
// shortcut while the grid has the focus) clicks its button when enabled.
void menu(ui::DBGrid* g, const QString& nome, std::initializer_list<std::tuple<QString, QString, ui::SpeedButton*>> itens)
{
    auto* m = new ui::PopupMenu(g);
    m->setObjectName(u"PopupMenu"_s + nome);
    for (const auto& [caption, atalho, botao] : itens) {
        // The item's object name is the caption without its accelerator mark plus the grid's
        // suffix: "&Adiciona" with "Similar" becomes "AdicionaSimilar".
        ui::MenuItem* i = m->AddItem(QString(caption).remove(u'&') + nome, caption, atalho, g);
        // Going through the button keeps one place for the rule: when VerificaGrupoProduto
        // disables a button, the menu entry and its shortcut stop working too. The button is
        // captured by value, as the loop variable is gone when the entry is clicked.
        i->OnClick = [b = botao](QObject*) {
            if (b->isEnabled()) b->Click();
        };
    }
    // Without the custom policy Qt doesn't emit customContextMenuRequested, and the menu would
    // open only through its shortcuts.
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is mapped from the viewport, not the grid, because a scroll area reports the
    // point in viewport coordinates.
    QObject::connect(g, &QWidget::customContextMenuRequested, m, [g, m](const QPoint& p) { m->popup(g->viewport()->mapToGlobal(p)); });
}

} // namespace

// The references bind to queries owned by the product form, and the data sources connect them to
// the grids built later. The body then works in a fixed order: SQL and update objects, the
// dialogs, and last the event handlers.
ProdutoFilhos::ProdutoFilhos(TF_Material_Detalhe_Produto& produto)
    : QObject(&produto), Produto(produto), Q_Composicao(produto.Q_Composicao),
      Q_ComposicaoRastreabilidade(produto.Q_ComposicaoRastreabilidade), Q_Grupo_Produto(produto.Q_Grupo_Produto),
      Q_Similar_Pallet(produto.Q_Similar_Pallet), Q_Descricao(produto.Q_Descricao), Q_Composicao_Certificado(produto.Q_Composicao_Certificado),
      Q_Tabela_Nutricional(produto.Q_Tabela_Nutricional), Q_Receituario(produto.Q_Receituario), qryTemplate(produto.qryTemplate),
      DS_Composicao(&Q_Composicao), DS_ComposicaoRastreabilidade(&Q_ComposicaoRastreabilidade), DS_Grupo_Produto(&Q_Grupo_Produto),
      DS_Similar_Pallet(&Q_Similar_Pallet), DS_Descricao(&Q_Descricao), DS_Composicao_Certificado(&Q_Composicao_Certificado),
      DS_Tabela_Nutricional(&Q_Tabela_Nutricional), DS_Receituario(&Q_Receituario), dsTemplate(&qryTemplate)
{
    // With cached updates a Post or Delete changes only the list in memory; the row reaches the
    // database when the updates are applied, through the statements of the update object. That is
    // what lets the rules run on a row first and the write happen in a transaction afterwards.
    const auto cache = [](db::Query& q, db::UpdateSQL& u, const char* nome) {
        u.Name = QString::fromLatin1(nome);
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&u);
    };
    // Compositions (rows whose child or warehouse is gone are not listed).
    Q_Composicao.SQL().SetText(u"SELECT /*PRG# 1737*/ C.*, P.CODIGO_PRODUTO, P.DESCRICAO, A.NOME\n"
                                "  FROM KORVA_VEN.COMPOSICAO C\n"
                                "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_FILHO\n"
                                "  JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = C.CODIGO_ALMOXARIFADO\n"
                                " WHERE C.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
                                " ORDER BY C.SEQUENCIAL_COMPOSICAO"_s);
    // Only the table's own columns are written. CODIGO_PRODUTO, DESCRICAO and NOME come from the
    // joins and are there for display, although BeforePost reads the typed CODIGO_PRODUTO to find
    // the child's key.
    Upd_Composicao.InsertSQL().SetText(u"INSERT /*PRG# 1737*/ INTO KORVA_VEN.COMPOSICAO\n"
                                        "  (SEQUENCIAL_COMPOSICAO, CODIGO_ALMOXARIFADO, SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO, QUANTIDADE,\n"
                                        "   BAIXA_ESTOQUE, BONIFICADO, PERCENTUAL_FINANCEIRO, PERCENTUAL_PESO)\n"
                                        "VALUES (:SEQUENCIAL_COMPOSICAO, :CODIGO_ALMOXARIFADO, :SEQUENCIAL_PRODUTO, :SEQUENCIAL_PRODUTO_FILHO,\n"
                                        "   :QUANTIDADE, :BAIXA_ESTOQUE, :BONIFICADO, :PERCENTUAL_FINANCEIRO, :PERCENTUAL_PESO)"_s);
    // The row is found by the OLD_ value of the key, which is the value it had when it was read.
    // SEQUENCIAL_PRODUTO is left out, so an edit can't move a composition to another product.
    Upd_Composicao.ModifySQL().SetText(u"UPDATE /*PRG# 1737*/ KORVA_VEN.COMPOSICAO SET CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO,\n"
                                        "  SEQUENCIAL_PRODUTO_FILHO = :SEQUENCIAL_PRODUTO_FILHO, QUANTIDADE = :QUANTIDADE,\n"
                                        "  BAIXA_ESTOQUE = :BAIXA_ESTOQUE, BONIFICADO = :BONIFICADO, PERCENTUAL_FINANCEIRO = :PERCENTUAL_FINANCEIRO,\n"
                                        "  PERCENTUAL_PESO = :PERCENTUAL_PESO\n"
                                        " WHERE SEQUENCIAL_COMPOSICAO = :OLD_SEQUENCIAL_COMPOSICAO"_s);
    Upd_Composicao.DeleteSQL().SetText(
        u"DELETE /*PRG# 1737*/ FROM KORVA_VEN.COMPOSICAO WHERE SEQUENCIAL_COMPOSICAO = :OLD_SEQUENCIAL_COMPOSICAO"_s);
    cache(Q_Composicao, Upd_Composicao, "Upd_Composicao");
    // The formats affect display only; the 100 % check in BeforePost works on the unformatted
    // values.
    formatos(Q_Composicao, {{"QUANTIDADE", "##,###,##0.00"}, {"PERCENTUAL_FINANCEIRO", "##0.00"}, {"PERCENTUAL_PESO", "##0.00"}});

    // The joined code and description aren't filled when a row is appended, which is why
    // AdicionaRastreabilidade reopens this query after saving.
    Q_ComposicaoRastreabilidade.SQL().SetText(u"SELECT /*PRG# 1737*/ p.codigo_produto, p.descricao, cr.*\n"
                                               "  FROM korva_ven.composicao_rastreabilidade cr\n"
                                               "  JOIN korva_ven.produto p ON p.sequencial_produto = cr.sequencial_produto_filho\n"
                                               " WHERE cr.sequencial_produto = :sequencial_produto\n"
                                               " ORDER BY cr.id_composicao_rastreabilidade"_s);
    // Only insert and delete statements exist for this list, so its rows are added or removed and
    // an edit of a stored one has no statement to carry it.
    Upd_ComposicaoRastreabilidade.InsertSQL().SetText(
        u"INSERT /*PRG# 1737*/ INTO KORVA_VEN.COMPOSICAO_RASTREABILIDADE (ID_COMPOSICAO_RASTREABILIDADE, SEQUENCIAL_PRODUTO,\n"
        "  SEQUENCIAL_PRODUTO_FILHO) VALUES (:ID_COMPOSICAO_RASTREABILIDADE, :SEQUENCIAL_PRODUTO, :SEQUENCIAL_PRODUTO_FILHO)"_s);
    Upd_ComposicaoRastreabilidade.DeleteSQL().SetText(
        u"DELETE /*PRG# 1737*/ FROM KORVA_VEN.COMPOSICAO_RASTREABILIDADE\n"
        " WHERE ID_COMPOSICAO_RASTREABILIDADE = :OLD_ID_COMPOSICAO_RASTREABILIDADE"_s);
    cache(Q_ComposicaoRastreabilidade, Upd_ComposicaoRastreabilidade, "Upd_ComposicaoRastreabilidade");

    // Similar products: added and removed, never changed.
    Q_Grupo_Produto.SQL().SetText(u"SELECT /*PRG# 1737*/ gp.*, pr.codigo_produto, pr.descricao descricao_produto\n"
                                   "  FROM korva_ven.grupo_produto gp\n"
                                   "  LEFT JOIN korva_ven.produto pr ON pr.sequencial_produto = gp.produto_substituido\n"
                                   " WHERE gp.sequencial_produto = :sequencial_produto\n"
                                   " ORDER BY gp.id_grupo_produto"_s);
    // The description and code shown in the grid are not stored; only the key of the substitute
    // product is. BeforePost turns a typed code into that key.
    Upd_Grupo_Produto.InsertSQL().SetText(u"INSERT /*PRG# 1737*/ INTO KORVA_VEN.GRUPO_PRODUTO (ID_GRUPO_PRODUTO, SEQUENCIAL_PRODUTO,\n"
                                           "  PRODUTO_SUBSTITUIDO) VALUES (:ID_GRUPO_PRODUTO, :SEQUENCIAL_PRODUTO, :PRODUTO_SUBSTITUIDO)"_s);
    Upd_Grupo_Produto.DeleteSQL().SetText(
        u"DELETE /*PRG# 1737*/ FROM KORVA_VEN.GRUPO_PRODUTO WHERE ID_GRUPO_PRODUTO = :OLD_ID_GRUPO_PRODUTO"_s);
    cache(Q_Grupo_Produto, Upd_Grupo_Produto, "Upd_Grupo_Produto");

    // This list gets no update object and no cached updates. It is for reading only:
    // AdicionaSimilarPallet and ExcluiSimilarPallet write with direct statements and then reopen
    // it.
    Q_Similar_Pallet.SQL().SetText(u"SELECT /*PRG# 1737*/ s.id_produto_similar_pallet, s.sequencial_produto, s.sequencial_produto_filho,\n"
                                    "       p.descricao produto_filho, p.codigo_produto codigo_produto_filho\n"
                                    "  FROM korva_ven.produto_similar_pallet s\n"
                                    "  JOIN korva_ven.produto p ON p.sequencial_produto = s.sequencial_produto_filho\n"
                                    " WHERE s.sequencial_produto = :sequencial_produto\n"
                                    " ORDER BY s.id_produto_similar_pallet"_s);

    // Descriptions per language: the texts are written by the dialog's own statement.
    Q_Descricao.SQL().SetText(u"SELECT /*PRG# 1737*/ P.ID_PRODUTO_PCP, P.ID_IDIOMA, P.SEQUENCIAL_PRODUTO,\n"
                               "       CASE WHEN I.UNICODE = 0 THEN SUBSTR(P.DESCRICAO, 1, 255) ELSE '(UNICODE)' END DESCRICAO,\n"
                               "       CASE WHEN I.UNICODE = 0 THEN SUBSTR(P.DESCRICAO_MINISTERIO, 1, 255) ELSE '(UNICODE)' END DESCRICAO_MINISTERIO,\n"
                               "       I.DESCRICAO IDIOMA\n"
                               "  FROM KORVA_VEN.PRODUTO_PCP P\n"
                               "  JOIN KORVA_PCP.IDIOMA I ON I.ID_IDIOMA = P.ID_IDIOMA\n"
                               " WHERE P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
                               " ORDER BY P.ID_PRODUTO_PCP"_s);
    // The insert fills both text columns with the marker '(UNICODE)', the same text the SELECT
    // shows for languages flagged as Unicode. Until the dialog's statement has run, a new row
    // holds the marker and not a description.
    Upd_Descricao.InsertSQL().SetText(u"INSERT /*PRG# 1737*/ INTO KORVA_VEN.PRODUTO_PCP (ID_PRODUTO_PCP, ID_IDIOMA, SEQUENCIAL_PRODUTO,\n"
                                       "  DESCRICAO, DESCRICAO_MINISTERIO)\n"
                                       "VALUES (:ID_PRODUTO_PCP, :ID_IDIOMA, :SEQUENCIAL_PRODUTO, '(UNICODE)', '(UNICODE)')"_s);
    // Leaves both texts alone on purpose: the list may hold the marker or a text cut at 255
    // characters, and writing that back would destroy the stored description.
    Upd_Descricao.ModifySQL().SetText(u"UPDATE /*PRG# 1737*/ KORVA_VEN.PRODUTO_PCP SET ID_IDIOMA = :ID_IDIOMA,\n"
                                       "  SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO WHERE ID_PRODUTO_PCP = :OLD_ID_PRODUTO_PCP"_s);
    Upd_Descricao.DeleteSQL().SetText(
        u"DELETE /*PRG# 1737*/ FROM KORVA_VEN.PRODUTO_PCP WHERE ID_PRODUTO_PCP = :OLD_ID_PRODUTO_PCP"_s);
    cache(Q_Descricao, Upd_Descricao, "Upd_Descricao");

    // Certificate composition and nutrition table.
    Q_Composicao_Certificado.SQL().SetText(
        u"SELECT /*PRG# 1737*/ ID_COMPOSICAO_CERTIFICADO, SEQUENCIAL_PRODUTO, DESCRICAO, QUANTIDADE, PERCENTUAL\n"
        "  FROM KORVA_VEN.COMPOSICAO_CERTIFICADO WHERE sequencial_produto = :sequencial_produto ORDER BY ID_COMPOSICAO_CERTIFICADO"_s);
    Upd_Composicao_Certificado.InsertSQL().SetText(
        u"INSERT /*PRG# 1737*/ INTO KORVA_VEN.COMPOSICAO_CERTIFICADO (ID_COMPOSICAO_CERTIFICADO, SEQUENCIAL_PRODUTO, DESCRICAO,\n"
        "  QUANTIDADE, PERCENTUAL) VALUES (:ID_COMPOSICAO_CERTIFICADO, :SEQUENCIAL_PRODUTO, :DESCRICAO, :QUANTIDADE, :PERCENTUAL)"_s);
    Upd_Composicao_Certificado.ModifySQL().SetText(
        u"UPDATE /*PRG# 1737*/ KORVA_VEN.COMPOSICAO_CERTIFICADO SET DESCRICAO = :DESCRICAO, QUANTIDADE = :QUANTIDADE,\n"
        "  PERCENTUAL = :PERCENTUAL WHERE ID_COMPOSICAO_CERTIFICADO = :OLD_ID_COMPOSICAO_CERTIFICADO"_s);
    Upd_Composicao_Certificado.DeleteSQL().SetText(
        u"DELETE /*PRG# 1737*/ FROM KORVA_VEN.COMPOSICAO_CERTIFICADO WHERE ID_COMPOSICAO_CERTIFICADO = :OLD_ID_COMPOSICAO_CERTIFICADO"_s);
    cache(Q_Composicao_Certificado, Upd_Composicao_Certificado, "Upd_Composicao_Certificado");
    // TARA-like fields elsewhere use three places; quantity and percentage here show two, the
    // precision to which the 100 % rule rounds.
    formatos(Q_Composicao_Certificado, {{"QUANTIDADE", "##,###,##0.00"}, {"PERCENTUAL", "##0.00"}});

    // Ordered by CODIGO first, so the rows follow the numbering given in AfterInsert; the key
    // settles the order of rows that share a code.
    Q_Tabela_Nutricional.SQL().SetText(
        u"SELECT /*PRG# 1737*/ ID_TABELA_NUTRICIONAL, SEQUENCIAL_PRODUTO, CODIGO, DESCRICAO, QUANTIDADE, PERCENTUAL_DIARIO\n"
        "  FROM KORVA_VEN.TABELA_NUTRICIONAL WHERE sequencial_produto = :sequencial_produto ORDER BY CODIGO, ID_TABELA_NUTRICIONAL"_s);
    Upd_Tabela_Nutricional.InsertSQL().SetText(
        u"INSERT /*PRG# 1737*/ INTO KORVA_VEN.TABELA_NUTRICIONAL (ID_TABELA_NUTRICIONAL, SEQUENCIAL_PRODUTO, CODIGO, DESCRICAO,\n"
        "  QUANTIDADE, PERCENTUAL_DIARIO)\n"
        "VALUES (:ID_TABELA_NUTRICIONAL, :SEQUENCIAL_PRODUTO, :CODIGO, :DESCRICAO, :QUANTIDADE, :PERCENTUAL_DIARIO)"_s);
    Upd_Tabela_Nutricional.ModifySQL().SetText(
        u"UPDATE /*PRG# 1737*/ KORVA_VEN.TABELA_NUTRICIONAL SET ID_TABELA_NUTRICIONAL = :ID_TABELA_NUTRICIONAL,\n"
        "  SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, CODIGO = :CODIGO, DESCRICAO = :DESCRICAO, QUANTIDADE = :QUANTIDADE,\n"
        "  PERCENTUAL_DIARIO = :PERCENTUAL_DIARIO WHERE ID_TABELA_NUTRICIONAL = :OLD_ID_TABELA_NUTRICIONAL"_s);
    Upd_Tabela_Nutricional.DeleteSQL().SetText(
        u"DELETE /*PRG# 1737*/ FROM KORVA_VEN.TABELA_NUTRICIONAL WHERE ID_TABELA_NUTRICIONAL = :OLD_ID_TABELA_NUTRICIONAL"_s);
    cache(Q_Tabela_Nutricional, Upd_Tabela_Nutricional, "Upd_Tabela_Nutricional");

    // Export templates (the label file's content is written by the dialog's load only).
    qryTemplate.SQL().SetText(u"SELECT /*PRG# 1737*/ PL.ID_PRODUTO_TEMPLATE_EXPORTACAO, PL.SEQUENCIAL_PRODUTO, PL.DESCRICAO_PRODUTO,\n"
                               "       PL.EMBALAGEM_PRIMARIA, PL.EMBALAGEM_SECUNDARIA, PL.ETIQUETA_INTERNA, PL.ETIQUETA_EXTERNA, PL.TESTEIRA,\n"
                               "       PL.SIF_DIPOA, PL.QUANTIDADE_PECAS, PL.TARA, PL.VALIDADE, PL.PADRAO_LIMPEZA, PL.PREVISAO_INICIO_PRODUCAO,\n"
                               "       PL.ID_FICHA_TECNICA, PL.LAYOUT_TESTEIRA, PL.LAYOUT_INTERNA, PL.PESO_PADRAO, PL.PREVISAO_EMBARQUE,\n"
                               "       PL.ID_IMAGEM_ETIQUETA, PL.NOME_ARQUIVO_ETIQUETA,\n"
                               "       PR.CODIGO_PRODUTO, PR.DESCRICAO DESC_PRODUTO, FT.CODIGO_FICHA_TECNICA, FT.DESCRICAO DESC_FICHA_TECNICA,\n"
                               "       NVL(PL.NOME_ARQUIVO_ETIQUETA, '<nenhum>') ARQUIVO, IE.DESCRICAO DESC_IMAGEM_ETIQUETA,\n"
                               "       LT.DESCRICAO DESCRICAO_LAYOUT_TESTEIRA, LI.DESCRICAO DESCRICAO_LAYOUT_INTERNA\n"
                               "  FROM KORVA_VEN.PRODUTO_TEMPLATE_EXPORTACAO PL\n"
                               "  JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = PL.SEQUENCIAL_PRODUTO\n"
                               "  LEFT JOIN KORVA_PCP.FICHA_TECNICA FT ON FT.ID_FICHA_TECNICA = PL.ID_FICHA_TECNICA\n"
                               "  LEFT JOIN KORVA_VEN.LAYOUT_EXP LT ON LT.ID_LAYOUT_EXP = PL.LAYOUT_TESTEIRA\n"
                               "  LEFT JOIN KORVA_VEN.LAYOUT_EXP LI ON LI.ID_LAYOUT_EXP = PL.LAYOUT_INTERNA\n"
                               "  LEFT JOIN KORVA_VEN.IMAGEM_ETIQUETA IE ON IE.ID_IMAGEM_ETIQUETA = PL.ID_IMAGEM_ETIQUETA\n"
                               " WHERE PL.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
                               " ORDER BY PL.ID_PRODUTO_TEMPLATE_EXPORTACAO"_s);
    // One text lists the editable columns, and the insert's column list, its parameters and the
    // update's assignments are all derived from it. A new column added here reaches the three
    // together, but it must also be in the SELECT above, since the parameters take their values
    // from the query's fields.
    const QString colunasTemplate = u"DESCRICAO_PRODUTO, EMBALAGEM_PRIMARIA, EMBALAGEM_SECUNDARIA, ETIQUETA_INTERNA, ETIQUETA_EXTERNA,\n"
                                     "  TESTEIRA, SIF_DIPOA, QUANTIDADE_PECAS, TARA, VALIDADE, PADRAO_LIMPEZA, PREVISAO_INICIO_PRODUCAO,\n"
                                     "  ID_FICHA_TECNICA, LAYOUT_TESTEIRA, LAYOUT_INTERNA, PESO_PADRAO, PREVISAO_EMBARQUE, ID_IMAGEM_ETIQUETA,\n"
                                     "  NOME_ARQUIVO_ETIQUETA"_s;
    QString valoresTemplate = colunasTemplate;
    // Line breaks are turned into single blanks so that splitting on comma and blank works across
    // lines: "ETIQUETA_EXTERNA,\n  TESTEIRA" becomes "ETIQUETA_EXTERNA, TESTEIRA". Otherwise the
    // two would stay one name.
    valoresTemplate.replace(u"\n  "_s, u" "_s);
    QStringList nomes = valoresTemplate.split(u", "_s);
    QStringList sets;
    // The loop takes each name by reference because the trimmed names are used again for the
    // insert's parameters.
    for (QString& n : nomes) {
        n = n.trimmed();
        // TARA, for example, yields "TARA = :TARA".
        sets << n + u" = :"_s + n;
    }
    updTemplate.Name = u"updTemplate"_s;
    // The colon before the first parameter comes from the literal and the others from the join,
    // giving ":DESCRICAO_PRODUTO, :EMBALAGEM_PRIMARIA, ...". Columns and values stay in the same
    // order because both come from colunasTemplate.
    updTemplate.InsertSQL().SetText(u"INSERT /*PRG# 1737*/ INTO KORVA_VEN.PRODUTO_TEMPLATE_EXPORTACAO (ID_PRODUTO_TEMPLATE_EXPORTACAO,\n"
                                     "  SEQUENCIAL_PRODUTO, "_s + colunasTemplate + u")\nVALUES (:ID_PRODUTO_TEMPLATE_EXPORTACAO, :SEQUENCIAL_PRODUTO, :"_s +
                                     nomes.join(u", :"_s) + u")"_s);
    // Emptying the label file's name empties its content too.
    updTemplate.ModifySQL().SetText(u"UPDATE /*PRG# 1737*/ KORVA_VEN.PRODUTO_TEMPLATE_EXPORTACAO SET\n"
                                     "  ID_PRODUTO_TEMPLATE_EXPORTACAO = :ID_PRODUTO_TEMPLATE_EXPORTACAO, SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO,\n  "_s +
                                     sets.join(u", "_s) +
                                     u",\n  ARQUIVO_ETIQUETA = CASE WHEN CAST(:NOME_ARQUIVO_ETIQUETA AS varchar) IS NULL THEN NULL ELSE ARQUIVO_ETIQUETA END\n"
                                     " WHERE ID_PRODUTO_TEMPLATE_EXPORTACAO = :OLD_ID_PRODUTO_TEMPLATE_EXPORTACAO"_s);
    updTemplate.DeleteSQL().SetText(u"DELETE /*PRG# 1737*/ FROM KORVA_VEN.PRODUTO_TEMPLATE_EXPORTACAO\n"
                                     " WHERE ID_PRODUTO_TEMPLATE_EXPORTACAO = :OLD_ID_PRODUTO_TEMPLATE_EXPORTACAO"_s);
    // As in the other editable lists, a post is held in memory until the updates are applied.
    qryTemplate.SetCachedUpdates(true);
    qryTemplate.SetUpdateObject(&updTemplate);
    formatos(qryTemplate, {{"TARA", ",0.000"}, {"PESO_PADRAO", ",0.000"}});

    // Agronomic recipes (a recipe lacking any register it names is not listed).
    Q_Receituario.SQL().SetText(u"SELECT /*PRG# 1737*/ R.id_receituario, R.sequencial_produto, C.codigo_cultura, C.descricao descricao_cultura,\n"
                                 "       PR.codigo_praga, PR.nome_vulgar descricao_praga, FA.codigo_forma_aplicacao,\n"
                                 "       FA.descricao descricao_forma_aplicacao, R.dose, R.codigo_unidade_medida, U.descricao descricao_unidade_medida,\n"
                                 "       R.unidade_medida_area, UA.descricao descricao_unidade_medida_area, R.area,\n"
                                 "       to_char(R.dose, '99990D000') || ' ' || R.codigo_unidade_medida || '/' || R.unidade_medida_area dosagem_aplicacao,\n"
                                 "       R.diagnostico, R.formulacao, R.concentracao, R.modalidade_aplicacao, R.intervalo_seguranca, R.manejo,\n"
                                 "       R.recomendacao, R.epoca_aplicacao, R.numero_aplicacao\n"
                                 "  FROM KORVA_AGR.RECEITUARIO R\n"
                                 "  JOIN KORVA_AGR.CULTURA C ON C.id_cultura = R.id_cultura\n"
                                 "  JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.codigo_unidade_medida = R.codigo_unidade_medida\n"
                                 "  JOIN KORVA_MAT.UNIDADE_MEDIDA UA ON UA.codigo_unidade_medida = R.unidade_medida_area\n"
                                 "  JOIN korva_agr.praga PR ON PR.id_praga = R.id_praga\n"
                                 "  JOIN korva_agr.forma_aplicacao FA ON FA.id_forma_aplicacao = R.id_forma_aplicacao\n"
                                 " WHERE R.Sequencial_Produto = :id_produto\n"
                                 " ORDER BY R.id_receituario"_s);
    // Builds the dosage text from the parameters in the same form the SELECT uses. A dose of 1.5
    // with units L and HA gives "1.500 L/HA" after leading blanks, with the decimal mark of the
    // database's locale. The casts give the parameters a definite type inside the expression.
    const QString dosagem = u"to_char(CAST(:dose AS numeric), '99990D000') || ' ' || CAST(:codigo_unidade_medida AS varchar) || '/' ||"
                             " CAST(:unidade_medida_area AS varchar)"_s;
    // The form works with codes while the table stores ids, so this subselect and the next two
    // translate them at write time. A code that isn't registered would give a null id; the
    // BeforePost of regrasReceituario refuses such a row before it gets here.
    const QString cultura = u"(SELECT id_cultura FROM korva_agr.cultura WHERE codigo_cultura = :codigo_cultura)"_s;
    const QString praga = u"(SELECT id_praga FROM korva_agr.praga WHERE codigo_praga = :codigo_praga)"_s;
    const QString forma = u"(SELECT id_forma_aplicacao FROM korva_agr.forma_aplicacao WHERE codigo_forma_aplicacao = :codigo_forma_aplicacao)"_s;
    // An empty area is stored as 0. The key and the product are filled in AfterInsert, so both are
    // known by the time this runs.
    UPD_RECEITUARIO.InsertSQL().SetText(
        u"INSERT /*PRG# 1737*/ INTO KORVA_AGR.RECEITUARIO (id_receituario, sequencial_produto, id_cultura, id_praga, id_forma_aplicacao,\n"
        "  dose, codigo_unidade_medida, unidade_medida_area, area, dosagem_aplicacao, diagnostico, formulacao, concentracao,\n"
        "  modalidade_aplicacao, intervalo_seguranca, manejo, recomendacao, epoca_aplicacao, numero_aplicacao)\n"
        "VALUES (:id_receituario, :sequencial_produto, "_s + cultura + u", "_s + praga + u", "_s + forma + u",\n"
        "  :dose, :codigo_unidade_medida, :unidade_medida_area, COALESCE(CAST(:area AS numeric), 0), "_s + dosagem + u",\n"
        "  :diagnostico, :formulacao, :concentracao, :modalidade_aplicacao, :intervalo_seguranca, :manejo, :recomendacao,\n"
        "  :epoca_aplicacao, :numero_aplicacao)"_s);
    // The product isn't among the assignments, so an edited recipe stays with the product it was
    // made for. The code lookups and the dosage text are repeated here because an edit may change
    // what they depend on.
    UPD_RECEITUARIO.ModifySQL().SetText(
        u"UPDATE /*PRG# 1737*/ KORVA_AGR.RECEITUARIO SET id_cultura = "_s + cultura + u", id_praga = "_s + praga +
        u", id_forma_aplicacao = "_s + forma + u",\n"
        "  dose = :dose, codigo_unidade_medida = :codigo_unidade_medida, unidade_medida_area = :unidade_medida_area,\n"
        "  area = COALESCE(CAST(:area AS numeric), 0), dosagem_aplicacao = "_s + dosagem + u",\n"
        "  diagnostico = :diagnostico, formulacao = :formulacao, concentracao = :concentracao,\n"
        "  modalidade_aplicacao = :modalidade_aplicacao, intervalo_seguranca = :intervalo_seguranca, manejo = :manejo,\n"
        "  recomendacao = :recomendacao, epoca_aplicacao = :epoca_aplicacao, numero_aplicacao = :numero_aplicacao\n"
        " WHERE id_receituario = :OLD_id_receituario"_s);
    UPD_RECEITUARIO.DeleteSQL().SetText(u"DELETE /*PRG# 1737*/ FROM KORVA_AGR.RECEITUARIO WHERE id_receituario = :OLD_id_receituario"_s);
    cache(Q_Receituario, UPD_RECEITUARIO, "UPD_RECEITUARIO");
    // The names are in lower case like the columns of the recipe query, as elsewhere in the recipe
    // code.
    formatos(Q_Receituario, {{"dose", "##,###,##0.00"}, {"area", "##,###,##0.00"}});

    // The dialogs are made before any page is built because the Monta methods pass these pointers
    // to lista. They receive a reference to this object, so they must not outlive it.
    F_Produto_Detalhe_Composicao_Produto = ui::Form::Create<TF_Produto_Detalhe_Composicao_Produto>(*this, &Produto);
    F_Produto_Detalhe_Descricao = ui::Form::Create<TF_Produto_Detalhe_Descricao>(*this, &Produto);
    F_Produto_Detalhe_Composicao_Certificado = ui::Form::Create<TF_Produto_Detalhe_Composicao_Certificado>(*this, &Produto);
    F_Produto_Detalhe_Tabela_Nutricional = ui::Form::Create<TF_Produto_Detalhe_Tabela_Nutricional>(*this, &Produto);
    F_Material_Detalhe_Produto_Template = ui::Form::Create<TF_Material_Detalhe_Produto_Template>(*this, &Produto);
    F_Material_Receituario_Detalhe = ui::Form::Create<TF_Material_Receituario_Detalhe>(*this, &Produto);
    // The rules attach to AfterInsert, BeforePost and AfterPost only. They leave AfterOpen alone,
    // since formatos has already taken it for the display formats.
    regrasComposicao();
    regrasSimilar();
    regrasDescricao();
    regrasCertificado();
    regrasNutricional();
    regrasReceituario();
}

// Undoes what the constructor attached to the product form's queries. It writes to them through
// references, so it must run while they still exist.
ProdutoFilhos::~ProdutoFilhos()
{
    // The dialogs go first, while the members they refer to are still alive.
    for (ui::Form* f : std::initializer_list<ui::Form*>{F_Produto_Detalhe_Composicao_Produto, F_Produto_Detalhe_Descricao,
                                                        F_Produto_Detalhe_Composicao_Certificado, F_Produto_Detalhe_Tabela_Nutricional,
                                                        F_Material_Detalhe_Produto_Template, F_Material_Receituario_Detalhe})
        delete f;
    // The handlers capture this object and the update objects are its members, so a query that
    // outlived it would otherwise call into freed memory. Q_Similar_Pallet is not in the list
    // because it was given neither handlers nor an update object.
    for (db::Query* q : {&Q_Composicao, &Q_ComposicaoRastreabilidade, &Q_Grupo_Produto, &Q_Descricao, &Q_Composicao_Certificado,
                         &Q_Tabela_Nutricional, &Q_Receituario, &qryTemplate}) {
        q->AfterInsert = nullptr;
        q->BeforePost = nullptr;
        q->AfterPost = nullptr;
        q->AfterDelete = nullptr;
        q->AfterOpen = nullptr;
        q->SetUpdateObject(nullptr);
    }
}

// The key is read from the product's current row at each call and never kept, so callers get the
// right product after the form moves to another one.
QVariant ProdutoFilhos::Sequencial() const
{
    return Valor(Produto.Q_Produto, "SEQUENCIAL_PRODUTO");
}

// The parameter is set by position because its name differs between lists: SEQUENCIAL_PRODUTO in
// most, id_produto in the recipes. A query passed here must therefore have the product as its
// first parameter. The list is read anew and its current position is lost; callers that need it
// back locate the row themselves.
void ProdutoFilhos::Reabre(db::Query& q)
{
    q.Close();
    q.ParamAt(0).SetValue(Sequencial());
    q.Open();
}

// Saves the product before a child row is made, so that the child has a stored parent. It returns
// true at once when the product isn't being edited, and false when the save failed, in which case
// callers stop. With liberaFilhas the material form's check on child tables is switched off for
// this one save.
bool ProdutoFilhos::GravaProduto(bool liberaFilhas)
{
    if (!Editando(Produto.Q_Produto)) return true;
    if (liberaFilhas) Produto.Material.ValidarTabelasFilhasProduto = false;
    bool ok = false;
    // The flag becomes true only as the last step, so an exception anywhere in the block leaves
    // the result false.
    ui::guarded([&] {
        Produto.MainTable = &Produto.Q_Produto;
        Produto.Grava();
        // The save ends the edit, so the product is put back into it and the user can go on typing
        // in the form.
        Produto.Q_Produto.Edit();
        ok = true;
    });
    // Restored whether or not the save worked; if it stayed off, the next ordinary save of the
    // product would skip the check on its child tables.
    Produto.Material.ValidarTabelasFilhasProduto = true;
    return ok;
}

// Scales the value, rounds it to a whole number and divides by 100. Called with 2 places, as the
// percentage rules do, 0.125 becomes 12.5, then 12, then 0.12, while 0.375 becomes 37.5, then 38,
// then 0.38. It keeps binary noise in a sum of shares from tipping a total of 100 over the limit.
double ProdutoFilhos::ArredondaValor(int Casas, double Valor)
{
    // The processor's rounding (ties to even); the divisor is 100 whatever the places.
    return std::nearbyint(std::pow(10.0, Casas) * Valor) / 100;
}

// Makes a grid that is read-only from the start, since most of these lists are edited in dialogs.
// The similar products' grid is the exception and is opened for typing later. The data source is
// kept by address, so it must live as long as the grid.
ui::DBGrid* ProdutoFilhos::grade(QWidget* pai, const char* nome, db::DataSource& fonte, const QList<ui::GridColumn>& colunas)
{
    auto* g = new ui::DBGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->SetDataSource(&fonte);
    g->SetColumns(colunas);
    g->SetReadOnly(true);
    return g;
}

// Joins a grid, its query, its dialog and the three buttons into one dependent list, and adds them
// to the page as one row. Callers may then replace single steps, as the compositions,
// descriptions, templates and recipes do.
ListaDependente* ProdutoFilhos::lista(QWidget* pai, ui::DBGrid* g, db::Query& q, TF_DetailGridBase* dialogo, const QString& sufixo,
                                      const char* adiciona, const char* modifica, const char* exclui)
{
    auto* l = new ListaDependente(pai, g, q, {.sufixo = sufixo, .sufixoMenu = sufixo});
    l->Adiciona->setObjectName(QString::fromLatin1(adiciona));
    l->Modifica->setObjectName(QString::fromLatin1(modifica));
    l->Exclui->setObjectName(QString::fromLatin1(exclui));
    l->Registro = dialogo;
    // By default the product is saved with its checks on child tables active; the language list
    // replaces this step.
    l->GravaPai = [this] { return GravaProduto(); };
    // The cast isn't checked at run time, so a dialog passed here must really derive from
    // TF_DetailGrid2.
    auto* d = static_cast<TF_DetailGrid2*>(dialogo);
    // The query is captured by reference and used long after this call, which holds because it
    // belongs to the product form and not to the caller.
    l->AbreRegistro = [d, &q](bool novo) { novo ? d->NovoRegistro(q) : d->AlteraRegistro(q); };
    auto* hl = new QHBoxLayout;
    hl->addWidget(g, 1);
    hl->addLayout(l->botoes());
    // The grid takes the free height of the page. The page is expected to have a vertical box
    // layout already.
    if (auto* v = qobject_cast<QVBoxLayout*>(pai->layout())) v->addLayout(hl, 1);
    return l;
}

// To be called when the form shows and after the pages are built, as it uses the composition list,
// the buttons and the similar products' grid. It makes the grid writable again, since grade
// creates it read-only and AdicionaSimilar locks it when the product turns out to be a composite
// one.
void ProdutoFilhos::AoMostrar()
{
    VerificaGrupoProduto();
    DBGridSimilares->SetReadOnly(false);
}

// ---- compositions ----------------------------------------------------------------

bool ProdutoFilhos::ExistePedidoExpedidoProduto(const QVariant& SequencialProduto, const QVariant& CodigoEmpresa)
{
    // A warehouse without company asks every company.
    const QVariant expedido = primeiro(u" SELECT /*PRG# 1737*/ \n"
                                        "    NVL((SELECT DISTINCT 1 \n"
                                        "           FROM korva_ven.item_pedido i, korva_ven.pedido p \n"
                                        "          WHERE i.sequencial_pedido = p.sequencial_pedido and i.expedido = 1 \n"
                                        "            AND i.sequencial_produto = :sequencial_produto \n"
                                        "            and (CAST(:codigo_empresa AS bigint) IS NULL OR p.codigo_empresa = :codigo_empresa) ),0) PRODUTO_EXPEDIDO \n"
                                        "   FROM DUAL "_s,
                                        {{u"sequencial_produto"_s, SequencialProduto}, {u"codigo_empresa"_s, CodigoEmpresa}});
    // DISTINCT holds the inner query to one row, and NVL turns "no such order" into 0, so the
    // statement yields 0 or 1 and no separate test for an empty result is needed.
    if (expedido.toInt() == 0) return false;
    ui::Dialogs::MessageBox(u"Atenção! A Composição não pode ser excluída!\rExistem Pedidos Expedidos com o Produto "_s +
                                Campo(Produto.Q_Produto, "CODIGO_PRODUTO").AsString() + u"."_s,
                            u"Atenção"_s, ui::MB_OK | ui::MB_ICONWARNING);
    // True means the deletion is refused and the user has been told why, so the caller shows no
    // message of its own.
    return true;
}

// A product may have similar products or a composition, not both. One row in either table is
// enough to lock the other side's buttons. The test reads the tables and not the lists in memory,
// so it must come after pending changes have been applied; calling it earlier would leave the
// buttons as they were.
void ProdutoFilhos::VerificaGrupoProduto()
{
    const QVariant s = Sequencial();
    const bool similares = primeiro(u"SELECT /*PRG# 1737*/ 1 FROM KORVA_VEN.GRUPO_PRODUTO WHERE SEQUENCIAL_PRODUTO = :s LIMIT 1"_s,
                                    {{u"s"_s, s}})
                               .isValid();
    const bool composicoes = primeiro(u"SELECT /*PRG# 1737*/ 1 FROM KORVA_VEN.COMPOSICAO WHERE SEQUENCIAL_PRODUTO = :s LIMIT 1"_s,
                                      {{u"s"_s, s}})
                                 .isValid();
    Composicao->Habilita(!similares);
    b_add_grupo->setEnabled(!composicoes);
    b_exclui_grupo->setEnabled(!composicoes);
}

void ProdutoFilhos::MontaComposicao(QWidget* pagina, QVBoxLayout* l)
{
    (void)l;
    auto* g = grade(pagina, "DBGridComposicao", DS_Composicao,
                    {{u"CODIGO_ALMOXARIFADO"_s, u"Almoxarifado"_s, 90}, {u"CODIGO_PRODUTO"_s, u"Produto"_s, 90},
                     {u"DESCRICAO"_s, u"Descrição"_s, 300}, {u"QUANTIDADE"_s, u"Quantidade"_s, 100},
                     {u"PERCENTUAL_FINANCEIRO"_s, u"%Financeiro"_s, 90}, {u"PERCENTUAL_PESO"_s, u"% Peso"_s, 80}});
    // The page calls come after the constructor, so the dialog passed here exists.
    Composicao = lista(pagina, g, Q_Composicao, F_Produto_Detalhe_Composicao_Produto, u"_composicao"_s, "b_add_composicao",
                       "b_modifica_composicao", "b_exclui_composicao");
    Composicao->Adiciona->SetCaption(u"Adi&ciona"_s);
    Composicao->Modifica->SetCaption(u"Modifica"_s);
    Composicao->Exclui->SetCaption(u"E&xclui"_s);
    // The opener made by lista is kept and wrapped, so the normal dialog call still runs between
    // the two added steps.
    const auto abre = Composicao->AbreRegistro;
    Composicao->AbreRegistro = [this, abre](bool novo) {
        // The parameter is set before the dialog runs, so that if the query is opened from here on
        // it reads the rows of the product now on screen.
        Q_Composicao.ParamAt(0).SetValue(Sequencial());
        abre(novo);
        VerificaGrupoProduto();
    };
    // The delete does not save the product first; orders already expedited keep it.
    Composicao->PodeExcluir = [this] {
        // The company is that of the row's warehouse, which limits the search for expedited orders
        // to that company. An order of another company doesn't stop the deletion.
        const QVariant empresa = primeiro(u"SELECT codigo_empresa FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :a"_s,
                                          {{u"a"_s, Valor(Q_Composicao, "CODIGO_ALMOXARIFADO")}});
        return !ExistePedidoExpedidoProduto(Sequencial(), empresa);
    };
    // Runs after PodeExcluir has agreed. The dialog removes the row, and what follows adjusts the
    // product to the list that is left.
    Composicao->ExcluiRegistro = [this](db::Query& q) {
        F_Produto_Detalhe_Composicao_Produto->ExcluiConfirmado(q);
        // With the last composition gone, a packing list can't be made from the composition any
        // more, so the product's flag is cleared. This only puts the product in edit; the value is
        // stored with the product's next save.
        if (q.IsEmpty() && Campo(Produto.Q_Produto, "ROMANEIO_COMPOSICAO").AsInteger() != 0) {
            if (!Editando(Produto.Q_Produto)) Produto.Q_Produto.Edit();
            Campo(Produto.Q_Produto, "ROMANEIO_COMPOSICAO").SetAsInteger(0);
        }
        // Needed last: removing the final composition is what frees the buttons of the similar
        // products.
        VerificaGrupoProduto();
    };

    // Traceability composition.
    auto* caixa = new ui::GroupBox(u"Composição Rastreabilidade"_s, pagina);
    caixa->setObjectName(u"GB_ComposicaoRastreabilidade"_s);
    pagina->layout()->addWidget(caixa);
    auto* hl = new QHBoxLayout(caixa);
    DBGridRastreabilidade = grade(caixa, "DBGridRastreabilidade", DS_ComposicaoRastreabilidade,
                                  {{u"CODIGO_PRODUTO"_s, u"Produto"_s, 90}, {u"DESCRICAO"_s, u"Descrição"_s, 300}});
    hl->addWidget(DBGridRastreabilidade, 1);
    auto* vl = new QVBoxLayout;
    SpeedButton16 = Botao(caixa, u"SpeedButton16"_s, u"Adi&ciona"_s, u"adiciona"_s, 100);
    SpeedButton18 = Botao(caixa, u"SpeedButton18"_s, u"E&xclui"_s, u"exclui"_s, 100);
    vl->addWidget(SpeedButton16);
    vl->addWidget(SpeedButton18);
    vl->addStretch(1);
    hl->addLayout(vl);
    // The guard catches what the actions throw, including the Abort that a failed rule uses to
    // stop.
    SpeedButton16->OnClick = [this](QObject*) { ui::guarded([this] { AdicionaRastreabilidade(); }); };
    SpeedButton18->OnClick = [this](QObject*) { ui::guarded([this] { ExcluiRastreabilidade(); }); };

    // The handler listens to clicked, which Qt emits for the user's action and not when the box is
    // set by code. Loading a product whose flag is set, or clearing the flag below, therefore
    // doesn't run the check. Without such a control on the form nothing is connected.
    if (auto* cb = Produto.get<ui::DBCheckBox>("CB_RomaneioComposicao"))
        connect(cb, &QCheckBox::clicked, this, [this](bool marcado) {
            if (marcado) MarcaRomaneioComposicao();
        });
}

// Runs when the user ticks the box and takes the tick back if there is no composition. The search
// goes by material, so a composition of any product that shares this product's material code is
// enough to keep the flag.
void ProdutoFilhos::MarcaRomaneioComposicao()
{
    const bool existe = primeiro(u"Select 1 \n"
                                  "  from korva_ven.composicao c, \n"
                                  "       korva_ven.produto p \n"
                                  " where c.sequencial_produto = p.sequencial_produto \n"
                                  "   and p.codigo_material = :codigo_material "_s,
                                  {{u"codigo_material"_s, Valor(Produto.Q_Produto, "CODIGO_MATERIAL")}})
                            .isValid();
    if (existe) return;
    ui::Dialogs::MessageDlg(u"ATENÇÃO: Não é possível ativar este parametro pois não há Composições cadastradas para o produto!"_s,
                            ui::MsgDlgType::Error, ui::mbOK);
    // The field is cleared and not the box, so that the data and the control bound to it agree.
    if (!Editando(Produto.Q_Produto)) Produto.Q_Produto.Edit();
    Campo(Produto.Q_Produto, "ROMANEIO_COMPOSICAO").SetAsInteger(0);
}

// Sets the rules of a composition row. They hang on the query's events, so they hold whatever
// causes the row to be posted.
void ProdutoFilhos::regrasComposicao()
{
    Q_Composicao.AfterInsert = [this](db::DataSet& d) {
        // The key is set at insertion and not at the post, because the weight check needs it to
        // leave the row itself out of the sum. With a null key the comparison would match no row
        // and the sum would come out as 0.
        Campo(d, "SEQUENCIAL_COMPOSICAO").SetValue(qint64(ProximoSequencial(u"KORVA_VEN.SQ_COMPOSICAO"_s)));
        Campo(d, "SEQUENCIAL_PRODUTO").SetValue(Sequencial());
        // Starting values for the fields. A weight share of 0 is only a start: unless the packing
        // list comes from the composition, BeforePost refuses a new row that still has it.
        Campo(d, "BAIXA_ESTOQUE").SetAsInteger(0);
        Campo(d, "BONIFICADO").SetAsInteger(0);
        Campo(d, "PERCENTUAL_PESO").SetAsInteger(0);
    };
    // The checks run in order and the first that fails ends the post by an exception, leaving the
    // row in edit so it can be corrected.
    Q_Composicao.BeforePost = [this](db::DataSet& d) {
        auto* dialogo = F_Produto_Detalhe_Composicao_Produto;
        const QVariant almox = Valor(d, "CODIGO_ALMOXARIFADO");
        const QVariant produto = Valor(d, "SEQUENCIAL_PRODUTO");
        // 1. The parent product's material: its default warehouse or one where it has stock.
        const bool permitido = primeiro(u"SELECT /*PRG# 1737*/ 1 FROM KORVA_MAT.v_almoxarifado A\n"
                                         " WHERE A.codigo_almoxarifado = :a\n"
                                         "   AND (A.codigo_almoxarifado = (SELECT M.codigo_almoxarifado FROM KORVA_MAT.MATERIAL M\n"
                                         "                                   JOIN KORVA_VEN.PRODUTO P ON P.codigo_material = M.codigo_material\n"
                                         "                                  WHERE P.sequencial_produto = :s)\n"
                                         "        OR EXISTS (SELECT 1 FROM KORVA_MAT.ESTOQUE E\n"
                                         "                     JOIN KORVA_VEN.PRODUTO P ON P.codigo_material = E.codigo_material\n"
                                         "                    WHERE P.sequencial_produto = :s AND E.codigo_almoxarifado = A.codigo_almoxarifado))"_s,
                                         {{u"a"_s, almox}, {u"s"_s, produto}})
                                   .isValid();
        // Covers an unknown warehouse as well as one that isn't allowed, since either way the
        // query finds nothing.
        if (!permitido) {
            ui::Dialogs::MessageDlg(u"ATENÇÃO: Almoxarifado inexistente ou não permitido ! É necessário informar o Almoxarifado Padrão ou "
                                    "algum pertencente aos Depósitos!"_s,
                                    ui::MsgDlgType::Error, ui::mbOK);
            // The cursor goes back to the warehouse field before the exception stops the post, so
            // the user lands on what must be changed.
            dialogo->Controle("DBEdit1")->setFocus(Qt::OtherFocusReason);
            throw platform::Abort();
        }
        // 2. Weight shares per warehouse, read with the product's row locked so
        // that two sessions cannot pass 100 % together.
        executa(u"SELECT /*PRG# 1737*/ 1 FROM KORVA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :s FOR UPDATE"_s, {{u"s"_s, produto}});
        // Adds up the shares of the product's other rows in the same warehouse; the row being
        // posted is left out by its key, so an insertion and an edit are treated alike. The row
        // lock taken above lasts as long as its transaction, so the check holds against other
        // sessions only while that transaction is open.
        const double soma = primeiro(u"SELECT /*PRG# 1737*/ NVL(SUM(NVL(C.percentual_peso, 0)), 0)\n"
                                      "  FROM KORVA_VEN.COMPOSICAO C\n"
                                      "  JOIN KORVA_MAT.ALMOXARIFADO A ON A.codigo_almoxarifado = C.codigo_almoxarifado\n"
                                      " WHERE C.sequencial_produto = :s AND C.sequencial_composicao <> :c AND C.codigo_almoxarifado = :a"_s,
                                      {{u"s"_s, produto}, {u"c"_s, Valor(d, "SEQUENCIAL_COMPOSICAO")}, {u"a"_s, almox}})
                                .toDouble();
        // Both sides are rounded to two places before they are compared. With 60 and 30 already
        // there, a share of 10.004 gives 100.00 and passes, while 10.01 gives 100.01 and is
        // refused. Each warehouse has its own 100 %.
        if (ArredondaValor(2, Campo(d, "PERCENTUAL_PESO").AsFloat() + soma) > ArredondaValor(2, 100))
            erro(u"A soma dos Percentuais para este produto e almoxarifado "_s + almox.toString() + u" não pode ultrapassar 100%!"_s);
        // 3. The child product.
        const QVariant filho = primeiro(u" SELECT /*PRG# 1737*/ sequencial_produto, Codigo_Produto, Descricao, apuracao_quantidade_expedida \n"
                                         "   FROM korva_ven.produto p \n"
                                         "  WHERE p.codigo_produto = :codigo_produto_filho "_s,
                                         {{u"codigo_produto_filho"_s, Campo(d, "CODIGO_PRODUTO").AsString()}});
        // A code that no product has ends here, so the child's key below is never set from an
        // empty result.
        if (!filho.isValid()) erro(u"Produto não encontrado!"_s);
        // The first selected column is the key, and that is what the table stores. It is set at
        // each post, so a changed code also changes the child.
        Campo(d, "SEQUENCIAL_PRODUTO_FILHO").SetValue(filho);
        // 4. The weight share, unless the packing list comes from the composition.
        const db::Field& peso = Campo(d, "PERCENTUAL_PESO");
        // A share of 0 is refused on a new row or when an edit brings it to 0. A stored row that
        // already had 0 may still be changed in other fields: editing its quantity passes, while
        // going from 20 to 0 does not. The product's packing-list flag lifts the rule.
        if ((d.State() == DataSetState::Insert || peso.AsFloat() != peso.OldValue().toDouble()) && peso.AsFloat() == 0 &&
            Campo(Produto.Q_Produto, "ROMANEIO_COMPOSICAO").AsInteger() == 0) {
            ui::Dialogs::MessageBox(u"ATENÇÃO: É Necessário informar o Percentual de Peso para a Composição"_s, u".:: Advertência ::."_s,
                                    ui::MB_OK | ui::MB_ICONWARNING);
            throw platform::Abort();
        }
    };
}

// Adds a product chosen in a search to the traceability composition, without a dialog. The search
// comes before the save, so giving it up changes nothing. The 1 after the SQL names the column
// whose value comes back, here the product's code. Products listed already are not offered.
void ProdutoFilhos::AdicionaRastreabilidade()
{
    const QVariant codigo = PesquisaCodigo2(u"SELECT /*PRG #7877 */ p.codigo_produto \"Código\", p.descricao \"Descrição\"\n"
                                             "  FROM korva_ven.produto p\n"
                                             " WHERE p.sequencial_produto NOT IN (SELECT cr.sequencial_produto_filho\n"
                                             "                                      FROM korva_ven.composicao_rastreabilidade cr\n"
                                             "                                     WHERE cr.sequencial_produto = :sequencial_produto)\n"
                                             " ORDER BY p.descricao"_s,
                                             1, 2, Operador::Iniciado, {{u"sequencial_produto"_s, Sequencial()}});
    if (Vazio(codigo)) return;
    // The product must be stored before a row can refer to it; a failed save ends the action with
    // no row appended.
    if (!GravaProduto()) return;
    const QVariant filho = primeiro(u"SELECT sequencial_produto FROM korva_ven.produto WHERE codigo_produto = :c"_s,
                                    {{u"c"_s, codigo.toString()}});
    if (!filho.isValid()) return;
    db::Query& q = Q_ComposicaoRastreabilidade;
    // The list has to be open before a row can be appended. Reopening also gives it the current
    // product.
    if (!q.Active()) Reabre(q);
    q.Append();
    Campo(q, "ID_COMPOSICAO_RASTREABILIDADE").SetValue(qint64(ProximoSequencial(u"KORVA_VEN.SQ_COMPOSICAO_RASTREABILIDADE"_s)));
    Campo(q, "SEQUENCIAL_PRODUTO").SetValue(Sequencial());
    Campo(q, "SEQUENCIAL_PRODUTO_FILHO").SetValue(filho);
    q.Post();
    // Post has only put the row in the cache; this sends it to the database in a transaction.
    ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
    // The appended row has no product code or description, as those come from the join, so the
    // list is read again to show them.
    Reabre(q);
}

// Removes the selected row after a confirmation. It doesn't save the product, so a product still
// being edited stays as it is.
void ProdutoFilhos::ExcluiRastreabilidade()
{
    db::Query& q = Q_ComposicaoRastreabilidade;
    if (!q.Active() || q.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    db::Database& base = q.database();
    // A transaction is started and committed here only when none is open. When one is, the commit
    // is left to whoever began it.
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        q.Delete();
        // The order matters: the delete is sent to the database, then committed, and only then
        // does the cache forget it. If the cache were cleared before the commit, a failing commit
        // would leave nothing to restore in the list.
        q.ApplyUpdates();
        if (propria) base.Commit();
        q.CommitUpdates();
    } catch (...) {
        if (base.InTransaction()) base.Rollback();
        // Brings the deleted row back into the list, so the grid again shows what the database
        // holds. The exception goes on to the guard around the button.
        q.CancelUpdates();
        throw;
    }
}

// ---- similar and pallet-similar products -----------------------------------------

void ProdutoFilhos::MontaSimilares(QWidget* pagina)
{
    // Unlike the other lists, this one is edited in the grid itself: the user types a code or
    // searches for it, and there is no dialog.
    DBGridSimilares = grade(pagina, "DBGridSimilares", DS_Grupo_Produto,
                            {{u"CODIGO_PRODUTO"_s, u"Produto"_s, 120}, {u"DESCRICAO_PRODUTO"_s, u"Descrição"_s, 400}});
    QList<ui::GridColumn> colunas = DBGridSimilares->Columns();
    // The description follows from the chosen product, so only the code can be typed.
    colunas[1].ReadOnly = true;
    DBGridSimilares->SetColumns(colunas);
    auto* hl = new QHBoxLayout;
    hl->addWidget(DBGridSimilares, 1);
    auto* vl = new QVBoxLayout;
    b_add_grupo = Botao(pagina, u"b_add_grupo"_s, u"Adiciona"_s, u"adiciona"_s, 100);
    b_exclui_grupo = Botao(pagina, u"b_exclui_grupo"_s, u"Exclui"_s, u"exclui"_s, 100);
    vl->addWidget(b_add_grupo);
    vl->addWidget(b_exclui_grupo);
    vl->addStretch(1);
    hl->addLayout(vl);
    qobject_cast<QVBoxLayout*>(pagina->layout())->addLayout(hl, 1);
    // The shortcuts click the same buttons, so they are dead while the product has a composition.
    menu(DBGridSimilares, u"Similar"_s, {{u"&Adiciona"_s, u"Ins"_s, b_add_grupo}, {u"&Exclui"_s, u"Ctrl+Del"_s, b_exclui_grupo}});
    b_add_grupo->OnClick = [this](QObject*) { ui::guarded([this] { AdicionaSimilar(); }); };
    b_exclui_grupo->OnClick = [this](QObject*) { ui::guarded([this] { ExcluiSimilar(); }); };
    // The search opens only from the code column and only while a row is being added or edited; on
    // a row at rest it does nothing.
    DBGridSimilares->OnSearch = [this](ui::DBGrid&, int coluna) {
        if (coluna == 0 && Editando(Q_Grupo_Produto)) PesquisaSimilar();
    };
    // Entering a column selects the first; a stored row is not changed (there
    // is no update), only the row being added takes a product.
    DBGridSimilares->OnColEnter = [this](ui::DBGrid& g, int coluna) {
        if (coluna != 0) g.SetSelectedIndex(0);
    };
    DBGridSimilares->OnValidate = [this](ui::DBGrid&, int, const QVariant&) {
        if (Q_Grupo_Produto.State() != DataSetState::Insert)
            throw platform::Error(u"Um produto similar gravado não é alterado: exclua-o e adicione outro."_s);
    };
    // The code is the row's only cell: leaving it posts the row, as choosing
    // the product in the search does, so its description shows and it is
    // stored before the user moves on.
    DBGridSimilares->OnCellWritten = [this](ui::DBGrid&, int coluna) {
        // Limited to a new row. The post runs BeforePost, which looks up the code, and AfterPost,
        // which writes the row to the database at once.
        if (coluna == 0 && Q_Grupo_Produto.State() == DataSetState::Insert) Q_Grupo_Produto.Post();
    };
}

// A similar product can come from a typed code or from the search. Both ways end in the same post,
// so the rules are kept here and not in the buttons.
void ProdutoFilhos::regrasSimilar()
{
    Q_Grupo_Produto.AfterInsert = [this](db::DataSet& d) {
        Campo(d, "ID_GRUPO_PRODUTO").SetValue(qint64(ProximoSequencial(u"korva_ven.sq_grupo_produto"_s)));
        Campo(d, "SEQUENCIAL_PRODUTO").SetValue(Sequencial());
    };
    Q_Grupo_Produto.BeforePost = [this](db::DataSet& d) {
        if (Editando(d)) {
            const QString codigo = Campo(d, "CODIGO_PRODUTO").AsString().trimmed();
            // A row left without a product and without a code is stopped silently; there is
            // nothing to report, and the user can type a code or remove the row.
            if (Campo(d, "PRODUTO_SUBSTITUIDO").IsNull() && codigo.isEmpty()) throw platform::Abort();
            // The search fills both the key and the description, so the lookup is skipped for it.
            // A typed code leaves at least one of them empty and is resolved here.
            if (Campo(d, "DESCRICAO_PRODUTO").AsString().isEmpty() || Campo(d, "PRODUTO_SUBSTITUIDO").IsNull()) {
                // A typed code no product has keeps the row unposted.
                const QVariant s = primeiro(u"SELECT /*PRG# 1737*/ sequencial_produto FROM korva_ven.produto WHERE codigo_produto = :c"_s,
                                            {{u"c"_s, codigo}});
                // The exception keeps the row in insertion, so the code can be corrected in place.
                if (!s.isValid()) erro(u"Produto não encontrado!"_s);
                Campo(d, "PRODUTO_SUBSTITUIDO").SetValue(s);
            }
            // Code and description are read back by key, so whichever way the product was chosen
            // the row shows its registered code and name. The search, for instance, doesn't fill
            // the code itself.
            db::Query p;
            p.SQL().SetText(u"SELECT /*PRG# 1737*/ codigo_produto, descricao FROM korva_ven.produto \n"
                             " WHERE sequencial_produto = :sequencial_produto "_s);
            p.ParamByName(u"sequencial_produto"_s).SetValue(Valor(d, "PRODUTO_SUBSTITUIDO"));
            p.Open();
            if (!p.IsEmpty()) {
                Campo(d, "CODIGO_PRODUTO").SetValue(p.Fields(0).Value());
                Campo(d, "DESCRICAO_PRODUTO").SetValue(p.Fields(1).Value());
            }
            // The product itself, or one listed already, is no substitute.
            if (Valor(d, "PRODUTO_SUBSTITUIDO").toLongLong() == Sequencial().toLongLong())
                erro(u"O produto não pode ser similar a si mesmo!"_s);
            // Looks at stored rows, which is enough because AfterPost writes a row to the database
            // as soon as it is posted.
            if (primeiro(u"SELECT 1 FROM korva_ven.grupo_produto WHERE sequencial_produto = :s AND produto_substituido = :p"_s,
                         {{u"s"_s, Sequencial()}, {u"p"_s, Valor(d, "PRODUTO_SUBSTITUIDO")}})
                    .isValid())
                erro(u"Este produto já está entre os similares!"_s);
        }
        // Asked again at the post, although AdicionaSimilar has already checked, because a
        // composition may have been stored while the row was being typed.
        if (primeiro(u"SELECT 1 FROM KORVA_VEN.COMPOSICAO WHERE SEQUENCIAL_PRODUTO = :s LIMIT 1"_s, {{u"s"_s, Sequencial()}}).isValid())
            erro(u"Atneção! Ja existe composição cadastrada para este produto, não é possivel cadastrar produtos similares."_s);
    };
    // Sends the row straight from the cache to the database. The buttons are updated after that,
    // since VerificaGrupoProduto reads the tables and must see the new row to lock the
    // compositions.
    Q_Grupo_Produto.AfterPost = [this](db::DataSet& d) {
        ExecutaEmTransacao(Q_Grupo_Produto.database(), [&d] { AplicaPendentes(d); });
        VerificaGrupoProduto();
    };
}

// Prepares an empty row and puts the cursor in its code cell; it stores nothing itself. The row is
// posted when the cell is left or a product is chosen in the search.
void ProdutoFilhos::AdicionaSimilar()
{
    if (!GravaProduto()) return;
    if (primeiro(u"SELECT 1 FROM KORVA_VEN.COMPOSICAO WHERE SEQUENCIAL_PRODUTO = :s LIMIT 1"_s, {{u"s"_s, Sequencial()}}).isValid()) {
        ui::Dialogs::MessageDlg(u"Atenção! Não é possivel cadastrar Produtos Similares para este produto pois o mesmo é um produto composto."_s,
                                ui::MsgDlgType::Error, ui::mbOK);
        // A composite product leaves the grid locked, so nothing can be typed into it. The lock is
        // lifted by the next allowed insertion or when the form shows again.
        DBGridSimilares->SetReadOnly(true);
        return;
    }
    if (!Q_Grupo_Produto.Active()) Reabre(Q_Grupo_Produto);
    DBGridSimilares->SetReadOnly(false);
    // The grid must accept typing before the row is appended, and it gets the focus only
    // afterwards, so the cursor lands in the new row.
    Q_Grupo_Produto.Append();
    DBGridSimilares->setFocus(Qt::OtherFocusReason);
    DBGridSimilares->SetSelectedIndex(0);
}

// Chooses the product for the row being added. The product itself and those already listed are not
// offered, which spares the user the two refusals in BeforePost. The 3 makes the search return the
// key and not the code.
void ProdutoFilhos::PesquisaSimilar()
{
    if (!GravaProduto()) return;
    const QVariant s = PesquisaCodigo2(u"SELECT /*PRG# 1737*/ p.codigo_produto \"Código\", p.descricao \"Descrição\", p.sequencial_produto \"Sequencial\"\n"
                                        "  FROM korva_ven.produto p\n"
                                        " WHERE p.sequencial_produto <> :sequencial_produto\n"
                                        "   AND p.sequencial_produto NOT IN (SELECT gp.produto_substituido FROM korva_ven.grupo_produto gp\n"
                                        "                                     WHERE gp.sequencial_produto = :sequencial_produto)"_s,
                                        3, 2, Operador::Contendo, {{u"sequencial_produto"_s, Sequencial()}});
    if (Vazio(s)) return;
    db::Query& q = Q_Grupo_Produto;
    if (!Editando(q)) q.Edit();
    // Key and description are both set before the post so that BeforePost skips its lookup by
    // code, which would fail here because the code cell is still empty.
    Campo(q, "PRODUTO_SUBSTITUIDO").SetValue(s);
    Campo(q, "DESCRICAO_PRODUTO").SetValue(primeiro(u"SELECT descricao FROM korva_ven.produto WHERE sequencial_produto = :s"_s, {{u"s"_s, s}}));
    // Posting here stores the row as well, through AfterPost.
    q.Post();
}

void ProdutoFilhos::ExcluiSimilar()
{
    db::Query& q = Q_Grupo_Produto;
    // A product with a composition is left alone without a message; its delete button is disabled
    // anyway.
    if (primeiro(u"SELECT 1 FROM KORVA_VEN.COMPOSICAO WHERE SEQUENCIAL_PRODUTO = :s LIMIT 1"_s, {{u"s"_s, Sequencial()}}).isValid()) return;
    // A row still being added was never stored, so it is dropped without a question and without
    // touching the database.
    if (q.State() == DataSetState::Insert) {
        q.Cancel();
        return;
    }
    if (!q.Active() || q.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir registro?"_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    // The delete is only cached until the next line applies it. The buttons come last because
    // losing the final similar product allows compositions again.
    q.Delete();
    ExecutaEmTransacao(q.database(), [&q] { AplicaPendentes(q); });
    VerificaGrupoProduto();
}

void ProdutoFilhos::MontaSimilaresPallet(QWidget* pagina)
{
    // The grid stays read-only: rows come from the search alone.
    DBGridSimilarPallet = grade(pagina, "DBGridSimilarPallet", DS_Similar_Pallet,
                                {{u"CODIGO_PRODUTO_FILHO"_s, u"Produto"_s, 120}, {u"PRODUTO_FILHO"_s, u"Descrição"_s, 400}});
    auto* hl = new QHBoxLayout;
    hl->addWidget(DBGridSimilarPallet, 1);
    auto* vl = new QVBoxLayout;
    SpeedButton13 = Botao(pagina, u"SpeedButton13"_s, u"&Adiciona"_s, u"adiciona"_s, 100);
    SpeedButton14 = Botao(pagina, u"SpeedButton14"_s, u"&Exclui"_s, u"exclui"_s, 100);
    vl->addWidget(SpeedButton13);
    vl->addWidget(SpeedButton14);
    vl->addStretch(1);
    hl->addLayout(vl);
    qobject_cast<QVBoxLayout*>(pagina->layout())->addLayout(hl, 1);
    menu(DBGridSimilarPallet, u"SimilarPallet"_s, {{u"&Adiciona"_s, u"Ins"_s, SpeedButton13}, {u"&Exclui"_s, u"Ctrl+D"_s, SpeedButton14}});
    // As with the other buttons, failures end at the guard, and the list isn't reopened if the
    // write didn't succeed.
    SpeedButton13->OnClick = [this](QObject*) { ui::guarded([this] { AdicionaSimilarPallet(); }); };
    SpeedButton14->OnClick = [this](QObject*) { ui::guarded([this] { ExcluiSimilarPallet(); }); };
}

// Links a product chosen in a search as similar for pallets. Here the description is the first
// column and the code the second, so the search is told to return column 2, and the code is then
// turned into the key. Nothing is saved if the search is given up.
void ProdutoFilhos::AdicionaSimilarPallet()
{
    const QVariant codigo = PesquisaCodigo2(u"SELECT /*PRG# 1737*/ p.descricao \"Produto\", p.codigo_produto \"Código\"\n"
                                             "  FROM korva_ven.produto p\n"
                                             " WHERE p.sequencial_produto <> :sequencial_produto\n"
                                             "   AND p.sequencial_produto NOT IN (SELECT s.sequencial_produto_filho\n"
                                             "                                      FROM korva_ven.produto_similar_pallet s\n"
                                             "                                     WHERE s.sequencial_produto = :sequencial_produto)"_s,
                                             2, 1, Operador::Contendo, {{u"sequencial_produto"_s, Sequencial()}});
    if (Vazio(codigo)) return;
    // The save comes before the key is used in the insert, which needs a stored product to refer
    // to.
    if (!GravaProduto()) return;
    const QVariant filho = primeiro(u"SELECT sequencial_produto FROM korva_ven.produto WHERE codigo_produto = :c"_s,
                                    {{u"c"_s, codigo.toString()}});
    if (!filho.isValid()) return;
    // This query runs no SQL; it only names the database for the transaction. The statement inside
    // uses a fresh query too, so both work on the same default database.
    db::Query q;
    ExecutaEmTransacao(q.database(), [&] {
        executa(u"  INSERT /*PRG# 1737*/ INTO korva_ven.produto_similar_pallet\n"
                "     (id_produto_similar_pallet, sequencial_produto, sequencial_produto_filho)\n"
                "   VALUES\n"
                "     (nextval('korva_ven.sq_produto_similar_pallet'), :sequencial_produto, :sequencial_produto_filho) "_s,
                {{u"sequencial_produto"_s, Sequencial()}, {u"sequencial_produto_filho"_s, filho}});
    });
    // The row was written past the list, so the list must be read again to show it.
    Reabre(Q_Similar_Pallet);
}

void ProdutoFilhos::ExcluiSimilarPallet()
{
    if (!Q_Similar_Pallet.Active() || Q_Similar_Pallet.IsEmpty()) return;
    if (ui::Dialogs::MessageDlg(u"Deseja excluir o Registro? "_s, ui::MsgDlgType::Confirmation, ui::mbYesNo) != ui::mrYes) return;
    // The key is taken from the selected row before anything is written, so the statement removes
    // exactly the row the user confirmed.
    const QVariant id = Valor(Q_Similar_Pallet, "ID_PRODUTO_SIMILAR_PALLET");
    db::Query q;
    ExecutaEmTransacao(q.database(), [&] {
        executa(u"  delete from korva_ven.produto_similar_pallet\n   where id_produto_similar_pallet = :id_produto_similar_pallet"_s,
                {{u"id_produto_similar_pallet"_s, id}});
    });
    Reabre(Q_Similar_Pallet);
}

// ---- descriptions, certificate, nutrition, templates and recipes ---------------------

void ProdutoFilhos::MontaIdiomas(QWidget* pagina)
{
    auto* g = grade(pagina, "DBGridIdiomas", DS_Descricao,
                    {{u"ID_IDIOMA"_s, u"Código"_s, 70}, {u"IDIOMA"_s, u"Idioma"_s, 140}, {u"DESCRICAO"_s, u"Descrição"_s, 300},
                     {u"DESCRICAO_MINISTERIO"_s, u"Descrição Ministério"_s, 300}});
    // The dialog's texts are written separately from the list's own statements, which is why this
    // list needs a way to save the product that doesn't yet ask for its descriptions.
    Descricao = lista(pagina, g, Q_Descricao, F_Produto_Detalhe_Descricao, u"Descricao"_s, "B_AdicionaDescricao",
                      "B_ModificaDescricao", "B_ExcluiDescricao");
    // The product is saved without its language check; the delete saves nothing first.
    Descricao->GravaPai = [this] { return GravaProduto(true); };
}

void ProdutoFilhos::regrasDescricao()
{
    // Gives the new row its product and its key; the language is left for the dialog.
    Q_Descricao.AfterInsert = [this](db::DataSet& d) {
        Campo(d, "SEQUENCIAL_PRODUTO").SetValue(Sequencial());
        Campo(d, "ID_PRODUTO_PCP").SetValue(qint64(ProximoSequencial(u"KORVA_VEN.SQ_PRODUTO_PCP"_s)));
    };
}

void ProdutoFilhos::MontaCertificado(QWidget* pagina)
{
    auto* g = grade(pagina, "DBGridCertificado", DS_Composicao_Certificado,
                    {{u"DESCRICAO"_s, u"Descrição"_s, 360}, {u"QUANTIDADE"_s, u"Quantidade"_s, 100}, {u"PERCENTUAL"_s, u"Percentual"_s, 90}});
    // Keeps the standard behaviour of lista, so the product is saved with its child checks before
    // a row is made.
    Certificado = lista(pagina, g, Q_Composicao_Certificado, F_Produto_Detalhe_Composicao_Certificado, u"Certificado"_s, "SpeedButton1",
                        "SpeedButton4", "SpeedButton3");
}

void ProdutoFilhos::regrasCertificado()
{
    Q_Composicao_Certificado.AfterInsert = [this](db::DataSet& d) {
        // The key is set as soon as the row is inserted, so it is present when the insert
        // statement runs.
        Campo(d, "ID_COMPOSICAO_CERTIFICADO").SetValue(qint64(ProximoSequencial(u"KORVA_VEN.SQ_COMPOSICAO_CERTIFICADO"_s)));
        Campo(d, "SEQUENCIAL_PRODUTO").SetValue(Sequencial());
    };
    Q_Composicao_Certificado.BeforePost = [this](db::DataSet& d) {
        // Read with the product's row locked, as the weight shares are.
        executa(u"SELECT 1 FROM KORVA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :s FOR UPDATE"_s, {{u"s"_s, Sequencial()}});
        // The sum takes in the stored rows of the product, including the old value of a row being
        // edited. With no rows SUM is null, which reads as 0.
        const double soma = primeiro(u" select /*PRG# 1737*/ sum(percentual) percentual from korva_ven.composicao_certificado \n"
                                      " where sequencial_produto = :sequencial_produto "_s,
                                      {{u"sequencial_produto"_s, Sequencial()}})
                                .toDouble();
        const double p = Campo(d, "PERCENTUAL").AsFloat();
        // A new row isn't in the sum yet, so its share is added. For an edited row the old share
        // is taken out first: with a stored sum of 90, changing 30 to 45 gives 90 - 30 + 45 = 105,
        // which is refused. porcentagem_anterior must therefore hold the row's stored share when
        // the post runs.
        const double total = d.State() == DataSetState::Insert
                                 ? p + soma
                                 : soma - F_Produto_Detalhe_Composicao_Certificado->porcentagem_anterior + p;
        // Only the total is rounded; 100.004 becomes 100 and passes, 100.01 does not. Less than
        // 100 is accepted, so the composition can be entered row by row.
        if (ArredondaValor(2, total) > 100) {
            ui::Dialogs::MessageBox(u"Porcentagem não deve ultrapassar a 100% !"_s, u"Informação"_s, ui::MB_OK | ui::MB_ICONINFORMATION);
            throw platform::Abort();
        }
    };
}

void ProdutoFilhos::MontaNutricional(QWidget* pagina, QVBoxLayout* l)
{
    (void)l;
    auto* g = grade(pagina, "DBGridNutricional", DS_Tabela_Nutricional,
                    {{u"CODIGO"_s, u"Código"_s, 70}, {u"DESCRICAO"_s, u"Descrição"_s, 300}, {u"QUANTIDADE"_s, u"Quantidade"_s, 110},
                     {u"PERCENTUAL_DIARIO"_s, u"Percentual Diário "_s, 120}});
    // The dialog and the three usual buttons come from lista; copying is added to them below.
    Nutricional = lista(pagina, g, Q_Tabela_Nutricional, F_Produto_Detalhe_Tabela_Nutricional, u"_tabela"_s, "b_adiciona_tabela",
                        "b_Modifica_tabela", "b_Exclui_tabela");
    b_copiar = Botao(pagina, u"b_copiar"_s, u"Copia"_s, u"copia"_s, 100);
    // Index 3 places the button after the first three items of the list's button column.
    Nutricional->botoes()->insertWidget(3, b_copiar);
    Nutricional->Exclui1->SetCaption(u"E&xcluir"_s);
    Nutricional->Menu->AddSeparator();
    // The grid is the shortcut's owner, so Ctrl+C copies a table only when the grid has the focus
    // and keeps its usual meaning in text fields.
    ui::MenuItem* copiar = Nutricional->Menu->AddItem(u"Copiar_tabela"_s, u"&Copiar"_s, u"Ctrl+C"_s, g);
    copiar->OnClick = [this](QObject*) {
        if (b_copiar->isEnabled()) b_copiar->Click();
    };
    b_copiar->OnClick = [this](QObject*) { ui::guarded([this] { CopiaTabelaNutricional(); }); };
}

// Numbers the rows of a product by itself, so the user gets a proposed code.
void ProdutoFilhos::regrasNutricional()
{
    Q_Tabela_Nutricional.AfterInsert = [this](db::DataSet& d) {
        Campo(d, "SEQUENCIAL_PRODUTO").SetValue(Sequencial());
        Campo(d, "ID_TABELA_NUTRICIONAL").SetValue(qint64(ProximoSequencial(u"KORVA_VEN.SQ_TABELA_NUTRICIONAL"_s)));
        // Takes the highest stored code plus one: codes 1, 2 and 5 give 6, and a product without
        // rows starts at 1. Gaps are not filled.
        Campo(d, "CODIGO").SetValue(primeiro(u"  SELECT /*PRG# 1737*/ nvl(max(codigo),0) + 1 codigo \n"
                                               "    FROM korva_ven.tabela_nutricional \n"
                                               "   WHERE sequencial_produto = :sequencial_produto "_s,
                                               {{u"sequencial_produto"_s, Sequencial()}}));
    };
}

// Copies the nutrition rows of another product into this one. The product is saved and the list
// read again even when the search is given up; only the copy is skipped then. The 3 makes the
// search return the source product's key.
void ProdutoFilhos::CopiaTabelaNutricional()
{
    const QVariant s = PesquisaCodigo2(u"SELECT /*PRG# 1737*/ p.codigo_produto \"Código\", p.descricao \"Descrição\", p.sequencial_produto \"Sequencial\"\n"
                                        "  FROM korva_ven.produto p WHERE p.sequencial_produto <> :sequencial_produto"_s,
                                        3, 2, Operador::Contendo, {{u"sequencial_produto"_s, Sequencial()}});
    if (!GravaProduto()) return;
    if (!Vazio(s)) {
        // Its own transaction, committing only the copied rows.
        db::Query q;
        ExecutaEmTransacao(q.database(), [&] {
            // The copied rows are added to those the product already has, with new keys but the
            // source's codes. A product with three rows that copies two ends with five, and a code
            // may then appear twice. Doing it in one statement means that either the whole table
            // is copied or nothing is.
            executa(u"INSERT /*PRG# 1737*/ INTO korva_ven.tabela_nutricional (id_tabela_nutricional, sequencial_produto, codigo, descricao,\n"
                    "  quantidade, percentual_diario)\n"
                    "SELECT nextval('korva_ven.sq_tabela_nutricional'), :destino, codigo, descricao, quantidade, percentual_diario\n"
                    "  FROM korva_ven.tabela_nutricional WHERE sequencial_produto = :origem ORDER BY codigo, id_tabela_nutricional"_s,
                    {{u"destino"_s, Sequencial()}, {u"origem"_s, s}});
        });
    }
    // The copy went past the list's cache, so only a new read shows it.
    Reabre(Q_Tabela_Nutricional);
}

void ProdutoFilhos::MontaTemplate(QWidget* pagina)
{
    auto* g = grade(pagina, "DBGridTemplate", dsTemplate, {{u"CODIGO_PRODUTO"_s, u"Produto"_s, 120}, {u"DESC_PRODUTO"_s, u"Descrição"_s, 400}});
    // The list is built like the others and then reduced to changing and deleting.
    Template = lista(pagina, g, qryTemplate, F_Material_Detalhe_Produto_Template, u"Template"_s, "btnAdicionaTemplate", "btnAlteraTemplate",
                     "btnExcluiTemplate");
    // Templates are not added here.
    Template->Adiciona->setVisible(false);
    // Hiding the button isn't enough, since the menu has its own entry; that is disabled on the
    // next line.
    Template->Adiciona->setEnabled(false);
    Template->Adiciona1->setEnabled(false);
    Template->Exclui->SetCaption(u"&Exclui"_s);
    Template->Exclui1->SetShortCut(u"Ctrl+D"_s);
    // Replaces the opener made by lista. A request for a new row is ignored, so a template can't
    // be created even if the call comes some other way than the button.
    Template->AbreRegistro = [this](bool novo) {
        if (novo) return;
        F_Material_Detalhe_Produto_Template->AlteraRegistro(qryTemplate);
        // The layout, technical sheet and image descriptions come from joins, so they are right
        // only after the list is read again.
        Reabre(qryTemplate);
    };
    // The deletion goes through the dialog, which sends it with the statement of updTemplate.
    Template->ExcluiRegistro = [this](db::Query& q) { F_Material_Detalhe_Produto_Template->ExcluiConfirmado(q); };
}

void ProdutoFilhos::MontaReceituario(QWidget* pagina)
{
    auto* g = grade(pagina, "DBGridReceituario", DS_Receituario,
                    {{u"descricao_cultura"_s, u"Descrição Cultura"_s, 120}, {u"descricao_praga"_s, u"Praga"_s, 130},
                     {u"dosagem_aplicacao"_s, u"Doses de Aplicação"_s, 130}, {u"dose"_s, u"Quantidade"_s, 80},
                     {u"descricao_unidade_medida"_s, u"Descrição Unidade Medida "_s, 170}, {u"formulacao"_s, u"Formulação"_s, 165},
                     {u"concentracao"_s, u"Concentração"_s, 100}, {u"descricao_forma_aplicacao"_s, u"Descrição Forma Aplicação"_s, 170}});
    // The wrapped opener below adds a new read after the dialog, as the grid shows texts that only
    // the SELECT can produce.
    Receituario = lista(pagina, g, Q_Receituario, F_Material_Receituario_Detalhe, u"Receituario"_s, "SpeedButton9", "SpeedButton11",
                        "SpeedButton10");
    // The dosage text is the list's: read again after each save.
    const auto abre = Receituario->AbreRegistro;
    // Runs the normal dialog first and then refreshes the list, keeping the user on the same
    // recipe.
    Receituario->AbreRegistro = [this, abre](bool novo) {
        abre(novo);
        // Changes still waiting in the cache would be lost by closing the query, so it is reopened
        // only when nothing is pending.
        if (!Q_Receituario.UpdatesPending()) {
            // The key must be taken before the list closes, because reopening puts the cursor
            // elsewhere; Locate then returns to the recipe.
            const QVariant id = Valor(Q_Receituario, "id_receituario");
            Reabre(Q_Receituario);
            Q_Receituario.Locate(u"id_receituario"_s, id);
        }
    };
}

// The recipe's key and product are set at insertion, and its five codes are checked before it is
// posted.
void ProdutoFilhos::regrasReceituario()
{
    Q_Receituario.AfterInsert = [this](db::DataSet& d) {
        Campo(d, "id_receituario").SetValue(qint64(ProximoSequencial(u"KORVA_AGR.SQ_RECEITUARIO"_s)));
        Campo(d, "sequencial_produto").SetValue(Sequencial());
    };
    Q_Receituario.BeforePost = [](db::DataSet& d) {
        // What the recipe names must be registered.
        struct Exige {
            // The field to read, the query that looks its value up and the label used in the
            // message, so one loop can make the five checks.
            const char* campo;
            const char* sql;
            const char* rotulo;
        };
        // The dose unit and the area unit are looked up in the same table, but under their own
        // labels, so the message names the right field.
        for (const Exige& e : {Exige{"codigo_cultura", "SELECT 1 FROM korva_agr.cultura WHERE codigo_cultura = :c", "Cultura"},
                               Exige{"codigo_praga", "SELECT 1 FROM korva_agr.praga WHERE codigo_praga = :c", "Praga"},
                               Exige{"codigo_unidade_medida", "SELECT 1 FROM korva_mat.unidade_medida WHERE codigo_unidade_medida = :c",
                                     "Unidade Medida"},
                               Exige{"unidade_medida_area", "SELECT 1 FROM korva_mat.unidade_medida WHERE codigo_unidade_medida = :c",
                                     "Unidade Medida Área"},
                               Exige{"codigo_forma_aplicacao",
                                     "SELECT 1 FROM korva_agr.forma_aplicacao WHERE codigo_forma_aplicacao = :c", "Modalidade Aplicação"}}) {
            // Blanks around a code don't count, and a field with nothing else is treated as empty.
            const QString codigo = Campo(d, e.campo).AsString().trimmed();
            // The first code that is missing or unknown ends the post. Without this a bad culture,
            // pest or form of application would become a null id in the insert, and the recipe
            // would then vanish from the list, whose joins need every one of them.
            if (codigo.isEmpty() || !primeiro(QString::fromUtf8(e.sql), {{u"c"_s, codigo}}).isValid())
                erro(u"Informe um código cadastrado em \"%1\"!"_s.arg(QString::fromUtf8(e.rotulo)));
        }
    };
}

} // namespace korva::materials
