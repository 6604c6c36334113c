/*
 * Builds the boleto data of bank 707 on top of the shared `convenio` rules. Check digit and free
 * field are computed there, so a change in those rules reaches this bank too; only the printed
 * formats are decided here.
 */
#include "korva/billing/regras.h"

#include "convenio.h"

namespace korva::billing {

using namespace notacao;

TcbBanco707::TcbBanco707() : TcbBancoBase("707", TcbArquivos::Nenhum) {}

std::string TcbBanco707::GetNomeBanco() const { return "DAYCOVAL"; }

std::string TcbBanco707::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, convenio::Digito(Campos(ATitulo)));
}

std::string TcbBanco707::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    // The string form and the buffer form below run the same shared builder, so they yield the
    // same characters.
    return CampoLivreTexto([&](Composto& c) { convenio::CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco707::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { convenio::CampoLivre(ATitulo, c); });
}

void TcbBanco707::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    // Taken straight from the shared rule, because the fields of the title are already at hand.
    const std::string dv(1, convenio::Digito(f));
    AAgenciaCodigoCedente = N(f.Ag, 4) + "-" + f.DAg + "/" + N(f.Ced, 7) + "-" + f.DCed;
    ANossoNumero = N(f.Ag, 4) + f.DAg + "/" + N(f.Cart, 3) + "/" + N(f.NN, 10) + "-" + dv;
    AUsoBanco = f.Uso;
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
}

}  // namespace korva::billing
