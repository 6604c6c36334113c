// Rate of the collection files: titles written as a remittance file and read back from
// the bank's return file, in each layout, single-threaded.
//
//   korva_billing_arquivos_bench [titles]     (default 100 000)
//
// Writing is TcbCobranca::GerarRemessa (records built and the file saved); reading is
// TcbCobranca::LerRetorno (the file loaded, split into lines and parsed into titles). The
// return is the one a bank would send for the remittance, built outside the timing. A
// CNAB 240 lot numbers its segments in five digits, so its titles go in files of at most
// 49 999.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "banco_simulado.h"
#include "korva/billing/bancos.h"
#include "korva/billing/cnab.h"
#include "korva/billing/modelo.h"
#include "titulos_apoio.h"

using namespace korva::billing;

namespace {

// The tests' title, with numbers, dates and amounts that vary from one title to the next.
TcbTitulo Titulo(const char* banco, int i) {
    TcbTitulo t = korva::billing::teste::TituloDoBanco(banco, std::to_string(10000000 + i), "S-" + std::to_string(i));
    t.Carteira = "14";
    t.NumeroDocumento = "NF " + std::to_string(i);
    t.EspecieDocumento = TEspecieDocumento::edDuplicataMercantil;
    t.DataVencimento += i % 60;
    t.ValorDocumento = Currency::FromCents(1000 + i * 7);
    t.ValorMoraJuros = Currency::FromCents(i % 50);
    t.Sacado.Nome = "José da Silva Pereira";
    t.Sacado.Endereco.Numero = std::to_string(i % 2000);
    t.Sacado.Endereco.Bairro = "Centro";
    return t;
}

double Segundos(const std::function<void()>& f) {
    const auto inicio = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

struct Layout {
    const char* nome;
    const char* banco;
    TLayoutArquivo layout;
    int porArquivo;
    std::vector<std::string> (*retorno)(const std::vector<std::string>&);
};

void Medir(const Layout& l, int titulos, const std::filesystem::path& pasta) {
    std::vector<TcbCobranca> cobrancas;
    for (int inicio = 0; inicio < titulos; inicio += l.porArquivo) {
        TcbCobranca& c = cobrancas.emplace_back();
        c.LayoutArquivo = l.layout;
        c.NumeroArquivo = static_cast<int>(cobrancas.size());
        c.DataArquivo = EncodeDate(2025, 7, 12);
        c.NomeArquivo = (pasta / (std::string(l.nome) + "-" + std::to_string(cobrancas.size()) + ".rem")).string();
        for (int i = inicio; i < std::min(titulos, inicio + l.porArquivo); ++i) c.Titulos.Add(Titulo(l.banco, i));
    }

    long long registrosEscritos = 0;
    const double escrita = Segundos([&] {
        for (TcbCobranca& c : cobrancas) {
            if (!c.GerarRemessa()) std::abort();
        }
    });

    // The bank's answer, outside the timing.
    std::vector<TcbCobranca> leituras;
    long long registrosLidos = 0;
    for (const TcbCobranca& c : cobrancas) {
        std::ifstream f(c.NomeArquivo, std::ios::binary);
        const std::string conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const auto remessa = DividirLinhas(conteudo);
        registrosEscritos += static_cast<long long>(remessa.size());
        const auto retorno = l.retorno(remessa);
        registrosLidos += static_cast<long long>(retorno.size());
        TcbCobranca& r = leituras.emplace_back();
        r.NomeArquivo = c.NomeArquivo + ".ret";
        std::ofstream(r.NomeArquivo, std::ios::binary) << JuntarLinhas(retorno);
    }

    // A process writes or reads a file, not both at once: the titles written are let go.
    cobrancas.clear();

    int lidos = 0;
    const double leitura = Segundos([&] {
        for (TcbCobranca& r : leituras) {
            if (!r.LerRetorno()) std::abort();
            lidos += r.Titulos.Count();
        }
    });
    if (lidos != titulos) std::abort();

    std::printf("%-16s %7d títulos  escrita %6.3f s  %9.0f registros/s  %9.0f títulos/s\n", l.nome, titulos, escrita,
                static_cast<double>(registrosEscritos) / escrita, titulos / escrita);
    std::printf("%-16s %7s          leitura %6.3f s  %9.0f registros/s  %9.0f títulos/s\n", "", "", leitura,
                static_cast<double>(registrosLidos) / leitura, titulos / leitura);
}

}  // namespace

int main(int argc, char** argv) {
    int titulos = 100000;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), titulos);
    RegistrarBancos();
    const auto pasta = std::filesystem::temp_directory_path() / ("korva-arquivos-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const Layout layouts[] = {
        {"104 CNAB 240", "104", TLayoutArquivo::laCNAB240, 49999, korva::billing::teste::Retorno104Cnab240},
        {"104 CNAB 400", "104", TLayoutArquivo::laCNAB400, titulos, korva::billing::teste::Retorno104Cnab400},
        {"341 CNAB 400", "341", TLayoutArquivo::laCNAB400, titulos, korva::billing::teste::RetornoItau400},
    };
    for (const Layout& l : layouts) Medir(l, titulos, pasta);
    std::filesystem::remove_all(pasta);
    return 0;
}
