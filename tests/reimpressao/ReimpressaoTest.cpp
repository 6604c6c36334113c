// The reprint list and the order edit form through their controls, on saved
// orders inserted by SQL: the list's filters and figures, an edit of header,
// item and payment, a new item, deleting a whole order and the user's rights.
#include "tests/reimpressao/ReimpressaoFixture.h"

#include "purchasing/CompraDiretaReimpressao.h"
#include "purchasing/OrdemCompraEdicao.h"
#include "purchasing/OrdemCompraEdicaoItem.h"
#include "purchasing/OrdemCompraEdicaoItemGrade.h"
#include "purchasing/OrdemCompraEdicaoPagamento.h"

#include "platform/core/Error.h"

#include <QDir>
#include <QKeyEvent>
#include <cmath>

using namespace korva;
using namespace korva::purchasing;
using korva::platform::ui::ModalDriver;
namespace ui = korva::platform::ui;

namespace {

class ReimpressaoTest : public test::ReimpressaoFixture {
protected:
    void TearDown() override
    {
        if (lista) lista->Free();
        lista = nullptr;
        ReimpressaoFixture::TearDown();
    }
    TF_Compra_Direta_Reimpressao* abreLista()
    {
        lista = ui::Form::Create<TF_Compra_Direta_Reimpressao>(nullptr);
        lista->Show();
        QApplication::processEvents();
        return lista;
    }
    QList<qint64> ordens() const
    {
        QList<qint64> out;
        auto& q = lista->Q_Ordem_Compra;
        for (int r = 0; r < q.RecordCount(); ++r)
            out << q.valueAt(r, q.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Index()).toLongLong();
        return out;
    }
    QString naLista(qint64 ordem, const char* campo) const
    {
        auto& q = lista->Q_Ordem_Compra;
        const QVariant v = q.Lookup(QStringLiteral("NUMERO_ORDEM_COMPRA"), ordem, QString::fromLatin1(campo));
        return v.toString();
    }
    static void digita(ui::Form& f, QWidget* e, const QString& texto)
    {
        f.SetActiveControl(e);
        if (auto* l = qobject_cast<QLineEdit*>(e)) l->selectAll();
        test::typeInto(e, texto);
        f.SetActiveControl(nullptr);
    }
    void screenshot(QWidget* w, const char* nome)
    {
        const QString dir = qEnvironmentVariable("KORVA_SCREENSHOTS");
        if (!dir.isEmpty()) w->grab().toImage().save(QDir(dir).filePath(QString::fromLatin1(nome)));
    }
    double numero(const char* sql) { return db.scalar(QString::fromLatin1(sql)).toDouble(); }
    // Opens order `numero` from the list; the scripts run in the edit form and its dialogs.
    void detalhes(qint64 ordem)
    {
        ASSERT_TRUE(lista->Q_Ordem_Compra.Locate(QStringLiteral("NUMERO_ORDEM_COMPRA"), ordem));
        lista->b_detalhes->Click();
        QApplication::processEvents();
    }
    // The edit form adds an item, and its plain dialog hands grid material 103 over to the size grid.
    static void adicionaMaterialDeGrade()
    {
        ModalDriver::push([](ui::Form& f) {
            auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
            e.b_adiciona->Click();
            e.B_Grava->Click();
        });
        ModalDriver::push([](ui::Form& f) {
            auto& i = static_cast<TF_Compra_Direta_Altera_Item&>(f);
            digita(i, i.DBEditMaterial, QStringLiteral("103"));
        });
    }
    TF_Compra_Direta_Reimpressao* lista = nullptr;
};

TEST_F(ReimpressaoTest, ListFindsOrdersByFilterWithSituationLatenessAndTotals)
{
    abreLista();
    screenshot(lista, "reimpressao.png");
    EXPECT_EQ(ordens(), (QList<qint64>{1006, 1005, 1004, 1003, 1002, 1001}));
    EXPECT_EQ(naLista(1001, "SITUACAO"), QStringLiteral("Aberta"));
    EXPECT_EQ(naLista(1002, "SITUACAO"), QStringLiteral("Aberta")); // no items
    EXPECT_EQ(naLista(1004, "SITUACAO"), QStringLiteral("Atendida"));
    EXPECT_EQ(naLista(1005, "SITUACAO"), QStringLiteral("Pendente"));
    EXPECT_EQ(naLista(1006, "SITUACAO"), QStringLiteral("Baixada"));
    EXPECT_EQ(naLista(1001, "ATRASO").toInt(), 5);
    EXPECT_EQ(naLista(1002, "ATRASO").toInt(), 0); // due tomorrow
    EXPECT_EQ(naLista(1001, "QUANTIDADE").toDouble(), 15);
    EXPECT_EQ(lista->LabelTotal->text(), QStringLiteral("340,00"));

    struct Caso {
        const char* nome;
        int situacao;
        int fornecedor;
        int marca; // 0: brand filter off
        int usaEmpresa;
        QList<qint64> esperado;
    } casos[] = {
        {"abertas", 1, 0, 0, 1, {1003, 1002, 1001}},
        {"pendentes", 2, 0, 0, 1, {1005}},
        {"atendidas (a baixada fica fora)", 3, 0, 0, 1, {1004}},
        {"fornecedor 11", 0, 11, 0, 1, {1002}},
        {"marca 2: nunca a ordem sem itens", 0, 0, 2, 1, {1005, 1001}},
        {"só a empresa conectada", 0, 0, 0, 0, {1006, 1005, 1004, 1002, 1001}},
    };
    for (const Caso& c : casos) {
        db.exec(QStringLiteral("update korva.config_korva set utiliza_empresa_compra_direta = %1").arg(c.usaEmpresa));
        lista->RadioGroup1->SetItemIndex(c.situacao);
        digita(*lista, lista->Edit1, QString::number(c.fornecedor));
        lista->CheckBox1->setChecked(c.marca != 0);
        lista->CheckBox1Click(lista->CheckBox1);
        if (c.marca) digita(*lista, lista->edMarca, QString::number(c.marca));
        lista->b_executa->Click();
        EXPECT_EQ(ordens(), c.esperado) << c.nome;
        if (c.marca) {
            EXPECT_EQ(lista->lbMarca->text(), QStringLiteral("Marca Dois"));
        }
    }
    EXPECT_FALSE(lista->lbMarca->isVisibleTo(lista));
}

TEST_F(ReimpressaoTest, ListRefusesBadPeriodsAndHidesPrintingUnderApproval)
{
    abreLista();
    EXPECT_TRUE(lista->b_imprime->isVisibleTo(lista));
    lista->CheckBox2->setChecked(true);
    lista->CheckBox2Click(lista->CheckBox2);
    lista->DateEdit1->SetDate(QDate::currentDate());
    EXPECT_THROW(lista->b_executa->Click(), platform::Abort);
    lista->DateEdit2->SetDate(QDate::currentDate().addDays(-1));
    EXPECT_THROW(lista->b_executa->Click(), platform::Abort);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Período inicial e/ou final não pode ficar em BRANCO !"),
                                            QStringLiteral("Período inicial não pode ser maior que o final !")}));
    lista->DateEdit1->SetDate(QDate::currentDate().addDays(-10));
    lista->DateEdit2->SetDate(QDate::currentDate().addDays(-2));
    lista->b_executa->Click();
    EXPECT_EQ(ordens(), (QList<qint64>{1003, 1002, 1001}));
    lista->Free();
    lista = nullptr;

    db.exec(QStringLiteral("update korva.config_korva set utiliza_aprovacao_ordem_compra = 1"));
    abreLista();
    EXPECT_FALSE(lista->b_imprime->isVisibleTo(lista));
}

