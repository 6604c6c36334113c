#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco004::TcbBanco004() : TcbBancoBase("004", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco004::GetNomeBanco() const { return "BANCO DO NORDESTE"; }

std::string TcbBanco004::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return Modulo11(N(ATitulo.NossoNumero, 7), 9);
}

std::string TcbBanco004::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    ExigirDigito(ATitulo, f.DCc, "o dígito da conta", "004");
    return f.N(f.Ag, 4) + f.N(f.Cc, 7) + N(f.DCc, 1) + f.N(f.NN, 7) + N(CalcularDigitoNossoNumero(ATitulo), 1) +
           N(f.Cart, 2) + "000";
}

void TcbBanco004::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "-" + f.DAg + "/" + N(f.Ced, 7) + "-" + f.DCed;
    ANossoNumero = N(f.NN, 7) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 2);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
