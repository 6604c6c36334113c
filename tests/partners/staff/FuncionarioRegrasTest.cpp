// The staff row's rules on a real database: the rights guard, the keys and
// numbers, the save steps, and the small computations of the payroll tab.
#include "framework/Tela.h"
#include "partners/staff/Permissoes.h"
#include "partners/staff/RegrasFuncionario.h"
#include "platform/db/Query.h"
#include "tests/support/LoginRole.h"
#include "tests/support/ModuleFixture.h"
#include "platform/core/Error.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <set>

using namespace korva;
using namespace korva::partners::staff;
using namespace Qt::StringLiterals;
namespace db = korva::platform::db;

namespace {

// Runs the staff row's rules against a live database, from the numbering and rights guard inside
// it to the C++ steps that check a row before it is saved. The fixture seeds the look-up tables
// with kBase; linha writes staff rows straight into the table, and abre loads one into an editable
// query as the form would. Tests of the save steps change fields there, call ValidaFuncionario and
// read back the row, the recorded dialogs and the focused field, then cancel instead of posting.
// Tests of rights and locks open separate connections, because the fixture's own connection counts
// as the owner's. The last computations need no database and use plain TEST.
const char* const kBase =
    "insert into korva.config_korva select where not exists (select 1 from korva.config_korva);"
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Um'), (2, 'Filial Dois')"
    " on conflict do nothing;"
    "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome) values"
    " (10, 110, 'Ana Souza'), (20, 120, 'Bruno Lima'), (30, 130, 'Carla Dias');"
    "select setval('korva_ven.sq_entidade', 500); select pkg_korva.set_empresa(1);"
    "insert into korva_rh.nacionalidade values (1, 10, 'Brasileira');"
    "insert into korva_rh.estado_civil values (1, 1, 'Solteiro');"
    "insert into korva_rh.fpas values (1, '507', 'Indústria', 20);"
    "insert into korva_rh.ocorrencia_sefip values (1, '01', 'Sem exposição');"
    "insert into korva_fis.seguradora values (5, 'Seguros Korva');"
    "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, ativa) values"
    " (100, 3100, 'Salários', 1, 1), (101, 3200, 'Inativa', 1, 0), (102, 3300, 'Grupo', 1, 1), (103, 3301, 'Filha', 1, 1);"
    "update korva_fis.conta_contabil set codigo_conta_pai = 102 where codigo_conta_contabil = 103;";

// Before a dot, db is the fixture's connection; before a double colon it is the namespace alias,
// since that lookup considers only namespaces and types. Both meanings occur side by side in the
// methods below.
class FuncionarioRegrasTest : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because db must be ready before the seed rows are written.
        test::ModuleFixture::SetUp();
        db.exec(QString::fromUtf8(kBase));
    }
    // A null QString is written as the SQL word null, while other text goes between quotes. The
    // mode is text pasted into the statement, so it must hold no quote.
    void modo(const QString& m) { db.exec(u"update korva.config_korva set codigo_re_funcionario = %1"_s.arg(m.isNull() ? u"null"_s : u"'"_s + m + u"'"_s)); }
    void linha(qint64 codigo, qint64 entidade, qint64 empresa, qint64 re, const QString& extra = {})
    {
        // extra is one "column=value" pair, cut at the first "=" so that the value may hold
        // further ones. It is pasted as SQL, so text needs its own quotes. With (1, 10, 1, 1,
        // "referencia_numerica=77") the column list gains referencia_numerica and the values
        // become (1, 10, 1, 'PR', 'Nome 1', 1, 77). The marker %2 stands twice and one arg call
        // fills both, giving the key and the name.
        db.exec(u"insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, codigo_re%1)"
                " values (%2, %3, %4, 'PR', 'Nome %2', %5%6)"_s
                    .arg(extra.isEmpty() ? QString() : u", "_s + extra.section(u'=', 0, 0))
                    .arg(codigo).arg(entidade).arg(empresa).arg(re)
                    .arg(extra.isEmpty() ? QString() : u", "_s + extra.section(u'=', 1)));
    }
    // The staff row as the employee form reads it: the row and the codes of its look-ups.
    std::unique_ptr<db::Query> abre(qint64 codigo)
    {
        auto q = std::make_unique<db::Query>();
        // The joined codes give the query the fields a user types into, next to the ids the table
        // stores; the save steps translate one into the other. The left joins keep the row when an
        // id is null, and the null casts supply code fields that have no join here. NUMERO_CONTA
        // is the account's number, whereas F.CONTA_CONTABIL holds its key.
        q->SQL().Add(u"SELECT F.*, OS.CODIGO_OCORRENCIA_SEFIP, FP.CODIGO_FPAS, EC.CODIGO_ESTADO_CIVIL, N.CODIGO_NACIONALIDADE,"
                     " NP.CODIGO_NACIONALIDADE CODIGO_NACIONALIDADE_PAI, NM.CODIGO_NACIONALIDADE CODIGO_NACIONALIDADE_MAE,"
                     " CAST(NULL AS bigint) CODIGO_COR_RACA, CAST(NULL AS bigint) CODIGO_VINCULO_EMPREGATICIO,"
                     " CAST(NULL AS bigint) CODIGO_GRAU_INSTRUCAO, C.CONTA NUMERO_CONTA, NVL(F.CANCELAR_ORDEM_COMPRA_GADO, 0) CANCELAR_OC_GADO"
                     "  FROM KORVA_RH.FUNCIONARIO F"
                     "  LEFT JOIN KORVA_RH.OCORRENCIA_SEFIP OS ON OS.ID_OCORRENCIA_SEFIP = F.ID_OCORRENCIA_SEFIP"
                     "  LEFT JOIN KORVA_RH.FPAS FP ON FP.ID_FPAS = F.ID_FPAS"
                     "  LEFT JOIN KORVA_RH.ESTADO_CIVIL EC ON EC.ID_ESTADO_CIVIL = F.ID_ESTADO_CIVIL"
                     "  LEFT JOIN KORVA_RH.NACIONALIDADE N ON N.ID_NACIONALIDADE = F.ID_NACIONALIDADE"
                     "  LEFT JOIN KORVA_RH.NACIONALIDADE NP ON NP.ID_NACIONALIDADE = F.ID_NACIONALIDADE_PAI"
                     "  LEFT JOIN KORVA_RH.NACIONALIDADE NM ON NM.ID_NACIONALIDADE = F.ID_NACIONALIDADE_MAE"
                     "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = F.CONTA_CONTABIL"
                     " WHERE F.CODIGO_FUNCIONARIO = :C"_s);
        q->ParamByName(u"C"_s).SetAsInteger(codigo);
        // Set before Open, so that the edits the tests make stay in the query; the tests cancel
        // them and never apply them.
        q->SetCachedUpdates(true);
        q->Open();
        return q;
    }
};

