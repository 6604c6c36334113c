// Supplier price surveys through their controls on a real database: the list
// and its search, the record form with items and payments, the freight rules,
// the copy, the conversion test and the read-only display from the selection.
#include "purchasing/PesquisaPreco.h"
#include "purchasing/PesquisaPrecoCopia.h"
#include "purchasing/PesquisaPrecoItem.h"
#include "purchasing/SelecionaPesquisaPreco.h"
#include "purchasing/TestarFatorConversao.h"
#include "tests/support/TextoInteiro.h"
#include "tests/surveys/SurveyFixture.h"

using namespace korva;
using namespace korva::test;
using namespace korva::purchasing;
using platform::db::DataSetState;

namespace {

using Detalhe = TF_Pesquisa_Preco_Novo_Detalhe;
using Item = TF_Pesquisa_Preco_Novo_Detalhe_Item;
using Pagamento = TF_Pesquisa_Preco_Novo_Detalhe_Pagamento;

// Keeps the list form open during each test. The helpers either type into its search panel as a
// user would or write surveys straight to the tables.
class PesquisaPrecoTest : public SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        lista = ui::Form::Create<TF_Pesquisa_Preco_Novo>();
        lista->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lista));
    }
    void TearDown() override
    {
        lista->Free();
        SurveyFixture::TearDown();
    }

    // Replaces what a control holds by the typed text and leaves it (its exit runs).
    static void retype(QLineEdit* w, const QString& text, QWidget* next = nullptr)
    {
        // Handling the pending events lets whatever the control does on entry finish before the
        // text is selected. Selecting everything makes the typed text replace the old one instead
        // of joining it.
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        w->selectAll();
        typeInto(w, text);
        // Moving the focus on is what runs the control's exit. Without next the focus stays, and
        // the exit is left to what the test does afterwards.
        if (next) {
            next->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
        }
    }
    // Types the supplier into the search panel and runs the search.
    void busca(const QString& fornecedor)
    {
        // Leaving Edit1 for the grid runs the supplier's exit before the search starts. "0"
        // searches every supplier.
        retype(lista->Edit1, fornecedor, lista->DBGrid1);
        QTest::mouseClick(lista->b_executa, Qt::LeftButton);
    }
    // A survey with one item and two payments written by SQL.
    qint64 pesquisaCompleta()
    {
        // The base helper writes the header for supplier 10. The update below adds FOB freight
        // with carrier 1, a seller and a note, which the freight and copy tests look for.
        const qint64 id = pesquisa(10, -3, 10, "T");
        db.scalar(QStringLiteral("update korva_mat.pesquisa_preco_fornecedor set vendedor = 'Marcos', tipo_frete = 'F',"
                                 " sequencial_transportadora = 1, valor_frete = 0, observacao = 'Tabela de dezembro'"
                                 " where id_pesquisa_preco_fornecedor = $1"),
                  {id});
        db.scalar(QStringLiteral("insert into korva_mat.item_pesquisa_preco_fornecedor (id_item_pesq_preco_fornecedor,"
                                 " id_pesquisa_preco_fornecedor, codigo_material, preco, desconto, icms, ipi, unidade_medida,"
                                 " fator_conversao, compra_minima, desconto_promocional)"
                                 " values (nextval('korva_mat.sq_item_pesq_preco_fornecedor'), $1, 101, 25.5, 2, 12, 5, 'DZ', 10, 3, null)"),
                  {id});
        // The two shares, 70 and 30, add up to 100. Method 4 carries a date and method 2 none. No
        // columns are named, so the values must follow the table's column order.
        db.scalar(QStringLiteral("insert into korva_mat.pagamento_pes_preco_fornecedor values"
                                 " (nextval('korva_mat.sq_pag_pes_preco_fornecedor'), $1, 2, null, 70),"
                                 " (nextval('korva_mat.sq_pag_pes_preco_fornecedor'), $1, 4, current_date + 20, 30)"),
                  {id});
        return id;
    }
    // Results come back as text, counts too, so they are compared with "1" and not 1.
    QString rows(const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toString(); }

    TF_Pesquisa_Preco_Novo* lista = nullptr;
};

// The same day, month and year form as the date edits and as to_char with DD/MM/YYYY, so one text
// compares with both.
const QString hoje() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

