/*
 * Runs the module's load, session sync and unload against a real test database. Each test starts
 * from LibraryLoad and ends with LibraryExit, and the global data module can be used only between
 * those two calls. There are two ways to a connection: DBSync attaches the host's and takes its
 * parameters from the `*BDE*` rows of korva_session, while Open on Database1 makes one from the
 * lines put in Params. The tests then look at Params, at the active language and at the session
 * itself through SQL. Some unload halfway through to see what is released and whether a second
 * load works.
 */
#include "module/Library.h"

#include "framework/PesquisaGlobal.h"
#include "framework/PesquisaGlobal5Report.h"
#include "module/Erro.h"

#include "korva/billing/bancos.h"
#include "korva/billing/erros.h"

#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "tests/support/LoginRole.h"
#include "tests/support/TestDatabase.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace korva;
using korva::platform::db::Connection;

namespace {

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { module::LibraryLoad(); }
    // Must bear a second call: the Qt button test has already unloaded the module when this runs.
    void TearDown() override { module::LibraryExit(); }

    // The position in the list goes into n_value, starting again at 1 on every call. The rows are
    // written through db, the same session that the tests then pass to DBSync, because rows of
    // another session would not be seen.
    void writeRows(const QList<QPair<QString, QString>>& rows)
    {
        int order = 0;
        for (const auto& [name, value] : rows)
            db.scalar(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values ($1, $2, $3)"),
                      {name, value, ++order});
    }
    // Dereferences the global data module, so it must not be called between LibraryExit and the
    // next LibraryLoad.
    platform::db::Database& database1() { return module::DataModule_Library->Database1; }
    int language() { return module::DataModule_Library->siLangDispatcher_Main.ActiveLanguage(); }

    // Built before SetUp and destroyed after TearDown, so the host's connection is still there
    // while the module unloads.
    test::TestDatabase db;
};

} // namespace

TEST_F(LibraryTest, DBSyncLoadsTheHostsParametersAndDeletesThem)
{
    db.scalar(QStringLiteral("select pkg_korva.set_empresa(4)"));
    // The list mixes a repeated name, a name with the marker twice and a name without it. The
    // marker is cut wherever it occurs, so `*BDE*X*BDE*Y` becomes XY, and OUTRA is neither loaded
    // nor deleted.
    writeRows({{QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("host=/tmp dbname=korva")},
               {QStringLiteral("*BDE*USER NAME"), QStringLiteral("ana")},
               {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3")},
               {QStringLiteral("*BDE*USER NAME"), QStringLiteral("bia")},
               {QStringLiteral("*BDE*X*BDE*Y"), QStringLiteral("z")},
               {QStringLiteral("OUTRA"), QStringLiteral("fica")}});
    module::DBSync(&db.connection());

    // Compares addresses: the module works on the host's own connection object, not on a second
    // one.
    EXPECT_EQ(database1().Handle(), &db.connection());
    EXPECT_EQ(database1().Params().lines(),
              (QStringList{QStringLiteral("SERVER NAME=host=/tmp dbname=korva"), QStringLiteral("USER NAME=ana"),
                           QStringLiteral("LANGUAGE=3"), QStringLiteral("USER NAME=bia"), QStringLiteral("XY=z")}));
    // Both USER NAME lines are kept, and a lookup by name gives the first, here ana rather than
    // bia.
    EXPECT_EQ(database1().Params().Values(QStringLiteral("USER NAME")), QStringLiteral("ana"));
    EXPECT_EQ(language(), 3);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.korva_session where name like '*BDE*%'")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva.korva_session")).toInt(), 1);
    // Attaching the host's handle is not a connection of the module's own: the
    // host's session settings stay as they were.
    EXPECT_EQ(db.scalar(QStringLiteral("select pkg_korva.get_empresa()")).toInt(), 4);

    // The rows are gone: a second DBSync loads an empty list.
    module::DBSync(&db.connection());
    EXPECT_TRUE(database1().Params().lines().isEmpty());
    // Without a LANGUAGE row the language returns to 1; the 3 of the first sync is not carried
    // over.
    EXPECT_EQ(language(), 1);
}

TEST_F(LibraryTest, LanguageFallsBackToPortuguese)
{
    // Text that is no number and the out-of-range 9 both end as language 1, while blanks around a
    // valid number are ignored, so " 2 " gives 2.
    for (const char* value : {"abc", "", "9", " 2 "}) {
        writeRows({{QStringLiteral("*BDE*LANGUAGE"), QString::fromUtf8(value)}});
        module::DBSync(&db.connection());
        EXPECT_EQ(language(), qstrcmp(value, " 2 ") == 0 ? 2 : 1) << value;
    }
}

