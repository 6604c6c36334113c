#pragma once

#include "framework/Bases.h"

// Asks for the reason when the material list blocks ("B") or unblocks ("D")
// a material: the caller sets tipoMotivo, shows the dialog modally and, on
// OK, reads the chosen reason's id from edtMotivo.
namespace korva::materials {

namespace ui = platform::ui;

class TF_Motivo_Bloqueio : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Motivo_Bloqueio(QWidget* owner = nullptr);

    QString tipoMotivo;
    ui::NumericEdit* edtMotivo;
    ui::SpeedButton* btnPesquisa;
    ui::Label* txtMotivo;
    ui::MenuItem* OK1;

    void FormShow() override;
    void FormKeyPress(int& key) override;
    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;
    // Shows the description of the typed reason; false (after the warning) when
    // no active reason of the dialog's kind has that id.
    bool LocalizaMotivo();
    void Pesquisa();

private:
    // Only "B" and "D" are kinds of reasons; anything else stops before the database.
    QString tipo() const;
};

} // namespace korva::materials
