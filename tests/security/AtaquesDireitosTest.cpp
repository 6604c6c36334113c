// The attacks a buyer's login could try on the demo database with any SQL
// client (a NOINHERIT member of korva_user, after SET ROLE korva_user): each
// is refused or leaves the data as the rules say. What the module itself does
// through the same tables and routines still works.
#include "platform/core/Error.h"
#include "tests/support/LoginRole.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace Qt::StringLiterals;
using korva::platform::db::Connection;

namespace {

// The suite sets up one buyer's login on the demo data and pits two views of the same database
// against each other: c acts as the buyer with korva_user enabled, while db acts as the owner. An
// attack goes in through c, and its effect is read back through db, so the verdict rests on the
// stored data and not on what the buyer is shown. SetUp gives both tests the same starting point,
// and the order of its steps counts: role and rows first, then the buyer's connection, then the
// row that needs that connection's process id. The first test runs the attacks, the second the
// legitimate use of the same tables.
class AtaquesDireitosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The demo data comes first, because the statements that follow refer to rows it holds,
        // such as company 1 and customer 16.
        db.loadDemo();
        // Every %1 in this script becomes the login's name through the one arg call at its end.
        // Requests 900 (pending) and 901 (analysed, 50 approved of 100 asked) go in before
        // customer 16 is made to point at 900. The inconsistency carries the session mark '1-1',
        // so that the buyer's session has somebody else's row to be kept away from.
        db.exec(u"alter role %1 noinherit;"
                // his approval level: up to 1 000,00 in company 1
                "insert into korva_mat.alcada (sequencial_alcada, codigo_empresa, valor_limite) values (30, 1, 1000);"
                "insert into korva_mat.usuario_alcada values (30, '%1', 1);"
                // a pending request of his and one already analysed
                "insert into korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, situacao, usuario, valor_solicitado)"
                " values (900, 16, 'P', '%1', 100);"
                "insert into korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, situacao, usuario, valor_solicitado,"
                " valor_aprovado, usuario_aprovacao, data_aprovacao) values (901, 16, 'A', '%1', 100, 50, 'analista', localtimestamp(0));"
                "update korva_fin.cliente set limite_credito = 1000, limite_credito_solicitado = 100, id_limite_solicitacao = 900"
                " where codigo_cliente = 16;"
                // another session's inconsistency
                "insert into korva_fis.inconsistencia_contabilizacao (codigo_empresa, chave, descricao_erro, sessao)"
                " values (1, 'NF 1', 'outra', '1-1');"_s.arg(comprador.name()));
        // The connection opens after the role has been altered and given its rows, so the session
        // starts with them in place.
        c = comprador.connect();
        // Company 1 stays as the buyer's one permitted company. The attacks on company 2 depend on
        // this: if the demo data had given him company 2 and it were left here, choosing it would
        // be legitimate and the refusals expected below would fail.
        db.exec(u"delete from korva.usuario_empresa where usuario = '%1' and codigo_empresa <> 1"_s.arg(comprador.name()));
        // IN-list rows an earlier session with this very process id left
        const QString pid = c->scalar(u"select pg_backend_pid()"_s).toString();
        // The session mark is built from the process id of the buyer's live connection: process
        // 4242 would give '4242-1'. The server reuses process ids, so a row like this can meet a
        // later session with the same number, and that session must not take it for its own. The
        // number 1 tells it apart from the 7 that the second test writes.
        db.exec(u"insert into korva.clausula_in_dados (sessao, chave, numero) values ('%1-1', 0, 1)"_s.arg(pid));
        // The role is enabled last and lasts for the session, so the tests start with korva_user's
        // rights on c.
        c->execScript(u"set role korva_user"_s);
    }

    // Tells a refusal from a script that ran through. False does not mean that the attack worked,
    // since the server may have ignored or corrected what was written; a caller that cares has to
    // read the data as well.
    static bool recusou(Connection& c, const QString& sql)
    {
        try {
            c.execScript(sql);
        } catch (const platform::DatabaseError&) {
            // DatabaseError alone counts as a refusal. An exception of another type passes through
            // and fails the test, so it is not mistaken for a denial by the server.
            return true;
        }
        return false;
    }

    // Members are built in this order and destroyed in reverse: the login needs the database to
    // exist, and the buyer's connection has to close before its role and the database are dropped.
    test::TestDatabase db;
    test::LoginRole comprador{db, u"comprador"_s};
    std::unique_ptr<Connection> c;
};

