#pragma once

#include "framework/Campos.h"
#include "materials/ListaRegistro.h"

#include <memory>

// The register of units of measure, each optionally tied to one CT-e unit.
namespace korva::materials {

class TF_Unidade_Medida : public TF_ListaRegistro {
    Q_OBJECT
public:
    explicit TF_Unidade_Medida(QWidget* owner = nullptr);
    db::Query& Query1 = Principal;
    db::UpdateSQL& UpdateSQL1 = Atualizacao;

protected:
    framework::TF_DetailGrid2* criaDetalhe() override;
};

class TF_Unidade_Medida_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Unidade_Medida_Detalhe(TF_Unidade_Medida& lista);
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* UnidadeCte;
};

} // namespace korva::materials
