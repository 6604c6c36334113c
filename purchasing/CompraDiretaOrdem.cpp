// The open order of the purchasing screen: items in and out, save and cancel.
#include "purchasing/CompraDireta.h"
#include "purchasing/OrdemCompraEdicao.h"

#include "framework/Globais.h"
#include "framework/PesquisaGlobal.h"
#include "framework/Rotinas.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/CompraDiretaAdicionar.h"
#include "purchasing/Dinheiro.h"

#include <QDate>

namespace korva::purchasing {

using framework::RetornaCampo;
using platform::Abort;
using platform::Error;

namespace {

// Yields null when the dialog was never created or is of another class, since a dynamic_cast of
// null is null too. Callers test the result and then go on without batch control, so no caller may
// dereference it unchecked.
TF_Compra_Direta_Adicionar* dialogoItem(TF_Compra_Direta& tela)
{
    return dynamic_cast<TF_Compra_Direta_Adicionar*>(tela.F_Compra_Direta_Adicionar);
}

// A parameter that does not read as a number becomes 0, which means approval is off. criaOrdem and
// DadosItemDaLista test for non-zero, while the approval step in b_gravaClick runs at exactly 1,
// so another non-zero value leaves the order waiting without calling the approval routine.
int utilizaAprovacao()
{
    return int(framework::ParametroSistema(QStringLiteral("utiliza_aprovacao_ordem_compra")).toDouble());
}

// Reads a Null amount as 0, so a discount, surcharge or freight left blank has no effect in the
// totals below instead of stopping them.
double numero(const db::DataSet& d, const char* campo)
{
    const db::Field& f = d.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? 0.0 : f.AsFloat();
}

// A size-grid item: grid buying is on and the material is not a plain material.
bool itemDeGrade(const TF_Compra_Direta& tela, const QString& tipoMaterial)
{
    // The type is trimmed before it is compared, so blanks padded around the code do not turn a
    // plain "M" material into a grid one.
    return tela.compra_grade != 0 && tipoMaterial.trimmed() != QLatin1String("M");
}

// Runs one statement for b_cancelaClick inside the transaction the caller has opened; it neither
// starts nor commits one. The SQL must contain both :numero_ordem and :ano_ordem. They are bound
// as floating point, which is why the statements cast them to numeric first and then to the
// integer type of the column.
void executa(const QString& sql, double numeroOrdem, double anoOrdem)
{
    db::Query q;
    q.SQL().SetText(sql);
    q.ParamByName(QStringLiteral("numero_ordem")).SetAsFloat(numeroOrdem);
    q.ParamByName(QStringLiteral("ano_ordem")).SetAsFloat(anoOrdem);
    q.ExecSQL();
}

// The order's rows, children first (the items of the order identify the
// rows of batches, distribution and grid).
const char* const kItensDaOrdem =
    "(SELECT IC.ID_ITEM_COMPRA FROM KORVA_MAT.ITEM_COMPRA IC\n"
    "   WHERE IC.NUMERO_ORDEM_COMPRA = CAST(CAST(:numero_ordem AS numeric) AS bigint)\n"
    "     AND IC.ANO_ORDEM_COMPRA = CAST(CAST(:ano_ordem AS numeric) AS integer))";

// The text brings its own parentheses and the two order parameters, so it can follow "IN "
// directly and be run through executa. It finds the items through ITEM_COMPRA, so it selects
// nothing once the items themselves are deleted.
QString itensDaOrdem() { return QString::fromUtf8(kItensDaOrdem); }

// Commitment of the whole order (mode "U"); Null when the buyer gives none.
QVariant escolheEmpenho()
{
    // The unified chart of accounts changes only the caption the buyer sees; the query and the
    // returned code are the same in both cases.
    const bool unificado = framework::ParametroSistema(QStringLiteral("plano_contas_unificado")).toDouble() != 0;
    const QString sql = QStringLiteral(
        "SELECT /*PRG #1503*/ E.Descricao \"Descrição\", E.Codigo_Empenho \"Código\"\n"
        "  FROM KORVA_GER.EMPENHO E, KORVA_GER.GRUPO_EMPENHO G, KORVA_FIS.CONTA_CONTABIL cc\n"
        " WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
        "   AND cc.conta = e.codigo_empenho\n"
        "   AND cc.codigo_grupo_empenho = g.codigo_grupo_empenho\n"
        "   AND E.ATIVO = 1\n"
        "   AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
        "   AND G.TIPO IN ('D', 'I')\n"
        "   AND (cc.codigo_empresa = PKG_KORVA.GET_EMPRESA()\n"
        "        OR cc.codigo_empresa IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F\n"
        "                                  WHERE F.CODIGO_EMPRESA_FILIAL = PKG_KORVA.GET_EMPRESA()))\n"
        "   AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0\n"
        " ORDER BY E.Codigo_Empenho");
    framework::TF_PesquisaGlobal2* pesquisa = framework::F_PesquisaGlobal2;
    const QString caption = pesquisa->Caption();
    pesquisa->SetCaption(unificado ? QStringLiteral("Selecione uma Conta Contábil") : QStringLiteral("Selecione um empenho"));
    // The search form is shared by the whole program. The destructor puts its former caption back
    // on every way out, including an exception raised while the search is open.
    struct Restaura {
        framework::TF_PesquisaGlobal2* p;
        QString c;
        ~Restaura() { p->SetCaption(c); }
    } restaura{pesquisa, caption};
    return pesquisa->Open(sql, 2, 1, 1, framework::TF_PesquisaGlobal2::pgWordSearch);
}

// The first item makes the order: its row and the survey's payment terms are
// committed at once, in a transaction of their own.
void criaOrdem(TF_Compra_Direta& tela)
{
    // Stays invalid unless the application mode is "U", and CODIGO_EMPENHO is then stored as Null.
    // Both this choice and the supplier check come before StartTransaction, so no transaction
    // waits on the buyer and an Abort here has nothing to undo.
    QVariant empenho;
    if (tela.TipoAplicacao == QLatin1String("U")) {
        empenho = escolheEmpenho();
        if (!empenho.isValid() || empenho.isNull()) {
            ui::Dialogs::MessageDlg(QStringLiteral("É obrigatório escolher um empenho válido para continuar!"),
                                    ui::MsgDlgType::Error, ui::mbOK);
            throw Abort();
        }
    }
    // The supplier code is looked up by itself: it comes back when the row exists. An invalid or
    // Null result means there is no such supplier, and the focus returns to the code field.
    const QVariant fornecedor = RetornaCampo(QStringLiteral("KORVA_MAT.FORNECEDOR"), QStringLiteral("CODIGO_FORNECEDOR"),
                                             QStringLiteral("CODIGO_FORNECEDOR"), QString(), tela.Edit1->Value());
    if (!fornecedor.isValid() || fornecedor.isNull()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Fornecedor inexistente !"), ui::MsgDlgType::Error, ui::mbOK);
        tela.Edit1->setFocus();
        throw Abort();
    }

    db::Query& ordem = tela.Q_Ordem_Compra;
    db::Query& pagamentos = tela.Q_Pagamento_Ordem;
    db::Database& base = ordem.database();
    // Decides the starting state of the header. With approval in use ENVIADA is 0 and APROVADO is
    // Null until someone approves; without it the order is born with ENVIADA 1 and APROVADO "S".
    const bool aprovacao = utilizaAprovacao() != 0;
    double numeroOrdem = 0, anoOrdem = 0;
    base.StartTransaction();
    try {
        // Append fires OnNewRecord, so defaultsOrdem has already filled the delivery place,
        // freight type, currency index and WORKFLOW before the assignments below. If it raises
        // Abort, the catch below undoes the transaction.
        ordem.Append();
        // One date serves for the year, both date columns and the printed number, so they cannot
        // disagree around midnight. For 05/03/2024 and sequence 812, ANO_ORDEM_COMPRA is 2024 and
        // NUMERO_ORDEM is "2024/812": characters 6 to 9 of the formatted date are the year.
        const QDate hoje = framework::DataHoraServidor().date();
        numeroOrdem = framework::ProximoSequencial(QStringLiteral("korva_mat.sq_numero_ordem_compra"));
        anoOrdem = hoje.year();
        auto set = [&](const char* c, const QVariant& v) { ordem.FieldByName(QString::fromLatin1(c)).SetValue(v); };
        set("CODIGO_EMPENHO", empenho.isValid() ? empenho : QVariant());
        set("NUMERO_ORDEM_COMPRA", numeroOrdem);
        set("ANO_ORDEM_COMPRA", anoOrdem);
        set("CODIGO_FORNECEDOR", tela.Edit1->Value());
        for (const char* c : {"IPI", "DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6", "FRETE"})
            set(c, 0);
        set("DATA_EMISSAO", QDateTime(hoje, QTime(0, 0)));
        set("DATA_FATURAMENTO", QDateTime(hoje, QTime(0, 0)));
        set("NUMERO_ORDEM", hoje.toString(QStringLiteral("dd/MM/yyyy")).mid(6, 4) + QStringLiteral("/")
                                + QString::number(qint64(numeroOrdem)));
        set("CODIGO_EMPRESA", tela.empresa_conectada);
        set("ENVIADA", aprovacao ? 0 : 1);
        set("APROVADO", aprovacao ? QVariant() : QVariant(QStringLiteral("S")));
        set("DIRETA", 1);
        // Post fires BeforePost, where transportadoraAtiva returns at once if no carrier is set.
        // It only places the row among the pending changes; ApplyUpdates is what sends the insert
        // to the database.
        ordem.Post();
        ordem.ApplyUpdates();
    } catch (...) {
        // The pending header is dropped together with the rollback. If it stayed, temOrdem would
        // report an order that the database does not hold, and the next item would be added
        // without creating one.
        ordem.CancelUpdates();
        if (base.InTransaction()) base.Rollback();
        throw;
    }
    try {
        // An id of 0 means the screen was not opened from a price survey, and the order then
        // starts without payment terms. Otherwise the supplier's terms are copied in the order
        // they were entered, each one tagged with the new order's year and number.
        if (tela.id_pesquisa_preco != 0) {
            db::Query q;
            q.SQL().SetText(QStringLiteral(
                "SELECT /*PRG #1503*/ P.CODIGO_FORMA_PAGAMENTO, F.DESCRICAO, P.PERCENTUAL, P.DATA\n"
                "  FROM KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR P, KORVA_MAT.FORMA_PAGAMENTO F\n"
                " WHERE F.CODIGO_FORMA_PAGAMENTO = P.CODIGO_FORMA_PAGAMENTO\n"
                "   AND P.ID_PESQUISA_PRECO_FORNECEDOR = CAST(CAST(:id AS numeric) AS bigint)\n"
                " ORDER BY P.ID_PAG_PES_PRECO_FORNECEDOR"));
            q.ParamByName(QStringLiteral("id")).SetAsFloat(tela.id_pesquisa_preco);
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                pagamentos.Append();
                pagamentos.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).SetAsFloat(anoOrdem);
                pagamentos.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).SetAsFloat(numeroOrdem);
                pagamentos.FieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO"))
                    .SetValue(q.FieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO")).Value());
                pagamentos.FieldByName(QStringLiteral("DESCRICAO_FORMA")).SetValue(q.FieldByName(QStringLiteral("DESCRICAO")).Value());
                pagamentos.FieldByName(QStringLiteral("PERCENTUAL_PAGAMENTO"))
                    .SetValue(q.FieldByName(QStringLiteral("PERCENTUAL")).Value());
                pagamentos.FieldByName(QStringLiteral("DATA")).SetValue(q.FieldByName(QStringLiteral("DATA")).Value());
                pagamentos.Post();
            }
            // All the terms go to the database at once, still in the header's transaction, so an
            // order is never committed with part of its survey terms.
            pagamentos.ApplyUpdates();
        }
        // From here on the order is a real row in the database even though the buyer has not saved
        // it, so the cancel button must be available to delete it.
        tela.b_cancela->setEnabled(true);
        base.Commit();
    } catch (...) {
        // Both datasets lose their pending rows, since the header was applied but not yet
        // committed and the rollback takes it away as well.
        pagamentos.CancelUpdates();
        ordem.CancelUpdates();
        if (base.InTransaction()) base.Rollback();
        throw;
    }
    // The pending changes are marked as written only after the commit has succeeded. Doing it
    // earlier would leave CancelUpdates with nothing to drop if the payment terms failed.
    ordem.CommitUpdates();
    pagamentos.CommitUpdates();
    // Set last, so these two fields never name an order whose creation failed. The duplicate
    // check, removal, approval and cancel bind them to find the order's rows.
    tela.numero_ordem = numeroOrdem;
    tela.ano_ordem = anoOrdem;
}

