/*
 * Supplies bank 237's check digit, free field and slip texts, which vary with the correspondent
 * bank. Under "422" the number gains the current year and a digit of its own, so the check digit,
 * barcode and slip depend on the clock given to the constructor. The other correspondents do
 * without the year. Whatever the branch, the number part fills the same 11 positions in the
 * barcode.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

// An empty clock is replaced by the system one, so AnoCorrente can call relogio_ without testing
// it.
TcbBanco237::TcbBanco237(TcbRelogio relogio)
    : TcbBancoBase("237", TcbArquivos::Nenhum), relogio_(relogio ? std::move(relogio) : TcbRelogio(AgoraDoSistema)) {}

std::string TcbBanco237::GetNomeBanco() const { return "BRADESCO S.A."; }

std::string TcbBanco237::AnoCorrente() const {
    // 2025 gives "25" and 2007 gives "07": the digits are split so the leading zero stays.
    const int ano = static_cast<int>(DecodeDate(relogio_()).year()) % 100;
    return {static_cast<char>('0' + ano / 10), static_cast<char>('0' + ano % 10)};
}

namespace {

// Under correspondent "422" the number carries the year Y and Safra's own digit of it.
void Numero422(const Campos& f, std::string_view ano, Composto& c) {
    const char dv = AlgarismoModulo11ZeroUm(CampoLocal(N(f.NN, 8)), 9);
    c << ano << N(f.NN, 8) << dv;
}

// ano is read just under "422", so other callers may pass an empty text. The three branches cover
// 13 digits each: 2 + 2 + 9, 2 + (2 + 8 + 1) and 2 + 11.
std::string Digito(const TcbTitulo& t, std::string_view ano) {
    const Campos f(t);
    Composto digitos;
    if (f.Corr == "320") {
        digitos << N(f.Cart, 2) << N(t.Cedente.ContaBancaria.CodigoAgenciaCorrespondente, 2) << N(f.NN, 9);
    } else if (f.Corr == "422") {
        Composto numero;
        Numero422(f, ano, numero);
        digitos << N(f.Cart, 2) << numero;
    } else {
        digitos << N(f.Cart, 2) << N(f.NN, 11);
    }
    return DigitoOuP(RestoModulo11(digitos, 7));
}

// The account's place, by correspondent: the assignor's code under "229" and "707".
void CampoLivre(const TcbBanco237& banco, const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    if (f.Corr == "229" || f.Corr == "707") {
        const Campo cedente = f.N(f.Ced, 7);
        const Campo numero = f.N(f.NN, 11);
        const Campo agencia = f.N(f.Ag, 4);
        // 4 + 2 + 11 + 7 + 1 = 25; the branches below keep these widths and put the account where
        // the cedente code is.
        c << agencia << N(f.Cart, 2) << numero << cedente << '0';
        return;
    }
    const Campo conta = f.N(f.Cc, 7);
    if (f.Corr == "422") {
        Composto numero;
        Numero422(f, banco.AnoCorrente(), numero);
        const Campo agencia = f.N(f.Ag, 4);
        c << agencia << N(f.Cart, 2) << numero << conta << '0';
        return;
    }
    // "320" also comes here: its correspondent agency enters the check digit but not the barcode.
    const Campo numero = f.N(f.NN, 11);
    const Campo agencia = f.N(f.Ag, 4);
    c << agencia << N(f.Cart, 2) << numero << conta << '0';
}

}  // namespace

std::string TcbBanco237::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    // The clock is read only where the year counts.
    return Digito(ATitulo, ATitulo.Cedente.ContaBancaria.BancoCorrespondente == "422" ? AnoCorrente() : "");
}

std::string TcbBanco237::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(*this, ATitulo, c); });
}

std::size_t TcbBanco237::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(*this, ATitulo, c); });
}

void TcbBanco237::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    const int w = std::max<int>(7, static_cast<int>(TamanhoTexto(f.Ced)));
    AAgenciaCodigoCedente = N(f.Ag, 4) + "-" + f.DAg + "/" + N(f.Ced, w) + "-" + f.DCed;
    AEspecieDocumento = "DM";
    if (f.Corr.empty() && ATitulo.Cedente.ContaBancaria.NossoNumeroRegraPadrao == 1) {
        ANossoNumero = N(f.Cart, 3) + "/" + N(PrimeirosCaracteres(f.NN, 4), 4) + "/" + N(f.NN, 7) + "-" +
                       Digito(ATitulo, "");
        ACarteira = N(f.Cart, 3);
        // An empty field leaves AUsoBanco as the caller passed it, unlike the branches below,
        // which assign it.
        if (!T(f.Uso).empty()) AUsoBanco = N(f.Uso, 7);
    } else if (f.Corr != "422") {
        ANossoNumero = N(f.Cart, 2) + "/" + N(f.NN, 11) + "-" + Digito(ATitulo, "");
        ACarteira = N(f.Cart, 2);
        AUsoBanco = f.Uso;
    } else {
        // The year is read once for number and digit, so the two agree even if it turns meanwhile.
        const std::string ano = AnoCorrente();
        ANossoNumero = N(f.Cart, 2) + "/" + N(ano, 2) + N(f.NN, 8) + Modulo11ZeroUm(f.NN, 9, false) + "-" +
                       Digito(ATitulo, ano);
        ACarteira = N(f.Cart, 2);
        const std::string uso = T(f.Uso);
        AUsoBanco = uso.empty() ? "CIP130" : uso;
    }
}

}  // namespace korva::billing
