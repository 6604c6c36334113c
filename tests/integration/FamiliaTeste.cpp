/*
 * Builds a small list form over korva_mat.familia and the record form that edits its current row.
 * The list owns the query, its update statements and the data source; the record form's edits bind
 * to that same data source. Before opening the record form for a new or changed row, a button
 * handler stores the operation letter in the form's WebHooks, and the query's events raise the
 * send flag there when the data calls for it. FormCreate must therefore have run before a button
 * is used or a row is posted, because it creates the record form.
 */
#include "tests/integration/FamiliaTeste.h"

#include <QFormLayout>

namespace korva::test {

using platform::db::DataSet;

// DS_Familia takes the address of Q_Familia, which the class declares first and so constructs
// first.
TF_FamiliaTeste::TF_FamiliaTeste(QWidget* owner)
    : TF_EntryGrid2(owner), Q_Familia(QStringLiteral("Data_Base")), DS_Familia(&Q_Familia)
{
    setObjectName(QStringLiteral("F_FamiliaTeste"));
    SetCaption(QStringLiteral("Famílias"));
    Q_Familia.Name = QStringLiteral("Q_Familia");
    Q_Familia.SQL().Add(QStringLiteral("select codigo_familia, nome, lote_validade_compra from korva_mat.familia order by codigo_familia"));
    Q_Familia.SetCachedUpdates(true);
    Q_Familia.SetUpdateObject(&Upd_Familia);
    // An empty lote_validade_compra arrives as null and is stored as 0, here and in the update
    // below.
    Upd_Familia.InsertSQL().SetText(QStringLiteral(
        "insert into korva_mat.familia (codigo_familia, nome, lote_validade_compra) values (:codigo_familia, :nome, coalesce(:lote_validade_compra, 0))"));
    // OLD_codigo_familia finds the row by the key it had before the edit; the set list leaves the
    // key itself out.
    Upd_Familia.ModifySQL().SetText(QStringLiteral(
        "update korva_mat.familia set nome = :nome, lote_validade_compra = coalesce(:lote_validade_compra, 0) where codigo_familia = :OLD_codigo_familia"));
    Upd_Familia.DeleteSQL().SetText(QStringLiteral("delete from korva_mat.familia where codigo_familia = :OLD_codigo_familia"));
    Grade = new ui::DBGrid(Client());
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->SetReadOnly(true);
    Grade->SetDataSource(&DS_Familia);
    Grade->SetColumns({{QStringLiteral("codigo_familia"), QStringLiteral("Código"), 70},
                       {QStringLiteral("nome"), QStringLiteral("Nome"), 260}});
    ClientLayout()->addWidget(Grade, 1);
    Grid = Grade;
}

TF_FamiliaTeste::~TF_FamiliaTeste() = default;

void TF_FamiliaTeste::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    MainTable = &Q_Familia;
    // Created before the two events below are assigned, since both dereference F_Cadastro.
    F_Cadastro = ui::Form::Create<TF_FamiliaTesteCadastro>(*this);
    // A new family is announced; a changed one only when its name changed.
    Q_Familia.AfterInsert = [this](DataSet&) { F_Cadastro->WebHooks.EnviaWebHooks = QStringLiteral("S"); };
    Q_Familia.BeforePost = [this](DataSet& ds) {
        platform::db::Field& nome = ds.FieldByName(QStringLiteral("nome"));
        // Only a differing name raises the flag; neither event lowers it again.
        if (nome.Value() != nome.OldValue()) F_Cadastro->WebHooks.EnviaWebHooks = QStringLiteral("S");
    };
}

void TF_FamiliaTeste::B_NovoClick(QObject*)
{
    // Set before NovoRegistro, so the letter is in place for whatever the record form does from
    // there on.
    F_Cadastro->WebHooks.Tipo_Operacao = QStringLiteral("I");
    F_Cadastro->NovoRegistro(Q_Familia);
}

void TF_FamiliaTeste::B_AlteraClick(QObject*)
{
    F_Cadastro->WebHooks.Tipo_Operacao = QStringLiteral("U");
    F_Cadastro->AlteraRegistro(Q_Familia);
}

void TF_FamiliaTeste::B_ExcluiClick(QObject*) { F_Cadastro->ExcluiRegistro(Q_Familia, true); }

TF_FamiliaTesteCadastro::TF_FamiliaTesteCadastro(TF_FamiliaTeste& lista)
    : TF_DetailGrid5(&lista),
      WebHooks(*this, QStringLiteral("Familia"), {QStringLiteral("CODIGO_FAMILIA")}, integration::PublicaFamilia)
{
    setObjectName(QStringLiteral("F_FamiliaTesteCadastro"));
    SetCaption(QStringLiteral("Família"));
    auto* form = new QFormLayout;
    // Binding to the list's data source makes the edits work on the list's current row, with no
    // copy of the record between the two forms.
    auto edit = [&](const char* name, const char* field) {
        auto* e = new ui::DBEdit(Client());
        e->setObjectName(QString::fromLatin1(name));
        e->SetDataSource(&lista.DS_Familia);
        e->SetDataField(QString::fromLatin1(field));
        return e;
    };
    E_Codigo = edit("E_Codigo", "codigo_familia");
    E_Nome = edit("E_Nome", "nome");
    E_Lote = edit("E_Lote", "lote_validade_compra");
    form->addRow(QStringLiteral("Código"), E_Codigo);
    form->addRow(QStringLiteral("Nome"), E_Nome);
    form->addRow(QStringLiteral("Lote e validade"), E_Lote);
    ClientLayout()->addLayout(form);
}

void TF_FamiliaTesteCadastro::FormShow()
{
    // A new row starts at the code; an existing one, or a form without MainTable, starts at the
    // name. The choice is made before the base FormShow runs.
    FirstTabField = MainTable && MainTable->State() == platform::db::DataSetState::Insert ? E_Codigo : E_Nome;
    TF_DetailGrid5::FormShow();
}

} // namespace korva::test
