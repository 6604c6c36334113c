// The agent's order categories (their dialog and rule), payment conditions,
// payment species, quotas, sales team and substitutes, with the species and
// substitute dialogs.
#include "partners/agents/Entidade2Representante.h"
#include "partners/agents/Entidade2RepresentanteInterno.h"

#include "framework/Controles.h"
#include "framework/Globais.h"
#include "framework/OperadorPesquisa.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "partners/registry/EntidadeDetalhe.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

using namespace framework;
using agente::confirma;
using agente::informa;
using agente::kTag;
using agente::declaraEscrita;
using agente::naoVinculado;
using agente::novaLinhaLista;
using agente::recusaRepetido;
using agente::sqlTodas;

// Each pointer names the open dialog of its kind: the constructor sets it and the destructor
// clears it, but only while it still points at that instance, so a dialog freed late cannot wipe
// the entry of a newer one. It is null when no such dialog exists, so readers must test it first,
// as the category list's BeforePost does.
TF_Entidade2_Representante_Detalhe_Especie_Cobranca* F_Entidade2_Representante_Detalhe_Especie_Cobranca = nullptr;
TF_Entidade2_Representante_Detalhe_Suplente* F_Entidade2_Representante_Detalhe_Suplente = nullptr;
TF_Entidade2_RepresentanteCateg* F_Entidade2_RepresentanteCateg = nullptr;

namespace agente {

// A list row whose item is already the agent's refuses the post.
void recusaRepetido(db::DataSet& q, const char* campo, const QString& tabela, const QString& mensagem)
{
    // A new row is always checked. An edited row is checked only when the item changed, because
    // the query would otherwise find the row's own stored link and refuse it: changing just the
    // minimum order of a species leaves here without a query.
    const bool novo = q.State() == db::DataSetState::Insert;
    if (!novo && Campo(q, campo).AsString() == Campo(q, campo).OldValue().toString()) return;
    db::Query d;
    // Table and column names are placed into the text and so must come from literals in the code;
    // the item and the agent code travel as parameters. The agent code is read from the row
    // itself, so the new-record handler must have filled it before the post.
    d.SQL().SetText(kTag + u" SELECT 1 FROM %1 WHERE %2 = :V AND CODIGO_REPRESENTANTE = :R"_s.arg(tabela, QString::fromLatin1(campo)));
    d.ParamByName(u"V"_s).SetValue(Valor(q, campo));
    d.ParamByName(u"R"_s).SetValue(Valor(q, "CODIGO_REPRESENTANTE"));
    d.Open();
    // One matching link is enough. The user sees the message first, and the exception then leaves
    // BeforePost, so the row is not posted and the caller's own clean-up runs.
    if (!d.IsEmpty()) {
        informa(mensagem);
        throw platform::Abort();
    }
}

// Key and agent code of a new list row.
std::function<void(db::DataSet&)> novaLinhaLista(TF_Entidade2_Representante& f, const char* chave, const QString& sequencia)
{
    // The handler outlives this call: it keeps a reference to the form and the bare chave pointer,
    // so the form must live as long as the dataset uses it and chave must be a string literal,
    // while the sequence name is copied. The agent code is read when a row is created, not when
    // the list is set up, so a code assigned later is still picked up.
    return [&f, chave, sequencia](db::DataSet& q) {
        Campo(q, chave).SetAsFloat(ProximoSequencial(sequencia));
        Campo(q, "CODIGO_REPRESENTANTE").SetAsFloat(double(f.CodigoRepresentante()));
    };
}

// The writes of a list whose link holds the key, the agent and the item columns.
void declaraEscrita(ListaAgente& l, const QString& tabela, const QString& chave, const QStringList& colunas, bool altera)
{
    // The key goes first, then the agent code, then the item columns. For the payment conditions
    // that gives ID_CONDICAO_PAGAMENTO_REPRES, CODIGO_REPRESENTANTE,
    // SEQUENCIAL_CONDICAO_PAGAMENTO. Columns that the list's SELECT joins in for display must stay
    // out of colunas, as they do not belong to the link table.
    QStringList todas{chave, u"CODIGO_REPRESENTANTE"_s};
    todas << colunas;
    DeclaraEscrita(l.Upd, kTag, tabela, todas, altera);
}

// "Adicionar Todas": every item of the source without a link for the agent.
QString sqlTodas(const QString& tabela, const QString& chave, const QString& sequencia, const QString& item, const QString& origem,
                 const QString& extras, const QString& valoresExtras)
{
    // The item column must have the same name in the source and in the link, since %3 stands for
    // both. The NOT EXISTS lets the statement run again and add just what is missing, and nextval
    // gives each inserted row its own key. Extras need their own leading comma: ", PEDIDO_MINIMO"
    // and ", 1" extend the column list and the SELECT list alike, and when left empty they add
    // nothing.
    return kTag + u" INSERT INTO %1 (%2, CODIGO_REPRESENTANTE, %3%6)\n"
                  "SELECT nextval('%4'), :CODIGO_REPRESENTANTE, O.%3%7\n"
                  "  FROM %5 O\n"
                  " WHERE NOT EXISTS (SELECT 1 FROM %1 X WHERE X.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE AND X.%3 = O.%3)"_s
                      .arg(tabela, chave, item, sequencia.toLower(), origem, extras, valoresExtras);
}

// What the agent does not have yet of a source, for the searches.
QString naoVinculado(const QString& tabela, const QString& item, const QString& alias)
{
    // The alias must be the one the caller gives the source in its own FROM, and the caller must
    // bind :AGENTE. With ID_COTA_VENDA and C the condition ends in X.ID_COTA_VENDA =
    // C.ID_COTA_VENDA. It fits only where the link and the source name the item column alike.
    return u"NOT EXISTS (SELECT 1 FROM %1 X WHERE X.CODIGO_REPRESENTANTE = :AGENTE AND X.%2 = %3.%2)"_s.arg(tabela, item, alias);
}

} // namespace agente

