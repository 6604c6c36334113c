#pragma once

// The material registers in the register registry (the host's Cadastros menu
// and the register buttons open them by class name).
namespace korva::materials {

void RegistraCadastros();

} // namespace korva::materials
