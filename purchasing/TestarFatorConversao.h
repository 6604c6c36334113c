#pragma once

#include "framework/Bases.h"

// Tries a survey item's conversion factor on a sample quantity and takes the
// factor over into the item.
namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Pesquisa_Preco_Novo_Detalhe_Item;

class TF_Testar_Fator_Conversao_Novo : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Testar_Fator_Conversao_Novo(TF_Pesquisa_Preco_Novo_Detalhe_Item* item = nullptr);

    TF_Pesquisa_Preco_Novo_Detalhe_Item* Item;
    ui::NumericEdit* Edit1; // supplier quantity
    ui::Label* L_Unidade_Fornecedor;
    ui::NumericEdit* Edit2; // factor
    ui::NumericEdit* Edit3; // equivalent in the material's unit
    ui::Label* L_Unidade_Material;

    void FormActivate() override;
    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;
    void Edit2Exit(QObject* sender);
    // Shows a number as the dialog does: "###,###,##0.00###".
    static QString Formata(double valor);
};

} // namespace korva::purchasing
