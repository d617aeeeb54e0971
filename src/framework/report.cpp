// The report engine's layout pass (see report.h). One pass walks the rows,
// opens and closes groups, breaks pages, keeps page, group and grand totals,
// and records both the page items and the spreadsheet rows.
#include "framework/report.h"

#include <algorithm>
#include <cmath>

#include "framework/reportformat.h"

namespace tallyra {

namespace {

// Tolerance in page units for width and height comparisons, so rounding does not push a line that
// exactly fits onto the next page or cut the last character of a text that exactly fits.
constexpr double kEps = 0.01;

std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

std::string trim(std::string s) {
    s = rtrim(std::move(s));
    // Only leading spaces are removed here, while rtrim also drops trailing tabs.
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    s.erase(0, b);
    return s;
}

// The template's length: what a picture shows at most.
int pictureWidth(const std::string& picture) {
    // For an "@" picture the template is what follows the first space, so "@E 999" gives 3, and an
    // "@" picture with no space gives 0. Any other picture is all template, so "99/99/9999" gives
    // 10.
    if (picture.empty()) return 0;
    if (picture[0] == '@') {
        std::size_t sp = picture.find(' ');
        return sp == std::string::npos ? 0 : static_cast<int>(picture.size() - sp - 1);
    }
    return static_cast<int>(picture.size());
}

// Numbers, dates and timestamps align right; any other value, nil included, aligns left.
ReportAlign alignFor(const Value& v) {
    const Value& d = v.deref();
    return d.isNumber() || d.isDate() || d.isTimestamp() ? ReportAlign::Right : ReportAlign::Left;
}

// "left|centre|right"; a text without bars is one part.
std::vector<std::string> splitParts(const std::string& s) {
    // Empty parts are kept: "a||c" gives "a", "" and "c"; an empty text gives one empty part.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = s.find('|', start);
        parts.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

// Adds nothing to ReportMetrics, so its base estimates serve as the measures for layouts given no
// metrics of their own.
class EstimatedMetrics : public ReportMetrics {};

}  // namespace

// ---------------------------------------------------------------------------
// Metrics

double ReportMetrics::lineHeight(const ReportFont& font) const { return font.size * 1.17; }

// Widths in ems close to a sans-serif face's; narrow faces are ~82% as wide.
double ReportMetrics::textWidth(const ReportFont& font, std::string_view text) const {
    // For example, "A1" in a size-10 font is (0.667 + 0.556) × 10 = 12.23; a name containing
    // "Narrow" makes it about 10.03, and bold multiplies by 1.05 after that.
    double ems = 0;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= '0' && c <= '9') ems += 0.556;
        else if (c >= 'A' && c <= 'Z') ems += 0.667;
        else if (c == ' ' || c == '.' || c == ',' || c == '-' || c == ':' || c == ';' || c == 'i' || c == 'l' ||
                 c == '!' || c == '|' || c == '\'' || c == '(' || c == ')' || c == '/')
            ems += 0.28;
        else ems += 0.5;
    }
    if (font.name.find("Narrow") != std::string::npos) ems *= 0.82;
    if (font.bold) ems *= 1.05;
    return ems * font.size;
}

// One shared instance serves every layout that brings no metrics of its own.
const ReportMetrics& defaultReportMetrics() {
    static const EstimatedMetrics m;
    return m;
}

// ---------------------------------------------------------------------------
// The state of one layout pass.

struct XReport::Run {
    // The report whose settings, callbacks and hooks drive this pass.
    XReport& r;
    const ReportMetrics& m;
    // The output, filled in place; a layout passes XReport's doc_.
    ReportDocument& doc;

    // Page size after landscape swaps width and height.
    double pageW = 0, pageH = 0;
    double left = 0, right = 0;  // printable area
    // The span the columns actually cover, centred in the printable area when narrower.
    double tableLeft = 0, tableRight = 0;
    // Space between columns, one character wide before scaling and scaled afterwards.
    double gap = 0;
    // Each column's left edge and width, both already scaled by doc.hscale.
    std::vector<double> colX, colW;

    bool pageOpen = false;
    // Set once a row, line or summary sits on the page. ensureSpace breaks only pages that have
    // one, so an item taller than the body cannot produce endless empty pages.
    bool pageHasBody = false;
    // Counts fillLine calls on the page; it drives the alternate shading and lineOnPage.
    int lineNo = 0;  // filled lines of the page
    double y = 0;
    // bodyBottom is the lowest y for body content, above the footer and the page-total band;
    // gridTop is where the column titles and vertical rules start.
    double bodyBottom = 0, footerTop = 0, gridTop = 0;
    // pageSum is cleared at each page, grandSum spans the whole run, and groupSum holds one row of
    // sums per group level.
    std::vector<double> pageSum, grandSum;
    std::vector<std::vector<double>> groupSum;
    std::vector<Value> groupKey;
    // Groups at indexes below this count are open, and groupKey holds their current keys.
    std::size_t openGroups = 0;