// Adds one searched item to a list. Append fires OnNewRecord, which supplies the key and the agent
// code, preenche then sets the item, and Post runs the list's BeforePost if it has one. The
// pending row is written next and the list reopened, because the joined columns come from the
// SELECT: for a quota only ID_COTA_VENDA is set here, and its code and description appear on
// reopening.
void TF_Entidade2_Representante::adicionaPesquisado(ListaAgente& l, const std::function<void(db::DataSet&)>& preenche)
{
    l.Q.Append();
    try {
        preenche(l.Q);
        l.Q.Post();
    } catch (...) {
        // Whatever was thrown, an Abort included, the half-filled row is dropped so that the list
        // does not stay in insert state. The exception goes on to the caller, so nothing is
        // written and the list is not reopened.
        l.Q.Cancel();
        throw;
    }
    AplicaPendentes(l.Q);
    reabre(l.Q);
}

// Runs a dialog over the list's current row: operacao 0 adds, 1 edits and any other value deletes
// after a question. The dialog arrives as a factory and not as an object, so none is built when
// there is no row to work on.
void TF_Entidade2_Representante::dialogoQueConfirma(ListaAgente& l, int operacao,
                                                    const std::function<TF_DetailGridBase*()>& cria)
{
    // Editing and deleting need a current row, so on a closed or empty list they end without a
    // message. Adding goes on, since an empty list is a normal place to start.
    if (operacao != 0 && (!l.Q.Active() || l.Q.IsEmpty())) return;
    ConfirmaTransacao();
    TF_DetailGridBase* d = cria();
    // The clean-up sits in a destructor so that it runs on a normal end, on a "no" to the question
    // and on an exception alike. Its order matters: the dialog bound to the list is freed first,
    // then a transaction is made sure of, and only then is the list read again inside it.
    struct Fim {
        TF_Entidade2_Representante& f;
        ListaAgente& l;
        ui::Form* d;
        ~Fim()
        {
            d->Free();
            // A refused save rolled the transaction back: the hub's writes go on in one.
            db::Database& base = db::Database::Get(u"Data_Base"_s);
            if (!base.InTransaction()) base.StartTransaction();
            f.reabre(l.Q);
        }
    } fim{*this, l, d};
    // Deleting opens no record in the dialog: it asks the dialog's own question and calls
    // ExcluiConfirmado only on a yes. After a no, nothing is changed, but the list is still
    // reopened.
    if (operacao == 0) d->NovoRegistro(l.Q);
    else if (operacao == 1) d->AlteraRegistro(l.Q);
    else if (confirma(d->PerguntaExclusao())) d->ExcluiConfirmado(l.Q);
}

