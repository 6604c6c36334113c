// The order header dialog ("Corpo Pedido"), its payment rows and the cost
// due date, driven through their controls on an open order of the
// purchasing screen.
#include "tests/purchasing/CompraDiretaFixture.h"

#include "framework/PesquisaGlobal.h"
#include "platform/core/Error.h"
#include "purchasing/CompraDiretaOrdemDialogo.h"
#include "purchasing/CompraDiretaPagamento.h"

#include <QDir>
#include <QPlainTextEdit>

using namespace korva;
using namespace korva::purchasing;
using korva::platform::ui::ModalDriver;
namespace ui = korva::platform::ui;

namespace {

// Rows the dialogs look up. Some exist only to be turned down: the login is linked to company 1
// alone, so company 2 fails the permission check, and carrier 21 belongs to entity 7, whose last
// column marks it inactive. Payment method 2 is the one the tests treat as taking a date; 1 and 3
// are entered without one.
const char* const kCatalogoCorpo =
    "insert into korva_fin.indice values (1, 'Real', 'R$'), (2, 'Dólar', 'US$');"
    "update korva_fis.empresa set codigo_indice = 1 where codigo_empresa = 1;"
    "insert into korva_fis.empresa (codigo_empresa, razao_social) values (2, 'Outra Empresa');"
    "insert into korva.usuario_empresa values (pg_temp.login(), 1) on conflict do nothing;"
    "insert into korva_ger.grupo_empenho values (1, 'Despesas', 'D');"
    "insert into korva_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) values (5, 'Manutenção predial', 1);"
    "insert into korva_mat.local_entrega (sequencial_local_entrega, descricao_local) values (1, 'Doca Norte');"
    "insert into korva_ven.entidade (id_entidade, codigo_entidade, nome, ativa) values"
    " (6, 6, 'Transportes Rápido', 1), (7, 7, 'Transportes Parados', 0);"
    "insert into korva_ven.transportadora values (20, 'Transportes Rápido', 6, null), (21, 'Transportes Parados', 7, null);"
    "insert into korva_mat.forma_pagamento values (1, 'À vista', 0, 0, 'VI'), (2, '30 dias', 1, 30, 'PR'),"
    " (3, 'Boleto 28 dias', 0, 28, 'PR');";

// One payment row to start an order with. A date left out stays an invalid QDate, which becomes a
// null in the table and an unset DATA field in the dataset.
struct Pagamento {
    int forma;
    double percentual;
    QDate data = {};
};

// Tests call abreOrdem first: it sets tela, which the other helpers dereference without a check.
// Dialog scripts are queued before the click or key that opens the dialog, because that call
// returns only once the dialog is done; this is also why the scripts can capture a test's locals
// by reference.
class CorpoOrdemTest : public test::CompraDiretaFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the catalogue updates company 1, a row that it does not
        // insert itself.
        CompraDiretaFixture::SetUp();
        db.exec(QString::fromUtf8(kCatalogoCorpo));
    }
    void TearDown() override
    {
        // A database error a test provokes on purpose went to the error form.
        if (erroEsperado && module::F_Erro) module::F_Erro->sMensagemTecnica.clear();
        // Runs after the clearing above, so the base finds no technical message from an error the
        // test asked for.
        CompraDiretaFixture::TearDown();
    }

    // The order as the first item leaves it: inserted and committed, and the
    // same row in the screen's dataset with no change pending. The payment
    // rows likewise.
    TF_Compra_Direta* abreOrdem(const QList<Pagamento>& pagamentos = {}, const char* tipoFrete = "F",
                                const char* sigilosaGravada = nullptr)
    {
        // Kept in the member, not just returned, so that scripts and helpers reach the same
        // screen.
        tela = abreTela();
        if (!tela) return nullptr;
        informaFornecedor(tela, 10);
        // The order number is built as year/number, for example 2025/501, the same text the
        // dataset row gets below. The confidential text goes only into the table; the dataset row
        // is never given it, and the confidentiality test depends on that difference.
        db.scalar(QStringLiteral("insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem,"
                                 " data_emissao, data_faturamento, codigo_fornecedor, codigo_empresa, codigo_indice, tipo_frete,"
                                 " enviada, direta, aprovado, observacao_sigilosa)"
                                 " values ($1::int, $2::bigint, $1::int || '/' || $2::bigint, current_date, current_date, 10, 1, 1, $3, 1, 1, 'S', $4)"),
                  {ano, numero, QString::fromLatin1(tipoFrete),
                   sigilosaGravada ? QVariant(QString::fromUtf8(sigilosaGravada)) : QVariant()});
        auto& q = tela->Q_Ordem_Compra;
        // The row is built by hand to mirror the insert above. A column added to one side has to
        // be added to the other, or the screen starts out of step with the table.
        q.Append();
        const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
        const std::pair<const char*, QVariant> valores[] = {
            {"ANO_ORDEM_COMPRA", ano}, {"NUMERO_ORDEM_COMPRA", numero},
            {"NUMERO_ORDEM", QStringLiteral("%1/%2").arg(ano).arg(numero)}, {"DATA_EMISSAO", hoje},
            {"DATA_FATURAMENTO", hoje}, {"CODIGO_FORNECEDOR", 10}, {"CODIGO_EMPRESA", 1}, {"CODIGO_INDICE", 1},
            {"TIPO_FRETE", QString::fromLatin1(tipoFrete)}, {"ENVIADA", 1}, {"DIRETA", 1}, {"APROVADO", QStringLiteral("S")},
            {"WORKFLOW", 0}};
        for (const auto& [campo, valor] : valores) q.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        // Amounts start at zero, not null, so that a test reading FRETE or a discount as a number
        // sees a defined value.
        for (const char* zero : {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6", "IPI", "FRETE"})
            q.FieldByName(QString::fromLatin1(zero)).SetAsFloat(0);
        q.Post();
        // Commits the cached change without ApplyUpdates: the row is already in the table, and a
        // later apply must send an update, not a second insert.
        q.CommitUpdates();
        // Each payment goes to both places, first the table and then the dataset, so that the list
        // and the database agree when the dialog opens.
        for (const Pagamento& p : pagamentos) {
            db.scalar(QStringLiteral("insert into korva_mat.pagamento_ordem values ($1, $2, $3, $4, $5)"),
                      {ano, numero, p.forma, p.data.isValid() ? QVariant(p.data) : QVariant(), p.percentual});
            carregaPagamento(p);
        }
        return tela;
    }
    // Adds the row to the dataset only. abreOrdem does the matching table insert itself, while the
    // percentage tests use this alone to try different lists without writing to the database.
    void carregaPagamento(const Pagamento& p)
    {
        auto& q = tela->Q_Pagamento_Ordem;
        q.Append();
        q.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).SetValue(ano);
        q.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).SetValue(numero);
        q.FieldByName(QStringLiteral("CODIGO_FORMA_PAGAMENTO")).SetValue(p.forma);
        // The description is fetched separately because the row is appended by hand and no query
        // fills the column in.
        q.FieldByName(QStringLiteral("DESCRICAO_FORMA"))
            .SetValue(db.scalar(QStringLiteral("select descricao from korva_mat.forma_pagamento where codigo_forma_pagamento = $1"),
                                {p.forma}));
        q.FieldByName(QStringLiteral("PERCENTUAL_PAGAMENTO")).SetAsFloat(p.percentual);
        if (p.data.isValid()) q.FieldByName(QStringLiteral("DATA")).SetValue(QDateTime(p.data, QTime(0, 0)));
        q.Post();
        // As with the header, this marks the row as already stored, so UpdatesPending stays false
        // until a dialog changes something.
        q.CommitUpdates();
    }
    // What the screen's save does with the header.
    void gravaCabecalho()
    {
        auto& q = tela->Q_Ordem_Compra;
        q.Post();
        q.ApplyUpdates();
        q.CommitUpdates();
    }
    // The name is pasted into the SQL text, so a caller may pass an expression such as
    // "previsao_entrega::date" as well as a plain column. The $1 and $2 parameters are untouched
    // by arg, which replaces only % markers.
    QVariant coluna(const char* nome)
    {
        return db.scalar(QStringLiteral("select %1 from korva_mat.ordem_compra where ano_ordem_compra = $1"
                                        " and numero_ordem_compra = $2").arg(QString::fromLatin1(nome)),
                         {ano, numero});
    }
    // The order's payment rows in the database: "method:date:percentage".
    QStringList pagamentosGravados()
    {
        const QString linhas = db.scalar(QStringLiteral(
            "select string_agg(codigo_forma_pagamento || ':' || coalesce(to_char(data, 'DD/MM/YYYY'), '-') || ':'"
            " || to_char(percentual_pagamento, 'FM990.00'), ' ' order by codigo_forma_pagamento)"
            " from korva_mat.pagamento_ordem where ano_ordem_compra = $1 and numero_ordem_compra = $2"),
            {ano, numero}).toString();
        // string_agg over no rows gives null, hence an empty string, and splitting that would
        // yield a list with one empty entry instead of an empty list.
        return linhas.isEmpty() ? QStringList() : linhas.split(QLatin1Char(' '));
    }
    TF_Compra_Direta_Ordem_Pagamento* pagamento() const
    {
        // The cast is not checked at run time; it relies on the screen having created exactly this
        // form in that member.
        return static_cast<TF_Compra_Direta_Ordem_Pagamento*>(tela->F_Compra_Direta_Ordem_Pagamento);
    }
    // "Corpo Pedido" with the script run inside the header dialog.
    void corpo(std::function<void(TF_Compra_Direta_Ordem&)> script)
    {
        ModalDriver::push([script](ui::Form& f) { script(dynamic_cast<TF_Compra_Direta_Ordem&>(f)); });
        QTest::mouseClick(tela->b_pedido, Qt::LeftButton);
    }
    // Only queues the script; the caller still has to do what opens the dialog. It is normally
    // called inside a corpo script, just before the click on the header's button.
    void naProxima(std::function<void(TF_Compra_Direta_Ordem_Pagamento&)> script)
    {
        ModalDriver::push([script](ui::Form& f) { script(dynamic_cast<TF_Compra_Direta_Ordem_Pagamento&>(f)); });
    }
    // Queued before the header is closed with B_Sair, since closing is what brings up the cost
    // dialog.
    void noCusto(std::function<void(TF_Compra_Direta_Custo&)> script)
    {
        ModalDriver::push([script](ui::Form& f) { script(dynamic_cast<TF_Compra_Direta_Custo&>(f)); });
    }
    // Types into a control as the buyer does (what was there is replaced).
    static void digita(ui::Form& f, QWidget* w, const QString& texto)
    {
        f.SetActiveControl(w);
        // Selecting everything makes the first typed character replace the old value instead of
        // being added to it.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->selectAll();
        test::typeInto(w, texto);
    }
    // Leaves the control; false when its exit check kept the focus there.
    static bool sai(ui::Form& f)
    {
        try {
            f.SetActiveControl(nullptr);
        } catch (const platform::Abort&) {
            return false;
        }
        return true;
    }
    // A click on an option's circle, where the buyer clicks.
    static void clicaFrete(TF_Compra_Direta_Ordem& f, int item)
    {
        QRadioButton* b = f.AdrockDBRadioGroup1->Button(item);
        // The default click point is the middle of the widget, which on a wide button can lie past
        // the label, where Qt does not count it as a hit. Eight pixels from the left at half
        // height lands on the circle.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    // Same day/month/year shape as the to_char format in pagamentosGravados, so one text serves
    // both for typing and for comparing.
    static QString dataTexto(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
    // Looks for the whole text, not a part of it, among the messages since the last
    // dialogs.clear(). A test that checks for absence has to clear at the right moment.
    bool disse(const QString& texto) const { return dialogs.texts().contains(texto); }
    // Does nothing unless KORVA_SCREENSHOTS is set. The result of save is ignored, so a folder
    // that does not exist gives no picture and no failure.
    void screenshot(QWidget* w, const char* nome)
    {
        const QString dir = qEnvironmentVariable("KORVA_SCREENSHOTS");
        if (!dir.isEmpty()) w->grab().toImage().save(QDir(dir).filePath(QString::fromLatin1(nome)));
    }

    TF_Compra_Direta* tela = nullptr;
    const int ano = QDate::currentDate().year();
    const int numero = 501;
    // Set by a test that provokes a database error on purpose, for TearDown to read.
    bool erroEsperado = false;
    // The warning shown on closing the header, compared character for character, including the
    // blank before the exclamation mark.
    const QString somaDiferente = QStringLiteral("ATENÇÃO: A soma dos percentuais de pagamento é diferente de 100% !");
};

// ---------------------------------------------------------------------------
// Opening

TEST_F(CorpoOrdemTest, CorpoPedidoBeforeTheFirstItemIsRefused)
{
    // Opened without abreOrdem, so a supplier is chosen but there is still no order row.
    tela = abreTela();
    ASSERT_NE(tela, nullptr);
    informaFornecedor(tela, 10);
    ASSERT_TRUE(tela->b_pedido->isEnabled());
    dialogs.clear();
    QTest::mouseClick(tela->b_pedido, Qt::LeftButton); // a header shown now would fail the strict driver
    // An assertion that stops the test, because the next line takes the first text and must not
    // run on an empty list.
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("primeiro item")));
    EXPECT_TRUE(tela->Q_Ordem_Compra.IsEmpty()) << "no order row without a number";
}

