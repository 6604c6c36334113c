#pragma once

// A family list and record form for the webhook tests only, written as the
// module's publishing registers are: the list sets the operation letter and
// the send flag, the record form holds the hook side.
#include "framework/DetailGrid.h"
#include "framework/EntryGrid.h"
#include "integration/Webhooks.h"
#include "platform/ui/DBControls.h"

namespace korva::test {

namespace ui = korva::platform::ui;

class TF_FamiliaTesteCadastro;

class TF_FamiliaTeste : public framework::TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_FamiliaTeste(QWidget* owner = nullptr);
    ~TF_FamiliaTeste() override;

    platform::db::Query Q_Familia;
    platform::db::UpdateSQL Upd_Familia;
    platform::db::DataSource DS_Familia;
    ui::DBGrid* Grade;
    TF_FamiliaTesteCadastro* F_Cadastro = nullptr;

    void FormCreate() override;
    void B_NovoClick(QObject*) override;
    void B_AlteraClick(QObject*) override;
    void B_ExcluiClick(QObject*) override;
};

class TF_FamiliaTesteCadastro : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_FamiliaTesteCadastro(TF_FamiliaTeste& lista);

    ui::DBEdit* E_Codigo;
    ui::DBEdit* E_Nome;
    ui::DBEdit* E_Lote;
    integration::TWebHooksRegistro WebHooks;

    void FormShow() override;
};

} // namespace korva::test
