#pragma once

// The two small dialogs of the order under construction: one payment row of
// the order ("Detalhes Pagamento Ordem") and the cost due date ("Compra
// Direta - Custo"). Both work on the purchasing screen's datasets.

#include "framework/Bases.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBControls.h"

namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Compra_Direta;

// The sum of PERCENTUAL_PAGAMENTO over every row, in cents of a percent
// (10000 is 100 %). Rounded once, at the end, so that 33,33 + 33,33 + 33,34
// is exactly 10000 whatever the binary fractions say.
qint64 SomaPercentuaisCentavos(const platform::db::DataSet& pagamentos);

class TF_Compra_Direta_Ordem_Pagamento : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Ordem_Pagamento(TF_Compra_Direta* tela);

    ui::NumericEdit* Edit1; // method code
    ui::SpeedButton* B_Forma;
    ui::SpeedButton* b_cad_forma;
    ui::Label* Label1; // method description
    ui::DateEdit* DateEdit1;
    ui::NumericEdit* Edit2; // percentage
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Grava1;
    ui::MenuItem* Sair1;

    // True: the next save inserts a row; false: it changes the current one.
    bool novo = true;

    // Proposes in Edit2 what is left to reach 100 %.
    void Atribui_Percentual();

    void FormShow() override;
    void FormKeyPress(int& key) override;
    virtual void B_FormaClick(QObject* sender);
    virtual void b_cad_formaClick(QObject* sender);
    virtual void B_NovoClick(QObject* sender);
    virtual void B_GravaClick(QObject* sender);
    virtual void B_SairClick(QObject* sender);
    void Edit1Exit(QObject* sender);
    void DateEdit1Enter(QObject* sender);

private:
    // DATA of the method in the code edit is "1": the row gives a due date.
    bool metodoComData() const;
    void limpa();
    // Steps shared by "&Novo" and "&Grava": the row reaches the database.
    void gravaLinha();
    TF_Compra_Direta* tela_;
};

class TF_Compra_Direta_Custo : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Custo(TF_Compra_Direta* tela);

    ui::Label* Label1;
    ui::DBDateEdit* AdrockDBDateTimeEdit1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;

    // The buyer cancelled: the header dialog stays open (it reads and resets it).
    bool cancela = false;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;
    void AdrockDBDateTimeEdit1Exit(QObject* sender);

private:
    void cancelaEdicao();
    TF_Compra_Direta* tela_;
    bool confirmado_ = false;
};

} // namespace korva::purchasing