// The empenho controls show for application type "U" and hide for "I". The caption depends on the
// unified-plan flag alone, so it is checked even in the last case, where the label is hidden.
TEST_F(CorpoOrdemTest, ShowingFillsTheHeaderFromTheOrder)
{
    ASSERT_NE(abreOrdem(), nullptr);
    struct Caso {
        const char* tipoAplicacao;
        int planoUnificado;
        bool empenhoVisivel;
        const char* rotulo;
    } casos[] = {{"U", 0, true, "Empenho"}, {"U", 1, true, "Conta Contábil"}, {"I", 0, false, "Empenho"}};
    for (const Caso& c : casos) {
        // Both settings change before the dialog opens, because it is the showing that reads them;
        // the same order is opened again for each case.
        tela->TipoAplicacao = QString::fromLatin1(c.tipoAplicacao);
        db.exec(QStringLiteral("update korva.config_korva set plano_contas_unificado = %1").arg(c.planoUnificado));
        corpo([&](TF_Compra_Direta_Ordem& f) {
            EXPECT_EQ(f.Caption(), QStringLiteral("Detalhe Compra Direta"));
            EXPECT_EQ(f.DBEdit1->Text(), QString::number(ano));
            EXPECT_EQ(f.DBEdit2->Text(), QString::number(numero));
            EXPECT_TRUE(f.DBEdit2->isReadOnly());
            EXPECT_EQ(f.DBEdit4->Text(), QStringLiteral("%1/%2").arg(ano).arg(numero));
            EXPECT_EQ(f.Label22->Caption(), QStringLiteral("Frigorífico Teste"));
            EXPECT_EQ(f.Label25->Caption(), QStringLiteral("Real"));
            EXPECT_EQ(f.lblEmpenhoDesc->Caption(), QStringLiteral("< Nenhum >"));
            for (QWidget* w : std::initializer_list<QWidget*>{f.lblEmpenho, f.dbEmpenho, f.pesq_Empenho, f.lblEmpenhoDesc})
                EXPECT_EQ(w->isVisible(), c.empenhoVisivel) << c.tipoAplicacao;
            EXPECT_EQ(f.lblEmpenho->Caption(), QString::fromUtf8(c.rotulo));
            // The option indexes are 0 for "C", 1 for "F", 2 for "A" and 3 for "I"; abreOrdem
            // stores "F" unless told otherwise.
            EXPECT_EQ(f.AdrockDBRadioGroup1->ItemIndex(), 1) << "FOB";
            EXPECT_EQ(tela->Q_Ordem_Compra.State(), platform::db::DataSetState::Edit);
            f.Close();
        });
    }
}

