// The credential confirmation against real roles of the test server.
#include "framework/LoginConfirmacao.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "tests/support/ModuleFixture.h"

#include <QApplication>
#include <QSet>
#include <QTest>
#include <QUuid>

using namespace korva;
using namespace korva::test;
using framework::TF_Login_Confirmacao;
namespace ui = korva::platform::ui;

namespace {

const QString kMensagem = QStringLiteral("Senha e usuário não combinam !");
const QString kGrupo = QStringLiteral("korva_senha_conferida");

// Gives each test two roles of its own and a server setting that forces a TCP login. SetUp also
// probes whether the server really checks passwords, and TearDown removes the dialog and the
// roles.
class LoginTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // Roles belong to the whole server and not to one database, so a random suffix keeps runs
        // side by side from clashing. Lower case matters because PostgreSQL folds the unquoted
        // names in CREATE ROLE, and the tests compare with the stored spelling.
        const QString sufixo = QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
        papel = QStringLiteral("sup_") + sufixo;
        travado = QStringLiteral("trv_") + sufixo;
        // Members of the group whose password the test cluster always checks over TCP
        // (tools/test adds the rule; the group is made here when another server runs).
        db.exec(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 NOLOGIN;"
                               " EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
                    .arg(kGrupo));
        // Both roles share one password, so a refusal of the second role comes from NOLOGIN and
        // not from a wrong password.
        db.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'SeGrEdO1' IN ROLE %3;"
                               " CREATE ROLE %2 NOLOGIN PASSWORD 'SeGrEdO1' IN ROLE %3;")
                    .arg(papel, travado, kGrupo));
        // Over TCP, so that the server asks for the password (a socket may
        // trust the operating-system user instead).
        QString host = qEnvironmentVariable("PGHOST");
        // A PGHOST that begins with a slash is a socket directory, so it is replaced by localhost
        // just as an empty one is.
        if (host.isEmpty() || host.startsWith(QLatin1Char('/'))) host = QStringLiteral("localhost");
        const QString port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
        servidor = QStringLiteral("host=%1 port=%2 dbname=%3").arg(host, port, db.name());
        defineServidor(servidor);
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(true);

        // The credential tests mean something only where the server checks
        // passwords on that road: they fail (never skip) where it does not.
        platform::db::ConnectionOptions o = platform::db::ConnectionOptions::parse(servidor);
        // Two probes are needed. A server that trusts everyone accepts the wrong password, leaving
        // errada false; a server that is down refuses both, leaving certa false. Only a refusal
        // followed by an acceptance sets senhasConferidas.
        o.user = papel;
        o.password = QStringLiteral("errada");
        bool errada = false;
        try {
            platform::db::Connection c(o);
        } catch (const platform::Error&) {
            errada = true;
        }
        o.password = QStringLiteral("SeGrEdO1");
        bool certa = true;
        try {
            platform::db::Connection c(o);
        } catch (const platform::Error&) {
            certa = false;
        }
        senhasConferidas = errada && certa;
    }
    void TearDown() override
    {
        // The driver is examined before clear(), which would otherwise wipe the failures and the
        // scripts that were not used.
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(ui::ModalDriver::empty());
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(false);
        if (dialogo) dialogo->Free();
        // The global still points at the dialog that was just released, so it is reset before
        // events run and the next test starts.
        framework::F_Login_Confirmacao = nullptr;
        QApplication::processEvents();
        ModuleFixture::TearDown();
        // IF EXISTS lets the clean-up go through when SetUp stopped before the roles were made.
        db.exec(QStringLiteral("DROP ROLE IF EXISTS %1; DROP ROLE IF EXISTS %2;").arg(papel, travado));
    }

    // Swaps the server entry of the module's parameters, so repeated calls leave one SERVER NAME
    // line and not a growing list.
    void defineServidor(const QString& conninfo)
    {
        platform::Strings& p = database().Params();
        // Runs backwards because a deletion shifts the later entries down; a forward loop would
        // skip the one after each deletion.
        for (int i = p.Count() - 1; i >= 0; --i)
            if (p[i].startsWith(QStringLiteral("SERVER NAME="))) p.Delete(i);
        p.Add(QStringLiteral("SERVER NAME=") + conninfo);
    }

    // As a caller does: into the global, the password cleared, shown modally.
    int mostra(std::function<void(TF_Login_Confirmacao&)> script)
    {
        // The dialog is kept after it closes, so a test can still read conectou, current_user and
        // the fields. TearDown releases it.
        dialogo = ui::Form::Create<TF_Login_Confirmacao>();
        framework::F_Login_Confirmacao = dialogo;
        dialogo->Senha->clear();
        // Queued before ShowModal, which does not return until the dialog closes. The cast to a
        // reference throws if another form comes up instead.
        ui::ModalDriver::push([script](ui::Form& f) { script(dynamic_cast<TF_Login_Confirmacao&>(f)); });
        return dialogo->ShowModal();
    }

    static void digita(QLineEdit* e, const QString& texto)
    {
        e->setFocus(Qt::OtherFocusReason);
        // Selecting the old text makes the typing replace it rather than add to it.
        e->selectAll();
        typeInto(e, texto);
    }

    QString papel, travado, servidor;
    bool senhasConferidas = false;
    TF_Login_Confirmacao* dialogo = nullptr;
};

