// An order's figures, to the cent and the same everywhere: typed on the
// purchasing screen (plain items and a size-grid item, quantities and prices
// with up to six decimals, discounts, surcharge, IPI, header discounts and
// freight), stored, compared with the buyer's approval level at, under and over
// it, printed as text and as the report, figure by figure.
#include "tests/ordem/OrdemFixture.h"

#include "platform/core/Format.h"
#include "platform/report/Render.h"
#include "platform/report/TextPrinter.h"
#include "purchasing/CompraDiretaAdicionaGrade.h"
#include "purchasing/Dinheiro.h"
#include "purchasing/RelatorioOrdemCompra.h"

#include <QPrinter>
#include <QTemporaryDir>

using namespace korva;
using namespace korva::purchasing;
using korva::platform::ui::ModalDriver;
namespace ui = korva::platform::ui;
namespace report = korva::platform::report;

namespace {

// The rule itself: exact decimal products, one rounding, halves to the even cent.
TEST(Dinheiro, ItemAndOrderValuesAreTheExactDecimalRoundedOnce)
{
    struct Item {
        double q, p, d1, d2, d3, ipi, acr, esperado;
    } itens[] = {
        {3, 100, 10, 5, 0, 10, 0, 282.15},
        {12.5, 8.99, 0, 0, 0, 12, 0, 125.86},         // 125,86 exactly (binary gives 125,8599...)
        {3, 0.335, 0, 0, 0, 0, 0, 1.00},             // 1,005: the half goes to the even cent
        {1, 0.375, 0, 0, 0, 0, 0, 0.38},
        {3.333, 1.234567, 2.5, 0, 0, 0, 0, 4.01},    // 4,011941515725
        {7.125, 13.456789, 5, 2, 1.5, 10, 3, 99.62}, // 99,61898966952716...
        {3, 10, 10, 0, 0, 10, 10, 32.67},            // IPI and surcharge in either order
        {4.5, 2.333, 0, 0, 0, 0, 0, 10.50},          // 10,4985
        {0, 9.99, 0, 0, 0, 10, 0, 0},
        {-2, 0.0625, 0, 0, 0, 0, 0, -0.12},
    };
    for (const Item& i : itens)
        EXPECT_EQ(dinheiro::ValorItem(i.q, i.p, i.d1, i.d2, i.d3, i.ipi, i.acr), i.esperado) << i.q << " x " << i.p;

    struct Ordem {
        double soma;
        double descontos[6];
        double frete, esperado;
    } ordens[] = {
        {150, {10, 10, 0, 0, 0, 0}, 5, 126.5},
        {168.54, {2.5, 0, 0, 0, 0, 0}, 80, 244.33}, // 244,3265
        {0.25, {50, 0, 0, 0, 0, 0}, 0, 0.12},        // 0,125
        {111.12, {10, 10, 0, 0, 0, 0}, 15.5, 105.51},
        {0, {0, 0, 0, 0, 0, 0}, 45.9, 45.9},
    };
    for (const Ordem& o : ordens) EXPECT_EQ(dinheiro::ValorOrdem(o.soma, o.descontos, o.frete), o.esperado) << o.soma;
    EXPECT_EQ(dinheiro::Centavos(1.005), 100);
    EXPECT_EQ(dinheiro::Centavos(1.015), 102);
    EXPECT_EQ(dinheiro::Centavos(149.71047000000002), 14971);
}

class FigurasOrdemTest : public test::OrdemFixture {
protected:
    QTemporaryDir pasta;
    report::PrinterChooser chooserAnterior;

    void SetUp() override
    {
        OrdemFixture::SetUp();
        chooserAnterior = report::setPrinterChooser([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pasta.filePath(QStringLiteral("ordem.pdf")));
            return true;
        });
        // Material 101 is bought by size: two sizes.
        db.exec(QStringLiteral(
            "update korva.config_korva set compra_grade = 1, utiliza_aprovacao_ordem_compra = 1;"
            "update korva_mat.material set tipo_material = 'P' where codigo_material = 101;"
            "insert into korva_ven.tamanho values (1, 'P', 'Pequeno'), (2, 'G', 'Grande');"
            "insert into korva_ven.produto values (1, 'P101-1', 'Master P', 101, 'UN', 1, 1),"
            " (2, 'P101-2', 'Master G', 101, 'UN', 1, 2);"
            "insert into korva_mat.alcada (sequencial_alcada, codigo_empresa, valor_limite) values (1, 1, 0);"
            "insert into korva_mat.usuario_alcada values (1, pg_temp.login(), 1)"));
    }
    void TearDown() override
    {
        report::setPrinterChooser(chooserAnterior);
        OrdemFixture::TearDown();
    }

    static QString moeda(double v) { return platform::FormatFloat(QStringLiteral("###,###,##0.00"), v); }
    QString texto(const QString& sql, double numero) { return db.scalar(sql, {numero}).toString(); }
};

