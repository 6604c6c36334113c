/*
 * Builds Banco do Brasil's check digit, free field and printed slip texts from a title. The
 * agreement's length sets the width of the nosso número, and Largura makes that choice for all
 * three, so they agree. The constructor declares collection files unavailable.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco001::TcbBanco001() : TcbBancoBase("001", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco001::GetNomeBanco() const { return "Banco do Brasil SA"; }

namespace {
// The nosso número has 17 digits under a 7-character agreement, 11 under any other.
int Largura(const Campos& f) { return TamanhoTexto(f.Conv) == 7 ? 17 : 11; }

// Both layouts fill the 25 digits a 44-digit bar code leaves free: 6 + 17 + 2, without branch or
// assignor, or 11 + 4 + 8 + 2.
void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    if (Largura(f) == 17) {
        c << "000000" << f.N(f.NN, 17) << N(f.Cart, 2);
        return;
    }
    const Campo cedente = f.N(f.Ced, 8);
    const Campo agencia = f.N(f.Ag, 4);
    const Campo numero = f.N(f.NN, 11);
    c << numero << agencia << cedente << N(f.Cart, 2);
}
}  // namespace

// For 00000000123 the sum is 3*2 + 2*3 + 1*4 = 16, remainder 5, digit 6. Remainders 0 and 1 give
// "0".
std::string TcbBanco001::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return Modulo11(N(f.NN, Largura(f)), 9);
}

std::string TcbBanco001::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

// Shares CampoLivre with the text form, so both give the same digits; `destino` needs room for 25.
std::size_t TcbBanco001::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco001::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "-" + f.DAg + "/" + N(f.Ced, 8) + "-" + f.DCed;
    ANossoNumero = N(f.NN, Largura(f));
    if (ATitulo.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1) ANossoNumero += "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 2);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
