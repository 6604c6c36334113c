// The open order of the purchasing screen through its controls, on a real
// database: the first item makes the order with the survey's payments, items
// priced and committed as they are saved, removed back into the list,
// changed, refused twice; the financial distribution to the cent; save with
// and without approval; cancel, whole or not at all.
#include "tests/ordem/OrdemFixture.h"

#include "framework/Rotinas.h"
#include "platform/core/Format.h"

using namespace korva;
using namespace korva::purchasing;
using korva::platform::ui::ModalDriver;
namespace ui = korva::platform::ui;

namespace {

// Adds to the shared fixture a ready order with two items and a reader for its header row.
class OrdemCompraTest : public test::OrdemFixture {
protected:
    // Supplier 10 with items 100 (survey price, 3 units) and 101 (no survey price, 2 units at 7).
    TF_Compra_Direta* ordemComDoisItens()
    {
        TF_Compra_Direta* tela = telaCom(10);
        EXPECT_NE(tela, nullptr);
        // EXPECT_NE does not stop the function, and ASSERT macros cannot be used where a value is
        // returned. Hence the explicit nullptr, which the callers check.
        if (!tela) return nullptr;
        // Dialog answers are queued before the click that opens the dialogs, in the order they
        // will appear: first the commitment, then the item. The second item below queues no
        // commitment, since the order exists by then.
        escolheEmpenho(500);
        quantidadeEGrava(QStringLiteral("3"));
        adiciona(tela, 100);
        noItem([](TF_Compra_Direta_Adicionar& d) {
            digita(d, d.DBEdit2, QStringLiteral("2"));
            digita(d, d.DBEdit3, QStringLiteral("7"));
            clica(d.B_Grava);
        });
        adiciona(tela, 101);
        return tela;
    }
    // The column text is pasted into the SQL, so it may be a whole expression such as a concat_ws
    // call, and must come from a literal in the test. Year and number together pick the order and
    // are passed as parameters.
    QVariant ordem(const char* coluna, const TF_Compra_Direta* tela)
    {
        return db.scalar(QStringLiteral("select %1 from korva_mat.ordem_compra where ano_ordem_compra = $1"
                                        " and numero_ordem_compra = $2")
                             .arg(QString::fromLatin1(coluna)),
                         {tela->ano_ordem, tela->numero_ordem});
    }
};

TEST_F(OrdemCompraTest, FirstItemsMakeTheOrderWithTheSurveysPaymentsAndPricedItems)
{
    TF_Compra_Direta* tela = ordemComDoisItens();
    ASSERT_NE(tela, nullptr);
    // Neither item may raise a message; if one does, its text is printed with the failure.
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();

    // The header, committed with the first item.
    ASSERT_GT(tela->numero_ordem, 0);
    EXPECT_EQ(tela->ano_ordem, QDate::currentDate().year());
    // Reads the header as one string. concat_ws leaves out nulls, so a column that is unexpectedly
    // null shortens the string and fails the comparison instead of passing unnoticed.
    const QString linha = db.scalar(QStringLiteral(
        "select concat_ws('|', numero_ordem, codigo_fornecedor, codigo_empresa, codigo_empenho, codigo_indice,"
        " tipo_frete, sequencial_local_entrega, desconto + desconto2 + desconto3 + desconto4 + desconto5 + desconto6,"
        " ipi, frete, valor_total, enviada, direta, aprovado, workflow, data_emissao = current_date,"
        " data_faturamento = current_date) from korva_mat.ordem_compra where numero_ordem_compra = $1"),
        {tela->numero_ordem}).toString();
    EXPECT_EQ(linha, QStringLiteral("%1/%2|10|1|500|1|C|3|0.0000|0|0.00|0|1|1|S|0|t|t")
                         .arg(QDate::currentDate().year())
                         .arg(qint64(tela->numero_ordem)));

    // The survey's payment terms, once each.
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select string_agg(concat_ws('|', codigo_forma_pagamento, percentual_pagamento,"
                  " coalesce((data::date = current_date + 30)::text, '-')), ';' order by codigo_forma_pagamento)"
                  " from korva_mat.pagamento_ordem where numero_ordem_compra = $1"),
                  {tela->numero_ordem}).toString(),
              QStringLiteral("1|60.0000|true;2|40.0000|-"));

