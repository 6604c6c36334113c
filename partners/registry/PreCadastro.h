#pragma once

// "Consulta Pré Cadastro de Clientes": the pending customer pre-registrations
// the user may handle, searched by one column, cancelled with a reason or
// turned into a partner, which then opens in the partner hub.

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBGrid.h"

namespace korva::partners {

namespace db = platform::db;
namespace ui = platform::ui;

class TF_ConsultaPreCadastroEntidade : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConsultaPreCadastroEntidade(QWidget* owner = nullptr);

    db::Query Q_PreCadastro;
    db::UpdateSQL Upd_PreCadastro;
    db::DataSource DS_PreCadastro;
    ui::DBGrid* DBGrid1;
    ui::ComboBox* cbCampo;
    ui::ComboBox* cbOperador;
    ui::Edit* edtConteudo;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Efetivar;
    ui::SpeedButton* B_Cancelar;

    void Localiza();
    void Efetivar();
    void Cancelar();

private:
    QString sqlOriginal_;
};

class TF_PreCadastroEntidadeMotivoCancelamento : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_PreCadastroEntidadeMotivoCancelamento(QWidget* owner = nullptr);
    ui::Memo* Motivo;
    ui::SpeedButton* B_Confirmar;
    void ConfirmaMotivoCancelamento();
    void FormShow() override;
};

extern TF_ConsultaPreCadastroEntidade* F_ConsultaPreCadastroEntidade;
extern TF_PreCadastroEntidadeMotivoCancelamento* F_PreCadastroEntidadeMotivoCancelamento;

} // namespace korva::partners
