// Printing a purchase order and the reprint list button.
#include "purchasing/CompraDireta.h"

namespace korva::purchasing {

void TF_Compra_Direta::b_imprimeClick(QObject*) {}
void TF_Compra_Direta::Impressao() {}

} // namespace korva::purchasing