// ---- the rights guard ------------------------------------------------------------

TEST_F(FuncionarioRegrasTest, RightsAreGivenByAdministratorsOnly)
{
    // LoginRole.name() is used in the expected texts instead of the literal, so the checks do not
    // depend on how the role's real name is formed.
    test::LoginRole comprador{db, u"comprador"_s};
    test::LoginRole gerente{db, u"gerente"_s, u"korva_admin"_s};
    linha(1, 10, 1, 1, u"username='%1'"_s.arg(comprador.name()));
    linha(2, 20, 1, 2, u"username='outro'"_s);
    auto c = comprador.connect();
    // SET ROLE changes the current user but leaves session_user at the login, so the statements
    // below run with the application role's rights while session_user still names the buyer.
    c->execScript(u"set role korva_user"_s);
    // His own confidential right, another's flags and user names: nothing changes, and no error tells him so.
    c->execScript(u"update korva_rh.funcionario set observacao_sigilosa = 1, permite_incluir_agente = 1, nome = 'Trocado'"
                  " where codigo_funcionario = 1;"
                  "update korva_rh.funcionario set username = session_user where codigo_funcionario = 2"_s);
    // The name of row 1 does change, which shows that the guard puts back only the protected
    // columns and lets the rest of the same statement through. Each entry ends in the two flags,
    // both still 0.
    EXPECT_EQ(db.scalar(u"select string_agg(codigo_funcionario || ':' || nome || ':' || username || ':' || observacao_sigilosa"
                        " || permite_incluir_agente, ',' order by 1) from korva_rh.funcionario"_s).toString(),
              u"1:Trocado:%1:00,2:Nome 2:outro:00"_s.arg(comprador.name()));
    // Asks for the right as this session gets it, besides reading the stored flag.
    EXPECT_EQ(c->scalar(u"select korva_mat.permite_observacao_sigilosa()"_s).toInt(), 0);
    // A dismissal keeps the user name: only an administrator clears it (an
    // approver is not stripped of his rights by a colleague).
    c->execScript(u"update korva_rh.funcionario set situacao = 'D', username = null where codigo_funcionario = 2"_s);
    // The status is stored although the same statement's null user name is not.
    EXPECT_EQ(db.scalar(u"select situacao || ':' || username from korva_rh.funcionario where codigo_funcionario = 2"_s).toString(),
              u"D:outro"_s);
    // A new row gets its kind's defaults and no user name, whatever the statement says.
    c->execScript(u"insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, username,"
                  " observacao_sigilosa, permite_incluir_agente) values (3, 30, 1, 'PR', 'Carla', session_user, 1, 0),"
                  " (4, 30, 2, 'TR', 'Carla', session_user, 1, 1)"_s);
    // "-011N2" reads: no user name, observacao_sigilosa 0 although the statement said 1,
    // permite_incluir_agente 1 although it said 0, permite_reabrir_pedido 1, mode N, commission
    // mode 2. Row 4 is of kind 'TR' and gets 0 for all three flags although it asked for 1 in two
    // of them.
    EXPECT_EQ(db.scalar(u"select string_agg(coalesce(username, '-') || observacao_sigilosa || permite_incluir_agente"
                        " || permite_reabrir_pedido || aprovacao_modo || modo_alteracao_comissao, ',' order by 1)"
                        " from korva_rh.funcionario where codigo_funcionario in (3, 4)"_s).toString(),
              u"-011N2,-000N2"_s);
    // The administrator gives them.
    auto g = gerente.connect();
    // The same two columns the buyer could not set on row 3 are now written, so the guard looks at
    // the role and not at the column alone.
    g->execScript(u"set role korva_admin; update korva_rh.funcionario set observacao_sigilosa = 1, username = '%1'"
                  " where codigo_funcionario = 3"_s.arg(gerente.name()));
    EXPECT_EQ(db.scalar(u"select username || observacao_sigilosa from korva_rh.funcionario where codigo_funcionario = 3"_s).toString(),
              gerente.name() + u"1"_s);
    // A flag a statement leaves out is no right (the owner's insert, as a readmission writes it).
    linha(5, 30, 1, 9);
    // Row 5 is 'PR' like row 3 but reads 00N where row 3 has 11N: the kind's defaults are not
    // filled in for the owner's connection, and the columns' own defaults remain.
    EXPECT_EQ(db.scalar(u"select permite_incluir_agente::text || permite_reabrir_pedido || aprovacao_modo from korva_rh.funcionario"
                        " where codigo_funcionario = 5"_s).toString(),
              u"00N"_s);
}

