// Size-grid items of the purchasing screen: the sizes of the material, the
// rules of the grid rows, stock and sales per size.
#include "purchasing/CompraDireta.h"

#include "framework/Globais.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/CompraDiretaAdicionaGrade.h"
#include "purchasing/CompraDiretaAdicionar.h"
#include "platform/db/Database.h"

#include <functional>

namespace korva::purchasing {

namespace {

// Adds and changes purchase items bought by size: a dialog collects quantities in positions T1 to
// T15, then the item and its rows are written in one transaction. The rows live in
// Q_Item_Compra_Grade, shared by dialog, row rule and writers, and are told apart by material and
// TIPO: 1 holds the product of each position, 2 holds quantities. preparaGrade must run first,
// since it installs the entry points and dataset handlers. MostraDialogoGrade fills and runs the
// dialog, which outlives its closing so its totals can be read; scope guards then free it and drop
// or reload unsaved rows.
QString coluna(int i) { return QStringLiteral("T%1").arg(i); }

} // namespace

// Builds the text from fifteen stock and fifteen sales subselects, one pair per size position.
// Both halves use the same :P1 to :P15, so Nomear_Nome_Coluna_Grid binds each product once and
// gives 0 to positions without a size.
QString SqlEstoqueProduto()
{
    QStringList estoque, venda, soma, naoZero;
    for (int k = 1; k <= 15; ++k) {
        const QString p = QStringLiteral("CAST(:P%1 AS bigint)").arg(k);
        // Sums the stock over the company's warehouses; NVL turns the null sum of a company
        // without warehouses into 0, which the total and the filter below need.
        estoque << QStringLiteral(
                       "(SELECT NVL(SUM(KORVA_VEN.ESTOQUE_ATUAL(%1, A.CODIGO_ALMOXARIFADO, CAST(:data_final AS timestamp(0)))), 0)"
                       " FROM KORVA_MAT.ALMOXARIFADO A WHERE A.CODIGO_EMPRESA = E.CODIGO_EMPRESA) Q%2")
                       .arg(p)
                       .arg(k);
        // The upper bound is the day after data_final, exclusive, so movements made at any hour of
        // the last day count even though the parameter is bound to midnight.
        venda << QStringLiteral(
                     "(SELECT NVL(SUM(C.QUANTIDADE), 0) FROM KORVA_VEN.CONTA_CORRENTE_PRODUTO C, KORVA_MAT.TIPO_MOVIMENTACAO T"
                     " WHERE C.CODIGO_EMPRESA = E.CODIGO_EMPRESA AND C.SEQUENCIAL_PRODUTO = %1"
                     " AND T.CODIGO_TIPO_MOVIMENTACAO = C.CODIGO_TIPO_MOVIMENTACAO"
                     " AND T.ENTRADA_SAIDA = 'S' AND T.CLASSIFICACAO = 'V'"
                     " AND C.CODIGO_MATERIAL = CAST(:codigo_material AS bigint)"
                     " AND C.DATA >= TRUNC(CAST(:data_inicial AS timestamp(0)))"
                     " AND C.DATA < TRUNC(CAST(:data_final AS timestamp(0))) + 1) Q%2")
                     .arg(p)
                     .arg(k);
        soma << QStringLiteral("X.Q%1").arg(k);
        // Each position is tested by itself and not through the total: sizes holding 5 and -5 add
        // up to 0, yet the row must still be shown.
        naoZero << QStringLiteral("X.Q%1 <> 0").arg(k);
    }
    QStringList colunas;
    for (int k = 1; k <= 15; ++k) colunas << QStringLiteral("X.Q%1 QUANTIDADE%1").arg(k);
    // Gives up to two rows per permitted company. Ordering by DESCRICAO puts 'Estoque' above
    // 'Venda' within each company, and the QUANTIDADE1 to QUANTIDADE15 aliases are the names that
    // the AfterOpen handler in preparaGrade looks up.
    return QStringLiteral("SELECT /*PRG #1503*/ X.CODIGO_EMPRESA, X.DESCRICAO, ") + colunas.join(QStringLiteral(", "))
           + QStringLiteral(", ") + soma.join(QStringLiteral(" + ")) + QStringLiteral(" QUANTIDADE_TOTAL\n  FROM (")
           + QStringLiteral("SELECT E.CODIGO_EMPRESA, 'Estoque' DESCRICAO, ") + estoque.join(QStringLiteral(",\n "))
           + QStringLiteral("\n  FROM KORVA_FIS.EMPRESA E WHERE KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1\n UNION ALL\n")
           + QStringLiteral("SELECT E.CODIGO_EMPRESA, 'Venda' DESCRICAO, ") + venda.join(QStringLiteral(",\n "))
           + QStringLiteral("\n  FROM KORVA_FIS.EMPRESA E WHERE KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1) X\n WHERE ")
           + naoZero.join(QStringLiteral(" OR ")) + QStringLiteral("\n ORDER BY X.CODIGO_EMPRESA, X.DESCRICAO");
}

namespace {

// Writes the material's rows of one type as the item's grid rows, in the
// transaction the caller holds; an item changed loses its former quantity
// rows first. The sizes row (TIPO 1) is written with a new item: the stored
// quantities are positions T1..T15, and only that row tells later which
// size each position was when the order was made.
void gravaLinhasGrade(TF_Compra_Direta& tela, const QVariant& idItem, double material, bool substitui, int tipo = 2)
{
    // The delete is limited to TIPO 2, so the sizes row written with the new item survives later
    // changes.
    if (substitui) {
        db::Query apaga;
        apaga.SQL().SetText(QStringLiteral(
            "DELETE /*PRG #1503*/ FROM KORVA_MAT.ITEM_COMPRA_GRADE\n"
            " WHERE ID_ITEM_COMPRA = CAST(CAST(:ID_ITEM AS numeric) AS bigint) AND TIPO = 2"));
        apaga.ParamByName(QStringLiteral("ID_ITEM")).SetValue(idItem);
        apaga.ExecSQL();
    }
    db::Query& g = tela.Q_Item_Compra_Grade;
    // The filter leaves just the rows to be written and stays set on return; a second call
    // replaces it and LiberaDialogoGrade clears it.
    g.SetFilter(db::DataSet::Equals({{QStringLiteral("CODIGO_MATERIAL"), material}, {QStringLiteral("TIPO"), tipo}}));
    db::Query insere;
    insere.SQL().SetText(QStringLiteral(
        "INSERT /*PRG #1503*/ INTO KORVA_MAT.ITEM_COMPRA_GRADE( \n"
        "ID_ITEM_COMPRA, T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15,\n"
        "DESTINO, TIPO, ID_ITEM_COMPRA_GRADE, COMPLEMENTO, VALOR_UNITARIO \n"
        " ) \n"
        "VALUES( \n"
        ":ID_ITEM, :T1, :T2, :T3, :T4, :T5, :T6, :T7, :T8, :T9, :T10, :T11, :T12, :T13, :T14, :T15, \n"
        " :DESTINO, :TIPO, :ID_ITEM_COMPRA_GRADE, :COMPLEMENTO, :VALOR_UNITARIO \n"
        "       ) "));
    for (g.First(); !g.Eof(); g.Next()) {
        // The id is drawn here and not left to the insert, because the in-memory row has to
        // receive the same number below.
        const double id = framework::ProximoSequencial(QStringLiteral("korva_mat.sq_item_compra_grade"));
        insere.ParamByName(QStringLiteral("ID_ITEM")).SetValue(idItem);
        for (int i = 1; i <= 15; ++i)
            insere.ParamByName(coluna(i)).SetAsFloat(g.FieldByName(coluna(i)).AsFloat());
        insere.ParamByName(QStringLiteral("DESTINO")).SetAsString(g.FieldByName(QStringLiteral("DESTINO")).AsString().trimmed());
        insere.ParamByName(QStringLiteral("TIPO")).SetAsInteger(tipo);
        insere.ParamByName(QStringLiteral("ID_ITEM_COMPRA_GRADE")).SetAsFloat(id);
        insere.ParamByName(QStringLiteral("COMPLEMENTO")).SetAsString(g.FieldByName(QStringLiteral("COMPLEMENTO")).AsString().trimmed());
        insere.ParamByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(g.FieldByName(QStringLiteral("VALOR_UNITARIO")).AsFloat());
        insere.ExecSQL();
        // Posting runs validaLinhaGrade again. The sizes have not changed, so the difference it
        // adds to the dialog's total is 0. The fields edited here are not part of the filter, so
        // the row keeps its place in the loop.
        g.Edit();
        g.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).SetValue(idItem);
        g.FieldByName(QStringLiteral("ID_ITEM_COMPRA_GRADE")).SetAsFloat(id);
        g.Post();
    }
    g.CommitUpdates();
}

// The material's rows leave the in-memory grid list (nothing is written).
void descartaLinhasMemoria(TF_Compra_Direta& tela, double material)
{
    db::Query& g = tela.Q_Item_Compra_Grade;
    if (!g.Active()) return;
    // A row still being typed is given up first, so that setting the filter does not try to post
    // it through the row rule.
    if (g.State() != db::DataSetState::Browse) g.Cancel();
    // Filtering by material alone takes the sizes row and the quantity rows together; rows of
    // other materials stay.
    g.SetFilter(db::DataSet::Equals({{QStringLiteral("CODIGO_MATERIAL"), material}}));
    while (!g.IsEmpty()) g.Delete();
    g.ClearFilter();
    g.CommitUpdates();
}

// The in-memory rows of a stored item become its stored rows again: a change
// starts from them and a cancelled change leaves them as they were.
void recarregaLinhasGrade(TF_Compra_Direta& tela, const QVariant& idItem, double material)
{
    // The old rows must go before the stored ones are appended, or the material would have each of
    // them twice.
    descartaLinhasMemoria(tela, material);
    db::Query& g = tela.Q_Item_Compra_Grade;
    db::Query q;
    q.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ G.* FROM KORVA_MAT.ITEM_COMPRA_GRADE G\n"
        " WHERE G.ID_ITEM_COMPRA = CAST(CAST(:ID_ITEM AS numeric) AS bigint)\n"
        " ORDER BY G.TIPO, G.ID_ITEM_COMPRA_GRADE"));
    q.ParamByName(QStringLiteral("ID_ITEM")).SetValue(idItem);
    q.Open();
    // Stored rows passed the row rule when they were entered; a warehouse
    // closed since must not keep the buyer from seeing them.
    auto regra = std::move(g.BeforePost);
    g.BeforePost = nullptr;
    // Hands the row rule back however the reload ends, an exception included; without it later
    // rows typed in the dialog would be posted unchecked.
    struct Restaura {
        db::Query& g;
        std::function<void(db::DataSet&)>& regra;
        ~Restaura() { g.BeforePost = std::move(regra); }
    } restaura{g, regra};
    for (q.First(); !q.Eof(); q.Next()) {
        // Append fires AfterInsert, which presets zeros, TIPO 2 and the dialog's material, or 0
        // when no dialog exists. The assignments below therefore have to set TIPO and
        // CODIGO_MATERIAL themselves.
        g.Append();
        double quantidade = 0;
        for (int i = 1; i <= 15; ++i) {
            const double t = q.FieldByName(coluna(i)).AsFloat();
            g.FieldByName(coluna(i)).SetAsFloat(t);
            quantidade += t;
        }
        const QString destino = q.FieldByName(QStringLiteral("DESTINO")).AsString().trimmed();
        const int tipo = q.FieldByName(QStringLiteral("TIPO")).AsInteger();
        g.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).SetValue(idItem);
        g.FieldByName(QStringLiteral("ID_ITEM_COMPRA_GRADE")).SetValue(q.FieldByName(QStringLiteral("ID_ITEM_COMPRA_GRADE")).Value());
        g.FieldByName(QStringLiteral("DESTINO")).SetAsString(destino);
        g.FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(q.FieldByName(QStringLiteral("COMPLEMENTO")).AsString());
        g.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(q.FieldByName(QStringLiteral("VALOR_UNITARIO")).AsFloat());
        g.FieldByName(QStringLiteral("TIPO")).SetAsInteger(tipo);
        g.FieldByName(QStringLiteral("CODIGO_MATERIAL")).SetAsFloat(material);
        // Set after the sizes, because assigning T1 to T15 makes the OnChange handler write their
        // sum here. In a TIPO 1 row those positions are product numbers, whose sum means nothing,
        // hence 0.
        g.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(tipo == 2 ? quantidade : 0);
        // The row's quantity applies to each destination in the comma-separated list: sizes adding
        // up to 15 with destination "1,3" give 15 * 2 = 30.
        g.FieldByName(QStringLiteral("QUANTIDADE_TOTAL"))
            .SetAsFloat(tipo == 2 ? quantidade * double(destino.count(QLatin1Char(',')) + 1) : 0);
        g.Post();
    }
    g.CommitUpdates();
}

