// What the material registers' lists share, through their controls: the
// printed list of the rows shown, a referenced register refused on delete,
// and the family completion that opens the record form on what is missing.
#include "framework/Listagem.h"
#include "materials/Familia.h"
#include "materials/Linha.h"
#include "materials/MarcaIdentificacao.h"
#include "tests/materials/MateriaisFixture.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

const char* const kReferencias =
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');"
    "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'Unidade');"
    "insert into korva_mat.identificacao values (1, 'Consumo', 1), (2, 'Revenda', 1);"
    "insert into korva_mat.marca values (3, 'Pantanal'), (4, 'Cerrado');"
    "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'Central', 1);"
    "insert into korva_ven.linha (sequencial_linha, codigo_linha, sigla, descricao, origem) values"
    " (31, '10', 'BOV', 'Bovinos', 'P'), (32, '20', 'SUI', 'Suínos', 'P');"
    "insert into korva_mat.familia (codigo_familia, nome, sequencial_linha) values (1, 'EMBALAGENS', 31), (2, 'AVULSOS', null);"
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'CAIXAS');"
    "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
    " codigo_identificacao, codigo_marca) values (1, 'CAIXA', 'UN', 1, 1, 1, 3);";

class MaterialRegistrosTest : public MateriaisFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the seed below runs through the fixture's db.
        MateriaisFixture::SetUp();
        db.exec(QString::fromUtf8(kReferencias));
    }
};

TEST_F(MaterialRegistrosTest, AReferencedRegisterIsRefusedOnDeleteAndTheOthersGo)
{
    struct Caso {
        const char* nome;
        // Returning the common base lets one loop drive all four forms; each is opened only when
        // its turn comes.
        std::function<TF_ListaRegistro*()> abre;
        const char* chave;
        int usado, livre;
        const char* tabela;
    } casos[] = {
        {"brand", [this] { return abre<TF_Marca>(); }, "CODIGO_MARCA", 3, 4, "korva_mat.marca"},
        {"identification", [this] { return abre<TF_Identificacao>(); }, "CODIGO_IDENTIFICACAO", 1, 2, "korva_mat.identificacao"},
        {"family", [this] { return abre<TF_Familia>(); }, "CODIGO_FAMILIA", 1, 2, "korva_mat.familia"},
        {"line", [this] { return abre<TF_Linha>(); }, "SEQUENCIAL_LINHA", 31, 32, "korva_ven.linha"},
    };
    for (const Caso& c : casos) {
        TF_ListaRegistro* l = c.abre();
        // Table and column names cannot be bound, so they go in as text and only the code is a
        // parameter. PostgreSQL folds the unquoted upper-case name, so the same key also serves
        // Locate.
        const QString contagem = u"select count(*) from %1 where %2 = $1"_s.arg(QString::fromLatin1(c.tabela), QString::fromLatin1(c.chave));
        for (int codigo : {c.usado, c.livre}) {
            // Cleared for each code, so the refusal of brand 3 is not counted again when brand 4
            // is deleted.
            errors.clear();
            ASSERT_TRUE(l->Principal.Locate(QString::fromLatin1(c.chave), codigo)) << c.nome;
            // Queued before the click, which asks for the confirmation while it runs.
            dialogs.push(ui::mrYes);
            click(l->B_Exclui);
            const bool usado = codigo == c.usado;
            EXPECT_EQ(db.scalar(contagem, {codigo}).toInt(), usado ? 1 : 0) << c.nome;
            EXPECT_EQ(errors.size(), usado ? 1 : 0) << c.nome;
            // Looked up without reopening the query, so the list itself must have dropped the
            // deleted row and kept the refused one.
            EXPECT_EQ(l->Principal.Locate(QString::fromLatin1(c.chave), codigo), usado) << c.nome;
        }
    }
}

TEST_F(MaterialRegistrosTest, TheListsPrintTheirRows)
{
    auto* l = abre<TF_Marca>();
    ASSERT_TRUE(l->B_Print->isEnabled());
    QStringList textos;
    // Pushed before the print click because the preview is modal: this step runs inside that
    // click, copies the page texts and closes the form.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& preview = dynamic_cast<framework::TF_Preview&>(f);
        for (const auto& pagina : preview.ppViewer1->pages().pages) textos << pagina.texts();
        click(preview.B_Sair);
    });
    click(l->B_Print);
    EXPECT_TRUE(textos.contains(u"Pantanal"_s));
    EXPECT_TRUE(textos.contains(u"Cerrado"_s));
    EXPECT_TRUE(textos.contains(u"Listagem "_s + l->Caption()));

    // An emptied list has nothing to print.
    db.exec(u"delete from korva_mat.material; delete from korva_mat.marca"_s);
    // The rows were deleted behind the dataset's back, so it has to be read again before the
    // button can reflect the empty list.
    l->Principal.Close();
    l->Principal.Open();
    EXPECT_FALSE(l->B_Print->isEnabled());
}

TEST_F(MaterialRegistrosTest, AFamilyMissingADefaultOpensForCompletionOnly)
{
    auto* l = abre<TF_Familia>();
    // Complete families and unknown codes open nothing.
    db.exec(u"insert into korva_ven.grupo_icms values (1, 5, 'Carnes');"
            "update korva_mat.familia set codigo_identificacao = 1, codigo_marca = 3, codigo_unidade_medida = 'UN',"
            " codigo_almoxarifado = 1, id_tipo_item_efd = 8, sequencial_linha = 31, sequencial_grupo_icms = 1,"
            " especie_volume = 'CX' where codigo_familia = 2"_s);
    l->ValidarAbrirModoEdicao(999);
    l->ValidarAbrirModoEdicao(2);
    bool aberto = false;
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Familia_Detalhe&>(f);
        aberto = true;
        EXPECT_FALSE(d.B_Novo->isVisible());
        EXPECT_TRUE(d.DBEdit12->ReadOnly());
        EXPECT_FALSE(d.PageControl1->TabVisible(d.TS_Geral));
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TS_Informacoes);
        EXPECT_EQ(d.WebHooks.Tipo_Operacao, u"U"_s);
        // The list stands on the family being completed, although codes 999 and 2 were tried
        // first.
        EXPECT_EQ(l->Q_Familia.FieldByName(u"CODIGO_FAMILIA"_s).AsInteger(), 1);
        dialogs.push(ui::mrNo);
        click(d.B_Sair);
    });
    // Of the columns filled above for family 2, family 1 has only its line, 31, so the form opens.
    l->ValidarAbrirModoEdicao(1);
    // Without this flag a form that never opened would skip the checks inside the step unnoticed.
    EXPECT_TRUE(aberto);
    EXPECT_EQ(errors, QStringList{});
}

} // namespace