    // One say() on an open line, with a 1-based column and text already formatted.
    struct Cell {
        int column;
        std::string text;
        ReportAlign align;
    };
    bool lineOpen = false;
    int lineFont = 1;
    std::vector<Cell> lineCells;
    // Text given to appendExport that has not yet ended with a newline.
    std::string exportPending;

    // The fonts do not change while a report runs: their line heights are
    // asked once, not for every cell.
    std::vector<double> lineHeights;

    // Heights are cached in r.fonts order, so font n's height is at index n-1.
    Run(XReport& report, const ReportMetrics& metrics, ReportDocument& d) : r(report), m(metrics), doc(d) {
        for (const ReportFont& f : r.fonts) lineHeights.push_back(m.lineHeight(f));
    }

    // An index outside the fonts falls back to font 1, or to a default ReportFont when the report
    // has none.
    const ReportFont& font(int i) const {
        static const ReportFont fallback;
        if (i >= 1 && i <= static_cast<int>(r.fonts.size())) return r.fonts[i - 1];
        return r.fonts.empty() ? fallback : r.fonts[0];
    }
    double lineH(int f) const {
        if (f >= 1 && f <= static_cast<int>(lineHeights.size())) return lineHeights[static_cast<std::size_t>(f - 1)];
        return m.lineHeight(font(f));
    }
    bool totalsWanted() const {
        return std::any_of(r.columns.begin(), r.columns.end(), [](const ReportColumn& c) { return c.total; });
    }
    bool pageTotalsOn() const { return r.pageTotals && totalsWanted(); }

    // Text values are returned untrimmed; other values are formatted with no picture and trimmed.
    std::string text(const Value& v) const {
        const Value& d = v.deref();
        if (d.isNil()) return std::string();
        if (d.isText()) return d.asText();
        return trim(r.format(d, ""));
    }

    // Cuts a text to what fits in the width.
    void fit(std::string& s, int f, double width) const {
        const ReportFont& fo = font(f);
        double scale = doc.hscale;
        // Widths are compared after horizontal scaling, the same scale the columns were shrunk by.
        auto fits = [&](std::size_t n) { return m.textWidth(fo, std::string_view(s).substr(0, n)) * scale <= width + kEps; };
        if (fits(s.size())) return;
        // The longest beginning that fits: a longer beginning is never
        // narrower, so halving finds it in a few measures.
        std::size_t lo = 0, hi = s.size() - 1;  // lo fits (an empty text does), s.size() does not
        // Example: if "ABCDE" fits only to 3 characters, lo=0 and hi=4; mid 2 fits, so lo=2; mid 3
        // fits, so lo=3; mid 4 does not, so hi=3 and the text becomes "ABC".
        while (lo < hi) {
            std::size_t mid = (lo + hi + 1) / 2;
            if (fits(mid)) lo = mid;
            else hi = mid - 1;
        }
        s.resize(lo);
    }

    // The caller must have a page open; every place that adds items reaches one through ensurePage
    // or ensureSpace first.
    ReportPage& page() { return doc.pages.back(); }

    // The item is made in its place and the text moved into it once: a book
    // has hundreds of thousands.
    void putText(double x, double top, double w, double h, std::string s, int f, ReportAlign a) {
        // Empty texts produce no item, either as given or once cut to fit.
        if (s.empty()) return;
        // A tab or another control character is a space: measured and
        // drawn alike by every output (a shaper gives a tab no width, a
        // painter's layout the distance to its next tab stop).
        for (char& c : s)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        fit(s, f, w);
        if (s.empty()) return;
        ReportItem& it = page().items.emplace_back();
        it.kind = ReportItem::Kind::Text;
        it.x = x;
        it.y = top;
        it.w = w;
        it.h = h;
        it.text = std::move(s);
        it.font = f;
        it.align = a;
    }
    void putFill(double x, double top, double w, double h, std::int32_t color) {
        ReportItem it;
        it.kind = ReportItem::Kind::Fill;
        it.x = x;
        it.y = top;
        it.w = w;
        it.h = h;
        it.color = color;
        page().items.push_back(std::move(it));
    }
    // The rule is kept as a start point plus an offset, so a horizontal rule has h 0 and a
    // vertical one w 0.
    void putRule(double x1, double y1, double x2, double y2) {
        ReportItem it;
        it.kind = ReportItem::Kind::Rule;
        it.x = x1;
        it.y = y1;
        it.w = x2 - x1;
        it.h = y2 - y1;
        page().items.push_back(std::move(it));
    }
    // A line of "a|b|c" parts across the printable width.
    void putParts(double top, double h, const std::string& s, int f, ReportAlign single) {
        std::vector<std::string> parts = splitParts(s);
        double w = right - left;
        // A single part keeps the line's own alignment. Otherwise the parts go left, centre and
        // right across the full printable width, and parts past the third are dropped.
        if (parts.size() == 1) {
            putText(left, top, w, h, parts[0], f, single);
            return;
        }
        putText(left, top, w, h, parts[0], f, ReportAlign::Left);
        if (parts.size() > 2) putText(left, top, w, h, parts[2], f, ReportAlign::Right);
        putText(left, top, w, h, parts[1], f, ReportAlign::Center);
    }

