// Where the reports of user processes go, over the program's report output:
// PDF and spreadsheet files (measured with the real fonts) wherever a
// QApplication exists, the command-line runner included; the program's
// window adds the preview, the printer and the spreadsheet opened on the
// desktop (installScriptWindows).
#pragma once

namespace tallyra::scripting {

// The file outputs, with the user's shading setting from the settings file.
void installScriptReportFiles();

}  // namespace tallyra::scripting
