// The printed lists of the browse forms and the preview, on the sample register.
#include "framework/Listagem.h"
#include "module/Erro.h"
#include "platform/report/Render.h"
#include "platform/ui/DBControls.h"
#include "tests/framework/SampleRegister.h"
#include "tests/support/ModuleFixture.h"
#include "tests/support/TextoInteiro.h"

#include <QBuffer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using namespace korva::test;
namespace report = korva::platform::report;

namespace {

class ListagemTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        QString rows;
        for (int i = 1; i <= 120; ++i)
            rows += QStringLiteral("%1(%2, 'Material %2', 'S', null, %3, 'obs %2')").arg(i == 1 ? QString() : QStringLiteral(",")).arg(i).arg(i * 1.5);
        db.exec(QString::fromLatin1(kExemploSchema) + QStringLiteral("insert into korva.exemplo values ") + rows);
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(true);
        lista = ui::Form::Create<TF_ExemploLista>();
        lista->Show();
        chooser = report::setPrinterChooser([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(dir.filePath(QStringLiteral("impresso.pdf")));
            return true;
        });
    }
    void TearDown() override
    {
        report::setPrinterChooser(chooser);
        EXPECT_TRUE(ui::ModalDriver::failures().isEmpty()) << ui::ModalDriver::failures().join(QLatin1Char(',')).toStdString();
        ui::ModalDriver::clear();
        ui::ModalDriver::setStrict(false);
        lista->Free();
        ModuleFixture::TearDown();
    }
    static QString pdfText(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    TF_ExemploLista* lista = nullptr;
    QTemporaryDir dir;
    report::PrinterChooser chooser;
};

} // namespace

