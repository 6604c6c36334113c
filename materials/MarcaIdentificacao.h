/*
 * Declares each register as a list plus the record form that edits its rows. A list creates its
 * form through criaDetalhe, and the form takes the list by reference, reading and writing through
 * the list's query.
 */
#pragma once

#include "framework/Campos.h"
#include "materials/ListaRegistro.h"

#include <memory>

// Brands and identifications, the two small registers that materials and
// families refer to by code.
namespace korva::materials {

class TF_Marca : public TF_ListaRegistro {
    Q_OBJECT
public:
    explicit TF_Marca(QWidget* owner = nullptr);
    // Another name for the inherited query, so a handler set on it is set on the base's own.
    db::Query& Q_Marca = Principal;

protected:
    framework::TF_DetailGrid2* criaDetalhe() override;
};

class TF_Marca_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Marca_Detalhe(TF_Marca& lista);
    std::unique_ptr<framework::LinhasCampos> Campos;
};

class TF_Identificacao : public TF_ListaRegistro {
    Q_OBJECT
public:
    explicit TF_Identificacao(QWidget* owner = nullptr);
    db::Query& Q_Identificacao = Principal;

protected:
    framework::TF_DetailGrid2* criaDetalhe() override;
};

class TF_Identificacao_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Identificacao_Detalhe(TF_Identificacao& lista);
    std::unique_ptr<framework::LinhasCampos> Campos;
};

} // namespace korva::materials
