// The financial distribution of an item of a saved order, through the order
// edit form's item dialog: shares added, changed and deleted in the dialog's own
// distribution form and checked to the cent, the rate table applied, and that
// form working for the edited item and order even while the purchasing screen
// holds another order with its own distribution form; an item of stock with
// rows left behind, and the batches of a family that buys by batch.
#include "tests/ordem/OrdemFixture.h"

#include "purchasing/OrdemCompraEdicao.h"
#include "purchasing/OrdemCompraEdicaoItem.h"

#include <QPointer>
#include <QTest>

using namespace korva;
using namespace korva::purchasing;
using korva::platform::ui::ModalDriver;
namespace ui = korva::platform::ui;

namespace {

// Two saved orders of supplier 10 with one direct-application item of
// material 102 each: 3001 of company 1 worth 100.004, 3002 of company 2 worth
// 100. Commitment 600 is a ledger account of company 2 only; rate table 1
// splits 70 % to 500/70 and 30 % to 501/71.
const char* const OrdensComDistribuicao =
    "insert into korva_fis.empresa (codigo_empresa, razao_social, codigo_indice) values (2, 'Filial Sul', 1);"
    "insert into korva_mat.parametro_materiais (codigo_empresa, periodo_consumo_inicial, periodo_consumo_final)"
    " values (2, current_date - 30, current_date);"
    "insert into korva_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) values (600, 'Fretes da filial', 1);"
    "insert into korva_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa, codigo_grupo_empenho)"
    " values (4, 600, 'Fretes da filial', 2, 1);"
    "insert into korva_ger.tabela_rateio values (1, 'Abate e desossa');"
    "insert into korva_ger.tabela_rateio_item values (1, 1, 500, 70, 70), (1, 2, 501, 71, 30);"
    "update korva_mat.material set aplicacao_direta = 1 where codigo_material = 102;"
    "insert into korva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, data_emissao,"
    " previsao_entrega, codigo_fornecedor, codigo_empresa, codigo_indice, frete, tipo_frete, valor_total) values"
    " (2026, 3001, '2026/3001', current_date - 5, current_date + 5, 10, 1, 1, 0, 'F', 100.004),"
    " (2026, 3002, '2026/3002', current_date - 5, current_date + 5, 10, 2, 1, 0, 'F', 100);"
    "insert into korva_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,"
    " codigo_unidade_medida, quantidade, quantidade_recebida, valor_unitario, valor_total, desconto_percentual,"
    " desconto_promocional, desconto_outros, acrescimo_percentual, percentual_ipi, aprovado, tipo_aplicacao) values"
    " (11, 2026, 3001, 102, 'UN', 1, 0, 100.004, 100.004, 0, 0, 0, 0, 0, 1, 'A'),"
    " (12, 2026, 3002, 102, 'UN', 1, 0, 100, 100, 0, 0, 0, 0, 0, 1, 'A');"
    "select setval('korva_mat.sq_item_compra', 100), setval('korva_mat.sq_item_compra_custo', 100);";

class DistribuicaoEdicaoTest : public test::OrdemFixture {
protected:
    void SetUp() override
    {
        OrdemFixture::SetUp();
        db.exec(QString::fromUtf8(OrdensComDistribuicao));
    }

    void planoUnificado() { db.exec(QStringLiteral("update korva.config_korva set plano_contas_unificado = 1")); }

