#pragma once

// The agreement family (banks 707, 224, 246, 212, 643 and 604): one check digit and one
// free field, the printed texts by bank.

#include "../notacao.h"

namespace korva::billing::convenio {

using namespace notacao;

inline std::string Digito(const Campos& f) { return Modulo10(N(f.Ag, 4) + N(f.Cart, 3) + N(f.NN, 10)); }

inline std::string CampoLivre(const Campos& f, const std::string& dv) {
    return f.N(f.Ag, 4) + N(f.Cart, 3) + f.N(f.Conv, 7) + f.N(f.NN, 10) + dv;
}

}  // namespace korva::billing::convenio
