#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco453::TcbBanco453() : TcbBancoBase("453", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco453::GetNomeBanco() const { return "BANCO RURAL"; }

std::string TcbBanco453::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    const auto& conta = ATitulo.Cedente.ContaBancaria;
    const std::string r = N(f.Ag, 4) + N(conta.TipoContrato, 2) + N(conta.NumeroContrato, 7) +
                          N(conta.DigitoContrato, 1) + N(f.NN, 7);
    const int s = std::stoi(Modulo10Pesos1973(r));
    return std::to_string(s == 0 ? 0 : 10 - s);
}

std::string TcbBanco453::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    const auto& conta = ATitulo.Cedente.ContaBancaria;
    // The agency enters with 3 digits here, with 4 in the check digit.
    return "0" + N(f.Ag, 3) + N(conta.TipoContrato, 2) + N(conta.NumeroContrato, 7) + N(conta.DigitoContrato, 1) +
           f.N(f.NN, 7) + N(CalcularDigitoNossoNumero(ATitulo), 1) + "000";
}

void TcbBanco453::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente =
        N(f.Ag, 4) + " " + N(ATitulo.Cedente.ContaBancaria.TipoConta, 2) + "." + N(f.Cc, 7) + "-" + f.DCc;
    ANossoNumero = N(f.NN, 7) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = "CV";
    AEspecieDocumento = "DM";
    AUsoBanco = N(f.Uso, 10);
}

}  // namespace korva::billing
