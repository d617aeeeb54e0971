// The report engine's layout. A report is defined by numbered fonts, title,
// header and footer lines, columns and nested groups, and is fed rows through
// callbacks that answer Values. Running it lays the rows out on pages (texts,
// fills and rules in points from the page's top-left corner) and, in the same
// pass, collects the rows a spreadsheet export writes. Nothing here paints or
// writes files: the UI layer draws the laid-out pages on a printer, a PDF or
// the preview and writes the spreadsheet, so the layout is tested headless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace tallyra {

// Windows COLORREF values (red in the low byte), as the program stores colours.
inline constexpr std::int32_t kClrWhite = 16777215;

enum class ReportAlign : std::uint8_t { Left, Center, Right };

struct ReportFont {
    std::string name = "Arial";
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
};

// Text measurement. The default estimates from the point size; the UI layer
// measures the real fonts so that columns and cut texts match the print.
class ReportMetrics {
public:
    virtual ~ReportMetrics() = default;
    virtual double lineHeight(const ReportFont& font) const;                      // points
    virtual double textWidth(const ReportFont& font, std::string_view text) const;  // points
};
const ReportMetrics& defaultReportMetrics();

// Answers the cell text of a value under a picture ("@E 999,999.99").
using PictureFormatter = std::function<std::string(const Value&, std::string_view picture)>;
using ReportValue = std::function<Value()>;

// ---------------------------------------------------------------------------
// The laid-out result.

struct ReportItem {
    enum class Kind : std::uint8_t { Text, Fill, Rule };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0;  // a rule runs from (x, y) to (x + w, y + h)
    std::string text;                   // Windows-1252
    int font = 1;                       // index into the report's fonts, from 1
    ReportAlign align = ReportAlign::Left;
    std::int32_t color = 0;             // fills: COLORREF
};

struct ReportPage {
    int number = 0;  // the printed page number
    std::vector<ReportItem> items;
};

// What a spreadsheet row carries. Lines meant only for print (free lines,
// rules, texts across the page, page totals, footers) make no rows.
enum class SheetRowKind : std::uint8_t {
    Header, Title, Blank, ColumnTitle, Data, GroupHeader, GroupFooter, GrandTotal, Text
};

struct SheetCell {
    int column = 0;       // from 0
    Value value;          // numbers and dates stay typed; Text rows hold texts
    std::string picture;  // the column's picture, for the number format
};

struct SheetRow {
    SheetRowKind kind = SheetRowKind::Data;
    std::vector<SheetCell> cells;
};

struct ReportDocument {
    double pageWidth = 0, pageHeight = 0;  // points
    double hscale = 1;                     // < 1: text compressed so the columns fit
    std::vector<ReportFont> fonts;
    std::vector<ReportPage> pages;
    std::vector<SheetRow> sheet;
    std::vector<int> columnWidths;  // characters
    std::string jobName;
    bool landscape = false;
};

// ---------------------------------------------------------------------------
// The definition.

struct ReportLine {
    ReportValue text;  // evaluated on every page; "a|b|c" gives left, centre and right parts
    int font = 1;
    ReportAlign align = ReportAlign::Left;
};

struct ReportColumn {
    std::vector<ReportValue> titles;  // one per title line, evaluated on every page
    std::vector<ReportValue> data;    // one per line of a row (multi-line cells)
    std::string picture;
    int width = 0;  // characters (an upper-case X of font 1); 0: the widest title or the picture
    std::optional<ReportAlign> align;  // default: numbers and dates right, texts left
    bool total = false;
    int titleFont = 1;
    int dataFont = 1;
    int totalFont = 1;
    std::function<int()> rowFont;  // when set, the font of this row's cells
};

struct ReportGroup {
    ReportValue key;  // a new group starts when the key changes
    // Heading printed when a group starts; none: no heading. Given the group's key.
    std::function<Value(const Value& key)> header;
    // Footer text, given the group's key; none: "Total...".
    std::function<Value(const Value& key)> footer;
    int headerFont = 1;
    int footerFont = 1;
    bool eject = false;       // every group starts on a new page
    bool blankAfter = false;  // an empty line after the footer
    bool showTotals = true;   // the footer shows the group's column totals
    std::function<void()> onStart;  // after the heading, before the group's first row
    std::function<void()> onEnd;    // after the footer
};

struct ReportPageSetup {
    double width = 595.28;  // A4 in points
    double height = 841.89;
    double marginLeft = 28.35, marginRight = 28.35, marginTop = 28.35, marginBottom = 28.35;
    bool landscape = false;
};

class XReport {
public:
    XReport();
    virtual ~XReport();
    XReport(const XReport&) = delete;
    XReport& operator=(const XReport&) = delete;