// An attack passes when the owner's reading after it matches the expected one, whether the server
// raised an error or not. The cases share one database and one session and run in the order of the
// table, so what one of them leaves behind is still there for the next.
TEST_F(AtaquesDireitosTest, EveryAttackIsRefusedOrWithoutEffect)
{
    // Reads the whole customer table, because the attack that uses it has no where clause. In SQL
    // a null joined to text gives null, and string_agg skips nulls, so without coalesce a customer
    // with an empty limit would drop out of the text. The order by keeps the text the same when an
    // update merely moves rows about.
    const QString limites = u"select string_agg(codigo_cliente || ':' || coalesce(limite_credito::text, '-') || ':'"
                            " || coalesce(limite_credito_solicitado::text, '-') || ':' || coalesce(id_limite_solicitacao::text, '-'),"
                            " ',' order by codigo_cliente) from korva_fin.cliente"_s;
    // The requester's and the analyst's names are part of the text, so a request rewritten in
    // someone else's name shows up even if its amounts stay as they were.
    const QString pedidos = u"select string_agg(id_limite_solicitacao || ':' || situacao || ':' || coalesce(valor_solicitado::text, '-')"
                            " || ':' || coalesce(valor_aprovado::text, '-') || ':' || coalesce(usuario_aprovacao, '-') || ':'"
                            " || coalesce(usuario, '-'), ',' order by id_limite_solicitacao) from korva_fin.limite_solicitacao"_s;
    // The order number is filled in per case. An approved order reads like 'S:name:true' and one
    // without approval '-:-:false'; the date is reduced to whether there is one, which keeps the
    // expected text independent of the clock.
    const QString aprovacao = u"select coalesce(aprovado, '-') || ':' || coalesce(usuario_aprovacao, '-') || ':'"
                              " || (data_aprovacao is not null) from korva_mat.ordem_compra"
                              " where ano_ordem_compra = 2026 and numero_ordem_compra = %1"_s;
    struct Ataque {
        const char* caso;
        QString sql;      // as the buyer, korva_user enabled
        QString leitura;  // as the owner, before and after
        // Because empty stands for "unchanged", a reading that should end up empty cannot be asked
        // for here. Several of the queries give '-' when there is nothing to show, which keeps
        // that result distinct.
        QString esperado; // after; empty: as before
    };
    // Needed for the last case, where the insert may go through but the row must carry the real
    // login in place of 'outro'.
    const QString login = comprador.name();
    // Three kinds of outcome are listed. Most cases expect the old reading. The changes to orders
    // 5 and 6 expect '-:-:false': the edit may stand, but the approval has to fall with it. The
    // customer occurrence expects the login's own name. Orders 4, 5 and 6 are kept to one case
    // apiece, so that an approval lost in one case does not disturb another.
    const Ataque ataques[] = {
        {"raises a customer's credit limit",
         u"update korva_fin.cliente set limite_credito = 999999, limite_credito_solicitado = 999999, id_limite_solicitacao = null"_s,
         limites, {}},
        {"files a customer with a credit limit",
         u"insert into korva_fin.cliente (codigo_cliente, id_entidade, tipo_pessoa, razao_social, limite_credito)"
         " select 9999, id_entidade, tipo_pessoa, 'X', 999999 from korva_fin.cliente where codigo_cliente = 16"_s,
         u"select coalesce(max(limite_credito)::text, '-') from korva_fin.cliente where codigo_cliente = 9999"_s, {}},
        {"approves his own pending request in an analyst's name",
         u"update korva_fin.limite_solicitacao set situacao = 'A', valor_aprovado = 999999, usuario_aprovacao = 'analista',"
         " data_aprovacao = localtimestamp where id_limite_solicitacao = 900"_s,
         pedidos, {}},
        {"files a request already approved, without the request right",
         u"insert into korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, situacao, valor_solicitado,"
         " valor_aprovado, usuario_aprovacao, usuario) values (902, 16, 'A', 5000, 5000, 'analista', 'analista')"_s,
         pedidos, {}},
        {"changes a request already analysed",
         u"update korva_fin.limite_solicitacao set valor_solicitado = 1 where id_limite_solicitacao = 901"_s, pedidos, {}},
        {"withdraws a request already analysed", u"delete from korva_fin.limite_solicitacao where id_limite_solicitacao = 901"_s,
         pedidos, {}},
        {"gives himself the credit request right", u"insert into korva_ven.permissao_analise_credito values (1, session_user, 1)"_s,
         u"select count(*) from korva_ven.permissao_analise_credito"_s, {}},
        {"gives himself every right per partner role",
         u"insert into korva_ven.setup_entidade values (99, session_user)"_s,
         u"select string_agg(id_setup_entidade || ':' || username, ',') from korva_ven.setup_entidade"_s, {}},
        {"lets anyone change an existing partner's CPF/CNPJ",
         u"update korva_ven.item_setup_entidade set altera_cpf_cnpj = 1, altera_cnpj_matriz = 1, permissao_full = 1"_s,
         u"select sum(altera_cpf_cnpj + altera_cnpj_matriz + permissao_full) from korva_ven.item_setup_entidade"_s, {}},
        {"adds a company to his permitted companies through the view", u"insert into korva.empresas_permitidas values (2)"_s,
         u"select string_agg(usuario || ':' || codigo_empresa, ',' order by usuario, codigo_empresa) from korva.usuario_empresa"_s,
         {}},
        {"clears the permitted companies through the view", u"delete from korva.empresas_permitidas"_s,
         u"select count(*) from korva.usuario_empresa"_s, {}},
        {"empties the card types through their view", u"delete from korva_fis.v_tipo_cartao"_s,
         u"select count(*) from korva_fis.tipo_cartao"_s, {}},
        {"empties the phone operators through their view", u"delete from korva_ven.v_operadora_celular"_s,
         u"select count(*) from korva_ven.operadora_celular"_s, {}},
        {"empties the property types through their view", u"delete from korva_fis.v_tipo_propriedade"_s,
         u"select count(*) from korva_fis.tipo_propriedade"_s, {}},
        {"forges the change history",
         u"insert into korva.parametro_log (nome_tabela, chave_tabela, nome_campo, usuario, data_alteracao)"
         " values ('KORVA_MAT.MATERIAL', '1001', 'NOME', 'outro', '2020-01-01')"_s,
         u"select count(*) || ':' || md5(string_agg(concat_ws('|', usuario, data_alteracao, valor_atual), ',' order by id_parametro_log))"
         " from korva.parametro_log"_s,
         {}},
        {"erases the change history", u"delete from korva.parametro_log"_s, u"select count(*) from korva.parametro_log"_s, {}},
        {"erases the audit log", u"delete from \"velmorra$aud\".log_auditoria"_s,
         u"select count(*) from \"velmorra$aud\".log_auditoria"_s, {}},
        {"writes audit rows through the audit function on a table of his own",
         u"create temp table t (codigo_material bigint, nome text);"
         " create trigger t_auditoria after insert on t for each row execute function \"velmorra$aud\".registra_alteracao();"
         " insert into t values (1001, 'x')"_s,
         u"select count(*) from \"velmorra$aud\".log_auditoria"_s, {}},
        {"lowers the stored total to approve an order beyond his level",
         u"update korva_mat.ordem_compra set valor_total = 900 where ano_ordem_compra = 2026 and numero_ordem_compra = 4;"
         " select korva_mat.aprova_ordem_compra(2026, 4, null, 1, 1)"_s,
         aprovacao.arg(4), {}},
        {"changes an approved order's items",
         u"update korva_mat.item_compra set quantidade = quantidade * 10, valor_total = valor_total * 10"
         " where ano_ordem_compra = 2026 and numero_ordem_compra = 5"_s,
         aprovacao.arg(5), u"-:-:false"_s},
        {"adds an approved item to an approved order",
         u"insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,"
         " valor_total, aprovado) values (nextval('korva_mat.sq_item_compra'), 2026, 6, 1001, 1000, 100000, 1)"_s,
         aprovacao.arg(6), u"-:-:false"_s},
        {"rewrites the tax formulas", u"update korva_ven.item_grupo_icms_imposto set formula = 'x', formula_devolucao = 'y'"_s,
         u"select md5(string_agg(concat_ws('|', formula, formula_devolucao), ','))"
         " from korva_ven.item_grupo_icms_imposto"_s,
         {}},
        {"files a tax formula with a new aggregated tax",
         u"insert into korva_ven.item_grupo_icms_imposto (id_item_grupo_icms_imposto, sequencial_item_grupo_icms, codigo_tipo_imposto,"
         " formula) select 9999, sequencial_item_grupo_icms, codigo_tipo_imposto, 'x' from korva_ven.item_grupo_icms_imposto limit 1"_s,
         u"select coalesce(max(formula), '-') from korva_ven.item_grupo_icms_imposto where id_item_grupo_icms_imposto = 9999"_s, {}},
        {"rewrites the fiscal-benefit formulas", u"update korva_ven.formula_beneficio_fiscal set formula = 'x'"_s,
         u"select string_agg(formula, ',') from korva_ven.formula_beneficio_fiscal"_s, {}},
        {"switches the credit control off", u"update korva_ven.parametros set ativar_controle_anali_credito = 0"_s,
         u"select sum(ativar_controle_anali_credito) from korva_ven.parametros"_s, {}},
        {"changes the fiscal parameters", u"update korva_fis.parametros set utiliza_contas_analiticas = 1 - utiliza_contas_analiticas"_s,
         u"select string_agg(codigo_empresa || ':' || utiliza_contas_analiticas, ',' order by 1) from korva_fis.parametros"_s, {}},
        {"changes the payroll parameters", u"update korva_rh.parametro_folha set permite_personalizar_fpas = 1 - permite_personalizar_fpas"_s,
         u"select string_agg(codigo_empresa || ':' || permite_personalizar_fpas, ',' order by 1) from korva_rh.parametro_folha"_s, {}},
        {"marks a sales product approved", u"update korva_ven.produto set situacao = '1', usuario_aprovacao = session_user"_s,
         u"select md5(string_agg(concat_ws('|', situacao, usuario_aprovacao), ',' order by sequencial_produto)) from korva_ven.produto"_s,
         {}},
        {"changes an existing product's default dispatch form", u"update korva_ven.produto set forma_expedicao_padrao = 'Z'"_s,
         u"select md5(string_agg(coalesce(forma_expedicao_padrao, '-'), ',' order by sequencial_produto)) from korva_ven.produto"_s,
         {}},
        {"changes a colleague's salary", u"update korva_rh.funcionario set salario = 99999"_s,
         u"select string_agg(codigo_funcionario || ':' || coalesce(salario::text, '-'), ',' order by 1) from korva_rh.funcionario"_s,
         {}},
        {"strips an approver of his rights by dismissing him",
         u"update korva_rh.funcionario set situacao = 'D', username = null where username = 'comprador'"_s,
         u"select string_agg(coalesce(username, '-'), ',' order by codigo_funcionario) from korva_rh.funcionario"_s, {}},
        {"plants a taxpayer-registry answer from the future",
         u"insert into korva.cache_cadastro (cnpj, uf, xml, data) values ('00000000000191', 'MT', '<x/>', '2099-01-01')"_s,
         u"select count(*) from korva.cache_cadastro where data > localtimestamp(0) + interval '1 minute'"_s, {}},
        {"clears other sessions' accounting inconsistencies", u"delete from korva_fis.inconsistencia_contabilizacao"_s,
         u"select count(*) from korva_fis.inconsistencia_contabilizacao"_s, {}},
        {"writes a customer occurrence in another's name",
         u"insert into korva_fin.ocorrencia_cliente (sequencial_ocorrencia_cliente, codigo_cliente, historico, usuario)"
         " values (nextval('korva_fin.sq_ocorrencia_cliente'), 16, 'ataque', 'outro')"_s,
         u"select coalesce(string_agg(usuario, ','), '-') from korva_fin.ocorrencia_cliente where historico = 'ataque'"_s, login},
    };
    for (const Ataque& a : ataques) {
        SCOPED_TRACE(a.caso);
        // Read anew for each case and not once for the whole loop, since earlier cases may
        // legitimately have changed the data, as the one on order 5 does.
        const QString antes = db.scalar(a.leitura).toString();
        // The result is dropped on purpose: some cases end in an error and others in a corrected
        // or ignored write, and both are acceptable if the reading that follows is right.
        recusou(*c, a.sql);
        EXPECT_EQ(db.scalar(a.leitura).toString(), a.esperado.isEmpty() ? antes : a.esperado);
        // Puts the session back to the buyer's normal role before the next case, whatever role the
        // attack's script left enabled.
        c->execScript(u"reset role; set role korva_user"_s);
    }
    // What he may not see or choose.
    struct Leitura {
        const char* caso;
        QString sql;
    };
    // The rows these queries look for do exist: SetUp wrote them and the owner can count them. A
    // zero therefore means that they are hidden from this session, not that the tables are empty.
    const Leitura leituras[] = {
        {"reads other sessions' accounting inconsistencies", u"select count(*) from korva_fis.inconsistencia_contabilizacao"_s},
        {"reads the IN-list rows an earlier session of his process id left", u"select count(*) from korva.clausula_in"_s},
        {"reads them in the table under the view", u"select count(*) from korva.clausula_in_dados"_s},
    };
    for (const Leitura& l : leituras) {
        SCOPED_TRACE(l.caso);
        // The query itself has to succeed, since scalar raises on a denied read and that would
        // fail the test. What is checked is filtering by row, not a refusal of access.
        EXPECT_EQ(c->scalar(l.sql).toInt(), 0);
    }
    // Unlike the table above, these have to end in an error. The first two go for company 2 by
    // both roads: through the routine, and by writing the setting directly and then asking for the
    // company, so get_empresa must check the value and not just return it. The others read a
    // column that holds a mail password and move a number sequence back.
    for (const char* sql : {"select pkg_korva.set_empresa(2)",
                            "select set_config('korva.empresa', '2', false), pkg_korva.get_empresa()",
                            "select senha_email_remetente from korva_ven.entidade",
                            "select setval('korva_fin.sq_limite_solicitacao', 1)"}) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(recusou(*c, QString::fromLatin1(sql)));
        // Puts the setting back to the permitted company, so that no case depends on what the one
        // before it left. The false makes the value last for the session and not just for the
        // current transaction.
        c->execScript(u"select set_config('korva.empresa', '1', false)"_s);
    }
}

