/*
 * Supplies bank 329's check digit, free field and slip texts. The digit covers portfolio and
 * number; the barcode carries both of these but not the digit, which appears on the slip. The
 * method that writes to a buffer and the one that returns text share one builder.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco329::TcbBanco329() : TcbBancoBase("329", TcbArquivos::Nenhum) {}

std::string TcbBanco329::GetNomeBanco() const { return "QI SCD"; }

namespace {
void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    const Campo conta = f.N(f.Cc, 7);
    const Campo numero = f.N(f.NN, 11);
    const Campo agencia = f.N(f.Ag, 4);
    // 4 + 2 + 11 + 7 + 1 = 25, the last position being a fixed zero.
    c << agencia << N(f.Cart, 2) << numero << conta << '0';
}
}  // namespace

std::string TcbBanco329::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    Composto digitos;
    digitos << N(f.Cart, 2) << N(f.NN, 11);
    return DigitoOuP(RestoModulo11(digitos, 7));
}

std::string TcbBanco329::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco329::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco329::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    // Seven positions at least, more if the code is longer: 5 characters give 7, 9 give 9.
    const int w = std::max<int>(7, static_cast<int>(TamanhoTexto(f.Ced)));
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Ced, w) + "-" + f.DCed;
    ANossoNumero = N(PrimeirosCaracteres(f.NN, 11), 11) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
    // With an empty field AUsoBanco keeps what the caller passed in.
    if (!T(f.Uso).empty()) AUsoBanco = N(f.Uso, 7);
}

}  // namespace korva::billing
