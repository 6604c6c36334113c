/*
 * Supplies bank 033's check digit, free field and slip texts around a nosso número that has a
 * 7-digit and a 12-digit form. The digit, the barcode and the slip take the number from one
 * helper, so they switch form together. A change to the length test therefore moves all three.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco033::TcbBanco033() : TcbBancoBase("033", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco033::GetNomeBanco() const { return "Santander"; }

namespace {
// A nosso número of more than 7 characters takes the 12-digit form.
bool Longo(const Campos& f) { return TamanhoTexto(f.NN) > 7; }
Campo Numero(const Campos& f) { return Longo(f) ? f.N(f.NN, 12) : f.N(f.NN, 7); }
char Digito(const Campos& f) { return AlgarismoModulo11(CampoLocal(Numero(f)), 9); }

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    const CampoLocal numero(Numero(f));
    const char dv = AlgarismoModulo11(numero, 9);
    const Campo cedente = f.N(f.Ced, 7);
    c << '9' << cedente;
    // Five zeros fill the gap of the short number: 1 + 7 + 5 + 7 + 1 + 1 + 3 = 25, against 1 + 7 +
    // 12 + 1 + 1 + 3 = 25 in the long form.
    if (!Longo(f)) c << "00000";
    c << numero << dv << '0' << N(f.Cart, 3);
}
}  // namespace

std::string TcbBanco033::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, Digito(Campos(ATitulo)));
}

std::string TcbBanco033::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco033::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco033::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    // A cedente code longer than 7 characters is printed in 9 positions, while the free field asks
    // for 7 in either case.
    AAgenciaCodigoCedente = TamanhoTexto(f.Ced) > 7 ? N(f.Ag, 4) + "/" + N(f.Ced, 9) : N(f.Ag, 4) + "/" + N(f.Ced, 7);
    ANossoNumero = Numero(f) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
