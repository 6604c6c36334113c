#pragma once

#include "framework/Campos.h"
#include "framework/ListaDependente.h"
#include "materials/ListaRegistro.h"

#include <memory>

// Sales lines: agents with their discount and surcharge, the cities and
// customers a line is limited to, its quota, budget and accounting
// commitments and its stock picking.
namespace korva::materials {

class TF_Linha_Detalhe;
class TF_Linha_Detalhe_Representante;

class TF_Linha : public TF_ListaRegistro {
    Q_OBJECT
public:
    explicit TF_Linha(QWidget* owner = nullptr);
    db::Query& Q_Linha = Principal;
    db::UpdateSQL& Upd_Linha = Atualizacao;
    // "plano_contas_unificado", read each time the list is shown: 1 chooses
    // the commitments as accounting accounts.
    int plano_contas_unificado = 0;

    void FormShow() override;
    TF_Linha_Detalhe* F_Linha_Detalhe() const;

protected:
    framework::TF_DetailGrid2* criaDetalhe() override;

private:
    void antesDeGravar(db::DataSet& q);
};

class TF_Linha_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Linha_Detalhe(TF_Linha& lista);

    db::Query Q_Linha_Representante;
    db::UpdateSQL Upd_Linha_Representante;
    db::DataSource DS_Linha_Representante;
    db::Query Q_Linha_Cidade;
    db::UpdateSQL Upd_Linha_Cidade;
    db::DataSource DS_Linha_Cidade;
    db::Query Q_Linha_Cliente;
    db::UpdateSQL Upd_Linha_Cliente;
    db::DataSource DS_Linha_Cliente;
    db::Query Q_ContaContabil;

    std::unique_ptr<framework::LinhasCampos> Campos;        // code, names, options
    std::unique_ptr<framework::LinhasCampos> CamposCotas;
    std::unique_ptr<framework::LinhasCampos> CamposOrcamento;
    std::unique_ptr<framework::LinhasCampos> CamposContabilidade;
    std::unique_ptr<framework::LinhasCampos> CamposLogistica;
    ui::PageControl* PageControl1;
    ui::TabSheet* TS_Agentes;
    ui::TabSheet* TS_Cidades;
    ui::TabSheet* TS_Clientes;
    ui::TabSheet* TS_Cotas;
    ui::DBGrid* DBGridAgentes;
    ui::DBGrid* DBGridCidades;
    ui::DBGrid* DBGridClientes;
    framework::ListaDependente* Agentes;
    framework::ListaDependente* Cidades;
    framework::ListaDependente* Clientes;
    ui::CheckBox* CB_TodasCidades;
    ui::CheckBox* CB_TodosClientes;
    TF_Linha_Detalhe_Representante* F_Linha_Detalhe_Representante = nullptr;

    // Reads the accounts of the commitment into the IN-list key 0 and opens or
    // closes the cost object by whether they carry cost centres.
    void verifica_conta_contabil(const QVariant& empenho);

    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    void FormActivate() override;

private:
    void formatoApuracao();
    void metodoArmazenagem(bool limpa);
    void todas();
    void adiciona(db::Query& lista, const QString& pesquisa, const std::function<void(db::DataSet&, const QVariant&)>& preenche);
    // The line exists in the database before a row of its own lists is added.
    bool gravaLinha(bool sempre);
    TF_Linha& lista_;
};

class TF_Linha_Detalhe_Representante : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Linha_Detalhe_Representante(TF_Linha_Detalhe& linha);
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado* Agente;
    ui::CheckBox* CB_Principal;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

private:
    void saiAgente();
    TF_Linha_Detalhe& linha_;
};

} // namespace korva::materials
