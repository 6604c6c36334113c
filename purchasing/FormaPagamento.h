#pragma once

#include "framework/Cadastros.h"
#include "framework/Campos.h"
#include "platform/db/DataSource.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBControls.h"

#include <memory>

// The register of payment methods used by the payment rows of orders and of
// price surveys.
namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Forma_Pagamento : public framework::TF_Cadastro {
    Q_OBJECT
public:
    explicit TF_Forma_Pagamento(QWidget* owner = nullptr);

    platform::db::Query Q_Forma_Pagamento;
    platform::db::UpdateSQL UpdateSQL1;
    platform::db::DataSource DS_Forma_Pagamento;
    ui::DBGrid* DBGrid1;
};

class TF_Forma_Pagamento_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Forma_Pagamento_Detalhe(TF_Forma_Pagamento& lista);

    ui::DBEdit* DBEdit1; // code
    ui::DBEdit* DBEdit2; // description
    ui::DBRadioGroup* AdrockDBRadioGroup1;
    ui::DBCheckBox* DBCheckBox1;
    ui::DBEdit* DBEdit3; // days
    std::unique_ptr<framework::LinhasCampos> Campos;
};

} // namespace korva::purchasing
