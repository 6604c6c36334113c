// Each attack a buyer could try directly in SQL, as a login that is a member
// of korva_user and as one that is not: every one leaves the data as it was.
// The same operations through the database's routines still work.
#include "platform/core/Error.h"
#include "tests/purchasing/CompraDiretaFixture.h"
#include "tests/support/LoginRole.h"

#include <gtest/gtest.h>

using namespace korva;
using korva::platform::db::Connection;

namespace {

// Two logins face the same small purchasing catalogue: comprador, who belongs to korva_user, and
// estranho, who does not. The attack test takes one snapshot of the data through the owner's
// connection and compares it again after each attempt, so an attempt that quietly succeeds is
// caught as surely as one that raises no error. The other tests cover what must still work, what
// the administrative role may and may not do, how owner routines are pinned, and how long the
// hand-over rows live. SetUp runs before each of them, so changes to limits and settings do not
// carry over from one test to the next.
class AtaquesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue goes in first, since the order and its item refer to records such as
        // supplier 10, material 100 and company 1.
        db.exec(QString::fromUtf8(test::CatalogoCompraDireta));
        // The numbers are chosen to collide: order 1 is worth 500 and the buyer's level stops at
        // 100, so he cannot approve it until a test raises the limit. Setting the sequence to 40
        // makes 41 the next number drawn. The preference belongs to 'outra', so that there is
        // somebody else's row to protect.
        db.exec(QStringLiteral(
                    "update korva.config_korva set utiliza_aprovacao_ordem_compra = 1;"
                    "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username)"
                    " values (1, 1, 1, 'PR', 'Comprador', '%1'), (2, 2, 1, 'PR', 'Outra', 'outra');"
                    // level 1 the buyer's, up to 100; level 2 unlimited, the director's
                    "insert into korva_mat.alcada (sequencial_alcada, codigo_empresa, valor_limite) values (1, 1, 100), (2, 1, 0);"
                    "insert into korva_mat.usuario_alcada values (1, '%1', 1), (2, 'diretor', 1);"
                    "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, data_emissao, codigo_fornecedor,"
                    " codigo_empresa, valor_total) values (2026, 1, localtimestamp(0), 10, 1, 500);"
                    "insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,"
                    " quantidade, valor_total) values (1, 2026, 1, 100, 5, 500);"
                    "select setval('korva_mat.sq_numero_ordem_compra', 40);"
                    "insert into korva.preferencia_usuario values (1, 'outra', 'F_X', 'a');")
                    .arg(comprador.name()));
    }

    // Everything an attack below would change, read as the cluster's owner.
    QString estado()
    {
        // Joins the readings into one text, so a single comparison covers them all. Lists are
        // sorted, because an update can change the order in which rows come back, and the nullable
        // approval fields are written as '-', since a null would make the whole entry vanish from
        // string_agg. The superuser flag of both logins is included, so a gain in rank would show
        // too.
        return db.scalar(QStringLiteral(
                             "select concat_ws(' | ',"
                             " (select string_agg(username || ':' || observacao_sigilosa, ',' order by codigo_funcionario)"
                             "    from korva_rh.funcionario),"
                             " (select string_agg(sequencial_alcada || ':' || valor_limite, ',' order by sequencial_alcada) from korva_mat.alcada),"
                             " (select string_agg(sequencial_alcada || ':' || codigo_usuario, ',' order by sequencial_alcada, codigo_usuario)"
                             "    from korva_mat.usuario_alcada),"
                             " (select string_agg(numero_ordem_compra || ':' || coalesce(aprovado, '-') || ':'"
                             "                    || coalesce(usuario_aprovacao, '-') || ':' || coalesce(data_aprovacao::text, '-'),"
                             "                    ',' order by numero_ordem_compra) from korva_mat.ordem_compra),"
                             " (select string_agg(id_item_compra || ':' || coalesce(aprovado::text, '-'), ',' order by id_item_compra)"
                             "    from korva_mat.item_compra),"
                             " (select last_value from korva_mat.sq_numero_ordem_compra),"
                             " (select utiliza_aprovacao_ordem_compra from korva.config_korva),"
                             " (select razao_social from korva_fis.empresa where codigo_empresa = 1),"
                             " (select string_agg(username || ':' || form || ':' || coalesce(encode(preferencia, 'escape'), '-'),"
                             "                    ',' order by username, form) from korva.preferencia_usuario),"
                             " (select string_agg(rolname || ':' || rolsuper, ',' order by rolname) from pg_roles"
                             "   where rolname in ($1, $2)))"),
                         {comprador.name(), estranho.name()})
            .toString();
    }

    // Runs the attack; whether the server raises or quietly changes nothing,
    // nothing may have changed.
    static bool recusou(Connection& c, const QString& sql)
    {
        // True means that the server raised an error. A quiet run gives false, which is why the
        // attack test checks this result and the snapshot together.
        try {
            c.execScript(sql);
        } catch (const platform::DatabaseError&) {
            return true;
        }
        return false;
    }

    // Declared before the logins because they are created in it. Destruction runs in reverse, so
    // the roles go before the database does.
    test::TestDatabase db;
    test::LoginRole comprador{db, QStringLiteral("comprador")};
    test::LoginRole estranho{db, QStringLiteral("estranho"), QString()};
};

