// The livestock-adviser role form through its controls, opened from the
// partner hub on a real database.
#include "partners/livestock/Entidade2AssessorPecuario.h"

#include "tests/partners/registry/PartnersFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// The tests share one path: SetUp seeds the lookup codes, abreAssessor runs a script inside the
// form opened from the hub, and assessor and vinculos then read the stored result back with SQL.
class AssessorPecuarioTest : public PartnersFixture {
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraAssessorPecuario();
        db.exec(u"update korva_ven.item_setup_entidade set permissao_cadastro = 1;"
                "insert into korva_pec.tipo_comissao values (7, 'POR CABEÇA'), (8, 'POR ARROBA');"
                "insert into korva_fin.tipo_fechamento_comissao values (3, 'MENSAL');"_s);
    }
    void TearDown() override
    {
        // Role 6 is the code vinculos filters on. Its registration is emptied here so that the one
        // made in SetUp does not outlive this fixture.
        RegistraPapel(6, {});
        PartnersFixture::TearDown();
    }
    void abreAssessor(std::function<void(TF_Entidade2_AssessorPecuario&)> script)
    {
        // The cast is unchecked, so the form opened for Papel::Assessor has to be a
        // TF_Entidade2_AssessorPecuario.
        abrePapel(Papel::Assessor, [script](ui::Form& f) { script(static_cast<TF_Entidade2_AssessorPecuario&>(f)); });
    }
    QString assessor(qint64 id)
    {
        // concat_ws skips nulls: a saved row reads "1:7:3:t", while a missing one leaves just the
        // count, "0". In PostgreSQL currval fails in a session that has not yet called nextval on
        // the sequence, so one must have been drawn on this connection before the query runs.
        return linha(u"select concat_ws(':', count(*), max(id_tipo_comissao), max(id_tipo_fechamento_comissao),"
                     " max(id_assessor_pecuario) = currval('korva_pec.sq_assessor_pecuario'))"
                     " from korva_pec.assessor_pecuario where id_entidade = $1"_s,
                     {id});
    }
    QString vinculos(qint64 id)
    {
        return linha(u"select count(*) from korva_ven.relacionamento_entidade r join korva_ven.tipo_entidade t"
                     " using (id_tipo_entidade) where r.id_entidade = $1 and t.codigo_tipo_entidade = 6"_s,
                     {id});
    }
};

} // namespace

TEST_F(AssessorPecuarioTest, SavedTwiceTheAdviserHasOneRowAndOneLinkWithItsTwoTypes)
{
    hub();
    pessoaJuridica();
    const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
    abreAssessor([this](TF_Entidade2_AssessorPecuario& f) {
        EXPECT_EQ(f.windowTitle(), u"Entidade Assessor Pecuário"_s);
        EXPECT_FALSE(f.B_Novo->isVisible());
        EXPECT_TRUE(f.lblAssessor->text().endsWith(u"FRIGORÍFICO PANTANAL LTDA"_s));
        EXPECT_FALSE(f.B_Grava->isEnabled());
        type(f.TipoComissao->Edit, u"7"_s);
        leave(f.TipoComissao->Edit);
        EXPECT_TRUE(f.B_Grava->isEnabled());
        EXPECT_EQ(f.TipoComissao->Descricao->text(), u"POR CABEÇA"_s);
        // An unknown code: an empty description and no message.
        type(f.TipoFechamento->Edit, u"99"_s);
        leave(f.TipoFechamento->Edit);
        EXPECT_EQ(f.TipoFechamento->Descricao->text(), QString());
        type(f.TipoFechamento->Edit, u"3"_s);
        leave(f.TipoFechamento->Edit);
        EXPECT_EQ(f.TipoFechamento->Descricao->text(), u"MENSAL"_s);
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(assessor(id), u"1:7:3:t"_s);
    EXPECT_EQ(vinculos(id), u"1"_s);
    // The second pass changes the commission type alone, so closing type 3 has to survive from the
    // first save. The final "t" also shows that reopening drew no new id on this connection, since
    // currval would then have moved past the row's own id.
    abreAssessor([this](TF_Entidade2_AssessorPecuario& f) {
        EXPECT_EQ(f.TipoComissao->Descricao->text(), u"POR CABEÇA"_s);
        EXPECT_FALSE(f.B_Grava->isEnabled());
        type(f.TipoComissao->Edit, u"8"_s);
        leave(f.TipoComissao->Edit);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(assessor(id), u"1:8:3:t"_s);
    EXPECT_EQ(vinculos(id), u"1"_s);
}

TEST_F(AssessorPecuarioTest, AnsweringNoOnCloseLeavesNoRowAndNoLink)
{
    hub();
    pessoaJuridica();
    const qint64 id = Campo(hub_->qryEntidade, "ID_ENTIDADE").AsInteger();
    abreAssessor([this](TF_Entidade2_AssessorPecuario& f) {
        type(f.TipoComissao->Edit, u"7"_s);
        leave(f.TipoComissao->Edit);
        // The answer is queued before the click, because the question comes up while the click is
        // still being handled.
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja gravar os dados?"_s});
    EXPECT_EQ(assessor(id), u"0"_s);
    EXPECT_EQ(vinculos(id), u"0"_s);
}