// ---- keys and numbers --------------------------------------------------------------

TEST_F(FuncionarioRegrasTest, KeyAndRegistrationNumberByMode)
{
    // These two rows fix the expected numbers: the highest is 41 over the whole table and 5 in
    // company 2. Partner 20 already has staff rows, partner 10 has none.
    linha(7, 20, 1, 41);
    linha(8, 20, 2, 5);
    // An expected re of -2 stands for a value of the registration sequence. An empresa of 0 makes
    // mode "R" number over the whole table.
    struct Caso {
        const char* modo;
        qint64 entidade, empresa;
        qint64 chave, re; // -1: a new sequence value
    } casos[] = {
        {"E", 10, 0, 10, 10},  // first row: the partner's id, and the number equals it
        {"E", 20, 0, -1, -1},  // a second row draws the key; the number follows it
        {"R", 10, 0, 10, 42},  // over the whole table
        {"R", 10, 2, 10, 6},   // over the company
        {"R", 10, 3, 10, 1},   // a company without rows starts at 1
        {"", 10, 0, 10, -2},   // the registration sequence
    };
    // No case inserts a row, so the two rows above stay the basis of each expectation: 41 + 1 = 42
    // over the table, 5 + 1 = 6 in company 2.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        modo(QString::fromUtf8(c.modo));
        // Read before the key is drawn. The seed set this sequence to 500, so the first key drawn
        // is 501, which is seq + 1.
        const qint64 seq = db.scalar(u"select last_value from korva_ven.sq_entidade"_s).toLongLong();
        const qint64 chave = ChaveNovoFuncionario(c.entidade);
        EXPECT_EQ(chave, c.chave == -1 ? seq + 1 : c.chave);
        // The key has to be found first, because in mode "E" the number is taken from it.
        const qint64 re = CodigoReNovo(ModoCodigoRe(), chave, c.empresa);
        // The registration sequence is read after the draw, when last_value is the number just
        // given. Reading it before and adding 1 would be wrong for a sequence never used, whose
        // last_value already equals its first number.
        if (c.re == -1) EXPECT_EQ(re, chave);
        else if (c.re == -2) EXPECT_EQ(re, db.scalar(u"select last_value from korva_rh.sq_codigo_re"_s).toLongLong());
        else EXPECT_EQ(re, c.re);
    }
}

// The number is the highest one plus 1, and a row not yet committed is invisible to other
// sessions. Without the lock, both users would see 41 and draw 42. Holding the lock from before
// the draw until the commit makes the second user count from the first one's row.
TEST_F(FuncionarioRegrasTest, TwoUsersDrawingAtOnceGetDistinctNumbers)
{
    test::LoginRole a{db, u"ana"_s}, b{db, u"beto"_s};
    linha(7, 20, 1, 41);
    auto ca = a.connect(), cb = b.connect();
    // The lock is taken inside an open transaction and before the number is read; it lasts until
    // the commit below.
    ca->execScript(u"set role korva_user; begin; select korva_rh.trava_numeracao_funcionario(1)"_s);
    const qint64 na = ca->scalar(u"select korva_rh.proximo_codigo_re(1)"_s).toLongLong();
    // The drawn number counts for the next user only once a row holds it, so the insert belongs to
    // the same transaction as the draw.
    ca->execScript(u"insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome, codigo_re)"
                   " values (9, 30, 1, 'PR', 'Carla', %1)"_s.arg(na));
    // The second waits while the first has drawn and not yet committed...
    cb->execScript(u"set role korva_user; begin; set local lock_timeout = '300ms'"_s);
    // Instead of blocking the test for ever, the wait ends in an error after 300 ms.
    EXPECT_THROW(cb->scalar(u"select korva_rh.trava_numeracao_funcionario(1)"_s), platform::DatabaseError);
    // The timeout leaves the transaction failed, and PostgreSQL accepts nothing more in it until
    // it is rolled back. That also ends the SET LOCAL, so the second attempt has no 300 ms limit
    // from it.
    cb->execScript(u"rollback"_s);
    ca->execScript(u"commit"_s);
    // ...and after the commit it draws the next number.
    cb->execScript(u"begin; select korva_rh.trava_numeracao_funcionario(1)"_s);
    const qint64 nb = cb->scalar(u"select korva_rh.proximo_codigo_re(1)"_s).toLongLong();
    cb->execScript(u"commit"_s);
    EXPECT_EQ(na, 42);
    EXPECT_EQ(nb, 43);
}

