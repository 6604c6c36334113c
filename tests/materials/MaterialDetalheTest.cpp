// The material record form through its controls on a real database: a new
// material of each kind saved with its rows, the save rules that refuse, the
// webhook that fails, the tabs and the type layout.
#include "tests/materials/MaterialDetalheFixture.h"
#include "tests/support/StandInServer.h"

#include <QHeaderView>
#include <QSemaphore>
#include <QThread>

#include <thread>
#include <tuple>

using namespace korva;
using namespace korva::materials;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

using MaterialDetalheTest = MaterialDetalheFixture;

} // namespace

// The handler is queued before NovoRegistro because that call opens the form modally and returns
// only once it closes. The handler plays the user while the form is open; the checks after
// NovoRegistro see what the closed form left in the database.
TEST_F(MaterialDetalheTest, ANewMaterialThroughTheControlsIsSavedWithItsGroupSuppliersConversionAndStockRow)
{
    ui::ModalDriver::push([this](ui::Form&) {
        // A new material starts on its code.
        EXPECT_EQ(form->ActiveControl(), form->DBEdit1);
        EXPECT_FALSE(form->PageControl1->TabVisible(form->TS_Etiqueta));
        EXPECT_FALSE(form->PageControl1->TabVisible(form->TS_Produtos));
        // The argument is the option index of RG_Tipo: 0 stores type M, 1 is P and 2 stores S.
        preenche(0);
        // The family's defaults, "A" read as both purchase forms.
        EXPECT_EQ(Campo(Q_Material, "CODIGO_UNIDADE_MEDIDA").AsString(), u"KG"_s);
        EXPECT_EQ(Campo(Q_Material, "FORMA_COMPRA").AsString(), u"AM"_s);
        EXPECT_EQ(form->codigo("CODIGO_ALMOXARIFADO")->Descricao->text(), u"CENTRAL"_s);
        EXPECT_EQ(form->codigo("CODIGO_GRUPO")->Descricao->text(), u"Sal grosso"_s);
        conversaoPadrao();
        // With Tag at 1 a save goes through without a default conversion. Zero here proves that
        // this save passes on the conversion just entered.
        EXPECT_EQ(form->Tag, 0);
        EXPECT_EQ(dialogs.texts(), QStringList{});
        click(form->B_Grava);
    });
    form->Tipo_Operacao = u"I"_s;
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    // One string compares the whole row, so a wrong default shows up with its position. Among the
    // parts, 10 is the warehouse, AM the purchase form, 6 the family's lead time in days and
    // 25010020 the NCM.
    EXPECT_EQ(material(), u"500:SAL GROSSO 25 KG:M:KG:10:1:1:Y:AM:6:1:25010020"_s);
    // The form was given no supplier, so the material takes suppliers 1, 2 and 3 from its group,
    // each row with the material's own name and unit.
    EXPECT_EQ(fornecedores(), u"1:500:SAL GROSSO 25 KG:KG,2:500:SAL GROSSO 25 KG:KG,3:500:SAL GROSSO 25 KG:KG"_s);
    // The float8 cast drops the trailing zeros of the stored factor, so ten reads as "10".
    // string_agg puts all conversions in one value, and a second one would show after a comma.
    EXPECT_EQ(linha(u"select string_agg(unidade_medida_conversao || ':' || fator_conversao::float8 || ':' || unidade_default, ',')"
                    " from korva_mat.conversao_unidade where codigo_material = 500"_s),
              u"CX:10:1"_s);
    EXPECT_EQ(linha(u"select codigo_almoxarifado || ':' || codigo_unidade_medida || ':' || codigo_identificacao || ':' || xyz"
                    " from korva_mat.estoque where codigo_material = 500"_s),
              u"10:KG:1:Y"_s);
}

TEST_F(MaterialDetalheTest, FromThePurchasingScreenTheMaterialTakesOnlyItsSupplierAndTheGroupGainsIt)
{
    // Setting a supplier before the form opens is what makes this the purchasing case: suppliers 1
    // to 3 of the group are not copied and only 4 is written.
    fornecedor = 4;
    ui::ModalDriver::push([this](ui::Form&) {
        preenche(0);
        conversaoPadrao();
        click(form->B_Grava);
    });
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(fornecedores(), u"4:500:SAL GROSSO 25 KG:KG"_s);
    // The link from the group to supplier 4 is a side effect of saving the material; nothing in
    // the handler asks for it.
    EXPECT_EQ(linha(u"select count(*) from korva_mat.grupo_fornecedor where codigo_fornecedor = 4"_s), u"1"_s);
}

