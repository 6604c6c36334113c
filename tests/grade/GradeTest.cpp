// Size-grid purchase: the sizes of a material as the dialog's columns, the
// rules of a grid row, the dialog's totals, proposals and refusals, stock and
// sales per size.
#include "tests/ordem/OrdemFixture.h"

#include "platform/core/Error.h"
#include "purchasing/CompraDiretaAdicionaGrade.h"

#include <QDir>

using namespace korva;
using namespace korva::purchasing;
using korva::platform::ui::ModalDriver;
namespace ui = korva::platform::ui;

namespace {

// Opens the purchasing screen for supplier 10 over a small stock of sizes and products. A test
// pushes a script to ModalDriver first and then makes the call that opens the dialog; the script
// runs while the dialog is up and has to close it, or the call would not return. Values the script
// collects are checked after that call.
class GradeTest : public test::OrdemFixture {
protected:
    void SetUp() override
    {
        OrdemFixture::SetUp();
        // Warehouses 3, 5 and 8 are added as destinations for the rows; the refusal test relies on
        // 9 not being one.
        QString sql = QStringLiteral(
            "insert into korva_mat.almoxarifado values (3, 'Loja 3', 1, 1), (5, 'Loja 5', 1, 1), (8, 'Loja 8', 1, 1);"
            "insert into korva.usuario_empresa (usuario, codigo_empresa) values (pg_temp.login(), 1) on conflict do nothing;");
        // Material 100 comes in three sizes, 101 in twenty.
        for (int t = 1; t <= 20; ++t)
            sql += QStringLiteral("insert into korva_ven.tamanho values (%1, 'S%1', 'Tamanho %1');").arg(t);
        // Product number and size number are the same here: t = 2 gives product 2, code P100-02,
        // size 2.
        for (int t = 1; t <= 3; ++t)
            sql += QStringLiteral("insert into korva_ven.produto values (%1, 'P100-%2', 'Caixa tam %1', 100, 'UN', 1, %1);")
                       .arg(t)
                       .arg(t, 2, 10, QLatin1Char('0'));
        // Numbers start at 101 to stay clear of material 100's products: t = 7 gives product 107,
        // code P101-07, size 7. The zero padding makes the codes sort as the sizes do; without it
        // P101-10 would come before P101-2 and the first fifteen columns would not be S1 to S15.
        for (int t = 1; t <= 20; ++t)
            sql += QStringLiteral("insert into korva_ven.produto values (%1, 'P101-%2', 'Master tam %3', 101, 'UN', 1, %3);")
                       .arg(100 + t)
                       .arg(t, 2, 10, QLatin1Char('0'))
                       .arg(t);
        // Stock of size 2 (product 2): 50 in, 8 sold a week ago, 30 sold long ago (outside the period).
        sql += QStringLiteral(
            "insert into korva_ven.conta_corrente_produto (codigo_empresa, codigo_almoxarifado, sequencial_produto,"
            " codigo_material, codigo_tipo_movimentacao, data, quantidade) values"
            " (1, 1, 2, 100, 1, current_date - 90, 80), (1, 1, 2, 100, 2, current_date - 60, 30),"
            " (1, 3, 2, 100, 2, current_date - 7, 8);");
        // Written before the screen opens, so that what the screen reads on opening already
        // includes it.
        db.exec(sql);
        tela = abreTela();
        informaFornecedor(tela, 10);
    }

    // Types a row: sizes, destination, unit value; the row is posted.
    void linha(QList<double> tamanhos, const QString& destino, double unitario)
    {
        // Adds to the screen's own query, the one the dialog shows, so it is called from inside a
        // dialog script. Post applies the row rules and lets an Abort through to the caller.
        auto& g = tela->Q_Item_Compra_Grade;
        g.Append();
        // The list index is one behind the field: {2, 4} fills T1 and T2 and leaves T3 untouched,
        // while a quantity for the third size alone needs {0, 0, 1}.
        for (int i = 0; i < tamanhos.size(); ++i) g.FieldByName(QStringLiteral("T%1").arg(i + 1)).SetAsFloat(tamanhos[i]);
        g.FieldByName(QStringLiteral("DESTINO")).SetAsString(destino);
        g.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(unitario);
        g.Post();
    }

