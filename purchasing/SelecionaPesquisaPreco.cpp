/*
 * Fills a grid with one supplier's price surveys that have not expired and ends with the user's OK
 * or cancel. The constructor only prepares the query, leaving the supplier unset and the query
 * closed until the caller opens it. The grid reads it through the data source, and the row it
 * stands on is the choice, so OK only sets the modal result. Details opens the survey of that same
 * row.
 */
#include "purchasing/SelecionaPesquisaPreco.h"

#include "purchasing/PesquisaPreco.h"

namespace korva::purchasing {

TF_Seleciona_Pesquisa_Preco::TF_Seleciona_Pesquisa_Preco(QWidget* owner)
    : TFilter(owner), Q_Pesquisa_Preco(QStringLiteral("Data_Base")), DS_Pesquisa_Preco(&Q_Pesquisa_Preco)
{
    setObjectName(QStringLiteral("F_Seleciona_Pesquisa_Preco"));
    SetCaption(QStringLiteral("Selecione a pesquisa preço..."));
    Q_Pesquisa_Preco.Name = QStringLiteral("Q_Pesquisa_Preco");
    Q_Pesquisa_Preco.ReadOnly = true;
    // TRUNC drops the time of day, so a survey whose validity ends today at midnight is still
    // listed. DECODE has no default here, so another type letter gives a null description.
    Q_Pesquisa_Preco.SQL().SetText(QStringLiteral(
        "SELECT P.*, F.Razao_Social RAZAO_SOCIAL_FORNECEDOR,\n"
        "       DECODE(P.Tipo_Pesquisa_Preco,'C','Consulta','T','Tabela Preço','P','Promoção') DESCRICAO_TIPO_PESQUISA\n"
        "  FROM KORVA_MAT.Pesquisa_Preco_Fornecedor P, KORVA_MAT.Fornecedor F\n"
        " WHERE P.Codigo_Fornecedor = F.Codigo_Fornecedor\n"
        "   AND P.Codigo_Fornecedor = :codigo_fornecedor\n"
        "   AND P.Data_Validade >= TRUNC(sysdate())\n"
        " ORDER BY P.Data"));
    // Runs at each opening, so the date formats are set again whenever the caller reopens the
    // query for another supplier.
    Q_Pesquisa_Preco.AfterOpen = [this](platform::db::DataSet&) {
        for (const char* name : {"DATA", "DATA_VALIDADE"})
            Q_Pesquisa_Preco.FieldByName(QString::fromLatin1(name)).DisplayFormat = QStringLiteral("dd/mm/yyyy");
    };

    b_detalhe = AddButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"), QStringLiteral("Exibe detalhes"),
                          QStringLiteral("detalhes"));
    b_detalhe->OnClick = [this](QObject* s) { b_detalheClick(s); };

    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DS_Pesquisa_Preco);
    DBGrid1->SetColumns({{QStringLiteral("DATA"), QStringLiteral("Data"), 90},
                         {QStringLiteral("DESCRICAO_TIPO_PESQUISA"), QStringLiteral("Tipo Pesquisa"), 120},
                         {QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("Fornecedor"), 300},
                         {QStringLiteral("DATA_VALIDADE"), QStringLiteral("Data Validade"), 90}});
    // Goes through the button's own click, so a double click and the button share one path.
    DBGrid1->OnDblClick = [this](QObject*) { b_detalhe->Click(); };
    ClientLayout()->setContentsMargins(6, 6, 6, 6);
    ClientLayout()->addWidget(DBGrid1, 1);
    resize(640, 300);
}

void TF_Seleciona_Pesquisa_Preco::B_OKClick(QObject* sender)
{
    (void)sender;
    SetModalResult(ui::mrOk);
}

void TF_Seleciona_Pesquisa_Preco::B_CancelaClick(QObject* sender)
{
    (void)sender;
    SetModalResult(ui::mrCancel);
}

void TF_Seleciona_Pesquisa_Preco::b_detalheClick(QObject* sender)
{
    (void)sender;
    // A double click can arrive before the query is open or while it has no rows, and then there
    // is no survey id to read.
    if (!Q_Pesquisa_Preco.Active() || Q_Pesquisa_Preco.IsEmpty()) return;
    MostraPesquisaPreco(Q_Pesquisa_Preco.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).Value());
}

} // namespace korva::purchasing