// The same incomplete order is opened twice. With the setting at 0 the showing complains about
// company and currency, in that order; with it at 1 the company message is held back, and the
// empty company field gets the focus.
TEST_F(CorpoOrdemTest, OpeningRunsTheChecksUnlessTheCompanyIsChosenInTheHeader)
{
    ASSERT_NE(abreOrdem({}, "C"), nullptr);
    // An order with company 0 and no currency index.
    auto& q = tela->Q_Ordem_Compra;
    // Changes the dataset row only; the table still holds company 1 and currency 1.
    q.Edit();
    q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(0);
    q.FieldByName(QStringLiteral("CODIGO_INDICE")).Clear();
    q.Post();
    q.CommitUpdates();

    db.exec(QStringLiteral("update korva.config_korva set utiliza_empresa_compra_direta = 0"));
    dialogs.clear();
    corpo([&](TF_Compra_Direta_Ordem& f) {
        EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Informe uma Empresa!"), QStringLiteral("Informe uma moeda válida!")}));
        // The missing index ends its check silently; the rest of the showing still ran.
        EXPECT_FALSE(f.DBEdit13->isEnabled()) << "CIF: no carrier";
        EXPECT_FALSE(f.DBMemo2->isVisible());
        f.Close();
    });

    db.exec(QStringLiteral("update korva.config_korva set utiliza_empresa_compra_direta = 1"));
    // The first showing left the row in Edit. Cancelling returns it to the posted values, so the
    // second showing starts again from company 0.
    q.Cancel();
    dialogs.clear();
    corpo([&](TF_Compra_Direta_Ordem& f) {
        // The posted value was 0, so a null here can only come from the showing itself.
        EXPECT_TRUE(q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).IsNull()) << "0 shown as an empty edit";
        EXPECT_EQ(f.DBEdit15->Text(), QString());
        EXPECT_EQ(f.ActiveControl(), f.DBEdit15);
        EXPECT_FALSE(disse(QStringLiteral("Informe uma Empresa!")));
        f.Close();
    });
}

// ---------------------------------------------------------------------------
// Editing the header

