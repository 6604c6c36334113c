// The employee role form through its controls, opened from the partner hub.
#include "partners/Entidade2Funcionario.h"
#include "platform/db/Database.h"
#include "tests/partners/FuncionarioFixture.h"
#include "tests/support/LoginRole.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;


// Creates employees from the partner hub by typing in the role form, then checks the stored rows
// through SQL. The helper novoFuncionario runs a script on the open form and returns the partner's
// id, which the queries use once the form is done. The scenarios cover the defaults and the
// immediate commit, the choice of key and staff number, the cost object buttons, and the refusal
// when the company is empty. Fields are typed and then left, so that their exit handling runs
// before saving.
TEST_F(FuncionarioTelaTest, ANewEmployeeGetsTheKeyTheNumberTheDefaultsAndOneLinkCommittedAtOnce)
{
    test::LoginRole outro{db, u"outro"_s};
    const qint64 id = novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        // A user without the administrative role neither sees the rights nor names the user.
        EXPECT_FALSE(f.PageControl1->TabVisible(f.TS_Permissoes));
        EXPECT_TRUE(qobject_cast<QLineEdit*>(controle(f, "edtUsername"))->isReadOnly());
        EXPECT_TRUE(controle(f, "edtEmpresa")->isEnabled());
        type(controle(f, "edtEmpresa"), u"1"_s);
        leave(controle(f, "edtEmpresa"));
        type(controle(f, "edtReferencia"), u"123"_s);
        leave(controle(f, "edtReferencia"));
        type(controle(f, "edtHoraNormal"), u"25,50"_s);
        leave(controle(f, "edtHoraNormal"));
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // Generated keys cannot be written into the expected text, so the first two entries and the
    // last are comparisons that print t. The hourly cost typed as 25,50 is read back as 25.50.
    EXPECT_EQ(funcionario(id, u"codigo_funcionario = id_entidade, codigo_re = id_entidade, codigo_empresa, tipo, situacao, nome,"
                              " referencia_numerica, custo_hora_normal, permite_reabrir_pedido, modo_alteracao_comissao,"
                              " aprovacao_modo, modo_emissao_documento_edoc, cte_permitir_faturar, observacao_sigilosa, sexo,"
                              " dias_primeiro_periodo, periodicidade_exame, tipo_conta, recebe_hora_extra, coalesce(username, '-'),"
                              " codbar_manual_dev_fisica is null"_s),
              u"t:t:1:PR:A:FRIGORÍFICO PANTANAL LTDA:123:25.50:1:2:N:I:1:0:F:30:6:S:1:-:t"_s);
    // Committed by the post: another session sees the row and its one link.
    auto c = outro.connect();
    // The second session has its own login and takes the application role before reading. Being a
    // separate connection, it sees only committed data, so a count of 1 proves that the save did
    // not wait for the hub.
    c->execScript(u"set role korva_user"_s);
    EXPECT_EQ(c->scalar(u"select count(*) from korva_rh.funcionario where id_entidade = $1"_s, {id}).toInt(), 1);
    EXPECT_EQ(c->scalar(u"select count(*) from korva_ven.relacionamento_entidade r join korva_ven.tipo_entidade t"
                        " on t.id_tipo_entidade = r.id_tipo_entidade where r.id_entidade = $1 and t.codigo_tipo_entidade = 7"_s,
                        {id})
                  .toInt(),
              1);
}

