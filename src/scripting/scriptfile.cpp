/*
 * Compiles and runs one script file. It reads the whole file, then sets up the engine with
 * preprocessing on, the file's folder as the include path and the report command rules. It runs
 * the requested function and gathers the console output, the answer and the engine's error text
 * into one result. For the run, the script console is swapped for a TextConsole, and it is
 * restored on every exit because the swap-back happens in a destructor.
 */
#include "scripting/scriptfile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text.h"
#include "scripting/programfunctions.h"
#include "scripting/scrreport.h"

namespace tallyra::scripting {

ScriptFileResult runScriptFile(ScriptRuntime& runtime, const std::string& path, const std::string& function,
                               std::vector<Value> args) {
    ScriptFileResult r;
    // The file is opened in binary mode so line ends reach the preprocessor as they are.
    // ansiToPath converts the name to a filesystem path.
    std::ifstream in(ansiToPath(path), std::ios::binary);
    // If the file cannot be opened, ok stays false, output stays empty, and only this message is
    // set.
    if (!in) {
        r.error = "Can't open script file: " + path;
        return r;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The folder is made absolute, so includes resolve the same way whatever the working directory
    // is.
    std::string folder = pathToAnsi(std::filesystem::absolute(ansiToPath(path)).parent_path());

    TextConsole console;
    ScriptConsole* previous = setScriptConsole(&console);
    // The destructor puts the previous console back when the function returns or an exception
    // leaves it.
    struct Restore {
        ScriptConsole* p;
        ~Restore() { setScriptConsole(p); }
    } restore{previous};

    TScript script(runtime);
    script.lPreprocess = true;
    script.cIncludePath = folder;
    for (const std::string& rule : reportCommandRules()) script.AddRule(rule);
    script.Reset();
    // The function runs only when compiling succeeds. A compile failure leaves result empty and is
    // reported through IsError and GetError below.
    if (script.Compile(scriptSourceText(ss.str()))) {
        r.result = script.Run(function, std::move(args));
    }
    r.output = console.text;
    // ok depends only on the engine's error state, not on what the function answered.
    r.ok = !script.IsError();
    if (!r.ok) r.error = script.GetError();
    return r;
}

}  // namespace tallyra::scripting
