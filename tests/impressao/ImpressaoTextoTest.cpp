// The fixed-pitch print of a purchase order: golden pages compared line by line
// with the texts the print's positions give, page breaks, and the approval and
// sent marks that printing sets.
#include "tests/impressao/ImpressaoFixture.h"

#include "framework/Rotinas.h"

#include <QFileInfo>
#include <cmath>
#include <map>

using namespace korva;
namespace report = korva::platform::report;

namespace {

const QString kTraco = QString(80, QLatin1Char('-'));

// A line of normal-pitch texts, each at its column.
QString linha(std::initializer_list<std::pair<int, QString>> textos)
{
    QString s;
    for (const auto& [coluna, texto] : textos) {
        if (s.size() < coluna - 1) s += QString(coluna - 1 - s.size(), QLatin1Char(' '));
        s = s.left(coluna - 1) + texto;
    }
    return s;
}
QString esp(int n) { return QString(n, QLatin1Char(' ')); }
QString dma(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
QString mesAno(const QDate& d) { return QStringLiteral("%1/%2").arg(d.month(), 2).arg(d.year() % 100, 2, 10, QLatin1Char('0')); }

class ImpressaoTextoTest : public test::ImpressaoFixture {
protected:
    std::vector<report::TextPage> paginas;
    report::TextPrinter::JobListener anterior;

    void SetUp() override
    {
        ImpressaoFixture::SetUp();
        estilo("METODO_A");
        anterior = report::TextPrinter::setJobListener([this](const report::TextPrinter& job) { paginas = job.pages(); });
    }
    void TearDown() override
    {
        report::TextPrinter::setJobListener(anterior);
        ImpressaoFixture::TearDown();
    }

    QStringList cabecalhoEmpresa() const
    {
        return {QStringLiteral("Frigorifico Teste"),
                // fax and CNPJ end by column 80
                linha({{1, QStringLiteral("Endereco: ")}, {14, QStringLiteral("Rua das Flores 100")},
                       {55, QStringLiteral("Cidade: ")}, {63, QStringLiteral("Chapeco")}}),
                linha({{1, QStringLiteral("Cep: ")}, {7, QStringLiteral("89800-000")}, {27, QStringLiteral("Fone: ")},
                       {35, QStringLiteral("(49) 3322-1000")}, {55, QStringLiteral("Fax: ")},
                       {61, QStringLiteral("(49) 3322-1001")}}),
                linha({{1, QStringLiteral("Ins.Est: ")}, {14, QStringLiteral("254.123.456")},
                       {50, QStringLiteral("C.N.P.J.: ")}, {61, QStringLiteral("12.345.678/0001-90")}}),
                kTraco};
    }
    QString titulo2() const
    {
        return esp(70) + QStringLiteral("Margem   Pr.Venda  ") + mesAno(mes2) + QStringLiteral("  ") + mesAno(mes1) +
               QStringLiteral("  ") + mesAno(mes0) + QStringLiteral("   Md.Consumo    Sugestao");
    }
    static QString titulo1()
    {
        return QStringLiteral("Codigo Descricao                         Quantidade Unitario    Total Ul.Ent.  Ul.Custo"
                              "  -E/S-  -E/S-  -E/S-   Md.Entrada     Estoque");
    }
};

TEST_F(ImpressaoTextoTest, OrdemCurtaNumaPaginaLinhaPorLinha)
{
    ASSERT_GT(observacaoA.size(), 140);
    ASSERT_LE(observacaoA.size(), 210);
    purchasing::TF_Compra_Direta* tela = abreTela();
    ASSERT_TRUE(tela);
    imprime(tela, 2024, 501);

    ASSERT_EQ(paginas.size(), 1u);
    QStringList esperado = cabecalhoEmpresa();
    esperado << linha({{1, QStringLiteral("Ordem Compra No: 501/2024")}, {43, QStringLiteral("Numero Interno: 2024/501")}})
             << kTraco
             << linha({{1, QStringLiteral("Fornecedor: ")}, {14, QStringLiteral("10  Embalagens Matriz")}})
             << linha({{1, QStringLiteral("Endereco: ")}, {14, QStringLiteral("Av. Brasil 2000")}})
             << linha({{1, QStringLiteral("C.N.P.J.: ")}, {14, QStringLiteral("11")}})
             << linha({{1, QStringLiteral("Cidade: ")}, {14, QStringLiteral("Concordia")}, {55, QStringLiteral("Fone: ")},
                       {61, QStringLiteral("(49) 3444-5555")}})
             << linha({{1, QStringLiteral("Vendedor: ")}, {14, QStringLiteral("Marcos")}, {55, QStringLiteral("Fax: ")},
                       {61, QStringLiteral("(49) 3444-5556")}})
             // payments in the order of their methods' names: a date where one was given
             << linha({{1, QStringLiteral("Pagamento: ")}, {14, QStringLiteral("30 Dias, ") + dma(hoje.addDays(10))}})
             << linha({{1, QStringLiteral("Emissao: ")}, {14, dma(hoje)}})
             << linha({{1, QStringLiteral("Previsao: ")}, {14, dma(hoje.addDays(15))}})
             << linha({{1, QStringLiteral("Empenho: ")}, {14, QStringLiteral("5 - Manutencao")}})
             << kTraco << titulo1() << titulo2() << kTraco
             // 100: entries 30/20/10 (mean 20), exits 15/18/12 (mean 15), stock 15, suggestion 2 x 15 - 15,
             // cost 140 / 60, sale price 3,50 (margin 50 %), last entry on the 1st of this month
             << QStringLiteral("   100") + QStringLiteral("Caixa de papelao 40x30").leftJustified(30) + esp(2) +
                    QStringLiteral("     10,00   2,500    25,00 ") +
                    QStringLiteral("01/") + hoje.toString(QStringLiteral("MM")) +
                    QStringLiteral("      2,33   30    20    10         20        15,00")
             << esp(54) + QStringLiteral("50,00      3,50   15    18    12         15        15,00")
             << kTraco
             << QStringLiteral("   101") + QStringLiteral("Caixa master").leftJustified(30) + esp(2) +
                    QStringLiteral("      3,00  12,500    34,65 ") +
                    esp(7) + QStringLiteral("    0,00    0     0     0          0         0,00")
             << esp(54) + QStringLiteral(" 0,00      0,00    0     0     0          0         0,00")
             << kTraco << QString() << QString() << kTraco
             // the observation broken at words into lines of 70
             << linha({{1, QStringLiteral("OBS: ")},
                       {7, QStringLiteral("Entregar de segunda a sexta, das 8h as 17h, na portaria 2. Informar o")}})
             << linha({{7, QStringLiteral("numero desta ordem na nota fiscal. Paletes devem retornar com o")}})
             << linha({{7, QStringLiteral("motorista.")}})
             << kTraco
             // the IPI is 10 % of both items' discounted values (2,50 + 3,00), not of the last one, and not
             // of item totals that already hold it: the report's figure
             << QStringLiteral("Quant. Total:") + esp(7) + QStringLiteral("13,00") + esp(7) + QStringLiteral("Valor Total:") + esp(4) +
                    QStringLiteral("1.234,56") + esp(4) + QStringLiteral("Valor IPI:") + esp(8) + QStringLiteral("5,50")
             << kTraco
             // the label of the last purchase's interval runs into the value's column
             << QStringLiteral("Frete:") + esp(13) + QStringLiteral("45,90") + esp(7) + QStringLiteral("Desconto:") + esp(9) +
                    QStringLiteral("2,50%") + esp(4) + QStringLiteral("Prazo Ult. Compra:7")
             << kTraco << QString() << QString() << QString()
             << QStringLiteral("---------------------------  ---------------------------  ----------------------")
             << QStringLiteral("  Data/Assin. Comprador               Diretoria           Vendedor/Representante");

    const QStringList impresso = paginas[0].text().split(QLatin1Char('\n'));
    ASSERT_EQ(impresso.size(), esperado.size()) << paginas[0].text().toStdString();
    for (int i = 0; i < esperado.size(); ++i) EXPECT_EQ(impresso[i], esperado[i]) << "line " << i + 1;

    // Styles of the Part: company name bold expanded, labels bold, items condensed.
    const report::TextPage& p = paginas[0];
    EXPECT_EQ(p.styleAt(1, 1), report::TextStyle::Bold | report::TextStyle::Expanded);
    EXPECT_EQ(p.styleAt(8, 1), report::TextStyles(report::TextStyle::Bold));
    EXPECT_EQ(p.styleAt(8, 14), report::TextStyles(report::TextStyle::Normal));
    EXPECT_EQ(p.styleAt(18, 1), report::TextStyle::Bold | report::TextStyle::Condensed17);
    EXPECT_EQ(p.styleAt(21, 5), report::TextStyles(report::TextStyle::Condensed17));
    EXPECT_EQ(p.styleAt(34, 1), report::TextStyle::Bold | report::TextStyle::Condensed12);
    EXPECT_EQ(p.styleAt(34, 14), report::TextStyles(report::TextStyle::Condensed12));
    EXPECT_EQ(tela->pagina, 1);

    // Printed on the printer the chooser gave: a PDF here.
    const QString pdf = pasta.filePath(QStringLiteral("ordem.pdf"));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    guarda(pdf, QStringLiteral("ordem_texto.pdf"));
}

TEST_F(ImpressaoTextoTest, OrdemLongaContinuaNaSegundaPaginaDepoisDoCabecalho)
{
    purchasing::TF_Compra_Direta* tela = abreTela();
    ASSERT_TRUE(tela);
    imprime(tela, 2024, 502);

    ASSERT_EQ(paginas.size(), 2u);
    const QStringList p1 = paginas[0].lines(), p2 = paginas[1].lines();
    auto item = [](int g) {
        const QString nome = QStringLiteral("Material de teste %1").arg(g, 2, 10, QLatin1Char('0'));
        return QStringLiteral("   %1").arg(200 + g) + nome.leftJustified(30) + esp(2) +
               QStringLiteral("%1").arg(QStringLiteral("%1,00").arg(g + 1), 10) + QStringLiteral("   1,000") + esp(1) +
               QStringLiteral("%1").arg(QStringLiteral("%1,00").arg(g + 1), 8) + esp(8) +
               QStringLiteral("    0,00    0     0     0          0         0,00");
    };
    // A 45-character name on two lines of 30, broken at a word, not after character 30.
    EXPECT_EQ(p1[20], QStringLiteral("   200Parafuso sextavado inox M8 x") + esp(4) +
                          QStringLiteral("      1,00   1,000     1,00") + esp(8) +
                          QStringLiteral("    0,00    0     0     0          0         0,00"));
    EXPECT_EQ(p1[21], esp(4) + QStringLiteral("40 mm com porcas").leftJustified(30) + esp(20) +
                          QStringLiteral(" 0,00      0,00    0     0     0          0         0,00"));
    EXPECT_EQ(p1[22], kTraco);
    // Fourteen items fill the first page: the last one's lines end at 62.
    EXPECT_EQ(p1[59], item(13));
    EXPECT_EQ(p1[61], kTraco);
    for (int l = 62; l < 66; ++l) EXPECT_EQ(p1[l], QString()) << "line " << l + 1;

    // The second page: the company header, then item 15 at line 6.
    EXPECT_EQ(p2.mid(0, 5), cabecalhoEmpresa());
    EXPECT_EQ(p2[5], item(14));
    EXPECT_EQ(p2[20], item(19));
    EXPECT_EQ(p2[22], kTraco);
    EXPECT_EQ(p2[25], kTraco);
    // A short observation: two lines, the second empty.
    EXPECT_EQ(p2[26], QStringLiteral("OBS:  Urgente"));
    EXPECT_EQ(p2[27], QString());
    EXPECT_EQ(p2[28], kTraco);
    EXPECT_TRUE(p2[29].startsWith(QStringLiteral("Quant. Total:") + esp(6) + QStringLiteral("210,00")));
    EXPECT_EQ(p2[36], QStringLiteral("---------------------------  ---------------------------  ----------------------"));
    EXPECT_EQ(p2[37], QStringLiteral("  Data/Assin. Comprador               Diretoria           Vendedor/Representante"));
    EXPECT_EQ(paginas[1].text().count(QLatin1Char('\n')), 37);
    EXPECT_EQ(tela->pagina, 2);
    guarda(pasta.filePath(QStringLiteral("ordem.pdf")), QStringLiteral("ordem_texto_longa.pdf"));
}

// Printing marks the order sent; it marks it and its items approved unless
// approval is configured and the procedure has not approved it.
TEST_F(ImpressaoTextoTest, MarcasDeAprovadaEEnviada)
{
    struct Caso {
        int aprovacao;
        const char* aprovadoAntes;
        const char* aprovadoDepois;
        int itensAprovados;
    };
    const Caso casos[] = {
        {0, nullptr, "S", 2},
        {1, nullptr, nullptr, 0},
        {1, "S", "S", 2},
    };
    purchasing::TF_Compra_Direta* tela = abreTela();
    ASSERT_TRUE(tela);
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "aprovacao " << c.aprovacao << " antes " << (c.aprovadoAntes ? c.aprovadoAntes : "null"));
        db.exec(QStringLiteral("update korva.config_korva set utiliza_aprovacao_ordem_compra = %1;"
                               "update korva_mat.ordem_compra set enviada = 0, aprovado = %2 where numero_ordem_compra = 501;"
                               "update korva_mat.item_compra set aprovado = null;")
                    .arg(c.aprovacao)
                    .arg(c.aprovadoAntes ? QStringLiteral("'%1'").arg(QString::fromLatin1(c.aprovadoAntes)) : QStringLiteral("null")));
        paginas.clear();
        imprime(tela, 2024, 501);
        EXPECT_EQ(paginas.size(), 1u);
        EXPECT_EQ(db.scalar(QStringLiteral("select enviada from korva_mat.ordem_compra where numero_ordem_compra = 501")).toInt(), 1);
        const QVariant aprovado = db.scalar(QStringLiteral("select aprovado from korva_mat.ordem_compra where numero_ordem_compra = 501"));
        if (c.aprovadoDepois) { EXPECT_EQ(aprovado.toString(), QString::fromLatin1(c.aprovadoDepois)); }
        else EXPECT_TRUE(aprovado.isNull());
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva_mat.item_compra where numero_ordem_compra = 501 and aprovado = 1")).toInt(),
                  c.itensAprovados);
        // other orders are left alone
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from korva_mat.ordem_compra where enviada = 1")).toInt(), 1);
    }
}

