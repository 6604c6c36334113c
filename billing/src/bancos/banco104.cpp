/*
 * Supplies bank 104's check digit, free field and slip texts. The free field is built in one
 * buffer in a fixed order: the cedente part, the rearranged number, then a modulo 11 digit over
 * what the buffer holds by then. The slip instead shows the number in its own order, with the
 * digit from CalcularDigitoNossoNumero, which covers the 17 digits alone.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco104::TcbBanco104() : TcbBancoBase("104", TcbArquivos::CNAB) {}

std::string TcbBanco104::GetNomeBanco() const { return "Caixa Econ. Federal"; }

namespace {

// Fills 7 positions in either form: a 7-digit code by itself, or 6 digits and the check digit. The
// digit is demanded just in the second form, since the first does not carry it.
void Cedente(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    if (t.Cedente.Cedente7posicoes) {
        c << f.N(f.Ced, 7);
        return;
    }
    ExigirDigito(t, f.DCed, "o dígito do código do cedente", "104");
    c << f.N(f.Ced, 6) << N(f.DCed, 1);
}

void CampoLivre(const TcbTitulo& t, Composto& c) {
    // The 17-digit number enters rearranged: g3-g5, g1, g6-g8, g2, g9-g17.
    const CampoLocal numero(Campos(t).N(t.NossoNumero, 17));
    const std::string_view g = numero;
    Cedente(t, c);
    // 12345678901234567 becomes 345 1 678 2 901234567; the 17 digits are kept and just change
    // places.
    c << g.substr(2, 3) << g[0] << g.substr(5, 3) << g[1] << g.substr(8, 9);
    // This digit covers the 24 positions written so far, 7 + 17, and becomes the 25th, so it must
    // come last.
    c << AlgarismoModulo11(c, 9);
}

// The views point at string literals, so they outlive the call. A kind without a case yields an
// empty text on the slip.
std::string_view Especie(TEspecieDocumento especie) {
    using E = TEspecieDocumento;
    switch (especie) {
        case E::edApoliceSeguro: return "AP";
        case E::edCheque: return "CH";
        case E::edDuplicataMercantil: return "DM";
        case E::edDuplicataMercantialIndicacao: return "DMI";
        case E::edDuplicataRural: return "DR";
        case E::edDuplicataServico: return "DS";
        case E::edDuplicataServicoIndicacao: return "DSI";
        case E::edFatura: return "FAT";
        case E::edLetraCambio: return "LC";
        case E::edMensalidadeEscolar: return "ME";
        case E::edNotaCreditoComercial: return "NCC";
        case E::edNotaCreditoExportacao: return "NCE";
        case E::edNotaCreditoIndustrial: return "NCI";
        case E::edNotaCreditoRural: return "NCR";
        case E::edNotaDebito: return "ND";
        case E::edNotaPromissoria: return "NP";
        case E::edNotaPromissoriaRural: return "NPR";
        case E::edNotaSeguro: return "NS";
        case E::edParcelaConsorcio: return "PC";
        case E::edRecibo: return "RC";
        case E::edTriplicataMercantil: return "TM";
        case E::edTriplicataServico: return "TS";
        default: return "";
    }
}

}  // namespace

std::string TcbBanco104::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    Composto numero;  // on the stack: a remittance asks for it once a title
    numero << N(ATitulo.NossoNumero, 17);
    return Modulo11(numero, 9);
}

std::string TcbBanco104::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco104::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco104::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    // The same flag sets the width here as in Cedente, but the digit is printed in both forms.
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Ced, ATitulo.Cedente.Cedente7posicoes ? 7 : 6) + "-" + f.DCed;
    ANossoNumero = N(f.NN, 17) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = L(f.Cart, 2);
    AUsoBanco = T(f.Uso);
    AEspecieDocumento = std::string(Especie(ATitulo.EspecieDocumento));
}

// The collection files are in cnab104.cpp.

}  // namespace korva::billing
