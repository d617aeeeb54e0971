// Runs the script cases in cases/<feature>/<case>.prg, each in a runtime of
// its own. <case>.out holds the expected console output, <case>.err the
// expected error text (GetError, line ends as LF); a case without .err must
// succeed. A first line "// run: FUNCTION ARG..." names the function to run
// and its text arguments; "// profile: bank" runs it as a bank-rule script.
// The public variable CASEDIR holds the case's folder (with a final "/").
// Every case that succeeds runs a second time from its saved text form
// (SavePCode, Reset, LoadPCode) and must print the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/text.h"
#include "scripting/scriptfile.h"
#include "scripting_fixture.h"
#include "test_support/cases.h"
#include "test_support/files.h"

namespace tallyra::scripting::test {
namespace {

namespace fs = std::filesystem;

const fs::path& casesRoot() {
    static const fs::path root = fs::path(TALLYRA_SOURCE_DIR) / "tests" / "scripting" / "cases";
    return root;
}

// CR LF to LF, no trailing line ends.
std::string normal(std::string s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

struct Directives {
    std::string function;
    std::vector<Value> args;
    ScriptProfile profile = ScriptProfile::UserProcess;
};

Directives directives(const std::string& text) {
    Directives d;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && line.rfind("//", 0) == 0) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line.substr(2));
        std::string key, w;
        words >> key;
        if (key == "run:") {
            words >> d.function;
            while (words >> w) d.args.push_back(Value::text(w));
        } else if (key == "profile:") {
            words >> w;
            if (w == "bank") d.profile = ScriptProfile::BankRule;
        }
    }
    return d;
}

struct Outcome {
    bool ok;
    std::string output;
    std::string error;
};

Outcome runCase(const fs::path& file, const Directives& d, bool throughSavedForm) {
    TestScripts t;
    TScript s(t.runtime);
    s.lPreprocess = true;
    s.cIncludePath = pathToAnsi(file.parent_path());
    s.profile = d.profile;
    s.Reset();
    if (s.Compile(slurp(file)) && throughSavedForm) {
        std::string saved = s.SavePCode();
        s.Reset();
        t.runtime.resetClasses();
        s.LoadPCode(saved);
        EXPECT_EQ(s.cError, "") << "loading the saved form:\n" << saved;
    }
    xbase::Binding& dir = t.engine.variables().declarePublic(t.engine.symbol("CASEDIR"));
    dir.value = Value::text(pathToAnsi(file.parent_path()) + "/");
    if (!s.IsError()) s.Run(d.function, d.args);
    return {!s.IsError(), normal(toUtf8(t.console.text)), normal(toUtf8(s.GetError()))};
}

class ScriptCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptCase, Runs) {
    fs::path file = casesRoot() / GetParam();
    fs::path out = fs::path(file).replace_extension(".out");
    fs::path err = fs::path(file).replace_extension(".err");
    bool expectError = fs::exists(err);
    ASSERT_TRUE(expectError || fs::exists(out)) << "no .out or .err beside " << file;
    Directives d = directives(slurp(file));

    Outcome o = runCase(file, d, false);
    if (expectError) {
        EXPECT_FALSE(o.ok) << o.output;
        EXPECT_EQ(o.error, normal(slurp(err)));
    } else {
        EXPECT_TRUE(o.ok) << o.error;
    }
    if (fs::exists(out)) {
        EXPECT_EQ(o.output, normal(slurp(out)));
    }

    if (!expectError) {
        SCOPED_TRACE("through the saved text form");
        Outcome again = runCase(file, d, true);
        EXPECT_TRUE(again.ok) << again.error;
        EXPECT_EQ(again.output, o.output);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptCase, ::testing::ValuesIn(tallyra::test::caseFiles(casesRoot(), ".prg")),
                         tallyra::test::caseName);

}  // namespace
}  // namespace tallyra::scripting::test
