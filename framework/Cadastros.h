#pragma once

// The register registry: a register opens by its form class name, so a
// screen (or the host's Cadastros menu) can open one without knowing it.
// A register registers itself once, in its own source file:
//
//     const bool registrado = RegistraCadastro(u"TF_Forma_Pagamento"_s, u"Forma de Pagamento"_s,
//                                              [](QWidget* dono) { return ui::Form::Create<TF_Forma_Pagamento>(dono); });
//
// and a button that opens it is tied with LigaCadastro: while the register is
// not built the button is disabled and its hint says so. The form applies the
// user's rights itself (the base forms read them when shown).

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace korva::framework {

using FabricaCadastro = std::function<platform::ui::Form*(QWidget* dono)>;

struct Cadastro {
    QString classe; // "TF_Forma_Pagamento"
    QString titulo; // the menu's caption
    FabricaCadastro cria;
};

// Registers (or replaces) a register; returns true so that it can initialise a constant.
bool RegistraCadastro(const QString& classe, const QString& titulo, FabricaCadastro cria);
const Cadastro* ProcuraCadastro(const QString& classe);
// Every register, by title.
std::vector<Cadastro> Cadastros();

// Opens the register: modal (the result, the form freed afterwards) or
// modeless (mrNone, the form freed when closed). An unknown class is an error
// naming it.
int AbreCadastro(const QString& classe, bool modal = true, QWidget* dono = nullptr);

// The button opens the register (modal); disabled with the hint "... (ainda
// não disponível)" while it is not registered.
void LigaCadastro(platform::ui::SpeedButton* botao, const QString& classe);

// For the host: "classe\ttitulo" lines of what is registered.
QString ListaCadastros();

} // namespace korva::framework
