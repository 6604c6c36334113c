#pragma once

// Two list screens used by the filter tests: one of each generation of the
// list bases, over the same small table.
#include "framework/EntryGrid.h"

namespace korva::test {

namespace ui = korva::platform::ui;

// Rows with quotes, a backslash, a percent sign, dates and empty dates.
const char* const kTabelaFiltro =
    "create table korva.exemplo_filtro (codigo bigint primary key, nome varchar(60) not null,"
    " data timestamp(0), valor numeric(12,2));"
    "insert into korva.exemplo_filtro values"
    " (1, 'Sal grosso', '2026-01-05', 10.50), (2, 'Cal virgem', null, 20), (3, 'Soda cáustica', null, 3.25),"
    " (4, 'D''Ávila Embalagens', '2026-02-10', 15), (5, E'C:\\\\temp\\\\sal', '2026-03-01', 7),"
    " (6, 'Desconto 50%', null, 5);";

class TF_ListaFiltro : public framework::TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_ListaFiltro(QWidget* owner = nullptr);
    void FormCreate() override;

    platform::db::Query Q_Lista;
    platform::db::DataSource DS_Lista;
    ui::DBGrid* Grade;
    int aberturas = 0; // how often the list was opened
};

class TF_ListaFiltro5 : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_ListaFiltro5(QWidget* owner = nullptr);

    ui::DBGrid* Grade;
    int aberturas = 0;
};

// The codes of the list's rows, in the list's order ("1,2,3").
QString codigos(platform::db::DataSet& ds);

} // namespace korva::test