    // Set by SetUp. Tests that change the configuration free this screen and must assign the new
    // one here, because linha reads it.
    TF_Compra_Direta* tela = nullptr;
};

TEST_F(GradeTest, SizesBecomeTheColumnsAndTheirStock)
{
    // The dialog works on the current material of this list, so the row is located before the
    // dialog is asked for.
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));
    QStringList titulos, estoque;
    // Neither figure can come out as -1, so a row missing from the stock query fails the checks
    // below instead of passing unnoticed.
    double estoqueT2 = -1, vendaT2 = -1;
    ModalDriver::push([&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
        for (const auto& c : d.DBGrid1->Columns()) titulos << c.Title;
        for (const auto& c : d.DBGrid2->Columns()) estoque << c.Title;
        auto& e = tela->Q_Estoque_Produto;
        // The row described as Estoque holds the stock and the other one the sales; QUANTIDADE2 is
        // the figure of the second size.
        for (e.First(); !e.Eof(); e.Next()) {
            if (e.FieldByName(QStringLiteral("DESCRICAO")).AsString() == QLatin1String("Estoque"))
                estoqueT2 = e.FieldByName(QStringLiteral("QUANTIDADE2")).AsFloat();
            else
                vendaT2 = e.FieldByName(QStringLiteral("QUANTIDADE2")).AsFloat();
        }
        EXPECT_TRUE(tela->Q_Item_Compra_Grade.IsEmpty()) << "the sizes row is not among the quantity rows";
        EXPECT_EQ(d.lbMaterial->text(), QStringLiteral("100 - Caixa de papelão 40x30"));
        // The picture is taken only when the variable names a folder, and before the cancel, while
        // the dialog is still on the screen.
        const QString dir = qEnvironmentVariable("KORVA_SCREENSHOTS");
        if (!dir.isEmpty()) d.grab().toImage().save(QDir(dir).filePath(QStringLiteral("grade.png")));
        d.B_Cancela->Click();
    });
    EXPECT_EQ(tela->MostraDialogoGrade(true), ui::mrCancel);
    tela->LiberaDialogoGrade();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("Total"),
                                    QStringLiteral("Destino"), QStringLiteral("Complemento"), QStringLiteral("Vr. Unitário")}));
    // The 3 in the middle are the size columns, as many as the material has; the other columns do
    // not depend on it.
    EXPECT_EQ(estoque.size(), 2 + 3 + 1);
    // 80 in, 30 and 8 out: 42. The 8 left from warehouse 3 and the rest moved in warehouse 1, so
    // the stock is summed over the warehouses.
    EXPECT_DOUBLE_EQ(estoqueT2, 80 - 30 - 8);
    // The 30 went out 60 days ago and count in the stock but not here.
    EXPECT_DOUBLE_EQ(vendaT2, 8) << "sales of the last 30 days";
    // Cancelling removed the material's rows, its sizes row too.
    EXPECT_TRUE(tela->Q_Item_Compra_Grade.IsEmpty());

    // Twenty sizes: fifteen columns, the first fifteen by product code.
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 101));
    // The next script appends to the same list; without this the seven titles of material 100
    // would be counted too.
    titulos.clear();
    ModalDriver::push([&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
        for (const auto& c : d.DBGrid1->Columns()) titulos << c.Title;
        d.B_Cancela->Click();
    });
    tela->MostraDialogoGrade(true);
    tela->LiberaDialogoGrade();
    // The fifteen sizes are followed by total, destination, complement and unit value.
    ASSERT_EQ(titulos.size(), 15 + 4);
    EXPECT_EQ(titulos[0], QStringLiteral("S1"));
    EXPECT_EQ(titulos[14], QStringLiteral("S15"));

    // Without sales products the dialog does not open.
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 102));
    // No product was inserted for material 102. No script is pushed, since the refusal comes
    // before a dialog would open.
    EXPECT_THROW(tela->MostraDialogoGrade(true), platform::Abort);
    tela->LiberaDialogoGrade();
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("ATENÇÃO: Não há nenhum produto vinculado a este material !")));
}

