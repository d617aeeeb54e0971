// House rule: plain narrow literals in src/ are ASCII; a non-ASCII literal is
// written u8"..." and converted explicitly, since the program's text is
// Windows-1252 and the source is UTF-8.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/files.h"

namespace fs = std::filesystem;

namespace {
// Finds plain "..." literals (not u8/u/U/L/R prefixed) holding a byte >= 0x80.
std::vector<std::string> violations(const std::string& src) {
    std::vector<std::string> out;
    int line = 1;
    for (std::size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        if (c == '\n') ++line;
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            while (i < src.size() && src[i] != '\n') ++i;
            ++line;
            continue;
        }
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            std::size_t e = src.find("*/", i + 2);
            for (std::size_t k = i; k < e && k < src.size(); ++k)
                if (src[k] == '\n') ++line;
            i = e == std::string::npos ? src.size() : e + 1;
            continue;
        }
        if (c == '\'') {  // character literal
            ++i;
            while (i < src.size() && src[i] != '\'') {
                if (src[i] == '\\') ++i;
                ++i;
            }
            continue;
        }
        if (c != '"') continue;
        // The literal's prefix: the identifier characters just before the quote.
        std::size_t p = i;
        while (p > 0 && (std::isalnum(static_cast<unsigned char>(src[p - 1])) || src[p - 1] == '_')) --p;
        std::string prefix = src.substr(p, i - p);
        bool raw = !prefix.empty() && prefix.back() == 'R';
        if (raw) prefix.pop_back();
        bool skip = prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L";
        std::size_t start = i;
        if (raw) {
            std::size_t open = src.find('(', i);
            std::string delim = ")" + src.substr(i + 1, open - i - 1) + "\"";
            std::size_t end = src.find(delim, open);
            i = end == std::string::npos ? src.size() : end + delim.size() - 1;
        } else {
            ++i;
            while (i < src.size() && src[i] != '"') {
                if (src[i] == '\\') ++i;
                ++i;
            }
        }
        if (skip) continue;
        for (std::size_t k = start; k <= i && k < src.size(); ++k)
            if (static_cast<unsigned char>(src[k]) >= 0x80) {
                out.push_back("line " + std::to_string(line));
                break;
            }
    }
    return out;
}
}  // namespace

TEST(SourceRules, DetectorFindsPlainNonAsciiLiterals) {
    EXPECT_EQ(violations("auto a = \"P\xC3\xA1gina\";").size(), 1u);
    EXPECT_TRUE(violations("auto a = u8\"P\xC3\xA1gina\"; // \xC3\xA1").empty());
    EXPECT_TRUE(violations("auto a = \"\\\"x\"; char c = '\"';").empty());
}

TEST(SourceRules, PlainLiteralsInSourcesAreAscii) {
    fs::path root = fs::path(TALLYRA_SOURCE_DIR) / "src";
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        for (const auto& v : violations(tallyra::slurp(e.path()))) found.push_back(e.path().string() + ": " + v);
    }
    for (const auto& f : found) ADD_FAILURE() << f;
}
