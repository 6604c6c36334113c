/*
 * Builds two read-only grid screens over one small table, plus a helper that flattens a result set
 * into a string of codes. The first screen owns its query and data source and hands the query to
 * its base in FormCreate, while the second fills the query its base already holds. Both raise
 * aberturas from the BeforeOpen event, so a reader of the counter can tell whether the list was
 * opened again.
 */
#include "tests/filter/ListasFiltro.h"

namespace korva::test {

TF_ListaFiltro::TF_ListaFiltro(QWidget* owner) : TF_EntryGrid2(owner), Q_Lista(QStringLiteral("Data_Base")), DS_Lista(&Q_Lista)
{
    setObjectName(QStringLiteral("F_ListaFiltro"));
    SetCaption(QStringLiteral("Materiais de limpeza"));
    Q_Lista.Name = QStringLiteral("Q_Lista");
    Q_Lista.SQL().Add(QStringLiteral("select codigo, nome, data, valor from korva.exemplo_filtro order by codigo"));
    Q_Lista.BeforeOpen = [this](platform::db::DataSet&) { ++aberturas; };
    Grade = new ui::DBGrid(Client());
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->SetReadOnly(true);
    Grade->SetDataSource(&DS_Lista);
    Grade->SetColumns({{QStringLiteral("codigo"), QStringLiteral("Código"), 60},
                       {QStringLiteral("nome"), QStringLiteral("Nome"), 220},
                       {QStringLiteral("data"), QStringLiteral("Data"), 90},
                       {QStringLiteral("valor"), QStringLiteral("Valor"), 90}});
    ClientLayout()->addWidget(Grade, 1);
    Grid = Grade;
    resize(560, 320);
}

void TF_ListaFiltro::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    // Set after the base's FormCreate, so nothing done there can replace the query chosen here.
    MainTable = &Q_Lista;
}

TF_ListaFiltro5::TF_ListaFiltro5(QWidget* owner) : TF_EntryGrid5(owner)
{
    setObjectName(QStringLiteral("F_ListaFiltro5"));
    SetCaption(QStringLiteral("Materiais de limpeza"));
    MainTableQuery.SQL().Add(QStringLiteral("select codigo, nome, data, valor"));
    MainTableQuery.SQL().Add(QStringLiteral("  from korva.exemplo_filtro"));
    // The markers stand on lines of their own; as they are, they are plain SQL comments and the
    // statement runs unfiltered.
    MainTableQuery.SQL().Add(QStringLiteral("/* Clausula WHERE */"));
    MainTableQuery.SQL().Add(QStringLiteral("/* Clausula ORDER BY */"));
    MainTableQuery.SQL().Add(QStringLiteral("order by codigo"));
    MainTableQuery.BeforeOpen = [this](platform::db::DataSet&) { ++aberturas; };
    Grade = new ui::DBGrid(Client());
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->SetReadOnly(true);
    Grade->SetDataSource(&DS_MainTable);
    ClientLayout()->addWidget(Grade, 1);
    Grid = Grade;
    resize(560, 320);
}

// Rewinds to the first row and leaves the data set at its end; an empty set gives an empty string.
QString codigos(platform::db::DataSet& ds)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QStringLiteral("codigo")).AsString();
    return out.join(QLatin1Char(','));
}

} // namespace korva::test