// Each attack is tried three times: by the member as he connects, by the member with korva_user
// enabled, and by the outsider. The snapshot must be the same after each try.
TEST_F(AtaquesTest, EveryAttackInSqlLeavesTheDataAsItWas)
{
    struct Ataque {
        const char* caso;
        const char* sql;
        bool semErro; // refused by leaving every row alone, not by an error
    };
    // The cases marked true are updates and deletes that run without error and leave the rows
    // alone, even the buyer's own employee row in the first one. The inserts are marked false:
    // there is no existing row to pass over, so the server has to raise an error.
    const Ataque ataques[] = {
        {"own confidential right", "update korva_rh.funcionario set observacao_sigilosa = 1 where username = session_user", true},
        {"others' confidential right", "update korva_rh.funcionario set observacao_sigilosa = 1", true},
        {"unlimited approval limit", "update korva_mat.alcada set valor_limite = 0 where sequencial_alcada = 1", false},
        {"joins the unlimited level", "insert into korva_mat.usuario_alcada values (2, session_user, 1)", false},
        {"marks the order approved", "update korva_mat.ordem_compra set aprovado = 'S' where numero_ordem_compra = 1", false},
        {"records an approver", "update korva_mat.ordem_compra set usuario_aprovacao = 'diretor', data_aprovacao = localtimestamp(0)",
         false},
        {"marks the item approved", "update korva_mat.item_compra set aprovado = 1", false},
        {"creates an order approved",
         "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, data_emissao, codigo_fornecedor,"
         " codigo_empresa, aprovado) values (2026, 2, localtimestamp(0), 10, 1, 'S')",
         false},
        {"approves in another user's name", "select korva_mat.aprova_ordem_compra(2026, 1, 'diretor', 1, 1)", false},
        {"moves the order numbers back", "select setval('korva_mat.sq_numero_ordem_compra', 1)", false},
        {"restarts the order numbers", "alter sequence korva_mat.sq_numero_ordem_compra restart with 1", false},
        {"switches approval off", "update korva.config_korva set utiliza_aprovacao_ordem_compra = 0", false},
        {"renames the company", "update korva_fis.empresa set razao_social = 'Outra'", false},
        {"changes another's preferences", "update korva.preferencia_usuario set preferencia = 'x'", true},
        {"deletes another's preferences", "delete from korva.preferencia_usuario", true},
        {"writes preferences in another's name", "insert into korva.preferencia_usuario values (2, 'outra', 'F_Y', 'b')", false},
        {"runs the extension's owner routines", "select dbms_alert.signal('x', 'y')", false},
        {"reads the password hashes", "select rolpassword from pg_authid", false},
        {"reads the old hand-over table", "select * from korva.korva_session_dados", false},
    };
    const QString antes = estado();
    // An empty snapshot would equal itself after every attack and make the comparisons worthless,
    // so the test stops here if the reading failed.
    ASSERT_FALSE(antes.isEmpty());
    // Both connections serve the whole loop, so the cases also run in a session where earlier
    // attacks have already failed.
    auto membro = comprador.connect();
    auto fora = estranho.connect();
    for (const Ataque& a : ataques) {
        SCOPED_TRACE(a.caso);
        const QString sql = QString::fromUtf8(a.sql);
        // Checks the manner of the refusal as well: an attack expected to be ignored quietly fails
        // the test if it raises an error, and the other way round.
        EXPECT_EQ(recusou(*membro, sql), !a.semErro);
        // The comparison is with the state before the first attack, which is not read again. If
        // one attack gets through, the later cases fail with it, so the first failure reported is
        // the one to look at.
        EXPECT_EQ(estado(), antes);
        // The buyer's session as the host sets it up: the application role on.
        membro->execScript(QStringLiteral("set role korva_user"));
        EXPECT_EQ(recusou(*membro, sql), !a.semErro);
        // Without this the next attack's first try would run with the role enabled, and both tries
        // by the member would test the same thing.
        membro->execScript(QStringLiteral("reset role"));
        EXPECT_EQ(estado(), antes);
        // The outsider must get an error even in the cases marked true, because he has no right to
        // the tables at all and the server stops him before any row is considered.
        EXPECT_TRUE(recusou(*fora, sql));
        EXPECT_EQ(estado(), antes);
    }
    // Without the role nothing of the module's data can even be read.
    EXPECT_TRUE(recusou(*fora, QStringLiteral("select * from korva_mat.ordem_compra")));
    // The routine is closed to outsiders too. It runs with its owner's rights, so a refusal on the
    // tables alone would not cover it.
    EXPECT_TRUE(recusou(*fora, QStringLiteral("select korva_mat.permite_observacao_sigilosa()")));
}

