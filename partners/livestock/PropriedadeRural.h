#pragma once

// The customer's rural properties: the tab "Propriedades Rurais" of the
// customer form (its list, defaults and collection point) and the property
// form with its crops, plots, partners, leases and land registrations, each
// edited in a dialog of its own.

#include "framework/Campos.h"
#include "framework/DetailGrid.h"
#include "framework/ListaDependente.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QObject>
#include <memory>

namespace korva::partners {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_Entidade2_Cliente;
class TF_PropriedadeRuralDetalhe;

// The tab of the customer form (shown in agribusiness companies only).
class PropriedadesCliente : public QObject {
    Q_OBJECT
public:
    explicit PropriedadesCliente(TF_Entidade2_Cliente& cliente);
    ~PropriedadesCliente() override;

    db::Query Q_Propriedade;
    db::UpdateSQL UPD_Propriedade;
    db::DataSource DS_Propriedade;
    ui::TabSheet* tsPropriedades;
    ui::DBGrid* DBGrid13;
    framework::ListaDependente* Lista;
    TF_PropriedadeRuralDetalhe* Detalhe = nullptr;

    // Opens the partner's properties (agribusiness only).
    void Abre();
    bool Visivel() const { return visivel_; }

private:
    TF_Entidade2_Cliente& c_;
    bool visivel_ = false;
};

// One sub-record dialog: its fields over a dataset of the property form; the
// save writes and commits behind a savepoint, so a refusal keeps the rest.
class TF_PropriedadeRuralRegistro : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_PropriedadeRuralRegistro(QWidget* owner, db::Query& q, const QString& nome, const QString& titulo);
    std::unique_ptr<framework::LinhasCampos> Campos;
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;

protected:
    void Declara(db::DataSource* ds, std::initializer_list<framework::CampoTela> campos, int largura, int altura);
    db::Query& q_;
};

class TF_PropriedadeRuralCulturaDetalhe : public TF_PropriedadeRuralRegistro {
    Q_OBJECT
public:
    explicit TF_PropriedadeRuralCulturaDetalhe(TF_PropriedadeRuralDetalhe& p);
};
class TF_PropriedadeRuralTalhaoDetalhe : public TF_PropriedadeRuralRegistro {
    Q_OBJECT
public:
    explicit TF_PropriedadeRuralTalhaoDetalhe(TF_PropriedadeRuralDetalhe& p);
};
class TF_PropriedadeRuralSocioDetalhe : public TF_PropriedadeRuralRegistro {
    Q_OBJECT
public:
    explicit TF_PropriedadeRuralSocioDetalhe(TF_PropriedadeRuralDetalhe& p);
};
class TF_PropriedadeRuralDetalheArrendatario : public TF_PropriedadeRuralRegistro {
    Q_OBJECT
public:
    explicit TF_PropriedadeRuralDetalheArrendatario(TF_PropriedadeRuralDetalhe& p);
    // Leaving the term proposes the due date.
    void ValidadeExit();
};
class TF_PropriedadeRuralDetalheMatricula : public TF_PropriedadeRuralRegistro {
    Q_OBJECT
public:
    explicit TF_PropriedadeRuralDetalheMatricula(TF_PropriedadeRuralDetalhe& p);
};

// One sub-list of the property form: its dataset, grid and buttons.
struct SubListaPropriedade {
    db::Query Q;
    db::UpdateSQL Upd;
    db::DataSource DS{&Q};
    ui::DBGrid* Grade = nullptr;
    framework::ListaDependente* Lista = nullptr;
};

class TF_PropriedadeRuralDetalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_PropriedadeRuralDetalhe(TF_Entidade2_Cliente& cliente, PropriedadesCliente& lista);
    ~TF_PropriedadeRuralDetalhe() override;

    db::Query& Q_Propriedade;
    SubListaPropriedade CulturaSafra, Talhao, Socios, Arrendatario, Matricula;
    db::Query& Q_CulturaSafra;
    db::Query& Q_Talhao;
    db::Query& Q_Socios;
    db::Query& Q_Arrendatario;
    db::Query& Q_Matricula;

    ui::PageControl* PageControl1;
    ui::TabSheet *tsGeral, *tsDadosTecnicos, *tsArrendatario, *tsMatriculas, *tsCultura, *tsTalhao, *tsProfissionais, *tsSocios;
    std::unique_ptr<framework::LinhasCampos> Cabecalho, Geral, Posse, Cartorio, Tecnicos, Profissionais, Grupo;
    ui::DBMaskEdit* edtCep;
    ui::DBRadioGroup* rgTipoPosse;

    TF_PropriedadeRuralCulturaDetalhe* F_Cultura;
    TF_PropriedadeRuralTalhaoDetalhe* F_Talhao;
    TF_PropriedadeRuralSocioDetalhe* F_Socio;
    TF_PropriedadeRuralDetalheArrendatario* F_Arrendatario;
    TF_PropriedadeRuralDetalheMatricula* F_Matricula;

    // Leaving the postal code: address, city and state from the postal-code table.
    void CepExit();
    void TipoPosseClick();
    // The property stored (and in editing again) before a sub-record refers to it.
    bool GravaAntes(bool tambemAlterando);

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void B_GravaClick(QObject* sender) override;

private:
    void criaGeral();
    void criaTecnicos();
    void criaProfissionais();
    void criaSubListas();
    void abreSubListas();
    PropriedadesCliente& lista_;
};

} // namespace korva::partners
