// Size-grid items of the purchasing screen: the sizes of the material, the
// rules of the grid rows, stock and sales per size.
#include "purchasing/CompraDireta.h"

#include "framework/Globais.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/CompraDiretaAdicionaGrade.h"

namespace korva::purchasing {

namespace {

QString coluna(int i) { return QStringLiteral("T%1").arg(i); }

// Stock ("Estoque") and sales ("Venda") of each size product per company the
// user may work for; :P1 .. :P15 are the size columns' products (0: none).
QString sqlEstoqueProduto()
{
    QStringList estoque, venda, soma, naoZero;
    for (int k = 1; k <= 15; ++k) {
        const QString p = QStringLiteral("CAST(:P%1 AS bigint)").arg(k);
        estoque << QStringLiteral(
                       "(SELECT NVL(SUM(KORVA_VEN.ESTOQUE_ATUAL(%1, A.CODIGO_ALMOXARIFADO, CAST(:data_final AS timestamp(0)))), 0)"
                       " FROM KORVA_MAT.ALMOXARIFADO A WHERE A.CODIGO_EMPRESA = E.CODIGO_EMPRESA) Q%2")
                       .arg(p)
                       .arg(k);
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
        naoZero << QStringLiteral("X.Q%1 <> 0").arg(k);
    }
    QStringList colunas;
    for (int k = 1; k <= 15; ++k) colunas << QStringLiteral("X.Q%1 QUANTIDADE%1").arg(k);
    return QStringLiteral("SELECT /*PRG #1503*/ X.CODIGO_EMPRESA, X.DESCRICAO, ") + colunas.join(QStringLiteral(", "))
           + QStringLiteral(", ") + soma.join(QStringLiteral(" + ")) + QStringLiteral(" QUANTIDADE_TOTAL\n  FROM (")
           + QStringLiteral("SELECT E.CODIGO_EMPRESA, 'Estoque' DESCRICAO, ") + estoque.join(QStringLiteral(",\n "))
           + QStringLiteral("\n  FROM KORVA_FIS.EMPRESA E WHERE KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1\n UNION ALL\n")
           + QStringLiteral("SELECT E.CODIGO_EMPRESA, 'Venda' DESCRICAO, ") + venda.join(QStringLiteral(",\n "))
           + QStringLiteral("\n  FROM KORVA_FIS.EMPRESA E WHERE KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1) X\n WHERE ")
           + naoZero.join(QStringLiteral(" OR ")) + QStringLiteral("\n ORDER BY X.CODIGO_EMPRESA, X.DESCRICAO");
}

} // namespace

void TF_Compra_Direta::preparaGrade()
{
    Q_Estoque_Produto.SQL().SetText(sqlEstoqueProduto());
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

void TF_Compra_Direta::validaLinhaGrade(db::DataSet& d)
{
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
        F_Compra_Direta_Adiciona_Grade->quantidade_total += total - anterior;
        F_Compra_Direta_Adiciona_Grade->MostraQuantidade();
    }
}

void TF_Compra_Direta::Nomear_Nome_Coluna_Grid(TF_Compra_Direta_Adiciona_Grade& dialogo, bool adiciona)
{
    QList<ui::GridColumn> compra = dialogo.DBGrid1->Columns();
    QList<ui::GridColumn> estoque = dialogo.DBGrid2->Columns();
    for (int i = 0; i < 15; ++i) compra[i].ReadOnly = false;

    const QDate hoje = framework::DataHoraServidor().date();
    Q_Estoque_Produto.Close();
    Q_Estoque_Produto.ParamByName(QStringLiteral("codigo_material")).SetAsFloat(dialogo.codigo_material);
    for (int k = 1; k <= 15; ++k) Q_Estoque_Produto.ParamByName(QStringLiteral("P%1").arg(k)).SetAsInteger(0);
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
    if (tamanhos.IsEmpty()) {
        ui::Dialogs::MessageDlg(QStringLiteral("ATENÇÃO: Não há nenhum produto vinculado a este material !"),
                                ui::MsgDlgType::Error, ui::mbOK);
        GrdMateriais->setFocus();
        throw platform::Abort();
    }
    if (adiciona) {
        Q_Item_Compra_Grade.Append();
        Q_Item_Compra_Grade.FieldByName(QStringLiteral("TIPO")).SetAsInteger(1);
        Q_Item_Compra_Grade.FieldByName(QStringLiteral("DESTINO")).SetAsString(QStringLiteral("1"));
    }
    int n = 0;
    for (tamanhos.First(); !tamanhos.Eof(); tamanhos.Next()) {
        ++n;
        const QString sigla = tamanhos.FieldByName(QStringLiteral("sigla")).AsString();
        const double produto = tamanhos.FieldByName(QStringLiteral("sequencial_produto")).AsFloat();
        compra[n - 1].Title = sigla;
        estoque[n + 1].Title = sigla;
        if (adiciona) Q_Item_Compra_Grade.FieldByName(coluna(n)).SetAsFloat(produto);
        Q_Estoque_Produto.ParamByName(QStringLiteral("P%1").arg(n)).SetAsFloat(produto);
    }
    if (adiciona) Q_Item_Compra_Grade.Post();
    // Columns beyond the last size go from both grids.
    for (int i = 15; i > n; --i) {
        compra.removeAt(i - 1);
        estoque.removeAt(i + 1);
    }
    dialogo.DBGrid1->SetColumns(compra);
    dialogo.DBGrid2->SetColumns(estoque);
    Q_Estoque_Produto.Open();
}

int TF_Compra_Direta::MostraDialogoGrade(bool adiciona)
{
    LiberaDialogoGrade();
    F_Compra_Direta_Adiciona_Grade = ui::Form::Create<TF_Compra_Direta_Adiciona_Grade>(this);
    TF_Compra_Direta_Adiciona_Grade& d = *F_Compra_Direta_Adiciona_Grade;
    if (adiciona) {
        d.codigo_material = Q_Material.FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsFloat();
        Nomear_Nome_Coluna_Grid(d, true);
        d.quantidade_total = 0;
        d.Lb_ValorTotal->SetCaption(QStringLiteral("0.00"));
        d.Lb_Quantidade->SetCaption(QStringLiteral("0.00"));
    } else {
        const auto valor = [this](const char* campo) { return Q_Item_Compra.FieldByName(QString::fromLatin1(campo)).AsFloat(); };
        d.Edit2->SetValue(valor("VALOR_UNITARIO"));
        d.Edit3->SetValue(valor("DESCONTO_PERCENTUAL"));
        d.Edit4->SetValue(valor("DESCONTO_PROMOCIONAL"));
        d.Edit5->SetValue(valor("DESCONTO_OUTROS"));
        d.Edit6->SetValue(valor("PERCENTUAL_IPI"));
        d.codigo_material = valor("CODIGO_MATERIAL");
        Nomear_Nome_Coluna_Grid(d, false);
        d.quantidade_total = valor("QUANTIDADE");
        d.Lb_ValorTotal->SetCaption(platform::FormatFloat(QStringLiteral(",0.00"), valor("VALOR_TOTAL")));
        d.Lb_Quantidade->SetCaption(platform::FormatFloat(QStringLiteral(",0.00"), valor("QUANTIDADE")));
    }
    Q_Item_Compra_Grade.SetFilter(db::DataSet::Equals(
        {{QStringLiteral("CODIGO_MATERIAL"), d.codigo_material}, {QStringLiteral("TIPO"), 2}}));
    const int resultado = d.ShowModal();
    if (resultado == ui::mrOk) d.Calcula_Valor_Total();
    return resultado;
}

void TF_Compra_Direta::LiberaDialogoGrade()
{
    if (Q_Item_Compra_Grade.Active()) {
        if (Q_Item_Compra_Grade.State() != db::DataSetState::Browse) Q_Item_Compra_Grade.Cancel();
        Q_Item_Compra_Grade.ClearFilter();
    }
    if (F_Compra_Direta_Adiciona_Grade) F_Compra_Direta_Adiciona_Grade->Free();
    F_Compra_Direta_Adiciona_Grade = nullptr;
}

} // namespace korva::purchasing