// Qt's own buttons and dialogs follow the session's language, and the host
// gets its own texts back when the module unloads.
TEST_F(LibraryTest, QtsOwnButtonsSpeakTheSessionsLanguage)
{
    // Builds a new button box on each call, so the texts come from the translations installed at
    // that moment and not from an earlier case.
    auto textos = [] {
        QDialogButtonBox caixa(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
        return caixa.button(QDialogButtonBox::Yes)->text() + QLatin1Char('|') +
               caixa.button(QDialogButtonBox::Cancel)->text();
    };
    const struct {
        const char* language;
        // Language 1 comes back at the end to show that a later sync replaces the translation of
        // the one before. Cancelar is the same in Portuguese and Spanish, so only the first button
        // tells those two apart.
        const char* textos;
    } casos[] = {{"1", "&Sim|Cancelar"}, {"3", "&Yes|Cancel"}, {"2", "&Sí|Cancelar"}, {"1", "&Sim|Cancelar"}};
    for (const auto& c : casos) {
        writeRows({{QStringLiteral("*BDE*LANGUAGE"), QString::fromLatin1(c.language)}});
        module::DBSync(&db.connection());
        EXPECT_EQ(textos(), QString::fromUtf8(c.textos)) << c.language;
    }
    // The last case left Portuguese active, so the English texts below can only appear if
    // unloading takes that translation out.
    module::LibraryExit();
    EXPECT_EQ(textos(), QStringLiteral("&Yes|Cancel"));
}

TEST_F(LibraryTest, ParametersOfOneSessionAreInvisibleToAnother)
{
    auto other = db.connect();
    other->scalar(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*PASSWORD', 'x', 1)"));
    module::DBSync(&db.connection());
    EXPECT_TRUE(database1().Params().lines().isEmpty());
    // The sync deleted nothing here: the other session still sees its own row.
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from korva.korva_session")).toInt(), 1);
    // And the application role cannot read the rows behind the view.
    db.exec(QStringLiteral("set role korva_user"));
    EXPECT_THROW(db.scalar(QStringLiteral("select count(*) from korva.korva_session_dados")), platform::DatabaseError);
}

// What a connection of the module's own needs (the integration log's) is kept
// from the host's connection in memory: the password too, which no table and
// no parameter line holds. The installation's time-outs are set on the session.
TEST_F(LibraryTest, TheHostsConnectionOptionsStayInMemoryAndTheTimeOutsAreSet)
{
    test::LoginRole ana(db, QStringLiteral("ana"));
    auto c = ana.connect();
    // SET ROLE changes current_user but not session_user, so the sync runs under the application
    // role while the login remains ana.
    c->execScript(QStringLiteral("set role korva_user; select pkg_korva.set_empresa(7)"));
    c->scalar(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*USER NAME', $1, 1)"),
              {ana.name()});
    module::DBSync(c.get());
    const platform::db::ConnectionOptions& o = module::DataModule_Library->OpcoesConexao();
    EXPECT_EQ(o.user, ana.name());
    EXPECT_EQ(o.password, ana.password());
    EXPECT_EQ(o.dbname, db.name());
    EXPECT_FALSE(database1().Params().Text().contains(ana.password()));
    EXPECT_EQ(database1().Params().Values(QStringLiteral("USER NAME")), ana.name());
    EXPECT_EQ(c->scalar(QStringLiteral("show lock_timeout")).toString(), QStringLiteral("10s"));
    EXPECT_EQ(c->scalar(QStringLiteral("show statement_timeout")).toString(), QStringLiteral("5min"));
    // A connection from those options is the same login.
    platform::db::Connection segunda(o);
    // Asks for session_user because it names the login whatever role the session has taken on.
    EXPECT_EQ(segunda.scalar(QStringLiteral("select session_user")).toString(), ana.name());
    // The connection c is destroyed when this body ends, before TearDown unloads the module.
    // Syncing once more moves the module to db's connection, which lives longer.
    module::DBSync(&db.connection());
}

TEST_F(LibraryTest, AConnectionOfItsOwnSetsTheSessionUp)
{
    auto& dbc = database1();
    dbc.Params().Assign({QStringLiteral("SERVER NAME=") + db.conninfo(), QStringLiteral("DEFAULT COMPANY=12")});
    dbc.Open();
    ASSERT_TRUE(dbc.Connected());
    Connection& own = dbc.connection();
    EXPECT_NE(&own, &db.connection());
    EXPECT_EQ(own.scalar(QStringLiteral("select current_user")).toString(), QStringLiteral("korva_user"));
    EXPECT_EQ(own.scalar(QStringLiteral("select pkg_korva.get_empresa()")).toInt(), 12);
    EXPECT_EQ(own.scalar(QStringLiteral("show datestyle")).toString(), QStringLiteral("ISO, DMY"));
    EXPECT_EQ(own.scalar(QStringLiteral("show lock_timeout")).toString(), QStringLiteral("10s"));
    // Acts on the connection already open: company 12 becomes 5 without a reopen.
    module::DataModule_Library->SetEmpresa(5);
    EXPECT_EQ(own.scalar(QStringLiteral("select pkg_korva.get_empresa()")).toInt(), 5);
    dbc.Close();

    dbc.Params().Assign({QStringLiteral("SERVER NAME=") + db.conninfo(), QStringLiteral("DEFAULT COMPANY=abc")});
    dbc.Open();
    // A DEFAULT COMPANY that is no number, here abc, gives company 1 instead of an error.
    EXPECT_EQ(dbc.connection().scalar(QStringLiteral("select pkg_korva.get_empresa()")).toInt(), 1);
    dbc.Close();
}

TEST_F(LibraryTest, AFailingSessionStepReachesTheCaller)
{
    auto& dbc = database1();
    // Takes away a function that the session setup calls, so the failure comes after the server
    // has accepted the connection. Open must pass the error on and not leave a half-prepared
    // session marked as connected.
    db.exec(QStringLiteral("drop function korva.set_nls_parameters()"));
    dbc.Params().Assign({QStringLiteral("SERVER NAME=") + db.conninfo()});
    EXPECT_THROW(dbc.Open(), platform::DatabaseError);
    EXPECT_FALSE(dbc.Connected());
}

TEST_F(LibraryTest, LibExitLeavesNothingAlive)
{
    module::DBSync(&db.connection());
    ASSERT_NE(module::DataModule_Library, nullptr);
    // Loading made the four search dialogs and the error form.
    ASSERT_NE(framework::F_PesquisaGlobal, nullptr);
    ASSERT_NE(framework::F_PesquisaGlobal5Report, nullptr);
    ASSERT_NE(module::F_Erro, nullptr);
    module::LibraryExit();
    EXPECT_EQ(module::DataModule_Library, nullptr);
    EXPECT_EQ(module::ModuleApplication, nullptr);
    EXPECT_EQ(module::F_Erro, nullptr);
    EXPECT_EQ(framework::F_PesquisaGlobal, nullptr);
    EXPECT_EQ(framework::F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(framework::F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(framework::F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(platform::db::Database::Find(QStringLiteral("DATA_BASE")), nullptr);
    // Shows that loading works again after a full unload, and leaves the module loaded for
    // TearDown.
    module::LibraryLoad();
    EXPECT_NE(platform::db::Database::Find(QStringLiteral("DATA_BASE")), nullptr);
}

// The bank-slip engine is part of the module: its 27 bank classes are found by name from
// the load on, and freed at LibExit.
TEST_F(LibraryTest, TheBanksAreRegisteredAtLoadAndFreedAtLibExit)
{
    // This reference is used across the unload and the reload below, so the registry object itself
    // must outlive the module's load; only its contents come and go.
    const billing::TcbRegistroBancos& registro = billing::RegistroBancos();
    const std::vector<std::string> nomes = registro.Nomes();
    ASSERT_EQ(nomes.size(), 27u);
    EXPECT_EQ(nomes.front(), "TcbBanco707");
    EXPECT_EQ(nomes.back(), "TcbBanco457");

    billing::TcbTitulo titulo;
    titulo.Cedente.ContaBancaria.Banco.Codigo = "237";
    titulo.Cedente.ContaBancaria.CodigoAgencia = "1234";
    titulo.Cedente.ContaBancaria.NumeroConta = "123456";
    titulo.Carteira = "9";
    titulo.NossoNumero = "1";
    titulo.DataVencimento = billing::EncodeDate(2010, 1, 1);
    titulo.ValorDocumento = billing::Currency::FromCents(10000);
    // The fields can be followed in the digits: bank 237, currency 9, check digit 7, due date 4469
    // (days since 7 October 1997), 0000010000 cents, then agency 1234, Carteira 09, NossoNumero
    // padded to eleven digits, account 0123456 and a closing 0.
    EXPECT_EQ(titulo.CodigoBarra().Codigo, "23797446900000100001234090000000000101234560");

    module::LibraryExit();
    EXPECT_TRUE(registro.Vazio());
    try {
        // The bank is looked up again on this call, so the same titulo that gave a bar code above
        // now fails, naming its bank code.
        titulo.CodigoBarra();
        ADD_FAILURE() << "sem os bancos registrados";
    } catch (const billing::ErroCobranca& e) {
        EXPECT_STREQ(e.what(), "Os boletos para o banco 237 não estão disponíveis");
    }
    module::LibraryLoad();
    // Still 27 after the reload: the classes are registered afresh, not added to an earlier set.
    EXPECT_EQ(registro.Nomes().size(), 27u);
}