// The item's price fields from the dialog.
void precosDoDialogo(db::DataSet& item, TF_Compra_Direta_Adiciona_Grade& d)
{
    // The item takes the quantity over all destinations, which validaLinhaGrade keeps current in
    // the dialog. The total at the end is ready only because MostraDialogoGrade calculates it
    // after an OK.
    item.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(d.quantidade_total);
    item.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(d.Edit2->Value());
    item.FieldByName(QStringLiteral("DESCONTO_PERCENTUAL")).SetAsFloat(d.Edit3->Value());
    item.FieldByName(QStringLiteral("DESCONTO_PROMOCIONAL")).SetAsFloat(d.Edit4->Value());
    item.FieldByName(QStringLiteral("DESCONTO_OUTROS")).SetAsFloat(d.Edit5->Value());
    item.FieldByName(QStringLiteral("PERCENTUAL_IPI")).SetAsFloat(d.Edit6->Value());
    item.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsFloat(d.valor_total);
}

// Frees the dialog at the end of the scope. Both users declare it first, so it is destroyed last
// and the dialog's fields can be read until then.
struct LiberaGrade {
    TF_Compra_Direta& tela;
    ~LiberaGrade() { tela.LiberaDialogoGrade(); }
};

// Shows the dialog for the list's current material and, on OK, writes the item, its sizes row and
// its quantity rows together. The material leaves the suggestion list only once the commit has
// succeeded.
void adicionaItemGrade(TF_Compra_Direta& tela)
{
    LiberaGrade libera{tela};
    // Rows a failed add left behind are not this add's.
    if (tela.Q_Material.Active() && !tela.Q_Material.IsEmpty())
        descartaLinhasMemoria(tela, tela.Q_Material.FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsFloat());
    if (tela.MostraDialogoGrade(true) != ui::mrOk) return;
    TF_Compra_Direta_Adiciona_Grade& d = *tela.F_Compra_Direta_Adiciona_Grade;
    db::Query& lista = tela.Q_Material;
    db::Query& itens = tela.Q_Item_Compra;
    // Until the item is written its rows are only the dialog's: a failure
    // (the order not created, the item refused) takes them out of memory.
    const double material = d.codigo_material;
    // Armed until the commit. The destructor swallows errors because it may run while another
    // exception is travelling, and a throw out of it would end the program.
    struct Descarta {
        TF_Compra_Direta& tela;
        double material;
        bool ativo = true;
        ~Descarta()
        {
            if (!ativo) return;
            try {
                descartaLinhasMemoria(tela, material);
            } catch (...) {
            }
        }
    } descarta{tela, material};
    // A first item creates the order in its own committed transaction.
    itens.Append();
    db::Database& base = itens.database();
    // Starts after Append, so a rollback takes back the item and its rows but not an order that
    // Append has just created.
    base.StartTransaction();
    try {
        // The item's copy of its list row is taken by the item list's post step.
        DadosItemDaLista(tela, itens);
        // Comes after the copy from the list, so the prices and discounts typed in the dialog are
        // the ones that stay.
        precosDoDialogo(itens, d);
        itens.Post();
        itens.ApplyUpdates();
        // Read after ApplyUpdates, when the item has been written; the grid rows refer to it by
        // this id.
        const QVariant id = itens.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).Value();
        gravaLinhasGrade(tela, id, d.codigo_material, false, 1);
        gravaLinhasGrade(tela, id, d.codigo_material, false);
        base.Commit();
    } catch (...) {
        itens.CancelUpdates();
        // A failed commit may already have ended the transaction, hence the test. The rethrow then
        // lets the guards drop the rows and free the dialog.
        if (base.InTransaction()) base.Rollback();
        throw;
    }
    descarta.ativo = false;
    // The item's pending state is settled only after the database commit, since until then
    // CancelUpdates in the handler must still be able to undo it.
    itens.CommitUpdates();
    tela.Total_Compra();
    if (lista.Active() && lista.Locate(QStringLiteral("CODIGO_MATERIAL"), d.codigo_material)) lista.Delete();
    tela.b_detalhes->setEnabled(lista.Active() && !lista.IsEmpty());
    tela.b_adiciona->setEnabled(lista.Active() && !lista.IsEmpty());
}

