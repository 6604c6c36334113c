#pragma once

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <memory>

// The unit conversions of a material: each purchase unit with its factor to
// the material's main unit, exactly one of them the default.
namespace korva::materials {

namespace ui = platform::ui;
namespace db = platform::db;

// The conversion rows of the material on the current row of `material` (a
// dataset with CODIGO_MATERIAL and CODIGO_UNIDADE_MEDIDA): the material record
// form owns one as its Q_Conversao_Unidade.
class ConversaoUnidade {
public:
    explicit ConversaoUnidade(db::DataSet& material);
    ConversaoUnidade(const ConversaoUnidade&) = delete;
    ConversaoUnidade& operator=(const ConversaoUnidade&) = delete;

    db::Query Q_Conversao_Unidade;
    db::UpdateSQL Upd_Conversao_Unidade;
    db::DataSource DS_Conversao_Unidade;

    // Reads the conversions of the material's current row.
    void Abre();
    db::DataSet& Material() const { return material_; }

private:
    db::DataSet& material_;
};

class TF_Material_Detalhe_Conversao_Unidade : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Material_Detalhe_Conversao_Unidade(ConversaoUnidade& conversoes, QWidget* owner = nullptr);

    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* UnidadeCompra;
    ui::DBCurrencyEdit* DBEdit2; // the factor
    ui::DBCheckBox* DBCheckBox1; // "Padrão"

    void FormShow() override;
    void B_NovoClick(QObject* sender) override;
    void B_GravaClick(QObject* sender) override;

private:
    // False (after the message) when "Padrão" is ticked and another conversion
    // of the material is the default already.
    bool umPadrao();
    ConversaoUnidade& c_;
};

} // namespace korva::materials
