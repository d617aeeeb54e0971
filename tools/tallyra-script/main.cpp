// Developer harness of the xBase engine.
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
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"

using namespace tallyra;

namespace {
int usage() {
    std::fprintf(stderr, "usage: tallyra-script -e \"EXPR\" [-e \"EXPR\"...]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> exprs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc) exprs.push_back(fromUtf8(argv[++i]));
        else return usage();
    }
    if (exprs.empty()) return usage();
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
