// The classification register through its controls: the save checks in
// order, the row stored column by column, the field rules, the FCP generator.
#include "fiscal/ClassificacaoFiscal.h"
#include "fiscal/ClassificacaoFiscalDetalheGeracaoFCP.h"
#include "framework/Listagem.h"
#include "framework/Tela.h"
#include "tests/fiscal/NcmFixture.h"

using namespace korva;
using namespace korva::fiscal;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Helpers that reach the coded fields by control name and read a stored row back as one line of
// text.
class ClassificacaoFiscalTest : public NcmFixture {
protected:
    // Looks through the IPI, legal-person and natural-person groups in that order and returns the
    // first match, or null for an unknown name. digita uses the result unchecked, so a misspelt
    // name there crashes the test.
    static framework::CampoCodificado* codigo(TF_Classificacao_Fiscal_Detalhe& d, const char* nome)
    {
        for (auto* c : {d.CamposIpi.get(), d.CamposJuridica.get(), d.CamposFisica.get()})
            if (auto* x = c->codificado(QString::fromLatin1(nome))) return x;
        return nullptr;
    }
    // Types a code the way a user does, ending by leaving the field. The looked-up descriptions,
    // zeroed rates and refusals the tests check are read after that step, so typing alone is not
    // enough.
    void digita(TF_Classificacao_Fiscal_Detalhe& d, const char* nome, const QString& valor)
    {
        auto* c = codigo(d, nome);
        d.PageControl1->FocusControl(c->Edit);
        type(c->Edit, valor);
        leave(c->Edit);
    }
    QString linhaSalva(int id)
    {
        // concat_ws drops nulls without leaving a gap, so each nullable column is turned into '-'
        // to hold its place. Without that, a missing CEST would move the tax type into the fourth
        // position and the comparison would mislead.
        return linha(u"select concat_ws('|', codigo_classificacao, descricao, codigo_ncm, coalesce(codigo_cest, '-'),"
                     " codigo_tipo_tributacao, aliquota_ipi, coalesce(codigo_situacao_ipi, '-'), coalesce(codigo_situacao_pis_cofins, '-'),"
                     " coalesce(aliquota_pis::text, '-'), coalesce(aliquota_cofins::text, '-'),"
                     " coalesce(id_natureza_receita_pis_cofins::text, '-'), coalesce(id_observacao_pis_cofins::text, '-'),"
                     " coalesce(unidade_tributavel, '-'), coalesce(to_char(inicio_vigencia, 'DD/MM/YYYY'), '-'),"
                     " coalesce(to_char(fim_vigencia, 'DD/MM/YYYY'), '-'), isencao_pis_cofins, metodo_ajuste_pis_cofins_a,"
                     " possui_excecao_regra_difal, forma_calculo_difal)"
                     " from korva_fis.classificacao_fiscal where id_classificacao_fiscal = $1"_s,
                     {id});
    }
};

