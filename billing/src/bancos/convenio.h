#pragma once

// The agreement family (banks 707, 224, 246, 212, 643 and 604): one check digit and one
// free field, the printed texts by bank.

#include "../notacao.h"

namespace korva::billing::convenio {

using namespace notacao;

inline char Digito(const Campos& f) {
    Composto digitos;
    digitos << N(f.Ag, 4) << N(f.Cart, 3) << N(f.NN, 10);
    return AlgarismoModulo10(digitos);
}

inline void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    const char dv = Digito(f);
    const Campo numero = f.N(f.NN, 10);
    const Campo convenio = f.N(f.Conv, 7);
    const Campo agencia = f.N(f.Ag, 4);
    c << agencia << N(f.Cart, 3) << convenio << numero << dv;
}

}  // namespace korva::billing::convenio
