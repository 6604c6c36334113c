// Saving the open order (value, workflow mark, approval by level), its
// failure roads, the cancel that deletes all of an order or nothing, and two
// buyers at the same time.
#include "tests/ordem/OrdemFixture.h"

#include "framework/Listagem.h"
#include "purchasing/CompraDiretaReimpressao.h"

using namespace korva;
using namespace korva::purchasing;
using korva::platform::ui::ModalDriver;
namespace ui = korva::platform::ui;

namespace {

// Each test builds an order through the real screen, usually with ordemPronta(), clicks a button
// and then compares the rows in the database, the dialog texts and the state of the screen.
// Answers and form scripts are queued before the click that needs them, because a modal form runs
// inside that click.
class OrdemGravaTest : public test::OrdemFixture {
protected:
    // Gives the logged-in user an approval level in company 1 with the given priority and limit.
    // The level's key is fixed at 1, so a test that calls this again first deletes the rows of
    // both tables.
    void alcada(int prioridade, double limite)
    {
        // The placeholders are filled by number, not by position: the first arg goes to %1 in the
        // second insert, the next one to %2 in the first.
        db.exec(QStringLiteral("insert into korva_mat.alcada (sequencial_alcada, codigo_empresa, valor_limite)"
                               " values (1, 1, %2);"
                               "insert into korva_mat.usuario_alcada values (1, pg_temp.login(), %1)")
                    .arg(prioridade)
                    .arg(limite));
    }
};

// With the setting at 0 the save approves by itself and offers to print. At 1 it approves in the
// user's name when the level's priority is 1 and leaves the order open at priority 2. At 2 even
// priority 1 does not approve.
TEST_F(OrdemGravaTest, SaveStoresTheValueAndApprovesByTheUsersLevel)
{
    // 5 + (282.15 + 200.00) x 0.9 x 0.9 = 395.5415, stored to the cent: 395.54.
    struct Caso {
        // Written to utiliza_aprovacao_ordem_compra before the screen opens.
        int configuracao;
        int prioridade; // 0: no approval level
        // Expected column value, where "-" stands for null through the coalesce in the query.
        const char* aprovado;
        // True when the save must also record the user and the date of the approval. With the
        // setting at 0 the order is approved but both stay empty.
        bool aprovadoPeloUsuario;
        // The one dialog text expected from the save, with its trailing blank.
        const char* mensagem;
    } casos[] = {
        {0, 0, "S", false, "Operação confirmada ! \rDeseja imprimir a ordem de compra ?"},
        {1, 1, "S", true, "Operação confirmada ! "},
        {1, 2, "-", false, "Operação confirmada ! "},
        {2, 1, "-", false, "Operação confirmada ! "},
    };
    for (const Caso& c : casos) {
        // Levels of the previous round go first, since alcada() inserts the same key each time.
        db.exec(QStringLiteral("delete from korva_mat.usuario_alcada; delete from korva_mat.alcada;"
                               "update korva.config_korva set utiliza_aprovacao_ordem_compra = %1")
                    .arg(c.configuracao));
        // The limit of 0 does not hold back an order of 395.54: the case with setting 1 and
        // priority 1 still expects approval.
        if (c.prioridade) alcada(c.prioridade, 0);
        TF_Compra_Direta* tela = ordemPronta();
        ASSERT_NE(tela, nullptr);
        // Read before the save, which puts the screen back to its start and leaves the row to be
        // found by number alone.
        const double numero = tela->numero_ordem;
        tela->Edit2->SetText(QStringLiteral("Joana"));
        dialogs.clear();
        if (c.configuracao == 0) dialogs.push(ui::mrNo); // no print
        clica(tela->b_grava);
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.mensagem)}) << c.configuracao << "/" << c.prioridade;
        // concat_ws skips nulls. Without a recorded user the comparison with the login is null and
        // drops out, so the first case reads "395.54|1|S|f" with three bars, while an approval by
        // the user reads "395.54|1|S|t|t".
        EXPECT_EQ(ordem(QStringLiteral("valor_total, workflow, coalesce(aprovado, '-'), usuario_aprovacao = pg_temp.login(),"
                                       " data_aprovacao is not null"),
                        numero),
                  QStringLiteral("395.54|1|%1|").arg(QString::fromLatin1(c.aprovado))
                      + (c.aprovadoPeloUsuario ? QStringLiteral("t|t") : QStringLiteral("f")))
            << c.configuracao << "/" << c.prioridade;
        // An approval by the user also marks the items, here both of them.
        if (c.aprovadoPeloUsuario) {
            EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra where numero_ordem_compra = $1"
                                           " and aprovado = 1"),
                            {numero}),
                      2);
        }
        // The seller's name typed into Edit2 ends up on the supplier's record, not just on the
        // order.
        EXPECT_EQ(db.scalar(QStringLiteral("select nome_vendedor from korva_mat.fornecedor where codigo_fornecedor = 10"))
                      .toString(),
                  QStringLiteral("Joana"));
        // Back to the start state.
        EXPECT_EQ(tela->Edit1->Value(), 0);
        EXPECT_EQ(tela->Label4->Caption(), QStringLiteral("-"));
        EXPECT_TRUE(tela->Q_Ordem_Compra.IsEmpty());
        EXPECT_TRUE(tela->Q_Item_Compra.IsEmpty());
        for (QWidget* w : std::initializer_list<QWidget*>{tela->b_grava, tela->b_cancela, tela->b_adiciona, tela->b_remove})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // The next round opens a new screen, under its own setting and level.
        tela->Free();
    }
}

