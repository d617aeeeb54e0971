// docs/scripting.md lists every function a script can call, and nothing
// that is not there: a function added without its line (or a line left
// behind by a removed function) fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "core/text.h"
#include "scripting/programfunctions.h"
#include "scripting/tscript.h"
#include "test_support/files.h"

namespace tallyra::scripting::test {
namespace {

std::set<std::string> documentedFunctions() {
    std::istringstream in(slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "docs" / "scripting.md"));
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        // Table rows: | `Name(arguments)` | what it does |
        if (line.rfind("| `", 0) != 0) continue;
        std::size_t end = line.find_first_of("(`", 3);
        names.insert(upperAscii(line.substr(3, end - 3)));
    }
    return names;
}

TEST(ScriptingDocs, ListEveryFunctionScriptsCanCall) {
    std::set<std::string> registered;
    programScripts().engine().symbols().forEach([&](const xbase::Symbol& s) {
        if (s.function) registered.insert(s.name);
    });
    std::set<std::string> documented = documentedFunctions();
    ASSERT_GT(registered.size(), 300u);
    for (const std::string& name : registered) EXPECT_TRUE(documented.count(name)) << name << " is not in docs/scripting.md";
    for (const std::string& name : documented) EXPECT_TRUE(registered.count(name)) << name << " is documented but not registered";
}

}  // namespace
}  // namespace tallyra::scripting::test
