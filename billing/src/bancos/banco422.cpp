#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco422::TcbBanco422() : TcbBancoBase("422", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco422::GetNomeBanco() const { return "Banco Safra"; }

std::string TcbBanco422::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return Modulo11ZeroUm(N(ATitulo.NossoNumero, 8), 9, false);
}

std::string TcbBanco422::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    ExigirDigito(ATitulo, f.DCed, "o dígito do código do cedente", "422");
    return "7" + f.N(f.Ag, 5) + f.N(f.Cc, 8) + N(f.DCed, 1) + f.N(f.NN, 8) + N(CalcularDigitoNossoNumero(ATitulo), 1) + "2";
}

void TcbBanco422::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 5) + "/" + N(f.Ced, 8) + "-" + N(f.DCed, 1);
    ANossoNumero = N(f.NN, 8) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 2);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