// Above the approver's limit nothing is approved: the order is saved as it
// stands, unapproved, and the buyer is told why.
TEST_F(OrdemGravaTest, AnOrderAboveTheLimitIsSavedUnapprovedWithAMessage)
{
    // Setting and level are in place before ordemPronta() opens the screen.
    db.exec(QStringLiteral("update korva.config_korva set utiliza_aprovacao_ordem_compra = 1"));
    alcada(1, 100); // the order is worth 395.54
    TF_Compra_Direta* tela = ordemPronta();
    ASSERT_NE(tela, nullptr);
    const double numero = tela->numero_ordem;
    tela->Edit2->SetText(QStringLiteral("Joana"));
    dialogs.clear();
    clica(tela->b_grava);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Operação confirmada ! \rA ordem de compra foi gravada sem "
                                                          "aprovação: seu valor (395,54) ultrapassa o limite da sua "
                                                          "alçada (100,00).")});
    // The header discount is stored although the approval is withheld, so the refusal concerns the
    // approval and not the save. "is null" yields true or false but never null, so concat_ws keeps
    // this last part.
    EXPECT_EQ(ordem(QStringLiteral("valor_total, workflow, coalesce(aprovado, '-'), desconto, usuario_aprovacao is null"),
                    numero),
              QStringLiteral("395.54|1|-|10.0000|t"));
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra where numero_ordem_compra = $1"
                                   " and aprovado = 1"),
                    {numero}),
              0);
    EXPECT_EQ(db.scalar(QStringLiteral("select nome_vendedor from korva_mat.fornecedor where codigo_fornecedor = 10"))
                  .toString(),
              QStringLiteral("Joana"));
    EXPECT_TRUE(tela->Q_Ordem_Compra.IsEmpty()) << "the screen is back at its start";

    // Within the limit the same save approves.
    db.exec(QStringLiteral("update korva_mat.alcada set valor_limite = 1000"));
    // A second order with the same lines and the same value, 395.54; only the raised limit differs
    // from the first save.
    tela = ordemPronta();
    ASSERT_NE(tela, nullptr);
    const double segunda = tela->numero_ordem;
    dialogs.clear();
    clica(tela->b_grava);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Operação confirmada ! ")});
    EXPECT_EQ(ordem(QStringLiteral("valor_total, workflow, aprovado"), segunda), QStringLiteral("395.54|1|S"));
}

