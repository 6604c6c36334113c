#pragma once

// The livestock-adviser role of a partner: which commission type applies and
// how the commission is closed. Its row stays in the hub's transaction.

#include "framework/Campos.h"
#include "partners/registry/Papel.h"

#include <memory>

namespace korva::partners {

class TF_Entidade2_AssessorPecuario;
extern TF_Entidade2_AssessorPecuario* F_Entidade2_AssessorPecuario;

class TF_Entidade2_AssessorPecuario : public TF_Entidade2_Papel {
    Q_OBJECT
public:
    explicit TF_Entidade2_AssessorPecuario(QWidget* owner = nullptr);
    ~TF_Entidade2_AssessorPecuario() override;

    db::Query& Q_AssessorPecuario;
    ui::Label* lblAssessor;
    std::unique_ptr<framework::LinhasCampos> Campos;
    framework::CampoCodificado *TipoComissao, *TipoFechamento;

    void FormShow() override;
    void B_GravaClick(QObject* sender) override;
    void FormCloseQuery(bool& canClose) override;
};

void RegistraAssessorPecuario();

} // namespace korva::partners
