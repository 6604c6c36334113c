#pragma once

#include <stdexcept>
#include <string>

namespace korva::billing {

// Every failure of the engine: the message is the user's text, in UTF-8.
class ErroCobranca : public std::runtime_error {
public:
    explicit ErroCobranca(const std::string& mensagem) : std::runtime_error(mensagem) {}
};

// A text that had to be a number and is not (a letter where a digit belongs).
class ErroConversao : public ErroCobranca {
public:
    using ErroCobranca::ErroCobranca;
};

// Replaces each "%s" of the message, in order, with the given texts.
std::string FormatarMensagem(std::string_view modelo, std::initializer_list<std::string_view> valores);

}  // namespace korva::billing
