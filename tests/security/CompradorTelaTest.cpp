// The module bound to a buyer's own login, as korva-host binds it: the screens
// still save and approve orders; a row another user holds gives up with the
// "being changed" message; a session killed during a save says so plainly,
// leaves nothing half-written and reconnects.
#include "host/HostSession.h"
#include "platform/core/InstallationSettings.h"
#include "platform/db/Connection.h"
#include "tests/ordem/OrdemFixture.h"
#include "tests/support/LoginRole.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

using namespace korva;
using namespace korva::purchasing;
namespace ui = korva::platform::ui;
using korva::platform::db::Connection;
using korva::platform::db::ConnectionOptions;

namespace {

const QString kSendoAlterado = QStringLiteral("O registro está sendo alterado por outro usuário. Tente novamente em instantes.");

class CompradorTelaTest : public test::OrdemFixture {
protected:
    void SetUp() override
    {
        // The installation's settings, read when the module loads.
        ASSERT_TRUE(pasta.isValid());
        QFile conf(pasta.filePath(QStringLiteral("korva.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[database]\nlock_timeout_ms=300\n");
        conf.close();
        qputenv("KORVA_SETTINGS", conf.fileName().toLocal8Bit());
        test::OrdemFixture::SetUp();
        comprador = std::make_unique<test::LoginRole>(db, QStringLiteral("comprador"));
        db.exec(QStringLiteral("insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, permite_compra_direta)"
                               " values ('%1', 1, 1, 1), ('%1', 1, 2, 1), ('%1', 2, 1, 0)")
                    .arg(comprador->name()));
        host::HostSettings s;
        s.connection = comprador->conninfo();
        conexao = host::connectHost(s);
        module::DBSync(conexao.get());
    }
    void TearDown() override
    {
        test::OrdemFixture::TearDown();
        conexao.reset();
        comprador.reset();
        qunsetenv("KORVA_SETTINGS");
        platform::InstallationSettings::load();
    }

    int pidDoModulo() { return database().connection().scalar(QStringLiteral("select pg_backend_pid()")).toInt(); }

    // Another user's session holding the order's row, as a second buyer editing it would.
    std::unique_ptr<Connection> seguraOrdem(double numero)
    {
        auto outro = db.connect();
        outro->StartTransaction();
        outro->scalar(QStringLiteral("select 1 from korva_mat.ordem_compra where numero_ordem_compra = $1 for update"), {numero});
        return outro;
    }

    QTemporaryDir pasta;
    std::unique_ptr<test::LoginRole> comprador;
    std::unique_ptr<Connection> conexao;
};

TEST_F(CompradorTelaTest, TheBuyerSavesAndApprovesThroughTheScreens)
{
    db.exec(QStringLiteral("update korva.config_korva set utiliza_aprovacao_ordem_compra = 1;"
                           "insert into korva_mat.alcada (sequencial_alcada, codigo_empresa, valor_limite) values (1, 1, 0);"
                           "insert into korva_mat.usuario_alcada values (1, '%1', 1)")
                .arg(comprador->name()));
    EXPECT_EQ(database().connection().scalar(QStringLiteral("select current_user")).toString(), QStringLiteral("korva_user"));
    TF_Compra_Direta* tela = ordemPronta();
    ASSERT_NE(tela, nullptr);
    const double numero = tela->numero_ordem;
    tela->Edit2->SetText(QStringLiteral("Joana"));
    dialogs.clear();
    clica(tela->b_grava);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Operação confirmada ! ")});
    EXPECT_EQ(ordem(QStringLiteral("valor_total, workflow, aprovado, usuario_aprovacao"), numero),
              QStringLiteral("395.54|1|S|") + comprador->name());
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra where numero_ordem_compra = $1 and aprovado = 1"),
                    {numero}),
              2);
}

TEST_F(CompradorTelaTest, ASaveOnARowAnotherUserHoldsGivesUpWithTheBeingChangedMessage)
{
    TF_Compra_Direta* tela = ordemPronta();
    ASSERT_NE(tela, nullptr);
    const double numero = tela->numero_ordem;
    tela->Edit2->SetText(QStringLiteral("Joana"));
    auto outro = seguraOrdem(numero);
    QString mostrada;
    esperaErro = true;
    ui::ModalDriver::push([&](ui::Form& f) {
        mostrada = static_cast<module::TF_Erro&>(f).Memo1->Text();
        f.SetModalResult(ui::mrOk);
    });
    QElapsedTimer relogio;
    relogio.start();
    clica(tela->b_grava);
    EXPECT_LT(relogio.elapsed(), 5000); // 300 ms from the settings file, not for ever
    EXPECT_EQ(mostrada, kSendoAlterado);
    EXPECT_TRUE(module::F_Erro->sMensagemTecnica.contains(QStringLiteral("55P03"))) << module::F_Erro->sMensagemTecnica.toStdString();
    // Nothing of the save was written: not the seller, not the order.
    outro->Rollback();
    EXPECT_EQ(ordem(QStringLiteral("workflow"), numero), QStringLiteral("0"));
    EXPECT_EQ(db.scalar(QStringLiteral("select nome_vendedor from korva_mat.fornecedor where codigo_fornecedor = 10")).toString(),
              QStringLiteral("Marcos"));
    // Once the other user lets go, the same save goes through.
    dialogs.clear();
    dialogs.push(ui::mrNo); // no print
    clica(tela->b_grava);
    EXPECT_EQ(ordem(QStringLiteral("workflow"), numero), QStringLiteral("1"));
}

TEST_F(CompradorTelaTest, ASessionKilledDuringTheSaveSaysSoWritesNothingAndReconnects)
{
    TF_Compra_Direta* tela = ordemPronta();
    ASSERT_NE(tela, nullptr);
    const double numero = tela->numero_ordem;
    tela->Edit2->SetText(QStringLiteral("Joana"));
    // Long enough for the session to be killed while it waits.
    database().connection().SetTimeouts(30000, 0);
    const int pid = pidDoModulo();
    auto outro = seguraOrdem(numero);
    std::atomic<bool> morto{false};
    const QString nome = db.name();
    // The save blocks on the held row after it has written the seller; a
    // second connection ends its session there.
    std::thread carrasco([&] {
        ConnectionOptions o;
        o.dbname = nome;
        Connection k(o);
        for (int i = 0; i < 1000 && !morto; ++i) {
            if (k.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = $1 and wait_event_type = 'Lock'"), {pid})
                    .toInt() > 0) {
                k.scalar(QStringLiteral("select pg_terminate_backend($1)"), {pid});
                morto = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    });
    dialogs.clear();
    dialogs.push(ui::mrYes); // reconnect
    esperaErro = true;
    clica(tela->b_grava);
    carrasco.join();
    outro->Rollback();
    ASSERT_TRUE(morto);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("A conexão com o banco de dados foi perdida: a ordem de compra não foi gravada.\r"
                                          "Deseja reconectar agora?"),
                           QStringLiteral("Conexão com o banco de dados restabelecida. Repita a operação.")}));
    EXPECT_EQ(dialogs.calls().first().type, ui::MsgDlgType::Error);
    EXPECT_EQ(ordem(QStringLiteral("workflow"), numero), QStringLiteral("0"));
    EXPECT_EQ(db.scalar(QStringLiteral("select nome_vendedor from korva_mat.fornecedor where codigo_fornecedor = 10")).toString(),
              QStringLiteral("Marcos"));
    // A new session, set up as the host's was; the screen kept the order and saves it now.
    EXPECT_NE(pidDoModulo(), pid);
    EXPECT_EQ(database().connection().scalar(QStringLiteral("select current_user || ':' || pkg_korva.get_empresa()")).toString(),
              QStringLiteral("korva_user:1"));
    dialogs.clear();
    dialogs.push(ui::mrNo); // no print
    clica(tela->b_grava);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Operação confirmada ! \rDeseja imprimir a ordem de compra ?"));
    EXPECT_EQ(ordem(QStringLiteral("workflow"), numero), QStringLiteral("1"));
    EXPECT_EQ(db.scalar(QStringLiteral("select nome_vendedor from korva_mat.fornecedor where codigo_fornecedor = 10")).toString(),
              QStringLiteral("Joana"));
}

