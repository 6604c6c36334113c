// ICMS groups through their forms on a real database: a new group saved
// before its first rule, the rule's save and refusals, its aggregated taxes
// and price-list exclusions, the copy, the delete and the printed list.
#include "fiscal/GrupoIcms.h"
#include "fiscal/GrupoIcmsBeneficio.h"
#include "fiscal/GrupoIcmsItem.h"
#include "fiscal/GrupoIcmsObservacoes.h"
#include "framework/Tela.h"
#include "tests/materials/MateriaisFixture.h"
#include "tests/support/LoginRole.h"
#include "tests/support/TextoInteiro.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QThread>
#include <thread>

using namespace korva;
using namespace korva::fiscal;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// The order of the statements matters: the company exists before the login is tied to it and
// before set_empresa selects it. The two ICMS groups are inserted without a key, while the
// products name keys 1 and 2, so group 10 must be numbered 1 and group 20 numbered 2. P10 then
// belongs to group 10 and P20 to group 20. Rows that may already be there carry "on conflict do
// nothing"; the others must be new.
const char* const kBase =
    "insert into korva_fis.pais (id_pais, codigo_pais, descricao) values (1, 55, 'BRASIL') on conflict do nothing;"
    "insert into korva_fis.empresa (codigo_empresa, razao_social, id_pais, uf) values (1, 'Frigorífico', 1, 'MT');"
    "insert into korva.usuario_empresa values (pg_temp.login(), 1) on conflict do nothing;"
    "select pkg_korva.set_empresa(1);"
    "insert into korva_ven.categoria_pedido values (1, 'Venda', 1), (2, 'Exportação', 1), (3, 'Encerrada', 0);"
    "insert into korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,"
    " codigo_tipo_reducao, substituicao_tributaria) values ('000', 'Tributada', 1, 1, 0), ('040', 'Isenta', 2, 0, 0),"
    " ('060', 'ST anterior', 3, 0, 0);"
    "insert into korva_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao) values (5101, 'Venda', 'S'),"
    " (6101, 'Venda fora', 'S');"
    "insert into korva_fis.regiao_uf values ('SP', 'São Paulo'), ('DE', 'Dentro do estado'), ('GO', 'Goiás');"
    "insert into korva_fis.tipo_imposto values (1, 'FETHAB', 1), (2, 'FACS', 1);"
    "insert into korva_fis.pais_tipo_imposto values (1, 1), (1, 2);"
    "insert into korva_ven.grupo_icms (codigo_grupo_icms, descricao) values (10, 'Carnes'), (20, 'Insumos');"
    "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'Unidade') on conflict do nothing;"
    "insert into korva_mat.identificacao values (1, 'Consumo', 1) on conflict do nothing;"
    "insert into korva_mat.familia (codigo_familia, nome) values (1, 'Carnes') on conflict do nothing;"
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Bovinos') on conflict do nothing;"
    "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
    " codigo_identificacao) values (1, 'CARNE', 'UN', 1, 1, 1);"
    "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
    " sequencial_grupo_icms) values (1, 'P10', 'Picanha', 1, 'UN', 1), (2, 'P20', 'Sebo', 1, 'UN', 2);";

// A stored rule of group 10 (key 1).
const char* const kRegra =
    "insert into korva_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, destino,"
    " sequencial_categoria_pedido, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, reducao, observacao,"
    " gera_comissao, margem_lucro, iva, aliquota_interna_dest_difal, possui_excec_simples_nacional, tipo_fundo_pobreza_difal)"
    " values (nextval('korva_ven.sq_item_grupo_icms'), 1, 'SP', 1, 6101, '000', 12, 5, 'obs', 1, 30, 4, 18, 0, 'G');";

// Shared steps for reaching the forms. Each form is modal, so what a test does inside it is queued
// as a callback before the click that opens it, and the answers to questions are queued in dialogs
// before the click that asks. By the time a helper returns, its form has run and closed, which is
// why tests read the database after the call.
class GrupoIcmsTest : public MateriaisFixture {
protected:
    // The parent's SetUp comes first, since kBase goes through its db. A rule is not part of the
    // base: a test that needs one inserts kRegra itself, and before opening the list.
    void SetUp() override
    {
        MateriaisFixture::SetUp();
        db.exec(QString::fromUtf8(kBase));
    }
    // The list on the group of code `codigo`.
    TF_Grupo_Icms* lista(int codigo = 10)
    {
        // The check is an EXPECT because the function returns a value, and googletest allows an
        // ASSERT only in a function returning void. A group not found therefore fails the test but
        // still hands back the form.
        auto* l = abre<TF_Grupo_Icms>();
        EXPECT_TRUE(l->Q_Grupo_Icms.Locate(u"CODIGO_GRUPO_ICMS"_s, codigo));
        return l;
    }
    // Opens the group form on the current group, runs `passos`, leaves without saving the group.
    void grupo(TF_Grupo_Icms* l, const std::function<void(TF_Grupo_Icms_Detalhe&)>& passos, bool novo = false)
    {
        // The callback takes its own copy of passos, as it runs later from the driver. The steps
        // may leave the group form open: the callback then queues a No and presses the exit
        // button, so only what the steps stored on their own outlives the form.
        ui::ModalDriver::push([&, passos](ui::Form& f) {
            auto& d = static_cast<TF_Grupo_Icms_Detalhe&>(f);
            passos(d);
            // Steps that closed the group form themselves end here. Going on would queue a No that
            // no question takes up, and a later dialog could receive it.
            if (!d.isVisible()) return;
            dialogs.push(ui::mrNo);
            click(d.B_Sair);
        });
        // With novo the current row of the list does not matter. Without it the form opens on the
        // row that lista located, or on the one the test moved to since.
        click(novo ? l->B_Novo : l->B_Altera);
    }
    // The rule form from the group form's add or change button.
    static void regra(TF_Grupo_Icms_Detalhe& d, bool nova, const std::function<void(TF_Grupo_Icms_Item&)>& passos)
    {
        // Unlike grupo, this helper does not close its form: the steps must end with B_Grava or
        // B_Sair, and must queue an answer first when the exit will ask about unsaved changes.
        ui::ModalDriver::push([passos](ui::Form& f) { passos(static_cast<TF_Grupo_Icms_Item&>(f)); });
        click(nova ? d.b_adiciona : d.b_modifica);
    }
    // Finds a control by name within one block of fields. Callers pass names such as DBEdit4 as
    // well as column names such as ALIQUOTA, and cast the result where they need a QLineEdit.
    static QWidget* c(framework::LinhasCampos& campos, const char* nome) { return campos.controle(QString::fromLatin1(nome)); }
    // For count queries, which give a row even when nothing matches. toInt turns a value that is
    // not a number into 0, so another kind of query could pass for an empty count.
    int conta(const QString& sql) { return db.scalar(sql).toInt(); }
};

} // namespace

// Adding a rule to an unsaved group forces the group to be stored first, because the rule needs
// its key. The group form is then left with No, and the final query still finds both rows, so
// neither save waits for the group's own save button.
TEST_F(GrupoIcmsTest, ANewGroupIsSavedAndFoundAgainBeforeItsFirstRule)
{
    auto* l = lista();
    grupo(
        l,
        [&](TF_Grupo_Icms_Detalhe& d) {
            // Key 0 marks a group not stored yet. Inside the rule form the same column must be
            // above 0.
            EXPECT_EQ(Campo(d.Q_Grupo_Icms, "SEQUENCIAL_GRUPO_ICMS").AsInteger(), 0);
            type(c(*d.Campos, "DBEdit1"), u"30"_s);
            type(c(*d.Campos, "DBEdit2"), u"Uso e consumo"_s);
            regra(d, true, [&](TF_Grupo_Icms_Item& r) {
                // The group is stored and numbered before the rule form opens.
                EXPECT_EQ(conta(u"select count(*) from korva_ven.grupo_icms where codigo_grupo_icms = 30"_s), 1);
                EXPECT_GT(Campo(r.Q_Item_Grupo_Icms, "SEQUENCIAL_GRUPO_ICMS").AsInteger(), 0);
                // Typed in lower case with a leading space; the stored row must read SP, so the
                // form trims and capitalises the destination.
                type(c(*r.Cabecalho, "DBEdit4"), u" sp"_s);
                type(c(*r.Cabecalho, "DBEdit1"), u"1"_s);
                type(c(*r.Cabecalho, "DBEdit2"), u"5101"_s);
                type(c(*r.Cabecalho, "DBEdit3"), u"000"_s);
                leave(c(*r.Cabecalho, "DBEdit3"));
                type(c(*r.Cabecalho, "ALIQUOTA"), u"12"_s);
                click(r.B_Grava);
            });
        },
        true);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
    // Only the first four values were typed. The rest are what a new rule gets by default: G, U
    // and N for the DIFAL columns and zero for the margin and the anticipated reduction. concat_ws
    // skips nulls, so a default that was not written would shorten the text and fail the
    // comparison.
    EXPECT_EQ(linha(u"select concat_ws(':', i.destino, i.sequencial_categoria_pedido, i.codigo_situacao_tributaria, i.aliquota,"
                    " i.tipo_fundo_pobreza_difal, i.forma_difal_nao_contribuinte, i.forma_difal_consumidor_final,"
                    " i.margem_lucro, i.reducao_st_antecipado)"
                    " from korva_ven.item_grupo_icms i join korva_ven.grupo_icms g using (sequencial_grupo_icms)"
                    " where g.codigo_grupo_icms = 30"_s),
              u"SP:1:000:12.000000:G:U:N:0.0000:0.0000"_s);
}

TEST_F(GrupoIcmsTest, ARefusedRuleWritesNothingAndKeepsWhatWasTyped)
{
    // The setting is made before the list opens, so the forms built afterwards find it. The
    // refusal tested here is about a value on the anticipated ST page.
    config(u"utiliza_icms_st_antecipado"_s, 1);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, true, [&](TF_Grupo_Icms_Item& r) {
            type(c(*r.Cabecalho, "DBEdit4"), u"GO"_s);
            type(c(*r.Cabecalho, "DBEdit1"), u"2"_s);
            type(c(*r.Cabecalho, "DBEdit3"), u"000"_s);
            leave(c(*r.Cabecalho, "DBEdit3"));
            type(c(*r.CamposStAntecipado, "IVA"), u"-1"_s);
            click(r.B_Grava);
            // A failed ASSERT returns from this callback only, not from the test: the remaining
            // steps are skipped and the outer code goes on to its own checks.
            ASSERT_TRUE(r.isVisible());
            EXPECT_TRUE(dialogs.texts().last().startsWith(u"Os Campos ICMS Interno do Destino"_s))
                << dialogs.texts().join(u'|').toStdString();
            // The refusal also brings forward the page that holds the rejected value. GO and -1
            // must still be in the row's buffer, so a refused save does not reload or cancel what
            // was typed.
            EXPECT_EQ(r.PageControl1->ActivePage(), r.TS_STAntecipado);
            EXPECT_EQ(Campo(r.Q_Item_Grupo_Icms, "DESTINO").AsString(), u"GO"_s);
            EXPECT_EQ(Campo(r.Q_Item_Grupo_Icms, "IVA").AsFloat(), -1);
            dialogs.push(ui::mrNo);
            click(r.B_Sair);
        });
    });
    EXPECT_EQ(conta(u"select count(*) from korva_ven.item_grupo_icms"_s), 0);
}

