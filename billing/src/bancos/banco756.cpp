#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco756::TcbBanco756() : TcbBancoBase("756", TcbArquivos::Nenhum) {}

std::string TcbBanco756::GetNomeBanco() const { return "SICOOB"; }

namespace {

// Agency (4), client with its digit (10) and number (7), weighted from the left by
// 3, 1, 9, 7, 3, 1, 9, 7...
std::string CalcularDigito756(std::string_view agencia, std::string_view cliente, std::string_view numero) {
    static constexpr int kPesos[4] = {3, 1, 9, 7};
    const std::string digitos = N(agencia, 4) + N(cliente, 10) + N(numero, 7);
    int soma = 0;
    for (std::size_t i = 0; i < digitos.size(); ++i) {
        const char c = digitos[i];
        if (c < '0' || c > '9') {
            throw ErroConversao("'" + std::string(1, c) + "' não é um valor inteiro válido (em \"" + digitos + "\")");
        }
        soma += (c - '0') * kPesos[i % 4];
    }
    const int r = soma % 11;
    return std::to_string(r > 1 ? 11 - r : 0);
}

std::string Cliente(const Campos& f) { return N(RemoverZerosEsquerda(f.Ced), 6); }

}  // namespace

std::string TcbBanco756::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    ExigirDigito(ATitulo, f.DCed, "o dígito do código do cedente", "756");
    return CalcularDigito756(std::string(N(f.Ag, 4)), N(f.Ced, 9) + N(f.DCed, 1), std::string(N(f.NN, 7)));
}

std::string TcbBanco756::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    const Campos f(ATitulo);
    return N(f.Cart, 1) + f.N(f.Ag, 4) + N(f.Cart, 2) + Cliente(f) + N(f.DCed, 1) + f.N(f.NN, 7) +
           N(CalcularDigitoNossoNumero(ATitulo), 1) + Formatar(ATitulo.Parcela, 3, true, '0');
}

void TcbBanco756::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + Cliente(f) + f.DCed;
    ANossoNumero = N(f.NN, 7);
    if (ATitulo.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1) ANossoNumero += "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 1);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
