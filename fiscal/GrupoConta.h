#pragma once

#include "fiscal/Grupo.h"

#include <map>
#include <vector>

// The ledger accounts of a group per company: twelve accounts with their
// histories, the cost object of the reception adjustment, and below them the
// sales accounts per order category and the stock accounts per entry category.
namespace korva::fiscal {

// One account slot of a company row: the columns it stores, the fields the
// user types and the messages of its save check.
struct SlotConta {
    const char* caixa;           // group box of the dialog
    const char* rotulo;
    const char* conta;           // account column
    const char* numero;          // typed account number
    const char* descricaoConta;
    const char* historico;       // history column
    const char* codigoHistorico; // typed history code
    const char* descricaoHistorico;
    const char* editConta;       // control names
    const char* botaoConta;
    const char* editHistorico;
    const char* botaoHistorico;
    QString contaInvalida, contaComFilhos, historicoInvalido;
    bool despesa = false;        // expense accounts only; the exit runs on a filled field
};
// The slots in the order the dialog shows them.
const std::vector<SlotConta>& SlotsConta();
// The order the save checks them in (indexes into SlotsConta).
const std::vector<int>& OrdemVerificacao();

// A category list of a company row (sales per order category, stock per entry category).
struct ListaCategoria {
    db::Query& q;
    const char* colunaCategoria;
    QString faltaConta, faltaCategoria, contaInvalida, contaComFilhos;
    bool venda;
    std::unique_ptr<framework::LinhasCampos> campos{};
    framework::CampoCodificado* categoria = nullptr;
    framework::CampoCodificado* conta = nullptr;
    ui::SpeedButton* adiciona = nullptr;
    ui::SpeedButton* exclui = nullptr;
};

class TF_Grupo_Detalhe_Conta : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Grupo_Detalhe_Conta(TF_Grupo_Detalhe& grupo);
    ~TF_Grupo_Detalhe_Conta() override;

    std::unique_ptr<framework::LinhasCampos> CamposEmpresa;
    std::vector<std::unique_ptr<framework::LinhasCampos>> CamposSlots;
    framework::CampoCodificado* Empresa;
    framework::CampoCodificado* ObjetoCustoAjuste;

    db::Query Q_Venda;
    db::UpdateSQL Upd_Venda;
    db::DataSource DS_Venda;
    db::Query Q_EstoqueCategoria;
    db::UpdateSQL upd_EstoqueCategoria;
    db::DataSource DS_EstoqueCategoria;
    std::unique_ptr<ListaCategoria> Venda;
    std::unique_ptr<ListaCategoria> Estoque;

    // The account or history edit of a slot, by its control name.
    framework::CampoCodificado* Codificado(const QString& nome) const;

    void FormShow() override;
    void B_GravaClick(QObject* sender) override;
    void B_SairClick(QObject* sender) override;
    void B_NovoClick(QObject* sender) override;
    // The company row stored (and back in editing) before category rows refer to it.
    void GravaEmpresa();

private:
    void verificaConta(framework::CampoCodificado& c, const SlotConta& s);
    void guardaPendentes();
    TF_Grupo_Detalhe& grupo_;
    bool gravandoEmpresa_ = false;
    std::map<QString, QString> avisados_; // account column -> company/number warned about
};

// The save check of a company row, slot by slot in the fixed order.
void VerificaContas(db::DataSet& q, TF_Grupo_Detalhe_Conta* dialogo);

} // namespace korva::fiscal
