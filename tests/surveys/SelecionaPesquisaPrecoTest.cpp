// The choice among a supplier's valid surveys, used as the purchasing screen
// uses it: close, set the supplier, open, show, read the id.
#include "purchasing/SelecionaPesquisaPreco.h"
#include "tests/surveys/SurveyFixture.h"

using namespace korva;
using namespace korva::test;
using purchasing::TF_Seleciona_Pesquisa_Preco;

namespace {

// Checks the form that lists one supplier's currently valid surveys and lets the user pick one.
// Each test inserts surveys through the base fixture, then calls abre to reload the form's query
// for a supplier. The modal test goes on to drive the grid and buttons, and reads the choice from
// the query's current row, so form and tests share one cursor.
class SelecionaPesquisaTest : public SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        selecao = ui::Form::Create<TF_Seleciona_Pesquisa_Preco>();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the form goes before the base fixture it was created on top of.
        selecao->Free();
        SurveyFixture::TearDown();
    }

    // The rows offered for a supplier, as "id type valid-until".
    QStringList abre(int fornecedor)
    {
        auto& q = selecao->Q_Pesquisa_Preco;
        // Closed first so that Open runs again with the new supplier instead of keeping the
        // previous rows.
        q.Close();
        q.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsInteger(fornecedor);
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).AsString() + QLatin1Char(' ') +
                        q.FieldByName(QStringLiteral("DESCRICAO_TIPO_PESQUISA")).AsString() + QLatin1Char(' ') +
                        q.FieldByName(QStringLiteral("DATA_VALIDADE")).DisplayText();
        // The loop leaves the cursor at the end; going back to the first row lets callers read
        // fields and gives Key_Down a known start.
        q.First();
        return rows;
    }

    TF_Seleciona_Pesquisa_Preco* selecao = nullptr;
};

} // namespace

TEST_F(SelecionaPesquisaTest, OffersOnlyTheSuppliersSurveysValidTodayByDate)
{
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    pesquisa(10, -30, -1);                            // ended yesterday
    // The second and third arguments are day offsets from today for start and end, so 0 as the end
    // tests the inclusive limit.
    const qint64 recente = pesquisa(10, -2, 0, "P"); // valid until today
    // Inserted after recente but expected before it, so the rows do not follow insertion order;
    // the earlier start (-9 against -2) comes first.
    const qint64 antiga = pesquisa(10, -9, 20, "T");
    pesquisa(11, -1, 10); // another supplier's
    EXPECT_EQ(abre(10), (QStringList{QString::number(antiga) + QStringLiteral(" Tabela Preço ") +
                                         QDate::currentDate().addDays(20).toString(QStringLiteral("dd/MM/yyyy")),
                                     QString::number(recente) + QStringLiteral(" Promoção ") + hoje}));
    EXPECT_TRUE(abre(12).isEmpty());
    // Supplier 12 left the query empty, so supplier 10 is loaded again to have a row to read.
    abre(10);
    EXPECT_EQ(selecao->Q_Pesquisa_Preco.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).AsString(),
              QStringLiteral("Embalagens Serra Azul"));
}

TEST_F(SelecionaPesquisaTest, OkReturnsTheChosenRowAndCancelReturnsCancel)
{
    pesquisa(10, -9, 20, "T");
    const qint64 segunda = pesquisa(10, -2, 5, "C");
    ASSERT_EQ(abre(10).size(), 2);
    EXPECT_EQ(selecao->Caption(), QStringLiteral("Selecione a pesquisa preço..."));
    // Queued before ShowModal, which does not return until the dialog closes.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& s = static_cast<TF_Seleciona_Pesquisa_Preco&>(f);
        EXPECT_EQ(s.DBGrid1->model()->rowCount(), 2);
        EXPECT_EQ(s.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tipo Pesquisa"));
        shot(&s, QStringLiteral("seleciona_pesquisa"));
        QTest::keyClick(s.DBGrid1, Qt::Key_Down); // the second survey
        QTest::mouseClick(s.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(selecao->ShowModal(), ui::mrOk);
    // The query stays open after the dialog closes, on the row chosen in the grid.
    EXPECT_EQ(selecao->Q_Pesquisa_Preco.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).AsInteger(), segunda);

    // The same instance serves the next supplier.
    pesquisa(11, 0, 1);
    ASSERT_EQ(abre(11).size(), 1);
    ui::ModalDriver::push([&](ui::Form& f) { QTest::mouseClick(static_cast<TF_Seleciona_Pesquisa_Preco&>(f).B_Cancela, Qt::LeftButton); });
    EXPECT_EQ(selecao->ShowModal(), ui::mrCancel);
}