TEST_F(CorpoOrdemTest, HeaderEditsReachTheOrderRow)
{
    ASSERT_NE(abreOrdem(), nullptr);
    // Two different offsets, so that delivery and invoice dates written to each other's column
    // would be noticed.
    const QDate entrega = QDate::currentDate().addDays(20), faturamento = QDate::currentDate().addDays(2);
    dialogs.clear();
    corpo([&](TF_Compra_Direta_Ordem& f) {
        digita(f, f.DBEdit4, QStringLiteral("PC-77"));
        digita(f, f.DBDateEdit2, dataTexto(entrega));
        digita(f, f.DBDateEdit3, dataTexto(faturamento));
        // Typed with a decimal comma and read back from the table as 2.5. The sixth discount below
        // gets a different value, so a swapped binding would show.
        digita(f, f.DBEdit3, QStringLiteral("2,5"));
        digita(f, f.DBEdit12, QStringLiteral("1"));
        digita(f, f.DBEdit6, QStringLiteral("150"));
        digita(f, f.DBEdit13, QStringLiteral("20"));
        // The carrier's name is filled in by the exit check, so the field has to be left before
        // the label is read. The delivery place below works the same way.
        ASSERT_TRUE(sai(f));
        EXPECT_EQ(f.lb_transportadora->Caption(), QStringLiteral("Transportes Rápido"));
        digita(f, f.DBEdit11, QStringLiteral("1"));
        ASSERT_TRUE(sai(f));
        EXPECT_EQ(f.Label12->Caption(), QStringLiteral("Doca Norte"));
        digita(f, f.DBMemo1, QStringLiteral("Entregar pela manhã"));
        screenshot(&f, "corpo_pedido.png");
        QTest::mouseClick(f.B_Sair, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    // The sum of no rows is 0, not 100, so closing warns; the dialog closes all the same.
    EXPECT_TRUE(disse(somaDiferente)) << "no payment rows";
    EXPECT_EQ(tela->Q_Ordem_Compra.State(), platform::db::DataSetState::Edit) << "the screen's save posts it";
    gravaCabecalho();
    EXPECT_EQ(coluna("numero_ordem").toString(), QStringLiteral("PC-77"));
    EXPECT_EQ(coluna("previsao_entrega::date").toDate(), entrega);
    EXPECT_EQ(coluna("data_faturamento::date").toDate(), faturamento);
    EXPECT_DOUBLE_EQ(coluna("desconto").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(coluna("desconto6").toDouble(), 1);
    EXPECT_DOUBLE_EQ(coluna("frete").toDouble(), 150);
    EXPECT_EQ(coluna("tipo_frete").toString(), QStringLiteral("F"));
    EXPECT_EQ(coluna("sequencial_transportadora").toInt(), 20);
    EXPECT_EQ(coluna("sequencial_local_entrega").toInt(), 1);
    EXPECT_EQ(coluna("observacao").toString(), QStringLiteral("Entregar pela manhã"));
}

// One dialog is taken through every freight type in turn, and each step starts from what the step
// before left. Reordering the steps changes the expected values: freight is 150 until "C" sets it
// to 0, and it stays 0 through "F", "A" and "I".
TEST_F(CorpoOrdemTest, FreightTypeRule)
{
    ASSERT_NE(abreOrdem({}, "I"), nullptr);
    auto& q = tela->Q_Ordem_Compra;
    // Freight, carrier and limit are all filled beforehand, so that each clearing rule has
    // something to remove.
    q.Edit();
    q.FieldByName(QStringLiteral("FRETE")).SetAsFloat(150);
    q.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).SetAsInteger(20);
    q.FieldByName(QStringLiteral("LIMITE_FRETE_CIF")).SetAsString(QStringLiteral("até 500 kg"));
    q.Post();
    q.CommitUpdates();
    struct Passo {
        int item; // -1: as shown
        const char* tipo;
        bool limiteVisivel;
        bool habilitado;
        double frete;
        bool comTransportadora;
        bool comLimite;
    } passos[] = {
        {-1, "I", true, true, 150, true, true},
        {1, "F", false, true, 150, true, false},  // the limit is cleared, freight and carrier stay
        {0, "C", false, false, 0, false, false},  // CIF clears freight and carrier
        {1, "F", false, true, 0, false, false},   // back to FOB: nothing comes back
        {2, "A", false, false, 0, false, false},
        {3, "I", true, true, 0, false, false},
    };
    corpo([&](TF_Compra_Direta_Ordem& f) {
        for (const Passo& p : passos) {
            // The first step has no click; it checks the state as the dialog shows it.
            if (p.item >= 0) clicaFrete(f, p.item);
            const std::string passo = std::to_string(p.item);
            EXPECT_EQ(q.FieldByName(QStringLiteral("TIPO_FRETE")).AsString(), QString::fromLatin1(p.tipo)) << passo;
            EXPECT_EQ(f.DBEdit14->isVisible(), p.limiteVisivel) << passo;
            EXPECT_EQ(f.Label20->isVisible(), p.limiteVisivel) << passo;
            EXPECT_EQ(f.DBEdit6->isEnabled(), p.habilitado) << passo;
            EXPECT_EQ(f.DBEdit13->isEnabled(), p.habilitado) << passo;
            EXPECT_EQ(f.b_transportadora->isEnabled(), p.habilitado) << passo;
            // The colour has to follow the enabled state, with the menu colour marking a freight
            // field that takes no input.
            EXPECT_EQ(ui::ColorOf(f.DBEdit6), p.habilitado ? ui::clWindow() : ui::clMenu()) << passo;
            EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("FRETE")).AsFloat(), p.frete) << passo;
            // Tested for null and not for 0 or empty text, since a cleared carrier has to reach
            // the table as null.
            EXPECT_EQ(!q.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).IsNull(), p.comTransportadora) << passo;
            EXPECT_EQ(!q.FieldByName(QStringLiteral("LIMITE_FRETE_CIF")).IsNull(), p.comLimite) << passo;
        }
        f.Close();
    });
    gravaCabecalho();
    EXPECT_TRUE(coluna("sequencial_transportadora").isNull());
    EXPECT_EQ(coluna("tipo_frete").toString(), QStringLiteral("I"));
}