// Handler for OnNewRecord of the order header. It runs within the Append of criaOrdem, and
// therefore inside that transaction, so raising Abort here cancels the creation of the order and
// with it the insertion of the first item.
void defaultsOrdem(TF_Compra_Direta& tela, db::DataSet& ordem)
{
    db::Query q;
    q.SQL().SetText(QStringLiteral("SELECT /*PRG #1503*/ Sequencial_Local_Entrega SEQUENCIAL FROM KORVA_MAT.Local_Entrega\n"
                                   "WHERE  Local_Default=1\n"
                                   "ORDER BY Sequencial_Local_Entrega"));
    // Only the first row is read. If several places are marked as default, the one with the lowest
    // Sequencial_Local_Entrega is taken.
    q.Open();
    // No default place: none (a place 0 does not exist and would be refused).
    ordem.FieldByName(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"))
        .SetValue(q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("SEQUENCIAL")).Value());
    ordem.FieldByName(QStringLiteral("TIPO_FRETE")).SetAsString(QStringLiteral("C"));
    // The payment currency index comes from the connected company and is mandatory. A missing row,
    // a Null or a blank value all end in the same warning and Abort, before the header can be
    // posted without it.
    const QVariant indice = RetornaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("CODIGO_INDICE"),
                                         QStringLiteral("CODIGO_EMPRESA"), QString(), tela.empresa_conectada);
    if (!indice.isValid() || indice.isNull() || indice.toString().trimmed().isEmpty()) {
        ui::Dialogs::MessageBox(QStringLiteral("Moeda Pagamento não informada!\rVerifique o cadastro da empresa ")
                                    + QString::number(tela.empresa_conectada)
                                    + QStringLiteral(", aba 'Parâmetros Financeiros', Grupo 'Conta Contábil'"),
                                QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
        throw Abort();
    }
    ordem.FieldByName(QStringLiteral("CODIGO_INDICE")).SetValue(indice);
    // 0 marks an order still being assembled; b_gravaClick changes it to 1 when the buyer saves.
    ordem.FieldByName(QStringLiteral("WORKFLOW")).SetAsInteger(0);
}

