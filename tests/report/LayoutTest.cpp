// The page model of banded reports: what text stands where, in mm.
#include "ReportFixtures.h"

#include "platform/core/Error.h"
#include "platform/db/DataSet.h"
#include "platform/report/Metrics.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace korva::platform::report;
using namespace korva::report_tests;

namespace {

// Lays out small reports and checks the placed items by position, size and text; nothing is drawn.
// All tests but the last call prepare(), which runs the bands, their callbacks and the dataset and
// returns a PageModel to search by control name or text. Controls are set in mm from their band's
// corner while placed items count from the page's corner, so expected values add the 10 mm margin
// and the heights of the bands above. The ListReport tests share one portrait geometry: page
// header from 10, column header from 25, rows from 31, footer from 279. Computed millimetres are
// compared within kTol because they are sums of doubles.
constexpr double kTol = 1e-6;

// The result holds pointers to placed items, so the page has to outlive it.
std::vector<const PlacedItem*> named(const Page& page, const QString& name) { return page.findAll(name); }

// Texts come back in the order findAll() gives, which the callers compare as print order.
QStringList textsNamed(const Page& page, const QString& name)
{
    QStringList texts;
    for (const PlacedItem* item : page.findAll(name)) texts << item->text;
    return texts;
}

// Covers the plain multi-page list: what repeats on each page, what prints once, and that the row
// sequence runs unbroken over the page breaks.
TEST(ReportLayout, ListRepeatsHeadersAndFootersOnEveryPage)
{
    ListReport list(100);
    const PageModel model = list.report.prepare(fixedTime());
    ASSERT_EQ(model.pageCount(), 3);
    EXPECT_EQ(model.title, QStringLiteral("Relação de Materiais"));

    // Rows start at 31 mm and the footer at 297 - 10 - 8 = 279, leaving 248 mm. At 5 mm a row that
    // holds 49 (245 mm), a 50th would need 250, and 100 records give 49 + 49 + 2.
    const int rowsOnPage[] = {49, 49, 2};
    // Counts across pages and is not reset, so a record lost or printed twice at a page break
    // shows up as a wrong code.
    int row = 0;
    for (int p = 0; p < 3; ++p) {
        const Page& page = model.pages[size_t(p)];
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(page.number, p + 1);
        EXPECT_NEAR(page.size.width(), 210, kTol);
        EXPECT_NEAR(page.size.height(), 297, kTol);

        // Page header at the top margin, column header under it, its silver strip across the band.
        const PlacedItem* title = page.find(QStringLiteral("Titulo"));
        ASSERT_TRUE(title);
        EXPECT_NEAR(title->rect.top(), 10, kTol);
        EXPECT_NEAR(title->rect.right(), 200, kTol);
        EXPECT_TRUE(title->alignment & Qt::AlignRight);
        const PlacedItem* code = page.findText(QStringLiteral("Código"));
        ASSERT_TRUE(code);
        EXPECT_NEAR(code->rect.top(), 26, kTol);
        // The strip is looked up by kind and silver fill instead of by name.
        const auto strip = std::find_if(page.items.begin(), page.items.end(), [](const PlacedItem& i) {
            return i.kind == ItemKind::Rect && i.fill == QColor(192, 192, 192);
        });
        ASSERT_NE(strip, page.items.end());
        // QRectF's == is approximate in Qt, so whole rectangles can be compared without kTol.
        EXPECT_EQ(strip->rect, QRectF(10, 25, 190, 6));

        // Rows follow one another from 31 mm, 5 mm apart.
        const auto codes = named(page, QStringLiteral("Codigo"));
        ASSERT_EQ(int(codes.size()), rowsOnPage[p]);
        for (size_t i = 0; i < codes.size(); ++i) {
            ++row;
            EXPECT_EQ(codes[i]->text, QString::number(row));
            // The last 0.5 mm is the control's own offset inside its row: the first code stands at
            // 31.5, the second at 36.5.
            EXPECT_NEAR(codes[i]->rect.top(), 31 + 5.0 * double(i) + 0.5, kTol);
            EXPECT_NEAR(codes[i]->rect.left(), 10, kTol);
        }

        // Page footer at the bottom, with the page number and the count.
        const PlacedItem* number = page.find(QStringLiteral("Pagina"));
        ASSERT_TRUE(number);
        // The total is part of the text even on page 1, yet it is only known once the last page
        // has been laid out. Footer texts therefore depend on the finished page count.
        EXPECT_EQ(number->text, QStringLiteral("Página %1 de 3").arg(p + 1));
        EXPECT_NEAR(number->rect.top(), 297 - 10 - 8 + 2, kTol);
        EXPECT_EQ(page.find(QStringLiteral("Emissao"))->text, QStringLiteral("14/03/2026 09:30:05"));
    }
    // The summary only once, after the last row.
    EXPECT_FALSE(model.pages[0].find(QStringLiteral("Total")));
    const PlacedItem* total = model.pages[2].find(QStringLiteral("Total"));
    ASSERT_TRUE(total);
    EXPECT_EQ(total->text, QStringLiteral("Itens: 100"));
    // Two rows on the last page end at 41 mm and the summary follows them directly; its label sits
    // 2 mm inside the band, at 43.
    EXPECT_NEAR(total->rect.top(), 31 + 2 * 5 + 2, kTol);
    // Display formats apply to data texts.
    EXPECT_EQ(textsNamed(model.pages[0], QStringLiteral("Preco")).at(0), QStringLiteral("1,50"));
}

// Pins down the boundary of the fit test: a band whose bottom equals the footer's top still
// belongs on the page. A strict comparison, or one upset by rounding in the summed heights, would
// push the 3.0 mm summary to a second page.
TEST(ReportLayout, BandThatEndsExactlyAtTheFooterFitsAndOneMoreBreaks)
{
    // 49 rows end at 276 mm; a summary of 3 mm ends at 279, the footer's top.
    for (auto [summaryHeight, pages] : {std::pair{3.0, 1}, std::pair{3.1, 2}}) {
        ListReport list(49);
        list.report.bands(BandKind::Summary).front()->Height = summaryHeight;
        const PageModel model = list.report.prepare(fixedTime());
        EXPECT_EQ(model.pageCount(), pages) << summaryHeight;
        if (pages == 2) {
            // The new page repeats the headers and the summary stands right under them.
            EXPECT_NEAR(model.pages[1].find(QStringLiteral("Total"))->rect.top(), 31 + 2, kTol);
            EXPECT_TRUE(model.pages[1].find(QStringLiteral("Titulo")));
        }
    }
}

// prepare() walks the caller's dataset itself, so it has to put the record position back and leave
// the controls enabled again. The rest of the test covers datasets that yield no rows.
TEST(ReportLayout, DatasetPositionIsKeptAndEmptyDatasetFollowsPrintIfEmpty)
{
    ListReport list(30);
    // Record 7 is neither the first nor the last of 30, so a run that merely ended at either edge
    // would not pass.
    list.data->SetRecNo(7);
    list.report.prepare(fixedTime());
    EXPECT_EQ(list.data->RecNo(), 7);
    EXPECT_FALSE(list.data->ControlsDisabled());

    ListReport empty(0);
    PageModel model = empty.report.prepare(fixedTime());
    // With PrintIfEmpty untouched, an empty dataset still gives one page with headers and a
    // summary counting 0, but no detail row.
    ASSERT_EQ(model.pageCount(), 1);
    EXPECT_TRUE(model.pages[0].find(QStringLiteral("Titulo")));
    EXPECT_EQ(model.pages[0].find(QStringLiteral("Total"))->text, QStringLiteral("Itens: 0"));
    EXPECT_TRUE(named(model.pages[0], QStringLiteral("Codigo")).empty());

    empty.report.PrintIfEmpty = false;
    // With PrintIfEmpty off the model has no pages at all, so code that takes pages[0] must test
    // isEmpty() first.
    EXPECT_TRUE(empty.report.prepare(fixedTime()).isEmpty());

    empty.data->Close();
    empty.report.PrintIfEmpty = true;
    EXPECT_EQ(empty.report.prepare(fixedTime()).pageCount(), 1); // a closed dataset has no rows
}

// The two switches act on opposite ends of the report: the header is missing on page 1 only and
// the footer on the last page only. Sixty rows give two pages, so each page also proves that the
// other one keeps its band.
TEST(ReportLayout, FirstPageHeaderAndLastPageFooterCanBeLeftOut)
{
    ListReport list(60);
    list.report.PrintFirstPageHeader = false;
    list.report.PrintLastPageFooter = false;
    const PageModel model = list.report.prepare(fixedTime());
    ASSERT_EQ(model.pageCount(), 2);
    EXPECT_FALSE(model.pages[0].find(QStringLiteral("Titulo")));
    // The room of the missing page header is given up: the column header starts at the 10 mm
    // margin instead of 25, and its label is 1 mm lower.
    EXPECT_NEAR(model.pages[0].findText(QStringLiteral("Código"))->rect.top(), 11, kTol); // column header moves up
    EXPECT_TRUE(model.pages[1].find(QStringLiteral("Titulo")));
    EXPECT_TRUE(model.pages[0].find(QStringLiteral("Pagina")));
    EXPECT_FALSE(model.pages[1].find(QStringLiteral("Pagina")));
}

// Two ways of leaving something out are compared here: a callback that decides for each record,
// and the Enabled flag, which holds for the whole run and works on bands as well as on single
// controls.
TEST(ReportLayout, BeforePrintChangesOrCancelsAndDisabledBandsAndControlsDoNotPrint)
{
    ListReport list(10);
    Band& detail = *list.report.bands(BandKind::Detail).front();
    // The cast is unchecked, so it holds only while the control named Nome in the fixture's detail
    // band is a DataText.
    auto& name = static_cast<DataText&>(*detail.find(QStringLiteral("Nome")));
    int calls = 0;
    // Runs for every record before its band is placed, with the dataset already on that record,
    // which is why fields can be read here. Setting print to false drops this one band.
    detail.BeforePrint = [&](Band&, bool& print) {
        ++calls;
        const int code = int(list.data->FieldByName(QStringLiteral("CODIGO")).AsInteger());
        print = code % 2 == 0; // odd rows are left out
        // One control serves all rows, so the font has to be set both ways on each call; setting
        // bold only for code 4 would leave the later rows bold too.
        name.Font.setBold(code == 4);
    };
    list.report.bands(BandKind::Summary).front()->Enabled = false;
    list.report.bands(BandKind::PageFooter).front()->controls().front()->Enabled = false; // the rule

    const PageModel model = list.report.prepare(fixedTime());
    ASSERT_EQ(model.pageCount(), 1);
    const Page& page = model.pages[0];
    // The callback is asked for all 10 records, although only 5 of them print.
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(textsNamed(page, QStringLiteral("Codigo")), (QStringList{"2", "4", "6", "8", "10"}));
    // Cancelled rows take no room, and AfterPrint ran for the printed ones only.
    EXPECT_NEAR(named(page, QStringLiteral("Codigo"))[1]->rect.top(), 36.5, kTol);
    EXPECT_EQ(list.summaryCount, 5);
    const auto names = named(page, QStringLiteral("Nome"));
    // Index 0 is code 2 and index 1 is code 4. The placed items keep the font as it was when their
    // row printed, not the control's final state.
    EXPECT_FALSE(names[0]->font.bold());
    EXPECT_TRUE(names[1]->font.bold());
    EXPECT_FALSE(page.find(QStringLiteral("Total")));
    const bool footerRule = std::any_of(page.items.begin(), page.items.end(), [](const PlacedItem& i) {
        // The limit of 270 mm confines the search to the foot of the page, where the footer band
        // starts at 279, so lines higher up do not count.
        return i.kind == ItemKind::Line && i.rect.top() > 270;
    });
    EXPECT_FALSE(footerRule);

    bool printReport = false;
    // The report's own BeforePrint can cancel the whole run; the result is then an empty model, as
    // with PrintIfEmpty off.
    list.report.BeforePrint = [&](Report&, bool& print) { print = printReport; };
    EXPECT_TRUE(list.report.prepare(fixedTime()).isEmpty());
}

// A key change is noticed only when the next record is read, yet the footer has to show fields of
// the group it closes. So the footer must print with the dataset on the group's last record, and
// the next header with it on the first record of the new group.
TEST(ReportLayout, GroupsBreakOnKeyChangeWithFootersOnTheGroupsLastRecord)
{
    struct Case {
        const char* name;
        std::function<void(Report&, DataSet&)> addGroup;
    };
    // Both cases must give the same groups: one key is the field FAMILIA, the other is the first
    // letter of NOME, which equals the family in this data.
    const std::vector<Case> cases = {
        {"expression", [](Report& r, DataSet&) { r.addGroup(QStringLiteral("FAMILIA"), 6); }},
        {"callback",
         [](Report& r, DataSet& ds) {
             r.addGroup([&ds] { return QVariant(ds.FieldByName(QStringLiteral("NOME")).AsString().left(1)); }, 6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = materials({{1, "Alho", "A", 1}, {2, "Arroz", "A", 2}, {3, "Batata", "B", 3},
                               {4, "Beterraba", "B", 4}, {5, "Brócolis", "B", 5}, {6, "Cebola", "C", 6}});
        Report r;
        r.DataSet = data.get();
        c.addGroup(r, *data);
        Group& g = *r.groups().front();
        g.header().addDataText(0, 0, 50, 5, *data, QStringLiteral("FAMILIA")).Name = QStringLiteral("Familia");
        Band& footer = g.addFooter(5);
        Label& last = footer.addLabel(0, 0, 80, 5, QString());
        last.Name = QStringLiteral("Fim");
        int inGroup = 0;
        // The footer callback reads the count gathered by the detail's AfterPrint and then clears
        // it. Without the reset the second footer would say 5 items instead of 3.
        footer.BeforePrint = [&](Band&, bool&) {
            // Evaluated while the footer prints, so NOME shows which record is current: closing
            // group A has to give Arroz, although Batata is what triggered the break.
            last.Caption = QStringLiteral("%1 itens até %2").arg(inGroup).arg(data->FieldByName(QStringLiteral("NOME")).AsString());
            inGroup = 0;
        };
        Band& detail = r.addBand(BandKind::Detail, 5);
        detail.addDataText(10, 0, 50, 5, *data, QStringLiteral("NOME")).Name = QStringLiteral("Nome");
        detail.AfterPrint = [&](Band&) { ++inGroup; };

        const PageModel model = r.prepare(fixedTime());
        ASSERT_EQ(model.pageCount(), 1);
        QStringList order;
        for (const PlacedItem& i : model.pages[0].items) order << i.text;
        EXPECT_EQ(order, (QStringList{"A", "Alho", "Arroz", "2 itens até Arroz", "B", "Batata", "Beterraba", "Brócolis",
                                      "3 itens até Brócolis", "C", "Cebola", "1 itens até Cebola"}));
        // Group A takes a 6 mm header, two 5 mm rows and a 5 mm footer, so from the 10 mm margin
        // the header of B starts at 31.
        EXPECT_NEAR(model.pages[0].findText(QStringLiteral("B"))->rect.top(), 10 + 6 + 5 + 5 + 5, kTol);
    }
}

// Groups nest in the order they are added. On a break the footers print from the inside out and
// the headers from the outside in.
TEST(ReportLayout, NestedGroupsCloseInnerFirst)
{
    auto data = materials({{1, "x", "A", 1}, {2, "y", "A", 2}, {3, "z", "B", 2}});
    Report r;
    r.DataSet = data.get();
    auto tag = [](Band& b, const QString& text) { b.addLabel(0, 0, 50, 4, text); };
    Group& outer = r.addGroup(QStringLiteral("FAMILIA"), 4);
    tag(outer.header(), QStringLiteral("+F"));
    tag(outer.addFooter(4), QStringLiteral("-F"));
    Group& inner = r.addGroup(QStringLiteral("PRECO"), 4);
    tag(inner.header(), QStringLiteral("+P"));
    tag(inner.addFooter(4), QStringLiteral("-P"));
    r.addBand(BandKind::Detail, 4).addDataText(0, 0, 50, 4, *data, QStringLiteral("NOME"));
    // Same price 2 in both families: the family change still reopens the inner group.
    EXPECT_EQ(r.prepare(fixedTime()).pages[0].texts(),
              (QStringList{"+F", "+P", "x", "-P", "+P", "y", "-P", "-F", "+F", "+P", "z", "-P", "-F"}));
}

// A memo grows to hold all its wrapped lines whether or not its band stretches. Band::Stretch
// decides only whether the following bands move down or the memo runs over them.
TEST(ReportLayout, MemoStretchesItsBandAndMovesWhatFollows)
{
    auto data = materials({{1, "a", "A", 1}, {2, "b", "A", 1}});
    const QString longText = QStringLiteral(
        "Entregar no almoxarifado central das sete às onze horas, com nota fiscal e laudo de inspeção sanitária "
        "do lote, em caixas paletizadas e identificadas.");
    for (bool stretch : {true, false}) {
        SCOPED_TRACE(stretch);
        Report r;
        r.DataSet = data.get();
        Band& detail = r.addBand(BandKind::Detail, 6);
        detail.Stretch = stretch;
        Memo& memo = detail.addMemo(20, 1, 60, 4, {longText}, reportFont(8));
        memo.Name = QStringLiteral("Obs");
        detail.addDataText(0, 1, 15, 4, *data, QStringLiteral("CODIGO")).Name = QStringLiteral("Codigo");

        // Copies the page out of the temporary model, so the item pointers found below stay valid
        // after this statement.
        const Page page = r.prepare(fixedTime()).pages.at(0);
        const auto memos = named(page, QStringLiteral("Obs"));
        ASSERT_EQ(memos.size(), 2u);
        const PlacedItem& m = *memos[0];
        const double lh = lineHeightMm(reportFont(8));
        ASSERT_GE(m.lines.size(), 3);
        // Joining the lines with single spaces gives back the text, which proves that wrapping
        // neither loses nor splits a word.
        EXPECT_EQ(m.lines.join(QLatin1Char(' ')), longText);
        for (const QString& line : m.lines) EXPECT_LE(textWidthMm(reportFont(8), line), 60 + kTol);
        EXPECT_NEAR(m.rect.height(), m.lines.size() * lh, kTol); // the memo holds every line
        // The stretched band ends at the memo's bottom: 1 mm offset plus the lines, without the 1
        // mm that was free below the 4 mm memo in the 6 mm band.
        const double bandHeight = stretch ? 1 + m.lines.size() * lh : 6;
        EXPECT_NEAR(named(page, QStringLiteral("Codigo"))[1]->rect.top(), 10 + bandHeight + 1, kTol);
    }
}

// The height of a band can depend on its record, so it must be measured after BeforePrint has
// filled the memo and before the page fit is decided. The body is 277 mm high; both memos together
// need more than that, but either fits alone.
TEST(ReportLayout, StretchedBandThatDoesNotFitMovesWholeToTheNextPage)
{
    auto data = materials({{1, "a", "A", 1}, {2, "b", "A", 1}});
    Report r;
    r.DataSet = data.get();
    Band& detail = r.addBand(BandKind::Detail, 10);
    Memo& memo = detail.addMemo(0, 0, 190, 10);
    memo.Name = QStringLiteral("Texto");
    detail.BeforePrint = [&](Band&, bool&) {
        memo.Lines.clear();
        // RecNo counts from 1. Record 1 gets 45 lines and record 2 gets 35, so the count found on
        // page 2 tells which memo stands there.
        const int lines = data->RecNo() == 1 ? 45 : 35;
        for (int i = 0; i < lines; ++i) memo.Lines << QStringLiteral("linha %1").arg(i + 1);
    };
    const PageModel model = r.prepare(fixedTime());
    ASSERT_EQ(model.pageCount(), 2);
    // All 35 lines are on page 2 and start at the top margin, so no part of the band stayed behind
    // on page 1.
    EXPECT_EQ(model.pages[1].find(QStringLiteral("Texto"))->lines.size(), 35);
    EXPECT_NEAR(model.pages[1].find(QStringLiteral("Texto"))->rect.top(), 10, kTol);
}

// Master and sub-detail are linked only by the master's BeforePrint, which refills the second
// dataset. This works because the callback runs before the sub-detail reads its first row.
TEST(ReportLayout, SubDetailPrintsUnderEachMasterRecord)
{
    auto orders = materials({{10, "Pedido 10", "A", 0}, {20, "Pedido 20", "A", 0}, {30, "Pedido 30", "A", 0}});
    auto items = materials({});
    const std::map<int, QStringList> itemsOf = {{10, {"Picanha", "Alcatra"}}, {30, {"Cupim"}}};

    Report r;
    r.DataSet = orders.get();
    Band& master = r.addBand(BandKind::Detail, 6);
    master.addDataText(0, 0, 60, 5, *orders, QStringLiteral("NOME"));
    // The caller reopens the detail query for each order before its line prints.
    master.BeforePrint = [&](Band&, bool&) {
        // Reopening drops the rows of the order before; otherwise Pedido 30 would list Picanha and
        // Alcatra along with Cupim.
        items->Close();
        items->Open();
        const int order = int(orders->FieldByName(QStringLiteral("CODIGO")).AsInteger());
        // Order 20 has no entry, so its dataset stays empty; this is the case that shows what
        // happens to the sub-detail's header and footer.
        if (auto it = itemsOf.find(order); it != itemsOf.end())
            for (const QString& name : it->second) {
                items->Append();
                items->SetFieldValue(QStringLiteral("NOME"), name);
                items->Post();
            }
        // Appending leaves the dataset on the last new row, so it is moved back to the first.
        items->First();
    };
    SubDetail& sub = r.addSubDetail(4, items.get());
    sub.detail().addDataText(10, 0, 60, 4, *items, QStringLiteral("NOME"));
    sub.addHeader(4).addLabel(10, 0, 40, 4, QStringLiteral("Itens"));
    sub.addFooter(2).addHLine(10, 1, 60);

    PageModel model = r.prepare(fixedTime());
    EXPECT_EQ(model.pages[0].texts(),
              (QStringList{"Pedido 10", "Itens", "Picanha", "Alcatra", "Pedido 20", "Pedido 30", "Itens", "Cupim"}));
    // The first order takes 6 for its line, 4 for the header, 4 + 4 for two items and 2 for the
    // footer, so Pedido 20 starts at 30 mm. The footer holds only a rule and shows in this sum,
    // not in texts().
    EXPECT_NEAR(model.pages[0].findText(QStringLiteral("Pedido 20"))->rect.top(), 10 + 6 + 4 + 4 + 4 + 2, kTol);

    sub.PrintIfEmpty = true;
    model = r.prepare(fixedTime());
    // Pedido 10 and its three texts fill indexes 0 to 3, so mid(4, 2) picks the empty order and
    // the header it now prints.
    EXPECT_EQ(model.pages[0].texts().mid(4, 2), (QStringList{"Pedido 20", "Itens"}));

    sub.Enabled = false;
    EXPECT_EQ(r.prepare(fixedTime()).pages[0].texts(), (QStringList{"Pedido 10", "Pedido 20", "Pedido 30"}));
}

// A report without a dataset prints its detail part once, as a slip does: a
// title band and two sub-details on the first page, the summary where it fits.
TEST(ReportLayout, SectionsWithoutDatasetPaginateByTheirHeights)
{
    struct Case {
        bool delivery, registration;
        int pages;
        int summaryPage;
        double summaryTop;
    };
    // The body is 277 mm high. All sections with the 100 mm summary need 336.3, so the summary
    // moves to page 2; without both optional parts it is 197.1, without registration 246.6, and
    // both fit. Without delivery it is 97.1 + 89.7 + 100 = 286.8, which is too high again.
    for (const Case& c : {Case{true, true, 2, 2, 10}, Case{false, false, 1, 1, 10 + 97.1},
                          Case{true, false, 1, 1, 10 + 49.5 + 97.1}, Case{false, true, 2, 2, 10}}) {
        // The trace number spells the two flags as digits: 10 means delivery without registration.
        SCOPED_TRACE(c.delivery * 10 + c.registration);
        Report r;
        r.Margins = QMarginsF(10, 10, 10, 10);
        Band& delivery = r.addBand(BandKind::Title, 49.5);
        // A disabled band takes no room, so the receipt moves up to the top margin.
        delivery.Enabled = c.delivery;
        delivery.addLabel(0, 0, 190, 5, QStringLiteral("Comprovante de Entrega"), reportFont(11), Qt::AlignRight);
        SubDetail& receipt = r.addSubDetail(97.1);
        receipt.detail().addLabel(0, 0, 190, 5, QStringLiteral("Recibo do Pagador"), reportFont(11), Qt::AlignRight);
        SubDetail& registration = r.addSubDetail(89.7);
        registration.detail().Enabled = c.registration;
        registration.detail().addLabel(0, 0, 190, 5, QStringLiteral("Ficha de Registro"), reportFont(12), Qt::AlignRight);
        Band& slip = r.addBand(BandKind::Summary, 100);
        slip.addLabel(135.5, 9.8, 54.2, 3, QStringLiteral("Vencimento"), reportFont(6)).Name = QStringLiteral("lblVencimento");
        // Each pair is a bar's offset from the left and its width, not its two ends: the second
        // bar starts at 0.66 and is 0.99 wide, as the checks below expect.
        slip.addBars(0, 83.6, 109.8, 13.0, {{0, 0.33}, {0.66, 0.99}}).Name = QStringLiteral("imgCodigoBarras3");
        slip.addHLine(0, 81.8, 189.7).Name = QStringLiteral("rule");

        const PageModel model = r.prepare(fixedTime());
        ASSERT_EQ(model.pageCount(), c.pages);
        const Page& page = model.pages[size_t(c.summaryPage - 1)];
        const PlacedItem* caption = page.find(QStringLiteral("lblVencimento"));
        ASSERT_TRUE(caption);
        EXPECT_NEAR(caption->rect.left(), 145.5, kTol);
        EXPECT_NEAR(caption->rect.top(), c.summaryTop + 9.8, kTol);
        const PlacedItem* bars = page.find(QStringLiteral("imgCodigoBarras3"));
        ASSERT_TRUE(bars);
        ASSERT_EQ(bars->bars.size(), 2u);
        EXPECT_NEAR(bars->bars[1].left(), 10.66, kTol);
        EXPECT_NEAR(bars->bars[1].width(), 0.99, kTol);
        EXPECT_NEAR(bars->bars[1].top(), c.summaryTop + 83.6, kTol);
        EXPECT_NEAR(bars->bars[1].height(), 13.0, kTol);
        EXPECT_NEAR(page.find(QStringLiteral("rule"))->line.y1(), c.summaryTop + 81.8, kTol);
        EXPECT_EQ(bool(model.pages[0].findText(QStringLiteral("Comprovante de Entrega"))), c.delivery);
        EXPECT_TRUE(model.pages[0].findText(QStringLiteral("Recibo do Pagador")));
    }
}

// Puts the sizing modes side by side in one 30 mm band. AutoSize fits the box to its text and
// keeps the aligned edge or centre in place; AutoStretch changes only the height.
TEST(ReportLayout, TextBoxesAutoSizeWrapAndAlign)
{
    Report r;
    Band& band = r.addBand(BandKind::Title, 30);
    const QFont font = reportFont(10);
    const QString title = QStringLiteral("Título do Relatório");
    Label& right = band.addLabel(100, 0, 90, 5, title, font, Qt::AlignRight);
    right.AutoSize = true;
    right.Name = QStringLiteral("right");
    Label& centre = band.addLabel(0, 10, 100, 5, title, font, Qt::AlignHCenter);
    centre.AutoSize = true;
    centre.Name = QStringLiteral("centre");
    // This overload takes no size; the box becomes exactly as wide as the text and one line high.
    band.addLabel(0, 20, title, font).Name = QStringLiteral("left");
    Label& wrapped = band.addLabel(120, 10, 25, 5, QStringLiteral("Condições gerais de compra"), font);
    wrapped.WordWrap = true;
    wrapped.Name = QStringLiteral("wrapped");
    // Same text, width and font as the box before, so both break at the same places and their
    // first lines can be compared.
    Label& grown = band.addLabel(150, 10, 25, 5, wrapped.Caption, font);
    grown.WordWrap = grown.AutoStretch = true;
    grown.Name = QStringLiteral("grown");
    Label& bottom = band.addLabel(0, 25, 40, 5, QStringLiteral("x"), font, Qt::AlignLeft | Qt::AlignBottom);
    bottom.Name = QStringLiteral("bottom");
    Label& tooLong = band.addLabel(150, 25, 10, 5, QStringLiteral("texto comprido demais"), font);
    tooLong.Name = QStringLiteral("clip");

    const Page page = r.prepare(fixedTime()).pages.at(0);
    const double w = textWidthMm(font, title);
    const double lh = lineHeightMm(font);
    EXPECT_NEAR(page.find(QStringLiteral("right"))->rect.right(), 200, kTol); // right edge stays
    EXPECT_NEAR(page.find(QStringLiteral("right"))->rect.width(), w, kTol);
    // The 100 mm box is centred at 50 mm, plus the margin 60; shrinking to the text must not move
    // that point.
    EXPECT_NEAR(page.find(QStringLiteral("centre"))->rect.center().x(), 60, kTol);
    EXPECT_EQ(page.find(QStringLiteral("left"))->rect, QRectF(10, 30, w, lh));
    // Without AutoStretch the box keeps its height and prints the lines it holds
    // whole; with it, the box grows to every line.
    const PlacedItem* grownItem = page.find(QStringLiteral("grown"));
    ASSERT_GE(grownItem->lines.size(), 2);
    EXPECT_EQ(grownItem->lines.join(QLatin1Char(' ')), QStringLiteral("Condições gerais de compra"));
    EXPECT_NEAR(grownItem->rect.height(), grownItem->lines.size() * lh, kTol);
    const PlacedItem* wrap = page.find(QStringLiteral("wrapped"));
    EXPECT_NEAR(wrap->rect.height(), 5, kTol);
    // 3.9 mm lines: the second would end at 7.9 mm; the first shows the text goes on.
    ASSERT_EQ(wrap->lines.size(), 1);
    EXPECT_EQ(wrap->lines[0], grownItem->lines[0] + QChar(0x2026));
    EXPECT_FALSE(wrap->clip);
    // textTop is measured from the top of the box, so bottom alignment in a 5 mm box leaves 5 - lh
    // above the single line.
    EXPECT_NEAR(page.find(QStringLiteral("bottom"))->textTop, 5 - lh, kTol);
    EXPECT_FALSE(page.find(QStringLiteral("clip"))->clip);
    EXPECT_TRUE(page.find(QStringLiteral("clip"))->lines.value(0).endsWith(QChar(0x2026)));
    EXPECT_FALSE(page.find(QStringLiteral("left"))->clip);
}

// A text wider than its column is shortened after a whole word with an
// ellipsis, or wraps when the box wraps; a word is never cut through, but for
// a first word that no box this narrow can hold.
TEST(ReportLayout, LongTextInAColumnEndsAtAWordWithAnEllipsis)
{
    const QFont font = reportFont(7);
    const QString nome = QStringLiteral("CAIXA PAPELAO ONDULADO 60X40X20 CORTES BOVINOS");
    const QString e(QChar(0x2026));
    // Column widths are derived from measured text, so the cases hold whatever font metrics the
    // machine has. The extra 0.01 mm keeps rounding from deciding whether a text fits.
    auto largura = [&](const QString& t) { return textWidthMm(font, t); };
    const struct {
        const char* caso;
        QString texto;
        double width;
        bool wordWrap;
        QStringList lines;
    } casos[] = {
        {"fits", nome, largura(nome) + 0.01, false, {nome}},
        {"one word less", nome, largura(QStringLiteral("CAIXA PAPELAO ONDULADO 60X40X20 CORTES") + e) + 0.01, false,
         {QStringLiteral("CAIXA PAPELAO ONDULADO 60X40X20 CORTES") + e}},
        // Room for "CAIXA PAPELAO ONDUL…" is not room for the word.
        {"inside a word", nome, largura(QStringLiteral("CAIXA PAPELAO ONDUL") + e) + 0.01, false,
         {QStringLiteral("CAIXA PAPELAO") + e}},
        {"first word too wide", QStringLiteral("HIPOCLORITO"), largura(QStringLiteral("HIPO") + e) + 0.01, false,
         {QStringLiteral("HIPO") + e}},
        {"wraps at words", nome, largura(QStringLiteral("CAIXA PAPELAO ONDULADO 60X40X20")) + 0.01, true,
         {QStringLiteral("CAIXA PAPELAO ONDULADO 60X40X20"), QStringLiteral("CORTES BOVINOS")}},
    };
    for (const auto& c : casos) {
        Report r;
        Band& band = r.addBand(BandKind::Title, 30);
        // The box is 30 mm high, so the wrapping case is limited by its width alone and keeps both
        // lines.
        Label& l = band.addLabel(0, 0, c.width, 30, c.texto, font);
        l.WordWrap = c.wordWrap;
        l.Name = QStringLiteral("coluna");
        const PageModel model = r.prepare(fixedTime());
        const PlacedItem* item = model.pages.at(0).find(QStringLiteral("coluna"));
        ASSERT_TRUE(item) << c.caso;
        EXPECT_EQ(item->lines, c.lines) << c.caso;
        EXPECT_EQ(item->text, c.texto) << c.caso; // the data stays whole
        EXPECT_FALSE(item->clip) << c.caso;
        for (const QString& line : item->lines) EXPECT_LE(largura(line), c.width) << c.caso;
    }
}

// A figure is never shortened: too wide for its box it prints whole in a
// smaller size of its font, and one too wide even at half the size takes the
// width it needs from its aligned edge. A text of the same width still ends in
// an ellipsis.
TEST(ReportLayout, AFigureTooWideForItsBoxPrintsWholeAndATextIsShortened)
{
    const QFont font = reportFont(8);
    const QString figura = QStringLiteral("-123.456.789,123456");
    const double largura = textWidthMm(font, figura);
    const struct {
        const char* caso;
        bool numero;
        double width;
        Qt::Alignment alignment;
        bool menor;   // printed in a smaller size
        double right; // where its box ends (0: not checked)
    } casos[] = {
        {"fits", true, largura + 0.01, Qt::AlignRight, false, 10 + largura + 0.01},
        {"a little narrow", true, largura * 0.8, Qt::AlignRight, true, 10 + largura * 0.8},
        {"far too narrow, right-aligned", true, largura * 0.3, Qt::AlignRight, true, 10 + largura * 0.3},
        {"far too narrow, left-aligned", true, largura * 0.3, Qt::AlignLeft, true, 0},
        {"a text", false, largura * 0.8, Qt::AlignRight, false, 0},
    };
    for (const auto& c : casos) {
        korva::platform::db::DataSet ds;
        // The field type decides whether the value counts as a figure: the String case carries the
        // very same characters and is still shortened.
        ds.AddField(QStringLiteral("V"), c.numero ? korva::platform::db::FieldType::Float : korva::platform::db::FieldType::String, 30)
            .DisplayFormat = QStringLiteral("#,##0.000000");
        ds.Open();
        ds.Append();
        if (c.numero) ds.SetFieldValue(QStringLiteral("V"), -123456789.123456);
        else ds.SetFieldValue(QStringLiteral("V"), figura);
        ds.Post();
        Report r;
        r.DataSet = &ds;
        Band& band = r.addBand(BandKind::Detail, 6);
        DataText& t = band.addDataText(10, 0, c.width, 5, ds, QStringLiteral("V"), font, c.alignment);
        t.Name = QStringLiteral("valor");
        const PageModel model = r.prepare(fixedTime());
        const PlacedItem* item = model.pages.at(0).find(QStringLiteral("valor"));
        ASSERT_TRUE(item) << c.caso;
        // Guards the setup: the formatted number must equal the measured string, or the widths
        // above would mean nothing.
        ASSERT_EQ(item->text, figura) << c.caso;
        EXPECT_FALSE(item->clip) << c.caso;
        if (!c.numero) {
            EXPECT_TRUE(item->lines.value(0).endsWith(QChar(0x2026))) << c.caso;
            // The remaining checks apply to figures only; a shortened text has neither a smaller
            // font nor a fixed edge to verify.
            continue;
        }
        EXPECT_EQ(item->lines, QStringList{figura}) << c.caso;
        EXPECT_EQ(item->font.pointSizeF() < 8, c.menor) << c.caso;
        EXPECT_GE(item->font.pointSizeF(), 4) << c.caso;
        EXPECT_LE(textWidthMm(item->font, figura), item->rect.width() + kTol) << c.caso;
        // A left-aligned figure keeps its left edge and grows to the right; a right-aligned one
        // keeps its right edge and grows to the left, which the next check covers.
        if (c.alignment & Qt::AlignLeft) {
            EXPECT_NEAR(item->rect.left(), r.Margins.left() + 10, kTol) << c.caso;
        }
        if (c.right > 0) {
            EXPECT_NEAR(item->rect.right(), r.Margins.left() + c.right, kTol) << c.caso;
        }
    }
}

// Justifying stretches a line to the full width, which would tear apart the short last line of a
// paragraph. So each line carries a flag, and the last line of every paragraph has it off.
TEST(ReportLayout, JustifiedMemoMarksEveryLineButParagraphEnds)
{
    Report r;
    Band& band = r.addBand(BandKind::Title, 20);
    Memo& memo = band.addMemo(0, 0, 40, 20,
                              {QStringLiteral("Protestar em 10/04/2026 se não houver pagamento até o vencimento indicado."),
                               QStringLiteral("Linha 2")},
                              reportFont(7), Qt::AlignJustify);
    memo.Name = QStringLiteral("txtInstrucoes3");
    const PageModel model = r.prepare(fixedTime());
    const PlacedItem* m = model.pages.at(0).find(QStringLiteral("txtInstrucoes3"));
    ASSERT_TRUE(m);
    ASSERT_GE(m->lines.size(), 3);
    ASSERT_EQ(m->justified.size(), size_t(m->lines.size()));
    EXPECT_TRUE(m->justified.front());
    // Linha 2 fits on one line, so the line before it is the last one of the first paragraph.
    EXPECT_FALSE(m->justified[size_t(m->lines.size() - 2)]); // end of the first paragraph
    EXPECT_FALSE(m->justified.back());
    EXPECT_EQ(m->lines.back(), QStringLiteral("Linha 2"));
}

// Orientation swaps the page's sides, and both the content width (297 - 20 = 277) and the number
// of rows have to follow.
TEST(ReportLayout, LandscapeWidensTheBands)
{
    ListReport list(40);
    EXPECT_NEAR(list.report.contentWidth(), 190, kTol);
    list.report.Orientation = QPageLayout::Landscape;
    EXPECT_NEAR(list.report.contentWidth(), 277, kTol);
    const PageModel model = list.report.prepare(fixedTime());
    // 210 mm high: the body runs from 31 to 192 mm, 32 rows a page.
    ASSERT_EQ(model.pageCount(), 2);
    EXPECT_EQ(model.pages[0].size, QSizeF(297, 210));
    EXPECT_EQ(model.pages[0].orientation, QPageLayout::Landscape);
    // 161 mm of body hold 32 rows of 5 mm (160), which leaves 8 of the 40 for the second page.
    EXPECT_EQ(named(model.pages[0], QStringLiteral("Codigo")).size(), 32u);
    EXPECT_NEAR(model.pages[0].find(QStringLiteral("Pagina"))->rect.top(), 210 - 10 - 8 + 2, kTol);
}

// Shows the difference between rect, the control's box, and imageRect, the area the picture
// covers. They may differ in either direction: a fitted image is smaller than its box, one in
// natural size can be larger.
TEST(ReportLayout, ImagesStretchKeepAspectOrKeepTheirSize)
{
    QImage logo(200, 100, QImage::Format_RGB32); // 96 dpi: 52.9 x 26.5 mm
    logo.fill(Qt::red);
    logo.setDotsPerMeterX(qRound(96 / 0.0254));
    logo.setDotsPerMeterY(qRound(96 / 0.0254));
    Report r;
    Band& band = r.addBand(BandKind::Title, 40);
    Image& stretched = band.addImage(0, 0, 35, 8.5, logo);
    stretched.Stretch = true;
    stretched.Name = QStringLiteral("stretch");
    Image& aspect = band.addImage(40, 0, 40, 40, logo);
    aspect.Stretch = aspect.KeepAspect = true;
    aspect.Name = QStringLiteral("aspect");
    band.addImage(90, 0, 20, 20, logo).Name = QStringLiteral("natural");

    const Page page = r.prepare(fixedTime()).pages.at(0);
    EXPECT_EQ(page.find(QStringLiteral("stretch"))->imageRect, QRectF(10, 10, 35, 8.5));
    const QRectF a = page.find(QStringLiteral("aspect"))->imageRect;
    EXPECT_NEAR(a.width(), 40, kTol);
    EXPECT_NEAR(a.height(), 20, kTol);
    // The 2:1 picture fills the 40 mm width and is 20 high; the 20 mm left over are split evenly,
    // so it starts at 10 + 10.
    EXPECT_NEAR(a.top(), 20, kTol);
    const PlacedItem* n = page.find(QStringLiteral("natural"));
    // The resolution is stored as whole dots per metre, 3780 instead of 3779.53, which makes the
    // width 52.910 instead of 52.917 mm. That is why the tolerance is wider than kTol.
    EXPECT_NEAR(n->imageRect.width(), 200 * 25.4 / 96, 0.01);
    EXPECT_EQ(n->rect, QRectF(100, 10, 20, 20)); // drawn cut at its box
}

// rightmostEdge() is worked out from the controls the band holds at the moment, in band
// coordinates without the margin, and is 0 for an empty band.
TEST(ReportLayout, BandsRemoveControlsAndReportTheirRightEdge)
{
    Report r;
    Band& band = r.addBand(BandKind::ColumnHeader, 5);
    EXPECT_EQ(band.rightmostEdge(), 0);
    Label& a = band.addLabel(1, 0, 30, 4, QStringLiteral("A"));
    band.addLabel(41, 0, 25, 4, QStringLiteral("B")).Name = QStringLiteral("B");
    EXPECT_NEAR(band.rightmostEdge(), 66, kTol);
    // The edge falls from 41 + 25 = 66 to 1 + 30 = 31 once B is gone. The reference to the
    // remaining label stays valid, as the address check below shows.
    band.remove(*band.find(QStringLiteral("B")));
    EXPECT_NEAR(band.rightmostEdge(), 31, kTol);
    EXPECT_EQ(band.controls().size(), 1u);
    EXPECT_EQ(band.controls().front().get(), &a);
    // A group header belongs to a Group and is made by addGroup(); asking addBand() for one is an
    // error.
    EXPECT_THROW(r.addBand(BandKind::GroupHeader, 5), korva::platform::Error);
}

} // namespace