// A macro and not a function, because ASSERT_TRUE returns from the function it stands in; inside a
// helper the test body would simply go on.
#define PRECISA_DE_SENHAS() \
    ASSERT_TRUE(senhasConferidas) << "the server does not check the passwords of " << kGrupo.toStdString() \
                                  << " members over " << servidor.toStdString() \
                                  << " (tools/test makes the test cluster check them)"

TEST_F(LoginTest, TheRightPasswordIsConfirmedAndTheUserReturnedInUpperCase)
{
    PRECISA_DE_SENHAS();
    const int r = mostra([&](TF_Login_Confirmacao& d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Login"));
        EXPECT_EQ(d.Usuario->Text(), db.scalar(QStringLiteral("select pg_temp.login()")).toString().toUpper());
        digita(d.Usuario, papel);
        // The field shows the name in capitals while the role is stored in lower case. PostgreSQL
        // compares login names exactly, so the mrOk below also shows that the dialog does not send
        // the name as displayed.
        EXPECT_EQ(d.Usuario->Text(), papel.toUpper());
        QTest::keyClick(d.Usuario, Qt::Key_Return); // Enter does not move on
        EXPECT_EQ(d.ActiveControl(), d.Usuario);
        digita(d.Senha, QStringLiteral("SeGrEdO1"));
        EXPECT_EQ(d.Senha->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.Senha->Text(), QStringLiteral("SeGrEdO1")); // sent as typed, capitals and all
        QTest::keyClick(d.Senha, Qt::Key_Return);            // Enter in the password confirms
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_TRUE(dialogo->conectou);
    EXPECT_EQ(dialogo->current_user, papel.toUpper());
    // The password field is emptied on success too, not just after a failed try.
    EXPECT_EQ(dialogo->Senha->Text(), QString());
    EXPECT_TRUE(dialogs.calls().isEmpty());
    // Nothing of the password stays with the module's database settings.
    EXPECT_FALSE(database().Params().lines().join(QLatin1Char('\n')).contains(QStringLiteral("SeGrEdO1")));
}

// Wrong credentials, a locked role and an unreachable server look the same,
// and the dialog stays open for another try.
TEST_F(LoginTest, EveryFailureGivesTheSameMessageWithTheDialogOpen)
{
    PRECISA_DE_SENHAS();
    struct Tentativa {
        const char* caso;
        QString usuario, senha, servidor;
    };
    // Each row breaks one thing and keeps the rest valid. "segredo1" differs from the real
    // password in case alone, and port 1 stands for a server that does not answer.
    const QList<Tentativa> tentativas = {
        {"senha errada", papel, QStringLiteral("errada"), servidor},
        {"senha em minúsculas", papel, QStringLiteral("segredo1"), servidor},
        {"senha em branco", papel, QString(), servidor},
        {"papel sem login", travado, QStringLiteral("SeGrEdO1"), servidor},
        {"usuário desconhecido", QStringLiteral("ninguem_") + papel, QStringLiteral("SeGrEdO1"), servidor},
        {"servidor fora do ar", papel, QStringLiteral("SeGrEdO1"), QStringLiteral("host=localhost port=1 dbname=") + db.name()},
    };
    const int r = mostra([&](TF_Login_Confirmacao& d) {
        int mensagens = 0;
        for (const Tentativa& t : tentativas) {
            SCOPED_TRACE(t.caso);
            // Set for each try, since the dialog has to pick up the server from the parameters at
            // the moment of the click and not when it was created.
            defineServidor(t.servidor);
            digita(d.Usuario, t.usuario);
            digita(d.Senha, t.senha);
            QTest::mouseClick(d.B_OK, Qt::LeftButton);
            // The counter demands exactly one new message per try. It is an ASSERT because last()
            // below needs a list that is not empty.
            ASSERT_EQ(dialogs.texts().size(), ++mensagens);
            EXPECT_EQ(dialogs.texts().last(), kMensagem);
            EXPECT_EQ(dialogs.calls().last().type, ui::MsgDlgType::Error);
            EXPECT_TRUE(d.isVisible());
            EXPECT_FALSE(d.conectou);
            // After a failure the password is gone and has the focus, while the user name stays,
            // so the next try needs just the password.
            EXPECT_EQ(d.Senha->Text(), QString());
            EXPECT_EQ(d.ActiveControl(), d.Senha);
        }
        QTest::keyClick(d.Senha, Qt::Key_Escape); // Esc cancels
    });
    EXPECT_EQ(r, ui::mrCancel);
    EXPECT_FALSE(dialogo->conectou);
    EXPECT_EQ(dialogo->current_user, QString());
}

TEST_F(LoginTest, TheReturnPermissionComesFromTheStaffRow)
{
    // The company and the partners go in before the staff rows that refer to them. The username is
    // stored in lower case but asked for in capitals below, so the lookup has to ignore case.
    db.exec(QStringLiteral("insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');"
                           "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome) values (7, 7, 'Supervisor'), (8, 8, 'Outro');"
                           "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username,"
                           " permite_cliente_dev_romaneio) values (7, 7, 1, 'PR', 'Supervisor', '%1', 1), (8, 8, 1, 'PR', 'Outro', 'outro', 0);")
                .arg(papel));
    dialogo = ui::Form::Create<TF_Login_Confirmacao>();
    // The two refusals have different causes: OUTRO has a staff row with the permission at 0,
    // while NINGUEM has no row at all.
    const QList<QPair<QString, bool>> casos = {{papel.toUpper(), true}, {QStringLiteral("OUTRO"), false}, {QStringLiteral("NINGUEM"), false}};
    for (const auto& [usuario, permite] : casos) {
        dialogo->Usuario->SetText(usuario);
        EXPECT_EQ(dialogo->permiteClienteDevRomaneio(), permite) << usuario.toStdString();
    }
    // The staff table refuses rows a real database would.
    EXPECT_THROW(db.exec(QStringLiteral("insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome)"
                                        " values (9, 99, 1, 'PR', 'Sem parceiro')")),
                 platform::DatabaseError);
    // Partner 8 exists here, unlike partner 99 above; what is out of range is the type 'XX'.
    EXPECT_THROW(db.exec(QStringLiteral("insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome)"
                                        " values (9, 8, 1, 'XX', 'Outro')")),
                 platform::DatabaseError);
}

TEST_F(LoginTest, TheDialogRendersAsAFinishedWindow)
{
    // No password check is required first, because this script cancels without trying to connect.
    mostra([&](TF_Login_Confirmacao& d) {
        digita(d.Senha, QStringLiteral("abc"));
        QApplication::processEvents();
        const QImage image = d.grab().toImage();
        // Samples every third pixel both ways, about one in nine. A blank or unpainted window has
        // very few colours, so more than 8 is enough to tell them apart.
        QSet<QRgb> cores;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) cores.insert(image.pixel(x, y));
        EXPECT_GT(cores.size(), 8);
        // A picture is written only when the variable names a directory; the test does not depend
        // on it.
        const QByteArray dir = qgetenv("KORVA_SCREENSHOTS");
        if (!dir.isEmpty()) image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/login.png"));
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
    EXPECT_FALSE(dialogo->conectou);
}

} // namespace
