/*
 * Supplies bank 341's check digits, free field and slip texts, and passes the collection files on
 * to itau400. Two modulo 10 digits are involved: one over agency and account, and one over those
 * plus portfolio and number. The free field grows a single buffer to get both, so the shorter
 * digit must be taken first.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"
#include "itau400.h"

namespace korva::billing {

using namespace notacao;

TcbBanco341::TcbBanco341() : TcbBancoBase("341", TcbArquivos::CNAB) {}

std::string TcbBanco341::GetNomeBanco() const { return "Banco Itaú S.A."; }

namespace {
// The digit over agency, account, portfolio and number; `chave` holds the agency and account.
char Digito(const Campos& f, Composto& chave) {
    // Extends the caller's buffer from 9 digits to 4 + 5 + 3 + 8 = 20, so it can be used once per
    // buffer.
    chave << N(f.Cart, 3) << N(f.NN, 8);
    return AlgarismoModulo10(chave);
}

char Digito(const Campos& f) {
    Composto chave;
    chave << N(f.Ag, 4) << N(f.Cc, 5);
    return Digito(f, chave);
}

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    const Campo conta = f.N(f.Cc, 5);
    const Campo agencia = f.N(f.Ag, 4);
    Composto chave;
    chave << agencia << conta;
    // Taken while chave still holds just the 9 digits; the next call appends to it.
    const char dac = AlgarismoModulo10(chave);
    const char dv = Digito(f, chave);
    const Campo numero = f.N(f.NN, 8);
    // The first 9 characters of chave are agency and account again. 3 + 8 + 1 + 9 + 1 + 3 = 25.
    c << N(f.Cart, 3) << numero << dv << std::string_view(chave).substr(0, 9) << dac << "000";
}
}  // namespace

std::string TcbBanco341::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, Digito(Campos(ATitulo)));
}

std::string TcbBanco341::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco341::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco341::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Ced, 5) + "-" + f.DCed;
    ANossoNumero = N(f.Cart, 3) + "/" + N(f.NN, 8) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

std::unique_ptr<TcbEscritorRemessa> TcbBanco341::EscritorRemessa(const TcbCobranca& ACobranca) const {
    return itau400::EscritorRemessa(*this, ACobranca);
}

// The result is whatever itau400 reports, passed back unchanged.
bool TcbBanco341::LerRetorno(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const {
    return itau400::LerRetorno(*this, ACobranca, Retorno);
}

}  // namespace korva::billing
