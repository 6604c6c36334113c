#pragma once

#include "framework/Campos.h"
#include "integration/Webhooks.h"
#include "materials/ListaRegistro.h"

#include <memory>

// Product families: the defaults a new material of the family starts from.
// Saving a new family, or one whose name changed, announces it to the
// integration endpoint.
namespace korva::materials {

class TF_Familia_Detalhe;

class TF_Familia : public TF_ListaRegistro {
    Q_OBJECT
public:
    explicit TF_Familia(QWidget* owner = nullptr);
    db::Query& Q_Familia = Principal;
    db::UpdateSQL& Upd_Familia = Atualizacao;
    TF_Familia_Detalhe* F_Familia_Detalhe() const;

    void B_NovoClick(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    // Opens one family for completion when a mandatory default is missing.
    void ValidarAbrirModoEdicao(const QVariant& codigoFamilia);

protected:
    framework::TF_DetailGrid2* criaDetalhe() override;

private:
    void antesDeGravar(db::DataSet& q);
};

class TF_Familia_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Familia_Detalhe(TF_Familia& lista);

    // The webhook protocol: the operation letter and the send flag, reset on close.
    integration::TWebHooksRegistro WebHooks{*this, QStringLiteral("Familia"), {QStringLiteral("CODIGO_FAMILIA")},
                                            integration::PublicaFamilia};

    ui::DBEdit* DBEdit12; // code
    ui::DBEdit* DBEdit2;  // name
    ui::PageControl* PageControl1;
    ui::TabSheet* TS_Geral;
    ui::TabSheet* TS_Informacoes;
    std::unique_ptr<framework::LinhasCampos> CamposGeral;
    std::unique_ptr<framework::LinhasCampos> CamposBasicos;
    std::unique_ptr<framework::LinhasCampos> CamposProduto;

    // The save hook: announces the family after it is written, before the commit.
    void FamiliaDetalheOnCommit(bool Exclusao) { WebHooks.Publica(Exclusao); }
    // The control of a field of the form (for the checks' focus).
    QWidget* ControleDoCampo(const QString& campo) const;

    void FormShow() override;

private:
    TF_Familia& lista_;
};


} // namespace korva::materials