// Fills an empty new row through PadroesFuncionario and compares it with the C++ list of
// permissions, then compares that list with the database's own catalogue. The same defaults live
// in both places, so a default changed on one side only fails here.
TEST_F(FuncionarioRegrasTest, DefaultsOfANewEmployeeFollowTheCatalogue)
{
    modo(u"E"_s);
    db::Query q;
    // The false condition returns no rows but still brings the table's columns, which is enough
    // for Insert to offer a field for each.
    q.SQL().Add(u"SELECT * FROM KORVA_RH.FUNCIONARIO WHERE 1 = 0"_s);
    q.SetCachedUpdates(true);
    q.Open();
    q.Insert();
    // Partner 10 has no staff row, so the key is his id, and mode "E" makes the number equal to
    // it.
    PadroesFuncionario(q, 10);
    EXPECT_EQ(framework::Valor(q, "CODIGO_FUNCIONARIO").toLongLong(), 10);
    EXPECT_EQ(framework::Valor(q, "CODIGO_RE").toLongLong(), 10);
    EXPECT_EQ(framework::Valor(q, "TIPO").toString(), u"PR"_s);
    for (const Permissao& p : Permissoes()) {
        SCOPED_TRACE(p.coluna.toStdString());
        // A permission without a default must stay null; a 0 in its place would be a different
        // stored value.
        EXPECT_EQ(q.FieldByName(p.coluna).IsNull(), p.padrao.isNull());
        if (!p.padrao.isNull()) { EXPECT_EQ(q.FieldByName(p.coluna).AsString(), p.padrao.toString()); }
    }
    // The loop above only compares the row with the list that filled it. These literal values also
    // catch a wrong entry in the list itself.
    EXPECT_EQ(framework::Valor(q, "MODO_ALTERACAO_COMISSAO").toInt(), 2);
    EXPECT_EQ(framework::Valor(q, "CTE_PERMITIR_FATURAR").toInt(), 1);
    EXPECT_EQ(framework::Valor(q, "APROVACAO_MODO").toString(), u"N"_s);
    EXPECT_EQ(framework::Valor(q, "DIAS_PRIMEIRO_PERIODO").toInt(), 30);
    EXPECT_EQ(framework::Valor(q, "RECEBE_HORA_EXTRA").toInt(), 1);
    // The database's catalogue gives a non-administrator's new row the same values.
    for (const Permissao& p : Permissoes()) {
        // The catalogue keeps its column names in lower case, hence the lower() around the name
        // from the C++ list.
        const QVariant d = db.scalar(u"select padrao_pr from korva_rh.permissao_funcionario where coluna = lower($1)"_s, {p.coluna});
        EXPECT_EQ(d.toString(), p.padrao.toString()) << p.coluna.toStdString();
        // Third parties have their own column of defaults. In the rights test, for example,
        // permite_incluir_agente starts at 1 for 'PR' and at 0 for 'TR'.
        const QVariant t = db.scalar(u"select padrao_tr from korva_rh.permissao_funcionario where coluna = lower($1)"_s, {p.coluna});
        EXPECT_EQ(t.toString(), PadraoTerceiro(p).toString()) << p.coluna.toStdString();
    }
    // Every sub-tab has flags; a column is listed once.
    std::set<QString> colunas;
    // insert().second is false when the column is already in the set, so a repeated entry is
    // reported by its name.
    for (const Permissao& p : Permissoes()) EXPECT_TRUE(colunas.insert(p.coluna).second) << p.coluna.toStdString();
    for (const QString& s : SubAbasPermissoes())
        EXPECT_TRUE(std::any_of(Permissoes().begin(), Permissoes().end(), [&](const Permissao& p) { return p.subAba == s; }));
}

// ---- the save steps ----------------------------------------------------------------

