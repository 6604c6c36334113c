/*
 * Supplies bank 246's slip texts on top of the convenio helpers, which give the check digit and
 * build the free field. The slip asks the helper for the digit directly, with the fields it has
 * already read, and so prints the digit CalcularDigitoNossoNumero returns. A change to the helpers
 * also reaches bank 224.
 */
#include "korva/billing/regras.h"

#include "convenio.h"

namespace korva::billing {

using namespace notacao;

TcbBanco246::TcbBanco246() : TcbBancoBase("246", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco246::GetNomeBanco() const { return "ABC do Brasil"; }

std::string TcbBanco246::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, convenio::Digito(Campos(ATitulo)));
}

std::string TcbBanco246::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { convenio::CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco246::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { convenio::CampoLivre(ATitulo, c); });
}

void TcbBanco246::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    const std::string dv(1, convenio::Digito(f));
    AAgenciaCodigoCedente = N(f.Ag, 5) + "/" + N(f.Ced, 8) + f.DCed;
    // Here the agency is 4 positions followed by its digit, while the line above asks for 5
    // positions and leaves the digit out.
    ANossoNumero = N(f.Ag, 4) + N(f.DAg, 1) + "/" + N(f.Cart, 3) + "/" + N(f.NN, 10) + "-" + dv;
    AUsoBanco = T(f.Uso);
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
}

}  // namespace korva::billing
