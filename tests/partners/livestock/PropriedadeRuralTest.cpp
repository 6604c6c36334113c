// The customer's "Propriedades Rurais" and the property form with its
// sub-record dialogs, through their controls in an agribusiness company.
#include "partners/livestock/PropriedadeRural.h"

#include "partners/customers/Entidade2Cliente.h"
#include "tests/partners/registry/PartnersFixture.h"

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Works the customer's rural property list and the property form through their real controls, then
// reads the stored rows back with SQL. SetUp lays down an agribusiness company, customer 71 and
// the look-up rows; abreCliente opens the customer form and hands a script its property page;
// noDialogo queues a script for the next modal dialog, and preenche types into one field. The
// click that opens a modal dialog returns after that dialog closes, so its script must be queued
// before the click, and scripts nest as the dialogs do. Expectations inside a script see the
// dialog still open; those after abreCliente see what was finally stored.
class PropriedadeRuralTest : public PartnersFixture {
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraCliente();
        // Codes and ids differ throughout: crop code 10 is id 1, variety M8372 is id 11,
        // collection point PC1 is id 5. A form that stored the typed code in place of the id would
        // therefore fail the read-backs. The permission update has no condition, so it opens
        // registration for all roles set up. Entity, customer and relationship share the number
        // 71, which abreCliente relies on.
        db.exec(u"insert into korva_fis.empresa (codigo_empresa, razao_social, ramo_atividade) values (1, 'Agro', 'AGRI')"
                " on conflict (codigo_empresa) do update set ramo_atividade = 'AGRI'; select pkg_korva.set_empresa(1);"
                "update korva_ven.item_setup_entidade set permissao_cadastro = 1;"
                "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj, ativa,"
                " rg_inscricao, cep, uf) values (71, 71, 'AGROPECUÁRIA SERRA AZUL LTDA', 'SERRA AZUL', 'J', '11.222.333/0001-81', 1,"
                " '1', '78005-000', 'MT');"
                "insert into korva_fin.cliente (codigo_cliente, id_entidade, razao_social, cgc, cep_cobranca) values"
                " (71, 71, 'AGROPECUÁRIA SERRA AZUL LTDA', '11.222.333/0001-81', '78005-000');"
                "insert into korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)"
                " select 71, 71, id_tipo_entidade from korva_ven.tipo_entidade where codigo_tipo_entidade = 1;"
                "insert into korva_mat.estado (uf, nome) values ('MT', 'MATO GROSSO') on conflict do nothing;"
                "insert into korva_mat.unidade_medida (codigo_unidade_medida, descricao) values ('HA', 'HECTARE'), ('SC', 'SACA')"
                " on conflict do nothing;"
                "insert into korva_agr.cultura (id_cultura, codigo_cultura, descricao) values (1, '10', 'SOJA'), (2, '20', 'MILHO');"
                "insert into korva_agr.variedade (id_variedade, codigo_variedade, descricao, id_cultura) values"
                " (11, 'M8372', 'SOJA M8372', 1), (12, 'TMG7063', 'SOJA TMG 7063', 1);"
                "insert into korva_agr.posto_coleta (id_posto_coleta, codigo_posto_coleta, nome_posto) values (5, 'PC1', 'POSTO SORRISO')"_s);
    }
    void TearDown() override
    {
        // Role 1 gets an empty registration in place of the one this test used, before the base
        // class takes down its own state.
        RegistraPapel(1, {});
        PartnersFixture::TearDown();
    }
    // The script runs inside the role form, between its opening and the click on B_Sair. It is
    // captured by value, together with the fixture pointer, because abrePapel calls the closure
    // with the form it has opened. The cast is unchecked: the customer role has to be registered
    // with this form class.
    void abreCliente(std::function<void(TF_Entidade2_Cliente&, PropriedadesCliente&)> script)
    {
        hub(71);
        abrePapel(Papel::Cliente, [this, script](ui::Form& f) {
            auto& c = static_cast<TF_Entidade2_Cliente&>(f);
            c.PageControl1->SetActivePage(c.Propriedades->tsPropriedades);
            script(c, *c.Propriedades);
            // The answer No is queued before the exit click, since a question raised on leaving
            // would block inside that click with nobody to answer it.
            dialogs.push(ui::IDNO);
            click(c.B_Sair);
        });
    }
    // Runs `script` in the next dialog of the given type.
    template <class T>
    static void noDialogo(std::function<void(T&)> script)
    {
        // The closure keeps its own copy of the script, because push returns long before the
        // dialog appears. T is not checked against the form that opens, so the queued order must
        // match the order of the clicks.
        ui::ModalDriver::push([script](ui::Form& f) {
            // Qt reports a focus widget for the active window alone, so the dialog is made active
            // before a script sets or checks focus.
            QApplication::setActiveWindow(&f);
            script(static_cast<T&>(f));
        });
    }
    // Goes through focus, typing and leaving, as a user does: the look-ups and refusals tested
    // here happen when the field is left. A missing control ends just this helper, because ASSERT
    // returns from the function it stands in; the calling script goes on with its next line.
    static void preenche(framework::LinhasCampos& campos, const char* nome, const QString& valor)
    {
        QWidget* w = campos.controle(QString::fromLatin1(nome));
        ASSERT_NE(w, nullptr) << nome;
        w->setFocus(Qt::OtherFocusReason);
        type(w, valor);
        leave(w);
    }
};

} // namespace

