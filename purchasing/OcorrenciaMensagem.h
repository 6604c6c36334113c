#pragma once

// "Ocorrência": the chosen supplier's unread occurrences, one at a time; the
// buyer confirms the reading of each.

#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Form.h"

namespace korva::purchasing {

namespace ui = platform::ui;

class TF_Compra_Direta;

class TF_Ocorrencia_Mensagem : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Ocorrencia_Mensagem(TF_Compra_Direta* tela);

    ui::Label* Label1; // "Atenção"
    ui::DBText* DBText_CGC;
    ui::DBText* DBText_RazaoSocial;
    ui::DBMemo* DBMemo1;
    ui::DBText* DBText_Usuario;
    ui::DBText* DBText_Data;
    ui::SpeedButton* SpeedButton1; // confirms the reading
    ui::SpeedButton* NavPrimeiro;
    ui::SpeedButton* NavAnterior;
    ui::SpeedButton* NavProximo;
    ui::SpeedButton* NavUltimo;

    void SpeedButton1Click(QObject* sender);
    // The navigator follows the occurrences as they are when the window shows.
    void FormShow() override;

private:
    void atualizaNavegador();
    TF_Compra_Direta* tela_;
};

} // namespace korva::purchasing
