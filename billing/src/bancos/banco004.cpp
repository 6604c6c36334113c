/*
 * Supplies bank 004's part of a slip: the nosso número check digit, the barcode free field and the
 * printed texts. Both free-field methods run one shared builder, which either returns the text or
 * fills the caller's buffer, so the layout has one place to change. The check digit in the barcode
 * and the one on the slip come from the same helper.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco004::TcbBanco004() : TcbBancoBase("004", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco004::GetNomeBanco() const { return "BANCO DO NORDESTE"; }

namespace {
char Digito(const TcbTitulo& t) { return AlgarismoModulo11(CampoLocal(N(t.NossoNumero, 7)), 9); }

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    ExigirDigito(t, f.DCc, "o dígito da conta", "004");
    const char dv = Digito(t);
    const Campo numero = f.N(f.NN, 7);
    const Campo conta = f.N(f.Cc, 7);
    const Campo agencia = f.N(f.Ag, 4);
    // The widths asked for add up to the barcode's 25 free positions: 4 + 7 + 1 + 7 + 1 + 2 + 3,
    // the last being fixed zeros.
    c << agencia << conta << N(f.DCc, 1) << numero << dv << N(f.Cart, 2) << "000";
}
}  // namespace

std::string TcbBanco004::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, Digito(ATitulo));
}

std::string TcbBanco004::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco004::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco004::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "-" + f.DAg + "/" + N(f.Ced, 7) + "-" + f.DCed;
    ANossoNumero = N(f.NN, 7) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 2);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