// Sets up six lists, and five of them in full: SELECT, writes, new-row handler, page and buttons.
// The categories get only their writes, handlers and dialog here. In the others the button
// handlers are attached after paginaLista, and that order should be kept. The handlers capture the
// form and read the agent code when they run, not now.
void TF_Entidade2_Representante::criaOutrasListas()
{
    // Order categories: their dialog, which commits, and their rule.
    auto& cat = Categorias;
    // DEFAULT is a reserved word in SQL, so the column name carries quotes, and quoting also fixes
    // its lower-case spelling. The dataset code reaches the same column as DEFAULT, without
    // quotes.
    declaraEscrita(cat, u"KORVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE"_s, u"ID_CATEGORIA_PEDIDO_REPRESENT"_s,
                   {u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"\"default\""_s}, true);
    const auto novaCategoria = novaLinhaLista(*this, "ID_CATEGORIA_PEDIDO_REPRESENT", u"KORVA_VEN.SQ_CATEGORIA_PEDIDO_REPRESENT"_s);
    // Wraps the shared handler instead of replacing it: the key and the agent code are still
    // filled, and then the mark starts at 0, the value the dialog's check box uses for unmarked.
    cat.Q.OnNewRecord = [novaCategoria](db::DataSet& q) {
        novaCategoria(q);
        Campo(q, "DEFAULT").SetAsInteger(0);
    };
    cat.Q.BeforePost = [](db::DataSet& q) {
        db::Field& c = Campo(q, "SEQUENCIAL_CATEGORIA_PEDIDO");
        // The shared check passes an empty category (0); the list needs one.
        const bool vazia = c.IsNull() || c.AsFloat() == 0;
        if (vazia) {
            ui::Dialogs::MessageBox(u"Categoria não informada!"_s, u"Atenção"_s, ui::MB_ICONWARNING);
        }
        // The order of the tests matters. An empty category is refused at once; otherwise
        // CategoriaPedidoAtiva is asked only for a new row or a changed category. A link to
        // category 7 that has since become inactive can therefore still have its default mark
        // changed, because "7" equals the old value and the check is skipped.
        if (vazia || ((q.State() == db::DataSetState::Insert || c.AsString() != c.OldValue().toString()) &&
                      !CategoriaPedidoAtiva(c.AsFloat()))) {
            // A post may come while no category dialog is open, hence the null test. The control
            // is found by the name given in the dialog's constructor, so the two spellings must
            // stay in step, and focus moves only to a field that can take it.
            if (F_Entidade2_RepresentanteCateg) {
                QWidget* campo = F_Entidade2_RepresentanteCateg->Campos->controle(u"dbSequencialCateg"_s);
                if (campo && campo->isVisible() && campo->isEnabled()) campo->setFocus();
            }
            throw platform::Abort();
        }
        // This text is for display and is not among the written columns. It is set here so that
        // the row agrees with its mark as soon as it is posted: 1 gives "Sim" and anything else an
        // empty text.
        Campo(q, "DESCRICAO_DEFAULT").SetAsString(Campo(q, "DEFAULT").AsInteger() == 1 ? u"Sim"_s : QString());
    };
    auto categoria = [this](int operacao) {
        Prepara(false);
        dialogoQueConfirma(Categorias, operacao, [this] { return ui::Form::Create<TF_Entidade2_RepresentanteCateg>(*this); });
    };
    ligaDialogo(cat, [categoria](bool novo) { categoria(novo ? 0 : 1); });

    // Payment conditions.
    auto& cond = Condicoes;
    // QTDE_PARCELAS counts joined rows, not instalments as such. The LEFT JOIN keeps one row for a
    // condition that has none, so that condition shows 1, the same as a condition with a single
    // instalment, while one with three shows 3.
    cond.Q.SQL().SetText(kTag + u" SELECT CR.*, C.CODIGO_CONDICAO_PAGAMENTO, C.DESCRICAO,\n"
                                "       (SELECT COUNT(*) FROM KORVA_VEN.CONDICAO_PAGAMENTO C2 LEFT JOIN KORVA_VEN.PARCELA_CONDICAO P"
                                " ON P.SEQUENCIAL_CONDICAO_PAGAMENTO = C2.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                                "         WHERE C2.SEQUENCIAL_CONDICAO_PAGAMENTO = CR.SEQUENCIAL_CONDICAO_PAGAMENTO) QTDE_PARCELAS\n"
                                "  FROM KORVA_VEN.CONDICAO_PAGAMENTO_REPRES CR\n"
                                "  JOIN KORVA_VEN.CONDICAO_PAGAMENTO C ON C.SEQUENCIAL_CONDICAO_PAGAMENTO = CR.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                                " WHERE CR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE ORDER BY C.CODIGO_CONDICAO_PAGAMENTO"_s);
    declaraEscrita(cond, u"KORVA_VEN.CONDICAO_PAGAMENTO_REPRES"_s, u"ID_CONDICAO_PAGAMENTO_REPRES"_s,
                   {u"SEQUENCIAL_CONDICAO_PAGAMENTO"_s}, false);
    cond.Q.OnNewRecord = novaLinhaLista(*this, "ID_CONDICAO_PAGAMENTO_REPRES", u"KORVA_VEN.SQ_CONDICAO_PAGAMENTO_REPRES"_s);
    cond.perguntaTodas = u"Confirma a inclusão de todas as condições de pagamento?"_s;
    cond.sqlTodas = sqlTodas(u"KORVA_VEN.CONDICAO_PAGAMENTO_REPRES"_s, u"ID_CONDICAO_PAGAMENTO_REPRES"_s,
                             u"KORVA_VEN.SQ_CONDICAO_PAGAMENTO_REPRES"_s, u"SEQUENCIAL_CONDICAO_PAGAMENTO"_s,
                             u"KORVA_VEN.CONDICAO_PAGAMENTO"_s);
    paginaLista(TS_Condicoes, cond, "GridCondicao",
                {{u"CODIGO_CONDICAO_PAGAMENTO"_s, u"Código"_s, 80}, {u"DESCRICAO"_s, u"Descrição"_s, 300},
                 {u"QTDE_PARCELAS"_s, u"Qtde. Parcelas"_s, 90}},
                "Condicao", true, false, true);
    cond.Adiciona->OnClick = [this](QObject*) {
        Prepara();
        // The first number is the position of the column that comes back, here the condition's
        // visible code and not the key the link stores. The condition built by naoVinculado leaves
        // out what the agent already has, and its :AGENTE is bound in the last argument.
        const QVariant codigo = PesquisaCodigo2(kTag + u" SELECT C.CODIGO_CONDICAO_PAGAMENTO \"Código\", C.DESCRICAO \"Descrição\""
                                                       " FROM KORVA_VEN.CONDICAO_PAGAMENTO C WHERE "_s +
                                                    naoVinculado(u"KORVA_VEN.CONDICAO_PAGAMENTO_REPRES"_s,
                                                                 u"SEQUENCIAL_CONDICAO_PAGAMENTO"_s, u"C"_s),
                                                1, 2, Operador::Contendo, {{u"AGENTE"_s, double(CodigoRepresentante())}});
        // An empty result means nothing was chosen, so it must end here, before a row is appended
        // and a key drawn for it.
        if (Vazio(codigo)) return;
        // The link stores SEQUENCIAL_CONDICAO_PAGAMENTO, so the chosen code is translated by a
        // lookup. The code itself is set only on the row in memory and is not among the written
        // columns. Capturing codigo by reference works because the filler is called before
        // adicionaPesquisado returns.
        adicionaPesquisado(Condicoes, [&codigo](db::DataSet& q) {
            Campo(q, "CODIGO_CONDICAO_PAGAMENTO").SetValue(codigo);
            Campo(q, "SEQUENCIAL_CONDICAO_PAGAMENTO")
                .SetValue(RetornaCampo(u"KORVA_VEN.CONDICAO_PAGAMENTO"_s, u"SEQUENCIAL_CONDICAO_PAGAMENTO"_s,
                                       u"CODIGO_CONDICAO_PAGAMENTO"_s, {}, codigo));
        });
    };
    cond.Exclui->OnClick = [this](QObject*) {
        Prepara();
        exclui(Condicoes);
    };

    // Payment species, through their dialog (written, not committed).
    auto& esp = Especies;
    // The ELSE takes in every other TIPO, null included, and shows it as "A VISTA"; only CO, CA
    // and CH have texts of their own.
    esp.Q.SQL().SetText(kTag + u" SELECT ER.*, E.DESCRICAO, CASE E.TIPO WHEN 'CO' THEN 'COBRANÇA' WHEN 'CA' THEN 'CARTEIRA'"
                               " WHEN 'CH' THEN 'CHEQUE PRÉ' ELSE 'A VISTA' END DESCRICAO_TIPO\n"
                               "  FROM KORVA_FIN.ESPECIE_COBRANCA_REPRES ER\n"
                               "  JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = ER.ID_ESPECIE_COBRANCA\n"
                               " WHERE ER.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE ORDER BY ER.ID_ESPECIE_COBRANCA"_s);
    declaraEscrita(esp, u"KORVA_FIN.ESPECIE_COBRANCA_REPRES"_s, u"ID_ESPECIE_COBRANCA_REPRES"_s,
                   {u"ID_ESPECIE_COBRANCA"_s, u"PEDIDO_MINIMO"_s}, true);
    esp.Q.AfterOpen = [](db::DataSet& q) { Campo(q, "PEDIDO_MINIMO").DisplayFormat = u",0.00;-,0.00"_s; };
    esp.Q.OnNewRecord = novaLinhaLista(*this, "ID_ESPECIE_COBRANCA_REPRES", u"KORVA_FIN.SQ_ESPECIE_COBRANCA_REPRES"_s);
    // Runs for rows posted from the dialog, in a fixed order: the species must exist before the
    // search for a repeated link makes sense. The lookup asks for the same column it searches by,
    // so an empty answer means there is no such species.
    esp.Q.BeforePost = [](db::DataSet& q) {
        // The code's exit has just said it is unknown: the save stops there rather than at the database.
        if (Vazio(RetornaCampo(u"KORVA_FIN.ESPECIE_COBRANCA"_s, u"ID_ESPECIE_COBRANCA"_s, u"ID_ESPECIE_COBRANCA"_s, {},
                               Campo(q, "ID_ESPECIE_COBRANCA").AsFloat())))
            throw platform::Abort();
        // Reached only with a known species. When only the minimum order of an existing row was
        // edited, the code equals its old value and this returns without a query.
        recusaRepetido(q, "ID_ESPECIE_COBRANCA", u"KORVA_FIN.ESPECIE_COBRANCA_REPRES"_s, u"Espécie pagamento já cadastrada!"_s);
    };
    esp.perguntaTodas = u"Confirma a inclusão de todas as espécies de pagamento?"_s;
    // PEDIDO_MINIMO is given along with the species, so each species added in bulk starts with a
    // minimum order of 1, which can then be edited row by row. The two extra arguments must list
    // columns and values in the same order.
    esp.sqlTodas = sqlTodas(u"KORVA_FIN.ESPECIE_COBRANCA_REPRES"_s, u"ID_ESPECIE_COBRANCA_REPRES"_s,
                            u"KORVA_FIN.SQ_ESPECIE_COBRANCA_REPRES"_s, u"ID_ESPECIE_COBRANCA"_s, u"KORVA_FIN.ESPECIE_COBRANCA"_s,
                            u", PEDIDO_MINIMO"_s, u", 1"_s);
    paginaLista(TS_Especies, esp, "GridEspecie",
                {{u"ID_ESPECIE_COBRANCA"_s, u"Código"_s, 70}, {u"DESCRICAO"_s, u"Descrição"_s, 260},
                 {u"DESCRICAO_TIPO"_s, u"Tipo"_s, 100}, {u"PEDIDO_MINIMO"_s, u"Pedido Mínimo"_s, 100}},
                "Especie", true, true, true);
    // Unlike dialogoQueConfirma, this neither calls ConfirmaTransacao nor starts a transaction.
    // The empty test applies to editing only and comes before the dialog is created. The local Fim
    // then frees the dialog and reopens the list on each way out, an exception included, so no
    // later line may use d after the block ends.
    auto especie = [this](bool novo) {
        Prepara();
        if (!novo && Especies.Q.IsEmpty()) return;
        auto* d = ui::Form::Create<TF_Entidade2_Representante_Detalhe_Especie_Cobranca>(*this);
        struct Fim {
            TF_Entidade2_Representante& f;
            ui::Form* d;
            ~Fim()
            {
                d->Free();
                // Closing the species dialog reopens the list, whatever was answered.
                f.reabre(f.Especies.Q);
            }
        } fim{*this, d};
        if (novo) d->NovoRegistro(Especies.Q);
        else d->AlteraRegistro(Especies.Q);
    };
    ligaDialogo(esp, especie);
    esp.Exclui->OnClick = [this](QObject*) {
        Prepara();
        exclui(Especies);
    };

    // Sales quotas (shown for companies of other lines of business).
    auto& cota = Cotas;
    // Any ESPECIE other than QT, null included, reads as "Valor Vendido". A null VOLUME_GERAL
    // counts as 0 and so reads "Não", while any other number reads "Sim".
    cota.Q.SQL().SetText(kTag + u" SELECT CR.*, C.CODIGO_COTA, C.DESCRICAO,"
                                " CASE WHEN C.ESPECIE = 'QT' THEN 'Quantidade Vendida' ELSE 'Valor Vendido' END DESCRICAO_ESPECIE,"
                                " CASE WHEN COALESCE(C.VOLUME_GERAL, 0) = 0 THEN 'Não' ELSE 'Sim' END DESCRICAO_VOLUME\n"
                                "  FROM KORVA_VEN.COTA_VENDA_REPRESENTANTE CR\n"
                                "  JOIN KORVA_VEN.COTA_VENDA C ON C.ID_COTA_VENDA = CR.ID_COTA_VENDA\n"
                                " WHERE CR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE ORDER BY C.CODIGO_COTA"_s);
    declaraEscrita(cota, u"KORVA_VEN.COTA_VENDA_REPRESENTANTE"_s, u"ID_COTA_VENDA_REPRESENTANTE"_s, {u"ID_COTA_VENDA"_s}, false);
    // declaraEscrita was called with altera false for this list, so its UPDATE is given here by
    // hand and changes only the quota. The OLD_ parameter stands for the key as it was read, which
    // is what identifies the row to update.
    cota.Upd.ModifySQL().SetText(kTag + u" UPDATE KORVA_VEN.COTA_VENDA_REPRESENTANTE SET ID_COTA_VENDA = :ID_COTA_VENDA"
                                        " WHERE ID_COTA_VENDA_REPRESENTANTE = :OLD_ID_COTA_VENDA_REPRESENTANTE"_s);
    cota.Q.OnNewRecord = novaLinhaLista(*this, "ID_COTA_VENDA_REPRESENTANTE", u"KORVA_VEN.SQ_COTA_VENDA_REPRESENTANTE"_s);
    cota.perguntaTodas = u"Confirma a inclusão de todas as cotas?"_s;
    cota.sqlTodas = sqlTodas(u"KORVA_VEN.COTA_VENDA_REPRESENTANTE"_s, u"ID_COTA_VENDA_REPRESENTANTE"_s,
                             u"KORVA_VEN.SQ_COTA_VENDA_REPRESENTANTE"_s, u"ID_COTA_VENDA"_s, u"KORVA_VEN.COTA_VENDA"_s);
    paginaLista(TS_Cotas, cota, "GridCota",
                {{u"CODIGO_COTA"_s, u"Código"_s, 70}, {u"DESCRICAO"_s, u"Descrição"_s, 260},
                 {u"DESCRICAO_ESPECIE"_s, u"Espécie"_s, 130}, {u"DESCRICAO_VOLUME"_s, u"Volume Geral de Vendas"_s, 150}},
                "Cota", true, false, true);
    cota.Adiciona->OnClick = [this](QObject*) {
        Prepara();
        // Position 3 is the quota's key, which the link stores directly, so no lookup from the
        // visible code is needed here as it is for the conditions.
        const QVariant id = PesquisaCodigo2(kTag + u" SELECT C.CODIGO_COTA \"Código\", C.DESCRICAO \"Descrição\","
                                                   " C.ID_COTA_VENDA \"Sequencial\" FROM KORVA_VEN.COTA_VENDA C WHERE "_s +
                                                naoVinculado(u"KORVA_VEN.COTA_VENDA_REPRESENTANTE"_s, u"ID_COTA_VENDA"_s, u"C"_s),
                                            3, 2, Operador::Contendo, {{u"AGENTE"_s, double(CodigoRepresentante())}});
        if (Vazio(id)) return;
        adicionaPesquisado(Cotas, [&id](db::DataSet& q) { Campo(q, "ID_COTA_VENDA").SetValue(id); });
    };
    cota.Exclui->OnClick = [this](QObject*) {
        Prepara();
        exclui(Cotas);
    };
    // The menu has the grid as its parent, so Qt deletes it together with the grid. Its entries
    // click the page's buttons instead of repeating their work, so a change to the button handlers
    // reaches the menu and its shortcuts too.
    auto* menu = new ui::PopupMenu(cota.Grid);
    menu->setObjectName(u"PopupMenuCota"_s);
    menu->AddItem(u"AdicionaCota"_s, u"Adiciona"_s, u"Ins"_s, cota.Grid)->OnClick = [this](QObject*) { Cotas.Adiciona->Click(); };
    menu->AddItem(u"ExcluiCota"_s, u"Exclui"_s, u"Ctrl+Del"_s, cota.Grid)->OnClick = [this](QObject*) { Cotas.Exclui->Click(); };
    // Qt emits customContextMenuRequested only under this policy; without it the connection below
    // would never fire.
    cota.Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports the point in viewport coordinates, so it is mapped through
    // the viewport and not the grid. Mapping through the grid would shift the menu by the size of
    // the headers.
    connect(cota.Grid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(Cotas.Grid->viewport()->mapToGlobal(p)); });

    // The sales team (agricultural companies).
    auto& vend = Vendedores;
    // ORDER BY 5 is a position in the SELECT list, which begins with AV.*, so a column added to
    // AGENTE_VENDEDOR moves the sort to another column. The alias "NOME VENDEDOR" contains a
    // space, and the grid definition below must spell it the same way.
    vend.Q.SQL().SetText(kTag + u" SELECT AV.*, R.NOME_FANTASIA \"NOME VENDEDOR\", R.CODIGO_GERENTE\n"
                                "  FROM KORVA_FIN.AGENTE_VENDEDOR AV\n"
                                "  JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = AV.CODIGO_VENDEDOR\n"
                                " WHERE AV.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE ORDER BY 5"_s);
    declaraEscrita(vend, u"KORVA_FIN.AGENTE_VENDEDOR"_s, u"ID_AGENTE_VENDEDOR"_s, {u"CODIGO_VENDEDOR"_s}, false);
    vend.Q.OnNewRecord = novaLinhaLista(*this, "ID_AGENTE_VENDEDOR", u"KORVA_FIN.SQ_AGENTE_VENDEDOR"_s);
    {
        // The team page already has a vertical layout, which the cast relies on, so the list gets
        // a widget of its own inside it. The stretch of 1 lets that widget take the spare height.
        auto* lista = new QWidget(TS_Equipe);
        static_cast<QVBoxLayout*>(TS_Equipe->layout())->addWidget(lista, 1);
        paginaLista(lista, vend, "GridVendedor", {{u"CODIGO_VENDEDOR"_s, u"Código"_s, 80}, {u"NOME VENDEDOR"_s, u"Vendedor"_s, 320}},
                    "Vendedor", true, false, false);
    }
    vend.Adiciona->OnClick = [this](QObject*) {
        Prepara();
        // The condition is written out because naoVinculado expects one column name on both sides,
        // and here CODIGO_VENDEDOR in the link matches CODIGO_REPRESENTANTE in the source. The
        // code is the second column of this search, hence the 2.
        const QVariant codigo =
            PesquisaCodigo2(kTag + u" SELECT R.NOME_FANTASIA \"Fantasia\", R.CODIGO_REPRESENTANTE \"Código\", R.CGC_CPF \"CPF/CNPJ\""
                                   " FROM KORVA_FIN.REPRESENTANTE R\n WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.AGENTE_VENDEDOR X"
                                   " WHERE X.CODIGO_REPRESENTANTE = :AGENTE AND X.CODIGO_VENDEDOR = R.CODIGO_REPRESENTANTE)"_s,
                            2, 1, Operador::Contendo, {{u"AGENTE"_s, double(CodigoRepresentante())}});
        if (Vazio(codigo)) return;
        adicionaPesquisado(Vendedores, [&codigo](db::DataSet& q) { Campo(q, "CODIGO_VENDEDOR").SetValue(codigo); });
    };
    vend.Exclui->OnClick = [this](QObject*) {
        Prepara();
        exclui(Vendedores, u"Deseja excluir este registro?"_s);
    };

    // Substitutes, through their dialog (which commits).
    auto& sup = Suplentes;
    // The LEFT JOIN keeps a substitute in the list even when no REPRESENTANTE row matches its
    // code; the name and contact columns are then empty. The key closes the ORDER BY, so periods
    // starting on the same day keep a fixed order.
    sup.Q.SQL().SetText(kTag + u" SELECT S.*, R.RAZAO_SOCIAL, R.FONE, R.FONE_CELULAR, R.E_MAIL\n"
                               "  FROM KORVA_FIN.SUPLENTE S\n"
                               "  LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = S.CODIGO_SUPLENTE\n"
                               " WHERE S.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE ORDER BY S.DATA_INICIAL, S.ID_SUPLENTE"_s);
    declaraEscrita(sup, u"KORVA_FIN.SUPLENTE"_s, u"ID_SUPLENTE"_s, {u"CODIGO_SUPLENTE"_s, u"DATA_INICIAL"_s, u"DATA_FINAL"_s}, true);
    sup.Q.AfterOpen = [](db::DataSet& q) {
        for (const char* c : {"DATA_INICIAL", "DATA_FINAL"}) Campo(q, c).DisplayFormat = u"dd/mm/yyyy"_s;
    };
    sup.Q.OnNewRecord = novaLinhaLista(*this, "ID_SUPLENTE", u"Korva_Fin.SQ_Suplente"_s);
    {
        paginaLista(TS_Suplente, sup, "GridSuplente",
                    {{u"CODIGO_SUPLENTE"_s, u"Código"_s, 70}, {u"RAZAO_SOCIAL"_s, u"Suplente"_s, 240},
                     {u"DATA_INICIAL"_s, u"Data Inicial"_s, 90}, {u"DATA_FINAL"_s, u"Data Final"_s, 90},
                     {u"FONE"_s, u"Telefone"_s, 100}, {u"FONE_CELULAR"_s, u"Celular"_s, 100}, {u"E_MAIL"_s, u"E-Mail"_s, 180}},
                    "Suplente", true, true, false);
    }
    // All three operations go through here, deletion included, so the substitutes do not use
    // exclui as the other lists with their own buttons do.
    auto suplente = [this](int operacao) {
        dialogoQueConfirma(Suplentes, operacao, [this] { return ui::Form::Create<TF_Entidade2_Representante_Detalhe_Suplente>(*this); });
    };
    // While the agent's role is still being inserted, VinculaPapelEntidade has to run before the
    // dialog opens, because the new substitute row takes its agent code from the form at that
    // moment. If that call leaves Q_Papel out of edit state, it is put back so that the user can
    // go on editing the agent.
    sup.Adiciona->OnClick = [this, suplente](QObject*) {
        if (Q_Papel.State() == db::DataSetState::Insert) {
            VinculaPapelEntidade();
            if (!Editando(Q_Papel)) Q_Papel.Edit();
        }
        suplente(0);
    };
    sup.Modifica->OnClick = [suplente](QObject*) { suplente(1); };
    sup.Exclui->OnClick = [suplente](QObject*) { suplente(2); };
}

