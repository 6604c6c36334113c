/*
 * Exercises the framework's free helper functions against a seeded PostgreSQL database, with no
 * screen involved. Two roads to the server are in play: the fixture's db prepares rows and session
 * state, while the helpers work through the module's own connection, reached here as
 * database().connection(). A typical test changes something through db, calls a helper and checks
 * the value it returns, the Error it throws or the message box recorded in dialogs. Expected
 * results lean on the exact rows seeded in SetUp, so a change there shows up across many tests.
 */
#include "framework/Globais.h"

#include "platform/core/Error.h"
#include "platform/db/Connection.h"
#include "tests/support/ModuleFixture.h"

#include <QBuffer>
#include <QImage>

using namespace korva::framework;
using korva::platform::Error;
namespace ui = korva::platform::ui;

namespace {

class GlobaisTest : public korva::test::ModuleFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because db is used right after it.
        ModuleFixture::SetUp();
        // Beside an ordinary row, most tables get a row for the negative answer: company 2 has no
        // line of business, partner 3 has a null status, integration 2 has no address. The inserts
        // without a column list fill columns by position, so a column added in the middle of one
        // of those tables would shift the values.
        db.exec(QStringLiteral(
            "insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) values"
            " (1, 'Frigorífico São João Ltda', 'FRIG'), (2, 'Agro Serra', null);"
            "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values"
            " (1, 10, 'Ativa', 1), (2, 20, 'Inativa', 0), (3, 30, 'Sem situação', null);"
            "insert into korva_ven.categoria_pedido values (1, 'Venda', 1), (2, 'Antiga', 0);"
            "insert into korva_ven.layout_exp values (1, 'Padrão', 1), (2, 'Velho', 0);"
            "insert into korva_mat.integracao_api values (1, 'Integração ERP Central', 'https://erp.example/api'),"
            " (2, 'Webhooks Sem Endereço', null);"
            "insert into korva_mat.integracao_recurso values (1, 1, 'Material'), (2, 2, 'Familia');"));
    }
};

} // namespace

TEST_F(GlobaisTest, RetornaCampoFindsOneValueByKey)
{
    EXPECT_EQ(RetornaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                           QString(), 1).toString(),
              QStringLiteral("Frigorífico São João Ltda"));
    // A key that arrives as a floating number still matches the integer column.
    EXPECT_EQ(RetornaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                           QString(), 1.0).toString(),
              QStringLiteral("Frigorífico São João Ltda"));
    // No matching row gives an invalid QVariant rather than an empty text.
    EXPECT_FALSE(RetornaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                              QString(), 99).isValid());
    // The condition is a second line in parentheses: an OR inside it stays inside.
    EXPECT_FALSE(RetornaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                              QStringLiteral("RAMO_ATIVIDADE = 'AGRI' OR 1 = 0"), 1).isValid());
    // Company 1 was seeded with 'FRIG', so key and extra condition both hold and the row is found.
    EXPECT_TRUE(RetornaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                             QStringLiteral("RAMO_ATIVIDADE = 'FRIG'"), 1).isValid());
    // A null key finds nothing, as an SQL comparison with null is not true for any row.
    EXPECT_FALSE(RetornaCampo(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                              QString(), QVariant()).isValid());
    // A key text is a value, never SQL.
    EXPECT_FALSE(RetornaCampo(QStringLiteral("KORVA_VEN.ENTIDADE"), QStringLiteral("NOME"), QStringLiteral("NOME"), QString(),
                              QStringLiteral("x' or '1'='1")).isValid());
}

TEST_F(GlobaisTest, RetornaCamposGivesEveryColumnAsText)
{
    auto params = RetornaCampos(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE"),
                                QStringLiteral("CODIGO_EMPRESA"), QString(), 2);
    // Both asserts stop the test here, since the lines below dereference the result and index up
    // to column 2.
    ASSERT_TRUE(params);
    ASSERT_EQ(params->Count(), 3);
    // Upper-cased before comparing, because PostgreSQL reports unquoted column names in lower case
    // whatever the caller wrote.
    EXPECT_EQ((*params)[0].Name().toUpper(), QStringLiteral("CODIGO_EMPRESA"));
    EXPECT_EQ((*params)[0].AsString(), QStringLiteral("2"));
    EXPECT_EQ((*params)[1].AsString(), QStringLiteral("Agro Serra"));
    EXPECT_EQ((*params)[0].Kind(), korva::platform::db::ParamType::InputOutput);
    // A Null column is an empty text, not a Null parameter.
    EXPECT_FALSE((*params)[2].IsNull());
    // Qt treats a null and an empty QString as equal, so this line checks the text alone; the
    // IsNull check above tells the two cases apart.
    EXPECT_EQ((*params)[2].AsString(), QString());
    // With no row the result itself is empty, which a caller can tell from a row whose columns are
    // blank.
    EXPECT_FALSE(RetornaCampos(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("*"), QStringLiteral("CODIGO_EMPRESA"), QString(), 9));
}