TEST_F(FuncionarioRegrasTest, SaveStepsRefuseOrMendTheRow)
{
    // Rows 2 and 3 belong to the same partner in two companies and share the reference 88, which
    // is allowed; 77 belongs to partner 10 and is refused for row 2.
    linha(1, 10, 1, 1, u"referencia_numerica=77"_s);
    linha(2, 20, 1, 2, u"referencia_numerica=88"_s);
    linha(3, 20, 2, 3, u"referencia_numerica=88"_s);
    // Makes function 4 the driver's and has company 1 require the driver's data. Row 2, which the
    // cases edit, is in that company.
    db.exec(u"update korva.config_korva set codigo_funcao_motorista = 4;"
            "insert into korva_rh.funcao values (4, 'Motorista');"
            "insert into korva_ven.parametros (codigo_empresa, obrigatorio_motorista_cte) values (1, 1)"_s);
    // One save attempt: prepara changes the opened row, and mensagem and foco say how it is
    // refused. confere reads the row afterwards and is given where the step mends fields instead
    // of refusing. folha says whether the payroll tab counts as shown.
    struct Caso {
        const char* caso;
        std::function<void(db::Query&)> prepara;
        const char* mensagem; // empty: saved
        const char* foco;
        std::function<void(db::Query&)> confere;
        bool folha = false;
    };
    // The reference return type is spelled out because a lambda would otherwise return a copy of
    // the field, and the changes would not reach the row.
    auto campo = [](db::Query& q, const char* n) -> db::Field& { return framework::Campo(q, n); };
    // An unknown account number such as 9999 is no refusal: the stored key is just emptied. An
    // account that is found but inactive (3200), or that has a child (3300, parent of 3301), stops
    // the save.
    const Caso casos[] = {
        {"no company", [&](db::Query& q) { campo(q, "CODIGO_EMPRESA").Clear(); }, "Preencha o campo código da empresa.", "CODIGO_EMPRESA", {}},
        {"reference of another partner", [&](db::Query& q) { campo(q, "REFERENCIA_NUMERICA").SetAsInteger(77); },
         "A Referência Numérica 77 ,  já está cadastrada para o funcionário: 1 - Nome 1!", "REFERENCIA_NUMERICA", {}},
        {"reference shared within the partner", [&](db::Query& q) { campo(q, "REFERENCIA_NUMERICA").SetAsInteger(88); }, "", "", {}},
        {"driver without CNH", [&](db::Query& q) { campo(q, "CODIGO_FUNCAO").SetAsInteger(4); campo(q, "NUMERO_PIS").SetAsString(u"1"_s); },
         "É obrigatório informar CNH quando parâmetro Comercial obriga validar os dados do motorista!", "CNH", {}, true},
        {"driver, payroll tab hidden", [&](db::Query& q) { campo(q, "CODIGO_FUNCAO").SetAsInteger(4); }, "", "", {}},
        {"codes to ids",
         [&](db::Query& q) {
             // The code "01" belongs to the seeded row with id 1, and nationality code 10 also to
             // id 1. The code "999" matches no row.
             campo(q, "CODIGO_OCORRENCIA_SEFIP").SetAsString(u"01"_s);
             campo(q, "CODIGO_FPAS").SetAsString(u"999"_s);
             campo(q, "CODIGO_NACIONALIDADE_MAE").SetAsInteger(10);
         },
         "", "",
         [&](db::Query& q) {
             EXPECT_EQ(framework::Valor(q, "ID_OCORRENCIA_SEFIP").toInt(), 1);
             // An unknown code saves as a null id and raises no message.
             EXPECT_TRUE(framework::Valor(q, "ID_FPAS").isNull());
             EXPECT_EQ(framework::Valor(q, "ID_NACIONALIDADE_MAE").toInt(), 1);
             // Only the mother's nationality was given, so the employee's own id must stay empty;
             // the look-ups share one table and must not fill each other's column.
             EXPECT_TRUE(framework::Valor(q, "ID_NACIONALIDADE").isNull());
         }},
        {"dependent flags",
         [&](db::Query& q) {
             // The five flags are switched on with nothing else changed in the row, and the step
             // sets them back to 0. The two approval modes, "V" and "A", likewise fall back to
             // "N".
             for (const char* n : {"ALTERAR_DISTRIBUICAO", "OBRIGA_NUMERO_CAIXA_RECEPCAO", "SOLICITA_SENHA_ALTERA_LOTE",
                                   "ESTORNAR_PRODUCAO_LEITOR", "ESTORNAR_PRODUCAO_MANUAL"})
                 campo(q, n).SetAsInteger(1);
             campo(q, "APROVACAO_MODO").SetAsString(u"V"_s);
             campo(q, "APROVACAO_ORCAMENTO").SetAsString(u"A"_s);
         },
         "", "",
         [&](db::Query& q) {
             for (const char* n : {"ALTERAR_DISTRIBUICAO", "OBRIGA_NUMERO_CAIXA_RECEPCAO", "SOLICITA_SENHA_ALTERA_LOTE",
                                   "ESTORNAR_PRODUCAO_LEITOR", "ESTORNAR_PRODUCAO_MANUAL"})
                 EXPECT_EQ(framework::Valor(q, n).toInt(), 0) << n;
             EXPECT_EQ(framework::Valor(q, "APROVACAO_MODO").toString(), u"N"_s);
             EXPECT_EQ(framework::Valor(q, "APROVACAO_ORCAMENTO").toString(), u"N"_s);
         }},
        {"account found", [&](db::Query& q) { campo(q, "NUMERO_CONTA").SetAsInteger(3100); }, "", "",
         [&](db::Query& q) { EXPECT_EQ(framework::Valor(q, "CONTA_CONTABIL").toInt(), 100); }},
        {"account unknown", [&](db::Query& q) { campo(q, "NUMERO_CONTA").SetAsInteger(9999); }, "", "",
         [&](db::Query& q) { EXPECT_TRUE(framework::Valor(q, "CONTA_CONTABIL").isNull()); }},
        {"account inactive", [&](db::Query& q) { campo(q, "NUMERO_CONTA").SetAsInteger(3200); }, "A conta contábil não está ativa !", "NUMERO_CONTA", {}},
        {"account with children", [&](db::Query& q) { campo(q, "NUMERO_CONTA").SetAsInteger(3300); },
         "A conta contábil não é do último nível !", "NUMERO_CONTA", {}},
        {"exam date from a new admission",
         [&](db::Query& q) { campo(q, "DATA_ADMISSAO").SetAsDateTime(QDateTime(QDate(2024, 1, 10), QTime())); }, "", "",
         [&](db::Query& q) { EXPECT_EQ(framework::Valor(q, "DATA_ULTIMO_EXAME").toDate(), QDate(2024, 1, 10)); }},
        {"deficiency without type", [&](db::Query& q) { campo(q, "DEFICIENTE_FISICO").SetAsInteger(1); }, "Informar o Tipo da Deficiência !",
         "TIPO_DEFICIENCIA", {}},
        {"no deficiency clears the type", [&](db::Query& q) { campo(q, "TIPO_DEFICIENCIA").SetAsInteger(3); }, "", "",
         [&](db::Query& q) { EXPECT_TRUE(framework::Valor(q, "TIPO_DEFICIENCIA").isNull()); }},
        {"unknown insurer", [&](db::Query& q) { campo(q, "ID_SEGURADORA").SetAsInteger(6); },
         "ATENÇÃO! Seguradora não localizada. Por favor verifique.", "ID_SEGURADORA", {}},
        {"dismissal clears the user name",
         [&](db::Query& q) {
             // The name is typed and the dismissal set in the same edit, and the dismissal wins
             // over the trimming. For a user without the administrative role the database still
             // keeps the stored name, as the rights test shows.
             campo(q, "USERNAME").SetAsString(u"  ana  "_s);
             campo(q, "SITUACAO").SetAsString(u"D"_s);
         },
         "", "", [&](db::Query& q) { EXPECT_TRUE(framework::Valor(q, "USERNAME").isNull()); }},
        {"user name trimmed", [&](db::Query& q) { campo(q, "USERNAME").SetAsString(u"  ana  "_s); }, "", "",
         [&](db::Query& q) { EXPECT_EQ(framework::Valor(q, "USERNAME").toString(), u"ana"_s); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // Row 2 is read afresh for each case, so nothing a former case typed or mended carries
        // over.
        auto q = abre(2);
        q->Edit();
        c.prepara(*q);
        dialogs.clear();
        QString foco;
        // folhaVisivel decides whether the driver's data are checked: function 4 without a CNH is
        // refused with the tab shown and saved with it hidden. The foco callback only records the
        // field's name.
        ContextoGravacao ctx{.folhaVisivel = c.folha, .foco = [&](const QString& f) { foco = f; }};
        bool recusou = false;
        // A refusal arrives as platform::Abort after its message was shown. Another kind of
        // exception is not caught here and fails the test.
        try {
            ValidaFuncionario(*q, ctx);
        } catch (const platform::Abort&) {
            recusou = true;
        }
        const QString esperado = QString::fromUtf8(c.mensagem);
        // Refusal, message and focus must agree: a saved case has no exception, no dialog and no
        // focused field.
        EXPECT_EQ(recusou, !esperado.isEmpty());
        EXPECT_EQ(dialogs.texts(), esperado.isEmpty() ? QStringList() : QStringList{esperado});
        EXPECT_EQ(foco, QString::fromUtf8(c.foco));
        if (c.confere) c.confere(*q);
        q->Cancel();
    }
}

TEST_F(FuncionarioRegrasTest, DuplicateCompanyAndRegistrationNumberConflict)
{
    linha(1, 10, 1, 5);
    linha(2, 20, 1, 6);
    // A second employee row of the partner in the same company.
    auto q = abre(1);
    // The new row is added to the query opened on row 1, which already offers the fields
    // ValidaFuncionario reads.
    q->Insert();
    framework::Campo(*q, "CODIGO_FUNCIONARIO").SetAsInteger(900);
    framework::Campo(*q, "ID_ENTIDADE").SetAsInteger(10);
    framework::Campo(*q, "CODIGO_EMPRESA").SetAsInteger(1);
    framework::Campo(*q, "TIPO").SetAsString(u"PR"_s);
    framework::Campo(*q, "NOME").SetAsString(u"Ana Souza"_s);
    // The default context carries no foco callback, so this refusal must work without one. Its
    // message names the row being saved, 900, and not row 1 that is already there.
    EXPECT_THROW(ValidaFuncionario(*q, {}), platform::Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{u"O Funcionário: 900 - Ana Souza já cadastrado para empresa 1 - Frigorífico Um!"_s});
    q->Cancel();

    // Mode "R": a number another row holds; No refuses, Yes takes the next.
    modo(u"R"_s);
    const QString pergunta = u"Número de Registro 6 já cadastrado para o funcionário \"NOME 2\", na empresa 1 - Frigorífico Um,"
                             " será gravado o número 7, confirma o novo número?"_s;
    // Neither answer is written to the table, so row 2 still holds 6 and the next free number is 7
    // in both rounds.
    for (int resposta : {int(platform::ui::mrNo), int(platform::ui::mrYes)}) {
        dialogs.clear();
        // The answer is queued before the call, because the question is asked and answered inside
        // ValidaFuncionario.
        dialogs.push(resposta);
        q = abre(1);
        q->Edit();
        framework::Campo(*q, "CODIGO_RE").SetAsInteger(6);
        QString foco;
        bool recusou = false;
        try {
            ValidaFuncionario(*q, {.foco = [&](const QString& f) { foco = f; }});
        } catch (const platform::Abort&) {
            recusou = true;
        }
        EXPECT_EQ(dialogs.texts(), QStringList{pergunta});
        EXPECT_EQ(recusou, resposta == platform::ui::mrNo);
        // No leaves the typed 6 in the field and puts the focus there for correction; Yes replaces
        // it with 7 and needs no focus.
        EXPECT_EQ(framework::Valor(*q, "CODIGO_RE").toInt(), recusou ? 6 : 7);
        EXPECT_EQ(foco, recusou ? u"CODIGO_RE"_s : QString());
        q->Cancel();
    }
}

// UsuarioBancoRegistrado returns the name as the server keeps it, or an empty text when it is not
// an acceptable login. UsuarioDeOutroFuncionario returns the key of a row of another partner that
// holds the name, or 0.
TEST_F(FuncionarioRegrasTest, UserNamesAreLoginsOfTheApplicationRoleHeldByOnePartner)
{
    test::LoginRole comprador{db, u"Comprador"_s};
    test::LoginRole estranho{db, u"estranho"_s, QString()};
    linha(1, 10, 1, 1, u"username='%1'"_s.arg(comprador.name().toLower()));
    // The server keeps an unquoted name in lower case, and so does the row.
    EXPECT_EQ(UsuarioBancoRegistrado(comprador.name().toUpper()), comprador.name().toLower());
    // The login exists but was created without the application's role, so it does not count. The
    // next check asks for korva_user itself, which is refused as well.
    EXPECT_EQ(UsuarioBancoRegistrado(estranho.name()), QString());
    EXPECT_EQ(UsuarioBancoRegistrado(u"korva_user"_s), QString());
    // Upper case still finds the lower-case name of row 1. Asked for partner 20 it is taken; asked
    // for partner 10, who owns that row, it is not.
    EXPECT_EQ(UsuarioDeOutroFuncionario(comprador.name().toUpper(), 20), 1);
    EXPECT_EQ(UsuarioDeOutroFuncionario(comprador.name(), 10), 0);
}

// ---- computations of the forms -----------------------------------------------------

TEST(FuncionarioContas, ExperienceContract)
{
    // The first day counts: 45 days from 10 January end on 23 February, and the extension starts
    // the day after. Both periods together may not pass 90 days, so 60 leaves 30, whether the
    // extension is missing or given as 40. After 90 nothing is left. A negative extension becomes
    // 0 and is not replaced by the remainder, and without an extension its dates stay null.
    struct Caso {
        int primeiro;
        std::optional<int> prorrogacao;
        int diasEsperados;
        QDate fim, inicioP, fimP;
    } casos[] = {
        {45, 45, 45, {2024, 2, 23}, {2024, 2, 24}, {2024, 4, 8}},
        {60, std::nullopt, 30, {2024, 3, 9}, {2024, 3, 10}, {2024, 4, 8}},
        {60, 40, 30, {2024, 3, 9}, {2024, 3, 10}, {2024, 4, 8}},
        {90, std::nullopt, 0, {2024, 4, 8}, {}, {}},
        {30, -5, 0, {2024, 2, 8}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.primeiro);
        const Experiencia e = CalculaContratoExperiencia(QDate(2024, 1, 10), c.primeiro, c.prorrogacao);
        EXPECT_EQ(e.inicio, QDate(2024, 1, 10));
        EXPECT_EQ(e.fim, c.fim);
        EXPECT_EQ(e.prorrogacao, c.diasEsperados);
        EXPECT_EQ(e.inicioProrrogacao, c.inicioP);
        EXPECT_EQ(e.fimProrrogacao, c.fimP);
    }
}

// The one size helper both attached-file lists read.
TEST_F(FuncionarioRegrasTest, FileSizesAsTheListsShowThem)
{
    // The unit is chosen by the bytes before rounding: 1048575 is one byte short of a megabyte, so
    // it stays in KB and rounds up to 1,024.00. For MB, 5 * 1048576 + 524288 gives 5.50.
    for (auto [bytes, texto] : {std::pair{qint64(1048575), "1,024.00 KB"}, {qint64(1048576), "1.00 MB"}, {qint64(512), "0.50 KB"},
                                {qint64(0), "0.00 KB"}, {qint64(5 * 1048576 + 524288), "5.50 MB"}})
        EXPECT_EQ(db.scalar(u"select korva_rh.tamanho_arquivo($1)"_s, {bytes}).toString(), QString::fromUtf8(texto)) << bytes;
}

TEST(FuncionarioContas, PhotoNamesSignaturesAndTheDependantsCpfMask)
{
    // A CPF of 11 digits gets its punctuation and one already punctuated stays as it is. A text
    // that does not fill the mask, such as "1234", is shown as stored.
    const QString mascara = u"000\\.000\\.000\\-00;1;_"_s;
    for (auto [guardado, mostrado] : {std::pair{"12345678909", "123.456.789-09"}, {"123.456.789-09", "123.456.789-09"},
                                      {"1234", "1234"}, {"", ""}})
        EXPECT_EQ(ComMascara(QString::fromUtf8(guardado), mascara), QString::fromUtf8(mostrado)) << guardado;
    // The pair marks the limit: 26 letters plus ".jpg" make a file name of 30 characters and pass,
    // one letter more does not.
    EXPECT_TRUE(NomeFotoAceito(u"/home/ana/"_s + QString(26, u'a') + u".jpg"_s));
    EXPECT_FALSE(NomeFotoAceito(u"/home/ana/"_s + QString(27, u'a') + u".jpg"_s));
    // The ending is compared in two spellings, ".bmp" and ".BMP". Mixed case is refused, and so is
    // "bmp" without its dot.
    for (auto [nome, aceita] : {std::pair{"a.bmp", true}, {"a.BMP", true}, {"a.Bmp", false}, {"a.jpg", false}, {"bmp", false}})
        EXPECT_EQ(AssinaturaAceita(QString::fromUtf8(nome)), aceita) << nome;
}

// Only the name's .bmp is asked of a signature; its bytes must still be a picture.
TEST_F(FuncionarioRegrasTest, ASignatureFileThatIsNoPictureIsRefusedAndTheStoredOneKept)
{
    linha(1, 10, 1, 1);
    QTemporaryDir dir;
    // Returns the path of a file written in the temporary directory. The QFile is closed when the
    // lambda ends, so the bytes are on disk before GravaAssinatura reads them.
    const auto arquivo = [&](const char* nome, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(nome)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QImage boa(40, 12, QImage::Format_RGB888);
    boa.fill(Qt::white);
    QByteArray bmp;
    {
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(boa.save(&b, "BMP"));
    }
    // Stops here if no real picture was produced, as the cases below would prove nothing. The size
    // also guarantees that cutting at 30 bytes truly shortens it.
    ASSERT_GT(bmp.size(), 54) << bmp.toHex().left(80).toStdString();
    const QByteArray gravada = GravaAssinatura(u"/*t*/"_s, 1, arquivo("boa.bmp", bmp));
    // The picture is stored byte for byte, without being encoded again; the later checksum
    // comparison relies on that.
    EXPECT_EQ(gravada, bmp);
    // Both names end in .bmp and pass the check of the name. One holds plain text, the other the
    // first 30 bytes of the good picture.
    for (auto [nome, bytes] : {std::pair{"texto.bmp", QByteArray("texto\n")}, {"cortada.bmp", bmp.left(30)}}) {
        try {
            GravaAssinatura(u"/*t*/"_s, 1, arquivo(nome, bytes));
            // Reached only when the call did not throw.
            ADD_FAILURE() << nome << " was stored";
        } catch (const platform::Error& e) {
            EXPECT_TRUE(e.message().startsWith(u"A assinatura não pode ser gravada: "_s)) << e.message().toStdString();
        }
        // Read after each refusal: the checksum must still be that of the good picture, so a
        // failed attempt neither empties nor replaces the stored one.
        EXPECT_EQ(db.scalar(u"select md5(assinatura) from korva_rh.funcionario where codigo_funcionario = 1"_s).toString(),
                  QString::fromLatin1(QCryptographicHash::hash(bmp, QCryptographicHash::Md5).toHex()))
            << nome;
    }
}

TEST_F(FuncionarioRegrasTest, PisCheckDigit)
{
    // Punctuation is ignored, so both spellings of the first number pass. Changing the last digit
    // from 0 to 1 breaks the check; ten digits, one digit repeated and an empty text are refused
    // too.
    for (auto [pis, ok] : {std::pair{"120.56324.76-0", 1}, {"12056324760", 1}, {"12056324761", 0}, {"1205632476", 0},
                           {"11111111111", 0}, {"", 0}})
        EXPECT_EQ(db.scalar(u"select korva.valida_pis($1)"_s, {QString::fromUtf8(pis)}).toInt(), ok) << pis;
}

} // namespace