// Handler for BeforePost of the header, so it runs both when criaOrdem makes the order and when
// b_gravaClick saves it. Raising Abort prevents the post, and the surrounding transaction is
// rolled back by whichever of the two is running.
void transportadoraAtiva(db::DataSet& ordem)
{
    const double transportadora = numero(ordem, "SEQUENCIAL_TRANSPORTADORA");
    // A Null or 0 carrier means none was chosen, which is allowed.
    if (transportadora == 0) return;
    // The rows are counted first so that an unknown carrier is told apart from a known one whose
    // ID_ENTIDADE is Null. The first is refused, the second is accepted without the partner check.
    const QVariant existe = RetornaCampo(QStringLiteral("KORVA_VEN.TRANSPORTADORA"), QStringLiteral("COUNT(*)"),
                                         QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QString(), transportadora);
    if (existe.toInt() == 0) {
        ui::Dialogs::MessageDlg(QStringLiteral("Transportadora %1 não cadastrada: verifique o código informado.")
                                    .arg(qint64(transportadora)),
                                ui::MsgDlgType::Error, ui::mbOK);
        throw Abort();
    }
    // Only a carrier linked to a partner can be inactive.
    const QVariant entidade = RetornaCampo(QStringLiteral("KORVA_VEN.TRANSPORTADORA"), QStringLiteral("ID_ENTIDADE"),
                                           QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QString(), transportadora);
    if (entidade.isValid() && !entidade.isNull() && framework::EntidadeAtiva(entidade.toDouble()) == 0) {
        ui::Dialogs::MessageDlg(QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar "
                                               "o Cadastro de Entidades! "),
                                ui::MsgDlgType::Error, ui::mbOK);
        throw Abort();
    }
}

} // namespace

// Fills what an item takes from its order and from the list. Q_Ordem_Compra must already hold the
// order and Q_Material must stand on the row of the material being bought. The item id is drawn
// from the sequence here, so it is known before the row is written.
void DadosItemDaLista(TF_Compra_Direta& tela, db::DataSet& item)
{
    db::Query& lista = tela.Q_Material;
    db::Query& ordem = tela.Q_Ordem_Compra;
    auto set = [&](const char* c, const QVariant& v) { item.FieldByName(QString::fromLatin1(c)).SetValue(v); };
    set("ID_ITEM_COMPRA", framework::ProximoSequencial(QStringLiteral("korva_mat.sq_item_compra")));
    set("NUMERO_ORDEM_COMPRA", ordem.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Value());
    set("ANO_ORDEM_COMPRA", ordem.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value());
    // The list's columns depend on its SQL, so a column it does not have is passed over and the
    // item keeps what it had. TIPO_MATERIAL matters beyond display: the post handlers,
    // b_modificaClick and itemDeGrade rely on the item's own copy. APROVADO then becomes Null when
    // approval is in use and 1 when it is not.
    for (const char* c : {"CODIGO_MATERIAL", "CODIGO_UNIDADE_MEDIDA", "NOME", "ESTOQUE_ATUAL", "MEDIA_CONSUMO",
                          "SUGESTAO_COMPRA", "TIPO_MATERIAL", "PESO_BRUTO", "PESO_LIQUIDO"})
        if (db::Field* f = lista.FindField(QString::fromLatin1(c))) set(c, f->Value());
    set("APROVADO", utilizaAprovacao() != 0 ? QVariant() : QVariant(1));
}

namespace {

// The list row the item is being made from: the material list's current row.
void defaultsItem(TF_Compra_Direta& tela, db::DataSet& item)
{
    db::Query& lista = tela.Q_Material;
    auto set = [&](const char* c, const QVariant& v) { item.FieldByName(QString::fromLatin1(c)).SetValue(v); };
    // Must come first: the price query below takes CODIGO_MATERIAL from the item, not from the
    // list.
    DadosItemDaLista(tela, item);
    // Amounts start at 0 rather than Null; the buyer fills the quantity in the dialog and
    // antesGravarItem calculates VALOR_TOTAL.
    for (const char* c : {"VALOR_TOTAL", "QUANTIDADE", "DESCONTO_VALOR", "ACRESCIMO_VALOR", "ACRESCIMO_PERCENTUAL"}) set(c, 0);
    set("TIPO_APLICACAO", QStringLiteral("E"));

    db::Query preco;
    preco.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ NVL(i.preco,0) valor, i.desconto, i.desconto_promocional, i.desconto_outros, i.ipi\n"
        "  FROM korva_mat.item_pesquisa_preco_fornecedor i\n"
        " WHERE i.id_pesquisa_preco_fornecedor = CAST(CAST(:id_pesquisa_preco AS numeric) AS bigint)\n"
        "   AND i.codigo_material = CAST(CAST(:codigo_material AS numeric) AS bigint)"));
    preco.ParamByName(QStringLiteral("id_pesquisa_preco")).SetAsFloat(tela.id_pesquisa_preco);
    preco.ParamByName(QStringLiteral("codigo_material")).SetValue(item.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value());
    preco.Open();
    // If the survey has no row for this material, the price, the three discounts and the IPI all
    // become 0. If there is a row, its discounts and IPI are copied even when Null, which numero
    // later reads as 0; only the price is protected by NVL in the query.
    const bool tem = !preco.IsEmpty();
    auto valor = [&](const char* c) { return tem ? preco.FieldByName(QString::fromLatin1(c)).Value() : QVariant(0); };
    set("VALOR_UNITARIO", valor("VALOR"));
    set("DESCONTO_PERCENTUAL", valor("DESCONTO"));
    set("DESCONTO_PROMOCIONAL", valor("DESCONTO_PROMOCIONAL"));
    set("DESCONTO_OUTROS", valor("DESCONTO_OUTROS"));
    set("PERCENTUAL_IPI", valor("IPI"));

    if (TF_Compra_Direta_Adicionar* d = dialogoItem(tela)) {
        const db::Field* lote = lista.FindField(QStringLiteral("LOTE_VALIDADE_COMPRA"));
        // Written again for each new item, so the setting of the material added before does not
        // carry over. Missing or Null counts as 0; the value 1 is what makes antesGravarItem check
        // the batches and depoisGravarItem write them.
        d->lote_validade_compra = lote && !lote->IsNull() ? int(lote->AsInteger()) : 0;
        try {
            d->AbreDistribuicao();
        } catch (const std::exception&) {
            // the totals are read again when the dialog shows
        }
    }
}

