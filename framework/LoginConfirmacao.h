#pragma once

#include "framework/Bases.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <memory>

// The credential confirmation: a supervisor types a database user and
// password, proved by a separate, temporary connection to the same server.
namespace korva::framework {

class TF_Login_Confirmacao : public TFilter {
    Q_OBJECT
public:
    explicit TF_Login_Confirmacao(QWidget* owner = nullptr);
    ~TF_Login_Confirmacao() override;

    QLabel* Image1;
    ui::Label* Label1;
    ui::Label* Label2;
    ui::Label* Label3;
    ui::Edit* Usuario; // upper case
    ui::Edit* Senha;   // lower case, shown as "*"
    platform::db::Query Query1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Cancel1;

    // Read by the caller after the modal run.
    bool conectou = false;
    QString current_user;

    // Whether the user named in Usuario may accept customer returns on a load list.
    bool permiteClienteDevRomaneio();

    void FormShow() override;
    void FormActivate() override;
    void FormClose(ui::CloseAction& action) override;
    void FormKeyPress(int& key) override;
    void B_OKClick(QObject* sender) override;
    void B_CancelaClick(QObject* sender) override;

private:
    // Only while the credentials are being proved; the password lives nowhere else.
    std::unique_ptr<platform::db::Connection> Database_Login;
    bool confirma(const QString& usuario, const QString& senha);
};

extern TF_Login_Confirmacao* F_Login_Confirmacao;

} // namespace korva::framework