// The marks are written before printing: a print that fails leaves them.
TEST_F(ImpressaoTextoTest, MarcasFicamQuandoAImpressaoFalha)
{
    purchasing::TF_Compra_Direta* tela = abreTela();
    ASSERT_TRUE(tela);
    db.exec(QStringLiteral("update korva.config_korva set utiliza_aprovacao_ordem_compra = 0;"
                           "drop function korva_mat.prazo_ultima_compra(numeric, timestamp)"));
    EXPECT_ANY_THROW(imprime(tela, 2024, 501));
    EXPECT_TRUE(paginas.empty());
    EXPECT_EQ(db.scalar(QStringLiteral("select aprovado || enviada from korva_mat.ordem_compra where numero_ordem_compra = 501")).toString(),
              QStringLiteral("S1"));
}

} // namespace

namespace {

// The company and the supplier with every header field at its longest: no text
// of any page passes column 80 (a condensed or expanded text takes the room
// its pitch gives it), none runs into the next on its line, and the CNPJs,
// phones and faxes print whole.
TEST_F(ImpressaoTextoTest, TodoCampoCabeNasOitentaColunas)
{
    const QString cnpj = QStringLiteral("12.345.678/0001-9012"), fone = QStringLiteral("+55 (49) 99999-99991");
    db.exec(QStringLiteral(
                "update korva_fis.empresa set razao_social = repeat('Frigorifico ', 12), endereco = repeat('R', 100),"
                " numero = repeat('9', 10), bairro = repeat('B', 60), cidade = repeat('C', 60), cep = '89800-0001',"
                " fone = '%2', fax = '%2', inscricao_estadual = repeat('7', 20), cgc = '%1' where codigo_empresa = 1;"
                "update korva_mat.fornecedor set razao_social = repeat('Fornecedor ', 13), endereco = repeat('A', 150),"
                " numero = repeat('8', 20), cgc = '%1', cidade = repeat('D', 60), fone = '%2', fax = '%2',"
                " nome_vendedor = repeat('V', 30) where codigo_fornecedor = 10;"
                "update korva_mat.ordem_compra set numero_ordem = repeat('N', 22) where numero_ordem_compra = 501;")
                .arg(cnpj, fone));
    purchasing::TF_Compra_Direta* tela = abreTela();
    ASSERT_TRUE(tela);
    imprime(tela, 2024, 501);
    ASSERT_EQ(paginas.size(), 1u);
    const report::TextPage& p = paginas[0];
    std::map<int, std::vector<std::pair<int, int>>> ocupado; // line: [first, last] columns of each text
    for (const report::TextRun& r : p.Runs) {
        QString t = r.text;
        while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
        if (t.isEmpty()) continue;
        const int ultima = r.column + int(std::floor((t.size() - 1) * 10 / report::charactersPerInch(r.style) + 1e-9));
        EXPECT_LE(ultima, 80) << "line " << r.line << " column " << r.column << ": " << t.toStdString();
        for (const auto& [de, ate] : ocupado[r.line])
            EXPECT_TRUE(ultima < de || r.column > ate) << "line " << r.line << " column " << r.column << " overlaps "
                                                        << de << "-" << ate << ": " << t.toStdString();
        ocupado[r.line].push_back({r.column, ultima});
    }
    // The fixed-size fields whole: the company's CNPJ and phones, the supplier's too.
    const QString texto = p.text();
    EXPECT_EQ(texto.count(cnpj), 2) << texto.toStdString();
    EXPECT_EQ(texto.count(fone), 4) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Numero Interno: ") + QString(22, QLatin1Char('N'))));
}

} // namespace
