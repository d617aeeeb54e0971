// The tax model definition reader (the model files a user loads): a file it
// takes is written back and must read again.
#include <cstdlib>

#include "fuzz_support.h"
#include "taxreturns/modeloxml.h"

using namespace tallyra;

int fuzz::modeloxml(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto def = leeModeloXml(std::string(fuzz::bytes(data, size)), error);
    if (!def) return 0;
    const std::string otra = escribeModeloXml(*def, "01-01-2025", "00:00:00");
    if (!leeModeloXml(otra, error)) std::abort();  // what the program writes it must read
    return 0;
}

#ifdef TALLYRA_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::modeloxml(data, size); }
#endif