TEST_F(ClassificacaoFiscalTest, TheSaveChecksRunInOrderThroughTheControlsAndTheRowIsStoredWhole)
{
    auto* lista = abre<TF_Classificacao_Fiscal>();
    // One correction to the form and the message the next save must give. The steps build on each
    // other, each mending the previous fault and exposing the next check, so their order cannot
    // change.
    struct Passo {
        const char* nome;
        std::function<void(TF_Classificacao_Fiscal_Detalhe&)> faz;
        QString mensagem; // empty: the save goes through
    };
    // Queued first because the click on B_Novo further down opens the form modally and returns
    // only when it closes.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Classificacao_Fiscal_Detalhe&>(f);
        db::Query& q = lista->Q_Classificacao_Fiscal;
        EXPECT_EQ(d.ActiveControl(), d.DBEdit_Classificacao);
        type(d.DBEdit_Classificacao, u"10"_s);
        type(d.CamposTopo->controle(u"DBMemo1"_s), u"Bombas centrífugas – peças"_s);
        const Passo passos[] = {
            {"empty NCM", [](auto&) {}, u"Por favor informe o código NCM da Classificação Fiscal!"_s},
            {"6 digits", [&](auto& x) { type(x.DBEdit_NCM, u"8413.91"_s); }, u"Código NCM inválido, é necessário informar 8 ou 2 digitos!"_s},
            {"CEST of 6 digits", [&](auto& x) {
                 // Mends the NCM, which now has 8 digits, and leaves the CEST one short: 2 + 3 + 1
                 // makes 6 of the 7 digits, as the dots do not count.
                 type(x.DBEdit_NCM, u"8413.91.90"_s);
                 type(x.DBEdit_CEST, u"28.038.0"_s);
             }, u"Código CEST inválido, é necessário informar 7 digitos!"_s},
            {"exempt situation without nature", [&](auto& x) {
                 type(x.DBEdit_CEST, u"28.038.00"_s);
                 // Situation 06 is accepted as a code, yet it cannot be saved without a nature of
                 // revenue.
                 digita(x, "DBEdit_SituacaoJ", u"06"_s);
             }, kMensagemErroNaturezaReceita},
            {"nature of another situation", [&](auto& x) {
                 // Nature 101 fits situation 06. Changing to 07 without leaving the field skips
                 // the field's own handling, so the save itself has to notice the mismatch.
                 digita(x, "DBEdit_NaturezaJ", u"101"_s);
                 // Changed and saved at once: the nature field is not left with the new situation.
                 type(codigo(x, "DBEdit_SituacaoJ")->Edit, u"07"_s);
             }, u"ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de PIS/COFINS informada. Por favor Verifique"_s},
            {"validity order", [&](auto& x) {
                 // The focus is on the nature, whose code the new situation lacks: emptied first.
                 auto* natureza = codigo(x, "DBEdit_NaturezaJ")->Edit;
                 clear(natureza);
                 leave(natureza);
                 // Situation 01 needs no nature, which takes the earlier checks out of the way and
                 // leaves the dates as the one thing wrong.
                 digita(x, "DBEdit_SituacaoJ", u"01"_s);
                 // The dates are written straight into the data set, with the start on 2 May and
                 // the end on 1 May. The last step moves the end to 2 May as well, showing that a
                 // validity of a single day is allowed.
                 Campo(q, "INICIO_VIGENCIA").SetValue(QDateTime(QDate(2024, 5, 2), QTime()));
                 Campo(q, "FIM_VIGENCIA").SetValue(QDateTime(QDate(2024, 5, 1), QTime()));
             }, u"ATENÇÃO: Data de vigência inicial maior que a data de vigência final. Por favor Verifique"_s},
            {"equal dates pass", [&](auto&) { Campo(q, "FIM_VIGENCIA").SetValue(QDateTime(QDate(2024, 5, 2), QTime())); }, {}},
        };
        for (const Passo& p : passos) {
            SCOPED_TRACE(p.nome);
            p.faz(d);
            // Cleared after the step and before the save, so a message raised while filling in a
            // field is not mistaken for one from the save.
            dialogs.clear();
            click(d.B_Grava);
            if (p.mensagem.isEmpty()) {
                EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'/').toStdString();
            } else {
                EXPECT_EQ(dialogs.texts(), QStringList{p.mensagem});
                // A refused save must keep the form open, or the following steps would have
                // nothing to work on.
                EXPECT_TRUE(d.isVisible());
            }
        }
    });
    click(lista->B_Novo);
    // The new row is taken to be the one with the highest id, so no row with a higher id may be
    // set up before it.
    const int id = db.scalar(u"select max(id_classificacao_fiscal) from korva_fis.classificacao_fiscal"_s).toInt();
    // NCM and CEST are stored with their dots as typed. The nature shows '-' because the step to
    // situation 01 emptied it.
    EXPECT_EQ(linhaSalva(id), u"10|Bombas centrífugas – peças|8413.91.90|28.038.00|1|0.00|-|01|0.0000|0.0000|-|-|-|02/05/2024|02/05/2024|0|0|0|U"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ClassificacaoFiscalTest, NcmCodesOfTwoOrEightDigitsPassAndLettersCannotBeTyped)
{
    auto* lista = abre<TF_Classificacao_Fiscal>();
    for (const QString& ncm : {u"84"_s, u"84139190"_s}) {
        // The code is captured by value, while the rest is captured by reference.
        ui::ModalDriver::push([&, ncm](ui::Form& f) {
            auto& d = static_cast<TF_Classificacao_Fiscal_Detalhe&>(f);
            // The letters around the code must be swallowed: "x84a" leaves "84". The CEST gets a
            // letter alone and stays empty, and the save still passes, so a CEST is not required.
            type(d.DBEdit_NCM, u"x"_s + ncm + u"a"_s);
            type(d.DBEdit_CEST, u"b"_s);
            EXPECT_EQ(d.DBEdit_NCM->text(), ncm);
            EXPECT_EQ(d.DBEdit_CEST->text(), QString());
            click(d.B_Grava);
        });
        click(lista->B_Novo);
    }
    EXPECT_EQ(db.scalar(u"select string_agg(codigo_ncm, ',' order by id_classificacao_fiscal) from korva_fis.classificacao_fiscal"_s)
                  .toString(),
              u"84,84139190"_s);
    EXPECT_EQ(dialogs.texts(), QStringList{});
}