// The stored rule goes to SP with an internal rate of 18 for DIFAL. Changing the destination to DE
// hides the DIFAL page as soon as the edit is left, and the save then writes 0.0000 for that rate
// while the fund type stays G.
TEST_F(GrupoIcmsTest, DestinationDeHidesDifalAndZeroesItsRates)
{
    db.exec(QString::fromUtf8(kRegra));
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            EXPECT_TRUE(r.PageControl1->TabVisible(r.TS_Difal));
            // Changing a rule does not let the creation flags change.
            EXPECT_FALSE(c(*r.Cabecalho, "GERA_COMISSAO")->isEnabled());
            // The page's visibility is checked only after leave, since the form reacts to the new
            // destination when the edit is left.
            type(c(*r.Cabecalho, "DBEdit4"), u"DE"_s);
            leave(c(*r.Cabecalho, "DBEdit4"));
            EXPECT_FALSE(r.PageControl1->TabVisible(r.TS_Difal));
            click(r.B_Grava);
        });
    });
    EXPECT_EQ(linha(u"select concat_ws(':', destino, aliquota_interna_dest_difal, tipo_fundo_pobreza_difal)"
                    " from korva_ven.item_grupo_icms"_s),
              u"DE:0.0000:G"_s);
}

TEST_F(GrupoIcmsTest, AggregatedTaxesFollowTheHighestOrderAndExclusionsStayInTheGroup)
{
    db.exec(QString::fromUtf8(kRegra));
    // The company's branch is set before any form opens, and the steps below require the Pauta
    // page to be there. The values of each tax row are key, rule, tax type, rate, order and two
    // nulls: type 1 has order 1 and type 2 has order 4, a gap on purpose for the next order
    // number.
    db.exec(u"update korva_fis.empresa set ramo_atividade = 'FRIG';"
            "insert into korva_ven.item_grupo_icms_imposto values (90, 1, 1, 1, 1, null, null), (91, 1, 2, 1, 4, null, null)"_s);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            ASSERT_TRUE(r.PageControl1->TabVisible(r.TS_Pauta));
            ui::ModalDriver::push([&](ui::Form& f) {
                auto& t = static_cast<TF_Grupo_Icms_Item_Imposto&>(f);
                // The new tax takes the highest order plus one: 4 + 1 = 5. Counting the rows would
                // have given 3, and filling the gap 2.
                EXPECT_EQ(Campo(r.Q_Imposto, "ORDEM").AsInteger(), 5);
                // Type 2 is already used by the rule's second tax and is taken again under its own
                // order, so a tax type may repeat within a rule.
                type(c(*t.Campos, "DBEdit1"), u"2"_s);
                leave(c(*t.Campos, "DBEdit1"));
                type(c(*t.Campos, "DBEdit3"), u"2,5"_s);
                click(t.B_Grava);
            });
            r.Impostos->Novo();
            // Another group's product is refused; the group's own is taken.
            for (const char* produto : {"P20", "P10"}) {
                ui::ModalDriver::push([&, produto](ui::Form& f) {
                    auto& p = static_cast<TF_GrupoIcmsItemProdutoPauta&>(f);
                    auto* e = c(*p.Campos, "edtProduto");
                    static_cast<QLineEdit*>(e)->setFocus();
                    // setText is not typing: Qt sends textEdited only for edits made by the user.
                    // The field is therefore set directly as well, so that the save sees the
                    // product code.
                    static_cast<QLineEdit*>(e)->setText(QString::fromLatin1(produto));
                    Campo(r.Q_ItemProdutosPauta, "CODIGO_PRODUTO").SetAsString(QString::fromLatin1(produto));
                    click(p.B_Grava);
                    // Whether the form is still open tells the outcome. P20 belongs to group 20,
                    // so its save is refused and the form has to be left with No; P10 is accepted
                    // and the save closes the form.
                    if (p.isVisible()) {
                        dialogs.push(ui::mrNo);
                        click(p.B_Sair);
                    }
                });
                r.Pauta->Novo();
            }
            // The rule is left with No, yet the queries below find the new tax and the exclusion.
            // Both are stored by their own forms and do not depend on the rule being saved.
            dialogs.push(ui::mrNo);
            click(r.B_Sair);
        });
    });
    EXPECT_TRUE(dialogs.texts().contains(u"O produto informado não pertence a este Grupo de Icms!"_s))
        << dialogs.texts().join(u'|').toStdString();
    // The third entry, 5/2/2.5000, is the tax entered above: order 5, type 2, and the rate typed
    // with a comma as "2,5".
    EXPECT_EQ(linha(u"select string_agg(ordem || '/' || codigo_tipo_imposto || '/' || aliquota, ',' order by ordem)"
                    " from korva_ven.item_grupo_icms_imposto"_s),
              u"1/1/1.0000,4/2/1.0000,5/2/2.5000"_s);
    // Product key 1 is P10. A row for the refused P20 would add a 2 to the list.
    EXPECT_EQ(linha(u"select string_agg(sequencial_produto::text, ',') from korva_ven.item_grupo_icms_produto_pauta"_s),
              u"1"_s);
}

// Runs the copy dialog through its refusals and then one success, all in one opening, so it also
// shows that a refused attempt leaves the dialog usable. The source rule is SP / category 1; the
// second rule, GO / category 2, exists only to make the selection ambiguous and to clash with one
// of the attempts.
TEST_F(GrupoIcmsTest, CopyWritesTheCopiedColumnsAndDefaultsAndRefusesASecondRule)
{
    db.exec(QString::fromUtf8(kRegra));
    db.exec(u"insert into korva_ven.item_grupo_icms_imposto values (90, 1, 1, 1, 1, null, null)"_s);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        // Two rows selected: nothing opens.
        db.exec(u"insert into korva_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, destino,"
                " sequencial_categoria_pedido) values (50, 1, 'GO', 2)"_s);
        // The GO rule was inserted behind the form's back, so the rules must be read again before
        // the grid can show two rows to select.
        d.ReabreRegras();
        // With both rows selected the copy button must only show a message. No callback is queued
        // for this click, since no form is meant to open.
        d.DBGrid1->selectAll();
        click(d.SpeedButton2);
        EXPECT_EQ(dialogs.texts().last(), u"Selecione um registro!!!"_s);
        ASSERT_TRUE(d.Q_Item_Grupo_Icms.Locate(u"DESTINO"_s, u"SP"_s));
        d.DBGrid1->clearSelection();
        // RecNo counts from 1 and the grid's rows from 0, hence the subtraction. The old selection
        // is cleared first so that exactly one row is selected when the button is pressed.
        d.DBGrid1->selectRow(d.Q_Item_Grupo_Icms.RecNo() - 1);
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& k = static_cast<TF_Grupo_Icms_Detalhe_Copiar&>(f);
            EXPECT_EQ(k.Edit1->Text(), u"SP"_s);
            EXPECT_EQ(k.nEdit3->Text(), u"6101"_s); // a CFOP reads as a code
            // Same category and destination: refused, the dialog keeps its values.
            EXPECT_FALSE(k.SpeedButton5Click());
            // The handler is called directly because its result tells the outcome: false for a
            // refusal, true for a copy made. The last message then shows which rule refused.
            EXPECT_EQ(dialogs.texts().last(), kMensagemRegraExiste);
            // SP / 1 is still taken at this point, but the last message must be the one about the
            // unknown CST.
            type(k.Edit2, u"999"_s);
            EXPECT_FALSE(k.SpeedButton5Click());
            EXPECT_EQ(dialogs.texts().last(), kMensagemCstNaoEncontrada);
            type(k.Edit1, u" go "_s);
            type(k.Edit2, u"040"_s);
            k.nEdit3->clear();
            // Real key presses are used so that the edit's own key handling runs: the dot typed
            // has to come out as the decimal comma. The CFOP is stored with two places, as
            // 5101.00.
            QTest::keyClicks(k.nEdit3, u"5101.00"_s);
            EXPECT_EQ(k.nEdit3->Text(), u"5101,00"_s);
            k.nEdit2->SetValue(2);
            EXPECT_FALSE(k.SpeedButton5Click()); // GO / 2 exists; category 1 free
            k.nEdit2->SetValue(1);
            EXPECT_TRUE(k.SpeedButton5Click());
        });
        click(d.SpeedButton2);
        // The new rule is found without reopening the query here, so the form has refreshed its
        // rules after the dialog closed.
        EXPECT_TRUE(d.Q_Item_Grupo_Icms.Locate(u"DESTINO;SEQUENCIAL_CATEGORIA_PEDIDO"_s, QVariantList{u"GO"_s, 1}));
    });
    // Shows which columns travel. Rate 12, reduction 5, the observation, the commission flag and
    // margin 30 come from the source. Destination, CFOP and CST come from the dialog. The source's
    // IVA of 4 and its internal DIFAL rate of 18 do not travel and are written as 0.0000.
    EXPECT_EQ(linha(u"select concat_ws(':', destino, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, reducao,"
                    " observacao, gera_comissao, margem_lucro, iva, aliquota_interna_dest_difal, tipo_fundo_pobreza_difal,"
                    " forma_difal_nao_contribuinte, tipo_documento_icmsst_antec, coalesce(iva_inciso, '-'))"
                    " from korva_ven.item_grupo_icms where destino = 'GO' and sequencial_categoria_pedido = 1"_s),
              u"GO:5101.00:040:12.000000:5.000000:obs:1:30.0000:0.0000:0.0000:G:U:G:"_s);
    // The source rule has one aggregated tax, inserted at the start for this check. The copy
    // covers the rule's own row and leaves its taxes behind.
    EXPECT_EQ(conta(u"select count(*) from korva_ven.item_grupo_icms_imposto i join korva_ven.item_grupo_icms r"
                    " using (sequencial_item_grupo_icms) where r.destino = 'GO'"_s),
              0);
}

// The group form is left with No after the deletion, so the empty tables below also prove that the
// deletion does not wait for the group to be saved.
TEST_F(GrupoIcmsTest, DeletingARuleTakesItsChildrenAtOnce)
{
    db.exec(QString::fromUtf8(kRegra));
    // One row of each child kind hangs on rule 1: a tax, a price-list exclusion and a benefit. The
    // rule can go only if all three are removed with it.
    db.exec(u"insert into korva_ven.item_grupo_icms_imposto values (90, 1, 1, 1, 1, null, null);"
            "insert into korva_ven.item_grupo_icms_produto_pauta values (1, 1, 1);"
            "insert into korva_ven.beneficio_fiscal values ('CP', 'Crédito Presumido');"
            "insert into korva_ven.grupo_icms_beneficio_fiscal (id_grupo_icms_beneficio_fiscal, sequencial_item_grupo_icms,"
            " beneficio_fiscal, codigo_empresa, uf) values (1, 1, 'CP', 1, 'MT')"_s);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        dialogs.push(ui::mrYes);
        click(d.b_exclui);
        EXPECT_TRUE(d.Q_Item_Grupo_Icms.IsEmpty());
    });
    // No count can be negative, so a sum of 0 means that each of the four tables is empty.
    EXPECT_EQ(conta(u"select (select count(*) from korva_ven.item_grupo_icms) + (select count(*) from"
                    " korva_ven.item_grupo_icms_imposto) + (select count(*) from korva_ven.item_grupo_icms_produto_pauta) +"
                    " (select count(*) from korva_ven.grupo_icms_beneficio_fiscal)"_s),
              0);
}

