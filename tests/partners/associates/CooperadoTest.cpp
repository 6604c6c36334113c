// The cooperative-member role form through its controls, opened from the
// partner hub on a real database.
#include "partners/associates/Entidade2Cooperado.h"
#include "platform/db/Connection.h"

#include "tests/partners/registry/PartnersFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Each test seeds its tables in SetUp, registers a partner in the hub and passes a script that
// works the role form while it is open. What the form wrote is read back afterwards, through
// cooperado() for the member row, so every test checks both the controls and the stored result.
class CooperadoTest : public PartnersFixture {
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraCooperado();
        // Account 1100 is the parent of 1101, which makes 1101 the only last-level account here.
        // The accounts' codes, 10 and 11, differ from their numbers, so a test can tell which of
        // the two was stored.
        db.exec(u"update korva_ven.item_setup_entidade set permissao_cadastro = 1;"
                "insert into korva_fin.banco values ('001', 'BANCO DO BRASIL');"
                "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');"
                "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_conta_pai)"
                " values (10, 1100, 'ATIVO', 1, null), (11, 1101, 'CAIXA', 1, 10);"_s);
    }
    // The partner's id is read before the role opens and handed back once abrePapel returns. A
    // script therefore cannot use the variable that receives this result: it is still being
    // initialised while the script runs. The cast is unchecked and relies on Papel::Cooperado
    // opening this very form.
    qint64 novoCooperado(std::function<void(TF_Entidade2_Cooperado&)> script)
    {
        hub();
        pessoaJuridica();
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        abrePapel(Papel::Cooperado, [script](ui::Form& f) { script(static_cast<TF_Entidade2_Cooperado&>(f)); });
        return id;
    }
    // The search goes through all levels below the form. The name is printed on failure, because a
    // null pointer alone would not say which control was meant.
    static QWidget* controle(TF_Entidade2_Cooperado& f, const char* nome)
    {
        QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // concat_ws drops null columns together with their separator, so a column that may be null has
    // to be asked for as "is null" or through coalesce. The columns are pasted into the text, but
    // $1 stays bound and may be used inside them too.
    QString cooperado(qint64 id, const QString& colunas)
    {
        return linha(u"select concat_ws(':', %1) from korva_coop.cooperado where id_entidade = $1"_s.arg(colunas), {id});
    }
};

} // namespace