TEST_F(PesquisaPrecoTest, ASurveyIsMadeWithItemsAndPayments)
{
    // Supplier 10 has no survey at the start, so the counts below see just what this test makes.
    busca(QStringLiteral("10"));
    EXPECT_EQ(lista->Label3->text(), QStringLiteral("Embalagens Serra Azul"));
    ASSERT_TRUE(lista->Q_Pesquisa_Preco.IsEmpty());

    // The handlers nest like the dialogs: this one runs while the survey form is modal, and each
    // inner one is queued right before the click that opens its dialog. Capturing by reference
    // works because each click returns after its dialog has closed.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<Detalhe&>(f);
        EXPECT_EQ(d.DBEdit1->text(), QStringLiteral("10"));
        EXPECT_EQ(d.DBText1->text(), QStringLiteral("Embalagens Serra Azul"));
        EXPECT_EQ(d.DBDateEdit1->text(), hoje());
        EXPECT_EQ(d.DBDateEdit2->text(), hoje());
        EXPECT_EQ(d.DBRadioGroup1->ItemIndex(), 0);       // "Consulta"
        EXPECT_EQ(d.AdrockDBRadioGroup1->ItemIndex(), 0); // "CIF"
        // Nothing is stored yet, so the supplier can still be changed; after the first item the
        // same edit is disabled.
        EXPECT_TRUE(d.DBEdit1->isEnabled());
        // 101 directly and through its group: once; 201 is another supplier's.
        QStringList materiais;
        // Collects the codes in the order shown, so the comparison fails on a duplicate and on a
        // wrong order alike.
        for (d.Q_Material.First(); !d.Q_Material.Eof(); d.Q_Material.Next())
            materiais << d.Q_Material.FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsString();
        EXPECT_EQ(materiais, (QStringList{QStringLiteral("102"), QStringLiteral("101"), QStringLiteral("103")}));

        // The first item writes the survey first; the dialog prices the item.
        ASSERT_TRUE(d.Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 101));
        ui::ModalDriver::push([&](ui::Form& f2) {
            auto& it = static_cast<Item&>(f2);
            EXPECT_EQ(it.Caption(), QStringLiteral("Detalhe do Material"));
            EXPECT_FALSE(it.B_Novo->isVisible());
            EXPECT_EQ(it.DBText2->text(), QStringLiteral("CAIXA PAPELAO 60X40"));
            EXPECT_EQ(it.DBEdit1->text(), QStringLiteral("DZ"));
            EXPECT_EQ(it.DBText4->text(), QStringLiteral("Unidade"));
            // The unit already reads DZ. Typing it again and leaving runs the exit, after which
            // DBText3 has to give the unit's name.
            retype(it.DBEdit1, QStringLiteral("DZ"), it.DBEdit3);
            EXPECT_EQ(it.DBText3->text(), QStringLiteral("Dúzia"));
            retype(it.DBEdit3, QStringLiteral("100"), it.DBEdit4);
            retype(it.DBEdit4, QStringLiteral("10"), it.DBEdit10);
            retype(it.DBEdit10, QStringLiteral("5"), it.DBEdit6);
            retype(it.DBEdit6, QStringLiteral("10"), it.DBEdit7);
            // 100 less 10% is 90.00, less the promotional 5% is 85.50, plus 10% IPI is 94.05. The
            // figure follows the typed rates before anything is saved.
            EXPECT_EQ(it.DBText5->text(), QStringLiteral("94,05"));
            shot(&it, QStringLiteral("pesquisa_item"));
            QTest::mouseClick(it.B_Grava, Qt::LeftButton);
        });
        QTest::mouseClick(d.b_adiciona, Qt::LeftButton);
        // The survey's own row is in the table although the form is still open: the item refers to
        // it by id, so it has to be written first.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from korva_mat.pesquisa_preco_fornecedor")), QStringLiteral("1"));
        // Edit and not Insert, as the record now exists and the form goes on changing it.
        EXPECT_EQ(d.MainTable->State(), DataSetState::Edit);
        EXPECT_FALSE(d.DBEdit1->isEnabled()); // the supplier stays once written
        EXPECT_EQ(d.Q_Item.RecordCount(), 1);
        // A quoted material leaves the list of those on offer, which falls from three to two.
        EXPECT_FALSE(d.Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 101));
        EXPECT_EQ(d.Q_Material.RecordCount(), 2);

        // A material without a default conversion is refused.
        ASSERT_TRUE(d.Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 103));
        // No handler is queued for this click: the refusal has to come as a message, with no item
        // dialog opened.
        QTest::mouseClick(d.b_adiciona, Qt::LeftButton);
        // dialogs.texts() grows over the whole test, so the indexes used from here on count the
        // messages so far.
        EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Precisa ter uma conversão default para o material 103\rProcesso Cancelado !"));
        EXPECT_EQ(d.Q_Item.RecordCount(), 1);

        // Payments: the first proposes 100; a method without date drops a typed date.
        d.PageControl1->SetActivePage(d.TabSheet2);
        ui::ModalDriver::push([&](ui::Form& f2) {
            auto& p = static_cast<Pagamento&>(f2);
            // The dialog proposes what is missing to 100: all of it for the first payment, and 100
            // - 60 = 40 for the second.
            EXPECT_EQ(p.DBEdit2->text(), QStringLiteral("100,00%"));
            retype(p.DBEdit1, QStringLiteral("4"), p.DBDateEdit1);
            EXPECT_EQ(p.DBText1->text(), QStringLiteral("DATA COMBINADA"));
            EXPECT_TRUE(p.DBDateEdit1->isEnabled());
            typeInto(p.DBDateEdit1, QStringLiteral("20122026"));
            // Going from method 4 to 2 has to empty the date as well as lock it, or the typed date
            // would be stored with a method that takes none.
            retype(p.DBEdit1, QStringLiteral("2"), p.DBEdit2);
            EXPECT_FALSE(p.DBDateEdit1->isEnabled());
            EXPECT_FALSE(p.DBDateEdit1->Date().isValid());
            retype(p.DBEdit2, QStringLiteral("60"));
            shot(&p, QStringLiteral("pesquisa_pagamento"));
            QTest::mouseClick(p.B_Grava, Qt::LeftButton);
        });
        QTest::mouseClick(d.b_adiciona_pagamento, Qt::LeftButton);
        // The message does not undo the payment: the next dialog proposes 40, so the 60 counted.
        EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Percentual não atingiu 100% !"));
        ui::ModalDriver::push([&](ui::Form& f2) {
            auto& p = static_cast<Pagamento&>(f2);
            EXPECT_EQ(p.DBEdit2->text(), QStringLiteral("40,00%"));
            retype(p.DBEdit1, QStringLiteral("1"), p.DBEdit2);
            QTest::mouseClick(p.B_Grava, Qt::LeftButton);
        });
        QTest::mouseClick(d.b_adiciona_pagamento, Qt::LeftButton);
        EXPECT_EQ(dialogs.texts().size(), 2); // exactly 100: no message
        QTest::mouseClick(d.b_adiciona_pagamento, Qt::LeftButton); // 100 stored: no dialog
        EXPECT_EQ(dialogs.texts().value(2), QStringLiteral("Percentual atingiu ou ultrapassou 100% !"));
        EXPECT_EQ(d.Q_Forma_Pagamento.RecordCount(), 2);

        // The seller is typed after the items and payments are stored, so it shows that the final
        // save also takes later changes to the survey itself.
        retype(d.DBEdit4, QStringLiteral("Marcos"));
        shot(&d, QStringLiteral("pesquisa_fechamento"));
        d.PageControl1->SetActivePage(d.TabSheet1);
        shot(&d, QStringLiteral("pesquisa_itens"));
        QTest::mouseClick(d.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Novo, Qt::LeftButton);

    // Read from the table and not from the form. The two letters C are "Consulta" and "CIF", the
    // choices the form opened with.
    EXPECT_EQ(rows(QStringLiteral("select string_agg(to_char(data, 'DD/MM/YYYY') || ' ' || codigo_fornecedor || ' ' ||"
                                  " to_char(data_validade, 'DD/MM/YYYY') || ' ' || tipo_pesquisa_preco || ' ' || tipo_frete || ' ' ||"
                                  " valor_frete || ' ' || vendedor, ',') from korva_mat.pesquisa_preco_fornecedor")),
              hoje() + QStringLiteral(" 10 ") + hoje() + QStringLiteral(" C C 0.00 Marcos"));
    // The factor 12.00 was not typed in the dialog. The last figure comes from the database's own
    // function and has to match the 94,05 the dialog showed.
    EXPECT_EQ(rows(QStringLiteral("select string_agg(codigo_material || ' ' || preco::numeric(9,2) || ' ' || desconto::numeric(5,2) || ' ' ||"
                                  " desconto_promocional::numeric(5,2) || ' ' || desconto_outros::numeric(5,2) || ' ' || ipi::numeric(5,2) || ' ' ||"
                                  " unidade_medida || ' ' || fator_conversao::numeric(9,2) || ' ' ||"
                                  " korva_mat.calcula_preco_liquido(preco, desconto, desconto_promocional, desconto_outros, ipi), ',')"
                                  " from korva_mat.item_pesquisa_preco_fornecedor")),
              QStringLiteral("101 100.00 10.00 5.00 0.00 10.00 DZ 12.00 94.05"));
    // Sorted by share, so 60 comes first. "-" stands for no date, which confirms that the date
    // typed for method 4 is gone.
    EXPECT_EQ(rows(QStringLiteral("select string_agg(codigo_forma_pagamento || ' ' || coalesce(data::text, '-') || ' ' ||"
                                  " percentual::numeric(5,2), ',' order by percentual desc) from korva_mat.pagamento_pes_preco_fornecedor")),
              QStringLiteral("2 - 60.00,1 - 40.00"));
    // In the list, and offered for ordering on the day it was made.
    EXPECT_EQ(lista->Q_Pesquisa_Preco.RecordCount(), 1);
    EXPECT_EQ(lista->Q_Pesquisa_Preco.FieldByName(QStringLiteral("Descrição do Tipo de Pesquisa")).AsString(), QStringLiteral("Consulta"));
    // The selection form is created but not shown; its query is opened by hand with the supplier
    // as its parameter.
    auto* selecao = ui::Form::Create<TF_Seleciona_Pesquisa_Preco>();
    selecao->Q_Pesquisa_Preco.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsInteger(10);
    selecao->Q_Pesquisa_Preco.Open();
    EXPECT_EQ(selecao->Q_Pesquisa_Preco.RecordCount(), 1);
    selecao->Free();
    shot(lista, QStringLiteral("pesquisa_lista"));
}

