#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco329::TcbBanco329() : TcbBancoBase("329", TcbArquivos::Nenhum) {}

std::string TcbBanco329::GetNomeBanco() const { return "QI SCD"; }

std::string TcbBanco329::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return DigitoOuP(RestoModulo11(N(f.Cart, 2) + N(f.NN, 11), 7));
}

std::string TcbBanco329::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return f.N(f.Ag, 4) + N(f.Cart, 2) + f.N(f.NN, 11) + f.N(f.Cc, 7) + "0";
}

void TcbBanco329::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    const int w = std::max<int>(7, static_cast<int>(TamanhoTexto(f.Ced)));
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Ced, w) + "-" + f.DCed;
    ANossoNumero = N(PrimeirosCaracteres(f.NN, 11), 11) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
    if (!T(f.Uso).empty()) AUsoBanco = N(f.Uso, 7);
}

}  // namespace korva::billing
