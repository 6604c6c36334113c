#pragma once

#include <functional>
#include <string>

#include "korva/billing/modelo.h"

namespace korva::cobranca {

// Reads a title from its JSON description (billing/README.md). Unknown keys, wrong
// types, malformed amounts and dates fail with an ErroCobranca naming the key.
korva::billing::TcbTitulo LerTituloJson(const std::string& caminho);
korva::billing::TcbTitulo TituloDeJson(const std::string& json, const std::string& origem);
// Reads a collection file (billing/README.md): the file's data, one assignor and its titles.
void LerCobrancaJson(const std::string& caminho, korva::billing::TcbCobranca& cobranca);
// The same file read title by title, for a collection too large to hold: the file's data
// and assignor into `cobranca` (its Titulos stays empty), then each title, in file order,
// handed to `aoLerTitulo`. Only the file's text and one title are held at a time.
void LerCobrancaJsonPorTitulo(const std::string& caminho, korva::billing::TcbCobranca& cobranca,
                              const std::function<void(korva::billing::TcbTitulo&)>& aoLerTitulo);
void CobrancaDeJson(const std::string& json, const std::string& origem, korva::billing::TcbCobranca& cobranca);

}  // namespace korva::cobranca