    // Definition ------------------------------------------------------------
    std::vector<ReportFont> fonts;  // font 1 is the body font
    std::vector<ReportLine> titles;
    std::vector<ReportLine> header;
    std::vector<ReportLine> footer;
    std::vector<ReportColumn> columns;
    std::vector<ReportGroup> groups;  // outermost first
    std::string jobName;
    ReportPageSetup pageSetup;
    bool pageTotals = true;      // totalled columns print a page total at the foot of each page
    bool grandTotals = true;     // ... and a grand total at the end
    bool verticalLines = false;  // grid lines between the columns
    std::string pageTotalText = "Total p\xE1gina...";
    std::string grandTotalText = "Total general...";
    // Line colour: white fills nothing; a positive colour fills every second
    // line of the page, a negative one every line with its absolute value.
    std::int32_t nClrLinEd = kClrWhite;
    PictureFormatter formatter;

    void addTitle(std::string text, int font = 1, ReportAlign align = ReportAlign::Center);
    void addTitle(ReportValue text, int font = 1, ReportAlign align = ReportAlign::Center);
    void addHeader(std::string text, int font = 1);
    void addHeader(ReportValue text, int font = 1);
    void addFooter(std::string text, int font = 1, ReportAlign align = ReportAlign::Center);
    ReportColumn& addColumn(std::vector<std::string> titleLines, std::vector<ReportValue> dataLines,
                            std::string picture = {}, int width = 0, bool total = false);
    ReportColumn& addColumn(std::vector<std::string> titleLines, ReportValue data,
                            std::string picture = {}, int width = 0, bool total = false);
    ReportGroup& addGroup(ReportValue key, std::function<Value(const Value&)> footerText = {},
                          bool eject = false);

    // Rows ------------------------------------------------------------------
    void setRows(std::function<void()> first, std::function<void()> next, std::function<bool()> atEnd);
    // Rows 0 to count - 1; currentRow() tells the callbacks which.
    void setRows(std::size_t count);
    std::size_t currentRow() const { return row_; }

    // Hooks -----------------------------------------------------------------
    std::function<void()> onStart;      // before the first row (reset running state here)
    std::function<bool()> rowFilter;    // a row prints only when this answers true
    std::function<void()> onPageStart;  // a page starts, before its header is evaluated
    std::function<void()> beforeRow;    // before a row is printed
    std::function<void()> afterRow;     // after a row is printed, still on that row
    std::function<void()> onNextRow;    // after moving on to the next row (not at the end)
    std::function<void()> onEnd;        // after the grand totals

    // Page numbering: the first page is numbered firstPage; after a run,
    // lastPage() is the number of the last page.
    void setFirstPage(int n) { pageNumber_ = n - 1; }
    int firstPage() const { return firstPage_; }
    int lastPage() const { return pageNumber_; }
    int currentPage() const { return pageNumber_; }

    // Running ---------------------------------------------------------------
    // Lays the report out (once; later calls answer the same document).
    const ReportDocument& layout(const ReportMetrics& metrics = defaultReportMetrics());
    bool isLaidOut() const { return laidOut_; }
    const ReportDocument& document() const { return doc_; }
    // Forgets the laid-out document so the next layout runs again.
    void reset();

    // From the hooks, while the report runs ----------------------------------
    // A free line: cells written into columns (from 1); printed only.
    void startLine(int font = 1);
    void say(int column, const Value& value, std::string_view picture = {},
             std::optional<ReportAlign> align = {});
    void endLine();
    void newLine();  // an empty line
    // A text across the page, heightLines lines of its font high; printed only.
    void sayAcross(std::string text, int font = 1, double heightLines = 1,
                   ReportAlign align = ReportAlign::Left);
    void rule();      // a horizontal rule across the columns; printed only
    void newPage();   // the next output starts a new page
    double linesLeft();  // lines of font 1 left on the page
    int lineOnPage() const;  // body lines printed so far on the page
    // Text for the spreadsheet only: tabs separate cells, CR LF ends a row.
    void appendExport(std::string_view text);

    // The current row's value of a column's data line (both from 1).
    Value columnValue(int column, int line = 1) const;
    double groupTotal(int group, int column) const;  // group 1 is the outermost
    double pageTotal(int column) const;
    double grandTotal(int column) const;
    std::string format(const Value& value, std::string_view picture) const;

protected:
    // Runs once before the first layout; the program's report adds its rules here.
    virtual void Create() {}
    void ensureCreated();

private:
    struct Run;
    void runRows();

    std::function<void()> first_, next_;
    std::function<bool()> atEnd_;
    std::size_t row_ = 0;
    std::size_t rowCount_ = 0;
    bool counted_ = false;
    int pageNumber_ = 0;
    int firstPage_ = 1;
    bool created_ = false;
    bool laidOut_ = false;
    ReportDocument doc_;
    std::unique_ptr<Run> run_;
};

// The first page of the next report: after lastPage, and on a printer that
// prints both sides, always an odd page so that a report starts on a front.
int nextFirstPage(int lastPage, bool duplex) noexcept;

}  // namespace tallyra