// A changed grid item is written with its new rows in one transaction.
void modificaItemGrade(TF_Compra_Direta& tela)
{
    LiberaGrade libera{tela};
    db::Query& itens = tela.Q_Item_Compra;
    // Copied by value and declared before the guard, which keeps a reference to it and uses it
    // when the scope ends.
    const QVariant idItem = itens.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).Value();
    const double material = itens.FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsFloat();
    // The change starts from the stored rows, and whatever ends it without
    // writing (cancel, a refusal, an error) puts them back in memory.
    recarregaLinhasGrade(tela, idItem, material);
    bool gravado = false;
    // Frees the dialog before reloading, which cancels a half-typed row and clears the filter. The
    // outer guard frees it again without effect, as the pointer is null by then.
    struct Restaura {
        TF_Compra_Direta& tela;
        const QVariant& id;
        double material;
        bool& gravado;
        ~Restaura()
        {
            if (gravado) return;
            try {
                tela.LiberaDialogoGrade();
                recarregaLinhasGrade(tela, id, material);
            } catch (...) {
            }
        }
    } restaura{tela, idItem, material, gravado};
    if (tela.MostraDialogoGrade(false) != ui::mrOk) return;
    TF_Compra_Direta_Adiciona_Grade& d = *tela.F_Compra_Direta_Adiciona_Grade;
    db::Database& base = itens.database();
    base.StartTransaction();
    try {
        itens.Edit();
        precosDoDialogo(itens, d);
        itens.Post();
        itens.ApplyUpdates();
        // Passing true replaces the stored quantity rows inside the same transaction, so a failed
        // insert also brings the deleted ones back.
        gravaLinhasGrade(tela, itens.FieldByName(QStringLiteral("ID_ITEM_COMPRA")).Value(), d.codigo_material, true);
        base.Commit();
    } catch (...) {
        itens.CancelUpdates();
        if (base.InTransaction()) base.Rollback();
        throw;
    }
    // Set right after the commit: an error in the refresh steps below must not be treated as an
    // unwritten change.
    gravado = true;
    itens.CommitUpdates();
    tela.Total_Compra();
    tela.Monta_QMaterial(nullptr);
}

} // namespace