TEST_F(GradeTest, RowRulesTotalsAndRefusals)
{
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));
    ModalDriver::push([&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
        auto& g = tela->Q_Item_Compra_Grade;
        // Three destinations, quantities 2 and 4: 6 a destination, 18 in all.
        linha({2, 4}, QStringLiteral("3,5,8"), 2);
        // The row's quantity is for one destination, 2 + 4; the total multiplies it by the
        // destinations in the comma-separated list, 6 × 3, and the dialog adds up those totals.
        EXPECT_DOUBLE_EQ(g.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat(), 6);
        EXPECT_DOUBLE_EQ(g.FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).AsFloat(), 18);
        EXPECT_DOUBLE_EQ(d.quantidade_total, 18);

        struct Caso {
            const char* destino;
            const char* mensagem;
        } casos[] = {
            {"  ", "Informe um destino válido !"},
            {",3", "O campo destino não poderá inicializar-se com o caracter \",\" !"},
            {"3,", "O campo destino não poderá finalizar-se com o caracter \",\" !"},
            {"3,9", "Destino 9 não é válido."},
        };
        // Each case starts with no recorded messages, so the comparison sees just its own. In
        // "3,9" the first destination is good, which shows that the parts are checked one by one.
        for (const Caso& c : casos) {
            dialogs.clear();
            g.Append();
            g.FieldByName(QStringLiteral("T1")).SetAsFloat(1);
            g.FieldByName(QStringLiteral("DESTINO")).SetAsString(QString::fromLatin1(c.destino));
            EXPECT_THROW(g.Post(), platform::Abort) << c.destino;
            EXPECT_EQ(g.State(), platform::db::DataSetState::Insert) << "the row stays in editing";
            EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.mensagem)}) << c.destino;
            // The refused row is still being inserted; dropping it keeps it out of the next case
            // and out of the totals.
            g.Cancel();
        }
        // A second row at 4.00: proposed unit value (18 × 2 + 6 × 4) / 24 = 2.50.
        linha({6}, QStringLiteral("1"), 4);
        EXPECT_DOUBLE_EQ(d.quantidade_total, 24);
        // Moving to the discount edit is what brings the proposed price into Edit2, so the focus
        // events have to run before it is read. The average is weighted by each row's total
        // quantity.
        d.Edit3->setFocus();
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(d.Edit2->Value(), 2.5);

        // Deleting a row takes its quantity off the item.
        g.Last();
        d.b_exclui->Click();
        EXPECT_DOUBLE_EQ(d.quantidade_total, 18);
        EXPECT_EQ(d.Lb_Quantidade->text(), QStringLiteral("18,00"));

        // Total: 10.000 less 10 %, plus 5 % IPI, times the quantity.
        d.Edit2->SetValue(10);
        d.Edit3->SetValue(10);
        d.Edit6->SetValue(5);
        // The quantity is set by hand to test the formula alone: 10 × 0.9 = 9, × 1.05 = 9.45, × 3
        // = 28.35.
        d.quantidade_total = 3;
        d.Calcula_Valor_Total();
        EXPECT_NEAR(d.valor_total, 28.35, 1e-9);
        EXPECT_EQ(d.Lb_ValorTotal->text(), QStringLiteral("28,35"));
        // Puts back the real quantity of the remaining row, on which the total checked after OK
        // depends.
        d.quantidade_total = 18;

        // OK refuses a zero price, then closes.
        d.Edit2->SetValue(0);
        dialogs.clear();
        // The handler is called directly, so that the Abort itself reaches the check; the dialog
        // must stay open for the price to be corrected.
        EXPECT_THROW(d.B_OKClick(d.B_OK), platform::Abort);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Valor unitário inválido !")});
        d.Edit2->SetValue(2);
        d.B_OK->Click();
    });
    EXPECT_EQ(tela->MostraDialogoGrade(true), ui::mrOk);
    // Read before LiberaDialogoGrade, while the dialog object is still held by the screen: 2 × 0.9
    // × 1.05 × 18 = 34.02.
    EXPECT_NEAR(tela->F_Compra_Direta_Adiciona_Grade->valor_total, 2 * 0.9 * 1.05 * 18, 1e-9);
    tela->LiberaDialogoGrade();
    // The sizes row and the quantity row stay for the item to be written.
    EXPECT_EQ(tela->Q_Item_Compra_Grade.RecordCount(), 2);
}

TEST_F(GradeTest, EnterWalksTheColumnsAndAppendsARowAtTheEnd)
{
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));
    ModalDriver::push([&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
        linha({1}, QStringLiteral("1"), 3);
        d.DBGrid1->setFocus();
        // Indexes count from zero. The next column after S3 is the total, then the destination.
        d.DBGrid1->SetSelectedIndex(2); // the last size (S3)
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(d.DBGrid1->ColumnField(d.DBGrid1->SelectedIndex())->FieldName().toUpper(), QStringLiteral("DESTINO"))
            << "the total is skipped";
        // Enter on the last column starts a new row and returns to the first size.
        d.DBGrid1->SetSelectedIndex(d.DBGrid1->ColumnCount() - 1);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(tela->Q_Item_Compra_Grade.State(), platform::db::DataSetState::Insert);
        EXPECT_EQ(d.DBGrid1->SelectedIndex(), 0);
        // The new row is empty and has no destination; it is dropped before the dialog is closed.
        tela->Q_Item_Compra_Grade.Cancel();
        d.B_Cancela->Click();
    });
    tela->MostraDialogoGrade(true);
    tela->LiberaDialogoGrade();
}

