/*
 * Builds the boleto data of bank 479: the number's check digit, the bar code's free field and the
 * printed texts. The string and buffer forms of the free field go through one local builder, which
 * asks the same digit function as the printed number, so bar code and printed text carry the same
 * digit.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco479::TcbBanco479() : TcbBancoBase("479", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco479::GetNomeBanco() const { return "Bank Boston"; }

namespace {
char Digito(const TcbTitulo& t) { return AlgarismoModulo11(CampoLocal(N(t.NossoNumero, 8)), 9); }

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    const char dv = Digito(t);
    const Campo numero = f.N(f.NN, 14);
    const Campo cedente = f.N(f.Ced, 9);
    // The widths 9 + 14 + 1 + 1 make the 25 positions of the free field.
    c << cedente << numero << dv << '8';
}
}  // namespace

std::string TcbBanco479::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, Digito(ATitulo));
}

std::string TcbBanco479::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco479::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    // `destino` is the caller's buffer and needs room for those 25 characters.
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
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