TEST_F(GlobaisTest, ConfigurationCompanyUserAndClock)
{
    // The configuration table has no row yet, and that reads as an invalid value instead of an
    // error.
    EXPECT_FALSE(ParametroSistema(QStringLiteral("Sugestao_Compra")).isValid());
    db.exec(QStringLiteral("insert into korva.config_korva (sugestao_compra, compra_grade) values ('METODO_B', 1)"));
    // The parameter name is a column name of config_korva, and its letter case does not matter.
    EXPECT_EQ(ParametroSistema(QStringLiteral("Sugestao_Compra")).toString(), QStringLiteral("METODO_B"));
    EXPECT_EQ(ParametroSistema(QStringLiteral("compra_grade")).toInt(), 1);

    // No company 7 is seeded, so the number read back is the one set for the session, not one
    // looked up in the company table.
    db.scalar(QStringLiteral("select pkg_korva.set_empresa(7)"));
    EXPECT_EQ(EmpresaAtual(), QVariant(7));

    const QString login = db.scalar(QStringLiteral("select pg_temp.login()")).toString();
    EXPECT_EQ(UsuarioBanco(), login); // the login user, not the enabled role

    // secsTo is signed, hence the absolute value: the server may be up to four seconds ahead or
    // behind. The comparison spans two clocks, so it needs server and test machine to agree.
    EXPECT_LT(std::abs(DataHoraServidor().secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(GlobaisTest, ProximoSequencialDrawsOrExplains)
{
    // Blanks around the name and its letter case are ignored: both spellings draw from one
    // sequence, giving 1 and then 2.
    EXPECT_EQ(ProximoSequencial(QStringLiteral("  KORVA.SQ_PREFERENCIA_USUARIO ")), 1.0);
    EXPECT_EQ(ProximoSequencial(QStringLiteral("korva.sq_preferencia_usuario")), 2.0);
    // PostgreSQL refuses further statements in a transaction once one has failed, until a
    // rollback. The missing sequence is therefore asked for inside an open transaction, and the
    // next draw shows that the transaction is still usable.
    database().StartTransaction();
    try {
        ProximoSequencial(QStringLiteral("  korva.sq_nada  "));
        FAIL();
    } catch (const Error& e) {
        // The message carries the trimmed name, not the padded text that was passed in.
        EXPECT_EQ(e.message(), QStringLiteral("Sequence korva.sq_nada não existe!"));
    }
    // The caller's transaction goes on.
    EXPECT_EQ(ProximoSequencial(QStringLiteral("korva.sq_preferencia_usuario")), 3.0);
    database().Commit();
}

TEST_F(GlobaisTest, CompanyNameLogoAndLineOfBusiness)
{
    // Zero and negative codes stand for all companies; an unknown positive code, such as 5 below,
    // gives an empty name instead.
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
    // The accented letters must be raised too: ã becomes Ã and í becomes Í.
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("FRIGORÍFICO SÃO JOÃO LTDA"));
    EXPECT_EQ(NomeEmpresa(5), QString());
    EXPECT_EQ(RamoAtividadeEmpresa(1), QStringLiteral("FRIG"));
    // A null line of business and a missing company give the same empty text, so a caller cannot
    // tell them apart.
    EXPECT_EQ(RamoAtividadeEmpresa(2), QString());
    EXPECT_EQ(RamoAtividadeEmpresa(5), QString());

    // LogotipoEmpresa takes no argument and uses the session's company, so company 1 is made
    // current to match the row that store updates.
    db.scalar(QStringLiteral("select pkg_korva.set_empresa(1)"));
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    // Width and height differ, so swapped sides would be noticed.
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // Encodes the picture in memory and binds the bytes as a parameter. The two calls below
    // replace the same row, and the changed answer shows that the logo is read again on each call.
    auto store = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, format);
        db.scalar(QStringLiteral("update korva_fis.empresa set logotipo = $1 where codigo_empresa = 1"), {bytes});
    };
    store("BMP");
    auto image = LogotipoEmpresa();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(8, 4));
    store("PNG"); // not a bitmap
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

