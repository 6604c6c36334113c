// The open order of the purchasing screen: items in and out, save and cancel.
#include "purchasing/CompraDireta.h"

namespace korva::purchasing {

void TF_Compra_Direta::b_adicionaClick(QObject*) {}
void TF_Compra_Direta::b_removeClick(QObject*) {}
void TF_Compra_Direta::b_modificaClick(QObject*) {}
void TF_Compra_Direta::b_gravaClick(QObject*) {}
void TF_Compra_Direta::b_cancelaClick(QObject*) {}

} // namespace korva::purchasing
