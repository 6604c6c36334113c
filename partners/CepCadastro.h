#pragma once

// "Cep": the local postal codes (when they are not taken from the postal-code
// service), with their street and city, and "Detalhes Cep" that edits one.

#include "framework/Cadastros.h"
#include "framework/Campos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

namespace korva::partners {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_CepCadastro : public framework::TF_Cadastro {
    Q_OBJECT
public:
    explicit TF_CepCadastro(QWidget* owner = nullptr);
    db::Query Q_Cep;
    db::UpdateSQL Upd_Cep;
    db::DataSource DS_Cep;
    ui::DBGrid* DBGrid1;
    void FormShow() override;
};

class TF_CepCadastroDetalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_CepCadastroDetalhe(TF_CepCadastro& lista);
    std::unique_ptr<framework::LinhasCampos> Campos;
};

} // namespace korva::partners