// Goes straight to the database, without the forms, so the refusals come from its own constraints.
// They still hold when two sessions get past the forms' checks at once.
TEST_F(GrupoIcmsTest, TheDatabaseKeepsOneRulePerCategoryAndDestinationAndOneCpPerCompanyAndState)
{
    db.exec(QString::fromUtf8(kRegra));
    // These three rows must be accepted first: presumed credit for company 1 in MT and again in
    // MS, and the other benefit without a state. One presumed credit per state is therefore
    // allowed within a company.
    db.exec(u"insert into korva_ven.beneficio_fiscal values ('CP', 'Crédito Presumido'), ('ID', 'Desonerado');"
            "insert into korva_ven.grupo_icms_beneficio_fiscal (id_grupo_icms_beneficio_fiscal, sequencial_item_grupo_icms,"
            " beneficio_fiscal, codigo_empresa, uf) values (1, 1, 'CP', 1, 'MT'), (2, 1, 'CP', 1, 'MS'), (3, 1, 'ID', 1, null)"_s);
    // The first statement repeats SP / category 1 of the same group and the second repeats CP /
    // company 1 / MT. Their keys, 99 and 4, are new, so it is the combination that clashes and not
    // the key. A statement added here must be valid in every other respect, as any exception
    // counts as the refusal.
    for (const char* sql :
         {"insert into korva_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, destino,"
          " sequencial_categoria_pedido) values (99, 1, 'SP', 1)",
          "insert into korva_ven.grupo_icms_beneficio_fiscal (id_grupo_icms_beneficio_fiscal, sequencial_item_grupo_icms,"
          " beneficio_fiscal, codigo_empresa, uf) values (4, 1, 'CP', 1, 'MT')",
          "insert into korva_ven.grupo_icms_beneficio_fiscal (id_grupo_icms_beneficio_fiscal, sequencial_item_grupo_icms,"
          " beneficio_fiscal, codigo_empresa) values (5, 1, 'ID', 2)"})
        EXPECT_ANY_THROW(db.exec(QString::fromUtf8(sql))) << sql;
}

// The first case is 18 less 10 percent, 16.20, less a retention of 3, which gives 13.20. The
// expected values fit a reduction amount rounded to two places before it is taken off: 1 percent
// of 12.5 is 0.125, taken as 0.13, giving 12.37, and 0.25 percent of 18 is 0.045, taken as 0.05,
// giving 17.95. Half-cents like 0.045 have no exact binary form, hence the decimal arithmetic.
TEST_F(GrupoIcmsTest, PresumedCreditIsComputedInDecimal)
{
    struct Caso {
        const char* aliquota;
        const char* reducao;
        const char* retencao;
        const char* esperado;
    } casos[] = {{"18", "10", "3", "13.20"}, {"12.5", "1", "0", "12.37"}, {"18", "0.25", "0", "17.95"},
                 {"18", "null", "0", "18.00"}, {"2", "0", "5", "-3.00"}};
    // A null reduction counts as none, so 18 stays 18.00. The function may go below zero, as with
    // 2 less 5 giving -3.00; raising that to 0 is left to the rule form, which has its own test.
    for (const Caso& k : casos) {
        // The numbers are kept as text and placed in the statement as they are. That avoids any
        // rounding in C++ and lets the word null become an SQL null.
        const QString sql = u"select round(pkg_grupo_icms.calcula_presumido(%1, %2, %3), 2)::text"_s.arg(
            QString::fromLatin1(k.aliquota), QString::fromLatin1(k.reducao), QString::fromLatin1(k.retencao));
        EXPECT_EQ(linha(sql), QString::fromLatin1(k.esperado)) << sql.toStdString();
    }
}

TEST_F(GrupoIcmsTest, ThePrintedListGroupsByDestinationAndLeavesOutUnknownCsts)
{
    db.exec(QString::fromUtf8(kRegra));
    // The DE rule is inserted after the SP rule, so finding DE first on the page shows that the
    // list is sorted by destination and not by entry. The tax on rule 1 is there to bring out the
    // block of aggregated taxes.
    db.exec(u"insert into korva_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, destino,"
            " sequencial_categoria_pedido, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, gera_saida_estoque)"
            " values (70, 1, 'DE', 1, 5101, '040', 0, 1);"
            "insert into korva_ven.item_grupo_icms_imposto values (90, 1, 1, 1.5, 1, null, null)"_s);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        const auto paginas = d.PreparaRelatorio();
        // The page count is an ASSERT because the next line indexes the first page.
        ASSERT_EQ(paginas.pages.size(), 1u);
        const QStringList t = paginas.pages[0].texts();
        const QString tudo = t.join(u'|');
        // The texts are joined with a bar, so this also checks that the label, the code and the
        // description follow one another directly.
        EXPECT_TRUE(tudo.contains(u"Grupo ICMS:|10|Carnes"_s)) << tudo.toStdString();
        EXPECT_LT(t.indexOf(u"DE"_s), t.indexOf(u"SP"_s));
        EXPECT_TRUE(t.contains(u"Impostos Agregados"_s));
        EXPECT_TRUE(t.contains(u"FETHAB"_s));
        // Either decimal separator is accepted, so the check does not depend on the locale the
        // report is formatted with.
        EXPECT_TRUE(t.contains(u"12.00 %"_s) || t.contains(u"12,00 %"_s)) << tudo.toStdString();
    });
}

// The reduction keeps six places and is shown ",0.0000" in the rules' grid and
// "0.00 %" printed: a value with more places shows them all, one with fewer the
// picture's zeros, and none is cut: the grid's column and the printed box hold the widest whole.
TEST_F(GrupoIcmsTest, TheRulesGridAndPrintedListShowEveryDecimalTheReductionKeepsWhole)
{
    db.exec(QString::fromUtf8(kRegra));
    // The update runs before the insert, so only the SP rule gets 33.333333 and the DE rule keeps
    // its own 2.5. One value has more places than either picture and the other has fewer.
    db.exec(u"update korva_ven.item_grupo_icms set reducao = 33.333333;"
            "insert into korva_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, destino,"
            " sequencial_categoria_pedido, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, reducao)"
            " values (70, 1, 'DE', 1, 5101, '040', 0, 2.5)"_s);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        // Keyed by the destination in column 0, so the comparison does not depend on the order of
        // the rows. Column 6 holds the reduction.
        QMap<QString, QString> reducoes;
        auto* m = d.DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r) reducoes[m->index(r, 0).data().toString()] = m->index(r, 6).data().toString();
        EXPECT_EQ(reducoes, (QMap<QString, QString>{{u"SP"_s, u"33,333333"_s}, {u"DE"_s, u"2,5000"_s}}));
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c : {5, 6}) EXPECT_TRUE(celulaInteira(*d.DBGrid1, r, c)) << "row " << r << ", column " << c;
        const auto paginas = d.PreparaRelatorio();
        ASSERT_EQ(paginas.pageCount(), 1);
        // The printed picture has two places where the grid's has four: 2.5 prints as 2,50 % but
        // shows as 2,5000 in the grid. The value with six places stays whole in both.
        for (const QString& v : {u"33,333333 %"_s, u"2,50 %"_s, u"12,00 %"_s}) EXPECT_TRUE(impressoInteiro(paginas.pages[0], v));
    });
}

TEST_F(GrupoIcmsTest, ASecondPresumedCreditForTheCompanyAndStateIsRefusedAnotherStateTaken)
{
    db.exec(QString::fromUtf8(kRegra));
    // Company 2 lies in MS and company 1 in MT. The steps type only the company, so the state
    // stored with each benefit has to come from the company's own row.
    db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social, id_pais, uf) values (2, 'Filial MS', 1, 'MS');"
            "insert into korva_ven.beneficio_fiscal values ('CP', 'Crédito Presumido'), ('ID', 'Desonerado');"
            "insert into korva_fis.historico_icms (id_historico_icms, codigo_historico, descricao) values (1, 'MT02', 'Crédito');"_s);
    auto* l = lista();
    QStringList recusados;
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            // Company 1 twice, then company 2. The second round repeats CP for company 1 in MT and
            // must be the only refusal; the third has another company and state.
            for (const char* empresa : {"1", "1", "2"}) {
                ui::ModalDriver::push([&, empresa](ui::Form& f) {
                    auto& b = static_cast<TF_Grupo_Icms_Item_BeneficioFiscal&>(f);
                    type(b.CamposEmpresa->codificado(u"Edit_CodigoEmpresa"_s)->Edit, QString::fromLatin1(empresa));
                    // Leaving the edit makes the form look the code up. Until then only text has
                    // been typed.
                    leave(b.CamposEmpresa->codificado(u"Edit_CodigoEmpresa"_s)->Edit);
                    auto* aliquota = c(*b.CamposAliquota, "ALIQUOTA_CREDITO_PRESUMIDO");
                    aliquota->setFocus();
                    static_cast<QLineEdit*>(aliquota)->selectAll();
                    QTest::keyClicks(aliquota, u"5.5"_s); // the dot is the decimal comma
                    type(c(*b.CamposDecreto, "DECRETO"), u"Decreto 1"_s);
                    type(c(*b.CamposEfd, "CODIGO_AJUSTE"), u"MT020001"_s);
                    type(b.CamposEfd->codificado(u"DBEdit2"_s)->Edit, u"1"_s);
                    leave(b.CamposEfd->codificado(u"DBEdit2"_s)->Edit);
                    type(c(*b.CamposEfd, "CODIGO_AJUSTE_APURACAO"), u"MT02"_s);
                    type(c(*b.CamposEfd, "DBMemo1"), u"obs"_s);
                    click(b.B_Grava);
                    // A closed form means the benefit was stored. Otherwise the message is kept
                    // and the form is left with No, so that the next round can open a new one.
                    if (!b.isVisible()) return;
                    recusados << dialogs.texts().last();
                    dialogs.push(ui::mrNo);
                    click(b.B_Sair);
                });
                click(r.Spb_AdicionarBeneficioFiscal);
            }
            // Read while the rule form is still open, so its list must have taken in both stored
            // benefits. The rule is then left with No and the benefits stay, as the last query
            // shows.
            EXPECT_EQ(r.Qr_BeneficioFiscal.RecordCount(), 2);
            dialogs.push(ui::mrNo);
            click(r.B_Sair);
        });
    });
    ASSERT_EQ(recusados.size(), 1);
    EXPECT_TRUE(recusados[0].contains(u"cadastado para Empresa \"Frigorífico\" e UF \"MT\"."_s)) << recusados[0].toStdString();
    // The uf column was never typed, yet it reads MT and MS. The rate entered with a dot as 5.5 is
    // stored as 5.5000.
    EXPECT_EQ(linha(u"select string_agg(codigo_empresa || uf || '/' || aliquota_credito_presumido, ',' order by codigo_empresa)"
                    " from korva_ven.grupo_icms_beneficio_fiscal"_s),
              u"1MT/5.5000,2MS/5.5000"_s);
}

TEST_F(GrupoIcmsTest, WithoutTheUpdateRightTheRuleOpensReadOnlyAndWritesNothing)
{
    db.exec(QString::fromUtf8(kRegra));
    // The rights are changed before the list opens, so every form of this test is built under
    // them. They are put back to zeros before the stored row is read.
    db.scalar(u"select pkg_korva.set_direitos(0, 1, 0)"_s);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        // A double click on the rule still shows it.
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& r = static_cast<TF_Grupo_Icms_Item&>(f);
            // Covers saving and adding a rule as well as adding children: taxes and benefits are
            // stored by their own forms, so a disabled save button on the rule would not hold them
            // back.
            for (ui::SpeedButton* b : {r.B_Grava, r.B_Novo, r.Impostos->Adiciona, r.Spb_AdicionarBeneficioFiscal})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_TRUE(r.B_Sair->isEnabled());
            // The test tries to change the rate all the same and even answers Yes to a question
            // about saving. The stored 12 must survive both.
            type(c(*r.Cabecalho, "ALIQUOTA"), u"7"_s);
            dialogs.push(ui::mrYes); // should anything ask to save
            click(r.B_Sair);
        });
        // The grid's handler is called directly, and it has to open the rule even though changing
        // it is not allowed.
        d.DBGrid1->OnDblClick(d.DBGrid1);
    });
    db.scalar(u"select pkg_korva.set_direitos(0, 0, 0)"_s);
    EXPECT_EQ(linha(u"select aliquota::text from korva_ven.item_grupo_icms"_s), u"12.000000"_s);
}

