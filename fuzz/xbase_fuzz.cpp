// The xBase preprocessor and compiler (the user's script files, the
// processes a user installs): the text compiled with the preprocessor as a
// user process is, then as an expression (a macro), and nothing run.
#include "fuzz_support.h"
#include "scripting/tscript.h"

using namespace tallyra;
using namespace tallyra::scripting;

int fuzz::xbase(const std::uint8_t* data, std::size_t size) {
    fuzz::quietInteraction().messages.clear();
    const std::string texto(fuzz::bytes(data, size));
    {
        TScript s(programScripts());
        s.lPreprocess = true;
        s.cIncludePath = fuzz::workDir().string();
        s.Compile(texto);
        s.Reset();
    }
    {
        TScript s(programScripts());
        (void)s.compileExpression(texto);
    }
    return 0;
}

#ifdef TALLYRA_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::xbase(data, size); }
#endif
