// The spreadsheet export of a report: the rows the layout collected for it
// (header, titles, column titles, data, group footers and grand totals, and
// any text appended for the export) written as an .xlsx file, with numbers
// and dates as typed cells in the columns' formats. Lines meant only for
// print never reach it.
#pragma once

#include <functional>
#include <string>

#include "framework/treport.h"

namespace tallyra {

// The spreadsheet number format of a picture ("@E 99,999.99" -> "#,##0.00").
std::string excelNumberFormat(const std::string& picture, const Value& value);

// Writes the document's sheet rows to an .xlsx file (path in Windows-1252).
bool writeReportXlsx(const ReportDocument& doc, const std::string& path);

// Opens a file with the desktop's default program; answers whether it started.
using FileOpener = std::function<bool(const std::string& path)>;
bool openWithDesktop(const std::string& path);

// The report's spreadsheet output: ToExcel, a new .xlsx in the temporary
// folder, then opened with `open` (default: the desktop's program). Answers
// the file written, or "" after telling the user what failed.
std::string excelReport(TReport& report, const FileOpener& open = openWithDesktop);

}  // namespace tallyra