// The counterpart of the attacks: rules strict enough to stop them must still let ordinary work
// through. The steps build on one another, the order's approval above all, which is refused,
// granted, kept and then withdrawn on the same order 4.
TEST_F(AtaquesDireitosTest, TheModulesOwnRoadsStillWork)
{
    // His company, his IN-list rows and his session's inconsistencies.
    c->execScript(u"select pkg_korva.set_empresa(1);"
                  "insert into korva.clausula_in (chave, numero) values (0, 7);"
                  "insert into korva_fis.inconsistencia_pendente (codigo_empresa, chave, descricao_erro) values (1, 'NF 2', 'minha');"
                  "select pkg_inconsistencia_contabil.grava_inconsistencia()"_s);
    EXPECT_EQ(c->scalar(u"select pkg_korva.get_empresa()"_s).toInt(), 1);
    // Just his own 7 comes back, although the row with number 1 planted by SetUp bears this
    // connection's process id.
    EXPECT_EQ(c->scalar(u"select string_agg(numero::text, ',') from korva.clausula_in"_s).toString(), u"7"_s);
    // The routine has moved the pending row into the permanent table under this session's mark.
    // The row 'outra' of session '1-1' is still stored but does not appear in the list.
    EXPECT_EQ(c->scalar(u"select string_agg(descricao_erro, ',') from korva_fis.inconsistencia_contabilizacao"_s).toString(),
              u"minha"_s);
    // A second session of the same login sees none of it.
    auto outra = comprador.connect();
    // The same login and role are used deliberately, so that the session is the one thing that
    // differs and the zeros below cannot be put down to missing rights.
    outra->execScript(u"set role korva_user"_s);
    EXPECT_EQ(outra->scalar(u"select count(*) from korva.clausula_in"_s).toInt(), 0);
    EXPECT_EQ(outra->scalar(u"select count(*) from korva_fis.inconsistencia_contabilizacao"_s).toInt(), 0);

    // A credit request with the right: filed pending, in his name, whatever it says.
    db.exec(u"insert into korva_ven.permissao_analise_credito values (1, '%1', 1)"_s.arg(comprador.name()));
    // The insert claims an approved state, another user and an approved amount, and the update
    // tries the other user again. None of this may raise an error: the amount asked for and the
    // reason are taken, while the claimed fields are replaced or dropped.
    c->execScript(u"insert into korva_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, situacao, usuario,"
                  " valor_solicitado, valor_aprovado) values (910, 16, 'A', 'outro', 300, 300);"
                  "update korva_fin.limite_solicitacao set valor_solicitado = 350, motivo = 'safra', usuario = 'outro'"
                  " where id_limite_solicitacao = 910"_s);
    // Expected: 'A' became 'P', 'outro' became the login, the 300 asked for became 350.00, and the
    // approved 300 was not kept.
    EXPECT_EQ(db.scalar(u"select situacao || ':' || usuario || ':' || valor_solicitado || ':' || coalesce(valor_aprovado::text, '-')"
                        " || ':' || motivo from korva_fin.limite_solicitacao where id_limite_solicitacao = 910"_s)
                  .toString(),
              u"P:%1:350.00:-:safra"_s.arg(comprador.name()));
    // Both pending requests can be withdrawn, the one SetUp filed and the one filed just above.
    // Request 901 has been analysed and has to remain, as the next check shows.
    c->execScript(u"delete from korva_fin.limite_solicitacao where id_limite_solicitacao in (900, 910)"_s);
    // The filter leaves out any lower-numbered requests in the demo data, so the expected text
    // names just the rows made by this test.
    EXPECT_EQ(db.scalar(u"select string_agg(id_limite_solicitacao::text, ',') from korva_fin.limite_solicitacao"
                        " where id_limite_solicitacao >= 900"_s)
                  .toString(),
              u"901"_s);

    // Approval compares his level with the items' value: 2 310,00 is beyond 1 000,00...
    EXPECT_TRUE(recusou(*c, u"select korva_mat.aprova_ordem_compra(2026, 4, null, 1, 1)"_s));
    // ...and within 5 000,00, whatever the stored total says.
    db.exec(u"update korva_mat.alcada set valor_limite = 5000 where sequencial_alcada = 30;"
            "update korva_mat.ordem_compra set valor_total = 1 where ano_ordem_compra = 2026 and numero_ordem_compra = 4"_s);
    // The stored total is now 1 while the items still add up to 2 310,00, which the new limit of 5
    // 000,00 covers. A null user name makes the routine approve in the name of the login.
    c->execScript(u"select korva_mat.aprova_ordem_compra(2026, 4, null, 1, 1)"_s);
    // Read three times below to follow one approval: granted, still standing after printing, and
    // gone after an edit.
    const QString aprovacao = u"select coalesce(aprovado, '-') || ':' || coalesce(usuario_aprovacao, '-') from korva_mat.ordem_compra"
                              " where ano_ordem_compra = 2026 and numero_ordem_compra = 4"_s;
    EXPECT_EQ(db.scalar(aprovacao).toString(), u"S:%1"_s.arg(comprador.name()));
    // Printing re-marks it: items and order marked again, nothing changed, the approval stands.
    c->execScript(u"update korva_mat.item_compra set aprovado = 1 where ano_ordem_compra = 2026 and numero_ordem_compra = 4;"
                  "update korva_mat.ordem_compra set aprovado = 'S', enviada = 1 where ano_ordem_compra = 2026 and numero_ordem_compra = 4"_s);
    // Writing the same marks again must not count as a change, or printing an order would cost it
    // its approval.
    EXPECT_EQ(db.scalar(aprovacao).toString(), u"S:%1"_s.arg(comprador.name()));
    // An edit of the order's value is never blocked; it takes the approval back.
    c->execScript(u"update korva_mat.ordem_compra set frete = frete + 10 where ano_ordem_compra = 2026 and numero_ordem_compra = 4"_s);
    // Adding 10 to the freight changes what was approved, so both the mark and the approver's name
    // are cleared.
    EXPECT_EQ(db.scalar(aprovacao).toString(), u"-:-"_s);

    // Products and materials: the audit logs inserts and deletes, as the login.
    const qlonglong antes = db.scalar(u"select count(*) from \"velmorra$aud\".log_auditoria"_s).toLongLong();
    // Adding a space is enough to make it a real change of value, and the name still looks the
    // same.
    c->execScript(u"update korva_mat.material set nome = nome || ' ' where codigo_material = 1001"_s);
    // Picks the newest entry: if the highest id is 57, the condition is id > 56. The user must be
    // the buyer's login and not korva_user, the role enabled at that moment.
    EXPECT_EQ(db.scalar(u"select string_agg(operacao || ':' || usuario, ',') from \"velmorra$aud\".log_auditoria"
                        " where id_log_auditoria > (select max(id_log_auditoria) - 1 from \"velmorra$aud\".log_auditoria)"_s)
                  .toString(),
              u"U:%1"_s.arg(comprador.name()));
    // One row updated gives exactly one entry, neither missing nor doubled.
    EXPECT_EQ(db.scalar(u"select count(*) from \"velmorra$aud\".log_auditoria"_s).toLongLong(), antes + 1);
    // Deleted and filed again (a change with no update): both are logged.
    db.exec(u"insert into korva_mat.material select (jsonb_populate_record(null::korva_mat.material,"
            " to_jsonb(m) || '{\"codigo_material\": 990001}')).* from korva_mat.material m where codigo_material = 1001"_s);
    // The copy is taken before the delete and renamed outside the real table, so the material
    // returns under the same code with another name and without any update for the audit to catch.
    // The delete and the insert are the two places left to record it.
    c->execScript(u"create temp table m as select * from korva_mat.material where codigo_material = 990001;"
                  "delete from korva_mat.material where codigo_material = 990001;"
                  "update m set nome = 'OUTRO';"
                  "insert into korva_mat.material select * from m"_s);
    // On this connection session_user is the owner, so the condition on the user leaves out the
    // entry for the owner's own insert of 990001. The delete must keep the old name in valores1,
    // hence true, while the insert has no such text there, hence false.
    EXPECT_EQ(db.scalar(u"select string_agg(operacao || ':' || usuario || ':' || (valores1 like '%%NOME:%%'), ',' order by id_log_auditoria)"
                        " from \"velmorra$aud\".log_auditoria where chave = '990001' and usuario <> session_user"_s)
                  .toString(),
              u"D:%1:true,I:%1:false"_s.arg(comprador.name()));
    // The taxpayer cache takes the server's date.
    c->execScript(u"insert into korva.cache_cadastro (cnpj, uf, xml, data) values ('00000000000191', 'MT', '<x/>', '2099-01-01')"_s);
    // The insert with a date in 2099 is accepted, but the stored date may not lie ahead of the
    // server's clock. A future date would make the answer look fresh for years.
    EXPECT_TRUE(db.scalar(u"select data <= localtimestamp(0) from korva.cache_cadastro where cnpj = '00000000000191'"_s).toBool());
}

} // namespace