// Before post: batches against the quantity, the total, the list row's copy.
void antesGravarItem(TF_Compra_Direta& tela, db::DataSet& item)
{
    // Runs before the item reaches the pending changes, so an Abort from the batch check leaves
    // the item unposted and still open for correction.
    const bool grade = itemDeGrade(tela, item.FieldByName(QStringLiteral("TIPO_MATERIAL")).AsString());
    TF_Compra_Direta_Adicionar* d = dialogoItem(tela);
    if (!grade && d && d->lote_validade_compra == 1) {
        const double quantidade = numero(item, "QUANTIDADE");
        // Both figures are rounded to three places before they are compared, so noise in the
        // floating-point sum does not refuse a correct entry. A quantity of 10 against a batch
        // total of 10.0004 passes, while 10 against 9.5 is refused.
        if (framework::Arredonda(3, quantidade) != framework::Arredonda(3, d->TotalLote())) {
            ui::Dialogs::MessageDlg(QStringLiteral("Quantidade da compra divergente da quantidade do Lote!"),
                                    ui::MsgDlgType::Error, ui::mbOK);
            throw Abort();
        }
        // A batch row still being edited is posted here, because depoisGravarItem applies posted
        // rows only. It is done after the check, so a refused quantity leaves the batch open.
        if (framework::Editando(tela.Q_LoteValidade)) tela.Q_LoteValidade.Post();
    }
    // The discounts, the surcharge and the IPI in turn, to the cent.
    item.FieldByName(QStringLiteral("VALOR_TOTAL"))
        .SetAsFloat(dinheiro::ValorItem(numero(item, "QUANTIDADE"), numero(item, "VALOR_UNITARIO"),
                                        numero(item, "DESCONTO_PERCENTUAL"), numero(item, "DESCONTO_PROMOCIONAL"),
                                        numero(item, "DESCONTO_OUTROS"), numero(item, "PERCENTUAL_IPI"),
                                        numero(item, "ACRESCIMO_PERCENTUAL")));

    // A new item takes its copy once (its copy of the code is still empty).
    const db::Field* copiaCodigo = item.FindField(QStringLiteral("TMP_CODIGO_MATERIAL"));
    // An item that already has its copy must not take another: when it is edited later, the list
    // stands on some unrelated material. A code of Null or 0 marks the copy as not yet taken.
    if (copiaCodigo && (copiaCodigo->IsNull() || copiaCodigo->AsFloat() == 0)) {
        db::Query& lista = tela.Q_Material;
        // Each list column goes to the item field of the same name with the prefix TMP_, for
        // example NOME to TMP_NOME; columns without such a field are skipped. b_removeClick reads
        // these fields to rebuild the list row when the item is removed.
        for (int i = 0; i < lista.FieldCount(); ++i) {
            const db::Field& f = lista.Fields(i);
            if (db::Field* copia = item.FindField(QStringLiteral("TMP_") + f.FieldName())) {
                try {
                    copia->SetValue(f.Value());
                } catch (const std::exception&) {
                    // a column that does not convert stays out of the copy
                }
            }
        }
    }
}

// After post: the item and its batches are written and committed together;
// a new item's material leaves the list.
void depoisGravarItem(TF_Compra_Direta& tela, db::DataSet& item)
{
    const bool grade = itemDeGrade(tela, item.FieldByName(QStringLiteral("TIPO_MATERIAL")).AsString());
    // A grid item is written by its own dialog together with its grid rows, so here only the total
    // on the screen is refreshed.
    if (grade) {
        tela.Total_Compra();
        return;
    }
    db::Query& itens = tela.Q_Item_Compra;
    db::Query& lotes = tela.Q_LoteValidade;
    TF_Compra_Direta_Adicionar* d = dialogoItem(tela);
    // The batch dataset may be closed even when the material asks for batch control, and applying
    // a closed dataset would make no sense, so both conditions are needed.
    const bool comLotes = d && d->lote_validade_compra == 1 && lotes.Active();
    const QVariant id = item.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).Value();
    db::Database& base = itens.database();
    bool existia = false;
    // If a transaction is already open it is joined, and the commit below then ends it together
    // with whatever else it contains. Code that posts an item inside its own transaction must
    // count on that.
    if (!base.InTransaction()) base.StartTransaction();
    try {
        db::Query q;
        q.SQL().SetText(QStringLiteral(
            "SELECT 1 FROM KORVA_MAT.ITEM_COMPRA IC  WHERE IC.ID_ITEM_COMPRA = CAST(CAST(:ID_ITEM_COMPRA AS numeric) AS bigint)"));
        q.ParamByName(QStringLiteral("ID_ITEM_COMPRA")).SetValue(id);
        q.Open();
        // Must be asked before ApplyUpdates, because afterwards the row would be found for new and
        // edited items alike. The answer decides below whether the material leaves the list.
        existia = !q.IsEmpty();
        // The item goes before its batches, since the batch rows refer to it through
        // id_item_compra.
        itens.ApplyUpdates();
        if (comLotes) lotes.ApplyUpdates();
        base.Commit();
    } catch (...) {
        // The written part is undone; the row stays pending in the list, so
        // the dialog returns to it with the buyer's values.
        if (base.InTransaction()) base.Rollback();
        throw;
    }
    // Only now, with the commit done, are the pending changes marked as written. After a failure
    // they remain pending, and the next post tries them again.
    itens.CommitUpdates();
    if (comLotes) lotes.CommitUpdates();
    if (!existia) {
        // The list is positioned by material code because its current row may have moved since the
        // dialog opened. When the material is not found, nothing is deleted.
        db::Query& lista = tela.Q_Material;
        if (lista.Active() && lista.Locate(QStringLiteral("CODIGO_MATERIAL"), item.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value()))
            lista.Delete();
    }
    tela.Total_Compra();
}

// Affects only how the values are shown, not what is stored. Unit prices show six decimals and
// totals two, so a displayed price times the quantity can be checked against the total. Columns
// missing from the query are skipped.
void formatosItens(db::DataSet& d)
{
    auto formato = [&](const char* c, const char* f) {
        if (db::Field* campo = d.FindField(QString::fromLatin1(c))) campo->DisplayFormat = QString::fromLatin1(f);
    };
    for (const char* c : {"ESTOQUE_ATUAL", "QUANTIDADE", "MEDIA_CONSUMO", "SUGESTAO_COMPRA"}) formato(c, "###,##0.00");
    formato("VALOR_UNITARIO", "###,###,##0.000000");
    formato("VALOR_TOTAL", "###,###,##0.00");
    for (const char* c : {"DESCONTO_PERCENTUAL", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "ACRESCIMO_PERCENTUAL"})
        formato(c, "###,##0.0000%");
    formato("PERCENTUAL_IPI", "###,##0.00%");
    formato("PESO_BRUTO", "#0.000");
    formato("PESO_LIQUIDO", "#0.000");
}

