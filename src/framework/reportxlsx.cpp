// Spreadsheet export of reports through libxlsxwriter (see reportxlsx.h).
#include "framework/reportxlsx.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <map>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/reportprint.h"

namespace tallyra {

namespace {

// A picture starting with "@" carries function letters up to its first space, then the mask. The
// letters go upper-cased into *functions. Example: "@ez 99,999.99" gives functions "EZ" and mask
// "99,999.99". "@Z" with no space gives functions "Z" and an empty mask. A picture without "@" is
// all mask and leaves *functions untouched.
std::string pictureMask(const std::string& picture, std::string* functions) {
    if (!picture.empty() && picture[0] == '@') {
        std::size_t sp = picture.find(' ');
        if (functions) *functions = upperAscii(picture.substr(1, sp == std::string::npos ? std::string::npos : sp - 1));
        return sp == std::string::npos ? std::string() : picture.substr(sp + 1);
    }
    return picture;
}

// "1234,56", "-7": a number as export texts write it (decimal comma, no
// thousands separator); anything else stays text.
bool parseCommaNumber(const std::string& s, double* out, int* decimals) {
    // The copy in t swaps the comma for a point so std::stod can read it, and dec counts the
    // digits after the comma. A minus sign past the start, a second comma, a point or any other
    // character makes the text stay text. Example: "1234,56" becomes 1234.56 with 2 decimals.
    if (s.empty() || s.size() > 40) return false;
    std::string t;
    int dec = -1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '-' && i == 0) t += c;
        else if (c >= '0' && c <= '9') {
            t += c;
            if (dec >= 0) ++dec;
        } else if (c == ',' && dec < 0) {
            t += '.';
            dec = 0;
        } else {
            return false;
        }
    }
    // This rejects "-" alone and a trailing comma such as "12,", which leave no number to read.
    if (t.empty() || t == "-" || t.back() == '.') return false;
    *out = std::stod(t);
    *decimals = dec < 0 ? 0 : dec;
    return true;
}

// Owns one workbook with a single worksheet, and caches one format per (number format, bold) pair
// so each combination is added to the workbook once. The destructor closes the workbook unless
// close() already has, so early returns still close it.
class Writer {
public:
    explicit Writer(const std::string& utf8Path) : wb_(workbook_new(utf8Path.c_str())) {
        if (wb_) ws_ = workbook_add_worksheet(wb_, nullptr);
    }
    ~Writer() {
        if (wb_) workbook_close(wb_);
    }
    bool ok() const { return wb_ && ws_; }
    lxw_worksheet* sheet() { return ws_; }

    lxw_format* format(const std::string& numFormat, bool bold) {
        auto key = std::make_pair(numFormat, bold);
        auto it = formats_.find(key);
        if (it != formats_.end()) return it->second;
        lxw_format* f = nullptr;
        // A plain, non-bold cell gets no format: nullptr is cached and passed on, which
        // libxlsxwriter treats as its default format.
        if (!numFormat.empty() || bold) {
            f = workbook_add_format(wb_);
            if (!numFormat.empty()) format_set_num_format(f, numFormat.c_str());
            if (bold) format_set_bold(f);
        }
        formats_[key] = f;
        return f;
    }
    bool close() {
        lxw_error e = workbook_close(wb_);
        // Clearing wb_ keeps the destructor from closing the workbook a second time.
        wb_ = nullptr;
        return e == LXW_NO_ERROR;
    }

private:
    lxw_workbook* wb_;
    lxw_worksheet* ws_ = nullptr;
    std::map<std::pair<std::string, bool>, lxw_format*> formats_;
};

}  // namespace

// When the mask has no 9 or # digit, the format follows the value instead. Integers and zero
// decimals give "0", negative (unknown) decimals give "0.00", and 3 decimals give "0.000".
// Otherwise decimals are counted from the 9s and #s after the first point, and a comma before the
// point turns on grouping. Example: "@EZ 99,999.99" gives "#,##0.00", and Z adds "-#,##0.00;;@"
// sections so a zero shows as an empty cell.
std::string excelNumberFormat(const std::string& picture, const Value& value) {
    std::string functions;
    std::string mask = pictureMask(picture, &functions);
    std::string base;
    if (mask.find_first_of("9#") == std::string::npos) {
        int dec = value.decimals();
        if (value.isInteger() || dec == 0) return "0";
        if (dec < 0) return "0.00";
        return "0." + std::string(static_cast<std::size_t>(dec), '0');
    }
    std::size_t point = mask.find('.');
    int decimals = 0;
    if (point != std::string::npos)
        for (std::size_t i = point + 1; i < mask.size(); ++i) decimals += mask[i] == '9' || mask[i] == '#';
    // With no point, substr(0, npos) searches the whole mask for the comma.
    bool thousands = mask.substr(0, point).find(',') != std::string::npos;
    base = thousands ? "#,##0" : "0";
    if (decimals > 0) base += "." + std::string(static_cast<std::size_t>(decimals), '0');
    if (functions.find('Z') != std::string::npos) return base + ";-" + base + ";;@";
    return base;
}

