#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco275::TcbBanco275() : TcbBancoBase("275", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco275::GetNomeBanco() const { return "Banco Real S.A."; }

std::string TcbBanco275::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return Modulo10(N(f.NN, 15) + N(f.Ag, 4) + N(f.Cc, 7));
}

std::string TcbBanco275::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    ExigirDigito(ATitulo, f.DCc, "o dígito da conta", "275");
    return f.N(f.Ag, 4) + f.N(f.Cc, 7) + N(f.DCc, 1) + f.N(f.NN, 13);
}

void TcbBanco275::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Cc, 7) + "-" + f.DCc;
    ANossoNumero = N(f.NN, 15) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 1);
    AEspecieDocumento.clear();
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
