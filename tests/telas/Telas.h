#pragma once

// Every window the host can reach, for the tests that hold a shared mechanism
// of the forms (captions, the fit on the screen) over all of them: the
// registers and role forms the module registers, the purchasing road's
// screens, and every dialog those own once made.
#include "platform/ui/Form.h"

#include <QString>
#include <functional>
#include <vector>

namespace korva::test {

struct Tela {
    QString nome;                              // the form's class
    std::function<platform::ui::Form*()> cria; // made on its own, freed by the caller
};

// The windows the host opens. The role forms read the partner form's live
// instance: it must be open while they are made.
std::vector<Tela> TelasDoHost();

// A dialog made only when a command of its owner runs (or, for the module's
// own forms, as the module loads): made here as that command makes it, with
// an owner of class `dono` met in the walk over the host's windows (none for
// the module's own). A dialog the owner holds from its creation without being
// its child is only found (`doDono`): measured, and left to its owner.
struct Dialogo {
    QString nome;
    QString dono;
    std::function<platform::ui::Form*(platform::ui::Form& dono)> cria;
    bool doDono = false;
};
std::vector<Dialogo> DialogosDeUso();

// The form and every form it owns (its dialogs), the form first.
std::vector<platform::ui::Form*> ComDialogos(platform::ui::Form& tela);

// The class name of a form, as the tests report it.
QString Classe(const QObject& form);

} // namespace korva::test
