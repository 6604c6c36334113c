#pragma once

// The cooperative-member role of a partner: its row of KORVA_COOP.COOPERADO
// (admission and leaving, payment form and bank account, ledger account,
// registration and share capital). Its writes stay in the hub's transaction.

#include "framework/Campos.h"
#include "partners/registry/Papel.h"

#include <memory>

namespace korva::partners {

class TF_Entidade2_Cooperado;
extern TF_Entidade2_Cooperado* F_Entidade2_Cooperado;

class TF_Entidade2_Cooperado : public TF_Entidade2_Papel {
    Q_OBJECT
public:
    explicit TF_Entidade2_Cooperado(QWidget* owner = nullptr);
    ~TF_Entidade2_Cooperado() override;

    ui::PageControl* PageControl1;
    ui::TabSheet* TS_DadosPessoais;
    ui::Label *lblCooperado, *lblCodigo, *lblCpf, *lblInscricao;
    std::unique_ptr<framework::LinhasCampos> Campos;

    // Bank fields shown for a bank deposit or NPR; hidden (and, while editing,
    // emptied) for the other payment forms.
    void FormaPagamento();
    void FormShow() override;
    void B_GravaClick(QObject* sender) override;

private:
    void novaLinha(db::DataSet& q, const TEntidade& e);
    void verificaConta();
};

void RegistraCooperado();

} // namespace korva::partners
