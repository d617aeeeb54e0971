// The windows scripts open: the program's dialogs installed for the script
// functions (MSGINPUT, MSGARRAY, MSGDATASET), and the form classes a script
// builds its own windows with (TForm, TLabel, TEdit, TEditCuenta,
// TDateEdit, TCheckBox, TRadioGroup, TComboBox, TMemo, TButton, TBrowse):
// the program's own controls, their properties as members, their events as
// code blocks. A run's windows close when the run ends or is stopped, and
// none opens while the program is closing. It also installs the outputs of
// the scripts' reports: the preview, the printer and the spreadsheet.
#pragma once

namespace tallyra::scripting {

void installScriptWindows();

// The forms of scripts still open (tests).
int openScriptForms();

}  // namespace tallyra::scripting