// Three levels are open at once: the customer form, a new property, and the crop dialog over it.
// Adding a crop needs the property's key in the database, so the test looks at the stored property
// from inside the crop dialog, before the property's own save button has been clicked.
TEST_F(PropriedadeRuralTest, TheFirstCropOfANewPropertySavesItAndCodesAreStoredAsIds)
{
    abreCliente([this](TF_Entidade2_Cliente&, PropriedadesCliente& p) {
        noDialogo<TF_PropriedadeRuralDetalhe>([this](TF_PropriedadeRuralDetalhe& f) {
            // A new property: its own key as its code, owner, the zero defaults; no lease tab.
            EXPECT_EQ(Campo(f.Q_Propriedade, "CODIGO_PROPRIEDADE_RURAL").AsFloat(),
                      Campo(f.Q_Propriedade, "ID_PROPRIEDADE_RURAL").AsFloat());
            EXPECT_EQ(Campo(f.Q_Propriedade, "TIPO_POSSE").AsString(), u"P"_s);
            EXPECT_FALSE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tsArrendatario)));
            EXPECT_TRUE(f.Geral->controle(u"edtPostoColeta"_s)->isVisible());
            preenche(*f.Cabecalho, "edtNome", u"FAZENDA SANTA RITA"_s);
            // An unknown postal code is refused and the focus goes on.
            preenche(*f.Geral, "edtCep", u"12345678"_s);
            EXPECT_EQ(errors, QStringList{u"Cep inexistente no cadastro!"_s});
            EXPECT_EQ(QApplication::focusWidget(), f.Geral->controle(u"edtInscricao"_s));
            // The refusal was expected, so it is taken out here; otherwise the later checks for an
            // empty error list would fail on it.
            errors.clear();
            // Typed without its hyphen, the postal code fills address, city and state, and is
            // stored as 78005-000.
            preenche(*f.Geral, "edtCep", u"78005000"_s);
            EXPECT_EQ(Campo(f.Q_Propriedade, "ENDERECO").AsString(), u"AVENIDA GETÚLIO VARGAS"_s);
            EXPECT_EQ(Campo(f.Q_Propriedade, "CIDADE").AsString(), u"CUIABÁ"_s);
            EXPECT_EQ(f.Geral->codificado(u"edtUF"_s)->Descricao->text(), u"MATO GROSSO"_s);
            preenche(*f.Geral, "edtPostoColeta", u"PC1"_s);
            EXPECT_EQ(f.Geral->codificado(u"edtPostoColeta"_s)->Descricao->text(), u"POSTO SORRISO"_s);
            // Option 1 puts 'A' in place of the initial 'P', as the stored row shows below. The
            // lease page appears at once, without a save.
            clickOption(f.rgTipoPosse, 1);
            EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tsArrendatario)));
            f.PageControl1->SetActivePage(f.tsCultura);
            // concat_ws leaves nulls out, so a column that stayed null would shorten the text. The
            // trailing 0:0.0000 thus proves that the fields not typed hold real zeros.
            noDialogo<TF_PropriedadeRuralCulturaDetalhe>([this](TF_PropriedadeRuralCulturaDetalhe& d) {
                // The property is stored before its first crop.
                EXPECT_EQ(linha(u"select concat_ws(':', nome, cep, tipo_posse, id_posto_coleta, plantio_direto, area_arrendada)"
                                " from korva_agr.propriedade_rural"_s),
                          u"FAZENDA SANTA RITA:78005-000:A:5:0:0.0000"_s);
                // The stored value is not the option's index: the group starts at value 1, and
                // choosing index 1 further down stores 0, which the list describes as "Safrinha".
                EXPECT_EQ(d.Campos->get<ui::DBRadioGroup>("rgSafra")->Value(), u"1"_s);
                preenche(*d.Campos, "edtCultura", u"10"_s);
                EXPECT_EQ(d.Campos->codificado(u"edtCultura"_s)->Descricao->text(), u"SOJA"_s);
                preenche(*d.Campos, "edtVariedade", u"M8372"_s);
                preenche(*d.Campos, "edtAreaPlantio", u"350"_s);
                preenche(*d.Campos, "edtUnidadePlantio", u"HA"_s);
                click(d.B_Grava);
            });
            click(f.CulturaSafra.Lista->Adiciona);
            EXPECT_EQ(errors, QStringList{});
            // The Modifica click below needs a current crop row, so the script stops here if the
            // first crop did not arrive.
            ASSERT_EQ(f.Q_CulturaSafra.RecordCount(), 1);
            // Another variety typed in the dialog is the stored one.
            noDialogo<TF_PropriedadeRuralCulturaDetalhe>([](TF_PropriedadeRuralCulturaDetalhe& d) {
                // On reopening, the stored id 11 has to be turned back into its description; the
                // variety is then replaced by TMG7063, which is id 12.
                EXPECT_EQ(d.Campos->codificado(u"edtVariedade"_s)->Descricao->text(), u"SOJA M8372"_s);
                preenche(*d.Campos, "edtVariedade", u"TMG7063"_s);
                clickOption(d.Campos->get<ui::DBRadioGroup>("rgSafra"), 1);
                click(d.B_Grava);
            });
            click(f.CulturaSafra.Lista->Modifica);
            EXPECT_EQ(Campo(f.Q_CulturaSafra, "DESC_SAFRA").AsString(), u"Safrinha"_s);
            click(f.B_Grava);
        });
        click(p.Lista->Adiciona);
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(p.Q_Propriedade.RecordCount(), 1);
        EXPECT_EQ(Campo(p.Q_Propriedade, "NOME_POSTO").AsString(), u"POSTO SORRISO"_s);
    });
    // Crop code 10 is read back as id 1 and the replaced variety as id 12. The two tables are
    // joined without a condition, which gives a single row because each holds exactly one; the
    // last term, t, shows that the crop carries the key of its property.
    EXPECT_EQ(linha(u"select concat_ws(':', c.id_cultura, c.id_variedade, c.safra_safrinha, c.area_plantio, c.unidade_plantio,"
                    " c.id_propriedade_rural = p.id_propriedade_rural) from korva_agr.propriedade_rural_cultura c,"
                    " korva_agr.propriedade_rural p"_s),
              u"1:12:0:350.0000:HA:t"_s);
}

