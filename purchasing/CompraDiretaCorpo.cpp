// "Corpo Pedido": the open order's header dialog.
#include "purchasing/CompraDireta.h"

namespace korva::purchasing {

void TF_Compra_Direta::b_pedidoClick(QObject*) {}

} // namespace korva::purchasing
