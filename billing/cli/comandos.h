#pragma once

#include <string>
#include <vector>

namespace korva::cobranca {

// A subcommand of the driver: its name, its usage line and what it runs. Each returns
// the process's exit status (0 done, 1 the engine or the input refused, 2 bad usage).
struct Comando {
    const char* nome;
    const char* uso;
    const char* descricao;
    int (*executar)(const std::vector<std::string>& argumentos);
};

int ExecutarCodigo(const std::vector<std::string>& argumentos);
int ExecutarRemessa(const std::vector<std::string>& argumentos);
int ExecutarRetorno(const std::vector<std::string>& argumentos);
// Only in the full build (the slips need the report layer).
int ExecutarPdf(const std::vector<std::string>& argumentos);

// Thrown for a command line that does not fit the command's usage.
struct ErroUso {
    std::string mensagem;
};

}  // namespace korva::cobranca
