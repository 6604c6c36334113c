/*
 * Supplies bank 399's check digit, free field, slip texts and day-of-year date. Registered and
 * unregistered titles follow separate paths: the first put number, agency and account in the
 * barcode, the second the cedente code, a shortened number and the title's Julian date. That date
 * is read from the title as it stands; DataJuliano offers the conversion but is not called on this
 * path.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco399::TcbBanco399() : TcbBancoBase("399", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco399::GetNomeBanco() const { return "HSBC"; }

std::uint32_t TcbBanco399::MetodosPublicados() const {
    return TcbBancoBase::MetodosPublicados() | Bit(TcbMetodo::DataJuliano);
}

int TcbBanco399::DataJuliano(TDateTime DT) const {
    if (DT == 0) return 0;
    const auto ymd = DecodeDate(DT);
    const std::chrono::sys_days dia{ymd};
    const std::chrono::sys_days primeiro{ymd.year() / 1 / 1};
    // 1 January has a difference of 0 and counts as day 1, hence the + 1.
    const int diaDoAno = static_cast<int>((dia - primeiro).count()) + 1;
    const int ano = static_cast<int>(ymd.year());
    // 1 February 2024 is day 32 and gives 32 * 10 + 4 = 324; 31 December 2024 gives 3664.
    return diaDoAno * 10 + ano % 10;
}

namespace {

bool Registrada(const TcbTitulo& t) { return t.CobrancaRegistrada != 0; }

// The account as it enters: 6 digits and a one-character digit through correspondent
// "637", 5 digits and a two-digit digit otherwise.
bool ContaSeis(const Campos& f) { return f.Corr == "637" && TamanhoTexto(f.DCc) == 1; }

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    if (Registrada(t)) {
        ExigirDigito(t, f.DCc, "o dígito da conta", "399");
        Composto conta;
        if (ContaSeis(f)) conta << f.N(f.Cc, 6) << f.DCc;
        else conta << f.N(f.Cc, 5) << N(f.DCc, 2);
        const Campo agencia = f.N(f.Ag, 4);
        const Campo numero = f.N(f.NN, 10);
        const char dv = AlgarismoModulo11(CampoLocal(numero), 7);
        // 10 + 1 + 4 + 7 + 3 = 25; the account fills 7 in both forms, 6 + 1 or 5 + 2.
        c << numero << dv << agencia << conta << "001";
        return;
    }
    ExigirDigito(t, t.DataJuliana, "a data juliana do vencimento", "399");
    const std::size_t tamanho = TamanhoTexto(f.NN);
    // Drops the last 3 characters: a length of 8 keeps 5. The test avoids 2 - 3 wrapping round in
    // an unsigned type; lengths of 3 or less leave an empty text.
    const std::string_view semFinal = PrimeirosCaracteres(f.NN, tamanho > 3 ? tamanho - 3 : 0);
    // The closing digit brings 7 + 13 + 4 + 1 to 25.
    c << f.N(f.Ced, 7) << N(semFinal, 13) << N(t.DataJuliana, 4) << '2';
}

}  // namespace

std::string TcbBanco399::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    if (Registrada(ATitulo)) return Modulo11(N(ATitulo.NossoNumero, 10), 7);
    return Modulo11(ATitulo.NossoNumero, 9);
}


std::string TcbBanco399::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco399::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco399::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    AEspecieDocumento.clear();
    // With a value other than 1 the kind is cleared and the other texts stay as the caller passed
    // them.
    if (ATitulo.CobrancaRegistrada != 1) return;
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = ContaSeis(f) ? N(f.Ag, 4) + "/" + N(f.Cc, 6) + "-" + f.DCc
                                         : N(f.Ag, 4) + "/" + N(f.Cc, 5) + "-" + N(f.DCc, 2);
    ANossoNumero = N(f.NN, 10) + "-" + CalcularDigitoNossoNumero(ATitulo);
    AUsoBanco = T(f.Uso);
    (void)ACarteira;  // the bank prints the caller's portfolio
}

}  // namespace korva::billing
