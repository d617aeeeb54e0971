// The settings file reader (installation settings, user profiles): every
// value read as each kind; a file it takes is written back the same, and a
// value set in any of its sections reads back after writing.
#include <cstdlib>

#include "core/date.h"
#include "framework/ini.h"
#include "fuzz_support.h"

using namespace tallyra;

int fuzz::ini(const std::uint8_t* data, std::size_t size) {
    IniDocument doc = IniDocument::parse(fuzz::bytes(data, size));
    const std::string escrito = doc.serialize();
    if (IniDocument::parse(escrito).serialize() != escrito) std::abort();
    const Value defectos[] = {Value::text(""), Value::number(0), Value::logical(false), Value::date(kEmptyDay)};
    for (const std::string& s : doc.sections()) {
        for (const auto& [k, v] : doc.entries(s)) {
            (void)doc.get(s, k);
            for (const Value& d : defectos) (void)doc.read(s, k, d);
            (void)profileNumber(v);
        }
        IniDocument otro = doc;
        if (otro.set(s, "FuzzClave", "valor 1")) {
            auto leido = IniDocument::parse(otro.serialize()).get(s, "FuzzClave");
            if (!leido || *leido != "valor 1") std::abort();
        }
    }
    return 0;
}

#ifdef TALLYRA_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::ini(data, size); }
#endif
