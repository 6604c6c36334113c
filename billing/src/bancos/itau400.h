#pragma once

// Bank 341's CNAB 400 layout, which bank 653 writes and reads too: the two differ only in
// the bank code the titles and files carry and in the bank name.

#include <memory>
#include <string>
#include <vector>

#include "korva/billing/bancos.h"

namespace korva::billing::itau400 {

// The remittance writer; the bank and the collection must outlive it.
std::unique_ptr<TcbEscritorRemessa> EscritorRemessa(const TcbBancoBase& banco, const TcbCobranca& ACobranca);
bool LerRetorno(const TcbBancoBase& banco, TcbCobranca& ACobranca, const std::vector<std::string>& Retorno);

}  // namespace korva::billing::itau400
