#pragma once

// Money of the purchase orders, to the cent, worked out in decimal: every
// figure the screens, the dialogs, the prints and the approval check show or
// store comes from here, so that all of them agree with each other and with
// the database (whose numeric is decimal too) to the last cent.
//
// An input double is taken as the shortest decimal that reads back as it
// (what the database sent, or what the buyer typed), the products are exact,
// and the one rounding is to the cent with halves to the even cent: 0.125
// gives 0.12, 0.375 gives 0.38. The database rounds the approval figure by the
// same rule (pkg_ordem_compra.arredonda_centavos).

#include <QtGlobal>

namespace korva::purchasing::dinheiro {

// The amount in whole cents.
qint64 Centavos(double valor);
// The amount rounded to the cent.
double Arredonda(double valor);

// An item's value: quantity times the unit price less its three discounts,
// with the IPI and the surcharge on top, rounded to the cent. The order of the
// percentages does not matter (the exact product is the same). Empty values
// are passed as 0.
double ValorItem(double quantidade, double unitario, double desconto, double promocional, double outros, double ipi,
                 double acrescimo);
// The order's value: the items' sum less the six header discounts compounded
// (10 and 10 leave 81 %), plus the freight, rounded to the cent.
double ValorOrdem(double somaItens, const double (&descontos)[6], double frete);

} // namespace korva::purchasing::dinheiro