// The database rounds an amount as the screens do, halves to the even cent.
TEST_F(FigurasOrdemTest, TheDatabaseRoundsAsTheScreens)
{
    for (const char* v : {"0.125", "0.375", "1.005", "1.015", "-0.125", "-0.375", "2.675", "244.3265", "243.4838", "10.4985",
                          "0.004999", "12345678.905", "7"}) {
        const double d = QString::fromLatin1(v).toDouble();
        EXPECT_EQ(db.scalar(QStringLiteral("select pkg_ordem_compra.arredonda_centavos(%1)::text").arg(QString::fromLatin1(v)))
                      .toString(),
                  QString::number(double(dinheiro::Centavos(d)) / 100, 'f', 2))
            << v;
    }
}

struct ItemTexto {
    const char *quantidade, *unitario, *desconto, *promocional, *outros, *acrescimo, *ipi;
};
struct Caso {
    const char* nome;
    ItemTexto a, b;               // materials 100 and 102, typed into the item dialog
    double t1, t2, grade[3];      // the size-grid item: its one row, price, discount, IPI
    double desconto, desconto2, frete;
    const char* itens[3];         // stored values (as the database writes them), materials 100, 101, 102
    double ordem;                 // the order's value
    int nivel;                    // the level's limit: -1 a cent under the value, 0 the value, 1 a cent over
    bool aprovada;
    const char *quantidadeA, *unitarioB; // as the report prints them
};

