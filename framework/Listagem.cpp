/*
 * Turns a grid into a printed list and shows it in a modal preview. CriaRelatorio reads the grid's
 * columns into Coluna records, adicionaColunas settles their widths, and adicionaColuna places
 * each one as a header label over a data text. VisualizaPaginas then prepares the pages and hands
 * them to the preview form. The report refers to the grid's own data set, so that data set must
 * stay alive until the pages are prepared. Positions and widths are in millimetres, and the page
 * may turn from portrait to landscape while the columns are being placed.
 */
#include "framework/Listagem.h"

#include "framework/Globais.h"
#include "platform/db/DataSource.h"
#include "platform/report/Render.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSet>
#include <QVBoxLayout>

namespace korva::framework {

using platform::db::FieldType;

namespace {

const QString kProduto = QStringLiteral("Korva ERP — Suprimentos");

// These types are widened to their longest figure in adicionaColunas and set to the right in
// TF_Listagem5. A date is not among them, so it keeps its width and goes to the left there.
bool numerico(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::Currency;
}

// Dynamic property set by ListagemPeloConteudo and read in TF_Listagem::CriaRelatorio. On a grid
// without it, property() gives an invalid QVariant, which toBool turns into false, so the screen
// width is used.
const char* const kPeloConteudo = "korva_listagem_pelo_conteudo";

// The widest of the title and the values (as the list prints them) plus a
// little air. Wider than the screen's column only up to a share of the page,
// so one long text does not push the other columns off it.
double larguraConteudo(platform::db::DataSet& ds, platform::db::Field& f, const QString& caption, double larguraGrade)
{
    constexpr double kAr = 1.0, kLimite = 60.0;
    // The same fonts adicionaColuna prints with, bold for the title and regular for the data; if
    // they differ, the measured widths no longer fit the printed text.
    const QFont titulo = report::reportFont(8, true), dado = report::reportFont(8);
    double w = report::textWidthMm(titulo, caption);
    // Texts already measured, so a value repeated over many rows is measured once.
    QSet<QString> vistos;
    for (int i = 0; i < ds.RecordCount(); ++i) {
        const QString t = ds.withRow(i, [&f] { return f.DisplayText(); });
        if (!vistos.contains(t)) {
            vistos.insert(t);
            w = std::max(w, report::textWidthMm(dado, t));
        }
    }
    // A widest text of 25 mm gives 26, even when the screen column is wider. A text of 90 mm is
    // held to 60 under a 30 mm screen column, and to 80 under an 80 mm one.
    return std::min(w + kAr, std::max(larguraGrade, kLimite));
}

} // namespace

TF_Relatorio_Default::TF_Relatorio_Default(bool generation5)
{
    // The margins come first: contentWidth is read right after, and the title, the rules and the
    // right-hand footer items are placed from it.
    Relatorio.Margins = QMarginsF(10, 10, 10, 10);
    const double width = Relatorio.contentWidth();
    QRBand2 = &Relatorio.addBand(report::BandKind::PageHeader, 18);
    QRBand2->Name = QStringLiteral("QRBand2");
    QRImage1 = &QRBand2->addImage(0, 0, 40, 15);
    QRImage1->Name = QStringLiteral("QRImage1");
    QRImage1->Stretch = true;
    QRImage1->KeepAspect = true;
    // Starts 5 mm right of the 40 mm logo box and takes the rest of the width.
    QRLabel1 = &QRBand2->addLabel(45, 4, width - 45, 8, QStringLiteral("Título do Relatório"), report::reportFont(13, true),
                                  Qt::AlignRight | Qt::AlignVCenter);
    QRLabel1->Name = QStringLiteral("QRLabel1");
    linhaCabecalho_ = &QRBand2->addHLine(0, 16.5, width, 0.4);

    QRBand4 = &Relatorio.addBand(report::BandKind::PageFooter, 8);
    QRBand4->Name = QStringLiteral("QRBand4");
    linhaRodape_ = &QRBand4->addHLine(0, 0.5, width, 0.3);
    if (generation5) {
        ShapeRodape = &QRBand4->addHLine(0, 7.5, width, 0.3);
        ShapeRodape->Name = QStringLiteral("ShapeRodape");
    }
    QRLabel4 = &QRBand4->addLabel(0, 2, 90, 4.5, kProduto, report::reportFont(8));
    QRLabel4->Name = QStringLiteral("QRLabel4");
    // From here on the footer items stand at fixed distances from the right edge, so viraPaisagem
    // moves them instead of widening them.
    QRLabel5 = &QRBand4->addLabel(width - 100, 2, 15, 4.5, QStringLiteral("Emissão:"), report::reportFont(8));
    QRLabel5->Name = QStringLiteral("QRLabel5");
    QRSysData1 = &QRBand4->addSysData(width - 85, 2, 38, 4.5, report::SysDataKind::DateTime, report::reportFont(8));
    QRSysData1->Name = QStringLiteral("QRSysData1");
    QRLabel6 = &QRBand4->addLabel(width - 40, 2, 14, 4.5, QStringLiteral("Página:"), report::reportFont(8));
    QRLabel6->Name = QStringLiteral("QRLabel6");
    QRSysData2 = &QRBand4->addSysData(width - 25, 2, 25, 4.5, report::SysDataKind::PageNumber, report::reportFont(8), Qt::AlignRight);
    QRSysData2->Name = QStringLiteral("QRSysData2");

    // Leaving the logo to this hook lets the code that builds a report disable QRImage1 or set its
    // Tag first. The lambda holds this, so the hook is tied to this very object.
    Relatorio.BeforePrint = [this](report::Report&, bool&) { carregaLogo(); };
}

void TF_Relatorio_Default::viraPaisagem()
{
    // Read before the orientation changes, because the gain in width is the difference between the
    // two contentWidth values.
    const double antes = Relatorio.contentWidth();
    Relatorio.Orientation = QPageLayout::Landscape;
    // 328 pixels are about 86.8 mm, close to the 87 mm an A4 page gains when turned (297 - 210).
    for (report::Control* c : std::initializer_list<report::Control*>{QRLabel5, QRSysData1, QRLabel6, QRSysData2}) c->Left += 328 * PixelMm;
    // The right-aligned title and the rules span the page as they did the portrait one.
    const double mais = Relatorio.contentWidth() - antes;
    // ShapeRodape stays null unless the report was built with generation5, hence the test in the
    // loop.
    for (report::Control* c : std::initializer_list<report::Control*>{QRLabel1, linhaCabecalho_, linhaRodape_, ShapeRodape}) {
        if (c) c->Width += mais;
    }
}

void TF_Relatorio_Default::carregaLogo()
{
    if (!QRImage1->Enabled || QRImage1->Tag != 0) return;
    // Tag records the attempt, not its success. It is set before the logo is asked for, so one
    // that is absent or fails to load is not looked for again when the same report is prepared a
    // second time.
    QRImage1->Tag = 1;
    try {
        if (auto logo = LogotipoEmpresa()) QRImage1->Picture = *logo;
    } catch (...) {
    }
}

TF_Listagem::TF_Listagem(bool generation5) : TF_Relatorio_Default(generation5)
{
    // Both bands start empty; adicionaColuna adds one control to each for every column it keeps.
    ColumnHeaderBand1 = &Relatorio.addBand(report::BandKind::ColumnHeader, 6);
    ColumnHeaderBand1->Name = QStringLiteral("ColumnHeaderBand1");
    ColumnHeaderBand1->Color = QColor(0xC0, 0xC0, 0xC0); // silver
    DetailBand1 = &Relatorio.addBand(report::BandKind::Detail, 5);
    DetailBand1->Name = QStringLiteral("DetailBand1");
}

// Label and data text share left and width, so the title stands over its values. A column that
// still runs past the edge after the page has turned is taken out of both bands. The next one then
// starts from what the header band still holds, so a narrower column may take the place of the
// dropped one.
void TF_Listagem::adicionaColuna(platform::db::DataSet& ds, const QString& field, const QString& caption, double width,
                                 Qt::Alignment title, Qt::Alignment data)
{
    // Each column stands 10 screen units right of the last one (the first at 1).
    const double gap = 10 * PixelMm;
    const double rightmost = ColumnHeaderBand1->rightmostEdge();
    // The first column starts at about 0.26 mm. After one that ends at 50 mm, the next starts at
    // 52.65, the gap being 10 pixels or 2.65 mm.
    const double left = rightmost <= 0 ? 1 * PixelMm : rightmost + gap;
    report::Label& label = ColumnHeaderBand1->addLabel(left, 0.8, width, 4.5, caption, report::reportFont(8, true),
                                                       title | Qt::AlignVCenter);
    report::DataText& text = DetailBand1->addDataText(left, 0.4, width, 4.2, ds, field, report::reportFont(8), data | Qt::AlignVCenter);
    // The portrait test matters: viraPaisagem adds its offsets to the current positions, so a
    // second run would push the footer items further right.
    if (text.Left + text.Width > Relatorio.contentWidth() && Relatorio.Orientation == QPageLayout::Portrait) {
        // Too wide for a portrait page: the list turns landscape, once.
        viraPaisagem();
    }
    // contentWidth is read again here because the page may just have turned.
    if (text.Left + text.Width > Relatorio.contentWidth()) {
        ColumnHeaderBand1->remove(label);
        DetailBand1->remove(text);
    }
}

// Works in three steps: number columns grow to their longest figure, text columns give up what the
// page then lacks, and the columns are placed in order. The list is taken by value, so the
// caller's widths stay as they were.
void TF_Listagem::adicionaColunas(platform::db::DataSet& ds, QList<Coluna> colunas)
{
    const double gap = 10 * PixelMm;
    // Right edge of the last column, following the same spacing as adicionaColuna: columns of 30
    // and 20 mm give 0.26 + 30 + 2.65 + 20 = 52.91. The two must change together, or the shortage
    // below is worked out for another layout.
    auto total = [&] {
        double w = 1 * PixelMm;
        for (const Coluna& c : std::as_const(colunas)) w += c.width + gap;
        return w - gap;
    };
    // Taken before the number columns grow; both the choice of page and the shortage below compare
    // against it.
    const double antes = total();
    QList<int> textos;
    const QFont dado = report::reportFont(8);
    for (int i = 0; i < colunas.size(); ++i) {
        platform::db::Field* f = ds.FindField(colunas[i].field);
        if (!f) continue;
        if (!numerico(f->DataType())) {
            // Keeps positions in colunas for the columns that may shrink. Dates and other types
            // are not listed, so they neither grow nor give width.
            if (f->DataType() == FieldType::String || f->DataType() == FieldType::Memo) textos << i;
            continue;
        }
        double widest = 0;
        for (int r = 0; r < ds.RecordCount(); ++r)
            widest = std::max(widest, report::textWidthMm(dado, ds.withRow(r, [f] { return f->DisplayText(); })));
        // A column can only grow here: with a longest figure of 18.2 mm, one of 15 mm becomes 18.7
        // and one of 30 mm stays.
        colunas[i].width = std::max(colunas[i].width, widest + 0.5);
    }
    // The page the list had before: its text columns give what the figures
    // took, each down to its title and half its width; past that the list
    // turns landscape or leaves its last columns out, as it always did.
    const double retrato = Relatorio.contentWidth();
    const QSizeF pagina = Relatorio.pageSizeMm();
    // The longer side of the sheet less the side margins, whichever way the page is turned at this
    // moment.
    const double paisagem = std::max(pagina.width(), pagina.height()) - Relatorio.Margins.left() - Relatorio.Margins.right();
    // A list that fitted in portrait is held to portrait. One that was already wider is measured
    // against landscape, since adicionaColuna will turn the page for it anyway.
    const double limite = antes <= retrato ? retrato : paisagem;
    // A little under the page: the column placed last must not end past it by a rounding.
    const double falta = std::min(total() - limite, total() - antes) + 0.01;
    if (falta > 0.01) {
        const QFont titulo = report::reportFont(8, true);
        QList<double> cede;
        double podem = 0;
        for (int i : std::as_const(textos)) {
            const Coluna& c = colunas[i];
            // A 40 mm column stops at 25 under a 25 mm title and at 20 under a 12 mm one. A column
            // already narrower than its title gives nothing: 10 mm under a 14 mm title stays at
            // 10.
            const double minimo = std::min(c.width, std::max(c.width / 2, report::textWidthMm(titulo, c.caption)));
            cede << c.width - minimo;
            podem += cede.back();
        }
        if (podem > 0) {
            // Each text column gives in proportion to what it can spare. If 10 mm are lacking and
            // two columns can give 15 and 5, the share is 0.5 and they give 7.5 and 2.5. If 30 are
            // lacking, the share stops at 1 and both go down to their minimum.
            const double parte = std::min(1.0, falta / podem);
            // cede runs parallel to textos, not to colunas, hence the two different indexes.
            for (int k = 0; k < textos.size(); ++k) colunas[textos[k]].width -= cede[k] * parte;
        }
    }
    for (const Coluna& c : std::as_const(colunas)) adicionaColuna(ds, c.field, c.caption, c.width, c.title, c.data);
}

void TF_Listagem::CriaRelatorio(platform::ui::DBGrid& Grid)
{
    // Without a data set the method returns before Relatorio.DataSet is assigned; ImprimeListagem
    // tests that member to know whether there is a list to show.
    platform::db::DataSet* ds = Grid.DataSource() ? Grid.DataSource()->dataSet() : nullptr;
    if (!ds) return;
    Relatorio.DataSet = ds;
    QList<Coluna> colunas;
    for (int i = 0; i < Grid.ColumnCount(); ++i) {
        platform::db::Field* f = Grid.ColumnField(i);
        if (!f) continue;
        const QString caption = Grid.model()->headerData(i, Qt::Horizontal).toString();
        // A 96 pixel column gives 25.4 mm; one under 4 pixels is raised to 1 mm.
        double width = std::max(1.0, Grid.columnWidth(i) * PixelMm);
        if (Grid.property(kPeloConteudo).toBool()) width = larguraConteudo(*ds, *f, caption, width);
        // Only the horizontal part is kept, because adicionaColuna adds the vertical centring
        // itself.
        const Qt::Alignment data = f->Alignment() & Qt::AlignHorizontal_Mask;
        colunas.append({f->FieldName(), caption, width, Qt::AlignLeft, data});
    }
    adicionaColunas(*ds, colunas);
}

TF_Listagem5::TF_Listagem5() : TF_Listagem(true) {}

void TF_Listagem5::CriaRelatorio(platform::ui::DBGrid& Grid)
{
    platform::db::DataSet* ds = Grid.DataSource() ? Grid.DataSource()->dataSet() : nullptr;
    if (!ds) return;
    Relatorio.DataSet = ds;
    // Every column of the grid, hidden ones too.
    QList<Coluna> colunas;
    for (const platform::ui::GridColumn& c : Grid.Columns()) {
        // Looked up by name: a grid column whose field the data set does not have is left out of
        // the list.
        platform::db::Field* f = ds->FindField(c.FieldName);
        if (!f) continue;
        const Qt::Alignment a = numerico(f->DataType()) ? Qt::AlignRight : Qt::AlignLeft;
        // A column without a width of its own counts as 80 pixels, about 21.2 mm.
        const double width = std::max(1.0, (c.Width > 0 ? c.Width : 80) * PixelMm);
        colunas.append({f->FieldName(), c.Title.isEmpty() ? f->DisplayLabel() : c.Title, width, a, a});
    }
    adicionaColunas(*ds, colunas);
    // With no column definitions the loop above adds nothing, so the base version builds the list
    // from what the grid shows. Running it after columns had been added would place them twice.
    if (Grid.Columns().isEmpty()) TF_Listagem::CriaRelatorio(Grid);
}

// ---- the preview ----------------------------------------------------------------

TF_Preview::TF_Preview(QWidget* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_Preview"));
    SetCaption(QStringLiteral("Visualização"));
    KeyPreview = true;
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    resize(1000, 692);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new ui::ToolBar(this);
    layout->addWidget(ToolBar1);
    B_Sair = ToolBar1->AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), QStringLiteral("sair"));
    B_Imprime = ToolBar1->AddButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                                    QStringLiteral("imprime"));
    ToolBar1->AddSeparator();
    B_Primeira = ToolBar1->AddButton(QStringLiteral("B_Primeira"), QStringLiteral("|<"), QStringLiteral("Primeira página"), QString());
    B_Anterior = ToolBar1->AddButton(QStringLiteral("B_Anterior"), QStringLiteral("<"), QStringLiteral("Página anterior"), QString());
    B_Proxima = ToolBar1->AddButton(QStringLiteral("B_Proxima"), QStringLiteral(">"), QStringLiteral("Próxima página"), QString());
    B_Ultima = ToolBar1->AddButton(QStringLiteral("B_Ultima"), QStringLiteral(">|"), QStringLiteral("Última página"), QString());
    ToolBar1->AddSeparator();
    auto* pagina = new QLabel(QStringLiteral("Paginação"), ToolBar1);
    NumEdit1 = new ui::NumericEdit(ToolBar1, 0);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setFixedWidth(60);
    NumEdit1->SetValue(1);
    auto* zoomLabel = new QLabel(QStringLiteral("Zoom"), ToolBar1);
    AdrockComboBox1 = new ui::ComboBox(ToolBar1);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->SetItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
                               QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                               QStringLiteral("100%"), QStringLiteral("150%")});
    auto* buttons = ToolBar1->buttons();
    // Index of the layout's last item, so the new widgets go in just before it. Each insertion
    // moves that item one place on, and the spacing counts as one too, which gives the offsets 0
    // to 4.
    const int at = buttons->count() - 1;
    buttons->insertWidget(at, pagina);
    buttons->insertWidget(at + 1, NumEdit1);
    buttons->insertSpacing(at + 2, 12);
    buttons->insertWidget(at + 3, zoomLabel);
    buttons->insertWidget(at + 4, AdrockComboBox1);

    ppViewer1 = new report::ReportPreview(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    layout->addWidget(ppViewer1, 1);
    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(L_Status);

    PopupMenu1 = new ui::PopupMenu(this);
    auto* imprime = PopupMenu1->AddItem(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QStringLiteral("Ctrl+P"), this);
    auto* ir = PopupMenu1->AddItem(QStringLiteral("IrPagina1"), QStringLiteral("Ir para página ..."), QStringLiteral("Ctrl+G"), this);
    auto* zoom1 = PopupMenu1->AddItem(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QStringLiteral("Ctrl+Z"), this);
    auto* sair = PopupMenu1->AddItem(QStringLiteral("Sair1"), QStringLiteral("Sair"), QStringLiteral("Esc"), this);
    // The menu goes through the toolbar buttons, so a change to a button's OnClick reaches both.
    imprime->OnClick = [this](QObject*) { B_Imprime->Click(); };
    ir->OnClick = [this](QObject*) { NumEdit1->setFocus(); NumEdit1->selectAll(); };
    zoom1->OnClick = [this](QObject*) { AdrockComboBox1->setFocus(); AdrockComboBox1->showPopup(); };
    sair->OnClick = [this](QObject*) { B_Sair->Click(); };
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    B_Sair->OnClick = [this](QObject*) { Close(); };
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    B_Primeira->OnClick = [this](QObject*) { ppViewer1->firstPage(); };
    B_Anterior->OnClick = [this](QObject*) { ppViewer1->priorPage(); };
    B_Proxima->OnClick = [this](QObject*) { ppViewer1->nextPage(); };
    B_Ultima->OnClick = [this](QObject*) { ppViewer1->lastPage(); };
    AdrockComboBox1->OnChange = [this](QObject*) { zoom(AdrockComboBox1->Text()); };
    // The edit and the viewer follow each other: leaving the edit goes to the typed page, and
    // pageChanged below writes the viewer's page back into the edit.
    NumEdit1->OnExit = [this](QObject*) { ppViewer1->setCurrentPage(int(NumEdit1->Value())); };
    NumEdit1->OnEnter = [this](QObject*) { Executed = true; };
    // Lets eventFilter see the edit's keys before the edit does.
    NumEdit1->installEventFilter(this);
    connect(ppViewer1, &report::ReportPreview::pageChanged, this, [this](int page) { NumEdit1->SetValue(page); });
    connect(ppViewer1, &report::ReportPreview::statusChanged, L_Status, &QLabel::setText);
}

