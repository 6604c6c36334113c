#pragma once

#include "framework/Bases.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <exception>

namespace korva::module {

namespace ui = platform::ui;

// The error form: the one handler of failures a screen does not handle. It
// shows the text the database gives for the raw message and keeps the raw
// message as technical detail; accounting failures ("CTB_ONLINE") list the
// inconsistencies recorded instead.
class TF_Erro : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);

    QLabel* Image1;
    QLabel* Image2;
    ui::Memo* Memo1;
    ui::SpeedButton* SpeedButton1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Copiarinformaestcnicas1;
    ui::MenuItem* Fechar1;
    QString sMensagemTecnica;

    void Translate(std::exception_ptr error);
    void Translate(const QString& message, const QString& technical);
    // A lost connection: said plainly, without asking the database, with the
    // offer to reconnect.
    void ConexaoPerdida(const QString& texto, const QString& technical);
    void SpeedButton1Click(QObject* sender);
    void Copiarinformaestcnicas1Click(QObject* sender);
    // Sized to the message: a line gets a small form, a long text at most
    // the screen, the rest scrolling in the memo.
    void AjustaAoTexto();

protected:
    void paintEvent(QPaintEvent* e) override;
};

class TF_ProcessarContabilizacaoInconsistencia : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);

    platform::db::Query Q_Inconsistencia;
    platform::db::DataSource DS_Inconsistencia;
    ui::DBGrid* cxGrid1;
    QLabel* Footer;
    ui::SpeedButton* B_Imprime;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate() override;
    void FormShow() override;
    void B_ImprimeClick(QObject* sender);
};

extern TF_Erro* F_Erro;
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

} // namespace korva::module