// Types a code, leaves the field, then compares the messages, the description label and whether
// the focus was held. The order of the cases matters: one that holds the focus is followed by
// another for the same control, since moving elsewhere would throw. The last case of each field is
// a valid code, which is what the save at the end stores.
TEST_F(CorpoOrdemTest, ExitChecksOfTheCodedFields)
{
    ASSERT_NE(abreOrdem(), nullptr);
    struct Caso {
        const char* controle;
        const char* codigo;
        // Compared as the complete list of messages, so null also means that no other dialog may
        // appear. The text has to match exactly, down to the blank at the end of the
        // inactive-carrier message.
        const char* mensagem; // null: none
        const char* rotulo;
        const char* descricao;
        // A message alone does not decide this: a refused company shows its message and lets the
        // focus go, while a refused currency or an inactive carrier keeps it.
        bool retemFoco;
    } casos[] = {
        {"DBEdit15", "2", "Usuário não tem Permissão para esta Empresa! - Verifique!", "Label22", "", false},
        {"DBEdit15", "0", "Informe uma Empresa!", "Label22", "", false},
        {"DBEdit15", "1", nullptr, "Label22", "Frigorífico Teste", false},
        {"DBEdit16", "0", "Informe uma moeda válida!", "Label25", "", true},
        {"DBEdit16", "2", nullptr, "Label25", "Dólar", false},
        {"DBEdit13", "21", "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ",
         "lb_transportadora", "Transportes Parados", true},
        {"DBEdit13", "99", nullptr, "lb_transportadora", "", false},
        {"DBEdit13", "20", nullptr, "lb_transportadora", "Transportes Rápido", false},
        {"dbEmpenho", "0", nullptr, "lblEmpenhoDesc", "< Nenhum >", false},
        {"dbEmpenho", "5", nullptr, "lblEmpenhoDesc", "Manutenção predial", false},
        {"DBEdit11", "0", nullptr, "Label12", "", false},
        {"DBEdit11", "1", nullptr, "Label12", "Doca Norte", false},
    };
    corpo([&](TF_Compra_Direta_Ordem& f) {
        for (const Caso& c : casos) {
            const std::string caso = std::string(c.controle) + " " + c.codigo;
            // Controls are found by object name, so renaming one in the form breaks the table at
            // run time, not when compiling.
            auto* edit = f.findChild<QWidget*>(QString::fromLatin1(c.controle));
            ASSERT_NE(edit, nullptr) << caso;
            // Cleared for each case, so that a message from the previous code is not counted
            // again.
            dialogs.clear();
            digita(f, edit, QString::fromLatin1(c.codigo));
            EXPECT_EQ(sai(f), !c.retemFoco) << caso;
            EXPECT_EQ(dialogs.texts(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList()) << caso;
            EXPECT_EQ(f.findChild<ui::Label*>(QString::fromLatin1(c.rotulo))->Caption(), QString::fromUtf8(c.descricao)) << caso;
        }
        f.Close();
    });
    gravaCabecalho();
    EXPECT_EQ(coluna("codigo_empresa").toInt(), 1);
    EXPECT_EQ(coluna("codigo_indice").toInt(), 2);
    EXPECT_EQ(coluna("codigo_empenho").toInt(), 5);
}

TEST_F(CorpoOrdemTest, SearchButtonFillsTheCodeAndRunsTheCheck)
{
    ASSERT_NE(abreOrdem(), nullptr);
    QStringList oferecidos;
    corpo([&](TF_Compra_Direta_Ordem& f) {
        // The search window opens within the F3 key press further down, so its script has to be
        // waiting by then.
        ModalDriver::push([&](ui::Form& p) {
            auto& pesquisa = dynamic_cast<framework::TF_PesquisaGlobal&>(p);
            auto& lista = pesquisa.Query;
            // Walks the whole result to record what is offered, before Locate moves to the row
            // that is picked. The inactive carrier is expected in the list too: it is the exit
            // check that turns it down.
            for (lista.First(); !lista.Eof(); lista.Next()) oferecidos << lista.Fields(0).AsString();
            lista.Locate(QStringLiteral("Código"), 21);
            pesquisa.B_OK->Click();
        });
        f.SetActiveControl(f.DBEdit13);
        dialogs.clear();
        QTest::keyClick(f.DBEdit13, Qt::Key_F3);
        EXPECT_EQ(f.DBEdit13->Text(), QStringLiteral("21"));
        EXPECT_EQ(f.lb_transportadora->Caption(), QStringLiteral("Transportes Parados"));
        EXPECT_EQ(dialogs.calls().size(), 1) << "the inactive partner's message";
        // The inactive carrier would hold the focus, so it is replaced by a valid one in the same
        // field before the dialog closes.
        digita(f, f.DBEdit13, QStringLiteral("20"));
        sai(f);
        f.Close();
    });
    // Sorted here so that the comparison does not depend on the order in which the search returns
    // its rows.
    oferecidos.sort();
    EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("Transportes Parados"), QStringLiteral("Transportes Rápido")}));
}

// ---------------------------------------------------------------------------
// The confidential observation

TEST_F(CorpoOrdemTest, ConfidentialObservationOnlyForUsersWithTheRight)
{
    // Written by a colleague who has the right; this buyer has not.
    ASSERT_NE(abreOrdem({}, "F", "Margem negociada: 12%"), nullptr);
    // For a user without the right, the memo is hidden and empty. The public text is still edited,
    // so the save that follows really updates the row.
    corpo([&](TF_Compra_Direta_Ordem& f) {
        EXPECT_FALSE(f.PermiteObservacaoSigilosa());
        EXPECT_FALSE(f.DBMemo2->isVisible());
        EXPECT_EQ(f.DBMemo2->Text(), QString()) << "the text is not even loaded";
        digita(f, f.DBMemo1, QStringLiteral("Pública"));
        f.Close();
    });
    gravaCabecalho(); // the screen's update writes the column as it holds it (empty)
    EXPECT_EQ(coluna("observacao").toString(), QStringLiteral("Pública"));
    // The update sent an empty value for this column, and the stored text is still there.
    EXPECT_EQ(coluna("observacao_sigilosa").toString(), QStringLiteral("Margem negociada: 12%"));

    // With the right (the user's staff row) the memo shows and writes the text.
    db.exec(QStringLiteral("insert into korva_rh.funcionario (codigo_funcionario, id_entidade, codigo_empresa, tipo, nome,"
                           " username, observacao_sigilosa) values (1, 1, 1, 'PR', 'Comprador', pg_temp.login(), 1)"));
    // The order as read by someone with the right.
    auto& q = tela->Q_Ordem_Compra;
    // Puts into the dataset what a user with the right would have read, since abreOrdem wrote the
    // text to the table only.
    q.Edit();
    q.FieldByName(QStringLiteral("OBSERVACAO_SIGILOSA")).SetAsString(QStringLiteral("Margem negociada: 12%"));
    gravaCabecalho();
    corpo([&](TF_Compra_Direta_Ordem& f) {
        EXPECT_TRUE(f.PermiteObservacaoSigilosa());
        EXPECT_TRUE(f.DBMemo2->isVisible());
        EXPECT_EQ(f.DBMemo2->Text(), QStringLiteral("Margem negociada: 12%"));
        digita(f, f.DBMemo2, QStringLiteral("Margem: 15%"));
        f.Close();
    });
    gravaCabecalho();
    EXPECT_EQ(coluna("observacao_sigilosa").toString(), QStringLiteral("Margem: 15%"));

    // The database keeps it whatever a program without the right sends.
    db.exec(QStringLiteral("update korva_rh.funcionario set observacao_sigilosa = 0"));
    // Goes past the screen with plain SQL. Both columns are in one statement to show that the
    // update is accepted and only the confidential column keeps its value.
    db.exec(QStringLiteral("update korva_mat.ordem_compra set observacao_sigilosa = null, observacao = 'x'"));
    EXPECT_EQ(coluna("observacao_sigilosa").toString(), QStringLiteral("Margem: 15%"));
    EXPECT_EQ(coluna("observacao").toString(), QStringLiteral("x"));
}