TEST_F(MaterialDetalheTest, TwoBuyersGivingOneGroupTheSameNewSupplierAtOnceLeaveOneLinkAndBothSave)
{
    // The other buyer's save has linked supplier 4 to the group and not committed yet.
    QSemaphore ligado;
    std::thread outro([&] {
        // A connection of its own gives this thread a separate transaction, which the form's save
        // can meet as another user's.
        auto c = db.connect();
        c->StartTransaction();
        c->run(u"insert into korva_mat.grupo_fornecedor (codigo_familia, codigo_grupo, codigo_fornecedor) values (1, 1, 4)"
                " on conflict do nothing"_s, {})
            .finish();
        // Released only after the insert has run, so the form cannot start saving before the
        // uncommitted link exists.
        ligado.release();
        // Keeps the transaction open long enough for the form to be filled and saved against it.
        // With a much shorter pause the commit could come first, and the test would pass without
        // any waiting having taken place.
        QThread::msleep(400);
        c->Commit();
    });
    ligado.acquire();
    fornecedor = 4;
    ui::ModalDriver::push([this](ui::Form&) {
        preenche(0);
        conversaoPadrao();
        click(form->B_Grava); // waits for the other save, then finds the link made
    });
    form->NovoRegistro(Q_Material);
    // The thread uses the semaphore and db by reference and must end before they go. Destroying a
    // std::thread that is still joinable ends the program.
    outro.join();
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    // One row, not two: the save that waited has to accept the link it finds, without an error or
    // a dialog.
    EXPECT_EQ(linha(u"select count(*) from korva_mat.grupo_fornecedor where codigo_fornecedor = 4"_s), u"1"_s);
    EXPECT_EQ(fornecedores(), u"4:500:SAL GROSSO 25 KG:KG"_s);
}

