// Runs the expression cases in cases/<feature>/<case>.txt, one engine per
// file. Each line is an expression (UTF-8) optionally followed by
//   // expect: <value in literal form>
//   // error: <error text>
// A line without either must evaluate without error (setup). Lines starting
// with "#" are comments. The private TESTDIR names an empty scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "test_support/cases.h"
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"

namespace tallyra::xbase {
namespace {

namespace fs = std::filesystem;

const fs::path& casesRoot() {
    static const fs::path root = fs::path(TALLYRA_SOURCE_DIR) / "tests" / "xbase" / "cases";
    return root;
}

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The outcome of one expression as the case files spell it.
std::string run(Engine& e, const std::string& text, bool& failed) {
    failed = true;
    try {
        Value v = e.evaluate(text);
        failed = false;
        return toUtf8(literalForm(e, v));
    } catch (const RuntimeError& err) {
        return toUtf8(errorText(err.info()));
    } catch (const BreakSignal& b) {
        return "BREAK " + toUtf8(literalForm(e, b.value()));
    }
}

class XbaseCase : public ::testing::TestWithParam<std::string> {};

TEST_P(XbaseCase, Runs) {
    fs::path file = casesRoot() / GetParam();
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    fs::path scratch = fs::path(TALLYRA_BINARY_DIR) / "test-output" / "xbase" / file.stem();
    fs::remove_all(scratch);
    fs::create_directories(scratch);

    Engine e;
    e.setVariable("TESTDIR", Value::text(pathToAnsi(scratch)));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        std::string expr = t, expect, error;
        bool hasExpect = false, hasError = false;
        if (std::size_t p = t.find("// expect:"); p != std::string::npos) {
            // The expected text keeps its trailing blanks.
            std::string raw = line;
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            expr = trim(t.substr(0, p));
            expect = raw.substr(raw.find("// expect:") + 10);
            if (!expect.empty() && expect[0] == ' ') expect.erase(0, 1);
            hasExpect = true;
        } else if (std::size_t q = t.find("// error:"); q != std::string::npos) {
            expr = trim(t.substr(0, q));
            error = trim(t.substr(q + 9));
            hasError = true;
        }
        SCOPED_TRACE(GetParam() + ":" + std::to_string(n) + ": " + expr);
        bool failed = false;
        std::string got = run(e, fromUtf8(expr), failed);
        if (hasError) {
            EXPECT_TRUE(failed) << "expected an error, got " << got;
            EXPECT_EQ(got, error);
        } else {
            EXPECT_FALSE(failed) << got;
            if (hasExpect) {
                EXPECT_EQ(got, expect);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XbaseCase, ::testing::ValuesIn(tallyra::test::caseFiles(casesRoot(), ".txt")),
                         tallyra::test::caseName);

}  // namespace
}  // namespace tallyra::xbase
