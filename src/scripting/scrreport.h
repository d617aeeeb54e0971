// The report classes of user processes: TReport, the program's report (the
// company header and footer, the user's alternate-line shading, the entry
// colours, the spreadsheet export) with the report engine every book and
// list of the program uses, and TFont; plus the report commands (REPORT,
// COLUMN, GROUP, END REPORT, ACTIVATE REPORT, DEFINE FONT) as preprocessor
// rules. The classes are flagged as printing, which no restricted profile
// allows.
//
// Where the report goes (the preview, the printer, a PDF or a spreadsheet
// file) is the UI library's: it installs the outputs with
// setScriptReportOutput. Without windows only the file outputs exist.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/treport.h"
#include "xbase/engine.h"

namespace tallyra::scripting {

struct ScriptReportOutput {
    // The user's alternate-line shading setting.
    std::function<bool()> pijama;
    // The modal preview, whose button prints; true when it was shown. Null: no windows.
    std::function<bool(TReport&)> preview;
    // The program's printer (a PDF the user names when there is none);
    // false when cancelled or failed, after telling the user.
    std::function<bool(TReport&)> print;
    // The program's spreadsheet export: a new file opened with the desktop's
    // program; the file, or "" after telling the user what failed.
    std::function<std::string(TReport&)> excel;
    // Writes a PDF or .xlsx file (path in Windows-1252); false when it could not.
    std::function<bool(TReport&, const std::string& path)> pdf;
    std::function<bool(TReport&, const std::string& path)> xlsx;
};

// Installs the outputs; answers the previous ones.
ScriptReportOutput setScriptReportOutput(ScriptReportOutput output);

// TREPORT, TFONT, RPTCOLUMN, RPTGROUP and RPTEND, flagged as printing.
void registerReportFunctions(xbase::Engine& e);

// The report commands, as rules for an engine object's preprocessor.
const std::vector<std::string>& reportCommandRules();

}  // namespace tallyra::scripting