TEST_F(ClassificacaoFiscalTest, SituationsSetRatesAndTheNatureRule)
{
    classificacao(1, u"84139190"_s);
    // The rates and the DIFAL flag start away from zero so that the zeroing and unticking below
    // can be seen.
    db.exec(u"update korva_fis.classificacao_fiscal set aliquota_ipi = 10, aliquota_pis = 1.65, aliquota_cofins = 7.6,"
            " possui_excecao_regra_difal = 1 where id_classificacao_fiscal = 1"_s);
    auto* lista = abre<TF_Classificacao_Fiscal>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Classificacao_Fiscal_Detalhe&>(f);
        db::Query& q = lista->Q_Classificacao_Fiscal;
        EXPECT_TRUE(d.RG_FormaCalculoDifal->isEnabled());
        // A taxed-at-zero IPI situation hides the rate and zeroes it, though "Tributado" stays.
        digita(d, "DBEdit_SituacaoIpi", u"51"_s);
        // The tax type is checked along with the rate because the situation changes one and must
        // leave the other alone.
        EXPECT_EQ(Campo(q, "CODIGO_TIPO_TRIBUTACAO").AsInteger(), 1);
        EXPECT_FALSE(d.DBEdit_AliquotaIpi->isVisible());
        EXPECT_EQ(Campo(q, "ALIQUOTA_IPI").AsFloat(), 0.0);
        EXPECT_EQ(Campo(q, "DESCRICAO_SITUACAO_IPI").AsString(), u"Tributada Alíquota Zero"_s);
        // An unknown one is refused.
        digita(d, "DBEdit_SituacaoIpi", u"77"_s);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Situação Tributária não cadastrada!"_s});
        dialogs.clear();
        // Situation 50 brings the rate field back but not the old rate: the 10 set at the start
        // was zeroed by 51, and the saved row ends with 0.00.
        digita(d, "DBEdit_SituacaoIpi", u"50"_s);
        EXPECT_TRUE(d.DBEdit_AliquotaIpi->isVisible());
        // An exempt PIS/COFINS situation zeroes and greys both rates and asks for the nature.
        digita(d, "DBEdit_SituacaoJ", u"07"_s);
        auto* pis = d.CamposJuridica->controle(u"DBEdit_PisJ"_s);
        EXPECT_FALSE(pis->isEnabled());
        EXPECT_EQ(Campo(q, "ALIQUOTA_PIS").AsFloat(), 0.0);
        EXPECT_EQ(Campo(q, "ALIQUOTA_COFINS").AsFloat(), 0.0);
        EXPECT_TRUE(codigo(d, "DBEdit_NaturezaJ")->Edit->isEnabled());
        digita(d, "DBEdit_NaturezaJ", u"999"_s);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Natureza Receita Não Tributada Não Cadastrada!"_s});
        // The user types code 201 while the row keeps the id it resolves to, which is 2.
        digita(d, "DBEdit_NaturezaJ", u"201"_s);
        EXPECT_EQ(Campo(q, "ID_NATUREZA_RECEITA_PIS_COFINS").AsInteger(), 2);
        // A basic-rate situation disables the nature and clears it.
        digita(d, "DBEdit_SituacaoJ", u"01"_s);
        EXPECT_TRUE(pis->isEnabled());
        EXPECT_FALSE(codigo(d, "DBEdit_NaturezaJ")->Edit->isEnabled());
        EXPECT_TRUE(Campo(q, "ID_NATUREZA_RECEITA_PIS_COFINS").IsNull());
        // An observation that is not registered is cleared.
        dialogs.clear();
        digita(d, "DBEdit_ObservacaoJ", u"5"_s);
        EXPECT_EQ(dialogs.texts(), QStringList{u"ATENÇÃO: Observação PIS/COFINS inválida!"_s});
        EXPECT_TRUE(Campo(q, "ID_OBSERVACAO_PIS_COFINS").IsNull());
        // A valid code after the refused one fills the description again, and its id 1 is what the
        // saved row shows.
        digita(d, "DBEdit_ObservacaoJ", u"1"_s);
        EXPECT_EQ(Campo(q, "DESC_OBSERVACAO_PIS_COFINS").AsString(), u"Observação padrão de PIS/COFINS"_s);
        // The DIFAL choice follows its check box.
        d.PageControl1->SetActivePage(d.TS_DIFAL);
        // The flag was 1 in the prepared row, which is why the choice was enabled at the start.
        // This click clears it, so the saved row has 0 there.
        marca(d.CB_ExcecaoDifal);
        EXPECT_FALSE(d.RG_FormaCalculoDifal->isEnabled());
        dialogs.clear();
        click(d.B_Grava);
        EXPECT_EQ(dialogs.texts(), QStringList{});
    });
    click(lista->B_Altera);
    EXPECT_EQ(linhaSalva(1), u"1|CLASSIFICAÇÃO 1|84139190|-|1|0.00|50|01|0.0000|0.0000|-|1|-|-|-|0|0|0|U"_s);
    EXPECT_EQ(errors, QStringList{});
}

