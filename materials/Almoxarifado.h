#pragma once

#include "framework/Campos.h"
#include "materials/ListaRegistro.h"

#include <QList>
#include <memory>

// Warehouses of each company and their storage addresses, with the blocks
// and unblocks of an address. An address's SITUACAO follows its block
// history in the database; the screens only write the history row.
namespace korva::framework {
class ListaDependente;
}

namespace korva::materials {

class TF_Almoxarifado_Detalhe;
class TF_Almoxarifado_Detalhe_Enderecamento;

class TF_Almoxarifado : public TF_ListaRegistro {
    Q_OBJECT
public:
    explicit TF_Almoxarifado(QWidget* owner = nullptr);
    db::Query& Q_Almoxarifado = Principal;
    db::UpdateSQL& Upd_Almoxarifado = Atualizacao;
    db::Query Q_Empresa;
    ui::ComboBox* Combo_Empresa;
    ui::RadioGroup* rdgAtivo;
    TF_Almoxarifado_Detalhe* F_Almoxarifado_Detalhe = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_NovoClick(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    void B_ExcluiClick(QObject* sender) override;
    // Reopens the list for the chosen company and situation.
    void Reabre();
    void ReabreNoRegistro();
    // The company chosen (0: every company).
    qlonglong EmpresaEscolhida() const;

protected:
    framework::TF_DetailGrid2* criaDetalhe() override { return nullptr; }

private:
    void antesDeGravar(db::DataSet& q);
    QList<qlonglong> empresas_;
};

class TF_Almoxarifado_Detalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Almoxarifado_Detalhe(TF_Almoxarifado& lista);

    std::unique_ptr<framework::LinhasCampos> Campos;
    ui::DBRadioGroup* rdgTerceiros;
    db::Query Q_Enderecamento;
    db::UpdateSQL Upd_Enderecamento;
    db::DataSource DS_Enderecamento;
    ui::GroupBox* GroupBoxEnderecos;
    ui::RadioGroup* rdgSituacaoEnd;
    ui::SpeedButton* b_adiciona;
    ui::SpeedButton* b_modifica;
    ui::SpeedButton* b_exclui;
    ui::SpeedButton* b_BloqueioDesbloqueio;
    ui::DBGrid* DBGrid1;
    framework::ListaDependente* Enderecos;
    TF_Almoxarifado_Detalhe_Enderecamento* F_Enderecamento = nullptr;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormClose(ui::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;
    void b_BloqueioDesbloqueioClick(QObject* sender);
    // Reopens the addresses of the warehouse in the chosen situation.
    void ReabreEnderecos();

private:
    void tipoEstoque();
    void habilitaEntidade(bool sim);
    void gravaAntes();
    void mostraBloqueio();
    void antesDeGravarEndereco(db::DataSet& q);
    TF_Almoxarifado& lista_;
};

class TF_Almoxarifado_Detalhe_Enderecamento : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Almoxarifado_Detalhe_Enderecamento(TF_Almoxarifado_Detalhe& almoxarifado);

    std::unique_ptr<framework::LinhasCampos> Campos;
    ui::DBRadioGroup* rdgTipo;
    ui::DBRadioGroup* rdgModoArmazenagem;
    ui::Label* lbl_capacidade;
    ui::Label* lbl_unidade;
    ui::Label* SITUACAO_CAMARA;
    db::Query Q_Historico;
    db::DataSource DS_Historico;
    ui::DBGrid* DBGridHistorico;

    void FormShow() override;
    void B_GravaClick(QObject* sender) override;
    void AplicaTipo();
    void MostraModoArmazenagem();

private:
    void saiCamara(framework::CampoCodificado& c);
    void saiDestino(framework::CampoCodificado& c);
    TF_Almoxarifado_Detalhe& almoxarifado_;
};

// Records one block or unblock of an address: its reason and an observation.
class TF_CamaraDetalheBloqueioDesbloqueio : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_CamaraDetalheBloqueioDesbloqueio(QWidget* owner = nullptr);

    QString V_Situacao;              // "B" block, "D" unblock
    double V_IdEnderecoAlmoxarifado = 0;
    ui::Edit* Edt_Motivo;
    ui::SpeedButton* b_motivo;
    ui::Label* lbl_desc_motivo;
    ui::Memo* Memo_Observacao;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;
    void GravaHistoricoBloqueioEndereco();
    // The reason's exit: false (after its message) when the typed reason is unknown.
    bool SaiMotivo();

private:
    qlonglong motivo() const;
    void pesquisaMotivo();
};

} // namespace korva::materials
