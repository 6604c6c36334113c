#include "purchasing/FormaPagamento.h"

#include "purchasing/PesquisaPrecoApoio.h"
#include "purchasing/TelaApoio.h"

#include <QFormLayout>

namespace korva::purchasing {

using platform::db::DataSet;

TF_Forma_Pagamento::TF_Forma_Pagamento(QWidget* owner)
    : TF_EntryGrid2(owner), Q_Forma_Pagamento(QStringLiteral("Data_Base")), DS_Forma_Pagamento(&Q_Forma_Pagamento)
{
    setObjectName(QStringLiteral("F_Forma_Pagamento"));
    SetCaption(QStringLiteral("Forma de Pagamento"));
    Q_Forma_Pagamento.Name = QStringLiteral("Q_Forma_Pagamento");
    Q_Forma_Pagamento.SQL().SetText(QStringLiteral(
        "SELECT FORMA_PAGAMENTO.CODIGO_FORMA_PAGAMENTO, FORMA_PAGAMENTO.DESCRICAO, FORMA_PAGAMENTO.DATA,\n"
        "       FORMA_PAGAMENTO.DIAS, FORMA_PAGAMENTO.TIPO,\n"
        "       DECODE(FORMA_PAGAMENTO.DATA, 1, 'Sim', 'Não') DESCRICAO_DATA,\n"
        "       DECODE(FORMA_PAGAMENTO.TIPO, 'VI', 'A Vista', 'A Prazo') DESCRICAO_TIPO\n"
        "  FROM KORVA_MAT.FORMA_PAGAMENTO\n"
        "/* Clausula WHERE */\n"
        "/* Clausula ORDER BY */\n"
        "ORDER BY FORMA_PAGAMENTO.CODIGO_FORMA_PAGAMENTO"));
    Q_Forma_Pagamento.SetCachedUpdates(true);
    Q_Forma_Pagamento.SetUpdateObject(&UpdateSQL1);
    UpdateSQL1.InsertSQL().SetText(QStringLiteral(
        "insert into KORVA_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO, DATA, DIAS, TIPO)\n"
        "values (:CODIGO_FORMA_PAGAMENTO, :DESCRICAO, :DATA, :DIAS, :TIPO)"));
    UpdateSQL1.ModifySQL().SetText(QStringLiteral(
        "update KORVA_MAT.FORMA_PAGAMENTO\n"
        "   set CODIGO_FORMA_PAGAMENTO = :CODIGO_FORMA_PAGAMENTO, DESCRICAO = :DESCRICAO, DATA = :DATA, DIAS = :DIAS, TIPO = :TIPO\n"
        " where CODIGO_FORMA_PAGAMENTO = :OLD_CODIGO_FORMA_PAGAMENTO"));
    UpdateSQL1.DeleteSQL().SetText(QStringLiteral(
        "delete from KORVA_MAT.FORMA_PAGAMENTO where CODIGO_FORMA_PAGAMENTO = :OLD_CODIGO_FORMA_PAGAMENTO"));
    Q_Forma_Pagamento.OnNewRecord = [](DataSet& q) {
        q.FieldByName(QStringLiteral("DATA")).SetAsInteger(0);
        q.FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("PR"));
    };
    // The list's texts follow the edit without reading the table again.
    Q_Forma_Pagamento.BeforePost = [](DataSet& q) {
        const bool data = !q.FieldByName(QStringLiteral("DATA")).IsNull() && q.FieldByName(QStringLiteral("DATA")).AsInteger() == 1;
        q.FieldByName(QStringLiteral("DESCRICAO_DATA")).SetAsString(data ? QStringLiteral("Sim") : QStringLiteral("Não"));
        const bool vista = q.FieldByName(QStringLiteral("TIPO")).AsString() == QLatin1String("VI");
        q.FieldByName(QStringLiteral("DESCRICAO_TIPO")).SetAsString(vista ? QStringLiteral("A Vista") : QStringLiteral("A Prazo"));
    };

    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DS_Forma_Pagamento);
    DBGrid1->SetColumns({{QStringLiteral("CODIGO_FORMA_PAGAMENTO"), QStringLiteral("Código"), 70},
                         {QStringLiteral("DESCRICAO"), QStringLiteral("Forma de Pagamento"), 300},
                         {QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Tipo"), 80},
                         {QStringLiteral("DESCRICAO_DATA"), QStringLiteral("Prazo em Data"), 100},
                         {QStringLiteral("DIAS"), QStringLiteral("Dias"), 60}});
    DBGrid1->OnTitleClick = [this](ui::DBGrid& g, int column) { OnCliqueTitulo(g, column); };
    DBGrid1->OnDblClick = [this](QObject*) { B_Altera->Click(); };
    ClientLayout()->addWidget(DBGrid1, 1);
    Grid = DBGrid1;
    resize(680, 400);
}

