#pragma once

#include <string_view>

namespace korva::platform::inscricao {

// Checks a state registration (Inscrição Estadual) against the check-digit
// rules of its federative unit. Same contract as the state-registration
// check library the module always called: 0 when the number is valid,
// 1 when it is not.
//
// numero: the registration as typed; blanks around it, dots, dashes and slashes are ignored.
//         Only digits count otherwise, except São Paulo's leading "P" of a
//         rural producer. The word "ISENTO" is not a registration number:
//         deciding that an exempt partner needs no check is the caller's job.
// uf:     the two-letter state code, in any case, blanks around it ignored. An unknown state gives 1.
int ConsisteInscricaoEstadual(std::string_view numero, std::string_view uf);

} // namespace korva::platform::inscricao
