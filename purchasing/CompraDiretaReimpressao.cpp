// "Ordens Compra": the reprint list of the purchasing screen.
#include "purchasing/CompraDireta.h"

namespace korva::purchasing {

void TF_Compra_Direta::b_imprimeClick(QObject*) {}

} // namespace korva::purchasing
