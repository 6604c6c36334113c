/*
 * Builds the boleto data of bank 604 on top of the shared `convenio` rules. Check digit and free
 * field both come from there, so a change in those rules reaches this bank too; the printed
 * formats are set here.
 */
#include "korva/billing/regras.h"

#include "convenio.h"

namespace korva::billing {

using namespace notacao;

TcbBanco604::TcbBanco604() : TcbBancoBase("604", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco604::GetNomeBanco() const { return "BANCO INDUSTRIAL DO BRASIL"; }

std::string TcbBanco604::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, convenio::Digito(Campos(ATitulo)));
}

std::string TcbBanco604::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { convenio::CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco604::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { convenio::CampoLivre(ATitulo, c); });
}

void TcbBanco604::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    // Asks the shared rule directly, reusing the fields already taken from the title;
    // `CalcularDigitoNossoNumero` would build them again for the same digit.
    const std::string dv(1, convenio::Digito(f));
    AAgenciaCodigoCedente = N(f.Ag, 4) + N(f.DAg, 1) + "/" + N(f.Ced, 8) + N(f.DCed, 1);
    // The printed number is prefixed by agency and portfolio.
    ANossoNumero = N(f.Ag, 4) + N(f.DAg, 1) + "/" + N(f.Cart, 3) + "/" + N(f.NN, 10) + "-" + dv;
    AUsoBanco = T(f.Uso);
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
}

}  // namespace korva::billing
