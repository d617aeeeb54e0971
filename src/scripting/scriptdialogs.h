// The program's dialogs as scripts call them: the message boxes (through the
// installed Interaction), the value prompt and its bounds check, and the
// grids over an array or a data set. The windows belong to the UI library,
// which installs them with setScriptDialogs; without them (the developer
// harness, a test without windows) the prompts answer "not accepted".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "xbase/engine.h"

namespace tallyra::scripting {

class ScrDataSet;

struct ScriptDialogs {
    // MSGINPUT: value (or {value, minimum, maximum}), prompt, title, image, picture.
    std::function<bool(Value& value, std::string_view prompt, std::string_view title, std::string_view image,
                       std::string_view picture)>
        msgInput;
    // MSGARRAY: the chosen row (from 1) or 0.
    std::function<int(Value rows, const std::vector<std::string>& titles, std::string_view title, bool readOnly)>
        msgArray;
    // MSGDATASET: true after "Aceptar"; the data set is then on the chosen row.
    std::function<bool(ScrDataSet& ds, std::string_view title)> msgDataset;
    // The form classes (TFORM, TLABEL, ...): a new object of the class.
    std::function<Value(const std::string& className, xbase::Args& args)> newWindow;
    // The run of a user process ended (or was stopped): its windows close.
    std::function<void()> runEnded;
};

// Installs the windows (empty members: none); answers the previous ones.
ScriptDialogs setScriptDialogs(ScriptDialogs dialogs);
// Closes the windows a run left open.
void scriptRunEnded();

// The classes of the forms scripts build.
inline constexpr const char* kWindowClasses[] = {"TFORM",     "TLABEL",    "TEDIT",       "TEDITCUENTA",
                                                 "TDATEEDIT", "TCHECKBOX", "TRADIOGROUP", "TCOMBOBOX",
                                                 "TMEMO",     "TBUTTON",   "TBROWSE",     "TDBBROWSE"};

// MSGINFO, MSGALERT, MSGSTOP, MSGYESNO, MSGNOYES, MSGRETRYCANCEL, MSGINPUT,
// MSGEDITVALID, MSGARRAY, MSGDATASET and the form classes (without windows
// installed these answer an error).
void registerDialogFunctions(xbase::Engine& e);

}  // namespace tallyra::scripting
