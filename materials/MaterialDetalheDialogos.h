#pragma once

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "materials/MaterialDetalheLinhas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

#include <memory>

// The dialogs that edit one row hanging off a material (a supplier, a stock
// row, an equivalent unit, a component, an observation) on the record form's
// datasets, and the inclusion of a sales product into price tables.
namespace korva::materials {

class TF_Material_Detalhe_Fornecimento : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Material_Detalhe_Fornecimento(LinhasMaterial& linhas, QWidget* owner = nullptr);
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Fornecedor;
    ui::DBLookupComboBox* DBLookupComboBox1; // unit

    void FormShow() override;

private:
    db::Query unidades_;
    db::DataSource dsUnidades_;
};

class TF_Detalhe_Material_Enderecamento : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    // `material`: the material list's source (its XYZ is edited here).
    TF_Detalhe_Material_Enderecamento(LinhasMaterial& linhas, db::DataSource* material, QWidget* owner = nullptr);
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Almoxarifado;
    framework::CampoCodificado* Enderecamento;
    framework::CampoCodificado* Unidade;
    framework::CampoCodificado* Identificacao;
    ui::DBCheckBox* Ativo;
    ui::DBRadioGroup* Classificacao;

    void FormShow() override;
    void B_GravaClick(QObject* sender) override;

private:
    void saiAlmoxarifado();
    void saiEndereco();
    LinhasMaterial& l_;
};

class TF_Material_Detalhe_Unidade_Equivalente : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Material_Detalhe_Unidade_Equivalente(LinhasMaterial& linhas, QWidget* owner = nullptr);
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Unidade;
    ui::DBCurrencyEdit* Fator;
    ui::DBRadioGroup* Metodo;
    ui::Label* Proporcao;

    void FormShow() override;
    void MostraProporcao();

private:
    LinhasMaterial& l_;
};

class TF_Material_Detalhe_Composicao : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Material_Detalhe_Composicao(LinhasMaterial& linhas, QWidget* owner = nullptr);
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Componente;
    framework::CampoCodificado* Almoxarifado;

    void FormShow() override;

private:
    LinhasMaterial& l_;
};

class TF_Material_Detalhe_Observacao : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Material_Detalhe_Observacao(LinhasMaterial& linhas, QWidget* owner = nullptr);
    ui::DBText* Codigo;
    ui::DBMemo* Observacao;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

private:
    LinhasMaterial& l_;
};

// Puts one sales product into price tables: every table it may go into
// ("Todas", one price and flags) or the tables given a price ("Específica").
class TF_Material_Detalhe_Tabela_Preco : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Material_Detalhe_Tabela_Preco(QWidget* owner = nullptr);

    double Produto = 0;
    QString CodigoProduto;

    db::Query qryTabelaPreco;
    db::DataSource dsTabelaPreco;
    ui::RadioButton* rbtnTodas;
    ui::RadioButton* rbtnEspecifica;
    ui::Label* lbl_Preco;
    ui::NumericEdit* NumEdit2;
    ui::CheckBox* ck_PermiteDesconto;
    ui::CheckBox* ck_VendaLiberada;
    ui::CheckBox* ck_PermiteAlterarPrecoVenda;
    ui::CheckBox* ck_SobConsulta;
    ui::DBGrid* grdEspecifica;

    void FormShow() override;
    void B_GravaClick(QObject* sender) override;
    void AjustaEscolhaTabelas();
    void AbreTabelasPreco();
    void GravaTabelasPreco();

private:
    void inclui(const QVariant& preco, const QVariant& tabela, int escolha, int desconto, int liberada, int alterar, int consulta);
    QWidget* opcoesTodas_;
};

} // namespace korva::materials