// ---- the species dialog (its own save) --------------------------------------------------

TF_Entidade2_Representante_Detalhe_Especie_Cobranca::TF_Entidade2_Representante_Detalhe_Especie_Cobranca(
    TF_Entidade2_Representante& agente)
    : TF_Entidade2_Representante_Dialogo(agente, agente.Especies)
{
    setObjectName(u"F_Entidade2_Representante_Detalhe_Especie_Cobranca"_s);
    SetCaption(u"Detalhe Cobrança Entidade Representante"_s);
    F_Entidade2_Representante_Detalhe_Especie_Cobranca = this;
    perguntaDaBase_ = false;
    TF_Entidade2_Representante* f = &agente;
    // The fields are bound to the list's own data source, so the dialog edits the list's current
    // row directly and keeps no copy. The callbacks hold a plain pointer to the agent form, which
    // must therefore outlive the dialog.
    Campos = std::make_unique<LinhasCampos>(Client(), &agente.Especies.DS, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"ID_ESPECIE_COBRANCA"_s, .tipo = TipoCampo::Codigo, .nome = u"edtEspecie"_s, .largura = 80,
         .codigo = {.pesquisar = [f] {
                        return PesquisaCodigo2(kTag + u" SELECT E.ID_ESPECIE_COBRANCA \"Código\", E.DESCRICAO \"Descrição\","
                                                      " E.TIPO \"Tipo\" FROM KORVA_FIN.ESPECIE_COBRANCA E WHERE "_s +
                                                   naoVinculado(u"KORVA_FIN.ESPECIE_COBRANCA_REPRES"_s, u"ID_ESPECIE_COBRANCA"_s, u"E"_s),
                                               1, 2, Operador::Contendo, {{u"AGENTE"_s, double(f->CodigoRepresentante())}});
                    },
                    .aoSair = [f](CampoCodificado& c) {
                        // The bound field already holds the typed code when this runs, so the
                        // lookup reads it from the row and not from the edit control.
                        db::Query& q = f->Especies.Q;
                        const QVariant d = RetornaCampo(u"KORVA_FIN.ESPECIE_COBRANCA"_s, u"DESCRICAO"_s, u"ID_ESPECIE_COBRANCA"_s, {},
                                                        Campo(q, "ID_ESPECIE_COBRANCA").AsFloat());
                        // An unknown code brings a message and returns the focus but throws
                        // nothing. The wrong code stays in the row, and it is the list's
                        // BeforePost that stops it from being saved.
                        if (Vazio(d)) {
                            ui::Dialogs::MessageDlg(u"Espécie Cobrança não Cadastrada !"_s, ui::MsgDlgType::Error, ui::mbOK);
                            c.Descricao->clear();
                            c.Edit->setFocus();
                            return;
                        }
                        // Fields can be set only in an edit or insert state, and leaving the code
                        // field does not guarantee one. DESCRICAO is a joined column outside the
                        // written ones, so setting it changes only what is shown.
                        if (!Editando(q)) q.Edit();
                        Campo(q, "DESCRICAO").SetValue(d);
                        c.Descricao->SetCaption(d.toString());
                    },
                    .nomeDescricao = u"lblDescricaoEspecie"_s, .campoDescricao = u"DESCRICAO"_s}},
        {.rotulo = u"Pedido Mínimo"_s, .campo = u"PEDIDO_MINIMO"_s, .tipo = TipoCampo::Valor, .nome = u"edtPedidoMinimo"_s,
         .largura = 100},
    });
    ClientLayout()->addStretch(1);
    // The control is looked up by the nome given above, so Campos must be built first and both
    // spellings must match.
    FirstTabField = Campos->controle(u"edtEspecie"_s);
    resize(480, 160);
}

