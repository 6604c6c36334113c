// The material record form's rules through its controls: which saves are
// announced, what leaving a coded field does, the tab changes, save and new,
// closing (with the product kind's own checks), deleting dependent rows and a
// user without the right to change.
#include "tests/materials/MaterialDetalheFixture.h"
#include "tests/support/StandInServer.h"

#include <QTabBar>

using namespace korva;
using namespace korva::test; // with the fixture's names

namespace {

// Every test works on the one record form of the base fixture. altera and novo open it modally and
// run a script inside, the checks after them see the state once the form has closed, and nome and
// linha read what really reached the database.
class MaterialDetalheRegrasTest : public MaterialDetalheFixture {
protected:
    // Three stored materials cover the three kinds: 600 is a material, 601 a service and 602 a
    // product. No product row is seeded for 602, so a test that has to close or save it adds one
    // with produtos, and a test of that very rule leaves it out.
    void SetUp() override
    {
        MaterialDetalheFixture::SetUp();
        // Family 2 differs from family 1 in unit, warehouse, purchase form, lead time and negative
        // stock, which makes the values copied from a family visible. The inactive layout 6, the
        // warehouse 30 and the return type 8 of company 2 are there to be refused.
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (2, 'Outra');"
                "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (30, 'OUTRA EMPRESA', 2);"
                "insert into korva_mat.familia (codigo_familia, nome, codigo_unidade_medida, codigo_almoxarifado, forma_compra,"
                " lead_time, permite_estoque_negativo) values (2, 'Cal', 'UN', 20, 'PC', 9, 1);"
                "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 3, 'Sal fino'), (2, 1, 'Cal virgem');"
                "insert into korva_ven.layout_exp (id_layout_exp, descricao, ativo) values (5, 'Etiqueta 100x50', 1), (6, 'Antiga', 0);"
                "insert into korva_ven.grupo_picking values (1, 'Doca 1');"
                "insert into korva_mat.codigo_atividade values (1, '0101', 'Consultoria');"
                "insert into korva_mat.tipo_devolucao (id_tipo_devolucao, codigo_tipo_devolucao, descricao, codigo_empresa)"
                " values (1, '7', 'Troca', 1), (2, '8', 'Troca na outra', 2);"
                // Stored materials: a material, a service and a product, each with its default conversion.
                "insert into korva_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_familia,"
                " codigo_grupo, codigo_identificacao, codigo_almoxarifado, forma_compra, peso_bruto, peso_liquido, lead_time,"
                " id_tipo_item_efd, id_classificacao_fiscal, classificacao_fiscal) values"
                " (600, 'SAL MARINHO', 'M', 'KG', 1, 1, 1, 10, 'DI', 25, 24, 5, 1, 1, '25010020'),"
                " (601, 'FRETE DE SAL', 'S', 'UN', 1, 1, 1, 10, 'DI', 0, 0, 0, 1, 1, '25010020'),"
                " (602, 'SAL EM CAIXAS', 'P', 'CX', 1, 1, 1, 10, 'DI', 10, 9, 0, 1, null, null);"
                "insert into korva_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)"
                " values (600, 'CX', 10, 1), (601, 'UN', 1, 1), (602, 'CX', 1, 1);"
                "insert into korva_mat.estoque (codigo_material, codigo_almoxarifado) values (600, 10), (601, 10), (602, 10)"_s);
        db.exec(u"update korva_mat.material set xyz = 'X' where codigo_material >= 600"_s);
    }

    // Opens a stored material for a change and runs the script in the form.
    void altera(int codigo, std::function<void()> roteiro)
    {
        // The list is reopened because the tests change rows with SQL behind its back, and the
        // form edits the row the list stands on.
        Q_Material.Close();
        Q_Material.Open();
        // A failed ASSERT leaves only this helper, not the test that called it. The form is then
        // never opened, and the checks after the call go on running against the old state.
        ASSERT_TRUE(Q_Material.Locate(u"CODIGO_MATERIAL"_s, codigo));
        // The script is queued before the form opens, because AlteraRegistro comes back only once
        // the form has closed. The script therefore has to close the form on each path, or the
        // test would wait on it.
        ui::ModalDriver::push([roteiro](ui::Form&) { roteiro(); });
        form->Tipo_Operacao = u"U"_s;
        form->AlteraRegistro(Q_Material);
    }
    void novo(std::function<void()> roteiro)
    {
        ui::ModalDriver::push([roteiro](ui::Form&) { roteiro(); });
        form->Tipo_Operacao = u"I"_s;
        form->NovoRegistro(Q_Material);
    }
    // Clicks the tab of the page, as a buyer does.
    void aba(ui::TabSheet* pagina)
    {
        QTabBar* barra = form->PageControl1->tabBar();
        const int i = form->PageControl1->indexOf(pagina);
        // Checked first because a hidden tab offers no place to click. A real click on the tab bar
        // is used so that the page change goes through the same events as with a user.
        ASSERT_TRUE(form->PageControl1->isTabVisible(i));
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(i).center());
        // Work that the page change leaves in the event queue is done here, so a test may check
        // the result right after the call.
        QApplication::processEvents();
    }
    QString nome(int codigo)
    {
        return linha(u"select nome from korva_mat.material where codigo_material = $1"_s, {codigo});
    }
    // Adds a product of the material straight into the database, with as many quota rows as asked,
    // and returns its key. The open form does not learn of it until it reads its products again.
    int produtos(int material, const QString& unidade, int cotas = 0)
    {
        // The key is the number of products plus one, and the code is built from it: the first
        // one, for material 602, gets key 1 and code 6021. Deleting a lower key while a higher one
        // remains would make the next key collide, so tests that delete products delete all of
        // them.
        const int n = db.scalar(u"select count(*) + 1 from korva_ven.produto"_s).toInt();
        db.scalar(u"insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)"
                  " values ($1, $2, 'SAL', $3, $4) returning 1"_s,
                {n, QString::number(material * 10 + n), material, unidade});
        for (int i = 0; i < cotas; ++i)
            db.scalar(u"insert into korva_ven.cota_venda_produto (id_cota_venda_produto, sequencial_produto) values ($1, $2) returning 1"_s,
                    {n * 100 + i, n});
        return n;
    }
    QWidget* foco() const { return QApplication::focusWidget(); }
};

} // namespace