    // Items: the survey's price and discounts, the total by the screen's formula,
    // the writer's name; 100: 100 -10% -5% +10% IPI = 94.05 x 3.
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select string_agg(concat_ws('|', codigo_material, codigo_unidade_medida, quantidade, valor_unitario,"
                  " desconto_percentual, desconto_promocional, desconto_outros, acrescimo_percentual, percentual_ipi,"
                  " valor_total, aprovado, tipo_aplicacao, usuario = pg_temp.login()), ';' order by codigo_material)"
                  " from korva_mat.item_compra where numero_ordem_compra = $1"),
                  {tela->numero_ordem}).toString(),
              QStringLiteral("100|UN|3.000|100.000000|10.0000|5.0000|0.0000|0.0000|10.0000|282.15|1|E|t;"
                             "101|UN|2.000|7.000000|0.0000|0.0000|0.0000|0.0000|0.0000|14|1|E|t"));

    // The materials left the list; the grid, the totals and the buttons follow.
    EXPECT_EQ(materiais(tela), (QList<qint64>{102}));
    EXPECT_EQ(tela->Q_Item_Compra.RecordCount(), 2);
    // 282,15 for material 100 plus 2 x 7 = 14,00 for material 101.
    EXPECT_EQ(tela->Label2->Caption(), QStringLiteral("296,15"));
    // The sum of the quantities, 3 + 2, not the number of items.
    EXPECT_EQ(tela->Label11->Caption(), QStringLiteral("5"));
    EXPECT_EQ(tela->Label9->Caption(), QStringLiteral("3,900")); // 3 x 0.5 + 2 x 1.2
    for (QWidget* w : std::initializer_list<QWidget*>{tela->b_remove, tela->b_modifica, tela->b_cancela})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(OrdemCompraTest, WithApprovalConfiguredTheOrderAndItsItemsStartUnapprovedAndUnsent)
{
    // Set before the screen is opened, so the setting is in force for everything the screen does.
    db.exec(QStringLiteral("update korva.config_korva set utiliza_aprovacao_ordem_compra = 1"));
    TF_Compra_Direta* tela = telaCom(10);
    escolheEmpenho(500);
    quantidadeEGrava(QStringLiteral("1"));
    adiciona(tela, 102);
    // coalesce shows the missing approval as a dash; concat_ws alone would drop the null and leave
    // just the 0.
    EXPECT_EQ(ordem("concat_ws('|', enviada, coalesce(aprovado, '-'))", tela).toString(), QStringLiteral("0|-"));
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra where numero_ordem_compra = $1"
                                   " and aprovado is null"),
                    {tela->numero_ordem}),
              1);
}

TEST_F(OrdemCompraTest, RefusalsBeforeTheOrderExistsWriteNothing)
{
    // Each case is an SQL statement that prepares the database, whether a commitment is chosen,
    // and the message expected. The harmless "select 1" also marks the case where the commitment
    // dialog is cancelled.
    struct Caso {
        const char* ajuste;
        bool escolheEmpenho;
        const char* mensagem;
    } casos[] = {
        {"select 1", false, "É obrigatório escolher um empenho válido para continuar!"},
        {"update korva_fis.empresa set codigo_indice = null", true, "Moeda Pagamento não informada!"},
        {"insert into korva_mat.historico_bloqueio_material (codigo_material, data, tipo) values (100, now(), 'B')",
         false, "Não é possível realizar esta operação com um material bloqueado !"},
    };
    for (const Caso& c : casos) {
        db.exec(QString::fromLatin1(c.ajuste));
        TF_Compra_Direta* tela = telaCom(10);
        ASSERT_NE(tela, nullptr);
        dialogs.clear();
        // The blocked-material case queues no answer at all: its refusal has to come before the
        // commitment is asked for. The missing currency is noticed only after a commitment has
        // been chosen.
        if (c.escolheEmpenho) escolheEmpenho(500);
        else if (QByteArray(c.ajuste) == "select 1")
            ModalDriver::push([](ui::Form& f) { f.SetModalResult(ui::mrCancel); }); // no commitment chosen
        adiciona(tela, 100);
        EXPECT_TRUE(disse(QString::fromUtf8(c.mensagem))) << c.mensagem << ": "
                                                          << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
        // Counts the whole table, so a header written before the refusal and left behind would
        // show up here.
        EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.ordem_compra")), 0) << c.mensagem;
        EXPECT_TRUE(tela->Q_Item_Compra.IsEmpty());
        EXPECT_TRUE(tela->Q_Ordem_Compra.IsEmpty());
        tela->Free();
        // Undoes the adjustments of the second and third cases, as all cases share one database
        // and a leftover block or missing currency would refuse the next one for the wrong reason.
        db.exec(QStringLiteral("update korva_fis.empresa set codigo_indice = 1;"
                               " delete from korva_mat.historico_bloqueio_material"));
    }
}