// Two sessions copy to the same place. The other one locks the group's row, inserts its rule and
// holds the lock while this dialog tries. The dialog must wait for that lock and check for an
// existing rule only afterwards: checking before the wait would miss a row not yet committed.
TEST_F(GrupoIcmsTest, TwoConnectionsCopyingToOneCategoryAndDestinationLeaveOneRule)
{
    db.exec(QString::fromUtf8(kRegra));
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        d.DBGrid1->selectRow(0);
        ui::ModalDriver::push([&](ui::Form& f) {
            auto& k = static_cast<TF_Grupo_Icms_Detalhe_Copiar&>(f);
            type(k.Edit1, u"GO"_s);
            // Another buyer copies to GO / 1 at the same moment, as the dialog does, and commits a little later.
            QSemaphore travado;
            // The thread works on this callback's variables by reference, so it has to be joined
            // before they go out of scope.
            std::thread outro([&] {
                // A row lock only stops other sessions, so the competing copy needs a connection
                // of its own.
                auto c = db.connect();
                c->StartTransaction();
                c->run(u"select 1 from korva_ven.grupo_icms where sequencial_grupo_icms = 1 for update"_s, {}).finish();
                c->run(u"insert into korva_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, destino,"
                        " sequencial_categoria_pedido) values (nextval('korva_ven.sq_item_grupo_icms'), 1, 'GO', 1)"_s,
                       {})
                    .finish();
                travado.release();
                // Keeps the transaction open while the dialog starts its copy. With an immediate
                // commit the dialog would probably find the rule at once and never have to wait
                // for the lock.
                QThread::msleep(400);
                c->Commit();
            });
            // Holds this side back until the other one has the lock and has inserted its row.
            // Without it the dialog could get there first and succeed.
            travado.acquire();
            // The check must not be an ASSERT: returning from here before the join would destroy a
            // running std::thread, which ends the program.
            EXPECT_FALSE(k.SpeedButton5Click()); // waits for the other copy, then finds its rule
            outro.join();
            EXPECT_EQ(dialogs.texts().last(), kMensagemRegraExiste);
            EXPECT_TRUE(k.isVisible());
            click(k.B_Sair);
        });
        click(d.SpeedButton2);
    });
    // No error may have been recorded: the refusal has to come from the dialog's own check and not
    // from a duplicate key reported by the database.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
    EXPECT_EQ(conta(u"select count(*) from korva_ven.item_grupo_icms where destino = 'GO' and sequencial_categoria_pedido = 1"_s),
              1);
}

// The same calculation as the database function's, reached through two pages of the form: the
// retention of the presumed-credit page and that of the Simples Nacional page. Both start from the
// rule's rate and reduction, and both must turn 2 less 5 into 0 instead of -3.
TEST_F(GrupoIcmsTest, LeavingARetentionComputesThePresumedCreditAndRaisesANegativeOneToZero)
{
    db.exec(QString::fromUtf8(kRegra));
    config(u"utiliza_credito_presumido"_s, 1);
    struct Caso {
        const char16_t* aliquota;
        const char16_t* reducao;
        const char16_t* retencao;
        double presumido;
    } casos[] = {{u"18", u"10", u"3", 13.2}, {u"12,5", u"1", u"0", 12.37}, {u"2", u"0", u"5", 0}};
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            for (const Caso& k : casos) {
                const std::string nome = QString::fromUtf16(k.retencao).toStdString() + " of " +
                                         QString::fromUtf16(k.aliquota).toStdString();
                // All cases run in one open form, so both results are zeroed first. Otherwise the
                // 13.2 of the first case would still be standing when the second one starts.
                for (const char* campo : {"ALIQUOTA_CREDITO_PRESUMIDO", "PRESUMIDO_SIMPLES_NACIONAL"})
                    Campo(r.Q_Item_Grupo_Icms, campo).SetAsInteger(0);
                type(c(*r.Cabecalho, "ALIQUOTA"), QString::fromUtf16(k.aliquota));
                type(c(*r.CamposGeral, "REDUCAO"), QString::fromUtf16(k.reducao));
                // The page is brought forward before typing, because an edit on a hidden page
                // cannot take the focus, and the calculation depends on the edit being left.
                r.PageControl1->SetActivePage(r.TS_CreditoPresumido);
                type(c(*r.CamposCredito, "ALIQUOTA_RETENCAO"), QString::fromUtf16(k.retencao));
                leave(c(*r.CamposCredito, "ALIQUOTA_RETENCAO"));
                EXPECT_NEAR(Campo(r.Q_Item_Grupo_Icms, "ALIQUOTA_CREDITO_PRESUMIDO").AsFloat(), k.presumido, 1e-9) << nome;
                r.PageControl1->SetActivePage(r.TS_SimplesNacional);
                marca(c(*r.CamposSimples, "POSSUI_EXCEC_SIMPLES_NACIONAL"));
                type(c(*r.CamposSimples, "RETENCAO_SIMPLES_NACIONAL"), QString::fromUtf16(k.retencao));
                leave(c(*r.CamposSimples, "RETENCAO_SIMPLES_NACIONAL"));
                EXPECT_NEAR(Campo(r.Q_Item_Grupo_Icms, "PRESUMIDO_SIMPLES_NACIONAL").AsFloat(), k.presumido, 1e-9) << nome;
                // marca toggles the box. Unticking it here lets the same call at the top of the
                // next round tick it again.
                marca(c(*r.CamposSimples, "POSSUI_EXCEC_SIMPLES_NACIONAL"));
            }
            dialogs.push(ui::mrNo);
            click(r.B_Sair);
        });
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
}

namespace {
// Ledger accounts of company 1: 3101 with one cost object, 3102 with two, 3103 without a cost centre, 3104 inactive.
const char* const kContas =
    "insert into korva_ger.objeto_custo values (6, 'Geral', 1), (7, 'Abate', 1), (8, 'Desossa', 1);"
    "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, possui_centro_custo, ativa)"
    " values (10, 3101, 'ICMS a recolher', 1, 1, 1), (11, 3102, 'ICMS retido', 1, 1, 1), (12, 3103, 'Sem centro', 1, 0, 1),"
    " (13, 3104, 'Inativa', 1, 0, 0);"
    "insert into korva_fis.conta_contabil_objeto_custo values (10, 7), (11, 7), (11, 8);";
} // namespace

// The account decides what happens to its cost object: exactly one is filled in and locked,
// several leave the choice open, and none clears and locks the edit. The test walks through these
// states in one form and returns to the first at the end, so a lock or a value left over from an
// earlier account would show.
TEST_F(GrupoIcmsTest, TheRetentionAccountFillsFreesOrClearsItsCostObjectOnShowAndOnLeaving)
{
    db.exec(QString::fromUtf8(kRegra));
    db.exec(QString::fromUtf8(kContas));
    // The rule stores the account's key, 10, while the edit shows and takes its number, 3101. The
    // two are kept apart all through this test.
    db.exec(u"update korva_ven.item_grupo_icms set gerar_titulo_pagar_retencao = 1, conta_contabil_retencao = 10"_s);
    config(u"plano_contas_unificado"_s, 1);
    config(u"utiliza_credito_presumido"_s, 1);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            db::Query& q = r.Q_Item_Grupo_Icms;
            auto* objeto = r.CamposCredito->codificado(u"DBEdit16"_s);
            auto* conta = r.CamposCredito->codificado(u"DBEdit15"_s);
            // Shown: the account's one cost object, locked.
            EXPECT_EQ(Campo(q, "OBJETO_CUSTO_RETENCAO").AsInteger(), 7);
            // Nothing has been typed yet: the cost object and its name were filled in when the
            // form was shown. The rule was stored with the account only.
            EXPECT_EQ(objeto->Descricao->Caption(), u"Abate"_s);
            EXPECT_FALSE(objeto->Edit->isEnabled());
            EXPECT_FALSE(objeto->Botao->isEnabled());
            // The page is never offered; brought up here only to leave its edits as its handlers expect.
            r.PageControl1->SetTabVisible(r.TS_CreditoPresumido, true);
            r.PageControl1->SetActivePage(r.TS_CreditoPresumido);
            // Several cost objects: free, and the search lists the account's own.
            type(conta->Edit, u"3102"_s);
            leave(conta->Edit);
            // 3102 was typed and the field holds 11, the key of that account in company 1.
            EXPECT_EQ(Campo(q, "CONTA_CONTABIL_RETENCAO").AsInteger(), 11);
            EXPECT_EQ(conta->Descricao->Caption(), u"ICMS retido"_s);
            ASSERT_TRUE(objeto->Edit->isEnabled());
            QStringList listados;
            ui::ModalDriver::push([&](ui::Form& p) {
                // A cast to a reference throws if another kind of form comes up, so a wrong dialog
                // cannot be worked on by mistake.
                auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
                for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next())
                    listados << pesquisa.Query.FieldByName(u"Código"_s).AsString();
                ASSERT_TRUE(pesquisa.Query.Locate(u"Código"_s, 8));
                pesquisa.B_OK->Click();
            });
            click(objeto->Botao);
            QApplication::setActiveWindow(&r); // back from the search
            // Sorted so that the comparison does not depend on the order of the search. Cost
            // object 6 exists but is not linked to account 3102, so it must not be listed.
            listados.sort();
            EXPECT_EQ(listados, (QStringList{u"7"_s, u"8"_s}));
            EXPECT_EQ(Campo(q, "OBJETO_CUSTO_RETENCAO").AsInteger(), 8);
            EXPECT_EQ(Campo(q, "NOME_OBJ_CUSTO").AsString(), u"Desossa"_s);
            // No cost centre: cleared and locked.
            type(conta->Edit, u"3103"_s);
            leave(conta->Edit);
            EXPECT_TRUE(Campo(q, "OBJETO_CUSTO_RETENCAO").IsNull());
            EXPECT_FALSE(objeto->Edit->isEnabled());
            // Inactive or unknown: refused, the number kept and the focus in the edit.
            for (const QString& numero : {u"3104"_s, u"9999"_s}) {
                // Cleared in each round, so the comparison below proves that exactly one message
                // came up for this number. An inactive account and an unknown one give the same
                // message.
                dialogs.clear();
                type(conta->Edit, numero);
                leave(conta->Edit);
                EXPECT_EQ(dialogs.texts(), QStringList{u"Conta Desativada!!"_s}) << numero.toStdString();
                EXPECT_EQ(QApplication::focusWidget(), conta->Edit) << numero.toStdString();
                EXPECT_EQ(conta->Edit->text(), numero);
            }
            // A valid number after the refusals brings back the one cost object, which shows that
            // a refused account leaves no state behind.
            type(conta->Edit, u"3101"_s);
            leave(conta->Edit);
            EXPECT_EQ(Campo(q, "OBJETO_CUSTO_RETENCAO").AsInteger(), 7);
            dialogs.push(ui::mrNo);
            click(r.B_Sair);
        });
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
}

