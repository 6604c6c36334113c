/*
 * Copies the current survey of the price survey list into a new survey, with the date and validity
 * date typed in this dialog. The OK handler checks both dates, reads the source from the list's
 * open query, and writes the header, then the items, then the payments in one transaction. The new
 * survey's number is kept in sequencial_pesquisa, set before the first insert, because the helper
 * that copies the rows reads it from there. The item and payment rows come through the detail
 * form's own queries, which are reopened on the source survey. Afterwards the list is run again
 * and the dialog closes with mrOk.
 */
#include "purchasing/PesquisaPrecoCopia.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "purchasing/PesquisaPreco.h"

#include <QFormLayout>

namespace korva::purchasing {

using platform::db::Query;

TF_Pesquisa_Preco_Copia::TF_Pesquisa_Preco_Copia(QWidget* owner) : TFilter(owner)
{
    setObjectName(QStringLiteral("F_Pesquisa_Preco_Copia"));
    SetCaption(QStringLiteral("Copia Pesquisa de Preço Fornecedor"));
    AdrockDateTimeEdit1 = new ui::DateEdit(Client());
    AdrockDateTimeEdit1->setObjectName(QStringLiteral("AdrockDateTimeEdit1"));
    AdrockDateTimeEdit1->setFixedWidth(120);
    AdrockDateTimeEdit2 = new ui::DateEdit(Client());
    AdrockDateTimeEdit2->setObjectName(QStringLiteral("AdrockDateTimeEdit2"));
    AdrockDateTimeEdit2->setFixedWidth(120);
    // Created without a parent: addLayout below hands it to the client area's layout, which then
    // owns it.
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("Data"), AdrockDateTimeEdit1);
    form->addRow(QStringLiteral("Data Validade"), AdrockDateTimeEdit2);
    ClientLayout()->setContentsMargins(14, 12, 14, 12);
    ClientLayout()->addLayout(form);
    // Takes up the spare height, so the two date rows stay at the top.
    ClientLayout()->addStretch(1);
    resize(330, 160);
}

// Writes the rows of a survey's list (reopened on `id`) again under the copy.
void TF_Pesquisa_Preco_Copia::copiaLinhas(Query& lista, const QVariant& id, const QString& insercao,
                                          std::initializer_list<const char*> campos)
{
    // The parameter takes effect on the next Open, so the list is closed first in case it still
    // holds another survey's rows.
    lista.Close();
    lista.ParamByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).SetValue(id);
    lista.Open();
    Query ins(QStringLiteral("Data_Base"));
    ins.SQL().SetText(insercao);
    // One insert runs per source row: three items give three inserts, and an empty list writes
    // nothing.
    for (lista.First(); !lista.Eof(); lista.Next()) {
        // The key of the new survey, not the `id` the rows were read from; it is the same for the
        // whole list.
        ins.ParamByName(QStringLiteral("ID")).SetValue(sequencial_pesquisa);
        // Each name in `campos` must be both a field of the list and a parameter of the insert.
        // Binding is by name, so their order need not follow the column order. ID is bound
        // separately and does not belong among them.
        for (const char* c : campos) ins.ParamByName(QString::fromLatin1(c)).SetValue(lista.FieldByName(QString::fromLatin1(c)).Value());
        ins.ExecSQL();
    }
}