TEST_F(ReimpressaoTest, EditingAnOrderStoresDiscountItemAndPaymentAndKeepsTheGoodsReceipt)
{
    abreLista();
    auto outra = db.connect();
    ModalDriver::push([&](ui::Form& f) {
        auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
        screenshot(&e, "edicao_ordem.png");
        EXPECT_EQ(e.EditVendedor->Text(), QStringLiteral("Marcos"));
        // 100.00 + 50.00 with 10 % and 10 % compounded, freight 5
        digita(e, e.DBEditDesconto[0], QStringLiteral("10"));
        digita(e, e.DBEditDesconto[1], QStringLiteral("10"));
        EXPECT_DOUBLE_EQ(e.Q_Ordem_Compra.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat(), 126.5);
        // the goods receipt books part of item 1 meanwhile
        outra->scalar(QStringLiteral("update korva_mat.item_compra set quantidade_recebida = 2 where id_item_compra = 1"));
        ASSERT_TRUE(e.Q_Item_Compra.Locate(QStringLiteral("ID_ITEM_COMPRA"), 1));
        e.b_modifica->Click();
        ASSERT_TRUE(e.Q_Pagamento_Ordem.Locate(QStringLiteral("CODIGO_FORMA_PAGAMENTO"), 2));
        e.b_modifica2->Click();
        e.B_Grava->Click();
    });
    ModalDriver::push([&](ui::Form& f) {
        auto& i = static_cast<TF_Compra_Direta_Altera_Item&>(f);
        screenshot(&i, "edicao_item.png");
        EXPECT_FALSE(i.DBEditMaterial->isEnabled());
        digita(i, i.DBEditQuantidade, QStringLiteral("3"));
        digita(i, i.DBEditDesconto, QStringLiteral("10"));
        digita(i, i.DBEditIPI, QStringLiteral("10"));
        digita(i, i.DBEditAcrescimo, QStringLiteral("10"));
        i.B_Grava->Click();
    });
    ModalDriver::push([&](ui::Form& f) {
        auto& p = static_cast<TF_Compra_Direta_Altera_Pagamento&>(f);
        screenshot(&p, "edicao_pagamento.png");
        EXPECT_FALSE(p.DBDateData->isEnabled()); // a method without due date
        digita(p, p.DBEditPercentual, QStringLiteral("35"));
        p.B_Grava->Click();
    });
    detalhes(1001);

    // item: 10.00 - 10 % = 9.00, + IPI 10 % = 9.90, + 10 % = 10.89, × 3
    EXPECT_NEAR(numero("select valor_total from korva_mat.item_compra where id_item_compra = 1"), 32.67, 1e-9);
    EXPECT_EQ(numero("select quantidade from korva_mat.item_compra where id_item_compra = 1"), 3);
    EXPECT_EQ(numero("select quantidade_recebida from korva_mat.item_compra where id_item_compra = 1"), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("select usuario = pg_temp.login() from korva_mat.item_compra where id_item_compra = 1")).toBool(),
              true);
    // header: (32.67 + 50) × 0.9 × 0.9 + 5 = 71.9627, stored to the cent; the IPI is the printed one:
    // 10 % of the discounted 9.00 × 3 (the surcharge is no tax)
    EXPECT_DOUBLE_EQ(numero("select valor_total from korva_mat.ordem_compra where numero_ordem_compra = 1001"), 71.96);
    EXPECT_DOUBLE_EQ(numero("select ipi from korva_mat.ordem_compra where numero_ordem_compra = 1001"), 2.70);
    EXPECT_EQ(numero("select desconto2 from korva_mat.ordem_compra where numero_ordem_compra = 1001"), 10);
    // the payment without due date was found and changed; the other stays
    EXPECT_EQ(numero("select percentual_pagamento from korva_mat.pagamento_ordem where numero_ordem_compra = 1001"
                     " and codigo_forma_pagamento = 2"), 35);
    EXPECT_EQ(numero("select percentual_pagamento from korva_mat.pagamento_ordem where numero_ordem_compra = 1001"
                     " and codigo_forma_pagamento = 1"), 60);
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("ATENÇÃO: A soma dos percentuais de pagamento é diferente de 100% !")))
        << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    // the list shows the order as stored
    EXPECT_EQ(naLista(1001, "VALOR_INDICE").toDouble(), 71.96);
}

