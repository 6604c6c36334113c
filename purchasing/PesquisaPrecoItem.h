#pragma once

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "platform/ui/DBControls.h"

#include <memory>

// The record dialogs of a survey's quoted material and of a payment row; both
// edit the survey record form's datasets.
namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Pesquisa_Preco_Novo_Detalhe;

// Value rounded to cents, halves to the even cent.
double ArredondaCentavos(double valor);
// The net price: each discount on what the previous left, then IPI; every
// step rounded to cents. ICMS does not enter.
double PrecoLiquido(double preco, double desconto, double descontoPromocional, double descontoOutros, double ipi);

class TF_Pesquisa_Preco_Novo_Detalhe_Item : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Pesquisa_Preco_Novo_Detalhe_Item(TF_Pesquisa_Preco_Novo_Detalhe& pesquisa);

    TF_Pesquisa_Preco_Novo_Detalhe& Pesquisa;
    ui::DBText* DBText1; // material code
    ui::DBText* DBText2; // material name
    ui::DBEdit* DBEdit3; // price
    ui::DBEdit* DBEdit4; // discount
    ui::DBEdit* DBEdit10; // promotional discount
    ui::DBEdit* DBEdit11; // other discounts
    ui::DBEdit* DBEdit5;  // ICMS
    ui::DBEdit* DBEdit6;  // IPI
    ui::DBText* DBText5;  // net price
    ui::DBEdit* DBEdit1;  // supplier's unit
    ui::SpeedButton* b_unidade_medida;
    ui::Label* DBText3;
    ui::DBEdit* DBEdit2; // conversion factor
    ui::DBText* DBText4; // material's unit
    ui::SpeedButton* SpeedButton1; // "&Testar"
    ui::DBEdit* DBEdit7; // minimum purchase
    ui::DBEdit* DBEdit8; // availability
    ui::DBEdit* DBEdit9; // package quantity
    std::unique_ptr<framework::LinhasCampos> Campos;

    void FormShow() override;
    void Calcula_Precos();
    virtual void SpeedButton1Click(QObject* sender);
};

class TF_Pesquisa_Preco_Novo_Detalhe_Pagamento : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Pesquisa_Preco_Novo_Detalhe_Pagamento(TF_Pesquisa_Preco_Novo_Detalhe& pesquisa);

    TF_Pesquisa_Preco_Novo_Detalhe& Pesquisa;
    ui::DBEdit* DBEdit1; // method code
    ui::SpeedButton* b_forma_pagamento;
    ui::Label* DBText1;
    ui::DBDateEdit* DBDateEdit1;
    ui::DBEdit* DBEdit2; // percentage
    std::unique_ptr<framework::LinhasCampos> Campos;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

private:
    void habilitaData(bool habilita, bool limpa);
};

} // namespace korva::purchasing