TEST_F(ListagemTest, AListHasOneColumnPerGridColumnAndItsTitle)
{
    framework::TF_Listagem list;
    list.CriaRelatorio(*lista->Grade);
    list.QRLabel1->Caption = QStringLiteral("Listagem Exemplos");
    const report::PageModel pages = list.Prepara();
    EXPECT_EQ(list.Relatorio.Orientation, QPageLayout::Portrait);
    ASSERT_GE(pages.pageCount(), 3); // 120 rows at 5 mm a row
    const report::Page& first = pages.pages.front();
    const QStringList texts = first.texts();
    for (const char* title : {"Código", "Nome", "Ativo", "Data", "Valor", "Listagem Exemplos", "Material 1", "1,50", "Emissão:", "Página:"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title;
    // Column titles repeat on every page; the columns follow the grid's order left to right.
    const report::Page& last = pages.pages.back();
    EXPECT_TRUE(last.texts().contains(QStringLiteral("Nome")));
    const auto* codigo = first.findText(QStringLiteral("Código"));
    const auto* nome = first.findText(QStringLiteral("Nome"));
    ASSERT_TRUE(codigo && nome);
    EXPECT_LT(codigo->rect.left(), nome->rect.left());
    EXPECT_NEAR(nome->rect.left() - codigo->rect.right(), 10 * framework::PixelMm, 0.01);
    // No logo for a company without one, and the lookup happened once.
    EXPECT_TRUE(list.QRImage1->Picture.isNull());
    EXPECT_EQ(list.QRImage1->Tag, 1);
}

TEST_F(ListagemTest, AWideGridTurnsLandscapeOnceAndDropsWhatStillDoesNotFit)
{
    lista->Grade->SetColumns({{QStringLiteral("codigo"), QStringLiteral("Código"), 300},
                              {QStringLiteral("nome"), QStringLiteral("Nome"), 500},
                              {QStringLiteral("valor"), QStringLiteral("Valor"), 150},
                              {QStringLiteral("obs"), QStringLiteral("Obs"), 400},
                              {QStringLiteral("ativo"), QStringLiteral("Ativo"), 10}});
    framework::TF_Listagem list;
    const double footerLeft = list.QRSysData2->Left;
    list.CriaRelatorio(*lista->Grade);
    EXPECT_EQ(list.Relatorio.Orientation, QPageLayout::Landscape);
    EXPECT_NEAR(list.QRSysData2->Left - footerLeft, 328 * framework::PixelMm, 0.01);
    // The title stays at the right edge and the rules span the wider page.
    const double largura = list.Relatorio.contentWidth();
    EXPECT_NEAR(list.QRLabel1->Left + list.QRLabel1->Width, largura, 0.01);
    for (const report::Band* banda : {list.QRBand2, list.QRBand4}) {
        for (const auto& c : banda->controls()) {
            if (c->kind() == report::ControlKind::Line) { EXPECT_NEAR(c->Left + c->Width, largura, 0.01) << banda->Name.toStdString(); }
        }
    }
    const QStringList titles = [&] {
        QStringList out;
        for (const auto& c : list.ColumnHeaderBand1->controls()) out << static_cast<report::Label&>(*c).Caption;
        return out;
    }();
    // A landscape page holds 1 047 px: "Obs" ends beyond it and is left out; the
    // narrow column after it still fits.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Valor"), QStringLiteral("Ativo")}))
        << titles.join(QLatin1Char('|')).toStdString() << " width " << list.Relatorio.contentWidth();
    EXPECT_EQ(list.DetailBand1->controls().size(), 4u);
}

TEST_F(ListagemTest, HiddenColumnsOnlyInTheLaterGeneration)
{
    auto columns = lista->Grade->Columns();
    columns[1].Visible = false;
    lista->Grade->SetColumns(columns);
    framework::TF_Listagem list2;
    list2.CriaRelatorio(*lista->Grade);
    framework::TF_Listagem5 list5;
    list5.CriaRelatorio(*lista->Grade);
    EXPECT_EQ(list2.ColumnHeaderBand1->controls().size(), 4u);
    EXPECT_EQ(list5.ColumnHeaderBand1->controls().size(), 5u);
    // Numbers stand right in the later generation.
    auto* valor = static_cast<report::TextControl*>(list5.DetailBand1->controls()[4].get());
    EXPECT_TRUE(valor->Alignment & Qt::AlignRight);

    // A grid on no dataset prints nothing.
    ui::DBGrid empty;
    framework::TF_Listagem none;
    none.CriaRelatorio(empty);
    EXPECT_EQ(none.Relatorio.DataSet, nullptr);
}

// A value shows every decimal its column keeps past its picture's places, and
// the picture's zeros when it has fewer: in a grid cell, a label and the
// printed list alike (here the sample's value kept with four places, shown "#,##0.00").
TEST_F(ListagemTest, AValueShowsEveryDecimalItsColumnKeepsInTheGridALabelAndThePrintedList)
{
    lista->Q_Exemplo.Close();
    db.exec("alter table korva.exemplo alter column valor type numeric(12,4);"
            "update korva.exemplo set valor = 1234.5678 where codigo = 1;"
            "update korva.exemplo set valor = 1.2 where codigo = 2;"
            "update korva.exemplo set valor = -0.0005 where codigo = 3");
    lista->Q_Exemplo.Open();
    const QStringList esperados{QStringLiteral("1.234,5678"), QStringLiteral("1,20"), QStringLiteral("-0,0005")};
    QStringList celulas;
    for (int linha = 0; linha < 3; ++linha) celulas << lista->Grade->model()->index(linha, 4).data().toString();
    EXPECT_EQ(celulas, esperados);

    ui::DBText rotulo;
    rotulo.SetDataSource(&lista->DS_Exemplo);
    rotulo.SetDataField(QStringLiteral("valor"));
    lista->Q_Exemplo.First();
    EXPECT_EQ(rotulo.text(), esperados[0]);

    framework::TF_Listagem list;
    list.CriaRelatorio(*lista->Grade);
    const QStringList texts = list.Prepara().pages.front().texts();
    for (const QString& v : esperados) EXPECT_TRUE(texts.contains(v)) << v.toStdString() << " in " << texts.join(QLatin1Char('|')).toStdString();
}

// A figure wider than its column is never cut: on screen the column widens as
// the row comes into view; printed, the column takes the width it needs, from
// the text columns when the page would overflow, and the list keeps its page
// and every column. Both generations of the list, with the screen's column
// still narrow (the row out of view) and with a name column that fills the page.
TEST_F(ListagemTest, AWideFigureIsNeverCutOnScreenOrOnPaper)
{
    lista->Q_Exemplo.Close();
    db.exec("alter table korva.exemplo alter column valor type numeric(16,6);"
            "update korva.exemplo set valor = -123456789.123456 where codigo = 120");
    lista->Q_Exemplo.Open();
    const QString figura = QStringLiteral("-123.456.789,123456");
    ui::DBGrid& grade = *lista->Grade;
    for (const int nome : {260, 380}) {
        auto colunas = grade.Columns();
        colunas[1].Width = nome;
        colunas[4].Width = 80;
        grade.SetColumns(colunas);
        for (const bool geracao5 : {false, true}) {
            SCOPED_TRACE(testing::Message() << "name " << nome << " px, generation " << (geracao5 ? 5 : 4));
            std::unique_ptr<framework::TF_Listagem> list =
                geracao5 ? std::make_unique<framework::TF_Listagem5>() : std::make_unique<framework::TF_Listagem>();
            list->CriaRelatorio(grade);
            EXPECT_EQ(list->Relatorio.Orientation, QPageLayout::Portrait);
            EXPECT_EQ(list->DetailBand1->controls().size(), 5u);
            const report::PageModel pages = list->Prepara();
            EXPECT_TRUE(impressoInteiro(pages.pages.back(), figura));
            // In the list's own size: the column made room, the figure did not shrink into it.
            if (const auto* f = pages.pages.back().findText(figura)) {
                EXPECT_EQ(f->font.pointSizeF(), 8.0);
            }
            const auto* titulo = pages.pages.front().findText(QStringLiteral("Nome"));
            ASSERT_TRUE(titulo);
            if (nome == 260) EXPECT_NEAR(titulo->rect.width(), nome * framework::PixelMm, 0.01);
            else EXPECT_LT(titulo->rect.width(), nome * framework::PixelMm - 0.5);
        }
    }
    grade.scrollToBottom();
    ASSERT_EQ(grade.model()->index(119, 4).data().toString(), figura);
    EXPECT_TRUE(celulaInteira(grade, 119, 4));
}

TEST_F(ListagemTest, ThePrintCommandPreviewsWhatItPrints)
{
    // A company logo is printed at the left of the title.
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "BMP");
    db.exec(QStringLiteral("insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Teste')"));
    db.scalar(QStringLiteral("update korva_fis.empresa set logotipo = $1 where codigo_empresa = 1"), {bmp});
    db.scalar(QStringLiteral("select pkg_korva.set_empresa(1)"));

    lista->B_Print->setEnabled(true);
    int pages = 0;
    QString status;
    ui::ModalDriver::push([&](ui::Form& f) {
        auto& preview = static_cast<framework::TF_Preview&>(f);
        pages = preview.ppViewer1->pageCount();
        QTest::mouseClick(preview.B_Ultima, Qt::LeftButton);
        EXPECT_EQ(preview.NumEdit1->Value(), pages);
        preview.NumEdit1->setFocus();
        preview.NumEdit1->setText(QStringLiteral("2"));
        QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(preview.ppViewer1->currentPage(), 2);
        // Home, End and the arrows move the page, not the edit's cursor.
        preview.NumEdit1->setCursorPosition(1);
        for (Qt::Key k : {Qt::Key_Home, Qt::Key_Left, Qt::Key_End, Qt::Key_Right}) {
            QTest::keyClick(preview.NumEdit1, k);
            EXPECT_EQ(preview.NumEdit1->cursorPosition(), 1) << int(k);
        }
        preview.NumEdit1->setCursorPosition(0);
        QTest::keyClick(preview.NumEdit1, Qt::Key_End);
        EXPECT_EQ(preview.NumEdit1->cursorPosition(), 0);
        EXPECT_EQ(preview.ppViewer1->currentPage(), 2);
        status = preview.L_Status->text();
        QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier); // print from the menu shortcut
        QTest::mouseClick(preview.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(lista->B_Print, Qt::LeftButton);
    EXPECT_GE(pages, 3);
    EXPECT_FALSE(status.isEmpty());
    const QString printed = pdfText(dir.filePath(QStringLiteral("impresso.pdf")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Listagem Exemplos")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Material 120")));
    if (const QByteArray shots = qgetenv("KORVA_SCREENSHOTS"); !shots.isEmpty())
        QFile::copy(dir.filePath(QStringLiteral("impresso.pdf")), QString::fromLocal8Bit(shots) + QStringLiteral("/listagem.pdf"));

    framework::TF_Listagem list;
    list.CriaRelatorio(*lista->Grade);
    list.Prepara();
    EXPECT_EQ(list.QRImage1->Picture.size(), QSize(60, 30));
    list.QRImage1->Picture = QImage();
    list.Prepara(); // looked up once per report
    EXPECT_TRUE(list.QRImage1->Picture.isNull());
}

TEST_F(ListagemTest, TheInconsistencyListPrintsStraightToThePrinter)
{
    // Recorded by the module's own session.
    database().connection().execScript(QStringLiteral("insert into korva_fis.inconsistencia_contabilizacao values"
                           " (1, '2026-12-01', 'NF 10', 'NFE', '10', 'Conta contábil não informada para o lançamento de frete',"
                           " korva.sessao_atual())"));
    auto* form = ui::Form::Create<module::TF_ProcessarContabilizacaoInconsistencia>();
    form->Q_Inconsistencia.Open();
    QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
    const QString printed = pdfText(dir.filePath(QStringLiteral("impresso.pdf")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Conta contábil não informada")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Período:")));
    form->Free();
}
