// The report layout without a printer: pagination, groups, totals, header and
// footer rules, line colours, free lines, filters and the spreadsheet rows.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

#include "core/date.h"
#include "core/text.h"
#include "framework/reportformat.h"
#include "framework/treport.h"
#include "report_fixture.h"

namespace tallyra {
namespace {

// Only Text items are compared, so fills and other kinds on the page are skipped; the match must
// be exact, not a prefix.
bool hasText(const ReportPage& p, const std::string& t) {
    for (const ReportItem& it : p.items)
        if (it.kind == ReportItem::Kind::Text && it.text == t) return true;
    return false;
}

// Counts Text items that begin with the prefix; `rfind(prefix, 0) == 0` tests "starts with", so an
// empty prefix counts every Text item.
int countText(const ReportPage& p, const std::string& prefix) {
    int n = 0;
    for (const ReportItem& it : p.items)
        if (it.kind == ReportItem::Kind::Text && it.text.rfind(prefix, 0) == 0) ++n;
    return n;
}

// The text drawn right of a label on the same line, in the given column.
std::string cellAt(const ReportPage& p, double y, double x) {
    // Takes the first Text item in item order whose top lies within half a point of y and whose
    // span from x to x + w holds x, with half a point of slack on both sides; items at x 0 or left
    // of it are never taken, and an empty string means no such item.
    for (const ReportItem& it : p.items)
        if (it.kind == ReportItem::Kind::Text && std::fabs(it.y - y) < 0.5 && it.x <= x + 0.5 &&
            x <= it.x + it.w + 0.5 && it.x > 0)
            return it.text;
    return {};
}

// The pointer points into p.items and holds only while the page's items are left unchanged; null
// when no Text item matches exactly.
const ReportItem* find(const ReportPage& p, const std::string& t) {
    for (const ReportItem& it : p.items)
        if (it.kind == ReportItem::Kind::Text && it.text == t) return &it;
    return nullptr;
}

// Lays out 300 ledger rows with line shading off and numbering from 1, then checks each page's
// frame, its group footers, the grand total and each page total.
TEST(ReportLayout, LedgerWithTwoGroupLevelsPaginatesAndTotals) {
    test::Ledger ledger(300);
    TReport rep(ReportCompany{"ACME S.L.", "B12345678", 2023}, false);
    test::defineLedgerReport(rep, ledger);
    rep.setFirstPage(1);
    const ReportDocument& doc = rep.layout();

    ASSERT_GT(doc.pages.size(), 3u);
    // With numbering from 1, the last page number equals the page count.
    EXPECT_EQ(rep.lastPage(), static_cast<int>(doc.pages.size()));

    // Header, titles, column titles and footer on every page.
    for (const ReportPage& p : doc.pages) {
        SCOPED_TRACE(p.number);
        EXPECT_TRUE(hasText(p, "ACME S.L. (2023)"));
        EXPECT_TRUE(hasText(p, ansi(u8"Página: ") + std::to_string(p.number)));
        EXPECT_TRUE(hasText(p, "*** LIBRO DIARIO GENERAL ***"));
        EXPECT_TRUE(hasText(p, "Debe"));
        EXPECT_TRUE(hasText(p, "* CIF: B12345678 *"));
        EXPECT_EQ(countText(p, ansi(u8"Total página...")), 1);
        // Everything stays inside the page.
        for (const ReportItem& it : p.items) {
            // Each item's box, from y to y + h, must lie within 0 and the page height.
            EXPECT_GE(it.y, 0);
            EXPECT_LE(it.y + it.h, doc.pageHeight);
        }
    }

    // Each date has a footer, each month too, and a month (page break) never
    // shares a page with another.
    int dateFooters = 0, monthFooters = 0;
    for (const ReportPage& p : doc.pages) {
        SCOPED_TRACE(p.number);
        dateFooters += countText(p, "Total Fecha: ");
        monthFooters += countText(p, "Total mes ");
        // substr(3) drops a row date's first three characters; for "05-03-2023" that leaves
        // "03-2023". Exactly one value per page means each page holds rows of a single month, and
        // a page with no row dates fails.
        std::set<std::string> months;
        for (const std::string& d : test::rowDates(p)) months.insert(d.substr(3));
        EXPECT_EQ(months.size(), 1u);
    }
    EXPECT_EQ(dateFooters, ledger.distinctDates());
    EXPECT_EQ(monthFooters, ledger.distinctMonths());

    // The grand total line holds the sum of every debit, formatted European-style.
    const ReportPage& last = doc.pages.back();
    const ReportItem* grand = find(last, "Total general...");
    ASSERT_NE(grand, nullptr);
    // The amount is read in the debit column on the grand total's own line, and it must match the
    // ledger's total formatted the same way.
    EXPECT_EQ(cellAt(last, grand->y, test::debitColumnX(doc)), test::euro(ledger.totalDebit()));

    // Each page's page total is the sum of the debits printed on it.
    for (const ReportPage& p : doc.pages) {
        SCOPED_TRACE(p.number);
        // Sums the font-1 amounts in the debit column that stand more than 2 points above the
        // page-total line and that isRowAmount accepts. The sum and the printed total are compared
        // as formatted text, so they only need to agree to the cent.
        double sum = 0;
        double debitX = test::debitColumnX(doc);
        const ReportItem* pt = find(p, ansi(u8"Total página..."));
        ASSERT_NE(pt, nullptr);
        for (const ReportItem& it : p.items)
            if (it.kind == ReportItem::Kind::Text && it.y < pt->y - 2 && it.font == 1 && it.x <= debitX &&
                debitX <= it.x + it.w && test::isRowAmount(p, it))
                sum += test::parseEuro(it.text);
        EXPECT_EQ(cellAt(p, pt->y, debitX), test::euro(sum));
    }
}

TEST(ReportLayout, NumberingContinuesFromThePreviousReport) {
    test::Ledger ledger(120);
    TReport first(ReportCompany{"ACME S.L.", "B12345678", 2023});
    test::defineLedgerReport(first, ledger);
    first.setFirstPage(1);
    first.layout();
    int last = first.lastPage();
    ASSERT_GT(last, 1);

    TReport second(ReportCompany{"ACME S.L.", "B12345678", 2023});
    test::defineLedgerReport(second, ledger);
    // Without duplex the next report starts right after the last page: here it starts on last + 1.
    second.setFirstPage(nextFirstPage(last, false));
    const ReportDocument& doc = second.layout();
    EXPECT_EQ(doc.pages.front().number, last + 1);
    EXPECT_TRUE(hasText(doc.pages.front(), ansi(u8"Página: ") + std::to_string(last + 1)));
    EXPECT_EQ(second.lastPage(), last + static_cast<int>(doc.pages.size()));

    // Duplex: the next report starts on an odd page.
    struct Case {
        int last;
        bool duplex;
        int next;
    } cases[] = {{7, true, 9}, {8, true, 9}, {7, false, 8}, {0, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(nextFirstPage(c.last, c.duplex), c.next);
    }
}

TEST(ReportLayout, CompanyHeaderAndFooterRules) {
    // Returns the report itself and not a reference into its document, because the document's
    // pages live only as long as the report. Each report gets one column, one row and its own
    // footer.
    auto layoutWith = [](std::optional<ReportCompany> company, std::vector<std::string> headerLines) {
        auto rep = std::make_unique<TReport>(company);
        for (const std::string& h : headerLines) rep->addHeader(h);
        rep->addFooter("own footer");
        rep->addColumn({"Col"}, [] { return Value::text("x"); });
        rep->setRows(1);
        rep->layout();
        return rep;
    };
    ReportCompany acme{"ACME", "B1", 2023};

    // A single empty header line with a company makes the company's header, and the company's CIF
    // footer replaces "own footer".
    auto r1 = layoutWith(acme, {""});
    const ReportPage& p1 = r1->document().pages[0];
    EXPECT_TRUE(hasText(p1, "ACME (2023)"));
    EXPECT_TRUE(hasText(p1, ansi(u8"Página: 1")));
    EXPECT_TRUE(hasText(p1, "* CIF: B1 *"));
    EXPECT_FALSE(hasText(p1, "own footer"));

    auto r2 = layoutWith(acme, {"Mi cabecera"});
    EXPECT_TRUE(hasText(r2->document().pages[0], "Mi cabecera"));
    EXPECT_FALSE(hasText(r2->document().pages[0], "ACME (2023)"));

    // Two header lines, even empty ones, are kept as given, so no company header is made.
    auto r3 = layoutWith(acme, {"", ""});  // two lines: kept as they are
    EXPECT_FALSE(hasText(r3->document().pages[0], "ACME (2023)"));

    auto r4 = layoutWith(std::nullopt, {""});  // no company: no header, empty footer
    EXPECT_FALSE(hasText(r4->document().pages[0], "own footer"));
    EXPECT_FALSE(hasText(r4->document().pages[0], "* CIF:  *"));

    // A year of 0 prints right-aligned in four places, "   0", and "||" joins the company part and
    // the page part.
    EXPECT_EQ(companyHeaderText("Tallyra", 0, 3), "Tallyra (   0)||" + ansi(u8"Página: 3"));
    EXPECT_EQ(companyFooterText(""), "* CIF:  *");
}

// Adds an integer column with totals, lays out the report, and for each row on the first page
// returns the fill of the item just before the row's number. Only the first page is read, so rows
// must fit on it.
std::vector<std::int32_t> fillsPerLine(TReport& rep, int rows, std::function<void(int)> before = {}) {
    rep.addColumn({"N"}, [&rep] { return Value::integer(static_cast<std::int64_t>(rep.currentRow())); }, "", 5,
                  true);
    rep.setRows(static_cast<std::size_t>(rows));
    // Adapts the int callback to the report's beforeRow hook, passing the current row.
    if (before) rep.beforeRow = [&rep, before] { before(static_cast<int>(rep.currentRow())); };
    const ReportDocument& doc = rep.layout();
    // One entry per row: its fill colour, or 0.
    std::vector<std::int32_t> out;
    const ReportPage& p = doc.pages[0];
    for (std::size_t i = 0; i < p.items.size(); ++i) {
        const ReportItem& it = p.items[i];
        if (it.kind != ReportItem::Kind::Text || it.font != 1 || it.text.empty() ||
            !std::isdigit(static_cast<unsigned char>(it.text[0])))
            continue;
        // Stops after `rows` entries, so texts beginning with a digit after the rows, such as the
        // column's totals, are not counted.
        if (out.size() >= static_cast<std::size_t>(rows)) break;
        std::int32_t c = 0;
        // The fill of a row is taken to be the item just before its first digit text; anything
        // else gives 0.
        if (i > 0 && p.items[i - 1].kind == ReportItem::Kind::Fill) c = p.items[i - 1].color;
        out.push_back(c);
    }
    return out;
}

TEST(ReportLayout, LineShadingAndEntryColours) {
    {
        TReport rep(std::nullopt, /*pijama*/ true);
        EXPECT_EQ(rep.nClrLinEd, kClrPijama);
        // With shading on, rows alternate starting from a shaded first row: rows 0 and 2 shaded,
        // rows 1 and 3 not.
        EXPECT_EQ(fillsPerLine(rep, 4), (std::vector<std::int32_t>{kClrPijama, 0, kClrPijama, 0}));
    }
    {
        TReport rep(std::nullopt, false);
        EXPECT_EQ(fillsPerLine(rep, 3), (std::vector<std::int32_t>{0, 0, 0}));
    }
    {
        // Colour 2 on rows 1 and 2, then back to the default (shading on).
        TReport rep(std::nullopt, true);
        // Colour 2 overrides rows 1 and 2. After ChangeLineColor(0), row 3 is unshaded and row 4
        // shaded, so the alternation carries on by row position and does not restart.
        auto fills = fillsPerLine(rep, 5, [&rep](int row) { rep.ChangeLineColor(row == 1 || row == 2 ? 2 : 0); });
        EXPECT_EQ(fills, (std::vector<std::int32_t>{kClrPijama, 16766709, 16766709, 0, kClrPijama}));
        EXPECT_EQ(rep.nClrLinEd, kClrPijama);
    }
    {
        TReport rep(std::nullopt, false);
        rep.ChangeLineColor(6);
        // Without shading, colour 0 puts the line colour back to kClrWhite rather than to
        // kClrPijama.
        EXPECT_EQ(rep.nClrLinEd, -16761537);
        rep.ChangeLineColor(0);
        EXPECT_EQ(rep.nClrLinEd, kClrWhite);
    }
    {
        // Summary lines (the grand total) are never filled.
        TReport rep(std::nullopt, false);
        // With colour 1 on two rows, exactly two fills are expected: one per data row and none on
        // the total lines.
        rep.ChangeLineColor(1);
        fillsPerLine(rep, 2);
        const ReportPage& p = rep.document().pages[0];
        int fills = 0;
        for (const ReportItem& it : p.items) fills += it.kind == ReportItem::Kind::Fill;
        EXPECT_EQ(fills, 2);
    }
}

TEST(ReportLayout, FreeLinesFilterAndExportText) {
    // Both 0 and 0.004 round to 0 cents (0.004 × 100 = 0.4 rounds to 0), so rows 1 and 3 are
    // filtered out and three rows remain.
    std::vector<double> amounts = {10, 0, 25.5, 0.004, 7};
    TReport rep(ReportCompany{"ACME", "B1", 2023});
    rep.addColumn({"Concepto"}, [&] { return Value::text("Fila " + std::to_string(rep.currentRow())); }, "", 20);
    rep.addColumn({"Importe"}, [&] { return Value::number(amounts[rep.currentRow()]); }, "@E 999,999.99", 10,
                  true);
    rep.setRows(amounts.size());
    // Rows whose amount is 0 at cents are left out.
    rep.rowFilter = [&] { return std::round(rep.columnValue(2).asNumber() * 100) != 0; };
    rep.afterRow = [&] {
        // Row 2 is the 25.5 row; the free line follows it on the printed page only.
        if (rep.currentRow() == 2) {
            rep.startLine();
            rep.say(1, Value::text("Pagos:"), "", ReportAlign::Right);
            rep.say(2, Value::number(99), "@E 999,999.99");
            rep.endLine();
            rep.appendExport("\t\tSaldo\t1234,56\r\n\r\n");
        }
    };
    const ReportDocument& doc = rep.layout();
    const ReportPage& p = doc.pages[0];
    EXPECT_TRUE(hasText(p, "Fila 0"));
    EXPECT_FALSE(hasText(p, "Fila 1"));
    EXPECT_FALSE(hasText(p, "Fila 3"));
    EXPECT_TRUE(hasText(p, "Pagos:"));
    EXPECT_TRUE(hasText(p, "99,00"));
    const ReportItem* grand = find(p, "Total general...");
    ASSERT_NE(grand, nullptr);
    EXPECT_TRUE(hasText(p, "42,50"));  // 10 + 25.5 + 7: the free line's 99 is not added

    // The sheet: data rows typed, free line absent, export text present.
    int data = 0;
    bool pagos = false, saldo = false;
    // In the sheet, the free line's "Pagos:" must not appear. The export text "\t\tSaldo\t1234,56"
    // splits at tabs into fields 0 to 3; the two empty leading fields add no cells, so "Saldo"
    // lands in column 2.
    for (const SheetRow& r : doc.sheet) {
        for (const SheetCell& c : r.cells)
            if (c.value.isText() && c.value.asText() == "Pagos:") pagos = true;
        if (r.kind == SheetRowKind::Data) {
            ++data;
            ASSERT_EQ(r.cells.size(), 2u);
            EXPECT_TRUE(r.cells[1].value.isNumber());
        }
        if (r.kind == SheetRowKind::Text) {
            // Every Text row must hold exactly two cells, so the trailing empty line of the export
            // text must not add a Text row of its own.
            ASSERT_EQ(r.cells.size(), 2u);
            EXPECT_EQ(r.cells[0].column, 2);
            EXPECT_EQ(r.cells[1].value.asText(), "1234,56");
            saldo = true;
        }
    }
    EXPECT_EQ(data, 3);
    EXPECT_FALSE(pagos);
    EXPECT_TRUE(saldo);
}

// A tab or a line break inside a text prints as a space, so that every
// output measures and draws it alike; the spreadsheet keeps the value.
TEST(ReportLayout, ControlCharactersPrintAsSpaces) {
    const std::vector<std::string> texts = {"Cobro\tfactura 7", "Linea\r\nsegunda", "\tsangrado", "sin cambios"};
    // Each control character becomes one space, so "\r\n" becomes two spaces; the text is never
    // trimmed or collapsed.
    const std::vector<std::string> printed = {"Cobro factura 7", "Linea  segunda", " sangrado", "sin cambios"};
    TReport rep(ReportCompany{"ACME", "B1", 2023});
    rep.addColumn({"Concepto"}, [&] { return Value::text(texts[rep.currentRow()]); }, "", 30);
    rep.setRows(texts.size());
    const ReportDocument& doc = rep.layout();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(printed[i]);
        EXPECT_TRUE(hasText(doc.pages[0], printed[i]));
    }
    std::vector<std::string> sheet;
    for (const SheetRow& r : doc.sheet)
        if (r.kind == SheetRowKind::Data) sheet.push_back(r.cells.at(0).value.asText());
    // Sheet data cells keep the original text, control characters included.
    EXPECT_EQ(sheet, texts);
}

// Lays out zero rows: still one page, numbered from the first page set, with titles and a zero
// column total.
TEST(ReportLayout, EmptyReportPrintsTitlesAndZeroTotals) {
    TReport rep(ReportCompany{"ACME", "B1", 2023});
    rep.addHeader("");
    rep.addTitle("*** VACIO ***");
    rep.addColumn({"Importe"}, [] { return Value::number(1); }, "@E 999,999.99", 10, true);
    rep.addGroup([] { return Value::text("g"); });
    rep.setRows(0);
    rep.setFirstPage(5);
    const ReportDocument& doc = rep.layout();
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pages[0].number, 5);
    EXPECT_TRUE(hasText(doc.pages[0], "*** VACIO ***"));
    EXPECT_TRUE(hasText(doc.pages[0], "0,00"));
    // No row ever starts a group, so no text starting with "Total..." appears.
    EXPECT_EQ(countText(doc.pages[0], "Total..."), 0);
    // A single page starting at 5 leaves lastPage at 5.
    EXPECT_EQ(rep.lastPage(), 5);
}

TEST(ReportLayout, GroupHooksSeeTotalsAndCanBreakPages) {
    // Two accounts; a hook starts each account on a new page and writes a line
    // with the group's total after its footer.
    std::vector<std::pair<std::string, double>> rows = {{"430", 10}, {"430", 5}, {"572", 3}};
    TReport rep(std::nullopt);
    rep.addColumn({"Cuenta"}, [&] { return Value::text(rows[rep.currentRow()].first); }, "", 30);
    rep.addColumn({"Importe"}, [&] { return Value::number(rows[rep.currentRow()].second); }, "@E 999.99", 8, true);
    // With grand and page totals off, only the group footers and the hook's lines add totals.
    rep.grandTotals = false;
    rep.pageTotals = false;
    ReportGroup& g = rep.addGroup([&] { return Value::text(rows[rep.currentRow()].first); },
                                  [](const Value& key) { return Value::text("Total periodo " + key.asText()); });
    g.header = [](const Value& key) { return Value::text("Cuenta " + key.asText()); };
    std::vector<double> seen;
    // onStart runs while currentRow is the group's first row, so the key of that row decides the
    // page break.
    g.onStart = [&] {
        if (rows[rep.currentRow()].first == "572") rep.newPage();
    };
    g.onEnd = [&] {
        // groupTotal(1, 2) is group level 1 and column 2; it is read in onEnd, so it holds the
        // whole group: 10 + 5 = 15, then 3.
        seen.push_back(rep.groupTotal(1, 2));
        rep.sayAcross("TOTAL GENERAL ...", 1);
    };
    rep.setRows(rows.size());
    const ReportDocument& doc = rep.layout();
    EXPECT_EQ(seen, (std::vector<double>{15, 3}));
    // The heading comes before the hook's page break: the heading of 572 is
    // on page 1 and its rows on page 2.
    ASSERT_EQ(doc.pages.size(), 2u);
    // Each group's footer stays with its rows: 430's on page 1 and 572's on page 2. Only one
    // "TOTAL GENERAL" line lands on page 2, so the first hook's line stays on page 1.
    EXPECT_TRUE(hasText(doc.pages[0], "Total periodo 430"));
    EXPECT_TRUE(hasText(doc.pages[1], "Total periodo 572"));
    EXPECT_FALSE(hasText(doc.pages[0], "Total general..."));
    EXPECT_EQ(countText(doc.pages[1], "TOTAL GENERAL"), 1);
}

TEST(ReportLayout, SpreadsheetRowsOfToExcel) {
    test::Ledger ledger(40);
    TReport rep(ReportCompany{"ACME S.L.", "B12345678", 2023});
    test::defineLedgerReport(rep, ledger);
    // ToExcel builds the sheet rows. Only one Header row is expected, with no page totals and no
    // CIF footer; group footers come to one per date plus one per month.
    const ReportDocument& doc = rep.ToExcel();
    ASSERT_FALSE(doc.sheet.empty());
    EXPECT_EQ(doc.sheet[0].kind, SheetRowKind::Header);
    EXPECT_EQ(doc.sheet[0].cells.at(0).value.asText(), "ACME S.L. (2023)");
    int headers = 0, pageTotals = 0, grand = 0, groupFooters = 0;
    double debit = 0;
    for (const SheetRow& r : doc.sheet) {
        headers += r.kind == SheetRowKind::Header;
        grand += r.kind == SheetRowKind::GrandTotal;
        groupFooters += r.kind == SheetRowKind::GroupFooter;
        for (const SheetCell& c : r.cells) {
            if (c.value.isText() && c.value.asText().find("CIF") != std::string::npos) ADD_FAILURE() << "footer";
            if (c.value.isText() && c.value.asText().rfind("Total p", 0) == 0) ++pageTotals;
            // Cell column 4 holds the debit in data rows.
            if (r.kind == SheetRowKind::Data && c.column == 4) debit += c.value.asNumber();
        }
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(pageTotals, 0);
    EXPECT_EQ(grand, 1);
    EXPECT_EQ(groupFooters, ledger.distinctDates() + ledger.distinctMonths());
    EXPECT_NEAR(debit, ledger.totalDebit(), 0.001);
}

TEST(ReportLayout, FailingCallbackLeavesNoHalfReport) {
    TReport rep(std::nullopt);
    bool fail = true;
    rep.addColumn({"N"}, [&] {
        // Throws midway through the rows to check that an exception from a column callback passes
        // out of layout.
        if (fail && rep.currentRow() == 150) throw std::runtime_error("script error");
        return Value::integer(static_cast<std::int64_t>(rep.currentRow()));
    });
    rep.setRows(300);
    rep.setFirstPage(4);
    EXPECT_THROW(rep.layout(), std::runtime_error);
    // After the throw the report is not laid out, and a second layout starts over with no page
    // added by the failed run.
    EXPECT_FALSE(rep.isLaidOut());
    fail = false;
    const ReportDocument& doc = rep.layout();
    EXPECT_EQ(doc.pages.front().number, 4);
    // Numbering starts again at 4 after the failure, so the last page is 3 + the page count.
    EXPECT_EQ(rep.lastPage(), 3 + static_cast<int>(doc.pages.size()));
}

// Six columns 40 wide do not fit the page, so layout scales them down (hscale below 1). Every item
// must end at least 28 points short of the page width.
TEST(ReportLayout, WideColumnsAreCompressedToThePage) {
    TReport rep(std::nullopt);
    for (int i = 0; i < 6; ++i) rep.addColumn({"C"}, [] { return Value::text("x"); }, "", 40);
    rep.setRows(1);
    const ReportDocument& doc = rep.layout();
    EXPECT_LT(doc.hscale, 1.0);
    for (const ReportItem& it : doc.pages[0].items) EXPECT_LE(it.x + it.w, doc.pageWidth - 28.0);
}

// The formatted result is as wide as the picture's mask: "99,999,999.99" has 13 characters, so
// 1234567.891 gives " 1.234.567,89". "@E" swaps the separators, "@Z" blanks a zero across the
// whole width, a value too large fills with asterisks, "!" upper-cases, and with no picture a
// number prints with two decimals and a point.
TEST(ReportTransform, Pictures) {
    struct Case {
        Value v;
        const char* picture;
        const char* expected;
    } cases[] = {
        {Value::number(1234567.891), "@E 99,999,999.99", " 1.234.567,89"},
        {Value::number(-1234.5), "@E 99,999,999.99", "    -1.234,50"},
        {Value::number(0), "@E 99,999,999.99", "         0,00"},
        {Value::number(0), "@Z 999,999,999.99", "              "},
        {Value::number(0), "@EZ 99,999,999.99", "             "},
        {Value::number(1234.5), "999,999,999.99", "      1,234.50"},
        {Value::number(123456), "@E 9,999,999", "  123.456"},
        {Value::number(1e9), "@E 999,999.99", "*******,**"},
        {Value::number(7), "@E 999", "  7"},
        {Value::date(dayNumber(2023, 3, 5)), "99-99-9999", "05-03-2023"},
        {Value::emptyDate(), "99-99-9999", ""},
        {Value::text("r"), "!", "R"},
        {Value::text("abc"), "", "abc"},
        {Value::number(12.5), "", "12.50"},
        {Value::integer(42), "", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(reportTransform(c.v, c.picture), c.expected);
    }
}

}  // namespace
}  // namespace tallyra
