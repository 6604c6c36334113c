// The NCM and CEST correction screens on a real database, the NCM table fed
// by a stand-in of the fiscal web service: the lists, marking, the loops and
// their failures, replication mode after each block.
#include "fiscal/ClassificacaoFiscal.h"
#include "fiscal/ClassificacaoFiscalAtualizaNcm.h"
#include "fiscal/ClassificacaoFiscalCest.h"
#include "framework/Tela.h"
#include "platform/db/Connection.h"
#include "tests/fiscal/NcmFixture.h"
#include "tests/support/StandInServer.h"

using namespace korva;
using namespace korva::fiscal;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// Materials 1001 and 1002 and product P-1001 point at classification 2, material 1003 at
// classification 20, so SetUp creates those two classifications before it runs this script.
// Product P-1001 is tied to material 1001, while 1002 and 1003 have no product; the expired list
// tells the two cases apart.
const char* const kMateriais =
    "insert into korva_mat.unidade_medida values ('UN', 'Unidade');"
    "insert into korva_mat.identificacao values (1, 'Consumo', 1);"
    "insert into korva_mat.familia (codigo_familia, nome) values (1, 'PECAS');"
    "insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'BOMBAS');"
    "insert into korva_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
    " codigo_identificacao, id_classificacao_fiscal) values (1001, 'ROTOR DE BOMBA', 'UN', 1, 1, 1, 2),"
    " (1002, 'SELO MECANICO', 'UN', 1, 1, 1, 2), (1003, 'CORREIA', 'UN', 1, 1, 1, 20);"
    "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,"
    " id_classificacao_fiscal, principal) values (1, 'P-1001', 'ROTOR DE BOMBA 4 POL', 1001, 'UN', 2, 1);";

// Builds one NCM record of the service's JSON answer. The end of validity is pasted in as raw
// JSON: pass null bare, but a date with its own quotes, as for 84139190. Nothing is escaped, so
// the arguments must not contain quotes or backslashes.
QByteArray registro(const char* ncm, const char* formatado, const char* fim)
{
    // Starting from a QByteArray makes the whole chain a byte-array concatenation; two plain C
    // strings could not be joined with +.
    return QByteArray("{\"data_ultima_atualizacao\":\"2024-07-01 08:00:00\",\"ncm\":\"") + ncm + "\",\"ncm_formatado\":\"" + formatado
           + "\",\"descricao\":\"NCM " + formatado + "\",\"inicio_vigencia\":\"2022-04-01 00:00:00\",\"fim_vigencia\":" + fim
           + ",\"codigo_situacao_pc_fisica\":\"01\",\"aliquota_pis_fisica\":\"1.65\",\"aliquota_cofins_fisica\":\"7.6\"}";
}

class NcmCorrecaoTest : public NcmFixture {
protected:
    void SetUp() override
    {
        StandInServer::useTestSettings(u"[fiscal]\npassword=segredo"_s);
        NcmFixture::SetUp();
        db.exec(u"insert into korva.config_korva default values"_s);
        db.scalar(u"update korva.config_korva set url_base_webservice_fiscal = $1"_s, {server.url()});
        // The three rows are chosen against the reply below. Number 2 has no end date while the
        // reply ends 84139190 on 2024-06-30, which makes an update; 5 differs from its record in
        // spelling alone; 20 is absent from the reply, has a future end date and is the highest
        // code, so new codes start at 20 + 2 = 22.
        classificacao(2, u"84139190"_s, {}, u"2022-04-01"_s);
        classificacao(5, u"0202.30.00"_s, {}, u"2022-04-01"_s);
        classificacao(20, u"73181500"_s, {}, {}, u"2030-12-31"_s);
        db.exec(QString::fromUtf8(kMateriais));
        // The records sit in an array within the array under "result". As the default reply it
        // answers whatever request the screen makes, unless a test replaces it before opening the
        // screen.
        server.setDefault(StandInReply::json(
            200, "{\"result\":[[" + registro("02013000", "0201.30.00", "null") + "," + registro("02023000", "0202.30.00", "null") + ","
                     + registro("84139190", "8413.91.90", "\"2024-06-30 00:00:00\"") + ","
                     + registro("02031100", "0203.11.00", "null") + "]]}"));
    }
    // Reads the whole dataset as text, one string per row with the fields joined by colons, so an
    // empty field shows as two colons in a row. DisplayText gives what the user sees, such as
    // "Marcado" instead of the stored number. The cursor is left at the end: position it again
    // before editing or relying on a current row.
    static QStringList linhas(db::Query& q, const QString& colunas)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (const QString& n : colunas.split(u','))
                c << q.FieldByName(n).DisplayText();
            r << c.join(u':');
        }
        return r;
    }
    // The screen once its activation has loaded the lists.
    static void aguarda(TF_Classificacao_Fiscal_Atualiza_NCM& n)
    {
        // The lists become active after the form is shown, so the wait has to keep the event loop
        // running; a plain check here would come too early.
        QTRY_VERIFY_WITH_TIMEOUT(n.Q_Divergente.Active() && n.Q_Expirado.Active(), 5000);
    }
    // GoogleTest builds a new fixture object for each test, so every test has its own server and
    // its request count starts from zero.
    StandInServer server;
};

