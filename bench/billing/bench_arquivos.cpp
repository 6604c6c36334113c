// Rate of the collection files: titles written as a remittance file and read back from
// the bank's return file, in each layout; each rate is the median of five runs. A remittance
// of more than two parts of about a megabyte of records (past some 5 000 titles) is written in
// parts on up to four threads, as TcbCobranca::GerarRemessa writes it; reading runs on one.
//
//   korva-bench-billing-arquivos [titles]     (default 100 000)
//
// First the peak memory of korva-cobranca per title for `remessa` and `retorno --json` over
// a collection of that many titles. Targets: writing 1 000 000 records/s, `remessa` at most
// 1 KB a title (`retorno --json` 2 KB). A failure ends the program with a non-zero status.
//
// Writing is TcbCobranca::GerarRemessa (records built and the file saved) into a new file,
// as a remittance is: its name carries its date and number. Writing the same remittance
// again over the one written before is timed too and printed beside it: the kernel then
// also frees the old file and starts writing the new one back at once (what keeps a power
// cut from leaving neither), some tens of milliseconds of its own on a big file. Reading is
// TcbCobranca::LerRetorno (the file loaded, split into lines and parsed into titles). The
// return is the one a bank would send for the remittance, built outside the timing. A
// CNAB 240 lot numbers its segments in five digits, so its titles go in files of at most
// 49 999.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "banco_simulado.h"
#include "korva/billing/bancos.h"
#include "korva/billing/cnab.h"
#include "korva/billing/modelo.h"
#include "titulos_apoio.h"

using namespace korva::billing;