// The state, collection point and postal-code searches open the dialog with
// an order field, on their column and "Iniciado".
TEST_F(PropriedadeRuralTest, TheLookUpsOpenOnTheirDialogColumnAndOperator)
{
    abreCliente([this](TF_Entidade2_Cliente&, PropriedadesCliente& p) {
        noDialogo<TF_PropriedadeRuralDetalhe>([this](TF_PropriedadeRuralDetalhe& f) {
            struct Caso {
                QAbstractButton* botao;
                int coluna;
            };
            const Caso casos[] = {
                {f.Geral->codificado(u"edtUF"_s)->Botao, 2},
                {f.Geral->codificado(u"edtPostoColeta"_s)->Botao, 2},
                {f.findChild<ui::SpeedButton*>(u"sbPesquisaCep"_s), 1},
            };
            for (const Caso& k : casos) {
                // findChild gives null when no button has that name, so the pointer is checked
                // before the click uses it.
                ASSERT_NE(k.botao, nullptr);
                // The click runs inside pesquisaAberta, which returns what the opened search
                // showed: its dialog name, its column and its operator.
                const PesquisaAberta vista = pesquisaAberta([&] { click(k.botao); });
                EXPECT_EQ(vista.dialogo, u"F_PesquisaGlobal5"_s) << k.botao->objectName().toStdString();
                EXPECT_EQ(vista.coluna, k.coluna) << k.botao->objectName().toStdString();
                EXPECT_EQ(vista.operador, u"Iniciado"_s) << k.botao->objectName().toStdString();
            }
            // Cancelling the insert first leaves nothing pending when the form closes; the script
            // queues no answer for a question on leaving.
            f.Q_Propriedade.Cancel();
            click(f.B_Sair);
        });
        click(p.Lista->Adiciona);
    });
    EXPECT_EQ(ui::ModalDriver::failures(), QStringList{});
}