// Walks both pages in one visit, because the second depends on the first: applying the update
// gives classification 2 its past end date, which puts its product and materials on the expired
// list, and the inclusion of 22 supplies the valid replacement.
TEST_F(NcmCorrecaoTest, InclusionsAndUpdatesThenAnExpiredMaterialMovesToItsReplacement)
{
    auto* lista = abre<TF_Classificacao_Fiscal>();
    // The handler is queued before the click on B_NCM, since that click does not return until the
    // modal screen closes. The handler must therefore close the screen itself, and its captured
    // references stay valid throughout.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& n = static_cast<TF_Classificacao_Fiscal_Atualiza_NCM&>(f);
        aguarda(n);
        EXPECT_EQ(n.PageControl1->ActivePage(), n.TS_Divergente);
        // The register spells 0202.30.00 only formatted: not offered. Inclusions first, at the highest code + 2.
        EXPECT_EQ(linhas(n.Q_Divergente, u"OPERACAO,NCM,ID_CLASSIFICACAO_FISCAL,CODIGO_CLASSIFICACAO"_s),
                  (QStringList{u"Incluir:02013000::22"_s, u"Incluir:02031100::23"_s, u"Atualizar:84139190:2:24"_s}));
        // Nothing marked: the warning, nothing done.
        dialogs.clear();
        // The exact one-element comparison also shows that no confirmation is asked when nothing
        // is marked.
        click(n.B_Aplicar);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Nenhum Registro Selecionado para fazer a Correção!"_s});
        click(n.B_Marcar);
        click(n.B_Inverter);
        // Marking sets all three rows and inverting clears them again, so the rows must be marked
        // once more before applying.
        EXPECT_EQ(linhas(n.Q_Divergente, u"APLICAR"_s), (QStringList{u"Desmarcado"_s, u"Desmarcado"_s, u"Desmarcado"_s}));
        click(n.B_Marcar);
        dialogs.clear();
        // The answer to the confirmation has to be queued before the click that asks for it. The
        // result message comes after that question, hence the check on the last text.
        dialogs.push(ui::mrYes);
        click(n.B_Aplicar);
        EXPECT_EQ(dialogs.texts().last(), u"Processo de atualização concluído com sucesso!"_s);
        EXPECT_EQ(n.PageControl1->ActivePage(), n.TS_Expirado);
        EXPECT_TRUE(n.Q_Divergente.IsEmpty());
        // Classification 2 has now expired: its product (with the material) and a material without product are listed.
        EXPECT_EQ(linhas(n.Q_Expirado, u"CODIGO,TIPO,CODIGO_PRODUTO,CODIGO_MATERIAL"_s),
                  (QStringList{u"1002:Material::1002"_s, u"P-1001:Produto:P-1001:1001"_s}));
        // A replacement with an end of validity, even a future one, is refused.
        n.Q_Expirado.Last();
        // The cursor is on the last row, P-1001, and DefineSugestao works on the current row.
        // Classification 20 is refused although its end, 2030-12-31, lies ahead.
        dialogs.clear();
        n.DefineSugestao(20);
        EXPECT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(Campo(n.Q_Expirado, "ID_CLASSIFICACAO_SUGERIDO").IsNull());
        // Number 22 is the classification included a moment ago from 0201.30.00, which has no end
        // of validity.
        n.DefineSugestao(22);
        EXPECT_EQ(Campo(n.Q_Expirado, "NCM_SUGERIDO").AsString(), u"0201.30.00"_s);
        // The first row is marked without a suggestion: skipped without a message.
        click(n.B_Marcar);
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(n.B_Aplicar);
        EXPECT_EQ(dialogs.texts().last(), u"Processo de atualização concluído com sucesso!"_s);
        // Replication mode must be back at 0 once the block has ended.
        EXPECT_EQ(replicacao(), 0);
        dialogs.push(ui::mrYes); // a row is still listed: leave anyway
        click(n.B_Cancela);
    });
    click(lista->B_NCM);
    // One request covers the whole visit: the lists changed after applying without the register
    // being downloaded again.
    EXPECT_EQ(server.requests().size(), 1);
    // Inclusions keep the register's formatted spelling, the code as the id, the consumer fields of the NCM table.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', id_classificacao_fiscal, codigo_classificacao, codigo_ncm, descricao,"
                    " to_char(inicio_vigencia, 'DD/MM/YYYY'), coalesce(to_char(fim_vigencia, 'DD/MM/YYYY'), '-'),"
                    " codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica), ' ; ' order by id_classificacao_fiscal)"
                    " from korva_fis.classificacao_fiscal where id_classificacao_fiscal in (2, 22, 23)"_s),
              u"2:2:84139190:CLASSIFICAÇÃO 2:01/04/2022:30/06/2024 ; 22:22:0201.30.00:NCM 0201.30.00:01/04/2022:-:01:1.6500:7.6000"
              " ; 23:23:0203.11.00:NCM 0203.11.00:01/04/2022:-:01:1.6500:7.6000"_s);
    // The product row carries its material along, so P-1001 and 1001 both move to 22. Material
    // 1002 had no suggestion and keeps 2; 1003 was never listed and keeps 20.
    EXPECT_EQ(linha(u"select concat_ws(':', (select id_classificacao_fiscal from korva_ven.produto where codigo_produto = 'P-1001'),"
                    " (select string_agg(codigo_material || '=' || id_classificacao_fiscal, ',' order by codigo_material)"
                    " from korva_mat.material))"_s),
              u"22:1001=22,1002=2,1003=20"_s);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(NcmCorrecaoTest, AFailedRequestLeavesTheStoredCopyToWorkWith)
{
    // This row stands for a copy kept from an earlier download. It is the sole NCM the screen can
    // offer here, because the refused request delivers none.
    db.exec(u"insert into korva_fis.ncm_ws (ncm, ncm_formatado, descricao) values ('03021100', '0302.11.00', 'Trutas')"_s);
    server.setDefault(StandInReply::json(403, ""));
    auto* lista = abre<TF_Classificacao_Fiscal>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& n = static_cast<TF_Classificacao_Fiscal_Atualiza_NCM&>(f);
        aguarda(n);
        // The refusal reaches the user as a single message and the lists still open; it does not
        // count among the errors checked at the end.
        EXPECT_EQ(dialogs.texts(), QStringList{u"403 : Permissão negada"_s});
        EXPECT_EQ(linhas(n.Q_Divergente, u"OPERACAO,NCM"_s), QStringList{u"Incluir:03021100"_s});
        // A row is still listed, so cancelling asks first. The answer No must leave the form
        // visible, and Yes then closes it, which the handler needs in order to return.
        dialogs.push(ui::mrNo); // stays open
        click(n.B_Cancela);
        EXPECT_TRUE(n.isVisible());
        dialogs.push(ui::mrYes);
        click(n.B_Cancela);
    });
    click(lista->B_NCM);
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(NcmCorrecaoTest, TwoSessionsIncludingOneNcmMakeOneClassification)
{
    // Both sessions run this identical call, with the same id and NCM, so the outcome depends on
    // the order of the transactions alone.
    const QString inclui = u"select pkg_classificacao_fiscal.incluir_ncm('Trutas', 0, 30, '03021100', '0302.11.00', 1,"
                           " null, null, '01', 1.65, 7.6)"_s;
    auto outra = db.connect();
    // The explicit transaction keeps the first inclusion uncommitted while the second session
    // tries the same NCM.
    outra->StartTransaction();
    outra->run(inclui, {});
    // The first session holds the NCM until it ends: the second waits (here: gives up), it does not insert.
    database().connection().SetTimeouts(300, 0);
    // The short timeout is essential: the commit that would release the second session comes later
    // in this same thread, so an unlimited wait would never end.
    EXPECT_THROW(database().connection().run(inclui, {}), platform::Error);
    outra->Commit();
    // A timeout and a refusal both arrive as platform::Error. The message is checked to prove that
    // this time the committed row was found and the NCM refused as already registered.
    try {
        database().connection().run(inclui, {});
        ADD_FAILURE() << "the second inclusion went through";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.message().contains(u"já está cadastrado"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(db.scalar(u"select count(*) from korva_fis.classificacao_fiscal where codigo_ncm = '0302.11.00'"_s).toInt(), 1);
}

TEST_F(NcmCorrecaoTest, CestCorrectionWritesTheSuggestionsAndStopsAtAFailingRow)
{
    // Together the four rows cover a wrong CEST with one allowed replacement, one with no
    // replacement, and a CEST that differs from the allowed one in its dots alone and must not be
    // listed.
    classificacao(31, u"8413.91.90"_s, u"1709900"_s);  // allowed: 2803800 only
    classificacao(32, u"02101100"_s, u"2803800"_s);    // allowed: 1709900
    classificacao(33, u"99999999"_s, u"2803800"_s);    // none allowed
    classificacao(34, u"8413.91.90"_s, u"28.038.00"_s); // consistent
    auto* lista = abre<TF_Classificacao_Fiscal>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& c = static_cast<TF_Classificacao_Fiscal_CEST&>(f);
        QTRY_VERIFY_WITH_TIMEOUT(c.Q_Cest_Divergente.Active(), 5000);
        // The rows come in ascending NCM order, 02101100, 8413.91.90, 99999999, hence 32 before
        // 31. The steps below rely on 31 being the second row.
        EXPECT_EQ(linhas(c.Q_Cest_Divergente, u"ID_CLASSIFICACAO_FISCAL,CODIGO_CEST_ATUAL,CODIGO_CEST_SUGERIDO,ATUALIZA"_s),
                  (QStringList{u"32:2803800:1709900:Desmarcado"_s, u"31:1709900:2803800:Desmarcado"_s,
                               u"33:2803800::Desmarcado"_s}));
        // Inverting two marked rows of three leaves the third marked.
        c.Q_Cest_Divergente.First();
        click(c.B_Marcar);
        c.Q_Cest_Divergente.First();
        c.Q_Cest_Divergente.Edit();
        // Clearing the first mark gives unmarked, marked, marked; the inversion must turn that
        // into marked, unmarked, unmarked. A mixed state shows that rows are inverted one by one
        // and not all set to one value.
        Campo(c.Q_Cest_Divergente, "ATUALIZA").SetAsInteger(0);
        c.Q_Cest_Divergente.Post();
        click(c.B_Inverter);
        EXPECT_EQ(linhas(c.Q_Cest_Divergente, u"ATUALIZA"_s), (QStringList{u"Marcado"_s, u"Desmarcado"_s, u"Desmarcado"_s}));
        click(c.B_Marcar);
        // The second row's suggestion cannot be stored: the loop stops there, the first row stays corrected.
        c.Q_Cest_Divergente.First();
        c.Q_Cest_Divergente.Next();
        c.Q_Cest_Divergente.Edit();
        Campo(c.Q_Cest_Divergente, "CODIGO_CEST_SUGERIDO").SetAsString(u"12345678901234567890"_s);
        c.Q_Cest_Divergente.Post();
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(c.B_Aplicar);
        EXPECT_EQ(dialogs.texts().last(), u"Erro ao efetuaar correções! Aguarde uns Minutos para Atualização dos Dados"_s);
        // The failure must not leave replication mode switched: it is back at 0 here just as after
        // a successful run.
        EXPECT_EQ(replicacao(), 0);
        // Exactly one error is expected from the oversized CEST. It is cleared so that the check
        // at the end of the test covers the second run alone.
        EXPECT_EQ(errors.size(), 1);
        errors.clear();
        // Again with every row marked: a row without a suggestion writes an empty CEST.
        click(c.B_Marcar);
        dialogs.clear();
        dialogs.push(ui::mrYes);
        click(c.B_Aplicar);
        EXPECT_EQ(dialogs.texts().last(), u"Processo Concluido! Aguarde uns Minutos para Atualização dos Dados"_s);
        EXPECT_EQ(replicacao(), 0);
        EXPECT_TRUE(c.Q_Cest_Divergente.IsEmpty());
        click(c.B_Cancela);
    });
    click(lista->B_CEST);
    // Row 31 ends with 2803800, so the oversized text typed into the list did not survive into the
    // second run. Row 33 is null, shown as a dash, and 34 keeps its dotted spelling.
    EXPECT_EQ(linha(u"select string_agg(id_classificacao_fiscal || '=' || coalesce(codigo_cest, '-'), ',' order by id_classificacao_fiscal)"
                    " from korva_fis.classificacao_fiscal where id_classificacao_fiscal between 31 and 34"_s),
              u"31=2803800,32=1709900,33=-,34=28.038.00"_s);
    EXPECT_EQ(errors, QStringList{});
}

