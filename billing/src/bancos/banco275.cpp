/*
 * Supplies bank 275's modulo 10 check digit, free field and slip texts. The digit covers number,
 * agency and account together, so the same number under another account can get another digit. It
 * goes on the slip, while the barcode carries the account's own digit instead.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco275::TcbBanco275() : TcbBancoBase("275", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco275::GetNomeBanco() const { return "Banco Real S.A."; }

namespace {
void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    ExigirDigito(t, f.DCc, "o dígito da conta", "275");
    const Campo numero = f.N(f.NN, 13);
    const Campo conta = f.N(f.Cc, 7);
    const Campo agencia = f.N(f.Ag, 4);
    // The widths give 4 + 7 + 1 + 13 = 25 positions.
    c << agencia << conta << N(f.DCc, 1) << numero;
}
}  // namespace

std::string TcbBanco275::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    Composto digitos;
    // The number takes 15 positions here and on the slip but 13 in the free field; 15 + 4 + 7
    // gives 26 digits to sum.
    digitos << N(f.NN, 15) << N(f.Ag, 4) << N(f.Cc, 7);
    return std::string(1, AlgarismoModulo10(digitos));
}

std::string TcbBanco275::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco275::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco275::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Cc, 7) + "-" + f.DCc;
    ANossoNumero = N(f.NN, 15) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 1);
    // Cleared so that no text the caller passed in remains.
    AEspecieDocumento.clear();
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