TEST_F(FigurasOrdemTest, StoredShownPrintedAndApprovedAlike)
{
    // 168,54 less 3 % plus 80 is 243,4838: to the cent 243,48, a hair under what
    // the items give, so a level of 243,48 takes it only if both sides round alike.
    const Caso casos[] = {
        {"at the level", {"12,5", "8,99", "0", "0", "0", "0", "12"}, {"3,333", "1,234567", "2,5", "0", "0", "0", "0"},
         2.5, 1.25, {10.125, 3, 5}, 3, 0, 80, {"125.86", "38.67", "4.01"}, 243.48, 0, true, "12,50", "1,234567"},
        {"over the level", {"12,5", "8,99", "0", "0", "0", "0", "12"}, {"3,333", "1,234567", "2,5", "0", "0", "0", "0"},
         2.5, 1.25, {10.125, 3, 5}, 3, 0, 80, {"125.86", "38.67", "4.01"}, 243.48, -1, false, "12,50", "1,234567"},
        {"under the level", {"7,125", "13,456789", "5", "2", "1,5", "3", "10"}, {"0,335", "3", "0", "0", "0", "0", "0"},
         1.5, 3, {2.333, 0, 0}, 10, 10, 15.5, {"99.62", "10.5", "1"}, 105.51, 1, true, "7,125", "3,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        db.exec(QStringLiteral("update korva_mat.alcada set valor_limite = %1").arg(c.ordem + c.nivel * 0.01, 0, 'f', 2));
        TF_Compra_Direta* tela = telaCom(10);
        ASSERT_NE(tela, nullptr);
        auto item = [&](const ItemTexto& t) {
            noItem([t](TF_Compra_Direta_Adicionar& d) {
                const std::pair<QWidget*, const char*> campos[] = {{d.DBEdit2, t.quantidade}, {d.DBEdit3, t.unitario},
                                                                   {d.DBEdit4, t.desconto},   {d.DBEdit5, t.promocional},
                                                                   {d.DBEdit6, t.outros},     {d.DBEdit8, t.acrescimo},
                                                                   {d.DBEdit7, t.ipi}};
                for (const auto& [w, v] : campos) digita(d, w, QString::fromUtf8(v));
                clica(d.B_Grava);
            });
        };
        escolheEmpenho(500);
        item(c.a);
        adiciona(tela, 100);
        item(c.b);
        adiciona(tela, 102);
        ModalDriver::push([&](ui::Form& f) {
            auto& d = dynamic_cast<TF_Compra_Direta_Adiciona_Grade&>(f);
            auto& g = tela->Q_Item_Compra_Grade;
            g.Append();
            g.FieldByName(QStringLiteral("T1")).SetAsFloat(c.t1);
            g.FieldByName(QStringLiteral("T2")).SetAsFloat(c.t2);
            g.FieldByName(QStringLiteral("DESTINO")).SetAsString(QStringLiteral("1"));
            g.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(c.grade[0]);
            g.Post();
            d.Edit2->SetValue(c.grade[0]);
            d.Edit3->SetValue(c.grade[1]);
            d.Edit6->SetValue(c.grade[2]);
            d.Calcula_Valor_Total();
            // the dialog shows what will be stored
            EXPECT_EQ(d.Lb_ValorTotal->Caption(), moeda(QString::fromLatin1(c.itens[1]).toDouble()));
            d.B_OK->Click();
        });
        adiciona(tela, 101);
        ASSERT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
        const double numero = tela->numero_ordem, ano = tela->ano_ordem;

        // Stored to the cent as typed; the screen's total is their sum.
        EXPECT_EQ(texto(QStringLiteral("select string_agg(valor_total::text, ';' order by codigo_material)"
                                       " from korva_mat.item_compra where numero_ordem_compra = $1"),
                        numero),
                  QStringLiteral("%1;%2;%3").arg(QString::fromLatin1(c.itens[0]), QString::fromLatin1(c.itens[1]),
                                                 QString::fromLatin1(c.itens[2])));
        double somaItens = 0;
        for (const char* v : c.itens) somaItens += QString::fromLatin1(v).toDouble();
        EXPECT_EQ(tela->Label2->Caption(), moeda(somaItens));

        auto& o = tela->Q_Ordem_Compra;
        o.Edit();
        o.FieldByName(QStringLiteral("DESCONTO")).SetAsFloat(c.desconto);
        o.FieldByName(QStringLiteral("DESCONTO2")).SetAsFloat(c.desconto2);
        o.FieldByName(QStringLiteral("FRETE")).SetAsFloat(c.frete);
        o.FieldByName(QStringLiteral("PREVISAO_ENTREGA")).SetValue(QDateTime(QDate::currentDate().addDays(7), QTime(0, 0)));
        o.Post();
        dialogs.clear();
        clica(tela->b_grava);
        // The screen and the approval routine weigh the same figure: at the
        // limit it is approved, a cent over it is saved unapproved, never refused.
        EXPECT_EQ(dialogs.texts().value(0).startsWith(QStringLiteral("Operação confirmada ! \rA ordem de compra foi gravada sem")),
                  !c.aprovada)
            << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', valor_total, pkg_ordem_compra.valor_aprovacao(ano_ordem_compra,"
                                       " numero_ordem_compra), coalesce(aprovado, '-')) from korva_mat.ordem_compra"
                                       " where numero_ordem_compra = $1"),
                        numero),
                  QStringLiteral("%1|%1|%2").arg(c.ordem, 0, 'f', 2).arg(c.aprovada ? QStringLiteral("S") : QStringLiteral("-")));

        // The text print: each item's stored value and the order's.
        db.exec(QStringLiteral("update korva.config_korva set calculo_faturamento = 'METODO_A'"));
        std::vector<report::TextPage> paginas;
        const auto anterior = report::TextPrinter::setJobListener([&](const report::TextPrinter& job) { paginas = job.pages(); });
        tela->Impressao(numero, ano);
        report::TextPrinter::setJobListener(anterior);
        ASSERT_EQ(paginas.size(), 1u);
        const QString pagina = paginas[0].lines().join(QLatin1Char('\n'));
        for (const char* v : c.itens) EXPECT_TRUE(pagina.contains(moeda(QString::fromLatin1(v).toDouble()))) << v;
        QString totais;
        for (const QString& l : paginas[0].lines())
            if (l.contains(QStringLiteral("Valor Total:"))) totais = l;
        EXPECT_TRUE(totais.section(QStringLiteral("Valor Total:"), 1).trimmed().startsWith(moeda(c.ordem) + QLatin1Char(' ')))
            << totais.toStdString();
        // with approval in use, printing approves nothing the routine did not
        EXPECT_EQ(texto(QStringLiteral("select coalesce(aprovado, '-') || enviada from korva_mat.ordem_compra"
                                       " where numero_ordem_compra = $1"),
                        numero),
                  (c.aprovada ? QStringLiteral("S") : QStringLiteral("-")) + QStringLiteral("1"));

        // The report of an approved order: the same figures, and the typed decimals.
        if (c.aprovada) {
            TF_Relatorio_Ordem_Compra_Direta_Grade f;
            f.Q_Ordem_Compra.ParamByName(QStringLiteral("ANO")).SetValue(ano);
            f.Q_Ordem_Compra.ParamByName(QStringLiteral("NUMERO")).SetValue(numero);
            f.Q_Ordem_Compra.Open();
            db.exec(QStringLiteral("update korva.config_korva set calculo_faturamento = null"));
            const report::PageModel m = f.Prepara();
            ASSERT_EQ(m.pageCount(), 1);
            if (const QString dir = qEnvironmentVariable("KORVA_SCREENSHOTS"); !dir.isEmpty())
                report::writePdf(m, QStringLiteral("%1/ordem_figuras_%2.pdf").arg(dir).arg(int(numero)));
            auto textos = [&](const char* nome) {
                QStringList t;
                for (const report::PlacedItem* i : m.pages[0].findAll(QString::fromLatin1(nome))) t << i->text;
                return t;
            };
            QStringList valores;
            for (const char* v : c.itens) valores << moeda(QString::fromLatin1(v).toDouble());
            EXPECT_EQ(textos("VALOR_TOTAL_ITEM"), valores);
            EXPECT_EQ(textos("QUANTIDADE").value(0), QString::fromUtf8(c.quantidadeA));
            EXPECT_EQ(textos("VALOR_UNITARIO").value(2), QString::fromUtf8(c.unitarioB));
            EXPECT_EQ(textos("lb_TotalItens"), QStringList{moeda(somaItens)});
            EXPECT_EQ(textos("FRETE"), QStringList{moeda(c.frete)});
            EXPECT_EQ(textos("VALOR_ORDEM"), QStringList{moeda(c.ordem)});
            EXPECT_FALSE(textos("lb_DescontoOrdem").value(0).isEmpty());
        }
        tela->Free();
        QApplication::processEvents();
    }
}

} // namespace
