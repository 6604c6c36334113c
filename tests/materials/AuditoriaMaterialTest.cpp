// The creation and change columns of materials and products, filled by the
// database on every save through the record forms, by the login and the
// server's time; the material list's searches on them find the rows.
#include "materials/Material.h"
#include "materials/ProdutoGtin.h"
#include "tests/materials/MaterialDetalheFixture.h"
#include "tests/materials/ProdutoFixture.h"

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;

namespace {

// The login of the module's own connection: the screens' writes are its.
QString loginDoModulo()
{
    platform::db::Query q(u"Data_Base"_s);
    q.SQL().SetText(u"select trim(session_user) as login"_s);
    q.Open();
    return q.FieldByName(u"login"_s).AsString();
}

// "creation user:creation within the last minute:change user:change within the
// last minute" (the server's time in whole seconds may be rounded up).
const char* const kColunas = "concat_ws(':', coalesce(usuario_criacao, '-'),"
                             " coalesce((data_criacao between localtimestamp(0) - interval '1 minute' and localtimestamp + interval '1 second')::text, '-'),"
                             " coalesce(usuario_alteracao, '-'),"
                             " coalesce((data_alteracao between localtimestamp(0) - interval '1 minute' and localtimestamp + interval '1 second')::text, '-'))";

// The list's search on each audit column (its position in "&Campo" for the
// kind) finds the row by the login and by today's date.
template <class Base>
class Auditoria : public Base {
protected:
    void pesquisaNaLista(TF_Material& l, const std::vector<int>& campos, const QString& login, const QString& esperado)
    {
        const QString hoje = this->linha(u"select to_char(localtimestamp, 'DD/MM/YYYY')"_s);
        for (int campo : campos) {
            l.ComboBox1->SetItemIndex(campo);
            const bool usuario = l.ComboBox1->Text().startsWith(u"Usuário"_s);
            l.ComboBox2->SetItemIndex(usuario ? 0 : 3); // "Contendo" the login, "=" today
            l.RadioMinuscula->setChecked(true);
            this->type(l.Word_Search, usuario ? login : hoje);
            this->click(l.B_Pesquisa);
            QStringList r;
            for (l.Q_Material.First(); !l.Q_Material.Eof(); l.Q_Material.Next())
                r << l.Q_Material.FieldByName(u"CODIGO_MATERIAL"_s).AsString();
            EXPECT_EQ(r, QStringList{esperado}) << l.ComboBox1->Text().toStdString();
        }
    }
};

using MaterialAuditoriaTest = Auditoria<MaterialDetalheFixture>;
using ProdutoAuditoriaTest = Auditoria<ProdutoFixture>;

TEST_F(MaterialAuditoriaTest, ANewAndAChangedMaterialCarryTheLoginAndTheServersTimeAndTheListFindsThem)
{
    const QString login = loginDoModulo();
    ASSERT_FALSE(login.isEmpty());
    const QString colunas = QString::fromLatin1(kColunas);
    ui::ModalDriver::push([this](ui::Form&) {
        preenche(0);
        conversaoPadrao();
        click(form->B_Grava);
    });
    form->Tipo_Operacao = u"I"_s;
    form->NovoRegistro(Q_Material);
    ASSERT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select "_s + colunas + u" from korva_mat.material where codigo_material = 500"_s), login + u":true:-:-"_s);

    // The creation is kept as it was; the change is stamped.
    db.exec(u"set session_replication_role = replica;"
            "update korva_mat.material set data_criacao = '2026-01-02 08:00' where codigo_material = 500;"
            "set session_replication_role = origin"_s);
    Q_Material.Close();
    Q_Material.Open();
    ASSERT_TRUE(Q_Material.Locate(u"CODIGO_MATERIAL"_s, 500));
    ui::ModalDriver::push([this](ui::Form&) {
        type(form->DBEditDesc, u"sal grosso 50 kg"_s);
        click(form->B_Grava);
        dialogs.push(ui::mrNo);
        form->Close();
    });
    form->AlteraRegistro(Q_Material);
    ASSERT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select nome || ':' || to_char(data_criacao, 'DD/MM/YYYY HH24:MI') || ':' || "_s + colunas +
                    u" from korva_mat.material where codigo_material = 500"_s),
              u"SAL GROSSO 50 KG:02/01/2026 08:00:"_s + login + u":false:"_s + login + u":true"_s);

    // Today's date finds the change only: the creation was moved to January.
    db.exec(u"insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao)"
            " values (pg_temp.login(), 1, 1, 1)"_s);
    auto* l = abre<TF_Material>();
    pesquisaNaLista(*l, {13, 14, 15}, login, u"500"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ProdutoAuditoriaTest, ANewAndAChangedProductCarryTheLoginAndTheServersTimeAndTheListFindsThem)
{
    const QString login = loginDoModulo();
    ASSERT_FALSE(login.isEmpty());
    const QString colunas = QString::fromLatin1(kColunas);
    const QString leitura = u"select "_s + colunas + u" from korva_ven.produto where codigo_material = 123"_s;
    comMaterial(123, [&] {
        form->PageControl1->SetActivePage(form->TS_Produtos);
        noProduto([&](TF_Material_Detalhe_Produto& p) {
            completa(p);
            // The GTIN list's "Adiciona" stores the product past its language
            // check, then its dialog adds the first GTIN row.
            const qint64 s = Campo(p.Q_Produto, "SEQUENCIAL_PRODUTO").AsInteger();
            ui::ModalDriver::push([&, s](ui::Form& f) {
                auto& g = static_cast<TF_ProdutoDetalheGuiaEan13&>(f);
                db.exec(u"insert into korva_ven.produto_pcp (id_produto_pcp, sequencial_produto, id_idioma, descricao)"
                        " values (1, %1, 1, 'Picanha')"_s.arg(s));
                type(g.Empresa->Edit, u"1"_s);
                leave(g.Empresa->Edit);
                click(g.B_Grava);
            });
            click(p.Gtin->Adiciona);
            click(p.B_Grava);
            EXPECT_FALSE(p.isVisible()) << dialogs.texts().join(u'|').toStdString();
        });
        click(form->Produtos->Adiciona);
        ASSERT_EQ(produtos(), 1);
        EXPECT_EQ(linha(leitura), login + u":true:-:-"_s);

        noProduto([&](TF_Material_Detalhe_Produto& p) {
            Campo(p.Q_Produto, "DIAS_VALIDADE").SetAsInteger(45);
            click(p.B_Grava);
            EXPECT_FALSE(p.isVisible()) << dialogs.texts().join(u'|').toStdString();
        });
        click(form->Produtos->Modifica);
        dialogs.clear();
    });
    EXPECT_EQ(linha(u"select dias_validade from korva_ven.produto where codigo_material = 123"_s), u"45"_s);
    EXPECT_EQ(linha(leitura), login + u":true:"_s + login + u":true"_s);

    db.exec(u"insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao)"
            " values (pg_temp.login(), 1, 1, 1)"_s);
    auto* l = abre<TF_Material>();
    click(l->RadioButton2);
    pesquisaNaLista(*l, {9, 10, 11, 12}, login, u"123"_s);
    EXPECT_EQ(errors, QStringList{});
}

} // namespace
