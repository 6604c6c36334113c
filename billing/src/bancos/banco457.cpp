/*
 * Builds the boleto data of bank 457: the check digit over portfolio and number together, the bar
 * code's free field and the printed texts, each computed directly from the title.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco457::TcbBanco457() : TcbBancoBase("457", TcbArquivos::Nenhum) {}

std::string TcbBanco457::GetNomeBanco() const { return "UY3"; }

std::string TcbBanco457::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return DigitoOuP(RestoModulo11(N(f.Cart, 2) + N(f.NN, 11), 7));
}

std::string TcbBanco457::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    // The widths 4 + 2 + 11 + 7 and the closing zero make 25 positions; the check digit is not
    // among them.
    return f.N(f.Ag, 4) + N(f.Cart, 2) + f.N(f.NN, 11) + f.N(f.Cc, 7) + "0";
}

void TcbBanco457::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    // Seven is a minimum width: a code of 5 characters is printed at width 7, one of 9 at width 9,
    // so a long code keeps its full length.
    const int w = std::max<int>(7, static_cast<int>(TamanhoTexto(f.Ced)));
    AAgenciaCodigoCedente = N(f.Ag, 4) + "-" + f.DAg + "/" + N(f.Ced, w) + "-" + f.DCed;
    ANossoNumero = N(f.Cart, 2) + "/" + N(f.NN, 11) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 2);
    AEspecieDocumento = "DM";
    AUsoBanco = f.Uso;
}

}  // namespace korva::billing