// ---------------------------------------------------------------------------
// Payment rows

TEST_F(CorpoOrdemTest, ProposedPercentageIsWhatIsLeftToAHundred)
{
    ASSERT_NE(abreOrdem(), nullptr);
    // What is left never goes below zero: 70 and 40 make 110, and 0 is proposed, not -10. It also
    // has to be rounded: 100 - 99.99 in doubles is slightly more than 0.01, too far off for
    // EXPECT_DOUBLE_EQ.
    struct Caso {
        QList<double> linhas;
        double proposto;
    } casos[] = {{{}, 100}, {{60, 30}, 10}, {{50, 50}, 0}, {{70, 40}, 0}, {{33.33, 33.33}, 33.34}, {{99.99}, 0.01}};
    for (const Caso& c : casos) {
        // Reopening drops the rows of the previous case; they were only in the dataset, so the
        // query does not bring them back.
        tela->Q_Pagamento_Ordem.Close();
        tela->Q_Pagamento_Ordem.Open();
        int forma = 1;
        // Each row gets its own method code, counted from 1.
        for (double p : c.linhas) carregaPagamento({forma++, p});
        // Called directly, without showing the dialog, as only the calculation is of interest.
        pagamento()->Atribui_Percentual();
        EXPECT_DOUBLE_EQ(pagamento()->Edit2->Value(), c.proposto) << c.linhas.size();
    }
}

// Adds two rows in one visit to the payment dialog: B_Novo writes a row and stays open for the
// next, B_Grava writes and closes. Both write straight to the table, so neither waits for the
// header to be saved.
TEST_F(CorpoOrdemTest, PaymentRowsAreWrittenAtOnce)
{
    ASSERT_NE(abreOrdem(), nullptr);
    const QDate vencimento = QDate::currentDate().addDays(30);
    dialogs.clear();
    corpo([&](TF_Compra_Direta_Ordem& f) {
        naProxima([&](TF_Compra_Direta_Ordem_Pagamento& p) {
            EXPECT_EQ(p.Caption(), QStringLiteral("Detalhes Pagamento Ordem"));
            EXPECT_FALSE(p.B_OK->isVisible());
            EXPECT_EQ(p.Label1->Caption(), QStringLiteral("-"));
            EXPECT_DOUBLE_EQ(p.Edit2->Value(), 100);
            EXPECT_EQ(p.ActiveControl(), p.Edit1);
            digita(p, p.Edit1, QStringLiteral("2"));
            // Leaving the method field is what loads its description and decides whether the date
            // can be entered, so it comes before the date is typed.
            ASSERT_TRUE(sai(p));
            EXPECT_EQ(p.Label1->Caption(), QStringLiteral("30 dias"));
            EXPECT_TRUE(p.DateEdit1->isEnabled()) << "a method with dates";
            digita(p, p.DateEdit1, dataTexto(vencimento));
            digita(p, p.Edit2, QStringLiteral("60"));
            screenshot(&p, "pagamento_ordem.png");
            QTest::mouseClick(p.B_Novo, Qt::LeftButton);
            // Read while the dialog is still open, which shows that the row did not wait for the
            // close.
            EXPECT_EQ(pagamentosGravados(), (QStringList{QStringLiteral("2:%1:60.00").arg(dataTexto(vencimento))}));
            // Ready for the next row, proposing the rest.
            EXPECT_TRUE(p.isVisible());
            EXPECT_TRUE(p.novo);
            EXPECT_EQ(p.Edit1->Text(), QString());
            EXPECT_EQ(p.Label1->Caption(), QStringLiteral("-"));
            // 100 less the 60 just written.
            EXPECT_DOUBLE_EQ(p.Edit2->Value(), 40);
            // A date typed for a method with dates is not kept when the
            // method changes to one without.
            digita(p, p.Edit1, QStringLiteral("2"));
            ASSERT_TRUE(sai(p));
            digita(p, p.DateEdit1, dataTexto(vencimento));
            // Method 1 takes no date, so leaving the field disables the date and its value must
            // not be saved; the row is expected as "1:-:40.00".
            digita(p, p.Edit1, QStringLiteral("1"));
            ASSERT_TRUE(sai(p));
            EXPECT_FALSE(p.DateEdit1->isEnabled());
            QTest::mouseClick(p.B_Grava, Qt::LeftButton);
            EXPECT_FALSE(p.isVisible());
        });
        QTest::mouseClick(f.b_adiciona2, Qt::LeftButton);
        EXPECT_EQ(tela->Q_Pagamento_Ordem.RecordCount(), 2);
        // With nothing pending, a later save of the header has no payment rows left to send.
        EXPECT_FALSE(tela->Q_Pagamento_Ordem.UpdatesPending());
        f.Close();
    });
    EXPECT_EQ(pagamentosGravados(),
              (QStringList{QStringLiteral("1:-:40.00"), QStringLiteral("2:%1:60.00").arg(dataTexto(vencimento))}));
    // 60 and 40 make exactly 100, so closing stays quiet; on failure the messages that did appear
    // are printed.
    EXPECT_FALSE(disse(somaDiferente)) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
}

