#pragma once

#include "fiscal/Grupo.h"

// The transfer parameters of a group per company: the outgoing order
// category and the carrier used when its materials go between companies.
namespace korva::fiscal {

class TF_Grupo_Detalhe_Transferencia : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Grupo_Detalhe_Transferencia(TF_Grupo_Detalhe& grupo);
    std::unique_ptr<framework::LinhasCampos> Campos;

    // A carrier set (not 0) must exist and its partner be active; refuses otherwise.
    void VerificaTransportadora(const QVariant& transportadora);
    void FormShow() override;

private:
    TF_Grupo_Detalhe& grupo_;
};

} // namespace korva::fiscal
