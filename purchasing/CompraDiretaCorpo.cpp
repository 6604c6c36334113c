// "Corpo Pedido": the open order's header dialog.
#include "purchasing/CompraDireta.h"

#include "platform/core/Error.h"
#include "platform/ui/Dialogs.h"

namespace korva::purchasing {

void TF_Compra_Direta::b_pedidoClick(QObject*)
{
    if (!F_Compra_Direta_Ordem) return;
    // The order row exists from the first item on; a header without it would
    // start an order that has no number.
    if (!Q_Ordem_Compra.Active() || Q_Ordem_Compra.IsEmpty()) {
        ui::Dialogs::MessageDlg(QStringLiteral("Adicione o primeiro item à ordem de compra antes de informar o "
                                               "Corpo do Pedido."),
                                ui::MsgDlgType::Information, ui::mbOK);
        throw platform::Abort();
    }
    F_Compra_Direta_Ordem->ShowModal();
}

} // namespace korva::purchasing