void TF_Preview::Execute(report::PageModel pages)
{
    // The pages must be in the viewer before ShowModal, which returns only once the window has
    // closed.
    ppViewer1->setPages(std::move(pages));
    ShowModal();
}

void TF_Preview::FormShow()
{
    Executed = false;
    // Holds back the combo's signals so that setting its text does not run zoom through OnChange,
    // which would also move the focus. The mode is set directly below instead.
    const QSignalBlocker block(AdrockComboBox1);
    AdrockComboBox1->SetText(QStringLiteral("Largura da Página"));
    ppViewer1->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
}

// The three names must match the combo's items in the constructor letter for letter. Other choices
// are read as a percentage: "75%" loses its sign and becomes 75.
void TF_Preview::zoom(const QString& choice)
{
    if (choice == QLatin1String("Largura da Página")) ppViewer1->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    else if (choice == QLatin1String("Página Inteira")) ppViewer1->setZoomMode(report::ReportPreview::ZoomMode::WholePage);
    else if (choice == QLatin1String("Tamanho Normal")) ppViewer1->setZoomPercent(100);
    else ppViewer1->setZoomPercent(QString(choice).remove(QLatin1Char('%')).toInt());
    // Back to the page number, from where eventFilter passes the paging keys to the viewer.
    NumEdit1->setFocus();
}

