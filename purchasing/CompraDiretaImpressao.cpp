// Printing a purchase order.
#include "purchasing/CompraDireta.h"

namespace korva::purchasing {

void TF_Compra_Direta::Impressao() {}

} // namespace korva::purchasing