// The staff number depends on a configured mode, and each pass saves one employee of company 1
// under another mode. "E" repeats the row's key. "R" takes the company's highest plus one: 41
// gives 42, and company 2's 90 does not count. "S" draws from the sequence set to 500, which next
// gives 501.
TEST_F(FuncionarioTelaTest, ThePartnersSecondStaffRowTakesASequenceKeyAndEachModeItsNumber)
{
    // Company 1 already numbers up to 41, company 2 up to 90 ("R" draws over
    // the company only); partner 9003 was a third party (ended).
    db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, ativa, endereco,"
            " numero, bairro, cidade, uf, cep) values (9001, 9001, 'OUTRO', 'J', '30.000.021/0001-78', 1, null, null, null,"
            " null, null, null), (9003, 9003, 'TERCEIRO LTDA', 'J', '30.000.028/0001-90', 1, 'RUA A', '1', 'CENTRO', 'CUIABÁ',"
            " 'MT', '78005-000');"
            "insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, codigo_re, tipo, nome) values"
            " (9001, 9001, 1, 41, 'PR', 'OUTRO'), (9002, 9001, 2, 90, 'PR', 'OUTRO'), (9003, 9003, 2, 7, 'TR', 'TERCEIRO LTDA');"
            "update korva_rh.funcionario set situacao = 'D' where codigo_funcionario = 9003;"
            "select setval('korva_rh.sq_codigo_re', 500);"_s);
    struct Caso {
        QString modo;
        qint64 parceiro;   // 0: a new partner typed in the hub
        QString codigoRe;  // expected: "chave" (= the key), or the number
    };
    const Caso casos[] = {
        {u"E"_s, 9003, u"chave"_s},
        {u"R"_s, 0, u"42"_s},
        {u"S"_s, 0, u"501"_s},
    };
    // Only passes with a new partner use up a document number, so two are enough for three cases;
    // the first case opens partner 9003.
    const QStringList cnpjs = {u"30000000000152"_s, u"30000007000174"_s};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo.toStdString());
        db.exec(u"update korva.config_korva set codigo_re_funcionario = '%1'"_s.arg(c.modo));
        hub(c.parceiro);
        if (!c.parceiro) pessoaJuridica(cnpjs[n++]);
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        abrePapel(Papel::Funcionario, [this](ui::Form& fm) {
            auto& f = static_cast<TF_Entidade2_Funcionario&>(fm);
            type(controle(f, "edtEmpresa"), u"1"_s);
            leave(controle(f, "edtEmpresa"));
            click(f.B_Grava);
        });
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(dialogs.texts(), QStringList{});
        const QString linhaPr = linha(u"select concat_ws(':', codigo_funcionario, codigo_re) from korva_rh.funcionario"
                                      " where id_entidade = $1 and tipo = 'PR'"_s, {id});
        // The query returns "key:number". The part before the colon is the row's key, compared
        // first with the partner's id and then, in mode "E", with the number.
        const QString chave = linhaPr.section(u':', 0, 0);
        // The partner's first staff row takes his id; a later one the partner sequence.
        EXPECT_EQ(chave == QString::number(id), c.parceiro == 0) << linhaPr.toStdString();
        EXPECT_EQ(linhaPr.section(u':', 1), c.codigoRe == u"chave"_s ? chave : c.codigoRe);
        // The hub is freed and its pointer cleared on every pass, so the next mode starts with a
        // hub of its own.
        hub_->Free();
        hub_ = nullptr;
    }
}

TEST_F(FuncionarioTelaTest, TheCostObjectsAreSetAtOnceOneStatementEach)
{
    const qint64 id = novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        type(controle(f, "edtEmpresa"), u"1"_s);
        leave(controle(f, "edtEmpresa"));
        // The new row is saved first, then one statement sets every active cost object.
        click(f.B_SelecionaTodos);
        EXPECT_EQ(f.qryFuncObjCusto.RecordCount(), 3);
        EXPECT_EQ(linha(u"select count(*) from korva_ger.objeto_custo_funcionario"_s), u"3"_s);
        click(f.B_InverterSelecao);
        EXPECT_EQ(linha(u"select count(*) from korva_ger.objeto_custo_funcionario"_s), u"0"_s);
        // Select all, clear all and invert end with everything selected again, so the three active
        // objects 1, 2 and 4 are expected after the save.
        click(f.B_SelecionaTodos);
        click(f.B_DesmarcarTodos);
        click(f.B_InverterSelecao);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select string_agg(o.codigo_objeto_custo::text, ',' order by 1) from korva_ger.objeto_custo_funcionario o"
                    " join korva_rh.funcionario f on f.codigo_funcionario = o.codigo_funcionario where f.id_entidade = $1"_s,
                    {id}),
              u"1,2,4"_s);
}

// A refused save leaves the form visible with its row still pending. The script cancels that row
// before closing, and the table must still be empty afterwards. value(0) returns an empty string
// when no dialog came, so the comparison fails cleanly instead of reading past the list.
TEST_F(FuncionarioTelaTest, SavingWithoutACompanyNamesTheField)
{
    novoFuncionario([this](TF_Entidade2_Funcionario& f) {
        type(controle(f, "edtReferencia"), u"7"_s);
        leave(controle(f, "edtReferencia"));
        click(f.B_Grava);
        EXPECT_TRUE(f.isVisible());
        f.qryFuncionario.Cancel();
        f.Close();
    });
    EXPECT_EQ(dialogs.texts().value(0), u"Preencha o campo código da empresa."_s);
    EXPECT_EQ(linha(u"select count(*) from korva_rh.funcionario"_s), u"0"_s);
}