TEST_F(OrdemCompraTest, RemovePutsTheMaterialBackAndModifyRewritesTheItem)
{
    TF_Compra_Direta* tela = ordemComDoisItens();
    ASSERT_NE(tela, nullptr);
    // Kept aside because the screen's own number changes when a new order is made at the end of
    // this test.
    const double numero = tela->numero_ordem;

    // Removal works on the current row of the grid, so the cursor is first moved to material 100.
    ASSERT_TRUE(tela->Q_Item_Compra.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));
    clica(tela->b_remove);
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra where numero_ordem_compra = $1"
                                   " and codigo_material = 100"),
                    {numero}),
              0);
    QList<qint64> lista = materiais(tela);
    // Sorted because the test does not depend on where in the list the material comes back.
    std::sort(lista.begin(), lista.end());
    EXPECT_EQ(lista, (QList<qint64>{100, 102}));
    ASSERT_TRUE(tela->Q_Material.Locate(QStringLiteral("CODIGO_MATERIAL"), 100));
    // The returned row must carry name, weight and unit as well as the code, since the same list
    // serves for adding the material again.
    EXPECT_EQ(tela->Q_Material.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Caixa de papelão 40x30"));
    EXPECT_DOUBLE_EQ(tela->Q_Material.FieldByName(QStringLiteral("PESO_BRUTO")).AsFloat(), 0.5);
    EXPECT_EQ(tela->Q_Material.FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).AsString(), QStringLiteral("UN"));
    // 296,15 less the 282,15 of the removed item.
    EXPECT_EQ(tela->Label2->Caption(), QStringLiteral("14,00"));

    // Modify the remaining item: 5 units at 7 with 10 % IPI.
    noItem([](TF_Compra_Direta_Adicionar& d) {
        // The cursor is on the one item left, so the dialog must open on material 101.
        EXPECT_EQ(d.DBEdit1->text(), QStringLiteral("101"));
        digita(d, d.DBEdit2, QStringLiteral("5"));
        digita(d, d.DBEdit7, QStringLiteral("10"));
        // the dialog's own total, on leaving the field
        EXPECT_DOUBLE_EQ(F_Compra_Direta->Q_Item_Compra.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat(), 38.5);
        clica(d.B_Grava);
    });
    clica(tela->b_modifica);
    EXPECT_EQ(db.scalar(QStringLiteral("select concat_ws('|', quantidade, percentual_ipi, valor_total) from"
                                       " korva_mat.item_compra where numero_ordem_compra = $1"),
                        {numero}).toString(),
              QStringLiteral("5.000|10.0000|38.5"));
    EXPECT_EQ(tela->Label2->Caption(), QStringLiteral("38,50"));

    // The last item out: the emptied order goes with its payment terms (no
    // sent order of value 0 is left behind); the next item asks for a
    // commitment again and makes a new order.
    clica(tela->b_remove);
    EXPECT_TRUE(tela->Q_Ordem_Compra.IsEmpty());
    EXPECT_FALSE(tela->b_remove->isEnabled());
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.ordem_compra where numero_ordem_compra = $1"), {numero}),
              0);
    // Payment rows are counted apart from the header, so that terms left without their order would
    // be found.
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.pagamento_ordem where numero_ordem_compra = $1"),
                    {numero}),
              0);
    // A commitment other than the first order's 500, so the check on the new header shows that the
    // new choice was used and not a remembered one.
    escolheEmpenho(501);
    quantidadeEGrava(QStringLiteral("1"));
    adiciona(tela, 101);
    // The number of the deleted order is not given out again.
    EXPECT_GT(tela->numero_ordem, numero);
    EXPECT_EQ(ordem("codigo_empenho", tela).toLongLong(), 501);
}

