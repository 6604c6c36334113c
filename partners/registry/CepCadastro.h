#pragma once

// "Cep": the local postal codes (when they are not taken from the postal-code
// service), with their street and city, and "Detalhes Cep" that edits one.

#include "framework/Cadastros.h"
#include "framework/Campos.h"
#include "framework/Listagem.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

namespace korva::partners {

namespace db = platform::db;
namespace ui = platform::ui;
namespace report = platform::report;

class TF_CepCadastro : public framework::TF_Cadastro {
    Q_OBJECT
public:
    explicit TF_CepCadastro(QWidget* owner = nullptr);
    db::Query Q_Cep;
    db::UpdateSQL Upd_Cep;
    db::DataSource DS_Cep;
    ui::DBGrid* DBGrid1;
    void FormShow() override;
    // The browse list's printed list, then the postal-code report.
    void B_PrintClick(QObject* sender) override;
};

// The postal codes of the register: "Cep" and "Cidade" of each row.
class TF_Relatorio_Cep : public framework::TF_Relatorio_Default {
public:
    explicit TF_Relatorio_Cep(db::DataSet& cep);
    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;
};

class TF_CepCadastroDetalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_CepCadastroDetalhe(TF_CepCadastro& lista);
    std::unique_ptr<framework::LinhasCampos> Campos;
    // A refused code or city is told in words.
    void B_NovoClick(QObject* sender) override;
    void B_GravaClick(QObject* sender) override;
};

} // namespace korva::partners
