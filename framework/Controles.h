#pragma once

#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

class QWidget;

// Switching a form's edit controls between editable and read-only, and the
// alternating title-click order of a grid.
namespace korva::framework {

void HabilitaControles(QWidget* Container, bool Habilita);
// The control stays off whatever HabilitaControles says of its container (a
// button to a register not built yet).
void MantemDesabilitado(QWidget* Controle);
void HabilitaEdicao(QWidget* Controle, bool Habilita);
void AplicaEstadoEdicao(QWidget* Controle, bool Habilita);
void HabilitaCampoDiferimento(const QString& CodigoSituacao, platform::ui::DBEdit* Campo, int Diferimento = -1);
// The same for a deferral percentage in a currency edit.
void HabilitaCampoDiferimento(const QString& CodigoSituacao, platform::ui::DBCurrencyEdit* Campo, int Diferimento = -1);
void AlternaOrdenacaoGrid(platform::ui::DBGrid& Grid, int Column);

} // namespace korva::framework
