#pragma once

// A small register used by the tests only: a list and a record form over a
// table of the test database, written as a screen of the module would be.
#include "framework/DetailGrid.h"
#include "framework/EntryGrid.h"
#include "platform/ui/DBControls.h"

namespace korva::test {

using namespace korva::framework;
namespace ui = korva::platform::ui;

class TF_ExemploCadastro;

class TF_ExemploLista : public TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_ExemploLista(QWidget* owner = nullptr);
    ~TF_ExemploLista() override;

    platform::db::Query Q_Exemplo;
    platform::db::UpdateSQL Upd_Exemplo;
    platform::db::DataSource DS_Exemplo;
    ui::DBGrid* Grade;
    TF_ExemploCadastro* F_ExemploCadastro = nullptr;

    void FormCreate() override;
    void B_NovoClick(QObject*) override;
    void B_AlteraClick(QObject*) override;
    void B_ExcluiClick(QObject*) override;
};

class TF_ExemploCadastro : public TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_ExemploCadastro(TF_ExemploLista& lista);

    ui::DBEdit* E_Codigo;
    ui::DBEdit* E_Nome;
    ui::DBCheckBox* C_Ativo;
    ui::DBDateEdit* E_Data;
    ui::DBCurrencyEdit* E_Valor;
    ui::DBMemo* M_Obs;
    ui::DBGrid* G_Historico; // a sub-record grid, read-only while the form is

    void FormShow() override;
};

const char* const kExemploSchema =
    "create table korva.exemplo (codigo bigint primary key, nome varchar(60) not null, ativo varchar(1),"
    " data timestamp(0), valor numeric(12,2), obs varchar(400));"
    // the screens write it as the buyer's role
    "grant insert, update, delete on korva.exemplo to korva_user;";

} // namespace korva::test