TEST_F(OrdemCompraTest, TheSameMaterialTwiceIsRefused)
{
    TF_Compra_Direta* tela = ordemComDoisItens();
    ASSERT_NE(tela, nullptr);
    // A list that still shows a material of the order (read before it was added).
    tela->Q_Material.Append();
    // Puts material 100 back in the list by hand with just its code and type, imitating a stale
    // list; the refusal has to come from the order's items, not from the list.
    tela->Q_Material.FieldByName(QStringLiteral("CODIGO_MATERIAL")).SetAsInteger(100);
    tela->Q_Material.FieldByName(QStringLiteral("TIPO_MATERIAL")).SetAsString(QStringLiteral("M"));
    tela->Q_Material.Post();
    dialogs.clear();
    adiciona(tela, 100);
    EXPECT_TRUE(disse(QStringLiteral("O material 100 já está nesta ordem de compra.")))
        << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra where codigo_material = 100")), 1);
    // The grid must not keep a third row from the refused attempt.
    EXPECT_EQ(tela->Q_Item_Compra.RecordCount(), 2);
}

// ---------------------------------------------------------------------------
// Financial distribution

class DistribuicaoTest : public test::OrdemFixture {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first: the update below changes a material that must already
        // exist.
        OrdemFixture::SetUp();
        // 102 is bought for direct application at 100.00 (survey price, 1 unit).
        db.exec(QStringLiteral("update korva_mat.material set aplicacao_direta = 1 where codigo_material = 102"));
    }
    // One distribution row typed in its dialog, then "&Grava"; refused rows
    // stay open and are fixed by the next call of the same script.
    static void linha(const QString& valor, const QString& empenho, std::function<void(TF_DistribuicaoUtilizacao&)> depois = {})
    {
        // The values are captured by copy because the script runs later, when the dialog opens and
        // this function has long returned.
        ModalDriver::push([valor, empenho, depois](ui::Form& f) {
            auto* d = dynamic_cast<TF_DistribuicaoUtilizacao*>(&f);
            ASSERT_NE(d, nullptr) << f.objectName().toStdString();
            digita(*d, d->dbValor, valor);
            // An empty commitment leaves the field as the dialog filled it.
            if (!empenho.isEmpty()) digita(*d, d->dbEmpenho, empenho);
            clica(d->B_Grava);
            // Runs in the same dialog right after the first save attempt, which lets a test check
            // a refusal and correct the row without opening another dialog.
            if (depois) depois(*d);
        });
    }
};