// The order value as the order edit form computes it: the stored items'
// totals, less the six header discounts compounded, plus the freight.
double valorTotalOrdem(db::DataSet& ordem)
{
    // Adds up the items as stored in the database, not those on the screen, and only gathers the
    // inputs; the arithmetic is done by ValorTotalOrdem with a capital V. The SUM without grouping
    // returns one row even for an order with no items, and NVL turns its Null into 0.
    db::Query q;
    q.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ NVL(SUM(IC.VALOR_TOTAL), 0) TOTAL FROM KORVA_MAT.ITEM_COMPRA IC\n"
        " WHERE IC.ANO_ORDEM_COMPRA = CAST(CAST(:ano AS numeric) AS integer)\n"
        "   AND IC.NUMERO_ORDEM_COMPRA = CAST(CAST(:numero AS numeric) AS bigint)"));
    q.ParamByName(QStringLiteral("ano")).SetValue(ordem.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value());
    q.ParamByName(QStringLiteral("numero")).SetValue(ordem.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Value());
    q.Open();
    // The array size and the list of names below must stay in step: a seventh name would write
    // past the end.
    double descontos[6];
    int i = 0;
    for (const char* c : {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6"})
        descontos[i++] = numero(ordem, c);
    return ValorTotalOrdem(q.FieldByName(QStringLiteral("TOTAL")).AsFloat(), descontos, numero(ordem, "FRETE"));
}

// Puts the order buttons in the state of a screen without an order, after a save or a cancel.
// b_cancela is enabled again by criaOrdem when the next order is made.
void desabilitaOrdem(TF_Compra_Direta& tela)
{
    for (QWidget* w : std::initializer_list<QWidget*>{tela.b_fornecimento, tela.b_pedido, tela.b_grava, tela.b_detalhes,
                                                      tela.b_adiciona, tela.b_remove, tela.b_cancela, tela.b_modifica})
        w->setEnabled(false);
}

// A closed dataset and an open one without rows both mean that no order is under way. Creation,
// save and close all depend on this answer, so the header dataset must be emptied whenever its
// order is deleted.
bool temOrdem(const TF_Compra_Direta& tela)
{
    return tela.Q_Ordem_Compra.Active() && !tela.Q_Ordem_Compra.IsEmpty();
}

} // namespace