// The reprint list prints its own order: the screen's open order keeps its
// key, so a cancel afterwards deletes the open order and never the reprinted one.
TEST_F(OrdemGravaTest, AReprintLeavesTheOpenOrderItsKey)
{
    // A finished order of another year, sent and approved, with one item worth 5 x 10 = 50 and one
    // payment term. It gives the list a row other than the open order, and a row in each table
    // that the later cancel must leave alone.
    db.exec(QStringLiteral(
        "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, data_emissao,"
        " previsao_entrega, codigo_fornecedor, codigo_empresa, codigo_indice, frete, tipo_frete, valor_total, enviada,"
        " aprovado, direta, workflow, sequencial_local_entrega) values"
        " (2025, 7001, '2025/7001', current_date - 30, current_date - 20, 10, 1, 1, 0, 'C', 50, 1, 'S', 1, 1, 3);"
        "insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,"
        " codigo_unidade_medida, quantidade, quantidade_recebida, valor_unitario, valor_total, desconto_percentual,"
        " desconto_promocional, desconto_outros, acrescimo_percentual, percentual_ipi, aprovado, tipo_aplicacao) values"
        " (7001, 2025, 7001, 101, 'UN', 5, 0, 10, 50, 0, 0, 0, 0, 0, 1, 'E');"
        "insert into korva_mat.pagamento_ordem values (2025, 7001, 2, null, 100);"));
    TF_Compra_Direta* tela = ordemPronta();
    ASSERT_NE(tela, nullptr);
    // Year and number together are the order's key, so both are compared after the reprint.
    const double numero = tela->numero_ordem, ano = tela->ano_ordem;
    ASSERT_NE(numero, 7001);

    // Runs when b_imprime opens the list. The cast is to a reference, so a different form would
    // throw here instead of passing a null on.
    ModalDriver::push([numero](ui::Form& f) {
        auto& lista = dynamic_cast<TF_Compra_Direta_Reimpressao&>(f);
        // The open order, not saved yet, shows what its stored items are worth
        // (282,15 + 200,00; its header discounts are stored with the save).
        ASSERT_TRUE(lista.Q_Ordem_Compra.Locate(QStringLiteral("NUMERO_ORDEM_COMPRA"), numero));
        // The freight of 5 is not in this figure either: it is the plain sum of the two items.
        EXPECT_EQ(lista.Q_Ordem_Compra.FieldByName(QStringLiteral("VALOR_TOTAL")).DisplayText(), QStringLiteral("482,15"));
        // This also leaves 7001 as the current row, the one the list's print button then acts on.
        ASSERT_TRUE(lista.Q_Ordem_Compra.Locate(QStringLiteral("NUMERO_ORDEM_COMPRA"), 7001));
        EXPECT_EQ(lista.Q_Ordem_Compra.FieldByName(QStringLiteral("VALOR_TOTAL")).DisplayText(), QStringLiteral("50,00"));
        // Queued from inside the list's script because the preview opens within the click on
        // lista.b_imprime, while this script is still running.
        ModalDriver::push([](ui::Form& p) {
            ASSERT_NE(dynamic_cast<framework::TF_Preview*>(&p), nullptr) << p.objectName().toStdString();
            p.SetModalResult(ui::mrCancel);
        });
        clica(lista.b_imprime);
        // Closes the list; without a result its modal loop would go on and the click on
        // tela->b_imprime would not return.
        lista.SetModalResult(ui::mrCancel);
    });
    clica(tela->b_imprime);
    EXPECT_EQ(tela->numero_ordem, numero);
    EXPECT_EQ(tela->ano_ordem, ano);

    dialogs.clear();
    dialogs.push(ui::mrYes);
    clica(tela->b_cancela);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Deseja Realmente Cancelar ?"), QStringLiteral("Operação cancelada !")}));
    // Order 7001 keeps its header, its item and its payment, while the open order loses header and
    // items.
    EXPECT_EQ(ordem(QStringLiteral("valor_total, enviada, aprovado"), 7001), QStringLiteral("50|1|S"));
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra where numero_ordem_compra = 7001")), 1);
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.pagamento_ordem where numero_ordem_compra = 7001")), 1);
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.ordem_compra where numero_ordem_compra = $1"), {numero}), 0);
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.item_compra where numero_ordem_compra = $1"), {numero}), 0);
}