TEST_F(DistribuicaoTest, SharesAddUpToTheItemToTheCent)
{
    TF_Compra_Direta* tela = telaCom(10);
    escolheEmpenho(500);
    // Only queued here; the body runs while adiciona below has the item dialog open.
    noItem([this](TF_Compra_Direta_Adicionar& d) {
        EXPECT_FALSE(d.rgAplicacao->isEnabled()) << "a direct-application material fixes the application";
        EXPECT_EQ(d.rgAplicacao->Value(), QStringLiteral("A"));
        EXPECT_TRUE(d.gbDistribUtilizacao->isVisible());
        EXPECT_FALSE(d.PageControl1->isTabVisible(d.PageControl1->indexOf(d.tsLotes)));
        digita(d, d.DBEdit2, QStringLiteral("1"));

        // Saving with nothing distributed is refused.
        clica(d.B_Grava);
        // The item is worth 1 x 100,00 and no row exists yet, so the whole value is still missing.
        EXPECT_TRUE(disse(QStringLiteral("Valor da distribuição divergente!\rValor do Item: 100,00 , Valor distribuido: 0,00'")))
            << dialogs.texts().join(QStringLiteral(" | ")).toStdString();

        // Queued before the click, because the click opens the row dialog and returns only once
        // that dialog is finished.
        linha(QStringLiteral("60"), QStringLiteral("500"));
        clica(d.b_adicionaDistrib); // saves the item first, then the row
        EXPECT_EQ(d.Q_Distrib.RecordCount(), 1);

        // Partly distributed: neither "&Grava" nor the close box lets go.
        dialogs.clear();
        // 60 of the 100 are placed. Closing must leave the dialog open, or the item would stay
        // with shares that do not add up to it.
        d.Close();
        EXPECT_TRUE(disse(QStringLiteral("Ainda existe valor a ser distribuído ...")));
        EXPECT_TRUE(d.isVisible());

        // What is left is 40.00: one cent more is refused, the rest accepted.
        dialogs.clear();
        // 60 + 40,01 = 100,01 goes one cent over the item. The follow-up finds the dialog still
        // open and corrects the value to 40, which fills the item exactly.
        linha(QStringLiteral("40,01"), QStringLiteral("501"), [this](TF_DistribuicaoUtilizacao& f) {
            EXPECT_TRUE(disse(QStringLiteral("Valor a ser distribuído foi ultrapassado !")));
            EXPECT_TRUE(f.isVisible());
            digita(f, f.dbValor, QStringLiteral("40"));
            clica(f.B_Grava);
        });
        clica(d.b_adicionaDistrib);
        EXPECT_EQ(d.Q_Distrib.RecordCount(), 2);

        dialogs.clear();
        // 60 + 40 = 100, so the same button that was refused at the start now saves without a
        // message.
        clica(d.B_Grava);
        EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    });
    adiciona(tela, 102);
    // Read back from the tables and ordered by value, which is why the second row typed, 40.00,
    // comes first.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(concat_ws('|', c.codigo_empenho, c.valor), ';' order by c.valor)"
                                       " from korva_mat.item_compra_custo c join korva_mat.item_compra i"
                                       " using (id_item_compra) where i.codigo_material = 102 and i.tipo_aplicacao = 'A'"))
                  .toString(),
              QStringLiteral("501|40.00;500|60.00"));
}

TEST_F(DistribuicaoTest, RowRefusalsNameTheirRule)
{
    // Closes the group to other commitments and ties it to 500, which makes 501 in the last case
    // below invalid for this material.
    db.exec(QStringLiteral("update korva_mat.grupo set permite_todas_contas_consumo = 0, codigo_empenho = 500"
                           " where codigo_familia = 1 and codigo_grupo = 2"));
    TF_Compra_Direta* tela = telaCom(10);
    escolheEmpenho(500);
    noItem([this](TF_Compra_Direta_Adicionar& d) {
        digita(d, d.DBEdit2, QStringLiteral("1"));
        // The amounts are set against an item of 1 x 100,00: zero is too little, 100,01 is one
        // cent too much, and 10 would fit but carries the wrong commitment.
        struct Caso {
            const char* valor;
            const char* empenho;
            const char* mensagem;
        } casos[] = {
            {"0", "500", "O Valor deve ser maior do que 0 (zero)."},
            {"100,01", "500", "Valor a ser distribuído foi ultrapassado !"},
            // the material's group allows commitment 500 only
            {"10", "501", "pode não estar no grupo famila deste material!"},
        };
        for (const Caso& c : casos) {
            dialogs.clear();
            // Capturing the case by reference is fine here: the click at the end of the same pass
            // runs the script while c is still in scope.
            ModalDriver::push([&c, this](ui::Form& f) {
                auto* u = dynamic_cast<TF_DistribuicaoUtilizacao*>(&f);
                ASSERT_NE(u, nullptr);
                digita(*u, u->dbValor, QString::fromLatin1(c.valor));
                digita(*u, u->dbEmpenho, QString::fromLatin1(c.empenho));
                clica(u->B_Grava);
                EXPECT_TRUE(disse(QString::fromUtf8(c.mensagem)))
                    << c.mensagem << ": " << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
                // The refused row is still being edited. It is cancelled before the dialog is
                // closed, so that it is neither posted nor counted in the next case.
                u->MainTable->Cancel();
                u->SetModalResult(ui::mrCancel);
            });
            clica(d.b_adicionaDistrib);
            EXPECT_EQ(d.Q_Distrib.RecordCount(), 0) << c.mensagem;
        }
        d.Close();
    });
    adiciona(tela, 102);
    // Checks the table as well as the grid: a refused row must not have reached the database.
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra_custo")), 0);
}