void TF_Forma_Pagamento::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    MainTable = &Q_Forma_Pagamento;
    F_Forma_Pagamento_Detalhe = ui::Form::Create<TF_Forma_Pagamento_Detalhe>(*this);
}

void TF_Forma_Pagamento::FormDestroy()
{
    TF_EntryGrid2::FormDestroy();
    if (F_Forma_Pagamento_Detalhe) F_Forma_Pagamento_Detalhe->Free();
    F_Forma_Pagamento_Detalhe = nullptr;
}

void TF_Forma_Pagamento::B_NovoClick(QObject*) { F_Forma_Pagamento_Detalhe->NovoRegistro(Q_Forma_Pagamento); }

void TF_Forma_Pagamento::B_AlteraClick(QObject* sender)
{
    TF_EntryGrid2::B_AlteraClick(sender);
    F_Forma_Pagamento_Detalhe->AlteraRegistro(Q_Forma_Pagamento);
}

void TF_Forma_Pagamento::B_ExcluiClick(QObject* sender)
{
    TF_EntryGrid2::B_ExcluiClick(sender);
    F_Forma_Pagamento_Detalhe->ExcluiRegistro(Q_Forma_Pagamento);
}

TF_Forma_Pagamento_Detalhe::TF_Forma_Pagamento_Detalhe(TF_Forma_Pagamento& lista) : TF_DetailGrid2(&lista)
{
    setObjectName(QStringLiteral("F_Forma_Pagamento_Detalhe"));
    SetCaption(QStringLiteral("Detalhes Forma de Pagamento"));
    auto* ds = &lista.DS_Forma_Pagamento;
    auto bind = [ds](auto* control, const char* field, const char* name) { return Liga(control, ds, field, name); };
    DBEdit1 = bind(new ui::DBEdit(Client()), "CODIGO_FORMA_PAGAMENTO", "DBEdit1");
    DBEdit1->setMaximumWidth(90);
    DBEdit2 = bind(new ui::DBEdit(Client()), "DESCRICAO", "DBEdit2");
    DBEdit2->setMaxLength(58);
    Maiusculas(DBEdit2);
    AdrockDBRadioGroup1 = bind(new ui::DBRadioGroup(QStringLiteral("Tipo"), Client()), "TIPO", "AdrockDBRadioGroup1");
    AdrockDBRadioGroup1->SetItems({QStringLiteral("À Vista"), QStringLiteral("A Prazo")});
    AdrockDBRadioGroup1->Values = {QStringLiteral("VI"), QStringLiteral("PR")};
    AdrockDBRadioGroup1->SetColumns(2);
    DBCheckBox1 = bind(new ui::DBCheckBox(QStringLiteral("Informa Prazo em Data"), Client()), "DATA", "DBCheckBox1");
    DBCheckBox1->ValueChecked = QStringLiteral("1");
    DBCheckBox1->ValueUnchecked = QStringLiteral("0");
    DBEdit3 = bind(new ui::DBEdit(Client()), "DIAS", "DBEdit3");
    DBEdit3->setMaximumWidth(90);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("Código"), DBEdit1);
    form->addRow(QStringLiteral("Descrição"), DBEdit2);
    form->addRow(QString(), AdrockDBRadioGroup1);
    form->addRow(QString(), DBCheckBox1);
    form->addRow(QStringLiteral("Dias"), DBEdit3);
    ClientLayout()->addLayout(form);
    ClientLayout()->addStretch(1);
    FirstTabField = DBEdit1;
    resize(460, 260);
}

} // namespace korva::purchasing
