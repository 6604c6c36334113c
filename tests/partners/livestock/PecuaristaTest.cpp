// The cattle-rancher role form through its controls, opened from the partner
// hub on a real database: its row and link, the checks, Funrural, signature
// cards, documents with their result file, processes and the unshown
// document change.
#include "partners/livestock/Entidade2Pecuarista.h"

#include "partners/registry/EntidadeDetalhe.h"
#include "platform/docs/Documentos.h"
#include "tests/partners/registry/PartnersFixture.h"
#include "tests/support/Pesquisa.h"
#include "tests/support/StandInServer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace korva;
using namespace korva::partners;
using namespace korva::test;
using namespace Qt::StringLiterals;
using framework::Campo;

namespace {

// A minimal PDF with the "%PDF" header. Its size is compared with the stored byte lengths, and its
// content with the downloaded file.
const QByteArray kPdf = "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";

// Besides opening the form and reading rows back, this fixture replaces the program's document
// opener with one that records paths in abertos, so a test can check which file would have been
// shown. Files to attach are written to pasta_, which is deleted with the fixture.
class PecuaristaTest : public PartnersFixture {
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        RegistraPecuarista();
        // Partner 61 is the firm most tests use, 63 is foreign ('E') and 64 is inactive. Processes
        // 1 and 2 share one validity period, which the refusal test needs, while process 3 starts
        // in 2022 and has no end.
        db.exec(u"update korva_ven.item_setup_entidade set permissao_cadastro = 1;"
                "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, tipo_entidade, cpf_cnpj, ativa,"
                " rg_inscricao, cep, uf) values"
                " (61, 61, 'FAZENDA BOA VISTA LTDA', 'BOA VISTA', 'J', '11.222.333/0001-81', 1, '1', '78005-000', 'MT'),"
                " (62, 62, 'JOÃO PECUARISTA', 'JOÃO', 'F', '529.982.247-25', 1, '2', '78005-000', 'MT'),"
                " (63, 63, 'ESTANCIA GUARANI SA', 'GUARANI', 'E', '80009735-1', 1, '3', '78005-000', 'MT'),"
                " (64, 64, 'FAZENDA PARADA', 'PARADA', 'J', '11.444.777/0001-61', 0, '4', '78005-000', 'MT');"
                "insert into korva_fis.reinf_processo (id_reinf_processo, numero_processo, codigo_tipo_processo, inicio_validade,"
                " fim_validade, codigo_empresa) values (1, '0001234-55.2020', 2, '2020-01-01', '2020-12-31', 1),"
                " (2, '0009876-11.2021', 1, '2020-01-01', '2020-12-31', 1), (3, '0005555-22.2022', 2, '2022-01-01', null, 1)"_s);
        // The returned opener is kept for TearDown. The lambda holds this, so it must not stay
        // installed once the fixture is gone; its true result tells the caller that the file was
        // opened.
        anterior_ = platform::docs::DefineAbridor([this](const QString& c) {
            abertos << c;
            return true;
        });
    }
    void TearDown() override
    {
        platform::docs::DefineAbridor(std::move(anterior_));
        // These limits are static and the download test lowers them to 1000 ms and 4096 bytes.
        // They are set back here so that later tests do not inherit them, even when that test
        // stops at a failed assertion.
        RetornoNicePlanet::TempoLimiteMs = 20000;
        RetornoNicePlanet::TamanhoMaximo = 20 * 1024 * 1024;
        // Role 5 is the rancher's code, the same one vinculos filters on; emptying it undoes the
        // registration from SetUp.
        RegistraPapel(5, {});
        PartnersFixture::TearDown();
    }
    void abre(std::function<void(TF_Entidade2_Pecuarista&)> script)
    {
        // As the cast is unchecked, the form opened for Papel::Pecuarista has to be a
        // TF_Entidade2_Pecuarista.
        abrePapel(Papel::Pecuarista, [script](ui::Form& f) { script(static_cast<TF_Entidade2_Pecuarista&>(f)); });
    }
    QString pecuarista(qint64 id, const QString& colunas = u"tipo_pessoa, cpf_cnpj, destaca_funrural, incidencia_funrural,"
                                                         " aliquota_funrural, previdencia_contribuicao"_s)
    {
        // The window count keeps this a plain row query, so a partner without a rancher yields no
        // row and the tests expect an empty string, not "0". Two rows would show as a leading "2".
        // Null columns vanish from the text, because concat_ws skips them. The column list is
        // pasted into the SQL, while the id is bound as $1.
        return linha(u"select concat_ws(':', count(*) over (), %1) from korva_pec.pecuarista where id_entidade = $1"_s.arg(colunas),
                     {id});
    }
    QString vinculos(qint64 id)
    {
        return linha(u"select count(*) from korva_ven.relacionamento_entidade r join korva_ven.tipo_entidade t"
                     " using (id_tipo_entidade) where r.id_entidade = $1 and t.codigo_tipo_entidade = 5"_s,
                     {id});
    }
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        const QString caminho = pasta_.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The QFile closes when the function ends, which flushes the bytes before the caller hands
        // the path to a form.
        return caminho;
    }
    static QByteArray conteudo(const QString& caminho)
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        return f.readAll();
    }
    static void clicaCelula(ui::DBGrid* g, int linha, int coluna)
    {
        // Pending layout and paint events are handled first, so that visualRect gives the cell's
        // final place. The rectangle is in viewport coordinates, which is why the click goes to
        // the viewport and not to the grid.
        QApplication::processEvents();
        const QRect r = g->visualRect(g->model()->index(linha, coluna));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The rancher row of partner 61 with an id of its own (it exists before the form opens).
    void pecuaristaGravado(qint64 entidade = 61, const QString& documento = u"11.222.333/0001-81"_s)
    {
        // The rancher's id is the partner's plus 100: partner 61 gets 161, the id that later
        // inserts of documents, cards and processes refer to, and partner 64 gets 164.
        db.exec(u"insert into korva_pec.pecuarista (id_pecuarista, id_entidade, cpf_cnpj, tipo_pessoa)"
                " values (%1, %2, '%3', 'J')"_s.arg(entidade + 100).arg(entidade).arg(documento));
    }
    QStringList abertos;
    QTemporaryDir pasta_;
    platform::docs::Abridor anterior_;
};

} // namespace