    void geometry() {
        const ReportPageSetup& ps = r.pageSetup;
        // Landscape swaps the sheet's width and height.
        pageW = ps.landscape ? ps.height : ps.width;
        pageH = ps.landscape ? ps.width : ps.height;
        left = ps.marginLeft;
        right = pageW - ps.marginRight;
        doc.pageWidth = pageW;
        doc.pageHeight = pageH;
        doc.landscape = ps.landscape;
        doc.fonts = r.fonts;
        doc.jobName = r.jobName;

        // A column's character is an upper-case letter wide, so that a
        // date fits in 8 and an amount of 99.999.999,99 in 10.
        double cw = m.textWidth(font(1), "X");
        gap = cw;
        double total = 0;
        for (const ReportColumn& c : r.columns) {
            // A positive width is used as given. Otherwise the column is as wide as its picture's
            // template, at least 4 characters, or its widest title text when that is longer.
            int chars = c.width;
            if (chars <= 0) {
                chars = std::max(pictureWidth(c.picture), 4);
                for (const ReportValue& t : c.titles)
                    if (t) chars = std::max(chars, static_cast<int>(text(t()).size()));
            }
            doc.columnWidths.push_back(chars);
            total += chars * cw;
        }
        if (!r.columns.empty()) total += gap * static_cast<double>(r.columns.size() - 1);
        double printable = right - left;
        // A table wider than the printable area is shrunk uniformly: 600 units of columns on a
        // 500-unit area give hscale 0.833 for every column and gap.
        doc.hscale = total > printable ? printable / total : 1.0;
        // A narrower table is centred: 400 units on 500 give an offset of 50 on each side.
        double offset = total * doc.hscale < printable ? (printable - total * doc.hscale) / 2 : 0;
        double x = left + offset;
        for (int chars : doc.columnWidths) {
            colX.push_back(x);
            colW.push_back(chars * cw * doc.hscale);
            x += (chars * cw + gap) * doc.hscale;
        }
        // The gap is scaled only after the loop, which advanced by unscaled widths times the
        // scale.
        gap *= doc.hscale;
        // With no columns the table spans the printable area, so rules and full-width texts still
        // have a width.
        tableLeft = colX.empty() ? left : colX.front();
        tableRight = colX.empty() ? right : colX.back() + colW.back();
        std::size_t n = r.columns.size();
        // Sums are sized to the columns here; page, group and grand totals index them by column.
        pageSum.assign(n, 0);
        grandSum.assign(n, 0);
        groupSum.assign(r.groups.size(), std::vector<double>(n, 0));
        groupKey.assign(r.groups.size(), Value());
    }

    // --- pages ---------------------------------------------------------------

    void startPage() {
        // pageNumber_ starts a layout at firstPage_ - 1, so the first page gets firstPage_.
        ++r.pageNumber_;
        // A page holds about what the one before held: room for it at once.
        const std::size_t room = doc.pages.empty() ? 0 : doc.pages.back().items.size();
        doc.pages.push_back(ReportPage{r.pageNumber_, {}});
        doc.pages.back().items.reserve(room);
        pageOpen = true;
        pageHasBody = false;
        lineNo = 0;
        std::fill(pageSum.begin(), pageSum.end(), 0.0);
        // The hook runs after the page exists and its sums are cleared, but before the header
        // texts are evaluated, so those texts see whatever the hook sets.
        if (r.onPageStart) r.onPageStart();
        // Headings go into the spreadsheet only from the document's first page, so repeated page
        // headings appear there once.
        bool first = doc.pages.size() == 1;

        y = r.pageSetup.marginTop;
        for (const ReportLine& l : r.header) {
            std::string s = l.text ? text(l.text()) : std::string();
            double h = lineH(l.font);
            putParts(y, h, s, l.font, l.align);
            y += h;
            if (first && !trim(s).empty()) {
                SheetRow row{SheetRowKind::Header, {}};
                std::vector<std::string> parts = splitParts(s);
                int last = std::max(0, static_cast<int>(r.columns.size()) - 1);
                // Header parts go to the first, middle and last column: with 5 columns, last is 4
                // and the parts land at 0, 2 and 4.
                int at[3] = {0, last / 2, last};
                for (std::size_t i = 0; i < parts.size() && i < 3; ++i)
                    if (!trim(parts[i]).empty()) row.cells.push_back({at[i], Value::text(trim(parts[i])), {}});
                doc.sheet.push_back(std::move(row));
            }
        }
        for (const ReportLine& l : r.titles) {
            std::string s = l.text ? text(l.text()) : std::string();
            double h = lineH(l.font);
            putParts(y, h, s, l.font, l.align);
            y += h;
            if (first) {
                // Unlike a blank header line, a blank title still leaves a Blank row in the sheet.
                SheetRow row{trim(s).empty() ? SheetRowKind::Blank : SheetRowKind::Title, {}};
                if (!trim(s).empty()) row.cells.push_back({0, Value::text(trim(s)), {}});
                doc.sheet.push_back(std::move(row));
            }
        }
        // Half a line of font 1 separates headings from the table, with a matching blank sheet
        // row.
        if (!r.header.empty() || !r.titles.empty()) {
            y += lineH(1) * 0.5;
            if (first) doc.sheet.push_back(SheetRow{SheetRowKind::Blank, {}});
        }
        gridTop = y;
        std::size_t titleLines = 0;
        // The title rows are as many as the most titles of any column.
        for (const ReportColumn& c : r.columns) titleLines = std::max(titleLines, c.titles.size());
        if (titleLines > 0) {
            putRule(tableLeft, y, tableRight, y);
            y += 1.5;
            for (std::size_t k = 0; k < titleLines; ++k) {
                double h = 0;
                // Every column's titleFont counts toward a title row's height, even for columns
                // with no title on that row.
                for (const ReportColumn& c : r.columns) h = std::max(h, lineH(c.titleFont));
                SheetRow row{SheetRowKind::ColumnTitle, {}};
                for (std::size_t i = 0; i < r.columns.size(); ++i) {
                    const ReportColumn& c = r.columns[i];
                    if (k >= c.titles.size() || !c.titles[k]) continue;
                    std::string s = trim(text(c.titles[k]()));
                    putText(colX[i], y, colW[i], h, s, c.titleFont, titleAlign(c));
                    if (!s.empty()) row.cells.push_back({static_cast<int>(i), Value::text(s), {}});
                }
                if (first) doc.sheet.push_back(std::move(row));
                y += h;
            }
            y += 1.5;
            putRule(tableLeft, y, tableRight, y);
            y += 2;
        }

        double footerH = 0;
        for (const ReportLine& l : r.footer) footerH += lineH(l.font);
        footerTop = pageH - r.pageSetup.marginBottom - footerH;
        // The body stops 4 units above a footer, and a further line of font 1 plus 5 units above
        // it when page totals are on.
        bodyBottom = footerTop - (footerH > 0 ? 4 : 0);
        if (pageTotalsOn()) bodyBottom -= lineH(1) + 5;
    }