// Every figure of the header shows in its format, as the form opens, while
// it is edited and after a rule changed it.
TEST_F(ReimpressaoTest, TheEditFormShowsItsFiguresFormatted)
{
    db.exec(QStringLiteral("update korva_mat.item_compra set valor_total = 12589.1668 where id_item_compra = 1;"
                           "update korva_mat.ordem_compra set desconto = 1.5, frete = 1500, valor_total = 12739.1668"
                           " where numero_ordem_compra = 1001"));
    abreLista();
    QStringList aberto, editando, depois;
    ModalDriver::push([&](ui::Form& f) {
        auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
        aberto = {e.DBEditDesconto[0]->text(), e.DBEditDesconto[1]->text(), e.DBEditFrete->text(), e.DBTextValorTotal->text()};
        // the items' brand shows for the direct orders the list opens
        const auto& colunas = e.DBGridItens->Columns();
        EXPECT_TRUE(colunas.size() > 2 && colunas[2].FieldName == QStringLiteral("MARCA") && colunas[2].Visible);
        e.SetActiveControl(e.DBEditFrete);
        editando = {e.DBEditFrete->text()};
        e.DBEditFrete->selectAll();
        test::typeInto(e.DBEditFrete, QStringLiteral("2.000"));
        e.SetActiveControl(e.DBEditDesconto[1]);
        editando << e.DBEditDesconto[1]->text();
        e.SetActiveControl(nullptr);
        depois = {e.DBEditFrete->text(), e.DBTextValorTotal->text()};
        e.B_Grava->Click();
    });
    detalhes(1001);
    EXPECT_EQ(aberto, (QStringList{QStringLiteral("1,50"), QStringLiteral("0,00"), QStringLiteral("1.500,00"), QStringLiteral("12.739,17")}));
    EXPECT_EQ(editando, (QStringList{QStringLiteral("1.500,00"), QStringLiteral("0,00")}));
    // (12 589,1668 + 50) × 0,985 + 2 000
    EXPECT_EQ(depois, (QStringList{QStringLiteral("2.000,00"), QStringLiteral("14.449,58")}));
    EXPECT_EQ(numero("select frete from korva_mat.ordem_compra where numero_ordem_compra = 1001"), 2000);
}