TEST_F(MaterialDetalheTest, EachSaveRuleRefusesWithItsMessageWritesNothingAndShowsTheField)
{
    struct Caso {
        const char* nome;
        // Runs inside the open form after preenche has made the record valid, so the one thing it
        // spoils is the reason for the refusal.
        std::function<void()> estraga;
        QString mensagem;
        // Several cases move to another page first, so the expected page proves that the refusal
        // brought the field's page forward. The missing name is the exception: the form stays on
        // the EFD page it was on, and only the focus moves.
        ui::TabSheet* aba;   // in front after the refusal
        const char* foco;    // the field that has the focus (none: where it was)
    };
    // Each case breaks one rule from a valid record. For ANP, "12345678" has 8 digits where 9 are
    // required. The warehouse and the net weight are changed in the dataset and not through their
    // edits. No case enters a conversion, so these refusals must also come before the one about
    // the default conversion.
    const std::vector<Caso> casos{
        {"no identification", [this] {
             auto* e = form->codigo("CODIGO_IDENTIFICACAO")->Edit;
             clear(e);
             leave(e);
             form->PageControl1->SetActivePage(form->TS_EFD);
         },
         u"É obrigatório informar o campo \"Identificação\"!"_s, form->TS_Geral, "DBEditIdentificacao"},
        {"no name", [this] { clear(form->DBEditDesc); form->PageControl1->SetActivePage(form->TS_EFD); },
         u"É obrigatório informar o campo \"Descrição\"!"_s, form->TS_EFD, "DBEditDesc"},
        {"inactive group", [this] { codigo("CODIGO_GRUPO", u"2"_s); dialogs.clear(); },
         u"ATENÇÃO: O grupo informado não está ativo !"_s, form->TS_Geral, nullptr},
        {"no warehouse", [this] { Campo(Q_Material, "CODIGO_ALMOXARIFADO").Clear(); },
         u"É obrigatório informar o Almoxarifado Padrão!"_s, form->TS_Estoque, "DBEditAlmoxarifado"},
        {"ANP of 8", [this] { digita(form->DBEditAnp, u"12345678"_s); form->PageControl1->SetActivePage(form->TS_Geral); },
         u"O código de produto ANP deve ter 9 posições! Por favor, verifique!"_s, form->TS_EFD, "DBEditAnp"},
        {"no weight", [this] { Campo(Q_Material, "PESO_LIQUIDO").SetAsFloat(0); form->PageControl1->SetActivePage(form->TS_EFD); },
         u"O \"Peso Líquido/Peso Bruto\" do produto deve ser preenchido e maior que zero!"_s, form->TS_Geral, "DBEditPesoLiquido"},
        {"NCM out of validity", [this] { codigo("CODIGO_CLASSIFICACAO_FISCAL", u"102"_s); },
         u"O NCM 25010090 informado para o Material <500-SAL GROSSO 25 KG> com o término <"_s, form->TS_Geral, nullptr},
        {"no EFD type", [this] {
             auto* e = form->codigo("CODIGO_TIPO_EFD")->Edit;
             form->PageControl1->FocusControl(e);
             clear(e);
             leave(e);
         },
         u"É necessário informar o campo Tipo na Aba EFD. Por favor, verifique!"_s, form->TS_EFD, nullptr},
    };
    // Every case opens the form anew on a fresh record, so nothing spoiled in one case carries
    // over to the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        ui::ModalDriver::push([&](ui::Form&) {
            preenche(0);
            c.estraga();
            // Taken after the spoiling step and just before the save, for the cases that expect
            // the focus to stay where it was.
            QWidget* antes = QApplication::focusWidget();
            // Spoiling a field can itself raise a dialog. Clearing here makes the first text below
            // the one from the save.
            dialogs.clear();
            click(form->B_Grava);
            ASSERT_FALSE(dialogs.texts().isEmpty());
            // Only the start is compared, because the NCM message goes on with a date after "<".
            EXPECT_TRUE(dialogs.texts().first().startsWith(c.mensagem)) << dialogs.texts().first().toStdString();
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(framework::Editando(Q_Material));
            EXPECT_EQ(form->PageControl1->ActivePage(), c.aba);
            QWidget* foco = QApplication::focusWidget();
            if (c.foco) {
                EXPECT_EQ(foco ? foco->objectName() : QString(), QString::fromLatin1(c.foco));
            } else {
                EXPECT_EQ(foco, antes);
            }
            // The record is still being edited, so closing asks a question. The answer has to be
            // queued before the click, and with "no" nothing is stored, as the counts below
            // confirm.
            dialogs.push(ui::mrNo);
            click(form->B_Sair);
        });
        form->NovoRegistro(Q_Material);
        EXPECT_EQ(linha(u"select count(*) from korva_mat.material where codigo_material = 500"_s), u"0"_s);
        EXPECT_EQ(linha(u"select count(*) from korva_mat.material_fornecedor"_s), u"0"_s);
    }
    // The refusals are ordinary dialogs; none of them may reach the error list.
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(MaterialDetalheTest, ANewServiceWithoutWeightsIsStoredWithZeroAndTheLeadTimeIsAWholeNumber)
{
    ui::ModalDriver::push([this](ui::Form&) {
        preenche(2);
        conversaoPadrao();
        auto* lead = form->findChild<ui::DBCurrencyEdit*>(u"DBEditLeadTime"_s);
        EXPECT_EQ(lead->text(), u"6"_s); // the family's days
        // Replaces the family's 6 days, so the stored 4 can only come from the typed value.
        digita(lead, u"4"_s);
        EXPECT_EQ(lead->text(), u"4"_s);
        click(form->B_Grava);
    });
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    // Joining with || yields null as soon as one part is null, so this string also proves that the
    // empty weights were written as zero and not left null.
    EXPECT_EQ(linha(u"select tipo_material || ':' || peso_bruto::float8 || ':' || peso_liquido::float8 || ':' || lead_time::float8"
                    " from korva_mat.material where codigo_material = 500"_s),
              u"S:0:0:4"_s);
}

