#pragma once

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

// The choice among a supplier's price surveys that are still valid today, for
// the purchasing screen when the supplier has more than one.
namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Seleciona_Pesquisa_Preco : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Seleciona_Pesquisa_Preco(QWidget* owner = nullptr);

    // The caller closes it, sets :codigo_fornecedor, opens it and reads
    // ID_PESQUISA_PRECO_FORNECEDOR of the current row after OK.
    platform::db::Query Q_Pesquisa_Preco;
    platform::db::DataSource DS_Pesquisa_Preco;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* b_detalhe;

    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;
    virtual void b_detalheClick(QObject* sender);
};

} // namespace korva::purchasing