    ReportAlign titleAlign(const ReportColumn& c) const {
        if (c.align) return *c.align;
        // A picture holding a '9' or a totalled column counts as numeric, but the two date
        // pictures stay left: "999.999,99" aligns right and "99/99/9999" left.
        bool numeric = c.total || c.picture.find('9') != std::string::npos;
        bool date = c.picture == "99-99-9999" || c.picture == "99/99/9999";
        return numeric && !date ? ReportAlign::Right : ReportAlign::Left;
    }

    void endPage() {
        if (!pageOpen) return;
        if (pageTotalsOn()) {
            // Page totals sit at a fixed place in the band startPage reserved below bodyBottom,
            // not right after the last row.
            double ty = bodyBottom + 3;
            putRule(tableLeft, ty, tableRight, ty);
            putSummary(ty + 1.5, r.pageTotalText, 1, pageSum, true, 0, false);
        }
        if (r.verticalLines && !colX.empty()) {
            // Vertical rules run from gridTop to the current y, at both table edges and halfway
            // into each gap between columns.
            double bottom = std::max(y, gridTop);
            putRule(tableLeft, gridTop, tableLeft, bottom);
            for (std::size_t i = 1; i < colX.size(); ++i) {
                double x = colX[i] - gap / 2;
                putRule(x, gridTop, x, bottom);
            }
            putRule(tableRight, gridTop, tableRight, bottom);
        }
        // The footer is drawn from footerTop, the place startPage computed for this page.
        double fy = footerTop;
        for (const ReportLine& l : r.footer) {
            std::string s = l.text ? text(l.text()) : std::string();
            double h = lineH(l.font);
            putParts(fy, h, s, l.font, l.align);
            fy += h;
        }
        pageOpen = false;
    }

    void ensurePage() {
        if (!pageOpen) startPage();
    }

    void ensureSpace(double h) {
        if (!pageOpen) {
            startPage();
        } else if (y + h > bodyBottom + kEps && pageHasBody) {
            endPage();
            startPage();
        }
    }

    bool fillLine(double h) {
        // lineNo counts every line, shaded or not, so odd and even lines alternate from the page's
        // first line.
        ++lineNo;
        std::int32_t c = r.nClrLinEd;
        // White, positive or negative, means no shading; a negative colour shades every line with
        // its opposite; a positive one shades only the odd lines.
        if (c == kClrWhite || c == -kClrWhite) return false;
        if (c < 0) {
            putFill(tableLeft, y, tableRight - tableLeft, h, -c);
            return true;
        }
        if (lineNo % 2 == 1) {
            putFill(tableLeft, y, tableRight - tableLeft, h, c);
            return true;
        }
        return false;
    }

    // --- lines ---------------------------------------------------------------

    // A row's values and fonts, their room kept from row to row.
    std::vector<std::vector<Value>> rowVals;
    std::vector<int> rowFonts;