TEST_F(MaterialDetalheTest, WithoutADefaultConversionThePlainSaveIsRefusedAndRolledBack)
{
    ui::ModalDriver::push([this](ui::Form&) {
        preenche(0);
        click(form->B_Grava);
        // The last dialog is read because this check comes late in the save, when the material and
        // its suppliers may already have been written; the zero counts below show that they were
        // rolled back.
        EXPECT_EQ(dialogs.texts().last(), u"É necessário ter uma unidade conversão marcada como default !"_s);
        EXPECT_EQ(linha(u"select count(*) from korva_mat.material"_s), u"0"_s);
        EXPECT_EQ(linha(u"select count(*) from korva_mat.material_fornecedor"_s), u"0"_s);
        // Nothing shown as stored: the code and type still open, no supplier or stock row listed.
        EXPECT_TRUE(form->DBEdit1->isEnabled());
        EXPECT_FALSE(form->RG_Tipo->ReadOnly());
        EXPECT_TRUE(form->Linhas.Q_Fornecimento.IsEmpty());
        // The stock page is brought forward before its query is checked, so the check sees what a
        // user would find there. The general page is restored before the next save.
        form->PageControl1->SetActivePage(form->TS_Estoque);
        EXPECT_TRUE(form->Linhas.Q_Estoque.IsEmpty());
        form->PageControl1->SetActivePage(form->TS_Geral);
        // The row stays pending: once the conversion exists the next save writes it all.
        conversaoPadrao();
        click(form->B_Grava);
    });
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select count(*) from korva_mat.material where codigo_material = 500"_s), u"1"_s);
    // Three rows, one for each supplier of the group: the refused attempt left none behind and the
    // second save did not double them.
    EXPECT_EQ(linha(u"select count(*) from korva_mat.material_fornecedor"_s), u"3"_s);
}

TEST_F(MaterialDetalheTest, TheTypeLayoutShowsTheTabsAndFieldsOfEachKind)
{
    ui::ModalDriver::push([this](ui::Form&) {
        // All kinds are chosen in turn in the same open form, so each layout must also undo what
        // the one before it hid or showed.
        for (int tipo : {0, 1, 2}) {
            clickOption(form->RG_Tipo, tipo);
            // Short names for the expectations: p for option 1, s for option 2, m for option 0.
            const bool p = tipo == 1, s = tipo == 2, m = tipo == 0;
            EXPECT_EQ(form->PageControl1->TabVisible(form->TS_Produtos), p);
            EXPECT_EQ(form->PageControl1->TabVisible(form->TS_Faturamento), !p);
            // isHidden reports the control's own state. isVisible would also be false for a
            // control on a page that is not in front, and would fail here for reasons unrelated to
            // the type.
            EXPECT_EQ(!form->CB_LoteValidade->isHidden(), p);
            EXPECT_EQ(!form->DBEditCodigoBarra->isHidden(), !p);
            EXPECT_EQ(!form->DBEditPesoBruto->isHidden(), !s);
            EXPECT_EQ(!form->GB_Transferencia->isHidden(), m);
            EXPECT_EQ(!form->CB_DestacaIpi->isHidden(), m);
            EXPECT_EQ(!form->findChild<QWidget*>(u"DBTextNcm"_s)->isHidden(), !p);
            EXPECT_EQ(!form->findChild<QWidget*>(u"lbl_DBTextNcm"_s)->isHidden(), !p);
            // "Compra" saves the material: its picture is taken with a saved one.
            for (ui::TabSheet* t : {form->TS_Geral, form->TS_Estoque, form->TS_Produtos, form->TS_Faturamento,
                                    form->TS_EFD, form->TS_Observacao}) {
                if (!form->PageControl1->TabVisible(t)) continue;
                form->PageControl1->SetActivePage(t);
                // The letter of the type and the page's object name go into the picture's name, so
                // the three kinds do not overwrite each other.
                shot(form, u"material_detalhe_%1_%2"_s.arg(QStringList{u"M"_s, u"P"_s, u"S"_s}[tipo], t->objectName()));
                registrosNaLinha();
            }
            // Each type starts again from the general page, whatever page the pictures ended on.
            form->PageControl1->SetActivePage(form->TS_Geral);
        }
        dialogs.push(ui::mrNo);
        click(form->B_Sair);
    });
    form->NovoRegistro(Q_Material);
}


