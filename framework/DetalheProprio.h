#pragma once

// A dialog that saves its row through its own routine (not the record-detail
// protocol): "&Grava" follows the row's state, closing with unsaved changes
// asks "Deseja gravar os dados?" (Yes saves and closes only when the save
// succeeds, No discards, Cancel stays), Esc closes it as "&Sair" does, and a
// database refusal is shown by the screen's message for the refused
// constraint, the row kept in edit.
//
//     TF_Minha::TF_Minha(QWidget* owner) : TF_DetalheProprio(owner, Q_Linha)
//     {
//         MensagensRestricao = {{u"uk_minha_codigo"_s, u"Código já cadastrado!"_s}};
//     }
//     bool TF_Minha::Grava() { ...post, apply...; return true; }

#include "framework/Bases.h"
#include "platform/db/Constraint.h"
#include "platform/db/DataSource.h"

namespace korva::framework {

class TF_DetalheProprio : public TF_BaseForm {
    Q_OBJECT
public:
    TF_DetalheProprio(QWidget* owner, platform::db::DataSet& linha);

    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    ui::SpeedButton* B_Sair;
    // The form's pop-up menu: "&Grava" (Ctrl+S) and "&Sair" (Esc) click their
    // buttons while these are enabled.
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Grava1;
    ui::MenuItem* Sair1;
    // Refused constraint (name as the database gives it) -> the screen's message.
    platform::db::ConstraintMessages MensagensRestricao;

    // The screen's save: true when the row was written. Errors pass through.
    virtual bool Grava() = 0;
    // The save with the refusal shown: false (row in edit) when it failed.
    bool GravaComMensagem();
    // A list added to while the row is still being inserted: the row is saved
    // first and put back into edit state; false when the save failed.
    bool SalvaPrimeiro();
    // The row has changes not yet saved.
    bool Pendente() const;

    virtual void B_GravaClick(QObject* sender);
    virtual void B_SairClick(QObject* sender);
    void FormCreate() override;
    void FormCloseQuery(bool& canClose) override;
    void FormKeyPress(int& key) override;

protected:
    // "&Grava" by the row's state; descendants with more rows call it when theirs change.
    virtual void AtualizaGrava();
    platform::db::DataSet& linha_;

private:
    platform::db::DataSource fonteEstado_;
    platform::db::CallbackLink estado_;
};

} // namespace korva::framework
