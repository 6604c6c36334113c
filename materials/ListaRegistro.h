#pragma once

#include "framework/DetailGrid.h"
#include "framework/EntryGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/UpdateSQL.h"

// What the lists of the small registers share: one main query with cached
// updates, its update object and data source, a read-only grid (a double
// click alters, a title click orders), and the record form, created with the
// list and released with it. New, alter and delete run the record protocol
// on the main query.
namespace korva::materials {

namespace ui = platform::ui;
namespace db = platform::db;

struct NomesLista {
    QString form;       // object name of the list ("F_Marca")
    QString caption;
    QString query;      // component names: "Q_Marca", "UpdateSQL1", "DS_Marca"
    QString update;
    QString fonte;
    QString grade = QStringLiteral("DBGrid1");
};

class TF_ListaRegistro : public framework::TF_EntryGrid2 {
    Q_OBJECT
public:
    TF_ListaRegistro(QWidget* owner, const NomesLista& nomes, const QString& sql, const QList<ui::GridColumn>& colunas);

    db::Query Principal;
    db::UpdateSQL Atualizacao;
    db::DataSource Fonte;
    ui::DBGrid* DBGrid1;
    framework::TF_DetailGrid2* Detalhe = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_NovoClick(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    void B_ExcluiClick(QObject* sender) override;

protected:
    // False on a list without a print command: button and menu item stay off.
    bool Imprimivel = true;
    // The record form, owned by the list.
    virtual framework::TF_DetailGrid2* criaDetalhe() = 0;
    // The statements in the order insert, modify, delete.
    void Comandos(const QString& insere, const QString& modifica, const QString& exclui);

private:
    bool envolvidos_ = false;
};

} // namespace korva::materials
