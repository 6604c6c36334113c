// korva-cobranca: the bank-slip engine from the command line.

#include <array>
#include <cstring>
#include <iostream>
#include <new>

#include "comandos.h"
#include "korva/billing/bancos.h"
#include "korva/billing/erros.h"

namespace {

using korva::cobranca::Comando;

#ifdef KORVA_BOLETOS
// Must match the entries of kComandos under the same macro. One initialiser too many does not
// compile, while one too few leaves a zeroed entry whose null nome would reach strcmp.
constexpr std::size_t kNumeroComandos = 4;
#else
constexpr std::size_t kNumeroComandos = 3;
#endif

constexpr std::array<Comando, kNumeroComandos> kComandos{{
    {"codigo", "codigo <titulo.json> [--png arquivo.png]",
     "nosso número com o dígito, código de barras e linha digitável do título",
     korva::cobranca::ExecutarCodigo},
    {"remessa", "remessa <cobranca.json> <arquivo-remessa>",
     "grava o arquivo remessa dos títulos da cobrança, no layout e pelo banco do primeiro título",
     korva::cobranca::ExecutarRemessa},
    {"retorno", "retorno <arquivo-retorno> [--json]",
     "lê o arquivo retorno do banco e mostra o relatório dos títulos (ou o JSON, com --json)",
     korva::cobranca::ExecutarRetorno},
#ifdef KORVA_BOLETOS
    {"pdf", "pdf <titulos.json> <arquivo.pdf>",
     "grava num só PDF os boletos do título ou da cobrança do arquivo",
     korva::cobranca::ExecutarPdf},
#endif
}};

void Uso(std::ostream& saida) {
    saida << "uso: korva-cobranca <comando> [argumentos]\n\ncomandos:\n";
    for (const auto& c : kComandos) saida << "  " << c.uso << "\n      " << c.descricao << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // argc is tested first, so argv[1] is read only when it exists. Help that was asked for goes
    // to standard output with status 0; a missing command prints the same text to standard error
    // with status 2.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Uso(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    // The commands look bank rules up in the module's registry, which is empty until this call.
    korva::billing::RegistrarBancos();

    for (const auto& c : kComandos) {
        if (std::strcmp(argv[1], c.nome) != 0) continue;
        // With only the command name given, both iterators are equal and the command receives an
        // empty list.
        const std::vector<std::string> argumentos(argv + 2, argv + argc);
        try {
            return c.executar(argumentos);
        } catch (const korva::cobranca::ErroUso& e) {
            // ErroUso does not derive from std::exception, so without its own handler it would
            // fall to the last one and lose its message.
            std::cerr << "korva-cobranca: " << e.mensagem << "\nuso: korva-cobranca " << c.uso << "\n";
            return 2;
        } catch (const korva::billing::ErroCobranca& e) {
            std::cerr << "korva-cobranca: " << e.what() << "\n";
            return 1;
        } catch (const std::bad_alloc&) {
            // bad_alloc derives from std::exception, so its handler has to stand before the
            // general one to be reached.
            std::cerr << "korva-cobranca: memória insuficiente para concluir o comando\n";
            return 1;
        } catch (const std::exception& e) {
            // Nothing leaves main as an abort: whatever failed is said and the run ends as refused.
            std::cerr << "korva-cobranca: " << e.what() << "\n";
            return 1;
        } catch (...) {
            std::cerr << "korva-cobranca: falha inesperada\n";
            return 1;
        }
    }
    // Reached only when no name matched: a match returns from the try block or from one of its
    // handlers.
    std::cerr << "korva-cobranca: comando desconhecido \"" << argv[1] << "\"\n";
    Uso(std::cerr);
    return 2;
}