// The screens work on a buyer's own login, never the owner's; a test's
// company reaches the module's session, and an administrator's road is an
// administrator's login.
TEST_F(GlobaisTest, TheModuleWorksAsAPlainBuyerOrAsAnAdministratorWhenBound)
{
    // Packs six facts on the session into one text, with booleans as t or f: the session user is
    // the test's login, the role in force, superuser, inherit, administrator, member of
    // korva_admin. "t:korva_user:f:f:f:f" is thus the expected login acting as korva_user with
    // none of the other rights.
    const QString sessao = QStringLiteral(
        "select concat_ws(':', session_user = pg_temp.login(), current_user, r.rolsuper, r.rolinherit, korva.e_administrador(),"
        " pg_has_role(session_user, 'korva_admin', 'MEMBER')) from pg_roles r where r.rolname = session_user");
    EXPECT_EQ(database().connection().scalar(QStringLiteral("select pg_temp.login()")).toString(), login().name());
    EXPECT_EQ(db.scalar(QStringLiteral("select pg_temp.login()")).toString(), login().name());
    EXPECT_EQ(database().connection().scalar(sessao).toString(), QStringLiteral("t:korva_user:f:f:f:f"));
    db.exec(QStringLiteral("insert into korva_fis.empresa (codigo_empresa, razao_social) values (3, 'Filial');"
                           "select pkg_korva.set_empresa(3)"));
    EXPECT_EQ(EmpresaAtual(), QVariant(3));
    bindAdministrator();
    // The connection is fetched from database() again instead of being held across the bind. The
    // administrator's session has korva_admin in force yet is still no superuser, and company 3,
    // set before the bind, is current in it too.
    EXPECT_EQ(database().connection().scalar(sessao).toString(), QStringLiteral("t:korva_admin:f:f:t:t"));
    EXPECT_EQ(EmpresaAtual(), QVariant(3));
}

TEST_F(GlobaisTest, RolesMustBeGrantedDirectly)
{
    // Builds a chain: the login holds direta, and direta holds indireta. The login is thus a
    // member of indireta at one remove, which must count as not held.
    db.exec(QStringLiteral("create role korva_t_direta; create role korva_t_indireta; grant korva_t_indireta to korva_t_direta;"
                           "grant korva_t_direta to %1;").arg(login().name()));
    // The name is read as the server reads an unquoted one (folded to lower case).
    const struct {
        const char* papel;
        bool possui;
    } casos[] = {
        {"korva_t_direta", true},     // as stored
        {"KORVA_T_DIRETA", true},     // as the callers write it
        {"Korva_T_Direta", true},
        {"\"korva_t_direta\"", true}, // quoted: exact
        {"\"KORVA_T_DIRETA\"", false},
        {"korva_t_indireta", false},  // held through another role
        {"KORVA_T_INDIRETA", false},
        {"korva_t_nenhuma", false},   // not held
    };
    // The name is streamed into the assertion so that a failure tells which case broke.
    for (const auto& c : casos) EXPECT_EQ(UsuarioPossuiRole(QString::fromUtf8(c.papel)), c.possui) << c.papel;
    // Roles belong to the whole PostgreSQL server, not to one database, so they are removed here;
    // left behind, they would make the next create role fail.
    db.exec(QStringLiteral("revoke korva_t_direta from %1; drop role korva_t_direta; drop role korva_t_indireta;").arg(login().name()));
    EXPECT_TRUE(PermissaoAcao(QStringLiteral("b_altera"), QStringLiteral("F_Qualquer")));
}