// "&Novo" after an exempt classification: the new row's show step refreshes
// the empty PIS/COFINS situation too, so its rates can be typed.
TEST_F(ClassificacaoFiscalTest, ANewRowAfterAnExemptOneHasItsRatesFree)
{
    // Keyed away from the sequence the new row draws.
    classificacao(900, u"84139190"_s);
    // The exempt situation is written by SQL, so the form opens with the rates already greyed by
    // its show step and not by typing.
    db.exec(u"update korva_fis.classificacao_fiscal set codigo_situacao_pis_cofins = '07',"
            " id_natureza_receita_pis_cofins = 2 where id_classificacao_fiscal = 900"_s);
    auto* lista = abre<TF_Classificacao_Fiscal>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Classificacao_Fiscal_Detalhe&>(f);
        auto* pis = d.CamposJuridica->controle(u"DBEdit_PisJ"_s);
        auto* cofins = d.CamposJuridica->controle(u"DBEdit_CofinsJ"_s);
        EXPECT_FALSE(pis->isEnabled());
        EXPECT_FALSE(cofins->isEnabled());
        // This is the form's own button, not the list's. The same window goes on to a new row, so
        // the disabled state left by the exempt row would carry over if it were not refreshed.
        click(d.B_Novo);
        EXPECT_EQ(lista->Q_Classificacao_Fiscal.State(), db::DataSetState::Insert);
        EXPECT_TRUE(pis->isEnabled());
        EXPECT_TRUE(cofins->isEnabled());
        type(d.DBEdit_Classificacao, u"2"_s);
        type(d.DBEdit_NCM, u"02101100"_s);
        d.PageControl1->FocusControl(pis);
        // Typed with a decimal comma; the database gives the values back with four places, 1.6500
        // and 7.6000.
        type(pis, u"1,65"_s);
        type(cofins, u"7,6"_s);
        click(d.B_Grava);
    });
    click(lista->B_Altera);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select concat_ws(':', aliquota_pis, aliquota_cofins) from korva_fis.classificacao_fiscal"
                    " where codigo_classificacao = 2"_s),
              u"1.6500:7.6000"_s);
}