// Connects the datasets so that inserting an item drives the whole sequence: criaOrdem if no order
// exists, defaultsItem for its values, antesGravarItem for checks and total, depoisGravarItem for
// the database write. The handlers keep a pointer to the screen, so it must outlive them.
void LigaEventosOrdem(TF_Compra_Direta& tela)
{
    TF_Compra_Direta* t = &tela;
    // The order has to exist before OnNewRecord runs, because DadosItemDaLista copies its number
    // and year into the item. An exception from criaOrdem stops the insertion altogether.
    tela.Q_Item_Compra.BeforeInsert = [t](db::DataSet&) {
        if (!temOrdem(*t)) criaOrdem(*t);
    };
    // A closed or empty list counts as type "M", a plain material. Grid items get no defaults
    // here, as their dialog fills them through its own path.
    tela.Q_Item_Compra.OnNewRecord = [t](db::DataSet& d) {
        if (!itemDeGrade(*t, t->Q_Material.Active() && !t->Q_Material.IsEmpty()
                                 ? t->Q_Material.FieldByName(QStringLiteral("TIPO_MATERIAL")).AsString()
                                 : QStringLiteral("M")))
            defaultsItem(*t, d);
    };
    tela.Q_Item_Compra.BeforePost = [t](db::DataSet& d) { antesGravarItem(*t, d); };
    tela.Q_Item_Compra.AfterPost = [t](db::DataSet& d) { depoisGravarItem(*t, d); };
    tela.Q_Item_Compra.AfterOpen = [](db::DataSet& d) { formatosItens(d); };
    tela.Q_Ordem_Compra.OnNewRecord = [t](db::DataSet& d) { defaultsOrdem(*t, d); };
    tela.Q_Ordem_Compra.BeforePost = [](db::DataSet& d) { transportadoraAtiva(d); };
    tela.Q_Ordem_Compra.AfterOpen = [](db::DataSet& d) {
        for (const char* c : {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6", "IPI", "FRETE"})
            if (db::Field* f = d.FindField(QString::fromLatin1(c))) f->DisplayFormat = QStringLiteral(",0.00");
    };
    tela.Q_Pagamento_Ordem.AfterOpen = [](db::DataSet& d) {
        if (db::Field* f = d.FindField(QStringLiteral("PERCENTUAL_PAGAMENTO"))) f->DisplayFormat = QStringLiteral("##0.00 %");
    };
}

void TF_Compra_Direta::b_adicionaClick(QObject*)
{
    // With a closed or empty list there is nothing to add, and only the button states below are
    // updated.
    if (Q_Material.Active() && !Q_Material.IsEmpty()) {
        const QVariant material = Q_Material.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value();
        {
            db::Query q;
            // Only the latest history entry of the material counts. One blocked on Monday and
            // released on Tuesday has a Tuesday entry of another type, so the query returns
            // nothing and the purchase goes on; if the Tuesday entry is the "B", the purchase is
            // refused.
            q.SQL().SetText(QStringLiteral(
                "select /*PRG #1497*/ tipo from korva_mat.historico_bloqueio_material h\n"
                " where data = (select max(data) from korva_mat.historico_bloqueio_material x\n"
                "                where x.codigo_material = h.codigo_material)\n"
                "  and tipo    = 'B' \n"
                "  and codigo_material = CAST(CAST(:codigo_material AS numeric) AS bigint)"));
            q.ParamByName(QStringLiteral("codigo_material")).SetValue(material);
            q.Open();
            if (!q.IsEmpty()) {
                ui::Dialogs::MessageDlg(QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"),
                                        ui::MsgDlgType::Error, ui::mbOK);
                throw Abort();
            }
        }
        // An order holds a material once.
        bool repetido = Q_Item_Compra.Active() && Q_Item_Compra.Lookup(QStringLiteral("CODIGO_MATERIAL"), material,
                                                                       QStringLiteral("CODIGO_MATERIAL")).isValid();
        // The items in memory are asked first and the database second, which also finds an item
        // stored in the order but absent from the screen's dataset. Without an order the query is
        // skipped, since ano_ordem and numero_ordem do not then identify one.
        if (!repetido && temOrdem(*this)) {
            db::Query q;
            q.SQL().SetText(QStringLiteral(
                "SELECT 1 FROM KORVA_MAT.ITEM_COMPRA IC\n"
                " WHERE IC.ANO_ORDEM_COMPRA = CAST(CAST(:ano AS numeric) AS integer)\n"
                "   AND IC.NUMERO_ORDEM_COMPRA = CAST(CAST(:numero AS numeric) AS bigint)\n"
                "   AND IC.CODIGO_MATERIAL = CAST(CAST(:material AS numeric) AS bigint)"));
            q.ParamByName(QStringLiteral("ano")).SetAsFloat(ano_ordem);
            q.ParamByName(QStringLiteral("numero")).SetAsFloat(numero_ordem);
            q.ParamByName(QStringLiteral("material")).SetValue(material);
            q.Open();
            repetido = !q.IsEmpty();
        }
        if (repetido) {
            ui::Dialogs::MessageDlg(QStringLiteral("O material %1 já está nesta ordem de compra. Altere o item existente "
                                                   "com \"Modifica\".")
                                        .arg(material.toLongLong()),
                                    ui::MsgDlgType::Error, ui::mbOK);
            throw Abort();
        }
        // The type comes from the list row here, because there is no item yet; b_modificaClick
        // takes it from the item.
        const QString tipo = Q_Material.FieldByName(QStringLiteral("TIPO_MATERIAL")).AsString();
        if (itemDeGrade(*this, tipo)) {
            // Size-grid items: their dialog writes the item with its grid rows.
            if (!ItemGrade::Adiciona) {
                ui::Dialogs::MessageDlg(QStringLiteral("A compra em grade deste material não está disponível nesta tela."),
                                        ui::MsgDlgType::Error, ui::mbOK);
                throw Abort();
            }
            ItemGrade::Adiciona(*this);
        } else if (TF_Compra_Direta_Adicionar* d = dialogoItem(*this)) {
            // The dialog works on Q_Item_Compra, so the handlers connected in LigaEventosOrdem
            // create the order when needed and write the item.
            d->NovoRegistro(Q_Item_Compra);
        }
    }
    b_cancela->setEnabled(true);
    AtualizaBotoesItens(false);
}

void TF_Compra_Direta::b_modificaClick(QObject*)
{
    if (!OrdemComItens()) return;
    // The item's own type decides, since its material has left the list and the list's current row
    // is a different one.
    if (itemDeGrade(*this, Q_Item_Compra.FieldByName(QStringLiteral("TIPO_MATERIAL")).AsString())) {
        if (!ItemGrade::Modifica) {
            ui::Dialogs::MessageDlg(QStringLiteral("A compra em grade deste material não está disponível nesta tela."),
                                    ui::MsgDlgType::Error, ui::mbOK);
            throw Abort();
        }
        ItemGrade::Modifica(*this);
        return;
    }
    // The total is refreshed after the dialog as well as in depoisGravarItem, so it is also
    // renewed when the dialog closes without a post.
    if (TF_Compra_Direta_Adicionar* d = dialogoItem(*this)) d->AlteraRegistro(Q_Item_Compra);
    Total_Compra();
}

void TF_Compra_Direta::b_removeClick(QObject*)
{
    if (!OrdemComItens()) return;
    // Both codes are read before the deletion; afterwards the dataset stands on another item or on
    // none.
    const QVariant id = Q_Item_Compra.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).Value();
    const QVariant material = Q_Item_Compra.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value();
    // The list row the item came from, as its copy kept it.
    QList<QPair<QString, QVariant>> copia;
    // Pairs each list column with the value kept in its TMP_ field, for example NOME with
    // TMP_NOME. It has to be gathered before the item is deleted. If the list is closed the
    // collection stays empty and nothing is put back below.
    if (Q_Material.Active()) {
        for (int i = 0; i < Q_Material.FieldCount(); ++i) {
            const QString nome = Q_Material.Fields(i).FieldName();
            if (const db::Field* f = Q_Item_Compra.FindField(QStringLiteral("TMP_") + nome)) copia.append({nome, f->Value()});
        }
    }
    db::Database& base = Q_Item_Compra.database();
    // The item and everything that hangs on it go in one transaction.
    base.StartTransaction();
    try {
        // The rows that depend on the item are deleted directly and first; the item itself follows
        // through its dataset. In the reverse order they would point to an item that no longer
        // exists.
        for (const char* sql : {"DELETE /*PRG #1503*/ FROM KORVA_MAT.ITEM_COMPRA_GRADE\n"
                                " WHERE ID_ITEM_COMPRA = CAST(CAST(:id_item_compra AS numeric) AS bigint)",
                                "delete /*PRG #1503*/ from  korva_mat.lote_validade \n"
                                " where id_item_compra = CAST(CAST(:id_item_compra AS numeric) AS bigint) ",
                                "DELETE /*PRG #1503*/\n"
                                "  FROM KORVA_MAT.ITEM_COMPRA_CUSTO IT \n"
                                " WHERE IT.ID_ITEM_COMPRA = CAST(CAST(:id_item_compra AS numeric) AS bigint) "}) {
            db::Query q;
            q.SQL().SetText(QString::fromUtf8(sql));
            q.ParamByName(QStringLiteral("id_item_compra")).SetValue(id);
            q.ExecSQL();
        }
        Q_Item_Compra.Delete();
        Q_Item_Compra.ApplyUpdates();
        base.Commit();
    } catch (...) {
        // Brings the deleted row back into the dataset, so the screen goes on showing an item the
        // database still has after the rollback.
        Q_Item_Compra.CancelUpdates();
        if (base.InTransaction()) base.Rollback();
        throw;
    }
    Q_Item_Compra.CommitUpdates();

    // Its grid rows leave the memory too (they are never written from there).
    if (Q_Item_Compra_Grade.Active()) {
        // Next is called only when the row is kept. After a Delete the cursor already stands on
        // the following row, so advancing as well would skip it: with two grid rows of the same
        // material in sequence, the second would remain.
        for (Q_Item_Compra_Grade.First(); !Q_Item_Compra_Grade.Eof();) {
            if (Q_Item_Compra_Grade.FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value() == material)
                Q_Item_Compra_Grade.Delete();
            else
                Q_Item_Compra_Grade.Next();
        }
    }

    // The material goes back into the list (in memory only).
    if (Q_Material.Active() && !copia.isEmpty()
        && !Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), material)) {
        // Reached only when the material is not in the list already, so a list reloaded in the
        // meantime does not show it twice.
        Q_Material.Append();
        for (const auto& [nome, valor] : copia) {
            db::Field& f = Q_Material.FieldByName(nome);
            try {
                // Text is trimmed on its way back. Null is passed on as it is, because converting
                // it to a string would turn it into an empty text.
                f.SetValue(f.DataType() == db::FieldType::String && !valor.isNull() ? QVariant(valor.toString().trimmed())
                                                                                     : valor);
            } catch (const std::exception&) {
                // a column that does not convert stays empty
            }
        }
        Q_Material.Post();
        // The list now has at least one row, so adding and viewing details make sense again even
        // if it was empty before.
        b_adiciona->setEnabled(true);
        b_detalhes->setEnabled(true);
    }
    // An emptied order goes from the database with its payment terms (an
    // order row with nothing in it would stand as a sent order of value 0);
    // the next item starts a new one.
    if (!OrdemComItens()) {
        // This is a second transaction: the removal of the item is already committed and stands
        // even if the cleaning of the order fails.
        base.StartTransaction();
        try {
            // The payment terms go before the header they refer to. The NOT EXISTS keeps the
            // header if the database still holds items of this order that are not in the screen's
            // dataset.
            for (const char* sql : {"DELETE /*PRG #1503*/ FROM KORVA_MAT.PAGAMENTO_ORDEM\n"
                                    " WHERE ANO_ORDEM_COMPRA = CAST(CAST(:ano AS numeric) AS integer)\n"
                                    "   AND NUMERO_ORDEM_COMPRA = CAST(CAST(:numero AS numeric) AS bigint)",
                                    "DELETE /*PRG #1503*/ FROM KORVA_MAT.ORDEM_COMPRA\n"
                                    " WHERE ANO_ORDEM_COMPRA = CAST(CAST(:ano AS numeric) AS integer)\n"
                                    "   AND NUMERO_ORDEM_COMPRA = CAST(CAST(:numero AS numeric) AS bigint)\n"
                                    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_COMPRA I\n"
                                    "                    WHERE I.ANO_ORDEM_COMPRA = ORDEM_COMPRA.ANO_ORDEM_COMPRA\n"
                                    "                      AND I.NUMERO_ORDEM_COMPRA = ORDEM_COMPRA.NUMERO_ORDEM_COMPRA)"}) {
                db::Query q;
                q.SQL().SetText(QString::fromUtf8(sql));
                q.ParamByName(QStringLiteral("ano")).SetAsFloat(ano_ordem);
                q.ParamByName(QStringLiteral("numero")).SetAsFloat(numero_ordem);
                q.ExecSQL();
            }
            base.Commit();
        } catch (...) {
            if (base.InTransaction()) base.Rollback();
            throw;
        }
        // Reopening reads the deleted rows out of the datasets. temOrdem can then report that
        // there is no order, which is what makes BeforeInsert create a new one for the next item.
        Q_Ordem_Compra.Close();
        Q_Ordem_Compra.Open();
        Q_Pagamento_Ordem.Close();
        Q_Pagamento_Ordem.Open();
    }
    Total_Compra();
    b_cancela->setEnabled(true);
    AtualizaBotoesItens(false);
}