TEST(DistribuicaoCentavos, HalvesGoToTheEvenCent)
{
    struct Caso {
        // 0.125 and 0.375 are exact in binary, so they are true halves: 12.5 cents goes down to 12
        // and 37.5 up to 38. The sign makes no difference, and values that are not halves go to
        // the nearest cent.
        double valor, esperado;
    } casos[] = {{40.004, 40.00}, {0.125, 0.12}, {0.375, 0.38}, {40.01, 40.01}, {-0.125, -0.12}};
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(CentavosPar(c.valor), c.esperado) << c.valor;
}

} // namespace

// Figures typed the Brazilian way: "1.500" is fifteen hundred, "12x" is
// refused naming the field; and each item starts at the dialog's first field,
// never at the read-only total where the last one left the focus.
TEST_F(OrdemCompraTest, ItemFiguresReadTheBrazilianWayAndEachItemStartsAtTheFirstField)
{
    TF_Compra_Direta* tela = telaCom(10);
    ASSERT_NE(tela, nullptr);
    escolheEmpenho(500);
    noItem([](TF_Compra_Direta_Adicionar& d) {
        digita(d, d.DBEdit2, QStringLiteral("2.500"));
        // Leaves the focus on the read-only total on purpose, so that the next opening shows
        // whether it goes back to the first field.
        d.SetActiveControl(d.DBEditTotal);
        clica(d.B_Grava);
    });
    adiciona(tela, 100);
    // The dot groups thousands; read as a decimal point, it would have given 2.5.
    EXPECT_EQ(db.scalar(QStringLiteral("select quantidade from korva_mat.item_compra where codigo_material = 100")).toDouble(), 2500);
    // The totals group their thousands too: 2 500 x 94,05; 2 500 x 0,5 kg.
    EXPECT_EQ(tela->Label2->Caption(), QStringLiteral("235.125,00"));
    EXPECT_EQ(tela->Label9->Caption(), QStringLiteral("1.250,000"));
    EXPECT_EQ(tela->Label11->Caption(), QStringLiteral("2.500"));

    // Declared outside the script so that what it sees in the dialog can be checked after adiciona
    // has returned.
    bool noPrimeiroCampo = false;
    QString foco, recusa;
    noItem([&](TF_Compra_Direta_Adicionar& d) {
        QWidget* w = d.ActiveControl();
        foco = w ? w->objectName() : QStringLiteral("(nada)");
        // The first field is a group, and the focus sits on a widget inside it, so the test asks
        // for an ancestor rather than for the group itself.
        noPrimeiroCampo = w && d.rgAplicacao->isAncestorOf(w);
        digita(d, d.DBEdit2, QStringLiteral("2"));
        d.SetActiveControl(d.DBEdit3);
        d.DBEdit3->selectAll();
        test::typeInto(d.DBEdit3, QStringLiteral("12x"));
        try {
            // Taking the focus away makes the field convert its text, and this is where 12x is
            // refused. The error is caught here so that the script can go on and type a valid
            // price.
            d.SetActiveControl(nullptr);
        } catch (const korva::platform::InvalidNumberError& e) {
            recusa = e.message();
        }
        digita(d, d.DBEdit3, QStringLiteral("1.234,5"));
        clica(d.B_Grava);
    });
    adiciona(tela, 101);
    EXPECT_TRUE(noPrimeiroCampo) << foco.toStdString();
    // Compares just the start of the message: the field's label and the rejected text.
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("Valor Unitário: \"12x\" não é um número válido"))) << recusa.toStdString();
    // In 1.234,5 the dot groups thousands and the comma marks the decimals, so 1234.5 is stored.
    EXPECT_EQ(db.scalar(QStringLiteral("select valor_unitario from korva_mat.item_compra where codigo_material = 101")).toDouble(),
              1234.5);
}