TEST_F(MaterialDetalheRegrasTest, OnlyAChangeOfTheAnnouncedColumnsOfAMaterialOrProductIsAnnounced)
{
    StandInServer::useTestSettings();
    StandInServer server;
    db.exec(u"insert into korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
            " (1, 'VelmorraWebhooks', '%1', 'usr', 'x');"
            "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
            " values (1, 1, 'Produtos', 'webhooks/produto')"_s.arg(server.url()));
    struct Caso {
        const char* nome;
        int material;
        std::function<void()> muda;
        bool anuncia;
    };
    // The cases run in this order on the same stored rows, so the changes of material 600 add up
    // and are checked together after the loop. A column of a material is announced or not by its
    // name, but for a service even the name is not announced.
    const std::vector<Caso> casos{
        {"lead time", 600, [this] { digita(form->findChild<QWidget*>(u"DBEditLeadTime"_s), u"8"_s); }, false},
        {"market cost", 600, [this] { digita(form->findChild<QWidget*>(u"DBEditCustoMercado"_s), u"12,5"_s); }, false},
        {"observation memo", 600, [this] { type(form->findChild<QWidget*>(u"DBMemoObservacao"_s), u"frágil"_s); }, false},
        {"name", 600, [this] { type(form->DBEditDesc, u"sal marinho fino"_s); }, true},
        {"group", 600, [this] { codigo("CODIGO_GRUPO", u"3"_s); }, true},
        {"default warehouse", 600, [this] { codigo("CODIGO_ALMOXARIFADO", u"20"_s); }, true},
        {"main unit", 600, [this] { codigo("CODIGO_UNIDADE_MEDIDA", u"UN"_s); }, true},
        {"a service's name", 601, [this] { type(form->DBEditDesc, u"frete de sal a granel"_s); }, false},
        {"a product's name", 602, [this] { type(form->DBEditDesc, u"sal em caixas de 10"_s); }, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qsizetype antes = server.requests().size();
        // A reply is queued only where a request is due. A case that should stay silent is caught
        // by the count of requests, which must not have grown.
        if (c.anuncia) server.push(StandInReply::json(200, R"({"status":"OK","message":"ok"})"));
        altera(c.material, [&] {
            // The flag has to be N when the form opens and N again after it closes. Left on by one
            // save, it would announce the next change whatever its column.
            EXPECT_EQ(form->EnviaWebHooks, u"N"_s);
            c.muda();
            if (c.material == 602) produtos(602, u"CX"_s); // a product closes only with one
            click(form->B_Grava);
            EXPECT_FALSE(form->isVisible());
        });
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(server.requests().size() - antes, c.anuncia ? 1 : 0);
        // The second condition keeps last() from being called when nothing arrived. The missing
        // request has already been reported by the count above.
        if (c.anuncia && server.requests().size() > antes) {
            EXPECT_TRUE(server.requests().last().body.contains("\"operacao\":\"update\"")) << server.requests().last().body.toStdString();
        }
        EXPECT_EQ(form->EnviaWebHooks, u"N"_s);
        EXPECT_EQ(form->Tipo_Operacao, u"N"_s);
    }
    // The sum of the seven edits to material 600. The name was typed in lower case and is stored
    // in capitals, while the observation keeps its letters, and 12,5 typed with a comma is read
    // back as 12.5.
    EXPECT_EQ(linha(u"select nome || ':' || codigo_grupo || ':' || codigo_almoxarifado || ':' || codigo_unidade_medida || ':'"
                    " || lead_time || ':' || custo_mercado::float8 || ':' || observacao from korva_mat.material where codigo_material = 600"_s),
              u"SAL MARINHO FINO:3:20:UN:8:12.5:frágil"_s);
    // A product's products take its new name.
    EXPECT_EQ(linha(u"select descricao || ':' || descricao_faturamento from korva_ven.produto where codigo_material = 602"_s),
              u"SAL EM CAIXAS DE 10:SAL EM CAIXAS DE 10"_s);
    // The new default warehouse got its stock row; the old one kept its own.
    EXPECT_EQ(linha(u"select string_agg(codigo_almoxarifado::text, ',' order by 1) from korva_mat.estoque where codigo_material = 600"_s),
              u"10,20"_s);
}

TEST_F(MaterialDetalheRegrasTest, LeavingACodedFieldLooksItUpOrRefusesItAsTold)
{
    const QString inativo = u"ATENÇÃO: O grupo informado não está ativo !"_s;
    const QString semAlmox = u"Almoxarifado não cadastrado ou não esta ativo no Sistema!"_s;
    // faz does the typing and the leaving, mensagens lists the dialogs that must come up, none
    // when empty, and confere checks the fields and the focus. confere may also type, to prepare
    // the case after it.
    struct Caso {
        const char* nome;
        std::function<void()> faz;
        QStringList mensagens;
        std::function<void()> confere;
    };
    // The order of the cases is part of the test, since they share one unsaved record. The unknown
    // family still finds Cal from the case before, the groups belong to the family 1 set on the
    // way, and the layout and activity cases need the kind chosen earlier.
    const std::vector<Caso> casos{
        {"a code already stored", [this] { type(form->DBEdit1, u"600"_s); leave(form->DBEdit1); },
         {u"ATENÇÃO: Já existe um material cadastrado com este código!"_s},
         [this] {
             // A code in use is taken out of the field and the focus stays there, so the new
             // record cannot go on under the number of another material.
             EXPECT_TRUE(Campo(Q_Material, "CODIGO_MATERIAL").IsNull());
             EXPECT_EQ(foco(), form->DBEdit1);
         }},
        {"a free code", [this] { type(form->DBEdit1, u"700"_s); leave(form->DBEdit1); }, {},
         [this] { EXPECT_EQ(Campo(Q_Material, "CODIGO_MATERIAL").AsInteger(), 700); }},
        {"the family of a new record", [this] { codigo("CODIGO_FAMILIA", u"2"_s); }, {},
         [this] {
             EXPECT_EQ(Campo(Q_Material, "FAMILIA").AsString(), u"Cal"_s);
             // On a new record the family brings its defaults along: unit UN, warehouse 20,
             // purchase form PC and lead time 9, with the names that belong to them. On a stored
             // material the same family changes nothing but the family, as the last part of the
             // test shows.
             EXPECT_EQ(Campo(Q_Material, "CODIGO_UNIDADE_MEDIDA").AsString(), u"UN"_s);
             EXPECT_EQ(Campo(Q_Material, "UNIDADE_MEDIDA").AsString(), u"Unidade"_s);
             EXPECT_EQ(Campo(Q_Material, "NOME_ALMOXARIFADO").AsString(), u"FILIAL"_s);
             EXPECT_EQ(Campo(Q_Material, "FORMA_COMPRA").AsString(), u"PC"_s);
             EXPECT_EQ(Campo(Q_Material, "LEAD_TIME").AsInteger(), 9);
         }},
        {"an unknown family", [this] { codigo("CODIGO_FAMILIA", u"99"_s); }, {},
         [this] { EXPECT_EQ(Campo(Q_Material, "FAMILIA").AsString(), u"Cal"_s); }},
        {"a group that does not exist", [this] { codigo("CODIGO_FAMILIA", u"1"_s); codigo("CODIGO_GRUPO", u"9"_s); }, {inativo},
         [this] {
             EXPECT_TRUE(Campo(Q_Material, "GRUPO").IsNull());
             EXPECT_EQ(form->codigo("CODIGO_GRUPO")->Descricao->text(), QString());
         }},
        {"an inactive group", [this] { codigo("CODIGO_GRUPO", u"2"_s); }, {inativo},
         [this] { EXPECT_EQ(Campo(Q_Material, "GRUPO").AsString(), u"Sal antigo"_s); }},
        {"group 0", [this] { codigo("CODIGO_GRUPO", u"0"_s); }, {}, [] {}},
        {"another company's warehouse", [this] { codigo("CODIGO_ALMOXARIFADO", u"30"_s); }, {semAlmox},
         [this] {
             // Code and name are both emptied. A name left behind would show a warehouse that the
             // record does not have.
             EXPECT_TRUE(Campo(Q_Material, "CODIGO_ALMOXARIFADO").IsNull());
             EXPECT_TRUE(Campo(Q_Material, "NOME_ALMOXARIFADO").IsNull());
         }},
        {"an unknown picking group", [this] { codigo("ID_GRUPO_PICKING", u"9"_s); },
         {u"Grupo de Separação não cadastrado no sistema!"_s},
         [this] { EXPECT_TRUE(Campo(Q_Material, "ID_GRUPO_PICKING").IsNull()); }},
        {"a picking group", [this] { codigo("ID_GRUPO_PICKING", u"1"_s); }, {},
         [this] { EXPECT_EQ(form->codigo("ID_GRUPO_PICKING")->Descricao->text(), u"Doca 1"_s); }},
        {"a return type of the company", [this] { codigo("CODIGO_TIPO_DEVOLUCAO", u"7"_s); }, {},
         [this] { EXPECT_EQ(Campo(Q_Material, "DESCRICAO_TIPO_DEVOLUCAO").AsString(), u"Troca"_s); }},
        {"another company's return type", [this] { codigo("CODIGO_TIPO_DEVOLUCAO", u"8"_s); }, {},
         [this] { EXPECT_TRUE(Campo(Q_Material, "DESCRICAO_TIPO_DEVOLUCAO").IsNull()); }},
        {"a fiscal classification", [this] { codigo("CODIGO_CLASSIFICACAO_FISCAL", u"103"_s); }, {},
         [this] {
             // The code typed is neither the NCM nor the stored key. 103 leads to NCM 25010011 and
             // to id 3, and the id is the value kept in the material.
             EXPECT_EQ(Campo(Q_Material, "CODIGO_NCM").AsString(), u"25010011"_s);
             EXPECT_EQ(Campo(Q_Material, "ID_CLASSIFICACAO_FISCAL").AsInteger(), 3);
         }},
        {"the classification emptied",
         [this] {
             auto* e = form->codigo("CODIGO_CLASSIFICACAO_FISCAL")->Edit;
             clear(e);
             leave(e);
         },
         {},
         [this] {
             EXPECT_TRUE(Campo(Q_Material, "CODIGO_NCM").IsNull());
             EXPECT_TRUE(Campo(Q_Material, "DESCRICAO_CLASSIFICACAO_FISCAL").IsNull());
         }},
        {"an EFD genre that does not exist", [this] { codigo("CODIGO_GENERO", u"77"_s); }, {},
         [this] { EXPECT_TRUE(Campo(Q_Material, "ID_GENERO_ITEM").IsNull()); }},
        {"a bar code without its standard", [this] { digita(form->DBEditCodigoBarra, u"7891234567895"_s); }, {},
         [this] { EXPECT_EQ(Campo(Q_Material, "PADRAO_CODIGO_BARRA").AsString(), u"UI"_s); }},
        {"a layout id that does not exist, for a product",
         [this] {
             // The layout rule is tested as a product, so the kind is switched first. The kind
             // stays for the two layout cases that follow.
             clickOption(form->RG_Tipo, 1);
             codigo("ID_LAYOUT_EXP", u"77"_s);
         },
         {u"O Layout (77) encontra-se inativo! Por favor, verifique! "_s},
         [this] { EXPECT_EQ(foco(), form->codigo("ID_LAYOUT_EXP")->Edit); }},
        {"an inactive layout", [this] { codigo("ID_LAYOUT_EXP", u"6"_s); },
         {u"O Layout (6) encontra-se inativo! Por favor, verifique! "_s}, [] {}},
        {"an active layout",
         [this] {
             codigo("ID_LAYOUT_EXP", u"5"_s);
             // The kind changes to service only after the layout has been looked up. The activity
             // cases below need the service group visible, which they check themselves.
             clickOption(form->RG_Tipo, 2);
         },
         {},
         [this] { EXPECT_EQ(Campo(Q_Material, "DESCRICAO_LAYOUT_EXP").AsString(), u"Etiqueta 100x50"_s); }},
        {"an unknown activity, for a service", [this] { codigo("CODIGO_ATIVIDADE", u"9999"_s); },
         {u"Código Atividade não cadastrado!"_s},
         [this] {
             EXPECT_TRUE(form->GB_Servicos->isVisible());
             EXPECT_TRUE(Campo(Q_Material, "ID_CODIGO_ATIVIDADE").IsNull());
         }},
        {"an activity", [this] { codigo("CODIGO_ATIVIDADE", u"0101"_s); }, {},
         [this] { EXPECT_EQ(Campo(Q_Material, "ID_CODIGO_ATIVIDADE").AsInteger(), 1); }},
        {"the service kinds",
         [this] {
             escolheItem(form->findChild<QComboBox*>(u"CB_TipoServico"_s), 3);
             escolheItem(form->findChild<QComboBox*>(u"CB_Apontamento"_s), 1);
         },
         {},
         [this] {
             EXPECT_EQ(Campo(Q_Material, "TIPO_SERVICO").AsString(), u"K"_s);
             EXPECT_EQ(Campo(Q_Material, "QUANTIDADE_SERVICO").AsString(), u"D"_s);
         }},
        {"an ANP code", [this] { digita(form->DBEditAnp, u"210203001"_s); }, {},
         [this] {
             // A filled ANP code opens the fields that depend on it and puts the focus on its
             // description. The description is typed here so that the next case, which empties the
             // code, has something to clear.
             EXPECT_TRUE(form->DBEditMixGn->isEnabled());
             EXPECT_EQ(foco(), form->DBEditDescricaoAnp);
             type(form->DBEditDescricaoAnp, u"GLP"_s);
             leave(form->DBEditDescricaoAnp);
         }},
        {"the ANP code emptied",
         [this] {
             clear(form->DBEditAnp);
             leave(form->DBEditAnp);
         },
         {},
         [this] {
             EXPECT_TRUE(Campo(Q_Material, "DESCRICAO_PRODUTO_ANP").IsNull());
             EXPECT_FALSE(form->DBEditDescricaoAnp->isEnabled());
             EXPECT_FALSE(form->DBEditMixGn->isEnabled());
         }},
        {"immune paper",
         [this] {
             // The ANP code is entered again because the case before removed it. Marking immune
             // paper must then both clear and lock it, since the two exclude each other on the
             // form.
             digita(form->DBEditAnp, u"210203001"_s);
             marca(form->CB_PapelImune);
         },
         {},
         [this] {
             EXPECT_TRUE(Campo(Q_Material, "CODIGO_PRODUTO_ANP").IsNull());
             EXPECT_FALSE(form->DBEditAnp->isEnabled());
             EXPECT_TRUE(form->DBEditRecopi->isEnabled());
             // A RECOPI number is entered so that unmarking the box in the last case can be seen
             // to clear it. That case also gives the ANP code back to the user.
             type(form->DBEditRecopi, u"RC-1"_s);
             leave(form->DBEditRecopi);
         }},
        {"immune paper cleared", [this] { marca(form->CB_PapelImune); }, {},
         [this] {
             EXPECT_TRUE(Campo(Q_Material, "NUMERO_RECOPI").IsNull());
             EXPECT_FALSE(form->DBEditRecopi->isEnabled());
             EXPECT_TRUE(form->DBEditAnp->isEnabled());
         }},
    };
    novo([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Emptied before each case, so that the messages compared are those of this case alone
            // and one failure does not spread to the cases after it.
            dialogs.clear();
            c.faz();
            EXPECT_EQ(dialogs.texts(), c.mensagens);
            c.confere();
            // No refusal may throw the record out of editing, or the remaining cases would have
            // nothing to type into.
            EXPECT_TRUE(framework::Editando(Q_Material));
        }
        dialogs.clear();
        dialogs.push(ui::mrNo);
        click(form->B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});

    // An existing material's family changes only its name; towards a family
    // that allows negative stock the save informs and goes on.
    altera(600, [this] {
        // Family 2 has unit UN, warehouse 20 and lead time 9, but the stored material keeps KG, 10
        // and 5. Copying the defaults here would overwrite data someone has already maintained.
        codigo("CODIGO_FAMILIA", u"2"_s);
        EXPECT_EQ(Campo(Q_Material, "FAMILIA").AsString(), u"Cal"_s);
        EXPECT_EQ(Campo(Q_Material, "CODIGO_UNIDADE_MEDIDA").AsString(), u"KG"_s);
        EXPECT_EQ(Campo(Q_Material, "CODIGO_ALMOXARIFADO").AsInteger(), 10);
        EXPECT_EQ(Campo(Q_Material, "LEAD_TIME").AsInteger(), 5);
        codigo("CODIGO_TIPO_DEVOLUCAO", u"7"_s);
        dialogs.clear();
        click(form->B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Atenção! Esta Família, permite Estoque Negativo, Cuidado!!!"_s});
    });
    EXPECT_EQ(errors, QStringList{});
    // The last part is the id of the return type, 1, not the code 7 that was typed. The unit is
    // still KG although the family is now 2.
    EXPECT_EQ(linha(u"select codigo_familia || ':' || codigo_unidade_medida || ':' || tipo_devolucao_default"
                    " from korva_mat.material where codigo_material = 600"_s),
              u"2:KG:1"_s);
}

// A rule that stops at a field's exit stops the save that runs the exit: the
// form stays open and the stored row keeps its values.
TEST_F(MaterialDetalheRegrasTest, AnExitRuleThatStopsStopsTheSaveItRuns)
{
    // The service gets a valid activity first. Had the column been null, the check at the end
    // could not tell a value that was kept from one that was never there.
    db.exec(u"update korva_mat.material set id_codigo_atividade = 1 where codigo_material = 601"_s);
    const struct {
        const char* nome;
        int material;
        const char* campo;
        QString valor, mensagem;
    } casos[] = {
        {"an unknown activity", 601, "CODIGO_ATIVIDADE", u"9999"_s, u"Código Atividade não cadastrado!"_s},
        {"an inactive label layout", 602, "ID_LAYOUT_EXP", u"6"_s, u"O Layout (6) encontra-se inativo! Por favor, verifique! "_s},
    };
    produtos(602, u"CX"_s);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Noted inside the script and checked after it, because the script has to close the form
        // in the end and its visibility then says nothing any more.
        bool aberto = false;
        altera(c.material, [&] {
            auto* e = form->codigo(c.campo)->Edit;
            form->PageControl1->FocusControl(e);
            // The field is not left after typing. Its exit rule therefore runs inside the save
            // that follows, which is the situation under test.
            type(e, c.valor);
            dialogs.clear();
            click(form->B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{c.mensagem});
            aberto = form->isVisible();
            dialogs.clear();
            // The form should still be open, and is closed here without saving. The test avoids
            // queuing a No when the form has already gone, since nothing would be left to take it.
            if (form->isVisible()) {
                dialogs.push(ui::mrNo);
                QApplication::processEvents();
                form->Close();
            }
        });
        EXPECT_TRUE(aberto);
    }
    EXPECT_EQ(linha(u"select id_codigo_atividade || ':' || coalesce(id_layout_exp::text, '-') from korva_mat.material"
                    " where codigo_material = 601"_s),
              u"1:-"_s);
}

// What the show step sets by the record's kind and state.
TEST_F(MaterialDetalheRegrasTest, ShowingEnablesDirectApplicationButForAServiceAndTheAnpEditsOnlyWithAnAnpCode)
{
    produtos(602, u"CX"_s);
    db.exec(u"update korva_mat.material set codigo_produto_anp = '210203001' where codigo_material = 600"_s);
    // Expected state by material: direct application is off for the service 601 only, and the
    // dependent ANP fields are on for 600 only, the one given an ANP code just above. The ANP code
    // field itself is enabled in all three.
    const struct {
        int material;
        bool aplicacaoDireta, anp;
    } casos[] = {{600, true, true}, {601, false, false}, {602, true, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.material);
        altera(c.material, [&] {
            EXPECT_EQ(form->CB_AplicacaoDireta->isEnabled(), c.aplicacaoDireta);
            EXPECT_TRUE(form->DBEditAnp->isEnabled());
            EXPECT_EQ(form->DBEditMixGn->isEnabled(), c.anp);
            EXPECT_EQ(form->DBEditDescricaoAnp->isEnabled(), c.anp);
            dialogs.push(ui::mrNo);
            form->Close();
        });
    }
    novo([this] {
        // The focus is settled by events that are still waiting when the script begins, so they
        // are run before asking which field has it.
        QApplication::processEvents();
        EXPECT_EQ(foco(), form->DBEdit1);
        EXPECT_TRUE(form->CB_AplicacaoDireta->isEnabled());
        QStringList rotulos;
        for (auto* r : form->TS_Estoque->findChildren<QLabel*>()) rotulos << r->text();
        EXPECT_TRUE(rotulos.contains(u"Última Saída"_s)) << rotulos.join(u'|').toStdString();
        dialogs.push(ui::mrNo);
        click(form->B_Sair);
    });
    dialogs.clear();
}

TEST_F(MaterialDetalheRegrasTest, EnteringCompraSavesWithoutTheConversionCheckAndEveryTabReopensTheProducts)
{
    novo([this] {
        preenche(1); // a product: no conversion yet
        // Entering Compra stores the record without asking, since the rows on that page need a
        // stored material. The missing default conversion is let through here, because that page
        // is where a conversion is entered.
        aba(form->TS_Compra);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        EXPECT_EQ(form->Tag, 0);
        // Read from the database, so it proves that the tab change stored the record. The form is
        // back in editing right away, with the code locked.
        EXPECT_EQ(nome(500), u"SAL GROSSO 25 KG"_s);
        EXPECT_TRUE(framework::Editando(Q_Material));
        EXPECT_FALSE(form->DBEdit1->isEnabled()); // the record exists now
        // Stored by another hand meanwhile: the next tab shows it.
        produtos(500, u"KG"_s);
        // The product was added behind the form, so the open set still counts 0. Changing to the
        // next tab reads it again and the count becomes 1.
        EXPECT_EQ(form->Q_Produto.RecordCount(), 0);
        aba(form->TS_Produtos);
        EXPECT_EQ(form->Q_Produto.RecordCount(), 1);
        // A plain save still wants the default conversion.
        click(form->B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{u"É necessário ter uma unidade conversão marcada como default !"_s});
        EXPECT_TRUE(form->isVisible());
        dialogs.clear();
        dialogs.push(ui::mrNo);
        // Answering No drops only what was changed since the tab stored the record. The check
        // after the form has closed still finds material 500 in the database.
        click(form->B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(nome(500), u"SAL GROSSO 25 KG"_s);
}

TEST_F(MaterialDetalheRegrasTest, SaveAndNewSavesAndStartsAnEmptyRecordUnlessAProductLacksItsQuota)
{
    novo([this] {
        preenche(0);
        // Unlike the tab change, save and new applies the full checks, so the default conversion
        // has to be there before the button is clicked.
        conversaoPadrao();
        click(form->B_Novo);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        EXPECT_TRUE(form->isVisible());
        // The form stays open on a fresh record: the dataset is inserting, the code is empty and
        // can be typed again, and the first page is in front. The tests for a new record depend on
        // this being the same state novo starts from.
        EXPECT_EQ(Q_Material.State(), platform::db::DataSetState::Insert);
        EXPECT_TRUE(Campo(Q_Material, "CODIGO_MATERIAL").IsNull());
        EXPECT_TRUE(form->DBEdit1->isEnabled());
        EXPECT_EQ(form->PageControl1->ActivePage(), form->TS_Geral);
        dialogs.push(ui::mrNo);
        click(form->B_Sair);
    });
    dialogs.clear();
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(nome(500), u"SAL GROSSO 25 KG"_s);

    // From here on family 1 demands quotas. Product 602 belongs to it and gets a product row
    // without any, so the save must be refused.
    db.exec(u"update korva_mat.familia set obrigatorio_controle_cota = 1 where codigo_familia = 1"_s);
    produtos(602, u"CX"_s);
    const QString cotas = u"ATENÇÃO: É necessário configurar as cotas para o produto principal !"_s;
    altera(602, [&] {
        type(form->DBEditDesc, u"sal em caixas de 10"_s);
        click(form->B_Novo);
        EXPECT_EQ(dialogs.texts(), QStringList{cotas});
        // A refused save and new must not move on: the form still holds 602 and the stored name is
        // the old one, so the user loses neither the record nor the typing.
        EXPECT_EQ(Campo(Q_Material, "CODIGO_MATERIAL").AsInteger(), 602);
        EXPECT_EQ(nome(602), u"SAL EM CAIXAS"_s);
        // Closing says the same and keeps the form open in editing.
        dialogs.clear();
        click(form->B_Sair);
        EXPECT_EQ(dialogs.texts(), QStringList{cotas});
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(framework::Editando(Q_Material));
        // With a quota in place the check passes on the next try, without reopening the form. What
        // remains is the ordinary question about the changes, and No leaves the name as it was.
        db.exec(u"insert into korva_ven.cota_venda_produto (id_cota_venda_produto, sequencial_produto)"
                " select 1, sequencial_produto from korva_ven.produto where codigo_material = 602"_s);
        dialogs.clear();
        dialogs.push(ui::mrNo);
        click(form->B_Sair);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Dados alterados. Deseja gravar o registro?"_s});
    });
    EXPECT_EQ(nome(602), u"SAL EM CAIXAS"_s);
}

TEST_F(MaterialDetalheRegrasTest, ClosingAsksForEveryKindAndAProductNeedsAProductInItsMainUnit)
{
    const QString pergunta = u"Dados alterados. Deseja gravar o registro?"_s;
    const QString semProduto = u"Não foi gravado nenhum produto. O Material será excluído! Deseja continuar?"_s;
    const QString semPrincipal = u"ATENÇÃO! É necessário definir um produto com a unidade de venda igual a unidade principal!"_s;
    // Unsaved edits of a material or a service: Cancel stays, No loses them.
    for (int material : {600, 601}) {
        SCOPED_TRACE(material);
        dialogs.clear();
        altera(material, [&] {
            type(form->DBEditDesc, u"outro nome"_s);
            // Cancel must keep both the form and the edit, which is why the same question comes a
            // second time. No then closes it and the stored name has not changed.
            dialogs.push(ui::mrCancel);
            click(form->B_Sair);
            EXPECT_TRUE(form->isVisible());
            dialogs.push(ui::mrNo);
            click(form->B_Sair);
            EXPECT_FALSE(form->isVisible());
        });
        EXPECT_EQ(dialogs.texts(), (QStringList{pergunta, pergunta}));
        EXPECT_NE(nome(material), u"OUTRO NOME"_s);
        EXPECT_EQ(form->Tipo_Operacao, u"N"_s);
    }

    // A product whose products are all in another unit cannot be closed.
    const int outro = produtos(602, u"KG"_s);
    dialogs.clear();
    altera(602, [&] {
        // The product row is in KG while the main unit of 602 is CX, so closing is refused
        // although nothing was typed. The record is put into editing so that the user can correct
        // it.
        click(form->B_Sair);
        EXPECT_EQ(dialogs.texts(), QStringList{semPrincipal});
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(framework::Editando(Q_Material));
        produtos(602, u"CX"_s);
        dialogs.clear();
        // The No stays unused: with a CX product in place and no value changed, the close asks
        // nothing, as the empty list after the form shows.
        dialogs.push(ui::mrNo);
        click(form->B_Sair);
        EXPECT_FALSE(form->isVisible());
    });
    EXPECT_EQ(dialogs.texts(), QStringList{});

    // A stored product without any product: No keeps it open, Yes deletes the material.
    db.scalar(u"delete from korva_ven.produto where codigo_material = 602 or sequencial_produto = $1 returning 1"_s, {outro});
    dialogs.clear();
    altera(602, [&] {
        // The same question is answered both ways. No keeps the form open and the material stored,
        // Yes deletes the material and closes, so the question must appear twice in the list.
        dialogs.push(ui::mrNo);
        click(form->B_Sair);
        EXPECT_TRUE(form->isVisible());
        dialogs.push(ui::mrYes);
        click(form->B_Sair);
        EXPECT_FALSE(form->isVisible());
    });
    EXPECT_EQ(dialogs.texts(), (QStringList{semProduto, semProduto}));
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_mat.material where codigo_material = 602"_s), u"0"_s);

    // A new product never saved: Yes discards it, nothing is written.
    dialogs.clear();
    novo([&] {
        preenche(1);
        // Filling the form may have recorded messages of its own, so the list is emptied to leave
        // just the one from closing.
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(form->B_Sair);
        EXPECT_EQ(dialogs.texts(), QStringList{semProduto});
        EXPECT_FALSE(form->isVisible());
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_mat.material where codigo_material = 500"_s), u"0"_s);
    // The list the form was opened from is checked as well: a discarded record must not remain
    // there as a row that the database does not have.
    EXPECT_FALSE(Q_Material.Locate(u"CODIGO_MATERIAL"_s, 500));
}

TEST_F(MaterialDetalheRegrasTest, DeletingADependentRowAsksOnceAndTheStockRowWithMovementStays)
{
    // Movement exists for warehouse 10 but not for 20, so the two stock rows differ in exactly
    // what the guard looks at. Supplier 1 has two rows and supplier 2 has one, to show how far a
    // delete by supplier reaches.
    db.exec(u"insert into korva_mat.observacao_material (id_observacao_material, codigo_material, observacao)"
            " values (1, 600, 'Primeira'), (2, 600, 'Segunda');"
            "insert into korva_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,"
            " codigo_material_fornecedor) values (1, 1, 600, '600'), (2, 1, 600, 'SM-1'), (3, 2, 600, '600');"
            "insert into korva_mat.estoque (codigo_material, codigo_almoxarifado) values (600, 20);"
            "insert into korva_mat.tipo_movimentacao values (1, 'Compra', 'E', 'E');"
            "insert into korva_mat.conta_corrente_estoque (codigo_empresa, codigo_almoxarifado, codigo_material,"
            " codigo_tipo_movimentacao, data_saldo, quantidade) values (1, 10, 600, 1, '2026-11-02', 1)"_s);
    const QString pergunta = u"Deseja excluir registro?"_s;
    altera(600, [&] {
        // An observation.
        aba(form->TS_Observacao);
        dialogs.push(ui::mrYes);
        click(form->Observacoes->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{pergunta});
        // The suppliers: none chosen, then one chosen takes all its rows.
        aba(form->TS_Compra);
        dialogs.clear();
        // With no row chosen the question still comes first, and the request to choose a supplier
        // follows the Yes. Nothing is deleted in that case.
        form->GradeFornecedores->clearSelection();
        dialogs.push(ui::mrYes);
        click(form->Fornecedores->Exclui);
        EXPECT_EQ(dialogs.texts(), (QStringList{u"Deseja excluir o(s) registro(s)?"_s,
                                                u"ATENÇÃO: É necessário selecionar o(s) fornecedor(es) !"_s}));
        dialogs.clear();
        ASSERT_TRUE(form->Linhas.Q_Fornecimento.Locate(u"CODIGO_FORNECEDOR"_s, 1));
        // Record numbers start at 1 and grid rows at 0, hence the subtraction: record 1 is row 0.
        // Selecting a single row is enough to delete both rows of supplier 1.
        form->GradeFornecedores->selectRow(form->Linhas.Q_Fornecimento.RecNo() - 1);
        dialogs.push(ui::mrYes);
        click(form->Fornecedores->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja excluir o(s) registro(s)?"_s});
        EXPECT_EQ(form->Linhas.Q_Fornecimento.RecordCount(), 1);
        // Stock rows: the one with movement stays, asked nothing; the other goes.
        aba(form->TS_Estoque);
        dialogs.clear();
        ASSERT_TRUE(form->Linhas.Q_Enderecamento.Locate(u"CODIGO_ALMOXARIFADO"_s, 10));
        // No answer is queued, since the refusal comes before any question. For warehouse 20,
        // which has no movement, the usual question is asked and the row goes.
        click(form->Estoques->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Este item não pode ser excluido! "_s});
        dialogs.clear();
        ASSERT_TRUE(form->Linhas.Q_Enderecamento.Locate(u"CODIGO_ALMOXARIFADO"_s, 20));
        dialogs.push(ui::mrYes);
        click(form->Estoques->Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{pergunta});
        click(form->B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
    // Of the two observations the second one went, the row the list stood on when the page was
    // opened. The first must survive a delete that was confirmed once.
    EXPECT_EQ(linha(u"select string_agg(observacao, ',') from korva_mat.observacao_material"_s), u"Primeira"_s);
    EXPECT_EQ(linha(u"select string_agg(codigo_fornecedor || ':' || codigo_material_fornecedor, ',') from korva_mat.material_fornecedor"_s),
              u"2:600"_s);
    EXPECT_EQ(linha(u"select string_agg(codigo_almoxarifado::text, ',') from korva_mat.estoque where codigo_material = 600"_s), u"10"_s);
}

TEST_F(MaterialDetalheRegrasTest, WithoutTheRightToChangeNoTabButtonOrKeySavesTheMaterial)
{
    // The call before the form and the one after it differ in the middle value alone. It is put
    // back to 0 once the form has closed, so the state does not outlast the part under test.
    db.scalar(u"select pkg_korva.set_direitos(0, 1, 0)"_s);
    // A product is present so that the price table button, which is checked below, is not disabled
    // simply because there is nothing to put into a table.
    produtos(600, u"KG"_s);
    altera(600, [this] {
        QApplication::processEvents();
        type(form->DBEditDesc, u"sal sem direito"_s);
        // Entering this page is what stores the record for a user with the right to change, so it
        // is the path most likely to save by accident. The typed name must not reach the database
        // through it.
        aba(form->TS_Compra);
        for (framework::ListaDependente* l : {form->Conversoes, form->Fornecedores, form->Estoques, form->Equivalentes}) {
            EXPECT_FALSE(l->Adiciona->isEnabled());
            click(l->Adiciona); // opens nothing: the driver refuses an unexpected dialog
        }
        form->findChild<QWidget*>(u"DBGridConversao"_s)->setFocus(Qt::OtherFocusReason);
        // The key is a second way to add a conversion, besides the button. The count of one at the
        // end is the seeded conversion, so neither way added a row.
        QTest::keyClick(form->findChild<QWidget*>(u"DBGridConversao"_s), Qt::Key_Insert);
        EXPECT_FALSE(form->b_tabela_preco->isEnabled());
        EXPECT_FALSE(form->B_Grava->isEnabled());
        aba(form->TS_Estoque);
        click(form->B_Sair); // no question
    });
    db.scalar(u"select pkg_korva.set_direitos(0, 0, 0)"_s);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(nome(600), u"SAL MARINHO"_s);
    EXPECT_EQ(linha(u"select count(*) from korva_mat.conversao_unidade where codigo_material = 600"_s), u"1"_s);
}

// A code typed into a field whose stored id its exit sets, and the form closed
// before the exit ran ("&Sair" or the title bar): the close asks, and "Sim"
// stores the id the code names.
TEST_F(MaterialDetalheRegrasTest, ACodeTypedAndClosedBeforeItsExitAsksAndYesStoresIt)
{
    // campo is the code the user types into, coluna the column that stores the id it leads to, and
    // gravado the id expected there. For the fiscal classification, code 103 must end as id 3.
    const struct {
        const char* nome;
        int material;
        const char* campo;
        QString valor;
        const char* coluna;
        QString gravado;
        bool barraDeTitulo;
    } casos[] = {
        {"fiscal classification, Sair", 600, "CODIGO_CLASSIFICACAO_FISCAL", u"103"_s, "id_classificacao_fiscal", u"3"_s, false},
        {"fiscal classification, title bar", 600, "CODIGO_CLASSIFICACAO_FISCAL", u"101"_s, "id_classificacao_fiscal", u"1"_s, true},
        {"activity of a service", 601, "CODIGO_ATIVIDADE", u"0101"_s, "id_codigo_atividade", u"1"_s, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList perguntas;
        altera(c.material, [&] {
            auto* e = form->codigo(c.campo)->Edit;
            form->PageControl1->FocusControl(e);
            // The field is left on purpose without running its exit, so at the moment of closing
            // the typed code has not yet been turned into an id. The close has to notice the
            // typing and run the exit before it saves.
            type(e, c.valor);
            dialogs.clear();
            dialogs.push(ui::mrYes);
            // close() in lower case is the window's own close, the one the title bar uses, while
            // the button goes through its click handler. Both ways must ask the same question.
            if (c.barraDeTitulo) form->close();
            else click(form->B_Sair);
            // Copied at once, because the list is emptied in the next step and a form that stayed
            // open would add its own question to it.
            perguntas = dialogs.texts();
            dialogs.clear();
            // Reached only when the Yes did not close the form. Closing with No lets the script
            // end, so the case is reported as a failure instead of leaving the form open.
            if (form->isVisible()) {
                dialogs.push(ui::mrNo);
                form->Close();
            }
        });
        // value(0) gives an empty string when no question was asked, so that case fails in the
        // comparison and does not read past the end of the list.
        EXPECT_EQ(perguntas.value(0), u"Dados alterados. Deseja gravar o registro?"_s);
        EXPECT_EQ(errors, QStringList{});
        errors.clear();
        // The order of the first two cases counts: the first leaves id 3 in material 600 and the
        // second must bring it back to 1. With the title bar case first, the seeded 1 would pass
        // even if nothing had been saved.
        EXPECT_EQ(linha(u"select coalesce(%1::text, '-') from korva_mat.material where codigo_material = %2"_s
                            .arg(QString::fromLatin1(c.coluna))
                            .arg(c.material)),
                  c.gravado);
    }
}