void TF_Compra_Direta::b_gravaClick(QObject*)
{
    // An order exists only after its first item, so without one there is nothing to save, and the
    // buyer is told what to do.
    if (!temOrdem(*this)) {
        ui::Dialogs::MessageDlg(QStringLiteral("Não há ordem de compra a gravar: adicione ao menos um item à ordem antes "
                                               "de gravá-la."),
                                ui::MsgDlgType::Warning, ui::mbOK);
        throw Abort();
    }
    // An order without a delivery forecast sends the buyer to the order details first. This
    // happens before StartTransaction, so the transaction is not held open while the buyer types.
    if (Q_Ordem_Compra.FieldByName(QStringLiteral("PREVISAO_ENTREGA")).IsNull()) b_pedido->Click();

    db::Database& base = Q_Ordem_Compra.database();
    int aprovacao = 0;
    QString semAprovacao;
    try {
        aprovacao = utilizaAprovacao();
        base.StartTransaction();
        // A blank name is not written, so leaving the field empty keeps the seller already stored
        // for the supplier.
        const QString vendedor = Edit2->Text().trimmed();
        if (!vendedor.isEmpty()) {
            db::Query q;
            q.SQL().SetText(QStringLiteral(" update /*PRG #1503*/ korva_mat.fornecedor \n"
                                           "    set nome_vendedor = :nome_vendedor \n"
                                           "  where codigo_fornecedor = CAST(CAST(:codigo_fornecedor AS numeric) AS bigint) "));
            q.ParamByName(QStringLiteral("nome_vendedor")).SetAsString(vendedor);
            q.ParamByName(QStringLiteral("codigo_fornecedor"))
                .SetValue(Q_Ordem_Compra.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value());
            q.ExecSQL();
        }
        // The header may already be in edit mode with changes the buyer made in another dialog;
        // calling Edit only when needed lets those changes be saved together with the ones below.
        if (!framework::Editando(Q_Ordem_Compra)) Q_Ordem_Compra.Edit();
        Q_Ordem_Compra.FieldByName(QStringLiteral("WORKFLOW")).SetAsInteger(1);
        Q_Ordem_Compra.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsFloat(valorTotalOrdem(Q_Ordem_Compra));
        // Fires transportadoraAtiva. If the carrier is refused, its Abort reaches the general
        // catch below, which also undoes the seller's name updated above.
        Q_Ordem_Compra.Post();
        Q_Ordem_Compra.ApplyUpdates();
        {
            // The order's update statement leaves the value alone: it has one of its
            // own. The IPI follows the rule the edit form and both prints use.
            db::Query q;
            q.SQL().SetText(QStringLiteral(
                "UPDATE /*PRG #1503*/ KORVA_MAT.ORDEM_COMPRA SET VALOR_TOTAL = :VALOR_TOTAL,\n"
                "       IPI = PKG_ORDEM_COMPRA.VALOR_IPI_ORDEM(ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)\n"
                " WHERE ANO_ORDEM_COMPRA = CAST(CAST(:ano AS numeric) AS integer)\n"
                "   AND NUMERO_ORDEM_COMPRA = CAST(CAST(:numero AS numeric) AS bigint)"));
            // Uses the value just placed in the header field, so the stored total and the one on
            // the screen are the same figure.
            q.ParamByName(QStringLiteral("VALOR_TOTAL")).SetAsFloat(numero(Q_Ordem_Compra, "VALOR_TOTAL"));
            q.ParamByName(QStringLiteral("ano")).SetValue(Q_Ordem_Compra.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value());
            q.ParamByName(QStringLiteral("numero"))
                .SetValue(Q_Ordem_Compra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Value());
            q.ExecSQL();
        }
        if (aprovacao == 1) {
            // A user may have several levels; only the first row is used, the one with the lowest
            // PRIORIDADE. Without any level, neither branch below runs and the order is saved
            // unapproved with the ordinary confirmation message.
            db::Query q;
            q.SQL().SetText(QStringLiteral(
                "SELECT /*PRG #1503*/ A.NUMERO_ASSINATURA_ELETRONICA, A.VALOR_LIMITE, UA.PRIORIDADE\n"
                "    FROM KORVA_MAT.ALCADA A, KORVA_MAT.USUARIO_ALCADA UA\n"
                "    WHERE A.CODIGO_EMPRESA = CAST(CAST(:empresa AS numeric) AS bigint)\n"
                "      AND A.SEQUENCIAL_ALCADA = UA.SEQUENCIAL_ALCADA\n"
                "      AND UA.CODIGO_USUARIO = trim(session_user)\n"
                "    ORDER BY UA.PRIORIDADE, A.SEQUENCIAL_ALCADA"));
            const QVariant empresa = Q_Ordem_Compra.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value();
            q.ParamByName(QStringLiteral("empresa")).SetValue(empresa);
            q.Open();
            // A limit of 0 does not count as exceeded in the test below, so a first-priority user
            // with such a level goes on to the approval routine.
            const double limite = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("VALOR_LIMITE")).AsFloat();
            // The level is compared with the figure the approval routine takes
            // (it is the order's value as stored above, to the cent), so that
            // at the limit both say the same.
            db::Query v;
            v.SQL().SetText(QStringLiteral("SELECT /*PRG #1503*/ PKG_ORDEM_COMPRA.VALOR_APROVACAO(:ano, :numero) VALOR"));
            v.ParamByName(QStringLiteral("ano")).SetAsFloat(ano_ordem);
            v.ParamByName(QStringLiteral("numero")).SetAsFloat(numero_ordem);
            v.Open();
            const double valor = v.FieldByName(QStringLiteral("VALOR")).AsFloat();
            // Above the level's limit nothing is approved: the order is saved as it
            // stands, unapproved, and the buyer is told (the routine would refuse it).
            if (!q.IsEmpty() && q.FieldByName(QStringLiteral("PRIORIDADE")).AsInteger() == 1 && limite > 0
                && dinheiro::Centavos(valor) > dinheiro::Centavos(limite)) {
                // The comparison is made in cents and only a larger value is held back. With a
                // limit of 5000.00, an order of 5000.00 goes to approval, while 5000.01 is saved
                // without it and shown here in Brazilian format as 5.000,01.
                const QLocale br(QLocale::Portuguese, QLocale::Brazil);
                semAprovacao = QStringLiteral("A ordem de compra foi gravada sem aprovação: seu valor (%1) ultrapassa o "
                                              "limite da sua alçada (%2).")
                                   .arg(br.toString(valor, 'f', 2), br.toString(limite, 'f', 2));
            } else if (!q.IsEmpty() && q.FieldByName(QStringLiteral("PRIORIDADE")).AsInteger() == 1) {
                // The routine is a function called through SELECT, so Open is what runs it, and
                // its result is not read. It works inside the save's transaction: if it raises an
                // error, the header, the total and the seller's name are undone too.
                db::Query p;
                p.SQL().SetText(QStringLiteral(
                    "SELECT KORVA_MAT.APROVA_ORDEM_COMPRA(:1, :2, CAST(trim(session_user) AS varchar), 1, :3)"));
                p.ParamByName(QStringLiteral("1")).SetAsFloat(ano_ordem);
                p.ParamByName(QStringLiteral("2")).SetAsFloat(numero_ordem);
                p.ParamByName(QStringLiteral("3")).SetValue(empresa);
                p.Open();
                p.Close();
            }
        }
        base.Commit();
    } catch (const db::ConnectionLostError& e) {
        // Raised again with a message that says what became of the order, while the technical text
        // and the SQL state of the original error are kept for whoever handles it.
        if (base.InTransaction()) base.Rollback();
        throw db::ConnectionLostError(QStringLiteral("A conexão com o banco de dados foi perdida: a ordem de compra não foi "
                                                     "gravada."),
                                      e.technical(), e.sqlState());
    } catch (...) {
        // Nothing of the save stays in the database; the buyer's header
        // changes stay on the screen for the next attempt.
        if (base.InTransaction()) base.Rollback();
        throw;
    }
    // From here on the save is final. The supplier fields and the list are cleared so that the
    // screen is ready for another order.
    Q_Ordem_Compra.CommitUpdates();
    Edit1->SetValue(0);
    Edit2->clear();
    Label4->SetCaption(QStringLiteral("-"));
    Q_Material.Close();

    // There are three endings. An order above the user's limit gets a warning with the reason;
    // with approval in use there is a plain confirmation; only without approval is printing
    // offered.
    if (!semAprovacao.isEmpty()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Operação confirmada ! \r") + semAprovacao, ui::MsgDlgType::Warning,
                                ui::mbOK);
    } else if (aprovacao != 0) {
        ui::Dialogs::MessageDlg(QStringLiteral("Operação confirmada ! "), ui::MsgDlgType::Information, ui::mbOK);
    } else if (ui::Dialogs::MessageDlg(QStringLiteral("Operação confirmada ! \rDeseja imprimir a ordem de compra ?"),
                                       ui::MsgDlgType::Confirmation, ui::mbYesNo)
               == ui::mrYes) {
        // Printing comes before Limpa_Dados, while the order is still loaded on the screen.
        Impressao();
    }
    desabilitaOrdem(*this);
    Edit1->setFocus();
    Limpa_Dados(nullptr);
}