TEST_F(GradeTest, AGridItemIsWrittenWithItsRowsChangedAndRemoved)
{
    // SetUp has already opened a screen under the old settings, so it is freed and another one
    // opened after the change, with the supplier entered again.
    db.exec(QStringLiteral("update korva.config_korva set compra_grade = 1;"
                           "update korva_mat.material set tipo_material = 'P' where codigo_material = 100"));
    tela->Free();
    QApplication::processEvents();
    tela = abreTela();
    informaFornecedor(tela, 10);
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));

    // Sizes S1..S3; two rows: 2 + 4 for warehouses 3 and 5, 1 of S3 for warehouse 1.
    ModalDriver::push([&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
        linha({2, 4}, QStringLiteral("3,5"), 10);
        linha({0, 0, 1}, QStringLiteral("1"), 10);
        // (2 + 4) × 2 destinations + 1 = 13.
        EXPECT_DOUBLE_EQ(d.quantidade_total, 13);
        d.Edit2->SetValue(10);
        d.Edit3->SetValue(10);
        d.Edit6->SetValue(5);
        d.B_OK->Click();
    });
    escolheEmpenho(500);
    adiciona(tela, 100);
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_GT(tela->numero_ordem, 0);
    // Kept as a value so that the two readers below go on asking for this order through the change
    // and the removal.
    const QVariant numero = tela->numero_ordem;
    // Reads the database at each call, not the screen, so the same function shows the item before
    // and after a change. The last part is t when no application type was stored.
    auto item = [&] {
        return db.scalar(QStringLiteral("select concat_ws('|', codigo_material, quantidade, valor_unitario, desconto_percentual,"
                                        " percentual_ipi, valor_total, tipo_aplicacao is null) from korva_mat.item_compra"
                                        " where numero_ordem_compra = $1"), {numero}).toString();
    };
    // Sorted by type and then by row id, so the sizes row comes first and the quantity rows follow
    // in the order they were written.
    auto grade = [&] {
        return db.scalar(QStringLiteral(
            "select string_agg(concat_ws('|', g.tipo, g.t1, g.t2, g.t3, g.t4, g.destino, g.valor_unitario), ';'"
            " order by g.tipo, g.id_item_compra_grade) from korva_mat.item_compra_grade g"
            " join korva_mat.item_compra i on i.id_item_compra = g.id_item_compra where i.numero_ordem_compra = $1"),
            {numero}).toString();
    };
    // 10 less 10 % plus 5 % = 9.45, times 13.
    EXPECT_EQ(item().toStdString(), std::string("100|13.000|10.000000|10.0000|5.0000|122.85|t"));
    // In the row of type 1 the T fields hold the size numbers 1, 2 and 3; in those of type 2 they
    // hold quantities. The row for 3,5 stores 2 and 4 as typed, for one destination, not
    // multiplied by two.
    EXPECT_EQ(grade().toStdString(), std::string("1|1.000|2.000|3.000|0.000|1|0.000000;"
                                      "2|2.000|4.000|0.000|0.000|3,5|10.000000;2|0.000|0.000|1.000|0.000|1|10.000000"));
    EXPECT_FALSE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 100)) << "the material left the list";
    EXPECT_EQ(tela->Label2->text(), QStringLiteral("122,85"));

    // Changed: the second row goes, the first gets one more S1.
    ASSERT_TRUE(tela->Q_Item_Compra.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));
    ModalDriver::push([&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
        auto& g = tela->Q_Item_Compra_Grade;
        EXPECT_EQ(g.RecordCount(), 2) << "the item's quantity rows";
        EXPECT_DOUBLE_EQ(d.quantidade_total, 13);
        // The last row is the single S3, so 13 falls to 12. One more S1 in the other row counts
        // once for each of its two destinations: (3 + 4) × 2 = 14.
        g.Last();
        d.b_exclui->Click();
        g.First();
        g.Edit();
        g.FieldByName(QStringLiteral("T1")).SetAsFloat(3);
        g.Post();
        EXPECT_DOUBLE_EQ(d.quantidade_total, 14);
        d.B_OK->Click();
    });
    tela->b_modifica->Click();
    // 9.45 × 14 = 132.30, which the stored value writes without the final zero. Price and rates
    // were not touched in the dialog and must come back as they were.
    EXPECT_EQ(item().toStdString(), std::string("100|14.000|10.000000|10.0000|5.0000|132.3|t"));
    // The sizes row is there once, unchanged, and only one quantity row is left.
    EXPECT_EQ(grade().toStdString(), std::string("1|1.000|2.000|3.000|0.000|1|0.000000;2|3.000|4.000|0.000|0.000|3,5|10.000000"));
    EXPECT_FALSE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 100)) << "still out of the list";

    // Removed: item and rows gone, the material back in the list.
    tela->b_remove->Click();
    // Both counts take the whole table, which works because this test writes a single order.
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra_grade")), 0);
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra")), 0);
    EXPECT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));
    EXPECT_TRUE(tela->Q_Item_Compra_Grade.IsEmpty());
}

} // namespace