TEST_F(ClassificacaoFiscalTest, TheAllowedCestSearchListsExactAndPrefixRulesForTheNcm)
{
    classificacao(1, u"02101100"_s);
    auto* lista = abre<TF_Classificacao_Fiscal>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Classificacao_Fiscal_Detalhe&>(f);
        QStringList achados;
        // The choice is set up before the click that opens the search. The appended zero makes the
        // code 1709900, and achados collects what the search lists.
        escolhe(u"Código CEST"_s, u"170990"_s.append(u'0'), &achados);
        click(d.B_Pesquisa_CEST);
        // One entry is expected, so a rule that matches the NCM must not appear twice and the
        // rules of other NCMs must stay out.
        EXPECT_EQ(achados, QStringList{u"1709900"_s});
        EXPECT_EQ(Campo(lista->Q_Classificacao_Fiscal, "CODIGO_CEST").AsString(), u"1709900"_s);
        // Cancelling the search clears it.
        ui::ModalDriver::push([](ui::Form& p) { p.Close(); });
        click(d.B_Pesquisa_CEST);
        EXPECT_TRUE(Campo(lista->Q_Classificacao_Fiscal, "CODIGO_CEST").IsNull());
        // The answer is queued before the click that asks for it.
        dialogs.push(ui::mrNo);
        click(d.B_Sair);
    });
    click(lista->B_Altera);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(ClassificacaoFiscalTest, TheFcpGeneratorFillsTheRangeSkippingWhatHoldsTheState)
{
    // Five neighbouring codes whose NCMs end in the last digit of the code: 9 gives 02101109 and
    // 10 gives 02101100. Codes 9 and 13 lie outside the range of the second run and show that it
    // stops at both ends.
    for (int c : {9, 10, 11, 12, 13}) classificacao(c, u"0210110%1"_s.arg(c % 10));
    db.exec(u"insert into korva_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) values (11, 'SP', 1)"_s);
    auto* lista = abre<TF_Classificacao_Fiscal>();
    // Opens the generator from the list, fills it in for São Paulo at 2% and saves. Only the range
    // and the ICMS condition vary between runs.
    auto gera = [&](const QString& inicial, const QString& final_, const QString& icms) {
        ui::ModalDriver::push([&, inicial, final_, icms](ui::Form& f) {
            auto& g = static_cast<TF_ClassificacaoFiscalDetalheGeracaoFCP&>(f);
            type(g.edtCodigoInicial, inicial);
            type(g.edtCodigoFinal, final_);
            type(g.edtUF, u"sp"_s);
            // The state is typed in lower case, and its name is expected once the field is left.
            leave(g.edtUF);
            EXPECT_EQ(g.lblUF->Caption(), u"São Paulo"_s);
            type(g.edtAliquotaFCP, u"2"_s);
            type(g.edtAliquotaICMS, icms);
            dialogs.push(ui::mrYes);
            click(g.B_Grava);
            // A refused range leaves the window open, and it has to be closed here or the click
            // that opened it would not return.
            if (g.isVisible()) click(g.B_Sair);
        });
        dialogs.clear();
        click(lista->B_FCP);
    };
    // Starting at 10 and ending at 9 is refused, and the single text expected shows that the
    // confirmation was not reached.
    gera(u"10"_s, u"9"_s, u"0"_s);
    EXPECT_EQ(dialogs.texts(),
              QStringList{u"O campo \"Código Classificação Inicial\" deve menor que o campo \"Código Classificação Final\"."_s});
    // Of 10, 11 and 12 the middle one already holds SP at 1%, so two rows are added and the old
    // one is left untouched.
    gera(u"10"_s, u"12"_s, u"0"_s);
    EXPECT_EQ(dialogs.texts().last(), u"Registros incluídos com sucesso!"_s);
    EXPECT_TRUE(dialogs.texts().first().startsWith(u"Confirma a inserção da aliquota de FCP para o Estado de \"SP - São Paulo\" para"_s));
    // The classification holding the state keeps its rate; an ICMS condition of 0 stores none.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', id_classificacao_fiscal, aliquota_fcp, coalesce(aliquota_icms::text, '-')), ','"
                    " order by id_classificacao_fiscal) from korva_fis.classificacao_fiscal_fcp"_s),
              u"10:2.00:-,11:1.00:-,12:2.00:-"_s);
    // Equal ends are accepted as a range of one code. An ICMS condition other than 0 is stored,
    // here as 18.00.
    gera(u"13"_s, u"13"_s, u"18"_s);
    EXPECT_EQ(linha(u"select aliquota_icms::text from korva_fis.classificacao_fiscal_fcp where id_classificacao_fiscal = 13"_s), u"18.00"_s);
    EXPECT_EQ(errors, QStringList{});
}

// The list hides its print button: neither its pop-up menu nor Ctrl+P prints
// then. The same list with the button shown prints from both.
TEST_F(ClassificacaoFiscalTest, AHiddenPrintButtonLeavesNoPrintInTheMenuOrOnCtrlP)
{
    classificacao(9, u"02101109"_s);
    auto* lista = abre<TF_Classificacao_Fiscal>();
    // With an empty list, a count of 0 would not prove that the hidden button is what stops the
    // printing.
    ASSERT_FALSE(lista->Q_Classificacao_Fiscal.IsEmpty());
    const struct {
        bool botao;
        int previas; // from the menu item and from Ctrl+P
    } casos[] = {{false, 0}, {true, 2}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.botao ? "button shown" : "button hidden");
        lista->B_Print->setVisible(k.botao);
        EXPECT_EQ(lista->Imprime1->isVisible(), k.botao);
        int previas = 0;
        // Queues one script for the menu item and one for Ctrl+P. Each closes its preview and adds
        // to previas, so the shown button must give 2 and the hidden one 0.
        for (int i = 0; i < 2; ++i)
            ui::ModalDriver::push([&](ui::Form& f) {
                ++previas;
                click(static_cast<framework::TF_Preview&>(f).B_Sair);
            });
        lista->Imprime1->trigger();
        QApplication::setActiveWindow(lista); // back from the preview
        QTest::keyClick(lista->Grid, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(previas, k.previas);
        // With the button hidden both scripts are still waiting. They refer to this pass's
        // previas, so they must go before it ends, and they would also be counted in the next
        // pass.
        ui::ModalDriver::clear();
    }
    // Puts the button back to hidden, the state the list starts with.
    lista->B_Print->setVisible(false);
    EXPECT_EQ(errors, QStringList{});
}

} // namespace