void TF_Compra_Direta::FormCloseQuery(bool& canClose)
{
    // The base form decides first. If it refuses to close, or if no order is under way, the buyer
    // is not asked anything here.
    TF_Single_Form::FormCloseQuery(canClose);
    if (!canClose || !temOrdem(*this)) return;
    switch (ui::Dialogs::MessageDlg(QStringLiteral("A ordem de compra em andamento não foi gravada.\r"
                                                   "Deseja gravá-la antes de sair?\r"
                                                   "(Não cancela a ordem; Cancelar volta à tela.)"),
                                    ui::MsgDlgType::Confirmation, ui::mbYesNoCancel)) {
    case ui::mrYes:
        // A failed save raises: the screen stays open with its order.
        b_gravaClick(b_grava);
        break;
    case ui::mrNo:
        // The null sender skips the second confirmation, as the buyer has just answered. The order
        // is deleted from the database, since it was committed there with its first item.
        b_cancelaClick(nullptr);
        break;
    default:
        // Cancel, or dismissing the question in another way, keeps the form open with the order
        // untouched.
        canClose = false;
        break;
    }
}

// Without a sender the cancel was asked already (the supplier change).
void TF_Compra_Direta::b_cancelaClick(QObject* sender)
{
    if (sender
        && ui::Dialogs::MessageDlg(QStringLiteral("Deseja Realmente Cancelar ?"), ui::MsgDlgType::Confirmation, ui::mbYesNo)
               != ui::mrYes)
        return;

    db::Database& base = Q_Ordem_Compra.database();
    // Every row of the order goes, or none.
    base.StartTransaction();
    try {
        // The order number and year come from the fields set by criaOrdem. The statements go from
        // dependents to owner: payment terms, then the tables that hang on items, then items, then
        // the header.
        executa(QStringLiteral("DELETE /*PRG #1503*/ FROM KORVA_MAT.PAGAMENTO_ORDEM\n"
                               " WHERE NUMERO_ORDEM_COMPRA = CAST(CAST(:numero_ordem AS numeric) AS bigint)\n"
                               "   AND ANO_ORDEM_COMPRA = CAST(CAST(:ano_ordem AS numeric) AS integer)"),
                numero_ordem, ano_ordem);
        // These three tables know only the item id, so they must be cleared while the ITEM_COMPRA
        // rows still exist; after the next statement the sub-select would find none and their rows
        // would be left behind.
        for (const char* tabela : {"KORVA_MAT.LOTE_VALIDADE", "KORVA_MAT.ITEM_COMPRA_CUSTO", "KORVA_MAT.ITEM_COMPRA_GRADE"})
            executa(QStringLiteral("DELETE /*PRG #1503*/ FROM %1 WHERE ID_ITEM_COMPRA IN ").arg(QString::fromLatin1(tabela))
                        + itensDaOrdem(),
                    numero_ordem, ano_ordem);
        executa(QStringLiteral("DELETE /*PRG #1503*/ FROM KORVA_MAT.ITEM_COMPRA\n"
                               " WHERE NUMERO_ORDEM_COMPRA = CAST(CAST(:numero_ordem AS numeric) AS bigint)\n"
                               "   AND ANO_ORDEM_COMPRA = CAST(CAST(:ano_ordem AS numeric) AS integer)"),
                numero_ordem, ano_ordem);
        executa(QStringLiteral("DELETE /*PRG #1503*/ FROM KORVA_MAT.ORDEM_COMPRA\n"
                               " WHERE NUMERO_ORDEM_COMPRA = CAST(CAST(:numero_ordem AS numeric) AS bigint)\n"
                               "   AND ANO_ORDEM_COMPRA = CAST(CAST(:ano_ordem AS numeric) AS integer)"),
                numero_ordem, ano_ordem);
        base.Commit();
    } catch (...) {
        // After a failure the order stays complete in the database and on the screen, because the
        // clearing below is not reached, and the cancel can be tried again.
        if (base.InTransaction()) base.Rollback();
        throw;
    }
    Limpa_Dados(nullptr);

    limpaFiltrosMarcaFamiliaGrupo();
    // A disabled check box keeps its state; only one the buyer could change is set back to
    // checked.
    if (CheckBox1->isEnabled()) CheckBox1->SetChecked(true);
    Q_Material.Close();
    OpcoesLista o;
    o.ordena = true;
    // The list's SQL is rebuilt for the cleared filters but not opened, so the list stays empty
    // until it is next opened.
    Q_Material.SQL().SetText(MontaSqlMaterial(metodo, o));
    Edit1->SetValue(0);
    Edit2->clear();
    Label4->SetCaption(QStringLiteral("-"));
    desabilitaOrdem(*this);
    ui::Dialogs::MessageDlg(QStringLiteral("Operação cancelada !"), ui::MsgDlgType::Information, ui::mbOK);
    Edit1->setFocus();
}

} // namespace korva::purchasing