void TF_Preview::B_ImprimeClick(QObject* sender)
{
    (void)sender;
    ppViewer1->print();
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == NumEdit1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter goes to the page without waiting for the edit to lose the focus; returning
            // true keeps the key from the edit itself.
            ppViewer1->setCurrentPage(int(NumEdit1->Value()));
            return true;
        }
        // The viewer's keys work from the page-number edit.
        const int key = k->key();
        // Home and End (top and bottom of the page) and the arrows (one step) too:
        // the page number is typed, not walked through.
        const bool viewerKey = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down ||
                               key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right;
        // A key the viewer does not handle falls through and reaches the edit as usual.
        if (viewerKey && ppViewer1->handleKey(key, k->modifiers())) return true;
    }
    return ui::Form::eventFilter(watched, e);
}

void ListagemPeloConteudo(platform::ui::DBGrid& grid)
{
    grid.setProperty(kPeloConteudo, true);
}

void ImprimeListagem(platform::ui::DBGrid& grid, const QString& title, bool generation5)
{
    std::unique_ptr<TF_Listagem> list = generation5 ? std::make_unique<TF_Listagem5>() : std::make_unique<TF_Listagem>();
    list->CriaRelatorio(grid);
    if (!list->Relatorio.DataSet) return;
    // The title goes both to the label printed in the page header and to the report itself.
    list->QRLabel1->Caption = title;
    list->Relatorio.Title = title;
    // Capturing list by reference holds because VisualizaPaginas calls the function before it
    // returns.
    VisualizaPaginas([&list] { return list->Prepara(); });
}

void VisualizaPaginas(const std::function<report::PageModel()>& prepara)
{
    // Declared outside the block so that the hourglass ends once the pages are ready, before the
    // preview opens.
    report::PageModel pages;
    {
        ui::HourGlass wait;
        pages = prepara();
    }
    // Created after prepara has run, so an error while preparing leaves no form behind. From here
    // on both the normal path and the catch must call Free.
    auto* preview = ui::Form::Create<TF_Preview>();
    try {
        preview->Execute(std::move(pages));
    } catch (...) {
        preview->Free();
        throw;
    }
    preview->Free();
}

} // namespace korva::framework
