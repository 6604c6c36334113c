#pragma once

#include "framework/Bases.h"
#include "platform/db/Query.h"
#include "platform/lang/Translation.h"
#include "platform/ui/DBGrid.h"

#include <array>
#include <functional>

// The record form: the caller's dataset is handed to the protocol (new, alter,
// delete, view), edited in the form's controls and saved with its transaction
// and save hook.
namespace korva::framework {

using platform::db::Query;

struct TSavedObject {
    QObject* SavedObject = nullptr;
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    bool OnShow = false; // entry 0: the form's show handler was attached
};
using TSavedObjects = std::array<TSavedObject, 513>;

// Gives the focus to a form's first field: the control itself, or for a box
// of options its chosen (else first) option. False when it cannot take it.
bool FocaPrimeiroCampo(QWidget* campo);

// What both generations share; the differences are switched by `Generation5`.
class TF_DetailGridBase : public TF_BaseForm {
    Q_OBJECT
public:
    TF_DetailGridBase(QWidget* owner, bool generation5);

    // Fields.
    Query* MainTable = nullptr;
    QWidget* FirstTabField = nullptr;
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    std::function<void(bool Exclusao)> OnCommit;
    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;

    // Components (the tool bar is the base frame's).
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Grava1;
    ui::MenuItem* Sair1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;
    platform::lang::FormTranslation siLang;

    // Protocol.
    void NovoRegistro(Query& MTable);
    void AlteraRegistro(Query& MTable);
    void ConsultaRegistro(Query& MTable);

    // Operations.
    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();
    // The delete of a dependent list that opens this dialog: the question in
    // the dialog's language, then the row deleted and written with OnCommit
    // in one transaction; a failure rolls back and cancels the pending rows.
    QString PerguntaExclusao() const { return texto(QStringLiteral("IDS_0")); }
    void ExcluiConfirmado(Query& MTable) { excluiComPergunta(MTable, ui::mrYes); }

    // Steps and handlers.
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormClose(ui::CloseAction& action) override;
    void FormKeyPress(int& key) override;
    virtual void B_NovoClick(QObject* sender);
    virtual void B_GravaClick(QObject* sender);
    virtual void B_SairClick(QObject* sender);
    void Novo1Click(QObject*) { B_Novo->Click(); }
    void Grava1Click(QObject*) { B_Grava->Click(); }
    void Sair1Click(QObject*) { B_Sair->Click(); }

protected:
    void leDireitos();
    void desfazSomenteLeitura();
    void excluiComPergunta(Query& MTable, int resposta);
    QString texto(const QString& id) const;

private:
    bool generation5_;
};

class TF_DetailGrid2 : public TF_DetailGridBase {
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget* owner = nullptr);
    void ExcluiRegistro(Query& MTable);
};

class TF_DetailGrid5 : public TF_DetailGridBase {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* owner = nullptr);
    // Asks only when Pergunta is true; otherwise Retorno is the answer (6 deletes).
    void ExcluiRegistro(Query& MTable, bool Pergunta, int Retorno = ui::mrYes);
    // Title click of a grid: ascending order by the clicked column.
    void CliqueTitulo(ui::DBGrid& grid, int column);
};

} // namespace korva::framework
