/*
 * Gives a register list its working parts: the constructor binds query, update object and grid,
 * FormCreate asks the descendant for its record form, and the New, Alter and Delete clicks hand
 * the main query to that form. The descendant must still supply its SQL through Comandos, since
 * the update object starts without statements. FormShow ties the print buttons to the query's
 * events, and FormDestroy frees the form.
 */
#include "materials/ListaRegistro.h"

using namespace Qt::StringLiterals;

namespace korva::materials {

TF_ListaRegistro::TF_ListaRegistro(QWidget* owner, const NomesLista& nomes, const QString& sql,
                                   const QList<ui::GridColumn>& colunas)
    : TF_EntryGrid2(owner), Principal(u"Data_Base"_s), Fonte(&Principal)
{
    setObjectName(nomes.form);
    SetCaption(nomes.caption);
    Principal.Name = nomes.query;
    Atualizacao.Name = nomes.update;
    Principal.SQL().SetText(sql);
    Principal.SetCachedUpdates(true);
    Principal.SetUpdateObject(&Atualizacao);

    DBGrid1 = new ui::DBGrid(Client());
    DBGrid1->setObjectName(nomes.grade);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&Fonte);
    DBGrid1->SetColumns(colunas);
    DBGrid1->OnTitleClick = [this](ui::DBGrid& g, int column) { OnCliqueTitulo(g, column); };
    DBGrid1->OnDblClick = [this](QObject*) { B_Altera->Click(); };
    ClientLayout()->addWidget(DBGrid1, 1);
    Grid = DBGrid1;
    resize(640, 420);
}

void TF_ListaRegistro::Comandos(const QString& insere, const QString& modifica, const QString& exclui)
{
    Atualizacao.InsertSQL().SetText(insere);
    Atualizacao.ModifySQL().SetText(modifica);
    Atualizacao.DeleteSQL().SetText(exclui);
}

// criaDetalhe is virtual, so it is called here and not in the constructor, where the descendant's
// override could not yet be reached. The click handlers use Detalhe without a null test and so
// need this to have run.
void TF_ListaRegistro::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    MainTable = &Principal;
    Detalhe = criaDetalhe();
}

void TF_ListaRegistro::FormShow()
{
    // "Imprime" prints the grid's rows, while there are any (never on a list
    // without a print command). The handlers are wrapped once, at the first
    // show, when the descendants have set theirs.
    auto imprimivel = [this] {
        const bool linhas = Imprimivel && Principal.Active() && !Principal.IsEmpty();
        B_Print->setEnabled(linhas);
        Imprime1->setEnabled(linhas);
    };
    if (!envolvidos_) {
        envolvidos_ = true;
        for (db::DataSet::Event* evento : {&Principal.AfterOpen, &Principal.AfterPost, &Principal.AfterDelete}) {
            *evento = [antes = *evento, imprimivel](db::DataSet& q) {
                // The handler set by the descendant runs first, so the print state is taken from
                // the rows as it leaves them.
                if (antes) antes(q);
                imprimivel();
            };
        }
    }
    B_Print->setVisible(Imprimivel);
    Imprime1->setVisible(Imprimivel);
    TF_EntryGrid2::FormShow();
    imprimivel();
}

void TF_ListaRegistro::FormDestroy()
{
    TF_EntryGrid2::FormDestroy();
    if (Detalhe) Detalhe->Free();
    Detalhe = nullptr;
}

void TF_ListaRegistro::B_NovoClick(QObject*) { Detalhe->NovoRegistro(Principal); }

void TF_ListaRegistro::B_AlteraClick(QObject* sender)
{
    TF_EntryGrid2::B_AlteraClick(sender);
    Detalhe->AlteraRegistro(Principal);
}

void TF_ListaRegistro::B_ExcluiClick(QObject* sender)
{
    TF_EntryGrid2::B_ExcluiClick(sender);
    Detalhe->ExcluiRegistro(Principal);
}

} // namespace korva::materials
