#pragma once

// Bank 341's CNAB 400 layout, which bank 653 writes and reads too: the two differ only in
// the bank code the titles and files carry and in the bank name.

#include <string>
#include <vector>

#include "korva/billing/bancos.h"

namespace korva::billing::itau400 {

bool GerarRemessa(const TcbBancoBase& banco, TcbCobranca& ACobranca, std::vector<std::string>& Remessa);
bool LerRetorno(const TcbBancoBase& banco, TcbCobranca& ACobranca, const std::vector<std::string>& Retorno);

}  // namespace korva::billing::itau400
