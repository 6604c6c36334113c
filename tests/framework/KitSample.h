#pragma once

// A register declared with the screen kit, for the tests: a list, its record
// dialog (field rows, a coded field, a dependent list with its own record
// dialog, edited in its grid too: banded titles, a pick list, a look-up with
// its search, a validated cell, a column exit, rows in their own font) and its
// entry in the register registry.
#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "framework/EntryGrid.h"
#include "framework/ListaDependente.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

namespace korva::test {

namespace ui = korva::platform::ui;
namespace db = korva::platform::db;

const char* const kKitSchema =
    "create table korva.kit_grupo (codigo bigint primary key, descricao varchar(40));"
    "create table korva.kit (codigo bigint primary key, nome varchar(60) not null, grupo bigint references korva.kit_grupo,"
    " ativo varchar(1), data timestamp(0), valor numeric(12,2), tipo varchar(2), obs varchar(400));"
    "create table korva.kit_item (codigo bigint references korva.kit, linha int, texto varchar(40), unidade varchar(2),"
    " grupo bigint references korva.kit_grupo, primary key (codigo, linha));"
    "insert into korva.kit_grupo values (1, 'Insumos'), (2, 'Embalagens');"
    "insert into korva.kit values (1, 'SAL GROSSO', 1, 'S', '2026-01-05', 10.5, 'VI', null), (2, 'CAIXA', null, 'N', null, 2, 'PR', null);"
    "insert into korva.kit_item (codigo, linha, texto, unidade, grupo) values (1, 1, 'primeira', 'KG', 1), (1, 2, 'segunda', null, null);"
    // the screens write them as the buyer's role
    "grant insert, update, delete on korva.kit_grupo, korva.kit, korva.kit_item to korva_user;";

class TF_KitCadastro;
class TF_KitItem;

class TF_KitLista : public framework::TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_KitLista(QWidget* owner = nullptr);

    db::Query Q_Kit;
    db::UpdateSQL Upd_Kit;
    db::DataSource DS_Kit;
    db::Query Q_Item;
    db::UpdateSQL Upd_Item;
    db::DataSource DS_Item;
    db::Query Q_Grupo; // the groups the items' grid shows by name
    ui::DBGrid* Grade;
    TF_KitCadastro* F_KitCadastro = nullptr;

    void FormCreate() override;
    void FormDestroy() override;
    void B_NovoClick(QObject*) override;
    void B_AlteraClick(QObject*) override;
    void B_ExcluiClick(QObject*) override;
};

class TF_KitCadastro : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_KitCadastro(TF_KitLista& lista);

    std::unique_ptr<framework::LinhasCampos> Campos;
    ui::DBGrid* G_Itens;
    framework::ListaDependente* Itens;
    TF_KitItem* F_KitItem = nullptr;

    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;

private:
    TF_KitLista& lista_;
};

class TF_KitItem : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_KitItem(TF_KitLista& lista, QWidget* owner);
    std::unique_ptr<framework::LinhasCampos> Campos;
};

} // namespace korva::test
