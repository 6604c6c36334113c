#pragma once

// Pieces the purchasing item dialogs share ("Detalhes Item" of the purchasing
// screen and of the order edit form).

#include "platform/db/Database.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "framework/Tela.h"

#include <initializer_list>

namespace korva::purchasing {

namespace db = platform::db;
namespace ui = platform::ui;

// One entry of a grid's popup menu: it clicks `botao` when the button is enabled.
struct ItemDoMenu {
    const char* nome;
    QString caption;
    QString atalho;
    ui::SpeedButton* botao;
};

// The grid's popup menu, made of the buttons beside it.
ui::PopupMenu* MenuDosBotoes(ui::DBGrid* grid, const char* nome, std::initializer_list<ItemDoMenu> itens);

// The material code and its search ("F3 Pesquisa") of the order edit form's
// item dialogs, bound to the item's CODIGO_MATERIAL.
void MontaCampoMaterial(QWidget* parent, db::DataSource* item, ui::DBEdit*& codigo, ui::SpeedButton*& pesquisa);
// A new item's material may be typed or searched; a stored item's is fixed.
void LiberaMaterial(ui::DBEdit* codigo, ui::SpeedButton* pesquisa, bool liberado);

} // namespace korva::purchasing
