// The program's own functions as scripts call them, and the console that
// "?" and "??" write to. The console target is whatever the program installs
// (the user-processes page's output pane, the developer harness's standard
// output); without one the output is dropped.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"
#include "xbase/engine.h"

namespace tallyra::scripting {

class ScriptConsole {
public:
    ScriptConsole();
    // A console that goes stops being the target (and is never installed
    // again by a caller that kept it).
    virtual ~ScriptConsole();
    virtual void write(std::string_view text) = 0;
    virtual void clear() = 0;
};

// Collects the output in a text (tests, the harness).
class TextConsole : public ScriptConsole {
public:
    std::string text;
    void write(std::string_view t) override { text += t; }
    void clear() override { text.clear(); }
};

// The installed console (may be null; a console that no longer exists
// installs none); answers the previous one.
ScriptConsole* setScriptConsole(ScriptConsole* console);
ScriptConsole* scriptConsole();

// A value as the console shows it: texts as they are, NIL as "", numbers as
// their Str() without leading blanks, dates under SET DATE, logicals .T./.F.,
// anything else in its literal form.
std::string consoleText(xbase::Engine& e, const Value& v);

// QOUT, QQOUT and SCROLL on the installed console.
void registerConsoleFunctions(xbase::Engine& e);
// The shared utility functions, the master-data lookups (BUSCACUENTA,
// BUSCATERCERO, CHECKDOT, CHKCIF), the Norma 43 reader (LOADFILE, LOADFILEINFO,
// BCOTODECIMAL, BCOTODATE), the data services' module functions
// (FORMATCUENTA, GETTIPO, ATOTAL), the tax returns' AEATFORMAT and the bank
// files' NTOB, DTOB and CTOB, with the capability flags of those that touch
// files; the dialogs and forms, the mail classes and the report classes.
void registerProgramFunctions(xbase::Engine& e);

}  // namespace tallyra::scripting