// Installs what the rest relies on: the add and change entry points, the stock query's text, and
// the handlers of both datasets. It has to run before either dataset is opened, since field
// handlers and formats are attached in AfterOpen.
void TF_Compra_Direta::preparaGrade()
{
    ItemGrade::Adiciona = [](TF_Compra_Direta& tela) { adicionaItemGrade(tela); };
    ItemGrade::Modifica = [](TF_Compra_Direta& tela) { modificaItemGrade(tela); };
    Q_Estoque_Produto.SQL().SetText(SqlEstoqueProduto());
    Q_Estoque_Produto.AfterOpen = [](db::DataSet& d) {
        for (int k = 1; k <= 15; ++k)
            if (db::Field* f = d.FindField(QStringLiteral("QUANTIDADE%1").arg(k))) f->DisplayFormat = QStringLiteral("#,###,##0");
        if (db::Field* f = d.FindField(QStringLiteral("QUANTIDADE_TOTAL"))) f->DisplayFormat = QStringLiteral("#,###,##0");
    };

    Q_Item_Compra_Grade.AfterOpen = [](db::DataSet& d) {
        // The row's quantity follows its sizes as they are typed.
        const auto soma = [](db::Field& f) {
            db::DataSet& ds = f.dataSet();
            double q = 0;
            for (int i = 1; i <= 15; ++i) q += ds.FieldByName(coluna(i)).AsFloat();
            ds.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(q);
        };
        for (int i = 1; i <= 15; ++i) d.FieldByName(coluna(i)).OnChange = soma;
        d.FieldByName(QStringLiteral("VALOR_UNITARIO")).DisplayFormat = QStringLiteral(",0.00");
    };
    // Starts a row at zero so that sums and the later difference of totals have a number to work
    // from. TIPO 2 suits rows typed in the dialog; Nomear_Nome_Coluna_Grid changes it to 1 for the
    // sizes row.
    Q_Item_Compra_Grade.AfterInsert = [this](db::DataSet& d) {
        for (int i = 1; i <= 15; ++i) d.FieldByName(coluna(i)).SetAsFloat(0);
        d.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(0);
        d.FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).SetAsFloat(0);
        d.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(0);
        d.FieldByName(QStringLiteral("TIPO")).SetAsInteger(2);
        d.FieldByName(QStringLiteral("CODIGO_MATERIAL"))
            .SetAsFloat(F_Compra_Direta_Adiciona_Grade ? F_Compra_Direta_Adiciona_Grade->codigo_material : 0);
    };
    Q_Item_Compra_Grade.BeforePost = [this](db::DataSet& d) { validaLinhaGrade(d); };
}