// "Emissão" typed over in the middle of its year is refused with a message and
// the order keeps its date; the date typed whole is stored.
TEST_F(ReimpressaoTest, AnEmissionDateTypedOverInPartIsRefusedAndTheWholeOneStored)
{
    const QString data = QStringLiteral("select to_char(data_emissao, 'DD/MM/YYYY') from korva_mat.ordem_compra"
                                        " where numero_ordem_compra = 1001");
    const QString antes = db.scalar(data).toString();
    ASSERT_EQ(antes.size(), 10);
    const QString sobrescrita = antes.left(6) + QStringLiteral("01") + antes.mid(8);
    abreLista();
    bool ficou = false;
    QString mensagem;
    ModalDriver::push([&](ui::Form& f) {
        auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
        e.SetActiveControl(e.DBDateEmissao);
        e.DBDateEmissao->setCursorPosition(6);
        test::typeInto(e.DBDateEmissao, QStringLiteral("01"));
        EXPECT_EQ(e.DBDateEmissao->displayText(), sobrescrita);
        // The error form tells.
        ModalDriver::push([&](ui::Form& erro) {
            mensagem = static_cast<module::TF_Erro&>(erro).Memo1->Text();
            QTest::mouseClick(static_cast<module::TF_Erro&>(erro).SpeedButton1, Qt::LeftButton);
        });
        QTest::mouseClick(e.B_Grava, Qt::LeftButton);
        ficou = e.isVisible();
        if (module::F_Erro) module::F_Erro->sMensagemTecnica.clear();
        e.DBDateEmissao->selectAll();
        test::typeInto(e.DBDateEmissao, QStringLiteral("18102026"));
        QTest::mouseClick(e.B_Grava, Qt::LeftButton);
    });
    detalhes(1001);
    EXPECT_TRUE(ficou);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("'%1' não é uma data válida: o ano deve estar entre 1900 e 2199.").arg(sobrescrita)))
        << mensagem.toStdString();
    EXPECT_EQ(db.scalar(data).toString(), QStringLiteral("18/10/2026"));
}

