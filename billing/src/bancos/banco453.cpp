/*
 * Builds the boleto data of bank 453: the number's check digit, the bar code's free field and the
 * printed texts. The digit covers the contract data of the payee's account as well as the title's
 * number, so a change in the contract changes the digit of each title. The string and buffer forms
 * of the free field share one local builder.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco453::TcbBanco453() : TcbBancoBase("453", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco453::GetNomeBanco() const { return "BANCO RURAL"; }

namespace {
char Digito(const TcbTitulo& t) {
    const Campos f(t);
    const auto& conta = t.Cedente.ContaBancaria;
    Composto r;
    r << N(f.Ag, 4) << N(conta.TipoContrato, 2) << N(conta.NumeroContrato, 7) << N(conta.DigitoContrato, 1)
      << N(f.NN, 7);
    // The modulo 10 result comes back as text; its first character is turned into a number for the
    // complement below.
    const int s = Modulo10Pesos1973(r)[0] - '0';  // one digit
    // The complement to 10: a result of 3 gives the digit 7. Zero stays zero, since 10 - 0 would
    // not fit in one digit.
    return Algarismo(s == 0 ? 0 : 10 - s);
}

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    const auto& conta = t.Cedente.ContaBancaria;
    const char dv = Digito(t);
    const Campo numero = f.N(f.NN, 7);
    // The agency enters with 3 digits here, with 4 in the check digit.
    c << '0' << N(f.Ag, 3) << N(conta.TipoContrato, 2) << N(conta.NumeroContrato, 7) << N(conta.DigitoContrato, 1)
      << numero << dv << "000";
}
}  // namespace

std::string TcbBanco453::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, Digito(ATitulo));
}

std::string TcbBanco453::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco453::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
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