// B_Novo pressed while modifying saves the change to the current row and then turns the dialog to
// a new one, without overwriting the row just saved.
TEST_F(CorpoOrdemTest, ModifyingARowAndGoingOnWithANewOne)
{
    const QDate d = QDate::currentDate().addDays(30);
    ASSERT_NE(abreOrdem({{1, 50}, {2, 50, d}}), nullptr);
    corpo([&](TF_Compra_Direta_Ordem& f) {
        // The modify button works on the list's current row, so the row has to be found before the
        // click.
        ASSERT_TRUE(tela->Q_Pagamento_Ordem.Locate(QStringLiteral("CODIGO_FORMA_PAGAMENTO"), 2));
        naProxima([&](TF_Compra_Direta_Ordem_Pagamento& p) {
            EXPECT_FALSE(p.novo);
            EXPECT_EQ(p.Edit1->Text(), QStringLiteral("2"));
            EXPECT_EQ(p.Label1->Caption(), QStringLiteral("30 dias"));
            EXPECT_EQ(p.DateEdit1->Date(), d);
            EXPECT_DOUBLE_EQ(p.Edit2->Value(), 50);
            digita(p, p.Edit2, QStringLiteral("40"));
            QTest::mouseClick(p.B_Novo, Qt::LeftButton);
            EXPECT_EQ(pagamentosGravados(), (QStringList{QStringLiteral("1:-:50.00"), QStringLiteral("2:%1:40.00").arg(dataTexto(d))}));
            // 50 and the changed 40 leave 10. This proposal is never typed over, yet it is what
            // the new row stores.
            EXPECT_DOUBLE_EQ(p.Edit2->Value(), 10);
            digita(p, p.Edit1, QStringLiteral("3"));
            ASSERT_TRUE(sai(p));
            QTest::mouseClick(p.B_Grava, Qt::LeftButton);
        });
        QTest::mouseClick(f.b_modifica2, Qt::LeftButton);
        f.Close();
    });
    EXPECT_EQ(pagamentosGravados(), (QStringList{QStringLiteral("1:-:50.00"), QStringLiteral("2:%1:40.00").arg(dataTexto(d)),
                                                 QStringLiteral("3:-:10.00")}));
}

// Three attempts in one dialog: an unknown method is stopped by the dialog, a repeated one by the
// database, and a valid one goes through. After each refusal the list still has only the original
// row.
TEST_F(CorpoOrdemTest, RefusedPaymentRowsLeaveNothingBehind)
{
    ASSERT_NE(abreOrdem({{1, 50}}), nullptr);
    // Set before the failure is provoked, so that TearDown clears the message even if an assertion
    // ends the test early.
    erroEsperado = true;
    QString erro;
    corpo([&](TF_Compra_Direta_Ordem& f) {
        naProxima([&](TF_Compra_Direta_Ordem_Pagamento& p) {
            // A method the register does not hold.
            dialogs.clear();
            digita(p, p.Edit1, QStringLiteral("9"));
            // The unknown method does not hold the focus when its field is left; it is refused
            // only when saving.
            digita(p, p.Edit2, QStringLiteral("50"));
            QTest::mouseClick(p.B_Grava, Qt::LeftButton);
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Forma Pagamento inexistente !")});
            EXPECT_TRUE(p.isVisible());
            EXPECT_EQ(tela->Q_Pagamento_Ordem.RecordCount(), 1);

            // A method already in the order: the database refuses it, the
            // error form tells, and the list does not keep the row.
            ModalDriver::push([&](ui::Form& e) {
                erro = static_cast<module::TF_Erro&>(e).sMensagemTecnica;
                QTest::mouseClick(static_cast<module::TF_Erro&>(e).SpeedButton1, Qt::LeftButton);
            });
            digita(p, p.Edit1, QStringLiteral("1"));
            ASSERT_TRUE(sai(p));
            QTest::mouseClick(p.B_Novo, Qt::LeftButton);
            EXPECT_EQ(tela->Q_Pagamento_Ordem.RecordCount(), 1);
            // A refused row left in the cache would be sent again with the next one, and the valid
            // row below would fail along with it.
            EXPECT_FALSE(tela->Q_Pagamento_Ordem.UpdatesPending());

            // The next row is written alone.
            digita(p, p.Edit1, QStringLiteral("3"));
            ASSERT_TRUE(sai(p));
            digita(p, p.Edit2, QStringLiteral("50"));
            QTest::mouseClick(p.B_Grava, Qt::LeftButton);
            EXPECT_FALSE(p.isVisible());
        });
        QTest::mouseClick(f.b_adiciona2, Qt::LeftButton);
        f.Close();
    });
    // The text is copied only inside the error form's script, so this also proves that the form
    // appeared.
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(pagamentosGravados(), (QStringList{QStringLiteral("1:-:50.00"), QStringLiteral("3:-:50.00")}));
}

// The delete is tried twice on the same row, first answered No and then Yes. The Yes removes it
// from the table at once, without a save of the header.
TEST_F(CorpoOrdemTest, DeletingAPaymentRowAsksAndWritesAtOnce)
{
    ASSERT_NE(abreOrdem({{1, 50}, {3, 50}}), nullptr);
    corpo([&](TF_Compra_Direta_Ordem& f) {
        ASSERT_TRUE(tela->Q_Pagamento_Ordem.Locate(QStringLiteral("CODIGO_FORMA_PAGAMENTO"), 3));
        dialogs.clear();
        // The answer has to be queued before the click, as the question is asked while the click
        // is being handled.
        dialogs.push(ui::mrNo);
        QTest::mouseClick(f.b_exclui2, Qt::LeftButton);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
        EXPECT_EQ(pagamentosGravados().size(), 2);
        dialogs.push(ui::mrYes);
        QTest::mouseClick(f.b_exclui2, Qt::LeftButton);
        EXPECT_EQ(pagamentosGravados(), QStringList{QStringLiteral("1:-:50.00")});
        EXPECT_EQ(tela->Q_Pagamento_Ordem.RecordCount(), 1);
        f.Close();
    });
    // Only 50 percent is left after the delete, so closing the header warns.
    EXPECT_TRUE(disse(somaDiferente));
}