    void printRow() {
        std::size_t n = r.columns.size();
        // A row is as tall as the column with the most data lines.
        std::size_t lines = 1;
        for (const ReportColumn& c : r.columns) lines = std::max(lines, c.data.size());
        std::vector<std::vector<Value>>& vals = rowVals;
        vals.resize(n);
        for (std::vector<Value>& v : vals) v.clear();
        std::vector<int>& fontOf = rowFonts;
        fontOf.assign(n, 1);
        double lh = lineH(1);
        for (std::size_t i = 0; i < n; ++i) {
            const ReportColumn& c = r.columns[i];
            // Values are read before ensureSpace can start a page, so onPageStart runs after this
            // row's values are taken.
            for (const ReportValue& d : c.data) vals[i].push_back(d ? d().deref() : Value());
            fontOf[i] = c.rowFont ? c.rowFont() : c.dataFont;
            lh = std::max(lh, lineH(fontOf[i]));
        }
        // Every sub-line uses the tallest font's height: with lh 11.7 and 2 lines the row is 23.4
        // high.
        double h = lh * static_cast<double>(lines);
        ensureSpace(h);
        fillLine(h);
        for (std::size_t i = 0; i < n; ++i) {
            const ReportColumn& c = r.columns[i];
            for (std::size_t k = 0; k < vals[i].size(); ++k) {
                const Value& v = vals[i][k];
                ReportAlign a = c.align ? *c.align : alignFor(v);
                putText(colX[i], y + lh * k, colW[i], lh, cell(v, c.picture, a), fontOf[i], a);
                // Only numbers in totalled columns add up, into the page, grand and every open
                // group's sums.
                if (c.total && v.isNumber()) {
                    pageSum[i] += v.asNumber();
                    grandSum[i] += v.asNumber();
                    for (std::size_t g = 0; g < openGroups; ++g) groupSum[g][i] += v.asNumber();
                }
            }
        }
        y += h;
        pageHasBody = true;
        // Each sub-line becomes its own sheet row, so a two-line column spreads over two
        // spreadsheet rows.
        for (std::size_t k = 0; k < lines; ++k) {
            SheetRow row{SheetRowKind::Data, {}};
            std::size_t cells = 0;
            for (std::size_t i = 0; i < n; ++i) cells += k < vals[i].size() ? 1 : 0;
            row.cells.reserve(cells);
            for (std::size_t i = 0; i < n; ++i) {
                if (k >= vals[i].size()) continue;
                const Value& v = vals[i][k];
                // Nil values and empty dates leave an empty cell.
                if (v.isNil() || (v.isDate() && v.isEmptyDate())) continue;
                // Text with a picture, and empty text, go to the sheet as the formatted text; an
                // empty result leaves no cell.
                if (v.isText() && (v.asText().empty() || !r.columns[i].picture.empty())) {
                    std::string s = cell(v, r.columns[i].picture, ReportAlign::Left);
                    if (!s.empty()) row.cells.push_back({static_cast<int>(i), Value::text(s), {}});
                    continue;
                }
                if (v.isLogical()) {
                    row.cells.push_back({static_cast<int>(i), Value::text(trim(r.format(v, r.columns[i].picture))), {}});
                    continue;
                }
                // Other values go to the sheet raw, with the picture for the spreadsheet to
                // format.
                row.cells.push_back({static_cast<int>(i), v, r.columns[i].picture});
            }
            doc.sheet.push_back(std::move(row));
        }
    }

    std::string cell(const Value& v, const std::string& picture, ReportAlign a) const {
        std::string s = rtrim(r.format(v, picture));
        // For right and centred text the leading padding a picture adds is also removed, so it
        // does not shift the text off its edge.
        if (a != ReportAlign::Left) s = trim(std::move(s));
        return s;
    }

    // A label and column totals (group footers, page and grand totals).
    void putSummary(double top, const std::string& label, int labelFont, const std::vector<double>& sums,
                    bool showTotals, int totalsFont, bool rules) {
        double h = summaryHeight(labelFont, totalsFont);
        double labelRight = tableRight;
        if (showTotals)
            for (std::size_t i = 0; i < r.columns.size(); ++i)
                if (r.columns[i].total) {
                    // The label runs up to the gap before the first totalled column; when column 0
                    // is totalled, the label shares column 0's space with its total.
                    labelRight = i == 0 ? colX[0] + colW[0] : colX[i] - gap;
                    break;
                }
        putText(tableLeft, top, labelRight - tableLeft, h, label, labelFont, ReportAlign::Left);
        if (!showTotals) return;
        for (std::size_t i = 0; i < r.columns.size(); ++i) {
            const ReportColumn& c = r.columns[i];
            if (!c.total) continue;
            if (rules) putRule(colX[i], top, colX[i] + colW[i], top);
            // A totals font above 1 overrides each column's own totalFont.
            int f = totalsFont > 1 ? totalsFont : c.totalFont;
            ReportAlign a = c.align ? *c.align : ReportAlign::Right;
            putText(colX[i], top, colW[i], h, cell(Value::number(sums[i]), c.picture, a), f, a);
        }
    }

    double summaryHeight(int labelFont, int totalsFont) const {
        double h = lineH(labelFont);
        for (const ReportColumn& c : r.columns)
            if (c.total) h = std::max(h, lineH(totalsFont > 1 ? totalsFont : c.totalFont));
        return h;
    }