namespace {

// Adds to GradeTest a screen opened with grid purchase on and material 100 bought by size, so that
// items go through the add, modify and remove paths of the screen. The readers below turn the
// stored rows into one text, to be compared before and after a step.
class GradeAlteracaoTest : public GradeTest {
protected:
    void SetUp() override
    {
        // The base SetUp must come first: it inserts the data and opens the first screen, which is
        // replaced below once the settings have changed.
        GradeTest::SetUp();
        db.exec(QStringLiteral("update korva.config_korva set compra_grade = 1;"
                               "update korva_mat.material set tipo_material = 'P' where codigo_material = 100"));
        tela->Free();
        QApplication::processEvents();
        tela = abreTela();
        informaFornecedor(tela, 10);
    }
    // The dialog's script: two quantity rows (2 + 4 for warehouses 3 and 5, 1 of S3 for 1), price 10.
    void duasLinhas()
    {
        // Only queued here; it runs when the dialog opens, after this method has returned. That is
        // why it captures this and no local by reference.
        ModalDriver::push([this](ui::Form& f) {
            auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
            linha({2, 4}, QStringLiteral("3,5"), 10);
            linha({0, 0, 1}, QStringLiteral("1"), 10);
            d.Edit2->SetValue(10);
            d.B_OK->Click();
        });
    }
    // Sorted by content and not by id, so the text stays equal when a change writes the same rows
    // again under other ids. It reads every stored row, so it suits tests with one order.
    QString grade()
    {
        return db.scalar(QStringLiteral(
                             "select string_agg(concat_ws('|', g.tipo, g.t1, g.t2, g.t3, g.destino), ';'"
                             " order by g.tipo, g.t1, g.t2, g.t3) from korva_mat.item_compra_grade g")).toString();
    }
    QString item()
    {
        return db.scalar(QStringLiteral("select string_agg(concat_ws('|', codigo_material, quantidade, valor_total), ';')"
                                        " from korva_mat.item_compra")).toString();
    }
};

// A cancelled change leaves the stored rows as they were, and the next change
// starts from them: nothing deleted, nothing doubled.
TEST_F(GradeAlteracaoTest, ACancelledChangeKeepsTheStoredRowsForTheNextChange)
{
    // The S3 row was typed second but sorts before the other, because its T1 is 0.
    const QString linhas = QStringLiteral("1|1.000|2.000|3.000|1;2|0.000|0.000|1.000|1;2|2.000|4.000|0.000|3,5");
    duasLinhas();
    escolheEmpenho(500);
    adiciona(tela, 100);
    ASSERT_EQ(grade(), linhas);
    // The script sets no discount or IPI, so the value is plainly 13 × 10.
    ASSERT_EQ(item(), QStringLiteral("100|13.000|130"));
    ASSERT_TRUE(tela->Q_Item_Compra.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));