TEST_F(PesquisaPrecoTest, RemovingAnItemOffersTheMaterialAgainAndTheFreightRulesHold)
{
    // This survey has freight "F", carrier 1, one item for material 101 and two payments, all
    // stored before the form opens.
    const qint64 id = pesquisaCompleta();
    busca(QStringLiteral("0"));
    ASSERT_TRUE(lista->Q_Pesquisa_Preco.Locate(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"), id));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<Detalhe&>(f);
        EXPECT_FALSE(d.DBEdit1->isEnabled());
        EXPECT_EQ(d.ActiveControl(), d.DBDateEdit1);
        // Material 101 is quoted already, so two of the three remain on offer.
        EXPECT_EQ(d.Q_Material.RecordCount(), 2);
        ASSERT_EQ(d.Q_Item.RecordCount(), 1);
        // 25.5 less 2% is 24.99, and 5% IPI on top gives 26.2395, shown as 26,24. The item's ICMS
        // of 12 does not enter.
        EXPECT_EQ(d.Q_Item.FieldByName(QStringLiteral("PRECO_LIQUIDO")).DisplayText(), QStringLiteral("26,24"));
        // The item's row is gone right after the click, before B_Grava, and its material goes back
        // on offer.
        QTest::mouseClick(d.b_remove, Qt::LeftButton);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from korva_mat.item_pesquisa_preco_fornecedor")), QStringLiteral("0"));
        EXPECT_TRUE(dialogs.calls().isEmpty()); // no question
        EXPECT_EQ(d.Q_Material.RecordCount(), 3);

        // Freight: FOB with a carrier on opening.
        d.PageControl1->SetActivePage(d.TabSheet2);
        // isVisible() is true just when a widget's parents are shown too, so the page has to be in
        // front before the checks on its controls mean anything.
        QApplication::processEvents();
        EXPECT_TRUE(d.DBEdit3->isEnabled());
        EXPECT_EQ(d.DBText2->text(), QStringLiteral("Transportes Cerrado"));
        EXPECT_FALSE(d.DBEdit2->isVisible());
        clickOption(d.AdrockDBRadioGroup1, 2); // "A Retirar" shows the value
        EXPECT_TRUE(d.DBEdit2->isVisible());
        EXPECT_TRUE(d.DBEdit3->isEnabled());
        // A value other than zero is entered so that the change to FOB has something to clear.
        retype(d.DBEdit2, QStringLiteral("150"), d.DBEdit4);
        clickOption(d.AdrockDBRadioGroup1, 1); // "FOB": value 0 and hidden, carrier kept
        EXPECT_FALSE(d.DBEdit2->isVisible());
        // Checked in the record, since a hidden edit could still leave 150 to be saved.
        EXPECT_EQ(d.MainTable->FieldByName(QStringLiteral("Valor do Frete")).AsFloat(), 0.0);
        EXPECT_EQ(d.DBEdit3->text(), QStringLiteral("1"));
        clickOption(d.AdrockDBRadioGroup1, 0); // "CIF": no carrier
        EXPECT_FALSE(d.DBEdit3->isEnabled());
        EXPECT_FALSE(d.b_transportadora->isEnabled());
        EXPECT_FALSE(d.DBText2->isVisible());
        // The record has to lose both the carrier's key and the name looked up from it, not merely
        // hide them.
        EXPECT_TRUE(d.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).IsNull());
        EXPECT_EQ(d.MainTable->FieldByName(QStringLiteral("Razão Social da Transportadora")).AsString(), QString());
        QTest::mouseClick(d.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    // After saving, neither the 150 typed on the way nor carrier 1 from the start is left in the
    // table.
    EXPECT_EQ(rows(QStringLiteral("select tipo_frete || ' ' || valor_frete || ' ' || coalesce(sequencial_transportadora::text, '-')"
                                  " from korva_mat.pesquisa_preco_fornecedor")),
              QStringLiteral("C 0.00 -"));
}

TEST_F(PesquisaPrecoTest, TheListSearchesBySupplierPeriodAndMaterial)
{
    // Three surveys that the filters tell apart: a and b share supplier 10 but differ in age, and
    // c belongs to supplier 11 and is the one with an item for material 201.
    const qint64 a = pesquisa(10, -40, -10);
    const qint64 b = pesquisa(10, -2, 5);
    const qint64 c = pesquisa(11, -1, 5);
    db.scalar(QStringLiteral("insert into korva_mat.item_pesquisa_preco_fornecedor (id_item_pesq_preco_fornecedor,"
                             " id_pesquisa_preco_fornecedor, codigo_material) values (90, $1, 201)"),
              {c});
    // Walks the list in its own order, so the comparisons check the sorting as well as the
    // selection. The dataset is left at its end.
    auto ids = [&] {
        QStringList out;
        auto& q = lista->Q_Pesquisa_Preco;
        for (q.First(); !q.Eof(); q.Next()) out << q.FieldByName(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR")).AsString();
        return out;
    };
    auto n = [](qint64 v) { return QString::number(v); };
    EXPECT_TRUE(ids().isEmpty()); // nothing before the first run
    busca(QStringLiteral("0"));
    EXPECT_EQ(lista->Label3->text(), QStringLiteral("<Todos>"));
    EXPECT_EQ(ids(), (QStringList{n(a), n(b), n(c)}));
    busca(QStringLiteral("10"));
    EXPECT_EQ(ids(), (QStringList{n(a), n(b)}));

    QTest::mouseClick(lista->CheckBox1, Qt::LeftButton);
    EXPECT_TRUE(lista->DateEdit1->isEnabled());
    // The period covers the last five days. Supplier 10 is still in the panel, so both filters
    // apply: a, 40 days old, falls out by date and c by supplier.
    lista->DateEdit1->SetDate(QDate::currentDate().addDays(-5));
    lista->DateEdit2->SetDate(QDate::currentDate());
    QTest::mouseClick(lista->b_executa, Qt::LeftButton);
    EXPECT_EQ(ids(), QStringList{n(b)});
    QTest::mouseClick(lista->CheckBox1, Qt::LeftButton);
    EXPECT_FALSE(lista->DateEdit1->isEnabled());
    // Unticking empties the date as well as disabling it, so no old period stays behind in a
    // locked edit.
    EXPECT_FALSE(lista->DateEdit1->Date().isValid());

    busca(QStringLiteral("0"));
    QTest::mouseClick(lista->CheckBox2, Qt::LeftButton);
    EXPECT_TRUE(lista->Edit2->isEnabled());
    // The box is ticked with no material entered, so the search has to stop with a message.
    QTest::mouseClick(lista->b_executa, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Precisa digitar um material !")});
    retype(lista->Edit2, QStringLiteral("201"), lista->DBGrid1);
    EXPECT_EQ(lista->Label4->text(), QStringLiteral("DETERGENTE ALCALINO"));
    QTest::mouseClick(lista->b_executa, Qt::LeftButton);
    EXPECT_EQ(ids(), QStringList{n(c)});
    // Unticking puts the code back to 0 and clears the name, the same rule as for the dates.
    QTest::mouseClick(lista->CheckBox2, Qt::LeftButton);
    EXPECT_EQ(lista->Edit2->text(), QStringLiteral("0"));
    EXPECT_EQ(lista->Label4->text(), QString());

    // Title click orders by the column.
    busca(QStringLiteral("0"));
    // The list stood as a, b, c before, so a single ascending sort might show no change. The
    // second click reverses it, which can be seen.
    lista->DBGrid1->OnTitleClick(*lista->DBGrid1, 0);
    lista->DBGrid1->OnTitleClick(*lista->DBGrid1, 0);
    EXPECT_EQ(ids(), (QStringList{n(c), n(b), n(a)}));
}

TEST_F(PesquisaPrecoTest, ACopyCarriesItemsAndPayments)
{
    const qint64 id = pesquisaCompleta();
    busca(QStringLiteral("10"));
    ASSERT_TRUE(lista->Q_Pesquisa_Preco.Locate(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"), id));
    // Worked out once, so the dates entered in the dialog and those expected in the table are the
    // same values.
    const QDate data = QDate::currentDate().addDays(1), validade = QDate::currentDate().addDays(31);
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& c = static_cast<TF_Pesquisa_Preco_Copia&>(f);
        EXPECT_EQ(c.Caption(), QStringLiteral("Copia Pesquisa de Preço Fornecedor"));
        // OK is clicked three times: with no dates, with the first one alone and with both. The
        // first two clicks must leave the dialog open and add one message each.
        QTest::mouseClick(c.B_OK, Qt::LeftButton);
        EXPECT_TRUE(c.isVisible());
        c.AdrockDateTimeEdit1->SetDate(data);
        QTest::mouseClick(c.B_OK, Qt::LeftButton);
        EXPECT_TRUE(c.isVisible());
        // After the refusal the focus stands on the date that is missing.
        EXPECT_EQ(c.ActiveControl(), c.AdrockDateTimeEdit2);
        c.AdrockDateTimeEdit2->SetDate(validade);
        shot(&c, QStringLiteral("pesquisa_copia"));
        QTest::mouseClick(c.B_OK, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Copiar, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Data inválida !"), QStringLiteral("Data Validade inválida !"),
                                            QStringLiteral("Cópia Efetuada !")}));
    // The module's connection must not be left inside a transaction once the copy is confirmed.
    EXPECT_FALSE(database().connection().InTransaction());
    // The highest id is taken for the copy. The assertion that follows stops the test if no copy
    // was made, as the later checks would then read the original.
    const QString novo = rows(QStringLiteral("select max(id_pesquisa_preco_fornecedor) from korva_mat.pesquisa_preco_fornecedor"));
    ASSERT_NE(novo, QString::number(id));
    EXPECT_EQ(rows(QStringLiteral("select to_char(data, 'DD/MM/YYYY') || ' ' || to_char(data_validade, 'DD/MM/YYYY') || ' ' ||"
                                  " codigo_fornecedor || ' ' || tipo_pesquisa_preco || ' ' || tipo_frete || ' ' || vendedor || ' ' ||"
                                  " observacao || ' ' || sequencial_transportadora from korva_mat.pesquisa_preco_fornecedor"
                                  " where id_pesquisa_preco_fornecedor = $1::bigint"),
                   {novo}),
              data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + validade.toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral(" 10 T F Marcos Tabela de dezembro 1"));
    const QString item = QStringLiteral(
        "select string_agg(codigo_material || ' ' || preco::numeric(9,2) || ' ' || desconto::numeric(5,2) || ' ' || icms::numeric(5,2)"
        " || ' ' || ipi::numeric(5,2) || ' ' || unidade_medida || ' ' || fator_conversao::numeric(9,2) || ' ' || compra_minima::numeric(9,2)"
        " || ' ' || coalesce(desconto_promocional::numeric(5,2)::text, '-'), ',')"
        " from korva_mat.item_pesquisa_preco_fornecedor where id_pesquisa_preco_fornecedor = $1::bigint");
    // The source item was inserted with a null promotional discount, and the copy holds 0.00. A
    // null here would print as "-".
    EXPECT_EQ(rows(item, {novo}), QStringLiteral("101 25.50 2.00 12.00 5.00 DZ 10.00 3.00 0.00"));
    const QString pag = QStringLiteral(
        "select string_agg(codigo_forma_pagamento || ' ' || coalesce(to_char(data, 'DD/MM/YYYY'), '-') || ' ' || percentual::numeric(5,2),"
        " ',' order by codigo_forma_pagamento) from korva_mat.pagamento_pes_preco_fornecedor where id_pesquisa_preco_fornecedor = $1::bigint");
    // Payment dates are carried over as they stand: method 4 keeps its day 20 days ahead, although
    // the copy has new dates of its own.
    EXPECT_EQ(rows(pag, {novo}), QStringLiteral("2 - 70.00,4 ") + QDate::currentDate().addDays(20).toString(QStringLiteral("dd/MM/yyyy")) +
                                     QStringLiteral(" 30.00"));
    EXPECT_EQ(rows(pag, {id}), rows(pag, {novo})); // the original is untouched
    EXPECT_EQ(lista->Q_Pesquisa_Preco.RecordCount(), 2);
}

TEST_F(PesquisaPrecoTest, AFailedCopyLeavesNoPartialSurvey)
{
    const qint64 id = pesquisaCompleta();
    // The payments cannot be written: the header and items copied before them
    // must not stay behind.
    db.exec(QStringLiteral("create function korva_mat.falha() returns trigger language plpgsql as $$ begin"
                           " raise exception 'pagamento recusado'; end $$;"
                           "create trigger falha before insert on korva_mat.pagamento_pes_preco_fornecedor"
                           " for each row execute function korva_mat.falha();"));
    busca(QStringLiteral("10"));
    ASSERT_TRUE(lista->Q_Pesquisa_Preco.Locate(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"), id));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& c = static_cast<TF_Pesquisa_Preco_Copia&>(f);
        // Both dates are valid, so the copy gets past the dialog's checks and as far as the
        // payments.
        c.AdrockDateTimeEdit1->SetDate(QDate::currentDate());
        c.AdrockDateTimeEdit2->SetDate(QDate::currentDate());
        QTest::mouseClick(c.B_OK, Qt::LeftButton);
        // The error leaves the dialog open, so the handler has to cancel it; otherwise the click
        // on B_Copiar would not return.
        EXPECT_TRUE(c.isVisible());
        QTest::mouseClick(c.B_Cancela, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Copiar, Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("pagamento recusado"))) << errors[0].toStdString();
    // The expected error is taken off the list once its text has been checked.
    errors.clear();
    // A transaction still open here would mean that the failed copy was neither committed nor
    // rolled back.
    EXPECT_FALSE(database().connection().InTransaction());
    // One survey and one item are the ones written by SQL; copied rows would make it "2 2".
    EXPECT_EQ(rows(QStringLiteral("select count(*) || ' ' || (select count(*) from korva_mat.item_pesquisa_preco_fornecedor)"
                                  " from korva_mat.pesquisa_preco_fornecedor")),
              QStringLiteral("1 1"));
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Cópia Efetuada !")));
}

TEST_F(PesquisaPrecoTest, TheConversionTestTakesTheFactorOver)
{
    const qint64 id = pesquisaCompleta();
    busca(QStringLiteral("10"));
    ASSERT_TRUE(lista->Q_Pesquisa_Preco.Locate(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"), id));
    // Three dialogs open on top of each other: the survey, its item and the conversion test. Each
    // handler queues the next one before clicking the button that opens it.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<Detalhe&>(f);
        ui::ModalDriver::push([&](ui::Form& f2) {
            auto& it = static_cast<Item&>(f2);
            ui::ModalDriver::push([&](ui::Form& f3) {
                auto& t = static_cast<TF_Testar_Fator_Conversao_Novo&>(f3);
                QApplication::processEvents();
                EXPECT_EQ(t.Caption(), QStringLiteral("Teste Fator Conversão"));
                EXPECT_EQ(t.ActiveControl(), t.Edit1);
                // The test starts from the item's stored factor, 10.
                EXPECT_EQ(t.Edit2->text(), QStringLiteral("10,00"));
                EXPECT_EQ(t.L_Unidade_Fornecedor->text(), QStringLiteral("Dúzia"));
                EXPECT_EQ(t.L_Unidade_Material->text(), QStringLiteral("Unidade"));
                retype(t.Edit1, QStringLiteral("2"), t.Edit2);
                EXPECT_EQ(t.Edit3->text(), QString()); // the quantity alone recomputes nothing
                retype(t.Edit2, QStringLiteral("12"), t.Edit1);
                // 2 dozens times the factor 12 give 24 units. Leaving the factor does the sum, so
                // it is typed after the quantity.
                EXPECT_EQ(t.Edit3->text(), QStringLiteral("24,00"));
                shot(&t, QStringLiteral("testar_fator"));
                QTest::mouseClick(t.B_OK, Qt::LeftButton);
            });
            QTest::mouseClick(it.SpeedButton1, Qt::LeftButton);
            // The new factor is in the item's record while the item dialog is still open, so
            // B_Grava there is what stores it.
            EXPECT_EQ(d.Q_Item.FieldByName(QStringLiteral("FATOR_CONVERSAO")).AsFloat(), 12.0);
            EXPECT_EQ(it.ActiveControl(), it.DBEdit2);
            QTest::mouseClick(it.B_Grava, Qt::LeftButton);
        });
        QTest::mouseClick(d.b_modifica, Qt::LeftButton);
        // The survey form is left by B_Sair without saving. The factor is stored all the same,
        // because the item dialog wrote its own row.
        QTest::mouseClick(d.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(rows(QStringLiteral("select fator_conversao::numeric(9,2)::text from korva_mat.item_pesquisa_preco_fornecedor")),
              QStringLiteral("12.00"));
}

TEST_F(PesquisaPrecoTest, TheSelectionShowsASurveyReadOnly)
{
    pesquisaCompleta();
    auto* selecao = ui::Form::Create<TF_Seleciona_Pesquisa_Preco>();
    selecao->Q_Pesquisa_Preco.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsInteger(10);
    selecao->Q_Pesquisa_Preco.Open();
    // Queued before ShowModal() below, which blocks until the handler has closed the selection
    // form.
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& s = static_cast<TF_Seleciona_Pesquisa_Preco&>(f);
        ui::ModalDriver::push([&](ui::Form& f2) {
            auto& d = static_cast<Detalhe&>(f2);
            QApplication::processEvents();
            EXPECT_EQ(d.Caption(), QStringLiteral("Detalhe da Pesquisa de Preço"));
            EXPECT_EQ(d.DBText1->text(), QStringLiteral("Embalagens Serra Azul"));
            EXPECT_EQ(d.Q_Item.RecordCount(), 1);
            EXPECT_EQ(d.Q_Forma_Pagamento.RecordCount(), 2);
            EXPECT_FALSE(d.B_Grava->isEnabled());
            // The casts give the braced list a single element type, which the range-based loop has
            // to deduce.
            for (QWidget* w : {static_cast<QWidget*>(d.b_adiciona), static_cast<QWidget*>(d.b_remove), static_cast<QWidget*>(d.b_modifica),
                               static_cast<QWidget*>(d.b_adiciona_pagamento), static_cast<QWidget*>(d.b_transportadora)})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_TRUE(d.DBEdit4->isReadOnly());
            // A mouse click on a disabled button would do nothing and so prove nothing about the
            // handler; Click() calls it directly. The item count at the end of the test shows
            // whether a row was removed.
            d.b_remove->Click(); // even by code: the survey is not being edited
            shot(&d, QStringLiteral("pesquisa_consulta"));
            QTest::mouseClick(d.B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(s.b_detalhe, Qt::LeftButton);
        // Closes the selection too, or ShowModal() would not return.
        QTest::mouseClick(s.B_Cancela, Qt::LeftButton);
    });
    selecao->ShowModal();
    selecao->Free();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from korva_mat.item_pesquisa_preco_fornecedor")), QStringLiteral("1"));
    EXPECT_EQ(F_Pesquisa_Preco_Novo, lista); // the list made for the display is gone
}

TEST_F(PesquisaPrecoTest, TheMaintenanceListOpensAsANormalWindow)
{
    AbrePesquisaPrecoFornecedor(false);
    // QPointer turns null when the form is destroyed, which is how the last check sees that
    // closing also deletes it.
    QPointer<TF_Pesquisa_Preco_Novo> aberta = F_Pesquisa_Preco_Novo;
    ASSERT_TRUE(aberta);
    EXPECT_TRUE(aberta->isVisible());
    EXPECT_EQ(aberta->Caption(), QStringLiteral("Pesquisa de Preço"));
    EXPECT_EQ(aberta->B_Copiar->Caption(), QStringLiteral("&Copiar Pesquisa"));
    QTest::mouseClick(aberta->B_Sair, Qt::LeftButton);
    QApplication::processEvents();
    // processEvents() does not carry out deletions asked for through deleteLater(), so those
    // events are sent explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(aberta);
}

TEST(PrecoLiquidoTest, EachStepIsRoundedToCents)
{
    struct Caso {
        double preco, desconto, promocional, outros, ipi, liquido;
    };
    // The columns are price, discount, promotional discount, other discounts, IPI and the expected
    // net price. Half of 0.35 is 0.175, whose even neighbour is 0.18, so the rule that takes 0.125
    // down takes this one up. 200 less 10% is 180, plus 5% is 189.
    const Caso casos[] = {
        {100, 10, 5, 0, 10, 94.05}, // 90.00, 85.50, 85.50, 94.05
        {10, 33.335, 0, 0, 0, 6.67}, // 6.6665 rounds up: each step, not only the result
        {0.25, 50, 0, 0, 0, 0.12},   // a tie goes to the even cent
        {0.35, 50, 0, 0, 0, 0.18},
        {200, 0, 0, 10, 5, 189.00},
        {0, 10, 10, 10, 10, 0},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(PrecoLiquido(c.preco, c.desconto, c.promocional, c.outros, c.ipi), c.liquido) << c.preco << " " << c.desconto;
}

// These checks need a database but no form, so they do not use the fixture that opens the list.
class PrecoLiquidoBancoTest : public ModuleFixture {};

TEST_F(PrecoLiquidoBancoTest, TheDatabaseFunctionAgreesWithTheDialog)
{
    // No expected prices are written here: the two calculations are compared with each other. The
    // halves at 0.25 and 0.35 show that both round a tie the same way.
    const double casos[][5] = {{100, 10, 5, 0, 10}, {10, 33.335, 0, 0, 0}, {0.25, 50, 0, 0, 0}, {0.35, 50, 0, 0, 0},
                               {1234.56, 7.5, 2.25, 1.125, 15}, {19.99, 0, 0, 0, 12.5}};
    for (const auto& c : casos) {
        // The casts to numeric make the function work in decimals, and float8 brings its result
        // back as a double for the comparison.
        const double banco = db.scalar(QStringLiteral("select korva_mat.calcula_preco_liquido($1::numeric, $2::numeric, $3::numeric,"
                                                      " $4::numeric, $5::numeric)::float8"),
                                       {c[0], c[1], c[2], c[3], c[4]})
                                 .toDouble();
        EXPECT_DOUBLE_EQ(banco, PrecoLiquido(c[0], c[1], c[2], c[3], c[4])) << c[0] << " " << c[1];
    }
    // Null rates count as zero, so the price stays 10.
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select korva_mat.calcula_preco_liquido(10, null, null, null, null)::float8")).toDouble(), 10.0);
}

// A payment goes by the list's "Exclui" after the question; a delete the
// database refuses keeps the row, on the screen and stored, and leaves no
// transaction open; a "no" deletes nothing.
TEST_F(PesquisaPrecoTest, APaymentIsDeletedOnlyWhenTheDatabaseTakesIt)
{
    const qint64 id = pesquisaCompleta();
    const QString pagamentos = QStringLiteral(
        "select string_agg(codigo_forma_pagamento::text, ',' order by codigo_forma_pagamento)"
        " from korva_mat.pagamento_pes_preco_fornecedor");
    // The trigger fires before each row's delete and raises an error, which stands in for any
    // refusal by the database.
    db.exec(QStringLiteral("create function korva_mat.recusa() returns trigger language plpgsql as $$ begin"
                           " raise exception 'exclusão recusada'; end $$;"
                           "create trigger recusa before delete on korva_mat.pagamento_pes_preco_fornecedor"
                           " for each row execute function korva_mat.recusa();"));
    busca(QStringLiteral("10"));
    ASSERT_TRUE(lista->Q_Pesquisa_Preco.Locate(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"), id));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<Detalhe&>(f);
        d.PageControl1->SetActivePage(d.TabSheet2);
        auto& q = d.Q_Forma_Pagamento;
        ASSERT_TRUE(q.Locate(QStringLiteral("CODIGO_FORMA_PAGAMENTO"), 2));

        // The question is answered with yes, so what keeps the payment in this first round is the
        // trigger alone.
        dialogs.push(ui::mrYes);
        QTest::mouseClick(d.b_exclui_pagamento, Qt::LeftButton);
        EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Deseja excluir registro?"));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("exclusão recusada"))) << errors[0].toStdString();
        errors.clear();
        EXPECT_FALSE(database().connection().InTransaction());
        // The form's dataset and the table are checked apart, as a row could vanish from the
        // screen while it is still stored.
        EXPECT_EQ(q.RecordCount(), 2);
        EXPECT_EQ(rows(pagamentos), QStringLiteral("2,4"));

        // Dropping a trigger needs an exclusive lock on the table, which a transaction left open
        // by the failed delete would hold up.
        db.exec(QStringLiteral("drop trigger recusa on korva_mat.pagamento_pes_preco_fornecedor"));
        dialogs.push(ui::mrNo);
        QTest::mouseClick(d.b_exclui_pagamento, Qt::LeftButton);
        EXPECT_EQ(rows(pagamentos), QStringLiteral("2,4"));
        // Placed on method 2 again, so that the accepted delete hits a known row and leaves 4.
        ASSERT_TRUE(q.Locate(QStringLiteral("CODIGO_FORMA_PAGAMENTO"), 2));
        dialogs.push(ui::mrYes);
        // This time the delete goes through the popup menu's entry and not the button; it has to
        // ask the same question.
        d.PopupPagamento->findChild<ui::MenuItem*>(QStringLiteral("Exclui3"))->trigger();
        EXPECT_EQ(rows(pagamentos), QStringLiteral("4"));
        EXPECT_EQ(q.RecordCount(), 1);
        // Three questions in all: the refused delete, the "no" and the one carried out.
        EXPECT_EQ(dialogs.texts().size(), 3);
        QTest::mouseClick(d.B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{});
}

// A quoted price, rate or factor shows every decimal it is stored with.
TEST_F(PesquisaPrecoTest, AnItemShowsEveryDecimalItIsStoredWith)
{
    const qint64 id = pesquisaCompleta();
    // There is no where clause, as the database holds a single item.
    db.exec(QStringLiteral("update korva_mat.item_pesquisa_preco_fornecedor set preco = 9.1234, desconto = 2.125,"
                           " fator_conversao = 10.123456, compra_minima = 3.5"));
    busca(QStringLiteral("0"));
    ASSERT_TRUE(lista->Q_Pesquisa_Preco.Locate(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"), id));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<Detalhe&>(f);
        ASSERT_EQ(d.Q_Item.RecordCount(), 1);
        // IPI was not updated and keeps its 5 from pesquisaCompleta(). Together with 3.5 it shows
        // the lower limit: at least two decimals appear, and more when they are stored.
        const std::pair<const char*, const char*> casos[] = {
            {"PRECO", "9,1234"}, {"DESCONTO", "2,125"}, {"FATOR_CONVERSAO", "10,123456"}, {"COMPRA_MINIMA", "3,50"}, {"IPI", "5,00"}};
        for (const auto& [campo, texto] : casos)
            EXPECT_EQ(d.Q_Item.FieldByName(QString::fromLatin1(campo)).DisplayText(), QString::fromLatin1(texto)) << campo;
        QTest::mouseClick(d.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
}

// The record form's material search finds a name whatever its case and accents, and a typed % or _
// is itself: "Iniciado" positions on the first name that begins so, "Contendo" and "Finalizado" ask
// the database.
TEST_F(PesquisaPrecoTest, TheMaterialSearchIgnoresCaseAndAccentsAndTakesPercentAsItself)
{
    // Material 101 gets an accent, capitals and a final percent sign, and 103 small letters, so
    // each search below differs from the name in case, accent or sign. 102 is left alone as the
    // starting row.
    db.exec(QStringLiteral("update korva_mat.material set nome = 'CAIXA PAPELÃO 60X40 100%' where codigo_material = 101;"
                           "update korva_mat.material set nome = 'Filme stretch 500mm' where codigo_material = 103"));
    const qint64 id = pesquisa(10, -3, 10, "T");
    busca(QStringLiteral("10"));
    ASSERT_TRUE(lista->Q_Pesquisa_Preco.Locate(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"), id));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<Detalhe&>(f);
        struct Caso {
            const char* operador;
            const char* texto;
            const char* material; // where the list stands after the search; "" for not moved
        };
        // As a wildcard "0_4" would match the "0X4" in 60X40, so finding nothing shows that the
        // underscore is taken literally. In the same way "%" under "Finalizado" would match any
        // name, but has to find 101, whose name ends in that sign.
        for (const Caso c : {Caso{"Iniciado", "caixa papelao", "101"}, {"Iniciado", "FILME", "103"},
                             {"Contendo", "papelao", "101"}, {"Contendo", "STRETCH", "103"}, {"Contendo", "0%", "101"},
                             {"Contendo", "0_4", ""}, {"Finalizado", "500MM", "103"}, {"Finalizado", "100%", "101"},
                             {"Finalizado", "%", "101"}}) {
            SCOPED_TRACE(std::string(c.operador) + " " + c.texto);
            // No search expects 102, so starting there each time tells a hit from a list that did
            // not move.
            ASSERT_TRUE(d.Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 102));
            d.ComboBox1->SetText(QString::fromUtf8(c.operador));
            retype(d.Edit1, QString::fromUtf8(c.texto));
            QTest::mouseClick(d.b_executa, Qt::LeftButton);
            const QString esperado = *c.material ? QString::fromUtf8(c.material) : QStringLiteral("102");
            EXPECT_EQ(d.Q_Material.FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsString(), esperado);
        }
        QTest::mouseClick(d.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{});
}

// The quoted items' grid widens a number column to its widest figure, never
// cutting one; a text column keeps its width and shortens a long name.
TEST_F(PesquisaPrecoTest, TheItemsGridShowsEveryFigureWhole)
{
    const qint64 id = pesquisaCompleta();
    // The figures have up to six decimals to make the number columns wide. The name becomes six
    // times 23 characters, 138 in all, far more than its column can show.
    db.exec(QStringLiteral("update korva_mat.item_pesquisa_preco_fornecedor set preco = 1234.567891, icms = 12.3456, ipi = 17.125,"
                           " desconto = 2.1234, desconto_promocional = 0.0001, desconto_outros = 10.5;"
                           "update korva_mat.material set nome = repeat('CAIXA PAPELAO ONDULADO ', 6) where codigo_material = 101"));
    busca(QStringLiteral("0"));
    ASSERT_TRUE(lista->Q_Pesquisa_Preco.Locate(QStringLiteral("ID_PESQUISA_PRECO_FORNECEDOR"), id));
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& d = static_cast<Detalhe&>(f);
        ui::DBGrid& g = *d.DBGrid2;
        ASSERT_EQ(g.model()->rowCount(), 1);
        // A dot groups the thousands, a comma starts the decimals, and all six decimals are kept.
        EXPECT_EQ(g.model()->index(0, 2).data().toString(), QStringLiteral("1.234,567891"));
        // celulaInteira() measures the text in the cell's font plus its margins against the
        // column's width, and on failure reports both in pixels. Column 1 is left out because the
        // long name is meant to be shortened.
        for (int c : {0, 2, 3, 4, 5, 6, 7, 9}) EXPECT_TRUE(celulaInteira(g, 0, c)) << "column " << c;
        // The text column keeps its 210 pixels in spite of the long name.
        EXPECT_EQ(g.columnWidth(1), 210);
        QTest::mouseClick(d.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
}