    void summaryLine(SheetRowKind kind, const std::string& label, int labelFont, const std::vector<double>& sums,
                     bool showTotals, int totalsFont) {
        // Two units more than the text: room for the short rules drawn one unit above the totals.
        double h = summaryHeight(labelFont, totalsFont) + 2;
        ensureSpace(h);
        putSummary(y + 1, label, labelFont, sums, showTotals, totalsFont, true);
        y += h;
        pageHasBody = true;
        SheetRow row{kind, {}};
        // When column 0 holds a total, the label is left out of the sheet so the number keeps that
        // cell.
        bool firstTotalled = !r.columns.empty() && r.columns[0].total && showTotals;
        if (!label.empty() && !firstTotalled) row.cells.push_back({0, Value::text(trim(label)), {}});
        if (showTotals)
            for (std::size_t i = 0; i < r.columns.size(); ++i)
                if (r.columns[i].total)
                    row.cells.push_back({static_cast<int>(i), Value::number(sums[i]), r.columns[i].picture});
        doc.sheet.push_back(std::move(row));
    }

    void openGroup(std::size_t level) {
        ReportGroup& g = r.groups[level];
        // An eject only ends a page that has body; the next output opens the new page through
        // ensureSpace.
        if (g.eject && pageOpen && pageHasBody) endPage();
        std::fill(groupSum[level].begin(), groupSum[level].end(), 0.0);
        if (g.header) {
            std::string s = text(g.header(groupKey[level]));
            double h = lineH(g.headerFont);
            std::size_t lines = 1;
            for (const ReportColumn& c : r.columns) lines = std::max(lines, c.data.size());
            // The header is kept together with room for one row of font-1 lines, so it does not
            // sit alone at a page's bottom.
            ensureSpace(h + lineH(1) * static_cast<double>(lines));
            putText(tableLeft, y, tableRight - tableLeft, h, s, g.headerFont, ReportAlign::Left);
            y += h;
            pageHasBody = true;
            SheetRow row{SheetRowKind::GroupHeader, {}};
            if (!trim(s).empty()) row.cells.push_back({0, Value::text(trim(s)), {}});
            doc.sheet.push_back(std::move(row));
        }
        if (g.onStart) g.onStart();
    }

    void closeGroup(std::size_t level) {
        ReportGroup& g = r.groups[level];
        // Without a footer callback, the label is "Total...".
        std::string label = g.footer ? text(g.footer(groupKey[level])) : std::string("Total...");
        summaryLine(SheetRowKind::GroupFooter, label, g.footerFont, groupSum[level], g.showTotals,
                    g.footerFont > 1 ? g.footerFont : 0);
        if (g.blankAfter) {
            // The blank line on the page is added only when it fits and never forces a break; the
            // sheet always gets its Blank row.
            if (pageOpen && y + lineH(1) <= bodyBottom + kEps) y += lineH(1);
            doc.sheet.push_back(SheetRow{SheetRowKind::Blank, {}});
        }
        if (g.onEnd) g.onEnd();
    }

    void commitLine() {
        if (!lineOpen) return;
        // Cleared before placing, so a hook reached through ensureSpace that calls commitLine
        // again returns at once instead of placing the same line twice.
        lineOpen = false;
        double h = lineH(lineFont);
        ensureSpace(h);
        fillLine(h);
        for (const Cell& c : lineCells) {
            // Cells for columns outside 1 to the count are dropped.
            if (c.column < 1 || c.column > static_cast<int>(colX.size())) continue;
            std::size_t i = static_cast<std::size_t>(c.column - 1);
            putText(colX[i], y, colW[i], h, c.text, lineFont, c.align);
        }
        lineCells.clear();
        y += h;
        pageHasBody = true;
    }

