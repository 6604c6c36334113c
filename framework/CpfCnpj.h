#pragma once

// Taxpayer numbers as the screens show them.

#include "platform/db/DataSet.h"

#include <QString>

namespace korva::framework {

// A CPF or CNPJ as it is shown, stored punctuated or bare: by its shape, the
// letters of an alphanumeric CNPJ in capitals ("12.ABC.345/01DE-35"); another
// text as it is. The rule of platform/cpfcnpj, korva.formata_cnpj and
// korva.formata_cpf.
QString FormataCpfCnpj(const QString& Numero);
// The field shown so, while it keeps the stored text (searches, filters,
// orders and edits read that); a row whose `CampoTipo` is "E", a foreign
// document, shows it as stored. Set in the dataset's AfterOpen: opening makes
// its fields anew.
void ExibeCpfCnpj(platform::db::DataSet& DataSet, const QString& Campo, const QString& CampoTipo = {});

} // namespace korva::framework