TF_Entidade2_Representante_Detalhe_Especie_Cobranca::~TF_Entidade2_Representante_Detalhe_Especie_Cobranca()
{
    if (F_Entidade2_Representante_Detalhe_Especie_Cobranca == this) F_Entidade2_Representante_Detalhe_Especie_Cobranca = nullptr;
}

// ---- the substitute dialog (the record form's save) ---------------------------------------

TF_Entidade2_Representante_Detalhe_Suplente::TF_Entidade2_Representante_Detalhe_Suplente(TF_Entidade2_Representante& agente)
    : TF_DetailGrid2(&agente)
{
    setObjectName(u"F_Entidade2_Representante_Detalhe_Suplente"_s);
    SetCaption(u"Detalhes Suplente"_s);
    F_Entidade2_Representante_Detalhe_Suplente = this;
    TF_Entidade2_Representante* f = &agente;
    // One filter serves both the search and the exit check, so a typed code must meet the same
    // conditions as a searched one: an agent of type P whose entity exists. The search alone adds
    // the test for an existing link; the exit check leaves it out, so a row being edited passes
    // with its own code.
    const QString suplentes = u" FROM KORVA_FIN.REPRESENTANTE R WHERE R.TIPO_AGENTE = 'P'"
                              " AND EXISTS (SELECT 1 FROM KORVA_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = R.ID_ENTIDADE)"_s;
    Campos = std::make_unique<LinhasCampos>(Client(), &agente.Suplentes.DS, std::initializer_list<CampoTela>{
        {.rotulo = u"Suplente"_s, .campo = u"CODIGO_SUPLENTE"_s, .tipo = TipoCampo::Codigo, .nome = u"edtSuplente"_s, .largura = 80,
         .codigo = {.pesquisar = [f, suplentes] {
                        // The search form is a shared object, so its SQL, parameter, result column
                        // and word search are all set again on each use. The parameter is bound
                        // after the text because it belongs to that text. ResultField 1 returns
                        // the code, and :WordSearch is not bound here but left to the form.
                        auto* p = F_PesquisaGlobal;
                        p->Query.Close();
                        p->Query.SQL().SetText(kTag + u" SELECT R.CODIGO_REPRESENTANTE \"Código\", R.RAZAO_SOCIAL \"Descrição\""_s +
                                               suplentes +
                                               u"\n   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.SUPLENTE S WHERE S.CODIGO_REPRESENTANTE ="
                                               " :AGENTE AND S.CODIGO_SUPLENTE = R.CODIGO_REPRESENTANTE)\n"
                                               "   AND UPPER(R.RAZAO_SOCIAL) LIKE :WordSearch ORDER BY 2"_s);
                        p->Query.ParamByName(u"AGENTE"_s).SetAsFloat(double(f->CodigoRepresentante()));
                        p->ResultField = 1;
                        p->WordSearch = true;
                        return p->Open();
                    },
                    .aoSair = [f, suplentes](CampoCodificado& c) {
                        db::Query& q = f->Suplentes.Q;
                        db::Query s;
                        s.SQL().SetText(kTag + u" SELECT R.RAZAO_SOCIAL, R.FONE, R.FONE_CELULAR, R.E_MAIL"_s + suplentes +
                                        u" AND R.CODIGO_REPRESENTANTE = :C"_s);
                        s.ParamByName(u"C"_s).SetAsFloat(Campo(q, "CODIGO_SUPLENTE").AsFloat());
                        s.Open();
                        // An empty code reads as 0 in the query, so it is tested on its own and
                        // does not depend on what the search for 0 finds. Unlike the species
                        // dialog, this throws after returning the focus, so whatever follows the
                        // field's exit does not go on with an invalid substitute.
                        if (Vazio(Valor(q, "CODIGO_SUPLENTE")) || s.IsEmpty()) {
                            ui::Dialogs::MessageDlg(u"Suplente Inválido !"_s, ui::MsgDlgType::Error, ui::mbOK);
                            c.Edit->setFocus();
                            throw platform::Abort();
                        }
                        if (!Editando(q)) q.Edit();
                        // Copies the new person's details into the row so that the dialog's
                        // display fields and the grid do not keep the previous substitute's. None
                        // of the four is written: the list saves only the substitute's code and
                        // the two dates besides its key and agent.
                        for (const char* campo : {"RAZAO_SOCIAL", "FONE", "FONE_CELULAR", "E_MAIL"})
                            Campo(q, campo).SetValue(Valor(s, campo));
                        c.Descricao->SetCaption(Campo(s, "RAZAO_SOCIAL").AsString());
                    },
                    .nomeDescricao = u"lblRazaoSuplente"_s}},
        {.rotulo = u"Período"_s, .campo = u"DATA_INICIAL"_s, .tipo = TipoCampo::Data, .nome = u"edtDataInicial"_s, .largura = 110},
        {.rotulo = u"a"_s, .campo = u"DATA_FINAL"_s, .tipo = TipoCampo::Data, .nome = u"edtDataFinal"_s, .largura = 110,
         .mesmaLinha = true},
        {.rotulo = u"Telefone"_s, .campo = u"FONE"_s, .tipo = TipoCampo::Exibe, .nome = u"lblFone"_s, .largura = 140},
        {.rotulo = u"Celular"_s, .campo = u"FONE_CELULAR"_s, .tipo = TipoCampo::Exibe, .nome = u"lblCelular"_s, .largura = 140,
         .mesmaLinha = true},
        {.rotulo = u"E-Mail"_s, .campo = u"E_MAIL"_s, .tipo = TipoCampo::Exibe, .nome = u"lblEmail"_s},
    });
    ClientLayout()->addStretch(1);
    FirstTabField = Campos->controle(u"edtSuplente"_s);
    resize(520, 210);
}

