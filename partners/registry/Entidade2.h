#pragma once

// "Entidade": the business-partner list, filtered by role and active state,
// searched by one column, opening the partner hub to create or alter one.

#include "framework/EntryGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <array>

namespace korva::partners {

namespace db = platform::db;
namespace ui = platform::ui;

// The search condition of one operator on a column, compared with the bound
// parameter :VALOR_PESQUISA, whose value goes into `parametro`.
QString Predicado(const QString& operador, const QString& valor, QString* parametro);
// The operator matches a pattern ("Contendo", "Iniciado", "Finalizado").
bool ehPadrao(const QString& operador);

class TF_Entidade2 : public framework::TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Entidade2(QWidget* owner = nullptr);

    db::Query qryEntidades;
    db::DataSource dsEntidades;
    db::Query Q_Tipo_Entidade;
    ui::DBGrid* ListaEntidades;
    ui::GroupBox* GB_Papeis;
    // The role boxes by the catalogue's order, and "Todas".
    std::array<ui::CheckBox*, 9> cbPapel;
    ui::CheckBox* cbTodas;
    ui::RadioGroup* rgAtivas;
    ui::ComboBox* cbCampo;
    ui::ComboBox* cbOperador;
    ui::Edit* edtConteudo;
    ui::RadioGroup* rgCaixa;
    ui::SpeedButton* B_Pesquisar;
    ui::SpeedButton* B_PreCadastros;
    ui::MenuItem* PreCadastros1;

    void Atualiza_Grid();
    void Pesquisa();
    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void B_NovoClick(QObject* sender) override;
    void B_AlteraClick(QObject* sender) override;
    void B_ExcluiClick(QObject* sender) override;
    void B_PreCadastrosClick();

private:
    void bindParametros();
    void marcaPapel(ui::CheckBox* caixa);
    QString sqlOriginal_;
    bool carregando_ = false;
};

// The purchasing screen's supplier-registration button opens the list.
void RegistraCadastroEntidade();

} // namespace korva::partners
