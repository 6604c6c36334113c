/*
 * Supplies bank 021's slip texts, its two-character nosso número digit and a barcode free field
 * closed by two digits of its own. The free-field builder writes 23 digits and then hands the same
 * buffer to the key routine, which reads what is there and appends two more. Those key digits are
 * worked out apart from the pair that CalcularDigitoNossoNumero returns for the slip.
 */
#include "korva/billing/regras.h"

#include "../notacao.h"

namespace korva::billing {

using namespace notacao;

TcbBanco021::TcbBanco021() : TcbBancoBase("021", TcbArquivos::NaoDisponivel) {}

std::string TcbBanco021::GetNomeBanco() const { return "BANESTES"; }

namespace {

// Two check digits of the key: a modulo 10 (products above 9 less 9), then a modulo 11
// whose remainder 1 moves the first digit on by one and asks again.
// Appends the key's two digits to the key `chave` holds.
void AcrescentarChaveAsbace(Composto& chave) {
    const std::string_view digitos = chave;
    int soma = 0;
    int peso = 2;
    for (std::size_t i = digitos.size(); i-- > 0;) {
        const char c = digitos[i];
        if (c < '0' || c > '9') {
            throw ErroConversao("'" + std::string(1, c) + "' não é um valor inteiro válido (em \"" +
                                std::string(digitos) + "\")");
        }
        // Weights run 2, 1, 2, 1 from the right. A 7 under weight 2 gives 14, counted as 14 - 9 =
        // 5.
        const int produto = (c - '0') * peso;
        soma += produto > 9 ? produto - 9 : produto;
        peso = 3 - peso;
    }
    int k1 = soma % 10 == 0 ? 0 : 10 - soma % 10;
    // Ten values of k1 give ten different remainders, so at most one is 1.
    const std::size_t n = digitos.size();
    chave << Algarismo(k1);
    for (int volta = 0; volta < 10; ++volta) {
        // The first digit is rewritten in place at position n, so a retry replaces the failed
        // value instead of lengthening the key.
        chave[n] = Algarismo(k1);
        const int r = RestoModulo11(chave, 7);
        if (r != 1) {
            // A remainder of 4 gives 7 and 0 gives 0. Remainder 1 would give 10, which does not
            // fit one character, so it is retried.
            chave << Algarismo(r == 0 ? 0 : 11 - r);
            return;
        }
        k1 = (k1 + 1) % 10;
    }
    throw ErroCobranca("A chave ASBACE de \"" + std::string(std::string_view(chave).substr(0, n)) +
                       "\" não pôde ser calculada");
}

void CampoLivre(const TcbTitulo& t, Composto& c) {
    const Campos f(t);
    ExigirDigito(t, f.DCc, "o dígito da conta", "021");
    const std::string conta = f.Cc + f.DCc;
    // 8 + 11 + 1 + 3 = 23 positions, leaving two for the key digits. These cover the whole buffer,
    // so the pieces must be written first.
    c << f.N(f.NN, 8) << N(PrimeirosCaracteres(conta, 11), 11) << "4" << "021";
    AcrescentarChaveAsbace(c);
}

}  // namespace

std::string TcbBanco021::CalcularDigitoNossoNumero(const TcbTitulo& ATitulo) const {
    Composto numero;
    numero << N(ATitulo.NossoNumero, 8);
    const char d1 = AlgarismoModulo11(numero, 9);
    // The second digit covers the 8 digits plus d1, so d1 must be appended before the second call.
    numero << d1;
    return {d1, AlgarismoModulo11(numero, 10)};
}

std::string TcbBanco021::GetCampoLivreCodigoBarra(const TcbTitulo& ATitulo) const {
    return CampoLivreTexto([&](Composto& c) { CampoLivre(ATitulo, c); });
}

std::size_t TcbBanco021::EscreverCampoLivre(const TcbTitulo& ATitulo, char* destino) const {
    return CampoLivreEm(destino, [&](Composto& c) { CampoLivre(ATitulo, c); });
}

void TcbBanco021::FormatarBoleto(const TcbTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                 std::string& ANossoNumero, std::string& ACarteira,
                                 std::string& AEspecieDocumento, std::string& AUsoBanco) const {
    const Campos f(ATitulo);
    AAgenciaCodigoCedente = N(f.Ag, 4) + "/" + N(f.Ced, 11) + "-" + f.DCed;
    ANossoNumero = N(f.NN, 8) + "-" + CalcularDigitoNossoNumero(ATitulo);
    ACarteira = N(f.Cart, 2);
    AEspecieDocumento = "DM";
    AUsoBanco = T(f.Uso);
}

}  // namespace korva::billing
