/*
 * Builds the boleto data of bank 422: the check digit of the title's number, the bar code's free
 * field and the printed texts. A single local builder composes the free field for both the string
 * form and the buffer form, so the two cannot drift apart. The digit that goes into the free field
 * comes from the same function as the printed one.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco422::TcbBanco422() : TcbBancoBase("422", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco422::GetNomeBanco() const { return "Banco Safra"; }

namespace {
char Digito(const TcbTitulo& t) { return AlgarismoModulo11ZeroUm(CampoLocal(N(t.NossoNumero, 8)), 9); }

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    // Runs before anything is appended to `c`, because this digit takes a column of its own in the
    // free field.
    ExigirDigito(t, f.DCed, "o dígito do código do cedente", "422");
    const char dv = Digito(t);
    const Campo numero = f.N(f.NN, 8);
    const Campo conta = f.N(f.Cc, 8);
    const Campo agencia = f.N(f.Ag, 5);
    // The widths 1 + 5 + 8 + 1 + 8 + 1 + 1 fill the 25 positions of a boleto's free field.
    c << '7' << agencia << conta << N(f.DCed, 1) << numero << dv << '2';
}
}  // namespace

std::string TcbBanco422::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, Digito(ATitulo));
}

std::string TcbBanco422::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco422::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco422::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 5) + "/" + N(f.Ced, 8) + "-" + N(f.DCed, 1);
    ANossoNumero = N(f.NN, 8) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 2);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
