/*
 * Builds the boleto data of bank 745: the number's check digit, the bar code's free field and the
 * printed texts. The string and buffer forms of the free field share one local builder. The payee
 * is identified by its agreement code, in the free field as well as in print.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco745::TcbBanco745() : TcbBancoBase("745", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco745::GetNomeBanco() const { return "CITIBANK"; }

namespace {
char Digito(const TcbTitulo& t) { return AlgarismoModulo11(CampoLocal(N(t.NossoNumero, 11)), 9); }

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    const char dv = Digito(t);
    const Campo numero = f.N(f.NN, 11);
    const Campo convenio = f.N(f.Conv, 9);
    // The widths 1 + 3 + 9 + 11 + 1 make the 25 positions of the free field.
    c << '3' << N(f.Cart, 3) << convenio << numero << dv;
}
}  // namespace

std::string TcbBanco745::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, Digito(ATitulo));
}

std::string TcbBanco745::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco745::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco745::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Conv, 9);
    ANossoNumero = N(f.NN, 10) + "-" + CalcularDigitoNossoNumero(ATitulo);
    // Just these two kinds of document set the text. With another kind `AEspecieDocumento` keeps
    // what the caller put there, so the caller should give it a value first.
    if (ATitulo.EspecieDocumento == TEspecieDocumento::edDuplicataMercantil) AEspecieDocumento = "DM";
    else if (ATitulo.EspecieDocumento == TEspecieDocumento::edDuplicataMercantialIndicacao) AEspecieDocumento = "DMI";
    (void)ACarteira;  // the bank prints the caller's portfolio
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