// A value the edit form's fields refuse, left typed: "Sair" asks the change
// question (Cancel keeps the text, No discards it and stores nothing), and
// "Grava" tells the refusal once, in the error form.
TEST_F(ReimpressaoTest, ARefusedValueLeftTypedIsAskedAboutOnClosingAndToldOnceOnSaving)
{
    const QString ordem = QStringLiteral("select concat_ws(':', frete, to_char(data_emissao, 'DD/MM/YYYY')) from korva_mat.ordem_compra"
                                         " where numero_ordem_compra = 1001");
    const QString antes = db.scalar(ordem).toString();
    abreLista();
    struct Caso {
        const char* campo;
        QString digitado, mostrado;
    };
    const Caso casos[] = {{"DBEditFrete", QStringLiteral("12abc"), QStringLiteral("12abc")},
                          {"DBDateEmissao", QStringLiteral("31022024"), QStringLiteral("31/02/2024")}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        QStringList mensagens;
        ModalDriver::push([&](ui::Form& f) {
            auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
            auto* campo = e.findChild<QLineEdit*>(QString::fromLatin1(c.campo));
            ASSERT_TRUE(campo);
            e.SetActiveControl(campo);
            campo->selectAll();
            test::typeInto(campo, c.digitado);
            ASSERT_EQ(campo->displayText(), c.mostrado);
            dialogs.clear();
            dialogs.push(ui::mrCancel);
            QTest::mouseClick(e.B_Sair, Qt::LeftButton);
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(campo->displayText(), c.mostrado);
            // One error form; a second would find no script and be noted.
            ModalDriver::push([&](ui::Form& erro) {
                mensagens << static_cast<module::TF_Erro&>(erro).Memo1->Text();
                QTest::mouseClick(static_cast<module::TF_Erro&>(erro).SpeedButton1, Qt::LeftButton);
            });
            dialogs.clear();
            QTest::mouseClick(e.B_Grava, Qt::LeftButton);
            EXPECT_EQ(dialogs.texts(), QStringList{});
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(campo->displayText(), c.mostrado);
            if (module::F_Erro) module::F_Erro->sMensagemTecnica.clear();
            dialogs.clear();
            dialogs.push(ui::mrNo);
            QTest::mouseClick(e.B_Sair, Qt::LeftButton);
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
            EXPECT_FALSE(e.isVisible());
        });
        detalhes(1001);
        EXPECT_EQ(mensagens.size(), 1) << mensagens.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(db.scalar(ordem).toString(), antes);
    }
}

// Opening a saved order and walking through every field without typing
// leaves it as it was: the freight rule and the total's recomputation write
// nothing that is already there, so closing asks nothing. A changed figure
// still recomputes the total.
TEST_F(ReimpressaoTest, WalkingThroughTheEditFormChangesNothing)
{
    db.exec(QStringLiteral("update korva_mat.ordem_compra set valor_total = 155 where numero_ordem_compra = 1001"));
    abreLista();
    QStringList visitados;
    ModalDriver::push([&](ui::Form& f) {
        auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
        QApplication::processEvents();
        for (QWidget* w : e.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&e) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            e.SetActiveControl(w);
            visitados << w->objectName();
        }
        e.SetActiveControl(nullptr);
        e.B_Sair->Click();
    });
    detalhes(1001);
    EXPECT_TRUE(visitados.contains(QStringLiteral("DBEditFrete")));
    EXPECT_TRUE(visitados.contains(QStringLiteral("DBEditDesconto1")));
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Dados alterados. Deseja gravar o registro?")))
        << dialogs.texts().join(QStringLiteral(" | ")).toStdString();

    ModalDriver::push([&](ui::Form& f) {
        auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
        digita(e, e.DBEditFrete, QStringLiteral("6"));
        dialogs.push(ui::mrYes);
        e.B_Sair->Click();
    });
    detalhes(1001);
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("Dados alterados. Deseja gravar o registro?")));
    EXPECT_EQ(numero("select valor_total from korva_mat.ordem_compra where numero_ordem_compra = 1001"), 156);
}

