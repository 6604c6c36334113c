#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco033::TcbBanco033() : TcbBancoBase("033", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco033::GetNomeBanco() const { return "Santander"; }

namespace {
// A nosso número of more than 7 characters takes the 12-digit form.
bool Longo(const Campos& f) { return TamanhoTexto(f.NN) > 7; }
std::string Numero(const Campos& f) { return Longo(f) ? f.N(f.NN, 12) : f.N(f.NN, 7); }
}  // namespace

std::string TcbBanco033::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return Modulo11(Numero(Campos(ATitulo)), 9);
}

std::string TcbBanco033::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    const std::string s = Numero(f);
    const std::string dv = CalcularDigitoNossoNumero(ATitulo);
    if (Longo(f)) return "9" + f.N(f.Ced, 7) + s + dv + "0" + N(f.Cart, 3);
    return "9" + f.N(f.Ced, 7) + "00000" + s + dv + "0" + N(f.Cart, 3);
}

void TcbBanco033::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = TamanhoTexto(f.Ced) > 7 ? N(f.Ag, 4) + "/" + N(f.Ced, 9) : N(f.Ag, 4) + "/" + N(f.Ced, 7);
    ANossoNumero = Numero(f) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
