/*
 * Supplies bank 347's slip texts, free field and nosso número digit. There are two separate check
 * digits: a modulo 10 one over number, agency and cedente, used in the barcode and on the slip,
 * and a modulo 11 one over portfolio and number, returned to callers of CalcularDigitoNossoNumero.
 * Neither stands in for the other.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco347::TcbBanco347() : TcbBancoBase("347", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco347::GetNomeBanco() const { return "SUDAMERIS"; }

namespace {
char AlgarismoCedente(const Campos& f) {
    Composto digitos;
    // 13 + 4 + 7 = 24 digits, the number first, although the barcode puts it last.
    digitos << N(f.NN, 13) << N(f.Ag, 4) << N(f.Ced, 7);
    return AlgarismoModulo10(digitos);
}
std::string DigitoCedente(const Campos& f) { return std::string(1, AlgarismoCedente(f)); }

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    const Campo numero = f.N(f.NN, 13);
    const char dv = AlgarismoCedente(f);
    const Campo cedente = f.N(f.Ced, 7);
    const Campo agencia = f.N(f.Ag, 4);
    // The same 24 digits with dv before the number: 4 + 7 + 1 + 13 = 25.
    c << agencia << cedente << dv << numero;
}
}  // namespace

std::string TcbBanco347::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    Composto digitos;
    // The number enters in 6 positions here, not the 13 of the barcode and the slip, and neither
    // of those shows this digit.
    digitos << N(f.Cart, 2) << N(f.NN, 6);
    return std::string(1, AlgarismoModulo11(digitos, 9));
}

std::string TcbBanco347::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco347::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco347::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "." + N(f.Ced, 7) + "." + DigitoCedente(f);
    ANossoNumero = N(f.NN, 13);
    ACarteira = L(f.Cart, 2);
    // A kind without a case clears the text, so nothing the caller passed in is left to print.
    switch (ATitulo.EspecieDocumento) {
        case TEspecieDocumento::edDuplicataMercantil:
        case TEspecieDocumento::edDuplicataMercantialIndicacao: AEspecieDocumento = "01"; break;
        case TEspecieDocumento::edDuplicataServico:
        case TEspecieDocumento::edDuplicataServicoIndicacao: AEspecieDocumento = "08"; break;
        case TEspecieDocumento::edNotaSeguro: AEspecieDocumento = "03"; break;
        case TEspecieDocumento::edRecibo: AEspecieDocumento = "05"; break;
        default: AEspecieDocumento.clear(); break;
    }
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