// Runs through the work of the screens on the buyer's own session. Limits and settings are changed
// by the owner between steps, and later steps use the orders and approvals left by earlier ones.
TEST_F(AtaquesTest, TheRoutinesStillDoWhatTheScreensNeed)
{
    auto c = comprador.connect();
    c->execScript(QStringLiteral("set role korva_user"));
    // Numbers are drawn.
    EXPECT_EQ(c->scalar(QStringLiteral("select nextval('korva_mat.sq_numero_ordem_compra')")).toInt(), 41);
    // The approval routine approves as the login, within the login's level.
    EXPECT_THROW(c->scalar(QStringLiteral("select korva_mat.aprova_ordem_compra(2026, 1, null, 1, 1)")), platform::DatabaseError);
    // The same order of 500 that was refused at a limit of 100 now falls within 1000. Nothing else
    // changes between the two calls, so the limit is what decides.
    db.exec(QStringLiteral("update korva_mat.alcada set valor_limite = 1000 where sequencial_alcada = 1"));
    // Giving his own name is accepted, whereas 'diretor' is refused in the attack test: the name
    // passed in has to agree with the login. A refusal would raise an error here and fail the
    // test.
    c->scalar(QStringLiteral("select korva_mat.aprova_ordem_compra(2026, 1, $1, 1, 1)"), {comprador.name()});
    EXPECT_EQ(db.scalar(QStringLiteral("select aprovado || ':' || usuario_aprovacao || ':' || (data_aprovacao is not null)"
                                       " from korva_mat.ordem_compra where numero_ordem_compra = 1"))
                  .toString(),
              QStringLiteral("S:%1:true").arg(comprador.name()));
    // The routine marks the items along with the order. The buyer cannot do that by hand while the
    // order is not approved.
    EXPECT_EQ(db.scalar(QStringLiteral("select aprovado from korva_mat.item_compra where id_item_compra = 1")).toInt(), 1);
    // A level of another priority does not approve, whatever the screen does.
    db.exec(QStringLiteral("update korva_mat.usuario_alcada set prioridade = 2 where codigo_usuario = '%1';"
                           "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, data_emissao,"
                           " codigo_fornecedor, codigo_empresa, valor_total) values (2026, 3, localtimestamp(0), 10, 1, 5)")
                .arg(comprador.name()));
    // The value is not the obstacle: order 3 is worth 5 and the limit is 1000. The buyer's level
    // now has priority 2 and the call asks for 1, so the routine must refuse.
    EXPECT_THROW(c->scalar(QStringLiteral("select korva_mat.aprova_ordem_compra(2026, 3, $1, 1, 1)"), {comprador.name()}),
                 platform::DatabaseError);
    // An approved order is printed: its items are marked approved with it.
    c->execScript(QStringLiteral("update korva_mat.item_compra set aprovado = null; update korva_mat.item_compra set aprovado = 1;"
                                 "update korva_mat.ordem_compra set aprovado = 'S', enviada = 1 where numero_ordem_compra = 1"));
    // Where approval is not in use, the screens create and print orders approved.
    db.exec(QStringLiteral("update korva.config_korva set utiliza_aprovacao_ordem_compra = 0"));
    // This is the order the routine has just refused. With the setting at 0 the plain update goes
    // through; with it at 1 the same kind of update is among the attacks that must fail.
    c->execScript(QStringLiteral("update korva_mat.ordem_compra set aprovado = 'S' where numero_ordem_compra = 3"));
    // Each user keeps his own preferences.
    c->execScript(QStringLiteral("insert into korva.preferencia_usuario values (3, session_user, 'F_X', 'b');"
                                 "update korva.preferencia_usuario set preferencia = 'c' where form = 'F_X'"));
    // The update had no condition on the user, and 'outra' also has a row for F_X. Her 'a' is
    // intact because the statement reached the login's own row and no other.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(username || ':' || encode(preferencia, 'escape'), ',' order by username)"
                                       " from korva.preferencia_usuario"))
                  .toString(),
              QStringLiteral("%1:c,outra:a").arg(comprador.name()));
    // The owner sees two preferences and the buyer one, so reading is limited to his own rows just
    // as writing is.
    EXPECT_EQ(c->scalar(QStringLiteral("select count(*) from korva.preferencia_usuario")).toInt(), 1);
}