TEST_F(PropriedadeRuralTest, AStoredPropertyStaysListedWithoutUnitsAndItsSubListsWriteEveryColumn)
{
    // State 'XX' and unit 'ZZ' are not among the rows SetUp adds, and the plot has no unit at all.
    // If the lists reached those tables through inner joins, both rows would vanish, so the record
    // counts below guard the outer joins.
    db.exec(u"insert into korva_agr.propriedade_rural (id_propriedade_rural, id_entidade, codigo_propriedade_rural, nome, uf,"
            " unidade_area, id_posto_coleta) values (900, 71, 900, 'SÍTIO SEM UNIDADE', 'XX', 'ZZ', 5);"
            "insert into korva_agr.talhao (id_talhao, nome, id_propriedade_rural, area, unidade_area) values"
            " (1, 'TALHÃO SEM UNIDADE', 900, 10, null)"_s);
    abreCliente([this](TF_Entidade2_Cliente&, PropriedadesCliente& p) {
        ASSERT_EQ(p.Q_Propriedade.RecordCount(), 1);
        EXPECT_EQ(Campo(p.Q_Propriedade, "NOME").AsString(), u"SÍTIO SEM UNIDADE"_s);
        noDialogo<TF_PropriedadeRuralDetalhe>([this](TF_PropriedadeRuralDetalhe& f) {
            // The tenure choice is locked on a stored property, whereas the new property of the
            // first test could still change it.
            EXPECT_FALSE(f.rgTipoPosse->isEnabled());
            EXPECT_EQ(f.Q_Talhao.RecordCount(), 1);
            // An unknown collection point clears the stored one, with no message.
            dialogs.clear();
            preenche(*f.Geral, "edtPostoColeta", u"NAOHA"_s);
            EXPECT_EQ(dialogs.texts(), QStringList{});
            f.PageControl1->SetActivePage(f.tsTalhao);
            noDialogo<TF_PropriedadeRuralTalhaoDetalhe>([](TF_PropriedadeRuralTalhaoDetalhe& d) {
                // Previous and current crop get different codes, 20 and 10, so that swapped
                // columns would show. They are read back as ids 2 and 1, with variety M8372 as 11.
                preenche(*d.Campos, "edtCulturaAnterior", u"20"_s);
                preenche(*d.Campos, "edtCulturaAtual", u"10"_s);
                preenche(*d.Campos, "edtVariedadeAtual", u"M8372"_s);
                click(d.B_Grava);
            });
            click(f.Talhao.Lista->Modifica);
            f.PageControl1->SetActivePage(f.tsSocios);
            noDialogo<TF_PropriedadeRuralSocioDetalhe>([](TF_PropriedadeRuralSocioDetalhe& d) {
                preenche(*d.Campos, "edtNome", u"MARIA SOUZA"_s);
                preenche(*d.Campos, "edtDocumento", u"52998224725"_s);
                // The decimal comma is part of the case: 37,5 has to reach the database as 37.50,
                // neither cut at the comma nor read as 375.
                preenche(*d.Campos, "edtPercentual", u"37,5"_s);
                click(d.B_Grava);
            });
            click(f.Socios.Lista->Adiciona);
            f.PageControl1->SetActivePage(f.tsMatriculas);
            noDialogo<TF_PropriedadeRuralDetalheMatricula>([](TF_PropriedadeRuralDetalheMatricula& d) {
                preenche(*d.Campos, "edtMatricula", u"M-4471"_s);
                preenche(*d.Campos, "edtAreaPlantada", u"80"_s);
                preenche(*d.Campos, "edtAreaTotal", u"120"_s);
                click(d.B_Grava);
            });
            click(f.Matricula.Lista->Adiciona);
            // A lease's proposed due date: the server's day plus the term.
            noDialogo<TF_PropriedadeRuralDetalheArrendatario>([](TF_PropriedadeRuralDetalheArrendatario& d) {
                // The due date is not typed. A term of 14 is counted in months, so the stored date
                // must equal the server's current date plus 14 months. The name typed in small
                // letters is stored as JOSÉ LIMA, accent included, and the cost left blank is
                // stored as 0.00.
                preenche(*d.Campos, "edtValidade", u"14"_s);
                preenche(*d.Campos, "edtArrendatario", u"josé lima"_s);
                click(d.B_Grava);
            });
            click(f.Arrendatario.Lista->Adiciona);
            EXPECT_EQ(errors, QStringList{});
            // The form is left through B_Sair rather than B_Grava, with Yes waiting for the
            // question on leaving.
            dialogs.push(ui::IDYES);
            click(f.B_Sair);
        });
        click(p.Lista->Modifica);
        EXPECT_EQ(errors, QStringList{});
        ASSERT_EQ(p.Q_Propriedade.RecordCount(), 1);
    });
    // The unknown state and unit must come through the save unchanged, while the collection point,
    // 5 before, is now null.
    EXPECT_EQ(linha(u"select concat_ws(':', nome, uf, unidade_area, id_posto_coleta is null) from korva_agr.propriedade_rural"_s),
              u"SÍTIO SEM UNIDADE:XX:ZZ:t"_s);
    EXPECT_EQ(linha(u"select concat_ws(':', id_cultura_anterior, id_cultura_atual, id_variedade_atual) from korva_agr.talhao"_s),
              u"2:1:11"_s);
    EXPECT_EQ(linha(u"select concat_ws(':', nome, documento, percentual_capital) from korva_agr.socio"_s),
              u"MARIA SOUZA:52998224725:37.50"_s);
    EXPECT_EQ(linha(u"select concat_ws(':', numero_matricula, area_plantada, area_total) from korva_agr.propriedade_rural_matricula"_s),
              u"M-4471:80.0000:120.0000"_s);
    EXPECT_EQ(linha(u"select concat_ws(':', validade_contrato, data_vencimento = current_date + interval '14 months',"
                    " nome_proprietario_arrendatario, valor_custo_contrato) from korva_agr.propriedade_rural_arrendat"_s),
              u"14:t:JOSÉ LIMA:0.00"_s);
}

