#pragma once

// "Detalhe Compra Direta": the header of the order being built on the
// purchasing screen, with its payment terms. It owns no data: its controls
// are bound to the screen's DS_Ordem_Compra and DS_Pagamento_Ordem.

#include "framework/Bases.h"
#include "framework/Campos.h"
#include "framework/ListaDependente.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

#include <memory>

namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Compra_Direta;
class TF_Compra_Direta_Custo;

class TF_Compra_Direta_Ordem : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Ordem(TF_Compra_Direta* tela);

    // Declared in rows; the pointers are those the rules (and their tests) name.
    std::unique_ptr<framework::LinhasCampos> Cabecalho, Descontos, Frete, Entrega, Observacoes;
    ui::DBEdit* DBEdit15; // company
    ui::Label* Label22;
    ui::DBEdit* DBEdit1; // year
    ui::DBEdit* DBEdit2; // number
    ui::DBEdit* DBEdit4; // document
    ui::Label* lblEmpenho;
    ui::DBEdit* dbEmpenho;
    ui::SpeedButton* pesq_Empenho;
    ui::Label* lblEmpenhoDesc;
    ui::DBEdit* DBEdit16; // currency index
    ui::Label* Label25;
    ui::DBDateEdit* DBDateEdit3; // billing
    ui::DBDateEdit* DBDateEdit2; // delivery forecast
    ui::DBEdit* DBEdit3;         // first and last discount
    ui::DBEdit* DBEdit12;
    ui::DBRadioGroup* AdrockDBRadioGroup1; // freight type
    ui::DBEdit* DBEdit6;                   // freight value
    ui::Label* Label20;                    // "CIF Até"
    ui::DBEdit* DBEdit14;                  // CIF limit
    ui::DBEdit* DBEdit13;                  // carrier
    ui::SpeedButton* b_transportadora;
    ui::Label* lb_transportadora;
    ui::DBEdit* DBEdit11; // delivery place
    ui::Label* Label12;
    ui::DBMemo* DBMemo1; // public observation
    ui::DBMemo* DBMemo2; // confidential observation
    ui::GroupBox* GroupBoxPagamento;
    ui::DBGrid* DBGrid2;
    framework::ListaDependente* Pagamentos;
    ui::SpeedButton* b_adiciona2;
    ui::SpeedButton* b_modifica2;
    ui::SpeedButton* b_exclui2;

    TF_Compra_Direta_Custo* F_Compra_Direta_Custo = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormDestroy() override;
    void FormKeyPress(int& key) override;

    void AdrockDBRadioGroup1Click(QObject* sender);
    void DBEdit15Exit(QObject* sender);
    void dbEmpenhoExit(QObject* sender);
    void DBEdit16Exit(QObject* sender);
    void DBEdit11Exit(QObject* sender);
    void DBEdit13Exit(QObject* sender);

    // The connected user may read and write the confidential observation.
    bool PermiteObservacaoSigilosa() const { return sigilosa_; }

private:
    // The order's column as a number (0 for empty).
    double codigo(const char* campo) const;
    void poeEmEdicao();
    void descricoes();
    TF_Compra_Direta* tela_;
    bool sigilosa_ = false;
};

} // namespace korva::purchasing