// Each layout column is widened by 2. Each sheet row becomes the next worksheet row in order, with
// the listed row kinds in bold. A value that is neither number, date, timestamp nor text writes no
// cell.
bool writeReportXlsx(const ReportDocument& doc, const std::string& path) {
    Writer w(ansiToPath(path).string());
    if (!w.ok()) return false;
    lxw_worksheet* ws = w.sheet();
    for (std::size_t i = 0; i < doc.columnWidths.size(); ++i)
        worksheet_set_column(ws, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), doc.columnWidths[i] + 2.0,
                             nullptr);
    lxw_row_t row = 0;
    for (const SheetRow& r : doc.sheet) {
        bool bold = r.kind == SheetRowKind::Title || r.kind == SheetRowKind::ColumnTitle ||
                    r.kind == SheetRowKind::GroupHeader || r.kind == SheetRowKind::GroupFooter ||
                    r.kind == SheetRowKind::GrandTotal || r.kind == SheetRowKind::Header;
        for (const SheetCell& c : r.cells) {
            lxw_col_t col = static_cast<lxw_col_t>(c.column);
            const Value& v = c.value;
            if (v.isNumber()) {
                worksheet_write_number(ws, row, col, v.asNumber(), w.format(excelNumberFormat(c.picture, v), bold));
            } else if (v.isDate() || v.isTimestamp()) {
                // An empty date writes nothing, leaving the cell blank.
                if (v.asDay() != kEmptyDay)
                    worksheet_write_number(ws, row, col, v.asDay(), w.format("dd-mm-yyyy", bold));
            } else if (v.isText()) {
                const std::string& t = v.asText();
                double n = 0;
                int dec = 0;
                // Only Text rows get these two rules. A leading apostrophe is dropped and the rest
                // is written as a string, so "'0012" stays text. A comma number becomes numeric:
                // "1234,56" is written as 1234.56 with "#,##0.00", and "-7" with "0".
                if (r.kind == SheetRowKind::Text && !t.empty() && t[0] == '\'') {
                    worksheet_write_string(ws, row, col, toUtf8(t.substr(1)).c_str(), w.format("", bold));
                } else if (r.kind == SheetRowKind::Text && parseCommaNumber(t, &n, &dec)) {
                    std::string fmt = dec > 0 ? "#,##0." + std::string(static_cast<std::size_t>(dec), '0') : "0";
                    worksheet_write_number(ws, row, col, n, w.format(fmt, bold));
                } else {
                    worksheet_write_string(ws, row, col, toUtf8(t).c_str(), w.format("", bold));
                }
            }
        }
        ++row;
    }
    // libxlsxwriter writes the file when the workbook closes, so the close's result is the answer.
    return w.close();
}

bool openWithDesktop(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(ansiToPath(path).string())));
}

// QTemporaryFile only reserves a unique name. setAutoRemove(false) keeps the file after this
// function so the opened program can still read it. The file is closed before libxlsxwriter writes
// to that path. A failure to open the result only warns, and the path is still returned.
std::string excelReport(TReport& report, const FileOpener& open) {
    const char* title = "Exportar a Excel";
    const ReportDocument& doc = report.ToExcel(qtReportMetrics());
    QTemporaryFile file(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                            .filePath("Tallyra_XXXXXX.xlsx"));
    file.setAutoRemove(false);
    if (!file.open()) {
        interaction().stop(ansi(u8"No se pudo crear el fichero de la hoja de cálculo."), title);
        return {};
    }
    std::string path = pathToAnsi(std::filesystem::path(file.fileName().toStdString()));
    file.close();
    if (!writeReportXlsx(doc, path)) {
        interaction().stop(ansi(u8"No se pudo grabar la hoja de cálculo ") + path, title);
        return {};
    }
    if (open && !open(path))
        interaction().warning(ansi(u8"No se pudo abrir la hoja de cálculo ") + path +
                                  ansi(u8" con el programa predeterminado."),
                              title);
    return path;
}

}  // namespace tallyra