TEST_F(MaterialDetalheTest, AFailedAnnouncementUndoesTheWholeSaveAndTheNextSaveWritesIt)
{
    // Must come before the form talks to the server. The idle limit of 1500 ms is half the 3000 ms
    // delay of the slow reply, so that case ends in a time-out without a long wait.
    StandInServer::useTestSettings(u"idle_timeout_ms=1500\nconnect_timeout_ms=1500"_s);
    StandInServer server;
    db.exec(u"insert into korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) values"
            " (1, 'VelmorraWebhooks', '%1', 'usr', 'x');"
            "insert into korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
            " values (1, 1, 'Produtos', 'webhooks/produto')"_s.arg(server.url()));
    StandInReply lenta;
    lenta.delayMs = 3000;
    // Four ways for the announcement to fail: refused by the reply's status although HTTP says
    // 200, an HTTP error, no reply in time, and no connection. The last one overwrites the address
    // and must stay last, because the address is restored only after the loop.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
    } casos[] = {
        {"error reply", [&] { server.push(StandInReply::json(200, R"({"status":"Erro","message":"Produto recusado"})")); }},
        {"500", [&] { server.push(StandInReply::json(500, R"({"message":"falha"})")); }},
        {"time-out", [&] { server.push(lenta); }},
        {"refused", [&] { db.exec(u"update korva_mat.integracao_api set url = '%1'"_s.arg(StandInServer::refusedUrl())); }},
    };
    // Counts materials, supplier rows and stock rows in one string: "0:0:0" means nothing was
    // kept, "1:3:1" a complete save.
    auto nada = [this] {
        return linha(u"select (select count(*) from korva_mat.material) || ':' || (select count(*) from korva_mat.material_fornecedor)"
                     " || ':' || (select count(*) from korva_mat.estoque)"_s);
    };
    ui::ModalDriver::push([&](ui::Form&) {
        preenche(0);
        // The form stays open through all the failures and the same pending record is saved again
        // each time, so every attempt also tests the state left by the one before.
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            errors.clear();
            c.prepara();
            // The loop never enters a conversion. Without this the save would be refused for the
            // missing default instead of reaching the case's own failure.
            form->Tag = 1; // no conversion needed for this save
            click(form->B_Grava);
            ASSERT_FALSE(errors.isEmpty());
            EXPECT_TRUE(errors.first().startsWith(u"Erro ao comunicar com o WebHooks "_s)) << errors.first().toStdString();
            EXPECT_FALSE(errors.first().contains(u'\r'));
            EXPECT_EQ(nada(), u"0:0:0"_s);
            // "S" means the announcement is still owed. It may turn to "N" only after a save that
            // went through; otherwise the next attempt would skip the server.
            EXPECT_EQ(form->EnviaWebHooks, u"S"_s);
            EXPECT_TRUE(form->isVisible());
        }
        // The exchanges' log rows outlive the rolled-back saves.
        EXPECT_GE(db.scalar(u"select count(*) from korva_mat.integracao_log"_s).toInt(), 2);
        db.exec(u"update korva_mat.integracao_api set url = '%1'"_s.arg(server.url()));
        // Drops the errors of the failed attempts, so the check after the form closes speaks for
        // the last save alone.
        errors.clear();
        server.push(StandInReply::json(200, R"({"status":"OK","message":"ok"})"));
        form->Tag = 1;
        click(form->B_Grava);
    });
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    // Exactly one material, three suppliers and one stock row after five attempts: the failed ones
    // left nothing that the last could collide with or double.
    EXPECT_EQ(nada(), u"1:3:1"_s);
    EXPECT_EQ(form->EnviaWebHooks, u"N"_s);
    // Still a new material for the peer: every attempt announced an insert.
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_TRUE(server.requests().last().body.contains("\"operacao\":\"insert\"")) << server.requests().last().body.toStdString();
}

namespace {

// The material list "Suprimentos" over the real schema, with the record form
// the module registered: its buttons open the form on the list's own row.
class MaterialDetalheListaTest : public MaterialDetalheTest {
protected:
    void SetUp() override
    {
        MaterialDetalheTest::SetUp();
        // Gives the test's login maintenance rights on the group used here. It is inserted before
        // the list opens, so the list's buttons can be expected enabled.
        db.exec(u"insert into korva_mat.grupo_usuario (usuario, codigo_familia, codigo_grupo, manutencao)"
                " values (pg_temp.login(), 1, 1, 1)"_s);
        // The inherited helpers work on form. Pointing it at the list's own record form lets them
        // drive that one, while the fixture's form is kept aside for TearDown.
        propria_ = form;
        lista = abre<TF_Material>();
        // The cast gives null if the list holds another kind of form, which the first test below
        // asserts against.
        form = dynamic_cast<TF_Material_Detalhe*>(lista->F_Material_Detalhe);
    }
    void TearDown() override
    {
        // The fixture must get back the form it made before its own TearDown runs.
        form = propria_;
        MaterialDetalheTest::TearDown();
    }
    TF_Material* lista = nullptr;
    TF_Material_Detalhe* propria_ = nullptr;
};

} // namespace

