/*
 * Builds the boleto data of bank 756: the number's check digit, the bar code's free field and the
 * printed texts. The digit comes from a weighted sum over agency, client and number, and the same
 * digit goes into the free field and, when the account asks for it, into print. The string and
 * buffer forms of the free field share one local builder.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco756::TcbBanco756() : TcbBancoBase("756", TcbArquivos::Nenhum) {}

std::string TcbBanco756::GetNomeBanco() const { return "SICOOB"; }

namespace {

// Agency (4), client with its digit (10) and number (7), weighted from the left by
// 3, 1, 9, 7, 3, 1, 9, 7...
char CalcularDigito756(std::string_view agencia, std::string_view cliente, std::string_view numero) {
    static constexpr int kPesos[4] = {3, 1, 9, 7};
    Composto composto;
    composto << N(agencia, 4) << N(cliente, 10) << N(numero, 7);
    const std::string_view digitos = composto;
    int soma = 0;
    for (std::size_t i = 0; i < digitos.size(); ++i) {
        const char c = digitos[i];
        // A character other than a digit would still add some amount to the sum and give a
        // plausible but wrong digit, so the calculation stops here.
        if (c < '0' || c > '9') {
            throw ErroConversao("'" + std::string(1, c) + "' não é um valor inteiro válido (em \"" +
                                std::string(digitos) + "\")");
        }
        soma += (c - '0') * kPesos[i % 4];
    }
    // Agency 0001, client 0000000019 and number 0000021 sum to 7 + 3 + 9 + 14 + 3 = 36; 36 % 11 is
    // 3 and the digit is 8. Remainders 0 and 1 give 0, as 11 and 10 would not fit in one digit.
    const int r = soma % 11;
    return Algarismo(r > 1 ? 11 - r : 0);
}

// Leading zeros come off first, so padding in the stored code does not count towards the width of
// 6.
std::string Cliente(const Campos& f) { return N(RemoverZerosEsquerda(f.Ced), 6); }

// The agency, the client and the number as they were always handed over: each formatted
// on its own first.
char Digito(const TcbTitulo& t) {
    const Campos f(t);
    ExigirDigito(t, f.DCed, "o dígito do código do cedente", "756");
    const CampoLocal agencia(N(f.Ag, 4));
    Composto cliente;
    cliente << N(f.Ced, 9) << N(f.DCed, 1);
    const CampoLocal numero(N(f.NN, 7));
    return CalcularDigito756(agencia, cliente, numero);
}

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    // Computed first: it also demands the payee's digit, which the field below needs.
    const char dv = Digito(t);
    const Campo numero = f.N(f.NN, 7);
    const std::string semZeros = RemoverZerosEsquerda(f.Ced);
    const Campo agencia = f.N(f.Ag, 4);
    // The widths 1 + 4 + 2 + 6 + 1 + 7 + 1 + 3 make 25 positions; the last 3 are the instalment.
    c << N(f.Cart, 1) << agencia << N(f.Cart, 2) << N(semZeros, 6) << N(f.DCed, 1) << numero << dv
      << Campo{t.Parcela, 3, true, '0'};
}

}  // namespace

std::string TcbBanco756::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    return std::string(1, Digito(ATitulo));
}

std::string TcbBanco756::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco756::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco756::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + Cliente(f) + f.DCed;
    ANossoNumero = N(f.NN, 7);
    // The digit is printed only for accounts that ask for it; the free field carries it in either
    // case.
    if (ATitulo.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1) ANossoNumero += "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 1);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
