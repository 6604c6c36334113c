#pragma once

// "Histórico de alterações Efetuadas...": the change log's rows about
// customers and their partner data in a date range, optionally of one table.

#include "framework/EntryGrid.h"
#include "platform/ui/Controls.h"

namespace korva::partners {

namespace ui = platform::ui;

class TF_Historico_Entidade : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_Historico_Entidade(QWidget* owner = nullptr);
    ui::ComboBox* cbTabela;
    ui::DateEdit* edtDataInicial;
    ui::DateEdit* edtDataFinal;
    ui::SpeedButton* B_Pesquisar;
    ui::DBGrid* DBGrid1;
    void Pesquisa();
    void FormShow() override;
    // The seventeen tables whose key is a customer code.
    static const QStringList& Tabelas();
};

} // namespace korva::partners