    // The first change is only cancelled, and the database is read at once: a row deleted on
    // opening or cancelling would show here.
    ModalDriver::push([](ui::Form& f) { dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f).B_Cancela->Click(); });
    tela->b_modifica->Click();
    EXPECT_EQ(grade(), linhas);

    // The change shows the stored rows and their quantity; OK as it stands writes them again.
    ModalDriver::push([this](ui::Form& f) {
        auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
        EXPECT_EQ(tela->Q_Item_Compra_Grade.RecordCount(), 2);
        EXPECT_DOUBLE_EQ(d.quantidade_total, 13);
        d.B_OK->Click();
    });
    tela->b_modifica->Click();
    EXPECT_EQ(grade(), linhas);
    // Rows added to the stored ones instead of replacing them would give 26 units here.
    EXPECT_EQ(item(), QStringLiteral("100|13.000|130"));

    // Cancelled, then changed by one more row: the item has three rows and 15 units, not 28.
    ModalDriver::push([](ui::Form& f) { dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f).B_Cancela->Click(); });
    // This cancel is left unchecked on purpose of the next step: what matters is that the change
    // after it opens with 13 units, so that 2 more make 15.
    tela->b_modifica->Click();
    ModalDriver::push([this](ui::Form& f) {
        auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
        linha({2}, QStringLiteral("1"), 10);
        EXPECT_DOUBLE_EQ(d.quantidade_total, 15);
        d.B_OK->Click();
    });
    tela->b_modifica->Click();
    // Both rows have 2 in T1, so T2 decides and the new row comes first. The sizes row must still
    // be single.
    EXPECT_EQ(grade(), QStringLiteral("1|1.000|2.000|3.000|1;2|0.000|0.000|1.000|1;2|2.000|0.000|0.000|1;"
                                      "2|2.000|4.000|0.000|3,5"));
    EXPECT_EQ(item(), QStringLiteral("100|15.000|150"));
}

// A failed first add (the order not created) leaves no rows behind: the next
// add writes one sizes row and its own quantity rows.
TEST_F(GradeAlteracaoTest, AFailedAddLeavesNoRowsForTheNext)
{
    // The scripts are queued in the order the windows appear: the grid dialog first, then the
    // commitment search. The rows are thus already in memory when the order's creation is given
    // up.
    duasLinhas();
    // the commitment search of the order's creation, cancelled
    ModalDriver::push([](ui::Form& f) { f.SetModalResult(ui::mrCancel); });
    adiciona(tela, 100);
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra")), 0);
    // RecordCount here includes the sizes row, so zero means that this one went as well.
    EXPECT_EQ(tela->Q_Item_Compra_Grade.RecordCount(), 0) << "nothing of the failed add stays in memory";

    ModalDriver::push([this](ui::Form& f) {
        auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
        // Checked again from inside the new dialog, before typing, since opening it could bring
        // old rows back.
        EXPECT_EQ(tela->Q_Item_Compra_Grade.RecordCount(), 0);
        linha({5}, QStringLiteral("1"), 10);
        d.Edit2->SetValue(10);
        d.B_OK->Click();
    });
    escolheEmpenho(500);
    adiciona(tela, 100);
    // Only the 5 typed now: neither the two earlier rows nor a second sizes row was written with
    // it.
    EXPECT_EQ(grade(), QStringLiteral("1|1.000|2.000|3.000|1;2|5.000|0.000|0.000|1"));
    EXPECT_EQ(item(), QStringLiteral("100|5.000|50"));
}

} // namespace

namespace {

// The price panel's figures take their edit's format when left, as they were
// shown: the unit value with three decimals, the rates with four.
TEST_F(GradeTest, PriceFiguresTakeTheirFormatWhenLeft)
{
    db.exec(QStringLiteral("update korva.config_korva set compra_grade = 1;"
                           "update korva_mat.material set tipo_material = 'P' where codigo_material = 100"));
    tela->Free();
    QApplication::processEvents();
    tela = abreTela();
    informaFornecedor(tela, 10);
    // The format checks are inside the script and would be skipped without notice if the dialog
    // did not open; this flag makes that a failure.
    bool aberto = false;
    ModalDriver::push([&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
        aberto = true;
        // Typed with the decimal comma. Leaving an edit pads the figure and keeps its value, as
        // 0,125 to 0,1250. Edit6 is expected with three decimals, like the unit value, and not
        // with four.
        const std::tuple<ui::NumericEdit*, const char*, const char*> casos[] = {
            {d.Edit2, "10", "10,000"}, {d.Edit3, "2,5", "2,5000"}, {d.Edit4, "1", "1,0000"},
            {d.Edit5, "0,125", "0,1250"}, {d.Edit6, "5", "5,000"}};
        for (const auto& [e, digitado, mostrado] : casos) {
            digita(d, e, QString::fromLatin1(digitado));
            EXPECT_EQ(e->text(), QString::fromLatin1(mostrado)) << e->objectName().toStdString();
        }
        // Leaves by cancel, since no quantity row was typed and there is no item to write.
        d.SetModalResult(ui::mrCancel);
    });
    adiciona(tela, 100);
    EXPECT_TRUE(aberto);
}

} // namespace
