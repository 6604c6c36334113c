/*
 * Builds the boleto data of bank 748, whose free field holds two check digits: one over
 * cooperative data and number, and a closing one over the rest of the field. The cooperative's
 * digits are composed once and serve both as input of the first digit and as part of the field.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco748::TcbBanco748() : TcbBancoBase("748", TcbArquivos::Nenhum) {}

std::string TcbBanco748::GetNomeBanco() const { return "SICREDI"; }

namespace {
// Agency, post and assignor; an assignor code of zeros gives way to the account number.
void Cooperativa(const Campos& f, Composto& c) {
    // Formatted to 5 digits before the comparison, so a code stored as a single 0 can match the
    // five zeros too.
    const CampoLocal cedente(f.N(f.Ced, 5));
    if (std::string_view(cedente) == "00000") {
        const Campo conta = f.N(f.Cc, 5);
        const Campo agencia = f.N(f.Ag, 4);
        c << agencia << N(f.Posto, 2) << conta;
        return;
    }
    const Campo agencia = f.N(f.Ag, 4);
    c << agencia << N(f.Posto, 2) << std::string_view(cedente);
}

// The digit over the cooperative's digits (in `digitos`) and the number, appended to them.
char Digito(const Campos& f, Composto& digitos) {
    digitos << N(f.NN, 8);
    return AlgarismoModulo11(digitos, 9);
}

char Digito(const Campos& f) {
    Composto digitos;
    Cooperativa(f, digitos);
    return Digito(f, digitos);
}

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    Composto digitos;
    Cooperativa(f, digitos);
    // The length must be taken before `Digito`, which appends the 8 digits of the number to the
    // same buffer: 11 characters before, 19 after.
    const std::size_t cooperativa = digitos.size();
    const char dv = Digito(f, digitos);
    const Campo numero = f.N(f.NN, 8);
    c << (t.CobrancaRegistrada == 1 ? '1' : '3') << N(f.Cart, 1) << numero << dv
      << std::string_view(digitos).substr(0, cooperativa) << "10";
    // The closing digit covers all that `c` holds, 1 + 1 + 8 + 1 + 11 + 2 = 24 characters, and
    // becomes the 25th. It has to come last.
    c << AlgarismoModulo11(c, 9);
}
}  // namespace

std::string TcbBanco748::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, Digito(Campos(ATitulo)));
}

std::string TcbBanco748::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco748::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco748::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "." + f.Posto + "." + N(f.Ced, 5);
    ANossoNumero = N(PrimeirosCaracteres(f.NN, 2), 2) + "/" + N(Trecho(f.NN, 2, 6), 6) + "-" +
                   CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 3);
    AEspecieDocumento = "DM";
    // With nothing to print the caller's text stays as it was.
    if (!T(f.Uso).empty()) AUsoBanco = N(f.Uso, 7);
}

}  // namespace korva::billing
