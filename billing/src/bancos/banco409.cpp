/*
 * Supplies bank 409's two check digits, free field and slip texts. The second digit depends on the
 * first, so they have to be worked out in that order. The barcode builder does this in one growing
 * buffer, and the slip does it through the helpers; the two must follow the same rule for barcode
 * and slip to agree. The due date goes in the barcode as well, so a title without one is refused.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco409::TcbBanco409() : TcbBancoBase("409", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco409::GetNomeBanco() const { return "UNIBANCO"; }

namespace {
char PrimeiroDigito(const TcbTitulo& t) { return AlgarismoModulo11(CampoLocal(N(t.NossoNumero, 10)), 9); }

// The second digit, over "1" + the number + its first digit.
char SegundoDigito(const TcbTitulo& t, std::string_view d) {
    Composto digitos;
    digitos << '1' << N(t.NossoNumero, 10) << d;
    return AlgarismoModulo11(digitos, 9);
}
std::string SegundoDigito(const TcbTitulo& t, const std::string& d) {
    // The explicit view selects the overload above; plain d would match this one again.
    return std::string(1, SegundoDigito(t, std::string_view(d)));
}

// The date as "yymmdd".
void AnoMesDia(TDateTime data, Composto& c) {
    const auto ymd = DecodeDate(data);
    // The remainder keeps the sign of the year, so a negative one is caught below.
    const int ano = static_cast<int>(ymd.year()) % 100;
    const auto mes = static_cast<unsigned>(ymd.month());
    const auto dia = static_cast<unsigned>(ymd.day());
    if (ano < 0) {  // a year before the era: printed as it always was
        char texto[32];
        std::snprintf(texto, sizeof texto, "%02d%02u%02u", ano, mes, dia);
        c << std::string_view(texto);
        return;
    }
    // 7 March 2025 gives "250307"; splitting off the tens keeps the leading zeros.
    c << Algarismo(ano / 10) << Algarismo(ano % 10) << Algarismo(static_cast<int>(mes / 10))
      << Algarismo(static_cast<int>(mes % 10)) << Algarismo(static_cast<int>(dia / 10))
      << Algarismo(static_cast<int>(dia % 10));
}

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    ExigirDigito(t, f.DAg, "o dígito da agência", "409");
    // The due date is part of the free field: without one it would carry 30/12/1899 as "991230".
    if (t.DataVencimento == 0) {
        throw ErroCobranca("O título " + IdentificarTitulo(t) +
                           " está sem data de vencimento, que o banco 409 exige no código de barras");
    }
    // "1", the number and its first digit: the second digit's digits.
    Composto digitos;
    digitos << '1' << N(t.NossoNumero, 10);
    // substr(1) leaves out the "1", since the first digit covers the 10 digits of the number
    // alone.
    const char d = AlgarismoModulo11(std::string_view(digitos).substr(1), 9);
    // Appended now because the second digit covers 1 + 10 + 1 = 12 digits, d included.
    digitos << d;
    const char d2 = AlgarismoModulo11(digitos, 9);
    const Campo numero = f.N(f.NN, 10);
    const Campo agencia = f.N(f.Ag, 4);
    c << "04";
    AnoMesDia(t.DataVencimento, c);
    // 2 + 6 + 4 + 1 + 10 + 1 + 1 = 25, counting the "04" and the date already written.
    c << agencia << N(f.DAg, 1) << numero << d << d2;
}
}  // namespace

std::string TcbBanco409::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, PrimeiroDigito(ATitulo));
}

std::string TcbBanco409::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco409::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco409::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    const std::string d = CalcularDigitoNossoNumero(ATitulo);
    AAgenciaCodigoCedente = B(f.Ag, 4) + "-" + N(f.DAg, 1) + "/" + N(f.Ced, 6) + "-" + N(f.DCed, 1);
    // d is passed on so that the second digit is built on the one printed before it.
    ANossoNumero = "1/" + N(f.NN, 10) + d + "/" + SegundoDigito(ATitulo, d);
    ACarteira = L(f.Cart, 3);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