// Three openings build on one another: an abandoned new row, a first save, and an edit of the
// stored row. Checking the row and link counts after both saves shows that the second one updates
// instead of inserting.
TEST_F(PecuaristaTest, SavedTwiceTheRancherHasOneRowAndOneLinkAndFunruralFollowsItsBoxes)
{
    hub(61);
    // "No" on closing a touched new row leaves nothing.
    abre([this](TF_Entidade2_Pecuarista& f) {
        clickOption(f.Dados->get<ui::DBRadioGroup>("rgTipoPessoa"), 0);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja gravar os dados?"_s});
    // An empty string means no row at all, as the helper's query returns nothing for a partner
    // without a rancher.
    EXPECT_EQ(pecuarista(61), QString());
    EXPECT_EQ(vinculos(61), u"0"_s);
    dialogs.clear();

    abre([this](TF_Entidade2_Pecuarista& f) {
        EXPECT_EQ(f.windowTitle(), u"Entidade Pecuarista"_s);
        EXPECT_FALSE(f.B_Novo->isVisible());
        EXPECT_FALSE(f.gbLotes->isVisible());
        EXPECT_EQ(f.lblDocumento->text(), u"CNPJ"_s);
        EXPECT_EQ(f.edtCpfCnpj->text(), u"11.222.333/0001-81"_s);
        // Funrural off: no incidence and no rate.
        EXPECT_FALSE(f.edtAliquota->isEnabled());
        marca(f.cbDestacaFunrural);
        // Still on revenue: the rate stays closed.
        EXPECT_FALSE(f.edtAliquota->isEnabled());
        // Option 1 stores 'F' and option 0 stores 'R'. The rate opens once the box is ticked and
        // 'F' is chosen; either condition alone is not enough.
        clickOption(f.rgIncidencia, 1);
        ASSERT_TRUE(f.edtAliquota->isEnabled());
        // The rate is typed with a decimal comma; "2,3" is stored as 2.30 and shown as "2,30" on
        // reopening.
        type(f.edtAliquota, u"2,3"_s);
        leave(f.edtAliquota);
        EXPECT_TRUE(f.B_Grava->isEnabled());
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(errors, QStringList{});
    // Read as one row, type J, its CNPJ, Funrural on, incidence F, rate 2.30 and
    // previdencia_contribuicao 1, a value the script never touches.
    EXPECT_EQ(pecuarista(61), u"1:J:11.222.333/0001-81:1:F:2.30:1"_s);
    EXPECT_EQ(vinculos(61), u"1"_s);

    abre([this](TF_Entidade2_Pecuarista& f) {
        EXPECT_FALSE(f.B_Grava->isEnabled());
        EXPECT_TRUE(f.edtAliquota->isEnabled());
        EXPECT_EQ(f.edtAliquota->text(), u"2,30"_s);
        // Back to revenue: rate 0, and unticking keeps it so.
        clickOption(f.rgIncidencia, 0);
        EXPECT_FALSE(f.edtAliquota->isEnabled());
        EXPECT_EQ(Campo(f.Q_Pecuarista, "ALIQUOTA_FUNRURAL").AsFloat(), 0.0);
        // Incidence and rate are set away from their defaults again, so that the untick below has
        // something to reset. Otherwise 'R' and 0 would already be there and the checks would
        // prove nothing.
        clickOption(f.rgIncidencia, 1);
        type(f.edtAliquota, u"1,5"_s);
        leave(f.edtAliquota);
        marca(f.cbDestacaFunrural);
        EXPECT_EQ(Campo(f.Q_Pecuarista, "INCIDENCIA_FUNRURAL").AsString(), u"R"_s);
        EXPECT_EQ(Campo(f.Q_Pecuarista, "ALIQUOTA_FUNRURAL").AsFloat(), 0.0);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(pecuarista(61), u"1:J:11.222.333/0001-81:0:R:0.00:1"_s);
    EXPECT_EQ(vinculos(61), u"1"_s);
}

// A rancher not stored yet shows no rate, as every value field of a missing row; the stored row takes
// the rate 0 and shows it so.
TEST_F(PecuaristaTest, ANewRancherShowsNoRateUntilItsRowIsStored)
{
    hub(61);
    abre([this](TF_Entidade2_Pecuarista& f) {
        EXPECT_EQ(f.edtAliquota->text(), QString());
        marca(f.cbDestacaFunrural);
        EXPECT_EQ(f.edtAliquota->text(), QString());
        // Nothing but the box was touched, so the save has to supply incidence R and rate 0.00 by
        // itself.
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(pecuarista(61), u"1:J:11.222.333/0001-81:1:R:0.00:1"_s);
    abre([this](TF_Entidade2_Pecuarista& f) {
        EXPECT_EQ(f.edtAliquota->text(), u"0,00"_s);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
}

TEST_F(PecuaristaTest, LotsAndTheCounterInvoiceCnpjAreCheckedInOrderBeforeTheRowIsSaved)
{
    // Both settings are written before the hub opens: one makes the lot box visible, the other
    // turns the CNPJ check on.
    config(u"lotes_abate_manual_reservados"_s, 1);
    config(u"validar_cnpj_cpf"_s, 1);
    hub(61);
    struct Caso {
        QString inicial, final_, cnpj;
        bool usaCnpj;
        QString mensagem;
    };
    // The rows show the order of the checks. With 10 and 0 the final lot is both zero and below
    // the initial one, and the zero message wins; 10 and 9 reach the comparison; 10 and 10 pass,
    // so a range of one lot is allowed. 11222333000182 differs from partner 61's number in its
    // last check digit alone.
    const std::vector<Caso> casos = {
        {u"0"_s, u"10"_s, {}, false, u"Atenção! O campo Lote Inicial deve conter valor maior que Zero. "_s},
        {u"10"_s, u"0"_s, {}, false, u"Atenção! O campo Lote Final deve conter valor maior que Zero. "_s},
        {u"10"_s, u"9"_s, {}, false, u"Atenção! O campo Lote Final não pode ser menor que o Lote Inicial."_s},
        {u"10"_s, u"10"_s, u"11222333000182"_s, true, u"CNPJ Inválido!"_s},
        {u"10"_s, u"10"_s, u"99999999999999"_s, true, u"CNPJ Inválido!"_s},
        // Not used on the counter-invoice: not checked.
        {u"10"_s, u"10"_s, u"99999999999999"_s, false, {}},
    };
    for (const Caso& c : casos) {
        dialogs.clear();
        abre([&](TF_Entidade2_Pecuarista& f) {
            EXPECT_TRUE(f.gbLotes->isVisible());
            type(f.Lotes->controle(u"edtLoteInicial"_s), c.inicial);
            type(f.Lotes->controle(u"edtLoteFinal"_s), c.final_);
            // Leaving the field finishes the typed value before the save reads it, as focus would
            // otherwise still be in the edit.
            leave(f.Lotes->controle(u"edtLoteFinal"_s));
            if (!c.cnpj.isEmpty()) {
                type(f.edtCnpj, c.cnpj);
                leave(f.edtCnpj);
            }
            if (c.usaCnpj) marca(f.Cnpj->controle(u"cbPossuiCnpj"_s));
            click(f.B_Grava);
            if (c.mensagem.isEmpty()) {
                EXPECT_EQ(f.ModalResult(), ui::mrOk);
                // An accepted save has already closed the form, so there is no "Sair" left to
                // click.
                return;
            }
            EXPECT_NE(f.ModalResult(), ui::mrOk) << c.mensagem.toStdString();
            // A refused save keeps the form open with its changes. Answering No drops them, so the
            // next case again starts without a stored row.
            dialogs.push(ui::IDNO);
            click(f.B_Sair);
        });
        // Exactly one check message is expected, followed by the question from closing; a second
        // check message would make the lists differ.
        const QStringList esperado = c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem, u"Deseja gravar os dados?"_s};
        EXPECT_EQ(dialogs.texts(), esperado) << c.inicial.toStdString() << "/" << c.final_.toStdString();
    }
    EXPECT_EQ(errors, QStringList{});
    // The unused CNPJ is stored although it would fail the check, and it is formatted on the way:
    // 99999999999999 becomes 99.999.999/9999-99, with possui_cnpj 0.
    EXPECT_EQ(pecuarista(61, u"nr_lote_inicial, nr_lote_final, cnpj, possui_cnpj"_s), u"1:10:10:99.999.999/9999-99:0"_s);
}

TEST_F(PecuaristaTest, AForeignFirmsRucEndsInItsPublishedCheckDigit)
{
    // Country, validation flag and document name are set before the hub opens, so that the form
    // treats the foreign number as a RUC.
    db.exec(u"update korva.config_korva set codigo_pais_empresa = 5860, valida_ruc_registro_exterior = 1,"
            " nomenclatura_registro_exterior = 'RUC'"_s);
    hub(63);
    struct Caso {
        QString documento;
        int tipoPessoa; // option of "Tipo Pessoa"
        bool aceito;
    };
    // Published RUCs: 80009735-1, 80000519-8, 80000297-0.
    const std::vector<Caso> casos = {
        {u"80009735-2"_s, 3, false}, {u"80000519-9"_s, 0, false}, {u"-1"_s, 3, false},
        {u"80009735-2"_s, 2, true},  {u"80000297-0"_s, 3, true},  {u"80000519-8"_s, 1, true},
    };
    for (const Caso& c : casos) {
        dialogs.clear();
        errors.clear();
        abre([&](TF_Entidade2_Pecuarista& f) {
            EXPECT_EQ(f.lblDocumento->text(), u"NºDocumento"_s);
            type(f.edtCpfCnpj, c.documento);
            leave(f.edtCpfCnpj);
            clickOption(f.Dados->get<ui::DBRadioGroup>("rgTipoPessoa"), c.tipoPessoa);
            click(f.B_Grava);
            EXPECT_EQ(f.ModalResult() == ui::mrOk, c.aceito) << c.documento.toStdString();
            if (c.aceito) return;
            dialogs.push(ui::IDNO);
            click(f.B_Sair);
        });
        // This refusal arrives in errors, not in dialogs, unlike the lot and CNPJ messages of the
        // test above.
        EXPECT_EQ(errors, c.aceito ? QStringList{} : QStringList{u"Dígito Verificador do RUC inválido! "_s})
            << c.documento.toStdString();
    }
    // One row is left after three accepted saves, holding the values of the last case; option 1 is
    // stored as 'C'.
    EXPECT_EQ(pecuarista(63, u"cpf_cnpj, tipo_pessoa"_s), u"1:80000519-8:C"_s);
}

TEST_F(PecuaristaTest, ASecondCardClosesTheFirstAndAFailedCardUndoesOnlyItself)
{
    hub(61);
    const QString primeiro = arquivo(u"cartao 2025.pdf"_s, kPdf);
    const QString segundo = arquivo(u"cartao 2026.txt"_s, "assinatura\n");
    const QString falho = arquivo(u"falha.pdf"_s, kPdf);
    // The trigger refuses a card by its file name, so the failure comes from the database in the
    // middle of the insert, while the other two files go through untouched.
    db.exec(u"create function pg_temp.recusa() returns trigger language plpgsql as $$ begin"
            " if new.cartao_assinatura_nome = 'falha.pdf' then raise exception 'cartão recusado'; end if; return new; end $$;"
            "create trigger recusa before insert on korva_pec.pecuarista_assinatura for each row execute function pg_temp.recusa()"_s);
    abre([&](TF_Entidade2_Pecuarista& f) {
        // The card page is brought to the front first, because its buttons are hidden while
        // another page is active.
        f.PageControl1->SetActivePage(f.tsCartao);
        click(f.btnVisualizaCartao);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Cartão de Assinatura não anexado! Verifique."_s});
        // Cancelling the file dialog does nothing.
        dialogs.push(ui::IDCANCEL);
        click(f.btnIncluiCartao);
        EXPECT_TRUE(f.Q_CartaoAssinatura.IsEmpty());
        // The file dialog is answered in advance with OK and the path to pick, just as the message
        // boxes are answered with a button.
        dialogs.push(ui::IDOK, primeiro);
        click(f.btnIncluiCartao);
        // Committed with the rancher row it refers to: another session sees both.
        EXPECT_EQ(linha(u"select concat_ws(':', count(*), max(cartao_assinatura_nome), bool_and(data_vigencia is null),"
                        " max(length(cartao_assinatura_arquivo))) from korva_pec.pecuarista_assinatura a"
                        " join korva_pec.pecuarista p using (id_pecuarista) where p.id_entidade = 61"_s),
                  u"1:cartao 2025.pdf:t:%1"_s.arg(kPdf.size()));
        dialogs.push(ui::IDOK, falho);
        click(f.btnIncluiCartao);
        // The size is asserted because errors[0] is read next. A failed ASSERT returns from this
        // lambda alone, not from the test function around it.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(u"Problemas ao Incluir o Cartão de Assinatura \r"_s)) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(u"cartão recusado"_s)) << errors[0].toStdString();
        errors.clear();
        // The count is still 1: the refused card is gone and the card committed before it is kept.
        EXPECT_EQ(f.Q_CartaoAssinatura.RecordCount(), 1);
        dialogs.push(ui::IDOK, segundo);
        click(f.btnIncluiCartao);
        EXPECT_EQ(f.Q_CartaoAssinatura.RecordCount(), 2);
        abertos.clear();
        click(f.btnVisualizaCartao);
        ASSERT_EQ(abertos.size(), 1);
        // The text of the second card proves that viewing opens the newest one; the first card
        // would have given the PDF bytes.
        EXPECT_EQ(conteudo(abertos[0]), QByteArray("assinatura\n"));
        // The hub's work goes on after the failure: the row saves and links.
        click(f.B_Grava);
        EXPECT_EQ(f.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(errors, QStringList{});
    // The first card's validity ends the day the second came.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', a.cartao_assinatura_nome, a.data_vigencia::date = b.data_inclusao::date,"
                    " a.usuario = upper(pg_temp.login()) or a.usuario = pg_temp.login()), ',' order by a.id_pecuarista_assinatura)"
                    " from korva_pec.pecuarista_assinatura a, korva_pec.pecuarista_assinatura b"
                    " where b.cartao_assinatura_nome = 'cartao 2026.txt'"_s),
              u"cartao 2025.pdf:t:t,cartao 2026.txt:t"_s);
    // The link is counted after the hub itself has saved, and must still be single.
    hub_->B_Grava->Click();
    EXPECT_EQ(vinculos(61), u"1"_s);
}

TEST_F(PecuaristaTest, DocumentsFollowTheirTypeRulesAndAnIntegratedOneIsOnlyHidden)
{
    pecuaristaGravado();
    hub(61);
    const QString pdf = arquivo(u"certidao.pdf"_s, kPdf);
    abre([&](TF_Entidade2_Pecuarista& f) {
        f.PageControl1->SetActivePage(f.tsDocumentos);
        struct Caso {
            int tipo; // option of "Tipo" (code - 1)
            QString validade, emissao;
            int resultado; // option of "Resultado", -1 none
            QString mensagem;
        };
        // Types are option plus one. Types 2 and 4 need a validity date, type 1 needs an issue
        // date and then a result, and type 3 needs neither. The second certificate of 10/03 is
        // refused because the first was stored in the case before it, so the order of these rows
        // matters.
        const std::vector<Caso> casos = {
            {1, {}, {}, -1, u"Informe a Data de Validade! "_s},
            {3, {}, {}, -1, u"Informe a Data de Validade! "_s},
            {0, {}, {}, 0, u"Informe a Data de Emissão Certidão! "_s},
            {0, {}, u"10/03/2026"_s, -1, u"Informe o Resultado! "_s},
            {0, {}, u"10/03/2026"_s, 0, {}},
            {0, {}, u"10/03/2026"_s, 1, u"Não é possível inserir este documento, pois já existe outro documento com a mesma data de"
                                        " emissão certidão! "_s},
            {0, {}, u"11/03/2026"_s, 1, {}},
            {1, u"31/12/2027"_s, {}, -1, {}},
            {2, {}, {}, -1, {}},
        };
        for (const Caso& c : casos) {
            dialogs.clear();
            // The script is queued before the click that opens the dialog, since that click does
            // not return until the dialog closes. It captures c by reference and therefore has to
            // run within the same pass of the loop.
            ui::ModalDriver::push([&](ui::Form& d) {
                auto& doc = static_cast<TF_EntidadePecuaristaDocumentos&>(d);
                // Without an active window QApplication::focusWidget would return null, and the
                // leave call further down needs the field typed last.
                QApplication::setActiveWindow(&d);
                type(doc.Campos->controle(u"edtDescricao"_s), u"documento %1"_s.arg(c.tipo + 1));
                escolheItem(doc.Campos->get<QComboBox>("cbTipo"), c.tipo);
                if (!c.validade.isEmpty()) type(doc.Campos->controle(u"edtDataValidade"_s), c.validade);
                if (c.resultado >= 0) escolheItem(doc.Campos->get<QComboBox>("cbResultado"), c.resultado);
                if (!c.emissao.isEmpty()) type(doc.Campos->controle(u"edtDataEmissao"_s), c.emissao);
                leave(QApplication::focusWidget());
                // The PDF is attached to the accepted certificate of 10/03 alone; the final query
                // relies on the other documents having no file.
                if (c.tipo == 0 && c.mensagem.isEmpty() && c.emissao == u"10/03/2026"_s) {
                    dialogs.push(ui::IDOK, pdf);
                    click(doc.btnArquivo);
                }
                click(doc.B_Grava);
                if (c.mensagem.isEmpty()) return;
                // A refusal must leave the dialog open so that the input can be corrected; the
                // script then abandons it with No.
                EXPECT_TRUE(doc.isVisible());
                dialogs.push(ui::IDNO);
                click(doc.B_Sair);
            });
            click(f.btnIncluiDocumento);
            // value(0) gives an empty string when no message appeared, which matches the empty
            // mensagem of an accepted case. In a refused case the question from closing comes
            // second and is not compared.
            EXPECT_EQ(dialogs.texts().value(0), c.mensagem) << c.tipo << c.emissao.toStdString();
        }
        EXPECT_EQ(errors, QStringList{});
        // Four of the nine cases were accepted: the certificates of 10/03 and 11/03, one document
        // of type 2 and one of type 3.
        EXPECT_EQ(f.Q_Documentos.RecordCount(), 4);
        // Integrated with NicePlanet: not changed, and deleting only hides it.
        sessionExec(u"update korva_pec.pecuarista_documentos set id_integracao = 77 where tipo = 2"_s);
        // The dataset is reloaded to pick up the integration id, and Locate then makes that
        // document current for the buttons.
        f.AbreDocumentos();
        ASSERT_TRUE(f.Q_Documentos.Locate(u"TIPO"_s, 2));
        dialogs.clear();
        click(f.btnAlteraDocumento);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Já foi integrado a NicePlanet"_s});
        dialogs.push(ui::IDYES);
        click(f.btnExcluiDocumento);
        ASSERT_TRUE(f.Q_Documentos.Locate(u"TIPO"_s, 3));
        dialogs.push(ui::IDYES);
        click(f.btnExcluiDocumento);
        // Both deletions take a row off the list, one by hiding it and one by removing it; the
        // final query tells the two apart.
        EXPECT_EQ(f.Q_Documentos.RecordCount(), 2);
        // The hub commits them with the partner.
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    // Committed by the hub once the rancher form closed.
    EXPECT_EQ(linha(u"select string_agg(concat_ws(':', tipo, excluido, to_char(data_emissao_certidao, 'DD/MM'), nome_arquivo,"
                    " length(arquivo)), ',' order by id_pecuarista_documentos) from korva_pec.pecuarista_documentos"_s),
              u"1:0:10/03:certidao.pdf:%1,1:0:11/03,2:1"_s.arg(kPdf.size()));
}

TEST_F(PecuaristaTest, TheResultLinkOpensOnlyAPdfAnsweredOverHttpsWithinTimeAndSize)
{
    StandInServer::useTestSettings();
    StandInServer servidor(StandInTls::Trusted);
    pecuaristaGravado();
    db.exec(u"insert into korva_pec.pecuarista_documentos (id_pecuarista_documentos, id_pecuarista, descricao, tipo,"
            " nome_arquivo, url_retorno_niceplanet, id_integracao) values (1, 161, 'certidão', 3, 'resultado.pdf', '', 9)"_s);
    // The limits are lowered to fit the cases: a reply delayed by 3000 ms exceeds 1000 ms, and the
    // PDF padded with 5000 bytes exceeds 4096.
    RetornoNicePlanet::TempoLimiteMs = 1000;
    RetornoNicePlanet::TamanhoMaximo = 4096;
    auto resposta = [](int status, const QByteArray& corpo, const QByteArray& tipo, int espera = 0) {
        StandInReply r = StandInReply::json(status, corpo);
        // The helper starts from a JSON reply, so its headers are replaced to announce the content
        // type under test.
        r.headers = {{"Content-Type", tipo}};
        r.delayMs = espera;
        return r;
    };
    struct Caso {
        const char* nome;
        QString endereco;
        std::optional<StandInReply> reply;
        bool aberto;
    };
    const QString https = servidor.url() + u"/retorno/123.pdf"_s;
    // In the mislabelled case the header says PDF but the body is HTML, so the content has to be
    // judged, not the declared type alone. The last two rows queue no reply, because neither
    // should get as far as an answer.
    const std::vector<Caso> casos = {
        {"pdf 200", https, resposta(200, kPdf, "application/pdf"), true},
        {"404", https, resposta(404, "não há", "text/plain"), false},
        {"html 200", https, resposta(200, "<html>login</html>", "text/html"), false},
        {"pdf mislabelled", https, resposta(200, "<html>login</html>", "application/pdf"), false},
        {"too large", https, resposta(200, kPdf + QByteArray(5000, 'x'), "application/pdf"), false},
        {"time-out", https, resposta(200, kPdf, "application/pdf", 3000), false},
        {"http", u"http://127.0.0.1:%1/retorno.pdf"_s.arg(servidor.port()), std::nullopt, false},
        {"refused", StandInServer::refusedUrl().replace(u"http:"_s, u"https:"_s), std::nullopt, false},
    };
    hub(61);
    abre([&](TF_Entidade2_Pecuarista& f) {
        f.PageControl1->SetActivePage(f.tsDocumentos);
        for (const Caso& c : casos) {
            // The table holds one document, so the update needs no condition. AbreDocumentos then
            // reloads the grid with the new address.
            db.scalar(u"update korva_pec.pecuarista_documentos set url_retorno_niceplanet = $1"_s, {c.endereco});
            f.AbreDocumentos();
            // Replies and requests left from the previous case are dropped, so that this case
            // cannot use or count them.
            servidor.clear();
            if (c.reply) servidor.push(*c.reply);
            abertos.clear();
            errors.clear();
            // Row 0, column 6 is the cell holding the result link; clicking it starts the
            // download.
            clicaCelula(f.grdDocumentos, 0, 6);
            if (c.aberto) {
                ASSERT_EQ(abertos.size(), 1) << c.nome;
                EXPECT_EQ(conteudo(abertos[0]), kPdf);
                EXPECT_TRUE(abertos[0].endsWith(u".pdf"_s));
                EXPECT_EQ(errors, QStringList{}) << c.nome;
            } else {
                EXPECT_TRUE(abertos.isEmpty()) << c.nome;
                // The user gets the same message whatever the cause, so c.nome is what identifies
                // a failing case.
                EXPECT_EQ(errors, QStringList{u"Falha ao baixar o arquivo de retorno."_s}) << c.nome;
            }
            // The http address points at the running server's own port, and still its request list
            // has to stay empty.
            if (QByteArray(c.nome) == "http") { EXPECT_TRUE(servidor.requests().isEmpty()); }
        }
        errors.clear();
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
}

TEST_F(PecuaristaTest, AProcessWithTheValidityOfAnotherIsRefusedAndLinksAreRemoved)
{
    pecuaristaGravado();
    hub(61);
    abre([this](TF_Entidade2_Pecuarista& f) {
        f.PageControl1->SetActivePage(f.tsProcessos);
        // The search opens on the process number with "Contendo".
        const PesquisaAberta vista = pesquisaAberta([&] { click(f.btnIncluiProcesso); });
        EXPECT_EQ(vista.dialogo, u"F_PesquisaGlobal5"_s);
        EXPECT_EQ(vista.coluna, 2);
        EXPECT_EQ(vista.operador, u"Contendo"_s);
        // The choice for the search is set up before the click that opens it, as with the other
        // modal dialogs.
        escolheOperador(u"Chave Processo"_s, 1);
        click(f.btnIncluiProcesso);
        // Linking a process counts as a change of the rancher, so saving becomes possible.
        EXPECT_TRUE(f.B_Grava->isEnabled());
        // Process 2 has the validity of process 1.
        escolheOperador(u"Chave Processo"_s, 2);
        click(f.btnIncluiProcesso);
        EXPECT_EQ(dialogs.texts(), QStringList{u"Operação Não Permitida. Já Existe Um Processo com a mesma Validade!"_s});
        QStringList oferecidos;
        ui::ModalDriver::push([&oferecidos](ui::Form& p) {
            // A cast to a reference throws if another form has opened, so the script cannot go on
            // with the wrong dialog.
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobalBase&>(p);
            for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next())
                oferecidos << pesquisa.Query.FieldByName(u"Chave Processo"_s).AsString();
            // The loop has left the query at its end, so the wanted row is located again before OK
            // takes the current one.
            ASSERT_TRUE(pesquisa.Query.Locate(u"Chave Processo"_s, 3));
            pesquisa.B_OK->Click();
        });
        click(f.btnIncluiProcesso);
        // The linked process is not offered again.
        EXPECT_EQ(oferecidos, (QStringList{u"2"_s, u"3"_s}));
        // Processes 1 and 3 are linked now, with 3 current after its insertion. Process 1 has to
        // be located before the delete button can act on it.
        EXPECT_EQ(f.Q_Processos.RecordCount(), 2);
        EXPECT_EQ(Campo(f.Q_Processos, "DESC_TIPO_PROCESSO").AsString(), u"Judicial"_s);
        ASSERT_TRUE(f.Q_Processos.Locate(u"ID_REINF_PROCESSO"_s, 1));
        dialogs.push(ui::IDYES);
        click(f.btnExcluiProcesso);
        click(f.B_Grava);
    });
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(linha(u"select string_agg(id_reinf_processo::text, ',') from korva_pec.pecuarista_processo_judicial"_s), u"3"_s);
}

TEST_F(PecuaristaTest, TheRanchersDocumentFollowsThePartnersUnshownOnlyWhenItHeldTheOldNumber)
{
    pecuaristaGravado(61, u"11.222.333/0001-81"_s);
    // The partner already carries its rancher link, so the count of 1 after the hub's save shows
    // that no second link was added.
    db.exec(u"insert into korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)"
            " select 900, 61, id_tipo_entidade from korva_ven.tipo_entidade where codigo_tipo_entidade = 5;"
            "update korva_ven.entidade set endereco = 'AVENIDA GETÚLIO VARGAS', numero = '1200', bairro = 'CENTRO',"
            " cidade = 'CUIABÁ', e_mail = 'gado@boavista.com.br', id_pais = 1 where id_entidade = 61"_s);
    hub(61);
    // The number is changed on the hub and the rancher form is not opened in this test, so the
    // hub's save has to carry the change over.
    digita("edtCpfCnpj", u"27451963000168"_s);
    click(hub_->B_Grava);
    EXPECT_EQ(errors, QStringList{});
    EXPECT_EQ(dialogs.texts(), QStringList{});
    EXPECT_EQ(entidade(61, u"cpf_cnpj"_s), u"27.451.963/0001-68"_s);
    EXPECT_EQ(pecuarista(61, u"cpf_cnpj"_s), u"1:27.451.963/0001-68"_s);
    EXPECT_EQ(vinculos(61), u"1"_s);
    // A rancher with a document of its own keeps it.
    db.exec(u"update korva_pec.pecuarista set cpf_cnpj = '55.666.777/0001-00'"_s);
    // The first hub is freed before another is opened, so that the second one loads the partner as
    // now stored.
    hub_->Free();
    hub(61);
    digita("edtCpfCnpj", u"11222333000181"_s);
    click(hub_->B_Grava);
    EXPECT_EQ(errors, QStringList{});
    // The partner's old number was 27.451.963/0001-68 and the rancher held 55.666.777/0001-00. As
    // the two differ, the change back to the first CNPJ leaves the rancher alone.
    EXPECT_EQ(pecuarista(61, u"cpf_cnpj"_s), u"1:55.666.777/0001-00"_s);
}

TEST_F(PecuaristaTest, AnInactivePartnerShowsTheRancherWithNothingButLeaving)
{
    pecuaristaGravado(64, u"11.444.777/0001-61"_s);
    db.exec(u"insert into korva_ven.relacionamento_entidade (id_relacionamento_entidade, id_entidade, id_tipo_entidade)"
            " select 901, 64, id_tipo_entidade from korva_ven.tipo_entidade where codigo_tipo_entidade = 5"_s);
    hub(64);
    // The flag proves that the script ran. If the form did not open, the checks inside it would be
    // skipped and the test would pass without testing anything.
    bool aberto = false;
    abre([&aberto](TF_Entidade2_Pecuarista& p) {
        aberto = true;
        EXPECT_TRUE(p.edtCpfCnpj->isReadOnly());
        EXPECT_FALSE(p.btnIncluiCartao->isEnabled());
        EXPECT_FALSE(p.btnIncluiDocumento->isEnabled());
        EXPECT_FALSE(p.B_Grava->isEnabled());
        EXPECT_TRUE(p.B_Sair->isEnabled());
        click(p.B_Sair);
    });
    EXPECT_TRUE(aberto);
    // Leaving asks nothing, as nothing could be changed.
    EXPECT_EQ(dialogs.texts(), QStringList{});
}

TEST_F(PecuaristaTest, EveryPageOfTheRancherAndItsDocumentDialogFitsItsWindowWithValuesFormatted)
{
    // The lot box is hidden without this setting; with it the data page is measured with that box
    // included.
    config(u"lotes_abate_manual_reservados"_s, 1);
    pecuaristaGravado();
    db.exec(u"update korva_pec.pecuarista set destaca_funrural = 1, incidencia_funrural = 'F', aliquota_funrural = 1.5,"
            " nr_lote_inicial = 150, nr_lote_final = 199;"
            "insert into korva_pec.pecuarista_assinatura (id_pecuarista_assinatura, id_pecuarista, usuario, data_inclusao,"
            " cartao_assinatura_nome) values (1, 161, 'COMPRADOR', '2026-06-15 14:00', 'cartao_assinatura_2026.pdf');"
            "insert into korva_pec.pecuarista_documentos (id_pecuarista_documentos, id_pecuarista, descricao, tipo, resultado,"
            " data_emissao_certidao, nome_arquivo, url_retorno_niceplanet, id_integracao) values (1, 161,"
            " 'CERTIDÃO SOCIOAMBIENTAL 2026', 1, 1, '2026-11-20', 'certidao_48213.pdf',"
            " 'https://retorno.niceplanet.com.br/certidao/48213.pdf', 0);"
            "insert into korva_pec.pecuarista_processo_judicial values (1, 161, 1)"_s);
    hub(61);
    abre([this](TF_Entidade2_Pecuarista& f) {
        EXPECT_EQ(f.edtAliquota->text(), u"1,50"_s);
        for (ui::TabSheet* aba : {f.tsDados, f.tsCartao, f.tsDocumentos, f.tsProcessos}) {
            f.PageControl1->SetActivePage(aba);
            // Switching pages only schedules the new layout, so events are handled before the
            // sizes are read.
            QApplication::processEvents();
            // A page smaller than its layout's minimum would squeeze or cut its controls, so
            // actual and minimum size are compared in both directions.
            EXPECT_GE(aba->height(), aba->layout()->minimumSize().height()) << aba->objectName().toStdString();
            EXPECT_GE(aba->width(), aba->layout()->minimumSize().width()) << aba->objectName().toStdString();
            shot(&f, u"pecuarista-"_s + aba->objectName());
        }
        // The grid writes the type with spaces around the dash, while the dialog's combo box below
        // has "1-Certidão Socioambiental" without them.
        EXPECT_EQ(f.grdDocumentos->model()->index(0, 2).data().toString(), u"1 - Certidão Socioambiental"_s);
        EXPECT_EQ(f.grdDocumentos->model()->index(0, 4).data().toString(), u"Liberado"_s);
        ui::ModalDriver::push([this](ui::Form& d) {
            auto& doc = static_cast<TF_EntidadePecuaristaDocumentos&>(d);
            mostraLinhas(d, *doc.Campos);
            EXPECT_EQ(doc.Campos->get<QComboBox>("cbTipo")->currentText(), u"1-Certidão Socioambiental"_s);
            // The stored 2026-11-20 is shown day first. qobject_cast would return null if the
            // control were not a QLineEdit, and the call on it would then crash.
            EXPECT_EQ(qobject_cast<QLineEdit*>(doc.Campos->controle(u"edtDataEmissao"_s))->text(), u"20/11/2026"_s);
            shot(&d, u"pecuarista-documento"_s);
            click(doc.B_Sair);
        });
        click(f.btnAlteraDocumento);
        dialogs.push(ui::IDNO);
        click(f.B_Sair);
    });
    EXPECT_EQ(errors, QStringList{});
}

// Esc is "&Sair": a change is asked about (Cancel stays, No drops it, Yes writes it), an untouched
// new row closes without a word.
TEST_F(PecuaristaTest, EscClosesTheRancherAskingAboutItsChanges)
{
    hub(61);
    const auto esc = [](TF_Entidade2_Pecuarista& f) {
        QWidget* foco = f.ActiveControl();
        // The key goes to the focused control, as it would for a user, and to the form itself when
        // nothing has the focus.
        QTest::keyClick(foco ? foco : static_cast<QWidget*>(&f), Qt::Key_Escape);
    };
    // Opening alone must not mark the new row as changed, otherwise this Esc would raise the
    // question.
    abre([&](TF_Entidade2_Pecuarista& f) {
        esc(f);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.ModalResult(), ui::mrCancel);
    });
    EXPECT_EQ(dialogs.texts(), QStringList{});
    struct Caso {
        const char* caso;
        int resposta;
        bool aberto;
        QString linha;
    };
    // The saving case stands last because it stores a row; before it, the cases expect an empty
    // result from pecuarista.
    const Caso casos[] = {
        {"Cancel keeps the form open", ui::IDCANCEL, true, QString()},
        {"No closes without saving", ui::IDNO, false, QString()},
        {"Yes saves and closes", ui::IDYES, false, u"1:F:11.222.333/0001-81:0:R:0.00:1"_s},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogs.clear();
        abre([&](TF_Entidade2_Pecuarista& f) {
            // Option 2 is stored as 'F', which makes the saved row differ from the partner's own
            // type J. Focus is then moved to the document edit, so Esc is pressed in a text field.
            clickOption(f.Dados->get<ui::DBRadioGroup>("rgTipoPessoa"), 2);
            f.edtCpfCnpj->setFocus(Qt::OtherFocusReason);
            dialogs.push(c.resposta);
            esc(f);
            EXPECT_EQ(dialogs.texts(), QStringList{u"Deseja gravar os dados?"_s});
            EXPECT_EQ(f.isVisible(), c.aberto);
            if (!c.aberto) return;
            // After Cancel the form is still open and still changed, so a second Esc with No is
            // needed to end the script with the form closed.
            dialogs.push(ui::IDNO);
            esc(f);
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(errors, QStringList{});
        EXPECT_EQ(pecuarista(61), c.linha);
    }
}