TEST_F(PropriedadeRuralTest, TheTabIsHiddenOutsideAgribusiness)
{
    // The branch is changed after SetUp and before the form opens. Besides hiding the page, the
    // form must leave its property query closed.
    db.exec(u"update korva_fis.empresa set ramo_atividade = 'FRIG'"_s);
    abreCliente([](TF_Entidade2_Cliente& c, PropriedadesCliente& p) {
        EXPECT_FALSE(c.PageControl1->isTabVisible(c.PageControl1->indexOf(p.tsPropriedades)));
        EXPECT_FALSE(p.Q_Propriedade.Active());
    });
}

TEST_F(PropriedadeRuralTest, EveryPageAndDialogOfThePropertyFitsItsWindow)
{
    // Tenure 'A' keeps the lease page visible, so it can be measured with the others. One crop and
    // one lease are stored, but no plot, partner or registration; the loops below depend on that
    // split. The crop and lease inserts name no columns and so follow the tables' column order.
    db.exec(u"insert into korva_agr.propriedade_rural (id_propriedade_rural, id_entidade, codigo_propriedade_rural, nome, cep,"
            " endereco, cidade, uf, tipo_posse, area_total, unidade_area, produtividade, unidade_produtividade, id_posto_coleta)"
            " values (900, 71, 900, 'FAZENDA SANTA RITA', '78005-000', 'AVENIDA GETÚLIO VARGAS', 'CUIABÁ', 'MT', 'A', 1250.5, 'HA',"
            " 62.5, 'SC', 5);"
            "insert into korva_agr.propriedade_rural_cultura values (1, 900, 1, 11, 1, 800, 'HA', 62.5, 'SC');"
            "insert into korva_agr.propriedade_rural_arrendat values (1, 900, 36, '2028-08-31', 'R-2025/0451',"
            " 'ESPÓLIO DE ANTÔNIO FERREIRA', 540000)"_s);
    abreCliente([this](TF_Entidade2_Cliente& c, PropriedadesCliente& p) {
        shot(&c, u"cliente-propriedades"_s);
        EXPECT_EQ(p.DBGrid13->model()->index(0, 5).data().toString(), u"78005-000"_s);
        noDialogo<TF_PropriedadeRuralDetalhe>([this](TF_PropriedadeRuralDetalhe& f) {
            EXPECT_EQ(f.Geral->codificado(u"edtUF"_s)->Descricao->text(), u"MATO GROSSO"_s);
            EXPECT_EQ(f.Tecnicos->codificado(u"edtUnidadeArea"_s)->Descricao->text(), u"HECTARE"_s);
            for (ui::TabSheet* aba : {f.tsGeral, f.tsDadosTecnicos, f.tsArrendatario, f.tsMatriculas, f.tsCultura, f.tsTalhao,
                                      f.tsProfissionais, f.tsSocios}) {
                f.PageControl1->SetActivePage(aba);
                // Pending layout events must run before the height is read, or the page just shown
                // could still have its old size.
                QApplication::processEvents();
                // A page lower than its layout's minimum height would squeeze or cut its controls.
                EXPECT_GE(aba->height(), aba->layout()->minimumSize().height()) << aba->objectName().toStdString();
                shot(&f, u"propriedade-"_s + aba->objectName());
            }
            EXPECT_EQ(f.Q_Arrendatario.RecordCount(), 1);
            // Works through the common base class, so one handler serves all five sub-record
            // dialogs. It leaves with No, so that looking at a dialog stores nothing.
            auto olha = [this](TF_PropriedadeRuralRegistro& d, const char* nome) {
                mostraLinhas(d, *d.Campos);
                shot(&d, QString::fromLatin1(nome));
                dialogs.push(ui::IDNO);
                click(d.B_Sair);
            };
            // These two lists have a stored row to modify; the three in the next loop are empty
            // and open through Adiciona. The queued closure may hold olha by reference, since the
            // click does not return until the dialog has used it, but it copies the name.
            for (auto [lista, nome] : std::initializer_list<std::pair<framework::ListaDependente*, const char*>>{
                     {f.CulturaSafra.Lista, "propriedade-cultura"}, {f.Arrendatario.Lista, "propriedade-arrendatario"}}) {
                ui::ModalDriver::push([&olha, nome](ui::Form& d) { olha(static_cast<TF_PropriedadeRuralRegistro&>(d), nome); });
                click(lista->Modifica);
            }
            for (auto [lista, nome] : std::initializer_list<std::pair<framework::ListaDependente*, const char*>>{
                     {f.Talhao.Lista, "propriedade-talhao"}, {f.Socios.Lista, "propriedade-socio"},
                     {f.Matricula.Lista, "propriedade-matricula"}}) {
                ui::ModalDriver::push([&olha, nome](ui::Form& d) { olha(static_cast<TF_PropriedadeRuralRegistro&>(d), nome); });
                click(lista->Adiciona);
            }
            dialogs.push(ui::IDNO);
            click(f.B_Sair);
        });
        click(p.Lista->Modifica);
    });
    EXPECT_EQ(errors, QStringList{});
}