TF_Entidade2_Representante_Detalhe_Suplente::~TF_Entidade2_Representante_Detalhe_Suplente()
{
    if (F_Entidade2_Representante_Detalhe_Suplente == this) F_Entidade2_Representante_Detalhe_Suplente = nullptr;
}

// ---- the categories dialog (the record form's save) -----------------------------------------

TF_Entidade2_RepresentanteCateg::TF_Entidade2_RepresentanteCateg(TF_Entidade2_Representante& agente) : TF_DetailGrid5(nullptr)
{
    setObjectName(u"F_Entidade2_RepresentanteCateg"_s);
    SetCaption(u"Categorias do Representante"_s);
    F_Entidade2_RepresentanteCateg = this;
    TF_Entidade2_Representante* f = &agente;
    // The fields edit the current row of the agent's category list directly. The name
    // dbSequencialCateg is also used by that list's BeforePost to return the focus after a
    // refusal, so renaming it here means renaming it there.
    Campos = std::make_unique<LinhasCampos>(Client(), &agente.Categorias.DS, std::initializer_list<CampoTela>{
        {.rotulo = u"Código"_s, .campo = u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, .tipo = TipoCampo::Codigo, .nome = u"dbSequencialCateg"_s,
         .largura = 80,
         .codigo = {.pesquisar = [f] {
                        // The agent code as a number (0 when it is none).
                        return PesquisaCodigo5(u"/*PRG #7832*/ SELECT C.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", C.DESCRICAO \"Descrição\""
                                               " FROM KORVA_VEN.CATEGORIA_PEDIDO C WHERE C.ATIVA = 1 AND "_s +
                                                   naoVinculado(u"KORVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE"_s,
                                                                u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"C"_s),
                                               1, 2, Operador::Contendo, {}, {{u"AGENTE"_s, double(f->CodigoRepresentante())}});
                    },
                    .aoSair = [f](CampoCodificado& c) {
                        db::Query& q = f->Categorias.Q;
                        // Merely passing through the field of a row that is not being edited must
                        // not change it, so the description is left alone and no edit is started,
                        // in contrast to the other two dialogs.
                        if (!Editando(q)) return;
                        const QVariant codigo = Valor(q, "SEQUENCIAL_CATEGORIA_PEDIDO");
                        // An inactive or unknown category shows no description; the save refuses it.
                        const QString d = Vazio(codigo) ? QString()
                                                        : RetornaCampo(u"KORVA_VEN.CATEGORIA_PEDIDO"_s, u"DESCRICAO"_s,
                                                                       u"SEQUENCIAL_CATEGORIA_PEDIDO"_s, u"ativa = 1"_s, codigo)
                                                              .toString();
                        // Clear leaves the field null instead of holding an empty text. The label
                        // is set in both cases, so a description from an earlier code does not
                        // stay beside a code that has none.
                        if (d.isEmpty()) Campo(q, "DESCRICAO").Clear();
                        else Campo(q, "DESCRICAO").SetAsString(d);
                        c.Descricao->SetCaption(d);
                    },
                    .nomeBotao = u"psqCategoria"_s,
                    .nomeDescricao = u"lblDescricaoCategoria"_s}},
        {.rotulo = u"Categoria Padrão"_s, .campo = u"DEFAULT"_s, .tipo = TipoCampo::Marca, .nome = u"cbCategoriaPadrao"_s,
         .valores = {u"1"_s, u"0"_s}},
    });
    ClientLayout()->addStretch(1);
    FirstTabField = Campos->controle(u"dbSequencialCateg"_s);
    resize(480, 150);
}

TF_Entidade2_RepresentanteCateg::~TF_Entidade2_RepresentanteCateg()
{
    if (F_Entidade2_RepresentanteCateg == this) F_Entidade2_RepresentanteCateg = nullptr;
}

} // namespace korva::partners