namespace {

constexpr double kAlvoEscrita = 1'000'000;  // records/s
constexpr double kAlvoRemessa = 1024;       // bytes of peak memory a title
constexpr double kAlvoRetorno = 2048;

const char* Marca(bool errou, const char* marca) { return errou ? marca : ""; }

// The tests' title, with numbers, dates and amounts that vary from one title to the next.
TcbTitulo Titulo(const char* banco, int i) {
    // CNAB 240 types the seu número numeric.
    TcbTitulo t = korva::billing::teste::TituloDoBanco(banco, std::to_string(10000000 + i), std::to_string(500000 + i));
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

// The median of several runs: one run can fall on a moment the machine is busy.
// Before each run, outside the timing, what earlier runs wrote is put to disk: a
// remittance is saved on its own, and the kernel holding a writer back behind the
// backlog of the files written just before (tens of megabytes each) is not its cost.
// `preparar`, outside the timing too, readies each run.
constexpr int kExecucoes = 5;
double Mediana(const std::function<void()>& f, const std::function<void(int)>& preparar = {}) {
    std::vector<double> tempos;
    for (int r = 0; r < kExecucoes; ++r) {
        if (preparar) preparar(r);
        ::sync();
        tempos.push_back(Segundos(f));
    }
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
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
        for (int i = inicio; i < std::min(titulos, inicio + l.porArquivo); ++i) c.Titulos.Add(Titulo(l.banco, i));
    }
    const auto nome = [&](std::size_t arquivo, int execucao) {
        return (pasta / (std::string(l.nome) + "-" + std::to_string(arquivo + 1) + "-" + std::to_string(execucao) + ".rem"))
            .string();
    };
    const auto gerar = [&] {
        for (TcbCobranca& c : cobrancas) {
            if (!c.GerarRemessa()) std::abort();
        }
    };

    long long registrosEscritos = 0;
    // Each run under names of its own; the files of the run before are removed first.
    const double escrita = Mediana(gerar, [&](int execucao) {
        for (std::size_t a = 0; a < cobrancas.size(); ++a) {
            if (execucao > 0) std::filesystem::remove(nome(a, execucao - 1));
            cobrancas[a].NomeArquivo = nome(a, execucao);
        }
    });
    // The same names again: each run over the files of the run before.
    const double sobreposta = Mediana(gerar);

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

    const double leitura = Mediana([&] {
        int lidos = 0;
        for (TcbCobranca& r : leituras) {
            if (!r.LerRetorno()) std::abort();
            lidos += r.Titulos.Count();
        }
        if (lidos != titulos) std::abort();
        // What was read is let go before the next run, as a caller would.
        for (TcbCobranca& r : leituras) r.Titulos.Clear();
    });

    const double taxa = static_cast<double>(registrosEscritos) / escrita;
    std::printf("%-16s %7d títulos  escrita %6.3f s  %9.0f registros/s  %9.0f títulos/s  alvo >= %.0f registros/s%s\n",
                l.nome, titulos, escrita, taxa, titulos / escrita, kAlvoEscrita,
                Marca(taxa < kAlvoEscrita, "  BELOW TARGET"));
    std::printf("%-16s %7s          sobre a anterior %6.3f s  %9.0f registros/s\n", "", "", sobreposta,
                static_cast<double>(registrosEscritos) / sobreposta);
    std::printf("%-16s %7s          leitura %6.3f s  %9.0f registros/s  %9.0f títulos/s\n", "", "", leitura,
                static_cast<double>(registrosLidos) / leitura, titulos / leitura);
}

// ---- peak memory of korva-cobranca ----

// Peak resident memory of one run of korva-cobranca (its output thrown away), in KiB.
long PicoKorvaCobranca(const std::vector<std::string>& argumentos) {
    const pid_t filho = ::fork();
    if (filho == 0) {
        const int nulo = ::open("/dev/null", O_WRONLY);
        ::dup2(nulo, STDOUT_FILENO);
        std::vector<char*> argv{const_cast<char*>(KORVA_COBRANCA)};
        for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(KORVA_COBRANCA, argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage uso {};
    if (::wait4(filho, &status, 0, &uso) != filho || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "korva-cobranca falhou\n");
        std::abort();
    }
    return uso.ru_maxrss;
}

// A collection file of the titles, in the format of korva-cobranca remessa.
void GravarCobrancaJson(const std::string& caminho, const char* layout, const std::vector<TcbTitulo>& titulos) {
    std::ofstream f(caminho, std::ios::binary);
    const TcbCedente& c = titulos.front().Cedente;
    f << "{\"NumeroArquivo\": 1, \"DataArquivo\": \"2025-07-12\", \"LayoutArquivo\": \"" << layout << "\",\n"
      << " \"Cedente\": {\"TipoInscricao\": \"tiPessoaJuridica\", \"NumeroCPFCGC\": \"" << c.NumeroCPFCGC
      << "\", \"Nome\": \"" << c.Nome << "\", \"CodigoCedente\": \"" << c.CodigoCedente
      << "\", \"DigitoCodigoCedente\": \"" << c.DigitoCodigoCedente << "\",\n  \"ContaBancaria\": {\"Banco\": \""
      << c.ContaBancaria.Banco.Codigo.str() << "\", \"CodigoAgencia\": \"" << c.ContaBancaria.CodigoAgencia
      << "\", \"DigitoAgencia\": \"" << c.ContaBancaria.DigitoAgencia << "\", \"NumeroConta\": \""
      << c.ContaBancaria.NumeroConta << "\", \"DigitoConta\": \"" << c.ContaBancaria.DigitoConta << "\"}},\n \"Titulos\": [\n";
    for (std::size_t i = 0; i < titulos.size(); ++i) {
        const TcbTitulo& t = titulos[i];
        char valor[32];
        std::snprintf(valor, sizeof valor, "%lld.%02lld", static_cast<long long>(t.ValorDocumento.Cents() / 100),
                      static_cast<long long>(t.ValorDocumento.Cents() % 100));
        const auto venc = DecodeDate(t.DataVencimento);
        char data[16];
        std::snprintf(data, sizeof data, "%04d-%02u-%02u", static_cast<int>(venc.year()), static_cast<unsigned>(venc.month()),
                      static_cast<unsigned>(venc.day()));
        f << "  {\"SeuNumero\": \"" << t.SeuNumero << "\", \"NossoNumero\": \"" << t.NossoNumero
          << "\", \"Carteira\": \"" << t.Carteira << "\", \"NumeroDocumento\": \"" << t.NumeroDocumento
          << "\", \"EspecieDocumento\": \"edDuplicataMercantil\", \"DataDocumento\": \"2025-07-11\", \"DataVencimento\": \""
          << data << "\", \"ValorDocumento\": \"" << valor << "\",\n   \"Sacado\": {\"TipoInscricao\": \"tiPessoaFisica\", "
          << "\"NumeroCPFCGC\": \"" << t.Sacado.NumeroCPFCGC << "\", \"Nome\": \"" << t.Sacado.Nome
          << "\", \"Endereco\": {\"Rua\": \"" << t.Sacado.Endereco.Rua << "\", \"Numero\": \"" << t.Sacado.Endereco.Numero
          << "\", \"Bairro\": \"" << t.Sacado.Endereco.Bairro << "\", \"Cidade\": \"" << t.Sacado.Endereco.Cidade
          << "\", \"Estado\": \"SP\", \"CEP\": \"" << t.Sacado.Endereco.CEP.str() << "\"}}}"
          << (i + 1 < titulos.size() ? ",\n" : "\n");
    }
    f << " ]\n}\n";
}

// Peak memory per title of `remessa` and `retorno --json`: a run over `titulos` titles less
// a run over a handful, so that what the program holds whatever the file (its libraries)
// is left out.
void MedirMemoria(int titulos, const std::filesystem::path& pasta) {
    const auto arquivos = [&](int n, const std::string& nome) {
        std::vector<TcbTitulo> lista;
        lista.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) lista.push_back(Titulo("104", i));
        GravarCobrancaJson((pasta / (nome + ".json")).string(), "laCNAB400", lista);
    };
    const int poucos = 3;
    struct Medida {
        long remessa;
        long retorno;
    };
    const auto medir = [&](int n) {
        // The files are made in a child of their own: a program started by this process
        // counts this process's memory at the fork in its peak, so this one stays small.
        const std::string json = (pasta / ("cobranca-" + std::to_string(n) + ".json")).string();
        const pid_t gerador = ::fork();
        if (gerador == 0) {
            arquivos(n, "cobranca-" + std::to_string(n));
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(gerador, &status, 0) != gerador || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
        const std::string rem = json + ".rem";
        const long remessa = PicoKorvaCobranca({"remessa", json, rem});
        const std::string ret = json + ".ret";
        const pid_t banco = ::fork();
        if (banco == 0) {
            std::ifstream f(rem, std::ios::binary);
            const std::string conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            std::ofstream(ret, std::ios::binary)
                << JuntarLinhas(korva::billing::teste::Retorno104Cnab400(DividirLinhas(conteudo)));
            ::_exit(0);
        }
        if (::waitpid(banco, &status, 0) != banco || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
        return Medida{remessa, PicoKorvaCobranca({"retorno", ret, "--json"})};
    };
    const Medida base = medir(poucos);
    const Medida cheio = medir(titulos);
    const auto porTitulo = [&](long pico, long vazio) { return (pico - vazio) * 1024.0 / (titulos - poucos); };
    std::printf("memória (pico, korva-cobranca, 104 CNAB 400, %d títulos):\n", titulos);
    const double remessa = porTitulo(cheio.remessa, base.remessa);
    const double retorno = porTitulo(cheio.retorno, base.retorno);
    std::printf("  remessa         %7.0f MiB  %6.0f bytes/título  alvo <= %.0f%s\n", cheio.remessa / 1024.0, remessa,
                kAlvoRemessa, Marca(remessa > kAlvoRemessa, "  ABOVE TARGET"));
    std::printf("  retorno --json  %7.0f MiB  %6.0f bytes/título  alvo <= %.0f%s\n", cheio.retorno / 1024.0, retorno,
                kAlvoRetorno, Marca(retorno > kAlvoRetorno, "  ABOVE TARGET"));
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
    try {
        // Memory first, while this process is small (see MedirMemoria).
        MedirMemoria(titulos, pasta);
        std::printf("escrita e leitura (medianas de %d execuções):\n", kExecucoes);
        for (const Layout& l : layouts) Medir(l, titulos, pasta);
    } catch (const std::exception& e) {
        std::printf("FALHOU: %s\n", e.what());
        std::filesystem::remove_all(pasta);
        return 1;
    }
    std::filesystem::remove_all(pasta);
    return 0;
}
