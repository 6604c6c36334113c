#pragma once

// "Detalhes Material": for the material under the cursor of the purchasing
// screen's list (suggestion method A), its last entry, the entries and exits
// of the three consumption months, cost, selling price and margin, and its
// stock in each warehouse of the company.

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

namespace korva::purchasing {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Compra_Direta;

class TF_Compra_Direta_Detalhes : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Detalhes(TF_Compra_Direta* tela, QWidget* owner = nullptr);
    ~TF_Compra_Direta_Detalhes() override;

    db::Query Q_Custo;
    db::DataSource DS_Custo;
    db::Query Q_Estoque_Almoxarifado;
    db::DataSource DS_Estoque_Almoxarifado;

    // Month headings ("mm/yyyy") over the entries and exits, oldest first.
    ui::Panel* Panel1;
    ui::Panel* Panel2;
    ui::Panel* Panel3;
    ui::Panel* Panel4; // "Média"
    ui::DBGrid* DBGrid1; // stock by warehouse

    void FormShow() override;

    // The value shown for a field of Q_Custo or of the screen's list.
    ui::DBText* Texto(const QString& campo) const;

private:
    ui::DBText* texto(QWidget* parent, db::DataSource* ds, const QString& campo);
    TF_Compra_Direta* tela_;
    QHash<QString, ui::DBText*> textos_;
};

} // namespace korva::purchasing
