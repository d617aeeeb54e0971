/*
 * Installs only the report file outputs. Shading is read from the user settings on each call, and
 * the PDF and spreadsheet writers are set. The members left empty are added over this by
 * installScriptWindows.
 */
#include "scripting/scrreport.h"
#include "scripting/scriptreports.h"

#include "framework/reportprint.h"
#include "framework/reportxlsx.h"
#include "shell/settings.h"

namespace tallyra::scripting {

void installScriptReportFiles() {
    ScriptReportOutput o;
    o.pijama = [] { return UserSettings().pijama(); };
    o.pdf = [](TReport& r, const std::string& path) { return reportToPdf(r, path); };
    // The spreadsheet is laid out with qtReportMetrics before it is written to the path.
    o.xlsx = [](TReport& r, const std::string& path) { return writeReportXlsx(r.ToExcel(qtReportMetrics()), path); };
    setScriptReportOutput(std::move(o));
}

}  // namespace tallyra::scripting