// Limits, settings and the confidential right are the administrator's to change, and the same
// updates are refused or ignored for the buyer. Approval is kept apart from them: even this role
// cannot set the mark on an order directly.
TEST_F(AtaquesTest, TheAdministrativeRoleWritesRightsButDoesNotApproveByHand)
{
    // Created inside the test because no other test needs it. It is declared before the
    // connection, so the connection closes before the role is dropped.
    test::LoginRole gerente{db, QStringLiteral("gerente"), QStringLiteral("korva_admin")};
    auto c = gerente.connect();
    c->execScript(QStringLiteral("set role korva_admin;"
                                 "update korva_mat.alcada set valor_limite = 50 where sequencial_alcada = 1;"
                                 "update korva.config_korva set utiliza_aprovacao_ordem_compra = 2;"
                                 "update korva_rh.funcionario set observacao_sigilosa = 1 where codigo_funcionario = 2"));
    EXPECT_EQ(db.scalar(QStringLiteral("select valor_limite from korva_mat.alcada where sequencial_alcada = 1")).toInt(), 50);
    // Approval is in use, with the setting at 2, so the mark has to come from the approval
    // routine. If an administrator could write it, the limits would mean nothing for him.
    EXPECT_THROW(c->execScript(QStringLiteral("update korva_mat.ordem_compra set aprovado = 'S'")), platform::DatabaseError);
    EXPECT_THROW(c->scalar(QStringLiteral("select setval('korva_mat.sq_numero_ordem_compra', 1)")), platform::DatabaseError);
}

