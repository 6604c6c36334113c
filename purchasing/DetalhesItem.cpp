/*
 * Widget helpers for item screens: one gives a grid a popup menu whose entries press existing
 * buttons, the others build a material code field with its search button and lock or free both
 * together.
 */
#include "purchasing/DetalhesItem.h"

namespace korva::purchasing {

ui::PopupMenu* MenuDosBotoes(ui::DBGrid* grid, const char* nome, std::initializer_list<ItemDoMenu> itens)
{
    auto* menu = new ui::PopupMenu(grid);
    menu->setObjectName(QString::fromLatin1(nome));
    for (const ItemDoMenu& i : itens) {
        ui::SpeedButton* b = i.botao;
        // Captures the button pointer, not the loop item, since the list is gone when the menu is
        // used. The enabled state is tested at click time.
        menu->AddItem(QString::fromLatin1(i.nome), i.caption, i.atalho, grid)->OnClick = [b](QObject*) {
            if (b->isEnabled()) b->Click();
        };
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [menu, grid](const QPoint& p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
    return menu;
}

// Hands both widgets back through the reference parameters; the search button's click is left for
// the caller to wire.
void MontaCampoMaterial(QWidget* parent, db::DataSource* item, ui::DBEdit*& codigo, ui::SpeedButton*& pesquisa)
{
    codigo = new ui::DBEdit(parent);
    codigo->setObjectName(QStringLiteral("DBEditMaterial"));
    codigo->SetDataSource(item);
    codigo->SetDataField(QStringLiteral("CODIGO_MATERIAL"));
    codigo->setFixedWidth(90);
    pesquisa = new ui::SpeedButton(parent);
    pesquisa->setObjectName(QStringLiteral("b_material"));
    pesquisa->SetGlyph(QStringLiteral("localiza"));
    pesquisa->SetHint(QStringLiteral("F3 Pesquisa"));
}

void LiberaMaterial(ui::DBEdit* codigo, ui::SpeedButton* pesquisa, bool liberado)
{
    codigo->setEnabled(liberado);
    ui::SetColor(codigo, liberado ? ui::clWindow() : ui::clMenu());
    pesquisa->setEnabled(liberado);
}

} // namespace korva::purchasing