// Checks the destinations of a row before it is posted, recalculates its quantities and carries
// the change into the dialog's running total.
void TF_Compra_Direta::validaLinhaGrade(db::DataSet& d)
{
    // Abort leaves BeforePost by exception, so the row is not posted and the checks after a
    // refusal do not run.
    auto recusa = [this](const QString& texto, ui::MsgDlgType tipo) {
        ui::Dialogs::MessageDlg(texto, tipo, ui::mbOK);
        if (F_Compra_Direta_Adiciona_Grade) F_Compra_Direta_Adiciona_Grade->DBGrid1->setFocus();
        throw platform::Abort();
    };
    const QString destino = d.FieldByName(QStringLiteral("DESTINO")).AsString().trimmed();
    if (destino.isEmpty()) recusa(QStringLiteral("Informe um destino válido !"), ui::MsgDlgType::Error);
    if (destino.startsWith(QLatin1Char(',')))
        recusa(QStringLiteral("O campo destino não poderá inicializar-se com o caracter \",\" !"), ui::MsgDlgType::Error);
    if (destino.endsWith(QLatin1Char(',')))
        recusa(QStringLiteral("O campo destino não poderá finalizar-se com o caracter \",\" !"), ui::MsgDlgType::Error);
    // Each code is looked up by itself, trimmed, so "1, 3" is accepted as two warehouses. The
    // query compares as text, which makes a code with letters simply not found instead of a
    // conversion error.
    for (const QString& elemento : destino.split(QLatin1Char(','))) {
        db::Query q;
        q.SQL().SetText(QStringLiteral("select /*PRG #1503*/ codigo_almoxarifado\n"
                                       "from korva_mat.v_almoxarifado\n"
                                       "where codigo_almoxarifado::text = :almoxarifado"));
        q.ParamByName(QStringLiteral("almoxarifado")).SetAsString(elemento.trimmed());
        q.Open();
        if (q.IsEmpty()) recusa(QStringLiteral("Destino ") + elemento + QStringLiteral(" não é válido."), ui::MsgDlgType::Information);
    }
    double quantidade = 0;
    for (int i = 1; i <= 15; ++i) quantidade += d.FieldByName(coluna(i)).AsFloat();
    const double anterior = d.FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).AsFloat();
    const double total = quantidade * double(destino.count(QLatin1Char(',')) + 1);
    d.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(quantidade);
    d.FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).SetAsFloat(total);
    // The sizes row (TIPO 1) is not a quantity of the item.
    if (F_Compra_Direta_Adiciona_Grade && d.FieldByName(QStringLiteral("TIPO")).AsInteger() == 2) {
        // Adding the difference lets a row be posted repeatedly without counting twice: a row
        // going from 30 to 20 takes 10 off, and a new row starts from the 0 set in AfterInsert.
        F_Compra_Direta_Adiciona_Grade->quantidade_total += total - anterior;
        F_Compra_Direta_Adiciona_Grade->MostraQuantidade();
    }
}