// The box on the Fundersul page governs five references: they are locked while it is off, open
// while it is on, and emptied when it is switched off. The first visit goes through that cycle and
// saves; the second checks that the names are looked up again from the stored codes.
TEST_F(GrupoIcmsTest, FundersulReferencesAreLookedUpRefusedWhenUnknownAndClearedWithTheirBox)
{
    db.exec(QString::fromUtf8(kRegra));
    db.exec(QString::fromUtf8(kContas));
    config(u"utiliza_fundersul"_s, 1);
    auto* l = lista();
    // Goes through the group form to the stored rule. Within this test it hides the fixture's own
    // abre, which opens a list.
    auto abre = [&](const std::function<void(TF_Grupo_Icms_Item&)>& passos) {
        grupo(l, [&](TF_Grupo_Icms_Detalhe& d) { regra(d, false, passos); });
    };
    abre([&](TF_Grupo_Icms_Item& r) {
        ASSERT_TRUE(r.PageControl1->TabVisible(r.TS_Fundersul));
        r.PageControl1->SetActivePage(r.TS_Fundersul);
        auto ref = [&](const char* nome) { return r.CamposFundersul->codificado(QString::fromLatin1(nome)); };
        EXPECT_FALSE(ref("DBE_EmpresaLocal")->Edit->isEnabled());
        marca(c(*r.CamposFundersul, "GERAR_TITULO_PAGAR_FUNDERSUL"));
        ASSERT_TRUE(ref("DBE_EmpresaLocal")->Edit->isEnabled());
        EXPECT_TRUE(ref("DBE_EmpresaLocal")->Botao->isEnabled());
        type(ref("DBE_EmpresaLocal")->Edit, u"1"_s);
        leave(ref("DBE_EmpresaLocal")->Edit);
        EXPECT_EQ(ref("DBE_EmpresaLocal")->Descricao->Caption(), u"Frigorífico"_s);
        type(ref("DBE_Fornecedor")->Edit, u"999"_s);
        leave(ref("DBE_Fornecedor")->Edit);
        EXPECT_EQ(dialogs.texts().last(), u"Fornecedor não encontrado. por favor, verifique!"_s);
        EXPECT_EQ(QApplication::focusWidget(), ref("DBE_Fornecedor")->Edit);
        // Emptied before the next step: the unknown supplier would otherwise be looked up and
        // refused again when the focus leaves it.
        clear(ref("DBE_Fornecedor")->Edit);
        // The choice is queued before the button is pressed, because the search is modal and would
        // wait for it.
        escolheOperador(u"Conta"_s, 3101);
        click(ref("DBE_ContaContabil")->Botao);
        // This field holds the account number, 3101, where the retention account in the test above
        // holds the row's key.
        EXPECT_EQ(Campo(r.Q_Item_Grupo_Icms, "CONTA_CONTABIL_FUNDERSUL").AsInteger(), 3101);
        EXPECT_EQ(ref("DBE_ContaContabil")->Descricao->Caption(), u"ICMS a recolher"_s);
        // Unchecked: the five references and their names go.
        marca(c(*r.CamposFundersul, "GERAR_TITULO_PAGAR_FUNDERSUL"));
        // The company and the account are the two that held a value at this point, so they are the
        // ones whose clearing can be seen.
        for (const char* campo : {"EMPRESA_LOCAL_FUNDERSUL", "CONTA_CONTABIL_FUNDERSUL"})
            EXPECT_TRUE(Campo(r.Q_Item_Grupo_Icms, campo).IsNull()) << campo;
        EXPECT_TRUE(ref("DBE_EmpresaLocal")->Descricao->Caption().isEmpty());
        EXPECT_FALSE(ref("DBE_ContaContabil")->Edit->isEnabled());
        marca(c(*r.CamposFundersul, "GERAR_TITULO_PAGAR_FUNDERSUL"));
        type(ref("DBE_ObjetoCusto")->Edit, u"7"_s);
        leave(ref("DBE_ObjetoCusto")->Edit);
        click(r.B_Grava);
    });
    // The box was ticked again and only the cost object given. The company cleared earlier must
    // not come back; the dash makes its null visible, which concat_ws would otherwise drop.
    EXPECT_EQ(linha(u"select concat_ws(':', gerar_titulo_pagar_fundersul, objeto_custo_fundersul,"
                    " coalesce(empresa_local_fundersul::text, '-')) from korva_ven.item_grupo_icms"_s),
              u"1:7:-"_s);
    // Shown again, the page's names come from what the rule holds.
    abre([&](TF_Grupo_Icms_Item& r) {
        EXPECT_EQ(r.CamposFundersul->codificado(u"DBE_ObjetoCusto"_s)->Descricao->Caption(), u"Abate"_s);
        dialogs.push(ui::mrNo);
        click(r.B_Sair);
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
}

TEST_F(GrupoIcmsTest, AnOutgoingDeCfopOffersTheDiefListsAndStoresTheChosenCodes)
{
    db.exec(QString::fromUtf8(kRegra));
    // Only CFOP 5101 gets the DE nature, so the rule's stored 6101 keeps the page hidden until the
    // code is changed. Of the four operations, 1.01 goes to the list with ST and the other three
    // to the list without it.
    db.exec(u"update korva_mat.natureza_operacao set tipo_natureza = 'DE' where codigo_natureza_operacao = 5101;"
            "insert into korva_fis.op_st_dief (codigo, operacao, descricao) values (1, '1.01', 'Com ST'), (2, '2.01', 'Substituído'),"
            " (3, '3.01', 'Isenta'), (4, '4.01', 'Outras');"_s);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            EXPECT_FALSE(r.PageControl1->TabVisible(r.TS_Dief)); // CFOP 6101
            type(c(*r.Cabecalho, "DBEdit2"), u"5101"_s);
            leave(c(*r.Cabecalho, "DBEdit2"));
            ASSERT_TRUE(r.PageControl1->TabVisible(r.TS_Dief));
            r.PageControl1->SetActivePage(r.TS_Dief);
            auto itens = [](QComboBox* b) {
                QStringList t;
                for (int i = 0; i < b->count(); ++i) t << b->itemText(i);
                return t.join(u'|');
            };
            // Both lists begin with an empty item, seen as the bar at the start of the joined
            // text. That is how a rule can leave the choice open.
            EXPECT_EQ(itens(r.DBLookupComboBoxDiefCom), u"|1 - Com ST"_s);
            EXPECT_EQ(itens(r.DBLookupComboBoxDiefSem), u"|2 - Substituído|3 - Isenta|4 - Outras"_s);
            escolheItem(r.DBLookupComboBoxDiefCom, 1);
            // Items are chosen by position, counting the empty one as 0. Position 3 of this list
            // is "4 - Outras", so code 4 is stored; position 1 of the other list gives code 1.
            escolheItem(r.DBLookupComboBoxDiefSem, 3);
            click(r.B_Grava);
            EXPECT_FALSE(r.isVisible());
        });
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
    EXPECT_EQ(linha(u"select concat_ws(':', operacao_st_dief, operacao_st_dief_sem) from korva_ven.item_grupo_icms"_s), u"1:4"_s)
        << dialogs.texts().join(u'|').toStdString();
}

// The FUNDERSUL references and the benefit's look-ups open the dialog, search
// column and operator the rule's screens name.
TEST_F(GrupoIcmsTest, EachLookUpOfTheFundersulAndTheBenefitOpensOnItsDialogColumnAndOperator)
{
    db.exec(QString::fromUtf8(kRegra));
    config(u"utiliza_fundersul"_s, 1);
    struct Caso {
        framework::LinhasCampos* campos;
        const char* edit;
        QString dialogo;
        int coluna;
        QString operador;
    };
    // Presses one reference's button and compares the search that opens with the expected dialog,
    // column and operator. The button must be enabled first, or the click would open nothing.
    const auto confere = [&](const Caso& k) {
        auto* cc = k.campos->codificado(QString::fromLatin1(k.edit));
        ASSERT_NE(cc, nullptr) << k.edit;
        EXPECT_TRUE(cc->Botao->isEnabled()) << k.edit;
        const PesquisaAberta vista = pesquisaAberta([&] { click(cc->Botao); });
        EXPECT_EQ(vista.dialogo, k.dialogo) << k.edit;
        EXPECT_EQ(vista.coluna, k.coluna) << k.edit;
        EXPECT_EQ(vista.operador, k.operador) << k.edit;
    };
    const QString dois = u"F_PesquisaGlobal2"_s, cinco = u"F_PesquisaGlobal5"_s, contendo = u"Contendo"_s;
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            r.PageControl1->SetActivePage(r.TS_Fundersul);
            marca(c(*r.CamposFundersul, "GERAR_TITULO_PAGAR_FUNDERSUL"));
            // The box has been ticked just above, since these references are locked without it.
            for (const char* e : {"DBE_EmpresaLocal", "DBE_Especie", "DBE_Fornecedor", "DBE_ContaContabil", "DBE_ObjetoCusto"})
                confere({r.CamposFundersul.get(), e, dois, 2, contendo});
            ui::ModalDriver::push([&](ui::Form& f) {
                auto& b = static_cast<TF_Grupo_Icms_Item_BeneficioFiscal&>(f);
                QApplication::setActiveWindow(&b);
                marca(c(*b.CamposRetencao, "DBCheckBox1"));
                // The table is built inside the callback because it holds plain pointers to this
                // form's blocks, which are good only while the form exists. The retention box is
                // ticked beforehand to open the references of its block.
                const Caso casos[] = {
                    {b.CamposEmpresa.get(), "Edit_CodigoEmpresa", cinco, 2, contendo},
                    {b.CamposRetencao.get(), "DBEdit12", cinco, 2, contendo},
                    {b.CamposRetencao.get(), "DBEdit13", cinco, 2, contendo},
                    {b.CamposRetencao.get(), "DBEdit14", cinco, 2, contendo},
                    {b.CamposRetencao.get(), "DBEdit15", cinco, 2, contendo},
                    {b.CamposEfd.get(), "DBEdit2", cinco, 2, contendo},
                };
                for (const Caso& k : casos) confere(k);
                dialogs.push(ui::mrNo);
                click(b.B_Sair);
            });
            click(r.Spb_AdicionarBeneficioFiscal);
            dialogs.push(ui::mrNo);
            click(r.B_Sair);
        });
    });
    // Compared with an empty list instead of asking isEmpty, so that a failure prints what the
    // driver recorded.
    EXPECT_EQ(ui::ModalDriver::failures(), QStringList{});
}

