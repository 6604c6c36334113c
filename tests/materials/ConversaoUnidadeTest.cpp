// The conversion dialog alone, on the conversions of one material read by a
// query over that material: one default per material, the main unit's row
// locked, the factor above zero, an unknown unit refused when written.
#include "framework/Tela.h"
#include "materials/ConversaoUnidade.h"
#include "tests/materials/MateriaisFixture.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Drives the unit conversion dialog for material 7 on a database filled anew by SetUp. A test
// queues a script, opens the dialog through NovoRegistro or altera, and the script types and saves
// inside the modal run; tabela then shows what reached the table. Objects are built as material
// query, conversions, dialog, each over the one before, and TearDown releases the dialog before
// the conversions.
class ConversaoUnidadeTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        // SC exists as a unit but has no conversion yet, so the tests can add it. KG is the
        // material's main unit and its default, with factor 1; CX has factor 10 and is no default.
        db.exec(u"insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values"
                " ('KG', 'Quilograma'), ('CX', 'Caixa'), ('SC', 'Saco 25 kg');"
                "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
                "insert into korva_mat.familia (codigo_familia, nome) values (1, 'Sal');"
                "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Sal');"
                "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
                " codigo_identificacao) values (7, 'SAL GROSSO', 'KG', 1, 1, 1);"
                "insert into korva_mat.conversao_unidade values (7, 'KG', 1, 1), (7, 'CX', 10, 0)"_s);
        material.SQL().SetText(u"select codigo_material, codigo_unidade_medida from korva_mat.material where codigo_material = 7"_s);
        material.Open();
        conversoes = std::make_unique<ConversaoUnidade>(material);
        conversoes->Abre();
        dialogo = ui::Form::Create<TF_Material_Detalhe_Conversao_Unidade>(*conversoes);
    }
    void TearDown() override
    {
        dialogo->Free();
        conversoes.reset();
        MateriaisFixture::TearDown();
    }
    // Reads the table itself, so edits not yet saved don't show. Sorting by unit fixes the order
    // and the float8 cast drops trailing zeros: the starting rows give "CX:10:0,KG:1:1", as unit,
    // factor, default.
    QString tabela()
    {
        return linha(u"select string_agg(unidade_medida_conversao || ':' || fator_conversao::float8 || ':' || unidade_default, ','"
                     " order by unidade_medida_conversao) from korva_mat.conversao_unidade where codigo_material = 7"_s);
    }
    // The script is queued before AlteraRegistro because the dialog runs modally inside that call.
    // ASSERT_TRUE leaves only this helper, so when the unit isn't found the dialog never opens and
    // the calling test carries on.
    void altera(const QString& unidade, const ui::ModalDriver::Script& script)
    {
        ASSERT_TRUE(conversoes->Q_Conversao_Unidade.Locate(u"UNIDADE_MEDIDA_CONVERSAO"_s, unidade));
        ui::ModalDriver::push(script);
        dialogo->AlteraRegistro(conversoes->Q_Conversao_Unidade);
    }
    // Leaves a form whose row is still in edit. The answer is queued first because the question
    // comes up while the click is running.
    void desiste(framework::TF_DetailGrid2& d)
    {
        dialogs.push(ui::mrNo);
        click(d.B_Sair);
    }

    platform::db::Query material;
    std::unique_ptr<ConversaoUnidade> conversoes;
    TF_Material_Detalhe_Conversao_Unidade* dialogo = nullptr;
};

const QString kOutroPadrao = u"Já existe uma outra unidade conversão marcada como default !"_s;

} // namespace

