// The payment-method register through its controls: new, alter, delete and
// the list's texts that follow the edit.
#include "purchasing/FormaPagamento.h"
#include "tests/surveys/SurveyFixture.h"

using namespace korva;
using namespace korva::test;
using purchasing::TF_Forma_Pagamento;
using purchasing::TF_Forma_Pagamento_Detalhe;

namespace {

// The list opens after the base set-up and is freed before the base tear-down, so the form lives
// inside the fixture's lifetime.
class FormaPagamentoTest : public SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        lista = ui::Form::Create<TF_Forma_Pagamento>();
        lista->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lista));
    }
    void TearDown() override
    {
        lista->Free();
        SurveyFixture::TearDown();
    }

    // One text for the whole table in code order, each entry as code:descricao:data:dias:tipo. A
    // null dias prints as "-", because a null would make its entry null and string_agg would drop
    // it.
    QString tabela()
    {
        return db.scalar(QStringLiteral("select string_agg(codigo_forma_pagamento || ':' || descricao || ':' || data || ':' ||"
                                        " coalesce(dias::text, '-') || ':' || tipo, ',' order by codigo_forma_pagamento)"
                                        " from korva_mat.forma_pagamento")).toString();
    }
    // What the grid shows on the current row, column by column.
    QStringList linha()
    {
        auto* m = lista->DBGrid1->model();
        // RecNo() counts from one, the model's rows from zero.
        const int row = lista->Q_Forma_Pagamento.RecNo() - 1;
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c) out << m->index(row, c).data().toString();
        return out;
    }

    TF_Forma_Pagamento* lista = nullptr;
};

} // namespace

TEST_F(FormaPagamentoTest, ANewMethodIsATermMethodWithoutDate)
{
    ASSERT_EQ(lista->DBGrid1->model()->rowCount(), 3);
    // Queued before the click on B_Novo, which opens the dialog modally and returns after the
    // handler has closed it.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Forma_Pagamento_Detalhe&>(f);
        EXPECT_EQ(d.Caption(), QStringLiteral("Detalhes Forma de Pagamento"));
        EXPECT_EQ(d.ActiveControl(), d.DBEdit1);
        EXPECT_EQ(d.AdrockDBRadioGroup1->ItemIndex(), 1); // "A Prazo"
        EXPECT_FALSE(d.DBCheckBox1->Checked());
        type(d.DBEdit1, QStringLiteral("7"));
        type(d.DBEdit2, QStringLiteral("boleto 30 dias"));
        // Typed in lower case, held in capitals.
        EXPECT_EQ(d.DBEdit2->text(), QStringLiteral("BOLETO 30 DIAS"));
        type(d.DBEdit3, QStringLiteral("30"));
        shot(&d, QStringLiteral("forma_pagamento_detalhe"));
        QTest::mouseClick(d.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);
    // The leading comma shows that 7 sorts after the seeded rows. Its data is 0 and its tipo PR,
    // the dialog's defaults left untouched.
    EXPECT_TRUE(tabela().endsWith(QStringLiteral(",7:BOLETO 30 DIAS:0:30:PR")));
    EXPECT_EQ(linha(), (QStringList{QStringLiteral("7"), QStringLiteral("BOLETO 30 DIAS"), QStringLiteral("A Prazo"),
                                    QStringLiteral("Não"), QStringLiteral("30")}));
    shot(lista, QStringLiteral("forma_pagamento"));
}

TEST_F(FormaPagamentoTest, ChangedOptionsShowInTheListRightAfterSaving)
{
    // B_Altera works on the current row, so the list is placed on method 2 first.
    ASSERT_TRUE(lista->Q_Forma_Pagamento.Locate(QStringLiteral("CODIGO_FORMA_PAGAMENTO"), 2));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Forma_Pagamento_Detalhe&>(f);
        clickOption(d.AdrockDBRadioGroup1, 0); // "À Vista"
        d.DBCheckBox1->setFocus();
        QTest::keyClick(d.DBCheckBox1, Qt::Key_Space);
        QTest::mouseClick(d.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(linha(), (QStringList{QStringLiteral("2"), QStringLiteral("28 DIAS"), QStringLiteral("A Vista"),
                                    QStringLiteral("Sim"), QStringLiteral("28")}));
    // The whole table is compared, so a save that touched methods 1 or 4 as well would fail here.
    EXPECT_EQ(tabela(), QStringLiteral("1:A VISTA:0:0:VI,2:28 DIAS:1:28:VI,4:DATA COMBINADA:1:-:PR"));

    // Back to term, without date: the texts follow again.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<TF_Forma_Pagamento_Detalhe&>(f);
        clickOption(d.AdrockDBRadioGroup1, 1);
        d.DBCheckBox1->setFocus();
        QTest::keyClick(d.DBCheckBox1, Qt::Key_Space);
        QTest::mouseClick(d.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    // Takes the two columns whose texts are worked out from stored codes: PR reads "A Prazo" and 0
    // reads "Não".
    EXPECT_EQ(linha().mid(2, 2), (QStringList{QStringLiteral("A Prazo"), QStringLiteral("Não")}));
    EXPECT_TRUE(tabela().contains(QStringLiteral("2:28 DIAS:0:28:PR")));
}

TEST_F(FormaPagamentoTest, DeleteAsksAndTitleClickOrders)
{
    ASSERT_TRUE(lista->Q_Forma_Pagamento.Locate(QStringLiteral("CODIGO_FORMA_PAGAMENTO"), 4));
    // The answer is queued before the click that raises the question.
    dialogs.push(ui::mrNo);
    QTest::mouseClick(lista->B_Exclui, Qt::LeftButton);
    EXPECT_EQ(lista->Q_Forma_Pagamento.RecordCount(), 3);
    dialogs.push(ui::mrYes);
    QTest::mouseClick(lista->B_Exclui, Qt::LeftButton);
    // Both clicks must ask, the refused one and the accepted one.
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("Deseja excluir registro?")));
    // Method 2 is back at its seeded values, as the changes of the test above went to another
    // database.
    EXPECT_EQ(tabela(), QStringLiteral("1:A VISTA:0:0:VI,2:28 DIAS:0:28:PR"));
    EXPECT_EQ(lista->Q_Forma_Pagamento.RecordCount(), 2);

    // As text "28 DIAS" sorts before "A VISTA", the reverse of code order, so the title click has
    // a visible effect. The second click turns the order round.
    lista->DBGrid1->OnTitleClick(*lista->DBGrid1, 1); // by description: "28 DIAS" first
    lista->Q_Forma_Pagamento.First();
    EXPECT_EQ(lista->Q_Forma_Pagamento.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("28 DIAS"));
    lista->DBGrid1->OnTitleClick(*lista->DBGrid1, 1); // and back
    lista->Q_Forma_Pagamento.First();
    EXPECT_EQ(lista->Q_Forma_Pagamento.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("A VISTA"));
}