// Closing the screen with an order open asks: save it, cancel it, or stay.
TEST_F(OrdemGravaTest, ClosingWithAnOrderOpenAsksToSaveOrCancelIt)
{
    const QString pergunta = QStringLiteral("A ordem de compra em andamento não foi gravada.\rDeseja gravá-la antes de "
                                            "sair?\r(Não cancela a ordem; Cancelar volta à tela.)");
    struct Caso {
        const char* nome;
        // Answer to the closing question: Yes saves, No cancels the order, Cancel returns to the
        // screen.
        int resposta;
        // Whether the screen is gone afterwards, read from the global F_Compra_Direta being null.
        bool fecha;
        const char* ordemDepois; // valor_total|workflow of the open order, "" when deleted
    } casos[] = {
        {"Cancelar: stays with its order", ui::mrCancel, false, "0|0"},
        {"Não: the order is cancelled", ui::mrNo, true, ""},
        {"Sim: the order is saved", ui::mrYes, true, "395.54|1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TF_Compra_Direta* tela = ordemPronta();
        ASSERT_NE(tela, nullptr);
        const double numero = tela->numero_ordem;
        dialogs.clear();
        dialogs.push(c.resposta);
        // Saving brings its own question about printing, so the Yes road needs a second answer in
        // the queue.
        if (c.resposta == ui::mrYes) dialogs.push(ui::mrNo); // no print
        clica(tela->B_Sair);
        // Lets pending events run, so that the closing is complete before the global pointer is
        // read.
        QApplication::processEvents();
        // Stops the test here when no dialog came up, since first() on an empty list is not
        // allowed.
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_EQ(dialogs.texts().first(), pergunta);
        // The order's row exists before it is saved, with value 0 and workflow 0, hence "0|0".
        // Once the row is deleted the query returns nothing and the text is empty.
        EXPECT_EQ(ordem(QStringLiteral("valor_total, workflow"), numero), QString::fromLatin1(c.ordemDepois));
        EXPECT_EQ(F_Compra_Direta == nullptr, c.fecha);
        if (F_Compra_Direta) {
            EXPECT_TRUE(F_Compra_Direta->isVisible());
            // A second close of the kept order, cancelled, leaves nothing behind.
            dialogs.clear();
            // No cancels the kept order, so the next round starts without one.
            dialogs.push(ui::mrNo);
            clica(F_Compra_Direta->B_Sair);
            QApplication::processEvents();
            EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.ordem_compra where numero_ordem_compra = $1"),
                            {numero}),
                      0);
        }
    }
    // Without an order the screen closes without a word.
    TF_Compra_Direta* tela = telaCom(10);
    // A supplier alone does not make an order: the row is written with the first item, so there is
    // nothing to ask about.
    ASSERT_NE(tela, nullptr);
    dialogs.clear();
    clica(tela->B_Sair);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(F_Compra_Direta, nullptr);
}

// With just a supplier entered no order row exists. The refusal writes none and leaves the
// supplier in its field.
TEST_F(OrdemGravaTest, SaveBeforeTheFirstItemIsRefused)
{
    TF_Compra_Direta* tela = telaCom(10);
    ASSERT_NE(tela, nullptr);
    dialogs.clear();
    clica(tela->b_grava);
    EXPECT_TRUE(disse(QStringLiteral("Não há ordem de compra a gravar"))) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.ordem_compra")), 0);
    EXPECT_EQ(tela->Edit1->Value(), 10);
}