TEST_F(MaterialDetalheListaTest, TheListsNewAndAlterOpenTheRecordFormOnTheListsRow)
{
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(lista->B_Novo->isEnabled());
    EXPECT_TRUE(lista->B_Altera->isEnabled());
    ui::ModalDriver::push([this](ui::Form& f) {
        // The modal form must be the very one the list holds, not a second instance.
        EXPECT_EQ(&f, form);
        // Here the list's button sets the operation; the test does not set it as the direct tests
        // do.
        EXPECT_EQ(form->Tipo_Operacao, u"I"_s);
        preenche(0);
        conversaoPadrao();
        click(form->B_Grava);
    });
    click(lista->B_Novo);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(material(), u"500:SAL GROSSO 25 KG:M:KG:10:1:1:Y:AM:6:1:25010020"_s);
    EXPECT_EQ(fornecedores(), u"1:500:SAL GROSSO 25 KG:KG,2:500:SAL GROSSO 25 KG:KG,3:500:SAL GROSSO 25 KG:KG"_s);
    // Alter works on the list's current row, so the list must stand on 500 first. It also proves
    // that the list holds the new material without being reopened by the test.
    ASSERT_TRUE(lista->Q_Material.Locate(u"CODIGO_MATERIAL"_s, 500));

    ui::ModalDriver::push([this](ui::Form&) {
        EXPECT_EQ(form->Tipo_Operacao, u"U"_s);
        EXPECT_EQ(form->DBEditDesc->text(), u"SAL GROSSO 25 KG"_s);
        EXPECT_EQ(form->codigo("CODIGO_GRUPO")->Descricao->text(), u"Sal grosso"_s);
        // The NCM beside the classification is the classification's.
        EXPECT_EQ(form->findChild<QWidget*>(u"DBTextNcm"_s)->property("text").toString(), u"25010020"_s);
        // Typed in lower case and expected in capitals, in the database and in the list's own row.
        type(form->DBEditDesc, u"sal grosso 50 kg"_s);
        click(form->B_Grava);
    });
    click(lista->B_Altera);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select nome from korva_mat.material where codigo_material = 500"_s), u"SAL GROSSO 50 KG"_s);
    EXPECT_EQ(lista->Q_Material.FieldByName(u"NOME"_s).AsString(), u"SAL GROSSO 50 KG"_s);
}

// The formats the list gives its columns as it opens reach the record form's
// edits; what is typed is stored whole.
TEST_F(MaterialDetalheListaTest, TheFormsValueEditsShowTheListsFormatsAndStoreWhatIsTyped)
{
    struct Caso {
        const char* edit;
        QString digitado, exibido;
    };
    // "12,5" is shown as "12,500" but stored as 12.5: the format only pads the display. The three
    // other values already fit their formats and come back as typed.
    const Caso casos[] = {
        {"DBEditPesoBruto", u"26,375"_s, u"26,375"_s},
        {"DBEditLote", u"12,5"_s, u"12,500"_s},
        {"DBEditDurabilidade", u"180"_s, u"180"_s},
        {"DBEditAliquota", u"17,125"_s, u"17,125"_s},
    };
    ui::ModalDriver::push([&](ui::Form&) {
        preenche(0);
        for (const Caso& c : casos) {
            auto* e = form->findChild<ui::DBCurrencyEdit*>(QString::fromLatin1(c.edit));
            ASSERT_NE(e, nullptr) << c.edit;
            digita(e, c.digitado);
            EXPECT_EQ(e->text(), c.exibido) << c.edit;
        }
        conversaoPadrao();
        click(form->B_Grava);
    });
    click(lista->B_Novo);
    EXPECT_EQ(errors, QStringList{});
    // concat_ws leaves out nulls, so a value that was not stored shortens the string and fails the
    // comparison.
    EXPECT_EQ(linha(u"select concat_ws(':', peso_bruto::float8, lote_economico::float8, durabilidade_epi::float8,"
                    " aliquota_icms_interno::float8) from korva_mat.material where codigo_material = 500"_s),
              u"26.375:12.5:180:17.125"_s);
}