// 3 x 0,335 is 1,005 exactly: to the cent, the half goes to the even cent (in
// binary the product is a hair above the half and would give 1,01).
TEST_F(ReimpressaoTest, NewItemStoresItsTotalToTheCentAndNothingReceived)
{
    abreLista();
    ModalDriver::push([&](ui::Form& f) {
        auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
        e.b_adiciona->Click();
        e.B_Grava->Click();
    });
    ModalDriver::push([&](ui::Form& f) {
        auto& i = static_cast<TF_Compra_Direta_Altera_Item&>(f);
        EXPECT_TRUE(i.DBEditMaterial->isEnabled());
        digita(i, i.DBEditMaterial, QStringLiteral("102"));
        digita(i, i.DBEditQuantidade, QStringLiteral("3"));
        digita(i, i.DBEditUnitario, QStringLiteral("0,335"));
        EXPECT_EQ(i.DBTextTotal->text(), QStringLiteral("1,00"));
        i.B_Grava->Click();
    });
    detalhes(1002);
    EXPECT_EQ(numero("select count(*) from korva_mat.item_compra where numero_ordem_compra = 1002"), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select valor_total::text from korva_mat.item_compra where numero_ordem_compra = 1002")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(numero("select quantidade_recebida from korva_mat.item_compra where numero_ordem_compra = 1002"), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select tipo_aplicacao || aprovado from korva_mat.item_compra where numero_ordem_compra = 1002")),
              QStringLiteral("E1"));
    EXPECT_EQ(db.scalar(QStringLiteral("select valor_total::text from korva_mat.ordem_compra where numero_ordem_compra = 1002")).toString(),
              QStringLiteral("1"));
}

TEST_F(ReimpressaoTest, DeletingAnOrderTakesAllItsRowsAndNeedsTheRights)
{
    auto linhas = [this] {
        return numero("select (select count(*) from korva_mat.item_compra_custo where id_item_compra = 3)"
                      " + (select count(*) from korva_mat.item_compra_grade where id_item_compra = 3)"
                      " + (select count(*) from korva_mat.lote_validade where id_item_compra = 3)"
                      " + (select count(*) from korva_mat.item_compra where numero_ordem_compra = 1004)"
                      " + (select count(*) from korva_mat.pagamento_ordem where numero_ordem_compra = 1004)"
                      " + (select count(*) from korva_mat.ordem_compra where numero_ordem_compra = 1004)");
    };
    ASSERT_EQ(linhas(), 6);
    abreLista();

    // without the delete right the command is refused; without the update right nothing can be saved
    db.scalar(QStringLiteral("select pkg_korva.set_direitos(0, 1, 1)"));
    ModalDriver::push([&](ui::Form& f) {
        auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
        QApplication::processEvents();
        EXPECT_FALSE(e.B_Grava->isEnabled());
        EXPECT_FALSE(e.b_modifica->isEnabled());
        e.B_NovoClick(e.B_Novo);
        e.B_Sair->Click();
    });
    detalhes(1004);
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("Usuário sem direito para esta operação !")));
    EXPECT_EQ(linhas(), 6);

    // with the rights, No keeps the order and Yes takes every row of it at once
    db.scalar(QStringLiteral("select pkg_korva.set_direitos(0, 0, 0)"));
    ModalDriver::push([&](ui::Form& f) {
        auto& e = static_cast<TF_Compra_Direta_Altera&>(f);
        dialogs.push(ui::mrNo);
        e.B_Novo->Click();
        EXPECT_EQ(linhas(), 6);
        dialogs.push(ui::mrYes);
        e.B_Novo->Click();
    });
    detalhes(1004);
    EXPECT_EQ(linhas(), 0);
    EXPECT_EQ(numero("select count(*) from korva_mat.item_compra where numero_ordem_compra = 1001"), 2);
    EXPECT_FALSE(ordens().contains(1004));
}

} // namespace