// Walks the same cancel through three outcomes: answered No, failing in the database, and
// succeeding. The same six counts are compared each time.
TEST_F(OrdemGravaTest, CancelDeletesEveryRowOfTheOrder)
{
    TF_Compra_Direta* tela = ordemPronta();
    ASSERT_NE(tela, nullptr);
    const double numero = tela->numero_ordem;
    // Hangs a lot and a cost on the item of material 100 and a grid row on that of 102, so the
    // cancel has to clear tables below the items as well.
    db.exec(QStringLiteral("insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
                           " codigo_unidade_medida) values (1, 'P100', 'Caixa avulsa', 100, 'UN');"
                           "insert into korva_mat.lote_validade select 1, 1, 3, null, null, id_item_compra"
                           "  from korva_mat.item_compra where codigo_material = 100;"
                           "insert into korva_mat.item_compra_custo select 1, id_item_compra, null, 500, 10"
                           "  from korva_mat.item_compra where codigo_material = 100;"
                           "insert into korva_mat.item_compra_grade (id_item_compra_grade, id_item_compra, tipo)"
                           "  select 1, id_item_compra, 2 from korva_mat.item_compra where codigo_material = 102;"));
    // Counts in the order orders, items, payments, lots, costs, grid rows.
    const QString linhas = QStringLiteral(
        "select (select count(*) from korva_mat.ordem_compra) || '|' || (select count(*) from korva_mat.item_compra)"
        " || '|' || (select count(*) from korva_mat.pagamento_ordem) || '|' || (select count(*) from korva_mat.lote_validade)"
        " || '|' || (select count(*) from korva_mat.item_compra_custo) || '|' || (select count(*) from"
        " korva_mat.item_compra_grade)");
    // One order, two items, two payments from the two terms of the supplier's price survey, and
    // one row in each of the three tables filled above.
    ASSERT_EQ(db.scalar(linhas).toString(), QStringLiteral("1|2|2|1|1|1"));

    // No keeps everything.
    dialogs.push(ui::mrNo);
    clica(tela->b_cancela);
    EXPECT_EQ(db.scalar(linhas).toString(), QStringLiteral("1|2|2|1|1|1"));

    // A row elsewhere that holds on to the order makes the delete fail: nothing goes.
    db.exec(QStringLiteral("create table public.recebimento (ano integer, numero bigint,"
                           " foreign key (ano, numero) references korva_mat.ordem_compra);"
                           "insert into public.recebimento values (%1, %2)")
                .arg(tela->ano_ordem)
                .arg(qint64(numero)));
    dialogs.clear();
    dialogs.push(ui::mrYes);
    // Queues the script that closes the error form and marks the error as expected, so TearDown
    // clears its message.
    fechaFormErro();
    clica(tela->b_cancela);
    EXPECT_EQ(db.scalar(linhas).toString(), QStringLiteral("1|2|2|1|1|1"));
    EXPECT_FALSE(disse(QStringLiteral("Operação cancelada !")));
    // The screen must still match the database after the failed delete, with both items listed.
    EXPECT_EQ(tela->Q_Item_Compra.RecordCount(), 2);
    module::F_Erro->sMensagemTecnica.clear();

    // With the referencing row gone, the same click now succeeds.
    db.exec(QStringLiteral("delete from public.recebimento"));
    dialogs.clear();
    dialogs.push(ui::mrYes);
    clica(tela->b_cancela);
    EXPECT_EQ(db.scalar(linhas).toString(), QStringLiteral("0|0|0|0|0|0"));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Deseja Realmente Cancelar ?"), QStringLiteral("Operação cancelada !")}));
    EXPECT_EQ(tela->Edit1->Value(), 0);
    EXPECT_EQ(tela->Label4->Caption(), QStringLiteral("-"));
    EXPECT_EQ((QStringList{tela->Label2->Caption(), tela->Label9->Caption(), tela->Label11->Caption()}),
              (QStringList{QStringLiteral("0,00"), QStringLiteral("0,000"), QStringLiteral("0")}))
        << "the totals after a reset read as the others";
    EXPECT_FALSE(tela->Q_Material.Active());
    EXPECT_TRUE(tela->Q_Item_Compra.IsEmpty());
    EXPECT_FALSE(tela->b_cancela->isEnabled());
}