TEST_F(MaterialDetalheTest, TypedWeightsAndAmountsAreStoredExactlyAndShownInTheListsFormat)
{
    // The list's query gives the weights their format as it opens.
    Campo(Q_Material, "PESO_BRUTO").DisplayFormat = Campo(Q_Material, "PESO_LIQUIDO").DisplayFormat = u"#0.000"_s;
    struct Caso {
        QWidget* controle;
        QString digitado, exibido;
    };
    ui::ModalDriver::push([this](ui::Form&) {
        preenche(0);
        auto* custo = form->findChild<ui::DBCurrencyEdit*>(u"DBEditCustoMercado"_s);
        ASSERT_NE(custo, nullptr);
        // Typed values use a decimal comma and a point for thousands: "1.234,56" has to reach the
        // database as 1234.56, and "0,155" must keep its third decimal.
        const Caso casos[] = {
            {form->DBEditPesoBruto, u"26,375"_s, u"26,375"_s},
            {form->DBEditPesoLiquido, u"0,155"_s, u"0,155"_s},
            {custo, u"1.234,56"_s, u"1.234,56"_s},
        };
        for (const Caso& c : casos) {
            digita(c.controle, c.digitado);
            EXPECT_EQ(qobject_cast<QLineEdit*>(c.controle)->text(), c.exibido) << c.controle->objectName().toStdString();
        }
        conversaoPadrao();
        click(form->B_Grava);
    });
    form->Tipo_Operacao = u"I"_s;
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws(':', peso_bruto::float8, peso_liquido::float8, custo_mercado::float8)"
                    " from korva_mat.material where codigo_material = 500"_s),
              u"26.375:0.155:1234.56"_s);
}

TEST_F(MaterialDetalheTest, BrandAndWarehouseSearchesFindMixedCaseNamesByALowerCaseWord)
{
    // 'Outra' is there as a name that must not match; without it a search that ignored the word
    // could go unnoticed.
    db.exec(u"insert into korva_mat.marca (codigo_marca, descricao) values (2, 'Paranaíba'), (3, 'Outra');"
            "insert into korva_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (30, 'Vestiário - Uniformes', 1)"_s);
    struct Caso {
        const char* campo;
        QString palavra;
        int codigo;
    };
    // The words cover a lower-case start, capitals without the accent ("PARANAIBA" finds
    // "Paranaíba") and a word from the middle of a name ("uniformes").
    const Caso casos[] = {{"CODIGO_MARCA", u"para"_s, 2}, {"CODIGO_MARCA", u"PARANAIBA"_s, 2},
                          {"CODIGO_ALMOXARIFADO", u"vest"_s, 30}, {"CODIGO_ALMOXARIFADO", u"uniformes"_s, 30}};
    ui::ModalDriver::push([&](ui::Form&) {
        preenche(0);
        for (const Caso& c : casos) {
            QStringList achados;
            // Queued before the click because the search opens modally. It types the word, picks
            // the row with the given code and fills achados with what was found.
            test::escolheNaPesquisa(u"Código"_s, c.codigo, c.palavra, &achados);
            click(form->codigo(c.campo)->Botao);
            EXPECT_EQ(achados.size(), 1) << c.palavra.toStdString() << ": " << achados.join(u',').toStdString();
            EXPECT_EQ(Campo(Q_Material, c.campo).AsInteger(), c.codigo) << c.palavra.toStdString();
        }
        dialogs.push(ui::mrNo);
        click(form->B_Sair);
    });
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
}