// The work list is edited in two cells only: a click on the "Aplicar" box
// marks the row, the suggestion cell's search (F3) writes the chosen CEST.
TEST_F(NcmCorrecaoTest, CestMarksAndSuggestionsAreEditedInTheirCells)
{
    // Two CESTs allowed for the NCM: the row comes with no suggestion.
    db.exec(u"insert into korva_fis.cest values (3, '2803900', 'Outras bombas');"
            "insert into korva_fis.cest_ncm_permitido (id_cest, codigo_ncm, ncm_iniciado_por) values (3, '8413.91.90', 0)"_s);
    classificacao(31, u"8413.91.90"_s, u"1709900"_s);
    auto* lista = abre<TF_Classificacao_Fiscal>();
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& c = static_cast<TF_Classificacao_Fiscal_CEST&>(f);
        QTRY_VERIFY_WITH_TIMEOUT(c.Q_Cest_Divergente.Active(), 5000);
        // This expects one row whose suggestion is empty, not an empty list; Qt treats a null and
        // an empty string as equal here.
        EXPECT_EQ(linhas(c.Q_Cest_Divergente, u"CODIGO_CEST_SUGERIDO"_s), QStringList{QString()});
        ui::DBGrid* g = c.DBGrid1;
        const auto* m = g->model();
        EXPECT_FALSE(m->flags(m->index(0, 4)) & Qt::ItemIsEditable);
        EXPECT_TRUE(m->flags(m->index(0, 5)) & Qt::ItemIsEditable);
        EXPECT_TRUE(g->VisibleColumn(5)->SearchButton);
        // visualRect gives viewport coordinates, which is why the clicks below go to the viewport
        // and not to the grid itself.
        const QRect caixa = g->visualRect(m->index(0, 6));
        // Each click turns the tick over.
        for (const QString& esperado : {u"Marcado"_s, u"Desmarcado"_s, u"Marcado"_s}) {
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, caixa.center());
            QApplication::processEvents();
            // Browse state means the click has already posted its change, with no edit left
            // pending on the row.
            EXPECT_EQ(c.Q_Cest_Divergente.State(), db::DataSetState::Browse);
            EXPECT_EQ(linhas(c.Q_Cest_Divergente, u"ATUALIZA"_s), QStringList{esperado});
        }
        // Queued before F3 is pressed, because the search opens as a second modal form on top of
        // this one. OK is clicked with the query standing on the wanted CEST.
        ui::ModalDriver::push([](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            ASSERT_TRUE(pesquisa.Query.Locate(u"Código CEST"_s, u"2803900"_s));
            pesquisa.B_OK->Click();
        });
        // F3 acts on the current cell, so the grid needs the focus and the suggestion column must
        // be current first.
        g->setFocus(Qt::OtherFocusReason);
        g->setCurrentIndex(m->index(0, 5));
        QTest::keyClick(g, Qt::Key_F3);
        // The third click left the row marked, and choosing a CEST must change the suggestion
        // without touching that mark.
        EXPECT_EQ(linhas(c.Q_Cest_Divergente, u"CODIGO_CEST_SUGERIDO,ATUALIZA"_s), QStringList{u"2803900:Marcado"_s});
        click(c.B_Cancela);
    });
    click(lista->B_CEST);
    EXPECT_EQ(errors, QStringList{});
}

// SetUp creates its classifications without a CEST, so nothing can diverge. The handler clicks
// nothing and just waits for the form to close by itself; the flag also proves that the form was
// opened and the handler ran.
TEST_F(NcmCorrecaoTest, NoDivergentCestClosesTheScreenAtOnce)
{
    auto* lista = abre<TF_Classificacao_Fiscal>();
    bool fechou = false;
    ui::ModalDriver::push([&](ui::Form& f) { QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 5000); fechou = true; });
    click(lista->B_CEST);
    EXPECT_TRUE(fechou);
    EXPECT_EQ(dialogs.texts(), QStringList{u"Não encontrado NCM com CEST divergente!"_s});
}

} // namespace
