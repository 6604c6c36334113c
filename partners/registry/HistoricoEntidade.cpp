/*
 * Shows the logged changes of partner data in a read-only grid, filtered by table and by a range
 * of days. The constructor builds the query and the filter controls once; each search then only
 * supplies new parameters and reopens the query. A search starts from the button or on leaving the
 * final date, and it is refused before the query is touched if the dates do not make a range. One
 * list of table names feeds both the SQL and the filter box, so the two cannot drift apart.
 */
#include "partners/registry/HistoricoEntidade.h"

#include "framework/Globais.h"
#include "framework/Tela.h"
#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace korva::partners {

// The names carry their schema because they are compared with NOME_TABELA as text. A table added
// here appears in the filter and in the query alike.
const QStringList& TF_Historico_Entidade::Tabelas()
{
    static const QStringList t = {
        u"KORVA_PEC.PECUARISTA"_s,         u"KORVA_PEC.ASSESSOR_PECUARIO"_s,       u"KORVA_FIN.REPRESENTANTE"_s,
        u"KORVA_COOP.COOPERADO"_s,         u"KORVA_VEN.TRANSPORTADORA"_s,          u"KORVA_VEN.ENTIDADE"_s,
        u"KORVA_RH.FUNCIONARIO"_s,         u"KORVA_FIN.CLIENTE"_s,                 u"KORVA_MAT.FORNECEDOR"_s,
        u"KORVA_VEN.TRANSPORTADORA_SEGURO"_s, u"KORVA_FIN.INSTRUCAO_CLIENTE"_s,    u"KORVA_FIN.ESPECIE_COBRANCA_CLIENTE"_s,
        u"KORVA_VEN.LINHA_CLIENTE"_s,      u"KORVA_FIN.CLIENTE_ETIQUETA"_s,        u"KORVA_VEN.CATEGORIA_PEDIDO_CLIENTE"_s,
        u"KORVA_FIN.CLIENTE_TABELA_PRECO"_s, u"KORVA_VEN.CNAE_CLIENTE"_s};
    return t;
}