// A value edit shows every decimal its column keeps, past its picture's own,
// shows the value as it is stored while focused, and refuses a typed decimal
// the column cannot keep instead of dropping it (weights: four kept, three shown).
TEST_F(MaterialDetalheTest, AWeightShowsEveryDecimalItsColumnKeepsAndRefusesOneMore)
{
    const QString recusa = u"Peso Bruto: \"1,23456\" tem mais casas decimais do que o campo guarda (no máximo 4)."_s;
    const struct {
        const char16_t* digitado;
        const char16_t* exibido; // after leaving
        const char16_t* focado;  // back in the edit
        double guardado;
        // Order matters: the refused "1,23456" expects 1.2345, the value the row before it left in
        // the field. "1,23450" has five typed decimals but is accepted, since its last zero loses
        // nothing.
        bool recusado;
    } casos[] = {
        {u"1,2", u"1,200", u"1,200", 1.2, false},
        {u"1,2345", u"1,2345", u"1,2345", 1.2345, false},
        {u"1,23456", u"1,23456", u"1,23456", 1.2345, true},
        {u"1,23450", u"1,2345", u"1,2345", 1.2345, false},
    };
    ui::ModalDriver::push([&](ui::Form&) {
        preenche(0);
        Campo(Q_Material, "PESO_BRUTO").DisplayFormat = u"#0.000"_s; // as the material list shows weights
        auto* peso = form->DBEditPesoBruto;
        for (const auto& k : casos) {
            const QString digitado = QString::fromUtf16(k.digitado);
            SCOPED_TRACE(digitado.toStdString());
            errors.clear();
            digita(peso, digitado);
            EXPECT_EQ(errors, k.recusado ? QStringList{recusa} : QStringList{});
            EXPECT_DOUBLE_EQ(Campo(Q_Material, "PESO_BRUTO").AsFloat(), k.guardado);
            // The refused text stays in the edit. A value the column can keep replaces it here, so
            // the next case does not start from a refused edit.
            if (k.recusado) {
                form->PageControl1->FocusControl(peso);
                type(peso, u"1,2345"_s);
                leave(peso);
                continue;
            }
            EXPECT_EQ(peso->text(), QString::fromUtf16(k.exibido));
            // Going back into the edit must not change the text: "1,200" stays "1,200", and
            // "1,2345" is not cut to the three decimals of the format.
            form->PageControl1->FocusControl(peso);
            EXPECT_EQ(peso->text(), QString::fromUtf16(k.focado));
            leave(peso);
        }
        errors.clear();
        // No column of the form's grids is narrower than its caption ("Estoque Máximo" of the stock places).
        form->PageControl1->SetActivePage(form->TS_Estoque);
        QStringList cortados;
        for (auto* g : form->findChildren<ui::DBGrid*>())
            for (int i = 0; i < g->model()->columnCount(); ++i) {
                // Compared in the header's own font, since that is the text that would be cut.
                // Hidden columns are passed over.
                const QString titulo = g->model()->headerData(i, Qt::Horizontal).toString();
                if (!g->isColumnHidden(i) && g->columnWidth(i) < g->horizontalHeader()->fontMetrics().horizontalAdvance(titulo))
                    cortados << g->objectName() + u": "_s + titulo;
            }
        EXPECT_EQ(cortados, QStringList{});
        form->PageControl1->SetActivePage(form->TS_Geral);
        conversaoPadrao();
        click(form->B_Grava);
    });
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    // Read without a cast, so the text also shows the column's four decimals.
    EXPECT_EQ(linha(u"select peso_bruto from korva_mat.material where codigo_material = 500"_s), u"1.2345"_s);
}

// The conversion grid shows a factor with every decimal its column keeps (six,
// shown "##,##0.0000"), and the picture's zeros for a factor with fewer.
TEST_F(MaterialDetalheTest, TheConversionGridShowsEveryDecimalTheFactorKeeps)
{
    ui::ModalDriver::push([this](ui::Form&) {
        preenche(0);
        // Going to this page saves the material, which is why the record is filled first.
        form->PageControl1->SetActivePage(form->TS_Compra);
        for (const auto& [unidade, fator, padrao] : {std::tuple{u"CX"_s, u"12,345678"_s, true}, std::tuple{u"UN"_s, u"25"_s, false}}) {
            // A second handler, queued from inside the first, for the conversion dialog that
            // Adiciona opens. It may hold the loop's variables by reference because the click
            // below runs it within the same turn.
            ui::ModalDriver::push([&](ui::Form& f) {
                // The cast is unchecked and relies on Adiciona opening exactly this kind of form.
                auto& d = static_cast<TF_Material_Detalhe_Conversao_Unidade&>(f);
                type(d.UnidadeCompra->Edit, unidade);
                leave(d.UnidadeCompra->Edit);
                type(d.DBEdit2, fator);
                // Only CX is marked, so the material ends up with a single default.
                if (padrao) marca(d.DBCheckBox1);
                click(d.B_Grava);
            });
            click(form->Conversoes->Adiciona);
        }
        auto* g = form->findChild<ui::DBGrid*>(u"DBGridConversao"_s);
        ASSERT_NE(g, nullptr);
        QStringList celulas;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            celulas << g->model()->index(r, 0).data().toString() + u'=' + g->model()->index(r, 1).data().toString();
        // Sorted because the order of the grid's rows is not what is being tested.
        celulas.sort();
        // The grid shows the unit's description, so CX reads "Caixa". The factor 25 is padded to
        // four decimals, while 12,345678 keeps all six.
        EXPECT_EQ(celulas, (QStringList{u"Caixa=12,345678"_s, u"Unidade=25,0000"_s}));
        click(form->B_Grava);
    });
    form->NovoRegistro(Q_Material);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select fator_conversao from korva_mat.conversao_unidade where codigo_material = 500 and"
                    " unidade_medida_conversao = 'CX'"_s),
              u"12.345678"_s);
}
