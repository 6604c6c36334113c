#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QVBoxLayout>

// The base forms every screen is built on: the white tool bar at the top, the
// close command, Enter-key navigation and the note of the screen shown last.
namespace korva::framework {

namespace ui = platform::ui;

// The name of the last single-window or list form shown (passed to PermissaoAcao).
extern QString FormularioAtual;

// The user's rights on the screen in use; true denies.
struct Direitos {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
Direitos LeDireitos();

// How the Enter key moves on a form.
struct EnterRule {
    bool gridColumns = true;     // in a data grid: the next column
    bool memoKeepsEnter = false; // in a memo: a new line
    bool ignoreMoveFailure = false;
    bool noControlPasses = false;
};
void NavegaEnter(ui::Form& form, int& key, const EnterRule& rule);

// The common frame: Panel_ToolBar (Panel_TopToolBar, ToolBar1, Bevel_Panel)
// over the client area where descendants place their controls.
class TF_BaseForm : public ui::Form {
    Q_OBJECT
public:
    explicit TF_BaseForm(QWidget* owner = nullptr);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    QFrame* Bevel_Panel;
    // Where the descendants' controls go (a vertical layout by default).
    QWidget* Client() const { return client_; }
    QVBoxLayout* ClientLayout() const { return clientLayout_; }

    ui::SpeedButton* AddButton(const QString& name, const QString& caption, const QString& hint, const QString& glyph)
    {
        return ToolBar1->AddButton(name, caption, hint, glyph);
    }

protected:
    QVBoxLayout* frame_;

private:
    QWidget* client_;
    QVBoxLayout* clientLayout_;
};

class TF_Global_Form : public TF_BaseForm {
    Q_OBJECT
public:
    explicit TF_Global_Form(QWidget* owner = nullptr);
    virtual void B_SairClick(QObject* sender);
};

class TF_Single_Form : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Single_Form(QWidget* owner = nullptr);
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormKeyPress(int& key) override;
    void B_SairClick(QObject* sender) override;
    virtual void Sair1Click(QObject* sender);
};

class TF_Global_Form5 : public TF_BaseForm {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);
    QFrame* Panel_Separator_1;
    virtual void B_SairClick(QObject* sender);
};

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormKeyPress(int& key) override;
    void B_SairClick(QObject* sender) override;
    virtual void Sair1Click(QObject* sender);
};

// A small OK / Cancel dialog; descendants set the OK result in their own OK step.
class TFilter : public TF_BaseForm {
    Q_OBJECT
public:
    explicit TFilter(QWidget* owner = nullptr);
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    virtual void B_OKClick(QObject* sender);
    virtual void B_CancelaClick(QObject* sender);
    void FormKeyPress(int& key) override;
};

class TFilter5 : public TF_BaseForm {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* owner = nullptr);
    ui::SpeedButton* SpeedButton2; // "&OK"
    ui::SpeedButton* SpeedButton1; // "&Cancela"
    virtual void SpeedButton2Click(QObject* sender);
    virtual void SpeedButton1Click(QObject* sender);
    void FormKeyPress(int& key) override;
};

class TDetail_Form : public TF_BaseForm {
    Q_OBJECT
public:
    explicit TDetail_Form(QWidget* owner = nullptr);
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Sair;
    virtual void B_SairClick(QObject* sender);
};

} // namespace korva::framework
