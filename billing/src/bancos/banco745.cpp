#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco745::TcbBanco745() : TcbBancoBase("745", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco745::GetNomeBanco() const { return "CITIBANK"; }

std::string TcbBanco745::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return Modulo11Peso9(N(ATitulo.NossoNumero, 11));
}

std::string TcbBanco745::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return "3" + N(f.Cart, 3) + f.N(f.Conv, 9) + f.N(f.NN, 11) + CalcularDigitoNossoNumero(ATitulo);
}

void TcbBanco745::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Conv, 9);
    ANossoNumero = N(f.NN, 10) + "-" + CalcularDigitoNossoNumero(ATitulo);
    if (ATitulo.EspecieDocumento == TEspecieDocumento::edDuplicataMercantil) AEspecieDocumento = "DM";
    else if (ATitulo.EspecieDocumento == TEspecieDocumento::edDuplicataMercantialIndicacao) AEspecieDocumento = "DMI";
    (void)ACarteira;  // the bank prints the caller's portfolio
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
