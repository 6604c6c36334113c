#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco356::TcbBanco356() : TcbBancoBase("356", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco356::GetNomeBanco() const { return "Banco Real ABN AMRO"; }

std::string TcbBanco356::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return Modulo10(N(f.NN, 15) + N(f.Ag, 4) + N(f.Cc, 7));
}

std::string TcbBanco356::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return f.N(f.Ag, 4) + f.N(f.Cc, 7) + Modulo10(f.N(f.NN, 13) + f.N(f.Ag, 4) + f.N(f.Cc, 7)) + f.N(f.NN, 13);
}

void TcbBanco356::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Cc, 7) + "-" + Modulo10(N(f.NN, 7) + N(f.Ag, 4) + N(f.Cc, 7));
    ANossoNumero = N(f.NN, 7);
    ACarteira = N(f.Cart, 2);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
