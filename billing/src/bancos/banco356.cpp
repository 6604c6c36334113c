/*
 * Supplies bank 356's slip texts, free field and check digit. Three places take a modulo 10 digit
 * over number, agency and account in that order, differing in the width given to the number. Each
 * works it out for itself, so a change to the rule has to be made in all three.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco356::TcbBanco356() : TcbBancoBase("356", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco356::GetNomeBanco() const { return "Banco Real ABN AMRO"; }

namespace {
void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    const Campo numero = f.N(f.NN, 13);
    const Campo conta = f.N(f.Cc, 7);
    const Campo agencia = f.N(f.Ag, 4);
    Composto digitos;
    digitos << numero << agencia << conta;
    const char dv = AlgarismoModulo10(digitos);
    // dv was taken with the number first but goes between account and number: 4 + 7 + 1 + 13 = 25.
    c << agencia << conta << dv << numero;
}
}  // namespace

std::string TcbBanco356::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    Composto digitos;
    // The number has 15 positions here, against 13 in the free field and 7 on the slip.
    digitos << N(f.NN, 15) << N(f.Ag, 4) << N(f.Cc, 7);
    return std::string(1, AlgarismoModulo10(digitos));
}

std::string TcbBanco356::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco356::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco356::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    // The digit after the account covers the number too: 7 + 4 + 7 gives 18 digits.
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Cc, 7) + "-" + Modulo10(N(f.NN, 7) + N(f.Ag, 4) + N(f.Cc, 7));
    ANossoNumero = N(f.NN, 7);
    ACarteira = N(f.Cart, 2);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