// The two benefits stored beforehand play different parts: the one on the SP rule makes company 1
// a duplicate there, and the one on the GO rule supplies the long observation to be reused. The
// new benefit is never saved.
TEST_F(GrupoIcmsTest, TheBenefitWarnsOfADuplicateOnTheCompanyAndReusesAPreviousObservation)
{
    // Over 300 characters without a break in the long part, far more than a grid cell shows, so
    // the pop-up has something to reveal. The text contains no quote and can be placed in the
    // statement between plain quotes.
    const QString longa = u"Crédito presumido conforme decreto, "_s + QString(300, u'x');
    db.exec(QString::fromUtf8(kRegra));
    db.exec(u"insert into korva_ven.beneficio_fiscal values ('CP', 'Crédito Presumido');"
            "insert into korva_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, destino,"
            " sequencial_categoria_pedido) values (50, 1, 'GO', 2);"
            "insert into korva_ven.grupo_icms_beneficio_fiscal (id_grupo_icms_beneficio_fiscal, sequencial_item_grupo_icms,"
            " beneficio_fiscal, codigo_empresa, uf, observacao) values (901, 1, 'CP', 1, 'MT', 'Primeira'), (902, 50, 'CP', 1, 'MT', $1)"_s
                .replace(u"$1"_s, u"'"_s + longa + u"'"_s));
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        // Two rules exist here, so the one that already has the benefit must be made current. On
        // the GO rule company 1 would clash with the other row.
        ASSERT_TRUE(d.Q_Item_Grupo_Icms.Locate(u"DESTINO"_s, u"SP"_s));
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            ui::ModalDriver::push([&](ui::Form& f) {
                auto& b = static_cast<TF_Grupo_Icms_Item_BeneficioFiscal&>(f);
                QApplication::setActiveWindow(&b);
                auto* empresa = b.CamposEmpresa->codificado(u"Edit_CodigoEmpresa"_s)->Edit;
                type(empresa, u"1"_s);
                leave(empresa);
                // Told at once, not refused: the focus moved on.
                ASSERT_FALSE(dialogs.texts().isEmpty());
                EXPECT_TRUE(dialogs.texts().last().endsWith(u"cadastado para Empresa \"Frigorífico\" e UF \"MT\"."_s))
                    << dialogs.texts().join(u'|').toStdString();
                EXPECT_NE(QApplication::focusWidget(), empresa);
                ui::ModalDriver::push([&](ui::Form& o) {
                    auto& obs = static_cast<TF_Grupo_Icms_Item_BeneficioFiscal_DadosAdicionais&>(o);
                    ASSERT_EQ(obs.Qr_Formulas.RecordCount(), 2); // the other benefits' observations, this one's left out
                    ASSERT_TRUE(obs.Qr_Formulas.Locate(u"OBSERVACAO"_s, longa));
                    // The whole text in the grid's memo pop-up.
                    obs.DBGrid1->setFocus();
                    QTest::keyClick(obs.DBGrid1, Qt::Key_F2);
                    ASSERT_TRUE(obs.MemoObservacao->Popup());
                    EXPECT_EQ(obs.MemoObservacao->Popup()->width(), 660);
                    // The pop-up must show the text to its last character and only for reading;
                    // the choice itself is made with the form's save button.
                    EXPECT_EQ(obs.MemoObservacao->Texto()->toPlainText(), longa);
                    EXPECT_TRUE(obs.MemoObservacao->Texto()->isReadOnly());
                    QTest::keyClick(obs.MemoObservacao->Texto(), Qt::Key_Escape);
                    EXPECT_FALSE(obs.MemoObservacao->Popup());
                    EXPECT_TRUE(obs.isVisible()); // Esc closed the pop-up only
                    click(obs.B_Grava);
                });
                click(b.B_ObservacoesAnteriores);
                // The chosen observation goes into the new benefit's row and not yet to the
                // database. The form is then left with No.
                EXPECT_EQ(Campo(b.Qr_BeneficioFiscal, "OBSERVACAO").AsString(), longa);
                dialogs.push(ui::mrNo);
                click(b.B_Sair);
            });
            click(r.Spb_AdicionarBeneficioFiscal);
            dialogs.push(ui::mrNo);
            click(r.B_Sair);
        });
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
}

// A save of an existing rule replaces some empty columns with defaults and leaves others alone.
// Six columns are emptied first so that both kinds appear in the same row.
TEST_F(GrupoIcmsTest, SavingAChangedRuleFillsItsEmptyValuesAsTheModifyStatementSays)
{
    db.exec(QString::fromUtf8(kRegra));
    db.exec(u"update korva_ven.item_grupo_icms set forma_difal_nao_contribuinte = null, forma_difal_consumidor_final = null,"
            " margem_lucro = null, calcula_icmsst_retido_ant = null, reducao_st_antecipado = null,"
            " calcula_icmsst_retido_ssn = null"_s);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            // Gives the rule something to save. The empty columns are not touched in the form, so
            // what they hold afterwards comes from the save.
            type(c(*r.Cabecalho, "ALIQUOTA"), u"11"_s);
            click(r.B_Grava);
        });
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
    // Filled: the two DIFAL forms, the margin and the retained-ST flag; left empty: the anticipated reduction and the SSN flag.
    EXPECT_EQ(linha(u"select concat_ws(':', aliquota, forma_difal_nao_contribuinte, forma_difal_consumidor_final, margem_lucro,"
                    " calcula_icmsst_retido_ant, coalesce(reducao_st_antecipado::text, '-'),"
                    " coalesce(calcula_icmsst_retido_ssn::text, '-')) from korva_ven.item_grupo_icms"_s),
              u"11.000000:U:N:0.0000:0:-:-"_s);
}

// Asking for a tax on an unsaved rule stores the rule first, since the tax needs its key. This
// mirrors what the group form does for its first rule.
TEST_F(GrupoIcmsTest, TheFirstAggregatedTaxOfANewRuleSavesTheRuleFirstAndTakesOrderOne)
{
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, true, [&](TF_Grupo_Icms_Item& r) {
            type(c(*r.Cabecalho, "DBEdit4"), u"GO"_s);
            type(c(*r.Cabecalho, "DBEdit1"), u"1"_s);
            type(c(*r.Cabecalho, "DBEdit2"), u"6101"_s);
            type(c(*r.Cabecalho, "DBEdit3"), u"000"_s);
            leave(c(*r.Cabecalho, "DBEdit3"));
            type(c(*r.Cabecalho, "ALIQUOTA"), u"12"_s);
            ui::ModalDriver::push([&](ui::Form& f) {
                auto& t = static_cast<TF_Grupo_Icms_Item_Imposto&>(f);
                // The rule is stored before its first tax, which takes order 1.
                EXPECT_EQ(conta(u"select count(*) from korva_ven.item_grupo_icms where destino = 'GO'"_s), 1);
                // There is no tax yet to count on from, so the order starts at 1.
                EXPECT_EQ(Campo(r.Q_Imposto, "ORDEM").AsInteger(), 1);
                type(c(*t.Campos, "DBEdit1"), u"1"_s);
                leave(c(*t.Campos, "DBEdit1"));
                click(t.B_Grava);
            });
            r.Impostos->Novo();
            // Back in Browse the rule has no change pending, which is why the exit below is
            // pressed without an answer queued.
            EXPECT_EQ(r.Q_Item_Grupo_Icms.State(), korva::platform::db::DataSetState::Browse);
            click(r.B_Sair);
        });
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
    EXPECT_EQ(linha(u"select string_agg(i.ordem || '/' || i.codigo_tipo_imposto, ',') from korva_ven.item_grupo_icms_imposto i"
                    " join korva_ven.item_grupo_icms r using (sequencial_item_grupo_icms) where r.destino = 'GO'"_s),
              u"1/1"_s);
}

namespace {

// CSTs with a deferral ("051") and with a substitution ("010"), beside the fixture's.
const char* const kCstsRegra =
    "insert into korva_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,"
    " codigo_tipo_reducao, substituicao_tributaria, diferimento) values ('051', 'Diferimento', 1, 1, 0, 1),"
    " ('010', 'Com ST', 1, 1, 1, 0);";

} // namespace

// The three "ICMS Diferido" edits by the flag of their own CST (1, 0, none):
// enabled or not when the rule is shown and when its CST is left, and the
// value stored after "&Grava" (0 where the CST defers nothing).
TEST_F(GrupoIcmsTest, EachDeferralEditFollowsItsCstsFlagOnShowOnExitAndInTheStoredRow)
{
    // The extra CSTs are inserted ahead of the rule. 051 is the only one here with the deferral
    // flag set to 1; 000 leaves the column out.
    db.exec(QString::fromUtf8(kCstsRegra) + QString::fromUtf8(kRegra));
    struct Edicao {
        const char* nome;
        // A pointer to member instead of a page, because every round opens a new form and the page
        // has to be picked from that instance.
        ui::TabSheet* TF_Grupo_Icms_Item::*pagina;
        const char* cst;      // the CST column and its edit
        const char* editCst;
        const char* diferido; // the deferral column and its edit
    };
    const Edicao edicoes[] = {
        {"general", &TF_Grupo_Icms_Item::TS_Geral, "codigo_situacao_tributaria", "DBEdit3", "ICMS_DIFERIDO"},
        {"Simples Nacional", &TF_Grupo_Icms_Item::TS_SimplesNacional, "cst_simples_nacional", "edtCSTSimplesNacional",
         "ICMS_DIFERIDO_SIMPLES_NACIONAL"},
        {"final consumer", &TF_Grupo_Icms_Item::TS_ConsumidorFinal, "cst_consumidor_final", "edt_CST_CONSUMIDOR_FINAL",
         "ICMS_DIFERIDO_CONSUMIDOR_FINAL"},
    };
    // The index ties this function and the next to the order of the table above: 0 is the general
    // page, 1 Simples Nacional and 2 the final consumer. A change of order has to be made in all
    // three.
    auto campos = [](TF_Grupo_Icms_Item& r, int i) -> framework::LinhasCampos& {
        return i == 0 ? *r.CamposGeral : i == 1 ? *r.CamposSimples : *r.CamposConsumidor;
    };
    auto editCst = [](TF_Grupo_Icms_Item& r, int i) -> QWidget* {
        return (i == 0 ? *r.Cabecalho : i == 1 ? *r.CamposSimples : *r.CamposConsumidor).controle(QString::fromLatin1(
            i == 0 ? "DBEdit3" : i == 1 ? "edtCSTSimplesNacional" : "edt_CST_CONSUMIDOR_FINAL"));
    };
    struct Caso {
        const char* cst; // empty: none
        bool habilitado;
    };
    // Three pages by three CSTs gives nine rounds, each starting from a row rewritten by the
    // update below, so no round depends on what an earlier one saved.
    const Caso casos[] = {{"051", true}, {"000", false}, {"", false}};
    auto* l = lista();
    for (int i = 0; i < 3; ++i) {
        const Edicao& e = edicoes[i];
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(e.nome) + " CST '" + c.cst + "'");
            const QString cst = QString::fromLatin1(c.cst);
            const bool semCst = cst.isEmpty();
            // Every CST defers but the one of the case; every deferral holds 7.
            db.exec(u"update korva_ven.item_grupo_icms set codigo_situacao_tributaria = '051', cst_simples_nacional = '051',"
                    " cst_consumidor_final = '051', icms_diferido = 7, icms_diferido_simples_nacional = 7,"
                    " icms_diferido_consumidor_final = 7, possui_excec_simples_nacional = 1, aliquota_simples_nacional = 4,"
                    " reducao_simples_nacional = 0, observacao_simples_nacional = 'SN', retencao_simples_nacional = 0,"
                    " presumido_simples_nacional = 0; update korva_ven.item_grupo_icms set %1 = %2"_s.arg(
                        QString::fromLatin1(e.cst), semCst ? u"null"_s : u"'"_s + cst + u"'"_s));
            const QString lido = u"select %1 from korva_ven.item_grupo_icms"_s.arg(QString::fromLatin1(e.diferido));
            grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
                regra(d, false, [&](TF_Grupo_Icms_Item& r) {
                    auto* diferido = campos(r, i).controle(QString::fromLatin1(e.diferido));
                    db::Field& valor = r.Q_Item_Grupo_Icms.FieldByName(QString::fromLatin1(e.diferido));
                    // Shown.
                    EXPECT_EQ(diferido->isEnabled(), c.habilitado);
                    // Showing the rule is enough to change the value: a stored 7 becomes 0 in the
                    // form when the CST does not defer, and stays 7 when it does.
                    EXPECT_EQ(valor.AsFloat(), c.habilitado ? 7.0 : 0.0);
                    // Left: from a deferring CST, typed 4, then to the case's CST.
                    r.PageControl1->SetActivePage(r.*e.pagina);
                    QWidget* edit = editCst(r, i);
                    type(edit, u"051"_s);
                    leave(edit);
                    ASSERT_TRUE(diferido->isEnabled());
                    type(diferido, u"4"_s);
                    leave(diferido);
                    // The case without a CST has to empty the edit, because typing an empty text
                    // would be no input at all.
                    if (semCst) clear(edit);
                    else type(edit, cst);
                    leave(edit);
                    EXPECT_EQ(diferido->isEnabled(), c.habilitado);
                    EXPECT_EQ(valor.AsFloat(), c.habilitado ? 4.0 : 0.0);
                    dialogs.clear();
                    click(r.B_Grava);
                    // Only the general CST is required. The other two may be empty, in which case
                    // the rule is saved and its deferral becomes 0.
                    if (i == 0 && semCst) {
                        // A rule needs its CST: refused, nothing stored.
                        EXPECT_EQ(dialogs.texts(), QStringList{u"É necessário informar a Situação Tributária do ICMS"_s});
                        dialogs.push(ui::mrNo);
                        click(r.B_Sair);
                    }
                });
            });
            // After a save the row holds the typed 4 for 051 and 0 for the others. In the refused
            // case it still holds the 7 set at the start, although the form was already showing 0.
            EXPECT_EQ(db.scalar(lido).toDouble(), i == 0 && semCst ? 7.0 : c.habilitado ? 4.0 : 0.0);
        }
    }
    EXPECT_EQ(errors, QStringList{});
}

