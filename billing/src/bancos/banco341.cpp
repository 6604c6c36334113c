#include "korva/billing/regras.h"

#include "../notacao.h"
#include "itau400.h"

namespace korva::billing {

using namespace notacao;

TcbBanco341::TcbBanco341() : TcbBancoBase("341", TcbArquivos::CNAB) {}

std::string TcbBanco341::GetNomeBanco() const { return "Banco Itaú S.A."; }

namespace {
std::string Chave(const Campos& f) { return N(f.Ag, 4) + N(f.Cc, 5) + N(f.Cart, 3) + N(f.NN, 8); }
}  // namespace

std::string TcbBanco341::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return Modulo10(Chave(Campos(ATitulo)));
}

std::string TcbBanco341::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return N(f.Cart, 3) + f.N(f.NN, 8) + Modulo10(Chave(f)) + f.N(f.Ag, 4) + f.N(f.Cc, 5) +
           Modulo10(f.N(f.Ag, 4) + f.N(f.Cc, 5)) + "000";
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

bool TcbBanco341::LerRetorno(TcbCobranca& ACobranca, const std::vector<std::string>& Retorno) const {
    return itau400::LerRetorno(*this, ACobranca, Retorno);
}

}  // namespace korva::billing
