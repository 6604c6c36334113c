#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco479::TcbBanco479() : TcbBancoBase("479", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco479::GetNomeBanco() const { return "Bank Boston"; }

std::string TcbBanco479::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return Modulo11(N(ATitulo.NossoNumero, 8), 9);
}

std::string TcbBanco479::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return f.N(f.Ced, 9) + f.N(f.NN, 14) + CalcularDigitoNossoNumero(ATitulo) + "8";
}

void TcbBanco479::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = f.Ag + "/" + f.Ced;
    ANossoNumero = B(f.NN, 14) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = L(f.Cart, 3);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