// The Simples Nacional and final-consumer pages carry their notes; the
// presumed-credit page (MS) is never offered, even where the configuration
// uses presumed credit; ticking the Simples Nacional exception on its page
// checks the CST it holds as leaving that CST does.
TEST_F(GrupoIcmsTest, TheExceptionPagesCarryTheirNotesAndTickingTheExceptionChecksItsCst)
{
    db.exec(QString::fromUtf8(kCstsRegra) + QString::fromUtf8(kRegra));
    config(u"utiliza_credito_presumido"_s, 1);
    // The second note is split over two labels, so it appears here as two texts that are looked
    // for separately.
    const QStringList notas{u"* Ao marcar essa opção, para Simples Nacional, será usada a configuração dessa aba"_s,
                            u"** Os Parâmetros de Substituição Tributária deverão ser configurados com base na"_s,
                            u" Situação Tributária informada nesta aba"_s};
    // Collects the texts of all labels below the page, however deeply nested, so the check does
    // not depend on how the page is laid out.
    const auto textos = [](QWidget* pagina) {
        QStringList t;
        for (auto* l : pagina->findChildren<QLabel*>()) t << l->text();
        return t;
    };
    struct Caso {
        const char* cst;          // stored with the exception unticked and no reduction
        QString mensagem;         // shown on ticking (empty: none)
        QString reducao;          // REDUCAO_SIMPLES_NACIONAL afterwards, "-" for Null
        QString descricao;
        bool substituicao;        // the four _SSN edits enabled
    };
    const Caso casos[] = {
        {"010", {}, u"0"_s, u"Com ST"_s, true},
        {"051", {}, u"0"_s, u"Diferimento"_s, false},
        {"999", u"Situação Tributária do ICMS informada não encontrada!"_s, u"-"_s, {}, false},
    };
    auto* l = lista();
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cst);
        // The box is stored unticked and the reduction empty, so both the tick and what it fills
        // in can be seen. Leaving with No at the end keeps one case from affecting the next.
        db.exec(u"update korva_ven.item_grupo_icms set cst_simples_nacional = '%1', possui_excec_simples_nacional = 0,"
                " reducao_simples_nacional = null"_s.arg(QString::fromLatin1(k.cst)));
        grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
            regra(d, false, [&](TF_Grupo_Icms_Item& r) {
                EXPECT_FALSE(r.PageControl1->TabVisible(r.TS_CreditoPresumido));
                for (ui::TabSheet* p : {r.TS_SimplesNacional, r.TS_ConsumidorFinal})
                    for (const QString& n : notas) EXPECT_TRUE(textos(p).contains(n)) << n.toStdString();
                db::Query& q = r.Q_Item_Grupo_Icms;
                r.PageControl1->SetActivePage(r.TS_SimplesNacional);
                dialogs.clear();
                marca(c(*r.CamposSimples, "POSSUI_EXCEC_SIMPLES_NACIONAL"));
                // value(0) gives an empty text when no dialog came up, which equals the empty
                // message of the first two cases. One line thus covers both a message and none.
                EXPECT_EQ(dialogs.texts().value(0), k.mensagem);
                // A known CST turns the empty reduction into 0. With the unknown 999 it stays
                // null, so the filling in depends on the CST being found.
                const db::Field& reducao = Campo(q, "REDUCAO_SIMPLES_NACIONAL");
                EXPECT_EQ(reducao.IsNull() ? u"-"_s : reducao.AsString(), k.reducao);
                EXPECT_EQ(Campo(q, "DESCRICAO_CST_SIMPLES_NACIONAL").AsString(), k.descricao);
                // Follows the CST's substitution flag: on for 010 and off for 051. One edit stands
                // for the four here.
                EXPECT_EQ(c(*r.CamposSimples, "MARGEM_LUCRO_SSN")->isEnabled(), k.substituicao);
                dialogs.push(ui::mrNo);
                click(r.B_Sair);
            });
        });
    }
    EXPECT_EQ(errors, QStringList{});
}

// "Possui exceção para a Base de Cálculo PIS / COFINS": ticked, the company's
// four deductions are copied into the rule; unticked, the four become 0.
TEST_F(GrupoIcmsTest, TheBaseExceptionTakesTheCompanysDeductionsAndUntickingClearsThem)
{
    // Company 1 has the values 1, 0, 1 and null; company 2 has the opposite ones, so taking them
    // from the wrong company would show. The null must arrive in the rule as 0.
    db.exec(QString::fromUtf8(kRegra) +
            u"update korva_fis.empresa set deduz_icms_pis = 1, deduz_fecp_base_pis = 0, deduz_icms_cofins = 1,"
            " deduz_fecp_base_cofins = null where codigo_empresa = 1;"
            "insert into korva_fis.empresa (codigo_empresa, razao_social, id_pais, uf, deduz_icms_pis, deduz_fecp_base_pis,"
            " deduz_icms_cofins, deduz_fecp_base_cofins) values (2, 'Outra', 1, 'SP', 0, 1, 0, 1);"_s);
    const QString deducoes = u"select concat_ws(':', possui_excecao_base_pis_cofins, deduz_icms_base_pis, deduz_fecp_base_pis,"
                              " deduz_icms_base_cofins, deduz_fecp_base_cofins) from korva_ven.item_grupo_icms"_s;
    const char* const caixas[] = {"DEDUZ_ICMS_BASE_PIS", "DEDUZ_FECP_BASE_PIS", "DEDUZ_ICMS_BASE_COFINS", "DEDUZ_FECP_BASE_COFINS"};
    auto* l = lista();
    struct Caso {
        const char* nome;
        QString guardado; // after "&Grava"
    };
    // The order counts: the second case opens the rule as the first one saved it, with the box
    // ticked, so the same click now unticks it.
    const Caso casos[] = {{"ticked", u"1:1:0:1:0"_s}, {"unticked", u"0:0:0:0:0"_s}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
            regra(d, false, [&](TF_Grupo_Icms_Item& r) {
                const bool marcando = std::string(k.nome) == "ticked";
                // Before the click the four boxes must be in the state opposite to the one being
                // tested, which proves that the click itself changes them.
                for (const char* b : caixas) EXPECT_EQ(c(*r.CamposGeral, b)->isEnabled(), !marcando) << b;
                marca(c(*r.CamposGeral, "POSSUI_EXCECAO_BASE_PIS_COFINS"));
                for (const char* b : caixas) EXPECT_EQ(c(*r.CamposGeral, b)->isEnabled(), marcando) << b;
                click(r.B_Grava);
            });
        });
        EXPECT_EQ(linha(deducoes), k.guardado);
        // The last deduction was copied as 0 and is now set to 1, so the untick has a value that
        // differs from the company's to clear. Its result must be 0 for all four.
        if (std::string(k.nome) == "ticked")
            // The buyer's own choice after the copy is kept.
            db.exec(u"update korva_ven.item_grupo_icms set deduz_fecp_base_cofins = 1"_s);
    }
    EXPECT_EQ(errors, QStringList{});
}

// The "Consumidor Final" page, shown, leaves no greyed-out values: without a
// substitution the four _SSC values become 0, and the retained box but for "060".
TEST_F(GrupoIcmsTest, ShowingTheFinalConsumerPageClearsWhatItsCstDoesNotAllow)
{
    db.exec(QString::fromUtf8(kCstsRegra) + QString::fromUtf8(kRegra));
    // The casts to int drop the trailing zeros, so the expected texts read as plain numbers.
    const QString ssc = u"select concat_ws(':', margem_lucro_ssc::int, reducao_substituicao_ssc::int,"
                         " anulacao_proporcional_ssc::int, icms_interno_ssc::int, calcula_icmsst_retido_ssc)"
                         " from korva_ven.item_grupo_icms"_s;
    struct Caso {
        const char* guardado; // the rule's CST when opened
        const char* digitado; // then typed on the page, when given
        bool substituicao;    // the four edits enabled
        bool retido;
        QString valores;
    };
    // Each case starts from 5, 6, 7, 8 and the retained box ticked. 010 has a substitution and
    // keeps the four but loses the box; 060 keeps only the box; 000 keeps nothing. The last case
    // changes the CST while the page is open.
    const Caso casos[] = {
        {"010", nullptr, true, false, u"5:6:7:8:0"_s},
        {"060", nullptr, false, true, u"0:0:0:0:1"_s},
        {"000", nullptr, false, false, u"0:0:0:0:0"_s},
        {"010", "000", false, false, u"0:0:0:0:0"_s},
    };
    auto* l = lista();
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.guardado) + (k.digitado ? std::string(" then ") + k.digitado : std::string()));
        db.exec(u"update korva_ven.item_grupo_icms set cst_consumidor_final = '%1', margem_lucro_ssc = 5,"
                " reducao_substituicao_ssc = 6, anulacao_proporcional_ssc = 7, icms_interno_ssc = 8,"
                " calcula_icmsst_retido_ssc = 1"_s.arg(QString::fromLatin1(k.guardado)));
        grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
            regra(d, false, [&](TF_Grupo_Icms_Item& r) {
                // Bringing the page forward is what applies the CST's rules; the save afterwards
                // writes the cleared values, although nothing was typed on the page.
                r.PageControl1->SetActivePage(r.TS_ConsumidorFinal);
                if (k.digitado) {
                    auto* edit = r.CamposConsumidor->controle(u"edt_CST_CONSUMIDOR_FINAL"_s);
                    type(edit, QString::fromLatin1(k.digitado));
                    leave(edit);
                    // Away and back to the page.
                    r.PageControl1->SetActivePage(r.TS_Geral);
                    r.PageControl1->SetActivePage(r.TS_ConsumidorFinal);
                }
                for (const char* f : {"MARGEM_LUCRO_SSC", "REDUCAO_SUBSTITUICAO_SSC", "ANULACAO_PROPORCIONAL_SSC", "ICMS_INTERNO_SSC"})
                    EXPECT_EQ(c(*r.CamposConsumidor, f)->isEnabled(), k.substituicao) << f;
                EXPECT_EQ(c(*r.CamposConsumidor, "CALCULA_ICMSST_RETIDO_SSC")->isEnabled(), k.retido);
                click(r.B_Grava);
            });
        });
        EXPECT_EQ(linha(ssc), k.valores);
    }
    // "Benefício Fiscal" selected hands its grid the focus.
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            // The form is made the active window first, since Qt gives the keyboard focus only
            // within the active window.
            QApplication::setActiveWindow(&r);
            r.PageControl1->SetActivePage(r.TS_Beneficio);
            EXPECT_EQ(r.focusWidget(), r.DBGridBeneficio);
            dialogs.push(ui::mrNo);
            click(r.B_Sair);
        });
    });
    EXPECT_EQ(errors, QStringList{});
}

