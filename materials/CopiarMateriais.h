#pragma once

#include "framework/Bases.h"
#include "platform/db/Query.h"

// Copies a material, product or service to a new code: the material row with
// its equivalent units, stock rows and observations, and one sales product
// with its own rows, in one transaction, announced to the integration webhook
// (not for a service).
namespace korva::materials {

namespace ui = platform::ui;
namespace db = platform::db;

class TF_Copiar_Materiais : public framework::TFilter5 {
    Q_OBJECT
public:
    // vNomeTela: "Material", "Produto" or "Serviço".
    TF_Copiar_Materiais(QWidget* owner, const QString& vNomeTela);
    ~TF_Copiar_Materiais() override;

    QString vChamou;
    double vSQ_Material = 0;
    bool geraNumero = true;

    // The origin: a material's code, or for "Produto" a product code (text).
    ui::Edit* edt_CodigoOrigem;
    ui::SpeedButton* b_CodigoOrigem;
    ui::Label* txt_DescricaoOrigem;
    ui::NumericEdit* edt_NovoCodigo;
    db::Query Q_DescricaoMaterial;

    void FormClose(ui::CloseAction& action) override;
    void FormKeyPress(int& key) override;
    void SpeedButton2Click(QObject* sender) override;
    void SpeedButton1Click(QObject* sender) override;
    void b_CodigoOrigemClick(QObject* sender);
    // False (after its message) when the origin is not of the screen's kind.
    bool edt_CodigoOrigemExit();
    void edt_NovoCodigoExit();

private:
    QString letra() const;
    // The origin's material code (for "Produto", that of the product), 0 when none.
    double materialOrigem();
    void copia();
};

extern TF_Copiar_Materiais* F_Copiar_Materiais;

// What the buyer is told after a copy whose new material has no default unit conversion.
QString ConversaoPadraoACadastrar(const QString& codigoMaterial);

} // namespace korva::materials
