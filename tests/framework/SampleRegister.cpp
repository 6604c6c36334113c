/*
 * Builds a list form and a record form that work on one query over korva.exemplo. The list owns
 * the query, its data source and the insert, update and delete statements, and shows the rows in a
 * read-only grid. The record form's edits bind to that same data source, so both forms follow the
 * same current row. The list's button handlers pass the query to the record form, which FormCreate
 * makes, so FormCreate has to run before a button is used.
 */
#include "tests/framework/SampleRegister.h"

#include <QFormLayout>

namespace korva::test {

// DS_Exemplo takes the address of Q_Exemplo, which is declared earlier in the class and is
// therefore built first; keep that order in the header.
TF_ExemploLista::TF_ExemploLista(QWidget* owner) : TF_EntryGrid2(owner), Q_Exemplo(QStringLiteral("Data_Base")), DS_Exemplo(&Q_Exemplo)
{
    setObjectName(QStringLiteral("F_ExemploLista"));
    SetCaption(QStringLiteral("Exemplos"));
    resize(760, 420);
    Q_Exemplo.Name = QStringLiteral("Q_Exemplo");
    Q_Exemplo.SQL().Add(QStringLiteral("select codigo, nome, ativo, data, valor, obs from korva.exemplo order by codigo"));
    Q_Exemplo.SetCachedUpdates(true);
    Q_Exemplo.SetUpdateObject(&Upd_Exemplo);
    Upd_Exemplo.InsertSQL().SetText(QStringLiteral(
        "insert into korva.exemplo (codigo, nome, ativo, data, valor, obs) values (:codigo, :nome, :ativo, :data, :valor, :obs)"));
    // The key itself can be edited: the row is found by its old code and given the new one.
    // Changing codigo 5 to 7 sets codigo = 7 where codigo = 5.
    Upd_Exemplo.ModifySQL().SetText(QStringLiteral(
        "update korva.exemplo set codigo = :codigo, nome = :nome, ativo = :ativo, data = :data, valor = :valor, obs = :obs"
        " where codigo = :OLD_codigo"));
    Upd_Exemplo.DeleteSQL().SetText(QStringLiteral("delete from korva.exemplo where codigo = :OLD_codigo"));
    Grade = new ui::DBGrid(Client());
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->SetReadOnly(true);
    Grade->SetDataSource(&DS_Exemplo);
    // The query also reads obs, which has no column here and is edited in the record form's memo.
    Grade->SetColumns({{QStringLiteral("codigo"), QStringLiteral("Código"), 70},
                       {QStringLiteral("nome"), QStringLiteral("Nome"), 260},
                       {QStringLiteral("ativo"), QStringLiteral("Ativo"), 50},
                       {QStringLiteral("data"), QStringLiteral("Data"), 90},
                       {QStringLiteral("valor"), QStringLiteral("Valor"), 100}});
    Grade->OnTitleClick = [this](ui::DBGrid& g, int column) { OnCliqueTitulo(g, column); };
    // A double click presses the button instead of calling the handler, so both ways in take the
    // same path.
    Grade->OnDblClick = [this](QObject*) { B_Altera->Click(); };
    ClientLayout()->addWidget(Grade, 1);
    Grid = Grade;
}

TF_ExemploLista::~TF_ExemploLista() = default;

void TF_ExemploLista::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    MainTable = &Q_Exemplo;
    F_ExemploCadastro = ui::Form::Create<TF_ExemploCadastro>(*this);
    // Set up in the open event because the fields are looked up by name in the opened query.
    // Requiring nome matches its not null column.
    Q_Exemplo.AfterOpen = [this](platform::db::DataSet&) {
        Q_Exemplo.FieldByName(QStringLiteral("valor")).DisplayFormat = QStringLiteral("#,##0.00");
        Q_Exemplo.FieldByName(QStringLiteral("nome")).Required = true;
    };
}

void TF_ExemploLista::B_NovoClick(QObject*) { F_ExemploCadastro->NovoRegistro(Q_Exemplo); }
void TF_ExemploLista::B_AlteraClick(QObject*) { F_ExemploCadastro->AlteraRegistro(Q_Exemplo); }
void TF_ExemploLista::B_ExcluiClick(QObject*) { F_ExemploCadastro->ExcluiRegistro(Q_Exemplo); }

TF_ExemploCadastro::TF_ExemploCadastro(TF_ExemploLista& lista) : TF_DetailGrid2(&lista)
{
    setObjectName(QStringLiteral("F_ExemploCadastro"));
    SetCaption(QStringLiteral("Exemplo"));
    auto* form = new QFormLayout;
    // Returns the control with its own type, so the result can be stored in the typed member
    // without a cast.
    auto bind = [&](auto* control, const char* field) {
        control->SetDataSource(&lista.DS_Exemplo);
        control->SetDataField(QString::fromLatin1(field));
        return control;
    };
    E_Codigo = bind(new ui::DBEdit(Client()), "codigo");
    E_Codigo->setObjectName(QStringLiteral("E_Codigo"));
    E_Nome = bind(new ui::DBEdit(Client()), "nome");
    E_Nome->setObjectName(QStringLiteral("E_Nome"));
    C_Ativo = bind(new ui::DBCheckBox(QStringLiteral("Ativo"), Client()), "ativo");
    C_Ativo->setObjectName(QStringLiteral("C_Ativo"));
    // One letter for each state, to fit the varchar(1) column.
    C_Ativo->ValueChecked = QStringLiteral("S");
    C_Ativo->ValueUnchecked = QStringLiteral("N");
    E_Data = bind(new ui::DBDateEdit(Client()), "data");
    E_Data->setObjectName(QStringLiteral("E_Data"));
    E_Valor = bind(new ui::DBCurrencyEdit(Client()), "valor");
    E_Valor->setObjectName(QStringLiteral("E_Valor"));
    M_Obs = bind(new ui::DBMemo(Client()), "obs");
    M_Obs->setObjectName(QStringLiteral("M_Obs"));
    M_Obs->setFixedHeight(60);
    G_Historico = new ui::DBGrid(Client());
    G_Historico->setObjectName(QStringLiteral("G_Historico"));
    G_Historico->setFixedHeight(80);
    form->addRow(QStringLiteral("Código"), E_Codigo);
    form->addRow(QStringLiteral("Nome"), E_Nome);
    // The check box carries its own caption, so the row's label stays empty.
    form->addRow(QString(), C_Ativo);
    form->addRow(QStringLiteral("Data"), E_Data);
    form->addRow(QStringLiteral("Valor"), E_Valor);
    form->addRow(QStringLiteral("Observação"), M_Obs);
    form->addRow(QStringLiteral("Histórico"), G_Historico);
    ClientLayout()->addLayout(form);
    resize(520, 420);
}

void TF_ExemploCadastro::FormShow()
{
    // A new record starts at the code; an existing one, or a form without a table, starts at the
    // name. The choice is made before the base FormShow runs.
    FirstTabField = MainTable && MainTable->State() == platform::db::DataSetState::Insert ? static_cast<QWidget*>(E_Codigo)
                                                                                          : static_cast<QWidget*>(E_Nome);
    TF_DetailGrid2::FormShow();
}

} // namespace korva::test