// The areas and productivity hold four places: what is typed into a new
// property is stored whole and shown again in the field's format.
TEST_F(PropriedadeRuralTest, TheAreasTypedIntoANewPropertyAreStoredWithTheirFourPlaces)
{
    abreCliente([this](TF_Entidade2_Cliente&, PropriedadesCliente& p) {
        noDialogo<TF_PropriedadeRuralDetalhe>([this](TF_PropriedadeRuralDetalhe& f) {
            preenche(*f.Cabecalho, "edtNome", u"FAZENDA BOA VISTA"_s);
            f.PageControl1->SetActivePage(f.tsDadosTecnicos);
            // The own and leased areas add up to the total: 1000,0125 + 234,5553 = 1234,5678. All
            // the places are needed, so rounding to two would show in the read-back.
            preenche(*f.Tecnicos, "edtAreaTotal", u"1234,5678"_s);
            preenche(*f.Tecnicos, "edtAreaPropria", u"1000,0125"_s);
            preenche(*f.Tecnicos, "edtAreaArrendada", u"234,5553"_s);
            preenche(*f.Tecnicos, "edtProdutividade", u"62,75"_s);
            // The display adds the thousands point and keeps the typed decimals, but does not pad:
            // 62,75 stays so on screen, while the column returns 62.7500.
            EXPECT_EQ(f.Tecnicos->get<ui::DBCurrencyEdit>("edtAreaTotal")->text(), u"1.234,5678"_s);
            EXPECT_EQ(f.Tecnicos->get<ui::DBCurrencyEdit>("edtProdutividade")->text(), u"62,75"_s);
            click(f.B_Grava);
        });
        click(p.Lista->Adiciona);
        EXPECT_EQ(errors, QStringList{});
    });
    EXPECT_EQ(linha(u"select concat_ws(':', area_total, area_propria, area_arrendada, produtividade)"
                    " from korva_agr.propriedade_rural"_s),
              u"1234.5678:1000.0125:234.5553:62.7500"_s);
}