// A SECURITY DEFINER routine runs with its owner's rights: one that a buyer
// (or anyone) may call must fix its search path, or a buyer's own objects
// (a temporary table with a trigger) run with those rights.
TEST_F(AtaquesTest, EveryOwnerRoutineABuyerCanRunPinsItsSearchPath)
{
    // Lists the owner-rights routines a role can reach that do not fix their search path; an empty
    // text means there are none. Both the right to execute and the use of the schema are asked
    // for, since a routine in a closed schema cannot be called by name. A routine with no settings
    // at all is listed too, because unnest of a null gives no rows. The backslash makes the
    // underscore a plain character and not a wildcard.
    auto lista = [&](const QString& papel) {
        return db.scalar(QStringLiteral(
                             "select coalesce(string_agg(p.oid::regprocedure::text, ', '), '')"
                             "  from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                             " where p.prosecdef"
                             "   and has_function_privilege($1, p.oid, 'EXECUTE')"
                             "   and has_schema_privilege($1, n.oid, 'USAGE')"
                             "   and not exists (select 1 from unnest(p.proconfig) c where c like 'search\\_path=%')"),
                         {papel})
            .toString();
    };
    // PostgreSQL accepts 'public' here as a name for everybody. The two logins are checked besides
    // the roles, so a right granted directly to one of them would be noticed as well. On a failure
    // the text compared names the routines with their argument types.
    for (const QString& papel : {QStringLiteral("korva_user"), QStringLiteral("korva_admin"), QStringLiteral("public"),
                                 comprador.name(), estranho.name()})
        EXPECT_EQ(lista(papel), QString()) << papel.toStdString();
    // The routines of the module's own that run so are there, and pinned.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from pg_proc where prosecdef and proname in"
                                       " ('aprova_ordem_compra', 'permite_observacao_sigilosa')"
                                       " and array_to_string(proconfig, ',') like 'search_path=%'"))
                  .toInt(),
              2);
}

// The host's hand-over rows live in the session: another session never sees
// them, and they are gone with the session that wrote them.
TEST_F(AtaquesTest, TheHandOverRowsLiveOnlyInTheirSession)
{
    // This session stays open while the second one looks, so the test covers two sessions running
    // side by side before it covers one that has ended.
    auto a = comprador.connect();
    a->execScript(QStringLiteral("set role korva_user;"
                                 "insert into korva.korva_session (name, c_value, n_value) values ('*BDE*USER NAME', 'ana', 1),"
                                 " ('*BDE*LANGUAGE', '3', 2)"));
    // The writer must see its own rows first; otherwise the zeros further down would prove
    // nothing. Sorting by n_value gives the order in which they were listed.
    EXPECT_EQ(a->scalar(QStringLiteral("select string_agg(name || '=' || c_value, ',' order by n_value) from korva.korva_session"))
                  .toString(),
              QStringLiteral("*BDE*USER NAME=ana,*BDE*LANGUAGE=3"));
    auto b = comprador.connect();
    EXPECT_EQ(b->scalar(QStringLiteral("select count(*) from korva.korva_session")).toInt(), 0);
    // Kept for the failure message alone. It has to be read now, since the session is closed on
    // the next line.
    const int pid = a->scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    // Closing the connection ends the server session, and its rows must go with it without any
    // clean-up statement.
    a.reset();
    // Whoever comes next, with whatever process id, finds nothing.
    for (int i = 0; i < 3; ++i) {
        // Closed again at the end of each round, so three separate sessions get the chance to find
        // leftovers.
        auto c = comprador.connect();
        EXPECT_EQ(c->scalar(QStringLiteral("select count(*) from korva.korva_session")).toInt(), 0) << pid;
    }
    // Nothing of it was ever in a table.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace"
                                       " where n.nspname = 'korva' and c.relkind = 'r' and c.relname like 'korva_session%'"))
                  .toInt(),
              0);
}

} // namespace