// A group row that cannot be posted (no description) is refused with the
// field's name, and the list's changes not yet applied are dropped with it:
// a later apply sends none of them.
TEST_F(GrupoIcmsTest, AFailedPostOfAGroupDropsTheListsChangesNotYetApplied)
{
    // The list opens on group 20 because its change is the one left waiting; the failing save then
    // happens on group 10. The forms share the list's query, so both changes sit in one set of
    // pending updates.
    auto* l = lista(20);
    db::Query& q = l->Q_Grupo_Icms;
    q.Edit();
    Campo(q, "DESCRICAO").SetAsString(u"Insumos gerais"_s);
    q.Post();
    // Post only places the change among the pending updates; nothing has been sent to the
    // database. The test depends on this state, hence the ASSERT.
    ASSERT_TRUE(q.UpdatesPending());
    ASSERT_TRUE(q.Locate(u"CODIGO_GRUPO_ICMS"_s, 10));
    // The callback is queued by hand instead of through grupo, as these steps look at the query
    // after the failed save and close the form without an answer.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Grupo_Icms_Detalhe&>(f);
        clear(c(*d.Campos, "DBEdit2"));
        click(d.B_Grava);
        EXPECT_TRUE(d.isVisible());
        // Without the row in progress nothing is left to send.
        q.Cancel();
        // Cancel drops only the row being edited. If the change to group 20 were still waiting it
        // would count as pending here, so false means that the failed save discarded it.
        EXPECT_FALSE(q.UpdatesPending());
        click(d.B_Sair);
    });
    click(l->B_Altera);
    EXPECT_EQ(errors, QStringList{u"O campo 'Descrição' deve ter um valor"_s});
    // Sends whatever is still pending. Group 20 keeps its old name in the query below, so nothing
    // was.
    q.ApplyUpdates();
    EXPECT_EQ(linha(u"select string_agg(descricao, ',' order by codigo_grupo_icms) from korva_ven.grupo_icms"_s),
              u"Carnes,Insumos"_s);
}

TEST_F(GrupoIcmsTest, TypedDecimalsAreStoredAsTypedAndShownInTheRulesFormat)
{
    db.exec(QString::fromUtf8(kRegra));
    config(u"utiliza_fundersul"_s, 1);
    auto* l = lista();
    grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
        regra(d, false, [&](TF_Grupo_Icms_Item& r) {
            struct Caso {
                QWidget* controle;
                QString antes, digitado, exibido;
            };
            // Each entry gives the text before typing, the text typed and the text after leaving.
            // The three fields have different scales, so one common format could not satisfy them
            // all.
            const Caso casos[] = {
                {c(*r.CamposGeral, "REDUCAO"), u"5,0000"_s, u"41,1875"_s, u"41,1875"_s},
                // Four places stored: the edit shows them all while typing, and
                // a rate of four keeps its four on leaving.
                {c(*r.CamposFundersul, "DBE_Aliquota"), u"0,0000"_s, u"1,2345"_s, u"1,2345"_s},
                // Six places stored: the rate reads with its six while typing, not with its picture's ten.
                {c(*r.Cabecalho, "ALIQUOTA"), u"12,000000"_s, u"12,125"_s, u"12,125"_s},
            };
            for (const Caso& k : casos) {
                auto* e = qobject_cast<QLineEdit*>(k.controle);
                ASSERT_NE(e, nullptr);
                // The edits lie on different pages and in the header, so the focus is moved
                // through the page control and not with a plain setFocus. The first text is read
                // once the edit has the focus, as it may be shown differently while being edited.
                r.PageControl1->FocusControl(e);
                EXPECT_EQ(e->text(), k.antes) << e->objectName().toStdString();
                type(e, k.digitado);
                leave(e);
                EXPECT_EQ(e->text(), k.exibido) << e->objectName().toStdString();
            }
            // A seventh place typed is refused, not dropped.
            auto* aliquota = c(*r.Cabecalho, "ALIQUOTA");
            r.PageControl1->FocusControl(aliquota);
            type(aliquota, u"12,1234567"_s);
            leave(aliquota);
            EXPECT_EQ(errors, QStringList{u"Alíquota: \"12,1234567\" tem mais casas decimais do que o campo guarda (no máximo 6)."_s});
            EXPECT_DOUBLE_EQ(Campo(r.Q_Item_Grupo_Icms, "ALIQUOTA").AsFloat(), 12.125);
            // The refusal was expected, so it is removed from the list, which must be empty at the
            // end.
            errors.clear();
            r.PageControl1->FocusControl(aliquota);
            type(aliquota, u"12,125"_s);
            leave(aliquota);
            click(r.B_Grava);
        });
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
    // Read as float8, which prints no trailing zeros, so the stored values can be compared with
    // the digits typed.
    EXPECT_EQ(linha(u"select concat_ws(':', reducao::float8, aliquota_fundersul::float8, aliquota::float8) from korva_ven.item_grupo_icms"_s),
              u"41.1875:1.2345:12.125"_s);
}

// The aggregated tax's formulas are the administrator's: a direct member of
// korva_admin edits them (the screen names the role in capitals, as the
// server reads an unquoted name), anyone else reads them.
TEST_F(GrupoIcmsTest, AnAdministratorEditsTheAggregatedTaxFormulasOthersReadThem)
{
    db.exec(QString::fromUtf8(kRegra));
    db.exec(u"update korva_fis.empresa set ramo_atividade = 'FRIG';"
            "insert into korva_ven.item_grupo_icms_imposto values (90, 1, 1, 1, 1, null, null)"_s);
    for (bool administrador : {true, false}) {
        // Starts as false in each round, so the administrator's round passes only if the tax form
        // really opened and its memo could be edited.
        bool editavel = false;
        // The login is chosen before the list is opened, so that all forms of the round are
        // created under it.
        if (administrador) bindAdministrator();
        else bindBuyer();
        auto* l = lista();
        grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
            regra(d, false, [&](TF_Grupo_Icms_Item& r) {
                ui::ModalDriver::push([&](ui::Form& f) {
                    auto& t = static_cast<TF_Grupo_Icms_Item_Imposto&>(f);
                    editavel = !t.Campos->get<ui::DBMemo>("DBMemo1")->ReadOnly();
                    dialogs.push(ui::mrNo);
                    click(t.B_Sair);
                });
                r.Impostos->Altera();
                dialogs.push(ui::mrNo);
                click(r.B_Sair);
            });
        });
        EXPECT_EQ(editavel, administrador) << login().name().toStdString();
    }
}

// A code typed into the rule form, and the form closed before the code's exit
// ran ("&Sair" or the title bar): the close asks; "Sim" stores the rule with
// the code (the retention kind and account, shown codes, as the ids they
// name), "Não" leaves the stored rule as it was.
TEST_F(GrupoIcmsTest, ACodeTypedAndClosedBeforeItsExitAsksYesStoresItNoLeavesTheRule)
{
    db.exec(QString::fromUtf8(kRegra));
    db.exec(QString::fromUtf8(kContas));
    db.exec(u"insert into korva_fin.especie_titulo values (1, 'DP', 'Duplicata'), (2, 'NF', 'Nota fiscal')"_s);
    config(u"plano_contas_unificado"_s, 1);
    // Every round starts from this state, because the Yes rounds store a new code. Four codes, two
    // ways of closing and two answers make sixteen rounds.
    const QString antes = u"update korva_ven.item_grupo_icms set codigo_natureza_operacao = 6101, codigo_situacao_tributaria = '000',"
                          " gerar_titulo_pagar_retencao = 1, especie_retencao = 1, conta_contabil_retencao = 10"_s;
    // valor is what the user types and gravado what the column must hold. For the document kind NF
    // becomes key 2, and for the account 3102 becomes key 11, while CFOP and CST are stored as
    // typed.
    const struct {
        const char* nome;
        const char* edit;
        bool retencao; // on the retention page
        QString valor;
        const char* coluna;
        QString gravado, semGravar;
    } casos[] = {
        {"CFOP", "DBEdit2", false, u"5101"_s, "codigo_natureza_operacao", u"5101"_s, u"6101"_s},
        {"CST", "DBEdit3", false, u"040"_s, "codigo_situacao_tributaria", u"040"_s, u"000"_s},
        {"retention document kind", "DBEdit13", true, u"NF"_s, "especie_retencao", u"2"_s, u"1"_s},
        {"retention account", "DBEdit15", true, u"3102"_s, "conta_contabil_retencao", u"11"_s, u"10"_s},
    };
    auto* l = lista();
    for (const auto& c : casos)
        for (const bool barraDeTitulo : {false, true})
            for (const int resposta : {ui::mrYes, ui::mrNo}) {
                SCOPED_TRACE(u"%1, %2, %3"_s.arg(QString::fromLatin1(c.nome), barraDeTitulo ? u"title bar"_s : u"Sair"_s,
                                                 resposta == ui::mrYes ? u"Sim"_s : u"Não"_s)
                                 .toStdString());
                db.exec(antes);
                QStringList perguntas;
                grupo(l, [&](TF_Grupo_Icms_Detalhe& d) {
                    regra(d, false, [&](TF_Grupo_Icms_Item& r) {
                        if (c.retencao) { // never offered: brought up as its handlers expect
                            r.PageControl1->SetTabVisible(r.TS_CreditoPresumido, true);
                            r.PageControl1->SetActivePage(r.TS_CreditoPresumido);
                        }
                        // The control is looked up without the helper c, because here c is the
                        // case of the loop.
                        QWidget* e = (c.retencao ? *r.CamposCredito : *r.Cabecalho).controle(QString::fromLatin1(c.edit));
                        ASSERT_NE(e, nullptr);
                        e->setFocus(Qt::OtherFocusReason);
                        // There is no leave after this on purpose: the code's exit has not run
                        // when the form is told to close, so the close itself has to bring the
                        // typed code in.
                        type(e, c.valor);
                        dialogs.clear();
                        dialogs.push(resposta);
                        // close is Qt's own call and sends the same close event as the title bar,
                        // so it reaches the question without passing through the exit button.
                        if (barraDeTitulo) r.close();
                        else click(r.B_Sair);
                        // The messages are copied before the list is cleared, since the clean-up
                        // below may raise the question once more.
                        perguntas = dialogs.texts();
                        dialogs.clear();
                        // A save that was refused would leave the form open, and the rounds after
                        // it would never be reached. It is closed with No so that only this round
                        // fails.
                        if (r.isVisible()) {
                            dialogs.push(ui::mrNo);
                            r.Close();
                        }
                    });
                });
                EXPECT_EQ(perguntas.value(0), u"Dados alterados. Deseja gravar o registro?"_s) << perguntas.join(u" | "_s).toStdString();
                EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
                // Emptied in each round so that one failure is not reported again by the rounds
                // that follow.
                errors.clear();
                EXPECT_EQ(linha(u"select %1 from korva_ven.item_grupo_icms"_s.arg(QString::fromLatin1(c.coluna))),
                          resposta == ui::mrYes ? c.gravado : c.semGravar)
                    << perguntas.join(u" | "_s).toStdString();
            }
}
