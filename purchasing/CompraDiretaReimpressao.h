#pragma once

// "Ordens Compra Direta": the replenishment orders already issued, filtered by
// situation, supplier, issue period, brand and commitment, with their value in
// their currency index. From here an order is reprinted through the
// purchasing screen or opened in the order edit form.

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

namespace korva::purchasing {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Compra_Direta_Reimpressao : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Reimpressao(QWidget* owner = nullptr);
    ~TF_Compra_Direta_Reimpressao() override;

    db::Query Q_Ordem_Compra;
    db::DataSource DS_Ordem_Compra;

    ui::RadioGroup* RadioGroup1;
    ui::NumericEdit* Edit1;
    ui::SpeedButton* B_Fornecedor;
    ui::Label* Label4;
    ui::CheckBox* CheckBox3;
    ui::CheckBox* CheckBox2;
    ui::DateEdit* DateEdit1;
    ui::DateEdit* DateEdit2;
    ui::CheckBox* CheckBox1;
    ui::NumericEdit* edMarca;
    ui::SpeedButton* b_marca;
    ui::Label* lbMarca;
    ui::CheckBox* CheckBox4;
    ui::NumericEdit* edEmpenho;
    ui::SpeedButton* b_empenho;
    ui::Label* lbEmpenho;
    ui::SpeedButton* b_executa;
    ui::MenuItem* ExecutarConsulta1;
    ui::DBGrid* DBGrid1;
    ui::Label* LabelTotal; // footer "Valor Total"
    ui::SpeedButton* b_detalhes;
    ui::SpeedButton* b_imprime;

    void FormShow() override;
    void FormKeyPress(int& key) override;

    void CheckBox1Click(QObject* sender);
    void CheckBox2Click(QObject* sender);
    void CheckBox4Click(QObject* sender);
    void B_FornecedorClick(QObject* sender);
    void Edit1Exit(QObject* sender);
    void b_marcaClick(QObject* sender);
    void edMarcaExit(QObject* sender);
    void b_empenhoClick(QObject* sender);
    void edEmpenhoExit(QObject* sender);
    void b_executaClick(QObject* sender);
    void b_detalhesClick(QObject* sender);
    void b_imprimeClick(QObject* sender);

private:
    // The supplier's name and "Matriz" as the code stands; false when the
    // supplier's partner is inactive (the message was shown).
    bool atualizaFornecedor();
    void mostraTotal();
};

extern TF_Compra_Direta_Reimpressao* F_Compra_Direta_Reimpressao;

} // namespace korva::purchasing