TEST_F(GlobaisTest, ClausulaInTakesTypedValuesPerConnection)
{
    // The rows are the module's session's own.
    auto& sessao = database().connection();
    LimpaClausulaIn(1);
    GravaClausulaIn(1, 42);
    GravaClausulaIn(1, 1.5);
    GravaClausulaIn(1, QDate(2026, 12, 25));
    GravaClausulaIn(1, QStringLiteral("O'Brien"));
    GravaClausulaIn(2, 7);
    // Shows which column each type went to: numbers in numero, the date in data, text in caracter.
    // Nulls sort last, so the order is 1.5 and 42, then the date, then the text, whose apostrophe
    // arrives intact.
    EXPECT_EQ(sessao.scalar(QStringLiteral("select string_agg(coalesce(numero::text, to_char(data, 'DD/MM/YYYY'), caracter), '|' "
                                           "order by numero nulls last, data nulls last) from korva.clausula_in where chave = 1"))
                  .toString(),
              QStringLiteral("1.5|42|25/12/2026|O'Brien"));
    // The third value has a type but no content: a null string is refused just like an untyped
    // null.
    for (const QVariant& bad : {QVariant(true), QVariant(), QVariant(QMetaType::fromType<QString>())}) {
        try {
            GravaClausulaIn(1, bad);
            FAIL();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
    // Still the four good rows: the refused values wrote nothing.
    EXPECT_EQ(sessao.scalar(QStringLiteral("select count(*) from korva.clausula_in where chave = 1")).toInt(), 4);
    // Another buyer's session sees none of these rows.
    auto other = db.connect();
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from korva.clausula_in")).toInt(), 0);
    LimpaClausulaIn(1);
    // Clearing key 1 leaves the row stored under key 2.
    EXPECT_EQ(sessao.scalar(QStringLiteral("select count(*) from korva.clausula_in")).toInt(), 1);
}

TEST_F(GlobaisTest, ActiveChecksOfCategoriesLayoutsAndPartners)
{
    EXPECT_TRUE(CategoriaPedidoAtiva(1));
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_FALSE(CategoriaPedidoAtiva(9));
    EXPECT_FALSE(CategoriaPedidoAtiva(2));
    // The active category showed no message; the unknown and the disabled one showed one each. The
    // assert guards the indexing below.
    ASSERT_EQ(dialogs.calls().size(), 2);
    EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("Categoria não cadastrada!"));
    EXPECT_EQ(dialogs.calls()[0].caption, QStringLiteral("Atenção"));
    // The mask keeps the icon bits, so the choice of buttons does not affect the comparison.
    EXPECT_EQ(dialogs.calls()[0].flags & 0xF0, int(ui::MB_ICONWARNING));
    EXPECT_EQ(dialogs.calls()[1].text, QStringLiteral("Atenção! Esta categoria está desativada!"));
    EXPECT_EQ(dialogs.calls()[1].flags & 0xF0, int(ui::MB_ICONERROR));
    // Category 0 needs no query at all (the table goes with what refers to it).
    db.exec(QStringLiteral("drop table korva_ven.categoria_pedido cascade"));
    // With the table gone, a query on it would fail, so a true answer shows that none was made.
    EXPECT_TRUE(CategoriaPedidoAtiva(0));

    EXPECT_EQ(LayoutExportacaoAtivo(1), 1.0);
    EXPECT_EQ(LayoutExportacaoAtivo(2), 0.0);
    // A layout that does not exist counts as inactive, the same answer as a disabled one.
    EXPECT_EQ(LayoutExportacaoAtivo(3), 0.0);
    // The argument is id_entidade, not codigo_entidade: partner 1 has code 10. A null status (3)
    // and a missing partner (4) both count as inactive.
    EXPECT_EQ(EntidadeAtiva(1), 1);
    EXPECT_EQ(EntidadeAtiva(2), 0);
    EXPECT_EQ(EntidadeAtiva(3), 0);
    EXPECT_EQ(EntidadeAtiva(4), 0);
}

TEST_F(GlobaisTest, IntegrationResourcesNeedAnAddress)
{
    // A fragment of the integration's name is enough, in either case: "erp central" is found in
    // "Integração ERP Central".
    EXPECT_TRUE(RecursoApiHabilitado(QStringLiteral("erp central"), QStringLiteral("MATERIAL")));
    EXPECT_TRUE(RecursoApiHabilitado(QStringLiteral("Central"), QStringLiteral("material")));
    // The resource name has to match whole, though its case is free: "Materia" does not find
    // "Material".
    EXPECT_FALSE(RecursoApiHabilitado(QStringLiteral("Central"), QStringLiteral("Materia")));
    // Integration 2 does list Familia, but its address is null.
    EXPECT_FALSE(RecursoApiHabilitado(QStringLiteral("Webhooks"), QStringLiteral("Familia")));
    EXPECT_FALSE(RecursoApiHabilitado(QStringLiteral("Outra"), QStringLiteral("Material")));
}

TEST_F(GlobaisTest, AbreConsultaHandsOverAnOpenQuery)
{
    std::unique_ptr<Query> q;
    Query* open = AbreConsulta(q, QStringLiteral("select codigo_empresa from korva_fis.empresa order by 1"));
    // The returned pointer is a shortcut to the object that q owns; the caller must not delete it.
    ASSERT_EQ(open, q.get());
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_THROW(AbreConsulta(q, QStringLiteral("select * from korva.nada")), Error);
}