// Fits both dialog grids to the material's sizes and loads the stock and sales shown beside them.
// When adding, it also creates the sizes row. dialogo.codigo_material must be set beforehand.
void TF_Compra_Direta::Nomear_Nome_Coluna_Grid(TF_Compra_Direta_Adiciona_Grade& dialogo, bool adiciona)
{
    QList<ui::GridColumn> compra = dialogo.DBGrid1->Columns();
    QList<ui::GridColumn> estoque = dialogo.DBGrid2->Columns();
    for (int i = 0; i < 15; ++i) compra[i].ReadOnly = false;

    const QDate hoje = framework::DataHoraServidor().date();
    Q_Estoque_Produto.Close();
    Q_Estoque_Produto.ParamByName(QStringLiteral("codigo_material")).SetAsFloat(dialogo.codigo_material);
    for (int k = 1; k <= 15; ++k) Q_Estoque_Produto.ParamByName(QStringLiteral("P%1").arg(k)).SetAsInteger(0);
    // Thirty days back plus today: the query counts both end days whole, so the window covers 31
    // calendar days.
    Q_Estoque_Produto.ParamByName(QStringLiteral("data_inicial")).SetAsDateTime(hoje.addDays(-30).startOfDay());
    Q_Estoque_Produto.ParamByName(QStringLiteral("data_final")).SetAsDateTime(hoje.startOfDay());
    dialogo.AdrockDateTimeEdit1->SetDate(hoje.addDays(-30));
    dialogo.AdrockDateTimeEdit2->SetDate(hoje);

    // The sizes in product-code order, the first fifteen of them.
    db::Query tamanhos;
    tamanhos.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1503*/ pr.sequencial_produto, pr.codigo_produto, t.sigla FROM korva_ven.produto pr, korva_ven.tamanho t \n"
        " WHERE t.id_tamanho = pr.id_tamanho \n"
        "   AND pr.codigo_material = CAST(:codigo_material AS bigint) \n"
        "ORDER BY pr.codigo_produto \n"
        "LIMIT 15"));
    tamanhos.ParamByName(QStringLiteral("codigo_material")).SetAsFloat(dialogo.codigo_material);
    tamanhos.Open();
    // Without products there are no positions to fill. Abort travels through MostraDialogoGrade to
    // the caller, whose guard frees the dialog.
    if (tamanhos.IsEmpty()) {
        ui::Dialogs::MessageDlg(QStringLiteral("ATENÇÃO: Não há nenhum produto vinculado a este material !"),
                                ui::MsgDlgType::Error, ui::mbOK);
        GrdMateriais->setFocus();
        throw platform::Abort();
    }
    if (adiciona) {
        Q_Item_Compra_Grade.Append();
        Q_Item_Compra_Grade.FieldByName(QStringLiteral("TIPO")).SetAsInteger(1);
        // The sizes row needs a destination only to pass validaLinhaGrade, which checks rows of
        // both types.
        Q_Item_Compra_Grade.FieldByName(QStringLiteral("DESTINO")).SetAsString(QStringLiteral("1"));
    }
    int n = 0;
    for (tamanhos.First(); !tamanhos.Eof(); tamanhos.Next()) {
        ++n;
        const QString sigla = tamanhos.FieldByName(QStringLiteral("sigla")).AsString();
        const double produto = tamanhos.FieldByName(QStringLiteral("sequencial_produto")).AsFloat();
        compra[n - 1].Title = sigla;
        // The stock grid has two columns ahead of the sizes, so the first size is column 0 in one
        // grid and column 2 in the other.
        estoque[n + 1].Title = sigla;
        if (adiciona) Q_Item_Compra_Grade.FieldByName(coluna(n)).SetAsFloat(produto);
        Q_Estoque_Produto.ParamByName(QStringLiteral("P%1").arg(n)).SetAsFloat(produto);
    }
    if (adiciona) Q_Item_Compra_Grade.Post();
    // Columns beyond the last size go from both grids.
    for (int i = 15; i > n; --i) {
        // Going from the highest position down keeps the remaining indexes valid. With three
        // sizes, columns 14 to 3 go from the purchase grid and 16 to 5 from the stock grid.
        compra.removeAt(i - 1);
        estoque.removeAt(i + 1);
    }
    dialogo.DBGrid1->SetColumns(compra);
    dialogo.DBGrid2->SetColumns(estoque);
    Q_Estoque_Produto.Open();
}

