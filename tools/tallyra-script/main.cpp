// Developer harness of the xBase engine.
//   tallyra-script FILE.prg [FUNCTION [ARGS...]]
// Compiles the file (preprocessing on, the file's folder as include folder)
// and runs FUNCTION (the file's first function by default) with the ARGS as
// texts. Writes the console output ("?", "??") to standard output as UTF-8;
// on a compile or run-time error writes the engine's error text to standard
// error and exits with 1.
//   tallyra-script -e "EXPR" [-e "EXPR"...]
// Evaluates each expression (given in UTF-8) in one engine with the program's
// start-up settings and prints its value in literal form, as UTF-8. On an
// error prints the error text to standard error and exits with 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "scripting/programfunctions.h"
#include "scripting/scriptfile.h"
#include "scripting/tscript.h"
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"

using namespace tallyra;

namespace {
int usage() {
    std::fprintf(stderr,
                 "usage: tallyra-script FILE.prg [FUNCTION [ARGS...]]\n"
                 "       tallyra-script -e \"EXPR\" [-e \"EXPR\"...]\n");
    return 2;
}

// Windows-1252 with CR LF line ends to UTF-8 with LF.
std::string forTerminal(const std::string& ansiText) {
    std::string t = toUtf8(ansiText);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) out += t[i];
    return out;
}

int evaluate(const std::vector<std::string>& exprs) {
    xbase::Engine engine;
    for (const std::string& text : exprs) {
        try {
            Value v = engine.evaluate(text);
            std::printf("%s\n", toUtf8(xbase::literalForm(engine, v)).c_str());
        } catch (const RuntimeError& e) {
            std::fprintf(stderr, "%s\n", toUtf8(xbase::errorText(e.info())).c_str());
            return 1;
        } catch (const xbase::BreakSignal& b) {
            std::fprintf(stderr, "BREAK %s\n", toUtf8(xbase::literalForm(engine, b.value())).c_str());
            return 1;
        }
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "-e") == 0) {
        std::vector<std::string> exprs;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc) exprs.push_back(fromUtf8(argv[++i]));
            else return usage();
        }
        return evaluate(exprs);
    }
    std::string file = fromUtf8(argv[1]);
    std::string function = argc > 2 ? fromUtf8(argv[2]) : std::string();
    std::vector<Value> args;
    for (int i = 3; i < argc; ++i) args.push_back(Value::text(fromUtf8(argv[i])));

    scripting::ScriptFileResult r = scripting::runScriptFile(scripting::programScripts(), file, function, std::move(args));
    std::fputs(forTerminal(r.output).c_str(), stdout);
    if (!r.ok) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", forTerminal(r.error).c_str());
        return 1;
    }
    return 0;
}
