#pragma once

#include "framework/Campos.h"
#include "materials/ListaRegistro.h"

#include <memory>

// Packagings and conservation types, the registers the sales product form
// opens from its buttons.
namespace korva::materials {

class TF_Embalagem : public TF_ListaRegistro {
    Q_OBJECT
public:
    explicit TF_Embalagem(QWidget* owner = nullptr);
    db::Query& Q_Embalagem = Principal;

protected:
    framework::TF_DetailGrid2* criaDetalhe() override;
};

class TF_Embalagem_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Embalagem_Detalhe(TF_Embalagem& lista);
    std::unique_ptr<framework::LinhasCampos> Campos;
    ui::GroupBox* GroupBox1;          // the plastic packaging
    std::unique_ptr<framework::LinhasCampos> CamposPlastico;
    ui::ComboBox* ComboBox1;          // "Pequeno", "Grande", "Outros"
    ui::DBEdit* DBEdit5;              // the type typed by hand

    void FormShow() override;
    // The controls follow the record: the plastic group and the type.
    void Sincroniza();

private:
    void escolheTipo(int indice);
    db::Query& q_;
};

class TF_Tipo_Conservacao : public TF_ListaRegistro {
    Q_OBJECT
public:
    explicit TF_Tipo_Conservacao(QWidget* owner = nullptr);
    db::Query& Q_Tipo_Conservacao = Principal;
    void FormShow() override;

protected:
    framework::TF_DetailGrid2* criaDetalhe() override;
};

class TF_Tipo_Conservacao_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Tipo_Conservacao_Detalhe(TF_Tipo_Conservacao& lista);
    std::unique_ptr<framework::LinhasCampos> Campos;
};

} // namespace korva::materials