// Creates the dialog, fills it from the list's material or from the current item, and returns the
// modal result. The dialog is left alive for the caller, who must release it.
int TF_Compra_Direta::MostraDialogoGrade(bool adiciona)
{
    LiberaDialogoGrade();
    F_Compra_Direta_Adiciona_Grade = ui::Form::Create<TF_Compra_Direta_Adiciona_Grade>(this);
    TF_Compra_Direta_Adiciona_Grade& d = *F_Compra_Direta_Adiciona_Grade;
    if (adiciona) {
        // Must precede the next call, where both the size query and the AfterInsert handler read
        // the material from the dialog.
        d.codigo_material = Q_Material.FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsFloat();
        Nomear_Nome_Coluna_Grid(d, true);
        d.quantidade_total = 0;
        d.Lb_ValorTotal->SetCaption(platform::FormatFloat(QStringLiteral(",0.00"), 0));
        d.Lb_Quantidade->SetCaption(platform::FormatFloat(QStringLiteral(",0.00"), 0));
    } else {
        const auto valor = [this](const char* campo) { return Q_Item_Compra.FieldByName(QString::fromLatin1(campo)).AsFloat(); };
        d.Edit2->SetValue(valor("VALOR_UNITARIO"));
        d.Edit3->SetValue(valor("DESCONTO_PERCENTUAL"));
        d.Edit4->SetValue(valor("DESCONTO_PROMOCIONAL"));
        d.Edit5->SetValue(valor("DESCONTO_OUTROS"));
        d.Edit6->SetValue(valor("PERCENTUAL_IPI"));
        d.codigo_material = valor("CODIGO_MATERIAL");
        Nomear_Nome_Coluna_Grid(d, false);
        // The running total starts from the stored quantity, and the row rule then adds just the
        // differences as rows are posted.
        d.quantidade_total = valor("QUANTIDADE");
        d.Lb_ValorTotal->SetCaption(platform::FormatFloat(QStringLiteral(",0.00"), valor("VALOR_TOTAL")));
        d.Lb_Quantidade->SetCaption(platform::FormatFloat(QStringLiteral(",0.00"), valor("QUANTIDADE")));
    }
    // Keeps the sizes row out of the dialog's grid, where its product numbers would look like
    // quantities.
    Q_Item_Compra_Grade.SetFilter(db::DataSet::Equals(
        {{QStringLiteral("CODIGO_MATERIAL"), d.codigo_material}, {QStringLiteral("TIPO"), 2}}));
    const int resultado = d.ShowModal();
    if (resultado == ui::mrOk) d.Calcula_Valor_Total();
    return resultado;
}

// Can be called repeatedly: it gives up an unfinished row, clears the filter and frees the dialog,
// but leaves the posted rows in memory.
void TF_Compra_Direta::LiberaDialogoGrade()
{
    if (Q_Item_Compra_Grade.Active()) {
        if (Q_Item_Compra_Grade.State() != db::DataSetState::Browse) Q_Item_Compra_Grade.Cancel();
        Q_Item_Compra_Grade.ClearFilter();
    }
    if (F_Compra_Direta_Adiciona_Grade) F_Compra_Direta_Adiciona_Grade->Free();
    // The null pointer is what tells the dataset handlers that there is no dialog to update.
    F_Compra_Direta_Adiciona_Grade = nullptr;
}

} // namespace korva::purchasing