namespace {

// A size-grid item added in the edit form: the new item is saved before its
// first size row, so its sizes row and quantity rows hang on a stored item; a
// price typed in the price panel stays when the focus moves on inside it.
TEST_F(ReimpressaoTest, AGridItemAddedInTheEditFormIsSavedWithItsRows)
{
    db.exec(QStringLiteral(
        "update korva.config_korva set compra_grade = 1;"
        "update korva_mat.material set tipo_material = 'P' where codigo_material = 103;"
        "insert into korva_ven.tamanho values (1, 'P', 'Pequeno'), (2, 'G', 'Grande');"
        "insert into korva_ven.produto values (31, 'P103-1', 'Detergente P', 103, 'UN', 1, 1),"
        " (32, 'P103-2', 'Detergente G', 103, 'UN', 1, 2);"));
    abreLista();
    adicionaMaterialDeGrade();
    ModalDriver::push([&](ui::Form& f) {
        auto* g = dynamic_cast<TF_Compra_Direta_Altera_Item_Grade*>(&f);
        ASSERT_NE(g, nullptr) << f.objectName().toStdString();
        TF_Compra_Direta_Altera& e = *F_Compra_Direta_Altera;
        auto& linhas = e.Q_Item_Compra_Grade;
        EXPECT_EQ(numero("select count(*) from korva_mat.item_compra where numero_ordem_compra = 1002"), 0)
            << "nothing stored before the first size row";
        // 3 P and 2 G for warehouse 1 at 4.00.
        linhas.Append();
        linhas.FieldByName(QStringLiteral("T1")).SetAsFloat(3);
        linhas.FieldByName(QStringLiteral("T2")).SetAsFloat(2);
        linhas.FieldByName(QStringLiteral("DESTINO")).SetAsString(QStringLiteral("1"));
        linhas.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(4);
        linhas.Post();
        EXPECT_DOUBLE_EQ(g->quantidade_total, 5);
        // Into the price panel: the rows' price is proposed; typed over, it stays when the focus moves on.
        g->DBGridGrade->setFocus();
        QApplication::processEvents();
        g->SetActiveControl(g->DBEditUnitario);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(e.Q_Item_Compra.FieldByName(QStringLiteral("VALOR_UNITARIO")).AsFloat(), 4);
        g->DBEditUnitario->selectAll();
        test::typeInto(g->DBEditUnitario, QStringLiteral("5"));
        g->SetActiveControl(g->DBEditDesconto);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(e.Q_Item_Compra.FieldByName(QStringLiteral("VALOR_UNITARIO")).AsFloat(), 5);
        g->B_Grava->Click();
    });
    detalhes(1002);
    EXPECT_EQ(db.scalar(QStringLiteral("select concat_ws('|', codigo_material, quantidade, valor_unitario, valor_total)"
                                       " from korva_mat.item_compra where numero_ordem_compra = 1002")).toString(),
              QStringLiteral("103|5.000|5.000000|25"));
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select string_agg(concat_ws('|', g.tipo, g.t1, g.t2, g.destino, g.valor_unitario), ';' order by g.tipo)"
                  " from korva_mat.item_compra_grade g join korva_mat.item_compra i on i.id_item_compra = g.id_item_compra"
                  " where i.numero_ordem_compra = 1002")).toString(),
              QStringLiteral("1|31.000|32.000|1;2|3.000|2.000|1|4.000000"));
}

// A stray key in the empty size grid of a new item stores nothing and takes no
// approval back: the item is written with its first row that has a quantity,
// and without one it is refused.
TEST_F(ReimpressaoTest, AStrayKeyInTheEmptySizeGridStoresNothing)
{
    db.exec(QStringLiteral(
        "update korva.config_korva set compra_grade = 1, utiliza_aprovacao_ordem_compra = 1;"
        "update korva_mat.material set tipo_material = 'P' where codigo_material = 103;"
        "insert into korva_ven.tamanho values (1, 'P', 'Pequeno');"
        "insert into korva_ven.produto values (31, 'P103-1', 'Detergente P', 103, 'UN', 1, 1);"
        "update korva_mat.ordem_compra set aprovado = 'S' where numero_ordem_compra = 1002;"));
    static const char* const kItens = "select count(*) from korva_mat.item_compra where numero_ordem_compra = 1002";
    abreLista();
    bool grade = false;
    adicionaMaterialDeGrade();
    ModalDriver::push([&](ui::Form& f) {
        auto* g = dynamic_cast<TF_Compra_Direta_Altera_Item_Grade*>(&f);
        ASSERT_NE(g, nullptr) << f.objectName().toStdString();
        grade = true;
        auto& linhas = F_Compra_Direta_Altera->Q_Item_Compra_Grade;
        g->DBGridGrade->setFocus();
        QApplication::processEvents();
        test::typeInto(QApplication::focusWidget(), QStringLiteral("5"));
        QApplication::processEvents();
        EXPECT_EQ(numero(kItens), 0) << "one key stores nothing";
        linhas.Cancel();
        // a row with a destination and no quantity is refused, and nothing is stored
        dialogs.clear();
        linhas.Append();
        linhas.FieldByName(QStringLiteral("DESTINO")).SetAsString(QStringLiteral("1"));
        EXPECT_THROW(linhas.Post(), platform::Abort);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Quantidade inválida !")});
        linhas.Cancel();
        // neither is the item saved without rows
        dialogs.clear();
        g->B_Grava->Click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Quantidade inválida !")});
        EXPECT_EQ(numero(kItens), 0);
        F_Compra_Direta_Altera->Q_Item_Compra.Cancel();
        g->SetModalResult(ui::mrCancel);
    });
    detalhes(1002);
    EXPECT_TRUE(grade) << "the size grid never opened";
    EXPECT_EQ(numero(kItens), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select aprovado from korva_mat.ordem_compra where numero_ordem_compra = 1002")).toString(),
              QStringLiteral("S"));
}

