/*
 * Supplies bank 224's slip texts and leaves the check digit and the free field to the convenio
 * helpers. Bank 246 calls the same helpers, so a change to them reaches both banks. What belongs
 * to this bank is its name and the way the slip is laid out.
 */
#include "korva/billing/regras.h"

#include "convenio.h"

namespace korva::billing {

using namespace notacao;

TcbBanco224::TcbBanco224() : TcbBancoBase("224", TcbArquivos::Nenhum) {}

std::string TcbBanco224::GetNomeBanco() const { return "BANCO FIBRA"; }

std::string TcbBanco224::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, convenio::Digito(Campos(ATitulo)));
}

std::string TcbBanco224::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { convenio::CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco224::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { convenio::CampoLivre(ATitulo, c); });
}

void TcbBanco224::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    // Taken from the fields already read; it is the digit CalcularDigitoNossoNumero returns.
    const std::string dv(1, convenio::Digito(f));
    // The cedente's digit follows its 9 positions directly, with no dash between them.
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Ced, 9) + f.DCed;
    ANossoNumero = N(f.Ag, 4) + "/" + N(f.Cart, 3) + "/" + N(f.NN, 10) + "-" + dv;
    AUsoBanco = f.Uso;
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
}

}  // namespace korva::billing
