// Compiling and running a script file the way the developer harness does:
// preprocessing on, the file's folder as include folder, the report
// commands, the console output collected, and the engine's error text on
// failure.
#pragma once

#include <string>
#include <vector>

#include "core/value.h"
#include "scripting/tscript.h"

namespace tallyra::scripting {

struct ScriptFileResult {
    bool ok = false;
    std::string output;  // what "?" and "??" wrote (Windows-1252, CR LF line ends)
    std::string error;   // GetError() of the engine, or why the file could not be read
    Value result;        // the function's answer
};

// Runs `function` (the first function when empty) of the file `path`
// (Windows-1252) with the arguments, in a fresh engine object of `runtime`.
ScriptFileResult runScriptFile(ScriptRuntime& runtime, const std::string& path, const std::string& function = {},
                               std::vector<Value> args = {});

}  // namespace tallyra::scripting