TEST_F(OrdemGravaTest, ChangingTheSupplierAndAnsweringYesCancelsTheOrder)
{
    // the test's user may buy from supplier 11 too
    db.exec(QStringLiteral("update korva_mat.grupo_usuario set permite_compra_direta = 1"));
    TF_Compra_Direta* tela = ordemPronta();
    ASSERT_NE(tela, nullptr);
    dialogs.clear();
    dialogs.push(ui::mrYes);
    // The field is entered while it still holds the old supplier, then emptied and retyped. The
    // change is noticed on leaving it.
    tela->Edit1->setFocus();
    tela->Edit1Enter(tela->Edit1);
    tela->Edit1->clear();
    test::typeInto(tela->Edit1, QStringLiteral("11"));
    try {
        // Leaving the field triggers the question. The exit may end in an Abort, which is accepted
        // here because the checks below look at the dialogs and the rows.
        tela->SetActiveControl(nullptr);
    } catch (const platform::Abort&) {
    }
    EXPECT_TRUE(disse(QStringLiteral("O fornecedor foi alterado, deseja cancelar a operação ?")));
    EXPECT_TRUE(disse(QStringLiteral("Operação cancelada !")));
    EXPECT_FALSE(disse(QStringLiteral("Deseja Realmente Cancelar ?"))) << "asked once";
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.ordem_compra")), 0);
}

// Uses a second connection with an open transaction as the other buyer and looks at the order
// table from both sides.
TEST_F(OrdemGravaTest, TwoBuyersGetDistinctNumbersAndNeitherSeesTheOthersUnsavedRows)
{
    // The other buyer draws a number and writes an order it has not committed.
    auto outro = db.connect();
    outro->StartTransaction();
    // A sequence hands out its numbers outside transactions, so the screen draws a different one
    // without waiting for this transaction to end.
    const qint64 numeroOutro = outro->scalar(QStringLiteral("select nextval('korva_mat.sq_numero_ordem_compra')")).toLongLong();
    // "returning 1" gives the scalar call a value to read from an insert.
    outro->scalar(QStringLiteral("insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, data_emissao,"
                                 " codigo_fornecedor, codigo_empresa) values (extract(year from current_date), $1,"
                                 " current_date, 11, 1) returning 1"),
                  {numeroOutro});
    TF_Compra_Direta* tela = telaCom(10);
    escolheEmpenho(500);
    quantidadeEGrava(QStringLiteral("1"));
    adiciona(tela, 101);
    EXPECT_NE(qint64(tela->numero_ordem), numeroOutro);
    EXPECT_EQ(conta(QStringLiteral("select count(*) from korva_mat.ordem_compra")), 1) << "the other's row is not seen";
    // Adding the first item commits the order at once. The other connection sees it even inside
    // its open transaction, which relies on each statement taking a new snapshot, as PostgreSQL's
    // read committed level does.
    EXPECT_EQ(outro->scalar(QStringLiteral("select count(*) from korva_mat.ordem_compra o where o.numero_ordem_compra = $1"),
                            {tela->numero_ordem})
                  .toLongLong(),
              1)
        << "a committed first item is there for everyone";
    // Drops the other buyer's order; the number it drew stays used.
    outro->Rollback();
}

TEST_F(OrdemGravaTest, ItemDialogLooksFinished)
{
    // Set before the dialog opens, since the test expects the distribution box to be showing for
    // this material.
    db.exec(QStringLiteral("update korva_mat.material set aplicacao_direta = 1 where codigo_material = 102"));
    TF_Compra_Direta* tela = telaCom(10);
    // Queued ahead of the item script because scripts are used in order and the commitment search
    // of the first item comes before the dialog's own script.
    escolheEmpenho(500);
    noItem([this](TF_Compra_Direta_Adicionar& d) {
        digita(d, d.DBEdit2, QStringLiteral("2"));
        EXPECT_TRUE(d.gbDistribUtilizacao->isVisible());
        // Writes a picture only when KORVA_SCREENSHOTS names a directory; otherwise this does
        // nothing.
        screenshot(&d, "detalhes_item.png");
        // The answer has to be waiting before the result is set, because leaving with a typed
        // quantity asks first.
        dialogs.push(ui::mrNo); // the typed quantity is dropped
        d.SetModalResult(ui::mrCancel);
    });
    adiciona(tela, 102);
}

} // namespace