// In the grid, Insert opens the payment dialog for a new row, Return and a double click open the
// current one, and Ctrl+Delete asks before deleting.
TEST_F(CorpoOrdemTest, PaymentGridKeysAndDoubleClick)
{
    ASSERT_NE(abreOrdem({{1, 100}}), nullptr);
    corpo([&](TF_Compra_Direta_Ordem& f) {
        struct Caso {
            Qt::Key tecla;
            Qt::KeyboardModifiers modificadores;
            bool novo;
        } casos[] = {{Qt::Key_Insert, Qt::NoModifier, true}, {Qt::Key_Return, Qt::NoModifier, false}};
        for (const Caso& c : casos) {
            // Starts as the opposite of the expected value, so a dialog that never opens cannot
            // pass by chance.
            bool visto = false, novo = !c.novo;
            naProxima([&](TF_Compra_Direta_Ordem_Pagamento& p) {
                visto = true;
                novo = p.novo;
                QTest::mouseClick(p.B_Sair, Qt::LeftButton);
            });
            // Closing the payment dialog can leave no window active, and the grid would then not
            // get the focus for the next key.
            QApplication::setActiveWindow(&f);
            f.DBGrid2->setFocus();
            QTest::keyClick(f.DBGrid2, c.tecla, c.modificadores);
            EXPECT_TRUE(visto) << c.tecla;
            EXPECT_EQ(novo, c.novo) << c.tecla;
        }
        bool alterou = false;
        naProxima([&](TF_Compra_Direta_Ordem_Pagamento& p) {
            alterou = !p.novo;
            QTest::mouseClick(p.B_Sair, Qt::LeftButton);
        });
        // Calls the grid's handler directly; no mouse event is simulated, so this covers what the
        // handler does and not how the grid detects a double click.
        f.DBGrid2->OnDblClick(f.DBGrid2);
        EXPECT_TRUE(alterou);
        dialogs.clear();
        dialogs.push(ui::mrNo);
        QApplication::setActiveWindow(&f); // back from the payment dialog
        f.DBGrid2->setFocus();
        QTest::keyClick(f.DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
        // "&Sair" writes nothing.
        EXPECT_EQ(pagamentosGravados(), QStringList{QStringLiteral("1:-:100.00")});
        f.Close();
    });
}

// Percentages such as 33.33 have no exact binary form, so a plain comparison of the sum with 100
// could fail. In cents, 3333 + 3333 + 3334 is exactly 10000, while 9999 and 10001 still bring the
// warning.
TEST_F(CorpoOrdemTest, PercentageSumIsComparedInCentsWhenClosing)
{
    ASSERT_NE(abreOrdem(), nullptr);
    struct Caso {
        QList<double> linhas;
        bool aviso;
    } casos[] = {{{33.33, 33.33, 33.34}, false}, {{99.99}, true}, {{}, true}, {{100}, false}, {{50, 50.01}, true}};
    for (const Caso& c : casos) {
        // Empties the list between cases, as the rows added below are never in the table.
        tela->Q_Pagamento_Ordem.Close();
        tela->Q_Pagamento_Ordem.Open();
        int forma = 1;
        for (double p : c.linhas) carregaPagamento({forma++, p});
        dialogs.clear();
        corpo([](TF_Compra_Direta_Ordem& f) { f.Close(); });
        EXPECT_EQ(disse(somaDiferente), c.aviso) << c.linhas.size();
    }
}

// ---------------------------------------------------------------------------
// The cost due date

TEST_F(CorpoOrdemTest, CostDateIsAskedWhenThePriceTableFollowsPurchases)
{
    // Turned on before the screen opens; with this setting, closing the header first asks for the
    // cost due date.
    db.exec(QStringLiteral("update korva_mat.parametro_materiais set compra_atualiza_tabela_preco = 1"));
    ASSERT_NE(abreOrdem(), nullptr);
    const QString documento = QStringLiteral("%1/%2").arg(ano).arg(numero);
    const QDate vencimento = QDate::currentDate().addDays(45);
    const QString pergunta =
        QStringLiteral("Se não informar um Vencimento, a Tabela de Preço não será atualizada. Deseja Continuar?");
    corpo([&](TF_Compra_Direta_Ordem& f) {
        // Left unposted on purpose, to see that cancelling the cost date throws away the header's
        // edits as well.
        digita(f, f.DBEdit4, QStringLiteral("DESCARTADO"));
        noCusto([&](TF_Compra_Direta_Custo& c) {
            EXPECT_EQ(c.Caption(), QStringLiteral("Compra Direta - Custo"));
            EXPECT_FALSE(c.cancela);
            screenshot(&c, "custo.png");
            QTest::mouseClick(c.B_Cancela, Qt::LeftButton);
            EXPECT_FALSE(c.isVisible());
        });
        QTest::mouseClick(f.B_Sair, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible()) << "a cancelled cost date keeps the header open";
        // A flag left set would make the next close look cancelled before the buyer had answered.
        EXPECT_FALSE(f.F_Compra_Direta_Custo->cancela) << "reset for the next close";
        EXPECT_EQ(tela->Q_Ordem_Compra.FieldByName(QStringLiteral("NUMERO_ORDEM")).AsString(), documento)
            << "the header's unposted edits are discarded";
        EXPECT_EQ(f.DBEdit4->Text(), documento);

        // The second close asks for the date again, so a new script is needed; the first was used
        // up by the cancelled attempt.
        noCusto([&](TF_Compra_Direta_Custo& c) {
            // Empty date: "No" stays in the dialog.
            dialogs.clear();
            dialogs.push(ui::mrNo);
            QTest::mouseClick(c.B_OK, Qt::LeftButton);
            EXPECT_EQ(dialogs.texts(), QStringList{pergunta});
            EXPECT_TRUE(c.isVisible());
            // With a date filled in, OK closes without the question, so no further answer is
            // queued.
            digita(c, c.AdrockDBDateTimeEdit1, dataTexto(vencimento));
            QTest::mouseClick(c.B_OK, Qt::LeftButton);
            EXPECT_FALSE(c.isVisible());
        });
        QTest::mouseClick(f.B_Sair, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    gravaCabecalho();
    EXPECT_EQ(coluna("vencimento_custo::date").toDate(), vencimento);
    // The text typed before the cancelled close did not come back with the second one.
    EXPECT_EQ(coluna("numero_ordem").toString(), documento);

    // "&OK" on an empty date answered Yes closes both, the date left empty.
    tela->Q_Ordem_Compra.Edit();
    // Emptied again, since the date saved above would otherwise be shown and OK would have nothing
    // to ask.
    tela->Q_Ordem_Compra.FieldByName(QStringLiteral("VENCIMENTO_CUSTO")).Clear();
    corpo([&](TF_Compra_Direta_Ordem& f) {
        noCusto([&](TF_Compra_Direta_Custo& c) {
            dialogs.push(ui::mrYes);
            QTest::mouseClick(c.B_OK, Qt::LeftButton);
        });
        QTest::mouseClick(f.B_Sair, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
    });
    gravaCabecalho();
    // Answering Yes lets the close go on but fills in no date of its own: the column ends up null.
    EXPECT_TRUE(coluna("vencimento_custo").isNull());
}

} // namespace