void TF_Pesquisa_Preco_Copia::B_OKClick(QObject*)
{
    // Both dates are checked before anything is read or written; a bad one leaves the dialog open
    // with the focus on the field to correct.
    if (!AdrockDateTimeEdit1->Date().isValid()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Data inválida !"), ui::MsgDlgType::Error, ui::mbOK);
        AdrockDateTimeEdit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!AdrockDateTimeEdit2->Date().isValid()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Data Validade inválida !"), ui::MsgDlgType::Error, ui::mbOK);
        AdrockDateTimeEdit2->setFocus(Qt::OtherFocusReason);
        return;
    }
    TF_Pesquisa_Preco_Novo* lista = F_Pesquisa_Preco_Novo;
    // The source is the row the list's cursor stands on, so the list must be open and hold at
    // least one row.
    if (!lista || !lista->Q_Pesquisa_Preco.Active() || lista->Q_Pesquisa_Preco.IsEmpty())
        throw platform::Error(QStringLiteral("Não há pesquisa de preço para copiar."));
    auto& origem = lista->Q_Pesquisa_Preco;
    TF_Pesquisa_Preco_Novo_Detalhe* detalhe = lista->F_Pesquisa_Preco_Novo_Detalhe;
    framework::ExecutaEmTransacao(origem.database(), [&] {
        // Taken first, since the header and both sets of rows are stored under it.
        sequencial_pesquisa = qint64(framework::ProximoSequencial(QStringLiteral("KORVA_MAT.SQ_PESQUISA_PRECO_FORNECEDOR")));
        Query ins(QStringLiteral("Data_Base"));
        ins.SQL().SetText(QStringLiteral(
            "insert into KORVA_MAT.PESQUISA_PRECO_FORNECEDOR "
            "(ID_PESQUISA_PRECO_FORNECEDOR, DATA, CODIGO_FORNECEDOR, DATA_VALIDADE, VALOR_FRETE, TIPO_PESQUISA_PRECO, VENDEDOR,"
            " TIPO_FRETE, OBSERVACAO, SEQUENCIAL_TRANSPORTADORA)\n"
            "values (:ID, TRUNC(CAST(:DATA AS timestamp)), :FORNECEDOR, TRUNC(CAST(:VALIDADE AS timestamp)), NVL(CAST(:FRETE AS numeric), 0),\n"
            "        :TIPO, :VENDEDOR, :TIPO_FRETE, :OBSERVACAO, :TRANSPORTADORA)"));
        // The field names are captions with accents, such as "Código do Fornecedor", hence
        // fromUtf8; copiaLinhas can use fromLatin1 because its names are plain ASCII.
        auto campo = [&origem](const char* nome) { return origem.FieldByName(QString::fromUtf8(nome)).Value(); };
        ins.ParamByName(QStringLiteral("ID")).SetValue(sequencial_pesquisa);
        ins.ParamByName(QStringLiteral("DATA")).SetAsDate(AdrockDateTimeEdit1->Date());
        ins.ParamByName(QStringLiteral("FORNECEDOR")).SetValue(campo("Código do Fornecedor"));
        ins.ParamByName(QStringLiteral("VALIDADE")).SetAsDate(AdrockDateTimeEdit2->Date());
        ins.ParamByName(QStringLiteral("FRETE")).SetValue(campo("Valor do Frete"));
        ins.ParamByName(QStringLiteral("TIPO")).SetValue(campo("Tipo da Pesquisa de Preço"));
        ins.ParamByName(QStringLiteral("VENDEDOR")).SetValue(campo("Vendedor"));
        ins.ParamByName(QStringLiteral("TIPO_FRETE")).SetValue(campo("Tipo de Frete"));
        ins.ParamByName(QStringLiteral("OBSERVACAO")).SetValue(campo("Observação"));
        ins.ParamByName(QStringLiteral("TRANSPORTADORA")).SetValue(campo("SEQUENCIAL_TRANSPORTADORA"));
        // The header goes in before the rows that carry its number.
        ins.ExecSQL();

        // The items (their numbers as 0 where empty) and the payments, under the new survey.
        const QVariant id = campo("ID_PESQUISA_PRECO_FORNECEDOR");
        // `id` selects the rows to read, while each copy gets its own key from the sequence. An
        // item with PRECO 12.50 and a null IPI is stored with 12.50 and 0; the material code and
        // the unit pass through unchanged.
        copiaLinhas(detalhe->Q_Item, id, QStringLiteral(
            "insert into KORVA_MAT.ITEM_PESQUISA_PRECO_FORNECEDOR (ID_ITEM_PESQ_PRECO_FORNECEDOR, ID_PESQUISA_PRECO_FORNECEDOR,\n"
            "       CODIGO_MATERIAL, PRECO, DESCONTO, ICMS, IPI, UNIDADE_MEDIDA, FATOR_CONVERSAO, COMPRA_MINIMA, DISPONIBILIDADE,\n"
            "       QUANTIDADE_EMBALAGEM, DESCONTO_PROMOCIONAL, DESCONTO_OUTROS)\n"
            "values (nextval('korva_mat.sq_item_pesq_preco_fornecedor'), :ID, :CODIGO_MATERIAL, NVL(CAST(:PRECO AS numeric), 0),\n"
            "       NVL(CAST(:DESCONTO AS numeric), 0), NVL(CAST(:ICMS AS numeric), 0), NVL(CAST(:IPI AS numeric), 0), :UNIDADE_MEDIDA,\n"
            "       NVL(CAST(:FATOR_CONVERSAO AS numeric), 0), NVL(CAST(:COMPRA_MINIMA AS numeric), 0),\n"
            "       NVL(CAST(:DISPONIBILIDADE AS numeric), 0), NVL(CAST(:QUANTIDADE_EMBALAGEM AS numeric), 0),\n"
            "       NVL(CAST(:DESCONTO_PROMOCIONAL AS numeric), 0), NVL(CAST(:DESCONTO_OUTROS AS numeric), 0))"),
                    {"CODIGO_MATERIAL", "UNIDADE_MEDIDA", "PRECO", "DESCONTO", "ICMS", "IPI", "FATOR_CONVERSAO", "COMPRA_MINIMA",
                     "DISPONIBILIDADE", "QUANTIDADE_EMBALAGEM", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS"});
        // Payments keep the dates of the original, without their time part; the dates typed in the
        // dialog are not applied to them. A null percentage stays null here, unlike the item
        // numbers.
        copiaLinhas(detalhe->Q_Forma_Pagamento, id, QStringLiteral(
            "insert into KORVA_MAT.PAGAMENTO_PES_PRECO_FORNECEDOR (ID_PAG_PES_PRECO_FORNECEDOR, ID_PESQUISA_PRECO_FORNECEDOR,\n"
            "       CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL)\n"
            "values (nextval('korva_mat.sq_pag_pes_preco_fornecedor'), :ID, :CODIGO_FORMA_PAGAMENTO, TRUNC(CAST(:DATA AS timestamp)),\n"
            "        :PERCENTUAL)"),
                    {"CODIGO_FORMA_PAGAMENTO", "DATA", "PERCENTUAL"});
    });
    // The list shows the copy next to its original.
    const QVariant atual = origem.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).Value();
    // Closing and opening runs the query again to read the new row; the current key was saved
    // above because the cursor's position is lost with it.
    origem.Close();
    origem.Open();
    // Returns to the original survey, not to the copy.
    origem.Locate(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"), atual);
    ui::Dialogs::MessageDlg(QStringLiteral("Cópia Efetuada !"), ui::MsgDlgType::Information, ui::mbOK);
    SetModalResult(ui::mrOk);
}

void TF_Pesquisa_Preco_Copia::B_CancelaClick(QObject*)
{
    SetModalResult(ui::mrCancel);
}

} // namespace korva::purchasing
