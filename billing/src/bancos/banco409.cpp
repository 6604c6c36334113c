#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco409::TcbBanco409() : TcbBancoBase("409", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco409::GetNomeBanco() const { return "UNIBANCO"; }

namespace {
// The second digit, over "1" + the number + its first digit.
std::string SegundoDigito(const TcbTitulo& t, const std::string& d) {
    return Modulo11("1" + N(t.NossoNumero, 10) + d, 9);
}

std::string AnoMesDia(TDateTime data) {
    const auto ymd = DecodeDate(data);
    char texto[32];
    std::snprintf(texto, sizeof texto, "%02d%02u%02u", static_cast<int>(ymd.year()) % 100,
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return texto;
}
}  // namespace

std::string TcbBanco409::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return Modulo11(N(ATitulo.NossoNumero, 10), 9);
}

std::string TcbBanco409::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    ExigirDigito(ATitulo, f.DAg, "o dígito da agência", "409");
    // The due date is part of the free field: without one it would carry 30/12/1899 as "991230".
    if (ATitulo.DataVencimento == 0) {
        throw ErroCobranca("O título " + IdentificarTitulo(ATitulo) +
                           " está sem data de vencimento, que o banco 409 exige no código de barras");
    }
    const std::string d = CalcularDigitoNossoNumero(ATitulo);
    return "04" + AnoMesDia(ATitulo.DataVencimento) + f.N(f.Ag, 4) + N(f.DAg, 1) + f.N(f.NN, 10) + d +
           SegundoDigito(ATitulo, d);
}

void TcbBanco409::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    const std::string d = CalcularDigitoNossoNumero(ATitulo);
    AAgenciaCodigoCedente = B(f.Ag, 4) + "-" + N(f.DAg, 1) + "/" + N(f.Ced, 6) + "-" + N(f.DCed, 1);
    ANossoNumero = "1/" + N(f.NN, 10) + d + "/" + SegundoDigito(ATitulo, d);
    ACarteira = L(f.Cart, 3);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