TEST_F(CompradorTelaTest, WithoutReconnectingEveryLaterActionSaysTheConnectionIsLost)
{
    TF_Compra_Direta* tela = ordemPronta();
    ASSERT_NE(tela, nullptr);
    db.scalar(QStringLiteral("select pg_terminate_backend($1)"), {pidDoModulo()});
    esperaErro = true;
    dialogs.clear();
    dialogs.push(ui::mrNo);
    dialogs.push(ui::mrNo);
    clica(tela->b_grava);
    clica(tela->b_grava);
    ASSERT_EQ(dialogs.texts().size(), 2);
    for (const QString& t : dialogs.texts())
        EXPECT_EQ(t, QStringLiteral("A conexão com o banco de dados foi perdida: a ordem de compra não foi gravada.\r"
                                    "Deseja reconectar agora?"));
    EXPECT_FALSE(module::F_Erro->sMensagemTecnica.isEmpty());
    module::F_Erro->sMensagemTecnica.clear();
    // Any other failure on the dead connection says the same, without asking the database.
    dialogs.clear();
    dialogs.push(ui::mrNo);
    module::F_Erro->Translate(std::make_exception_ptr(platform::Error(QStringLiteral("qualquer"))));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("A conexão com o banco de dados foi perdida.\rDeseja reconectar agora?")});
    module::F_Erro->sMensagemTecnica.clear();
}

} // namespace