    // Opens order `numero` in the edit form as the reprint list does, changes
    // item `idItem` with `script` in the item dialog and saves the order.
    void editaItem(qint64 numero, qint64 idItem, std::function<void(TF_Compra_Direta_Altera_Item&)> script)
    {
        ModalDriver::push([idItem](ui::Form& f) {
            auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
            EXPECT_TRUE(e.Q_Item_Compra.Locate(QStringLiteral("ID_ITEM_COMPRA"), idItem));
            e.b_modifica->Click();
            e.B_Grava->Click();
        });
        ModalDriver::push([script](ui::Form& f) {
            auto* i = dynamic_cast<TF_Compra_Direta_Altera_Item*>(&f);
            ASSERT_NE(i, nullptr) << f.objectName().toStdString();
            script(*i);
        });
        auto* form = ui::Form::Create<TF_Compra_Direta_Altera>(nullptr);
        form->Q_Ordem_Compra.Close();
        form->Q_Ordem_Compra.ParamByName(QStringLiteral("numero_ordem")).SetValue(numero);
        form->Q_Ordem_Compra.ParamByName(QStringLiteral("ano_ordem")).SetValue(2026);
        form->Q_Ordem_Compra.Open();
        EXPECT_FALSE(form->Q_Ordem_Compra.IsEmpty());
        form->AlteraRegistro(form->Q_Ordem_Compra);
        form->Free();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // One share typed in the distribution form, then "&Grava"; a refused share
    // leaves the form open for `depois`.
    static void linha(const QString& valor, const QString& empenho,
                      std::function<void(TF_DistribuicaoUtilizacao&)> depois = {})
    {
        ModalDriver::push([valor, empenho, depois](ui::Form& f) {
            auto* d = dynamic_cast<TF_DistribuicaoUtilizacao*>(&f);
            ASSERT_NE(d, nullptr) << f.objectName().toStdString();
            digita(*d, d->dbValor, valor);
            if (!empenho.isEmpty()) digita(*d, d->dbEmpenho, empenho);
            clica(d->B_Grava);
            if (depois) depois(*d);
        });
    }

    QString linhas(qint64 idItem)
    {
        return db.scalar(QStringLiteral("select string_agg(concat_ws('|', codigo_empenho, coalesce(codigo_objeto_custo::text, '-'), valor), ';'"
                                        " order by codigo_empenho) from korva_mat.item_compra_custo"
                                        " where id_item_compra = $1"),
                         {idItem})
            .toString();
    }

    QString todos() const { return dialogs.texts().join(QStringLiteral(" | ")); }
};

TEST_F(DistribuicaoEdicaoTest, SharesAreAddedChangedAndDeletedToTheCentOfTheItem)
{
    editaItem(3001, 11, [this](TF_Compra_Direta_Altera_Item& i) {
        EXPECT_TRUE(i.GroupDistrib->isVisible());
        EXPECT_FALSE(i.Panel4->isVisibleTo(&i)) << "the rate table belongs to the unified chart";
        EXPECT_EQ(i.DBGridDistrib->Columns().at(2).Title, QStringLiteral("Empenho"));

        // Nothing distributed: the item cannot be saved.
        clica(i.B_Grava);
        EXPECT_TRUE(disse(QStringLiteral("Valor da distribuição divergente!\rValor do Item: 100,00 , Valor distribuido: 0,00'")))
            << todos().toStdString();

        // The form shows what is left when it opens.
        ModalDriver::push([](ui::Form& f) {
            auto& d = static_cast<TF_DistribuicaoUtilizacao&>(f);
            EXPECT_EQ(d.dbLbl_ADistribuir->text(), QStringLiteral("100,00"));
            EXPECT_EQ(d.dbLbl_Distribuido->text(), QStringLiteral("0,00"));
            digita(d, d.dbValor, QStringLiteral("60"));
            digita(d, d.dbEmpenho, QStringLiteral("500"));
            EXPECT_EQ(d.dbLbl_Empenho->text(), QStringLiteral("Material de consumo"));
            clica(d.B_Grava);
        });
        clica(i.b_adicionaDistrib);
        EXPECT_EQ(linhas(11), QStringLiteral("500|-|60.00"));
        EXPECT_EQ(i.Q_Distrib.RecordCount(), 1);

        // 40.004 is left: it counts as 40.00, one cent more is refused.
        dialogs.clear();
        linha(QStringLiteral("40,01"), QStringLiteral("501"), [this](TF_DistribuicaoUtilizacao& d) {
            EXPECT_TRUE(disse(QStringLiteral("Valor a ser distribuído foi ultrapassado !"))) << todos().toStdString();
            EXPECT_TRUE(d.isVisible());
            digita(d, d.dbValor, QStringLiteral("40"));
            clica(d.B_Grava);
        });
        clica(i.b_adicionaDistrib);
        EXPECT_EQ(linhas(11), QStringLiteral("500|-|60.00;501|-|40.00"));

        // Changing a share: nothing is left, so it may not grow; it may shrink.
        ASSERT_TRUE(i.Q_Distrib.Locate(QStringLiteral("CODIGO_EMPENHO"), 500));
        dialogs.clear();
        linha(QStringLiteral("60,01"), QString(), [this](TF_DistribuicaoUtilizacao& d) {
            EXPECT_TRUE(disse(QStringLiteral("Valor a ser distribuído foi ultrapassado !"))) << todos().toStdString();
            digita(d, d.dbValor, QStringLiteral("50"));
            clica(d.B_Grava);
        });
        clica(i.b_alteraDistrib);
        EXPECT_EQ(linhas(11), QStringLiteral("500|-|50.00;501|-|40.00"));

        // 90.00 of 100.00 (the 100.004 typed is stored to the cent when the item
        // is saved for its first share): neither "&Grava" nor the close box lets go.
        dialogs.clear();
        clica(i.B_Grava);
        EXPECT_TRUE(disse(QStringLiteral("Valor do Item: 100,00 , Valor distribuido: 90,00'"))) << todos().toStdString();
        dialogs.clear();
        i.Close();
        EXPECT_TRUE(disse(QStringLiteral("Ainda existe valor a ser distribuído ...\rDistribuído  =>90\rA Distribuir =>10")))
            << todos().toStdString();
        EXPECT_TRUE(i.isVisible());

        // A share deleted and entered again, as 60.00.
        ASSERT_TRUE(i.Q_Distrib.Locate(QStringLiteral("CODIGO_EMPENHO"), 500));
        dialogs.clear();
        dialogs.push(ui::mrYes);
        clica(i.b_excluiDistrib);
        EXPECT_EQ(dialogs.calls().size(), 1);
        EXPECT_EQ(linhas(11), QStringLiteral("501|-|40.00"));
        EXPECT_EQ(i.DBTextDistribuido->text(), QStringLiteral("40,00"));
        linha(QStringLiteral("60"), QStringLiteral("500"));
        clica(i.b_adicionaDistrib);
        dialogs.clear();
        clica(i.B_Grava);
        EXPECT_TRUE(dialogs.calls().isEmpty()) << todos().toStdString();
        EXPECT_FALSE(i.isVisible());
    });
    EXPECT_EQ(linhas(11), QStringLiteral("500|-|60.00;501|-|40.00"));
}

TEST_F(DistribuicaoEdicaoTest, RateTableSplitsTheStoredItemAfterSavingIt)
{
    planoUnificado();
    editaItem(3001, 11, [this](TF_Compra_Direta_Altera_Item& i) {
        EXPECT_TRUE(i.Panel4->isVisibleTo(&i));
        EXPECT_EQ(i.DBGridDistrib->Columns().at(2).Title, QStringLiteral("Conta Contábil"));
        // The quantity typed counts: the item is saved before the table is applied.
        digita(i, i.DBEditQuantidade, QStringLiteral("2"));
        digita(i, i.Edit1, QStringLiteral("1"));
        EXPECT_EQ(i.Label2->Caption(), QStringLiteral("Abate e desossa"));

        struct Caso {
            int resposta;
            const char* esperado;
        } casos[] = {{ui::mrNo, ""}, {ui::mrYes, "500|70|140.01;501|71|60.00"}};
        for (const Caso& c : casos) {
            dialogs.clear();
            dialogs.push(c.resposta);
            clica(i.SpeedButton2);
            EXPECT_EQ(dialogs.texts(),
                      QStringList{QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela Abate e desossa?")});
            EXPECT_EQ(linhas(11), QString::fromLatin1(c.esperado)) << c.resposta;
        }
        EXPECT_EQ(i.Q_Distrib.RecordCount(), 2);
        EXPECT_EQ(i.DBTextDistribuido->text(), QStringLiteral("200,01"));
        screenshot(&i, "edicao_item_rateio.png");

        // 200.01 stored (200.008 to the cent) and 200.01 distributed.
        dialogs.clear();
        clica(i.B_Grava);
        EXPECT_TRUE(dialogs.calls().isEmpty()) << todos().toStdString();
        EXPECT_FALSE(i.isVisible());
    });
    EXPECT_NEAR(db.scalar(QStringLiteral("select valor_total from korva_mat.item_compra where id_item_compra = 11")).toDouble(),
                200.01, 1e-9);
}

TEST_F(DistribuicaoEdicaoTest, ItsOwnFormChecksTheEditedOrderWhileTheScreenHoldsAnother)
{
    // The screen's open order (company 1) with an item whose dialog made its
    // own distribution form.
    TF_Compra_Direta* tela = telaCom(10);
    ASSERT_NE(tela, nullptr);
    escolheEmpenho(500);
    QPointer<TF_DistribuicaoUtilizacao> daTela;
    noItem([&daTela](TF_Compra_Direta_Adicionar& d) {
        daTela = d.F_DistribuicaoUtilizacao;
        digita(d, d.DBEdit2, QStringLiteral("3"));
        clica(d.B_Grava);
    });
    adiciona(tela, 100);
    ASSERT_FALSE(daTela.isNull());
    ASSERT_GT(tela->numero_ordem, 0);

    planoUnificado();
    QPointer<TF_DistribuicaoUtilizacao> daEdicao;
    editaItem(3002, 12, [&](TF_Compra_Direta_Altera_Item& i) {
        daEdicao = i.F_DistribuicaoUtilizacao;
        ASSERT_FALSE(daEdicao.isNull());
        EXPECT_NE(daEdicao.data(), daTela.data());
        const ItemDistribuido editado = daEdicao->ItemAtual();
        const ItemDistribuido naTela = daTela->ItemAtual();
        EXPECT_EQ(editado.codigoMaterial, 102);
        EXPECT_EQ(editado.codigoEmpresa, 2);
        EXPECT_EQ(naTela.codigoMaterial, 100);
        EXPECT_EQ(naTela.codigoEmpresa, 1);

        // 500 is an account of company 1, not of the edited order's company.
        dialogs.clear();
        linha(QStringLiteral("100"), QStringLiteral("500"), [this](TF_DistribuicaoUtilizacao& d) {
            EXPECT_TRUE(disse(QStringLiteral("Conta Contábil inválida, não pertencente á empresa")))
                << todos().toStdString();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.lbEmpenho->Caption(), QStringLiteral("Conta Contábil"));
            digita(d, d.dbEmpenho, QStringLiteral("600"));
            clica(d.B_Grava);
        });
        clica(i.b_adicionaDistrib);
        dialogs.clear();
        clica(i.B_Grava);
        EXPECT_TRUE(dialogs.calls().isEmpty()) << todos().toStdString();
    });
    EXPECT_EQ(linhas(12), QStringLiteral("600|-|100.00"));
    // Freeing the edit form took its distribution form, not the screen's.
    EXPECT_TRUE(daEdicao.isNull());
    ASSERT_FALSE(daTela.isNull());
    EXPECT_EQ(daTela->ItemAtual().codigoMaterial, 100);
}

TEST_F(DistribuicaoEdicaoTest, AnItemOfStockWithDistributionAsksAtShowWhetherTheRowsGo)
{
    const QString pergunta = QStringLiteral("Esta alteração irá excluir a distribuição financeira! Deseja continuar?");
    struct Caso {
        int resposta;
        bool grupo;
        const char* aplicacao;
        const char* linhas;
    } casos[] = {{ui::mrNo, true, "A", "500|-|100.00"}, {ui::mrYes, false, "E", ""}};
    for (const Caso& c : casos) {
        db.exec(QStringLiteral("update korva_mat.item_compra set tipo_aplicacao = 'E' where id_item_compra = 11;"
                               "delete from korva_mat.item_compra_custo;"
                               "insert into korva_mat.item_compra_custo values (1, 11, null, 500, 100)"));
        dialogs.clear();
        dialogs.push(c.resposta);
        editaItem(3001, 11, [&](TF_Compra_Direta_Altera_Item& i) {
            EXPECT_EQ(dialogs.texts(), QStringList{pergunta}) << c.resposta;
            EXPECT_EQ(i.GroupDistrib->isVisibleTo(&i), c.grupo) << c.resposta;
            EXPECT_EQ(i.RadioAplicacao->Value(), QString::fromLatin1(c.aplicacao)) << c.resposta;
            // Yes deletes at once, before any save.
            EXPECT_EQ(linhas(11), QString::fromLatin1(c.linhas)) << c.resposta;
            clica(i.B_Grava);
            EXPECT_FALSE(i.isVisible()) << todos().toStdString();
        });
        EXPECT_EQ(db.scalar(QStringLiteral("select tipo_aplicacao from korva_mat.item_compra where id_item_compra = 11")).toString(),
                  QString::fromLatin1(c.aplicacao));
        EXPECT_EQ(linhas(11), QString::fromLatin1(c.linhas)) << c.resposta;
    }
}

// The batches grid through its keys: Ins adds a product's batch, leaving
// "Referência" stores what was typed or takes a batch without product away,
// Ctrl+Del asks before deleting.
TEST_F(DistribuicaoEdicaoTest, BatchesAreAddedByTheMenuAndStoredOnLeavingTheReference)
{
    db.exec(QStringLiteral(
        "update korva_mat.familia set lote_validade_compra = 1 where codigo_familia = 1;"
        "update korva_mat.item_compra set tipo_aplicacao = 'E' where id_item_compra = 11;"
        "insert into korva_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
        " codigo_unidade_medida, quantidade_caixa) values (1, 'P102', 'Filme 500m', 102, 'UN', 1),"
        " (2, 'P102L', 'Filme 1000m', 102, 'UN', 1);"
        "select setval('korva_mat.sq_lote_validade', 100)"));
    auto lotes = [this] {
        return db.scalar(QStringLiteral("select string_agg(concat_ws('|', p.codigo_produto, l.quantidade, l.referencia), ';'"
                                        " order by l.id_lote_validade) from korva_mat.lote_validade l"
                                        " join korva_ven.produto p using (sequencial_produto) where l.id_item_compra = 11"))
            .toString();
    };
    auto produto = [](qint64 chave) {
        ModalDriver::push([chave](ui::Form& f) {
            auto* p = dynamic_cast<framework::TF_PesquisaGlobal2*>(&f);
            ASSERT_NE(p, nullptr) << f.objectName().toStdString();
            ASSERT_TRUE(p->Query.Locate(QStringLiteral("Chave"), chave)) << chave;
            p->SetModalResult(ui::mrOk);
        });
    };
    editaItem(3001, 11, [&](TF_Compra_Direta_Altera_Item& i) {
        auto* grade = i.DBGridLotes;
        auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QApplication::setActiveWindow(&i);
            grade->setFocus();
            QTest::keyClick(grade, k, m);
        };
        ASSERT_TRUE(i.PageControl1->tabBar()->isVisibleTo(&i));
        i.PageControl1->SetActivePage(i.TabLotes);
        EXPECT_FALSE(i.PopupLotes->findChild<ui::MenuItem*>(QStringLiteral("Modifica1"))->isVisible());

        produto(1);
        tecla(Qt::Key_Insert);
        produto(2);
        tecla(Qt::Key_Insert);
        EXPECT_EQ(lotes(), QStringLiteral("P102|0.000;P102L|0.000"));

        // The second batch typed and left from its last column: stored.
        clica(i.b_Modifica);
        grade->SetSelectedIndex(5);
        ASSERT_TRUE(grade->WriteCell(3, QStringLiteral("1"), true));
        ASSERT_TRUE(grade->WriteCell(5, QStringLiteral("L-77"), true));
        tecla(Qt::Key_Return);
        EXPECT_EQ(lotes(), QStringLiteral("P102|0.000;P102L|1.000|L-77"));
        EXPECT_EQ(grade->SelectedIndex(), 0);

        // The first one without its product: removed, the cell stays.
        ASSERT_TRUE(i.Q_LoteValidade.Locate(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("P102")));
        clica(i.b_Modifica);
        grade->SetSelectedIndex(5);
        ASSERT_TRUE(grade->WriteCell(0, QString(), true));
        tecla(Qt::Key_Return);
        EXPECT_EQ(lotes(), QStringLiteral("P102L|1.000|L-77"));
        EXPECT_EQ(grade->SelectedIndex(), 5);
        EXPECT_EQ(i.Q_LoteValidade.RecordCount(), 1);

        dialogs.clear();
        dialogs.push(ui::mrNo);
        tecla(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
        EXPECT_EQ(lotes(), QStringLiteral("P102L|1.000|L-77"));

        // One unit bought, one in batches: the dialog lets go.
        dialogs.clear();
        clica(i.B_Grava);
        EXPECT_FALSE(i.isVisible()) << todos().toStdString();
    });
    EXPECT_EQ(lotes(), QStringLiteral("P102L|1.000|L-77"));
}

} // namespace