    void exportRows(bool final) {
        for (;;) {
            std::size_t nl = exportPending.find('\n');
            // Only complete lines are taken, except on the final call, which also takes a trailing
            // line with no newline.
            if (nl == std::string::npos && !(final && !exportPending.empty())) break;
            std::string line = exportPending.substr(0, nl);
            exportPending.erase(0, nl == std::string::npos ? std::string::npos : nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            SheetRow row{SheetRowKind::Text, {}};
            std::size_t start = 0;
            // Tab-separated pieces go to columns from 0, and empty pieces leave gaps: "a\t\tc"
            // gives "a" in column 0 and "c" in column 2.
            for (int col = 0;; ++col) {
                std::size_t tab = line.find('\t', start);
                std::string piece = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
                if (!piece.empty()) row.cells.push_back({col, Value::text(piece), {}});
                if (tab == std::string::npos) break;
                start = tab + 1;
            }
            // A line with no text at all becomes a Blank row.
            if (row.cells.empty()) row.kind = SheetRowKind::Blank;
            doc.sheet.push_back(std::move(row));
        }
    }
};

// ---------------------------------------------------------------------------
// XReport

XReport::XReport() : fonts{ReportFont{}} {}
// Defined here, where Run is complete, so that the unique_ptr to it can be destroyed.
XReport::~XReport() = default;

void XReport::addTitle(std::string text, int font, ReportAlign align) {
    // A fixed text is wrapped in a callback that returns it, the same form the callback overload
    // takes.
    titles.push_back({[t = std::move(text)] { return Value::text(t); }, font, align});
}
void XReport::addTitle(ReportValue text, int font, ReportAlign align) {
    titles.push_back({std::move(text), font, align});
}
void XReport::addHeader(std::string text, int font) {
    header.push_back({[t = std::move(text)] { return Value::text(t); }, font, ReportAlign::Left});
}
void XReport::addHeader(ReportValue text, int font) { header.push_back({std::move(text), font, ReportAlign::Left}); }
void XReport::addFooter(std::string text, int font, ReportAlign align) {
    footer.push_back({[t = std::move(text)] { return Value::text(t); }, font, align});
}

ReportColumn& XReport::addColumn(std::vector<std::string> titleLines, std::vector<ReportValue> dataLines,
                                 std::string picture, int width, bool total) {
    ReportColumn c;
    for (std::string& t : titleLines) c.titles.push_back([t = std::move(t)] { return Value::text(t); });
    c.data = std::move(dataLines);
    c.picture = std::move(picture);
    c.width = width;
    c.total = total;
    columns.push_back(std::move(c));
    return columns.back();
}

ReportColumn& XReport::addColumn(std::vector<std::string> titleLines, ReportValue data, std::string picture,
                                 int width, bool total) {
    std::vector<ReportValue> lines;
    lines.push_back(std::move(data));
    return addColumn(std::move(titleLines), std::move(lines), std::move(picture), width, total);
}

ReportGroup& XReport::addGroup(ReportValue key, std::function<Value(const Value&)> footerText, bool eject) {
    ReportGroup g;
    g.key = std::move(key);
    g.footer = std::move(footerText);
    g.eject = eject;
    groups.push_back(std::move(g));
    return groups.back();
}

void XReport::setRows(std::function<void()> first, std::function<void()> next, std::function<bool()> atEnd) {
    first_ = std::move(first);
    next_ = std::move(next);
    atEnd_ = std::move(atEnd);
    // Marks the rows as driven by callbacks rather than by a count.
    counted_ = false;
}

void XReport::setRows(std::size_t count) {
    rowCount_ = count;
    counted_ = true;
    // The count form walks row_ from 0 to count-1 through the same three callbacks.
    first_ = [this] { row_ = 0; };
    next_ = [this] { ++row_; };
    atEnd_ = [this] { return row_ >= rowCount_; };
}

void XReport::ensureCreated() {
    // Create() runs once for the object, on the first layout.
    if (created_) return;
    created_ = true;
    Create();
}

void XReport::reset() {
    laidOut_ = false;
    doc_ = ReportDocument{};
    // With pageNumber_ one below firstPage_, the next layout numbers its first page firstPage_
    // again.
    pageNumber_ = firstPage_ - 1;
}

const ReportDocument& XReport::layout(const ReportMetrics& metrics) {
    // A finished layout is reused until reset() clears it.
    if (laidOut_) return doc_;
    ensureCreated();
    doc_ = ReportDocument{};
    // Numbering continues from the page number the object holds: with pageNumber_ at 4, the first
    // page is 5.
    firstPage_ = pageNumber_ + 1;
    // run_ exists only during the layout, so the hook calls below do nothing, or answer 0, outside
    // it.
    run_ = std::make_unique<Run>(*this, metrics, doc_);
    try {
        run_->geometry();
        runRows();
    } catch (...) {
        // A failing callback leaves no half report: the next layout starts afresh.
        run_.reset();
        // reset() puts pageNumber_ back to where this layout began.
        reset();
        throw;
    }
    run_.reset();
    laidOut_ = true;
    return doc_;
}

void XReport::runRows() {
    Run& run = *run_;
    if (onStart) onStart();
    if (first_) first_();
    // Without an atEnd_ callback no row is read, and the report holds only its headings and any
    // grand-total line.
    while (atEnd_ && !atEnd_()) {
        // A filtered-out row skips everything, onNextRow included.
        if (rowFilter && !rowFilter()) {
            next_();
            continue;
        }
        std::vector<Value> keys(groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i)
            keys[i] = groups[i].key ? groups[i].key().deref() : Value();
        std::size_t level = run.openGroups;
        // The first open level whose key changed closes along with every level inside it. Example:
        // with region and city groups, a row that changes only the city gives level 1; on the
        // first row nothing is open, so every group opens.
        for (std::size_t i = 0; i < run.openGroups; ++i)
            if (keys[i] != run.groupKey[i]) {
                level = i;
                break;
            }
        // A line left open by the previous row's afterRow or onNextRow is placed before any group
        // footer.
        run.commitLine();
        while (run.openGroups > level) run.closeGroup(--run.openGroups);
        for (std::size_t i = level; i < groups.size(); ++i) {
            run.groupKey[i] = keys[i];
            run.openGroup(i);
            run.openGroups = i + 1;
        }
        if (beforeRow) beforeRow();
        run.commitLine();
        run.printRow();
        if (afterRow) afterRow();
        run.commitLine();
        next_();
        // onNextRow runs only when another row follows.
        if (!atEnd_() && onNextRow) onNextRow();
    }
    run.commitLine();
    while (run.openGroups > 0) run.closeGroup(--run.openGroups);
    run.commitLine();
    // Even a report with no rows gets a page before its grand total.
    run.ensurePage();
    if (grandTotals && run.totalsWanted()) {
        // Half a line of font 1 separates the grand total from the body.
        run.ensureSpace(run.lineH(1) * 0.5);
        run.y += run.lineH(1) * 0.5;
        run.summaryLine(SheetRowKind::GrandTotal, grandTotalText, 1, run.grandSum, true, 0);
    }
    if (onEnd) onEnd();
    run.commitLine();
    if (doc_.pages.empty()) run.ensurePage();
    run.endPage();
    // Any export text with no final newline becomes a last sheet row.
    run.exportRows(true);
}

// --- calls from the hooks ------------------------------------------------------

void XReport::startLine(int font) {
    if (!run_) return;
    // A line already open is placed first; the new one then collects say() cells.
    run_->commitLine();
    run_->lineOpen = true;
    run_->lineFont = font;
}

void XReport::say(int column, const Value& value, std::string_view picture, std::optional<ReportAlign> align) {
    if (!run_) return;
    // say() with no open line opens one in the default font.
    if (!run_->lineOpen) startLine();
    const Value& v = value.deref();
    ReportAlign a = align ? *align : alignFor(v);
    // The text is formatted now, at the time of the call, not when the line is placed.
    run_->lineCells.push_back({column, run_->cell(v, std::string(picture), a), a});
}

void XReport::endLine() {
    if (run_) run_->commitLine();
}

void XReport::newLine() {
    if (!run_) return;
    run_->commitLine();
    double h = run_->lineH(1);
    run_->ensureSpace(h);
    // A blank line that does not fit after a break check leaves y unchanged rather than running
    // past the body.
    if (run_->y + h <= run_->bodyBottom + kEps) run_->y += h;
}

void XReport::sayAcross(std::string text, int font, double heightLines, ReportAlign align) {
    if (!run_) return;
    Run& run = *run_;
    run.commitLine();
    // heightLines multiplies the font's line height, so 2.0 gives a double-height band.
    double h = run.lineH(font) * heightLines;
    run.ensureSpace(h);
    run.putText(run.tableLeft, run.y, run.tableRight - run.tableLeft, h, std::move(text), font, align);
    run.y += h;
    run.pageHasBody = true;
}

void XReport::rule() {
    if (!run_) return;
    Run& run = *run_;
    run.commitLine();
    // The rule takes 3 units with the line in the middle; it does not mark the page as having
    // body.
    run.ensureSpace(3);
    run.putRule(run.tableLeft, run.y + 1, run.tableRight, run.y + 1);
    run.y += 3;
}

void XReport::newPage() {
    if (!run_) return;
    run_->commitLine();
    // The page only ends here; the next output opens the new one, and a page without body is left
    // open.
    if (run_->pageOpen && run_->pageHasBody) run_->endPage();
}

double XReport::linesLeft() {
    if (!run_) return 0;
    run_->commitLine();
    run_->ensurePage();
    // Counted in font-1 lines and possibly fractional; a page is opened first if none is.
    return std::max(0.0, (run_->bodyBottom - run_->y) / run_->lineH(1));
}

int XReport::lineOnPage() const { return run_ && run_->pageOpen ? run_->lineNo : 0; }

void XReport::appendExport(std::string_view text) {
    if (!run_) return;
    run_->exportPending.append(text);
    run_->exportRows(false);
}

// Column and line are 1-based; the data callback is evaluated at the time of the call.
Value XReport::columnValue(int column, int line) const {
    if (column < 1 || column > static_cast<int>(columns.size())) return Value();
    const ReportColumn& c = columns[column - 1];
    if (line < 1 || line > static_cast<int>(c.data.size()) || !c.data[line - 1]) return Value();
    return c.data[line - 1]().deref();
}

double XReport::groupTotal(int group, int column) const {
    // Groups and columns are 1-based; outside a layout or the ranges the answer is 0.
    if (!run_ || group < 1 || group > static_cast<int>(run_->groupSum.size())) return 0;
    const std::vector<double>& s = run_->groupSum[group - 1];
    return column >= 1 && column <= static_cast<int>(s.size()) ? s[column - 1] : 0;
}

double XReport::pageTotal(int column) const {
    if (!run_ || column < 1 || column > static_cast<int>(run_->pageSum.size())) return 0;
    return run_->pageSum[column - 1];
}

double XReport::grandTotal(int column) const {
    if (!run_ || column < 1 || column > static_cast<int>(run_->grandSum.size())) return 0;
    return run_->grandSum[column - 1];
}

std::string XReport::format(const Value& value, std::string_view picture) const {
    // A formatter set on the report replaces reportTransform for every cell, title and total.
    return formatter ? formatter(value, picture) : reportTransform(value, picture);
}

int nextFirstPage(int lastPage, bool duplex) noexcept {
    int n = lastPage + 1;
    // In duplex the next report starts on an odd page: after page 3 it starts at 5, after page 4
    // at 5.
    if (duplex && n % 2 == 0) ++n;
    return n;
}

}  // namespace tallyra