TEST_F(CooperadoTest, ANewMemberGetsItsKeysAndDefaultsOneLinkAndStaysInTheHubsTransaction)
{
    QString antesDoCommit;
    const qint64 id = novoCooperado([&](TF_Entidade2_Cooperado& f) {
        EXPECT_EQ(f.lblCpf->text(), u"11.222.333/0001-81"_s);
        EXPECT_EQ(f.lblInscricao->text(), u"133456789"_s);
        EXPECT_FALSE(f.B_Novo->isVisible());
        type(controle(f, "edtCodigoAntigo"), u"ab-12"_s);
        type(controle(f, "edtMatricula"), u"778"_s);
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
        // Saved, not committed: another session sees nothing yet.
        auto outra = db.connect();
        antesDoCommit = outra->scalar(u"select count(*) from korva_coop.cooperado"_s).toString();
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(antesDoCommit, u"0"_s);
    // currval answers only in a session that has drawn from the sequence, so this must be read
    // through the session that saved the row. The expected string is, in order: key from the
    // sequence, code equal to the partner's, the two typed values with the first in capitals, then
    // the defaults C, 0, C and J, and no carrier.
    EXPECT_EQ(cooperado(id, u"id_cooperado = currval('korva_coop.sq_cooperado'),"
                            " codigo_cooperado = (select codigo_entidade from korva_ven.entidade where id_entidade = $1),"
                            " codigo_antigo, numero_matricula, tipo_carreto, fornecedor_nao_cooperado, forma_pagamento, tipo_pessoa,"
                            " sequencial_transportadora is null"_s),
              u"t:t:AB-12:778:C:0:C:J:t"_s);
    // A second save changes the row and adds no link; the hub committed both.
    abrePapel(Papel::Cooperado, [this](ui::Form& fm) {
        auto& f = static_cast<TF_Entidade2_Cooperado&>(fm);
        type(controle(f, "edtFavorecido"), u"JOÃO"_s);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // A new connection sees committed rows only, so these counts prove the commit as well as the
    // absence of a second row.
    auto outra = db.connect();
    EXPECT_EQ(outra->scalar(u"select concat_ws(':', count(*), max(favorecido)) from korva_coop.cooperado where id_entidade = $1"_s,
                            {id}).toString(),
              u"1:JOÃO"_s);
    EXPECT_EQ(outra->scalar(u"select count(*) from korva_ven.relacionamento_entidade r join korva_ven.tipo_entidade t"
                            " using (id_tipo_entidade) where r.id_entidade = $1 and t.codigo_tipo_entidade = 9"_s, {id}).toString(),
              u"1"_s);
}

// The header shows the partner's document punctuated however it was stored,
// letters and all; a foreign partner's as it is.
TEST_F(CooperadoTest, TheHeaderShowsTheDocumentPunctuatedHoweverItWasStored)
{
    // The same eleven digits appear as "F" and as "E", so the person type alone decides whether
    // they are punctuated. The two "J" rows hold one document, stored bare and stored punctuated
    // in small letters, and must come out alike.
    const struct {
        const char *tipo, *guardado, *mostrado;
    } casos[] = {
        {"J", "12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"J", "12.abc.345/01de-35", "12.ABC.345/01DE-35"},
        {"F", "52998224725", "529.982.247-25"},
        {"E", "52998224725", "52998224725"},
    };
    qint64 id = 700;
    for (const auto& c : casos) {
        // The ids run from 701 to 704 and serve as the partner's code too, since %1 stands in both
        // columns.
        ++id;
        db.exec(u"insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, ativa, cep, endereco,"
                " numero, bairro, cidade, uf, rg_inscricao) values (%1, %1, 'SÓCIO', '%2', '%3', 1, '78005-000',"
                " 'AVENIDA GETÚLIO VARGAS', '10', 'CENTRO', 'CUIABÁ', 'MT', 'ISENTO')"_s
                    .arg(id)
                    .arg(QString::fromUtf8(c.tipo), QString::fromUtf8(c.guardado)));
        hub(id);
        QString mostrado;
        abrePapel(Papel::Cooperado, [&](ui::Form& fm) {
            auto& f = static_cast<TF_Entidade2_Cooperado&>(fm);
            mostrado = f.lblCpf->text();
            click(f.B_Sair);
        });
        // If the form never opened, mostrado is still empty; the dialogs' texts are printed to
        // show what got in the way.
        EXPECT_EQ(mostrado, QString::fromUtf8(c.mostrado)) << c.guardado << dialogs.texts().join(u'|').toStdString();
        hub_->Free();
        hub_ = nullptr;
    }
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(CooperadoTest, ThePaymentFormShowsTheBankFieldsAndOtherFormsEmptyThem)
{
    const qint64 id = novoCooperado([this](TF_Entidade2_Cooperado& f) {
        auto* forma = qobject_cast<ui::RadioGroup*>(controle(f, "rgFormaPagamento"));
        QWidget* banco = controle(f, "edtBanco");
        EXPECT_FALSE(banco->isVisible()); // "Cheque" by default
        clickOption(forma, 0);
        EXPECT_TRUE(banco->isVisible());
        EXPECT_TRUE(controle(f, "B_Banco")->isVisible());
        type(banco, u"001"_s);
        // The bank's name is looked up when the field is left, so the label can be checked only
        // after this.
        leave(banco);
        EXPECT_EQ(qobject_cast<QLabel*>(controle(f, "lblNomeBanco"))->text(), u"BANCO DO BRASIL"_s);
        type(controle(f, "edtAgencia"), u"1234"_s);
        type(controle(f, "edtContaCorrente"), u"99-1"_s);
        clickOption(forma, 2); // "Dinheiro"
        EXPECT_FALSE(banco->isVisible());
        EXPECT_FALSE(controle(f, "edtContaCorrente")->isVisible());
        clickOption(forma, 3); // "NPR": shown again, empty
        EXPECT_TRUE(banco->isVisible());
        // Hiding the fields for option 2 emptied them. Only the bank is typed again below, which
        // is why the saved row has 001 but neither agency nor account.
        EXPECT_EQ(qobject_cast<QLineEdit*>(controle(f, "edtAgencia"))->text(), QString());
        type(banco, u"001"_s);
        leave(banco);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(cooperado(id, u"forma_pagamento, codigo_banco, agencia is null, conta_corrente is null"_s), u"N:001:t:t"_s);
}

TEST_F(CooperadoTest, OnlyALastLevelAccountIsStoredAndAnUnknownNumberStoresNone)
{
    struct Caso {
        QString numero, mensagem, conta;
    };
    // 1100 has a child account and is refused, so no row exists and the result is empty. 1101 is
    // stored as its code, 11. 4242 matches nothing and the row is saved without an account, which
    // coalesce turns into "-".
    const Caso casos[] = {
        {u"1100"_s, u"A conta contábil não é do último nível !"_s, {}},
        {u"1101"_s, {}, u"11"_s},
        {u"4242"_s, {}, u"-"_s},
    };
    const QStringList cnpjs = {u"30000000000152"_s, u"30000007000174"_s, u"30000014000176"_s};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero.toStdString());
        dialogs.clear();
        hub();
        pessoaJuridica(cnpjs[n++]);
        const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
        abrePapel(Papel::Cooperado, [&](ui::Form& fm) {
            auto& f = static_cast<TF_Entidade2_Cooperado&>(fm);
            type(controle(f, "edtContaContabil"), c.numero);
            leave(controle(f, "edtContaContabil"));
            click(f.B_Grava);
            if (!c.mensagem.isEmpty()) {
                EXPECT_NE(f.ModalResult(), ui::mrOk);
                EXPECT_TRUE(framework::Editando(f.Q_Papel));
                // The answer has to be queued before the click, because the question is asked
                // while the click is still being handled.
                dialogs.push(ui::IDNO);
                click(f.B_Sair);
            }
        });
        // A refused save gives its message and then, on closing, the question about the edits
        // still pending; an accepted one gives no dialog.
        const QStringList esperado = c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem, u"Deseja gravar os dados?"_s};
        EXPECT_EQ(dialogs.texts(), esperado);
        EXPECT_EQ(cooperado(id, u"coalesce(codigo_conta_contabil::text, '-')"_s), c.conta);
        hub_->Free();
        hub_ = nullptr;
    }
}

TEST_F(CooperadoTest, ClosingWithPendingEditsAndAnsweringNoWritesNothing)
{
    const qint64 id = novoCooperado([this](TF_Entidade2_Cooperado& f) {
        type(controle(f, "edtCodigoAntigo"), u"X1"_s);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja gravar os dados?"_s});
    // The role link is checked as well as the row: opening the form and typing in it must not make
    // the partner a member.
    EXPECT_EQ(linha(u"select count(*) from korva_coop.cooperado where id_entidade = $1"_s, {id}), u"0"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_ven.relacionamento_entidade where id_entidade = $1"_s, {id}), u"0"_s);
}
