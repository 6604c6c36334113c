#pragma once

#include <string>

#include "korva/billing/modelo.h"

namespace korva::cobranca {

// Reads a title from its JSON description (billing/README.md). Unknown keys, wrong
// types, malformed amounts and dates fail with an ErroCobranca naming the key.
korva::billing::TcbTitulo LerTituloJson(const std::string& caminho);
korva::billing::TcbTitulo TituloDeJson(const std::string& json, const std::string& origem);

}  // namespace korva::cobranca
