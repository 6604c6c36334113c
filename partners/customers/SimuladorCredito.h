#pragma once

// "Simulador de Crédito": a requested credit value as the quantity of a crop
// that would guarantee it at a base date, and that quantity as planted
// hectares and as kilograms. Writes nothing.

#include "framework/Bases.h"
#include "platform/db/Field.h"

#include <QString>

namespace korva::partners {

namespace ui = platform::ui;

class TF_Simulador_Credito : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Simulador_Credito(QWidget* owner = nullptr);

    // The requested value: set by the caller, changed by "&OK" only.
    double valor = 0;

    ui::CurrencyEdit* edValor;
    ui::NumericEdit* edCultura;
    ui::SpeedButton* SpeedButton1;
    ui::Label* lbCultura;
    ui::DateEdit* edDataBase;
    ui::NumericEdit* edQuantidade;
    ui::Label* lbUnidade;
    ui::Edit* edQuantidadeHA;
    ui::Edit* edQuantidadeKG;

    // Value and date to quantity, then the conversion.
    void CalculaQuantidadeCultura();
    // Quantity to hectares and kilograms.
    void CalculaConversaoCultura();
    void edCulturaExit();
    void SpeedButton1Click();

    void FormShow() override;
    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;

    // The quantity the conversion starts from: the exact one computed, or the
    // one typed over the shown (rounded) figure.
    double Quantidade() const { return quantidade_; }

private:
    void mostraQuantidade(double q);
    void edQuantidadeExit();
    double quantidade_ = 0;
    QString mostrada_;
};

// The "Simulador" of a request: the simulator opened on the field's value,
// which takes the value back when the request can still be changed there.
void SimulaValor(QWidget* owner, platform::db::Field& valor, bool editavel);

} // namespace korva::partners