TEST_F(ConversaoUnidadeTest, ASecondDefaultIsRefusedUntilTheFirstIsUnmarked)
{
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Conversao_Unidade&>(f);
        EXPECT_EQ(d.ActiveControl(), d.UnidadeCompra->Edit);
        type(d.UnidadeCompra->Edit, u"sc"_s);
        // The unit is looked up when the field is left, so the description is read only after
        // this.
        leave(d.UnidadeCompra->Edit);
        EXPECT_EQ(d.UnidadeCompra->Descricao->text(), u"Saco 25 kg"_s);
        type(d.DBEdit2, u"25"_s);
        marca(d.DBCheckBox1);
        click(d.B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{kOutroPadrao});
        EXPECT_EQ(d.ActiveControl(), d.DBCheckBox1);
        EXPECT_EQ(tabela(), u"CX:10:0,KG:1:1"_s);
        // A second call clears the mark again, which is why SC is saved below as 25:0.
        marca(d.DBCheckBox1);
        shot(&d, u"conversao_unidade"_s);
        click(d.B_Grava);
    });
    dialogo->NovoRegistro(conversoes->Q_Conversao_Unidade);
    EXPECT_EQ(tabela(), u"CX:10:0,KG:1:1,SC:25:0"_s);
    // In the query UNIDADE_MEDIDA carries the unit's description, not its code, and the query
    // stands on the new row after the save.
    EXPECT_EQ(Campo(conversoes->Q_Conversao_Unidade, "UNIDADE_MEDIDA").AsString(), u"Saco 25 kg"_s);

    // The default saved again unchanged passes; unmarked, another may take it.
    dialogs.clear();
    // KG is already the default here, so the check for another default must not count the row
    // being saved.
    altera(u"KG"_s, [&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Conversao_Unidade&>(f);
        // The main unit's own row: only "Padrão" changes.
        EXPECT_FALSE(d.DBEdit2->isEnabled());
        EXPECT_FALSE(d.UnidadeCompra->Edit->isEnabled());
        EXPECT_FALSE(d.UnidadeCompra->Botao->isEnabled());
        EXPECT_EQ(ui::ColorOf(d.DBEdit2), ui::clMenu());
        EXPECT_EQ(d.ActiveControl(), d.DBCheckBox1);
        click(d.B_Grava);
    });
    // KG has to give up the mark before CX is given it, or the save of CX would be refused as SC's
    // was.
    altera(u"KG"_s, [&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Conversao_Unidade&>(f);
        marca(d.DBCheckBox1);
        click(d.B_Grava);
    });
    altera(u"CX"_s, [&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Conversao_Unidade&>(f);
        EXPECT_TRUE(d.DBEdit2->isEnabled());
        marca(d.DBCheckBox1);
        click(d.B_Grava);
    });
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(tabela(), u"CX:10:1,KG:1:0,SC:25:0"_s);
    EXPECT_EQ(Campo(conversoes->Q_Conversao_Unidade, "DESCRICAO_DEFAULT").AsString(), u"Sim"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ConversaoUnidadeTest, AFactorOfZeroOrLessAndAnUnknownUnitAreRefusedWithTheRowKept)
{
    const QString fator = u"Atenção! O Fator de Conversão tem que ser maior que zero"_s;
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Conversao_Unidade&>(f);
        type(d.UnidadeCompra->Edit, u"ZZ"_s);
        leave(d.UnidadeCompra->Edit);
        EXPECT_EQ(d.UnidadeCompra->Descricao->text(), QString()); // not refused here
        for (const QString& v : {u"0"_s, u"-2"_s}) {
            type(d.DBEdit2, v);
            click(d.B_Grava);
        }
        EXPECT_EQ(dialogs.texts(), (QStringList{fator, fator}));
        EXPECT_EQ(dialogs.calls().first().caption, u"Atenção"_s);
        type(d.DBEdit2, u"12"_s);
        click(d.B_Grava); // the database knows no unit ZZ
        EXPECT_EQ(errors.size(), 1);
        // A refusal by the database leaves the row in edit with its factor of 12, so correcting
        // the unit alone is enough for the next save.
        EXPECT_TRUE(framework::Editando(conversoes->Q_Conversao_Unidade));
        EXPECT_EQ(Campo(conversoes->Q_Conversao_Unidade, "FATOR_CONVERSAO").AsFloat(), 12.0);
        type(d.UnidadeCompra->Edit, u"SC"_s);
        leave(d.UnidadeCompra->Edit);
        click(d.B_Grava);
    });
    dialogo->NovoRegistro(conversoes->Q_Conversao_Unidade);
    EXPECT_EQ(tabela(), u"CX:10:0,KG:1:1,SC:12:0"_s);
    errors.clear();
}

// Another user marks a default between this one's check and its save: the
// database's one-default rule refuses the second, the first stays.
TEST_F(ConversaoUnidadeTest, TheSecondOfTwoUsersMarkingADefaultFails)
{
    // With no default left, the dialog's own check finds nothing to object to when CX is marked;
    // the query is reopened to read the changed rows.
    db.exec(u"update korva_mat.conversao_unidade set unidade_default = 0"_s);
    conversoes->Abre();
    auto outro = db.connect();
    // The original hook is kept and called first, so its check passes while no default exists.
    // Only then does the other connection mark KG, just ahead of the write of CX; the other way
    // round, the check could find KG and the database rule would not be reached.
    const auto antes = conversoes->Q_Conversao_Unidade.BeforePost;
    conversoes->Q_Conversao_Unidade.BeforePost = [&](platform::db::DataSet& q) {
        antes(q);
        outro->execScript(u"update korva_mat.conversao_unidade set unidade_default = 1 where unidade_medida_conversao = 'KG'"_s);
    };
    altera(u"CX"_s, [&](ui::Form& f) {
        auto& d = static_cast<TF_Material_Detalhe_Conversao_Unidade&>(f);
        marca(d.DBCheckBox1);
        click(d.B_Grava);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(framework::Editando(conversoes->Q_Conversao_Unidade));
        desiste(d);
    });
    EXPECT_EQ(tabela(), u"CX:10:0,KG:1:1"_s);
    errors.clear();
}
