/*
 * Builds the boleto data of bank 653 and hands its collection files to the shared `itau400` code.
 * The number's check digit is offered to callers but enters neither the free field nor the printed
 * number. The string and buffer forms of the free field share one local builder.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"
#include "itau400.h"

namespace korva::billing {

using namespace notacao;

TcbBanco653::TcbBanco653() : TcbBancoBase("653", TcbArquivos::CNAB) {}

std::string TcbBanco653::GetNomeBanco() const { return "Banco Indusval S. A. - Voiter"; }

std::string TcbBanco653::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return Modulo10(N(ATitulo.NossoNumero, 8));
}

namespace {
void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    const Campo empresa = f.N(t.Cedente.CodigoEmpresaBanco, 8);
    const Campo numero = f.N(f.NN, 8);
    // The widths 5 + 8 + 8 + 4 make 25 positions. The company code given by the bank identifies
    // the payee here, not the account.
    c << "30000" << numero << empresa << "0000";
}
}  // namespace

std::string TcbBanco653::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco653::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco653::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Ced, 9) + "-" + f.DCed;
    ANossoNumero = N(f.NN, 8);
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

std::unique_ptr<TcbEscritorRemessa> TcbBanco653::EscritorRemessa(const TcbCobranca& ACobranca) const {
    // Passes this bank along, so the shared writer can ask it for whatever differs per bank.
    return itau400::EscritorRemessa(*this, ACobranca);
}

bool TcbBanco653::LerRetorno(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const {
    return itau400::LerRetorno(*this, ACobranca, Retorno);
}

}  // namespace korva::billing
