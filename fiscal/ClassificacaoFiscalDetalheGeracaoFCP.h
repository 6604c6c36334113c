#pragma once

#include "framework/DetailGrid.h"

// The FCP generator: one FCP rate for a state inserted into every
// classification of a code range that does not have that state yet.
namespace korva::fiscal {

namespace ui = platform::ui;

class TF_ClassificacaoFiscalDetalheGeracaoFCP : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ClassificacaoFiscalDetalheGeracaoFCP(QWidget* owner = nullptr);

    ui::Edit* edtCodigoInicial;
    ui::Edit* edtCodigoFinal;
    ui::Edit* edtUF;
    ui::CurrencyEdit* edtAliquotaFCP;
    ui::CurrencyEdit* edtAliquotaICMS;
    ui::SpeedButton* btnCodigoInicial;
    ui::SpeedButton* btnCodigoFinal;
    ui::SpeedButton* btnUF;
    ui::Label* lblCodigoInicial;
    ui::Label* lblCodigoFinal;
    ui::Label* lblUF;

    void FormShow() override;
    void FormActivate() override;
    void B_GravaClick(QObject* sender) override;
    // The number of FCP rows the last save inserted.
    int Incluidos = 0;

private:
    void saiCodigo(ui::Edit* codigo, ui::Label* descricao);
    void saiUF();
};

} // namespace korva::fiscal
