// Rate of the slip engine: for each title its nosso-número check digit, its bar code and
// its digitable line, single-threaded, over titles of all 27 banks; the median of five runs.
//
//   korva-bench-billing-codigo [titles]     (default 1 000 000)
//
// Exit status 1 when a bank refuses its model title (the figure would not be the
// engine's) or the work throws.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "korva/billing/bancos.h"
#include "korva/billing/modelo.h"

using namespace korva::billing;

namespace {

constexpr double kAlvo = 1'500'000;  // titles/s, single-threaded
constexpr int kExecucoes = 5;

// A title every bank's bar code takes: each value fits the narrowest place any bank gives
// its field (agency 4 digits, account 5 at 341, 399 and 748, assignor code 5 at 748), so no bank refuses it.
// The nosso número the loop writes stays within 7 digits, the narrowest (004, 453).
TcbTitulo Modelo(const char* banco) {
    TcbTitulo t;
    auto& conta = t.Cedente.ContaBancaria;
    conta.Banco.Codigo = banco;
    conta.CodigoAgencia = "1234";
    conta.DigitoAgencia = "5";
    conta.PostoAgencia = "23";
    conta.NumeroConta = "12345";
    conta.DigitoConta = "7";
    conta.TipoContrato = "01";
    conta.NumeroContrato = "1234567";
    conta.DigitoContrato = "8";
    t.Cedente.CodigoConvenio = "1234567";
    t.Cedente.CodigoCedente = "54321";
    t.Cedente.DigitoCodigoCedente = "3";
    t.Cedente.CodigoEmpresaBanco = "87654321";
    t.Carteira = "9";
    t.DataJuliana = "0745";
    t.DataVencimento = EncodeDate(2025, 3, 15);
    return t;
}

constexpr long long kMaiorNossoNumero = 9'999'999;

void Trabalha(TcbTitulo& t, long long i, std::size_t& conferencia) {
    char numero[24];
    const auto fim = std::to_chars(numero, numero + sizeof numero, i % kMaiorNossoNumero + 1).ptr;
    t.NossoNumero.assign(numero, fim);
    t.ValorDocumento = Currency::FromCents(100 + i % 1'000'000);

    const std::string digito = t.CalcularDigitoNossoNumero();
    const TcbCobCodBar codigo = t.CodigoBarra();
    const std::string linha = codigo.LinhaDigitavel();
    conferencia += digito.size() + static_cast<unsigned char>(codigo.Codigo[4]) + linha.size();
}

}  // namespace

int main(int argc, char** argv) {
    const long long total = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    if (total <= 0) {
        std::fprintf(stderr, "uso: %s [títulos]\n", argv[0]);
        return 2;
    }
    RegistrarBancos();

    const char* bancos[] = {"707", "237", "001", "004", "275", "356", "033", "341", "453", "422", "399", "479", "409",
                            "347", "653", "745", "748", "756", "104", "246", "212", "643", "224", "021", "604", "329",
                            "457"};
    std::vector<TcbTitulo> titulos;
    for (const char* b : bancos) titulos.push_back(Modelo(b));

    // Each model once, at both ends of the nosso número, before the clock starts.
    std::size_t conferencia = 0;  // keeps the work from being optimised away
    int recusados = 0;
    for (TcbTitulo& t : titulos) {
        for (const long long i : {0LL, kMaiorNossoNumero - 1}) {
            try {
                Trabalha(t, i, conferencia);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "banco %s recusa o título modelo: %s\n",
                             t.Cedente.ContaBancaria.Banco.Codigo.str().c_str(), e.what());
                ++recusados;
                break;
            }
        }
    }
    if (recusados > 0) {
        std::printf("FALHOU: %d banco(s) recusam o título modelo\n", recusados);
        return 1;
    }

    // Several runs, the median taken: one run can fall on a moment the machine is busy.
    std::vector<double> tempos;
    try {
        for (int r = 0; r < kExecucoes; ++r) {
            const auto inicio = std::chrono::steady_clock::now();
            for (long long i = 0; i < total; ++i) Trabalha(titulos[static_cast<std::size_t>(i) % titulos.size()], i, conferencia);
            tempos.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
        }
    } catch (const std::exception& e) {
        std::printf("FALHOU: %s\n", e.what());
        return 1;
    }
    std::sort(tempos.begin(), tempos.end());
    const double segundos = tempos[tempos.size() / 2];

    const double taxa = static_cast<double>(total) / segundos;
    std::printf("títulos: %lld (27 bancos), %d execuções\n", total, kExecucoes);
    std::printf("tempo (mediana): %.3f s (de %.3f a %.3f s)\n", segundos, tempos.front(), tempos.back());
    std::printf("taxa (mediana): %.0f títulos/s (%.0f ns por título), alvo >= %.0f títulos/s%s\n", taxa,
                segundos * 1e9 / static_cast<double>(total), kAlvo, taxa < kAlvo ? "  BELOW TARGET" : "");
    std::printf("conferência: %zu\n", conferencia);
    return 0;
}
