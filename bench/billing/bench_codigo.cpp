// Rate of the slip engine: for each title its nosso-número check digit, its bar code and
// its digitable line, single-threaded, over titles of all 27 banks.
//
//   korva_billing_bench [titles]     (default 1 000 000)

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "korva/billing/bancos.h"
#include "korva/billing/modelo.h"

using namespace korva::billing;

namespace {

TcbTitulo Modelo(const char* banco) {
    TcbTitulo t;
    auto& conta = t.Cedente.ContaBancaria;
    conta.Banco.Codigo = banco;
    conta.CodigoAgencia = "1234";
    conta.DigitoAgencia = "5";
    conta.PostoAgencia = "23";
    conta.NumeroConta = "123456";
    conta.DigitoConta = "7";
    conta.TipoContrato = "01";
    conta.NumeroContrato = "1234567";
    conta.DigitoContrato = "8";
    t.Cedente.CodigoConvenio = "1234567";
    t.Cedente.CodigoCedente = "7654321";
    t.Cedente.DigitoCodigoCedente = "3";
    t.Cedente.CodigoEmpresaBanco = "87654321";
    t.Carteira = "9";
    t.DataJuliana = "0745";
    t.DataVencimento = EncodeDate(2025, 3, 15);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const long long total = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    RegistrarBancos();

    const char* bancos[] = {"707", "237", "001", "004", "275", "356", "033", "341", "453", "422", "399", "479", "409",
                            "347", "653", "745", "748", "756", "104", "246", "212", "643", "224", "021", "604", "329",
                            "457"};
    std::vector<TcbTitulo> titulos;
    for (const char* b : bancos) titulos.push_back(Modelo(b));

    std::size_t conferencia = 0;  // keeps the work from being optimised away
    const auto inicio = std::chrono::steady_clock::now();
    for (long long i = 0; i < total; ++i) {
        TcbTitulo& t = titulos[static_cast<std::size_t>(i) % titulos.size()];
        char numero[24];
        const auto fim = std::to_chars(numero, numero + sizeof numero, i + 1).ptr;
        t.NossoNumero.assign(numero, fim);
        t.ValorDocumento = Currency::FromCents(100 + i % 1'000'000);

        const std::string digito = t.CalcularDigitoNossoNumero();
        const TcbCobCodBar codigo = t.CodigoBarra();
        const std::string linha = codigo.LinhaDigitavel();
        conferencia += digito.size() + static_cast<unsigned char>(codigo.Codigo[4]) + linha.size();
    }
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();

    std::printf("títulos: %lld (27 bancos)\n", total);
    std::printf("tempo: %.3f s\n", segundos);
    std::printf("taxa: %.0f títulos/s (%.0f ns por título)\n", static_cast<double>(total) / segundos,
                segundos * 1e9 / static_cast<double>(total));
    std::printf("conferência: %zu\n", conferencia);
    return 0;
}