// The plain dialog hands a grid material over by closing: the distribution check
// of the order's other items, which have nothing to do with it, must not hold it open.
TEST_F(ReimpressaoTest, AGridItemIsAddedBesideAnItemWhoseDistributionDiverges)
{
    db.exec(QStringLiteral(
        "update korva.config_korva set compra_grade = 1;"
        "update korva_mat.material set tipo_material = 'P' where codigo_material = 103;"
        "insert into korva_ven.tamanho values (1, 'P', 'Pequeno');"
        "insert into korva_ven.produto values (31, 'P103-1', 'Detergente P', 103, 'UN', 1, 1);"
        "update korva_mat.item_compra set tipo_aplicacao = 'A' where numero_ordem_compra = 1001;"
        "insert into korva_mat.item_compra_custo values (2, 1, null, 7, 90), (3, 2, null, 7, 40);"));
    abreLista();
    bool grade = false;
    adicionaMaterialDeGrade();
    ModalDriver::push([&](ui::Form& f) {
        auto* g = dynamic_cast<TF_Compra_Direta_Altera_Item_Grade*>(&f);
        ASSERT_NE(g, nullptr) << f.objectName().toStdString();
        grade = true;
        // The first row typed into the empty grid, walked by Enter: T1, (Total skipped),
        // Destino, Complemento, Vr. Unitário; Enter on the last column appends a row.
        g->DBGridGrade->setFocus();
        QApplication::processEvents();
        const auto enter = [g] {
            // in a cell's editor Enter first closes it; then it walks
            const bool editor = QApplication::focusWidget() != g->DBGridGrade;
            for (int i = 0; i < (editor ? 2 : 1); ++i) {
                QKeyEvent p(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(QApplication::focusWidget(), &p);
                QApplication::processEvents();
            }
        };
        const auto digitaCelula = [&](const QString& t) {
            test::typeInto(QApplication::focusWidget(), t);
            QApplication::processEvents();
            enter();
        };
        digitaCelula(QStringLiteral("2"));
        digitaCelula(QStringLiteral("1"));
        enter();
        digitaCelula(QStringLiteral("3"));
        EXPECT_EQ(F_Compra_Direta_Altera->Q_Item_Compra_Grade.State(), korva::platform::db::DataSetState::Insert)
            << "Enter on the last column appends a row";
        // the price panel takes the rows' price; the untouched new row is dropped
        g->SetActiveControl(g->DBEditUnitario);
        QApplication::processEvents();
        g->B_Grava->Click();
    });
    detalhes(1001);
    EXPECT_TRUE(grade) << "the size grid never opened";
    EXPECT_FALSE(dialogs.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Ainda existe valor")))
        << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(concat_ws('|', codigo_material, quantidade, valor_total), ';'"
                                       " order by id_item_compra) from korva_mat.item_compra where numero_ordem_compra = 1001"))
                  .toString(),
              QStringLiteral("100|10.000|100;101|5.000|50;103|2.000|6"));
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select string_agg(concat_ws('|', g.tipo, g.t1, g.destino, g.valor_unitario), ';' order by g.tipo)"
                  " from korva_mat.item_compra_grade g join korva_mat.item_compra i on i.id_item_compra = g.id_item_compra"
                  " where i.numero_ordem_compra = 1001")).toString(),
              QStringLiteral("1|31.000|1;2|2.000|1|3.000000"));
}

} // namespace