TF_Historico_Entidade::TF_Historico_Entidade(QWidget* owner) : TF_EntryGrid5(owner)
{
    setObjectName(u"F_Historico_Entidade"_s);
    SetCaption(u"Histórico de alterações Efetuadas..."_s);
    // Buttons and menu items are hidden separately, because a command left in either place would
    // still be offered on a log that is only read.
    for (QWidget* b : std::initializer_list<QWidget*>{B_Novo, B_Altera, B_Exclui, B_Localiza, B_Filtro, B_Print}) b->setVisible(false);
    for (ui::MenuItem* m : {Novo1, Altera1, Exclui1, Filtro1, Imprime1}) m->setVisible(false);
    QStringList lista;
    for (const QString& t : Tabelas()) lista << u"'"_s + t + u"'"_s;
    // The log key is text, so the customer code is cast to match it. TRUNC drops the time of the
    // change, so a change at 15:30 on the final day still falls within the range.
    MainTableQuery.SQL().SetText(
        u"/*PRG# 8419*/\n"
        "SELECT L.DATA_ALTERACAO, L.USUARIO, L.NOME_TABELA, E.CODIGO_ENTIDADE, L.NOME_CAMPO, L.VALOR_ANTERIOR, L.VALOR_ATUAL,"
        " L.CHAVE_TABELA\n"
        "  FROM KORVA.PARAMETRO_LOG L\n"
        "  JOIN KORVA_FIN.CLIENTE C ON L.CHAVE_TABELA = C.CODIGO_CLIENTE::VARCHAR\n"
        "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE\n"
        " WHERE L.NOME_TABELA IN ("_s +
        lista.join(u", "_s) +
        u")\n"
        "   AND TRUNC(L.DATA_ALTERACAO) BETWEEN :DATA_ALTERACAO_INICIAL AND :DATA_ALTERACAO_FINAL\n"
        "   AND (L.NOME_TABELA = :NOME_TABELA OR :NOME_TABELA = '<<TODAS>>')\n"
        " ORDER BY L.DATA_ALTERACAO DESC"_s);

    auto* filtro = new QHBoxLayout;
    cbTabela = new ui::ComboBox(Client());
    cbTabela->setObjectName(u"cbTabela"_s);
    // "<<TODAS>>" must be spelled as in the SQL, where it switches the table condition off, and
    // must stay first because the constructor selects index 0.
    cbTabela->SetItems(QStringList{u"<<TODAS>>"_s} + Tabelas());
    edtDataInicial = new ui::DateEdit(Client());
    edtDataInicial->setObjectName(u"edtDataInicial"_s);
    edtDataFinal = new ui::DateEdit(Client());
    edtDataFinal->setObjectName(u"edtDataFinal"_s);
    B_Pesquisar = framework::BotaoPesquisa(Client(), u"B_Pesquisar"_s, u"Pesquisar"_s);
    B_Pesquisar->OnClick = [this](QObject*) { Pesquisa(); };
    edtDataFinal->OnExit = [this](QObject*) { Pesquisa(); };
    filtro->addWidget(framework::Rotulo(Client(), u"Tabela"_s, cbTabela));
    filtro->addWidget(cbTabela, 1);
    filtro->addWidget(framework::Rotulo(Client(), u"Data Inicial"_s, edtDataInicial));
    filtro->addWidget(edtDataInicial);
    filtro->addWidget(framework::Rotulo(Client(), u"Data Final"_s, edtDataFinal));
    filtro->addWidget(edtDataFinal);
    filtro->addWidget(B_Pesquisar);
    ClientLayout()->addLayout(filtro);
    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->SetDataSource(&DS_MainTable);
    DBGrid1->SetColumns({{u"DATA_ALTERACAO"_s, u"Data"_s, 130}, {u"USUARIO"_s, u"Usuário"_s, 100},
                         {u"NOME_TABELA"_s, u"Tabela"_s, 200}, {u"CODIGO_ENTIDADE"_s, u"Código Entidade"_s, 90},
                         {u"NOME_CAMPO"_s, u"Campo"_s, 140}, {u"VALOR_ANTERIOR"_s, u"Valor Anterior"_s, 160},
                         {u"VALOR_ATUAL"_s, u"Valor Novo"_s, 160}});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid = DBGrid1;
    ClientLayout()->addWidget(DBGrid1, 1);
    // Both dates start on the same day, so a search with the initial filter covers that single
    // day.
    const QDate hoje = framework::DataHoraServidor().date();
    edtDataInicial->SetDate(hoje);
    edtDataFinal->SetDate(hoje);
    cbTabela->SetItemIndex(0);
    resize(1000, 520);
}

// The base form is shown first; the focus then goes to the start date, so the user can begin with
// the range.
void TF_Historico_Entidade::FormShow()
{
    TF_EntryGrid5::FormShow();
    edtDataInicial->setFocus();
}

// Both checks throw before the query is closed, so a refused search leaves the previous result on
// screen. Equal dates are accepted and mean one day.
void TF_Historico_Entidade::Pesquisa()
{
    const QDate inicio = edtDataInicial->Date();
    const QDate fim = edtDataFinal->Date();
    if (!inicio.isValid() || !fim.isValid()) {
        ui::Dialogs::MessageDlg(u"Informe uma data inicial e final."_s, ui::MsgDlgType::Information, ui::mbOK);
        throw platform::Abort();
    }
    if (fim < inicio) {
        ui::Dialogs::MessageDlg(u"A data inicial não pode ser maior que a data final."_s, ui::MsgDlgType::Information, ui::mbOK);
        throw platform::Abort();
    }
    MainTableQuery.Close();
    // Midnight is enough for both limits, since the query compares whole days.
    MainTableQuery.ParamByName(u"DATA_ALTERACAO_INICIAL"_s).SetAsDateTime(QDateTime(inicio, QTime(0, 0)));
    MainTableQuery.ParamByName(u"DATA_ALTERACAO_FINAL"_s).SetAsDateTime(QDateTime(fim, QTime(0, 0)));
    MainTableQuery.ParamByName(u"NOME_TABELA"_s).SetAsString(cbTabela->Text());
    MainTableQuery.Open();
}

} // namespace korva::partners
