#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco748::TcbBanco748() : TcbBancoBase("748", TcbArquivos::Nenhum) {}

std::string TcbBanco748::GetNomeBanco() const { return "SICREDI"; }

namespace {
// Agency, post and assignor; an assignor code of zeros gives way to the account number.
std::string Cooperativa(const Campos& f) {
    std::string cedente = f.N(f.Ced, 5);
    if (cedente == "00000") cedente = f.N(f.Cc, 5);
    return f.N(f.Ag, 4) + N(f.Posto, 2) + cedente;
}
}  // namespace

std::string TcbBanco748::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return Modulo11(Cooperativa(f) + N(f.NN, 8), 9);
}

std::string TcbBanco748::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    const char* tipo = ATitulo.CobrancaRegistrada == 1 ? "1" : "3";
    const std::string campo =
        tipo + N(f.Cart, 1) + f.N(f.NN, 8) + CalcularDigitoNossoNumero(ATitulo) + Cooperativa(f) + "10";
    return campo + Modulo11(campo, 9);
}

void TcbBanco748::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "." + f.Posto + "." + N(f.Ced, 5);
    ANossoNumero = N(PrimeirosCaracteres(f.NN, 2), 2) + "/" + N(Trecho(f.NN, 2, 6), 6) + "-" +
                   CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
    if (!T(f.Uso).empty()) AUsoBanco = N(f.Uso, 7);
}

}  // namespace korva::billing
